// The results table with a project document and no window: the rows a calculation gives, the
// F.S. cells and their colours, the M-P/Janbu warning, the rows kept on the receiving case, the
// rewrite of every F.S. for new decimals and the tension-crack refusal.
#include "../widgets/TestSettings.h"
#include "tests/support/named_cases.h"

#include "document/ProjectDocument.h"
#include "results/FsColourDelegate.h"
#include "results/ResultsTable.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

using slope_stability::GLERefusal;
using slope_stability::Method;
using slope_stability::MethodResult;
using tarvelo::ResultsTable;

namespace {

// Stands for a result without a factor of safety. NaN compares false with every number, so a test
// such as fs < 1 does not catch it and the cell code needs a path of its own for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The ratio is part of this text, so it fits only data whose quotient prints as 2.20. The warning
// tests therefore keep Morgenstern-Price at 2.2 against a Janbu reference of 1.0; change one of
// them and this string must follow.
const QString kRatioWarning22 = QStringLiteral(
    "M-P/Janbu = 2.20 > 2.0: interslice assumption dominates on this section; method-of-slices result is "
    "unreliable; check geometry/wall");

// Leaves the note, the refusal and the Janbu correction fields at their defaults. Without a lambda
// the row's note cell comes out empty, which is what the Ordinary and Bishop rows are checked for.
MethodResult plain(const char *name, double fs, std::optional<double> lambda = std::nullopt) {
    MethodResult result;
    result.name = name;
    result.fs = fs;
    result.lambda = lambda;
    return result;
}

// The fs is NaN in both uses; the optional refusal decides how the row reads. With a code it is a
// refused row with the code in words, and without one it reads "No convergence".
MethodResult failed(const char *name, const char *note, std::optional<GLERefusal> refusal = std::nullopt) {
    MethodResult result;
    result.name = name;
    result.fs = kNaN;
    result.note = note;
    result.refusal = refusal;
    return result;
}

// The fs holds the corrected value, uncorrected times f0: 1.2 and 1.05 give 1.26. The two factors
// are stored beside it because the table writes one row for the uncorrected value and another for
// the corrected one.
MethodResult janbuCorrected(double uncorrected, double f0) {
    MethodResult result = plain("Janbu", uncorrected * f0);
    result.uncorrected_fs = uncorrected;
    result.janbu_f0 = f0;
    return result;
}

// Five methods in the engine's order, Janbu corrected.
ResultsTable::MethodResults fiveResults() {
    // Five entries make six rows, since the corrected Janbu takes two. M-P against the uncorrected
    // Janbu is 1.34 / 1.2 = 1.12, well under 2, so this set also serves as the fill that must
    // raise no warning.
    return {{Method::fellenius, plain("Ordinary", 1.2)},
            {Method::bishop, plain("Bishop", 1.3)},
            {Method::janbu, janbuCorrected(1.2, 1.05)},
            {Method::spencer, plain("Spencer", 1.35, 0.2)},
            {Method::morgenstern_price, plain("Morgenstern-Price", 1.34, 0.25)}};
}

QStringList rowTexts(const QTableWidget &table, int row) {
    QStringList texts;
    for (int column = 0; column < table.columnCount(); ++column)
        texts << (table.item(row, column) ? table.item(row, column)->text() : QStringLiteral("<none>"));
    return texts;
}

// Reads the role directly, because QTableWidgetItem::foreground() gives a default black brush when
// nothing was set. Here an unset colour comes back as an invalid QColor, which the tests can tell
// from a black that was set.
QColor foregroundOf(const QTableWidgetItem *item) {
    const QVariant brush = item->data(Qt::ForegroundRole);
    return brush.isValid() ? brush.value<QBrush>().color() : QColor();
}

// The delegate's preparation is protected: the view calls it before painting a cell.
class ProbeDelegate : public tarvelo::FsColourDelegate {
public:
    using FsColourDelegate::FsColourDelegate;
    using FsColourDelegate::initStyleOption;
};

// The member order matters: results is given the table and the document, so it is declared after
// them, which builds it last and destroys it first. The warning label likewise outlives the
// results object that is handed its address.
struct Fixture {
    tarvelo::ProjectDocument document;
    // Starts with no rows. The four columns hold the case label, the method, the F.S. and the
    // note; the tests address them by these indexes, 0 to 3.
    QTableWidget table{0, 4};
    QLabel warningLabel;
    ResultsTable results{&table, document};

    // The default single case has the name most tests pass as the label, so their rows go to it by
    // name. The open index matters to the tests whose label names another case or none.
    explicit Fixture(const QStringList &cases = {QStringLiteral("Case 1")}, int open = 0) {
        fixture::setNamedCases(document, cases, open);
        results.setAnalysisWarningLabel(&warningLabel);
    }

    // The tests call this before the fill, which then marks failed Ordinary and Bishop results as
    // "circular only" instead of refused or not converged. A result that has a number keeps it on
    // a polyline too.
    void setPolyline() { document.edit().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline; }
};

} // namespace

