// What the window shows after a run, for each search road: the open case shows its own results
// (the summary over the tabs, its rows in the results table, its F.S., surface, slice diagram and
// contours on the section), after a single run, after a run of several ticked cases and after a
// switch between cases, and nothing of one case shows with another.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "results/CasesPanel.h"
#include "tests/support/homogeneous_slope.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

#include <cmath>

namespace {

// The homogeneous slope with a search of its own; the grids are kept small so that a run takes
// little time.
void drawSlope(tarvelo::ProjectState &state, int method, double kh) {
    fixture::drawHomogeneousSlope(state);
    state.seismic.kh = kh;
    state.analysis.sliceCount = 20;
    tarvelo::SearchSettings &search = state.analysis.search;
    search.method = method;
    search.gridXInc = 3;
    search.gridYInc = 3;
    search.radii = 4;
}

const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::Reinforcement |
    tarvelo::ProjectDocument::AnalysisSettings;

// What one case showed after it was run on its own.
struct Shown {
    double fs = 0.0;
    std::vector<double> surface;
    std::vector<double> sliceForces; // the slice diagram's normal forces
    std::vector<double> contourFs;   // the F.S. over every contour grid, one after the other
};

} // namespace

// A failed check inside the helper ends the test there.
#define CHECK_SHOWS(name, own, other)                                                                                  \
    do {                                                                                                               \
        checkShows(name, own, other);                                                                                  \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

class TestRunResults : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void eachCaseShowsItsOwnResults_data();
    void eachCaseShowsItsOwnResults();

private:
    QLabel *summary() const { return window_->findChild<QLabel *>(QStringLiteral("resultsSummary")); }
    void tick(bool first, bool second) {
        std::vector<tarvelo::AnalysisCase> cases = window_->document()->cases();
        cases[0].checked = first;
        cases[1].checked = second;
        window_->document()->setCases(cases, window_->document()->openCaseIndex());
    }
    void switchTo(int row) {
        window_->parts().casesPanel->caseList()->setCurrentRow(row);
        QCOMPARE(window_->document()->openCaseIndex(), row);
    }
    // The surface drawn on the section: the circle, then the polyline's points.
    std::vector<double> surfaceOnCanvas() const {
        const SlopeCanvas *canvas = window_->canvas();
        std::vector<double> surface;
        if (canvas->analysisShown().circle)
            surface = {canvas->analysisShown().circle->xc, canvas->analysisShown().circle->yc,
                       canvas->analysisShown().circle->r};
        for (const auto &[x, y] : canvas->analysisShown().slipPolyline) {
            surface.push_back(x);
            surface.push_back(y);
        }
        return surface;
    }
    std::vector<double> contourOnCanvas() const {
        std::vector<double> values;
        for (const SlopeCanvas::ContourGrid &grid : window_->canvas()->resultsShown().contourGrids)
            values.insert(values.end(), grid.fsValues.begin(), grid.fsValues.end());
        return values;
    }
    Shown shownNow() const {
        const int open = window_->document()->openCaseIndex();
        return {window_->document()->cases()[std::size_t(open)].criticalFs.value_or(-1.0), surfaceOnCanvas(),
                window_->canvas()->resultsShown().sliceNormalForces, contourOnCanvas()};
    }
    // The open case, named name, shows the result it had on its own.
    void checkShows(const QString &name, const Shown &own, const QString &other);
    QString stage_; // named in the messages of a failed check
};

void TestRunResults::checkShows(const QString &name, const Shown &own, const QString &other) {
    const int open = window_->document()->openCaseIndex();
    const tarvelo::AnalysisCase &entry = window_->document()->cases()[std::size_t(open)];
    QCOMPARE(entry.name, name);
    const QString where = stage_ + QStringLiteral(", ") + name;
    QVERIFY2(entry.criticalFs && std::abs(*entry.criticalFs - own.fs) <= 1e-9,
             qPrintable(QStringLiteral("%1: F.S. %2, on its own %3")
                            .arg(where)
                            .arg(entry.criticalFs.value_or(-1.0), 0, 'g', 12)
                            .arg(own.fs, 0, 'g', 12)));

    // The summary names the case and its F.S., and nothing of the other case.
    QLabel *label = summary();
    QVERIFY(label);
    QVERIFY2(label->text() != QStringLiteral("No results yet (F5)"), qPrintable(where));
    QVERIFY2(label->toolTip().startsWith(QStringLiteral("<b>%1</b>").arg(name)), qPrintable(label->toolTip()));
    QVERIFY2(label->toolTip().contains(QString::number(own.fs, 'f', 3)), qPrintable(label->toolTip()));

    // The table holds the case's rows, the first of them on top of the table.
    const QTableWidget *results = table();
    int own_rows = 0;
    int firstVisible = -1;
    for (int row = 0; row < results->rowCount(); ++row) {
        const QTableWidgetItem *item = results->item(row, 0);
        QVERIFY(item);
        if (item->text() == name)
            ++own_rows;
        if (!results->isRowHidden(row) && firstVisible < 0)
            firstVisible = row;
    }
    QVERIFY2(own_rows >= 5, qPrintable(QStringLiteral("%1: %2 rows").arg(where).arg(own_rows)));
    QVERIFY(firstVisible >= 0);
    QVERIFY2(results->item(firstVisible, 0)->text() == name, qPrintable(where));
    QVERIFY(!label->toolTip().contains(other));

    // The section shows the case's F.S. and its critical surface.
    const SlopeCanvas *canvas = window_->canvas();
    QVERIFY2(canvas->resultsShown().criticalFsShown, qPrintable(where));
    QVERIFY2(std::abs(canvas->resultsShown().criticalFs - own.fs) <= 1e-9,
             qPrintable(QStringLiteral("%1: the section shows %2, not %3")
                            .arg(where)
                            .arg(canvas->resultsShown().criticalFs)
                            .arg(own.fs)));
    const Shown now = shownNow();
    const auto same = [&where](const std::vector<double> &shown, const std::vector<double> &expected,
                               const char *what) {
        QVERIFY2(shown.size() == expected.size(), qPrintable(where + QStringLiteral(": ") + QLatin1String(what)));
        for (std::size_t k = 0; k < shown.size(); ++k)
            QVERIFY2(std::abs(shown[k] - expected[k]) <= 1e-9 || (std::isnan(shown[k]) && std::isnan(expected[k])),
                     qPrintable(where + QStringLiteral(": ") + QLatin1String(what)));
    };
    same(now.surface, own.surface, "surface");
    if (QTest::currentTestFailed())
        return;
    same(now.sliceForces, own.sliceForces, "slice diagram");
    if (QTest::currentTestFailed())
        return;
    same(now.contourFs, own.contourFs, "contours");
}

