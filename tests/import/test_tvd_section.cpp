// The conversion of a version-2.0 file into a section: regions rebuilt from soil lines, materials
// in kN and kPa, water, loads and settings, and the notes of what changed, in their order.
#include "import/TvdImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

using tarvelo::TvdFile;
using tarvelo::TvdSection;
using tarvelo::tvdToSection;

namespace {

using XY = std::pair<double, double>;

// The expected lists compare notes character for character, so both shared texts must change
// together with the wording the conversion gives. This note comes after what was converted and
// before the lists of what was left out.
const std::string kSearchNote =
    "Search settings were not imported (except the minimum depth): this program's defaults are used.";
// Expected as the very last note of a conversion. The two factors differ on purpose of the check:
// weights and cohesion use 9.80665, while water uses 9.807.
const std::string kUnitsNote =
    "units: c and unit weights from tonnes x 9.80665 (kPa, kN/m3); the unit weight of water 9.807 kN/m3";

// A file of the given soil lines (line number, points in order) and soils; water 1 t/m3.
TvdFile fileWith(const std::map<int, std::vector<XY>> &lines, const std::vector<tarvelo::TvdSoil> &soils) {
    // These defaults keep the notes short: theory 1 and water of 1 t/m3 add no note of their own,
    // and a minimum depth of -1 comes through as -1. A test that needs another setting changes the
    // returned file.
    TvdFile file;
    file.theory = 1;
    file.waterUnitWeight = 1.0;
    file.minDepth = -1.0;
    file.soils = soils;
    // The map hands out lines by ascending number, however the caller lists them, so the points
    // always reach the file in that order.
    for (const auto &[line, points] : lines) {
        // Points are numbered from 1 within their line.
        for (std::size_t i = 0; i < points.size(); ++i)
            file.points.push_back({line, static_cast<std::int32_t>(i + 1), points[i].first, points[i].second});
    }
    return file;
}

// The default colour 255 is expected as #FF0000, so red sits in the lowest byte. The defaults for
// c and gamma are in t/m2 and t/m3: c 2.0 is expected as 19.6133 kPa.
tarvelo::TvdSoil soil(int no, double c = 2.0, double phi = 30.0, double gamma = 1.8, int colour = 255,
                      std::string name = {}) {
    return {no, c, phi, gamma, colour, std::move(name)};
}

// A region holds point ids, not coordinates, so its corners are looked up in the section's points
// and kept in the region's order. An id without a point makes at() throw, which fails the test
// rather than giving a wrong outline.
std::vector<XY> outline(const TvdSection &section, const tarvelo::TvdRegion &region) {
    std::map<int, XY> points;
    for (const auto &p : section.points)
        points[p.id] = {p.x, p.y};
    std::vector<XY> corners;
    for (int id : region.pointIds)
        corners.push_back(points.at(id));
    return corners;
}

// Shoelace formula, signed: positive when the corners run counter-clockwise, negative when
// clockwise. For (0,0), (10,0), (10,5), (0,5) the terms are 0, 50, 50 and 0, so the result is 100
// / 2 = 50.
double area(const std::vector<XY> &corners) {
    double sum = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The modulo pairs the last corner with the first, which closes the outline without
        // repeating a corner.
        const XY &p = corners[i], &q = corners[(i + 1) % corners.size()];
        sum += p.first * q.second - q.first * p.second;
    }
    return sum / 2.0;
}

