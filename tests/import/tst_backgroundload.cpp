// Loading the background drawing a record names: pictures of every format the program offers, a
// photograph's stored orientation, and the outside files that must not be read.
#include "import/BackgroundImage.h"

#include "PdfSamples.h"
#include "PictureBytes.h"

#include "tests/support/cpu_time.h"
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using tarvelo::BackgroundImageState;

Q_DECLARE_METATYPE(BackgroundImageState)

namespace {

// Red in the left half, blue in the right: where the halves land shows the orientation.
QImage halves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

bool reddish(QRgb c) {
    return qRed(c) > 180 && qBlue(c) < 80;
}

bool bluish(QRgb c) {
    return qBlue(c) > 180 && qRed(c) < 80;
}

BackgroundImageState named(const QString &file) {
    BackgroundImageState state;
    state.file = file;
    return state;
}

} // namespace

class TestBackgroundLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void picturesOfEveryFormat_data();
    void picturesOfEveryFormat();
    void photographComesUpright();
    void refusals_data();
    void refusals();
    void pipeAndDeviceRefusedAtOnce();
    void scanLargerThanTheReadersOwnLimit();
    void picturesLargerThanTheirHeaders_data();
    void picturesLargerThanTheirHeaders();
    void decodedPixelsAreCountedWhateverTheHeaderSaid_data();
    void decodedPixelsAreCountedWhateverTheHeaderSaid();
    void pdfPageRenderedAtTheRecordsDpi();

private:
    QTemporaryDir dir;
};

void TestBackgroundLoad::picturesOfEveryFormat_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << QByteArray("png") << "a.png";
    QTest::newRow("JPEG") << QByteArray("jpeg") << "b.jpg";
    QTest::newRow("BMP") << QByteArray("bmp") << "c.bmp";
    QTest::newRow("TIFF") << QByteArray("tiff") << "d.tif";
    // The reader decides by the content, not by the name.
    QTest::newRow("PNG named .jpg") << QByteArray("png") << "e.jpg";
}

void TestBackgroundLoad::picturesOfEveryFormat() {
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    if (!QImageWriter::supportedImageFormats().contains(format))
        QSKIP("This Qt has no writer for the format (install qt6-image-formats-plugins).");
    const QString path = dir.filePath(name);
    QImageWriter writer(path, format);
    QVERIFY2(writer.write(halves(64, 32)), qPrintable(writer.errorString()));
    QString error = QStringLiteral("untouched");
    const QImage image = tarvelo::loadBackgroundImage(named(path), &error);
    QVERIFY(!image.isNull());
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(image.size(), QSize(64, 32));
    QVERIFY(reddish(image.pixel(8, 16)));
    QVERIFY(bluish(image.pixel(56, 16)));
}

void TestBackgroundLoad::photographComesUpright() {
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QImageWriter writer(path, "jpeg");
    // Stored as taken, with the camera's note to turn it a quarter clockwise when shown.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY(writer.write(halves(64, 32)));
    const QImage image = tarvelo::loadBackgroundImage(named(path));
    QCOMPARE(image.size(), QSize(32, 64));
    // Turned clockwise, the left (red) half is on top.
    QVERIFY(reddish(image.pixel(16, 8)));
    QVERIFY(bluish(image.pixel(16, 56)));
}

