#include "report/RasterEmf.h"

#include "document/SafeFileWrite.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace tarvelo {

namespace {

// Record types, modes and codes of the published EMF format.
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmrSetStretchBltMode = 21;
constexpr std::uint32_t kEmrStretchDiBits = 81;
constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t kEmfVersion = 0x00010000;
constexpr std::uint32_t kHalftone = 4;
constexpr std::uint32_t kDibRgbColors = 0;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kBiRgb = 0;

// The reference device that stands for a screen: 1920 x 1080 pixels on 508 x 286 mm.
constexpr std::int64_t kDevicePixelsX = 1920;
constexpr std::int64_t kDevicePixelsY = 1080;
constexpr std::int64_t kDeviceMillimetresX = 508;
constexpr std::int64_t kDeviceMillimetresY = 286;

// The header with both extensions is 108 bytes; the description follows it.
constexpr std::uint32_t kHeaderFixedSize = 108;
constexpr std::uint32_t kStretchFixedSize = 80;
constexpr std::uint32_t kBitmapInfoSize = 40;
constexpr std::uint32_t kSetStretchModeSize = 12;
constexpr std::uint32_t kEofSize = 20;

// The bits of one record: a picture wider or taller is split into bands of whole rows, one record
// each, so that no record is one huge block a reader must take whole (readers refuse records of
// tens of megabytes).
constexpr std::int64_t kBandBytes = std::int64_t(4) << 20;

const char16_t kDescription[] = u"Tarvelo2026\0section\0"; // the literal adds the last NUL
constexpr std::uint32_t kDescriptionChars = sizeof(kDescription) / sizeof(char16_t);

// Little-endian appends, whatever the host's byte order.
class Bytes {
public:
    void u16(std::uint16_t value) {
        data_.append(char(value & 0xff));
        data_.append(char((value >> 8) & 0xff));
    }
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            data_.append(char((value >> shift) & 0xff));
    }
    void i32(std::int32_t value) { u32(std::uint32_t(value)); }
    void rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        i32(left);
        i32(top);
        i32(right);
        i32(bottom);
    }
    void padTo4() {
        while (data_.size() % 4 != 0)
            data_.append('\0');
    }
    QByteArray &data() { return data_; }

private:
    QByteArray data_;
};

// a × b / c rounded to the nearest integer, halves away from zero (c > 0, a and b not negative).
std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    return (a * b + c / 2) / c;
}

std::int64_t roundedDivision(std::int64_t numerator, std::int64_t denominator) {
    return (numerator + denominator / 2) / denominator;
}

bool fitsInt32(std::int64_t value) {
    return value >= 0 && value <= std::numeric_limits<std::int32_t>::max();
}

struct Band {
    std::int32_t firstRow = 0, rows = 0;      // pixels of the picture
    std::int32_t destTop = 0, destHeight = 0; // reference-device pixels
    std::uint32_t bitsBytes = 0, recordSize = 0;
};

struct Geometry {
    std::int32_t width = 0, height = 0;           // pixels
    std::int32_t frameRight = 0, frameBottom = 0; // hundredths of a millimetre
    std::int32_t destWidth = 0, destHeight = 0;   // reference-device pixels
    std::vector<Band> bands;
    std::uint32_t totalBytes = 0;
};

// Every size of the file, in 64 bits first: nothing when a field of the format cannot hold it.
std::optional<Geometry> geometryOf(const QImage &picture) {
    Geometry g;
    const std::int64_t width = picture.width();
    const std::int64_t height = picture.height();
    const std::int64_t frameRight = roundedDivision(width * 100000, picture.dotsPerMeterX());
    const std::int64_t frameBottom = roundedDivision(height * 100000, picture.dotsPerMeterY());
    const std::int64_t destWidth = mulDiv(frameRight, kDevicePixelsX, kDeviceMillimetresX * 100);
    const std::int64_t destHeight = mulDiv(frameBottom, kDevicePixelsY, kDeviceMillimetresY * 100);
    const std::int64_t headerSize = (kHeaderFixedSize + kDescriptionChars * 2 + 3) / 4 * 4;
    const std::int64_t rowBytes = width * 4;
    const std::int64_t rowsPerBand = std::max<std::int64_t>(1, kBandBytes / std::max<std::int64_t>(1, rowBytes));
    std::int64_t total = headerSize + kSetStretchModeSize + kEofSize;
    for (std::int64_t first = 0; first < height; first += rowsPerBand) {
        const std::int64_t last = std::min(height, first + rowsPerBand);
        // Band edges on the device are the rows' edges scaled: neighbours meet with no gap.
        const std::int64_t top = mulDiv(first, destHeight, height);
        const std::int64_t bottom = mulDiv(last, destHeight, height);
        Band band;
        band.firstRow = std::int32_t(first);
        band.rows = std::int32_t(last - first);
        band.destTop = std::int32_t(top);
        band.destHeight = std::int32_t(bottom - top);
        band.bitsBytes = std::uint32_t(rowBytes * (last - first));
        band.recordSize = kStretchFixedSize + kBitmapInfoSize + band.bitsBytes;
        total += band.recordSize;
        g.bands.push_back(band);
    }
    for (std::int64_t value : {frameRight, frameBottom, destWidth, destHeight, total}) {
        if (!fitsInt32(value))
            return std::nullopt;
    }
    g.width = std::int32_t(width);
    g.height = std::int32_t(height);
    g.frameRight = std::int32_t(frameRight);
    g.frameBottom = std::int32_t(frameBottom);
    g.destWidth = std::int32_t(destWidth);
    g.destHeight = std::int32_t(destHeight);
    g.totalBytes = std::uint32_t(total);
    return g;
}

