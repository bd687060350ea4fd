#include "document/ProjectDocument.h"

#include "document/CaseInputsPrint.h"
#include "document/ProjectSnapshotCommand.h"
#include "document/SavedResults.h"
#include "document/SharedParts.h"

#include <QDateTime>
#include <QScopedValueRollback>
#include <QUndoStack>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace tarvelo {

ProjectDocument::ProjectDocument(QObject *parent) : QObject(parent) {}

ProjectDocument::~ProjectDocument() = default;

void ProjectDocument::notifyChanged(Parts parts) {
    const QScopedValueRollback notifying(partsBeingNotified_, parts);
    if (parts.testFlag(ViewPrefs))
        Q_EMIT viewPrefsChanged();
    if (parts.testFlag(Annotations))
        Q_EMIT annotationsChanged();
    if (parts.testFlag(Materials))
        Q_EMIT materialsChanged();
    if (parts.testFlag(Section))
        Q_EMIT sectionChanged();
    if (parts.testFlag(Water))
        Q_EMIT waterChanged();
    if (parts.testFlag(Loads))
        Q_EMIT loadsChanged();
    if (parts.testFlag(Reinforcement))
        Q_EMIT reinforcementChanged();
    if (parts.testFlag(AnalysisSettings))
        Q_EMIT analysisSettingsChanged();
    if (parts.testFlag(Cases))
        Q_EMIT casesChanged();
}

// ---------------------------------------------------------------------------------------------
// Cases

void ProjectDocument::setCases(std::vector<AnalysisCase> cases, int openIndex) {
    cases_ = std::move(cases);
    openCaseIndex_ = openIndex;
    Q_EMIT casesChanged();
}

void ProjectDocument::startSingleCase(const QString &name) {
    AnalysisCase first;
    first.name = name;
    first.checked = true;
    first.state = projectToJsonString();
    // Moved, not copied: the state runs to megabytes, and keeps the room its text was written with.
    std::vector<AnalysisCase> cases;
    cases.push_back(std::move(first));
    setCases(std::move(cases), 0);
}

void ProjectDocument::setCaseTicked(int index, bool ticked) {
    if (index < 0 || index >= int(cases_.size()) || cases_[std::size_t(index)].checked == ticked)
        return;
    cases_[std::size_t(index)].checked = ticked;
    Q_EMIT casesChanged();
}

void ProjectDocument::moveCase(int from, int to) {
    const int count = int(cases_.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    const AnalysisCase moving = cases_[std::size_t(from)];
    cases_.erase(cases_.begin() + from);
    cases_.insert(cases_.begin() + to, moving);
    if (openCaseIndex_ == from)
        openCaseIndex_ = to;
    else if (from < openCaseIndex_ && to >= openCaseIndex_)
        --openCaseIndex_;
    else if (from > openCaseIndex_ && to <= openCaseIndex_)
        ++openCaseIndex_;
    Q_EMIT casesChanged();
}

void ProjectDocument::clearOpenCaseResults() {
    if (openCaseIndex_ < 0 || openCaseIndex_ >= int(cases_.size()))
        return;
    AnalysisCase &open = cases_[std::size_t(openCaseIndex_)];
    if (!open.criticalFs && open.resultRows.empty())
        return;
    open.clearResult();
    Q_EMIT casesChanged();
}

void ProjectDocument::applyRegionPositionChange(const RegionPositionChange &change) {
    for (std::size_t k = 0; k < cases_.size(); ++k) {
        if (int(k) != openCaseIndex_)
            applyRegionPositionChangeToState(cases_[k].state, change);
    }
}

void ProjectDocument::eraseRegionAt(int index) {
    if (index < 0 || index >= int(state_.regions.size()))
        return;
    ++recordsRevision_;
    state_.regions.erase(state_.regions.begin() + index);
    if (index < int(state_.regionMaterialIds.size()))
        state_.regionMaterialIds.erase(state_.regionMaterialIds.begin() + index);
    if (index < int(state_.labelOffsets.size()))
        state_.labelOffsets.erase(state_.labelOffsets.begin() + index);
    RegionPositionChange change;
    change.kind = RegionPositionChange::Erase;
    change.index = index;
    applyRegionPositionChange(change);
}

bool ProjectDocument::openCaseStorable() const {
    return !loadingCase_ && openCaseIndex_ >= 0 && openCaseIndex_ < int(cases_.size());
}

void ProjectDocument::captureCurrentCaseState() {
    if (openCaseStorable())
        cases_[std::size_t(openCaseIndex_)].state = projectToJsonString();
}

void ProjectDocument::storeOpenCaseState(std::string text) {
    if (openCaseStorable())
        cases_[std::size_t(openCaseIndex_)].state = std::move(text);
}

std::string ProjectDocument::caseStateNow(int index) const {
    if (index < 0 || index >= int(cases_.size()))
        return {};
    if (index == openCaseIndex_)
        return projectToJsonString();
    return mergeSharedIntoCaseState(cases_[std::size_t(index)].state, projectToJsonString());
}

std::vector<std::string> ProjectDocument::caseStatesNow(const std::vector<int> &indices) const {
    std::vector<std::string> states(indices.size());
    std::optional<std::string> open;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const int index = indices[k];
        if (index < 0 || index >= int(cases_.size()))
            continue;
        try {
            if (!open)
                open = projectToJsonString();
            states[k] =
                index == openCaseIndex_ ? *open : mergeSharedIntoCaseState(cases_[std::size_t(index)].state, *open);
        } catch (const nlohmann::json::exception &) {
        }
    }
    return states;
}

