// The section picture of a large project: a surveyed ground line of 10^5 to 4x10^5 points, as the
// outline of one region or as loose points over a four-corner region (the project-open benchmark's
// file), drawn from the records as an open draws it. The cost must stay near linear in the points.
#include "bench/large_section.h"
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

// The picture of the survey section (uneven ground to the millimetre as the region's outline), as the points
// grow: the ground line it samples must not cost the square of the points.
void BM_SectionSceneSurveyGround(benchmark::State &state) {
    tarvelo::ProjectState project;
    bench_section::fillSurveySection(project, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const SlopeCanvas::Scene scene = tarvelo::sceneOf(project, {});
        benchmark::DoNotOptimize(scene.groundProfile->size());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_SectionSceneSurveyGround)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();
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
