// A section from typed dimensions: the ground runs from horizontal dimensions, the geometry builder's
// regions, surcharges and water table with its sentences, its refusals, the region checks, and the
// builder as a reader of outside numbers (no throw, no infinite coordinates, a sentence).
#include "engine/polygon.h"
#include "engine/sketch_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace slope_stability;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The values fill SketchLayer by position, so this line depends on the order of that struct's
// members. The last three are unit weight 18, c 5 and phi 30, which the builder test below reads
// back from the regions. Only layer 1 gets true in the fourth place.
SketchLayer layer(int id, double thickness, std::string name = {}) {
    return {id, std::move(name), thickness, id == 1, 18.0, 5.0, 30.0};
}

// Crest at 12 from x = 0 to 15, a slope of 4 m down to the toe at 20, the toe flat to 40; layers of
// 3 m and 5 m, so the toe stands at 8 and the top layer's bottom at 5.
SketchModel first_section() {
    SketchModel model;
    model.origin = "manual";
    // Each entry is a length and a fall: 15 + 5 + 20 makes the section 40 m wide, and the falls
    // add up to 4, which puts the crest 4 m above the toe at 3 + 5 = 8. Many expected coordinates
    // and sentences below are worked out from these numbers, so a change here moves them too.
    model.surface = {{15, 0}, {5, 4}, {20, 0}};
    model.layers = {layer(1, 3), layer(2, 5)};
    return model;
}

