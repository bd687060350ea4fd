// Optimisation of a polyline slip surface by random vertex moves, its shape checks and its
// random numbers.
#include "engine/analysis_slices.h"
#include "engine/block_search.h"
#include "engine/geometry_region.h"
#include "engine/optimize.h"
#include "test_block_search_fixture.h"
#include "test_cancel_timer.h"
#include "test_jump_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace slope_stability;
using block_search_fixture::weak_layer_section;

namespace {

using XY = std::pair<double, double>;
using Polyline = std::vector<XY>;

// Turns degrees into radians for the entry segment and gives the half sine of the bowl further
// down.
constexpr double pi = 3.14159265358979323846;

// Constant F.S.: every shape that passes the checks is evaluated, and no move ever improves.
const OptimizeScreen flat_screen = [](const std::vector<Slice> &) { return std::optional<double>(1.5); };

// Judges the slices by Morgenstern-Price and hands back an F.S. only when it is usable. An empty
// result means the surface has no F.S., which is a normal answer to the optimiser and not an
// error.
const OptimizeScreen mp_screen = [](const std::vector<Slice> &slices) -> std::optional<double> {
    const SurfaceVerdict v = judge_with_gle(slices, Method::morgenstern_price, 0, 0, 1e-5);
    // The order matters: fs is read only once the verdict says it was solved. The finite test is
    // needed besides fs > 0 because an infinite F.S. would pass the comparison.
    if (v.solved && std::isfinite(v.fs) && v.fs > 0)
        return v.fs;
    return std::nullopt;
};

// Same arguments and same filter as mp_screen, so two runs that differ only in the screen differ
// only in the method of analysis.
const OptimizeScreen spencer_screen = [](const std::vector<Slice> &slices) -> std::optional<double> {
    const SurfaceVerdict v = judge_with_gle(slices, Method::spencer, 0, 0, 1e-5);
    if (v.solved && std::isfinite(v.fs) && v.fs > 0)
        return v.fs;
    return std::nullopt;
};

// A block through the weak layer of the fixture, from the crest to beyond the toe.
Polyline weak_layer_block() {
    // The first segment falls 12.25 m over 12 m, about 46 degrees, and the last rises 2.25 m over
    // 8 m, about 16 degrees. Both stay well under the steepness limit of 75, so tests can start
    // from this block with the shape rules on.
    return {{20, 20}, {32, 7.75}, {66, 7.75}, {74, 10}};
}

// Puts the axis midway between the two ends, x = (20 + 74) / 2 = 47 for the weak layer block, and
// at y = 35, above the crest. The start must hold at least one point, since front() and back() are
// read unchecked.
OptimizeParams params_for(const Polyline &start) {
    OptimizeParams params;
    params.axis_x = 0.5 * (start.front().first + start.back().first);
    params.axis_y = 35;
    return params;
}

// The slip limits are optional values that begin unset, so a limit of 0 stays distinct from no
// limit. The seed is pinned as well, because it decides which moves a default run draws.
TEST(Optimize, FreshParamsFilterNothing) {
    const OptimizeParams params;
    EXPECT_FALSE(params.limits.x_left_limit);
    EXPECT_FALSE(params.limits.x_right_limit);
    EXPECT_EQ(params.limits.min_area, 0.0);
    EXPECT_EQ(params.limits.min_depth, 0.0);
    EXPECT_EQ(params.slice_options.n_slices, 30);
    EXPECT_EQ(params.slice_options.angle_deg, 60.0);
    EXPECT_FALSE(params.slice_options.angle_enabled);
    EXPECT_EQ(params.seed, 20260918u);
}

TEST(Optimize, GeneratorIsTheStandardMersenneTwister) {
    // 5489 is the default seed of std::mt19937, and 0 and 0xffffffff are the two ends of the 32
    // bit range.
    for (std::uint32_t seed : {5489u, 20260918u, 0u, 0xffffffffu}) {
        Mt19937 ours(seed);
        std::mt19937 reference(seed); // its sequence is fixed by the language standard
        // The generator holds 624 words of state, so 2000 draws go through its renewal several
        // times and not only through the first block.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(ours.next(), reference()) << "seed " << seed << ", draw " << i;
    }
    Mt19937 generator(20260918u);
    // Each bound starts at the opposite end of the range, so the draws themselves pull low down
    // and high up.
    double low = 1, high = -1;
    for (int i = 0; i < 100000; ++i) {
        const double r = uniform_symmetric(generator);
        ASSERT_GE(r, -1.0);
        ASSERT_LT(r, 1.0);
        low = std::min(low, r), high = std::max(high, r);
    }
    // The range is 2 wide, so a draw falls below -0.999 with a chance of 0.0005, about 50 times in
    // 100000 draws. The seed is fixed, so the outcome is the same on each run.
    EXPECT_LT(low, -0.999);
    EXPECT_GT(high, 0.999);
}

TEST(Optimize, SanityOfAPolyline) {
    const RegionGeometry section = weak_layer_section();
    struct Case {
        Polyline polyline;
        bool sane;
        std::string reason;
    };
    // Reasons count vertices from 1, so "vertex 3" is index 2. An equal x is refused just like a
    // step back. The ends may lie on the ground, as (20, 20) and (74, 10) do, while inner vertices
    // must lie below it. A lone point has neither a neighbour nor an inner vertex to fail on, so
    // it passes.
    const Case cases[] = {
        {{{20, 20}, {30, 8}, {70, 8}, {74, 10}}, true, ""},
        {{{20, 20}, {30, 8}, {30, 7}, {74, 10}}, false, "its vertices do not run left to right (vertex 3)"},
        {{{20, 20}, {30, 8}, {29, 7}, {74, 10}}, false, "its vertices do not run left to right (vertex 3)"},
        {{{20, 20}, {30, 20}, {70, 8}, {74, 10}}, false, "vertex 2 is not below the ground"},
        {{{20, 20}, {30, 8}, {70, 12}, {74, 10}}, false, "vertex 3 is not below the ground"},
        {{{20, 20}, {30, 8}, {110, 8}, {120, 10}}, false, "vertex 3 is not below the ground"}, // no ground there
        {{{5, 50}}, true, ""},
    };
    for (const auto &c : cases) {
        // The marker text shows that a sane polyline leaves the caller's string alone. The call
        // with nullptr below must give the same verdict without writing a reason.
        std::string reason = "untouched";
        EXPECT_EQ(surface_is_sane(section, c.polyline, &reason), c.sane) << c.reason;
        EXPECT_EQ(reason, c.sane ? "untouched" : c.reason);
        EXPECT_EQ(surface_is_sane(section, c.polyline, nullptr), c.sane);
    }
}

// The start's reason when it is refused, or "" when it has an F.S.
std::string start_reason(const Polyline &start, const OptimizeParams &base,
                         const OptimizeScreen &screen = flat_screen) {
    // Works on a copy, so callers can reuse their params. One sweep with one try per vertex keeps
    // the run short, since only the verdict on the start is of interest.
    OptimizeParams params = base;
    params.sweeps = 1;
    params.tries_per_vertex = 1;
    const RegionGeometry section = weak_layer_section();
    const OptimizeResult r = optimize_surface(section, start, params, screen, {});
    // A result has either an F.S. or a reason, never both and never neither. A refused start must
    // also leave the polyline empty.
    EXPECT_EQ(r.found, r.reason.empty());
    if (!r.found) {
        EXPECT_TRUE(r.polyline.empty());
    }
    return r.reason;
}

TEST(Optimize, ShapeRulesOfTheStart) {
    const Polyline block = weak_layer_block();
    const OptimizeParams params = params_for(block);
    // Entry segments at an exact angle below the crest: y falls 12 m from (x0, 20).
    const auto entry_at = [](double degrees) {
        // At 76 degrees the tangent is 4.011, so x0 = 32 - 2.99 = 29.01; at 74.99 degrees it is
        // 28.78. The remaining vertices are the same, so only the entry decides the outcome.
        const double x0 = 32 - 12 / std::tan(degrees * pi / 180);
        return Polyline{{x0, 20}, {32, 8}, {66, 7.75}, {74, 10}};
    };
    EXPECT_EQ(start_reason(entry_at(76), params), "segment 1 is 76.0 deg steep, beyond 75");
    EXPECT_EQ(start_reason(entry_at(74.99), params), "");
    OptimizeParams loose = params;
    // The same 76 degree entry passes once the shape rules are off, so the steepness limit is one
    // of them.
    loose.shape_rules = false;
    EXPECT_EQ(start_reason(entry_at(76), loose), "");
    // A segment exactly as steep as the limit passes (a limit of 0, whose tangent is exact).
    OptimizeParams flat_only = params;
    flat_only.max_steepness_deg = 0;
    EXPECT_EQ(start_reason({{30, 7.75}, {70, 7.75}}, flat_only), "");
    // The rise is 0.05 m over 40 m, which is 0.07 degrees and appears as 0.1 in the message after
    // rounding to one decimal.
    EXPECT_EQ(start_reason({{30, 7.75}, {70, 7.8}}, flat_only), "segment 1 is 0.1 deg steep, beyond 0");

    // Down, then up (a V) turns one way only; rising and then falling again turns back.
    EXPECT_EQ(start_reason({{20, 20}, {50, 7.75}, {74, 10}}, params), "");
    // The slopes run -1.02, +0.10, -0.10, +0.11. The line bends upward at vertex 2 and downward at
    // vertex 3, the point (50, 9.5), which is the first turn against the earlier one.
    EXPECT_EQ(start_reason({{20, 20}, {32, 7.75}, {50, 9.5}, {60, 8.5}, {74, 10}}, params),
              "it turns the other way at vertex 3");

    // The block runs from x 20 to 74. A left limit of 25 or a right limit of 73 cuts off an end,
    // while 20 and 74 pass, so an end exactly on its limit is allowed.
    OptimizeParams limited = params;
    limited.limits.x_left_limit = 25;
    EXPECT_EQ(start_reason(block, limited), "its ends are outside the slip limits");
    limited.limits.x_left_limit = 20;
    limited.limits.x_right_limit = 73;
    EXPECT_EQ(start_reason(block, limited), "its ends are outside the slip limits");
    limited.limits.x_right_limit = 74;
    EXPECT_EQ(start_reason(block, limited), "");

    OptimizeParams filtered = params;
    // The block spans only 12.25 m from its highest to its lowest point, so no mass above it can
    // reach a depth of 30.
    filtered.limits.min_depth = 30;
    EXPECT_EQ(start_reason(block, filtered), "its mass is under the search's mass filter");

    EXPECT_EQ(start_reason(block, params, [](const std::vector<Slice> &) { return std::optional<double>(); }),
              "it has no factor of safety");
    // A ComputationFailure thrown by the screen counts as a missing F.S. It gives the same reason
    // as an empty result and does not leave optimize_surface.
    EXPECT_EQ(
        start_reason(block, params,
                     [](const std::vector<Slice> &) -> std::optional<double> { throw ComputationFailure("refused"); }),
        "it has no factor of safety");
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the detail inside the bracket open. The inner vertices are sound here; it is the last point,
    // at x 120, that has no ground.
    EXPECT_EQ(start_reason({{20, 20}, {32, 7.75}, {66, 7.75}, {120, 10}}, params).rfind("it cannot be sliced (", 0),
              0u);
}

TEST(Optimize, MAlphaFloorRefusesASteepExit) {
    // The exit rises at 70 degrees through soil of 28 degrees: m_alpha = cos a - sin a tan phi / F
    // is 0.34 - 0.94 x 0.53 / 1.5 < 0.2 at F = 1.5.
    const Polyline steep_exit = {{20, 20}, {32, 7.75}, {60.5, 7.75}, {61.3, 10}};
    // The exit rises 2.25 m over 0.8 m, which is 70.4 degrees and under the limit of 75. The shape
    // rules therefore let it through, and the floor on m_alpha is what refuses it.
    OptimizeParams params = params_for(steep_exit);
    EXPECT_EQ(start_reason(steep_exit, params), "m_alpha falls below the floor on a slice");
    params.m_alpha_floor = 0;
    EXPECT_EQ(start_reason(steep_exit, params), "");
}

TEST(Optimize, ResampledStartKeepsItsEndsAndVertexCount) {
    const RegionGeometry section = weak_layer_section();
    Polyline start;
    for (int i = 0; i < 20; ++i) { // a bowl of 20 points from the crest to the toe ground
        const double x = 20 + 54.0 * i / 19;
        const double depth = 11 * std::sin(pi * i / 19);
        const double ground = *section.ground_elevation_opt(x);
        // The inner points follow a line falling 0.2 per metre less a half sine 11 m deep, held at
        // least 0.5 m below the ground. The ends take the ground itself: at x 74 the line would
        // give 9.2, where the toe ground is at 10.
        start.emplace_back(x, i == 0 || i == 19 ? ground : std::min(ground - 0.5, 20 - 0.2 * (x - 20) - depth));
    }
    OptimizeParams params = params_for(start);
    // The 20 points are resampled to 8 vertices. The flat screen accepts no move, so what comes
    // back is the resampled start itself. Its first point must match exactly, and the last may
    // differ by rounding.
    params.n_vertices = 8;
    params.sweeps = 1;
    const OptimizeResult r = optimize_surface(section, start, params, flat_screen, {});
    ASSERT_TRUE(r.found) << r.reason;
    ASSERT_EQ(r.polyline.size(), 8u);
    EXPECT_EQ(r.polyline.front(), start.front());
    EXPECT_NEAR(r.polyline.back().first, start.back().first, 1e-9);
    EXPECT_NEAR(r.polyline.back().second, start.back().second, 1e-9);
    EXPECT_EQ(r.improvements, 0);
    EXPECT_EQ(r.sweeps, 1);
}

// Sums width times full height over the slices, doubling half_height. It slices with the axis and
// slice options of the same params, so the area can serve as a threshold for the mass filter.
double sliced_area(const RegionGeometry &section, const Polyline &polyline, const OptimizeParams &params) {
    SlipSurfaceSpec spec;
    spec.polyline = polyline;
    spec.axis_x = params.axis_x, spec.axis_y = params.axis_y;
    AnalysisSliceOptions options = params.slice_options;
    double area = 0;
    for (const Slice &s : generate_analysis_slices(section, spec, {}, options).slices)
        area += s.width * 2 * s.half_height;
    return area;
}

TEST(Optimize, StartIsUsedWhenItsResampledFormHasNoFactorOfSafety) {
    // Resampling cuts the corners of the bowl, so its mass is smaller; a mass filter between the
    // two areas refuses the resampled form only.
    const RegionGeometry section = weak_layer_section();
    const Polyline start = {{20, 20}, {30, 7.75}, {68, 7.75}, {74, 10}};
    OptimizeParams params = params_for(start);
    params.n_vertices = 3;
    params.sweeps = 1;
    const double full = sliced_area(section, start, params);
    // Rebuilds the 3 vertex form by hand, with its middle vertex halfway along the length. The
    // segments measure 15.81, 38 and 6.41, so half is 30.11 and the vertex lies at x = 30 + (30.11
    // - 15.81) = 44.30 on the flat base.
    const double first = std::hypot(10, 12.25);
    const double half = 0.5 * (first + 38 + std::hypot(6, 2.25));
    const Polyline corner_cut = {start.front(), {30 + (half - first), 7.75}, start.back()};
    const double cut = sliced_area(section, corner_cut, params);
    // The threshold set next is the mean of the two areas. It separates them only if the cut form
    // is really the smaller one.
    ASSERT_LT(cut, full);
    params.limits.min_area = 0.5 * (cut + full);
    const OptimizeResult r = optimize_surface(section, start, params, flat_screen, {});
    ASSERT_TRUE(r.found) << r.reason;
    // Four points instead of the requested three show that the run went on from the start as
    // given.
    EXPECT_EQ(r.polyline.size(), 4u);

    // A start that has no F.S. itself either keeps the reason of the start.
    params.limits.min_area = 2 * full;
    // Twice the full area is out of reach for both forms. The filter acts before the screen, hence
    // no evaluations.
    const OptimizeResult none = optimize_surface(section, start, params, flat_screen, {});
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.reason, "its mass is under the search's mass filter");
    EXPECT_EQ(none.evaluations, 0);
}

