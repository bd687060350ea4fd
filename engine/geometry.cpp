#include "engine/geometry.h"

#include "engine/core_internal.h"
#include "engine/format.h"
#include "engine/geometry_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace slope_stability {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Depth of the circle below its centre at x; a radicand below 1e-9 (at or beyond the circle's
// sides) is floored so that the base angle stays finite.
double circle_depth_floored(double xc, double R, double x) {
    const double radicand = R * R - (x - xc) * (x - xc);
    return radicand < 1e-9 ? std::sqrt(1e-9) : std::sqrt(radicand);
}

// Elevation of the circle's lower arc at x, empty beyond its sides.
std::optional<double> lower_arc(double xc, double yc, double R, double x) {
    const double radicand = R * R - (x - xc) * (x - xc);
    if (radicand < 0.0)
        return std::nullopt;
    return yc - std::sqrt(radicand);
}

using GroundFn = std::function<std::optional<double>(double)>;

// Crossings of the circle's lower arc with a ground known only by its elevation: samples the arc
// densely (and on each side of every break) and bisects each change between soil and air.
template <class Ground>
std::vector<double> sampled_crossings(double xc, double yc, double R, const std::vector<double> &breaks,
                                      const Ground &ground) {
    std::vector<double> xs;
    xs.reserve(2001 + 3 * breaks.size());
    for (int i = 0; i <= 2000; ++i)
        xs.push_back(xc - R + i * 2.0 * R / 2000.0);
    for (double b : breaks) {
        if (b > xc - R && b < xc + R) {
            xs.push_back(b - 1e-9);
            xs.push_back(b);
            xs.push_back(b + 1e-9);
        }
    }
    std::sort(xs.begin(), xs.end());

    // K: ground minus circle, positive where the circle runs below the ground (inside the soil).
    auto gap = [&](double x) -> std::optional<double> {
        const auto arc = lower_arc(xc, yc, R, x);
        if (!arc)
            return std::nullopt;
        const auto g = ground(x);
        if (!g)
            return std::nullopt;
        return *g - *arc;
    };
    auto bisect = [&](double left, double k_left, double right) {
        const bool left_positive = k_left > 0.0;
        for (int i = 0; i < 60 && right - left > 1e-10; ++i) {
            const double mid = 0.5 * (left + right);
            const auto k = gap(mid);
            if (!k)
                break;
            if ((*k > 0.0) == left_positive)
                left = mid;
            else
                right = mid;
        }
        return left_positive ? left : right;
    };

    enum class State { none, inside, outside, touching };
    State state = State::none;
    const double t = 1e-6 * R;
    double prev_x = 0.0;
    double prev_k = 0.0;
    std::vector<double> found;
    for (double x : xs) {
        const auto k = gap(x);
        if (!k) {
            state = State::none;
            continue;
        }
        if (*k > t) {
            if (state == State::outside)
                found.push_back(bisect(prev_x, prev_k, x));
            else if (state == State::touching)
                found.push_back(prev_x);
            state = State::inside;
        } else if (state == State::inside) {
            if (*k < -t) {
                found.push_back(bisect(prev_x, prev_k, x));
                state = State::outside;
            } else {
                found.push_back(x);
                state = State::touching;
            }
        } else {
            state = *k < -t ? State::outside : State::touching;
        }
        prev_x = x;
        prev_k = *k;
    }
    return found;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SurfaceRefusal

void SurfaceRefusal::append_sentence(std::string &out) const {
    switch (reason) {
    case Reason::not_finite:
    case Reason::too_large:
        out += "The circle of centre (";
        append_g(out, xc);
        out += ", ";
        append_g(out, yc);
        out += ") and radius ";
        append_g(out, R);
        out += reason == Reason::not_finite ? " is not made of finite numbers: there is no sliding mass to analyse."
                                            : " is too large for the engine's arithmetic: where it meets the ground "
                                              "cannot be worked out.";
        return;
    case Reason::no_radius:
        out += "A circle of radius ";
        append_g(out, R);
        out += " has no sliding mass to analyse: the radius must be greater than 0.";
        return;
    case Reason::never_meets:
        out += "The circle never meets the ground of the ";
        out += model_name;
        out += ": there is no sliding mass to analyse. Check xc, yc and R against the section.";
        return;
    case Reason::meets_once:
        out += "The circle meets the ground of the ";
        out += model_name;
        out += " only once, at x=";
        append_f(out, x);
        out += ": it leaves through the EDGE of the model rather than daylighting, so the mass has no second end. "
               "Widen the section or choose a smaller circle.";
        return;
    case Reason::degenerate_slice:
        out += "Degenerate slice at x=";
        append_f(out, x);
        out += " (base >= ground elevation).";
        return;
    case Reason::empty_column:
        out += "Overhanging/undercut geometry at x=";
        append_f(out, x);
        out += ": the vertical slice there is not a continuous column of soil; it contains ";
        append_f(out, y);
        out += " m of empty space between the ground surface and the slip surface. The method of slices assumes "
               "each slice runs continuously through soil from the ground down to the slip surface, so no "
               "limit-equilibrium result here would be meaningful. Either the regions leave a gap that should be "
               "filled, or the ground genuinely overhangs; an overhang needs a method that doesn't slice "
               "vertically (e.g. FEM strength reduction), not a patched-up column integral.";
        return;
    case Reason::no_region:
        out += "Slice base at x=";
        append_f(out, x);
        out += ", y=";
        append_f(out, y);
        out += " does not fall inside any region; check the region geometry covers the full depth the search is "
               "exploring.";
        return;
    }
}

int SurfaceRefusal::kind() const {
    switch (reason) {
    case Reason::not_finite:
    case Reason::no_radius:
    case Reason::too_large:
    case Reason::never_meets:
        return 0;
    case Reason::meets_once:
        return 1;
    case Reason::degenerate_slice:
    case Reason::empty_column:
    case Reason::no_region:
        break;
    }
    return -1;
}

std::string SurfaceRefusal::sentence() const {
    std::string text;
    text.reserve(256); // one allocation for the whole sentence
    append_sentence(text);
    return text;
}

void SurfaceRefusal::raise() const {
    switch (reason) {
    case Reason::degenerate_slice:
    case Reason::no_region:
        throw InputRefusal(sentence());
    case Reason::empty_column:
        throw ModelGeometryError(sentence());
    default:
        break;
    }
    throw SurfaceGeometryError(sentence(), kind());
}

// ---------------------------------------------------------------------------------------------
// GeometryEngine

double GeometryEngine::gamma_w() const {
    return 9.807;
}

std::vector<std::pair<double, double>> GeometryEngine::ground_line() const {
    // As many samples as the crossings of a circle take without a polyline.
    constexpr int intervals = 2000;
    std::vector<std::pair<double, double>> line;
    const auto [lo, hi] = ground_bounds();
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo)
        return line;
    const int count = hi > lo ? intervals : 0;
    line.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const double x = i == count ? hi : lo + (hi - lo) * i / count;
        try {
            const double y = ground_elevation(x);
            if (std::isfinite(y))
                line.emplace_back(x, y);
        } catch (const EngineFailure &) {
            // No ground at this x: the line runs straight across.
        }
    }
    return line;
}

