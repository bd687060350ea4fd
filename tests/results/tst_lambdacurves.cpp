// The lambda curves on a real slope against the engine's own answers, the lambda-0 judgement on
// records built by hand, and the sentences made from both.
#include "../widgets/TestSettings.h"
#include "SliceFixtures.h"

#include "results/LambdaCurves.h"
#include "widgets/Preferences.h"

#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace slicetest;
using slope_stability::GLETracePoint;
using slope_stability::Method;
using tarvelo::LambdaCurves;
using tarvelo::LambdaZero;

// QFETCH moves each column through QVariant, so a type used in addColumn has to be declared as a
// metatype first. The macro must stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(slicetest::Loading)
Q_DECLARE_METATYPE(tarvelo::LambdaCurves)

namespace {

// Stands in for an absent optional in the comparisons, so a missing value fails against a finite
// answer instead of being dereferenced.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A record whose walked curves are (lambda, value) with the same values on both.
LambdaCurves walked(const QString &method, std::vector<double> lambdas, std::vector<double> values) {
    LambdaCurves c;
    c.method = method;
    // The assignment runs right to left: the force lambdas take over the vector and the moment
    // lambdas copy them, so both curves hold equal lists. Solver points, F.S. and crossing keep
    // their defaults.
    c.fmLambdas = c.ffLambdas = std::move(lambdas);
    c.fmValues = c.ffValues = std::move(values);
    return c;
}

void setDecimals(int d) {
    // The text functions take no decimals argument. They read this preference, so it has to be
    // written before the call whose text is checked.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), d);
}

} // namespace

// Two kinds of test share this class. The first two run the solver on slices, or on none, and the
// others fill records by hand so that tolerances and wording can be checked to the last digit
// without a solver.
class TestLambdaCurves : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // QtTest calls init() before every data row, not just every function, so the decimals one row
    // sets cannot reach the next.
    void init() { tarvelo::preferencesStore().remove(QStringLiteral("display/fsDecimals")); }
    void crossingsAndLambdaZeroMatchTheRun_data();
    void crossingsAndLambdaZeroMatchTheRun();
    void noSlicesGiveTwoEmptyRecords();
    void lambdaZeroAgainstTheCurves_data();
    void lambdaZeroAgainstTheCurves();
    void summaryTexts_data();
    void summaryTexts();
    void zeroTextsAndLabels();

private:
    PrivateSettings settings_; // the decimals set here stay in this test
};

void TestLambdaCurves::crossingsAndLambdaZeroMatchTheRun_data() {
    QTest::addColumn<Loading>("loading");
    QTest::addColumn<double>("s");
    QTest::newRow("plain circle") << Loading{} << 1.0;
    QTest::newRow("water and seismic, mirrored") << Loading{true, false, true, false, false, false} << -1.0;
}

