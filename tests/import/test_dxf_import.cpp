// The geometry of a DXF import: merging vertices into section points (in the plane, by at most the
// merge distance), regions from closed shapes and from the faces of loose lines, their layers and
// the notes.
#include "import/DxfImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// The note counts the drawing's points on no region: the corners of regions the user had, or of
// regions the drawing closed, are not alone, and a loose point the user had is not the drawing's.
TEST(DxfImportGeometry, OnlyTheDrawingsPointsOnNoRegionAreNoted) {
    struct Case {
        const char *name;
        std::vector<DxfEntity> entities;
        std::string note; // empty: no note of points on no region
    };
    const Case cases[] = {
        {"a loose line", {line({20, 0}, {30, 0})}, "2 " + aloneNote},
        {"a loose line ending on the user's loose point", {line({20, 0}, {50.01, 50})}, "2 " + aloneNote},
        {"a loose line ending on a corner of the user's region", {line({20, 0}, {10.01, 0})}, "1 " + aloneNote},
        {"a closed shape", {polyline({{20, 0}, {30, 0}, {30, 5}}, true)}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DxfImportInput in = input(c.entities, 0.05);
        // Point 5 is the user's, on no region.
        in.points = {{1, 0, 0}, {2, 10, 0}, {3, 10.02, 5}, {4, 0.01, 5}, {5, 50, 50}};
        in.regions = {Region{1, {1, 2, 3, 4}, 19, 5, 30, true, {}}};
        const DxfImportResult result = tarvelo::dxfImportGeometry(in);
        expectSectionUntouched(in, result);
        const bool any = std::any_of(result.notes.begin(), result.notes.end(),
                                     [](const std::string &note) { return note.find(aloneNote) != std::string::npos; });
        EXPECT_EQ(any, !c.note.empty());
        if (!c.note.empty()) {
            EXPECT_TRUE(hasNoteStarting(result, c.note));
        }
    }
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

// A title block drawn beyond every section's reach, on a layer of its own: keeping the layer refuses
// the import, naming the layer, the entity and its line; leaving it out imports the section, and the
// notes name what was left out with it.
TEST(DxfImportGeometry, ALineOutOfReachRefusesOnlyTheImportThatKeepsItsLayer) {
    tarvelo::DxfReadReport report;
    const std::vector<DxfEntity> read = tarvelo::parseDxfFile(TARVELO_TEST_DATA "/import/title_block_far.dxf", &report);
    ASSERT_EQ(report.refusal, "");
    ASSERT_EQ(tarvelo::dxfLayerNames(read), (std::vector<std::string>{"CLAY_TOP", "SOIL", "TITLE"}));
    const std::string named = "The LINE on layer \"TITLE\" at line 104 of the file has the coordinate \"1.0E+9\" "
                              "(group 10, line 108)";
    struct Case {
        const char *name;
        std::set<std::string> kept;
        std::string refusal;
        std::vector<std::string> leftOutNotes;
        int regions;
    };
    const Case cases[] = {
        {"every layer kept",
         {"CLAY_TOP", "SOIL", "TITLE"},
         named + ", which is not within \u00b110000000 m: no section is that large, so the drawing is not used. "
                 "Untick layer \"TITLE\" to import the other layers, or correct it in the CAD program and import "
                 "again.",
         {},
         0},
        {"the title block left out",
         {"CLAY_TOP", "SOIL"},
         "",
         {"2 drawing entities were skipped: their layer was not selected.",
          named + ", beyond \u00b110000000 m, which no section can have; its layer was left out, so it was not "
                  "imported."},
         2},
        {"the section left out, the title block alone",
         {"TITLE"},
         named + ", which is not within \u00b110000000 m: no section is that large, so the drawing is not used. "
                 "Correct it in the CAD program and import again.",
         {"7 drawing entities were skipped: their layer was not selected."},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> leftOut;
        for (const std::string &layer : tarvelo::dxfLayerNames(read))
            if (!c.kept.count(layer))
                leftOut.insert(layer);
        const DxfImportResult result = tarvelo::dxfImportGeometry(input(tarvelo::dxfKeepLayers(read, c.kept), 0.05));
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(static_cast<int>(result.regions.size()), c.regions);
        for (const RegionPoint &p : result.points)
            EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.y)), 40.0);
        EXPECT_EQ(tarvelo::dxfLeftOutNotes(read, leftOut), c.leftOutNotes);
    }
    // Several such lines on a left-out layer: the first is named, the others counted.
    std::vector<DxfEntity> more = read;
    more.push_back(more.back());
    more.push_back(more.back());
    EXPECT_EQ(tarvelo::dxfLeftOutNotes(more, {"TITLE"}).back(),
              named + ", beyond \u00b110000000 m, which no section can have; its layer was left out, so it and 2 more "
                      "such entities of that layer were not imported.");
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

// What the merge may do to a drawing: a vertex becomes a point exactly as drawn, or the point of
// the result within the merge distance of it in the plane that it merged into. So every new point
// that is no crossing of loose lines is a drawn vertex to the bit, every drawn vertex has a point
// within d, and no two points of the result that the drawing brought lie within d of each other or
// of a point of the section (with d = 0, every vertex is a point of its own).
void expectVerticesMovedOnlyWithinReach(const DxfImportInput &in, const DxfImportResult &result) {
    const double d = in.options.mergeDistance;
    const std::size_t first = in.points.size();
    const std::size_t crossings = static_cast<std::size_t>(result.pointsAddedAtCrossings);
    ASSERT_GE(result.points.size(), first + crossings);
    const std::size_t drawnEnd = result.points.size() - crossings;
    std::vector<DxfPoint> drawn;
    for (const DxfEntity &entity : in.entities)
        drawn.insert(drawn.end(), entity.points.begin(), entity.points.end());
    for (std::size_t i = first; i < drawnEnd; ++i) {
        const RegionPoint &p = result.points[i];
        EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), DxfPoint{p.x, p.y}) != drawn.end())
            << "point " << p.id << " at (" << p.x << ", " << p.y << ") is no vertex as drawn";
        for (std::size_t k = 0; k < i && d > 0.0; ++k)
            EXPECT_GT(std::hypot(p.x - result.points[k].x, p.y - result.points[k].y), d)
                << "points " << result.points[k].id << " and " << p.id << " lie within the merge distance";
    }
    for (const DxfPoint &vertex : drawn) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const RegionPoint &p : result.points)
            nearest = std::min(nearest, std::hypot(p.x - vertex.first, p.y - vertex.second));
        EXPECT_LE(nearest, d) << "the vertex (" << vertex.first << ", " << vertex.second << ") moved further";
    }
}

