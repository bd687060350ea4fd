// Circular searches on a 10 m slope of three soils with a water table: the trial evaluation alone
// (slicing into 30 slices and the Bishop screen, one core) against Bishop alone on the same slices (and the trial's
// screen alone, which has the slices' sines and cosines from slicing), a search of the window's default size
// (6 x 6 centres, 10 radii, 2 extra passes, verification on), a default entry-exit search, and the resident memory
// over 100 repeated searches; on the surveyed sections of bench/surveyed_section.h, one trial circle, the
// window's automatic box of centres and a grid with a tension crack line along the ground. Run under `taskset -c 0,1`
// for the two-core figure.
#include "bench/count_allocations.h"
#include "bench/surveyed_section.h"
#include "engine/geometry_region.h"
#include "engine/search.h"
#include "engine/search_internal.h"
#include "engine/tension_crack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <optional>
#include <vector>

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

// A 2:1 slope of one soil (crest y = 20 to x = 25, face to the toe at (45, 10), toe plain to x = 80) whose ground
// line is cut into collinear points until the section has about `count` points; its F.S. does not change.
RegionGeometry dense_ground_slope(int count) {
    const int per_stretch = std::max(1, (count - 3) / 3);
    std::vector<RegionPoint> points = {{1, 0.0, 0.0}, {2, 80.0, 0.0}};
    Region region{1, {1, 2}, 19.0, 10.0, 28.0, true, std::nullopt};
    const std::pair<double, double> corners[] = {{80.0, 10.0}, {45.0, 10.0}, {25.0, 20.0}, {0.0, 20.0}};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < per_stretch + (s == 2 ? 1 : 0); ++i) {
            const double t = static_cast<double>(i) / per_stretch;
            const double x = corners[s].first + t * (corners[s + 1].first - corners[s].first);
            const double y = corners[s].second + t * (corners[s + 1].second - corners[s].second);
            points.push_back({static_cast<int>(points.size()) + 1, x, y});
            region.point_ids.push_back(points.back().id);
        }
    return RegionGeometry(std::move(points), {region});
}

GridSearchParams default_grid() {
    GridSearchParams p;
    p.xc_range = {28.0, 52.0};
    p.yc_range = {22.0, 46.0};
    p.min_depth_y = 10.0;
    p.max_depth_y = 1.0;
    p.nx = 6;
    p.ny = 6;
    p.n_radii = 10;
    p.extra_passes = 2;
    p.verify_with_gle = true;
    return p;
}

EntryExitSearchParams default_entry_exit() {
    EntryExitSearchParams p;
    p.entry_segment = RangeSegment{5, 20, 22, 20};
    p.exit_segment = RangeSegment{45, 10, 60, 10};
    p.entry_increments = 4;
    p.exit_increments = 4;
    p.radius_increments = 4;
    p.verify_with_gle = true;
    return p;
}

// Resident set size in kB, from the kernel's own count.
long resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// The circles of one centre sweep at a few centres: a realistic mix of accepted and refused.
struct TrialCircles {
    std::vector<std::pair<double, double>> circles; // (xc, yc) with radius from the lowest point
    std::vector<double> radii;
};

TrialCircles trial_circles() {
    TrialCircles t;
    for (double xc = 30; xc <= 50; xc += 5) {
        for (double yc = 25; yc <= 45; yc += 5) {
            for (double y = 10; y >= 1; y -= 1) {
                t.circles.emplace_back(xc, yc);
                t.radii.push_back(yc - y);
            }
        }
    }
    return t;
}

