// Trial evaluation: every failure of slicing, hook or screen becomes the refusal of its stage,
// the limits and the exit test refuse in their order, and the cache replays without re-slicing.
#include "engine/geometry_region.h"
#include "test_search_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace slope_stability;
using search_test::balanced_slices;
using search_test::cohesive_slice;
using search_test::ScriptedEngine;

// What slicing returns, or throws.
using Slicer = ScriptedEngine::Slicer;

// The closure holds its own copy and hands out a new one per call, so a hook that changes the
// slices cannot affect a later slicing.
Slicer returns(std::vector<Slice> slices) {
    return [slices](double, double, double, int) { return slices; };
}

template <class E> Slicer throws(E error) {
    // The return type has to be spelled out: the body only throws, and a lambda without a return
    // statement would be deduced as returning void. The error is thrown with its concrete type E,
    // which the evaluation needs to tell the cases apart.
    return [error](double, double, double, int) -> std::vector<Slice> { throw error; };
}

template <class E> SliceHook hook_throws(E error) {
    return [error](std::vector<Slice> &, double, double, double) { throw error; };
}

struct RefusalCase {
    const char *name;
    Slicer slicer;
    SliceHook hook;
    std::optional<TrialRefusal> expected;
    // True where the refusal leaves a sentence in the thread's error log. Results refused by a
    // plain comparison, such as too small an area or an F.S. above 20, leave none.
    bool logs_reason;
};

