#include "app/MaterialLibraryCommands.h"

#include "app/ProjectFiles.h"

#include "document/MaterialLibraryFile.h"
#include "document/ProjectDocument.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/RecentFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace tarvelo {

namespace {

const QString kLibraryFolderKind = QStringLiteral("library");

void reportLibraryStatus(StatusLine *line, const LibraryFileStatus &status) {
    geometry_edit::report(line, status.ok ? StatusKind::Done : StatusKind::Error, status.message);
}

} // namespace

MaterialLibraryCommands::MaterialLibraryCommands(ProjectDocument &document, ProjectFiles &files, StatusLine *statusLine,
                                                 QWidget *window)
    : QObject(window), document_(document), files_(files), statusLine_(statusLine), window_(window) {}

QString MaterialLibraryCommands::tr(const char *text) const {
    return QCoreApplication::translate("MainWindow", text);
}

void MaterialLibraryCommands::onSaveMaterialLibrary() {
    const QString folder = startFolder(kLibraryFolderKind, document_.projectPath());
    const QString chosen = QFileDialog::getSaveFileName(
        window_, tr("Save Material Library"), QDir(folder).filePath(QStringLiteral("materials.tvlib")),
        tr("Material library (*.tvlib)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    rememberFolder(kLibraryFolderKind, chosen);
    const QString path = libraryPathForSaving(chosen);
    if (!files_.confirmReplace(path))
        return;
    // The project did not change: no undo step, and the modified flag stays.
    reportLibraryStatus(statusLine_, saveMaterialLibrary(document_.state().materials, path));
}

void MaterialLibraryCommands::onLoadMaterialLibrary() {
    const QString path = QFileDialog::getOpenFileName(window_, tr("Load Material Library"),
                                                      startFolder(kLibraryFolderKind, document_.projectPath()),
                                                      tr("Material library (*.tvlib *.sslib);;All Files (*)"));
    if (path.isEmpty())
        return;
    rememberFolder(kLibraryFolderKind, path);
    reportLibraryStatus(statusLine_, loadMaterialLibrary(document_, path));
}

} // namespace tarvelo
