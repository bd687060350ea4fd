// Entry-exit search in its x-range and segment forms, and the segment form's ranges on the ground.
#include "test_geometry_sections.h"
#include "test_search_fixtures.h"
#include "tests/support/entry_exit_reference.h"

#include "engine/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

using XY = std::pair<double, double>;
using Path = std::vector<XY>;

// The simple slope's ground, and a cliff 5 m high at x = 10 between two flats.
const Path slope_ground{{0, 20}, {20, 20}, {40, 10}, {70, 10}};
const Path cliff_ground{{0, 10}, {10, 10}, {10, 5}, {20, 5}};

TEST(RangeOnGround, FollowsTheGroundBetweenTheRangesEnds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        const Path *ground;
        RangeSegment range;
        Path path; // expected; empty: the range's own segment
        double departure;
    };
    const Case cases[] = {
        {"the ground is the segment", &slope_ground, {2, 20, 16, 20}, {}, 0.0},
        {"a segment of zero length on the ground", &slope_ground, {30, 15, 30, 15}, {}, 0.0},
        // The chord from (6, 20) to (28, 16) passes 2.5 m under the crest corner.
        {"over the crest", &slope_ground, {6, 20, 28, 16}, {{6, 20}, {20, 20}, {28, 16}}, 56.0 / std::hypot(22, 4)},
        {"walked from its right end",
         &slope_ground,
         {28, 16, 6, 20},
         {{28, 16}, {20, 20}, {6, 20}},
         56.0 / std::hypot(22, 4)},
        {"over the toe, ends typed off the ground",
         &slope_ground,
         {34, 14, 56, 9},
         {{34, 13}, {40, 10}, {56, 10}},
         58.0 / std::hypot(22, 5)},
        {"past both ends of the ground", &slope_ground, {-10, 20, 80, 10}, slope_ground, 10.0},
        {"wholly beside the ground", &slope_ground, {80, 10, 90, 10}, {}, 0.0},
        {"an end not finite", &slope_ground, {6, 20, nan, 16}, {}, 0.0},
        {"over a cliff",
         &cliff_ground,
         {5, 10, 15, 5},
         {{5, 10}, {10, 10}, {10, 5}, {15, 5}},
         25.0 / std::hypot(10, 5)},
        // At an end on the cliff the ground is its side that the range goes on over.
        {"ending at the cliff", &cliff_ground, {2, 10, 10, 7}, {{2, 10}, {10, 10}}, 3.0},
        {"starting at the cliff", &cliff_ground, {10, 8, 18, 5}, {{10, 5}, {18, 5}}, 3.0},
    };
    for (const Case &c : cases) {
        const RangeOnGround on = range_on_ground(c.range, *c.ground);
        const RangeSegment &r = c.range;
        const bool segment = c.path.empty();
        EXPECT_EQ(on.along_segment, segment) << c.name;
        EXPECT_NEAR(on.departure, c.departure, 1e-9) << c.name;
        if (segment) {
            // Exactly the segment, so that such a range is walked as it always was.
            ASSERT_EQ(on.path.size(), 2u) << c.name;
            EXPECT_TRUE(on.path.front() == XY(r.x1, r.y1) || std::isnan(r.x1)) << c.name;
            EXPECT_TRUE(on.path.back() == XY(r.x2, r.y2) || std::isnan(r.x2)) << c.name;
            continue;
        }
        ASSERT_EQ(on.path.size(), c.path.size()) << c.name;
        for (std::size_t k = 0; k < c.path.size(); ++k) {
            EXPECT_NEAR(on.path[k].first, c.path[k].first, 1e-12) << c.name << " point " << k;
            EXPECT_NEAR(on.path[k].second, c.path[k].second, 1e-12) << c.name << " point " << k;
        }
    }
}

TEST(RangeOnGround, PointsAreSpacedByLengthAlongThePath) {
    // Over the crest: 14 m of crest and sqrt(80) m of face.
    const RangeOnGround over_crest = range_on_ground({6, 20, 28, 16}, slope_ground);
    const double length = 14.0 + std::sqrt(80.0);
    struct Case {
        int i;
        int increments;
        XY expected;
    };
    const double into_face = 6.0 * length / 8.0 - 14.0; // along the face beyond the crest
    const Case cases[] = {
        {0, 8, {6, 20}},
        {3, 8, {6 + 3.0 * length / 8.0, 20}}, // 3/8 of the path, still on the crest
        {6, 8, {20 + into_face * 2.0 / std::sqrt(5.0), 20 - into_face / std::sqrt(5.0)}},
        {8, 8, {28, 16}},
        {3, 0, {6, 20}},
        {3, -2, {6, 20}},
    };
    for (const Case &c : cases) {
        const XY p = point_along(over_crest, c.i, c.increments);
        EXPECT_NEAR(p.first, c.expected.first, 1e-12) << c.i << "/" << c.increments;
        EXPECT_NEAR(p.second, c.expected.second, 1e-12) << c.i << "/" << c.increments;
    }
    // Along the segment the points are the segment's, to the bit.
    const RangeSegment flat{0.1, 20, 0.3, 20};
    const RangeOnGround along = range_on_ground(flat, slope_ground);
    for (int i = 0; i <= 3; ++i) {
        const double t = static_cast<double>(i) / 3;
        EXPECT_EQ(point_along(along, i, 3), XY(flat.x1 + (flat.x2 - flat.x1) * t, 20.0 + (20.0 - 20.0) * t));
    }
}

