// A version-2.0 file into this program's section. Version 2.0 gives the soil layering by numbered
// lines (the soil above a line carries its number), not by closed regions: the regions are rebuilt
// from the planar graph of the lines, the model's sides and the vertical boundaries the lines imply,
// each face taking the soil of the line a ray going straight down meets first. What cannot be
// resolved is left out and said in a note; a missing line is never guessed.
#include "import/DxfImporter.h"
#include "import/SegmentPairs.h"
#include "import/TvdImporter.h"

#include "engine/format.h"
#include "engine/polygon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

namespace tarvelo {

namespace {

using XY = std::pair<double, double>;

// One length tolerance decides when points are the same, when an x lies on a segment's range and
// when a segment counts as upright. The face assembly in regionsFromLines is given the same figure
// as a literal, so a change here has to be made there too.
constexpr double kTol = 1e-6;
// Turns tonnes into kilonewtons: a unit weight of 1.8 t/m3 becomes 17.65197 kN/m3, a cohesion of 2
// t/m2 becomes 19.6133 kPa.
constexpr double kG = 9.80665;
// Water has its own rounded factor, so 1 t/m3 of water comes out as 9.807 kN/m3 and not 9.80665.
// The notes written for the user quote both figures and must change with them.
constexpr double kWaterPerTonne = 9.807;

std::string f3(double value) {
    return slope_stability::format_f(value, 3);
}

// A value of the file in tonnes multiplied into this program's units. A product beyond the largest
// number refuses the file: the project would hold it as a blank, and the analysis would not see it.
double converted(double value, double factor, const std::string &what, const char *unit) {
    // A value of 1e308 times 9.80665 passes the largest double and becomes infinity, which the
    // test below turns into an exception. A NaN in the file is refused by the same test.
    const double product = value * factor;
    if (!std::isfinite(product))
        throw std::runtime_error(
            "The file gives " + what + " as " + slope_stability::format_g(value, 10) + " " + unit +
            ", too large a number to convert into kN; correct it in Tarvelo 2.0 and import again.");
    return product;
}

struct Seg {
    int a = 0;
    int b = 0;
    std::int32_t line = 0;
};

// The vertex list, with an index by rounded x so that the first vertex within the tolerance is
// found without scanning them all (the answer is the one a scan in index order gives).
class Vertices {
public:
    // Returns the vertex already standing within the tolerance of (x, y), or adds one. The first
    // point to arrive keeps its coordinates and later ones snap to it. Adding may move the list in
    // memory, so a reference taken from points or LineGraph::at must not be used after this call.
    int of(double x, double y) {
        const long long cell = cellOf(x);
        int best = -1;
        // Cells are four tolerances wide, so a point within reach of x lies in its own cell or a
        // direct neighbour. The lowest index over the three cells is taken, since an earlier cell
        // can hold a later vertex.
        for (long long c = cell - 1; c <= cell + 1; ++c) {
            const auto found = cells_.find(c);
            if (found == cells_.end())
                continue;
            for (int index : found->second) {
                const XY &p = points[static_cast<std::size_t>(index)];
                if (slope_stability::within_reach(p, {x, y}, kTol) && (best < 0 || index < best))
                    best = index;
            }
        }
        if (best >= 0)
            return best;
        points.emplace_back(x, y);
        const int index = static_cast<int>(points.size()) - 1;
        cells_[cell].push_back(index);
        return index;
    }

    std::vector<XY> points;

private:
    // Clamps stop short of the integer limits because the caller looks at cell - 1 and cell + 1,
    // which would overflow at the very ends. NaN gets cell 0, as converting it to an integer is
    // undefined.
    static long long cellOf(double x) {
        const double cell = std::floor(x / (4.0 * kTol));
        if (std::isnan(cell))
            return 0;
        return cell > 9e18 ? LLONG_MAX - 2 : cell < -9e18 ? LLONG_MIN + 2 : static_cast<long long>(cell);
    }
    std::map<long long, std::vector<int>> cells_;
};

// Solves p1 + t r = q1 + u s with cross products. For (0,0)-(10,0) and (4,-1)-(4,3), den is 40, t
// is 16/40 = 0.4 and u is 10/40 = 0.25, giving the point (4, 0). When the answer is false, out is
// left as it was.
bool crossing(const XY &p1, const XY &p2, const XY &q1, const XY &q2, XY &out) {
    const double rx = p2.first - p1.first, ry = p2.second - p1.second;
    const double sx = q2.first - q1.first, sy = q2.second - q1.second;
    const double den = rx * sy - ry * sx;
    // Parallel and near-parallel pairs stop here, before the division. The negated form also turns
    // away a NaN, which fails every ordinary comparison; the same form is used for that effect in
    // other tests below.
    if (!(std::fabs(den) >= 1e-12))
        return false;
    const double wx = q1.first - p1.first, wy = q1.second - p1.second;
    const double t = (wx * sy - wy * sx) / den;
    const double u = (wx * ry - wy * rx) / den;
    // Both parameters must lie strictly between the ends, so segments that merely touch at an end
    // do not cross. Such a touching end is already a vertex, and cutEdges cuts the other segment
    // there.
    if (!(t > 1e-9 && t < 0.999999999 && u > 1e-9 && u < 0.999999999))
        return false;
    out = {p1.first + t * rx, p1.second + t * ry};
    return true;
}

bool coincide(const XY &p, const XY &q) {
    return slope_stability::within_reach(p, q, kTol);
}

// Whether p lies inside segment a-b, its foot more than the tolerance from both ends; t receives
// the projection parameter.
bool insideSegment(const XY &p, const XY &a, const XY &b, double *t = nullptr) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double length2 = dx * dx + dy * dy;
    const double length = std::sqrt(length2);
    // A segment shorter than the tolerance has no inside, and leaving here keeps the two divisions
    // below away from zero.
    if (!(length >= kTol))
        return false;
    const double px = p.first - a.first, py = p.second - a.second;
    // The cross product divided by the length is the distance of p from the line through a and b.
    if (!(std::fabs(px * dy - py * dx) / length <= kTol))
        return false;
    const double param = (px * dx + py * dy) / length2;
    // The parameter is multiplied back into a length, so the margin at the ends is the same
    // distance on a long segment as on a short one. With a = (0,0), b = (10,0) and p = (4,0),
    // param is 40/100 = 0.4, which leaves 4 and 6 to the ends.
    if (!(param * length > kTol && (1.0 - param) * length > kTol))
        return false;
    if (t)
        *t = param;
    return true;
}

// The range is closed and widened by the tolerance, so at a joint the segments on both sides span
// x, and callers take the higher, the lower or the larger-numbered of them.
bool spans(const XY &a, const XY &b, double x) {
    return std::min(a.first, b.first) - kTol <= x && x <= std::max(a.first, b.first) + kTol;
}

// Divides by the width of the segment, so callers turn upright segments away first. With a =
// (0,2), b = (10,7) and x = 4 it gives 2 + 5 * 4 / 10 = 4. An x let through by the margin of spans
// is extrapolated by that small amount.
double heightAt(const XY &a, const XY &b, double x) {
    return a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first);
}

bool isVertical(const XY &a, const XY &b) {
    return std::fabs(b.first - a.first) < kTol;
}

// An index of the x ranges of segments given by their ends.
template <typename Ends> XIntervalIndex xRanges(std::size_t count, Ends ends) {
    std::vector<std::pair<double, double>> ranges;
    ranges.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto [a, b] = ends(i);
        ranges.emplace_back(std::min(a.first, b.first), std::max(a.first, b.first));
    }
    return XIntervalIndex(ranges);
}

