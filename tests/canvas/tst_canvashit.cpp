// Hit testing and the drafting aids: pixel tolerances at the limit and just past it, the
// tie-breaks and chain orders, tool tips, and the snapping pipeline with its priorities.
#include "canvastestsupport.h"

#include "tests/support/canvas_scene.h"
#include "tests/widgets/TestSettings.h"

#include <QHelpEvent>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

using canvastest::makeCanvas;
using canvastest::px;
using PointList = SlopeCanvas::PointList;
using Key = SlopeCanvas::ObjectKey;

// Calls the hit tests and drafting functions directly with widget positions; just the tool tip
// test needs a shown and painted canvas. Each test builds its own canvas, so no scene carries
// over. Hits come back as an index or as a (kind, index) pair: kinds from 0 up are region numbers,
// and negative kinds name other objects, here -1 ground points, -2 the grid, -5 the water table,
// -6 the grid polygon, -8 arrows and -14 slip polyline points.
class TestCanvasHit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the tests, so none of them runs without the private
    // settings.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    // Qt Test runs a function ending in _data first and then calls its namesake once per row. The
    // rows bracket two limits, 6 px for a line body and 9 px for a point handle, both of which
    // still count as hits.
    void tolerancesAreInclusive_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("pointHit");
        QTest::addColumn<bool>("shaftHit");
        QTest::newRow("well inside") << 2.0 << true << true;
        QTest::newRow("shaft limit 6.0") << 6.0 << true << true;
        QTest::newRow("just past the shaft limit") << 6.01 << true << false;
        QTest::newRow("handle limit 9.0") << 9.0 << true << false;
        QTest::newRow("just past the handle limit") << 9.01 << false << false;
    }

    void tolerancesAreInclusive() {
        QFETCH(double, offset);
        QFETCH(bool, pointHit);
        QFETCH(bool, shaftHit);
        auto canvas = makeCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10, 10}});
        canvasscene::setArrowAnnotations(*canvas, {{20, 10, 30, 10}});
        // The point lies at (155, 255). Probing to the right and then upwards shows that the
        // tolerance holds along both axes.
        QCOMPARE(canvas->hitTestStandalonePoint(px(10, 10) + QPointF(offset, 0)).has_value(), pointHit);
        QCOMPARE(canvas->hitTestStandalonePoint(px(10, 10) + QPointF(0, -offset)).has_value(), pointHit);
        // (25, 10) is the middle of the shaft, 50 px from either end, so the offset is the plain
        // perpendicular distance to the line.
        QCOMPARE(canvas->hitTestObjectBody(px(25, 10) + QPointF(0, offset)) == Key(-8, 0), shaftHit);
    }

    void equalDistanceGoesToTheLaterPoint() {
        auto canvas = makeCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10, 10}, {10.5, 10}}); // 5 px apart
        // The points lie at x 155 and 160 and the probe at 157.5, 2.5 px from both, so the higher
        // index wins.
        QCOMPARE(canvas->hitTestStandalonePoint(px(10.25, 10)).value(), 1);
        // Moved 0.01 px to the left, the distances are 2.49 and 2.51 px: the nearer point wins,
        // and order matters just for ties.
        QCOMPARE(canvas->hitTestStandalonePoint(px(10.25, 10) - QPointF(0.01, 0)).value(), 0);
    }

    void regionCornerBeatsGroundPointOnTheSameSpot() {
        auto canvas = makeCanvas();
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {10, 10}});
        canvasscene::setLayerBoundaries(*canvas, {{{0, 0}, {10, 0}, {10, 10}}});
        // (10, 10) is ground point 1 as well as corner 2 of region 0, and the region is reported.
        QCOMPARE(canvas->hitTestBoundaryPoint(px(10, 10)).value(), Key(0, 2));
        // Here the nearest region corner is 100 px away, so the ground point is found.
        QCOMPARE(canvas->hitTestBoundaryPoint(px(0, 10)).value(), Key(-1, 0));
        canvas->setRegionsMode(true); // ground points no longer take part
        QVERIFY(!canvas->hitTestBoundaryPoint(px(0, 10)).has_value());
    }

    void chainOrderWinsOverDistance() {
        auto canvas = makeCanvas();
        canvas->setGridBounds(10, 20, 10, 20, 4, 4);
        canvasscene::setStandalonePoints(*canvas, {{10.5, 20}}); // 5 px from grid corner 0
        // The probe is exactly on the standalone point and 5 px from the grid corner, yet the
        // corner wins: the first kind in the chain with a hit within tolerance ends the search.
        QCOMPARE(canvas->hitTestAnySelectable(px(10.5, 20)).value(), Key(-2, 0));
        // Block handles come after slip-polyline points in the selectable chain, before them in a drag.
        canvas->clearGridBounds();
        canvas->setSlipPolyline({{30, 5}, {40, 5}}, 35, 12);
        canvas->setBlockGrids({{30, 5, 5, 0, 0, 2, 1, 1}});
        QCOMPARE(canvas->hitTestAnySelectable(px(30, 5)).value(), Key(-14, 0));
    }

    void gridAndRadiusGroupGatesBlockHandlesAndEdges() {
        auto canvas = makeCanvas();
        canvas->setGridBounds(10, 20, 10, 20, 4, 4);
        canvas->setBlockGrids({{30, 5, 5, 0, 0, 2, 1, 1}});
        // Corner 2 is the block's origin (30, 5) moved by its first side vector (5, 0).
        QCOMPARE(canvas->hitTestBlockCorner(px(35, 5)).value(), 2);
        // The middle of the top edge, 50 px from both corners, so this can't be a corner hit.
        QCOMPARE(canvas->hitTestGridEdge(px(15, 20)).value(), Key(-2, 0));
        canvas->setViewGroupShown(SlopeCanvas::GridAndRadius, false);
        QVERIFY(!canvas->hitTestBlockCorner(px(35, 5)).has_value());
        QVERIFY(!canvas->hitTestGridEdge(px(15, 20)).has_value());
        // Grid corners are not gated by the view group: corner 2 at (20, 10) still answers while
        // the group is hidden.
        QCOMPARE(canvas->hitTestGridCorner(px(20, 10)).value(), 2);
    }

    void liveLoadBodies() {
        auto canvas = makeCanvas();
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {40, 10}});
        canvasscene::setLiveLoads(*canvas, {{12, 4, 10}, {8, 20, 5}});
        // Load 0 is given from x 12 to x 4, and its body is hit all the same. The band reaches 20
        // px above the ground line and 2 px below it; the misses below lie half a pixel beyond.
        QCOMPARE(canvas->hitTestLiveLoadBody(px(5, 10) + QPointF(0, -20)).value(), 0); // reversed load, top edge
        QCOMPARE(canvas->hitTestLiveLoadBody(px(10, 10) + QPointF(0, 2)).value(), 1);  // overlap: the later load
        QVERIFY(!canvas->hitTestLiveLoadBody(px(10, 10) + QPointF(0, 2.5)).has_value());
        QVERIFY(!canvas->hitTestLiveLoadBody(px(10, 10) + QPointF(0, -20.5)).has_value());
        // End handles stand 18 px above the ground.
        QCOMPARE(canvas->hitTestLiveLoadEnd(px(4, 10) + QPointF(0, -18)).value(), std::make_pair(0, 1));
        canvas->setViewGroupShown(SlopeCanvas::Loads, false);
        QVERIFY(!canvas->hitTestLiveLoadBody(px(5, 10) + QPointF(0, -10)).has_value());
    }

    // The index is that of the point before the hit, so an inserted point belongs right after it.
    // A closing edge therefore reports the last point: 3 for the four-cornered region, 2 for the
    // triangle.
    void segmentHitsOfferInsertions_data() {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("world");
        QTest::newRow("closing edge of a region: the last corner")
            << px(0, 5) + QPointF(5, 0) << 0 << 3 << QPointF(0, 5);
        QTest::newRow("first edge of a region") << px(4, 0) + QPointF(0, 3) << 0 << 0 << QPointF(4, 0);
        QTest::newRow("water table") << px(30, 8) << -5 << 0 << QPointF(30, 8);
        QTest::newRow("closing edge of the grid polygon") << px(40, 21) << -6 << 2 << QPointF(40, 21);
    }

    void segmentHitsOfferInsertions() {
        QFETCH(QPointF, pos);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QPointF, world);
        auto canvas = makeCanvas();
        canvas->setRegionsMode(true);
        canvasscene::setLayerBoundaries(*canvas, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        canvasscene::setWaterTable(*canvas, {{25, 8}, {45, 8}});
        canvas->setGridPolygon({{40, 20}, {48, 20}, {40, 26}});
        const auto hit = canvas->hitTestLineSegment(pos);
        QVERIFY(hit.has_value());
        QCOMPARE(hit->kind, kind);
        QCOMPARE(hit->index, index);
        // The world point is the foot on the segment, not the mouse: 5 px right of the edge x = 0
        // still gives (0, 5). Qt compares QPointF values with a tolerance, so rounding in the
        // pixel conversion does no harm.
        QCOMPARE(hit->world, world);
    }

    void depthHandlesOnOneSpotGiveTheSecond() {
        auto canvas = makeCanvas();
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {20, 10}});
        canvas->setDepthRange(4, 4);
        // The range is given as elevations: with the ground at 10, a value of 4 is found at y 4.
        // The handles stand at x 10, halfway along the ground.
        QCOMPARE(canvas->hitTestDepthHandle(px(10, 4)).value(), 1);
        canvas->setDepthRange(4, 0);
        // The second handle is now at elevation 0, 40 px lower, which leaves the first one alone
        // at this spot.
        QCOMPARE(canvas->hitTestDepthHandle(px(10, 4)).value(), 0);
        canvasscene::setGroundProfile(*canvas, {});
        // Without a ground profile there is nothing to place the handles on, so nothing is hit.
        QVERIFY(!canvas->hitTestDepthHandle(px(0, 4)).has_value());
    }

    void slipLimitMarks() {
        auto canvas = makeCanvas();
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {40, 10}});
        canvas->setSlipLimits(5.0, 30.0);
        // Left mark at (105, 255): line 220..290, widened 5 px sideways and 3 px up and down.
        QCOMPARE(canvas->hitTestSlipLimit(QPointF(110, 293)).value(), 0);
        // Half a pixel past the sideways limit, and on the next line half a pixel past the lower
        // one.
        QVERIFY(!canvas->hitTestSlipLimit(QPointF(110.5, 293)).has_value());
        QVERIFY(!canvas->hitTestSlipLimit(QPointF(105, 293.5)).has_value());
        // Its triangle points right, into the range: (95, 239), (105, 245), (95, 251), widened by 3.
        QCOMPARE(canvas->hitTestSlipLimit(QPointF(92, 236)).value(), 0);
        QCOMPARE(canvas->slipLimitToolTip(QPointF(105, 255)), QStringLiteral("Slip limit L: x = 5.00 m"));
        QCOMPARE(canvas->slipLimitToolTip(px(30, 10)), QStringLiteral("Slip limit R: x = 30.00 m"));
        // Away from both marks the text is empty, not a text for the nearer mark.
        QVERIFY(canvas->slipLimitToolTip(px(20, 10)).isEmpty());
    }

    void gridSearchAreaAndRegions() {
        auto canvas = makeCanvas();
        canvas->setGridBounds(20, 10, 10, 20, 4, 4); // bounds given the wrong way round
        // The bounds are put in order first, and the corner itself counts as inside; 0.1 px
        // further left is outside.
        QVERIFY(canvas->pointInGridSearchArea(px(10, 10)));
        QVERIFY(!canvas->pointInGridSearchArea(px(10, 10) + QPointF(-0.1, 0)));
        canvas->setGridPolygon({{30, 0}, {40, 0}, {35, 8}}); // a polygon takes over from the rectangle
        QVERIFY(!canvas->pointInGridSearchArea(px(15, 15)));
        QVERIFY(canvas->pointInGridSearchArea(px(35, 4)));

        canvasscene::setLayerBoundaries(*canvas,
                                        {{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {1, 1}}});
        // Regions 0 and 1 are the same triangle, and the later one is returned. Region 2 has two
        // points and so encloses nothing.
        QCOMPARE(canvas->regionAt(px(8, 2)).value(), 1);
        // The triangle covers the part below the line y = x, so (2, 8) is outside.
        QVERIFY(!canvas->regionAt(px(2, 8)).has_value());
    }

    void contourOverlayArea() {
        auto canvas = makeCanvas();
        SlopeCanvas::ContourGrid single{1, 1, {{10, 10}}, {1.2}};
        canvas->setContourGrids({single}, 1, 2);
        // A single centre has no extent, so its area shrinks to that point and half a pixel away
        // is already a miss.
        QVERIFY(canvas->contourAt(px(10, 10)));
        QVERIFY(!canvas->contourAt(px(10, 10) + QPointF(0.5, 0)));
        SlopeCanvas::ContourGrid row{3, 1, {{20, 10}, {22, 10}, {24, 10}}, {1, 2, 3}};
        canvas->setContourGrids({single, row}, 1, 2);
        // x 23 lies between two centres of the row, so the area spans the centres instead of
        // surrounding each one. It is found although the row is the second grid.
        QVERIFY(canvas->contourAt(px(23, 10)));
        canvas->setResultsHidden(true);
        QVERIFY(!canvas->contourAt(px(23, 10)));
    }

    void toolTipNamesNearUnplacedLabelsNearestFirst() {
        // Two stacks of five point numbers 6 px apart: each corner takes one number at most, so
        // numbers of both stacks are left without room.
        auto canvas = canvastest::bareCanvas();
        canvasscene::setStandalonePoints(*canvas, {{25, 15}, {25.6, 15}});
        SlopeCanvas::PointList points(5, {25.0, 15.0});
        points.insert(points.end(), 5, {25.6, 15.0});
        canvasscene::setPointNumbers(*canvas, points, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas.get()));
        // repaint() paints at once, whereas update() would merely queue it; lastPaint() must
        // describe the labels set above.
        canvas->repaint();
        const QPointF a = px(25, 15), b = px(25.6, 15);
        QStringList atA, atB;
        for (const SlopeCanvas::UnplacedLabel &label : canvas->lastPaint().unplacedLabels) {
            // An unplaced label from any other anchor would be sorted into the second stack below
            // and spoil the expected text.
            QVERIFY(label.anchor == a || label.anchor == b);
            (label.anchor == a ? atA : atB) << label.text;
        }
        // With an empty list, the joined texts would be the same in both orders and the checks
        // could not tell them apart.
        QVERIFY(!atA.isEmpty() && !atB.isEmpty());

        auto toolTipAt = [&](QPointF at) {
            QToolTip::hideText();
            // The help event goes straight to the canvas, with no hover delay. It takes whole
            // pixels, which is why the probes are shifted by whole numbers.
            QHelpEvent help(QEvent::ToolTip, at.toPoint(), canvas->mapToGlobal(at.toPoint()));
            QApplication::sendEvent(canvas.get(), &help);
            const QString text = QToolTip::text();
            QToolTip::hideText();
            return text;
        };
        // 2 px from the second stack and 8 px from the first: the second's numbers come first.
        QCOMPARE(toolTipAt(b + QPointF(2, 0)), (atB + atA).join(QStringLiteral(", ")));
        // 2 px from the first stack and 8 px from the second.
        QCOMPARE(toolTipAt(a + QPointF(-2, 0)), (atA + atB).join(QStringLiteral(", ")));
    }

    // The snap target is the region corner (10.3, 10.2). At 5 px the cursor takes the corner
    // unrounded; at 10 px it is out of reach and is rounded to (11, 10). With ortho and rounding
    // together, (6.4, 2.6) is first locked to (6.4, 0) and then rounded to (6, 0).
    void draftingPipeline_data() {
        QTest::addColumn<bool>("objectSnap");
        QTest::addColumn<bool>("ortho");
        QTest::addColumn<bool>("gridSnap");
        QTest::addColumn<QPointF>("cursor"); // world
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("object snap wins over grid rounding")
            << true << false << true << QPointF(10.8, 10.2) << QPointF(10.3, 10.2);
        QTest::newRow("no aid: the cursor itself")
            << false << false << false << QPointF(12.5, 4.3) << QPointF(12.5, 4.3);
        QTest::newRow("ortho locks to the horizontal at 45 degrees")
            << false << true << false << QPointF(3, 3) << QPointF(3, 0);
        QTest::newRow("ortho locks to the vertical when steeper")
            << false << true << false << QPointF(3, 3.5) << QPointF(0, 3.5);
        QTest::newRow("grid rounds halves away from zero")
            << false << false << true << QPointF(-2.5, 2.5) << QPointF(-3, 3);
        QTest::newRow("rounding follows ortho") << false << true << true << QPointF(6.4, 2.6) << QPointF(6, 0);
        QTest::newRow("object snap out of reach: rounding applies")
            << true << false << true << QPointF(11.3, 10.2) << QPointF(11, 10);
    }

    void draftingPipeline() {
        QFETCH(bool, objectSnap);
        QFETCH(bool, ortho);
        QFETCH(bool, gridSnap);
        QFETCH(QPointF, cursor);
        QFETCH(QPointF, expected);
        auto canvas = makeCanvas();
        canvasscene::setLayerBoundaries(*canvas, {{{10.3, 10.2}, {20, 10}, {20, 20}}});
        // Ortho works from the last point, (0, 0). From the first point, the cursor (3, 3) would
        // be 13 across and 17 down, giving (-10, 3) instead of the expected (3, 0).
        canvas->setDrawingPreview({{-10, 20}, {0, 0}}, false);
        canvas->setObjectSnapEnabled(objectSnap);
        canvas->setOrthoEnabled(ortho);
        canvas->setSnapEnabled(gridSnap, 1.0);
        const QPointF drafted = canvas->applyDraftingAids(px(cursor.x(), cursor.y()));
        QCOMPARE(drafted, expected);
    }

    // The dot spacing is set to 0.1 m, so 50 and 80 px per metre give 5 and 8 px; exactly 8 is
    // enough.
    void gridDotsNeedEightPixels_data() {
        QTest::addColumn<double>("pixelsPerMetre");
        QTest::addColumn<bool>("shown");
        QTest::newRow("5 px apart") << 50.0 << false;
        QTest::newRow("8 px apart") << 80.0 << true;
    }

    void gridDotsNeedEightPixels() {
        QFETCH(double, pixelsPerMetre);
        QFETCH(bool, shown);
        auto canvas = makeCanvas();
        // The plot area stays 500 x 300 px and the world range shrinks to fit: 80 px per metre
        // shows 6.25 x 3.75 m. The scale is checked before anything rests on it.
        canvas->restoreViewState({0, 500 / pixelsPerMetre, 0, 300 / pixelsPerMetre, false});
        QCOMPARE(canvas->currentScale(), pixelsPerMetre);
        // The spacing counts even with snapping off, so the dots don't depend on it.
        canvas->setSnapEnabled(false, 0.1);
        canvas->setGridVisible(true);
        QCOMPARE(canvas->gridDotSpacing().has_value(), shown);
        // The print background removes the dots even where they are far enough apart.
        canvas->setPrintBackground(true);
        QVERIFY(!canvas->gridDotSpacing().has_value());
    }

    void backgroundLineEnds_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("shown") << "shown" << true;
        QTest::newRow("hidden") << "hidden" << false;
        QTest::newRow("null image") << "null" << false;
        QTest::newRow("paper mode") << "paper" << false;
        QTest::newRow("snapping off") << "off" << false;
    }

    void backgroundLineEnds() {
        QFETCH(QString, condition);
        QFETCH(bool, snaps);
        auto canvas = makeCanvas();
        // Image pixels are world metres here (identity transform), so 10 px per image pixel.
        const QImage image = condition == "null" ? QImage() : QImage(64, 64, QImage::Format_ARGB32);
        canvas->setBackgroundImage(image, QTransform(), 0.5, condition != "hidden");
        canvas->setBackgroundSnapPoints({QPointF(10, 10), QPointF(40, 25)}, condition != "off");
        canvas->setPrintBackground(condition == "paper");
        // 6 px across and 6 px down is about 8.5 px from the end at (10, 10), and far from the
        // other end.
        const auto end = canvas->nearestBackgroundEnd(px(10, 10) + QPointF(6, 6));
        QCOMPARE(end.has_value(), snaps);
        if (snaps) {
            QCOMPARE(*end, QPointF(10, 10));
            // The drafting step gives the same end, although this test never switches object
            // snapping on.
            canvas->setDrawingPreview({{0, 0}}, false);
            QCOMPARE(canvas->applyDraftingAids(px(10, 10) + QPointF(6, 6)), QPointF(10, 10));
        }
    }

    void backgroundTieGoesToTheLaterCell() {
        auto canvas = makeCanvas();
        canvas->setBackgroundImage(QImage(64, 64, QImage::Format_ARGB32), QTransform(), 0.5, true);
        // Cells of 16 image pixels: x 15.5 lies in cell 0, x 16.5 in cell 1; the mouse is 5 px from each.
        canvas->setBackgroundSnapPoints({QPointF(16.5, 10), QPointF(15.5, 10)}, true);
        QCOMPARE(canvas->nearestBackgroundEnd(px(16, 10)).value(), QPointF(16.5, 10));
    }

    void objectSnapTargetsAndRegionEdges() {
        auto canvas = makeCanvas();
        canvasscene::setLayerBoundaries(*canvas, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        canvasscene::setArrowAnnotations(*canvas, {{20, 5, 30, 5}});
        canvas->setReinforcements({{20, 15, 30, 15, 0, false}});
        canvas->setObjectSnapEnabled(true);
        QVERIFY(!canvas->nearestSnapTarget(px(20, 5)).has_value()); // arrows are not targets
        // Reinforcement ends are targets, here reached from 3 px away.
        QCOMPARE(canvas->nearestSnapTarget(px(30, 15) + QPointF(3, 0)).value(), QPointF(30, 15));
        // Takes world coordinates, unlike the pixel-based hit tests. (0.5, 6) is 5 px from the
        // left edge and is moved straight across to it.
        QCOMPARE(canvas->nearestRegionEdgePoint(0.5, 6).value(), QPointF(0, 6));
        QVERIFY(!canvas->nearestRegionEdgePoint(1, 6).has_value()); // 10 px away
        canvas->setObjectSnapEnabled(false);
        // Turning object snapping off disables both searches, even for a position exactly on an
        // edge or a corner.
        QVERIFY(!canvas->nearestRegionEdgePoint(0, 6).has_value());
        QVERIFY(!canvas->nearestSnapTarget(px(10, 10)).has_value());
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

// Supplies main() with an application object, which widgets need before they can be created. As
// the class is declared in a source file, its moc file has to be included after it.
QTEST_MAIN(TestCanvasHit)
#include "tst_canvashit.moc"
