// The planar face assembly and the face layers.
#include "import/DxfImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

using tarvelo::DxfAssemblyReport;
using tarvelo::DxfFace;
using tarvelo::DxfPoint;
using tarvelo::DxfSegment;

namespace {

// The face started at its smallest index, so that equal loops compare equal.
DxfFace canonical(DxfFace face) {
    std::rotate(face.begin(), std::min_element(face.begin(), face.end()), face.end());
    return face;
}

std::vector<DxfFace> canonicalSorted(std::vector<DxfFace> faces) {
    for (DxfFace &f : faces)
        f = canonical(f);
    std::sort(faces.begin(), faces.end());
    return faces;
}

double area(const std::vector<DxfPoint> &points, const DxfFace &face) {
    double sum = 0.0;
    for (std::size_t i = 0; i < face.size(); ++i) {
        const DxfPoint &a = points[static_cast<std::size_t>(face[i])];
        const DxfPoint &b = points[static_cast<std::size_t>(face[(i + 1) % face.size()])];
        sum += a.first * b.second - b.first * a.second;
    }
    return 0.5 * sum;
}

const std::vector<DxfPoint> unitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(DxfFaceAssembly, ASquareGivesOneCounterClockwiseFaceWhicheverWayItsSidesRun) {
    const std::vector<std::vector<DxfSegment>> drawings{
        {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
        {{1, 0}, {2, 1}, {3, 2}, {0, 3}},
        {{2, 3}, {0, 1}, {0, 3}, {2, 1}},
    };
    for (const auto &segments : drawings) {
        std::vector<DxfPoint> points = unitSquare;
        const auto faces = tarvelo::dxfAssembleFaces(points, segments, 1e-6);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(canonical(faces[0]), (DxfFace{0, 1, 2, 3}));
        EXPECT_EQ(points.size(), 4u);
    }
}

TEST(DxfFaceAssembly, SharedSidesAndSplittingLinesGiveOneFacePerArea) {
    // Two squares side by side, sharing the side 1-4.
    std::vector<DxfPoint> two{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
    EXPECT_EQ(
        canonicalSorted(tarvelo::dxfAssembleFaces(two, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {1, 4}}, 1e-6)),
        (std::vector<DxfFace>{{0, 1, 4, 5}, {1, 2, 3, 4}}));
    // A square drawn as one rectangle cut by a line from the bottom side to the top side: the line's
    // ends lie on those sides and cut them, without a new point.
    std::vector<DxfPoint> cut{{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {1, 1}};
    const DxfAssemblyReport report =
        tarvelo::dxfAssembleFacesReported(cut, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}}, 1e-6, 0.02);
    EXPECT_EQ(canonicalSorted(report.faces), (std::vector<DxfFace>{{0, 4, 5, 3}, {1, 2, 5, 4}}));
    EXPECT_EQ(report.pointsAdded, 0u);
    EXPECT_TRUE(report.strayEdges.empty());
    EXPECT_TRUE(report.strayPoints.empty());
    EXPECT_DOUBLE_EQ(report.totalArea, 2.0);
}

TEST(DxfFaceAssembly, CrossingsAddAPointAndCutBothLines) {
    std::vector<DxfPoint> points{{0, 0}, {2, 2}, {0, 2}, {2, 0}};
    const DxfAssemblyReport report = tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {2, 3}}, 1e-6, 0.02);
    EXPECT_EQ(report.pointsAdded, 1u);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_DOUBLE_EQ(points[4].first, 1.0);
    EXPECT_DOUBLE_EQ(points[4].second, 1.0);
    EXPECT_TRUE(report.faces.empty());
    EXPECT_EQ(report.strayEdges, (std::vector<DxfSegment>{{0, 4}, {4, 1}, {2, 4}, {4, 3}}));
    EXPECT_EQ(report.strayPoints, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A triangle 0-1-2 (base from (0,0) to (4,0), apex (2,4)) and a line from the apex downwards whose
// lower end (point 3) is placed at various heights around the base: the tolerance decides whether
// it cuts the base there or crosses it.
TEST(DxfFaceAssembly, ALineEndingNearAnotherCutsItAtItsEndAndOneOvershootingAddsTheCrossing) {
    struct Case {
        const char *name;
        double endY;
        std::size_t pointsAfter; // 4: the base is cut at the line's own end
        std::size_t faces;
    };
    const Case cases[] = {
        {"short of the base within the tolerance", 0.005, 4, 2},
        {"on the base", 0.0, 4, 2},
        {"beyond the base within the tolerance", -0.005, 4, 2},
        {"beyond the base by more than the tolerance", -0.5, 5, 2},
        {"short of the base by more than the tolerance", 0.5, 4, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DxfPoint> points{{0, 0}, {4, 0}, {2, 4}, {2, c.endY}};
        const auto faces = tarvelo::dxfAssembleFaces(points, {{0, 1}, {1, 2}, {2, 0}, {2, 3}}, 0.01);
        EXPECT_EQ(points.size(), c.pointsAfter);
        EXPECT_EQ(faces.size(), c.faces);
        for (const DxfFace &face : faces)
            EXPECT_EQ(face.size(), c.faces == 2 ? 3u : 5u); // a line left dangling is walked on both sides
    }
    // A crossing within the tolerance of an existing point adds none, and the lines are cut there.
    std::vector<DxfPoint> points{{0, 0}, {2, 2}, {0, 2}, {2, 0}, {1.005, 1}};
    tarvelo::DxfAssemblyReport report = tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {2, 3}}, 0.01, 0.02);
    EXPECT_EQ(report.pointsAdded, 0u);
    EXPECT_EQ(report.strayEdges, (std::vector<DxfSegment>{{0, 4}, {4, 1}, {2, 4}, {4, 3}}));
    // One farther than the tolerance from the crossing: the crossing is added, and both cut the lines.
    points = {{0, 0}, {2, 2}, {0, 2}, {2, 0}, {1.0, 1.012}};
    report = tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {2, 3}}, 0.01, 0.02);
    EXPECT_EQ(report.pointsAdded, 1u);
    EXPECT_EQ(report.strayEdges, (std::vector<DxfSegment>{{0, 5}, {5, 4}, {4, 1}, {2, 4}, {4, 5}, {5, 3}}));
}