// The segments whose x range comes within the tolerance of x, by index, and perhaps a few more that
// the caller's own test turns away: the window is wider than the tolerance by the comparisons'
// rounding.
void nearX(const XIntervalIndex &index, double x, std::vector<std::size_t> &out) {
    const double reach = 2.0 * kTol + 1e-12 * std::fabs(x);
    index.meeting(x - reach, x + reach, out);
}

// Half the sum of the cross products of successive corners: positive when they run
// counterclockwise, negative when clockwise. The unit square (0,0), (1,0), (1,1), (0,1) sums to 2
// and gives 1; listed backwards it gives -1. regionCandidates relies on the sign to tell an outer
// loop from a hole.
double signedArea(const std::vector<XY> &corners) {
    double sum = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const XY &p = corners[i];
        const XY &q = corners[(i + 1) % corners.size()];
        sum += p.first * q.second - q.first * p.second;
    }
    return sum / 2.0;
}

// A point well inside a polygon: the middle of its widest horizontal interval at the middle heights
// between its corners' levels, nudged off the x of every vertex listed in sortedXs (a ray from a
// vertex would meet two edges at once). False for a sliver.
bool samplePoint(const std::vector<XY> &corners, const std::vector<double> &sortedXs, XY &sample) {
    std::vector<double> levels;
    for (const XY &p : corners)
        levels.push_back(p.second);
    std::sort(levels.begin(), levels.end());
    // Levels closer than the tolerance to the last one kept are merged, so no middle height is
    // tried between two corners that are practically level. With one level left the polygon is
    // flat and has no inside.
    std::vector<double> kept;
    for (double y : levels) {
        if (kept.empty() || !(y - kept.back() < kTol))
            kept.push_back(y);
    }
    if (kept.size() < 2)
        return false;
    double widest = 0.0;
    // The binary search needs sortedXs in ascending order. An empty list makes every x acceptable,
    // which is how regionOrder calls samplePoint.
    const auto nearVertex = [&](double x) {
        const auto it = std::lower_bound(sortedXs.begin(), sortedXs.end(), x - 1e-7);
        return it != sortedXs.end() && *it <= x + 1e-7;
    };
    std::vector<double> middles;
    for (std::size_t level = 0; level + 1 < kept.size(); ++level)
        middles.push_back((kept[level] + kept[level + 1]) / 2.0);
    forLevelCrossings(corners, middles, [&](std::size_t level, const std::vector<double> &xs) {
        // Crossings are taken two at a time, entry and exit; the stretch between one pair and the
        // next lies outside the polygon and is skipped by the step of two.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double width = xs[i + 1] - xs[i];
            if (!(width > widest))
                continue;
            widest = width;
            sample = {(xs[i] + xs[i + 1]) / 2.0, middles[level]};
            // Each move is a thousandth of the width, and eight of them shift the point by at most
            // 0.8 % of it, so it stays near the middle of the interval. For a width of 2 that is
            // 0.016 at the most. If a vertex is still close after that, the last position is kept.
            for (int move = 0; move < 8 && nearVertex(sample.first); ++move)
                sample.first += width * 0.001;
        }
    });
    return widest > kTol;
}

// Counts the edges crossed by a ray going right from p; an odd count means inside. The test of
// heights treats an edge as open at one end, so a corner level with p is not counted twice, and a
// horizontal edge is skipped before the division by its height difference.
bool strictlyInside(const XY &p, const std::vector<XY> &polygon) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const XY &a = polygon[i];
        const XY &b = polygon[j];
        if ((a.second > p.second) != (b.second > p.second) &&
            p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
            inside = !inside;
    }
    return inside;
}

std::string colourText(std::int32_t value) {
    // Made unsigned first so that the shifts are plain on bytes even for a negative value. The
    // lowest byte is printed first: 0x00804020 becomes #204080. The top byte is ignored, and the
    // eight characters hold the sign, six digits and the terminator.
    const auto c = static_cast<std::uint32_t>(value);
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
    return text;
}

// Compares the file's own figures in t/m3, so it has to be asked before any conversion into kN.
bool isWater(const TvdSoil &soil) {
    return std::fabs(soil.gamma - 1.0) < 1e-9 && std::fabs(soil.c) < 1e-12 && std::fabs(soil.phi) < 1e-12;
}

// What the region step hands to the water step.
struct RegionStep {
    // The model's width travels with the outlines because a horizontal water table made from a
    // water soil has to run from side to side. The outlines are coordinates keyed by soil number,
    // since water gets no region or section points.
    double xMin = 0.0;
    double xMax = 0.0;
    std::map<std::int32_t, std::vector<std::vector<XY>>> waterOutlines;
};

using Lines = std::map<std::int32_t, std::vector<XY>>;
using Loops = std::map<std::int32_t, std::vector<std::vector<int>>>;

// The model's sides: the least and the greatest x of the lines' points.
struct Sides {
    // The limits start inside out, so the first point sets both. They mean nothing until
    // orderedLines has seen a point, which tvdToSection ensures by refusing a file without any.
    double xMin = 1e300;
    double xMax = -1e300;
    bool at(double x) const { return std::fabs(x - xMin) <= kTol || std::fabs(x - xMax) <= kTol; }
};

// The planar graph the faces are assembled from: the lines' segments and the model's sides (the
// base segments), then the vertical boundaries, over vertices that come to include their crossings.
struct LineGraph {
    // Order in both lists carries meaning. Vertices of the lines come first, then those made by
    // verticals and crossings; base segments come first, then the verticals. The two counts below
    // mark where each list changes over, so nothing may be inserted or sorted in place.
    Vertices vertices;
    std::vector<Seg> segments;
    int lineVertices = 0; // the vertices of the lines' own points, which come first
    std::size_t baseSegments = 0;

    const XY &at(int index) const { return vertices.points[static_cast<std::size_t>(index)]; }
};

// The graph's edges: its segments cut at the vertices on them, each with its line (0 for a side or
// a vertical), and an index of their x ranges.
struct Edges {
    // Entry e of ends, of lines and of the index describe the same edge. cutEdges fills them from
    // one map keyed by vertex pair, so an edge occurs once, with its smaller vertex index first.
    std::vector<DxfSegment> ends;
    std::vector<std::int32_t> lines;
    XIntervalIndex index;
};

// The faces taken by each soil, and what was left out.
struct FaceSoils {
    // Soil number to positions in the face list. A face below the model's bottom, or of a soil
    // with no positive weight, is dropped without entering these lists or the counts below.
    std::map<std::int32_t, std::vector<std::size_t>> faces;
    std::size_t noLine = 0;
    std::size_t soilLess = 0;
    std::size_t slivers = 0;
    std::set<std::int32_t> soilLessLines;
};

struct Candidate {
    // One outer loop of one soil. The loop and the corners run in parallel: the vertex indices let
    // neighbouring regions share section points, and the coordinates serve the area and
    // containment tests.
    std::int32_t soil = 0;
    std::vector<int> loop;
    std::vector<XY> corners;
};

const XY &pointAt(const std::vector<XY> &points, int index) {
    return points[static_cast<std::size_t>(index)];
}

