#pragma once
// File > Import > GeoStudio (.gsz) and Tarvelo 2.0 (.tvd): each format's command is its folder's
// class; this one serves them the window's side of an import, and keeps the search page's note on
// the settings that came from a GeoStudio file.
#include "document/ImportFileCommand.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace tarvelo {

class GszSearchNote;
class ProjectDocument;
class SearchPage;

// A child of the window; not a Q_OBJECT, as it has no texts or signals of its own.
class ProjectImports : public QObject {
public:
    // Built once the search page exists: the note follows its widgets and the document.
    ProjectImports(std::unique_ptr<ImportFileServices> services, ProjectDocument &document, SearchPage *searchPage,
                   QObject *parent);
    ~ProjectImports() override;

    // The menu commands: ask for a file, then import it as a new untitled project.
    void onImportGsz();
    void onImportTvd();
    // The same without the file dialog.
    void importGszFile(const QString &path);
    void importTvdFile(const QString &path);
    // The GeoStudio file's settings that the search page still shows at the file's values.
    QStringList fromGszSettings() const;

private:
    std::unique_ptr<ImportFileServices> services_;
    GszSearchNote *note_ = nullptr; // a child of this object
};

} // namespace tarvelo
