// The indexed look-ups of the drawing assembly against the plain scans they stand for: the same
// pairs, ranges and crossings in the same order on drawings made to hit the awkward cases.
#include "import/SegmentPairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using tarvelo::SegmentBox;
using XY = std::pair<double, double>;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Segments = std::vector<std::pair<XY, XY>>;

// Drawings of each kind, from a seed.
struct Kind {
    std::string name;
    Segments (*make)(std::mt19937 &random, int count);
};

// Ends on a small lattice: shared ends, collinear overlaps, vertical and horizontal segments and
// segments ending on another's middle all come often.
Segments lattice(std::mt19937 &random, int count) {
    std::uniform_int_distribution<int> cell(0, 6);
    Segments out;
    for (int i = 0; i < count; ++i)
        out.push_back({{cell(random), cell(random)}, {cell(random), cell(random)}});
    return out;
}

// Pieces of a few lines, overlapping each other along them, with upright ones among them.
Segments collinear(std::mt19937 &random, int count) {
    std::uniform_real_distribution<double> along(-5.0, 5.0);
    std::uniform_int_distribution<int> line(0, 3);
    Segments out;
    for (int i = 0; i < count; ++i) {
        const int k = line(random);
        const double a = along(random), b = along(random);
        if (k == 3)
            out.push_back({{2.0, a}, {2.0, b}});
        else
            out.push_back({{a, k * a + 1.0}, {b, k * b + 1.0}});
    }
    return out;
}

// A dense wavy polyline with long spans across it, like a ground line under the model's sides.
Segments wavyWithSpans(std::mt19937 &random, int count) {
    std::uniform_real_distribution<double> any(-50.0, 150.0);
    Segments out;
    for (int i = 0; i + 1 < count; ++i) {
        const double x0 = i, x1 = i + 1;
        out.push_back({{x0, std::sin(x0 / 3.0)}, {x1, std::sin(x1 / 3.0)}});
        if (i % 9 == 0)
            out.push_back({{any(random), any(random) / 50.0}, {any(random), any(random) / 50.0}});
    }
    out.push_back({{0.0, -5.0}, {0.0, 5.0}});
    out.push_back({{0.0, -5.0}, {0.0, 5.0}});
    return out;
}

// Lattice drawings with ends that are not numbers or are infinite mixed in.
Segments unbounded(std::mt19937 &random, int count) {
    Segments out = lattice(random, count);
    const double odd[] = {kNaN, kInf, -kInf};
    std::uniform_int_distribution<int> pick(0, 2), which(0, 3);
    for (std::size_t i = 0; i < out.size(); i += 5) {
        double *coordinate[] = {&out[i].first.first, &out[i].first.second, &out[i].second.first, &out[i].second.second};
        *coordinate[which(random)] = odd[pick(random)];
    }
    return out;
}

const Kind kKinds[] = {
    {"lattice", lattice}, {"collinear", collinear}, {"wavy with spans", wavyWithSpans}, {"unbounded", unbounded}};

std::vector<SegmentBox> boxesOf(const Segments &segments, bool xOnly) {
    std::vector<SegmentBox> boxes;
    for (const auto &[a, b] : segments) {
        const SegmentBox box = SegmentBox::of(a, b);
        boxes.push_back(xOnly ? SegmentBox::acrossX(box.x0, box.x1) : box);
    }
    return boxes;
}

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

Pairs pairs(const std::vector<SegmentBox> &boxes, bool indexed, std::size_t stopAfter) {
    Pairs seen;
    const auto visit = [&](std::size_t i, std::size_t j) {
        seen.emplace_back(i, j);
        return seen.size() < stopAfter;
    };
    if (indexed)
        tarvelo::forMeetingPairs(boxes, visit);
    else
        tarvelo::forMeetingPairsByScan(boxes, visit);
    return seen;
}

