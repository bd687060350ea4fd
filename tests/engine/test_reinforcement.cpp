#include "engine/core.h"
#include "engine/geometry_region.h"
#include "engine/reinforcement.h"

#include "tests/engine/test_geometry_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace slope_stability;
using XY = std::pair<double, double>;

using geometry_test::pile_row;
using geometry_test::simple_slope;

// Enters the crest near x = 5.3, lowest at (26, -1), leaves the flat ground at x = 33.
constexpr double kXc = 26.0, kYc = 24.0, kR = 25.0;
// Where the arc passes y = 5.
const double kCrossAt5 = kXc - std::sqrt(kR * kR - 19.0 * 19.0);

std::size_t slice_index_at(const std::vector<Slice> &slices, double axis_x, double x) {
    for (std::size_t k = 0; k < slices.size(); ++k) {
        const double mid = axis_x - slices[k].weight_arm;
        if (x >= mid - slices[k].width / 2 && x <= mid + slices[k].width / 2)
            return k;
    }
    ADD_FAILURE() << "no slice at x=" << x;
    return 0;
}

// Directions compare modulo a full turn.
void expect_direction(double actual, double expected) {
    EXPECT_NEAR(std::cos(actual), std::cos(expected), 1e-9) << actual << " vs " << expected;
    EXPECT_NEAR(std::sin(actual), std::sin(expected), 1e-9) << actual << " vs " << expected;
}

double total_fos_x(const std::vector<Slice> &slices) {
    double sum = 0.0;
    for (const Slice &s : slices)
        sum += s.reinforcement_fos_force * std::cos(s.reinforcement_fos_angle);
    return sum;
}

struct Section : ::testing::Test {
    RegionGeometry geometry = simple_slope();
    std::vector<Slice> slices = geometry.generate_slices(kXc, kYc, kR, 30);
};

TEST(ItoMatsuiPressure, PublishedValues) {
    // c-phi soil: the published plastic-deformation form.
    EXPECT_NEAR(ito_matsui_pressure(0.0, 2.0, 1.0, 10.0, 30.0, 18.0), 228.0101, 1e-3);
    // phi = 0: closed form, c D1 (3 ln 2 + tan(pi/8)) - 2 c + gamma z.
    EXPECT_NEAR(ito_matsui_pressure(0.0, 2.0, 1.0, 10.0, 0.0, 18.0), 29.873102, 1e-6);
    EXPECT_NEAR(ito_matsui_pressure(5.0, 2.0, 1.0, 10.0, 0.0, 18.0), 119.873102, 1e-6);
    // The c-phi form tends to the phi = 0 form.
    for (double z : {0.0, 5.0}) {
        EXPECT_NEAR(ito_matsui_pressure(z, 2.0, 1.0, 10.0, 1e-4, 18.0),
                    ito_matsui_pressure(z, 2.0, 1.0, 10.0, 0.0, 18.0), 1e-3);
    }
    // No gap narrowing (D2 = D1): nothing arches onto the piles, and nothing blows up.
    EXPECT_NEAR(ito_matsui_pressure(3.0, 2.0, 2.0, 10.0, 30.0, 18.0), 0.0, 1e-9);
    EXPECT_NEAR(ito_matsui_pressure(3.0, 2.0, 2.0, 10.0, 0.0, 18.0), 0.0, 1e-9);
}