// Lets a QVariant carry the results, which addColumn and QFETCH need for the ratio warning data.
// The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(ResultsTable::MethodResults)

class TestResultsTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in the order they are declared. It calls initTestCase once, init
    // before each test function and again before each data row, and takes a slot ending in _data
    // as the source of rows for its namesake.
    void initTestCase();
    void init();

    void sixRowsFromFiveResultsKeptOnTheCase();
    void rowsGoToTheReceivingCase_data();
    void rowsGoToTheReceivingCase();
    void fsCellForm();
    void criteriaColours_data();
    void criteriaColours();
    void ratioWarning_data();
    void ratioWarning();
    void warningsFollowTheFillAndTheEmptiedTable();
    void rowsWithoutAnFs();
    void circularOnlyOnAPolyline();
    void decimalsRewriteEveryFsCell();
    void tensionCrackRefusal();
    void tensionCrackRefusalOnAPolylineInABatch();
    void fsNumberOfCells();
    void heldColumnFitComesOnceAtTheRelease();

private:
    PrivateSettings settings_;
};

// When this check fails, Qt Test runs none of the test functions, so no test writes preferences
// without a valid private store.
void TestResultsTable::initTestCase() {
    QVERIFY(settings_.isValid());
}

// The criteria and decimals tests write preferences, while the others expect the defaults, such as
// three decimals. Clearing here keeps the tests independent of their order.
void TestResultsTable::init() {
    PrivateSettings::clear();
}

void TestResultsTable::sixRowsFromFiveResultsKeptOnTheCase() {
    Fixture f;
    // The spy has to exist before the fill to count its signal. The count expected below is one
    // for the whole fill, not one per row.
    QSignalSpy summary(&f.results, &ResultsTable::resultsSummaryStale);
    f.results.populateResultsTable(fiveResults(), QStringLiteral("Case 1"), false, nullptr);

    QCOMPARE(f.table.rowCount(), 6);
    QCOMPARE(rowTexts(f.table, 0), QStringList({"Case 1", "Ordinary", "1.200", ""}));
    QCOMPARE(rowTexts(f.table, 2), QStringList({"Case 1", "Janbu Simplified", "1.200",
                                                "uncorrected; this is the one SLOPE/W's Janbu reports"}));
    QCOMPARE(rowTexts(f.table, 3),
             QStringList({"Case 1", "Janbu corrected (f0)", "1.260", "f0=1.0500 applied to 1.200"}));
    // The cell gives back the number it stores, not its rounded text. Optionals compare exactly,
    // without QCOMPARE's tolerance for doubles, so the corrected value is written as the same
    // product that janbuCorrected computes.
    QCOMPARE(tarvelo::fsNumberOf(f.table.item(2, 2)), std::optional<double>(1.2));
    QCOMPARE(tarvelo::fsNumberOf(f.table.item(3, 2)), std::optional<double>(1.2 * 1.05));
    // Only Morgenstern-Price is compared with Janbu; Spencer shows its lambda alone.
    QCOMPARE(rowTexts(f.table, 4), QStringList({"Case 1", "Spencer", "1.350", "lambda*=0.2000"}));
    // The ratio is taken against the uncorrected Janbu: 1.34 / 1.2 prints as 1.12, where the
    // corrected 1.26 would give 1.06.
    QCOMPARE(rowTexts(f.table, 5),
             QStringList({"Case 1", "Morgenstern-Price", "1.340", "lambda*=0.2500  M-P/Janbu=1.12"}));
    QCOMPARE(summary.count(), 1);

    // The case keeps copies of the six rows, stamped with the inputs they came from.
    const tarvelo::AnalysisCase &kept = f.document.cases().at(0);
    QCOMPARE(int(kept.resultRows.size()), 6);
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(int(kept.resultRows[std::size_t(row)].size()), 4);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(kept.resultRows[std::size_t(row)][std::size_t(column)]->text, f.table.item(row, column)->text());
    }
    // Kept cells are not table items but have an fsNumberOf of their own, so the full number can
    // be read from the case without a table.
    QCOMPARE(tarvelo::fsNumberOf(kept.resultRows[3][2].get()), std::optional<double>(1.2 * 1.05));
    QVERIFY(!kept.inputsPrint.empty());
    QVERIFY(!kept.computedAt.isEmpty());
    // The copies are the case's own: a later fill leaves them as they were.
    f.results.populateResultsTable({{Method::bishop, plain("Bishop", 2.5)}}, QStringLiteral("Other"), false, nullptr);
    // The fill did not append, so its single Bishop row is now row 0 of the table.
    QCOMPARE(f.table.item(0, 2)->text(), QStringLiteral("2.500"));
    // The case is fetched anew: its six kept rows have been replaced by the one row of the last
    // fill.
    QCOMPARE(f.document.cases().at(0).resultRows.size(), std::size_t(1)); // "Other" is no case: the open one
}

