// The window's side of the results table: making its behaviour over the frame's table widget,
// stamping the case that receives a run's rows, and a new number of F.S. decimals.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "results/CasesPanel.h"
#include "results/ResultsTable.h"
#include "results/StoredResults.h"
#include "runs/AnalysisRuns.h"
#include "widgets/StatusLine.h"

// The behaviour of resultsTable (the widget): its fill, its warnings and the crack refusal.
void MainWindow::addResultsTable() {
    resultsTable_ = new tarvelo::ResultsTable(resultsTable, *document_, this);
    resultsTable_->setCanvas(canvas_);
    resultsTable_->setDetailsPanel(resultsDetails);
    resultsTable_->setStatusLine(statusLine_);
    if (parts_.slipSurfacePage)
        resultsTable_->setAnalysisWarningLabel(parts_.slipSurfacePage->analysisWarningLabel());
    resultsTable_->setCaseStamp([this](int index) { return stampCaseResult(index); });
    storedResults_ = new tarvelo::StoredResults(*document_, this);
    storedResults_->setResultsTable(resultsTable);
    storedResults_->setCanvas(canvas_);
    storedResults_->setStatusLine(statusLine_);
}

// Stamps case index with its run's result, unless the inputs changed while the run ran (then
// the result is dropped, and the status line says so); true when the result stays.
bool MainWindow::stampCaseResult(int index) {
    const std::string runStart = parts_.analysisRuns ? parts_.analysisRuns->runStartPrint() : std::string();
    return storedResults_->stampCaseResult(index, runStart);
}

// After the display preferences were applied: every F.S. text written again with the decimals
// preference, and the views that show an F.S. redrawn.
void MainWindow::refreshFsDisplay() {
    if (resultsTable_)
        resultsTable_->refreshFsDisplay();
    if (parts_.casesPanel)
        parts_.casesPanel->refreshCaseList();
    if (canvas_)
        canvas_->update();
    if (parts_.materialsPage)
        parts_.materialsPage->refreshMaterialsTable();
    if (parts_.geometryPage)
        parts_.geometryPage->refreshRegionsTable();
    if (parts_.sectionEditor)
        parts_.sectionEditor->redrawKeepingResults();
}
