// Search records and their few operations: refusal names, the grid settings check, the mass
// filter, the trial error explanation, circles through two points and the enclosing polyline.
#include "test_search_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace slope_stability;
using search_test::cohesive_slice;

TEST(TrialRefusalName, NamesEveryCodeAndOnlyThose) {
    // The position in this table is the numeric code, so the order has to follow the enumeration.
    // One entry is a phrase instead of an identifier; it is also the opening of the sentence
    // logged for that refusal.
    const char *names[] = {"NoGroundCrossing",  "LeavesModel",       "AboveGround",
                           "SlicingFailed",     "ModelGeometry",     "exit outside exit range",
                           "SlipLimits",        "MinArea",           "MinDepth",
                           "NoSlices",          "HookFailed",        "BishopRefused",
                           "BishopNaN",         "BishopNotPositive", "BishopAbove20",
                           "NegligibleDriving", "TensionCrack",      "AboveCrackLine"};
    // A new code without a name here stops the build instead of reading past the table.
    static_assert(sizeof names / sizeof names[0] == trial_refusal_count);
    for (int code = 0; code < trial_refusal_count; ++code) {
        EXPECT_STREQ(trial_refusal_name(static_cast<TrialRefusal>(code)), names[code]) << code;
    }
    // 18 is the first number after the last code, 17. It is written out, so it has to be raised
    // when a code is added.
    EXPECT_STREQ(trial_refusal_name(static_cast<TrialRefusal>(18)), "unknown trial refusal");
    EXPECT_STREQ(trial_refusal_name(static_cast<TrialRefusal>(-1)), "unknown trial refusal");
}

// Gives finite values to the settings the check looks at. max_depth_y is below min_depth_y and
// still passes: the check asks whether a number is set, not whether a range is in order.
GridSearchParams all_set() {
    GridSearchParams p;
    p.xc_range = {1, 2};
    p.yc_range = {3, 4};
    p.min_depth_y = 0;
    p.max_depth_y = -1;
    return p;
}

TEST(RequireGridParamsSet, NamesTheFirstFieldNotSet) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NO_THROW(require_grid_params_set(all_set(), "grid_center_search"));

    GridSearchParams p = all_set();
    p.yc_range.second = nan;
    p.max_depth_y = nan; // later fields are not reported
    try {
        require_grid_params_set(p, "grid_center_search");
        FAIL() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_EQ(std::string(e.what()), "grid_center_search: GridSearchParams::yc_range.second is not set (nan)");
    }

    // Starting again from a full set clears both NaN values of the case above, so the infinity is
    // the only fault left.
    p = all_set();
    // Infinity counts as not set, just like NaN. The message shows the value found and begins with
    // the caller's name passed in as the second argument.
    p.min_depth_y = inf;
    try {
        require_grid_params_set(p, "grid_fs_scan");
        FAIL() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_EQ(std::string(e.what()), "grid_fs_scan: GridSearchParams::min_depth_y is not set (inf)");
    }
}

struct MassCase {
    const char *name;
    std::vector<Slice> slices;
    double min_area;
    double min_depth;
    std::optional<TrialRefusal> expected;
};

// A width of 18 and a half height of 0.025 give an area of 18 * 0.05 = 0.9 and a depth of 0.05.
// Both miss their minimum and the area is reported. A width of 40 raises the area to 2, which
// leaves the depth as the reason. An area equal to the minimum passes, and a minimum of 0 switches
// its test off.
TEST(MassFilterRefusal, TestsAreaFirstThenDepth) {
    // One slice of width w and height 2 h has area 2 w h and depth 2 h.
    const MassCase cases[] = {
        {"empty, depth only", {}, 0.0, 0.1, TrialRefusal::MinDepth},
        {"empty, both off", {}, 0.0, 0.0, std::nullopt},
        {"empty, area on", {}, 1.0, 0.0, TrialRefusal::MinArea},
        {"area 0.9 and depth 0.05: area first",
         {cohesive_slice(1, 18.0, 1, 1, 0.025)},
         1.0,
         0.1,
         TrialRefusal::MinArea},
        {"area 2 and depth 0.05", {cohesive_slice(1, 40.0, 1, 1, 0.025)}, 1.0, 0.1, TrialRefusal::MinDepth},
        {"area and depth enough", {cohesive_slice(1, 2.0, 1, 1, 0.5)}, 1.0, 0.1, std::nullopt},
        {"area exactly the minimum", {cohesive_slice(1, 1.0, 1, 1, 0.5)}, 1.0, 0.1, std::nullopt},
    };
    for (const MassCase &c : cases) {
        SlipSurfaceLimits limits;
        limits.min_area = c.min_area;
        limits.min_depth = c.min_depth;
        limits.x_left_limit = 1e9; // the x limits play no part here
        EXPECT_EQ(mass_filter_refusal(c.slices, limits), c.expected) << c.name;
    }
}

