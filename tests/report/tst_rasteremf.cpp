// The EMF writer: its frame, its refusals and failures, and the file read back by an independent
// reader (emf2svg-conv): the four records with their fields, and the embedded bitmap decoding to
// the picture's own pixels with its top at the top; a large picture in bands of modest records.
#include "report/RasterEmf.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

// White background with the same density on both axes. The density is passed on unchecked, so the
// refusal tests can ask for a negative one.
QImage pictureOf(int width, int height, int dotsPerMetre) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

// A picture whose every pixel differs from its neighbours and whose top differs from its bottom.
QImage patterned(int width, int height) {
    // 11811 dots per metre is 300 dpi (11811 × 0.0254 = 299.9994).
    QImage image = pictureOf(width, height, 11811);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y * 11 + 7) % 256));
    // The formula gives (0, 0, 7) here. Red makes the top left corner distinct from the bottom
    // left one.
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return image;
}

struct ReadBack {
    QString verbose;
    QByteArray svg;
};

// Runs the converter and collects both its listing and its SVG. Nothing is checked here: without
// an SVG the second member is empty, and the callers' own checks then fail. Callers first make
// sure the program is installed.
ReadBack readBack(const QString &emf, const QString &svg) {
    QProcess process;
    process.start(QStringLiteral("emf2svg-conv"),
                  {QStringLiteral("-v"), QStringLiteral("-i"), emf, QStringLiteral("-o"), svg});
    // The SVG and the listing are read only after this wait, so that the converter has had time to
    // finish both.
    process.waitForFinished(30000);
    QFile file(svg);
    file.open(QIODevice::ReadOnly);
    // The verbose listing is coloured with terminal escapes.
    QString text = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // Colour codes in front of a record name would keep the line-start match on U_EMR_ from
    // finding it.
    text.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
    return {text, file.readAll()};
}

// The value printed after "name:" in the verbose listing (the first one from position from on).
QString field(const QString &listing, const QString &name, int from = 0) {
    // The name is escaped because some hold a dot ("Desc. A"), and the leading \b keeps it from
    // matching the tail of a longer word. A missing field gives an empty string.
    const QRegularExpression pattern(QStringLiteral("\\b%1\\s*:\\s*([^\\n]*)").arg(QRegularExpression::escape(name)));
    return pattern.match(listing, from).captured(1).trimmed();
}

} // namespace

// The tests share one temporary directory, and Qt Test runs initTestCase first, so nothing is
// written when the directory could not be made. Each test uses its own file names; this matters
// because two of them assert that a file does not exist afterwards.
class TestRasterEmf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void frameIsThePhysicalSize();
    void refusesWhatItCannotWrite_data();
    void refusesWhatItCannotWrite();
    void failedCreationNamesTheFile_data();
    void failedCreationNamesTheFile();
    void independentReaderFindsTheRecordsAndThePixels();
    void largePictureIsSplitIntoBandsReadersTake();

private:
    QTemporaryDir dir_;
};

