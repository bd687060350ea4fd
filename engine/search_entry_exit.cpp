// Entry-exit search: circles that enter the ground in an upslope range and leave it in a
// downslope one, either tangent to depth lines below x-range points or as SLOPE/W's fan of
// circles between points along the ground between each range's two ends.
#include "engine/format.h"
#include "engine/geometry.h"
#include "engine/geometry_region.h"
#include "engine/search_internal.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <utility>
#include <vector>

namespace slope_stability {
namespace {

// The circles of circles_through_two_points_tangent_to_depth, at most two, without the heap: the search asks
// for them once per entry, exit and depth.
struct TangentCircles {
    // Two places are enough because the centre comes from a quadratic; entries from `count` on are
    // not results.
    Circle at[2];
    int count = 0;
    const Circle *begin() const { return at; }
    const Circle *end() const { return at + count; }
};

// The centre is sought on the chord's perpendicular bisector at (mx - t dy, my + t dx). Setting
// its height above y_line equal to its distance from either point gives dy^2 t^2 - 2 dx k t +
// (dx^2 + dy^2) / 4 - k^2 = 0, whose coefficients are qa, qb and qc.
TangentCircles tangent_circles(double x1, double y1, double x2, double y2, double y_line) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double mx = 0.5 * (x1 + x2);
    const double my = 0.5 * (y1 + y2);
    const double k = my - y_line;
    const double qa = dy * dy;
    const double qb = -2.0 * dx * k;
    const double qc = (dx * dx + dy * dy) / 4.0 - k * k;