TEST(DescribeTrialErrors, ListsThreeReasonsInOrderAndTheModelReasonFirst) {
    // The log belongs to the thread and outlives a single test, so it is emptied before use and
    // again at the end for the tests that follow.
    clear_trial_errors();
    EXPECT_EQ(describe_trial_errors(), "");

    TrialErrorLog &log = trial_error_log();
    // Inserted backwards, and five of them, to show that the text sorts the reasons, lists three
    // and sums up the rest in one closing line.
    for (const char *reason : {"e", "d", "c", "b", "a"})
        log.trial_error_reasons.insert(reason);
    EXPECT_EQ(describe_trial_errors(), "Every trial circle was rejected.\n\nReasons seen:\n  - a\n  - b\n  - c\n"
                                       "  - (and other reasons)\n\n");

    log.model_error_reason = "gap at x=3";
    log.trial_error_reasons.clear();
    // Four insertions but three different reasons: the second "a" is dropped, so the line about
    // other reasons must not appear.
    for (const char *reason : {"c", "a", "b", "a"})
        log.trial_error_reasons.insert(reason);
    EXPECT_EQ(describe_trial_errors(), "Every trial circle was rejected.\n\nThe geometry itself cannot be analyzed:\n"
                                       "  gap at x=3\n\nOther reasons seen:\n  - a\n  - b\n  - c\n\n");

    // With a model reason alone the heading for other reasons is left out, while the blank line
    // that would have stood before it remains.
    log.trial_error_reasons.clear();
    EXPECT_EQ(describe_trial_errors(),
              "Every trial circle was rejected.\n\nThe geometry itself cannot be analyzed:\n  gap at x=3\n\n\n");
    clear_trial_errors();
}

// A search refuses circles by the thousand, each reason with its own numbers: the log keeps what an explanation
// lists (the first reasons in order, and whether there were more) and no more, whatever order they come in.
TEST(DescribeTrialErrors, KeepsTheFirstReasonsOfManyInOrder) {
    // The fixed seed makes a failing round repeat in the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        TrialReasons kept;
        std::set<std::string> all;
        const int count = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < count; ++i) {
            // Only 97 different sentences exist, so up to 300 draws bring many duplicates. They
            // are ordered as text, which puts x=10 ahead of x=9, in the set and in the log alike.
            const std::string reason = "no second end at x=" + std::to_string(random() % 97);
            kept.insert(reason);
            all.insert(reason);
            // Checked after each insertion and not just at the end, because the point is that the
            // log stays small while it is being filled.
            ASSERT_LE(kept.size(), TrialReasons::kept);
        }
        const std::size_t listed = std::min(all.size(), TrialReasons::kept);
        // The full set serves as the reference: its leading entries must be what the bounded log
        // kept, even if they arrived after it was already full.
        EXPECT_EQ(kept.first(), std::vector<std::string>(all.begin(), std::next(all.begin(), listed))) << round;
    }
}

TEST(DescribeTrialErrors, EachThreadKeepsItsOwnLog) {
    clear_trial_errors();
    trial_error_log().trial_error_reasons.insert("mine");
    // The starting text differs from the expected empty one, so the check below cannot pass unless
    // the thread ran.
    std::string seen_elsewhere = "not run";
    std::thread other([&] {
        seen_elsewhere = describe_trial_errors();
        trial_error_log().trial_error_reasons.insert("theirs");
    });
    // The thread writes to a local variable through a reference; joining first makes it safe to
    // read and keeps it alive long enough.
    other.join();
    EXPECT_EQ(seen_elsewhere, "");
    EXPECT_EQ(trial_error_log().trial_error_reasons.first(), std::vector<std::string>{"mine"});
    clear_trial_errors();
}

