// Painting of the section and its overlays, checked on the rendered picture: fill colours, the
// order of layers where two overlap, contour levels and band colours, paper mode, the layers that
// hide with the results, and two typical scenes against their reference pictures (the last test).
#include "canvastestsupport.h"
#include "paintscenes.h"

#include "canvas/slopecanvas_paintutil.h"
#include "widgets/DisplayStyle.h"

#include "bench/survey_ground.h"
#include "bench/surveyed_section.h"
#include "tests/support/canvas_scene.h"
#include "tests/widgets/TestSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainterPath>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>

using canvastest::bareCanvas;
using canvastest::makeCanvas;
using canvastest::px;
using PointList = SlopeCanvas::PointList;

namespace {

QImage render(SlopeCanvas &c) {
    return paintscene::render(c);
}

QColor at(const QImage &image, QPointF p) {
    return image.pixelColor(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

QString rgb(const QColor &c) {
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A section of one rectangular region (world 5..45 by 5..25) on the 10 px per metre test canvas.
void oneRegion(SlopeCanvas &c, int materialId) {
    c.setRegionsMode(true);
    c.setAxisVisible(false);
    c.setOriginMarkerVisible(false);
    canvasscene::setLayerBoundaries(c, {{{5, 5}, {45, 5}, {45, 25}, {5, 25}}});
    canvasscene::setLayerMaterialIds(c, {materialId});
    canvasscene::setGroundProfile(c, {{5, 25}, {45, 25}});
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The canvas painted as the picture is defined (every handle, every point number a pending label
// tested against every placed box) and as the paint draws it; the labels of both, for comparing.
struct PointLayerPaint {
    QImage image;
    QStringList drawn;
    QStringList unplaced;
};

PointLayerPaint paintPointLayers(SlopeCanvas &c, bool plain) {
    PointLayerPaint out;
    out.image = plain ? c.paintedPlain().convertToFormat(QImage::Format_ARGB32) : paintscene::render(c);
    auto box = [](const QRectF &r) {
        return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const SlopeCanvas::PaintedLayout painted = c.lastPaint();
    for (const auto &label : painted.drawnLabels)
        out.drawn << label.kind + QLatin1Char('|') + label.text + QLatin1Char('|') + box(label.box);
    for (const auto &label : painted.unplacedLabels)
        out.unplaced << label.kind + QLatin1Char('|') + label.text + QLatin1Char('|') +
                            box(QRectF(label.anchor, QSizeF(0, 0)));
    return out;
}

// A surveyed line of n loose points 30 m long from (5, 10), numbered from 1.
void surveyedLine(SlopeCanvas &c, int n) {
    PointList points;
    std::vector<int> ids;
    for (int k = 0; k < n; ++k) {
        const double x = 30.0 * k / n;
        points.emplace_back(5.0 + x, 10.0 + 2.0 * std::sin(0.4 * x));
        ids.push_back(k + 1);
    }
    canvasscene::setStandalonePoints(c, points);
    canvasscene::setPointNumbers(c, points, ids);
}

// The section the window benchmarks edit: one soil under ground as a surveyor gives it (a 2:1 slope from a
// 20 m crest to a 10 m toe, 80 m wide, n stations off the line by up to 5 cm, to the millimetre), every point
// numbered, and the depth lines of a search at the given elevations.
void surveyedSection(SlopeCanvas &c, int n, double firstDepth, double secondDepth) {
    PointList outline = {{0.0, 0.0}, {80.0, 0.0}};
    for (const auto &p : bench_survey::surveyGround(n - 2))
        outline.push_back(p);
    c.setRegionsMode(true);
    canvasscene::setLayerBoundaries(c, {outline});
    canvasscene::setLayerMaterialIds(c, {1});
    canvasscene::setGroundProfile(c, PointList(outline.rbegin(), outline.rend() - 2));
    std::vector<int> ids;
    for (std::size_t k = 0; k < outline.size(); ++k)
        ids.push_back(int(k) + 1);
    canvasscene::setPointNumbers(c, outline, ids);
    c.setDepthRange(firstDepth, secondDepth);
}

// A section as users bring it: ground surveyed every 0.1 to 0.5 m (n stations), layers boundaries following it 3 m
// apart, a water table of as many points under it, and the trial circle meeting the ground; every point numbered.
void layeredSurveyedSection(SlopeCanvas &c, int n, int layers) {
    const bench_surveyed::SurveyedSection s = bench_surveyed::surveyedSection(n, layers);
    std::map<int, std::pair<double, double>> at;
    for (const auto &p : s.points)
        at[p.id] = {p.x, p.y};
    std::vector<PointList> outlines;
    std::vector<int> materials;
    for (const auto &region : s.regions) {
        PointList outline;
        for (int id : region.point_ids)
            outline.push_back(at[id]);
        outlines.push_back(outline);
        materials.push_back(region.id);
    }
    c.setRegionsMode(true);
    canvasscene::setLayerBoundaries(c, outlines);
    canvasscene::setLayerMaterialIds(c, materials);
    canvasscene::setGroundProfile(c, s.ground);
    canvasscene::setWaterTable(c, s.waterTable);
    PointList points;
    std::vector<int> ids;
    for (const auto &p : s.points) {
        points.emplace_back(p.x, p.y);
        ids.push_back(p.id);
    }
    canvasscene::setPointNumbers(c, points, ids);
    c.setCircle({s.circle.xc, s.circle.yc, s.circle.r});
}

// The pixels where two pictures of crowded handles differ lie on the rim of the band the plain picture's handles
// cover (beside a pixel of the picture without them), and are fewer than a tenth of the band's.
void differOnlyOnTheBandsRim(const QImage &plain, const QImage &fast, const QImage &bare);

// A rendering matches its reference picture when few of its pixels differ from it by more than a
// small colour distance. Antialiased edges and glyphs may shift by a few levels between machines
// (Qt's raster engine picks its blending code by processor at run time), so a pixel counts as
// differing only when a channel differs by more than 24 of 255. Up to 0.02 % of the pixels (100 of
// a 900 x 560 picture) may differ: one changed digit of the F.S. label (0.03 %) or a missing anchor
// (0.06 %) is more.
constexpr int kChannelTolerance = 24;
constexpr double kDifferingShareLimit = 0.0002;

double differingShare(const QImage &rendering, const QImage &reference) {
    if (rendering.size() != reference.size())
        return 1.0;
    const QImage a = rendering.convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = rowA[x], q = rowB[x];
            differing += std::abs(qRed(p) - qRed(q)) > kChannelTolerance ||
                         std::abs(qGreen(p) - qGreen(q)) > kChannelTolerance ||
                         std::abs(qBlue(p) - qBlue(q)) > kChannelTolerance ||
                         std::abs(qAlpha(p) - qAlpha(q)) > kChannelTolerance;
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

void differOnlyOnTheBandsRim(const QImage &plain, const QImage &fast, const QImage &bare) {
    auto differs = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) > kChannelTolerance || std::abs(a.green() - b.green()) > kChannelTolerance ||
               std::abs(a.blue() - b.blue()) > kChannelTolerance;
    };
    int band = 0, rim = 0;
    for (int y = 1; y + 1 < plain.height(); ++y)
        for (int x = 1; x + 1 < plain.width(); ++x) {
            const QColor p = plain.pixelColor(x, y);
            band += differs(p, bare.pixelColor(x, y));
            if (!differs(p, fast.pixelColor(x, y)))
                continue;
            bool besideBand = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    besideBand = besideBand || plain.pixelColor(x + dx, y + dy) == bare.pixelColor(x + dx, y + dy);
            QVERIFY2(besideBand, qPrintable(QStringLiteral("differs inside the band at %1, %2").arg(x).arg(y)));
            ++rim;
        }
    QVERIFY2(band > 2000, qPrintable(QString::number(band)));
    QVERIFY2(rim * 10 < band, qPrintable(QStringLiteral("%1 of %2").arg(rim).arg(band)));
}

} // namespace

class TestCanvasPaint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void regionFillColours_data() {
        QTest::addColumn<int>("materialId");
        QTest::addColumn<bool>("withColour");
        QTest::addColumn<int>("paletteSlot"); // -1: none set, the default palette
        QTest::addColumn<int>("paletteFill"); // -1: the material's own colour
        QTest::newRow("material colour") << 3 << true << 6 << -1;
        QTest::newRow("id 7 without colour") << 7 << false << -1 << 6;
        QTest::newRow("id 14 wraps") << 14 << false << -1 << 1;
        QTest::newRow("id 0") << 0 << false << -1 << 0;
        QTest::newRow("own values at index 0") << -1 << false << -1 << 0;
        QTest::newRow("palette set by the window") << 7 << false << 0 << 6;
    }
    void regionFillColours() {
        QFETCH(int, materialId);
        QFETCH(bool, withColour);
        QFETCH(int, paletteSlot);
        QFETCH(int, paletteFill);
        auto c = makeCanvas();
        oneRegion(*c, materialId);
        if (withColour)
            canvasscene::setMaterialColors(*c, {{materialId, QColor(10, 200, 30)}});
        const auto &palettes = tarvelo::soilPalettes();
        if (paletteSlot >= 0)
            c->setSoilPalette(palettes[static_cast<std::size_t>(paletteSlot)]);
        const auto &palette =
            palettes[static_cast<std::size_t>(paletteSlot >= 0 ? paletteSlot : tarvelo::kDefaultSoilPaletteSlot)];
        const QColor expected = paletteFill < 0 ? QColor(10, 200, 30) : palette.fill(paletteFill);
        QCOMPARE(rgb(at(render(*c), px(25, 15))), rgb(expected));

        c->setViewGroupShown(SlopeCanvas::SoilColours, false);
        QCOMPARE(rgb(at(render(*c), px(25, 15))), rgb(QColor(245, 245, 250)));
    }

    void noSoilRegionIsTranslucentGrey() {
        auto c = makeCanvas();
        oneRegion(*c, -2);
        const QColor pixel = at(render(*c), px(25, 15));
        // rgb(190,190,190) at alpha 90 over the canvas background rgb(245,245,250).
        const double a = 90.0 / 255.0;
        QVERIFY2(std::abs(pixel.red() - (245 * (1 - a) + 190 * a)) <= 2 &&
                     std::abs(pixel.blue() - (250 * (1 - a) + 190 * a)) <= 2,
                 qPrintable(rgb(pixel)));
    }

    void regionsOverADrawingAreTranslucent() {
        auto c = makeCanvas();
        oneRegion(*c, 1);
        canvasscene::setMaterialColors(*c, {{1, QColor(0, 0, 255)}});
        QImage white(10, 10, QImage::Format_ARGB32);
        white.fill(Qt::white);
        c->setBackgroundImage(white, QTransform::fromScale(5.0, -3.0).translate(0.0, -10.0), 1.0, true);
        QImage image = render(*c);
        // Blue at alpha 90 over white leaves about 165 of red.
        QVERIFY2(std::abs(at(image, px(25, 15)).red() - 165) <= 3, qPrintable(rgb(at(image, px(25, 15)))));

        // Paper never shows the drawing, so the fill keeps its own alpha.
        c->setPrintBackground(true);
        image = render(*c);
        QCOMPARE(rgb(at(image, px(25, 15))), rgb(QColor(0, 0, 255)));
    }

    void layersOverlapInTheFixedOrder() {
        auto c = makeCanvas();
        oneRegion(*c, 1);
        canvasscene::setMaterialColors(*c, {{1, QColor(200, 200, 200)}});
        // Water 2 m above the crest ponds over the whole region; an anchor runs through it.
        canvasscene::setWaterTable(*c, {{5, 27}, {45, 27}});
        c->setReinforcements({SlopeCanvas::ReinforcementItem{10.0, 26.0, 40.0, 26.0, 0, false}});
        QImage image = render(*c);
        const QColor pond = at(image, px(20, 26.5));
        QVERIFY2(pond.blue() > pond.red() + 40, qPrintable(rgb(pond)));  // water over the background
        QCOMPARE(rgb(at(image, px(25, 26))), rgb(QColor(40, 110, 170))); // reinforcement over the water

        c->setReinforcements({SlopeCanvas::ReinforcementItem{10.0, 26.0, 40.0, 26.0, 2, true}});
        image = render(*c);
        // A selected element is red whatever its kind; a sheet's dashes leave gaps, so look along it.
        bool red = false;
        for (double x = 20.0; x < 21.0; x += 0.1)
            red = red || rgb(at(image, px(x, 26))) == rgb(QColor(210, 30, 30));
        QVERIFY(red);
    }

    void waterBelowTheGroundDoesNotPond() {
        auto c = makeCanvas();
        oneRegion(*c, 1);
        canvasscene::setMaterialColors(*c, {{1, QColor(200, 200, 200)}});
        canvasscene::setWaterTable(*c, {{5, 20}, {45, 20}});
        const QImage image = render(*c);
        QCOMPARE(rgb(at(image, px(25, 26))), rgb(QColor(245, 245, 250)));
        QCOMPARE(rgb(at(image, px(25, 22))), rgb(QColor(200, 200, 200)));
    }

    void waterPondsOnlyOverADip() {
        auto c = bareCanvas();
        c->setViewGroupShown(SlopeCanvas::SoilColours, false);
        // A dip from 10 m down to 6 m between x = 10 and 20; water at 8 m crosses its sides at 12.5 and 17.5.
        canvasscene::setGroundProfile(*c, {{0, 10}, {10, 10}, {15, 6}, {20, 10}, {30, 10}});
        canvasscene::setWaterTable(*c, {{0, 8}, {30, 8}});
        const QImage image = render(*c);
        const QColor pond = at(image, px(15, 7.5));
        QVERIFY2(pond.blue() > pond.red() + 40, qPrintable(rgb(pond)));
        for (const double x : {12.0, 18.0, 25.0})
            QCOMPARE(rgb(at(image, px(x, 7.8))), rgb(QColor(245, 245, 250))); // under the water line, outside the dip
    }

    void reversedLiveLoadDrawsFromItsLowerEnd() {
        auto c = bareCanvas();
        c->setViewGroupShown(SlopeCanvas::SoilColours, false);
        canvasscene::setGroundProfile(*c, {{0, 10}, {50, 10}});
        canvasscene::setLiveLoads(*c, {{12.0, 4.0, 15.0}, {5.0, 5.0, 99.0}});
        // The pointer rests on end 0 of load 0, at x = 12: its handle stands 18 px over the ground.
        const QPointF handle = px(12, 10) - QPointF(0, 18);
        QMouseEvent hover(QEvent::MouseMove, handle, c->mapToGlobal(handle), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(c.get(), &hover);
        QCOMPARE(c->editingState().hoverKey, std::optional<SlopeCanvas::ObjectKey>(SlopeCanvas::ObjectKey{-17, 0}));
        const QImage image = render(*c);
        const QColor band = at(image, px(8, 10) - QPointF(0, 9));
        QVERIFY2(band.red() > band.green() + 30, qPrintable(rgb(band))); // the purple band
        QCOMPARE(rgb(at(image, px(14, 10) - QPointF(0, 9))), rgb(QColor(245, 245, 250)));
        QCOMPARE(rgb(at(image, px(12, 10) - QPointF(0, 18))), rgb(Qt::white)); // the end handle
        QStringList texts;
        for (const auto &label : c->lastPaint().drawnLabels)
            if (label.kind == QLatin1String("load"))
                texts << label.text;
        QCOMPARE(texts, QStringList{QStringLiteral("15.0 kPa")}); // the zero-length load draws nothing
    }

    void paperModeLeavesOutGridDotsAndBackground_data() {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<bool>("dotsOnScreen");
        QTest::newRow("10 px apart") << 1.0 << true;
        QTest::newRow("8 px apart") << 0.8 << true;
        QTest::newRow("7.5 px apart") << 0.75 << false;
    }
    void paperModeLeavesOutGridDotsAndBackground() {
        QFETCH(double, spacing);
        QFETCH(bool, dotsOnScreen);
        auto c = bareCanvas();
        canvasscene::setStandalonePoints(*c, {{48, 28}}); // content, so no empty-project hint
        c->setSnapEnabled(false, spacing);
        c->setGridVisible(true);
        auto countMarked = [](const QImage &image, QRgb background) {
            int marked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width() - 80; ++x) // the loose point sits in the right strip
                    marked += image.pixel(x, y) != background;
            return marked;
        };
        const int onScreen = countMarked(render(*c), QColor(245, 245, 250).rgb());
        QCOMPARE(onScreen > 1000, dotsOnScreen);
        QCOMPARE(onScreen == 0, !dotsOnScreen);

        c->setPrintBackground(true);
        const QImage paper = render(*c);
        QCOMPARE(countMarked(paper, QColor(Qt::white).rgb()), 0);
        QCOMPARE(rgb(paper.pixelColor(600, 5)), rgb(Qt::white));
    }

    void contourLevels_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::newRow("1 to 2 automatic") << 1.0 << 2.0 << 0.0 << 11 << 1.0 << 2.0;
        QTest::newRow("0.87 to 3.4 automatic") << 0.87 << 3.4 << 0.0 << 13 << 1.0 << 3.4;
        QTest::newRow("capped at 61 levels") << 0.0 << 1.0 << 0.001 << 61 << 0.0 << 0.06;
        QTest::newRow("given step") << 1.05 << 1.5 << 0.25 << 2 << 1.25 << 1.5;
        QTest::newRow("empty range") << 1.0 << 1.0 << 0.0 << 0 << 0.0 << 0.0;
    }
    void contourLevels() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, step);
        QFETCH(int, count);
        QFETCH(double, first);
        QFETCH(double, last);
        SlopeCanvas c;
        c.setContourGrids({}, low, high);
        c.setContourScale(low, high, step);
        const std::vector<double> levels = c.contourLevels();
        QCOMPARE(static_cast<int>(levels.size()), count);
        if (count > 0) {
            QVERIFY(std::abs(levels.front() - first) < 1e-9);
            QVERIFY(std::abs(levels.back() - last) < 1e-9);
        }
    }

    void contourColourScale_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("1.0") << 1.0 << QColor(220, 30, 30);
        QTest::newRow("1.25") << 1.25 << QColor(245, 162, 32);
        QTest::newRow("1.5") << 1.5 << QColor(152, 210, 55);
        QTest::newRow("1.75") << 1.75 << QColor(45, 197, 182);
        QTest::newRow("2.0") << 2.0 << QColor(40, 70, 220);
        QTest::newRow("below") << 0.5 << QColor(220, 30, 30);
        QTest::newRow("above") << 9.0 << QColor(40, 70, 220);
    }
    void contourColourScale() {
        QFETCH(double, value);
        QFETCH(QColor, colour);
        QCOMPARE(rgb(SlopeCanvas::contourColour(value, 1.0, 2.0)), rgb(colour));
    }

