/*
 * Remembers one folder per kind of file in QSettings and proposes a starting folder for file
 * dialogs. rememberFolder stores the folder that holds a file, and startFolder later tries a chain
 * of candidates. Stored folders are checked when read, so one deleted since is passed over.
 */
#include "widgets/RecentFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tarvelo {

namespace {

const QString kProjectKind = QStringLiteral("project");

QString keyOf(const QString &kind) {
    if (kind == QLatin1String("picture"))
        return QStringLiteral("exportPicture/folder");
    return QStringLiteral("recentFolders/") + kind;
}

// The absolute path of an existing folder named by text, or empty.
QString usableFolder(const QString &text) {
    if (text.isEmpty())
        return {};
    const QFileInfo info(text);
    if (!info.exists() || !info.isDir())
        return {};
    return info.absoluteFilePath();
}

} // namespace

QString startFolder(const QString &kind, const QString &currentFile) {
    QSettings settings;
    QString folder = usableFolder(settings.value(keyOf(kind)).toString());
    if (!folder.isEmpty())
        return folder;
    // Projects skip this step, so with no usable folder of their own they go on to the documents
    // folder; the lookup below merely repeats the first one for them.
    if (kind != kProjectKind && !currentFile.isEmpty()) {
        folder = usableFolder(QFileInfo(currentFile).absolutePath());
        if (!folder.isEmpty())
            return folder;
    }
    folder = usableFolder(settings.value(keyOf(kProjectKind)).toString());
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void rememberFolder(const QString &kind, const QString &path) {
    if (path.isEmpty())
        return;
    QSettings settings;
    // For "/work/a/b.dxf" this stores "/work/a".
    settings.setValue(keyOf(kind), QFileInfo(path).absolutePath());
}

} // namespace tarvelo