// Even-odd test: a ray runs from p towards larger x, and each edge it crosses flips the answer. A
// point exactly on an edge may fall either way, so callers probe away from the edges. An empty
// polygon gives false, because the loop ends before the wrapped index j is used.
bool inside(const XY &p, const std::vector<XY> &polygon) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const XY &a = polygon[i], &b = polygon[j];
        // The edge must have one end above p and the other at or below it. That skips horizontal
        // edges, so the division after it never has a zero divisor, and a corner at p's height is
        // not counted twice when the outline passes through it.
        if ((a.second > p.second) != (b.second > p.second) &&
            p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// The material of the last region holding p (the analysis takes the later of two that overlap);
// 0 for none.
int soilAt(const TvdSection &section, const XY &p) {
    int found = 0;
    // There is no early exit: a later region must be able to replace an earlier match, which is
    // how a lens wins over the soil around it.
    for (const auto &region : section.regions) {
        if (inside(p, outline(section, region)))
            found = region.materialId;
    }
    return found;
}

// Makes the comparison independent of the corner a region starts from. Sorting also loses the
// order of the edges, so the tests check the signed area as well.
std::vector<XY> sortedCorners(std::vector<XY> corners) {
    std::sort(corners.begin(), corners.end());
    return corners;
}

// The soil of a line lies above it, up to the next line. Soil 2 has only the open space above the
// top line, so it gets neither a region nor a material.
TEST(TvdSection, TwoLinesMakeOneRegionOfTheLowerSoil) {
    const TvdSection s =
        tvdToSection(fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}}, {soil(1, 2.0, 30, 1.8, 255), soil(2)}));
    ASSERT_EQ(s.regions.size(), 1u);
    EXPECT_EQ(s.regions[0].materialId, 1);
    const std::vector<XY> corners = outline(s, s.regions[0]);
    EXPECT_EQ(sortedCorners(corners), (std::vector<XY>{{0, 0}, {0, 5}, {10, 0}, {10, 5}}));
    EXPECT_DOUBLE_EQ(area(corners), 50.0); // counter-clockwise
    ASSERT_EQ(s.materials.size(), 1u);
    const tarvelo::TvdMaterial &m = s.materials[0];
    EXPECT_EQ(m.id, 1);
    EXPECT_EQ(m.name, "Soil 1");
    EXPECT_EQ(m.colour, "#FF0000");
    // 2.0 t/m2 x 9.80665 = 19.6133 kPa.
    EXPECT_NEAR(m.c, 19.6133, 1e-12);
    EXPECT_NEAR(m.unitWeight, 1.8 * 9.80665, 1e-12);
    EXPECT_DOUBLE_EQ(m.phi, 30.0);
    // Water of 1 t/m3 takes the factor 9.807, not the 9.80665 used for the soils.
    EXPECT_DOUBLE_EQ(s.gammaW, 9.807);
    EXPECT_EQ(s.notes, (std::vector<std::string>{kSearchNote, kUnitsNote}));
    EXPECT_EQ(s.points.size(), 4u);
    EXPECT_EQ(s.points[0].id, 1);
}

TEST(TvdSection, ALineEndingInsideGetsAVerticalBoundaryAndItsNotes) {
    const TvdSection s = tvdToSection(fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}, {3, {{0, 3}, {5, 3}}}},
                                               {soil(1), soil(2), soil(3, 1, 20, 2.0, 0x00FF00, "Sand")}));
    ASSERT_EQ(s.regions.size(), 2u);
    EXPECT_EQ(s.regions[0].materialId, 1);
    EXPECT_EQ(sortedCorners(outline(s, s.regions[0])),
              (std::vector<XY>{{0, 0}, {0, 3}, {5, 3}, {5, 5}, {10, 0}, {10, 5}})); // (5, 0) dropped
    // The full 10 x 5 rectangle less the 5 x 2 piece of soil 3: 50 - 10 = 40.
    EXPECT_DOUBLE_EQ(area(outline(s, s.regions[0])), 40.0);
    EXPECT_EQ(s.regions[1].materialId, 3);
    EXPECT_EQ(sortedCorners(outline(s, s.regions[1])), (std::vector<XY>{{0, 3}, {0, 5}, {5, 3}, {5, 5}}));
    ASSERT_EQ(s.materials.size(), 2u);
    EXPECT_EQ(s.materials[1].name, "Sand");
    EXPECT_EQ(s.materials[1].colour, "#00FF00");
    EXPECT_EQ(s.notes, (std::vector<std::string>{
                           "line 3 ends at (5.000, 3.000) on no other line and not at the model's side: the areas "
                           "next to it may not close; nothing was guessed there",
                           "soil boundary at x = 5.000 taken as vertical (no line in the 2.0 file): the line a ray "
                           "going down meets changes there",
                           kSearchNote, kUnitsNote}));
}

