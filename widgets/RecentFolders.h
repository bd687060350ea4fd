#pragma once

#include <QString>

// Which folder a file dialog opens in: the folder last used for the same kind of file
// ("project", "library", "background", "dxf", "gsz-import", "gsz-export", "tvd", "tmd",
// "report", "picture"), else the open project's folder, else the last project folder,
// else the user's documents folder.
namespace tarvelo {

QString startFolder(const QString &kind, const QString &currentFile);

// Records the folder that contains path for kind; an empty path records nothing. Called once the
// file was taken (opened, imported, written), never for one that was refused or not written: that
// folder would be offered to every later dialog of the kind, and to the kinds that fall back on it.
void rememberFolder(const QString &kind, const QString &path);

} // namespace tarvelo
