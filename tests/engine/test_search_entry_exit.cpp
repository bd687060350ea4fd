// Entry-exit search in its x-range and segment forms.
#include "test_search_fixtures.h"

#include "engine/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace slope_stability;
using search_test::simple_slope;

EntryExitSearchParams x_range_params() {
    EntryExitSearchParams p;
    p.entry_range = {4.0, 20.0};
    p.exit_range = {38.0, 50.0};
    p.min_depth = 0.5;
    p.max_depth = 8.0;
    p.n_entry = 5;
    p.n_exit = 5;
    p.n_depths = 4;
    p.verify_with_gle = false;
    return p;
}

EntryExitSearchParams segment_params(int radius_increments) {
    EntryExitSearchParams p;
    p.entry_segment = RangeSegment{10, 20, 16, 20};
    p.exit_segment = RangeSegment{40, 10, 46, 10};
    p.entry_increments = 0;
    p.exit_increments = 0;
    p.radius_increments = radius_increments;
    p.verify_with_gle = false;
    return p;
}

// Sagitta of a circle of radius R over a chord of length L.
double sagitta(double radius, double chord) {
    return radius - std::sqrt(radius * radius - chord * chord / 4.0);
}

TEST(EntryExitSegmentForm, FansCirclesFromFiveToNinetyFivePercentOfTheDeepestSagitta) {
    const RegionGeometry slope = simple_slope();
    // Entry (10, 20), exit (40, 10): the deepest circle's centre (X, 20) is level with the entry,
    // (X - 10)^2 = (X - 40)^2 + 100 gives X = 80/3, and its radius is X - 10.
    const double deepest_radius = 80.0 / 3.0 - 10.0;
    const double chord = std::hypot(30.0, 10.0);
    const double h_top = sagitta(deepest_radius, chord);

    struct Case {
        int increments;
        std::vector<double> fractions;
    };
    const Case cases[] = {{4, {0.05, 0.275, 0.5, 0.725, 0.95}}, {0, {0.05}}, {-3, {0.05}}};
    for (const Case &c : cases) {
        EntryExitSearchParams p = segment_params(c.increments);
        std::vector<TrialVerdict> verdicts;
        p.verdicts_out = &verdicts;
        try {
            entry_exit_search(slope, p, AnalyzeOptions(), {}, {});
        } catch (const std::runtime_error &) {
            // The shallowest circles may all be refused; the fan is what is tested.
        }
        ASSERT_EQ(verdicts.size(), c.fractions.size()) << c.increments;
        for (std::size_t j = 0; j < verdicts.size(); ++j) {
            const TrialVerdict &v = verdicts[j];
            EXPECT_EQ(v.trial_number, static_cast<int>(j) + 1);
            EXPECT_NEAR(std::hypot(10 - v.xc, 20 - v.yc), v.radius, 1e-9);
            EXPECT_NEAR(std::hypot(40 - v.xc, 10 - v.yc), v.radius, 1e-9);
            EXPECT_NEAR(sagitta(v.radius, chord), c.fractions[j] * h_top, 1e-9) << c.increments << " " << j;
        }
    }
}

TEST(EntryExitSegmentForm, WalksTheSegmentsAndNumbersTheCirclesInLoopOrder) {
    const RegionGeometry slope = simple_slope();
    EntryExitSearchParams p = segment_params(1);
    p.entry_increments = 2; // entry points x = 10, 13, 16
    p.exit_increments = -1; // like 0: the exit segment's first end only
    std::vector<TrialVerdict> verdicts;
    p.verdicts_out = &verdicts;
    std::vector<std::pair<int, int>> calls;
    const TrialResult best = entry_exit_search(slope, p, AnalyzeOptions(), {}, [&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    });
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    ASSERT_EQ(verdicts.size(), 6u);
    const double entries[] = {10, 10, 13, 13, 16, 16};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(verdicts[i].trial_number, static_cast<int>(i) + 1);
        EXPECT_NEAR(std::hypot(entries[i] - verdicts[i].xc, 20 - verdicts[i].yc), verdicts[i].radius, 1e-9);
        EXPECT_NEAR(std::hypot(40 - verdicts[i].xc, 10 - verdicts[i].yc), verdicts[i].radius, 1e-9);
    }
    EXPECT_GT(best.fs, 0.0);
}

