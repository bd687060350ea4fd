// Joining one drawing layer into a split line, and the reasons a layer cannot be one.
#include "import/DxfSplitLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using tarvelo::DxfEntity;
using tarvelo::DxfPoint;
using tarvelo::DxfSplitLayer;

namespace {

// The type string matters beyond construction: the refusal texts expected below quote it, as in "a
// LINE that ends where it starts". The default layer CUT is the name the join test looks for.
DxfEntity line(DxfPoint a, DxfPoint b, const std::string &layer = "CUT") {
    return {"LINE", layer, {a, b}, false};
}

// Points come in by value and are moved into the entity, so a caller passing a named vector keeps
// its own and can change and reuse it, as the point limit test does.
DxfEntity polyline(std::vector<DxfPoint> points, bool closed = false, const std::string &layer = "CUT") {
    return {"LWPOLYLINE", layer, std::move(points), closed};
}

// One row of the join table. An empty reason means the layer is expected to be usable; a row with
// a reason leaves points empty, since a refused layer returns none.
struct JoinCase {
    const char *name;
    std::vector<DxfEntity> entities;
    std::vector<DxfPoint> points; // the joined line when usable
    std::string reason;           // the refusal otherwise
    // Vertices dropped for lying within the tolerance of a neighbour. Rows that leave it out
    // expect 0, and that includes rows whose separate lines meet within the tolerance: joining
    // ends is not counted here.
    int mergedPoints = 0;
};

// Every entity here sits on layer CUT, so each row must give exactly one layer. The rows are
// worked out for a tolerance of 0.001, and both the join test and the comparison of the two joins
// use them. The coordinates in the reason texts are part of the expectation, so changing a point
// means changing its text too.
std::vector<JoinCase> joinCases() {
    // Some rows traced. Ends (5, 1) and (5.0005, 1) are 0.0005 apart, so they join, and the joint
    // takes the smaller, (5, 1). Lines ending at 5 and starting at 5.25 leave the gap of 0.250,
    // named from the left although the right line comes first. Of the gaps 1 to 1.5 and 2 to 3,
    // the nearest is 0.500. A loop has no free ends, so beside an open piece only that piece's two
    // ends are listed. In the Z, the segment from (4, 2) to (2, -2) passes y = 0 at its middle,
    // (3, 0), which lies on the first segment.
    return {
        {"one line", {line({0, 0}, {10, 2})}, {{0, 0}, {10, 2}}, ""},
        {"three lines end to end in any order and direction, the joints at the smallest end",
         {line({5, 1}, {3, 0.0004}), line({10, 0}, {5.0005, 1}), line({0, 0}, {3.0002, 0})},
         {{0, 0}, {3, 0.0004}, {5, 1}, {10, 0}},
         ""},
        {"a polyline's inner points reversed when entered at its end",
         {polyline({{10, 0}, {8, 2}, {6, 1}, {4, 4}}), line({0, 0}, {4, 4})},
         {{0, 0}, {4, 4}, {6, 1}, {8, 2}, {10, 0}},
         ""},
        {"right to left is returned left to right", {line({7, 3}, {1, 5})}, {{1, 5}, {7, 3}}, ""},
        {"a vertical line from its lower end", {line({2, 9}, {2, 1})}, {{2, 1}, {2, 9}}, ""},
        {"a vertex within the tolerance of the previous one is dropped",
         {polyline({{0, 0}, {4, 0}, {4.0005, 0}, {8, 1}})},
         {{0, 0}, {4, 0}, {8, 1}},
         "",
         1},
        {"the last vertex within the tolerance takes the place of the one before",
         {polyline({{0, 0}, {4, 0}, {8, 1}, {8.0004, 1}})},
         {{0, 0}, {4, 0}, {8.0004, 1}},
         "",
         1},
        {"a closed polyline",
         {line({20, 0}, {30, 0}), polyline({{1, 2}, {5, 2}, {5, 6}}, true)},
         {},
         "closed shape (a closed LWPOLYLINE at (1.000, 2.000)); a split line must be open"},
        {"an open polyline ending where it starts",
         {polyline({{1, 2}, {5, 2}, {5, 6}, {1.0005, 2}})},
         {},
         "closed shape (a LWPOLYLINE that ends where it starts, (1.000, 2.000)); a split line must be open"},
        {"a line shorter than the tolerance ends where it starts",
         {line({1, 1}, {1.0003, 1})},
         {},
         "closed shape (a LINE that ends where it starts, (1.000, 1.000)); a split line must be open"},
        {"four lines forming a square",
         {line({2, 0}, {2, 2}), line({2, 2}, {0, 2}), line({0, 2}, {0, 0}), line({0, 0}, {2, 0})},
         {},
         "closed shape (its lines come round to where they start, (2.000, 0.000)); a split line must be open"},
        {"three lines meeting at a point",
         {line({0, 0}, {1, 1}), line({2, 0}, {1, 1}), line({1, 1}, {1, 3})},
         {},
         "branches at (1.000, 1.000): 3 lines meet there; a split line must be one line"},
        {"two lines with a gap",
         {line({5.25, 0}, {9, 0}), line({0, 0}, {5, 0})},
         {},
         "gap 0.250 m between (5.000, 0.000) and (5.250, 0.000); the layer is two lines that do not join"},
        {"three separate lines",
         {line({0, 0}, {1, 0}), line({3, 0}, {4, 0}), line({1.5, 0}, {2, 0})},
         {},
         "3 separate lines that do not join; ends at (0.000, 0.000) (1.000, 0.000) (3.000, 0.000) (4.000, 0.000) "
         "(1.500, 0.000) (2.000, 0.000); nearest gap 0.500 m between (1.000, 0.000) and (1.500, 0.000)"},
        {"an open piece beside a loop has no gap to name",
         {line({10, 0}, {12, 0}), line({0, 0}, {1, 0}), line({1, 0}, {1, 1}), line({1, 1}, {0, 0})},
         {},
         "2 separate lines that do not join; ends at (10.000, 0.000) (12.000, 0.000)"},
        {"a Z whose last segment crosses its first",
         {polyline({{0, 0}, {4, 0}, {4, 2}, {2, -2}})},
         {},
         "crosses itself at (3.000, 0.000); a split line must not"},
    };
}

TEST(DxfSplitLayers, JoinsALayerIntoOneOpenLineOrSaysWhyNot) {
    for (const JoinCase &c : joinCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<DxfSplitLayer> layers = tarvelo::dxfSplitLayers(c.entities, 0.001);
        // An assertion rather than an expectation, because layers[0] below would read past an
        // empty result.
        ASSERT_EQ(layers.size(), 1u);
        const DxfSplitLayer &layer = layers[0];
        EXPECT_EQ(layer.name, "CUT");
        EXPECT_EQ(layer.lineCount, static_cast<int>(c.entities.size()));
        EXPECT_EQ(layer.reason, c.reason);
        EXPECT_EQ(layer.usable, c.reason.empty());
        EXPECT_EQ(layer.points, c.points);
        EXPECT_EQ(layer.mergedPoints, c.mergedPoints);
        // The expected length is summed from the expected points, so the table needs no length
        // column. A refused row has no points and expects 0.
        double length = 0.0;
        // Written as i + 1 < size because size is unsigned: size - 1 on an empty list would wrap
        // to a huge number.
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i)
            length +=
                std::hypot(c.points[i + 1].first - c.points[i].first, c.points[i + 1].second - c.points[i].second);
        EXPECT_DOUBLE_EQ(layer.length, length);
    }
}

