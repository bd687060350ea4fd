// Interslice forces, the F solvers and the general limit equilibrium search (Spencer, Morgenstern-Price).
#include "engine/core.h"
#include "engine/core_internal.h"
#include "engine/core_interslice.h"
#include "engine/gle_fast.h"
#include "tests/engine/test_core_slope.h"
#include "tests/engine/test_jump_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace slope_stability;
using test_slope::kPi;

constexpr IntersliceScheme kSolved = IntersliceScheme::SolvedFarShear;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The realistic set: 30 slices of a circle through the slope, with pore pressure, a crest load and kh.
std::vector<Slice> realistic_circle() {
    return test_slope::circle_slices(14.0, 26.0, 25.0, 30);
}

// The same circle with every other kind of load the methods read: reinforcement (both kinds), crack water
// on the first slice and ponded water at the toe.
std::vector<Slice> loaded_circle() {
    std::vector<Slice> slices = realistic_circle();
    Slice &first = slices.front();
    first.crack_water_force = 12.0;
    first.crack_water_arm = 14.0;
    for (std::size_t i = 8; i < 12; ++i) {
        slices[i].reinforcement_force = 20.0;
        slices[i].reinforcement_angle = 0.2;
        slices[i].reinforcement_arm = 9.0;
        slices[i].reinforcement_fos_force = 15.0;
        slices[i].reinforcement_fos_angle = -0.1;
        slices[i].reinforcement_fos_arm = 11.0;
    }
    Slice &toe = slices.back();
    toe.ponded_thrust = -4.0;
    toe.ponded_moment = 30.0;
    return slices;
}

std::vector<Slice> polyline(double xa, double ya) {
    return test_slope::polyline_slices({{2.0, 10.0}, {8.0, 3.0}, {26.0, -1.0}, {36.0, 0.0}}, 34, xa, ya);
}

// ---- Interslice forces and line of thrust ----

TEST(CoreInterslice, AtLambdaZeroTheSchemesAgreeAndShearsVanish) {
    const std::vector<Slice> slices = realistic_circle();
    const std::vector<double> seeds(slices.size() + 1, 50.0);
    const IntersliceForces zero = compute_interslice_forces(slices, 1.5, 0.0, f_half_sine, 0.1, 0.0,
                                                            IntersliceScheme::ZeroFarShear, nullptr, 0.0);
    const IntersliceForces solved =
        compute_interslice_forces(slices, 1.5, 0.0, f_half_sine, 0.1, 0.0, kSolved, nullptr, 0.0);
    const IntersliceForces seeded = compute_interslice_forces(slices, 1.5, 0.0, f_half_sine, 0.1, 0.0,
                                                              IntersliceScheme::SeededFarShear, &seeds, 0.0);
    ASSERT_EQ(zero.E.size(), slices.size() + 1);
    EXPECT_EQ(zero.E.front(), 0.0);
    for (std::size_t i = 0; i < zero.E.size(); ++i) {
        EXPECT_EQ(zero.X[i], 0.0);
        EXPECT_EQ(solved.X[i], 0.0);
        EXPECT_NEAR(solved.E[i], zero.E[i], 1e-9);
        // The seeded scheme takes the seed as the far-side shear in N, so its E differs; its X stay 0.
        EXPECT_EQ(seeded.X[i], 0.0);
    }
}

TEST(CoreInterslice, SolvedFarShearSatisfiesEverySliceExactly) {
    const std::vector<Slice> slices = loaded_circle();
    const double F = 1.7;
    const double lambda = 0.3;
    const IntersliceForces forces =
        compute_interslice_forces(slices, F, lambda, f_half_sine, 0.1, 0.02, kSolved, nullptr, 0.0);
    double width = 0.0;
    for (const Slice &s : slices)
        width += s.width;
    double x_right = 0.0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const Slice &s = slices[i];
        x_right += s.width;
        EXPECT_NEAR(forces.X[i + 1], lambda * f_half_sine(x_right / width) * forces.E[i + 1], 1e-9);
        // Horizontal balance of the slice with N taken at its own two shears.
        const double N = compute_N(s, F, forces.X[i], forces.X[i + 1], 0.1, 0.02, 0.0);
        const double S = (s.cohesion * s.base_length + (N - s.pore_pressure * s.base_length) * std::tan(s.phi)) / F;
        const double horizontal = forces.E[i] - forces.E[i + 1] + S * std::cos(s.alpha) - N * std::sin(s.alpha) -
                                  0.1 * s.weight + s.surface_load * std::cos(s.load_angle) - s.crack_water_force -
                                  s.ponded_thrust -
                                  s.reinforcement_fos_force * std::cos(s.reinforcement_fos_angle) / F -
                                  s.reinforcement_force * std::cos(s.reinforcement_angle);
        EXPECT_NEAR(horizontal, 0.0, 1e-8) << "slice " << i;
    }
}

TEST(CoreInterslice, SeedsShorterThanTheBoundariesCountAsZero) {
    const std::vector<Slice> slices = realistic_circle();
    std::vector<double> full(slices.size() + 1, 0.0);
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i] = 3.0 * static_cast<double>(i);
    std::vector<double> shorter(full.begin(), full.begin() + 10);
    std::vector<double> padded = shorter;
    padded.resize(full.size(), 0.0);
    const auto seeded = [&](const std::vector<double> &seeds) {
        return compute_interslice_forces(slices, 1.6, 0.2, f_constant, 0.0, 0.0, IntersliceScheme::SeededFarShear,
                                         &seeds, 0.0);
    };
    EXPECT_EQ(seeded(shorter).E, seeded(padded).E);
    EXPECT_NE(seeded(full).E, seeded(padded).E);
}