TEST(Optimize, StopsAfterStallsOnceTheStepIsSmall) {
    // No move ever improves: the run stops after the 19th sweep, when the step first falls below a
    // tenth of the first one; with fewer sweeps the step never gets there.
    const RegionGeometry section = weak_layer_section();
    const Polyline block = weak_layer_block();
    OptimizeParams params = params_for(block);
    params.tries_per_vertex = 1;
    std::vector<int> calls;
    // The callback gets the number of sweeps done so far, from 0 to 18 ahead of the 19 sweeps, and
    // then 19 once more at the end. That makes 20 calls.
    const OptimizeResult r = optimize_surface(section, block, params, flat_screen, [&](int sweep, int sweeps) {
        EXPECT_EQ(sweeps, 30);
        calls.push_back(sweep);
        return true;
    });
    EXPECT_EQ(r.sweeps, 19);
    ASSERT_EQ(calls.size(), 20u); // one per sweep, then the final (sweeps done, sweeps)
    EXPECT_EQ(calls.back(), 19);
    EXPECT_EQ(r.fs, 1.5);
    EXPECT_EQ(r.drop_percent, 0.0);
    EXPECT_EQ(r.polyline, block);

    params.sweeps = 1;
    EXPECT_EQ(optimize_surface(section, block, params, flat_screen, {}).sweeps, 1);
    // A count below one is raised to one, so a run makes at least one sweep.
    params.sweeps = -3;
    EXPECT_EQ(optimize_surface(section, block, params, flat_screen, {}).sweeps, 1);
}

