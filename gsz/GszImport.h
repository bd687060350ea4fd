#pragma once
// The GeoStudio import command: a .gsz file read and converted, every SLOPE/W analysis a ticked
// case of a new untitled project, as one whole-window undo step, with what did not come across
// exactly shown as import notes. The window serves it through GszImportServices.
//
// GszSearchNote is the search page's note that names the search settings which still hold a
// file's values rather than this program's defaults for a drawn section.
#include "document/ProjectState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace tarvelo {

class ProjectDocument;
class SearchPage;

// What the command asks of the window.
class GszImportServices {
public:
    virtual ~GszImportServices() = default;
    virtual QWidget *window() = 0; // parent of the dialogs and message boxes
    virtual QString projectPath() = 0;
    virtual bool maybeSaveChanges(const QString &action) = 0;
    // The whole window as it is, kept as the state an undo or a failure returns to.
    virtual void captureStateBefore() = 0;
    // Puts the kept state back; may throw on a document it cannot read.
    virtual void restoreStateBefore() = 0;
    virtual void resetToFreshProject() = 0;
    // Throws, with a sentence, on a text it cannot read.
    virtual void loadProjectFromJsonString(const std::string &text) = 0;
    // The loading flag: while set, the window's change handlers take nothing as an edit.
    virtual void setLoading(bool loading) = 0;
    virtual void replaceCases(std::vector<AnalysisCase> cases) = 0; // the first becomes the open case
    virtual void refreshCaseList() = 0;
    virtual void updateCanvasFromInputs() = 0;
    virtual void zoomToExtent() = 0;
    // No project file: the project is untitled; the title follows.
    virtual void clearProjectPath() = 0;
    // The undo history becomes one step from the kept state; the project counts as modified.
    virtual void pushWholeWindowStep(const QString &name) = 0;
    virtual void setStatus(const QString &sheet, const QString &text) = 0;
    virtual void showImportNotes(const QString &heading, const QStringList &notes,
                                 const QStringList &analysisNames) = 0;
};

class GszImport {
public:
    explicit GszImport(GszImportServices &services) : services_(services) {}

    // Asks for a file, remembers its folder and imports it; nothing when none is chosen.
    void onImportGsz();
    // Every outcome is shown to the user; nothing is thrown.
    void importGszFile(const QString &path);

private:
    void warn(const QString &text);

    GszImportServices &services_;
};

class GszSearchNote : public QObject {
    Q_OBJECT

public:
    // Follows the page's widgets and every load of the document's records. Built after the page,
    // so that a load has refreshed the page's widgets before the note compares them.
    GszSearchNote(ProjectDocument &document, SearchPage *page, QObject *parent = nullptr);

    // One text per imported setting that the page still shows at the file's value, in the order
    // minimum sliding area, minimum sliding depth, slip limits, search polygon.
    QStringList fromGszSettings() const;
    // Words, shows or hides the note.
    void refreshFromGszNote();

private:
    ProjectDocument &document_;
    QPointer<SearchPage> page_; // the window may take the page down first
};

} // namespace tarvelo
