#include "import/PdfPage.h"

#include "import/pdfium/fpdf.h"

#include "document/SafeFileWrite.h"
#include "engine/file_read.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace tarvelo {

namespace {

// The library is not thread-safe: every use holds this lock from start to end.
std::mutex &pdfMutex() {
    static std::mutex mutex;
    return mutex;
}

bool libraryStarted = false; // guarded by pdfMutex

// One open document. The library reads from `bytes`, so they outlive the handle.
struct Doc {
    std::string bytes;
    FPDF_DOCUMENT handle = nullptr;

    Doc() = default;
    Doc(const Doc &) = delete;
    Doc &operator=(const Doc &) = delete;
    ~Doc() {
        if (handle)
            FPDF_CloseDocument(handle);
        handle = nullptr;
        bytes.clear();
    }
};

// Closes a page on every way out.
struct PageHandle {
    FPDF_PAGE page = nullptr;
    explicit PageHandle(FPDF_PAGE p) : page(p) {}
    PageHandle(const PageHandle &) = delete;
    PageHandle &operator=(const PageHandle &) = delete;
    ~PageHandle() { close(); }
    void close() {
        if (page)
            FPDF_ClosePage(page);
        page = nullptr;
    }
};

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

QString lastError() {
    switch (FPDF_GetLastError()) {
    case FPDF_ERR_FILE:
        return QStringLiteral("the file could not be read");
    case FPDF_ERR_FORMAT:
        return QStringLiteral("it is not a PDF, or it is damaged");
    case FPDF_ERR_PASSWORD:
        return QStringLiteral("it is protected by a password");
    case FPDF_ERR_SECURITY:
        return QStringLiteral("its security handler is not supported");
    case FPDF_ERR_PAGE:
        return QStringLiteral("the page could not be read");
    default:
        return QStringLiteral("PDFium could not open it");
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isPdfWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// A regular character continues a PDF keyword or name ("obj" in "objx", "/Size" in "/SizeX").
bool isRegular(char c) {
    return !isPdfWhite(c) && std::strchr("()<>[]{}/%", c) == nullptr;
}

// The digits that end just before `end` (after any white space), as a number; -1 when there are none.
long long numberBefore(const std::string &bytes, std::size_t &end) {
    while (end > 0 && isPdfWhite(bytes[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && isDigit(bytes[start - 1]))
        --start;
    if (start == end || end - start > 18)
        return end - start > 18 ? std::numeric_limits<long long>::max() : -1;
    const long long value = std::stoll(bytes.substr(start, end - start));
    end = start;
    return value;
}

// The largest object number the file names in an object header ("12 0 obj") or gives as a
// cross-reference size ("/Size 13" names 12). A damaged file is repaired by reading every object
// header, and the library makes room for the largest number it meets; a few bytes naming object
// 7777774 would take most of a gigabyte.
long long largestObjectNumber(const std::string &bytes) {
    long long largest = -1;
    for (std::size_t at = bytes.find("obj"); at != std::string::npos; at = bytes.find("obj", at + 3)) {
        if (at + 3 < bytes.size() && isRegular(bytes[at + 3]))
            continue;
        std::size_t end = at;
        if (end == 0 || !isPdfWhite(bytes[end - 1]) || numberBefore(bytes, end) < 0)
            continue;
        if (end == 0 || !isPdfWhite(bytes[end - 1]))
            continue;
        largest = std::max(largest, numberBefore(bytes, end));
    }
    static const std::string size = "/Size";
    for (std::size_t at = bytes.find(size); at != std::string::npos; at = bytes.find(size, at + size.size())) {
        std::size_t from = at + size.size();
        if (from < bytes.size() && isRegular(bytes[from]) && !isDigit(bytes[from]))
            continue;
        while (from < bytes.size() && isPdfWhite(bytes[from]))
            ++from;
        std::size_t to = from;
        while (to < bytes.size() && isDigit(bytes[to]))
            ++to;
        if (to == from)
            continue;
        const long long count =
            to - from > 18 ? std::numeric_limits<long long>::max() : std::stoll(bytes.substr(from, to - from));
        largest = std::max(largest, count - 1);
    }
    return largest;
}

bool openDoc(const QString &path, Doc &doc, QString *error) {
    slope_stability::WholeFile file =
        slope_stability::read_regular_file(QFile::encodeName(path).toStdString(), std::uint64_t(kMaxPdfFileBytes));
    if (file.failure != slope_stability::FileReadFailure::none) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(path, QString::fromStdString(file.reason)));
        return false;
    }
    doc.bytes = std::move(file.bytes);
    const long long largest = largestObjectNumber(doc.bytes);
    if (largest > kMaxPdfObjectNumber) {
        setError(error, QStringLiteral("Cannot open %1: it numbers an object %2, beyond the %3 objects a drawing may "
                                       "have; it is damaged or not a drawing.")
                            .arg(path)
                            .arg(largest)
                            .arg(kMaxPdfObjectNumber));
        return false;
    }
    if (!libraryStarted) {
        FPDF_LIBRARY_CONFIG config{};
        config.version = 2;
        config.m_pUserFontPaths = nullptr;
        config.m_pIsolate = nullptr;
        config.m_v8EmbedderSlot = 0;
        FPDF_InitLibraryWithConfig(&config);
        libraryStarted = true;
    }
    doc.handle = FPDF_LoadMemDocument64(doc.bytes.data(), doc.bytes.size(), nullptr);
    if (!doc.handle) {
        setError(error, QStringLiteral("Cannot open %1: %2").arg(path, lastError()));
        return false;
    }
    return true;
}

bool dpiIsValid(double dpi, QString *error) {
    if (std::isfinite(dpi) && dpi > 0.0)
        return true;
    setError(error, QStringLiteral("The resolution must be a positive number of dpi."));
    return false;
}

QString shortest(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The library's writer, extended with the buffer the copy is collected in.
struct BufferWriter {
    FPDF_FILEWRITE base;
    QByteArray *buffer;
};

int writeBlock(FPDF_FILEWRITE *self, const void *data, unsigned long size) {
    QByteArray *buffer = reinterpret_cast<BufferWriter *>(self)->buffer;
    try {
        buffer->append(static_cast<const char *>(data), qsizetype(size));
    } catch (...) {
        return 0;
    }
    return 1;
}

} // namespace

bool pdfSupportAvailable() {
    return true;
}

int pdfPageCount(const QString &path, QString *error) {
    std::lock_guard<std::mutex> lock(pdfMutex());
    Doc doc;
    if (!openDoc(path, doc, error))
        return -1;
    return FPDF_GetPageCount(doc.handle);
}

QImage renderPdfPage(const QString &path, int page, double dpi, QString *error, QSizeF *pageSize) {
    std::lock_guard<std::mutex> lock(pdfMutex());
    if (!dpiIsValid(dpi, error))
        return {};
    Doc doc;
    if (!openDoc(path, doc, error))
        return {};
    const int count = FPDF_GetPageCount(doc.handle);
    if (page < 0 || page >= count) {
        setError(error, QStringLiteral("%1 has %2 page(s); page %3 is not one of them.")
                            .arg(path, QString::number(count), QString::number(qint64(page) + 1)));
        return {};
    }
    PageHandle handle(FPDF_LoadPage(doc.handle, page));
    if (!handle.page) {
        setError(error, QStringLiteral("Cannot read page %1: %2").arg(page + 1).arg(lastError()));
        return {};
    }
    const double width = FPDF_GetPageWidthF(handle.page);
    const double height = FPDF_GetPageHeightF(handle.page);
    if (pageSize)
        *pageSize = QSizeF(width, height);
    // std::round takes halves away from zero; the limits are checked before any conversion to int.
    const double w = std::round(width * dpi / 72.0);
    const double h = std::round(height * dpi / 72.0);
    if (!(w >= 1.0 && h >= 1.0 && w <= 30000.0 && h <= 30000.0 && w * h <= 1.5e8)) {
        handle.close();
        setError(error,
                 QStringLiteral("Page %1 at %2 dpi would be %3 x %4 pixels, too large. Choose a lower resolution.")
                     .arg(page + 1)
                     .arg(shortest(dpi), QString::number(w, 'f', 0), QString::number(h, 'f', 0)));
        return {};
    }
    // Drawing time grows with the segments, with the rows of pixels each crosses, and within one
    // path with its segments times the rows they cross (a path of 20,000 segments zigzagging across
    // an A4 page takes half a minute at 200 dpi, and nothing can stop it once started), so a page
    // over any bound is refused before any pixel is drawn.
    double rowPoints = 0.0;
    double pathWork = 0.0;
    const long long segments =
        FPDFPage_CountDrawnSegments(handle.page, FPDF_ANNOT, kMaxPdfPageSegments, &rowPoints, &pathWork);
    if (segments > kMaxPdfPageSegments) {
        handle.close();
        setError(error, QStringLiteral("Page %1 draws more than %2 line segments, too many to show as a background "
                                       "drawing. Export the page as a picture, or a simpler PDF, and open that.")
                            .arg(page + 1)
                            .arg(kMaxPdfPageSegments));
        return {};
    }
    const double pixelsPerPoint = dpi / 72.0;
    if (rowPoints * pixelsPerPoint > kMaxPdfPageRowCrossings || pathWork * pixelsPerPoint > kMaxPdfPathWork) {
        handle.close();
        setError(error, QStringLiteral("Page %1 at %2 dpi has too much long line work to draw in reasonable time. "
                                       "Choose a lower resolution, or export the page as a picture and open that.")
                            .arg(page + 1)
                            .arg(shortest(dpi)));
        return {};
    }
    const int W = int(w);
    const int H = int(h);
    QImage image(W, H, QImage::Format_RGB32);
    if (image.isNull()) {
        handle.close();
        setError(error, QStringLiteral("Not enough memory for a %1 x %2 image.").arg(shortest(w), shortest(h)));
        return {};
    }
    // The library draws straight into the image's pixels: no second bitmap, no copy.
    FPDF_BITMAP bitmap = FPDFBitmap_CreateEx(W, H, FPDFBitmap_BGRx, image.bits(), int(image.bytesPerLine()));
    if (!bitmap) {
        handle.close();
        setError(error, QStringLiteral("Not enough memory for a %1 x %2 image.").arg(shortest(w), shortest(h)));
        return {};
    }
    FPDFBitmap_FillRect(bitmap, 0, 0, W, H, 0xFFFFFFFFul);
    FPDF_RenderPageBitmap(bitmap, handle.page, 0, 0, W, H, 0, FPDF_ANNOT);
    FPDFBitmap_Destroy(bitmap);
    return image;
}

PdfPageLines pdfPageLines(const QString &path, int page, double dpi, QString *error) {
    std::lock_guard<std::mutex> lock(pdfMutex());
    PdfPageLines result;
    if (!dpiIsValid(dpi, error))
        return result;
    Doc doc;
    if (!openDoc(path, doc, error))
        return result;
    if (page < 0 || page >= FPDF_GetPageCount(doc.handle)) {
        setError(error, QStringLiteral("Page %1 is not in %2.").arg(qint64(page) + 1).arg(path));
        return result;
    }
    PageHandle handle(FPDF_LoadPage(doc.handle, page));
    if (!handle.page) {
        setError(error, QStringLiteral("Cannot read page %1: %2").arg(page + 1).arg(lastError()));
        return result;
    }

    // The box the render shows: the crop box within the media box (the media box alone when
    // there is no crop box or they do not meet). A page without a usable media box is shown by
    // the library at its own default size, which the page size tells.
    const int rotation = ((FPDFPage_GetRotation(handle.page) % 4) + 4) % 4;
    float ml = 0, mb = 0, mr = 0, mt = 0;
    if (!FPDFPage_GetMediaBox(handle.page, &ml, &mb, &mr, &mt)) {
        const bool sideways = rotation % 2 == 1;
        mr = sideways ? FPDF_GetPageHeightF(handle.page) : FPDF_GetPageWidthF(handle.page);
        mt = sideways ? FPDF_GetPageWidthF(handle.page) : FPDF_GetPageHeightF(handle.page);
    }
    double left = ml, bottom = mb, right = mr, top = mt;
    float cl = 0, cb = 0, cr = 0, ct = 0;
    if (FPDFPage_GetCropBox(handle.page, &cl, &cb, &cr, &ct)) {
        const double l = std::max<double>(cl, left), b = std::max<double>(cb, bottom);
        const double r = std::min<double>(cr, right), t = std::min<double>(ct, top);
        if (r > l && t > b)
            left = l, bottom = b, right = r, top = t;
    }
    const double s = dpi / 72.0;
    double imageWidth = (right - left) * s;
    double imageHeight = (top - bottom) * s;
    if (rotation % 2 == 1)
        std::swap(imageWidth, imageHeight);

    const auto toImage = [&](const QPointF &p) -> QPointF {
        switch (rotation) {
        case 1:
            return {(p.y() - bottom) * s, (p.x() - left) * s};
        case 2:
            return {(right - p.x()) * s, (p.y() - bottom) * s};
        case 3:
            return {(top - p.y()) * s, (right - p.x()) * s};
        default:
            return {(p.x() - left) * s, (top - p.y()) * s};
        }
    };

    // Lettering is drawn as many short strokes: a path of which at least 80 % of the segments
    // are shorter than 2 mm is left out, so that its ends do not crowd the snapping points.
    constexpr double shortSegment = 72.0 * 2.0 / 25.4;
    QList<QLineF> pathLines;
    const int objects = FPDFPage_CountObjects(handle.page);
    for (int i = 0; i < objects; ++i) {
        FPDF_PAGEOBJECT object = FPDFPage_GetObject(handle.page, i);
        FS_MATRIX m;
        if (!object || FPDFPageObj_GetType(object) != FPDF_PAGEOBJ_PATH || !FPDFPageObj_GetMatrix(object, &m))
            continue;
        pathLines.clear();
        QPointF current(0, 0), start(0, 0);
        int n = 0, k = 0;
        const int segments = FPDFPath_CountSegments(object);
        for (int j = 0; j < segments; ++j) {
            FPDF_PATHSEGMENT segment = FPDFPath_GetPathSegment(object, j);
            float px = 0, py = 0;
            if (!segment || !FPDFPathSegment_GetPoint(segment, &px, &py))
                continue;
            const float x = m.a * px + m.c * py + m.e;
            const float y = m.b * px + m.d * py + m.f;
            const QPointF point(x, y);
            ++n;
            if (std::hypot(point.x() - current.x(), point.y() - current.y()) < shortSegment)
                ++k;
            switch (FPDFPathSegment_GetType(segment)) {
            case FPDF_SEGMENT_MOVETO:
                start = point;
                break;
            case FPDF_SEGMENT_LINETO:
                pathLines.append(QLineF(current, point));
                break;
            default:
                break;
            }
            if (FPDFPathSegment_GetClose(segment))
                pathLines.append(QLineF(point, start));
            current = point;
        }
        if (n > 2 && 10 * qint64(k) >= 8 * qint64(n)) {
            result.letterStrokes += n;
            continue;
        }
        for (const QLineF &line : pathLines) {
            const QPointF a = toImage(line.p1());
            const QPointF b = toImage(line.p2());
            // A matrix or point overflowing single precision gives infinite or undefined ends,
            // which are no place to snap to.
            const bool finite =
                std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y());
            const bool outside = !finite || (a.x() < 0 && b.x() < 0) || (a.y() < 0 && b.y() < 0) ||
                                 (a.x() > imageWidth && b.x() > imageWidth) ||
                                 (a.y() > imageHeight && b.y() > imageHeight);
            if (!outside)
                result.lines.append(QLineF(a, b));
        }
    }
    return result;
}

bool pdfWriteTestCopy(const QString &source, const QString &target, int rotation, const QRectF &crop, QString *error) {
    std::lock_guard<std::mutex> lock(pdfMutex());
    Doc doc;
    if (!openDoc(source, doc, error))
        return false;
    const int quarter = ((rotation % 4) + 4) % 4;
    const int count = FPDF_GetPageCount(doc.handle);
    for (int i = 0; i < count; ++i) {
        PageHandle handle(FPDF_LoadPage(doc.handle, i));
        if (!handle.page)
            continue;
        FPDFPage_SetRotation(handle.page, quarter);
        if (crop.width() > 0 && crop.height() > 0)
            FPDFPage_SetCropBox(handle.page, float(crop.x()), float(crop.y()), float(crop.x() + crop.width()),
                                float(crop.y() + crop.height()));
    }
    QByteArray buffer;
    BufferWriter writer{{1, writeBlock}, &buffer};
    if (!FPDF_SaveAsCopy(doc.handle, &writer.base, 0)) {
        setError(error, QStringLiteral("PDFium could not save the copy."));
        return false;
    }
    const FileWriteOutcome outcome = writeFileReplacing(target, buffer);
    if (!outcome.written)
        setError(error, QStringLiteral("Cannot write %1: %2").arg(target, outcome.reason));
    return outcome.written;
}

} // namespace tarvelo
