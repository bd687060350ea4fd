// The result views through the whole window: the summary line in the view tabs' corner after a
// run, the result tabs fed only when shown, and a double click on the contour opening its
// settings.
#include "WindowTestCase.h"
#include "tests/support/homogeneous_slope.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/ResultsPage.h"
#include "results/LambdaTab.h"
#include "results/ResultTabsFeed.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest>

namespace {

// A homogeneous slope and a specified circle through its face, as the open case's inputs.
void drawSlope(tarvelo::ProjectDocument &document) {
    // Both fixtures write into the same records, and the window hears of it once, when slope and
    // circle are both in place.
    tarvelo::ProjectState &state = document.edit();
    fixture::drawHomogeneousSlope(state);
    fixture::specifyCircleThroughFace(state);
    document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                           tarvelo::ProjectDocument::AnalysisSettings);
}

// Gives the text a reader would see. A name escaped in the HTML comes back as typed, such as
// <b>Dam</b> & crest; put in unescaped, its tags would be taken as markup and the result would be
// Dam & crest.
QString plainOf(const QString &html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

class TestResultViews : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void summaryShowsTheRunUnderTheCaseNameAsTyped();
    void resultTabsAreFedWhenShown();
    void contourDoubleClickOpensItsSettings();
    void lambdaTabDrawsTheRunsCrossings();

private:
    // Triggers the action itself instead of sending F5, so the window need not be shown or active.
    // The tests read the results right after it returns.
    void run() { window_->findChild<QAction *>(QStringLiteral("searchAction"))->trigger(); }
    QTabWidget *viewTabs() const { return window_->findChild<QTabWidget *>(QStringLiteral("viewTabs")); }
};

void TestResultViews::summaryShowsTheRunUnderTheCaseNameAsTyped() {
    tarvelo::ProjectDocument *document = window_->document();
    // Tags and an ampersand together: either would come out changed if the name were taken for
    // HTML.
    const QString name = QStringLiteral("<b>Dam</b> & crest");
    document->editCases().front().name = name;
    drawSlope(*document);
    auto *summary = window_->findChild<QLabel *>(QStringLiteral("resultsSummary"));
    auto *fullLog = window_->findChild<QLabel *>(QStringLiteral("statusFullLog"));
    QVERIFY(summary && fullLog);
    QCOMPARE(summary->text(), QStringLiteral("No results yet (F5)"));

    run();

    QVERIFY(document->cases().front().criticalFs);
    const QString tip = plainOf(summary->toolTip());
    // The space after the name makes sure that it ends there, with nothing stuck to it.
    QVERIFY2(tip.startsWith(name + QLatin1Char(' ')), qPrintable(tip));
    for (const char *method : {"M-P", "Spencer", "Bishop", "Janbu", "Ordinary"})
        QVERIFY2(tip.contains(QLatin1String(method)), qPrintable(tip));
    QVERIFY(summary->text() != QStringLiteral("No results yet (F5)"));
    QVERIFY(!fullLog->isHidden());
}

void TestResultViews::resultTabsAreFedWhenShown() {
    drawSlope(*window_->document());
    tarvelo::ResultTabsFeed *feed = window_->parts().resultTabsFeed;
    QVERIFY(feed);
    QStringList fed;
    // Each receiver is a pair, one function for computed data and one for a text shown instead.
    // All four write to the same list, so its length shows how often the feed computed or spoke,
    // for either tab.
    feed->setLambdaReceiver({[&fed](std::vector<slope_stability::Slice> slices, slope_stability::AnalyzeOptions) {
                                 fed << QStringLiteral("lambda %1").arg(slices.size());
                             },
                             [&fed](const QString &text) { fed << text; }});
    feed->setAlongSurfaceReceiver({[&fed](tarvelo::ResultTabsFeed::SliceRows rows, QVector<QPolygonF>) {
                                       fed << QStringLiteral("along %1").arg(rows.size());
                                   },
                                   [&fed](const QString &text) { fed << text; }});

    // The section in front: the run computes no tab.
    run();
    QVERIFY(fed.isEmpty());
    // The run only marks both tabs as out of date; the work is put off until one of them is shown.
    QVERIFY(feed->lambdaTabStale() && feed->alongSurfaceTabStale());

    QTabWidget *tabs = viewTabs();
    tabs->setCurrentWidget(tabs->findChild<QWidget *>(QStringLiteral("lambdaTab")));
    // Coming to the front feeds the tab exactly once.
    QCOMPARE(fed.size(), 1);
    // The number is the slice count, so "lambda 0" would mean that the tab was fed without slices.
    QVERIFY(fed.front().startsWith(QStringLiteral("lambda ")) && fed.front() != QStringLiteral("lambda 0"));
    // Only the tab in front was computed; the other stays stale until its own turn.
    QVERIFY(!feed->lambdaTabStale() && feed->alongSurfaceTabStale());

    // Results voided while a tab is in front: it says so at once.
    fed.clear();
    window_->document()->clearOpenCaseResults();
    QVERIFY(!fed.isEmpty());
    // The last entry is compared, as the tab may be told more than once while the results are
    // cleared; what it is left showing is what counts.
    QCOMPARE(fed.last(), QStringLiteral("Not run: press F5 or F.S. to run this case."));

    fed.clear();
    tabs->setCurrentWidget(window_->canvas());
    // Going back to the section feeds nothing, even though the along-surface tab has not been
    // shown yet.
    QVERIFY(fed.isEmpty());
}

