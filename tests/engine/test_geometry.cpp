// The geometry engine's base measures, slip shapes, exceptions and the entry and exit of circles.
#include "engine/geometry.h"
#include "engine/geometry_region.h"
#include "test_geometry_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>

namespace {

using namespace slope_stability;
using geometry_test::Section;
using geometry_test::XY;

// ---------------------------------------------------------------------------------------------
// Base measures of a circular slice

TEST(CircleSliceBase, ChordBaseOfAKnownSlice) {
    const SimpleCircularGeometry engine(0, 10, 10, 0, 20, 0, 30);
    double y = 0, alpha = 0, length = 0;
    // Circle (0, 0, 10) between x = -6 (y = -8) and x = 0 (y = -10).
    ASSERT_TRUE(engine.circle_slice_base(0, 0, 10, -6, 0, y, alpha, length));
    EXPECT_DOUBLE_EQ(y, -9.0);
    EXPECT_DOUBLE_EQ(alpha, std::atan(2.0 / 6.0));
    EXPECT_DOUBLE_EQ(length, std::hypot(6.0, 2.0));
    // Right of the centre the base rises toward +x: negative angle.
    ASSERT_TRUE(engine.circle_slice_base(0, 0, 10, 0, 6, y, alpha, length));
    EXPECT_DOUBLE_EQ(alpha, -std::atan(2.0 / 6.0));
}

TEST(CircleSliceBase, EdgeAHairOutsideTheCircleSitsAtTheCentreLevel) {
    const SimpleCircularGeometry engine(0, 10, 10, 0, 20, 0, 30);
    const double R = 10;
    double y = 0, alpha = 0, length = 0;
    // x_left^2 = R^2 (1 + 5e-10): radicand -5e-8, inside the tolerance of 1e-9 R^2 = 1e-7.
    const double x_left = -R * std::sqrt(1 + 5e-10);
    ASSERT_TRUE(engine.circle_slice_base(0, 0, R, x_left, -6, y, alpha, length));
    EXPECT_DOUBLE_EQ(y, 0.5 * (0.0 + -8.0));
    // Twice the tolerance outside: the circle does not reach the slice.
    EXPECT_FALSE(engine.circle_slice_base(0, 0, R, -R * std::sqrt(1 + 2e-9), -6, y, alpha, length));
}

TEST(CircleSliceBase, AngleStaysFiniteAtTheSideOfTheCircle) {
    SimpleCircularGeometry engine(0, 10, 10, 0, 20, 0, 30);
    for (int mode : {0, 1}) {
        engine.circle_base_mode = mode;
        double alpha = 0, length = 0;
        // Mid x exactly at xc - R (mode 0) and a right edge exactly at xc + R (mode 1).
        engine.base_angle_and_length(0, 0, 10, mode == 0 ? -10.0 : 9.5, 1.0, alpha, length);
        EXPECT_TRUE(std::isfinite(alpha)) << "mode " << mode;
        EXPECT_TRUE(std::isfinite(length)) << "mode " << mode;
    }
    engine.circle_base_mode = 0;
    double alpha = 0, length = 0;
    engine.base_angle_and_length(0, 0, 10, -10, 1.0, alpha, length);
    EXPECT_DOUBLE_EQ(alpha, std::atan(10.0 / 3.1622776601683795e-05));
    // Tangent base in mode 0: at x = -6 the tangent falls at atan(6/8).
    engine.base_angle_and_length(0, 0, 10, -6, 1.0, alpha, length);
    EXPECT_DOUBLE_EQ(alpha, std::atan(6.0 / 8.0));
    EXPECT_DOUBLE_EQ(length, 1.0 / std::cos(std::atan(6.0 / 8.0)));
}

TEST(GeometryEngine, UnitWeightOfWaterDefaultsTo9807) {
    const SimpleCircularGeometry engine(0, 10, 10, 0, 20, 0, 30);
    EXPECT_DOUBLE_EQ(engine.gamma_w(), 9.807);
    EXPECT_EQ(engine.circle_base_mode, 2);
}

// ---------------------------------------------------------------------------------------------
// Slip shapes

TEST(CircularShape, OnlyLowerHalfCrossingsCount) {
    const SlipShape shape = circular_shape(0, 0, 5);
    // A horizontal segment below the centre crosses twice: x = -4 and 4 at y = -3.
    auto t = shape.crossings(-10, -3, 10, -3);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0], 0.3);
    EXPECT_DOUBLE_EQ(t[1], 0.7);
    // A vertical segment through the whole circle: only the lower crossing (y = -5).
    t = shape.crossings(0, -10, 0, 10);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(t[0], 0.25);
    // Entirely above the centre: nothing.
    EXPECT_TRUE(shape.crossings(-10, 3, 10, 3).empty());
    // A tangent segment at the bottom yields its parameter twice.
    t = shape.crossings(-10, -5, 10, -5);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0], 0.5);
    EXPECT_DOUBLE_EQ(t[1], 0.5);
    // A zero-length segment has no crossing.
    EXPECT_TRUE(shape.crossings(0, -5, 0, -5).empty());
}

