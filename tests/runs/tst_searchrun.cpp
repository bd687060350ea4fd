// The circular search road of a case run: the grid search against the engine's own searches over
// the same passes, a slope drawn right to left, the entry-exit search, and a search that accepts no
// circle.
#include "tests/runs/InputTestSupport.h"

#include "engine/geometry.h"
#include "runs/RunLog.h"

#include <QApplication>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace inputtest;
using slope_stability::GridSearchParams;
using tarvelo::AnalysisRuns;
using tarvelo::SearchSettings;

namespace {

// A search run with a status line to read, on small grids so that each run takes a moment.
struct SearchFixture {
    tarvelo::ProjectDocument document;
    RecordingRunServices services;
    tarvelo::StatusLine status;
    QUndoStack undo;
    AnalysisRuns runs{document, services, nullptr, &status, nullptr};

    explicit SearchFixture(bool mirrored, int method = SearchSettings::GridSearch) {
        document.setUndoStack(&undo);
        document.startSingleCase(QStringLiteral("Case 1"));
        tarvelo::ProjectState &state = document.edit();
        homogeneousSlope(state, mirrored);
        state.analysis.reversed = mirrored;
        state.analysis.sliceCount = 12;
        SearchSettings &search = state.analysis.search;
        search.method = method;
        search.gridXInc = 3;
        search.gridYInc = 3;
        search.radii = 4;
        search.masterNx = 3;
        search.masterNy = 3;
        document.takeSnapshotBaseline();
    }
};

// The engine's answer over passes prepared as a run prepares them (engine frame).
slope_stability::CriticalSurfaceReport engineSearch(AnalysisRuns &runs, std::vector<GridSearchParams> passes) {
    const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
    const auto geometry = runs.buildGeometry(inputs);
    const int n = runs.document().state().analysis.sliceCount;
    for (GridSearchParams &pass : passes)
        pass = runs.mirrorGridParamsIfReversed(pass);
    return slope_stability::find_critical_surface_and_verify_grid_union(
        *geometry, passes, n, runs.methodOptions(), runs.makeSearchSliceHook(inputs, geometry.get(), n),
        [](int, int) { return true; });
}

// Closes whatever modal box the run opens.
void closeModalBoxes(QObject *context) {
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    timer->start(20);
}

} // namespace

class TestSearchRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridSearchGivesTheEnginesCriticalCircle_data() {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void gridSearchGivesTheEnginesCriticalCircle() {
        QFETCH(bool, mirrored);
        SearchFixture run(mirrored);
        const auto fields = engineSearch(run.runs, run.runs.gridSearchPasses());
        const auto second = engineSearch(run.runs, run.runs.masterGridPasses());
        const auto pickFields = run.runs.pickCriticalFs(fields.methods);
        const auto pickSecond = run.runs.pickCriticalFs(second.methods);
        QVERIFY(pickFields.fs || pickSecond.fs);
        const bool secondLower = pickSecond.fs && (!pickFields.fs || *pickSecond.fs < 0.999999 * *pickFields.fs);
        const auto &expected = secondLower ? second : fields;
        const auto expectedFs = secondLower ? pickSecond.fs : pickFields.fs;

        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY2(fs, qPrintable(run.status.text()));
        QCOMPARE(*fs, *expectedFs);

        // The circle fields hold the critical circle in the section's own frame.
        const tarvelo::TrialCircle circle = run.document.state().analysis.trialCircle;
        QCOMPARE(circle.xc, mirrored ? -expected.trial.xc : expected.trial.xc);
        QCOMPARE(circle.yc, expected.trial.yc);
        QCOMPARE(circle.r, expected.trial.radius);
        QVERIFY(circle.shown);
        QCOMPARE(run.undo.count(), 1);
        QCOMPARE(run.undo.text(0), QStringLiteral("Search Critical Surface"));

        const tarvelo::AnalysisCase &entry = run.document.cases().at(std::size_t(run.document.openCaseIndex()));
        QCOMPARE(entry.criticalFs, fs);
        QVERIFY(!entry.centreGridFs.empty());
        QVERIFY(run.services.calls.contains("populateResultsTable"));
        QVERIFY(run.runs.searchTally().accepted > 0);
        QCOMPARE(run.runs.searchPassCount(), 0);
        QCOMPARE(run.runs.searchLowestCount(), 0);

