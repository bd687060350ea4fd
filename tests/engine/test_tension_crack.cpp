#include "engine/geometry_region.h"
#include "engine/tension_crack.h"

#include "tests/engine/test_geometry_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using namespace slope_stability;
using XY = std::pair<double, double>;

using geometry_test::simple_slope;

// The circle enters the crest at x = 26 - sqrt(429) and leaves the flat ground at x = 33; its
// lowest point is (26, -1).
constexpr double kXc = 26.0, kYc = 24.0, kR = 25.0;

double slice_left(const Slice &s, double axis_x) {
    return axis_x - s.weight_arm - s.width / 2;
}
double slice_right(const Slice &s, double axis_x) {
    return axis_x - s.weight_arm + s.width / 2;
}

TEST(CrackWaterDepth, FractionOfTheCrackOrFixedDepth) {
    EXPECT_DOUBLE_EQ(crack_water_depth({0.5, 7.0}, 10.0, 6.0), 2.0);
    EXPECT_DOUBLE_EQ(crack_water_depth({0.5, 7.0}, 6.0, 10.0), 0.0);
    EXPECT_DOUBLE_EQ(crack_water_depth({0.0, 7.0}, 10.0, 6.0), 7.0);
}

TEST(ApplyCrackWater, ThrustOfWaterLimitedToTheCrackDepth) {
    Slice half;
    EXPECT_NEAR(apply_crack_water(half, 6.0, 10.0, 2.0, 9.807, 24.0), 19.614, 1e-12);
    EXPECT_NEAR(half.crack_water_force, 19.614, 1e-12);
    EXPECT_NEAR(half.crack_water_arm, 24.0 - (6.0 + 2.0 / 3.0), 1e-12);

    Slice full;
    apply_crack_water(full, 6.0, 10.0, 9.0, 9.807, 24.0);
    EXPECT_NEAR(full.crack_water_force, 0.5 * 9.807 * 16.0, 1e-12);

    Slice dry;
    EXPECT_EQ(apply_crack_water(dry, 6.0, 10.0, 0.0, 9.807, 24.0), 0.0);
    EXPECT_EQ(dry.crack_water_force, 0.0);
    EXPECT_EQ(dry.crack_water_arm, 0.0);
}

TEST(ApplyTensionCrack, FourMetreCrackHalfFullPushesTheFirstSlice) {
    const RegionGeometry g = simple_slope();
    const std::vector<XY> crack_line{{0, 6}, {20, 6}};
    const CrackedSlices cracked = apply_tension_crack(g, kXc, kYc, kR, 30, crack_line, CrackWater{0.5, 0.0});
    ASSERT_TRUE(cracked.placed);
    const double expected_x = kXc - std::sqrt(kR * kR - 18.0 * 18.0);
    EXPECT_NEAR(cracked.crack_x, expected_x, 1e-9);
    EXPECT_NEAR(cracked.crack_top_y, 10.0, 1e-9);
    EXPECT_NEAR(cracked.crack_bottom_y, 6.0, 1e-9);
    ASSERT_GE(cracked.slices.size(), 2u);
    EXPECT_NEAR(cracked.slices.front().crack_water_force, 19.614, 1e-6);
    EXPECT_NEAR(cracked.slices.front().crack_water_arm, kYc - (6.0 + 2.0 / 3.0), 1e-6);
    EXPECT_NEAR(slice_left(cracked.slices.front(), kXc), expected_x, 1e-9);
    for (std::size_t i = 1; i < cracked.slices.size(); ++i)
        EXPECT_EQ(cracked.slices[i].crack_water_force, 0.0);

    // Behind the crack the soil is gone: lighter than the uncracked mass.
    double cracked_weight = 0.0, whole_weight = 0.0;
    for (const Slice &s : cracked.slices)
        cracked_weight += s.weight;
    for (const Slice &s : g.generate_slices(kXc, kYc, kR, 30))
        whole_weight += s.weight;
    EXPECT_LT(cracked_weight, whole_weight);
}

TEST(ApplyTensionCrack, FixedDepthBeyondTheCrackIsLimitedToItsDepth) {
    const RegionGeometry g = simple_slope();
    const CrackedSlices cracked = apply_tension_crack(g, kXc, kYc, kR, 20, {{0, 6}, {20, 6}}, 25.0, 10.0);
    ASSERT_TRUE(cracked.placed);
    EXPECT_NEAR(cracked.slices.front().crack_water_force, 0.5 * 10.0 * 16.0, 1e-6);
}

