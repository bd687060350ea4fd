// The material library as a file of its own: the window asks for the file and reports; reading
// and writing it are the document's.
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"

#include "document/MaterialLibraryFile.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/RecentFolders.h"

#include <QDir>
#include <QFileDialog>

namespace {

const QString kLibraryFolderKind = QStringLiteral("library");

void reportLibraryStatus(tarvelo::StatusLine *line, const tarvelo::LibraryFileStatus &status) {
    geometry_edit::report(line, status.ok ? tarvelo::StatusKind::Done : tarvelo::StatusKind::Error, status.message);
}

} // namespace

void MainWindow::onSaveMaterialLibrary() {
    const QString folder = tarvelo::startFolder(kLibraryFolderKind, document_->projectPath());
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Save Material Library"), QDir(folder).filePath(QStringLiteral("materials.tvlib")),
        tr("Material library (*.tvlib)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    tarvelo::rememberFolder(kLibraryFolderKind, chosen);
    const QString path = tarvelo::libraryPathForSaving(chosen);
    if (!projectFiles_->confirmReplace(path))
        return;
    // The project did not change: no undo step, and the modified flag stays.
    reportLibraryStatus(statusLine_, tarvelo::saveMaterialLibrary(document_->state().materials, path));
}

void MainWindow::onLoadMaterialLibrary() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Load Material Library"), tarvelo::startFolder(kLibraryFolderKind, document_->projectPath()),
        tr("Material library (*.tvlib *.sslib);;All Files (*)"));
    if (path.isEmpty())
        return;
    tarvelo::rememberFolder(kLibraryFolderKind, path);
    reportLibraryStatus(statusLine_, tarvelo::loadMaterialLibrary(*document_, path));
}
