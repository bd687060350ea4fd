// Construction of a region geometry: validation, the ground envelope and polyline, and lookups.
#include "engine/geometry_region.h"
#include "test_geometry_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

using namespace slope_stability;
using geometry_test::Section;
using geometry_test::XY;

// Checks what RegionGeometry makes of points, regions and water: the sentences it refuses faulty
// input with, the ground it derives from region outlines, and its answers about heights and
// regions. The construction tests feed it hand-written points through the small helper here, which
// fills in only id, corner ids and a unit weight of 18; the later ones mostly describe outlines by
// coordinates through Section, which numbers points and regions from 1. Expected heights are
// worked out by hand, except in the last test, where the plain lookups are the reference for the
// walking ones. Those carry a place from one call to the next, so that test keeps one place per
// line and feeds its x values in a deliberate order.
Region region(int id, std::vector<int> ids) {
    Region r;
    r.id = id;
    r.point_ids = std::move(ids);
    r.unit_weight = 18;
    return r;
}

// The whole sentence is compared, so a change of wording, of the id named or of the order of the
// checks in the constructor fails here.
TEST(RegionGeometryConstruction, RefusesFaultyInputWithItsSentence) {
    const std::vector<RegionPoint> square{{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}};
    struct Case {
        const char *name;
        std::vector<Region> regions;
        std::optional<std::vector<XY>> water;
        std::optional<double> ru;
        const char *message;
    };
    // Several cases hold two faults and so fix which is reported. Region 5 with its unknown point
    // comes before region 6 with its single corner, and the short outline of the first region -4
    // comes before the repeated id of the second. An empty water table still counts as given,
    // because the optional holds a value.
    const Case cases[] = {
        {"no regions", {}, std::nullopt, std::nullopt, "RegionGeometry needs at least one region."},
        {"water and ru",
         {region(1, {1, 2, 3})},
         std::vector<XY>{{0, 5}, {10, 5}},
         0.2,
         "Pass at most one of water_table / ru, not both."},
        {"empty water table and ru",
         {region(1, {1, 2, 3})},
         std::vector<XY>{},
         0.2,
         "Pass at most one of water_table / ru, not both."},
        {"two corners",
         {region(7, {1, 2})},
         std::nullopt,
         std::nullopt,
         "Region 7 has fewer than 3 points: not a valid polygon."},
        {"duplicate id",
         {region(3, {1, 2, 3}), region(3, {1, 3, 4})},
         std::nullopt,
         std::nullopt,
         "Duplicate region id 3."},
        {"unknown point",
         {region(2, {1, 2, 3}), region(5, {1, 99, 4}), region(6, {1})},
         std::nullopt,
         std::nullopt,
         "Region 5 references unknown point id 99."},
        {"first faulty region reported",
         {region(-4, {1, 2}), region(-4, {1, 2, 3})},
         std::nullopt,
         std::nullopt,
         "Region -4 has fewer than 3 points: not a valid polygon."},
    };
    for (const Case &c : cases) {
        // Only ModelGeometryError is caught: an exception of another type escapes the loop and
        // fails the test without reaching the later cases.
        try {
            RegionGeometry g(square, c.regions, c.water, c.ru);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ModelGeometryError &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

// Points given out of id order are found by id all the same, the later of a repeated id too.
TEST(RegionGeometryConstruction, FindsPointsByIdGivenInAnyOrder) {
    struct Case {
        const char *name;
        std::vector<RegionPoint> points;
        // Listed in the order of the region's ids, not of the points: id 3 comes first, so (10, 0)
        // leads in the shuffled case and (12, 0), the later point of id 3, in the repeated one.
        std::vector<XY> corners; // of the region over ids 3, 5, -2, 1
    };
    const Case cases[] = {
        {"shuffled ids", {{5, 10, 10}, {1, 0, 0}, {-2, 0, 10}, {3, 10, 0}}, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"shuffled ids, one repeated",
         {{3, 7, 7}, {5, 10, 10}, {1, 0, 0}, {-2, 0, 10}, {3, 12, 0}},
         {{12, 0}, {10, 10}, {0, 10}, {0, 0}}},
    };
    for (const Case &c : cases) {
        const Region r = region(1, {3, 5, -2, 1});
        const RegionGeometry g(c.points, {r});
        EXPECT_EQ(g.resolved_region_points(r), c.corners) << c.name;
    }
}

// Each corner is looked for from the place of the one before: outlines that walk the ids up, down, with repeated ids
// among them and at random find the later point of each id as a scan of every point does, the ids of the points
// ascending or not.
TEST(RegionGeometryConstruction, FindsEachCornerFromTheOneBeforeAsAScanDoes) {
    // The seed is fixed, so each run draws the same heights and the same shuffles.
    std::mt19937 rng(75);
    for (const bool shuffled : {false, true}) {
        std::vector<RegionPoint> points;
        for (int id = 1; id <= 400; ++id) {
            points.push_back({id, double(id), double(rng() % 50)});
            // The second point has a height the first can't have: first heights run from 0 to 49,
            // while id 7 repeats at 107 and id 399 at 499. Picking the wrong one of a pair
            // therefore always shows in the comparison.
            if (id % 7 == 0) // a repeated id, the later point given right after
                points.push_back({id, double(id), 100.0 + id});
        }
        // Shuffling breaks the ascending order of the ids and parts the pairs, so the later point
        // of a repeated id may now be either of the two.
        if (shuffled)
            std::shuffle(points.begin(), points.end(), rng);
        std::vector<int> up(400);
        for (int k = 0; k < 400; ++k)
            up[std::size_t(k)] = k + 1;
        std::vector<int> down(up.rbegin(), up.rend());
        std::vector<int> jumps = up;
        std::shuffle(jumps.begin(), jumps.end(), rng);
        // Stands still on 7, steps back and forth around 14, then jumps from 400 to 1 and from 2
        // to 399, so the search from the previous corner has to go both ways and across the whole
        // list.
        std::vector<int> twice = {5, 6, 7, 7, 8, 14, 13, 14, 400, 1, 2, 399};
        for (const std::vector<int> &ids : {up, down, jumps, twice}) {
            std::vector<XY> scanned;
            for (int id : ids) {
                // The scan goes on after a match, so the last point of the id is the one kept.
                // Each id asked for lies in 1 to 400 and has at least one point, so the pointer is
                // set before it is read.
                const RegionPoint *last = nullptr;
                for (const RegionPoint &p : points)
                    if (p.id == id)
                        last = &p;
                scanned.emplace_back(last->x, last->y);
            }
            const Region r = region(1, ids);
            const RegionGeometry g(points, {r});
            EXPECT_EQ(g.resolved_region_points(r), scanned) << shuffled << " " << ids.front() << " " << ids.back();
        }
    }
}

TEST(RegionGeometryConstruction, RefusesValuesOutsideAnySoilOrNotFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The defaults form a valid model: a 10 by 10 square as region 1, without water or ru. Each
    // case changes one value of it, so the refusal can only come from that value.
    struct Input {
        std::vector<RegionPoint> points{{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}};
        std::vector<Region> regions{region(1, {1, 2, 3, 4})};
        std::optional<std::vector<XY>> water;
        std::optional<double> ru;
        double water_unit_weight = 9.807;
        std::vector<LiveLoad> loads;
    };
    struct Case {
        const char *name;
        std::function<void(Input &)> spoil;
        const char *message; // null: accepted
    };
    // The lambdas that use inf or nan capture them by reference, which holds because the cases are
    // run within this same function.
    const Case cases[] = {
        {"phi' of 90", [](Input &in) { in.regions[0].phi_deg = 90; },
         "Region 1 has a friction angle phi' of 90 degrees; a friction angle is at least 0 and below 90 degrees."},
        {"negative phi'", [](Input &in) { in.regions[0].phi_deg = -1; },
         "Region 1 has a friction angle phi' of -1 degrees; a friction angle is at least 0 and below 90 degrees."},
        {"phi' NaN", [&](Input &in) { in.regions[0].phi_deg = nan; },
         "Region 1 has a friction angle phi' of nan degrees; a friction angle is at least 0 and below 90 degrees."},
        {"phi' just below 90", [](Input &in) { in.regions[0].phi_deg = 89.999; }, nullptr},
        {"negative c'", [](Input &in) { in.regions[0].c = -0.5; },
         "Region 1 has a cohesion c' of -0.5 kPa; cohesion is a finite number of 0 or more."},
        {"negative unit weight", [](Input &in) { in.regions[0].unit_weight = -1; },
         "Region 1 has a unit weight of -1 kN/m3; a unit weight is a finite number of 0 or more."},
        {"infinite unit weight", [&](Input &in) { in.regions[0].unit_weight = inf; },
         "Region 1 has a unit weight of inf kN/m3; a unit weight is a finite number of 0 or more."},
        {"weightless soil without strength (c' and phi' 0)", [](Input &in) { in.regions[0].unit_weight = 0; }, nullptr},
        {"corner at infinity", [&](Input &in) { in.points[2].y = inf; },
         "Point 3 lies at (10, inf), which is not a pair of finite numbers."},
        {"unused point NaN",
         [&](Input &in) {
             // No region uses point 9, so this shows that the coordinates of all given points are
             // checked, not just those of region corners.
             in.points.push_back({9, nan, 1});
         },
         "Point 9 lies at (nan, 1), which is not a pair of finite numbers."},
        {"region ru NaN", [&](Input &in) { in.regions[0].ru = nan; },
         "Region 1 has a pore-pressure ratio ru of nan, which is not a finite number."},
        {"global ru infinite", [&](Input &in) { in.ru = inf; },
         "The pore-pressure ratio ru of inf is not a finite number."},
        {"water table point at infinity",
         [&](Input &in) {
             // The faulty point has index 1 and is reported as point 2: the sentences count water
             // table points and live loads from 1.
             in.water = std::vector<XY>{{0, 5}, {inf, 5}};
         },
         "Water table point 2 lies at (inf, 5), which is not a pair of finite numbers."},
        {"negative unit weight of water", [](Input &in) { in.water_unit_weight = -9.8; },
         "The unit weight of water of -9.8 kN/m3 is not a finite number of 0 or more."},
        {"live load NaN",
         [&](Input &in) {
             in.loads = {{0, 5, nan}};
         },
         "Live load 1 from x=0 to x=5 of nan kPa is not given in finite numbers."},
    };
    for (const Case &c : cases) {
        // Made anew for each case, so that one case's spoiled value can't carry over into the
        // next.
        Input in;
        c.spoil(in);
        try {
            RegionGeometry g(in.points, in.regions, in.water, in.ru, in.water_unit_weight, in.loads);
            // Reached only when the constructor accepted the input, which is right just for the
            // cases whose message is null.
            EXPECT_EQ(c.message, nullptr) << c.name << ": accepted";
        } catch (const ModelGeometryError &e) {
            // If a case meant to be accepted throws, its sentence is compared with "(accepted)",
            // which it does not equal, so the failure prints the unexpected refusal.
            EXPECT_STREQ(e.what(), c.message ? c.message : "(accepted)") << c.name;
        }
    }
}

TEST(RegionGeometryConstruction, LaterPointOfARepeatedIdWins) {
    const std::vector<RegionPoint> points{{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {3, 10, 20}, {4, 0, 10}};
    const RegionGeometry g(points, {region(1, {1, 2, 3, 4})});
    EXPECT_EQ(g.region_polygons[0][2], XY(10, 20));
    // With (10, 20) as point 3 the top edge runs from (0, 10) to (10, 20), giving 20 at its end
    // and 15 halfway. The earlier point (10, 10) would give 10 at both places.
    EXPECT_DOUBLE_EQ(g.ground_elevation(10), 20);
    EXPECT_DOUBLE_EQ(g.ground_elevation(5), 15);
}

TEST(RegionGeometryConstruction, DefaultsAndWaterTableOrder) {
    Section s;
    s.region({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const auto plain = s.build();
    EXPECT_FALSE(plain.water_table);
    EXPECT_FALSE(plain.ru);
    EXPECT_DOUBLE_EQ(plain.gamma_w(), 9.807);
    EXPECT_TRUE(plain.live_loads.empty());
    EXPECT_TRUE(plain.load_breaks.empty());
    EXPECT_THROW(plain.water_table_at(1), std::logic_error);

    // Given right to left, stored left to right; equal x keep their input order.
    const auto wet = s.build(std::vector<XY>{{10, 4}, {5, 6}, {5, 7}, {0, 8}});
    const std::vector<XY> sorted{{0, 8}, {5, 6}, {5, 7}, {10, 4}};
    EXPECT_EQ(*wet.water_table, sorted);
    // A segment of equal end x gives its left end's y.
    EXPECT_DOUBLE_EQ(wet.water_table_at(5), 6);
    // Beyond its ends the table goes on level at the height of its end points: 8 to the left, 4 to
    // the right.
    EXPECT_DOUBLE_EQ(wet.water_table_at(-3), 8);
    EXPECT_DOUBLE_EQ(wet.water_table_at(12), 4);
    // Right of the step the table starts from the later of the two points at x = 5: halfway from
    // (5, 7) to (10, 4) is 5.5. Starting from (5, 6) would give 5, so the kept input order of
    // equal x decides the height.
    EXPECT_DOUBLE_EQ(wet.water_table_at(7.5), 5.5);

    // The water table is left out because ru is given: the constructor refuses the two together.
    const RegionGeometry custom(s.points, s.regions, std::nullopt, 0.25, 10.0, {{1, 2, 3}});
    EXPECT_DOUBLE_EQ(custom.gamma_w(), 10.0);
    EXPECT_DOUBLE_EQ(*custom.ru, 0.25);
}

TEST(RegionGeometryConstruction, DegenerateRegionsAreAccepted) {
    Section s;
    s.region({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The region has no area, yet its edges lie on or above the square's top at 10, so they make
    // the ground: 12 at x = 5 and 14 at x = 10.
    s.region({{0, 10}, {5, 12}, {10, 14}}); // three collinear corners above the square
    const auto g = s.build();
    EXPECT_DOUBLE_EQ(g.ground_elevation(5), 12);
    EXPECT_DOUBLE_EQ(g.ground_elevation(10), 14);
}

// Ground envelope -------------------------------------------------------------------------------

TEST(GroundEnvelope, CliffBetweenTwoBenches) {
    Section s; // bench at 10 left of x = 20, vertical cliff, bench at 4 to the right
    s.region({{0, 0}, {40, 0}, {40, 4}, {20, 4}, {20, 10}, {0, 10}});
    const auto g = s.build();
    // A vertical edge has no single height at its x, so it takes no part in the envelope; the
    // cliff shows only as a jump between two level edges.
    for (const auto &e : g.ground_edges)
        EXPECT_NE(e.x1, e.x2) << "vertical edge kept";
    EXPECT_EQ(g.envelope_x, (std::vector<double>{0, 20, 40}));
    // At the cliff itself the higher bench counts; a billionth to the right the lower one already
    // does.
    EXPECT_DOUBLE_EQ(g.ground_elevation(20), 10);
    EXPECT_DOUBLE_EQ(g.ground_elevation(20 - 1e-9), 10);
    EXPECT_DOUBLE_EQ(g.ground_elevation(20 + 1e-9), 4);
    // The polyline holds both ends of the cliff at x = 20, so it stays one connected line although
    // the envelope jumps there.
    const std::vector<XY> polyline{{0, 10}, {20, 10}, {20, 4}, {40, 4}};
    EXPECT_EQ(g.ground_polyline, polyline);
}

TEST(GroundEnvelope, SharedEdgeAndInternalBoundariesNeverBecomeGround) {
    Section one;
    one.region({{0, 0}, {20, 0}, {20, 8}, {0, 10}});
    Section two; // the same outline cut by a sloping internal boundary
    two.region({{0, 0}, {20, 0}, {20, 3}, {0, 6}});
    two.region({{0, 6}, {20, 3}, {20, 8}, {0, 10}});
    const auto g1 = one.build();
    const auto g2 = two.build();
    int shared = 0; // the shared edge is kept once per region
    // The two regions may run along the edge in opposite directions, so it is recognised by its
    // lower and higher end. No other edge here spans exactly 3 to 6.
    for (const auto &e : g2.ground_edges)
        shared += (std::min(e.y1, e.y2) == 3 && std::max(e.y1, e.y2) == 6);
    EXPECT_EQ(shared, 2);
    EXPECT_EQ(g1.ground_polyline, g2.ground_polyline);
    for (double x : {0.0, 3.3, 10.0, 20.0})
        EXPECT_DOUBLE_EQ(g1.ground_elevation(x), g2.ground_elevation(x));
}

TEST(GroundEnvelope, OverhangTopIsGroundItsUndersideIsNot) {
    Section s;
    s.region({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    // At x = 25 the underside of the ledge is at 11 and its top at 14, so the ground there must be
    // 14. At x = 20, where both bodies meet, the higher one counts.
    s.region({{20, 10}, {30, 12}, {30, 14}, {20, 14}}); // a ledge over empty space beyond x = 20
    const auto g = s.build();
    EXPECT_DOUBLE_EQ(g.ground_elevation(25), 14);
    EXPECT_DOUBLE_EQ(g.ground_elevation(20), 14);
    EXPECT_DOUBLE_EQ(g.ground_elevation(10), 10);
    const std::vector<XY> polyline{{0, 10}, {20, 10}, {20, 14}, {30, 14}};
    EXPECT_EQ(g.ground_polyline, polyline);
}

TEST(GroundEnvelope, CrossingEdgesSwapTheTopEdge) {
    Section s; // two overlapping triangles whose top edges cross at x = 10
    s.region({{0, 0}, {20, 0}, {20, 10}});
    s.region({{0, 0}, {0, 10}, {20, 0}});
    const auto g = s.build();
    // The station at 10 is no corner of either triangle. The top edges y = x / 2 and y = 10 - x /
    // 2 cross there at height 5, and which of them is on top changes: at x = 5 it is 7.5 over 2.5,
    // at x = 15 the other way round.
    EXPECT_EQ(g.envelope_x, (std::vector<double>{0, 10, 20}));
    EXPECT_DOUBLE_EQ(g.ground_elevation(5), 7.5);
    EXPECT_DOUBLE_EQ(g.ground_elevation(15), 7.5);
    EXPECT_DOUBLE_EQ(g.ground_elevation(10), 5);
}

TEST(GroundEnvelope, AnEdgeUnderARaisedStretchKeepsTheHeightsOnEitherSide) {
    Section s; // a level top at 10, one edge, and over its middle a ridge to 15: the level edge runs on under it
    s.region({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
    s.region({{10, 10}, {30, 10}, {20, 15}});
    const auto g = s.build();
    EXPECT_EQ(g.envelope_x, (std::vector<double>{0, 10, 20, 30, 40}));
    // The ridge rises 5 over 10 m, so 2.5 m in from either foot it stands at 10 + 1.25 = 11.25.
    // From x = 30 on, the heights must come from the level edge again, the same one as left of the
    // ridge.
    const std::pair<double, double> expected[] = {{0, 10},       {5, 10},  {10, 10},   {12.5, 11.25}, {20, 15},
                                                  {27.5, 11.25}, {30, 10}, {30.5, 10}, {40, 10}};
    // Carried through the whole loop: the x values ascend, so each walking lookup starts from
    // where the one before it ended.
    std::size_t place = 0;
    for (const auto &[x, y] : expected) {
        EXPECT_DOUBLE_EQ(g.ground_elevation(x), y) << "at x = " << x;
        const auto walked = g.ground_elevation_from(x, place);
        ASSERT_TRUE(walked) << "at x = " << x;
        EXPECT_DOUBLE_EQ(*walked, y) << "walked to x = " << x;
    }
}

TEST(GroundEnvelope, GapBetweenTwoGroupsHasNoGround) {
    Section s;
    s.region({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    s.region({{30, 0}, {50, 0}, {50, 6}, {30, 6}});
    const auto g = s.build();
    // The second stretch of the envelope is the gap from 20 to 30; an edge index of -1 marks a
    // stretch without ground.
    EXPECT_EQ(g.envelope_edge[1], -1);
    EXPECT_FALSE(g.ground_elevation_opt(25));
    try {
        // For the same x the optional lookup returns empty while this one throws, with x written
        // to six decimals in the sentence.
        g.ground_elevation(25);
        ADD_FAILURE() << "no ground expected";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "ground_elevation(25.000000): x is outside every region's horizontal extent.");
    }
    // The polyline runs straight from (20, 10) to (30, 6) and shows no sign of the gap. Code that
    // must know whether there is ground at an x has to ask the elevation lookups.
    const std::vector<XY> polyline{{0, 10}, {20, 10}, {30, 6}, {50, 6}};
    EXPECT_EQ(g.ground_polyline, polyline);
    // The ends of the envelope have ground; beyond them there is none.
    EXPECT_DOUBLE_EQ(g.ground_elevation(0), 10);
    EXPECT_DOUBLE_EQ(g.ground_elevation(50), 6);
    EXPECT_FALSE(g.ground_elevation_opt(-1e-9));
    EXPECT_FALSE(g.ground_elevation_opt(50 + 1e-9));
}

TEST(GroundBounds, CountsPointsThatNoRegionUses) {
    Section s;
    s.region({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    // Adds a point to the section without putting it in a region; the id it returns isn't needed.
    // The region alone would give bounds of 0 and 20.
    s.point_id(-7, 3);
    s.point_id(31, 3);
    EXPECT_EQ(s.build().ground_bounds(), std::make_pair(-7.0, 31.0));
}

// Region lookups -------------------------------------------------------------------------------

TEST(RegionLookup, LaterRegionWinsWhereRegionsOverlap) {
    Section s;
    s.region({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, geometry_test::soil_of(18));
    s.region({{5, 5}, {15, 5}, {15, 15}, {5, 15}}, geometry_test::soil_of(21));
    const auto g = s.build();
    // (10, 7) lies in both squares, and the region given later answers. Outside all regions the
    // lookup returns null rather than throwing.
    EXPECT_EQ(g.region_containing(10, 7)->id, 2);
    EXPECT_EQ(g.region_containing(2, 7)->id, 1);
    EXPECT_EQ(g.region_containing(25, 7), nullptr);
    EXPECT_TRUE(g.point_in_region(g.regions[0], 10, 7));
    EXPECT_FALSE(g.point_in_region(g.regions[1], 2, 7));
    // The copy keeps the corners of region 1 and changes only the id, so the throws show that a
    // region is looked up by its id, not by its outline.
    Region stranger = g.regions[0];
    stranger.id = 42;
    EXPECT_THROW(g.point_in_region(stranger, 1, 1), std::out_of_range);
    EXPECT_THROW(g.resolved_region_points(stranger), std::out_of_range);
    EXPECT_EQ(g.resolved_region_points(g.regions[1]).size(), 4u);
}

TEST(RegionLookup, EdgeOnGround) {
    Section s;
    s.region({{0, 0}, {20, 0}, {20, 4}, {10, 10}, {0, 10}});
    const auto g = s.build();
    EXPECT_TRUE(g.edge_on_ground(0, 10, 10, 10));
    EXPECT_TRUE(g.edge_on_ground(10, 10, 20, 4));
    EXPECT_TRUE(g.edge_on_ground(20, 0, 20, 4)); // vertical: its higher end is on the ground
    EXPECT_FALSE(g.edge_on_ground(0, 0, 20, 0));
    // Beyond the section there is no ground at all, and the answer is false rather than the
    // exception ground_elevation throws.
    EXPECT_FALSE(g.edge_on_ground(30, 0, 40, 0));
}

} // namespace

// The lookups that walk left to right answer as the plain ones, bit for bit, on random grounds (cliffs,
// benches, a gap, an overlapping block whose edges cross the ground) and water tables (vertical steps
// included), for x running right with repeats, jumps back, the stations themselves, outside values and NaN.
TEST(RegionLookup, WalkingLookupsAnswerAsThePlainOnes) {
    std::mt19937 random(20261215);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    // Comparing the bytes lets a NaN match an identical NaN, which == never does, and tells 0.0
    // from -0.0.
    const auto bits_equal = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int trial = 0; trial < 300; ++trial) {
        // A ground line of rising x, some x repeated (a cliff), under which one region reaches down to -20.
        std::vector<XY> ground;
        double x = uniform(-10, 10);
        const int n = 2 + static_cast<int>(random() % 7);
        for (int i = 0; i < n; ++i) {
            ground.emplace_back(x, uniform(0, 15));
            // x stands still in about one step of four, but never in the first or the last step.
            // The ground thus has some width and no cliff at its ends, while inside it three or
            // more points may share an x.
            x += random() % 4 == 0 && i > 0 && i + 2 < n ? 0.0 : uniform(0.5, 20);
        }
        std::vector<XY> outline{{ground.front().first, -20}, {ground.back().first, -20}};
        // The base runs left to right, so the ground is added in reverse, right to left, to close
        // the outline without crossing itself.
        outline.insert(outline.end(), ground.rbegin(), ground.rend());
        Section s;
        s.region(outline);
        if (random() % 3 == 0) { // a block leaning over part of the ground: its top crosses the ground line
            const double a = uniform(ground.front().first, ground.back().first);
            const double b = a + uniform(1, 15);
            s.region({{a, uniform(-5, 5)}, {b, uniform(-5, 5)}, {b, uniform(5, 20)}, {a, uniform(5, 20)}});
        }
        if (random() % 4 == 0) { // a second body beyond a gap
            const double a = ground.back().first + uniform(0, 5);
            s.region({{a, 0}, {a + uniform(1, 10), 0}, {a + 3, uniform(1, 10)}});
        }
        std::vector<XY> water;
        double wx = uniform(-15, 5);
        // A table of a single point can occur as well, and unlike the ground the table may have
        // vertical steps at its ends.
        const int wn = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < wn; ++i) {
            water.emplace_back(wx, uniform(-5, 15));
            wx += random() % 4 == 0 ? 0.0 : uniform(0.5, 25);
        }
        const auto g = s.build(water);
        const auto &table = *g.water_table;

        std::vector<double> xs;
        for (int i = 0; i < 40; ++i)
            xs.push_back(uniform(-20, 80));
        // Stations and table points are added exactly as stored, since random values would hardly
        // ever hit the places where two stretches meet.
        xs.insert(xs.end(), g.envelope_x.begin(), g.envelope_x.end());
        for (const XY &p : table)
            xs.push_back(p.first);
        // Sorting has to come before the NaN is added: std::sort needs a consistent order, which a
        // NaN among the values breaks.
        std::sort(xs.begin(), xs.end());
        for (int i = 0; i < 6; ++i) { // repeats and jumps back
            const std::size_t at = random() % xs.size();
            // The value is drawn from anywhere in the list and put in at an unrelated place, which
            // makes the walk jump forward and then back again.
            xs.insert(xs.begin() + static_cast<std::ptrdiff_t>(at), xs[random() % xs.size()]);
        }
        // The place drawn lies before the last value, so at least one ordinary lookup follows the
        // NaN and shows that the place it left behind still works.
        xs.insert(xs.begin() + static_cast<std::ptrdiff_t>(random() % xs.size()),
                  std::numeric_limits<double>::quiet_NaN());

        // One place for each line, because the ground and the water table have different stations.
        // Both start at 0 in each trial and are not reset between lookups.
        std::size_t ground_place = 0;
        std::size_t water_place = 0;
        for (double at : xs) {
            const auto walked = g.ground_elevation_from(at, ground_place);
            const auto plain = g.ground_elevation_opt(at);
            // Stops the test if only one of the two finds ground, so that neither optional is read
            // while empty below.
            ASSERT_EQ(walked.has_value(), plain.has_value()) << "trial " << trial << " at x=" << at;
            if (plain) {
                ASSERT_TRUE(bits_equal(*walked, *plain)) << "trial " << trial << " at x=" << at;
            }
            ASSERT_TRUE(bits_equal(g.water_table_from(at, water_place), g.water_table_at(at)))
                << "trial " << trial << " at x=" << at;
        }
    }
    // Without a table the walk says so as the plain lookup does.
    const auto dry = Section().region({{0, 0}, {10, 0}, {10, 5}, {0, 5}}).build();
    std::size_t place = 0;
    EXPECT_THROW(dry.water_table_from(3, place), std::logic_error);
}