TEST(ApplyTensionCrack, SecondCrossingEndsTheMassWithBackwardWater) {
    const RegionGeometry g = simple_slope();
    // The arc dips below y = -0.5 between x = 26 -/+ sqrt(24.75).
    const CrackedSlices cracked = apply_tension_crack(g, kXc, kYc, kR, 20, {{0, -0.5}, {50, -0.5}}, CrackWater{0.5, 0});
    ASSERT_TRUE(cracked.placed);
    const double first = kXc - std::sqrt(24.75), second = kXc + std::sqrt(24.75);
    EXPECT_NEAR(cracked.crack_x, first, 1e-9);
    EXPECT_NEAR(slice_right(cracked.slices.back(), kXc), second, 1e-6);
    EXPECT_GT(cracked.slices.front().crack_water_force, 0.0);
    // Half of the 0.5 m crack at the toe side: 0.25 m of water pushing back.
    EXPECT_NEAR(cracked.slices.back().crack_water_force, -0.5 * 9.807 * 0.25 * 0.25, 1e-6);
    EXPECT_NEAR(cracked.slices.back().crack_water_arm, kYc - (-0.5 + 0.25 / 3.0), 1e-6);
}

TEST(ApplyTensionCrack, TangentTouchPlacesTheCrackAtTheTouch) {
    const RegionGeometry g = simple_slope();
    const CrackedSlices cracked = apply_tension_crack(g, kXc, kYc, kR, 20, {{0, -1}, {50, -1}}, 0.0);
    ASSERT_TRUE(cracked.placed);
    EXPECT_NEAR(cracked.crack_x, 26.0, 1e-9);
    EXPECT_NEAR(cracked.crack_top_y, 2.0, 1e-9);
    EXPECT_NEAR(slice_left(cracked.slices.front(), kXc), 26.0, 1e-9);
}

TEST(ApplyTensionCrack, LinesThatNeverMeetTheCircle) {
    const RegionGeometry g = simple_slope();
    const std::size_t whole = g.generate_slices(kXc, kYc, kR, 20).size();

    const CrackedSlices above = apply_tension_crack(g, kXc, kYc, kR, 20, {{0, 30}, {50, 30}}, 1.0);
    EXPECT_FALSE(above.placed);
    EXPECT_EQ(above.slices.size(), whole);
    EXPECT_EQ(above.crack_x, 0.0);

    // Everywhere below the circle with the centre over the line: the whole mass is in the tension zone.
    EXPECT_THROW(apply_tension_crack(g, kXc, kYc, kR, 20, {{0, -20}, {50, -20}}, 1.0), CrackAboveError);
    try {
        apply_tension_crack(g, kXc, kYc, kR, 20, {{0, -20}, {50, -20}}, 1.0);
    } catch (const CrackAboveError &e) {
        EXPECT_STREQ(e.what(), "the slip surface lies above the tension crack line");
    }

    // Below the circle but away from the centre and never met: no crack.
    const CrackedSlices aside = apply_tension_crack(g, kXc, kYc, kR, 20, {{0, -20}, {3, -20}}, 1.0);
    EXPECT_FALSE(aside.placed);
    EXPECT_EQ(aside.slices.size(), whole);
}

