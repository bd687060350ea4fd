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
#include "runs/AnalysisRuns.h"
#include "runs/CaseResultDetails.h"
#include "runs/RunServices.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>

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
    // The one-line results summary is not built yet: nothing else shows the table's rows.
    void refreshResultsSummary() override {}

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
        // The block search's warning is no line of the status text: it is kept with the derived
        // warnings and in the log, or it would be lost with every re-derivation. Only the run that
        // just ended says whether this case has one: in a run of several cases the results view's
        // warning may be an earlier case's.
        const QString block = w->analysisRuns_ ? w->analysisRuns_->blockWarningOfRun() : QString();
        if (entry.criticalFs && !block.isEmpty() && !entry.warnings.contains(block)) {
            entry.warnings << block;
            entry.fullLog += QLatin1Char('\n') + block;
        }
        document.notifyChanged(tarvelo::ProjectDocument::Cases);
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

    // ---- Result views drawn from the surface on screen ----
    // The slice diagram is drawn by a view still to come; until then an earlier surface's drawing
    // must not stay over the new result.
    void updateSliceDiagram() override {
        if (w->canvas_)
            w->canvas_->clearSliceDiagram();
    }
    void updateContourOverlay() override { w->updateContourOverlay(); }
    bool contourOverlayShown() const override {
        return w->resultsPage_ && w->resultsPage_->contourCheckBox()->isChecked();
    }
    bool contourValuesShown() const override {
        return w->resultsPage_ && w->resultsPage_->contourValuesCheckBox()->isChecked();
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

void MainWindow::addAnalysisRuns() {
    runServices_ = new RunServicesImpl(this);
    analysisRuns_ = new tarvelo::AnalysisRuns(*document_, *runServices_, canvas_, statusLine_, this, this);

    // The Run command (F5, the tool bar's F.S.).
    connect(searchAction, &QAction::triggered, analysisRuns_, &tarvelo::AnalysisRuns::onSearchClicked);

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
}

void MainWindow::invalidateCachedResults(const QString &reason) {
    if (resultsTable)
        resultsTable->setRowCount(0);
    if (canvas_) {
        canvas_->clearSliceDiagram();
        canvas_->clearContourOverlay();
        canvas_->clearGridFsLabels();
        canvas_->clearCriticalFsLabel();
    }
    const int open = document_->openCaseIndex();
    if (open >= 0 && open < int(document_->cases().size())) {
        tarvelo::AnalysisCase &entry = document_->editCases()[std::size_t(open)];
        entry.criticalFs.reset();
        entry.criticalFsMethod.clear();
        entry.resultRows.clear();
        entry.gleChoiceLine.clear();
        entry.clearResultDetails();
        document_->notifyChanged(tarvelo::ProjectDocument::Cases);
    }
    if (statusLine_ && !reason.isEmpty()) {
        statusLine_->setStyleSheet(QStringLiteral("color: #666;"));
        statusLine_->setText(reason);
    }
}
