// Slicing of circles and polylines on a region geometry: slip surface definitions, slice
// stations at the section's breaks, the slices themselves and the ponded-water forces.
#include "engine/core_internal.h"
#include "engine/format.h"
#include "engine/geometry_region.h"
#include "engine/polygon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

namespace slope_stability {

namespace {

using XY = RegionGeometry::XY;

constexpr double kPi = 3.14159265358979323846;

using StationBreak = SliceScratch::Break;

#if defined(__GNUC__) && defined(__SSE2__)
typedef double Pair __attribute__((vector_size(16)));

Pair load_pair(const double *at) {
    Pair p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

void store_pair(double *at, Pair p) {
    std::memcpy(at, &p, sizeof p);
}
#endif

} // namespace

// std::sort of the breaks by x. Up to 16 breaks that is an insertion sort, done here the same way (to the front
// past every greater break when the first is greater, else one by one) with the two members moved apart: a
// break was just written member by member, and a read of it whole would wait for both writes.
// Past 16 breaks, when most of them already ascend (the region corners over the mass come in order, so a dense
// ground line gives one long run and a few crossings), the others are sorted alone and merged into that run:
// the cost of the corners then grows with their count, not with its logarithm as well. Breaks of equal x may
// come out in another order than std::sort's, which the stations never see (equal breaks merge into one key).
void detail::sort_station_breaks(std::vector<StationBreak> &breaks, std::vector<StationBreak> &others) {
    const std::size_t n = breaks.size();
    const auto by_x = [](const StationBreak &l, const StationBreak &r) { return l.x < r.x; };
    if (n > 16) {
        std::size_t run_from = 0, run_to = 0;
        for (std::size_t i = 0; i < n;) {
            std::size_t j = i + 1;
            while (j < n && !(breaks[j].x < breaks[j - 1].x))
                ++j;
            if (j - i > run_to - run_from) {
                run_from = i;
                run_to = j;
            }
            i = j;
        }
        if (run_to - run_from < n / 2) {
            std::sort(breaks.begin(), breaks.end(), by_x);
            return;
        }
        others.assign(breaks.begin(), breaks.begin() + static_cast<std::ptrdiff_t>(run_from));
        others.insert(others.end(), breaks.begin() + static_cast<std::ptrdiff_t>(run_to), breaks.end());
        std::sort(others.begin(), others.end(), by_x);
        // The run to the front, then the two merged from the back into the room behind it.
        std::copy(breaks.begin() + static_cast<std::ptrdiff_t>(run_from),
                  breaks.begin() + static_cast<std::ptrdiff_t>(run_to), breaks.begin());
        std::size_t in_run = run_to - run_from;
        std::size_t in_others = others.size();
        for (std::size_t to = n; in_others > 0;) {
            if (in_run > 0 && others[in_others - 1].x < breaks[in_run - 1].x)
                breaks[--to] = breaks[--in_run];
            else
                breaks[--to] = others[--in_others];
        }
        return;
    }
    StationBreak *const at = breaks.data();
    for (std::size_t k = 1; k < n; ++k) {
        const double x = at[k].x;
        const bool hard = at[k].hard;
        std::size_t j = k;
        if (x < at[0].x) {
            for (; j > 0; --j) {
                at[j].x = at[j - 1].x;
                at[j].hard = at[j - 1].hard;
            }
        } else {
            for (; x < at[j - 1].x; --j) {
                at[j].x = at[j - 1].x;
                at[j].hard = at[j - 1].hard;
            }
        }
        at[j].x = x;
        at[j].hard = hard;
    }
}

namespace {

// Stations from a to b aiming at n slices of equal width, with a boundary at every break that
// does not leave a sliver slice: the breaks are taken from scratch.breaks, the stations written to
// scratch.stations.
void stations_from_breaks(double a, double b, int n, SliceScratch &scratch) {
    std::vector<StationBreak> &breaks = scratch.breaks;
    detail::sort_station_breaks(breaks, scratch.other_breaks);
    std::vector<StationBreak> &keys = scratch.keys;
    keys.clear();
    keys.emplace_back(a, true);
    for (const StationBreak &br : breaks) {
        if (br.x - keys.back().x < 1e-6)
            keys.back().hard = keys.back().hard || br.hard;
        else
            keys.push_back(br);
    }
    keys.emplace_back(b, true);

    const double d = (b - a) / (n <= 0 ? 1 : n);
    // The slices between each two keys first, then the stations written straight into place (the storage keeps
    // its size from the surface before, so nothing is zeroed first), with where the soft keys went: the sliver
    // rule below drops a few of them now and then.
    std::vector<int> &gap_slices = scratch.gap_slices;
    gap_slices.resize(keys.size() - 1);
    std::size_t m = 1;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const double f = keys[i].x;
        const double g = keys[i + 1].x;
        // At most n slices fit between two keys; the bound also keeps a span that overflowed to inf or NaN
        // from reaching the conversion to int.
        const double fit = std::floor((g - f) / d + 0.5);
        const int k = fit >= 1.0 && fit <= std::max(n, 1) ? static_cast<int>(fit) : 1;
        gap_slices[i] = k;
        m += static_cast<std::size_t>(k);
    }
    std::vector<double> &result = scratch.stations;
    std::vector<std::size_t> &soft = scratch.soft;
    result.resize(m);
    soft.clear();
    double *const at = result.data();
    std::size_t placed = 0;
    at[placed++] = a;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const double f = keys[i].x;
        const double g = keys[i + 1].x;
        const int k = gap_slices[i];
        int j = 1;
#if defined(__GNUC__) && defined(__SSE2__)
        // Two at a time: the divisions overlap, each the same as alone.
        const Pair fs = {f, f}, spans = {g - f, g - f}, ks = {static_cast<double>(k), static_cast<double>(k)};
        for (; j + 1 < k; j += 2, placed += 2)
            store_pair(at + placed, fs + Pair{static_cast<double>(j), static_cast<double>(j + 1)} * spans / ks);
#endif
        for (; j < k; ++j)
            at[placed++] = f + j * (g - f) / k;
        at[placed++] = g;
        if (!keys[i + 1].hard && i + 2 < keys.size())
            soft.push_back(placed - 1);
    }

    // Sliver rule: a soft break much closer to one neighbour than to the other goes, unless its
    // short side is the end of the mass. They are judged right to left, each against its nearest neighbours
    // still kept: on its left everything is (nothing there has been judged yet), on its right the soft breaks
    // already dropped are passed over.
    std::vector<unsigned char> &dropped = scratch.dropped;
    dropped.assign(soft.size(), 0);
    bool any_dropped = false;
    for (std::size_t t = soft.size(); t-- > 0;) {
        const std::size_t i = soft[t];
        const std::size_t l = i - 1;
        std::size_t r = i + 1;
        for (std::size_t u = t + 1; u < soft.size() && soft[u] == r && dropped[u]; ++u)
            ++r;
        const double left_gap = result[i] - result[l];
        const double right_gap = result[r] - result[i];
        if (std::min(left_gap, right_gap) >= 0.05 * std::max(left_gap, right_gap))
            continue;
        if (right_gap >= left_gap && l == 0)
            continue;
        if (right_gap < left_gap && r == m - 1)
            continue;
        dropped[t] = 1;
        any_dropped = true;
    }
    if (any_dropped) {
        std::size_t to = soft.front();
        for (std::size_t from = soft.front(), t = 0; from < m; ++from) {
            if (t < soft.size() && soft[t] == from && dropped[t++])
                continue;
            result[to++] = result[from];
        }
        result.resize(to);
    }
}

// x - x is 0 for a finite x and NaN otherwise, so the sum is 0 exactly when every number the slicing
// gives a slice is finite (the crack, reinforcement and extra-force members stay 0 here); non_finite_field
// names the faulty number.
// With alpha_is_tangent the slice's alpha holds the tangent of its base angle, whose arc tangent is finite
// unless the tangent is NaN.
bool sliced_numbers_finite(const Slice &s, bool alpha_is_tangent) {
    const auto z = [](double v) { return v - v; };
    const double z_alpha = alpha_is_tangent ? (s.alpha != s.alpha ? s.alpha : 0.0) : z(s.alpha);
    const double a = (z(s.weight) + z_alpha) + (z(s.base_length) + z(s.cohesion));
    const double b = (z(s.phi) + z(s.pore_pressure)) + (z(s.shear_arm) + z(s.weight_arm));
    const double c = (z(s.normal_arm) + z(s.width)) + (z(s.half_height) + z(s.surface_load));
    const double d = (z(s.load_angle) + z(s.load_arm)) + (z(s.ponded_load) + z(s.ponded_moment));
    const double e = z(s.ponded_thrust) + z(s.step_water_force);
    return ((a + b) + (c + d)) + e == 0.0;
}

bool param_ok(double t) {
    return t >= -1e-12 && t <= 1.0 + 1e-12;
}

// Crossing of two segments, both parameters within a hair of [0, 1].
std::optional<XY> segment_crossing(const XY &p1, const XY &p2, const XY &q1, const XY &q2) {
    const double rx = p2.first - p1.first, ry = p2.second - p1.second;
    const double sx = q2.first - q1.first, sy = q2.second - q1.second;
    const double det = rx * sy - ry * sx;
    if (std::fabs(det) < 1e-15)
        return std::nullopt;
    const double qpx = q1.first - p1.first, qpy = q1.second - p1.second;
    const double t = (qpx * sy - qpy * sx) / det;
    const double u = (qpx * ry - qpy * rx) / det;
    if (!param_ok(t) || !param_ok(u))
        return std::nullopt;
    return XY{p1.first + t * rx, p1.second + t * ry};
}

// Crossings of a segment with the lower half of a circle, at most two; two roots closer than 1e-5 in
// x are one (a grazing segment).
struct CircleCrossings {
    XY at[2];
    int count = 0;
    const XY *begin() const { return at; }
    const XY *end() const { return at + count; }
};

// With the segment given by p, q - p = (dx, dy) and dd = dx^2 + dy^2, the segment not shorter than 1e-9.
CircleCrossings lower_circle_crossings(double xc, double yc, double R, const XY &p, double dx, double dy, double dd) {
    CircleCrossings result;
    const double fx = p.first - xc, fy = p.second - yc;
    const double B = 2.0 * (dx * fx + dy * fy);
    const double D = B * B - 4.0 * dd * (fx * fx + fy * fy - R * R);
    if (D < 0.0)
        return result;
    const double root = std::sqrt(D);
#if defined(__GNUC__) && defined(__SSE2__)
    // One division for both roots, each the same as alone.
    const Pair both = Pair{-B - root, -B + root} / (2.0 * dd);
    double roots[2] = {both[0], both[1]};
#else
    double roots[2] = {(-B - root) / (2.0 * dd), (-B + root) / (2.0 * dd)};
#endif
    int count = 2;
    if (std::fabs((roots[1] - roots[0]) * dx) < 1e-5) {
        roots[0] = 0.5 * (roots[0] + roots[1]);
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        const double s = roots[i];
        if (!param_ok(s))
            continue;
        const double y = p.second + s * dy;
        if (!(y < yc))
            continue;
        result.at[result.count++] = XY{p.first + s * dx, y};
    }
    return result;
}

bool point_like(double dd) {
    return std::sqrt(dd) < 1e-9;
}

CircleCrossings lower_circle_crossings(double xc, double yc, double R, const XY &p, const XY &q) {
    const double dx = q.first - p.first, dy = q.second - p.second;
    const double dd = dx * dx + dy * dy;
    if (point_like(dd))
        return CircleCrossings();
    return lower_circle_crossings(xc, yc, R, p, dx, dy, dd);
}

std::optional<double> lower_arc(double xc, double yc, double R, double x) {
    const double radicand = R * R - (x - xc) * (x - xc);
    if (radicand < 0.0)
        return std::nullopt;
    return yc - std::sqrt(radicand);
}

// Linear value of a polyline at x on the first segment whose right end reaches x (no range check).
double polyline_value(const std::vector<XY> &pts, double x) {
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (pts[i].first >= x - 1e-12) {
            const XY &a = pts[i - 1];
            const XY &b = pts[i];
            return a.second + (x - a.first) / (b.first - a.first) * (b.second - a.second);
        }
    }
    return pts.back().second;
}

// hypot(dx, dy) without its cost where neither square can overflow or lose the sum's precision to
// underflow; within a unit of the last place of hypot's.
double chord_length(double dx, double dy) {
    const double squares = dx * dx + dy * dy;
    if (squares > 1e-290 && squares < 1e290)
        return std::sqrt(squares);
    return std::hypot(dx, dy);
}

// Whether every number of every slice that sliced_numbers_finite reads may be finite: a sum with a term that is
// not finite is not finite either, so one sum over them all answers for every slice at once (a sum per pair of
// the slice's numbers, so that the slices' additions overlap). A sum that overflows is only a reason to ask
// sliced_numbers_finite, slice by slice, as is an infinite tangent in alpha (a finite angle).
static_assert(offsetof(Slice, load_arm) == 13 * sizeof(double) && offsetof(Slice, ponded_load) == 16 * sizeof(double) &&
                  offsetof(Slice, step_water_force) == 19 * sizeof(double),
              "sliced_numbers_finite's numbers are the slice's doubles 0 to 13 and 16 to 19");

bool sliced_sums_finite(const std::vector<Slice> &slices) {
#if defined(__GNUC__) && defined(__SSE2__)
    constexpr std::size_t pairs_at[9] = {0, 2, 4, 6, 8, 10, 12, 16, 18};
    Pair sums[9] = {};
    for (const Slice &s : slices) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(&s);
        for (std::size_t k = 0; k < 9; ++k) {
            Pair p;
            std::memcpy(&p, bytes + pairs_at[k] * sizeof(double), sizeof p);
            sums[k] += p;
        }
    }
    Pair all = sums[0];
    for (std::size_t k = 1; k < 9; ++k)
        all += sums[k];
    const double total = all[0] + all[1];