TEST(RangeOnGround, TheExitTestMeasuresToTheGround) {
    EntryExitSearchParams params;
    params.exit_segment = RangeSegment{34, 13, 56, 10}; // over the toe at (40, 10)
    const auto refused = [&](double x, double y) { return entry_exit_range_refusal(x, y, params).has_value(); };
    // The straight segment alone refuses the toe, which the ground between its ends goes through.
    EXPECT_TRUE(refused(40, 10));
    params.exit_ground = range_on_ground(*params.exit_segment, slope_ground);
    struct Case {
        XY point;
        bool refused;
    };
    const Case cases[] = {
        {{40, 10}, false},    {{37, 11.5}, false}, {{34, 13}, false},    {{56, 10}, false},  {{56.00003, 10}, false},
        {{56.001, 10}, true}, {{33, 13.5}, true},  {{40, 10.001}, true}, {{45, 10.6}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refused(c.point.first, c.point.second), c.refused) << c.point.first << ", " << c.point.second;
}

// The exit test measures only near the exit's x on a path along the ground: it must answer as measuring to every
// segment does, at the path's points, just inside and just outside the tolerance, across a cliff, walked either
// way, beyond the ends, and on a path whose x doubles back (measured whole).
TEST(RangeOnGround, TheExitTestNearTheExitAnswersAsTheWholePath) {
    Path rough = geometry_test::surveyed_ground(300, 7u);
    // A cliff 2 m high in the face: two points at one x.
    const std::size_t at = rough.size() / 2;
    rough.insert(rough.begin() + static_cast<std::ptrdiff_t>(at), {rough[at].first, rough[at].second + 2.0});
    const double end = rough.back().first;
    struct Case {
        const char *name;
        RangeOnGround range;
    };
    RangeOnGround doubling_back;
    doubling_back.path = {{0, 20}, {20, 20}, {10, 15}, {40, 10}};
    doubling_back.along_segment = false;
    std::vector<Case> cases = {
        {"left to right", range_on_ground({5, 20, end - 5, 10}, rough)},
        {"right to left", range_on_ground({end - 5, 10, 5, 20}, rough)},
        {"a short stretch of the face", range_on_ground({rough[at - 20].first, 0, rough[at + 20].first, 0}, rough)},
        {"the straight segment", range_on_ground({2, 20, 16, 20}, slope_ground)},
        {"doubling back", doubling_back},
    };
    int near = 0;
    int far = 0;
    for (const Case &c : cases) {
        const RangeOnGround &range = c.range;
        EXPECT_EQ(range.x_ordered, std::string(c.name) != "doubling back") << c.name;
        const double tol = range.tolerance;
        std::vector<XY> probes = {{std::numeric_limits<double>::quiet_NaN(), 10.0}, {-1e9, 20.0}, {1e9, 10.0}};
        for (std::size_t k = 0; k < range.path.size(); ++k) {
            const XY &p = range.path[k];
            for (const double f : {0.0, 0.999, 1.001, 1.999, 2.001, 3.0})
                for (const XY &d : {XY{0, 1}, XY{0, -1}, XY{1, 0}, XY{-1, 0}})
                    probes.push_back({p.first + f * tol * d.first, p.second + f * tol * d.second});
            if (k + 1 < range.path.size()) {
                const XY &q = range.path[k + 1];
                probes.push_back({0.5 * (p.first + q.first), 0.5 * (p.second + q.second)});
                probes.push_back({0.5 * (p.first + q.first), 0.5 * (p.second + q.second) + 0.5 * tol});
                probes.push_back({0.5 * (p.first + q.first), 0.5 * (p.second + q.second) + 1.5 * tol});
            }
        }
        for (const XY &p : probes) {
            const bool expected = near_path_reference(range, p.first, p.second);
            EXPECT_EQ(near_path(range, p.first, p.second), expected) << c.name << " at " << p.first << ", " << p.second;
            (expected ? near : far) += 1;
        }
    }
    // Both answers were asked for, many times over.
    EXPECT_GT(near, 1000);
    EXPECT_GT(far, 1000);
}

TEST(GroundLine, EnginesGiveTheirGroundAsALine) {
    // A face from (10, 8) to (20, 3): flat ground out to half the face's width on each side.
    const SimpleCircularGeometry face(10, 20, 8, 3, 18, 5, 30);
    EXPECT_EQ(face.ground_line(), (Path{{5, 8}, {10, 8}, {20, 3}, {25, 3}}));
    EXPECT_EQ(simple_slope().ground_line(), slope_ground);

    // An engine that knows only elevations is sampled over its extent, straight across where it has none.
    struct Sampled : search_test::ScriptedEngine {
        Sampled() : search_test::ScriptedEngine({}) {}
        double ground_elevation(double x) const override {
            if (x > 4 && x < 6)
                throw InputRefusal("no ground");
            return x < 5 ? 2.0 : 1.0;
        }
    };
    const Path line = Sampled().ground_line();
    ASSERT_EQ(line.size(), 2001u - 399u);
    EXPECT_EQ(line.front(), XY(0, 2));
    EXPECT_EQ(line.back(), XY(10, 1));
    EXPECT_EQ(line[800], XY(4, 2));
    EXPECT_EQ(line[801], XY(6, 1));
}

// Sections whose ranges span a break of the ground, searched with the ranges as typed (the section faces right) and
// with each range walked from its other end (as the ranges of a section facing left reach the engine, mirrored):
// every point lies on the ground where the path's length puts it, and the lowest circle is within 1 % of a dense
// search over the same stretches.
TEST(EntryExitSegmentForm, WalksTheGroundBetweenTheRangesEnds) {
    // Crest at y 30 to x 15, a face to a berm at y 22 from x 25 to 33, a face to flat ground at y 14 from x 43.
    const RegionGeometry bermed =
        geometry_test::Section()
            .region({{0, 0}, {75, 0}, {75, 14}, {43, 14}, {33, 22}, {25, 22}, {15, 30}, {0, 30}},
                    geometry_test::soil_of(19.0, 8.0, 28.0))
            .build();
    const RegionGeometry slope = simple_slope();
    struct Case {
        const char *name;
        const RegionGeometry *section;
        RangeSegment entry;
        RangeSegment exit;
        Path entry_ground; // the ground between each range's ends, from its first end
        Path exit_ground;
    };
    const Case cases[] = {
        {"entry range over the crest",
         &slope,
         {6, 20, 28, 16},
         {30, 15, 39, 10.5},
         {{6, 20}, {20, 20}, {28, 16}},
         {{30, 15}, {39, 10.5}}},
        {"exit range over the toe",
         &slope,
         {4, 20, 18, 20},
         {34, 13, 56, 10},
         {{4, 20}, {18, 20}},
         {{34, 13}, {40, 10}, {56, 10}}},
        {"exit range over a berm",
         &bermed,
         {5, 30, 19, 26.8},
         {21, 25.2, 37, 18.8},
         {{5, 30}, {15, 30}, {19, 26.8}},
         {{21, 25.2}, {25, 22}, {33, 22}, {37, 18.8}}},
    };
    constexpr int increments = 12;
    for (const Case &c : cases) {
        // The dense search takes every third of its points and radii where the search takes one.
        const entry_exit_reference::Minimum dense = entry_exit_reference::dense_minimum(
            *c.section, c.entry_ground, c.exit_ground, 3 * increments, 3 * increments);
        ASSERT_GT(dense.accepted, 0) << c.name;
        for (const bool from_other_end : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (from_other_end ? ", each range walked from its other end" : ""));
            const auto turned = [&](RangeSegment r) {
                return from_other_end ? RangeSegment{r.x2, r.y2, r.x1, r.y1} : r;
            };
            const auto walked = [&](Path p) {
                if (from_other_end)
                    std::reverse(p.begin(), p.end());
                return p;
            };
            EntryExitSearchParams p;
            p.entry_segment = turned(c.entry);
            p.exit_segment = turned(c.exit);
            p.entry_increments = p.exit_increments = p.radius_increments = increments;
            p.verify_with_gle = false;
            std::vector<TrialVerdict> verdicts;
            p.verdicts_out = &verdicts;
            const TrialResult best = entry_exit_search(*c.section, p, AnalyzeOptions(), {}, {});

            const Path entries = entry_exit_reference::points_along(walked(c.entry_ground), increments);
            const Path exits = entry_exit_reference::points_along(walked(c.exit_ground), increments);
            for (const Path *points : {&entries, &exits}) {
                for (const XY &q : *points)
                    ASSERT_NEAR(q.second, c.section->ground_elevation(q.first), 1e-9);
            }
            ASSERT_FALSE(verdicts.empty());
            for (const TrialVerdict &v : verdicts) {
                const int n = v.trial_number - 1;
                const XY &en = entries[static_cast<std::size_t>(n / ((increments + 1) * (increments + 1)))];
                const XY &ex = exits[static_cast<std::size_t>(n / (increments + 1) % (increments + 1))];
                ASSERT_NEAR(std::hypot(en.first - v.xc, en.second - v.yc), v.radius, 1e-7) << "trial " << n + 1;
                ASSERT_NEAR(std::hypot(ex.first - v.xc, ex.second - v.yc), v.radius, 1e-7) << "trial " << n + 1;
            }
            EXPECT_LE(dense.fs, best.fs * (1.0 + 1e-6));
            EXPECT_LE(best.fs, dense.fs * 1.01) << best.fs / dense.fs << " dense minimum " << dense.fs << " at ("
                                                << dense.xc << ", " << dense.yc << ") R " << dense.radius;
        }
    }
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