TEST(DxfFaceAssembly, APointNearASegmentEndDoesNotCutIt) {
    // Point 4 lies within the tolerance of the bottom side, but only 0.005 along it from its end.
    std::vector<DxfPoint> points{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.995, 0.001}};
    std::vector<DxfSegment> pieces;
    const DxfAssemblyReport report =
        tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 0.01, 0.02);
    ASSERT_EQ(report.faces.size(), 1u);
    EXPECT_EQ(canonical(report.faces[0]), (DxfFace{0, 1, 2, 3}));
    EXPECT_EQ(report.strayPoints, (std::vector<int>{4}));
}

TEST(DxfFaceAssembly, OverlappingAndDanglingLinesAndNestedShapes) {
    {
        // The bottom side drawn twice, once in part: each piece counts once.
        std::vector<DxfPoint> points{{0, 0}, {3, 0}, {3, 1}, {0, 1}, {1, 0}, {2, 0}};
        const DxfAssemblyReport report =
            tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}}, 1e-6, 0.02);
        ASSERT_EQ(report.faces.size(), 1u);
        EXPECT_EQ(canonical(report.faces[0]), (DxfFace{0, 4, 5, 1, 2, 3}));
        EXPECT_TRUE(report.strayEdges.empty());
    }
    {
        // A line from the bottom side's middle reaching into the square: walked on both sides.
        std::vector<DxfPoint> points{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {1, 1}};
        const DxfAssemblyReport report =
            tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}}, 1e-6, 0.02);
        ASSERT_EQ(report.faces.size(), 1u);
        const DxfFace &face = report.faces[0];
        EXPECT_EQ(face.size(), 7u);
        EXPECT_EQ(std::count(face.begin(), face.end(), 4), 2);
        EXPECT_EQ(std::count(face.begin(), face.end(), 5), 1);
        EXPECT_TRUE(report.strayEdges.empty());
        EXPECT_DOUBLE_EQ(report.totalArea, 4.0);
    }
    {
        // A small square inside a large one without touching it: both are faces and they overlap.
        std::vector<DxfPoint> points{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
        const auto faces =
            tarvelo::dxfAssembleFaces(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}, 1e-6);
        EXPECT_EQ(canonicalSorted(faces), (std::vector<DxfFace>{{0, 1, 2, 3}, {4, 5, 6, 7}}));
    }
}

