// The template generators: default sections, the refusals in check order, and the shapes the
// slope, wall and dam generators build.
#include "engine/templates.h"
#include "engine/templates_internal.h"
#include "test_templates_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace slope_stability;
using namespace template_test;

// The remaining values keep their defaults, so a test that starts from this changes only the
// fields it names.
EarthDamParams zoned_dam() {
    EarthDamParams p;
    p.zoned = 1;
    return p;
}

// The generators take different parameter types, and std::function hides that, so one table can
// hold them all. The last three numbers are the expected sizes of points, regions and
// reinforcements.
struct DefaultCase {
    const char *name;
    std::function<GeneratedSection()> make;
    std::size_t points;
    std::size_t regions;
    std::size_t piles;
};

TEST(TemplateDefaults, BuildTheExpectedCountsOfPointsRegionsAndPiles) {
    const DefaultCase cases[] = {
        {"embankment", [] { return generate_road_embankment({}); }, 10, 3, 0},
        {"excavation", [] { return generate_excavation({}); }, 14, 4, 0},
        {"fill", [] { return generate_fill({}); }, 9, 3, 0},
        {"retaining wall", [] { return generate_retaining_wall({}); }, 17, 5, 0},
        {"piling wall", [] { return generate_piling_wall({}); }, 9, 3, 1},
        {"homogeneous dam", [] { return generate_earth_dam({}); }, 12, 4, 0},
        {"zoned dam", [] { return generate_earth_dam(zoned_dam()); }, 19, 7, 0},
        {"riprap", [] { return generate_river_bank({}); }, 16, 6, 0},
        {"piles A-B", [] { return generate_river_bank_piles({}); }, 21, 7, 6},
        {"deck", [] { return generate_river_bank_deck({}); }, 16, 6, 6},
        {"gabion", [] { return generate_river_bank_gabion({}); }, 20, 5, 5},
    };
    for (const DefaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        const GeneratedSection s = c.make();
        EXPECT_EQ(s.points.size(), c.points);
        EXPECT_EQ(s.regions.size(), c.regions);
        EXPECT_EQ(s.region_names.size(), s.regions.size());
        EXPECT_EQ(s.reinforcements.size(), c.piles);
        // Ids count from 1 in the order of the list, without gaps, for points and regions alike. A
        // generator that added a point twice or left an id out would fail here even if the total
        // were right.
        for (std::size_t i = 0; i < s.points.size(); ++i)
            EXPECT_EQ(s.points[i].id, static_cast<int>(i) + 1);
        for (std::size_t i = 0; i < s.regions.size(); ++i)
            EXPECT_EQ(s.regions[i].id, static_cast<int>(i) + 1);
    }
}

