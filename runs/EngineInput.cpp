/*
 * Turns a case's project state into plain engine inputs, builds the section geometry from them and
 * tells whether two input sets would build the same one. computeGeometryInputs copies the records,
 * leaving out regions without soil and water data of a mode that is off, and mirrors the copy last
 * for a right-to-left analysis. buildGeometry also takes the unit weight of water, which
 * sameGeometrySource does not compare, so a caller that keeps a geometry has to watch that value
 * itself. The crack line, reinforcement, slip polyline and axis stay in the inputs and do not
 * enter the geometry.
 */
#include "runs/EngineInput.h"

#include "document/MaterialLibrary.h"
#include "document/ProjectState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tarvelo {

namespace {

using XY = GeometryInputs::XY;

// A mirrored line runs right to left; the engine wants it left to right again.
void mirrorLine(std::vector<XY> &line) {
    for (XY &point : line)
        point.first = -point.first;
    std::sort(line.begin(), line.end());
}

// Reflects the section about x = 0 and leaves y alone. A new field with an x coordinate in
// GeometryInputs needs its line here, or it would stay on the unmirrored side.
void mirror(GeometryInputs &inputs) {
    for (slope_stability::RegionPoint &point : inputs.points)
        point.x = -point.x;
    if (inputs.waterTable)
        mirrorLine(*inputs.waterTable);
    for (slope_stability::LiveLoad &load : inputs.liveLoads) {
        // The old start is kept because both ends are overwritten: a load from 2 to 5 becomes one
        // from -5 to -2, with its start still on the left.
        const double start = load.x_start;
        load.x_start = -load.x_end;
        load.x_end = -start;
    }
    for (slope_stability::Reinforcement &element : inputs.reinforcements) {
        element.x1 = -element.x1;
        element.x2 = -element.x2;
    }
    mirrorLine(inputs.crackLine);
    // The axis is mirrored together with the polyline it belongs to; without a polyline it still
    // has its default.
    if (inputs.slipPolyline) {
        mirrorLine(*inputs.slipPolyline);
        inputs.axisX = -inputs.axisX;
    }
}

} // namespace

GeometryInputs computeGeometryInputs(const ProjectState &state, bool reversed) {
    GeometryInputs inputs;
    inputs.points = state.points;

    const WaterInputs &water = state.water;
    const bool ruMode = water.mode == PorePressureMode::Ru;
    // An empty per-layer map counts as no per-layer choice, and the single ru set further down
    // then stands alone.
    const bool perLayerRu = ruMode && water.ruByLayer && !water.ruByMaterial.empty();

    // The region records carry the soil values in force: assigning a material copies its values
    // onto the region, and the inputs print reads them from there too.
    for (std::size_t i = 0; i < state.regions.size(); ++i) {
        const int reference = regionMaterialId(state, int(i));
        if (reference == kNoSoil)
            continue;
        slope_stability::Region region = state.regions[i];
        // Drops whatever ru the stored region holds, so a layer missing from the map goes on
        // without a value of its own.
        region.ru.reset();
        if (perLayerRu) {
            const auto entry = water.ruByMaterial.find(reference);
            if (entry != water.ruByMaterial.end())
                region.ru = entry->second;
        }
        inputs.regions.push_back(std::move(region));
    }

    if (water.mode == PorePressureMode::WaterTable && water.waterTablePoints.size() >= 2)
        inputs.waterTable = water.waterTablePoints;
    if (ruMode)
        inputs.ru = water.ru;

    inputs.liveLoads = state.liveLoads;
    inputs.reinforcements = state.reinforcements;
    if (state.tensionCrack.enabled)
        inputs.crackLine = state.tensionCrack.line;

    const SlipSurfaceSettings &slip = state.analysis.slipSurface;
    if (slip.shape == SlipSurfaceSettings::Polyline && slip.points.size() >= 2) {
        std::vector<XY> polyline;
        polyline.reserve(slip.points.size());
        for (const XYPoint &point : slip.points)
            polyline.emplace_back(point.x, point.y);
        inputs.slipPolyline = std::move(polyline);
        inputs.axisX = slip.axisX;
        inputs.axisY = slip.axisY;
    }

    // Comes after the copying, since mirror works on what inputs already holds: data filled in
    // later would keep the drawn direction.
    if (reversed)
        mirror(inputs);
    return inputs;
}