TEST(EvaluateTrialOnce, TurnsEachFailureIntoTheRefusalOfItsStage) {
    const std::vector<Slice> good{cohesive_slice(2.0)}; // Bishop F = 2, area 2, depth 2
    const SliceHook clear_slices = [](std::vector<Slice> &s, double, double, double) { s.clear(); };
    // The area falls to 1 * 0.2 = 0.2 after slicing, which shows that the mass is measured on the
    // slices as the hook left them.
    const SliceHook thin_out = [](std::vector<Slice> &s, double, double, double) { s[0].half_height = 0.1; };
    Slice straight = good[0];
    straight.circular = false;

    // The same error can mean different refusals depending on where it is thrown. A surface error
    // of kind 1 is LeavesModel from slicing but HookFailed from the hook, and NegligibleDriving
    // thrown while slicing counts as SlicingFailed; only the screen gives it its own code. The
    // upper bound of 20 is itself accepted.
    const RefusalCase cases[] = {
        {"accepted", returns(good), {}, std::nullopt, false},
        {"leaves the model while slicing",
         throws(SurfaceGeometryError("once", 1)),
         {},
         TrialRefusal::LeavesModel,
         true},
        {"never meets the ground", throws(SurfaceGeometryError("never", 0)), {}, TrialRefusal::NoGroundCrossing, true},
        {"unknown surface kind", throws(SurfaceGeometryError("odd", 7)), {}, TrialRefusal::SlicingFailed, true},
        {"negative surface kind", throws(SurfaceGeometryError("odd", -1)), {}, TrialRefusal::SlicingFailed, true},
        {"surface error in the hook", returns(good), hook_throws(SurfaceGeometryError("once", 1)),
         TrialRefusal::HookFailed, true},
        {"negligible driving while slicing",
         throws(GLENoSolution(GLERefusal::NegligibleDriving, "tiny")),
         {},
         TrialRefusal::SlicingFailed,
         true},
        {"negligible driving in the screen", returns(balanced_slices()), {}, TrialRefusal::NegligibleDriving, true},
        {"other refusal of the screen",
         returns({cohesive_slice(2.0, 1.0, 1.0, -1.0)}),
         {},
         TrialRefusal::BishopRefused,
         true},
        {"non-circular slices in the screen", returns({straight}), {}, TrialRefusal::BishopRefused, true},
        {"crack above the surface", returns(good), hook_throws(CrackAboveError()), TrialRefusal::AboveCrackLine, true},
        {"crack not placed", throws(TensionCrackError("no crack")), {}, TrialRefusal::TensionCrack, true},
        {"hook fails", returns(good), hook_throws(ComputationFailure("hook")), TrialRefusal::HookFailed, true},
        {"slicing refuses otherwise", throws(InputRefusal("range")), {}, TrialRefusal::SlicingFailed, true},
        {"no slices although an area is required", returns({}), {}, TrialRefusal::NoSlices, false},
        {"the hook empties the slices", returns(good), clear_slices, TrialRefusal::NoSlices, false},
        {"the hooked mass is too small", returns(good), thin_out, TrialRefusal::MinArea, false},
        {"F.S. of a millionth", returns({cohesive_slice(1e-6)}), {}, TrialRefusal::BishopRefused, true},
        {"F.S. of a thousandth", returns({cohesive_slice(1e-3)}), {}, std::nullopt, false},
        {"F.S. of exactly 20", returns({cohesive_slice(20.0)}), {}, std::nullopt, false},
        {"F.S. just above 20", returns({cohesive_slice(20.000001)}), {}, TrialRefusal::BishopAbove20, false},
    };
    for (const RefusalCase &c : cases) {
        // The number of logged reasons is checked per case, so nothing may be left over from the
        // case before.
        clear_trial_errors();
        const ScriptedEngine engine(c.slicer);
        std::vector<TrialVerdict> verdicts;
        TrialTally tally;
        CandidateList accepted;
        // Each output of the recorder is optional and passed by pointer; a null cache is given
        // here because this function evaluates directly.
        const TrialRecorder recorder{&verdicts, &tally, &accepted, nullptr};
        const auto result = evaluate_trial_once(engine, 0, 0, 1, 7, AnalyzeOptions(), c.hook, SlipSurfaceLimits(),
                                                nullptr, &recorder, 0);
        EXPECT_EQ(result.has_value(), !c.expected.has_value()) << c.name;
        // One circle leaves one verdict, whether it is accepted or refused at any stage. The next
        // lines index the first entry, so the test must stop if it is not there.
        ASSERT_EQ(verdicts.size(), 1u) << c.name;
        EXPECT_EQ(verdicts[0].refusal, c.expected) << c.name;
        EXPECT_EQ(verdicts[0].accepted, !c.expected.has_value()) << c.name;
        EXPECT_EQ(tally.tried, 1) << c.name;
        EXPECT_EQ(tally.accepted, c.expected ? 0 : 1) << c.name;
        if (c.expected) {
            EXPECT_EQ(tally.by_refusal[static_cast<std::size_t>(*c.expected)], 1) << c.name;
        }
        // Only accepted circles become candidates, while the tally and the verdicts also count the
        // refused ones.
        EXPECT_EQ(accepted.size(), c.expected ? 0u : 1u) << c.name;
        EXPECT_EQ(trial_error_log().trial_error_reasons.size(), c.logs_reason ? 1u : 0u) << c.name;
    }
    clear_trial_errors();
}

