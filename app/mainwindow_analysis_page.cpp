// The window's side of the Analysis page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "inputs/AnalysisPage.h"
#include "inputs/AnalysisPageServices.h"

#include <QVBoxLayout>

class MainWindow::AnalysisServices : public PageServicesBase<tarvelo::AnalysisPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void onAnalysisDirectionChanged() override {
        updateCanvasFromInputs();
        w->commitEdit(tarvelo::ProjectDocument::AnalysisSettings, QStringLiteral("Change Analysis Direction"));
    }
};

void MainWindow::addAnalysisPage() {
    analysisServices_ = new AnalysisServices(this);
    analysisPage_ = new tarvelo::AnalysisPage(*document_, *analysisServices_);
    if (QVBoxLayout *layout = pageLayout(Analysis))
        layout->insertWidget(0, analysisPage_);
}
