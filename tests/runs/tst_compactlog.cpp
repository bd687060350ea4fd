// The compact log: which line feeds which row, the settings line's pieces and their odd forms,
// the result notes, and the two renderings.
#include "runs/CompactLog.h"

#include <QTest>

using namespace tarvelo;

namespace {

// Keeps the list's order, so one comparison checks keys, values and order together and a mismatch
// prints the whole list.
QString joined(const std::vector<CompactLog::Pair> &list) {
    QStringList out;
    for (const auto &p : list)
        out << p.first + QStringLiteral(" = ") + p.second;
    return out.join(QLatin1Char('\n'));
}

// Opens with the full stop that ends the grid text, so the tests append it directly. Where the
// passes are readable, slip limits, mass filter and polygon become rows and the critical circle
// sentence gives no search row; otherwise the whole text returns unsplit in one Settings row.
const QString kRemarks =
    QStringLiteral(". Slip limits off. Mass filter: area >= 1.00 m2, depth >= 0.10 m. Polygon off. "
                   "Critical circle: the lowest Bishop circle that Spencer or Morgenstern-Price "
                   "answers.");
// The refine count stands last, so text appended without a separator lands on that piece. The
// tangent range runs downwards, and the expected cells keep that order.
const QString kPass = QStringLiteral("6 x 6, Xc 1.0000 to 2.0000, Yc 3.0000 to 4.0000; radii 10, tangent Y 5.0000 to "
                                     "1.0000; refine 2");

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for its namesake
// instead.
class TestCompactLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyLogGivesResultsAndWarningsOnly() {
        // The second argument is the log text. With nothing to show, the critical surface, search
        // and notes sections leave no heading, while the results table keeps its header row.
        const CompactLog compact = compactLog({}, QString(), {});
        QCOMPARE(compact.html(), QStringLiteral("<p style='margin-top:10px;margin-bottom:2px'><b>RESULTS</b></p>"
                                                "<table cellspacing='0' cellpadding='2'><tr>"
                                                "<th align='left' style='padding-right:12px'>Method</th>"
                                                "<th align='left' style='padding-right:12px'>F.S.</th>"
                                                "<th align='left' style='padding-right:12px'>λ</th>"
                                                "<th align='left' style='padding-right:12px'>Note</th></tr></table>"
                                                "<p style='margin-top:10px;margin-bottom:2px'><b>WARNINGS (0)</b></p>"
                                                "<p>none</p>"));
        QCOMPARE(compact.plain(), QStringLiteral("RESULTS\nMethod\tF.S.\tλ\tNote\n\nWARNINGS (0)\nnone"));
    }

    void criticalRowsKeepTheirOrder() {
        // The centre line comes last here, yet leads the critical rows.
        const QString log = QStringLiteral(
            "Critical surface found (Grid Search). Screening FS (Bishop, used during search) = 1.234\n"
            "Sliding mass 12.3 m2, deepest slice 1.20 m.\n"
            "Critical circle: the lowest Morgenstern-Price (Spencer where it has no root) among the 5 lowest Bishop "
            "circles.\n\n"
            "Cut into 30 slices for a target of 30 (boundaries where SLOPE/W puts them).\n"
            "Circle centre (1.0000, 2.0000), radius 3.0000 m.");
        // Five lines of text give seven rows: the centre line splits into centre and radius, the
        // sliding mass line into area and depth. Values are rewritten too: m2 becomes m², closing
        // full stops go, and the slice target moves into the brackets.
        QCOMPARE(joined(compactLog({}, log, {}).critical),
                 QStringLiteral("Centre (x, y) = 1.0000, 2.0000 m\nRadius = 3.0000 m\nScreening F.S. (Bishop) = 1.234\n"
                                "Sliding mass = 12.3 m²\nDeepest slice = 1.20 m\n"
                                "Chosen by = the lowest Morgenstern-Price (Spencer where it has no root) among the 5 "
                                "lowest Bishop circles\n"
                                "Slices = 30 (target 30; boundaries where SLOPE/W puts them)"));
    }

