// Drawing a block grid on the section with two clicks from the search page's buttons.
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/SearchPage.h"
#include "widgets/StatusLine.h"

#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

class TestBlockGridDraw : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void twoClicksSetTheGridsRectangle();
    void escapeEndsDrawingWithoutChange();
};

void TestBlockGridDraw::twoClicksSetTheGridsRectangle() {
    MainWindow &w = *window_;
    const tarvelo::SearchSettings &search = w.document()->state().analysis.search;
    const slope_stability::BlockGrid before = search.blockRight;
    w.searchPage()->drawRightBlockButton()->click();
    QCOMPARE(w.blockGridDrawSide(), 2);
    QVERIFY(w.statusLine()->text().startsWith(QStringLiteral("Click two opposite corners of the right block grid.")));

    Q_EMIT w.canvas()->pointClicked(10, 2);
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Now click the opposite corner."));
    Q_EMIT w.canvas()->pointClicked(4, 8);
    QCOMPARE(w.blockGridDrawSide(), 0);
    QCOMPARE(search.blockRight.ul_x, 4.0);
    QCOMPARE(search.blockRight.ul_y, 8.0);
    QCOMPARE(search.blockRight.ll_x, 4.0);
    QCOMPARE(search.blockRight.ll_y, 2.0);
    QCOMPARE(search.blockRight.lr_x, 10.0);
    QCOMPARE(search.blockRight.lr_y, 2.0);
    // Increments and angles keep their values; the table shows the new corners.
    QCOMPARE(search.blockRight.nx, before.nx);
    QCOMPARE(search.blockRight.angle2, before.angle2);
    QCOMPARE(w.searchPage()->blockGridView()->item(4, 1)->text(), QStringLiteral("10"));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Block grid set. Drag its corner handles to adjust it."));
    QUndoStack *undo = w.undoStack();
    QVERIFY(undo);
    QCOMPARE(undo->undoText(), QStringLiteral("Draw Block Grid"));
    // A click after the grid was set draws nothing.
    Q_EMIT w.canvas()->pointClicked(30, 30);
    QCOMPARE(search.blockRight.lr_x, 10.0);
}

void TestBlockGridDraw::escapeEndsDrawingWithoutChange() {
    MainWindow &w = *window_;
    const tarvelo::SearchSettings &search = w.document()->state().analysis.search;
    const double ulX = search.blockLeft.ul_x;
    w.searchPage()->drawLeftBlockButton()->click();
    Q_EMIT w.canvas()->pointClicked(1, 1);
    QVERIFY(w.cancelBlockGridDrawing());
    QCOMPARE(w.blockGridDrawSide(), 0);
    Q_EMIT w.canvas()->pointClicked(3, 3);
    QCOMPARE(search.blockLeft.ul_x, ulX);
    QVERIFY(!w.cancelBlockGridDrawing());
}

QTEST_MAIN(TestBlockGridDraw)
#include "moc_WindowTestCase.cpp"
#include "tst_blockgriddraw.moc"
