// The window's side of the Loads page: making it, what the page asks of the window, and the page
// kept in step with the document and with the section editor's live-load tool.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "inputs/CoordinateTables.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/LoadsPage.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QVBoxLayout>

class MainWindow::Adapters::LoadsServices : public PageServicesBase<tarvelo::LoadsPageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void onDrawLiveLoadClicked() override { w->parts_.sectionEditor->onDrawLiveLoadClicked(); }
    // The line's colour goes with its text.
    void clearStatus() override { geometry_edit::clearReport(w->statusLine_); }
};

void MainWindow::addLoadsPage() {
    auto *services = new Adapters::LoadsServices(this);
    parts_.loadsPage = new tarvelo::LoadsPage(*document_, *services, *parts_.coordinateTables, this);
    if (QVBoxLayout *layout = pageLayout(Loads))
        layout->insertWidget(0, parts_.loadsPage);
    parts_.sectionEditor->setLiveLoadsTable(parts_.loadsPage->liveLoadsTable());
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::liveLoadsEdited, parts_.loadsPage,
            &tarvelo::LoadsPage::refreshLoadsTable);
    // Loading, undo and redo replace the loads; an edit of the window's own has refreshed them.
    connect(document_, &tarvelo::ProjectDocument::loadsChanged, this, [this] {
        if (notifyingOwnEdit_)
            return;
        document_->refreshView(parts_.loadsPage, "loads", [this] {
            parts_.loadsPage->refreshLoadsTable();
            parts_.loadsPage->refreshSeismicFields();
        });
        parts_.sectionEditor->updateCanvasFromInputs();
    });
}
