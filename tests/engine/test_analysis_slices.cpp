/*
 * Checks generate_analysis_slices, which takes a section, a slip surface, reinforcement and
 * options and returns the slices together with where the tension crack was placed. Most expected
 * values are worked out by hand from a simple slope, with one circle and one polyline as surfaces;
 * others come from calling the slicing functions directly with the same numbers. Failures are
 * checked by exception type and, for the crack, by their exact words, so that a fault of the
 * surface and a fault of the crack stay apart. The final test carries the slices on into the
 * factor-of-safety methods and compares the effect of an anchor and of a water-filled crack.
 */
#include "engine/analysis_slices.h"

#include "tests/engine/test_geometry_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace slope_stability;
using XY = std::pair<double, double>;

using geometry_test::pile_row;
using geometry_test::simple_slope;

// The circular flag has to be set along with the numbers; polyline() leaves it at its default and
// fills the point list instead.
SlipSurfaceSpec circle(double xc, double yc, double R) {
    SlipSurfaceSpec spec;
    spec.circular = true;
    spec.xc = xc;
    spec.yc = yc;
    spec.R = R;
    return spec;
}

// Enters the crest, dives to y = -1 under the face and leaves the flat ground at x = 33.
const SlipSurfaceSpec kCircle = circle(26.0, 24.0, 25.0);

// A polyline from the crest under the face to the flat ground beyond the toe.
SlipSurfaceSpec polyline() {
    SlipSurfaceSpec spec;
    spec.polyline = {{5, 10}, {15, 0}, {25, -1}, {34, 0}};
    // The axis that moments are taken about. Direct calls to the polyline slicer below repeat 20
    // and 30 as plain numbers and must change with it.
    spec.axis_x = 20.0;
    spec.axis_y = 30.0;
    return spec;
}

// Without a crack line no crack is asked for. The water is given either as a share of the crack's
// depth or as a depth in metres, and the one not used stays 0.
AnalysisSliceOptions options(int n, std::vector<XY> crack_line = {}, double fraction = 0.0, double depth = 0.0) {
    AnalysisSliceOptions o;
    o.n_slices = n;
    o.crack_line = std::move(crack_line);
    o.crack_water_fraction = fraction;
    o.crack_water_depth = depth;
    return o;
}

// Runs all methods and picks one result. NaN for a method that is not among them makes each later
// greater-than or less-than check fail, since a comparison with NaN is false.
double fs_of(const std::vector<Slice> &slices, Method method) {
    AnalyzeOptions analyze;
    for (const auto &[m, result] : analyze_all_methods(slices, analyze))
        if (m == method)
            return result.fs;
    return std::numeric_limits<double>::quiet_NaN();
}

// GoogleTest builds a new fixture for each test, so no test sees a geometry changed by another.
struct FrontDoor : ::testing::Test {
    RegionGeometry geometry = simple_slope();
};

TEST_F(FrontDoor, CircleWithHalfFullCrack) {
    // The arc passes y = 6 under the crest: a 4 m crack, half full.
    const AnalysisSlices a = generate_analysis_slices(geometry, kCircle, {}, options(30, {{0, 6}, {20, 6}}, 0.5));
    EXPECT_TRUE(a.crack_placed);
    // At y = 6 the arc is 18 below its centre, so half its width there is sqrt(25 * 25 - 18 * 18)
    // = sqrt(301), about 17.35, and the crack stands at x of about 8.65.
    EXPECT_NEAR(a.crack_x, 26.0 - std::sqrt(301.0), 1e-9);
    EXPECT_NEAR(a.crack_top_y, 10.0, 1e-9);
    EXPECT_NEAR(a.crack_bottom_y, 6.0, 1e-9);
    ASSERT_GE(a.slices.size(), 2u);
    // The 4.0 is the water height squared, not the crack's depth: half of 4 m is 2 m of water, and
    // the thrust is 0.5 * 9.807 * 2 * 2.
    EXPECT_NEAR(a.slices.front().crack_water_force, 0.5 * 9.807 * 4.0, 1e-9); // 19.614 kN/m
    EXPECT_EQ(a.angle_dropped, 0);
}

