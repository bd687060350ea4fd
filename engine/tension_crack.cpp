/*
 * Finds where the lower arc of a slip circle crosses a polyline, cuts the sliced mass to the part
 * from the first crossing up to a possible second one, and puts water thrust on the end slices.
 * The scan reads the gap between circle and line through CrackSearch, which asks CrackLineHeights
 * for the line's height; corner and tangent passes then look for contacts the scan can step over.
 * The slices are trimmed next, and water goes on last, because it belongs to whichever slices end
 * up first and last. When the water is given as a fraction, the whole placement runs twice, dry
 * and then wet.
 */
#include "engine/tension_crack.h"

#include "engine/format.h"
#include "engine/geometry.h"
#include "engine/geometry_region.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace slope_stability {

namespace {

using XY = std::pair<double, double>;

constexpr double kPi = 3.14159265358979323846;

// The lower arc of the circle at x (the centre's height where the circle does not reach).
double circle_y(double xc, double yc, double R, double x) {
    // With centre (0, 10) and R = 5, x = 3 gives a radicand of 16 and a height of 6; x = 6 gives
    // -11, and the height falls back to 10.
    const double radicand = R * R - (x - xc) * (x - xc);
    return radicand < 0.0 ? yc : yc - std::sqrt(radicand);
}

// The segment from a to b at x, which it spans.
double height_on(const XY &a, const XY &b, double x) {
    const double dx = b.first - a.first;
    // A vertical segment has no single height at x, and dividing by dx would blow up, so the
    // middle of its two ends stands for it.
    if (std::fabs(dx) < 1e-12)
        return 0.5 * (a.second + b.second);
    return a.second + (x - a.first) / dx * (b.second - a.second);
}

// Borrows the line lookup by reference, so a search must not outlive the CrackLineHeights it was
// built on.
struct CrackSearch {
    double xc, yc, R;
    const CrackLineHeights &line;

    // Circle minus crack line; empty where the line does not span x.
    std::optional<double> gap(double x) const {
        const std::optional<double> y = line.at(x);
        if (!y)
            return std::nullopt;
        // Positive where the circle runs above the line, negative where it runs below; the scan
        // and the bisection work on this sign.
        return circle_y(xc, yc, R, x) - *y;
    }

    // Needs f_lo to be the gap at lo and the gap to change sign between lo and hi. The cap of 80
    // halvings ends the loop where the width cannot shrink to 1e-13: near x = 1000 neighbouring
    // doubles already lie about 1.1e-13 apart.
    double bisect(double lo, double f_lo, double hi) const {
        for (int i = 0; i < 80; ++i) {
            const double mid = 0.5 * (lo + hi);
            if (hi - lo <= 1e-13)
                return mid;
            const std::optional<double> f_mid = gap(mid);
            // An exact zero is the root; where the line has no height at mid there is no sign to
            // go by, so mid is the best answer left.
            if (!f_mid || *f_mid == 0.0)
                return mid;
            if ((f_lo < 0.0) != (*f_mid < 0.0)) {
                hi = mid;
            } else {
                lo = mid;
                f_lo = *f_mid;
            }
        }
        return 0.5 * (lo + hi);
    }
};

// std::min would pass over a NaN depth and fill the crack to the top.
void require_finite_water(double water_depth, double gamma_w) {
    if (!std::isfinite(water_depth) || !std::isfinite(gamma_w))
        throw InputRefusal("The water in the tension crack, " + format_g(water_depth) + " m deep at a unit weight of " +
                           format_g(gamma_w) + " kN/m3, is not given in finite numbers.");
}

// The thrust of water standing z deep, refused when it overflows.
double water_thrust(double gamma_w, double z) {
    // The pressure grows linearly from 0 to gamma_w * z, hence the half: 9.81 kN/m3 and 2 m give
    // 19.62 kN/m.
    const double force = 0.5 * gamma_w * z * z;
    if (!std::isfinite(force))
        throw InputRefusal("The water in the tension crack pushes with a force of " + format_g(force) +
                           " kN/m: the unit weight of water or the depth of the crack is too large for the "
                           "engine's arithmetic.");
    return force;
}

} // namespace

