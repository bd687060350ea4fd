#pragma once
// The tension crack on a circular slip surface, the water standing in it, and the crack-angle
// rule that drops steep slices at the head of a surface.
#include "engine/core.h"
#include "engine/geometry.h"

#include <optional>
#include <utility>
#include <vector>

namespace slope_stability {

// Water in the crack: a fill fraction of the crack's depth when positive, else a fixed depth (m).
struct CrackWater {
    double water_fraction = 0.0;
    double water_depth = 0.0;
};

// Slices of a surface after placing a crack. When `placed` is false the slices are those of the
// uncracked surface and the three elevations are 0.
struct CrackedSlices {
    std::vector<Slice> slices;
    double crack_x = 0.0;
    double crack_top_y = 0.0;    // ground at the crack
    double crack_bottom_y = 0.0; // slip surface at the crack
    bool placed = false;
};

// The crack line's height at x, from the first of its segments, in stored order, that spans x within 1e-12; none
// where no segment does. Placing a crack asks it at thousands of x along each surface: on a line whose x runs one
// way only (a line drawn along the ground) the segment is found by bisection, not by a walk from the line's start.
// Holds the line by reference.
class CrackLineHeights {
public:
    explicit CrackLineHeights(const std::vector<std::pair<double, double>> &line);
    std::optional<double> at(double x) const;
    // The run of points [first, last) that holds every point with lo <= x <= hi: on a line whose x runs one way
    // exactly those, else (or with a bound that is not a number) the whole line. A filter on x is the reference.
    std::pair<std::size_t, std::size_t> points_within(double lo, double hi) const;
    // The least and the greatest x of the line's points.
    std::pair<double, double> x_extent() const;

private:
    const std::vector<std::pair<double, double>> &line_;
    int order_; // 1: x never decreases, -1: never increases, 0: neither (walked as the reference walks it)
};

// The same by walking the segments from the line's start: the reference CrackLineHeights is pinned to.
std::optional<double> crack_line_height_reference(const std::vector<std::pair<double, double>> &line, double x);

// The water depth in a crack from crack_bottom up to crack_top.
double crack_water_depth(const CrackWater &water, double crack_top, double crack_bottom);

// Puts the thrust of water of the given depth (limited to the crack's depth) standing in the
// crack on the slice, with its arm about the axis height; returns the thrust (0 leaves the slice).
// Throws std::invalid_argument for a depth or unit weight that is not finite, or a thrust that overflows.
double apply_crack_water(Slice &slice, double crack_bottom, double crack_top, double water_depth, double gamma_w,
                         double axis_y);

// Places a crack where the circle rises above the crack line (a polyline bounding the tension
// zone) and slices the mass in front of it into about n slices. gamma_w defaults to the engine's.
// Throws std::invalid_argument for a crack line of fewer than 2 points or with a point that is not
// finite, water that is not finite, or a crack that leaves fewer than 2 slices, CrackAboveError
// when the whole circle lies in the tension zone, and lets the engine's slicing errors through.
CrackedSlices apply_tension_crack(const GeometryEngine &engine, double xc, double yc, double R, int n,
                                  const std::vector<std::pair<double, double>> &crack_line, double water_depth,
                                  std::optional<double> gamma_w = std::nullopt);
// The same with the crack's water given as a fill fraction or a fixed depth; a fraction needs the
// crack's depth, so the crack is placed dry first.
CrackedSlices apply_tension_crack(const GeometryEngine &engine, double xc, double yc, double R, int n,
                                  const std::vector<std::pair<double, double>> &crack_line, const CrackWater &water,
                                  std::optional<double> gamma_w = std::nullopt);

// Removes leading (entry-side) slices steeper than angle_deg, always leaving at least three;
// returns how many it removed.
int apply_tension_crack_angle(std::vector<Slice> &slices, double angle_deg);

} // namespace slope_stability