// Solves the same slices twice, once through the run's own methods and once through the lambda
// functions, and expects equal numbers. A curve that disagreed with the results table would
// mislead whoever reads the graph.
void TestLambdaCurves::crossingsAndLambdaZeroMatchTheRun() {
    QFETCH(Loading, loading);
    QFETCH(double, s);
    inputtest::Runs r;
    slope(r.state(), s, loading);
    const std::vector<slope_stability::Slice> slices = surfaceSlices(r.runs);
    QVERIFY(!slices.empty());
    // Both sides must use the options of this run. Other options could move the F.S. and the
    // comparison would say nothing.
    const slope_stability::AnalyzeOptions options = r.runs.methodOptions();

    const std::vector<LambdaCurves> curves = tarvelo::solveLambdaCurves(slices, options);
    QCOMPARE(int(curves.size()), 2);
    QCOMPARE(curves[0].method, QStringLiteral("Morgenstern-Price"));
    QCOMPARE(curves[1].method, QStringLiteral("Spencer"));
    // Listed in the order solveLambdaCurves returns its records, because the loop pairs the two by
    // index.
    const Method methods[2] = {Method::morgenstern_price, Method::spencer};
    for (int i = 0; i < 2; ++i) {
        const LambdaCurves &c = curves[std::size_t(i)];
        const slope_stability::MethodResult run = runResult(r.runs, methods[i]);
        // Both optionals are dereferenced on the next lines, so this check has to come first. On
        // failure it prints the solver's note as the reason.
        QVERIFY2(c.fs && c.lambda, qPrintable(c.note));
        QCOMPARE(*c.fs, run.fs);
        QCOMPARE(*c.lambda, run.lambda.value_or(kNaN));
        QVERIFY(c.note.isEmpty());
        QVERIFY(!c.solverPoints.empty());
        // The walked curves ascend in lambda, pass through 0 and stay inside the solver's range.
        QCOMPARE(c.fmLambdas.size(), c.fmValues.size());
        // The two walks share one list of lambdas, so a moment and a force value at the same index
        // belong to the same lambda.
        QCOMPARE(c.ffLambdas, c.fmLambdas);
        QVERIFY(std::is_sorted(c.fmLambdas.begin(), c.fmLambdas.end()));
        // The count compares exactly: 0 has to be a sample of its own and not a value such as
        // 1e-17, since the lambda-0 judgement below depends on the curves' value there.
        QVERIFY(std::count(c.fmLambdas.begin(), c.fmLambdas.end(), 0.0) >= 1);
        // Starting both ends at 0 keeps 0 inside the range even when the solver's points all lie
        // on one side of it.
        double lo = 0.0, hi = 0.0;
        for (const GLETracePoint &p : c.solverPoints) {
            lo = std::min(lo, p.lambda);
            hi = std::max(hi, p.lambda);
        }
        // The 1e-12 allows for rounding in the walk's steps. front() and back() are valid here
        // because the count above proved the list is not empty.
        QVERIFY(c.fmLambdas.front() >= lo - 1e-12 && c.fmLambdas.back() <= hi + 1e-12);
    }

    const LambdaZero zero = tarvelo::solveLambdaZero(slices, options, curves);
    const slope_stability::MethodResult bishop = runResult(r.runs, Method::bishop);
    const slope_stability::MethodResult janbu = runResult(r.runs, Method::janbu);
    QCOMPARE(zero.bishop.value_or(kNaN), bishop.fs);
    // The curves carry no f0 correction, so Janbu is judged by its uncorrected value. Where the
    // run reports none, its plain F.S. is the expected one.
    QCOMPARE(zero.janbu.value_or(kNaN), janbu.uncorrected_fs.value_or(janbu.fs));
    QCOMPARE(zero.janbuCorrected.value_or(kNaN), janbu.fs);
    QVERIFY(zero.janbuF0);
    QVERIFY(zero.bishopOnCurve);
    QVERIFY(zero.janbuOnCurve);
    QVERIFY2(zero.bishopNote.isEmpty() && zero.janbuNote.isEmpty(), qPrintable(zero.bishopNote + zero.janbuNote));
}

// Empty input must still give both records in the usual order, each with a note, so that callers
// can index them without checking the size.
void TestLambdaCurves::noSlicesGiveTwoEmptyRecords() {
    const std::vector<LambdaCurves> curves = tarvelo::solveLambdaCurves({}, slope_stability::AnalyzeOptions());
    QCOMPARE(int(curves.size()), 2);
    QCOMPARE(curves[0].method, QStringLiteral("Morgenstern-Price"));
    QCOMPARE(curves[1].method, QStringLiteral("Spencer"));
    for (const LambdaCurves &c : curves) {
        QCOMPARE(c.note, QStringLiteral("No convergence"));
        QVERIFY(c.solverPoints.empty() && c.fmLambdas.empty() && c.ffLambdas.empty());
        QVERIFY(!c.fs && !c.lambda);
        // NaN marks a walk end that has no stop, which the summary line relies on when it decides
        // whether to mention a shortened curve.
        QVERIFY(std::isnan(c.walkLow) && std::isnan(c.walkHigh));
    }
    const LambdaZero zero = tarvelo::solveLambdaZero({}, slope_stability::AnalyzeOptions(), curves);
    QVERIFY(!zero.bishop && !zero.janbu && !zero.bishopOnCurve && !zero.janbuOnCurve);
    // The curves are empty too, yet the note names the missing method value: that reason comes
    // before the one about the curve.
    QCOMPARE(zero.bishopNote, QStringLiteral("Bishop has no value on this surface"));
    QCOMPARE(zero.janbuNote, QStringLiteral("Janbu has no value on this surface"));
}