void GeometryEngine::slice_circle(double xc, double yc, double R, int n, SliceScratch & /*scratch*/,
                                  std::vector<Slice> &out) const {
    const std::vector<Slice> slices = generate_slices(xc, yc, R, n);
    out.assign(slices.begin(), slices.end());
}

void GeometryEngine::slice_circle_or_refusal(double xc, double yc, double R, int n, SliceScratch &scratch,
                                             std::vector<Slice> &out, std::optional<SurfaceRefusal> &refusal) const {
    refusal.reset();
    slice_circle(xc, yc, R, n, scratch, out);
}

void GeometryEngine::base_angle_and_length(double xc, double /*yc*/, double R, double x_mid, double width,
                                           double &alpha, double &length) const {
    if (circle_base_mode == 0) {
        alpha = std::atan((xc - x_mid) / circle_depth_floored(xc, R, x_mid));
    } else {
        const double s_left = circle_depth_floored(xc, R, x_mid - 0.5 * width);
        const double s_right = circle_depth_floored(xc, R, x_mid + 0.5 * width);
        alpha = std::atan((s_right - s_left) / width);
    }
    length = width / std::cos(alpha);
}

bool GeometryEngine::circle_slice_base(double xc, double yc, double R, double x_left, double x_right, double &y_mid,
                                       double &alpha, double &length) const {
    if (circle_base_mode == 2) {
        // An edge a hair outside the circle (rounding at the entry or exit) sits at the centre's level.
        const double tolerance = -1e-9 * R * R;
        const double r_left = R * R - (x_left - xc) * (x_left - xc);
        const double r_right = R * R - (x_right - xc) * (x_right - xc);
        if (r_left < tolerance || r_right < tolerance)
            return false;
        const double y_left = r_left < 0.0 ? yc : yc - std::sqrt(r_left);
        const double y_right = r_right < 0.0 ? yc : yc - std::sqrt(r_right);
        y_mid = 0.5 * (y_left + y_right);
        alpha = std::atan((y_left - y_right) / (x_right - x_left));
        length = std::hypot(x_right - x_left, y_left - y_right);
        return true;
    }
    const double x_mid = 0.5 * (x_left + x_right);
    const double radicand = R * R - (x_mid - xc) * (x_mid - xc);
    if (radicand < 0.0)
        return false;
    y_mid = yc - std::sqrt(radicand);
    base_angle_and_length(xc, yc, R, x_mid, x_right - x_left, alpha, length);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Slip shapes

SlipShape circular_shape(double xc, double yc, double R) {
    SlipShape shape;
    shape.crossings = [xc, yc, R](double x1, double y1, double x2, double y2) {
        std::vector<double> result;
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        const double a = dx * dx + dy * dy;
        if (a < 1e-18)
            return result;
        const double fx = x1 - xc;
        const double fy = y1 - yc;
        const double b = 2.0 * (dx * fx + dy * fy);
        const double c = fx * fx + fy * fy - R * R;
        const double disc = b * b - 4.0 * a * c;
        if (disc < 0.0)
            return result;
        const double root = std::sqrt(disc);
        for (double t : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)})
            if (t >= 0.0 && t <= 1.0)
                result.push_back(t);
        std::sort(result.begin(), result.end());
        // Only the lower half of the circle is a slip surface.
        result.erase(std::remove_if(result.begin(), result.end(), [&](double t) { return y1 + t * dy > yc; }),
                     result.end());
        return result;
    };
    shape.inside = [xc, yc, R](double x, double y) { return std::hypot(x - xc, y - yc) < R; };
    shape.tangent = [xc, yc, R](double x, double y) { return std::make_pair(-(y - yc) / R, (x - xc) / R); };
    shape.axis_x = xc;
    shape.axis_y = yc;
    shape.R = R;
    return shape;
}

