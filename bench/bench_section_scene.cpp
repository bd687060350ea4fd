// The section picture of a large project: a surveyed ground line of 10^5 to 4x10^5 points, as the
// outline of one region or as loose points over a four-corner region (the project-open benchmark's
// file), drawn from the records as an open draws it. The cost must stay near linear in the points.
#include "bench/large_section.h"
#include "bench/surveyed_project.h"
#include "inputs/SectionScene.h"

#include <benchmark/benchmark.h>

namespace {

tarvelo::ProjectState largeSection(int points, bool outlined) {
    tarvelo::ProjectState state;
    bench_section::fillLargeSection(state, points, outlined);
    return state;
}

void BM_SectionScene(benchmark::State &state, bool outlined) {
    const tarvelo::ProjectState project = largeSection(static_cast<int>(state.range(0)), outlined);
    for (auto _ : state) {
        const SlopeCanvas::Scene scene = tarvelo::sceneOf(project, {});
        benchmark::DoNotOptimize(scene.groundProfile->size());
    }
    state.SetComplexityN(state.range(0));
}

// The picture of a surveyed section (bench/surveyed_section.h: layers following the uneven ground, its water table
// and the trial circle shown), as the points grow: no line it samples may cost the square of the points.
void BM_SectionSceneSurveyed(benchmark::State &state) {
    tarvelo::ProjectState project;
    bench_surveyed::fillState(
        project, bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    for (auto _ : state) {
        const SlopeCanvas::Scene scene = tarvelo::sceneOf(project, {});
        benchmark::DoNotOptimize(scene.groundProfile->size());
    }
}

BENCHMARK(BM_SectionSceneSurveyed)
    ->ArgNames({"points", "layers"})
    ->ArgsProduct({{1000, 5000, 20000}, {2, 5}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionScene, outline, true)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_SectionScene, loosePoints, false)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
