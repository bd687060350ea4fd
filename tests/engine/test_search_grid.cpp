// Grid-centre search, its Grid-and-Radius form, the grid union and the report, on the simple
// homogeneous slope.
#include "test_search_fixtures.h"

#include "engine/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>

namespace {

using namespace slope_stability;
using search_test::simple_slope;
using search_test::simple_slope_grid;

// Switching off the auto search and the GLE verification leaves only the grid passes, so the
// counts expected below follow from the grid alone: 6 x 6 centres in three passes make 108.
GridSearchParams plain_grid(int nx = 6, int ny = 6) {
    GridSearchParams p = simple_slope_grid(nx, ny);
    p.auto_search = false;
    p.verify_with_gle = false;
    return p;
}

// The lowest F.S. of a first-pass map, the first one met in the search's own order (columns outer).
std::size_t best_cell(const CentreGridFs &map) {
    // An index one past the last cell stands for "none yet". It is also what comes back when each
    // cell is NaN, so callers that index with the result need at least one centre with an F.S.
    std::size_t best = map.fs.size();
    for (int ix = 0; ix < map.nx; ++ix) {
        for (int iy = 0; iy < map.ny; ++iy) {
            // Cells are stored row by row with x running fastest: with nx = 6, column 2 of row 1
            // is cell 2 + 6 * 1 = 8. The loops walk the columns outside, so they do not visit the
            // cells in storage order.
            const auto cell = static_cast<std::size_t>(ix + map.nx * iy);
            // NaN marks a centre without an F.S. It has to be skipped before the comparison: once
            // NaN became the best, no later value would compare as less and it would stay.
            if (std::isnan(map.fs[cell]))
                continue;
            // The strict comparison lets the earlier cell win a tie, which is why the order of the
            // loops matters to the result.
            if (best == map.fs.size() || map.fs[cell] < map.fs[best])
                best = cell;
        }
    }
    return best;
}

TEST(GridCentreSearch, ProgressCountsEveryCentreOfEveryPass) {
    struct Case {
        const char *name;
        std::vector<std::pair<double, double>> polygon;
    };
    // The polygon keeps only the right half of the centres; skipped centres still count.
    const Case cases[] = {{"whole grid", {}}, {"half the grid", {{33, 20}, {50, 20}, {50, 50}, {33, 50}}}};
    // The six columns lie 4.6 apart from 22 to 45, so the polygon edge at x = 33 falls between the
    // columns at 31.2 and 35.8 and drops three of them in the first pass.
    const RegionGeometry slope = simple_slope();
    for (const Case &c : cases) {
        GridSearchParams p = plain_grid();
        p.grid_polygon = c.polygon;
        std::vector<std::pair<int, int>> calls;
        // Returning true lets the search go on; false would cancel it, as the cancellation test
        // further down relies on.
        grid_center_search(slope, p, AnalyzeOptions(), {}, [&](int done, int total) {
            calls.emplace_back(done, total);
            return true;
        });
        // 36 centres times one first pass and two refinement passes, the default of extra_passes.
        // A wrong count must stop the test here, because the loop below indexes 108 entries.
        ASSERT_EQ(calls.size(), 108u) << c.name;
        for (int i = 0; i < 108; ++i)
            EXPECT_EQ(calls[static_cast<std::size_t>(i)], std::make_pair(i + 1, 108));
    }
}

// Finds the box of the second pass from the outside: the verdicts recorded after the first pass
// give the extreme centres, and these are compared with a box worked out from the best cell of the
// first-pass map.
TEST(GridCentreSearch, EachPassSearchesABoxAroundThePreviousBest) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams p = plain_grid();
    p.extra_passes = 1;
    std::vector<TrialVerdict> verdicts;
    std::vector<CentreGridFs> maps;
    p.verdicts_out = &verdicts;
    p.centre_grid_out = &maps;
    std::size_t second_pass_start = 0;
    grid_center_search(slope, p, AnalyzeOptions(), {}, [&](int done, int) {
        // The progress call for a centre comes before its trials, so at call 37 the list holds
        // exactly the verdicts of the first 36 centres and its size is where the second pass
        // begins.
        if (done == 37)
            second_pass_start = verdicts.size();
        return true;
    });
    // Two passes run but one map comes out: only the first pass is mapped.
    ASSERT_EQ(maps.size(), 1u);
    const CentreGridFs &map = maps[0];
    ASSERT_EQ(map.centres.size(), 36u);
    EXPECT_EQ(map.centres[0], std::make_pair(22.0, 22.0));
    EXPECT_EQ(map.centres[35], std::make_pair(45.0, 45.0));
    const auto [bx, by] = map.centres[best_cell(map)];

