// The window's side of the analysis runs: making them once the canvas, the document, the status
// line and the results table exist, answering what they ask of the window, and wiring the Run
// command, the trial circle's exploring and the direction labels to them.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/AnalysisPage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "results/CasesPanel.h"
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

class MainWindow::RunServicesImpl : public QObject, public tarvelo::RunServices {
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
    void refreshResultsSummary() override { w->refreshResultsSummary(); }
    void holdResultsColumnFit(bool hold) override {
        if (w->resultsTable_)
            w->resultsTable_->holdColumnFit(hold);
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
        tarvelo::recordSurfaceDetails(entry, *w->analysisRuns_);
        // The block search's warning is no line of the status text: it is kept with the derived
        // warnings and in the log, or it would be lost with every re-derivation. Only the run that
        // just ended says whether this case has one: in a run of several cases the results view's
        // warning may be an earlier case's.
        const QString block = w->analysisRuns_ ? w->analysisRuns_->blockWarningOfRun() : QString();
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
        if (w->casesPanel_)
            w->casesPanel_->refreshCaseList();
    }
    // The window's own case switch (its inputs on the pages, its F.S. on the canvas); exploring
    // belongs to the case it began in.
    void applyCaseState(int index) override {
        if (w->casesPanel_)
            w->casesPanel_->applyCaseState(index);
        w->analysisRuns_->endExploring();
    }
    void showCaseResults(int index) override {
        if (w->casesPanel_)
            w->casesPanel_->showCaseResults(index, false);
    }

    // ---- Result views drawn from the surface on screen ----
    void updateSliceDiagram() override {
        if (w->sliceDiagram_)
            w->sliceDiagram_->updateSliceDiagram();
    }
    void updateContourOverlay() override { w->updateContourOverlay(); }
    bool contourOverlayShown() const override {
        return w->resultsPage_ && w->resultsPage_->contourCheckBox()->isChecked();
    }
    bool contourValuesShown() const override {
        return w->resultsPage_ && w->resultsPage_->contourValuesCheckBox()->isChecked();
    }
    void showContourScaleInUse(const std::optional<std::array<double, 3>> &scale) override {
        if (w->contourSettings_)
            w->contourSettings_->showScaleInUse(scale);
    }
    void invalidateCachedResults(const QString &reason) override { w->invalidateCachedResults(reason); }

    // ---- The frame ----
    void commitPendingEdits() override { w->commitPendingEdits(); }
    void updateCanvasFromInputs() override {
        if (w->sectionEditor_)
            w->sectionEditor_->updateCanvasFromInputs();
    }
    // The pages only: a change signal of the document would redraw the section, and a redraw
    // empties the results the run has just shown.
    void refreshAnalysisPages() override {
        if (w->analysisPage_)
            w->analysisPage_->refreshFromDocument();
        if (w->slipSurfacePage_)
            w->slipSurfacePage_->refreshFromDocument();
    }

private:
    MainWindow *w;
};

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
    if (casesPanel_ && casesPanel_->caseList())
        held.push_back(casesPanel_->caseList());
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

void MainWindow::addAnalysisRuns() {
    runServices_ = new RunServicesImpl(this);
    analysisRuns_ = new tarvelo::AnalysisRuns(*document_, *runServices_, canvas_, statusLine_, this, this);
    // Every message is read as a run log: its summary, its alerts in their colours, and on the bar
    // the first line that is not part of a run's result.
    statusLine_->setSummariser(&tarvelo::statusLineSummary);
    if (casesPanel_)
        casesPanel_->setAnalysisRuns(analysisRuns_);

    // The Run command (F5, the tool bar's F.S.).
    connect(searchAction, &QAction::triggered, analysisRuns_, &tarvelo::AnalysisRuns::onSearchClicked);
    connect(analysisRuns_, &tarvelo::AnalysisRuns::runStarted, this, [this] { holdForRun(true); });
    connect(analysisRuns_, &tarvelo::AnalysisRuns::runEnded, this, [this] {
        holdForRun(false);
        if (closeWhenRunEnds_) {
            closeWhenRunEnds_ = false;
            // After the run command has returned, not from inside it.
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });

    // Exploring the trial circle with the mouse.
    connect(canvas_, &SlopeCanvas::circleExploreDragged, analysisRuns_, &tarvelo::AnalysisRuns::onCircleExploreDragged);
    connect(canvas_, &SlopeCanvas::circleExploreFinished, analysisRuns_,
            &tarvelo::AnalysisRuns::onCircleExploreFinished);
    connect(canvas_, &SlopeCanvas::circleExploreMenuRequested, analysisRuns_,
            &tarvelo::AnalysisRuns::onCircleExploreMenuRequested);
    // Another case open: exploring belongs to the case it began in.
    connect(document_, &tarvelo::ProjectDocument::caseSwitched, analysisRuns_,
            [this] { analysisRuns_->endExploring(); });

    // The direction the analysis runs, under the Analysis page's combo and in the status bar.
    auto *directionLabel = statusBar()->findChild<QLabel *>(QStringLiteral("analysisDirectionLabel"));
    if (!directionLabel) {
        directionLabel = new QLabel;
        directionLabel->setObjectName(QStringLiteral("analysisDirectionLabel"));
        statusBar()->addPermanentWidget(directionLabel, 0);
    }
    analysisRuns_->setDirectionLabels(analysisPage_ ? analysisPage_->analysisDirectionNote() : nullptr, directionLabel);
    analysisRuns_->refreshDirectionLine();

    // The slip limits' marks and the F.S. contour.
    connectEntryExit();
    addSliceDiagram();
    addComputationTables();
}

void MainWindow::addSliceDiagram() {
    sliceDiagram_ = new tarvelo::SliceDiagram(*analysisRuns_, canvas_, statusLine_, this);
    sliceDiagram_->followDocument(*document_);
    sliceDiagram_->setSliceDetailsViewer([this](std::vector<tarvelo::SliceForceData> rows) {
        tarvelo::SliceDetailDialog dialog(std::move(rows), this);
        dialog.exec();
    });
    if (resultsPage_) {
        sliceDiagram_->setCheckBox(resultsPage_->sliceDiagramCheckBox());
        connect(resultsPage_->viewSliceDetailsButton(), &QPushButton::clicked, sliceDiagram_,
                &tarvelo::SliceDiagram::onViewSliceDetails);
    }
}

void MainWindow::invalidateCachedResults(const QString &reason) {
    storedResults_->invalidateCachedResults(reason);
}
