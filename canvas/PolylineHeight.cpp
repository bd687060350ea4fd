/*
 * Interpolates a polyline's height at x; PolylineHeight tests the vertex order once, then sends
 * each query to the engine's ascending lookup or the given plain scan.
 */
#include "canvas/PolylineHeight.h"

#include "engine/geometry.h"

namespace tarvelo {

double heightOnLinePlain(const PolylinePoints &points, double x) {
    if (points.empty())
        return 0.0;
    if (x <= points.front().first)
        return points.front().second;
    if (x >= points.back().first)
        return points.back().second;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto &a = points[i];
        const auto &b = points[i + 1];
        // Where a lies right of b, no number passes both tests, so leftward segments drop out
        // here.
        if (x < a.first || x > b.first)
            continue;
        // A vertical step would divide by zero below.
        if (b.first == a.first)
            return a.second;
        // From (0, 10) to (4, 12), x = 1 gives 10.5.
        return a.second + (x - a.first) * (b.second - a.second) / (b.first - a.first);
    }
    return points.back().second;
}

double heightOnGroundPlain(const PolylinePoints &points, double x) {
    return points.empty() ? 0.0 : slope_stability::detail::line_elevation(points, x);
}

// The order is tested only here, so vertices moved afterwards would leave ascending_ stale.
PolylineHeight::PolylineHeight(const PolylinePoints &points, Plain plain) : points_(points), plain_(plain) {
    // A vertex without a number (NaN) is in no order: such a line keeps the plain scan.
    ascending_ = points.size() >= 2 && slope_stability::detail::xs_ascend(points);
}

double PolylineHeight::operator()(double x) const {
    return ascending_ ? slope_stability::detail::line_elevation_ascending(points_, x) : plain_(points_, x);
}

} // namespace tarvelo
