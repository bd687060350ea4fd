// The one-line results summary over a results table and a corner label, without a window: which
// rows make which item, the colours by the F.S. criteria, the escaped case name, the tool tip and
// the log link, and the fitting of the line to the label's width.
#include "../widgets/TestSettings.h"

#include "document/ProjectDocument.h"
#include "results/ResultsSummary.h"
#include "results/ResultsTable.h"
#include "widgets/DisplayStyle.h"
#include "widgets/Preferences.h"

#include <QLabel>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest>

#include <limits>

using tarvelo::ResultsSummary;

namespace {

// The label starts with this text and must return to it exactly when the table has nothing to
// show.
const QString kNoResults = QStringLiteral("No results yet (F5)");
// The tests compare the label's HTML as a string, so this and the helpers below must match the
// summary's markup character for character, spaces and quotes included.
const QString kSeparator = QStringLiteral(" &nbsp;&middot;&nbsp; ");

// The three values go in by one arg() call, so a percent sign inside one of them is not taken for
// a placeholder.
QString number(const QString &label, const QString &text, const QString &colour) {
    return QStringLiteral("%1 <b style='color:%2;'>%3</b>").arg(label, colour, text);
}
QString grey(const QString &label, const QString &word) {
    return QStringLiteral("%1 <span style='color:#888;'>%2</span>").arg(label, word);
}
// The reason is inserted as it is. A caller whose reason holds markup characters has to pass it
// already escaped.
QString refused(const QString &label, const QString &reason) {
    return QStringLiteral("%1 <span style='color:#a00;'>refused (%2)</span>").arg(label, reason);
}
QString more(int count) {
    return QStringLiteral(" &nbsp;<span style='color:#888;'>+%1</span>").arg(count);
}

// "case|method|cell" with cell a number ("1.6"), "refused:reason", "notapplicable", "No
// convergence", "--" or "missing" (no F.S. item at all).
void addRow(QTableWidget &table, const QString &spec) {
    const QStringList parts = spec.split(QLatin1Char('|'));
    const int row = table.rowCount();
    // The row must exist before setItem, which ignores a row outside the table.
    table.setRowCount(row + 1);
    table.setItem(row, 0, new QTableWidgetItem(parts.at(0)));
    table.setItem(row, 1, new QTableWidgetItem(parts.at(1)));
    const QString cell = parts.at(2);
    QTableWidgetItem *item = nullptr;
    if (cell.startsWith(QLatin1String("refused:"))) {
        // Drops the eight characters of the "refused:" prefix, so "refused:Net Driving" leaves
        // "Net Driving" as the cell's text. The kind of cell goes into UserRole, apart from the
        // text.
        item = new QTableWidgetItem(cell.mid(8));
        item->setData(Qt::UserRole, QStringLiteral("refused"));
    } else if (cell == QLatin1String("notapplicable")) {
        item = new QTableWidgetItem(QStringLiteral("circular only"));
        item->setData(Qt::UserRole, QStringLiteral("notapplicable"));
    } else if (cell == QLatin1String("No convergence") || cell == QLatin1String("--")) {
        // These two carry no role, so the summary has nothing but the text to tell them from a
        // refusal.
        item = new QTableWidgetItem(cell);
    } else if (cell != QLatin1String("missing")) {
        // Built by the application's own function, so the cell has the text and data a real
        // results row has.
        item = tarvelo::makeFsCell(cell.toDouble());
    }
    // For "missing" no item is set and the table returns null for that cell, a case the summary
    // has to survive. Otherwise the table takes ownership.
    if (item)
        table.setItem(row, 2, item);
}

// Holds two named cases with the first one open, and the widgets around a summary. Tests fill the
// table and call refreshResultsSummary() themselves.
struct Fixture {
    explicit Fixture(const QString &openName = QStringLiteral("A")) {
        std::vector<tarvelo::AnalysisCase> cases(2);
        cases[0].name = openName;
        cases[1].name = QStringLiteral("B");
        document.setCases(cases, 0);
        // Wide enough that the line is not shortened, so tests that are not about fitting see all
        // of it.
        label.resize(2000, 24);
        label.show(); // so that a resize reaches the summary at once
    }
    // The label's text as a reader sees it.
    QString shownText() const {
        QTextDocument html;
        html.setHtml(label.text());
        return html.toPlainText();
    }
    // The ideal width of html in the label's font, as the fitter measures it.
    int widthOf(const QString &html) const {
        QTextDocument measure;
        measure.setDefaultFont(label.font());
        // A text document has a margin by default, which would add to the width and make the line
        // seem wider than it is.
        measure.setDocumentMargin(0);
        measure.setHtml(html);
        // Rounded up, since a label one pixel below the ideal width would no longer hold the text.
        return int(std::ceil(measure.idealWidth()));
    }

