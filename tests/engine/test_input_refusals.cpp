// A value the user gave that the engine cannot use is refused as input, by the engine's own refusal type, with a
// sentence that names it, on every road: never as a standard exception that a caller would take for a fault.
#include "engine/analysis_slices.h"
#include "engine/block_search.h"
#include "engine/core.h"
#include "engine/geometry_region.h"
#include "engine/image_calibration.h"
#include "engine/optimize.h"
#include "engine/reinforcement.h"
#include "tests/engine/test_geometry_sections.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace slope_stability;

// Crest at y = 10 up to x = 10, a 1:2 face down to the toe (30, 0), flat ground beyond.
RegionGeometry slope() {
    // Between the crest and the toe the ground follows y = 15 - x / 2, so the points (20, 5) and
    // (12, 9) used further down lie on the face.
    return geometry_test::Section()
        .region({{-20, -10}, {60, -10}, {60, 0}, {30, 0}, {10, 10}, {-20, 10}}, geometry_test::soil_of(19, 10, 28))
        .build();
}

// A pile row by Ito-Matsui through the crest at x = 5, far behind the circles below: it crosses none of them.
Reinforcement pile_row(double gap) {
    Reinforcement e;
    // The head is 23 m to the left of the circle's centre at x = 28, more than its radius of 16.5
    // m, so the vertical row stays clear of the circle at any depth.
    e.x1 = 5.0;
    e.y1 = 10.0;
    e.x2 = 5.0;
    e.y2 = -8.0;
    e.type = reinforcement_pile;
    e.capacity_mode = capacity_ito_matsui;
    // This is the D1 that the gap is held against: gaps of 0 and 2.5 are refused below, while 0.8
    // and 2.0 pass.
    e.pile_spacing = 2.0;
    e.ito_D2 = gap;
    // Cohesion, friction angle and unit weight repeat those of the soil in slope().
    e.ito_c = 10.0;
    e.ito_phi_deg = 28.0;
    e.ito_gamma = 19.0;
    return e;
}

// The head on the face is 13.6 m from the circle's centre and the far end 31.3 m, so the anchor
// crosses the circle of radius 16.5 m, unlike the pile row.
Reinforcement anchor_with_bond_stress(double tau) {
    Reinforcement e;
    e.x1 = 20.0;
    e.y1 = 5.0;
    e.x2 = 0.0;
    e.y2 = 2.0;
    e.capacity_mode = capacity_bond;
    e.bond_diameter = 0.1;
    e.bond_stress = tau;
    return e;
}

// The circle cuts the face near x = 13.4 and comes out on the flat ground near x = 32.0, just
// beyond the toe. toe_circle_slices() and the apply_reinforcements calls repeat its centre and
// radius as plain numbers, so a change here must be made there too.
SlipSurfaceSpec toe_circle() {
    SlipSurfaceSpec spec;
    spec.circular = true;
    spec.xc = 28.0;
    spec.yc = 16.0;
    spec.R = 16.5;
    return spec;
}

std::vector<Slice> toe_circle_slices() {
    return slope().generate_slices(28.0, 16.0, 16.5, 20);
}