// Turning points into pairs lets one EXPECT_EQ check the number of points, their order and their
// values together. The comparison is exact, with no tolerance, so it suits sections whose
// coordinates come out as whole numbers or halves. The property test also passes the result on as
// a Polygon.
std::vector<std::pair<double, double>> xy(const std::vector<SketchPoint> &points) {
    std::vector<std::pair<double, double>> out;
    for (const SketchPoint &p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

using Pairs = std::vector<std::pair<double, double>>;

Pairs runs(const std::vector<SketchSurfaceSegment> &segments) {
    Pairs out;
    for (const SketchSurfaceSegment &s : segments)
        out.emplace_back(s.length, s.fall);
    return out;
}

// ---- ground runs from dimensions -------------------------------------------------------------

struct DimensionsCase {
    const char *name;
    std::vector<double> lengths;
    double height;
    Pairs expected;
    std::string assumption; // empty: none appended
};

// Three lengths are the expected drawing (crest, slope, toe) and leave the assumption list alone.
// Two or four still put the fall on run 2 but add a sentence asking for a check. One length has no
// second run, so it takes the whole fall and gets its own wording, and no lengths give no runs and
// no sentence.
TEST(SketchSurfaceFromDimensions, PutsTheFallOnTheSecondRunAndFlagsAnyCountButThree) {
    const std::string one_dimension =
        "The drawing gives 1 horizontal dimension and one height; the whole fall of 5 m was placed on it, so the "
        "ground is one slope from crest to toe. Check that the drawing has no flat crest or toe.";
    const DimensionsCase cases[] = {
        {"three", {15, 5, 20}, 4, {{15, 0}, {5, 4}, {20, 0}}, ""},
        {"two",
         {10, 6},
         3,
         {{10, 0}, {6, 3}},
         "The drawing gives 2 horizontal dimensions and one height; the fall of 3 m was placed on run 2. Check which "
         "run is the slope."},
        {"four",
         {8, 4, 12, 6},
         2.5,
         {{8, 0}, {4, 2.5}, {12, 0}, {6, 0}},
         "The drawing gives 4 horizontal dimensions and one height; the fall of 2.5 m was placed on run 2. Check "
         "which run is the slope."},
        {"one", {12}, 5, {{12, 5}}, one_dimension},
        {"none", {}, 7, {}, ""},
        // Not validated here: the builder refuses them with its own sentences.
        {"zero and negative pass", {0, -3, 4}, -2, {{0, 0}, {-3, -2}, {4, 0}}, ""},
    };
    for (const DimensionsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with one entry so that the test can tell appending from replacing:
        // afterwards it must hold one entry when no sentence is expected and two otherwise, with
        // A1 still first.
        std::vector<SketchAssumption> assumptions = {{"A1", "mine", true}};
        EXPECT_EQ(runs(surface_from_dimensions(c.lengths, c.height, &assumptions)), c.expected);
        ASSERT_EQ(assumptions.size(), c.assumption.empty() ? 1u : 2u);
        EXPECT_EQ(assumptions.front().id, "A1"); // earlier assumptions stay in front
        if (!c.assumption.empty()) {
            EXPECT_EQ(assumptions.back().id, "S1");
            EXPECT_EQ(assumptions.back().text, c.assumption);
            EXPECT_TRUE(assumptions.back().needs_confirmation);
        }
        // Without a list the runs are the same and nothing is recorded anywhere.
        EXPECT_EQ(runs(surface_from_dimensions(c.lengths, c.height, nullptr)), c.expected);
    }
}

// The number text of the sketch messages, seen through the fall written into "S1".
TEST(SketchSurfaceFromDimensions, WritesNumbersWithAtMostThreeDecimalsInTheClassicLocale) {
    // Rounding comes before trailing zeros are dropped: 2.34567 becomes 2.346, and 0.0001 becomes
    // 0. A small negative value keeps its sign and prints as -0, and a million is written without
    // grouping or exponent. NaN and infinity reach the text as words because
    // surface_from_dimensions does not validate its numbers.
    const std::pair<double, const char *> cases[] = {
        {2.000, "2"},  {0.5, "0.5"},       {120, "120"},     {0.0001, "0"},        {-0.0001, "-0"},
        {kNaN, "nan"}, {2.34567, "2.346"}, {-3.25, "-3.25"}, {1000000, "1000000"}, {kInf, "inf"},
    };
    for (const auto &[value, text] : cases) {
        SCOPED_TRACE(text);
        std::vector<SketchAssumption> assumptions;
        // Two lengths are passed because three would add no assumption, and then there would be no
        // sentence to read the number from. The returned runs are not needed here.
        surface_from_dimensions({10, 6}, value, &assumptions);
        ASSERT_EQ(assumptions.size(), 1u);
        EXPECT_NE(assumptions[0].text.find(std::string("the fall of ") + text + " m was placed"), std::string::npos)
            << assumptions[0].text;
    }
}

// ---- the builder -------------------------------------------------------------------------------

TEST(SketchGeometryBuild, BuildsTheGroundAndOneRegionPerLayer) {
    const SketchGeometry g = build_sketch_geometry(first_section());
    // The message looks at errors[0] only when there is one, so a build that fails without any
    // error still reports a plain test failure instead of reading past the end of an empty vector.
    ASSERT_TRUE(g.ok) << (g.errors.empty() ? "" : g.errors[0]);
    EXPECT_TRUE(g.errors.empty());
    EXPECT_TRUE(g.notes.empty());
    EXPECT_TRUE(g.assumptions.empty());
    EXPECT_DOUBLE_EQ(g.toe_y, 8);
    EXPECT_DOUBLE_EQ(g.crest_y, 12);
    EXPECT_DOUBLE_EQ(g.width, 40);
    EXPECT_EQ(xy(g.surface), (Pairs{{0, 12}, {15, 12}, {20, 8}, {40, 8}}));
    ASSERT_EQ(g.regions.size(), 2u);
    // The outline runs counter-clockwise: along the layer's bottom at y = 8 - 3 = 5 from left to
    // right, then back along the ground from right to left. The layer below starts at y = 0 and
    // shares the edge at y = 5 corner for corner, which the region checks further down require.
    EXPECT_EQ(xy(g.regions[0].points), (Pairs{{0, 5}, {40, 5}, {40, 8}, {20, 8}, {15, 12}, {0, 12}}));
    EXPECT_EQ(xy(g.regions[1].points), (Pairs{{0, 0}, {40, 0}, {40, 5}, {0, 5}}));
    EXPECT_EQ(g.regions[1].id, 2);
    EXPECT_EQ(g.regions[1].unit_weight, 18.0);
    EXPECT_EQ(g.regions[1].c, 5.0);
    EXPECT_EQ(g.regions[1].phi, 30.0);
    EXPECT_TRUE(g.surcharges.empty());
    EXPECT_TRUE(g.water_table.empty());
}

TEST(SketchGeometryBuild, OneLayerTakesTheBaseCornersAndTheGroundFromRightToLeft) {
    SketchModel model = first_section();
    // A single layer of 8 m keeps the toe at y = 8, so the ground is the same as with 3 m and 5 m.
    // The top layer is now also the lowest one, and its bottom edge is the base of the section at
    // y = 0.
    model.layers = {layer(1, 8, "Sand")};
    model.layers[0].unit_weight.reset();
    model.assumptions = {{"X1", "from the description", false}};
    const SketchGeometry g = build_sketch_geometry(model);
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.regions.size(), 1u);
    EXPECT_EQ(xy(g.regions[0].points), (Pairs{{0, 0}, {40, 0}, {40, 8}, {20, 8}, {15, 12}, {0, 12}}));
    EXPECT_EQ(g.regions[0].name, "Sand");
    EXPECT_FALSE(g.regions[0].unit_weight.has_value()); // left for the section to refuse, not assumed
    ASSERT_EQ(g.assumptions.size(), 1u);
    EXPECT_EQ(g.assumptions[0].id, "X1");
    EXPECT_FALSE(g.assumptions[0].needs_confirmation);
}

struct RefusalCase {
    const char *name;
    SketchModel model;
    std::string error;
    bool has_surface; // the build got as far as the ground points
};

// The assumption added here goes into every case that uses this helper, so the refusal test can
// see that a refused build still hands back the assumptions it was given.
SketchModel with(std::vector<SketchSurfaceSegment> surface, std::vector<SketchLayer> layers) {
    SketchModel model = first_section();
    model.surface = std::move(surface);
    model.layers = std::move(layers);
    model.assumptions = {{"A1", "kept", true}};
    return model;
}

// Several cases hold two problems at once to fix the order of the checks: missing runs are
// reported before missing layers, and a bad run before a bad layer. Changing the order of the
// builder's checks changes which sentence the user sees. A NaN length gets the "must be positive"
// sentence, while an infinite one, tested further down, is reported as not finite.
TEST(SketchGeometryBuild, RefusesWithTheFirstProblemFound) {
    const std::vector<SketchSurfaceSegment> ground = {{15, 0}, {5, 4}, {20, 0}};
    const std::vector<SketchLayer> layers = {layer(1, 3), layer(2, 5)};
    const RefusalCase cases[] = {
        {"neither runs nor layers", with({}, {}), "No ground surface: the drawing gave no horizontal dimensions.",
         false},
        {"runs but no layers", with(ground, {}), "No soil layers: nothing to build regions from.", false},
        {"a zero-length run before a bad layer", with({{15, 0}, {0, 4}}, {layer(1, 3), layer(2, -1)}),
         "A ground run is 0 m long. Every horizontal dimension must be positive.", false},
        {"a run of no number", with({{kNaN, 0}}, layers),
         "A ground run is nan m long. Every horizontal dimension must be positive.", false},
        {"a named layer is reported by its number", with(ground, {layer(1, 3), layer(2, -1, "Clay")}),
         "Layer 2 is -1 m thick. Every layer needs a positive thickness.", false},
        {"a rise of 2 m", with({{15, 0}, {5, -2}, {20, 0}}, layers),
         "The ground ends 2 m higher than it starts, so its right-hand end is not the toe. Enter the ground from the "
         "crest down to the toe, falling to the right.",
         false},
        {"a dip to 4.5 below the top layer's bottom", with({{15, 0}, {5, 7.5}, {20, -3.5}}, layers),
         "Ground run 2 goes down to y = 4.5 m, which is not above the bottom of the top layer Layer 1 (y = 5 m, 3 m "
         "below the toe). Make the top layer thicker than 3.5 m, or the ground there shallower.",
         true},
        {"ground exactly on the top layer's bottom, named",
         with({{10, 3}, {10, -3}}, {layer(1, 3, "Fill"), layer(2, 5)}),
         "Ground run 1 goes down to y = 5 m, which is not above the bottom of the top layer \"Fill\" (y = 5 m, 3 m "
         "below the toe). Make the top layer thicker than 3 m, or the ground there shallower.",
         true},
    };
    // In the dip case the crest is 8 + 7.5 - 3.5 = 12, so run 2 ends at 12 - 7.5 = 4.5, under the
    // top layer's bottom at 5; the 3.5 m in the sentence is the toe at 8 less 4.5. In the last
    // case run 1 ends at 8 - 3 = 5, exactly on that bottom, and touching is refused as well.
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const SketchGeometry g = build_sketch_geometry(c.model);
        EXPECT_FALSE(g.ok);
        // Comparing the whole vector also proves that the build stopped at the first problem,
        // since a second sentence would make the vectors differ.
        EXPECT_EQ(g.errors, std::vector<std::string>{c.error});
        ASSERT_EQ(g.assumptions.size(), c.model.assumptions.size());
        EXPECT_TRUE(g.regions.empty());
        EXPECT_TRUE(g.notes.empty());
        EXPECT_EQ(g.surface.empty(), !c.has_surface);
        // A refusal before the ground is laid out leaves the heights and the width at zero. The
        // ground check needs those points first, so its two cases come back with the surface
        // filled in and the toe at 3 + 5 = 8.
        if (!c.has_surface) {
            EXPECT_EQ(g.crest_y, 0.0);
            EXPECT_EQ(g.toe_y, 0.0);
            EXPECT_EQ(g.width, 0.0);
        } else {
            EXPECT_EQ(g.toe_y, 8.0);
        }
    }
}