void TestBackgroundLoad::refusals_data() {
    QTest::addColumn<BackgroundImageState>("state");
    QTest::addColumn<QString>("reason"); // the whole reason, or its start ending in ": "
    const QString missing = dir.filePath(QStringLiteral("gone/section.png"));
    QTest::newRow("no file") << BackgroundImageState() << "No background image.";
    QTest::newRow("missing") << named(missing) << "The background image is not where the project says: " + missing;
    BackgroundImageState besideToo = named(missing);
    besideToo.fileBesideProject = QStringLiteral("/elsewhere/section.png");
    QTest::newRow("missing beside the project too")
        << besideToo
        << "The background image is not where the project says: " + missing +
               " (nor beside the project: /elsewhere/section.png)";

    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    QDir().mkpath(folder);
    QTest::newRow("a folder") << named(folder) << "Cannot read " + folder + ": it is not a regular file";

    const QString large = dir.filePath(QStringLiteral("large.png"));
    QFile sparse(large);
    if (sparse.open(QIODevice::WriteOnly))
        sparse.resize(tarvelo::kMaxBackgroundBytes + 1);
    sparse.close();
    QTest::newRow("over 256 MB") << named(large) << "Cannot read " + large + ": it is larger than 256 MB";

    const QString justRight = dir.filePath(QStringLiteral("zeros.png"));
    QFile exact(justRight);
    if (exact.open(QIODevice::WriteOnly))
        exact.resize(tarvelo::kMaxBackgroundBytes);
    exact.close();
    QTest::newRow("256 MB exactly is read, and is no picture") << named(justRight) << "Cannot read " + justRight + ": ";

    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile notes(text);
    if (notes.open(QIODevice::WriteOnly))
        notes.write("these are notes, not a picture\n");
    notes.close();
    QTest::newRow("not a picture") << named(text) << "Cannot read " + text + ": ";

    // 35 bytes of GIF declaring 9728 x 14080 pixels: refused on its header, before a gigabyte is decoded.
    const QString huge = QStringLiteral(TARVELO_TEST_DATA "/import/huge.gif");
    QTest::newRow("more pixels than a drawing may have")
        << named(huge)
        << "Cannot read " + huge +
               ": the picture is 9728 x 14080 pixels, more than the 80 million a background drawing may have. Save "
               "it at a lower resolution and open that.";
}

void TestBackgroundLoad::refusals() {
    QFETCH(BackgroundImageState, state);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(tarvelo::loadBackgroundImage(state, &error).isNull());
    if (reason.endsWith(QStringLiteral(": "))) {
        QVERIFY2(error.startsWith(reason) && error.size() > reason.size(), qPrintable(error));
    } else {
        QCOMPARE(error, reason);
    }
}

void TestBackgroundLoad::pipeAndDeviceRefusedAtOnce() {
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("zero.jpg"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), link));
    const test_support::ThreadCpuStopwatch spent;
    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), link}) {
        QString error;
        QVERIFY(tarvelo::loadBackgroundImage(named(path), &error).isNull());
        QCOMPARE(error, QStringLiteral("Cannot read %1: it is not a regular file").arg(path));
    }
    // Read, the pipe would wait for a writer (the test would not return) and the device never end
    // (CPU time would pile up).
    QVERIFY(spent.seconds() < 2.0);
}

void TestBackgroundLoad::scanLargerThanTheReadersOwnLimit() {
    // 6000 x 6000 pixels are 144 MB decoded, over the image reader's default of 128 MB.
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    {
        QImage scan(6000, 6000, QImage::Format_RGB32);
        QVERIFY(!scan.isNull());
        scan.fill(Qt::white);
        scan.setPixel(5999, 5999, qRgb(0, 0, 0));
        QImageWriter writer(path, "png");
        writer.setCompression(1);
        QVERIFY(writer.write(scan));
    }
    QString error;
    const QImage image = tarvelo::loadBackgroundImage(named(path), &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), QSize(6000, 6000));
    QCOMPARE(image.pixel(5999, 5999), qRgb(0, 0, 0));
}

// A header may declare a small picture whose data makes a large one: refused as the decoder
// allocates it, before any of its 144 million pixels is decoded (more than half a gigabyte each),
// and at every load, since the file is decoded anew. Pictures whose header tells the truth read.
void TestBackgroundLoad::picturesLargerThanTheirHeaders_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("read"); // invalid: refused as larger than its header says
    QTest::addColumn<QString>("declared");
    using namespace picture_bytes;
    QTest::newRow("GIF of a 12000 x 12000 screen around a 1 x 1 frame")
        << gif(12000, 12000, 1, 1) << QSize() << QStringLiteral("1 x 1 pixels");
    QTest::newRow("icon saying 16 x 16, holding a 12000 x 12000 PNG")
        << icon(16, 16, png(12000, 12000, 1)) << QSize() << QStringLiteral("16 x 16 pixels");
    QTest::newRow("GIF whose screen is its frame") << gif(40, 20, 40, 20) << QSize(40, 20) << QString();
    QTest::newRow("icon holding a PNG of its own size") << icon(16, 16, png(16, 16)) << QSize(16, 16) << QString();
}

