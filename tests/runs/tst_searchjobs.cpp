// The circular search jobs: the grid job's two searches and which report it returns, cancelling,
// the entry-exit job, and the preparation of the grid passes.
#include "runs/SearchJobs.h"

#include "tests/engine/test_search_fixtures.h"

#include <QtTest>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

using namespace tarvelo;
using slope_stability::CriticalSurfaceReport;
using slope_stability::GridSearchParams;
using slope_stability::SearchCancelled;

namespace {

// Centres right of this x are refused by the hook: a pass there accepts no circle.
constexpr double refusedBeyondX = 50.0;

// The first double handed to a hook is the x of the circle's centre. Throwing ComputationFailure
// makes the engine drop that circle and go on, so a pass whose centres all lie beyond 50 ends with
// no circle. A centre exactly at 50 is still let through.
const slope_stability::SliceHook refusingHook = [](std::vector<slope_stability::Slice> &, double xc, double, double) {
    if (xc > refusedBeyondX)
        throw slope_stability::ComputationFailure("refused by the test");
};

// The flag changes nothing but the centre range. An accepted pass keeps the fixture's x range of
// 22 to 45, left of the hook's limit of 50, while a refused one gets 55 to 65, wholly right of it.
// The same nx counts the centres along both axes.
GridSearchParams pass(bool accepted, int nx = 4) {
    GridSearchParams p = search_test::simple_slope_grid(nx, nx);
    p.auto_search = false;
    if (!accepted)
        p.xc_range = {55.0, 65.0};
    return p;
}

// A failed QCOMPARE returns from this helper and not from the test that called it, so the lines
// after a call still run, although the test is already marked as failed.
void compareReports(const CriticalSurfaceReport &a, const CriticalSurfaceReport &b) {
    QCOMPARE(a.search, b.search);
    QCOMPARE(a.xc, b.xc);
    QCOMPARE(a.yc, b.yc);
    QCOMPARE(a.radius, b.radius);
    QCOMPARE(a.fs, b.fs);
}

// Counts the reports a job makes. The returned callbacks hold a pointer to this object, so it has
// to outlive the job call they are handed to. They answer true, which lets the search go on; false
// would cancel it.
struct Recorded {
    int searchCalls = 0;
    int verifyCalls = 0;
    slope_stability::SearchProgress search() {
        return [this](int, int) {
            ++searchCalls;
            return true;
        };
    }
    slope_stability::SearchProgress verify() {
        return [this](int, int) {
            ++verifyCalls;
            return true;
        };
    }
};

} // namespace

class TestSearchJobs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passesArePrepared();
    void gridJobAnswer_data();
    void gridJobAnswer();
    void cancelEndsTheGridJobAfterASecondReport();
    void entryExitJobGivesTheEngineReport();

private:
    const slope_stability::RegionGeometry slope_ = search_test::simple_slope();
    const slope_stability::AnalyzeOptions options_;
    // The direct engine call and the job must use the same slice count, or their reports could not
    // be compared.
    static constexpr int sliceCount = 20;
};

void TestSearchJobs::passesArePrepared() {
    GridSearchParams fileGrid = pass(true);
    // Setting slopew_grid marks the pass as a grid defined by the file. A default-constructed
    // value is enough for prepareGridPasses to leave its tangent line empty.
    fileGrid.slopew_grid = GridSearchParams::SlopeWGrid{};
    std::vector<GridSearchParams> passes{pass(true), fileGrid};
    slope_stability::TrialTally tally;
    std::vector<slope_stability::CentreGridFs> grids;
    const std::vector<std::pair<double, double>> crack{{-20.0, 20.0}, {-25.0, 18.0}};
    const auto mirror = [](const GridSearchParams &p) {
        GridSearchParams m = p;
        // Negating a range also swaps its ends: 22 to 45 becomes -45 to -22. Without the swap the
        // lower bound would come second.
        m.xc_range = {-p.xc_range.second, -p.xc_range.first};
        return m;
    };

    // The passes are changed in place. Both share one tally and one list of centre grids, as the
    // pointer checks below show.
    prepareGridPasses(passes, mirror, &tally, &grids, true, crack);
    for (const GridSearchParams &p : passes) {
        QCOMPARE(p.xc_range, std::make_pair(-45.0, -22.0));
        QCOMPARE(p.tally_out, &tally);
        QCOMPARE(p.centre_grid_out, &grids);
    }
    // The crack arrives unchanged although a mirror was given, so its points must already be in
    // the mirrored coordinates when they are passed in.
    QCOMPARE(passes[0].tangent_polyline, crack);
    QVERIFY(passes[1].tangent_polyline.empty()); // the file's grid is searched as the file defines it

    // No mirror keeps the pass; an unusable crack gives no line.
    std::vector<GridSearchParams> plain{pass(true)};
    // The crack points are the same as above, so it is the false flag that keeps the tangent line
    // empty. Null outputs are accepted and leave tally_out null.
    prepareGridPasses(plain, {}, nullptr, nullptr, false, crack);
    QCOMPARE(plain[0].xc_range, std::make_pair(22.0, 45.0));
    QVERIFY(plain[0].tangent_polyline.empty());
    QVERIFY(!plain[0].tally_out);
}