void ProjectDocument::applyCaseState(int index) {
    if (index < 0 || index >= int(cases_.size()))
        return;
    std::string prepared;
    try {
        prepared = mergeSharedIntoCaseState(cases_[std::size_t(index)].state, projectToJsonString());
    } catch (const nlohmann::json::exception &) {
        throw ProjectFormatError("The inputs of case " + std::to_string(index + 1) + " are not a valid project.");
    }
    ProjectReadContext context;
    context.previous = &state_;
    context.projectPath = filePath();
    ProjectReadNotes notes;
    ProjectState loaded = projectFromJsonString(prepared, context, &notes);
    readNotes_ = notes;
    {
        const QScopedValueRollback loading(loadingCase_, true);
        replaceState(std::move(loaded));
    }
    openCaseIndex_ = index;
    const std::string loadedText = projectToJsonString();
    cases_[std::size_t(index)].state = loadedText;
    checkCaseResultsAgainst(&loadedText);
    Q_EMIT casesChanged();
    Q_EMIT caseSwitched(index);
}

void ProjectDocument::dropCaseResults(int index) {
    if (index < 0 || index >= int(cases_.size()))
        return;
    const bool held = cases_[std::size_t(index)].hasResult();
    dropResult(index);
    if (held)
        Q_EMIT casesChanged();
}

void ProjectDocument::dropResult(int index) {
    AnalysisCase &entry = cases_[std::size_t(index)];
    const QString name = entry.name;
    entry.clearResult();
    // Rows the views still show go even when the case held none: they are the case's.
    Q_EMIT caseResultsDropped(index, name);
}

void ProjectDocument::invalidateCachedResults() {
    if (openCaseIndex_ < 0 || openCaseIndex_ >= int(cases_.size()))
        return;
    AnalysisCase &open = cases_[std::size_t(openCaseIndex_)];
    const bool held = open.hasResult() || !open.centreGridFs.empty();
    open.criticalFs.reset();
    open.criticalFsMethod.clear();
    open.resultRows.clear();
    open.gleChoiceLine.clear();
    // The contours are drawn from these whenever they are refreshed: left here, they would bring
    // the voided result back on the section.
    open.centreGridFs.clear();
    open.clearResultDetails();
    if (held)
        Q_EMIT casesChanged();
}

// ---------------------------------------------------------------------------------------------
// Stored results and the inputs they belong to

