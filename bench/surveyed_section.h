// A section as users bring them: a ground surveyed with a point every 0.1 to 0.5 m (seeded random spacing), up to
// 5 cm off the slope's line and read to the millimetre; one to five soil layers following the ground (each boundary
// the ground lowered by a depth, so each has as many points as the ground) over a flat bedrock base at y = 0; a
// water table of as many points, below the ground and following it; and a trial circle that enters on the crest
// plain and leaves on the face. Only the engine's records: bench/surveyed_project.h makes a project of it.
//
// The slope: the crest plain at y = 40 on the left, a 2H:1V face 20 m high in the middle of the section, the toe
// plain at y = 20 on the right (the crest on the left, as an analysis left to right takes it). Boundary k (k = 1 is
// the ground) lies 3 (k - 1) m below the ground, so the deepest of five stays above the base under the toe. The
// same count, layers and seed give the same section on every run and platform.
#pragma once

#include "engine/geometry_region.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench_surveyed {

using XY = std::pair<double, double>;

constexpr double crestY = 40.0;
constexpr double toeY = 20.0;
constexpr double faceWidth = 40.0;    // 2H:1V over 20 m
constexpr double layerDepth = 3.0;    // between one boundary and the next
constexpr double waterUnder = 4.0;    // the water table's depth under the crest plain
constexpr double waterUnderToe = 0.5; // and under the toe plain

// The soil of layer k (0 the top), stiffer with depth.
struct LayerSoil {
    std::string name;
    double unitWeight = 0.0; // kN/m3
    double c = 0.0;          // kPa
    double phi = 0.0;        // degrees
};

inline LayerSoil layerSoil(int k) {
    return {"Layer " + std::to_string(k + 1), 18.0 + 0.5 * k, 5.0 + 3.0 * k, 28.0 + 2.0 * k};
}

struct Circle {
    double xc = 0.0;
    double yc = 0.0;
    double r = 0.0;
};

struct SurveyedSection {
    int groundPoints = 0;
    int layers = 0;
    std::vector<XY> ground; // left to right
    std::vector<slope_stability::RegionPoint>
        points;                                   // boundary by boundary, left to right; the base's two corners last
    std::vector<slope_stability::Region> regions; // the top layer first
    std::vector<XY> waterTable;                   // left to right, as many points as the ground
    double faceLeft = 0.0;                        // the crest's x
    double faceRight = 0.0;                       // the toe's x
    Circle circle;                                // enters on the crest plain, leaves on the face
};

// The slope's line at x, before the roughness.
inline double slopeLine(double x, double faceLeft) {
    if (x <= faceLeft)
        return crestY;
    if (x >= faceLeft + faceWidth)
        return toeY;
    return crestY - (x - faceLeft) / 2.0;
}

inline double waterDepth(double x, double faceLeft) {
    if (x <= faceLeft)
        return waterUnder;
    if (x >= faceLeft + faceWidth)
        return waterUnderToe;
    return waterUnder + (waterUnderToe - waterUnder) * (x - faceLeft) / faceWidth;
}

class Random { // xorshift32: the same numbers on every platform
public:
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    double next() { // in [0, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 4294967296.0;
    }

private:
    std::uint32_t state_;
};