void TestRunResults::eachCaseShowsItsOwnResults_data() {
    QTest::addColumn<int>("method");
    QTest::newRow("grid search") << int(tarvelo::SearchSettings::GridSearch);
    QTest::newRow("entry-exit search") << int(tarvelo::SearchSettings::EntryExitSearch);
    QTest::newRow("block search") << int(tarvelo::SearchSettings::BlockSearch);
}

void TestRunResults::eachCaseShowsItsOwnResults() {
    QFETCH(int, method);
    tarvelo::ProjectDocument *document = window_->document();
    // Two cases on the one section; the second shaken by an earthquake, so its F.S. is lower.
    tarvelo::ProjectState shaken;
    drawSlope(shaken, method, 0.15);
    drawSlope(document->edit(), method, 0.0);
    document->notifyChanged(kEveryPart);
    std::vector<tarvelo::AnalysisCase> cases = document->cases();
    cases.push_back(tarvelo::AnalysisCase{});
    cases.back().name = QStringLiteral("Case 2");
    cases.back().state = tarvelo::projectToJsonString(shaken);
    document->setCases(cases, 0);
    const QString first = QStringLiteral("Case 1");
    const QString second = QStringLiteral("Case 2");
    // The slice diagram and the contours on, so that the section shows all a result draws.
    for (const char *name : {"sliceDiagramCheckBox", "contourCheckBox"}) {
        auto *box = window_->findChild<QCheckBox *>(QLatin1String(name));
        QVERIFY(box);
        box->setChecked(true);
    }

    // Each case run on its own.
    stage_ = QStringLiteral("single runs");
    tick(false, false);
    run();
    QVERIFY(document->cases()[0].criticalFs);
    const Shown one = shownNow();
    QVERIFY(!one.sliceForces.empty());
    QCOMPARE(one.contourFs.empty(), method != tarvelo::SearchSettings::GridSearch);
    CHECK_SHOWS(first, one, second);

    switchTo(1);
    QCOMPARE(summary()->text(), QStringLiteral("No results yet (F5)"));
    QVERIFY(!window_->canvas()->resultsShown().criticalFsShown);
    for (int row = 0; row < table()->rowCount(); ++row)
        QVERIFY(table()->isRowHidden(row));
    run();
    QVERIFY(document->cases()[1].criticalFs);
    const Shown two = shownNow();
    CHECK_SHOWS(second, two, first);
    QVERIFY(two.fs < one.fs - 1e-3);

    stage_ = QStringLiteral("switches after single runs");
    switchTo(0);
    CHECK_SHOWS(first, one, second);
    switchTo(1);
    CHECK_SHOWS(second, two, first);
    switchTo(0);

    // Both ticked: each case gets the result it had on its own, and the open case shows its own.
    stage_ = QStringLiteral("both ticked");
    tick(true, true);
    run();
    QCOMPARE(document->openCaseIndex(), 0);
    CHECK_SHOWS(first, one, second);
    int secondRows = 0;
    for (int row = 0; row < table()->rowCount(); ++row)
        secondRows += table()->item(row, 0)->text() == second ? 1 : 0;
    QVERIFY(secondRows >= 5); // the run's rows of every case stay in the table
    stage_ = QStringLiteral("switches after both ticked");
    switchTo(1);
    CHECK_SHOWS(second, two, first);
    switchTo(0);
    CHECK_SHOWS(first, one, second);

    // Only the other case ticked: the open case still shows the result it kept.
    stage_ = QStringLiteral("the other case ticked");
    tick(false, true);
    run();
    QCOMPARE(document->openCaseIndex(), 0);
    CHECK_SHOWS(first, one, second);
    switchTo(1);
    CHECK_SHOWS(second, two, first);
}

QTEST_MAIN(TestRunResults)
#include "moc_WindowTestCase.cpp"
#include "tst_runresults.moc"
