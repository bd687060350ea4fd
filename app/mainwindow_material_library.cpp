// The material library as a file of its own: the window asks for the file and reports; reading
// and writing it are the document's.
#include "app/MainWindow.h"

#include "document/MaterialLibraryFile.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/RecentFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

const QString kLibraryFolderKind = QStringLiteral("library");

// True when nothing is at path yet or the user agrees to replace it.
bool mayReplace(QWidget *parent, const QString &path) {
    if (!QFileInfo::exists(path))
        return true;
    QMessageBox box(QMessageBox::Warning, MainWindow::tr("Replace file"),
                    MainWindow::tr("\"%1\" already exists. Replace it?").arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("replaceFileBox"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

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
    if (!mayReplace(this, path))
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
