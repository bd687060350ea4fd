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
    QTest::addColumn<bool>("refused");
    const int cap = int(tarvelo::kMaxPdfPageSegments);
    QTest::newRow("one path of a million segments") << pdf_test::onePagePdf(onePath(1000000)) << true;
    QTest::newRow("half a million separate strokes") << pdf_test::onePagePdf(separateStrokes(500000)) << true;
    QTest::newRow("one segment over, inside a form") << inForm(onePath(cap + 1)) << true;
    QTest::newRow("one path at the limit") << pdf_test::onePagePdf(onePath(cap)) << false;
    QTest::newRow("an ordinary drawing") << pdf_test::onePagePdf(separateStrokes(2000)) << false;
}

void TestPdfLimits::pagesDrawingTooManySegmentsAreRefused() {
    QFETCH(QByteArray, pdf);
    QFETCH(bool, refused);
    const QString path = write(pdf);
    QVERIFY(!path.isEmpty());
    QString error;
    const QImage image = tarvelo::renderPdfPage(path, 0, 72.0, &error);
    if (refused) {
        QVERIFY(image.isNull());
        QCOMPARE(error, QStringLiteral("Page 1 draws more than %1 line segments, too many to show as a background "
                                       "drawing. Export the page as a picture, or a simpler PDF, and open that.")
                            .arg(tarvelo::kMaxPdfPageSegments));
    } else {
        QVERIFY2(!image.isNull(), qPrintable(error));
        // Drawn, not only allocated: some pixel of the band is dark.
        bool dark = false;
        for (int y = 48; y <= 51; ++y) {
            for (int x = 10; x < 190 && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 200;
        }
        QVERIFY(dark);
    }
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
