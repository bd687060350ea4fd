// The window's side of the Results page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "app/PageServicesBase.h"
#include "inputs/ResultsPage.h"
#include "inputs/ResultsPageServices.h"

#include <QVBoxLayout>

class MainWindow::ResultsServices : public PageServicesBase<tarvelo::ResultsPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void registerHint(QLabel *label) override { w->help_->registerHint(label); }
};

void MainWindow::addResultsPage() {
    resultsServices_ = new ResultsServices(this);
    resultsPage_ = new tarvelo::ResultsPage(*resultsServices_);
    if (QVBoxLayout *layout = pageLayout(Results))
        layout->insertWidget(0, resultsPage_);
}