TEST(DxfSplitLayers, OneEntryPerLayerByNameWithItsBoxEvenWhenRefused) {
    // The layers are given as b, a and the empty name, so the order checked below can only come
    // from sorting by name.
    const std::vector<DxfEntity> entities{
        line({0, 0}, {10, 2}, "b"),
        polyline({{1, 1}, {3, 1}, {3, -4}}, true, "a"),
        line({-2, 7}, {1, 7}, ""),
        {"LINE", "a", {{9, 9}}, false}, // one point: left out, even of the count
    };
    const std::vector<DxfSplitLayer> layers = tarvelo::dxfSplitLayers(entities, 0.001);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].name, "");
    EXPECT_EQ(layers[1].name, "a");
    EXPECT_EQ(layers[2].name, "b");
    // The line from (0, 0) to (10, 2) has length sqrt(100 + 4).
    EXPECT_DOUBLE_EQ(layers[2].length, std::sqrt(104.0));
    const DxfSplitLayer &refused = layers[1];
    EXPECT_FALSE(refused.usable);
    EXPECT_EQ(refused.lineCount, 1);
    EXPECT_TRUE(refused.points.empty());
    EXPECT_EQ(refused.length, 0.0);
    // The box covers the closed polyline's three vertices though the layer is refused. The
    // one-point entity at (9, 9) stays out of it, or xMax and yMax would be 9.
    EXPECT_EQ(refused.xMin, 1.0);
    EXPECT_EQ(refused.xMax, 3.0);
    EXPECT_EQ(refused.yMin, -4.0);
    EXPECT_EQ(refused.yMax, 1.0);
}