TEST_F(FrontDoor, NoCrackWithoutACrackLineOfTwoPoints) {
    const std::size_t plain = geometry.generate_slices(26.0, 24.0, 25.0, 30).size();
    // A fill fraction of 0.5 is passed with both lines and must have no effect. The slice count is
    // compared with plain slicing of the same circle.
    for (const std::vector<XY> &line : {std::vector<XY>{}, std::vector<XY>{{5, 6}}}) {
        const AnalysisSlices a = generate_analysis_slices(geometry, kCircle, {}, options(30, line, 0.5));
        EXPECT_FALSE(a.crack_placed);
        EXPECT_EQ(a.slices.size(), plain);
    }
}

TEST_F(FrontDoor, PolylineCrackWithWaterByFraction) {
    // The vertical crack line meets the first segment at (7, 8) under ground at 10: 2 m deep, 1 m of water.
    const SlipSurfaceSpec spec = polyline();
    const AnalysisSlices a = generate_analysis_slices(geometry, spec, {}, options(20, {{7, 0}, {7, 12}}, 0.5));
    ASSERT_TRUE(a.crack_placed);
    EXPECT_NEAR(a.crack_x, 7.0, 1e-12);
    EXPECT_NEAR(a.crack_top_y, 10.0, 1e-12);
    EXPECT_NEAR(a.crack_bottom_y, 8.0, 1e-12);
    EXPECT_NEAR(a.slices.front().crack_water_force, 0.5 * 9.807 * 1.0, 1e-9);
    // The thrust of a triangular water pressure acts a third of its height above the crack's
    // bottom, here at 8 + 1/3, which gives an arm of about 21.67 below the axis at y = 30.
    EXPECT_NEAR(a.slices.front().crack_water_arm, spec.axis_y - (8.0 + 1.0 / 3.0), 1e-9);
    // The weight arm runs from the axis to the middle of the slice, so this rebuilds the left edge
    // of the first slice. It must be the crack itself: nothing in front of it is left in the list.
    EXPECT_NEAR(spec.axis_x - a.slices.front().weight_arm - a.slices.front().width / 2, 7.0, 1e-9);
}

// A crack line drawn in many points is looked at only near each segment of the surface: it must cut where the
// same line given by its two ends cuts, drawn either way, on the first segment or a later one.
TEST_F(FrontDoor, PolylineCrackLineInManyPointsCutsWhereItsEndsCut) {
    const SlipSurfaceSpec spec = polyline();
    // Gives 401 points with t exactly 0 and 1 at the ends, so the line covers the same stretch as
    // its two-point form. Drawn backwards, its x values fall instead of rise.
    const auto many = [](XY from, XY to, bool backwards) {
        std::vector<XY> line;
        for (int i = 0; i <= 400; ++i) {
            const double t = i / 400.0;
            line.emplace_back(from.first + t * (to.first - from.first), from.second + t * (to.second - from.second));
        }
        if (backwards)
            std::reverse(line.begin(), line.end());
        return line;
    };
    struct Case {
        const char *name;
        XY from;
        XY to;
        double x; // where the two-point line cuts
    };
    // First case: the segment y = 15 - x meets y = 7 + 0.1 x at x = 8 / 1.1, about 7.27. Second
    // case: y = -0.5 is crossed at x = 20 and again at x = 29.5 where the surface climbs to its
    // exit, and the crack belongs at the first of the two.
    const Case cases[] = {
        {"rising across the first segment", {0, 7}, {20, 9}, 8.0 / 1.1},
        {"level across the second segment", {16, -0.5}, {30, -0.5}, 20.0},
    };
    for (const Case &c : cases) {
        const AnalysisSlices two = generate_analysis_slices(geometry, spec, {}, options(20, {c.from, c.to}, 0.5));
        ASSERT_TRUE(two.crack_placed) << c.name;
        EXPECT_NEAR(two.crack_x, c.x, 1e-9) << c.name;
        for (const bool backwards : {false, true}) {
            const AnalysisSlices a =
                generate_analysis_slices(geometry, spec, {}, options(20, many(c.from, c.to, backwards), 0.5));
            ASSERT_TRUE(a.crack_placed) << c.name << (backwards ? ", drawn backwards" : "");
            EXPECT_NEAR(a.crack_x, two.crack_x, 1e-9) << c.name;
            EXPECT_NEAR(a.crack_bottom_y, two.crack_bottom_y, 1e-9) << c.name;
            ASSERT_EQ(a.slices.size(), two.slices.size()) << c.name;
            EXPECT_NEAR(a.slices.front().crack_water_force, two.slices.front().crack_water_force, 1e-9) << c.name;
        }
    }
}