// The screen's refusals are logged without being thrown: each with the very sentence Bishop's method throws.
TEST(EvaluateTrialOnce, LogsTheScreensRefusalsInTheWordsBishopsMethodThrows) {
    const std::pair<const char *, std::vector<Slice>> cases[] = {
        {"negligible driving", balanced_slices()},
        {"net driving", {cohesive_slice(2.0, 1.0, 1.0, -1.0)}},
        {"resistance", {cohesive_slice(-2.0)}},
        {"negligible resistance", {cohesive_slice(1e-6)}},
        {"does not settle", {cohesive_slice(1e308, 10.0)}},
    };
    for (const auto &[name, slices] : cases) {
        std::string thrown;
        try {
            // The expected sentence is taken from the method itself, so a change of its wording
            // needs no change here. The start value and the iteration settings are the ones with
            // which the test of the accepted mass finds exactly the same F.S. as the trial.
            bishop_simplified_FS(slices, 0.0, 0.0, 1.5, 1e-6, 200);
        } catch (const GLENoSolution &e) {
            thrown = e.what();
        }
        // Without this check a case that did not throw would go on to compare the log with an
        // empty sentence.
        ASSERT_FALSE(thrown.empty()) << name;
        clear_trial_errors();
        const ScriptedEngine engine(returns(slices));
        // No recorder is passed: the reason reaches the log all the same, since the log belongs to
        // the thread and not to the recorder.
        EXPECT_FALSE(
            evaluate_trial_once(engine, 0, 0, 1, 7, AnalyzeOptions(), {}, SlipSurfaceLimits(), nullptr, nullptr, 0))
            << name;
        EXPECT_EQ(trial_error_log().trial_error_reasons.first(), std::vector<std::string>{thrown}) << name;
    }
    clear_trial_errors();
}

TEST(EvaluateTrialOnce, ModelGeometryReplacesTheModelReasonOnly) {
    clear_trial_errors();
    TrialTally tally;
    const TrialRecorder recorder{nullptr, &tally, nullptr, nullptr};
    // Two different messages show that the later one replaces the earlier one, while the tally
    // counts both refusals.
    for (const char *message : {"first gap", "second gap"}) {
        const ScriptedEngine engine(throws(ModelGeometryError(message)));
        EXPECT_FALSE(
            evaluate_trial_once(engine, 0, 0, 1, 5, AnalyzeOptions(), {}, SlipSurfaceLimits(), nullptr, &recorder, 0));
    }
    EXPECT_EQ(tally.by_refusal[static_cast<std::size_t>(TrialRefusal::ModelGeometry)], 2);
    EXPECT_EQ(trial_error_log().model_error_reason, "second gap");
    // A fault of the model is kept apart from the reasons of single circles, so that the
    // explanation can name it first.
    EXPECT_TRUE(trial_error_log().trial_error_reasons.empty());
    clear_trial_errors();
}

TEST(EvaluateTrialOnce, MeasuresTheAcceptedMass) {
    // The crest slice comes first and the toe slice last; the trial reads the crest angle from the
    // front of the list and the exit angle from the back.
    Slice crest = cohesive_slice(2.0, 2.0, 1.0, 3.0, 1.5);
    crest.alpha = 0.5;
    Slice toe = cohesive_slice(2.0, 1.0, 1.0, 0.5, 0.25);
    toe.alpha = -0.2;
    const ScriptedEngine engine(returns({crest, toe}));
    std::vector<TrialVerdict> verdicts;
    const TrialRecorder recorder{&verdicts, nullptr, nullptr, nullptr};
    const auto r =
        evaluate_trial_once(engine, 10, 20, 15, 30, AnalyzeOptions(), {}, SlipSurfaceLimits(), nullptr, &recorder, 4);
    ASSERT_TRUE(r);
    // The count reported is the one asked for, 30, although the scripted engine returned two
    // slices.
    EXPECT_EQ(r->slice_count, 30);
    EXPECT_DOUBLE_EQ(r->mass_area, 2.0 * 3.0 + 1.0 * 0.5);
    EXPECT_DOUBLE_EQ(r->max_depth, 3.0);
    EXPECT_NEAR(r->crest_angle_deg, 28.64788975654116, 1e-12);
    // The toe angle of -0.2 rad is reported without its sign, as 11.46 degrees. The steepest angle
    // is also taken by size, here the crest's 0.5 rad.
    EXPECT_NEAR(r->exit_angle_deg, 11.459155902616464, 1e-12);
    EXPECT_NEAR(r->max_angle_deg, 28.64788975654116, 1e-12);
    EXPECT_TRUE(r->gle_answered);
    EXPECT_EQ(r->fs, bishop_simplified_FS({crest, toe}, 0, 0, 1.5, 1e-6, 200));
    // Slice middles at x = 10 - 3 = 7 and 10 - 0.5 = 9.5.
    ASSERT_EQ(verdicts.size(), 1u);
    // The left edge is the crest slice's middle minus half its width, 7 - 1 = 6; the right edge is
    // the toe's middle plus half its width, 9.5 + 0.5 = 10.
    EXPECT_DOUBLE_EQ(verdicts[0].x_left, 6.0);
    EXPECT_DOUBLE_EQ(verdicts[0].x_right, 10.0);
    EXPECT_EQ(verdicts[0].trial_number, 4);
}

