// PDF pages: sizes, limits and messages of rendering, the line segments offered for snapping (on
// hand-made pages whose every path operator is known, on pages of cairo and QPdfWriter, checked
// against our render and poppler's), opening failures, the rotated and cropped copy, and two
// threads at once.
#include "import/PdfPage.h"

#include "PdfSamples.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace pdf_test;

// Writes small PDFs into one temporary folder, reads them back through the page functions, and
// compares line ends, image sizes, pixels and messages with values worked out by hand. Most tests
// are data-driven: a method ending in _data fills the rows and its namesake runs once for each.
// describe makes segments comparable as text, and darkNear ties offered lines to the rendered
// picture. Some file names are reused between rows and tests, so each test writes its input before
// reading it. Where qpdf, Python with cairo or pdftoppm cannot do its step, the test fails instead
// of skipping.
Q_DECLARE_METATYPE(QList<QLineF>)

namespace {

// Segments as a comparable text, each rounded to 1/1000 pixel.
QStringList describe(const QList<QLineF> &lines) {
    // Order and direction both count: a segment listed from its other end gives a different text.
    // Text also makes a failed comparison readable.
    QStringList out;
    for (const QLineF &l : lines)
        out << QString::asprintf("(%.3f,%.3f)-(%.3f,%.3f)", l.x1(), l.y1(), l.x2(), l.y2());
    return out;
}

// Consecutive segments through the points.
QList<QLineF> polyline(const QList<QPointF> &points) {
    QList<QLineF> out;
    // Starts at 1 because each step looks back one point: n points give n - 1 segments, and fewer
    // than two give none.
    for (qsizetype i = 1; i < points.size(); ++i)
        out << QLineF(points[i - 1], points[i]);
    return out;
}

// Looks at a square of 2 * reach + 1 pixels a side, 3 x 3 by default, around the pixel holding p.
// Positions outside the image are skipped, so a line on the bottom edge, at y = 100 of a 100-pixel
// image, is still found in row 99.
bool darkNear(const QImage &image, QPointF p, int reach = 1) {
    // Rounds down rather than towards zero, so that -0.5 belongs to pixel -1 and not to pixel 0.
    const int cx = int(std::floor(p.x())), cy = int(std::floor(p.y()));
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

// The folder and write stand outside the slots section, which keeps Qt Test from running the
// helper as a test.
class TestPdfPage : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Ends the whole run on failure: the QVERIFY macros leave with a plain return, which a
    // function returning a path cannot use.
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir_.filePath(name);
        if (!writeFile(path, bytes))
            qFatal("cannot write a test file");
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void supportIsAvailable() { QVERIFY(tarvelo::pdfSupportAvailable()); }

    // The page is 200 x 100 points; at 72 dpi an image point is (x, 100 - y).
    void linesOfHandMadePaths_data() {
        // The first entry of extra becomes object 5 of the file, which is why the form row refers
        // to 5 0 R. The expected segments are in image pixels with y running down.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("resources");
        QTest::addColumn<QList<QByteArray>>("extra");
        QTest::addColumn<QList<QLineF>>("expected");
        QTest::addColumn<int>("letterStrokes");

        // A move-to from far away, then eight (or seven) strokes of one point and the rest long.
        QByteArray eight = "100 50 m";
        // Eight lines of one point, from x = 100 to 108. With the long line to 150 that makes nine
        // lines, and the move counts as the tenth segment.
        for (int i = 1; i <= 8; ++i)
            eight += " " + QByteArray::number(100 + i) + " 50 l";
        eight += " 150 50 l S";
        // Eight short out of ten marks the path as lettering: all ten are counted in
        // letterStrokes, and even the long line of 42 points is withheld.
        QTest::newRow("eight of ten segments short: lettering")
            << eight << QByteArray("<< >>") << QList<QByteArray>{} << QList<QLineF>{} << 10;
        QByteArray seven = "100 50 m";
        QList<QPointF> sevenPoints{{100, 50}};
        for (int i = 1; i <= 7; ++i) {
            seven += " " + QByteArray::number(100 + i) + " 50 l";
            sevenPoints << QPointF(100 + i, 50);
        }
        // Two long lines here, of 23 and 20 points, keep the total at ten with the move. Only the
        // short share differs from the row above, so the two rows pin the threshold between 7 and
        // 8 in ten.
        seven += " 130 50 l 150 50 l S";
        sevenPoints << QPointF(130, 50) << QPointF(150, 50);
        // The points were collected in page coordinates, y up; the loop below turns each into
        // image coordinates, so y = 50 stays 50 on this page.
        QList<QLineF> sevenLines = polyline(sevenPoints);
        for (QLineF &l : sevenLines)
            l = QLineF(l.x1(), 100 - l.y1(), l.x2(), 100 - l.y2());
        QTest::newRow("seven of ten segments short: kept")
            << seven << QByteArray("<< >>") << QList<QByteArray>{} << sevenLines << 0;
        // Everything in this path is short, yet it is kept: the share of short segments alone does
        // not make lettering when a path has so few.
        QTest::newRow("a path of two short segments is kept")
            << QByteArray("0.5 0.5 m 1 0.5 l S") << QByteArray("<< >>") << QList<QByteArray>{}
            << QList<QLineF>{{0.5, 99.5, 1, 99.5}} << 0;
        // The h operator supplies the third side, from (10, 60) back to the start (10, 10), which
        // is (10, 40) to (10, 90) in the image.
        QTest::newRow("closed triangle: three segments")
            << QByteArray("10 10 m 60 10 l 10 60 l h S") << QByteArray("<< >>") << QList<QByteArray>{}
            << QList<QLineF>{{10, 90, 60, 90}, {60, 90, 10, 40}, {10, 40, 10, 90}} << 0;
        QTest::newRow("curves give no segments") << QByteArray("10 10 m 20 30 40 30 50 10 c 60 30 70 30 80 10 c S")
                                                 << QByteArray("<< >>") << QList<QByteArray>{} << QList<QLineF>{} << 0;
        // The curve itself is not offered but must still move the current point to (50, 10);
        // otherwise the line would start at (10, 10).
        QTest::newRow("a line after a curve starts at the curve's end")
            << QByteArray("10 10 m 20 30 40 30 50 10 c 90 10 l S") << QByteArray("<< >>") << QList<QByteArray>{}
            << QList<QLineF>{{50, 90, 90, 90}} << 0;
        // These two operators take four numbers instead of six, and in both the last pair is the
        // end point. The line must therefore start at (70, 20), which is (70, 80) in the image.
        QTest::newRow("v and y curves end where the line starts")
            << QByteArray("10 10 m 40 30 50 10 v 60 30 70 20 y 90 20 l S") << QByteArray("<< >>") << QList<QByteArray>{}
            << QList<QLineF>{{70, 80, 90, 80}} << 0;
        // The sides run from the given corner to the right, up, left and back down. A filled path
        // gives lines just as a stroked one does.
        QTest::newRow("rectangle: four sides")
            << QByteArray("20 10 100 50 re f") << QByteArray("<< >>") << QList<QByteArray>{}
            << QList<QLineF>{{20, 90, 120, 90}, {120, 90, 120, 40}, {120, 40, 20, 40}, {20, 40, 20, 90}} << 0;
        // The clip rectangle is ended by n without painting, so its sides would be lines nobody
        // sees on the page.
        QTest::newRow("a path that only clips is no line")
            << QByteArray("0 0 200 100 re W n 10 10 m 90 10 l S") << QByteArray("<< >>") << QList<QByteArray>{}
            << QList<QLineF>{{10, 90, 90, 90}} << 0;
        QTest::newRow("close-and-stroke closes")
            << QByteArray("10 10 m 50 10 l 50 50 l s") << QByteArray("<< >>") << QList<QByteArray>{}
            << QList<QLineF>{{10, 90, 50, 90}, {50, 90, 50, 50}, {50, 50, 10, 90}} << 0;
        // The matrix maps x to 2x + 10 and y to 2y + 5: (10, 10) becomes (30, 25), which is y = 75
        // in the image. After Q the second path is read unscaled, so its y = 80 gives 20.
        QTest::newRow("the matrix of each path, restored by Q")
            << QByteArray("q 2 0 0 2 10 5 cm 10 10 m 40 10 l S Q 10 80 m 20 80 l S") << QByteArray("<< >>")
            << QList<QByteArray>{} << QList<QLineF>{{30, 75, 90, 75}, {10, 20, 20, 20}} << 0;
        // Four scalings of 1e12 multiply to 1e48, past the largest single-precision number of
        // about 3.4e38. The line after Q shows that one bad segment does not spoil the rest of the
        // page.
        QTest::newRow("a segment beyond single precision is dropped")
            << QByteArray("q 1000000000000.0 0 0 1 0 0 cm 1000000000000.0 0 0 1 0 0 cm 1000000000000.0 0 0 1 0 0 cm "
                          "1000000000000.0 0 0 1 0 0 cm 0 10 m 100000000.0 10 l S Q 10 50 m 20 50 l S")
            << QByteArray("<< >>") << QList<QByteArray>{} << QList<QLineF>{{10, 50, 20, 50}} << 0;
        // The form's diagonal is missing from the expected list, while the page's own line after
        // it is still found.
        QTest::newRow("a form is not entered")
            << QByteArray("q /F1 Do Q 10 50 m 190 50 l S") << QByteArray("<< /XObject << /F1 5 0 R >> >>")
            << QList<QByteArray>{stream("/Type /XObject /Subtype /Form /BBox [0 0 200 100]", "5 5 m 195 95 l S")}
            << QList<QLineF>{{10, 50, 190, 50}} << 0;
        // Four strokes: one wholly left of the page, one crossing the left edge, one to the right
        // and one above. The crossing one keeps its start at x = -50 instead of being cut at 0.
        QTest::newRow("a segment left of the page is dropped, one crossing the edge kept whole")
            << QByteArray("-50 10 m -10 10 l S -50 20 m 30 20 l S 250 20 m 210 30 l S 10 150 m 20 120 l S")
            << QByteArray("<< >>") << QList<QByteArray>{} << QList<QLineF>{{-50, 80, 30, 80}} << 0;
    }
    void linesOfHandMadePaths() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, resources);
        QFETCH(QList<QByteArray>, extra);
        QFETCH(QList<QLineF>, expected);
        QFETCH(int, letterStrokes);
        const QString path = write("paths.pdf", onePagePdf(content, {}, {}, resources, extra));
        // A preset word shows that success leaves the error text alone; an empty string would not
        // reveal a call that clears it.
        QString error = "untouched";
        const tarvelo::PdfPageLines got = tarvelo::pdfPageLines(path, 0, 72, &error);
        QCOMPARE(error, QString("untouched"));
        QCOMPARE(describe(got.lines), describe(expected));
        QCOMPARE(got.letterStrokes, letterStrokes);
    }

    // A form's drawing is rendered even though its paths are not offered as lines.
    void formIsRenderedButNotEntered() {
        // The stroke is 4 points wide around y = 50, so it covers rows 48 to 52. The check at row
        // 20 rules out a picture that is dark all over.
        const QString path =
            write("form.pdf",
                  onePagePdf("q /F1 Do Q", {}, {}, "<< /XObject << /F1 5 0 R >> >>",
                             {stream("/Type /XObject /Subtype /Form /BBox [0 0 200 100]", "4 w 0 50 m 200 50 l S")}));
        const QImage image = tarvelo::renderPdfPage(path, 0, 72);
        QCOMPARE(image.size(), QSize(200, 100));
        QVERIFY(darkNear(image, {100, 50}));
        QVERIFY(!darkNear(image, {100, 20}));
        QVERIFY(tarvelo::pdfPageLines(path, 0, 72).lines.isEmpty());
    }

    // Annotations are drawn with the page; their paths are not the page's own content.
    void annotationsAreDrawnButGiveNoLines() {
        // The form's 60 x 60 box fits the annotation's rectangle without scaling. Its stroke, 6
        // wide around x = 3, covers x = 20 to 26 on the page, so pixel 23 is the middle of the
        // left side and (50, 50) is the hollow centre.
        const QString path =
            write("annotated.pdf",
                  onePagePdf("", "/Annots [5 0 R]", {}, "<< >>",
                             {"<< /Type /Annot /Subtype /Square /Rect [20 20 80 80] /F 4 "
                              "/AP << /N 6 0 R >> >>",
                              stream("/Type /XObject /Subtype /Form /BBox [0 0 60 60]", "6 w 3 3 54 54 re S")}));
        const QImage image = tarvelo::renderPdfPage(path, 0, 72);
        QVERIFY(darkNear(image, {23, 50}));
        QVERIFY(!darkNear(image, {50, 50}));
        QVERIFY(tarvelo::pdfPageLines(path, 0, 72).lines.isEmpty());
    }

    // The rotation and crop box of the page dictionary (or inherited from the page tree) turn and
    // cut both the render and the lines alike; a thick stroke's line lies on its dark pixels.
    void rotationAndCrop_data() {
        QTest::addColumn<QByteArray>("pageEntries");
        QTest::addColumn<QByteArray>("pagesEntries");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QLineF>("expected"); // the stroke from page (0, 0) to (40, 0) at 72 dpi
        QTest::newRow("0") << QByteArray() << QByteArray() << QSize(200, 100) << QLineF(0, 100, 40, 100);
        // The page's lower-left corner goes to the image's top-left corner.
        QTest::newRow("90") << QByteArray("/Rotate 90") << QByteArray() << QSize(100, 200) << QLineF(0, 0, 0, 40);
        // A half turn sends (x, y) of the page to (200 - x, y) in the image, so x = 0 and 40
        // become 200 and 160 along the top edge.
        QTest::newRow("180") << QByteArray("/Rotate 180") << QByteArray() << QSize(200, 100) << QLineF(200, 0, 160, 0);
        QTest::newRow("270") << QByteArray("/Rotate 270") << QByteArray() << QSize(100, 200)
                             << QLineF(100, 200, 100, 160);
        QTest::newRow("-90 is 270") << QByteArray("/Rotate -90") << QByteArray() << QSize(100, 200)
                                    << QLineF(100, 200, 100, 160);
        QTest::newRow("450 is 90") << QByteArray("/Rotate 450") << QByteArray() << QSize(100, 200)
                                   << QLineF(0, 0, 0, 40);
        QTest::newRow("inherited 90 and media box") << QByteArray() << QByteArray("/Rotate 90 /MediaBox [0 0 200 100]")
                                                    << QSize(100, 200) << QLineF(0, 0, 0, 40);
        // The part of the crop box outside the media box is cut away: -20 -10 150 80 becomes 0 0
        // 150 80. The height of 80 then puts page y = 0 at image y = 80.
        QTest::newRow("crop box") << QByteArray("/CropBox [-20 -10 150 80]") << QByteArray() << QSize(150, 80)
                                  << QLineF(0, 80, 40, 80);
        QTest::newRow("inherited crop box, turned 90")
            << QByteArray("/Rotate 90") << QByteArray("/CropBox [-20 -10 150 80]") << QSize(80, 150)
            << QLineF(0, 0, 0, 40);
        // Sorted and cut to the media box, the corners give 10 0 150 80, or 140 x 80 before the
        // turn. The stroke starts 10 points outside the crop, so its first end lies at y = 150,
        // below the 140-pixel image, and its second at 140 - 30 = 110.
        QTest::newRow("crop box with its corners swapped, turned 270")
            << QByteArray("/Rotate 270 /CropBox [150 80 10 -10]") << QByteArray() << QSize(80, 140)
            << QLineF(80, 150, 80, 110);
        // The two boxes share no area, so cutting one by the other would leave an empty page.
        QTest::newRow("crop box outside the media box: the media box")
            << QByteArray("/CropBox [300 300 400 400]") << QByteArray() << QSize(200, 100) << QLineF(0, 100, 40, 100);
    }
    void rotationAndCrop() {
        QFETCH(QByteArray, pageEntries);
        QFETCH(QByteArray, pagesEntries);
        QFETCH(QSize, imageSize);
        QFETCH(QLineF, expected);
        // The thick stroke along the bottom edge shows inside the page only as its upper half;
        // the second one lies wholly inside.
        const QString path =
            write("turned.pdf", onePagePdf("6 w 0 0 m 40 0 l S 20 30 m 120 30 l S", pageEntries, pagesEntries));
        QSizeF pageSize;
        const QImage image = tarvelo::renderPdfPage(path, 0, 72, nullptr, &pageSize);
        QCOMPARE(image.size(), imageSize);
        // At 72 dpi points and pixels are equal in number, so this also shows that the reported
        // size is the one after cropping and turning.
        QCOMPARE(pageSize, QSizeF(imageSize));
        const tarvelo::PdfPageLines lines = tarvelo::pdfPageLines(path, 0, 72);
        QCOMPARE(lines.lines.size(), 2);
        QCOMPARE(describe({lines.lines[0]}), describe({expected}));
        // Only the first line is compared with the row's numbers. This one is checked against the
        // picture, which proves that render and lines went through the same turn and crop.
        const QLineF inside = lines.lines[1];
        for (double t : {0.1, 0.5, 0.9})
            QVERIFY2(darkNear(image, inside.pointAt(t)), qPrintable(describe({inside}).join("")));
        // At another dpi everything scales by dpi / 72.
        const tarvelo::PdfPageLines twice = tarvelo::pdfPageLines(path, 0, 144);
        QCOMPARE(describe(twice.lines),
                 describe({QLineF(expected.p1() * 2, expected.p2() * 2), QLineF(inside.p1() * 2, inside.p2() * 2)}));
        // All page sizes in the rows are whole points, so doubling the dpi doubles the pixels
        // exactly, with no rounding in between.
        QCOMPARE(tarvelo::renderPdfPage(path, 0, 144).size(), imageSize * 2);
    }

    void renderSizeAndLimits_data() {
        QTest::addColumn<QByteArray>("mediaBox");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QSize>("imageSize"); // empty: refused
        QTest::addColumn<QString>("message");
        const QByteArray a4 = "/MediaBox [0 0 595 842]";
        const QByteArray a0 = "/MediaBox [0 0 2384 3370]";
        // 595 * 200 / 72 is 1652.8 and 842 * 200 / 72 is 2338.9, each rounded to the nearest
        // pixel.
        QTest::newRow("A4 at 200 dpi") << a4 << 200.0 << QSize(1653, 2339) << QString();
        QTest::newRow("A4 at 72 dpi: a pixel a point") << a4 << 72.0 << QSize(595, 842) << QString();
        QTest::newRow("A4 turned at 72 dpi") << a4 + " /Rotate 90" << 72.0 << QSize(842, 595) << QString();
        // 100.5 becomes 101 and 0.5 becomes 1. Rounding halves to even would give 100 and 0, and
        // the page would be refused.
        QTest::newRow("halves away from zero")
            << QByteArray("/MediaBox [0 0 100.5 0.5]") << 72.0 << QSize(101, 1) << QString();
        QTest::newRow("A0 at 1200 dpi: both sides too long")
            << a0 << 1200.0 << QSize()
            << "Page 1 at 1200 dpi would be 39733 x 56167 pixels, too large. Choose a lower resolution.";
        // Both sides are well under 30000 here, so it is the area of about 158.7 million pixels
        // that is refused. The 300 dpi row, with about 139.5 million, must still be drawn.
        QTest::newRow("A0 at 320 dpi: too many pixels")
            << a0 << 320.0 << QSize()
            << "Page 1 at 320 dpi would be 10596 x 14978 pixels, too large. Choose a lower resolution.";
        QTest::newRow("A0 at 300 dpi") << a0 << 300.0 << QSize(9933, 14042) << QString();
        // The longest side allowed; the next row is one pixel over. The height of 10 keeps the
        // area small, so that only the side decides.
        QTest::newRow("a side of 30000 pixels")
            << QByteArray("/MediaBox [0 0 30000 10]") << 72.0 << QSize(30000, 10) << QString();
        QTest::newRow("a side of 30001 pixels")
            << QByteArray("/MediaBox [0 0 30001 10]") << 72.0 << QSize()
            << "Page 1 at 72 dpi would be 30001 x 10 pixels, too large. Choose a lower resolution.";
        // 0.4 rounds to 0 pixels, an image that cannot exist. It is refused with the same sentence
        // as a page that is too large.
        QTest::newRow("less than a pixel")
            << QByteArray("/MediaBox [0 0 0.4 50]") << 72.0 << QSize()
            << "Page 1 at 72 dpi would be 0 x 50 pixels, too large. Choose a lower resolution.";
        // The dpi must appear with its fraction: 1234 or 1235 in the sentence would not match what
        // the user entered.
        QTest::newRow("fractional dpi in the message")
            << a0 << 1234.5 << QSize()
            << "Page 1 at 1234.5 dpi would be 40876 x 57781 pixels, too large. Choose a lower resolution.";
    }
    void renderSizeAndLimits() {
        QFETCH(QByteArray, mediaBox);
        QFETCH(double, dpi);
        QFETCH(QSize, imageSize);
        QFETCH(QString, message);
        const QString path = write("size.pdf", onePagePdf("", mediaBox));
        QString error = "untouched";
        QSizeF pageSize;
        const QImage image = tarvelo::renderPdfPage(path, 0, dpi, &error, &pageSize);
        QVERIFY(pageSize.isValid()); // also when refused
        // Refused rows carry a default QSize, whose sides are -1 and which therefore counts as
        // empty.
        if (imageSize.isEmpty()) {
            QVERIFY(image.isNull());
            QCOMPARE(error, message);
            return;
        }
        QCOMPARE(error, QString("untouched"));
        QCOMPARE(image.size(), imageSize);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // The page has no content, so its middle must show white paper and not whatever the image
        // memory held.
        QCOMPARE(image.pixel(imageSize.width() / 2, imageSize.height() / 2), qRgb(255, 255, 255));
    }

    void pageSizeInPoints() {
        // The size reported is that of the turned page, so the width and height of the media box
        // come back exchanged.
        const QString path = write("a4.pdf", onePagePdf("", "/MediaBox [0 0 595 842] /Rotate 90"));
        QSizeF size;
        QVERIFY(!tarvelo::renderPdfPage(path, 0, 72, nullptr, &size).isNull());
        QCOMPARE(size, QSizeF(842, 595));
    }

    void badArguments_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QString>("renderMessage");
        QTest::addColumn<QString>("linesMessage");
        const QString dpiMessage = "The resolution must be a positive number of dpi.";
        QTest::newRow("dpi 0") << 0 << 0.0 << dpiMessage << dpiMessage;
        QTest::newRow("negative dpi") << 0 << -72.0 << dpiMessage << dpiMessage;
        QTest::newRow("infinite dpi") << 0 << std::numeric_limits<double>::infinity() << dpiMessage << dpiMessage;
        // Comparisons with a NaN are false, so a plain test for dpi <= 0 would let it through.
        QTest::newRow("dpi not a number") << 0 << std::numeric_limits<double>::quiet_NaN() << dpiMessage << dpiMessage;
        // Pages are counted from 0 in the call and from 1 in the message, so -1 is reported as
        // page 0.
        QTest::newRow("page -1") << -1 << 72.0 << "%1 has 2 page(s); page 0 is not one of them."
                                 << "Page 0 is not in %1.";
        QTest::newRow("page = page count") << 2 << 72.0 << "%1 has 2 page(s); page 3 is not one of them."
                                           << "Page 3 is not in %1.";
        // The page number shown is one more than the largest int, so the message has to be
        // computed in a wider type or it would overflow.
        QTest::newRow("largest page number")
            << std::numeric_limits<int>::max() << 72.0 << "%1 has 2 page(s); page 2147483648 is not one of them."
            << "Page 2147483648 is not in %1.";
    }
    void badArguments() {
        QFETCH(int, page);
        QFETCH(double, dpi);
        QFETCH(QString, renderMessage);
        QFETCH(QString, linesMessage);
        // Both pages take their media box from the page tree node, so the file is sound and each
        // failure below comes from the arguments.
        const QByteArray twoPages = buildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                              "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 99 99] >>",
                                              "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>"});
        // A path with a per-cent sign and a digit shows as it is in the message.
        const QString path = write("two %2 pages.pdf", twoPages);
        QCOMPARE(tarvelo::pdfPageCount(path), 2);
        QString error;
        QVERIFY(tarvelo::renderPdfPage(path, page, dpi, &error).isNull());
        // Filling the expected text with replace keeps the %2 of the file name. A message built by
        // chained arg calls would put the page count there instead.
        QCOMPARE(error, QString(renderMessage).replace("%1", path));
        error.clear();
        tarvelo::PdfPageLines lines = tarvelo::pdfPageLines(path, page, dpi, &error);
        QVERIFY(lines.lines.isEmpty());
        QCOMPARE(error, QString(linesMessage).replace("%1", path));
    }

    void openingFailures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // %1: the path
        // No branch of the test creates this file. The end of the sentence is the system's own
        // text for the error, unlike the rows below, which describe the content.
        QTest::newRow("no such file") << "missing.pdf"
                                      << "Cannot read %1: No such file or directory";
        QTest::newRow("empty file") << "empty.pdf"
                                    << "Cannot open %1: it is not a PDF, or it is damaged";
        QTest::newRow("a picture named .pdf") << "picture.pdf"
                                              << "Cannot open %1: it is not a PDF, or it is damaged";
        QTest::newRow("unknown security handler") << "handler.pdf"
                                                  << "Cannot open %1: its security handler is not supported";
        QTest::newRow("password") << "password.pdf"
                                  << "Cannot open %1: it is protected by a password";
    }
    void openingFailures() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString path = dir_.filePath(file);
        if (file == "empty.pdf")
            write(file, {});
        if (file == "picture.pdf") {
            // The picture is saved with the format given by name, since the .pdf ending would not
            // lead Qt to write a PNG.
            QImage picture(20, 10, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(path, "PNG"));
        }
        if (file == "handler.pdf") {
            QByteArray pdf = onePagePdf("10 10 m 20 20 l S");
            // The entries go into the trailer, which follows the objects and the cross-reference
            // table, so the offsets stay right and the handler's name is the only obstacle.
            pdf.replace("/Root 1 0 R",
                        "/Root 1 0 R /Encrypt << /Filter /Unheard /V 1 /R 2 /O (0123456789abcdef0123456789abcdef) "
                        "/U (0123456789abcdef0123456789abcdef) /P -4 >> /ID [<00112233> <00112233>]");
            write(file, pdf);
        }
        if (file == "password.pdf") {
            const QString plain = write("plain.pdf", onePagePdf("10 10 m 20 20 l S"));
            QString reason;
            if (!runTool("qpdf", {"--encrypt", "secret", "owner", "256", "--", plain, path}, &reason))
                QFAIL(qPrintable(reason));
        }
        const QString expected = QString(message).replace("%1", path);
        QString error;
        // Each of the three calls opens the file for itself, and all must give the same sentence,
        // so the reason does not depend on which one is made first.
        QCOMPARE(tarvelo::pdfPageCount(path, &error), -1);
        QCOMPARE(error, expected);
        error.clear();
        QVERIFY(tarvelo::renderPdfPage(path, 0, 72, &error).isNull());
        QCOMPARE(error, expected);
        error.clear();
        QVERIFY(tarvelo::pdfPageLines(path, 0, 72, &error).lines.isEmpty());
        QCOMPARE(error, expected);
    }

    // Encrypted with an empty user password (only the owner's set): it opens like any other file.
    void emptyUserPasswordOpens() {
        const QString plain = write("plain.pdf", onePagePdf("10 10 m 20 20 l S"));
        const QString path = dir_.filePath("owner-only.pdf");
        QString reason;
        if (!runTool("qpdf", {"--encrypt", "", "owner", "256", "--", plain, path}, &reason))
            QFAIL(qPrintable(reason));
        // Makes sure that the file really is encrypted; otherwise the checks below would pass on a
        // plain copy and prove nothing.
        QVERIFY(readFile(path).contains("/Encrypt"));
        QCOMPARE(tarvelo::pdfPageCount(path), 1);
        QCOMPARE(describe(tarvelo::pdfPageLines(path, 0, 72).lines), describe({QLineF(10, 90, 20, 80)}));
    }

    // The page tree counts a page it does not hold.
    void missingPageCannotBeRead() {
        QByteArray pdf = onePagePdf("10 10 m 20 20 l S");
        // The replacement has the same length, so the cross-reference offsets stay valid and the
        // file opens without repair.
        pdf.replace("/Count 1", "/Count 2");
        const QString path = write("counted.pdf", pdf);
        QString error;
        const int count = tarvelo::pdfPageCount(path, &error);
        QVERIFY2(count == 2, qPrintable(error));
        // Index 1 is below the counted 2 and so passes the range check; the failure comes only
        // when the page is loaded, hence a different sentence from the one in badArguments.
        QVERIFY(tarvelo::renderPdfPage(path, 1, 72, &error).isNull());
        QCOMPARE(error, QString("Cannot read page 2: the page could not be read"));
        error.clear();
        QVERIFY(tarvelo::pdfPageLines(path, 1, 72, &error).lines.isEmpty());
        QCOMPARE(error, QString("Cannot read page 2: the page could not be read"));
    }

    // Bytes that another reader would take for another kind of document are read as PDF only.
    void otherDocumentKindsAreNotOpened() {
        const QString path = write("page.xhtml.pdf", "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/"
                                                     "xhtml\"><body><p>Not a PDF</p></body></html>");
        QString error;
        // The name ends in .pdf and the markup is well formed, so neither the ending nor a guess
        // from the content may decide how it is read.
        QCOMPARE(tarvelo::pdfPageCount(path, &error), -1);
        QCOMPARE(error, "Cannot open " + path + ": it is not a PDF, or it is damaged");
    }

    // A page drawn by cairo (y down in points): at 72 dpi its lines come back in cairo's own
    // coordinates; its text and curve give none.
    void cairoPage() {
        const QString path = dir_.filePath("cairo.pdf");
        const QByteArray script = "import cairo, sys\n"
                                  "s = cairo.PDFSurface(sys.argv[1], 300, 200)\n"
                                  "c = cairo.Context(s)\n"
                                  "c.set_line_width(2)\n"
                                  "c.rectangle(20, 30, 100, 50)\n"
                                  "c.stroke()\n"
                                  "c.move_to(150, 20)\n"
                                  "c.line_to(280, 180)\n"
                                  "c.line_to(150, 180)\n"
                                  "c.stroke()\n"
                                  "c.move_to(20, 150)\n"
                                  "c.curve_to(40, 100, 80, 100, 100, 150)\n"
                                  "c.stroke()\n"
                                  "c.select_font_face('DejaVu Sans')\n"
                                  "c.set_font_size(14)\n"
                                  "c.move_to(20, 190)\n"
                                  "c.show_text('Borehole BH-3')\n"
                                  "s.finish()\n";
        const QString scriptPath = write("cairo_page.py", script);
        QString reason;
        if (!runTool("/usr/bin/python3", {scriptPath, path}, &reason))
            QFAIL(qPrintable(reason));
        const tarvelo::PdfPageLines got = tarvelo::pdfPageLines(path, 0, 72);
        QStringList seen;
        for (const QLineF &l : got.lines) {
            // Direction-free, so that cairo's choice of where a rectangle starts does not matter.
            const QLineF d = (l.x1() < l.x2() || (l.x1() == l.x2() && l.y1() <= l.y2())) ? l : QLineF(l.p2(), l.p1());
            seen << describe({d});
        }
        // The order in which cairo writes the sides is not fixed here either, so both lists are
        // sorted. The expected segments are written left to right, or downwards when vertical, to
        // match the direction chosen in the loop.
        seen.sort();
        QStringList expected = describe({{20, 30, 120, 30},
                                         {120, 30, 120, 80},
                                         {20, 80, 120, 80},
                                         {20, 30, 20, 80},
                                         {150, 20, 280, 180},
                                         {150, 180, 280, 180}});
        expected.sort();
        QCOMPARE(seen, expected);
        QCOMPARE(tarvelo::renderPdfPage(path, 0, 72).size(), QSize(300, 200));
    }

    // A QPdfWriter page: its grid and polyline come out as lines that lie on dark pixels of our
    // render and of poppler's pdftoppm at the same dpi.
    void qtPageLinesLieOnDarkPixels() {
        const QString path = dir_.filePath("qt.pdf");
        writeQtPage(path);
        // Not a whole multiple of 72, so line ends fall between pixels and an error in scaling or
        // rounding would show.
        const double dpi = 100;
        QString error;
        const tarvelo::PdfPageLines got = tarvelo::pdfPageLines(path, 0, dpi, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Six grid columns, seven rows and the three sides of the ground line.
        QCOMPARE(got.lines.size(), 16);
        const double s = dpi / 72;
        // The first grid column runs from (50, 100) to (50, 700) in points, about (69.4, 138.9) to
        // (69.4, 972.2) in pixels. Only this one is checked by number; the others are checked
        // against the pictures.
        const QLineF firstColumn(50 * s, 100 * s, 50 * s, 700 * s);
        QVERIFY(std::any_of(got.lines.begin(), got.lines.end(), [&](const QLineF &l) {
            return QLineF(l.p1(), firstColumn.p1()).length() < 0.01 && QLineF(l.p2(), firstColumn.p2()).length() < 0.01;
        }));
        const QImage ours = tarvelo::renderPdfPage(path, 0, dpi, &error);
        QVERIFY2(!ours.isNull(), qPrintable(error));
        QString reason;
        // With -singlefile the output is named poppler.png, without a page number. The value after
        // -r must equal dpi, or the two pictures could not be compared point by point.
        if (!runTool("pdftoppm", {"-r", "100", "-png", "-singlefile", path, dir_.filePath("poppler")}, &reason))
            QFAIL(qPrintable(reason));
        const QImage poppler(dir_.filePath("poppler.png"));
        QVERIFY(!poppler.isNull());
        // One pixel of difference is allowed, since the two programs may round the page size
        // differently.
        QVERIFY(std::abs(ours.width() - poppler.width()) <= 1 && std::abs(ours.height() - poppler.height()) <= 1);
        for (const QLineF &line : got.lines)
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                const QPointF p = line.pointAt(t);
                QVERIFY2(darkNear(ours, p), qPrintable(QString("ours at %1, %2").arg(p.x()).arg(p.y())));
                QVERIFY2(darkNear(poppler, p), qPrintable(QString("poppler at %1, %2").arg(p.x()).arg(p.y())));
            }
        // And between the lines the page is white in both.
        QCOMPARE(qGray(ours.pixel(int(100 * s), int(150 * s))), 255);
        QCOMPARE(qGray(poppler.pixel(int(100 * s), int(150 * s))), 255);
    }

    void writeTestCopy_data() {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QLineF>("expected"); // page line (20, 30)-(120, 30) at 72 dpi
        // The crop is in page points with y up. The line starts 10 right of and 20 above the
        // crop's corner; the quarter turn puts that corner at the image's top left and swaps the
        // axes, giving (20, 10).
        QTest::newRow("turned 90, cropped")
            << 1 << QRectF(10, 10, 150, 80) << QSize(80, 150) << QLineF(20, 10, 20, 110);
        QTest::newRow("five quarter turns are one")
            << 5 << QRectF(10, 10, 150, 80) << QSize(80, 150) << QLineF(20, 10, 20, 110);
        // Without a crop the full 200 x 100 page is turned: (20, 30) goes to (100 - 30, 200 - 20)
        // = (70, 180).
        QTest::newRow("-1 quarter turn is 270") << -1 << QRectF() << QSize(100, 200) << QLineF(70, 180, 70, 80);
        QTest::newRow("crop of no width leaves the box")
            << 0 << QRectF(10, 10, 0, 80) << QSize(200, 100) << QLineF(20, 70, 120, 70);
        // The source is already turned by 180 degrees, and a rotation of 0 must bring it upright:
        // the argument sets the page's rotation and is not added to the old one.
        QTest::newRow("a turned page turned back") << 0 << QRectF() << QSize(200, 100) << QLineF(20, 70, 120, 70);
    }
    void writeTestCopy() {
        QFETCH(int, rotation);
        QFETCH(QRectF, crop);
        QFETCH(QSize, imageSize);
        QFETCH(QLineF, expected);
        const QString source = write("source.pdf", onePagePdf("20 30 m 120 30 l S", "/Rotate 180"));
        const QString target = dir_.filePath("copy.pdf");
        // The rows share one target, so a copy left by the row before could hide a call that wrote
        // nothing.
        QFile::remove(target);
        QString error = "untouched";
        QVERIFY2(tarvelo::pdfWriteTestCopy(source, target, rotation, crop, &error), qPrintable(error));
        QCOMPARE(error, QString("untouched"));
        QCOMPARE(tarvelo::pdfPageCount(target), 1);
        QString reason; // another reader finds the copy sound
        QVERIFY2(runTool("qpdf", {"--check", target}, &reason), qPrintable(reason));
        QCOMPARE(tarvelo::renderPdfPage(target, 0, 72).size(), imageSize);
        QCOMPARE(describe(tarvelo::pdfPageLines(target, 0, 72).lines), describe({expected}));
    }

    void writeTestCopyFailures() {
        const QString source = write("source.pdf", onePagePdf("20 30 m 120 30 l S"));
        QString error;
        // The parent folder does not exist and must not be created. The expected reason is taken
        // from the system, so that the test holds in other languages too.
        const QString target = dir_.filePath("no folder/copy.pdf");
        QVERIFY(!tarvelo::pdfWriteTestCopy(source, target, 1, QRectF(), &error));
        QCOMPARE(error, "Cannot write " + target + ": " + QString::fromLocal8Bit(std::strerror(ENOENT)));
        QVERIFY(!QFile::exists(target));
        const QString missing = dir_.filePath("missing.pdf");
        QVERIFY(!tarvelo::pdfWriteTestCopy(missing, dir_.filePath("copy.pdf"), 1, QRectF(), &error));
        // Only the start is compared: it shows that the source, and not the target, is named as
        // the cause.
        QVERIFY(error.startsWith("Cannot read " + missing + ": "));
        // A folder in the target's place.
        QVERIFY(!tarvelo::pdfWriteTestCopy(source, dir_.path(), 1, QRectF(), &error));
        QCOMPARE(error, "Cannot write " + dir_.path() + ": it is a folder");
    }

    // A device that fills up just before the copy's end leaves the old copy whole.
    void writeTestCopyOnAFullDevice() {
#ifdef Q_OS_UNIX
        const QString source = write("source.pdf", onePagePdf("20 30 m 120 30 l S"));
        QString error;
        const QString kept = dir_.filePath("kept copy.pdf");
        QVERIFY2(tarvelo::pdfWriteTestCopy(source, kept, 1, QRectF(), &error), qPrintable(error));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Kept in memory, as the comparison after the failed write needs the exact bytes and not
        // just the size.
        const QByteArray old = file.readAll();
        file.close();
        {
            // The second copy differs from the first only in its rotation, so it is about as long,
            // and a limit 100 bytes shorter stops it near its end. The braces end the limit's life
            // before the file is read again.
            const test_support::FileSizeLimit limit(rlim_t(old.size() - 100));
            QVERIFY(!tarvelo::pdfWriteTestCopy(source, kept, 2, QRectF(), &error));
        }
        QCOMPARE(error, "Cannot write " + kept + ": " + test_support::FileSizeLimit::reason());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // The pattern asks for at least one character after the name, so it matches leftover
        // partial files but not the copy itself. Hidden files are included.
        QVERIFY(QDir(dir_.path()).entryList({"kept copy.pdf?*"}, QDir::Files | QDir::Hidden).isEmpty());
#else
        QSKIP("The file size limit that stands for a full device is a POSIX one.");
#endif
    }

    // Lines and an image of the same file asked for from two threads at once: both succeed, with
    // what each gives alone.
    void twoThreadsAtOnce() {
        const QString path = dir_.filePath("threads.pdf");
        writeQtPage(path);
        // Both reference results are made before the threads start, so they come from calls with
        // nothing running beside them.
        const QStringList lines = describe(tarvelo::pdfPageLines(path, 0, 50).lines);
        const QImage image = tarvelo::renderPdfPage(path, 0, 50);
        QVERIFY(!lines.isEmpty() && !image.isNull());
        // Each thread writes only its own flag, and the flags are read after both joins, so they
        // need no lock. Checking here instead of in the threads matters because QVERIFY would only
        // return from the lambda.
        bool linesSame = true, imageSame = true;
        std::thread a([&] {
            for (int i = 0; i < 20; ++i)
                linesSame = linesSame && describe(tarvelo::pdfPageLines(path, 0, 50).lines) == lines;
        });
        // Once a comparison fails, the && skips the remaining calls, so the flag cannot turn true
        // again.
        std::thread b([&] {
            for (int i = 0; i < 20; ++i)
                imageSame =
                    imageSame && tarvelo::renderPdfPage(path, 0, 50) == image && tarvelo::pdfPageCount(path) == 1;
        });
        a.join();
        b.join();
        QVERIFY(linesSame);
        QVERIFY(imageSame);
    }
};

QTEST_MAIN(TestPdfPage)
#include "tst_pdfpage.moc"
