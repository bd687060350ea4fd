// Measuring for the PDF case report on the report's own device, an A4 PDF at 150 dpi: the table
// font and column widths, and text broken into lines at blanks.
#include "report/PdfLayout.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QtTest>

#include <memory>
#include <numeric>

using tarvelo::fitPdfColumns;
using tarvelo::PdfColumns;
using tarvelo::reportLineBreaks;

namespace {

// The widest text of each column in bold at size, and the two-blank cell margin: what a table
// needs at that size (every text measured in bold).
struct Needed {
    std::vector<int> texts;
    int margin = 0;
    int total = 0;
};

Needed needed(const QStringList &heads, const std::vector<QStringList> &rows, QFont font, double size,
              QPaintDevice *device) {
    font.setPointSizeF(size);
    font.setWeight(QFont::Bold);
    const QFontMetrics metrics(font, device);
    Needed n;
    n.margin = metrics.horizontalAdvance(QStringLiteral("  "));
    for (int i = 0; i < heads.size(); ++i) {
        int widest = metrics.horizontalAdvance(heads[i]);
        for (const QStringList &row : rows)
            if (i < row.size())
                widest = std::max(widest, metrics.horizontalAdvance(row[i]));
        n.texts.push_back(widest);
        n.total += widest + n.margin;
    }
    return n;
}

int sum(const std::vector<int> &values) {
    return std::accumulate(values.begin(), values.end(), 0);
}

} // namespace

class TestPdfLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tableThatFitsSharesTheSpareWidth();
    void tableTooWideShrinksInHalfPoints();
    void tableTooWideAtFivePointsKeepsFivePoints();
    void headsAloneAndRowsOfOtherLengths();
    void fittingTextIsOneLineUnchanged_data();
    void fittingTextIsOneLineUnchanged();
    void laterLinesAreTestedAgainstTheWidthLessTheIndent();
    void wordWiderThanTheWidthStandsAlone();
    void blanksAtTheStartAndBlanksOnly();

private:
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QFont body_;
    int textWidth_ = 0;
};

void TestPdfLayout::initTestCase() {
    // Widths depend on the font: measure with the one the tests are written for.
    QFont app(QStringLiteral("DejaVu Sans"));
    QGuiApplication::setFont(app);
    QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(buffer_.open(QIODevice::WriteOnly));
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setPageSize(QPageSize(QPageSize::A4));
    writer_->setResolution(150);
    body_ = QGuiApplication::font();
    body_.setPointSize(9);
    textWidth_ = writer_->width() - 2 * 60;
    QVERIFY(textWidth_ > 1000); // A4 at 150 dpi is about 1240 dots wide
}

