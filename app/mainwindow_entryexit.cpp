// The window's side of the slip limits and the F.S. contour: a slip-limit mark dragged on the
// section, and the Results page's contour choices, reach the analysis runs.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/ResultsPage.h"
#include "runs/AnalysisRuns.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>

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
    // The menu and tool-bar action and the page's box are one switch: the action drives the box, and
    // the box sets the action quietly so that neither echoes the other.
    if (showContourAction && resultsPage_) {
        QCheckBox *box = resultsPage_->contourCheckBox();
        connect(showContourAction, &QAction::toggled, box, &QCheckBox::setChecked);
        connect(box, &QCheckBox::toggled, showContourAction, [this](bool shown) {
            const QSignalBlocker blocker(showContourAction);
            showContourAction->setChecked(shown);
        });
        const QSignalBlocker blocker(showContourAction);
        showContourAction->setChecked(box->isChecked());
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
