// The window's side of the Analysis page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "inputs/AnalysisPage.h"
#include "inputs/AnalysisPageServices.h"
#include "runs/AnalysisRuns.h"

#include <QVBoxLayout>

class MainWindow::Adapters::AnalysisServices : public PageServicesBase<tarvelo::AnalysisPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    // The runs exist before the page can be clicked.
    void onAnalysisDirectionChanged() override {
        if (w->parts_.analysisRuns)
            w->parts_.analysisRuns->onAnalysisDirectionChanged();
    }
};

void MainWindow::addAnalysisPage() {
    auto *services = new Adapters::AnalysisServices(this);
    parts_.analysisPage = new tarvelo::AnalysisPage(*document_, *services);
    if (QVBoxLayout *layout = pageLayout(Analysis))
        layout->insertWidget(0, parts_.analysisPage);
}