// Each case gives a file, the number of regions expected, the notes its list must begin with and
// the water soils found. Some cases drop an area with an explanation, others quietly; a quiet one
// is recognised by the search note standing first.
TEST(TvdSection, AreasWithoutTheirSoilAreLeftOutWithANote) {
    struct Case {
        const char *what;
        TvdFile file;
        std::size_t regions;
        // Only the start of the note list; the notes after it are not compared, apart from the
        // last.
        std::vector<std::string> firstNotes;
        std::vector<int> waterSoils;
    };
    std::vector<Case> cases;
    cases.push_back({"line 7 without soil",
                     fileWith({{7, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}}, {soil(2)}),
                     0,
                     {"1 area(s) above line(s) 7, which no soil in the file is numbered after; left out"},
                     {}});
    // Soil -3 does exist and has a normal weight, yet it is treated like a missing one: numbers
    // below 1 make no material.
    cases.push_back({"soil numbered below 1 is no material",
                     fileWith({{-3, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}}, {soil(-3), soil(2)}),
                     0,
                     {"1 area(s) above line(s) -3, which no soil in the file is numbered after; left out"},
                     {}});
    cases.push_back({"gamma 0 drops quietly",
                     fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}}, {soil(1, 1, 30, 0.0), soil(2)}),
                     0,
                     {kSearchNote},
                     {}});
    // c 0, phi 0 and gamma 1 mark the soil as water. Its area runs from y 0 to y 5, so the water
    // table is expected at 5, the top of the area and not the line the soil is numbered after.
    cases.push_back({"water entered as a soil",
                     fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}}, {soil(1, 0, 0, 1.0, 0, "Lake")}),
                     0,
                     {"soil 1 \"Lake\" is water entered as a soil (gamma 1 t/m3, c 0, phi 0): not a region or a "
                      "material. A horizontal water table is made at its top, y 5.000, across the model. Tarvelo 2.0 "
                      "counted only the weight of that water; this program also has its pore pressure in the soil "
                      "below that level"},
                     {1}});
    TvdFile below =
        fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}, {3, {{0, 8}, {10, 8}}}}, {soil(1), soil(2), soil(3)});
    below.bottomLine = 2;
    cases.push_back({"under the bottom line", below, 1, {kSearchNote}, {}});
    cases.push_back({"lines drawn on each other",
                     fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 0}, {4, 0}, {6, 3}, {10, 3}}}, {3, {{0, 6}, {10, 6}}}},
                              {soil(1), soil(2), soil(3)}),
                     2,
                     {kSearchNote},
                     {}});
    cases.push_back(
        {"lines that enclose nothing", fileWith({{1, {{0, 0}, {10, 0}}}}, {soil(1)}), 0, {kSearchNote}, {}});
    for (const Case &c : cases) {
        const TvdSection s = tvdToSection(c.file);
        EXPECT_EQ(s.regions.size(), c.regions) << c.what;
        // This has force only for the cases without regions, which must leave no material behind;
        // with regions the size is compared with itself.
        EXPECT_EQ(s.materials.size(), c.regions > 0 ? s.materials.size() : 0u) << c.what;
        // Must come first and stop the test: the next check forms a range of firstNotes.size()
        // notes, which would run past the end of a shorter list.
        ASSERT_GE(s.notes.size(), c.firstNotes.size()) << c.what;
        EXPECT_EQ(std::vector<std::string>(s.notes.begin(), s.notes.begin() + c.firstNotes.size()), c.firstNotes)
            << c.what;
        EXPECT_EQ(std::vector<int>(s.waterSoils.begin(), s.waterSoils.end()), c.waterSoils) << c.what;
        EXPECT_EQ(s.notes.back(), kUnitsNote) << c.what;
    }
    // The shared piece of two lines is one edge of the larger number: soil 2 lies above it.
    const TvdSection shared = tvdToSection(cases[5].file);
    EXPECT_EQ(soilAt(shared, {2, 2}), 2);
    EXPECT_EQ(soilAt(shared, {9, 1}), 1);
}