    // The starting bounds are inverted and far outside the model, so the first verdict replaces
    // all four. Refused circles carry their centre too, so the edges of the box show up even where
    // nothing was accepted.
    double x_lo = 1e9, x_hi = -1e9, y_lo = 1e9, y_hi = -1e9;
    for (std::size_t i = second_pass_start; i < verdicts.size(); ++i) {
        x_lo = std::min(x_lo, verdicts[i].xc);
        x_hi = std::max(x_hi, verdicts[i].xc);
        y_lo = std::min(y_lo, verdicts[i].yc);
        y_hi = std::max(y_hi, verdicts[i].yc);
    }
    // The refinement box reaches 35 % of the full range to each side of the best centre, here 0.35
    // * 23 = 8.05.
    const double half = 0.35 * 23.0;
    // The box is cut off at the original range. A best centre at x = 26.6 would reach down to
    // 18.55 and is held at 22; one at x = 31.2 reaches 23.15 and is left alone.
    EXPECT_NEAR(x_lo, std::max(22.0, bx - half), 1e-9);
    EXPECT_NEAR(x_hi, std::min(45.0, bx + half), 1e-9);
    EXPECT_NEAR(y_lo, std::max(22.0, by - half), 1e-9);
    EXPECT_NEAR(y_hi, std::min(45.0, by + half), 1e-9);
}

// The hook lets the first pass run normally and then refuses each circle that reaches it, so the
// refinement has nothing to offer and the result must still be the best of the first pass.
TEST(GridCentreSearch, ARefinementPassThatAcceptsNothingKeepsTheBestSoFar) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams p = plain_grid();
    p.verbose = true;
    std::vector<CentreGridFs> maps;
    p.centre_grid_out = &maps;
    bool refining = false;
    const SliceHook refuse_when_refining = [&](std::vector<Slice> &, double, double, double) {
        if (refining)
            throw ComputationFailure("refused while refining");
    };
    testing::internal::CaptureStdout();
    const TrialResult best = grid_center_search(slope, p, AnalyzeOptions(), refuse_when_refining, [&](int done, int) {
        // Centre 37 opens the second pass. The flag is set in time for that centre's own circles
        // because progress is reported before they are tried.
        refining = done > 36;
        return true;
    });
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(maps.size(), 1u);
    // Exact equality is meant: the result has to be the very trial of the first pass, not one
    // computed again along another path.
    EXPECT_EQ(best.fs, maps[0].fs[best_cell(maps[0])]);
    // A pass that accepts nothing prints no line of its own, so the output goes straight from pass
    // 0 to the end of the search.
    EXPECT_EQ(printed.find("[grid pass 1]"), std::string::npos);
    // rfind with start position 0 can match only at the beginning of the text, which makes it a
    // prefix test.
    EXPECT_EQ(printed.rfind("[grid pass 0] best FS=", 0), 0u);
}

