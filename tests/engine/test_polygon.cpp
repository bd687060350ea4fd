/*
 * Checks the plane geometry of polygons: area and orientation, crossing edges, distances,
 * containment and overlap. Most groups pair a struct of inputs and expected answers with a
 * parameterised suite, whose single body runs once for each case; a few short checks stand alone.
 * The square, its clockwise twin and the U are shared between the groups, so the same shapes meet
 * several functions. Many cases sit just on either side of a tolerance, so changing a default
 * clearance in the engine shows up here.
 */
#include "engine/polygon.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using slope_stability::Polygon;
using slope_stability::XY;

const Polygon kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The same corners from the same starting point in the opposite order, for checks on what may and
// what may not depend on orientation.
const Polygon kSquareCw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// A U open at the top: its notch runs from x 3 to 6, down to y 3.
const Polygon kU{{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}};

// Googletest appends this text to the test's name, so the names within one suite must be unique
// and contain no spaces or punctuation.
std::string param_name(const char *name) {
    return name;
}

// Area and orientation -------------------------------------------------------------------------

struct AreaCase {
    const char *name;
    Polygon polygon;
    // Positive for counter-clockwise corners, negative for clockwise ones, and 0 for fewer than
    // three corners or corners on one line.
    double signed_area;
};

class PolygonArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(PolygonArea, IsHalfTheShoelaceSumPositiveCounterClockwise) {
    const AreaCase &c = GetParam();
    EXPECT_DOUBLE_EQ(slope_stability::signed_area(c.polygon), c.signed_area);
    EXPECT_DOUBLE_EQ(slope_stability::polygon_area(c.polygon), std::abs(c.signed_area));
    const Polygon ccw = slope_stability::ensure_ccw(c.polygon);
    EXPECT_DOUBLE_EQ(slope_stability::signed_area(ccw), std::abs(c.signed_area));
    // A polygon that is counter-clockwise already, or has no area, must come back with its corners
    // in the same order. For a clockwise one only the area is checked, so the corner it starts
    // from is left open.
    if (c.signed_area >= 0.0) {
        EXPECT_EQ(ccw, c.polygon);
    }
}

// The U is a 9 by 9 square less its notch of 3 by 6, so 81 - 18 = 63. The triangle's shoelace
// terms are 20, 2 and -14, which sum to 8, and half of that is 4.
INSTANTIATE_TEST_SUITE_P(Cases, PolygonArea,
                         ::testing::Values(AreaCase{"CounterClockwiseSquare", kSquare, 100.0},
                                           AreaCase{"ClockwiseSquare", kSquareCw, -100.0},
                                           AreaCase{"ConcaveU", kU, 63.0},
                                           AreaCase{"Triangle", {{8, 9}, {4, 7}, {2, 4}}, 4.0},
                                           AreaCase{"CollinearCorners", {{0, 0}, {1, 1}, {3, 3}}, 0.0},
                                           AreaCase{"TwoPoints", {{0, 0}, {4, 5}}, 0.0}, AreaCase{"Empty", {}, 0.0}),
                         [](const auto &info) { return param_name(info.param.name); });

// With three points the product is taken from the first one: (2, 0) and (2, 3) give 2 x 3 - 0 x 2
// = 6. With two arguments they are used as vectors directly, and parallel ones give 0.
TEST(PolygonCross, SignGivesTheTurn) {
    EXPECT_DOUBLE_EQ(slope_stability::cross(XY{1, 1}, XY{3, 1}, XY{3, 4}), 6.0);   // left turn
    EXPECT_DOUBLE_EQ(slope_stability::cross(XY{1, 1}, XY{3, 1}, XY{5, -2}), -6.0); // right turn
    EXPECT_DOUBLE_EQ(slope_stability::cross(XY{1, 1}, XY{3, 1}, XY{7, 1}), 0.0);   // straight on
    EXPECT_DOUBLE_EQ(slope_stability::cross(XY{2, 0}, XY{2, 3}), 6.0);
    EXPECT_DOUBLE_EQ(slope_stability::cross(XY{2, 3}, XY{4, 6}), 0.0);
}

// Two points count as one by their distance in the plane: a box of the reach on each axis would
// also take its corners, up to 1.41 times the reach away.
TEST(PolygonWithinReach, MeasuresTheDistanceInThePlaneNotEachAxis) {
    struct Case {
        const char *name;
        XY b;
        bool within;
    };
    // Halves and quarters, so that the distances at the reach are exact.
    const double reach = 0.5;
    // A distance equal to the reach still counts as within. At 0.375 each way the squared distance
    // is 0.28125, above 0.5 squared = 0.25, although each axis alone is under the reach.
    const Case cases[] = {
        {"the same place", {10, 5}, true},
        {"the reach along x", {10.5, 5}, true},
        {"beyond the reach along y", {10, 5.5078125}, false},
        {"a quarter each way, 0.35 in the plane", {10.25, 5.25}, true},
        {"0.375 each way, 0.53 in the plane: within the box", {10.375, 4.625}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slope_stability::within_reach({10, 5}, c.b, reach), c.within);
        // Swapping the two points must not change the answer.
        EXPECT_EQ(slope_stability::within_reach(c.b, {10, 5}, reach), c.within);
    }
}