namespace {

// A print that cannot be taken is empty, which no stored print matches.
std::string printOf(const std::function<std::string()> &state, bool forStoredResult) {
    try {
        return caseInputsPrint(state(), forStoredResult);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

ProjectDocument::ScreenPrint &ProjectDocument::screenPrintOf(const std::string &screen) const {
    if (!screenPrint_ || screenPrint_->screen != screen) {
        screenPrint_.emplace();
        screenPrint_->screen = screen;
    }
    return *screenPrint_;
}

std::string ProjectDocument::screenInputsPrint(const std::string &screen, bool forStoredResult) const {
    ScreenPrint &held = screenPrintOf(screen);
    if (!held.prints) {
        // The screen is almost always the records' text just written: its prints are then taken from the records,
        // without reading megabytes of text back. Any other text is read.
        bool ofRecords = false;
        try {
            ofRecords = tarvelo::projectToJsonString(state_, filePath(), *textCache_) == screen;
        } catch (const std::exception &) {
        }
        held.prints = ofRecords ? caseInputsPrints(state_, filePath(), *textCache_) : caseInputsPrints(screen);
    }
    return forStoredResult ? held.prints->stored : held.prints->run;
}

const std::optional<std::string> &ProjectDocument::screenSharedKey(const std::string &screen) const {
    ScreenPrint &held = screenPrintOf(screen);
    if (!held.sharedKeyTaken) {
        try {
            held.sharedKey = sharedPartsKey(screen);
        } catch (const nlohmann::json::exception &) {
        }
        held.sharedKeyTaken = true;
    }
    return held.sharedKey;
}

std::string ProjectDocument::runInputsNow() const {
    std::string screen;
    try {
        screen = projectToJsonString();
    } catch (const std::exception &) {
        return {};
    }
    return screenInputsPrint(screen, false);
}

bool ProjectDocument::stampCaseResult(int index, const std::string &runStartPrint) {
    if (index < 0 || index >= int(cases_.size()))
        return false;
    // The open case's state now is the screen's, which both prints read: it is written once, and
    // its prints are those of the screen.
    std::optional<std::string> stateNow;
    const auto caseState = [this, index, &stateNow] {
        if (!stateNow)
            stateNow = caseStateNow(index);
        return *stateNow;
    };
    const auto printNow = [&](bool forStoredResult) {
        if (index != openCaseIndex_)
            return printOf(caseState, forStoredResult);
        std::string screen;
        try {
            screen = caseState();
        } catch (const std::exception &) {
            return std::string();
        }
        return screenInputsPrint(screen, forStoredResult);
    };
    if (index == openCaseIndex_ && !runStartPrint.empty() && printNow(false) != runStartPrint) {
        dropCaseResults(index);
        return false;
    }
    AnalysisCase &entry = cases_[std::size_t(index)];
    entry.inputsPrint = printNow(true);
    entry.computedAt = QDateTime::currentDateTime().toString(Qt::ISODate);
    entry.computedBuild = QString::fromLatin1(kBuildId);
    entry.fromFile = false;
    // The card details belong to the run that is being stored; the run completes them afterwards.
    // The warnings stay: the results table sets them right after this.
    entry.slidingMass.reset();
    entry.deepestSlice.reset();
    entry.surfaceEnds.reset();
    entry.fullLog.clear();
    const bool withFs = entry.criticalFs.has_value();
    Q_EMIT casesChanged();
    // A result is no edit: the next step starts from the document that holds it.
    if (withFs && !applyingSnapshot_)
        takeResultBaseline();
    return true;
}

void ProjectDocument::checkCaseResults() {
    checkCaseResultsAgainst(nullptr);
}

bool ProjectDocument::checkCaseResultsAgainst(const std::string *written) {
    if (loadingCase_ || cases_.empty())
        return false;
    bool dropped = false;
    std::string writtenHere;
    const std::string *screen = written;
    checkedPrints_.resize(cases_.size());
    for (std::size_t k = 0; k < cases_.size(); ++k) {
        AnalysisCase &entry = cases_[k];
        if (!entry.hasResult()) {
            entry.inputsPrint.clear();
            continue;
        }
        if (!screen) {
            writtenHere = projectToJsonString();
            screen = &writtenHere;
        }
        std::string now;
        if (int(k) == openCaseIndex_) {
            now = screenInputsPrint(*screen, true);
        } else {
            // A stored case's print changes only with its own state or the screen's shared parts.
            const std::optional<std::string> &sharedKey = screenSharedKey(*screen);
            CheckedPrint &checked = checkedPrints_[k];
            if (!sharedKey || checked.sharedKey != *sharedKey || checked.state != entry.state) {
                checked.print = printOf([&] { return mergeSharedIntoCaseState(entry.state, *screen); }, true);
                checked.state = entry.state;
                checked.sharedKey = sharedKey.value_or(std::string());
            }
            now = checked.print;
        }
        if (entry.inputsPrint.empty() || entry.inputsPrint != now) {
            dropResult(int(k));
            dropped = true;
        }
    }
    if (dropped)
        Q_EMIT casesChanged();
    return dropped;
}

void ProjectDocument::onSolverInputEdited() {
    if (applyingSnapshot_ || loadingCase_ || openCaseIndex_ < 0 || openCaseIndex_ >= int(cases_.size()))
        return;
    AnalysisCase &open = cases_[std::size_t(openCaseIndex_)];
    if (!open.hasResult())
        return;
    std::string print;
    try {
        print = screenInputsPrint(projectToJsonString(), true);
    } catch (const std::exception &) {
    }
    if (print == open.inputsPrint)
        return;
    dropCaseResults(openCaseIndex_);
}

std::vector<int> ProjectDocument::casesWithCurrentResults() const {
    std::vector<int> current;
    for (std::size_t k = 0; k < cases_.size(); ++k) {
        const std::string &stored = cases_[k].inputsPrint;
        if (!stored.empty() && stored == printOf([this, k] { return caseStateNow(int(k)); }, true))
            current.push_back(int(k));
    }
    return current;
}

void ProjectDocument::restampInputsPrints(const std::vector<int> &cases) {
    for (int index : cases) {
        if (index >= 0 && index < int(cases_.size()))
            cases_[std::size_t(index)].inputsPrint = printOf([this, index] { return caseStateNow(index); }, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Project JSON

std::string ProjectDocument::projectToJsonString() const {
    // The long lists' texts are kept from the last write while their values stay the same: a run reads the records
    // as text several times, and an edit changes a few of their points.
    if (!holdOpenText_)
        return tarvelo::projectToJsonString(state_, filePath(), *textCache_);
    const QString path = filePath();
    if (!heldOpenText_ || heldOpenText_->revision != recordsRevision_ || heldOpenText_->path != path) {
        // Written before it is held: a state that cannot be written holds nothing.
        std::string text = tarvelo::projectToJsonString(state_, path, *textCache_);
        heldOpenText_ = HeldOpenText{recordsRevision_, path, std::move(text)};
    }
    return heldOpenText_->text;
}

void ProjectDocument::holdOpenRecordsText(bool hold) {
    holdOpenText_ = hold;
    heldOpenText_.reset();
}

void ProjectDocument::replaceState(ProjectState state) {
    ++recordsRevision_;
    state_ = std::move(state);
    notifyChanged(ViewPrefs | Annotations | Materials | Section | Water | Loads | Reinforcement | AnalysisSettings);
}

void ProjectDocument::loadProjectFromJsonString(const std::string &text) {
    ProjectReadContext context;
    context.previous = &state_;
    context.projectPath = filePath();
    ProjectReadNotes notes;
    ProjectState state = projectFromJsonString(text, context, &notes);
    readNotes_ = notes;
    replaceState(std::move(state));
}

DocumentContent ProjectDocument::contentToWrite(std::string *openText) {
    if (!applyingSnapshot_ && !loadingCase_)
        Q_EMIT openCaseStoring();
    if (openText) {
        *openText = projectToJsonString();
        if (checkCaseResultsAgainst(openText))
            openText->clear();
    } else {
        checkCaseResults();
    }
    DocumentContent content;
    // Without the contour values, which no text holds: a recorded state may keep this copy long
    // after it was taken, and a run of many cases takes several a case. Nor with the open case's
    // stored state, which the writer replaces by the open records: it runs to megabytes for a
    // surveyed section, and every edit's undo step takes this copy.
    content.cases.reserve(cases_.size());
    for (std::size_t k = 0; k < cases_.size(); ++k) {
        AnalysisCase &entry = cases_[k];
        const bool open = int(k) == openCaseIndex_;
        std::vector<slope_stability::CentreGridFs> grids = std::move(entry.centreGridFs);
        std::string state = open ? std::move(entry.state) : std::string();
        content.cases.push_back(entry);
        if (open)
            entry.state = std::move(state);
        entry.centreGridFs = std::move(grids);
    }
    content.openCaseIndex = openCaseIndex_;
    content.open = state_;
    content.projectPath = filePath();
    return content;
}

std::string ProjectDocument::documentToJsonString(bool withDetails) {
    return writeDocument(withDetails, false).document;
}

DocumentTexts ProjectDocument::writeDocument(bool withDetails, bool withKey) {
    const DocumentContent content = contentToWrite();
    // The open case's stored state is taken from the tree the document is written from, so that
    // the records are turned into JSON once.
    const bool capture = openCaseStorable();
    DocumentTexts texts;
    // The state and the key are written over the ones they replace: megabytes written into fresh memory cost many
    // times the copy (an undo step is recorded at every edit).
    if (capture)
        texts.openState = std::move(cases_[std::size_t(openCaseIndex_)].state);
    if (withKey) {
        // The saved state's key is compared with every state that follows: it is not written over.
        if (savedKey_.state)
            savedKey_.state->keepKeyFromBuffer();
        keyBuffer_->holder = nullptr;
        texts.key = std::move(keyBuffer_->text);
    }
    try {
        documentToJsonTexts(content, withDetails, capture, withKey, *textCache_, texts);
    } catch (...) {
        captureCurrentCaseState();
        throw;
    }
    if (capture)
        cases_[std::size_t(openCaseIndex_)].state = std::move(texts.openState);
    if (withKey)
        keyBuffer_->text = std::move(texts.key);
    return texts;
}

namespace {

// What a case's rows were before a document was loaded over them: the document carries no
// contour values, and an undo must not lose the rows of a result it brings back.
struct KeptRows {
    QString name;
    std::optional<double> criticalFs;
    QString criticalFsMethod;
    std::vector<ResultRow> rows;
    QString gleChoiceLine;
    std::vector<slope_stability::CentreGridFs> centreGridFs;
};

bool sameResult(const KeptRows &kept, const AnalysisCase &entry) {
    return kept.name == entry.name && kept.criticalFs && entry.criticalFs && *kept.criticalFs == *entry.criticalFs &&
           kept.criticalFsMethod == entry.criticalFsMethod;
}

} // namespace

void ProjectDocument::loadDocumentFromJsonString(const std::string &text) {
    ProjectReadContext context;
    context.projectPath = filePath();
    takeDocumentRead(documentFromJsonString(text, context, fsDecimals_ ? fsDecimals_() : 3));
}

void ProjectDocument::loadDocumentFromJson(const nlohmann::json &document) {
    ProjectReadContext context;
    context.projectPath = filePath();
    takeDocumentRead(documentFromJson(document, context, fsDecimals_ ? fsDecimals_() : 3));
}

namespace {

// Results of this many runs keep their contours across loads: a search's grids run to tens of
// kilobytes, and the undo history has no limit.
constexpr std::size_t kKeptContours = 64;

bool sameContourResult(double criticalFs, const QString &method, const std::string &inputsPrint,
                       const AnalysisCase &entry) {
    return entry.criticalFs && *entry.criticalFs == criticalFs && entry.criticalFsMethod == method &&
           entry.inputsPrint == inputsPrint;
}

} // namespace

void ProjectDocument::keepContoursOf(const std::vector<AnalysisCase> &cases) {
    for (const AnalysisCase &entry : cases) {
        // A result without a print cannot be told from another one.
        if (!entry.criticalFs || entry.centreGridFs.empty() || entry.inputsPrint.empty())
            continue;
        keptContours_.erase(std::remove_if(keptContours_.begin(), keptContours_.end(),
                                           [&entry](const KeptContour &kept) {
                                               return sameContourResult(kept.criticalFs, kept.method, kept.inputsPrint,
                                                                        entry);
                                           }),
                            keptContours_.end());
        keptContours_.push_back({*entry.criticalFs, entry.criticalFsMethod, entry.inputsPrint, entry.centreGridFs});
    }
    if (keptContours_.size() > kKeptContours)
        keptContours_.erase(keptContours_.begin(),
                            keptContours_.begin() + std::ptrdiff_t(keptContours_.size() - kKeptContours));
}

void ProjectDocument::restoreKeptContours(std::vector<AnalysisCase> &cases) const {
    for (AnalysisCase &entry : cases) {
        if (!entry.criticalFs || !entry.centreGridFs.empty() || entry.inputsPrint.empty())
            continue;
        const auto kept =
            std::find_if(keptContours_.rbegin(), keptContours_.rend(), [&entry](const KeptContour &contour) {
                return sameContourResult(contour.criticalFs, contour.method, contour.inputsPrint, entry);
            });
        if (kept != keptContours_.rend())
            entry.centreGridFs = kept->grids;
    }
}

void ProjectDocument::takeDocumentRead(DocumentRead read) {
    keepContoursOf(cases_);
    std::vector<KeptRows> kept;
    for (const AnalysisCase &old : cases_) {
        if (!old.resultRows.empty())
            kept.push_back(
                {old.name, old.criticalFs, old.criticalFsMethod, old.resultRows, old.gleChoiceLine, old.centreGridFs});
    }
    for (AnalysisCase &entry : read.cases) {
        if (!entry.criticalFs || !entry.resultRows.empty())
            continue;
        const bool found =
            std::any_of(kept.begin(), kept.end(), [&entry](const KeptRows &rows) { return sameResult(rows, entry); });
        if (!found)
            entry.clearResult();
    }
    for (AnalysisCase &entry : read.cases) {
        const auto rows =
            std::find_if(kept.begin(), kept.end(), [&entry](const KeptRows &k) { return sameResult(k, entry); });
        if (rows == kept.end())
            continue;
        entry.centreGridFs = rows->centreGridFs;
        if (entry.resultRows.empty()) {
            entry.resultRows = rows->rows;
            entry.gleChoiceLine = rows->gleChoiceLine;
        }
    }

    restoreKeptContours(read.cases);

    readNotes_ = read.notes;
    const int previousOpen = openCaseIndex_;
    cases_ = std::move(read.cases);
    openCaseIndex_ = read.currentCase;
    caseNamesMadeUnique_ = std::move(read.caseNamesMadeUnique);
    {
        const QScopedValueRollback loading(loadingCase_, true);
        replaceState(std::move(read.open));
    }
    checkCaseResults();
    Q_EMIT casesChanged();
    if (openCaseIndex_ != previousOpen)
        Q_EMIT caseSwitched(openCaseIndex_);
}

// ---------------------------------------------------------------------------------------------
// Project path and the modified flag

void ProjectDocument::setProjectPath(const QString &path) {
    if (path == projectPath_)
        return;
    projectPath_ = path;
    Q_EMIT projectPathChanged(path);
}

void ProjectDocument::takeSnapshotBaseline() {
    DocumentTexts texts = writeDocument(true, true);
    lastSnapshot_ = std::make_shared<const DocumentSnapshot>(std::move(texts.document), keyBuffer_, openCaseIndex_);
}

std::shared_ptr<const DocumentSnapshot> ProjectDocument::recordState() {
    return std::make_shared<const DocumentSnapshot>(contentToWrite(), textCache_);
}

void ProjectDocument::undoBaselineOnOpenCase() {
    if (applyingSnapshot_ || loadingCase_)
        return;
    takeResultBaseline();
}

void ProjectDocument::takeResultBaseline() {
    const std::shared_ptr<const DocumentSnapshot> was = lastSnapshot_;
    if (!deferBaselines_)
        takeSnapshotBaseline();
    else
        lastSnapshot_ = recordStateToWriteLater();
    // A result (or its details) stored on the case the neighbouring steps end on belongs to that
    // state. A case switched to is not: a redo goes back to the case its step was made in.
    if (!undoStack_ || was->openCase() != openCaseIndex_)
        return;
    const int index = undoStack_->index();
    const auto *below =
        index > 0 ? dynamic_cast<const ProjectSnapshotCommand *>(undoStack_->command(index - 1)) : nullptr;
    const auto *above = index < undoStack_->count()
                            ? dynamic_cast<const ProjectSnapshotCommand *>(undoStack_->command(index))
                            : nullptr;
    // Steps that end on another state than the one replaced (a switch left them behind) keep it.
    if ((below && below->after() != was) || (above && above->before() != was))
        return;
    carryBaselineIntoSteps();
}

void ProjectDocument::carryBaselineIntoSteps() {
    if (!undoStack_)
        return;
    // The document on screen is the end of the step below the stack's index and the start of the
    // one at it. The stack hands its steps out as const only; they are its own, not const objects.
    const int index = undoStack_->index();
    if (index > 0) {
        if (auto *step = dynamic_cast<RecordedStateStep *>(const_cast<QUndoCommand *>(undoStack_->command(index - 1))))
            step->setStateAfter(lastSnapshot_);
    }
    if (index < undoStack_->count()) {
        if (auto *step = dynamic_cast<RecordedStateStep *>(const_cast<QUndoCommand *>(undoStack_->command(index))))
            step->setStateBefore(lastSnapshot_);
    }
}

std::shared_ptr<const DocumentSnapshot> ProjectDocument::recordStateToWriteLater() {
    // What documentToJsonString does to the document before it writes is done now, in its order:
    // the views' pending values, the stale results, and the open case's stored state. The text
    // written later from this copy is the one it would write now.
    std::string openText;
    DocumentContent content = contentToWrite(&openText);
    if (openText.empty())
        captureCurrentCaseState();
    else
        storeOpenCaseState(std::move(openText));
    return std::make_shared<const DocumentSnapshot>(std::move(content), textCache_);
}

const std::string &ProjectDocument::lastSnapshot() const {
    return lastSnapshot_->text();
}

std::shared_ptr<const std::string> ProjectDocument::sharedLastSnapshot() const {
    return lastSnapshot_->sharedText();
}

const std::string &ProjectDocument::lastSnapshotKey() const {
    return lastSnapshot_->key();
}

bool ProjectDocument::lastSnapshotHasKey(const std::string &key) const {
    return lastSnapshot_->hasKey(key);
}

void ProjectDocument::markUnmodified() {
    savedKey_ = SavedKey{std::string(), lastSnapshot_};
    refreshModified();
}

void ProjectDocument::refreshModified() {
    stepWhileDeferred_.reset();
    refreshModifiedFrom(lastSnapshot_);
}

void ProjectDocument::refreshModifiedFrom(const std::shared_ptr<const DocumentSnapshot> &state) {
    const bool modified = !savedKey_.matches(state);
    if (modified != modified_) {
        modified_ = modified;
        Q_EMIT modifiedChanged(modified);
    }
}

// ---------------------------------------------------------------------------------------------
// Snapshot undo

void ProjectDocument::pushSnapshotIfChanged(const QString &stepName) {
    if (applyingSnapshot_ || loadingCase_ || stepGroupDepth_ > 0)
        return;
    if (deferBaselines_) {
        // The document names its open case: with another one open than the last recorded state
        // had, the two differ without either being written.
        const int lastOpen = lastSnapshot_->openCaseWhileUnwritten();
        const int caseCount = int(cases_.size());
        if (lastOpen >= 0 && lastOpen < caseCount && openCaseIndex_ >= 0 && openCaseIndex_ < caseCount &&
            lastOpen != openCaseIndex_) {
            std::shared_ptr<const DocumentSnapshot> document = recordStateToWriteLater();
            if (undoStack_)
                undoStack_->push(new ProjectSnapshotCommand(this, lastSnapshot_, document, stepName));
            lastSnapshot_ = document;
            stepWhileDeferred_ = std::move(document);
            return;
        }
    }
    const DocumentSnapshot *keyHolder = keyBuffer_->holder;
    DocumentTexts texts = writeDocument(true, true);
    if (texts.document == lastSnapshot_->text()) {
        // The same text has the same key: the state whose key the buffer held holds it again.
        if (keyHolder == lastSnapshot_.get())
            keyBuffer_->holder = keyHolder;
        return;
    }
    auto document = std::make_shared<const DocumentSnapshot>(std::move(texts.document), keyBuffer_, openCaseIndex_);
    if (undoStack_)
        undoStack_->push(new ProjectSnapshotCommand(this, lastSnapshot_, document, stepName));
    lastSnapshot_ = std::move(document);
    refreshModified();
}

ProjectDocument::StepGroup::StepGroup(ProjectDocument &document, QString name)
    : document_(document), name_(std::move(name)), outermost_(document.stepGroupDepth_ == 0) {
    if (outermost_)
        document_.recordsAtStepGroup_ = document_.projectToJsonString();
    ++document_.stepGroupDepth_;
}

ProjectDocument::StepGroup::~StepGroup() {
    --document_.stepGroupDepth_;
    if (!outermost_)
        return;
    std::string().swap(document_.recordsAtStepGroup_);
    try {
        document_.pushSnapshotIfChanged(name_);
    } catch (const std::exception &) {
        // A document that cannot be written has no state to record; the edits stay as they are.
    }
}

bool ProjectDocument::StepGroup::recordsChanged() const {
    return document_.projectToJsonString() != document_.recordsAtStepGroup_;
}

bool ProjectDocument::unchangedInStepGroup() const {
    return stepGroupDepth_ > 0 && projectToJsonString() == recordsAtStepGroup_;
}

void ProjectDocument::setDeferredBaselines(bool defer) {
    deferBaselines_ = defer;
    if (defer || !stepWhileDeferred_)
        return;
    // Baselines taken after the last step (its result, a switch) do not set the flag: the step did.
    const std::shared_ptr<const DocumentSnapshot> step = std::move(stepWhileDeferred_);
    stepWhileDeferred_.reset();
    refreshModifiedFrom(step);
}

bool ProjectDocument::applySnapshotForUndo(const std::shared_ptr<const DocumentSnapshot> &state) {
    try {
        const QScopedValueRollback applying(applyingSnapshot_, true);
        // The reader refuses before it changes anything, so a refused state leaves the window on
        // the last one that loaded. A state not written yet is written here, from the records it
        // was recorded from.
        loadDocumentFromJsonString(state->text());
    } catch (const std::exception &error) {
        Q_EMIT snapshotFailed(tr("That step could not be restored (%1); the window shows the last state that loaded.")
                                  .arg(QString::fromUtf8(error.what())));
        return false;
    }
    Q_EMIT snapshotApplied();
    lastSnapshot_ = state;
    refreshModified();
    return true;
}

void ProjectDocument::setLastSnapshot(std::shared_ptr<const std::string> text) {
    lastSnapshot_ = std::make_shared<const DocumentSnapshot>(std::move(text));
}

void ProjectDocument::setLastSnapshot(std::shared_ptr<const DocumentSnapshot> state) {
    lastSnapshot_ = state ? std::move(state) : std::make_shared<const DocumentSnapshot>(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Views that follow the records

void ProjectDocument::refreshView(QObject *view, const char *name, std::function<void()> refresh) {
    if (!refreshesHeld_) {
        refresh();
        return;
    }
    const bool waiting = std::any_of(heldRefreshes_.begin(), heldRefreshes_.end(), [&](const HeldRefresh &held) {
        return held.view == view && std::strcmp(held.name, name) == 0;
    });
    if (!waiting)
        heldRefreshes_.push_back({view, name, std::move(refresh)});
}

void ProjectDocument::holdViewRefreshes(bool hold) {
    refreshesHeld_ = hold;
    if (hold)
        return;
    // In the order they were first asked for, as the signals that asked run.
    const std::vector<HeldRefresh> held = std::move(heldRefreshes_);
    heldRefreshes_.clear();
    for (const HeldRefresh &refresh : held) {
        if (refresh.view)
            refresh.refresh();
    }
}

} // namespace tarvelo
