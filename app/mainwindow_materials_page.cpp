// The window's side of the Materials page: making it beside the Geometry page, and what the page
// asks of the window.
#include "app/MainWindow.h"

#include <QAction>

#include "app/HelpTopics.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QColorDialog>
#include <QVBoxLayout>

// What the page asks: the Geometry page's regions, the section editor's redraws, the status
// line, undo steps, icons, help and the colour dialog.
class MainWindow::MaterialsServices : public QObject, public tarvelo::MaterialsPageServices {
public:
    explicit MaterialsServices(MainWindow *window) : QObject(window), w(window) {}

    QTableWidget *regionsTable() const override { return w->geometryPage_->regionsTable(); }
    void refreshRegionsTable() override { w->geometryPage_->refreshRegionsTable(); }
    void refreshRegionsList() override { w->geometryPage_->refreshRegionsList(); }
    void updateCanvasFromInputs() override { w->sectionEditor_->updateCanvasFromInputs(); }
    void redrawKeepingResults() override { w->sectionEditor_->redrawKeepingResults(); }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        w->commitEdit(parts, stepName);
    }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        geometry_edit::report(w->statusLine_, kind, text);
    }
    void reportPlainStatus(const QString &text) override {
        if (!w->statusLine_)
            return;
        w->statusLine_->setStyleSheet(QString());
        w->statusLine_->setText(text);
    }
    void clearStatus() override {
        if (w->statusLine_)
            w->statusLine_->clear();
    }
    QIcon barIcon(const QString &name) const override { return w->barIcon(name); }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override { w->helpTopic(label, id, title); }
    void greyUntilSelected(QTableWidget *table, QPushButton *button) override { w->greyUntilSelected(table, button); }
    QColor chooseColour(const QColor &initial, const QString &title) override {
        return QColorDialog::getColor(initial, w, title);
    }

private:
    MainWindow *w;
};

void MainWindow::addMaterialsPage() {
    materialsServices_ = new MaterialsServices(this);
    materialsPage_ = new tarvelo::MaterialsPage(*document_, canvas_, *materialsServices_, this);
    if (QVBoxLayout *layout = pageLayout(Materials))
        layout->insertWidget(0, materialsPage_, 1);
    materialsPage_->mirrorApplyAllCases(geometryPage_->applyAllCasesRegions());
    connect(materialsPage_->loadLibraryAction(), &QAction::triggered, this, &MainWindow::onLoadMaterialLibrary);
    connect(materialsPage_->saveLibraryAction(), &QAction::triggered, this, &MainWindow::onSaveMaterialLibrary);
    // A topic without a link of its own: the split tool has no page.
    help_->addHelpTopic(
        QStringLiteral("split-region"), tr("Splitting a region by a line"),
        tr("Click a line all the way across the section, in one or more segments: every region it crosses is split "
           "into two new regions along it, which share the new points made where the line meets each region's "
           "boundary. The split happens at once; the line is not kept as an object of its own. Start it from Draw > "
           "Split region by line or its tool-bar button; a double click, Enter or a right click finishes the line "
           "(at least 2 points), and Esc cancels it."));
    // The regions' combos name the library's materials: they follow it with the Regions table.
    geometryPage_->refreshRegionsTable();
    // Undo, redo and loading replace the library; the page's own edits refresh it themselves.
    connect(document_, &tarvelo::ProjectDocument::materialsChanged, this, [this] {
        if (!notifyingOwnEdit_)
            materialsPage_->refreshMaterialsTable();
    });
}
