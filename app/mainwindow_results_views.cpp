// The window's side of the result views: the summary line in the view tabs' corner, the feed of
// the three result tabs, and the way from the section's contour to its settings.
#include "app/MainWindow.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/ResultsPage.h"
#include "results/BaseStressTab.h"
#include "results/ResultTabsFeed.h"
#include "results/ResultsSummary.h"
#include "results/ResultsTable.h"
#include "results/SliceForces.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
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

    // The result tabs stay plain pages until their views exist: they are fed, with no receivers.
    resultTabsFeed_ = new tarvelo::ResultTabsFeed(*document_, *analysisRuns_, this);
    if (viewTabs) {
        resultTabsFeed_->setTabs(viewTabs, viewTabs->findChild<QWidget *>(QStringLiteral("lambdaTab")),
                                 viewTabs->findChild<QWidget *>(QStringLiteral("baseStressTab")),
                                 viewTabs->findChild<QWidget *>(QStringLiteral("alongSurfaceTab")));
    }
    if (baseStressTab_) {
        // The feed has solved the surface already; its rows are taken again in the tab's form.
        QPointer<BaseStressTab> tab = baseStressTab_;
        resultTabsFeed_->setBaseStressReceiver(
            {[this, tab](QVector<QPolygonF> polygons, tarvelo::ResultTabsFeed::SliceRows,
                         std::vector<tarvelo::ThrustPoint> thrust) {
                 if (!tab)
                     return;
                 try {
                     std::vector<tarvelo::SliceForceData> rows = tarvelo::computeSliceForceData(*analysisRuns_);
                     if (rows.empty())
                         tab->setNotRun(tr("The reported surface has no slices to show."));
                     else
                         tab->setData(std::move(polygons), std::move(rows), std::move(thrust));
                 } catch (const std::exception &) {
                     tab->setNotRun(tr("Neither Morgenstern-Price nor Spencer has a solution on the reported surface, "
                                       "so there are no base stresses to show."));
                 }
             },
             [tab](const QString &text) {
                 if (tab)
                     tab->setNotRun(text);
             }});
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
