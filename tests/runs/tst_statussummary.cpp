// The status summary: headlines, the cap on lines, result lines, alerts and their colours, the
// first sentence, the rich text and the warning-line test.
#include "runs/StatusSummary.h"

#include <QTest>

using namespace tarvelo;

namespace {

// Builds the lines "stem 1" to "stem count". The running number makes each line different, so the
// dropping of duplicates cannot shorten the list. A count of 0 joins nothing and gives an empty
// string.
QString numbered(const char *stem, int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(QLatin1String(stem), QString::number(i));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot named without that ending, which then runs once per row. The class has no fields, so no
// test depends on what another one left behind.
class TestStatusSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyTextGivesEmptySummary() {
        // A null text and a text of blank lines with spaces and a tab must both count as no text
        // at all.
        for (const QString &text : {QString(), QStringLiteral("\n  \n\t\n")}) {
            const StatusSummary summary = summarizeStatus(text);
            QVERIFY(summary.lines.isEmpty() && summary.alerts.isEmpty() && summary.alertIsError.isEmpty() &&
                    summary.resultLines.isEmpty());
            // Qt's == treats a null and an empty QString as equal, so this asks for no markup
            // without asking for a null string.
            QCOMPARE(statusSummaryHtml(summary), QString());
        }
    }

    // The rows fit max(1, 8 - alerts): 3 alerts leave 8 - 3 = 5 lines, while 8 and 10 alerts would
    // leave 0 or less and still keep 1 line.
    void linesAreCappedByTheAlerts_data() {
        QTest::addColumn<int>("alerts");
        QTest::addColumn<int>("lines");
        QTest::newRow("no alerts") << 0 << 8;
        QTest::newRow("three alerts") << 3 << 5;
        QTest::newRow("eight alerts") << 8 << 1;
        QTest::newRow("ten alerts") << 10 << 1;
    }

    void linesAreCappedByTheAlerts() {
        QFETCH(int, alerts);
        QFETCH(int, lines);
        // Twelve plain lines are more than the highest cap, so the cap decides the count in each
        // row. The alerts come after them in the text, so a line cannot be settled as kept before
        // the later alerts are counted. The words "did not run" make a line an alert.
        const QString text =
            numbered("Plain line", 12) + QLatin1Char('\n') + numbered("Solver did not run, case", alerts);
        const StatusSummary summary = summarizeStatus(text);
        // The alerts themselves are not capped: ten go in and ten come out.
        QCOMPARE(summary.alerts.size(), alerts);
        // The lines kept are the first ones, in their order in the text.
        QCOMPARE(summary.lines, numbered("Plain line", lines).split(QLatin1Char('\n')));
    }

    void duplicatesAreKeptOnce() {
        const StatusSummary summary =
            summarizeStatus(QStringLiteral("Same line.\nPore water does NOT act on: A.\nSame line.\nPore water does "
                                           "NOT act on: A."));
        QCOMPARE(summary.lines, QStringList({"Same line."}));
        QCOMPARE(summary.alerts, QStringList({"Pore water does NOT act on: A."}));
        // alertIsError runs parallel to alerts, so a dropped duplicate must not leave a second
        // flag behind.
        QCOMPARE(summary.alertIsError, QList<bool>({false}));
    }

    void headlines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QString found =
            QStringLiteral("Critical surface found (Grid Search). Screening FS (Bishop, used during search) = 1.234");
        const QString centre = QStringLiteral("Circle centre (1.0000, 2.0000), radius 3.0000 m.");
        const QString mass = QStringLiteral("Sliding mass 12.3 m2, deepest slice 1.20 m.");
        const QString cut =
            QStringLiteral("Cut into 30 slices for a target of 28 (boundaries where SLOPE/W puts them).");
        // The centre is joined to the found line although a note stands between them. The joined
        // headline goes first and the note follows it.
        QTest::newRow("found and centre")
            << found + QStringLiteral("\nA note.\n") + centre
            << QStringList({"Grid Search: Bishop (screening) 1.234, centre (1.0000, 2.0000), R 3.0000 m", "A note."});
        QTest::newRow("centre only") << centre << QStringList({"Circle centre (1.0000, 2.0000), R 3.0000 m"});
        // The input has the slices first and the found line last, yet the headline leads. Mass and
        // slice count share one line, mass first, whatever their order in the text.
        QTest::newRow("mass and slices, after the critical text")
            << cut + QLatin1Char('\n') + mass + QLatin1Char('\n') + found
            << QStringList({"Grid Search: Bishop (screening) 1.234", "Sliding mass 12.3 m2, deepest 1.20 m; 30 slices "
                                                                     "(target 28)"});
        QTest::newRow("slices alone") << cut << QStringList({"30 slices (target 28)"});
        // The two lines differ, so it is not the duplicate rule that drops the second one. The
        // first is cut at its first full stop.
        QTest::newRow("first choice line only, as a first sentence")
            << QStringLiteral("Critical circle: the lowest Bishop circle. More words.\nCritical circle: another.")
            << QStringList({"Critical circle: the lowest Bishop circle."});
        // The indented lines continue the grid search message and have to go with it, or they
        // would stand as lines without a subject.
        QTest::newRow("settings and optimisation details dropped")
            << QStringLiteral("Search settings: Grid 6 x 6\nGrid search first: x\n  enclosing it, 8\n  its own points, "
                              "8\nOptimization from two starts, the lower reported: c")
            << QStringList();
        // "Optimization:" with a colon is kept in short form, unlike "Optimization from" in the
        // row above. The area in brackets is left out and the percentage stays.
        QTest::newRow("short optimisation form")
            << QStringLiteral("Optimization: 1.300 (12.0 m2) -> 1.200 (7.7% lower)")
            << QStringList({"Optimize: start 1.300 -> 1.200 (7.7% lower)"});
    }