SlipShape polyline_shape(const std::vector<std::pair<double, double>> &points, double axis_x, double axis_y) {
    // Each callable holds its own copy of the points, so the shape outlives the caller's vector.
    SlipShape shape;
    shape.crossings = [p = points](double x1, double y1, double x2, double y2) {
        std::vector<double> found;
        if (p.size() < 2)
            return found;
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            const double px = p[i].first, py = p[i].second;
            const double qx = p[i + 1].first, qy = p[i + 1].second;
            const double den = (x2 - x1) * (qy - py) - (y2 - y1) * (qx - px);
            if (std::fabs(den) < 1e-18)
                continue;
            const double t = ((qy - py) * (px - x1) - (qx - px) * (py - y1)) / den;
            const double u = ((px - x1) * (y2 - y1) - (py - y1) * (x2 - x1)) / den;
            if (t >= -1e-12 && t <= 1.0 + 1e-12 && u >= -1e-12 && u <= 1.0 + 1e-12)
                found.push_back(t);
        }
        std::sort(found.begin(), found.end());
        // A crossing through a vertex is found on both segments that meet there; count it once.
        std::vector<double> result;
        for (double t : found)
            if (result.empty() || t - result.back() > 1e-12)
                result.push_back(t);
        return result;
    };
    shape.inside = [p = points](double x, double y) {
        if (p.size() < 2 || x < p.front().first || x > p.back().first)
            return false;
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (x <= p[i].first + 1e-12) {
                const double x0 = p[i - 1].first, y0 = p[i - 1].second;
                const double x1 = p[i].first, y1 = p[i].second;
                const double elevation = x1 == x0 ? y1 : y0 + (x - x0) / (x1 - x0) * (y1 - y0);
                return y > elevation;
            }
        }
        return false;
    };
    shape.tangent = [p = points](double x, double /*y*/) {
        if (p.size() < 2)
            return std::make_pair(1.0, 0.0);
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (x <= p[i].first + 1e-12) {
                const double dx = p[i].first - p[i - 1].first;
                const double dy = p[i].second - p[i - 1].second;
                const double len = std::hypot(dx, dy);
                if (len < 1e-18)
                    return std::make_pair(1.0, 0.0);
                return std::make_pair(dx / len, dy / len);
            }
        }
        return std::make_pair(1.0, 0.0);
    };
    shape.axis_x = axis_x;
    shape.axis_y = axis_y;
    shape.R = 0.0;
    return shape;
}

// ---------------------------------------------------------------------------------------------
// Circle entry and exit

