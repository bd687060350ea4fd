// The geometry of a DXF import: merging vertices into section points, regions from closed shapes and
// from the faces of loose lines, their layers, the notes and the snapping of coordinates.
#include "import/DxfImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using slope_stability::Region;
using slope_stability::RegionPoint;
using tarvelo::DxfEntity;
using tarvelo::DxfImportInput;
using tarvelo::DxfImportResult;
using tarvelo::DxfPoint;

namespace {

DxfEntity line(DxfPoint a, DxfPoint b, const std::string &layer = "") {
    return {"LINE", layer, {a, b}, false};
}

DxfEntity polyline(std::vector<DxfPoint> points, bool closed, const std::string &layer = "") {
    return {"LWPOLYLINE", layer, std::move(points), closed};
}

// The four sides of the rectangle (x0, y0) - (x1, y1) as separate LINEs.
std::vector<DxfEntity> rectangleLines(double x0, double y0, double x1, double y1, const std::string &bottom = "",
                                      const std::string &others = "") {
    return {line({x0, y0}, {x1, y0}, bottom), line({x1, y0}, {x1, y1}, others), line({x1, y1}, {x0, y1}, others),
            line({x0, y1}, {x0, y0}, others)};
}

DxfImportInput input(std::vector<DxfEntity> entities, double d, bool pointsOnly = false) {
    DxfImportInput in;
    in.entities = std::move(entities);
    in.options.mergeDistance = d;
    in.options.pointsOnly = pointsOnly;
    return in;
}

bool hasNoteStarting(const DxfImportResult &result, const std::string &start) {
    return std::any_of(result.notes.begin(), result.notes.end(),
                       [&](const std::string &note) { return note.rfind(start, 0) == 0; });
}

const std::string aloneNote = "point(s) ended up on no region";

TEST(DxfImportGeometry, MergeZeroKeepsEveryVertexAndMergingJoinsTheCorners) {
    DxfImportResult verbatim = tarvelo::dxfImportGeometry(input(rectangleLines(0, 0, 4, 3), 0.0));
    EXPECT_EQ(verbatim.points.size(), 8u);
    EXPECT_TRUE(verbatim.regions.empty());
    EXPECT_EQ(verbatim.notes,
              (std::vector<std::string>{"8 point(s) ended up on no region: usually a dimension line, a leader or a "
                                        "stray line, but check that no soil boundary is among them.",
                                        "4 line(s) form the edge of no region, for the same reasons."}));

    DxfImportResult merged = tarvelo::dxfImportGeometry(input(rectangleLines(0, 0, 4, 3), 0.05));
    EXPECT_EQ(merged.points.size(), 4u);
    ASSERT_EQ(merged.regions.size(), 1u);
    EXPECT_EQ(merged.faceCount, 1);
    EXPECT_EQ(merged.closedCount, 0);
    const Region &region = merged.regions[0];
    EXPECT_EQ(region.id, 1);
    EXPECT_EQ(region.unit_weight, 18.0);
    EXPECT_EQ(region.c, 10.0);
    EXPECT_EQ(region.phi_deg, 25.0);
    EXPECT_TRUE(region.pore_pressure_acts);
    EXPECT_FALSE(region.ru.has_value());
    // Counter-clockwise corners: (0,0), (4,0), (4,3), (0,3) from whichever the face starts at.
    std::vector<int> corners = region.point_ids;
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
    EXPECT_EQ(corners, (std::vector<int>{1, 2, 3, 4}));
}

TEST(DxfImportGeometry, ClosedShapesAndWhatCountsAsOne) {
    struct Case {
        const char *name;
        DxfEntity entity;
        int closedRegions;
        std::size_t points;
    };
    const Case cases[] = {
        {"closed flag", polyline({{0, 0}, {4, 0}, {4, 3}}, true), 1, 3},
        {"last vertex within d of the first", polyline({{0, 0}, {4, 0}, {4, 3}, {0.03, 0.02}}, false), 1, 3},
        {"closed flag on two vertices is a loose line", polyline({{0, 0}, {4, 0}}, true), 0, 2},
        {"every vertex merged into one point", polyline({{0, 0}, {0.01, 0}, {0.02, 0.01}}, true), 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DxfImportResult result = tarvelo::dxfImportGeometry(input({c.entity}, 0.05));
        EXPECT_EQ(result.closedCount, c.closedRegions);
        EXPECT_EQ(static_cast<int>(result.regions.size()), c.closedRegions);
        EXPECT_EQ(result.points.size(), c.points);
        // A drawing of closed shapes leaves no point off a region; a loose line leaves its two.
        EXPECT_EQ(hasNoteStarting(result, std::to_string(c.points) + " " + aloneNote), c.closedRegions == 0);
    }
    // As a loose line, the closed polyline of two vertices closes a triangle with two LINEs.
    const DxfImportResult triangle = tarvelo::dxfImportGeometry(
        input({polyline({{0, 0}, {4, 0}}, true), line({4, 0}, {4, 3}), line({4, 3}, {0, 0})}, 0.05));
    EXPECT_EQ(triangle.closedCount, 0);
    EXPECT_EQ(triangle.faceCount, 1);
}

TEST(DxfImportGeometry, AVertexTakesTheFirstPointWithinReachAndNewPointsTheSmallestFreeIds) {
    // The vertex is within reach of both points and nearer to 3; the points themselves are too far
    // apart to snap onto one spot.
    DxfImportInput in = input({polyline({{0.035, 0}, {5, 0}, {5, 5}}, true)}, 0.05);
    in.points = {{7, 0.0, 0.0}, {3, 0.06, 0.0}};
    const DxfImportResult result = tarvelo::dxfImportGeometry(in);
    ASSERT_EQ(result.regions.size(), 1u);
    EXPECT_EQ(result.regions[0].point_ids, (std::vector<int>{7, 1, 2}));
    ASSERT_EQ(result.points.size(), 4u);
    EXPECT_EQ(result.points[0].id, 7);
    EXPECT_EQ(result.points[1].id, 3);
    EXPECT_EQ(result.points[2].id, 1);
    EXPECT_EQ(result.points[3].id, 2);
    EXPECT_EQ(result.newPointCount(in), 2u);
}

// The x values of a drawing of short vertical LINEs (far apart in y, so that no two vertices merge)
// after the import, one per line.
std::vector<double> snappedXs(const std::vector<double> &xs, double d, const std::vector<RegionPoint> &section = {}) {
    std::vector<DxfEntity> lines;
    for (std::size_t i = 0; i < xs.size(); ++i)
        lines.push_back(line({xs[i], 100.0 + 10.0 * static_cast<double>(i)}, {xs[i], 105.0 + 10.0 * i}));
    DxfImportInput in = input(lines, d);
    in.points = section;
    const DxfImportResult result = tarvelo::dxfImportGeometry(in);
    std::vector<double> out;
    for (std::size_t i = 0; i < xs.size(); ++i)
        out.push_back(result.points[section.size() + 2 * i].x);
    return out;
}

TEST(DxfImportGeometry, SnappingGathersRunsNoWiderThanTheMergeDistance) {
    struct Case {
        const char *name;
        std::vector<double> xs;
        std::vector<RegionPoint> section;
        std::vector<double> expected;
    };
    std::vector<double> chain;
    for (int k = 0; k <= 10; ++k)
        chain.push_back(0.04 * k);
    const Case cases[] = {
        {"a run ends where it would grow wider than d", {0, 0.03, 0.06, 1}, {}, {0.015, 0.015, 0.06, 1}},
        {"a run exactly d wide", {0, 0.05}, {}, {0.025, 0.025}},
        // Gaps of 0.04 each: a chain of them spans 0.40, yet no run is wider than 0.05.
        {"a chain of small gaps", chain, {}, {0.02, 0.02, 0.10, 0.10, 0.18, 0.18, 0.26, 0.26, 0.34, 0.34, 0.40}},
        // The section's x values 0 and 0.05 stay; each value of the drawing takes the nearest within d.
        {"onto the section's own values", {0.02, 0.03, 0.11}, {{1, 0, 0}, {2, 0.05, 50}}, {0.0, 0.05, 0.11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> snapped = snappedXs(c.xs, 0.05, c.section);
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_NEAR(snapped[i], c.expected[i], 1e-12) << i;
            EXPECT_LE(std::fabs(snapped[i] - c.xs[i]), 0.05 + 1e-12) << i;
        }
    }
    // Merge distance 0 snaps nothing.
    EXPECT_EQ(snappedXs({0, 0.03}, 0.0), (std::vector<double>{0, 0.03}));
}

// The section's points after an import: every one still there, in its place, under its id.
void expectSectionUntouched(const DxfImportInput &in, const DxfImportResult &result) {
    ASSERT_GE(result.points.size(), in.points.size());
    for (std::size_t i = 0; i < in.points.size(); ++i) {
        EXPECT_EQ(result.points[i].id, in.points[i].id) << i;
        EXPECT_EQ(result.points[i].x, in.points[i].x) << "point " << in.points[i].id << " moved";
        EXPECT_EQ(result.points[i].y, in.points[i].y) << "point " << in.points[i].id << " moved";
    }
}

TEST(DxfImportGeometry, TheSectionsOwnPointsNeverMoveMergeOrGo) {
    // A ground line surveyed every metre at 2 %, with a 3 cm layer under it: the y values chain in
    // gaps of 0.02 and 0.03 along the whole section, which the merge distance once gathered into
    // 10 cm stairs and folded the layer away.
    std::vector<RegionPoint> ground;
    for (int k = 0; k <= 60; ++k) {
        ground.push_back({1 + 2 * k, double(k), 10.0 + 0.02 * k});
        ground.push_back({2 + 2 * k, double(k), 10.0 + 0.02 * k - 0.03});
    }
    // A survey of 103 points 4 cm apart along a 1 % slope.
    std::vector<RegionPoint> survey;
    for (int k = 0; k < 103; ++k)
        survey.push_back({k + 1, 0.04 * k, 5.0 + 0.0004 * k});
    // Two points whose axes each lie within the merge distance: once snapped onto one spot.
    const std::vector<RegionPoint> close{{1, 0, 0}, {2, 0.04, 0.04}, {3, 5, 0}, {4, 5, 5}};
    struct Case {
        const char *name;
        std::vector<RegionPoint> points;
        std::vector<Region> regions;
        std::vector<DxfEntity> entities;
        std::size_t newPoints;
    };
    const Case cases[] = {
        {"a ground line and its 3 cm layer, a line far away", ground, {}, {line({500, 0}, {600, 0})}, 2},
        {"the same, a drawing along the ground line",
         ground,
         {},
         {polyline({{0.01, 10.01}, {30.02, 10.6}, {60.03, 11.21}}, false), line({0, 0}, {60, 0})},
         2},
        {"a survey 4 cm apart, a line far away", survey, {}, {line({-100, -100}, {-90, -100})}, 2},
        {"a survey 4 cm apart, a line across it", survey, {}, {line({2, 0}, {2.01, 9})}, 2},
        {"points close on each axis, in regions",
         close,
         {Region{1, {1, 3, 4}, 19, 5, 30, true, {}}, Region{2, {2, 3, 4}, 19, 5, 30, true, {}}},
         {polyline({{20, 0}, {30, 0}, {30, 5}}, true)},
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DxfImportInput in = input(c.entities, 0.05);
        in.points = c.points;
        in.regions = c.regions;
        const DxfImportResult result = tarvelo::dxfImportGeometry(in);
        EXPECT_TRUE(result.refusal.empty());
        expectSectionUntouched(in, result);
        EXPECT_EQ(result.points.size(), c.points.size() + c.newPoints);
        EXPECT_EQ(result.newPointCount(in), c.newPoints);
        for (const std::string &note : result.notes)
            EXPECT_EQ(note.find("before the import"), std::string::npos) << note;
    }
}

TEST(DxfImportGeometry, ADrawingVertexNearASectionPointBecomesThatPointAndOthersSnapOntoIt) {
    // The triangle's first vertex is within reach of point 7, so it is point 7; its second lies
    // 0.04 from point 3 on each axis (0.057 away, out of reach): it snaps onto point 3's spot and
    // becomes point 3 too, as the section's point stays where it is.
    DxfImportInput in = input({polyline({{0.02, 0.01}, {10.04, 0.04}, {5, 8}}, true)}, 0.05);
    in.points = {{7, 0, 0}, {3, 10, 0}};
    const DxfImportResult result = tarvelo::dxfImportGeometry(in);
    expectSectionUntouched(in, result);
    ASSERT_EQ(result.regions.size(), 1u);
    EXPECT_EQ(result.regions[0].point_ids, (std::vector<int>{7, 3, 2}));
    ASSERT_EQ(result.points.size(), 3u);
    EXPECT_EQ(result.points[2].id, 2);
    EXPECT_EQ(result.newPointCount(in), 1u);
}

TEST(DxfImportGeometry, PointsOnExistingRegionsAreNotAlone) {
    DxfImportInput in = input({line({20, 0}, {30, 0})}, 0.05);
    in.points = {{1, 0, 0}, {2, 10, 0}, {3, 10.02, 5}, {4, 0.01, 5}, {5, 50, 50}};
    in.regions = {Region{1, {1, 2, 3, 4}, 19, 5, 30, true, {}}};
    const DxfImportResult result = tarvelo::dxfImportGeometry(in);
    expectSectionUntouched(in, result);
    // Point 5 and the line's two points are on no region; the four corners of region 1 are.
    EXPECT_TRUE(hasNoteStarting(result, "3 " + aloneNote));
}

TEST(DxfImportGeometry, PointsOnlyMakesNoFaceAndSaysSo) {
    const DxfImportResult result = tarvelo::dxfImportGeometry(input(rectangleLines(0, 0, 4, 3, "A", "A"), 0.05, true));
    EXPECT_TRUE(result.regions.empty());
    EXPECT_EQ(result.points.size(), 4u);
    ASSERT_FALSE(result.notes.empty());
    EXPECT_EQ(result.notes[0], "Regions were NOT worked out from loose lines, as asked. Only shapes the drawing "
                               "itself closes became regions.");
    EXPECT_FALSE(hasNoteStarting(result, "4 line(s)")); // no assembly, no stray edges either
}

TEST(DxfImportGeometry, ARegionInsideAnotherComesAfterItWithItsIdAndLayer) {
    // A 10 x 10 square of loose lines (bottom on CLAY) around a closed lens; the lens is made first,
    // then reordered after the face that contains it. One region exists already.
    std::vector<DxfEntity> entities{polyline({{2, 2}, {4, 2}, {4, 3}, {2, 3}}, true, "LENS")};
    for (const DxfEntity &e : rectangleLines(0, 0, 10, 10, "CLAY", "SAND"))
        entities.push_back(e);
    DxfImportInput in = input(entities, 0.05);
    in.points = {{1, 50, 50}, {2, 60, 50}, {3, 60, 60}};
    in.regions = {Region{1, {1, 2, 3}, 19, 5, 30, true, {}}};
    const DxfImportResult result = tarvelo::dxfImportGeometry(in);
    ASSERT_EQ(result.regions.size(), 2u);
    EXPECT_EQ(result.closedCount, 1);
    EXPECT_EQ(result.faceCount, 1);
    EXPECT_EQ(result.regions[0].id, 3); // the face
    EXPECT_EQ(result.regions[0].point_ids.size(), 4u);
    EXPECT_EQ(result.regions[1].id, 2); // the lens
    EXPECT_EQ(result.regionLayers, (std::map<int, std::string>{{1, "CLAY"}}));
}

TEST(DxfImportGeometry, FacesAreNamedByTheirBaseLayerOrSaidToHaveNone) {
    const DxfImportResult named = tarvelo::dxfImportGeometry(input(rectangleLines(0, 0, 10, 2, "Clay", "Sand"), 0.05));
    EXPECT_EQ(named.regionLayers, (std::map<int, std::string>{{0, "Clay"}}));
    EXPECT_FALSE(hasNoteStarting(named, "1 region(s) sit on a line with no drawing layer"));

    const DxfImportResult unnamed = tarvelo::dxfImportGeometry(input(rectangleLines(0, 0, 10, 2), 0.05));
    EXPECT_TRUE(unnamed.regionLayers.empty());
    EXPECT_TRUE(hasNoteStarting(unnamed, "1 region(s) sit on a line with no drawing layer to name them, so no soil "
                                         "was suggested for them. Set those in the Regions table."));
}

TEST(DxfImportGeometry, CrossingsAndSliversAreNoted) {
    // A 100 x 1 strip of loose lines cut at x = 1 by a line overshooting both long sides by 0.5 m.
    std::vector<DxfEntity> entities = rectangleLines(0, 0, 100, 1, "A", "A");
    entities.push_back(line({1, -0.5}, {1, 1.5}, "A"));
    const DxfImportResult result = tarvelo::dxfImportGeometry(input(entities, 0.05));
    EXPECT_EQ(result.pointsAddedAtCrossings, 2u);
    EXPECT_EQ(result.points.size(), 8u);
    EXPECT_EQ(result.faceCount, 2);
    EXPECT_EQ(result.notes,
              (std::vector<std::string>{
                  "2 point(s) were added where a line ended part way along another line. CAD does not put a vertex "
                  "there, and a region cannot be formed without one.",
                  "2 point(s) ended up on no region: usually a dimension line, a leader or a stray line, but check "
                  "that no soil boundary is among them.",
                  "2 line(s) form the edge of no region, for the same reasons.",
                  "A region of only 1.000 m2 (1.00% of the section) was formed. A thin soil layer looks exactly like "
                  "the sliver two nearly-coincident lines leave behind; worth confirming which this is."}));
    // Largest first.
    EXPECT_EQ(result.regions[0].point_ids.size(), 4u);
    EXPECT_EQ(result.regionLayers, (std::map<int, std::string>{{0, "A"}, {1, "A"}}));
}

TEST(DxfImportGeometry, ManySliversAreCountedInOneNoteAndWaterAndSplitLayersThatCutSoilsAreNamed) {
    // A 100 x 1 strip cut at x = 1, 2, 3 and 4: four faces of 1 % of the section, and one of 96 %.
    std::vector<DxfEntity> entities = rectangleLines(0, 0, 100, 1, "A", "A");
    const char *cutters[] = {"Water table", "SPLIT-1", "B", "Water table"};
    for (int k = 1; k <= 4; ++k)
        entities.push_back(line({double(k), 0}, {double(k), 1}, cutters[k - 1]));
    const DxfImportResult result = tarvelo::dxfImportGeometry(input(entities, 0.05));
    EXPECT_EQ(result.faceCount, 5);
    EXPECT_FALSE(hasNoteStarting(result, "A region of only"));
    EXPECT_TRUE(hasNoteStarting(result, "4 regions of only 1.000 to 1.000 m2 (1.00% to 1.00% of the section) were "
                                        "formed. A thin soil layer looks exactly like the sliver two nearly-coincident "
                                        "lines leave behind; worth confirming which each is."));
    EXPECT_TRUE(hasNoteStarting(result, "The lines of drawing layer(s) SPLIT-1, Water table were taken as soil "
                                        "boundaries like every other line, so they cut the soils into separate "
                                        "regions. If one is a water level or a line to split along, undo, untick its "
                                        "layer and add it as such (a water table on the Water page, or Split region "
                                        "by DXF line)."));
    // Three slivers are still each a line of their own; no such layer, no such note.
    entities.resize(7);
    entities[4].layer = entities[5].layer = entities[6].layer = "A";
    const DxfImportResult fewer = tarvelo::dxfImportGeometry(input(entities, 0.05));
    EXPECT_EQ(std::count_if(fewer.notes.begin(), fewer.notes.end(),
                            [](const std::string &note) { return note.rfind("A region of only 1.000 m2", 0) == 0; }),
              3);
    EXPECT_FALSE(hasNoteStarting(fewer, "The lines of drawing layer(s)"));
}

// n LINEs each way, each overshooting the others by a metre: n^2 crossings and (n - 1)^2 cells.
std::vector<DxfEntity> grid(int n) {
    std::vector<DxfEntity> lines;
    for (int i = 0; i < n; ++i) {
        lines.push_back(line({double(i), -1.0}, {double(i), double(n)}, "GRID"));
        lines.push_back(line({-1.0, double(i)}, {double(n), double(i)}, "GRID"));
    }
    return lines;
}

TEST(DxfImportGeometry, CrossingsAndRegionsBeyondTheCapsAreRefusedBeforeAnyIsMade) {
    std::vector<DxfEntity> squares;
    for (int i = 0; i < 1001; ++i)
        squares.push_back(polyline({{3.0 * i, 0}, {3.0 * i + 1, 0}, {3.0 * i + 1, 1}}, true));
    struct Case {
        const char *name;
        std::vector<DxfEntity> entities;
        bool pointsOnly;
        std::string refusal;
        std::size_t regions;
    };
    // The same lines on two layers: only then is there a layer to untick.
    auto twoLayers = [](std::vector<DxfEntity> entities) {
        for (std::size_t i = 0; i < entities.size(); i += 2)
            entities[i].layer = "HATCH";
        return entities;
    };
    const std::string crossing = " cross each other more than 2000 times, which is a grid or hatching rather than a "
                                 "section, and too many to work regions out from. ";
    const Case cases[] = {
        {"50 x 50 grid: 2500 crossings", grid(50), false,
         "The lines of the drawing" + crossing +
             "Import points only, or remove what is not the section in the CAD program.",
         0},
        {"the same grid on two layers", twoLayers(grid(50)), false,
         "The lines of the chosen layers" + crossing +
             "Untick the layers that are not the section, or import points "
             "only.",
         0},
        {"the same grid as points only", grid(50), true, "", 0},
        {"40 x 40 grid: 1600 crossings, 1521 cells", grid(40), false,
         "The drawing makes 1521 regions; at most 1000 are made at once. Remove what is not the section in the CAD "
         "program and import again.",
         0},
        {"the same grid on two layers", twoLayers(grid(40)), false,
         "The chosen layers make 1521 regions; at most 1000 are made at once. Untick the layers that are not the "
         "section.",
         0},
        {"30 x 30 grid: 841 cells", grid(30), false, "", 841},
        {"1001 closed shapes", squares, true,
         "The drawing makes 1001 regions; at most 1000 are made at once. Remove what is not the section in the CAD "
         "program and import again.",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DxfImportInput in = input(c.entities, 0.05, c.pointsOnly);
        in.points = {{4, -50, -50}};
        const DxfImportResult result = tarvelo::dxfImportGeometry(in);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.regions.size(), c.regions);
        if (!c.refusal.empty()) {
            // Nothing to apply: the section's own points, unchanged.
            ASSERT_EQ(result.points.size(), 1u);
            EXPECT_EQ(result.points[0].id, 4);
            EXPECT_TRUE(result.notes.empty());
        }
    }
}

TEST(DxfImportGeometry, ALineEndingLooseInsideARegionIsLeftOutOfItsOutlineAndNoted) {
    // A 10 x 4 rectangle whose bottom line overshoots its right corner by 2 m into nothing, and a
    // two-segment line hanging from the top into the face.
    std::vector<DxfEntity> entities{line({0, 0}, {12, 0}, "A"), line({10, 0}, {10, 4}, "A"), line({10, 4}, {0, 4}, "A"),
                                    line({0, 4}, {0, 0}, "A"), polyline({{5, 4}, {5, 2}, {6, 1}}, false, "A")};
    const DxfImportResult result = tarvelo::dxfImportGeometry(input(entities, 0.05));
    ASSERT_EQ(result.regions.size(), 1u);
    const std::vector<int> &corners = result.regions[0].point_ids;
    EXPECT_EQ(corners.size(), 5u); // four corners and the point (5, 4) the line hangs from
    EXPECT_EQ(std::set<int>(corners.begin(), corners.end()).size(), corners.size()) << "a corner visited twice";
    EXPECT_TRUE(hasNoteStarting(result, "2 line(s) end loose inside a region (drawn past a corner, or left over) and "
                                        "were left out of its outline; check that none is a soil boundary that "
                                        "stops short of another line."));
    // The overshoot is the edge of no region, as before; the hanging line's two points are on none now.
    EXPECT_TRUE(hasNoteStarting(result, "1 line(s) form the edge of no region"));
    EXPECT_TRUE(hasNoteStarting(result, "3 " + aloneNote));
}

TEST(DxfImportGeometry, ASlopeIsNamedByTheDippingLineItSitsOnNotByTheSectionsShortEdge) {
    // The section's outline on OUTLINE: bottom y = 0, left edge to y = 10, ground falling to y = 4 at
    // x = 20, right edge down. The CLAY/SAND boundary, on CLAY, dips from (0, 8) to (20, 3): the upper
    // face sits on it, while its lowest side is the 1 m of right edge between y = 3 and y = 4.
    const std::vector<DxfEntity> entities{line({0, 0}, {20, 0}, "OUTLINE"), line({20, 0}, {20, 4}, "OUTLINE"),
                                          line({20, 4}, {0, 10}, "OUTLINE"), line({0, 10}, {0, 0}, "OUTLINE"),
                                          line({0, 8}, {20, 3}, "CLAY")};
    const DxfImportResult result = tarvelo::dxfImportGeometry(input(entities, 0.05));
    ASSERT_EQ(result.faceCount, 2);
    // Largest first: the SAND face below (on the outline's bottom), then the CLAY face above.
    EXPECT_EQ(result.regionLayers, (std::map<int, std::string>{{0, "OUTLINE"}, {1, "CLAY"}}));
}

TEST(DxfImportGeometry, LayerHelpers) {
    const std::vector<DxfEntity> entities{line({0, 0}, {1, 0}, "b"), line({0, 1}, {1, 1}, ""),
                                          polyline({{0, 2}, {1, 2}, {2, 2}}, false, "B"), line({0, 3}, {1, 3}, "b")};
    EXPECT_EQ(tarvelo::dxfLayerNames(entities), (std::vector<std::string>{"", "B", "b"}));
    std::size_t skipped = 0;
    const std::vector<DxfEntity> kept = tarvelo::dxfKeepLayers(entities, {"b", ""}, &skipped);
    EXPECT_EQ(skipped, 1u);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].layer, "");
    EXPECT_EQ(tarvelo::dxfVertexCount(entities), 9u);
}

// What every import must leave: one point per spot, and outlines of at least three distinct corners
// that all exist, with no side of zero length (a corner repeated next to itself or at the end).
void expectSoundSection(const DxfImportResult &result, const std::vector<Region> &existing = {}) {
    std::set<std::pair<double, double>> spots;
    std::set<int> ids;
    for (const RegionPoint &p : result.points) {
        EXPECT_TRUE(spots.insert({p.x, p.y}).second) << "two points at (" << p.x << ", " << p.y << ")";
        ids.insert(p.id);
    }
    std::vector<std::vector<int>> outlines;
    for (const Region &region : existing)
        outlines.push_back(region.point_ids);
    for (const Region &region : result.regions)
        outlines.push_back(region.point_ids);
    for (const std::vector<int> &corners : outlines) {
        EXPECT_GE(std::set<int>(corners.begin(), corners.end()).size(), 3u);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            EXPECT_TRUE(ids.count(corners[k])) << "corner " << corners[k] << " is no point";
            EXPECT_NE(corners[k], corners[(k + 1) % corners.size()]) << "a side of zero length";
        }
    }
}

TEST(DxfImportGeometry, PointsThatSnapOntoOneSpotBecomeOnePoint) {
    // Corners (4, 3) and (4.04, 3.04) are 0.057 apart, so not merged, yet each axis snaps them
    // together onto (4.02, 3.02).
    auto joined = [](std::vector<DxfEntity> a, const std::vector<DxfEntity> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char *name;
        std::vector<DxfEntity> entities;
        std::size_t points;
        std::vector<std::size_t> cornerCounts; // per region, in result order
    };
    const Case cases[] = {
        {"two closed shapes meeting at a corner",
         {polyline({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true),
          polyline({{4.04, 3.04}, {8, 3.04}, {8, 6}, {4.04, 6}}, true)},
         7,
         {4, 4}},
        {"the same as loose lines",
         joined(rectangleLines(0, 0, 4, 3, "A", "A"), rectangleLines(4.04, 3.04, 8, 6, "B", "B")),
         7,
         {4, 4}},
        {"one outline with a corner drawn twice",
         {polyline({{0, 0}, {4, 0}, {4, 3}, {4.04, 3.04}, {0, 3}}, true)},
         4,
         {4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DxfImportResult result = tarvelo::dxfImportGeometry(input(c.entities, 0.05));
        expectSoundSection(result);
        EXPECT_EQ(result.points.size(), c.points);
        std::vector<std::size_t> counts;
        for (const Region &region : result.regions)
            counts.push_back(region.point_ids.size());
        EXPECT_EQ(counts, c.cornerCounts);
        // The shared corner keeps the lower of its two ids, and every region names it.
        const auto shared = std::find_if(result.points.begin(), result.points.end(), [](const RegionPoint &p) {
            return std::fabs(p.x - 4.02) < 1e-12 && std::fabs(p.y - 3.02) < 1e-12;
        });
        ASSERT_NE(shared, result.points.end());
        EXPECT_EQ(shared->id, 3);
        for (const Region &region : result.regions)
            EXPECT_EQ(std::count(region.point_ids.begin(), region.point_ids.end(), 3), 1);
        // None of them was in the section before, so nothing is said about the user's points.
        EXPECT_FALSE(hasNoteStarting(result, "1 point(s) that were in the section"));
    }
}

TEST(DxfImportGeometry, AShapeLeftWithUnderThreeCornersIsLeftOutAndSaidSo) {
    // A closed triangle whose two corners (1, 0) and (1.04, 0.04) snap onto one spot, beside a square.
    const std::vector<DxfEntity> entities{polyline({{0, 0}, {1, 0}, {1.04, 0.04}}, true),
                                          polyline({{5, 0}, {8, 0}, {8, 3}, {5, 3}}, true, "SAND")};
    const DxfImportResult result = tarvelo::dxfImportGeometry(input(entities, 0.05));
    expectSoundSection(result);
    ASSERT_EQ(result.regions.size(), 1u);
    EXPECT_EQ(result.closedCount, 1);
    EXPECT_EQ(result.regions[0].point_ids.size(), 4u);
    EXPECT_TRUE(hasNoteStarting(result, "1 shape(s) of the drawing were left out"));
    // The triangle's two points are on no region now.
    EXPECT_TRUE(hasNoteStarting(result, "2 " + aloneNote));
}

} // namespace
