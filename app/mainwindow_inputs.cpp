// Calls the geometry editing makes into subsystems not built yet (soil, water, load and
// reinforcement inputs, the drawing import). They do nothing until those subsystems exist and go
// with the geometry editing when it moves out of the window.
#include "app/MainWindow.h"

void MainWindow::onFinishTensionCrack() {}
void MainWindow::onFinishDrawWaterTable() {}
void MainWindow::refreshLoadsTable() {}
void MainWindow::refreshReinforcementsTable() {}
void MainWindow::refreshWaterTableTable() {}
void MainWindow::refreshTensionCrackUi() {}
void MainWindow::onAddMaterial() {}
void MainWindow::refreshDxfLinePlacement() {}
void MainWindow::followDxfLineTo(double, double) {}