TEST(Optimize, LowersTheFactorOfSafetyReproducibly) {
    const RegionGeometry section = weak_layer_section();
    const Polyline block = weak_layer_block();
    OptimizeParams params = params_for(block);
    params.n_vertices = 6;
    params.sweeps = 6;
    params.tries_per_vertex = 3;

    const OptimizeResult first = optimize_surface(section, block, params, mp_screen, {});
    ASSERT_TRUE(first.found) << first.reason;
    EXPECT_LE(first.fs, first.start_fs);
    EXPECT_GT(first.improvements, 0);
    EXPECT_LT(first.fs, first.start_fs);
    // The drop is relative to the F.S. of the start: from 1.5 to 1.2 would be 20 percent.
    EXPECT_NEAR(first.drop_percent, (first.start_fs - first.fs) / first.start_fs * 100, 1e-12);
    EXPECT_EQ(first.polyline.size(), 6u);
    EXPECT_TRUE(surface_is_sane(section, first.polyline, nullptr));
    // The result is what the screen gives on the returned surface.
    {
        SlipSurfaceSpec spec;
        spec.polyline = first.polyline;
        spec.axis_x = params.axis_x, spec.axis_y = params.axis_y;
        const auto slices = generate_analysis_slices(section, spec, {}, params.slice_options).slices;
        // The comparison is exact, so the slices must be built with the same axis and slice
        // options that the run used.
        EXPECT_EQ(mp_screen(slices), first.fs);
    }

    // The same seed draws the same moves, so the polyline, the F.S. and the evaluation count must
    // repeat exactly, without a tolerance.
    const OptimizeResult again = optimize_surface(section, block, params, mp_screen, {});
    EXPECT_EQ(again.polyline, first.polyline);
    EXPECT_EQ(again.fs, first.fs);
    EXPECT_EQ(again.evaluations, first.evaluations);

    // Another seed takes another path. How low it gets is left open; it may only not end above its
    // own start.
    params.seed = 7;
    const OptimizeResult other = optimize_surface(section, block, params, mp_screen, {});
    EXPECT_NE(other.polyline, first.polyline);
    EXPECT_LE(other.fs, other.start_fs);
}

