// Geometry editing: points and regions, coordinate tables, section tools, moves and deletions.
//
// Until this subsystem is built, its members hold only what the window frame needs of them:
// the section tools report that none is active and the tables stay as the input pages left them.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

void MainWindow::registerXYTables() {}

// The selected rows (all rows when none is selected), tab-separated, one line a row.
void MainWindow::copyTableRows(const XYTable &entry) {
    QTableWidget *table = entry.table;
    if (!table)
        return;
    QList<int> rows;
    if (table->selectionModel()) {
        for (const QModelIndex &index : table->selectionModel()->selectedIndexes()) {
            if (!rows.contains(index.row()))
                rows << index.row();
        }
    }
    if (rows.isEmpty()) {
        for (int row = 0; row < table->rowCount(); ++row)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int row : rows) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void MainWindow::pasteIntoTable(const XYTable &) {}

void MainWindow::updateCanvasFromInputs() {
    // The axis fields follow the canvas once the whole update has reached it.
    QTimer::singleShot(0, this, [this] { refreshAxisRangeFields(); });
}

void MainWindow::rebuildCanvasRegions() {}
bool MainWindow::anySectionToolActive() const {
    return drawingNewRegion || drawingSplitLine || drawingCrackLine || drawingWaterTable || placingDxfLine;
}
void MainWindow::refreshSelectAction() {}
void MainWindow::setSectionToolsEnabled(bool) {}
void MainWindow::refreshDrawOverlay() {}
void MainWindow::refreshPointsTable() {}
void MainWindow::refreshRegionsTable() {}
void MainWindow::onSelectMode() {}
void MainWindow::onMoveObjectModeToggled(bool) {}
void MainWindow::onDeleteObjectModeToggled(bool) {}
void MainWindow::onPasteCoordinates() {}
void MainWindow::onRenumberPointsAndRegions() {}
void MainWindow::onEscapePressed() {}
void MainWindow::onCanvasDrawingFinishRequested() {}
bool MainWindow::finishPolylineDrawing() {
    return false;
}
void MainWindow::onRegionDoubleClicked(int) {}
QMenu *MainWindow::buildRegionContextMenu(int, QWidget *) {
    return nullptr;
}

void MainWindow::onAddPoint() {}
void MainWindow::onAddRegion() {}
void MainWindow::onDeleteRegion() {}
void MainWindow::refreshTableHighlight() {}
void MainWindow::onDrawNewRegionClicked() {}
void MainWindow::onFinishNewRegion() {}
void MainWindow::shareVerticesWithNewRegion() {}
void MainWindow::onCancelNewRegion() {}
void MainWindow::onCanvasPointClickedForNewRegion(double, double) {}
void MainWindow::onPointsTableCellChanged(int, int) {}
void MainWindow::onRegionsTableCellChanged(int, int) {}