// The lines, each in its order (points of equal order keep their file order), and the model's sides.
Lines orderedLines(const TvdFile &file, Sides &sides) {
    std::map<std::int32_t, std::vector<std::pair<std::int32_t, XY>>> grouped;
    for (const TvdPoint &p : file.points)
        grouped[p.line].push_back({p.order, {p.x, p.y}});
    Lines lines;
    for (auto &[number, points] : grouped) {
        // Points of equal order must not change places, or the line would be drawn through them in
        // another sequence; a plain sort would not promise that.
        std::stable_sort(points.begin(), points.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<XY> &line = lines[number];
        for (const auto &point : points) {
            line.push_back(point.second);
            // Lines of a single point widen the model too, although they give no segment later on.
            sides.xMin = std::min(sides.xMin, point.second.first);
            sides.xMax = std::max(sides.xMax, point.second.first);
        }
    }
    return lines;
}

// Line ends that meet nothing.
void noteLooseEnds(const Lines &lines, const Sides &sides, std::vector<std::string> &notes) {
    // Both ends of each line are tested against the other lines of two or more points. Meeting the
    // model's side is enough by itself, because addSideSegments draws a boundary there.
    for (const auto &[number, line] : lines) {
        for (const XY &end : {line.front(), line.back()}) {
            if (sides.at(end.first))
                continue;
            bool meets = false;
            for (const auto &[other, points] : lines) {
                if (other == number || points.size() < 2)
                    continue;
                for (std::size_t i = 0; i < points.size() && !meets; ++i) {
                    // The corner test comes first because insideSegment leaves out a segment's
                    // ends. The last point starts no segment, hence the check on i + 1.
                    meets = coincide(points[i], end) ||
                            (i + 1 < points.size() && insideSegment(end, points[i], points[i + 1]));
                }
                if (meets)
                    break;
            }
            if (!meets)
                notes.push_back("line " + std::to_string(number) + " ends at (" + f3(end.first) + ", " +
                                f3(end.second) +
                                ") on no other line and not at the model's side: the areas next to it may not "
                                "close; nothing was guessed there");
        }
    }
}

void addLineSegments(const Lines &lines, LineGraph &graph) {
    for (const auto &[number, line] : lines) {
        if (line.size() < 2)
            continue;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            // Points go through the vertex list, so lines that meet within the tolerance share an
            // index and the graph is joined there. A piece whose two ends snap to one vertex is
            // dropped.
            const int a = graph.vertices.of(line[i].first, line[i].second);
            const int b = graph.vertices.of(line[i + 1].first, line[i + 1].second);
            if (a != b)
                graph.segments.push_back({a, b, number});
        }
    }
    // Taken before verticals and crossings add their own vertices. From here on an index below
    // this number means a point given by the file, which dropStraightAddedCorners must keep.
    graph.lineVertices = static_cast<int>(graph.vertices.points.size());
}

void addSideSegments(const Sides &sides, LineGraph &graph) {
    // Joins the lines' vertices on each side from bottom to top, so that areas running out to the
    // edge of the model close. Vertices at heights 0, 3 and 8 give the segments 0-3 and 3-8; a
    // single vertex gives none.
    for (double side : {sides.xMin, sides.xMax}) {
        std::vector<int> onSide;
        for (int i = 0; i < graph.lineVertices; ++i) {
            if (std::fabs(graph.at(i).first - side) <= kTol)
                onSide.push_back(i);
        }
        // Equal heights fall back on the index, which keeps the order strict and the same on each
        // run.
        std::sort(onSide.begin(), onSide.end(), [&](int a, int b) {
            return graph.at(a).second != graph.at(b).second ? graph.at(a).second < graph.at(b).second : a < b;
        });
        for (std::size_t i = 0; i + 1 < onSide.size(); ++i)
            graph.segments.push_back({onSide[i], onSide[i + 1], 0});
    }
    // Fixed before the verticals are appended, so the indices below this number stay those of the
    // lines and sides, and the x index built over them stays valid.
    graph.baseSegments = graph.segments.size();
}

// Break positions: where a line ends inside the model, and where two base segments cross (those
// crossings go to crossings). Sorted, one for each x within the tolerance.
std::vector<double> breakPositions(const Lines &lines, const Sides &sides, const LineGraph &graph,
                                   std::vector<XY> &crossings) {
    // At these positions the line met by a ray going down can change: one line stops, or two
    // change places. Without a boundary there, a single face could lie above two different lines
    // and would be given one soil throughout.
    std::vector<double> breaks;
    for (const auto &[number, line] : lines) {
        for (double x : {line.front().first, line.back().first}) {
            // An end on the model's side needs no vertical, as the side is a boundary already.
            if (!sides.at(x))
                breaks.push_back(x);
        }
    }
    const std::vector<Seg> &segments = graph.segments;
    // Pairs are tested in index order; a pair whose x ranges miss each other cannot cross.
    std::vector<SegmentBox> spans;
    spans.reserve(graph.baseSegments);
    for (std::size_t i = 0; i < graph.baseSegments; ++i)
        spans.push_back(SegmentBox::acrossX(std::min(graph.at(segments[i].a).first, graph.at(segments[i].b).first),
                                            std::max(graph.at(segments[i].a).first, graph.at(segments[i].b).first)));
    forMeetingPairs(spans, [&](std::size_t i, std::size_t j) {
        XY point;
        if (crossing(graph.at(segments[i].a), graph.at(segments[i].b), graph.at(segments[j].a), graph.at(segments[j].b),
                     point)) {
            crossings.push_back(point);
            breaks.push_back(point.first);
        }
        return true;
    });
    std::sort(breaks.begin(), breaks.end());
    std::vector<double> thinned;
    for (double x : breaks) {
        // Compared with the last position kept, not the last one seen. Of 5.0, 5.0000005 and
        // 5.0000015, the second is dropped and the third stays, being 1.5e-6 from the first.
        if (thinned.empty() || !(std::fabs(x - thinned.back()) <= kTol))
            thinned.push_back(x);
    }
    return thinned;
}

// Vertical boundaries from the lowest to the highest line at each break; their segment indices.
std::vector<std::size_t> addVerticals(const std::vector<double> &breaks, const XIntervalIndex &baseIndex,
                                      LineGraph &graph) {
    std::vector<std::size_t> verticals;
    if (graph.segments.empty())
        return verticals;
    std::vector<std::size_t> near;
    for (double x : breaks) {
        // Limits that start inside out stay so when no segment is found at x, and the height test
        // below then makes no vertical.
        double yLow = 1e300, yHigh = -1e300;
        const auto contribute = [&](double y) {
            yLow = std::min(yLow, y);
            yHigh = std::max(yHigh, y);
        };
        nearX(baseIndex, x, near);
        for (std::size_t i : near) {
            const XY &a = graph.at(graph.segments[i].a), &b = graph.at(graph.segments[i].b);
            // A sloping segment gives its height at x; an upright one standing at x gives both of
            // its ends, since heightAt would divide by almost nothing.
            if (!isVertical(a, b) && spans(a, b, x)) {
                contribute(heightAt(a, b, x));
            } else if (std::fabs(a.first - x) <= kTol && std::fabs(b.first - x) <= kTol) {
                contribute(a.second);
                contribute(b.second);
            }
        }
        if (yHigh - yLow > kTol) {
            // Either end may snap to a vertex already there, so the vertical can lean by about the
            // tolerance. addCrossingVertices allows for that. The vertical is not split here;
            // cutEdges does that once the crossings are vertices.
            const int a = graph.vertices.of(x, yLow);
            const int b = graph.vertices.of(x, yHigh);
            if (a != b) {
                verticals.push_back(graph.segments.size());
                graph.segments.push_back({a, b, 0});
            }
        }
    }
    return verticals;
}

