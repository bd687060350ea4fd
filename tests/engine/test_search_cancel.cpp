// Cancelling the circular searches between two trial circles: settings whose single centre or
// entry point holds millions of circles answer a cancel at once, and a cancel query that never
// fires changes nothing a search reports.
#include "test_cancel_timer.h"
#include "test_search_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace slope_stability;
using cancel_test::CancelAfter;
using search_test::simple_slope;

// The whole grid is one centre above the face with 1.9 million radii.
GridSearchParams one_centre_many_radii() {
    GridSearchParams p = search_test::simple_slope_grid(1, 1);
    p.xc_range = {35.0, 35.0};
    p.yc_range = {35.0, 35.0};
    p.n_radii = 1900000;
    p.extra_passes = 0;
    p.auto_search = false;
    return p;
}

// One centre again, in the Grid-and-Radius form: 1.9 million radius lines.
GridSearchParams one_centre_many_radius_lines() {
    GridSearchParams p;
    GridSearchParams::SlopeWGrid g;
    g.ll = g.lr = g.ul = {35.0, 35.0};
    g.r_ul = {0.0, 10.0};
    g.r_ur = {70.0, 10.0};
    g.r_ll = {0.0, 1.0};
    g.r_lr = {70.0, 1.0};
    g.r_inc = 1899999;
    p.slopew_grid = g;
    return p;
}

// One entry point with 1,000 exits and 1,000 depths.
EntryExitSearchParams one_entry_many_circles() {
    EntryExitSearchParams p;
    p.entry_range = {10.0, 10.0};
    p.exit_range = {38.0, 50.0};
    p.min_depth = 0.5;
    p.max_depth = 8.0;
    p.n_entry = 1;
    p.n_exit = 1000;
    p.n_depths = 1000;
    return p;
}

// One entry and one exit point with two million radius increments (the segment form).
EntryExitSearchParams one_pair_many_radii() {
    EntryExitSearchParams p;
    p.entry_segment = RangeSegment{10, 20, 16, 20};
    p.exit_segment = RangeSegment{40, 10, 46, 10};
    p.entry_increments = 0;
    p.exit_increments = 0;
    p.radius_increments = 1999999;
    return p;
}

// Runs a whole search (its front door) with these sinks; throws what the search throws.
using SearchRun = std::function<CriticalSurfaceReport(TrialTally &tally, std::vector<std::pair<int, int>> &progress,
                                                      const CancelQuery &cancel)>;

SearchProgress recording(std::vector<std::pair<int, int>> &calls) {
    return [&calls](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    };
}

SearchRun grid_run(const GridSearchParams &params) {
    return [params](TrialTally &tally, std::vector<std::pair<int, int>> &progress, const CancelQuery &cancel) {
        GridSearchParams p = params;
        p.tally_out = &tally;
        return find_critical_surface_and_verify_grid(simple_slope(), p, 20, AnalyzeOptions(), {}, recording(progress),
                                                     cancel);
    };
}

SearchRun entry_exit_run(const EntryExitSearchParams &params) {
    return [params](TrialTally &tally, std::vector<std::pair<int, int>> &progress, const CancelQuery &cancel) {
        EntryExitSearchParams p = params;
        p.tally_out = &tally;
        return find_critical_surface_and_verify_entry_exit(simple_slope(), p, 20, AnalyzeOptions(), {},
                                                           recording(progress), cancel);
    };
}