    TangentCircles circles;
    const auto add = [&](double t) {
        const double radius = my + t * dx - y_line;
        // A root that puts the centre on or below the line has no circle with its lowest point
        // there.
        if (radius > 0.0)
            circles.at[circles.count++] = Circle{mx - t * dy, my + t * dx, radius};
    };
    // For points at nearly equal height the quadratic term vanishes and dividing by it would blow
    // up, so the linear equation is solved. Points (0, 0) and (4, 0) with y_line -1 give t = 3/8,
    // centre (2, 1.5) and radius 2.5.
    if (qa < 1e-9) {
        if (std::abs(qb) < 1e-9)
            return circles;
        add(-qc / qb);
        return circles;
    }
    // Negative when the line runs strictly between the two points' heights, since a circle resting
    // on it cannot reach the lower point. With heights 10 and 6 and the line at 7, k is 1, less
    // than half the height difference of 2.
    const double discriminant = qb * qb - 4.0 * qa * qc;
    if (discriminant < 0.0)
        return circles;
    const double root = std::sqrt(discriminant);
    // The larger root goes first; for x1 < x2 it is the larger circle.
    add((root - qb) / (2.0 * qa));
    add((-qb - root) / (2.0 * qa));
    return circles;
}

using XY = std::pair<double, double>;

// The distance from (x, y) to the segment from a to b, projected and clamped to its ends; a segment of zero length
// measures to a.
double distance_to_segment(XY a, XY b, double x, double y) {
    const double dx = b.first - a.first;
    const double dy = b.second - a.second;
    const double length2 = dx * dx + dy * dy;
    double px = a.first;
    double py = a.second;
    if (length2 > 0.0) {
        const double t = std::clamp(((x - a.first) * dx + (y - a.second) * dy) / length2, 0.0, 1.0);
        px += t * dx;
        py += t * dy;
    }
    return std::hypot(x - px, y - py);
}

// The largest absolute value, but at least 1, to make tolerances relative: with coordinates up to
// 250, a factor of 1e-6 gives 2.5e-4. std::max passes over a NaN here, so finiteness has to be
// tested separately.
double coordinate_scale(std::initializer_list<double> values) {
    double scale = 1.0;
    for (const double v : values)
        scale = std::max(scale, std::abs(v));
    return scale;
}

// The ground line's point at x, for x within its extent. Where the line steps vertically at x, of its points at x
// the first (from_left: the one the line comes to from the left) or the last (the one it goes on from to the right).
XY ground_point_at(const std::vector<XY> &line, double x, bool from_left) {
    // The line must be sorted by x and not empty. With a vertical step at x = 10 from y = 5 up to
    // y = 8, from_left yields 5 and the other side 8.
    const auto by_x = [](const XY &p, double v) { return p.first < v; };
    if (from_left) {
        const auto at = std::lower_bound(line.begin(), line.end(), x, by_x);
        if (at->first == x || at == line.begin())
            return *at;
        const XY &a = *(at - 1);
        const XY &b = *at;
        // The two points straddle x strictly, so the division is never by zero, even next to a
        // vertical step.
        return {x, a.second + (x - a.first) / (b.first - a.first) * (b.second - a.second)};
    }
    const auto after = std::upper_bound(line.begin(), line.end(), x, [](double v, const XY &p) { return v < p.first; });
    const XY &a = *(after - 1);
    if (a.first == x || after == line.end())
        return a;
    const XY &b = *after;
    return {x, a.second + (x - a.first) / (b.first - a.first) * (b.second - a.second)};
}

// Negative counts weigh as zero, and the double keeps products of counts from overflowing.
double count_of(int n) {
    return static_cast<double>(std::max(n, 0));
}

// The ground at x, empty where the section has none: a range that runs past the section's edge
// skips those points instead of ending the whole search.
std::optional<double> ground_at(const GeometryEngine &engine, double x) {
    // RegionGeometry reports missing ground through an empty optional. For other engines an
    // EngineFailure or a height that is not finite means the same; other exceptions pass through
    // to the caller.
    if (const auto *region = dynamic_cast<const RegionGeometry *>(&engine))
        return region->ground_elevation_opt(x);
    try {
        const double y = engine.ground_elevation(x);
        if (std::isfinite(y))
            return y;
    } catch (const EngineFailure &) {
    }
    return std::nullopt;
}

// Evenly spaced with both ends included: (0, 10) with n = 5 gives 0, 2.5, 5, 7.5 and 10. A single
// point takes the first end, as the step would divide by n - 1 = 0.
std::vector<double> abscissae(std::pair<double, double> range, int n) {
    std::vector<double> xs;
    if (n <= 0)
        return xs;
    xs.reserve(static_cast<std::size_t>(n));
    if (n == 1) {
        xs.push_back(range.first);
        return xs;
    }
    for (int i = 0; i < n; ++i)
        xs.push_back(range.first + (range.second - range.first) * i / (n - 1));
    return xs;
}

// Keeps the lowest F.S. offered. The strict comparison lets the earlier of two equal trials stand,
// so the loop order decides ties.
struct Best {
    std::optional<TrialResult> trial;
    void offer(const std::optional<TrialResult> &r) {
        if (r && (!trial || r->fs < trial->fs))
            trial = r;
    }
};

// With verification on, the answer is chosen anew from the accepted candidates and `best` is not
// used; without it `best` is returned as it is. Both callers throw beforehand when no trial was
// accepted.
TrialResult finish(const GeometryEngine &engine, const EntryExitSearchParams &params, const AnalyzeOptions &options,
                   const SliceHook &slice_hook, const CancelQuery &cancel, CandidateList &accepted,
                   const TrialResult &best) {
    if (params.verify_with_gle) {
        return choose_gle_answered(engine, accepted, params.n_slices, options, slice_hook, params.verify_progress, 0,
                                   cancel);
    }
    return best;
}

// Tries each entry against each exit to its right and each depth, with up to two circles per
// combination. Points without ground are skipped, and the search fails only if no circle at all
// was accepted.
TrialResult x_range_search(const GeometryEngine &engine, const EntryExitSearchParams &params,
                           const AnalyzeOptions &options, const SliceHook &slice_hook, const SearchProgress &progress,
                           const CancelQuery &cancel, const TrialRecorder *recorder, CandidateList &accepted) {
    const std::vector<double> entries = abscissae(params.entry_range, params.n_entry);
    const std::vector<double> exits = abscissae(params.exit_range, params.n_exit);
    const int depth_count = std::max(params.n_depths, 0);

    // The exit ground is the same for every entry point.
    std::vector<std::optional<double>> exit_ground;
    exit_ground.reserve(exits.size());

    Best best;
    long long tried = 0;
    long long valid = 0;
    const int total = static_cast<int>(entries.size());
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            throw SearchCancelled();
        // Filled inside the loop so that the first progress call, which may cancel, comes before
        // any ground lookup.
        if (exit_ground.empty()) {
            for (const double x : exits)
                exit_ground.push_back(ground_at(engine, x));
        }
        const double x_en = entries[static_cast<std::size_t>(i)];
        const std::optional<double> y_en = ground_at(engine, x_en);
        if (!y_en)
            continue;
        for (std::size_t k = 0; k < exits.size(); ++k) {
            const double x_ex = exits[k];
            // The mass slides toward +x, so the exit must lie to the right of the entry;
            // overlapping ranges simply lose the reversed pairs.
            if (!(x_en < x_ex) || !exit_ground[k])
                continue;
            const double y_ex = *exit_ground[k];
            for (int d = 0; d < depth_count; ++d) {
                // Depths run evenly from min_depth to max_depth: 2 to 8 in four steps gives 2, 4,
                // 6 and 8. A single depth uses min_depth and avoids dividing by zero.
                const double depth =
                    depth_count == 1 ? params.min_depth
                                     : params.min_depth + (params.max_depth - params.min_depth) * d / (depth_count - 1);
                // Measured from the lower of the two points, so that a depth of zero or more never
                // puts the line between their heights, where tangent_circles finds nothing.
                const double y_line = std::min(*y_en, y_ex) - depth;
                for (const Circle &c : tangent_circles(x_en, *y_en, x_ex, y_ex, y_line)) {
                    // Asked per circle: one entry point may hold millions of them.
                    if (asked_to_cancel(cancel))
                        throw SearchCancelled();
                    const std::optional<TrialResult> r =
                        evaluate_trial_once(engine, c.xc, c.yc, c.radius, params.n_slices, options, slice_hook,
                                            params.limits, &params, recorder, 0);
                    ++tried;
                    if (r)
                        ++valid;
                    best.offer(r);
                }
            }
        }
    }
    if (params.verbose) {
        // An F.S. of -1 in this line means that no circle was accepted.
        std::cout << ("[entry-exit] tried " + std::to_string(tried) + " circles, " + std::to_string(valid) +
                      " valid, best FS=" + format_g(best.trial ? best.trial->fs : -1.0) + "\n")
                  << std::flush;
    }
    if (!best.trial) {
        throw ComputationFailure(describe_trial_errors() +
                                 "Entry-exit search found no valid trial surfaces; check that entry_range is upslope "
                                 "of exit_range and depth range is reasonable.");
    }
    return finish(engine, params, options, slice_hook, cancel, accepted, *best.trial);
}

