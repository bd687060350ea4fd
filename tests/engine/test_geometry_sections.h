#pragma once
// Small sections for the geometry tests: regions given by their corner coordinates, with
// coinciding corners sharing one point id as a drawn section would.
#include "engine/geometry_region.h"
#include "engine/reinforcement.h"

#include <cmath>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace geometry_test {

using slope_stability::LiveLoad;
using slope_stability::Region;
using slope_stability::RegionGeometry;
using slope_stability::RegionPoint;
using XY = std::pair<double, double>;

// A ground surveyed every 0.1 to 0.5 m (seeded), each height off a 2:1 slope by up to 5 cm and rounded to the
// millimetre, left to right: crest at 20 to x = 20, toe at 10 from x = 40.
inline std::vector<XY> surveyed_ground(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<XY> ground;
    double x = 0.0;
    for (int i = 0; i < count; ++i) {
        const double line = x <= 20.0 ? 20.0 : x >= 40.0 ? 10.0 : 20.0 - (x - 20.0) / 2.0;
        ground.push_back(
            {std::round(x * 1000.0) / 1000.0, std::round((line + 0.1 * unit(rng) - 0.05) * 1000.0) / 1000.0});
        x += 0.1 + 0.4 * unit(rng);
    }
    return ground;
}

struct Soil {
    double unit_weight = 20.0;
    double c = 10.0;
    double phi_deg = 30.0;
    bool pore_pressure_acts = true;
    std::optional<double> ru;
};

inline Soil soil_of(double unit_weight, double c = 10.0, double phi_deg = 30.0) {
    Soil s;
    s.unit_weight = unit_weight;
    s.c = c;
    s.phi_deg = phi_deg;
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
    return Section().region({{0, -10}, {50, -10}, {50, 0}, {30, 0}, {10, 10}, {0, 10}}, soil_of(18.0)).build();
}

// A row of piles 2 m apart standing in simple_slope from (x, top) down to y = -10; the caller
// gives the capacity of the mode.
inline slope_stability::Reinforcement pile_row(double x, double top, int capacity_mode) {
    slope_stability::Reinforcement pile;
    pile.x1 = x;
    pile.y1 = top;
    pile.x2 = x;
    pile.y2 = -10.0;
    pile.type = slope_stability::reinforcement_pile;
    pile.capacity_mode = capacity_mode;
    pile.pile_spacing = 2.0;
    return pile;
}

} // namespace geometry_test