    void contourBandsFillTheGridWithBandColours() {
        auto c = bareCanvas();
        canvasscene::setStandalonePoints(*c, {{48, 28}});
        c->setContourStyle({true, false, false});
        // Two rows of three centres; F.S. rises from 1.0 on the left to 2.0 on the right, with no
        // value at the lower-right centre.
        SlopeCanvas::ContourGrid grid;
        grid.columns = 3;
        grid.rows = 2;
        grid.centres = {{10, 10}, {20, 10}, {30, 10}, {10, 20}, {20, 20}, {30, 20}};
        grid.fsValues = {1.0, 1.5, kNaN, 1.0, 1.5, 2.0};
        c->setContourGrids({grid}, 1.0, 2.0);
        c->setContourScale(1.0, 2.0, 0.0);
        const QImage image = render(*c);
        const std::vector<double> levels = c->contourLevels();
        auto band = [&](int k) { return rgb(SlopeCanvas::contourColour(0.5 * (levels[k] + levels[k + 1]), 1.0, 2.0)); };
        // At x = 13.5 m the F.S. is 1.175, in the band 1.1 to 1.2, painted with the colour of 1.15.
        QCOMPARE(rgb(at(image, px(13.5, 15) + QPointF(0.5, 0.5))), band(1));
        QCOMPARE(rgb(at(image, px(17.5, 12) + QPointF(0.5, 0.5))), band(3));
        // The cell with a missing F.S.: its lower-right triangle is left empty, the other is filled.
        QCOMPARE(rgb(at(image, px(29, 11))), rgb(QColor(245, 245, 250)));
        QCOMPARE(rgb(at(image, px(21, 19) + QPointF(0.5, 0.5))), band(5));

        // Low equal to high: no levels, one band far above the scale.
        c->setContourGrids({grid}, 1.5, 1.5);
        QCOMPARE(rgb(at(render(*c), px(13.5, 15))), rgb(QColor(40, 70, 220)));
    }

