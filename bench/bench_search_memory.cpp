// Heap taken by a grid search with verification as its grid grows: 10 x 10 centres x 10 radii against 100 x 100 x
// 100, one pass, no auto search, on the three-soil slope. Counters: the peak of live heap bytes above the start
// (peak_MB), what is still held once the search has returned (held_MB), and the circles tried. The peak of the large
// grid should stay within a few tens of megabytes of the small one's: the verification keeps only the lowest circles.
#include "engine/geometry_region.h"
#include "engine/search.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<long long> live_bytes{0};
std::atomic<long long> peak_bytes{0};

void count_in(void *p) {
    const long long now = live_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
}

void count_out(void *p) {
    if (p)
        live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

} // namespace

// GCC pairs the inlined malloc and free across the replaced operators and warns of a mismatch that is not one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void *operator new(std::size_t size) {
    if (void *p = std::malloc(size ? size : 1)) {
        count_in(p);
        return p;
    }
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void *p) noexcept {
    count_out(p);
    std::free(p);
}
void operator delete[](void *p) noexcept {
    operator delete(p);
}
void operator delete(void *p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    operator delete(p);
}

using namespace slope_stability;

namespace {

RegionGeometry three_soil_slope() {
    std::vector<RegionPoint> points = {
        {1, 0, 0}, {2, 80, 0},  {3, 80, 6},  {4, 0, 6},   {5, 80, 9},
        {6, 0, 9}, {7, 80, 10}, {8, 45, 10}, {9, 25, 20}, {10, 0, 20},
    };
    std::vector<Region> regions(3);
    regions[0] = {1, {1, 2, 3, 4}, 20.0, 15.0, 32.0, true, std::nullopt};        // firm base
    regions[1] = {2, {4, 3, 5, 6}, 18.5, 8.0, 24.0, true, std::nullopt};         // silty layer
    regions[2] = {3, {6, 5, 7, 8, 9, 10}, 19.0, 10.0, 28.0, true, std::nullopt}; // slope soil
    std::vector<std::pair<double, double>> water = {{0, 15}, {25, 14}, {45, 9.5}, {80, 9.5}};
    return RegionGeometry(std::move(points), std::move(regions), water);
}

// An n x n centre grid with n radius lines over the slope, verified.
GridSearchParams verified_grid(int n, TrialTally *tally) {
    GridSearchParams p;
    p.xc_range = {28.0, 52.0};
    p.yc_range = {22.0, 46.0};
    p.min_depth_y = 10.0;
    p.max_depth_y = 1.0;
    p.nx = n;
    p.ny = n;
    p.n_radii = n;
    p.extra_passes = 0;
    p.auto_search = false;
    p.verify_with_gle = true;
    p.tally_out = tally;
    return p;
}

// Runs search once a round and reports the heap it took at its peak and still held after it.
template <class Search> void measure_heap(benchmark::State &state, const TrialTally &tally, Search search) {
    long long peak = 0;
    long long held = 0;
    for (auto _ : state) {
        const long long start = live_bytes.load();
        peak_bytes.store(start);
        search();
        peak = peak_bytes.load() - start;
        held = live_bytes.load() - start;
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["circles"] = tally.tried;
    state.counters["accepted"] = tally.accepted;
}

void BM_GridSearchVerifiedHeap(benchmark::State &state) {
    const RegionGeometry slope = three_soil_slope();
    TrialTally tally;
    const GridSearchParams p = verified_grid(static_cast<int>(state.range(0)), &tally);
    measure_heap(state, tally, [&] {
        tally = TrialTally();
        const TrialResult r = grid_center_search(slope, p, AnalyzeOptions(), {}, {}, {});
        benchmark::DoNotOptimize(r.fs);
    });
}
BENCHMARK(BM_GridSearchVerifiedHeap)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// The window's road: two grids of the same limits searched as one union, which shares a trial cache between them
// (the box and the same box reaching a row lower). The peak should stay within a few tens of megabytes of the small
// union's, as the single grid's does.
void BM_GridUnionVerifiedHeap(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const RegionGeometry slope = three_soil_slope();
    TrialTally tally;
    const GridSearchParams p = verified_grid(n, &tally);
    GridSearchParams lower = p;
    lower.yc_range.first -= (p.yc_range.second - p.yc_range.first) / (n - 1);
    lower.ny = n + 1;
    const std::vector<GridSearchParams> grids = {lower, p};
    measure_heap(state, tally, [&] {
        tally = TrialTally();
        const CriticalSurfaceReport r =
            find_critical_surface_and_verify_grid_union(slope, grids, 20, AnalyzeOptions(), {}, {});
        benchmark::DoNotOptimize(r.fs);
    });
}
BENCHMARK(BM_GridUnionVerifiedHeap)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