// For each pair of entry and exit points, finds the deepest circle to be considered and then tries
// shallower arcs over the same chord by varying the arc's depth h below it. Both entry_ground and
// exit_ground must be set, as they are read without a test.
TrialResult segment_search(const GeometryEngine &engine, const EntryExitSearchParams &params,
                           const AnalyzeOptions &options, const SliceHook &slice_hook, const SearchProgress &progress,
                           const CancelQuery &cancel, const TrialRecorder *recorder, CandidateList &accepted) {
    // Increments count steps, so each range yields one point more; zero or a negative number
    // leaves just its first end.
    const int ne = std::max(params.entry_increments, 0);
    const int nx = std::max(params.exit_increments, 0);
    const int nr = params.radius_increments;
    const int per_pair = nr > 0 ? nr + 1 : 1;

    Best best;
    // The exit points are the same for every entry point: walked along the exit path once, not once per entry.
    std::vector<XY> exit_points;
    exit_points.reserve(static_cast<std::size_t>(nx) + 1);
    for (int k = 0; k <= nx; ++k)
        exit_points.push_back(point_along(*params.exit_ground, k, params.exit_increments));
    for (int i = 0; i <= ne; ++i) {
        if (progress && !progress(i, ne + 1))
            throw SearchCancelled();
        const auto [x_en, y_en] = point_along(*params.entry_ground, i, params.entry_increments);
        for (int k = 0; k <= nx; ++k) {
            const auto [x_ex, y_ex] = exit_points[static_cast<std::size_t>(k)];
            if (!(x_ex > x_en))
                continue;
            // The deepest circle of the pair has its centre level with the higher point.
            const double y_top = std::max(y_en, y_ex);
            // The x at which a centre at height y_top is equally far from both points; one of the
            // two squared height terms is zero. Entry (0, 10) and exit (10, 0) give centre_x = 200
            // / 20 = 10 and r_top = 10.
            const double centre_x =
                (x_ex * x_ex - x_en * x_en + (y_ex - y_top) * (y_ex - y_top) - (y_en - y_top) * (y_en - y_top)) /
                (2.0 * (x_ex - x_en));
            const double r_top = std::hypot(x_en - centre_x, y_en - y_top);
            const double chord = std::hypot(x_ex - x_en, y_ex - y_en);
            const double half = chord / 2.0;
            const double radicand = r_top * r_top - half * half;
            // Depth of the deepest arc below the chord's midpoint, here 10 - sqrt(100 - 50) =
            // 2.93. For points at equal height the chord is a diameter and the radicand zero,
            // which rounding may turn negative; the depth is then the radius itself.
            const double h_top = radicand > 0.0 ? r_top - std::sqrt(radicand) : r_top;
            if (!(h_top > 0.0))
                continue;
            const double mid_x = 0.5 * (x_en + x_ex);
            const double mid_y = 0.5 * (y_en + y_ex);
            // Unit normal of the chord. It points upward because the exit lies to the right, which
            // puts the centre above the chord for h < radius.
            const double normal_x = -(y_ex - y_en) / chord;
            const double normal_y = (x_ex - x_en) / chord;
            for (int j = 0; j < per_pair; ++j) {
                if (asked_to_cancel(cancel))
                    throw SearchCancelled();
                // The share of h_top runs from 0.05 to 0.95, for nr = 4 through 0.05, 0.275, 0.5,
                // 0.725 and 0.95. It must stay above zero, where the arc would flatten into the
                // chord and the radius become infinite.
                const double h = (nr > 0 ? 0.05 + 0.9 * j / nr : 0.05) * h_top;
                // Radius from half the chord and the arc's depth. In the example j = 2 gives h =
                // 1.464, radius 17.80 and centre (16.55, 16.55), which is again 17.80 from both
                // points.
                const double radius = (h * h + half * half) / (2.0 * h);
                const double xc = mid_x + (radius - h) * normal_x;
                const double yc = mid_y + (radius - h) * normal_y;
                // Numbered by position in the three loops, so skipped pairs leave gaps and a
                // number always means the same entry, exit and radius. With nx = 4 and per_pair =
                // 5, i = 1, k = 2, j = 0 is trial 36. The size check before the search keeps this
                // within an int.
                const int trial_number = (i * (nx + 1) + k) * per_pair + j + 1;
                best.offer(evaluate_trial_once(engine, xc, yc, radius, params.n_slices, options, slice_hook,
                                               params.limits, &params, recorder, trial_number));
            }
        }
    }
    if (!best.trial) {
        throw ComputationFailure(describe_trial_errors() +
                                 "Entry-exit search found no valid trial surfaces among SLOPE/W-form circles; check "
                                 "that the entry range is upslope of the exit range.");
    }
    return finish(engine, params, options, slice_hook, cancel, accepted, *best.trial);
}

} // namespace

