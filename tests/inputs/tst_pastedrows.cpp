// The pasted-rows reader: separators, unreadable lines, the coordinate bound and the rows that
// hold more numbers than the table takes.
#include "inputs/PastedRows.h"

#include "engine/number_text.h"

#include <QStringList>
#include <QtTest>

// Checks the reader in tarvelo against texts whose outcome is written out by hand. Each test is a
// pair: a _data function fills a table of named cases, and the slot of the same name runs once per
// case, fetching the columns by name. One pair covers whole texts split into rows, one covers
// single numbers, and the last covers the limit on how many lines a text may hold. The cases share
// no state, so their order does not matter.
class TestPastedRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the data function by the _data suffix, and QFETCH finds a column by its name
    // and type, so a rename has to be made in both functions.
    void parseRows_data();
    void parseRows();
    void numbers_data();
    void numbers();
    void rowCap_data();
    void rowCap();
};

void TestPastedRows::parseRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    // Holds the rows that are kept, each cut to the asked number of columns. An empty string
    // stands for no rows at all.
    QTest::addColumn<QString>("rows");       // rows joined by |, numbers by space
    QTest::addColumn<QString>("unreadable"); // line numbers joined by space
    // These indices count kept rows from 0, while the unreadable column counts lines of the text
    // from 1, blank ones included.
    QTest::addColumn<QString>("extra");      // indices of rows with more numbers, joined by space
    QTest::newRow("mixed line ends, blank skipped") << "1;2\r\n\r\n3\t4\r5 6 7" << 2 << "1 2|3 4|5 6"
                                                    << ""
                                                    << "2";
    QTest::newRow("header line left out") << "x;y\n1,2" << 2 << "1 2"
                                          << "1"
                                          << "";
    QTest::newRow("comma always separates") << "1,5;2" << 2 << "1 5"
                                            << ""
                                            << "0";
    // The comma splits 75,5 and 2,5 into the four fields 75, 5, 2 and 5. The first two fill the
    // row, and the other two mark row 0 as having numbers to spare.
    QTest::newRow("decimal commas give numbers to spare") << "75,5\t2,5\n1\t2" << 2 << "75 5|1 2"
                                                          << ""
                                                          << "0";
    QTest::newRow("decimal commas between semicolons give numbers to spare") << "75,5;2,5\n3; 4" << 2 << "75 5|3 4"
                                                                             << ""
                                                                             << "0";
    // 1,234.5 splits into 1 and 234.5, which fill both columns and leave the 2 over. 20abc and
    // 3.5.1 contain no separator, so each stays one unreadable field and its whole line is
    // reported.
    QTest::newRow("grouped or run-on numbers") << "1,234.5\t2\n20abc\t3\n3.5.1;4\n5\t6" << 2 << "1 234.5|5 6"
                                               << "2 3"
                                               << "0";
    // Only a number left over marks a row. The word and the nan past the second column neither
    // mark their rows nor make the lines unreadable, so index 2 alone is expected.
    QTest::newRow("a word to spare is no number") << "1 2 left\n3 4 nan\n5 6 7" << 2 << "1 2|3 4|5 6"
                                                  << ""
                                                  << "2";
    QTest::newRow("non-finite refused") << "inf 1\n2 nan\n-inf 3\n4 5" << 2 << "4 5"
                                        << "1 2 3"
                                        << "";
    // The bound itself is allowed: 1e7 and -1e7 are kept, while 1e308 is refused although it is
    // finite.
    QTest::newRow("beyond ten thousand km refused") << "1e308 1\n2 -1.5e7\n1e7 -1e7" << 2 << "10000000 -10000000"
                                                    << "1 2"
                                                    << "";
    QTest::newRow("form feed and vertical tab separate, a no-break space does not")
        << QStringLiteral("1\v2\f3\n4\u00a05 6") << 2 << "1 2"
        << "2"
        << "0";
    QTest::newRow("too few fields") << "1 2\n3" << 3 << ""
                                    << "1 2"
                                    << "";
}

void TestPastedRows::parseRows() {
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(QString, rows);
    QFETCH(QString, unreadable);
    QFETCH(QString, extra);
    const tarvelo::ParsedRows parsed = tarvelo::parseRows(text, columns);
    QStringList gotRows;
    for (const auto &row : parsed.rows) {
        QCOMPARE(int(row.size()), columns);
        QStringList numbers;
        // Ten significant digits keep 1e7 written as 10000000, as the expected rows spell it. Six
        // digits would turn it into 1e+07.
        for (double v : row)
            numbers << QString::number(v, 'g', 10);
        gotRows << numbers.join(QLatin1Char(' '));
    }
    QCOMPARE(gotRows.join(QLatin1Char('|')), rows);
    QStringList gotLines;
    for (const auto &[line, lineText] : parsed.unreadableLines)
        gotLines << QString::number(line);
    QCOMPARE(gotLines.join(QLatin1Char(' ')), unreadable);
    QStringList gotExtra;
    for (std::size_t row : parsed.rowsWithExtraNumbers)
        gotExtra << QString::number(row);
    QCOMPARE(gotExtra.join(QLatin1Char(' ')), extra);
}