std::optional<double> crack_line_height_reference(const std::vector<XY> &line, double x) {
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const XY &a = line[k];
        const XY &b = line[k + 1];
        // The allowance lets a corner shared by two segments match the earlier one, and lets an x
        // that rounding put just past the line's end still match.
        const double lo = std::min(a.first, b.first) - 1e-12;
        const double hi = std::max(a.first, b.first) + 1e-12;
        if (x < lo || x > hi)
            continue;
        return height_on(a, b, x);
    }
    return std::nullopt;
}

// The direction is worked out once, here, so the line must stay alive and unchanged for as long as
// this object is used.
CrackLineHeights::CrackLineHeights(const std::vector<XY> &line) : line_(line), order_(detail::x_order(line)) {}

std::optional<double> CrackLineHeights::at(double x) const {
    // Bisection needs x to run one way and a bound that compares; the walk answers the rest, so
    // both routes agree on a NaN too.
    if (order_ == 0 || line_.size() < 2 || std::isnan(x))
        return crack_line_height_reference(line_, x);
    // Segment k runs from point k to point k + 1. On a line whose x runs one way the segments that span x are
    // one run, the first of which is where the reference's walk stops; the segments before it end short of x.
    const std::size_t segments = line_.size() - 1;
    // Segments before lo_k end short of x, those from hi_k on do not. With points at x = 0, 10,
    // 20, 30 and x = 20, the search tries segment 1, then 0, and settles on segment 1, the first
    // to reach the corner.
    std::size_t lo_k = 0;
    std::size_t hi_k = segments;
    while (lo_k < hi_k) {
        const std::size_t k = lo_k + (hi_k - lo_k) / 2;
        // Rising: the segment's right end, falling: its left end, with the reference's allowance.
        const bool short_of_x = order_ > 0 ? x > line_[k + 1].first + 1e-12 : x < line_[k + 1].first - 1e-12;
        if (short_of_x)
            lo_k = k + 1;
        else
            hi_k = k;
    }
    if (lo_k == segments)
        return std::nullopt;
    const XY &a = line_[lo_k];
    const XY &b = line_[lo_k + 1];
    // This can fail just for segment 0, when x lies before the line's start; for a later segment,
    // the one before it has already been found to end short of x.
    const bool spans = order_ > 0 ? !(x < a.first - 1e-12) : !(x > a.first + 1e-12);
    if (!spans)
        return std::nullopt;
    return height_on(a, b, x);
}

std::pair<std::size_t, std::size_t> CrackLineHeights::points_within(double lo, double hi) const {
    if (order_ == 0 || std::isnan(lo) || std::isnan(hi))
        return {0, line_.size()};
    // First point that is not before the bound in the line's own direction; `beyond` gives the
    // first point strictly past it, so points lying exactly on either bound are inside the run.
    const auto at_or_past = [&](double bound) {
        return static_cast<std::size_t>(
            std::partition_point(line_.begin(), line_.end(),
                                 [&](const XY &p) { return order_ > 0 ? p.first < bound : p.first > bound; }) -
            line_.begin());
    };
    const auto beyond = [&](double bound) {
        return static_cast<std::size_t>(
            std::partition_point(line_.begin(), line_.end(),
                                 [&](const XY &p) { return order_ > 0 ? !(p.first > bound) : !(p.first < bound); }) -
            line_.begin());
    };
    // A falling line meets the greater bound first, so the bounds swap. Points at 30, 20, 10, 0
    // with lo = 10 and hi = 20 give {1, 3}, the points at 20 and 10.
    const std::size_t first = order_ > 0 ? at_or_past(lo) : at_or_past(hi);
    const std::size_t last = order_ > 0 ? beyond(hi) : beyond(lo);
    // With lo above hi, last can come out below first; the maximum turns that into an empty run.
    return {first, std::max(first, last)};
}

std::pair<double, double> CrackLineHeights::x_extent() const {
    if (line_.empty())
        return {0.0, 0.0};
    if (order_ != 0)
        return order_ > 0 ? std::pair<double, double>{line_.front().first, line_.back().first}
                          : std::pair<double, double>{line_.back().first, line_.front().first};
    double lo = line_.front().first, hi = lo;
    for (const XY &v : line_) {
        lo = std::min(lo, v.first);
        hi = std::max(hi, v.first);
    }
    return {lo, hi};
}

