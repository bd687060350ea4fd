// The window's side of the Analysis page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "inputs/AnalysisPage.h"
#include "inputs/AnalysisPageServices.h"
#include "runs/AnalysisRuns.h"

#include <QVBoxLayout>

class MainWindow::AnalysisServices : public PageServicesBase<tarvelo::AnalysisPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    // The runs exist before the page can be clicked.
    void onAnalysisDirectionChanged() override {
        if (w->analysisRuns_)
            w->analysisRuns_->onAnalysisDirectionChanged();
    }
};

void MainWindow::addAnalysisPage() {
    analysisServices_ = new AnalysisServices(this);
    analysisPage_ = new tarvelo::AnalysisPage(*document_, *analysisServices_);
    if (QVBoxLayout *layout = pageLayout(Analysis))
        layout->insertWidget(0, analysisPage_);
}
