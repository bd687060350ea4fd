#pragma once
// The project document: the records of the open case and the list of cases, the project JSON
// of both, snapshot undo and the modified flag. It signals what changed; views refresh from
// the signals.
#include "document/CaseInputsPrint.h"
#include "document/DocumentJson.h"
#include "document/DocumentSnapshot.h"
#include "document/ProjectJson.h"
#include "document/ProjectState.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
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
    ProjectState &edit() {
        ++recordsRevision_;
        return state_;
    }
    // Emits the change signal of each part, in the order view preferences, annotations,
    // materials, section, water, loads, reinforcement, analysis settings, cases.
    void notifyChanged(Parts parts);
    // The parts notifyChanged is sending the signals of (none outside it): a listener whose work a
    // later part's listener does again can leave it to that one.
    Parts partsBeingNotified() const { return partsBeingNotified_; }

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
    // (The open case's own lists are the editor's.) The caller's undo step records them with the
    // section.
    void applyRegionPositionChange(const RegionPositionChange &change);
    // Removes the open section's region at index with its soil and label place, and tells every
    // other case that the regions after it moved up.
    void eraseRegionAt(int index);
    // The open case's stored state becomes the project JSON of the open records; nothing while a
    // case loads.
    void captureCurrentCaseState();
    // The state of case index as it would load now: the open records for the open case, else its
    // stored state with the shared parts of the open records. Empty for an index out of range.
    std::string caseStateNow(int index) const;
    // caseStateNow of each index, the open records written once for all. A state that cannot be
    // made (no project) is empty, as is one out of range.
    std::vector<std::string> caseStatesNow(const std::vector<int> &indices) const;
    // Opens case index: its stored state with the shared parts of the open records becomes the
    // open records (signalled as a case's own state, not as an edit), and the state as loaded is
    // stored back. The open case's records are not stored first (see captureCurrentCaseState).
    // Throws ProjectFormatError, changing nothing, when the state is no project.
    void applyCaseState(int index);
    // The notes of the last document read on the case names it had to make unique.
    const QStringList &caseNamesMadeUnique() const { return caseNamesMadeUnique_; }
    // The case holds no result afterwards, and caseResultsDropped says so (its rows leave the
    // views). Emits casesChanged when it held one.
    void dropCaseResults(int index);
    // Voids the open case's result whatever its print says, for an edit that changes what the
    // result means: the F.S., the rows, the card details and the contour values go; the print, the
    // stamp and the mark of a result read from a file stay. Emits casesChanged when anything went.
    void invalidateCachedResults();

    // ---- Stored results and the inputs they belong to ----
    // The print of the inputs on screen, as a run takes it when it begins and ends; empty when it
    // cannot be taken.
    std::string runInputsNow() const;
    // At the end of a run for case index: when the case is open and runStartPrint is not empty but
    // the inputs changed since, its result is dropped and the answer is false (the run's result is
    // not kept). Otherwise the case's result is stamped with the print of its inputs as they would
    // load now, the time and this build, and becomes part of the last recorded state without an
    // undo step of its own. False for an index out of range.
    bool stampCaseResult(int index, const std::string &runStartPrint);
    // Drops every stored result whose print is empty or no longer that of its case's inputs (the
    // open case's on screen, every other's with the shared parts of the screen). Nothing while a
    // case loads. Emits casesChanged when a result went.
    void checkCaseResults();
    // After an edit of an input the solver reads: the open case's result is dropped unless the print
    // of the inputs on screen is still the stored one. Nothing while a step is applied or a case
    // loads.
    void onSolverInputEdited();
    // The cases whose stored result still has the print of their inputs as they would load now.
    std::vector<int> casesWithCurrentResults() const;
    // Stores, for each of cases, the print of its inputs as they would load now: after an edit
    // that renames but does not change the section, so that the edit alone drops no result.
    void restampInputsPrints(const std::vector<int> &cases);

    // ---- Project JSON ----
    std::string projectToJsonString() const;
    // While set, the open records' JSON is written once for each state of them and handed out again until the
    // records or the file path change (an edit() counts as a change whether or not it changes anything): a run
    // of many cases reads the same records as text several times a case (the case's stored state, the prints
    // of its inputs, the states it records, the check of the stored results). A caller that sets it keeps no
    // reference from edit() across a read of the text. Unsetting it lets the text go.
    void holdOpenRecordsText(bool hold);
    // Replaces the open case's records with those of a project JSON text and signals every part;
    // throws ProjectFormatError, changing nothing, when the text is not a project. A text without
    // display preferences keeps those shown.
    void loadProjectFromJsonString(const std::string &text);
    // What the last load that completed left to be shown: notes, warnings.
    const ProjectReadNotes &readNotes() const { return readNotes_; }
    // The document of all cases; the open case's stored state is brought up to date first. Every
    // caller asks for the details (the stored results); without them no case carries a result.
    std::string documentToJsonString(bool withDetails);
    // Replaces the cases and the open records with those of a document text (a plain project text
    // is one case). Rows and contour values kept in memory stay with the cases of the same name,
    // F.S. and method. Throws ProjectFormatError, changing nothing, when the text is neither.
    void loadDocumentFromJsonString(const std::string &text);
    // The same for a document already parsed with a limit on its nesting (json_depth::parseLimited):
    // what loadDocumentFromJsonString does with the text it is written to, without parsing it again.
    void loadDocumentFromJson(const nlohmann::json &document);

    // Where the stored results read from a document take their F.S. decimals from: the
    // preference as it is when the document is read (3 without a source).
    void setFsDecimalsSource(std::function<int()> source) { fsDecimals_ = std::move(source); }

    // ---- Project path, the saved-content key and the modified flag ----
    QString projectPath() const { return projectPath_; }
    void setProjectPath(const QString &path);
    // The file a document being written or read belongs to: set only while saving, opening or
    // putting back a whole-window state; empty otherwise.
    QString documentFilePath() const { return documentFilePath_; }
    void setDocumentFilePath(const QString &path) { documentFilePath_ = path; }
    bool isModified() const { return modified_; }
    // The saved-content key of the last save, open or new project (empty: never saved, so modified).
    const std::string &savedKey() const { return savedKey_.text(); }
    void setSavedKey(std::string key) { savedKey_ = SavedKey{std::move(key), nullptr}; }
    // The same as held: the key of a recorded state is taken only when it must be compared.
    const SavedKey &savedKeyAsHeld() const { return savedKey_; }
    void setSavedKey(SavedKey key) { savedKey_ = std::move(key); }
    // The modified flag from the last recorded state and the saved key; modifiedChanged when it changed.
    void refreshModified();
    // The current document becomes the state the next undo step starts from.
    void takeSnapshotBaseline();
    // The document as a write takes it now (the views' pending values go into the records first,
    // and stale results go), written when it is first read. The open case's stored state is left
    // as it is: whoever reads that stores it first (captureCurrentCaseState).
    std::shared_ptr<const DocumentSnapshot> recordState();
    // takeSnapshotBaseline, for operations that switched the open case themselves, so that the
    // switch is no undo step; nothing while a snapshot is applied or a case loads.
    void undoBaselineOnOpenCase();
    // The last recorded state counts as saved: the project is no longer modified.
    void markUnmodified();

    // ---- Snapshot undo ----
    void setUndoStack(QUndoStack *stack) { undoStack_ = stack; }
    QUndoStack *undoStack() const { return undoStack_; }
    // Records one undo step named stepName when the document differs from the last recorded
    // state; nothing while a snapshot is applied or a case is loading, and nothing of its own
    // while a step group is open (the group records the step).
    void pushSnapshotIfChanged(const QString &stepName);

    // One user action, one undo step. Opened before the action changes anything, a group holds
    // back the steps its edits record; when the outermost group closes, one step named after it
    // is recorded for all of them (none when the document is as it was), so that an undo never
    // lands between two parts of one action. Groups nest: the outermost names the step.
    class StepGroup {
    public:
        StepGroup(ProjectDocument &document, QString name);
        ~StepGroup();
        StepGroup(const StepGroup &) = delete;
        StepGroup &operator=(const StepGroup &) = delete;
        // Whether the open case's records differ from what they were when the outermost group
        // opened.
        bool recordsChanged() const;

    private:
        ProjectDocument &document_;
        QString name_;
        bool outermost_ = false;
    };
    // True while a step group is open and the open case's records are still what they were when
    // it opened: the action has changed nothing, so nothing it redraws may drop a result.
    bool unchangedInStepGroup() const;
    // Reloads the document from a recorded state (by undo and redo) and signals every part. A text
    // that does not load leaves everything as it was, is never the last recorded state, and is
    // reported by snapshotFailed; the answer is then false.
    bool applySnapshotForUndo(const std::shared_ptr<const DocumentSnapshot> &state);
    const std::string &lastSnapshot() const;
    // The last recorded state as held: the undo steps share it instead of copying it.
    std::shared_ptr<const std::string> sharedLastSnapshot() const;
    // A state recorded elsewhere (a whole-window step) becomes the last recorded state.
    void setLastSnapshot(std::shared_ptr<const std::string> text);
    void setLastSnapshot(std::shared_ptr<const DocumentSnapshot> state);
    // savedContentKey of the last recorded state, kept with that state.
    const std::string &lastSnapshotKey() const;
    // Whether key is that of the last recorded state, without keeping a copy of it.
    bool lastSnapshotHasKey(const std::string &key) const;

    // While set, the last recorded state that a stored result or undoBaselineOnOpenCase sets, and
    // an undo step recorded with another case open than the last recorded state's, are kept as the
    // records they are written from, and written when first read (an undo or redo that goes to
    // one, the last recorded state read): a run of many cases records several states a case and
    // may never read them. What the writing changes in the document (the open case's stored state
    // included) happens at once either way. Unsetting it brings the modified flag to the last step
    // recorded, as each step would have.
    void setDeferredBaselines(bool defer);

    // ---- Views that follow the records ----
    // Runs a view's refresh now or, while refreshes are held (a run of many cases, whose window is
    // not painted case by case), once when the hold ends, from the records as they are then: a
    // refresh of the same view and name asked for again while held waits as one.
    void refreshView(QObject *view, const char *name, std::function<void()> refresh);
    void holdViewRefreshes(bool hold);

    // True while a recorded state is being applied.
    bool applyingSnapshot() const { return applyingSnapshot_; }
    void setApplyingSnapshot(bool applying) { applyingSnapshot_ = applying; }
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
    // Case index (named name) lost its result; views holding its rows let them go.
    void caseResultsDropped(int index, const QString &name);
    void modifiedChanged(bool modified);
    void projectPathChanged(const QString &path);
    // An undo or redo could not load its state; sentence says so for the status line.
    void snapshotFailed(const QString &sentence);
    // An undo or redo loaded its state: the records are that state's, and views that show stored
    // results (the document load does not) show the open case's again.
    void snapshotApplied();

