// The river-bank generators, their shared pieces and the bank water lines.
#include "engine/bank_water.h"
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

// One row of a refusal table: make builds a section at or next to a limit, and message is compared
// with the start of what refusal_of returns. message must not be null, because a std::string is
// built from it.
struct RefusalCase {
    const char *what;
    std::function<void()> make;
    const char *message; // the start of the sentence, or empty when the set is built
};

void expect_refusals(const std::vector<RefusalCase> &cases) {
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = refusal_of(c.make);
        // An empty message needs its own branch. The first zero characters of got match any
        // refusal, so a set that should build could fail unnoticed.
        if (std::string(c.message).empty())
            EXPECT_EQ(got, "");
        else
            EXPECT_EQ(got.substr(0, std::string(c.message).size()), c.message) << got;
    }
}

// A thickness t square to a face of m across to 1 down covers t * sqrt(1 + m * m) on the level.
// Here 0.5 * sqrt(7.25) is about 1.346 m, the limit that the cut and back-edge rows test from both
// sides.
const double kFacingWidth = 0.5 * std::sqrt(1 + 2.5 * 2.5); // the default riprap facing, measured level

// Where a limit has a partner row, the equal value is refused and a value 0.01 to 0.1 m inside it
// builds. The rows rely on the parameter defaults, so changing a default can move a limit away
// from its row.
TEST(RiverBankRefusals, HoldTheirBoundariesInCheckOrder) {
    expect_refusals({
        {"rock toe as tall as the bank, with no top width",
         [] {
             RiverBankParams p;
             p.rock_toe_height = p.bank_height;
             p.rock_toe_top_width = 0;
             generate_river_bank(p);
         },
         "River bank: the rock toe is as tall as the bank"},
        {"scour transition ending at the right edge",
         [] {
             RiverBankParams p;
             // The toe is at 15 * 2.5 = 37.5 and the edge is 2 m further, at 39.5. The transition
             // runs 2 across for 1 down, so 1 m of scour ends exactly on the edge, which is
             // already refused.
             p.scour_depth = 1;
             p.river_offset = 2;
             generate_river_bank(p);
         },
         "River bank: the scour transition runs past the right-hand edge"},
        {"scour as deep as the top layer",
         [] {
             RiverBankParams p;
             // Two default layers share 22.5 m, so the first boundary is at 11.25 m, and scour
             // that deep would leave the top layer no thickness under the river.
             p.scour_depth = 22.5 / 2;
             generate_river_bank(p);
         },
         "River bank: the scour reaches the bottom of the top foundation layer (11.250 m below the bed)"},
        {"scour just above the top layer's bottom",
         [] {
             RiverBankParams p;
             p.scour_depth = 11.2;
             generate_river_bank(p);
         },
         ""},
        {"cut starting inside the facing",
         [] {
             RiverBankParams p;
             p.cut_setback = 0.5;
             generate_river_bank(p);
         },
         "River bank: the cut starts inside the rock facing"},
        {"cut starting at the facing's inner top",
         [] {
             RiverBankParams p;
             p.cut_setback = kFacingWidth;
             generate_river_bank(p);
         },
         "River bank: the cut starts inside the rock facing"},
        {"cut starting just behind the facing",
         [] {
             RiverBankParams p;
             p.cut_setback = kFacingWidth + 0.01;
             generate_river_bank(p);
         },
         ""},
        {"facing as wide as the ground behind the crest",
         [] {
             RiverBankParams p;
             p.cut_setback = 0;
             p.bank_offset = kFacingWidth;
             generate_river_bank(p);
         },
         "River bank: the rock facing reaches the back of the model"},
        {"facing just narrower than the ground behind the crest",
         [] {
             RiverBankParams p;
             p.cut_setback = 0;
             p.bank_offset = kFacingWidth + 0.01;
             generate_river_bank(p);
         },
         ""},
        {"rock toe reaching the right edge",
         [] {
             RiverBankParams p;
             p.rock_toe_top_width = 10; // front foot at 44.5
             // This puts the edge at 37.5 + 7 = 44.5, level with the front foot: 30 where the rock
             // toe's top meets the face, 10 of top width and 3 * 1.5 of slope.
             p.river_offset = 7;
             generate_river_bank(p);
         },
         "River bank: the rock toe runs past the right-hand edge of the model."},
        {"rock toe just inside the right edge",
         [] {
             RiverBankParams p;
             p.rock_toe_top_width = 10;
             p.river_offset = 7.01;
             generate_river_bank(p);
         },
         ""},
        {"bank level below the river",
         [] {
             RiverBankParams p;
             p.bank_water_level = 1;
             generate_river_bank(p);
         },
         "River bank: the water level in the bank is BELOW the river."},
        {"bank level at the crest",
         [] {
             RiverBankParams p;
             p.bank_water_level = p.bank_height;
             generate_river_bank(p);
         },
         ""},
        {"Pile C at the rock toe's front foot",
         [] {
             RiverBankDeckParams p;
             // The front foot is 2.5 m of top width plus 4.5 m of height at 1.5 across to 1 down,
             // so 9.25. Standing exactly on it is refused.
             p.pile_c_offset = 2.5 + 4.5 * 1.5;
             generate_river_bank_deck(p);
         },
         "River bank (deck on piles): Pile C stands beyond the rock toe's front foot. Move it back."},
        {"Pile C just short of the front foot",
         [] {
             RiverBankDeckParams p;
             p.pile_c_offset = 9.24;
             generate_river_bank_deck(p);
         },
         ""},
        {"no Pile C needs no Pile C values",
         [] {
             RiverBankDeckParams p;
             p.pile_c_offset = 0;
             p.pile_c_length = 0;
             generate_river_bank_deck(p);
         },
         ""},
        {"gabion step back 3.9 on a 4 m base of two courses",
         [] {
             RiverBankGabionParams p;
             p.gabion_courses = 2;
             // Two courses have one step between them, so the top course keeps 4 - 3.9 = 0.1 m. A
             // step of 4 would leave it no width.
             p.gabion_step_back = 3.9;
             generate_river_bank_gabion(p);
         },
         ""},
        {"gabion step back 4 on a 4 m base of two courses",
         [] {
             RiverBankGabionParams p;
             p.gabion_courses = 2;
             p.gabion_step_back = 4;
             generate_river_bank_gabion(p);
         },
         "River bank (gabion on piles): the gabion stack sets back further than its base is wide"},
        {"third gabion pile beyond the base",
         [] {
             RiverBankGabionParams p;
             // Piles stand at 2, 3.5 and 5, so the third is the first one past the base's end at
             // 4, and the message has to name it.
             p.n_piles = 3;
             p.pile_x = 2;
             p.pile_pitch = 1.5;
             generate_river_bank_gabion(p);
         },
         "River bank (gabion on piles): pile 3 is not under the gabion stack's base (x = 0 to 4.000000 m). Use fewer "
         "piles, a smaller pitch, or move the first one."},
        {"piles A-B pile reaching the bottom",
         [] {
             RiverBankPilesParams p;
             p.pile_a_length = 25;
             generate_river_bank_piles(p);
         },
         "River bank (piles A-B): a pile reaches the bottom of the model."},
        {"piles A-B water above the bench",
         [] {
             RiverBankPilesParams p;
             p.river_level = 8;
             generate_river_bank_piles(p);
         },
         "River bank (piles A-B): a water level stands above the face's first corner (y = 7.500000 m)"},
        {"pile bank level below the river",
         [] {
             RiverBankPilesParams p;
             // The expected text is the sentence bank_water_line refuses with, not one that starts
             // with the template's own name.
             p.bank_water_level = 1;
             generate_river_bank_piles(p);
         },
         "Water: the level in the bank (y = 1 m) is below the river (y = 2 m)."},
        {"gabion with a negative river level",
         [] {
             RiverBankGabionParams p;
             p.river_level = -1;
             generate_river_bank_gabion(p);
         },
         "River bank (gabion on piles): a water level is measured UP from the bed"},
    });
}