double crack_water_depth(const CrackWater &water, double crack_top, double crack_bottom) {
    // A positive fraction wins over the fixed depth: 0.5 of a crack from 8 to 12 gives 2 m. A
    // crack of negative height counts as 0.
    if (water.water_fraction > 0.0)
        return water.water_fraction * std::max(crack_top - crack_bottom, 0.0);
    return water.water_depth;
}

double apply_crack_water(Slice &slice, double crack_bottom, double crack_top, double water_depth, double gamma_w,
                         double axis_y) {
    require_finite_water(water_depth, gamma_w);
    // A crack of no height or a water depth of 0 or less leaves the slice untouched, and so does a
    // NaN elevation, which fails the negated test.
    const double z = std::min(crack_top - crack_bottom, water_depth);
    if (!(z > 0.0))
        return 0.0;
    slice.crack_water_force = water_thrust(gamma_w, z);
    // The thrust of a triangular pressure acts a third of the depth above the bottom: axis at 20,
    // bottom at 10 and 3 m of water give an arm of 9.
    slice.crack_water_arm = axis_y - (crack_bottom + z / 3.0);
    return slice.crack_water_force;
}

CrackedSlices apply_tension_crack(const GeometryEngine &engine, double xc, double yc, double R, int n,
                                  const std::vector<XY> &crack_line, double water_depth,
                                  std::optional<double> gamma_w) {
    if (crack_line.size() < 2)
        throw InputRefusal("apply_tension_crack: the crack line needs at least 2 points.");
    if (!std::all_of(crack_line.begin(), crack_line.end(),
                     [](const XY &p) { return std::isfinite(p.first) && std::isfinite(p.second); }))
        throw InputRefusal("apply_tension_crack: a point of the crack line is not a pair of finite numbers.");
    const double gw = gamma_w ? *gamma_w : engine.gamma_w();
    require_finite_water(water_depth, gw);
    const auto [entry, exit] = engine.entry_exit_x(xc, yc, R);
    const CrackLineHeights heights(crack_line);
    const CrackSearch search{xc, yc, R, heights};

    // Sign changes of circle minus crack line along the mass: the first is the crack, a second
    // (the circle dipping back under the line) ends the mass there.
    std::optional<double> crack;
    std::optional<double> second;
    std::optional<std::pair<double, double>> previous;
    // A mass from x = 10 to 50 is sampled every 0.01 m. Two crossings within one step leave the
    // sign as it was, which is why the corner and tangent passes follow.
    constexpr int samples = 4000;
    for (int j = 0; j <= samples && !second; ++j) {
        const double x = entry + j * (exit - entry) / samples;
        const std::optional<double> f = search.gap(x);
        if (!f) {
            // Forgetting the last sample stops a stretch without a line from being read as a sign
            // change between its two sides.
            previous.reset();
            continue;
        }
        // The product is also zero when a sample hits the line exactly. That root then turns up in
        // two neighbouring steps, and the 1e-9 test below keeps it from counting as a second
        // crossing.
        if (previous && previous->second * *f <= 0.0) {
            double root;
            if (previous->second == 0.0)
                root = previous->first;
            else if (*f == 0.0)
                root = x;
            else
                root = search.bisect(previous->first, previous->second, x);
            if (!crack)
                crack = root;
            else if (std::fabs(root - *crack) > 1e-9)
                second = root;
        }
        previous = std::make_pair(x, *f);
    }

    // A crack-line corner lying on the circle ahead of the crack, which the scan may step over.
    if (crack && !second) {
        const auto [first, last] = heights.points_within(*crack + 1e-9, exit - 1e-9);
        for (std::size_t k = first; k < last; ++k) {
            const XY &v = crack_line[k];
            // The x test repeats the bounds because points_within hands back the whole line when
            // its x runs both ways. Of several such corners the one with the least x wins.
            if (v.first > *crack + 1e-9 && v.first < exit - 1e-9 &&
                std::fabs(circle_y(xc, yc, R, v.first) - v.second) <= 1e-7)
                second = second ? std::min(*second, v.first) : v.first;
        }
    }

    // Tangent touches, where the sign of the gap does not change. The foot of a touch lies on its segment, within
    // the mass: the segments with a point within a generous margin of the mass's ends, and the one either side.
    const double margin = 1e-6 * (1.0 + std::fabs(entry) + std::fabs(exit));
    const auto [near_first, near_last] = heights.points_within(entry - margin, exit + margin);
    // Points at x = 0, 10, 20, 30, 40 and a mass from 12 to 28 give the run {2, 3}, and so
    // segments 1 and 2, from 10 to 30. A mass from 12 to 18 holds no point, yet segment 1 is still
    // tried.
    const std::size_t touch_first = near_first == 0 ? 0 : near_first - 1;
    const std::size_t touch_last = std::min(near_last, crack_line.size() - 1);
    for (std::size_t k = touch_first; k < touch_last; ++k) {
        const XY &a = crack_line[k];
        const XY &b = crack_line[k + 1];
        const double dx = b.first - a.first, dy = b.second - a.second;
        const double len2 = dx * dx + dy * dy;
        // Two equal points make a segment without direction, and the division by len2 would fail.
        if (!(len2 > 0.0))
            continue;
        // Share of the segment at which the perpendicular from the centre meets it; a circle
        // touches a straight line at just that foot.
        const double u = ((xc - a.first) * dx + (yc - a.second) * dy) / len2;
        if (!(u > 1e-12 && u < 0.999999999999))
            continue;
        const double fx = a.first + u * dx, fy = a.second + u * dy;
        // The foot must lie below the centre, on the lower arc, and at distance R from the centre,
        // or the segment crosses or misses the circle instead of touching it.
        if (!(fy < yc) || std::fabs(std::hypot(fx - xc, fy - yc) - R) > 1e-7)
            continue;
        if (!(fx > entry + 1e-9 && fx < exit - 1e-9))
            continue;
        if (!crack) {
            crack = fx;
        } else if (std::fabs(fx - *crack) > 1e-6 && !(second && std::fabs(fx - *second) <= 1e-6)) {
            // Of the three positions the two leftmost stay: crack 12, second 30 and a touch at 20
            // give 12 and 20; a touch at 8 gives 8 and 12.
            std::vector<double> xs{*crack, fx};
            if (second)
                xs.push_back(*second);
            std::sort(xs.begin(), xs.end());
            crack = xs[0];
            second = xs[1];
        }
    }

    if (!crack) {
        const auto [line_lo, line_hi] = heights.x_extent();
        if (xc >= line_lo && xc <= line_hi) {
            // Without a crossing one point settles the side: the lowest point of the arc within
            // the mass, which is the centre's x held between entry and exit. If even that is not
            // below the line, the whole arc lies in the tension zone.
            const double xt = std::min(exit, std::max(entry, xc));
            const std::optional<double> yl = heights.at(xt);
            if (yl && circle_y(xc, yc, R, xt) >= *yl - 1e-9)
                throw CrackAboveError();
        }
        // `placed` stays false, which is how the fill-fraction overload knows there is no crack to
        // fill.
        CrackedSlices plain;
        plain.slices = engine.generate_slices(xc, yc, R, n);
        return plain;
    }

    std::vector<Slice> raw;
    // A region geometry can slice a surface whose ends have been moved to the crossings. Another
    // engine slices the full circle, and the loop below does the cutting.
    if (const auto *region = dynamic_cast<const RegionGeometry *>(&engine)) {
        RegionGeometry::SlipSurfaceDef def = region->circle_surface(xc, yc, R);
        def.x_entry = *crack;
        if (second)
            def.x_exit = *second;
        raw = region->generate_slices_on(def, n);
    } else {
        raw = engine.generate_slices(xc, yc, R, n);
    }
    if (raw.empty())
        throw InputRefusal("apply_tension_crack: the trial circle produced no slices.");

    std::vector<Slice> kept;
    kept.reserve(raw.size());
    for (const Slice &s : raw) {
        // The slice's middle is recovered from its arm about the centre: xc = 20, arm 8 and width
        // 2 give a slice from 11 to 13.
        const double mid = xc - s.weight_arm;
        const double left = mid - s.width / 2.0;
        const double right = mid + s.width / 2.0;
        if (right <= *crack + 1e-9)
            continue;
        double new_left = left, new_right = right;
        // The second crossing is tested before the whole-slice case, or a slice reaching past it
        // would be kept uncut.
        if (second && left >= *second - 1e-9)
            continue;
        if (second && right > *second + 1e-9) {
            // A wide slice may hold both crossings, so its left edge is held to the crack as well.
            new_left = std::max(*crack, left);
            new_right = *second;
        } else if (left >= *crack - 1e-9) {
            kept.push_back(s);
            continue;
        } else {
            new_left = *crack;
        }
        const double w = new_right - new_left;
        // A sliver this thin would add a slice of almost no weight or base.
        if (w <= 1e-9)
            continue;
        Slice cut = s;
        // Weight goes by the share of width kept and the base keeps its inclination. The slice
        // from 11 to 13 weighing 100, cut at 11.5, keeps a width of 1.5, a weight of 75 and, with
        // xc = 20, an arm of 7.75.
        cut.weight = s.weight * (w / s.width);
        cut.width = w;
        cut.base_length = w / std::cos(s.alpha);
        cut.weight_arm = xc - (new_left + w / 2.0);
        // An arm of 0 is left alone; another value moves to the middle of the part that remains.
        if (cut.load_arm != 0.0)
            cut.load_arm = cut.weight_arm;
        kept.push_back(cut);
    }
    // At least two slices also means that front and back differ, so the opposing thrusts below
    // never overwrite each other.
    if (kept.size() < 2)
        throw InputRefusal("apply_tension_crack: the crack line cuts away all but fewer than 2 slices of this "
                           "trial circle; nothing meaningful left to analyze. Move the crack line, or check "
                           "the trial circle.");

    const double crack_top = engine.ground_elevation(*crack);
    const double crack_bottom = circle_y(xc, yc, R, *crack);
    const double depth = crack_top - crack_bottom;
    const double z_w = std::min(depth, water_depth);
    if (z_w > 0.0) {
        // `kept` holds the slices in the engine's order, so the front one borders the crack.
        kept.front().crack_water_force = water_thrust(gw, z_w);
        kept.front().crack_water_arm = yc - (crack_bottom + z_w / 3.0);
    }
    // At a second crack the water stands to the same share of its depth and pushes back.
    if (second && water_depth > 0.0) {
        // Water 2 m deep in a 4 m crack gives a ratio of 0.5, so a second crack 3 m deep holds 1.5
        // m.
        const double ratio = depth > 0.0 ? std::min(water_depth / depth, 1.0) : 0.0;
        const double bottom_n = circle_y(xc, yc, R, *second);
        const double z_n = engine.ground_elevation(*second) - bottom_n;
        if (z_n > 0.0 && z_n * ratio > 0.0) {
            const double h = z_n * ratio;
            // The minus sign makes this thrust act against the one at the first crack.
            kept.back().crack_water_force = -water_thrust(gw, h);
            kept.back().crack_water_arm = yc - (bottom_n + h / 3.0);
        }
    }

    CrackedSlices result;
    result.slices = std::move(kept);
    result.crack_x = *crack;
    result.crack_top_y = crack_top;
    result.crack_bottom_y = crack_bottom;
    result.placed = true;
    return result;
}

