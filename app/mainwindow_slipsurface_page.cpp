// The window's side of the Slip surface page: making it, and what the page asks of the window.
#include "app/MainWindow.h"

#include "app/PageServicesBase.h"
#include "inputs/SlipSurfacePage.h"
#include "inputs/SlipSurfacePageServices.h"

#include <QVBoxLayout>

class MainWindow::SlipSurfaceServices : public PageServicesBase<tarvelo::SlipSurfacePageServices> {
public:
    using PageServicesBase::PageServicesBase;
};

void MainWindow::addSlipSurfacePage() {
    slipSurfaceServices_ = new SlipSurfaceServices(this);
    slipSurfacePage_ = new tarvelo::SlipSurfacePage(*slipSurfaceServices_);
    if (QVBoxLayout *layout = pageLayout(SlipSurface))
        layout->insertWidget(0, slipSurfacePage_);
}