TEST(RiverBank, LeavesOutTheFacingRockToeAndSandWhenTheyAreZero) {
    RiverBankParams p;
    p.armour_thickness = 0;
    p.rock_toe_height = 0;
    p.cut_setback = 0;
    p.scour_depth = 2;
    const GeneratedSection s = generate_river_bank(p);
    EXPECT_EQ(s.region_names, (std::vector<std::string>{"Existing soil", "Foundation 1", "Foundation 2"}));
    const std::vector<XY> top = outline_of(s, "Foundation 1");
    EXPECT_EQ(corner_count(top, {37.5, 0}), 1); // the toe is both a station and the start of the scour
    EXPECT_TRUE(has_corner(top, {41.5, -2}));
}

TEST(RiverBank, RunsTheSoilUpTheRockToeWhenThereIsNoFacing) {
    RiverBankParams p;
    p.armour_thickness = 0;
    p.cut_setback = 0;
    const std::vector<XY> soil = outline_of(generate_river_bank(p), "Existing soil");
    // The rock toe's top meets the face at (15 - 3) * 2.5 = 30, and its back falls inwards at 1.5
    // across to 1 down, reaching the bed at 25.5. Corners are compared in order, so the starting
    // point and direction of the outline count too.
    EXPECT_EQ(soil, (std::vector<XY>{{-45, 0}, {25.5, 0}, {30, 3}, {0, 15}, {-45, 15}}));
}