// groundPoints >= 4, layers 1 to 5.
inline SurveyedSection surveyedSection(int groundPoints, int layers, std::uint32_t seed = 20261217u) {
    SurveyedSection s;
    s.groundPoints = groundPoints;
    s.layers = layers;
    Random random(seed);
    // Stations and heights in whole millimetres, so that no sum drifts off the millimetre.
    std::vector<long long> xmm(static_cast<std::size_t>(groundPoints));
    xmm[0] = 0;
    for (int i = 1; i < groundPoints; ++i)
        xmm[i] = xmm[i - 1] + 100 + static_cast<long long>(random.next() * 401.0); // 0.100 to 0.500 m
    const double length = static_cast<double>(xmm.back()) / 1000.0;
    s.faceLeft = std::round((length - faceWidth) / 2.0);
    s.faceRight = s.faceLeft + faceWidth;

    std::vector<long long> ymm(static_cast<std::size_t>(groundPoints));
    s.ground.reserve(static_cast<std::size_t>(groundPoints));
    for (int i = 0; i < groundPoints; ++i) {
        const double x = static_cast<double>(xmm[i]) / 1000.0;
        ymm[i] = std::llround(slopeLine(x, s.faceLeft) * 1000.0 + (2.0 * random.next() - 1.0) * 50.0);
        s.ground.emplace_back(x, static_cast<double>(ymm[i]) / 1000.0);
    }

    // Boundary k's point i is point k * groundPoints + i + 1; the base's corners come after them.
    s.points.reserve(static_cast<std::size_t>(groundPoints) * layers + 2);
    for (int k = 0; k < layers; ++k)
        for (int i = 0; i < groundPoints; ++i)
            s.points.push_back(
                {k * groundPoints + i + 1, s.ground[i].first, static_cast<double>(ymm[i] - 3000LL * k) / 1000.0});
    const int baseLeft = layers * groundPoints + 1;
    const int baseRight = baseLeft + 1;
    s.points.push_back({baseLeft, 0.0, 0.0});
    s.points.push_back({baseRight, length, 0.0});

    const auto boundaryPoint = [groundPoints](int k, int i) { return k * groundPoints + i + 1; };
    for (int k = 0; k < layers; ++k) {
        slope_stability::Region region;
        region.id = k + 1;
        const LayerSoil soil = layerSoil(k);
        region.unit_weight = soil.unitWeight;
        region.c = soil.c;
        region.phi_deg = soil.phi;
        region.point_ids.reserve(2 * static_cast<std::size_t>(groundPoints));
        // Anticlockwise: the lower side left to right, then the upper right to left.
        if (k + 1 < layers) {
            for (int i = 0; i < groundPoints; ++i)
                region.point_ids.push_back(boundaryPoint(k + 1, i));
        } else {
            region.point_ids = {baseLeft, baseRight};
        }
        for (int i = groundPoints - 1; i >= 0; --i)
            region.point_ids.push_back(boundaryPoint(k, i));
        s.regions.push_back(std::move(region));
    }

    // The table's stations fall between the ground's, so that its crossings with the layers' edges are not at
    // their corners.
    s.waterTable.reserve(static_cast<std::size_t>(groundPoints));
    for (int i = 0; i < groundPoints; ++i) {
        const long long at = i == 0 || i + 1 == groundPoints ? xmm[i] : (xmm[i] + xmm[i + 1]) / 2;
        const double x = static_cast<double>(at) / 1000.0;
        const double y = slopeLine(x, s.faceLeft) - waterDepth(x, s.faceLeft);
        s.waterTable.emplace_back(x, std::round(y * 1000.0) / 1000.0);
    }

    // Centred over the middle of the face, 20 m above the crest: it leaves the face 4 m above the toe and enters
    // the crest plain 16 m behind the crest, reaching 1.2 m below the toe's level.
    const double middle = s.faceLeft + faceWidth / 2.0;
    s.circle = {middle, crestY + 20.0, std::round(std::sqrt(16.0 * 16.0 + 38.0 * 38.0) * 1000.0) / 1000.0};
    return s;
}

// The position in s.points (and the points table's row) of the ground point nearest the middle of the face: the
// point an edit moves, under the trial circle and the water table.
inline std::size_t facePointIndex(const SurveyedSection &s) {
    const double middle = (s.faceLeft + s.faceRight) / 2.0;
    std::size_t best = 0;
    for (std::size_t i = 1; i < s.ground.size(); ++i)
        if (std::abs(s.ground[i].first - middle) < std::abs(s.ground[best].first - middle))
            best = i;
    return best;
}

// The geometry a run builds of it: its regions with the water table, water at 9.807 kN/m3.
inline slope_stability::RegionGeometry geometryOf(const SurveyedSection &s, bool withWater = true) {
    std::optional<std::vector<XY>> water;
    if (withWater)
        water = s.waterTable;
    return slope_stability::RegionGeometry(s.points, s.regions, std::move(water));
}

} // namespace bench_surveyed
