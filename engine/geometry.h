#pragma once
// The engine's view of a cross-section (GeometryEngine), slip surfaces as the reinforcement
// code sees them (SlipShape), the geometry exceptions and the circle-ground intersection.
// x to the right, y up (m); the mass slides toward +x; a base angle is positive where the
// base falls toward +x.
#include "engine/core.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

struct SliceScratch;

// A slip surface that cannot be analysed. `kind` is read by the searches as their refusal code:
// 0 the circle never meets the ground, 1 it meets the ground only once (leaves through the edge
// of the model), 2 a polyline surface lies above the ground or meets it at a single point.
class SurfaceGeometryError : public InputRefusal {
public:
    SurfaceGeometryError(const std::string &message, int kind) : InputRefusal(message), kind(kind) {}
    int kind;
};

// A trial circle that gives no slices, as what is wrong and the numbers its sentence names: the sentence is written
// only when it is read, so that a search meets many such circles without building one for each.
struct SurfaceRefusal {
    enum class Reason {
        not_finite,       // the centre or radius is not a finite number
        no_radius,        // the radius is not greater than 0
        too_large,        // the circle's squares overflow
        never_meets,      // the circle never meets the ground
        meets_once,       // the circle meets the ground only once, at x
        degenerate_slice, // the slice at x has its base at or above the ground
        empty_column,     // the slice at x holds y m of empty space: the section overhangs (a ModelGeometryError)
        no_region,        // the base of the slice at x lies at y, in no region
    };
    Reason reason = Reason::never_meets;
    double xc = 0.0;
    double yc = 0.0;
    double R = 0.0;
    double x = 0.0;
    double y = 0.0;
    const char *model_name = ""; // names the section in the sentence; must outlive the refusal

    // The kind of its SurfaceGeometryError; -1 for a fault thrown as another error.
    int kind() const;
    // The sentence of its error, appended to `out`.
    void append_sentence(std::string &out) const;
    std::string sentence() const;
    // Throws its error: a SurfaceGeometryError, or the ModelGeometryError or std::invalid_argument of a slice.
    [[noreturn]] void raise() const;
};

// A tension crack cannot be placed on the surface.
class TensionCrackError : public InputRefusal {
public:
    using InputRefusal::InputRefusal;
};

// The whole trial surface lies inside the tension zone above the crack line.
class CrackAboveError : public TensionCrackError {
public:
    CrackAboveError() : TensionCrackError("the slip surface lies above the tension crack line") {}
};

// A slip surface as the reinforcement code sees it. A copy owns its own copy of the captured
// surface (the polyline), so shapes may be passed between threads freely.
struct SlipShape {
    // Parameters t in [0, 1] along the segment (x1, y1)-(x2, y2) where it crosses the surface, ascending.
    std::function<std::vector<double>(double x1, double y1, double x2, double y2)> crossings;
    // The point lies on the sliding-mass side of the surface.
    std::function<bool(double x, double y)> inside;
    // Unit tangent at x, pointing toward increasing x on the sliding arc.
    std::function<std::pair<double, double>(double x, double y)> tangent;
    double axis_x = 0.0;
    double axis_y = 0.0;
    double R = 0.0; // circle radius; 0 for a polyline shape
};

SlipShape circular_shape(double xc, double yc, double R);
// `points` run left to right.
SlipShape polyline_shape(const std::vector<std::pair<double, double>> &points, double axis_x, double axis_y);

// The abstract section that slicing, the crack and reinforcement code and the searches work
// against. Engines are built once and then only read: every operation is const and may be
// called from several threads at once.
class GeometryEngine {
public:
    virtual ~GeometryEngine() = default;