TEST(TemplateDefaults, HoldTheirTellingCornersLinesPilesAndLoads) {
    // The road is 12 m wide at y = 6 and the feet are 12 m further out on each side, so the faces
    // run 2 across for 1 down.
    const GeneratedSection embankment = generate_road_embankment({});
    EXPECT_EQ(point_of(embankment, 1), XY(-18, 0));
    EXPECT_EQ(point_of(embankment, 2), XY(-6, 6));
    EXPECT_EQ(point_of(embankment, 3), XY(6, 6));
    EXPECT_EQ(point_of(embankment, 4), XY(18, 0));

    // The floor at y = -6 lies inside Layer 2, so that layer's outline has to go around both
    // corners of the floor.
    const std::vector<XY> layer2 = outline_of(generate_excavation({}), "Layer 2");
    EXPECT_TRUE(has_corner(layer2, {-5, -6}));
    EXPECT_TRUE(has_corner(layer2, {5, -6}));

    // The pile is copied out of the temporary section, so it stays valid after the section is
    // gone. With no pile, at(0) throws and the test fails there. It runs from the top at 5 down to
    // -7, 12 m in all.
    const Reinforcement pile = generate_piling_wall({}).reinforcements.at(0);
    EXPECT_EQ(XY(pile.x1, pile.y1), XY(0, 5));
    EXPECT_EQ(XY(pile.x2, pile.y2), XY(0, -7));
    EXPECT_EQ(pile.type, 1);
    EXPECT_EQ(pile.capacity_mode, 3);
    EXPECT_FALSE(pile.fos_dependent);

    const GeneratedSection homogeneous = generate_earth_dam({});
    ASSERT_EQ(homogeneous.water_line.size(), 10u);
    // This is where the water meets the upstream face, which climbs 1 m in 3: x = 24 gives y = 8.
    // The line ends at the right edge of the section at ground level.
    EXPECT_TRUE(has_corner(homogeneous.water_line, {24, 8}));
    EXPECT_EQ(homogeneous.water_line.back(), XY(78, 0));
    EXPECT_TRUE(has_corner(generate_earth_dam(zoned_dam()).water_line, {38.75, 0.5}));

    EXPECT_EQ(generate_river_bank({}).water_line, (std::vector<XY>{{-45, 2}, {32.5, 2}, {90, 2}}));

    const GeneratedSection deck = generate_river_bank_deck({});
    ASSERT_EQ(deck.loads.size(), 1u);
    EXPECT_DOUBLE_EQ(deck.loads[0].x_start, -19.5);
    EXPECT_DOUBLE_EQ(deck.loads[0].x_end, 0);
    EXPECT_DOUBLE_EQ(deck.loads[0].q, 10);
}

struct RefusalCase {
    const char *what;
    std::function<void()> make;
    const char *message; // the start of the sentence, or empty when the set is built
};

// A case passes when the refusal begins with the given text, so the tail of a long sentence, often
// with numbers in it, need not be spelled out. A refusal shorter than the expected text is simply
// unequal, as substr from position 0 does not throw.
void expect_refusals(const std::vector<RefusalCase> &cases) {
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = refusal_of(c.make);
        // An empty text needs its own branch: as a prefix it would match any refusal, and a set
        // that should be built could be refused without the test noticing.
        if (std::string(c.message).empty())
            EXPECT_EQ(got, "");
        else
            EXPECT_EQ(got.substr(0, std::string(c.message).size()), c.message) << got;
    }
}

TEST(TemplateRefusals, SlopesRefuseAtTheirBoundariesInCheckOrder) {
    expect_refusals({
        {"embankment height 0 before width 0",
         [] {
             // Height and width are both zero, and the sentence about the height must win. That
             // fixes the order of the two checks.
             RoadEmbankmentParams p;
             p.height = 0;
             p.road_width = 0;
             generate_road_embankment(p);
         },
         "Road embankment: height must be greater than zero."},
        {"embankment with no layer",
         [] {
             RoadEmbankmentParams p;
             p.n_layers = 0;
             generate_road_embankment(p);
         },
         "Road embankment: at least one foundation layer is required"},
        {"model depth equal to the depth",
         [] {
             ExcavationParams p;
             p.model_depth = p.depth;
             generate_excavation(p);
         },
         "Excavation: the modelled soil must extend below the excavation floor"},
        {"model depth just below the floor",
         [] {
             // This is the partner of the case above. A model depth equal to the excavation depth
             // leaves no soil under the floor and is refused, while one centimetre more is enough.
             ExcavationParams p;
             p.model_depth = p.depth + 0.01;
             generate_excavation(p);
         },
         ""},
        {"benches without a width",
         [] {
             FillParams p;
             p.n_benches = 2;
             p.bench_width = 0;
             generate_fill(p);
         },
         "Fill: benches were requested but the bench width is zero"},
        {"no benches and no width",
         [] {
             // A bench width of zero matters only when benches are asked for, so here it must
             // pass.
             FillParams p;
             p.bench_width = 0;
             generate_fill(p);
         },
         ""},
    });
}

