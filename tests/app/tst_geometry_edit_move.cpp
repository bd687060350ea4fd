// The window's side of moving on the section: block grid handles are written into the open case's
// block grids in screen coordinates, and pictures of Move / Offset in the window.
#include "../inputs/PageFields.h"
#include "WindowTestCase.h"
#include "tst_geometry_edit_fixture.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"

#include <QDialog>
#include <QDir>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using pagefields::field;

class TestGeometryEditMove : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void blockGridHandlesMoveInScreenCoordinates();
};

void TestGeometryEditMove::blockGridHandlesMoveInScreenCoordinates() {
    MainWindow &w = *window_;
    const tarvelo::SearchSettings &search = w.document()->state().analysis.search;
    const QAbstractItemModel *grids = field<QTableView>(w.parts().searchPage, "blockGridView")->model();
    const auto cell = [grids](int row, int column) { return grids->index(row, column).data().toDouble(); };

    // The left grid's lower-left handle (10, 15) carries all three corners by (1, 2).
    w.parts().sectionEditor->onCanvasRegionPointMoved(-16, 1, 11, 17);
    QCOMPARE(search.blockLeft.ul_x, 6.0);
    QCOMPARE(search.blockLeft.ul_y, 17.0);
    QCOMPARE(search.blockLeft.ll_x, 11.0);
    QCOMPARE(search.blockLeft.ll_y, 17.0);
    QCOMPARE(search.blockLeft.lr_x, 11.0);
    QCOMPARE(search.blockLeft.lr_y, 12.0);
    QCOMPARE(cell(0, 0), 6.0);
    QCOMPARE(cell(5, 0), 12.0);
    // The upper-left handle moves only that corner, and x is written as dragged, also when the
    // analysis runs right to left.
    w.document()->edit().analysis.reversed = true;
    w.parts().sectionEditor->onCanvasRegionPointMoved(-16, 0, 3, 15);
    QCOMPARE(search.blockLeft.ul_x, 3.0);
    QCOMPARE(search.blockLeft.ul_y, 15.0);
    QCOMPARE(search.blockLeft.ll_x, 11.0);
    // The right grid's lower-right handle.
    w.parts().sectionEditor->onCanvasRegionPointMoved(-16, 6, -4.5, 7);
    QCOMPARE(search.blockRight.lr_x, -4.5);
    QCOMPARE(search.blockRight.lr_y, 7.0);
    QCOMPARE(cell(4, 1), -4.5);
}

QTEST_MAIN(TestGeometryEditMove)
#include "moc_WindowTestCase.cpp"
#include "tst_geometry_edit_move.moc"