TEST(EvaluateTrialOnce, XLimitsAllowOneNanometreOfReach) {
    // The mass runs from x = -1.5 to -0.5.
    const ScriptedEngine engine(returns({cohesive_slice(2.0)}));
    struct Case {
        std::optional<double> left, right;
        std::optional<TrialRefusal> expected;
    };
    // Half a nanometre beyond a limit is taken as round-off and passes; two nanometres are
    // refused. Each side is tested with the other limit unset.
    const Case cases[] = {
        {-1.5 + 0.5e-9, std::nullopt, std::nullopt},
        {-1.5 + 2e-9, std::nullopt, TrialRefusal::SlipLimits},
        {std::nullopt, -0.5 - 0.5e-9, std::nullopt},
        {std::nullopt, -0.5 - 2e-9, TrialRefusal::SlipLimits},
    };
    for (const Case &c : cases) {
        SlipSurfaceLimits limits;
        limits.x_left_limit = c.left;
        limits.x_right_limit = c.right;
        std::vector<TrialVerdict> verdicts;
        const TrialRecorder recorder{&verdicts, nullptr, nullptr, nullptr};
        evaluate_trial_once(engine, 0, 0, 1, 5, AnalyzeOptions(), {}, limits, nullptr, &recorder, 0);
        ASSERT_EQ(verdicts.size(), 1u);
        EXPECT_EQ(verdicts[0].refusal, c.expected);
    }
}

TEST(EvaluateTrialOnce, RefusesAnExitOutsideTheExitRangeWithItsSentence) {
    const RegionGeometry slope = search_test::simple_slope();
    // A circle from the crest at x = 10 through the toe at x = 40.
    const auto circles = circles_through_two_points_tangent_to_depth(10, 20, 40, 10, 5);
    ASSERT_FALSE(circles.empty());
    const Circle c = circles[0];

    struct Case {
        std::optional<RangeSegment> segment;
        std::pair<double, double> range;
        std::optional<TrialRefusal> expected;
        const char *reason;
        bool on_ground = false; // the exit range as the search walks it: along the ground between its ends
    };
    // The third and fourth cases show that a segment overrides the x range: 39 to 41 would contain
    // the exit, yet the segment from 30 to 35 refuses it. In the last case the ground between the
    // ends is one straight piece, so the sentence has the plain form; from (14, 20) to (36, 12) it
    // bends at the crest and the sentence says "along the ground".
    const Case cases[] = {
        {std::nullopt, {41, 39}, std::nullopt, nullptr},
        {std::nullopt,
         {30, 35},
         TrialRefusal::ExitOutsideExitRange,
         "exit outside exit range: the sliding mass comes out of the ground outside the exit range 30 to 35 "
         "(SLOPE/W: E998)"},
        {RangeSegment{39, 10, 41, 10}, {0, 0}, std::nullopt, nullptr},
        {RangeSegment{30, 10, 35, 10},
         {39, 41},
         TrialRefusal::ExitOutsideExitRange,
         "exit outside exit range: the sliding mass comes out of the ground at (40, 10), off the exit range "
         "(30, 10) to (35, 10) (SLOPE/W: E998)"},
        // Over the toe: the ground between the ends passes through the exit, the straight segment does not.
        {RangeSegment{36, 12, 50, 10}, {0, 0}, std::nullopt, nullptr, true},
        {RangeSegment{14, 20, 36, 12},
         {0, 0},
         TrialRefusal::ExitOutsideExitRange,
         "exit outside exit range: the sliding mass comes out of the ground at (40, 10), off the exit range along "
         "the ground from (14, 20) to (36, 12) (SLOPE/W: E998)",
         true},
        {RangeSegment{30, 15, 36, 12},
         {0, 0},
         TrialRefusal::ExitOutsideExitRange,
         "exit outside exit range: the sliding mass comes out of the ground at (40, 10), off the exit range "
         "(30, 15) to (36, 12) (SLOPE/W: E998)",
         true},
    };
    for (const Case &k : cases) {
        clear_trial_errors();
        EntryExitSearchParams settings;
        settings.exit_range = k.range;
        settings.exit_segment = k.segment;
        if (k.on_ground)
            settings.exit_ground = range_on_ground(*k.segment, slope.ground_line());
        std::vector<TrialVerdict> verdicts;
        const TrialRecorder recorder{&verdicts, nullptr, nullptr, nullptr};
        evaluate_trial_once(slope, c.xc, c.yc, c.radius, 20, AnalyzeOptions(), {}, SlipSurfaceLimits(), &settings,
                            &recorder, 0);
        ASSERT_EQ(verdicts.size(), 1u);
        EXPECT_EQ(verdicts[0].refusal, k.expected);
        // The extent of the mass is recorded for refused circles as well, so a reader of the
        // verdicts can see where the surface came out.
        EXPECT_NEAR(verdicts[0].x_right, 40.0, 1e-6);
        if (k.reason) {
            EXPECT_EQ(trial_error_log().trial_error_reasons.first(), std::vector<std::string>{k.reason});
        } else {
            EXPECT_TRUE(trial_error_log().trial_error_reasons.empty());
        }
    }
    clear_trial_errors();
}