TEST(SketchGeometryBuild, AcceptsARiseWithinTheTolerance) {
    // The falls add up to about -1e-10, so the ground ends a hair higher than it starts. A real
    // rise is refused, but this size is what rounding leaves behind when falls are summed, and it
    // must not be reported to the user. The toe is at 20, the one layer's thickness, and the crest
    // lies 1e-10 below it.
    const SketchGeometry g = build_sketch_geometry(with({{15, 0}, {5, 4}, {20, -4 - 1e-10}}, {layer(1, 20)}));
    ASSERT_TRUE(g.ok) << g.errors[0];
    EXPECT_NEAR(g.crest_y, 20 - 1e-10, 1e-12);
}

// ---- surcharges ----------------------------------------------------------------------------------

TEST(SketchGeometryBuild, ClipsSurchargesToTheSectionAndRecordsAMissingLeftEnd) {
    SketchModel model = first_section();
    // The three values are the load and its left and right ends, where an empty end means the
    // drawing did not give it. A missing left end becomes 0 and a missing right end becomes 15,
    // the edge of the crest. Only the missing left end is recorded as an assumption.
    model.surcharges = {
        {10, 30.0, 50.0},                 // clipped to 40
        {10, std::nullopt, std::nullopt}, // 0 to the crest's edge, an assumption (the second kept: L2)
        {10, 45.0, 60.0},                 // clipped to nothing and dropped
        {7, 20.0, 5.0},                   // ends in either order
        {12, std::nullopt, 25.0},         // a left end alone makes the assumption, numbered by the kept ones
        {3, 30.0, std::nullopt},          // the default right end 15 is swapped to the left
    };
    const SketchGeometry g = build_sketch_geometry(model);
    ASSERT_TRUE(g.ok);
    std::vector<std::tuple<double, double, double>> loads;
    for (const SketchSurchargeOut &s : g.surcharges)
        loads.emplace_back(s.q, s.x_from, s.x_to);
    EXPECT_EQ(loads, (std::vector<std::tuple<double, double, double>>{
                         {10, 30, 40}, {10, 0, 15}, {7, 5, 20}, {12, 0, 25}, {3, 15, 30}}));
    // The load from 45 to 60 m produces two notes, first for the clipping to 40 and 40 and then
    // for the zero width that this leaves. Swapping reversed ends, as for 20 to 5, is done without
    // a note.
    EXPECT_EQ(g.notes, (std::vector<std::string>{
                           "A surcharge runs from 30 to 50 m, outside the section's 0 to 40 m. It was clipped.",
                           "A surcharge runs from 45 to 60 m, outside the section's 0 to 40 m. It was clipped.",
                           "A surcharge of 10 kPa has no width and was dropped.",
                       }));
    const std::string text =
        "The surcharge's left end is not dimensioned; it was taken from the left edge of the section (x = 0).";
    ASSERT_EQ(g.assumptions.size(), 2u);
    // The number after L counts the loads that were kept, not the entries of the input. The load
    // of 12 kPa is fifth in the input but fourth in the output because one was dropped, so its
    // assumption is L4 and matches its place in g.surcharges.
    EXPECT_EQ(g.assumptions[0].id, "L2");
    EXPECT_EQ(g.assumptions[0].text, text);
    EXPECT_TRUE(g.assumptions[0].needs_confirmation);
    EXPECT_EQ(g.assumptions[1].id, "L4");
}

