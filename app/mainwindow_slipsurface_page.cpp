// The window's side of the Slip surface page: making it, what the page asks of the window and of
// the analysis runs, and the Analysis and Slip surface pages kept in step with the document and
// with the section editor's edits of the slip surface.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/AnalysisPage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "inputs/SlipSurfacePageServices.h"
#include "inputs/WaterPage.h"
#include "runs/AnalysisRuns.h"

#include <QTableWidget>
#include <QVBoxLayout>

class MainWindow::Adapters::SlipSurfaceServices : public PageServicesBase<tarvelo::SlipSurfacePageServices> {
public:
    using PageServicesBase::PageServicesBase;

    // The runs are made after the pages: until then there is nothing to analyse.
    std::optional<std::pair<double, double>> autoMomentAxis() const override {
        return w->parts_.analysisRuns ? w->parts_.analysisRuns->autoMomentAxis() : std::nullopt;
    }
    void refreshDirectionLine() override {
        if (w->parts_.analysisRuns)
            w->parts_.analysisRuns->refreshDirectionLine();
    }
    void refreshSlipShapeUi() override {
        if (w->parts_.searchPage)
            w->parts_.searchPage->refreshSlipShapeUi();
        else
            w->refreshSegmentedFromCombos();
    }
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
    auto *services = new Adapters::SlipSurfaceServices(this);
    parts_.slipSurfacePage = new tarvelo::SlipSurfacePage(*document_, *services);
    if (QVBoxLayout *layout = pageLayout(SlipSurface))
        layout->insertWidget(0, parts_.slipSurfacePage);
}

// Once the coordinate tables, the section editor and every page exist: the slip polyline's paste
// and copy, both analysis pages following the document and the editor, and what hangs on the
// shape and the search method on the other pages.
void MainWindow::connectAnalysisPages() {
    parts_.slipSurfacePage->registerXYTables(*parts_.coordinateTables);
    // Loading, undo and a case switch replace the settings (and redraw the section with the rest),
    // and the runs write the trial circle they place; an edit of the window's own has refreshed
    // what it touched. No redraw here: a run that writes the circle while it is dragged redraws
    // only what it chooses.
    connect(document_, &tarvelo::ProjectDocument::analysisSettingsChanged, this, [this] {
        if (notifyingOwnEdit_)
            return;
        document_->refreshView(parts_.analysisPage, "page", [this] { parts_.analysisPage->refreshFromDocument(); });
        document_->refreshView(parts_.slipSurfacePage, "page",
                               [this] { parts_.slipSurfacePage->refreshFromDocument(); });
    });
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::slipSurfaceEdited, parts_.slipSurfacePage,
            &tarvelo::SlipSurfacePage::refreshFromDocument);
    // What hangs on the slip surface's shape and the search method, on the pages that show it,
    // follows the records on every change of the settings, an edit of the window's own included.
    const auto showShapeAndMethod = [this] {
        const bool polyline = document_->state().analysis.slipSurface.shape == tarvelo::SlipSurfaceSettings::Polyline;
        parts_.slipSurfacePage->showShapeAndMethod();
        if (parts_.resultsPage)
            parts_.resultsPage->showSlipShape(polyline);
        if (parts_.waterPage)
            parts_.waterPage->showSlipShape(polyline);
    };
    connect(document_, &tarvelo::ProjectDocument::analysisSettingsChanged, this, showShapeAndMethod);
    showShapeAndMethod();
}