// A 10 m bank gets 1.5 heights of foundation, but a 4 m bank gets 11 m and not 6. Its left edge is
// 15 m back, not the three heights that put a 15 m bank's edge at -45. So neither value is simply
// proportional to the height.
TEST(RiverBank, DerivesTheFoundationDepthAndLeftEdgeFromTheHeight) {
    RiverBankParams p;
    p.bank_height = 4;
    p.rock_toe_height = 1;
    p.cut_setback = 0;
    EXPECT_EQ(generate_river_bank(p).y_base, -11);
    EXPECT_EQ(generate_river_bank(p).x_left, -15);
    p.bank_height = 10;
    EXPECT_EQ(generate_river_bank(p).y_base, -15);
}

TEST(RiverBank, TakesItsWaterLevelsFromTheBed) {
    RiverBankParams p;
    p.river_level = 0;
    EXPECT_TRUE(generate_river_bank(p).water_line.empty());
    p.river_level = 2;
    p.bank_water_level = 6;
    // Bank level 6 meets the 2.5:1 face at x = 22.5, the river at x = 32.5.
    EXPECT_EQ(generate_river_bank(p).water_line, (std::vector<XY>{{-45, 6}, {22.5, 6}, {32.5, 2}, {90, 2}}));
}

// The face runs from (0, 5) to (10, 0), so the ground at x = 5 is at 2.5. A pile head may be above
// the ground by 1e-9 but not by 2e-9, and a pile only 1e-9 inside either end of the face does not
// count as on it.
TEST(BankPieces, SlopePilesStandOnTheFaceAndUnderTheGround) {
    const std::vector<XY> ground{{-10, 5}, {0, 5}, {10, 0}, {20, 0}};
    const std::string prefix = "P: ";
    const auto piles = [&](int count, double x, double pitch, double head) {
        GeneratedSection s;
        template_detail::add_slope_piles(s, prefix, count, x, pitch, head, 3, 10, 1, 10, ground);
        return s.reinforcements.size();
    };
    EXPECT_EQ(piles(1, 5, 0, 2.5), 1u);
    EXPECT_EQ(piles(1, 5, 0, 2.5 + 1e-9), 1u);
    EXPECT_EQ(refusal_of([&] { piles(1, 5, 0, 2.5 + 2e-9); }).substr(0, 30), "P: slope pile 1's head is abov");
    EXPECT_EQ(refusal_of([&] { piles(1, 1e-9, 0, 0); }).substr(0, 25), "P: slope pile 1 is not on");
    EXPECT_EQ(refusal_of([&] { piles(1, 10 - 1e-9, 0, 0); }).substr(0, 25), "P: slope pile 1 is not on");
    EXPECT_EQ(refusal_of([&] { piles(2, 5, 0, 0); }).substr(0, 40), "P: more than one slope pile with no pitc");
}

TEST(BankPieces, FoundationSkipsStationsOutsideTheModelAndJoinsEqualOnes) {
    GeneratedSection s;
    template_detail::PointPool pool;
    // The stations arrive unsorted: -20 and 40 lie outside -10 to 30 and 3 comes twice, so the
    // ground keeps 3 and 5 in rising order. The top layer takes 2 of the 12 m and the other two
    // share 10, giving boundaries at -2, -7 and -12.
    template_detail::add_bank_foundation(s, pool, {5, -20, 3, 3, 40}, -10, 30, 0, 3, 12, 2);
    s.points = pool.points();
    ASSERT_EQ(s.regions.size(), 3u);
    EXPECT_EQ(outline_of(s, "Foundation 1"), (std::vector<XY>{{-10, 0}, {3, 0}, {5, 0}, {30, 0}, {30, -2}, {-10, -2}}));
    EXPECT_EQ(outline_of(s, "Foundation 3"), (std::vector<XY>{{-10, -7}, {30, -7}, {30, -12}, {-10, -12}}));
}