    // Unit weight of water, kN/m3.
    virtual double gamma_w() const;
    // Slices of the trial circle between its entry and exit, left to right, `circular` set. A circle that
    // is not finite, or more than slice_and_walk_limit slices, is refused.
    virtual std::vector<Slice> generate_slices(double xc, double yc, double R, int n) const = 0;
    // The same slices written into `out` (its old contents replaced, its capacity kept), with `scratch` as
    // working storage: the form for searches, which slice many circles one after another. The base class
    // slices through generate_slices; a region geometry reuses the scratch and does not allocate once the
    // buffers have grown. On a throw `out` holds nothing of use.
    virtual void slice_circle(double xc, double yc, double R, int n, SliceScratch &scratch,
                              std::vector<Slice> &out) const;
    // slice_circle for the trial circles of a search: a circle without a sliding mass (one that misses the ground,
    // meets it only once, is not finite or has no positive radius) or whose slices cannot be formed (a slice with
    // its base above the ground, in no region, or under an overhang) is handed back in `refusal` (its raise()
    // throws what slice_circle would), with `out` empty, so that a search neither unwinds nor writes a sentence
    // for each such circle. Other faults still throw. The base class throws them all.
    virtual void slice_circle_or_refusal(double xc, double yc, double R, int n, SliceScratch &scratch,
                                         std::vector<Slice> &out, std::optional<SurfaceRefusal> &refusal) const;
    // (left x, right x) of the modelled ground.
    virtual std::pair<double, double> ground_bounds() const = 0;
    virtual double ground_elevation(double x) const = 0;
    // The ground surface as a line of points left to right: a vertical step is two points at one x, and the line
    // runs straight across an x without ground. The base class samples ground_elevation at 2001 x over
    // ground_bounds, for an engine that knows no line of its own.
    virtual std::vector<std::pair<double, double>> ground_line() const;
    // (entry x, exit x), entry < exit; throws SurfaceGeometryError of kind 0 or 1.
    virtual std::pair<double, double> entry_exit_x(double xc, double yc, double R) const = 0;

    // Base angle and base length of the circular slice of middle x_mid and the given width.
    void base_angle_and_length(double xc, double yc, double R, double x_mid, double width, double &alpha,
                               double &length) const;
    // Mid-slice base elevation, base angle and base length of the circular slice between two x;
    // false when the circle does not reach that slice.
    bool circle_slice_base(double xc, double yc, double R, double x_left, double x_right, double &y_mid, double &alpha,
                           double &length) const;

    // 0 tangent at mid-width, 1 chord between the edge points, 2 exact chord of circle_slice_base.
    int circle_base_mode = 2;

protected:
    GeometryEngine() = default;
    // Derived engines may be copied; the base alone never is (no slicing of an engine).
    GeometryEngine(const GeometryEngine &) = default;
    GeometryEngine(GeometryEngine &&) = default;
    GeometryEngine &operator=(const GeometryEngine &) = default;
    GeometryEngine &operator=(GeometryEngine &&) = default;
};

// An analytic section of one soil: flat ground at y1 left of x1, a straight face to (x2, y2),
// flat ground at y2 beyond.
class SimpleCircularGeometry : public GeometryEngine {
public:
    // Throws std::invalid_argument for a corner that is not finite or soil values outside any soil.
    SimpleCircularGeometry(double x1, double x2, double y1, double y2, double unit_weight, double c, double phi_deg);

    std::vector<Slice> generate_slices(double xc, double yc, double R, int n) const override;
    std::pair<double, double> ground_bounds() const override;
    double ground_elevation(double x) const override;
    // The face's two ends and the flat ground out to ground_bounds on each side.
    std::vector<std::pair<double, double>> ground_line() const override;
    std::pair<double, double> entry_exit_x(double xc, double yc, double R) const override;

    double x1;
    double x2;
    double y1;
    double y2;
    double unit_weight;
    double c;
    double phi_deg;
};

