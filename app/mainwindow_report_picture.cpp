// The window's wiring of the picture commands: File > Export picture and Edit > Copy picture.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/ResultsPage.h"
#include "report/CaseCanvas.h"
#include "report/PictureExport.h"

#include <QAction>
#include <QCheckBox>

std::function<tarvelo::CaseCanvasChoices()> MainWindow::caseCanvasChoices() {
    return [this] {
        tarvelo::CaseCanvasChoices choices;
        if (tarvelo::ResultsPage *page = parts_.resultsPage) {
            choices.contourShown = page->contourCheckBox()->isChecked();
            choices.contourValuesShown = page->contourValuesCheckBox()->isChecked();
            choices.sliceDiagramShown = page->sliceDiagramCheckBox()->isChecked();
        }
        // The cases panel draws the open case in its own colours only while the others show.
        choices.tickedCasesShown = canvas_ && !canvas_->resultsShown().useSlipStyle;
        return choices;
    };
}

void MainWindow::addPictureCommands() {
    parts_.pictureExport = new tarvelo::PictureExport(
        canvas_, statusLine_, [this] { return document_->projectPath(); }, this);
    // Each picture is drawn from the records on a canvas of its own: the window's view stays as it is.
    parts_.pictureExport->setCanvasSource([this, choices = caseCanvasChoices()] {
        auto own = std::make_unique<tarvelo::CaseCanvas>(*document_, canvas_, choices());
        if (!own->open(document_->openCaseIndex()))
            own.reset();
        return own;
    });
    parts_.pictureExport->setPendingEditsCommit([this] { commitPendingEdits(); });
    connect(exportPictureAction, &QAction::triggered, parts_.pictureExport, &tarvelo::PictureExport::onExportPicture);
    connect(copyPictureAction, &QAction::triggered, parts_.pictureExport, &tarvelo::PictureExport::onCopyPicture);
}