private:
    void replaceState(ProjectState state);
    // The cases and the open records of a document read.
    void takeDocumentRead(DocumentRead read);
    // The document with details becomes the last recorded state, now or deferred, and the state the
    // undo steps next to it hold.
    void takeResultBaseline();
    void carryBaselineIntoSteps();
    // The document as a write takes it now, written when first read; the open case's stored
    // state is taken at once, as a write takes it.
    std::shared_ptr<const DocumentSnapshot> recordStateToWriteLater();
    // The modified flag from a recorded state and the saved key; modifiedChanged when it changed.
    void refreshModifiedFrom(const std::shared_ptr<const DocumentSnapshot> &state);
    // The document as a write takes it, after the views' pending values and the stale results.
    // When openText is given, the open records' JSON is written once for the check and the caller,
    // and left empty when the check dropped a result (its views may have changed the records).
    DocumentContent contentToWrite(std::string *openText = nullptr);
    // checkCaseResults with the open records' JSON already written (screen), or written here when
    // null. True when a result was dropped.
    bool checkCaseResultsAgainst(const std::string *screen);
    // The open case's stored state becomes text, as captureCurrentCaseState makes it.
    void storeOpenCaseState(std::string text);
    // Whether the open case's state may be stored now: a valid open case, and no case loading.
    bool openCaseStorable() const;
    // documentToJsonString; with withKey, the document's savedContentKey is written into the key buffer (no state
    // holds it until one is made of the text).
    DocumentTexts writeDocument(bool withDetails, bool withKey);
    // Clears case index's result and signals caseResultsDropped, without casesChanged.
    void dropResult(int index);
    // The file the document is written for or read from: the one being saved or opened, else the
    // project's own.
    QString filePath() const { return documentFilePath_.isEmpty() ? projectPath_ : documentFilePath_; }

    ProjectState state_;
    // Counts every hand-out of the records for an edit and every replacement of them.
    quint64 recordsRevision_ = 0;
    // The open records' JSON as written last while held, with what it was written of.
    struct HeldOpenText {
        quint64 revision = 0;
        QString path;
        std::string text;
    };
    bool holdOpenText_ = false;
    mutable std::optional<HeldOpenText> heldOpenText_;
    std::vector<AnalysisCase> cases_;
    // The contour values of results that a load replaced. No document text holds them, so the
    // state an undo or redo brings back names its result but not its contour; they are found here
    // by what identifies a result (its F.S., method and inputs print), the most recent last.
    struct KeptContour {
        double criticalFs = 0.0;
        QString method;
        std::string inputsPrint;
        std::vector<slope_stability::CentreGridFs> grids;
    };
    std::vector<KeptContour> keptContours_;
    void keepContoursOf(const std::vector<AnalysisCase> &cases);
    void restoreKeptContours(std::vector<AnalysisCase> &cases) const;
    // The last inputs print the result check took of each stored case, with what it was taken
    // of: a case whose own state and the screen's shared parts are unchanged has the same print,
    // which is not worked out again (a batch checks every case once or more per case it runs).
    struct CheckedPrint {
        std::string state;
        std::string sharedKey;
        std::string print;
    };
    std::vector<CheckedPrint> checkedPrints_;
    // The last screen (the open records' JSON) whose inputs prints or shared-parts key were asked
    // for, with those taken of it: a run takes the screen's print when it begins and ends, and its
    // stamp, the state it records and the check of the results read the same screen again. Each is
    // worked out when first asked for, from the text itself, so that a screen of other text starts
    // afresh.
    struct ScreenPrint {
        std::string screen;
        bool sharedKeyTaken = false;
        std::optional<std::string> sharedKey; // none: the screen is not JSON
        // Both prints, taken together: a run's stamp asks for both of the same screen.
        std::optional<CaseInputsPrints> prints;
    };
    mutable std::optional<ScreenPrint> screenPrint_;
    ScreenPrint &screenPrintOf(const std::string &screen) const;
    // caseInputsPrint of screen (empty when it cannot be taken), as held for the last screen.
    std::string screenInputsPrint(const std::string &screen, bool forStoredResult) const;
    // sharedPartsKey of screen, as held for the last screen; none when screen is not JSON.
    const std::optional<std::string> &screenSharedKey(const std::string &screen) const;
    int openCaseIndex_ = 0;
    QStringList caseNamesMadeUnique_;
    std::function<int()> fsDecimals_;
    QString projectPath_;
    QString documentFilePath_;
    bool modified_ = false;
    ProjectReadNotes readNotes_;
    // Never null; before the first recorded state, an empty text.
    std::shared_ptr<const DocumentSnapshot> lastSnapshot_ =
        std::make_shared<const DocumentSnapshot>(std::shared_ptr<const std::string>());
    bool deferBaselines_ = false;
    // The long lists' texts of the last project or document written: an edit's undo step writes the whole document
    // again, and a run reads the open records as text several times.
    std::shared_ptr<DocumentTextCache> textCache_ = std::make_shared<DocumentTextCache>();
    // The last key written, written over by the next one.
    std::shared_ptr<SavedKeyBuffer> keyBuffer_ = std::make_shared<SavedKeyBuffer>();
    // The last undo step recorded unwritten while deferred: the modified flag waits for it.
    std::shared_ptr<const DocumentSnapshot> stepWhileDeferred_;
    SavedKey savedKey_;
    QUndoStack *undoStack_ = nullptr;
    struct HeldRefresh {
        QPointer<QObject> view;
        const char *name;
        std::function<void()> refresh;
    };
    std::vector<HeldRefresh> heldRefreshes_;
    bool refreshesHeld_ = false;
    bool applyingSnapshot_ = false;
    bool loadingCase_ = false;
    Parts partsBeingNotified_;
    // The open step groups, and the open records' JSON when the outermost opened.
    int stepGroupDepth_ = 0;
    std::string recordsAtStepGroup_;
};

} // namespace tarvelo

Q_DECLARE_OPERATORS_FOR_FLAGS(tarvelo::ProjectDocument::Parts)
