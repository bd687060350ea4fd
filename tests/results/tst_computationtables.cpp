// The Bishop and GLE computation tables of the surface on screen against the engine's methods,
// their refusals, and the text lines printed around them.
#include "../widgets/TestSettings.h"
#include "SliceFixtures.h"

#include "canvas/SlopeCanvas.h"
#include "results/ComputationTables.h"
#include "results/SliceForces.h"

#include <QtTest>

#include <cmath>

using namespace slicetest;
using slope_stability::Method;
using tarvelo::BishopTable;
using tarvelo::GleRow;
using tarvelo::GleTable;

// The test tables store a Loading as a QVariant, so Qt has to know it as a metatype. The macro
// must stand at global scope, ahead of the first addColumn<Loading>.
Q_DECLARE_METATYPE(slicetest::Loading)

namespace {

// The tolerance is relative for large numbers and absolute below 1: with 1e-5, sums near 5000 may
// differ by 0.05, while 0.2 and 0.3 are still held to 1e-5. A NaN on either side makes the
// comparison false, so it fails the check.
bool close(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

// The last number of a text line.
double lastNumber(const QString &line) {
    return line.section(QLatin1Char(' '), -1).toDouble();
}

} // namespace

// Most tests fill a fresh inputtest::Runs through slope() and its state, then hand r.runs both to
// the table code and to the engine's own methods, so the two answers come from one input. The rest
// build a BishopTable or GleTable by hand to reach sums and end forces that a solved slope would
// hardly give, and check only the text made from them.
class TestComputationTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bishopSumsReproduceBishop_data();
    void bishopSumsReproduceBishop();
    void bishopRefusals();
    void bishopSummaryOfNoDrivingMoment();
    void bishopTitleNamesTheShownMethod();
    void gleFmAndFfAgreeAtTheSolution_data();
    void gleFmAndFfAgreeAtTheSolution();
    void gleCheckThatFailsIsNotComputed();
    void gleRefusals();
    void smallNumbers_data();
    void smallNumbers();
    void gleBoundaryLines_data();
    void gleBoundaryLines();
};

void TestComputationTables::initTestCase() {
    // Static, so the settings outlive this function and are still in place for the tests that run
    // after it.
    static PrivateSettings settings;
    QVERIFY(settings.isValid());
}

// The last flag of Loading asks for a polyline surface. It stays false in these rows because the
// Bishop table refuses that shape, as bishopRefusals shows.
void TestComputationTables::bishopSumsReproduceBishop_data() {
    QTest::addColumn<Loading>("loading");
    QTest::addColumn<double>("s");
    QTest::newRow("plain") << Loading{} << 1.0;
    QTest::newRow("water, load and seismic") << Loading{true, true, true, false, false, false} << 1.0;
    QTest::newRow("anchor and a crack with water") << Loading{false, false, false, true, true, false} << 1.0;
    // With s = -1 the slope faces the other way, so a moment arm or seismic term whose sign suits
    // only one facing shows up here.
    QTest::newRow("everything, mirrored") << Loading{true, true, true, true, true, false} << -1.0;
}

