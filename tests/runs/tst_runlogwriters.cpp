// The run-log writers' own rules: which refusals a tally names and in what order, how a choice
// sentence is worded, what the settings line says of its passes, and the numbers' decimals.
#include "runs/RunLog.h"

#include "widgets/Preferences.h"

#include "tests/widgets/TestSettings.h"

#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace tarvelo;
namespace ss = slope_stability;
using Refusal = ss::TrialRefusal;

namespace {

// The counts go into by_refusal at the index of their code, so the order of the list is lost, a
// code listed twice keeps its last count, and codes left out keep the default. Nothing here ties
// tried to accepted plus refusals, which lets a row hold a total that does not add up.
ss::TrialTally tally(int tried, int accepted, const std::vector<std::pair<Refusal, int>> &refusals) {
    ss::TrialTally t;
    t.tried = tried;
    t.accepted = accepted;
    for (const auto &[code, n] : refusals)
        t.by_refusal[static_cast<std::size_t>(code)] = n;
    return t;
}

// Builds what gleChoiceLine reads from a trial. A lowestN of 0 stands for the plain rule and a
// positive one for the N-lowest rule. The count in unsolved is kept apart from the counts per
// code, so a trial may have circles passed over and no reasons to list.
ss::TrialResult choiceTrial(bool answered, int lowestN, int unsolved,
                            std::vector<std::pair<ss::GLERefusal, int>> codes) {
    ss::TrialResult trial;
    trial.gle_answered = answered;
    trial.lowest_n_examined = lowestN;
    trial.gle_unsolved_below = unsolved;
    for (const auto &[code, n] : codes)
        trial.gle_unsolved_by_refusal[static_cast<std::size_t>(code)] = n;
    return trial;
}

// One grid pass with easily told numbers: ny is one more than nx, so a line that swapped them
// would read 11 x 10 instead of 10 x 11. The tangent range runs downwards, from 1.0 to -1.0, and
// is written in that order. The limits keep their defaults, which the expected mass filter texts
// below depend on.
ss::GridSearchParams pass(int n, int radii) {
    ss::GridSearchParams p;
    p.xc_range = {0.0, 10.0};
    p.yc_range = {20.0, 30.0};
    p.min_depth_y = 1.0;
    p.max_depth_y = -1.0;
    p.nx = n;
    p.ny = n + 1;
    p.n_radii = radii;
    p.extra_passes = 3;
    return p;
}

} // namespace

// The data tables carry these structs through QVariant, so Qt must know them as metatypes before
// addColumn and QFETCH name them. The macro specialises a Qt template and therefore stands at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(slope_stability::TrialTally)
Q_DECLARE_METATYPE(slope_stability::TrialResult)