TEST(SearchCancelQuery, AnswersWithinACentreOrEntryPointHoldingMillionsOfCircles) {
    struct Case {
        const char *name;
        SearchRun run;
        std::vector<std::pair<int, int>> progress_before_cancel; // a single centre or entry point
    };
    const Case cases[] = {
        {"grid centre with 1.9 million radii", grid_run(one_centre_many_radii()), {{1, 1}}},
        {"Grid-and-Radius centre with 1.9 million lines", grid_run(one_centre_many_radius_lines()), {{0, 1}}},
        {"entry point with 1,000 exits and 1,000 depths", entry_exit_run(one_entry_many_circles()), {{0, 1}}},
        {"segment pair with two million radii", entry_exit_run(one_pair_many_radii()), {{0, 1}}},
    };
    for (const Case &c : cases) {
        TrialTally tally;
        std::vector<std::pair<int, int>> progress;
        CancelAfter cancel(cancel_test::cancel_delay);
        try {
            c.run(tally, progress, cancel.query());
            ADD_FAILURE() << c.name << ": the search finished instead of being cancelled";
        } catch (const SearchCancelled &e) {
            EXPECT_STREQ(e.what(), "Search cancelled by the user.") << c.name;
        }
        const double answer = cancel.cpu_seconds_since_cancel();
        EXPECT_LT(answer, cancel_test::answer_within_cpu_seconds) << c.name << " (NaN: it ended before the cancel)";
        // The cancel came inside the only centre or entry point: trials had run, far from all of them,
        // and progress was never asked again. Trials already recorded stay in the sinks.
        EXPECT_EQ(progress, c.progress_before_cancel) << c.name;
        EXPECT_GT(tally.tried, 0) << c.name;
        EXPECT_LT(tally.tried, 1800000) << c.name;
    }
}

TEST(SearchCancelQuery, ThatNeverFiresChangesNeitherProgressNorResult) {
    GridSearchParams rectangular = search_test::simple_slope_grid(3, 3);
    rectangular.n_radii = 6; // two passes, the auto search and the verification, kept small

    GridSearchParams radius_lines;
    GridSearchParams::SlopeWGrid g;
    g.ll = {25, 30};
    g.lr = {40, 30};
    g.ul = {25, 42};
    g.x_inc = 2;
    g.y_inc = 2;
    g.r_ul = {0, 10};
    g.r_ur = {70, 10};
    g.r_ll = {0, 2};
    g.r_lr = {70, 2};
    g.r_inc = 4;
    radius_lines.slopew_grid = g;

    EntryExitSearchParams x_range = one_entry_many_circles();
    x_range.entry_range = {4.0, 20.0};
    x_range.n_entry = 4;
    x_range.n_exit = 4;
    x_range.n_depths = 4;
    EntryExitSearchParams segments = one_pair_many_radii();
    segments.entry_increments = 2;
    segments.exit_increments = 2;
    segments.radius_increments = 4;

    struct Case {
        const char *name;
        SearchRun run;
    };
    const Case cases[] = {
        {"rectangular grid", grid_run(rectangular)},
        {"Grid and Radius", grid_run(radius_lines)},
        {"entry-exit x ranges", entry_exit_run(x_range)},
        {"entry-exit segments", entry_exit_run(segments)},
    };
    for (const Case &c : cases) {
        TrialTally plain_tally;
        std::vector<std::pair<int, int>> plain_progress;
        const CriticalSurfaceReport plain = c.run(plain_tally, plain_progress, {});

        TrialTally tally;
        std::vector<std::pair<int, int>> progress;
        long long asked = 0;
        const CriticalSurfaceReport report = c.run(tally, progress, [&] {
            ++asked;
            return false;
        });

        EXPECT_EQ(progress, plain_progress) << c.name;
        EXPECT_EQ(tally.tried, plain_tally.tried) << c.name;
        EXPECT_EQ(tally.accepted, plain_tally.accepted) << c.name;
        EXPECT_EQ(tally.by_refusal, plain_tally.by_refusal) << c.name;
        EXPECT_EQ(report.xc, plain.xc) << c.name;
        EXPECT_EQ(report.yc, plain.yc) << c.name;
        EXPECT_EQ(report.radius, plain.radius) << c.name;
        EXPECT_EQ(report.fs, plain.fs) << c.name;
        EXPECT_EQ(report.trial.gle_unsolved_below, plain.trial.gle_unsolved_below) << c.name;
        EXPECT_EQ(report.trial.gle_answered, plain.trial.gle_answered) << c.name;
        ASSERT_EQ(report.methods.size(), plain.methods.size()) << c.name;
        for (std::size_t i = 0; i < plain.methods.size(); ++i)
            EXPECT_EQ(report.methods[i].second.fs, plain.methods[i].second.fs) << c.name;
        // Asked before every circle, so far more often than progress is reported.
        EXPECT_GE(asked, tally.tried) << c.name;
        EXPECT_GT(tally.tried, static_cast<int>(progress.size())) << c.name;
    }
}

