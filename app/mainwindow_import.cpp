// Imports and exports: GeoStudio files, DXF drawings and split lines, background drawings, the
// legacy data file, typed dimensions, templates and model descriptions.
//
// Until these subsystems are built their commands do nothing and no DXF line is ever placed.
#include "app/MainWindow.h"

void MainWindow::refreshDxfLinePlacement() {}
void MainWindow::onDxfNudgeChanged() {}
void MainWindow::onDxfFollowMouse() {}
void MainWindow::passBackgroundPick(double, double) {}
void MainWindow::onImportDxf() {}
void MainWindow::onImportGsz() {}
void MainWindow::onExportGsz() {}
void MainWindow::onBackgroundImage() {}
void MainWindow::onNewFromDimensions() {}
void MainWindow::onImportTvd() {}
void MainWindow::onNewFromTemplate(const tarvelo::TmdDescription *, TmdBuilt *) {}
void MainWindow::onNewFromAiDescription() {}

// The pending DXF split line following the pointer is placed by the drawing import; until it
// exists there is no line to move.
void MainWindow::followDxfLineTo(double, double) {}