TEST(CircularShape, InsideIsStrictAndTangentPointsDownhillToward_PlusX) {
    const SlipShape shape = circular_shape(0, 0, 5);
    EXPECT_TRUE(shape.inside(0, -4.999));
    EXPECT_FALSE(shape.inside(0, -5));
    const auto [tx, ty] = shape.tangent(-3, -4);
    EXPECT_DOUBLE_EQ(tx, 0.8);
    EXPECT_DOUBLE_EQ(ty, -0.6);
    EXPECT_DOUBLE_EQ(shape.R, 5);
    EXPECT_DOUBLE_EQ(shape.axis_x, 0);
}

TEST(PolylineShape, CrossingThroughAVertexCountsOnce) {
    const SlipShape shape = polyline_shape({{0, 0}, {10, -5}, {20, 0}}, 10, 10);
    const auto t = shape.crossings(10, -10, 10, 0);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(t[0], 0.5);
    EXPECT_EQ(shape.crossings(-5, -1, 25, -1).size(), 2u);
    EXPECT_TRUE(polyline_shape({{0, 0}}, 0, 0).crossings(-1, -1, 1, 1).empty());
    EXPECT_DOUBLE_EQ(shape.R, 0);
}

TEST(PolylineShape, InsideOnlyAboveTheSurfaceWithinItsXRange) {
    const SlipShape shape = polyline_shape({{0, 0}, {10, -5}, {20, 0}}, 10, 10);
    EXPECT_TRUE(shape.inside(5, -2));
    EXPECT_FALSE(shape.inside(5, -3));
    EXPECT_FALSE(shape.inside(-1, 100));
    EXPECT_FALSE(shape.inside(21, 100));
    EXPECT_FALSE(shape.inside(-1, -100));
}

TEST(PolylineShape, TangentOfTheSegmentUnderX) {
    const SlipShape shape = polyline_shape({{0, 0}, {3, -4}, {13, -4}}, 0, 0);
    auto [tx, ty] = shape.tangent(1, 123);
    EXPECT_DOUBLE_EQ(tx, 0.6);
    EXPECT_DOUBLE_EQ(ty, -0.8);
    std::tie(tx, ty) = shape.tangent(50, 0); // right of the last vertex
    EXPECT_DOUBLE_EQ(tx, 1);
    EXPECT_DOUBLE_EQ(ty, 0);
}