void TestResultsTable::rowsGoToTheReceivingCase_data() {
    QTest::addColumn<QStringList>("cases");
    QTest::addColumn<int>("open");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("receiver");

    // The open case and the named one differ here, so the row shows that the label decides and not
    // which case is open.
    QTest::newRow("a case that is not open") << QStringList{"A", "B", "C"} << 0 << "C" << 2;
    // The label begins with the name of case A, but the open case is B. Matching on part of the
    // name would choose index 0; the expected receiver is 1, so the whole name has to match.
    QTest::newRow("no case of that name: the open one") << QStringList{"A", "B"} << 1 << "A [moved circle]" << 1;
    QTest::newRow("no label: the open one") << QStringList{"A", "B"} << 0 << "" << 0;
}

void TestResultsTable::rowsGoToTheReceivingCase() {
    QFETCH(QStringList, cases);
    QFETCH(int, open);
    QFETCH(QString, label);
    QFETCH(int, receiver);

    Fixture f(cases, open);
    f.results.populateResultsTable({{Method::bishop, plain("Bishop", 1.4)}}, label, false, nullptr);
    // Walks through all the cases, not just the receiver, so that rows or a time stamp left on a
    // second case are caught as well.
    for (int k = 0; k < int(cases.size()); ++k) {
        const tarvelo::AnalysisCase &entry = f.document.cases().at(std::size_t(k));
        QCOMPARE(entry.resultRows.size(), std::size_t(k == receiver ? 1 : 0));
        QCOMPARE(entry.computedAt.isEmpty(), k != receiver);
    }
    // The first cell keeps the label as it was passed, even where it is not the receiver's name:
    // case B holds a row labelled "A [moved circle]".
    QCOMPARE(f.document.cases().at(std::size_t(receiver)).resultRows[0][0]->text, label);
}

void TestResultsTable::fsCellForm() {
    // makeFsCell hands over a new item. No table takes it here, so the unique_ptr has to delete
    // it.
    const std::unique_ptr<QTableWidgetItem> low(tarvelo::makeFsCell(0.999));
    QCOMPARE(low->text(), QStringLiteral("0.999"));
    // The number travels in UserRole beside the text. That lets the text be written again with
    // other decimals without losing digits.
    QCOMPARE(low->data(Qt::UserRole).toDouble(), 0.999);
    QCOMPARE(foregroundOf(low.get()), QColor(0xc0, 0x00, 0x00));
    QCOMPARE(low->font().weight(), QFont::Bold);

    // The two values next to the rule: 1.0 is not below 1, and NaN is not below anything. Both
    // cells must stay without a colour of their own and without bold.
    for (double fs : {1.0, kNaN}) {
        const std::unique_ptr<QTableWidgetItem> cell(tarvelo::makeFsCell(fs));
        QVERIFY(!foregroundOf(cell.get()).isValid());
        QCOMPARE(cell->font().weight(), QFont::Normal);
    }
}

// The bands come from the limits of a default FsCriteria, so a change of those defaults changes
// the expected colours. A value equal to a limit belongs to the better band: 1.5 is still band 1
// and 1.0 still band 3, while 0.999 drops to band 4.
void TestResultsTable::criteriaColours_data() {
    QTest::addColumn<double>("fs");
    QTest::addColumn<bool>("allBlack");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("weight");

    const QColor band1(0x00, 0x00, 0x00), band2(0x1d, 0x4e, 0xd8), band3(0xc2, 0x41, 0x0c), band4(0xc0, 0x00, 0x00);
    QTest::newRow("limit 1 exactly") << 1.5 << false << band1 << int(QFont::Normal);
    QTest::newRow("band 2") << 1.3 << false << band2 << int(QFont::Normal);
    QTest::newRow("1.0 is band 3, not bold") << 1.0 << false << band3 << int(QFont::Normal);
    QTest::newRow("0.999 below limit 3") << 0.999 << false << band4 << int(QFont::Bold);
    // Uses 0.999 because its own band is not black; the row would prove nothing with a value from
    // band 1. The bold depends on the value and not on the colour choice.
    QTest::newRow("all black keeps the bold") << 0.999 << true << QColor(Qt::black) << int(QFont::Bold);
}

void TestResultsTable::criteriaColours() {
    QFETCH(double, fs);
    QFETCH(bool, allBlack);
    QFETCH(QColor, colour);
    QFETCH(int, weight);

    tarvelo::FsCriteria criteria;
    criteria.allBlack = allBlack;
    // Stored before the fixture is built, so both the table's delegate and the probe below work
    // under these criteria.
    tarvelo::setFsCriteriaPreference(criteria);

    Fixture f;
    f.results.populateResultsTable({{Method::bishop, plain("Bishop", fs)}}, QStringLiteral("Case 1"), false, nullptr);
    // The results table paints its F.S. column through the criteria delegate.
    auto *delegate = qobject_cast<tarvelo::FsColourDelegate *>(f.table.itemDelegateForColumn(2));
    QVERIFY(delegate);
    ProbeDelegate probe;
    QStyleOptionViewItem option;
    probe.initStyleOption(&option, f.table.model()->index(0, 2));
    // A view picks the colour group from the state of the window and the widget, so the band
    // colour must be set in all three or it would change when the window loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(option.palette.color(group, QPalette::Text), colour);
    QCOMPARE(int(option.font.weight()), weight);
}