void TestRasterEmf::frameIsThePhysicalSize() {
    const QString path = dir_.filePath(QStringLiteral("frame.emf"));
    QString error;
    QVERIFY(tarvelo::rasterEmfAvailable());
    QVERIFY2(tarvelo::writeRasterEmf(path, pictureOf(1890, 1000, 11811), &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 40);
    // Reads at a byte offset from the start of the file, whatever the byte order of the host.
    const auto int32At = [&](int offset) { return qFromLittleEndian<qint32>(bytes.constData() + offset); };
    // The frame, in hundredths of a millimetre, follows the header's type, size and bounds.
    QCOMPARE(int32At(24), 0);
    QCOMPARE(int32At(28), 0);
    // 1890 px / 11811 per metre = 160.02 mm, and 1000 px = 84.667 mm, rounded to 8467.
    QCOMPARE(int32At(32), 16002);
    QCOMPARE(int32At(36), 8467);
    // The destination on the reference device: 16002 / 100 mm × 1920 / 508 px, halves up.
    QCOMPARE(int32At(16), 605 - 1);
    // 8467 / 100 mm × 1080 / 286 px = 319.7, so 320 rows; the bounds name the last row inside,
    // hence one less.
    QCOMPARE(int32At(20), 320 - 1);
    QCOMPARE(qint64(int32At(48)), qint64(bytes.size()));
}

void TestRasterEmf::refusesWhatItCannotWrite_data() {
    QTest::addColumn<QImage>("picture");
    // A QImage never holds 0 dots per metre (it ignores the value), but it takes a negative one.
    QTest::newRow("negative resolution") << pictureOf(40, 30, -1);
    QImage tallOnly = pictureOf(40, 30, 11811);
    // The horizontal density stays valid, so only a check of the vertical one can refuse this
    // picture.
    tallOnly.setDotsPerMeterY(-11811);
    QTest::newRow("no vertical resolution") << tallOnly;
    QTest::newRow("null picture") << QImage();
    // 30000 px at one dot per metre is a frame of 3e9 hundredths of a millimetre: beyond 32 bits.
    QTest::newRow("frame beyond the format's fields") << pictureOf(30000, 1, 1);
}

void TestRasterEmf::refusesWhatItCannotWrite() {
    QFETCH(QImage, picture);
    // The row's name becomes the file name, so it must hold no slash: the path would then lie in a
    // folder that does not exist.
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".emf"));
    QString error;
    QVERIFY(!tarvelo::writeRasterEmf(path, picture, &error));
    QCOMPARE(error, QStringLiteral("no picture to write"));
    // A refusal must come without leaving an empty or partial file behind.
    QVERIFY(!QFile::exists(path));
}