// One file with nearly everything switched on, compared with the complete note list, so the order
// of the notes is checked along with their text. The same file is then converted again with
// switches off and values out of range.
TEST(TvdSection, WaterLoadsAndSettingsComeAcrossConvertedWithTheirNotes) {
    TvdFile f = fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}}, {soil(1), soil(2)});
    f.waterUnitWeight = 1.02;
    f.stripLoadsOn = 1;
    // The first load is given right to left and must come out as 2 to 6. Its ends lie 0.005 m off
    // the ground at y 5, which draws no note, while the 0.020 m of the second does. The third lies
    // beyond the model's side at x = 10: it is still imported, with no note about the ground.
    f.stripLoads = {{1.5, 6, 2, 5.005, 5.005}, {1.0, 7, 8, 5.02, 5.0}, {1.0, 20, 22, 9, 9}};
    // The line load is noted even though it is off, and its note says so.
    f.lineLoadsOn = 0;
    f.lineLoads = {{2, 3, 5, 90}};
    f.seismicOn = 1;
    f.kh = 0.15;
    f.crackOn = 1;
    // Above 100 on purpose: the fraction is held at 1.0, while the note still shows the 150 the
    // file gave.
    f.crackFillPercent = 150;
    f.crackUnitWeight = 1.1;
    // Given out of order, with two points at x = 3. The result is sorted by x and then by y, so
    // (3, 3) comes before (3, 5).
    f.crackLine = {{3, 5}, {2, 4}, {3, 3}};
    f.anchors = {{10, 1, 2, 3, 4, 5}};
    f.minDepth = 0.5;
    f.anisotropicSoilCount = 2;
    f.nonCircularPointCount = 3;
    f.strengthModel = 1;
    f.theory = 2;
    const TvdSection s = tvdToSection(f);
    // 1.02 x 9.807 = 10.00314, which the tolerance accepts as the 10.003 shown in the notes.
    EXPECT_NEAR(s.gammaW, 10.003, 5e-4);
    ASSERT_EQ(s.liveLoads.size(), 3u);
    EXPECT_DOUBLE_EQ(s.liveLoads[0].xStart, 2.0);
    EXPECT_DOUBLE_EQ(s.liveLoads[0].xEnd, 6.0);
    // 1.5 t/m2 x 9.80665 = 14.709975 kPa.
    EXPECT_NEAR(s.liveLoads[0].q, 14.709975, 1e-12);
    EXPECT_TRUE(s.seismicOn);
    EXPECT_DOUBLE_EQ(s.kh, 0.15);
    EXPECT_EQ(s.crackLine, (std::vector<XY>{{2, 4}, {3, 3}, {3, 5}}));
    EXPECT_DOUBLE_EQ(s.crackWaterFraction, 1.0);
    EXPECT_DOUBLE_EQ(s.minDepth, 0.5);
    EXPECT_EQ(s.notes, (std::vector<std::string>{
                           "the unit weight of water in the file is 1.020 t/m3; imported as 10.003 kN/m3 (1.020 x "
                           "9.807)",
                           "strip load x 7.000 to 8.000 (1.000 t/m2): its ends are 0.020 m off the ground in the file; "
                           "a live load here acts on the ground",
                           "3 strip load(s) imported as live load(s), q in kPa = t/m2 x 9.80665",
                           "line load 2.000 t/m at (3.000, 5.000), angle 90.000 degrees: not imported (this program "
                           "has no line load); off in the file",
                           "seismic kh 0.150, kv 0.000 imported as they are (in both programs kv is positive downward "
                           "and kh acts out of the slope)",
                           "the tension crack imported: its line and the crack 150.000 % filled with water",
                           "the unit weight in the crack is 1.100 t/m3 in the file; this program fills the crack with "
                           "water of the project's unit weight (10.003 kN/m3)",
                           "anchor 10.000 t from (1.000, 2.000) to (3.000, 4.000), bonded length 5.000 m: not imported",
                           kSearchNote, "not imported: 2 anisotropic soil(s); the non-circular slip surface",
                           "the strength model in the file is not Mohr-Coulomb; imported as Mohr-Coulomb",
                           "the file's analysis is not circular (theory 2)", kUnitsNote}));

    // Below zero on purpose: the crack is still on, and the fraction is held at 0.0.
    f.crackFillPercent = -10;
    f.stripLoadsOn = 0;
    // Two loads instead of three, so the count in the note below must come from this file.
    f.stripLoads.resize(2);
    f.seismicOn = 0;
    // A negative minimum depth comes out as -1, whatever its size.
    f.minDepth = -2;
    const TvdSection off = tvdToSection(f);
    EXPECT_DOUBLE_EQ(off.crackWaterFraction, 0.0);
    EXPECT_TRUE(off.liveLoads.empty());
    EXPECT_FALSE(off.seismicOn);
    EXPECT_DOUBLE_EQ(off.minDepth, -1.0);
    // Only the presence of the note matters here, not its place in the list.
    EXPECT_NE(
        std::find(off.notes.begin(), off.notes.end(), "2 strip load(s) in the file, switched off there: not imported"),
        off.notes.end());
    EXPECT_NE(std::find(off.notes.begin(), off.notes.end(),
                        "seismic kh 0.150, kv 0.000 in the file, switched off there: not imported"),
              off.notes.end());
}