// Loads 0 to 5 and 5 to 8 give 0 and 8; loads 0 to 5 and 6 to 8 give 0, 5, 6 and 8. Only
// neighbours in start order are compared, and overlapping loads 0 to 6 and 4 to 8 give 0, 6, 4, 8,
// so the list need not be ascending.
std::vector<double> loadBreakpoints(const std::vector<slope_stability::LiveLoad> &loads) {
    std::vector<slope_stability::LiveLoad> sorted = loads;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const slope_stability::LiveLoad &a, const slope_stability::LiveLoad &b) { return a.x_start < b.x_start; });
    constexpr double touch = 1e-9;
    std::vector<double> breaks;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const slope_stability::LiveLoad &load = sorted[i];
        const double lo = std::min(load.x_start, load.x_end);
        const double hi = std::max(load.x_start, load.x_end);
        // A load that abuts its neighbour shares an edge with it: only the joined stretch's ends break.
        if (i == 0 || std::fabs(lo - std::max(sorted[i - 1].x_start, sorted[i - 1].x_end)) > touch)
            breaks.push_back(lo);
        if (i + 1 == sorted.size() || std::fabs(hi - std::min(sorted[i + 1].x_start, sorted[i + 1].x_end)) > touch)
            breaks.push_back(hi);
    }
    return breaks;
}

std::unique_ptr<slope_stability::RegionGeometry> buildGeometry(const GeometryInputs &inputs, double gammaW) {
    if (inputs.regions.empty())
        throw slope_stability::InputRefusal(
            "No regions with soil properties to analyze: every region is currently set to \"(No soil, excluded)\". "
            "Assign a Material or \"Custom\" to at least one region.");
    auto geometry = std::make_unique<slope_stability::RegionGeometry>(inputs.points, inputs.regions, inputs.waterTable,
                                                                      inputs.ru, gammaW, inputs.liveLoads);
    geometry->load_breaks = loadBreakpoints(inputs.liveLoads);
    return geometry;
}

namespace {

// Bit for bit, so that NaN meets NaN and -0 is not +0: the geometry is then the same one a fresh
// build of either would give.
bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const std::optional<double> &a, const std::optional<double> &b) {
    // The has_value test comes first, so that both values are read only when both are there.
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

bool same(const slope_stability::RegionPoint &a, const slope_stability::RegionPoint &b) {
    return a.id == b.id && same(a.x, b.x) && same(a.y, b.y);
}

// A region field that the geometry comes to depend on has to be added here, or a changed region
// would pass for an unchanged one.
bool same(const slope_stability::Region &a, const slope_stability::Region &b) {
    return a.id == b.id && a.point_ids == b.point_ids && same(a.unit_weight, b.unit_weight) && same(a.c, b.c) &&
           same(a.phi_deg, b.phi_deg) && a.pore_pressure_acts == b.pore_pressure_acts && same(a.ru, b.ru);
}

bool same(const slope_stability::LiveLoad &a, const slope_stability::LiveLoad &b) {
    return same(a.x_start, b.x_start) && same(a.x_end, b.x_end) && same(a.q, b.q);
}

bool same(const GeometryInputs::XY &a, const GeometryInputs::XY &b) {
    return same(a.first, b.first) && same(a.second, b.second);
}

// Order counts: the same points listed in another order are different. The size test comes first
// because std::equal is given no end for b.
template <typename T> bool same(const std::vector<T> &a, const std::vector<T> &b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const T &x, const T &y) { return same(x, y); });
}

template <typename T> bool same(const std::optional<std::vector<T>> &a, const std::optional<std::vector<T>> &b) {
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

} // namespace

bool sameGeometrySource(const GeometryInputs &a, const GeometryInputs &b) {
    return same(a.points, b.points) && same(a.regions, b.regions) && same(a.waterTable, b.waterTable) &&
           same(a.ru, b.ru) && same(a.liveLoads, b.liveLoads);
}

} // namespace tarvelo
