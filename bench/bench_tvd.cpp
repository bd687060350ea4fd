// The conversion of a version-2.0 file into a section at 2000 and 20000 line points (the most it
// takes): finding where the lines cross, the faces between them and the soil under each.
#include "import/TvdImporter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Eight wavy layers across 1000 m; the third and fifth end inside, closing on the layer below.
// `waves` full waves across (the default a few); a larger swing than the layers' spacing makes
// neighbouring lines cross twice a wave, so the crossings grow with the waves.
tarvelo::TvdFile layeredFile(int linePoints, double waves = 0.0, double swing = 2.0) {
    tarvelo::TvdFile file;
    file.theory = 1;
    file.waterUnitWeight = 1.0;
    file.minDepth = -1.0;
    const int lines = 8;
    // Six whole lines and two half ones: about linePoints points in all.
    const int perLine = linePoints / (lines - 1);
    for (int k = 1; k <= lines; ++k) {
        file.soils.push_back({k, 1.0 + k, 20.0 + k, 1.7 + 0.02 * k, 0x336699 * k, "Layer"});
        const int last = (k == 3 || k == 5) ? perLine / 2 : perLine - 1;
        for (int i = 0; i <= last && i < perLine; ++i) {
            const double x = 1000.0 * i / (perLine - 1);
            const double phase = waves > 0.0 ? x * waves * 2.0 * std::acos(-1.0) / 1000.0 : x / 37.0;
            double y = 10.0 * k + swing * std::sin(phase + k);
            if (i == last && last < perLine - 1)
                y = 10.0 * (k - 1) + swing * std::sin(phase + (k - 1)); // on the layer below
            file.points.push_back({k, i + 1, x, y});
        }
    }
    return file;
}

void BM_TvdToSection(benchmark::State &state) {
    const tarvelo::TvdFile file = layeredFile(static_cast<int>(state.range(0)));
    std::size_t regions = 0;
    for (auto _ : state) {
        const tarvelo::TvdSection section = tarvelo::tvdToSection(file);
        regions = section.regions.size();
        benchmark::DoNotOptimize(regions);
    }
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["line_points"] = static_cast<double>(file.points.size());
}

BENCHMARK(BM_TvdToSection)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Lines that cross their neighbours, a wave every 20 points of a line: the crossings, the vertical
// boundaries through them and the faces between all grow with the points.
void BM_TvdCrossingLines(benchmark::State &state) {
    const int points = static_cast<int>(state.range(0));
    const tarvelo::TvdFile file = layeredFile(points, points / 7.0 / 20.0, 12.0);
    std::size_t regions = 0;
    for (auto _ : state) {
        const tarvelo::TvdSection section = tarvelo::tvdToSection(file);
        regions = section.regions.size();
        benchmark::DoNotOptimize(regions);
    }
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["line_points"] = static_cast<double>(file.points.size());
}

BENCHMARK(BM_TvdCrossingLines)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