namespace detail {

std::string soil_fault(double unit_weight, double c, double phi_deg) {
    // Written so that NaN fails each test.
    if (!(std::isfinite(unit_weight) && unit_weight >= 0.0))
        return "a unit weight of " + format_g(unit_weight) + " kN/m3; a unit weight is a finite number of 0 or more";
    if (!(std::isfinite(c) && c >= 0.0))
        return "a cohesion c' of " + format_g(c) + " kPa; cohesion is a finite number of 0 or more";
    // At 90 degrees tan phi' is infinite (in doubles 1.6e16): such a soil could never fail.
    if (!(phi_deg >= 0.0 && phi_deg < 90.0))
        return "a friction angle phi' of " + format_g(phi_deg) +
               " degrees; a friction angle is at least 0 and below 90 degrees";
    return {};
}

namespace {

using Polyline2 = std::vector<std::pair<double, double>>;
using SegmentRuns = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// circle_ground_crossings into `xs`, trying only the segments of `runs` (ascending, none touching the next) and
// the vertices that end them: every crossing of the circle must lie on one of those.
void crossings_on_runs(double xc, double yc, double R, const Polyline2 &polyline, const SegmentRuns &runs,
                       std::vector<double> &xs) {
    xs.clear();
    if (polyline.size() < 2)
        return;
    const double tol = R > 1.0 ? 1e-9 * R : 1e-9;

    for (const auto &run : runs) {
        for (std::size_t i = run.first; i < run.second; ++i) {
            const double p0x = polyline[i].first, p0y = polyline[i].second;
            const double dx = polyline[i + 1].first - p0x;
            const double dy = polyline[i + 1].second - p0y;
            const double dd = dx * dx + dy * dy;
            if (dd < 1e-24)
                continue;
            const double fx = p0x - xc, fy = p0y - yc;
            const double B = 2.0 * (dx * fx + dy * fy);
            const double D = B * B - 4.0 * dd * (fx * fx + fy * fy - R * R);
            if (D < 0.0)
                continue;
            const double root = std::sqrt(D);
            const double s1 = (-B - root) / (2.0 * dd);
            const double s2 = (-B + root) / (2.0 * dd);
            const bool tangent = root <= std::max(std::fabs(B) * 1e-12, 1e-12);
            for (int k = 0; k < (tangent ? 1 : 2); ++k) {
                const double s = k == 0 ? s1 : s2;
                if (s < -1e-12 || s > 1.0 + 1e-12)
                    continue;
                if (p0y + s * dy > yc)
                    continue;
                xs.push_back(p0x + s * dx);
            }
        }
    }

    // A polyline passing through the circle exactly at a vertex may give no segment root inside
    // either segment's tolerance; probe each side of such a vertex.
    for (const auto &run : runs) {
        const std::size_t from = std::max<std::size_t>(run.first, 1);
        const std::size_t to = std::min<std::size_t>(run.second, polyline.size() - 2);
        for (std::size_t i = from; i <= to; ++i) {
            const double vx = polyline[i].first, vy = polyline[i].second;
            if (vy > yc)
                continue;
            // Within tol of the circle, the squared distance is within tol (2R + tol) of R^2: a vertex well
            // beyond that (with room for rounding) is no nearer, and needs no root.
            const double d2 = (vx - xc) * (vx - xc) + (vy - yc) * (vy - yc);
            if (std::fabs(d2 - R * R) > 2.0 * tol * (2.0 * R + tol) + 1e-12 * (d2 + R * R))
                continue;
            if (std::fabs(std::hypot(vx - xc, vy - yc) - R) > tol)
                continue;
            int sides[2] = {0, 0}; // -1 inside, +1 outside, 0 undecided
            for (int k = 0; k < 2; ++k) {
                const auto &other = polyline[k == 0 ? i - 1 : i + 1];
                const double ox = other.first - vx, oy = other.second - vy;
                const double len = std::hypot(ox, oy);
                if (len < 1e-12)
                    continue;
                const double step = std::min(0.5 * len, 1e-6 * std::max(R, 1.0));
                const double px = vx + ox / len * step, py = vy + oy / len * step;
                const double p = (px - xc) * (px - xc) + (py - yc) * (py - yc) - R * R;
                if (std::fabs(p) <= 1e-12 * R * R)
                    continue;
                sides[k] = p < 0.0 ? -1 : 1;
            }
            if (sides[0] != 0 && sides[1] != 0 && sides[0] != sides[1])
                xs.push_back(vx);
        }
    }

    std::sort(xs.begin(), xs.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (kept == 0 || xs[i] - xs[kept - 1] > tol)
            xs[kept++] = xs[i];
    xs.resize(kept);
}

// The runs of segments whose boxes the circle's lower half may cross. A box is passed over only when every
// point of it lies farther than a margin above the centre, or outside the circle, or inside it: the margin,
// a millionth of the sizes involved, is far wider than the rounding of the roots (which near a tangent grows
// as the square root of the rounding of their discriminant), so no root and no vertex within the vertex
// tolerance can lie in such a box. Empty when the boxes cannot be used for this circle; then every segment
// is tried.
bool runs_near_circle(double xc, double yc, double R, const PolylineBoxes &boxes, SegmentRuns &runs) {
    runs.clear();
    // Squares of numbers past 1e60 could overflow into the NaN crossings that the plain pass reports, and a
    // circle tiny against its distances leaves its roots' rounding wider than the margin.
    const double reach = std::max({std::fabs(xc), std::fabs(yc), boxes.scale});
    if (boxes.nodes.empty() || !(reach <= 1e60) || !(R <= 1e60) || !(R >= 1e-6 * reach))
        return false;
    std::int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const PolylineBoxes::Node &node = boxes.nodes[static_cast<std::size_t>(stack[--top])];
        const double far_x = std::max(std::fabs(node.x_lo - xc), std::fabs(node.x_hi - xc));
        const double far_y = std::max(std::fabs(node.y_lo - yc), std::fabs(node.y_hi - yc));
        const double near_x = xc < node.x_lo ? node.x_lo - xc : (xc > node.x_hi ? xc - node.x_hi : 0.0);
        const double near_y = yc < node.y_lo ? node.y_lo - yc : (yc > node.y_hi ? yc - node.y_hi : 0.0);
        const double far2 = far_x * far_x + far_y * far_y;
        const double margin = 1e-6 * (R + std::sqrt(far2)) + 1e-6;
        if (node.y_lo > yc + margin)
            continue; // above the centre's level
        if (near_x * near_x + near_y * near_y > (R + margin) * (R + margin))
            continue; // outside the circle
        if (R > margin && far2 < (R - margin) * (R - margin))
            continue; // inside it
        if (node.left < 0) {
            if (!runs.empty() && runs.back().second == node.first)
                runs.back().second = node.last;
            else
                runs.emplace_back(node.first, node.last);
            continue;
        }
        if (top + 2 > 64)
            return false; // deeper than any tree the build makes
        stack[top++] = node.right;
        stack[top++] = node.left;
    }
    return true;
}

// circle_ground_crossings into `xs`, through the boxes when given and usable.
void circle_ground_crossings_into(double xc, double yc, double R, const Polyline2 &polyline, const PolylineBoxes *boxes,
                                  SegmentRuns &runs, std::vector<double> &xs) {
    if (!boxes || !runs_near_circle(xc, yc, R, *boxes, runs)) {
        runs.clear();
        if (polyline.size() >= 2)
            runs.emplace_back(0u, static_cast<std::uint32_t>(polyline.size() - 1));
    }
    crossings_on_runs(xc, yc, R, polyline, runs, xs);
}

std::int32_t add_boxes(const Polyline2 &polyline, std::uint32_t first, std::uint32_t last,
                       std::vector<PolylineBoxes::Node> &nodes) {
    const auto at = static_cast<std::int32_t>(nodes.size());
    const auto &start = polyline[first];
    nodes.push_back({start.first, start.first, start.second, start.second, first, last, -1, -1});
    constexpr std::uint32_t kRun = 8; // segments tried one by one rather than boxed further
    if (last - first <= kRun) {
        PolylineBoxes::Node &node = nodes.back();
        for (std::uint32_t i = first + 1; i <= last; ++i) {
            node.x_lo = std::min(node.x_lo, polyline[i].first);
            node.x_hi = std::max(node.x_hi, polyline[i].first);
            node.y_lo = std::min(node.y_lo, polyline[i].second);
            node.y_hi = std::max(node.y_hi, polyline[i].second);
        }
        return at;
    }
    // A box of two halves holds both of theirs.
    const std::uint32_t middle = first + (last - first) / 2;
    const std::int32_t left = add_boxes(polyline, first, middle, nodes);
    const std::int32_t right = add_boxes(polyline, middle, last, nodes);
    const PolylineBoxes::Node &l = nodes[static_cast<std::size_t>(left)];
    const PolylineBoxes::Node &r = nodes[static_cast<std::size_t>(right)];
    PolylineBoxes::Node &node = nodes[static_cast<std::size_t>(at)];
    node.x_lo = std::min(l.x_lo, r.x_lo);
    node.x_hi = std::max(l.x_hi, r.x_hi);
    node.y_lo = std::min(l.y_lo, r.y_lo);
    node.y_hi = std::max(l.y_hi, r.y_hi);
    node.left = left;
    node.right = right;
    return at;
}

} // namespace

std::vector<double> circle_ground_crossings(double xc, double yc, double R,
                                            const std::vector<std::pair<double, double>> &polyline) {
    std::vector<double> xs;
    SegmentRuns runs;
    circle_ground_crossings_into(xc, yc, R, polyline, nullptr, runs, xs);
    return xs;
}

std::vector<double> circle_ground_crossings(double xc, double yc, double R,
                                            const std::vector<std::pair<double, double>> &polyline,
                                            const PolylineBoxes &boxes) {
    std::vector<double> xs;
    SegmentRuns runs;
    circle_ground_crossings_into(xc, yc, R, polyline, &boxes, runs, xs);
    return xs;
}

bool xs_ascend(const std::vector<std::pair<double, double>> &line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (!(line[i].first <= line[i + 1].first))
            return false;
    return true;
}

int x_order(const std::vector<std::pair<double, double>> &line) {
    bool rises = true;
    bool falls = true;
    for (std::size_t k = 1; k < line.size(); ++k) {
        rises = rises && line[k - 1].first <= line[k].first;
        falls = falls && line[k - 1].first >= line[k].first;
    }
    return rises ? 1 : falls ? -1 : 0;
}

std::pair<std::size_t, std::size_t> segments_reaching(const std::vector<std::pair<double, double>> &line, double lo,
                                                      double hi) {
    if (line.size() < 2)
        return {0, 0};
    const auto by_x = [](const std::pair<double, double> &p, double x) { return p.first < x; };
    // Segment i reaches the range where its right end is at or right of lo and its left end at or left of hi.
    const auto right_end = std::lower_bound(line.begin() + 1, line.end(), lo, by_x);
    const std::size_t first = static_cast<std::size_t>(right_end - line.begin()) - 1;
    const auto past_hi = std::upper_bound(line.begin(), line.end() - 1, hi,
                                          [](double x, const std::pair<double, double> &p) { return x < p.first; });
    const std::size_t last = static_cast<std::size_t>(past_hi - line.begin());
    return {first, std::max(first, last)};
}

PolylineBoxes polyline_boxes(const std::vector<std::pair<double, double>> &polyline) {
    PolylineBoxes boxes;
    if (polyline.size() < 2 || polyline.size() - 1 >= std::numeric_limits<std::uint32_t>::max())
        return boxes;
    for (const auto &p : polyline) {
        if (!std::isfinite(p.first) || !std::isfinite(p.second))
            return boxes;
        boxes.scale = std::max({boxes.scale, std::fabs(p.first), std::fabs(p.second)});
    }
    boxes.nodes.reserve(polyline.size() / 4 + 1);
    add_boxes(polyline, 0, static_cast<std::uint32_t>(polyline.size() - 1), boxes.nodes);
    return boxes;
}

std::pair<double, double> find_entry_exit_x(double xc, double yc, double R, const std::vector<double> &breaks,
                                            const std::function<std::optional<double>(double)> &ground,
                                            const std::string &model_name,
                                            const std::vector<std::pair<double, double>> &polyline) {
    EntryExitScratch scratch;
    const GroundAt at = [](const void *context, double x, double &y) {
        const auto g = (*static_cast<const std::function<std::optional<double>(double)> *>(context))(x);
        if (g)
            y = *g;
        return g.has_value();
    };
    return find_entry_exit_x(xc, yc, R, breaks, at, &ground, model_name.c_str(), polyline, nullptr, scratch);
}

std::pair<double, double>
find_entry_exit_x_or_refusal(double xc, double yc, double R, const std::vector<double> &breaks, GroundAt ground_at,
                             const void *context, const char *model_name,
                             const std::vector<std::pair<double, double>> &polyline,
                             const std::vector<double> *sorted_candidates, EntryExitScratch &scratch,
                             std::optional<SurfaceRefusal> &refusal, const PolylineBoxes *boxes) {
    refusal.reset();
    const auto ground = [ground_at, context](double x) -> std::optional<double> {
        double y = 0.0;
        if (ground_at(context, x, y))
            return y;
        return std::nullopt;
    };
    const auto refuse = [&](SurfaceRefusal::Reason reason, double x) {
        SurfaceRefusal &r = refusal.emplace();
        r.reason = reason;
        r.xc = xc;
        r.yc = yc;
        r.R = R;
        r.x = x;
        r.model_name = model_name;
        return std::pair<double, double>{};
    };
    if (!std::isfinite(xc) || !std::isfinite(yc) || !std::isfinite(R))
        return refuse(SurfaceRefusal::Reason::not_finite, 0.0);
    if (!(R > 0.0))
        return refuse(SurfaceRefusal::Reason::no_radius, 0.0);
    std::vector<double> &crossings = scratch.crossings;
    if (polyline.size() >= 2)
        circle_ground_crossings_into(xc, yc, R, polyline, boxes, scratch.runs, crossings);
    else
        crossings = sampled_crossings(xc, yc, R, breaks, ground);
    // Squares of a circle far out (a centre or radius near 1e300) overflow into NaN crossings.
    if (std::any_of(crossings.begin(), crossings.end(), [](double x) { return !std::isfinite(x); }))
        return refuse(SurfaceRefusal::Reason::too_large, 0.0);
    if (crossings.empty())
        return refuse(SurfaceRefusal::Reason::never_meets, 0.0);
    if (crossings.size() == 1)
        return refuse(SurfaceRefusal::Reason::meets_once, crossings.front());

    const double a = crossings[0];
    const double b = crossings[1];
    const double u = 1e-9 * std::max({std::fabs(a), std::fabs(b), 1.0});

    if (!sorted_candidates) {
        std::vector<double> &own = scratch.candidates;
        own.assign(breaks.begin(), breaks.end());
        for (const auto &vertex : polyline)
            own.push_back(vertex.first);
        // Most often two runs that each ascend (the corners and the line's own x), which std::sort may take
        // through its heap-sort fallback: merged as runs, with std::sort's result. A NaN orders nothing.
        if (std::any_of(own.begin(), own.end(), [](double x) { return std::isnan(x); }))
            std::sort(own.begin(), own.end());
        else
            sort_values(own);
        sorted_candidates = &own;
    }
    std::vector<double> &points = scratch.points;
    points.clear();
    points.push_back(a);
    // The candidates ascend: those past a + u and short of b - u are one run, found by a search.
    const auto past_a = std::upper_bound(sorted_candidates->begin(), sorted_candidates->end(), a + u);
    for (auto x = past_a; x != sorted_candidates->end() && *x < b - u; ++x)
        if (*x > points.back() + u)
            points.push_back(*x);
    points.push_back(b);

    // The ground less the circle at x, 0 where either has none.
    const auto depth_at = [&](double x, bool &has_ground) {
        const auto arc = lower_arc(xc, yc, R, x);
        double g = 0.0;
        has_ground = ground_at(context, x, g);
        return arc && has_ground ? g - *arc : 0.0;
    };
    // The points' samples, and between each two the middle's, never interior, whose depth is taken where it is
    // read (k_of): past the first soil a middle counts only after an interior point at or above the ground, and
    // each is read at most once.
    std::vector<EntrySample> &samples = scratch.samples;
    samples.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        bool has_ground = false;
        const double k = depth_at(points[i], has_ground);
        samples.emplace_back(points[i], k, i != 0 && i + 1 != points.size() && has_ground);
        if (i + 1 < points.size())
            samples.emplace_back(0.5 * (points[i] + points[i + 1]), 0.0, false);
    }
    const auto k_of = [&](std::size_t i) {
        if (i % 2 == 0)
            return samples[i].k;
        bool has_ground = false;
        return depth_at(samples[i].x, has_ground);
    };