    tarvelo::ProjectDocument document;
    QLabel label{kNoResults};
    QLabel link;
    QTableWidget table{0, 4};
    // Declared last because it is built from the label, the table and the document. Members are
    // destroyed in reverse order, so it also goes before the objects it refers to.
    ResultsSummary summary{&label, &table, document};
};

} // namespace

class TestResultsSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // Runs before each data row and empties the settings, so the all-black criteria of one row do
    // not colour the next.
    void init() { PrivateSettings::clear(); }
    void itemsFromTheRows_data();
    void itemsFromTheRows();
    void numbersTakeTheCriteriaColours_data();
    void numbersTakeTheCriteriaColours();
    void caseNameIsEscapedAndTheLineIsTheToolTip();
    void emptiedTableLeavesNoResults();
    void lineIsFittedToTheLabel_data();
    void lineIsFittedToTheLabel();

private:
    PrivateSettings settings_;
};

void TestResultsSummary::itemsFromTheRows_data() {
    QTest::addColumn<QString>("openName");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("items");
    const QString black = QStringLiteral("#000000");
    const QString blue = QStringLiteral("#1d4ed8");
    const QString orange = QStringLiteral("#c2410c");

    // Matching by the start of the name would be wrong: "AB" begins with "A" but is another case,
    // while "A [moved circle]" belongs to A. The table lists Spencer first, yet M-P comes out
    // first, because slots have a fixed order.
    QTest::newRow("a batch: the open case's rows, its moved circle's included, in slot order")
        << "A"
        << QStringList{"A|Spencer|1.6", "B|Bishop Simplified|1.2", "A [moved circle]|Morgenstern-Price|1.4",
                       "AB|Bishop Simplified|1.1"}
        << QStringList{number("M-P", "1.400", blue), number("Spencer", "1.600", black)};
    QTest::newRow("an open case without a name: every row counts")
        << "" << QStringList{"A|Spencer|1.6", "B|Bishop Simplified|1.2"}
        << QStringList{number("Spencer", "1.600", black), number("Bishop", "1.200", orange)};
    // Rows are read from top to bottom and a slot keeps what it met last, here 1.2 instead of 1.6.
    QTest::newRow("the later row of a slot wins")
        << "A" << QStringList{"A|Spencer|1.6", "A|Spencer|1.2"} << QStringList{number("Spencer", "1.200", orange)};
    // The uncorrected row is last here and would win by the rule above, so Janbu needs its own
    // rule: 1.25 stays and 1.1 is passed over.
    QTest::newRow("Janbu shows the corrected value, whichever row comes first")
        << "A" << QStringList{"A|Janbu corrected (f0)|1.25", "A|Janbu Simplified|1.1"}
        << QStringList{number("Janbu", "1.250", orange)};
    QTest::newRow("an uncorrected Janbu number alone shows nothing")
        << "A" << QStringList{"A|Janbu Simplified|1.1"} << QStringList{};
    // Unlike a number, a refusal applies to both Janbu rows, so it is shown even from the
    // uncorrected one.
    QTest::newRow("an uncorrected Janbu refusal stands for the corrected row")
        << "A" << QStringList{"A|Janbu Simplified|refused:Net Driving"} << QStringList{refused("Janbu", "Net Driving")};
    QTest::newRow("no convergence and the placeholder are grey, not refusals")
        << "A" << QStringList{"A|Morgenstern-Price|No convergence", "A|Bishop Simplified|--"}
        << QStringList{grey("M-P", "not run"), grey("Bishop", "not run")};
    // Both names lead to one slot, and the later number replaces the earlier "circular only".
    QTest::newRow("circular only, and the Ordinary row under either name")
        << "A" << QStringList{"A|Fellenius (Ordinary)|notapplicable", "A|Ordinary|1.6"}
        << QStringList{number("Ordinary", "1.600", black)};
    // Spencer has a row but no F.S. item, so it yields no entry at all, not even a grey one.
    QTest::newRow("a method of no slot and a row without its F.S. cell are skipped")
        << "A" << QStringList{"A|Sarma|1.6", "A|Spencer|missing", "A|Bishop Simplified|notapplicable"}
        << QStringList{grey("Bishop", "circular only")};
    QTest::newRow("a refusal's reason is text, not markup")
        << "A" << QStringList{"A|Spencer|refused:<b>a & b</b>"}
        << QStringList{refused("Spencer", "&lt;b&gt;a &amp; b&lt;/b&gt;")};
}

