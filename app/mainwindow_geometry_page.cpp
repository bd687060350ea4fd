// The window's side of the Geometry page: making it with the registry of coordinate tables, and
// what the page asks of the window.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "inputs/CoordinateTables.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QVBoxLayout>

// What the page asks: the section editor's commands, the window's status line, undo steps, icons
// and the materials table.
class MainWindow::PageServices : public PageServicesBase<tarvelo::GeometryPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void cancelAllDrawingModes() override { w->sectionEditor_->cancelAllDrawingModes(); }
    void onDrawNewRegionClicked() override { w->sectionEditor_->onDrawNewRegionClicked(); }
    void onFinishNewRegion() override { w->sectionEditor_->onFinishNewRegion(); }
    void onCancelNewRegion() override { w->sectionEditor_->onCancelNewRegion(); }
    bool deletePoints(const std::vector<int> &pointIds) override { return w->sectionEditor_->deletePoints(pointIds); }
    int eraseRegionWithItsPoints(int index) override { return w->sectionEditor_->eraseRegionWithItsPoints(index); }
    bool moveOffsetDialogOpen() const override { return w->sectionEditor_->moveOffsetDialog() != nullptr; }
    QAbstractItemModel *materialsModel() const override {
        return w->materialsPage_ ? w->materialsPage_->materialsModel() : nullptr;
    }
    void refreshRegionMaterialCombos() override {
        if (w->materialsPage_)
            w->materialsPage_->refreshRegionMaterialCombos();
    }
    void assignRegionMaterial(int row, int reference) override {
        if (w->materialsPage_)
            w->materialsPage_->assignRegionMaterial(row, reference);
    }
    void onAddMaterial() override {
        if (w->materialsPage_)
            w->materialsPage_->onAddMaterial();
    }
};

void MainWindow::addGeometryPage() {
    pageServices_ = new PageServices(this);
    coordinateTables_ = new tarvelo::CoordinateTables(
        this, [this](const QString &stepName) { commitEdit(tarvelo::ProjectDocument::Section, stepName); },
        [this](tarvelo::StatusKind kind, const QString &text) { pageServices_->reportStatus(kind, text); }, this);
    geometryPage_ = new tarvelo::GeometryPage(*document_, canvas_, *pageServices_, *coordinateTables_, this);
    if (QVBoxLayout *layout = pageLayout(Geometry))
        layout->insertWidget(0, geometryPage_, 1); // the regions list takes the page's spare height
}
