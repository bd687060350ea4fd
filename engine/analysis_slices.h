#pragma once
// The one road from a slip surface (circle or polyline) and a case's crack, crack water,
// crack-angle rule and reinforcement to the slices that the methods solve.
#include "engine/core.h"
#include "engine/geometry.h"
#include "engine/geometry_region.h"
#include "engine/reinforcement.h"
#include "engine/tension_crack.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

struct SlipSurfaceSpec {
    bool circular = false;
    double xc = 0.0;
    double yc = 0.0;
    double R = 0.0;
    std::vector<std::pair<double, double>> polyline; // left to right
    double axis_x = 0.0;                             // moment axis of the polyline
    double axis_y = 0.0;
};

struct AnalysisSliceOptions {
    int n_slices = 0;
    std::vector<std::pair<double, double>> crack_line; // a crack is placed only with at least 2 points
    double crack_water_depth = 0.0;                    // fixed depth, used when the fraction is 0
    double crack_water_fraction = 0.0;                 // fill fraction of the crack, 0 to 1
    bool angle_enabled = false;
    double angle_deg = 0.0;
};

struct AnalysisSlices {
    std::vector<Slice> slices;
    bool crack_placed = false;
    double crack_x = 0.0;
    double crack_top_y = 0.0;
    double crack_bottom_y = 0.0;
    int angle_dropped = 0; // slices removed by the crack-angle rule
};

// Slices the surface, places the crack with its water, applies the crack-angle rule and the
// reinforcement, in that order. A crack failure on a surface that slices without the crack is a
// TensionCrackError; a surface that cannot be sliced throws its own error. Crack values that are not
// finite, and slices whose values overflow, are refused with std::invalid_argument.
AnalysisSlices generate_analysis_slices(const RegionGeometry &geometry, const SlipSurfaceSpec &spec,
                                        const std::vector<Reinforcement> &reinforcements,
                                        const AnalysisSliceOptions &options);
// The same into `out` (every member set, the slices' capacity kept), with `scratch` as working storage:
// the form for searches, which slice one surface after another on each thread. Without a crack and
// without reinforcement, circles and polylines alike are sliced without touching the heap once the
// buffers have grown (refusals still build their sentences). On a throw `out` holds nothing of use.
void generate_analysis_slices(const RegionGeometry &geometry, const SlipSurfaceSpec &spec,
                              const std::vector<Reinforcement> &reinforcements, const AnalysisSliceOptions &options,
                              SliceScratch &scratch, AnalysisSlices &out);

// The tension crack on a polyline surface: where the crack line first cuts the surface from the
// left, the surface is cut vertically and the water in the crack pushes on the first slice.
CrackedSlices apply_tension_crack_on_polyline(const RegionGeometry &geometry,
                                              const std::vector<std::pair<double, double>> &polyline, double axis_x,
                                              double axis_y, int n,
                                              const std::vector<std::pair<double, double>> &crack_line,
                                              double water_depth, std::optional<double> gamma_w = std::nullopt);
CrackedSlices apply_tension_crack_on_polyline(const RegionGeometry &geometry,
                                              const std::vector<std::pair<double, double>> &polyline, double axis_x,
                                              double axis_y, int n,
                                              const std::vector<std::pair<double, double>> &crack_line,
                                              const CrackWater &water, std::optional<double> gamma_w = std::nullopt);

// "the tension crack could not be placed on this surface: " followed by message.
TensionCrackError tension_crack_not_placed(const std::string &message);

} // namespace slope_stability