// A typed cell is one number, whole, with a decimal point: a decimal comma, grouping, a word or
// run-on text is no number, never read in part. The file readers' number (read_number) is the same
// number; only a text too small to hold differs, which a file gives as 0 and a typist is asked to
// write as 0.
void TestPastedRows::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finite");
    QTest::addColumn<bool>("coordinate");
    // Compared only where finite is true. The 0.0 in the other cases just fills the column.
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << " 2.5 " << true << true << 2.5;
    QTest::newRow("exponent") << "-1.5E-3" << true << true << -0.0015;
    QTest::newRow("point last") << "5." << true << true << 5.0;
    QTest::newRow("point first") << "+.5" << true << true << 0.5;
    QTest::newRow("decimal comma") << "2,5" << false << false << 0.0;
    QTest::newRow("decimal comma or a group") << "1,234" << false << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << false << 0.0;
    QTest::newRow("below the smallest double") << "1e-400" << false << false << 0.0;
    QTest::newRow("grouped") << "1,234.5" << false << false << 0.0;
    QTest::newRow("grouped twice") << "1,234,567" << false << false << 0.0;
    QTest::newRow("run-on text") << "20abc" << false << false << 0.0;
    QTest::newRow("two points") << "3.5.1" << false << false << 0.0;
    QTest::newRow("inner blank") << "1 234" << false << false << 0.0;
    QTest::newRow("empty") << "" << false << false << 0.0;
    QTest::newRow("nan") << "nan" << false << false << 0.0;
    QTest::newRow("infinity") << "-inf" << false << false << 0.0;
    QTest::newRow("at the bound") << "-1e7" << true << true << -1e7;
    // Finite but just over the limit, so finiteNumber takes it and coordinateNumber does not. This
    // case would fail if the two shared one range.
    QTest::newRow("beyond the bound") << "10000000.001" << true << false << 10000000.001;
    QTest::newRow("largest double") << "1.7976931348623157e308" << true << false << 1.7976931348623157e308;
    QTest::newRow("overflow") << "1e309" << false << false << 0.0;
}

void TestPastedRows::numbers() {
    QFETCH(QString, text);
    QFETCH(bool, finite);
    QFETCH(bool, coordinate);
    QFETCH(double, value);
    QCOMPARE(tarvelo::finiteNumber(text).has_value(), finite);
    QCOMPARE(tarvelo::coordinateNumber(text).has_value(), coordinate);
    // The has_value comparison above has already returned on a mismatch, so the optional is known
    // to hold a number when it is dereferenced here.
    if (finite)
        QCOMPARE(*tarvelo::finiteNumber(text), value);
    // The engine's reader, which the file readers use, takes the same texts as numbers.
    const QByteArray bare = text.trimmed().toUtf8();
    // The view points into the bytes of bare, which therefore has to stay alive and unchanged
    // through the call.
    const std::optional<double> read =
        slope_stability::read_number(std::string_view(bare.constData(), std::size_t(bare.size())));
    // The tag must match the row name in numbers_data letter for letter. After a rename the case
    // would reach the general comparison and fail, as 0.0 does not equal an empty optional.
    if (QTest::currentDataTag() == QByteArrayLiteral("below the smallest double"))
        QCOMPARE(read, std::optional<double>(0.0));
    else
        QCOMPARE(read, tarvelo::finiteNumber(text));
    // sameNumber compares values, not spelling, and a text that is no number equals nothing, not
    // even itself.
    QVERIFY(tarvelo::sameNumber(QStringLiteral("25"), QStringLiteral(" 25.00")));
    QVERIFY(!tarvelo::sameNumber(QStringLiteral("x"), QStringLiteral("x")));
}

// The cap counts lines that hold anything, whatever ends them, and refuses before reading any.
void TestPastedRows::rowCap_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<bool>("refused");
    const int cap = 100000;
    QTest::newRow("at the cap, CR LF") << QStringLiteral("1 2\r\n").repeated(cap) << cap << 0 << false;
    // 99999 readable lines and the final x make exactly 100000, so unreadable lines use up the cap
    // as well, and reaching it is still accepted.
    QTest::newRow("at the cap, CR alone, one unreadable")
        << QStringLiteral("1 2\r").repeated(cap - 1) + QStringLiteral("x") << cap - 1 << 1 << false;
    // The last line has no line end but still counts, giving 100001. A refused text yields neither
    // rows nor reported lines, hence the two zeros.
    QTest::newRow("past the cap, last line unended")
        << QStringLiteral("1 2\n").repeated(cap) + QStringLiteral("3 4") << 0 << 0 << true;
    QTest::newRow("past the cap in unreadable lines") << QStringLiteral("x\n").repeated(cap + 1) << 0 << 0 << true;
}

void TestPastedRows::rowCap() {
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(int, unreadable);
    QFETCH(bool, refused);
    const tarvelo::ParsedRows parsed = tarvelo::parseRows(text, 2);
    QCOMPARE(int(parsed.rows.size()), rows);
    QCOMPARE(int(parsed.unreadableLines.size()), unreadable);
    QCOMPARE(parsed.refusal.isEmpty(), !refused);
    // The cases spell the cap out as a literal, so this ties the constant to the same figure.
    // Changing one means changing the other.
    QCOMPARE(tarvelo::kMaxPastedRows, 100000);
}

QTEST_GUILESS_MAIN(TestPastedRows)
#include "tst_pastedrows.moc"
