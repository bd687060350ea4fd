// The section editor and block grids: two clicks at opposite corners make a grid the rectangle
// between them through the click router, as one undo step; Escape, a right click and another tool
// end the drawing without a change, and starting it ends the tool that ran.
#include "SectionEditorFixture.h"

#include "canvas/SlopeCanvas.h"

#include <QSignalSpy>
#include <QtTest>

#include <array>

namespace {

using Corners = std::array<double, 6>; // upper-left, lower-left, lower-right

Corners cornersOf(const slope_stability::BlockGrid &grid) {
    return {grid.ul_x, grid.ul_y, grid.ll_x, grid.ll_y, grid.lr_x, grid.lr_y};
}

} // namespace

Q_DECLARE_METATYPE(Corners)

class TestSectionEditorBlockGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    void twoClicksSetTheRectangle_data();
    void twoClicksSetTheRectangle();
    void drawingEndsWithoutAChange_data();
    void drawingEndsWithoutAChange();
    void startingItEndsTheToolThatRan();

private:
    PrivateSettings settings_;
};

void TestSectionEditorBlockGrid::twoClicksSetTheRectangle_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("second");
    QTest::addColumn<Corners>("corners");
    QTest::newRow("right grid, clicked lower-right then upper-left")
        << 2 << QPointF(10, 2) << QPointF(4, 8) << Corners{4, 8, 4, 2, 10, 2};
    QTest::newRow("left grid, clicked upper-right then lower-left")
        << 1 << QPointF(12, 16) << QPointF(6, 11) << Corners{6, 16, 6, 11, 12, 11};
    // Nothing refuses it: the three corners coincide and the grid is one point.
    QTest::newRow("the same point twice") << 1 << QPointF(3, 3) << QPointF(3, 3) << Corners{3, 3, 3, 3, 3, 3};
}

void TestSectionEditorBlockGrid::twoClicksSetTheRectangle() {
    QFETCH(int, side);
    QFETCH(QPointF, first);
    QFETCH(QPointF, second);
    QFETCH(Corners, corners);
    fixture::Editor e;
    fixture::threeColumns(e);
    const tarvelo::SearchSettings &search = e.state().analysis.search;
    const slope_stability::BlockGrid &drawn = side == 1 ? search.blockLeft : search.blockRight;
    const slope_stability::BlockGrid other = side == 1 ? search.blockRight : search.blockLeft;
    const slope_stability::BlockGrid before = drawn;
    const int steps = e.undoStack.count();
    QSignalSpy edited(e.editor.get(), &tarvelo::SectionEditor::blockGridsEdited);

    e->onDrawBlockGridClicked(side);
    QCOMPARE(e->blockGridDrawSide(), side);
    QVERIFY(e->anySectionToolActive());
    QVERIFY(!e.services.selectChecked);
    QVERIFY(e.canvas.editingState().drawingEnabled);
    const QString grid = side == 1 ? QStringLiteral("Left block grid: ") : QStringLiteral("Right block grid: ");
    QCOMPARE(e.services.drawBar->text, grid + QStringLiteral("click one corner"));
    QVERIFY(!e.services.drawBar->finishShown);
    QCOMPARE(e.status(), QStringLiteral("Click two opposite corners of the %1 block grid. Esc cancels.")
                             .arg(side == 1 ? QStringLiteral("left") : QStringLiteral("right")));

    // The clicks come through the router, as the canvas sends every click.
    Q_EMIT e.canvas.pointClicked(first.x(), first.y());
    QCOMPARE(e.status(), QStringLiteral("Now click the opposite corner."));
    QCOMPARE(e.services.drawBar->text, grid + QStringLiteral("click the opposite corner"));
    QCOMPARE(cornersOf(drawn), cornersOf(before));
    Q_EMIT e.canvas.pointClicked(second.x(), second.y());

    QCOMPARE(cornersOf(drawn), corners);
    // Increments and angles keep their values, and the other grid is untouched.
    QCOMPARE(drawn.nx, before.nx);
    QCOMPARE(drawn.ny, before.ny);
    QCOMPARE(drawn.angle1, before.angle1);
    QCOMPARE(drawn.angle2, before.angle2);
    QCOMPARE(drawn.n_angle_div, before.n_angle_div);
    QCOMPARE(cornersOf(side == 1 ? search.blockRight : search.blockLeft), cornersOf(other));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(e->blockGridDrawSide(), 0);
    QVERIFY(!e->anySectionToolActive());
    QVERIFY(!e.canvas.editingState().drawingEnabled);
    QVERIFY(!e.services.drawBarShown());
    QCOMPARE(e.status(), QStringLiteral("Block grid set. Drag its corner handles to adjust it."));
    QCOMPARE(e.statusLine.styleSheet(), QStringLiteral("color: #060;"));
    QCOMPARE(e.undoStack.count(), steps + 1);
    QCOMPARE(e.undoStack.undoText(), QStringLiteral("Draw Block Grid"));

    // A click after the grid was set draws nothing; undo takes the grid back.
    Q_EMIT e.canvas.pointClicked(30, 30);
    QCOMPARE(cornersOf(drawn), corners);
    e.undoStack.undo();
    QCOMPARE(cornersOf(side == 1 ? e.state().analysis.search.blockLeft : e.state().analysis.search.blockRight),
             cornersOf(before));
}