#else
    double total = 0.0;
    for (const Slice &s : slices) {
        double v[20];
        std::memcpy(v, &s, sizeof v);
        for (std::size_t k = 0; k < 20; ++k)
            if (k < 14 || k >= 16)
                total += v[k];
    }
#endif
    return total - total == 0.0;
}

// The exact chords under a circle's slices, worked out ahead of the slicing loop so that their square roots
// and divisions overlap (two at a time where the compiler has vectors), with the same numbers as one at a
// time. Per station x[k] (m of them): r = R^2 - (x - xc)^2 and the arc's height there (the centre's where r
// is negative). Per slice between two stations: the tangent of the chord's angle, its length and the angle's
// sine and cosine.
struct ChordColumns {
    double *arc_r;
    double *arc_y;
    double *tangent;
    double *length;
    double *sin_a;
    double *cos_a;
};

void chord_bases(const double *x, std::size_t m, double xc, double yc, double R, const ChordColumns &out) {
    const double R2 = R * R;
    std::size_t k = 0;
#if defined(__GNUC__) && defined(__SSE2__)
    for (; k + 1 < m; k += 2) {
        const Pair d = load_pair(x + k) - xc;
        const Pair r = R2 - d * d;
        const Pair centre = {yc, yc};
        store_pair(out.arc_r + k, r);
        store_pair(out.arc_y + k, r < 0.0 ? centre : yc - __builtin_ia32_sqrtpd(r));
    }
#endif
    for (; k < m; ++k) {
        const double d = x[k] - xc;
        const double r = R2 - d * d;
        out.arc_r[k] = r;
        out.arc_y[k] = r < 0.0 ? yc : yc - std::sqrt(r);
    }

    // The chord's own direction is its angle's sine and cosine. A length that is not a finite positive number
    // is refused by the slicing as the base length (the angle and the weight come first, the same either way).
    std::size_t i = 0;
#if defined(__GNUC__) && defined(__SSE2__)
    for (; i + 2 < m; i += 2) {
        const Pair b = load_pair(x + i + 1) - load_pair(x + i);
        const Pair rise = load_pair(out.arc_y + i) - load_pair(out.arc_y + i + 1);
        const Pair squares = b * b + rise * rise;
        Pair length = __builtin_ia32_sqrtpd(squares);
        for (int lane = 0; lane < 2; ++lane)
            if (!(squares[lane] > 1e-290 && squares[lane] < 1e290))
                length[lane] = chord_length(b[lane], rise[lane]);
        const Pair inverse_length = 1.0 / length;
        store_pair(out.tangent + i, rise / b);
        store_pair(out.length + i, length);
        store_pair(out.sin_a + i, rise * inverse_length);
        store_pair(out.cos_a + i, b * inverse_length);
    }
#endif
    for (; i + 1 < m; ++i) {
        const double b = x[i + 1] - x[i];
        const double rise = out.arc_y[i] - out.arc_y[i + 1];
        const double length = chord_length(b, rise);
        const double inverse_length = 1.0 / length;
        out.tangent[i] = rise / b;
        out.length[i] = length;
        out.sin_a[i] = rise * inverse_length;
        out.cos_a[i] = b * inverse_length;
    }
}

bool has_water_table(const std::optional<std::vector<XY>> &wt) {
    return wt && !wt->empty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lookups built with the geometry

void RegionGeometry::build_slicing_lookups() {
    slicing_edges.clear();
    std::size_t corners = 0;
    for (const auto &polygon : region_polygons)
        corners += polygon.size();
    slicing_edges.reserve(corners);
    std::size_t ground_place = 0; // the ground's lookups go along the outlines, each near the one before
    for (const auto &polygon : region_polygons) {
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const XY &p = polygon[k];
            const XY &q = polygon[(k + 1) % polygon.size()];
            const bool on_ground = edge_on_ground_near(p.first, p.second, q.first, q.second, ground_place);
            const double dx = q.first - p.first, dy = q.second - p.second;
            const double dd = dx * dx + dy * dy;
            // Every point of the edge a crossing or a foot gives (p + t (q - p), t within 1e-12 of [0, 1], rounded)
            // lies well within a billionth of the corners' sizes of the edge's x range; an overflow is no bound.
            const double slack = 1e-9 * (std::fabs(p.first) + std::fabs(q.first)) + 1e-300;
            slicing_edges.push_back({p, q, on_ground, dx, dy, dd, point_like(dd), std::min(p.first, q.first) - slack,
                                     std::max(p.first, q.first) + slack});
        }
    }
    build_water_crossings();

    build_bands();
    most_band_edges = 0;
    for (std::size_t b = 0; b + 1 < band_begin.size(); ++b)
        most_band_edges = std::max(most_band_edges, band_begin[b + 1] - band_begin[b]);

    slicing_corners.clear();
    corner_x.clear();
    region_y_range.clear();
    slicing_corners.reserve(corners);
    corner_x.reserve(corners);
    region_y_range.reserve(region_polygons.size());
    for (const auto &polygon : region_polygons) {
        double lo = polygon.empty() ? 0.0 : polygon.front().second;
        double hi = lo;
        for (const XY &corner : polygon) {
            double g = 0.0;
            const bool has_ground = ground_elevation_near(corner.first, ground_place, g);
            slicing_corners.push_back({corner, has_ground, has_ground && corner.second >= g - 1e-7});
            corner_x.push_back(corner.first);
            lo = std::min(lo, corner.second);
            hi = std::max(hi, corner.second);
        }
        region_y_range.emplace_back(lo, hi);
    }
    region_phi.clear();
    region_tan_phi.clear();
    region_phi.reserve(regions.size());
    region_tan_phi.reserve(regions.size());
    for (const Region &region : regions) {
        region_phi.push_back(region.phi_deg * kPi / 180.0);
        region_tan_phi.push_back(std::tan(region_phi.back()));
    }
    region_edges.clear();
    region_edge_begin.clear();
    region_edges.reserve(corners);
    region_edge_begin.reserve(region_polygons.size() + 1);
    for (const auto &polygon : region_polygons) {
        region_edge_begin.push_back(region_edges.size());
        const std::size_t n = polygon.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const XY &a = polygon[i];
            const XY &b = polygon[j];
            if (a.second == b.second)
                continue; // a level edge never straddles a height, so it never counts
            region_edges.push_back({a.first, a.second, b.first, b.second, a.first == b.first});
        }
    }
    region_edge_begin.push_back(region_edges.size());
    build_region_crossings();
    ground_boxes = detail::polyline_boxes(ground_polyline);
    build_reach_index();
    // The corners' x (ascending once the reach index has them so) and the ground line's, which ascend already,
    // merged: the same list as sorting the two together. Sorting them whole is slow besides: the corners of a
    // ground line drawn right to left followed by the line's own x, left to right, is the pattern that drives
    // std::sort to its heap-sort fallback.
    entry_candidates.clear();
    entry_candidates.reserve(corner_x_ascending.size() + ground_polyline.size());
    std::size_t corner = 0;
    for (const XY &vertex : ground_polyline) {
        for (; corner < corner_x_ascending.size() && corner_x_ascending[corner] < vertex.first; ++corner)
            entry_candidates.push_back(corner_x_ascending[corner]);
        entry_candidates.push_back(vertex.first);
    }
    entry_candidates.insert(entry_candidates.end(), corner_x_ascending.begin() + static_cast<std::ptrdiff_t>(corner),
                            corner_x_ascending.end());

    build_water_ground_crossings();
    build_band_margins();
}

namespace {
// Half the width by which a crossing's x may stray past the x range of a segment it lies on: the parameters are
// let 1e-12 past the ends, and rounding adds a few ulps of the coordinates. A billionth of the largest x is far
// more than both.
double crossing_reach(const std::vector<XY> &a, const std::vector<XY> &b) {
    double largest = 0.0;
    for (const std::vector<XY> *line : {&a, &b})
        for (const XY &p : *line)
            largest = std::max(largest, std::fabs(p.first));
    return 1e-9 * largest + 1e-300;
}

// detail::segments_reaching's run of a line ascending in x, searched from the run found before (first and last, start
// them at 0): ranges taken along a line lie beside one another, so each search is a step or two.
void segments_reaching_from(const std::vector<XY> &line, double lo, double hi, std::size_t &first, std::size_t &last) {
    if (line.size() < 2) {
        first = last = 0;
        return;
    }
    const std::size_t segments = line.size() - 1;
    first = detail::partition_point_from(segments, first, [&](std::size_t i) { return line[i + 1].first < lo; });
    last = std::max(first,
                    detail::partition_point_from(segments, last, [&](std::size_t i) { return !(hi < line[i].first); }));
}
} // namespace

void RegionGeometry::build_water_crossings() {
    edge_water_begin.clear();
    edge_water.clear();
    edge_water_begin.reserve(slicing_edges.size() + 1);
    const bool water = has_water_table(water_table);
    // The table is sorted by x, so the segments an edge can cross are one run of it, found by its x range.
    water_margin = water ? crossing_reach(*water_table, {}) : 0.0;
    double corner_reach = 0.0;
    for (const SlicingEdge &edge : slicing_edges)
        corner_reach = std::max({corner_reach, std::fabs(edge.p.first), std::fabs(edge.q.first)});
    const double margin = water_margin + 1e-9 * corner_reach;
    std::size_t first = 0, last = 0; // an outline's next edge lies beside the one before
    for (const SlicingEdge &edge : slicing_edges) {
        edge_water_begin.push_back(edge_water.size());
        if (!water || edge.on_ground)
            continue;
        const auto &wt = *water_table;
        segments_reaching_from(wt, std::min(edge.p.first, edge.q.first) - margin,
                               std::max(edge.p.first, edge.q.first) + margin, first, last);
        for (std::size_t i = first; i < last; ++i)
            if (const auto c = segment_crossing(edge.p, edge.q, wt[i], wt[i + 1]))
                edge_water.push_back(*c);
    }
    edge_water_begin.push_back(edge_water.size());
}

void RegionGeometry::build_water_crossings_plain() {
    edge_water_begin.clear();
    edge_water.clear();
    const bool water = has_water_table(water_table);
    for (const SlicingEdge &edge : slicing_edges) {
        edge_water_begin.push_back(edge_water.size());
        if (!water || edge.on_ground)
            continue;
        const auto &wt = *water_table;
        for (std::size_t i = 0; i + 1 < wt.size(); ++i)
            if (const auto c = segment_crossing(edge.p, edge.q, wt[i], wt[i + 1]))
                edge_water.push_back(*c);
    }
    edge_water_begin.push_back(edge_water.size());
}

void RegionGeometry::build_water_ground_crossings() {
    water_ground_x.clear();
    if (!has_water_table(water_table))
        return;
    const auto &wt = *water_table;
    const auto &ground = ground_polyline;
    if (!detail::xs_ascend(ground)) {
        build_water_ground_crossings_plain();
        return;
    }
    // Both lines ascend in x: each table segment can cross only the run of ground segments its x range reaches.
    const double margin = crossing_reach(wt, ground);
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i + 1 < wt.size(); ++i) {
        segments_reaching_from(ground, wt[i].first - margin, wt[i + 1].first + margin, first, last);
        for (std::size_t k = first; k < last; ++k)
            if (const auto c = segment_crossing(wt[i], wt[i + 1], ground[k], ground[k + 1]))
                water_ground_x.push_back(c->first);
    }
}

void RegionGeometry::build_water_ground_crossings_plain() {
    water_ground_x.clear();
    if (!has_water_table(water_table))
        return;
    const auto &wt = *water_table;
    const auto &ground = ground_polyline;
    for (std::size_t i = 0; i + 1 < wt.size(); ++i)
        for (std::size_t k = 0; k + 1 < ground.size(); ++k)
            if (const auto c = segment_crossing(wt[i], wt[i + 1], ground[k], ground[k + 1]))
                water_ground_x.push_back(c->first);
}

void RegionGeometry::build_reach_index() {
    const std::size_t corners = slicing_corners.size();
    corner_by_x.resize(corners);
    for (std::size_t i = 0; i < corners; ++i)
        corner_by_x[i] = static_cast<std::uint32_t>(i);
    // Corners taken along the outlines come in a few runs of x up or down; of equal x the earlier corner first.
    detail::sort_places_by(corner_by_x,
                           [&](std::uint32_t i) { return std::make_pair(slicing_corners[i].at.first, i); });
    corner_x_ascending.resize(corners);
    for (std::size_t i = 0; i < corners; ++i)
        corner_x_ascending[i] = slicing_corners[corner_by_x[i]].at.first;

    const std::size_t edges = slicing_edges.size();
    edge_by_reach.resize(edges);
    for (std::size_t i = 0; i < edges; ++i)
        edge_by_reach[i] = static_cast<std::uint32_t>(i);
    detail::sort_places_by(edge_by_reach,
                           [&](std::uint32_t i) { return std::make_pair(slicing_edges[i].x_reach_lo, i); });
    edge_reach_lo_ascending.resize(edges);
    for (std::size_t i = 0; i < edges; ++i)
        edge_reach_lo_ascending[i] = slicing_edges[edge_by_reach[i]].x_reach_lo;
    edge_reach_leaves = 0;
    edge_reach_hi_most.clear();
    if (edges == 0)
        return;
    edge_reach_leaves = 1;
    while (edge_reach_leaves < edges)
        edge_reach_leaves *= 2;
    edge_reach_hi_most.assign(2 * edge_reach_leaves, -std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < edges; ++i)
        edge_reach_hi_most[edge_reach_leaves + i] = slicing_edges[edge_by_reach[i]].x_reach_hi;
    for (std::size_t k = edge_reach_leaves; k-- > 1;)
        edge_reach_hi_most[k] = std::max(edge_reach_hi_most[2 * k], edge_reach_hi_most[2 * k + 1]);
}