TEST_F(FrontDoor, PolylineCrackLinesThatDoNotCut) {
    const SlipSurfaceSpec spec = polyline();
    const std::size_t plain = geometry.generate_slices_on_polyline(spec.polyline, 20.0, 30.0, 20).size();
    const std::vector<XY> misses{{40, 5}, {45, 5}};
    // This line meets the surface only in its first point (5, 10), at ground level, where a crack
    // would have no depth. That counts as no crack, just like the line beyond the surface's end at
    // x = 34.
    const std::vector<XY> through_first_point{{5, 8}, {5, 12}};
    for (const std::vector<XY> &line : {misses, through_first_point}) {
        // The 3 m of water are asked for on purpose: a crack placed by mistake would show up as a
        // water force on a slice.
        const AnalysisSlices a = generate_analysis_slices(geometry, spec, {}, options(20, line, 0.0, 3.0));
        EXPECT_FALSE(a.crack_placed);
        EXPECT_EQ(a.slices.size(), plain);
        for (const Slice &s : a.slices)
            EXPECT_EQ(s.crack_water_force, 0.0);
    }
}

TEST_F(FrontDoor, CrackFailureOnASliceableSurfaceIsATensionCrackError) {
    // Near the exit, with one slice asked for, a single slice remains behind the crack.
    try {
        // The crack at x = 31 leaves only 3 m of the surface before its exit at x = 34. The error
        // keeps the crack function's own message behind a prefix that names the crack as the
        // cause.
        generate_analysis_slices(geometry, polyline(), {}, options(1, {{31, -5}, {31, 5}}));
        FAIL() << "expected TensionCrackError";
    } catch (const TensionCrackError &e) {
        EXPECT_EQ(std::string(e.what()), "the tension crack could not be placed on this surface: "
                                         "apply_tension_crack_on_polyline: fewer than 2 slices remain behind the "
                                         "crack.");
    }
}

