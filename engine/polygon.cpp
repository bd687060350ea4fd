/*
 * Measures polygons and tests how points, segments and whole polygons lie to one another. A
 * polygon is a ring of corners whose last edge runs back to the first corner, so the loops wrap
 * their index. The crossing tests rest on the signs of cross products, the inside tests on
 * distances to the edges and a count of crossings along a ray. polygons_overlap joins the two: it
 * looks first for edges that truly cross, then for a point of one polygon inside the other, with
 * small clearances so that mere touching does not count.
 */
#include "engine/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace slope_stability {

namespace {

constexpr double kOnBoundary = 1e-7;   // a point this close to an edge lies on it
// In segments_cross this is held against a cross product, which is an area; in
// any_point_strictly_inside it is held against a length.
constexpr double kOverlapClear = 1e-9; // crossings and insides this faint are touching, not overlap

// Opposite signs, each clear of zero by more than clearance.
bool straddles(double a, double b, double clearance) {
    return std::abs(a) > clearance && std::abs(b) > clearance && ((a > 0) != (b > 0));
}

} // namespace

// Positive when the corners run counter-clockwise with y upward. For (0, 0), (1, 0), (1, 1), (0,
// 1) the terms are 0, 1, 1 and 0, which gives an area of 1; an empty polygon gives 0.
double signed_area(const Polygon &polygon) {
    double twice = 0.0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const XY &a = polygon[i];
        const XY &b = polygon[(i + 1) % n];
        twice += a.first * b.second - b.first * a.second;
    }
    return 0.5 * twice;
}

double polygon_area(const Polygon &polygon) {
    return std::abs(signed_area(polygon));
}

Polygon ensure_ccw(const Polygon &polygon) {
    Polygon out = polygon;
    if (signed_area(out) < 0.0)
        std::reverse(out.begin(), out.end());
    return out;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the direction
// from o to a, zero when the three are in line.
double cross(const XY &o, const XY &a, const XY &b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

double cross(const XY &a, const XY &b) {
    return a.first * b.second - a.second * b.first;
}

bool segments_cross(const XY &p, const XY &q, const XY &r, const XY &s, double clearance) {
    // Each segment must have its ends on opposite sides of the other's line; one condition alone
    // would accept segments that lie apart. A shared end or an overlap along one line gives a zero
    // product and is no crossing.
    return straddles(cross(p, q, r), cross(p, q, s), clearance) && straddles(cross(r, s, p), cross(r, s, q), clearance);
}

bool crosses_itself(const Polygon &polygon, double clearance) {
    // Neighbouring edges need no skipping: the cross product with their shared corner is exactly 0.
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (segments_cross(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n], clearance))
                return true;
    return false;
}

bool is_simple(const Polygon &polygon) {
    // Written as "not at most" so that an area that is not a number refuses nothing, as the
    // window's piece check always has.
    return polygon.size() >= 3 && !(polygon_area(polygon) <= 1e-12) && !crosses_itself(polygon);
}

bool within_reach(const XY &a, const XY &b, double reach) {
    return std::hypot(a.first - b.first, a.second - b.second) <= reach;
}

double distance_to_segment(const XY &point, const XY &a, const XY &b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    // t stays 0 for a segment without length, so the distance is taken to its one point.
    double t = 0.0;
    if (len2 > 0.0)
        t = std::min(1.0, std::max(0.0, ((point.first - a.first) * dx + (point.second - a.second) * dy) / len2));
    return std::hypot(point.first - (a.first + t * dx), point.second - (a.second + t * dy));
}

// Leaves out the square root, so a caller must compare the result with a squared distance, as
// strictly_inside does.
double squared_distance_to_segment(const XY &point, const XY &a, const XY &b) {
    const double ex = b.first - a.first, ey = b.second - a.second;
    const double len2 = ex * ex + ey * ey;
    double t = 0.0;
    if (len2 > 0.0)
        t = std::clamp(((point.first - a.first) * ex + (point.second - a.second) * ey) / len2, 0.0, 1.0);
    const double dx = point.first - (a.first + t * ex);
    const double dy = point.second - (a.second + t * ey);
    return dx * dx + dy * dy;
}

bool on_boundary(const XY &point, const Polygon &polygon) {
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k)
        if (distance_to_segment(point, polygon[k], polygon[(k + 1) % n]) <= kOnBoundary)
            return true;
    return false;
}

