// The DXF import at the drawing sizes it is meant for and at its cap: reading the text, the whole
// import geometry (merging, assembly, face layers, snapping) and the face assembly alone; and the
// split-line layers of a drawing, fast and plain, at their cap.
#include "import/DxfImporter.h"
#include "import/DxfSplitLine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A section of ten soil boundaries, each a polyline across 200 m with a gentle wave, closed at both
// sides by vertical lines: nine layers of loose lines, with `vertices` vertices in all.
std::vector<tarvelo::DxfEntity> layeredSection(int vertices) {
    std::vector<tarvelo::DxfEntity> entities;
    const int boundaries = 10;
    const int perBoundary = (vertices - 4) / boundaries;
    for (int b = 0; b < boundaries; ++b) {
        tarvelo::DxfEntity e{"LWPOLYLINE", "LAYER" + std::to_string(b), {}, false};
        for (int i = 0; i < perBoundary; ++i) {
            const double x = 200.0 * i / (perBoundary - 1);
            e.points.emplace_back(x, -3.0 * b + 0.4 * std::sin(x * 0.3 + b));
        }
        entities.push_back(std::move(e));
    }
    const double bottom = -3.0 * (boundaries - 1) + 0.4 * std::sin(boundaries - 1.0);
    entities.push_back({"LINE", "SIDES", {{0.0, 0.4 * std::sin(0.0)}, {0.0, bottom - 1.0}}, false});
    entities.push_back({"LINE", "SIDES", {{200.0, 1.0}, {200.0, -40.0}}, false});
    return entities;
}

std::string dxfText(const std::vector<tarvelo::DxfEntity> &entities) {
    std::ostringstream out;
    out << "  0\nSECTION\n  2\nENTITIES\n";
    for (const tarvelo::DxfEntity &e : entities) {
        out << "  0\n" << e.type << "\n  8\n" << e.layer << "\n";
        if (e.type == "LINE") {
            out << " 10\n"
                << e.points[0].first << "\n 20\n"
                << e.points[0].second << "\n 11\n"
                << e.points[1].first << "\n 21\n"
                << e.points[1].second << "\n";
        } else {
            out << " 90\n" << e.points.size() << "\n 70\n0\n";
            for (const auto &p : e.points)
                out << " 10\n" << p.first << "\n 20\n" << p.second << "\n";
        }
    }
    out << "  0\nENDSEC\n  0\nEOF\n";
    return out.str();
}

void BM_DxfParse(benchmark::State &state) {
    const std::string text = dxfText(layeredSection(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::istringstream in(text);
        benchmark::DoNotOptimize(tarvelo::parseDxfStream(in));
    }
}
BENCHMARK(BM_DxfParse)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DxfImportGeometry(benchmark::State &state) {
    tarvelo::DxfImportInput input;
    input.entities = layeredSection(static_cast<int>(state.range(0)));
    input.options.mergeDistance = 0.05;
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::dxfImportGeometry(input));
}
BENCHMARK(BM_DxfImportGeometry)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DxfAssembly(benchmark::State &state) {
    std::vector<tarvelo::DxfPoint> points;
    std::vector<tarvelo::DxfSegment> segments;
    for (const tarvelo::DxfEntity &e : layeredSection(static_cast<int>(state.range(0)))) {
        for (std::size_t i = 0; i < e.points.size(); ++i) {
            points.push_back(e.points[i]);
            if (i > 0)
                segments.emplace_back(static_cast<int>(points.size()) - 2, static_cast<int>(points.size()) - 1);
        }
    }
    for (auto _ : state) {
        std::vector<tarvelo::DxfPoint> working = points;
        benchmark::DoNotOptimize(tarvelo::dxfAssembleFacesReported(working, segments, 0.05, 0.02));
    }
}
BENCHMARK(BM_DxfAssembly)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// `layers` layers of `lines` loose LINEs each, scattered over 200 x 50 m: none joins, so every
// layer is refused with its nearest gap, the search that compared every pair of ends.
std::vector<tarvelo::DxfEntity> looseLines(int layers, int lines) {
    std::vector<tarvelo::DxfEntity> entities;
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xffff) / 65536.0;
    };
    for (int l = 0; l < layers; ++l)
        for (int i = 0; i < lines; ++i) {
            const double x = 200.0 * next(), y = 50.0 * next();
            entities.push_back(
                {"LINE", "L" + std::to_string(l), {{x, y}, {x + 0.5 * next(), y + 0.5 * next()}}, false});
        }
    return entities;
}

// A layer that joins: one line of `lines` LINEs end to end, in file order.
std::vector<tarvelo::DxfEntity> joinedLine(int lines) {
    std::vector<tarvelo::DxfEntity> entities;
    for (int i = 0; i < lines; ++i)
        entities.push_back(
            {"LINE", "CUT", {{0.1 * i, std::sin(0.01 * i)}, {0.1 * (i + 1), std::sin(0.01 * (i + 1))}}, false});
    return entities;
}

void BM_DxfSplitLayersLoose(benchmark::State &state) {
    const std::vector<tarvelo::DxfEntity> entities = looseLines(10, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::dxfSplitLayers(entities, 0.001));
}
BENCHMARK(BM_DxfSplitLayersLoose)->Arg(1000)->Arg(9999)->Unit(benchmark::kMillisecond);

// The plain reference, only where it ends in reasonable time.
void BM_DxfSplitLayersLooseByScan(benchmark::State &state) {
    const std::vector<tarvelo::DxfEntity> entities = looseLines(10, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::dxfSplitLayersByScan(entities, 0.001));
}
BENCHMARK(BM_DxfSplitLayersLooseByScan)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DxfSplitLayersJoined(benchmark::State &state) {
    const std::vector<tarvelo::DxfEntity> entities = joinedLine(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::dxfSplitLayers(entities, 0.001));
}
BENCHMARK(BM_DxfSplitLayersJoined)->Arg(9999)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
