// A default block search (grids of 4 x 4 points, three angles each) and an optimisation of its
// critical surface, on a 10 m slope over a soft clay seam; the block search on 1, 2, 4 and 8 threads and on
// all hardware threads shows the speed-up of the workers.
#include "bench/count_allocations.h"
#include "engine/block_search.h"
#include "engine/geometry_region.h"
#include "engine/optimize.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

using namespace slope_stability;

namespace {

RegionGeometry seam_section() {
    std::vector<RegionPoint> points = {
        {1, 0, 0}, {2, 100, 0},  {3, 100, 7.5}, {4, 0, 7.5}, {5, 100, 8},
        {6, 0, 8}, {7, 100, 10}, {8, 60, 10},   {9, 40, 20}, {10, 0, 20},
    };
    std::vector<Region> regions(3);
    regions[0] = {1, {1, 2, 3, 4}, 20.0, 20.0, 32.0, true, std::nullopt};
    regions[1] = {2, {4, 3, 5, 6}, 18.0, 5.0, 0.0, true, std::nullopt};
    regions[2] = {3, {6, 5, 7, 8, 9, 10}, 19.0, 10.0, 30.0, true, std::nullopt};
    return RegionGeometry(std::move(points), std::move(regions));
}

// Grid divisions and angle divisions at their defaults.
BlockSearchParams default_grids(int threads) {
    BlockSearchParams params;
    params.left.ul_x = 25, params.left.ul_y = 7.9, params.left.ll_x = 25, params.left.ll_y = 7.6;
    params.left.lr_x = 35, params.left.lr_y = 7.6, params.left.angle1 = 120, params.left.angle2 = 150;
    params.right.ul_x = 62, params.right.ul_y = 7.9, params.right.ll_x = 62, params.right.ll_y = 7.6;
    params.right.lr_x = 72, params.right.lr_y = 7.6, params.right.angle1 = 15, params.right.angle2 = 55;
    params.auto_axis = true;
    params.threads = threads;
    return params;
}

std::optional<double> janbu(const std::vector<Slice> &slices) {
    return screen_with_janbu(slices, 0, 0);
}

SurfaceVerdict morgenstern_price(const std::vector<Slice> &slices) {
    return judge_with_gle(slices, Method::morgenstern_price, 0, 0, 1e-5);
}

void BM_BlockSearch(benchmark::State &state) {
    const RegionGeometry section = seam_section();
    const BlockSearchParams params = default_grids(static_cast<int>(state.range(0)));
    BlockSearchResult result;
    for (auto _ : state) {
        result = block_search(section, params, janbu, morgenstern_price, {});
        benchmark::DoNotOptimize(result);
    }
    state.counters["fs"] = result.fs;
    state.counters["combinations"] = result.combinations;
    state.counters["judged"] = result.judged;
    state.counters["threads"] = result.threads;
}

void BM_OptimizeCriticalSurface(benchmark::State &state) {
    const RegionGeometry section = seam_section();
    const BlockSearchResult found = block_search(section, default_grids(0), janbu, morgenstern_price, {});
    OptimizeParams params;
    params.n_vertices = 8;
    params.axis_x = found.axis_x;
    params.axis_y = found.axis_y;
    params.max_dropped_fraction = 0.3;
    long in_screen = 0;
    const OptimizeScreen screen = [&](const std::vector<Slice> &slices) -> std::optional<double> {
        const long before = count_allocations::now();
        const SurfaceVerdict v = morgenstern_price(slices);
        in_screen += count_allocations::now() - before;
        if (v.solved && std::isfinite(v.fs) && v.fs > 0)
            return v.fs;
        return std::nullopt;
    };
    OptimizeResult result;
    long whole = 0;
    long evaluations = 0;
    // Once before counting: the thread's working storage grows in the first optimisation and is kept.
    optimize_surface(section, found.polyline, params, screen, {});
    in_screen = 0;
    for (auto _ : state) {
        const long before = count_allocations::now();
        result = optimize_surface(section, found.polyline, params, screen, {});
        whole += count_allocations::now() - before;
        evaluations += result.evaluations;
        benchmark::DoNotOptimize(result);
    }
    // Heap allocations of the optimisation itself (shapes, slicing) per evaluation, the screen's own left out.
    state.counters["allocs_per_evaluation_outside"] =
        static_cast<double>(whole - in_screen) / static_cast<double>(std::max(evaluations, 1L));
    state.counters["start_fs"] = result.start_fs;
    state.counters["fs"] = result.fs;
    state.counters["evaluations"] = result.evaluations;
    state.counters["sweeps"] = result.sweeps;
}

// Heap allocations of a one-thread block search per combination, and inside the screen and the judge per
// candidate they see (the slices handed to them are made before). With argument 1 the projection angles open to
// nearly the whole half-plane and every candidate is judged: the judge meets the surfaces on which the solver's
// fallbacks fail, and only its refusals may build a sentence.
void BM_BlockSearchAllocations(benchmark::State &state) {
    const RegionGeometry section = seam_section();
    BlockSearchParams params = default_grids(1);
    if (state.range(0) == 1) {
        params.left.angle1 = 95, params.left.angle2 = 175;
        params.right.angle1 = 5, params.right.angle2 = 85;
        params.judge_in_order = false;
    }
    long in_screen = 0;
    long screened = 0;
    long in_judge = 0;
    long judged = 0;
    // From the end of one candidate's screen or judge to the start of the next one's: forming and slicing the next
    // candidate, and the search's own work between its batches.
    long between = 0;
    long last_end = -1;
    const auto next_candidate = [&](long now) {
        if (last_end >= 0)
            between += now - last_end;
    };
    const BlockScreen screen = [&](const std::vector<Slice> &slices) {
        const long before = count_allocations::now();
        next_candidate(before);
        const auto fs = janbu(slices);
        last_end = count_allocations::now();
        in_screen += last_end - before;
        ++screened;
        return fs;
    };
    const BlockJudge judge = [&](const std::vector<Slice> &slices) {
        const long before = count_allocations::now();
        next_candidate(before);
        const SurfaceVerdict v = morgenstern_price(slices);
        last_end = count_allocations::now();
        in_judge += last_end - before;
        ++judged;
        return v;
    };
    long whole = 0;
    long combinations = 0;
    // Once before counting: the thread's working storage grows in the first search and is kept.
    block_search(section, params, screen, judge, {});
    in_screen = screened = in_judge = judged = between = 0;
    for (auto _ : state) {
        const long before = count_allocations::now();
        last_end = -1;
        const BlockSearchResult result = block_search(section, params, screen, judge, {});
        whole += count_allocations::now() - before;
        combinations += result.combinations;
    }
    state.counters["allocs_per_combination"] = static_cast<double>(whole) / static_cast<double>(combinations);
    state.counters["allocs_per_screen"] = static_cast<double>(in_screen) / static_cast<double>(screened);
    state.counters["allocs_per_judge"] = static_cast<double>(in_judge) / static_cast<double>(judged);
    // Everything else (forming, slicing, the runner, once-per-search set-up) per candidate sliced.
    state.counters["allocs_per_candidate_outside"] =
        static_cast<double>(whole - in_screen - in_judge) / static_cast<double>(screened + judged);
    // The same once the search has started: from the first candidate's screen to the last one's judge.
    state.counters["allocs_per_candidate_started"] =
        static_cast<double>(between) / static_cast<double>(std::max(screened + judged - 1, 1L));
}

} // namespace

BENCHMARK(BM_BlockSearchAllocations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlockSearch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime() // CPU: every thread's, so CPU over real time is the cores kept busy
    ->UseRealTime();
BENCHMARK(BM_OptimizeCriticalSurface)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
