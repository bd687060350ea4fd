// The window's side of the Water page: making it, what the page asks of the window and the
// section editor, and the page following the editor's crack-line drawing.
#include "app/MainWindow.h"

#include "inputs/GeometryEditShared.h"
#include "inputs/SectionEditor.h"
#include "inputs/WaterPage.h"
#include "widgets/StatusLine.h"

#include <QVBoxLayout>

class MainWindow::WaterServices : public QObject, public tarvelo::WaterPageServices {
public:
    explicit WaterServices(MainWindow *window) : QObject(window), w(window) {}

    void updateCanvasFromInputs() override { w->sectionEditor_->updateCanvasFromInputs(); }
    void onDrawWaterTableClicked() override { w->sectionEditor_->onDrawWaterTableClicked(); }
    void onDrawTensionCrackClicked() override { w->sectionEditor_->onDrawTensionCrackClicked(); }
    void onFinishTensionCrack() override { w->sectionEditor_->onFinishTensionCrack(); }
    void onCancelDrawTensionCrack() override { w->sectionEditor_->onCancelDrawTensionCrack(); }
    bool drawingCrackLine() const override { return w->sectionEditor_->drawingCrackLine(); }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        w->commitEdit(parts, stepName);
    }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        geometry_edit::report(w->statusLine_, kind, text);
    }
    void clearStatus() override {
        if (w->statusLine_)
            w->statusLine_->clear();
    }
    QIcon barIcon(const QString &name) const override { return w->barIcon(name); }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override { w->helpTopic(label, id, title); }
    void greyUntilSelected(QTableWidget *table, QPushButton *deleteButton) override {
        w->greyUntilSelected(table, deleteButton);
    }

private:
    MainWindow *w;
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
        if (!notifyingOwnEdit_)
            sectionEditor_->updateCanvasFromInputs();
    });
}

void MainWindow::resetWaterInputs() {
    if (sectionEditor_->drawingWaterTable())
        sectionEditor_->onCancelDrawWaterTable();
    if (sectionEditor_->drawingCrackLine())
        sectionEditor_->onCancelDrawTensionCrack();
    if (waterPage_)
        waterPage_->resetToDefaults();
}
