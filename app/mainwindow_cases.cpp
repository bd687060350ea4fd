// The window's side of the case operations: what the cases panel reaches (the results table, the
// canvas, the status line) and what it asks of the rest of the window.
#include "app/MainWindow.h"
#include "app/WindowAdapters.h"

#include "app/HelpTopics.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"
#include "results/CaseServices.h"
#include "results/CasesPanel.h"
#include "results/ResultTabsFeed.h"
#include "results/ResultsSummary.h"
#include "results/SliceDiagram.h"
#include "results/StoredResults.h"
#include "runs/AnalysisRuns.h"

#include <QLabel>

#include <QObject>

class MainWindow::Adapters::CaseServicesImpl : public QObject, public tarvelo::CaseServices {
public:
    explicit CaseServicesImpl(MainWindow *window) : QObject(window), w(window) {}

    void commitPendingEdits() override { w->commitPendingEdits(); }
    // Exploring ends with the case's switch signal (the runs listen to it); what the canvas and
    // the section editor hold of the open case ends here, before the other case loads.
    void leaveOpenCase() override {
        if (w->canvas_)
            w->canvas_->setExploreMode(SlopeCanvas::ExploreMode::Off);
        if (w->parts_.sectionEditor)
            w->parts_.sectionEditor->cancelMoveOffsetPick();
    }
    void refreshCaseOverlays() override {
        if (w->parts_.casesPanel)
            w->parts_.casesPanel->refreshCaseOverlays();
    }
    void updateSliceDiagram() override {
        if (w->sliceDiagram_)
            w->sliceDiagram_->updateSliceDiagram();
    }
    // Drawn from the open case's grids, or cleared when it has none.
    void updateContourOverlay() override { w->updateContourOverlay(); }
    void refreshResultsSummary() override {
        if (w->parts_.resultsSummary)
            w->parts_.resultsSummary->refreshResultsSummary();
    }
    // The card's neighbours: the direction line follows the open case, the result tabs its result.
    void refreshCaseCard() override {
        if (w->parts_.analysisRuns)
            w->parts_.analysisRuns->refreshDirectionLine();
        if (w->parts_.resultTabsFeed)
            w->parts_.resultTabsFeed->refreshResultTabs();
    }
    void showResultsOnSection() override {
        if (w->parts_.sectionEditor)
            w->parts_.sectionEditor->showResultsOnSection();
    }
    void registerHint(QLabel *label) override {
        w->parts_.help->registerHint(label);
        w->parts_.help->applyHelpTextVisibility();
    }
    bool batchRunning() const override { return w->parts_.analysisRuns && w->parts_.analysisRuns->batchRunning(); }

private:
    MainWindow *w;
};

// Gives the cases panel the results table, the canvas, the status line and the services.
void MainWindow::addCaseOperations() {
    auto *services = new Adapters::CaseServicesImpl(this);
    parts_.casesPanel->setCaseServices(services);
    parts_.casesPanel->setResultsTable(resultsTable_);
    parts_.casesPanel->setSlopeCanvas(canvas_);
    parts_.casesPanel->setStatusLine(statusLine_);
    storedResults_->setCaseServices(services);
    if (statusFullLog)
        connect(statusFullLog, &QLabel::linkActivated, parts_.casesPanel, [this] { parts_.casesPanel->showFullLog(); });
}
