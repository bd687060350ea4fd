// The window's wiring of the GeoStudio 2012 export: File > Export > "&GeoStudio 2012 (*.gsz)...".
#include "app/MainWindow.h"

#include "gsz/GszExportCommand.h"

#include <QAction>

void MainWindow::addGszExport() {
    parts_.gszExport = new tarvelo::GszExportCommand(
        document_, parts_.casesPanel, parts_.analysisRuns, statusLine_, [this] { commitPendingEdits(); }, this);
    if (auto *action = findChild<QAction *>(QStringLiteral("exportGszAction")))
        connect(action, &QAction::triggered, parts_.gszExport, &tarvelo::GszExportCommand::onExportGsz);
}
