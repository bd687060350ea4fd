// Area conservation over random outlines: simple polygons with small integer corners, grown by
// random mutations, so that corners land on edges, edges run along each other and outlines
// share corners far more often than drawn sections do. The oracle is an independent area count
// (horizontal slabs between every corner and crossing height), not the cutting code itself.
#include "engine/polygon.h"
#include "engine/polygon_cut.h"
#include "tests/support/input_watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using slope_stability::Polygon;
using slope_stability::XY;

constexpr double kAreaTolerance = 1e-9;

// Exact for integer corners: the products stay far below 2^53.
long long orient(const XY &o, const XY &a, const XY &b) {
    return static_cast<long long>(slope_stability::cross(o, a, b));
}

bool on_segment(const XY &p, const XY &a, const XY &b) {
    return orient(a, b, p) == 0 && std::min(a.first, b.first) <= p.first && p.first <= std::max(a.first, b.first) &&
           std::min(a.second, b.second) <= p.second && p.second <= std::max(a.second, b.second);
}

// Closed segments share at least one point.
bool segments_meet(const XY &p, const XY &q, const XY &r, const XY &s) {
    const long long o1 = orient(p, q, r), o2 = orient(p, q, s), o3 = orient(r, s, p), o4 = orient(r, s, q);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return true;
    return on_segment(r, p, q) || on_segment(s, p, q) || on_segment(p, r, s) || on_segment(q, r, s);
}