void RegionGeometry::collect_band_x() {
    band_x.clear();
    band_x.reserve(slicing_edges.size());
    // The corners of the non-vertical edges, each once: a corner ends the edge before it in its polygon and
    // starts its own (slicing_edges holds each polygon's edges in order, from its first corner).
    std::size_t first = 0; // the first edge of the polygon
    for (const auto &polygon : region_polygons) {
        const std::size_t m = polygon.size();
        for (std::size_t k = 0; k < m; ++k) {
            const SlicingEdge &own = slicing_edges[first + k];
            const SlicingEdge &before = slicing_edges[first + (k + m - 1) % m];
            if (own.p.first != own.q.first || before.p.first != before.q.first)
                band_x.push_back(own.p.first);
        }
        first += m;
    }
    if (band_x.size() > 256)
        detail::sort_values(band_x); // the corners along the outlines of a long ground line: a few runs
    else
        std::sort(band_x.begin(), band_x.end());
    band_x.erase(std::unique(band_x.begin(), band_x.end()), band_x.end());
}

namespace {

// Whether the column takes a level edge's height as it is across the band from lo to hi (see column_height).
bool level_across(double y1, double y2, double x0, double lo, double hi) {
    return y1 == y2 && std::isfinite(lo - x0) && std::isfinite(hi - x0);
}

} // namespace

// The same bands as the plain build: each edge goes to the bands its x range touches (its ends are band ends),
// and a level edge shared by two regions is known as a repeat once, from the sorted level edges, since a
// repeat and the edge it repeats reach the same bands. The lists are counted first and filled in place, so
// that each is one array however many bands there are.
void RegionGeometry::build_bands() {
    collect_band_x();
    band_begin.clear();
    band_edges.clear();
    band_level_begin.clear();
    band_level_y.clear();
    band_sloped_begin.clear();
    band_sloped.clear();
    if (band_x.size() < 2) {
        band_begin.push_back(0);
        band_level_begin.push_back(0);
        band_sloped_begin.push_back(0);
        return;
    }
    const std::size_t bands = band_x.size() - 1;
    const std::size_t n = slicing_edges.size();
    // Per edge the bands whose inside it reaches, [l, h) in band_x (its ends are band ends); l == h for a vertical
    // edge and a repeat, which no band lists.
    struct Reach {
        std::uint32_t l, h;
    };
    std::vector<Reach> reach(n, Reach{0, 0});
    std::vector<std::uint32_t> level;
    std::size_t levels = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const SlicingEdge &e = slicing_edges[k];
        levels += e.p.first != e.q.first && e.p.second == e.q.second ? 1 : 0;
    }
    level.reserve(levels);
    for (std::size_t k = 0; k < n; ++k) {
        const SlicingEdge &e = slicing_edges[k];
        if (e.p.first != e.q.first && e.p.second == e.q.second)
            level.push_back(static_cast<std::uint32_t>(k));
    }
    const auto key = [&](std::size_t k) {
        const SlicingEdge &e = slicing_edges[k];
        return std::make_tuple(e.p.second, std::min(e.p.first, e.q.first), std::max(e.p.first, e.q.first));
    };
    std::stable_sort(level.begin(), level.end(), [&](std::uint32_t l, std::uint32_t r) { return key(l) < key(r); });
    std::vector<unsigned char> repeat(n, 0);
    for (std::size_t i = 1; i < level.size(); ++i)
        if (key(level[i]) == key(level[i - 1]))
            repeat[level[i]] = 1; // stable: the first of the group is the earliest edge
    std::size_t place = 0;        // an edge's ends lie near those of the edge before along its outline
    const auto at = [&](double x) {
        place = detail::lower_bound_from(band_x, x, place);
        return static_cast<std::uint32_t>(place);
    };
    // The band lists touch one band more on each side than the edge reaches inside: from the band ending at its
    // left end to the one starting at its right end. Counted as differences, so the count costs the edges alone.
    std::vector<std::size_t> count(bands + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const SlicingEdge &e = slicing_edges[k];
        if (e.p.first == e.q.first || repeat[k])
            continue;
        reach[k] = {at(std::min(e.p.first, e.q.first)), at(std::max(e.p.first, e.q.first))};
        ++count[reach[k].l == 0 ? 0 : reach[k].l - 1];
        --count[std::min<std::size_t>(reach[k].h, bands - 1) + 1];
    }
    band_begin.assign(bands + 1, 0);
    std::size_t running = 0;
    for (std::size_t b = 0; b < bands; ++b) {
        running += count[b];
        band_begin[b + 1] = band_begin[b] + running;
    }
    band_edges.resize(band_begin[bands]);
    std::vector<std::size_t> fill(band_begin.begin(), band_begin.end() - 1);
    for (std::size_t k = 0; k < n; ++k) {
        if (reach[k].l == reach[k].h)
            continue;
        const std::size_t last = std::min<std::size_t>(reach[k].h, bands - 1) + 1;
        for (std::size_t b = reach[k].l == 0 ? 0 : reach[k].l - 1; b < last; ++b)
            band_edges[fill[b]++] = static_cast<std::uint32_t>(k);
    }

    // The column lists: the level heights filled from the level edges by height, so that each band's come out
    // ascending without a sort of its own, and the other edges in their order.
    const auto level_in = [&](const SlicingEdge &e, std::size_t b) {
        return level_across(e.p.second, e.q.second, e.p.first, band_x[b], band_x[b + 1]);
    };
    std::vector<std::size_t> &level_count = count; // reused: the counts above are spent
    std::fill(level_count.begin(), level_count.end(), 0);
    std::vector<std::size_t> sloped_count(bands, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const SlicingEdge &e = slicing_edges[k];
        for (std::size_t b = reach[k].l; b < reach[k].h; ++b)
            ++(level_in(e, b) ? level_count[b] : sloped_count[b]);
    }
    band_level_begin.resize(bands + 1);
    band_sloped_begin.resize(bands + 1);
    band_level_begin[0] = 0;
    band_sloped_begin[0] = 0;
    for (std::size_t b = 0; b < bands; ++b) {
        band_level_begin[b + 1] = band_level_begin[b] + level_count[b];
        band_sloped_begin[b + 1] = band_sloped_begin[b] + sloped_count[b];
    }
    band_level_y.resize(band_level_begin[bands]);
    band_sloped.resize(band_sloped_begin[bands]);
    std::copy(band_level_begin.begin(), band_level_begin.end() - 1, fill.begin());
    for (const std::uint32_t k : level) {
        const SlicingEdge &e = slicing_edges[k];
        for (std::size_t b = reach[k].l; b < reach[k].h; ++b)
            if (level_in(e, b))
                band_level_y[fill[b]++] = e.p.second;
    }
    std::copy(band_sloped_begin.begin(), band_sloped_begin.end() - 1, fill.begin());
    for (std::size_t k = 0; k < n; ++k) {
        const SlicingEdge &e = slicing_edges[k];
        for (std::size_t b = reach[k].l; b < reach[k].h; ++b)
            if (!level_in(e, b))
                band_sloped[fill[b]++] = {e.p.first, e.p.second, e.q.first - e.p.first, e.q.second - e.p.second,
                                          e.p.second == e.q.second};
    }
}

// The bands by handing every band every edge, and finding a repeated level edge among the band's edges so far:
// the reference the indexed build must match exactly.
void RegionGeometry::build_bands_plain() {
    band_x.clear();
    for (const SlicingEdge &e : slicing_edges) {
        if (e.p.first == e.q.first)
            continue;
        band_x.push_back(e.p.first);
        band_x.push_back(e.q.first);
    }
    std::sort(band_x.begin(), band_x.end());
    band_x.erase(std::unique(band_x.begin(), band_x.end()), band_x.end());
    band_begin.clear();
    band_edges.clear();
    for (std::size_t b = 0; b + 1 < band_x.size(); ++b) {
        band_begin.push_back(band_edges.size());
        for (std::size_t k = 0; k < slicing_edges.size(); ++k) {
            const SlicingEdge &e = slicing_edges[k];
            if (e.p.first == e.q.first)
                continue;
            const double lo = std::min(e.p.first, e.q.first);
            const double hi = std::max(e.p.first, e.q.first);
            if (!(lo <= band_x[b + 1] && hi >= band_x[b]))
                continue;
            // A level edge shared by two regions gives the same height twice, which the column drops as a
            // duplicate: it is listed once.
            const bool level = e.p.second == e.q.second;
            const bool listed =
                level && std::any_of(band_edges.begin() + static_cast<std::ptrdiff_t>(band_begin.back()),
                                     band_edges.end(), [&](std::uint32_t i) {
                                         const SlicingEdge &f = slicing_edges[i];
                                         return f.p.second == f.q.second && f.p.second == e.p.second &&
                                                std::min(f.p.first, f.q.first) == lo &&
                                                std::max(f.p.first, f.q.first) == hi;
                                     });
            if (!listed)
                band_edges.push_back(static_cast<std::uint32_t>(k));
        }
    }
    band_begin.push_back(band_edges.size());
}

// The column lists by asking each edge of every band's list whether it reaches inside the band, and sorting each
// band's level heights: the reference the counted build must match exactly.
void RegionGeometry::build_band_columns_plain() {
    band_level_begin.clear();
    band_level_y.clear();
    band_sloped_begin.clear();
    band_sloped.clear();
    for (std::size_t b = 0; b + 1 < band_x.size(); ++b) {
        band_level_begin.push_back(band_level_y.size());
        band_sloped_begin.push_back(band_sloped.size());
        for (std::size_t i = band_begin[b]; i < band_begin[b + 1]; ++i) {
            const SlicingEdge &e = slicing_edges[band_edges[i]];
            if (!(std::max(e.p.first, e.q.first) > band_x[b] && std::min(e.p.first, e.q.first) < band_x[b + 1]))
                continue;
            if (level_across(e.p.second, e.q.second, e.p.first, band_x[b], band_x[b + 1]))
                band_level_y.push_back(e.p.second);
            else
                band_sloped.push_back(
                    {e.p.first, e.p.second, e.q.first - e.p.first, e.q.second - e.p.second, e.p.second == e.q.second});
        }
        std::sort(band_level_y.begin() + static_cast<std::ptrdiff_t>(band_level_begin.back()), band_level_y.end());
    }
    band_level_begin.push_back(band_level_y.size());
    band_sloped_begin.push_back(band_sloped.size());
}

// For a point (x, y) the column takes, region_at's count differs from the exact even-odd count of the
// polygons only where a computed crossing lies on the wrong side of the point: each computed crossing or
// column height is within about 13 units in the last place of the section's largest coordinate S of the
// exact one, so a point farther than 1e-12 S from every corner's x and farther than 1e-12 S (1 + the
// band's steepest slope) from every edge's column height is counted exactly. The exact count at such a
// point depends only on which edges of the band pass below it, and where no two of the band's edges cross
// by more than that margin inside the band, only on how many. Sections whose coordinates could overflow
// or underflow in the count (beyond 1e100, or edges shorter than 1e-100 along an axis) keep region_at for
// every point.
void RegionGeometry::build_band_margins() {
    band_margin.clear();
    band_x_margin = 0.0;
    if (band_x.size() < 2)
        return;
    double scale = 0.0;
    for (const SlicingEdge &e : slicing_edges) {
        scale =
            std::max({scale, std::fabs(e.p.first), std::fabs(e.p.second), std::fabs(e.q.first), std::fabs(e.q.second)});
        for (const double d : {e.q.first - e.p.first, e.q.second - e.p.second})
            if (d != 0.0 && !(std::fabs(d) >= 1e-100))
                return;
    }
    if (!(scale <= 1e100))
        return;
    // Every corner's x must be a band end, so that no corner lies inside a band.
    std::size_t place = 0;
    for (const double x : corner_x) {
        place = detail::lower_bound_from(band_x, x, place);
        if (place == band_x.size() || x < band_x[place])
            return;
    }
    constexpr double kRelative = 1e-12;
    band_x_margin = kRelative * scale;
    band_margin.assign(band_x.size() - 1, 0.0);
    std::vector<std::pair<double, double>> ends; // the spanning edges' heights at the band's two ends
    for (std::size_t b = 0; b + 1 < band_x.size(); ++b) {
        if (band_begin[b + 1] - band_begin[b] > kMaxBandEdges)
            continue; // a band of many edges would cost more to check than it saves
        const double lo = band_x[b];
        const double hi = band_x[b + 1];
        double steepest = 0.0;
        ends.clear();
        for (std::size_t i = band_begin[b]; i < band_begin[b + 1]; ++i) {
            const SlicingEdge &e = slicing_edges[band_edges[i]];
            steepest = std::max(steepest, std::fabs((e.q.second - e.p.second) / (e.q.first - e.p.first)));
            if (std::min(e.p.first, e.q.first) <= lo && std::max(e.p.first, e.q.first) >= hi)
                ends.emplace_back(column_height(e.p, e.q, lo), column_height(e.p, e.q, hi));
        }
        const double margin = kRelative * scale * (1.0 + steepest);
        if (!std::isfinite(margin))
            continue;
        // Two edges that swap places by more than the margin would make the count ambiguous.
        bool ordered = true;
        for (std::size_t k = 0; k < ends.size() && ordered; ++k)
            for (std::size_t j = k + 1; j < ends.size() && ordered; ++j) {
                const double d_lo = ends[j].first - ends[k].first;
                const double d_hi = ends[j].second - ends[k].second;
                ordered = !((d_lo > margin && d_hi < -margin) || (d_lo < -margin && d_hi > margin));
            }
        if (ordered)
            band_margin[b] = margin;
    }
    build_band_regions();
}

