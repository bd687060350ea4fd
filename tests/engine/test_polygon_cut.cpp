/*
 * Checks split_polygon_by_line and subtract_polygon against outlines small enough to work out by
 * hand. Each test passes a subject and a cutting line or clip, then compares the returned pieces
 * by count, signed area or exact corners, or checks the std::invalid_argument that comes back
 * instead. Areas are signed, so a positive value also proves that a piece runs counter-clockwise.
 * Cases that differ only in their data sit in parameter tables, whose name field becomes part of
 * the test name. The shared outlines are constants, so the tests can run in any order.
 */
#include "engine/polygon_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using slope_stability::Polygon;
using slope_stability::split_polygon_by_line;
using slope_stability::subtract_polygon;

// Shoelace sum: positive for counter-clockwise corners, negative for clockwise ones. The modulo
// joins the last corner to the first, and an empty polygon gives 0 because the loop body never
// runs.
double area(const Polygon &p) {
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto &a = p[i];
        const auto &b = p[(i + 1) % p.size()];
        twice += a.first * b.second - b.first * a.second;
    }
    return 0.5 * twice;
}

// Adds signed areas, so a piece wound clockwise lowers the sum and fails a conservation check
// instead of slipping through.
double total_area(const std::vector<Polygon> &pieces) {
    double sum = 0.0;
    for (const Polygon &p : pieces)
        sum += area(p);
    return sum;
}

// Both shared outlines run counter-clockwise, with signed areas of +100 and +50; the expected
// areas below rely on that.
const Polygon kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Polygon kRectangle{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
// Shared by the refusal cases whose line meets itself. It is compared character for character, so
// it has to change together with the library's wording.
const char *const kLineMeetsItself = "split_polygon_by_line: cutLine crosses, touches or runs back along itself, so "
                                     "its pieces could overlap; draw a line that does not meet itself.";

// Compares corner by corner from index 0, so a different starting corner or direction fails;
// same_loop is the looser check. The size assertion leaves only this helper when it fails, which
// keeps the loop from indexing past the end of expected, but the calling test carries on.
void expect_polygon(const Polygon &actual, const Polygon &expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << "point " << i;
    }
}

// The line y = 4 enters at (0, 4) and leaves at (10, 4), giving 10 * 4 = 40 below and 10 * 6 = 60
// above. The exact corner lists also fix the order of the pieces and the corner each one starts
// from.
TEST(SplitPolygonByLine, StraightCutAcrossSquareGivesTwoCcwPiecesInTraceOrder) {
    const auto pieces = split_polygon_by_line(kSquare, {{-5, 4}, {15, 4}});
    ASSERT_EQ(pieces.size(), 2u);
    // First piece: counter-clockwise along the square from the first crossing to the second, back along the cut.
    expect_polygon(pieces[0], {{0, 4}, {0, 0}, {10, 0}, {10, 4}});
    // The second piece starts at the second crossing, follows the rest of the square to the first,
    // and closes along the cut.
    expect_polygon(pieces[1], {{10, 4}, {10, 10}, {0, 10}, {0, 4}});
    EXPECT_NEAR(area(pieces[0]), 40.0, 1e-9);
    EXPECT_NEAR(area(pieces[1]), 60.0, 1e-9);
}

// The bend (5, 6) lies inside the square, so it belongs to the shared border and must appear in
// both pieces. It is an input point, not a computed crossing, hence the tighter 1e-12 tolerance.
TEST(SplitPolygonByLine, BentCutKeepsItsInteriorPointsOnBothPieces) {
    const auto pieces = split_polygon_by_line(kSquare, {{-1, 2}, {5, 6}, {11, 2}});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(total_area(pieces), 100.0, 1e-9);
    for (const Polygon &p : pieces) {
        EXPECT_GT(area(p), 0.0);
        bool has_bend = false;
        for (const auto &v : p)
            has_bend = has_bend || (std::fabs(v.first - 5) < 1e-12 && std::fabs(v.second - 6) < 1e-12);
        EXPECT_TRUE(has_bend);
    }
}