void TestResultsTable::ratioWarning_data() {
    QTest::addColumn<ResultsTable::MethodResults>("results");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("warned");

    // Lambda is fixed at 0.1, so each expected note starts with the same text and differs only in
    // the ratio and the warning after it.
    const auto mp = [](double fs) {
        return std::pair<Method, MethodResult>{Method::morgenstern_price, plain("Morgenstern-Price", fs, 0.1)};
    };
    const auto janbu = [](double fs) { return std::pair<Method, MethodResult>{Method::janbu, plain("Janbu", fs)}; };
    QTest::newRow("2.2 warns") << ResultsTable::MethodResults{janbu(1.0), mp(2.2)}
                               << QStringLiteral("lambda*=0.1000  M-P/Janbu=2.20  ") + kRatioWarning22 << true;
    // The limit itself is allowed. 2.0 / 1.0 is exact in binary, so the row tests the comparison
    // and not a rounding.
    QTest::newRow("exactly 2 does not") << ResultsTable::MethodResults{janbu(1.0), mp(2.0)}
                                        << "lambda*=0.1000  M-P/Janbu=2.00" << false;
    QTest::newRow("no Janbu reference") << ResultsTable::MethodResults{mp(2.2)} << "lambda*=0.1000" << false;
    // A failed Janbu has NaN as its fs. It must count as absent: the note then shows lambda alone,
    // with no ratio.
    QTest::newRow("a failed Janbu is no reference")
        << ResultsTable::MethodResults{{Method::janbu, failed("Janbu", "no root")}, mp(2.2)} << "lambda*=0.1000"
        << false;
    // The reference is the uncorrected Janbu value: 2.2 / 1.0, not 2.2 / 1.1.
    QTest::newRow("corrected Janbu: its uncorrected value")
        << ResultsTable::MethodResults{{Method::janbu, janbuCorrected(1.0, 1.1)}, mp(2.2)}
        << QStringLiteral("lambda*=0.1000  M-P/Janbu=2.20  ") + kRatioWarning22 << true;
    // With 0.5 as the reference the ratio would be 4.40; the expected 2.20 shows that the later
    // 1.0 was used.
    QTest::newRow("the last usable Janbu counts")
        << ResultsTable::MethodResults{janbu(0.5), janbu(1.0), mp(2.2)}
        << QStringLiteral("lambda*=0.1000  M-P/Janbu=2.20  ") + kRatioWarning22 << true;
}

void TestResultsTable::ratioWarning() {
    QFETCH(ResultsTable::MethodResults, results);
    QFETCH(QString, note);
    QFETCH(bool, warned);

    Fixture f;
    f.results.populateResultsTable(results, QStringLiteral("Case 1"), false, nullptr);
    // Morgenstern-Price is last in each data row, but its row index varies because a corrected
    // Janbu adds a row. Counting from the end finds it in each case.
    const QTableWidgetItem *noteCell = f.table.item(f.table.rowCount() - 1, 3);
    QCOMPARE(noteCell->text(), note);
    QCOMPARE(foregroundOf(noteCell), warned ? QColor(0xaa, 0x66, 0x00) : QColor());
    // The same warning is held in two forms: the table's lines carry the case label, since they
    // may cover several cases, while the case itself keeps the bare text.
    QCOMPARE(f.results.analysisWarningLines(),
             warned ? QStringList{QStringLiteral("Case 1: ") + kRatioWarning22} : QStringList{});
    QCOMPARE(f.document.cases().at(0).warnings, warned ? QStringList{kRatioWarning22} : QStringList{});
    QCOMPARE(f.warningLabel.isHidden(), !warned);
}