// A crack line drawn along the ground is read by bisection: it must give what the walk from the line's start gives,
// to the bit, at its points and within 1e-12 of them, across a vertical step and a stretch of zero length, beyond
// its ends, walked either way, and on lines whose x doubles back (read by the walk itself); and its points within
// bounds of x must be those a filter keeps.
TEST(CrackLineHeights, AnswerAsTheWalkFromTheLinesStart) {
    std::vector<XY> along = geometry_test::surveyed_ground(200, 11u);
    for (XY &p : along)
        p.second -= 2.0;
    // A vertical step, and a point given twice.
    const std::size_t at = along.size() / 2;
    along.insert(along.begin() + static_cast<std::ptrdiff_t>(at), {along[at].first, along[at].second + 1.5});
    along.insert(along.begin() + static_cast<std::ptrdiff_t>(at / 2), along[at / 2]);
    const std::vector<XY> backwards(along.rbegin(), along.rend());
    struct Case {
        const char *name;
        std::vector<XY> line;
    };
    const Case cases[] = {
        {"along the ground", along},
        {"the same walked right to left", backwards},
        {"two points", {{5, 10}, {25, 8}}},
        {"doubling back", {{0, 10}, {20, 10}, {10, 6}, {30, 4}}},
        {"level everywhere", {{4, 7}, {4, 8}, {4, 9}}},
    };
    const auto same = [](const std::optional<double> &a, const std::optional<double> &b) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || std::memcmp(&*a, &*b, sizeof(double)) == 0;
    };
    int found = 0;
    int missing = 0;
    int kept_points = 0;
    for (const Case &c : cases) {
        const CrackLineHeights heights(c.line);
        std::vector<double> xs = {std::numeric_limits<double>::quiet_NaN(), -1e9, 1e9,
                                  -std::numeric_limits<double>::infinity()};
        for (std::size_t k = 0; k < c.line.size(); ++k) {
            const double x = c.line[k].first;
            for (const double d : {0.0, 0.5e-12, 1e-12, 1.5e-12, 3e-12, 1e-6})
                xs.insert(xs.end(), {x - d, x + d});
            if (k + 1 < c.line.size())
                xs.push_back(0.5 * (x + c.line[k + 1].first));
        }
        for (const double x : xs) {
            const std::optional<double> expected = crack_line_height_reference(c.line, x);
            EXPECT_TRUE(same(heights.at(x), expected)) << c.name << " at x = " << x;
            (expected ? found : missing) += 1;
        }
        // The run of points within x bounds holds every point the filter keeps (on a line that runs one way, only
        // those), and the extent is the filter's least and greatest x.
        const bool one_way = std::string(c.name) != "doubling back";
        double least = c.line.front().first, greatest = least;
        for (const XY &p : c.line) {
            least = std::min(least, p.first);
            greatest = std::max(greatest, p.first);
        }
        EXPECT_EQ(heights.x_extent(), std::make_pair(least, greatest)) << c.name;
        for (std::size_t i = 0; i + 1 < xs.size(); i += 3) {
            const double lo = xs[i];
            const double hi = xs[i + 1];
            const auto [first, last] = heights.points_within(lo, hi);
            for (std::size_t k = 0; k < c.line.size(); ++k) {
                const bool kept = lo <= c.line[k].first && c.line[k].first <= hi;
                const bool in_run = k >= first && k < last;
                if (kept || (one_way && !std::isnan(lo) && !std::isnan(hi)))
                    EXPECT_EQ(in_run, kept) << c.name << " point " << k << " within " << lo << " to " << hi;
                kept_points += kept;
            }
        }
    }
    EXPECT_GT(found, 1000);
    EXPECT_GT(missing, 20);
    EXPECT_GT(kept_points, 100);
}

// A crack line in many points along a slope places the crack of the same line in its two ends: the lookup reads
// each x from the segment under it.
TEST(ApplyTensionCrack, ALineInManyPointsPlacesTheCrackOfItsTwoEnds) {
    const RegionGeometry g = simple_slope();
    const auto y = [](double x) { return 1.0 + 0.1 * x; };
    std::vector<XY> many;
    for (int i = 0; i <= 400; ++i)
        many.emplace_back(0.05 * i, y(0.05 * i));
    const CrackedSlices long_line = apply_tension_crack(g, kXc, kYc, kR, 20, many, 1.0);
    const CrackedSlices short_line = apply_tension_crack(g, kXc, kYc, kR, 20, {{0, y(0)}, {20, y(20)}}, 1.0);
    ASSERT_TRUE(long_line.placed);
    EXPECT_NEAR(long_line.crack_x, short_line.crack_x, 1e-9);
    EXPECT_NEAR(long_line.crack_top_y, short_line.crack_top_y, 1e-9);
    EXPECT_NEAR(long_line.crack_bottom_y, short_line.crack_bottom_y, 1e-9);
    ASSERT_EQ(long_line.slices.size(), short_line.slices.size());
    for (std::size_t i = 0; i < long_line.slices.size(); ++i) {
        EXPECT_NEAR(long_line.slices[i].weight, short_line.slices[i].weight, 1e-6) << i;
        EXPECT_NEAR(long_line.slices[i].crack_water_force, short_line.slices[i].crack_water_force, 1e-6) << i;
    }
}

TEST(ApplyTensionCrack, RefusesOnePointLineBeforeAnythingElse) {
    const RegionGeometry g = simple_slope();
    try {
        // This circle misses the section, yet the crack line is reported first.
        apply_tension_crack(g, 100.0, 100.0, 1.0, 20, {{0, 6}}, 0.0);
        FAIL() << "expected std::invalid_argument";
    } catch (const TensionCrackError &) {
        FAIL() << "a bad crack line is plain bad input";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "apply_tension_crack: the crack line needs at least 2 points.");
    }
}