TEST(CoreInterslice, ZeroTotalWidthSpacesTheFunctionByCount) {
    std::vector<Slice> slices = realistic_circle();
    slices.resize(4);
    for (Slice &s : slices)
        s.width = 0.0;
    std::vector<double> asked;
    const std::function<double(double)> record = [&asked](double x) {
        asked.push_back(x);
        return 1.0;
    };
    compute_interslice_forces(slices, 1.5, 0.1, record, 0.0, 0.0, kSolved, nullptr, 0.0);
    EXPECT_EQ(asked, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

TEST(CoreLineOfThrust, OneSliceClosesOnItsOwnMoment) {
    Slice s = realistic_circle()[12];
    s.surface_load = 5.0;
    s.load_arm = 2.0;
    const double F = 1.3;
    const LineOfThrust line = line_of_thrust({s}, F, 0.0, f_constant, 0.1, 0.0, 0.01, kSolved, 0.0);
    ASSERT_EQ(line.arm.size(), 2u);
    EXPECT_TRUE(std::isnan(line.arm[0]) && std::isnan(line.arm[1]));
    const double N = compute_N(s, F, 0.0, 0.0, 0.1, 0.0, 0.0);
    const double e = s.shear_arm * std::cos(s.alpha) - s.half_height;
    const double own =
        0.1 * s.weight * e + s.weight * s.weight_arm + s.surface_load * s.load_arm -
        (s.cohesion * s.base_length + (N - s.pore_pressure * s.base_length) * std::tan(s.phi)) * s.shear_arm / F;
    EXPECT_NEAR(line.closing_moment, own, 1e-9);
    EXPECT_NEAR(line.moment_scale, std::fabs(own), 1e-9);
}

TEST(CoreLineOfThrust, SmallNormalForcesGetNoArm) {
    const std::vector<Slice> slices = realistic_circle();
    const LineOfThrust line = line_of_thrust(slices, 1.9, 0.3, f_constant, 0.1, 0.0, 0.2, kSolved, 0.0);
    double largest = 0.0;
    for (double e : line.E)
        largest = std::max(largest, std::fabs(e));
    int with_arm = 0;
    int without = 0;
    for (std::size_t i = 1; i + 1 < line.E.size(); ++i) {
        const bool small = std::fabs(line.E[i]) < 0.2 * largest;
        EXPECT_EQ(std::isnan(line.arm[i]), small) << "boundary " << i;
        (small ? without : with_arm) += 1;
    }
    EXPECT_GT(with_arm, 0);
    EXPECT_GT(without, 0);
    EXPECT_TRUE(std::isnan(line.arm.front()) && std::isnan(line.arm.back()));
    EXPECT_TRUE(line_of_thrust({}, 1.5, 0.0, f_constant, 0.0, 0.0, 0.01, kSolved, 0.0).arm.empty());
}

// ---- F solvers ----

TEST(CoreSolvers, EquationsHoldAtTheSolvedF) {
    const std::vector<Slice> slices = loaded_circle();
    for (Mode mode : {Mode::moment, Mode::force}) {
        const double F = solve_F_implicit(slices, 0.2, f_half_sine, mode, 0.1, 0.0, 1.5, 1e-9, 500, 0.5, kSolved, 0.0);
        const Sides sides = equilibrium_sides(slices, F, 0.2, f_half_sine, mode, 0.1, 0.0, kSolved, nullptr, 0.0);
        EXPECT_NEAR(sides.resisting / sides.driving, F, 1e-7);
        if (mode == Mode::force) {
            // The force equation is the closure of the interslice recursion at the far end.
            const IntersliceForces forces =
                compute_interslice_forces(slices, F, 0.2, f_half_sine, 0.1, 0.0, kSolved, nullptr, 0.0);
            EXPECT_NEAR(forces.E.back(), sides.resisting / F - sides.driving, 1e-8);
            EXPECT_NEAR(forces.E.back(), 0.0, 1e-5);
        }
    }
}

// A purely cohesive slice: F_new does not depend on F, so the answer is known exactly.
std::vector<Slice> cohesive_slice(double F) {
    Slice s;
    s.weight = 100.0;
    s.alpha = 0.5;
    s.base_length = 2.0;
    s.fill_b_from_beta();
    s.shear_arm = 10.0;
    s.weight_arm = 10.0 * std::sin(0.5);
    s.cohesion = F * s.weight * s.weight_arm / (s.base_length * s.shear_arm);
    s.circular = true;
    return {s};
}

TEST(CoreSolvers, DistrustedDampedResultIsFoundAgainByBisection) {
    // The damped iteration reaches 4 from a start of 1, a ratio the solver does not trust; the bisection around
    // the start brackets the same root.
    const double F = solve_F_implicit(cohesive_slice(4.0), 0.0, f_constant, Mode::moment, 0.0, 0.0, 1.0, 1e-6, 500, 0.5,
                                      kSolved, 0.0);
    EXPECT_NEAR(F, 4.0, 1e-6);
    EXPECT_NEAR(
        solve_F_bisection(cohesive_slice(4.0), 0.0, f_constant, Mode::moment, 0.0, 0.0, 1e-6, 1.0, kSolved, 0.0, true),
        4.0, 1e-6);
}

// Two roots, one either side of the hint, each met by its walk at the first step: the two far ends lie equally far
// from the hint, and the upper bracket is the one bisected. In floating point the lower walk's end comes out nearer
// (the rounding of 1.0007 -/+ 0.08), which must not decide it. The slice's F_new is concave in F (pore pressure,
// a steep base), tuned so that F_new - F peaks just above 0 at the hint.
TEST(CoreSolvers, BisectionTakesTheUpperBracketOnATie) {
    Slice s;
    s.weight = 100.0;
    s.alpha = 0.8;
    s.base_length = 2.0;
    s.fill_b_from_beta();
    s.cohesion = 5.0;
    s.phi = 0.6;
    s.pore_pressure = 20.0;
    s.shear_arm = 10.0;
    s.weight_arm = 1.958373400157143;
    s.reinforcement_fos_force = 1.0;
    s.reinforcement_fos_arm = -278.11713140340834;
    s.circular = true;
    const double hint = 1.0007;
    ASSERT_LT(hint - (hint - 0.08), (hint + 0.08) - hint);
    for (bool validate : {false, true})
        EXPECT_NEAR(solve_F_bisection({s}, 0.0, f_constant, Mode::moment, 0.0, 0.0, 1e-9, hint, kSolved, 0.0, validate),
                    1.0514191638727284, 1e-6)
            << "validate " << validate;
}

TEST(CoreSolvers, BisectionWithoutSignChangeSaysSo) {
    // F_new = 40 everywhere: the residual stays positive over the whole walk (F up to 30).
    try {
        solve_F_bisection(cohesive_slice(40.0), 0.0, f_constant, Mode::moment, 0.0, 0.0, 1e-6, 1.5, kSolved, 0.0,
                          false);
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "no sign change found near F_hint=1.500000 in either direction; this likely "
                                         "indicates a genuinely degenerate geometry rather than a numerical "
                                         "robustness issue.");
    }
    // An F_new above 50 is unusable, so the layered solver gives up with its own message.
    try {
        solve_F_implicit(cohesive_slice(60.0), 0.25, f_constant, Mode::force, 0.0, 0.0, 1.5, 1e-6, 5, 0.5, kSolved,
                         0.0);
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "solve_F_implicit did not converge (mode=force, lambda=0.250000) even after a "
                                         "bisection fallback and alternate damped-iteration retries.");
    }
}

TEST(CoreSolvers, DegenerateDenominatorEndsTheSolve) {
    std::vector<Slice> slices = cohesive_slice(2.0);
    slices[0].weight = 0.0;
    EXPECT_THROW(solve_F_implicit(slices, 0.0, f_constant, Mode::moment, 0.0, 0.0, 1.5, 1e-6, 500, 0.5, kSolved, 0.0),
                 std::domain_error);
}

// ---- General limit equilibrium ----

struct GLECase {
    const char *name;
    std::vector<Slice> (*slices)();
    bool spencer;
    double kh;
};

class CoreGLESelfConsistency : public ::testing::TestWithParam<GLECase> {};

// At the solution both equilibrium equations hold, the interslice forces close at the far end and the line of
// thrust closes the moments.
TEST_P(CoreGLESelfConsistency, BothEquationsHoldAtTheSolution) {
    const GLECase &c = GetParam();
    const std::vector<Slice> slices = c.slices();
    ASSERT_GE(slices.size(), 20u);
    const auto f = c.spencer ? f_constant : f_half_sine;
    std::vector<GLETracePoint> trace;
    const GLESolution solution =
        find_GLE_solution(slices, f, c.kh, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, &trace);
    const double F = solution.fs;
    ASSERT_TRUE(std::isfinite(F));
    EXPECT_GT(F, 1.0);
    EXPECT_LT(F, 3.0);
    for (Mode mode : {Mode::moment, Mode::force}) {
        const Sides sides = equilibrium_sides(slices, F, solution.lambda, f, mode, c.kh, 0.0, kSolved, nullptr, 0.0);
        EXPECT_NEAR(sides.resisting / sides.driving, F, 0.001 * F) << (mode == Mode::moment ? "moment" : "force");
    }
    const LineOfThrust line = line_of_thrust(slices, F, solution.lambda, f, c.kh, 0.0, 0.01, kSolved, 0.0);
    double largest = 0.0;
    for (double e : line.E)
        largest = std::max(largest, std::fabs(e));
    EXPECT_LT(std::fabs(line.E.back()), 1e-3 * largest);
    EXPECT_LT(std::fabs(line.closing_moment), 1e-3 * line.moment_scale);
    // The trace only watches: the same search without it gives the same answer.
    const GLESolution untraced =
        find_GLE_solution(slices, f, c.kh, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, nullptr);
    EXPECT_EQ(untraced.fs, solution.fs);
    EXPECT_EQ(untraced.lambda, solution.lambda);
    EXPECT_FALSE(trace.empty());
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const GLETracePoint &p) { return p.reseeded; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreGLESelfConsistency,
                         ::testing::Values(GLECase{"SpencerCircle", realistic_circle, true, 0.1},
                                           GLECase{"MorgensternPriceCircle", realistic_circle, false, 0.1},
                                           GLECase{"SpencerAllLoads", loaded_circle, true, 0.05},
                                           GLECase{"MorgensternPriceAllLoads", loaded_circle, false, 0.05},
                                           GLECase{"SpencerPolyline", [] { return polyline(16.0, 22.0); }, true, 0.1},
                                           GLECase{"MorgensternPricePolyline", [] { return polyline(16.0, 22.0); },
                                                   false, 0.0}),
                         [](const ::testing::TestParamInfo<GLECase> &info) { return std::string(info.param.name); });

// The circle without the crest load, every weight acting at its base middle: Spencer's moment sum assumes every
// force of a slice passes through the middle of its base on the circle.
std::vector<Slice> unloaded_circle_on_its_base_middles() {
    test_slope::SlopeCase no_load;
    no_load.load_q = 0.0;
    std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 30, no_load);
    for (Slice &s : slices)
        s.weight_arm = s.shear_arm * std::sin(s.alpha);
    return slices;
}

// Spencer's own formulation: the resultant Q of the interslice forces on each slice, inclined at theta, with
// sum Q = 0 (force) and sum Q R cos(alpha - theta) = 0 (moment about the centre of a circle).
double spencer_q_root(const std::vector<Slice> &slices, double theta, bool moment) {
    const auto sum = [&](double F) {
        double total = 0.0;
        for (const Slice &s : slices) {
            const double a = s.alpha;
            const double t = std::tan(s.phi);
            const double numerator = s.cohesion * s.base_length / F +
                                     t / F * (s.weight * std::cos(a) - s.pore_pressure * s.base_length) -
                                     s.weight * std::sin(a);
            const double Q = numerator / (std::cos(a - theta) * (1.0 + std::tan(a - theta) * t / F));
            total += moment ? Q * s.shear_arm * std::cos(a - theta) : Q;
        }
        return total;
    };
    double lo = 1.0;
    double hi = 5.0;
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2.0;
        (sum(lo) * sum(mid) <= 0.0 ? hi : lo) = mid;
    }
    return (lo + hi) / 2.0;
}