void BM_TrialCircle(benchmark::State &state) {
    const RegionGeometry section = three_soil_slope();
    const auto [circles, radii] = trial_circles();
    const AnalyzeOptions options;
    const SlipSurfaceLimits limits;
    std::size_t i = 0;
    int accepted = 0;
    const long allocations_before = count_allocations::now();
    for (auto _ : state) {
        const auto r = evaluate_trial_once(section, circles[i].first, circles[i].second, radii[i], 30, options, {},
                                           limits, nullptr, nullptr, 0);
        accepted += r.has_value();
        if (++i == circles.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["accepted_share"] = static_cast<double>(accepted) / static_cast<double>(state.iterations());
    state.counters["allocs_per_circle"] =
        static_cast<double>(count_allocations::now() - allocations_before) / static_cast<double>(state.iterations());
}

// The slicing alone, into buffers reused from circle to circle and with the circles without a sliding mass handed
// back, as a search does: its share of the trial circle, and its heap allocations (none once the buffers have
// grown).
void BM_SliceCircle(benchmark::State &state) {
    const RegionGeometry section = three_soil_slope();
    const auto [circles, radii] = trial_circles();
    SliceScratch scratch;
    std::vector<Slice> slices;
    std::optional<SurfaceRefusal> refusal;
    std::size_t i = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = count_allocations::now();
        section.slice_circle_or_refusal(circles[i].first, circles[i].second, radii[i], 30, scratch, slices, refusal);
        allocations += count_allocations::now() - before;
        if (++i == circles.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_circle"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Bishop's screen alone on the slices of the same circles (those that slice): the trial circle's cost is
// compared with this, which no faster slicing can go below.
void BM_BishopOnTrialSlices(benchmark::State &state) {
    const RegionGeometry section = three_soil_slope();
    const auto [circles, radii] = trial_circles();
    std::vector<std::vector<Slice>> sets;
    const SliceHook keep = [&sets](std::vector<Slice> &slices, double, double, double) { sets.push_back(slices); };
    for (std::size_t i = 0; i < circles.size(); ++i)
        evaluate_trial_once(section, circles[i].first, circles[i].second, radii[i], 30, AnalyzeOptions(), keep,
                            SlipSurfaceLimits(), nullptr, nullptr, 0);
    if (sets.empty()) {
        state.SkipWithError("no circle sliced");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(bishop_simplified_FS(sets[i], 0.0, 0.0, 1.5, 1e-6, 200));
        } catch (const std::exception &) {
            // a refused set costs what it costs
        }
        if (++i == sets.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["sets"] = static_cast<double>(sets.size());
}

// The trial's screen alone on the same slices, with the base angles' sines and cosines their slicing gave.
void BM_ScreenOnTrialSlices(benchmark::State &state) {
    const RegionGeometry section = three_soil_slope();
    const auto [circles, radii] = trial_circles();
    struct Sliced {
        std::vector<Slice> slices;
        std::vector<double> sin_alpha;
        std::vector<double> cos_alpha;
        std::vector<double> tan_phi;
    };
    std::vector<Sliced> sets;
    SliceScratch scratch;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        Sliced set;
        try {
            section.slice_circle(circles[i].first, circles[i].second, radii[i], 30, scratch, set.slices);
        } catch (const std::exception &) {
            continue;
        }
        set.sin_alpha = scratch.base_sin;
        set.cos_alpha = scratch.base_cos;
        set.tan_phi = scratch.base_tan_phi;
        sets.push_back(std::move(set));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(bishop_screen_FS(sets[i].slices, sets[i].sin_alpha.data(),
                                                      sets[i].cos_alpha.data(), sets[i].tan_phi.data(), 0.0, 0.0, 1.5,
                                                      1e-6, 200));
        } catch (const std::exception &) {
            // a refused set costs what it costs
        }
        if (++i == sets.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["sets"] = static_cast<double>(sets.size());
}

// One whole search per iteration on the three-soil slope, with its F.S. and the circles it tried.
template <class Params, class Search>
void run_default_search(benchmark::State &state, Params params, const Search &search) {
    const RegionGeometry section = three_soil_slope();
    TrialTally tally;
    params.tally_out = &tally;
    CriticalSurfaceReport report;
    for (auto _ : state) {
        tally = TrialTally();
        report = search(section, params, 30, AnalyzeOptions(), {}, {}, {});
        benchmark::DoNotOptimize(report); // the whole record: the library mishandles a lone double member
    }
    state.counters["fs"] = report.fs;
    state.counters["circles"] = tally.tried;
    state.counters["circles_per_s"] = benchmark::Counter(
        static_cast<double>(tally.tried) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GridSearchDefault(benchmark::State &state) {
    run_default_search(state, default_grid(), find_critical_surface_and_verify_grid);
}

// The default grid search on the same slope with its ground line in more and more points: the cost should follow
// the slices the circles are cut into, not the points.
void BM_GridSearchDenseGround(benchmark::State &state) {
    const RegionGeometry section = dense_ground_slope(static_cast<int>(state.range(0)));
    GridSearchParams params = default_grid();
    TrialTally tally;
    params.tally_out = &tally;
    CriticalSurfaceReport report;
    for (auto _ : state) {
        tally = TrialTally();
        report = find_critical_surface_and_verify_grid(section, params, 30, AnalyzeOptions(), {}, {}, {});
        benchmark::DoNotOptimize(report);
    }
    state.counters["fs"] = report.fs;
    state.counters["points"] = static_cast<double>(section.points.size());
    state.counters["circles"] = tally.tried;
    // Every ground point inside a circle is a slice break, so the slices cut grow with the points: counted once
    // more through a hook, outside the timing, for the cost per slice.
    double slices = 0.0;
    const SliceHook count = [&slices](std::vector<Slice> &cut, double, double, double) {
        slices += static_cast<double>(cut.size());
    };
    find_critical_surface_and_verify_grid(section, params, 30, AnalyzeOptions(), count, {}, {});
    state.counters["slices"] = slices;
    state.counters["time_per_slice"] = benchmark::Counter(slices * static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A grid of the default size over the face of a surveyed section (bench/surveyed_section.h) with two layers and
// its water table, the geometry built inside the timing as a run builds it.
void BM_GridSearchSurveyedSection(benchmark::State &state) {
    const bench_surveyed::SurveyedSection surveyed =
        bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), 2);
    GridSearchParams params = default_grid();
    const double middle = (surveyed.faceLeft + surveyed.faceRight) / 2.0;
    params.xc_range = {middle - 12.0, middle + 12.0};
    params.yc_range = {bench_surveyed::crestY + 2.0, bench_surveyed::crestY + 26.0};
    params.min_depth_y = bench_surveyed::toeY;
    params.max_depth_y = bench_surveyed::toeY - 9.0;
    CriticalSurfaceReport report;
    for (auto _ : state) {
        const RegionGeometry section = bench_surveyed::geometryOf(surveyed);
        report = find_critical_surface_and_verify_grid(section, params, 30, AnalyzeOptions(), {}, {}, {});
        benchmark::DoNotOptimize(report);
    }
    state.counters["fs"] = report.fs;
}

// The surveyed section's trial circle, sliced and screened, with its geometry built once outside the timing: with
// as many points under the circle whatever the section's length, the cost should not follow the section's points.
void BM_TrialCircleSurveyedSection(benchmark::State &state) {
    const bench_surveyed::SurveyedSection surveyed =
        bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const RegionGeometry section = bench_surveyed::geometryOf(surveyed);
    const bench_surveyed::Circle &c = surveyed.circle;
    double slices = 0.0;
    const SliceHook count = [&slices](std::vector<Slice> &cut, double, double, double) {
        slices = static_cast<double>(cut.size());
    };
    if (!evaluate_trial_once(section, c.xc, c.yc, c.r, 30, AnalyzeOptions(), count, SlipSurfaceLimits(), nullptr,
                             nullptr, 0)) {
        state.SkipWithError("the trial circle was refused");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluate_trial_once(section, c.xc, c.yc, c.r, 30, AnalyzeOptions(), {},
                                                     SlipSurfaceLimits(), nullptr, nullptr, 0));
    }
    state.counters["slices"] = slices;
}

// The section's box of centres by the window's automatic rule (from 0.15 of the width to 0.05 of it short of the
// right end, 0.25 to 1.625 of the height above the top; tangents from 0.05 of the height below the top down to the
// base) in 11 x 11 centres with 10 radii, one extra pass, the auto search and the verification. On a long survey
// the centres lie hundreds of metres apart and no circle reaches the face: the search then ends without one, and
// the row says so.
void BM_AutoBoxSurveyedSection(benchmark::State &state) {
    const bench_surveyed::SurveyedSection surveyed =
        bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), 2);
    const RegionGeometry section = bench_surveyed::geometryOf(surveyed);
    double xmin = surveyed.points.front().x, xmax = xmin, ymin = surveyed.points.front().y, ymax = ymin;
    for (const RegionPoint &p : surveyed.points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    const double width = xmax - xmin;
    const double height = ymax - ymin;
    GridSearchParams params;
    params.xc_range = {xmin + 0.15 * width, xmax - 0.05 * width};
    params.yc_range = {ymax + 0.25 * height, ymax + 1.625 * height};
    params.min_depth_y = ymax - 0.05 * height;
    params.max_depth_y = ymin;
    params.nx = 11;
    params.ny = 11;
    params.n_radii = 10;
    params.extra_passes = 1;
    params.lowest_n = 20;
    TrialTally tally;
    params.tally_out = &tally;
    double fs = 0.0;
    bool found = true;
    for (auto _ : state) {
        tally = TrialTally();
        try {
            fs = find_critical_surface_and_verify_grid(section, params, 30, AnalyzeOptions(), {}, {}, {}).fs;
        } catch (const std::exception &) {
            found = false;
        }
    }
    state.counters["circles"] = tally.tried;
    state.counters["accepted"] = tally.accepted;
    if (found)
        state.counters["fs"] = fs;
    else
        state.SetLabel("no circle accepted");
}

// A small grid over the face of the surveyed section (two layers) with a tension crack line drawn 2 m under the
// ground in as many points, placed on every trial circle through the slice hook as a run places it: the cost per
// circle should follow the points under the circle, not the crack line's.
void BM_GridSearchSurveyedCrackLine(benchmark::State &state) {
    const bench_surveyed::SurveyedSection surveyed =
        bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), 2);
    const RegionGeometry section = bench_surveyed::geometryOf(surveyed);
    std::vector<std::pair<double, double>> crack_line;
    for (const auto &p : surveyed.ground)
        crack_line.emplace_back(p.first, p.second - 2.0);
    GridSearchParams params;
    const double middle = (surveyed.faceLeft + surveyed.faceRight) / 2.0;
    params.xc_range = {middle - 12.0, middle + 12.0};
    params.yc_range = {bench_surveyed::crestY + 2.0, bench_surveyed::crestY + 26.0};
    params.min_depth_y = bench_surveyed::toeY;
    params.max_depth_y = bench_surveyed::toeY - 9.0;
    params.nx = 4;
    params.ny = 4;
    params.n_radii = 6;
    params.extra_passes = 0;
    params.auto_search = false;
    params.verify_with_gle = false;
    TrialTally tally;
    params.tally_out = &tally;
    const SliceHook crack = [&](std::vector<Slice> &slices, double xc, double yc, double r) {
        slices = apply_tension_crack(section, xc, yc, r, 30, crack_line, 0.0).slices;
    };
    TrialResult best;
    for (auto _ : state) {
        tally = TrialTally();
        best = grid_center_search(section, params, AnalyzeOptions(), crack, {});
        benchmark::DoNotOptimize(best);
    }
    state.counters["fs"] = best.fs;
    state.counters["circles"] = tally.tried;
}

void BM_EntryExitDefault(benchmark::State &state) {
    run_default_search(state, default_entry_exit(), find_critical_surface_and_verify_entry_exit);
}

// Memory after 100 searches against memory after the first: a leak or an unbounded cache shows.
void BM_RepeatedSearchMemory(benchmark::State &state) {
    const RegionGeometry section = three_soil_slope();
    const GridSearchParams params = default_grid();
    long growth = 0;
    for (auto _ : state) {
        find_critical_surface_and_verify_grid(section, params, 30, AnalyzeOptions(), {}, {});
        const long after_first = resident_kb();
        for (int k = 1; k < 100; ++k) {
            benchmark::DoNotOptimize(
                find_critical_surface_and_verify_grid(section, params, 30, AnalyzeOptions(), {}, {}));
        }
        growth = resident_kb() - after_first;
    }
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
}

} // namespace

BENCHMARK(BM_TrialCircle);
BENCHMARK(BM_SliceCircle);
BENCHMARK(BM_BishopOnTrialSlices);
BENCHMARK(BM_ScreenOnTrialSlices);
BENCHMARK(BM_GridSearchDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridSearchDenseGround)
    ->Arg(6)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GridSearchSurveyedSection)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridSearchSurveyedSection)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TrialCircleSurveyedSection)
    ->ArgsProduct({{1000, 5000, 20000}, {2, 5}})
    ->ArgNames({"points", "layers"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoBoxSurveyedSection)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_GridSearchSurveyedCrackLine)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EntryExitDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepeatedSearchMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