void TestResultsTable::warningsFollowTheFillAndTheEmptiedTable() {
    Fixture f({"A", "B"}, 0);
    const ResultsTable::MethodResults warning{{Method::janbu, plain("Janbu", 1.0)},
                                              {Method::morgenstern_price, plain("Morgenstern-Price", 2.2, 0.1)}};
    f.results.populateResultsTable(warning, QStringLiteral("A"), false, nullptr);
    f.results.setBlockSearchWarning(QStringLiteral("Block search: few surfaces."));
    // The test refreshes after setting the block search text and before reading the label. The
    // ratio lines come first and the block search text last, joined by line breaks.
    f.results.refreshAnalysisWarnings();
    QCOMPARE(f.warningLabel.text(), QStringLiteral("A: ") + kRatioWarning22 + "\nBlock search: few surfaces.");

    // Appending keeps both and adds the new case's warning.
    f.results.populateResultsTable(warning, QStringLiteral("B"), true, nullptr);
    // The two lines are the ratio warnings of A and B. The block search warning is held apart and
    // is not counted among them.
    QCOMPARE(f.results.analysisWarningLines().size(), 2);
    QCOMPARE(f.results.blockSearchWarning(), QStringLiteral("Block search: few surfaces."));
    QCOMPARE(f.document.cases().at(1).warnings, QStringList{kRatioWarning22});

    // Removing some rows forgets nothing; an emptied table forgets them all.
    f.table.removeRow(0);
    QCOMPARE(f.results.analysisWarningLines().size(), 2);
    // The rows are removed on the table itself, with no call to the results object, which still
    // has to drop its warnings and hide the label.
    f.table.setRowCount(0);
    QVERIFY(f.results.analysisWarningLines().isEmpty());
    QVERIFY(f.results.blockSearchWarning().isEmpty());
    QVERIFY(f.warningLabel.isHidden());

    // A fill that does not append starts the lists afresh and shows hidden rows again.
    f.results.populateResultsTable(warning, QStringLiteral("A"), false, nullptr);
    f.results.setBlockSearchWarning(QStringLiteral("Block search: few surfaces."));
    // Hidden by hand because a refill reuses row numbers: a row hidden earlier must not hide a new
    // result.
    f.table.setRowHidden(0, true);
    f.results.populateResultsTable(fiveResults(), QStringLiteral("A"), false, nullptr);
    QVERIFY(f.results.analysisWarningLines().isEmpty());
    QVERIFY(f.results.blockSearchWarning().isEmpty());
    QVERIFY(!f.table.isRowHidden(0));
    // The earlier fill put the ratio warning on case A. The ratio of 1.12 in this one gives none,
    // so the case's own list has to be emptied too.
    QVERIFY(f.document.cases().at(0).warnings.isEmpty());
}

void TestResultsTable::rowsWithoutAnFs() {
    Fixture f;
    // Maps a method to the short word for the F.S. cell and the detail for the note and the
    // tooltip. Passing a null pointer to the fill means there are no such entries.
    const ResultsTable::Refusals refusals{
        {Method::fellenius, {QStringLiteral("Slicing Failed"), QStringLiteral("the circle leaves the model")}}};
    const ResultsTable::MethodResults results{
        {Method::fellenius, failed("Ordinary", "the engine's own words")},
        {Method::spencer, failed("Spencer", "no root either side", GLERefusal::NetDriving)},
        {Method::morgenstern_price, failed("Morgenstern-Price", "did not settle")}};
    f.results.populateResultsTable(results, QStringLiteral("Case 1"), false, &refusals);

    QCOMPARE(f.table.rowCount(), 3);
    // The map's entry wins over the engine's note.
    QCOMPARE(rowTexts(f.table, 0), QStringList({"Case 1", "Fellenius (Ordinary)", "Slicing Failed",
                                                "No factor of safety: the circle leaves the model"}));
    // The tooltip carries the detail alone, without the "No factor of safety" lead that the note
    // puts before it.
    QCOMPARE(f.table.item(0, 2)->toolTip(), QStringLiteral("the circle leaves the model"));
    // Without an entry, the engine's refusal code is shown in words and its note is the detail.
    QCOMPARE(rowTexts(f.table, 1),
             QStringList({"Case 1", "Spencer", "Net Driving", "No factor of safety: no root either side"}));
    // A refused cell holds a word in UserRole where a solved one holds its number. Code that reads
    // the role has to allow for both.
    for (int row : {0, 1}) {
        QCOMPARE(f.table.item(row, 2)->data(Qt::UserRole).toString(), QStringLiteral("refused"));
        QCOMPARE(foregroundOf(f.table.item(row, 2)), QColor(0xa0, 0x00, 0x00));
    }
    // No refusal at all: the engine's name, no mark.
    QCOMPARE(rowTexts(f.table, 2),
             QStringList({"Case 1", "Morgenstern-Price", "No convergence", "Did not converge: did not settle"}));
    // The colour is the same as for a refusal, so only the missing mark tells a method that did
    // not converge from one that was refused.
    QVERIFY(!f.table.item(2, 2)->data(Qt::UserRole).isValid());
    QCOMPARE(foregroundOf(f.table.item(2, 2)), QColor(0xa0, 0x00, 0x00));

    // The delegate leaves marked cells in their own colour.
    ProbeDelegate probe;
    QStyleOptionViewItem option;
    // Green is neither the cell's colour nor one of the bands, so the colour read afterwards must
    // have come from the cell itself and not from the option's starting palette.
    option.palette.setColor(QPalette::Text, Qt::green);
    probe.initStyleOption(&option, f.table.model()->index(0, 2));
    QCOMPARE(option.palette.color(QPalette::Text), QColor(0xa0, 0x00, 0x00));
}