TEST(GridCentreSearch, AFirstPassThatAcceptsNothingFailsWithTheReasons) {
    const RegionGeometry slope = simple_slope();
    try {
        // The hook refuses each circle that slicing lets through, so no circle of the three passes
        // can be accepted and the search has to throw.
        grid_center_search(
            slope, plain_grid(3, 3), AnalyzeOptions(),
            [](std::vector<Slice> &, double, double, double) { throw ComputationFailure("A hook refused it"); }, {});
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        // Slicing refuses some circles too; the reasons are listed in sorted order.
        const std::string text = e.what();
        // The hook's message starts with a capital A so that it sorts ahead of the slicing reasons
        // and its place in the text is known.
        EXPECT_EQ(text.rfind("Every trial circle was rejected.\n\nReasons seen:\n  - A hook refused it\n", 0), 0u);
        const std::string sentence = "\n\nGrid search found no valid trial surfaces; widen xc_range/yc_range/depth "
                                     "range or check the geometry engine.";
        // Guards the subtraction below: the sizes are unsigned, and a text shorter than the
        // sentence would wrap round to a huge start position.
        ASSERT_GT(text.size(), sentence.size());
        EXPECT_EQ(text.substr(text.size() - sentence.size()), sentence);
    }
}

TEST(GridCentreSearch, OneColumnLiesAtTheLowEndOfTheRange) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams p = plain_grid(1, 3);
    // The ends are given in reverse. The single column is expected at 30, the smaller value, not
    // at the first one written and not in the middle.
    p.xc_range = {40.0, 30.0};
    p.extra_passes = 0;
    std::vector<CentreGridFs> maps;
    p.centre_grid_out = &maps;
    grid_center_search(slope, p, AnalyzeOptions(), {}, {});
    ASSERT_EQ(maps.size(), 1u);
    for (const auto &centre : maps[0].centres)
        EXPECT_EQ(centre.first, 30.0);
}

TEST(GridCentreSearch, VerboseLinesReportEachPassAndTheAutoSearch) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams p = plain_grid(4, 4);
    p.verbose = true;
    p.auto_search = true;
    testing::internal::CaptureStdout();
    const TrialResult best = grid_center_search(slope, p, AnalyzeOptions(), {}, {});
    const std::string printed = testing::internal::GetCapturedStdout();
    // The pattern takes digits, signs, a point and an exponent, but not "nan" or "inf". A pass
    // that printed either would fail to match and the count of passes would come out short.
    const std::string number = "-?[0-9.e+-]+";
    const std::regex pass_line("\\[grid pass ([0-2])\\] best FS=" + number + " at xc=" + number + ", yc=" + number +
                               ", R=" + number + "\n");
    const std::regex auto_line("\\[auto search\\] best FS=(" + number + ") after ([0-9]+) extra centres\n");
    std::sregex_iterator line(printed.begin(), printed.end(), pass_line);
    int passes = 0;
    // The captured pass number is compared with the running count, so a missing, repeated or
    // swapped pass line shows up.
    for (; line != std::sregex_iterator(); ++line, ++passes)
        EXPECT_EQ((*line)[1].str(), std::to_string(passes));
    EXPECT_EQ(passes, 3);
    std::smatch last;
    ASSERT_TRUE(std::regex_search(printed, last, auto_line)) << printed;
    // The printed value is compared as text, with the result formatted the same way, so no
    // rounding tolerance is needed.
    EXPECT_EQ(last[1].str(), format_g(best.fs));
    // Nothing may follow the auto search line: it closes the output, after the last grid pass.
    EXPECT_EQ(last.suffix().str(), "");
}

