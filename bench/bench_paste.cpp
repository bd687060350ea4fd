// Reading pasted rows: the most a paste takes (100000 rows), one line of a million numbers, and
// ten million lines, which are refused once their count passes the cap.
#include "inputs/PastedRows.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

void read(benchmark::State &state, const QString &text) {
    std::size_t rows = 0;
    for (auto _ : state) {
        const tarvelo::ParsedRows parsed = tarvelo::parseRows(text, 2);
        rows = parsed.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["MB"] = static_cast<double>(text.size()) * 2 / 1e6;
}

void BM_PasteRowsAtTheCap(benchmark::State &state) {
    read(state, QStringLiteral("1234.56\t78.9\n").repeated(tarvelo::kMaxPastedRows));
}

void BM_PasteOneLongLine(benchmark::State &state) {
    read(state, QStringLiteral("12.5 ").repeated(1000000));
}

void BM_PasteTenMillionLines(benchmark::State &state) {
    read(state, QStringLiteral("1234.56\t78.9\n").repeated(10000000));
}

BENCHMARK(BM_PasteRowsAtTheCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteOneLongLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteTenMillionLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