TEST(TemplateRefusals, WallsRefuseAtTheirBoundariesInCheckOrder) {
    expect_refusals({
        {"embedment equal to the base thickness",
         [] {
             RetainingWallParams p;
             p.embedment = p.base_thickness;
             generate_retaining_wall(p);
         },
         "Retaining wall: embedment must be GREATER than the base thickness"},
        {"backfill rise without a slope",
         [] {
             RetainingWallParams p;
             p.backfill_rise = 2;
             p.backfill_slope = 0;
             generate_retaining_wall(p);
         },
         "Retaining wall: a backfill rise was given but no backfill slope"},
        {"no piles need no pile values",
         [] {
             // The default wall has no piles, so a diameter of zero is never looked at. The next
             // case asks for two piles and then their length does count.
             RetainingWallParams p;
             p.pile_diameter = 0;
             generate_retaining_wall(p);
         },
         ""},
        {"foundation shallower than the piles",
         [] {
             RetainingWallParams p;
             p.n_piles = 2;
             p.foundation_depth = p.pile_length - 0.5;
             generate_retaining_wall(p);
         },
         "Retaining wall: the foundation depth given is shallower than the piles are long"},
        {"stem top level with the front ground",
         [] {
             RetainingWallParams p;
             p.stem_height = 0.9; // 0.6 + 0.9 = embedment 1.5
             generate_retaining_wall(p);
         },
         "Retaining wall: the top of the stem is not above the ground in front of the wall"},
        {"stem top just above the front ground",
         [] {
             // The top of the stem is at 0.6 + 0.91 = 1.51, just above the 1.5 of ground in front,
             // so the wall is built. At exactly 1.5 it is refused.
             RetainingWallParams p;
             p.stem_height = 0.91;
             generate_retaining_wall(p);
         },
         ""},
        {"piles as long as the retained height",
         [] {
             PilingWallParams p;
             p.retained_height = 4;
             p.pile_length = 4;
             generate_piling_wall(p);
         },
         "Piling wall: the piles are no longer than the height they retain"},
        {"piles just longer than the retained height",
         [] {
             PilingWallParams p;
             p.retained_height = 4;
             p.pile_length = 4.01;
             generate_piling_wall(p);
         },
         ""},
        {"three rows",
         [] {
             // The pile length of zero is wrong too, but the number of rows is checked first and
             // gives the sentence.
             PilingWallParams p;
             p.n_rows = 3;
             p.pile_length = 0;
             generate_piling_wall(p);
         },
         "Piling wall: this template generates one or two rows of piles."},
        {"Ito-Matsui without a unit weight",
         [] {
             PilingWallParams p;
             p.pile_use_ito_matsui = true;
             p.pile_ito_gamma = 0;
             generate_piling_wall(p);
         },
         "Piling wall: Ito-Matsui needs the unit weight"},
    });
}

