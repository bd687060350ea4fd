#include "canvas/PolylineHeight.h"

#include <algorithm>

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
        if (x < a.first || x > b.first)
            continue;
        if (b.first == a.first)
            return a.second;
        return a.second + (x - a.first) * (b.second - a.second) / (b.first - a.first);
    }
    return points.back().second;
}

double heightOnGroundPlain(const PolylinePoints &points, double x) {
    if (points.empty())
        return 0.0;
    if (x <= points.front().first)
        return points.front().second;
    if (x >= points.back().first)
        return points.back().second;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto a = points[i];
        auto b = points[i + 1];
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

PolylineHeight::PolylineHeight(const PolylinePoints &points, Plain plain) : points_(points), plain_(plain) {
    // A vertex without a number (NaN) is in no order: such a line keeps the plain scan.
    ascending_ = points.size() >= 2 &&
                 std::adjacent_find(points.begin(), points.end(),
                                    [](const auto &a, const auto &b) { return !(a.first <= b.first); }) == points.end();
}

double PolylineHeight::operator()(double x) const {
    if (!ascending_)
        return plain_(points_, x);
    if (x <= points_.front().first)
        return points_.front().second;
    if (x >= points_.back().first)
        return points_.back().second;
    // The first vertex after the start at or right of x ends the segment; a NaN x, which no comparison
    // holds, finds the first segment, as the scan does.
    const auto end = std::lower_bound(points_.begin() + 1, points_.end(), x,
                                      [](const auto &p, double value) { return p.first < value; });
    const auto &b = *end;
    const auto &a = *(end - 1);
    if (b.first == a.first)
        return a.second;
    return a.second + (x - a.first) * (b.second - a.second) / (b.first - a.first);
}

} // namespace tarvelo