// At the band's middle, each stretch between two of its inner edges' heights (and below and above them all) that
// the slicing would call clear gives the region of every clear height with as many edges below.
// At such a point region_at's count is the exact even-odd count (see build_band_margins), and a polygon's exact
// count of edges crossing the line right of a point off its outline has the parity of its edges crossing the
// column below the point: with no corner at the band's middle, those are its inner edges of the band lower than
// the point. So going up the band's sorted heights, each edge toggles its region (a level edge that the band
// lists once for several regions toggles each of theirs), and the region of a stretch is the last one left odd,
// as region_at takes later regions first. This costs the band's edges rather than a lookup per stretch.
void RegionGeometry::build_band_regions_by_parity() {
    band_region_begin.assign(1, 0);
    band_region.clear();
    if (band_margin.empty())
        return;
    const std::size_t n = slicing_edges.size();
    // Where each polygon's edges start in slicing_edges, which holds them polygon by polygon.
    std::vector<std::size_t> polygon_edges(1, 0);
    polygon_edges.reserve(region_polygons.size() + 1);
    for (const auto &polygon : region_polygons)
        polygon_edges.push_back(polygon_edges.back() + polygon.size());
    const auto region_of = [&](std::size_t k) {
        return static_cast<std::uint32_t>(std::upper_bound(polygon_edges.begin(), polygon_edges.end(), k) -
                                          polygon_edges.begin() - 1);
    };
    // The level edges that repeat one listed in the bands (as build_bands finds them), chained from the listed
    // one: next_repeat of an edge is the next of its group, n for none.
    std::vector<std::uint32_t> level;
    for (std::size_t k = 0; k < n; ++k) {
        const SlicingEdge &e = slicing_edges[k];
        if (e.p.first != e.q.first && e.p.second == e.q.second)
            level.push_back(static_cast<std::uint32_t>(k));
    }
    const auto key = [&](std::size_t k) {
        const SlicingEdge &e = slicing_edges[k];
        return std::make_tuple(e.p.second, std::min(e.p.first, e.q.first), std::max(e.p.first, e.q.first));
    };
    // Of equal keys the earlier edge first, as a stable sort leaves them.
    std::sort(level.begin(), level.end(), [&](std::uint32_t l, std::uint32_t r) {
        const auto kl = key(l), kr = key(r);
        return kl < kr || (kl == kr && l < r);
    });
    std::vector<std::size_t> next_repeat;
    for (std::size_t i = 1; i < level.size(); ++i)
        if (key(level[i]) == key(level[i - 1])) {
            if (next_repeat.empty())
                next_repeat.assign(n, n);
            next_repeat[level[i - 1]] = level[i];
        }

    band_region_begin.reserve(band_x.size());
    std::size_t slots = 0;
    for (std::size_t b = 0; b + 1 < band_x.size(); ++b)
        if (band_margin[b] > 0.0)
            slots +=
                band_level_begin[b + 1] - band_level_begin[b] + band_sloped_begin[b + 1] - band_sloped_begin[b] + 1;
    band_region.reserve(slots);
    struct ColumnAt {
        double y;
        std::uint32_t edge;
    };
    std::vector<ColumnAt> column;
    // The regions left odd, a bit each in words of 64, and the words the band has touched (few: a band's edges
    // belong to a few regions).
    std::vector<std::uint64_t> odd(regions.size() / 64 + 1, 0);
    std::vector<unsigned char> seen(odd.size(), 0);
    std::vector<std::uint32_t> touched;
    const auto toggle = [&](std::size_t k) {
        for (; k < n; k = next_repeat.empty() ? n : next_repeat[k]) {
            const std::uint32_t r = region_of(k);
            odd[r / 64] ^= std::uint64_t{1} << (r % 64);
            if (!seen[r / 64]) {
                seen[r / 64] = 1;
                touched.push_back(r / 64);
            }
        }
    };
    for (std::size_t b = 0; b + 1 < band_x.size(); ++b) {
        const double margin = band_margin[b];
        const double lo = band_x[b], hi = band_x[b + 1];
        const double x = 0.5 * (lo + hi);
        if (margin > 0.0 && x > lo + band_x_margin && x < hi - band_x_margin) {
            // The inner edges' heights as the column lists give them.
            column.clear();
            for (std::size_t i = band_begin[b]; i < band_begin[b + 1]; ++i) {
                const SlicingEdge &e = slicing_edges[band_edges[i]];
                if (!(std::max(e.p.first, e.q.first) > lo && std::min(e.p.first, e.q.first) < hi))
                    continue;
                const bool level_edge = e.p.second == e.q.second;
                const double y =
                    level_edge && std::isfinite(x - e.p.first)
                        ? e.p.second
                        : e.p.second + (x - e.p.first) / (e.q.first - e.p.first) * (e.q.second - e.p.second);
                column.push_back({y, band_edges[i]});
            }
            std::sort(column.begin(), column.end(), [](const ColumnAt &l, const ColumnAt &r) { return l.y < r.y; });
            const std::size_t m = column.size();
            const double step = 1.0 + 4.0 * margin; // beyond the lowest or highest edge
            for (std::size_t k = 0; k <= m; ++k) {
                if (k > 0)
                    toggle(column[k - 1].edge);
                // A height with k edges below, clear of them as the slicing tests a height between two others.
                double y = 0.0;
                bool clear = true;
                if (m > 0 && k == 0) {
                    y = column.front().y - step;
                    clear = column.front().y - y > margin;
                } else if (m > 0 && k == m) {
                    y = column.back().y + step;
                    clear = y - column.back().y > margin + 2e-9;
                } else if (m > 0) {
                    y = 0.5 * (column[k - 1].y + column[k].y);
                    clear = y - column[k - 1].y > margin + 2e-9 && column[k].y - y > margin;
                }
                std::int32_t region = kRegionNotKnown;
                if (clear && std::isfinite(y)) {
                    region = -1;
                    for (const std::uint32_t w : touched)
                        if (odd[w] != 0)
                            region = std::max(region, static_cast<std::int32_t>(64 * w + 63 - __builtin_clzll(odd[w])));
                }
                band_region.push_back(region);
            }
            for (const std::uint32_t w : touched) {
                odd[w] = 0;
                seen[w] = 0;
            }
            touched.clear();
        }
        band_region_begin.push_back(band_region.size());
    }
}

// From the parity of the edges below: cheaper than asking region_at at each clear height.
void RegionGeometry::build_band_regions() {
    build_band_regions_by_parity();
}

void RegionGeometry::build_band_regions_plain() {
    band_region_begin.assign(1, 0);
    band_region.clear();
    if (band_margin.empty())
        return;
    band_region_begin.reserve(band_x.size());
    std::size_t slots = 0;
    for (std::size_t b = 0; b + 1 < band_x.size(); ++b)
        if (band_margin[b] > 0.0)
            slots +=
                band_level_begin[b + 1] - band_level_begin[b] + band_sloped_begin[b + 1] - band_sloped_begin[b] + 1;
    band_region.reserve(slots);
    std::vector<double> heights;
    for (std::size_t b = 0; b + 1 < band_x.size(); ++b) {
        const double margin = band_margin[b];
        const double x = 0.5 * (band_x[b] + band_x[b + 1]);
        if (margin > 0.0 && x > band_x[b] + band_x_margin && x < band_x[b + 1] - band_x_margin) {
            heights.clear();
            heights.assign(band_level_y.begin() + static_cast<std::ptrdiff_t>(band_level_begin[b]),
                           band_level_y.begin() + static_cast<std::ptrdiff_t>(band_level_begin[b + 1]));
            for (std::size_t i = band_sloped_begin[b]; i < band_sloped_begin[b + 1]; ++i) {
                const ColumnEdge &e = band_sloped[i];
                heights.push_back(e.level && std::isfinite(x - e.x0) ? e.y0 : e.y0 + (x - e.x0) / e.dx * e.dy);
            }
            std::sort(heights.begin(), heights.end());
            const std::size_t m = heights.size();
            const double step = 1.0 + 4.0 * margin; // beyond the lowest or highest edge
            for (std::size_t k = 0; k <= m; ++k) {
                // A height with k edges below, clear of them as the slicing tests a height between two others.
                double y = 0.0;
                bool clear = true;
                if (m > 0 && k == 0) {
                    y = heights.front() - step;
                    clear = heights.front() - y > margin;
                } else if (m > 0 && k == m) {
                    y = heights.back() + step;
                    clear = y - heights.back() > margin + 2e-9;
                } else if (m > 0) {
                    y = 0.5 * (heights[k - 1] + heights[k]);
                    clear = y - heights[k - 1] > margin + 2e-9 && heights[k] - y > margin;
                }
                std::int32_t region = kRegionNotKnown;
                if (clear && std::isfinite(y)) {
                    const Region *found = region_at(x, y);
                    region = found ? static_cast<std::int32_t>(found - regions.data()) : -1;
                }
                band_region.push_back(region);
            }
        }
        band_region_begin.push_back(band_region.size());
    }
}

// Every region's edges that a horizontal line crosses, found by height: the distinct heights of the
// straddling edges' corners cut the section into levels, and each level lists the edges that straddle every
// height inside it, later regions first. A level then holds the crossings of region_at_plain's count, so the
// lookup costs the edges at that height, not every edge of every region. Where the levels would hold more
// than a few times the edges (tall edges over many heights) the index is left empty and the plain count
// serves.
namespace {

// The smallest power of two at or above n (1 for 0).
std::size_t leaves_for(std::size_t n) {
    std::size_t leaves = 1;
    while (leaves < n)
        leaves *= 2;
    return leaves;
}

} // namespace

// Each region's edges by height and by reach. An edge's crossing of a height it straddles lies within its x range
// up to the rounding of crosses_right_of, which within 1e100 and with no edge shorter than 1e-100 along an axis is
// far below the billionth of its corners' size that the reach adds on each side; a vertical edge's crossing is its
// x exactly, so its reach is that x.
void RegionGeometry::build_region_crossings() {
    crossing_y_begin.clear();
    crossing_y.clear();
    crossing_node_begin.clear();
    crossing_list_begin.clear();
    crossing_list_reach.clear();
    crossing_near_begin.clear();
    crossing_near_edge.clear();
    crossing_near_lo.clear();
    crossing_near_tree_begin.clear();
    crossing_near_hi_most.clear();
    if (region_edges.size() >= std::numeric_limits<std::uint32_t>::max())
        return;
    for (const RegionEdge &e : region_edges) {
        for (const double v : {e.ax, e.ay, e.bx, e.by})
            if (!(std::fabs(v) <= 1e100))
                return;
        for (const double d : {e.bx - e.ax, e.by - e.ay})
            if (d != 0.0 && !(std::fabs(d) >= 1e-100))
                return;
    }
    const std::size_t n = region_edges.size();
    const std::size_t regions_count = regions.size();
    std::vector<double> reach_lo(n), reach_hi(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RegionEdge &e = region_edges[i];
        const double slack = e.vertical ? 0.0 : 1e-9 * (std::fabs(e.ax) + std::fabs(e.bx)) + 1e-300;
        reach_lo[i] = std::min(e.ax, e.bx) - slack;
        reach_hi[i] = std::max(e.ax, e.bx) + slack;
    }
    // Each region's heights: its corners at an end of an edge that is not level, ascending and each once. A corner
    // ends two edges of its outline, so it is taken once rather than once for each.
    // Gathered apart, so that the lookup takes only the room of the distinct heights.
    std::vector<double> heights;
    crossing_y_begin.reserve(regions_count + 1);
    for (std::size_t r = 0; r < regions_count; ++r) {
        crossing_y_begin.push_back(heights.size());
        const std::vector<XY> &polygon = region_polygons[r];
        const std::size_t m = polygon.size();
        for (std::size_t i = 0; i < m; ++i) {
            const double y = polygon[i].second;
            if (y != polygon[(i + m - 1) % m].second || y != polygon[(i + 1) % m].second)
                heights.push_back(y);
        }
        const auto first = heights.begin() + static_cast<std::ptrdiff_t>(crossing_y_begin.back());
        std::sort(first, heights.end());
        heights.erase(std::unique(first, heights.end()), heights.end());
    }
    crossing_y_begin.push_back(heights.size());
    crossing_y.assign(heights.begin(), heights.end());

    // Each region's edges by reach lo (of equal reach the earlier edge first), and each edge's levels [l, h) in its
    // region's heights: worked out once, then the lists are counted and filled in place, each list one array sized
    // to what it holds.
    std::vector<std::uint32_t> by_reach(n);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> levels_of(n);
    const auto leaves_of = [&](std::size_t r) {
        const std::size_t heights = crossing_y_begin[r + 1] - crossing_y_begin[r];
        return leaves_for(heights < 2 ? 0 : heights - 1);
    };
    std::size_t nodes = 0, near = 0, tree = 0;
    for (std::size_t r = 0; r < regions_count; ++r) {
        const std::size_t first = region_edge_begin[r], last = region_edge_begin[r + 1];
        for (std::size_t i = first; i < last; ++i)
            by_reach[i] = static_cast<std::uint32_t>(i);
        const auto begin = by_reach.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = by_reach.begin() + static_cast<std::ptrdiff_t>(last);
        // Edges along an outline come in a few runs of reach up or down.
        std::vector<std::uint32_t> places(begin, end);
        detail::sort_places_by(places, [&](std::uint32_t i) { return std::make_pair(reach_lo[i], i); });
        std::copy(places.begin(), places.end(), begin);
        const double *const region_y = crossing_y.data() + crossing_y_begin[r];
        const double *const region_y_end = crossing_y.data() + crossing_y_begin[r + 1];
        const auto at = [&](double y) {
            return static_cast<std::uint32_t>(std::lower_bound(region_y, region_y_end, y) - region_y);
        };
        std::size_t sloped = 0;
        for (std::size_t k = first; k < last; ++k) {
            const RegionEdge &e = region_edges[by_reach[k]];
            levels_of[k] = {at(std::min(e.ay, e.by)), at(std::max(e.ay, e.by))};
            sloped += e.vertical ? 0 : 1;
        }
        nodes += 2 * leaves_of(r);
        near += sloped;
        tree += sloped > 0 ? 2 * leaves_for(sloped) : 0;
    }
    // Each edge goes to the nodes that cover its levels [l, h) and no more.
    const auto each_node = [](std::pair<std::uint32_t, std::uint32_t> lh, std::size_t leaves, auto &&fn) {
        for (std::size_t a = lh.first + leaves, b = lh.second + leaves; a < b; a /= 2, b /= 2) {
            if (a & 1)
                fn(a++);
            if (b & 1)
                fn(--b);
        }
    };
    // Node g of the whole (a region's node plus where its nodes start) starts its list at crossing_list_begin[g].
    crossing_node_begin.reserve(regions_count + 1);
    crossing_list_begin.assign(nodes + 1, 0);
    for (std::size_t r = 0, base = 0; r < regions_count; ++r) {
        crossing_node_begin.push_back(base);
        const std::size_t leaves = leaves_of(r);
        if (crossing_y_begin[r + 1] - crossing_y_begin[r] >= 2)
            for (std::size_t k = region_edge_begin[r]; k < region_edge_begin[r + 1]; ++k)
                each_node(levels_of[k], leaves, [&](std::size_t node) { ++crossing_list_begin[base + node + 1]; });
        base += 2 * leaves;
    }
    crossing_node_begin.push_back(nodes);
    for (std::size_t g = 0; g < nodes; ++g)
        crossing_list_begin[g + 1] += crossing_list_begin[g];
    crossing_list_reach.resize(crossing_list_begin[nodes]);
    {
        std::vector<std::size_t> fill(crossing_list_begin.begin(), crossing_list_begin.end() - 1);
        for (std::size_t r = 0; r < regions_count; ++r) {
            const std::size_t base = crossing_node_begin[r];
            const std::size_t leaves = leaves_of(r);
            if (crossing_y_begin[r + 1] - crossing_y_begin[r] >= 2)
                for (std::size_t k = region_edge_begin[r]; k < region_edge_begin[r + 1]; ++k)
                    each_node(levels_of[k], leaves, [&](std::size_t node) {
                        crossing_list_reach[fill[base + node]++] = reach_lo[by_reach[k]];
                    });
        }
    }
    // The sloped edges by reach, with the tree of their largest reach hi.
    crossing_near_begin.reserve(regions_count + 1);
    crossing_near_tree_begin.reserve(regions_count + 1);
    crossing_near_edge.reserve(near);
    crossing_near_lo.reserve(near);
    crossing_near_hi_most.reserve(tree);
    for (std::size_t r = 0; r < regions_count; ++r) {
        crossing_near_begin.push_back(crossing_near_edge.size());
        crossing_near_tree_begin.push_back(crossing_near_hi_most.size());
        const std::size_t near0 = crossing_near_edge.size();
        for (std::size_t k = region_edge_begin[r]; k < region_edge_begin[r + 1]; ++k)
            if (!region_edges[by_reach[k]].vertical) {
                crossing_near_edge.push_back(by_reach[k]);
                crossing_near_lo.push_back(reach_lo[by_reach[k]]);
            }
        const std::size_t count = crossing_near_edge.size() - near0;
        if (count > 0) {
            const std::size_t tree_leaves = leaves_for(count);
            const std::size_t t0 = crossing_near_hi_most.size();
            crossing_near_hi_most.resize(t0 + 2 * tree_leaves, -std::numeric_limits<double>::infinity());
            for (std::size_t k = 0; k < count; ++k)
                crossing_near_hi_most[t0 + tree_leaves + k] = reach_hi[crossing_near_edge[near0 + k]];
            for (std::size_t k = tree_leaves; k-- > 1;)
                crossing_near_hi_most[t0 + k] =
                    std::max(crossing_near_hi_most[t0 + 2 * k], crossing_near_hi_most[t0 + 2 * k + 1]);
        }
    }
    crossing_near_begin.push_back(crossing_near_edge.size());
    crossing_near_tree_begin.push_back(crossing_near_hi_most.size());
}

