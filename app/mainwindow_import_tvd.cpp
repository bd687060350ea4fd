// The window's side of the legacy (.tvd) import and of the grouped import notes: the command
// itself is tarvelo::TvdImport, served here from the window's public operations.
#include "app/MainWindow.h"
#include "app/WindowImportServices.h"

#include "import/ImportNotesWindow.h"
#include "import/TvdImport.h"

void MainWindow::onImportTvd() {
    WindowImportServices services(this);
    tarvelo::TvdImport(services).onImportTvd();
}

void MainWindow::importTvdFile(const QString &path) {
    WindowImportServices services(this);
    tarvelo::TvdImport(services).importTvdFile(path);
}

void MainWindow::showImportNotes(const QString &heading, const QStringList &notes, const QStringList &analysisNames) {
    tarvelo::ImportNotesWindow::open(heading, notes, analysisNames, this);
}