    void linesNoRuleTakesBecomeNotes() {
        const QString log =
            QStringLiteral("Circles formed 12: accepted 12, refused 0.\n"
                           "Critical circle (Entry-Exit): the lowest Bishop circle that Spencer or Morgenstern-Price "
                           "answers.\n"
                           "On this circle: Spencer 1.300.\n"
                           "  Pore water does NOT act on: Sand. More.");
        // Two of the four lines come back as notes, full stops kept. With a bracket after
        // "Critical circle" the second line gives no Chosen by row. The last two lines appear in
        // neither the notes nor the rows.
        const CompactLog compact = compactLog({}, log, {});
        QCOMPARE(compact.notes, QStringList({"Circles formed 12: accepted 12, refused 0.",
                                             "Critical circle (Entry-Exit): the lowest Bishop circle that Spencer or "
                                             "Morgenstern-Price answers."}));
        QVERIFY(compact.critical.empty() && compact.search.empty());
    }

    // search is the expected pairs as joined() writes them. lastPass is the nine cells of the last
    // pass: grid, centres, Xc, Yc, radii, tangent Y, refine, extra tangent levels, walk. With a
    // passCount of 0 it isn't compared.
    void settingsLineForms_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("lastPass");
        QTest::addColumn<int>("passCount");
        // This text gives increments instead of centre and radius ranges, so no pass is read from
        // it. The line stays in one piece, and its m2 and >= aren't rewritten.
        QTest::newRow("grid from a file: one Settings row")
            << QStringLiteral(
                   "Search settings: Grid SLOPE/W's grid and radius lines from the file (4 x 5 increments, 6 "
                   "radius increments)") +
                   kRemarks
            << QStringLiteral(
                   "Settings = Grid SLOPE/W's grid and radius lines from the file (4 x 5 increments, 6 radius "
                   "increments)") +
                   kRemarks
            << QStringList() << 0;
        // The bracket follows refine 2 with no semicolon between, so the Refine cell is left
        // empty. The pass still counts and its other cells are filled; the bracket's text shows up
        // nowhere.
        QTest::newRow("remark spoils the last refine")
            << QStringLiteral("Search settings: Grid ") + kPass + QStringLiteral(" (tangent range Auto)") + kRemarks
            << QStringLiteral("Slip limits = off\nMass filter = area ≥ 1.00 m², depth ≥ 0.10 m\nPolygon = off")
            << QStringList({"Grid, pass 1", "6 × 6", "1.0000 to 2.0000", "3.0000 to 4.0000", "10", "5.0000 to 1.0000",
                            "", "", ""})
            << 1;
        // The plus sign joins two passes, so the last one is pass 2. A semicolon ends its refine
        // piece, which therefore reads 2. The tangent level piece shortens to +4, and the walk
        // keeps the bracket that follows it.
        QTest::newRow("remark stays in the walk; extra levels still read")
            << QStringLiteral("Search settings: Grid ") + kPass + QStringLiteral(" + ") + kPass +
                   QStringLiteral("; 4 more tangent levels at the model's points; walk Xc 0.0000 to 9.0000, Yc 1.0000 "
                                  "to 8.0000 (tangent range set by hand)") +
                   kRemarks
            << QStringLiteral("Slip limits = off\nMass filter = area ≥ 1.00 m², depth ≥ 0.10 m\nPolygon = off")
            << QStringList({"Grid, pass 2", "6 × 6", "1.0000 to 2.0000", "3.0000 to 4.0000", "10", "5.0000 to 1.0000",
                            "2", "+4", "Xc 0.0000 to 9.0000, Yc 1.0000 to 8.0000 (tangent range set by hand)"})
            << 2;
        // The second search clause has a whole pass in its brackets, with semicolons of its own,
        // yet passCount stays 1. The clause is kept as written, in a row ahead of the slip limits.
        QTest::newRow("hand-set second search keeps its clause")
            << QStringLiteral("Search settings: Grid ") + kPass +
                   QStringLiteral("; and a second search on 6 x 6 centres with 10 radius lines (") + kPass +
                   QStringLiteral("); the lower answer is reported (tangent range set by hand)") + kRemarks
            << QStringLiteral("Second search = and a second search on 6 x 6 centres with 10 radius lines (") + kPass +
                   QStringLiteral("); the lower answer is reported (tangent range set by hand)\nSlip limits = off\n"
                                  "Mass filter = area ≥ 1.00 m², depth ≥ 0.10 m\nPolygon = off")
            << QStringList({"Grid, pass 1", "6 × 6", "1.0000 to 2.0000", "3.0000 to 4.0000", "10", "5.0000 to 1.0000",
                            "2", "", ""})
            << 1;
        // "radii 4" alone isn't a pass. The readable pass before it is dropped with it, so the
        // list doesn't show part of a search as if it were the whole.
        QTest::newRow("one unreadable pass empties the list")
            << QStringLiteral("Search settings: Grid ") + kPass + QStringLiteral(" + radii 4") + kRemarks
            << QStringLiteral("Settings = Grid ") + kPass + QStringLiteral(" + radii 4") + kRemarks << QStringList()
            << 0;
        // The values differ from those in kRemarks, so they must be read from the line. Decimal
        // points sit inside the sentences: 42.5000 must not be cut at its dot. The open side of
        // the slip limits stays a dash, and the polygon's reason keeps its commas.
        QTest::newRow("slip limits and an unused polygon")
            << QStringLiteral("Search settings: Grid ") + kPass +
                   QStringLiteral(" (tangent range Auto). Slip limits x - to 42.5000. Mass filter: area >= 2.00 m2, "
                                  "depth >= 0.25 m. Polygon ticked but not used: 2 points, fewer than 3, so the "
                                  "rectangle is searched. Critical circle: the lowest Morgenstern-Price (Spencer where "
                                  "it has no root) among the 6 lowest Bishop circles.")
            << QStringLiteral("Slip limits = x - to 42.5000\nMass filter = area ≥ 2.00 m², depth ≥ 0.25 m\n"
                              "Polygon = ticked but not used: 2 points, fewer than 3, so the rectangle is searched")
            << QStringList({"Grid, pass 1", "6 × 6", "1.0000 to 2.0000", "3.0000 to 4.0000", "10", "5.0000 to 1.0000",
                            "", "", ""})
            << 1;
    }

    void settingsLineForms() {
        QFETCH(QString, line);
        QFETCH(QString, search);
        QFETCH(QStringList, lastPass);
        QFETCH(int, passCount);
        const CompactLog compact = compactLog({}, line, {});
        QCOMPARE(joined(compact.search), search);
        QCOMPARE(static_cast<int>(compact.passes.size()), passCount);
        // back() on an empty list is undefined, so the cells are compared only where a pass is
        // expected.
        if (passCount > 0)
            QCOMPARE(compact.passes.back(), lastPass);
    }

    void resultNotes_data() {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QStringList>("cells");
        // The method's name is trimmed and the row padded to the table's four cells: method, F.S.,
        // λ and note.
        QTest::newRow("short row") << QStringList({" Bishop Simplified "})
                                   << QStringList({"Bishop Simplified", "", "", ""});
        // The value after lambda*= goes to the λ cell, the ratio to the note with its spacing
        // redone. A fourth input cell is dropped.
        QTest::newRow("lambda and ratio")
            << QStringList({"Morgenstern-Price", "1.234", "lambda*=-0.1234  M-P/Janbu=1.05", "ignored"})
            << QStringList({"Morgenstern-Price", "1.234", "-0.1234", "M-P / Janbu 1.05"});
        // The note keeps the factor alone; the 1.046 it was applied to is left out.
        QTest::newRow("corrected Janbu") << QStringList({"Janbu Simplified", "1.100", "f0=1.0520 applied to 1.046"})
                                         << QStringList({"Janbu Simplified", "1.100", "", "f0 = 1.0520"});
        // Both parts land in the note, the remark in its shorter wording first. With no lambda in
        // the text the λ cell stays empty.
        QTest::newRow("uncorrected Janbu") << QStringList({"Janbu Simplified (uncorrected)", "1.046",
                                                           "uncorrected; this is the one SLOPE/W's Janbu "
                                                           "reports  M-P/Janbu=1.18"})
                                           << QStringList({"Janbu Simplified (uncorrected)", "1.046", "",
                                                           "uncorrected (the Janbu SLOPE/W reports) M-P / "
                                                           "Janbu 1.18"});
    }

    void resultNotes() {
        QFETCH(QStringList, row);
        QFETCH(QStringList, cells);
        QCOMPARE(compactlog_detail::resultRow(row), cells);
    }

    void renderingsOfEverySection() {
        CompactLog compact;
        compact.results = {{"Spencer", "1.300", "0.25", "a & b"}};
        compact.warnings = {QStringLiteral("Pore water does NOT act on: <Fill>.")};
        compact.critical = {{QStringLiteral("Radius"), QStringLiteral("3.0000 m")}};
        compact.search = {{QStringLiteral("Method"), QStringLiteral("Grid Search")}};
        // The last two cells are empty but keep their places, which is why the expected plain row
        // ends in two tabs after its refine count.
        compact.passes = {{"Grid, pass 1", "6 × 6", "1 to 2", "3 to 4", "10", "5 to 1", "2", "", ""}};
        compact.notes = {QStringLiteral("Quote \"here\".")};
        // Plain text isn't escaped: & and < come out as they went in, unlike in the HTML below.
        // Tabs part the cells, a blank line parts the sections, and nothing follows the last note.
        QCOMPARE(compact.plain(),
                 QStringLiteral("RESULTS\nMethod\tF.S.\tλ\tNote\nSpencer\t1.300\t0.25\ta & b\n\n"
                                "WARNINGS (1)\n• Pore water does NOT act on: <Fill>.\n\n"
                                "CRITICAL SURFACE\nRadius\t3.0000 m\n\n"
                                "SEARCH\nMethod\tGrid Search\n\n"
                                "Grid\tCentres\tXc\tYc\tRadii\tTangent Y\tRefine\tExtra tangent levels\tWalk\n"
                                "Grid, pass 1\t6 × 6\t1 to 2\t3 to 4\t10\t5 to 1\t2\t\t\n\n"
                                "NOTES\nQuote \"here\"."));
        const QString html = compact.html();
        // Repeats the heading markup so that the checks below tie each heading to the content that
        // must come directly after it.
        const auto heading = [](const char *t) {
            return QStringLiteral("<p style='margin-top:10px;margin-bottom:2px'><b>%1</b></p>").arg(QLatin1String(t));
        };
        QVERIFY(html.contains(QStringLiteral("<td style='padding-right:12px'>a &amp; b</td>")));
        QVERIFY(
            html.contains(heading("WARNINGS (1)") +
                          QStringLiteral("<ul style='margin-top:0'><li>Pore water does NOT act on: &lt;Fill&gt;.</li>"
                                         "</ul>")));
        QVERIFY(
            html.contains(heading("CRITICAL SURFACE") +
                          QStringLiteral("<table cellspacing='0' cellpadding='2'><tr><td style='padding-right:12px'>"
                                         "Radius</td><td style='padding-right:12px'>3.0000 m</td></tr></table>")));
        // An empty paragraph keeps the pass table apart from the pairs above it. Its cells carry
        // nowrap, which the cells of the results and critical surface tables don't.
        QVERIFY(
            html.contains(QStringLiteral("<p style='margin:4px 0'></p><table cellspacing='0' cellpadding='2'><tr><th "
                                         "align='left' style='padding-right:12px; white-space:nowrap'>Grid</th>")));
        QVERIFY(html.contains(QStringLiteral("<td style='padding-right:12px; white-space:nowrap'>6 × 6</td>")));
        QVERIFY(
            html.endsWith(heading("NOTES") + QStringLiteral("<p style='margin:2px 0'>Quote &quot;here&quot;.</p>")));

        // Passes alone still open the SEARCH section, with an empty table of pairs.
        compact.search.clear();
        QVERIFY(compact.html().contains(heading("SEARCH") + QStringLiteral("<table cellspacing='0' cellpadding='2'>"
                                                                           "</table><p style='margin:4px 0'></p>")));
    }
};

QTEST_MAIN(TestCompactLog)
#include "tst_compactlog.moc"