namespace {

// point_in_polygon's even-odd step: whether the edge crosses height y to the right of x. On a vertical edge the
// crossing is the edge's x exactly (a zero numerator), which needs no division.
template <typename Edge> bool crosses_right_of(const Edge &e, double x, double y) {
    if ((e.ay > y) == (e.by > y))
        return false;
    const double rise = y - e.ay;
    const double x_cross = e.vertical && std::isfinite(rise) ? e.ax : e.ax + rise * (e.bx - e.ax) / (e.by - e.ay);
    return x < x_cross;
}

} // namespace

// The count of region r's edges crossing height y right of x, as region_at_plain takes it, is odd.
bool RegionGeometry::crossing_inside(std::size_t r, double x, double y) const {
    const double *const heights = crossing_y.data() + crossing_y_begin[r];
    const double *const heights_end = crossing_y.data() + crossing_y_begin[r + 1];
    if (heights_end - heights < 2 || !(y >= heights[0] && y < heights_end[-1]))
        return false; // no edge straddles y (NaN included)
    const auto level = static_cast<std::size_t>(std::upper_bound(heights, heights_end, y) - heights - 1);
    const std::size_t nodes = crossing_node_begin[r + 1] - crossing_node_begin[r];
    bool inside = false;
    // The straddling edges wholly right of x each cross right of it: only their count's parity matters.
    for (std::size_t node = nodes / 2 + level; node >= 1; node /= 2) {
        const std::size_t g = crossing_node_begin[r] + node;
        const double *const list = crossing_list_reach.data() + crossing_list_begin[g];
        const double *const list_end = crossing_list_reach.data() + crossing_list_begin[g + 1];
        if ((list_end - std::upper_bound(list, list_end, x)) % 2 != 0)
            inside = !inside;
    }
    // The sloped edges whose reach holds x, tested as region_at_plain tests them; those left of it never cross.
    const std::size_t near0 = crossing_near_begin[r];
    const std::size_t near = crossing_near_begin[r + 1] - near0;
    if (near == 0)
        return inside;
    const double *const lo = crossing_near_lo.data() + near0;
    const auto reached = static_cast<std::size_t>(std::upper_bound(lo, lo + near, x) - lo); // reach lo <= x
    const double *const most = crossing_near_hi_most.data() + crossing_near_tree_begin[r];
    const std::size_t tree_leaves = (crossing_near_tree_begin[r + 1] - crossing_near_tree_begin[r]) / 2;
    struct Visit {
        std::size_t node, first, width;
    };
    Visit stack[2 * 64];
    std::size_t top = 0;
    stack[top++] = {1, 0, tree_leaves};
    while (top > 0) {
        const Visit v = stack[--top];
        if (v.first >= reached || !(most[v.node] >= x))
            continue;
        if (v.width <= 16) {
            const std::size_t end = std::min(v.first + v.width, reached);
            for (std::size_t i = v.first; i < end; ++i)
                if (most[tree_leaves + i] >= x && crosses_right_of(region_edges[crossing_near_edge[near0 + i]], x, y))
                    inside = !inside;
            continue;
        }
        const std::size_t half = v.width / 2;
        stack[top++] = {2 * v.node + 1, v.first + half, half};
        stack[top++] = {2 * v.node, v.first, half};
    }
    return inside;
}

// region_at_plain's answer through each region's crossing index, later regions first.
const Region *RegionGeometry::region_at(double x, double y) const {
    if (crossing_y_begin.empty())
        return region_at_plain(x, y);
    for (std::size_t i = regions.size(); i-- > 0;) {
        if (y < region_y_range[i].first || y >= region_y_range[i].second)
            continue;
        if (crossing_inside(i, x, y))
            return &regions[i];
    }
    return nullptr;
}

// point_in_polygon over every region, later regions first: the reference of region_at.
const Region *RegionGeometry::region_at_plain(double x, double y) const {
    for (std::size_t i = regions.size(); i-- > 0;) {
        // Even-odd counting finds no crossing edge outside the polygon's height range.
        if (y < region_y_range[i].first || y >= region_y_range[i].second)
            continue;
        // point_in_polygon's even-odd count, step for step.
        bool inside = false;
        for (std::size_t k = region_edge_begin[i]; k < region_edge_begin[i + 1]; ++k) {
            const RegionEdge &e = region_edges[k];
            if (crosses_right_of(e, x, y))
                inside = !inside;
        }
        if (inside)
            return &regions[i];
    }
    return nullptr;
}

// A base within 1e-6 under the ground (a circle grazing the toe, or a surface laid along the ground) has its
// point 1e-6 above it out of the soil. The base itself still lies in its region, or on its outline within the
// geometry's tolerance, where the even-odd count may fall either way.
const Region *RegionGeometry::region_under_base(double x, double y_base) const {
    if (const Region *region = region_at(x, y_base))
        return region;
    for (std::size_t i = regions.size(); i-- > 0;)
        if (on_boundary({x, y_base}, region_polygons[i]))
            return &regions[i];
    return nullptr;
}

double RegionGeometry::column_height(const XY &p, const XY &q, double x) {
    // On a level edge the formula gives the edge's height exactly (a zero factor), without dividing.
    return p.second == q.second && std::isfinite(x - p.first)
               ? p.second
               : p.second + (x - p.first) / (q.first - p.first) * (q.second - p.second);
}

std::size_t RegionGeometry::band_of(double x, std::size_t hint) const {
    if (hint != kNoBand && hint + 1 < band_x.size() && x >= band_x[hint]) {
        // Slices go left to right, mostly into the band of the slice before or one of the next few (one per
        // point of a dense ground line): as the search below would find.
        const std::size_t last = std::min(hint + 4, band_x.size() - 1);
        for (std::size_t b = hint; b < last; ++b)
            if (x < band_x[b + 1])
                return b;
    }
    if (band_x.size() < 2 || !(x >= band_x.front() && x <= band_x.back()))
        return kNoBand; // no non-vertical edge reaches x
    const auto b = static_cast<std::size_t>(std::upper_bound(band_x.begin(), band_x.end(), x) - band_x.begin());
    return std::min(b, band_x.size() - 1) - 1;
}

template <class Fn> void RegionGeometry::for_each_edge_spanning(double x, std::size_t band, Fn &&fn) const {
    if (band == kNoBand)
        return;
    for (std::size_t i = band_begin[band]; i < band_begin[band + 1]; ++i) {
        const SlicingEdge &e = slicing_edges[band_edges[i]];
        if (x < std::min(e.p.first, e.q.first) || x > std::max(e.p.first, e.q.first))
            continue;
        fn(e.p, e.q);
    }
}

// The caller's breaks, the load ends, and every region corner over the mass: a corner on the ground
// is a kink of the surface (a hard break); one between the ground and the slip surface changes the
// soil column.
template <class InRange, class SurfaceY>
void RegionGeometry::add_corner_breaks(const SlipSurfaceDef &def, double lo, double hi, const InRange &in_range,
                                       const SurfaceY &surface_y, std::vector<SliceScratch::Break> &breaks) const {
    for (double x : def.breaks)
        if (in_range(x))
            breaks.emplace_back(x, true);
    for (double x : load_breaks)
        if (in_range(x))
            breaks.emplace_back(x, true);
    if (!(lo < hi))
        return; // no x is in range (NaN included)
    // The corners strictly between lo and hi; the breaks are sorted later, so their order is free.
    const auto from = std::upper_bound(corner_x_ascending.begin(), corner_x_ascending.end(), lo);
    const auto to = std::lower_bound(from, corner_x_ascending.end(), hi);
    for (auto at = from; at != to; ++at) {
        const SlicingCorner &corner =
            slicing_corners[corner_by_x[static_cast<std::size_t>(at - corner_x_ascending.begin())]];
        if (!in_range(corner.at.first) || !corner.has_ground)
            continue;
        if (corner.on_ground) {
            breaks.emplace_back(corner.at.first, true);
        } else {
            const auto s = surface_y(corner.at.first);
            if (s && corner.at.second > *s + 1e-9)
                breaks.emplace_back(corner.at.first, false);
        }
    }
}

// The water table's points (hard breaks) and, segment by segment, where the slip surface crosses
// it (added by `surface_crossings`) and where the ground line crosses it (soft breaks). Breaks at
// equal x merge whatever their order, a hard one making the merged break hard.
// The table ascends in x (it is sorted when the geometry is built), so its points and the segments that reach into
// (lo, hi) are one run of it, found by a search: a surface asks only the table over its mass.
template <class InRange, class SurfaceCrossings>
void RegionGeometry::add_water_table_breaks(double lo, double hi, const InRange &in_range,
                                            std::vector<SliceScratch::Break> &breaks,
                                            const SurfaceCrossings &surface_crossings) const {
    const auto &wt = *water_table;
    const auto [first, last] = detail::segments_reaching(wt, lo - water_margin, hi + water_margin);
    for (std::size_t i = first; i <= last && i < wt.size(); ++i)
        if (in_range(wt[i].first))
            breaks.emplace_back(wt[i].first, true);
    for (std::size_t i = first; i < last; ++i)
        surface_crossings(wt[i], wt[i + 1]);
    for (double x : water_ground_x)
        if (in_range(x))
            breaks.emplace_back(x, false);
}

template <class InRange, class SurfaceCrossings>
void RegionGeometry::add_water_table_breaks_plain(const InRange &in_range, std::vector<SliceScratch::Break> &breaks,
                                                  const SurfaceCrossings &surface_crossings) const {
    const auto &wt = *water_table;
    for (const XY &p : wt)
        if (in_range(p.first))
            breaks.emplace_back(p.first, true);
    for (std::size_t i = 0; i + 1 < wt.size(); ++i)
        surface_crossings(wt[i], wt[i + 1]);
    for (double x : water_ground_x)
        if (in_range(x))
            breaks.emplace_back(x, false);
}