// From a surface whose Spencer curves jump to another branch between lambda 0.25 and 0.30, with a root of that
// branch 25 % below the lambda = 0 value: the walk by Spencer ends where the walk by Morgenstern-Price does, on a
// surface where the two agree, instead of in the root beyond the jump.
TEST(Optimize, SpencerDoesNotDescendAcrossAJumpOfItsCurves) {
    const RegionGeometry section = jump_fixture::soft_section();
    OptimizeParams params;
    params.axis_x = jump_fixture::soft_axis_x;
    params.axis_y = jump_fixture::soft_axis_y;
    const OptimizeResult by_spencer =
        optimize_surface(section, jump_fixture::soft_surface(), params, spencer_screen, {});
    const OptimizeResult by_mp = optimize_surface(section, jump_fixture::soft_surface(), params, mp_screen, {});
    ASSERT_TRUE(by_spencer.found);
    ASSERT_TRUE(by_mp.found);
    // The 5 percent tolerance is far narrower than the 25 percent gap to the root beyond the jump,
    // so a walk that ended in that root would fail here.
    EXPECT_NEAR(by_spencer.fs, by_mp.fs, 0.05 * by_mp.fs);
    // Judges the surface found by Spencer with Morgenstern-Price. The check above compares two
    // possibly different surfaces; this one compares two methods on a single surface.
    const std::optional<double> mp_on_spencers =
        mp_screen(jump_fixture::slices(section, by_spencer.polyline, params.axis_x, params.axis_y));
    ASSERT_TRUE(mp_on_spencers);
    EXPECT_NEAR(by_spencer.fs, *mp_on_spencers, 0.05 * *mp_on_spencers);
}