void TestRasterEmf::failedCreationNamesTheFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error");
    QTest::newRow("missing folder") << dir_.filePath(QStringLiteral("missing/picture.emf")) << ENOENT;
    // Created while the rows are built, so it is already there when the test runs on them. It
    // serves as a path component that is not a folder.
    QFile regular(dir_.filePath(QStringLiteral("plain.txt")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    QTest::newRow("under a regular file") << dir_.filePath(QStringLiteral("plain.txt/picture.emf")) << ENOTDIR;
}

void TestRasterEmf::failedCreationNamesTheFile() {
    QFETCH(QString, path);
    QFETCH(int, error);
    QString message;
    // The picture itself is a valid one, so the failure can only come from the path.
    QVERIFY(!tarvelo::writeRasterEmf(path, pictureOf(40, 30, 11811), &message));
    QCOMPARE(message, QStringLiteral("the file could not be created: ") + QString::fromLocal8Bit(std::strerror(error)));
    QVERIFY(!QFile::exists(path));
}

void TestRasterEmf::independentReaderFindsTheRecordsAndThePixels() {
    if (QStandardPaths::findExecutable(QStringLiteral("emf2svg-conv")).isEmpty())
        QSKIP("emf2svg-conv is not installed (scripts/install-deps.sh installs it)");
    const QImage picture = patterned(37, 23);
    const QString path = dir_.filePath(QStringLiteral("read back.emf"));
    QString error;
    QVERIFY2(tarvelo::writeRasterEmf(path, picture, &error), qPrintable(error));
    const ReadBack back = readBack(path, dir_.filePath(QStringLiteral("read back.svg")));
    const QString &listing = back.verbose;

    const QStringList records = {QStringLiteral("U_EMR_HEADER"), QStringLiteral("U_EMR_SETSTRETCHBLTMODE"),
                                 QStringLiteral("U_EMR_STRETCHDIBITS"), QStringLiteral("U_EMR_EOF")};
    // The multiline option lets ^ match at each line start, so a record name further along a line
    // is not counted.
    const QRegularExpression recordName(QStringLiteral("^(U_EMR_\\w+)"), QRegularExpression::MultilineOption);
    QStringList found;
    for (auto it = recordName.globalMatch(listing); it.hasNext();)
        found << it.next().captured(1);
    // The 3404 bytes of pixels fit one bitmap record, so the list must match exactly, order
    // included.
    QCOMPARE(found, records);

    // 37 px at 11811 dots per metre: 313.27 → 313; 23 px: 194.73 → 195; the destination
    // 313 × 1920 / 50800 = 11.83 → 12 and 195 × 1080 / 28600 = 7.36 → 7.
    QCOMPARE(field(listing, QStringLiteral("rclFrame")), QStringLiteral("{0,0,313,195}"));
    QCOMPARE(field(listing, QStringLiteral("rclBounds")), QStringLiteral("{0,0,11,6}"));
    QCOMPARE(field(listing, QStringLiteral("nBytes")).toLongLong(), QFileInfo(path).size());
    QCOMPARE(field(listing, QStringLiteral("nRecords")), QStringLiteral("4"));
    // "Tarvelo2026" (11) and its null, "section" (7) and two closing nulls: 11 + 1 + 7 + 2 = 21
    // characters.
    QCOMPARE(field(listing, QStringLiteral("nDescription")), QStringLiteral("21"));
    // The description starts right after the 108 bytes of the full header.
    QCOMPARE(field(listing, QStringLiteral("offDescription")), QStringLiteral("108"));
    QCOMPARE(field(listing, QStringLiteral("Desc. A")), QStringLiteral("Tarvelo2026"));
    QCOMPARE(field(listing, QStringLiteral("Desc. B")), QStringLiteral("section"));
    // These two sizes set the pixels per millimetre behind the expected bounds and destinations in
    // this file; a change here changes those numbers too.
    QCOMPARE(field(listing, QStringLiteral("szlDevice")), QStringLiteral("{1920,1080}"));
    QCOMPARE(field(listing, QStringLiteral("szlMillimeters")), QStringLiteral("{508,286}"));
    QCOMPARE(field(listing, QStringLiteral("iMode")), QStringLiteral("0x00000004")); // HALFTONE

    // The header has an rclBounds as well, so the fields below are searched from the bitmap record
    // onwards.
    const int stretch = listing.indexOf(QStringLiteral("U_EMR_STRETCHDIBITS"));
    QCOMPARE(field(listing, QStringLiteral("rclBounds"), stretch), QStringLiteral("{0,0,11,6}"));
    QCOMPARE(field(listing, QStringLiteral("cSrc"), stretch), QStringLiteral("{37,23}"));
    QCOMPARE(field(listing, QStringLiteral("cDest"), stretch), QStringLiteral("{12,7}"));
    QCOMPARE(field(listing, QStringLiteral("iUsageSrc"), stretch), QStringLiteral("0"));
    QCOMPARE(field(listing, QStringLiteral("dwRop"), stretch), QStringLiteral("0x00CC0020"));
    // Pixels of 4 bytes need no row padding: 37 × 23 × 4 = 3404.
    QCOMPARE(field(listing, QStringLiteral("cbBitsSrc"), stretch), QString::number(37 * 23 * 4));
    const QString bitmap = field(listing, QStringLiteral("Src bitmap"), stretch);
    // The space after each value keeps 37 from matching 370. A negative biHeight means that the
    // rows are stored top first.
    for (const char *part : {"biSize:40 ", "biWidth:37 ", "biHeight:-23 ", "biPlanes:1 ", "biBitCount:32 ",
                             "biCompression:0 ", "biXPelsPerMeter:11811 ", "biYPelsPerMeter:11811 "})
        QVERIFY2(bitmap.contains(QLatin1String(part)), part);

    const QRegularExpression embedded(QStringLiteral("data:image/png;base64,([A-Za-z0-9+/=]+)"));
    const QRegularExpressionMatch match = embedded.match(QString::fromUtf8(back.svg));
    QVERIFY2(match.hasMatch(), back.svg.left(400).constData());
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG")
                               .convertToFormat(QImage::Format_RGB32);
    // Equal sizes are settled first, so the loop below never reads outside either image.
    QCOMPARE(decoded.size(), picture.size());
    const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
    // An upside-down picture fails at once: red at 0, 0 would meet (0, 142, 7) from row 22.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (decoded.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 differs").arg(x).arg(y)));
}

// A picture of 1200 x 2000 pixels is 9.6 MB of bits: in one record a reader refuses it. Walks the
// file's records by their own sizes, then has the independent reader draw it.
void TestRasterEmf::largePictureIsSplitIntoBandsReadersTake() {
    const QImage picture = patterned(1200, 2000);
    const QString path = dir_.filePath(QStringLiteral("bands.emf"));
    QString error;
    QVERIFY2(tarvelo::writeRasterEmf(path, picture, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The cast to quint8 stops bytes above 127 from being sign-extended into the higher ones.
    const auto u32 = [&bytes](qsizetype at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16 |
               quint32(quint8(bytes[at + 3])) << 24;
    };
    const auto i32 = [&u32](qsizetype at) { return qint32(u32(at)); };

    QList<quint32> types;
    qint32 nextTop = 0;
    qint32 rows = 0;
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        const quint32 type = u32(at);
        const quint32 size = u32(at + 4);
        // A size of at least 8 also guarantees that the walk moves forward and ends.
        QVERIFY2(size >= 8 && size % 4 == 0 && at + size <= bytes.size(), qPrintable(QString::number(at)));
        // The limit is 4 MiB of pixels plus 80 bytes of record fields and 40 of bitmap header. At
        // 4800 bytes a row that is at most 873 rows, so 2000 rows need three bands or more.
        QVERIFY2(size <= (4u << 20) + 120u, qPrintable(QStringLiteral("record of %1 bytes").arg(size)));
        if (type == 81) { // EMR_STRETCHDIBITS: the bands tile the destination top to bottom
            // Each band must start where the previous one ended, without gap or overlap.
            QCOMPARE(i32(at + 28), nextTop);
            nextTop += i32(at + 76);
            QCOMPARE(i32(at + 40), 1200);
            rows += i32(at + 44);
        }
        types << type;
        at += size;
    }
    QCOMPARE(at, bytes.size());
    // More than the four records of an undivided picture, so there are at least two bands.
    QVERIFY(types.size() > 4);
    QCOMPARE(types.first(), 1u);
    QCOMPARE(types.last(), 14u);
    QCOMPARE(u32(48), quint32(bytes.size())); // the header's nBytes
    QCOMPARE(u32(52), quint32(types.size())); // and nRecords
    QCOMPARE(rows, 2000);
    // 2000 rows make a frame 16933 high and 16933 × 1080 / 28600 = 639.4, so the band heights must
    // add up to exactly 639 despite their rounding.
    QCOMPARE(nextTop, i32(20) + 1); // the header's bounds: the whole destination

    // The walk over the records has already been checked by now; only the drawing needs the
    // converter.
    if (QStandardPaths::findExecutable(QStringLiteral("emf2svg-conv")).isEmpty())
        QSKIP("emf2svg-conv is not installed (scripts/install-deps.sh installs it)");
    const ReadBack back = readBack(path, dir_.filePath(QStringLiteral("bands.svg")));
    const QRegularExpression embedded(QStringLiteral("data:image/png;base64,([A-Za-z0-9+/=]+)"));
    // Rows of the picture covered by the bands decoded so far, which is also the picture row where
    // the next band starts.
    int decodedRows = 0;
    for (auto it = embedded.globalMatch(QString::fromUtf8(back.svg)); it.hasNext();) {
        const QImage band = QImage::fromData(QByteArray::fromBase64(it.next().captured(1).toLatin1()), "PNG")
                                .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(band.width(), 1200);
        // Every row is compared but only every 97th column: 13 pixels a row catch a shifted or
        // misplaced band at little cost.
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); x += 97)
                QCOMPARE(band.pixel(x, y), picture.pixel(x, decodedRows + y) | 0xff000000u);
        decodedRows += band.height();
    }
    // Also fails when the SVG holds no image, as the loop then never runs.
    QCOMPARE(decodedRows, 2000);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestRasterEmf)
#include "tst_rasteremf.moc"
