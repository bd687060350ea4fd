// The window's side of the analysis runs: making them once the canvas, the document, the status
// line and the results table exist, answering what they ask of the window, and wiring the Run
// command, the trial circle's exploring and the direction labels to them.
#include "app/MainWindow.h"
#include "app/WindowAdapters.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/AnalysisPage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "results/CasesPanel.h"
#include "results/ResultsSummary.h"
#include "results/ResultsTable.h"
#include "results/SliceDetailDialog.h"
#include "results/SliceDiagram.h"
#include "results/StoredResults.h"
#include "runs/AnalysisRuns.h"
#include "runs/CaseResultDetails.h"
#include "runs/ContourSettings.h"
#include "runs/RunServices.h"
#include "runs/StatusSummary.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

class MainWindow::Adapters::RunServicesImpl : public QObject, public tarvelo::RunServices {
public:
    explicit RunServicesImpl(MainWindow *window) : QObject(window), w(window) {}

    // ---- The results table ----
    void populateResultsTable(const MethodResults &results, const QString &caseName, bool append,
                              const Refusals *refusals) override {
        if (w->resultsTable_)
            w->resultsTable_->populateResultsTable(results, caseName, append, refusals);
    }
    void showTensionCrackRefusal(const QString &caseName, const QString &message, bool append) override {
        if (w->resultsTable_)
            w->resultsTable_->showTensionCrackRefusal(caseName, message, append);
    }
    QTableWidget *resultsTable() const override { return w->resultsTable; }
    QStringList analysisWarningLines() const override {
        return w->resultsTable_ ? w->resultsTable_->analysisWarningLines() : QStringList();
    }
    void setAnalysisWarningLines(const QStringList &lines) override {
        if (!w->resultsTable_)
            return;
        w->resultsTable_->setAnalysisWarningLines(lines);
        w->resultsTable_->refreshAnalysisWarnings();
    }
    QString blockSearchWarning() const override {
        return w->resultsTable_ ? w->resultsTable_->blockSearchWarning() : QString();
    }
    void setBlockSearchWarning(const QString &text) override {
        if (!w->resultsTable_)
            return;
        w->resultsTable_->setBlockSearchWarning(text);
        w->resultsTable_->refreshAnalysisWarnings();
    }
    void refreshResultsSummary() override {
        if (w->parts_.resultsSummary)
            w->parts_.resultsSummary->refreshResultsSummary();
    }
    void holdResultsColumnFit(bool hold) override {
        if (w->resultsTable_)
            w->resultsTable_->holdColumnFit(hold);
    }
    void holdOpenCaseStamp(bool hold) override {
        if (w->resultsTable_)
            w->resultsTable_->holdOpenCaseStamp(hold);
    }

    // ---- The case's result ----
    bool stampCaseResult(int index) override {
        if (w->stampCaseResult(index))
            return true;
        refreshCaseList();
        return false;
    }
    void recordCaseResultDetails() override {
        tarvelo::ProjectDocument &document = *w->document_;
        const int open = document.openCaseIndex();
        if (open < 0 || open >= int(document.cases().size()))
            return;
        tarvelo::AnalysisCase &entry = document.editCases()[std::size_t(open)];
        tarvelo::recordCaseResultDetails(entry, w->statusLine_ ? w->statusLine_->text() : QString());
        tarvelo::recordSurfaceDetails(entry, *w->parts_.analysisRuns);
        // The block search's warning is no line of the status text: it is kept with the derived
        // warnings and in the log, or it would be lost with every re-derivation. Only the run that
        // just ended says whether this case has one: in a run of several cases the results view's
        // warning may be an earlier case's.
        const QString block = w->parts_.analysisRuns ? w->parts_.analysisRuns->blockWarningOfRun() : QString();
        // The details may be recorded more than once for a run; the warnings keep what they had.
        if (entry.criticalFs && !block.isEmpty()) {
            if (!entry.warnings.contains(block))
                entry.warnings << block;
            if (!entry.fullLog.contains(block))
                entry.fullLog += QLatin1Char('\n') + block;
        }
        document.notifyChanged(tarvelo::ProjectDocument::Cases);
        // The details are part of the stored result, not an edit.
        document.undoBaselineOnOpenCase();
    }
    void refreshCaseList() override {
        if (w->parts_.casesPanel)
            w->parts_.casesPanel->refreshCaseList();
    }
    // The window's own case switch (its inputs on the pages, its F.S. on the canvas); exploring
    // belongs to the case it began in.
    void applyCaseState(int index) override {
        if (w->parts_.casesPanel)
            w->parts_.casesPanel->applyCaseState(index);
        w->parts_.analysisRuns->endExploring();
    }
    void showCaseResults(int index) override {
        if (w->parts_.casesPanel)
            w->parts_.casesPanel->showCaseResults(index, false);
    }

    // ---- Result views drawn from the surface on screen ----
    void updateSliceDiagram() override {
        if (w->sliceDiagram_)
            w->sliceDiagram_->updateSliceDiagram();
    }
    void updateContourOverlay() override { w->updateContourOverlay(); }
    bool contourOverlayShown() const override {
        return w->parts_.resultsPage && w->parts_.resultsPage->contourCheckBox()->isChecked();
    }
    bool contourValuesShown() const override {
        return w->parts_.resultsPage && w->parts_.resultsPage->contourValuesCheckBox()->isChecked();
    }
    void showContourScaleInUse(const std::optional<std::array<double, 3>> &scale) override {
        if (w->contourSettings_)
            w->contourSettings_->showScaleInUse(scale);
    }
    void invalidateCachedResults(const QString &reason) override { w->invalidateCachedResults(reason); }

