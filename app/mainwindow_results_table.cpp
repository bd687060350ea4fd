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

void MainWindow::addResultsTable() {
    resultsTable_ = new tarvelo::ResultsTable(resultsTable, *document_, this);
    resultsTable_->setCanvas(canvas_);
    resultsTable_->setDetailsPanel(resultsDetails);
    resultsTable_->setStatusLine(statusLine_);
    if (slipSurfacePage_)
        resultsTable_->setAnalysisWarningLabel(slipSurfacePage_->analysisWarningLabel());
    resultsTable_->setCaseStamp([this](int index) { return stampCaseResult(index); });
    storedResults_ = new tarvelo::StoredResults(*document_, this);
    storedResults_->setResultsTable(resultsTable);
    storedResults_->setCanvas(canvas_);
    storedResults_->setStatusLine(statusLine_);
}

bool MainWindow::stampCaseResult(int index) {
    const std::string runStart = analysisRuns_ ? analysisRuns_->runStartPrint() : std::string();
    return storedResults_->stampCaseResult(index, runStart);
}

void MainWindow::refreshFsDisplay() {
    if (resultsTable_)
        resultsTable_->refreshFsDisplay();
    if (casesPanel_)
        casesPanel_->refreshCaseList();
    if (canvas_)
        canvas_->update();
    if (materialsPage_)
        materialsPage_->refreshMaterialsTable();
    if (geometryPage_)
        geometryPage_->refreshRegionsTable();
    if (sectionEditor_)
        sectionEditor_->redrawKeepingResults();
}