class TestRunLogWriters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. When it fails, QtTest runs none of them, so no test writes
    // preferences without a valid private store.
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // Runs before each test function and each data row. Without the key the factor of safety is
    // written with its default three decimals, which expected texts such as 1.457 and 1.500 take
    // for granted.
    void init() { preferencesStore().remove(QStringLiteral("display/fsDecimals")); }
    // The key is removed here and not at the end of the test that sets it, because a failed
    // QCOMPARE returns from the test at once and would leave the changed decimals in the store.
    void cleanup() { preferencesStore().remove(QStringLiteral("display/fsDecimals")); }

    void tallyNamesTheFiveLargestRefusals_data() {
        QTest::addColumn<ss::TrialTally>("input");
        QTest::addColumn<QString>("line");
        // With no circle tried there is no line at all, whereas twelve tried and none refused
        // still gives a line, without the brackets for reasons.
        QTest::newRow("nothing tried") << tally(0, 0, {}) << QString();
        QTest::newRow("nothing refused") << tally(12, 12, {})
                                         << QStringLiteral("Circles formed 12: accepted 12, refused 0.");
        // Both codes count 3. Min Area is listed first in the input, yet Slip Limits is written
        // first, because ties fall back on the order of the codes and not on the order in which a
        // caller filled the tally.
        QTest::newRow("equal counts keep code order")
            << tally(10, 4, {{Refusal::MinArea, 3}, {Refusal::SlipLimits, 3}})
            << QStringLiteral("Circles formed 10: accepted 4, refused 6 (Slip Limits 3, Min Area 3).");
        // The refused figure is the sum of the counts by code, not tried less accepted: 30 + 20 +
        // 15 + 10 + 9 + 4 = 88, although 100 were tried and none accepted. The five largest are
        // named, and the 4 left over become the other reasons.
        QTest::newRow("six codes: the sixth alone is the other reasons")
            << tally(100, 0,
                     {{Refusal::NoGroundCrossing, 30},
                      {Refusal::LeavesModel, 20},
                      {Refusal::AboveGround, 15},
                      {Refusal::MinDepth, 10},
                      {Refusal::ExitOutsideExitRange, 9},
                      {Refusal::BishopNaN, 4}})
            << QStringLiteral(
                   "Circles formed 100: accepted 0, refused 88 (No Ground Crossing 30, Leaves Model 20, Above "
                   "Ground 15, Min Depth 10, exit outside exit range 9, other reasons 4).");
        // The two smallest counts, 4 and 2, fall outside the five named and are added up to 6.
        // Above Crack Line is listed first here but has the smallest count, so its place in the
        // list does not help it. In "Bishop Above 20 9" the 20 belongs to the name and the 9 is
        // the count.
        QTest::newRow("seven codes: the last two together")
            << tally(100, 0,
                     {{Refusal::AboveCrackLine, 2},
                      {Refusal::NoGroundCrossing, 30},
                      {Refusal::LeavesModel, 20},
                      {Refusal::AboveGround, 15},
                      {Refusal::MinDepth, 10},
                      {Refusal::BishopAbove20, 9},
                      {Refusal::BishopNaN, 4}})
            << QStringLiteral(
                   "Circles formed 100: accepted 0, refused 90 (No Ground Crossing 30, Leaves Model 20, Above "
                   "Ground 15, Min Depth 10, Bishop Above 20 9, other reasons 6).");
    }

    void tallyNamesTheFiveLargestRefusals() {
        QFETCH(ss::TrialTally, input);
        QFETCH(QString, line);
        QCOMPARE(searchTallyLine(input), line);
    }

    // The line is for a search that ended with nothing: the highest single count is named, here 8
    // of the 20 refused (8 + 8 + 4), and the other reasons are left out.
    void noSurfaceLineNamesTheCommonestRefusal() {
        // Equal highest counts: the lower code is named.
        QCOMPARE(noSurfaceAcceptedLine(
                     tally(20, 0, {{Refusal::MinDepth, 8}, {Refusal::LeavesModel, 8}, {Refusal::NoSlices, 4}})),
                 QStringLiteral("No trial circle was accepted: all 20 were refused, most often for Leaves Model (8)."));
        // One accepted circle is enough to drop the line, even with 19 of 20 refused.
        QCOMPARE(noSurfaceAcceptedLine(tally(20, 1, {{Refusal::MinDepth, 19}})), QString());
        QCOMPARE(noSurfaceAcceptedLine(tally(0, 0, {})), QString());
        // Circles tried but no refusal counted: there is no reason to name.
        QCOMPARE(noSurfaceAcceptedLine(tally(5, 0, {})), QString());
    }

    void choiceSentence_data() {
        QTest::addColumn<ss::TrialResult>("trial");
        QTest::addColumn<QString>("line");
        using G = ss::GLERefusal;
        // The plain rule with nothing passed over gives an empty line. It is labelledChoiceLine
        // that writes the sentence out for this case, when there is a search label to put in it.
        QTest::newRow("plain rule, nothing passed over") << choiceTrial(true, 0, 0, {}) << QString();
        // NoEvaluation and StartDependent are both shown as "No convergence", so their counts are
        // added, 2 + 3 = 5, and written where NoEvaluation stands, before Inadmissible. With the 1
        // inadmissible circle this accounts for all 6 passed over.
        QTest::newRow("shared display names merge in the first one's place")
            << choiceTrial(true, 0, 6, {{G::NoEvaluation, 2}, {G::Inadmissible, 1}, {G::StartDependent, 3}})
            << QStringLiteral("Critical circle: the lowest Bishop circle that Spencer or Morgenstern-Price answers; 6 "
                              "lower circles passed over, neither could solve them (Morgenstern-Price: No convergence "
                              "5, Inadmissible 1).");
        // A count of one changes two words of the sentence: "circle" for "circles" and "it" for
        // "them".
        QTest::newRow("one passed over")
            << choiceTrial(true, 0, 1, {{G::Resistance, 1}})
            << QStringLiteral("Critical circle: the lowest Bishop circle that Spencer or Morgenstern-Price answers; 1 "
                              "lower circle passed over, neither could solve it (Morgenstern-Price: Resistance 1).");
        // Unlike the plain rule, the N-lowest rule is stated even when no circle failed, since the
        // reader must know that the choice was made among 5 circles.
        QTest::newRow("N lowest, all solved")
            << choiceTrial(true, 5, 0, {})
            << QStringLiteral(
                   "Critical circle: the lowest Morgenstern-Price (Spencer where it has no root) among the 5 "
                   "lowest Bishop circles.");
        QTest::newRow("N lowest, some unsolved")
            << choiceTrial(true, 5, 2, {{G::NetDriving, 2}})
            << QStringLiteral(
                   "Critical circle: the lowest Morgenstern-Price (Spencer where it has no root) among the 5 "
                   "lowest Bishop circles; 2 of them neither could solve (Morgenstern-Price: Net Driving 2).");
        // With no GLE answer the sentence changes altogether and says that Bishop's lowest circle
        // is shown. The 40 comes from the unsolved count, and NoBracket is one more code that
        // reads as "No convergence".
        QTest::newRow("no GLE answer")
            << choiceTrial(false, 0, 40, {{G::NoBracket, 40}})
            << QStringLiteral("Neither Spencer nor Morgenstern-Price could solve any of the 40 circles Bishop accepted "
                              "(Morgenstern-Price: No convergence 40): the circle shown is Bishop's lowest.");
    }

    void choiceSentence() {
        QFETCH(ss::TrialResult, trial);
        QFETCH(QString, line);
        QCOMPARE(gleChoiceLine(trial), line);
    }

    // The label goes in brackets straight after "Critical circle". labelledChoiceLine needs the
    // trial as well as the finished line, because an empty line alone does not tell which rule was
    // used.
    void searchLabelEntersThePlainRuleOnly() {
        const auto plain = choiceTrial(true, 0, 0, {});
        const QString label = QStringLiteral("Entry-Exit");
        QCOMPARE(labelledChoiceLine(QString(), label, plain),
                 QStringLiteral("Critical circle (Entry-Exit): the lowest Bishop circle that Spencer or "
                                "Morgenstern-Price answers."));
        // Two circles passed over without any code: the clause ends at "solve them", with no empty
        // brackets for Morgenstern-Price reasons.
        const auto passedOver = choiceTrial(true, 0, 2, {});
        QCOMPARE(
            labelledChoiceLine(gleChoiceLine(passedOver), QStringLiteral("SLOPE/W's grid from the file"), passedOver),
            QStringLiteral("Critical circle (SLOPE/W's grid from the file): the lowest Bishop circle that Spencer "
                           "or Morgenstern-Price answers; 2 lower circles passed over, neither could solve them."));
        // Not the plain rule, no GLE answer, or no label: unchanged.
        const auto lowestN = choiceTrial(true, 3, 0, {});
        // These are compared with what gleChoiceLine itself returns, so a change of wording has to
        // be made in the choiceSentence rows and not here.
        QCOMPARE(labelledChoiceLine(gleChoiceLine(lowestN), label, lowestN), gleChoiceLine(lowestN));
        const auto bishopOnly = choiceTrial(false, 0, 4, {});
        QCOMPARE(labelledChoiceLine(gleChoiceLine(bishopOnly), label, bishopOnly), gleChoiceLine(bishopOnly));
        QCOMPARE(labelledChoiceLine(QString(), QString(), plain), QString());
    }

    // The note starts with a space because it is written to follow another sentence on the same
    // line. The factor passed in is that of the grid on the fields, the higher one, rounded from
    // 1.4567 to 1.457.
    void secondSearchNote() {
        QCOMPARE(masterSearchLowerNote(1.4567, 8, 7, 12),
                 QStringLiteral(" The second search (8 x 7 centres, 12 radius lines) found the lower answer, which is "
                                "reported (the grid on the fields: 1.457)."));
        // A NaN stands for a grid that found no answer. The note then has no number to quote and
        // gives a different sentence.
        QCOMPARE(masterSearchLowerNote(std::numeric_limits<double>::quiet_NaN(), 8, 7, 12),
                 QStringLiteral(" The grid on the fields found no answer; the second search (8 x 7 centres, 12 radius "
                                "lines) did, and its answer is reported."));
    }

    void settingsLineDescribesEveryPass() {
        // Without a pass of the first search there is no settings line, even if a pass of the
        // second search is given.
        QCOMPARE(searchSettingsLine({}, {pass(4, 5)}, true), QString());

        // Hand-set tangent range, slip limits on one side, a polygon and the N-lowest rule of the
        // first pass; the second search's clause counts its LAST pass.
        ss::GridSearchParams first = pass(10, 8);
        // Setting one side alone shows how the open side is written: a dash, as in "x - to
        // 42.5000".
        first.limits.x_right_limit = 42.5;
        first.limits.min_area = 2.0;
        first.limits.min_depth = 0.25;
        first.grid_polygon = {{0.0, 20.0}, {10.0, 20.0}, {5.0, 30.0}};
        first.lowest_n = 6;
        // Both second passes are listed in the brackets, joined by a plus sign, but the clause
        // before them takes 7 x 8 centres and 9 radius lines from pass(7, 9), the last one.
        // Limits, polygon and choice rule are those of the first pass. The false at the end brings
        // the words "tangent range set by hand".
        QCOMPARE(
            searchSettingsLine({first}, {pass(3, 4), pass(7, 9)}, false),
            QStringLiteral("Search settings: Grid 10 x 11, Xc 0.0000 to 10.0000, Yc 20.0000 to 30.0000; radii 8, "
                           "tangent Y 1.0000 to -1.0000; refine 3; and a second search on 7 x 8 centres with 9 "
                           "radius lines (3 x 4, Xc 0.0000 to 10.0000, Yc 20.0000 to 30.0000; radii 4, tangent Y "
                           "1.0000 to -1.0000; refine 3 + 7 x 8, Xc 0.0000 to 10.0000, Yc 20.0000 to 30.0000; "
                           "radii 9, tangent Y 1.0000 to -1.0000; refine 3); the lower answer is reported (tangent "
                           "range set by hand). Slip limits x - to 42.5000. Mass filter: area >= 2.00 m2, depth >= "
                           "0.25 m. Polygon on: (0.0000, 20.0000) (10.0000, 20.0000) (5.0000, 30.0000). Critical "
                           "circle: the lowest Morgenstern-Price (Spencer where it has no root) among the 6 lowest "
                           "Bishop circles."));

        // A grid from a GeoStudio file: its increments only, and a plain full stop.
        ss::GridSearchParams file = pass(2, 2);
        // Once a file grid is set, the line leaves out the pass's own 2 x 3 centres, ranges, radii
        // and refinement, and gives the increments 4, 5 and 6. They differ from one another so
        // that a mix-up would show in the text.
        file.slopew_grid = ss::GridSearchParams::SlopeWGrid{};
        file.slopew_grid->x_inc = 4;
        file.slopew_grid->y_inc = 5;
        file.slopew_grid->r_inc = 6;
        const QString fromFile = searchSettingsLine({file}, {}, true);
        QCOMPARE(
            fromFile,
            QStringLiteral("Search settings: Grid SLOPE/W's grid and radius lines from the file (4 x 5 increments, 6 "
                           "radius increments). Slip limits off. Mass filter: area >= 1.00 m2, depth >= 0.10 m. "
                           "Polygon off. Critical circle: the lowest Bishop circle that Spencer or "
                           "Morgenstern-Price answers."));
        // withUnusedPolygon works on the finished settings line and puts its sentence directly
        // before the one about the critical circle, so it depends on the wording of that line. One
        // point takes the singular.
        QVERIFY(withUnusedPolygon(fromFile, 1)
                    .contains(QStringLiteral(" Polygon ticked but not used: 1 point, fewer than 3, so the rectangle is "
                                             "searched. Critical circle:")));
        QVERIFY(withUnusedPolygon(fromFile, 2).contains(QStringLiteral("not used: 2 points, fewer")));
    }

    void fsFollowsTheDecimalsPreference() {
        ss::TrialResult trial;
        QVERIFY(criticalSurfaceStatusLines(trial, QStringLiteral("Grid Search"), 1.23456)
                    .endsWith(QStringLiteral("= 1.235"))); // default 3
        // The preference is read when a line is written, so the next call follows the new value:
        // 1.23456 becomes 1.23 at two decimals, after 1.235 at the default three.
        preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 2);
        QCOMPARE(
            criticalSurfaceStatusLines(trial, QStringLiteral("Grid Search"), 1.23456),
            QStringLiteral("Critical surface found (Grid Search). Screening FS (Bishop, used during search) = 1.23"));
        // Six decimals apply to the factors of safety alone: 1.5 and 1.25 become 1.500000 and
        // 1.250000, while the percentage, which the caller passes in, keeps one decimal and turns
        // 16.6666 into 16.7.
        preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 6);
        QVERIFY(optimizeAttemptLine(QStringLiteral("L"), 1.5, QStringLiteral("d"), 1.25, QString(), 16.6666, 3, 10)
                    .startsWith(QStringLiteral("L -> start 1.500000 (d) -> 1.250000 (no lower surface), 16.7% lower")));
    }

    void criticalLinesOnlyWhatIsMeasured() {
        ss::TrialResult trial;
        trial.xc = -3.0;
        trial.yc = 4.5;
        // The centre is set but the radius is not, so the circle's line is left out and the text
        // has no line break. With the radius set below, a second line appears, written with four
        // decimals whatever the preference for the factor of safety.
        QCOMPARE(criticalSurfaceStatusLines(trial, QStringLiteral("Entry-Exit Search"), 1.0).count(QLatin1Char('\n')),
                 0);
        trial.radius = 7.25;
        QCOMPARE(
            criticalSurfaceStatusLines(trial, QStringLiteral("Entry-Exit Search"), 1.0).section(QLatin1Char('\n'), 1),
            QStringLiteral("Circle centre (-3.0000, 4.5000), radius 7.2500 m."));
    }

    void answersOnTheCircle() {
        ss::MethodResult solved;
        solved.fs = 1.5;
        // A failed method is known by its NaN factor. Its note, "thrown", does not appear in the
        // expected line, which says "did not converge" because there is no refusal code.
        ss::MethodResult failed;
        failed.fs = std::numeric_limits<double>::quiet_NaN();
        failed.note = "thrown";
        ss::MethodResult bishop;
        bishop.fs = 1.4;
        // Bishop alone gives no line, since the line reports what Spencer and Morgenstern-Price
        // made of the circle.
        QCOMPARE(gleAnswersLine({{ss::Method::bishop, bishop}}), QString());
        // Spencer is named first whatever the list's order; a failure without a code did not converge.
        QCOMPARE(gleAnswersLine({{ss::Method::morgenstern_price, solved}, {ss::Method::spencer, failed}}),
                 QStringLiteral("On this circle: Spencer refused (did not converge); Morgenstern-Price 1.500."));
    }

    void shallowSurface() {
        // The limit is exclusive: 0.5 m is not shallow and 0.49 m is. A depth of 0 counts as no
        // depth to report and not as a very shallow surface.
        QCOMPARE(shallowSurfaceLine(0.5, {}), QString());
        QCOMPARE(shallowSurfaceLine(0.0, {}), QString());
        QCOMPARE(shallowSurfaceLine(0.49, {}),
                 QStringLiteral("The critical surface is shallow (deepest slice 0.49 m). If this is not the mechanism "
                                "of interest, set a minimum slip-surface depth."));
        // The share of cohesionless soil goes by base length. The sand keeps its default cohesion
        // and has 2.0 m of 4.0 m, and exactly half is enough for the cohesionless wording.
        ss::Slice sand;
        sand.base_length = 2.0;
        ss::Slice clay = sand;
        clay.cohesion = 5.0;
        QVERIFY(
            shallowSurfaceLine(0.3, {sand, clay}).contains(QStringLiteral("in cohesionless soil (surficial slip)")));
        // Now the sand has 2.0 m of 4.1 m, a little under half. The depth is written with two
        // decimals, 0.30.
        clay.base_length = 2.1;
        QVERIFY(shallowSurfaceLine(0.3, {sand, clay}).contains(QStringLiteral("(deepest slice 0.30 m)")));
    }

    void entryExitGroundNamesTheRangesOffTheGround_data() {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<QString>("named"); // empty: no line
        QTest::addColumn<QString>("farthest");
        QTest::newRow("both ranges on the ground") << 0.0 << 0.0 << QString() << QString();
        // Off by less than it writes as 0.01 m: no range is named.
        QTest::newRow("both off by a hair") << 0.0049 << 0.004 << QString() << QString();
        QTest::newRow("left range") << 2.504 << 0.0 << QStringLiteral("left range") << QStringLiteral("2.50");
        // The smallest offset that is named: 0.005 rounds to 0.01 at two decimals, while the left
        // range's 0.004 would be written as 0.00 and is passed over.
        QTest::newRow("right range") << 0.004 << 0.005 << QStringLiteral("right range") << QStringLiteral("0.01");
        // With both ranges off, the larger offset is the one quoted, so 2.996 gives 3.00 and the
        // 1.3 of the left range is not written.
        QTest::newRow("both ranges") << 1.3 << 2.996 << QStringLiteral("left and right ranges")
                                     << QStringLiteral("3.00");
    }
    void entryExitGroundNamesTheRangesOffTheGround() {
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(QString, named);
        QFETCH(QString, farthest);
        const QString expected = named.isEmpty()
                                     ? QString()
                                     : QStringLiteral("The entry and exit points now follow the ground between the "
                                                      "range ends, up to %1 m off the straight line between the ends "
                                                      "of the %2; a result stored from points on that line may "
                                                      "differ.")
                                           .arg(farthest, named);
        QCOMPARE(entryExitGroundLine(left, right), expected);
    }

    void blockSearchLines() {
        BlockRefusalCounts none{};
        QCOMPARE(blockSearchStatusLines(false, 10, 12, false, none).section(QLatin1Char('\n'), 1),
                 QStringLiteral("Refused 0."));
        // Index 8 has no name of its own in the line and is written as "other". With all counts
        // zero, above, the second line is just "Refused 0." without a list.
        BlockRefusalCounts otherOnly{};
        otherOnly[8] = 2;
        QCOMPARE(
            blockSearchStatusLines(false, 10, 12, false, otherOnly),
            QStringLiteral("Block search: judged 10 of 12 surfaces (Thorough: every surface).\nRefused 2: other 2."));

        // An engine result: its GLE codes, and the judged surfaces refused without one as "other".
        ss::BlockSearchResult result;
        // The total is 1 + 2 + 1 + 3 = 7. Two of the parts have a named code, at index 1 and index
        // 5; the unsolved surface and the three refused for m-alpha have none and together make
        // "other 4".
        result.judged = 30;
        result.admissible = 50;
        result.judged_in_order = true;
        result.refused_by[1] = 1;
        result.refused_by[5] = 2;
        result.unsolved = 1;
        result.m_alpha_refused_judged = 3;
        QCOMPARE(
            blockSearchStatusLines(result),
            QStringLiteral("Block search: judged 30 of 50 surfaces (screened by Janbu).\nRefused 7: no convergence "
                           "1, resistance <= 0 2, other 4."));

        // The same gap of 1.5e-6 gives a warning at 0.8 and none at 2.0, so the gap allowed
        // between the two scores grows with the factor of safety and is not a fixed amount.
        QCOMPARE(blockRescoreWarningLine(0.8, 0.8 + 1.5e-6).isEmpty(), false);
        QCOMPARE(blockRescoreWarningLine(2.0, 2.0 + 1.5e-6), QString());
        QCOMPARE(
            blockChoiceLine(100, 40, 30, blockWedgeAngles(130.0, 25.5), true, true, true),
            QStringLiteral("Critical surface: the lowest Morgenstern-Price of 100 block combinations (40 admissible, "
                           "30 solved), wedge angles 130.00 (left) and 25.50 (right) degrees; moments about each "
                           "surface's own axis (Auto); the search was cancelled (the best found so far); then "
                           "walked by Greco (Optimize): the polyline is the optimised one"));

        // The wedge angles of the section as drawn: mirrored back, the engine's left wedge is on the
        // right at 180 - a, and a base that comes out of the ground on the engine's right does so on
        // the left.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Mirroring swaps the sides and turns each angle to 180 less itself. The engine's 130 on
        // the left is drawn as 50 on the right, and its 25.5 on the right as 154.5 on the left. A
        // NaN angle means that there is no wedge on that side.
        const struct {
            double left, right;
            bool reversed;
            const char *phrase;
        } wedges[] = {
            {130.0, 25.5, false, "wedge angles 130.00 (left) and 25.50 (right) degrees"},
            {130.0, 25.5, true, "wedge angles 154.50 (left) and 50.00 (right) degrees"},
            {125.0, nan, false, "wedge angle 125.00 (left) degrees; on the right the base comes out of the ground"},
            {125.0, nan, true, "wedge angle 55.00 (right) degrees; on the left the base comes out of the ground"},
        };
        for (const auto &w : wedges) {
            ss::BlockSearchResult found;
            found.left_angle = w.left;
            found.right_angle = w.right;
            QCOMPARE(blockWedgeAnglesAsDrawn(found, w.reversed), QString::fromLatin1(w.phrase));
        }
    }

    void optimisationNotes() {
        // The drop must be more than 15 percent: 15.0 gives no line and 15.1 does.
        QCOMPARE(checkThisSurfaceLine(false, 15.0), QString());
        QVERIFY(checkThisSurfaceLine(false, 15.1).contains(QStringLiteral("the factor of safety fell a long way")));
        // attemptReason returns the bare reason, without the line break and the opening words
        // "Optimization did not run:" that the notes below carry, so that it can stand inside
        // another sentence. An empty reason is replaced by "no reason given".
        QCOMPARE(
            attemptReason(optimizationFailedChecksNote(QString())),
            QStringLiteral("the starting surface failed the geometry checks before any factor of safety was asked: "
                           "no reason given"));
        QCOMPARE(attemptReason(optimizationRefusedNote(QStringLiteral("Net Driving"))),
                 QStringLiteral("the starting surface has no factor of safety; Morgenstern-Price refused it (Net "
                                "Driving)"));
        // The area falls short here, 1.5 against 2.0, while the depth of 0.4 is above its limit of
        // 0.1. The note writes both limits and leaves the comparison to the reader.
        QCOMPARE(optimizationUnderLimitsNote(surfaceDescription(1.5, 0.4), 2.0, 0.1),
                 QStringLiteral("\nOptimization did not run: the starting surface (1.5 m2, 0.40 m deep) is under the "
                                "search's own limits: mass filter 2.00 m2, 0.10 m."));
        QCOMPARE(optimizationRejectedNote(1.25),
                 QStringLiteral("\nOptimization did not run: the starting surface was solved (FS 1.250) and then "
                                "rejected by the slice checks."));
        // Reasons that hold placeholders of their own come out unchanged.
        QCOMPARE(optimizationErrorNote(QStringLiteral("bad %1 input")),
                 QStringLiteral("\nOptimization did not run: bad %1 input"));
    }

    void numbersAreWrittenWithoutANegativeZero() {
        // Plain formatting would write -0.00001 at two decimals as "-0.00", so the sign has to be
        // dropped after rounding. A value that still differs from zero once rounded keeps it:
        // -0.006 becomes -0.01.
        QCOMPARE(fixedNumber(-0.00001, 2), QStringLiteral("0.00"));
        QCOMPARE(fixedNumber(-0.0, 0), QStringLiteral("0"));
        QCOMPARE(fixedNumber(-0.006, 2), QStringLiteral("-0.01"));
        QCOMPARE(searchExtendedLine(-0.0, 12.0),
                 QStringLiteral("\nSearch extended beyond the Auto grid to (0.0000, 12.0000)."));
    }

    // A run ended by the engine's refusal gives the refusal's sentence; one ended by anything else (a fault the
    // engine lets through) says it is a fault in the program, not a refusal of the section.
    void failureTextSaysAFaultIsOne() {
        QCOMPARE(runFailureText(ss::GLENoSolution(ss::GLERefusal::NetDriving, "net driving <= 0: why.")),
                 QStringLiteral("net driving <= 0: why."));
        QCOMPARE(runFailureText(ss::InputRefusal("The circle misses the ground.")),
                 QStringLiteral("The circle misses the ground."));
        // An exception that is not one of the engine's refusals keeps its own text in brackets,
        // inside a sentence that blames the program. Only the start is compared, so the closing
        // words may change freely.
        const QString fault = runFailureText(std::out_of_range("vector::_M_range_check"));
        QVERIFY2(fault.startsWith(QStringLiteral("Internal fault: the program failed while computing "
                                                 "(vector::_M_range_check). This is a fault in the program, not a "
                                                 "refusal of the section")),
                 qPrintable(fault));
    }

    // The line break goes between lines, not after them, and an empty text adds nothing. A text
    // that brings its own leading break, as the optimisation notes do, gets no second one, so
    // "third" follows without a blank line.
    void composerAppendsLines() {
        QString log;
        appendLogLine(log, QStringLiteral("first"));
        appendLogLine(log, QString());
        appendLogLine(log, QStringLiteral("second"));
        appendLogLine(log, QStringLiteral("\nthird"));
        QCOMPARE(log, QStringLiteral("first\nsecond\nthird"));
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

// Makes the application object and runs the slots. The .moc file is included after it because a
// class with Q_OBJECT is defined in this .cpp and its meta-object code has to be compiled along
// with it.
QTEST_MAIN(TestRunLogWriters)
#include "tst_runlogwriters.moc"