void RegionGeometry::add_circle_water_breaks(double xc, double yc, double R, double lo, double hi,
                                             std::vector<SliceScratch::Break> &breaks) const {
    const auto in_range = [&](double x) { return x > lo && x < hi; };
    add_water_table_breaks(lo, hi, in_range, breaks, [&](const XY &w0, const XY &w1) {
        for (const XY &c : lower_circle_crossings(xc, yc, R, w0, w1))
            if (in_range(c.first))
                breaks.emplace_back(c.first, false);
    });
}

void RegionGeometry::add_circle_water_breaks_plain(double xc, double yc, double R, double lo, double hi,
                                                   std::vector<SliceScratch::Break> &breaks) const {
    const auto in_range = [&](double x) { return x > lo && x < hi; };
    add_water_table_breaks_plain(in_range, breaks, [&](const XY &w0, const XY &w1) {
        for (const XY &c : lower_circle_crossings(xc, yc, R, w0, w1))
            if (in_range(c.first))
                breaks.emplace_back(c.first, false);
    });
}

// ---------------------------------------------------------------------------------------------
// Surface definitions

std::optional<double> RegionGeometry::SlipSurfaceDef::surface_y(double x) const {
    if (circular)
        return lower_arc(xc, yc, R, x);
    if (!polyline || polyline->empty())
        throw std::logic_error("A polyline slip surface was prepared without its points.");
    const std::vector<XY> &pts = *polyline;
    if (x < pts.front().first - 1e-9 || x > pts.back().first + 1e-9)
        return std::nullopt;
    return polyline_value(pts, x);
}

namespace {

// A circle's def between the given entry and exit, its moment axis at the centre.
RegionGeometry::SlipSurfaceDef circle_def(double xc, double yc, double R, std::pair<double, double> entry_exit) {
    RegionGeometry::SlipSurfaceDef def;
    def.axis_x = xc;
    def.axis_y = yc;
    def.circular = true;
    def.xc = xc;
    def.yc = yc;
    def.R = R;
    def.x_entry = entry_exit.first;
    def.x_exit = entry_exit.second;
    return def;
}

} // namespace

RegionGeometry::SlipSurfaceDef RegionGeometry::circle_surface(double xc, double yc, double R) const {
    return circle_def(xc, yc, R, entry_exit_x(xc, yc, R));
}

std::vector<Slice> RegionGeometry::generate_slices(double xc, double yc, double R, int n) const {
    SliceScratch scratch;
    std::vector<Slice> slices;
    slice_circle(xc, yc, R, n, scratch, slices);
    return slices;
}

void RegionGeometry::slice_circle(double xc, double yc, double R, int n, SliceScratch &scratch,
                                  std::vector<Slice> &out) const {
    std::optional<SurfaceRefusal> refusal;
    slice_circle_or_refusal(xc, yc, R, n, scratch, out, refusal);
    if (refusal)
        refusal->raise();
}

void RegionGeometry::slice_circle_or_refusal(double xc, double yc, double R, int n, SliceScratch &scratch,
                                             std::vector<Slice> &out, std::optional<SurfaceRefusal> &refusal) const {
    require_slice_count(n);
    const auto entry_exit = entry_exit_into(xc, yc, R, scratch, refusal);
    if (refusal) {
        out.clear();
        return;
    }
    slice_def(circle_def(xc, yc, R, entry_exit), n, scratch, out, refusal);
}

std::vector<Slice> RegionGeometry::generate_slices_on_polyline(const std::vector<XY> &pts, double axis_x, double axis_y,
                                                               int n) const {
    SliceScratch scratch;
    std::vector<Slice> slices;
    slice_polyline(pts, axis_x, axis_y, n, scratch, slices);
    return slices;
}

void RegionGeometry::slice_polyline(const std::vector<XY> &pts, double axis_x, double axis_y, int n,
                                    SliceScratch &scratch, std::vector<Slice> &out) const {
    require_slice_count(n);
    if (pts.size() < 2)
        throw InputRefusal("A slip surface needs at least two points.");
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (!std::isfinite(pts[i].first) || !std::isfinite(pts[i].second))
            throw InputRefusal("Point " + std::to_string(i + 1) + " of the slip surface, (" + format_g(pts[i].first) +
                               ", " + format_g(pts[i].second) +
                               "), is not a pair of finite numbers: the surface cannot be sliced.");
    }
    if (!std::isfinite(axis_x) || !std::isfinite(axis_y))
        throw InputRefusal("The moment axis of the slip surface, (" + format_g(axis_x) + ", " + format_g(axis_y) +
                           "), is not a pair of finite numbers.");
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (!(pts[i].first > pts[i - 1].first))
            throw InputRefusal("Slip surface points must run left to right with increasing x; a vertical "
                               "or reversed segment cannot be sliced in x.");

    SlipSurfaceDef def;
    def.polyline = &pts;
    def.axis_x = axis_x;
    def.axis_y = axis_y;
    def.circular = false;
    def.xc = 0.0;
    def.yc = 0.0;
    def.R = 1.0;
    def.x_entry = pts.front().first;
    def.x_exit = pts.back().first;

    // Surface minus ground, empty where either has no value.
    auto height_above_ground = [&](double x) -> std::optional<double> {
        const auto g = ground_elevation_opt(x);
        const auto s = def.surface_y(x);
        if (!g || !s)
            return std::nullopt;
        return *s - *g;
    };
    // The surface enters the soil between `above` and `below`; returns the end in the soil.
    auto bisect_entry = [&](double above, double below) {
        for (int i = 0; i < 80; ++i) {
            const double mid = 0.5 * (above + below);
            const auto h = height_above_ground(mid);
            if (!h)
                break;
            if (*h > 0.0)
                above = mid;
            else
                below = mid;
        }
        return below;
    };

    // A surface drawn from above the ground starts where it enters the soil.
    if (const auto h = height_above_ground(def.x_entry); h && *h > 1e-9) {
        std::optional<double> below;
        for (const XY &p : pts) {
            const auto hp = height_above_ground(p.first);
            if (hp && *hp <= 0.0) {
                below = p.first;
                break;
            }
        }
        if (!below)
            throw SurfaceGeometryError("The slip surface lies above the ground along its whole length: there is no "
                                       "soil between the two, so there is nothing to slice.",
                                       2);
        def.x_entry = bisect_entry(def.x_entry, *below);
    }
    if (const auto h = height_above_ground(def.x_exit); h && *h > 1e-9) {
        double below = def.x_entry;
        for (std::size_t i = pts.size(); i-- > 0;) {
            const auto hp = height_above_ground(pts[i].first);
            if (hp && *hp <= 0.0) {
                below = pts[i].first;
                break;
            }
        }
        def.x_exit = bisect_entry(def.x_exit, below);
    }
    // The bisections end within rounding of a touching vertex, so a mass narrower than the engine's
    // x tolerance is a single point too.
    if (!(def.x_exit > def.x_entry + 1e-9))
        throw SurfaceGeometryError(
            "The slip surface meets the ground at a single point only: there is no mass between its two ends.", 2);

    polyline_stations_into(def, pts, n, scratch);
    slice_stations(def, n, scratch, out);
}

// ---------------------------------------------------------------------------------------------
// Stations

std::vector<double> RegionGeometry::circle_stations(const SlipSurfaceDef &def, int n) const {
    require_slice_count(n);
    SliceScratch scratch;
    circle_stations_into(def, n, scratch);
    return scratch.stations;
}

void RegionGeometry::circle_stations_into(const SlipSurfaceDef &def, int n, SliceScratch &scratch) const {
    const double lo = def.x_entry + 1e-6;
    const double hi = def.x_exit - 1e-6;
    auto in_range = [&](double x) { return x > lo && x < hi; };
    const double xc = def.xc, yc = def.yc, R = def.R;
    std::vector<StationBreak> &breaks = scratch.breaks;
    breaks.clear();

    add_corner_breaks(
        def, lo, hi, in_range, [&](double x) { return lower_arc(xc, yc, R, x); }, breaks);

    const bool water = has_water_table(water_table);
    // Only the edges with a point in range can give a break.
    for_each_edge_reaching(lo, hi, [&](std::size_t e) {
        const SlicingEdge &edge = slicing_edges[e];
        const XY &p = edge.p;
        if (!edge.on_ground && !edge.point_like) {
            for (const XY &c : lower_circle_crossings(xc, yc, R, p, edge.dx, edge.dy, edge.dd)) {
                if (!in_range(c.first))
                    continue;
                double g = 0.0;
                if (ground_elevation_into(c.first, g) && c.second <= g + 1e-7)
                    breaks.emplace_back(c.first, false);
            }
        }
        // The circle touching an edge (a grazing base) is a place where the column changes.
        const double dx = edge.dx, dy = edge.dy, dd = edge.dd;
        if (dd > 0.0) {
            const double u = ((xc - p.first) * dx + (yc - p.second) * dy) / dd;
            const double fx = p.first + u * dx, fy = p.second + u * dy;
            if (param_ok(u) && fy < yc && in_range(fx)) {
                // Within 1e-6 of the circle the squared distance is within 1e-6 (2R + 1e-6) of R^2: a foot well
                // beyond that (with room for rounding) is no nearer, and needs no hypot.
                const double d2 = (fx - xc) * (fx - xc) + (fy - yc) * (fy - yc);
                if (!(std::fabs(d2 - R * R) > 2e-6 * (2.0 * R + 1e-6) + 1e-12 * (d2 + R * R)) &&
                    std::fabs(std::hypot(fx - xc, fy - yc) - R) <= 1e-6)
                    breaks.emplace_back(fx, false);
            }
        }
        for (std::size_t i = edge_water_begin[e]; i < edge_water_begin[e + 1]; ++i) {
            const XY &c = edge_water[i];
            if (!in_range(c.first))
                continue;
            const auto arc = lower_arc(xc, yc, R, c.first);
            if (arc && c.second > *arc)
                breaks.emplace_back(c.first, false);
        }
    });

    if (water)
        add_circle_water_breaks(xc, yc, R, lo, hi, breaks);
    stations_from_breaks(def.x_entry, def.x_exit, n, scratch);
}

std::vector<double> RegionGeometry::polyline_stations(const SlipSurfaceDef &def, const std::vector<XY> &pts,
                                                      int n) const {
    require_slice_count(n);
    SliceScratch scratch;
    SlipSurfaceDef own = def;
    own.polyline = &pts;
    polyline_stations_into(own, pts, n, scratch);
    return scratch.stations;
}

void RegionGeometry::polyline_stations_into(const SlipSurfaceDef &def, const std::vector<XY> &pts, int n,
                                            SliceScratch &scratch) const {
    const double lo = def.x_entry + 1e-6;
    const double hi = def.x_exit - 1e-6;
    auto in_range = [&](double x) { return x > lo && x < hi; };
    std::vector<StationBreak> &breaks = scratch.breaks;
    breaks.clear();

    for (const XY &p : pts)
        if (in_range(p.first))
            breaks.emplace_back(p.first, true);
    add_corner_breaks(
        def, lo, hi, in_range, [&def](double x) { return def.surface_y(x); }, breaks);

    const bool water = has_water_table(water_table);
    // Only the edges with a point in range can give a break.
    for_each_edge_reaching(lo, hi, [&](std::size_t e) {
        if (slicing_edges[e].on_ground)
            return;
        const XY &p = slicing_edges[e].p;
        const XY &q = slicing_edges[e].q;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const auto c = segment_crossing(p, q, pts[i], pts[i + 1]);
            if (!c || !in_range(c->first))
                continue;
            const auto g = ground_elevation_opt(c->first);
            if (g && c->second <= *g + 1e-7)
                breaks.emplace_back(c->first, false);
        }
        for (std::size_t i = edge_water_begin[e]; i < edge_water_begin[e + 1]; ++i) {
            const XY &c = edge_water[i];
            if (!in_range(c.first))
                continue;
            const auto s = def.surface_y(c.first);
            if (s && *s < c.second)
                breaks.emplace_back(c.first, false);
        }
    });

    if (water) {
        add_water_table_breaks(lo, hi, in_range, breaks, [&](const XY &w0, const XY &w1) {
            for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
                const auto c = segment_crossing(w0, w1, pts[k], pts[k + 1]);
                if (c && in_range(c->first))
                    breaks.emplace_back(c->first, true);
            }
        });
    }
    stations_from_breaks(def.x_entry, def.x_exit, n, scratch);
}

// ---------------------------------------------------------------------------------------------
// Slices

std::vector<Slice> RegionGeometry::generate_slices_on(const SlipSurfaceDef &def, int n) const {
    SliceScratch scratch;
    std::vector<Slice> slices;
    std::optional<SurfaceRefusal> refusal;
    slice_def(def, n, scratch, slices, refusal);
    if (refusal)
        refusal->raise();
    return slices;
}

void RegionGeometry::slice_def(const SlipSurfaceDef &def, int n, SliceScratch &scratch, std::vector<Slice> &out,
                               std::optional<SurfaceRefusal> &refusal) const {
    slice_def_at(def, n, false, scratch, out, refusal);
}

void RegionGeometry::slice_stations(const SlipSurfaceDef &def, int n, SliceScratch &scratch,
                                    std::vector<Slice> &out) const {
    std::optional<SurfaceRefusal> refusal;
    slice_def_at(def, n, true, scratch, out, refusal);
    if (refusal)
        refusal->raise();
}