TEST(InputRefusals, EveryCheckOfAUsersValueThrowsTheEnginesRefusal) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Check {
        const char *name;
        std::function<void()> act;
        // A part of the expected sentence, enough to tell which check refused.
        const char *words;
    };
    const std::vector<Check> checks = {
        {"Ito-Matsui pressure, no gap", [] { ito_matsui_pressure(1.0, 2.0, 0.0, 10.0, 30.0, 18.0); },
         "the clear gap D2 must be greater than zero"},
        {"Ito-Matsui pressure, a gap wider than the spacing",
         [] { ito_matsui_pressure(1.0, 2.0, 2.5, 10.0, 30.0, 18.0); },
         "the clear gap D2 cannot exceed the pile spacing D1"},
        {"a pile row with no gap, on a circle it does not cross",
         [] {
             std::vector<Slice> slices = toe_circle_slices();
             // The faulty row comes second, after a usable anchor, so the sentence must count
             // elements from one and name number 2.
             apply_reinforcements(slices, {anchor_with_bond_stress(100.0), pile_row(0.0)}, 28.0, 16.0, 16.5, nullptr);
         },
         "Reinforcement 2, a pile row by Ito-Matsui, has a clear gap D2 between its piles of 0 m"},
        {"a pile row whose gap exceeds its spacing",
         [] {
             std::vector<Slice> slices = toe_circle_slices();
             apply_reinforcements(slices, {pile_row(2.5)}, 28.0, 16.0, 16.5, nullptr);
         },
         "Reinforcement 1, a pile row by Ito-Matsui, has a clear gap D2 of 2.5 m, more than its pile spacing D1 of 2 "
         "m"},
        {"an anchor whose bond stress is no number",
         [&] {
             // A NaN makes every ordered comparison false, so a test such as tau <= 0 alone would
             // let it through.
             std::vector<Slice> slices = toe_circle_slices();
             apply_reinforcements(slices, {anchor_with_bond_stress(nan)}, 28.0, 16.0, 16.5, nullptr);
         },
         "Reinforcement 1 has a bond stress of nan"},
        {"the analysis slices of a circle",
         [] { generate_analysis_slices(slope(), toe_circle(), {pile_row(0.0)}, AnalysisSliceOptions()); },
         "clear gap D2 between its piles of 0 m"},
        {"the block search",
         [] {
             BlockSearchParams params;
             params.reinforcements = {pile_row(0.0)};
             // Both callbacks are stubs and the first gives every surface a factor of 1, so the
             // expected sentence can only come from the engine's look at the pile row.
             block_search(
                 slope(), params, [](const std::vector<Slice> &) { return std::optional<double>(1.0); },
                 [](const std::vector<Slice> &) { return SurfaceVerdict(); }, {});
         },
         "clear gap D2 between its piles of 0 m"},
        {"the surface optimisation",
         [] {
             OptimizeParams params;
             params.reinforcements = {pile_row(0.0)};
             // The starting line runs from the face at (12, 9) to the flat ground at (34, 0), so
             // it too leaves the pile row at x = 5 uncrossed.
             optimize_surface(slope(), {{12, 9}, {20, 2}, {34, 0}}, params,
                              [](const std::vector<Slice> &) { return std::optional<double>(1.0); }, {}, {});
         },
         "clear gap D2 between its piles of 0 m"},
        {"a calibration from one point",
         [] {
             // A similarity has a scale, a turn and two shifts to find, and one point gives only
             // two equations.
             fit_similarity({{0, 0, 0, 0}}, XDirection::right);
         },
         "A calibration needs at least two reference points."},
        {"a calibration from two points at one pixel",
         [] {
             // The first two numbers of a point are its pixel, the last two its place in the
             // drawing: one pixel cannot stand for both x = 0 and x = 10.
             fit_similarity({{5, 5, 0, 0}, {5, 5, 10, 0}}, XDirection::right);
         },
         "all at the same pixel"},
        {"separate scales from one point for x",
         [] {
             // The y points are usable, so the single x point is the cause.
             fit_axis_aligned({{0, 0, 0, 0}}, {{0, 0, 0, 0}, {0, 10, 0, 5}});
         },
         "Separate scales need two reference points for x and two for y."},
        {"separate scales from two x points at one pixel",
         [] {
             fit_axis_aligned({{3, 0, 0, 0}, {3, 0, 10, 0}}, {{0, 0, 0, 0}, {0, 10, 0, 5}});
         },
         "reference points are at the same pixel position"},
        {"a calibration that maps the drawing to a line",
         [] {
             // The determinant is 1 * 4 - 2 * 2 = 0: every drawing point lands on one line of
             // direction (1, 2), and the way back to the image does not exist.
             ImageCalibration line;
             line.a11 = 1.0;
             line.a12 = 2.0;
             line.a21 = 2.0;
             line.a22 = 4.0;
             line.to_image(1.0, 1.0);
         },
         "singular"},
    };
    for (const Check &c : checks) {
        try {
            // An exception of another type is not caught here: it leaves the loop and fails the
            // whole test, which is how a standard exception shows up.
            c.act();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EngineFailure &e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// The same elements with usable values pass, so the refusals above are the values', not the elements'.
TEST(InputRefusals, UsableElementsPass) {
    std::vector<Slice> slices = toe_circle_slices();
    EXPECT_NO_THROW(
        apply_reinforcements(slices, {anchor_with_bond_stress(100.0), pile_row(0.8)}, 28.0, 16.0, 16.5, nullptr));
    // A gap equal to the spacing of 2 m is the limit that still passes.
    EXPECT_NO_THROW(generate_analysis_slices(slope(), toe_circle(), {pile_row(2.0)}, AnalysisSliceOptions()));
}

} // namespace
