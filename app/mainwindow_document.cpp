// The window's side of the project document: its views follow the document's change signals,
// its own edits are reported to the document, the whole-window undo steps, and what the project
// file commands (tarvelo::ProjectFiles) ask of the window.
#include "app/MainWindow.h"

#include "inputs/GeometryPage.h"

#include "app/ProjectFiles.h"

#include "app/AxesSettingsBox.h"
#include "app/DraftingAidsBar.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "document/DocumentJson.h"
#include "document/FileNames.h"
#include "document/NewProject.h"
#include "document/ProjectFiles.h"
#include "document/ProjectJson.h"
#include "document/SharedParts.h"
#include "inputs/CaseMaterialsDialog.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/MaterialsPage.h"
#include "inputs/SectionEditor.h"
#include "results/AlongSurfaceTab.h"
#include "results/BaseStressTab.h"
#include "results/CasesPanel.h"
#include "results/LambdaTab.h"
#include "results/ResultNotes.h"
#include "results/StoredResults.h"
#include "runs/AnalysisRuns.h"
#include "widgets/Preferences.h"
#include "widgets/RecentFolders.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QUndoStack>

#include <algorithm>

using geometry_edit::kDone;
using geometry_edit::kError;
using geometry_edit::report;
using tarvelo::ProjectDocument;

void MainWindow::connectDocument() {
    document_->setFsDecimalsSource(&tarvelo::fsDecimalsPreference);
    // Refreshes that an edit of the window's own has done already.
    const auto unlessOwnEdit = [this](auto refresh) {
        return [this, refresh] {
            if (!notifyingOwnEdit_)
                refresh();
        };
    };
    connect(document_, &ProjectDocument::viewPrefsChanged, this, unlessOwnEdit([this] {
                const tarvelo::ProjectState &project = document_->state();
                if (!canvas_)
                    return;
                if (project.axisOriginX && project.axisOriginY)
                    canvas_->setAxisPosition(*project.axisOriginX, *project.axisOriginY);
                else
                    canvas_->resetAxisPosition();
            }));
    // Texts and arrows take no part in the analysis: the results stay.
    connect(document_, &ProjectDocument::annotationsChanged, this, unlessOwnEdit([this] {
                document_->refreshView(parts_.sectionEditor, "annotation tables", [this] {
                    parts_.sectionEditor->refreshTextAnnotationTable();
                    parts_.sectionEditor->refreshArrowAnnotationTable();
                });
                if (!parts_.sectionEditor->redrawFollows(ProjectDocument::Annotations))
                    parts_.sectionEditor->redrawKeepingResults();
            }));
    // The library shows in the regions' names, labels and colours.
    connect(document_, &ProjectDocument::materialsChanged, this, unlessOwnEdit([this] {
                document_->refreshView(parts_.geometryPage, "regions table",
                                       [this] { parts_.geometryPage->refreshRegionsTable(); });
                if (!parts_.sectionEditor->redrawFollows(ProjectDocument::Materials))
                    parts_.sectionEditor->rebuildCanvasRegions();
            }));
    connect(document_, &ProjectDocument::sectionChanged, this, unlessOwnEdit([this] {
                document_->refreshView(parts_.geometryPage, "points table",
                                       [this] { parts_.geometryPage->refreshPointsTable(); });
                document_->refreshView(parts_.geometryPage, "regions table",
                                       [this] { parts_.geometryPage->refreshRegionsTable(); });
                if (!parts_.sectionEditor->redrawFollows(ProjectDocument::Section))
                    parts_.sectionEditor->updateCanvasFromInputs();
            }));
    connectViewPrefs();
    connect(document_, &ProjectDocument::modifiedChanged, this, &MainWindow::updateWindowTitle);
    connect(document_, &ProjectDocument::projectPathChanged, this, &MainWindow::updateWindowTitle);
    connect(document_, &ProjectDocument::snapshotFailed, this,
            [this](const QString &sentence) { report(statusLine_, kError, sentence); });
    // An undo or redo shows the open case's stored results again (a batch shows each case's as it
    // runs them, and the case it ends on when it ends).
    connect(document_, &ProjectDocument::snapshotApplied, this, [this] {
        if (parts_.analysisRuns && parts_.analysisRuns->batchRunning())
            return;
        if (storedResults_)
            storedResults_->dropRowsWithoutResult();
        showOpenCaseResults();
    });
}

void MainWindow::notifyOwnEdit(ProjectDocument::Parts parts) {
    const QScopedValueRollback guard(notifyingOwnEdit_, true);
    document_->notifyChanged(parts);
}

void MainWindow::commitEdit(ProjectDocument::Parts parts, const QString &stepName) {
    notifyOwnEdit(parts);
    document_->pushSnapshotIfChanged(stepName);
}

void MainWindow::showUndoStepOnBar(bool undone) {
    if (!statusLine_)
        return;
    // After an undo the current index is the step undone; after a redo, one past the step redone.
    const int index = undoStack_->index() - (undone ? 0 : 1);
    if (index < 0 || index >= undoStack_->count())
        return;
    const QString step = undoStack_->text(index);
    statusLine_->setBarText(undone ? tr("Undone: %1").arg(step) : tr("Redone: %1").arg(step));
}

// ---------------------------------------------------------------------------------------------
// Whole-window undo steps

tarvelo::WindowState MainWindow::captureWindowState() {
    tarvelo::WindowState state;
    state.document = document_->recordState();
    state.projectPath = document_->projectPath();
    state.savedKey = document_->savedKeyAsHeld();
    state.fields = tarvelo::recordWindowFields(this);
    return state;
}