    // A circle that grazes a ground corner (a bench toe) between its first two crossings and dives
    // under the ground again ends its mass at that corner.
    const double c = 1e-4 * R;
    bool seen_soil = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!seen_soil) {
            seen_soil = k_of(i) > c;
            continue;
        }
        if (!(samples[i].interior && samples[i].k <= c))
            continue;
        std::size_t touch = i;
        std::size_t j = i + 1;
        for (; j < samples.size() && k_of(j) <= c; ++j)
            if (samples[j].interior && samples[j].k < samples[touch].k)
                touch = j;
        if (j < samples.size())
            return {a, samples[touch].x};
        break;
    }
    return {a, b};
}

std::pair<double, double> find_entry_exit_x(double xc, double yc, double R, const std::vector<double> &breaks,
                                            GroundAt ground_at, const void *context, const char *model_name,
                                            const std::vector<std::pair<double, double>> &polyline,
                                            const std::vector<double> *sorted_candidates, EntryExitScratch &scratch) {
    std::optional<SurfaceRefusal> refusal;
    const auto ends = find_entry_exit_x_or_refusal(xc, yc, R, breaks, ground_at, context, model_name, polyline,
                                                   sorted_candidates, scratch, refusal);
    if (refusal)
        refusal->raise();
    return ends;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// SimpleCircularGeometry

SimpleCircularGeometry::SimpleCircularGeometry(double x1, double x2, double y1, double y2, double unit_weight, double c,
                                               double phi_deg)
    : x1(x1), x2(x2), y1(y1), y2(y2), unit_weight(unit_weight), c(c), phi_deg(phi_deg) {
    circle_base_mode = 2;
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2))
        throw InputRefusal("The slope face from (" + format_g(x1) + ", " + format_g(y1) + ") to (" + format_g(x2) +
                           ", " + format_g(y2) + ") is not made of finite numbers.");
    const std::string fault = detail::soil_fault(unit_weight, c, phi_deg);
    if (!fault.empty())
        throw InputRefusal("The slope's soil has " + fault + ".");
}

