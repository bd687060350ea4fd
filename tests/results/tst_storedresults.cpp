// The stored results as the window shows them, with a project document and no window: the rows
// that leave the results table with a case's result, a result refused because its inputs changed
// while it ran, and the voiding of the shown result.
#include "../widgets/TestSettings.h"
#include "tests/support/named_cases.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "results/CaseServices.h"
#include "results/ResultsTable.h"
#include "results/StoredResults.h"
#include "widgets/StatusLine.h"

#include <QTableWidget>
#include <QtTest>

using slope_stability::Method;
using tarvelo::StoredResults;

namespace {

// Checks how a change to the document's stored results reaches the table, canvas label and status
// line. Each test builds a fixture that wires the object under test to real widgets and to a fake
// of the case services, which logs only the summary and card refreshes, in call order, and reports
// no batch running. The tests then drop, stamp or void a case's result and read the outcome back
// from the widgets, the document and that log. The wiring has to come first, since the object
// reaches the widgets only through the pointers set on it.
class FakeCaseServices : public tarvelo::CaseServices {
public:
    void commitPendingEdits() override {}
    void leaveOpenCase() override {}
    void refreshCaseOverlays() override {}
    void updateContourOverlay() override {}
    void refreshResultsSummary() override { calls << QStringLiteral("summary"); }
    void refreshCaseCard() override { calls << QStringLiteral("card"); }
    bool batchRunning() const override { return false; }
    QStringList calls;
};

struct Fixture {
    tarvelo::ProjectDocument document;
    QTableWidget table{0, 4};
    SlopeCanvas canvas;
    tarvelo::StatusLine status;
    FakeCaseServices services;
    // Declared last: it is built on the document above and destroyed before the widgets and
    // services it was given pointers to.
    StoredResults stored{document};

    Fixture(const QStringList &cases, int open) {
        fixture::setNamedCases(document, cases, open);
        stored.setResultsTable(&table);
        stored.setCanvas(&canvas);
        stored.setStatusLine(&status);
        stored.setCaseServices(&services);
        // Every test starts with a critical F.S. label showing, so its absence later proves that
        // something removed it.
        canvas.setCriticalFsLabel(1.25, QStringLiteral("Bishop"));
    }

    void addRows(const QStringList &labels) {
        for (const QString &label : labels) {
            const int row = table.rowCount();
            // The row must exist first, because setItem does nothing for a row outside the table.
            // The table then owns the item.
            table.insertRow(row);
            table.setItem(row, 0, new QTableWidgetItem(label));
        }
    }
    QStringList labels() const {
        QStringList texts;
        for (int row = 0; row < table.rowCount(); ++row)
            texts << (table.item(row, 0) ? table.item(row, 0)->text() : QStringLiteral("<none>"));
        return texts;
    }
};

slope_stability::MethodResult bishop(double fs) {
    slope_stability::MethodResult result;
    result.name = "Bishop";
    result.fs = fs;
    return result;
}

} // namespace

class TestStoredResults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // Runs before each test function and each data row, so settings written by one cannot reach
    // the next.
    void init() { PrivateSettings::clear(); }

    void droppedResultTakesItsRows_data();
    void droppedResultTakesItsRows();
    void resultOfInputsChangedDuringTheRunLeavesTheTable();
    void invalidationVoidsWhatIsShown();

private:
    PrivateSettings settings_;
};

void TestStoredResults::droppedResultTakesItsRows_data() {
    QTest::addColumn<QStringList>("cases");
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("labelLeft");
    // "AB" stays although it begins with "A": the whole label has to match, not a prefix.
    QTest::newRow("open case: its rows, unlabelled rows and its moved circle's")
        << QStringList{"A", "B"} << 0 << 0 << QStringList{"B", "B [moved circle]", "AB"} << false;
    // The blank row stays because it counts as the open case's, and here the open case is A while
    // B is dropped.
    QTest::newRow("another case: only its own, the section untouched")
        << QStringList{"A", "B"} << 0 << 1 << QStringList{"A", "", "A [moved circle]", "AB"} << true;
    QTest::newRow("an unnamed case that is not open: the unlabelled rows")
        << QStringList{"", "B"} << 1 << 0 << QStringList{"A", "A [moved circle]", "B", "B [moved circle]", "AB"}
        << true;
}

