// The window's side of the Loads page: making it, what the page asks of the window, and the page
// kept in step with the document and with the section editor's live-load tool.
#include "app/MainWindow.h"

#include "inputs/CoordinateTables.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/LoadsPage.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QVBoxLayout>

class MainWindow::LoadsServices : public QObject, public tarvelo::LoadsPageServices {
public:
    explicit LoadsServices(MainWindow *window) : QObject(window), w(window) {}

    void updateCanvasFromInputs() override { w->sectionEditor_->updateCanvasFromInputs(); }
    void onDrawLiveLoadClicked() override { w->sectionEditor_->onDrawLiveLoadClicked(); }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        w->commitEdit(parts, stepName);
    }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        geometry_edit::report(w->statusLine_, kind, text);
    }
    void clearStatus() override { geometry_edit::clearReport(w->statusLine_); }
    QIcon barIcon(const QString &name) const override { return w->barIcon(name); }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override { w->helpTopic(label, id, title); }
    void greyUntilSelected(QTableWidget *table, QPushButton *deleteButton) override {
        w->greyUntilSelected(table, deleteButton);
    }

private:
    MainWindow *w;
};

void MainWindow::addLoadsPage() {
    loadsServices_ = new LoadsServices(this);
    loadsPage_ = new tarvelo::LoadsPage(*document_, *loadsServices_, *coordinateTables_, this);
    if (QVBoxLayout *layout = pageLayout(Loads))
        layout->insertWidget(0, loadsPage_);
    sectionEditor_->setLiveLoadsTable(loadsPage_->liveLoadsTable());
    connect(sectionEditor_, &tarvelo::SectionEditor::liveLoadsEdited, loadsPage_,
            &tarvelo::LoadsPage::refreshLoadsTable);
    // Loading, undo and redo replace the loads; an edit of the window's own has refreshed them.
    connect(document_, &tarvelo::ProjectDocument::loadsChanged, this, [this] {
        if (notifyingOwnEdit_)
            return;
        loadsPage_->refreshLoadsTable();
        loadsPage_->refreshSeismicFields();
        sectionEditor_->updateCanvasFromInputs();
    });
}