// Strictly simple: edges that are not neighbours share no point, and neighbours share only
// their corner (no folding back along each other).
bool strictly_simple(const Polygon &polygon) {
    const std::size_t n = polygon.size();
    if (n < 3 || slope_stability::signed_area(polygon) == 0.0)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const XY &a = polygon[i], &b = polygon[(i + 1) % n], &c = polygon[(i + 2) % n];
        if (a == b)
            return false;
        const double dot = (a.first - b.first) * (c.first - b.first) + (a.second - b.second) * (c.second - b.second);
        if (orient(a, b, c) == 0 && dot > 0.0)
            return false;
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            if (segments_meet(a, b, polygon[j], polygon[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

XY random_corner(std::mt19937 &rng, int lo, int hi) {
    std::uniform_int_distribution<int> coordinate(lo, hi);
    return {coordinate(rng), coordinate(rng)};
}

// A rectangle changed by a few random moves, insertions and deletions of corners, each kept
// only while the outline stays strictly simple.
Polygon random_polygon(std::mt19937 &rng, int size) {
    const XY a = random_corner(rng, 0, size - 1);
    std::uniform_int_distribution<int> extent(1, size);
    const XY b{a.first + extent(rng), a.second + extent(rng)};
    Polygon polygon{a, {b.first, a.second}, b, {a.first, b.second}};
    const int mutations = std::uniform_int_distribution<int>(0, 9)(rng);
    for (int m = 0; m < mutations; ++m) {
        Polygon next = polygon;
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, next.size() - 1)(rng);
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0:
            next[at] = random_corner(rng, 0, size);
            break;
        case 1:
            next.insert(next.begin() + static_cast<std::ptrdiff_t>(at) + 1, random_corner(rng, 0, size));
            break;
        default:
            next.erase(next.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
        if (strictly_simple(next))
            polygon = std::move(next);
    }
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 1)
        std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

// The lengths of a horizontal line at height y inside the polygon, as sorted crossing x values
// taken in pairs. y must not be the height of a corner.
std::vector<double> crossings_at(const Polygon &polygon, double y) {
    std::vector<double> xs;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const XY &p = polygon[i], &q = polygon[(i + 1) % n];
        if ((p.second < y) != (q.second < y))
            xs.push_back(p.first + (y - p.second) * (q.first - p.first) / (q.second - p.second));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// Area of a outside b, by slabs: between consecutive heights of corners and of crossings of a's
// edges with b's, no edge ends or crosses another, so the length of a-minus-b along a horizontal
// line is linear in its height and the slab's middle gives its mean.
double area_outside(const Polygon &a, const Polygon &b) {
    std::vector<double> heights;
    for (const XY &p : a)
        heights.push_back(p.second);
    for (const XY &p : b)
        heights.push_back(p.second);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const XY &p = a[i], &q = a[(i + 1) % a.size()];
        for (std::size_t j = 0; j < b.size(); ++j) {
            const XY &r = b[j], &s = b[(j + 1) % b.size()];
            const double den = slope_stability::cross({q.first - p.first, q.second - p.second},
                                                      {s.first - r.first, s.second - r.second});
            if (den == 0.0)
                continue;
            const double t = slope_stability::cross({r.first - p.first, r.second - p.second},
                                                    {s.first - r.first, s.second - r.second}) /
                             den;
            const double u = slope_stability::cross({r.first - p.first, r.second - p.second},
                                                    {q.first - p.first, q.second - p.second}) /
                             den;
            if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0)
                heights.push_back(p.second + t * (q.second - p.second));
        }
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    double area = 0.0;
    for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
        const double y = 0.5 * (heights[k] + heights[k + 1]);
        const std::vector<double> in_a = crossings_at(a, y);
        const std::vector<double> in_b = crossings_at(b, y);
        double length = 0.0;
        for (std::size_t i = 0; i + 1 < in_a.size(); i += 2) {
            length += in_a[i + 1] - in_a[i];
            for (std::size_t j = 0; j + 1 < in_b.size(); j += 2)
                length -= std::max(0.0, std::min(in_a[i + 1], in_b[j + 1]) - std::max(in_a[i], in_b[j]));
        }
        area += length * (heights[k + 1] - heights[k]);
    }
    return area;
}

std::string describe(const Polygon &polygon) {
    std::ostringstream out;
    for (const XY &p : polygon)
        out << "(" << p.first << ", " << p.second << ") ";
    return out.str();
}

// Corners computed as crossings on one straight edge lie off it by rounding, and the exact test
// may then see two stretches of that edge cross; a crossing fainter than 1e-9 is rounding.
bool simple_beyond_rounding(const Polygon &piece) {
    return piece.size() >= 3 && slope_stability::polygon_area(piece) > 1e-12 &&
           !slope_stability::crosses_itself(piece, 1e-9);
}

// Every piece is a simple counter-clockwise outline inside `within` and clear of `outside_of`,
// and no two pieces share area.
void expect_sound_pieces(const std::vector<Polygon> &pieces, const Polygon &within, const Polygon &outside_of,
                         const std::string &context) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Polygon &piece = pieces[i];
        ASSERT_TRUE(simple_beyond_rounding(piece)) << context << "piece " << describe(piece);
        ASSERT_GT(slope_stability::signed_area(piece), 0.0) << context << "piece " << describe(piece);
        ASSERT_NEAR(area_outside(piece, within), 0.0, kAreaTolerance) << context << "piece " << describe(piece);
        if (!outside_of.empty()) {
            ASSERT_NEAR(area_outside(piece, outside_of), slope_stability::polygon_area(piece), kAreaTolerance)
                << context << "piece " << describe(piece);
        }
        for (std::size_t j = 0; j < i; ++j)
            ASSERT_NEAR(area_outside(piece, pieces[j]), slope_stability::polygon_area(piece), kAreaTolerance)
                << context << "pieces " << describe(piece) << "and " << describe(pieces[j]);
    }
}

// Orientation aside: a polygon that comes back as given keeps its own.
double total_area(const std::vector<Polygon> &pieces) {
    double sum = 0.0;
    for (const Polygon &piece : pieces)
        sum += slope_stability::polygon_area(piece);
    return sum;
}

// The points where the outlines meet, and whether they run along each other somewhere.
struct Contact {
    std::vector<XY> points;
    bool along = false;
};

Contact contact_between(const Polygon &a, const Polygon &b) {
    Contact contact;
    const auto add = [&contact](const XY &p) {
        if (std::find(contact.points.begin(), contact.points.end(), p) == contact.points.end())
            contact.points.push_back(p);
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const XY &p = a[i], &q = a[(i + 1) % a.size()];
        for (std::size_t j = 0; j < b.size(); ++j) {
            const XY &r = b[j], &s = b[(j + 1) % b.size()];
            if (!segments_meet(p, q, r, s))
                continue;
            if (orient(p, q, r) == 0 && orient(p, q, s) == 0) {
                // Collinear segments that meet in one point only meet at an end of both.
                const bool by_x = std::fabs(q.first - p.first) >= std::fabs(q.second - p.second);
                const auto key = [by_x](const XY &v) { return by_x ? v.first : v.second; };
                const double lo = std::max(std::min(key(p), key(q)), std::min(key(r), key(s)));
                const double hi = std::min(std::max(key(p), key(q)), std::max(key(r), key(s)));
                if (hi > lo)
                    contact.along = true;
                else
                    add(r == p || r == q ? r : s);
                continue;
            }
            const double den = slope_stability::cross({q.first - p.first, q.second - p.second},
                                                      {s.first - r.first, s.second - r.second});
            const double t = slope_stability::cross({r.first - p.first, r.second - p.second},
                                                    {s.first - r.first, s.second - r.second}) /
                             den;
            add({p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)});
        }
    }
    return contact;
}

// The loop's counts, printed so that a slowdown or a narrowing of the cases shows.
struct Tally {
    int cases = 0;
    int cut = 0;
    int refused = 0;
};