TEST(GridCentreSearch, RefusesCountsThatWouldRunForHours) {
    const RegionGeometry slope = simple_slope();
    struct Case {
        const char *name;
        std::function<void(GridSearchParams &)> set;
        const char *words;
    };
    // Several of these do not fit a 32-bit int: 100000 * 100000 is 10^10, and 2147483647 extra
    // passes plus the first is one more than an int holds. The column of an empty grid has a
    // product of zero centres, so testing the product alone would let it pass.
    const Case cases[] = {
        {"a huge grid", [](GridSearchParams &p) { p.nx = p.ny = 100000; }, "more than the two million"},
        {"a huge column of an empty grid", [](GridSearchParams &p) { p.nx = 2000000000, p.ny = 0; },
         "more than the two million"},
        {"endless passes", [](GridSearchParams &p) { p.extra_passes = 2147483647; }, "more than the two million"},
        {"huge slices", [](GridSearchParams &p) { p.n_slices = 1000000; }, "slices per trial circle"},
        {"endless quarterings", [](GridSearchParams &p) { p.auto_search = true, p.auto_refinements = 1000000; },
         "refinements of the auto search"},
    };
    for (const Case &c : cases) {
        GridSearchParams p = plain_grid();
        c.set(p);
        try {
            // The refusal has to come before any work starts, otherwise this test itself would run
            // for hours. It is an invalid_argument, unlike the runtime_error of a search that
            // finds no surface.
            grid_center_search(slope, p, AnalyzeOptions(), {}, {});
            ADD_FAILURE() << c.name;
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(GridCentreSearch, AutoSearchTestsItsCapOnlyBeforeEachGroupOfNeighbours) {
    const RegionGeometry slope = simple_slope();
    struct Case {
        int cap;
        int least;
        int most;
    };
    // Neighbours come in groups of four and the cap is read only before a group. With cap 1 the
    // count is 0, a group starts and may end at 4; with cap 400 the last group may start at 399
    // and end at 403. Cap 0 starts none.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 4}, Case{400, 4, 400 + 3}}) {
        GridSearchParams p = plain_grid(4, 4);
        p.extra_passes = 0;
        p.auto_search = true;
        p.auto_max_centres = c.cap;
        p.verbose = true;
        testing::internal::CaptureStdout();
        grid_center_search(slope, p, AnalyzeOptions(), {}, {});
        const std::string printed = testing::internal::GetCapturedStdout();
        std::smatch m;
        // The pattern is tied to the end of the output, so it reads the closing auto search line
        // and not some earlier text.
        ASSERT_TRUE(std::regex_search(printed, m, std::regex("after ([0-9]+) extra centres\n$"))) << printed;
        const int extra = std::stoi(m[1].str());
        EXPECT_GE(extra, c.least) << c.cap;
        EXPECT_LE(extra, c.most) << c.cap;
    }
}

TEST(GridCentreSearch, GrazesTheTangentPolylineOnlyFromBesideIt) {
    const RegionGeometry slope = simple_slope();
    // A line 15 m under the crest; its nearest point to a centre right of it is its right end.
    const std::vector<std::pair<double, double>> line{{10, 5}, {20, 5}};
    struct Case {
        double xc;
        double graze_radius; // the circle that would graze the line from this centre
        bool tried;
    };
    // From x = 30 the end (20, 5) is 10 across and 25 down, a distance of about 26.93. From x = 15
    // the nearest point lies straight below, inside the line, at 25. The graze stops 1e-5 short of
    // the distance.
    const Case cases[] = {{30.0, std::hypot(10.0, 25.0) - 1e-5, true}, {15.0, 25.0 - 1e-5, false}};
    for (const Case &c : cases) {
        GridSearchParams p = plain_grid(1, 1);
        p.xc_range = {c.xc, c.xc};
        p.yc_range = {30.0, 30.0};
        p.extra_passes = 0;
        p.n_radii = 1;
        p.tangent_polyline = line;
        std::vector<TrialVerdict> verdicts;
        p.verdicts_out = &verdicts;
        // With one centre and one radius the search may well accept nothing and throw. That does
        // not matter here, since the verdicts recorded up to then remain in the vector.
        try {
            grid_center_search(slope, p, AnalyzeOptions(), {}, {});
        } catch (const std::runtime_error &) {
        }
        // Radii are compared exactly, so the table above has to form the value by the same
        // arithmetic as the search; a rearranged formula could differ in the last bit and look
        // like a circle not tried.
        const bool found = std::any_of(verdicts.begin(), verdicts.end(),
                                       [&](const TrialVerdict &v) { return v.radius == c.graze_radius; });
        EXPECT_EQ(found, c.tried) << c.xc;
    }
}

TEST(GridFsScan, MapsEveryCentreWithItsOwnFixedLimits) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams p = plain_grid(3, 2);
    p.limits.min_area = 1e9; // a grid search would accept nothing; the scan ignores this
    p.verbose = true;
    testing::internal::CaptureStdout();
    const GridFsScanResult scan = grid_fs_scan(slope, p, AnalyzeOptions());
    const std::string printed = testing::internal::GetCapturedStdout();
    // Both ends of a range belong to the grid: three columns over 22 to 45 fall at 22, 33.5 and
    // 45, and two rows take just the ends.
    EXPECT_EQ(scan.xc_values, (std::vector<double>{22.0, 33.5, 45.0}));
    EXPECT_EQ(scan.yc_values, (std::vector<double>{22.0, 45.0}));
    ASSERT_EQ(scan.fs.size(), 2u);
    double lowest = std::numeric_limits<double>::infinity();
    std::string expected;
    // The scan's result is indexed by row and then column, and its lines are printed in that
    // order, rows outside. Building the expected text with the same nesting pins the order as well
    // as the wording.
    for (std::size_t iy = 0; iy < 2; ++iy) {
        ASSERT_EQ(scan.fs[iy].size(), 3u);
        for (std::size_t ix = 0; ix < 3; ++ix) {
            const double fs = scan.fs[iy][ix];
            // A centre without an F.S. is printed as n/a and must not take part in the minimum.
            if (!std::isnan(fs))
                lowest = std::min(lowest, fs);
            expected += "[grid scan] xc=" + format_g(scan.xc_values[ix]) + " yc=" + format_g(scan.yc_values[iy]) +
                        " FS=" + (std::isnan(fs) ? std::string("n/a") : format_f(fs)) + "\n";
        }
    }
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(scan.best_fs, lowest);
    // The counter-check: with the same parameters an ordinary search refuses each mass for its
    // area and throws, so the scan above did work with limits of its own.
    EXPECT_THROW(grid_center_search(slope, p, AnalyzeOptions(), {}, {}), std::runtime_error);
}

// Once slopew_grid is set it replaces the plain 6 x 6 grid and its passes: three centres with
// three radius lines each make nine trials.
TEST(GridAndRadiusSearch, CentresOnTheLeftEdgeAndCirclesTangentToTheRadiusLines) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams p = plain_grid();
    GridSearchParams::SlopeWGrid g;
    g.ll = {30, 30};
    g.ul = {30, 40};
    g.lr = {40, 30};
    // Increments count steps, not points. Zero steps in x leave one column, on the left edge at x
    // = 30 although the grid reaches to 40; two steps in y give centres at 30, 35 and 40.
    g.x_inc = 0;
    g.y_inc = 2;
    g.r_ul = {0, 5};
    g.r_ur = {70, 5};
    g.r_ll = {0, 1};
    g.r_lr = {70, 1};
    // Two steps between the upper line at y = 5 and the lower one at y = 1 add a third line at y =
    // 3.
    g.r_inc = 2;
    p.slopew_grid = g;
    std::vector<TrialVerdict> verdicts;
    std::vector<CentreGridFs> maps;
    p.verdicts_out = &verdicts;
    p.centre_grid_out = &maps;
    std::vector<std::pair<int, int>> calls;
    grid_center_search(slope, p, AnalyzeOptions(), {}, [&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    });
    // This form reports 0 of 3 before it starts and 3 of 3 at the end, one call more than there
    // are centres, whereas the plain grid starts counting at 1.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(verdicts.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        const TrialVerdict &v = verdicts[static_cast<std::size_t>(i)];
        EXPECT_EQ(v.trial_number, i + 1);
        EXPECT_DOUBLE_EQ(v.xc, 30.0);
        EXPECT_DOUBLE_EQ(v.yc, 30.0 + 5.0 * (i / 3));
        EXPECT_DOUBLE_EQ(v.radius, v.yc - (5.0 - 2.0 * (i % 3)));
    }
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].nx, 1);
    EXPECT_EQ(maps[0].ny, 3);
}