bool point_in_polygon(const XY &point, const Polygon &polygon) {
    const double x = point.first, y = point.second;
    bool inside = false;
    const std::size_t n = polygon.size();
    // j trails i by one corner, starting at the last, so the closing edge comes first. Without
    // corners n - 1 wraps around, but the loop never runs and j is not used.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const XY &a = polygon[i];
        const XY &b = polygon[j];
        // A corner exactly at height y counts as lying below it, so a ray through a corner is not
        // counted twice. Level edges never pass, which keeps the divisor below from being zero.
        if ((a.second > y) != (b.second > y)) {
            const double x_cross = a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second);
            if (x < x_cross)
                inside = !inside;
        }
    }
    return inside;
}

bool strictly_inside(const XY &point, const Polygon &polygon, double clearance) {
    const std::size_t n = polygon.size();
    const double clearance2 = clearance * clearance;
    // Points near an edge are refused first, because on the outline itself the ray count may fall
    // either way.
    for (std::size_t i = 0; i < n; ++i)
        if (squared_distance_to_segment(point, polygon[i], polygon[(i + 1) % n]) < clearance2)
            return false;
    return point_in_polygon(point, polygon);
}

bool any_point_strictly_inside(const Polygon &a, const Polygon &b) {
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i) {
        const XY &previous = a[i == 0 ? n - 1 : i - 1];
        if (strictly_inside(a[i], b))
            return true;
        // An edge of a can run through b while both its corners lie on b's outline; its midpoint
        // finds that.
        if (strictly_inside({(a[i].first + previous.first) / 2.0, (a[i].second + previous.second) / 2.0}, b))
            return true;
    }
    // Corners and midpoints can all lie on b's outline (a square exactly on another): one point
    // inside a, on the first level between two corner heights that a spans, decides.
    std::vector<double> levels;
    levels.reserve(n);
    for (const XY &p : a)
        levels.push_back(p.second);
    std::sort(levels.begin(), levels.end());
    for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
        const double y0 = levels[k];
        const double y1 = levels[k + 1];
        // Corners at the same height leave no room for a level between them. A unit square has the
        // sorted heights 0, 0, 1, 1, so the first pair is skipped and the second gives y = 0.5.
        if (!(y1 > y0) || y1 - y0 < kOverlapClear)
            continue;
        const double y = (y0 + y1) / 2.0;
        std::vector<double> xs;
        for (std::size_t i = 0; i < n; ++i) {
            const XY &p = a[i];
            const XY &q = a[(i + 1) % n];
            if ((p.second < y) != (q.second < y))
                xs.push_back(p.first + (y - p.second) * (q.first - p.first) / (q.second - p.second));
        }
        std::sort(xs.begin(), xs.end());
        // Between its first two crossings from the left the level runs inside a; for the unit
        // square they are 0 and 1, and the point is (0.5, 0.5). The first level with a clear gap
        // settles the answer, and later ones are not tried.
        if (xs.size() >= 2 && xs[1] - xs[0] > kOverlapClear)
            return strictly_inside({(xs[0] + xs[1]) / 2.0, y}, b);
    }
    return false;
}

bool polygons_overlap(const Polygon &a, const Polygon &b) {
    if (a.size() < 3 || b.size() < 3)
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (segments_cross(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()], kOverlapClear))
                return true;
    // Both directions are needed: when one polygon lies wholly within the other, only the inner
    // one has its corners inside.
    return any_point_strictly_inside(a, b) || any_point_strictly_inside(b, a);
}

} // namespace slope_stability
