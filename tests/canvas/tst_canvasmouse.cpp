// The mouse and key state machine, driven with real events on a shown offscreen canvas: each
// gesture must produce exactly its signals, in order, and leave the selection and the model as
// the window expects.
#include "canvastestsupport.h"

#include "tests/support/canvas_scene.h"
#include "tests/widgets/TestSettings.h"

#include <QKeyEvent>
#include <QStandardPaths>
#include <QTest>

using canvastest::click;
using canvastest::move;
using canvastest::press;
using canvastest::px;
using canvastest::release;
using canvastest::SignalLog;
using PointList = SlopeCanvas::PointList;
using Key = SlopeCanvas::ObjectKey;
using KeyList = QList<QPair<int, int>>;

namespace {

// Sends mouse and key events to a shown canvas and compares the logged signals as text, in order,
// then the selection and the stored points. Where signals count, a test creates its SignalLog
// after the first setup, performs the gesture and empties the log with take(). An object is named
// by two numbers: a region index, or a negative code such as -4 for loose points, then an index
// within it. Positions are metres passed through px() at 10 px per metre, with pixel offsets added
// where screen distance matters. Axes start hidden; the double-click test shows them again for its
// axis bands.
std::unique_ptr<SlopeCanvas> shownCanvas() {
    auto canvas = canvastest::makeCanvas();
    canvas->setAxisVisible(false);
    canvas->show();
    // QVERIFY cannot be used here because it returns without a value, so a canvas that is not
    // exposed gives a warning and the test goes on.
    if (!QTest::qWaitForWindowExposed(canvas.get()))
        qWarning("canvas not exposed");
    return canvas;
}

// A shown canvas in regions mode with one region: the 10 m square at the world origin.
std::unique_ptr<SlopeCanvas> squareRegionCanvas() {
    auto canvas = shownCanvas();
    canvas->setRegionsMode(true);
    canvasscene::setLayerBoundaries(*canvas, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    return canvas;
}

// Gives the global position in whole pixels, in the x;y form the log uses for menu signals. It is
// worked out at run time because the window's place on the desktop is not fixed.
QString globalText(const SlopeCanvas &c, QPointF pos) {
    const QPoint g = c.mapToGlobal(pos).toPoint();
    return QStringLiteral("%1;%2").arg(g.x()).arg(g.y());
}

// Sets the selection and then announces it. A log that already exists may record this, so
// pressInsideARegion() empties its log after the call.
void selectKeys(SlopeCanvas &c, std::initializer_list<Key> keys) {
    c.setSelectedObjects(std::set<Key>(keys));
    c.notifySelection();
}

void sendKey(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w, static_cast<Qt::Key>(key), modifiers);
}

} // namespace

