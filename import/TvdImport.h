#pragma once
// The legacy import command: a version-2.0 file read, converted and made the window's new,
// untitled project of one case, as one whole-window undo step, with its notes shown grouped.
// The window serves it through TvdImportServices.
#include "document/ProjectState.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace tarvelo {

// What the command asks of the window.
class TvdImportServices {
public:
    virtual ~TvdImportServices() = default;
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

class TvdImport {
public:
    explicit TvdImport(TvdImportServices &services) : services_(services) {}

    // Asks for a file, remembers its folder and imports it; nothing when none is chosen.
    void onImportTvd();
    // Every outcome is shown to the user.
    void importTvdFile(const QString &path);

private:
    void warn(const QString &text);

    TvdImportServices &services_;
};

} // namespace tarvelo
