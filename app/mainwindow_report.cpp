// Reports and picture export: the PDF case report, picture export and copying to the clipboard.
//
// Until this subsystem is built its commands do nothing.
#include "app/MainWindow.h"

void MainWindow::onPrintExportReport() {}
void MainWindow::exportReportToPdf() {}
void MainWindow::onExportPicture() {}
void MainWindow::onCopyPicture() {}
