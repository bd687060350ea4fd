// The window's wiring of the GeoStudio 2012 export: File > Export > "&GeoStudio 2012 (*.gsz)...".
#include "app/MainWindow.h"

#include "gsz/GszExportCommand.h"

#include <QAction>

void MainWindow::addGszExport() {
    gszExport_ = new tarvelo::GszExportCommand(document_, casesPanel_, analysisRuns_, statusLine_, canvas_, this);
    if (auto *action = findChild<QAction *>(QStringLiteral("exportGszAction")))
        connect(action, &QAction::triggered, gszExport_, &tarvelo::GszExportCommand::onExportGsz);
}
