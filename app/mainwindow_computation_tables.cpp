// The window's side of the computation tables: their owner gets the runs, the document, the
// Results page and the help texts' setting.
#include "app/MainWindow.h"

#include "app/HelpTopics.h"
#include "results/ComputationTableWindows.h"

void MainWindow::addComputationTables() {
    computationTables_ = new tarvelo::ComputationTableWindows(
        *analysisRuns_, *document_, resultsPage_, this,
        [this](QLabel *hint) {
            if (!help_)
                return;
            help_->registerHint(hint);
            help_->applyHelpTextVisibility();
        },
        this);
}