TEST(SplitPolygonByLine, CutThroughUShapeSplitsIntoThreePieces) {
    // A U open at the top: a horizontal line crosses both arms, entering and leaving four times.
    const Polygon u{{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}};
    // The crossings are at x = 0, 3, 6 and 9. Each arm loses a 3 by 3 tip of area 9, and the U's
    // area of 81 - 18 = 63 leaves 45 for the lower part.
    const auto pieces = split_polygon_by_line(u, {{-1, 6}, {10, 6}});
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(total_area(pieces), std::fabs(area(u)), 1e-9);
    // The chord across the gap between the arms lies outside and cuts nothing.
    double areas[3] = {area(pieces[0]), area(pieces[1]), area(pieces[2])};
    // Sorting keeps the test independent of the order in which the three pieces come back.
    std::sort(std::begin(areas), std::end(areas));
    EXPECT_NEAR(areas[0], 9.0, 1e-9);
    EXPECT_NEAR(areas[1], 9.0, 1e-9);
    EXPECT_NEAR(areas[2], 45.0, 1e-9);
}

// The diagonal meets the square at its corners (0, 0) and (10, 10). A repeated corner would leave
// each area at 50, so only the size check of 3 can reveal one.
TEST(SplitPolygonByLine, CutThroughExistingVerticesAddsNoNearDuplicates) {
    const auto pieces = split_polygon_by_line(kSquare, {{-1, -1}, {11, 11}});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 3u);
    EXPECT_EQ(pieces[1].size(), 3u);
    EXPECT_NEAR(area(pieces[0]), 50.0, 1e-9);
    EXPECT_NEAR(area(pieces[1]), 50.0, 1e-9);
}

// An uncut polygon keeps its clockwise corner order, while the pieces of a cut one come back
// counter-clockwise. Callers therefore cannot assume one winding for every result.
TEST(SplitPolygonByLine, ClockwiseInputComesBackAsGivenUnlessSplit) {
    const Polygon cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const auto unsplit = split_polygon_by_line(cw, {{20, 0}, {30, 5}});
    ASSERT_EQ(unsplit.size(), 1u);
    expect_polygon(unsplit[0], cw);

    const auto split = split_polygon_by_line(cw, {{5, -1}, {5, 11}});
    ASSERT_EQ(split.size(), 2u);
    EXPECT_GT(area(split[0]), 0.0);
    EXPECT_GT(area(split[1]), 0.0);
}

// The name becomes a GoogleTest suffix, so it must be unique within the table and hold only
// letters, digits or underscores.
struct NoSplitCase {
    const char *name;
    // The Polygon type serves here as an open run of points: the last is not joined to the first
    // unless the line repeats it, as the ClosedLoop refusal case does.
    Polygon cut;
};

class SplitPolygonLeavesPolygon : public ::testing::TestWithParam<NoSplitCase> {};

// One piece is not enough: the corners must also come back in their original order from the same
// start.
TEST_P(SplitPolygonLeavesPolygon, AsGiven) {
    const auto pieces = split_polygon_by_line(kSquare, GetParam().cut);
    ASSERT_EQ(pieces.size(), 1u);
    expect_polygon(pieces[0], kSquare);
}

// A cut needs the line to enter and leave through the interior. EntersButStopsInside crosses the
// outline once, at (0, 5), and ends at (5, 5), so nothing is separated; TouchesACornerOnly reaches
// (0, 10) and turns back outside.
INSTANTIATE_TEST_SUITE_P(Cases, SplitPolygonLeavesPolygon,
                         ::testing::Values(NoSplitCase{"Misses", {{20, 0}, {30, 10}}},
                                           NoSplitCase{"StartsAndEndsInside", {{2, 2}, {8, 3}, {5, 7}}},
                                           NoSplitCase{"RunsAlongAnEdge", {{-2, 0}, {12, 0}}},
                                           NoSplitCase{"TouchesACornerOnly", {{-5, 5}, {0, 10}, {-5, 15}}},
                                           NoSplitCase{"EntersButStopsInside", {{-5, 5}, {5, 5}}}),
                         [](const ::testing::TestParamInfo<NoSplitCase> &info) {
                             return std::string(info.param.name);
                         });

// The repeated point (5, 4) has real segments on both sides, so the line still crosses from edge
// to edge. The same repetition at either end is refused in the table below.
TEST(SplitPolygonByLine, ZeroLengthSegmentInTheMiddleIsAccepted) {
    const auto pieces = split_polygon_by_line(kSquare, {{-5, 4}, {5, 4}, {5, 4}, {15, 4}});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(total_area(pieces), 100.0, 1e-9);
}

// Holds the polygon as well as the line, because the TwoCorners case is refused for its polygon.
struct RefusalCase {
    const char *name;
    Polygon polygon;
    Polygon cut;
    const char *message;
};

class SplitPolygonRefuses : public ::testing::TestWithParam<RefusalCase> {};