// The same file is converted twice, with ru by layer and then as one value. Soil 2 has the figures
// of water, so it also shows that ru rules out the water table.
TEST(TvdSection, RuComesByLayerOrAsOneValue) {
    TvdFile f = fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}, {3, {{0, 8}, {10, 8}}}},
                         {soil(1), soil(2, 0, 0, 1.0), soil(3)});
    f.poreWaterMode = 2;
    f.ruAverage = 0.25;
    f.ruMode = 1;
    f.ruValues = {{1, 0.2}, {4, 0.4}};
    const TvdSection s = tvdToSection(f);
    EXPECT_EQ(s.poreMode, 2);
    // The average is carried over even when the values by layer are in use.
    EXPECT_DOUBLE_EQ(s.ru, 0.25);
    EXPECT_EQ(s.ruByMaterial, (std::vector<std::pair<std::int32_t, double>>{{1, 0.2}}));
    EXPECT_TRUE(s.waterTable.empty()); // soil 2, water, would have made one
    const std::vector<std::string> expected{
        "ru 0.400 of line 4: no material is made from that soil, so it is not used",
        "ru by soil layer: the ru of line i is the ru of soil i, the soil above it",
        "with ru in the file, the water area is not made a water table (this program takes ru or a water table, not "
        "both)"};
    // The three notes must follow each other directly and in this order, but may stand anywhere in
    // the list.
    const auto at = std::search(s.notes.begin(), s.notes.end(), expected.begin(), expected.end());
    EXPECT_NE(at, s.notes.end());

    // The layer values are still in the file; the mode alone decides that they are not used.
    f.ruMode = 0;
    const TvdSection single = tvdToSection(f);
    EXPECT_EQ(single.poreMode, 1);
    EXPECT_TRUE(single.ruByMaterial.empty());
}

TEST(TvdSection, RefusesAFileWithoutGeometryOrWithTooManyLinePoints) {
    // Turns the outcome into text that can be compared: the message of the refusal, or a marker
    // when the conversion went through. An exception not derived from runtime_error is not caught
    // and fails the test.
    const auto refusal = [](const TvdFile &file) {
        try {
            tvdToSection(file);
        } catch (const std::runtime_error &error) {
            return std::string(error.what());
        }
        return std::string("(converted)");
    };
    EXPECT_EQ(refusal(TvdFile{}), "The file has no geometry.");
    TvdFile many;
    // One point over the limit. All of them are the same point, so the expected message also shows
    // that the count is refused before the shape of the line matters.
    many.points.assign(20001, {1, 1, 0, 0});
    EXPECT_EQ(refusal(many), "The file has 20001 points on its soil lines; at most 20000 are converted.");
}

// A value in tonnes whose product in kN passes the largest number would reach the project as a
// blank: each such value refuses the file with its name and its value.
TEST(TvdSection, RefusesAValueTooLargeToConvertIntoKilonewtons) {
    const auto refusal = [](const TvdFile &file) {
        try {
            tvdToSection(file);
        } catch (const std::runtime_error &error) {
            return std::string(error.what());
        }
        return std::string("(converted)");
    };
    // The tested soil goes under the top line, where it becomes a region and a material; soil 2
    // above only closes the model.
    const auto twoLines = [](tarvelo::TvdSoil lower) {
        return fileWith({{1, {{0, 0}, {10, 0}}}, {2, {{0, 5}, {10, 5}}}}, {lower, soil(2)});
    };
    struct Case {
        const char *what;
        TvdFile file;
        std::string message;
    };
    TvdFile water = twoLines(soil(1));
    // A double ends near 1.8e308, so 1e308 x 9.807 overflows although the value itself is still a
    // valid number.
    water.waterUnitWeight = 1e308;
    TvdFile strip = twoLines(soil(1));
    strip.stripLoadsOn = 1;
    // A negative load overflows towards minus infinity and must be refused as well.
    strip.stripLoads = {{-1e308, 2, 6, 5, 5}};
    const Case cases[] = {
        {"unit weight", twoLines(soil(1, 2.0, 30.0, 1e308)),
         "The file gives soil 1's unit weight as 1e+308 t/m3, too large a number to convert into kN; correct it in "
         "Tarvelo 2.0 and import again."},
        {"cohesion", twoLines(soil(1, 5e307)),
         "The file gives soil 1's cohesion as 5e+307 t/m2, too large a number to convert into kN; correct it in "
         "Tarvelo 2.0 and import again."},
        {"water", water,
         "The file gives the unit weight of water as 1e+308 t/m3, too large a number to convert into kN; correct it "
         "in Tarvelo 2.0 and import again."},
        {"strip load", strip,
         "The file gives a strip load's q as -1e+308 t/m2, too large a number to convert into kN; correct it in "
         "Tarvelo 2.0 and import again."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.file), c.message) << c.what;
    // The largest values that convert are taken as they are.
    EXPECT_EQ(refusal(twoLines(soil(1, 1e300, 30.0, 1e300))), "(converted)");
}

