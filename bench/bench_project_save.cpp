// Saving a large project: 50 cases over a surveyed section of 7,000 points (about 14 MB written), through the
// write File > Save ends in, without a window. The saved key it keeps is a digest (no state was recorded here to
// share a key with): resident memory stays flat over repeated saves, though the allocator keeps what a save freed
// rather than handing it back. bench_window_open measures the window's own memory around File > Save.
#include "bench/large_section.h"
#include "bench/resident_memory.h"
#include "bench/surveyed_project.h"
#include "document/DocumentJson.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_SaveLargeProject(benchmark::State &state) {
    tarvelo::ProjectDocument document;
    bench_section::fillLargeSection(document.edit(), 7000, true);
    document.startSingleCase(QStringLiteral("Case 1"));
    document.captureCurrentCaseState();
    std::vector<tarvelo::AnalysisCase> cases(50, document.cases().front());
    for (std::size_t k = 0; k < cases.size(); ++k)
        cases[k].name = QStringLiteral("Case %1").arg(k + 1);
    document.setCases(cases, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.tvlp"));
    const long before = bench_memory::residentKb();
    long after = before;
    for (auto _ : state) {
        tarvelo::writeProjectToPath(document, path, true);
        state.PauseTiming();
        after = bench_memory::residentKb();
        state.ResumeTiming();
    }
    state.counters["MB_written"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["rss_before_MB"] = double(before) / 1024.0;
    state.counters["rss_after_MB"] = double(after) / 1024.0;
}

BENCHMARK(BM_SaveLargeProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// The texts an undo step writes after one ground point of a surveyed section (two layers, a water table) is moved
// 1 mm (and back): the document, its
// key and the open case's state, with the points' texts kept from the write before.
void BM_WriteAfterPointEdit(benchmark::State &state) {
    tarvelo::DocumentContent content;
    const bench_surveyed::SurveyedSection section = bench_surveyed::surveyedSection(int(state.range(0)), 2);
    bench_surveyed::fillState(content.open, section);
    content.cases.resize(1);
    content.cases.front().name = QStringLiteral("Case 1");
    tarvelo::DocumentTextCache cache;
    tarvelo::documentToJsonTexts(content, true, true, true, cache);
    slope_stability::RegionPoint &point = content.open.points[bench_surveyed::facePointIndex(section)];
    double step = 0.001;
    std::size_t written = 0;
    for (auto _ : state) {
        point.y += step;
        step = -step;
        const tarvelo::DocumentTexts texts = tarvelo::documentToJsonTexts(content, true, true, true, cache);
        written = texts.document.size() + texts.key.size() + texts.openState.size();
    }
    state.counters["MB_written"] = double(written) / 1e6;
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_WriteAfterPointEdit)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The undo steps of the same edits as the document records them: each step keeps its document text, so that its
// texts go into memory not used before, as they do in the window (where the canvas and the tables take the rest of
// an edit's time).
void BM_RecordPointEditStep(benchmark::State &state) {
    QUndoStack stack;
    tarvelo::ProjectDocument document;
    document.setUndoStack(&stack);
    const bench_surveyed::SurveyedSection section = bench_surveyed::surveyedSection(int(state.range(0)), 2);
    bench_surveyed::fillState(document.edit(), section);
    document.startSingleCase(QStringLiteral("Case 1"));
    document.takeSnapshotBaseline();
    document.markUnmodified();
    const std::size_t row = bench_surveyed::facePointIndex(section);
    double step = 0.001;
    for (auto _ : state) {
        document.edit().points[row].y += step;
        step = -step;
        document.notifyChanged(tarvelo::ProjectDocument::Section);
        document.pushSnapshotIfChanged(QStringLiteral("Edit Point"));
    }
    if (stack.count() != int(state.iterations()))
        state.SkipWithError("the edits were not recorded as steps");
}

BENCHMARK(BM_RecordPointEditStep)->Arg(1000)->Arg(20000)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
