// A PDF page of 50000 straight segments (a dense drawing on A3): rendered, and read for its lines,
// at 200 dpi.
#include "import/PdfPage.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QByteArray densePage() {
    // 10000 zigzags of a move-to and four line-tos, each segment a few millimetres or more long.
    QByteArray content = "0.5 w\n";
    // The zigzags form a grid of 100 by 100, each 10 wide and 6 high at steps of 11.5 and 8, so
    // they never touch. The farthest reach x = 20 + 99 * 11.5 + 10 = 1168.5 and y = 20 + 99 * 8 +
    // 6 = 818, inside the MediaBox.
    for (int i = 0; i < 10000; ++i) {
        const double x = 20 + (i % 100) * 11.5, y = 20 + (i / 100) * 8.0;
        content += QByteArray::number(x) + ' ' + QByteArray::number(y) + " m " + QByteArray::number(x + 10) + ' ' +
                   QByteArray::number(y + 6) + " l " + QByteArray::number(x) + ' ' + QByteArray::number(y + 6) + " l " +
                   QByteArray::number(x + 10) + ' ' + QByteArray::number(y) + " l " + QByteArray::number(x) + ' ' +
                   QByteArray::number(y) + " l S\n";
    }
    // Order matters: the entry at index i is written as object i + 1, and references such as 4 0 R
    // rely on that.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1191 842] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is where the object starts: 9 for the first,
        // just after the header line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Five entries: the free object 0 and the four above. Another object would change this count
    // and /Size. Each entry must be 20 bytes long, hence the ten padded digits and the space
    // before the newline.
    out += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

const QString &pagePath() {
    // Declared before path, whose initialiser uses it, and static so that the file outlives every
    // benchmark.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("dense.pdf");
        QFile f(p);
        const QByteArray bytes = densePage();
        if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the benchmark's PDF");
        return p;
    }();
    return path;
}

void BM_RenderPdfPage200Dpi(benchmark::State &state) {
    const QString &path = pagePath();
    for (auto _ : state) {
        QImage image = tarvelo::renderPdfPage(path, 0, 200);
        if (image.isNull())
            state.SkipWithError("the page did not render");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RenderPdfPage200Dpi)->Unit(benchmark::kMillisecond);

void BM_PdfPageLines200Dpi(benchmark::State &state) {
    const QString &path = pagePath();
    qsizetype lines = 0;
    for (auto _ : state) {
        const tarvelo::PdfPageLines result = tarvelo::pdfPageLines(path, 0, 200);
        lines = result.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    // Four lines from each of 10000 zigzags make 40000; a change to the loop in densePage must be
    // matched here.
    if (lines != 50000 - 10000) // every line-to is a line; the move-tos are not
        state.SkipWithError("unexpected number of lines");
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_PdfPageLines200Dpi)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