TEST(SegmentPairs, IndexedPairsAreTheScansInItsOrder) {
    for (const Kind &kind : kKinds) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            std::mt19937 random(seed);
            const Segments segments = kind.make(random, 30 + 20 * static_cast<int>(seed));
            for (bool xOnly : {false, true}) {
                SCOPED_TRACE(kind.name + ", seed " + std::to_string(seed) + (xOnly ? ", x only" : ", boxes"));
                const std::vector<SegmentBox> boxes = boxesOf(segments, xOnly);
                const Pairs all = pairs(boxes, false, SIZE_MAX);
                ASSERT_FALSE(all.empty());
                EXPECT_EQ(pairs(boxes, true, SIZE_MAX), all);
                // Stopping part way gives the same first pairs.
                const std::size_t stop = all.size() / 3 + 1;
                EXPECT_EQ(pairs(boxes, true, stop), Pairs(all.begin(), all.begin() + stop));
            }
        }
    }
}

TEST(SegmentPairs, RangeLookUpIsTheScan) {
    for (const Kind &kind : kKinds) {
        std::mt19937 random(7);
        const Segments segments = kind.make(random, 200);
        std::vector<XY> spans;
        for (const SegmentBox &b : boxesOf(segments, true))
            spans.emplace_back(b.x0, b.x1);
        const tarvelo::XIntervalIndex index(spans);
        std::uniform_real_distribution<double> place(-10.0, 160.0), width(0.0, 4.0);
        std::vector<std::pair<double, double>> ranges{{2.0, 2.0},  {0.0, 0.0}, {-kInf, kInf},   {kNaN, 3.0},
                                                      {3.0, kNaN}, {5.0, 1.0}, {-1e300, -1e299}};
        for (int k = 0; k < 100; ++k) {
            const double lo = std::round(place(random) * 2.0) / 2.0;
            ranges.emplace_back(lo, lo + std::round(width(random)));
        }
        std::vector<std::size_t> found;
        for (const auto &[lo, hi] : ranges) {
            SCOPED_TRACE(kind.name + ", range " + std::to_string(lo) + " to " + std::to_string(hi));
            std::vector<std::size_t> expected;
            for (std::size_t i = 0; i < spans.size(); ++i)
                if (!(spans[i].first > hi || spans[i].second < lo))
                    expected.push_back(i);
            index.meeting(lo, hi, found);
            EXPECT_EQ(found, expected);
        }
    }
}

using Crossings = std::vector<std::pair<std::size_t, std::vector<double>>>;

Crossings levelCrossings(const std::vector<XY> &corners, const std::vector<double> &levels, bool swept) {
    Crossings seen;
    const auto visit = [&](std::size_t level, const std::vector<double> &xs) { seen.emplace_back(level, xs); };
    if (swept)
        tarvelo::forLevelCrossings(corners, levels, visit);
    else
        tarvelo::forLevelCrossingsByScan(corners, levels, visit);
    return seen;
}

// Equal, a not-a-number matching one in the same place.
bool sameCrossings(const Crossings &a, const Crossings &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].first != b[k].first || a[k].second.size() != b[k].second.size())
            return false;
        for (std::size_t i = 0; i < a[k].second.size(); ++i) {
            const double x = a[k].second[i], y = b[k].second[i];
            if (!(x == y || (std::isnan(x) && std::isnan(y))))
                return false;
        }
    }
    return true;
}

TEST(SegmentPairs, SweptLevelCrossingsAreTheScans) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> height(0, 8);
    std::uniform_real_distribution<double> across(0.0, 20.0);
    for (int shape = 0; shape < 40; ++shape) {
        // Corners on a few heights, so that flat sides and levels through corners come often.
        std::vector<XY> corners;
        const int count = 3 + shape;
        for (int i = 0; i < count; ++i)
            corners.emplace_back(across(random), height(random) * 0.5);
        if (shape % 10 == 9)
            corners[1].second = kInf;
        std::vector<double> levels;
        for (int k = -1; k <= 17; ++k)
            levels.push_back(k * 0.25);
        if (shape % 10 == 8)
            std::swap(levels[2], levels[5]); // out of order: the sweep leaves it to the scan
        SCOPED_TRACE("shape " + std::to_string(shape));
        EXPECT_TRUE(sameCrossings(levelCrossings(corners, levels, true), levelCrossings(corners, levels, false)));
    }
}

} // namespace