// FAIL reports a call that returns normally. An exception of another type is not caught here, and
// GoogleTest records it as a failure.
TEST_P(SplitPolygonRefuses, WithItsSentence) {
    try {
        split_polygon_by_line(GetParam().polygon, GetParam().cut);
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// In CrossesItselfToMakeASecondCut both long segments pass through (5, 2.5), inside the rectangle.
// In MeetsItselfOutside the last segment crosses y = 4 at x = 13.67, beyond the square's right
// edge at x = 10, and is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPolygonRefuses,
    ::testing::Values(
        RefusalCase{"TwoCorners",
                    {{0, 0}, {1, 0}},
                    {{0, 0}, {1, 1}},
                    "split_polygon_by_line: polygon needs at least 3 points."},
        RefusalCase{"OnePointLine", kSquare, {{0, 0}}, "split_polygon_by_line: cutLine needs at least 2 points."},
        RefusalCase{"ZeroLengthFirstSegment",
                    kSquare,
                    {{-5, 4}, {-5, 4}, {15, 4}},
                    "split_polygon_by_line: cutLine has a zero-length segment at one end."},
        RefusalCase{"ZeroLengthLastSegment",
                    kSquare,
                    {{-5, 4}, {15, 4}, {15, 4}},
                    "split_polygon_by_line: cutLine has a zero-length segment at one end."},
        // Lines that meet themselves gave overlapping pieces (a total above the region's area)
        // or left their second cut unmade.
        RefusalCase{"RunsBackAlongItself", kRectangle, {{-1, 5}, {1, 4}, {-1, 5}, {11, 1}}, kLineMeetsItself},
        RefusalCase{
            "CrossesItself", {{0, 0}, {10, 0}, {10, 5}, {5, 5}}, {{1, 2}, {8, 3}, {3, 1}, {3, 6}}, kLineMeetsItself},
        RefusalCase{
            "CrossesItselfToMakeASecondCut", kRectangle, {{-1, 1}, {11, 4}, {11, 1}, {-1, 4}}, kLineMeetsItself},
        // Where it meets itself does not matter: the window refuses the whole line.
        RefusalCase{"MeetsItselfOutside", kSquare, {{-5, 4}, {15, 4}, {15, 8}, {13, 2}}, kLineMeetsItself},
        // A zero-length segment in the middle is no meeting, but a closed loop is one.
        RefusalCase{"ClosedLoop", kSquare, {{-5, 4}, {5, 4}, {5, 4}, {5, -5}, {-5, 4}}, kLineMeetsItself}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// The two runs lie 0.0001 apart, so this guards against a self-contact check with too wide a
// tolerance. The line enters and leaves through the left edge, and the strip covers x from 0 to 8,
// an area of 0.0008, far above the 1e-9 allowed error.
TEST(SplitPolygonByLine, HairpinThatKeepsClearOfItselfCutsAStripExactly) {
    const auto pieces = split_polygon_by_line(kRectangle, {{-1, 1}, {8, 1}, {8, 1.0001}, {-1, 1.0001}});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(total_area(pieces), 50.0, 1e-9);
    EXPECT_NEAR(std::min(area(pieces[0]), area(pieces[1])), 8.0 * 0.0001, 1e-9);
}

TEST(SubtractPolygon, NotchCutFromTheEdgeLeavesTheRest) {
    // An excavation box overlapping the square's top edge.
    const auto rest = subtract_polygon(kSquare, {{3, 6}, {7, 6}, {7, 14}, {3, 14}});
    ASSERT_EQ(rest.size(), 1u);
    // Only the part of the box inside the square counts: x from 3 to 7 and y from 6 to 10, so 4 *
    // 4 = 16.
    EXPECT_NEAR(area(rest[0]), 100.0 - 16.0, 1e-9);
    // Eight corners are the square's four, the crossings (7, 10) and (3, 10), and the clip's lower
    // corners (7, 6) and (3, 6).
    EXPECT_EQ(rest[0].size(), 8u);
}

// The band from y = 4 to y = 6 removes 20 of 100 and separates the top from the bottom, leaving 10
// * 4 = 40 on each side.
TEST(SubtractPolygon, ClipAcrossTheMiddleLeavesTwoPolygons) {
    const auto rest = subtract_polygon(kSquare, {{-1, 4}, {11, 4}, {11, 6}, {-1, 6}});
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_NEAR(area(rest[0]), 40.0, 1e-9);
    EXPECT_NEAR(area(rest[1]), 40.0, 1e-9);
}

// This is the notch box from above with its corners reversed, so the area left must again be 100 -
// 16 = 84.
TEST(SubtractPolygon, ClockwiseClipGivesTheSameResult) {
    const auto rest = subtract_polygon(kSquare, {{3, 14}, {7, 14}, {7, 6}, {3, 6}});
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NEAR(area(rest[0]), 84.0, 1e-9);
}

// With no crossings the result depends on position: a covering clip leaves nothing, a distant one
// returns the subject with its own winding, and one strictly inside throws because the rest would
// need a hole. The final call throws for a clip of two points.
TEST(SubtractPolygon, WithoutCrossings) {
    EXPECT_TRUE(subtract_polygon(kSquare, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}).empty());

    const Polygon cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const auto apart = subtract_polygon(cw, {{20, 0}, {30, 0}, {30, 10}});
    ASSERT_EQ(apart.size(), 1u);
    expect_polygon(apart[0], cw);

    EXPECT_THROW(subtract_polygon(kSquare, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}), std::invalid_argument);
    EXPECT_THROW(subtract_polygon(kSquare, {{4, 4}, {6, 4}}), std::invalid_argument);
}

// Outlines that touch, share corners or run along each other: each case lost the whole region,
// kept a piece it should have removed, or returned more area than the subject had.
struct ContactCase {
    const char *name;
    Polygon subject;
    Polygon clip;
    std::vector<Polygon> rest; // counter-clockwise, from the first corner the result gives
};

class SubtractPolygonInContact : public ::testing::TestWithParam<ContactCase> {};

// The same loop of corners, whichever corner it starts from.
bool same_loop(const Polygon &actual, const Polygon &expected) {
    // Equal sizes are needed before the wrapped indexing below can compare every corner. Two empty
    // outlines pass this check but still end in false, since there is no shift to try.
    if (actual.size() != expected.size())
        return false;
    // Tries each corner of actual as the start: corners B, C, A match an expected A, B, C at shift
    // 2. Direction is never reversed, so a loop wound the other way does not match.
    for (std::size_t shift = 0; shift < actual.size(); ++shift) {
        bool all = true;
        for (std::size_t i = 0; i < actual.size() && all; ++i) {
            const auto &a = actual[(i + shift) % actual.size()];
            all = std::fabs(a.first - expected[i].first) < 1e-9 && std::fabs(a.second - expected[i].second) < 1e-9;
        }
        if (all)
            return true;
    }
    return false;
}

// Pieces may come in any order. The loops expected within a case differ from each other, so equal
// counts plus a match for each one pair them off exactly. For an empty rest the count check does
// all the work.
TEST_P(SubtractPolygonInContact, LeavesTheOutlinesOutsideTheClip) {
    const ContactCase &c = GetParam();
    const auto rest = subtract_polygon(c.subject, c.clip);
    ASSERT_EQ(rest.size(), c.rest.size());
    for (const Polygon &expected : c.rest) {
        const bool found =
            std::any_of(rest.begin(), rest.end(), [&](const Polygon &piece) { return same_loop(piece, expected); });
        EXPECT_TRUE(found) << "a piece of area " << area(expected) << " is missing";
    }
}

// In CrossingTriangles both fractional corners lie on the clip edge from (2, 6) to (7, 7), where y
// = 6 + (x - 2) / 5; x = 46/13 gives 82/13. In TwoPiecesMeetingAtACorner a diamond of area 8
// leaves four triangles of area 2 that touch only at corners.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubtractPolygonInContact,
    ::testing::Values(
        // A cut drawn up to the ground line, its top edge on the subject's: area 42.
        ContactCase{"TopEdgeOnTheSubjects",
                    kRectangle,
                    {{3, 5}, {3, 3}, {7, 3}, {7, 5}},
                    {{{0, 0}, {10, 0}, {10, 5}, {7, 5}, {7, 3}, {3, 3}, {3, 5}, {0, 5}}}},
        ContactCase{"FirstCornerRepeatedAtTheEnd",
                    {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}},
                    {{-1, 3}, {3, 3}, {3, 6}, {-1, 6}},
                    {{{0, 0}, {10, 0}, {10, 5}, {3, 5}, {3, 3}, {0, 3}}}},
        ContactCase{
            "CornerNotch", kRectangle, {{10, 5}, {6, 5}, {10, 2}}, {{{0, 0}, {10, 0}, {10, 2}, {6, 5}, {0, 5}}}},
        ContactCase{
            "SubjectInsideSharingALine", {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {{0, 0}, {2, 0}, {2, 4}, {0, 4}}, {}},
        // Area 588/247; a piece of 6.84 came back from a subject of 4.
        ContactCase{"CrossingTriangles",
                    {{8, 9}, {4, 7}, {2, 4}},
                    {{7, 7}, {2, 2}, {2, 6}},
                    {{{8, 9}, {4, 7}, {46.0 / 13, 82.0 / 13}, {98.0 / 19, 126.0 / 19}}}},
        ContactCase{"SameOutline", kRectangle, kRectangle, {}},
        ContactCase{"HalfSharingThreeEdges",
                    kRectangle,
                    {{5, 0}, {10, 0}, {10, 5}, {5, 5}},
                    {{{0, 0}, {5, 0}, {5, 5}, {0, 5}}}},
        ContactCase{"ClipTouchingTopAndBottom",
                    kRectangle,
                    {{5, 5}, {3, 2}, {5, 0}, {7, 2}},
                    {{{0, 0}, {5, 0}, {3, 2}, {5, 5}, {0, 5}}, {{5, 0}, {10, 0}, {10, 5}, {5, 5}, {7, 2}}}},
        ContactCase{
            "TwoPiecesMeetingAtACorner",
            {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
            {{0, 2}, {2, 0}, {4, 2}, {2, 4}},
            {{{0, 0}, {2, 0}, {0, 2}}, {{2, 0}, {4, 0}, {4, 2}}, {{4, 2}, {4, 4}, {2, 4}}, {{0, 2}, {2, 4}, {0, 4}}}}),
    [](const ::testing::TestParamInfo<ContactCase> &info) { return std::string(info.param.name); });

TEST(SubtractPolygon, ClipTouchingFromOutsideLeavesTheSubjectAsGiven) {
    const Polygon cw{{0, 0}, {0, 5}, {10, 5}, {10, 0}};
    // The clips meet the subject's right edge in three ways: at the corner (10, 0), along the
    // whole edge, and at (10, 2) partway up. None overlaps its interior, so the clockwise corner
    // order must survive.
    for (const Polygon &clip : {Polygon{{10, 0}, {12, 0}, {12, 5}}, Polygon{{10, 0}, {12, 0}, {12, 5}, {10, 5}},
                                Polygon{{10, 2}, {12, 0}, {12, 5}}}) {
        const auto rest = subtract_polygon(cw, clip);
        ASSERT_EQ(rest.size(), 1u);
        expect_polygon(rest[0], cw);
    }
}

TEST(SubtractPolygon, RefusesAClipThatTheRestWouldSurround) {
    // Meeting the outline at one corner only, the rest would run round the clip and back.
    try {
        // The clip touches the top edge at (5, 5) and is otherwise inside.
        // ClipTouchingTopAndBottom is accepted because its second contact divides the rest into
        // two separate outlines.
        subtract_polygon(kRectangle, {{5, 5}, {4, 3}, {6, 3}});
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "subtract_polygon: clip lies inside subject and meets its outline at a single point "
                               "only; the rest would surround clip like a hole, which this application's Region model "
                               "(a single simple closed point loop) cannot express. Real excavation cuts should run "
                               "along or across a region's own boundary.");
    }
}

TEST(PolygonCut, PointsThatAreNotFiniteAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    // Turns each outcome into a string, so a call that wrongly succeeds shows up as "accepted" in
    // the comparison instead of passing unnoticed.
    const auto message = [](const auto &call) {
        try {
            call();
        } catch (const std::invalid_argument &e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(message([&] {
                  split_polygon_by_line(kSquare, {{-5, 4}, {inf, 4}});
              }),
              "split_polygon_by_line: a point of the polygon or of cutLine is not a pair of finite numbers.");
    // NaN needs its own case beside infinity because every ordered comparison with it is false, so
    // a plain range test can let it through. Here it sits in the polygon, whereas the case above
    // puts infinity in the line.
    EXPECT_EQ(message([&] {
                  split_polygon_by_line({{0, 0}, {10, 0}, {10, std::nan("")}}, {{-5, 4}, {15, 4}});
              }),
              "split_polygon_by_line: a point of the polygon or of cutLine is not a pair of finite numbers.");
    EXPECT_EQ(message([&] {
                  subtract_polygon(kSquare, {{3, 6}, {7, 6}, {7, -inf}});
              }),
              "subtract_polygon: a point of subject or clip is not a pair of finite numbers.");
}

} // namespace