// A search's run with a slice hook that counts its calls and a cancel query that counts its asks, tripping from the
// given ask on (never for 0).
struct CountedRun {
    long long trip_at = 0;
    long long asked = 0;
    long long hooked = 0;
    long long asked_at_first_hook_after = -1; // asks when the hook was called for call number `hook_mark` + 1
    long long hook_mark = -1;
    TrialTally tally;

    CancelQuery query() {
        return [this] { return ++asked >= trip_at && trip_at > 0; };
    }
    SliceHook hook() {
        return [this](std::vector<Slice> &, double, double, double) {
            if (hooked++ == hook_mark)
                asked_at_first_hook_after = asked;
        };
    }
};

using CountedSearch = std::function<void(CountedRun &run, bool verify)>;

CountedSearch counted_grid(const GridSearchParams &params) {
    return [params](CountedRun &run, bool verify) {
        GridSearchParams p = params;
        p.tally_out = &run.tally;
        p.verify_with_gle = verify;
        find_critical_surface_and_verify_grid(simple_slope(), p, 20, AnalyzeOptions(), run.hook(), {}, run.query());
    };
}

CountedSearch counted_entry_exit(const EntryExitSearchParams &params) {
    return [params](CountedRun &run, bool verify) {
        EntryExitSearchParams p = params;
        p.tally_out = &run.tally;
        p.verify_with_gle = verify;
        find_critical_surface_and_verify_entry_exit(simple_slope(), p, 20, AnalyzeOptions(), run.hook(), {},
                                                    run.query());
    };
}

TEST(SearchCancelQuery, IsAskedWhenTheScanEndsBeforeTheVerification) {
    // Each scan accepts a few strides' worth of circles, more than the verification keeps.
    GridSearchParams grid = search_test::simple_slope_grid(10, 10);
    grid.n_radii = 120;
    grid.extra_passes = 0;
    grid.auto_search = false;
    EntryExitSearchParams entry_exit = one_entry_many_circles();
    entry_exit.n_exit = 110;
    entry_exit.n_depths = 110;
    struct Case {
        const char *name;
        CountedSearch run;
    };
    const Case cases[] = {{"grid", counted_grid(grid)}, {"entry-exit", counted_entry_exit(entry_exit)}};
    for (const Case &c : cases) {
        // The scan alone: its asks and its hooked circles.
        CountedRun scan;
        c.run(scan, false);
        ASSERT_GT(scan.tally.accepted, 2 * static_cast<int>(cancel_poll_stride)) << c.name;
        const long long scan_hooked = scan.hooked - 1; // the report slices the found circle once more

        // With the verification, the asks between the scan's end and the first circle the verification slices.
        CountedRun whole;
        whole.hook_mark = scan_hooked;
        c.run(whole, true);
        ASSERT_GE(whole.asked_at_first_hook_after, scan.asked) << c.name;
        // Only the lowest circles are kept, so their ordering is short whatever the scan accepted: a few asks.
        const long long between = whole.asked_at_first_hook_after - scan.asked;
        EXPECT_GE(between, 1) << c.name;

        // A cancel from the first ask after the scan, or from the last before the verification slices a circle,
        // ends the search before it slices a single one.
        for (const long long after_scan : {1LL, between}) {
            CountedRun cancelled;
            cancelled.trip_at = scan.asked + after_scan;
            EXPECT_THROW(c.run(cancelled, true), SearchCancelled) << c.name << " at ask " << after_scan;
            EXPECT_EQ(cancelled.asked, cancelled.trip_at) << c.name;
            EXPECT_EQ(cancelled.hooked, scan_hooked) << c.name << " at ask " << after_scan;
        }
    }
}

} // namespace