void TestResultsTable::circularOnlyOnAPolyline() {
    Fixture f;
    f.setPolyline();
    // Both circle methods have an entry here, yet the rows must show "circular only" with the
    // engine's note and not "x". On a polyline this rule comes before the refusal map.
    const ResultsTable::Refusals refusals{{Method::fellenius, {QStringLiteral("Slicing Failed"), QStringLiteral("x")}},
                                          {Method::bishop, {QStringLiteral("Slicing Failed"), QStringLiteral("x")}}};
    const ResultsTable::MethodResults results{
        {Method::fellenius, failed("Ordinary", "a circle's method")},
        {Method::bishop, failed("Bishop", "a circle's method")},
        {Method::janbu, plain("Janbu", 1.1)},
        {Method::spencer, failed("Spencer", "no root", GLERefusal::Inadmissible)}};
    f.results.populateResultsTable(results, QStringLiteral("Case 1"), false, &refusals);

    QCOMPARE(f.table.rowCount(), 4);
    QCOMPARE(rowTexts(f.table, 0), QStringList({"Case 1", "Fellenius (Ordinary)", "circular only",
                                                "Not used on a non-circular slip surface: a circle's method"}));
    QCOMPARE(rowTexts(f.table, 1), QStringList({"Case 1", "Bishop Simplified", "circular only",
                                                "Not used on a non-circular slip surface: a circle's method"}));
    for (int row : {0, 1}) {
        QCOMPARE(f.table.item(row, 2)->data(Qt::UserRole).toString(), QStringLiteral("notapplicable"));
        QCOMPARE(foregroundOf(f.table.item(row, 2)), QColor(0x6e, 0x6e, 0x6e));
    }
    // A Janbu result without the correction fields takes one row under its own name, so there are
    // four rows for four results.
    QCOMPARE(rowTexts(f.table, 2), QStringList({"Case 1", "Janbu", "1.100", ""}));
    QCOMPARE(rowTexts(f.table, 3), QStringList({"Case 1", "Spencer", "Inadmissible", "No factor of safety: no root"}));
    // The rows as kept keep the marks and colours.
    const tarvelo::AnalysisCase &kept = f.document.cases().at(0);
    QCOMPARE(kept.resultRows[0][2]->data.toString(), QStringLiteral("notapplicable"));
    QCOMPARE(kept.resultRows[0][2]->foreground, QColor(0x6e, 0x6e, 0x6e));
    QCOMPARE(kept.resultRows[3][2]->toolTip, QStringLiteral("no root"));
}

void TestResultsTable::decimalsRewriteEveryFsCell() {
    Fixture f;
    f.setPolyline();
    // Mixes numbers and words on purpose. The six rows are a circular-only Ordinary, Bishop, the
    // two Janbu rows, a refused Spencer and a Morgenstern-Price without convergence, so the
    // rewrite meets each kind of cell.
    ResultsTable::MethodResults results{{Method::fellenius, failed("Ordinary", "a circle's method")},
                                        {Method::bishop, plain("Bishop", 1.23456789)},
                                        {Method::janbu, janbuCorrected(1.0987654, 1.05)},
                                        {Method::spencer, failed("Spencer", "refused", GLERefusal::NetDriving)},
                                        {Method::morgenstern_price, failed("Morgenstern-Price", "no root")}};
    f.results.populateResultsTable(results, QStringLiteral("Case 1"), false, nullptr);
    QCOMPARE(f.table.item(1, 2)->text(), QStringLiteral("1.235"));
    // Taken at three decimals, as the state that the other columns must keep through each change.
    QList<QStringList> before;
    for (int row = 0; row < f.table.rowCount(); ++row)
        before << rowTexts(f.table, row);

    struct Step {
        int stored;
        QString bishop;
        QString uncorrected;
        QString corrected;
    };
    // The stored setting is held within 2 to 6 decimals: 8 gives the six of 1.234568 and 1 gives
    // the two of 1.23. The corrected value is 1.0987654 x 1.05 = 1.15370367, hence 1.15370,
    // 1.153704 and 1.15.
    const std::vector<Step> steps{
        {5, "1.23457", "1.09877", "1.15370"}, {8, "1.234568", "1.098765", "1.153704"}, {1, "1.23", "1.10", "1.15"}};
    for (const Step &step : steps) {
        tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), step.stored);
        // A new spy for each step, so the count of one belongs to this refresh alone.
        QSignalSpy summary(&f.results, &ResultsTable::resultsSummaryStale);
        f.results.refreshFsDisplay();
        QCOMPARE(summary.count(), 1);
        // The stored number is formatted, not the old text.
        QCOMPARE(f.table.item(1, 2)->text(), step.bishop);
        QCOMPARE(f.table.item(2, 2)->text(), step.uncorrected);
        QCOMPARE(f.table.item(3, 2)->text(), step.corrected);
        // Only cells with a number may differ from the first fill. The notes stay as written, so
        // the corrected Janbu row still says "applied to 1.099" whatever the decimals are now.
        for (int row = 0; row < f.table.rowCount(); ++row) {
            QStringList expected = before.at(row);
            if (tarvelo::fsNumberOf(f.table.item(row, 2)))
                expected[2] = f.table.item(row, 2)->text();
            QCOMPARE(rowTexts(f.table, row), expected);
        }
    }
    QCOMPARE(f.table.item(0, 2)->text(), QStringLiteral("circular only"));
    QCOMPARE(f.table.item(4, 2)->text(), QStringLiteral("Net Driving"));
    QCOMPARE(f.table.item(5, 2)->text(), QStringLiteral("No convergence"));

    // A kept cell put back into a table reads with the decimals of now.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 4);
    // The kept cell was made at three decimals, but the new item is formatted from its number. The
    // caller owns that item until a table takes it.
    const std::unique_ptr<QTableWidgetItem> back(tarvelo::tableItemOf(*f.document.cases().at(0).resultRows[1][2]));
    QCOMPARE(back->text(), QStringLiteral("1.2346"));
    QCOMPARE(tarvelo::fsNumberOf(back.get()), std::optional<double>(1.23456789));
}