// The same circles in the same order as the search uses, copied into a vector for other callers.
std::vector<Circle> circles_through_two_points_tangent_to_depth(double x1, double y1, double x2, double y2,
                                                                double y_line) {
    const TangentCircles found = tangent_circles(x1, y1, x2, y2, y_line);
    return std::vector<Circle>(found.begin(), found.end());
}

// Starts with the typed straight segment as the result, which every early return leaves in place,
// and replaces it by the ground's own points only if the ground departs from the segment by more
// than the tolerance.
RangeOnGround range_on_ground(const RangeSegment &range, const std::vector<XY> &ground_line) {
    RangeOnGround on;
    const XY first{range.x1, range.y1};
    const XY second{range.x2, range.y2};
    on.path = {first, second};
    on.x_ordered = true; // two points
    on.tolerance = 1e-6 * coordinate_scale({range.x1, range.y1, range.x2, range.y2});
    const bool finite = std::isfinite(range.x1) && std::isfinite(range.y1) && std::isfinite(range.x2) &&
                        std::isfinite(range.y2) && std::isfinite(on.tolerance);
    if (!finite || ground_line.size() < 2)
        return on;
    const double ground_lo = ground_line.front().first;
    const double ground_hi = ground_line.back().first;
    if (std::max(range.x1, range.x2) < ground_lo || std::min(range.x1, range.x2) > ground_hi)
        return on; // no ground under the range to follow

    // The stretch from the lower x to the higher, its end points on the ground at the ends' x.
    const double lo = std::clamp(std::min(range.x1, range.x2), ground_lo, ground_hi);
    const double hi = std::clamp(std::max(range.x1, range.x2), ground_lo, ground_hi);
    // The lower end takes the point after a vertical step and the upper end the point before one,
    // so neither step becomes part of the path. If both ends fall on one x, the stretch is this
    // single point.
    std::vector<XY> stretch{ground_point_at(ground_line, lo, false)};
    if (hi > lo) {
        for (const XY &p : ground_line) {
            // Strict on both sides because the end points are added separately; vertical steps
            // between them are kept.
            if (p.first > lo && p.first < hi)
                stretch.push_back(p);
        }
        stretch.push_back(ground_point_at(ground_line, hi, true));
    }
    // Must come before the departure is measured, which pairs the stretch's front with the range's
    // first end. Points along the path are counted from that end as well.
    if (range.x1 > range.x2)
        std::reverse(stretch.begin(), stretch.end());

    // The ends need a test of their own: a level segment from x = 0 to 20 over ground that stops
    // at 15 has every ground point on it, yet its second end is 5 away from the ground.
    double departure = std::max(std::hypot(stretch.front().first - range.x1, stretch.front().second - range.y1),
                                std::hypot(stretch.back().first - range.x2, stretch.back().second - range.y2));
    // Checking the points is enough, since along a straight piece of ground the distance to a
    // segment is greatest at one of the piece's ends.
    for (const XY &p : stretch)
        departure = std::max(departure, distance_to_segment(first, second, p.first, p.second));
    if (departure <= on.tolerance)
        return on; // the ground between the ends is the segment: walked as before, to the bit
    on.along_segment = false;
    on.departure = departure;
    // Computed again because the ends on the ground may have larger coordinates than those typed.
    on.tolerance = 1e-6 * coordinate_scale({range.x1, range.y1, range.x2, range.y2, stretch.front().first,
                                            stretch.front().second, stretch.back().first, stretch.back().second});
    on.path = std::move(stretch);
    // near_path may use its binary search only when this holds; otherwise it measures to the whole
    // path.
    on.x_ordered = detail::x_order(on.path) != 0;
    return on;
}