TEST_F(FrontDoor, CrackValuesThatAreNotFiniteOrOverflowAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Water so heavy that the thrust in the 2 m crack overflows; the surface slices without the crack.
    const RegionGeometry heavy_water(geometry.points, geometry.regions, std::nullopt, std::nullopt, 1e308);
    // Values that are not finite are refused with a sentence of their own. The overflow appears
    // only while the crack is being placed, so its sentence carries the prefix. The geometry is
    // held by reference, so both geometries have to outlive this table.
    struct Case {
        const char *name;
        const RegionGeometry &geometry;
        AnalysisSliceOptions options;
        const char *message;
    } cases[] = {
        {"depth not a number", geometry, options(20, {{7, 0}, {7, 12}}, 0.0, nan),
         "The crack water depth (m) of nan is not a finite number."},
        {"fraction infinite", geometry, options(20, {{7, 0}, {7, 12}}, inf),
         "The crack water fill fraction of inf is not a finite number."},
        {"crack line point at infinity", geometry, options(20, {{7, 0}, {inf, 12}}),
         "Point 2 of the tension crack line, (inf, 12), is not a pair of finite numbers."},
        {"thrust overflows", heavy_water, options(20, {{7, 0}, {7, 12}}, 0.0, 2.0),
         "the tension crack could not be placed on this surface: The water in the tension crack pushes with a force "
         "of inf kN/m: the unit weight of water or the depth of the crack is too large for the engine's "
         "arithmetic."},
    };
    for (const Case &c : cases) {
        try {
            generate_analysis_slices(c.geometry, polyline(), {}, c.options);
            ADD_FAILURE() << c.name << ": sliced";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

TEST_F(FrontDoor, CrackAboveErrorPassesUnchanged) {
    try {
        // The circle reaches down to y = -1, so a line at y = -20 lies wholly below it. This error
        // must arrive as its own type and without the crack prefix.
        generate_analysis_slices(geometry, kCircle, {}, options(20, {{0, -20}, {50, -20}}));
        FAIL() << "expected CrackAboveError";
    } catch (const CrackAboveError &e) {
        EXPECT_STREQ(e.what(), "the slip surface lies above the tension crack line");
    }
}

TEST_F(FrontDoor, SurfaceThatCannotBeSlicedReportsItsOwnFault) {
    // High above the section: the circle never meets the ground.
    try {
        // The circle's lowest point is at y = 95. A crack line is passed as well, so the crack
        // could be blamed; the surface's own error has to win.
        generate_analysis_slices(geometry, circle(25.0, 100.0, 5.0), {}, options(20, {{0, 6}, {20, 6}}));
        FAIL() << "expected SurfaceGeometryError";
    } catch (const TensionCrackError &) {
        FAIL() << "the surface is at fault, not the crack";
    } catch (const SurfaceGeometryError &e) {
        EXPECT_EQ(e.kind, 0);
    }
}

TEST_F(FrontDoor, AngleRuleSeesTheCrackedSlices) {
    AnalysisSliceOptions uncracked = options(30);
    uncracked.angle_enabled = true;
    uncracked.angle_deg = 35.0;
    const AnalysisSlices whole = generate_analysis_slices(geometry, kCircle, {}, uncracked);
    EXPECT_GT(whole.angle_dropped, 0);

    // A copy of the first options, so the two runs differ in nothing but the crack line. At the
    // crack, x of about 8.65, the arc still dips at about 44 degrees, so the rule has slices left
    // to drop up to x of about 11.66, where the dip falls to 35.
    AnalysisSliceOptions cracked = uncracked;
    cracked.crack_line = {{0, 6}, {20, 6}};
    const AnalysisSlices a = generate_analysis_slices(geometry, kCircle, {}, cracked);
    ASSERT_TRUE(a.crack_placed);
    // The crack already took the steepest head slices; the rule counts only what it removes itself.
    EXPECT_LT(a.angle_dropped, whole.angle_dropped);
    EXPECT_LE(a.slices.front().alpha, 35.0 * M_PI / 180.0);
    const std::size_t cracked_count =
        apply_tension_crack(geometry, 26.0, 24.0, 25.0, 30, {{0, 6}, {20, 6}}, 0.0).slices.size();
    // What is left plus what the rule dropped must equal the slices of the crack function alone.
    // That holds only if the angle rule works on the slices already cut by the crack and leaves
    // the crack's own removals out of its count.
    EXPECT_EQ(a.slices.size() + static_cast<std::size_t>(a.angle_dropped), cracked_count);
}

TEST_F(FrontDoor, ReinforcementReachesPolylineSlices) {
    Reinforcement pile = pile_row(20.0, 5.0, capacity_pile_shear);
    pile.pile_shear_capacity = 200.0;
    pile.fos_dependent = false;
    const AnalysisSlices a = generate_analysis_slices(geometry, polyline(), {pile}, options(20));
    // Summed over all slices, so the check does not depend on which slice the pile crosses.
    double total = 0.0;
    for (const Slice &s : a.slices)
        total += s.reinforcement_force;
    EXPECT_NEAR(total, 100.0, 1e-9);
}

// A simple slope's critical circle: the lowest Bishop F.S. over circles through a point just
// beyond the toe.
SlipSurfaceSpec critical_circle(const RegionGeometry &geometry) {
    SlipSurfaceSpec best;
    double best_fs = std::numeric_limits<double>::infinity();
    for (double xc = 12.0; xc <= 32.0; xc += 1.0) {
        for (double yc = 14.0; yc <= 34.0; yc += 1.0) {
            // The radius is set so that every circle passes through (31, -0.5); only the centre is
            // varied, over 21 by 21 positions.
            const double R = std::hypot(xc - 31.0, yc + 0.5);
            // A circle that cannot be sliced or solved throws and is passed over. If none
            // succeeds, the returned record keeps its defaults, which the caller detects by the
            // circular flag.
            try {
                const std::vector<Slice> slices = geometry.generate_slices(xc, yc, R, 30);
                const double fs = bishop_simplified_FS(slices, 0.0, 0.0, 1.5, 1e-6, 200);
                // A NaN fails both comparisons and so can never become the best.
                if (fs > 0.0 && fs < best_fs) {
                    best_fs = fs;
                    best = circle(xc, yc, R);
                }
            } catch (const std::exception &) {
            }
        }
    }
    return best;
}

TEST(EndToEnd, AnchorRaisesAndWaterFilledCrackLowersTheFactorOfSafety) {
    const RegionGeometry geometry = simple_slope();
    const SlipSurfaceSpec spec = critical_circle(geometry);
    ASSERT_TRUE(spec.circular);

    const AnalysisSlices plain = generate_analysis_slices(geometry, spec, {}, options(30));
    const double bishop = fs_of(plain.slices, Method::bishop);
    const double mp = fs_of(plain.slices, Method::morgenstern_price);
    ASSERT_TRUE(std::isfinite(bishop) && std::isfinite(mp));
    EXPECT_GT(bishop, 0.8);
    EXPECT_LT(bishop, 2.5);

    // A horizontal 150 kN/m anchor from the face at mid-height, 25 m long, across the circle.
    Reinforcement anchor;
    anchor.x1 = -5.0;
    anchor.y1 = 5.0;
    anchor.x2 = 20.0;
    anchor.y2 = 5.0;
    anchor.capacity = 150.0;
    const AnalysisSlices anchored = generate_analysis_slices(geometry, spec, {anchor}, options(30));
    const double bishop_anchored = fs_of(anchored.slices, Method::bishop);
    const double mp_anchored = fs_of(anchored.slices, Method::morgenstern_price);

    // Mobilised with the F.S., its moment T (yc - 5) joins the resisting side of Bishop's equation.
    double driving = 0.0;
    for (const Slice &s : plain.slices)
        driving += s.weight * s.weight_arm;
    // Bishop's F.S. is resisting over driving moment, so an added resisting moment M lifts it by
    // about M / driving. It is an estimate, because the F.S. also stands inside the sum it is
    // solved from; hence a band around it, wider for Morgenstern-Price, which balances forces as
    // well.
    const double expected_rise = 150.0 * (spec.yc - 5.0) / driving;
    EXPECT_GT(bishop_anchored - bishop, 0.75 * expected_rise);
    EXPECT_LT(bishop_anchored - bishop, 1.25 * expected_rise);
    EXPECT_GT(mp_anchored - mp, 0.5 * expected_rise);
    EXPECT_LT(mp_anchored - mp, 1.5 * expected_rise);

    // A crack 3 m deep in the crest, full of water.
    const double crest_crack_y = 7.0;
    const AnalysisSlices cracked =
        generate_analysis_slices(geometry, spec, {}, options(30, {{-5, crest_crack_y}, {30, crest_crack_y}}, 1.0));
    ASSERT_TRUE(cracked.crack_placed);
    EXPECT_GT(cracked.slices.front().crack_water_force, 0.0);
    // The crack also cuts off the weight in front of it, which was driving the slide. Full of
    // water it must still lower the F.S. in both methods.
    EXPECT_LT(fs_of(cracked.slices, Method::bishop), bishop);
    EXPECT_LT(fs_of(cracked.slices, Method::morgenstern_price), mp);
}

} // namespace