TEST(Optimize, CancelReturnsTheBestSoFar) {
    const RegionGeometry section = weak_layer_section();
    const Polyline block = weak_layer_block();
    OptimizeParams params = params_for(block);
    params.tries_per_vertex = 2;
    std::vector<int> calls;
    const OptimizeResult r = optimize_surface(section, block, params, mp_screen, [&](int sweep, int) {
        calls.push_back(sweep);
        // Returning false at the call for sweep 2 stops the run before that sweep begins, so
        // sweeps 0 and 1 are complete and r.sweeps is 2.
        return sweep < 2;
    });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.sweeps, 2);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2})); // no final call
    EXPECT_TRUE(r.found);
    EXPECT_LE(r.fs, r.start_fs);
    EXPECT_EQ(r.polyline.size(), block.size());
}

TEST(Optimize, CancelQueryAnswersWithinASweep) {
    // 400 vertices and small steps: nearly every try is screened, and one sweep takes seconds.
    const RegionGeometry section = weak_layer_section();
    const Polyline block = weak_layer_block();
    OptimizeParams params = params_for(block);
    params.n_vertices = 400;
    params.n_slices = 200;
    params.shape_rules = false;
    params.m_alpha_floor = 0;
    params.step_start = 0.001;
    params.step_end = 0.0005;
    params.sweeps = 2;
    std::vector<int> calls;
    cancel_test::CancelAfter cancel(cancel_test::cancel_delay);
    const OptimizeResult r = optimize_surface(
        section, block, params, mp_screen,
        [&](int sweep, int) {
            calls.push_back(sweep);
            return true;
        },
        cancel.query());
    EXPECT_LT(cancel.cpu_seconds_since_cancel(), cancel_test::answer_within_cpu_seconds);
    EXPECT_TRUE(r.cancelled);
    // The query stops the run inside the first sweep. That sweep was announced but not finished,
    // so r.sweeps stays 0, yet the best surface so far is still returned.
    EXPECT_EQ(calls, std::vector<int>{0}); // no final call
    EXPECT_EQ(r.sweeps, 0);
    EXPECT_LT(r.evaluations, 400 * 6);
    ASSERT_TRUE(r.found) << r.reason;
    EXPECT_LE(r.fs, r.start_fs);
    EXPECT_EQ(r.polyline.size(), 400u);
    EXPECT_TRUE(surface_is_sane(section, r.polyline, nullptr));
}

