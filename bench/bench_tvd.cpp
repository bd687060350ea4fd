// The conversion of a version-2.0 file into a section at 2000 and 20000 line points (the most it
// takes): every pair of segments is compared, so this is where a large file spends its time.
#include "import/TvdImporter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Eight wavy layers across 1000 m; the third and fifth end inside, closing on the layer below.
tarvelo::TvdFile layeredFile(int linePoints) {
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
            double y = 10.0 * k + 2.0 * std::sin(x / 37.0 + k);
            if (i == last && last < perLine - 1)
                y = 10.0 * (k - 1) + 2.0 * std::sin(x / 37.0 + (k - 1)); // on the layer below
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

} // namespace

BENCHMARK_MAIN();