// Layered files: every line spans from the left side and the inner ones end on the line below, so
// the regions must cover the model between the lowest and the highest line exactly once.
TEST(TvdSection, RandomLayersCoverTheModelOnce) {
    // A fixed seed repeats the same trials on each run with the same standard library, so a
    // failing trial number can be followed up.
    std::mt19937 random(20261214);
    const std::vector<double> xs{0, 4, 8, 12, 16, 20};
    for (int trial = 0; trial < 40; ++trial) {
        const int count = std::uniform_int_distribution<int>(3, 6)(random);
        std::uniform_real_distribution<double> thickness(0.5, 3.0);
        std::vector<std::vector<double>> y(static_cast<std::size_t>(count));
        // Index of the last column each line reaches; at first every line spans the model.
        std::vector<std::size_t> end(static_cast<std::size_t>(count), xs.size() - 1);
        std::map<int, std::vector<XY>> lines;
        std::vector<tarvelo::TvdSoil> soils;
        for (int k = 0; k < count; ++k) {
            const auto ku = static_cast<std::size_t>(k);
            // The first and last lines stay whole, because they bound the area the regions must
            // cover. An inner line may end at index 1 to 4, which is x = 4 to 16.
            if (k > 0 && k < count - 1 && random() % 2 == 0)
                end[ku] = 1 + random() % (xs.size() - 2);
            // Columns past a line's end stay NAN, so using one by mistake spoils the result
            // instead of passing as a height.
            y[ku].assign(xs.size(), NAN);
            for (std::size_t i = 0; i <= end[ku]; ++i) {
                double below = -1.0;
                // Finds the highest earlier line that is present in this column, skipping those
                // that have already ended. The first line spans the model, so for k above 0 one is
                // always found.
                for (int j = k - 1; j >= 0 && k > 0; --j) {
                    if (i <= end[static_cast<std::size_t>(j)]) {
                        below = y[static_cast<std::size_t>(j)][i];
                        break;
                    }
                }
                // The first line lies near 0; an ending line closes on the line below.
                y[ku][i] = k == 0                                      ? thickness(random) - 1.0
                           : (i == end[ku] && end[ku] + 1 < xs.size()) ? below
                                                                       : below + thickness(random);
                lines[k + 1].push_back({xs[i], y[ku][i]});
            }
            // Phi starts at 20, so soil 1 is not taken for water although its c is 0.
            soils.push_back(soil(k + 1, k, 20 + k, 1.7 + 0.1 * k));
        }
        const TvdSection s = tvdToSection(fileWith(lines, soils));
        double expected = 0.0;
        // Trapezoids between the first and the last line: with heights 3 and 5 at the two sides of
        // a 4 wide column, the area is 4 x (3 + 5) / 2 = 16.
        for (std::size_t i = 0; i + 1 < xs.size(); ++i)
            expected +=
                (xs[i + 1] - xs[i]) * ((y.back()[i] - y.front()[i]) + (y.back()[i + 1] - y.front()[i + 1])) / 2.0;
        double total = 0.0;
        for (const auto &region : s.regions) {
            const double a = area(outline(s, region));
            // Each outline must run counter-clockwise; a negative area could otherwise cancel an
            // overlap in the total.
            EXPECT_GT(a, 0.0);
            total += a;
        }
        EXPECT_NEAR(total, expected, 1e-6) << "trial " << trial;
        // The total alone could hide a gap balanced by an overlap, so random points are checked
        // one by one.
        for (int probe = 0; probe < 30; ++probe) {
            const double x = std::uniform_real_distribution<double>(0.1, 19.9)(random);
            // The columns are 4 apart: x = 9 gives i = 2 and f = (9 - 8) / 4 = 0.25. With x at
            // most 19.9, i stays at 4 or less and column i + 1 exists.
            const std::size_t i = static_cast<std::size_t>(x / 4.0);
            const double f = (x - xs[i]) / 4.0;
            const auto at = [&](std::size_t k) { return y[k][i] + f * (y[k][i + 1] - y[k][i]); };
            // The soil is the line right under the point, among the lines present there.
            std::vector<std::pair<double, int>> present;
            for (std::size_t k = 0; k < y.size(); ++k) {
                // A line counts only if it covers the whole column, that is, both of its ends have
                // a height.
                if (i + 1 <= end[k])
                    present.push_back({at(k), static_cast<int>(k) + 1});
            }
            const double yp =
                std::uniform_real_distribution<double>(present.front().first, present.back().first)(random);
            int expectedSoil = 0;
            double nearest = 1e9;
            // The lines stand here in rising height, so the last one below the point is the
            // nearest below it.
            for (const auto &[height, line] : present) {
                nearest = std::min(nearest, std::fabs(height - yp));
                if (height < yp)
                    expectedSoil = line;
            }
            // This close to a line, rounding could put the point on either side, so it is not
            // judged.
            if (nearest < 1e-3)
                continue;
            // Counted separately because soilAt returns the last match and would not show that two
            // regions overlap.
            int holding = 0;
            for (const auto &region : s.regions)
                holding += inside({x, yp}, outline(s, region)) ? 1 : 0;
            EXPECT_EQ(holding, 1) << "trial " << trial << " at " << x << ", " << yp;
            EXPECT_EQ(soilAt(s, {x, yp}), expectedSoil) << "trial " << trial << " at " << x << ", " << yp;
        }
    }
}

