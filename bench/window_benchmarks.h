#pragma once
// What the window's benchmarks share: the run of the Google benchmarks against one shown main window, and the open
// case's grid search as its run builds it, for reading a batch against its searches.
#include "app/MainWindow.h"
#include "bench/private_window_home.h"
#include "engine/geometry_region.h"
#include "engine/search.h"
#include "runs/AnalysisRuns.h"
#include "runs/SearchJobs.h"

#include <QApplication>
#include <QSize>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace bench_window {

// Runs the benchmarks named on the command line against one shown main window (of the given size, or its own when
// none is given), its settings in a private home and the benchmarks' files in a temporary folder: window and files
// point at them while the benchmarks run.
inline int runWindowBenchmarks(int argc, char **argv, MainWindow *&window, QTemporaryDir *&files,
                               QSize size = QSize()) {
    const PrivateHome home;
    QApplication app(argc, argv);
    QTemporaryDir projects;
    files = &projects;
    auto shown = std::make_unique<MainWindow>();
    if (size.isValid())
        shown->resize(size);
    shown->show();
    QCoreApplication::processEvents();
    window = shown.get();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window = nullptr;
    files = nullptr;
    return 0;
}

// The open case's grid search as its run builds it (the grid passes and the second search), on a geometry built
// beforehand; the passes and tallies the job reads live here, so it stays in place.
struct OwnGridSearch {
    tarvelo::GridSearchRun run;
    slope_stability::TrialTally tally;
    slope_stability::TrialTally secondTally;
    tarvelo::SearchJob job;

    OwnGridSearch(tarvelo::AnalysisRuns &runs, const slope_stability::RegionGeometry &geometry, int sliceCount,
                  const slope_stability::SliceHook &hook) {
        run.gridPasses = runs.gridSearchPasses();
        run.masterPasses = runs.masterGridPasses();
        const auto mirror = [&runs](const slope_stability::GridSearchParams &pass) {
            return runs.mirrorGridParamsIfReversed(pass);
        };
        tarvelo::prepareGridPasses(run.gridPasses, mirror, &tally, nullptr, false, {});
        tarvelo::prepareGridPasses(run.masterPasses, mirror, &secondTally, nullptr, false, {});
        job = tarvelo::makeGridSearchJob(run, geometry, sliceCount, runs.methodOptions(), hook);
    }
    OwnGridSearch(const OwnGridSearch &) = delete;
    OwnGridSearch &operator=(const OwnGridSearch &) = delete;
};

} // namespace bench_window
