// PDF pages that would keep the window busy for minutes or take a gigabyte: refused with a sentence
// before the library draws or repairs them; ordinary drawings are untouched.
#include "import/PdfPage.h"

#include "PdfSamples.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One path of `segments` line segments (a move and segments - 1 lines), kept within a band one
// point high so that drawing an accepted one is quick.
QByteArray onePath(int segments) {
    QByteArray content = "0.2 w 10 50 m\n";
    content.reserve(segments * 14);
    for (int i = 1; i < segments; ++i)
        content += QByteArray::number(10 + (i % 180)) + (i % 2 ? " 50.5 l\n" : " 50 l\n");
    return content + "S\n";
}

// One path whose every segment runs from the bottom to the top of an 800-point page.
QByteArray tallZigzag(int segments) {
    QByteArray content = "0.2 w 10 10 m\n";
    content.reserve(segments * 14);
    for (int i = 1; i < segments; ++i)
        content += QByteArray::number(10 + (i % 180)) + (i % 2 ? " 790 l\n" : " 10 l\n");
    return content + "S\n";
}

// `strokes` separate strokes from the bottom to the top of an 800-point page.
QByteArray tallStrokes(int strokes) {
    QByteArray content = "0.2 w\n";
    content.reserve(strokes * 22);
    for (int i = 0; i < strokes; ++i)
        content += QByteArray::number(10 + i % 180) + " 10 m " + QByteArray::number(10 + i % 180) + " 790 l S\n";
    return content;
}

// `strokes` separate strokes of one segment each (two segments counted: the move and the line).
QByteArray separateStrokes(int strokes) {
    QByteArray content = "0.2 w\n";
    content.reserve(strokes * 22);
    for (int i = 0; i < strokes; ++i)
        content += QByteArray::number(10 + i % 180) + " 20 m " + QByteArray::number(10 + i % 180) + " 80 l S\n";
    return content;
}

// The page draws a form that holds the path: what a form draws counts as the page's.
QByteArray inForm(const QByteArray &formContent) {
    return pdf_test::onePagePdf("/F0 Do\n", {}, {}, "<< /XObject << /F0 5 0 R >> >>",
                                {pdf_test::stream("/Type /XObject /Subtype /Form /BBox [0 0 200 100]", formContent)});
}

} // namespace

class TestPdfLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void pagesDrawingTooManySegmentsAreRefused_data();
    void pagesDrawingTooManySegmentsAreRefused();
    void objectNumbersBeyondTheBoundAreRefused_data();
    void objectNumbersBeyondTheBoundAreRefused();

private:
    QString write(const QByteArray &bytes) {
        const QString path = dir_.filePath(QStringLiteral("page%1.pdf").arg(++files_));
        return pdf_test::writeFile(path, bytes) ? path : QString();
    }
    QTemporaryDir dir_;
    int files_ = 0;
};

void TestPdfLimits::pagesDrawingTooManySegmentsAreRefused_data() {
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QString>("refusal"); // empty: drawn
    const int cap = int(tarvelo::kMaxPdfPageSegments);
    const QString tooMany = QStringLiteral("Page 1 draws more than %1 line segments, too many to show as a background "
                                           "drawing. Export the page as a picture, or a simpler PDF, and open that.")
                                .arg(cap);
    const QString tooLong = QStringLiteral("Page 1 at %1 dpi has too much long line work to draw in reasonable time. "
                                           "Choose a lower resolution, or export the page as a picture and open that.");
    QTest::newRow("one path of a million segments") << pdf_test::onePagePdf(onePath(1000000)) << 72.0 << tooMany;
    QTest::newRow("half a million separate strokes")
        << pdf_test::onePagePdf(separateStrokes(500000)) << 72.0 << tooMany;
    QTest::newRow("one segment over, inside a form") << inForm(onePath(cap + 1)) << 72.0 << tooMany;
    QTest::newRow("one path at the limit") << pdf_test::onePagePdf(onePath(cap)) << 72.0 << QString();
    QTest::newRow("an ordinary drawing") << pdf_test::onePagePdf(separateStrokes(2000)) << 72.0 << QString();
    // Segments spanning the page's 780 points: 20,000 in one path make 8.7e11 at 200 dpi (half a
    // minute of drawing), 2,000 make 8.7e9.
    const QByteArray tall = pdf_test::onePagePdf(tallZigzag(20000), " /MediaBox [0 0 200 800]");
    QTest::newRow("a tall zigzag of 20,000 at 200 dpi") << tall << 200.0 << tooLong.arg(200);
    const QByteArray shorter = pdf_test::onePagePdf(tallZigzag(2000), " /MediaBox [0 0 200 800]");
    QTest::newRow("a tall zigzag of 2,000 at 200 dpi") << shorter << 200.0 << QString();
    // 95,000 separate strokes across the page, under the segment limit: 7.4e7 points of rows,
    // 3.1e8 rows of pixels at 300 dpi.
    QTest::newRow("95,000 long strokes at 300 dpi")
        << pdf_test::onePagePdf(tallStrokes(95000), " /MediaBox [0 0 200 800]") << 300.0 << tooLong.arg(300);
}