TEST(EntryExitXRangeForm, AnEntryRangeBeyondTheExitRangeFormsNoPair) {
    const RegionGeometry slope = simple_slope();
    EntryExitSearchParams p = x_range_params();
    std::swap(p.entry_range, p.exit_range);
    p.verbose = true;
    testing::internal::CaptureStdout();
    try {
        entry_exit_search(slope, p, AnalyzeOptions(), {}, {});
        testing::internal::GetCapturedStdout();
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[entry-exit] tried 0 circles, 0 valid, best FS=-1\n");
        EXPECT_STREQ(e.what(), "Entry-exit search found no valid trial surfaces; check that entry_range is upslope of "
                               "exit_range and depth range is reasonable.");
    }
}

TEST(EntryExitXRangeForm, SkipsPointsWhereTheSectionHasNoGround) {
    const RegionGeometry slope = simple_slope(); // ground from x = 0 to 70
    EntryExitSearchParams inside = x_range_params();
    inside.entry_range = {2.0, 18.0}; // every 4 m
    inside.exit_range = {38.0, 68.0}; // every 3 m
    inside.n_exit = 11;
    EntryExitSearchParams wider = inside;
    wider.entry_range = {-6.0, 18.0}; // two more entry points left of the section
    wider.n_entry = 7;
    wider.exit_range = {38.0, 77.0}; // three more exit points beyond it
    wider.n_exit = 14;
    TrialTally inside_tally;
    TrialTally wider_tally;
    inside.tally_out = &inside_tally;
    wider.tally_out = &wider_tally;
    const TrialResult a = entry_exit_search(slope, inside, AnalyzeOptions(), {}, {});
    const TrialResult b = entry_exit_search(slope, wider, AnalyzeOptions(), {}, {});
    EXPECT_EQ(wider_tally.tried, inside_tally.tried);
    EXPECT_EQ(a.fs, b.fs);
}

TEST(EntryExitXRangeForm, VerboseLineCountsTriedAndValidCircles) {
    const RegionGeometry slope = simple_slope();
    EntryExitSearchParams p = x_range_params();
    p.verbose = true;
    TrialTally tally;
    p.tally_out = &tally;
    testing::internal::CaptureStdout();
    const TrialResult best = entry_exit_search(slope, p, AnalyzeOptions(), {}, {});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "[entry-exit] tried " + std::to_string(tally.tried) + " circles, " +
                           std::to_string(tally.accepted) + " valid, best FS=" + format_g(best.fs) + "\n");
    EXPECT_GT(tally.accepted, 0);
}

TEST(EntryExitSearch, CancelsBeforeTheFirstEntryPoint) {
    const RegionGeometry slope = simple_slope();
    for (EntryExitSearchParams p : {x_range_params(), segment_params(4)}) {
        TrialTally tally;
        p.tally_out = &tally;
        EXPECT_THROW(find_critical_surface_and_verify_entry_exit(slope, p, 20, AnalyzeOptions(), {},
                                                                 [](int, int) { return false; }),
                     SearchCancelled);
        EXPECT_EQ(tally.tried, 0);
    }
}

TEST(EntryExitSearch, ReportsTheVerifiedCircleWithEveryMethod) {
    const RegionGeometry slope = simple_slope();
    EntryExitSearchParams p = x_range_params();
    p.verify_with_gle = true;
    p.n_slices = 5; // the front door's own count wins
    const CriticalSurfaceReport report =
        find_critical_surface_and_verify_entry_exit(slope, p, 24, AnalyzeOptions(), {}, {});
    EXPECT_EQ(report.search, "entry_exit");
    EXPECT_EQ(report.trial.slice_count, 24);
    EXPECT_EQ(report.fs, report.trial.fs);
    EXPECT_TRUE(report.trial.gle_answered);
    ASSERT_EQ(report.methods.size(), 5u);
    EXPECT_NEAR(report.methods[1].second.fs, report.fs, 1e-5);
}

TEST(EntryExitSearch, RefusesCountsThatWouldRunForHours) {
    const RegionGeometry slope = simple_slope();
    EntryExitSearchParams p = x_range_params();
    p.n_entry = p.n_exit = p.n_depths = 2000;
    EXPECT_THROW(entry_exit_search(slope, p, AnalyzeOptions(), {}, {}), std::invalid_argument);
    p = segment_params(4);
    p.radius_increments = 2147483647; // would overflow the loop's own count
    EXPECT_THROW(entry_exit_search(slope, p, AnalyzeOptions(), {}, {}), std::invalid_argument);
}

} // namespace
