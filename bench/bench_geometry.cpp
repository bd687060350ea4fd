// Cost of the geometry: slicing one circle into 30 slices on a ten-layer section (the inner loop of every
// search trial) and building the checked geometry of a 200-point section (paid once per run and per edit); and on
// surveyed sections with layers and a water table, the build, the trial circle's entry and exit and its solve.
#include "bench/surveyed_section.h"
#include "engine/core.h"
#include "engine/geometry.h"
#include "engine/geometry_region.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <utility>

namespace {

using namespace slope_stability;

// Ground: a crest at y = 20 for x <= 20, a 2H:1V face down to y = 10 at x = 40, a toe plain to x = 60.
double face_x(double y) {
    return 20.0 + (20.0 - y) * 2.0;
}

struct SectionBuilder {
    std::vector<RegionPoint> points;
    std::map<std::pair<double, double>, int> ids;

    int point(double x, double y) {
        auto [it, inserted] = ids.emplace(std::make_pair(x, y), static_cast<int>(points.size()) + 1);
        if (inserted)
            points.push_back({it->second, x, y});
        return it->second;
    }
};

// Soil layers of equal thickness from y = 0 to 20; the upper half are cut by the slope face.
RegionGeometry layered_section(int layers) {
    SectionBuilder b;
    std::vector<Region> regions;
    const double thickness = 20.0 / layers;
    for (int k = 0; k < layers; ++k) {
        const double y0 = thickness * k;
        const double y1 = k + 1 == layers ? 20.0 : y0 + thickness;
        Region r;
        r.id = k + 1;
        const double step = 10.0 / layers; // the ten-layer section's own values at ten layers
        r.unit_weight = 18.0 + 0.2 * k * step;
        r.c = 5.0 + k * step;
        r.phi_deg = 25.0 + 0.5 * k * step;
        if (y1 <= 10.0 + 1e-9) {
            r.point_ids = {b.point(0, y0), b.point(60, y0), b.point(60, y1)};
            if (y1 >= 10.0 - 1e-9)
                r.point_ids.push_back(b.point(40, 10));
            r.point_ids.push_back(b.point(0, y1));
        } else {
            r.point_ids = {b.point(0, y0), b.point(face_x(y0), y0), b.point(face_x(y1), y1), b.point(0, y1)};
        }
        regions.push_back(r);
    }
    std::vector<std::pair<double, double>> water = {{0.0, 16.0}, {40.0, 10.0}, {60.0, 10.0}};
    return RegionGeometry(b.points, regions, water);
}

void BM_SliceCircleTenLayers(benchmark::State &state) {
    const RegionGeometry geometry = layered_section(10);
    for (auto _ : state) {
        std::vector<Slice> slices = geometry.generate_slices(30.0, 32.0, 22.5, 30);
        benchmark::DoNotOptimize(slices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SliceCircleTenLayers)->Unit(benchmark::kMicrosecond);

// One region whose top is a gently waving ground line of 198 points.
void BM_BuildGeometry200Points(benchmark::State &state) {
    std::vector<RegionPoint> points;
    Region region;
    region.id = 1;
    region.unit_weight = 19.0;
    region.c = 10.0;
    region.phi_deg = 30.0;
    points.push_back({1, 0.0, 0.0});
    points.push_back({2, 100.0, 0.0});
    region.point_ids = {1, 2};
    for (int i = 0; i < 198; ++i) {
        const double x = 100.0 - i * (100.0 / 197.0);
        points.push_back({i + 3, x, 20.0 + std::sin(x * 0.3)});
        region.point_ids.push_back(i + 3);
    }
    for (auto _ : state) {
        RegionGeometry geometry(points, {region});
        benchmark::DoNotOptimize(geometry.ground_polyline.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildGeometry200Points)->Unit(benchmark::kMicrosecond);

// The ten-layer section with its layers 0.1 m thick: 200 regions, whose edges overlap one another in x.
void BM_BuildGeometryLayers(benchmark::State &state) {
    const int layers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RegionGeometry geometry = layered_section(layers);
        benchmark::DoNotOptimize(geometry.ground_polyline.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildGeometryLayers)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

// A 2:1 slope of one soil whose ground line (crest, face, toe plain) is cut into many collinear points, as a
// DXF drawing or a pasted survey gives it; the ground itself does not change.
void BM_BuildGeometryDenseGround(benchmark::State &state) {
    const int per_stretch = static_cast<int>(state.range(0)) / 3;
    std::vector<RegionPoint> points = {{1, 0.0, 0.0}, {2, 60.0, 0.0}};
    Region region;
    region.id = 1;
    region.unit_weight = 19.0;
    region.c = 10.0;
    region.phi_deg = 30.0;
    region.point_ids = {1, 2};
    const std::pair<double, double> corners[] = {{60.0, 10.0}, {40.0, 10.0}, {20.0, 20.0}, {0.0, 20.0}};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < per_stretch + (s == 2 ? 1 : 0); ++i) {
            const double t = static_cast<double>(i) / per_stretch;
            const double x = corners[s].first + t * (corners[s + 1].first - corners[s].first);
            const double y = corners[s].second + t * (corners[s + 1].second - corners[s].second);
            points.push_back({static_cast<int>(points.size()) + 1, x, y});
            region.point_ids.push_back(points.back().id);
        }
    for (auto _ : state) {
        RegionGeometry geometry(points, {region});
        benchmark::DoNotOptimize(geometry.ground_polyline.data());
        benchmark::ClobberMemory();
    }
    state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_BuildGeometryDenseGround)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Sections as users bring them (bench/surveyed_section.h): a ground surveyed every 0.1 to 0.5 m, to the
// millimetre, with layers following it and a water table of as many points. The build should grow with the
// points, not their square: the script reads the slope between the sizes.
void BM_BuildSurveyedSection(benchmark::State &state) {
    const bench_surveyed::SurveyedSection section =
        bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const bool water = state.range(2) != 0;
    for (auto _ : state) {
        RegionGeometry geometry = bench_surveyed::geometryOf(section, water);
        benchmark::DoNotOptimize(geometry.ground_polyline.data());
        benchmark::ClobberMemory();
    }
    state.counters["points"] = static_cast<double>(section.points.size());
    state.SetLabel(water ? "water table" : "dry");
}
BENCHMARK(BM_BuildSurveyedSection)
    ->ArgNames({"points", "layers", "water"})
    ->ArgsProduct({{1000, 5000, 20000}, {2, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Where the trial circle enters and leaves the ground of the built geometry, as a run asks it before slicing.
void BM_TrialCircleEntryExit(benchmark::State &state) {
    const bench_surveyed::SurveyedSection section =
        bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const RegionGeometry geometry = bench_surveyed::geometryOf(section, false);
    const bench_surveyed::Circle c = section.circle;
    for (auto _ : state)
        benchmark::DoNotOptimize(geometry.entry_exit_x(c.xc, c.yc, c.r));
}
BENCHMARK(BM_TrialCircleEntryExit)
    ->ArgNames({"points", "layers"})
    ->ArgsProduct({{1000, 5000, 20000}, {2}})
    ->Unit(benchmark::kMicrosecond);

// The same on the ground line alone, as the canvas asks it each time it draws the trial circle.
void BM_CircleEntryExitOnGround(benchmark::State &state) {
    const bench_surveyed::SurveyedSection section =
        bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), 1);
    const bench_surveyed::Circle c = section.circle;
    for (auto _ : state)
        benchmark::DoNotOptimize(circle_entry_exit(c.xc, c.yc, c.r, section.ground, false));
}
BENCHMARK(BM_CircleEntryExitOnGround)
    ->ArgName("points")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);

// Calculate on a built section: the trial circle cut into slices and solved by every method, as the run does once
// the geometry is built.
void BM_SolveTrialCircle(benchmark::State &state) {
    const bench_surveyed::SurveyedSection section =
        bench_surveyed::surveyedSection(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const RegionGeometry geometry = bench_surveyed::geometryOf(section);
    const bench_surveyed::Circle c = section.circle;
    const AnalyzeOptions options;
    std::size_t slices = 0;
    for (auto _ : state) {
        const std::vector<Slice> cut = geometry.generate_slices(c.xc, c.yc, c.r, 30);
        benchmark::DoNotOptimize(analyze_all_methods(cut, options));
        slices = cut.size();
    }
    state.counters["slices"] = static_cast<double>(slices);
}
BENCHMARK(BM_SolveTrialCircle)
    ->ArgNames({"points", "layers"})
    ->ArgsProduct({{1000, 5000}, {2, 5}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