// Segment crossing and simple outlines ---------------------------------------------------------

struct SegmentCase {
    const char *name;
    // The two segments run from p to q and from r to s.
    XY p, q, r, s;
    bool cross_exactly;   // clearance 0
    bool cross_clear_1e9; // clearance 1e-9, as the move check uses
};

class SegmentsCross : public ::testing::TestWithParam<SegmentCase> {};

// Both ends of each segment must lie on opposite sides of the other, so touching is not crossing.
// The second call swaps the segments, since the answer must not depend on their order.
TEST_P(SegmentsCross, OnlyWhenEachStraddlesTheOther) {
    const SegmentCase &c = GetParam();
    EXPECT_EQ(slope_stability::segments_cross(c.p, c.q, c.r, c.s), c.cross_exactly);
    EXPECT_EQ(slope_stability::segments_cross(c.r, c.s, c.p, c.q), c.cross_exactly);
    EXPECT_EQ(slope_stability::segments_cross(c.p, c.q, c.r, c.s, 1e-9), c.cross_clear_1e9);
}

// In MissBeyondTheEnd the second segment straddles the line y = 0, but both ends of the first lie
// left of x = 5. Testing one segment alone would report a crossing there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentsCross,
    ::testing::Values(SegmentCase{"ProperX", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, true},
                      SegmentCase{"EndOnTheOther", {0, 0}, {4, 0}, {2, 0}, {2, 3}, false, false},
                      SegmentCase{"SharedEnd", {0, 0}, {4, 0}, {4, 0}, {4, 3}, false, false},
                      SegmentCase{"RunAlongEachOther", {0, 0}, {4, 0}, {2, 0}, {6, 0}, false, false},
                      SegmentCase{"Parallel", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false, false},
                      SegmentCase{"MissBeyondTheEnd", {0, 0}, {4, 0}, {5, -1}, {5, 1}, false, false},
                      // The second segment reaches 1e-10 past the first: a crossing, but fainter
                      // than the move check's clearance.
                      SegmentCase{"HairCrossing", {0, 0}, {4, 0}, {2, 1}, {2, -1e-10}, true, false}),
    [](const auto &info) { return param_name(info.param.name); });

struct OutlineCase {
    const char *name;
    Polygon polygon;
    bool crosses_itself; // clearance 0
    bool crosses_itself_clear_1e9;
    // Asks for more than the absence of crossings: an outline without area is not simple either.
    bool simple;
};

class PolygonOutline : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(PolygonOutline, CrossingAndSimplicity) {
    const OutlineCase &c = GetParam();
    EXPECT_EQ(slope_stability::crosses_itself(c.polygon), c.crosses_itself);
    EXPECT_EQ(slope_stability::crosses_itself(c.polygon, 1e-9), c.crosses_itself_clear_1e9);
    EXPECT_EQ(slope_stability::is_simple(c.polygon), c.simple);
}

// The bow tie's diagonals meet at (5, 5). In HairCrossing one corner dips 1e-10 below the bottom
// edge: too faint for the clearance of 1e-9, yet enough for the outline not to be simple. NoArea
// and TwoCorners cross nothing and still fail for want of area.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonOutline,
    ::testing::Values(OutlineCase{"Square", kSquare, false, false, true},
                      OutlineCase{"ClockwiseSquare", kSquareCw, false, false, true},
                      OutlineCase{"ConcaveU", kU, false, false, true},
                      OutlineCase{"BowTie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, true, false},
                      // A corner resting on another edge touches without crossing.
                      OutlineCase{"CornerOnAnEdge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, false, false, true},
                      OutlineCase{"HairCrossing", {{0, 0}, {4, 0}, {4, 2}, {2, -1e-10}, {0, 2}}, true, false, false},
                      OutlineCase{"NoArea", {{0, 0}, {1, 1}, {3, 3}}, false, false, false},
                      OutlineCase{"TwoCorners", {{0, 0}, {3, 3}}, false, false, false}),
    [](const auto &info) { return param_name(info.param.name); });

// Distances and containment --------------------------------------------------------------------

struct DistanceCase {
    const char *name;
    XY point, a, b;
    double distance;
};

class DistanceToSegment : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceToSegment, ToTheNearestPointOfTheSegment) {
    const DistanceCase &c = GetParam();
    EXPECT_DOUBLE_EQ(slope_stability::distance_to_segment(c.point, c.a, c.b), c.distance);
    // The squared form is checked against the same expected distance, so the two functions cannot
    // drift apart.
    EXPECT_DOUBLE_EQ(slope_stability::squared_distance_to_segment(c.point, c.a, c.b), c.distance * c.distance);
}