TEST(EvaluateTrial, ReplaysACachedCircleWithoutSlicingItAgain) {
    clear_trial_errors();
    ScriptedEngine engine(returns({cohesive_slice(2.0)}));
    int hook_calls = 0;
    // Counting the hook's calls separately shows that a replay skips the hook as well as the
    // slicing.
    const SliceHook hook = [&](std::vector<Slice> &, double, double, double) { ++hook_calls; };
    TrialCache cache;
    std::vector<TrialVerdict> verdicts;
    TrialTally tally;
    CandidateList accepted;
    const TrialRecorder recorder{&verdicts, &tally, &accepted, &cache};

    // Trial number 0 means no running number, and only such trials go through the cache. This
    // first call fills it and the second is answered from it.
    const auto first = evaluate_trial(engine, 1, 2, 3, 10, AnalyzeOptions(), hook, SlipSurfaceLimits(), &recorder, 0);
    const auto second = evaluate_trial(engine, 1, 2, 3, 10, AnalyzeOptions(), hook, SlipSurfaceLimits(), &recorder, 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->fs, second->fs);
    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(hook_calls, 1);
    // A replay is written to the verdicts and the tally like a new trial, so the counts tell how
    // many circles were tried and not how many were computed.
    EXPECT_EQ(verdicts.size(), 2u);
    EXPECT_EQ(tally.tried, 2);
    EXPECT_EQ(tally.accepted, 2);
    EXPECT_EQ(accepted.size(), 1u) << "a circle met again is offered again and kept once";

    // Another slice count is another circle; a running trial number bypasses the cache.
    evaluate_trial(engine, 1, 2, 3, 11, AnalyzeOptions(), hook, SlipSurfaceLimits(), &recorder, 0);
    EXPECT_EQ(engine.calls, 2);
    // The same circle with 10 slices is already held, yet the engine is called again: a numbered
    // trial has to leave a verdict under its own number.
    evaluate_trial(engine, 1, 2, 3, 10, AnalyzeOptions(), hook, SlipSurfaceLimits(), &recorder, 5);
    EXPECT_EQ(engine.calls, 3);
    EXPECT_EQ(verdicts.back().trial_number, 5);

    // A cached refusal is counted again too.
    ScriptedEngine failing(throws(ComputationFailure("no")));
    // Without a trial number the refusal of this circle is held too, so the second call meets it
    // in the cache and the engine runs once.
    evaluate_trial(failing, 0, 0, 1, 10, AnalyzeOptions(), {}, SlipSurfaceLimits(), &recorder, 0);
    evaluate_trial(failing, 0, 0, 1, 10, AnalyzeOptions(), {}, SlipSurfaceLimits(), &recorder, 0);
    EXPECT_EQ(failing.calls, 1);
    // A fault in the program is no refusal of a circle: it reaches the search's caller.
    ScriptedEngine faulty(throws(std::out_of_range("range")));
    EXPECT_THROW(evaluate_trial(faulty, 0, 0, 1, 11, AnalyzeOptions(), {}, SlipSurfaceLimits(), &recorder, 0),
                 std::out_of_range);
    // Still two, from the failing engine: the escaped exception was not counted as a refusal.
    EXPECT_EQ(tally.by_refusal[static_cast<std::size_t>(TrialRefusal::SlicingFailed)], 2);
    clear_trial_errors();
}

