// The case operations in the window: the panel's buttons act on the window's document, a switch
// reaches the window's results table, canvas and status line, and each operation is one step of
// the window's undo stack.
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "results/CasesPanel.h"
#include "results/ResultsTable.h"
#include "widgets/StatusLine.h"

#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUndoStack>

class TestCasesWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void caseOperationsReachTheWindow();
};

void TestCasesWindow::caseOperationsReachTheWindow() {
    MainWindow &window = *window_;
    tarvelo::CasesPanel *panel = window.casesPanel();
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
    QVERIFY(window.canvas()->criticalFsShown);
    QCOMPARE(window.canvas()->criticalFs, 1.25);
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Switched to \"Case 1\"; its last results: F.S. = 1.250, "
                                                         "Spencer."));
    // The copy has no result: the first case's row is hidden while it is open.
    panel->caseList()->setCurrentRow(1);
    QVERIFY(table->isRowHidden(0));
    QVERIFY(!window.canvas()->criticalFsShown);
}

QTEST_MAIN(TestCasesWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_cases.moc"