TEST(TemplateRefusals, DamsRefuseAtTheirBoundariesInCheckOrder) {
    expect_refusals({
        {"reservoir at the crest",
         [] {
             EarthDamParams p;
             p.reservoir_level = p.height;
             generate_earth_dam(p);
         },
         "Earth dam: the reservoir reaches the crest or above it"},
        {"rock toe leaning back",
         [] {
             // The downstream face falls 1 in 2.5, so a rock toe 3 m high meets it 7.5 m in from
             // the toe of the dam. With a length of only 6 the inner foot would lie downstream of
             // that point, and the inner face would lean back over the fill.
             EarthDamParams p;
             p.toe_drain_length = 6;
             p.rock_toe_height = 3;
             generate_earth_dam(p);
         },
         "Earth dam: the rock toe's inner face leans back over the fill: its top on the downstream face is upstream "
         "of its inner foot. Make it at least 7.50 m long (the downstream slope times its height), or lower it."},
        {"zoned dam ignores the drain",
         [] {
             // A negative drain length would be senseless in a homogeneous dam, but a zoned dam
             // does not read the field, so the set is built.
             EarthDamParams p = zoned_dam();
             p.toe_drain_length = -1;
             generate_earth_dam(p);
         },
         ""},
        {"filter as thick as the core is high",
         [] {
             // The dam is 10 m high and the core stops 9.5 m under the crest, which leaves a core
             // of 0.5 m, the same as the filter. Equal is refused, and the next case, with 0.49,
             // is built.
             EarthDamParams p = zoned_dam();
             p.core_slope = 0;
             p.core_top_below_crest = 9.5;
             p.filter_width = 0.5;
             generate_earth_dam(p);
         },
         "Earth dam: the filter is at least as thick as the core is high"},
        {"filter just thinner than the core is high",
         [] {
             EarthDamParams p = zoned_dam();
             p.core_slope = 0;
             p.core_top_below_crest = 9.5;
             p.filter_width = 0.49;
             generate_earth_dam(p);
         },
         ""},
        {"filter too thick for the blanket",
         [] {
             EarthDamParams p = zoned_dam();
             p.filter_width = 9;
             generate_earth_dam(p);
         },
         "Earth dam: the filter is too thick to fit between the core and the downstream toe."},
    });
}

TEST(PointPool, JoinsCornersThatRoundToOneMicrometreOnly) {
    // Points are joined when they round to the same six decimals, not when they are close:
    // 1.0000004 and 1.0000006 are only 2e-7 apart and still get two ids. The first point of a
    // group keeps its coordinates as they came in, without rounding, and ids start at 1.
    template_detail::PointPool pool;
    EXPECT_EQ(pool.get(1.0000001, 2), 1);
    EXPECT_EQ(pool.get(1.0000004, 2), 1); // both round to 1.000000
    EXPECT_EQ(pool.get(1.0000006, 2), 2); // rounds to 1.000001
    EXPECT_EQ(pool.points()[0].x, 1.0000001);
}

TEST(RoadEmbankment, LaysEqualLayersAndClampsTheWaterToTheModel) {
    RoadEmbankmentParams p;
    p.has_water_table = true;
    // Above the model the water is pulled down to the crest at 6, and further down in this test
    // -50 is pulled up to the base at -9. The foundation is 9 m deep in two layers, so the first
    // one ends at -4.5.
    p.water_y = 20;
    p.traffic_load = 15;
    GeneratedSection s = generate_road_embankment(p);
    EXPECT_EQ(s.x_left, -36);
    EXPECT_EQ(s.x_right, 36);
    EXPECT_EQ(outline_of(s, "Foundation 1").back(), XY(-36, -4.5));
    EXPECT_EQ(s.y_base, -9);
    EXPECT_EQ(s.water_line, (std::vector<XY>{{-36, 6}, {36, 6}}));
    ASSERT_EQ(s.loads.size(), 1u);
    EXPECT_EQ(s.loads[0].x_start, -6);
    p.water_y = -50;
    EXPECT_EQ(generate_road_embankment(p).water_line, (std::vector<XY>{{-36, -9}, {36, -9}}));
}

TEST(Excavation, SplitsALayerEndingAtTheFloorAndGivesTheNextTheFloorCorners) {
    // Three layers in 15 m are 5 m each, so the first ends exactly at the floor and the cut parts
    // it into a left and a right region. Layer 2 then has four corners of its own plus the two
    // floor corners on its top edge, so it shares those points with the regions above.
    ExcavationParams p;
    p.depth = 5;
    p.model_depth = 15;
    p.n_layers = 3;
    const GeneratedSection s = generate_excavation(p);
    ASSERT_EQ(s.region_names.size(), 4u);
    EXPECT_EQ(s.region_names[0], "Layer 1 (left)");
    EXPECT_EQ(s.region_names[1], "Layer 1 (right)");
    const std::vector<XY> second = outline_of(s, "Layer 2");
    EXPECT_TRUE(has_corner(second, {-5, -5}));
    EXPECT_TRUE(has_corner(second, {5, -5}));
    EXPECT_EQ(second.size(), 6u);
}