// A search of a million circles must not hold every one of them: the cache stays within its room, and a circle
// it let go is evaluated again and counted as before.
TEST(EvaluateTrial, CacheHoldsNoMoreThanItsRoomAndStillReplaysRecentCircles) {
    clear_trial_errors();
    ScriptedEngine engine(returns({cohesive_slice(2.0)}));
    TrialCache cache;
    TrialTally tally;
    CandidateList accepted(4);
    const TrialRecorder recorder{nullptr, &tally, &accepted, &cache};
    // A thousand circles more than the cache has room for, so it has to let some go while the loop
    // runs.
    const int circles = static_cast<int>(trial_cache_capacity) + 1000;
    std::size_t largest = 0;
    for (int i = 0; i < circles; ++i) {
        // The radius grows by 1e-3 per step, 3.000, 3.001 and so on, so no circle repeats and each
        // one must reach the engine.
        evaluate_trial(engine, 1.0, 2.0, 3.0 + i * 1e-3, 10, AnalyzeOptions(), {}, SlipSurfaceLimits(), &recorder, 0);
        // The size is watched after each trial, since a cache that overshot and shrank again would
        // look fine at the end.
        largest = std::max(largest, cache.size());
    }
    EXPECT_LE(largest, trial_cache_capacity);
    EXPECT_EQ(engine.calls, circles);

    // The last circle is still held; the first was let go and is evaluated again, its trial counted each time.
    const double last = 3.0 + (circles - 1) * 1e-3;
    evaluate_trial(engine, 1.0, 2.0, last, 10, AnalyzeOptions(), {}, SlipSurfaceLimits(), &recorder, 0);
    EXPECT_EQ(engine.calls, circles);
    const auto again =
        evaluate_trial(engine, 1.0, 2.0, 3.0, 10, AnalyzeOptions(), {}, SlipSurfaceLimits(), &recorder, 0);
    EXPECT_EQ(engine.calls, circles + 1);
    ASSERT_TRUE(again.has_value());
    // The two extra calls each count as a trial, the replayed one and the one evaluated again.
    EXPECT_EQ(tally.tried, circles + 2);
    EXPECT_EQ(tally.accepted, circles + 2);
    clear_trial_errors();
}

} // namespace