TEST(CoreGLE, SpencerAgreesWithTheInterforceResultantFormulation) {
    const std::vector<Slice> slices = unloaded_circle_on_its_base_middles();
    const GLESolution solution =
        find_GLE_solution(slices, f_constant, 0.0, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, nullptr);
    const double theta = std::atan(solution.lambda);
    EXPECT_GT(solution.lambda, 0.05);
    EXPECT_NEAR(spencer_q_root(slices, theta, true), solution.fs, 1e-4);
    EXPECT_NEAR(spencer_q_root(slices, theta, false), solution.fs, 1e-4);
    // Away from the solution the two equations disagree, so the check has teeth.
    EXPECT_GT(std::fabs(spencer_q_root(slices, 0.0, true) - spencer_q_root(slices, 0.0, false)), 0.1);
}

// With both equations satisfied, the answer cannot depend on the point the moments are taken about.
TEST(CoreGLE, PolylineAnswerDoesNotDependOnTheMomentAxis) {
    for (bool spencer : {true, false}) {
        const auto f = spencer ? f_constant : f_half_sine;
        const GLESolution a =
            find_GLE_solution(polyline(16.0, 22.0), f, 0.1, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, nullptr);
        const GLESolution b =
            find_GLE_solution(polyline(6.0, 35.0), f, 0.1, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, nullptr);
        EXPECT_NEAR(a.fs, b.fs, 1e-3 * a.fs);
        EXPECT_NEAR(a.lambda, b.lambda, 5e-3);
    }
}

TEST(CoreGLE, ShiftIsMeasuredFromTheLambdaZeroReference) {
    const std::vector<Slice> slices = realistic_circle();
    const GLESolution s =
        find_GLE_solution(slices, f_constant, 0.1, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, nullptr);
    const double fm0 =
        solve_F_implicit(slices, 0.0, f_constant, Mode::moment, 0.1, 0.0, 1.5, 1e-6, 500, 0.5, kSolved, 0.0);
    const double ff0 =
        solve_F_implicit(slices, 0.0, f_constant, Mode::force, 0.1, 0.0, 1.5, 1e-6, 500, 0.5, kSolved, 0.0);
    const double reference = (fm0 + ff0) / 2.0;
    EXPECT_NEAR(s.shift_from_lambda0, (s.fs - reference) / reference, 1e-5);
}

TEST(CoreGLE, AdmissibilityAgainstTheReference) {
    EXPECT_FALSE(gle_root_is_admissible(1.0, 1.0, 1.5)); // more than 25 % below
    EXPECT_TRUE(gle_root_is_admissible(1.9, 1.9, 1.5));
    EXPECT_FALSE(gle_root_is_admissible(5.0, 5.0, 1.5)); // more than 3 away
    EXPECT_TRUE(gle_root_is_admissible(1.2, 1.2, 1.5));  // 20 % below
    EXPECT_TRUE(gle_root_is_admissible(1.0, 1.0, std::nan("")));
    EXPECT_TRUE(gle_root_is_admissible(1.0, 1.0, 0.0));
}

TEST(CoreGLE, WalkFollowsBothCurvesAndFlagsADisagreeingPoint) {
    const std::vector<Slice> slices = realistic_circle();
    const GLEWalk up = walk_gle_curve(slices, f_constant, 0.1, 0.0, 1, 0.3, {}, kSolved, 0.0, nullptr);
    ASSERT_EQ(up.points.size(), 7u); // 0, 0.05, ..., 0.30
    EXPECT_TRUE(std::isnan(up.diverges_at));
    EXPECT_NEAR(up.points.back().lambda, 0.3, 1e-12);
    const double fm =
        solve_F_implicit(slices, 0.3, f_constant, Mode::moment, 0.1, 0.0, 1.5, 1e-6, 500, 0.5, kSolved, 0.0);
    EXPECT_NEAR(up.points.back().fm, fm, 1e-5);

    const GLEWalk down = walk_gle_curve(slices, f_constant, 0.1, 0.0, -1, -0.2, {}, kSolved, 0.0, nullptr);
    ASSERT_EQ(down.points.size(), 4u);
    EXPECT_NEAR(down.points.front().lambda, -0.05, 1e-12);
    EXPECT_TRUE(walk_gle_curve(slices, f_constant, 0.1, 0.0, -1, 0.2, {}, kSolved, 0.0, nullptr).points.empty());

    // A known point that the curves do not pass through ends the walk there.
    const std::vector<GLETracePoint> known{{0.15, up.points[3].fm + 0.01, up.points[3].ff, false}};
    const GLEWalk checked = walk_gle_curve(slices, f_constant, 0.1, 0.0, 1, 0.3, known, kSolved, 0.0, nullptr);
    EXPECT_NEAR(checked.diverges_at, 0.15, 1e-12);
    EXPECT_EQ(checked.points.size(), 3u);
    const GLETracePoint start{0.2, up.points[4].fm, up.points[4].ff, false};
    EXPECT_TRUE(std::isnan(walk_gle_curve(slices, f_constant, 0.1, 0.0, 1, 0.2, {}, kSolved, 0.0, &start).diverges_at));
}

// Every solved case of these tests with the factor and lambda the solver gave when they were written: a change
// to the search that is meant for other surfaces must leave these answers alone.
struct PinnedCase {
    const char *name;
    std::vector<Slice> (*slices)();
    bool spencer;
    double kh;
    double fs;
    double lambda;
};

std::vector<Slice> coarse_circle() {
    return test_slope::circle_slices(14.0, 26.0, 25.0, 24);
}

TEST(CoreGLEPinned, EverySolvedCaseKeepsItsFactorAndLambda) {
    const PinnedCase cases[] = {
        {"SpencerCircle", realistic_circle, true, 0.1, 1.9062750910637023, 0.33810938492479781},
        {"MorgensternPriceCircle", realistic_circle, false, 0.1, 1.9053989766565123, 0.41806502438569482},
        {"SpencerAllLoads", loaded_circle, true, 0.05, 2.3312719120375816, 0.69876660648518296},
        {"MorgensternPriceAllLoads", loaded_circle, false, 0.05, 2.3274243542571709, 0.8846601289598045},
        {"SpencerPolyline", [] { return polyline(16.0, 22.0); }, true, 0.1, 1.3481502588434888, 0.47098127894376574},
        {"MorgensternPricePolyline", [] { return polyline(16.0, 22.0); }, false, 0.1, 1.3242661908384228,
         0.60635344877025044},
        {"SpencerPolylineStatic", [] { return polyline(16.0, 22.0); }, true, 0.0, 1.7314523987023593,
         0.31215659694188241},
        {"MorgensternPricePolylineStatic", [] { return polyline(16.0, 22.0); }, false, 0.0, 1.7043607070593882,
         0.41570879497445595},
        {"SpencerPolylineHighAxis", [] { return polyline(6.0, 35.0); }, true, 0.1, 1.3481491811717603,
         0.47097364462145164},
        {"MorgensternPricePolylineHighAxis", [] { return polyline(6.0, 35.0); }, false, 0.1, 1.3242609362471891,
         0.60629560319892051},
        {"SpencerUnloadedCircle", unloaded_circle_on_its_base_middles, true, 0.0, 2.7921692216380301,
         0.19095043055867808},
        {"SpencerCoarseCircle", coarse_circle, true, 0.05, 2.2290191809800648, 0.26742723706678689},
        {"MorgensternPriceCoarseCircle", coarse_circle, false, 0.05, 2.2285227270299828, 0.32896162930004802},
    };
    for (const PinnedCase &c : cases) {
        const GLESolution s = find_GLE_solution(c.slices(), c.spencer ? f_constant : f_half_sine, c.kh, 0.0, -0.3, 0.3,
                                                1e-5, 60, true, kSolved, 0.0, nullptr);
        EXPECT_NEAR(s.fs, c.fs, 1e-9 * c.fs) << c.name;
        EXPECT_NEAR(s.lambda, c.lambda, 1e-9) << c.name;
    }
}

// ---- Roots beyond a jump of the curves ----

// A surface of the jump fixture whose Spencer curves, walked out from lambda = 0 in steps of 0.05, jump to another
// branch that has a root of both equations (jumped_fs at jumped_lambda): the walk that only checked where it
// arrived took that root. Morgenstern-Price and Janbu on the same slices keep their answers.
struct JumpCase {
    const char *name;
    double c;
    double phi_deg;
    std::vector<std::pair<double, double>> surface;
    double axis_x;
    double axis_y;
    double jumped_fs;
    double jumped_lambda;
    bool refused; // Spencer is refused rather than answered by the root its curves reach from lambda = 0
    double janbu;
    double morgenstern_price;
    double morgenstern_price_lambda;
};

// F of one equation walked from lambda = 0 to lambda_end in steps of at most 0.01, each solve started from the
// one before; none when a step changes F by more than a tenth.
std::optional<double> walked_in_small_steps(const std::vector<Slice> &slices, Mode mode, double lambda_end) {
    const int steps = static_cast<int>(std::ceil(std::fabs(lambda_end) / 0.01));
    double F = solve_F_implicit(slices, 0.0, f_constant, mode, 0.0, 0.0, 1.5, 1e-6, 500, 0.5, kSolved, 0.0);
    for (int k = 1; k <= steps; ++k) {
        const double next = solve_F_implicit(slices, lambda_end * k / steps, f_constant, mode, 0.0, 0.0, F, 1e-6, 500,
                                             0.5, kSolved, 0.0);
        if (std::fabs(next - F) > 0.1 * F)
            return std::nullopt;
        F = next;
    }
    return F;
}

