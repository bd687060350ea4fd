// The window's side of the GeoStudio import and of the search page's from-file note: the command
// is tarvelo::GszImport, served here from the window's public operations; the note is
// tarvelo::GszSearchNote, a child of the window.
#include "app/MainWindow.h"
#include "app/WindowImportServices.h"

#include "gsz/GszImport.h"

void MainWindow::onImportGsz() {
    WindowImportServices services(this);
    tarvelo::GszImport(services).onImportGsz();
}

void MainWindow::importGszFile(const QString &path) {
    WindowImportServices services(this);
    tarvelo::GszImport(services).importGszFile(path);
}

void MainWindow::addGszSearchNote() {
    if (!findChild<tarvelo::GszSearchNote *>(QString(), Qt::FindDirectChildrenOnly))
        new tarvelo::GszSearchNote(*document_, searchPage_, this);
}

QStringList MainWindow::fromGszSettings() const {
    const auto *note = findChild<tarvelo::GszSearchNote *>(QString(), Qt::FindDirectChildrenOnly);
    return note ? note->fromGszSettings() : QStringList();
}

void MainWindow::refreshFromGszNote() {
    if (auto *note = findChild<tarvelo::GszSearchNote *>(QString(), Qt::FindDirectChildrenOnly))
        note->refreshFromGszNote();
}