namespace {

// A handful of heights: insertion sort (equal heights are equal numbers, so the order is std::sort's).
inline void sort_heights(double *heights, std::size_t count) {
    for (std::size_t k = 1; k < count; ++k) {
        const double v = heights[k];
        std::size_t j = k;
        for (; j > 0 && v < heights[j - 1]; --j)
            heights[j] = heights[j - 1];
        heights[j] = v;
    }
}

// The ground goes in last, into sorted heights with room for it; the new count comes back. An edge of the ground
// gives about its height, a rounding above or below it at random, so the step past the height below is taken
// without a branch; a further step is rare.
inline std::size_t insert_ground(double *heights, std::size_t count, double ground) {
    const double top = heights[count - 1];
    const bool step = ground < top;
#if defined(__GNUC__) && defined(__SSE2__)
    const Pair in_order = {top, ground};
    const Pair swapped = {ground, top};
    const Pair grounds = {ground, ground};
    store_pair(heights + count - 1, grounds < Pair{top, top} ? swapped : in_order);
#else
    heights[count - 1] = step ? ground : top;
    heights[count] = step ? top : ground;
#endif
    const bool further = step & (count >= 2) & (ground < heights[count >= 2 ? count - 2 : 0]);
    if (further) {
        std::size_t j = count - 1;
        for (; j > 0 && ground < heights[j - 1]; --j)
            heights[j] = heights[j - 1];
        heights[j] = ground;
    }
    return count + 1;
}

} // namespace

// The hot steps of the slicing are written apart for reading but must cost no call.
#if defined(__GNUC__)
#define SLICING_STEP __attribute__((always_inline)) inline
#else
#define SLICING_STEP inline
#endif

// What the column asks of the band, looked up again only where the slices pass into another (no band has
// no ends, so every x is outside it).
struct RegionGeometry::BandView {
    double lo, hi;             // its ends
    double lo_clear, hi_clear; // inside these its margin holds
    double margin;
    const double *levels, *levels_end;     // its band_level_y entries
    const ColumnEdge *sloped, *sloped_end; // its band_sloped entries
    const std::int32_t *regions;           // its band_region entries, region_slots of them
    std::size_t region_slots;
};

// What a slice is made of, as the slicing found it.
struct RegionGeometry::SliceAt {
    double x_mid, width, y_base, ground;
    double alpha, length, sin_a, cos_a; // of its base
    double column_sum;                  // the column's weight per unit width
    double axis_x, axis_y;
    bool circular;
};

void RegionGeometry::stations_into(const SlipSurfaceDef &def, int n, SliceScratch &scratch) const {
    std::vector<double> &stations = scratch.stations;
    if (!def.stations.empty()) {
        stations.assign(def.stations.begin(), def.stations.end());
    } else if (def.circular) {
        circle_stations_into(def, n, scratch);
    } else {
        const int count = n <= 0 ? 1 : n;
        const double span = def.x_exit - def.x_entry;
        std::vector<double> &xs = scratch.xs;
        xs.clear();
        for (int i = 0; i <= count; ++i)
            xs.push_back(def.x_entry + span * i / count);
        for (double x : def.breaks)
            if (x > def.x_entry + 1e-9 && x < def.x_exit - 1e-9)
                xs.push_back(x);
        std::sort(xs.begin(), xs.end());
        const double tol = std::max(span * 1e-6, 1e-9);
        stations.clear();
        for (double x : xs)
            if (stations.empty() || x - stations.back() > tol)
                stations.push_back(x);
        if (std::fabs(def.x_exit - stations.back()) > tol)
            stations.push_back(def.x_exit);
    }
}

SLICING_STEP RegionGeometry::BandView RegionGeometry::band_view(std::size_t band) const {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (band == kNoBand)
        return {nan, nan, nan, nan, 0.0, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    const bool has_regions = band + 1 < band_region_begin.size();
    return {band_x[band],
            band_x[band + 1],
            band_x[band] + band_x_margin,
            band_x[band + 1] - band_x_margin,
            band < band_margin.size() ? band_margin[band] : 0.0,
            band_level_y.data() + band_level_begin[band],
            band_level_y.data() + band_level_begin[band + 1],
            band_sloped.data() + band_sloped_begin[band],
            band_sloped.data() + band_sloped_begin[band + 1],
            has_regions ? band_region.data() + band_region_begin[band] : nullptr,
            has_regions ? band_region_begin[band + 1] - band_region_begin[band] : 0};
}

SLICING_STEP std::size_t RegionGeometry::column_heights_into(double x_mid, double y_base, double ground,
                                                             std::size_t band, const BandView &view, double *heights,
                                                             std::size_t &below_base) const {
    below_base = 0; // edges under the column
    std::size_t count = 0;
    heights[count++] = y_base; // the ground goes last, where the sort mostly leaves it
    const double low = y_base - 1e-9, high = ground + 1e-9;
    if (x_mid > view.lo && x_mid < view.hi) {
        // Strictly inside the band every edge reaching inside it spans x_mid and no other does: the
        // same heights as below, without the span checks or the branches.
        for (const double *level = view.levels; level != view.levels_end; ++level) {
            const double y = *level;
            const bool in = y > low && y < high;
            heights[count] = y; // the room holds every edge of the band
            count += in;
            below_base += !in && y < ground;
        }
        for (const ColumnEdge *e = view.sloped; e != view.sloped_end; ++e) {
            const double y = e->level && std::isfinite(x_mid - e->x0) ? e->y0 : e->y0 + (x_mid - e->x0) / e->dx * e->dy;
            const bool in = y > low && y < high;
            heights[count] = y;
            count += in;
            below_base += !in && y < ground;
        }
    } else {
        for_each_edge_spanning(x_mid, band, [&](const XY &p, const XY &q) {
            const double y = column_height(p, q, x_mid);
            if (y > low && y < high)
                heights[count++] = y;
            else
                below_base += y < ground;
        });
    }
    sort_heights(heights, count);
    return insert_ground(heights, count, ground);
}

SLICING_STEP void RegionGeometry::base_angle_into(const SlipSurfaceDef &def, double x_mid, double b, double &alpha,
                                                  double &length, double &sin_a, double &cos_a) const {
    if (def.circular) {
        base_angle_and_length(def.xc, def.yc, def.R, x_mid, b, alpha, length);
    } else {
        const double y_left = polyline_value(*def.polyline, x_mid - 0.5 * b);
        const double y_right = polyline_value(*def.polyline, x_mid + 0.5 * b);
        alpha = std::atan2(y_left - y_right, b);
        length = std::hypot(b, y_right - y_left);
    }
    sin_a = std::sin(alpha);
    cos_a = std::cos(alpha);
}

SLICING_STEP void RegionGeometry::store_slice(Slice &s, std::size_t i, SliceScratch &scratch, const SliceAt &at,
                                              const Region *base_region, double u, double surface_load,
                                              double ponded_load) const {
    const double x_mid = at.x_mid, b = at.width, y_base = at.y_base, ground = at.ground;
    const double sin_a = at.sin_a, cos_a = at.cos_a, axis_x = at.axis_x, axis_y = at.axis_y;
    const bool loaded = surface_load > 0.0;
    // Every member, the ones the slicing leaves at 0 too: the slot may hold a slice of an earlier surface.
    static_assert(sizeof(Slice) == 26 * sizeof(double) + 3 * sizeof(double), "a new member of Slice is set here");
    s.weight = b * at.column_sum;
    s.alpha = at.alpha;
    s.base_length = at.length;
    s.cohesion = base_region->c;
    const auto base_index = static_cast<std::size_t>(base_region - regions.data());
    s.phi = region_phi[base_index];
    scratch.base_tan_phi[i] = region_tan_phi[base_index];
    s.pore_pressure = base_region->pore_pressure_acts ? u : 0.0;
    s.shear_arm = -sin_a * (x_mid - axis_x) - cos_a * (y_base - axis_y);
    s.weight_arm = axis_x - x_mid;
    s.normal_arm = -cos_a * (x_mid - axis_x) + sin_a * (y_base - axis_y);
    scratch.base_sin[i] = sin_a;
    scratch.base_cos[i] = cos_a;
    s.width = b;
    s.half_height = std::max(1e-6, ground - y_base) / 2.0;
    s.surface_load = loaded ? surface_load : 0.0;
    s.load_angle = loaded ? kPi / 2.0 : 0.0;
    s.load_arm = loaded ? axis_x - x_mid : 0.0;
    s.crack_water_force = 0.0;
    s.crack_water_arm = 0.0;
    s.ponded_load = ponded_load;
    s.ponded_moment = 0.0;
    s.ponded_thrust = 0.0;
    s.step_water_force = 0.0;
    s.reinforcement_fos_force = 0.0;
    s.reinforcement_fos_angle = 0.0;
    s.reinforcement_fos_arm = 0.0;
    s.reinforcement_force = 0.0;
    s.reinforcement_angle = 0.0;
    s.reinforcement_arm = 0.0;
    s.circular = at.circular;
    s.extra_vertical_force = 0.0;
    s.extra_horizontal_force = 0.0;
}

void RegionGeometry::check_sliced_numbers(std::vector<Slice> &slices, const std::vector<double> &stations,
                                          SliceScratch &scratch) const {
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (sliced_numbers_finite(slices[i], scratch.arc_tangents_in_alpha))
            continue;
        take_arc_angles(slices, scratch); // the sentence names the angles
        const auto [field, value] = non_finite_field(slices[i]);
        if (field)
            throw InputRefusal("The slice at x=" + format_f(0.5 * (stations[i] + stations[i + 1])) +
                               " comes out with a " + field + " of " + format_g(value) +
                               ": the section's or the surface's numbers are too large for the "
                               "engine's arithmetic.");
    }
}

