// The window's side of the Results page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "app/PageServicesBase.h"
#include "inputs/ResultsPage.h"
#include "inputs/ResultsPageServices.h"
#include "runs/AnalysisRuns.h"
#include "runs/ContourSettings.h"

#include <QVBoxLayout>

class MainWindow::ResultsServices : public PageServicesBase<tarvelo::ResultsPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void registerHint(QLabel *label) override { w->help_->registerHint(label); }
};

void MainWindow::addResultsPage() {
    resultsServices_ = new ResultsServices(this);
    resultsPage_ = new tarvelo::ResultsPage(*resultsServices_);
    contourSettings_ = new tarvelo::ContourSettings(
        *document_, *resultsPage_,
        [this] {
            if (analysisRuns_)
                analysisRuns_->updateContourOverlay();
        },
        this);
    if (QVBoxLayout *layout = pageLayout(Results))
        layout->insertWidget(0, resultsPage_);
}