CrackedSlices apply_tension_crack(const GeometryEngine &engine, double xc, double yc, double R, int n,
                                  const std::vector<XY> &crack_line, const CrackWater &water,
                                  std::optional<double> gamma_w) {
    if (!(water.water_fraction > 0.0))
        return apply_tension_crack(engine, xc, yc, R, n, crack_line, water.water_depth, gamma_w);
    // The crossings do not depend on the water, so the dry pass finds the same crack the second
    // pass will fill.
    CrackedSlices dry = apply_tension_crack(engine, xc, yc, R, n, crack_line, 0.0, gamma_w);
    if (!dry.placed)
        return dry;
    const double depth = crack_water_depth(water, dry.crack_top_y, dry.crack_bottom_y);
    return apply_tension_crack(engine, xc, yc, R, n, crack_line, depth, gamma_w);
}

int apply_tension_crack_angle(std::vector<Slice> &slices, double angle_deg) {
    // Leaving at three slices or fewer also keeps the unsigned subtraction below from wrapping
    // round.
    if (!(angle_deg > 0.0) || slices.size() <= 3)
        return 0;
    const double limit = angle_deg * kPi / 180.0;
    const std::size_t most = slices.size() - 3;
    std::size_t removed = 0;
    // Counting stops at the first slice that is not too steep, so steep ones further along stay.
    // With a limit of 60 degrees, six slices starting 70, 65, 50, 68 lose two.
    while (removed < most && slices[removed].alpha > limit)
        ++removed;
    slices.erase(slices.begin(), slices.begin() + static_cast<std::ptrdiff_t>(removed));
    return static_cast<int>(removed);
}

} // namespace slope_stability