std::vector<DxfPoint> newPoints(const DxfImportInput &in, const DxfImportResult &result) {
    std::vector<DxfPoint> added;
    for (std::size_t i = in.points.size(); i < result.points.size(); ++i)
        added.emplace_back(result.points[i].x, result.points[i].y);
    return added;
}

TEST(DxfImportGeometry, ADrawnVertexMovesOnlyOntoAPointWithinTheMergeDistanceInThePlane) {
    const double diagonal = 0.03 / std::sqrt(2.0); // 3 cm apart along the diagonal
    std::vector<DxfPoint> chain;                   // 4 cm apart: a merge that chained would walk it away
    for (int k = 0; k <= 10; ++k)
        chain.emplace_back(0.04 * k, 0.0);
    struct Case {
        const char *name;
        std::vector<DxfEntity> entities;
        std::vector<RegionPoint> section;
        double d;
        std::vector<DxfPoint> added; // the new points, in order, to the bit
    };
    const Case cases[] = {
        {"3 cm apart diagonally: one point",
         {line({0, 0}, {10, 0}), line({10 + diagonal, diagonal}, {10, 5})},
         {},
         0.05,
         {{0, 0}, {10, 0}, {10, 5}}},
        {"4 cm apart in x and 1 cm in y, 4.1 cm in the plane: one point",
         {line({0, 0}, {10, 0}), line({10.04, 0.01}, {10, 5})},
         {},
         0.05,
         {{0, 0}, {10, 0}, {10, 5}}},
        {"4 cm apart in x and 4 cm in y, 5.7 cm in the plane: two points, neither moved",
         {line({0, 0}, {10, 0}), line({10.04, 0.04}, {10, 5})},
         {},
         0.05,
         {{0, 0}, {10, 0}, {10.04, 0.04}, {10, 5}}},
        {"x values within d, far apart in y: nothing moves",
         {line({0, 100}, {0, 105}), line({0.03, 110}, {0.03, 115}), line({0.06, 120}, {0.06, 125})},
         {},
         0.05,
         {{0, 100}, {0, 105}, {0.03, 110}, {0.03, 115}, {0.06, 120}, {0.06, 125}}},
        {"two closed shapes with corners 5.7 cm apart stay apart",
         {polyline({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true),
          polyline({{4.04, 3.04}, {8, 3.04}, {8, 6}, {4.04, 6}}, true)},
         {},
         0.05,
         {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {4.04, 3.04}, {8, 3.04}, {8, 6}, {4.04, 6}}},
        {"a chain 4 cm apart: every other vertex merges into the one before, none moves further",
         {polyline(chain, false)},
         {},
         0.05,
         {chain[0], chain[2], chain[4], chain[6], chain[8], chain[10]}},
        {"the same chain with merge distance 0: every vertex as drawn", {polyline(chain, false)}, {}, 0.0, chain},
        {"onto the section's point within d in the plane, not onto one 5.7 cm away",
         {polyline({{0.02, 0.01}, {10.04, 0.04}, {5, 8}}, true)},
         {{7, 0, 0}, {3, 10, 0}},
         0.05,
         {{10.04, 0.04}, {5, 8}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DxfImportInput in = input(c.entities, c.d);
        in.points = c.section;
        const DxfImportResult result = tarvelo::dxfImportGeometry(in);
        EXPECT_TRUE(result.refusal.empty());
        expectSectionUntouched(in, result);
        EXPECT_EQ(newPoints(in, result), c.added);
        expectVerticesMovedOnlyWithinReach(in, result);
        expectSoundSection(result);
    }
}

// The drawing of the 2 % ground, a vertex every metre, with a layer boundary drawn from a point on
// the ground line to the section's right edge.
std::vector<DxfEntity> groundEveryMetre() {
    std::vector<DxfPoint> ground;
    for (int k = 0; k <= 20; ++k)
        ground.emplace_back(double(k), 10.0 - 0.02 * k);
    return {polyline(ground, false, "GROUND"), line({20, 9.6}, {20, 0}, "EDGE"), line({20, 0}, {0, 0}, "BASE"),
            line({0, 0}, {0, 10}, "EDGE"), line({4.5, 9.91}, {20, 5}, "CLAY")};
}

TEST(DxfImportGeometry, AGroundLineSurveyedEveryMetreStaysStraightAndALineDrawnOnItEndsOnIt) {
    const DxfImportInput in = input(groundEveryMetre(), 0.05);
    const DxfImportResult result = tarvelo::dxfImportGeometry(in);
    expectVerticesMovedOnlyWithinReach(in, result);
    expectSoundSection(result);
    // Every vertex of the drawing is a point of its own, where it was drawn: 21 on the ground, the
    // base's two corners, the boundary's end on the edge; the boundary's start is the 22nd on the
    // ground line.
    EXPECT_EQ(newPoints(in, result).size(), 25u);
    EXPECT_EQ(result.pointsAddedAtCrossings, 0u);
    // Every point on the ground lies on the straight 2 % line, the boundary's start among them:
    // no stairs, no end a few millimetres off.
    std::size_t onGround = 0;
    for (const RegionPoint &p : result.points) {
        if (p.y < 9.0)
            continue;
        ++onGround;
        EXPECT_NEAR(p.y, 10.0 - 0.02 * p.x, 1e-12) << "point " << p.id << " at x = " << p.x;
    }
    EXPECT_EQ(onGround, 22u);
    // The boundary cuts the section in two, its start a corner of both regions.
    ASSERT_EQ(result.faceCount, 2);
    const auto start = std::find_if(result.points.begin(), result.points.end(),
                                    [](const RegionPoint &p) { return p.x == 4.5 && p.y == 9.91; });
    ASSERT_NE(start, result.points.end());
    for (const Region &region : result.regions)
        EXPECT_EQ(std::count(region.point_ids.begin(), region.point_ids.end(), start->id), 1);
}

} // namespace
