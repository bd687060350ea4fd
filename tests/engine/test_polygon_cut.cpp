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

double area(const Polygon &p) {
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto &a = p[i];
        const auto &b = p[(i + 1) % p.size()];
        twice += a.first * b.second - b.first * a.second;
    }
    return 0.5 * twice;
}

double total_area(const std::vector<Polygon> &pieces) {
    double sum = 0.0;
    for (const Polygon &p : pieces)
        sum += area(p);
    return sum;
}

const Polygon kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

void expect_polygon(const Polygon &actual, const Polygon &expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << "point " << i;
    }
}

TEST(SplitPolygonByLine, StraightCutAcrossSquareGivesTwoCcwPiecesInTraceOrder) {
    const auto pieces = split_polygon_by_line(kSquare, {{-5, 4}, {15, 4}});
    ASSERT_EQ(pieces.size(), 2u);
    // First piece: counter-clockwise along the square from the first crossing to the second, back along the cut.
    expect_polygon(pieces[0], {{0, 4}, {0, 0}, {10, 0}, {10, 4}});
    expect_polygon(pieces[1], {{10, 4}, {10, 10}, {0, 10}, {0, 4}});
    EXPECT_NEAR(area(pieces[0]), 40.0, 1e-9);
    EXPECT_NEAR(area(pieces[1]), 60.0, 1e-9);
}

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
    const auto pieces = split_polygon_by_line(u, {{-1, 6}, {10, 6}});
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(total_area(pieces), std::fabs(area(u)), 1e-9);
    // The chord across the gap between the arms lies outside and cuts nothing.
    double areas[3] = {area(pieces[0]), area(pieces[1]), area(pieces[2])};
    std::sort(std::begin(areas), std::end(areas));
    EXPECT_NEAR(areas[0], 9.0, 1e-9);
    EXPECT_NEAR(areas[1], 9.0, 1e-9);
    EXPECT_NEAR(areas[2], 45.0, 1e-9);
}

TEST(SplitPolygonByLine, CutThroughExistingVerticesAddsNoNearDuplicates) {
    const auto pieces = split_polygon_by_line(kSquare, {{-1, -1}, {11, 11}});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 3u);
    EXPECT_EQ(pieces[1].size(), 3u);
    EXPECT_NEAR(area(pieces[0]), 50.0, 1e-9);
    EXPECT_NEAR(area(pieces[1]), 50.0, 1e-9);
}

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

struct NoSplitCase {
    const char *name;
    Polygon cut;
};

class SplitPolygonLeavesPolygon : public ::testing::TestWithParam<NoSplitCase> {};

TEST_P(SplitPolygonLeavesPolygon, AsGiven) {
    const auto pieces = split_polygon_by_line(kSquare, GetParam().cut);
    ASSERT_EQ(pieces.size(), 1u);
    expect_polygon(pieces[0], kSquare);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitPolygonLeavesPolygon,
                         ::testing::Values(NoSplitCase{"Misses", {{20, 0}, {30, 10}}},
                                           NoSplitCase{"StartsAndEndsInside", {{2, 2}, {8, 3}, {5, 7}}},
                                           NoSplitCase{"RunsAlongAnEdge", {{-2, 0}, {12, 0}}},
                                           NoSplitCase{"TouchesACornerOnly", {{-5, 5}, {0, 10}, {-5, 15}}},
                                           NoSplitCase{"EntersButStopsInside", {{-5, 5}, {5, 5}}}),
                         [](const ::testing::TestParamInfo<NoSplitCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(SplitPolygonByLine, ZeroLengthSegmentInTheMiddleIsAccepted) {
    const auto pieces = split_polygon_by_line(kSquare, {{-5, 4}, {5, 4}, {5, 4}, {15, 4}});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(total_area(pieces), 100.0, 1e-9);
}

struct RefusalCase {
    Polygon polygon;
    Polygon cut;
    const char *message;
};

class SplitPolygonRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SplitPolygonRefuses, WithItsSentence) {
    try {
        split_polygon_by_line(GetParam().polygon, GetParam().cut);
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPolygonRefuses,
    ::testing::Values(
        RefusalCase{{{0, 0}, {1, 0}}, {{0, 0}, {1, 1}}, "split_polygon_by_line: polygon needs at least 3 points."},
        RefusalCase{kSquare, {{0, 0}}, "split_polygon_by_line: cutLine needs at least 2 points."},
        RefusalCase{kSquare,
                    {{-5, 4}, {-5, 4}, {15, 4}},
                    "split_polygon_by_line: cutLine has a zero-length segment at one end."},
        RefusalCase{kSquare,
                    {{-5, 4}, {15, 4}, {15, 4}},
                    "split_polygon_by_line: cutLine has a zero-length segment at one end."}));

TEST(SubtractPolygon, NotchCutFromTheEdgeLeavesTheRest) {
    // An excavation box overlapping the square's top edge.
    const auto rest = subtract_polygon(kSquare, {{3, 6}, {7, 6}, {7, 14}, {3, 14}});
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NEAR(area(rest[0]), 100.0 - 16.0, 1e-9);
    EXPECT_EQ(rest[0].size(), 8u);
}

TEST(SubtractPolygon, ClipAcrossTheMiddleLeavesTwoPolygons) {
    const auto rest = subtract_polygon(kSquare, {{-1, 4}, {11, 4}, {11, 6}, {-1, 6}});
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_NEAR(area(rest[0]), 40.0, 1e-9);
    EXPECT_NEAR(area(rest[1]), 40.0, 1e-9);
}

TEST(SubtractPolygon, ClockwiseClipGivesTheSameResult) {
    const auto rest = subtract_polygon(kSquare, {{3, 14}, {7, 14}, {7, 6}, {3, 6}});
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NEAR(area(rest[0]), 84.0, 1e-9);
}

TEST(SubtractPolygon, WithoutCrossings) {
    EXPECT_TRUE(subtract_polygon(kSquare, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}).empty());

    const Polygon cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const auto apart = subtract_polygon(cw, {{20, 0}, {30, 0}, {30, 10}});
    ASSERT_EQ(apart.size(), 1u);
    expect_polygon(apart[0], cw);

    EXPECT_THROW(subtract_polygon(kSquare, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}), std::invalid_argument);
    EXPECT_THROW(subtract_polygon(kSquare, {{4, 4}, {6, 4}}), std::invalid_argument);
}

TEST(PolygonCut, PointsThatAreNotFiniteAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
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