void TestBackgroundLoad::picturesLargerThanTheirHeaders() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, read);
    QFETCH(QString, declared);
    const QString path = dir.filePath(QStringLiteral("drawing"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    for (int load = 0; load < 2; ++load) {
        QString error;
        const QImage image = tarvelo::loadBackgroundImage(named(path), &error);
        if (read.isValid()) {
            QVERIFY2(!image.isNull(), qPrintable(error));
            QCOMPARE(image.size(), read);
            continue;
        }
        QVERIFY(image.isNull());
        QCOMPARE(error, QStringLiteral("Cannot read %1: it holds a larger picture than its header says (%2): decoding "
                                       "it would take more memory than the 80 million pixels a background drawing "
                                       "may have. Save it at a lower resolution and open that.")
                            .arg(path, declared));
    }
}

// The pixels are counted again once decoded. The reader's allocation limit is whole mebibytes,
// so a cap just below a picture's pixels lets its allocation through: a GIF whose screen of 2100 x
// 2100 pixels is larger than its header's 1 x 1 frame decodes, and is refused on what it decoded.
void TestBackgroundLoad::decodedPixelsAreCountedWhateverTheHeaderSaid_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // empty: read
    using namespace picture_bytes;
    const QString tooMany = QStringLiteral("the picture is %1 pixels, more than the 4400000 a background drawing "
                                           "may have. Save it at a lower resolution and open that.");
    QTest::newRow("GIF of a 2100 x 2100 screen around a 1 x 1 frame")
        << gif(2100, 2100, 1, 1) << tooMany.arg("2100 x 2100");
    QTest::newRow("GIF of a 2100 x 2095 screen") << gif(2100, 2095, 1, 1) << QString();
    QTest::newRow("PNG saying 2100 x 2100") << png(2100, 2100, 1) << tooMany.arg("2100 x 2100");
}

void TestBackgroundLoad::decodedPixelsAreCountedWhateverTheHeaderSaid() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString given;
    const QImage image = tarvelo::decodePicture(bytes, 4400000, &given);
    QCOMPARE(given, reason);
    QCOMPARE(image.isNull(), !reason.isEmpty());
}

void TestBackgroundLoad::pdfPageRenderedAtTheRecordsDpi() {
    const QString path = dir.filePath(QStringLiteral("plan.PDF"));
    QVERIFY(pdf_test::writeFile(path, pdf_test::onePagePdf("2 w 0 0 m 200 100 l S")));
    BackgroundImageState state = named(path);
    state.dpi = 144;
    QString error;
    const QImage image = tarvelo::loadBackgroundImage(state, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    // 200 x 100 points at twice 72 dpi.
    QCOMPARE(image.size(), QSize(400, 200));
    QVERIFY(qGray(image.pixel(200, 100)) < 128);
    QVERIFY(qGray(image.pixel(300, 20)) > 200);

    state.page = 1;
    QVERIFY(tarvelo::loadBackgroundImage(state, &error).isNull());
    QCOMPARE(error, QStringLiteral("%1 has 1 page(s); page 2 is not one of them.").arg(path));
    // A report made now still reports the fit; only the drawing is missing.
    state.calibrated = true;
    state.points = {{0, 0, 0.0, 0.0}, {400, 0, 10.0, 0.0}};
    QCOMPARE(tarvelo::backgroundReportLine(state, error),
             QStringLiteral("Background drawing (not printed): plan.PDF, page 2 at 144 dpi (not found when this report "
                            "was made); placed by one scale, x increasing to the right from 2 point(s), max residual "
                            "0.0000 m, rms 0.0000 m (the minimum number of points: nothing checks it)"));
}

QTEST_GUILESS_MAIN(TestBackgroundLoad)
#include "tst_backgroundload.moc"