TEST(PolylineShape, CopyKeepsItsOwnPoints) {
    std::optional<SlipShape> copy;
    {
        std::vector<std::pair<double, double>> pts{{0, 0}, {10, -5}, {20, 0}};
        const SlipShape shape = polyline_shape(pts, 0, 0);
        pts.assign({{100, 100}, {200, 200}});
        copy = shape;
    }
    EXPECT_TRUE(copy->inside(10, -4));
    EXPECT_EQ(copy->crossings(10, -10, 10, 0).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Exceptions

TEST(GeometryErrors, KindsAndTheCrackAboveSentence) {
    const SurfaceGeometryError e("no ground", 1);
    EXPECT_EQ(e.kind, 1);
    EXPECT_STREQ(e.what(), "no ground");
    const std::invalid_argument &base = e;
    EXPECT_STREQ(base.what(), "no ground");

    try {
        throw CrackAboveError();
    } catch (const TensionCrackError &crack) {
        EXPECT_STREQ(crack.what(), "the slip surface lies above the tension crack line");
    }
    EXPECT_THROW(throw ModelGeometryError("gap"), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// Circle entry and exit

// A slope: bench at 10 from 0 to 10, face down to the toe at (20, 0), flat to 40.
Section toe_slope() {
    Section s;
    s.region({{0, -10}, {40, -10}, {40, 0}, {20, 0}, {10, 10}, {0, 10}});
    return s;
}

template <typename Fn> SurfaceGeometryError surface_error(Fn &&fn) {
    try {
        fn();
    } catch (const SurfaceGeometryError &e) {
        return e;
    }
    ADD_FAILURE() << "no SurfaceGeometryError";
    return SurfaceGeometryError("", -1);
}

TEST(EntryExit, CircleEntersOnTheBenchAndExitsOnTheFace) {
    const auto g = toe_slope().build();
    // Circle (20, 20, 18): bench y = 10 gives (x - 20)^2 = 224; the face y = 20 - x gives
    // x^2 - 20 x + 38 = 0.
    const auto [entry, exit] = g.entry_exit_x(20, 20, 18);
    EXPECT_NEAR(entry, 20 - std::sqrt(224.0), 1e-9);
    EXPECT_NEAR(exit, 10 + std::sqrt(62.0), 1e-9);
}

TEST(EntryExit, RefusalsNameTheKindAndTheCrossing) {
    const auto g = toe_slope().build();
    struct Case {
        const char *name;
        double xc, yc, R;
        int kind;
        const char *message;
    } cases[] = {
        {"circle above the section", 20, 100, 5, 0,
         "The circle never meets the ground of the region geometry: there is no sliding mass to analyse. Check xc, "
         "yc and R against the section."},
        {"lowest point touching the toe flat", 30, 10, 10, 1,
         "The circle meets the ground of the region geometry only once, at x=30.000000: it leaves through the EDGE "
         "of the model rather than daylighting, so the mass has no second end. Widen the section or choose a "
         "smaller circle."},
        {"leaves through the right side", 40, 5, 10, 1,
         "The circle meets the ground of the region geometry only once, at x=31.339746: it leaves through the EDGE "
         "of the model rather than daylighting, so the mass has no second end. Widen the section or choose a "
         "smaller circle."},
        {"centre not a number", std::nan(""), 20, 18, 0,
         "The circle of centre (nan, 20) and radius 18 is not made of finite numbers: there is no sliding mass to "
         "analyse."},
        {"radius not positive", 20, 20, -18, 0,
         "A circle of radius -18 has no sliding mass to analyse: the radius must be greater than 0."},
        // Its squares overflow: the crossings would come out as NaN.
        {"circle far out", 1e300, 20, 18, 0,
         "The circle of centre (1e+300, 20) and radius 18 is too large for the engine's arithmetic: where it meets "
         "the ground cannot be worked out."},
    };
    for (const Case &c : cases) {
        const auto e = surface_error([&] { g.entry_exit_x(c.xc, c.yc, c.R); });
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_STREQ(e.what(), c.message) << c.name;
        const auto slicing = surface_error([&] { g.generate_slices(c.xc, c.yc, c.R, 10); });
        EXPECT_EQ(slicing.kind, c.kind) << c.name;
    }
}

TEST(EntryExit, GrazingTheBenchToeEndsTheMassThere) {
    const auto g = toe_slope().build();
    // The circle passes 1e-3 m (5e-5 R) under the toe (20, 0) with its arc falling at slope -0.5,
    // then dives under the toe flat and comes back up at x ~ 37.9.
    const double R = 20;
    const double s = R / std::sqrt(1.25);
    const double xc = 20 + 0.5 * s;
    const double yc = s - 1e-3;
    const auto crossings = detail::circle_ground_crossings(xc, yc, R, g.ground_polyline);
    ASSERT_EQ(crossings.size(), 2u); // the toe itself is no crossing
    const auto [entry, exit] = g.entry_exit_x(xc, yc, R);
    EXPECT_DOUBLE_EQ(entry, crossings[0]);
    EXPECT_DOUBLE_EQ(exit, 20.0);
    // 3e-3 m below the toe (1.5e-4 R) is deep enough: the mass runs on to the second crossing.
    const auto deeper = g.entry_exit_x(xc, yc - 2e-3, R);
    EXPECT_GT(deeper.second, 37);
}

TEST(EntryExit, TwoSeparateMassesTakeTheFirstTwoCrossings) {
    Section s; // flat ground at 0 with a ditch 8 m deep between x = 17 and 23
    s.region({{0, -20}, {40, -20}, {40, 0}, {23, 0}, {21, -8}, {19, -8}, {17, 0}, {0, 0}});
    const auto g = s.build();
    const auto crossings = detail::circle_ground_crossings(20, 10, 15, g.ground_polyline);
    ASSERT_EQ(crossings.size(), 4u);
    const auto [entry, exit] = g.entry_exit_x(20, 10, 15);
    EXPECT_NEAR(entry, 20 - std::sqrt(125.0), 1e-9);
    EXPECT_DOUBLE_EQ(exit, crossings[1]);
    EXPECT_GT(exit, 17);
    EXPECT_LT(exit, 19);
}

TEST(EntryExit, CrossingsAboveTheCentreAreIgnored) {
    Section s; // a steep face: the centre (24, 5) lies inside the soil
    s.region({{0, -10}, {60, -10}, {60, 0}, {30, 0}, {20, 20}, {0, 20}});
    const auto g = s.build();
    // The upper half crosses the face at x = 21.62; the lower half meets the ground only on the flat.
    const auto crossings = detail::circle_ground_crossings(24, 5, 12, g.ground_polyline);
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_NEAR(crossings[0], 24 + std::sqrt(119.0), 1e-9);
    EXPECT_EQ(surface_error([&] { g.entry_exit_x(24, 5, 12); }).kind, 1);
}

TEST(EntryExit, CornerOnTheCircleIsFoundOnce) {
    // Ground falling to (20, 0) and rising again; the circle (20, 25, 25) passes through both ends
    // and the corner, each found by the segment roots of two segments or one.
    const std::vector<XY> ground{{0, 10}, {20, 0}, {40, 10}};
    const auto crossings = detail::circle_ground_crossings(20, 25, 25, ground);
    ASSERT_EQ(crossings.size(), 3u);
    EXPECT_NEAR(crossings[0], 0, 1e-9);
    EXPECT_NEAR(crossings[1], 20, 1e-9);
    EXPECT_NEAR(crossings[2], 40, 1e-9);
    EXPECT_TRUE(detail::circle_ground_crossings(20, 25, 25, {{0, 10}}).empty());
}

TEST(EntryExit, SampledGroundWithoutAPolyline) {
    // Flat ground at 0 given only as a callable: crossings at x = +-sqrt(75) for the circle (0, 5, 10).
    const std::function<std::optional<double>(double)> flat = [](double) -> std::optional<double> { return 0.0; };
    const auto [entry, exit] = detail::find_entry_exit_x(0, 5, 10, {}, flat, "test ground", {});
    EXPECT_NEAR(entry, -std::sqrt(75.0), 1e-8);
    EXPECT_NEAR(exit, std::sqrt(75.0), 1e-8);
    // Ground that ends at x = 3: the circle leaves through the edge of the model.
    const std::function<std::optional<double>(double)> half = [](double x) -> std::optional<double> {
        if (x > 3)
            return std::nullopt;
        return 0.0;
    };
    const auto e = surface_error([&] { detail::find_entry_exit_x(0, 5, 10, {3}, half, "test ground", {}); });
    EXPECT_EQ(e.kind, 1);
    EXPECT_NE(std::string(e.what()).find("ground of the test ground only once, at x=-8.660254"), std::string::npos);
}

// The lower arc of the circle (11, 10, 10).
double wavy_arc(double x) {
    return 10.0 - std::sqrt(100.0 - (x - 11.0) * (x - 11.0));
}

TEST(EntryExitOnAGroundLine, FirstTwoCrossingsFromTheStartSide) {
    // The circle (11, 10, 10) crosses this ground at x = 2, 8, 12 and 20: in the soil between 2
    // and 8 and between 12 and 20, above the arc between 8 and 12.
    const std::vector<XY> wavy{{0, 9},  {2, wavy_arc(2)},   {5, 6}, {8, wavy_arc(8)}, {10, -1}, {12, wavy_arc(12)},
                               {16, 6}, {20, wavy_arc(20)}, {22, 9}};
    struct Case {
        const char *name;
        std::vector<XY> ground;
        double xc, yc, R;
        bool from_right;
        std::optional<std::pair<double, double>> expected;
    } cases[] = {
        {"four crossings, from the left: the first two", wavy, 11, 10, 10, false, std::make_pair(2.0, 8.0)},
        {"four crossings, from the right: the last two", wavy, 11, 10, 10, true, std::make_pair(12.0, 20.0)},
        {"ground of one point", {{5, 5}}, 11, 10, 10, false, std::nullopt},
        {"circle wholly above the ground", {{0, 0}, {30, 0}}, 10, 20, 5, false, std::nullopt},
        {"circle tangent to the ground: one crossing", {{0, 0}, {20, 0}}, 10, 5, 5, false, std::nullopt},
        {"leaves through the end of the line", {{0, 0}, {12, 0}}, 10, 5, 10, true, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto ends = circle_entry_exit(c.xc, c.yc, c.R, c.ground, c.from_right);
        ASSERT_EQ(ends.has_value(), c.expected.has_value()) << c.name;
        if (ends) {
            EXPECT_NEAR(ends->first, c.expected->first, 1e-9) << c.name;
            EXPECT_NEAR(ends->second, c.expected->second, 1e-9) << c.name;
        }
    }
}

TEST(EntryExitOnAGroundLine, TouchingCornerCutsTheMassOnTheFarSide) {
    // A V whose corner at x = 5 lies `gap` above the lowest point (5, 5) of the circle (5, 10, 5);
    // the arc runs in the soil on both sides of it.
    struct Case {
        double gap;
        bool cut;
    } cases[] = {{1e-4, true}, {4.9e-4, true}, {1e-2, false}}; // the touch tolerance is 1e-4 R
    for (const Case &c : cases) {
        const std::vector<XY> valley{{0, 9}, {5, 5 + c.gap}, {10, 9}};
        const auto left = circle_entry_exit(5, 10, 5, valley, false);
        const auto right = circle_entry_exit(5, 10, 5, valley, true);
        ASSERT_TRUE(left && right) << c.gap;
        EXPECT_LT(left->first, 2.0) << c.gap;
        EXPECT_GT(right->second, 8.0) << c.gap;
        EXPECT_NEAR(left->first, 10.0 - right->second, 1e-9) << c.gap; // the valley is symmetric
        if (c.cut) {
            EXPECT_EQ(left->second, 5.0) << c.gap;
            EXPECT_EQ(right->first, 5.0) << c.gap;
        } else {
            EXPECT_NEAR(left->second, right->second, 1e-9) << c.gap;
            EXPECT_NEAR(right->first, left->first, 1e-9) << c.gap;
        }
    }
}

bool same_ends(const std::optional<std::pair<double, double>> &a, const std::optional<std::pair<double, double>> &b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (std::memcmp(&a->first, &b->first, sizeof(double)) == 0 &&
                  std::memcmp(&a->second, &b->second, sizeof(double)) == 0);
}

TEST(EntryExitOnAGroundLine, SearchedGroundGivesTheEndsOfTheScannedOne) {
    const std::vector<XY> survey = geometry_test::surveyed_ground(800, 800);
    // Crosses four times (enters twice), has vertical steps and a repeated point, and at the foot of the step at
    // x = 20 a corner 0.1 mm over the lowest point of the circle (20, 10, 6): the height read at a step's x decides
    // whether that circle's mass ends there.
    const std::vector<XY> steps{{0, 9},       {4, 9},  {4, 6},  {8, 6},    {8, 6},  {12, 1}, {16, 6}, {16, 8},
                                {20, 4.0001}, {20, 5}, {24, 8}, {24, 5.5}, {30, 5}, {30, 5}, {34, 9}, {40, 9}};
    std::vector<XY> backwards_line = steps; // drawn right to left: scanned, not searched
    std::reverse(backwards_line.begin(), backwards_line.end());
    const std::vector<XY> &backwards = backwards_line;
    const std::vector<XY> overhang{{0, 10}, {10, 10}, {14, 6}, {12, 3}, {20, 2}, {30, 2}};
    struct Circle {
        double xc, yc, R;
    };
    std::vector<std::pair<const std::vector<XY> *, Circle>> cases;
    for (const std::vector<XY> *ground : {&steps, &backwards, &overhang})
        for (const Circle &c : {Circle{20, 10, 6}, Circle{20, 10, 8}, Circle{14, 14, 12}, Circle{20, 30, 27},
                                Circle{6, 12, 8}, Circle{12, 11, 10}, Circle{20, 10, 1}})
            cases.push_back({ground, c});
    // Circles through two surveyed points, and circles whose lowest point rests on a surveyed point (tangent there).
    std::mt19937 rng(7);
    for (int k = 0; k < 150; ++k) {
        const XY &a = survey[rng() % survey.size()];
        const XY &b = survey[rng() % survey.size()];
        if (k % 3 == 0) {
            cases.push_back({&survey, Circle{a.first, a.second + 5.0 + (rng() % 40), 5.0 + (rng() % 40)}});
            continue;
        }
        const double xc = 0.5 * (a.first + b.first);
        const double yc = std::max(a.second, b.second) + 1.0 + (rng() % 30);
        cases.push_back({&survey, Circle{xc, yc, std::hypot(a.first - xc, a.second - yc)}});
    }
    int answered = 0;
    for (const auto &[ground, c] : cases) {
        for (bool from_right : {false, true}) {
            const auto fast = circle_entry_exit(c.xc, c.yc, c.R, *ground, from_right);
            const auto plain = circle_entry_exit_reference(c.xc, c.yc, c.R, *ground, from_right);
            EXPECT_TRUE(same_ends(fast, plain)) << c.xc << " " << c.yc << " " << c.R << " " << from_right;
            answered += fast ? 1 : 0;
        }
    }
    EXPECT_GT(answered, 250);
}

TEST(SimpleCircularGeometry, SlicesAnAnalyticSlope) {
    // Face from (10, 10) to (20, 0); flat at 10 to the left, at 0 to the right.
    const SimpleCircularGeometry engine(10, 20, 10, 0, 20, 5, 30);
    const auto [entry, exit] = engine.entry_exit_x(20, 20, 22);
    const auto slices = engine.generate_slices(20, 20, 22, 40);
    ASSERT_EQ(slices.size(), 40u);
    EXPECT_NEAR(slices.front().weight_arm, 20 - (entry + (exit - entry) / 80), 1e-12);
    for (const auto &s : slices) {
        EXPECT_TRUE(s.circular);
        EXPECT_DOUBLE_EQ(s.cohesion, 5);
        EXPECT_LT(s.shear_arm, 22);
        EXPECT_GT(s.shear_arm, 21.9);
    }
    EXPECT_EQ(engine.ground_bounds(), std::make_pair(5.0, 25.0));
    const auto e = surface_error([&] { engine.entry_exit_x(20, 100, 5); });
    EXPECT_NE(std::string(e.what()).find("the slope geometry"), std::string::npos);
}

TEST(SimpleCircularGeometry, RefusesCornersThatAreNotFiniteAndSoilOutsideAnySoil) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        double x2, unit_weight, c, phi_deg;
        const char *message;
    } cases[] = {
        {"face ending at infinity", inf, 20, 5, 30,
         "The slope face from (10, 10) to (inf, 0) is not made of finite numbers."},
        {"negative unit weight", 20, -20, 5, 30,
         "The slope's soil has a unit weight of -20 kN/m3; a unit weight is a finite number of 0 or more."},
        {"negative c'", 20, 20, -5, 30,
         "The slope's soil has a cohesion c' of -5 kPa; cohesion is a finite number of 0 or more."},
        {"phi' of 90", 20, 20, 5, 90,
         "The slope's soil has a friction angle phi' of 90 degrees; a friction angle is at least 0 and below 90 "
         "degrees."},
    };
    for (const Case &c : cases) {
        try {
            SimpleCircularGeometry engine(10, c.x2, 10, 0, c.unit_weight, c.c, c.phi_deg);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
    const SimpleCircularGeometry engine(10, 20, 10, 0, 20, 5, 30);
    try {
        engine.generate_slices(20, 20, 22, slice_and_walk_limit + 1);
        ADD_FAILURE() << "a count past the bound was sliced";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "The slip surface is to be cut into 10001 slices, more than the 10000 one surface may "
                               "have.");
    }
}

} // namespace