void TestResultViews::contourDoubleClickOpensItsSettings() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    // Another page and a collapsed panel to start from, so that the checks below hold only if the
    // double click changes both.
    window_->goToPage(MainWindow::Geometry);
    window_->setPanelCollapsed(true);

    // The signal is emitted directly, so no run and no drawn contour is needed; what is tested is
    // the window's answer to it.
    Q_EMIT window_->canvas()->contourDoubleClicked();

    QCOMPARE(window_->findChild<QListWidget *>(QStringLiteral("stepRail"))->currentRow(), int(MainWindow::Results));
    QVERIFY(!window_->panelCollapsed());
    // Retried, because focus may arrive only after further events; it also needs the window
    // active, hence the activation above.
    QTRY_VERIFY(window_->parts().resultsPage->contourCheckBox()->hasFocus());
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("The contour's settings: on the Results page."));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #069;"));
}

// The lambda tab in front after a run: each crossing is the results table's F.S. of its method,
// and Bishop and both Janbu values are the table's as well, drawn on their curves.
void TestResultViews::lambdaTabDrawsTheRunsCrossings() {
    drawSlope(*window_->document());
    LambdaTab *tab = window_->parts().lambdaTab;
    QVERIFY(tab);
    QCOMPARE(tab->objectName(), QStringLiteral("lambdaTab"));
    QTabWidget *tabs = viewTabs();
    QCOMPARE(tabs->indexOf(tab), 1);
    // Empty before the run, so the data found later can only come from it.
    QVERIFY(!tab->hasData());
    run();
    tabs->setCurrentWidget(tab);
    QVERIFY(tab->hasData());
    QCOMPARE(int(tab->curves().size()), 2);

    // The table's numbers by method name, read from the item's user data and not from its rounded
    // text. A string there stands for a row without a number, such as a refusal, and is left out.
    std::map<QString, double> tableFs;
    auto *table = window_->findChild<QTableWidget *>(QStringLiteral("resultsTable"));
    QVERIFY(table);
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *method = table->item(row, 1);
        const QTableWidgetItem *fs = table->item(row, 2);
        const QVariant data = fs ? fs->data(Qt::UserRole) : QVariant();
        if (method && data.isValid() && data.typeId() != QMetaType::QString)
            tableFs[method->text()] = data.toDouble();
    }
    // A method missing from the table gives NaN while a value missing from the tab gives 0.0, so
    // the two never compare equal, even when both are missing.
    const auto fsOf = [&tableFs](const QString &method) {
        const auto found = tableFs.find(method);
        return found == tableFs.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
    };
    // The order of the curves is fixed: Morgenstern-Price first, Spencer second.
    QCOMPARE(tab->curves()[0].fs.value_or(0.0), fsOf(QStringLiteral("Morgenstern-Price")));
    QCOMPARE(tab->curves()[1].fs.value_or(0.0), fsOf(QStringLiteral("Spencer")));
    const tarvelo::LambdaZero &zero = tab->graph()->zeroData();
    // Checked before the values: a number equal to the table's is not enough if its point is not
    // drawn on the curve.
    QVERIFY(zero.bishopOnCurve && zero.janbuOnCurve);
    QCOMPARE(zero.bishop.value_or(0.0), fsOf(QStringLiteral("Bishop Simplified")));
    QCOMPARE(zero.janbu.value_or(0.0), fsOf(QStringLiteral("Janbu Simplified")));
    QCOMPARE(zero.janbuCorrected.value_or(0.0), fsOf(QStringLiteral("Janbu corrected (f0)")));
    QVERIFY(tab->findChild<QCheckBox *>(QStringLiteral("lambdaShowMP"))->isEnabled());

    // The tab is still in front, so it must drop its curves at once, without being left and shown
    // again.
    window_->document()->clearOpenCaseResults();
    QVERIFY(!tab->hasData());
}

QTEST_MAIN(TestResultViews)
#include "moc_WindowTestCase.cpp"
#include "tst_resultviews.moc"
