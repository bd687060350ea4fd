// The window's side of the Slip surface page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "inputs/SlipSurfacePageServices.h"

#include <QVBoxLayout>

class MainWindow::SlipSurfaceServices : public QObject, public tarvelo::SlipSurfacePageServices {
public:
    explicit SlipSurfaceServices(MainWindow *window) : QObject(window), w(window) {}

    QIcon barIcon(const QString &name) const override { return w->barIcon(name); }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override { w->helpTopic(label, id, title); }
    void greyUntilSelected(QTableWidget *table, QPushButton *button) override { w->greyUntilSelected(table, button); }
    // The page is built before the section editor; nothing can be toggled until the window is up.
    void updateCanvasFromInputs() override {
        if (w->sectionEditor_)
            w->sectionEditor_->updateCanvasFromInputs();
    }
    void pushSnapshotIfChanged(const QString &stepName) override { w->document_->pushSnapshotIfChanged(stepName); }

private:
    MainWindow *w;
};

void MainWindow::addSlipSurfacePage() {
    slipSurfaceServices_ = new SlipSurfaceServices(this);
    slipSurfacePage_ = new tarvelo::SlipSurfacePage(*slipSurfaceServices_);
    if (QVBoxLayout *layout = pageLayout(SlipSurface))
        layout->insertWidget(0, slipSurfacePage_);
}
