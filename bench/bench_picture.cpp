// Cost of one picture of the section as the report and Copy picture draw it: the canvas fitted to
// the report's box (up to 8 renderings at screen scale) and rendered at 300 dpi, of a layered slope
// with water, a load, an anchor, a crack, the critical circle and its F.S. contours.
#include "report/SectionPicture.h"
#include "tests/canvas/paintscenes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_SectionPicture300Dpi(benchmark::State &state) {
    auto canvas = paintscene::makeCanvas(900, 560);
    paintscene::layeredSlope(*canvas);
    paintscene::waterLoadAnchorCrack(*canvas);
    paintscene::criticalCircleWithContours(*canvas);
    canvas->zoomToExtent();
    tarvelo::SectionPicture pictures(canvas.get());
    const bool labels = state.range(0) != 0;
    for (auto _ : state) {
        const QImage picture = pictures.sectionPicture(nullptr, 300.0, QSizeF(-1.0, -1.0), labels);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_SectionPicture300Dpi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // The canvas renders into images; no display is needed.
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
