// Every kind of run-log line written by its writer and read back by the compact log, the status
// summary, the warning test and the case card: the writers and the readers must agree on every
// wording. Logs are composed the way the runs compose them.
#include "runs/CaseResultDetails.h"
#include "runs/CompactLog.h"
#include "runs/RunLog.h"
#include "runs/StatusSummary.h"

#include "widgets/Preferences.h"

#include "tests/widgets/TestSettings.h"

#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <limits>

using namespace tarvelo;
namespace ss = slope_stability;

namespace {

// The figures carry more digits than the log prints, so rounding shows when they are read back:
// 1.2346 becomes 1.235, 45.67 becomes 45.7 and 2.346 becomes 2.35. The two unsolved lower circles
// put the "passed over" clause into the choice line, and the count stored under code 0 supplies
// its reason.
ss::TrialResult criticalTrial() {
    ss::TrialResult trial;
    trial.fs = 1.2346;
    trial.xc = 12.5;
    trial.yc = 30.25;
    trial.radius = 18.75;
    trial.mass_area = 45.67;
    trial.max_depth = 2.346;
    trial.gle_unsolved_below = 2;
    trial.gle_unsolved_by_refusal[0] = 2; // NoBracket
    return trial;
}

// Fills one count per refusal code, using the enum's value as the index. Nothing checks that the
// numbers add up, so callers must keep accepted plus refusals equal to tried, as in 380 + 70 + 40
// + 10 = 500.
ss::TrialTally tally(int tried, int accepted, std::initializer_list<std::pair<ss::TrialRefusal, int>> refusals) {
    ss::TrialTally t;
    t.tried = tried;
    t.accepted = accepted;
    for (const auto &[code, n] : refusals)
        t.by_refusal[static_cast<std::size_t>(code)] = n;
    return t;
}

// Only the x range and the centre count vary; n serves both directions, so 10 reads back as "10 ×
// 10". Every other value set here is repeated in the expected pass rows, and a change to one must
// be made there too.
ss::GridSearchParams gridPass(double x0, double x1, int n) {
    ss::GridSearchParams pass;
    pass.xc_range = {x0, x1};
    pass.yc_range = {20.0, 40.0};
    pass.min_depth_y = 5.0;
    pass.max_depth_y = -2.5;
    pass.nx = n;
    pass.ny = n;
    pass.n_radii = 10;
    pass.extra_passes = 2;
    return pass;
}

// One method with an answer and one without, so that both forms of the answers line are written.
// The failed method has NaN for its factor and reads back as "refused (Net Driving)", which
// follows the refusal code; the note "no root" does not appear in the expected line.
MethodResultList methodResults() {
    ss::MethodResult spencer;
    spencer.fs = 1.3012;
    spencer.lambda = 0.2468;
    ss::MethodResult mp;
    mp.fs = std::numeric_limits<double>::quiet_NaN();
    mp.note = "no root";
    mp.refusal = ss::GLERefusal::NetDriving;
    return {{ss::Method::spencer, spencer}, {ss::Method::morgenstern_price, mp}};
}

// Turns the pairs into one text, a line each, so that a single comparison covers the labels, the
// values, their order and their number.
QString joinedPairs(const std::vector<CompactLog::Pair> &list) {
    QStringList out;
    for (const auto &p : list)
        out << p.first + QStringLiteral(" = ") + p.second;
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Each log is put together with the real writers and then handed to the real readers, while the
// expected results are written out as literals. A wording changed in a writer and its reader
// together therefore still fails here until the literal is changed as well.
class TestRunLogRoundTrip : public QObject {
    Q_OBJECT

    // The log of a grid search, in the case run's order, with every optional line present.
    QString gridSearchLog() const {
        const ss::TrialResult trial = criticalTrial();
        QString log = criticalSurfaceStatusLines(trial, QStringLiteral("Grid Search"), trial.fs);
        appendLogLine(log, searchTallyLine(tally(500, 380,
                                                 {{ss::TrialRefusal::MinArea, 70},
                                                  {ss::TrialRefusal::AboveGround, 40},
                                                  {ss::TrialRefusal::AboveCrackLine, 10}})));
        // The choice and the note on the second search are joined before they are appended as one
        // piece. The compact log must still part them: the choice becomes "Chosen by" among the
        // critical pairs, the note goes into the notes.
        appendLogLine(log, labelledChoiceLine(gleChoiceLine(trial), QString(), trial) +
                               masterSearchLowerNote(1.3, 6, 6, 10));
        ss::GridSearchParams first = gridPass(-20.0, 10.0, 10);
        // These optional settings are given to the first pass only. They fill its last two cells,
        // "+3" for the three depth levels and the Auto bounds, while the second search's row must
        // show the same cells empty.
        first.depth_levels = {3.0, 4.0, 5.0};
        first.auto_x_bounds = std::make_pair(-25.0, 15.0);
        first.auto_y_bounds = std::make_pair(18.0, 45.0);
        appendLogLine(log, searchSettingsLine({first, gridPass(0.0, 5.0, 4)}, {gridPass(-30.0, 30.0, 6)}, true));
        appendLogLine(log, aboveCrackLineNote(10));
        appendLogLine(log, gleAnswersLine(methodResults()));
        appendLogLine(log, groundTouchLine(true, 4.25, 21.5));
        appendLogLine(log, cutIntoSlicesLine(31, 30));
        appendLogLine(log, shallowSurfaceLine(0.3, {}));
        appendLogLine(log, poreWaterOffLine({QStringLiteral("Fill <A>"), QStringLiteral("Clay")}));
        appendLogLine(log, searchExtendedLine(-24.5, 44.0));
        appendLogLine(log, searchBoundsLine({QStringLiteral("grid Xc min"), QStringLiteral("max depth")}));
        appendLogLine(log, modelEndLine(false, 60.0, 1.5));
        // With phi' at 30 the limits are 45 + 15 = 60 for the crest and 45 - 15 = 30 for the exit.
        // The crest at 64 is over its limit and the exit at 12 is within, so one excess is enough
        // for the warning, which still quotes both angles.
        appendLogLine(log, endAnglesLine(64.0, 30.0, 12.0, 30.0, true));
        // The closing sentence about Bishop is there to be cut: the summary's alert ends after the
        // crack depth.
        appendLogLine(log, tensionZoneLine(3, 31, 1.25, QStringLiteral("Bishop is above Fellenius, as usual.")));
        return log;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // The number of decimals for factors of safety is a stored preference. Removing it before each
    // test makes the expected three decimals, such as 1.235, independent of what an earlier test
    // or run stored.
    void init() { preferencesStore().remove(QStringLiteral("display/fsDecimals")); }
    // Qt Test calls this after a failed test as well, so a stored value cannot leak into the next
    // one.
    void cleanup() { preferencesStore().remove(QStringLiteral("display/fsDecimals")); }

    void gridSearchLogReadsBackIntoCompactLog() {
        const QString log = gridSearchLog();
        // The third cell of the second row is free text with two facts in it. The compact log has
        // to split it, giving "0.2500" in one column and "M-P / Janbu 1.05" in the next.
        const std::vector<QStringList> rows{{QStringLiteral("Spencer"), QStringLiteral("1.301"), QString()},
                                            {QStringLiteral("Morgenstern-Price"), QStringLiteral("1.299"),
                                             QStringLiteral("lambda*=0.2500  M-P/Janbu=1.05")}};
        const CompactLog compact = compactLog(rows, log, cardWarnings(log));

        QCOMPARE(
            joinedPairs(compact.critical),
            QStringLiteral("Centre (x, y) = 12.5000, 30.2500 m\nRadius = 18.7500 m\nScreening F.S. (Bishop) = 1.235\n"
                           "Sliding mass = 45.7 m²\nDeepest slice = 2.35 m\n"
                           "Chosen by = the lowest Bishop circle that Spencer or Morgenstern-Price answers; 2 lower "
                           "circles passed over, neither could solve them (Morgenstern-Price: No convergence 2)\n"
                           "Slices = 31 (target 30; boundaries where SLOPE/W puts them)"));
        // The 120 refused circles are 500 less 380, and also 70 + 40 + 10. The helper that builds
        // the passes sets no slip limits, mass filter or polygon, so the last rows show how
        // untouched settings are worded.
        QCOMPARE(
            joinedPairs(compact.search),
            QStringLiteral("Method = Grid Search\nCircles = 500 formed: 380 accepted, 120 refused\n"
                           "Refused for = Min Area 70, Above Ground 40, Above Crack Line 10\n"
                           "Second search = 6 × 6 centres, 10 radius lines; the lower answer is reported\n"
                           "Tangent range = Auto\nSlip limits = off\nMass filter = area ≥ 1.00 m², depth ≥ 0.10 m\n"
                           "Polygon = off"));
        // Two passes of the grid and one of the second search share this list. Their numbering
        // starts again for the second search, so the third row is its "pass 1".
        QCOMPARE(compact.passes.size(), std::size_t(3));
        QCOMPARE(compact.passes[0],
                 QStringList({"Grid, pass 1", "10 × 10", "-20.0000 to 10.0000", "20.0000 to 40.0000", "10",
                              "5.0000 to -2.5000", "2", "+3", "Xc -25.0000 to 15.0000, Yc 18.0000 to 45.0000"}));
        QCOMPARE(compact.passes[1].at(0), QStringLiteral("Grid, pass 2"));
        QCOMPARE(compact.passes[1].at(6), QStringLiteral("2"));
        QCOMPARE(compact.passes[2], QStringList({"Second search, pass 1", "6 × 6", "-30.0000 to 30.0000",
                                                 "20.0000 to 40.0000", "10", "5.0000 to -2.5000", "2", "", ""}));
        // Warning lines stay out of the notes; the case's warnings come through the list.
        QCOMPARE(compact.notes,
                 QStringList({"The second search (6 x 6 centres, 10 radius lines) found the lower answer, which is "
                              "reported (the grid on the fields: 1.300).",
                              "Not considered: 10 circles lying wholly above the tension crack line.",
                              "Search extended beyond the Auto grid to (-24.5000, 44.0000)."}));
        QCOMPARE(compact.results[1], QStringList({"Morgenstern-Price", "1.299", "0.2500", "M-P / Janbu 1.05"}));
        // The warnings are handed in by the caller and must come out unchanged, in the same order.
        QCOMPARE(compact.warnings, cardWarnings(log));
        // The material name is escaped in the rendering, never taken as markup.
        QVERIFY(compact.html().contains(QStringLiteral("Fill &lt;A&gt;")));
        // The check above alone would pass if the name were rendered twice, once escaped and once
        // raw; this one rules out the raw copy.
        QVERIFY(!compact.html().contains(QStringLiteral("Fill <A>")));
    }

    void gridSearchLogReadsBackIntoSummaryAndCard() {
        const QString log = gridSearchLog();
        const StatusSummary summary = summarizeStatus(log);
        // The tally, the search settings and the method answers are missing from these lines
        // although they are in the log. The summary has room for eight lines, and the five alerts
        // leave only three.
        QCOMPARE(summary.lines.mid(0, 3),
                 QStringList({"Grid Search: Bishop (screening) 1.235, centre (12.5000, 30.2500), R 18.7500 m",
                              "Sliding mass 45.7 m2, deepest 2.35 m; 31 slices (target 30)",
                              "Critical circle: the lowest Bishop circle that Spencer or Morgenstern-Price answers; 2 "
                              "lower circles passed over, neither could solve them (Morgenstern-Price: No convergence "
                              "2)."}));
        QCOMPARE(
            summary.alerts,
            QStringList({"Pore water does NOT act on: Fill <A>, Clay.",
                         "The critical surface came to rest ON the search bound(s): grid Xc min, max depth.",
                         "The critical surface reaches the right end of the model (x = 60.00 m) while still 1.50 m "
                         "below the ground: the drawing ends before the slip surface does.",
                         "Crest angle 64 deg (limit 60 = 45 + phi'/2), exit angle 12 deg (limit 30 = 45 - "
                         "phi'/2); the method of slices is less reliable there.",
                         "3 of 31 slices in tension (N < 0); a tension crack about 1.25 m deep would cut it off."}));
        // Holds one flag per alert, in the order of the alerts. Three of 31 slices in tension is
        // less than a quarter, so that alert stays an ordinary one; the polyline test has the case
        // that becomes an error.
        QCOMPARE(summary.alertIsError, QList<bool>({false, false, false, false, false}));
        // Eight less five alerts: three lines; everything after the first line is a result line.
        QCOMPARE(summary.lines.size(), 3);
        // The method answers found no room in the short lines, but the result lines must still
        // carry them. The lambda of 0.2468 is shown to two decimals here.
        QVERIFY(summary.resultLines.contains(QStringLiteral("On this circle: Spencer 1.301 (lambda 0.25); "
                                                            "Morgenstern-Price refused (Net Driving).")));

        // The card's list is longer than the summary's alerts: the ground touch and the shallow
        // surface appear only here. They follow the alerts even though the log writes them
        // earlier, so the list is not in log order.
        QCOMPARE(cardWarnings(log),
                 summary.alerts + QStringList({"The critical circle touches the ground at (4.25, 21.50); the sliding "
                                               "mass is analysed up to that point.",
                                               "The critical surface is shallow (deepest slice 0.30 m)."}));
    }

    // Qt Test pairs this function with the test of the same name without "_data", and runs that
    // test once per row. The rows with false matter as much as the others: they keep ordinary
    // lines from being taken for warnings.
    void everyWarningWriterWritesAWarningLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        QTest::newRow("ground touch") << groundTouchLine(false, 1, 2) << true;
        QTest::newRow("shallow") << shallowSurfaceLine(0.49, {}) << true;
        QTest::newRow("pore water") << poreWaterOffLine({QStringLiteral("Sand")}) << true;
        QTest::newRow("search bounds") << searchBoundsLine({QStringLiteral("min depth")}) << true;
        QTest::newRow("model end") << modelEndLine(true, 0, 2) << true;
        QTest::newRow("end angles with the sentence") << endAnglesLine(70, 30, 10, 30, true) << true;
        // The same angles as the row above, with the crest at 70 over its limit of 60. Only the
        // last argument differs, so it is the sentence and not the angles that makes the line a
        // warning.
        QTest::newRow("end angles, sentence off") << endAnglesLine(70, 30, 10, 30, false) << false;
        // The sentence is allowed here, but the crest at 50 is under 60 and the exit at 10 is
        // under 30, so there is nothing to warn about.
        QTest::newRow("end angles within limits") << endAnglesLine(50, 30, 10, 30, true) << false;
        QTest::newRow("exit and crest angles") << exitCrestAnglesLine(20, 60) << false;
        QTest::newRow("tension zone of one slice") << tensionZoneLine(1, 20, 0.5, QStringLiteral("x.")) << true;
        QTest::newRow("polyline tension") << polylineTensionLine(2, 20, QStringLiteral("Spencer"), -3.2) << true;
        QTest::newRow("optimised surface folds") << checkThisSurfaceLine(true, 1.0) << true;
        QTest::newRow("optimisation: too few points") << optimizationTooFewPointsNote() << true;
        QTest::newRow("optimisation: neither start")
            << optimizationNeitherStartNote(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")) << true;
        // Finding nothing lower is a normal outcome of an optimisation, unlike the notes above,
        // where it could not start.
        QTest::newRow("optimisation: nothing lower") << optimizationNothingLowerNote() << false;
        QTest::newRow("optimisation without a start") << optimizationNoStartLine() << true;
        QTest::newRow("cut into slices") << cutIntoSlicesLine(30, 30) << false;
        QTest::newRow("search extended") << searchExtendedLine(1, 2) << false;
        QTest::newRow("block counts") << blockSearchCountsLine(10, 5, 4, blockWedgeAngles(120, 30)) << false;
        QTest::newRow("grid search first") << gridSearchFirstLine(1.2, 1, 2, 3) << false;
        QTest::newRow("entry-exit points on the ground") << entryExitGroundLine(2.5, 0.0) << false;
    }

    void everyWarningWriterWritesAWarningLine() {
        // The names must match the column names in the data function exactly, since the values are
        // looked up by that text at run time.
        QFETCH(QString, text);
        QFETCH(bool, warning);
        // The warning test sees the trimmed line the readers see.
        QCOMPARE(isWarningLine(text.trimmed()), warning);
    }

    // An entry-exit search's log: its label in the choice line, and the note that its points follow
    // the ground, which the compact log lists among the notes and the summary among its lines.
    void entryExitSearchLogReadsBack() {
        ss::TrialResult trial = criticalTrial();
        // Both the count and its breakdown by reason are cleared, so that they agree and no lower
        // circle counts as passed over.
        trial.gle_unsolved_below = 0;
        trial.gle_unsolved_by_refusal = {};
        QString log = criticalSurfaceStatusLines(trial, QStringLiteral("Entry-Exit Search"), trial.fs);
        appendLogLine(log, searchTallyLine(tally(125, 100, {{ss::TrialRefusal::ExitOutsideExitRange, 25}})));
        appendLogLine(log, labelledChoiceLine(gleChoiceLine(trial), QStringLiteral("Entry-Exit"), trial));
        const QString ground = entryExitGroundLine(2.98, 1.64);
        appendLogLine(log, ground);
        appendLogLine(log, cutIntoSlicesLine(30, 30));

        const CompactLog compact = compactLog({}, log, cardWarnings(log));
        // Looks for the exact string the writer returned, so the reader may neither trim nor
        // reword it. On failure the joined notes are printed, which shows what was there instead.
        QVERIFY2(compact.notes.contains(ground), qPrintable(compact.notes.join(QLatin1Char('\n'))));
        const StatusSummary summary = summarizeStatus(log);
        QVERIFY(summary.alerts.isEmpty());
        QVERIFY2(summary.lines.contains(ground), qPrintable(summary.lines.join(QLatin1Char('\n'))));
        QVERIFY(cardWarnings(log).isEmpty());
    }

    void failedSearchReadsBack() {
        // No circle is accepted and 80 + 40 makes up all 120, which is the case that brings the
        // hint about the analysis direction. The larger count, 80, is the one named after "most
        // often".
        const ss::TrialTally t =
            tally(120, 0, {{ss::TrialRefusal::NoGroundCrossing, 80}, {ss::TrialRefusal::MinDepth, 40}});
        const QString text =
            searchFailureText(true, t, QStringLiteral("Grid search found no valid trial surfaces."), true);
        QCOMPARE(text,
                 QStringLiteral(
                     "Check Analysis direction (Left to Right / Right to Left)\n\n"
                     "No trial circle could be analysed: the slope may face the other way. Otherwise widen the "
                     "grid search area, or change Min depth Y / Max depth Y.\n\n"
                     "No trial circle was accepted: all 120 were refused, most often for No Ground Crossing (80).\n"
                     "Circles formed 120: accepted 0, refused 120 (No Ground Crossing 80, Min Depth 40).\n"
                     "Search error: Grid search found no valid trial surfaces.\n"
                     "Optimization did not run: the search found no critical surface to start from."));
        const StatusSummary summary = summarizeStatus(text);
        // Only the optimisation line counts as an alert. The search error itself is read back as a
        // note further down.
        QCOMPARE(summary.alerts, QStringList({"Optimization did not run: the search found no critical surface to start "
                                              "from."}));
        QCOMPARE(summary.lines.first(), directionHintLine());
        QVERIFY(summary.resultLines.isEmpty()); // no result: the one-line bar shows the first line
        const CompactLog compact = compactLog({}, text, cardWarnings(text));
        // The tally line inside a failure text must be understood just like the one in a
        // successful log, with zero accepted.
        QCOMPARE(joinedPairs(compact.search), QStringLiteral("Circles = 120 formed: 0 accepted, 120 refused\n"
                                                             "Refused for = No Ground Crossing 80, Min Depth 40"));
        QVERIFY(compact.notes.contains(QStringLiteral("Search error: Grid search found no valid trial surfaces.")));

        // A search that accepted circles and then failed says only its error.
        QCOMPARE(searchFailureText(false, tally(10, 3, {{ss::TrialRefusal::MinArea, 7}}), QStringLiteral("E"), false),
                 QStringLiteral("Search error: E"));
    }

    void polylineAndBlockSearchReadBack() {
        // A block search whose optimisation was cancelled, as the block run composes it.
        QString log = poreWaterOffLine({QStringLiteral("Sand")});
        appendLogLine(log, polylineSurfaceLine(24, 15.0, 30.0, 1.2346, QStringLiteral("Morgenstern-Price"), 3.5, 2));
        // Seven of 24 is about 29 percent, more than a quarter. That changes the wording to "a gap
        // in the model" and raises the alert to an error.
        appendLogLine(log, polylineTensionLine(7, 24, QStringLiteral("Morgenstern-Price"), -12.34));
        // The fall from 1.3 to 1.2346 is 0.0654, or 5.03 percent of the start, printed as 5.0%.
        // The numbers are passed separately, so a change to one factor needs the percentage
        // changed by hand.
        const QString attempt = optimizeAttemptLine(searchSurfaceLabel(8), 1.3, surfaceDescription(40.0, 3.0), 1.2346,
                                                    surfaceDescription(42.5, 3.25), 5.03, 12, 3456);
        appendLogLine(log, optimizationLine(true, attempt));
        appendLogLine(log, checkThisSurfaceLine(false, 15.1));
        // The braces set every count to zero before four of them are filled. The log merges these
        // four into three groups, 2 + 1, 3 and 1, and reports their total of 7.
        BlockRefusalCounts refusals{};
        refusals[0] = 2;
        refusals[7] = 1;
        refusals[4] = 3;
        refusals[8] = 1;
        appendLogLine(log, blockSearchStatusLines(true, 40, 90, true, refusals));
        appendLogLine(log, modelEndLine(true, -5.0, 0.75));
        // NaN stands for a wedge angle that does not exist on the right-hand side. The line must
        // then say so in words instead of printing a number.
        appendLogLine(log, blockSearchCountsLine(400, 90, 8, blockWedgeAngles(125.0, std::nan(""))));
        // The two scores differ only in the sixth decimal, so both print as 0.8000. The line
        // begins with "WARNING:", yet it is expected among the notes and not among the alerts.
        appendLogLine(log, blockRescoreWarningLine(0.8, 0.8000015));

        const StatusSummary summary = summarizeStatus(log);
        QCOMPARE(summary.lines.mid(0, 2),
                 QStringList({"Polyline surface, 24 slices, axis (15.00, 30.00): F.S. 1.235 (Morgenstern-Price); "
                              "Tension crack at x = 3.50",
                              "Optimize: start 1.300 -> 1.235 (5.0% lower)"}));
        QCOMPARE(summary.alerts,
                 QStringList({"Pore water does NOT act on: Sand.",
                              "7 of 24 slices in tension (N < 0); more than a quarter: a gap in the model, not a "
                              "mechanism.",
                              "CHECK THIS SURFACE: the factor of safety fell a long way.",
                              "The critical surface reaches the left end of the model (x = -5.00 m) while still 0.75 m "
                              "below the ground: the drawing ends before the slip surface does."}));
        // The second and third alerts are errors: tension in more than a quarter of the slices,
        // and a factor of safety that fell a long way.
        QCOMPARE(summary.alertIsError, QList<bool>({false, true, true, false}));
        QVERIFY(summary.resultLines.contains(QStringLiteral(
            "Block search CANCELLED (best of those solved): judged 40 of 90 surfaces (screened by Janbu).")));

        const CompactLog compact = compactLog({}, log, cardWarnings(log));
        // The log has a polyline and no critical circle, so the pairs for a circle must stay empty
        // instead of being filled from the polyline line.
        QVERIFY(compact.critical.empty());
        QCOMPARE(
            compact.notes,
            QStringList({"Polyline slip surface, 24 slices, moments about (15.00, 30.00). FS = 1.235 "
                         "(Morgenstern-Price). Bishop and Fellenius are defined only on a circle. Tension crack at "
                         "x = 3.50. Crack angle rule: 2 slice(s) removed.",
                         "Optimization CANCELLED (best so far): the search's surface at 8 vertices -> start 1.300 "
                         "(40.0 m2, 3.00 m deep) -> 1.235 (42.5 m2, 3.25 m deep), 5.0% lower than the start, over "
                         "12 pass(es), 3456 surfaces solved.",
                         "Block search CANCELLED (best of those solved): judged 40 of 90 surfaces (screened by "
                         "Janbu).",
                         "Refused 7: no convergence 3, net driving <= 0 3, other 1.",
                         "400 combinations, 90 admissible, on 8 thread(s); wedge angle 125.00 (left) degrees; on "
                         "the right the base comes out of the ground.",
                         "WARNING: the search scored this surface 0.8000 and re-solving it gives 0.8000; please "
                         "report this."}));
    }

    void twoStartOptimisationReadsBack() {
        const QString circle = criticalCircleDescription(QString(), 1.4, 50.0, 3.5);
        const QString lineA = optimizeAttemptLine(enclosingStartLabel(8), 1.45, surfaceDescription(52, 3.6), 1.3,
                                                  surfaceDescription(55, 3.8), 10.34, 30, 900);
        // The second start is written as not used, with its reason taken from the "nothing lower"
        // note. The reason appears inside brackets, without the note's closing full stop.
        const QString lineB = unusedStartLine(ownPointsStartLabel(8), attemptReason(optimizationNothingLowerNote()));
        QString log = polylineSurfaceLine(30, 10.0, 40.0, 1.3, QStringLiteral("Morgenstern-Price"), {}, {});
        // These texts are added with += and not through appendLogLine, so the line breaks between
        // them have to come from the texts themselves.
        log += optimizationTwoStartsText(false, circle, lineA, lineB, enclosingStartLabel(8), 1.45, 1.3);
        log += gridSearchFirstLine(1.4, -12.0, 30.0, 20.0);
        // Sections count from zero: the polyline line is 0, the heading of the two starts 1, the
        // enclosing start 2 and the circle's own points 3. The two leading spaces belong to the
        // expected text.
        QCOMPARE(log.section(QLatin1Char('\n'), 3, 3),
                 QStringLiteral("  its own points, chords at 8 vertices: not used (Optimization found nothing lower "
                                "than the search's own surface)"));

        const StatusSummary summary = summarizeStatus(log);
        QCOMPARE(summary.lines, QStringList({"Polyline surface, 30 slices, axis (10.00, 40.00): F.S. 1.300 "
                                             "(Morgenstern-Price)",
                                             "Optimize (two starts): enclosing it reported, start 1.450 -> 1.300"}));
        // One start went unused, but the other gave a result, so nothing here is a warning.
        QVERIFY(summary.alerts.isEmpty());
        // The circle's description names M-P when no method is given.
        QVERIFY(log.contains(QStringLiteral("the lower reported: the critical circle, F.S.(M-P) 1.400 (50.0 m2, 3.50 m "
                                            "deep)")));

        // An optimisation that could not start from either is a warning.
        const QString neither =
            optimizationNeitherStartNote(circle, cannotEncloseReason(2), lessMassReason(-1.0, 50.0));
        QCOMPARE(
            neither.trimmed(),
            QStringLiteral("Optimization did not run from either start (the critical circle, F.S.(M-P) 1.400 (50.0 "
                           "m2, 3.50 m deep)): enclosing it (2 vertices cannot enclose this circle's arc (a tangent "
                           "per vertex, each under 180 degrees)); its own points (it has less mass than the circle "
                           "once sliced (-1.00 m2 against 50.00 m2))."));
        // Both reasons are packed into one line with brackets inside brackets, and the card must
        // still hold it as a single warning.
        QCOMPARE(cardWarnings(neither).size(), 1);
    }

    void specifiedCircleWithPlaceholderNameReadsBack() {
        // The name contains "%2" and a bare percent sign, which would be damaged if it were
        // inserted first and further values were then filled in by placeholder. The x of -0.00001
        // rounds to zero at four decimals and must print without a minus sign.
        QString log = specifiedCircleLine(QStringLiteral("Case %2 100%"), -0.00001, 12.0, 8.5, 29, 30);
        appendLogLine(log, groundCrossingsLine(4, 1.0, 9.5));
        appendLogLine(log, crackAngleLine(55.0, 2, 27));
        QCOMPARE(
            log.section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("Case %2 100%: the specified circle at (0.0000, 12.0000) R 8.5000, 29 slices (target 30)."));
        const StatusSummary summary = summarizeStatus(log);
        QCOMPARE(summary.lines.first(), log.section(QLatin1Char('\n'), 0, 0));
        QCOMPARE(summary.resultLines.size(), 4);
    }

    void caseKeepsTheLogAndCardDetailsOfARunWithAResult() {
        const QString log = gridSearchLog();
        const QStringList logWarnings = cardWarnings(log);
        QVERIFY(!logWarnings.isEmpty());
        AnalysisCase withResult;
        withResult.criticalFs = 1.3;
        // Values put here beforehand show that recording clears what the new log does not supply.
        withResult.surfaceEnds = std::array<double, 4>{1, 2, 3, 4};
        // The results table's warnings stay first; one the log repeats is held once.
        withResult.warnings = QStringList{QStringLiteral("From the table"), logWarnings.first()};
        recordCaseResultDetails(withResult, log);
        QCOMPARE(withResult.fullLog, log);
        QCOMPARE(withResult.warnings, QStringList{QStringLiteral("From the table")} + logWarnings);
        // The details are read back from the log's text, so they have its rounding: 45.7 and not
        // the trial's 45.67. The -1.0 stands in for a missing value and makes the comparison fail
        // if nothing was read.
        QCOMPARE(withResult.slidingMass.value_or(-1.0), 45.7);
        QCOMPARE(withResult.deepestSlice.value_or(-1.0), 2.35);
        QVERIFY(!withResult.surfaceEnds); // the log does not carry them
        QCOMPARE(withResult.criticalFs.value_or(-1.0), 1.3);

        // A polyline log has no mass line: the details it lacks stay empty.
        AnalysisCase polyline = withResult;
        // The case is a copy that already holds a mass and a depth, so empty fields afterwards
        // prove that old values are cleared and not merely left unset. Its warnings, in contrast,
        // are kept.
        recordCaseResultDetails(polyline, polylineSurfaceLine(10, 1, 2, 1.5, QStringLiteral("Spencer"), {}, {}));
        QVERIFY(!polyline.slidingMass && !polyline.deepestSlice);
        QCOMPARE(polyline.warnings, withResult.warnings);

        // A run without a result leaves no log behind, and clears the previous one.
        AnalysisCase noResult = withResult;
        // The factor of safety decides whether a run has a result. The same full log is passed
        // again, so its absence afterwards is due to the missing factor alone.
        noResult.criticalFs.reset();
        recordCaseResultDetails(noResult, log);
        QVERIFY(noResult.fullLog.isEmpty());
        QVERIFY(!noResult.slidingMass && !noResult.deepestSlice);
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

// Supplies main(), which runs the private slots as tests. The include below it must stay, because
// a Q_OBJECT class defined in a .cpp file needs its generated code compiled along with it.
QTEST_MAIN(TestRunLogRoundTrip)
#include "tst_runlogroundtrip.moc"
