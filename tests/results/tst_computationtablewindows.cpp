// The computation-table windows: their cells' formats, the Bishop totals row and the decimals of
// the final trial, and the GLE interslice forces that are rounding noise.
#include "../widgets/TestSettings.h"
#include "SliceFixtures.h"

#include "results/ComputationTableWindows.h"
#include "results/ComputationTables.h"
#include "widgets/Preferences.h"

#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// The dialogs are opened without a parent, so the pointer is their owner. A dialog with
// WA_DeleteOnClose also deletes itself when closed, so a test must not close one it holds this
// way.
struct DialogDeleter {
    void operator()(QDialog *dialog) const { delete dialog; }
};
using DialogPtr = std::unique_ptr<QDialog, DialogDeleter>;

// A missing label gives an empty string, so the comparison fails instead of dereferencing null.
QString labelText(const QDialog &dialog, const char *name) {
    auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

// A cell without an item and one with empty text both read as empty.
QString cell(const QTableWidget &table, int row, int column) {
    const QTableWidgetItem *item = table.item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Each dialog test opens a window from a finished table, one computed from a slope and one filled
// by hand, and reads it back through its child widgets: labels by object name, the grid by row and
// column.
class TestComputationTableWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // Qt runs this before every test function and every data row, so the decimals stored by one
    // test do not reach the next.
    void init() { PrivateSettings::clear(); }
    void bishopWidths_data();
    void bishopWidths();
    void bishopTableOfTwentySlices();
    void gleNoiseReadsAsZero();

private:
    PrivateSettings settings_;
};

// Two decimals would turn anything under 0.005 in size into 0.00, so such widths get two
// significant digits instead: 1.234e-5 becomes 1.2e-05. A true zero stays 0.00.
void TestComputationTableWindows::bishopWidths_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("text");
    QTest::newRow("sliver") << 0.003 << "0.003";
    QTest::newRow("tiny") << 1.234e-5 << "1.2e-05";
    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("just under the limit") << 0.0049 << "0.0049";
    QTest::newRow("negative sliver") << -0.003 << "-0.003";
    QTest::newRow("ordinary") << 1.234 << "1.23";
}

void TestComputationTableWindows::bishopWidths() {
    QFETCH(double, width);
    QFETCH(QString, text);
    QCOMPARE(tarvelo::bishopWidthText(width), text);
}