// Vertices at the crossings, and where the verticals cross the lines and sides.
void addCrossingVertices(const std::vector<XY> &crossings, const std::vector<std::size_t> &verticals,
                         const XIntervalIndex &baseIndex, LineGraph &graph) {
    // These crossings were found between base segments. They have to be vertices before cutEdges
    // runs, or two lines would pass over each other without a joint and the faces would not
    // separate.
    for (const XY &point : crossings)
        graph.vertices.of(point.first, point.second);
    // A vertical meets only the segments over its x, found through the index, and the near-upright
    // ones, always tried: for the others the crossing's rounding is far inside the window, so the
    // same crossings are found as by trying every segment.
    const std::vector<Seg> &segments = graph.segments;
    // The window grows with the largest coordinate, because the rounding of a computed crossing
    // does too: with coordinates up to 1000 it is about 1e-6.
    double reach = 0.0;
    for (const XY &p : graph.vertices.points)
        reach = std::max({reach, std::fabs(p.first), std::fabs(p.second)});
    reach = 1e-9 * (1.0 + reach);
    std::vector<std::size_t> upright;
    for (std::size_t i = 0; i < graph.baseSegments; ++i) {
        const XY &q1 = graph.at(segments[i].a), &q2 = graph.at(segments[i].b);
        // Less than a thousandth as wide as it is high: a segment 10 high and 0.005 wide counts as
        // upright. The list comes out in ascending order, as the merge below needs.
        if (!(std::fabs(q2.first - q1.first) >= 1e-3 * std::fabs(q2.second - q1.second)))
            upright.push_back(i);
    }
    std::vector<std::size_t> tried, near;
    for (std::size_t v : verticals) {
        const XY &p1 = graph.at(segments[v].a), &p2 = graph.at(segments[v].b);
        const double rx = p2.first - p1.first, ry = p2.second - p1.second;
        tried.clear();
        // An ordinary vertical leans by next to nothing and can use the index. A short one with
        // snapped ends may lean more: at a height of 0.01 the limit is 1e-7, and beyond it every
        // base segment is tried.
        if (std::fabs(rx) <= 1e-5 * std::fabs(ry)) {
            baseIndex.meeting(std::min(p1.first, p2.first) - reach, std::max(p1.first, p2.first) + reach, near);
            // Both lists have to be in ascending order for the merge, and a segment found in both
            // then stands side by side, so that unique removes the second copy.
            std::merge(near.begin(), near.end(), upright.begin(), upright.end(), std::back_inserter(tried));
            tried.erase(std::unique(tried.begin(), tried.end()), tried.end());
        } else {
            for (std::size_t i = 0; i < graph.baseSegments; ++i)
                tried.push_back(i);
        }
        for (std::size_t i : tried) {
            XY point;
            // The ends are looked up afresh on each turn instead of using p1 and p2: the call to
            // of below can grow the vertex list and leave those references pointing at freed
            // memory.
            if (crossing(graph.at(segments[v].a), graph.at(segments[v].b), graph.at(segments[i].a),
                         graph.at(segments[i].b), point))
                graph.vertices.of(point.first, point.second);
        }
    }
}

// Every segment cut at the vertices lying on it; a shared piece keeps the larger line.
Edges cutEdges(const LineGraph &graph) {
    // Vertex indices in order of x, so that for each segment a binary search reaches the vertices
    // over its range without trying the whole list. The vertices themselves keep their numbers.
    std::vector<int> byX(graph.vertices.points.size());
    for (std::size_t i = 0; i < byX.size(); ++i)
        byX[i] = static_cast<int>(i);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return graph.at(a).first < graph.at(b).first; });
    std::map<std::pair<int, int>, std::int32_t> edgeMap;
    for (const Seg &segment : graph.segments) {
        const XY &a = graph.at(segment.a), &b = graph.at(segment.b);
        // Sorting by parameter puts the vertices in order along the segment. From vertex 3 to
        // vertex 7 with vertex 9 at 0.4, the cuts are 3, 9, 7 and the pieces 3-9 and 9-7.
        // insideSegment leaves out the ends, so they are not listed twice.
        std::vector<std::pair<double, int>> cuts{{0.0, segment.a}, {1.0, segment.b}};
        const double lo = std::min(a.first, b.first) - 2 * kTol, hi = std::max(a.first, b.first) + 2 * kTol;
        auto it = std::lower_bound(byX.begin(), byX.end(), lo, [&](int v, double x) { return graph.at(v).first < x; });
        for (; it != byX.end() && graph.at(*it).first <= hi; ++it) {
            double t = 0.0;
            if (insideSegment(graph.at(*it), a, b, &t))
                cuts.push_back({t, *it});
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const int u = cuts[i].second, w = cuts[i + 1].second;
            if (u == w)
                continue;
            // With the smaller index first, two segments drawn over each other in opposite
            // directions yield the same key and become one edge.
            const std::pair<int, int> key{std::min(u, w), std::max(u, w)};
            const auto found = edgeMap.find(key);
            if (found == edgeMap.end())
                edgeMap.emplace(key, segment.line);
            else
                found->second = std::max(found->second, segment.line);
        }
    }
    Edges edges;
    for (const auto &[key, line] : edgeMap) {
        edges.ends.push_back(key);
        edges.lines.push_back(line);
    }
    edges.index = xRanges(edges.ends.size(), [&](std::size_t e) {
        return std::pair(graph.at(edges.ends[e].first), graph.at(edges.ends[e].second));
    });
    return edges;
}

// The bottom of the model: segments of the file's lines, as given.
std::vector<std::pair<XY, XY>> bottomSegments(const TvdFile &file, const Lines &lines) {
    // Either ranges of points on several lines or the whole of one line, depending on the kind. A
    // line that is not in the file adds nothing, and an empty result means that no face is cut off
    // from below.
    std::vector<std::pair<XY, XY>> bottom;
    if (file.bottomKind == 1) {
        for (const TvdRange &range : file.bottomRanges) {
            const auto found = lines.find(range.line);
            if (found == lines.end())
                continue;
            const std::vector<XY> &line = found->second;
            // Point numbers in a range count from 1, may be given backwards and may run past the
            // line. A range 4 to 2 on a line of five points gives from 2 and to 4, hence the
            // segments 2-3 and 3-4.
            const long long from = std::max<long long>(1, std::min(range.from, range.to));
            const long long to =
                std::min<long long>(std::max(range.from, range.to), static_cast<long long>(line.size()));
            for (long long k = from; k < to; ++k)
                bottom.push_back({line[static_cast<std::size_t>(k - 1)], line[static_cast<std::size_t>(k)]});
        }
    } else {
        const auto found = lines.find(file.bottomLine);
        if (found != lines.end() && found->second.size() >= 2) {
            for (std::size_t k = 0; k + 1 < found->second.size(); ++k)
                bottom.push_back({found->second[k], found->second[k + 1]});
        }
    }
    return bottom;
}