void TestComputationTables::bishopSumsReproduceBishop() {
    QFETCH(Loading, loading);
    QFETCH(double, s);
    inputtest::Runs r;
    slope(r.state(), s, loading);
    const BishopTable table = tarvelo::computeBishopTable(r.runs);
    QVERIFY2(table.valid, qPrintable(table.message));
    QVERIFY(table.message.isEmpty());

    // The same F as the run's Bishop, and the sums give it back.
    const slope_stability::MethodResult bishop = runResult(r.runs, Method::bishop);
    // The engine's F serves as the reference only if it comes without a note.
    QVERIFY(!bishop.note);
    QVERIFY(close(table.fs, bishop.fs, 1e-6));
    // Bishop's F also sits inside mAlpha, on the resisting side, so the ratio of the sums returns
    // F only as closely as the iteration has converged. The tolerance is therefore wider than for
    // F itself.
    QVERIFY(close((table.sumResisting + table.sumReinforcement) / table.sumDriving, table.fs, 1e-5));
    const QStringList lines = tarvelo::bishopTableSummary(table);
    QCOMPARE(lines.size(), 3);
    // The summary's last line ends in F with three decimals, so the table's F is rounded alike
    // first: 1.23456 becomes 1.235.
    QCOMPARE(lastNumber(lines[2]), std::round(table.fs * 1000.0) / 1000.0);
    // The driving moment is the sum of its parts, row by row and in total.
    QVERIFY(close(table.sumDriving,
                  table.sumWeight + table.sumSeismic + table.sumSurfaceLoad + table.sumPondedWater +
                      table.sumCrackWater + table.sumFixedReinforcement,
                  1e-9));
    double resisting = 0.0;
    const std::vector<slope_stability::Slice> slices = surfaceSlices(r.runs);
    // The loop below indexes slices by the row number. QCOMPARE leaves the function on a mismatch,
    // so the index stays in range.
    QCOMPARE(table.rows.size(), slices.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const tarvelo::BishopRow &row = table.rows[i];
        QCOMPARE(row.slice, int(i) + 1);
        QCOMPARE(row.weight, slices[i].weight);
        // One row's resisting moment is its numerator over mAlpha, times the arm: 30 / 1.2 * 20
        // gives 500.
        QVERIFY(close(row.resisting, row.numerator / row.mAlpha * row.arm, 1e-9));
        resisting += row.resisting;
    }
    QVERIFY(close(resisting, table.sumResisting, 1e-9));

    // The breakdown names exactly the parts that are there.
    QCOMPARE(lines[1].contains("seismic kh"), loading.seismic);
    QCOMPARE(lines[1].contains("surface load / ponded water D d"), loading.load);
    QCOMPARE(lines[1].contains("crack "), loading.crack);
    // An anchor may count on the resisting side (sumReinforcement) or as a fixed force among the
    // driving moments (sumFixedReinforcement). Either sum being non-zero is enough.
    QCOMPARE(table.sumReinforcement != 0.0 || table.sumFixedReinforcement != 0.0, loading.anchor);
    // With no loading at all the weight is the sole driving part, so the bracket closes right
    // after it.
    if (!loading.water && !loading.load && !loading.seismic && !loading.crack && !loading.anchor)
        QVERIFY(lines[1].endsWith(QStringLiteral("kN m  (weight %1)").arg(table.sumWeight, 0, 'f', 2)));
}

void TestComputationTables::bishopRefusals() {
    inputtest::Runs r;
    // The sixth flag makes the surface a polyline. A refused table must explain itself in message
    // and carry no rows.
    slope(r.state(), 1.0, Loading{true, false, false, false, false, true});
    BishopTable table = tarvelo::computeBishopTable(r.runs);
    QVERIFY(!table.valid);
    QVERIFY(table.rows.empty());
    QCOMPARE(table.message, QStringLiteral("The Bishop computation table is not available yet for a polyline slip "
                                           "surface: it works from the trial circle, which is not the surface being "
                                           "analysed. Switch Slip Surface Shape to Circle to use it."));

    // A circle that misses the section: the engine's sentence.
    r.state().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Circle;
    // The shape has just been set back to Circle; with the polyline left on, the refusal above
    // would come first and this circle would not be reached.
    r.state().analysis.trialCircle = {true, 25.0, 80.0, 5.0};
    table = tarvelo::computeBishopTable(r.runs);
    QVERIFY(!table.valid);
    QVERIFY(table.rows.empty());
    QVERIFY2(table.message.startsWith("The circle never meets the ground"), qPrintable(table.message));

    // bishopTableOf can be called without any run, so it has its own refusal for an empty slice
    // list.
    QCOMPARE(tarvelo::bishopTableOf({}, 0.0, 0.0).message,
             QStringLiteral("No slices: check the trial circle against the geometry."));
}

// The table is filled by hand with a resisting sum and nothing else. 120 / 0 would print as inf;
// the line has to show 0.000 instead, and the breakdown keeps its weight even at zero.
void TestComputationTables::bishopSummaryOfNoDrivingMoment() {
    BishopTable table;
    table.sumResisting = 120.0;
    QCOMPARE(tarvelo::bishopTableSummary(table),
             QStringList({"A = SUM resisting = 120.00 kN m;  B = SUM reinforcement (T arm) = 0.00 kN m",
                          "C = SUM driving = 0.00 kN m  (weight 0.00)",
                          "FS = (A + B) / C = (120.00 + 0.00) / 0.00 = 0.000"}));
}

// The title is worked out from the canvas at the time of the call. While a critical F.S. label
// from another method is up, the table is called a verification; clearing the label brings the
// plain title back.
void TestComputationTables::bishopTitleNamesTheShownMethod() {
    SlopeCanvas canvas;
    QCOMPARE(tarvelo::bishopTableTitle(&canvas), QStringLiteral("Simplified Bishop: Computation Table"));
    canvas.setCriticalFsLabel(1.234, QStringLiteral("M-P"));
    QCOMPARE(tarvelo::bishopTableTitle(&canvas),
             QStringLiteral("Simplified Bishop: verification table (critical F.S. above is from M-P)"));
    canvas.clearCriticalFsLabel();
    QCOMPARE(tarvelo::bishopTableTitle(&canvas), QStringLiteral("Simplified Bishop: Computation Table"));
}

