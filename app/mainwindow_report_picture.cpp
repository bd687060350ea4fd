// The window's wiring of the picture commands: File > Export picture and Edit > Copy picture.
#include "app/MainWindow.h"

#include "report/PictureExport.h"

#include <QAction>

void MainWindow::addPictureCommands() {
    parts_.pictureExport = new tarvelo::PictureExport(
        canvas_, statusLine_, [this] { return document_->projectPath(); }, this);
    connect(exportPictureAction, &QAction::triggered, parts_.pictureExport, &tarvelo::PictureExport::onExportPicture);
    connect(copyPictureAction, &QAction::triggered, parts_.pictureExport, &tarvelo::PictureExport::onCopyPicture);
}
