#pragma once
// The engine's input of one case, taken from the document's records: the section, the soils of
// the regions that take part, the water, loads, reinforcement, tension-crack line and the
// polyline slip surface, already in engine coordinates (x negated for a right-to-left analysis).
#include "engine/geometry_region.h"
#include "engine/reinforcement.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

struct ProjectState;

struct GeometryInputs {
    using XY = std::pair<double, double>;
    std::vector<slope_stability::RegionPoint> points;
    std::vector<slope_stability::Region> regions; // the regions that take part, with a per-layer ru
    std::optional<std::vector<XY>> waterTable;   // water-table mode with at least two points
    std::optional<double> ru;                     // ru mode
    std::vector<slope_stability::LiveLoad> liveLoads;
    std::vector<slope_stability::Reinforcement> reinforcements;
    std::vector<XY> crackLine;                  // empty unless the tension crack is ticked
    std::optional<std::vector<XY>> slipPolyline; // Polyline shape with at least two points
    double axisX = 0.0;
    double axisY = 0.0;
};

// The inputs of state, mirrored when reversed.
GeometryInputs computeGeometryInputs(const ProjectState &state, bool reversed);
// The live loads' edges that become forced slice boundaries, in the order the engine is given them.
std::vector<double> loadBreakpoints(const std::vector<slope_stability::LiveLoad> &loads);
// A new geometry of the inputs with the unit weight of water gammaW. Throws std::invalid_argument
// when no region takes part, and whatever the geometry's constructor throws.
std::unique_ptr<slope_stability::RegionGeometry> buildGeometry(const GeometryInputs &inputs, double gammaW);
// Whether a and b give the same geometry: the same points, regions with their soils, water table,
// ru and live loads, compared value for value (NaN equal to NaN, so that a geometry is never rebuilt
// for the same records). The reinforcement, the crack line, the polyline surface and the axis are
// not part of a geometry.
bool sameGeometrySource(const GeometryInputs &a, const GeometryInputs &b);

} // namespace tarvelo