// With no bench, the foot of the step and the start of the slope are one point; with no step, the
// crest and the bench corner are. Passing such a point twice would leave a zero-length edge in the
// outline.
TEST(RiverBankPiles, PassesTheBenchCornerOnceWhenTheBenchOrStepIsZero) {
    RiverBankPilesParams p;
    p.bench_width = 0;
    GeneratedSection s = generate_river_bank_piles(p);
    EXPECT_EQ(corner_count(outline_of(s, "Rock facing"), {0, 7.5}), 1);
    EXPECT_EQ(corner_count(outline_of(s, "Compacted sand"), {0, 7.5}), 1);

    p = RiverBankPilesParams();
    p.step_drop = 0;
    p.armour_thickness = 0;
    s = generate_river_bank_piles(p);
    EXPECT_EQ(corner_count(outline_of(s, "Compacted sand"), {0, 10}), 1);

    p = RiverBankPilesParams();
    p.fill_depth = 0;
    EXPECT_EQ(region_index(generate_river_bank_piles(p), "Fill material"), -1);
}

TEST(RiverBankDeck, KeepsTheRockToeCornerOnceWithoutATopWidth) {
    RiverBankDeckParams p;
    p.rock_toe_top_width = 0;
    p.n_slope_piles = 0;
    const GeneratedSection s = generate_river_bank_deck(p);
    EXPECT_EQ(corner_count(outline_of(s, "Rock toe"), {0, 4.5}), 1);
    // One face run: the river level 2 meets it 2.5 m below its top, 1.5 run per metre.
    EXPECT_EQ(s.water_line, (std::vector<XY>{{-30, 2}, {3.75, 2}, {30, 2}}));
}

// Four courses of 1 m stand on y = 3. With no step back, the top front corner of a course is also
// the bottom front corner of the next, so each joint gives one point. Joints stay in the outline
// although the face is straight.
TEST(RiverBankGabion, KeepsOnePointPerJointOnAStraightFace) {
    RiverBankGabionParams p;
    p.gabion_step_back = 0;
    p.rock_toe_top_width = 0;
    const GeneratedSection s = generate_river_bank_gabion(p);
    EXPECT_EQ(outline_of(s, "Gabion wall"), (std::vector<XY>{{0, 3}, {0, 7}, {4, 7}, {4, 6}, {4, 5}, {4, 4}, {4, 3}}));
    EXPECT_EQ(corner_count(outline_of(s, "Rock toe"), {4, 3}), 1);

    p.n_piles = 2;
    p.pile_x = 0;
    p.pile_pitch = 4;
    // Piles at 0 and 4 stand on the very ends of the base, and both ends count as under it.
    const GeneratedSection ends = generate_river_bank_gabion(p);
    ASSERT_EQ(ends.reinforcements.size(), 2u);
    EXPECT_EQ(ends.reinforcements[1].x1, 4);
}

TEST(BankWaterLine, FollowsTheFaceBetweenTheTwoLevels) {
    // A run gives its width, its fall and its metres across per metre down, so this face goes from
    // (0, 10) to (20, 0). Level 6 meets it at (10 - 6) * 2 = 8 and level 2 at 16.
    const std::vector<WaterFaceRun> one{{20, 10, 2}};
    EXPECT_EQ(bank_water_line(0, 10, one, -5, 30, 6, 2), (std::vector<XY>{{-5, 6}, {8, 6}, {16, 2}, {30, 2}}));
    EXPECT_EQ(bank_water_line(0, 10, one, -5, 30, 2, 2), (std::vector<XY>{{-5, 2}, {16, 2}, {30, 2}}));
    EXPECT_EQ(bank_water_line(0, 10, one, -5, 30, 12, 2).at(1).first, 0); // meets the face at its first corner

    // A negative fall is a rise, so the ground goes (0, 10), (10, 5), (12, 6), (22, 1). The line
    // climbs with it from 5 to 6, which is what rises records, and meets the river at 12 + (6 - 2)
    // * 2 = 20.
    const std::vector<WaterFaceRun> hump{{10, 5, 2}, {2, -1, 0}, {10, 5, 2}};
    std::vector<WaterGroundRise> rises;
    EXPECT_EQ(bank_water_line(0, 10, hump, -5, 30, 8, 2, &rises),
              (std::vector<XY>{{-5, 8}, {4, 8}, {10, 5}, {12, 6}, {20, 2}, {30, 2}}));
    ASSERT_EQ(rises.size(), 1u);
    EXPECT_EQ(rises[0].x_from, 10);
    EXPECT_EQ(rises[0].x_to, 12);
    EXPECT_EQ(rises[0].rise, 1);
}