// A point inside each face, and the soil of the line under it.
FaceSoils soilsOfFaces(const std::vector<DxfFace> &faces, const std::vector<XY> &points, const Edges &edges,
                       const std::vector<std::pair<XY, XY>> &bottom, const std::map<std::int32_t, TvdSoil> &soils) {
    std::vector<double> vertexXs;
    for (const DxfPoint &p : points)
        vertexXs.push_back(p.first);
    std::sort(vertexXs.begin(), vertexXs.end());
    FaceSoils out;
    std::vector<std::size_t> near;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        std::vector<XY> corners;
        for (int index : faces[f])
            corners.push_back(pointAt(points, index));
        XY sample;
        // The area is tested first, so a face of practically no area is counted as a sliver
        // without looking for a point in it.
        if (!(std::fabs(signedArea(corners)) >= kTol) || !samplePoint(corners, vertexXs, sample)) {
            ++out.slivers;
            continue;
        }
        const double xs = sample.first, ys = sample.second;
        bool found = false;
        double best = 0.0;
        std::int32_t bestLine = 0;
        nearX(edges.index, xs, near);
        for (std::size_t e : near) {
            const XY &a = pointAt(points, edges.ends[e].first), &b = pointAt(points, edges.ends[e].second);
            // Upright edges have no single height under the point. The sample's x is kept off the
            // vertices where possible, so that the ray does not run down a vertical or through a
            // joint.
            if (isVertical(a, b) || !spans(a, b, xs))
                continue;
            const double h = heightAt(a, b, xs);
            if (!(h < ys - kTol))
                continue;
            if (!found || h > best + kTol) {
                found = true;
                best = h;
                bestLine = edges.lines[e];
            } else if (std::fabs(h - best) <= kTol && edges.lines[e] > bestLine) {
                best = h;
                bestLine = edges.lines[e];
            }
        }
        if (!found || bestLine == 0) {
            ++out.noLine;
            continue;
        }
        // Where several bottom segments lie over x, the highest one counts. Where none does, the
        // face is kept, so a bottom that covers part of the model limits that part alone.
        bool hasBottom = false;
        double bottomY = -1e300;
        for (const auto &[a, b] : bottom) {
            if (!isVertical(a, b) && spans(a, b, xs)) {
                hasBottom = true;
                bottomY = std::max(bottomY, heightAt(a, b, xs));
            }
        }
        if (hasBottom && ys < bottomY - kTol)
            continue;
        const auto soil = soils.find(bestLine);
        // Material ids start at 1 (-1 and -2 mean "Custom" and "No soil"): a soil numbered below
        // 1 cannot become a material, so its areas count as having no soil.
        if (soil == soils.end() || bestLine < 1) {
            ++out.soilLess;
            out.soilLessLines.insert(bestLine);
            continue;
        }
        // Tested on the file's own unit weight: a soil without positive weight makes no region and
        // no material, and gives no note.
        if (soil->second.gamma <= 0.0)
            continue;
        out.faces[bestLine].push_back(f);
    }
    return out;
}

void noteLeftOut(const FaceSoils &faceSoils, std::vector<std::string> &notes) {
    if (faceSoils.noLine > 0)
        notes.push_back(std::to_string(faceSoils.noLine) + " area(s) with no line under them; left out");
    if (faceSoils.soilLess > 0) {
        std::string list;
        // The count in the note is of areas, while this list names each line once, in ascending
        // order.
        for (std::int32_t line : faceSoils.soilLessLines)
            list += (list.empty() ? "" : ", ") + std::to_string(line);
        notes.push_back(std::to_string(faceSoils.soilLess) + " area(s) above line(s) " + list +
                        ", which no soil in the file is numbered after; left out");
    }
    if (faceSoils.slivers > 0)
        notes.push_back(std::to_string(faceSoils.slivers) +
                        " sliver(s) of no area between lines drawn on each other; left out");
}

// The outline loops of each soil: the sides of its faces that no face of it shares.
Loops outlineLoops(const FaceSoils &faceSoils, const std::vector<DxfFace> &faces) {
    Loops loops;
    for (const auto &[number, faceList] : faceSoils.faces) {
        // Sides are kept with their direction. Two faces that run the same way round pass a shared
        // side in opposite directions: faces 1-2-3-4 and 2-5-6-3 hold 2 to 3 and 3 to 2, which
        // cancel, leaving the outline 1-2-5-6-3-4. An added vertical between two faces of one soil
        // disappears in this way.
        std::vector<std::pair<int, int>> sides;
        std::set<std::pair<int, int>> present;
        for (std::size_t f : faceList) {
            const DxfFace &face = faces[f];
            for (std::size_t i = 0; i < face.size(); ++i) {
                sides.push_back({face[i], face[(i + 1) % face.size()]});
                present.insert(sides.back());
            }
        }
        std::multiset<std::pair<int, int>> boundary;
        for (const auto &side : sides) {
            if (!present.count({side.second, side.first}))
                boundary.insert(side);
        }
        std::vector<std::vector<int>> &soilLoops = loops[number];
        while (!boundary.empty()) {
            // Starting at the smallest vertex left makes the loops come out the same on each run.
            // The walk takes sides out of the set as it goes, so the outer loop ends even when a
            // chain does not close.
            const int start = boundary.begin()->first;
            std::vector<int> loop;
            int current = start;
            while (true) {
                // INT_MIN makes the search land on the first side leaving this vertex. Where
                // outlines touch at a corner and several sides leave it, the one to the smallest
                // index is followed and the rest stay for a later loop.
                const auto next = boundary.lower_bound({current, INT_MIN});
                if (next == boundary.end() || next->first != current)
                    break;
                loop.push_back(current);
                // Read before the erase, which ends the life of the element.
                const int to = next->second;
                boundary.erase(next);
                current = to;
                if (current == start)
                    break;
            }
            // Fewer than three corners enclose nothing. A hole comes out as a loop of its own,
            // running the opposite way to the outer one.
            if (loop.size() >= 3)
                soilLoops.push_back(std::move(loop));
        }
    }
    return loops;
}

// Added corners (from lineVertices on) that stand straight wherever they stand are dropped; the
// file's stay.
void dropStraightAddedCorners(Loops &loops, int lineVertices, const std::vector<XY> &points) {
    // Judged over the loops of all soils before anything is removed. A corner that is straight for
    // one region may be a real corner of its neighbour, and dropping it from one alone would leave
    // their common boundary with different points.
    std::map<int, bool> straightEverywhere;
    for (const auto &[number, soilLoops] : loops) {
        for (const std::vector<int> &loop : soilLoops) {
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n; ++i) {
                const int v = loop[i];
                if (v < lineVertices)
                    continue;
                const XY &prev = pointAt(points, loop[(i + n - 1) % n]), &next = pointAt(points, loop[(i + 1) % n]);
                const XY &p = pointAt(points, v);
                const double dx = next.first - prev.first, dy = next.second - prev.second;
                const double length = std::hypot(dx, dy);
                // The distance of the corner from the line through its two neighbours. When the
                // neighbours coincide there is no such line, and the corner is kept as the tip of
                // a spike.
                const bool straight =
                    length >= kTol &&
                    std::fabs((p.first - prev.first) * dy - (p.second - prev.second) * dx) / length <= kTol;
                auto found = straightEverywhere.find(v);
                if (found == straightEverywhere.end())
                    straightEverywhere.emplace(v, straight);
                else
                    found->second = found->second && straight;
            }
        }
    }
    for (auto &[number, soilLoops] : loops) {
        std::vector<std::vector<int>> kept;
        for (std::vector<int> &loop : soilLoops) {
            std::vector<int> trimmed;
            for (int v : loop) {
                // Vertices of the file's lines were not entered in the map, so a missing entry
                // means keep.
                const auto found = straightEverywhere.find(v);
                if (found == straightEverywhere.end() || !found->second)
                    trimmed.push_back(v);
            }
            if (trimmed.size() >= 3)
                kept.push_back(std::move(trimmed));
        }
        soilLoops = std::move(kept);
    }
}