TEST(CoreGLEJump, SpencerTakesNoRootBeyondAJumpOfItsCurves) {
    const JumpCase cases[] = {
        {"SoftSoil", 9.8, 10.0, jump_fixture::soft_surface(), jump_fixture::soft_axis_x, jump_fixture::soft_axis_y,
         1.054451, 0.510329, false, 1.439100203402, 1.460786548566, 0.304106384006},
        // A 70 degree exit: both curves run off to infinity near lambda 0.27 and come back on another branch.
        {"SteepExit",
         4.8,
         25.0,
         {{6, 10}, {10, 1.8}, {15.6, 1.6}, {19.7, 1.6}, {20.9, 5}},
         12.9,
         13.0,
         2.384839,
         0.861291,
         true,
         3.162828,
         4.579263,
         0.291241},
    };
    for (const JumpCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Slice> slices =
            jump_fixture::slices(jump_fixture::section(c.c, c.phi_deg), c.surface, c.axis_x, c.axis_y);
        // The root beyond the jump is still there, so the search has to pass it over.
        for (Mode mode : {Mode::moment, Mode::force})
            EXPECT_NEAR(solve_F_implicit(slices, c.jumped_lambda, f_constant, mode, 0.0, 0.0, c.jumped_fs, 1e-6, 500,
                                         0.5, kSolved, 0.0),
                        c.jumped_fs, 1e-5);

        const AnalyzeOptions options;
        if (c.refused) {
            try {
                analyze_slope(slices, Method::spencer, options);
                ADD_FAILURE() << "Spencer was not refused";
            } catch (const GLENoSolution &e) {
                EXPECT_EQ(e.refusal, GLERefusal::StartDependent) << e.what();
                EXPECT_EQ(std::string(e.what()).rfind("The roots lie where Fm depends on its starting value. Closest "
                                                      "approach: Fm ",
                                                      0),
                          0u)
                    << e.what();
            }
        } else {
            const MethodResult spencer = analyze_slope(slices, Method::spencer, options);
            EXPECT_GT(std::fabs(spencer.fs - c.jumped_fs), 0.1);
            // Both curves reach the answer from lambda = 0 in small steps without a jump.
            for (Mode mode : {Mode::moment, Mode::force}) {
                const std::optional<double> walked = walked_in_small_steps(slices, mode, spencer.lambda.value_or(0.0));
                EXPECT_NEAR(walked.value_or(kNaN), spencer.fs, 1e-3 * spencer.fs)
                    << (mode == Mode::moment ? "moment" : "force");
            }
        }

        EXPECT_NEAR(analyze_slope(slices, Method::janbu, options).fs, c.janbu, 1e-6);
        const MethodResult mp = analyze_slope(slices, Method::morgenstern_price, options);
        EXPECT_NEAR(mp.fs, c.morgenstern_price, 1e-6);
        EXPECT_NEAR(mp.lambda.value_or(kNaN), c.morgenstern_price_lambda, 1e-6);
    }
}

// ---- GLE refusals ----

struct RefusalCase {
    const char *name;
    double kh;
    bool spencer;
    bool search_wider;
    std::vector<Slice> slices;
    GLERefusal code;
    const char *reason;
};

// W, alpha, beta, c', phi', u, R, x, f, half height, circular; the width follows from beta and alpha.
Slice fixture(double W, double alpha, double beta, double c, double phi, double u, double R, double x, double f,
              double half_height, bool circular) {
    Slice s;
    s.weight = W;
    s.alpha = alpha;
    s.base_length = beta;
    s.fill_b_from_beta();
    s.cohesion = c;
    s.phi = phi;
    s.pore_pressure = u;
    s.shear_arm = R;
    s.weight_arm = x;
    s.normal_arm = f;
    s.half_height = half_height;
    s.circular = circular;
    return s;
}

class CoreGLERefusal : public ::testing::TestWithParam<RefusalCase> {};