    void headlines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(summarizeStatus(text).lines, lines);
    }

    void resultLinesStartAtTheFirstResult() {
        const StatusSummary summary = summarizeStatus(
            QStringLiteral("Searching case A.\nCircle centre (1.0000, 2.0000), radius 3.0000 m.\nA later note."));
        // The circle headline moves ahead of "Searching case A.", although it came second in the
        // text.
        QCOMPARE(summary.lines,
                 QStringList({"Circle centre (1.0000, 2.0000), R 3.0000 m", "Searching case A.", "A later note."}));
        // The headline and what follows the first result are result lines; the message before is not.
        QCOMPARE(summary.resultLines, QStringList({"Circle centre (1.0000, 2.0000), R 3.0000 m", "A later note."}));
        const StatusLineSummary forTheLine = statusLineSummary(
            QStringLiteral("Searching case A.\nCircle centre (1.0000, 2.0000), radius 3.0000 m.\nA later note."));
        // For the same text, passOver has to match resultLines in content and order, and the HTML
        // has to be the one the summary itself gives.
        QCOMPARE(forTheLine.passOver, summary.resultLines);
        QCOMPARE(forTheLine.html, statusSummaryHtml(summary));
    }

    void tensionAlerts_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("error");
        // 7 of 20 is 0.35, above the quarter named in the alert. The crack depth of 1.75 m is
        // carried over from the message, and the alert counts as an error.
        QTest::newRow("gap and depth")
            << QStringLiteral("7 of 20 slices have a NEGATIVE base normal force: a gap in the model. A tension crack "
                              "about 1.75 m deep would cut it off.")
            << QStringLiteral("7 of 20 slices in tension (N < 0); more than a quarter: a gap in the model, not a "
                              "mechanism; a tension crack about 1.75 m deep would cut it off.")
            << true;
        // 1 of 20 is just 0.05, so here the reversed order makes the error and not the share of
        // slices.
        QTest::newRow("reversed order")
            << QStringLiteral("1 of 20 slices has a NEGATIVE base normal force. Bishop REVERSED the usual order.")
            << QStringLiteral("1 of 20 slices in tension (N < 0); Bishop below Fellenius: not a number to rely on.")
            << true;
        // 3 of 20 is 0.15, under a quarter, and no further finding follows, so the alert stays a
        // plain warning.
        QTest::newRow("plain") << QStringLiteral("3 of 20 slices have a NEGATIVE base normal force.")
                               << QStringLiteral("3 of 20 slices in tension (N < 0).") << false;
        // This alert keeps its own wording, cut to the first sentence, and is an error without any
        // slice count.
        QTest::newRow("check this surface") << QStringLiteral("CHECK THIS SURFACE: it folds. More.")
                                            << QStringLiteral("CHECK THIS SURFACE: it folds.") << true;
    }

    void tensionAlerts() {
        QFETCH(QString, line);
        QFETCH(QString, alert);
        QFETCH(bool, error);
        const StatusSummary summary = summarizeStatus(line);
        QCOMPARE(summary.alerts, QStringList({alert}));
        QCOMPARE(summary.alertIsError, QList<bool>({error}));
        // An error is drawn in #a00 and another alert in #a60. Alerts such as "(N < 0)" hold a
        // character that HTML reserves, so the expected text is escaped too. A single alert with
        // no lines gets no <br>.
        QCOMPARE(statusSummaryHtml(summary),
                 QStringLiteral("<span style='color:%1;'>%2</span>")
                     .arg(error ? QStringLiteral("#a00") : QStringLiteral("#a60"), alert.toHtmlEscaped()));
    }

    void firstSentence_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sentence");
        // The stop in "F.S. 1.25" is followed by a space and a digit and does not end the
        // sentence, nor does the one inside 3.5. The outer spaces are trimmed.
        QTest::newRow("F.S. and decimals are no sentence end")
            << QStringLiteral("  The F.S. 1.25 stands at 3.5 m  ") << QStringLiteral("The F.S. 1.25 stands at 3.5 m");
        QTest::newRow("cut after the first full stop")
            << QStringLiteral("Bishop F.S. 1.2. Then more. And more.") << QStringLiteral("Bishop F.S. 1.2.");
        // Only the first end is looked at: one at the very start leaves the text whole.
        QTest::newRow("a full stop at the start") << QStringLiteral(". x. y") << QStringLiteral(". x. y");
        // The word is 11 characters with its space, so 30 of them make 330, over the limit of 220
        // passed below. The cut keeps 217 characters and adds three dots, 220 in all. As 19 * 11 =
        // 209, it falls 8 letters into a word, which is allowed.
        const QString word = QStringLiteral("abcdefghij ");
        QTest::newRow("300 characters") << word.repeated(30)
                                        << word.repeated(20).left(217).trimmed() + QStringLiteral("...");
    }

    void firstSentence() {
        QFETCH(QString, text);
        QFETCH(QString, sentence);
        // The namespace is needed because the slot has the same name and would hide the free
        // function inside the class.
        QCOMPARE(tarvelo::firstSentence(text, 220), sentence);
    }

    void longWordsGetBreaks() {
        // The summary is filled by hand, so this tests the HTML step without summarizeStatus.
        StatusSummary summary;
        const QChar zw(0x200B);
        // The first word has 30 characters and gets a break after 12 and after 24. The second has
        // exactly 24 and stays whole.
        summary.lines << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123 abcdefghijklmnopqrstuvwx")
                      << QStringLiteral("C:/data/very_long-file.name<1>");
        // No entry is added to alertIsError. An alert without a flag must still be drawn, in the
        // plain warning colour.
        summary.alerts << QStringLiteral("a & b");
        // The path breaks after / _ - and the full stop, but not after the colon. The break is a
        // zero-width space, which lets the line wrap without showing. It must not land inside an
        // entity such as &lt;, or the entity would be destroyed.
        QCOMPARE(statusSummaryHtml(summary),
                 QStringLiteral("abcdefghijkl%1mnopqrstuvwx%1yz0123 abcdefghijklmnopqrstuvwx<br>"
                                "C:/%1data/%1very_%1long-%1file.%1name&lt;1&gt;<br>"
                                "<span style='color:#a60;'>a &amp; b</span>")
                     .arg(zw));
    }

    void cardWarningsAddShallowAndGroundTouch() {
        const QString log =
            QStringLiteral("The critical surface is shallow (deepest slice 0.30 m). If this is not it.\n"
                           "The critical circle touches the ground at (1.00, 2.00); the mass is analysed. Again.\n"
                           "The critical surface is shallow (deepest slice 0.30 m). If this is not it.\n"
                           "Pore water does NOT act on: A. More.");
        // The summary's alert comes first although it is last in the log, then the two added
        // warnings in log order. Each is cut to its first sentence and the repeated shallow line
        // appears once.
        QCOMPARE(
            cardWarnings(log),
            QStringList({"Pore water does NOT act on: A.", "The critical surface is shallow (deepest slice 0.30 m).",
                         "The critical circle touches the ground at (1.00, 2.00); the mass is analysed."}));
        // Both are ordinary lines for the summary itself.
        QCOMPARE(summarizeStatus(log).lines.size(), 2);
    }

    void warningLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("warning");
        QTest::newRow("singular slice") << QStringLiteral("1 of 5 slice has a NEGATIVE base normal force") << true;
        // The slice count has to open the line, so the same words after "Here" do not count.
        QTest::newRow("not at the start")
            << QStringLiteral("Here 1 of 5 slices have a NEGATIVE base normal force") << false;
        // Leading spaces are not skipped by the test, so a caller has to trim the line first. "did
        // not run" in the next row is found at any place and does not need that.
        QTest::newRow("untrimmed beginning") << QStringLiteral("  Pore water does NOT act on: A.") << false;
        QTest::newRow("did not run anywhere") << QStringLiteral("  The optimisation did not run.") << true;
        QTest::newRow("case matters") << QStringLiteral("check this surface: x") << false;
        QTest::newRow("rests on a bound") << QStringLiteral("The critical surface came to rest ON x") << true;
        QTest::newRow("ordinary") << QStringLiteral("Cut into 30 slices for a target of 30 (x).") << false;
    }

    void warningLines() {
        QFETCH(QString, line);
        QFETCH(bool, warning);
        QCOMPARE(isWarningLine(line), warning);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, otherwise
// the meta-object code is missing at link time.
QTEST_MAIN(TestStatusSummary)
#include "tst_statussummary.moc"
