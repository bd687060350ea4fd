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
void MainWindow::refreshTextAnnotationTable() {}
void MainWindow::refreshArrowAnnotationTable() {}
void MainWindow::onSelectMode() {}
void MainWindow::onMoveObjectModeToggled(bool) {}
void MainWindow::onDeleteObjectModeToggled(bool) {}
void MainWindow::onDrawSplitLineClicked() {}
void MainWindow::onPlaceTextAnnotationClicked() {}
void MainWindow::onPlaceArrowAnnotationClicked() {}
void MainWindow::onSplitByDxfLine() {}
void MainWindow::onPasteCoordinates() {}
void MainWindow::onRenumberPointsAndRegions() {}
void MainWindow::onFinishSplitLine() {}
void MainWindow::onConfirmDxfLine() {}
void MainWindow::onEscapePressed() {}
void MainWindow::onCanvasDrawingFinishRequested() {}
bool MainWindow::finishPolylineDrawing() {
    return false;
}
void MainWindow::onCanvasObjectDeleteRequested(int, int) {}
void MainWindow::onDeleteSelection() {}
void MainWindow::onMoveOffset() {}
void MainWindow::showMoveOffsetPosition(QDialog *) {}
// True undoes the move; with no region checks yet, every move stands.
bool MainWindow::checkRegionMove(const std::map<std::pair<int, int>, QPointF> &) {
    return false;
}
void MainWindow::onRegionDoubleClicked(int) {}
QMenu *MainWindow::buildRegionContextMenu(int, QWidget *) {
    return nullptr;
}

void MainWindow::onCanvasRegionPointMoved(int, int, double, double) {}
void MainWindow::onCanvasBoundaryDragFinished() {}
void MainWindow::onCanvasRegionPointInserted(int, int, double, double) {}
void MainWindow::onCanvasRegionPointDeleteRequested(int, int) {}
void MainWindow::onAddTextAnnotation() {}
void MainWindow::onDeleteTextAnnotation() {}
void MainWindow::onTextAnnotationTableCellChanged(int, int) {}
void MainWindow::onAddArrowAnnotation() {}
void MainWindow::onDeleteArrowAnnotation() {}
void MainWindow::onArrowAnnotationTableCellChanged(int, int) {}
void MainWindow::onAddPoint() {}
void MainWindow::onDeletePoint() {}
QString MainWindow::pointsDeleteProblem(const std::vector<int> &) const {
    return {};
}
void MainWindow::removePoints(const std::vector<int> &) {}
void MainWindow::deletePoints(const std::vector<int> &) {}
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
