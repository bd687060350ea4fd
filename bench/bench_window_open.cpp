// Opening a large project in the window: a surveyed ground line of 10^5 to 4x10^5 points (3.4 to
// 14 MB) read from its file by the window's open (the one File > Open and the command line take),
// until the window has shown it. Each open starts from a new project, as at start-up. The aim is
// under 2 s for 4x10^5 points, and the fitted complexity should stay linear.
// BM_FirstPaintAfterOpen times one paint of the opened section's canvas at the view the open left
// (fitted to the section), the paint the user waits for after the file has been read.
// Run it offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bench_window_open
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "bench/large_section.h"
#include "bench/window_benchmarks.h"
#include "bench/resident_memory.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

MainWindow *theWindow = nullptr;
QTemporaryDir *files = nullptr;

QString writeProject(int points) {
    const QString path = files->filePath(QStringLiteral("ground-%1.tvlp").arg(points));
    if (QFile::exists(path))
        return path;
    const std::string text = bench_section::largeProjectText(points);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return QString();
    return path;
}

void BM_OpenInWindow(benchmark::State &state) {
    const int points = static_cast<int>(state.range(0));
    const QString path = writeProject(points);
    if (path.isEmpty()) {
        state.SkipWithError("could not write the project file");
        return;
    }
    tarvelo::ProjectFiles &projectFiles = *theWindow->projectFiles();
    for (auto _ : state) {
        state.PauseTiming();
        projectFiles.onNewProject();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QString error;
        if (!projectFiles.openProjectFile(path, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        // What the open left for the event loop (layout, the tables' and the canvas's paint).
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(theWindow->document()->state().points.size());
    }
    if (theWindow->document()->state().points.size() != std::size_t(points))
        state.SkipWithError("the project did not open whole");
    state.SetComplexityN(points);
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}

BENCHMARK(BM_OpenInWindow)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

// The open of a project of two points and no region: what every open costs whatever the section.
void BM_EmptyOpen(benchmark::State &state) {
    const QString path = files->filePath(QStringLiteral("empty.tvlp"));
    if (!QFile::exists(path)) {
        tarvelo::ProjectDocument document;
        document.edit().points = {{1, 0.0, 0.0}, {2, 10.0, 0.0}};
        document.startSingleCase(QStringLiteral("Case 1"));
        const std::string text = document.documentToJsonString(true);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            state.SkipWithError("could not write the project file");
            return;
        }
    }
    tarvelo::ProjectFiles &projectFiles = *theWindow->projectFiles();
    for (auto _ : state) {
        state.PauseTiming();
        projectFiles.onNewProject();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QString error;
        if (!projectFiles.openProjectFile(path, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_EmptyOpen)->Unit(benchmark::kMillisecond);

void BM_FirstPaintAfterOpen(benchmark::State &state) {
    const int points = static_cast<int>(state.range(0));
    const QString path = writeProject(points);
    QString error;
    if (path.isEmpty() || !theWindow->projectFiles()->openProjectFile(path, &error)) {
        state.SkipWithError("could not open the project");
        return;
    }
    QCoreApplication::processEvents();
    SlopeCanvas &canvas = *theWindow->canvas();
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // render() sends the canvas the same paint event the window's repaint does.
        QPainter painter(&image);
        canvas.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetComplexityN(points);
    state.counters["unplaced labels"] = double(canvas.lastPaint().unplacedLabels.size());
}

BENCHMARK(BM_FirstPaintAfterOpen)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

// Saving a large project in the window (File > Save): 50 cases over a surveyed section of 7,000 points, about
// 14 MB written. The window's resident memory after the saves must come back to within a tenth of what it was
// once the project was open: what a save builds to write the file is handed back.
void BM_SaveLargeProjectInWindow(benchmark::State &state) {
    const QString path = files->filePath(QStringLiteral("large-save.tvlp"));
    {
        tarvelo::ProjectDocument document;
        bench_section::fillLargeSection(document.edit(), 7000, true);
        document.startSingleCase(QStringLiteral("Case 1"));
        document.captureCurrentCaseState();
        std::vector<tarvelo::AnalysisCase> cases(50, document.cases().front());
        for (std::size_t k = 0; k < cases.size(); ++k)
            cases[k].name = QStringLiteral("Case %1").arg(k + 1);
        document.setCases(cases, 0);
        tarvelo::writeProjectToPath(document, path, true);
    }
    QString error;
    if (!theWindow->projectFiles()->openProjectFile(path, &error)) {
        state.SkipWithError("could not open the project");
        return;
    }
    QCoreApplication::processEvents();
    const long before = bench_memory::residentKb();
    for (auto _ : state) {
        theWindow->projectFiles()->onSaveProjectQuick();
        QCoreApplication::processEvents();
    }
    const long after = bench_memory::residentKb();
    if (theWindow->document()->isModified())
        state.SkipWithError("the project was not saved");
    state.counters["MB_written"] = double(QFile(path).size()) / 1e6;
    state.counters["rss_before_MB"] = double(before) / 1024.0;
    state.counters["rss_after_MB"] = double(after) / 1024.0;
}

BENCHMARK(BM_SaveLargeProjectInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    return bench_window::runWindowBenchmarks(argc, argv, theWindow, files);
}