TEST(CirclesThroughTwoPoints, PassThroughBothAndGrazeTheLine) {
    struct Case {
        double x1, y1, x2, y2, y_line;
        std::size_t count;
    };
    const Case cases[] = {
        {0, 10, 20, 2, -3, 2}, // points at different heights: two circles
        {0, 5, 20, 5, 1, 1},   // same height: one circle, centred over the chord
        {0, 5, 20, 5, 5, 0},   // the line through both points: no circle
        {0, 10, 20, 2, 4, 0},  // the line above the lower point: no circle
    };
    for (const Case &c : cases) {
        const auto circles = circles_through_two_points_tangent_to_depth(c.x1, c.y1, c.x2, c.y2, c.y_line);
        ASSERT_EQ(circles.size(), c.count) << c.y_line;
        for (const Circle &circle : circles) {
            EXPECT_NEAR(std::hypot(c.x1 - circle.xc, c.y1 - circle.yc), circle.radius, 1e-9);
            EXPECT_NEAR(std::hypot(c.x2 - circle.xc, c.y2 - circle.yc), circle.radius, 1e-9);
            // The lowest point of the circle, yc - radius, has to touch the line. Together with
            // the two distances above this fixes the circle.
            EXPECT_NEAR(circle.yc - circle.radius, c.y_line, 1e-9);
        }
    }
    // Worked by hand: half the chord is 10 and the line lies 4 below it, so the radius is (100 +
    // 16) / (2 * 4) = 14.5 and the centre is at (10, 15.5).
    const auto level = circles_through_two_points_tangent_to_depth(0, 5, 20, 5, 1);
    EXPECT_NEAR(level[0].xc, 10.0, 1e-12);
}

TEST(EntryExitRangeRefusal, SegmentOfZeroLengthAcceptsOnlyItsPoint) {
    EntryExitSearchParams params;
    // The ends are given in falling order; the range still covers 40 to 50.
    params.exit_range = {50, 40};
    EXPECT_FALSE(entry_exit_range_refusal(40.0, params));
    EXPECT_FALSE(entry_exit_range_refusal(50.00001, params)); // within 1e-6 of 50
    EXPECT_EQ(entry_exit_range_refusal(50.001, params), TrialRefusal::ExitOutsideExitRange);
    EXPECT_EQ(entry_exit_range_refusal(39.9, 7.0, params), TrialRefusal::ExitOutsideExitRange);

    // A segment, once set, decides in place of exit_range: x = 45 is inside 50 to 40 but is
    // refused below. With both ends equal there is no direction to project on, so the distance to
    // the point itself has to count.
    params.exit_segment = RangeSegment{40, 10, 40, 10};
    EXPECT_FALSE(entry_exit_range_refusal(40.0, 10.0, params));
    EXPECT_FALSE(entry_exit_range_refusal(40.0, 10.00003, params));
    EXPECT_EQ(entry_exit_range_refusal(40.0, 10.001, params), TrialRefusal::ExitOutsideExitRange);
    EXPECT_EQ(entry_exit_range_refusal(45.0, 10.0, params), TrialRefusal::ExitOutsideExitRange);
}

TEST(CircleEnclosingPolyline, TangentSegmentsOrNothingPastHalfATurn) {
    const std::pair<double, double> entry{-5, 0};
    const std::pair<double, double> exit{5, 0};
    // Entry at 180 degrees, exit at 0: counter-clockwise the arc runs through the bottom, 180 degrees.
    EXPECT_EQ(circle_enclosing_polyline(0, 0, 5, entry, exit, 2),
              (std::vector<std::pair<double, double>>{entry, exit}));
    // Three points would need the tangents at entry and exit to meet in one corner. Half a turn
    // apart these tangents are parallel and have no intersection, hence the empty result.
    EXPECT_TRUE(circle_enclosing_polyline(0, 0, 5, entry, exit, 3).empty());

    // Four points use tangents at 180, 270 and 360 degrees. Neighbouring ones are 90 degrees
    // apart, so each corner lies at 5 / cos(45 degrees) = 5 * sqrt(2) from the centre.
    const auto four = circle_enclosing_polyline(0, 0, 5, entry, exit, 4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four.front(), entry);
    EXPECT_EQ(four.back(), exit);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NEAR(std::hypot(four[i].first, four[i].second), 5.0 * std::sqrt(2.0), 1e-9);
        EXPECT_LT(four[i].second, 0.0); // below the centre, on the arc's side
    }
}

} // namespace