QByteArray metafileBytes(const QImage &rgb, const Geometry &g) {
    Bytes out;
    out.data().reserve(qsizetype(g.totalBytes));
    // The bounds of the drawing in device units, inclusive: the destination rectangle.
    const std::int32_t boundsRight = g.destWidth - 1;
    const std::int32_t boundsBottom = g.destHeight - 1;

    // EMR_HEADER with both extensions, then the description.
    const std::uint32_t headerSize = (kHeaderFixedSize + kDescriptionChars * 2 + 3) / 4 * 4;
    out.u32(kEmrHeader);
    out.u32(headerSize);
    out.rect(0, 0, boundsRight, boundsBottom);
    out.rect(0, 0, g.frameRight, g.frameBottom);
    out.u32(kEmfSignature);
    out.u32(kEmfVersion);
    out.u32(g.totalBytes);
    out.u32(std::uint32_t(3 + g.bands.size())); // records
    out.u16(1);                                 // handles: the reserved first entry only
    out.u16(0);                                 // reserved
    out.u32(kDescriptionChars);
    out.u32(kHeaderFixedSize);
    out.u32(0); // palette entries
    out.i32(std::int32_t(kDevicePixelsX));
    out.i32(std::int32_t(kDevicePixelsY));
    out.i32(std::int32_t(kDeviceMillimetresX));
    out.i32(std::int32_t(kDeviceMillimetresY));
    out.u32(0); // no pixel format
    out.u32(0);
    out.u32(0); // not OpenGL
    out.u32(std::uint32_t(kDeviceMillimetresX * 1000));
    out.u32(std::uint32_t(kDeviceMillimetresY * 1000));
    for (char16_t c : kDescription)
        out.u16(std::uint16_t(c));
    out.padTo4();

    out.u32(kEmrSetStretchBltMode);
    out.u32(kSetStretchModeSize);
    out.u32(kHalftone);

    // EMR_STRETCHDIBITS, one a band: its rows onto their share of the destination rectangle.
    QByteArray &data = out.data();
    for (const Band &band : g.bands) {
        const std::int32_t bandBottom = band.destTop + std::max(band.destHeight, 1) - 1;
        out.u32(kEmrStretchDiBits);
        out.u32(band.recordSize);
        out.rect(0, band.destTop, boundsRight, bandBottom);
        out.i32(0); // destination x, y
        out.i32(band.destTop);
        out.i32(0); // source x, y, width, height
        out.i32(0);
        out.i32(g.width);
        out.i32(band.rows);
        out.u32(kStretchFixedSize); // the bitmap header follows the record's fields
        out.u32(kBitmapInfoSize);
        out.u32(kStretchFixedSize + kBitmapInfoSize); // the bits follow the bitmap header
        out.u32(band.bitsBytes);
        out.u32(kDibRgbColors);
        out.u32(kSrcCopy);
        out.i32(g.destWidth);
        out.i32(band.destHeight);
        // BITMAPINFOHEADER: a negative height stores the rows top-down.
        out.u32(kBitmapInfoSize);
        out.i32(g.width);
        out.i32(-band.rows);
        out.u16(1);  // planes
        out.u16(32); // bits per pixel
        out.u32(kBiRgb);
        out.u32(0); // image size: may be 0 for BI_RGB
        out.i32(rgb.dotsPerMeterX());
        out.i32(rgb.dotsPerMeterY());
        out.u32(0); // colours used
        out.u32(0); // colours important
        // Blue, green, red and a reserved zero byte per pixel.
        for (int y = band.firstRow; y < band.firstRow + band.rows; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < g.width; ++x) {
                const QRgb pixel = line[x];
                const char bgr0[4] = {char(qBlue(pixel)), char(qGreen(pixel)), char(qRed(pixel)), '\0'};
                data.append(bgr0, 4);
            }
        }
    }

    out.u32(kEmrEof);
    out.u32(kEofSize);
    out.u32(0);  // palette entries
    out.u32(16); // where a palette would start
    out.u32(kEofSize);
    return data;
}

void setError(QString *error, const char *text) {
    if (error)
        *error = QString::fromLatin1(text);
}

} // namespace

bool rasterEmfAvailable() {
    return true;
}

bool writeRasterEmf(const QString &path, const QImage &picture, QString *error) {
    const char *noPicture = "no picture to write";
    if (picture.isNull() || picture.dotsPerMeterX() < 1 || picture.dotsPerMeterY() < 1) {
        setError(error, noPicture);
        return false;
    }
    const std::optional<Geometry> geometry = geometryOf(picture);
    if (!geometry) {
        setError(error, noPicture);
        return false;
    }
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) {
        setError(error, noPicture);
        return false;
    }
    const QByteArray bytes = metafileBytes(rgb, *geometry);

    const FileWriteOutcome outcome = writeFileReplacing(path, bytes);
    if (outcome.written)
        return true;
    setError(error,
             outcome.created ? "the picture could not be written into the file" : "the file could not be created");
    if (error)
        *error += QStringLiteral(": ") + outcome.reason;
    return false;
}

} // namespace tarvelo
