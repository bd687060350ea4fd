// The canvas model and its view: what the set operations store and announce, fitting the world
// window to the data, zoom about a point, panning, and the mapping at degenerate sizes.
#include "canvastestsupport.h"

#include "tests/support/canvas_scene.h"
#include "tests/widgets/TestSettings.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>

using canvastest::makeCanvas;
using canvastest::px;
using PointList = SlopeCanvas::PointList;

namespace {

// Checks what the canvas stores, what it announces and which world window it shows. Tests feed it
// through its setters, the canvasscene helpers or real events, then read the state back or compare
// the bounds from captureViewState() with worked numbers. Table-driven tests come in pairs: a
// _data slot fills the rows and the slot of the same name runs once for each row. near() carries
// the numeric checks: its tolerance is relative to the expected value but does not shrink below
// that for 1, so an expected 0 still allows 1e-12, and NaN gives false.
bool near(double actual, double expected, double relative = 1e-12) {
    return std::abs(actual - expected) <= relative * std::max(1.0, std::abs(expected));
}

// Seventeen significant digits tell any two doubles apart, so equal texts mean equal windows.
// Whole bounds print plainly, which lets tests compare with literals such as (0, 50, 0, 30).
QString windowText(const SlopeCanvas &c) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(c.captureViewState().worldXMin, 0, 'g', 17)
        .arg(c.captureViewState().worldXMax, 0, 'g', 17)
        .arg(c.captureViewState().worldYMin, 0, 'g', 17)
        .arg(c.captureViewState().worldYMax, 0, 'g', 17);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False passes the event on; true would swallow it and the canvas would not paint.
        return false;
    }
};

// Sends one wheel step whose turn is in the angle delta alone, where 120 is one notch of a common
// mouse. sendEvent() returns after the event is handled, so callers can read the new window at
// once.
void wheel(QWidget *w, QPointF pos, int deltaY) {
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, deltaY), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

} // namespace

class TestCanvasModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other slots, and a failure here keeps Qt Test from running any of them.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void newCanvasIsUnfittedUntilAskedToFit() {
        SlopeCanvas canvas;
        QCOMPARE(canvas.minimumSizeHint(), QSize(400, 300));
        QCOMPARE(canvas.minimumSize(), QSize(300, 200));
        QCOMPARE(canvas.palette().color(QPalette::Window), QColor(245, 245, 250));
        QCOMPARE(windowText(canvas), QStringLiteral("(0, 1, 0, 1)"));
        QVERIFY(!canvas.captureViewState().autoFit);
        canvas.zoomToExtent();
        QCOMPARE(windowText(canvas), QStringLiteral("(0, 50, 0, 30)"));
    }

    void settersCorrectOutOfRangeValues() {
        SlopeCanvas canvas;
        QSignalSpy aids(&canvas, &SlopeCanvas::draftingAidsChanged);
        // Nothing can be snapped to a spacing of 0, so 0.5 is stored while the snap is still
        // switched on. The setter announces nothing.
        canvas.setSnapEnabled(true, 0.0);
        QCOMPARE(canvas.draftingAids().snapSpacing, 0.5);
        QVERIFY(canvas.draftingAids().gridSnap);
        QCOMPARE(aids.count(), 0);

        canvas.setAxisFontSize(2);
        QCOMPARE(canvas.axesShown().fontSize, 4);

        // The low end 2.0 lies above the high end 1.0. The high end and the step are kept and the
        // low end falls to 0.
        canvas.setContourScale(2.0, 1.0, 0.1);
        QCOMPARE(canvas.resultsShown().contourFsLow, 0.0);
        QCOMPARE(canvas.resultsShown().contourFsHigh, 1.0);
        QCOMPARE(canvas.resultsShown().contourStep, 0.1);

        QImage image(4, 4, QImage::Format_ARGB32);
        canvas.setBackgroundImage(image, QTransform(), 1.7, true);
        QCOMPARE(canvas.backgroundDrawing().opacity, 1.0);
        canvas.setBackgroundImage(image, QTransform(), -0.2, true);
        QCOMPARE(canvas.backgroundDrawing().opacity, 0.0);

        // A step of 0 or NaN would not carry an axis from one tick to the next, so both become 1.
        // NaN needs care because a plain test for step <= 0 is false for it.
        canvas.setAxisRange(false, 0, 10, 0.0, false, 0, 5, std::nan(""));
        QCOMPARE(canvas.axesShown().xStep, 1.0);
        QCOMPARE(canvas.axesShown().yStep, 1.0);
    }

    // An empty water table and no water table are two states: the optional holds an empty list
    // after a set without points and holds nothing after a clear.
    void waterTableSetEmptyIsStillSet() {
        SlopeCanvas canvas;
        canvasscene::setWaterTable(canvas, {});
        QVERIFY(canvas.scene().waterTable.has_value());
        QVERIFY(canvas.scene().waterTable->empty());
        canvasscene::clearWaterTable(canvas);
        QVERIFY(!canvas.scene().waterTable.has_value());
    }

    void sceneSetBackFromItsOwnReadIsKept() {
        SlopeCanvas canvas;
        // No usable ground on a new canvas: the ground read back is engaged and empty.
        canvas.setScene(SlopeCanvas::Scene{});
        QVERIFY(canvas.scene().groundProfile && canvas.scene().groundProfile->empty());

        SlopeCanvas::Scene scene;
        scene.regionOutlines = {{{0, 0}, {10, 0}, {10, 5}}};
        scene.points = {{0, 0}, {10, 0}, {10, 5}};
        scene.pointIds = {7, 8, 9};
        scene.groundProfile = PointList{{0, 5}, {10, 5}};
        scene.waterTable = PointList{{0, 2}, {10, 2}};
        scene.liveLoads = {{1.0, 2.0, 10.0}};
        canvas.setScene(scene);
        // The read hands back the canvas's own scene; setting it again must not lose any of it.
        canvas.setScene(canvas.scene());
        QCOMPARE(canvas.scene().regionOutlines, scene.regionOutlines);
        QCOMPARE(canvas.scene().points, scene.points);
        QCOMPARE(canvas.scene().pointIds, scene.pointIds);
        QCOMPARE(canvas.scene().groundProfile, scene.groundProfile);
        QCOMPARE(canvas.scene().waterTable, scene.waterTable);
        QCOMPARE(canvas.scene().liveLoads, scene.liveLoads);
    }

    // Clearing the circle leaves the auto-fitted window; the water table taken out of the scene, as the window
    // takes it out, no longer counts and the window fits again.
    void clearingCircleLeavesAutoFittedWindowAndWaterOutOfTheSceneRefits() {
        auto canvas = makeCanvas();
        canvas->setAxisVisible(false);
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {20, 10}});
        canvas->setAutoFitEnabled(true);
        // The circle's box reaches y 30 + 25 = 55, above the water's highest point at 40. A refit
        // after clearCircle() would therefore lower the top and change the text compared below.
        canvas->setCircle({10, 30, 25});
        canvasscene::setWaterTable(*canvas, {{-40, 12}, {60, 40}});
        const QString fitted = windowText(*canvas);
        canvas->clearCircle();
        QCOMPARE(windowText(*canvas), fitted);
        canvasscene::clearWaterTable(*canvas);
        QVERIFY(windowText(*canvas) != fitted);
    }

    void clearSlipPolylineAlsoRemovesAxis() {
        SlopeCanvas canvas;
        canvas.setSlipPolyline({{0, 0}, {5, -2}}, 3, 8);
        QVERIFY(canvas.analysisShown().slipAxis.has_value());
        canvas.clearSlipPolyline();
        QVERIFY(canvas.analysisShown().slipPolyline.empty());
        QVERIFY(!canvas.analysisShown().slipAxis.has_value());
    }

    void modeSignalsFollowTheirRules() {
        SlopeCanvas canvas;
        QSignalSpy drawing(&canvas, &SlopeCanvas::drawingEnabledChanged);
        QSignalSpy aids(&canvas, &SlopeCanvas::draftingAidsChanged);
        canvas.setDrawingEnabled(true);
        // Repeated on purpose: the signal comes with a change of state, so two calls give one
        // signal.
        canvas.setDrawingEnabled(true);
        QCOMPARE(drawing.count(), 1);
        QCOMPARE(canvas.cursor().shape(), Qt::CrossCursor);
        canvas.setDrawingEnabled(false);
        QCOMPARE(drawing.count(), 2);
        QCOMPARE(drawing.last().at(0).toBool(), false);

        canvas.setGridVisible(false); // unchanged, still announced
        canvas.setObjectSnapEnabled(true);
        canvas.setOrthoEnabled(true);
        QCOMPARE(aids.count(), 3);
    }

    void unchangedWaterLinePreviewDoesNotRepaint() {
        auto canvas = makeCanvas();
        PaintCounter counter;
        canvas->installEventFilter(&counter);
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas.get()));
        const PointList line{{0, 5}, {10, 6}};
        canvas->setWaterLinePreview(line);
        QTRY_VERIFY(counter.paints > 0);
        // Lets paints still queued from showing the canvas and from the first preview arrive
        // before the count is taken; a late one would be blamed on the unchanged call.
        QTest::qWait(50);
        const int before = counter.paints;
        canvas->setWaterLinePreview(line);
        QTest::qWait(50);
        QCOMPARE(counter.paints, before);
        canvas->setWaterLinePreview({{0, 5}, {10, 7}});
        QTRY_VERIFY(counter.paints > before);
    }

    // The centre (30, 15) is outside the grid in x alone. Entering the mode sets the flag; leaving
    // it clears both the flag and the value from setExploreFs().
    void exploreModeMarksCentreOutsideGrid() {
        auto canvas = makeCanvas();
        canvas->setGridBounds(10, 20, 10, 20, 5, 5);
        canvas->setCircle({30, 15, 10});
        canvas->setExploreMode(SlopeCanvas::ExploreMode::Circle);
        QVERIFY(canvas->resultsShown().exploreCentreOutsideGrid);
        canvas->setExploreFs(1.4);
        canvas->setExploreMode(SlopeCanvas::ExploreMode::Off);
        QVERIFY(!canvas->resultsShown().exploreCentreOutsideGrid);
        QVERIFY(!canvas->resultsShown().exploreFs.has_value());
    }

    // Expected windows are listed as xMin, xMax, yMin, yMax. With ground, 5% of the span is added
    // at each end, separately for x and y; without ground the box gets no such margin.
    void fitsTheWindowToTheData_data() {
        QTest::addColumn<PointList>("ground");
        QTest::addColumn<PointList>("region");
        QTest::addColumn<PointList>("loose");
        QTest::addColumn<PointList>("water");
        QTest::addColumn<bool>("axes");
        QTest::addColumn<QList<double>>("expected");

        QTest::newRow("nothing: default work area, no margin")
            << PointList{} << PointList{} << PointList{} << PointList{} << true << QList<double>{0, 50, 0, 30};
        QTest::newRow("one loose point, no ground: widened by 1")
            << PointList{} << PointList{} << PointList{{3, 4}} << PointList{} << true << QList<double>{2, 4, 3, 5};
        QTest::newRow("regions without ground: their box, no margin")
            << PointList{} << PointList{{0, 0}, {10, 0}, {10, 5}, {0, 5}} << PointList{} << PointList{} << true
            << QList<double>{0, 10, 0, 5};
        // With ground, the widening by 1 does not apply. The 5e-8 equals 5% of a span of 1e-6, and
        // near() allows about 5e-12 here, fine enough to see it.
        QTest::newRow("one ground point: spans of 0 get 5e-8")
            << PointList{{5, 5}} << PointList{} << PointList{} << PointList{} << true
            << QList<double>{5 - 5e-8, 5 + 5e-8, 5 - 5e-8, 5 + 5e-8};
        // Ground 10..20 high: corners count down to 10 - 2 * 10 - 10 = -20.
        QTest::newRow("deep region corner stops at twice the ground height plus 10 m")
            << PointList{{0, 10}, {20, 20}} << PointList{{0, 10}, {20, 20}, {20, -100}} << PointList{} << PointList{}
            << false << QList<double>{-1, 21, -22, 22};
        // In x the water counts at both ends: -5 to 25 with margins of 1.5. In y it lifts the top
        // to 12, but its point at 5 leaves the bottom at 10, so the margin is 0.1.
        QTest::newRow("water raises the top only")
            << PointList{{0, 10}, {20, 10}} << PointList{} << PointList{} << PointList{{-5, 12}, {25, 5}} << false
            << QList<double>{-6.5, 26.5, 9.9, 12.1};
        // Content 0..20 by 0..10: the automatic axes reach 1 m (a tenth of the height) past both tops.
        QTest::newRow("automatic axes extend both upper ends")
            << PointList{{0, 0}, {20, 10}} << PointList{} << PointList{} << PointList{} << true
            << QList<double>{-1.05, 22.05, -0.55, 11.55};
    }

    void fitsTheWindowToTheData() {
        QFETCH(PointList, ground);
        QFETCH(PointList, region);
        QFETCH(PointList, loose);
        QFETCH(PointList, water);
        QFETCH(bool, axes);
        QFETCH(QList<double>, expected);
        auto canvas = makeCanvas();
        canvas->setAxisVisible(axes);
        canvasscene::setGroundProfile(*canvas, ground);
        if (!region.empty())
            canvasscene::setLayerBoundaries(*canvas, {region});
        canvasscene::setStandalonePoints(*canvas, loose);
        if (!water.empty())
            canvasscene::setWaterTable(*canvas, water);
        canvas->zoomToExtent();
        const double actual[4] = {canvas->captureViewState().worldXMin, canvas->captureViewState().worldXMax,
                                  canvas->captureViewState().worldYMin, canvas->captureViewState().worldYMax};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(actual[i], expected[i]), qPrintable(windowText(*canvas)));
    }

    // Both rows use the 5% margins. In the first, the circle widens y to 7..23, a span of 16 with
    // margins of 0.8, while x keeps the ground's 0..20. In the second, the ground alone gives
    // margins of 5 and 0.5; taking the circle in would stretch the window over millions of metres.
    void theFitTakesACircleOnlyWhereItIsDrawn_data() {
        QTest::addColumn<PointList>("ground");
        QTest::addColumn<QList<double>>("circle"); // xc, yc, r
        QTest::addColumn<QList<double>>("expected");
        // The arc from x 3.76 to 16.24: the box 2..18 by 7..23 around a ground at 10 m, 5% margins.
        QTest::newRow("a circle cutting the ground widens the fit to its box")
            << PointList{{0, 10}, {20, 10}} << QList<double>{10, 15, 8} << QList<double>{-1, 21, 6.2, 23.8};
        // A section in survey coordinates and the trial circle a new project starts with.
        QTest::newRow("a circle far from the section is left out")
            << PointList{{512340, 6712820}, {512440, 6712810}} << QList<double>{-8.5, 21.5, 23.6}
            << QList<double>{512335, 512445, 6712809.5, 6712820.5};
    }

    void theFitTakesACircleOnlyWhereItIsDrawn() {
        QFETCH(PointList, ground);
        QFETCH(QList<double>, circle);
        QFETCH(QList<double>, expected);
        auto canvas = makeCanvas();
        canvas->setAxisVisible(false);
        canvasscene::setGroundProfile(*canvas, ground);
        canvas->setCircle({circle[0], circle[1], circle[2]});
        canvas->zoomToExtent();
        const SlopeCanvas::ViewState view = canvas->captureViewState();
        const double actual[4] = {view.worldXMin, view.worldXMax, view.worldYMin, view.worldYMax};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(actual[i], expected[i]), qPrintable(windowText(*canvas)));
    }

    void autoFitFollowsRefittingSetters() {
        auto canvas = makeCanvas();
        canvas->setAxisVisible(false);
        QSignalSpy autoFit(canvas.get(), &SlopeCanvas::autoFitChanged);
        canvas->setAutoFitEnabled(true);
        QCOMPARE(autoFit.count(), 1);
        QCOMPARE(windowText(*canvas), QStringLiteral("(0, 50, 0, 30)"));
        canvasscene::setGroundProfile(*canvas, {{0, 0}, {100, 0}, {100, 10}});
        QVERIFY(near(canvas->captureViewState().worldXMax, 105.0));
        // The load reaches x 200, so a fit that counted it would move the bound to 210.
        canvasscene::setLiveLoads(*canvas, {{0, 200, 10}}); // live loads never refit
        QVERIFY(near(canvas->captureViewState().worldXMax, 105.0));
    }

    // A step scales both spans by 0.9 or by its inverse, so one in and one out cancel. A delta of
    // 0 is not positive and falls to the zoom-out side.
    void wheelZoomsAboutTheCursor_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("factor");
        QTest::newRow("wheel up zooms in") << 120 << 0.9;
        QTest::newRow("wheel down zooms out") << -120 << 1.0 / 0.9;
        QTest::newRow("zero delta zooms out") << 0 << 1.0 / 0.9;
    }

    void wheelZoomsAboutTheCursor() {
        QFETCH(int, delta);
        QFETCH(double, factor);
        auto canvas = makeCanvas();
        canvas->setAutoFitEnabled(true);
        canvas->restoreViewState({0, 50, 0, 30, true});
        QSignalSpy autoFit(canvas.get(), &SlopeCanvas::autoFitChanged);
        const QPointF cursor = px(12.0, 7.0) + QPointF(0.3, 0.6);
        const QPointF before = canvas->screenToWorld(cursor);
        wheel(canvas.get(), cursor, delta);
        QVERIFY(near(canvas->captureViewState().worldXMax - canvas->captureViewState().worldXMin, 50.0 * factor));
        QVERIFY(near(canvas->captureViewState().worldYMax - canvas->captureViewState().worldYMin, 30.0 * factor));
        const QPointF after = canvas->screenToWorld(cursor);
        QVERIFY(near(after.x(), before.x(), 1e-9) && near(after.y(), before.y(), 1e-9));
        wheel(canvas.get(), cursor, delta);
        QCOMPARE(autoFit.count(), 1); // only the first zoom ends auto-fit
        QCOMPARE(autoFit.at(0).at(0).toBool(), false);
    }

    // The buttons scale by 0.8 and its inverse, unlike the wheel's 0.9: the width goes from 50 to
    // 40, back to 50, then to 62.5.
    void zoomButtonsKeepTheCentre() {
        auto canvas = makeCanvas();
        const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
        const QPointF before = canvas->screenToWorld(centre);
        canvas->zoomIn();
        QVERIFY(near(canvas->captureViewState().worldXMax - canvas->captureViewState().worldXMin, 40.0));
        canvas->zoomOut();
        canvas->zoomOut();
        QVERIFY(near(canvas->captureViewState().worldXMax - canvas->captureViewState().worldXMin, 62.5));
        const QPointF after = canvas->screenToWorld(centre);
        QVERIFY(near(after.x(), before.x(), 1e-9) && near(after.y(), before.y(), 1e-9));
    }

    void middleDragPansAndEndsAutoFitOnce() {
        auto canvas = makeCanvas();
        canvas->restoreViewState({0, 50, 0, 30, true});
        QSignalSpy autoFit(canvas.get(), &SlopeCanvas::autoFitChanged);
        const QPointF start = px(10, 10);
        canvastest::press(canvas.get(), start, Qt::MiddleButton);
        // Both offsets are measured from the press, so the final window reflects 20 px and not 10
        // + 20. The second move must not announce the end of auto-fit again.
        canvastest::move(canvas.get(), start + QPointF(10, -5), Qt::MiddleButton);
        canvastest::move(canvas.get(), start + QPointF(20, -10), Qt::MiddleButton);
        canvastest::release(canvas.get(), start + QPointF(20, -10), Qt::MiddleButton);
        // 20 px right and 10 px up at 10 px per metre: the world moves 2 m left and 1 m down.
        QVERIFY(near(canvas->captureViewState().worldXMin, -2.0) && near(canvas->captureViewState().worldXMax, 48.0));
        QVERIFY(near(canvas->captureViewState().worldYMin, -1.0) && near(canvas->captureViewState().worldYMax, 29.0));
        QCOMPARE(autoFit.count(), 1);
        QVERIFY(!canvas->editingState().panning);
    }

    // The restored auto-fit flag does not act at once, or the unit window would be lost. The next
    // refitting setter uses it: the lone point (3, 4) is widened by 1 each way.
    void restoredViewWaitsForTheNextModelChange() {
        auto canvas = makeCanvas();
        canvas->setAxisVisible(false);
        canvas->restoreViewState({0, 1, 0, 1, true});
        QCOMPARE(windowText(*canvas), QStringLiteral("(0, 1, 0, 1)"));
        canvasscene::setStandalonePoints(*canvas, {{3, 4}});
        QCOMPARE(windowText(*canvas), QStringLiteral("(2, 4, 3, 5)"));
    }

    void degenerateSizesMapFinitely_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrower than the margins") << QSize(50, 300);
        QTest::newRow("zero height") << QSize(400, 0);
        QTest::newRow("nothing at all") << QSize(0, 0);
    }

    void degenerateSizesMapFinitely() {
        QFETCH(QSize, size);
        SlopeCanvas canvas;
        // The canvas has a minimum size of 300 by 200 and resize() does not go below a minimum, so
        // it must be lifted first.
        canvas.setMinimumSize(0, 0);
        canvas.resize(size);
        QCOMPARE(canvas.size(), size);
        canvas.zoomToExtent();
        QSignalSpy moved(&canvas, &SlopeCanvas::mouseWorldPositionChanged);
        const QPointF probe(17.0, 23.0);
        // The mapping must stay invertible even where the margins leave no room to draw. A scale
        // of 0 would lose the position, and worldToScreen() could not restore the probe.
        const QPointF world = canvas.screenToWorld(probe);
        QVERIFY(std::isfinite(world.x()) && std::isfinite(world.y()));
        const QPointF back = canvas.worldToScreen(world.x(), world.y());
        QVERIFY(near(back.x(), probe.x(), 1e-9) && near(back.y(), probe.y(), 1e-9));
        // Fifty steps of 0.9 would shrink the spans to about 0.5% of their start, and the
        // announced position must still be finite.
        for (int i = 0; i < 50; ++i)
            wheel(&canvas, probe, 120);
        canvastest::move(&canvas, probe);
        QCOMPARE(moved.count(), 1);
        QVERIFY(std::isfinite(moved.at(0).at(0).toDouble()) && std::isfinite(moved.at(0).at(1).toDouble()));
    }

    // A point with a NaN or infinite coordinate is left out by itself; the rest of its list still
    // counts. What remains spans x 0 to 20 and y 0 to 10, so the margins are 1 and 0.5.
    void pointsWithoutAPlaceDoNotSpoilTheFit() {
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        auto canvas = makeCanvas();
        canvas->setAxisVisible(false);
        canvasscene::setGroundProfile(*canvas, {{nan, 3}, {0, 10}, {20, 10}, {inf, 0}});
        canvasscene::setStandalonePoints(*canvas, {{5, nan}, {-inf, 4}});
        canvasscene::setLayerBoundaries(*canvas, {{{0, 0}, {20, 0}, {20, inf}}});
        canvas->zoomToExtent();
        QVERIFY2(near(canvas->captureViewState().worldXMin, -1) && near(canvas->captureViewState().worldXMax, 21),
                 qPrintable(windowText(*canvas)));
        QVERIFY2(near(canvas->captureViewState().worldYMin, -0.5) && near(canvas->captureViewState().worldYMax, 10.5),
                 qPrintable(windowText(*canvas)));
        // The loose points left over have no place, yet they are not the same as no data: the
        // result is the unit window and not the default work area of 50 by 30.
        canvasscene::setGroundProfile(*canvas, {});
        canvasscene::setLayerBoundaries(*canvas, {});
        canvas->zoomToExtent(); // only unplaceable loose points: nothing to fit
        QCOMPARE(windowText(*canvas), QStringLiteral("(0, 1, 0, 1)"));
    }

    // Unchecked, 5000 steps of 1.25 would multiply the span by about 10^484, past the largest
    // double of about 1.8 * 10^308. The scale must not sink to 0 either, or screen positions could
    // not be turned back into world ones.
    void endlessZoomOutStaysFinite() {
        auto canvas = makeCanvas();
        for (int i = 0; i < 5000; ++i)
            canvas->zoomOut();
        QVERIFY(std::isfinite(canvas->captureViewState().worldXMin) &&
                std::isfinite(canvas->captureViewState().worldXMax));
        QVERIFY(std::isfinite(canvas->captureViewState().worldYMin) &&
                std::isfinite(canvas->captureViewState().worldYMax));
        QVERIFY(canvas->currentScale() > 0.0);
    }

    // Beyond its ends the ground carries on level, so -4 gives the first elevation and 40 the
    // last. Between points it is interpolated: 15 lies halfway from (10, 10) to (20, 0) and gives
    // 5. At the vertical step several segments match x = 10 and the earliest wins, giving 10 and
    // not 4.
    void groundElevation_data() {
        QTest::addColumn<PointList>("ground");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        const PointList slope{{0, 10}, {10, 10}, {20, 0}, {30, 0}};
        QTest::newRow("no ground") << PointList{} << 5.0 << 0.0;
        QTest::newRow("left of the ground") << slope << -4.0 << 10.0;
        QTest::newRow("right of the ground") << slope << 40.0 << 0.0;
        QTest::newRow("on a falling segment") << slope << 15.0 << 5.0;
        QTest::newRow("on a vertex") << slope << 20.0 << 0.0;
        QTest::newRow("vertical step: the first segment's left end")
            << PointList{{0, 10}, {10, 10}, {10, 4}, {20, 4}} << 10.0 << 10.0;
    }

    void groundElevation() {
        QFETCH(PointList, ground);
        QFETCH(double, x);
        QFETCH(double, expected);
        SlopeCanvas canvas;
        canvasscene::setGroundProfile(canvas, ground);
        // QCOMPARE's tolerance for doubles is relative, so the rows that expect 0 need exactly 0.
        QCOMPARE(canvas.groundElevationAt(x), expected);
    }

    // The usual area formula divides by the area, which is 0 for corners on one line. Those take
    // the mean, (0 + 2 + 4) / 3 = 2, and no corners at all give the origin.
    void centroidOfPolygons() {
        QCOMPARE(SlopeCanvas::polygonCentroid({{0, 0}, {4, 0}, {4, 2}, {0, 2}}), QPointF(2, 1));
        QCOMPARE(SlopeCanvas::polygonCentroid({{0, 0}, {2, 2}, {4, 4}}), QPointF(2, 2)); // no area: the mean
        QCOMPARE(SlopeCanvas::polygonCentroid({}), QPointF(0, 0));
    }

    void visibleRectAndEmptyHint() {
        auto canvas = makeCanvas();
        QCOMPARE(canvas->visibleWorldRect(), QRectF(0, 0, 50, 30));
        QCOMPARE(canvas->emptyHintRect(), QRect(20, 20, 570, 370));
        QImage image(4, 4, QImage::Format_ARGB32);
        canvas->setBackgroundImage(image, QTransform(), 0.5, true);
        // A QRect built from two points includes both, so this one is 570 px wide and 40 high. It
        // shares the right and bottom edges of the full rectangle: the hint shrinks to a strip
        // along the bottom.
        QCOMPARE(canvas->emptyHintRect(), QRect(QPoint(20, 350), QPoint(589, 389)));
        canvasscene::setStandalonePoints(*canvas, {{1, 1}});
        QVERIFY(canvas->emptyHintRect().isNull());
    }

    // Region 1 carries the id -2 and is hidden once same-material edges are off. Index 2 is past
    // the end of the two ids and gives false, so asking about it is allowed.
    void noSoilRegionsHideOnlyWithoutSameMaterialEdges() {
        SlopeCanvas canvas;
        canvasscene::setLayerMaterialIds(canvas, {1, -2});
        QVERIFY(!canvas.regionHidden(1));
        canvas.setSameMaterialEdgesShown(false);
        QVERIFY(canvas.regionHidden(1));
        QVERIFY(!canvas.regionHidden(0));
        QVERIFY(!canvas.regionHidden(2));
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

// The class with Q_OBJECT is declared in this source file, so its generated .moc has to be
// included here too.
QTEST_MAIN(TestCanvasModel)
#include "tst_canvasmodel.moc"
