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
class MainWindow::Adapters::PageServices : public PageServicesBase<tarvelo::GeometryPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    // These calls go through parts_.sectionEditor with no null test, so the section editor must be
    // in place before the page can ask for any of them. The materials page, by contrast, is
    // treated as optional in the overrides further down.
    void cancelAllDrawingModes() override { w->parts_.sectionEditor->cancelAllDrawingModes(); }
    void onDrawNewRegionClicked() override { w->parts_.sectionEditor->onDrawNewRegionClicked(); }
    void onFinishNewRegion() override { w->parts_.sectionEditor->onFinishNewRegion(); }
    void onCancelNewRegion() override { w->parts_.sectionEditor->onCancelNewRegion(); }
    bool deletePoints(const std::vector<int> &pointIds) override {
        return w->parts_.sectionEditor->deletePoints(pointIds);
    }
    int eraseRegionWithItsPoints(int index) override {
        return w->parts_.sectionEditor->eraseRegionWithItsPoints(index);
    }
    // The pointer itself is the state: a non-null moveOffsetDialog() counts as open.
    bool moveOffsetDialogOpen() const override { return w->parts_.sectionEditor->moveOffsetDialog() != nullptr; }
    // Null when there is no materials page, so the caller has to cope with having no model; the
    // other materials calls then do nothing.
    QAbstractItemModel *materialsModel() const override {
        return w->parts_.materialsPage ? w->parts_.materialsPage->materialsModel() : nullptr;
    }
    void refreshRegionMaterialCombos() override {
        if (w->parts_.materialsPage)
            w->parts_.materialsPage->refreshRegionMaterialCombos();
    }
    void assignRegionMaterial(int row, int reference) override {
        if (w->parts_.materialsPage)
            w->parts_.materialsPage->assignRegionMaterial(row, reference);
    }
    void onAddMaterial() override {
        if (w->parts_.materialsPage)
            w->parts_.materialsPage->onAddMaterial();
    }
    void setMaterialColour(int row, const QColor &colour) override {
        if (w->parts_.materialsPage)
            w->parts_.materialsPage->setMaterialColor(row, colour);
    }
};

// The order matters here. The status callback captures the services pointer, so the services are
// made before the tables and have to outlive them, and the page is handed both by reference.
void MainWindow::addGeometryPage() {
    auto *services = new Adapters::PageServices(this);
    parts_.coordinateTables = new tarvelo::CoordinateTables(
        this, [this](const QString &stepName) { commitEdit(tarvelo::ProjectDocument::Section, stepName); },
        [services](tarvelo::StatusKind kind, const QString &text) { services->reportStatus(kind, text); }, this);
    // Set before the page is constructed, so the tables can already commit pending edits when the
    // page starts working with them.
    parts_.coordinateTables->setPendingEditsCommit([this] { commitPendingEdits(); });
    parts_.coordinateTables->setDocument(document_);
    parts_.geometryPage = new tarvelo::GeometryPage(*document_, canvas_, *services, *parts_.coordinateTables, this);
    // Without a layout for this page the widget is still made and kept in parts_, but it is not
    // inserted anywhere.
    if (QVBoxLayout *layout = pageLayout(Geometry))
        layout->insertWidget(0, parts_.geometryPage, 1); // the regions list takes the page's spare height
}
