// The window's side of moving on the section: block grid handles are written into the window's
// block grid table in screen coordinates, and pictures of Move / Offset in the window.
#include "WindowTestCase.h"
#include "tst_geometry_edit_fixture.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"

#include <QDialog>
#include <QDir>
#include <QTableWidget>
#include <QtTest>

class TestGeometryEditMove : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void blockGridHandlesMoveInScreenCoordinates();
};

void TestGeometryEditMove::blockGridHandlesMoveInScreenCoordinates() {
    MainWindow &w = *window_;
    auto *table = new QTableWidget(2, 6, &w);
    table->setObjectName(QStringLiteral("blockGridView"));
    const double left[] = {0, 10, 0, 0, 10, 0}; // upper-left, lower-left, lower-right
    for (int column = 0; column < 6; ++column)
        table->setItem(0, column, new QTableWidgetItem(QString::number(left[column])));
    const auto cell = [table](int row, int column) { return table->item(row, column)->text().toDouble(); };

    // The lower-left handle carries all three corners by (1, 2).
    w.sectionEditor()->onCanvasRegionPointMoved(-16, 1, 1, 2);
    QCOMPARE(cell(0, 0), 1.0);
    QCOMPARE(cell(0, 1), 12.0);
    QCOMPARE(cell(0, 2), 1.0);
    QCOMPARE(cell(0, 3), 2.0);
    QCOMPARE(cell(0, 4), 11.0);
    QCOMPARE(cell(0, 5), 2.0);
    // The upper-left handle moves only that corner, and x is written as dragged.
    w.sectionEditor()->onCanvasRegionPointMoved(-16, 0, 3, 15);
    QCOMPARE(cell(0, 0), 3.0);
    QCOMPARE(cell(0, 1), 15.0);
    QCOMPARE(cell(0, 2), 1.0);
    // The right grid's lower-right handle, on a table row with no cells yet.
    w.sectionEditor()->onCanvasRegionPointMoved(-16, 6, -4.5, 7);
    QCOMPARE(cell(1, 4), -4.5);
    QCOMPARE(cell(1, 5), 7.0);
}

QTEST_MAIN(TestGeometryEditMove)
#include "moc_WindowTestCase.cpp"
#include "tst_geometry_edit_move.moc"
