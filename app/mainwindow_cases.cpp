// The window's side of the case operations: what the cases panel reaches (the results table, the
// canvas, the status line) and what it asks of the rest of the window.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"
#include "results/CaseServices.h"
#include "results/CasesPanel.h"
#include "results/SliceDiagram.h"
#include "results/StoredResults.h"
#include "runs/AnalysisRuns.h"

#include <QLabel>

#include <QObject>

class MainWindow::CaseServicesImpl : public QObject, public tarvelo::CaseServices {
public:
    explicit CaseServicesImpl(MainWindow *window) : QObject(window), w(window) {}

    // Exploring ends with the case's switch signal (the runs listen to it); what the canvas and
    // the section editor hold of the open case ends here, before the other case loads.
    void leaveOpenCase() override {
        if (w->canvas_)
            w->canvas_->setExploreMode(SlopeCanvas::ExploreMode::Off);
        if (w->sectionEditor_)
            w->sectionEditor_->cancelMoveOffsetPick();
    }
    void refreshCaseOverlays() override {
        if (w->casesPanel_)
            w->casesPanel_->refreshCaseOverlays();
    }
    void updateSliceDiagram() override {
        if (w->sliceDiagram_)
            w->sliceDiagram_->updateSliceDiagram();
    }
    // Drawn from the open case's grids, or cleared when it has none.
    void updateContourOverlay() override { w->updateContourOverlay(); }
    void refreshResultsSummary() override { w->refreshResultsSummary(); }
    // The card's neighbours: the direction line follows the open case, the result tabs its result.
    void refreshCaseCard() override {
        if (w->analysisRuns_)
            w->analysisRuns_->refreshDirectionLine();
        w->refreshResultTabs();
    }
    void showResultsOnSection() override {
        if (w->sectionEditor_)
            w->sectionEditor_->showResultsOnSection();
    }
    void registerHint(QLabel *label) override {
        w->help_->registerHint(label);
        w->help_->applyHelpTextVisibility();
    }
    bool batchRunning() const override { return w->analysisRuns_ && w->analysisRuns_->batchRunning(); }

private:
    MainWindow *w;
};

void MainWindow::addCaseOperations() {
    caseServices_ = new CaseServicesImpl(this);
    casesPanel_->setCaseServices(caseServices_);
    casesPanel_->setResultsTable(resultsTable_);
    casesPanel_->setSlopeCanvas(canvas_);
    casesPanel_->setStatusLine(statusLine_);
    storedResults_->setCaseServices(caseServices_);
    if (statusFullLog)
        connect(statusFullLog, &QLabel::linkActivated, casesPanel_, [this] { casesPanel_->showFullLog(); });
}