// Vertical sides the conversion added, said once for each x (to the millimetre).
void noteAddedVerticals(const Loops &loops, const std::vector<XY> &points, const Edges &edges, const Sides &sides,
                        std::vector<std::string> &notes) {
    // Neighbouring regions share a vertical, and one position can have several pieces, so the note
    // is held back by x in whole millimetres: x = 12.3456 has the key 12346.
    std::set<long long> said;
    std::vector<std::size_t> near;
    for (const auto &[number, soilLoops] : loops) {
        for (const std::vector<int> &loop : soilLoops) {
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const XY &a = pointAt(points, loop[i]), &b = pointAt(points, loop[(i + 1) % loop.size()]);
                const double x = a.first;
                if (!(std::fabs(b.first - a.first) <= kTol) || sides.at(x))
                    continue;
                // Several edges can stand at the same x, one a line of the file and another added.
                // The middle height of the side picks the edge that it lies on.
                const double middle = (a.second + b.second) / 2.0;
                nearX(edges.index, x, near);
                for (std::size_t e : near) {
                    const XY &p = pointAt(points, edges.ends[e].first), &q = pointAt(points, edges.ends[e].second);
                    if (!(std::fabs(p.first - x) <= kTol && std::fabs(q.first - x) <= kTol))
                        continue;
                    if (!(std::min(p.second, q.second) - kTol <= middle &&
                          middle <= std::max(p.second, q.second) + kTol))
                        continue;
                    // Clamped first because rounding a value that does not fit the integer has no
                    // defined result.
                    const long long key = std::llround(std::clamp(x * 1000.0, -9e18, 9e18));
                    // An upright line drawn in the file has its own number and gets no note; only
                    // edges numbered 0 were added here. The first edge found at this height
                    // decides, hence the break that follows.
                    if (edges.lines[e] == 0 && said.insert(key).second)
                        notes.push_back("soil boundary at x = " + f3(x) +
                                        " taken as vertical (no line in the 2.0 file): the line a ray going "
                                        "down meets changes there");
                    break;
                }
            }
        }
    }
}

// The loops of the soils that are water go to the water step; the others' outer loops become the
// candidate regions, and each such soil a material.
std::vector<Candidate> regionCandidates(const Loops &loops, const std::map<std::int32_t, TvdSoil> &soils,
                                        const std::vector<XY> &points, TvdSection &section, RegionStep &out) {
    std::vector<Candidate> candidates;
    for (const auto &[number, soilLoops] : loops) {
        // This lookup cannot fail, since soilsOfFaces lists a face only under a number found in
        // the same map.
        const TvdSoil &soil = soils.at(number);
        // Decided before any material is made: water ends up as a water table or a note, not as a
        // region with a strength.
        if (isWater(soil)) {
            section.waterSoils.push_back(number);
            std::vector<std::vector<XY>> &outlines = out.waterOutlines[number];
            for (const std::vector<int> &loop : soilLoops) {
                outlines.emplace_back();
                for (int v : loop)
                    outlines.back().push_back(pointAt(points, v));
            }
            continue;
        }
        for (const std::vector<int> &loop : soilLoops) {
            std::vector<XY> corners;
            for (int v : loop)
                corners.push_back(pointAt(points, v));
            // The outer loop runs counterclockwise and has a positive area, so a loop of zero or
            // negative area is the edge of a hole. What fills the hole comes from its own soil's
            // loop, which regionOrder places later.
            if (signedArea(corners) <= 0.0) {
                section.notes.push_back("soil " + std::to_string(number) +
                                        " encloses another area (a hole in it): the hole's edge is not a region; "
                                        "check the soil there");
                continue;
            }
            candidates.push_back({number, loop, std::move(corners)});
        }
        // Made once for a soil, however many separate loops it has. The friction angle is taken
        // over as it is, while weight and cohesion go through converted, which can refuse the
        // whole file.
        TvdMaterial material;
        material.id = number;
        material.name = soil.name.empty() ? "Soil " + std::to_string(number) : soil.name;
        material.colour = colourText(soil.colour);
        const std::string soilName = "soil " + std::to_string(number) + "'s ";
        material.unitWeight = converted(soil.gamma, kG, soilName + "unit weight", "t/m3");
        material.c = converted(soil.c, kG, soilName + "cohesion", "t/m2");
        material.phi = soil.phi;
        section.materials.push_back(material);
    }
    return candidates;
}

// The analysis takes the later of two regions that overlap, and an outer loop covers the hole it
// encloses: a region inside another's outer loop must come after it. Otherwise the order of
// ascending soil number stands.
std::vector<std::size_t> regionOrder(const std::vector<Candidate> &candidates) {
    const std::size_t n = candidates.size();
    // after[i] lists the regions that must follow region i, and before[j] counts those that region
    // j still waits for. If soil 1 fills a hole in soil 3, candidates 0 and 1, then after[1] holds
    // 0, before[0] is 1, and the order becomes 1, 0.
    std::vector<std::vector<std::size_t>> after(n);
    std::vector<int> before(n, 0);
    // A point outside a loop's box is inside none of it; the boxes are widened by the rounding of
    // the crossing test's division.
    std::vector<SegmentBox> boxes;
    for (const Candidate &candidate : candidates) {
        // Starts from the first corner, which exists because loops of fewer than three corners
        // were dropped earlier.
        SegmentBox box = SegmentBox::of(candidate.corners.front(), candidate.corners.front());
        for (const XY &p : candidate.corners) {
            box.x0 = std::min(box.x0, p.first);
            box.x1 = std::max(box.x1, p.first);
            box.y0 = std::min(box.y0, p.second);
            box.y1 = std::max(box.y1, p.second);
        }
        boxes.push_back(box);
    }
    // The index works on x alone, so the y of these points is a filler; the boxes' heights are
    // compared in the loop below.
    const XIntervalIndex boxIndex = xRanges(n, [&](std::size_t i) {
        return std::pair(XY{boxes[i].x0, 0.0}, XY{boxes[i].x1, 0.0});
    });
    std::vector<std::size_t> near;
    for (std::size_t j = 0; j < n; ++j) {
        XY inside;
        if (!samplePoint(candidates[j].corners, {}, inside))
            continue;
        const double reach = 1e-9 * (1.0 + std::fabs(inside.first) + std::fabs(inside.second));
        boxIndex.meeting(inside.first - reach, inside.first + reach, near);
        for (std::size_t i : near) {
            if (inside.second < boxes[i].y0 - reach || inside.second > boxes[i].y1 + reach)
                continue;
            // The area test settles the direction. The middle of a region with a hole can fall
            // inside the smaller region that fills the hole, and without the test that would read
            // as the small one enclosing the large.
            if (i != j && strictlyInside(inside, candidates[i].corners) &&
                std::fabs(signedArea(candidates[i].corners)) > std::fabs(signedArea(candidates[j].corners))) {
                after[i].push_back(j);
                ++before[j];
            }
        }
    }
    // The first region, by soil order, with none left to come before it.
    std::set<std::size_t> ready, unplaced;
    // The sets are ordered by candidate index, and candidates were made in ascending soil number,
    // so the first element is the lowest soil free to go next.
    for (std::size_t i = 0; i < n; ++i) {
        unplaced.insert(i);
        if (before[i] == 0)
            ready.insert(i);
    }
    std::vector<std::size_t> order;
    while (!unplaced.empty()) {
        // Containment that goes round: keep the rest in soil order.
        const std::size_t pick = ready.empty() ? *unplaced.begin() : *ready.begin();
        ready.erase(pick);
        unplaced.erase(pick);
        order.push_back(pick);
        // A region taken out of turn may still be waited for by one already placed, so the check
        // on unplaced keeps a region from entering the order twice.
        for (std::size_t j : after[pick])
            if (--before[j] == 0 && unplaced.count(j))
                ready.insert(j);
    }
    return order;
}