void TestResultsTable::tensionCrackRefusal() {
    Fixture f;
    tarvelo::StatusLine status;
    f.results.setStatusLine(&status);
    // The case held a result of an earlier run.
    {
        // The block ends the life of this editable reference before the fill and the refusal work
        // on the same case, and frees the name for the read-only one below.
        tarvelo::AnalysisCase &open = f.document.editCases()[0];
        open.criticalFs = 1.4;
        open.criticalFsMethod = QStringLiteral("M-P");
        open.centreGridFs.resize(1);
    }
    f.results.populateResultsTable(fiveResults(), QStringLiteral("Case 1"), false, nullptr);
    // The baseline is taken after the earlier F.S. was set and before the refusal, so the last
    // check can tell whether the recorded state follows the refusal.
    f.document.takeSnapshotBaseline();

    const QString message = QStringLiteral("The tension crack does not reach this slip surface.");
    f.results.showTensionCrackRefusal(QStringLiteral("Case 1"), message, false);

    // A refusal gives one row per method. With no value to correct, Janbu has a single row, so
    // five rows replace the six of the fill.
    const QStringList names{"Fellenius (Ordinary)", "Bishop Simplified", "Janbu Simplified", "Spencer",
                            "Morgenstern-Price"};
    QCOMPARE(f.table.rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(rowTexts(f.table, row),
                 QStringList({"Case 1", names.at(row), "Tension Crack", "No factor of safety: " + message}));
        QCOMPARE(f.table.item(row, 2)->data(Qt::UserRole).toString(), QStringLiteral("refused"));
        QCOMPARE(f.table.item(row, 2)->toolTip(), message);
        QCOMPARE(foregroundOf(f.table.item(row, 2)), QColor(0xa0, 0x00, 0x00));
    }
    QCOMPARE(status.text(), "Case 1: No factor of safety: " + message + ".");
    QCOMPARE(status.styleSheet(), QStringLiteral("color: #a00;"));

    // The case keeps the refused rows and their stamp, but no F.S.
    const tarvelo::AnalysisCase &open = f.document.cases().at(0);
    QVERIFY(!open.criticalFs);
    QVERIFY(open.criticalFsMethod.isEmpty());
    QVERIFY(open.centreGridFs.empty());
    QCOMPARE(open.resultRows.size(), std::size_t(5));
    QVERIFY(!open.inputsPrint.empty());
    // Undoing a later edit must not bring the earlier F.S. back beside the refused rows.
    const auto recorded = nlohmann::json::parse(f.document.lastSnapshot());
    QVERIFY(recorded.dump().find("\"critical_fs\":1.4") == std::string::npos);
}