void TestPdfLimits::pagesDrawingTooManySegmentsAreRefused() {
    QFETCH(QByteArray, pdf);
    QFETCH(double, dpi);
    QFETCH(QString, refusal);
    const QString path = write(pdf);
    QVERIFY(!path.isEmpty());
    QString error;
    const QImage image = tarvelo::renderPdfPage(path, 0, dpi, &error);
    if (!refusal.isEmpty()) {
        QVERIFY(image.isNull());
        QCOMPARE(error, refusal);
        return;
    }
    QVERIFY2(!image.isNull(), qPrintable(error));
    // Drawn, not only allocated: some pixel of the middle rows is dark.
    bool dark = false;
    const int middle = image.height() / 2;
    for (int y = middle - 2; y <= middle + 2; ++y) {
        for (int x = 0; x < image.width() && !dark; ++x)
            dark = qGray(image.pixel(x, y)) < 200;
    }
    QVERIFY(dark);
}

void TestPdfLimits::objectNumbersBeyondTheBoundAreRefused_data() {
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("largest"); // empty: not refused for its numbers
    const QByteArray page = "<< /Type /Page /MediaBox [0 0 200 100] >>";
    // Damaged (no cross-reference table): the library repairs it by reading the object headers.
    const auto damaged = [&](long long number) {
        return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [" +
               QByteArray::number(number) + " 0 R] /Count 1 >>\nendobj\n" + QByteArray::number(number) + " 0 obj\n" +
               page + "\nendobj\n%%EOF\n";
    };
    QTest::newRow("a damaged file naming object 7777774") << damaged(7777774) << "7777774";
    QTest::newRow("a header with no space before the dictionary")
        << QByteArray(damaged(7777774)).replace("7777774 0 obj\n", "7777774 0 obj<<>>") << "7777774";
    QTest::newRow("a number too long for any integer") << damaged(7777774).replace("7777774", "99999999999999999999")
                                                       << QString::number(std::numeric_limits<long long>::max());
    QByteArray sized = pdf_test::onePagePdf("0 0 m 10 10 l S");
    sized.replace("/Size 5", "/Size 2000002");
    QTest::newRow("a cross-reference size of two million") << sized << "2000001";
    QTest::newRow("a damaged file within the bound") << damaged(tarvelo::kMaxPdfObjectNumber) << QString();
    QTest::newRow("an ordinary file") << pdf_test::onePagePdf("0 0 m 10 10 l S") << QString();
}

void TestPdfLimits::objectNumbersBeyondTheBoundAreRefused() {
    QFETCH(QByteArray, pdf);
    QFETCH(QString, largest);
    const QString path = write(pdf);
    QVERIFY(!path.isEmpty());
    QString error;
    const int pages = tarvelo::pdfPageCount(path, &error);
    if (largest.isEmpty()) {
        QCOMPARE(pages, 1);
        return;
    }
    QCOMPARE(pages, -1);
    QCOMPARE(error, QStringLiteral("Cannot open %1: it numbers an object %2, beyond the %3 objects a drawing may have; "
                                   "it is damaged or not a drawing.")
                        .arg(path, largest)
                        .arg(tarvelo::kMaxPdfObjectNumber));
}

QTEST_MAIN(TestPdfLimits)
#include "tst_pdflimits.moc"
