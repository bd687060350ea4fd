// Cost of what the lambda tab does on the window thread at every refresh: the Morgenstern-Price
// and Spencer curves with Bishop and Janbu at lambda 0, and one painting of the graph.
#include "results/LambdaCurves.h"
#include "results/LambdaTab.h"
#include "tests/engine/test_core_slope.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace slope_stability;

std::vector<Slice> circle(int slices) {
    return test_slope::circle_slices(14.0, 26.0, 25.0, slices);
}

void BM_LambdaCurvesAndZero(benchmark::State &state) {
    const std::vector<Slice> slices = circle(static_cast<int>(state.range(0)));
    AnalyzeOptions options;
    options.kh = 0.1;
    for (auto _ : state) {
        const std::vector<tarvelo::LambdaCurves> curves = tarvelo::solveLambdaCurves(slices, options);
        benchmark::DoNotOptimize(tarvelo::solveLambdaZero(slices, options, curves));
    }
}
BENCHMARK(BM_LambdaCurvesAndZero)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_LambdaGraphPaint(benchmark::State &state) {
    const std::vector<Slice> slices = circle(100);
    AnalyzeOptions options;
    options.kh = 0.1;
    std::vector<tarvelo::LambdaCurves> curves = tarvelo::solveLambdaCurves(slices, options);
    tarvelo::LambdaZero zero = tarvelo::solveLambdaZero(slices, options, curves);
    LambdaGraphWidget graph;
    graph.resize(900, 560);
    graph.setCurves(std::move(curves));
    graph.setZero(std::move(zero));
    QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        graph.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LambdaGraphPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // The graph paints into an image; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