void TestComputationTables::gleFmAndFfAgreeAtTheSolution_data() {
    QTest::addColumn<Loading>("loading");
    QTest::addColumn<double>("s");
    QTest::newRow("plain") << Loading{} << 1.0;
    QTest::newRow("water, load and seismic") << Loading{true, true, true, false, false, false} << 1.0;
    QTest::newRow("crack and anchor, mirrored") << Loading{true, false, false, true, true, false} << -1.0;
    // Unlike the Bishop table, the GLE table does accept a polyline surface.
    QTest::newRow("polyline") << Loading{true, true, false, false, false, true} << 1.0;
}

void TestComputationTables::gleFmAndFfAgreeAtTheSolution() {
    QFETCH(Loading, loading);
    QFETCH(double, s);
    inputtest::Runs r;
    slope(r.state(), s, loading);
    const GleTable table = tarvelo::computeGleTable(r.runs);
    QVERIFY2(table.valid, qPrintable(table.message));

    const slope_stability::MethodResult mp = runResult(r.runs, Method::morgenstern_price);
    QCOMPARE(table.method, QStringLiteral("Morgenstern-Price"));
    QVERIFY(close(table.fs, mp.fs, 1e-9));
    // A result without a lambda turns into -99, which the table's lambda will not match, so the
    // check fails instead of reading an empty optional.
    QVERIFY(close(table.lambda, mp.lambda.value_or(-99.0), 1e-9));
    // Both equilibria give the solution's F, to the solve's own tolerance.
    const double tolerance = r.runs.methodOptions().lambda_tolerance;
    // Fm comes from moment and Ff from force equilibrium; lambda* is the value at which they meet,
    // so their difference is bounded by the tolerance of the lambda search.
    QVERIFY2(std::abs(table.fm - table.ff) <= tolerance, qPrintable(QString::number(table.fm - table.ff)));
    QVERIFY(std::abs(table.fm - table.fs) <= 10 * tolerance);
    // An empty fmFfFailure is the mark that the check was computed; gleCheckThatFailsIsNotComputed
    // covers the other state.
    QVERIFY(table.fmFfFailure.isEmpty());
    const QStringList head = tarvelo::gleTableHeadLines(table);
    QVERIFY2(head[0].contains(QStringLiteral("     Fm - Ff = ")) && !head[0].contains("not computed"),
             qPrintable(head[0]));

    // The rows carry the same forces as the slice rows.
    const std::vector<tarvelo::SliceForceData> forces = tarvelo::computeSliceForceData(r.runs);
    QCOMPARE(table.rows.size(), forces.size());
    for (std::size_t i = 0; i < forces.size(); ++i) {
        // QCOMPARE on doubles is relative, so a zero on one side needs an exact zero on the other.
        // N goes through close(), which allows an absolute 1e-12 for values below 1.
        QCOMPARE(table.rows[i].EL, forces[i].EL);
        QCOMPARE(table.rows[i].XR, forces[i].XR);
        QVERIFY(close(table.rows[i].N, forces[i].N, 1e-12));
    }
    QVERIFY(!tarvelo::gleBoundaryLines(table).isEmpty());
}

// The solution is passed in ready-made with a NaN lambda. The table stays valid, since its F and
// rows do not hang on the check; only Fm and Ff are given up, and the head line gives the reason
// in place of a difference.
void TestComputationTables::gleCheckThatFailsIsNotComputed() {
    inputtest::Runs r;
    slope(r.state(), 1.0, Loading{true, true, true, false, false, false});
    // A solution whose lambda no equilibrium solve can take.
    const GleTable table = tarvelo::gleTableOf(surfaceSlices(r.runs), QStringLiteral("Morgenstern-Price"), 1.3,
                                               std::nan(""), slope_stability::f_half_sine, r.runs.methodOptions());
    QVERIFY(table.valid);
    QVERIFY(!table.fmFfFailure.isEmpty());
    // NaN stands for "not computed", and as it equals nothing, itself included, it has to be
    // tested with isnan.
    QVERIFY(std::isnan(table.fm) && std::isnan(table.ff));
    const QStringList head = tarvelo::gleTableHeadLines(table);
    QVERIFY2(head[0].startsWith("F = 1.300     lambda* = ") &&
                 head[0].contains("Fm(lambda*) and Ff(lambda*): not computed (" + table.fmFfFailure + ")") &&
                 !head[0].contains("Fm - Ff ="),
             qPrintable(head[0]));
}

