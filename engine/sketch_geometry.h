#pragma once
// A section given by its dimensions instead of its coordinates (a drawing that is not to scale):
// the ground as runs from the crest down to the toe, horizontal soil layers from the top down,
// strip surcharges, water levels and the assumptions made to read the drawing; and the builder
// that turns it into points, regions, loads and a water table with sentences for the user.
//
// Units: m, kPa, kN/m3, degrees. x = 0 at the crest's left edge, increasing to the right;
// y = 0 at the base of the lowest layer, increasing upwards.
#include <optional>
#include <string>
#include <vector>

namespace slope_stability {

// One ground run.
struct SketchSurfaceSegment {
    double length = 0.0; // horizontal, must be positive
    double fall = 0.0;   // drop over the run: positive falls to the right, negative rises, 0 flat
};

// One horizontal soil layer. The top layer reaches up to the ground, so its thickness is the one
// at the toe; the thicknesses stack from y = 0.
struct SketchLayer {
    int id = 0;       // 1 for the first layer, in the order given
    std::string name; // may be empty: the layer is then called "Layer <id>"
    double thickness = 0.0;
    bool top = false; // the builder takes the first layer as the top one whatever this says
    std::optional<double> unit_weight;
    std::optional<double> c;
    std::optional<double> phi;
};

// A vertical strip load; the ends may come in either order.
struct SketchSurcharge {
    double q = 0.0;
    std::optional<double> x_from; // empty: the section's left edge (an assumption is recorded)
    std::optional<double> x_to;   // empty: the end of the first ground run (the crest's edge)
};

struct SketchWaterLevel {
    std::string label;
    double elevation = 0.0; // in the drawing's system: y = elevation - datum
};

// Something the drawing leaves open that was settled in a certain way.
struct SketchAssumption {
    std::string id;   // "S1" from the dimensions, "L<n>" from the builder, others from their producers
    std::string text; // English sentences for the user
    bool needs_confirmation = true;
};

struct SketchModel {
    std::string source_name;                   // carried along, not read by the builder
    std::string origin;                        // "manual" from the dialog; carried along
    std::vector<SketchSurfaceSegment> surface; // from the crest (left) to the toe (right)
    std::vector<SketchLayer> layers;           // top first
    std::vector<SketchSurcharge> surcharges;
    std::vector<SketchWaterLevel> water_levels;
    std::vector<SketchAssumption> assumptions; // passed on in front of the builder's own
    double datum = 0.0;                        // the drawing's elevation of y = 0
};

// Ground runs from horizontal dimensions and one crest-to-toe height: the fall goes on the second
// run (on the only one when there is one), the others are flat. Any count but three appends one
// assumption "S1" to assumptions when it is given.
std::vector<SketchSurfaceSegment> surface_from_dimensions(const std::vector<double> &lengths, double height,
                                                          std::vector<SketchAssumption> *assumptions);

struct SketchPoint {
    double x = 0.0;
    double y = 0.0;
};

// One layer's soil region: a closed counter-clockwise polygon, first point not repeated.
struct SketchRegion {
    int id = 0;
    std::string name;
    std::vector<SketchPoint> points;
    std::optional<double> unit_weight;
    std::optional<double> c;
    std::optional<double> phi;
};

struct SketchSurchargeOut {
    double q = 0.0;
    double x_from = 0.0; // x_from < x_to
    double x_to = 0.0;
};

struct SketchGeometry {
    bool ok = false;                   // exactly when errors is empty
    std::vector<SketchPoint> surface;  // a point at the start and at the end of every run
    std::vector<SketchRegion> regions; // one per layer, top first
    std::vector<SketchSurchargeOut> surcharges;
    std::vector<SketchPoint> water_table; // one point per ground point and per crossing; may be empty
    double crest_y = 0.0;
    double toe_y = 0.0;
    double width = 0.0;
    std::vector<std::string> errors;           // blocking: no section while there is one
    std::vector<std::string> notes;            // what was changed or left out
    std::vector<SketchAssumption> assumptions; // the model's, then the builder's
};

// Builds the section of a sketch. Never throws: every refusal is a sentence in errors.
SketchGeometry build_sketch_geometry(const SketchModel &model);

// Checks the geometry's regions as polygons (corners, area and orientation, self-crossing, a
// corner inside another region's edge): one sentence per problem found.
std::vector<std::string> sketch_region_problems(const SketchGeometry &geometry);

} // namespace slope_stability