// The regions in their order, each corner a section point numbered as first met.
void addRegions(const std::vector<std::size_t> &order, const std::vector<Candidate> &candidates,
                const std::vector<XY> &points, TvdSection &section) {
    // One number for each graph vertex, shared by the regions that meet there. Two neighbours thus
    // refer to the same point, and no gap can open along their boundary.
    std::map<int, std::int32_t> pointIds;
    for (std::size_t index : order) {
        TvdRegion region;
        region.materialId = candidates[index].soil;
        for (int v : candidates[index].loop) {
            auto found = pointIds.find(v);
            if (found == pointIds.end()) {
                // Ids start at 1 and follow the list, so a point's id is its position plus one.
                const auto id = static_cast<std::int32_t>(section.points.size() + 1);
                found = pointIds.emplace(v, id).first;
                section.points.push_back({id, pointAt(points, v).first, pointAt(points, v).second});
            }
            region.pointIds.push_back(found->second);
        }
        section.regions.push_back(std::move(region));
    }
}

// Runs the steps in the one order they allow: segments, break positions, verticals, crossings,
// then the cutting that needs the vertices complete. After cutEdges no vertex may be added, as
// faces, edges and loops refer to them by index.
RegionStep regionsFromLines(const TvdFile &file, const std::map<std::int32_t, TvdSoil> &soils, TvdSection &section) {
    RegionStep out;
    Sides sides;
    const Lines lines = orderedLines(file, sides);
    out.xMin = sides.xMin;
    out.xMax = sides.xMax;
    noteLooseEnds(lines, sides, section.notes);

    LineGraph graph;
    addLineSegments(lines, graph);
    addSideSegments(sides, graph);
    std::vector<XY> crossings;
    const std::vector<double> breaks = breakPositions(lines, sides, graph, crossings);
    const XIntervalIndex baseIndex = xRanges(graph.baseSegments, [&](std::size_t i) {
        return std::pair(graph.at(graph.segments[i].a), graph.at(graph.segments[i].b));
    });
    const std::vector<std::size_t> verticals = addVerticals(breaks, baseIndex, graph);
    addCrossingVertices(crossings, verticals, baseIndex, graph);
    const Edges edges = cutEdges(graph);

    std::vector<DxfPoint> points = graph.vertices.points;
    const std::vector<DxfFace> faces = dxfAssembleFaces(points, edges.ends, 1e-6);
    const FaceSoils faceSoils = soilsOfFaces(faces, points, edges, bottomSegments(file, lines), soils);
    noteLeftOut(faceSoils, section.notes);

    Loops loops = outlineLoops(faceSoils, faces);
    // Has to come before the notes and the candidates, so that both see the corners the regions
    // will really have.
    dropStraightAddedCorners(loops, graph.lineVertices, points);
    noteAddedVerticals(loops, points, edges, sides, section.notes);
    const std::vector<Candidate> candidates = regionCandidates(loops, soils, points, section, out);
    addRegions(regionOrder(candidates), candidates, points, section);
    return out;
}

// The height of the highest region side spanning x, when one does.
bool groundAt(const TvdSection &section, double x, double &ground) {
    std::map<std::int32_t, XY> points;
    for (const TvdSection::Point &p : section.points)
        points[p.id] = {p.x, p.y};
    bool found = false;
    for (const TvdRegion &region : section.regions) {
        const std::size_t n = region.pointIds.size();
        for (std::size_t i = 0; i < n; ++i) {
            const XY &a = points[region.pointIds[i]], &b = points[region.pointIds[(i + 1) % n]];
            if (std::fabs(b.first - a.first) < kTol || !spans(a, b, x))
                continue;
            const double h = heightAt(a, b, x);
            if (!found || h > ground)
                ground = h;
            found = true;
        }
    }
    return found;
}