TEST(PolygonCutLoop, SubtractionKeepsTheAreaOutsideTheClip) {
    std::mt19937 rng(20240611);
    Tally tally;
    test_support::InputWatchdog watchdog;
    for (int round = 0; round < 20000; ++round) {
        const Polygon subject = random_polygon(rng, 5);
        const Polygon clip = random_polygon(rng, 5);
        const std::string context = "subject " + describe(subject) + "clip " + describe(clip) + ": ";
        const auto timed = watchdog.input(context);
        ++tally.cases;
        const double expected = area_outside(subject, clip);
        std::vector<Polygon> rest;
        try {
            rest = slope_stability::subtract_polygon(subject, clip);
        } catch (const std::invalid_argument &refusal) {
            // Only a clip that the rest would have to surround, touching its outline at one
            // point at most, may be refused.
            const Contact contact = contact_between(subject, clip);
            ASSERT_NEAR(area_outside(clip, subject), 0.0, kAreaTolerance) << context << refusal.what();
            ASSERT_TRUE(!contact.along && contact.points.size() <= 1) << context << refusal.what();
            ++tally.refused;
            continue;
        }
        ASSERT_NEAR(total_area(rest), expected, kAreaTolerance) << context;
        ASSERT_LE(total_area(rest), slope_stability::polygon_area(subject) + kAreaTolerance) << context;
        if (rest.size() == 1 && rest[0] == subject)
            continue;
        expect_sound_pieces(rest, subject, clip, context);
        if (::testing::Test::HasFatalFailure())
            return;
        ++tally.cut;
    }
    std::cout << "[ loop     ] " << tally.cases << " subtractions, " << tally.cut << " cut, " << tally.refused
              << " refused" << std::endl;
}

Polygon random_line(std::mt19937 &rng) {
    Polygon line;
    const int points = std::uniform_int_distribution<int>(2, 5)(rng);
    while (static_cast<int>(line.size()) < points) {
        const XY p = random_corner(rng, -1, 6);
        if (line.empty() || p != line.back())
            line.push_back(p);
    }
    return line;
}

// The line crosses, touches or runs back along itself.
bool touches_itself(const Polygon &line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        for (std::size_t j = i + 1; j + 1 < line.size(); ++j) {
            const XY &a = line[i], &b = line[i + 1], &c = line[j], &d = line[j + 1];
            if (j == i + 1) {
                if (on_segment(a, c, d) || on_segment(d, a, b))
                    return true;
                continue;
            }
            if (segments_meet(a, b, c, d))
                return true;
        }
    }
    return false;
}

TEST(PolygonCutLoop, SplitPiecesSumToTheRegion) {
    std::mt19937 rng(7);
    Tally tally;
    test_support::InputWatchdog watchdog;
    for (int round = 0; round < 20000; ++round) {
        const Polygon region = random_polygon(rng, 5);
        const Polygon line = random_line(rng);
        const std::string context = "region " + describe(region) + "line " + describe(line) + ": ";
        const auto timed = watchdog.input(context);
        ++tally.cases;
        std::vector<Polygon> pieces;
        try {
            pieces = slope_stability::split_polygon_by_line(region, line);
        } catch (const std::invalid_argument &refusal) {
            ASSERT_TRUE(touches_itself(line)) << context << refusal.what();
            ++tally.refused;
            continue;
        }
        ASSERT_FALSE(touches_itself(line)) << context << "was cut into " << pieces.size();
        ASSERT_FALSE(pieces.empty()) << context;
        if (pieces.size() == 1) {
            ASSERT_EQ(pieces[0], region) << context;
            // From outside, through the inside, to outside again: that always cuts.
            const bool ends_outside = !slope_stability::point_in_polygon(line.front(), region) &&
                                      !slope_stability::on_boundary(line.front(), region) &&
                                      !slope_stability::point_in_polygon(line.back(), region) &&
                                      !slope_stability::on_boundary(line.back(), region);
            bool passes_inside = false;
            for (std::size_t i = 0; i + 1 < line.size(); ++i)
                for (double t : {0.25, 0.5, 0.75})
                    passes_inside = passes_inside || slope_stability::strictly_inside(
                                                         {line[i].first + t * (line[i + 1].first - line[i].first),
                                                          line[i].second + t * (line[i + 1].second - line[i].second)},
                                                         region);
            ASSERT_FALSE(ends_outside && passes_inside) << context << "was not cut";
            continue;
        }
        ASSERT_NEAR(total_area(pieces), slope_stability::polygon_area(region), kAreaTolerance) << context;
        expect_sound_pieces(pieces, region, {}, context);
        if (::testing::Test::HasFatalFailure())
            return;
        ++tally.cut;
    }
    std::cout << "[ loop     ] " << tally.cases << " splits, " << tally.cut << " cut, " << tally.refused << " refused"
              << std::endl;
}

} // namespace
