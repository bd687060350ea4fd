// Label placement on the painted canvas: region names and point numbers without overlap (and the
// unplaced list when there is no room), the axes' steps and numbers, the critical F.S. label's
// choice of candidate, its clearance from the drawing and the display settings it is written in,
// and the depth captions.
#include "canvastestsupport.h"
#include "paintscenes.h"

#include "tests/widgets/TestSettings.h"
#include "widgets/DisplayStyle.h"

#include "bench/survey_ground.h"
#include "tests/support/canvas_scene.h"

#include <QPainterPath>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <random>

using canvastest::bareCanvas;
using canvastest::makeCanvas;
using canvastest::px;

namespace {

std::vector<SlopeCanvas::DrawnLabel> labelsOfKind(const SlopeCanvas &c, const char *kind) {
    std::vector<SlopeCanvas::DrawnLabel> out;
    for (const auto &label : c.lastPaint().drawnLabels)
        if (label.kind == QLatin1String(kind))
            out.push_back(label);
    return out;
}

double overlapArea(const QRectF &a, const QRectF &b) {
    const QRectF i = a.intersected(b);
    return i.isValid() ? i.width() * i.height() : 0.0;
}

void paint(SlopeCanvas &c) {
    c.grab();
}

} // namespace

class TestCanvasLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void lineCrossesBox_data() {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<bool>("crosses");
        QTest::newRow("through") << QLineF(0, 5, 20, 5) << true;
        QTest::newRow("along an edge") << QLineF(0, 0, 20, 0) << true;
        QTest::newRow("meets only a corner") << QLineF(-5, 5, 5, -5) << false;
        QTest::newRow("ends inside") << QLineF(5, 5, 30, 30) << true;
        QTest::newRow("passes by") << QLineF(0, 15, 20, 15) << false;
        QTest::newRow("parallel outside") << QLineF(12, 0, 12, 10) << false;
    }
    void lineCrossesBox() {
        QFETCH(QLineF, line);
        QFETCH(bool, crosses);
        QCOMPARE(SlopeCanvas::lineCrossesBox(line, QRectF(0, 0, 10, 10)), crosses);
    }

    void poleOfInaccessibilityLiesInTheFattestPart() {
        // An L: the corner square is the widest part, far from the centroid of the whole.
        QPolygonF l;
        l << QPointF(0, 0) << QPointF(300, 0) << QPointF(300, 40) << QPointF(40, 40) << QPointF(40, 300)
          << QPointF(0, 300);
        const QPointF pole = SlopeCanvas::poleOfInaccessibility(l);
        QVERIFY(l.containsPoint(pole, Qt::WindingFill));
        QVERIFY(pole.x() <= 40.0 || pole.y() <= 40.0);
        // A polygon without area has no inside sample: the centre of its bounding box.
        QPolygonF flat;
        flat << QPointF(0, 0) << QPointF(100, 0) << QPointF(50, 0);
        QCOMPARE(SlopeCanvas::poleOfInaccessibility(flat), QPointF(50, 0));
    }

    // The search through the tree of edges finds the plain search's pole exactly: outlines of survey ground (the
    // pole on a long thin section; the benchmarks' section as the canvas shows it whole and zoomed in), waving
    // stars, outlines that cross themselves, and scales from a pixel's fraction to far zoomed in.
    void poleThroughTheEdgeTreeIsThePlainSearchs() {
        std::mt19937 rng(75);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<QPolygonF> polygons;
        for (const int count : {1000, 30000})
            for (const double pixelsPerMetre : {10.5, 0.07, 240.0}) {
                struct Point {
                    int id;
                    double x, y;
                };
                struct Outline {
                    std::vector<int> point_ids;
                };
                std::vector<Point> points;
                Outline region;
                bench_survey::surveySection(count, points, region);
                QPolygonF outline;
                for (const auto &p : points)
                    outline << QPointF(40.0 + pixelsPerMetre * p.x, 500.0 - pixelsPerMetre * p.y);
                polygons.push_back(outline);
            }
        for (const int count : {300, 3000}) {
            QPolygonF survey;
            survey << QPointF(0, 400) << QPointF(1200, 400);
            for (int i = 0; i < count; ++i) {
                const double x = 1200.0 - 1200.0 * i / (count - 1);
                survey << QPointF(x, std::round((x < 500 ? 100.0 : 250.0) + 8.0 * unit(rng)));
            }
            polygons.push_back(survey);
        }
        for (int k = 0; k < 30; ++k) {
            QPolygonF star;
            const int count = 256 + int(rng() % 800);
            const double scale = std::pow(10.0, -2.0 + 6.0 * unit(rng));
            for (int i = 0; i < count; ++i) {
                const double a = 2.0 * M_PI * i / count;
                const double r = (1.0 + 0.5 * std::sin(7.0 * a) + 0.2 * unit(rng)) * scale;
                star << QPointF(r * std::cos(a), r * std::sin(a));
            }
            polygons.push_back(star);
            QPolygonF tangle;
            for (int i = 0; i < count; ++i)
                tangle << QPointF(std::round(100.0 * unit(rng)) * scale, 100.0 * unit(rng) * scale);
            polygons.push_back(tangle);
        }
        for (const QPolygonF &polygon : polygons) {
            const QPointF plain = SlopeCanvas::poleOfInaccessibilityPlain(polygon);
            const QPointF pole = SlopeCanvas::poleOfInaccessibility(polygon);
            QVERIFY2(pole.x() == plain.x() && pole.y() == plain.y(),
                     qPrintable(QStringLiteral("(%1, %2) against (%3, %4)")
                                    .arg(pole.x(), 0, 'g', 17)
                                    .arg(pole.y(), 0, 'g', 17)
                                    .arg(plain.x(), 0, 'g', 17)
                                    .arg(plain.y(), 0, 'g', 17)));
            QVERIFY(polygon.containsPoint(plain, Qt::WindingFill) || polygon.size() < 3);
        }
    }

    // A section of survey size (the benchmarks' ground) painted by the paint's fast forms (the region names'
    // poles through the tree of edges, the numbers placed through the indexed boxes and the cells of blocked
    // corners) and by the plain reference: the same picture to the pixel, the same labels drawn where they were
    // drawn and the same ones listed unplaced. A small region over the section's centroid sends the section's
    // name to its pole. Loose points strewn over the section and the axes, numbered with one to six digits,
    // crowd their numbers against each other, the names, the depth captions and the axes at every offset.
    void surveySectionPaintsAsThePlainReference_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("zoom"); // about the middle of the slope's face; 1: the whole section
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("strewn"); // loose points
        QTest::newRow("1k points, whole") << 1000 << 1.0 << false << 0;
        QTest::newRow("1k points, zoomed in") << 1000 << 12.0 << false << 0;
        QTest::newRow("30k points, whole") << 30000 << 1.0 << false << 0;
        QTest::newRow("30k points, zoomed in, dark palette") << 30000 << 6.0 << true << 0;
        QTest::newRow("30k points, far zoomed in") << 30000 << 200.0 << false << 0;
        QTest::newRow("1k points, 3k strewn, whole") << 1000 << 1.0 << false << 3000;
        QTest::newRow("1k points, 20k strewn, zoomed in") << 1000 << 3.0 << false << 20000;
    }
    void surveySectionPaintsAsThePlainReference() {
        QFETCH(int, count);
        QFETCH(double, zoom);
        QFETCH(bool, dark);
        QFETCH(int, strewn);
        struct Point {
            int id;
            double x, y;
        };
        struct Outline {
            std::vector<int> point_ids;
        };
        std::vector<Point> points;
        Outline region;
        bench_survey::surveySection(count, points, region);
        SlopeCanvas::PointList outline, numbered, ground;
        std::vector<int> ids;
        for (const Point &p : points) {
            outline.emplace_back(p.x, p.y);
            numbered.emplace_back(p.x, p.y);
            ids.push_back(p.id);
        }
        ground.assign(outline.rbegin(), outline.rend() - 2);
        std::mt19937 rng(static_cast<unsigned>(count + strewn));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        SlopeCanvas::PointList loose;
        for (int k = 0; k < strewn; ++k) {
            loose.emplace_back(-6.0 + 92.0 * unit(rng), -4.0 + 28.0 * unit(rng));
            numbered.push_back(loose.back());
            // Ids of 0 and below too, which no section gives but the numbers must still read as written.
            ids.push_back(k % 89 == 0 ? 0 : k % 97 == 0 ? -k : static_cast<int>(std::pow(10.0, 6.0 * unit(rng))));
        }
        const QPointF centroid = SlopeCanvas::polygonCentroid(outline);
        const double cx = centroid.x(), cy = centroid.y();
        auto c = makeCanvas();
        c->setRegionsMode(true);
        canvasscene::setLayerBoundaries(
            *c, {{{cx - 2, cy - 1}, {cx + 2, cy - 1}, {cx + 2, cy + 1}, {cx - 2, cy + 1}}, outline});
        canvasscene::setLayerMaterialIds(*c, {2, 1});
        canvasscene::setLayerLabels(*c, {QStringLiteral("2: Lens"), QStringLiteral("1: Surveyed fill")});
        canvasscene::setGroundProfile(*c, ground);
        canvasscene::setStandalonePoints(*c, loose);
        canvasscene::setPointNumbers(*c, numbered, ids);
        c->setDepthRange(9.0, 3.0);
        // Crowded handles are stamped from a picture of one, which the reference does not do.
        c->setViewGroupShown(SlopeCanvas::Points, false);
        if (dark)
            for (const auto &palette : tarvelo::soilPalettes())
                if (palette.dark)
                    c->setSoilPalette(palette);
        c->zoomToExtent();
        c->zoomAtPoint(c->worldToScreen(35.0, 15.0), 1.0 / zoom);

        struct Painted {
            QImage image;
            QStringList drawn, unplaced;
            std::vector<QRectF> regionNames;
        };
        auto paintAs = [&](bool plain) {
            Painted out;
            out.image = plain ? c->paintedPlain(c->grab().toImage().format()) : c->grab().toImage();
            auto box = [](const QRectF &r) {
                return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            for (const auto &label : c->lastPaint().drawnLabels)
                out.drawn << label.kind + QLatin1Char('|') + label.text + QLatin1Char('|') + box(label.box);
            for (const auto &label : c->lastPaint().unplacedLabels)
                out.unplaced << label.kind + QLatin1Char('|') + label.text + QLatin1Char('|') +
                                    box(QRectF(label.anchor, QSizeF(0, 0)));
            out.regionNames = c->lastPaint().regionLabelBoxes;
            return out;
        };
        const Painted plain = paintAs(true);
        // A paint lists its unplaced numbers in the text buffers of the last paint's: one of other numbers first.
        std::vector<int> otherIds = ids;
        for (int &id : otherIds)
            id = id * 7 + 3;
        canvasscene::setPointNumbers(*c, numbered, otherIds);
        const Painted other = paintAs(false);
        canvasscene::setPointNumbers(*c, numbered, ids);
        const Painted fast = paintAs(false);
        QVERIFY(!other.unplaced.filter(QStringLiteral("point number|")).isEmpty());
        QVERIFY(other.unplaced != plain.unplaced);
        QVERIFY(!plain.drawn.filter(QStringLiteral("point number|")).isEmpty());
        QVERIFY(!plain.unplaced.filter(QStringLiteral("point number|")).isEmpty());
        if (zoom == 1.0)
            QCOMPARE(plain.regionNames.size(), std::size_t(2));
        QCOMPARE(fast.drawn, plain.drawn);
        QCOMPARE(fast.unplaced, plain.unplaced);
        QCOMPARE(fast.regionNames, plain.regionNames);
        QVERIFY(fast.image == plain.image);
    }

    void regionNamesMoveToTheirPoleOrAreListedUnplaced() {
        auto c = bareCanvas();
        c->setRegionsMode(true);
        // Region 0 is a small square around the centroid of the L-shaped region 1, whose own name
        // must then move to the L's corner square.
        const SlopeCanvas::PointList l = {{0, 0}, {45, 0}, {45, 12}, {20, 12}, {20, 28}, {0, 28}};
        const QPointF centroid = SlopeCanvas::polygonCentroid(l);
        const double cx = centroid.x(), cy = centroid.y();
        const SlopeCanvas::PointList square = {{cx - 2, cy - 2}, {cx + 2, cy - 2}, {cx + 2, cy + 2}, {cx - 2, cy + 2}};
        canvasscene::setLayerBoundaries(*c, {square, l, square});
        canvasscene::setLayerMaterialIds(*c, {1, 2, 3});
        canvasscene::setGroundProfile(*c, {{0, 28}, {20, 28}, {20, 12}, {45, 12}});
        canvasscene::setLayerLabels(*c, {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Layer 3")});
        paint(*c);

        QCOMPARE(c->lastPaint().regionLabelRegions, (std::vector<int>{0, 1}));
        const QPointF screenCentroid = c->worldToScreen(cx, cy);
        QVERIFY(std::abs(c->lastPaint().regionLabelBoxes[0].center().x() - screenCentroid.x()) < 1.0);
        QVERIFY(c->lastPaint().regionLabelBoxes[1].center().x() < c->worldToScreen(20, 0).x()); // in the L's corner
        QCOMPARE(overlapArea(c->lastPaint().regionLabelBoxes[0], c->lastPaint().regionLabelBoxes[1]), 0.0);
        // Region 2 has nowhere to go, not even with its digits alone.
        QCOMPARE(c->lastPaint().unplacedLabels.size(), std::size_t(1));
        QCOMPARE(c->lastPaint().unplacedLabels[0].kind, QStringLiteral("region name"));
        QCOMPARE(c->lastPaint().unplacedLabels[0].text, QStringLiteral("Layer 3"));
        QCOMPARE(c->lastPaint().unplacedLabels[0].anchor, screenCentroid);
    }

    void userPlacedRegionNameIsDrawnWhereverItWasPut() {
        auto c = bareCanvas();
        c->setRegionsMode(true);
        const SlopeCanvas::PointList square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
        canvasscene::setLayerBoundaries(*c, {square, square});
        canvasscene::setGroundProfile(*c, {{10, 20}, {20, 20}});
        canvasscene::setLayerLabels(*c, {QStringLiteral("One"), QStringLiteral("Two")});
        c->setLayerLabelOffsets({std::nullopt, std::make_pair(0.0, 0.0)});
        paint(*c);
        QCOMPARE(c->lastPaint().regionLabelRegions, (std::vector<int>{0, 1}));
        QVERIFY(c->lastPaint().unplacedLabels.empty()); // forced over the other name
        QCOMPARE(c->lastPaint().regionLabelBoxes[1].center(), c->worldToScreen(15, 15));
    }

    void pointNumbersTakeFreeCornersThenGoUnplaced() {
        auto c = bareCanvas();
        canvasscene::setStandalonePoints(*c, {{25, 15}});
        canvasscene::setPointNumbers(*c, SlopeCanvas::PointList(5, {25.0, 15.0}), {1, 2, 3, 4, 5});
        paint(*c);
        const auto placed = labelsOfKind(*c, "point number");
        QCOMPARE(placed.size(), std::size_t(4));
        const QPointF p = px(25, 15);
        // Upper right, upper left, lower right, lower left, in queue order.
        QVERIFY(placed[0].box.left() > p.x() && placed[0].box.bottom() < p.y());
        QVERIFY(placed[1].box.right() < p.x() && placed[1].box.bottom() < p.y());
        QVERIFY(placed[2].box.left() > p.x() && placed[2].box.top() > p.y());
        QVERIFY(placed[3].box.right() < p.x() && placed[3].box.top() > p.y());
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                QCOMPARE(overlapArea(placed[i].box, placed[j].box), 0.0);
        QCOMPARE(c->lastPaint().unplacedLabels.size(), std::size_t(1));
        QCOMPARE(c->lastPaint().unplacedLabels[0].text, QStringLiteral("Point 5"));
        QCOMPARE(c->lastPaint().unplacedLabels[0].anchor, p);
    }

    // A point out of view has no number to place: it is neither drawn nor listed as unplaced.
    void pointNumbersOnlyForPointsInView() {
        auto c = bareCanvas();
        canvasscene::setStandalonePoints(*c, {{25, 15}});
        canvasscene::setPointNumbers(*c, {{25.0, 15.0}, {-300.0, 15.0}, {25.0, 900.0}}, {1, 2, 3});
        paint(*c);
        const auto placed = labelsOfKind(*c, "point number");
        QCOMPARE(placed.size(), std::size_t(1));
        QCOMPARE(placed[0].text, QStringLiteral("1"));
        QVERIFY(c->lastPaint().unplacedLabels.empty());
    }

    void pointNumbersNeverCoverTheAxes() {
        auto c = makeCanvas();
        c->setOriginMarkerVisible(false);
        c->setAxisRange(false, 0, 50, 10, false, 0, 30, 10);
        canvasscene::setStandalonePoints(*c, {{20, -1}, {30, 5}});
        canvasscene::setPointNumbers(*c, {{20.0, -1.0}, {30.0, 5.0}}, {7, 8});
        paint(*c);
        const auto placed = labelsOfKind(*c, "point number");
        QCOMPARE(placed.size(), std::size_t(1));
        QCOMPARE(placed[0].text, QStringLiteral("8"));
        for (const QRectF &band : c->axisBands())
            QVERIFY(overlapArea(placed[0].box, band) < 4.0);
        QCOMPARE(c->lastPaint().unplacedLabels.size(), std::size_t(1));
        QCOMPARE(c->lastPaint().unplacedLabels[0].text, QStringLiteral("Point 7"));
    }

    void plainLabelsMoveOffEarlierLabelsAndAreForcedWhenBlocked() {
        auto c = bareCanvas();
        canvasscene::setGroundProfile(*c, {{0, 20}, {50, 20}});
        // A water-filled crack and a crack line starting at the same place: the second label moves.
        c->setTensionCrack(20.0, 20.0, 12.0, true);
        canvasscene::setTensionCrackLine(*c, {{20, 20}, {20, 12}});
        paint(*c);
        const auto line = labelsOfKind(*c, "crack line");
        const auto crack = labelsOfKind(*c, "crack");
        QCOMPARE(line.size(), std::size_t(1));
        QCOMPARE(crack.size(), std::size_t(1));
        QCOMPARE(crack[0].text, QStringLiteral("Tension Crack (water-filled)"));
        QVERIFY(overlapArea(line[0].box, crack[0].box) < 4.0);
    }

    void axisStepsFollowTheExtent_data() {
        QTest::addColumn<double>("xEnd");
        QTest::addColumn<double>("yEnd");
        QTest::addColumn<double>("xStep");
        QTest::addColumn<double>("yStep");
        QTest::addColumn<QStringList>("xNumbers");
        // Content from (0, 0) to (xEnd, yEnd); the axes reach a tenth of the height further.
        QTest::newRow("70 m") << 60.0 << 100.0 << 10.0 << 20.0
                              << QStringList{"0", "10", "20", "30", "40", "50", "60", "70"};
        QTest::newRow("12 m") << 10.0 << 20.0 << 2.0 << 5.0 << QStringList{"0", "2", "4", "6", "8", "10", "12"};
        QTest::newRow("3 m") << 2.5 << 5.0 << 0.5 << 1.0
                             << QStringList{"0.00", "0.50", "1.00", "1.50", "2.00", "2.50", "3.00"};
    }
    void axisStepsFollowTheExtent() {
        QFETCH(double, xEnd);
        QFETCH(double, yEnd);
        QFETCH(double, xStep);
        QFETCH(double, yStep);
        QFETCH(QStringList, xNumbers);
        auto c = paintscene::makeCanvas(900, 700);
        c->setOriginMarkerVisible(false);
        canvasscene::setStandalonePoints(*c, {{0, 0}, {xEnd, yEnd}});
        c->zoomToExtent();
        double x0, x1, y0, y1, sx, sy;
        c->currentAxisRange(x0, x1, y0, y1, sx, sy);
        QCOMPARE(sx, xStep);
        QCOMPARE(sy, yStep);
        paint(*c);
        QStringList texts;
        for (const auto &label : labelsOfKind(*c, "x tick"))
            texts << label.text;
        QCOMPARE(texts, xNumbers);
        QCOMPARE(labelsOfKind(*c, "x title").size(), std::size_t(1));
        QCOMPARE(labelsOfKind(*c, "y title").size(), std::size_t(1));
        // Axis numbers never run into each other.
        const auto ticks = labelsOfKind(*c, "x tick");
        for (std::size_t i = 1; i < ticks.size(); ++i)
            QVERIFY(ticks[i].box.left() >= ticks[i - 1].box.right());
    }

    void narrowCanvasThinsAutomaticStepsButKeepsManualTicks() {
        auto c = paintscene::makeCanvas(300, 700);
        c->setOriginMarkerVisible(false);
        canvasscene::setStandalonePoints(*c, {{0, 0}, {1000, 100}});
        c->zoomToExtent();
        double x0, x1, y0, y1, sx, sy;
        c->currentAxisRange(x0, x1, y0, y1, sx, sy);
        QVERIFY(sx > 100.0); // 100 would leave the numbers no room on 190 pixels
        paint(*c);
        const auto autoTicks = labelsOfKind(*c, "x tick");
        for (std::size_t i = 1; i < autoTicks.size(); ++i)
            QVERIFY(autoTicks[i].box.left() >= autoTicks[i - 1].box.right());

        // A manual step of 100 keeps its step; only every n-th tick is numbered, on multiples of n.
        c->setAxisRange(false, 0, 1000, 100, true, 0, 0, 1);
        c->currentAxisRange(x0, x1, y0, y1, sx, sy);
        QCOMPARE(sx, 100.0);
        paint(*c);
        const int every = c->axisLabelEvery(100.0, false, 0.0, 1000.0);
        QVERIFY(every > 1);
        const auto manualTicks = labelsOfKind(*c, "x tick");
        QCOMPARE(static_cast<int>(manualTicks.size()), 10 / every + 1);
        for (const auto &label : manualTicks)
            QCOMPARE(label.text.toInt() / 100 % every, 0);
    }

    void criticalFsLabelChoosesTheFirstFreeCandidate() {
        auto c = bareCanvas();
        canvasscene::setGroundProfile(*c, {{0, 10}, {50, 10}});
        c->setCircle({25.0, 20.0, 14.0});
        c->setCriticalFsLabel(1.234, QStringLiteral("Bishop"));
        paint(*c);
        const QPointF a = px(25, 20);
        QVERIFY(c->lastPaint().fsLabelBox.has_value());
        QRectF box = *c->lastPaint().fsLabelBox;
        // Candidate 1: centred above the centre, 8 pixels clear of it.
        QVERIFY(std::abs(box.center().x() - a.x()) < 1e-6);
        QVERIFY(std::abs(box.bottom() - (a.y() - 8.0)) < 1e-6);
        const QStringList texts = [&] {
            QStringList t;
            for (const auto &label : labelsOfKind(*c, "fs"))
                t << label.text;
            return t;
        }();
        QCOMPARE(texts, (QStringList{QStringLiteral("F.S."), QStringLiteral("Bishop"), QStringLiteral(" = 1.234")}));

        // A floating panel over candidate 1 only: candidate 2, right of the centre.
        c->setFsLabelKeepOut({QRectF(a.x() - 2.0, a.y() - 20.0, 4.0, 4.0)});
        paint(*c);
        box = *c->lastPaint().fsLabelBox;
        QVERIFY(std::abs(box.left() - (a.x() + 8.0)) < 1e-6);
        QVERIFY(std::abs(box.bottom() - (a.y() - 8.0)) < 1e-6);

        // Paper does not have the window's panels: back to candidate 1.
        c->setPrintBackground(true);
        paint(*c);
        QVERIFY(std::abs(c->lastPaint().fsLabelBox->center().x() - a.x()) < 1e-6);

        // Panels over the first three candidates' row: the row above (candidate 4).
        c->setPrintBackground(false);
        c->setFsLabelKeepOut({QRectF(0.0, a.y() - 20.0, c->width(), 4.0)});
        paint(*c);
        QVERIFY(std::abs(c->lastPaint().fsLabelBox->center().x() - a.x()) < 1e-6);
        QVERIFY(c->lastPaint().fsLabelBox->bottom() < a.y() - 8.0 - c->lastPaint().fsLabelBox->height() + 1e-6);
    }

    void criticalFsLabelFollowsTheDisplaySettings() {
        auto c = bareCanvas();
        canvasscene::setGroundProfile(*c, {{0, 10}, {50, 10}});
        c->setCircle({25.0, 20.0, 14.0});
        c->setCriticalFsLabel(1.234, QStringLiteral("Bishop"));
        auto texts = [&c] {
            QStringList t;
            for (const auto &label : labelsOfKind(*c, "fs"))
                t << label.text;
            return t;
        };
        tarvelo::FsLabelStyle style;
        style.withMethod = false;
        c->setFsLabelStyle(style);
        paint(*c);
        const double screenHeight = c->lastPaint().fsLabelBox->height();
        QCOMPARE(texts(), (QStringList{QStringLiteral("F.S."), QStringLiteral(" = 1.234")}));

        c->setFsDecimals(9); // six at most
        style.size = 36;
        c->setFsLabelStyle(style);
        paint(*c);
        QCOMPARE(texts(), (QStringList{QStringLiteral("F.S."), QStringLiteral(" = 1.234000")}));
        QVERIFY(c->lastPaint().fsLabelBox->height() > 1.5 * screenHeight);

        // An exported picture writes it in the picture size.
        style.pictureSize = 9;
        c->setFsLabelStyle(style);
        c->setPaperSizing(true);
        paint(*c);
        QVERIFY(c->lastPaint().fsLabelBox->height() < screenHeight);
    }

    void criticalFsLabelOfAPolylineSitsAtTheMomentAxisClearOfItsCaption() {
        auto c = bareCanvas();
        canvasscene::setGroundProfile(*c, {{0, 20}, {50, 20}});
        c->setSlipPolyline({{5, 20}, {15, 10}, {35, 10}, {45, 20}}, 25.0, 25.0);
        c->setCriticalFsLabel(1.42, QStringLiteral("Spencer"));
        c->setViewGroupShown(SlopeCanvas::SlipSurface, false); // the label stays, at the axis
        paint(*c);
        QVERIFY(c->lastPaint().fsLabelBox.has_value());
        QVERIFY(labelsOfKind(*c, "moment axis").empty());
        QVERIFY(std::abs(c->lastPaint().fsLabelBox->center().x() - px(25, 25).x()) < 1e-6);

        c->setViewGroupShown(SlopeCanvas::SlipSurface, true);
        paint(*c);
        const auto caption = labelsOfKind(*c, "moment axis");
        QCOMPARE(caption.size(), std::size_t(1));
        QVERIFY(!c->lastPaint().fsLabelBox->intersects(caption[0].box));
    }

    void criticalFsLabelStaysClearOfTheDrawing() {
        auto c = paintscene::makeCanvas();
        paintscene::layeredSlope(*c);
        paintscene::waterLoadAnchorCrack(*c);
        paintscene::criticalCircleWithContours(*c);
        paintscene::fit(*c);
        paint(*c);
        QVERIFY(c->lastPaint().fsLabelBox.has_value());
        const QRectF box = *c->lastPaint().fsLabelBox;
        QVERIFY(QRectF(0, 0, c->width(), c->height()).contains(box));
        for (int i = 0; i + 1 < c->lastPaint().slipOutlinePx.size(); ++i)
            QVERIFY(!SlopeCanvas::lineCrossesBox(
                QLineF(c->lastPaint().slipOutlinePx[i], c->lastPaint().slipOutlinePx[i + 1]), box));
        QPainterPath mass;
        mass.addPolygon(c->lastPaint().slidingMassPx);
        QVERIFY(!mass.intersects(box));
        for (const QRectF &band : c->axisBands())
            QVERIFY(!band.intersects(box));
        // Deferred labels placed afterwards keep off it.
        for (const auto &label : c->lastPaint().drawnLabels)
            if (label.kind != QLatin1String("fs"))
                QVERIFY2(overlapArea(label.box, box) < 4.0 || label.kind == QLatin1String("grid caption"),
                         qPrintable(label.kind + QLatin1Char(' ') + label.text));
    }

    void depthCaptionsAvoidEachOtherAndTheCorners() {
        auto c = bareCanvas();
        c->setRegionsMode(true);
        canvasscene::setLayerBoundaries(*c,
                                        {{{0, 0}, {25, 0}, {25, 10}, {0, 10}}, {{25, 0}, {50, 0}, {50, 10}, {25, 10}}});
        canvasscene::setGroundProfile(*c, {{0, 10}, {50, 10}});
        c->setDepthRange(10.0, 10.0); // both on the ground line, through the shared corner at x = 25
        paint(*c);
        QCOMPARE(c->lastPaint().depthLabelBoxes.size(), std::size_t(2));
        QVERIFY(!c->lastPaint().depthLabelBoxes[0].intersects(c->lastPaint().depthLabelBoxes[1]));
        const QRectF corner(px(25, 10) - QPointF(5, 5), QSizeF(10, 10));
        for (const QRectF &box : c->lastPaint().depthLabelBoxes)
            QVERIFY(!box.intersects(corner));
        QCOMPARE(labelsOfKind(*c, "depth").size(), std::size_t(2));
    }

    void selectionHintDropsBelowFloatingPanels() {
        auto c = bareCanvas();
        c->setRegionsMode(true);
        canvasscene::setLayerBoundaries(*c, {{{0, 0}, {10, 0}, {10, 10}}, {{10, 10}, {10, 0}, {20, 0}}});
        canvasscene::setGroundProfile(*c, {{0, 0}, {10, 10}, {20, 0}});
        c->setSelectedObjects({{0, 2}, {1, 0}});
        c->setFsLabelKeepOut({QRectF(0, 0, 300, 30), QRectF(0, 30, 300, 20)});
        const QImage image = paintscene::render(*c);
        // The hint starts 4 pixels below the second panel; nothing of it above.
        bool above = false, below = false;
        for (int y = 0; y < 54; ++y)
            for (int x = 10; x < 200; ++x)
                above = above || image.pixelColor(x, y).blue() < 200 - 60;
        for (int y = 54; y < 80; ++y)
            for (int x = 10; x < 200; ++x) {
                const QColor p = image.pixelColor(x, y);
                below = below || (p.red() < 120 && p.blue() > 120);
            }
        QVERIFY(!above);
        QVERIFY(below);
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

QTEST_MAIN(TestCanvasLabels)
#include "tst_canvaslabels.moc"
