#pragma once
// The project document: the records of the open case and the list of cases, the project JSON
// of both, snapshot undo and the modified flag. It signals what changed; views refresh from
// the signals.
#include "document/ProjectJson.h"
#include "document/ProjectState.h"

#include <QFlags>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QUndoStack;

namespace tarvelo {

class ProjectDocument : public QObject {
    Q_OBJECT

public:
    // The parts of the open case's records, for notifyChanged.
    enum Part {
        Section = 0x1,     // points, regions, their material references and label offsets
        Materials = 0x2,   // the material library
        Annotations = 0x4, // text labels and arrows
        ViewPrefs = 0x8,   // the axis origin
        Cases = 0x10,      // the list of cases (not the open case's records)
        Water = 0x20,      // the pore-pressure condition, ru, the water table and the tension crack
        Loads = 0x40,      // live loads and the seismic coefficients
        Reinforcement = 0x80,
        AnalysisSettings = 0x100, // direction, slices, slip surface and result-view choices
    };
    Q_DECLARE_FLAGS(Parts, Part)

    explicit ProjectDocument(QObject *parent = nullptr);
    ~ProjectDocument() override;

    // ---- The open case's records ----
    const ProjectState &state() const { return state_; }
    // Access for an edit. Once the edit is complete, say what it changed with notifyChanged.
    ProjectState &edit() { return state_; }
    // Emits the change signal of each part, in the order view preferences, annotations,
    // materials, section, water, loads, reinforcement, analysis settings, cases.
    void notifyChanged(Parts parts);

    // ---- Cases ----
    const std::vector<AnalysisCase> &cases() const { return cases_; }
    int openCaseIndex() const { return openCaseIndex_; }
    // Access for an edit of the list; say so with notifyChanged(Cases) when it is complete.
    std::vector<AnalysisCase> &editCases() { return cases_; }
    // Replaces the list of cases, with the open records counted as case openIndex's. Emits casesChanged.
    void setCases(std::vector<AnalysisCase> cases, int openIndex);
    // One case of this name holding the open records, and open. Emits casesChanged.
    void startSingleCase(const QString &name);
    // Emits casesChanged when the tick changed.
    void setCaseTicked(int index, bool ticked);
    // Moves a case in the list; the open case stays open wherever it went. Emits casesChanged
    // when a case moved (the caller records the undo step).
    void moveCase(int from, int to);
    // An edit of the inputs makes the open case's result stale. Emits casesChanged when there
    // was one.
    void clearOpenCaseResults();
    // Keeps every other case's stored region values in step with the regions of the section:
    // the cases hold them by position, so an erased, split or reordered region must move in each.
    // (The open case's own lists are the editor's.)
    void applyRegionPositionChange(const RegionPositionChange &change);

    // ---- Project JSON ----
    std::string projectToJsonString() const;
    // Replaces the open case's records with those of a project JSON text and signals every part;
    // throws ProjectFormatError, changing nothing, when the text is not a project. A text without
    // display preferences keeps those shown.
    void loadProjectFromJsonString(const std::string &text);
    // What the last load that completed left to be shown: notes, warnings.
    const ProjectReadNotes &readNotes() const { return readNotes_; }
    // The document of all cases; the open case's stored state is brought up to date first.
    std::string documentToJsonString(bool withResults);
    // Replaces the cases and the open records with those of a document text (or the open records
    // only, for a plain project text); results kept in memory stay with the cases of the same name
    // and F.S. Throws ProjectFormatError, changing nothing, when the text is neither.
    void loadDocumentFromJsonString(const std::string &text);

    // ---- Project path and the modified flag ----
    QString projectPath() const { return projectPath_; }
    void setProjectPath(const QString &path);
    bool isModified() const { return modified_; }
    // The current document becomes the state the next undo step starts from.
    void takeSnapshotBaseline();
    // The last recorded state counts as saved: the project is no longer modified.
    void markUnmodified();

    // ---- Snapshot undo ----
    void setUndoStack(QUndoStack *stack) { undoStack_ = stack; }
    QUndoStack *undoStack() const { return undoStack_; }
    // Records one undo step named stepName when the document differs from the last recorded
    // state; nothing while a snapshot is applied or a case is loading.
    void pushSnapshotIfChanged(const QString &stepName);
    // Reloads the document from a recorded state (by undo and redo) and signals every part.
    void applySnapshotForUndo(const std::string &text);
    const std::string &lastSnapshot() const { return lastSnapshot_; }

    // True while a recorded state is being applied.
    bool applyingSnapshot() const { return applyingSnapshot_; }
    // True while the records are replaced by a case's own state (loading, undo, case switching):
    // views refresh, but nothing of that counts as an edit.
    bool loadingCase() const { return loadingCase_; }
    void setLoadingCase(bool loading) { loadingCase_ = loading; }

Q_SIGNALS:
    void sectionChanged();
    void materialsChanged();
    void annotationsChanged();
    void viewPrefsChanged();
    // The open case's text is about to be taken: records that views keep only in their widgets
    // (the display preferences) are to be written now. Not while a state is being loaded.
    void openCaseStoring();
    void casesChanged();
    void waterChanged();
    void loadsChanged();
    void reinforcementChanged();
    void analysisSettingsChanged();
    // Another case is open: index is its position in the list.
    void caseSwitched(int index);
    void modifiedChanged(bool modified);
    void projectPathChanged(const QString &path);

private:
    void replaceState(ProjectState state);
    void refreshModified();

    ProjectState state_;
    std::vector<AnalysisCase> cases_;
    int openCaseIndex_ = 0;
    QString projectPath_;
    bool modified_ = false;
    ProjectReadNotes readNotes_;
    std::string lastSnapshot_;
    std::string savedSnapshot_;
    QUndoStack *undoStack_ = nullptr;
    bool applyingSnapshot_ = false;
    bool loadingCase_ = false;
};

} // namespace tarvelo

Q_DECLARE_OPERATORS_FOR_FLAGS(tarvelo::ProjectDocument::Parts)
