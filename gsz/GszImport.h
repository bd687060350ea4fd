#pragma once
// The GeoStudio import command: a .gsz file read and converted, every SLOPE/W analysis a ticked
// case of a new untitled project, as one whole-window undo step, with what did not come across
// exactly shown as import notes. The window serves it through ImportFileServices.
//
// GszSearchNote is the search page's note that names the search settings which still hold a
// file's values rather than this program's defaults for a drawn section.
#include "document/ImportFileCommand.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace tarvelo {

class ProjectDocument;
class SearchPage;

class GszImport {
public:
    explicit GszImport(ImportFileServices &services) : services_(services) {}

    // Asks for a file and imports it, remembering its folder when it was imported; nothing when
    // none is chosen.
    void onImportGsz();
    // Every outcome is shown to the user; nothing is thrown. True when the file became the project.
    bool importGszFile(const QString &path);

private:
    void warn(const QString &text);

    ImportFileServices &services_;
};

class GszSearchNote : public QObject {
    Q_OBJECT

public:
    // Follows the document's search records; page is where the note is shown (it may be null).
    GszSearchNote(ProjectDocument &document, SearchPage *page, QObject *parent = nullptr);

    // One text per imported setting that the records still hold at the file's value, in the order
    // minimum sliding area, minimum sliding depth, slip limits, search polygon.
    QStringList fromGszSettings() const;
    // Words, shows or hides the note.
    void refreshFromGszNote();

private:
    ProjectDocument &document_;
    QPointer<SearchPage> page_; // the window may take the page down first
};

} // namespace tarvelo