// Walks the path by length, not by x, so steep ground gets its share of points. On (0, 0), (3, 4),
// (3, 9), step 3 of 4 has a target of 7.5: the first piece uses 5, and half of the second gives
// (3, 6.5). Callers pass i from 0 to `increments`.
XY point_along(const RangeOnGround &range, int i, int increments) {
    const std::vector<XY> &path = range.path;
    if (path.empty())
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    if (increments <= 0 || path.size() == 1)
        return path.front();
    const double t = static_cast<double>(i) / increments;
    // A straight range is interpolated directly, without the rounding of a summed length.
    if (path.size() == 2) {
        const XY &a = path.front();
        const XY &b = path.back();
        return {a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t};
    }
    // The ends are returned exactly, not as the outcome of a summation.
    if (i <= 0)
        return path.front();
    if (i >= increments)
        return path.back();
    double total = 0.0;
    for (std::size_t k = 1; k < path.size(); ++k)
        total += std::hypot(path[k].first - path[k - 1].first, path[k].second - path[k - 1].second);
    const double target = total * t;
    double walked = 0.0;
    for (std::size_t k = 1; k < path.size(); ++k) {
        const XY &a = path[k - 1];
        const XY &b = path[k];
        const double length = std::hypot(b.first - a.first, b.second - a.second);
        // Pieces of zero length, from repeated points, are passed over, as they would divide by
        // zero.
        if (length > 0.0 && walked + length >= target) {
            const double f = std::clamp((target - walked) / length, 0.0, 1.0);
            return {a.first + (b.first - a.first) * f, a.second + (b.second - a.second) * f};
        }
        walked += length;
    }
    // Reached if rounding leaves the summed length just short of the target.
    return path.back();
}