TEST(GridAndRadiusSearch, ARadiusOfZeroIsRecordedAsNoGroundCrossing) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams p = plain_grid();
    GridSearchParams::SlopeWGrid g;
    // With all three corners equal the grid shrinks to the one centre (30, 30).
    g.ll = g.ul = g.lr = {30, 30};
    g.r_ul = {0, 30}; // the only radius line passes through the centre
    g.r_ur = {70, 30};
    g.r_inc = 0;
    p.slopew_grid = g;
    std::vector<TrialVerdict> verdicts;
    TrialTally tally;
    p.verdicts_out = &verdicts;
    p.tally_out = &tally;
    // Nothing is accepted, so the search throws, yet the verdict list and the tally have been
    // filled by then and can be read after the exception.
    EXPECT_THROW(grid_center_search(slope, p, AnalyzeOptions(), {}, {}), std::runtime_error);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].refusal, TrialRefusal::NoGroundCrossing);
    EXPECT_EQ(verdicts[0].trial_number, 1);
    EXPECT_EQ(tally.by_refusal[static_cast<std::size_t>(TrialRefusal::NoGroundCrossing)], 1);
}

TEST(GridSearchCancellation, StopsFromTheFirstProgressCallOfEitherPhase) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams p = simple_slope_grid(3, 3);
    TrialTally tally;
    p.tally_out = &tally;
    EXPECT_THROW(
        find_critical_surface_and_verify_grid(slope, p, 20, AnalyzeOptions(), {}, [](int, int) { return false; }),
        SearchCancelled);
    // Zero trials show that progress is reported, and a cancellation obeyed, before the first
    // circle is evaluated.
    EXPECT_EQ(tally.tried, 0);

    // The verification's own callback: its workers are joined before the exception leaves.
    p.verify_progress = [](int, int) { return false; };
    try {
        find_critical_surface_and_verify_grid(slope, p, 20, AnalyzeOptions(), {}, {});
        FAIL() << "no exception";
    } catch (const SearchCancelled &e) {
        EXPECT_STREQ(e.what(), "Search cancelled by the user.");
    }
    // The first call left the tally at zero, so accepted circles here prove that the second call
    // finished its search and was cancelled in the verification.
    EXPECT_GT(tally.accepted, 0);
}

