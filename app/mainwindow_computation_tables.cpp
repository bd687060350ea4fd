// The window's side of the computation tables: their owner gets the runs, the document, the
// Results page and the help texts' setting.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "results/ComputationTableWindows.h"

void MainWindow::addComputationTables() {
    computationTables_ = new tarvelo::ComputationTableWindows(
        *parts_.analysisRuns, *document_, parts_.resultsPage, this,
        [this](QLabel *hint) {
            if (!parts_.help)
                return;
            parts_.help->registerHint(hint);
            parts_.help->applyHelpTextVisibility();
        },
        this);
}
