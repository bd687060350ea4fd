// The window's side of the DXF commands: the import and the split line are the drawing import's;
// the window gives them the document, the section editor and the status line, and its menu.
#include "app/MainWindow.h"

#include "import/DxfImport.h"

#include <QAction>

void MainWindow::addDxfImport() {
    parts_.dxfImport = new tarvelo::DxfImport(document_, parts_.sectionEditor, statusLine_, this);
    parts_.dxfImport->setPendingEditsCommit([this] { commitPendingEdits(); });
    connect(importDxfAction, &QAction::triggered, parts_.dxfImport, &tarvelo::DxfImport::onImportDxf);
    connect(splitDxfAction, &QAction::triggered, parts_.dxfImport, &tarvelo::DxfImport::onSplitByDxfLine);
}
