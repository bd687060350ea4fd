#pragma once
// The project file commands of the File menu (New, Open, Save, Save As) and the question asked
// before a project is closed or replaced. The window serves them its whole-window steps through
// ProjectFileServices; the commands own their dialogs and their status-line reports.
#include "app/WindowState.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace tarvelo {

class ProjectDocument;
class StatusLine;

// What the file commands ask of the window.
class ProjectFileServices {
public:
    virtual ~ProjectFileServices() = default;
    virtual QWidget *window() = 0; // parent of the dialogs and message boxes
    virtual StatusLine *statusLine() = 0;
    // Finishes an edit still being typed and records it as a step (MainWindow::commitPendingEdits).
    virtual void commitPendingEdits() = 0;
    virtual WindowState captureWindowState() = 0;
    virtual void applyWindowState(const WindowState &state) = 0;
    virtual void resetToFreshProject() = 0;
    virtual void pushWholeWindowStep(const QString &stepName, const WindowState &before, bool markSaved) = 0;
    virtual void updateWindowTitle() = 0;
    virtual void clearResultRows() = 0;
    // The open case's result as taken back from a file: rows, summary, surface and tabs.
    virtual void showOpenCaseResults() = 0;
};

// A child of the window; not a Q_OBJECT, so that its texts keep the window's translation context.
class ProjectFiles : public QObject {
public:
    ProjectFiles(ProjectDocument &document, std::unique_ptr<ProjectFileServices> services, QObject *parent);
    ~ProjectFiles() override;

    // Opens a project file as one whole-window step "Open project"; on false, *error (when given)
    // holds the reason and the window shows the project it showed before.
    bool openProjectFile(const QString &path, QString *error);
    // Save (saveAs false, with a file) or Save As, of the project with the edit still being typed
    // finished; true when the project was written.
    bool saveProjectAsking(bool saveAs);
    // Writes the project to path; a failure is shown in "Save Project Failed" and changes nothing.
    bool writeProjectToPath(const QString &path);
    // Asks before an existing file is written over.
    bool confirmReplace(const QString &path);
    // Before the project is closed or replaced: records an edit still being typed, then asks to
    // save a modified project. action fits "before %1" ("closing"). True when the caller may go on.
    bool maybeSaveChanges(const QString &action);
    // Finishes an edit still being typed and records it, for the file commands beside these (the
    // material library's) before they read the document.
    void commitPendingEdits() { services_->commitPendingEdits(); }

    // The File menu's commands.
    void onNewProject();
    void onOpenProject();
    void onSaveProject();      // Save As
    void onSaveProjectQuick(); // Save

private:
    QString tr(const char *text) const;

    ProjectDocument &document_;
    std::unique_ptr<ProjectFileServices> services_;
    bool resultsNotStoredSaid_ = false; // a save has said that results stay out of the file
};

} // namespace tarvelo
