// The window's side of the Materials page: making it beside the Geometry page, and what the page
// asks of the window.
#include "app/MainWindow.h"

#include <QAction>

#include "app/HelpTopics.h"
#include "app/MaterialLibraryCommands.h"
#include "app/PageServicesBase.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/SectionEditor.h"
#include "widgets/Fields.h"
#include "widgets/StatusLine.h"

#include <QVBoxLayout>

// What the page asks: the Geometry page's regions, the section editor's redraws, the status
// line, undo steps, icons, help and the colour dialog.
class MainWindow::Adapters::MaterialsServices : public PageServicesBase<tarvelo::MaterialsPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    QTableWidget *regionsTable() const override { return w->parts_.geometryPage->regionsTable(); }
    void refreshRegionsTable() override { w->parts_.geometryPage->refreshRegionsTable(); }
    void refreshRegionsList() override { w->parts_.geometryPage->refreshRegionsList(); }
    void reportPlainStatus(const QString &text) override {
        if (!w->statusLine_)
            return;
        w->statusLine_->setStyleSheet(QString());
        w->statusLine_->setText(text);
    }
    QColor chooseColour(const QColor &initial, const QString &title) override {
        return tarvelo::chooseColour(initial, w, title);
    }
};

void MainWindow::addMaterialsPage() {
    parts_.materialsPage =
        new tarvelo::MaterialsPage(*document_, canvas_, *new Adapters::MaterialsServices(this), this);
    if (QVBoxLayout *layout = pageLayout(Materials))
        layout->insertWidget(0, parts_.materialsPage, 1);
    parts_.materialsPage->mirrorApplyAllCases(parts_.geometryPage->applyAllCasesRegions());
    parts_.materialLibrary = new tarvelo::MaterialLibraryCommands(*document_, *projectFiles_, statusLine_, this);
    connect(parts_.materialsPage->loadLibraryAction(), &QAction::triggered, parts_.materialLibrary,
            &tarvelo::MaterialLibraryCommands::onLoadMaterialLibrary);
    connect(parts_.materialsPage->saveLibraryAction(), &QAction::triggered, parts_.materialLibrary,
            &tarvelo::MaterialLibraryCommands::onSaveMaterialLibrary);
    // A topic without a link of its own: the split tool has no page.
    parts_.help->addHelpTopic(
        QStringLiteral("split-region"), tr("Splitting a region by a line"),
        tr("Click a line all the way across the section, in one or more segments: every region it crosses is split "
           "into two new regions along it, which share the new points made where the line meets each region's "
           "boundary. The split happens at once; the line is not kept as an object of its own. Start it from Draw > "
           "Split region by line or its tool-bar button; a double click, Enter or a right click finishes the line "
           "(at least 2 points), and Esc cancels it."));
    // The regions' combos name the library's materials: they follow it with the Regions table.
    parts_.geometryPage->refreshRegionsTable();
    // Undo, redo and loading replace the library; the page's own edits refresh it themselves.
    connect(document_, &tarvelo::ProjectDocument::materialsChanged, this, [this] {
        if (!notifyingOwnEdit_)
            document_->refreshView(parts_.materialsPage, "materials table",
                                   [this] { parts_.materialsPage->refreshMaterialsTable(); });
    });
}
