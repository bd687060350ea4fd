// Cost of the methods of slices on one circle through a slope with pore pressure, a crest load and kh:
// all five methods (what the search's verification and the final report pay per surface) and Bishop alone
// (the trial screen of every circle of a search); and Spencer and Morgenstern-Price alone against Bishop.
// allocs_per_solve counts the heap allocations of one solve once the thread has solved before.
#include "bench/count_allocations.h"
#include "engine/core.h"
#include "tests/engine/test_core_slope.h"

#include <benchmark/benchmark.h>

namespace {

using namespace slope_stability;

std::vector<Slice> circle(int slices) {
    return test_slope::circle_slices(14.0, 26.0, 25.0, slices);
}

void BM_AnalyzeAllMethods(benchmark::State &state) {
    const std::vector<Slice> slices = circle(static_cast<int>(state.range(0)));
    AnalyzeOptions options;
    options.kh = 0.1;
    for (auto _ : state)
        benchmark::DoNotOptimize(analyze_all_methods(slices, options));
}
BENCHMARK(BM_AnalyzeAllMethods)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_AnalyzeAllMethodsStatic(benchmark::State &state) {
    const std::vector<Slice> slices = circle(static_cast<int>(state.range(0)));
    const AnalyzeOptions options;
    for (auto _ : state)
        benchmark::DoNotOptimize(analyze_all_methods(slices, options));
}
BENCHMARK(BM_AnalyzeAllMethodsStatic)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

// Heap allocations per iteration of the loop that ends at `before` was taken.
void count_allocations_per_solve(benchmark::State &state, long before) {
    state.counters["allocs_per_solve"] =
        static_cast<double>(count_allocations::now() - before) / static_cast<double>(state.iterations());
}

void BM_BishopSimplified(benchmark::State &state) {
    const std::vector<Slice> slices = circle(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(bishop_simplified_FS(slices, 0.1, 0.0, 1.5, 1e-6, 200)); // warm the thread up
    const long before = count_allocations::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(bishop_simplified_FS(slices, 0.1, 0.0, 1.5, 1e-6, 200));
    count_allocations_per_solve(state, before);
}
BENCHMARK(BM_BishopSimplified)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

// One method alone on the same slices, through the driver the window calls: the general solver's cost
// against Bishop's on one surface (the ratio is what to compare between runs).
void BM_OneMethod(benchmark::State &state) {
    const std::vector<Slice> slices = circle(30);
    AnalyzeOptions options;
    options.kh = 0.1;
    const auto method = static_cast<Method>(state.range(0));
    // One result for every solve, as a search keeps one: its name keeps its storage.
    MethodResult result;
    analyze_slope(slices, method, options, result);
    const long before = count_allocations::now();
    for (auto _ : state) {
        analyze_slope(slices, method, options, result);
        benchmark::DoNotOptimize(result.fs);
    }
    count_allocations_per_solve(state, before);
    state.SetLabel(method_to_string(method));
}
BENCHMARK(BM_OneMethod)
    ->Arg(static_cast<int>(Method::fellenius))
    ->Arg(static_cast<int>(Method::bishop))
    ->Arg(static_cast<int>(Method::janbu))
    ->Arg(static_cast<int>(Method::spencer))
    ->Arg(static_cast<int>(Method::morgenstern_price))
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
