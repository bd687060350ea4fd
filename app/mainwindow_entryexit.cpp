// The window's side of the slip limits and the F.S. contour: a slip-limit mark dragged on the
// section, and the Results page's contour choices, reach the analysis runs.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/ResultsPage.h"
#include "runs/AnalysisRuns.h"

#include <QCheckBox>

void MainWindow::connectEntryExit() {
    connect(canvas_, &SlopeCanvas::slipLimitsDragged, analysisRuns_, &tarvelo::AnalysisRuns::onCanvasSlipLimitsDragged);

    analysisRuns_->setContourAction(showContourAction);
    if (resultsPage_) {
        const tarvelo::ResultsPage &page = *resultsPage_;
        for (QCheckBox *box : {page.contourCheckBox(), page.contourValuesCheckBox()})
            connect(box, &QCheckBox::toggled, this, [this](bool shown) {
                storeContourChoices();
                analysisRuns_->onShowContourOverlayToggled(shown);
            });
    }
    analysisRuns_->refreshContourAction();
}

void MainWindow::storeContourChoices() {
    // The page's choices reach their records only when a state is recorded (and a field still
    // being typed in has recorded none yet); a state being put back is not to be overwritten.
    if (!document_->loadingCase() && !document_->applyingSnapshot())
        storeViewPrefs();
}

void MainWindow::updateContourOverlay() {
    if (!analysisRuns_)
        return;
    storeContourChoices();
    analysisRuns_->updateContourOverlay();
}
