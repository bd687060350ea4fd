#pragma once
// What every import of another program's file (.gsz, .tvd) does once the file is read and
// converted: ask to save, make the converted model the window's new untitled project as one
// whole-window undo step, and put the window back when the model will not load. The window
// serves it through ImportFileServices; each format reads its file, shows its own messages and
// words its own status and notes.
#include "document/ProjectState.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace tarvelo {

// What an import asks of the window.
class ImportFileServices {
public:
    virtual ~ImportFileServices() = default;
    virtual QWidget *window() = 0; // parent of the dialogs and message boxes
    virtual QString projectPath() = 0;
    virtual bool maybeSaveChanges(const QString &action) = 0;
    // The whole window as it is, kept as the state an undo or a failure returns to.
    virtual void captureStateBefore() = 0;
    // Puts the kept state back; may throw on a document it cannot read.
    virtual void restoreStateBefore() = 0;
    virtual void resetToFreshProject() = 0;
    virtual std::string projectToJsonString() = 0;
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

// How a project replacement ended: replaced, cancelled at the save question (neither field set),
// or refused with the sentence to show (the window is back as it was, or the sentence says not).
struct ImportOutcome {
    bool replaced = false;
    QString failure;
};

class ImportFileCommand {
public:
    explicit ImportFileCommand(ImportFileServices &services) : services_(services) {}

    // firstProject gives the open case's project text, asked once the fresh project is in place
    // (a format may build on it); cases gives the project's cases, asked once that text has
    // loaded. The step is named stepName.
    ImportOutcome replaceProject(const QString &fileName, const std::function<std::string()> &firstProject,
                                 const std::function<std::vector<AnalysisCase>()> &cases, const QString &stepName);

private:
    ImportFileServices &services_;
};

} // namespace tarvelo