TEST(SketchGeometryBuild, ANegativeLeftEndIsClippedToTheEdge) {
    SketchModel model = first_section();
    model.surcharges = {{5, -10.0, 10.0}, {5, -1e-10, 10.0}};
    const SketchGeometry g = build_sketch_geometry(model);
    ASSERT_EQ(g.surcharges.size(), 2u);
    EXPECT_EQ(g.surcharges[0].x_from, 0.0);
    EXPECT_EQ(g.surcharges[1].x_from, -1e-10); // within the tolerance: left as given
    EXPECT_EQ(g.notes, std::vector<std::string>{
                           "A surcharge runs from -10 to 10 m, outside the section's 0 to 40 m. It was clipped."});
}

// ---- water ------------------------------------------------------------------------------------------

TEST(SketchGeometryBuild, WaterTableFollowsTheLowerOfGroundAndLevelWithAPointWhereTheyMeet) {
    SketchModel model = first_section();
    model.datum = 100;
    // Elevations are turned into section heights by taking off the datum: 110 - 100 = 10. Two
    // levels tie for the highest and the first of them, WL2, is the one named.
    model.water_levels = {{"WL1", 105}, {"WL2", 110}, {"WL3", 110}};
    const SketchGeometry g = build_sketch_geometry(model);
    ASSERT_TRUE(g.ok);
    // On the slope from (15, 12) to (20, 8) ground and level meet at x = 17.5: a line straight from
    // (15, 10) to (20, 8) would run up to 1 m below the level inside the soil.
    EXPECT_EQ(xy(g.water_table), (Pairs{{0, 10}, {15, 10}, {17.5, 10}, {20, 8}, {40, 8}}));
    EXPECT_EQ(g.notes, (std::vector<std::string>{
                           "The water level (y = 10 m) stands above the ground from x = 17.5 to 40 m. There the water "
                           "table was cut down to the ground, so the water standing on it is not in the model.",
                           "The drawing gives 3 water levels; the highest (WL2) was used.",
                       }));
}