void TestLambdaCurves::lambdaZeroAgainstTheCurves_data() {
    QTest::addColumn<LambdaCurves>("mp");
    QTest::addColumn<LambdaCurves>("spencer");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("onCurve");
    QTest::addColumn<QString>("note");
    // The neighbours of 0 differ by 0.01, far more than the tolerance, so reading the sample
    // beside 0 by mistake would fail the rows below.
    const LambdaCurves mp15 = walked("Morgenstern-Price", {-0.1, 0.0, 0.1}, {1.49, 1.5, 1.51});
    const LambdaCurves sp15 = walked("Spencer", {0.0}, {1.5});
    const LambdaCurves none = walked("Spencer", {}, {});
    // This row and the next bracket the tolerance at 1.5: a gap of 1e-4 is accepted and one of
    // 2e-4 is refused. The 0.9 rows do the same below 1, with 9e-5 and 2e-4.
    QTest::newRow("1e-4 above 1.5") << mp15 << none << 1.5001 << true << QString();
    QTest::newRow("2e-4 above 1.5") << mp15 << none << 1.5002 << false
                                    << "Bishop is not drawn: 1.5002 is not on the moment curve at lambda = 0 (1.5000)";
    QTest::newRow("9e-5 from 0.9") << walked("Morgenstern-Price", {0.0}, {0.9}) << none << 0.90009 << true << QString();
    QTest::newRow("2e-4 from 0.9") << walked("Morgenstern-Price", {0.0}, {0.9}) << none << 0.8998 << false
                                   << "Bishop is not drawn: 0.8998 is not on the moment curve at lambda = 0 (0.9000)";
    // Spencer's 1.5 would match exactly, but the first record with a usable value at 0 decides,
    // and that is 1.2.
    QTest::newRow("Morgenstern-Price decides before Spencer")
        << walked("Morgenstern-Price", {0.0}, {1.2}) << sp15 << 1.5 << false
        << "Bishop is not drawn: 1.5000 is not on the moment curve at lambda = 0 (1.2000)";
    // NaN at 0 counts as no value, so the judgement moves on to the next record.
    QTest::newRow("Spencer when Morgenstern-Price has NaN at 0")
        << walked("Morgenstern-Price", {0.0, 0.05}, {kNaN, 1.3}) << sp15 << 1.5 << true << QString();
    // Both samples equal the value, yet nothing is extrapolated from 0.05 back to 0.
    QTest::newRow("no value at 0") << walked("Morgenstern-Price", {0.05, 0.1}, {1.5, 1.5}) << none << 1.5 << false
                                   << "Bishop is not drawn: the moment curve has no value at lambda = 0";
}

void TestLambdaCurves::lambdaZeroAgainstTheCurves() {
    QFETCH(LambdaCurves, mp);
    QFETCH(LambdaCurves, spencer);
    QFETCH(double, value);
    QFETCH(bool, onCurve);
    QFETCH(QString, note);
    // Bishop against the moment curves and Janbu against the force curves, the same rule.
    LambdaZero zero;
    zero.bishop = value;
    zero.janbu = value;
    tarvelo::lambdaZeroOnCurves(zero, {mp, spencer});
    QCOMPARE(zero.bishopOnCurve, onCurve);
    QCOMPARE(zero.bishopNote, note);
    QCOMPARE(zero.janbuOnCurve, onCurve);
    // Only the method and the curve differ between the two notes, so Janbu's is derived from
    // Bishop's. replace() edits the string in place and returns it, which lets the calls chain.
    QString janbuNote = note;
    janbuNote.replace(QStringLiteral("Bishop"), QStringLiteral("Janbu"))
        .replace(QStringLiteral("moment"), QStringLiteral("force"));
    QCOMPARE(zero.janbuNote, janbuNote);

    // A method without a value keeps the note it was given and is never drawn.
    LambdaZero missing;
    missing.bishopNote = QStringLiteral("Bishop has no value on this surface");
    tarvelo::lambdaZeroOnCurves(missing, {mp, spencer});
    QVERIFY(!missing.bishopOnCurve && !missing.janbuOnCurve);
    QCOMPARE(missing.bishopNote, QStringLiteral("Bishop has no value on this surface"));
    QVERIFY(missing.janbuNote.isEmpty());
}