TEST(GridUnion, RefusesAnEmptyListOfGrids) {
    const RegionGeometry slope = simple_slope();
    try {
        find_critical_surface_and_verify_grid_union(slope, {}, 20, AnalyzeOptions(), {}, {});
        FAIL() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "find_critical_surface_and_verify_grid_union: no grid");
    }
}

TEST(GridUnion, ProgressRunsOnAcrossTheGrids) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams a = plain_grid();
    a.extra_passes = 0;
    GridSearchParams b = a;
    b.xc_range = {25.0, 40.0};
    std::vector<std::pair<int, int>> calls;
    find_critical_surface_and_verify_grid_union(slope, {a, b}, 20, AnalyzeOptions(), {}, [&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    });
    // Two grids of 36 centres and one pass each. The total of 72 is known from the first call on,
    // and the second grid continues at 37 instead of starting again at 1.
    ASSERT_EQ(calls.size(), 72u);
    for (int i = 0; i < 72; ++i)
        EXPECT_EQ(calls[static_cast<std::size_t>(i)], std::make_pair(i + 1, 72));
}

TEST(GridUnion, SharesTheTrialCacheOnlyBetweenGridsOfEqualLimits) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams a = plain_grid(3, 3);
    a.extra_passes = 0;
    // The copy keeps the limits of a. That matters: a union caches trials for grids that share
    // their limits, so pairing a with this grid runs a alone but with a cache.
    GridSearchParams unset = a; // fails before its first trial
    unset.xc_range.first = std::numeric_limits<double>::quiet_NaN();
    GridSearchParams deeper = a;
    deeper.limits.min_depth = 0.2;
    int hooked = 0;
    // The hook runs only when a circle is really sliced, not when it is replayed from the cache,
    // so its calls count the evaluations.
    const SliceHook count = [&](std::vector<Slice> &, double, double, double) { ++hooked; };
    // Every count leaves out the one re-slicing of the critical circle.
    const auto hooks_of_union = [&](const std::vector<GridSearchParams> &grids) {
        hooked = 0;
        find_critical_surface_and_verify_grid_union(slope, grids, 20, AnalyzeOptions(), count, {});
        return hooked - 1;
    };
    const auto hooks_alone = [&](const GridSearchParams &grid) {
        hooked = 0;
        find_critical_surface_and_verify_grid(slope, grid, 20, AnalyzeOptions(), count, {});
        return hooked - 1;
    };

    const int cached_once = hooks_of_union({a, unset});
    EXPECT_EQ(hooks_of_union({a, a}), cached_once); // the second grid meets only cached circles
    // Different limits can turn an accepted circle into a refused one, so a verdict must not cross
    // from one grid to the other. The union then costs as much as the two separate searches.
    EXPECT_EQ(hooks_of_union({a, deeper}), hooks_alone(a) + hooks_alone(deeper));
    EXPECT_LT(cached_once, hooks_alone(a)); // circles met twice within one grid are cached too
}

