// The window's results table: a calculation's rows reach the frame's table, the run's warnings
// the Slip surface page's label and the reason the status line; new decimals from the
// Preferences dialog rewrite the table.
#include "WindowTestCase.h"
#include "tests/support/homogeneous_slope.h"

#include "canvas/SlopeCanvas.h"
#include "results/FsColourDelegate.h"
#include "results/ResultsTable.h"
#include "widgets/PreferencesDialog.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

using slope_stability::Method;
using slope_stability::MethodResult;

namespace {

// Only the name, the F.S. and lambda are set; the other fields keep their defaults. A test can so
// give the table chosen numbers without running an analysis.
MethodResult plain(const char *name, double fs, std::optional<double> lambda = std::nullopt) {
    MethodResult result;
    result.name = name;
    result.fs = fs;
    result.lambda = lambda;
    return result;
}

} // namespace

class TestResultsTableWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void rowsWarningsAndRefusalReachTheWindow();
    void newDecimalsRewriteTheTable();
    void runShowsEveryMethodUnderTheViews();
    void everyMethodRowShowsWithoutScrolling_data();
    void everyMethodRowShowsWithoutScrolling();
    void selectedRowsCopyAsText();

private:
    // Both lookups go by object name at each call and give null when the window has no such child,
    // so the first test checks results() before it uses it.
    tarvelo::ResultsTable *results() const {
        return window_->findChild<tarvelo::ResultsTable *>(QStringLiteral("resultsTableRows"));
    }
    QTableWidget *table() const { return window_->findChild<QTableWidget *>(QStringLiteral("resultsTable")); }
};

void TestResultsTableWindow::rowsWarningsAndRefusalReachTheWindow() {
    QVERIFY(results());
    QCOMPARE(results()->table(), table());
    // Column 2 is the F.S. column, in the order Case, Method, FS, Notes counted from 0.
    QVERIFY(qobject_cast<tarvelo::FsColourDelegate *>(table()->itemDelegateForColumn(2)));
    auto *label = window_->findChild<QLabel *>(QStringLiteral("analysisWarningLabel"));
    QVERIFY(label);
    // isHidden reads the label's own state. isVisible would also be false while the window around
    // it is not shown, and this test does not show it.
    QVERIFY(label->isHidden());

    // The rows go in under the name of the document's first case, which is how they also come to
    // be stored with that case: its resultRows are counted below.
    const QString caseName = window_->document()->cases().at(0).name;
    // Morgenstern-Price over Janbu is 2.2 / 1.0 = 2.20, above the limit of 2.0, so these two rows
    // are enough to raise the ratio warning.
    results()->populateResultsTable(
        {{Method::janbu, plain("Janbu", 1.0)}, {Method::morgenstern_price, plain("Morgenstern-Price", 2.2, 0.1)}},
        caseName, false, nullptr);
    QCOMPARE(table()->rowCount(), 2);
    QCOMPARE(window_->document()->cases().at(0).resultRows.size(), std::size_t(2));
    QVERIFY(!label->isHidden());
    QVERIFY(label->text().startsWith(caseName + QStringLiteral(": M-P/Janbu = 2.20 > 2.0")));

    results()->showTensionCrackRefusal(caseName, QStringLiteral("No crack here."), false);
    // Five rows and not seven: the refusal's rows take the place of the two from before instead of
    // joining them.
    QCOMPARE(table()->rowCount(), 5);
    QCOMPARE(window_->statusLine()->text(), caseName + QStringLiteral(": No factor of safety: No crack here.."));
    // The warnings of the run before went with its rows.
    QVERIFY(label->isHidden());

    // A fresh project empties the table.
    results()->populateResultsTable(
        {{Method::janbu, plain("Janbu", 1.0)}, {Method::morgenstern_price, plain("Morgenstern-Price", 2.2, 0.1)}},
        caseName, false, nullptr);
    // Rows and warning were put back just above, because the refusal had already hidden the label;
    // without that the last check would hold whatever the reset did.
    window_->resetToDefaults();
    QCOMPARE(table()->rowCount(), 0);
    QVERIFY(label->isHidden());
}

