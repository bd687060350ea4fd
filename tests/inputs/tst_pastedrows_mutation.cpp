// The pasted-rows reader fed thousands of mutated clipboard texts from a fixed seed: it must not
// crash or hang, every row it keeps must be numbers a table can take, and every non-empty line it
// does not keep must be reported.
#include "inputs/PastedRows.h"

#include "tests/support/cpu_time.h"
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <cmath>
#include <random>

namespace {

// Damages small sample tables at random and checks rules that parseRows must keep for any text, as
// no exact result is known. Each round picks a sample, has Mutator edit it, parses it for one to
// four columns and holds the result against nonEmptyLines, which splits the text separately. All
// random choices come from the one generator inside Mutator, so adding or reordering a draw
// changes the inputs that follow.
const QStringList kSamples = {
    QStringLiteral("0\t10\n20\t10\n35\t18\n60\t18\n"), QStringLiteral("x;y\r\n0;0\r\n12.5;3.25\r\n"),
    QStringLiteral("75,5\t2,5\n80,0\t3,0\n"),          QStringLiteral("1 2 3 4\n5 6 7 8\n"),
    QStringLiteral("-1e3, 2E-2\n+3.5 , .5\n"),         QStringLiteral("  \n\t\n1\t2\r"),
};

// The first four entries must stay the field separators, because the many-columns edit picks its
// separator with below(4). Add new pieces after them.
const QStringList kPieces = {
    QStringLiteral("\t"),
    QStringLiteral(","),
    QStringLiteral(";"),
    QStringLiteral(" "),
    QStringLiteral("\n"),
    QStringLiteral("\r\n"),
    QStringLiteral("\r"),
    QStringLiteral("2,5"),
    QStringLiteral("1e308"),
    QStringLiteral("-1e309"),
    QStringLiteral("nan"),
    QStringLiteral("inf"),
    QStringLiteral("-inf"),
    QStringLiteral("1e7"),
    QStringLiteral("10000001"),
    QStringLiteral("0x1F"),
    QStringLiteral("1.2.3"),
    QStringLiteral("--5"),
    QStringLiteral("e"),
    QStringLiteral("12"),
    QStringLiteral("\u00a0"),
    QStringLiteral("\u2212"
                   "3"),
    QStringLiteral("٣"),
    QStringLiteral("\u0000"),
};

class Mutator {
public:
    // The standard fixes the numbers mt19937 gives for a seed, but not how
    // uniform_int_distribution maps them, so inputs repeat exactly only with the same standard
    // library.
    explicit Mutator(unsigned seed) : random_(seed) {}

    // Gives 0 to n - 1 and needs n of at least 1, since the distribution may not have an upper end
    // below its lower one.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    QString mutate(QString text) {
        const int edits = 1 + below(8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, so that an insertion can also land at the end: a
            // text of 2 characters gives 0, 1 or 2.
            const int at = text.isEmpty() ? 0 : below(int(text.size()) + 1);
            switch (below(9)) {
            case 0: // a piece inserted
                text.insert(at, kPieces[below(int(kPieces.size()))]);
                break;
            case 1: // a stretch deleted
                text.remove(at, below(12));
                break;
            case 2: // truncated
                text.truncate(at);
                break;
            case 3: // binary bytes, as a clipboard of any encoding may give them
                // The count is drawn once, in the initialiser. Calling below() in the condition
                // would draw a new limit on each pass.
                for (int k = below(16); k > 0; --k)
                    text.insert(at, QChar(char16_t(below(0x10000))));
                break;
            case 4: { // a very long line
                const QString number = kPieces[below(int(kPieces.size()))];
                // Repeats the piece 1000 to 20999 times. When the piece is a line end, this gives
                // a run of empty lines instead of a long one.
                text.insert(at, number.repeated(1000 + below(20000)));
                break;
            }
            case 5: { // many columns
                QStringList fields;
                // Makes 200 to 2199 fields from -500000.25 to 499999.25, all well inside the
                // coordinate limit, so rows with numbers to spare do turn up.
                for (int k = 200 + below(2000); k > 0; --k)
                    fields << QString::number(below(1000000) - 500000) + QStringLiteral(".25");
                text.insert(at, fields.join(kPieces[below(4)]));
                break;
            }
            case 6: // a character flipped
                // The position can be one past the last character, so it is clamped; an empty text
                // has nothing to replace.
                if (!text.isEmpty())
                    text[std::min<int>(at, int(text.size()) - 1)] = QChar(char16_t(below(128)));
                break;
            case 7: // the whole text again
                // Copying at most 200000 characters bounds the growth. Eight plain doublings would
                // make a long text 256 times as long.
                text += text.left(200000);
                break;
            default: // decimal points to commas
                text.replace(QLatin1Char('.'), QLatin1Char(','));
                break;
            }
        }
        return text;
    }

private:
    std::mt19937 random_;
};