TEST(SketchGeometryBuild, SeparateSubmergedStretchesAreJoinedByAnd) {
    // Ground (0, 13), (10, 13), (15, 8), (20, 10), (25, 8), (35, 8) with a level at 9.
    SketchModel model = first_section();
    // The falls add up to 5, so the ground starts at 8 + 5 = 13. The level of 9 crosses the first
    // slope at 10 + 5 * 4 / 5 = 14, the rise at 17.5 and the last slope at 22.5. Between 17.5 and
    // 22.5 the ground is above the water, which splits the submerged part in two.
    model.surface = {{10, 0}, {5, 5}, {5, -2}, {5, 2}, {10, 0}};
    model.water_levels = {{"W", 9}};
    const SketchGeometry g = build_sketch_geometry(model);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(xy(g.water_table),
              (Pairs{{0, 9}, {10, 9}, {14, 9}, {15, 8}, {17.5, 9}, {20, 9}, {22.5, 9}, {25, 8}, {35, 8}}));
    EXPECT_EQ(g.notes, std::vector<std::string>{
                           "The water level (y = 9 m) stands above the ground from x = 14 to 17.5 m and x = 22.5 to "
                           "35 m. There the water table was cut down to the ground, so the water standing on it is "
                           "not in the model."});
}

TEST(SketchGeometryBuild, BuildsNoWaterTableForALevelOutsideTheSection) {
    // An elevation of 100 lands exactly on the base at y = 0, and that already counts as outside.
    // The other one lands 1.5 m above the crest at 12.
    const std::pair<double, std::string> cases[] = {
        {100, "The water level works out at y = 0 m, outside the section (0 to 12 m). Check the datum. No water "
              "table was built."},
        {113.5, "The water level works out at y = 13.5 m, outside the section (0 to 12 m). Check the datum. No "
                "water table was built."},
    };
    for (const auto &[elevation, note] : cases) {
        SCOPED_TRACE(elevation);
        SketchModel model = first_section();
        model.datum = 100;
        // The second, lower level is there to show that the note about several levels is left out
        // when no table is built from the highest one.
        model.water_levels = {{"low", 50}, {"WL", elevation}};
        const SketchGeometry g = build_sketch_geometry(model);
        ASSERT_TRUE(g.ok);
        EXPECT_TRUE(g.water_table.empty());
        EXPECT_EQ(g.notes, std::vector<std::string>{note}); // and nothing about the number of levels
    }
}

TEST(SketchGeometryBuild, ALevelBelowTheGroundEverywhereGivesAFlatTableAndNoNote) {
    SketchModel model = first_section();
    // The level of 6 is under the lowest ground at 8, so nothing is cut. The table still takes a
    // point at each x of the ground, although it is flat.
    model.water_levels = {{"W", 6}};
    const SketchGeometry g = build_sketch_geometry(model);
    EXPECT_EQ(xy(g.water_table), (Pairs{{0, 6}, {15, 6}, {20, 6}, {40, 6}}));
    EXPECT_TRUE(g.notes.empty());
}

// ---- region checks ------------------------------------------------------------------------------------

SketchRegion region(int id, std::string name, Pairs corners) {
    // Only the id, the name and the corners are set. The region checks are fed by hand here
    // because these shapes are wrong on purpose.
    SketchRegion r;
    r.id = id;
    r.name = std::move(name);
    for (const auto &[x, y] : corners)
        r.points.push_back({x, y});
    return r;
}

