// The "Base Stresses" tab in the window: made in its place with its zoom icons, fed with the
// reported surface's stresses and line of thrust once shown, and told why when results go.
#include "WindowTestCase.h"
#include "tests/support/homogeneous_slope.h"

#include "app/MainWindow.h"
#include "document/ProjectDocument.h"
#include "results/BaseStressTab.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Runs one specified circle on a homogeneous slope with the window's own search action, then reads
// the tab's summary, bars and line of thrust. The run comes before the tab is opened, so the tab
// has to pick up results that already exist when it is shown. Clearing the results at the end must
// empty the same graph and change the summary.
class TestBaseStressWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void tabShowsTheReportedSurface();
};

void TestBaseStressWindow::tabShowsTheReportedSurface() {
    auto *tabs = window_->findChild<QTabWidget *>(QStringLiteral("viewTabs"));
    QVERIFY(tabs);
    auto *tab = qobject_cast<BaseStressTab *>(tabs->widget(2));
    QVERIFY(tab);
    QCOMPARE(tab->objectName(), QStringLiteral("baseStressTab"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Base Stresses"));
    for (const char *name : {"baseZoomIn", "baseZoomOut", "baseZoomExtent"})
        QVERIFY(!tab->findChild<QToolButton *>(QLatin1String(name))->icon().isNull());

    tarvelo::ProjectDocument &document = *window_->document();
    tarvelo::ProjectState &state = document.edit();
    fixture::drawHomogeneousSlope(state);
    fixture::specifyCircleThroughFace(state);
    // The fixtures write straight into the state, so the window hears of the new section,
    // materials and settings only through this call.
    document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                           tarvelo::ProjectDocument::AnalysisSettings);
    window_->findChild<QAction *>(QStringLiteral("searchAction"))->trigger();
    tabs->setCurrentWidget(tab);

    auto *summary = tab->findChild<QLabel *>(QStringLiteral("baseStressSummary"));
    // Read with no wait, so the run has to be finished by the time trigger() returns.
    QVERIFY2(summary->text().startsWith(QStringLiteral("Morgenstern-Price, F.S. ")), qPrintable(summary->text()));
    QVERIFY2(summary->text().contains(QStringLiteral("\nLine of thrust (Morgenstern-Price): ")),
             qPrintable(summary->text()));
    QVERIFY(tab->findChild<QCheckBox *>(QStringLiteral("baseShowThrust"))->isEnabled());
    const BaseStressWidget *graph = tab->graph();
    QVERIFY(!graph->bars().empty());
    const std::vector<tarvelo::ThrustPoint> &points = graph->thrustPoints();
    // Points lie on the interfaces between slices, both ends included: 30 bars have 31 points.
    QCOMPARE(points.size(), graph->bars().size() + 1);
    // A dry homogeneous slope: the middle third of the line lies within the mass.
    const std::size_t n = points.size();
    // With 31 points this checks 10 to 20. hasY is tested before y is used, as a point may have no
    // height.
    for (std::size_t i = n / 3; i < n - n / 3; ++i) {
        QVERIFY(points[i].hasY);
        QVERIFY2(points[i].y > points[i].baseY && points[i].y < points[i].groundY,
                 qPrintable(QStringLiteral("interface %1: y %2 outside %3 .. %4")
                                .arg(i)
                                .arg(points[i].y)
                                .arg(points[i].baseY)
                                .arg(points[i].groundY)));
    }

    document.clearOpenCaseResults();
    QCOMPARE(summary->text(), QStringLiteral("Not run: press F5 or F.S. to run this case."));
    QVERIFY(graph->bars().empty());
}

QTEST_MAIN(TestBaseStressWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_basestresswindow.moc"