        const QString text = run.status.text();
        QVERIFY2(text.contains(tarvelo::searchTallyLine(run.runs.searchTally())), qPrintable(text));
        QVERIFY2(text.contains(run.runs.gridSearchSettingsLine()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Cut into ")), qPrintable(text));
        // When the second search stood in, its note says what the grid on the page found.
        const GridSearchParams last = run.runs.masterGridPasses().back();
        const QString note = tarvelo::masterSearchLowerNote(pickFields.fs ? *pickFields.fs : std::nan(""), last.nx,
                                                            last.ny, last.n_radii);
        QCOMPARE(text.contains(note), secondLower);
        QCOMPARE(entry.gleChoiceLine.contains(note), secondLower);
    }

    void mirroredSlopeGivesTheSameFs() {
        // A typed box of centres, drawn mirrored with the section.
        SearchFixture ltr(false);
        SearchFixture rtl(true);
        for (SearchFixture *run : {&ltr, &rtl}) {
            SearchSettings &search = run->document.edit().analysis.search;
            const double s = run == &rtl ? -1.0 : 1.0;
            search.gridAuto = false;
            search.gridXcMin = std::min(s * 10.0, s * 40.0);
            search.gridXcMax = std::max(s * 10.0, s * 40.0);
            search.gridYcMin = 25.0;
            search.gridYcMax = 50.0;
        }
        const std::optional<double> a = ltr.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        const std::optional<double> b = rtl.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(a && b);
        QVERIFY2(std::abs(*a - *b) < 1e-9, qPrintable(QStringLiteral("%1 %2").arg(*a, 0, 'g', 17).arg(*b, 0, 'g', 17)));
        const tarvelo::TrialCircle ca = ltr.document.state().analysis.trialCircle;
        const tarvelo::TrialCircle cb = rtl.document.state().analysis.trialCircle;
        QVERIFY(std::abs(ca.xc + cb.xc) < 1e-9);
        QVERIFY(std::abs(ca.yc - cb.yc) < 1e-9);
        QVERIFY(std::abs(ca.r - cb.r) < 1e-9);
    }

    void entryExitSearchGivesAResult() {
        SearchFixture run(false, SearchSettings::EntryExitSearch);
        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(fs);
        QVERIFY(*fs > 0.5 && *fs < 5.0);
        const tarvelo::AnalysisCase &entry = run.document.cases().at(std::size_t(run.document.openCaseIndex()));
        QCOMPARE(entry.criticalFs, fs);
        // No grid of centres: no contour values and no grid settings line.
        QVERIFY(entry.centreGridFs.empty());
        QVERIFY(run.runs.searchTally().accepted > 0);
        const QString text = run.status.text();
        QVERIFY2(text.contains(QStringLiteral("(Entry-Exit Search)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Critical circle (Entry-Exit)")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Search settings: Grid")));
        QVERIFY(run.document.state().analysis.trialCircle.r > 0.0);
    }

    void optimisedCircleEndsTheRun() {
        SearchFixture plain(false);
        const std::optional<double> circleFs = plain.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(circleFs);

        SearchFixture run(false);
        run.document.edit().analysis.search.optimize = true;
        closeModalBoxes(&run.status);
        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(fs);
        QVERIFY2(*fs < *circleFs, qPrintable(run.status.text()));
        const QString text = run.status.text();
        QVERIFY2(text.contains(QStringLiteral("Grid search first: screening FS (Bishop)")), qPrintable(text));
        // The search's own log gives way to the optimised surface's.
        QVERIFY2(!text.contains(tarvelo::searchTallyLine(run.runs.searchTally())), qPrintable(text));
        QCOMPARE(run.undo.text(run.undo.count() - 1), QStringLiteral("Search Critical Surface (optimized)"));
    }

    void searchAcceptingNoCircleReportsTheFailure() {
        SearchFixture run(false);
        // Every trial mass is far below this area: no circle is accepted.
        run.document.edit().analysis.filters.minSlidingArea = 1e7;
        const tarvelo::TrialCircle before = run.document.state().analysis.trialCircle;
        closeModalBoxes(&run.status);
        const std::optional<double> fs = run.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
        QVERIFY(!fs);
        QCOMPARE(run.runs.searchTally().accepted, 0);
        QVERIFY(run.runs.searchTally().tried > 0);
        const QString text = run.status.text();
        QVERIFY2(
            text.startsWith(tarvelo::directionHintLine() + QStringLiteral("\n\n") + tarvelo::noTrialCircleAdvice(true)),
            qPrintable(text));
        QVERIFY2(text.contains(tarvelo::noSurfaceAcceptedLine(run.runs.searchTally())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nSearch error: ")), qPrintable(text));
        QCOMPARE(run.status.styleSheet(), QStringLiteral("color: #a00;"));
        QVERIFY(!run.services.calls.contains("populateResultsTable"));
        const tarvelo::TrialCircle after = run.document.state().analysis.trialCircle;
        QCOMPARE(after.xc, before.xc);
        QCOMPARE(after.r, before.r);
    }
};

QTEST_MAIN(TestSearchRun)
#include "tst_searchrun.moc"