// Small awkward slice sets, each of which meets one way the search refuses; the message is the reason followed
// by the closest approach of the two curves. The sets were picked so that their outcome does not change when
// weights and base angles move by a relative 1e-6, so rounding differences between compilers leave them alone.
TEST_P(CoreGLERefusal, CodeAndReason) {
    const RefusalCase &c = GetParam();
    try {
        find_GLE_solution(c.slices, c.spencer ? f_constant : f_half_sine, c.kh, 0.0, -0.3, 0.3, 1e-5, 60,
                          c.search_wider, kSolved, 0.0, nullptr);
        FAIL() << "no refusal";
    } catch (const GLENoSolution &e) {
        const std::string message = e.what();
        EXPECT_STREQ(gle_refusal_name(e.refusal), gle_refusal_name(c.code)) << message;
        const std::string reason = c.reason;
        EXPECT_EQ(message.substr(0, reason.size()), reason) << message;
        // The search's own refusals end with the closest approach; the sign refusals are whole sentences.
        const std::string rest = message.substr(std::min(reason.size(), message.size()));
        if (c.code != GLERefusal::NetDriving) {
            EXPECT_TRUE(rest.rfind(" Closest approach: Fm ", 0) == 0 ||
                        rest == " No lambda in the range could be evaluated.")
                << message;
        }
        EXPECT_EQ(message.back(), '.');
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoreGLERefusal,
    ::testing::Values(
        RefusalCase{"CurvesPartBothWays",
                    0.2,
                    false,
                    true,
                    {fixture(100, 0.5, 2, 5, 0.6, 0, 10, 10 * std::sin(0.5), 0, 1.5, true)},
                    GLERefusal::NoBracket,
                    "No sign change in (Fm - Ff): the two curves part on both sides of lambda = 0."},
        RefusalCase{"NoSignChangeInRange",
                    0.2,
                    false,
                    false,
                    {fixture(100, 0.5, 2, 5, 0.6, 0, 10, 10 * std::sin(0.5), 0, 1.5, true)},
                    GLERefusal::NoBracket,
                    "No sign change in (Fm - Ff) over the searched lambda range."},
        RefusalCase{"NothingEvaluates",
                    0.0,
                    true,
                    true,
                    {fixture(0, 0.5, 2, 5, 0.6, 0, 10, 10 * std::sin(0.5), 0, 1.5, true)},
                    GLERefusal::NoEvaluation,
                    "Could not evaluate Fm/Ff anywhere between 0 and the requested lambda boundary on at least one "
                    "side; this indicates a more fundamental non-convergence than an extreme-lambda edge case."},
        RefusalCase{"BoundaryNeverEvaluates",
                    0.15771997573931101,
                    true,
                    false,
                    {fixture(27.512501823635308, -0.18676674937293686, 1.9092550005511719, 0, 0.24999445447570759,
                             3.1333634710496598, 10, -1.8568284754345199, 0, 0.13132734076095065, true),
                     fixture(143.68540988392127, -0.52169786315349242, 1.2903015196128935, 0, 0.61338651821046553, 0,
                             10, -4.983528591571071, 0, 1.2392829228204594, true),
                     fixture(200.73199289813564, -0.077231857417909722, 1.7305091412678242, 0, 0.14493488423845244, 0,
                             10, -0.77155102066444137, 0, 0.88914852565389768, true)},
                    GLERefusal::NoEvaluation,
                    "Could not evaluate Fm/Ff anywhere between 0 and the requested lambda boundary on at least one "
                    "side; this indicates a more fundamental non-convergence than an extreme-lambda edge case."},
        RefusalCase{"RootNotReproduced",
                    0.17405662911775163,
                    false,
                    true,
                    {fixture(153.20409315320313, -0.28460121392228782, 0.72291740091666945, 0, 0.24123279513136486, 0,
                             7.5348871666657091, -2.8077472924276181, -2.6755950051928998, 0.17502276121566548, false),
                     fixture(146.84254370288824, 0.13658355442766024, 1.8495378678244017, 0, 0.019569175850721682, 0,
                             7.3058180974601488, 1.3615928778964186, -0.86594369669358873, 0.1607676721511283, false),
                     fixture(106.34614615507412, -0.11333240207897588, 2.1499128036593298, 0, 0.317448703211614, 0,
                             7.709532229744184, -1.1308994653586844, -2.0972315158281236, 0.16673291266274357, false),
                     fixture(104.4209871119437, 0.16839671759791253, 2.3769136383292406, 15.920977473835247,
                             0.13565878327832648, 15.677807190151491, 7.4521971807123313, 1.6760196158862881,
                             -2.7398190018894959, 1.8840222073087769, false),
                     fixture(145.63100886491063, -0.59578740121409079, 0.68928506399901335, 6.151406990481628,
                             0.60273468344285264, 5.9402075013118623, 11.226896758833828, -5.611606658069026,
                             -2.6373958883424087, 0.6968921063211625, false)},
                    GLERefusal::NoVerifiedRoot,
                    "The best (Fm - Ff) bracket did not converge, and re-evaluating Fm and Ff at it from a clean seed "
                    "does not reproduce a root: it is an artefact of the warm-started walk, not a solution."},
        RefusalCase{"RootTooFarFromReference",
                    0.011126390462082074,
                    true,
                    true,
                    {fixture(49.178312512462718, 1.119378309441351, 1.3315842309839967, 0, 0.43736495579193141, 0,
                             12.882471001725369, 8.9982940858651084, 1.6295842752135439, 0.65710564957786455, false),
                     fixture(97.957613331667545, -0.22320161483117162, 1.6705644189985893, 6.3994287519606887,
                             0.078329830921167062, 0, 7.9946450567586114, -2.2135294702788535, -0.22247948373635174,
                             1.987875766735502, false)},
                    GLERefusal::Inadmissible,
                    "No sign change in (Fm - Ff) over the searched lambda range; an earlier attempt met a root and "
                    "refused it, and the reason carried with this refusal is that one."},
        RefusalCase{"OnlyPoles",
                    0.22335466272921536,
                    true,
                    true,
                    {fixture(44.40512659468282, 0.63307289216070484, 0.6254957062888058, 3.5944707903996247,
                             0.59693974082801238, 0, 11.023338935698654, 5.9162495388406997, -2.5435373657653169,
                             0.11596600447048915, false),
                     fixture(78.768007944045053, 0.12674378732870872, 1.8041361895125354, 0, 0.65044927503217898,
                             39.273421943668495, 11.411773223204534, 1.2640472467300423, 1.1056550453915666,
                             1.8378084738701608, false)},
                    GLERefusal::NoBracket,
                    "Every (Fm - Ff) sign change in the lambda range turned out to be a pole rather than a root; no "
                    "Spencer/Morgenstern-Price solution exists for this surface."},
        RefusalCase{"WalkDoesNotArrive",
                    0.21956787837862951,
                    true,
                    true,
                    {fixture(30.291486510032762, 0.38397574088286468, 1.9494091826382161, 0, 0.31545170214256368,
                             23.746464684877981, 10, 3.7460965816827851, 0, 1.7814655577569636, true),
                     fixture(62.828340799150908, -0.13960296481515028, 1.8798096278605143, 0, 0.49630281595286985,
                             29.417603424565772, 10, -1.3914995306489368, 0, 0.24346263852856967, true),
                     fixture(206.15976570923812, 0.84702222751508838, 1.102990439372403, 0, 0.045270749840810656,
                             6.6655171519930549, 10, 7.493117975447058, 0, 1.074676909672674, true),
                     fixture(141.16664228530675, 0.61274113241631045, 2.1463080451218803, 0, 0.37685686178677569, 0, 10,
                             5.7511206883214196, 0, 0.57613059410101475, true)},
                    GLERefusal::StartDependent,
                    "The roots lie where Fm depends on its starting value."},
        RefusalCase{"CircularMomentSumsBothNegative",
                    0.0,
                    true,
                    true,
                    {fixture(100, -0.35, 2, 0, 0.5, 80, 10, -10 * std::sin(0.35), 0, 1, true),
                     fixture(100, -0.35, 2, 0, 0.5, 80, 10, -10 * std::sin(0.35), 0, 1, true)},
                    GLERefusal::NetDriving,
                    "net driving <= 0: the moment equation at lambda = 0 has a driving sum of "},
        // The same sums on a non-circular surface pass the moment test and fail the force test.
        RefusalCase{"NonCircularMomentSumsBothNegative",
                    0.0,
                    true,
                    true,
                    {fixture(100, -0.35, 2, 0, 0.5, 80, 10, -10 * std::sin(0.35), 0, 1, false),
                     fixture(100, -0.35, 2, 0, 0.5, 80, 10, -10 * std::sin(0.35), 0, 1, false)},
                    GLERefusal::NetDriving,
                    "net driving <= 0: the force equation at lambda = 0 has a driving sum of "}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// The same slope seen from the other side: the slices in reverse order with their base angles and arms turned, so
// that the soil drives toward -x while the analysis looks for a slide toward +x.
std::vector<Slice> mirrored(std::vector<Slice> slices) {
    std::reverse(slices.begin(), slices.end());
    for (Slice &s : slices) {
        s.alpha = -s.alpha;
        s.weight_arm = -s.weight_arm;
        s.load_arm = -s.load_arm;
        s.normal_arm = -s.normal_arm;
    }
    return slices;
}

// Spencer and Morgenstern-Price find no root on a surface whose net driving force points against the analysis
// direction: their refusal names that cause. Surfaces driven the right way keep their answer or refusal.
TEST(CoreGLE, RefusalNamesTheAnalysisDirectionWhenTheNetDrivingForceIsNotPositive) {
    const std::vector<Slice> circle = test_slope::circle_slices(14.0, 26.0, 25.0, 30);
    const std::vector<Slice> polyline =
        test_slope::polyline_slices({{2.0, 10.0}, {8.0, 3.0}, {26.0, -1.0}, {36.0, 0.0}}, 34, 16.0, 22.0);
    // Refused by the search itself (no sign change of Fm - Ff), its driving sum positive.
    const std::vector<Slice> parting{fixture(100, 0.5, 2, 5, 0.6, 0, 10, 10 * std::sin(0.5), 0, 1.5, true)};
    struct Case {
        const char *name;
        std::vector<Slice> slices;
        double kh;
        bool reversed;
        const char *old_start; // for a surface driven the right way that is refused: its sentence's start
    };
    const Case cases[] = {
        {"circle", circle, 0.1, false, nullptr},
        {"mirrored circle", mirrored(circle), 0.1, true, nullptr},
        {"polyline", polyline, 0.0, false, nullptr},
        {"mirrored polyline", mirrored(polyline), 0.0, true, nullptr},
        {"mirrored polyline under kh", mirrored(polyline), 0.15, true, nullptr},
        {"parting curves", parting, 0.2, false, "No sign change in (Fm - Ff)"},
        {"mirrored parting curves", mirrored(parting), 0.2, true, nullptr},
    };
    for (const Case &c : cases) {
        AnalyzeOptions options;
        options.kh = c.kh;
        for (const Method method : {Method::spencer, Method::morgenstern_price}) {
            const std::string context = std::string(c.name) + ", " + method_to_string(method);
            MethodResult row;
            for (const auto &[m, result] : analyze_all_methods(c.slices, options))
                if (m == method)
                    row = result;
            if (!c.reversed && !c.old_start) {
                EXPECT_TRUE(std::isfinite(row.fs)) << context;
                EXPECT_FALSE(row.note) << context;
                continue;
            }
            ASSERT_TRUE(row.note && row.refusal) << context;
            EXPECT_TRUE(std::isnan(row.fs)) << context;
            const std::string &note = *row.note;
            if (c.old_start) {
                EXPECT_EQ(note.rfind(c.old_start, 0), 0u) << context << ": " << note;
                EXPECT_EQ(note.find("analysis direction"), std::string::npos) << context << ": " << note;
                continue;
            }
            EXPECT_EQ(*row.refusal, GLERefusal::NetDriving) << context << ": " << note;
            EXPECT_EQ(note.rfind("net driving <= 0: ", 0), 0u) << context << ": " << note;
            EXPECT_NE(note.find("is not positive for the analysis direction"), std::string::npos) << context;
            EXPECT_NE(note.find("would move the other way"), std::string::npos) << context;
            EXPECT_NE(note.find("Check the Analysis direction setting."), std::string::npos) << context;
            EXPECT_EQ(note.find("non-convergence"), std::string::npos) << context;
        }
    }
}

// One slice with kh: F_m and F_f are the closed forms of Bishop and Janbu for a block, apart at every lambda.
TEST(CoreGLE, ClosestApproachReportsBothCurvesAndTheGapInPercent) {
    const double W = 100.0, a = 0.5, beta = 2.0, c = 5.0, phi = 0.6, R = 10.0, kh = 0.2, half_height = 1.5;
    const Slice s = fixture(W, a, beta, c, phi, 0.0, R, R * std::sin(a), 0.0, half_height, true);
    const double t = std::tan(phi);
    const double D = W * R * std::sin(a) + kh * W * (R * std::cos(a) - half_height);
    const double fm = ((c * s.width + W * t) * R - std::sin(a) * t * D) / (std::cos(a) * D);
    const double ff =
        (c * beta + (W * std::cos(a) - kh * W * std::sin(a)) * t) / (W * std::sin(a) + kh * W * std::cos(a));
    try {
        find_GLE_solution({s}, f_half_sine, kh, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, nullptr);
        FAIL();
    } catch (const GLENoSolution &e) {
        const std::string message = e.what();
        const std::size_t at = message.find(" Closest approach: Fm ");
        ASSERT_NE(at, std::string::npos) << message;
        double got_fm = 0.0, got_ff = 0.0, lambda = 0.0, gap = 0.0;
        ASSERT_EQ(std::sscanf(message.c_str() + at, " Closest approach: Fm %lf and Ff %lf at lambda %lf, a gap of %lf",
                              &got_fm, &got_ff, &lambda, &gap),
                  4)
            << message;
        EXPECT_NEAR(got_fm, fm, 1e-5);
        EXPECT_NEAR(got_ff, ff, 1e-5);
        EXPECT_NEAR(gap, fm - ff, 1e-5);
        EXPECT_EQ(message.substr(message.size() - 33), " (6.44% of the factor of safety).") << message;
    }
}

TEST(CoreJanbuRefusal, PolesAndUnsolvableForceEquation) {
    AnalyzeOptions options;
    options.kh = 0.23571910033332941;
    const std::vector<Slice> poles{
        fixture(172.24555127711443, 0.59283527916971612, 2.2421441015723405, 0, 0.052640079664586913,
                3.8261881079717357, 11.155802482860949, 5.5871473231678959, -0.32459735523408417, 1.6820823198715389,
                false),
        fixture(101.46643507977697, 0.052212825755569403, 1.5321892391460419, 6.3256906750108133, 0.59065096675453699,
                0, 11.956768448799092, 0.52189105402737157, 0.12962602124429345, 1.0802392029854695, false),
        fixture(171.40453499940574, -0.34332117638521337, 1.1045272271435378, 0, 0.014858018178820829, 0,
                10.033444347871381, -3.3661630170191796, 2.5081801351277466, 0.052052533556929258, false),
        fixture(65.46460980887349, -0.22746095557836932, 2.3514655689089414, 0, 0.69321083200776545, 45.128401803727641,
                7.5160042925567572, -2.2550460910641053, 0.99374764685346939, 0.23243318104803457, false),
        fixture(115.22219993673174, -0.0067715554435501257, 1.2233012353726753, 0, 0.5738465102968523,
                52.866644417769081, 9.0995513324282644, -0.067715036932265049, 1.6364321020591337, 1.601207021847479,
                false)};
    try {
        analyze_slope(poles, Method::janbu, options);
        FAIL();
    } catch (const GLENoSolution &e) {
        EXPECT_EQ(e.refusal, GLERefusal::NoVerifiedRoot);
        EXPECT_STREQ(e.what(), "the force equation's sign changes near F = 1.500000 all straddle an m_alpha pole, and "
                               "no damped start reaches a fixed point: no root of this equation is verified.");
    }
    options.kh = 0.0;
    const std::vector<Slice> unsolvable{fixture(155.13392491423022, -0.24651495982387828, 0.88414459434711468,
                                                19.441967219851616, 0.59567999563559582, 5.3874520650512725,
                                                12.567618100213394, -2.4402576495150399, 1.7257092021849108,
                                                0.97774649900502064, false),
                                        fixture(53.597153877059711, 0.27316960224040165, 1.4105587158756787, 0,
                                                0.051536565329808201, 38.410597389386275, 9.4847615286707523,
                                                2.6978486212494706, -2.7053464493696375, 0.28666462890753436, false)};
    // The force equation has no solution on these slices because they are driven the other way: the refusal says
    // so, as Spencer's and Morgenstern-Price's do, rather than that a solver did not converge.
    for (const Method method : {Method::janbu, Method::spencer, Method::morgenstern_price}) {
        try {
            analyze_slope(unsolvable, method, options);
            FAIL();
        } catch (const GLENoSolution &e) {
            EXPECT_EQ(e.refusal, GLERefusal::NetDriving);
            EXPECT_EQ(
                std::string(e.what()).rfind("net driving <= 0: the net driving force on this surface, -36.3448, is "
                                            "not positive for the analysis direction in use: the soil would "
                                            "move the other way",
                                            0),
                0u)
                << e.what();
            EXPECT_EQ(std::string(e.what()).find("solve_F_implicit"), std::string::npos);
        }
    }
}

// The damped iteration as it is written down, step by step from the sums: what the solver's faster iteration
// (its tail run on a model of the step, and two equations side by side) must reproduce.
std::optional<double> plain_damped(const PreparedSlices &p, double lambda, Mode mode, double F) {
    for (int iteration = 0; iteration < 500; ++iteration) {
        Sides sides;
        try {
            sides = equilibrium_sides(p, F, lambda, mode, kSolved, nullptr, 0.0);
        } catch (const std::domain_error &) {
            return std::nullopt;
        }
        if (std::fabs(sides.driving) < 1e-9)
            return std::nullopt;
        const double F_new = 0.5 * F + 0.5 * sides.resisting / sides.driving;
        if (std::fabs(F_new - F) < 1e-6)
            return F_new;
        F = F_new;
    }
    return std::nullopt;
}

TEST(CoreSolvers, FasterDampedIterationKeepsThePlainOnesResult) {
    test_slope::SlopeCase wet;
    const std::vector<std::vector<Slice>> surfaces{
        loaded_circle(), test_slope::circle_slices(14.0, 26.0, 25.0, 30, wet),
        test_slope::polyline_slices({{2.0, 10.0}, {14.0, 1.0}, {26.0, -1.0}, {36.0, 0.0}}, 24, 20.0, 25.0, wet)};
    int compared = 0;
    for (const std::vector<Slice> &slices : surfaces) {
        for (const auto &f : {std::function<double(double)>(f_constant), std::function<double(double)>(f_half_sine)}) {
            const PreparedSlices p = prepare_slices(slices, f, 0.1, 0.0);
            bool ahead = false;
            for (double lambda : {-0.9, -0.3, 0.0, 0.25, 0.6, 1.3}) {
                // Every other lambda has all its starts solved ahead, four equations to a pass.
                ahead = !ahead;
                if (ahead) {
                    std::vector<DampedStarts> starts;
                    for (double start_m : {0.4, 1.5, 3.6})
                        for (double start_f : {0.7, 2.2})
                            starts.push_back({lambda, start_m, start_f});
                    damped_ahead(p, starts.data(), static_cast<int>(starts.size()), 1e-6, 500, 0.5, kSolved, 0.0);
                }
                for (double start_m : {0.4, 1.5, 3.6}) {
                    for (double start_f : {0.7, 2.2}) {
                        SCOPED_TRACE("lambda " + std::to_string(lambda) + ", starts " + std::to_string(start_m) +
                                     " and " + std::to_string(start_f));
                        DampedOutcome moment;
                        DampedOutcome force;
                        damped_both(p, lambda, start_m, start_f, 1e-6, 500, 0.5, kSolved, 0.0, moment, force);
                        for (const auto &[mode, start, outcome] :
                             {std::tuple<Mode, double, DampedOutcome>{Mode::moment, start_m, moment},
                              {Mode::force, start_f, force}}) {
                            const std::optional<double> plain = plain_damped(p, lambda, mode, start);
                            std::optional<double> alone;
                            try {
                                alone = solve_F_damped(p, lambda, mode, start, 1e-6, 500, 0.5, kSolved, 0.0);
                            } catch (const std::exception &) {
                            }
                            ASSERT_EQ(plain.has_value(), alone.has_value());
                            ASSERT_EQ(alone.has_value(), outcome.kind == DampedOutcome::value);
                            if (!plain)
                                continue;
                            // Side by side or alone, the same iterates to the last bit.
                            EXPECT_EQ(*alone, outcome.F);
                            EXPECT_NEAR(*alone, *plain, 1e-11 * std::max(1.0, std::fabs(*plain)));
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 300);
}

// An iteration whose iterate is NaN never settles, and no pass tells an m_alpha near zero or a vanishing driving sum
// at it: it ends unconverged, on the plain path and on the fast one, alone or beside the other equation.
TEST(CoreSolvers, NanIterateEndsUnconverged) {
    const PreparedSlices p = prepare_slices(loaded_circle(), f_half_sine, 0.1, 0.0);
    for (IntersliceScheme scheme : {kSolved, IntersliceScheme::ZeroFarShear, IntersliceScheme::SeededFarShear}) {
        SCOPED_TRACE(static_cast<int>(scheme));
        for (Mode mode : {Mode::moment, Mode::force}) {
            EXPECT_EQ(slope_stability::plain_damped(p, 0.2, mode, kNaN, 1e-6, 500, 0.5, scheme, 0.0).kind,
                      DampedOutcome::no_convergence);
            EXPECT_EQ(damped_outcome(p, 0.2, mode, kNaN, 1e-6, 500, 0.5, scheme, 0.0).kind,
                      DampedOutcome::no_convergence);
        }
        DampedOutcome moment;
        DampedOutcome force;
        damped_both(p, 0.2, kNaN, 1.5, 1e-6, 500, 0.5, scheme, 0.0, moment, force);
        EXPECT_EQ(moment.kind, DampedOutcome::no_convergence);
        EXPECT_EQ(force.kind, DampedOutcome::value);
    }
}

// Sums over the slices within a solve take the sines, cosines and tangents the solve prepared, and only where the
// set was prepared from the same angles: a set of as many slices with another base angle or phi' is passed over.
TEST(CoreSolvers, SumsTakeThePreparedTrigonometryOnlyOfTheSameSlices) {
    const std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 20);
    const double seed = ordinary_seed(slices, 0.1, 0.0);
    const double scale = force_scale(slices);
    std::vector<Slice> other_alpha = slices;
    other_alpha[7].alpha += 0.05;
    std::vector<Slice> other_phi = slices;
    other_phi[12].phi += 0.05;
    for (const std::vector<Slice> *other : {&other_alpha, &other_phi}) {
        const ScratchSlices scratch(*other, f_constant, 0.1, 0.0);
        EXPECT_EQ(slice_trig_for(slices), nullptr);
        EXPECT_EQ(ordinary_seed(slices, 0.1, 0.0), seed);
        EXPECT_EQ(force_scale(slices), scale);
    }
    const ScratchSlices scratch(slices, f_constant, 0.1, 0.0);
    EXPECT_EQ(slice_trig_for(slices), scratch.get().terms.data());
    EXPECT_EQ(ordinary_seed(slices, 0.1, 0.0), seed);
    EXPECT_EQ(force_scale(slices), scale);
}

// A set prepared again takes the trigonometry and the half-sine's values it already holds only for the same angles
// and points: the terms are those of a set prepared afresh, bit for bit, whether the new slices share some angles,
// differ in others, outnumber the old ones (whose new entries hold nothing made yet, even for a level base or
// phi' = 0), move the points by a width, or come with another interslice function.
TEST(CoreSolvers, PreparingASetAgainGivesTheTermsOfAFreshOne) {
    const std::vector<Slice> first = test_slope::circle_slices(14.0, 26.0, 25.0, 12);
    std::vector<Slice> second = test_slope::circle_slices(14.0, 26.0, 25.0, 16);
    for (std::size_t i = 0; i < 6; ++i) {
        second[i].alpha = first[i].alpha;
        second[i].phi = first[i].phi;
    }
    second[2].alpha = std::nextafter(first[2].alpha, 1.0);
    second[4].phi = std::nextafter(first[4].phi, 1.0);
    second[13].alpha = 0.0;
    second[14].phi = 0.0;
    second[15].alpha = -0.0;
    std::vector<Slice> wider = second;
    wider[9].width = std::nextafter(wider[9].width, 100.0);
    const auto f_twice = [](double x) { return 2.0 * f_half_sine(x); };
    const std::pair<const std::vector<Slice> *, std::function<double(double)>> preparations[] = {
        {&first, f_half_sine}, {&second, f_half_sine}, {&second, f_half_sine}, {&wider, f_half_sine},
        {&wider, f_twice},     {&wider, f_half_sine},  {&wider, f_constant},   {&wider, f_half_sine}};
    PreparedSlices reused;
    for (const auto &[slices, f] : preparations) {
        prepare_slices_into(reused, *slices, f, 0.1, 0.0);
        const PreparedSlices fresh = prepare_slices(*slices, f, 0.1, 0.0);
        ASSERT_EQ(reused.terms.size(), fresh.terms.size());
        for (std::size_t i = 0; i < fresh.terms.size(); ++i) {
            EXPECT_EQ(std::memcmp(&reused.terms[i], &fresh.terms[i], sizeof(SliceTerms)), 0) << "slice " << i;
            EXPECT_EQ(reused.terms[i].cos_a, std::cos((*slices)[i].alpha)) << "slice " << i;
        }
        EXPECT_TRUE(std::equal(reused.rows.begin(), reused.rows.end(), fresh.rows.begin(), fresh.rows.end()));
    }
}

// The layered solver takes a damped value as it stands exactly where the value is positive and finite and its
// quotient by the start, as rounded, lies strictly between 1/3 and 3: values a few units in the last place either side
// of those bounds and of any shortcut to them, from tiny, ordinary and huge starts. A value it does not take goes to
// the bisection, which finds the set's own root (or nothing) instead.
TEST(CoreSolvers, LayeredSolverTakesADampedValueWithinAFactorOfThreeOfItsStart) {
    const std::vector<Slice> slices = realistic_circle();
    const PreparedSlices prepared = prepare_slices(slices, f_constant, 0.1, 0.0);
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> starts{
        1e-310, std::nextafter(1e-300, 0.0), 1e-300, 1e300, std::nextafter(1e300, inf), 1e305, 0.0, -1.5, inf, kNaN};
    // Ordinary starts, enough of them that the rounding of the quotient and of the products differs at some.
    for (int k = 1; k <= 40; ++k)
        starts.push_back(0.05 + k * 0.137);
    int taken = 0;
    int refused = 0;
    for (const double start : starts) {
        std::vector<double> values{0.0, -0.5, inf, kNaN, start};
        for (const double bound : {1.0 / 3.0, 0.34, 2.99, 3.0}) {
            double at = start * bound;
            for (int k = 0; k < 4; ++k)
                at = std::nextafter(at, -inf);
            for (int k = 0; k < 9; ++k, at = std::nextafter(at, inf))
                values.push_back(at);
        }
        for (const double F : values) {
            SCOPED_TRACE("start " + std::to_string(start) + ", F " + std::to_string(F));
            const double ratio = F / start;
            const bool takes = F > 0.0 && std::isfinite(F) && ratio > 1.0 / 3.0 && ratio < 3.0;
            DampedOutcome damped;
            damped.F = F;
            std::optional<double> result;
            const LayeredOutcome outcome =
                finish_layered_outcome(prepared, damped, 0.0, Mode::force, start, 1e-6, 500, kSolved, 0.0, false);
            if (outcome.solved())
                result = outcome.F;
            if (takes) {
                ASSERT_TRUE(result.has_value());
                EXPECT_EQ(std::memcmp(&*result, &F, sizeof F), 0);
                ++taken;
            } else {
                EXPECT_FALSE(result && std::memcmp(&*result, &F, sizeof F) == 0);
                ++refused;
            }
        }
    }
    EXPECT_GT(taken, 50);
    EXPECT_GT(refused, 50);
}

// A set prepared again for other slices keeps nothing of what its iterations learnt before: the same lambda from
// the same starts gives what a set prepared only for the new slices gives, to the last bit.
TEST(CoreSolvers, SetPreparedAgainForgetsItsEarlierIterations) {
    test_slope::SlopeCase wet;
    const std::vector<Slice> first = loaded_circle();
    const std::vector<Slice> second =
        test_slope::polyline_slices({{2.0, 10.0}, {14.0, 1.0}, {26.0, -1.0}, {36.0, 0.0}}, 24, 20.0, 25.0, wet);
    PreparedSlices reused;
    for (double lambda : {0.0, 0.25, -0.3}) {
        SCOPED_TRACE("lambda " + std::to_string(lambda));
        prepare_slices_into(reused, first, f_half_sine, 0.1, 0.0);
        DampedOutcome moment_first;
        DampedOutcome force_first;
        damped_both(reused, lambda, 1.5, 1.5, 1e-6, 500, 0.5, kSolved, 0.0, moment_first, force_first);
        prepare_slices_into(reused, second, f_half_sine, 0.1, 0.0);
        DampedOutcome moment;
        DampedOutcome force;
        damped_both(reused, lambda, 1.5, 1.5, 1e-6, 500, 0.5, kSolved, 0.0, moment, force);
        const PreparedSlices fresh = prepare_slices(second, f_half_sine, 0.1, 0.0);
        DampedOutcome moment_fresh;
        DampedOutcome force_fresh;
        damped_both(fresh, lambda, 1.5, 1.5, 1e-6, 500, 0.5, kSolved, 0.0, moment_fresh, force_fresh);
        ASSERT_EQ(moment.kind, DampedOutcome::value);
        ASSERT_EQ(force.kind, DampedOutcome::value);
        EXPECT_EQ(moment.kind, moment_fresh.kind);
        EXPECT_EQ(force.kind, force_fresh.kind);
        EXPECT_EQ(moment.F, moment_fresh.F);
        EXPECT_EQ(force.F, force_fresh.F);
        EXPECT_NE(moment.F, moment_first.F); // the two surfaces are far apart: a remembered F would show
        EXPECT_EQ(solve_F_damped(reused, lambda, Mode::force, 1.5, 1e-6, 500, 0.5, kSolved, 0.0), force_fresh.F);
    }
}

// A walk's damped iterations run ahead as a chain (beside other iterations, carried from one call to the next as
// far as the chains' lambdas agree, on a set prepared before for other slices) leave a walk over the set the very
// outcomes a set that never ran them gives.
TEST(CoreSolvers, WalkRunAheadGivesTheWalksOwnOutcomes) {
    test_slope::SlopeCase wet;
    const std::vector<Slice> first = loaded_circle();
    const std::vector<Slice> second =
        test_slope::polyline_slices({{2.0, 10.0}, {14.0, 1.0}, {26.0, -1.0}, {36.0, 0.0}}, 24, 20.0, 25.0, wet);
    const double start = 1.5;
    // The guessed walk's steps, then the walk itself: the steps up to 0.15 and its end.
    std::vector<double> guessed;
    for (int k = 0; k <= 12; ++k)
        guessed.push_back(k * 0.05);
    const std::vector<double> walk{0.0, 0.05, 0.1, 0.15, 0.17};
    const auto walk_on = [&](const PreparedSlices &p) {
        std::vector<DampedOutcome> outcomes;
        double seed_m = start;
        double seed_f = start;
        for (double lambda : walk) {
            DampedOutcome moment;
            DampedOutcome force;
            damped_both(p, lambda, seed_m, seed_f, 1e-6, 500, 0.5, kSolved, 0.0, moment, force);
            outcomes.push_back(moment);
            outcomes.push_back(force);
            if (moment.kind == DampedOutcome::value)
                seed_m = moment.F;
            if (force.kind == DampedOutcome::value)
                seed_f = force.F;
        }
        return outcomes;
    };
    PreparedSlices reused;
    for (const std::vector<Slice> *slices : {&first, &second, &first}) {
        for (const auto &f : {std::function<double(double)>(f_constant), std::function<double(double)>(f_half_sine)}) {
            prepare_slices_into(reused, *slices, f, 0.1, 0.0);
            const DampedChain guess{guessed.data(), static_cast<int>(guessed.size()), start};
            DampedOutcome moment;
            DampedOutcome force;
            damped_both(reused, 0.4, 2.5, 0.6, 1e-6, 500, 0.5, kSolved, 0.0, moment, force, &guess);
            const DampedChain chain{walk.data(), static_cast<int>(walk.size()), start};
            const DampedStarts starts[] = {
                {0.3, 0.4, 0.7}, {0.3, 3.6, 2.2}, {-0.2, 1.5, 1.5}, {0.9, 0.8, 2.0}, {0.9, 4.0, 0.5}};
            damped_ahead(reused, starts, 5, 1e-6, 500, 0.5, kSolved, 0.0, &chain);
            const std::vector<DampedOutcome> ahead = walk_on(reused);
            const std::vector<DampedOutcome> own = walk_on(prepare_slices(*slices, f, 0.1, 0.0));
            ASSERT_EQ(ahead.size(), own.size());
            for (std::size_t k = 0; k < own.size(); ++k) {
                EXPECT_EQ(ahead[k].kind, own[k].kind) << k;
                EXPECT_EQ(ahead[k].F, own[k].F) << k;
            }
        }
    }
}

// Evaluations listed as wanted later ride beside other iterations, go on when the list changes, and are taken up
// half done by the call that asks for one: every call gets what a set that never ran them ahead gives, to the last
// bit, also a call with other settings at a listed lambda and start.
TEST(CoreSolvers, EvaluationsRunAheadGiveTheirOwnOutcomes) {
    test_slope::SlopeCase wet;
    const std::vector<Slice> first = loaded_circle();
    const std::vector<Slice> second =
        test_slope::polyline_slices({{2.0, 10.0}, {14.0, 1.0}, {26.0, -1.0}, {36.0, 0.0}}, 24, 20.0, 25.0, wet);
    const std::vector<double> walk{0.0, 0.05, 0.1};
    const DampedStarts listed[] = {{0.05, 1.2, 1.4},  {-0.05, 1.2, 1.4}, {0.15, 2.5, 0.9},
                                   {-0.15, 1.2, 1.4}, {0.3, 0.8, 3.0},   {0.45, 1.9, 1.9}};
    struct Ask {
        DampedStarts starts;
        double damping;
    };
    // Listed lambdas from other starts first, then the last lists' starts in another order, one of them with other
    // settings, and one never listed.
    const Ask asks[] = {{{0.3, 1.0, 1.0}, 0.5}, {{0.45, 1.0, 2.4}, 0.5}, {listed[4], 0.5}, {listed[1], 0.5},
                        {listed[5], 0.3},       {listed[5], 0.5},        {listed[0], 0.5}, {listed[2], 0.5},
                        {listed[3], 0.5},       {{0.2, 1.5, 1.5}, 0.5}};
    PreparedSlices reused;
    int compared = 0;
    for (const std::vector<Slice> *slices : {&first, &second}) {
        for (const auto &f : {std::function<double(double)>(f_constant), std::function<double(double)>(f_half_sine)}) {
            prepare_slices_into(reused, *slices, f, 0.1, 0.0);
            DampedChain chain{walk.data(), static_cast<int>(walk.size()), 1.5, listed, 4};
            DampedOutcome moment;
            DampedOutcome force;
            damped_both(reused, 0.4, 2.5, 0.6, 1e-6, 500, 0.5, kSolved, 0.0, moment, force, &chain);
            chain.ahead = listed + 2;
            damped_both(reused, -0.2, 1.1, 1.3, 1e-6, 500, 0.5, kSolved, 0.0, moment, force, &chain);
            const PreparedSlices fresh = prepare_slices(*slices, f, 0.1, 0.0);
            for (const Ask &ask : asks) {
                SCOPED_TRACE("lambda " + std::to_string(ask.starts.lambda) + ", damping " +
                             std::to_string(ask.damping));
                DampedOutcome got[2];
                DampedOutcome want[2];
                damped_both(reused, ask.starts.lambda, ask.starts.F_moment, ask.starts.F_force, 1e-6, 500, ask.damping,
                            kSolved, 0.0, got[0], got[1]);
                damped_both(fresh, ask.starts.lambda, ask.starts.F_moment, ask.starts.F_force, 1e-6, 500, ask.damping,
                            kSolved, 0.0, want[0], want[1]);
                for (int k = 0; k < 2; ++k) {
                    EXPECT_EQ(got[k].kind, want[k].kind);
                    EXPECT_EQ(got[k].F, want[k].F);
                    compared += want[k].kind == DampedOutcome::value;
                }
            }
        }
    }
    EXPECT_GT(compared, 40);
}

} // namespace

// The outcome a block search judges with must refuse exactly where the throwing form does, with the code and the
// sentence it throws, and solve to the same bits elsewhere. Random circles and polylines through the slope, many of
// them refused for different reasons.
TEST(CoreGLE, OutcomeRefusesAndSolvesAsTheThrowingForm) {
    std::mt19937_64 rng(20261215);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::set<GLERefusal> codes_met;
    int solved = 0;
    for (int k = 0; k < 400; ++k) {
        test_slope::SlopeCase c;
        c.cohesion = u(rng) < 0.2 ? 0.0 : 20.0 * u(rng);
        c.phi_deg = u(rng) < 0.15 ? 0.0 : 40.0 * u(rng);
        if (c.cohesion == 0.0 && c.phi_deg == 0.0)
            c.phi_deg = 25.0;
        c.load_q = u(rng) < 0.5 ? 0.0 : 40.0 * u(rng);
        const int n = 5 + static_cast<int>(40 * u(rng));
        std::vector<Slice> slices;
        if (u(rng) < 0.5) {
            const double xc = 8.0 + 25.0 * u(rng);
            const double yc = 12.0 + 25.0 * u(rng);
            slices = test_slope::circle_slices(xc, yc, std::hypot(xc - 20.0, yc - 5.0) * (0.8 + 0.6 * u(rng)), n, c);
        } else {
            const double x0 = 2.0 + 8.0 * u(rng);
            const double x3 = 30.0 + 10.0 * u(rng);
            const double x1 = x0 + (x3 - x0) * (0.2 + 0.2 * u(rng));
            const double x2 = x0 + (x3 - x0) * (0.6 + 0.2 * u(rng));
            const double y1 = -2.0 + 8.0 * u(rng);
            const double y2 = -3.0 + 6.0 * u(rng);
            slices = test_slope::polyline_slices(
                {{x0, test_slope::ground(x0)}, {x1, y1}, {x2, y2}, {x3, test_slope::ground(x3)}}, n, 20.0, 25.0, c);
        }
        const double kh = u(rng) < 0.5 ? 0.0 : 0.3 * u(rng);
        const auto f = u(rng) < 0.5 ? f_constant : f_half_sine;
        std::optional<GLESolution> thrown_solution;
        std::optional<GLERefusal> thrown_refusal;
        std::string thrown_sentence;
        try {
            thrown_solution = find_GLE_solution(slices, f, kh, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, nullptr);
        } catch (const GLENoSolution &e) {
            thrown_refusal = e.refusal;
            thrown_sentence = e.what();
        }
        if (!thrown_solution && !thrown_refusal)
            continue; // thrown for another reason: the outcome form throws it too, which is not what is compared
        const GLEOutcome outcome =
            find_GLE_outcome(slices, f, kh, 0.0, -0.3, 0.3, 1e-5, 60, true, kSolved, 0.0, nullptr);
        SCOPED_TRACE(k);
        ASSERT_EQ(outcome.solution.has_value(), thrown_solution.has_value());
        if (outcome.solution) {
            ++solved;
            EXPECT_EQ(std::memcmp(&outcome.solution->fs, &thrown_solution->fs, sizeof(double)), 0);
            EXPECT_EQ(std::memcmp(&outcome.solution->lambda, &thrown_solution->lambda, sizeof(double)), 0);
        } else {
            EXPECT_EQ(outcome.refusal, *thrown_refusal);
            EXPECT_EQ(outcome.sentence(), thrown_sentence);
            codes_met.insert(outcome.refusal);
        }
    }
    // The set has teeth: solutions, and refusals from the sign tests as well as from the lambda search.
    EXPECT_GT(solved, 100);
    EXPECT_GE(codes_met.size(), 3u);
}
