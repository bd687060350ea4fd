// Object keys and the selection: the numbering of every kind of object, what moving a key
// changes, counting, expanding and moving the selection, and when a change is announced.
#include "canvastestsupport.h"

#include "tests/support/canvas_scene.h"
#include "tests/widgets/TestSettings.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using canvastest::makeCanvas;
using Key = QPair<int, int>;
using KeyList = QList<Key>;

namespace {

// One object of every kind. Ground at y = 10 from x = 0 to 20.
void populate(SlopeCanvas &c) {
    // The two regions meet at x = 10, so region 0's corners 1 and 2 lie on region 1's corners 0
    // and 3. The counting test needs this: it selects region 1's corner 0 and expects nothing
    // extra for it.
    canvasscene::setLayerBoundaries(c, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}});
    canvasscene::setGroundProfile(c, {{0, 10}, {20, 10}});
    // The first four numbers are xMin, xMax, yMin and yMax, so grid corner 0 (top-left) is (30,
    // 28) and corner 2 (bottom-right) is (40, 20).
    c.setGridBounds(30, 40, 20, 28, 4, 4);
    c.setDepthRange(5, 2);
    canvasscene::setStandalonePoints(c, {{25, 5}});
    canvasscene::setWaterTable(c, {{0, 8}, {10, 9}, {20, 7}});
    c.setGridPolygon({{30, 2}, {35, 2}, {35, 6}});
    canvasscene::setTextAnnotations(c, {{12, 15, QStringLiteral("note")}});
    canvasscene::setArrowAnnotations(c, {{1, 20, 5, 22}, {6, 20, 8, 24}});
    c.setAxisPosition(-1, -2);
    std::vector<SlopeCanvas::ReinforcementItem> bars;
    // Bar i runs from (i, -1) to (i + 0.5, -3), so each end shows which bar it belongs to: bar 3
    // has its ends at (3, -1) and (3.5, -3).
    for (int i = 0; i < 4; ++i)
        bars.push_back({double(i), -1, i + 0.5, -3, 0, false});
    c.setReinforcements(bars);
    canvasscene::setTensionCrackLine(c, {{2, 12}, {3, 13}});
    // A slip limit is only an x. The tests read its y off the ground line, which is 10 for every x
    // from 0 to 20.
    c.setSlipLimits(4.0, 16.0);
    // The two numbers after the points are the moment axis, read back at (8, 14) under kind -15.
    c.setSlipPolyline({{2, 10}, {8, 4}, {14, 10}}, 8, 14);
    // Origin (2, 2), then u = (4, 0) and v = (0, 3). The block-handle rows add these to the
    // origin, so a change here moves their expected positions.
    c.setBlockGrids({{2, 2, 4, 0, 0, 3, 2, 2}});
    canvasscene::setLiveLoads(c, {{1, 3, 10}, {4, 6, 10}, {7, 9, 10}});
}

// Replaces the whole selection. The set drops duplicate keys and sorts by kind, then index, so the
// order in which a test lists its keys has no effect.
void select(SlopeCanvas &c, const KeyList &keys) {
    std::set<SlopeCanvas::ObjectKey> picked;
    for (const Key &k : keys)
        picked.insert({k.first, k.second});
    c.setSelectedObjects(picked);
}

} // namespace

