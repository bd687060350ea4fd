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

// The summary line over the corner label and the results table, the result tabs' feed, and the
// contour's double click; once the runs exist.
void MainWindow::addResultViews() {
    auto *summaryLabel = viewTabs ? qobject_cast<QLabel *>(viewTabs->cornerWidget(Qt::TopRightCorner)) : nullptr;
    parts_.resultsSummary = new tarvelo::ResultsSummary(summaryLabel, resultsTable, *document_, this);
    parts_.resultsSummary->setFullLogLink(statusFullLog);
    // A batch fills the table once a case; the summary is rebuilt once, from the case it ends on.
    if (resultsTable_)
        connect(resultsTable_, &tarvelo::ResultsTable::resultsSummaryStale, parts_.resultsSummary, [this] {
            document_->refreshView(parts_.resultsSummary, "results summary",
                                   [this] { parts_.resultsSummary->refreshResultsSummary(); });
        });

    parts_.resultTabsFeed = new tarvelo::ResultTabsFeed(*document_, *parts_.analysisRuns, this);
    if (viewTabs) {
        parts_.resultTabsFeed->setTabs(viewTabs, parts_.lambdaTab, baseStressTab_, alongSurfaceTab_);
    }
    if (alongSurfaceTab_) {
        const QPointer<tarvelo::AlongSurfaceTab> along = alongSurfaceTab_;
        parts_.resultTabsFeed->setAlongSurfaceReceiver(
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
        parts_.resultTabsFeed->setBaseStressReceiver(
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
    if (parts_.lambdaTab) {
        // Solved here, on the window thread: a walk that throws reaches the feed, which says so.
        parts_.resultTabsFeed->setLambdaReceiver(
            {[this](std::vector<slope_stability::Slice> slices, slope_stability::AnalyzeOptions options) {
                 std::vector<tarvelo::LambdaCurves> curves = tarvelo::solveLambdaCurves(slices, options);
                 tarvelo::LambdaZero zero = tarvelo::solveLambdaZero(slices, options, curves);
                 parts_.lambdaTab->setCurves(std::move(curves), std::move(zero));
             },
             [this](const QString &text) { parts_.lambdaTab->setNotRun(text); }});
    }
    // Fed again with every refresh of the case card: after a run, a case switch, voided results.
    connect(canvas_, &SlopeCanvas::contourDoubleClicked, this, &MainWindow::openContourSettings);
}

// A double click on the F.S. contour: the Results page, unfolded, at the contour's check box.
void MainWindow::openContourSettings() {
    if (stepRail)
        stepRail->setCurrentRow(Results);
    if (panelCollapsed_)
        setPanelCollapsed(false);
    // Laid out once, so that the check box has its place to scroll to.
    QApplication::processEvents();
    QCheckBox *contour = parts_.resultsPage ? parts_.resultsPage->contourCheckBox() : nullptr;
    if (contour) {
        if (settingsScroll)
            settingsScroll->ensureWidgetVisible(contour, 50, 50);
        contour->setFocus();
    }
    geometry_edit::report(statusLine_, geometry_edit::kInfo, tr("The contour's settings: on the Results page."));
}
