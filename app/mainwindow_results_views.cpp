// The window's side of the result views: the summary line in the view tabs' corner, the feed of
// the three result tabs, and the way from the section's contour to its settings.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/ResultsPage.h"
#include "results/AlongSurfaceTab.h"
#include "results/BaseStressTab.h"
#include "results/LambdaTab.h"
#include "results/ResultTabsFeed.h"
#include "results/ResultsSummary.h"
#include "results/ResultsTable.h"
#include "results/SliceForces.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>

#include <exception>

void MainWindow::addResultViews() {
    auto *summaryLabel = viewTabs ? qobject_cast<QLabel *>(viewTabs->cornerWidget(Qt::TopRightCorner)) : nullptr;
    resultsSummary_ = new tarvelo::ResultsSummary(summaryLabel, resultsTable, *document_, this);
    resultsSummary_->setFullLogLink(statusFullLog);
    if (resultsTable_)
        connect(resultsTable_, &tarvelo::ResultsTable::resultsSummaryStale, resultsSummary_,
                &tarvelo::ResultsSummary::refreshResultsSummary);

    resultTabsFeed_ = new tarvelo::ResultTabsFeed(*document_, *analysisRuns_, this);
    if (viewTabs) {
        resultTabsFeed_->setTabs(viewTabs, lambdaTab_, baseStressTab_, alongSurfaceTab_);
    }
    if (alongSurfaceTab_) {
        const QPointer<tarvelo::AlongSurfaceTab> along = alongSurfaceTab_;
        resultTabsFeed_->setAlongSurfaceReceiver(
            {[along](tarvelo::ResultTabsFeed::SliceRows rows, QVector<QPolygonF> polygons) {
                 if (along)
                     along->setSlices(std::move(rows), std::move(polygons));
             },
             [along](const QString &text) {
                 if (along)
                     along->setNotRun(text);
             }});
    }
    if (baseStressTab_) {
        QPointer<BaseStressTab> tab = baseStressTab_;
        resultTabsFeed_->setBaseStressReceiver(
            {[this, tab](QVector<QPolygonF> polygons, tarvelo::ResultTabsFeed::SliceRows rows,
                         std::vector<tarvelo::ThrustPoint> thrust) {
                 if (!tab)
                     return;
                 if (rows.empty())
                     tab->setNotRun(tr("The reported surface has no slices to show."));
                 else
                     tab->setData(std::move(polygons), std::move(rows), std::move(thrust));
             },
             [tab](const QString &text) {
                 if (tab)
                     tab->setNotRun(text);
             }});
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
