#pragma once
// A 10 m high 2:1 slope over a thin seam of soft clay 2 m below its toe, and block grids that lie in
// the seam under the crest and beyond the toe. A surface along the seam is far weaker than any circle.
#include "engine/block_search.h"
#include "engine/geometry_region.h"

#include <utility>
#include <vector>

namespace block_search_fixture {

// mirrored: the same section drawn right to left (every x negated).
inline slope_stability::RegionGeometry weak_layer_section(bool mirrored = false) {
    using slope_stability::Region;
    using slope_stability::RegionPoint;
    const double s = mirrored ? -1.0 : 1.0;
    std::vector<RegionPoint> points = {
        {1, 0, 0}, {2, 100 * s, 0},  {3, 100 * s, 7.5}, {4, 0, 7.5},     {5, 100 * s, 8},
        {6, 0, 8}, {7, 100 * s, 10}, {8, 60 * s, 10},   {9, 40 * s, 20}, {10, 0, 20},
    };
    std::vector<Region> regions(3);
    regions[0] = {1, {1, 2, 3, 4}, 20.0, 20.0, 32.0, true, std::nullopt};        // firm base
    regions[1] = {2, {4, 3, 5, 6}, 18.0, 5.0, 0.0, true, std::nullopt};          // soft clay seam
    regions[2] = {3, {6, 5, 7, 8, 9, 10}, 19.0, 10.0, 30.0, true, std::nullopt}; // slope soil
    return slope_stability::RegionGeometry(std::move(points), std::move(regions));
}

// Grids inside the weak layer; angles toward the ground on each side.
inline slope_stability::BlockSearchParams weak_layer_grids() {
    slope_stability::BlockSearchParams params;
    params.left = {25, 7.9, 25, 7.6, 35, 7.6, 1, 3, 120, 150, 2};
    params.right = {62, 7.9, 62, 7.6, 72, 7.6, 1, 3, 15, 55, 2};
    params.n_slices = 30;
    params.auto_axis = true;
    return params;
}

// The same section with clean sand (c' 0, phi' 30 deg) above the seam and 60 kPa on the crest from x 10 to 35.
inline slope_stability::RegionGeometry loaded_sand_section() {
    const slope_stability::RegionGeometry clay = weak_layer_section();
    std::vector<slope_stability::Region> regions = clay.regions;
    regions[2].c = 0.0;
    regions[2].phi_deg = 30.0;
    return slope_stability::RegionGeometry(clay.points, std::move(regions), std::nullopt, std::nullopt, 9.807,
                                           {{10.0, 35.0, 60.0}});
}

// The grids with the projection angles opened to 10 to 60 degrees above the horizontal on each side: the right
// rays up to 60 degrees give exits far steeper than a sand's friction angle.
inline slope_stability::BlockSearchParams weak_layer_grids_opened() {
    slope_stability::BlockSearchParams params = weak_layer_grids();
    params.left.angle1 = 120, params.left.angle2 = 170;
    params.right.angle1 = 10, params.right.angle2 = 60;
    return params;
}

} // namespace block_search_fixture
