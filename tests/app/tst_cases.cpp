// The case operations in the window: the panel's buttons act on the window's document, a switch
// reaches the window's results table, canvas and status line, and each operation is one step of
// the window's undo stack.
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "results/CasesPanel.h"
#include "results/ResultsTable.h"
#include "tests/support/homogeneous_slope.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUndoStack>

class TestCasesWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void caseOperationsReachTheWindow();
    void caseViewsReachTheWindow();
    void cloneShowsNoResultOfItsSource();
};

void TestCasesWindow::caseOperationsReachTheWindow() {
    MainWindow &window = *window_;
    tarvelo::CasesPanel *panel = window.parts().casesPanel;
    auto *results = window.findChild<tarvelo::ResultsTable *>(QStringLiteral("resultsTableRows"));
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("resultsTable"));
    QVERIFY(results && table);

    // A result on "Case 1", as a run leaves it.
    slope_stability::MethodResult spencer;
    spencer.name = "Spencer";
    spencer.fs = 1.25;
    results->populateResultsTable({{slope_stability::Method::spencer, spencer}}, QStringLiteral("Case 1"), false,
                                  nullptr);
    tarvelo::AnalysisCase &first = window.document()->editCases()[0];
    first.criticalFs = 1.25;
    first.criticalFsMethod = QStringLiteral("Spencer");
    QVERIFY(window.document()->stampCaseResult(0, std::string()));

    panel->card()->findChild<QToolButton *>(QStringLiteral("casesClone"))->click();
    QCOMPARE(window.document()->cases().size(), std::size_t(2));
    QCOMPARE(window.document()->cases()[1].name, QStringLiteral("Case 1 (copy 1)"));
    QVERIFY(window.statusLine()->text().startsWith(QStringLiteral("Cloned to \"Case 1 (copy 1)\"")));
    QCOMPARE(window.undoStack()->text(window.undoStack()->count() - 1), QStringLiteral("Clone Analysis Case"));

    // Back to the first case: its row shows and the canvas carries its F.S.
    panel->caseList()->setCurrentRow(0);
    QCOMPARE(window.document()->openCaseIndex(), 0);
    QVERIFY(!table->isRowHidden(0));
    QVERIFY(window.canvas()->resultsShown().criticalFsShown);
    QCOMPARE(window.canvas()->resultsShown().criticalFs, 1.25);
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Switched to \"Case 1\"; its last results: F.S. = 1.250, "
                                                         "Spencer."));
    // The copy has no result: the first case's row is hidden while it is open.
    panel->caseList()->setCurrentRow(1);
    QVERIFY(table->isRowHidden(0));
    QVERIFY(!window.canvas()->resultsShown().criticalFsShown);
}

void TestCasesWindow::caseViewsReachTheWindow() {
    MainWindow &window = *window_;
    tarvelo::CasesPanel *panel = window.parts().casesPanel;
    panel->card()->findChild<QToolButton *>(QStringLiteral("casesClone"))->click();
    QCOMPARE(window.document()->cases().size(), std::size_t(2));

    // The menu action, the status bar's link and the card's link open one full-log window.
    auto *action = window.findChild<QAction *>(QStringLiteral("fullLogAction"));
    auto *statusLink = window.findChild<QLabel *>(QStringLiteral("statusFullLog"));
    auto *cardLink = panel->card()->findChild<QLabel *>(QStringLiteral("caseCardLog"));
    QVERIFY(action && statusLink && cardLink);
    action->trigger();
    Q_EMIT statusLink->linkActivated(QStringLiteral("log"));
    Q_EMIT cardLink->linkActivated(QStringLiteral("log"));
    const QList<QDialog *> logs = window.findChildren<QDialog *>(QStringLiteral("fullLogDialog"));
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.front()->windowTitle(), QStringLiteral("Full log: Case 1 (copy 1)"));
    logs.front()->close();

    // The other ticked case's stored circle on the window's canvas, while the box is ticked.
    panel->showTickedCasesCheck()->setChecked(true);
    QCOMPARE(window.canvas()->resultsShown().caseOverlays.size(), std::size_t(1));
    QCOMPARE(window.canvas()->resultsShown().caseOverlays.front().name, QStringLiteral("Case 1"));
    QVERIFY(window.canvas()->resultsShown().caseOverlays.front().circleShown);
    panel->showTickedCasesCheck()->setChecked(false);
    QVERIFY(window.canvas()->resultsShown().caseOverlays.empty());

    // A step past the end still brings hidden results back to the section.
    window.canvas()->setResultsHidden(true);
    panel->nextCaseAction()->trigger();
    QCOMPARE(window.document()->openCaseIndex(), 1);
    QVERIFY(!window.canvas()->resultsShown().resultsHidden);
}

void TestCasesWindow::cloneShowsNoResultOfItsSource() {
    MainWindow &window = *window_;
    tarvelo::ProjectDocument *document = window.document();
    fixture::drawHomogeneousSlope(document->edit());
    tarvelo::SearchSettings &search = document->edit().analysis.search;
    search.gridXInc = 3;
    search.gridYInc = 3;
    search.radii = 4;
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::AnalysisSettings);
    window.findChild<QCheckBox *>(QStringLiteral("contourCheckBox"))->setChecked(true);
    run();
    QVERIFY(document->cases()[0].criticalFs);
    const double fs = *document->cases()[0].criticalFs;
    auto *summary = window.findChild<QLabel *>(QStringLiteral("resultsSummary"));
    auto *cardBody = window.parts().casesPanel->card()->findChild<QLabel *>(QStringLiteral("caseCardBody"));
    QVERIFY(summary && cardBody);
    QVERIFY(window.canvas()->resultsShown().criticalFsShown);
    QVERIFY(!window.canvas()->resultsShown().contourGrids.empty());

    // The copy, open at once, has no result: nothing of the source's shows with it.
    window.parts().casesPanel->card()->findChild<QToolButton *>(QStringLiteral("casesClone"))->click();
    QCOMPARE(document->openCaseIndex(), 1);
    QVERIFY(!document->cases()[1].criticalFs);
    QVERIFY(!window.canvas()->resultsShown().criticalFsShown);
    QVERIFY(window.canvas()->resultsShown().contourGrids.empty());
    QCOMPARE(summary->text(), QStringLiteral("No results yet (F5)"));
    QCOMPARE(cardBody->text(), QStringLiteral("Not run"));
    QVERIFY(table()->rowCount() > 0);
    for (int row = 0; row < table()->rowCount(); ++row)
        QVERIFY(table()->isRowHidden(row));

    // The source keeps its result and shows it again when opened.
    window.parts().casesPanel->caseList()->setCurrentRow(0);
    QVERIFY(window.canvas()->resultsShown().criticalFsShown);
    QCOMPARE(window.canvas()->resultsShown().criticalFs, fs);
}

QTEST_MAIN(TestCasesWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_cases.moc"