void MainWindow::loadWholeDocument(const std::string &text, const QString &projectPath) {
    // Loaded as an undo step is, so that no page records an edit while it follows the records; the
    // background drawing is found beside the project's own file.
    {
        const bool wasApplying = document_->applyingSnapshot();
        const auto restore = qScopeGuard([this, wasApplying] {
            document_->setDocumentFilePath(QString());
            document_->setApplyingSnapshot(wasApplying);
        });
        document_->setApplyingSnapshot(true);
        document_->setDocumentFilePath(projectPath);
        document_->loadDocumentFromJsonString(text);
    }
    document_->setProjectPath(projectPath);
    updateWindowTitle();
}

void MainWindow::showOpenCaseResults() {
    parts_.casesPanel->showCaseResults(document_->openCaseIndex(), false);
    parts_.casesPanel->refreshCaseCard(); // the result tabs follow the rows shown again
}

void MainWindow::applyWindowState(const tarvelo::WindowState &state) {
    parts_.sectionEditor->cancelAllDrawingModes();
    canvas_->clearSelection();
    tarvelo::restoreWindowFields(state.fields);
    loadWholeDocument(state.document->text(), state.projectPath);

    // The restored widgets ran no handler: what follows them is brought in line.
    if (showPage_)
        showPage_->axes()->refreshAxisFieldsEnabled();
    draftingAids_->refreshDraftingAidIndicators();
    // The restored case shows its stored results again, as an open shows them: undoing a new
    // project or a failed open must not leave a case that has an F.S. with nothing on show.
    if (resultsTable)
        resultsTable->setRowCount(0);
    showOpenCaseResults();

    document_->takeSnapshotBaseline();
    document_->setSavedKey(state.savedKey);
    document_->refreshModified();
}

void MainWindow::pushWholeWindowStep(const QString &stepName, const tarvelo::WindowState &before, bool markSaved) {
    undoStack_->clear();
    tarvelo::WindowState after = captureWindowState();
    document_->setLastSnapshot(after.document);
    after.savedKey = markSaved ? tarvelo::SavedKey{std::string(), after.document} : tarvelo::SavedKey();
    document_->setSavedKey(after.savedKey);
    const auto apply = [this](const tarvelo::WindowState &state) {
        try {
            applyWindowState(state);
        } catch (const std::exception &error) {
            report(statusLine_, kError,
                   tr("That step could not be restored (%1); the window shows the last state that loaded.")
                       .arg(QString::fromUtf8(error.what())));
            return;
        }
        canvas_->zoomToExtent();
    };
    undoStack_->push(new tarvelo::WindowStateCommand(apply, before, std::move(after), stepName));
    document_->refreshModified();
}

void MainWindow::resetToFreshProject() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("importNotesWindow") && top->isVisible())
            top->close();
    }
    parts_.sectionEditor->cancelAllDrawingModes();
    canvas_->clearSelection();
    // The choices that no record holds, as a new window shows them.
    parts_.geometryPage->showDefaultChoices();
    if (parts_.materialsPage)
        parts_.materialsPage->showDefaultChoices();
    parts_.casesPanel->showDefaultChoices();
    if (parts_.lambdaTab)
        parts_.lambdaTab->showDefaultChoices();
    if (baseStressTab_)
        baseStressTab_->showDefaultChoices();
    if (alongSurfaceTab_)
        alongSurfaceTab_->showDefaultChoices();

    // A new project's document, as the window starts with: the default records as the one case.
    tarvelo::DocumentContent fresh;
    fresh.open = tarvelo::newProjectState();
    tarvelo::AnalysisCase first;
    first.name = tr("Case 1");
    first.state = tarvelo::projectToJsonString(fresh.open);
    fresh.cases.push_back(std::move(first));
    loadWholeDocument(tarvelo::documentToJsonString(fresh, true), QString());

    resetWindowBesideRecords();
    canvas_->clearCircle();
    draftingAids_->refreshDraftingAidIndicators();
    canvas_->zoomToExtent();
    goToPage(Geometry);

    document_->takeSnapshotBaseline();
    document_->markUnmodified();
}

// ---------------------------------------------------------------------------------------------
// Project files

class MainWindow::FileServices : public tarvelo::ProjectFileServices {
public:
    explicit FileServices(MainWindow *window) : window_(window) {}

    QWidget *window() override { return window_; }
    tarvelo::StatusLine *statusLine() override { return window_->statusLine_; }
    void commitPendingEdits() override { window_->commitPendingEdits(); }
    tarvelo::WindowState captureWindowState() override { return window_->captureWindowState(); }
    void applyWindowState(const tarvelo::WindowState &state) override { window_->applyWindowState(state); }
    void resetToFreshProject() override { window_->resetToFreshProject(); }
    void pushWholeWindowStep(const QString &stepName, const tarvelo::WindowState &before, bool markSaved) override {
        window_->pushWholeWindowStep(stepName, before, markSaved);
    }
    void updateWindowTitle() override { window_->updateWindowTitle(); }
    void clearResultRows() override {
        if (window_->resultsTable)
            window_->resultsTable->setRowCount(0);
    }
    void showOpenCaseResults() override { window_->showOpenCaseResults(); }

private:
    MainWindow *window_;
};

void MainWindow::addProjectFiles() {
    projectFiles_ = new tarvelo::ProjectFiles(*document_, std::make_unique<FileServices>(this), this);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // Closing under a run would tear the window down while the run waits for its search: the run is
    // cancelled first, when the user agrees, and the window closes once it has ended.
    if (parts_.analysisRuns && parts_.analysisRuns->runInProgress()) {
        closeWhenRunEnds_ = parts_.analysisRuns->cancelRunForClose();
        event->ignore();
        return;
    }
    if (!projectFiles_->maybeSaveChanges(tr("closing"))) {
        event->ignore();
        return;
    }
    saveWindowState();
    QMainWindow::closeEvent(event);
}
