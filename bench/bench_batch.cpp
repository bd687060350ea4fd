// A batch of short cases: what waiting for the search thread costs on top of the searches.
// 1. Twenty short grid searches, each run on the search thread as the window runs one, against the
//    same twenty searches called directly: the sum of the waits should stay within 1.2x the sum of
//    the searches.
// 2. Twenty ticked cases run by the Run command of the window: the whole batch, with the window's
//    own work per case (switching cases, writing the results), against the sum of the cases' own
//    searches, each built as the run builds it and called directly. Within 1.2x is the aim. Run
//    twice: with a grid of few circles (about 20 ms a case, where the window's work weighs most),
//    and with the search page's default grid (about 45 ms a case).
// Run it offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bench_batch
#include "app/MainWindow.h"
#include "bench/window_benchmarks.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "engine/geometry_region.h"
#include "engine/search.h"
#include "runs/AnalysisRuns.h"
#include "runs/SearchJobs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace slope_stability;

namespace {

// A homogeneous 2H:1V slope 10 m high; the crest rises with shift so that every case differs.
RegionGeometry slope(double shift) {
    std::vector<RegionPoint> points = {{1, 0, 0},   {2, 70, 0},          {3, 70, 10},
                                       {4, 40, 10}, {5, 20, 20 + shift}, {6, 0, 20 + shift}};
    std::vector<Region> regions(1);
    regions[0] = {1, {1, 2, 3, 4, 5, 6}, 20.0, 10.0, 25.0, true, std::nullopt};
    return RegionGeometry(std::move(points), std::move(regions));
}

GridSearchParams shortGrid() {
    GridSearchParams p;
    p.xc_range = {22.0, 45.0};
    p.yc_range = {22.0, 45.0};
    p.min_depth_y = 10.0;
    p.max_depth_y = 1.0;
    p.nx = 4;
    p.ny = 4;
    p.n_radii = 5;
    p.n_slices = 30;
    p.extra_passes = 1;
    p.verify_with_gle = true;
    return p;
}

// The window's section of case i: the same slope, and a grid search of few circles or the search
// page's default grid.
tarvelo::ProjectState caseState(int i, bool fewCircles) {
    tarvelo::ProjectState state;
    const double shift = 0.1 * i;
    state.points = {{1, 0.0, 0.0},  {2, 50.0, 0.0},          {3, 50.0, 5.0},
                    {4, 30.0, 5.0}, {5, 15.0, 15.0 + shift}, {6, 0.0, 15.0 + shift}};
    Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 18.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
    state.analysis.sliceCount = 30;
    state.analysis.search.method = tarvelo::SearchSettings::GridSearch;
    if (fewCircles) {
        state.analysis.search.gridXInc = 3;
        state.analysis.search.gridYInc = 3;
        state.analysis.search.radii = 3;
    }
    return state;
}

double ms(const QElapsedTimer &clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    const bench_window::PrivateHome home;
    QApplication app(argc, argv);
    const int cases = 20;

    MainWindow window;
    window.show();
    tarvelo::AnalysisRuns &runs = *window.parts().analysisRuns;

    // 1. The wait for the search thread.
    const AnalyzeOptions options;
    const SliceHook noHook;
    std::vector<RegionGeometry> slopes;
    for (int i = 0; i < cases; ++i)
        slopes.push_back(slope(0.1 * i));
    const auto makeJob = [&](int i, tarvelo::GridSearchRun &run, TrialTally &tally) {
        run.gridPasses = {shortGrid()};
        tarvelo::prepareGridPasses(run.gridPasses, {}, &tally, nullptr, false, {});
        return tarvelo::makeGridSearchJob(run, slopes[std::size_t(i)], 30, options, noHook);
    };
    // Rounds of both, one after the other, and the best round of each: the machine may be busy.
    double direct = 1e300;
    double offThread = 1e300;
    for (int round = 0; round < 5; ++round) {
        double sumDirect = 0.0;
        double sumOffThread = 0.0;
        runs.beginSearchProgress();
        for (int i = 0; i < cases; ++i) {
            {
                tarvelo::GridSearchRun run;
                TrialTally tally;
                const tarvelo::SearchJob job = makeJob(i, run, tally);
                QElapsedTimer clock;
                clock.start();
                job([](int, int) { return true; }, [](int, int) { return true; }, [] { return false; });
                sumDirect += ms(clock);
            }
            tarvelo::GridSearchRun run;
            TrialTally tally;
            const tarvelo::SearchJob job = makeJob(i, run, tally);
            QElapsedTimer clock;
            clock.start();
            runs.runSearchOffThread(job, [&tally] { return tally.accepted; });
            sumOffThread += ms(clock);
        }
        runs.endSearchProgress();
        direct = std::min(direct, sumDirect);
        offThread = std::min(offThread, sumOffThread);
    }
    std::printf("%d searches (best of 5 rounds): called directly %.1f ms, on the search thread %.1f ms, ratio %.2f\n",
                cases, direct, offThread, offThread / direct);

    // 2. A batch of ticked cases through the Run command, against the same cases' own searches.
    tarvelo::ProjectDocument &document = *window.document();
    QAction *runAction = window.findChild<QAction *>(QStringLiteral("searchAction"));
    if (!runAction) {
        std::fprintf(stderr, "no Run action\n");
        return 1;
    }
    for (const bool fewCircles : {true, false}) {
        std::vector<tarvelo::AnalysisCase> list;
        for (int i = 0; i < cases; ++i) {
            tarvelo::AnalysisCase entry;
            entry.name = QStringLiteral("Case %1").arg(i + 1);
            entry.state = tarvelo::projectToJsonString(caseState(i, fewCircles));
            entry.checked = true;
            list.push_back(entry);
        }
        const auto freshCases = [&] {
            document.edit() = caseState(0, fewCircles);
            document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                                   tarvelo::ProjectDocument::AnalysisSettings);
            document.setCases(list, 0);
        };
        // The search of the open case as the circular road builds it (grid passes and the second
        // search), called directly; the geometry is built before the clock starts.
        const auto ownSearch = [&] {
            const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
            const std::shared_ptr<const RegionGeometry> geometry = runs.buildGeometry(inputs);
            const int sliceCount = document.state().analysis.sliceCount;
            const SliceHook hook = runs.makeSearchSliceHook(inputs, geometry.get(), sliceCount);
            const bench_window::OwnGridSearch search(runs, *geometry, sliceCount, hook);
            const tarvelo::SearchJob &job = search.job;
            QElapsedTimer clock;
            clock.start();
            job([](int, int) { return true; }, [](int, int) { return true; }, [] { return false; });
            return ms(clock);
        };
        double searches = 1e300;
        double batch = 1e300;
        int succeeded = 0;
        for (int round = 0; round < 3; ++round) {
            freshCases();
            double sum = 0.0;
            for (int i = 0; i < cases; ++i) {
                document.applyCaseState(i);
                sum += ownSearch();
            }
            freshCases();
            QElapsedTimer clock;
            clock.start();
            runAction->trigger();
            const double took = ms(clock);
            succeeded = 0;
            for (const tarvelo::AnalysisCase &entry : document.cases())
                succeeded += entry.criticalFs ? 1 : 0;
            searches = std::min(searches, sum);
            batch = std::min(batch, took);
        }
        std::printf("batch of %d cases (%s) through the Run command (best of 3): %.1f ms (%.1f ms a case), %d "
                    "succeeded; the cases' own searches %.1f ms; ratio %.2f\n",
                    cases, fewCircles ? "grids of few circles" : "default grids", batch, batch / cases, succeeded,
                    searches, batch / searches);
    }
    return 0;
}