// An empty path is infinitely far away, so no point counts as near it for a finite tolerance.
double distance_to_path(const RangeOnGround &range, double x, double y) {
    const std::vector<XY> &path = range.path;
    if (path.empty())
        return std::numeric_limits<double>::infinity();
    if (path.size() == 1)
        return std::hypot(x - path.front().first, y - path.front().second);
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 1; k < path.size(); ++k)
        nearest = std::min(nearest, distance_to_segment(path[k - 1], path[k], x, y));
    return nearest;
}

bool near_path_reference(const RangeOnGround &range, double x, double y) {
    return !(distance_to_path(range, x, y) > range.tolerance);
}

// Must give the same answer as near_path_reference, to which it falls back when the path is not
// ordered in x, is too short to gain from a search, or a value is not finite.
bool near_path(const RangeOnGround &range, double x, double y) {
    const std::vector<XY> &path = range.path;
    if (!range.x_ordered || path.size() < 3 || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(range.tolerance))
        return near_path_reference(range, x, y);
    // A segment whose x stays farther than `reach` from x is farther than the tolerance from the point, with room
    // to spare for the rounding of its measure: only the run of segments within reach is measured.
    const double reach = 2.0 * range.tolerance + 1e-12 * std::abs(x);
    const double lo = x - reach;
    const double hi = x + reach;
    const bool ascending = path.front().first <= path.back().first;
    // Finds the first point not yet short of the window, with the comparison turned round for a
    // path that runs right to left. For x values 0, 10, 20, 30 and x = 20 this is k = 2, so the
    // pieces 10 to 20 and 20 to 30 are measured.
    std::size_t k = 0;
    if (ascending) {
        k = static_cast<std::size_t>(
            std::lower_bound(path.begin(), path.end(), lo, [](const XY &p, double v) { return p.first < v; }) -
            path.begin());
    } else {
        k = static_cast<std::size_t>(
            std::lower_bound(path.begin(), path.end(), hi, [](const XY &p, double v) { return p.first > v; }) -
            path.begin());
    }
    // Segment k runs from point k - 1 to point k: the first that may reach is the one ending at the first point
    // within reach.
    for (k = std::max<std::size_t>(k, 1); k < path.size(); ++k) {
        const double start = path[k - 1].first;
        // As the path is ordered in x, once a segment starts beyond the window all later ones do
        // too.
        if (ascending ? start > hi : start < lo)
            break;
        if (!(distance_to_segment(path[k - 1], path[k], x, y) > range.tolerance))
            return true;
    }
    return false;
}

// The range may be given in either order. The tolerance grows with the coordinates: for 40 to 60
// it is 6e-5, so an exit at 60.00005 still passes.
std::optional<TrialRefusal> entry_exit_range_refusal(double x, const EntryExitSearchParams &params) {
    const double lo = std::min(params.exit_range.first, params.exit_range.second);
    const double hi = std::max(params.exit_range.first, params.exit_range.second);
    const double tolerance = 1e-6 * std::max({1.0, std::abs(lo), std::abs(hi)});
    if (x < lo - tolerance || x > hi + tolerance)
        return TrialRefusal::ExitOutsideExitRange;
    return std::nullopt;
}

