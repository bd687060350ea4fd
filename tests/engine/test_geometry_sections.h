#pragma once
// Small sections for the geometry tests: regions given by their corner coordinates, with
// coinciding corners sharing one point id as a drawn section would.
#include "engine/geometry_region.h"

#include <optional>
#include <utility>
#include <vector>

namespace geometry_test {

using slope_stability::LiveLoad;
using slope_stability::Region;
using slope_stability::RegionGeometry;
using slope_stability::RegionPoint;
using XY = std::pair<double, double>;

struct Soil {
    double unit_weight = 20.0;
    double c = 10.0;
    double phi_deg = 30.0;
    bool pore_pressure_acts = true;
    std::optional<double> ru;
};

inline Soil soil_of(double unit_weight) {
    Soil s;
    s.unit_weight = unit_weight;
    return s;
}

struct Section {
    std::vector<RegionPoint> points;
    std::vector<Region> regions;

    int point_id(double x, double y) {
        for (const RegionPoint &p : points)
            if (p.x == x && p.y == y)
                return p.id;
        points.push_back({static_cast<int>(points.size()) + 1, x, y});
        return points.back().id;
    }

    Section &region(const std::vector<XY> &corners, Soil soil = {}) {
        Region r;
        r.id = static_cast<int>(regions.size()) + 1;
        for (const XY &c : corners)
            r.point_ids.push_back(point_id(c.first, c.second));
        r.unit_weight = soil.unit_weight;
        r.c = soil.c;
        r.phi_deg = soil.phi_deg;
        r.pore_pressure_acts = soil.pore_pressure_acts;
        r.ru = soil.ru;
        regions.push_back(r);
        return *this;
    }

    RegionGeometry build(std::optional<std::vector<XY>> water_table = std::nullopt,
                         std::optional<double> ru = std::nullopt, std::vector<LiveLoad> loads = {}) const {
        return RegionGeometry(points, regions, std::move(water_table), ru, 9.807, std::move(loads));
    }
};

// Left x, right x of a slice from its own fields (moment axis x known).
inline std::pair<double, double> slice_edges(const slope_stability::Slice &s, double axis_x) {
    const double mid = axis_x - s.weight_arm;
    return {mid - s.width / 2, mid + s.width / 2};
}

inline double total_weight(const std::vector<slope_stability::Slice> &slices) {
    double w = 0.0;
    for (const auto &s : slices)
        w += s.weight;
    return w;
}

// Crest at y = 10 for x <= 10, a 1:2 face down to the toe (30, 0), flat ground beyond; one soil.
inline RegionGeometry simple_slope() {
    std::vector<RegionPoint> points{{1, 0, -10}, {2, 50, -10}, {3, 50, 0}, {4, 30, 0}, {5, 10, 10}, {6, 0, 10}};
    Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 18.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    return RegionGeometry(points, {soil});
}

} // namespace geometry_test
