// The block grid drawn from the search page's buttons reaches the section editor, and the page's
// grid table shows what was drawn; the draw bar's Cancel ends the drawing.
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

class TestBlockGridDraw : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void buttonsDrawAGridThatThePageShows();
    void drawBarCancelEndsDrawing();
};

void TestBlockGridDraw::buttonsDrawAGridThatThePageShows() {
    MainWindow &w = *window_;
    w.searchPage()->drawRightBlockButton()->click();
    QCOMPARE(w.sectionEditor()->blockGridDrawSide(), 2);
    QVERIFY(w.findChild<QWidget *>(QStringLiteral("drawBar"))->isVisibleTo(&w));
    Q_EMIT w.canvas()->pointClicked(10, 2);
    Q_EMIT w.canvas()->pointClicked(4, 8);
    QCOMPARE(w.sectionEditor()->blockGridDrawSide(), 0);
    QCOMPARE(w.document()->state().analysis.search.blockRight.lr_x, 10.0);
    // The grid view is the table transposed: "LR X" of the right grid.
    QCOMPARE(w.searchPage()->blockGridView()->item(4, 1)->text(), QStringLiteral("10"));
    QCOMPARE(w.searchPage()->blockGridView()->item(0, 1)->text(), QStringLiteral("4"));
}

void TestBlockGridDraw::drawBarCancelEndsDrawing() {
    MainWindow &w = *window_;
    const double ulX = w.document()->state().analysis.search.blockLeft.ul_x;
    w.searchPage()->drawLeftBlockButton()->click();
    Q_EMIT w.canvas()->pointClicked(1, 1);
    w.findChild<QPushButton *>(QStringLiteral("drawBarCancel"))->click();
    QCOMPARE(w.sectionEditor()->blockGridDrawSide(), 0);
    Q_EMIT w.canvas()->pointClicked(3, 3);
    Q_EMIT w.canvas()->pointClicked(5, 5);
    QCOMPARE(w.document()->state().analysis.search.blockLeft.ul_x, ulX);
}

QTEST_MAIN(TestBlockGridDraw)
#include "moc_WindowTestCase.cpp"
#include "tst_blockgriddraw.moc"
