// The "Along Slip Surface" tab in the window: fed by the run's surface when it comes to the
// front, and back to "Not run" when the result goes.
#include "WindowTestCase.h"
#include "tests/support/homogeneous_slope.h"

#include "app/MainWindow.h"
#include "document/ProjectDocument.h"
#include "results/AlongSurfaceTab.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// Runs one case through the real window and checks that the tab fills from the result and empties
// when it is cleared. The widgets are looked up once, before the run, so the same objects must
// change in place. The base class supplies a fresh window for the test.
class TestAlongSurfaceWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void tabShowsTheRunsSurface();
};

void TestAlongSurfaceWindow::tabShowsTheRunsSurface() {
    tarvelo::ProjectDocument *document = window_->document();
    fixture::drawHomogeneousSlope(document->edit());
    fixture::specifyCircleThroughFace(document->edit());
    // Announces the section, materials and analysis settings together, after the fixtures have
    // written to the document through edit().
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                            tarvelo::ProjectDocument::AnalysisSettings);
    auto *tabs = window_->findChild<QTabWidget *>(QStringLiteral("viewTabs"));
    auto *tab = window_->findChild<tarvelo::AlongSurfaceTab *>(QStringLiteral("alongSurfaceTab"));
    QVERIFY(tabs && tab);
    QCOMPARE(tabs->indexOf(tab), 3);
    QCOMPARE(tabs->tabText(3), QStringLiteral("Along Slip Surface"));
    auto *heading = tab->findChild<QLabel *>(QStringLiteral("alongSurfaceHeading"));
    auto *table = tab->findChild<QTableWidget *>(QStringLiteral("alongSurfaceTable"));
    auto *copy = tab->findChild<QPushButton *>(QStringLiteral("alongSurfaceCopy"));

    // Triggered directly, not through run(): a failed QVERIFY there would leave that helper alone
    // and let the test go on. The next line reads the result at once, so the run must be complete
    // when trigger() returns.
    window_->findChild<QAction *>(QStringLiteral("searchAction"))->trigger();
    QVERIFY(document->cases().front().criticalFs);
    tabs->setCurrentWidget(tab);
    QVERIFY2(heading->text().startsWith(QStringLiteral("Slice forces: ")), qPrintable(heading->text()));
    QVERIFY(table->rowCount() > 5);
    QCOMPARE(table->columnCount(), 28);
    QVERIFY(copy->isEnabled());
    QCOMPARE(tab->graph()->series().size(), std::size_t(2));

    // The tab is still in front, so it has to empty itself without being selected again.
    document->clearOpenCaseResults();
    QCOMPARE(heading->text(), QStringLiteral("Not run: press F5 or F.S. to run this case."));
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!copy->isEnabled());
}

QTEST_MAIN(TestAlongSurfaceWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_alongsurfacewindow.moc"