// F5 fills the table, and its panel shows under the view tabs with every method's row; a new
// project, which empties the table, puts the panel away again.
void TestResultsTableWindow::runShowsEveryMethodUnderTheViews() {
    tarvelo::ProjectDocument *document = window_->document();
    fixture::drawHomogeneousSlope(document->edit());
    fixture::specifyCircleThroughFace(document->edit());
    // The fixtures write straight into the records that edit() hands out, so the change is
    // announced once, after both, naming the parts they filled.
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                            tarvelo::ProjectDocument::AnalysisSettings);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    auto *details = window_->findChild<QWidget *>(QStringLiteral("resultsDetails"));
    auto *tabs = window_->findChild<QTabWidget *>(QStringLiteral("viewTabs"));
    QVERIFY(details && tabs);
    // The window is on screen by now, so a table that is not visible means its panel is put away,
    // not that the window is still closed.
    QVERIFY(!table()->isVisible());

    // A window's shortcut answers only while that window is active, so F5 could be lost without
    // this.
    window_->activateWindow();
    QTest::keyClick(window_.get(), Qt::Key_F5);
    // Read with no wait: the test counts on the key click returning only after the run has ended
    // and filled the table.
    QVERIFY(table()->rowCount() >= 5);
    QVERIFY(table()->isVisible());
    QVERIFY(details->isVisible());
    // With one parent, both geometries are in the same coordinates, which the comparison of top
    // and bottom below needs. That comparison is retried because a layout may settle only in later
    // events.
    QCOMPARE(details->parentWidget(), tabs->parentWidget());
    QTRY_VERIFY(details->geometry().top() >= tabs->geometry().bottom());
    // A table no taller than its header would count as visible and yet show no row.
    QVERIFY(table()->height() > table()->horizontalHeader()->height());
    QStringList methods;
    for (int r = 0; r < table()->rowCount(); ++r)
        methods << table()->item(r, 1)->text();
    QVERIFY2(methods.join(QLatin1Char(',')).contains(QStringLiteral("Bishop")), qPrintable(methods.join(',')));

    window_->resetToDefaults();
    QCOMPARE(table()->rowCount(), 0);
    QVERIFY(details->isHidden());
}

void TestResultsTableWindow::everyMethodRowShowsWithoutScrolling_data() {
    QTest::addColumn<QSize>("size");
    // The window's client area on a screen of that size, with a title bar, as maximized.
    QTest::newRow("1366x768 maximized") << QSize(1366, 738);
    // Both maximized sizes take 30 px off the screen's height: 768 - 30 = 738 and 1080 - 30 =
    // 1050. The last size is used as it stands.
    QTest::newRow("1920x1080 maximized") << QSize(1920, 1050);
    QTest::newRow("1024x700 at its least") << QSize(1024, 700);
}

// Each row's method cell must lie wholly inside the viewport, at every size in the data. The check
// of the canvas height at the end keeps the table from passing by taking the section's room.
void TestResultsTableWindow::everyMethodRowShowsWithoutScrolling() {
    QFETCH(QSize, size);
    tarvelo::ProjectDocument *document = window_->document();
    fixture::drawHomogeneousSlope(document->edit());
    fixture::specifyCircleThroughFace(document->edit());
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                            tarvelo::ProjectDocument::AnalysisSettings);
    window_->resize(size);
    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);
    QVERIFY(table()->rowCount() >= 5);
    QTRY_VERIFY(table()->isVisible());
    // The viewport is measured once and kept for the whole loop, so layout events still waiting
    // are handled first.
    QApplication::processEvents();
    const QRect viewport = table()->viewport()->rect();
    for (int row = 0; row < table()->rowCount(); ++row) {
        // Checked before the position, so that a hidden row fails as hidden and not with a message
        // about where it lies.
        QVERIFY(!table()->isRowHidden(row));
        // visualRect is in viewport coordinates. In a viewport 120 px high, which holds y 0 to
        // 119, a cell from 100 to 124 fails although its upper part shows.
        const QRect cell = table()->visualRect(table()->model()->index(row, 1));
        QVERIFY2(viewport.contains(cell),
                 qPrintable(QStringLiteral("row %1 (%2) at %3..%4 outside the viewport's %5 px")
                                .arg(row + 1)
                                .arg(table()->item(row, 1)->text())
                                .arg(cell.top())
                                .arg(cell.bottom())
                                .arg(viewport.height())));
    }
    // The section keeps a usable height above the table.
    QVERIFY2(window_->canvas()->height() >= 200, qPrintable(QString::number(window_->canvas()->height())));
}