// The non-empty lines of the text as the reader numbers them (from 1), with their text.
std::vector<std::pair<int, QString>> nonEmptyLines(QString text) {
    // CR LF has to go first. Otherwise "a\r\nb" would become a, an empty line and b, and b would
    // be numbered 3 instead of 2.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<std::pair<int, QString>> kept;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty())
            kept.emplace_back(i + 1, lines[i]);
    }
    return kept;
}

} // namespace

class TestPastedRowsMutation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mutatedTextsAreReadOrReported();
};

void TestPastedRowsMutation::mutatedTextsAreReadOrReported() {
    Mutator mutator(20260617u);
    constexpr int kInputs = 4000;
    constexpr double kCpuSecondsPerInput = 5.0; // generous for the sanitized build
    // These totals keep the test from passing emptily: a reader that reported every line and kept
    // no row would satisfy each check inside the loop.
    int rowsRead = 0;
    int linesReported = 0;
    int rowsMarked = 0;
    for (int n = 0; n < kInputs; ++n) {
        const QString text = mutator.mutate(kSamples[mutator.below(int(kSamples.size()))]);
        const int columns = 1 + mutator.below(4);
        // Started after the mutation, so only the parsing is measured.
        const test_support::ThreadCpuStopwatch spent;
        const tarvelo::ParsedRows parsed = tarvelo::parseRows(text, columns);
        const double took = spent.seconds();
        if (took > kCpuSecondsPerInput)
            QFAIL(qPrintable(QStringLiteral("input %1 took %2 s of CPU time").arg(n).arg(took)));

        for (const std::vector<double> &row : parsed.rows) {
            if (int(row.size()) != columns)
                QFAIL(qPrintable(QStringLiteral("input %1: a row of %2 numbers for %3 columns")
                                     .arg(n)
                                     .arg(row.size())
                                     .arg(columns)));
            for (double value : row) {
                // The isfinite test is needed for NaN, which compares false with the limit and
                // would slip past the second condition.
                if (!std::isfinite(value) || std::abs(value) > tarvelo::kCoordinateLimit)
                    QFAIL(qPrintable(QStringLiteral("input %1: the number %2 was kept").arg(n).arg(value)));
            }
        }
        const std::vector<std::pair<int, QString>> lines = nonEmptyLines(text);
        // Every non-empty line must end up either as a row or as a report, so the two counts add
        // up to the number of lines.
        if (parsed.rows.size() + parsed.unreadableLines.size() != lines.size())
            QFAIL(qPrintable(QStringLiteral("input %1: %2 rows and %3 reported lines of %4 non-empty lines")
                                 .arg(n)
                                 .arg(parsed.rows.size())
                                 .arg(parsed.unreadableLines.size())
                                 .arg(lines.size())));
        // Each reported line is one of the text's non-empty lines, as it stood, in order.
        std::size_t next = 0;
        // Both lists run in ascending line order, so one forward walk is enough. Stepping past
        // each match makes a line reported twice fail.
        for (const auto &reported : parsed.unreadableLines) {
            while (next < lines.size() && lines[next].first < reported.first)
                ++next;
            if (next == lines.size() || lines[next] != reported)
                QFAIL(qPrintable(
                    QStringLiteral("input %1: line %2 reported but not found as it stood").arg(n).arg(reported.first)));
            ++next;
        }
        for (std::size_t k = 0; k < parsed.rowsWithExtraNumbers.size(); ++k) {
            const std::size_t row = parsed.rowsWithExtraNumbers[k];
            // Marks are indices into parsed.rows and must rise strictly, which also rules out
            // duplicates.
            if (row >= parsed.rows.size() || (k > 0 && row <= parsed.rowsWithExtraNumbers[k - 1]))
                QFAIL(qPrintable(QStringLiteral("input %1: marked row %2 out of order or range").arg(n).arg(row)));
        }
        rowsRead += int(parsed.rows.size());
        linesReported += int(parsed.unreadableLines.size());
        rowsMarked += int(parsed.rowsWithExtraNumbers.size());
    }
    // The mutations reach every outcome.
    QVERIFY(rowsRead > 0);
    QVERIFY(linesReported > 0);
    QVERIFY(rowsMarked > 0);
}

QTEST_GUILESS_MAIN(TestPastedRowsMutation)
#include "tst_pastedrows_mutation.moc"
