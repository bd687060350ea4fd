// The window's side of the slip limits and the F.S. contour: a slip-limit mark dragged on the
// section, and the Results page's contour choices, reach the analysis runs.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/ResultsPage.h"
#include "runs/AnalysisRuns.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>

// Wires a slip-limit mark's drag and the Results page's contour choices to the runs.
void MainWindow::connectEntryExit() {
    connect(canvas_, &SlopeCanvas::slipLimitsDragged, parts_.analysisRuns,
            &tarvelo::AnalysisRuns::onCanvasSlipLimitsDragged);

    parts_.analysisRuns->setContourAction(showContourAction);
    if (parts_.resultsPage) {
        const tarvelo::ResultsPage &page = *parts_.resultsPage;
        for (QCheckBox *box : {page.contourCheckBox(), page.contourValuesCheckBox()})
            connect(box, &QCheckBox::toggled, this, [this](bool shown) {
                storeContourChoices();
                parts_.analysisRuns->onShowContourOverlayToggled(shown);
            });
    }
    // The menu and tool-bar action and the page's box are one switch: the action drives the box, and
    // the box sets the action quietly so that neither echoes the other.
    if (showContourAction && parts_.resultsPage) {
        QCheckBox *box = parts_.resultsPage->contourCheckBox();
        connect(showContourAction, &QAction::toggled, box, &QCheckBox::setChecked);
        connect(box, &QCheckBox::toggled, showContourAction, [this](bool shown) {
            const QSignalBlocker blocker(showContourAction);
            showContourAction->setChecked(shown);
        });
        const QSignalBlocker blocker(showContourAction);
        showContourAction->setChecked(box->isChecked());
    }
    // Hidden result layers (Esc) draw no overlay: their toggles are not offered until shown again.
    connect(canvas_, &SlopeCanvas::resultsHiddenChanged, this, [this](bool hidden) {
        if (parts_.resultsPage)
            parts_.resultsPage->showResultsHidden(hidden);
        parts_.analysisRuns->refreshContourAction();
    });
    parts_.analysisRuns->refreshContourAction();
}

// The Results page's contour choices into the view records, unless a state is being put back.
void MainWindow::storeContourChoices() {
    // The page's choices reach their records only when a state is recorded (and a field still
    // being typed in has recorded none yet); a state being put back is not to be overwritten.
    if (!document_->loadingCase() && !document_->applyingSnapshot())
        storeViewPrefs();
}

// The open case's contour drawn again with the choices as the page shows them.
void MainWindow::updateContourOverlay() {
    if (!parts_.analysisRuns)
        return;
    storeContourChoices();
    parts_.analysisRuns->updateContourOverlay();
}
