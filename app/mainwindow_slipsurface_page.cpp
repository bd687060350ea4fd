// The window's side of the Slip surface page: making it, what the page asks of the window and of
// the analysis runs, and the Analysis and Slip surface pages kept in step with the document and
// with the section editor's edits of the slip surface.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/AnalysisPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "inputs/SlipSurfacePageServices.h"
#include "runs/AnalysisRuns.h"

#include <QTableWidget>
#include <QVBoxLayout>

class MainWindow::SlipSurfaceServices : public PageServicesBase<tarvelo::SlipSurfacePageServices> {
public:
    using PageServicesBase::PageServicesBase;

    // The runs are made after the pages: until then there is nothing to analyse.
    std::optional<std::pair<double, double>> autoMomentAxis() const override {
        return w->analysisRuns_ ? w->analysisRuns_->autoMomentAxis() : std::nullopt;
    }
    void refreshDirectionLine() override {
        if (w->analysisRuns_)
            w->analysisRuns_->refreshDirectionLine();
    }
    void refreshSlipShapeUi() override { w->refreshSegmentedFromCombos(); }
    void clearShownResults() override {
        if (SlopeCanvas *canvas = w->canvas_) {
            canvas->clearSliceDiagram();
            canvas->clearCriticalFsLabel();
            canvas->clearContourOverlay();
            canvas->clearGridFsLabels();
        }
        if (w->resultsTable)
            w->resultsTable->setRowCount(0);
    }
};

void MainWindow::addSlipSurfacePage() {
    slipSurfaceServices_ = new SlipSurfaceServices(this);
    slipSurfacePage_ = new tarvelo::SlipSurfacePage(*document_, *slipSurfaceServices_);
    if (QVBoxLayout *layout = pageLayout(SlipSurface))
        layout->insertWidget(0, slipSurfacePage_);
}

void MainWindow::connectAnalysisPages() {
    slipSurfacePage_->registerXYTables(*coordinateTables_);
    // Loading, undo and a case switch replace the settings (and redraw the section with the rest),
    // and the runs write the trial circle they place; an edit of the window's own has refreshed
    // what it touched. No redraw here: a run that writes the circle while it is dragged redraws
    // only what it chooses.
    connect(document_, &tarvelo::ProjectDocument::analysisSettingsChanged, this, [this] {
        if (notifyingOwnEdit_)
            return;
        analysisPage_->refreshFromDocument();
        slipSurfacePage_->refreshFromDocument();
    });
    connect(sectionEditor_, &tarvelo::SectionEditor::slipSurfaceEdited, slipSurfacePage_,
            &tarvelo::SlipSurfacePage::refreshFromDocument);
}