TEST(DxfFaceAssembly, TooLittleToFormAFaceLeavesStrays) {
    {
        std::vector<DxfPoint> points{{0, 0}, {1, 0}};
        const DxfAssemblyReport report = tarvelo::dxfAssembleFacesReported(points, {{0, 1}}, 1e-6, 0.02);
        EXPECT_TRUE(report.faces.empty());
        EXPECT_EQ(report.strayPoints, (std::vector<int>{0, 1}));
        EXPECT_TRUE(report.strayEdges.empty());
    }
    {
        std::vector<DxfPoint> points = unitSquare;
        const DxfAssemblyReport report = tarvelo::dxfAssembleFacesReported(points, {}, 1e-6, 0.02);
        EXPECT_EQ(report.strayPoints, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_TRUE(report.strayEdges.empty());
    }
    {
        std::vector<DxfPoint> points = unitSquare;
        const DxfAssemblyReport report = tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {1, 2}}, 1e-6, 0.02);
        EXPECT_TRUE(report.faces.empty());
        EXPECT_EQ(report.strayEdges, (std::vector<DxfSegment>{{0, 1}, {1, 2}}));
    }
    {
        // Points 4 and 1 coincide: the segment joining them has no length, so no face passes along it.
        std::vector<DxfPoint> points{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}};
        const DxfAssemblyReport report =
            tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}}, 1e-12, 0.02);
        EXPECT_EQ(report.faces.size(), 1u);
        EXPECT_EQ(report.strayEdges, (std::vector<DxfSegment>{{1, 4}}));
    }
    {
        // Indices naming no point, and points that are not finite, take no part.
        std::vector<DxfPoint> points{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {std::nan(""), 0.5}};
        const auto faces =
            tarvelo::dxfAssembleFaces(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 9}, {-1, 2}, {4, 2}}, 1e-6);
        EXPECT_EQ(faces.size(), 1u);
    }
}

TEST(DxfFaceAssembly, SliversAreFacesBelowTheShareOfTheTotalArea) {
    // A strip 100 m by 1 m cut at x = cutX: the smaller face is a sliver only below 2 % of the total.
    for (const auto &[cutX, sliver] : {std::pair{1.0, true}, std::pair{2.0, false}}) {
        std::vector<DxfPoint> points{{0, 0}, {100, 0}, {100, 1}, {0, 1}, {cutX, 0}, {cutX, 1}};
        const DxfAssemblyReport report =
            tarvelo::dxfAssembleFacesReported(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}}, 1e-6, 0.02);
        ASSERT_EQ(report.faces.size(), 2u);
        std::vector<std::uint64_t> expected;
        for (std::size_t j = 0; j < report.faces.size(); ++j)
            if (sliver && std::fabs(area(points, report.faces[j]) - cutX) < 1e-9)
                expected.push_back(j);
        EXPECT_EQ(report.sliverFaces, expected) << "cut at " << cutX;
        EXPECT_DOUBLE_EQ(report.totalArea, 100.0);
    }
}

