#pragma once
// A 10 m slope with a bench and non-circular surfaces through it on which the Spencer curves Fm(lambda) and
// Ff(lambda), walked out from lambda = 0, jump to another branch, with a root of both equations beyond the jump.
#include "engine/analysis_slices.h"
#include "engine/core.h"
#include "engine/geometry_region.h"

#include <utility>
#include <vector>

namespace jump_fixture {

using XY = std::pair<double, double>;

// One dry soil of 17.64 kN/m3: corners (25, 0), (0, 0), (0, 10), (10, 10), (20, 5), (25, 5).
inline slope_stability::RegionGeometry section(double c, double phi_deg) {
    using slope_stability::Region;
    using slope_stability::RegionPoint;
    std::vector<RegionPoint> points = {{1, 25, 0}, {2, 0, 0}, {3, 0, 10}, {4, 10, 10}, {5, 20, 5}, {6, 25, 5}};
    std::vector<Region> regions(1);
    regions[0] = {1, {1, 2, 3, 4, 5, 6}, 17.64, c, phi_deg, true, std::nullopt};
    return slope_stability::RegionGeometry(std::move(points), std::move(regions));
}

// c' = 9.8 kPa, phi' = 10 deg: along this surface the force curve jumps between lambda 0.25 and 0.30.
inline slope_stability::RegionGeometry soft_section() {
    return section(9.8, 10.0);
}

inline std::vector<XY> soft_surface() {
    return {{7.11, 10.00}, {8.56, 8.10},  {10.13, 6.62}, {10.87, 6.07}, {11.80, 5.52}, {12.62, 5.12}, {13.77, 4.70},
            {14.91, 4.40}, {15.97, 4.24}, {16.99, 4.18}, {18.16, 4.27}, {19.13, 4.50}, {19.45, 5.27}};
}

constexpr double soft_axis_x = 16.361;
constexpr double soft_axis_y = 14.117;

// 30 slices of a polyline with moments about (axis_x, axis_y).
inline std::vector<slope_stability::Slice> slices(const slope_stability::RegionGeometry &geometry,
                                                  const std::vector<XY> &surface, double axis_x, double axis_y) {
    slope_stability::SlipSurfaceSpec spec;
    spec.polyline = surface;
    spec.axis_x = axis_x;
    spec.axis_y = axis_y;
    slope_stability::AnalysisSliceOptions options;
    options.n_slices = 30;
    return slope_stability::generate_analysis_slices(geometry, spec, {}, options).slices;
}

} // namespace jump_fixture