double SimpleCircularGeometry::ground_elevation(double x) const {
    if (x <= x1)
        return y1;
    if (x >= x2)
        return y2;
    return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

std::pair<double, double> SimpleCircularGeometry::ground_bounds() const {
    const double h = std::fabs(x2 - x1) / 2.0;
    return {std::min(x1, x2) - h, std::max(x1, x2) + h};
}

std::vector<std::pair<double, double>> SimpleCircularGeometry::ground_line() const {
    const auto [lo, hi] = ground_bounds();
    std::vector<std::pair<double, double>> line;
    for (const double x : {lo, std::min(x1, x2), std::max(x1, x2), hi}) {
        if (line.empty() || x > line.back().first)
            line.emplace_back(x, ground_elevation(x));
    }
    return line;
}

std::pair<double, double> SimpleCircularGeometry::entry_exit_x(double xc, double yc, double R) const {
    std::vector<double> xs{x1, x2, xc - R, xc + R};
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<double, double>> polyline;
    for (double x : xs) {
        if (x < xc - R || x > xc + R)
            continue;
        if (!polyline.empty() && polyline.back().first == x)
            continue;
        polyline.emplace_back(x, ground_elevation(x));
    }
    const GroundFn ground = [this](double x) -> std::optional<double> { return ground_elevation(x); };
    return detail::find_entry_exit_x(xc, yc, R, {x1, x2}, ground, "slope geometry", polyline);
}

std::vector<Slice> SimpleCircularGeometry::generate_slices(double xc, double yc, double R, int n) const {
    require_slice_count(n);
    const auto [entry, exit] = entry_exit_x(xc, yc, R);
    const int count = std::max(n, 1);
    const double b = (exit - entry) / count;
    std::vector<Slice> slices;
    slices.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x_mid = entry + (i + 0.5) * b;
        const double ground = ground_elevation(x_mid);
        const double radicand = R * R - (x_mid - xc) * (x_mid - xc);
        double y_base = radicand < 0.0 ? yc - 1e-6 : yc - std::sqrt(radicand);
        double alpha = 0.0;
        double length = 0.0;
        bool chord = false;
        if (circle_base_mode == 2)
            chord = circle_slice_base(xc, yc, R, x_mid - 0.5 * b, x_mid + 0.5 * b, y_base, alpha, length);
        if (!chord)
            base_angle_and_length(xc, yc, R, x_mid, b, alpha, length);
        double h = ground - y_base;
        double half_height = h / 2.0;
        if (h < 1e-6) {
            h = 1e-6;
            half_height = 5e-7;
        }
        Slice s;
        s.weight = h * unit_weight * b;
        s.alpha = alpha;
        s.base_length = length;
        s.cohesion = c;
        s.phi = phi_deg * kPi / 180.0;
        if (chord) {
            const double arm2 = R * R - length * length / 4.0;
            s.shear_arm = arm2 > 0.0 ? std::sqrt(arm2) : 0.0;
        } else {
            s.shear_arm = R;
        }
        s.weight_arm = xc - x_mid;
        s.width = b;
        s.half_height = half_height;
        s.circular = true;
        const auto [field, value] = non_finite_field(s);
        if (field)
            throw InputRefusal("The slice at x=" + format_f(x_mid) + " comes out with a " + field + " of " +
                               format_g(value) +
                               ": the section's or the circle's numbers are too large for the "
                               "engine's arithmetic.");
        slices.push_back(s);
    }
    return slices;
}