    void resultsHiddenKeepsOnlySlipLimitsAndSearchAreas() {
        auto c = paintscene::makeCanvas();
        paintscene::layeredSlope(*c);
        paintscene::criticalCircleWithContours(*c);
        c->setSlipLimits(2.0, 57.0);
        c->setCaseOverlays({SlopeCanvas::CaseOverlay{QStringLiteral("Case 2"),
                                                     QColor(0, 0, 200),
                                                     false,
                                                     0,
                                                     0,
                                                     0,
                                                     0,
                                                     {},
                                                     true,
                                                     34.0,
                                                     30.0,
                                                     21.0,
                                                     false,
                                                     std::nullopt,
                                                     true,
                                                     1.1}});
        paintscene::fit(*c);
        render(*c);
        QVERIFY(!c->lastPaint().slipOutlinePx.isEmpty());
        QVERIFY(!c->lastPaint().slidingMassPx.isEmpty());
        QCOMPARE(c->lastPaint().caseOutlinesPx.size(), std::size_t(1));
        QVERIFY(c->lastPaint().fsLabelBox.has_value());

        c->setResultsHidden(true);
        const QImage image = render(*c);
        QVERIFY(c->lastPaint().slipOutlinePx.isEmpty());
        QVERIFY(c->lastPaint().slidingMassPx.isEmpty());
        QVERIFY(c->lastPaint().caseOutlinesPx.empty());
        QVERIFY(!c->lastPaint().fsLabelBox.has_value());
        for (const auto &label : c->lastPaint().drawnLabels)
            QVERIFY2(label.kind != QLatin1String("fs") && label.kind != QLatin1String("case overlay"),
                     qPrintable(label.kind));
        // The slip limits still show: taking them away changes the picture.
        c->clearSlipLimits();
        QVERIFY(render(*c) != image);
    }

