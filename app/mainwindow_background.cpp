// The window's side of the background drawing: the menu entry opens its tool window, and every
// load, undo, redo and case switch shows the project's drawing again.
#include "app/MainWindow.h"

#include "import/BackgroundDrawing.h"

#include <QAction>

void MainWindow::addBackgroundDrawing() {
    parts_.backgroundDrawing = new tarvelo::BackgroundDrawing(*document_, *canvas_, this);
    connect(backgroundImageAction, &QAction::triggered, parts_.backgroundDrawing,
            &tarvelo::BackgroundDrawing::onBackgroundImage);
    // Every replacement of the open case's records (opening, undo, redo, a case switch) signals
    // the view; the drawing is loaded again only when its file, page or dpi changed.
    connect(document_, &tarvelo::ProjectDocument::viewPrefsChanged, parts_.backgroundDrawing,
            &tarvelo::BackgroundDrawing::refreshBackground);
}