void TestSearchJobs::gridJobAnswer_data() {
    QTest::addColumn<int>("master"); // 0 none, 1 finds a circle, 2 finds none
    QTest::addColumn<int>("grid");   // 1 finds a circle, 2 finds none, 3 no passes
    QTest::addColumn<int>("answer"); // 1 the grid's report, 2 the second search's, 0 an exception
    QTest::addColumn<bool>("secondKept");
    QTest::addColumn<QString>("error");

    QTest::newRow("no second search") << 0 << 1 << 1 << false << QString();
    QTest::newRow("both find a circle") << 1 << 1 << 1 << true << QString();
    QTest::newRow("second finds none") << 2 << 1 << 1 << false << QString();
    QTest::newRow("grid finds none") << 1 << 2 << 2 << true << QString();
    QTest::newRow("grid without passes") << 1 << 3 << 2 << true << QString();
    // When both searches fail, the exception that gets out is the grid's and not the second
    // search's: an empty pass list is reported as such.
    QTest::newRow("neither finds one") << 2 << 3 << 0 << false
                                       << QString("find_critical_surface_and_verify_grid_union: no grid");
    QTest::newRow("only the grid, finding none") << 0 << 2 << 0 << false << QString("Grid search found no valid");
}

void TestSearchJobs::gridJobAnswer() {
    QFETCH(int, master);
    QFETCH(int, grid);
    QFETCH(int, answer);
    QFETCH(bool, secondKept);
    QFETCH(QString, error);

    // The job writes secondReport and secondAnswerUsed back into this object, so it has to outlive
    // the job and is read again after the call.
    GridSearchRun run;
    if (master != 0)
        run.masterPasses = {pass(master == 1, 3), pass(master == 1, 4)};
    if (grid != 3)
        run.gridPasses = {pass(grid == 1)};
    // What the engine itself answers for each list, before the job touches them.
    std::optional<CriticalSurfaceReport> masterDirect;
    std::optional<CriticalSurfaceReport> gridDirect;
    // The engine throws when no circle is found, so it is called directly just for the lists that
    // have one. The optionals are dereferenced below in those cases alone: the rows with answer 1
    // have grid 1, and those with answer 2 or a kept second report have master 1.
    if (master == 1)
        masterDirect = slope_stability::find_critical_surface_and_verify_grid_union(
            slope_, run.masterPasses, sliceCount, options_, refusingHook, {});
    if (grid == 1)
        gridDirect = slope_stability::find_critical_surface_and_verify_grid_union(slope_, run.gridPasses, sliceCount,
                                                                                  options_, refusingHook, {});

    slope_stability::TrialTally gridTally;
    slope_stability::TrialTally masterTally;
    std::vector<slope_stability::CentreGridFs> gridMaps;
    std::vector<slope_stability::CentreGridFs> masterMaps;
    // The outputs are attached after the direct calls, so the tallies and centre grids hold what
    // the job did and nothing else. Each list gets its own pair, which would show up a mix of the
    // two searches.
    prepareGridPasses(run.gridPasses, {}, &gridTally, &gridMaps, false, {});
    prepareGridPasses(run.masterPasses, {}, &masterTally, &masterMaps, false, {});

    Recorded progress;
    const SearchJob job = makeGridSearchJob(run, slope_, sliceCount, options_, refusingHook);
    try {
        const CriticalSurfaceReport report = job(progress.search(), progress.verify(), {});
        QVERIFY(answer != 0);
        compareReports(report, answer == 1 ? *gridDirect : *masterDirect);
    } catch (const std::exception &e) {
        QVERIFY2(answer == 0, e.what());
        // The message is matched in part, so the rest of the engine's wording may change without
        // breaking the row.
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
    // A second report is kept even when the grid's report is the one returned, as in the row where
    // both find a circle.
    QCOMPARE(run.secondReport.has_value(), secondKept);
    if (secondKept)
        compareReports(*run.secondReport, *masterDirect);
    QCOMPARE(run.secondAnswerUsed, answer == 2);

    // Each search reported its progress, verified through the job's callback and filled its own
    // tally and centre grids.
    QVERIFY(progress.searchCalls > 0);
    if (answer != 0)
        QVERIFY(progress.verifyCalls > 0);
    if (grid != 3) {
        // A search whose circles are all refused must leave its tally at zero accepted, yet it
        // still gives one centre grid for each pass.
        QCOMPARE(gridTally.accepted > 0, grid == 1);
        QCOMPARE(gridMaps.size(), run.gridPasses.size());
    }
    if (master != 0) {
        QCOMPARE(masterTally.accepted > 0, master == 1);
        QCOMPARE(masterMaps.size(), run.masterPasses.size());
    }
}

void TestSearchJobs::cancelEndsTheGridJobAfterASecondReport() {
    GridSearchRun run;
    run.masterPasses = {pass(true, 3)};
    run.gridPasses = {pass(true)};
    const SearchJob job = makeGridSearchJob(run, slope_, sliceCount, options_, refusingHook);

    // Cancel at the first report of the grid search, after the second search verified its circle.
    bool verified = false;
    // The second search runs first and sees true here. Its verification sets the flag but itself
    // answers true, so that report is completed and stored; the next search report comes from the
    // grid and gets false.
    const auto search = [&](int, int) { return !verified; };
    const auto verify = [&](int, int) {
        verified = true;
        return true;
    };
    QVERIFY_THROWS_EXCEPTION(SearchCancelled, job(search, verify, {}));
    QVERIFY(run.secondReport.has_value());
    // A cancelled grid does not count as a grid that found nothing, so the job must not fall back
    // on the second search's report.
    QVERIFY(!run.secondAnswerUsed);

    // A cancel in the second search ends the job there: the grid does not run.
    GridSearchRun early;
    early.masterPasses = {pass(true, 3)};
    early.gridPasses = {pass(true)};
    int reports = 0;
    const auto cancelAtOnce = [&](int, int) {
        ++reports;
        return false;
    };
    QVERIFY_THROWS_EXCEPTION(
        SearchCancelled, makeGridSearchJob(early, slope_, sliceCount, options_, refusingHook)(cancelAtOnce, {}, {}));
    QVERIFY(!early.secondReport.has_value());
    // One false answer is enough. A grid search started after it would have reported as well and
    // made the count 2.
    QCOMPARE(reports, 1);

    // The cancel query reaches both searches too.
    GridSearchRun again;
    again.masterPasses = {pass(true, 3)};
    again.gridPasses = {pass(true)};
    int asked = 0;
    // The short circuit keeps asked at 0 until the second report is stored. The first query after
    // that raises it to 1 and answers true, so the cancel falls in the grid search.
    const auto cancelAfterSecond = [&] { return again.secondReport.has_value() && ++asked > 0; };
    QVERIFY_THROWS_EXCEPTION(SearchCancelled, makeGridSearchJob(again, slope_, sliceCount, options_, refusingHook)(
                                                  [](int, int) { return true; }, {}, cancelAfterSecond));
    QVERIFY(asked > 0);
}

void TestSearchJobs::entryExitJobGivesTheEngineReport() {
    slope_stability::EntryExitSearchParams settings;
    settings.entry_range = {5.0, 18.0};
    settings.exit_range = {38.0, 55.0};
    settings.min_depth = 0.5;
    settings.max_depth = 8.0;
    const CriticalSurfaceReport direct =
        slope_stability::find_critical_surface_and_verify_entry_exit(slope_, settings, sliceCount, options_, {}, {});

    Recorded progress;
    const CriticalSurfaceReport report =
        makeEntryExitSearchJob(settings, slope_, sliceCount, options_, {})(progress.search(), progress.verify(), {});
    compareReports(report, direct);
    QVERIFY(progress.searchCalls > 0);
    QVERIFY(progress.verifyCalls > 0);
    QVERIFY(!settings.verify_progress); // the job's copy took the callback, not the run's settings

    // Every failure passes on.
    settings.entry_range = {55.0, 60.0};
    settings.exit_range = {5.0, 10.0};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, makeEntryExitSearchJob(settings, slope_, sliceCount, options_,
                                                                        {})(progress.search(), progress.verify(), {}));
}

QTEST_MAIN(TestSearchJobs)
#include "tst_searchjobs.moc"