void TestComputationTableWindows::bishopTableOfTwentySlices() {
    // Has to be stored before the dialog is opened, as the formula label takes its decimals from
    // it.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 4);
    inputtest::Runs r;
    slicetest::slope(r.state(), 1.0, slicetest::Loading{});
    // slope() fills the state, so the count is set after it and before the table is computed.
    r.state().analysis.sliceCount = 20;
    const tarvelo::BishopTable table = tarvelo::computeBishopTable(r.runs);
    QVERIFY2(table.valid, qPrintable(table.message));
    QCOMPARE(table.rows.size(), std::size_t(20));

    // The dialog hands its hint label to this callback while it is being built, so the list is
    // already filled when the call returns.
    QList<QLabel *> hints;
    DialogPtr dialog(tarvelo::openBishopTableDialog(nullptr, table, [&hints](QLabel *hint) { hints << hint; }));
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(hints.size(), 1);
    QCOMPARE(hints[0]->objectName(), QStringLiteral("hint"));

    // The final trial takes the F.S. decimals; the cells keep their own.
    const QStringList formula = labelText(*dialog, "formula").split(QLatin1Char('\n'));
    QCOMPARE(formula.size(), 3);
    QCOMPARE(formula[2], QStringLiteral("Final trial: F = %1").arg(table.fs, 0, 'f', 4));

    auto *grid = dialog->findChild<QTableWidget *>();
    QVERIFY(grid);
    // Twenty slices and the totals row, which therefore has index 20.
    QCOMPARE(grid->rowCount(), 21);
    QCOMPARE(grid->columnCount(), 13);
    QCOMPARE(grid->horizontalHeaderItem(8)->text(), QStringLiteral("c'b+(W'-ub)tan(phi')"));
    QVERIFY(grid->horizontalHeaderItem(2)->toolTip().startsWith(QStringLiteral("The soil's weight alone.")));
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(cell(*grid, 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(*grid, 19, 0), QStringLiteral("20"));
    // The anchors rule out extra digits and exponents: -1.23 matches, 1.2e-05 does not.
    const QRegularExpression twoDecimals(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    const QRegularExpression threeDecimals(QStringLiteral("^-?\\d+\\.\\d\\d\\d$"));
    double resisting = 0.0;
    for (int row = 0; row < 20; ++row) {
        for (int column : {2, 3, 4, 8, 11, 12})
            QVERIFY2(twoDecimals.match(cell(*grid, row, column)).hasMatch(), qPrintable(cell(*grid, row, column)));
        for (int column : {9, 10})
            QVERIFY2(threeDecimals.match(cell(*grid, row, column)).hasMatch(), qPrintable(cell(*grid, row, column)));
        QCOMPARE(grid->item(row, 5)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        resisting += cell(*grid, row, 11).toDouble();
    }

    // The totals row: SUM and the two sums in bold, nothing else.
    QCOMPARE(cell(*grid, 20, 0), QStringLiteral("SUM"));
    for (int column = 0; column < 13; ++column) {
        const bool filled = column == 0 || column == 11 || column == 12;
        // Checked before the font is read: a filled cell is known to have an item by then.
        QCOMPARE(!cell(*grid, 20, column).isEmpty(), filled);
        if (filled)
            QCOMPARE(grid->item(20, column)->font().weight(), QFont::Bold);
    }
    // The cells are rounded before they are added. Each is off by at most 0.005 and so is the
    // total, 21 * 0.005 = 0.105 in all, inside the 0.2 allowed.
    QVERIFY(std::abs(cell(*grid, 20, 11).toDouble() - resisting) <= 0.01 * 20);
    // The column-13 sum is C of the summary.
    const QStringList summary = labelText(*dialog, "summary").split(QLatin1Char('\n'));
    QCOMPARE(summary.size(), 3);
    // Compared as text, so the label and the totals cell must round the same sum alike.
    QVERIFY2(summary[1].startsWith(QStringLiteral("C = SUM driving = %1 kN m").arg(cell(*grid, 20, 12))),
             qPrintable(summary[1]));
    QCOMPARE(grid->item(0, 0)->font().weight(), QFont::Normal);
}

void TestComputationTableWindows::gleNoiseReadsAsZero() {
    tarvelo::GleTable table;
    table.method = QStringLiteral("Spencer");
    table.valid = true;
    table.fs = 1.3;
    tarvelo::GleRow first;
    first.slice = 1;
    // In two decimals this would read -0.00; the cell has to show 0.00.
    first.EL = -3e-8; // noise against 500
    first.ER = 500.0;
    first.XL = -6e-3; // X has its own scale: not noise against 1
    first.XR = 1.0;
    // The copy takes the X forces along; only the slice number and the E forces are replaced.
    tarvelo::GleRow second = first;
    second.slice = 2;
    second.EL = 500.0;
    second.ER = -0.006; // a real force, however small, keeps its sign
    // Set after the copy, so the second slice keeps its default and shows 0.00 in column 15.
    first.crackWaterThrust = 44.1315; // the crack face, where E is 0
    second.reinforcement = 60.0;
    table.rows = {first, second};

    // No hint callback is passed here, yet the hint label must still be there with its text.
    DialogPtr dialog(tarvelo::openGleTableDialog(nullptr, table, {}));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Spencer: Computation Table"));
    QVERIFY(labelText(*dialog, "head").startsWith(QStringLiteral("Method: Spencer\n")));
    QVERIFY(labelText(*dialog, "hint").endsWith(QStringLiteral("not a procedure to follow.")));
    auto *grid = dialog->findChild<QTableWidget *>();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 17);
    QCOMPARE(grid->horizontalHeaderItem(14)->text(), QStringLiteral("mob. shear"));
    QCOMPARE(grid->horizontalHeaderItem(15)->text(), QStringLiteral("A crack (kN/m)"));
    QCOMPARE(grid->horizontalHeaderItem(16)->text(), QStringLiteral("T (kN/m)"));
    QVERIFY(grid->horizontalHeaderItem(2)->toolTip().startsWith(QStringLiteral("The soil's weight alone.")));
    QCOMPARE(cell(*grid, 0, 15), QStringLiteral("44.13"));
    QCOMPARE(cell(*grid, 1, 15), QStringLiteral("0.00"));
    QCOMPARE(cell(*grid, 1, 16), QStringLiteral("60.00"));
    QCOMPARE(cell(*grid, 0, 0), QStringLiteral("1"));
    // Columns 8, 9 and 10 hold E_L, E_R and X_L. The -3e-8 loses its sign, while both -0.006
    // values round to -0.01.
    QCOMPARE(cell(*grid, 0, 8), QStringLiteral("0.00"));
    QCOMPARE(cell(*grid, 0, 9), QStringLiteral("500.00"));
    QCOMPARE(cell(*grid, 0, 10), QStringLiteral("-0.01"));
    QCOMPARE(cell(*grid, 1, 9), QStringLiteral("-0.01"));
}

// QTEST_MAIN creates the QApplication the dialogs need. The moc include follows because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestComputationTableWindows)
#include "tst_computationtablewindows.moc"
