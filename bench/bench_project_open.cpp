// Opening a large project without its window: a surveyed ground line of 10^5 to 4x10^5 points
// (3.4 to 14 MB), through each read an open makes of the file's text. Every read must stay linear
// in the points: the fitted complexity and the time per point say whether it does.
#include "bench/large_section.h"
#include "document/CaseMaterials.h"
#include "document/JsonDepth.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"
#include "document/SharedParts.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace {

std::string largeProject(int points) {
    return bench_section::largeProjectText(points);
}

void finish(benchmark::State &state, const std::string &text) {
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_ParseLimited(benchmark::State &state) {
    const std::string text = largeProject(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelo::json_depth::parseLimited(text));
    finish(state, text);
}

// The window's open without the window: the checks of the cases' sections and materials, the
// stored results and the load into a document.
void BM_OpenProjectText(benchmark::State &state) {
    const std::string text = largeProject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::optional<nlohmann::json> parsed = tarvelo::documentForChecks(text);
        benchmark::DoNotOptimize(tarvelo::casesWithOwnSectionNamed(*parsed));
        const tarvelo::CaseMaterialsAtOpen materials =
            tarvelo::reconcileCaseMaterialsInDocument(*parsed, [](const std::vector<tarvelo::MaterialDifference> &) {
                return std::optional<std::vector<tarvelo::MaterialChoice>>();
            });
        benchmark::DoNotOptimize(materials.outcome);
        tarvelo::savedResultsFromFileDocument(*parsed, true);
        tarvelo::ProjectDocument document;
        document.loadDocumentFromJson(*parsed);
        parsed.reset();
        benchmark::DoNotOptimize(document.state().points.size());
    }
    finish(state, text);
}

BENCHMARK(BM_ParseLimited)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OpenProjectText)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