std::optional<TrialRefusal> entry_exit_range_refusal(double x, double y, const EntryExitSearchParams &params) {
    // Tested first because the segment form sets exit_ground beside the exit segment, and the
    // ground as walked has to win over the straight line.
    if (params.exit_ground) {
        if (!near_path(*params.exit_ground, x, y))
            return TrialRefusal::ExitOutsideExitRange;
        return std::nullopt;
    }
    if (!params.exit_segment)
        return entry_exit_range_refusal(x, params);
    const RangeSegment &s = *params.exit_segment;
    // The same tolerance that range_on_ground gives a range that stays straight, so both ways of
    // testing such a range agree.
    const double tolerance = 1e-6 * coordinate_scale({s.x1, s.y1, s.x2, s.y2});
    if (distance_to_segment({s.x1, s.y1}, {s.x2, s.y2}, x, y) > tolerance)
        return TrialRefusal::ExitOutsideExitRange;
    return std::nullopt;
}

// Checks the size, clears the error log, lays the ranges on the ground and then hands over to one
// of the two search forms. Both segments must be set for the segment form; one alone leaves the
// x-range form.
TrialResult entry_exit_search(const GeometryEngine &engine, const EntryExitSearchParams &params,
                              const AnalyzeOptions &options, const SliceHook &slice_hook,
                              const SearchProgress &progress, const CancelQuery &cancel) {
    const bool segment_form = params.entry_segment.has_value() && params.exit_segment.has_value();
    if (segment_form) {
        // Each count of increments weighs one more than its value, for its points: the defaults of
        // 4, 4 and 4 make 125 circles.
        require_search_size((count_of(params.entry_increments) + 1.0) * (count_of(params.exit_increments) + 1.0) *
                                (count_of(params.radius_increments) + 1.0),
                            params.n_slices, "entry-exit search");
    } else {
        // Every entry point is visited even when no exit or depth is set, so each count weighs at least once.
        require_search_size(std::max(count_of(params.n_entry), 1.0) * std::max(count_of(params.n_exit), 1.0) *
                                std::max(count_of(params.n_depths), 1.0) * 2.0,
                            params.n_slices, "entry-exit search");
    }

    // Comes before the first trial, since both search forms quote this log when they find nothing.
    clear_trial_errors();
    // The ranges as walked are the section's, whatever the caller left in the record.
    EntryExitSearchParams walked = params;
    walked.entry_ground.reset();
    walked.exit_ground.reset();
    // Both ranges are laid on the same ground line, and from here on `walked` must be passed
    // instead of `params`, since the trial points and the exit test read these paths.
    if (segment_form) {
        const std::vector<std::pair<double, double>> ground = engine.ground_line();
        walked.entry_ground = range_on_ground(*params.entry_segment, ground);
        walked.exit_ground = range_on_ground(*params.exit_segment, ground);
    }
    CandidateList accepted;
    // Accepted circles are collected only when the verification will need them. The recorder keeps
    // a pointer to `accepted`, which lives until the search returns.
    TrialRecorder recorder{walked.verdicts_out, walked.tally_out, walked.verify_with_gle ? &accepted : nullptr,
                           nullptr};
    // With no list, tally or verification wanted, the trials get a null recorder and nothing is
    // recorded.
    const bool record = walked.verify_with_gle || walked.verdicts_out || walked.tally_out;
    const TrialRecorder *rec = record ? &recorder : nullptr;
    if (segment_form)
        return segment_search(engine, walked, options, slice_hook, progress, cancel, rec, accepted);
    return x_range_search(engine, walked, options, slice_hook, progress, cancel, rec, accepted);
}

CriticalSurfaceReport
find_critical_surface_and_verify_entry_exit(const GeometryEngine &engine, const EntryExitSearchParams &params,
                                            int n_slices, const AnalyzeOptions &options, const SliceHook &slice_hook,
                                            const SearchProgress &progress, const CancelQuery &cancel) {
    // Copied so that the n_slices argument replaces the one in the settings; the search and the
    // report then slice the critical circle alike.
    EntryExitSearchParams copy = params;
    copy.n_slices = n_slices;
    const TrialResult trial = entry_exit_search(engine, copy, options, slice_hook, progress, cancel);
    return report_for(engine, trial, n_slices, options, slice_hook, "entry_exit");
}

} // namespace slope_stability
