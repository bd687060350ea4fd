// The window's side of the Water page: making it, what the page asks of the window and the
// section editor, and the page following the editor's crack-line drawing.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/SectionEditor.h"
#include "inputs/WaterPage.h"
#include "results/SliceDiagram.h"
#include "runs/AnalysisRuns.h"
#include "widgets/StatusLine.h"

#include <QVBoxLayout>

class MainWindow::Adapters::WaterServices : public PageServicesBase<tarvelo::WaterPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void onDrawWaterTableClicked() override { w->parts_.sectionEditor->onDrawWaterTableClicked(); }
    void onDrawTensionCrackClicked() override { w->parts_.sectionEditor->onDrawTensionCrackClicked(); }
    void onFinishTensionCrack() override { w->parts_.sectionEditor->onFinishTensionCrack(); }
    void onCancelDrawTensionCrack() override { w->parts_.sectionEditor->onCancelDrawTensionCrack(); }
    bool drawingCrackLine() const override { return w->parts_.sectionEditor->drawingCrackLine(); }
    void invalidateCachedResults(const QString &note) override { w->invalidateCachedResults(note); }
    void updateSliceDiagram() override {
        if (w->sliceDiagram_)
            w->sliceDiagram_->updateSliceDiagram();
    }
    std::vector<slope_stability::Slice> trialCircleSlices() const override {
        const tarvelo::AnalysisRuns *runs = w->parts_.analysisRuns;
        const auto geometry = runs->buildGeometry(runs->computeGeometryInputs());
        const tarvelo::AnalysisSettings &analysis = w->document_->state().analysis;
        const double xc = runs->isDirectionReversed() ? -analysis.trialCircle.xc : analysis.trialCircle.xc;
        return geometry->generate_slices(xc, analysis.trialCircle.yc, analysis.trialCircle.r, analysis.sliceCount);
    }
    std::vector<std::pair<double, double>> groundProfile() const override { return *w->canvas_->scene().groundProfile; }
    void setWaterLinePreview(const std::vector<std::pair<double, double>> &line) override {
        w->canvas_->setWaterLinePreview(line);
    }
    void commitPendingEdits() override { w->commitPendingEdits(); }
};

void MainWindow::addWaterPage() {
    auto *services = new Adapters::WaterServices(this);
    parts_.waterPage = new tarvelo::WaterPage(*document_, *services, *parts_.coordinateTables, this);
    if (QVBoxLayout *layout = pageLayout(Water))
        layout->insertWidget(0, parts_.waterPage);
    // While the crack line is drawn its Finish and Cancel take the place of Draw and Clear.
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::drawingCrackLineChanged, parts_.waterPage,
            &tarvelo::WaterPage::showCrackLineDrawing);
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::crackLinePointsChanged, parts_.waterPage,
            &tarvelo::WaterPage::showCrackLinePointCount);
    // The page refreshes itself from the document; the section follows water loaded or undone.
    connect(document_, &tarvelo::ProjectDocument::waterChanged, this, [this] {
        if (!notifyingOwnEdit_ && !parts_.sectionEditor->redrawFollows(tarvelo::ProjectDocument::Water))
            parts_.sectionEditor->updateCanvasFromInputs();
    });
}
