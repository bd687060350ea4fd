// The window's side of the Reinforce page: making it, what the page asks of the window, and
// keeping its table in step with the document and with what is picked on the section.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/ReinforcePage.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QItemSelectionModel>
#include <QTableWidget>
#include <QVBoxLayout>

class MainWindow::Adapters::ReinforceServices : public PageServicesBase<tarvelo::ReinforcePageServices> {
public:
    using PageServicesBase::PageServicesBase;

    void startReinforcementDrawing(int target) override {
        w->parts_.sectionEditor->setReinforcementDrawTarget(target);
        w->parts_.sectionEditor->onDrawReinforcementClicked();
    }
    void cancelReinforcementDrawing() override { w->parts_.sectionEditor->onCancelDrawReinforcement(); }
};

void MainWindow::addReinforcePage() {
    auto *services = new Adapters::ReinforceServices(this);
    parts_.reinforcePage = new tarvelo::ReinforcePage(*document_, *services, *parts_.coordinateTables, this);
    if (QVBoxLayout *layout = pageLayout(Reinforce))
        layout->insertWidget(0, parts_.reinforcePage);

    // "Cancel drawing" shows while an element's ends are picked.
    connect(parts_.sectionEditor, &tarvelo::SectionEditor::drawingReinforcementChanged, parts_.reinforcePage,
            &tarvelo::ReinforcePage::showReinforcementDrawing);
    // Undo, redo and a loaded case replace the list; an edit of the window's own has refreshed it.
    connect(document_, &tarvelo::ProjectDocument::reinforcementChanged, this, [this] {
        if (notifyingOwnEdit_)
            return;
        document_->refreshView(parts_.reinforcePage, "reinforcements table",
                               [this] { parts_.reinforcePage->refreshReinforcementsTable(); });
        parts_.sectionEditor->pushReinforcementsToCanvas();
    });

    // A press on an element picks its row; a press on anything else, or on nothing, lets it go.
    QTableWidget *table = parts_.reinforcePage->reinforcementsTable();
    connect(canvas_, &SlopeCanvas::objectPressed, this, [this, table](int kind, int index) {
        const int row = tarvelo::objectKind(kind) == tarvelo::ObjectKind::ReinforcementEnd && index >= 0
                            ? parts_.sectionEditor->reinforcementOfCanvasItem(tarvelo::packedItem(index))
                            : -1;
        QItemSelectionModel *selection = table->selectionModel();
        if (row >= 0 && row < table->rowCount()) {
            const QModelIndexList picked = selection->selectedRows();
            if (picked.size() != 1 || picked.first().row() != row)
                selection->setCurrentIndex(table->model()->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else if (selection->hasSelection()) {
            table->clearSelection();
        }
    });
    connect(canvas_, &SlopeCanvas::emptyAreaClicked, table, &QTableWidget::clearSelection);
}