// Fills in the rest of the section and relies on the regions, materials and water soils already
// being there. The steps depend on one another: the water line comes before the water soils that
// are compared with it, and ru comes after both because it removes the water table they made.
void waterLoadsAndSettings(const TvdFile &file, const std::map<std::int32_t, TvdSoil> &soils, const RegionStep &regions,
                           TvdSection &section) {
    std::vector<std::string> &notes = section.notes;

    // 1. Unit weight of water.
    section.gammaW = converted(file.waterUnitWeight, kWaterPerTonne, "the unit weight of water", "t/m3");
    if (std::fabs(file.waterUnitWeight - 1.0) > 1e-9)
        notes.push_back("the unit weight of water in the file is " + f3(file.waterUnitWeight) + " t/m3; imported as " +
                        f3(section.gammaW) + " kN/m3 (" + f3(file.waterUnitWeight) + " x 9.807)");

    // 2. Water line.
    const bool fromWaterLine = file.poreWaterMode == 1 && file.waterLine.size() >= 2;
    // The file's own water line takes precedence; water soils are then merely checked against it.
    if (fromWaterLine)
        section.waterTable = file.waterLine;

    // 3. Soils entered as water.
    for (std::int32_t number : section.waterSoils) {
        const auto found = regions.waterOutlines.find(number);
        bool hasTop = false;
        double top = -1e300;
        if (found != regions.waterOutlines.end()) {
            for (const auto &outline : found->second) {
                for (const XY &p : outline) {
                    top = std::max(top, p.second);
                    hasTop = true;
                }
            }
        }
        const TvdSoil &soil = soils.at(number);
        std::string label = "soil " + std::to_string(number);
        if (!soil.name.empty())
            label += " \"" + soil.name + "\"";
        label += " is water entered as a soil (gamma 1 t/m3, c 0, phi 0)";
        if (fromWaterLine) {
            // The largest height difference between the corners at the water's top level and the
            // water line over them. A top at 12.00 with the line at 11.95 gives 0.05, which is
            // over the 0.01 limit and is reported; lower corners lie on the bed and are not
            // compared.
            double deviation = 0.0;
            if (hasTop) {
                for (const auto &outline : found->second) {
                    for (const XY &p : outline) {
                        if (!(std::fabs(p.second - top) <= kTol))
                            continue;
                        for (std::size_t i = 0; i + 1 < section.waterTable.size(); ++i) {
                            const XY &a = section.waterTable[i], &b = section.waterTable[i + 1];
                            if (!(std::fabs(b.first - a.first) >= kTol) || !spans(a, b, p.first))
                                continue;
                            deviation = std::max(deviation, std::fabs(heightAt(a, b, p.first) - p.second));
                        }
                    }
                }
            }
            std::string note = label + ": not a region or a material. The water above the ground comes from the "
                                       "file's water line";
            if (deviation > 0.01)
                note += "; the water area's top differs from that line by up to " + f3(deviation) +
                        " m (not changed, check it)";
            notes.push_back(note);
        } else if (hasTop) {
            // Two points at the same height, from side to side, so the table covers the whole
            // model and not just the width of the water area.
            section.waterTable = {{regions.xMin, top}, {regions.xMax, top}};
            notes.push_back(label + ": not a region or a material. A horizontal water table is made at its top, y " +
                            f3(top) +
                            ", across the model. Tarvelo 2.0 counted only the weight of that water; this program "
                            "also has its pore pressure in the soil below that level");
        }
    }

    // 4. Strip loads become live loads on the ground.
    if (file.stripLoadsOn != 0 && !file.stripLoads.empty()) {
        for (const TvdStripLoad &load : file.stripLoads) {
            // The ends may come in either order, but a live load runs from the smaller x to the
            // larger. A q of 2 t/m2 becomes 19.6133 kPa.
            TvdSection::LiveLoad live{std::min(load.x1, load.x2), std::max(load.x1, load.x2),
                                      converted(load.q, kG, "a strip load's q", "t/m2")};
            section.liveLoads.push_back(live);
            // The larger of the two ends' distances from the ground, each measured with the file's
            // own pair of x and y. An end with no region under it is not compared, and with
            // neither end over a region there is no note.
            double ground = 0.0, off = 0.0;
            bool any = false;
            if (groundAt(section, load.x1, ground)) {
                off = std::fabs(ground - load.y1);
                any = true;
            }
            if (groundAt(section, load.x2, ground)) {
                off = std::max(off, std::fabs(ground - load.y2));
                any = true;
            }
            if (any && off > 0.01)
                notes.push_back("strip load x " + f3(live.xStart) + " to " + f3(live.xEnd) + " (" + f3(load.q) +
                                " t/m2): its ends are " + f3(off) +
                                " m off the ground in the file; a live load here acts on the ground");
        }
        notes.push_back(std::to_string(file.stripLoads.size()) +
                        " strip load(s) imported as live load(s), q in kPa = t/m2 x 9.80665");
    } else if (file.stripLoadsOn == 0 && !file.stripLoads.empty()) {
        notes.push_back(std::to_string(file.stripLoads.size()) +
                        " strip load(s) in the file, switched off there: not imported");
    }

    // 5. Line loads: this program has none.
    for (const TvdLineLoad &load : file.lineLoads) {
        std::string note = "line load " + f3(load.q) + " t/m at (" + f3(load.x) + ", " + f3(load.y) + "), angle " +
                           f3(load.angle) + " degrees: not imported (this program has no line load)";
        if (file.lineLoadsOn == 0)
            note += "; off in the file";
        notes.push_back(note);
    }

    // 6. Seismic coefficients.
    if (file.seismicOn != 0) {
        // Zero coefficients leave the section's seismic switch alone; the file's switch by itself
        // has no effect on the result.
        if (file.kh != 0.0 || file.kv != 0.0) {
            section.seismicOn = true;
            section.kh = file.kh;
            section.kv = file.kv;
            notes.push_back("seismic kh " + f3(file.kh) + ", kv " + f3(file.kv) +
                            " imported as they are (in both programs kv is positive downward and kh acts out of the "
                            "slope)");
        } else {
            notes.push_back("seismic is switched on in the file with kh 0 and kv 0: nothing to import");
        }
    } else if (file.kh != 0.0 || file.kv != 0.0) {
        notes.push_back("seismic kh " + f3(file.kh) + ", kv " + f3(file.kv) +
                        " in the file, switched off there: not imported");
    }

    // 7. Tension crack.
    if (file.crackOn != 0) {
        if (file.crackLine.size() >= 2) {
            section.crackLine = file.crackLine;
            // Sorted by x, then by y, so the line runs from left to right whichever way it was
            // drawn.
            std::sort(section.crackLine.begin(), section.crackLine.end());
            // Per cent to a fraction held between 0 and 1: 40 becomes 0.4 and 150 becomes 1. The
            // note quotes the figure from the file.
            section.crackWaterFraction = std::clamp(file.crackFillPercent / 100.0, 0.0, 1.0);
            notes.push_back("the tension crack imported: its line and the crack " + f3(file.crackFillPercent) +
                            " % filled with water");
            if (file.crackFillPercent > 0.0 && std::fabs(file.crackUnitWeight - file.waterUnitWeight) > 1e-9)
                notes.push_back("the unit weight in the crack is " + f3(file.crackUnitWeight) +
                                " t/m3 in the file; this program fills the crack with water of the project's unit "
                                "weight (" +
                                f3(section.gammaW) + " kN/m3)");
        } else {
            notes.push_back("the tension crack is switched on in the file with fewer than two points: not imported");
        }
    }

    // 8. ru.
    if (file.poreWaterMode == 2) {
        // Set in both modes, so the average is there as well when the values by soil are used.
        section.ru = file.ruAverage;
        // Values by soil need both the mode and at least one value; otherwise the average applies
        // to the whole section.
        if (file.ruMode != 1 || file.ruValues.empty()) {
            section.poreMode = 1;
            notes.push_back("pore pressure by ru: the average ru " + f3(section.ru));
        } else {
            section.poreMode = 2;
            for (const auto &[number, value] : file.ruValues) {
                // A soil may have no material because it is water, has no weight or was given no
                // area. The number is copied into the capture by name because a lambda in C++17
                // cannot capture a structured binding directly.
                const bool made = std::any_of(section.materials.begin(), section.materials.end(),
                                              [number = number](const TvdMaterial &m) { return m.id == number; });
                if (made)
                    section.ruByMaterial.push_back({number, value});
                else
                    notes.push_back("ru " + f3(value) + " of line " + std::to_string(number) +
                                    ": no material is made from that soil, so it is not used");
            }
            notes.push_back("ru by soil layer: the ru of line i is the ru of soil i, the soil above it");
        }
        // Clears the table whether it came from the file's water line or from a water soil. The
        // notes written for those stay in the list, and this later one says what became of the
        // table.
        if (!section.waterTable.empty()) {
            section.waterTable.clear();
            notes.push_back("with ru in the file, the water area is not made a water table (this program takes ru "
                            "or a water table, not both)");
        }
    }

    // 9. Anchors: not imported.
    for (const TvdAnchor &anchor : file.anchors)
        notes.push_back("anchor " + f3(anchor.force) + " t from (" + f3(anchor.x1) + ", " + f3(anchor.y1) + ") to (" +
                        f3(anchor.x2) + ", " + f3(anchor.y2) + "), bonded length " + f3(anchor.bondedLength) +
                        " m: not imported");

    // 10. Analysis settings.
    if (file.minDepth >= 0.0)
        section.minDepth = file.minDepth;
    notes.push_back("Search settings were not imported (except the minimum depth): this program's defaults are used.");

    // 11. What else was not imported.
    std::vector<std::string> missing;
    if (file.anisotropicSoilCount > 0)
        missing.push_back(std::to_string(file.anisotropicSoilCount) + " anisotropic soil(s)");
    if (file.advancedSoilCount > 0)
        missing.push_back(std::to_string(file.advancedSoilCount) + " advanced soil propert(ies)");
    if (file.nonCircularPointCount > 0)
        missing.push_back("the non-circular slip surface");
    if (!missing.empty()) {
        std::string note = "not imported: ";
        for (std::size_t i = 0; i < missing.size(); ++i)
            note += (i ? "; " : "") + missing[i];
        notes.push_back(note);
    }

    // 12-14. Strength model, theory, units.
    if (file.strengthModel != 0)
        notes.push_back("the strength model in the file is not Mohr-Coulomb; imported as Mohr-Coulomb");
    if (file.theory != 1)
        notes.push_back("the file's analysis is not circular (theory " + std::to_string(file.theory) + ")");
    notes.push_back(
        "units: c and unit weights from tonnes x 9.80665 (kPa, kN/m3); the unit weight of water 9.807 kN/m3");
}

} // namespace

// The entry point. It throws std::runtime_error for a file without points, with too many points,
// or with a value that converted refuses; lesser problems are written to the section's notes and
// the import goes on.
TvdSection tvdToSection(const TvdFile &file) {
    if (file.points.empty())
        throw std::runtime_error("The file has no geometry.");
    // Checked before any geometry is built, because the graph work grows with the number of
    // points.
    if (file.points.size() > kTvdMaxLinePoints)
        throw std::runtime_error("The file has " + std::to_string(file.points.size()) +
                                 " points on its soil lines; at most " + std::to_string(kTvdMaxLinePoints) +
                                 " are converted.");
    std::map<std::int32_t, TvdSoil> soils;
    // If two soils have the same number, the later one in the file replaces the earlier.
    for (const TvdSoil &soil : file.soils)
        soils[soil.no] = soil;
    TvdSection section;
    // The regions have to come first: the next step reads the ground from them, looks up materials
    // for ru, and takes its list of water soils from the section.
    const RegionStep regions = regionsFromLines(file, soils, section);
    waterLoadsAndSettings(file, soils, regions, section);
    return section;
}

} // namespace tarvelo