// A key is a pair (kind, index). A kind of 0 or more is a region number with the corner as its
// index, and the negative kinds name everything else. Each test that needs a canvas makes its own
// and fills it with populate(), so no move or selection reaches the next test, and the expected
// numbers all follow from the figures in populate().
class TestCanvasSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // When initTestCase fails, Qt Test runs none of the other tests, so nothing here works with
    // settings that could not be set up.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    // Rows with named = false must give an empty optional. Their position is only a filler and is
    // not compared.
    void everyKindHasItsPosition_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QPointF>("position");
        QTest::newRow("region corner") << 1 << 1 << true << QPointF(20, 0);
        QTest::newRow("ground point") << -1 << 1 << true << QPointF(20, 10);
        QTest::newRow("grid corner 0 is top-left") << -2 << 0 << true << QPointF(30, 28);
        QTest::newRow("grid corner 2 is bottom-right") << -2 << 2 << true << QPointF(40, 20);
        // The x is the middle of the ground, (0 + 20) / 2 = 10, and the y is the second value
        // given to setDepthRange, 2.
        QTest::newRow("depth handle: mid-ground x, second depth") << -3 << 1 << true << QPointF(10, 2);
        QTest::newRow("loose point") << -4 << 0 << true << QPointF(25, 5);
        QTest::newRow("water-table point") << -5 << 2 << true << QPointF(20, 7);
        QTest::newRow("grid-polygon point") << -6 << 2 << true << QPointF(35, 6);
        QTest::newRow("text anchor") << -7 << 0 << true << QPointF(12, 15);
        QTest::newRow("arrow start") << -8 << 1 << true << QPointF(6, 20);
        QTest::newRow("arrow end") << -9 << 1 << true << QPointF(8, 24);
        QTest::newRow("axis origin") << -10 << 0 << true << QPointF(-1, -2);
        // Reinforcement and live-load indexes are packed: the item sits above the low 16 bits and
        // the end within them. 0x30001 is therefore item 3, second end, and 0x30000 its first end.
        QTest::newRow("reinforcement 3, second end") << -11 << 0x30001 << true << QPointF(3.5, -3);
        QTest::newRow("reinforcement 3, first end") << -11 << 0x30000 << true << QPointF(3, -1);
        QTest::newRow("crack-line point") << -12 << 1 << true << QPointF(3, 13);
        QTest::newRow("left slip limit on the ground") << -13 << 0 << true << QPointF(4, 10);
        QTest::newRow("slip-polyline point") << -14 << 1 << true << QPointF(8, 4);
        QTest::newRow("moment axis") << -15 << 0 << true << QPointF(8, 14);
        // Slot 0 is (2, 2) + (0, 3) = (2, 5), while slot 3 is (2, 2) + (4, 0) = (6, 2).
        QTest::newRow("block handle slot 0: origin + v") << -16 << 0 << true << QPointF(2, 5);
        QTest::newRow("block handle slot 1: origin") << -16 << 1 << true << QPointF(2, 2);
        QTest::newRow("block handle slot 3: origin + u") << -16 << 3 << true << QPointF(6, 2);
        // The low bits hold 5 rather than 1 and still mean the second end, here x = 9 of load 2.
        // Only zero stands for the first end in these rows.
        QTest::newRow("live load 2, any lower bits: second end") << -17 << 0x20005 << true << QPointF(9, 10);
        // Region 0 has four corners, 0 to 3, so index 4 is the first one past its outline.
        QTest::newRow("corner past the outline") << 0 << 4 << false << QPointF();
        QTest::newRow("region that does not exist") << 5 << 0 << false << QPointF();
        QTest::newRow("loose point past the list") << -4 << 1 << false << QPointF();
        QTest::newRow("reinforcement item past the list") << -11 << 0x40000 << false << QPointF();
        // Slots 0 to 3 belong to block grid 0, so index 4 would be slot 0 of a second grid, and
        // populate() makes only one.
        QTest::newRow("block grid that does not exist") << -16 << 4 << false << QPointF();
    }

    void everyKindHasItsPosition() {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(bool, named);
        QFETCH(QPointF, position);
        SlopeCanvas canvas;
        populate(canvas);
        const auto actual = canvas.pointWorldPos(kind, index);
        // A failed QCOMPARE returns from the test, so the dereference below is reached only when
        // the optional holds a value.
        QCOMPARE(actual.has_value(), named);
        if (named)
            QCOMPARE(*actual, position);
    }

    // The expected point differs from the target where an object can move along one axis only.
    // Those rows use a far-off value on the other axis (50 or 99), so a coordinate taken over by
    // mistake would show.
    void movingAKeyChangesWhatItNames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("region corner") << 0 << 2 << QPointF(11, 12) << QPointF(11, 12);
        QTest::newRow("ground point") << -1 << 0 << QPointF(-1, 11) << QPointF(-1, 11);
        // The target x of 50 is dropped: the handle stays at mid-ground, x = 10, and only the
        // depth becomes 7.
        QTest::newRow("depth handle: y only") << -3 << 0 << QPointF(50, 7) << QPointF(10, 7);
        QTest::newRow("water-table point") << -5 << 1 << QPointF(9, 9.5) << QPointF(9, 9.5);
        QTest::newRow("text") << -7 << 0 << QPointF(13, 16) << QPointF(13, 16);
        QTest::newRow("arrow end") << -9 << 0 << QPointF(6, 23) << QPointF(6, 23);
        QTest::newRow("axis origin") << -10 << 0 << QPointF(-3, -4) << QPointF(-3, -4);
        QTest::newRow("reinforcement second end") << -11 << 0x10001 << QPointF(2, -5) << QPointF(2, -5);
        // The 99 is dropped, and the y read back is the ground height at x = 15, which is 10.
        QTest::newRow("right slip limit: x only") << -13 << 1 << QPointF(15, 99) << QPointF(15, 10);
        QTest::newRow("moment axis") << -15 << 0 << QPointF(9, 15) << QPointF(9, 15);
        QTest::newRow("block origin moves the grid") << -16 << 1 << QPointF(3, 3) << QPointF(3, 3);
        QTest::newRow("live-load end: x only") << -17 << 0x10000 << QPointF(4.5, 50) << QPointF(4.5, 10);
    }

    void movingAKeyChangesWhatItNames() {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QPointF, target);
        QFETCH(QPointF, expected);
        SlopeCanvas canvas;
        populate(canvas);
        QSignalSpy moved(&canvas, &SlopeCanvas::boundaryPointMoved);
        canvas.setPointWorldPos(kind, index, target.x(), target.y());
        QCOMPARE(canvas.pointWorldPos(kind, index).value(), expected);
        QCOMPARE(moved.count(), 1);
        // The signal carries the target as it was given, not where the object ended up. For the
        // depth handle it reports (50, 7) although the handle now stands at (10, 7).
        QCOMPARE(moved.at(0), (QVariantList{kind, index, target.x(), target.y()}));
    }

    void movesThatChangeNothing() {
        SlopeCanvas canvas;
        populate(canvas);
        canvas.setRegionsMode(true);
        QSignalSpy moved(&canvas, &SlopeCanvas::boundaryPointMoved);
        canvas.setPointWorldPos(-1, 0, 5, 5); // ground points follow the regions in regions mode
        // The first ground point is still where populate() put it, so the move at (5, 5) did not
        // reach the profile.
        QCOMPARE(canvas.scene().groundProfile.value().front(), SlopeCanvas::WorldPoint(0, 10));
        canvas.setPointWorldPos(-4, 3, 5, 5); // no such loose point
        QCOMPARE(moved.count(), 2);           // announced all the same, with the arguments given
        canvas.clearGridBounds();
        // Moving a corner must not bring cleared bounds back. Slip limits differ: there a move
        // does set a limit that was unset.
        canvas.setPointWorldPos(-2, 0, 1, 1);
        QVERIFY(!canvas.analysisShown().gridBounds.has_value());
    }

    void gridCornerDraggedPastTheEdgeIsNotReordered() {
        SlopeCanvas canvas;
        populate(canvas);
        // Corner 0 holds xMin and yMax. Dragging it to x = 45 takes xMin beyond xMax = 40, and
        // both values stay as they are instead of being swapped, so the key goes on naming the
        // same corner during a drag.
        canvas.setPointWorldPos(-2, 0, 45, 30);
        QCOMPARE(canvas.analysisShown().gridBounds->xMin, 45.0);
        QCOMPARE(canvas.analysisShown().gridBounds->yMax, 30.0);
        QCOMPARE(canvas.analysisShown().gridBounds->xMax, 40.0);
    }

    void slipLimitsKeepTheirOrder() {
        SlopeCanvas canvas;
        populate(canvas);
        // The left limit starts at 4 and is pulled to 18, past the right limit at 16, so it stops
        // at 16.
        canvas.setPointWorldPos(-13, 0, 18, 0);
        QCOMPARE(*canvas.analysisShown().slipLimitLeft, 16.0);
        // The left limit now stands at 16, so pulling the right one to 2 leaves it at 16. The two
        // may be equal but may not cross.
        canvas.setPointWorldPos(-13, 1, 2, 0);
        QCOMPARE(*canvas.analysisShown().slipLimitRight, 16.0);
        canvas.clearSlipLimits();
        canvas.setPointWorldPos(-13, 1, 7, 0); // a limit becomes set by moving it
        // With no left limit to hold it back, the 7 is taken as given. value_or(-1) turns a limit
        // that is still unset into a plain failed comparison.
        QCOMPARE(canvas.analysisShown().slipLimitRight.value_or(-1), 7.0);
    }

    void blockHandleSlotsEditTheParallelogram() {
        SlopeCanvas canvas;
        populate(canvas);
        // With the origin at (2, 2), v becomes (3, 7) - (2, 2) = (1, 5), and the next move makes u
        // (8, 3) - (2, 2) = (6, 1). Neither may shift the origin.
        canvas.setPointWorldPos(-16, 0, 3, 7); // upper-left: v = (3, 7) - origin
        canvas.setPointWorldPos(-16, 2, 8, 3); // lower-right: u = (8, 3) - origin
        const SlopeCanvas::BlockGridOverlay g = canvas.analysisShown().blockGrids.front();
        QCOMPARE(QPointF(g.vx, g.vy), QPointF(1, 5));
        QCOMPARE(QPointF(g.ux, g.uy), QPointF(6, 1));
        QCOMPARE(QPointF(g.originX, g.originY), QPointF(2, 2));
    }

    void twoEndedObjects() {
        using K = SlopeCanvas::ObjectKey;
        // An arrow's ends are two kinds, -8 and -9, with the same index. Both map to the -8 key,
        // so either end leads to one identity.
        QCOMPARE(SlopeCanvas::twoEndedObjectOf({-9, 4}).value(), K(-8, 4));
        QCOMPARE(SlopeCanvas::twoEndedObjectOf({-8, 4}).value(), K(-8, 4));
        // The result holds the bare item number, 0x30001 >> 16 = 3, and no longer the packed
        // index. It identifies an object and must not be passed on as the key of a point.
        QCOMPARE(SlopeCanvas::twoEndedObjectOf({-11, 0x30001}).value(), K(-11, 3));
        QCOMPARE(SlopeCanvas::twoEndedObjectOf({-17, 0x20005}).value(), K(-17, 2));
        QVERIFY(!SlopeCanvas::twoEndedObjectOf({-5, 1}).has_value());
        QVERIFY(!SlopeCanvas::twoEndedObjectOf({0, 1}).has_value());
    }

    void pointsOfAnObject() {
        using Keys = std::vector<SlopeCanvas::ObjectKey>;
        SlopeCanvas canvas;
        populate(canvas);
        QCOMPARE(canvas.objectPointsFor(1, 3), (Keys{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
        QCOMPARE(canvas.objectPointsFor(-11, 0x30001), (Keys{{-11, 0x30000}, {-11, 0x30001}}));
        // Asked through the arrow's end, the answer still lists the start first, so the order
        // doesn't depend on which end was picked.
        QCOMPARE(canvas.objectPointsFor(-9, 1), (Keys{{-8, 1}, {-9, 1}}));
        QCOMPARE(canvas.objectPointsFor(-2, 0), (Keys{{-2, 0}, {-2, 1}, {-2, 2}, {-2, 3}}));
        QCOMPARE(canvas.objectPointsFor(-5, 0), (Keys{{-5, 0}, {-5, 1}, {-5, 2}}));
        QCOMPARE(canvas.objectPointsFor(-4, 0), (Keys{{-4, 0}}));
        QCOMPARE(canvas.objectPointsFor(7, 2), (Keys{{7, 2}})); // a region that does not exist
        // A water table that is gone gives an empty list, unlike the missing region above, which
        // gives back the key it was asked for.
        canvasscene::clearWaterTable(canvas);
        QVERIFY(canvas.objectPointsFor(-5, 0).empty());
    }

    void countsWholeObjects_data() {
        QTest::addColumn<KeyList>("selected");
        QTest::addColumn<int>("count");
        QTest::newRow("both ends of one reinforcement") << KeyList{{-11, 0x10000}, {-11, 0x10001}} << 1;
        QTest::newRow("a whole region and a loose point") << KeyList{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {-4, 0}} << 2;
        // Region 1's corner 0 is (10, 0), the same place as region 0's corner 1, which is already
        // counted with its region. The next row uses corner 1 at (20, 0), which region 0 lacks, so
        // it adds one.
        QTest::newRow("a corner shared with a wholly selected region adds nothing")
            << KeyList{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {-4, 0}, {1, 0}} << 2;
        QTest::newRow("a corner of its own counts") << KeyList{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}} << 2;
        // Water-table points count one by one, while the points of the grid polygon and the grid
        // corners count together as one area.
        QTest::newRow("three water-table points") << KeyList{{-5, 0}, {-5, 1}, {-5, 2}} << 3;
        QTest::newRow("three grid-polygon points are one area") << KeyList{{-6, 0}, {-6, 1}, {-6, 2}} << 1;
        QTest::newRow("grid corners are one area") << KeyList{{-2, 0}, {-2, 3}} << 1;
        QTest::newRow("one end each of two arrows") << KeyList{{-8, 0}, {-9, 1}} << 2;
        QTest::newRow("a deleted region's corner counts as nothing") << KeyList{{9, 0}, {-4, 0}} << 1;
    }

    void countsWholeObjects() {
        QFETCH(KeyList, selected);
        QFETCH(int, count);
        SlopeCanvas canvas;
        populate(canvas);
        select(canvas, selected);
        QCOMPARE(canvas.selectedObjectCount(), count);
    }

    void expandingNeedsTwoTwoEndedObjects() {
        SlopeCanvas canvas;
        populate(canvas);
        QSignalSpy changed(&canvas, &SlopeCanvas::selectionChanged);
        select(canvas, {{-11, 0x10000}, {-11, 0x10001}});
        // This makes the current selection the last one reported, and clearing the spy then starts
        // the count at zero, so any signal below comes from the expansion.
        canvas.notifySelection();
        changed.clear();
        canvas.expandSelectionToWholeObjects();
        QCOMPARE(canvas.selectedObjects().size(), std::size_t(2));
        QCOMPARE(changed.count(), 0);

        // One end each of arrows 0 and 1 makes two two-ended objects, so both gain their other
        // end. The single signal counted below covers the new selection and its expansion
        // together.
        select(canvas, {{-8, 0}, {-9, 1}});
        canvas.expandSelectionToWholeObjects();
        QCOMPARE(changed.count(), 1);
        const std::set<SlopeCanvas::ObjectKey> all{{-8, 0}, {-9, 0}, {-8, 1}, {-9, 1}};
        QCOMPARE(canvas.selectedObjects(), all);
    }

    void selectAllTakesOnlySelectableKinds() {
        SlopeCanvas canvas;
        populate(canvas);
        QSignalSpy changed(&canvas, &SlopeCanvas::selectionChanged);
        canvas.selectAllObjects();
        QCOMPARE(changed.count(), 1);
        for (const auto &k : canvas.selectedObjects())
            QVERIFY2(SlopeCanvas::isObjectKey(k.first), qPrintable(QString::number(k.first)));
        // Four indexes reach all four grid corners and block slots and every point populate()
        // gives the other kinds here.
        for (int kind : {-1, -2, -3, -6, -10, -13, -14, -15, -16})
            for (int i = 0; i < 4; ++i)
                QVERIFY(!canvas.isSelected(kind, i));
        QVERIFY(canvas.isSelected(-4, 0) && canvas.isSelected(-5, 2) && canvas.isSelected(1, 3));
        QVERIFY(canvas.isSelected(-11, 0x30001) && canvas.isSelected(-17, 0x20001) && canvas.isSelected(-7, 0));
        QVERIFY(canvas.regionWhollySelected(0) && canvas.regionWhollySelected(1));
    }

    void selectionChangesAreAnnouncedOnce() {
        SlopeCanvas canvas;
        populate(canvas);
        QSignalSpy changed(&canvas, &SlopeCanvas::selectionChanged);
        canvas.clearSelection();
        QCOMPARE(changed.count(), 0);
        // One corner brings in the whole region, which is why adding corner 2 next leaves the set
        // as it was.
        canvas.addObjectToSelection(0, 0);
        QCOMPARE(changed.count(), 1);
        canvas.addObjectToSelection(0, 2); // already selected: the set is the same
        QCOMPARE(changed.count(), 1);
        canvas.setObjectSelectionMode(true); // empties without a word
        QVERIFY(canvas.selectedObjects().empty());
        QCOMPARE(changed.count(), 1);
        // The last set reported was region 0 and the selection is now empty, so the two differ and
        // the signal is sent.
        canvas.notifySelection(); // the next announcement compares with the set last reported
        QCOMPARE(changed.count(), 2);
        // Added through one end and removed through the other: both calls act on the whole bar, so
        // nothing is left, and each adds one signal, from 2 to 4.
        canvas.addObjectToSelection(-11, 0x20001);
        canvas.removeObjectFromSelection(-11, 0x20000);
        QVERIFY(canvas.selectedObjects().empty());
        QCOMPARE(changed.count(), 4);
    }

    void moveSelectionMovesEachPointOnce() {
        SlopeCanvas canvas;
        populate(canvas);
        canvastest::SignalLog log(&canvas);
        // Listed out of key order on purpose of the check below: the log must come back as -17,
        // -4, -3. 0x10001 is 65537, the second end of live load 1.
        select(canvas, {{-4, 0}, {-17, 0x10001}, {-3, 1}});
        canvas.moveSelectionBy(1, 2);
        // Key order: kind, then index. Live-load ends take x only, depth handles y only.
        QCOMPARE(log.take(), (QStringList{"boundaryPointMoved(-17,65537,7,12)", "boundaryPointMoved(-4,0,26,7)",
                                          "boundaryPointMoved(-3,1,11,4)", "boundaryDragFinished()"}));
        // The load's second end went from 6 to 6 + 1 = 7. Its signal also carried y = 12, which
        // the load does not take.
        QCOMPARE(std::get<1>(canvas.scene().liveLoads[1]), 7.0);
        // Only the second depth was selected: 2 + 2 = 4.
        QCOMPARE(canvas.analysisShown().depthRange->second, 4.0);
        QCOMPARE(canvas.scene().standalonePoints.front(), SlopeCanvas::WorldPoint(26, 7));
    }

    void movingADeletedRegionsCornerOnlyFinishes() {
        SlopeCanvas canvas;
        populate(canvas);
        select(canvas, {{1, 0}});
        // The selection is made first and region 1 removed afterwards, so the selection keeps a
        // key that names nothing. The log starts after this step and holds only what the move
        // sends.
        canvasscene::setLayerBoundaries(canvas, {{{0, 0}, {10, 0}, {10, 10}}});
        canvastest::SignalLog log(&canvas);
        canvas.moveSelectionBy(1, 0);
        // No point is reported as moved, yet the drag is still closed, because the selection
        // itself was not empty.
        QCOMPARE(log.take(), QStringList{"boundaryDragFinished()"});
        canvas.setSelectedObjects({});
        canvas.moveSelectionBy(1, 0); // nothing selected: nothing at all
        QVERIFY(log.take().isEmpty());
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

QTEST_MAIN(TestCanvasSelection)
#include "tst_canvasselection.moc"