// From (7, 4) the nearest point is the end (4, 0), at 5 by the 3-4-5 triangle; the endless line
// would be only 4 away. NoLength has both ends in one place and must give the distance to that
// point instead of dividing by a zero length.
INSTANTIATE_TEST_SUITE_P(Cases, DistanceToSegment,
                         ::testing::Values(DistanceCase{"AboveTheMiddle", {2, 3}, {0, 0}, {4, 0}, 3.0},
                                           DistanceCase{"BeyondTheEnd", {7, 4}, {0, 0}, {4, 0}, 5.0},
                                           DistanceCase{"BeforeTheStart", {-3, -4}, {0, 0}, {4, 0}, 5.0},
                                           DistanceCase{"OnIt", {1, 1}, {0, 0}, {4, 4}, 0.0},
                                           DistanceCase{"NoLength", {3, 4}, {0, 0}, {0, 0}, 5.0}),
                         [](const auto &info) { return param_name(info.param.name); });

struct InsideCase {
    const char *name;
    Polygon polygon;
    XY point;
    // The three answers are separate questions with their own tolerances, so a point can be
    // strictly inside and on the boundary at once.
    bool inside;          // point_in_polygon
    bool strictly_inside; // farther than 1e-9 from every edge as well
    bool on_boundary;     // within 1e-7 of an edge
};

class PointInPolygon : public ::testing::TestWithParam<InsideCase> {};

TEST_P(PointInPolygon, ByTheEvenOddRule) {
    const InsideCase &c = GetParam();
    EXPECT_EQ(slope_stability::point_in_polygon(c.point, c.polygon), c.inside);
    EXPECT_EQ(slope_stability::strictly_inside(c.point, c.polygon), c.strictly_inside);
    EXPECT_EQ(slope_stability::on_boundary(c.point, c.polygon), c.on_boundary);
}

// A ray to the right from (4.5, 6) meets the U at x 6 and 9, an even count, so the notch is
// outside. From (1.5, 6) it meets x 3, 6 and 9, an odd count. At height 3 the ray runs through two
// corners and along the notch floor, which must not upset the count. A point 1e-8 from the edge
// lies between the tolerances 1e-9 and 1e-7, so both flags are true.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointInPolygon,
    ::testing::Values(InsideCase{"Inside", kSquare, {3, 4}, true, true, false},
                      InsideCase{"InsideClockwise", kSquareCw, {3, 4}, true, true, false},
                      InsideCase{"Outside", kSquare, {13, 4}, false, false, false},
                      InsideCase{"InTheNotch", kU, {4.5, 6}, false, false, false},
                      InsideCase{"InAnArm", kU, {1.5, 6}, true, true, false},
                      InsideCase{"AtTheSameHeightAsACorner", kU, {1.5, 3}, true, true, false},
                      // Within 1e-10 of the closing edge: inside, but not strictly.
                      InsideCase{"HairInsideTheClosingEdge", kSquare, {1e-10, 5}, true, false, true},
                      InsideCase{"JustClearOfTheEdge", kSquare, {1e-8, 5}, true, true, true},
                      InsideCase{"BeyondTheBoundaryTolerance", kSquare, {-2e-7, 5}, false, false, false},
                      InsideCase{"NoCorners", {}, {0, 0}, false, false, false}),
    [](const auto &info) { return param_name(info.param.name); });

// Overlap --------------------------------------------------------------------------------------

struct OverlapCase {
    const char *name;
    Polygon a, b;
    bool overlap;
    // One such point of a is enough; a need not lie wholly in b.
    bool a_inside_b; // any_point_strictly_inside(a, b)
};

class PolygonsOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Overlap must hold in both directions. The point test has a direction and is checked for a in b
// only: the big square has no point inside the small triangle it surrounds, although the two
// overlap.
TEST_P(PolygonsOverlap, WhenTheirInteriorsShareArea) {
    const OverlapCase &c = GetParam();
    EXPECT_EQ(slope_stability::polygons_overlap(c.a, c.b), c.overlap);
    EXPECT_EQ(slope_stability::polygons_overlap(c.b, c.a), c.overlap);
    EXPECT_EQ(slope_stability::any_point_strictly_inside(c.a, c.b), c.a_inside_b);
}

// Sharing an edge or a corner shares no area, so it is no overlap. Two corners alone have no area
// to share either, yet their points do lie strictly inside the square, so the two expected answers
// differ there.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonsOverlap,
    ::testing::Values(OverlapCase{"Apart", kSquare, {{20, 0}, {30, 0}, {30, 10}}, false, false},
                      OverlapCase{"SharingAnEdge", kSquare, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}, false, false},
                      OverlapCase{"SharingACorner", kSquare, {{10, 10}, {20, 10}, {20, 20}}, false, false},
                      OverlapCase{"EdgesCross", kSquare, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, true, true},
                      OverlapCase{"SmallInsideSharingAnEdge", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, kSquare, true, true},
                      OverlapCase{"BigAroundSmall", kSquare, {{4, 4}, {6, 4}, {6, 6}}, true, false},
                      // Every corner and midpoint lies on the other outline: the inner sample decides.
                      OverlapCase{"ExactlyOnEachOther", kSquare, kSquareCw, true, true},
                      OverlapCase{"TwoCornersOnly", {{2, 2}, {8, 8}}, kSquare, false, true},
                      OverlapCase{"NoCorners", kSquare, {}, false, false}),
    [](const auto &info) { return param_name(info.param.name); });

} // namespace