void TestResultsSummary::itemsFromTheRows() {
    QFETCH(QString, openName);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, items);
    Fixture f(openName);
    f.summary.setFullLogLink(&f.link);
    // Shown beforehand, so the rows that expect no items prove that the refresh hides the link.
    f.link.show();
    for (const QString &row : rows)
        addRow(f.table, row);

    f.summary.refreshResultsSummary();

    QCOMPARE(f.summary.resultsSummaryItems(), items);
    // isHidden() tells what was asked of the widget itself, whereas isVisible() would also depend
    // on its parents.
    QCOMPARE(!f.link.isHidden(), !items.isEmpty());
    if (items.isEmpty()) {
        QCOMPARE(f.label.text(), kNoResults);
        QVERIFY(f.summary.resultsSummaryPrefix().isEmpty());
    } else {
        // The tool tip carries the whole line whatever the label's width, so it can be compared
        // without measuring text.
        QCOMPARE(f.label.toolTip(), f.summary.resultsSummaryPrefix() + items.join(kSeparator));
    }
}

void TestResultsSummary::numbersTakeTheCriteriaColours_data() {
    QTest::addColumn<double>("fs");
    QTest::addColumn<bool>("allBlack");
    QTest::addColumn<QString>("colour");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A limit belongs to the better side: exactly 1.5 still gets the first colour.
    QTest::newRow("exactly limit 1: colour 1") << 1.5 << false << "#000000";
    // In three decimals this reads 1.500, the same as the row above, so the colour has to follow
    // the stored value and not the text.
    QTest::newRow("just below limit 1: colour 2") << 1.4999 << false << "#1d4ed8";
    QTest::newRow("exactly limit 3: colour 3") << 1.0 << false << "#c2410c";
    QTest::newRow("below limit 3: colour 4") << 0.9 << false << "#c00000";
    // A value that is not a number gets the colour of the lowest band and cannot pass for a good
    // result.
    QTest::newRow("NaN: colour 4") << nan << false << "#c00000";
    QTest::newRow("all black") << 0.9 << true << "#000000";
}

void TestResultsSummary::numbersTakeTheCriteriaColours() {
    QFETCH(double, fs);
    QFETCH(bool, allBlack);
    QFETCH(QString, colour);
    // Starts from the stored criteria and changes the one flag, so the limits and colours stay at
    // their defaults. It is saved before the refresh that reads it.
    tarvelo::FsCriteria criteria = tarvelo::fsCriteriaPreference();
    criteria.allBlack = allBlack;
    tarvelo::setFsCriteriaPreference(criteria);
    Fixture f;
    addRow(f.table, QStringLiteral("A|Spencer|0"));
    // addRow() takes its number from text, so its cell is swapped for one made from the double
    // itself, NaN included. takeItem() hands the item back to the caller, who has to delete it.
    delete f.table.takeItem(0, 2);
    f.table.setItem(0, 2, tarvelo::makeFsCell(fs));

    f.summary.refreshResultsSummary();

    // The expected text is read from the cell, which leaves the colour as the thing under test.
    QCOMPARE(f.summary.resultsSummaryItems(), QStringList{number("Spencer", f.table.item(0, 2)->text(), colour)});
}

