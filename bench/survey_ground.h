// Ground as a surveyor gives it: the 2:1 slope of the dense-ground benchmarks (crest y = 20 to x = 25, face to
// the toe at (45, 10), toe plain to x = 80) taken at `count` evenly spaced stations, each height off the line by
// up to 5 cm of seeded roughness and rounded to the millimetre, as a levelled survey reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace bench_survey {

// The line's height at x, before the roughness.
inline double slopeLine(double x) {
    if (x <= 25.0)
        return 20.0;
    if (x >= 45.0)
        return 10.0;
    return 20.0 - (x - 25.0) / 2.0;
}

// The ground stations from x = 80 down to x = 0 (the order a region's outline takes them after its two base
// corners); the same seed gives the same ground on every run.
inline std::vector<std::pair<double, double>> surveyGround(int count, std::uint32_t seed = 20261216u) {
    std::vector<std::pair<double, double>> ground;
    ground.reserve(static_cast<std::size_t>(count));
    std::uint32_t state = seed;
    const auto next = [&state] { // xorshift32: the same numbers on every platform
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967296.0;
    };
    for (int i = 0; i < count; ++i) {
        const double x =
            std::round(80000.0 - 80000.0 * static_cast<double>(i) / static_cast<double>(count - 1)) / 1000.0;
        const double rough = (2.0 * next() - 1.0) * 0.05;
        ground.emplace_back(x, std::round((slopeLine(x) + rough) * 1000.0) / 1000.0);
    }
    return ground;
}

// One soil under the ground (its base from (0, 0) to (80, 0)), as the points and outline of a section.
template <class Point, class Region> void surveySection(int count, std::vector<Point> &points, Region &region) {
    points.push_back({1, 0.0, 0.0});
    points.push_back({2, 80.0, 0.0});
    region.point_ids = {1, 2};
    for (const auto &[x, y] : surveyGround(count - 2)) {
        points.push_back({static_cast<int>(points.size()) + 1, x, y});
        region.point_ids.push_back(points.back().id);
    }
}

} // namespace bench_survey