TEST(SketchRegionProblems, NamesEachFaultyRegionOnce) {
    struct Case {
        const char *name;
        std::vector<SketchRegion> regions;
        std::vector<std::string> problems;
    };
    // The square is 2 m by 1 m. Its top edge runs from (2, 1) to (0, 1), so a neighbour with an
    // extra corner at (1, 1) touches that edge in the middle and is reported, although the two
    // regions leave no gap.
    const Pairs square = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const Case cases[] = {
        {"shared edge corner for corner", {region(1, "", square), region(2, "", {{0, 1}, {2, 1}, {2, 2}, {0, 2}})}, {}},
        {"a corner in the middle of a neighbour's edge",
         {region(1, "", square), region(2, "Clay", {{0, 1}, {1, 1}, {2, 1}, {2, 2}, {0, 2}})},
         {"A corner of the region of \"Clay\" at (1, 1) lies inside an edge of the region of Layer 1."}},
        {"two corners", {region(1, "", {{0, 0}, {1, 1}})}, {"The region of Layer 1 has fewer than three corners."}},
        {"clockwise",
         {region(3, "", {{0, 0}, {0, 1}, {2, 1}, {2, 0}})},
         {"The region of Layer 3 has no area or is turned inside out (-2 m2)."}},
        {"flat",
         {region(1, "", {{0, 0}, {1, 0}, {2, 0}})},
         {"The region of Layer 1 has no area or is turned inside out (0 m2)."}},
        {"bow tie with area left over",
         {region(1, "Sand", {{0, 0}, {4, 0}, {4, 2}, {2, -1}, {0, 2}})}, // edges 2-3 and 3-4 cut the bottom
         {"The region of \"Sand\" crosses itself."}},
    };
    // The bow tie has a signed area of +2, so the area check alone would let it through; the point
    // (2, -1) dips below the bottom edge, and only the crossing check finds it. The clockwise
    // rectangle gives -2 because the sign of the area follows the direction of the corners.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SketchGeometry g;
        g.regions = c.regions;
        EXPECT_EQ(sketch_region_problems(g), c.problems);
    }
}

// ---- outside numbers -----------------------------------------------------------------------------------

