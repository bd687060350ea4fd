// Analysis runs: engine input, search settings, the run command, direction and contours.
//
// Until this subsystem is built the search page is empty and the run command does nothing.
#include "app/MainWindow.h"

#include <QAction>
#include <QWidget>

QWidget *MainWindow::buildSearchPanel() {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("searchPanel"));
    return panel;
}

void MainWindow::refreshSearchMethodUi() {}
void MainWindow::refreshGridPolygonTable() {}
void MainWindow::setBlockGridTableValues(std::vector<double>, std::vector<double>, double, double) {}

QAction *MainWindow::createSearchAction() {
    auto *action = new QAction(barIcon(QStringLiteral("fs")), tr("&Run (F.S.)"), this);
    action->setObjectName(QStringLiteral("searchAction"));
    action->setIconText(tr("F.S."));
    action->setShortcut(QKeySequence(Qt::Key_F5));
    action->setToolTip(tr("Calculate the factor of safety (F5)"));
    action->setStatusTip(tr("Calculate the factor of safety of the open case"));
    connect(action, &QAction::triggered, this, &MainWindow::onSearchClicked);
    searchAction = action;
    return action;
}

void MainWindow::onGridSearchAsked() {}
void MainWindow::refreshContourAction() {}
void MainWindow::refreshDirectionLine() {}
void MainWindow::onCanvasSlipLimitsDragged(double, double) {}

void MainWindow::onCalculateClicked() {}
void MainWindow::onSearchClicked() {
    commitPendingEdits();
}
void MainWindow::onGridAutoToggled(bool) {}
void MainWindow::onGridPolygonEnabledToggled(bool) {}
void MainWindow::onAddGridPolygonPoint() {}
void MainWindow::onDeleteGridPolygonPoint() {}
void MainWindow::onGridPolygonTableCellChanged(int, int) {}
void MainWindow::onDepthAutoToggled(bool) {}
void MainWindow::onShowContourOverlayToggled(bool) {}
void MainWindow::onAnalysisDirectionChanged(int) {}
void MainWindow::onGridAreaContextMenuRequested(QPoint) {}
void MainWindow::onCircleExploreMenuRequested(QPoint) {}
void MainWindow::onCircleExploreDragged(double, double, double) {}
void MainWindow::onCircleExploreFinished(double, double, double) {}
void MainWindow::onSlipShapeChanged(int) {}
void MainWindow::onAddSlipPoint() {}
void MainWindow::onDeleteSlipPoint() {}
void MainWindow::onSlipPolylineCellChanged(int, int) {}
void MainWindow::onSlipAxisChanged() {}
