// Project document and files: project and document JSON, undo snapshots, the modified flag,
// opening, saving and closing.
//
// Until this subsystem is built the document is empty ("{}"), so a new window is never
// modified, closing asks nothing, and a project named on the command line is refused with a
// reason rather than silently ignored.
#include "app/MainWindow.h"

#include <QCloseEvent>

// A project named on the command line is refused with a reason rather than silently ignored.
bool MainWindow::openProjectFile(const QString &, QString *error) {
    if (error)
        *error = tr("This build of the window cannot open projects yet.");
    return false;
}

bool MainWindow::maybeSaveChanges(const QString &) {
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!maybeSaveChanges(tr("closing"))) {
        event->ignore();
        return;
    }
    saveWindowState();
    QMainWindow::closeEvent(event);
}

void MainWindow::connectUndoTriggers() {}

std::string MainWindow::projectToJsonString() const {
    return "{}";
}

std::string MainWindow::documentToJsonString(bool) {
    return "{}";
}

std::string MainWindow::savedContentKey(const std::string &document) {
    return document;
}

MainWindow::WindowState MainWindow::captureWindowState() {
    WindowState state;
    state.document = documentToJsonString(true);
    return state;
}

void MainWindow::pushSnapshotIfChanged(const QString &) {
    if (applyingSnapshot)
        return;
    const std::string document = documentToJsonString(true);
    if (document != lastSnapshot)
        lastSnapshot = document;
}

void MainWindow::refreshModified() {
    const bool modified = savedContentKey(lastSnapshot) != savedContentKeyText;
    if (modified != projectModified) {
        projectModified = modified;
        updateWindowTitle();
    }
}

void MainWindow::showUndoStepOnBar(bool) {}

void MainWindow::onSaveProject() {}
void MainWindow::onSaveProjectQuick() {}
void MainWindow::onOpenProject() {}
void MainWindow::onNewProject() {}
void MainWindow::onSaveMaterialLibrary() {}
void MainWindow::onLoadMaterialLibrary() {}