TEST(Fill, StepsTheFaceDownItsBenches) {
    // Two benches divide the 9 m into three lifts of 3 m, so each bench repeats its height once,
    // at 6 and at 3. The foot is at the face's start at x = 10, plus 9 * 1.5 = 13.5 for the slope,
    // plus 2 * 3 = 6 for the benches.
    FillParams p;
    p.height = 9;
    p.side_slope = 1.5;
    p.n_benches = 2;
    p.bench_width = 3;
    const std::vector<XY> fill = outline_of(generate_fill(p), "Fill");
    ASSERT_EQ(fill.size(), 8u);
    const double heights[] = {9, 6, 6, 3, 3, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(fill[static_cast<std::size_t>(i) + 2].second, heights[i], 1e-12);
    EXPECT_DOUBLE_EQ(fill.back().first, 10 + 13.5 + 6);
}

TEST(RetainingWall, BuildsALevelOrRisingBackfillAndSpreadsThePilesOverTheSlab) {
    RetainingWallParams p;
    EXPECT_EQ(outline_of(generate_retaining_wall(p), "Backfill").size(), 6u);
    // A negative rise is taken as level ground, with the same six corners as the default. A
    // positive rise adds the seventh corner.
    p.backfill_rise = -1;
    EXPECT_EQ(outline_of(generate_retaining_wall(p), "Backfill").size(), 6u);
    p.backfill_rise = 2;
    EXPECT_EQ(outline_of(generate_retaining_wall(p), "Backfill").size(), 7u);

    // The parameters are reset because the rise of 2 would otherwise carry over into the sections
    // below.
    p = RetainingWallParams();
    const GeneratedSection plain = generate_retaining_wall(p);
    const std::vector<XY> wall = outline_of(plain, "Wall (concrete)");
    const std::vector<XY> front = outline_of(plain, "Soil in front");
    EXPECT_TRUE(has_corner(wall, {0, 0}));
    EXPECT_TRUE(has_corner(front, {0, 0}));

    // The 6 m slab is shared out in three equal parts of 2 m with a pile in the middle of each: -4
    // + 1 = -3, then -1 and 1.
    p.heel_width = 3.5; // slab from -4 to 2
    p.toe_width = 2;
    p.n_piles = 3;
    p.pile_use_ito_matsui = true;
    const GeneratedSection piled = generate_retaining_wall(p);
    ASSERT_EQ(piled.reinforcements.size(), 3u);
    const double xs[] = {-3, -1, 1};
    for (int i = 0; i < 3; ++i) {
        const Reinforcement &r = piled.reinforcements[static_cast<std::size_t>(i)];
        EXPECT_NEAR(r.x1, xs[i], 1e-12);
        EXPECT_DOUBLE_EQ(r.y1, -1.5);
        EXPECT_DOUBLE_EQ(r.y2, -13.5);
        EXPECT_EQ(r.capacity_mode, 4);
        // This value does not come from the 2 m between the piles in the section; it is worked out
        // from 2.5 and 0.6 and is the same for each pile.
        EXPECT_DOUBLE_EQ(r.ito_D2, 2.5 - 0.6);
        EXPECT_DOUBLE_EQ(r.ito_phi_deg, 28);
    }
}

TEST(PilingWall, PlacesTwoRowsAndLoadsTheWholeRetainedGroundWhenTheWidthIsTooWide) {
    PilingWallParams p;
    p.n_rows = 2;
    p.row_spacing = 1.5;
    p.surcharge = 10;
    // The width asked for is larger than the retained ground, so the load is cut at the left edge
    // of the section, x = -15, and ends at the wall. The second row stands 1.5 m behind the first
    // with its top at the same height.
    p.surcharge_width = 100;
    const GeneratedSection s = generate_piling_wall(p);
    ASSERT_EQ(s.reinforcements.size(), 2u);
    EXPECT_EQ(s.reinforcements[1].x1, -1.5);
    EXPECT_EQ(s.reinforcements[1].y1, 5);
    ASSERT_EQ(s.loads.size(), 1u);
    EXPECT_EQ(s.loads[0].x_start, -15);
    EXPECT_EQ(s.loads[0].x_end, 0);
}

TEST(EarthDam, BuildsTheDrainAndRockToeOrLeavesThemOut) {
    EarthDamParams p;
    p.reservoir_level = 0;
    EXPECT_TRUE(generate_earth_dam(p).water_line.empty());

    p.toe_drain_length = 6;
    // With the height left at 0 the generator picks one: the top sits on the downstream face above
    // the middle of the 6 m length, so 3 m in from the toe and 3 / 2.5 = 1.2 m high.
    p.rock_toe_height = 0;
    const std::vector<XY> toe = outline_of(generate_earth_dam(p), "Rock toe");
    ASSERT_EQ(toe.size(), 3u);
    EXPECT_NEAR(toe[2].second, 1.2, 1e-12);
    EXPECT_NEAR(toe[1].first - toe[2].first, 3, 1e-12);

    // The length decides whether there is a rock toe at all. With no length the given height of 3
    // is ignored, and the fill is a plain shape of four corners.
    p.toe_drain_length = 0;
    p.rock_toe_height = 3;
    const GeneratedSection bare = generate_earth_dam(p);
    EXPECT_EQ(outline_of(bare, "Dam fill").size(), 4u);
    EXPECT_EQ(region_index(bare, "Rock toe"), -1);
}

TEST(EarthDam, KeepsThePhreaticLineUnderTheDamSurface) {
    for (const int zoned : {0, 1}) {
        for (const double drain : {0.0, 10.0}) {
            EarthDamParams p;
            p.zoned = zoned;
            p.toe_drain_length = drain;
            p.reservoir_level = 9;
            const GeneratedSection s = generate_earth_dam(p);
            // For the default dam these are the upstream and downstream edges of the crest and the
            // downstream toe: 10 m high, 3 to 1 upstream, 8 m of crest, 2.5 to 1 downstream. They
            // are written out by hand, so new defaults need new numbers here.
            const double xu = 30, xc = 38, xd = 63;
            for (const auto &[x, y] : s.water_line) {
                // The surface formula below covers only the dam itself, so points of the line
                // upstream of it or past its toe are passed over.
                if (x <= 0 || x > xd)
                    continue;
                // The upstream face, the flat crest and the downstream face in turn: x = 24 gives
                // 8, x = 43 gives 20 / 2.5 = 8. The reservoir at 9 is only 1 m under the crest,
                // which leaves the line little room.
                const double surface = x < xu ? x / 3 : x <= xc ? 10 : (xd - x) / 2.5;
                EXPECT_LE(y, surface + 1e-12) << "zoned " << zoned << " at x = " << x;
            }
            EXPECT_EQ(s.water_line.back(), XY(s.x_right, 0));
        }
    }
}

TEST(EarthDam, GivesAStraightSidedCoreTheCrestFillOfItsOwnWidth) {
    EarthDamParams p = zoned_dam();
    // Without a slope the sides of the core are vertical, so its corners pair up by x: first with
    // fourth, second with third. The crest fill above must then be 4 m wide between its third and
    // fourth corners.
    p.core_slope = 0;
    const GeneratedSection s = generate_earth_dam(p);
    const std::vector<XY> core = outline_of(s, "Core");
    EXPECT_EQ(core[0].first, core[3].first);
    EXPECT_EQ(core[1].first, core[2].first);
    const std::vector<XY> crest = outline_of(s, "Crest fill");
    EXPECT_DOUBLE_EQ(crest[2].first - crest[3].first, 4);
}

} // namespace
