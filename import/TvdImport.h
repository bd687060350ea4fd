#pragma once
// The legacy import command: a version-2.0 file read, converted and made the window's new,
// untitled project of one case, as one whole-window undo step, with its notes shown grouped.
// The window serves it through ImportFileServices.
#include "document/ImportFileCommand.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace tarvelo {

class TvdImport {
public:
    explicit TvdImport(ImportFileServices &services) : services_(services) {}

    // Asks for a file and imports it, remembering its folder when it was imported; nothing when
    // none is chosen.
    void onImportTvd();
    // Every outcome is shown to the user. True when the file became the project.
    bool importTvdFile(const QString &path);

private:
    void warn(const QString &text);

    ImportFileServices &services_;
};

} // namespace tarvelo
