// The section picture of a large project: a surveyed ground line of 10^5 to 4x10^5 points, as the
// outline of one region or as loose points over a four-corner region (the project-open benchmark's
// file), drawn from the records as an open draws it. The cost must stay near linear in the points.
#include "inputs/SectionScene.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The ground line of the project-open benchmark: numbers to the centimetre, as a survey gives them.
tarvelo::ProjectState largeSection(int points, bool outlined) {
    tarvelo::ProjectState state;
    const int ground = points - 2;
    for (int k = 0; k < ground; ++k)
        state.points.push_back({k + 1, k / 100.0, std::round(2000.0 + 50.0 * std::sin(k * 0.01) - 0.002 * k) / 100.0});
    state.points.push_back({points - 1, (ground - 1) / 100.0, 0.0});
    state.points.push_back({points, 0.0, 0.0});
    slope_stability::Region region;
    region.id = 1;
    if (outlined) {
        for (int k = 1; k <= points; ++k)
            region.point_ids.push_back(k);
    } else {
        region.point_ids = {1, ground, points - 1, points};
    }
    region.unit_weight = 19.0;
    region.c = 10.0;
    region.phi_deg = 30.0;
    state.regions.push_back(region);
    state.regionMaterialIds = {-1};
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