// ---------------------------------------------------------------------------------------------
// Circle entry and exit on a ground line

namespace detail {

// Linear between the line's points, the end elevations beyond them; a vertical step gives the
// elevation of its first point.
double line_elevation(const std::vector<std::pair<double, double>> &line, double x) {
    if (x <= line.front().first)
        return line.front().second;
    if (x >= line.back().first)
        return line.back().second;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        std::pair<double, double> a = line[i];
        std::pair<double, double> b = line[i + 1];
        if (b.first < a.first)
            std::swap(a, b);
        if (x < a.first || x > b.first)
            continue;
        if (b.first == a.first)
            return a.second;
        return a.second + (x - a.first) * (b.second - a.second) / (b.first - a.first);
    }
    return 0.0;
}

// line_elevation of a line whose x ascend, found by a search: the segment the scan stops at is the first whose right
// end is at or right of x (every one before it ends left of x).
double line_elevation_ascending(const std::vector<std::pair<double, double>> &line, double x) {
    if (x <= line.front().first)
        return line.front().second;
    if (x >= line.back().first)
        return line.back().second;
    const auto b = std::lower_bound(line.begin() + 1, line.end(), x,
                                    [](const std::pair<double, double> &p, double v) { return p.first < v; });
    const auto a = b - 1;
    if (b->first == a->first)
        return a->second;
    return a->second + (x - a->first) * (b->second - a->second) / (b->first - a->first);
}

} // namespace detail