TEST(ItoMatsuiPressure, RefusesGapsThatAreNoGaps) {
    struct Case {
        double D1, D2;
        const char *message;
    };
    const Case cases[] = {
        {2.0, 0.0,
         "ito_matsui_pressure: the clear gap D2 must be greater than zero (piles touching would give an infinite soil "
         "limit)."},
        {-2.0, -1.0,
         "ito_matsui_pressure: the clear gap D2 must be greater than zero (piles touching would give an infinite soil "
         "limit)."},
        {2.0, 2.5,
         "ito_matsui_pressure: the clear gap D2 cannot exceed the pile spacing D1 (D2 is D1 minus the pile "
         "diameter)."},
    };
    for (const Case &c : cases) {
        try {
            ito_matsui_pressure(1.0, c.D1, c.D2, 10.0, 30.0, 18.0);
            ADD_FAILURE() << "D1=" << c.D1 << " D2=" << c.D2 << " accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// A horizontal anchor at y = 5 whose head is on the slope face at (20, 5) and whose far end lies
// `beyond` metres past the slip surface.
Reinforcement anchor_at_5(double beyond) {
    Reinforcement r;
    r.x1 = kCrossAt5 - beyond;
    r.y1 = 5.0;
    r.x2 = 20.0;
    r.y2 = 5.0;
    r.bond_diameter = 0.1;
    r.bond_stress = 100.0;
    r.anchor_spacing = 2.0;
    return r;
}

// The same anchor without bond, one per metre of slope: it carries shear only.
Reinforcement shear_anchor_at_5() {
    Reinforcement r = anchor_at_5(5.0);
    r.bond_diameter = 0.0;
    r.bond_stress = 0.0;
    r.anchor_spacing = 1.0;
    return r;
}

struct CapacityCase {
    const char *name;
    int mode;
    double bond_length;
    double bond_factor;
    double tendon_area, tendon_fy, tendon_capacity;
    double capacity;
    double expected; // kN/m
};

class AnchorCapacity : public Section, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(AnchorCapacity, PullsBackAlongTheAnchorOnItsSlice) {
    const CapacityCase &c = GetParam();
    Reinforcement r = anchor_at_5(5.0);
    r.capacity_mode = c.mode;
    r.bond_length = c.bond_length;
    r.bond_factor = c.bond_factor;
    r.tendon_area = c.tendon_area;
    r.tendon_fy = c.tendon_fy;
    r.tendon_capacity = c.tendon_capacity;
    r.capacity = c.capacity;
    apply_reinforcements(slices, {r}, kXc, kYc, kR, &geometry);

    const std::size_t j = slice_index_at(slices, kXc, kCrossAt5);
    EXPECT_NEAR(slices[j].reinforcement_fos_force, c.expected, 1e-9);
    expect_direction(slices[j].reinforcement_fos_angle, M_PI); // toward -x, out of the mass
    EXPECT_NEAR(slices[j].reinforcement_fos_arm, kYc - 5.0, 1e-9);
    for (std::size_t k = 0; k < slices.size(); ++k) {
        if (k != j) {
            EXPECT_EQ(slices[k].reinforcement_fos_force, 0.0);
        }
        EXPECT_EQ(slices[k].reinforcement_force, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnchorCapacity,
    ::testing::Values(
        // pi x 0.1 x 3 x 100 / 2
        CapacityCase{"BondLimitedToBondLength", 1, 3.0, 1.0, 0, 0, 0, 0, M_PI * 0.1 * 3.0 * 100.0 / 2.0},
        CapacityCase{"BondOverAvailableLength", 1, 0.0, 1.0, 0, 0, 0, 0, M_PI * 0.1 * 5.0 * 100.0 / 2.0},
        CapacityCase{"BondFactor", 1, 3.0, 2.0, 0, 0, 0, 0, M_PI * 0.1 * 3.0 * 100.0},
        CapacityCase{"NonPositiveBondFactorReadsAsOne", 1, 3.0, -1.0, 0, 0, 0, 0, M_PI * 0.1 * 3.0 * 100.0 / 2.0},
        CapacityCase{"SteelAboveBond", 1, 3.0, 1.0, 0.001, 500000.0, 0, 0, M_PI * 0.1 * 3.0 * 100.0 / 2.0},
        CapacityCase{"TendonCapacityLimitsBond", 1, 3.0, 1.0, 0, 0, 60.0, 0, 30.0},
        CapacityCase{"SteelTakesPrecedenceOverTendonCapacity", 1, 3.0, 1.0, 0.0001, 400000.0, 60.0, 0, 20.0},
        CapacityCase{"BondStrip", 2, 3.0, 1.0, 0, 0, 0, 0, 3.0 * 100.0 / 2.0},
        CapacityCase{"Direct", 0, 0, 1.0, 0, 0, 0, 80.0, 80.0},
        CapacityCase{"UnknownModeIsDirect", 9, 0, 1.0, 0, 0, 0, 80.0, 80.0}),
    [](const ::testing::TestParamInfo<CapacityCase> &info) { return std::string(info.param.name); });

TEST_F(Section, BondEndingOnTheSurfaceHasNoBondLength) {
    // From inside the mass to just past the slip surface: nothing to bond in.
    Reinforcement r;
    r.x1 = 15.0;
    r.y1 = 5.0;
    r.x2 = kCrossAt5 - 1e-6;
    r.y2 = 5.0;
    r.capacity_mode = capacity_bond;
    r.bond_diameter = 0.1;
    r.bond_stress = 100.0;
    r.anchor_spacing = 2.0;

    std::vector<Slice> without_tendon = slices;
    apply_reinforcements(without_tendon, {r}, kXc, kYc, kR, &geometry);
    for (const Slice &s : without_tendon)
        EXPECT_EQ(s.reinforcement_fos_force, 0.0);

    r.tendon_capacity = 40.0;
    apply_reinforcements(slices, {r}, kXc, kYc, kR, &geometry);
    EXPECT_NEAR(slices[slice_index_at(slices, kXc, kCrossAt5)].reinforcement_fos_force, 20.0, 1e-9);
}

TEST_F(Section, PileShearActsAlongTheChordAndCountsAsFixedAlongSurfaceForce) {
    Reinforcement pile = pile_row(15.0, 7.5, capacity_pile_shear);
    pile.pile_shear_capacity = 200.0;
    pile.fos_dependent = false;
    apply_reinforcements(slices, {pile}, kXc, kYc, kR, &geometry);

    const std::size_t j = slice_index_at(slices, kXc, 15.0);
    const Slice &s = slices[j];
    EXPECT_NEAR(s.reinforcement_force, 100.0, 1e-9);
    EXPECT_NEAR(s.reinforcement_angle, M_PI - s.alpha, 1e-9); // up the chord, against the sliding
    EXPECT_NEAR(s.reinforcement_arm, s.shear_arm, 1e-9);      // about the chord's midpoint
    EXPECT_NEAR(s.extra_vertical_force, 100.0 * std::sin(s.alpha), 1e-9);
    EXPECT_NEAR(s.extra_horizontal_force, -100.0 * std::cos(s.alpha), 1e-9);
    EXPECT_EQ(s.reinforcement_fos_force, 0.0);
}

TEST(PileShearOnPolyline, ActsAlongTheSurfaceTangent) {
    const RegionGeometry geometry = simple_slope();
    const std::vector<XY> surface{{5, 10}, {15, 0}, {25, -1}, {34, 0}};
    std::vector<Slice> slices = geometry.generate_slices_on_polyline(surface, 20.0, 30.0, 20);
    Reinforcement pile = pile_row(20.0, 5.0, capacity_pile_shear);
    pile.pile_shear_capacity = 200.0;
    pile.shear_reduction = 2.0;
    apply_reinforcements(slices, {pile}, polyline_shape(surface, 20.0, 30.0), &geometry);
    const Slice &s = slices[slice_index_at(slices, 20.0, 20.0)];
    EXPECT_NEAR(s.reinforcement_fos_force, 50.0, 1e-9);
    EXPECT_NEAR(s.reinforcement_fos_angle, std::atan2(1.0, -10.0), 1e-12);
    // Acting at (20, -0.5) about the axis (20, 30).
    EXPECT_NEAR(s.reinforcement_fos_arm, 30.5 * 10.0 / std::sqrt(101.0), 1e-9);
    EXPECT_EQ(s.extra_vertical_force, 0.0);
}

TEST_F(Section, AnchorPullingAlongTheSlidingStillPullsAlongItsAxis) {
    // Crosses the arc at y = -0.5 on both sides of its lowest point.
    const double half = std::sqrt(kR * kR - 24.5 * 24.5);
    Reinforcement r;
    r.x1 = 19.0;
    r.y1 = -0.5;
    r.x2 = 34.0;
    r.y2 = -0.5;
    r.capacity_mode = capacity_bond;
    r.bond_diameter = 0.1;
    r.bond_stress = 100.0;
    r.shear_capacity = 10.0;
    apply_reinforcements(slices, {r}, kXc, kYc, kR, &geometry);

    // Entry side: bond over the 2 m from end 1 to the crossing, pulling toward -x, plus the shear.
    const Slice &first = slices[slice_index_at(slices, kXc, kXc - half)];
    const double entry_bond = M_PI * 0.1 * (kXc - half - 19.0) * 100.0;
    const double fx = first.reinforcement_fos_force * std::cos(first.reinforcement_fos_angle);
    EXPECT_NEAR(fx, -entry_bond - 10.0 * std::cos(first.alpha), 1e-9);
    // Exit side: the bond beyond the crossing pulls toward +x, along the sliding, beside the shear
    // up the chord; its moment about the centre drives.
    const Slice &second = slices[slice_index_at(slices, kXc, kXc + half)];
    const double exit_bond = M_PI * 0.1 * (34.0 - kXc - half) * 100.0;
    const double sx = second.reinforcement_fos_force * std::cos(second.reinforcement_fos_angle);
    const double sy = second.reinforcement_fos_force * std::sin(second.reinforcement_fos_angle);
    EXPECT_NEAR(sx, exit_bond - 10.0 * std::cos(second.alpha), 1e-9);
    EXPECT_NEAR(sy, 10.0 * std::sin(second.alpha), 1e-9);
    const double arm_of_pull = -(kYc + 0.5); // the pull's line lies 24.5 m below the centre
    const double arm_of_shear = second.shear_arm;
    EXPECT_NEAR(second.reinforcement_fos_force * second.reinforcement_fos_arm,
                exit_bond * arm_of_pull + 10.0 * arm_of_shear, 1e-6);
}

TEST_F(Section, FixedAnchorsPullingAlongTheSlidingAreNamed) {
    // Through the mass at y = -0.5: at its exit crossing the far end pulls toward +x, with the sliding.
    Reinforcement through;
    through.x1 = 19.0;
    through.y1 = -0.5;
    through.x2 = 34.0;
    through.y2 = -0.5;
    through.capacity = 50.0;
    through.fos_dependent = false;
    Reinforcement holding = anchor_at_5(5.0); // pulls toward -x, against the sliding
    holding.capacity = 50.0;
    holding.fos_dependent = false;
    Reinforcement dependent = through;
    dependent.fos_dependent = true;
    Reinforcement pile = pile_row(20.0, 5.0, capacity_pile_shear);
    pile.pile_shear_capacity = 200.0;
    pile.fos_dependent = false;
    Reinforcement unloaded = through; // no capacity: no pull at all
    unloaded.capacity = 0.0;
    const std::vector<std::size_t> named = fixed_anchors_pulling_along_sliding(
        slices, {holding, through, dependent, pile, unloaded}, circular_shape(kXc, kYc, kR), &geometry);
    EXPECT_EQ(named, std::vector<std::size_t>{1});
}

// An anchor crossing the circle at one point, turned there through the right angle to the slip
// surface in steps of 0.1 degree: its pull has no part along the sliding at the right angle and a
// small one either side, so the F.S. moves by little from step to step. A pull dropped whole once it
// leans along the sliding made the F.S. jump there.
TEST(AnchorAngle, TurningThroughTheNormalChangesTheFsSmoothly) {
    const RegionGeometry geometry = simple_slope();
    // On the arc below the upper slope face, 5.7 m under the ground.
    const double px = 12.0, py = kYc - std::sqrt(kR * kR - 14.0 * 14.0);
    const double normal = std::atan2(py - kYc, px - kXc); // outward, into the ground that stays
    for (const bool fos_dependent : {false, true}) {
        for (const Method method : {Method::bishop, Method::spencer}) {
            double previous = 0.0;
            for (int step = -50; step <= 50; ++step) {
                const double turn = normal + step * 0.1 * M_PI / 180.0;
                Reinforcement anchor;
                anchor.x1 = px - 3.0 * std::cos(turn); // head inside the mass
                anchor.y1 = py - 3.0 * std::sin(turn);
                anchor.x2 = px + 5.0 * std::cos(turn); // far end in the ground that stays
                anchor.y2 = py + 5.0 * std::sin(turn);
                anchor.capacity = 300.0;
                anchor.fos_dependent = fos_dependent;
                std::vector<Slice> slices = geometry.generate_slices(kXc, kYc, kR, 30);
                apply_reinforcements(slices, {anchor}, kXc, kYc, kR, &geometry);
                const double fs = analyze_slope(slices, method, AnalyzeOptions{}).fs;
                ASSERT_TRUE(std::isfinite(fs)) << "step " << step;
                if (step > -50)
                    EXPECT_LT(std::abs(fs / previous - 1.0), 0.01)
                        << (fos_dependent ? "F-of-S dependent" : "fixed") << ", method " << int(method) << ", step "
                        << step << ": " << previous << " -> " << fs;
                previous = fs;
            }
        }
    }
}

TEST_F(Section, DistributedPulloutSpreadsTheBondOverTheSlicesItCrosses) {
    Reinforcement r = anchor_at_5(5.0);
    r.capacity_mode = capacity_bond;
    r.bond_length = 3.0;
    r.distribute_pullout = true;
    apply_reinforcements(slices, {r}, kXc, kYc, kR, &geometry);
    const double total = M_PI * 0.1 * 3.0 * 100.0 / 2.0;
    EXPECT_NEAR(total_fos_x(slices), -total, 1e-9);
    int loaded = 0;
    for (const Slice &s : slices)
        loaded += s.reinforcement_fos_force > 0.0;
    EXPECT_GT(loaded, 2);
    EXPECT_LT(slices[slice_index_at(slices, kXc, kCrossAt5)].reinforcement_fos_force, total / 2);
}

TEST_F(Section, SpreadShearSharesTheShearAmongSlices) {
    Reinforcement r = shear_anchor_at_5();
    r.shear_capacity = 64.0;
    r.spread_shear = true;
    apply_reinforcements(slices, {r}, kXc, kYc, kR, &geometry);
    double sum = 0.0;
    int loaded = 0;
    for (const Slice &s : slices) {
        sum += s.reinforcement_fos_force; // each slice's shares all follow its own chord
        loaded += s.reinforcement_fos_force > 0.0;
    }
    EXPECT_NEAR(sum, 64.0, 1e-9);
    EXPECT_GT(loaded, 2);
}

struct BlendCase {
    double blend;
    double along_surface_share; // 1: along the chord, 0: along the element
    bool fixed_parts;           // a fixed unblended shear also counts as extra forces
};

class ShearBlend : public Section, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(ShearBlend, TurnsTheShearBetweenElementAndSurface) {
    Reinforcement r = shear_anchor_at_5();
    r.shear_capacity = 30.0;
    r.shear_reduction = 2.0;
    r.shear_direction_blend = GetParam().blend;
    r.fos_dependent = false;
    apply_reinforcements(slices, {r}, kXc, kYc, kR, &geometry);
    const Slice &s = slices[slice_index_at(slices, kXc, kCrossAt5)];
    EXPECT_NEAR(s.reinforcement_force, 15.0, 1e-9);
    // Element axis turned toward the surface direction is -x (angle pi); the chord is pi - alpha.
    expect_direction(s.reinforcement_angle, M_PI - GetParam().along_surface_share * s.alpha);
    if (GetParam().fixed_parts) {
        EXPECT_NEAR(s.extra_horizontal_force, -15.0 * std::cos(s.alpha), 1e-9);
        EXPECT_NEAR(s.extra_vertical_force, 15.0 * std::sin(s.alpha), 1e-9);
    } else {
        EXPECT_EQ(s.extra_horizontal_force, 0.0);
        EXPECT_EQ(s.extra_vertical_force, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Blends, ShearBlend,
                         ::testing::Values(BlendCase{1.0, 1.0, true}, BlendCase{0.0, 0.0, false},
                                           BlendCase{0.5, 0.5, false}, BlendCase{1.5, 1.0, true},
                                           BlendCase{-1.0, 1.0, true}));

Reinforcement ito_pile() {
    Reinforcement pile = pile_row(15.0, 7.5, capacity_ito_matsui);
    pile.ito_D2 = 1.0;
    pile.ito_c = 10.0;
    pile.ito_phi_deg = 30.0;
    pile.ito_gamma = 18.0;
    return pile;
}

TEST_F(Section, ItoMatsuiPileTakesThePressureOverItsLengthInTheMass) {
    std::vector<Slice> uncapped = slices;
    apply_reinforcements(uncapped, {ito_pile()}, kXc, kYc, kR, &geometry);
    const std::size_t j = slice_index_at(slices, kXc, 15.0);
    const Slice &s = uncapped[j];
    // The pile meets the slice's chord: its length in the mass runs from there to the ground (7.5).
    const double mid = kXc - s.weight_arm;
    const double y_left = kYc - std::sqrt(kR * kR - std::pow(mid - s.width / 2 - kXc, 2));
    const double y_right = kYc - std::sqrt(kR * kR - std::pow(mid + s.width / 2 - kXc, 2));
    const double y_cross = y_left + (15.0 - (mid - s.width / 2)) / s.width * (y_right - y_left);
    const double h = 7.5 - y_cross;
    const double expected = 0.5 * (228.0101085 + ito_matsui_pressure(h, 2.0, 1.0, 10.0, 30.0, 18.0)) * h / 2.0;
    EXPECT_NEAR(s.reinforcement_fos_force, expected, 1e-5);
    EXPECT_NEAR(s.reinforcement_fos_angle, M_PI - s.alpha, 1e-9);

    Reinforcement capped = ito_pile();
    capped.pile_shear_capacity = 100.0;
    apply_reinforcements(slices, {capped}, kXc, kYc, kR, &geometry);
    EXPECT_NEAR(slices[j].reinforcement_fos_force, 50.0, 1e-9);
}

TEST_F(Section, ItoMatsuiWithoutGroundOrWithBadGap) {
    // Without an engine there is no ground to measure the pile in the mass against.
    std::vector<Slice> no_engine = slices;
    apply_reinforcements(no_engine, {ito_pile()}, kXc, kYc, kR, nullptr);
    for (const Slice &s : no_engine)
        EXPECT_EQ(s.reinforcement_fos_force, 0.0);

    // A pile row with no gap reaching into the mass is refused, and the slices stay as they were.
    Reinforcement touching = ito_pile();
    touching.ito_D2 = 0.0;
    Reinforcement anchor = anchor_at_5(5.0);
    anchor.capacity = 50.0;
    EXPECT_THROW(apply_reinforcements(slices, {anchor, touching}, kXc, kYc, kR, &geometry), std::invalid_argument);
    for (std::size_t k = 0; k < slices.size(); ++k)
        EXPECT_EQ(slices[k].reinforcement_fos_force, 0.0);
}

TEST_F(Section, ElementsAwayFromTheSurfaceLeaveTheSlicesAlone) {
    Reinforcement r;
    r.x1 = 40.0;
    r.y1 = -1.0;
    r.x2 = 45.0;
    r.y2 = -2.0;
    r.capacity = 100.0;
    r.shear_capacity = 10.0;
    apply_reinforcements(slices, {r}, kXc, kYc, kR, &geometry);
    for (std::size_t k = 0; k < slices.size(); ++k) {
        EXPECT_EQ(slices[k].reinforcement_fos_force, 0.0);
        EXPECT_EQ(slices[k].reinforcement_force, 0.0);
    }
    std::vector<Slice> none;
    apply_reinforcements(none, {r}, kXc, kYc, kR, &geometry);
    EXPECT_TRUE(none.empty());
}

} // namespace