class TestCanvasMouse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this first and skips the tests if it fails.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    // A press 2 px off the point still hits it. The release is a further (1, 1) px away, too
    // little for a drag, so the point keeps its place, no move is logged and the click becomes a
    // selection. boundaryDragFinished comes even so, ahead of selectionChanged.
    void clickSelectsTheLoosePointUnderIt() {
        auto canvas = shownCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10, 10}, {20, 10}});
        SignalLog log(canvas.get());
        press(canvas.get(), px(20, 10) + QPointF(2, 0));
        release(canvas.get(), px(20, 10) + QPointF(3, 1)); // 1.4 px from the press: still a click
        QCOMPARE(log.take(), (QStringList{"objectPressed(-4,1)", "boundaryDragFinished()", "selectionChanged()"}));
        QCOMPARE(canvas->selectedObjects(), (std::set<Key>{{-4, 1}}));
        QCOMPARE(canvas->scene().standalonePoints[1], SlopeCanvas::WorldPoint(20, 10));
    }

    void dragMovesOnePointOnTheSnapGrid() {
        auto canvas = shownCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10, 10}});
        canvas->setSnapEnabled(true, 1.0);
        canvas->setObjectSnapEnabled(true); // object snap does not apply to dragged points
        canvas->setSlipLimits(4.0, 16.0);
        SignalLog log(canvas.get());
        press(canvas.get(), px(10, 10));
        QCOMPARE(canvas->cursor().shape(), Qt::ClosedHandCursor);
        // The target (12.3, 5.6) snaps to (12, 6). The slip limits are announced with the move
        // although they keep their values, and a real drag leaves the selection empty where a
        // click would fill it.
        move(canvas.get(), px(12.3, 5.6), Qt::LeftButton);
        release(canvas.get(), px(12.3, 5.6));
        QCOMPARE(log.take(), (QStringList{"objectPressed(-4,0)", "boundaryPointMoved(-4,0,12,6)",
                                          "slipLimitsDragged(4,16)", "boundaryDragFinished()"}));
        QVERIFY(canvas->selectedObjects().empty());
    }

    void pressOnASelectedPointMovesTheSelection_data() {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("check"); // 0 none, 1 accepts, 2 refuses
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("no move check") << false << 0 << QPointF(2, 1);
        QTest::newRow("move check accepts") << false << 1 << QPointF(2, 1);
        QTest::newRow("move check refuses: every point goes back") << false << 2 << QPointF(0, 0);
        QTest::newRow("shift keeps the larger component") << true << 0 << QPointF(2, 0);
    }

    void pressOnASelectedPointMovesTheSelection() {
        QFETCH(bool, shift);
        QFETCH(int, check);
        QFETCH(QPointF, offset);
        auto canvas = shownCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10, 10}, {20, 10}, {30, 10}});
        std::map<Key, QPointF> asked;
        if (check != 0)
            canvas->setMoveCheck([&](const std::map<Key, QPointF> &starts) {
                asked = starts;
                // The check is given the positions from the start of the drag, and true means
                // refuse.
                return check == 2;
            });
        selectKeys(*canvas, {{-4, 0}, {-4, 1}, {-4, 2}});
        SignalLog log(canvas.get());
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        press(canvas.get(), px(20, 10), Qt::LeftButton, modifiers);
        move(canvas.get(), px(22, 11), Qt::LeftButton, modifiers);
        release(canvas.get(), px(22, 11), Qt::LeftButton, modifiers);

        // Shift keeps the larger part of the move, so (2, 1) becomes (2, 0).
        const double dx = 2, dy = shift ? 0 : 1;
        QStringList expected{"objectPressed(-4,1)"};
        for (int i = 0; i < 3; ++i)
            expected << QStringLiteral("boundaryPointMoved(-4,%1,%2,%3)").arg(i).arg(10 + 10 * i + dx).arg(10 + dy);
        // All three points report the full move first. After a refusal all three report again with
        // their old places, before the drag ends: the middle one sends (22, 11), then (20, 10). A
        // listener that follows the signals thus ends at the same positions as the scene.
        if (check == 2)
            for (int i = 0; i < 3; ++i)
                expected << QStringLiteral("boundaryPointMoved(-4,%1,%2,10)").arg(i).arg(10 + 10 * i);
        expected << "boundaryDragFinished()";
        QCOMPARE(log.take(), expected);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(canvas->scene().standalonePoints[std::size_t(i)],
                     SlopeCanvas::WorldPoint(10 + 10 * i + offset.x(), 10 + offset.y()));
        if (check != 0) {
            const std::map<Key, QPointF> starts{{{-4, 0}, {10, 10}}, {{-4, 1}, {20, 10}}, {{-4, 2}, {30, 10}}};
            QCOMPARE(asked, starts);
        }
        QCOMPARE(canvas->selectedObjects().size(), std::size_t(3));
        QVERIFY(!canvas->editingState().selectionMoveActive);
    }

    // Widget y runs down, so (60, 40) px from (17, 21) covers x 17 to 23 and y 17 to 21. That
    // holds the corner (18, 18) and one reinforcement end at (20, 20), but not the other at (30,
    // 20), and a reinforcement needs both. The last row covers the same box as the third from the
    // opposite corner.
    void rubberBandSelection_data() {
        QTest::addColumn<QPointF>("from"); // world
        QTest::addColumn<QPointF>("to");   // widget offset from the start
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<KeyList>("selected");
        using L = KeyList;
        QTest::newRow("3 x 3 px selects nothing and empties") << QPointF(17, 21) << QPointF(3, 3) << false << L{};
        QTest::newRow("one end of a reinforcement and a corner: the corner only")
            << QPointF(17, 21) << QPointF(60, 40) << false << L{{0, 2}};
        QTest::newRow("both ends of a reinforcement")
            << QPointF(19, 21) << QPointF(120, 20) << false << L{{-11, 0}, {-11, 1}};
        QTest::newRow("additive with Ctrl keeps the selection")
            << QPointF(19, 21) << QPointF(120, 20) << true << L{{-11, 0}, {-11, 1}, {0, 0}};
        QTest::newRow("dragged up and left") << QPointF(31, 19) << QPointF(-120, -20) << false << L{{-11, 0}, {-11, 1}};
    }

    void rubberBandSelection() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, ctrl);
        QFETCH(KeyList, selected);
        auto canvas = shownCanvas();
        canvasscene::setLayerBoundaries(*canvas, {{{15, 15}, {18, 15}, {18, 18}}});
        canvas->setReinforcements({{20, 20, 30, 20, 0, false}});
        // One corner is selected beforehand: a plain band must drop it, even one too small to
        // select anything, while the Ctrl row must keep it.
        selectKeys(*canvas, {{0, 0}});
        const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        const QPointF start = px(from.x(), from.y());
        press(canvas.get(), start, Qt::LeftButton, modifiers);
        move(canvas.get(), start + to, Qt::LeftButton, modifiers);
        release(canvas.get(), start + to, Qt::LeftButton, modifiers);
        std::set<Key> expected;
        for (const auto &k : selected)
            expected.insert({k.first, k.second});
        QCOMPARE(canvas->selectedObjects(), expected);
        QVERIFY(!canvas->editingState().rubberBandStart.has_value());
    }

    void ctrlClickOnASelectedPointDeselectsWithoutDrag() {
        auto canvas = shownCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10, 10}, {20, 10}});
        selectKeys(*canvas, {{-4, 0}, {-4, 1}});
        SignalLog log(canvas.get());
        // With Ctrl the press toggles the point and starts no drag, so neither objectPressed nor
        // boundaryDragFinished is logged and the other point stays selected.
        click(canvas.get(), px(10, 10), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(log.take(), QStringList{"selectionChanged()"});
        QCOMPARE(canvas->selectedObjects(), (std::set<Key>{{-4, 1}}));
        QVERIFY(!canvas->editingState().pointDragActive);
    }

    void pressInsideARegion() {
        auto canvas = squareRegionCanvas();
        SignalLog log(canvas.get());
        // With the region not selected, a press inside it reports the object, then counts as a
        // click on an empty area that starts a rubber band, and last names the region.
        press(canvas.get(), px(5, 5));
        QCOMPARE(log.take(), (QStringList{"objectPressed(0,0)", "emptyAreaClicked()", "regionClicked(0)"}));
        QVERIFY(canvas->editingState().rubberBandStart.has_value());
        release(canvas.get(), px(5, 5));

        // A wholly selected region moves as one object.
        selectKeys(*canvas, {{0, 0}, {0, 1}, {0, 2}, {0, 3}});
        // Drops what selectKeys() announced, so the next comparison starts with the press.
        log.take();
        press(canvas.get(), px(5, 5));
        move(canvas.get(), px(6, 5), Qt::LeftButton);
        release(canvas.get(), px(6, 5));
        QCOMPARE(log.take(), (QStringList{"objectPressed(0,0)", "boundaryPointMoved(0,0,1,0)",
                                          "boundaryPointMoved(0,1,11,0)", "boundaryPointMoved(0,2,11,10)",
                                          "boundaryPointMoved(0,3,1,10)", "boundaryDragFinished()"}));
    }

    void wholeObjectPresses() {
        auto canvas = shownCanvas();
        canvasscene::setLayerBoundaries(*canvas, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        canvas->setGridBounds(20, 30, 10, 20, 4, 4);
        SignalLog log(canvas.get());

        // A grid edge moves the whole rectangle.
        press(canvas.get(), px(25, 20));
        // The press was halfway along the top edge at y 20. Corners are numbered clockwise from
        // the upper left, so the shift of (1, 2) takes corner 0 from (20, 20) to (21, 22).
        move(canvas.get(), px(26, 22), Qt::LeftButton);
        release(canvas.get(), px(26, 22));
        QCOMPARE(log.take(), (QStringList{"objectPressed(-2,0)", "selectionChanged()", "boundaryPointMoved(-2,0,21,22)",
                                          "boundaryPointMoved(-2,1,31,22)", "boundaryPointMoved(-2,2,31,12)",
                                          "boundaryPointMoved(-2,3,21,12)", "boundaryDragFinished()"}));
        QCOMPARE(canvas->gridCornerPoints(), (PointList{{21, 22}, {31, 22}, {31, 12}, {21, 12}}));

        // In object selection mode a corner stands for its whole region.
        canvas->setObjectSelectionMode(true);
        press(canvas.get(), px(10, 10));
        // The pressed corner is point 2, the one objectPressed names, but all four are selected at
        // the press already, so the move by (0, 1) reaches each of them.
        QCOMPARE(canvas->selectedObjects().size(), std::size_t(4));
        move(canvas.get(), px(10, 11), Qt::LeftButton);
        release(canvas.get(), px(10, 11));
        QCOMPARE(log.take(), (QStringList{"objectPressed(0,2)", "selectionChanged()", "boundaryPointMoved(0,0,0,1)",
                                          "boundaryPointMoved(0,1,10,1)", "boundaryPointMoved(0,2,10,11)",
                                          "boundaryPointMoved(0,3,0,11)", "boundaryDragFinished()"}));
    }

    void arrowShaftAndReinforcementBody() {
        auto canvas = shownCanvas();
        canvasscene::setArrowAnnotations(*canvas, {{20, 5, 30, 5}});
        canvas->setReinforcements({{20, 20, 30, 20, 0, false}});
        SignalLog log(canvas.get());
        // The arrow's shaft is reported as pressed, yet a click there selects nothing and goes on
        // as a click on an empty area. A press on a reinforcement's body, below, selects it, and
        // the drag moves both ends by the same (1, 0).
        click(canvas.get(), px(25, 5));
        QCOMPARE(log.take(), (QStringList{"objectPressed(-8,0)", "emptyAreaClicked()"}));
        QVERIFY(canvas->selectedObjects().empty());

        press(canvas.get(), px(25, 20));
        move(canvas.get(), px(26, 20), Qt::LeftButton);
        release(canvas.get(), px(26, 20));
        QCOMPARE(log.take(),
                 (QStringList{"objectPressed(-11,0)", "selectionChanged()", "boundaryPointMoved(-11,0,21,20)",
                              "boundaryPointMoved(-11,1,31,20)", "boundaryDragFinished()"}));
    }

    void liveLoadBandMovesAlongTheGround() {
        auto canvas = shownCanvas();
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {40, 10}});
        canvasscene::setLiveLoads(*canvas, {{5, 15, 10}});
        SignalLog log(canvas.get());
        // The press is 10 px above the ground line, on the load's band. The same offset in the
        // move leaves a shift of (2, 3). The signals carry both parts, with y going from 10 to 13,
        // but the strip stores no height: 5..15 becomes 7..17.
        press(canvas.get(), px(10, 10) + QPointF(0, -10));
        move(canvas.get(), px(12, 13) + QPointF(0, -10), Qt::LeftButton);
        release(canvas.get(), px(12, 13) + QPointF(0, -10));
        QCOMPARE(log.take(),
                 (QStringList{"objectPressed(-17,0)", "selectionChanged()", "boundaryPointMoved(-17,0,7,13)",
                              "boundaryPointMoved(-17,1,17,13)", "boundaryDragFinished()"}));
        QCOMPARE(canvas->scene().liveLoads.front(), (SlopeCanvas::LiveLoadStrip{7, 17, 10}));
    }

    void rightPresses_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("expected"); // "@" stands for the global position
        QTest::newRow("loose point: delete it") << QPointF(20, 5) << "boundaryPointDeleteRequested(-4,0)";
        QTest::newRow("slip-polyline point: delete it") << QPointF(30, 5) << "boundaryPointDeleteRequested(-14,0)";
        QTest::newRow("region corner: delete it") << QPointF(10, 10) << "boundaryPointDeleteRequested(0,2)";
        QTest::newRow("region edge: insert a point") << QPointF(5, 0) << "boundaryPointInserted(0,0,5,0)";
        QTest::newRow("inside a region: its menu") << QPointF(5, 5) << "regionContextMenuRequested(0,@)";
        // The axis at (35, 12) lies inside the grid's 25 to 45 by 10 to 20. It takes the press
        // ahead of the grid area and has no menu, so nothing is sent.
        QTest::newRow("moment axis: nothing, even inside the grid area") << QPointF(35, 12) << "";
        QTest::newRow("grid search area: its menu") << QPointF(28, 15) << "gridAreaContextMenuRequested(@)";
        QTest::newRow("circle centre: the explore menu") << QPointF(5, 25) << "circleExploreMenuRequested(@)";
        QTest::newRow("nothing there") << QPointF(48, 28) << "";
    }

    void rightPresses() {
        QFETCH(QPointF, at);
        QFETCH(QString, expected);
        auto canvas = squareRegionCanvas();
        canvasscene::setStandalonePoints(*canvas, {{20, 5}});
        canvas->setSlipPolyline({{30, 5}, {40, 5}}, 35, 12);
        canvas->setGridBounds(25, 45, 10, 20, 4, 4);
        canvas->setCircle({5, 25, 30});
        SignalLog log(canvas.get());
        const QPointF pos = px(at.x(), at.y());
        press(canvas.get(), pos, Qt::RightButton);
        release(canvas.get(), pos, Qt::RightButton);
        // The position is filled in here because the data rows are built before this canvas
        // exists.
        expected.replace(QLatin1String("@"), globalText(*canvas, pos));
        QCOMPARE(log.take(), expected.isEmpty() ? QStringList{} : QStringList{expected});
    }

    void drawingTakesClicksAndFinishes() {
        auto canvas = squareRegionCanvas();
        canvas->setSnapEnabled(true, 1.0);
        canvas->setDrawingEnabled(true);
        SignalLog log(canvas.get());
        click(canvas.get(), px(12.3, 4.4));
        click(canvas.get(), px(5, 5), Qt::RightButton); // inside a region: no menu while drawing
        // The double click asks to complete the drawing without adding a point, and Delete stays
        // silent while drawing.
        canvastest::doubleClick(canvas.get(), px(3, 3));
        sendKey(canvas.get(), Qt::Key_Delete);
        QCOMPARE(log.take(),
                 (QStringList{"pointClicked(12,4)", "drawingFinishRequested()", "drawingCompleteRequested()"}));
        // Return finishes a drawing in the window: the canvas passes it on.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Sent by hand so that the flag can be read afterwards. A key event starts out accepted,
        // so a false isAccepted() shows that the canvas ignored it and Qt may offer it to a
        // parent.
        QApplication::sendEvent(canvas.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(log.take().isEmpty());

        // Picking is switched on while drawing still is, and it takes over: the right click,
        // Return and Enter each end it. Three reports in a row show that the canvas asks and stays
        // in the mode until it is told to leave.
        canvas->setPicking(true);
        click(canvas.get(), px(1.2, 1.7));
        click(canvas.get(), px(5, 5), Qt::RightButton);
        sendKey(canvas.get(), Qt::Key_Return);
        sendKey(canvas.get(), Qt::Key_Enter);
        QCOMPARE(log.take(),
                 (QStringList{"pointClicked(1,2)", "pickingFinished()", "pickingFinished()", "pickingFinished()"}));
    }

    void previewFollowsTheDraftedCursor() {
        auto canvas = shownCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10.3, 10.2}});
        canvas->setObjectSnapEnabled(true);
        canvas->setDrawingEnabled(true);
        canvas->setDrawingPreview({{0, 0}}, false);
        // With true the log takes in the mouse position signals too. The pointer below is 3 px
        // from the loose point, and object snap puts the point's position into both the signal and
        // the preview.
        SignalLog log(canvas.get(), true);
        move(canvas.get(), px(10.6, 10.2));
        QCOMPARE(log.take(), QStringList{"mouseWorldPositionChanged(10.3,10.2)"});
        QCOMPARE(canvas->editingState().previewCursor.value(), QPointF(10.3, 10.2));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas.get(), &leave);
        QVERIFY(!canvas->editingState().previewCursor.has_value());
        QCOMPARE(log.take(), QStringList{"mouseLeftWidget()"});
    }

    void deleteModeAsksToDeleteWhatIsUnderTheMouse() {
        auto canvas = shownCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10, 10}});
        canvasscene::setArrowAnnotations(*canvas, {{20, 5, 30, 5}});
        canvas->setObjectDeleteMode(true);
        QCOMPARE(canvas->cursor().shape(), Qt::PointingHandCursor);
        SignalLog log(canvas.get());
        click(canvas.get(), px(10, 10));
        click(canvas.get(), px(25, 5));
        click(canvas.get(), px(40, 20));
        sendKey(canvas.get(), Qt::Key_Delete);
        QCOMPARE(log.take(), (QStringList{"objectDeleteRequested(-4,0)", "objectDeleteRequested(-8,0)"}));
    }

    void keysSelectAllAndDelete() {
        auto canvas = shownCanvas();
        canvasscene::setStandalonePoints(*canvas, {{10, 10}});
        canvasscene::setGroundProfile(*canvas, {{0, 5}, {40, 5}});
        SignalLog log(canvas.get());
        // Select all takes the loose point but not the ground line. The single request in the log
        // belongs to the plain Delete, as Shift+Delete does nothing. The canvas merely asks, so
        // the selection is still there afterwards.
        sendKey(canvas.get(), Qt::Key_A, Qt::ControlModifier);
        sendKey(canvas.get(), Qt::Key_Delete, Qt::ShiftModifier);
        sendKey(canvas.get(), Qt::Key_Delete);
        QCOMPARE(log.take(), (QStringList{"selectionChanged()", "deleteSelectionRequested()"}));
        QCOMPARE(canvas->selectedObjects(), (std::set<Key>{{-4, 0}}));
    }

    void labelMoveEndsByClickOrEscape() {
        auto canvas = squareRegionCanvas();
        SignalLog log(canvas.get());

        // Escape belongs to the canvas while a label moves, not to a window shortcut.
        QKeyEvent overrideIdle(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        // Qt offers a key as ShortcutOverride before it looks for shortcuts, and accepting it
        // makes the key arrive as an ordinary press. Events are built accepted, so the flag is
        // cleared first; otherwise the idle canvas would seem to claim Escape.
        overrideIdle.ignore();
        QApplication::sendEvent(canvas.get(), &overrideIdle);
        QVERIFY(!overrideIdle.isAccepted());
        canvas->startLabelMove(0);
        QCOMPARE(canvas->cursor().shape(), Qt::SizeAllCursor);
        QKeyEvent overrideMoving(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        overrideMoving.ignore();
        QApplication::sendEvent(canvas.get(), &overrideMoving);
        QVERIFY(overrideMoving.isAccepted());
        sendKey(canvas.get(), Qt::Key_Escape);
        QCOMPARE(canvas->editingState().labelMoveRegion, -1);

        canvas->startLabelMove(0);
        click(canvas.get(), px(7, 6), Qt::RightButton); // cancels
        canvas->startLabelMove(0);
        move(canvas.get(), px(6, 6));
        QCOMPARE(canvas->editingState().labelMovePos, QPointF(6, 6));
        click(canvas.get(), px(7, 6));
        // The signal carries the offset, (7, 6) minus (5, 5), and not the position. Its being the
        // single entry shows that Escape and the right click ended their moves silently.
        QCOMPARE(log.take(), QStringList{"regionLabelMoved(0,2,1)"}); // from the centroid (5, 5)
        QCOMPARE(canvas->editingState().labelMoveRegion, -1);
        // The canvas has one region, so index 3 starts nothing; -1 means that no label is moving.
        canvas->startLabelMove(3); // no such region
        QCOMPARE(canvas->editingState().labelMoveRegion, -1);
    }

    void doubleClicks() {
        auto canvas = shownCanvas();
        canvas->setAxisVisible(true);
        canvas->setRegionsMode(true);
        canvasscene::setLayerBoundaries(*canvas, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        SlopeCanvas::ContourGrid grid{2, 2, {{30, 20}, {40, 20}, {30, 25}, {40, 25}}, {1, 2, 3, 4}};
        canvas->setContourGrids({grid}, 1, 4);
        const std::vector<QRectF> bands = canvas->axisBands();
        QCOMPARE(bands.size(), std::size_t(2));
        const QPointF onYAxis = bands[1].center();
        const QPointF onXAxis(bands[0].right() - 30, bands[0].center().y());
        // Makes sure that each chosen point belongs to one band, so that the answer is clear. The
        // first band is the x axis and the second the y axis, which axisDoubleClicked reports as
        // true.
        QVERIFY(!bands[0].contains(onYAxis) && !bands[1].contains(onXAxis));
        SignalLog log(canvas.get());
        canvastest::doubleClick(canvas.get(), px(5, 5));
        canvastest::doubleClick(canvas.get(), onYAxis);
        canvastest::doubleClick(canvas.get(), onXAxis);
        canvastest::doubleClick(canvas.get(), px(35, 22));
        QCOMPARE(log.take(), (QStringList{"regionDoubleClicked(0)", "axisDoubleClicked(true)",
                                          "axisDoubleClicked(false)", "contourDoubleClicked()"}));
        canvas->setObjectDeleteMode(true); // a double click then opens nothing
        canvastest::doubleClick(canvas.get(), px(5, 5));
        canvastest::doubleClick(canvas.get(), onYAxis);
        const QStringList inDeleteMode = log.take();
        QVERIFY(!inDeleteMode.contains("regionDoubleClicked(0)"));
        QVERIFY(!inDeleteMode.contains("axisDoubleClicked(true)"));
    }

    // Each move renews the hover state: a hit sets the key and the cursor, a grid edge sets a flag
    // of its own and no key, and open space resets both. The pointer at y 4 finds the 4 given to
    // setDepthRange(), so that value is an elevation and not a depth below the ground at 10.
    void hoverFeedback() {
        auto canvas = shownCanvas();
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {40, 10}});
        canvasscene::setStandalonePoints(*canvas, {{10, 20}});
        canvas->setDepthRange(4, 2);
        canvas->setGridBounds(25, 35, 15, 25, 2, 2);
        move(canvas.get(), px(10, 20) + QPointF(3, 0));
        QCOMPARE(canvas->editingState().hoverKey.value(), Key(-4, 0));
        QCOMPARE(canvas->cursor().shape(), Qt::OpenHandCursor);
        move(canvas.get(), px(20, 4));
        QCOMPARE(canvas->editingState().hoverKey.value(), Key(-3, 0));
        QCOMPARE(canvas->cursor().shape(), Qt::SizeVerCursor);
        move(canvas.get(), px(30, 25));
        QVERIFY(!canvas->editingState().hoverKey.has_value());
        QVERIFY(canvas->editingState().gridEdgeHovered);
        QCOMPARE(canvas->cursor().shape(), Qt::SizeAllCursor);
        move(canvas.get(), px(45, 5));
        QVERIFY(!canvas->editingState().gridEdgeHovered);
        QCOMPARE(canvas->cursor().shape(), Qt::ArrowCursor);
    }

    void backgroundPick() {
        auto canvas = shownCanvas();
        // Image pixels of 0.5 m, rows counted down from world y = 30.
        const QTransform imageToWorld(0.5, 0, 0, -0.5, 0, 30);
        canvas->setBackgroundImage(QImage(100, 60, QImage::Format_ARGB32), imageToWorld, 0.5, true);
        canvas->setBackgroundPickMode(true);
        SignalLog log(canvas.get());
        // The pick is reported in image pixels by undoing the transform: 12 / 0.5 = 24 across and
        // (30 - 7) / 0.5 = 46 down.
        click(canvas.get(), px(12, 7));
        canvas->setBackgroundSnapPoints({QPointF(40, 40)}, true); // world (20, 10)
        // Four pixels right and down are 0.4 m, or 0.8 of an image pixel, so without the snap the
        // pick would be (40.8, 40.8).
        click(canvas.get(), px(20, 10) + QPointF(4, 4));
        QCOMPARE(log.take(), (QStringList{"backgroundPointPicked(24,46)", "backgroundPointPicked(40,40)"}));
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

// As the Q_OBJECT class is declared in this source file, the generated .moc must be included with
// it.
QTEST_MAIN(TestCanvasMouse)
#include "tst_canvasmouse.moc"