TEST(SketchGeometryBuild, RefusesNumbersThatAreNotFiniteOrTooLargeWithASentence) {
    struct Case {
        const char *name;
        SketchModel model;
        std::string error;
    };
    // Each case changes a fresh copy of the working section, so the sentence it expects can only
    // come from that one change.
    auto changed = [](auto change) {
        SketchModel model = first_section();
        change(model);
        return model;
    };
    // Each number is checked by itself and the totals are checked afterwards. Two runs of 1e308
    // are finite but their sum overflows to infinity, and 6e6 + 4e6 + 0.5 passes the limit of
    // 10000000 by half a metre. The 8 m height in both sentences is the two layers, as those runs
    // have no fall.
    const Case cases[] = {
        {"infinite run", changed([](SketchModel &m) { m.surface[2].length = kInf; }),
         "Ground run 3 is inf m long, which is not a finite number. Enter a finite value."},
        {"fall of no number", changed([](SketchModel &m) { m.surface[1].fall = kNaN; }),
         "Ground run 2 drops nan m, which is not a finite number. Enter a finite value."},
        {"infinite layer", changed([](SketchModel &m) { m.layers[1].thickness = kInf; }),
         "Layer 2 is inf m thick, which is not a finite number. Enter a finite value."},
        {"unit weight", changed([](SketchModel &m) { m.layers[0].unit_weight = kInf; }),
         "The unit weight of Layer 1 is inf kN/m3, which is not a finite number. Enter a finite value."},
        {"phi", changed([](SketchModel &m) { m.layers[1].phi = kNaN; }),
         "The friction angle of Layer 2 is nan degrees, which is not a finite number. Enter a finite value."},
        {"surcharge", changed([](SketchModel &m) {
             m.surcharges = {{-kInf, 1.0, 2.0}};
         }),
         "A surcharge is -inf kPa, which is not a finite number. Enter a finite value."},
        {"water level", changed([](SketchModel &m) {
             m.water_levels = {{"WL", kNaN}};
         }),
         "The water level WL is at nan, which is not a finite number. Enter a finite value."},
        {"datum", changed([](SketchModel &m) { m.datum = kInf; }),
         "The elevation of the base is inf, which is not a finite number. Enter a finite value."},
        {"runs that add up past the largest double", changed([](SketchModel &m) {
             m.surface = {{1e308, 0}, {1e308, 0}};
         }),
         "The dimensions make a section inf m wide and 8 m high: no section is that large (coordinates lie within "
         "\u00b110000000 m). Enter them in metres."},
        {"runs that add up past the coordinate limit", changed([](SketchModel &m) {
             m.surface = {{6e6, 0}, {4e6 + 0.5, 0}};
         }),
         "The dimensions make a section 10000000.5 m wide and 8 m high: no section is that large (coordinates lie "
         "within \u00b110000000 m). Enter them in metres."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SketchGeometry g = build_sketch_geometry(c.model);
        EXPECT_FALSE(g.ok);
        EXPECT_EQ(g.errors, std::vector<std::string>{c.error});
        EXPECT_TRUE(g.surface.empty());
        EXPECT_TRUE(g.regions.empty());
    }
}

// Every field of a working model in turn, and then several at once, takes a value from a list of
// awkward numbers: the builder never throws, keeps ok == no errors, and a geometry it accepts has
// only finite coordinates.
TEST(SketchGeometryBuild, SurvivesAwkwardNumbersAnywhereInTheModel) {
    const double awkward[] = {kNaN, kInf, -kInf, 0.0, -0.0, -1.0, 1e-300, 1e300, 1.7e308, -1.7e308, 1e-12, 5.0};
    // The seed is fixed, so a failing trial comes up again on the next run with the same standard
    // library.
    std::mt19937 rng(41);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(awkward) - 1);
    // The pointers go straight into the model's vectors and optionals. The model must already have
    // a surcharge with a left end, a water level, and layers with unit weight and c set, and its
    // vectors must not grow while the pointers are in use, or they would dangle.
    auto fields = [](SketchModel &m) {
        return std::vector<double *>{
            &m.surface[0].length,   &m.surface[1].length,     &m.surface[1].fall,           &m.surface[2].fall,
            &m.layers[0].thickness, &m.layers[1].thickness,   &*m.layers[0].unit_weight,    &*m.layers[1].c,
            &m.surcharges[0].q,     &*m.surcharges[0].x_from, &m.water_levels[0].elevation, &m.datum};
    };
    int built = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        SketchModel model = first_section();
        // The right end stays empty so that the trials also go through the default right end,
        // which depends on run lengths that may themselves have been replaced.
        model.surcharges = {{10, 2.0, std::nullopt}};
        model.water_levels = {{"W", 9}};
        std::vector<double *> f = fields(model);
        // The number of changes goes through 1, 2, 3 and 4 in turn. The same field can be picked
        // twice in one trial, in which case the later value stands.
        const int changes = 1 + trial % 4;
        for (int i = 0; i < changes; ++i)
            *f[(trial * 7 + i * 5 + pick(rng)) % f.size()] = awkward[pick(rng)];
        SketchGeometry g;
        ASSERT_NO_THROW(g = build_sketch_geometry(model));
        // Callers may look at either ok or errors, so the two must agree. A refused model has only
        // its sentences checked, and the coordinate checks below apply to accepted ones.
        ASSERT_EQ(g.ok, g.errors.empty());
        if (!g.ok) {
            for (const std::string &e : g.errors)
                EXPECT_FALSE(e.empty());
            continue;
        }
        ++built;
        auto finite = [](const SketchPoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); };
        for (const SketchRegion &r : g.regions)
            for (const SketchPoint &p : r.points)
                ASSERT_TRUE(finite(p));
        for (const SketchPoint &p : g.water_table)
            ASSERT_TRUE(finite(p));
        for (const SketchSurchargeOut &s : g.surcharges)
            ASSERT_TRUE(std::isfinite(s.q) && std::isfinite(s.x_from) && std::isfinite(s.x_to) && s.x_from < s.x_to);
    }
    // Some awkward values are harmless (a tiny or huge but finite dimension): those must build.
    EXPECT_GT(built, 300);
}

// ---- property: the regions tile the section ------------------------------------------------------------