void TestSectionEditorBlockGrid::drawingEndsWithoutAChange_data() {
    QTest::addColumn<int>("ender"); // 0 Escape, 1 a right click, 2 Select, 3 another tool
    QTest::newRow("Escape") << 0;
    QTest::newRow("right click") << 1;
    QTest::newRow("Select") << 2;
    QTest::newRow("drawing a live load") << 3;
}

void TestSectionEditorBlockGrid::drawingEndsWithoutAChange() {
    QFETCH(int, ender);
    fixture::Editor e;
    fixture::threeColumns(e);
    const Corners before = cornersOf(e.state().analysis.search.blockLeft);
    const int steps = e.undoStack.count();
    e->onDrawBlockGridClicked(1);
    Q_EMIT e.canvas.pointClicked(1, 1);
    switch (ender) {
    case 0:
        e->onEscapePressed();
        QCOMPARE(e.status(), QStringLiteral("Drawing cancelled."));
        break;
    case 1:
        Q_EMIT e.canvas.drawingFinishRequested();
        break;
    case 2:
        e->onSelectMode();
        break;
    default:
        e->onDrawLiveLoadClicked();
        QVERIFY(e->drawingLiveLoad());
        break;
    }
    QCOMPARE(e->blockGridDrawSide(), 0);
    QVERIFY(e->blockGridClicks().empty());
    // The next two clicks are no grid's.
    Q_EMIT e.canvas.pointClicked(3, 3);
    Q_EMIT e.canvas.pointClicked(5, 5);
    QCOMPARE(cornersOf(e.state().analysis.search.blockLeft), before);
    if (ender != 3) {
        QCOMPARE(e.undoStack.count(), steps);
        QVERIFY(!e.services.drawBarShown());
    }
}

void TestSectionEditorBlockGrid::startingItEndsTheToolThatRan() {
    fixture::Editor e;
    fixture::threeColumns(e);
    e->onDrawLiveLoadClicked();
    Q_EMIT e.canvas.pointClicked(2, 10);
    e->onDrawBlockGridClicked(2);
    QVERIFY(!e->drawingLiveLoad());
    QCOMPARE(e->blockGridDrawSide(), 2);
    // The load's first click does not carry over: two clicks make the grid and no load.
    Q_EMIT e.canvas.pointClicked(20, 4);
    Q_EMIT e.canvas.pointClicked(24, 1);
    QVERIFY(e.state().liveLoads.empty());
    QCOMPARE(cornersOf(e.state().analysis.search.blockRight), (Corners{20, 4, 20, 1, 24, 1}));
}

QTEST_MAIN(TestSectionEditorBlockGrid)
#include "tst_sectioneditor_blockgrid.moc"
