// The window's side of the Reinforce page: making it, what the page asks of the window, and
// keeping its table in step with the document and with what is picked on the section.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/ReinforcePage.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QItemSelectionModel>
#include <QTableWidget>
#include <QVBoxLayout>

class MainWindow::ReinforceServices : public QObject, public tarvelo::ReinforcePageServices {
public:
    explicit ReinforceServices(MainWindow *window) : QObject(window), w(window) {}

    void updateCanvasFromInputs() override { w->sectionEditor_->updateCanvasFromInputs(); }
    void redrawKeepingResults() override { w->sectionEditor_->redrawKeepingResults(); }
    void startReinforcementDrawing(int target) override {
        w->sectionEditor_->setReinforcementDrawTarget(target);
        w->sectionEditor_->onDrawReinforcementClicked();
    }
    void cancelReinforcementDrawing() override { w->sectionEditor_->onCancelDrawReinforcement(); }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        w->commitEdit(parts, stepName);
    }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        geometry_edit::report(w->statusLine_, kind, text);
    }
    QIcon barIcon(const QString &name) const override { return w->barIcon(name); }
    void greyUntilSelected(QTableWidget *table, QPushButton *button, const QString &enabledTip) override {
        w->greyUntilSelected(table, button, enabledTip);
    }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override { w->helpTopic(label, id, title); }

private:
    MainWindow *w;
};

void MainWindow::addReinforcePage() {
    reinforceServices_ = new ReinforceServices(this);
    reinforcePage_ = new tarvelo::ReinforcePage(*document_, *reinforceServices_, *coordinateTables_, this);
    if (QVBoxLayout *layout = pageLayout(Reinforce))
        layout->insertWidget(0, reinforcePage_);

    // "Cancel drawing" shows while an element's ends are picked.
    connect(sectionEditor_, &tarvelo::SectionEditor::drawingReinforcementChanged, reinforcePage_,
            &tarvelo::ReinforcePage::showReinforcementDrawing);
    // Undo, redo and a loaded case replace the list; an edit of the window's own has refreshed it.
    connect(document_, &tarvelo::ProjectDocument::reinforcementChanged, this, [this] {
        if (notifyingOwnEdit_)
            return;
        reinforcePage_->refreshReinforcementsTable();
        sectionEditor_->pushReinforcementsToCanvas();
    });

    // A press on an element picks its row; a press on anything else, or on nothing, lets it go.
    QTableWidget *table = reinforcePage_->reinforcementsTable();
    connect(canvas_, &SlopeCanvas::objectPressed, this, [this, table](int kind, int index) {
        const int row = tarvelo::objectKind(kind) == tarvelo::ObjectKind::ReinforcementEnd && index >= 0
                            ? sectionEditor_->reinforcementOfCanvasItem(tarvelo::packedItem(index))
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