TEST(Optimize, CancelQueryThatNeverFiresChangesNothing) {
    const RegionGeometry section = weak_layer_section();
    const Polyline block = weak_layer_block();
    OptimizeParams params = params_for(block);
    params.n_vertices = 6;
    params.sweeps = 5;
    params.tries_per_vertex = 3;
    std::vector<int> plain_calls;
    const OptimizeResult plain = optimize_surface(section, block, params, mp_screen, [&](int sweep, int) {
        plain_calls.push_back(sweep);
        return true;
    });
    std::vector<int> calls;
    int asked = 0;
    const OptimizeResult r = optimize_surface(
        section, block, params, mp_screen,
        [&](int sweep, int) {
            calls.push_back(sweep);
            return true;
        },
        [&] {
            ++asked;
            return false;
        });
    EXPECT_EQ(calls, plain_calls);
    EXPECT_EQ(r.polyline, plain.polyline);
    EXPECT_EQ(r.fs, plain.fs);
    EXPECT_EQ(r.evaluations, plain.evaluations);
    EXPECT_EQ(r.improvements, plain.improvements);
    EXPECT_EQ(r.sweeps, plain.sweeps);
    EXPECT_FALSE(r.cancelled);
    // The query is asked once for each try at each of the 6 vertices, ends included: 18 times a
    // sweep, or 90 times if all 5 sweeps run.
    EXPECT_EQ(asked, 6 * 3 * r.sweeps);
}