    void trialCircleIsGreyAndDashedUntilAResultIsShown() {
        auto c = paintscene::makeCanvas();
        paintscene::layeredSlope(*c);
        c->setCircle({paintscene::kCentreX, paintscene::kCentreY, paintscene::kRadius});
        paintscene::fit(*c);
        QImage image = render(*c);
        const QPointF centre = c->worldToScreen(paintscene::kCentreX, paintscene::kCentreY);
        QCOMPARE(rgb(at(image, centre)), rgb(QColor(245, 245, 250))); // no centre dot on a trial circle
        QVERIFY(!c->lastPaint().fsLabelBox);

        c->setCriticalFsLabel(1.3, QStringLiteral("Bishop"));
        c->setSliceBoundaryProvider([] { return std::vector<double>{12.0}; }); // one value: no sliding mass
        image = render(*c);
        QVERIFY(c->lastPaint().slidingMassPx.isEmpty());
        QVERIFY(c->lastPaint().fsLabelBox.has_value());
        // A slip line nobody chose: the palette's slip colour.
        const QColor unchosen(tarvelo::soilPalettes()[tarvelo::kDefaultSoilPaletteSlot].slipColor);
        QCOMPARE(rgb(at(image, centre)), rgb(unchosen));
    }

    void sliceDiagramLabelsInnerBoundariesAtLeast42PixelsApart_data() {
        QTest::addColumn<bool>("rightToLeft"); // a mirrored analysis hands its boundaries over from the right
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void sliceDiagramLabelsInnerBoundariesAtLeast42PixelsApart() {
        QFETCH(bool, rightToLeft);
        auto c = bareCanvas();
        canvasscene::setGroundProfile(*c, {{0, 20}, {50, 20}});
        c->setSlipPolyline({{0, 20}, {10, 10}, {40, 10}, {50, 20}}, 25.0, 30.0);
        // Boundaries 3 m (30 px) apart: every second inner one is labelled.
        std::vector<double> xs, e, x;
        for (int i = 0; i <= 12; ++i) {
            xs.push_back(5.0 + 3.0 * i);
            e.push_back(i == 1 ? -0.4 : 100.0 + i);
            x.push_back(i == 1 ? 12.6 : -7.0);
        }
        QStringList expected{QStringLiteral("E=0\nX=13"),   QStringLiteral("E=103\nX=-7"),
                             QStringLiteral("E=105\nX=-7"), QStringLiteral("E=107\nX=-7"),
                             QStringLiteral("E=109\nX=-7"), QStringLiteral("E=111\nX=-7")};
        if (rightToLeft) {
            std::reverse(xs.begin(), xs.end());
            std::reverse(e.begin(), e.end());
            std::reverse(x.begin(), x.end());
            std::reverse(expected.begin(), expected.end());
        }
        c->setSliceDiagram(xs, e, x);
        render(*c);
        QStringList texts;
        for (const auto &label : c->lastPaint().drawnLabels)
            if (label.kind == QLatin1String("interslice"))
                texts << label.text;
        QCOMPARE(texts, expected);
    }

    // The paint leaves out handles and point numbers that cannot be seen and indexes the placed
    // labels; on sections whose points stand apart the picture and every label (drawn or unplaced)
    // are exactly those of the plain reference. So is every label of a far zoom of a surveyed line.
    void pointLayersMatchThePlainReference_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("someUnplaced");
        QTest::newRow("search inputs, crowded numbers") << QStringLiteral("search") << true;
        QTest::newRow("critical circle, dark palette") << QStringLiteral("dark") << true;
        QTest::newRow("ground-profile mode") << QStringLiteral("profile") << false;
        QTest::newRow("surveyed line, handles hidden") << QStringLiteral("survey") << true;
    }
    void pointLayersMatchThePlainReference() {
        QFETCH(QString, scene);
        QFETCH(bool, someUnplaced);
        auto c = paintscene::makeCanvas();
        if (scene == QLatin1String("profile")) {
            canvasscene::setGroundProfile(*c, {{0, 20}, {20, 20}, {28, 14}, {40, 10}, {60, 10}});
            // The second layer line rises above the ground at its right end: that handle is left out.
            canvasscene::setLayerBoundaries(*c, {{{0, 14}, {30, 12}, {60, 6}}, {{0, 6}, {40, 8}, {60, 12}}});
            canvasscene::setStandalonePoints(*c, {{10, 25}, {10.05, 25}, {50, 3}});
            canvasscene::setPointNumbers(*c, {{0, 20}, {20, 20}, {28, 14}, {40, 10}, {60, 10}, {10, 25}, {10.05, 25}},
                                         {1, 2, 3, 4, 5, 6, 7});
            c->setDepthRange(12.0, 4.0);
        } else if (scene == QLatin1String("survey")) {
            c->setRegionsMode(true);
            canvasscene::setLayerBoundaries(*c, {{{0, 0}, {60, 0}, {60, 12}, {0, 12}}});
            surveyedLine(*c, 3000);
            c->setDepthRange(9.0, 3.0);
            c->setViewGroupShown(SlopeCanvas::Points, false);
        } else {
            paintscene::layeredSlope(*c);
            paintscene::waterLoadAnchorCrack(*c);
            // Loose points a few pixels apart: their numbers crowd and some go unplaced.
            canvasscene::setStandalonePoints(*c, {{44, 16}, {44.4, 16}, {44.8, 16.2}, {45.2, 16}, {45.2, 16.4}});
            PointList numbered = {{0, 20}, {0, 14}, {28, 14}, {20, 20}, {0, 6}, {60, 6}, {60, 10}, {40, 10}, {0, 0}};
            numbered.insert(numbered.end(), {{44, 16}, {44.4, 16}, {44.8, 16.2}, {45.2, 16}, {45.2, 16.4}});
            canvasscene::setPointNumbers(*c, numbered, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15});
            if (scene == QLatin1String("search")) {
                paintscene::searchInputs(*c);
            } else {
                paintscene::criticalCircleWithContours(*c);
                for (const auto &palette : tarvelo::soilPalettes())
                    if (palette.dark)
                        c->setSoilPalette(palette);
            }
        }
        paintscene::fit(*c);
        const PointLayerPaint plain = paintPointLayers(*c, true);
        const PointLayerPaint fast = paintPointLayers(*c, false);
        QVERIFY(!plain.drawn.filter(QStringLiteral("point number|")).isEmpty());
        QCOMPARE(fast.drawn, plain.drawn);
        QCOMPARE(fast.unplaced, plain.unplaced);
        QVERIFY(fast.image == plain.image);
        QCOMPARE(!plain.unplaced.isEmpty(), someUnplaced);
    }

    // The depth captions of surveyed ground try only the lines, corners and numbers near their places; they
    // land where the plain reference, which tries every one, puts them, at every zoom and with the numbers
    // and soil colours shown or hidden.
    void depthCaptionsOfSurveyedGroundMatchThePlainReference_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("firstDepth");
        QTest::addColumn<double>("secondDepth");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("soilColours");
        QTest::newRow("fitted, lines across the face") << 1.0 << 17.0 << 12.5 << true << true;
        QTest::newRow("fitted, numbers hidden") << 1.0 << 17.0 << 12.5 << false << true;
        QTest::newRow("fitted, crest and base") << 1.0 << 20.0 << 0.5 << true << false;
        QTest::newRow("zoomed 4x at the face") << 4.0 << 16.0 << 14.0 << true << true;
        QTest::newRow("zoomed 20x at the face") << 20.0 << 15.02 << 14.98 << true << false;
    }
    void depthCaptionsOfSurveyedGroundMatchThePlainReference() {
        QFETCH(double, zoom);
        QFETCH(double, firstDepth);
        QFETCH(double, secondDepth);
        QFETCH(bool, numbers);
        QFETCH(bool, soilColours);
        auto c = paintscene::makeCanvas();
        surveyedSection(*c, 3000, firstDepth, secondDepth);
        c->setViewGroupShown(SlopeCanvas::PointNumbers, numbers);
        c->setViewGroupShown(SlopeCanvas::SoilColours, soilColours);
        // Crowded handles are stamped, not drawn one by one: that has a test of its own.
        c->setViewGroupShown(SlopeCanvas::Points, false);
        paintscene::fit(*c);
        if (zoom != 1.0)
            c->zoomAtPoint(c->worldToScreen(35.0, 15.0), zoom);
        const PointLayerPaint plain = paintPointLayers(*c, true);
        const std::vector<QRectF> plainCaptions = c->lastPaint().depthLabelBoxes;
        const PointLayerPaint fast = paintPointLayers(*c, false);
        QCOMPARE(c->lastPaint().depthLabelBoxes, plainCaptions);
        QCOMPARE(plainCaptions.size(), std::size_t(2));
        QCOMPARE(fast.drawn, plain.drawn);
        QCOMPARE(fast.unplaced, plain.unplaced);
        QVERIFY(fast.image == plain.image);
    }

    // With same-material edges hidden, the edges two surveyed outlines of one soil share (a rough boundary of
    // a few thousand points, given by each outline in its own direction) are left out where the plain
    // reference, which tries every pair of edges, leaves them out: the pictures are the same at every zoom.
    void sharedEdgesOfSurveyedOutlinesMatchThePlainReference_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("soilColours");
        QTest::addColumn<int>("lowerMaterial");
        QTest::newRow("fitted, one soil") << 1.0 << true << 1;
        QTest::newRow("fitted, soil colours hidden") << 1.0 << false << 1;
        QTest::newRow("zoomed 8x on the boundary, one soil") << 8.0 << true << 1;
        QTest::newRow("fitted, two soils") << 1.0 << true << 2;
    }
    void sharedEdgesOfSurveyedOutlinesMatchThePlainReference() {
        QFETCH(double, zoom);
        QFETCH(bool, soilColours);
        QFETCH(int, lowerMaterial);
        // The boundary: surveyed ground lowered by 10 m, from x = 80 to 0; above it the upper soil up to the
        // ground, below it the lower soil down to the base.
        const PointList ground = bench_survey::surveyGround(2000);
        PointList boundary;
        for (const auto &[x, y] : bench_survey::surveyGround(2000, 7u))
            boundary.emplace_back(x, y - 10.0);
        PointList upper(ground.rbegin(), ground.rend());
        upper.insert(upper.end(), boundary.begin(), boundary.end());
        PointList lower = {{0.0, 0.0}, {80.0, 0.0}};
        lower.insert(lower.end(), boundary.begin(), boundary.end());
        auto c = paintscene::makeCanvas();
        c->setRegionsMode(true);
        canvasscene::setLayerBoundaries(*c, {upper, lower});
        canvasscene::setLayerMaterialIds(*c, {1, lowerMaterial});
        canvasscene::setGroundProfile(*c, PointList(ground.rbegin(), ground.rend()));
        c->setSameMaterialEdgesShown(false);
        c->setViewGroupShown(SlopeCanvas::SoilColours, soilColours);
        c->setViewGroupShown(SlopeCanvas::Points, false);
        paintscene::fit(*c);
        if (zoom != 1.0)
            c->zoomAtPoint(c->worldToScreen(40.0, 5.0), zoom);
        const QImage plain = paintPointLayers(*c, true).image;
        const QImage fast = paintPointLayers(*c, false).image;
        QVERIFY(fast == plain);
    }

    // Handles of a surveyed line at a far zoom (about 70 points to a pixel): the fewer stamps
    // cover the same band, and only its antialiased rim is lighter (the many stamps of the
    // reference darken it); the handle under the mouse is drawn grown although its spot already
    // has a stamp.
    void crowdedHandlesCoverTheSameBandAndKeepTheHoveredOne() {
        auto c = canvastest::bareCanvas();
        surveyedLine(*c, 20000);
        c->setViewGroupShown(SlopeCanvas::PointNumbers, false);
        const QImage plain = paintPointLayers(*c, true).image;
        const QImage fast = paintPointLayers(*c, false).image;
        const QColor background(245, 245, 250);
        auto differs = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) > kChannelTolerance ||
                   std::abs(a.green() - b.green()) > kChannelTolerance ||
                   std::abs(a.blue() - b.blue()) > kChannelTolerance;
        };
        int band = 0, rim = 0;
        for (int y = 1; y + 1 < plain.height(); ++y)
            for (int x = 1; x + 1 < plain.width(); ++x) {
                const QColor p = plain.pixelColor(x, y);
                band += differs(p, background);
                if (!differs(p, fast.pixelColor(x, y)))
                    continue;
                bool besideBackground = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        besideBackground = besideBackground || plain.pixelColor(x + dx, y + dy) == background;
                QVERIFY2(besideBackground,
                         qPrintable(QStringLiteral("differs inside the band at %1, %2").arg(x).arg(y)));
                ++rim;
            }
        QVERIFY(band > 2000);
        QVERIFY2(rim * 10 < band, qPrintable(QStringLiteral("%1 of %2").arg(rim).arg(band)));

        // A thousand points on one spot: the hovered one (the last: the later candidate wins) is
        // drawn grown, its fill where the first point's handle has its rim.
        canvasscene::setStandalonePoints(*c, PointList(1000, {25.0, 15.0}));
        canvastest::move(c.get(), px(25, 15));
        QCOMPARE(rgb(at(render(*c), px(25, 15) + QPointF(3.5, 0.5))), rgb(canvaspaint::kHoveredColour));
    }

    // The winding of a point summed edge by edge is QPolygonF::containsPoint's, on outlines of whole numbers (points
    // on corners, on level and vertical edges, on lines through corners), stars and tangles that cross themselves,
    // and outlines closed by a repeated first corner.
    void windingEdgeByEdgeIsContainsPoint() {
        std::mt19937 rng(2026);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int k = 0; k < 60; ++k) {
            QPolygonF polygon;
            const int count = 3 + int(rng() % 40);
            for (int i = 0; i < count; ++i) {
                if (k % 3 == 0)
                    polygon << QPointF(double(rng() % 8), double(rng() % 8));
                else if (k % 3 == 1)
                    polygon << QPointF((1.0 + unit(rng)) * std::cos(2.0 * M_PI * i / count) * 1e3,
                                       (1.0 + unit(rng)) * std::sin(2.0 * M_PI * i / count) * 1e3);
                else
                    polygon << QPointF(100.0 * unit(rng), 100.0 * unit(rng));
            }
            if (k % 5 == 0)
                polygon << polygon.front();
            QPolygonF samples = polygon;
            for (int i = 0; i < 200; ++i)
                samples << (k % 3 == 0
                                ? QPointF(double(rng() % 17) / 2.0, double(rng() % 17) / 2.0)
                                : QPointF(polygon.boundingRect().x() + unit(rng) * polygon.boundingRect().width(),
                                          polygon.boundingRect().y() + unit(rng) * polygon.boundingRect().height()));
            for (const QPointF &at : samples) {
                int winding = 0;
                for (int i = 0; i < polygon.size(); ++i)
                    winding += canvaspaint::windingCrossing(polygon[(i + polygon.size() - 1) % polygon.size()],
                                                            polygon[i], at);
                QVERIFY2((winding != 0) == polygon.containsPoint(at, Qt::WindingFill),
                         qPrintable(QStringLiteral("outline %1 at %2, %3").arg(k).arg(at.x()).arg(at.y())));
            }
        }
    }

    // The rectangle's edges worked out once answer as QRectF::contains does: rectangles of negative, no and NaN width
    // or height, and points on the edges, beyond them, and with NaN or infinite coordinates.
    void pointWithinIsQRectFContains() {
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        const QRectF rects[] = {QRectF(-8, -8, 916, 576), QRectF(10, 20, -5, 7), QRectF(10, 20, 5, -7),
                                QRectF(10, 20, 0, 7),     QRectF(10, 20, 5, 0),  QRectF(10, 20, nan, 7),
                                QRectF(10, 20, 5, nan),   QRectF(nan, 20, 5, 7), QRectF(-inf, 0, inf, 1)};
        const double xs[] = {-9, -8, 0, 5, 10, 12.5, 15, 15.0000001, 908, 909, nan, inf, -inf};
        const double ys[] = {-9, -8, 13, 20, 23, 27, 28, 568, 569, nan, inf};
        for (const QRectF &rect : rects) {
            const canvaspaint::PointWithin within(rect);
            for (const double x : xs)
                for (const double y : ys)
                    QVERIFY2(within.contains(QPointF(x, y)) == rect.contains(QPointF(x, y)),
                             qPrintable(QStringLiteral("%1 %2 %3 %4 at %5, %6")
                                            .arg(rect.x())
                                            .arg(rect.y())
                                            .arg(rect.width())
                                            .arg(rect.height())
                                            .arg(x)
                                            .arg(y)));
        }
    }

    // The corners of a region outlined by surveyed ground (its heights off by up to 5 cm, to the millimetre) at
    // about 70 points to a pixel, as a survey opened whole shows them: the handles stamped from pictures cover the
    // band the reference draws handle by handle, and differ from it only on the band's antialiased rim.
    void crowdedOutlineHandlesOfSurveyedGroundCoverTheSameBand() {
        auto c = canvastest::bareCanvas();
        PointList outline = {{5.0, 5.0}, {35.0, 5.0}};
        PointList ground;
        std::uint32_t seed = 20261216u;
        for (int k = 0; k <= 20000; ++k) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const double x = 35.0 - 30.0 * k / 20000.0;
            const double rough = (2.0 * double(seed) / 4294967296.0 - 1.0) * 0.05;
            outline.emplace_back(x, std::round((15.0 - 0.2 * x + rough) * 1000.0) / 1000.0);
        }
        ground.assign(outline.rbegin(), outline.rend() - 2);
        c->setRegionsMode(true);
        canvasscene::setLayerBoundaries(*c, {outline});
        canvasscene::setLayerMaterialIds(*c, {-1});
        canvasscene::setGroundProfile(*c, ground);
        c->setViewGroupShown(SlopeCanvas::PointNumbers, false);
        const QImage plain = paintPointLayers(*c, true).image;
        const QImage fast = paintPointLayers(*c, false).image;
        c->setViewGroupShown(SlopeCanvas::Points, false);
        const QImage bare = paintPointLayers(*c, true).image;
        differOnlyOnTheBandsRim(plain, fast, bare);
    }

    // A section as users bring it, five layers 3 m apart under surveyed ground with a water table and the trial
    // circle, painted by the window: the outlines stroked column by column, the water table and its pools, the
    // circle's entry and exit are the plain reference's to the pixel, fitted (the layers' strokes a pixel or two
    // apart), zoomed in at the face (outlines running off the widget) and zoomed out; and in the ground-profile
    // mode, whose ground line is stroked column by column too. The handles are thinned where they crowd: that has
    // tests of its own.
    void layeredSurveyedSectionWithWaterMatchesThePlainReference_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("regions");
        QTest::newRow("1000 points, fitted") << 1000 << 1.0 << true;
        QTest::newRow("1000 points, zoomed 6x at the face") << 1000 << 6.0 << true;
        QTest::newRow("1000 points, zoomed 3000x at the face") << 1000 << 3000.0 << true;
        QTest::newRow("5000 points, fitted") << 5000 << 1.0 << true;
        QTest::newRow("5000 points, zoomed out") << 5000 << 0.4 << true;
        QTest::newRow("ground-profile mode, fitted") << 5000 << 1.0 << false;
        QTest::newRow("ground-profile mode, zoomed 6x at the face") << 1000 << 6.0 << false;
    }
    void layeredSurveyedSectionWithWaterMatchesThePlainReference() {
        QFETCH(int, points);
        QFETCH(double, zoom);
        QFETCH(bool, regions);
        auto c = paintscene::makeCanvas();
        layeredSurveyedSection(*c, points, 5);
        c->setRegionsMode(regions);
        c->setViewGroupShown(SlopeCanvas::Points, false);
        c->setViewGroupShown(SlopeCanvas::WaterTablePoints, false);
        c->setViewGroupShown(SlopeCanvas::PointNumbers, false);
        paintscene::fit(*c);
        if (zoom != 1.0) {
            const QPointF face = c->worldToScreen(c->scene().groundProfile->at(std::size_t(points / 2)).first, 30.0);
            c->zoomAtPoint(face, zoom);
        }
        const QImage plain = paintPointLayers(*c, true).image;
        QVERIFY(paintPointLayers(*c, false).image == plain);
        QImage kept(c->size(), QImage::Format_ARGB32_Premultiplied);
        c->render(&kept);
        QVERIFY(kept.convertToFormat(QImage::Format_ARGB32) == plain);
    }

    // The water table's points, surveyed at about 70 to a pixel: its handles are thinned and stamped as the other
    // lists' are, and cover the band the reference draws handle by handle but on its rim.
    void crowdedWaterTableHandlesCoverTheSameBand() {
        auto c = canvastest::bareCanvas();
        c->setRegionsMode(true);
        canvasscene::setLayerBoundaries(*c, {{{5, 2}, {35, 2}, {35, 12}, {5, 12}}});
        canvasscene::setGroundProfile(*c, {{5, 12}, {35, 12}});
        PointList water;
        for (int k = 0; k <= 20000; ++k) {
            const double x = 5.0 + 30.0 * k / 20000.0;
            water.emplace_back(x, 8.0 + std::sin(0.3 * x) + std::round(0.05 * std::sin(7.0 * k) * 1000.0) / 1000.0);
        }
        canvasscene::setWaterTable(*c, water);
        c->setViewGroupShown(SlopeCanvas::Points, false);
        c->setViewGroupShown(SlopeCanvas::PointNumbers, false);
        const QImage plain = paintPointLayers(*c, true).image;
        const QImage fast = paintPointLayers(*c, false).image;
        c->setViewGroupShown(SlopeCanvas::WaterTablePoints, false);
        const QImage bare = paintPointLayers(*c, true).image;
        differOnlyOnTheBandsRim(plain, fast, bare);
    }

    // The layers under the handles are kept between paints and drawn again only around the corners and ground
    // points that moved: after every change below, the picture at the widget's place and at a shift of whole pixels
    // is the one painted afresh, to the pixel. The changes: a corner of a surveyed outline moved by a millimetre and by metres
    // (across its neighbours' edges), a corner two regions share, several corners at once and more than are drawn
    // in place, a corner sent far off the widget and back, a corner added, the dashed outline of a "No soil"
    // region, the grid dots, another palette, soil colours off, a zoom, a resize, a drawing under the section,
    // edges of one material hidden, and random moves zoomed in, where outlines run off the widget.
    void keptUnderLayersAreTheFreshPaintThroughEdits_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("opaque pixels") << int(QImage::Format_RGB32);
        QTest::newRow("premultiplied pixels") << int(QImage::Format_ARGB32_Premultiplied);
    }
    void keptUnderLayersAreTheFreshPaintThroughEdits() {
        QFETCH(int, format);
        auto c = paintscene::makeCanvas();
        surveyedSection(*c, 3000, 17.0, 12.5);
        std::vector<PointList> outlines = {c->scene().regionOutlines.front()};
        outlines.reserve(3);
        PointList &survey = outlines[0];
        // A lens under a stretch of the ground, on the very corners of the surveyed outline.
        const std::size_t lensFrom = 1200, lensTo = 1500;
        PointList lens(survey.begin() + lensFrom, survey.begin() + lensTo);
        lens.emplace_back(lens.back().first, lens.back().second - 3.0);
        lens.emplace_back(lens.front().first, lens.front().second - 3.0);
        outlines.push_back(lens);
        outlines.push_back({{10, 2}, {20, 2}, {20, 5}, {10, 5}});
        canvasscene::setLayerMaterialIds(*c, {1, 2, -2});
        canvasscene::setLayerBoundaries(*c, outlines);
        c->setViewGroupShown(SlopeCanvas::PointNumbers, false);
        paintscene::fit(*c);

        int shift = 0;
        auto paintAt = [&](int offset) {
            QImage image(c->size() + QSize(offset, offset), QImage::Format(format));
            image.fill(QColor(30, 60, 90));
            c->render(&image, QPoint(offset, offset));
            return image;
        };
        auto samePictures = [&](const QString &step) {
            // The kept pixels drawn again where the corners moved, at one place, then copied at the other.
            shift = 7 - shift;
            const QImage first = paintAt(shift), second = paintAt(7 - shift);
            const QImage fresh = c->paintedAfresh(QImage::Format(format));
            QVERIFY2(first.copy(QRect(QPoint(shift, shift), c->size())) == fresh, qPrintable(step));
            QVERIFY2(second.copy(QRect(QPoint(7 - shift, 7 - shift), c->size())) == fresh, qPrintable(step));
        };
        auto moveCorners = [&](const std::vector<std::size_t> &corners, double dx, double dy) {
            for (std::size_t i : corners) {
                survey[i].first += dx;
                survey[i].second += dy;
                if (i >= lensFrom && i < lensTo)
                    outlines[1][i - lensFrom] = survey[i];
            }
            canvasscene::setLayerBoundaries(*c, outlines);
            canvasscene::setGroundProfile(*c, PointList(survey.rbegin(), survey.rend() - 2));
        };

        samePictures(QStringLiteral("first paint"));
        const QImage before = paintAt(0);
        moveCorners({1500}, 0.0, 0.001);
        samePictures(QStringLiteral("a millimetre up"));
        moveCorners({1500}, 0.0, 3.0);
        samePictures(QStringLiteral("three metres up"));
        QVERIFY(paintAt(0) != before);
        moveCorners({1300}, -0.7, -2.0);
        samePictures(QStringLiteral("a corner of two regions"));
        moveCorners({5, 700, 1301, 2100, 2999}, 0.4, 0.6);
        samePictures(QStringLiteral("five corners"));
        std::vector<std::size_t> many;
        for (std::size_t i = 100; i < 2900; i += 25)
            many.push_back(i);
        moveCorners(many, 0.0, -0.02);
        samePictures(QStringLiteral("more corners than are drawn in place"));
        moveCorners({2000}, 0.0, 1e4);
        samePictures(QStringLiteral("a corner far off the widget"));
        moveCorners({2000}, 0.0, -1e4);
        samePictures(QStringLiteral("the corner back"));
        survey.insert(survey.begin() + 2500, {(survey[2499].first + survey[2500].first) / 2, survey[2500].second + 1});
        moveCorners({}, 0.0, 0.0);
        samePictures(QStringLiteral("a corner added"));
        outlines[2][1].second += 1.5;
        canvasscene::setLayerBoundaries(*c, outlines);
        samePictures(QStringLiteral("the dashed outline"));
        c->setGridVisible(true);
        moveCorners({1800}, 0.0, -1.0);
        samePictures(QStringLiteral("over grid dots"));
        c->setSoilPalette(tarvelo::soilPalettes()[4]);
        moveCorners({1801}, 0.0, 0.5);
        samePictures(QStringLiteral("another palette"));
        c->setViewGroupShown(SlopeCanvas::SoilColours, false);
        moveCorners({1802}, 0.0, 0.5);
        samePictures(QStringLiteral("soil colours off"));
        c->setViewGroupShown(SlopeCanvas::SoilColours, true);
        c->zoomAtPoint(c->worldToScreen(30.0, 12.0), 0.8);
        samePictures(QStringLiteral("a zoom"));
        c->resize(c->width() - 40, c->height() + 30);
        moveCorners({1803}, 0.0, 0.5);
        samePictures(QStringLiteral("a resize"));
        QImage drawing(40, 30, QImage::Format_RGB32);
        drawing.fill(QColor(200, 40, 40));
        c->setBackgroundImage(drawing, QTransform::fromScale(1.0, -1.0) * QTransform::fromTranslate(5, 25), 0.5, true);
        moveCorners({1804}, 0.0, 0.5);
        samePictures(QStringLiteral("over a drawing"));
        c->setBackgroundImage(drawing, QTransform(), 0.5, false);
        c->setSameMaterialEdgesShown(false);
        moveCorners({1805}, 0.0, 0.5);
        samePictures(QStringLiteral("edges of one material hidden"));
        c->setSameMaterialEdgesShown(true);
        c->setGridVisible(false);
        c->zoomAtPoint(c->worldToScreen(35.0, 15.0), 6.0);
        samePictures(QStringLiteral("zoomed in"));
        std::mt19937 rng(75);
        std::uniform_int_distribution<std::size_t> corner(0, survey.size() - 1);
        std::uniform_real_distribution<double> step(-1.0, 1.0);
        for (int k = 0; k < 25; ++k) {
            std::vector<std::size_t> corners = {corner(rng)};
            if (k % 3 == 0)
                corners.push_back(corners.front() + 1 < survey.size() ? corners.front() + 1 : 0);
            const double size = k % 2 ? 0.002 : 2.0;
            moveCorners(corners, size * step(rng), size * step(rng));
            samePictures(QStringLiteral("random move %1").arg(k));
        }
    }

    // Each typical scene renders as its reference picture in tests/data/canvas/, within the
    // tolerance above, and still draws the section's main parts. When the drawing changes on
    // purpose, TARVELO_WRITE_REFERENCE_PICTURES=1 writes the pictures anew instead of comparing.
    void renderingsMatchTheReferencePictures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("searchInputs"); // else the critical circle with its contours
        QTest::newRow("critical circle") << QStringLiteral("layered_slope_critical_circle.png") << false;
        QTest::newRow("search inputs") << QStringLiteral("layered_slope_search_inputs.png") << true;
    }
    void renderingsMatchTheReferencePictures() {
        QFETCH(QString, file);
        QFETCH(bool, searchInputs);
        auto c = paintscene::makeCanvas();
        paintscene::layeredSlope(*c);
        paintscene::waterLoadAnchorCrack(*c);
        if (searchInputs)
            paintscene::searchInputs(*c);
        else
            paintscene::criticalCircleWithContours(*c);
        paintscene::fit(*c);
        const QImage image = render(*c);
        QStringList kinds;
        for (const auto &label : c->lastPaint().drawnLabels)
            kinds << label.kind;
        for (const char *kind : {"region name", "point number", "x tick", "y tick", "load"})
            QVERIFY2(kinds.contains(QLatin1String(kind)), kind);

        const QString reference = QStringLiteral(TARVELO_TEST_DATA "/canvas/") + file;
        if (qEnvironmentVariableIsSet("TARVELO_WRITE_REFERENCE_PICTURES")) {
            QVERIFY(QDir().mkpath(QFileInfo(reference).absolutePath()));
            QVERIFY(image.save(reference));
            return;
        }
        const QImage expected(reference);
        QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("no reference picture at ") + reference));
        const double share = differingShare(image, expected);
        if (share > kDifferingShareLimit) {
            // The rendering beside the temporary files, to be looked at against the reference.
            const QString actual = QDir::temp().filePath(QStringLiteral("tarvelo-rendered-") + file);
            image.save(actual);
            QFAIL(qPrintable(QStringLiteral("%1 % of the pixels differ from %2 (at most %3 % may); the "
                                            "rendering is in %4")
                                 .arg(100.0 * share, 0, 'f', 3)
                                 .arg(reference)
                                 .arg(100.0 * kDifferingShareLimit, 0, 'f', 3)
                                 .arg(actual)));
        }
        qInfo("%s: %.3f %% of the pixels differ", qPrintable(file), 100.0 * share);
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

QTEST_MAIN(TestCanvasPaint)
#include "tst_canvaspaint.moc"