double ground_at(const std::vector<SketchPoint> &line, double x) {
    // Finds the first segment whose right end is not left of x and interpolates on it: between
    // (15, 12) and (20, 8), x = 17.5 gives 12 - 4 * 2.5 / 5 = 10. The line must not be empty, and
    // its x values must increase strictly, or the division would be by zero. An x beyond the last
    // point gets the last height.
    for (std::size_t k = 1; k < line.size(); ++k)
        if (x <= line[k].x) {
            const SketchPoint &a = line[k - 1], &b = line[k];
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    return line.back().y;
}

TEST(SketchGeometryProperty, RandomModelsTileTheSectionAndTheWaterTableIsTheLowerOfGroundAndLevel) {
    std::mt19937 rng(2026);
    auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto count = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        SketchModel model;
        const int n_layers = count(1, 4);
        double T = 0.0;
        for (int i = 1; i <= n_layers; ++i) {
            model.layers.push_back(layer(i, uniform(0.5, 5.0)));
            T += model.layers.back().thickness;
        }
        // With the base at y = 0, T is the height of the toe and B the bottom of the top layer.
        // The ground has to stay above B, or the builder refuses the model.
        const double B = T - model.layers.front().thickness;
        // Ground heights: any above the top layer's bottom, ending at the toe, never higher at the end.
        const int n_runs = count(2, 5);
        std::vector<double> heights = {T + uniform(0.0, 10.0)};
        for (int k = 1; k < n_runs; ++k)
            heights.push_back(uniform(B + 0.05, T + 10.0));
        heights.push_back(T);
        // Each fall is the difference of two neighbouring heights, so the sum of the falls is the
        // first height less T. That is never negative here, which keeps the models clear of the
        // refusal for ground that rises.
        for (int k = 0; k < n_runs; ++k)
            model.surface.push_back({uniform(0.5, 20.0), heights[k] - heights[k + 1]});
        model.datum = uniform(-50.0, 50.0);
        // The level lies above the base and not above the start of the ground, so a water table is
        // always built. The datum is added here and taken off again by the builder, and the
        // rounding of that round trip is one reason for the tolerance in the last comparison.
        const double level = uniform(0.1, heights.front());
        model.water_levels = {{"W", level + model.datum}};

        const SketchGeometry g = build_sketch_geometry(model);
        ASSERT_TRUE(g.ok) << g.errors[0];
        ASSERT_EQ(g.regions.size(), model.layers.size());

        std::vector<Polygon> polygons;
        double area = 0.0;
        for (const SketchRegion &r : g.regions) {
            polygons.push_back(xy(r.points));
            EXPECT_GT(signed_area(polygons.back()), 0.0); // counter-clockwise
            area += signed_area(polygons.back());
        }
        // The area between the ground and y = 0, summed as trapezoids, must equal the sum of the
        // regions. For the section at the top of the file it would be 180 + 50 + 160 = 390, of
        // which the lower layer holds 200.
        double under_ground = 0.0;
        for (std::size_t k = 1; k < g.surface.size(); ++k)
            under_ground += (g.surface[k].x - g.surface[k - 1].x) * (g.surface[k].y + g.surface[k - 1].y) / 2.0;
        EXPECT_NEAR(area, under_ground, 1e-9 * under_ground);

        // Equal areas could still hide an overlap that makes up for a gap, so random points are
        // tested as well. The box reaches up to the highest ground point, which may be a hump
        // above the crest.
        double top = 0.0;
        for (const SketchPoint &p : g.surface)
            top = std::max(top, p.y);
        for (int i = 0; i < 200; ++i) {
            const double x = uniform(0.0, g.width), y = uniform(0.0, top);
            const double ground = ground_at(g.surface, x);
            // So close to the ground line, rounding decides whether a point is inside, so such
            // points are skipped.
            if (std::abs(ground - y) < 1e-7)
                continue;
            // A count of 0 under the ground means a gap between regions and 2 means an overlap.
            // Above the ground every region must say no.
            int inside = 0;
            for (const Polygon &polygon : polygons)
                inside += point_in_polygon({x, y}, polygon) ? 1 : 0;
            EXPECT_EQ(inside, y < ground ? 1 : 0) << "(" << x << ", " << y << ")";
        }

        ASSERT_FALSE(g.water_table.empty());
        // Strictly increasing x values rule out doubled points where a crossing falls on a ground
        // point, and ground_at divides by these differences in the comparison below.
        for (std::size_t k = 1; k < g.water_table.size(); ++k)
            ASSERT_LT(g.water_table[k - 1].x, g.water_table[k].x);
        EXPECT_EQ(g.water_table.front().x, 0.0);
        EXPECT_EQ(g.water_table.back().x, g.width);
        // The ground's own corners are tested along with random places. If the point where ground
        // and level meet were missing from the table, the straight line across that stretch would
        // differ from the lower of the two and the random places would show it.
        std::vector<double> xs;
        for (const SketchPoint &p : g.surface)
            xs.push_back(p.x);
        for (int i = 0; i < 200; ++i)
            xs.push_back(uniform(0.0, g.width));
        for (double x : xs)
            EXPECT_NEAR(ground_at(g.water_table, x), std::min(ground_at(g.surface, x), level), 1e-9) << "x = " << x;
    }
}

} // namespace
