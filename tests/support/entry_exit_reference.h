#pragma once
// A plain, dense entry-exit search to hold the engine's against: circles through many points along
// two stretches of ground (given vertex by vertex, from each range's first end), a fan of many
// sagittas per pair, judged by slicing, the exit on the exit stretch, the mass filter and Bishop's
// simplified F.S. Nothing of the search's own code is used but the section's slicing and Bishop.
#include "engine/core.h"
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace entry_exit_reference {

using XY = std::pair<double, double>;

// n + 1 points n equal steps of length apart along the polyline, from its first point.
inline std::vector<XY> points_along(const std::vector<XY> &path, int n) {
    std::vector<double> at{0.0};
    for (std::size_t k = 1; k < path.size(); ++k)
        at.push_back(at.back() + std::hypot(path[k].first - path[k - 1].first, path[k].second - path[k - 1].second));
    std::vector<XY> points;
    for (int i = 0; i <= n; ++i) {
        const double s = at.back() * i / n;
        std::size_t k = 1;
        while (k + 1 < path.size() && at[k] < s)
            ++k;
        const double length = at[k] - at[k - 1];
        const double f = length > 0.0 ? (s - at[k - 1]) / length : 0.0;
        points.emplace_back(path[k - 1].first + f * (path[k].first - path[k - 1].first),
                            path[k - 1].second + f * (path[k].second - path[k - 1].second));
    }
    return points;
}

struct Minimum {
    double fs = std::numeric_limits<double>::infinity();
    double xc = 0.0;
    double yc = 0.0;
    double radius = 0.0;
    int accepted = 0;
};

// The lowest Bishop F.S. over circles through every pair of the n_points + 1 entry and exit points along the two
// stretches (exit right of entry), n_radii + 1 circles a pair with sagittas from 5 % to 95 % of the deepest one's,
// whose centre is level with the higher point. A circle counts when it slices into n_slices, its mass comes out of
// the ground within the exit stretch's x, its mass is at least 1 m2 and 0.1 m deep, and Bishop's F.S. is above 0
// and at most 20.
inline Minimum dense_minimum(const slope_stability::GeometryEngine &engine, const std::vector<XY> &entry_path,
                             const std::vector<XY> &exit_path, int n_points, int n_radii, int n_slices = 20) {
    double exit_lo = exit_path.front().first;
    double exit_hi = exit_lo;
    for (const XY &p : exit_path) {
        exit_lo = std::min(exit_lo, p.first);
        exit_hi = std::max(exit_hi, p.first);
    }
    const double tolerance = 1e-6 * std::max({1.0, std::abs(exit_lo), std::abs(exit_hi)});
    Minimum best;
    for (const XY &en : points_along(entry_path, n_points)) {
        for (const XY &ex : points_along(exit_path, n_points)) {
            if (!(ex.first > en.first))
                continue;
            const double top = std::max(en.second, ex.second);
            // The centre (X, top) is as far from both points.
            const double X = (ex.first * ex.first - en.first * en.first + (ex.second - top) * (ex.second - top) -
                              (en.second - top) * (en.second - top)) /
                             (2.0 * (ex.first - en.first));
            const double deepest_radius = std::hypot(en.first - X, en.second - top);
            const double chord = std::hypot(ex.first - en.first, ex.second - en.second);
            const double half = chord / 2.0;
            const double deepest = deepest_radius > half
                                       ? deepest_radius - std::sqrt(deepest_radius * deepest_radius - half * half)
                                       : deepest_radius;
            for (int j = 0; j <= n_radii; ++j) {
                const double h = (0.05 + 0.9 * j / n_radii) * deepest;
                const double radius = (h * h + half * half) / (2.0 * h);
                // The centre lies above the chord, radius - h from its middle.
                const double xc = 0.5 * (en.first + ex.first) - (radius - h) * (ex.second - en.second) / chord;
                const double yc = 0.5 * (en.second + ex.second) + (radius - h) * (ex.first - en.first) / chord;
                std::vector<slope_stability::Slice> slices;
                double exit_x = 0.0;
                try {
                    exit_x = engine.entry_exit_x(xc, yc, radius).second;
                    slices = engine.generate_slices(xc, yc, radius, n_slices);
                } catch (const slope_stability::EngineFailure &) {
                    continue;
                }
                if (slices.empty() || exit_x < exit_lo - tolerance || exit_x > exit_hi + tolerance)
                    continue;
                double area = 0.0;
                double depth = 0.0;
                for (const slope_stability::Slice &s : slices) {
                    area += s.width * 2.0 * s.half_height;
                    depth = std::max(depth, 2.0 * s.half_height);
                }
                if (area < 1.0 || depth < 0.1)
                    continue;
                double fs = 0.0;
                try {
                    fs = slope_stability::bishop_simplified_FS(slices, 0.0, 0.0, 1.5, 1e-6, 200);
                } catch (const slope_stability::EngineFailure &) {
                    continue;
                }
                if (!(fs > 0.0 && fs <= 20.0))
                    continue;
                ++best.accepted;
                if (fs < best.fs)
                    best = {fs, xc, yc, radius, best.accepted};
            }
        }
    }
    return best;
}

} // namespace entry_exit_reference