    // ---- The frame ----
    void commitPendingEdits() override { w->commitPendingEdits(); }
    void updateCanvasFromInputs() override {
        if (w->parts_.sectionEditor)
            w->parts_.sectionEditor->updateCanvasFromInputs();
    }
    // The pages only: a change signal of the document would redraw the section, and a redraw
    // empties the results the run has just shown.
    void refreshAnalysisPages() override {
        if (w->parts_.analysisPage)
            w->document_->refreshView(w->parts_.analysisPage, "page",
                                      [this] { w->parts_.analysisPage->refreshFromDocument(); });
        if (w->parts_.slipSurfacePage)
            w->document_->refreshView(w->parts_.slipSurfacePage, "page",
                                      [this] { w->parts_.slipSurfacePage->refreshFromDocument(); });
    }

private:
    MainWindow *w;
};

// While a run goes on, the case list and the window's modeless windows take no edits (they are
// given back when it ends), and a close waits for its end.
void MainWindow::holdForRun(bool running) {
    if (!running) {
        for (const QPointer<QWidget> &widget : heldForRun_) {
            if (widget)
                widget->setEnabled(true);
        }
        heldForRun_.clear();
        return;
    }
    std::vector<QWidget *> held;
    if (parts_.casesPanel && parts_.casesPanel->caseList())
        held.push_back(parts_.casesPanel->caseList());
    // The run's progress dialog is made after this and is modal; every other window of ours that
    // is up is modeless.
    for (QDialog *dialog : findChildren<QDialog *>()) {
        if (dialog->isVisible() && !dialog->isModal())
            held.push_back(dialog);
    }
    for (QWidget *widget : held) {
        if (!widget->isEnabled())
            continue;
        widget->setEnabled(false);
        heldForRun_.emplace_back(widget);
    }
}

// Makes the runs once the canvas, the document, the status line, the results table and the
// pages exist, and wires the Run command, the trial circle's exploring and the direction labels.
void MainWindow::addAnalysisRuns() {
    auto *services = new Adapters::RunServicesImpl(this);
    parts_.analysisRuns = new tarvelo::AnalysisRuns(*document_, *services, canvas_, statusLine_, this, this);
    // Every message is read as a run log: its summary, its alerts in their colours, and on the bar
    // the first line that is not part of a run's result.
    statusLine_->setSummariser(&tarvelo::statusLineSummary);
    if (parts_.casesPanel)
        parts_.casesPanel->setAnalysisRuns(parts_.analysisRuns);

    // The Run command (F5, the tool bar's F.S.).
    connect(searchAction, &QAction::triggered, parts_.analysisRuns, &tarvelo::AnalysisRuns::onSearchClicked);
    connect(parts_.analysisRuns, &tarvelo::AnalysisRuns::runStarted, this, [this] { holdForRun(true); });
    connect(parts_.analysisRuns, &tarvelo::AnalysisRuns::runEnded, this, [this] {
        holdForRun(false);
        if (closeWhenRunEnds_) {
            closeWhenRunEnds_ = false;
            // After the run command has returned, not from inside it.
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });

    // Exploring the trial circle with the mouse.
    connect(canvas_, &SlopeCanvas::circleExploreDragged, parts_.analysisRuns,
            &tarvelo::AnalysisRuns::onCircleExploreDragged);
    connect(canvas_, &SlopeCanvas::circleExploreFinished, parts_.analysisRuns,
            &tarvelo::AnalysisRuns::onCircleExploreFinished);
    connect(canvas_, &SlopeCanvas::circleExploreMenuRequested, parts_.analysisRuns,
            &tarvelo::AnalysisRuns::onCircleExploreMenuRequested);
    // Another case open: exploring belongs to the case it began in.
    connect(document_, &tarvelo::ProjectDocument::caseSwitched, parts_.analysisRuns,
            [this] { parts_.analysisRuns->endExploring(); });

    // The direction the analysis runs, under the Analysis page's combo and in the status bar.
    auto *directionLabel = statusBar()->findChild<QLabel *>(QStringLiteral("analysisDirectionLabel"));
    if (!directionLabel) {
        directionLabel = new QLabel;
        directionLabel->setObjectName(QStringLiteral("analysisDirectionLabel"));
        statusBar()->addPermanentWidget(directionLabel, 0);
    }
    parts_.analysisRuns->setDirectionLabels(
        parts_.analysisPage ? parts_.analysisPage->analysisDirectionNote() : nullptr, directionLabel);
    parts_.analysisRuns->refreshDirectionLine();

    // The slip limits' marks and the F.S. contour.
    connectEntryExit();
    addSliceDiagram();
    addComputationTables();
}

// The diagram follows the Results page's box and the document; the slice-details button and
// menu command, and the canvas's slice boundaries, go to it.
void MainWindow::addSliceDiagram() {
    sliceDiagram_ = new tarvelo::SliceDiagram(*parts_.analysisRuns, canvas_, statusLine_, this);
    sliceDiagram_->followDocument(*document_);
    sliceDiagram_->setSliceDetailsViewer([this](std::vector<tarvelo::SliceForceData> rows) {
        tarvelo::SliceDetailDialog dialog(std::move(rows), this);
        dialog.exec();
    });
    if (parts_.resultsPage) {
        sliceDiagram_->setCheckBox(parts_.resultsPage->sliceDiagramCheckBox());
        connect(parts_.resultsPage->viewSliceDetailsButton(), &QPushButton::clicked, sliceDiagram_,
                &tarvelo::SliceDiagram::onViewSliceDetails);
    }
}

// Voids the results shown and the open case's result (not its stamps); a reason that is not
// empty goes to the status line.
void MainWindow::invalidateCachedResults(const QString &reason) {
    storedResults_->invalidateCachedResults(reason);
}