namespace detail {

// What takes a soil outside any soil, as the rest of a sentence that names the soil ("a unit weight of
// -5 kN/m3; a unit weight is a finite number of 0 or more"); empty when every value is one a soil can have.
std::string soil_fault(double unit_weight, double c, double phi_deg);

// Ascending, de-duplicated x where the lower half of the circle crosses the polyline; empty for
// a polyline of fewer than 2 points.
std::vector<double> circle_ground_crossings(double xc, double yc, double R,
                                            const std::vector<std::pair<double, double>> &polyline);

// Boxes around runs of a polyline's segments, nested in halves, built once for a ground line: a circle's
// crossings are then looked for only in the runs whose box its outline may pass through. The crossings are the
// same as over every segment, bit for bit; a box is passed over only with a wide margin for rounding, and a
// circle or a line too large (or too small against it) for that margin to hold is tried on every segment.
struct PolylineBoxes {
    struct Node {
        double x_lo, x_hi, y_lo, y_hi;
        std::uint32_t first, last; // its segments, [first, last)
        std::int32_t left, right;  // its halves, -1 for a run tried segment by segment
    };
    std::vector<Node> nodes; // the whole line first; empty: every segment is tried
    double scale = 0.0;      // the largest magnitude of a coordinate
};
PolylineBoxes polyline_boxes(const std::vector<std::pair<double, double>> &polyline);
// circle_ground_crossings through the polyline's boxes.
std::vector<double> circle_ground_crossings(double xc, double yc, double R,
                                            const std::vector<std::pair<double, double>> &polyline,
                                            const PolylineBoxes &boxes);

// The height of a line at x: linear between its points, the end heights beyond them; the first segment from the
// start whose x span holds x answers (a segment drawn right to left read as if drawn left to right, a vertical step
// giving its first point's height); 0 where none holds x. The line has at least one point.
double line_elevation(const std::vector<std::pair<double, double>> &line, double x);
// line_elevation of a line whose x ascend (xs_ascend), found by a binary search: the same segment, the same bits.
double line_elevation_ascending(const std::vector<std::pair<double, double>> &line, double x);
// Whether the line's x never fall from one point to the next (a vertical step allowed); false for a NaN x.
bool xs_ascend(const std::vector<std::pair<double, double>> &line);
// Whether the line's x never fall (1), never rise (-1), or neither (0; also for a NaN x).
int x_order(const std::vector<std::pair<double, double>> &line);
// The segments [first, last) of a line whose x ascend (xs_ascend) that reach the x range [lo, hi]: where the line
// ascends, the only ones a crossing or an elevation in that range can come from. A caller widens the range by the
// tolerance of what it finds on a segment.
std::pair<std::size_t, std::size_t> segments_reaching(const std::vector<std::pair<double, double>> &line, double lo,
                                                      double hi);

// Entry and exit of a circle on a ground given as a callable (empty where there is no ground),
// with the polyline of that ground when there is one (fewer than 2 points: the ground is sampled).
// `breaks` are the x of the section's corners; `model_name` only enters the messages.
std::pair<double, double> find_entry_exit_x(double xc, double yc, double R, const std::vector<double> &breaks,
                                            const std::function<std::optional<double>(double)> &ground,
                                            const std::string &model_name,
                                            const std::vector<std::pair<double, double>> &polyline);

// Working storage of find_entry_exit_x, reused from one circle to the next.
struct EntrySample {
    // Built in place (emplace_back): a copy through the stack, written in parts and read whole, stalls.
    EntrySample(double x, double k, bool interior) : x(x), k(k), interior(interior) {}
    double x;
    double k; // ground minus circle; 0 where either has no value
    bool interior;
};
struct EntryExitScratch {
    std::vector<double> crossings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs; // the polyline's segments a circle may cross
    std::vector<double> candidates;
    std::vector<double> points;
    std::vector<EntrySample> samples;
};
// The ground's elevation at x through a plain function and its context: true with the elevation in y, false
// where there is none. (An optional<double> would come back through memory, a stall in the searches' hot
// loops.)
using GroundAt = bool (*)(const void *context, double x, double &y);

// find_entry_exit_x with its buffers in `scratch` and the ground behind a plain function: the same
// answers and refusals. `sorted_candidates`, when given, is `breaks` and the polyline's x in
// ascending order, so that they need not be gathered and sorted again for every circle.
std::pair<double, double> find_entry_exit_x(double xc, double yc, double R, const std::vector<double> &breaks,
                                            GroundAt ground, const void *context, const char *model_name,
                                            const std::vector<std::pair<double, double>> &polyline,
                                            const std::vector<double> *sorted_candidates, EntryExitScratch &scratch);
// The same, handing the refusal whose error() it would throw back in `refusal` instead; the pair then means
// nothing. `model_name` must outlive the refusal. `boxes`, when given, are the polyline's.
std::pair<double, double>
find_entry_exit_x_or_refusal(double xc, double yc, double R, const std::vector<double> &breaks, GroundAt ground,
                             const void *context, const char *model_name,
                             const std::vector<std::pair<double, double>> &polyline,
                             const std::vector<double> *sorted_candidates, EntryExitScratch &scratch,
                             std::optional<SurfaceRefusal> &refusal, const PolylineBoxes *boxes = nullptr);

} // namespace detail

// Where a circle enters and leaves a ground line given left to right (no ground beyond its ends),
// by the crossing and touch rules the analysis slices by: the first two crossings of the lower
// arc, the second cut short where the arc touches a ground corner between two stretches inside
// the soil. From the right, the same rules on the mirrored line: the last two crossings, scanned
// from the right-hand one. Nothing when the circle does not cut the ground twice.
std::optional<std::pair<double, double>> circle_entry_exit(double xc, double yc, double R,
                                                           const std::vector<std::pair<double, double>> &ground,
                                                           bool from_right);
// circle_entry_exit with the ground's elevation at each candidate scanned from the line's start: what the search of
// the line that circle_entry_exit takes must match, bit for bit.
std::optional<std::pair<double, double>>
circle_entry_exit_reference(double xc, double yc, double R, const std::vector<std::pair<double, double>> &ground,
                            bool from_right);

} // namespace slope_stability