void TestPdfLayout::tableThatFitsSharesTheSpareWidth() {
    const QStringList heads{QStringLiteral("Slice"), QStringLiteral("b"), QStringLiteral("W")};
    const std::vector<QStringList> rows{{QStringLiteral("1"), QStringLiteral("0.52"), QStringLiteral("1234.56")},
                                        {QStringLiteral("12"), QStringLiteral("10.25"), QStringLiteral("9.10")}};
    const PdfColumns columns = fitPdfColumns(heads, rows, body_, textWidth_, writer_.get());
    QCOMPARE(columns.font.pointSizeF(), 9.0);
    QCOMPARE(columns.font.weight(), body_.weight()); // the table font is not the bold one
    const Needed n = needed(heads, rows, body_, 9.0, writer_.get());
    QVERIFY(n.margin > 0);
    QCOMPARE(columns.textWidths, n.texts);
    const int spare = (textWidth_ - n.total) / 3;
    QVERIFY(spare > 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(columns.widths[std::size_t(i)], n.texts[std::size_t(i)] + n.margin + spare);
    // The remainder of the division is left empty at the right.
    QVERIFY(sum(columns.widths) <= textWidth_);
    QVERIFY(textWidth_ - sum(columns.widths) < 3);
}

void TestPdfLayout::tableTooWideShrinksInHalfPoints() {
    QStringList heads;
    QStringList row;
    for (int i = 0; i < 14; ++i) {
        heads << QStringLiteral("mob.shear");
        row << QStringLiteral("-12345.67");
    }
    const std::vector<QStringList> rows{row};
    // Too wide at 9 pt, but not at 5 pt.
    QVERIFY(needed(heads, rows, body_, 9.0, writer_.get()).total > textWidth_);
    QVERIFY(needed(heads, rows, body_, 5.0, writer_.get()).total <= textWidth_);

    const PdfColumns columns = fitPdfColumns(heads, rows, body_, textWidth_, writer_.get());
    const double size = columns.font.pointSizeF();
    QVERIFY2(size < 9.0 && size >= 5.0, qPrintable(QString::number(size)));
    QCOMPARE(std::fmod(9.0 - size, 0.5), 0.0);
    // The largest size that fits: this one does, half a point more does not.
    const Needed chosen = needed(heads, rows, body_, size, writer_.get());
    QVERIFY(chosen.total <= textWidth_);
    QVERIFY(needed(heads, rows, body_, size + 0.5, writer_.get()).total > textWidth_);
    QCOMPARE(columns.textWidths, chosen.texts);
    QVERIFY(sum(columns.widths) <= textWidth_);
}

void TestPdfLayout::tableTooWideAtFivePointsKeepsFivePoints() {
    const QStringList heads{QStringLiteral("a"), QStringLiteral("b")};
    const std::vector<QStringList> rows{{QString(400, QLatin1Char('W')), QStringLiteral("1")}};
    const PdfColumns columns = fitPdfColumns(heads, rows, body_, textWidth_, writer_.get());
    QCOMPARE(columns.font.pointSizeF(), 5.0);
    const Needed n = needed(heads, rows, body_, 5.0, writer_.get());
    QVERIFY(n.total > textWidth_);
    // No spare width: each column is its text and margin, and the table runs past the width.
    QCOMPARE(columns.widths, (std::vector<int>{n.texts[0] + n.margin, n.texts[1] + n.margin}));
    QVERIFY(sum(columns.widths) > textWidth_);
}

void TestPdfLayout::headsAloneAndRowsOfOtherLengths() {
    const QStringList heads{QStringLiteral("Slice"), QStringLiteral("c'b+(W'-ub)tan")};
    const PdfColumns headsOnly = fitPdfColumns(heads, {}, body_, textWidth_, writer_.get());
    QCOMPARE(headsOnly.textWidths, needed(heads, {}, body_, 9.0, writer_.get()).texts);
    QCOMPARE(int(headsOnly.widths.size()), 2);

    // A short row counts only in its own columns; the cells of a long row beyond the heads do not
    // count at all.
    const QString wide(60, QLatin1Char('M'));
    const std::vector<QStringList> rows{{QStringLiteral("1")}, {QStringLiteral("2"), QStringLiteral("3"), wide}};
    const PdfColumns mixed = fitPdfColumns(heads, rows, body_, textWidth_, writer_.get());
    QCOMPARE(mixed.textWidths, headsOnly.textWidths);
    QCOMPARE(mixed.widths, headsOnly.widths);
    QCOMPARE(mixed.font.pointSizeF(), 9.0);
}

void TestPdfLayout::fittingTextIsOneLineUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("two blanks kept") << QStringLiteral("Min sliding depth 0.10 m    Min sliding area 1.00 m2");
    QTest::newRow("blanks at the ends") << QStringLiteral("  Region 1  ");
    QTest::newRow("empty text") << QString();
}

void TestPdfLayout::fittingTextIsOneLineUnchanged() {
    QFETCH(QString, text);
    const QFontMetrics metrics(body_, writer_.get());
    QCOMPARE(reportLineBreaks(text, metrics, textWidth_, 40), QStringList{text});
}

void TestPdfLayout::laterLinesAreTestedAgainstTheWidthLessTheIndent() {
    const QFontMetrics metrics(body_, writer_.get());
    const QString text = QStringLiteral("aaaa bb cc");
    // "aaaa bb" does not fit the first line, "bb cc" fits the width: only the indent decides
    // whether it fits the second.
    const int width = metrics.horizontalAdvance(QStringLiteral("aaaa bb")) - 1;
    const int tail = metrics.horizontalAdvance(QStringLiteral("bb cc"));
    QVERIFY(tail < width);
    QCOMPARE(reportLineBreaks(text, metrics, width, 0), (QStringList{"aaaa", "bb cc"}));
    QCOMPARE(reportLineBreaks(text, metrics, width, width - tail), (QStringList{"aaaa", "bb cc"}));
    QCOMPARE(reportLineBreaks(text, metrics, width, width - tail + 1), (QStringList{"aaaa", "bb", "cc"}));
}

void TestPdfLayout::wordWiderThanTheWidthStandsAlone() {
    const QFontMetrics metrics(body_, writer_.get());
    const QString word = QStringLiteral("Xc=-12.345678,Yc=98.765432");
    const int width = metrics.horizontalAdvance(word) / 2;
    QCOMPARE(reportLineBreaks(word, metrics, width, 10), QStringList{word});
    QCOMPARE(reportLineBreaks(QStringLiteral("a ") + word + QStringLiteral(" b"), metrics, width, 10),
             (QStringList{"a", word, "b"}));
}

void TestPdfLayout::blanksAtTheStartAndBlanksOnly() {
    const QFontMetrics metrics(body_, writer_.get());
    const int width = metrics.horizontalAdvance(QStringLiteral("aaaa"));
    QCOMPARE(reportLineBreaks(QStringLiteral("   aaaa bb"), metrics, width, 0), (QStringList{"aaaa", "bb"}));
    const QString blanks(200, QLatin1Char(' '));
    QVERIFY(metrics.horizontalAdvance(blanks) > width);
    QCOMPARE(reportLineBreaks(blanks, metrics, width, 0), QStringList());
}

QTEST_MAIN(TestPdfLayout)
#include "tst_pdflayout.moc"
