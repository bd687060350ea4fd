#pragma once
// One page of a PDF as a background drawing: the page count, the page rendered at a chosen
// resolution, the page's straight lines in the same image pixels (for snapping) and, for tests, a
// copy of a document with its pages rotated and cropped. Every function reads the file anew and
// serialises all use of the PDF library behind one process-wide lock, so any thread may call them.
// On failure they return a plain value and put a sentence in `error` when it is given; on success
// `error` is left alone.
#include <QLineF>
#include <QList>
#include <QString>

class QImage;
class QRectF;
class QSizeF;

namespace tarvelo {

struct PdfPageLines {
    QList<QLineF> lines;   // image pixels at the asked dpi: x right, y down, the page's rotation applied
    int letterStrokes = 0; // segments left out because their path looked like lettering
};

// PDF files larger than this are not read (the limit of every background drawing).
constexpr qint64 kMaxPdfFileBytes = qint64(256) * 1024 * 1024;

// A file naming a larger object number is refused before the library reads it: repairing a
// damaged file makes room for every number up to the largest it meets.
constexpr long long kMaxPdfObjectNumber = 1000000;
// A page that draws more path segments than this is refused before it is rendered, and so is one
// whose segments together cross more rows of pixels at the asked resolution than the second bound,
// or whose paths' segments times the rows they cross add up to more than the third (each a few
// seconds of drawing at most).
constexpr long long kMaxPdfPageSegments = 200000;
constexpr double kMaxPdfPageRowCrossings = 2e8;
constexpr double kMaxPdfPathWork = 2e10;

// Always true: the PDF library is built into the program.
bool pdfSupportAvailable();

// The number of pages, or -1 when the file cannot be opened.
int pdfPageCount(const QString &path, QString *error = nullptr);

// Page `page` (from 0) at `dpi`, or a null image. `pageSize` receives the page's width and height
// in points whenever the page loads, even when the image is then refused as too large.
QImage renderPdfPage(const QString &path, int page, double dpi, QString *error = nullptr, QSizeF *pageSize = nullptr);

// The straight segments of page `page` in the pixels of renderPdfPage at the same dpi; empty on failure.
PdfPageLines pdfPageLines(const QString &path, int page, double dpi, QString *error = nullptr);

// Writes `source` to `target` with every page turned by `rotation` quarter turns (modulo 4) and,
// when `crop` (points) has a positive width and height, cropped to it. For tests.
bool pdfWriteTestCopy(const QString &source, const QString &target, int rotation, const QRectF &crop,
                      QString *error = nullptr);

} // namespace tarvelo