TEST(ApplyTensionCrack, RefusesCrackLinesAndWaterThatAreNotFinite) {
    const RegionGeometry g = simple_slope();
    const double inf = std::numeric_limits<double>::infinity();
    const auto message = [](const auto &call) {
        try {
            call();
        } catch (const std::invalid_argument &e) {
            return std::string(e.what());
        }
        return std::string("placed");
    };
    EXPECT_EQ(message([&] {
                  apply_tension_crack(g, kXc, kYc, kR, 20, {{0, 6}, {inf, 6}}, 0.0);
              }),
              "apply_tension_crack: a point of the crack line is not a pair of finite numbers.");
    // Before, std::min passed over a NaN depth and filled the crack to the top.
    EXPECT_EQ(message([&] {
                  apply_tension_crack(g, kXc, kYc, kR, 20, {{0, 6}, {20, 6}}, std::nan(""));
              }),
              "The water in the tension crack, nan m deep at a unit weight of 9.807 kN/m3, is not given in finite "
              "numbers.");
}

TEST(ApplyTensionCrack, CircleThatMissesTheGroundPassesItsOwnError) {
    const RegionGeometry g = simple_slope();
    EXPECT_THROW(apply_tension_crack(g, 25.0, 100.0, 5.0, 20, {{0, 6}, {20, 6}}, 0.0), SurfaceGeometryError);
}

// An engine other than the region geometry: its whole circle is sliced and trimmed at the crack.
TEST(ApplyTensionCrack, TrimsSlicesOfAnotherEngineAtTheCrack) {
    const SimpleCircularGeometry g(10.0, 30.0, 10.0, 0.0, 18.0, 10.0, 30.0);
    const std::vector<Slice> whole = g.generate_slices(kXc, kYc, kR, 10);
    ASSERT_EQ(whole.size(), 10u);
    const double crack_x = kXc - std::sqrt(kR * kR - 18.0 * 18.0);
    const CrackedSlices cracked = apply_tension_crack(g, kXc, kYc, kR, 10, {{0, 6}, {20, 6}}, 0.0);
    ASSERT_TRUE(cracked.placed);
    const Slice &first = cracked.slices.front();
    EXPECT_NEAR(slice_left(first, kXc), crack_x, 1e-9);
    // The straddling slice keeps its right edge and its weight per metre of width.
    std::size_t straddling = 0;
    while (slice_right(whole[straddling], kXc) <= crack_x)
        ++straddling;
    EXPECT_NEAR(slice_right(first, kXc), slice_right(whole[straddling], kXc), 1e-9);
    EXPECT_NEAR(first.weight / first.width, whole[straddling].weight / whole[straddling].width, 1e-9);
    EXPECT_NEAR(first.base_length, first.width / std::cos(first.alpha), 1e-12);
    EXPECT_EQ(cracked.slices.size(), whole.size() - straddling);
}

TEST(ApplyTensionCrack, RefusesACrackThatLeavesOneSlice) {
    const SimpleCircularGeometry g(10.0, 30.0, 10.0, 0.0, 18.0, 10.0, 30.0);
    // The crack line climbs through the arc near x = 31.6, inside the last of three 9.2 m slices.
    try {
        apply_tension_crack(g, kXc, kYc, kR, 3, {{30, -5}, {32, 0.5}, {50, 0.5}}, 0.0);
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument &e) {
        EXPECT_EQ(std::string(e.what()),
                  "apply_tension_crack: the crack line cuts away all but fewer than 2 slices of this trial circle; "
                  "nothing meaningful left to analyze. Move the crack line, or check the trial circle.");
    }
}

struct AngleCase {
    std::vector<double> alphas_deg;
    double angle_deg;
    int removed;
};

class CrackAngleRule : public ::testing::TestWithParam<AngleCase> {};

TEST_P(CrackAngleRule, RemovesSteepLeadingSlicesKeepingThree) {
    const AngleCase &c = GetParam();
    std::vector<Slice> slices;
    for (double a : c.alphas_deg) {
        Slice s;
        s.alpha = a * M_PI / 180.0;
        slices.push_back(s);
    }
    EXPECT_EQ(apply_tension_crack_angle(slices, c.angle_deg), c.removed);
    ASSERT_EQ(slices.size(), c.alphas_deg.size() - static_cast<std::size_t>(c.removed));
    if (!slices.empty()) {
        EXPECT_NEAR(slices.front().alpha, c.alphas_deg[c.removed] * M_PI / 180.0, 1e-15);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrackAngleRule,
                         ::testing::Values(AngleCase{{70, 60, 50, 30, 10}, 45, 2},
                                           AngleCase{{70, 60, 50, 40, 30, 10}, 45, 3},
                                           AngleCase{{70, 60, 50, 40}, 45, 1}, // never fewer than three
                                           AngleCase{{70, 60, 50}, 45, 0},     // three slices: nothing
                                           AngleCase{{70, 60, 50, 30}, 0, 0},  // rule off
                                           AngleCase{{30, 60, 50, 30, 10}, 45, 0}));

} // namespace
