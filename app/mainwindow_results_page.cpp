// The window's side of the Results page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "app/PageServicesBase.h"
#include "inputs/ResultsPage.h"
#include "inputs/ResultsPageServices.h"
#include "runs/AnalysisRuns.h"
#include "runs/ContourSettings.h"

#include <QVBoxLayout>

class MainWindow::Adapters::ResultsServices : public PageServicesBase<tarvelo::ResultsPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    // The help object is looked up at each call, so it must exist before a label is registered.
    void registerHint(QLabel *label) override { w->parts_.help->registerHint(label); }
};

// The page is made first because the contour settings keep to its controls.
void MainWindow::addResultsPage() {
    auto *services = new Adapters::ResultsServices(this);
    parts_.resultsPage = new tarvelo::ResultsPage(*services);
    contourSettings_ = new tarvelo::ContourSettings(
        *document_, *parts_.resultsPage,
        [this] {
            // Tested at each call, since the runs may be made after this page.
            if (parts_.analysisRuns)
                parts_.analysisRuns->updateContourOverlay();
        },
        this);
    // Placed at the top of the step's layout, above what it already holds.
    if (QVBoxLayout *layout = pageLayout(Results))
        layout->insertWidget(0, parts_.resultsPage);
}
