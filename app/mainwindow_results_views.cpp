// The window's side of the result views: the summary line in the view tabs' corner, the feed of
// the three result tabs, and the way from the section's contour to its settings.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/ResultsPage.h"
#include "results/LambdaTab.h"
#include "results/ResultTabsFeed.h"
#include "results/ResultsSummary.h"
#include "results/ResultsTable.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QScrollArea>
#include <QTabWidget>

void MainWindow::addResultViews() {
    auto *summaryLabel = viewTabs ? qobject_cast<QLabel *>(viewTabs->cornerWidget(Qt::TopRightCorner)) : nullptr;
    resultsSummary_ = new tarvelo::ResultsSummary(summaryLabel, resultsTable, *document_, this);
    resultsSummary_->setFullLogLink(statusFullLog);
    if (resultsTable_)
        connect(resultsTable_, &tarvelo::ResultsTable::resultsSummaryStale, resultsSummary_,
                &tarvelo::ResultsSummary::refreshResultsSummary);

    // The result tabs stay plain pages until their views exist: they are fed, with no receivers.
    resultTabsFeed_ = new tarvelo::ResultTabsFeed(*document_, *analysisRuns_, this);
    if (viewTabs) {
        resultTabsFeed_->setTabs(viewTabs, viewTabs->findChild<QWidget *>(QStringLiteral("lambdaTab")),
                                 viewTabs->findChild<QWidget *>(QStringLiteral("baseStressTab")),
                                 viewTabs->findChild<QWidget *>(QStringLiteral("alongSurfaceTab")));
    }
    if (lambdaTab_) {
        // Solved here, on the window thread: a walk that throws reaches the feed, which says so.
        resultTabsFeed_->setLambdaReceiver(
            {[this](std::vector<slope_stability::Slice> slices, slope_stability::AnalyzeOptions options) {
                 std::vector<tarvelo::LambdaCurves> curves = tarvelo::solveLambdaCurves(slices, options);
                 tarvelo::LambdaZero zero = tarvelo::solveLambdaZero(slices, options, curves);
                 lambdaTab_->setCurves(std::move(curves), std::move(zero));
             },
             [this](const QString &text) { lambdaTab_->setNotRun(text); }});
    }
    // Fed again with every refresh of the case card: after a run, a case switch, voided results.
    connect(canvas_, &SlopeCanvas::contourDoubleClicked, this, &MainWindow::openContourSettings);
}

void MainWindow::refreshResultsSummary() {
    if (resultsSummary_)
        resultsSummary_->refreshResultsSummary();
}

void MainWindow::refreshResultTabs() {
    if (resultTabsFeed_)
        resultTabsFeed_->refreshResultTabs();
}

void MainWindow::openContourSettings() {
    if (stepRail)
        stepRail->setCurrentRow(Results);
    if (panelCollapsed_)
        setPanelCollapsed(false);
    // Laid out once, so that the check box has its place to scroll to.
    QApplication::processEvents();
    QCheckBox *contour = resultsPage_ ? resultsPage_->contourCheckBox() : nullptr;
    if (contour) {
        if (settingsScroll)
            settingsScroll->ensureWidgetVisible(contour, 50, 50);
        contour->setFocus();
    }
    geometry_edit::report(statusLine_, geometry_edit::kInfo, tr("The contour's settings: on the Results page."));
}
