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

#include <QApplication>
#include <QVBoxLayout>

class MainWindow::WaterServices : public PageServicesBase<tarvelo::WaterPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void onDrawWaterTableClicked() override { w->sectionEditor_->onDrawWaterTableClicked(); }
    void onDrawTensionCrackClicked() override { w->sectionEditor_->onDrawTensionCrackClicked(); }
    void onFinishTensionCrack() override { w->sectionEditor_->onFinishTensionCrack(); }
    void onCancelDrawTensionCrack() override { w->sectionEditor_->onCancelDrawTensionCrack(); }
    bool drawingCrackLine() const override { return w->sectionEditor_->drawingCrackLine(); }
    void invalidateCachedResults(const QString &note) override { w->invalidateCachedResults(note); }
    void updateSliceDiagram() override {
        if (w->sliceDiagram_)
            w->sliceDiagram_->updateSliceDiagram();
    }
    std::vector<slope_stability::Slice> trialCircleSlices() const override {
        const tarvelo::AnalysisRuns *runs = w->analysisRuns_;
        const auto geometry = runs->buildGeometry(runs->computeGeometryInputs());
        const tarvelo::AnalysisSettings &analysis = w->document_->state().analysis;
        const double xc = runs->isDirectionReversed() ? -analysis.trialCircle.xc : analysis.trialCircle.xc;
        return geometry->generate_slices(xc, analysis.trialCircle.yc, analysis.trialCircle.r, analysis.sliceCount);
    }
    std::vector<std::pair<double, double>> groundProfile() const override { return w->canvas_->groundProfile; }
    void setWaterLinePreview(const std::vector<std::pair<double, double>> &line) override {
        w->canvas_->setWaterLinePreview(line);
    }
    void focusCanvas() override {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        w->canvas_->setFocus();
    }
};

void MainWindow::addWaterPage() {
    waterServices_ = new WaterServices(this);
    waterPage_ = new tarvelo::WaterPage(*document_, *waterServices_, *coordinateTables_, this);
    if (QVBoxLayout *layout = pageLayout(Water))
        layout->insertWidget(0, waterPage_);
    // While the crack line is drawn its Finish and Cancel take the place of Draw and Clear.
    connect(sectionEditor_, &tarvelo::SectionEditor::drawingCrackLineChanged, waterPage_,
            &tarvelo::WaterPage::showCrackLineDrawing);
    connect(sectionEditor_, &tarvelo::SectionEditor::crackLinePointsChanged, waterPage_,
            &tarvelo::WaterPage::showCrackLinePointCount);
    // The page refreshes itself from the document; the section follows water loaded or undone.
    connect(document_, &tarvelo::ProjectDocument::waterChanged, this, [this] {
        if (!notifyingOwnEdit_ && !sectionEditor_->redrawFollows(tarvelo::ProjectDocument::Water))
            sectionEditor_->updateCanvasFromInputs();
    });
}
