#pragma once
// Cutting plain polygon outlines: splitting a region's outline by a drawn line, and one
// outline minus another. Polygons are closed loops of (x, y), the first point not repeated.
#include <utility>
#include <vector>

namespace slope_stability {

using PolygonPoint = std::pair<double, double>;
using Polygon = std::vector<PolygonPoint>;

// The pieces of polygon cut by the open polyline cut_line, each counter-clockwise.
// A line that does not split the polygon returns it exactly as given (one element).
// Throws std::invalid_argument for a polygon of fewer than 3 points, a line of fewer than
// 2 points, or a line whose first or last segment has zero length.
std::vector<Polygon> split_polygon_by_line(const Polygon &polygon, const std::vector<PolygonPoint> &cut_line);

// What remains of subject outside clip. Throws std::invalid_argument when either has fewer
// than 3 points or clip lies inside subject without touching it (the rest would need a hole),
// std::runtime_error when a degenerate contact keeps the trace from closing.
std::vector<Polygon> subtract_polygon(const Polygon &subject, const Polygon &clip);

// A copy of polygon, reversed when its signed area is negative.
Polygon ensure_ccw(const Polygon &polygon);
// The point lies within 1e-7 of an edge of polygon (the closing edge included).
bool on_boundary(const PolygonPoint &point, const Polygon &polygon);
// Distance from point to the segment a..b (to a when the segment has no length).
double distance_to_segment(const PolygonPoint &point, const PolygonPoint &a, const PolygonPoint &b);

} // namespace slope_stability