// A line beyond every section's reach refuses its own layer, named, and no other.
TEST(DxfSplitLayers, ALayerOutOfReachIsRefusedAndTheOthersStayUsable) {
    tarvelo::DxfReadReport report;
    const std::vector<DxfEntity> read = tarvelo::parseDxfFile(TARVELO_TEST_DATA "/import/title_block_far.dxf", &report);
    // Reading must succeed as a whole: the coordinate out of reach is to surface as the reason of
    // its own layer, not as a refusal of the file.
    ASSERT_EQ(report.refusal, "");
    // Both joins get the same entities, so the refusal has to reach each of them along with what
    // was read.
    for (const auto &layers : {tarvelo::dxfSplitLayers(read, 0.001), tarvelo::dxfSplitLayersByScan(read, 0.001)}) {
        ASSERT_EQ(layers.size(), 3u);
        EXPECT_EQ(layers[0].name, "CLAY_TOP");
        EXPECT_TRUE(layers[0].usable);
        EXPECT_EQ(layers[0].points, (std::vector<DxfPoint>{{0, 8}, {40, 8}}));
        EXPECT_EQ(layers[2].name, "TITLE");
        EXPECT_FALSE(layers[2].usable);
        EXPECT_TRUE(layers[2].points.empty());
        EXPECT_EQ(layers[2].lineCount, 2);
        EXPECT_EQ(layers[2].reason,
                  "a coordinate beyond \u00b110000000 m, which no section can have: the LINE on layer \"TITLE\" at "
                  "line 104 of the file has the coordinate \"1.0E+9\" (group 10, line 108)");
    }
}

TEST(DxfSplitLayers, ALayerOfTooManyPointsIsRefusedUnjoined) {
    std::vector<DxfPoint> many;
    // The bound is inclusive, so this makes one point more than the limit, with x running from 0
    // to 20000 along a straight line.
    for (std::size_t i = 0; i <= tarvelo::kDxfMaxPoints; ++i)
        many.emplace_back(static_cast<double>(i), 0.0);
    const std::vector<DxfSplitLayer> layers = tarvelo::dxfSplitLayers({polyline(many)}, 0.001);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_FALSE(layers[0].usable);
    EXPECT_EQ(layers[0].reason, "more than 20000 points; a split line is one line");
    // The box is still measured over all the points when the layer is refused for their number.
    EXPECT_EQ(layers[0].xMax, 20000.0);
    // One point fewer is exactly the limit, which is still accepted.
    many.pop_back();
    EXPECT_TRUE(tarvelo::dxfSplitLayers({polyline(many)}, 0.001)[0].usable);
}

// The exact comparisons are deliberate: lengths and boxes must agree to the last bit, not just
// nearly. A difference in layer count ends only this helper, so the calling test goes on to its
// next case.
void expectSameLayers(const std::vector<DxfSplitLayer> &fast, const std::vector<DxfSplitLayer> &plain) {
    ASSERT_EQ(fast.size(), plain.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
        SCOPED_TRACE(plain[i].name);
        EXPECT_EQ(fast[i].name, plain[i].name);
        EXPECT_EQ(fast[i].lineCount, plain[i].lineCount);
        EXPECT_EQ(fast[i].points, plain[i].points);
        EXPECT_EQ(fast[i].length, plain[i].length);
        EXPECT_EQ(fast[i].usable, plain[i].usable);
        EXPECT_EQ(fast[i].reason, plain[i].reason);
        EXPECT_EQ(fast[i].mergedPoints, plain[i].mergedPoints);
        EXPECT_EQ(fast[i].xMin, plain[i].xMin);
        EXPECT_EQ(fast[i].yMax, plain[i].yMax);
    }
}