void TestResultsTableWindow::selectedRowsCopyAsText() {
    // Rows clicked in the table after F5 copy as text, not as the section's picture; Ctrl+A there
    // selects the rows, not the section's points.
    tarvelo::ProjectDocument *document = window_->document();
    fixture::drawHomogeneousSlope(document->edit());
    fixture::specifyCircleThroughFace(document->edit());
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                            tarvelo::ProjectDocument::AnalysisSettings);
    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);
    QTableWidget *rows = table();
    // Rows 1 and 2 are clicked below, so three are needed; row 0 stays unselected, which tells a
    // copy of the selection from a copy of the whole table.
    QVERIFY(rows->rowCount() >= 3);
    QTRY_VERIFY(rows->isVisible());
    // The expected text of a row comes from the table itself. A cell without an item counts as
    // empty, so the number of tabs stays the same in each row.
    const auto rowText = [rows](int r) {
        QStringList cells;
        for (int c = 0; c < rows->columnCount(); ++c)
            cells << (rows->item(r, c) ? rows->item(r, c)->text() : QString());
        return cells.join(QLatin1Char('\t'));
    };
    const QString header = QStringLiteral("Case\tMethod\tFS\tNotes\n");

    // Emptied first, so that text left by something else cannot pass for the copy.
    QApplication::clipboard()->clear();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(1, 1)).center());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rows->visualItemRect(rows->item(2, 1)).center());
    // The rows must hold the focus before the keys are sent: the same keys on the section would
    // mean its picture and its points.
    QTRY_VERIFY(rows->hasFocus());
    QTest::keySequence(rows, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(),
             header + rowText(1) + QLatin1Char('\n') + rowText(2) + QLatin1Char('\n'));
    QVERIFY(QApplication::clipboard()->image().isNull());

    QTest::keyClick(rows, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(rows->selectionModel()->selectedRows().size(), rows->rowCount());
    // Ctrl+A must stop at the table; were it to reach the section as well, its points would be
    // selected here.
    QCOMPARE(window_->findChild<SlopeCanvas *>()->selectedObjectCount(), 0);
    QTest::keySequence(rows, QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), rows->rowCount() + 2); // the header, every row, the final line feed
    QCOMPARE(lines.constFirst() + QLatin1Char('\n'), header);
    for (int r = 0; r < rows->rowCount(); ++r)
        QCOMPARE(lines.at(r + 1), rowText(r));
}

void TestResultsTableWindow::newDecimalsRewriteTheTable() {
    // The number is chosen to tell rounding from reuse: 1.23456789 gives 1.235 at three decimals
    // and 1.23457 at five, while the text 1.235 written anew with five would be 1.23500.
    results()->populateResultsTable({{Method::bishop, plain("Bishop", 1.23456789)}}, QString(), false, nullptr);
    QCOMPARE(table()->item(0, 2)->text(), QStringLiteral("1.235"));

    // Set inside the dialog, checked after it closed (a failed check must not leave it open).
    QTimer::singleShot(0, window_.get(), [] {
        // The trigger below does not return while the modal dialog is open, so this runs from the
        // timer inside the dialog's own event loop and finds it as the active modal widget.
        auto *dialog = qobject_cast<tarvelo::PreferencesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QSpinBox *>(QStringLiteral("fsDecimalsSpin"))->setValue(5);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("preferencesOk")), Qt::LeftButton);
    });
    window_->findChild<QAction *>(QStringLiteral("preferencesAction"))->trigger();
    QCOMPARE(table()->item(0, 2)->text(), QStringLiteral("1.23457"));
    // The column is fitted to the longer text at once, not at the next run: nothing is elided.
    const QFontMetrics metrics(table()->font());
    // Strictly wider than the text, since a cell also needs room beside it for its margins.
    QVERIFY2(table()->columnWidth(2) > metrics.horizontalAdvance(table()->item(0, 2)->text()),
             qPrintable(QStringLiteral("column %1 px for a text of %2 px")
                            .arg(table()->columnWidth(2))
                            .arg(metrics.horizontalAdvance(table()->item(0, 2)->text()))));
}

QTEST_MAIN(TestResultsTableWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_resultstable.moc"
