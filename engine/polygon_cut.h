#pragma once
// Cutting plain polygon outlines: splitting a region's outline by a drawn line, and one
// outline minus another. Polygons are closed loops of (x, y), the first point not repeated.
#include "engine/polygon.h"

#include <vector>

namespace slope_stability {

using PolygonPoint = XY;

// The pieces of polygon cut by the open polyline cut_line, each counter-clockwise.
// A line that does not split the polygon returns it exactly as given (one element).
// Throws std::invalid_argument for a polygon of fewer than 3 points, a line of fewer than
// 2 points, a line whose first or last segment has zero length, or a line that crosses, touches
// or runs back along itself (its pieces could overlap), wherever that happens.
std::vector<Polygon> split_polygon_by_line(const Polygon &polygon, const std::vector<PolygonPoint> &cut_line);

// What remains of subject outside clip, each piece counter-clockwise; the subject exactly as
// given when clip takes nothing from it. Edges that touch or run along each other and shared
// corners are cut like crossings. Throws std::invalid_argument when either has fewer than
// 3 points, or when the rest would have to surround clip like a hole (clip inside subject,
// meeting its outline nowhere or at a single point); std::runtime_error when outlines snapped
// together within 1e-7 can no longer be traced into pieces.
std::vector<Polygon> subtract_polygon(const Polygon &subject, const Polygon &clip);

// ensure_ccw, on_boundary and distance_to_segment, which both use, are in engine/polygon.h.

} // namespace slope_stability