TEST(BankWaterLine, RefusesARiverAboveTheBankLevelBeyondItsTolerance) {
    const std::vector<WaterFaceRun> one{{20, 10, 2}};
    // Levels that differ by 1e-9 pass as equal, while twice that is refused below.
    EXPECT_NO_THROW(bank_water_line(0, 10, one, -5, 30, 2, 2 + 1e-9));
    EXPECT_EQ(refusal_of([&] { bank_water_line(0, 10, one, -5, 30, 2, 2.5); }),
              "Water: the level in the bank (y = 2 m) is below the river (y = 2.5 m). That is a rising river filling "
              "the bank, which a standing water line cannot represent. Give the bank a level at or above the river.");
    EXPECT_THROW(bank_water_line(0, 10, one, -5, 30, 2, 2 + 2e-9), std::invalid_argument);
}

// The ground climbs to 11 at x = 2, falls to 1 at x = 22 and climbs again until 24. Level 9 meets
// it at 2 + (11 - 9) * 2 = 6 and level 2 at 20, so neither rise is on the stretch the line
// follows.
TEST(BankWaterLine, IgnoresRisesOutsideTheWetStretch) {
    // A rise behind the bank level's meeting point and one beyond the river's.
    const std::vector<WaterFaceRun> runs{{2, -1, 0}, {10, 5, 2}, {10, 5, 2}, {2, -1, 0}};
    std::vector<WaterGroundRise> rises;
    const auto line = bank_water_line(0, 10, runs, -5, 40, 9, 2, &rises);
    EXPECT_TRUE(rises.empty());
    EXPECT_EQ(line.front(), XY(-5, 9));
}

TEST(BankWaterLineBelowFace, DrawsTheLineTheDepthUnderTheFace) {
    const std::vector<WaterFaceRun> two{{10, 5, 2}, {10, 5, 2}};
    // One metre under the face, level 8 is met where the face is at 9, so x = 2, and level 2 where
    // it is at 3, so x = 14. The corner (10, 5) becomes (10, 4).
    EXPECT_EQ(bank_water_line_below_face(0, 10, two, -5, 30, 8, 2, 1),
              (std::vector<XY>{{-5, 8}, {2, 8}, {10, 4}, {14, 2}, {30, 2}}));
    // With equal levels the depth has no effect: the river is met on the face itself at 16, not at
    // 14.
    EXPECT_EQ(bank_water_line_below_face(0, 10, two, -5, 30, 2, 2, 1), bank_water_line(0, 10, two, -5, 30, 2, 2));

    const std::vector<WaterFaceRun> hump{{10, 5, 2}, {2, -1, 0}, {10, 5, 2}};
    std::vector<WaterGroundRise> rises;
    bank_water_line_below_face(0, 10, hump, -5, 30, 8, 2, 0, &rises);
    EXPECT_EQ(rises.size(), 1u);

    EXPECT_EQ(refusal_of([&] { bank_water_line_below_face(0, 10, two, -5, 30, 8, 2, -0.5); }),
              "Water: the depth below the slope face (-0.5 m) must be 0 or more.");
    // Here 8 + 2.5 = 10.5 is above the face's top. bank_water_line moves a level above the top to
    // the first corner, but this function refuses it.
    EXPECT_EQ(refusal_of([&] { bank_water_line_below_face(0, 10, two, -5, 30, 8, 2, 2.5); }),
              "Water: 2.5 m below the slope face, the bank level (y = 8 m) would have to meet the face at y = 10.5 m, "
              "above its top (y = 10 m), so the line cannot be drawn. Give a smaller depth.");
}

TEST(BankTemplateWater, PutsTheRiverAtTheBedWhenOnlyTheBankHasALevel) {
    const std::vector<WaterFaceRun> one{{20, 10, 2}};
    EXPECT_TRUE(bank_template_water("T: ", 0, 10, one, -5, 30, 0, 0, 0).empty());
    // A bank level alone still needs a lower end, so the line runs down the face to the bed at
    // (20, 0).
    EXPECT_EQ(bank_template_water("T: ", 0, 10, one, -5, 30, 0, 0, 6),
              (std::vector<XY>{{-5, 6}, {8, 6}, {20, 0}, {30, 0}}));
}

} // namespace