namespace {

using Polyline = std::vector<std::pair<double, double>>;

std::optional<std::pair<double, double>> entry_exit_from_left(double xc, double yc, double R, const Polyline &ground,
                                                              const GroundFn &at) {
    std::vector<double> vertex_xs;
    vertex_xs.reserve(ground.size());
    for (const auto &p : ground)
        vertex_xs.push_back(p.first);
    try {
        return detail::find_entry_exit_x(xc, yc, R, vertex_xs, at, "section", ground);
    } catch (const EngineFailure &) {
        return std::nullopt; // fewer than two crossings
    }
}

// circle_entry_exit with the ground's elevation taken by `elevation` (line, x).
std::optional<std::pair<double, double>> entry_exit_by(double xc, double yc, double R, const Polyline &ground,
                                                       bool from_right, double (*elevation)(const Polyline &, double)) {
    if (ground.size() < 2 || detail::circle_ground_crossings(xc, yc, R, ground).size() < 2)
        return std::nullopt;
    const double left = ground.front().first;
    const double right = ground.back().first;
    const GroundFn at = [&ground, left, right, elevation](double x) -> std::optional<double> {
        if (x < left || x > right)
            return std::nullopt;
        return elevation(ground, x);
    };
    if (!from_right)
        return entry_exit_from_left(xc, yc, R, ground, at);

    // The mirrored line is asked at -x of the line as given, so that both sides read the same
    // elevations.
    Polyline mirrored;
    mirrored.reserve(ground.size());
    for (auto it = ground.rbegin(); it != ground.rend(); ++it)
        mirrored.emplace_back(-it->first, it->second);
    const auto ends = entry_exit_from_left(-xc, yc, R, mirrored, [&at](double x) { return at(-x); });
    if (!ends)
        return std::nullopt;
    return std::make_pair(-ends->second, -ends->first);
}

} // namespace

std::optional<std::pair<double, double>> circle_entry_exit(double xc, double yc, double R, const Polyline &ground,
                                                           bool from_right) {
    // A line drawn left to right (every ground line a section gives) is searched; any other is scanned.
    return entry_exit_by(xc, yc, R, ground, from_right,
                         detail::xs_ascend(ground) ? &detail::line_elevation_ascending : &detail::line_elevation);
}

std::optional<std::pair<double, double>> circle_entry_exit_reference(double xc, double yc, double R,
                                                                     const Polyline &ground, bool from_right) {
    return entry_exit_by(xc, yc, R, ground, from_right, &detail::line_elevation);
}

} // namespace slope_stability
