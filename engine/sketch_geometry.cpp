/*
 * Turns a slope given by run lengths, falls and layer thicknesses into coordinates, soil polygons,
 * strip loads and a water table. The builder first refuses bad input, then walks the ground from
 * the crest, stacks the layers down from toe level, has the polygons checked, and then places
 * loads and water. A refusal returns at once with its sentence in errors; what can be settled
 * becomes a note or an assumption and the build goes on. The order matters: the later steps read
 * the width, crest level and ground points set earlier.
 */
#include "engine/sketch_geometry.h"

#include "engine/coordinate_limit.h"
#include "engine/format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace slope_stability {
namespace {

// Distances within this count as equal (m); the builder's levels, ends and crossings use it.
constexpr double kTol = 1e-9;
// Orientation values of an edge crossing within this count as touching (m2).
constexpr double kCrossTol = 1e-12;

// The text of a number in sketch messages: three decimals at most, trailing zeros dropped, in the
// classic locale whatever the user's.
std::string num(double value) {
    std::string text = format_f(value, 3);
    // The zeros are stripped only as far as the decimal point, so 100.000 keeps its whole part: it
    // becomes "100." here and "100" below, while 1.500 stops at "1.5".
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string layer_label(int id, const std::string &name) {
    return name.empty() ? "Layer " + std::to_string(id) : "\"" + name + "\"";
}

// The first value of the model that is not a finite number, as a sentence; empty when there is none.
// The dialog reads only finite cells, but a model description may carry an overflowing number, and
// infinities would pass the positive checks and make a section of infinite coordinates.
std::string first_non_finite(const SketchModel &model) {
    // The checks stop at the first bad value, so one sentence is returned even when several values
    // are bad. The optional strengths and load ends are tested only when they are present, since
    // an empty one is a legal input.
    const std::string tail = ", which is not a finite number. Enter a finite value.";
    for (std::size_t k = 0; k < model.surface.size(); ++k) {
        const SketchSurfaceSegment &run = model.surface[k];
        if (!std::isfinite(run.length))
            return "Ground run " + std::to_string(k + 1) + " is " + num(run.length) + " m long" + tail;
        if (!std::isfinite(run.fall))
            return "Ground run " + std::to_string(k + 1) + " drops " + num(run.fall) + " m" + tail;
    }
    for (const SketchLayer &layer : model.layers) {
        const std::string label = layer_label(layer.id, layer.name);
        if (!std::isfinite(layer.thickness))
            return "Layer " + std::to_string(layer.id) + " is " + num(layer.thickness) + " m thick" + tail;
        if (layer.unit_weight && !std::isfinite(*layer.unit_weight))
            return "The unit weight of " + label + " is " + num(*layer.unit_weight) + " kN/m3" + tail;
        if (layer.c && !std::isfinite(*layer.c))
            return "The cohesion of " + label + " is " + num(*layer.c) + " kPa" + tail;
        if (layer.phi && !std::isfinite(*layer.phi))
            return "The friction angle of " + label + " is " + num(*layer.phi) + " degrees" + tail;
    }
    for (const SketchSurcharge &load : model.surcharges) {
        if (!std::isfinite(load.q))
            return "A surcharge is " + num(load.q) + " kPa" + tail;
        if (load.x_from && !std::isfinite(*load.x_from))
            return "A surcharge starts at x = " + num(*load.x_from) + " m" + tail;
        if (load.x_to && !std::isfinite(*load.x_to))
            return "A surcharge ends at x = " + num(*load.x_to) + " m" + tail;
    }
    for (const SketchWaterLevel &level : model.water_levels)
        if (!std::isfinite(level.elevation))
            return "The water level " + level.label + " is at " + num(level.elevation) + tail;
    if (!std::isfinite(model.datum))
        return "The elevation of the base is " + num(model.datum) + tail;
    return {};
}

// Takes the partly built geometry by value and hands it back, so assumptions and notes gathered
// before the refusal still reach the caller. Clearing ok together with adding the sentence keeps
// the two in step.
SketchGeometry refused(SketchGeometry geometry, std::string sentence) {
    geometry.errors.push_back(std::move(sentence));
    geometry.ok = false;
    return geometry;
}

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The unit
// square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2 and gives 1 m2. The modulo closes the
// last corner onto the first, and an empty list gives 0.
double signed_area_of(const std::vector<SketchPoint> &points) {
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const SketchPoint &a = points[i];
        const SketchPoint &b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

// Twice the signed area of the triangle p, q, x: positive when x lies to the left of the direction
// from p to q, negative to the right, near zero on the line. With p = (0,0), q = (1,0) and x =
// (0,1) it is 1.
double orientation(const SketchPoint &x, const SketchPoint &p, const SketchPoint &q) {
    return (x.y - p.y) * (q.x - p.x) - (x.x - p.x) * (q.y - p.y);
}

// Both values must clear the tolerance with opposite signs. An end lying on the other edge's line
// gives a value near zero and so counts as touching, not crossing.
bool straddle(double a, double b) {
    return (a > kCrossTol && b < -kCrossTol) || (a < -kCrossTol && b > kCrossTol);
}

// Each edge must have its ends on opposite sides of the other. One test alone would also accept an
// edge that only crosses the other's extension. Edges that overlap along one line give near-zero
// values and are not reported.
bool edges_cross(const SketchPoint &p, const SketchPoint &q, const SketchPoint &r, const SketchPoint &s) {
    return straddle(orientation(r, p, q), orientation(s, p, q)) && straddle(orientation(p, r, s), orientation(q, r, s));
}

// Tests every pair of edges that are not neighbours, so the work grows with the square of the
// corner count. Neighbours are left out because they meet at their common corner by construction.
bool crosses_itself(const std::vector<SketchPoint> &points) {
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            // Edges i and j share a corner when they are neighbours (the last edge closes onto the first).
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (edges_cross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return true;
        }
    return false;
}

// More than 1e-9 m from both ends along the edge and within 1e-9 m of its line.
bool inside_edge(const SketchPoint &p, const SketchPoint &q, const SketchPoint &r) {
    const double dx = r.x - q.x, dy = r.y - q.y;
    const double length = std::hypot(dx, dy);
    // Leaves before the divisions below when the edge has practically no length. Written as a
    // negated comparison, so a NaN length is turned away as well.
    if (!(length >= kCrossTol))
        return false;
    // The cross product divided by the edge length is the distance of p from the edge's infinite
    // line.
    if (!(std::abs(dx * (p.y - q.y) - dy * (p.x - q.x)) / length <= kTol))
        return false;
    // Position of p's projection along the edge: 0 at q, 1 at r. On a 10 m edge a point 4 m from q
    // has s = 0.4, which leaves 4 m and 6 m to the ends and counts as inside. A corner coinciding
    // with an end leaves about 0 m and does not.
    const double s = ((p.x - q.x) * dx + (p.y - q.y) * dy) / (length * length);
    return length * s > kTol && length * (1.0 - s) > kTol;
}

} // namespace

std::vector<SketchSurfaceSegment> surface_from_dimensions(const std::vector<double> &lengths, double height,
                                                          std::vector<SketchAssumption> *assumptions) {
    std::vector<SketchSurfaceSegment> runs;
    if (lengths.empty())
        return runs;
    // Index of the run that takes the fall. Lengths 5, 10 and 8 with a height of 6 give falls of
    // 0, 6 and 0; a single length takes all 6. The lengths are not checked here: the builder
    // refuses the ones that are not positive.
    const std::size_t sloping = lengths.size() >= 2 ? 1 : 0;
    runs.reserve(lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
        runs.push_back({lengths[i], i == sloping ? height : 0.0});
    // Three lengths add no assumption. The pointer may be null, in which case the runs are the
    // same and nothing is recorded.
    if (assumptions && lengths.size() == 1)
        assumptions->push_back({"S1",
                                "The drawing gives 1 horizontal dimension and one height; the whole fall of " +
                                    num(height) +
                                    " m was placed on it, so the ground is one slope from crest to toe. Check that "
                                    "the drawing has no flat crest or toe.",
                                true});
    else if (assumptions && lengths.size() != 3)
        assumptions->push_back({"S1",
                                "The drawing gives " + std::to_string(lengths.size()) +
                                    " horizontal dimensions and one height; the fall of " + num(height) +
                                    " m was placed on run 2. Check which run is the slope.",
                                true});
    return runs;
}

SketchGeometry build_sketch_geometry(const SketchModel &model) {
    SketchGeometry g;
    g.assumptions = model.assumptions;

    // These two refusals come first because later code takes the front layer and the second ground
    // point without asking whether they exist. One run is enough for two ground points.
    if (model.surface.empty())
        return refused(std::move(g), "No ground surface: the drawing gave no horizontal dimensions.");
    if (model.layers.empty())
        return refused(std::move(g), "No soil layers: nothing to build regions from.");
    // The negated comparison refuses NaN along with zero and negative lengths. Positive infinity
    // gets through here and is caught by first_non_finite further down.
    for (const SketchSurfaceSegment &run : model.surface)
        if (!(run.length > 0.0))
            return refused(std::move(g), "A ground run is " + num(run.length) +
                                             " m long. Every horizontal dimension must be positive.");
    for (const SketchLayer &layer : model.layers)
        if (!(layer.thickness > 0.0))
            return refused(std::move(g), "Layer " + std::to_string(layer.id) + " is " + num(layer.thickness) +
                                             " m thick. Every layer needs a positive thickness.");
    if (const std::string sentence = first_non_finite(model); !sentence.empty())
        return refused(std::move(g), sentence);

    // T is the sum of the thicknesses and becomes the toe level; F is the net fall. A run may
    // rise, as long as the falls together do not come out negative beyond the tolerance.
    double T = 0.0, F = 0.0;
    for (const SketchLayer &layer : model.layers)
        T += layer.thickness;
    for (const SketchSurfaceSegment &run : model.surface)
        F += run.fall;
    if (F < -kTol)
        return refused(std::move(g), "The ground ends " + num(-F) +
                                         " m higher than it starts, so its right-hand end is not the toe. Enter the "
                                         "ground from the crest down to the toe, falling to the right.");

    // Layers of 4 m and 6 m put the toe at y = 10. Falls of 0, 5 and 0 put the crest at 15, and
    // the walk below gives ground levels 15, 15, 10 and 10.
    g.toe_y = T;
    g.crest_y = T + F;
    g.surface.reserve(model.surface.size() + 1);
    g.surface.push_back({0.0, g.crest_y});
    for (const SketchSurfaceSegment &run : model.surface) {
        const SketchPoint &last = g.surface.back();
        g.surface.push_back({last.x + run.length, last.y - run.fall});
    }
    g.width = g.surface.back().x;

    // Finite dimensions can still add up to a section beyond the coordinates any input may have
    // (and past that, to areas and edge lengths that overflow); refuse it before any polygon
    // arithmetic meets it.
    double height = std::abs(T);
    // The largest level has to be searched for, because a rising run can lift the ground above the
    // crest point.
    for (const SketchPoint &p : g.surface)
        height = std::max(height, std::abs(p.y));
    const double extent = std::max(g.width, height);
    // Negated so that a NaN extent is refused too. The ground and the levels are then reset, so
    // the caller does not receive coordinates beyond the limit together with the refusal.
    if (!(extent <= kCoordinateLimit)) {
        std::string sentence = "The dimensions make a section " + num(g.width) + " m wide and " + num(height) +
                               " m high: no section is that large (coordinates lie within \u00b1" +
                               num(kCoordinateLimit) + " m). Enter them in metres.";
        g.surface.clear();
        g.crest_y = g.toe_y = g.width = 0.0;
        return refused(std::move(g), std::move(sentence));
    }

    const SketchLayer &top = model.layers.front();
    const double t = top.thickness;
    const double B = T - t;
    // The top layer's polygon has a flat bottom at B, so a ground point at or under B would fold
    // it over. Testing the points is enough, as the ground is straight between them. With T = 10
    // and t = 3, B is 7; a point at 6.5 is refused and the message asks for more than T - y = 3.5
    // m.
    for (std::size_t k = 1; k < g.surface.size(); ++k) {
        const double y = g.surface[k].y;
        if (!(y > B + kTol))
            return refused(std::move(g), "Ground run " + std::to_string(k) + " goes down to y = " + num(y) +
                                             " m, which is not above the bottom of the top layer " +
                                             layer_label(top.id, top.name) + " (y = " + num(B) + " m, " + num(t) +
                                             " m below the toe). Make the top layer thicker than " + num(T - y) +
                                             " m, or the ground there shallower.");
    }

    // The crest was set to T plus the same falls that the walk subtracts, so a difference here can
    // come only from rounding that exceeds the tolerance.
    const double last_y = g.surface.back().y;
    if (std::abs(last_y - T) > kTol)
        g.notes.push_back("The surface ends at " + num(last_y) + " m but the layers stack to " + num(T) +
                          " m at the toe. The section was built with the surface as drawn.");

    double layer_top = T;
    double bottom = T;
    g.regions.reserve(model.layers.size());
    for (std::size_t i = 0; i < model.layers.size(); ++i) {
        const SketchLayer &layer = model.layers[i];
        // Each bottom is handed on as the next layer's top, so neighbouring regions share exactly
        // the same level and the same corners at x = 0 and x = width.
        bottom = layer_top - layer.thickness;
        SketchRegion region{layer.id, layer.name, {}, layer.unit_weight, layer.c, layer.phi};
        region.points.push_back({0.0, bottom});
        region.points.push_back({g.width, bottom});
        if (i == 0) {
            // The bottom edge was added from left to right, so the ground is followed from right
            // to left. This keeps the polygon counter-clockwise, which the area check below
            // requires.
            for (auto it = g.surface.rbegin(); it != g.surface.rend(); ++it)
                region.points.push_back(*it);
        } else {
            region.points.push_back({g.width, layer_top});
            region.points.push_back({0.0, layer_top});
        }
        g.regions.push_back(std::move(region));
        layer_top = bottom;
    }
    if (std::abs(bottom) > kTol)
        g.notes.push_back("The layers end at y = " + num(bottom) +
                          " m rather than 0. The section keeps the thicknesses given.");

    // Unlike the earlier refusals this one passes on every problem found, and it leaves the
    // finished ground and regions in the result.
    const std::vector<std::string> problems = sketch_region_problems(g);
    if (!problems.empty()) {
        g.errors.insert(g.errors.end(), problems.begin(), problems.end());
        g.ok = false;
        return g;
    }

    const double default_right = g.surface[1].x;
    for (const SketchSurcharge &load : model.surcharges) {
        // Missing ends are filled in before the swap, so the ordering also holds for defaults.
        // Ends given as 6 and 2 become 2 to 6.
        double left = load.x_from ? *load.x_from : 0.0;
        double right = load.x_to ? *load.x_to : default_right;
        if (left > right)
            std::swap(left, right);
        // An overshoot within the tolerance is left as it is and raises no note. A load lying
        // wholly outside is clipped to a negative width: 25 to 30 on a 20 m section becomes 25 to
        // 20, and the width test below then drops it with a second note.
        if (left < -kTol || right > g.width + kTol) {
            g.notes.push_back("A surcharge runs from " + num(left) + " to " + num(right) +
                              " m, outside the section's 0 to " + num(g.width) + " m. It was clipped.");
            if (!(left > 0.0))
                left = 0.0;
            right = std::min(right, g.width);
        }
        if (right - left > kTol) {
            // Recorded only for a load that is kept. The number is the load's place in the output
            // list, counted from 1, so dropped loads leave no gaps.
            if (!load.x_from)
                g.assumptions.push_back({"L" + std::to_string(g.surcharges.size() + 1),
                                         "The surcharge's left end is not dimensioned; it was taken from the left "
                                         "edge of the section (x = 0).",
                                         true});
            g.surcharges.push_back({load.q, left, right});
        } else {
            g.notes.push_back("A surcharge of " + num(load.q) + " kPa has no width and was dropped.");
        }
    }

    if (!model.water_levels.empty()) {
        const SketchWaterLevel *chosen = &model.water_levels.front();
        // The strict comparison keeps the first of several levels with the same elevation.
        for (const SketchWaterLevel &level : model.water_levels)
            if (level.elevation > chosen->elevation)
                chosen = &level;
        // From the drawing's elevations to section coordinates: a level of 105 with a datum of 100
        // lies at y = 5.
        const double level_y = chosen->elevation - model.datum;
        if (!(level_y > 0.0) || level_y > g.crest_y) {
            g.notes.push_back("The water level works out at y = " + num(level_y) + " m, outside the section (0 to " +
                              num(g.crest_y) + " m). Check the datum. No water table was built.");
        } else {
            // The table follows the lower of ground and level. Where the level meets the ground between
            // two ground points the table gets a point of its own: a straight line from one ground point
            // to the next would dip below the level inside the soil and understate the pore pressure.
            for (std::size_t k = 0; k < g.surface.size(); ++k) {
                const SketchPoint &p = g.surface[k];
                if (k > 0) {
                    const SketchPoint &q = g.surface[k - 1];
                    // Both ends must be clear of the level by more than the tolerance. This keeps
                    // the divisor away from zero and avoids an extra point almost on top of a
                    // ground point.
                    const bool crosses = (q.y > level_y + kTol && p.y < level_y - kTol) ||
                                         (q.y < level_y - kTol && p.y > level_y + kTol);
                    // Added before the ground point at p, so x keeps increasing. From (5, 15) to
                    // (15, 10) a level of 12 is met at x = 5 + 10 * (-3) / (-5) = 11.
                    if (crosses)
                        g.water_table.push_back({q.x + (p.x - q.x) * (level_y - q.y) / (p.y - q.y), level_y});
                }
                g.water_table.push_back({p.x, std::min(p.y, level_y)});
            }

            // A ground point counts as flooded only when it is more than the tolerance under the
            // level, so ground just reaching the water gives no stretch.
            const double a = level_y - kTol;
            std::vector<std::pair<double, double>> stretches;
            for (std::size_t k = 1; k < g.surface.size(); ++k) {
                const SketchPoint &p0 = g.surface[k - 1];
                const SketchPoint &p1 = g.surface[k];
                if (!(a > p0.y || a > p1.y))
                    continue;
                double from, to;
                // A flooded start makes the stretch begin there and end at the run's end or where
                // the ground rises through the level. Otherwise the ground dips under within the
                // run. In both interpolations one end is below the threshold and the other is not,
                // so the levels differ.
                if (a > p0.y) {
                    from = p0.x;
                    to = a > p1.y ? p1.x : p0.x + (p1.x - p0.x) * (level_y - p0.y) / (p1.y - p0.y);
                } else {
                    from = p0.x + (p1.x - p0.x) * (level_y - p0.y) / (p1.y - p0.y);
                    to = p1.x;
                }
                // Joins a stretch to the one it continues. On ground (0, 15), (5, 15), (15, 10),
                // (23, 10) with the level at 12, the pieces 11 to 15 and 15 to 23 are reported as
                // 11 to 23.
                if (!stretches.empty() && std::abs(from - stretches.back().second) <= kTol)
                    stretches.back().second = to;
                else
                    stretches.push_back({from, to});
            }
            if (!stretches.empty()) {
                std::string where;
                for (std::size_t i = 0; i < stretches.size(); ++i) {
                    if (i > 0)
                        where += " and ";
                    where += "x = " + num(stretches[i].first) + " to " + num(stretches[i].second) + " m";
                }
                g.notes.push_back("The water level (y = " + num(level_y) + " m) stands above the ground from " + where +
                                  ". There the water table was cut down to the ground, so the water standing on it is "
                                  "not in the model.");
            }
            if (model.water_levels.size() >= 2)
                g.notes.push_back("The drawing gives " + std::to_string(model.water_levels.size()) +
                                  " water levels; the highest (" + chosen->label + ") was used.");
        }
    }

    // Reached only when nothing was refused; dropped loads and an unusable water level do not
    // prevent it.
    g.ok = true;
    return g;
}

std::vector<std::string> sketch_region_problems(const SketchGeometry &geometry) {
    std::vector<std::string> problems;
    for (const SketchRegion &region : geometry.regions) {
        const std::string label = layer_label(region.id, region.name);
        // A region with too few corners or no proper area skips its remaining checks, so it gets
        // one sentence here rather than several about the same defect.
        if (region.points.size() < 3) {
            problems.push_back("The region of " + label + " has fewer than three corners.");
            continue;
        }
        const double area = signed_area_of(region.points);
        if (!(area > kTol)) {
            problems.push_back("The region of " + label + " has no area or is turned inside out (" + num(area) +
                               " m2).");
            continue;
        }
        if (crosses_itself(region.points))
            problems.push_back("The region of " + label + " crosses itself.");
    }
    // Every pair is visited in both orders, since a corner of a on an edge of b is a different
    // finding from a corner of b on an edge of a. Regions are told apart by address, as ids and
    // names could repeat.
    for (const SketchRegion &a : geometry.regions)
        for (const SketchRegion &b : geometry.regions) {
            if (&a == &b)
                continue;
            const std::size_t n = b.points.size();
            bool found = false;
            for (const SketchPoint &p : a.points) {
                // Stops at the first edge that holds the corner, and the break below then leaves
                // a, so each ordered pair yields at most one sentence. A region without corners
                // skips this loop, so the modulo is not taken with zero.
                for (std::size_t j = 0; j < n && !found; ++j)
                    found = inside_edge(p, b.points[j], b.points[(j + 1) % n]);
                if (found) {
                    problems.push_back("A corner of the region of " + layer_label(a.id, a.name) + " at (" + num(p.x) +
                                       ", " + num(p.y) + ") lies inside an edge of the region of " +
                                       layer_label(b.id, b.name) + ".");
                    break;
                }
            }
        }
    return problems;
}

} // namespace slope_stability