TEST(TvdSection, ALensInsideALaterSoilIsFoundAtItsCentre) {
    // Line 3 runs along the base, climbs back to the lens and arches over it, so soil 3 lies both
    // under and over the lens of soil 1: the lens is a hole in soil 3.
    const TvdFile f =
        fileWith({{3, {{0, 0}, {20, 0}, {12, 5}, {10, 6}, {8, 5}}}, {1, {{8, 5}, {12, 5}}}, {4, {{0, 10}, {20, 10}}}},
                 {soil(1, 5, 35, 2.0), soil(3), soil(4)});
    const TvdSection s = tvdToSection(f);
    ASSERT_EQ(s.regions.size(), 2u);
    EXPECT_EQ(s.regions[0].materialId, 3);
    // The lens must come after soil 3: the region of soil 3 covers the hole too, so only the later
    // place gives the lens its own soil.
    EXPECT_EQ(s.regions[1].materialId, 1);
    EXPECT_EQ(soilAt(s, {10, 5.4}), 1);
    // Points under, over and to both sides of the lens, all within soil 3.
    for (const XY &p : {XY{2, 2}, XY{10, 2}, XY{10, 8}, XY{18, 9}})
        EXPECT_EQ(soilAt(s, p), 3);
    EXPECT_EQ(s.notes.front(), "soil 3 encloses another area (a hole in it): the hole's edge is not a region; check "
                               "the soil there");
    EXPECT_EQ(s.materials.size(), 2u);
}

} // namespace

namespace {

// The fixture the import screenshots use: three soils, the lens of soil 1 inside soil 3, a water
// line, a strip load on the ground and seismic coefficients.
TEST(TvdSection, TheBankFixtureKeepsItsLensWaterAndLoad) {
    // The path is joined to the TARVELO_TEST_DATA string when compiling. This test reads a real
    // file, so it covers the parser and the conversion together.
    const TvdSection s = tvdToSection(tarvelo::parseTvdFile(TARVELO_TEST_DATA "/import/bank.tvd"));
    ASSERT_EQ(s.regions.size(), 3u);
    EXPECT_EQ(soilAt(s, {10, 5.4}), 1);
    EXPECT_EQ(soilAt(s, {3, 3}), 3);
    EXPECT_EQ(soilAt(s, {15, 11}), 4);
    EXPECT_EQ(s.waterTable.size(), 2u);
    ASSERT_EQ(s.liveLoads.size(), 1u);
    EXPECT_TRUE(s.seismicOn);
    // The load stands on the ground: no note says it is off it.
    for (const std::string &note : s.notes)
        EXPECT_EQ(note.find("off the ground"), std::string::npos) << note;
}

} // namespace