// The grid and sweep give what comparing every pair gives: the joined line, and for a layer that
// does not join, the same nearest gap (of equal gaps, the same one) and the same first crossing.
TEST(DxfSplitLayers, TheFastJoinGivesWhatThePlainOneGives) {
    // A fixed seed makes a failure repeatable. The generator is shared by the shuffle and the
    // loose lines, so adding a draw changes the data of whatever draws after it.
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> place(-50.0, 50.0);
    std::uniform_real_distribution<double> step(-0.5, 0.5);
    // Each line starts somewhere in a square of 100 m and is at most about 0.71 m long, which
    // leaves mostly separate pieces and a search for the nearest gap among many ends.
    auto loose = [&](int count, const std::string &layer) {
        std::vector<DxfEntity> lines;
        for (int i = 0; i < count; ++i) {
            const DxfPoint a{place(random), place(random)};
            lines.push_back(line(a, {a.first + step(random), a.second + step(random)}, layer));
        }
        return lines;
    };
    // Ends on a grid of 1 m: many gaps of exactly the same length.
    std::vector<DxfEntity> evenGaps;
    for (int i = 0; i < 60; ++i)
        evenGaps.push_back(line({3.0 * (i % 10), 2.0 * (i / 10)}, {3.0 * (i % 10) + 1.0, 2.0 * (i / 10)}, "EVEN"));
    // A chain of lines in shuffled order and direction, joining within the tolerance.
    std::vector<DxfEntity> chain;
    for (int i = 0; i < 300; ++i) {
        const DxfPoint a{double(i), std::sin(i * 0.1)};
        const DxfPoint b{double(i + 1) + 0.0004, std::sin((i + 1) * 0.1)};
        chain.push_back(i % 3 == 0 ? line(b, a, "CHAIN") : line(a, b, "CHAIN"));
    }
    std::shuffle(chain.begin(), chain.end(), random);
    std::vector<DxfEntity> twoPieces = chain;
    // Erased after the shuffle, so the missing line is whichever landed at this index. Taking out
    // an inner one leaves a gap of about 1 m.
    twoPieces.erase(twoPieces.begin() + 17);
    // Its own layer name keeps this copy apart from the full chain when all the cases are passed
    // in one call.
    for (DxfEntity &e : twoPieces)
        e.layer = "TWO";
    // A zigzag polyline that comes back across itself several times.
    std::vector<DxfPoint> zigzag;
    for (int i = 0; i < 400; ++i)
        zigzag.emplace_back(double(i % 50) + 0.01 * i, double(i / 50) + (i % 2) * 0.5);
    struct Case {
        const char *name;
        std::vector<DxfEntity> entities;
    };
    // In the last row the inner ends are 2e308 apart, more than a double can hold, so that
    // distance becomes infinite while each line's own length stays finite.
    std::vector<Case> cases{
        {"a thousand loose lines", loose(1000, "LOOSE")},
        {"gaps of equal length", evenGaps},
        {"a chain in any order", chain},
        {"the chain with a line missing", twoPieces},
        {"a line crossing itself", {polyline(zigzag, false, "ZIGZAG")}},
        {"pieces too far apart for a finite gap",
         {line({-1.7e308, 0}, {-1e308, 0}, "FAR"), line({1e308, 0}, {1.7e308, 0}, "FAR")}},
    };
    // Gathered before the join table's rows are added. Those rows all use layer CUT and would run
    // together into one layer here, whereas the cases above each have their own name.
    std::vector<DxfEntity> all;
    for (const Case &c : cases)
        all.insert(all.end(), c.entities.begin(), c.entities.end());
    cases.push_back({"all of them at once", all});
    for (const JoinCase &c : joinCases())
        cases.push_back({c.name, c.entities});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectSameLayers(tarvelo::dxfSplitLayers(c.entities, 0.001), tarvelo::dxfSplitLayersByScan(c.entities, 0.001));
    }
}

} // namespace