void TestStoredResults::droppedResultTakesItsRows() {
    QFETCH(QStringList, cases);
    QFETCH(int, open);
    QFETCH(int, dropped);
    QFETCH(QStringList, left);
    QFETCH(bool, labelLeft);
    Fixture f(cases, open);
    f.addRows({"A", "", "A [moved circle]", "B", "B [moved circle]", "AB"});
    // Only the document is called; the rows and label change because the stored results, built on
    // it, respond.
    f.document.dropCaseResults(dropped);
    QCOMPARE(f.labels(), left);
    QCOMPARE(f.canvas.resultsShown().criticalFsShown, labelLeft);
}

void TestStoredResults::resultOfInputsChangedDuringTheRunLeavesTheTable() {
    Fixture f({QStringLiteral("A"), QStringLiteral("B")}, 1);
    tarvelo::ResultsTable results(&f.table, f.document);
    // Captured by reference, so the stamp sees whatever print it holds when a case is written. It
    // is still empty for the first case, whose result is accepted.
    std::string runStart;
    results.setCaseStamp([&](int index) { return f.stored.stampCaseResult(index, runStart); });
    // A batch has shown the first case's rows; the second case's run begins.
    results.populateResultsTable({{Method::bishop, bishop(1.4)}}, QStringLiteral("A"), false, nullptr);
    runStart = f.document.runInputsNow();
    QVERIFY(!runStart.empty());
    // An input changes while the run goes on: its rows, just written, are not kept.
    f.document.edit().seismic.kh = 0.1;
    // Appending keeps the first case's row, so the refusal must remove B's row alone.
    results.populateResultsTable({{Method::bishop, bishop(1.2)}}, QStringLiteral("B"), true, nullptr);
    QCOMPARE(f.labels(), QStringList{"A"});
    QVERIFY(!f.document.cases()[1].hasResult());
    QVERIFY(f.document.cases()[1].inputsPrint.empty());
    QVERIFY(f.document.cases()[0].hasResult());
    QCOMPARE(f.status.text(),
             QStringLiteral("The inputs changed while the analysis ran; its result is not kept. Run it again."));
    QVERIFY(f.status.styleSheet().contains(QStringLiteral("#a00")));
    // The label goes too, since the refused case, index 1, is the open one.
    QVERIFY(!f.canvas.resultsShown().criticalFsShown);

    // Unchanged inputs: the rows stay and are the case's.
    runStart = f.document.runInputsNow();
    // kh is still 0.1, but the start print was taken after that change, so start and end agree and
    // the result is kept.
    results.populateResultsTable({{Method::bishop, bishop(1.2)}}, QStringLiteral("B"), true, nullptr);
    QCOMPARE(f.labels(), (QStringList{"A", "B"}));
    QVERIFY(f.document.cases()[1].hasResult());
}

void TestStoredResults::invalidationVoidsWhatIsShown() {
    Fixture f({QStringLiteral("A"), QStringLiteral("B")}, 0);
    f.addRows({"A", "B"});
    tarvelo::AnalysisCase &open = f.document.editCases()[0];
    open.criticalFs = 1.25;
    // One entry is enough to make the later emptiness check mean something.
    open.centreGridFs.resize(1);
    QVERIFY(f.document.stampCaseResult(0, std::string()));
    f.status.setText(QStringLiteral("Done."));

    // Without a message the status line keeps what it says.
    f.stored.invalidateCachedResults(QString());
    QCOMPARE(f.table.rowCount(), 0);
    QVERIFY(!f.canvas.resultsShown().criticalFsShown);
    QVERIFY(!f.document.cases()[0].criticalFs && f.document.cases()[0].centreGridFs.empty());
    // Voiding clears the values but keeps the inputs print, unlike a refused run, which leaves the
    // print empty.
    QVERIFY(!f.document.cases()[0].inputsPrint.empty());
    QCOMPARE(f.services.calls, (QStringList{"summary", "card"}));
    QCOMPARE(f.status.text(), QStringLiteral("Done."));

    // The table is already empty by now, yet the reason is still shown, in grey rather than the
    // red of a refused result.
    f.stored.invalidateCachedResults(QStringLiteral("Direction changed: run again."));
    QCOMPARE(f.status.text(), QStringLiteral("Direction changed: run again."));
    QVERIFY(f.status.styleSheet().contains(QStringLiteral("#666")));
}

QTEST_MAIN(TestStoredResults)
#include "tst_storedresults.moc"