void RegionGeometry::slice_def_at(const SlipSurfaceDef &def, int n, bool stations_ready, SliceScratch &scratch,
                                  std::vector<Slice> &out, std::optional<SurfaceRefusal> &refusal) const {
    require_slice_count(n);
    refusal.reset();
    // The slices of an earlier surface, and their sines, cosines and tangents, are written over in place; a throw
    // or a refusal leaves none of them behind.
    struct EmptyOnThrow {
        std::vector<Slice> *slices;
        SliceScratch *scratch;
        ~EmptyOnThrow() {
            if (!slices)
                return;
            slices->clear();
            scratch->base_sin.clear();
            scratch->base_cos.clear();
            scratch->base_tan_phi.clear();
        }
    } empty_on_throw{&out, &scratch};
    // A span that overflows (ends at +-1e308) has no slice widths to speak of.
    if (!std::isfinite(def.x_exit - def.x_entry) || !std::isfinite(def.axis_x) || !std::isfinite(def.axis_y))
        throw InputRefusal("The slip surface from x=" + format_g(def.x_entry) + " to x=" + format_g(def.x_exit) +
                           " about the axis (" + format_g(def.axis_x) + ", " + format_g(def.axis_y) +
                           ") is not made of finite numbers.");
    scratch.arc_tangents_in_alpha = false;
    std::vector<double> &stations = scratch.stations;
    if (!stations_ready)
        stations_into(def, n, scratch);
    if (stations.size() < 2) {
        out.clear();
        scratch.base_sin.clear();
        scratch.base_cos.clear();
        scratch.base_tan_phi.clear();
        empty_on_throw.slices = nullptr;
        return;
    }

    const bool water = has_water_table(water_table);
    const bool chord_base = def.circular && circle_base_mode == 2;
    // Held apart from def and the water table, which every store into a slice might otherwise have changed.
    const double axis_x = def.axis_x, axis_y = def.axis_y;
    const bool circular = def.circular;
    const double water_from = water ? water_table->front().first - 1e-9 : 0.0;
    const double water_to = water ? water_table->back().first + 1e-9 : 0.0;
    const double gw = water_unit_weight;
    std::size_t ground_place = 0; // where the walks along the ground and the water table are
    std::size_t water_place = 0;
    std::vector<Slice> &slices = out;
    // The slots of the surface before are kept and written over whole; zeroing them first would write every
    // slice twice.
    slices.resize(stations.size() - 1);
    // Kept from the surface before as well: the slices write every one.
    scratch.base_sin.resize(slices.size());
    scratch.base_cos.resize(slices.size());
    scratch.base_tan_phi.resize(slices.size());
    std::vector<double> &column = scratch.column; // reused for every slice
    bool ponded = false;
    // An edge a hair outside the circle (rounding at the entry or exit) sits at the centre's level.
    const double arc_tolerance = -1e-9 * def.R * def.R;
    ChordColumns chords{};
    if (chord_base) {
        const std::size_t m = stations.size();
        scratch.chords.resize(4 * m);
        double *const columns = scratch.chords.data();
        chords = {
            columns, columns + m, columns + 2 * m, columns + 3 * m, scratch.base_sin.data(), scratch.base_cos.data()};
        chord_bases(stations.data(), m, def.xc, def.yc, def.R, chords);
    }

    // Column regions found so far in this slicing, by the number of the band's edges below the height, each
    // with its band (slices go left to right, so a band's answers stay until the next band's take their place).
    struct KnownRegion {
        std::size_t band;
        const Region *region;
    };
    // No count of edges below a height exceeds the most edges of a band; past kMaxBandEdges no band has a margin.
    const std::size_t known_slots = std::min(most_band_edges, kMaxBandEdges) + 1;
    std::array<KnownRegion, kMaxBandEdges + 1> known;
    for (std::size_t k = 0; k < known_slots; ++k)
        known[k].band = kNoBand;
    std::size_t band = kNoBand; // of the slice before: slices go left to right
    BandView view = band_view(kNoBand);
    // The heights go straight into the scratch's storage, grown to the most edges of a band and the two ends.
    if (column.size() < 2 + most_band_edges)
        column.resize(2 + most_band_edges);
    double *const heights = column.data();

    for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
        const double x_left = stations[i];
        const double x_right = stations[i + 1];
        const double b = x_right - x_left;
        const double x_mid = 0.5 * (x_left + x_right);

        double ground = 0.0;
        if (!ground_walk_into(x_mid, ground_place, ground))
            ground = ground_elevation(x_mid); // which throws
        // A slice that cannot be formed ends the slicing with its refusal (the guard empties the slices).
        const auto refuse = [&refusal](SurfaceRefusal::Reason reason, double x, double y) {
            SurfaceRefusal &r = refusal.emplace();
            r.reason = reason;
            r.x = x;
            r.y = y;
        };
        const auto degenerate = [&refuse, x_mid] { refuse(SurfaceRefusal::Reason::degenerate_slice, x_mid, 0.0); };
        double y_base = 0.0;
        double alpha = 0.0;
        double length = 0.0;
        double sin_a = 0.0;
        double cos_a = 0.0;
        if (chord_base) {
            // circle_slice_base's exact chord, from chord_bases.
            if (chords.arc_r[i] < arc_tolerance || chords.arc_r[i + 1] < arc_tolerance)
                return degenerate();
            y_base = 0.5 * (chords.arc_y[i] + chords.arc_y[i + 1]);
            alpha = chords.tangent[i]; // its tangent for now: the arc tangents are taken in one pass below
            length = chords.length[i];
            sin_a = chords.sin_a[i];
            cos_a = chords.cos_a[i];
        } else {
            const auto s = def.surface_y(x_mid);
            if (!s)
                return degenerate();
            y_base = *s;
        }
        if (y_base >= ground)
            return degenerate();

        // The soil column from the base up to the ground, cut at every region boundary.
        if (!(x_mid >= view.lo && x_mid < view.hi)) {
            band = band_of(x_mid, band);
            view = band_view(band);
        }
        // Inside a band, away from its ends, a height's region is the one remembered for the same band and
        // as many of its edges below (see build_band_margins), when the height is clear of every edge.
        const double margin = x_mid > view.lo_clear && x_mid < view.hi_clear ? view.margin : 0.0;
        std::size_t below_base = 0;
        const std::size_t count = column_heights_into(x_mid, y_base, ground, band, view, heights, below_base);

        // The heights within 1e-9 of a kept height (the first of its group) go; each stretch between two kept
        // heights is weighed as the next kept height is found. Where height y of a stretch is clear of every
        // edge (each edge's height lies within 1e-9 above a kept height or is under the column or above the
        // ground), the edges below y are those under the column and the sorted heights up to the stretch's
        // group, but for the base (the first), and its region is the one remembered for as many.
        const auto clear = [&](double y1, double y, double y2) {
            return margin > 0.0 && y - y1 > margin + 2e-9 && y2 - y > margin;
        };
        const auto known_region = [&](std::size_t below, double y) -> const Region * {
            if (below < view.region_slots && view.regions[below] != kRegionNotKnown)
                return view.regions[below] < 0 ? nullptr : &regions[static_cast<std::size_t>(view.regions[below])];
            if (below >= known_slots)
                return region_at(x_mid, y); // not for a clear height: a stretch with the ground below is not clear
            KnownRegion &slot = known[below];
            if (slot.band != band)
                slot = {band, region_at(x_mid, y)};
            return slot.region;
        };
        double column_sum = 0.0;
        double empty_height = 0.0;
        const Region *first_region = nullptr; // of the first stretch, when its middle is clear
        double first_top = 0.0;               // the second kept height, with the end of the first group
        std::size_t first_group_end = 0;
        double y1 = heights[0];
        for (std::size_t k = 1; k < count; ++k) {
            const double y2 = heights[k];
            if (!(y2 - y1 > 1e-9))
                continue;
            const double y = 0.5 * (y1 + y2);
            const bool certain = clear(y1, y, y2);
            const Region *region = certain ? known_region(below_base + k - 1, y) : region_at(x_mid, y);
            if (first_group_end == 0) {
                first_top = y2;
                first_group_end = k;
                if (certain)
                    first_region = region;
            }
            if (region)
                column_sum += (y2 - y1) * region->unit_weight;
            else
                empty_height += y2 - y1;
            y1 = y2;
        }
        if (empty_height > 1e-6)
            return refuse(SurfaceRefusal::Reason::empty_column, x_mid, empty_height);

        // The base point lies in the first stretch, where the column has one: with as many edges below as
        // the stretch's middle when both are clear.
        const double y_base_point = y_base + 1e-6;
        const Region *base_region = nullptr;
        if (first_group_end > 0 && clear(heights[0], y_base_point, first_top))
            base_region = first_region ? first_region : known_region(below_base + first_group_end - 1, y_base_point);
        else
            base_region = region_at(x_mid, y_base_point);
        if (!base_region)
            base_region = region_under_base(x_mid, y_base);
        if (!base_region)
            return refuse(SurfaceRefusal::Reason::no_region, x_mid, y_base);

        if (!chord_base)
            base_angle_into(def, x_mid, b, alpha, length, sin_a, cos_a);

        // The loads on the slice and the water under it.
        const double live = live_loads.empty() ? 0.0 : live_load_force_for_slice(live_loads, x_left, x_right);
        double u = 0.0;
        double w = 0.0;
        bool water_applies = false;
        if (water) {
            if (x_mid >= water_from && x_mid <= water_to) {
                w = water_table_from(x_mid, water_place);
                u = w > y_base ? (w - y_base) * gw : 0.0;
                water_applies = true;
            }
        } else if (ru) {
            const double r = base_region->ru ? *base_region->ru : *ru;
            u = r * (live / b + column_sum);
        }

        double surface_load = live;
        double ponded_load = 0.0;
        if (water_applies && w > ground) {
            surface_load += (w - ground) * gw * b;
            ponded_load = u * b;
            if (ponded_load != 0.0)
                ponded = true;
        }
        const SliceAt at{x_mid, b, y_base, ground, alpha, length, sin_a, cos_a, column_sum, axis_x, axis_y, circular};
        store_slice(slices[i], i, scratch, at, base_region, u, surface_load, ponded_load);
    }
    // Apart from the loop the arc tangents overlap one another instead of holding up each slice's work; a
    // caller that asked for them is left the tangents.
    scratch.arc_tangents_in_alpha = chord_base;
    if (!scratch.leave_arc_tangents)
        take_arc_angles(slices, scratch);

    if (ponded && water)
        apply_ponded_water(slices, stations, def);
    // Finite inputs can still overflow (corners or circles near 1e308, a unit weight of 1e300 over a tall
    // column); such a slice would reach the methods as a number.
    if (!sliced_sums_finite(slices))
        check_sliced_numbers(slices, stations, scratch);
    empty_on_throw.slices = nullptr;
}

#undef SLICING_STEP

void take_arc_angles(std::vector<Slice> &slices, SliceScratch &scratch) {
    if (!scratch.arc_tangents_in_alpha)
        return;
    for (Slice &s : slices)
        s.alpha = std::atan(s.alpha);
    scratch.arc_tangents_in_alpha = false;
}

// ---------------------------------------------------------------------------------------------
// Ponded water

void RegionGeometry::apply_ponded_water(std::vector<Slice> &slices, const std::vector<double> &stations,
                                        const SlipSurfaceDef &def) const {
    const std::vector<XY> &wt = *water_table;
    const double gw = water_unit_weight;
    const double ay = def.axis_y;
    const std::size_t N = slices.size();

    auto within = [&](double x) { return x >= wt.front().first - 1e-9 && x <= wt.back().first + 1e-9; };
    auto g = [&](double x) { return ground_elevation_opt(x); };
    auto step_at = [&](double x) {
        const auto l = g(x - 1e-9), r = g(x + 1e-9);
        return l && r && std::fabs(*l - *r) >= 1e-6;
    };
    // Hydrostatic force of water with surface w on a vertical face from height b to height a, and
    // its moment about the height ay.
    auto T = [&](double w, double a, double b) { return gw * ((w * a - a * a / 2) - (w * b - b * b / 2)); };
    auto M = [&](double w, double a, double b) {
        auto part = [&](double h) { return (h * h / 2 - ay * h) * w - (h * h * h / 3 - ay * h * h / 2); };
        return gw * (part(a) - part(b));
    };
    // Where the water leaves the ground between a dry and a wet x; returns the wet end.
    auto boundary = [&](double dry, double wet) {
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (dry + wet);
            const auto gm = g(mid);
            if (gm && within(mid) && water_table_at(mid) - *gm > 0.0)
                wet = mid;
            else
                dry = mid;
        }
        return wet;
    };

    // Water standing on the ground lies level. Where the table falls over a pond, the water on each slice's top pushes
    // its neighbour downhill by gamma_w times the fall times its mean depth, a push no still water exerts: it is
    // summed here, and a mass that it pushes harder than the mass's own effective weight is no mass the pond's
    // forces can be worked out for (the answer would be the balance of that push alone).
    constexpr double kLevel = 1e-3; // a millimetre in a metre: level to a drawing's precision
    double unlevel_push = 0.0;
    double steepest_fall = 0.0;

    // 1. Water standing on each slice's top.
    for (std::size_t i = 0; i < N; ++i) {
        Slice &s = slices[i];
        const double X = stations[i];
        const double Y = stations[i + 1];
        const auto uL = (i > 0 && step_at(X)) ? g(X + 1e-9) : g(X);
        const auto uR = (i + 1 < N && step_at(Y)) ? g(Y - 1e-9) : g(Y);
        if (!uL || !uR)
            continue;
        const bool wet_left = within(X) && water_table_at(X) - *uL > 1e-12;
        const bool wet_right = within(Y) && water_table_at(Y) - *uR > 1e-12;
        double xa, xb, hL, hR;
        if (wet_left && wet_right) {
            xa = X, xb = Y, hL = *uL, hR = *uR;
        } else if (within(X) && !wet_left && wet_right) {
            xa = boundary(X, Y), hL = water_table_at(xa), xb = Y, hR = *uR;
        } else if (wet_left && within(Y) && !wet_right) {
            xb = boundary(Y, X), hR = water_table_at(xb), xa = X, hL = *uL;
        } else if (!within(X) && X < wt.front().first && wet_right) {
            xa = boundary(X, Y), xb = Y, hR = *uR;
            const auto ga = g(xa);
            hL = ga ? *ga : *uR;
        } else if (wet_left && !within(Y) && Y > wt.back().first) {
            xb = boundary(Y, X), xa = X, hL = *uL;
            const auto gb = g(xb);
            hR = gb ? *gb : *uL;
        } else {
            s.ponded_thrust = 0.0;
            s.ponded_moment = 0.0;
            continue;
        }
        const double wa = water_table_at(xa);
        const double wb = water_table_at(xb);
        const double fall = std::fabs(wb - wa);
        if (xb > xa && fall > kLevel * (xb - xa)) {
            unlevel_push += gw * fall * 0.5 * (std::max(wa - hL, 0.0) + std::max(wb - hR, 0.0));
            steepest_fall = std::max(steepest_fall, fall / (xb - xa));
        }
        const double wm = 0.5 * (wa + wb);
        const double a = std::min(wm, hR);
        const double b = std::min(wm, hL);
        s.ponded_thrust = T(wm, a, b);
        s.ponded_moment = def.circular ? -(((*uL + *uR) / 2) - ay) * s.ponded_thrust : -M(wm, a, b);
    }

    if (unlevel_push > 0.0) {
        double effective_weight = 0.0;
        for (const Slice &sl : slices)
            effective_weight += sl.weight + sl.surface_load - sl.pore_pressure * sl.width;
        if (unlevel_push > effective_weight)
            throw InputRefusal(
                "The water table stands above the ground over this slip surface and falls there, up to " +
                format_g(steepest_fall, 3) +
                " m in each metre: water standing on the ground lies level, and the push of water "
                "drawn so on the sliding mass, " +
                format_g(unlevel_push, 3) + " kN/m, outweighs the mass's own effective weight of " +
                format_g(effective_weight, 3) +
                " kN/m, so no factor of safety of the mass can rest on it. Draw the water table level "
                "where it stands above the ground.");
    }

    // 2. Water against steps in the ground pushes the higher slice away from the water.
    if (stations.size() >= 3) {
        for (std::size_t j = 1; j + 1 < stations.size(); ++j) {
            const double x = stations[j];
            if (!step_at(x) || !within(x))
                continue;
            const double w = water_table_at(x);
            const double gL = *g(x - 1e-9);
            const double gR = *g(x + 1e-9);
            Slice *target = nullptr;
            if (gR > gL && gL < w)
                target = &slices[j];
            else if (gL > gR && gR < w)
                target = &slices[j - 1];
            if (!target)
                continue;
            const double a = std::min(w, gR);
            const double b = std::min(w, gL);
            target->ponded_thrust += T(w, a, b);
            target->ponded_moment -= M(w, a, b);
        }
    }

    // 3. Water on each slice's right side between the slip surface and the ground.
    for (std::size_t i = 0; i < N; ++i) {
        const double x = stations[i + 1];
        const auto ground = g(x);
        const auto surface = def.surface_y(x);
        if (!ground || !surface || !(*surface < *ground))
            continue;
        if (!within(x)) {
            slices[i].step_water_force = 0.0;
            continue;
        }
        const double w = water_table_at(x);
        slices[i].step_water_force = T(w, std::min(w, *ground), std::min(w, *surface));
    }

    // 4. Water on the end faces of the mass.
    auto end_force = [&](double x) -> std::optional<double> {
        const auto ground = g(x);
        const auto surface = def.surface_y(x);
        if (!ground || !surface || !within(x))
            return std::nullopt;
        const double w = water_table_at(x);
        return T(w, std::min(w, *ground), std::min(w, *surface));
    };
    if (N > 0) {
        if (const auto e = end_force(def.x_entry))
            slices.front().ponded_thrust += *e;
        if (const auto e = end_force(def.x_exit))
            slices.back().ponded_thrust -= *e;
    }
}

} // namespace slope_stability
