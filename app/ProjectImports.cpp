/*
 * Each import call builds its GszImport or TvdImport on the spot over the window services held
 * here, so an importer lasts for one call and keeps no state between files. Only the search page's
 * note persists, and the list of GeoStudio settings is read from it.
 */
#include "app/ProjectImports.h"

#include "gsz/GszImport.h"
#include "import/TvdImport.h"

namespace tarvelo {

ProjectImports::ProjectImports(std::unique_ptr<ImportFileServices> services, ProjectDocument &document,
                               SearchPage *searchPage, QObject *parent)
    : QObject(parent), services_(std::move(services)), note_(new GszSearchNote(document, searchPage, this)) {}

ProjectImports::~ProjectImports() = default;

void ProjectImports::onImportGsz() {
    GszImport(*services_).onImportGsz();
}

void ProjectImports::onImportTvd() {
    TvdImport(*services_).onImportTvd();
}

void ProjectImports::importGszFile(const QString &path) {
    GszImport(*services_).importGszFile(path);
}

void ProjectImports::importTvdFile(const QString &path) {
    TvdImport(*services_).importTvdFile(path);
}

QStringList ProjectImports::fromGszSettings() const {
    return note_->fromGszSettings();
}

} // namespace tarvelo