void TestResultsTable::tensionCrackRefusalOnAPolylineInABatch() {
    // Case B is the open one. The first fill goes to A by its label, and the refusal that follows
    // goes to B.
    Fixture f({"A", "B", "C"}, 1);
    f.setPolyline();
    tarvelo::StatusLine status;
    f.results.setStatusLine(&status);
    f.results.populateResultsTable(fiveResults(), QStringLiteral("A"), false, nullptr);
    f.results.showTensionCrackRefusal(QStringLiteral("B"), QStringLiteral("No crack here."), true);

    // The six rows of A stay because the refusal appends, and B's five follow from row 6: two
    // marked "circular only", then three with the tension crack.
    QCOMPARE(f.table.rowCount(), 11);
    QCOMPARE(f.table.item(0, 0)->text(), QStringLiteral("A"));
    QCOMPARE(f.table.item(5, 1)->text(), QStringLiteral("Morgenstern-Price"));
    QCOMPARE(rowTexts(f.table, 6), QStringList({"B", "Fellenius (Ordinary)", "circular only",
                                                "Not used on a non-circular slip surface: No crack here."}));
    QCOMPARE(f.table.item(7, 2)->text(), QStringLiteral("circular only"));
    for (int row = 8; row < 11; ++row)
        QCOMPARE(f.table.item(row, 2)->text(), QStringLiteral("Tension Crack"));
    // A's kept rows must be untouched by a refusal that belongs to B, though both stand in the
    // same table.
    QCOMPARE(f.document.cases().at(0).resultRows.size(), std::size_t(6));
    QCOMPARE(f.document.cases().at(1).resultRows.size(), std::size_t(5));
    QCOMPARE(status.text(), QStringLiteral("B: No factor of safety: No crack here.."));

    // An empty label drops the case name and its colon from the status line. The full stop is
    // added after the message as it was given.
    f.results.showTensionCrackRefusal(QString(), QStringLiteral("No crack"), false);
    QCOMPARE(status.text(), QStringLiteral("No factor of safety: No crack."));
}

void TestResultsTable::fsNumberOfCells() {
    Fixture f;
    f.setPolyline();
    const ResultsTable::MethodResults results{{Method::fellenius, failed("Ordinary", "circle only")},
                                              {Method::bishop, plain("Bishop", 1.25)},
                                              {Method::spencer, failed("Spencer", "r", GLERefusal::Resistance)},
                                              {Method::morgenstern_price, failed("Morgenstern-Price", "no root")}};
    f.results.populateResultsTable(results, QStringLiteral("Case 1"), false, nullptr);
    QCOMPARE(tarvelo::fsNumberOf(f.table.item(0, 2)), std::nullopt); // notapplicable
    QCOMPARE(tarvelo::fsNumberOf(f.table.item(1, 2)), std::optional<double>(1.25));
    QCOMPARE(tarvelo::fsNumberOf(f.table.item(2, 2)), std::nullopt); // refused
    QCOMPARE(tarvelo::fsNumberOf(f.table.item(3, 2)), std::nullopt); // no convergence
    QCOMPARE(tarvelo::fsNumberOf(f.table.item(1, 1)), std::nullopt); // a name
    // A bare nullptr would not say which kind of cell is meant, since fsNumberOf takes table items
    // as well as kept cells. The cast chooses the table item, for which null gives no number.
    QCOMPARE(tarvelo::fsNumberOf(static_cast<const QTableWidgetItem *>(nullptr)), std::nullopt);
}

void TestResultsTable::heldColumnFitComesOnceAtTheRelease() {
    // Two cases' fills, the second appended: a plain table fits its columns at each fill, the held
    // one only at the release, to the same widths (the bold F.S. below 1 included).
    const QStringList names{QStringLiteral("A"), QStringLiteral("A case whose name is wider than the header")};
    // Both values are below 1, so they are drawn bold, and the fit has to measure them with that
    // wider font.
    const ResultsTable::MethodResults low = {{Method::bishop, plain("Bishop", 0.95123)},
                                             {Method::spencer, plain("Spencer", 0.9, 0.25)}};
    Fixture plainFit(names);
    Fixture held(names);
    held.results.holdColumnFit(true);
    // Read after the hold and before the fills, so these are the widths that must still stand
    // while the fit waits.
    const QList<int> before = {held.table.columnWidth(0), held.table.columnWidth(1), held.table.columnWidth(2),
                               held.table.columnWidth(3)};
    for (Fixture *f : {&plainFit, &held}) {
        f->results.populateResultsTable(fiveResults(), names[0], false, nullptr);
        f->results.populateResultsTable(low, names[1], true, nullptr);
    }
    QList<int> widths;
    QList<int> fitted;
    for (int column = 0; column < 4; ++column) {
        widths << held.table.columnWidth(column);
        fitted << plainFit.table.columnWidth(column);
    }
    QCOMPARE(widths, before);
    // Guards the test itself: if the fit changed nothing, held and fitted widths would agree
    // without proving anything.
    QVERIFY(fitted != before);
    // The rows were kept on their cases while the fit waited.
    QCOMPARE(held.document.cases().at(1).resultRows.size(), std::size_t(2));

    // The release makes up for both fills with one fit. The result must equal that of the table
    // fitted twice.
    held.results.holdColumnFit(false);
    widths.clear();
    for (int column = 0; column < 4; ++column)
        widths << held.table.columnWidth(column);
    QCOMPARE(widths, fitted);

    // A hold without a fill leaves the widths the user gave the columns.
    held.table.setColumnWidth(0, 77);
    held.results.holdColumnFit(true);
    held.results.holdColumnFit(false);
    QCOMPARE(held.table.columnWidth(0), 77);
}

// Supplies main with the application object that the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestResultsTable)
#include "tst_resultstable.moc"
