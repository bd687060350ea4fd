// "Reset to defaults": the open case's records become a new project's, and every page shows them
// the way it shows a loaded project. What the records do not hold (drawing tools, the result
// overlays, the axes' last ranges, the status line) goes back here; a new project does the same.
#include "app/MainWindow.h"

#include "app/AxesSettingsBox.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "document/NewProject.h"
#include "inputs/ResultsPage.h"
#include "inputs/SectionEditor.h"
#include "widgets/StatusLine.h"

#include <QComboBox>
#include <QTableWidget>

void MainWindow::resetToDefaults() {
    // A tool left drawing would keep points of a section that is gone.
    parts_.sectionEditor->cancelAllDrawingModes();

    document_->edit() = tarvelo::newProjectState();
    // Not as an own edit: every page and the section refresh from the records, as after a load.
    document_->notifyChanged(tarvelo::ProjectDocument::ViewPrefs | tarvelo::ProjectDocument::Annotations |
                             tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Section |
                             tarvelo::ProjectDocument::Water | tarvelo::ProjectDocument::Loads |
                             tarvelo::ProjectDocument::Reinforcement | tarvelo::ProjectDocument::AnalysisSettings);
    resetWindowBesideRecords();
}

void MainWindow::resetWindowBesideRecords() {
    // The axes' titles, font and last ranges are the box's own.
    showPage_->axes()->resetToDefaults();
    // Its box is ticked again; a combo left disabled by Hide all would not come back.
    if (regionLabelModeCombo)
        regionLabelModeCombo->setEnabled(true);

    // No results, so nothing drawn over the section and no message.
    if (parts_.resultsPage)
        parts_.resultsPage->showOverlaysOff();
    if (canvas_) {
        canvas_->clearTensionCrack();
        canvas_->clearSliceDiagram();
        canvas_->clearContourOverlay();
        canvas_->clearGridFsLabels();
        canvas_->clearSlipLimits();
    }
    parts_.sectionEditor->updateCanvasFromInputs();
    if (resultsTable)
        resultsTable->setRowCount(0);
    if (statusLine_)
        statusLine_->clear();
}