TEST(Optimize, RefusesTooShortAStartOrNoScreen) {
    const RegionGeometry section = weak_layer_section();
    // EXPECT_THROW would check only the type, so the message is compared in the handler.
    // surface_is_sane accepts a single point, which is why the point count needs a check of its
    // own.
    try {
        optimize_surface(section, {{20, 20}}, OptimizeParams(), flat_screen, {});
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "optimize_surface: the starting surface needs at least 2 points.");
    }
    EXPECT_THROW(optimize_surface(section, weak_layer_block(), OptimizeParams(), OptimizeScreen{}, {}),
                 std::invalid_argument);
}

TEST(Optimize, FoldsFlagsATurnBeyondARightAngle) {
    const RegionGeometry section = weak_layer_section();
    // The direction changes from 31 degrees down to 83 degrees up at vertex 2, a turn of 115, and
    // by 106 at vertex 3. The shape rules must be off because 83 degrees exceeds the steepness
    // limit. The block in the second check turns by 46 and 16 degrees only.
    const Polyline folded = {{20, 20}, {40, 7.75}, {40.5, 12}, {50, 8}, {74, 10}};
    OptimizeParams params = params_for(folded);
    params.shape_rules = false;
    params.m_alpha_floor = 0;
    params.sweeps = 1;
    params.tries_per_vertex = 1;
    EXPECT_TRUE(optimize_surface(section, folded, params, flat_screen, {}).folds);
    EXPECT_FALSE(optimize_surface(section, weak_layer_block(), params, flat_screen, {}).folds);
}

} // namespace
