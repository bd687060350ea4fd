#pragma once
// Small tests on plain polygons that every layer shares: area and orientation, crossing of
// segments, self-crossing, overlap and containment. A polygon is a closed loop of (x, y), the
// closing edge from the last point back to the first implied, the first point not repeated.
#include <utility>
#include <vector>

namespace slope_stability {

using XY = std::pair<double, double>;
using Polygon = std::vector<XY>;

// Half the shoelace sum: positive for a counter-clockwise loop, 0 for fewer than 3 points.
double signed_area(const Polygon &polygon);
// The size of signed_area, whatever the orientation.
double polygon_area(const Polygon &polygon);
// A copy of polygon, reversed when its signed area is negative.
Polygon ensure_ccw(const Polygon &polygon);

// (a - o) x (b - o): positive when o, a, b turn counter-clockwise, 0 when they are collinear.
double cross(const XY &o, const XY &a, const XY &b);
// a x b of two vectors.
double cross(const XY &a, const XY &b);

// Segments p-q and r-s cross properly: the ends of each lie strictly on opposite sides of the
// other's line, each of the four cross products larger than `clearance` in size (in the squared
// unit of the coordinates). Touching, sharing an end or running along each other is not crossing.
bool segments_cross(const XY &p, const XY &q, const XY &r, const XY &s, double clearance = 0.0);
// Two edges of polygon cross by segments_cross with that clearance. Neighbouring edges share a
// corner, so they never count.
bool crosses_itself(const Polygon &polygon, double clearance = 0.0);
// A piece that can stand as a region: 3 corners or more, no area of 1e-12 or less, and no two
// edges crossing properly (corners may touch edges; such outlines are still accepted).
bool is_simple(const Polygon &polygon);

// a and b lie within `reach` of each other in the plane: the Euclidean distance, never each axis
// on its own (a box would take points up to 1.41 times the reach apart as one). The one test by
// which a point takes the place of another near it.
bool within_reach(const XY &a, const XY &b, double reach);

// Distance from point to the nearest point of the segment a..b (to a when it has no length).
double distance_to_segment(const XY &point, const XY &a, const XY &b);
// Its square, for comparisons that need no root.
double squared_distance_to_segment(const XY &point, const XY &a, const XY &b);
// The point lies within 1e-7 of an edge of polygon (the closing edge included).
bool on_boundary(const XY &point, const Polygon &polygon);

// Even-odd rule with a ray towards larger x, the closing edge included. A point exactly on an
// edge may fall either way; an empty polygon contains nothing.
bool point_in_polygon(const XY &point, const Polygon &polygon);
// Inside by the even-odd rule and no nearer than `clearance` to any edge.
bool strictly_inside(const XY &point, const Polygon &polygon, double clearance = 1e-9);
// Some test point of a lies strictly inside b (clearance 1e-9): a corner, the midpoint of an
// edge, or, when all of those lie on b's outline (a square laid exactly on another), one point
// inside a on the lowest level between two of its corner heights.
bool any_point_strictly_inside(const Polygon &a, const Polygon &b);
// The interiors of a and b share area: two of their edges cross (clearance 1e-9) or a test
// point of either lies strictly inside the other. Polygons of fewer than 3 corners never overlap.
bool polygons_overlap(const Polygon &a, const Polygon &b);

} // namespace slope_stability
