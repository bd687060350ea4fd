// The window's side of the case operations: what the cases panel reaches (the results table, the
// canvas, the status line) and what it asks of the rest of the window.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"
#include "results/CaseServices.h"
#include "results/CasesPanel.h"
#include "runs/AnalysisRuns.h"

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
    // The other cases' surfaces are not drawn on the section yet: there is nothing to redraw.
    void refreshCaseOverlays() override {}
    // The contours are not drawn from a case's grids yet; another case's must not stay.
    void updateContourOverlay() override {
        if (w->canvas_)
            w->canvas_->clearContourOverlay();
    }
    void refreshResultsSummary() override { w->refreshResultsSummary(); }
    // The case card is not built yet; the result tabs follow its refresh.
    void refreshCaseCard() override { w->refreshResultTabs(); }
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
}