// Random chords across a rectangle frame: in general position each chord adds one face and so does
// each crossing (Euler: bounded faces = E - V + 1 with V = 4 + 2c + X and E = 4 + 3c + 2X), and the
// faces tile the frame.
TEST(DxfFaceAssembly, RandomChordsGiveTheEulerNumberOfFacesTilingTheFrame) {
    std::mt19937 random(20261214);
    const double w = 30.0;
    const double h = 12.0;
    auto onSide = [&](int side, double s) -> DxfPoint {
        switch (side) {
        case 0:
            return {s * w, 0.0};
        case 1:
            return {w, s * h};
        case 2:
            return {s * w, h};
        default:
            return {0.0, s * h};
        }
    };
    for (int grid = 0; grid < 40; ++grid) {
        std::uniform_real_distribution<double> along(0.05, 0.95);
        std::uniform_int_distribution<int> sideOf(0, 3);
        const int chords = 1 + grid % 12;
        std::vector<DxfPoint> points{{0, 0}, {w, 0}, {w, h}, {0, h}};
        std::vector<DxfSegment> segments{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
        for (int c = 0; c < chords; ++c) {
            const int a = sideOf(random);
            const int b = (a + 1 + std::uniform_int_distribution<int>(0, 2)(random)) % 4;
            points.push_back(onSide(a, along(random)));
            points.push_back(onSide(b, along(random)));
            segments.emplace_back(static_cast<int>(points.size()) - 2, static_cast<int>(points.size()) - 1);
        }
        int crossings = 0;
        for (std::size_t i = 4; i < segments.size(); ++i)
            for (std::size_t j = i + 1; j < segments.size(); ++j) {
                const DxfPoint p = points[static_cast<std::size_t>(segments[i].first)];
                const DxfPoint p2 = points[static_cast<std::size_t>(segments[i].second)];
                const DxfPoint q = points[static_cast<std::size_t>(segments[j].first)];
                const DxfPoint q2 = points[static_cast<std::size_t>(segments[j].second)];
                auto side = [](DxfPoint a, DxfPoint b, DxfPoint c) {
                    return (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
                };
                if (side(p, p2, q) * side(p, p2, q2) < 0 && side(q, q2, p) * side(q, q2, p2) < 0)
                    ++crossings;
            }
        const DxfAssemblyReport report = tarvelo::dxfAssembleFacesReported(points, segments, 1e-9, 0.0);
        SCOPED_TRACE(grid);
        EXPECT_EQ(report.faces.size(), static_cast<std::size_t>(1 + chords + crossings));
        EXPECT_EQ(report.pointsAdded, static_cast<std::uint64_t>(crossings));
        EXPECT_NEAR(report.totalArea, w * h, 1e-6);
        for (const DxfFace &face : report.faces)
            EXPECT_GT(area(points, face), 0.0);
        EXPECT_TRUE(report.strayEdges.empty());
        EXPECT_TRUE(report.sliverFaces.empty());
    }
}

// --- Face layers ---

TEST(DxfFaceLayers, TheLowestLayeredSideIsTheBaseAndTheLongestLayerDominates) {
    const std::vector<DxfPoint> points{{0, 0}, {10, 0}, {10, 2}, {0, 2}};
    const std::vector<DxfSegment> segments{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    const auto layers = tarvelo::dxfFaceLayers(points, {{0, 1, 2, 3}}, segments, {"Clay", "Sand", "Sand", "Sand"}, 0.5);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].baseLayer, "Clay");
    EXPECT_EQ(layers[0].dominantLayer, "Sand");
    EXPECT_DOUBLE_EQ(layers[0].dominantShare, 14.0 / 24.0);
    EXPECT_EQ(layers[0].layerLengths, (std::vector<std::pair<std::string, double>>{{"Sand", 14.0}, {"Clay", 10.0}}));

    // No layered line under the sides: nothing.
    const auto none = tarvelo::dxfFaceLayers(points, {{0, 1, 2, 3}}, segments, {}, 0.5);
    EXPECT_TRUE(none[0].baseLayer.empty());
    EXPECT_TRUE(none[0].dominantLayer.empty());
    EXPECT_EQ(none[0].dominantShare, 0.0);
    EXPECT_TRUE(none[0].layerLengths.empty());
}

TEST(DxfFaceLayers, EqualTotalsSortByNameAndHalfThePerimeterIsEnough) {
    // A 2 x 1 rectangle: bottom "B", top "A", the short sides on no line. A and B tie at 2 of 6.
    const std::vector<DxfPoint> points{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const std::vector<DxfSegment> segments{{0, 1}, {2, 3}};
    auto layers = tarvelo::dxfFaceLayers(points, {{0, 1, 2, 3}}, segments, {"B", "A"}, 0.3);
    EXPECT_EQ(layers[0].layerLengths, (std::vector<std::pair<std::string, double>>{{"A", 2.0}, {"B", 2.0}}));
    EXPECT_EQ(layers[0].baseLayer, "B");
    EXPECT_EQ(layers[0].dominantLayer, "A");
    layers = tarvelo::dxfFaceLayers(points, {{0, 1, 2, 3}}, segments, {"B", "A"}, 0.5);
    EXPECT_EQ(layers[0].dominantLayer, "");
    // A unit square with "A" on two of its sides: exactly half.
    layers = tarvelo::dxfFaceLayers(unitSquare, {{0, 1, 2, 3}}, {{0, 1}, {1, 2}}, {"A", "A"}, 0.5);
    EXPECT_EQ(layers[0].dominantLayer, "A");
    EXPECT_DOUBLE_EQ(layers[0].dominantShare, 0.5);
}

TEST(DxfFaceLayers, AMidpointCountsOnALineOnlyWithinItsReach) {
    // A layered line from (0,0) to (1,0); a two-corner face whose sides' midpoint is moved around it.
    struct Case {
        const char *name;
        double mx, my;
        bool onLayer;
    };
    const Case cases[] = {
        {"on the line", 0.5, 0.0, true},
        {"within 1e-6 beside it", 0.5, 9e-7, true},
        {"farther than 1e-6 beside it", 0.5, 2e-6, false},
        {"just beyond its end, within 1e-9 of its length", 1.0 + 5e-10, 0.0, true},
        {"beyond its end by more than 1e-9 of its length", 1.0 + 3e-9, 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DxfPoint> points{{0, 0}, {1, 0}, {c.mx - 0.25, c.my}, {c.mx + 0.25, c.my}};
        const auto layers = tarvelo::dxfFaceLayers(points, {{2, 3}}, {{0, 1}}, {"Clay"}, 0.5);
        EXPECT_EQ(layers[0].baseLayer, c.onLayer ? "Clay" : "");
    }
    // The nearest line wins even without a layer (a segment beyond the end of the layer list has none),
    // and a bad segment index is left out.
    const std::vector<DxfPoint> points{{0, 5e-7}, {1, 5e-7}, {0, 0}, {1, 0}};
    auto layers = tarvelo::dxfFaceLayers(points, {{2, 3}}, {{0, 1}, {2, 3}}, {"Clay"}, 0.5);
    EXPECT_EQ(layers[0].baseLayer, "");
    layers = tarvelo::dxfFaceLayers(points, {{2, 3}}, {{0, 1}, {2, 7}}, {"Clay", "Sand"}, 0.5);
    EXPECT_EQ(layers[0].baseLayer, "Clay");
}

} // namespace
