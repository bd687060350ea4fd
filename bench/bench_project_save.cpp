// Saving a large project: 50 cases over a surveyed section of 7,000 points (about 14 MB written), through the
// save the File menu takes. The window's resident memory after a save must come back to within a tenth of what
// it was before: what the save built to write the file is handed back.
#include "bench/large_section.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

namespace {

// Resident set size in kB, from the kernel's own count.
long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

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
    const long before = residentKb();
    long after = before;
    for (auto _ : state) {
        tarvelo::writeProjectToPath(document, path, true);
        state.PauseTiming();
        after = residentKb();
        state.ResumeTiming();
    }
    state.counters["MB_written"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["rss_before_MB"] = double(before) / 1024.0;
    state.counters["rss_after_MB"] = double(after) / 1024.0;
}

BENCHMARK(BM_SaveLargeProject)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