// The name holds both tags and an ampersand. Rows are matched by the raw name, and escaping
// happens when the HTML is made. Doing it earlier would stop the rows from matching the open case.
void TestResultsSummary::caseNameIsEscapedAndTheLineIsTheToolTip() {
    const QString name = QStringLiteral("<i>Slope</i> & co");
    Fixture f(name);
    addRow(f.table, name + QStringLiteral("|Spencer|1.6"));
    addRow(f.table, name + QStringLiteral("|Bishop Simplified|1.4"));

    f.summary.refreshResultsSummary();

    QCOMPARE(f.summary.resultsSummaryPrefix(), QStringLiteral("<b>&lt;i&gt;Slope&lt;/i&gt; &amp; co</b> &nbsp; "));
    QCOMPARE(f.label.toolTip(), f.summary.resultsSummaryPrefix() + f.summary.resultsSummaryItems().join(kSeparator));
    // Wide enough for everything: the name shows as typed.
    QCOMPARE(f.label.text(), f.label.toolTip());
    QVERIFY2(f.shownText().startsWith(name + QLatin1Char(' ')), qPrintable(f.shownText()));
}

void TestResultsSummary::emptiedTableLeavesNoResults() {
    Fixture f;
    f.summary.setFullLogLink(&f.link);
    addRow(f.table, QStringLiteral("A|Spencer|1.6"));
    f.summary.refreshResultsSummary();
    QVERIFY(f.label.text() != kNoResults);
    QVERIFY(!f.link.isHidden());

    // No refresh follows: the summary has to notice by itself that the table lost its rows.
    f.table.setRowCount(0);

    QCOMPARE(f.label.text(), kNoResults);
    QCOMPARE(f.label.toolTip(), QStringLiteral("No results yet: press F5 or F.S. on the toolbar to run this case."));
    QVERIFY(f.summary.resultsSummaryItems().isEmpty());
    QVERIFY(f.link.isHidden());
    // A re-fit has nothing to write.
    f.summary.fitResultsSummary();
    // The stored items are gone as well, so fitting must leave the message alone instead of
    // writing an empty line over it.
    QCOMPARE(f.label.text(), kNoResults);
}

void TestResultsSummary::lineIsFittedToTheLabel_data() {
    QTest::addColumn<QString>("fit");
    QTest::newRow("wide: everything") << "all";
    QTest::newRow("room for the name and two of five items") << "two";
    QTest::newRow("too narrow for the name with the first item") << "narrow";
    QTest::newRow("no width at all") << "zero";
}

void TestResultsSummary::lineIsFittedToTheLabel() {
    QFETCH(QString, fit);
    Fixture f;
    // One method for each of the five slots, so the number after the plus sign can be checked: two
    // shown leave +3, one shown leaves +4.
    for (const char *method :
         {"Morgenstern-Price", "Spencer", "Bishop Simplified", "Janbu corrected (f0)", "Fellenius (Ordinary)"})
        addRow(f.table, QStringLiteral("A|%1|1.6").arg(QLatin1String(method)));
    f.summary.refreshResultsSummary();
    const QString prefix = f.summary.resultsSummaryPrefix();
    const QStringList items = f.summary.resultsSummaryItems();
    QCOMPARE(items.size(), 5);

    QString expected;
    int width = 0;
    if (fit == QLatin1String("all")) {
        expected = prefix + items.join(kSeparator);
        width = f.widthOf(expected);
    } else if (fit == QLatin1String("two")) {
        expected = prefix + items[0] + kSeparator + items[1] + more(3);
        // The width is exactly that of the expected text, counter included, so a line that just
        // fits must count as fitting.
        width = f.widthOf(expected);
    } else if (fit == QLatin1String("narrow")) {
        // The first item is shown even where it does not fit.
        width = f.widthOf(items[0]) / 2;
        expected = items[0] + more(4);
    } else {
        // The width stays 0, and the result is the same as in the narrow case rather than an empty
        // label.
        expected = items[0] + more(4);
    }
    // A resize of the label re-fits the stored items.
    f.label.resize(width + f.label.width() - f.label.contentsRect().width(), 24);
    // Checked before the text, so that a wrong contents width is reported as such and not as a
    // fitting error.
    QCOMPARE(f.label.contentsRect().width(), width);
    QCOMPARE(f.label.text(), expected);
}

QTEST_MAIN(TestResultsSummary)
#include "tst_resultssummary.moc"