// A trial without a hook takes only the base angles its result reports: they are the ones of the slicing,
// bit for bit, on random circles over a layered slope with a water table, with ru, and shaken.
TEST(EvaluateTrialOnce, ReportsTheAnglesOfTheSlicesItScreened) {
    // Each point is a number, x and y. The ground runs level at 20 to x = 25, falls to 10 at x =
    // 45 and stays level to x = 80; the layers meet at y = 6 and y = 9.
    const std::vector<RegionPoint> points = {{1, 0, 0}, {2, 80, 0},  {3, 80, 6},  {4, 0, 6},   {5, 80, 9},
                                             {6, 0, 9}, {7, 80, 10}, {8, 45, 10}, {9, 25, 20}, {10, 0, 20}};
    std::vector<Region> regions(3);
    // Regions name their corners by point number. Neighbours use the same two points along their
    // common edge, such as 3 and 4, so no gap can open between the layers.
    regions[0] = {1, {1, 2, 3, 4}, 20.0, 15.0, 32.0, true, std::nullopt};
    regions[1] = {2, {4, 3, 5, 6}, 18.5, 8.0, 24.0, true, std::nullopt};
    regions[2] = {3, {6, 5, 7, 8, 9, 10}, 19.0, 10.0, 28.0, true, std::nullopt};
    const std::vector<std::pair<double, double>> water = {{0, 15}, {25, 14}, {45, 9.5}, {80, 9.5}};
    struct Case {
        const char *name;
        RegionGeometry section;
        double kh;
    };
    const Case cases[] = {
        {"water table", RegionGeometry(points, regions, water), 0.0},
        {"ru", RegionGeometry(points, regions, std::nullopt, 0.25), 0.0},
        {"shaken", RegionGeometry(points, regions, water), 0.2},
    };
    // The seed is fixed, but the standard leaves the algorithm of uniform_real_distribution open,
    // so another library may draw other circles. The test therefore asks for properties of each
    // circle and not for stored values.
    std::mt19937 random(43);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    constexpr double degrees_per_radian = 57.29577951308232;
    for (const Case &c : cases) {
        AnalyzeOptions options;
        options.kh = c.kh;
        int accepted = 0;
        for (int i = 0; i < 300; ++i) {
            const double xc = uniform(20, 60), yc = uniform(22, 50);
            // The second draw sets the height of the lowest point, yc - radius, between 0.5 and
            // 12. It thus stays above the base at y = 0, and deep circles as well as shallow ones
            // occur.
            const double radius = yc - uniform(0.5, 12);
            // Between 5 and 44 slices, so both coarse and fine slicings are compared.
            const int n = 5 + static_cast<int>(random() % 40);
            const auto r = evaluate_trial_once(c.section, xc, yc, radius, n, options, {}, SlipSurfaceLimits(), nullptr,
                                               nullptr, 0);
            if (!r)
                continue;
            ++accepted;
            // The same arguments give the slices anew as a reference, which works because no hook
            // has changed the ones the trial used.
            const std::vector<Slice> slices = c.section.generate_slices(xc, yc, radius, n);
            double steepest = 0.0;
            for (const Slice &s : slices)
                steepest = std::max(steepest, std::abs(s.alpha));
            SCOPED_TRACE(std::string(c.name) + " circle " + std::to_string(i));
            // Exact equality holds only if the trial converts in the same way: the absolute value
            // first, then one multiplication by this same factor.
            EXPECT_EQ(r->crest_angle_deg, std::abs(slices.front().alpha) * degrees_per_radian);
            EXPECT_EQ(r->exit_angle_deg, std::abs(slices.back().alpha) * degrees_per_radian);
            EXPECT_EQ(r->max_angle_deg, steepest * degrees_per_radian);
            // The screen sums in its own order: the same slices give F to round-off.
            const double fs = bishop_simplified_FS(slices, c.kh, 0.0, 1.5, 1e-6, 200);
            // The tolerance scales with F, so it asks for the same relative accuracy from low and
            // high values.
            EXPECT_NEAR(r->fs, fs, 1e-12 * fs);
        }
        // Refused circles are skipped above, so without this lower bound the comparisons could
        // pass by never being made.
        EXPECT_GT(accepted, 100) << c.name;
    }
}
