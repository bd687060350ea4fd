#include "app/MaterialLibraryCommands.h"

#include "app/ProjectFiles.h"

#include "document/MaterialLibraryFile.h"
#include "document/ProjectDocument.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/FileDialogs.h"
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
    // A material's value still being typed belongs in the file.
    files_.commitPendingEdits();
    const QString folder = startFolder(kLibraryFolderKind, document_.projectPath());
    const QString chosen =
        saveFileName(window_, tr("Save Material Library"), QDir(folder).filePath(QStringLiteral("materials.tvlib")),
                     tr("Material library (*.tvlib)"), QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    const QString path = libraryPathForSaving(chosen);
    if (!files_.confirmReplace(path))
        return;
    // The project did not change: no undo step, and the modified flag stays.
    const LibraryFileStatus status = saveMaterialLibrary(document_.state().materials, path);
    // Only a folder that took the file is offered again.
    if (status.ok)
        rememberFolder(kLibraryFolderKind, path);
    reportLibraryStatus(statusLine_, status);
}

void MaterialLibraryCommands::onLoadMaterialLibrary() {
    // The loaded materials join the library as it shows, a value still being typed included.
    files_.commitPendingEdits();
    const QString path =
        openFileName(window_, tr("Load Material Library"), startFolder(kLibraryFolderKind, document_.projectPath()),
                     tr("Material library (*.tvlib *.sslib);;All Files (*)"));
    if (path.isEmpty())
        return;
    const LibraryFileStatus status = loadMaterialLibrary(document_, path);
    // Only a folder whose library was read is offered again.
    if (status.ok)
        rememberFolder(kLibraryFolderKind, path);
    reportLibraryStatus(statusLine_, status);
}

} // namespace tarvelo
