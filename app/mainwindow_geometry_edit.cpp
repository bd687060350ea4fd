// Geometry editing: splitting regions by a line, moving points and regions, Move / Offset, deleting
// points, regions and objects, text and arrow annotations.
//
// Until these are built, their members hold only what the window frame needs of them.
#include "app/MainWindow.h"

#include <QDialog>
#include <QString>

void MainWindow::onDrawSplitLineClicked() {}
void MainWindow::onFinishSplitLine() {}
void MainWindow::onSplitByDxfLine() {}
void MainWindow::onConfirmDxfLine() {}
void MainWindow::onCanvasRegionPointMoved(int, int, double, double) {}
void MainWindow::onCanvasBoundaryDragFinished() {}
// True undoes the move; with no region checks yet, every move stands.
bool MainWindow::checkRegionMove(const std::map<std::pair<int, int>, QPointF> &) {
    return false;
}
void MainWindow::onCanvasRegionPointInserted(int, int, double, double) {}
void MainWindow::onCanvasRegionPointDeleteRequested(int, int) {}
void MainWindow::onCanvasObjectDeleteRequested(int, int) {}
void MainWindow::onDeleteSelection() {}
void MainWindow::onDeletePoint() {}
QString MainWindow::pointsDeleteProblem(const std::vector<int> &) const {
    return {};
}
void MainWindow::removePoints(const std::vector<int> &) {}
void MainWindow::deletePoints(const std::vector<int> &) {}
void MainWindow::onPlaceTextAnnotationClicked() {}
void MainWindow::onPlaceArrowAnnotationClicked() {}
void MainWindow::onAddTextAnnotation() {}
void MainWindow::onDeleteTextAnnotation() {}
void MainWindow::onTextAnnotationTableCellChanged(int, int) {}
void MainWindow::onAddArrowAnnotation() {}
void MainWindow::onDeleteArrowAnnotation() {}
void MainWindow::onArrowAnnotationTableCellChanged(int, int) {}
void MainWindow::refreshTextAnnotationTable() {}
void MainWindow::refreshArrowAnnotationTable() {}
void MainWindow::onMoveOffset() {}
void MainWindow::showMoveOffsetPosition(QDialog *) {}