void TestLambdaCurves::summaryTexts_data() {
    QTest::addColumn<LambdaCurves>("curves");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("line");
    LambdaCurves solved;
    solved.method = QStringLiteral("Spencer");
    // The order within a point is lambda, moment value, force value and a flag.
    solved.solverPoints = {{0.0, 1.3, 1.2, false}, {0.25, 1.31, 1.31, true}};
    solved.fs = 1.30567;
    solved.lambda = 0.2512345;
    QTest::newRow("solved, lambda in 4 decimals")
        << solved << 2
        << "Spencer: F.S. 1.31 at lambda 0.2512, where the moment and force curves cross (2 points evaluated by the "
           "solver).";
    LambdaCurves refused;
    refused.method = QStringLiteral("Morgenstern-Price");
    refused.note = QStringLiteral("No convergence");
    // Without points both ends of the printed range stay at 0.00.
    QTest::newRow("refused without points")
        << refused << 3 << "Morgenstern-Price: No convergence; the solver evaluated lambda 0.00 to 0.00 (0 points).";
    LambdaCurves negative = refused;
    // Both points are negative, so the upper end printed is 0.00 and not -0.10: the range is
    // stretched to include 0.
    negative.solverPoints = {{-0.3, 1.0, 1.1, false}, {-0.1, 1.0, 1.05, false}};
    QTest::newRow("negative end")
        << negative << 3 << "Morgenstern-Price: No convergence; the solver evaluated lambda -0.30 to 0.00 (2 points).";
    // One finite stop is enough to add the second sentence. The NaN end is then written as 0.00,
    // the upper end of the solver's range in this row.
    LambdaCurves oneStop = negative;
    oneStop.walkHigh = kNaN;
    oneStop.walkLow = -0.15;
    QTest::newRow("one finite walk stop")
        << oneStop << 3
        << "Morgenstern-Price: No convergence; the solver evaluated lambda -0.30 to 0.00 (2 points). The curve between "
           "the points is drawn from lambda -0.15 to 0.00 only: beyond, Fm depends on its starting value and only the "
           "solver's points are shown.";
    // The preference is held within 2 to 6 when it is read. It touches the F.S. alone: lambda
    // keeps four decimals, 0.2512345 giving 0.2512.
    QTest::newRow("preference 9 reads as 6")
        << solved << 9
        << "Spencer: F.S. 1.305670 at lambda 0.2512, where the moment and force curves cross (2 points evaluated by "
           "the solver).";
    QTest::newRow("preference 1 reads as 2")
        << solved << 1
        << "Spencer: F.S. 1.31 at lambda 0.2512, where the moment and force curves cross (2 points evaluated by the "
           "solver).";
}

void TestLambdaCurves::summaryTexts() {
    QFETCH(LambdaCurves, curves);
    QFETCH(int, decimals);
    QFETCH(QString, line);
    setDecimals(decimals);
    QCOMPARE(tarvelo::lambdaSummaryLine(curves), line);
}

void TestLambdaCurves::zeroTextsAndLabels() {
    setDecimals(2);
    LambdaZero zero;
    // The values have more digits than the two decimals set above, so the labels prove the
    // rounding: 1.2549 gives 1.25 and 1.3099 gives 1.31.
    zero.bishop = 1.2549;
    zero.bishopOnCurve = true;
    zero.janbu = 1.2234;
    zero.janbuF0 = 1.0712;
    zero.janbuCorrected = 1.3099;
    zero.janbuOnCurve = true;
    QCOMPARE(tarvelo::bishopLabel(zero), QStringLiteral("Bishop = 1.25"));
    QCOMPARE(tarvelo::janbuLabel(zero), QString::fromUtf8("Janbu = 1.22 (\u00d7f0 1.07 = 1.31)"));
    QCOMPARE(tarvelo::lambdaZeroLine(zero), QStringLiteral("Bishop: the moment curve at lambda = 0. Janbu: the force "
                                                           "curve at lambda = 0 (corrected by f0 in the results)."));

    // Janbu off its curve: no label, and its note closes the line.
    zero.janbuOnCurve = false;
    // The note carries no full stop. The line adds it, as the expected text below shows.
    zero.janbuNote = QStringLiteral("Janbu is not drawn: 1.2234 is not on the force curve at lambda = 0 (1.2000)");
    QVERIFY(tarvelo::janbuLabel(zero).isEmpty());
    QCOMPARE(tarvelo::lambdaZeroLine(zero),
             QStringLiteral("Bishop: the moment curve at lambda = 0. Janbu is not drawn: 1.2234 is not on the force "
                            "curve at lambda = 0 (1.2000)."));
    // With neither values nor notes there is nothing to say, and the line is empty rather than a
    // lone full stop.
    QVERIFY(tarvelo::lambdaZeroLine(LambdaZero()).isEmpty());
}

QTEST_MAIN(TestLambdaCurves)
#include "tst_lambdacurves.moc"
