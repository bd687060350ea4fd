#include "document/ProjectDocument.h"

#include "document/ProjectSnapshotCommand.h"

#include <QScopedValueRollback>
#include <QUndoStack>

namespace tarvelo {

ProjectDocument::ProjectDocument(QObject *parent) : QObject(parent) {}

ProjectDocument::~ProjectDocument() = default;

void ProjectDocument::notifyChanged(Parts parts) {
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
    first.ticked = true;
    first.projectJson = projectToJsonString();
    setCases({first}, 0);
}

void ProjectDocument::setCaseTicked(int index, bool ticked) {
    if (index < 0 || index >= int(cases_.size()) || cases_[std::size_t(index)].ticked == ticked)
        return;
    cases_[std::size_t(index)].ticked = ticked;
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
    open.criticalFs.reset();
    open.resultRows.clear();
    Q_EMIT casesChanged();
}

void ProjectDocument::applyRegionPositionChange(const RegionPositionChange &change) {
    for (std::size_t k = 0; k < cases_.size(); ++k) {
        if (int(k) != openCaseIndex_)
            applyRegionPositionChangeToState(cases_[k].projectJson, change);
    }
}

// ---------------------------------------------------------------------------------------------
// Project JSON

std::string ProjectDocument::projectToJsonString() const {
    return tarvelo::projectToJsonString(state_, projectPath_);
}

void ProjectDocument::replaceState(ProjectState state) {
    state_ = std::move(state);
    notifyChanged(ViewPrefs | Annotations | Materials | Section | Water | Loads | Reinforcement | AnalysisSettings);
}

void ProjectDocument::loadProjectFromJsonString(const std::string &text) {
    ProjectReadContext context;
    context.previous = &state_;
    context.projectPath = projectPath_;
    ProjectReadNotes notes;
    ProjectState state = projectFromJsonString(text, context, &notes);
    readNotes_ = notes;
    replaceState(std::move(state));
}

std::string ProjectDocument::documentToJsonString(bool withResults) {
    if (!applyingSnapshot_ && !loadingCase_)
        Q_EMIT openCaseStoring();
    if (openCaseIndex_ >= 0 && openCaseIndex_ < int(cases_.size()))
        cases_[std::size_t(openCaseIndex_)].projectJson = projectToJsonString();
    DocumentContent content;
    content.cases = cases_;
    content.openCaseIndex = openCaseIndex_;
    content.open = state_;
    content.projectPath = projectPath_;
    return tarvelo::documentToJsonString(content, withResults);
}

void ProjectDocument::loadDocumentFromJsonString(const std::string &text) {
    DocumentRead read = documentFromJsonString(text, projectPath_);
    readNotes_ = read.notes;
    const int previousOpen = openCaseIndex_;
    if (read.cases) {
        // Results that only live in memory stay with the cases of the same name.
        for (AnalysisCase &entry : *read.cases) {
            for (const AnalysisCase &old : cases_) {
                if (old.name == entry.name && entry.criticalFs == old.criticalFs)
                    entry.resultRows = old.resultRows;
            }
        }
        cases_ = std::move(*read.cases);
        openCaseIndex_ = read.currentCase;
    }
    {
        const QScopedValueRollback loading(loadingCase_, true);
        replaceState(std::move(read.open));
    }
    if (read.cases) {
        Q_EMIT casesChanged();
        if (openCaseIndex_ != previousOpen)
            Q_EMIT caseSwitched(openCaseIndex_);
    }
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
    lastSnapshot_ = documentToJsonString(true);
}

void ProjectDocument::markUnmodified() {
    savedSnapshot_ = lastSnapshot_;
    refreshModified();
}

void ProjectDocument::refreshModified() {
    const bool modified = lastSnapshot_ != savedSnapshot_;
    if (modified != modified_) {
        modified_ = modified;
        Q_EMIT modifiedChanged(modified);
    }
}

// ---------------------------------------------------------------------------------------------
// Snapshot undo

void ProjectDocument::pushSnapshotIfChanged(const QString &stepName) {
    if (applyingSnapshot_ || loadingCase_)
        return;
    std::string document = documentToJsonString(true);
    if (document == lastSnapshot_)
        return;
    if (undoStack_)
        undoStack_->push(new ProjectSnapshotCommand(this, lastSnapshot_, document, stepName));
    lastSnapshot_ = std::move(document);
    refreshModified();
}

void ProjectDocument::applySnapshotForUndo(const std::string &text) {
    {
        const QScopedValueRollback applying(applyingSnapshot_, true);
        try {
            loadDocumentFromJsonString(text);
        } catch (const ProjectFormatError &) {
            // A recorded state is always one the document wrote; were it not, nothing changes.
        }
    }
    lastSnapshot_ = text;
    refreshModified();
}

} // namespace tarvelo