void TestComputationTables::gleRefusals() {
    inputtest::Runs r;
    slope(r.state(), 1.0, Loading{});
    r.state().analysis.trialCircle = {true, 25.0, 80.0, 5.0};
    GleTable table = tarvelo::computeGleTable(r.runs);
    QVERIFY(!table.valid);
    QVERIFY(table.rows.empty());
    QVERIFY2(table.message.startsWith("The circle never meets the ground"), qPrintable(table.message));

    // Once the shape is a polyline the missed circle still in the state no longer matters, and the
    // refusal is about the points: one is given, two are needed.
    r.state().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    r.state().analysis.slipSurface.points = {{0.0, 25.0}};
    table = tarvelo::computeGleTable(r.runs);
    QVERIFY(!table.valid);
    QCOMPARE(table.message, QStringLiteral("A polyline slip surface needs at least 2 points. Enter them under Slip "
                                           "Surface Shape, left to right."));
}

// From 0.001 up the text has four decimals; below that it has a one-decimal mantissa and an
// exponent without padding zeros, as -3.4e-7 would otherwise read -0.0000. Zero is a plain 0.
void TestComputationTables::smallNumbers_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("small") << 0.0005 << "5.0e-4";
    QTest::newRow("tiny negative") << -3.4e-7 << "-3.4e-7";
    QTest::newRow("at the limit") << 0.001 << "0.0010";
    QTest::newRow("negative") << -0.25 << "-0.2500";
    QTest::newRow("two-digit exponent") << 2e-12 << "2.0e-12";
}

void TestComputationTables::smallNumbers() {
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(tarvelo::smallNumberText(x), text);

    GleTable table;
    table.fs = 1.5;
    // Adding x to 1.5 and subtracting again loses its last digits, but even 2e-12 comes back to
    // within about 1e-4 of itself, which one decimal of mantissa does not show.
    table.fm = 1.5 + x;
    table.ff = 1.5;
    // At 0.001 the same loss can land the difference just under the limit and switch the form, so
    // the head line is checked only for smaller, non-zero values.
    if (x != 0.0 && std::abs(x) < 0.001)
        QVERIFY2(tarvelo::gleTableHeadLines(table)[0].endsWith("Fm - Ff = " + text), qPrintable(text));
}

void TestComputationTables::gleBoundaryLines_data() {
    QTest::addColumn<double>("firstEL");
    QTest::addColumn<double>("lastXR");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("lastNote");
    QTest::addColumn<bool>("firstNote");
    QTest::newRow("round-off at the first slice") << 2e-12 << 0.0 << "E_L = 0, X_L = 0;" << false << false;
    QTest::newRow("last X_R above the note") << 0.0 << 0.0051 << "E_R = 0, X_R = 0.0051 kN/m." << true << false;
    QTest::newRow("last X_R below the note") << 0.0 << 0.0049 << "E_R = 0, X_R = 0.0049 kN/m." << false << false;
    QTest::newRow("first E_L carries a force") << 0.02 << 0.0 << "E_L = 0.0200, X_L = 0;" << false << true;
}

void TestComputationTables::gleBoundaryLines() {
    QFETCH(double, firstEL);
    QFETCH(double, lastXR);
    QFETCH(QString, first);
    QFETCH(bool, lastNote);
    QFETCH(bool, firstNote);
    GleTable table;
    // Without rows there is no first or last slice to speak of, so the list is empty.
    QVERIFY(tarvelo::gleBoundaryLines(table).isEmpty());
    // The two slices agree on the face they share (E 1000, X 50), which leaves the outer faces as
    // the only place for a stray force.
    GleRow a, b;
    a.EL = firstEL;
    a.ER = 1000.0;
    a.XR = 50.0;
    b.EL = 1000.0;
    b.XL = 50.0;
    b.XR = lastXR;
    table.rows = {a, b};
    const QStringList lines = tarvelo::gleBoundaryLines(table);
    QVERIFY2(lines[0].contains(first), qPrintable(lines[0]));
    // One line states the end forces, and each note adds one more. The note on the last slice
    // comes before that on the first.
    QCOMPARE(lines.size(), 1 + int(lastNote) + int(firstNote));
    if (lastNote)
        QVERIFY(lines[1].startsWith("E_R and X_R on the last slice are not zero"));
    if (firstNote)
        QCOMPARE(lines.last(),
                 QStringLiteral("E_L and X_L on the first slice are not zero; a free face should carry none."));
}

QTEST_MAIN(TestComputationTables)
#include "tst_computationtables.moc"