TEST(GridUnion, ReportsTheGridThatSucceedsOrTheFirstFailure) {
    const RegionGeometry slope = simple_slope();
    GridSearchParams unset = plain_grid(3, 3);
    unset.xc_range.first = std::numeric_limits<double>::quiet_NaN();
    GridSearchParams underground = plain_grid(3, 3); // every centre below its own lowest points
    underground.yc_range = {-20.0, -10.0};
    GridSearchParams good = plain_grid(3, 3);

    // A grid that fails does not end the union; the F.S. must equal that of the good grid searched
    // alone.
    const CriticalSurfaceReport report =
        find_critical_surface_and_verify_grid_union(slope, {unset, good}, 20, AnalyzeOptions(), {}, {});
    const CriticalSurfaceReport alone =
        find_critical_surface_and_verify_grid(slope, good, 20, AnalyzeOptions(), {}, {});
    EXPECT_EQ(report.fs, alone.fs);

    try {
        find_critical_surface_and_verify_grid_union(slope, {unset, underground}, 20, AnalyzeOptions(), {}, {});
        FAIL() << "no exception";
    } catch (const std::invalid_argument &e) {
        // When all grids fail, the failure of the first one in the list is passed on with its own
        // type and text, not that of the last.
        EXPECT_STREQ(e.what(), "grid_center_search: GridSearchParams::xc_range.first is not set (nan)");
    }
}

TEST(GridReport, CarriesEveryMethodOnTheChosenCircle) {
    const RegionGeometry slope = simple_slope();
    const CriticalSurfaceReport report =
        find_critical_surface_and_verify_grid(slope, simple_slope_grid(4, 4), 25, AnalyzeOptions(), {}, {});
    EXPECT_EQ(report.search, "grid");
    EXPECT_EQ(report.fs, report.trial.fs);
    EXPECT_EQ(report.xc, report.trial.xc);
    EXPECT_EQ(report.radius, report.trial.radius);
    // The chosen circle is sliced again with the count passed to this call, 25, so the reported
    // trial does not keep the slice count of the search.
    EXPECT_EQ(report.trial.slice_count, 25);
    ASSERT_EQ(report.methods.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(report.methods[i].first, all_methods()[i]);
    // The search's own F.S. and the second method's are compared within 1e-5, as they need not
    // come from the same computation.
    EXPECT_NEAR(report.methods[1].second.fs, report.fs, 1e-5);
    EXPECT_TRUE(report.trial.gle_answered);
    EXPECT_TRUE(std::isfinite(report.methods[4].second.fs));
}

} // namespace
