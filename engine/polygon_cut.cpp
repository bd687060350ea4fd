#include "engine/polygon_cut.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>

namespace slope_stability {

namespace {

constexpr double kParallel = 1e-12;  // cross products and areas below this are zero
constexpr double kParamSlack = 1e-9; // segment parameters may overshoot their ends by this
constexpr double kSamePoint = 1e-7;  // points this close coincide; a point this close to an edge lies on it

bool finite_point(const PolygonPoint &point) {
    return std::isfinite(point.first) && std::isfinite(point.second);
}

struct Contact {
    double key = 0.0; // cut segment index plus the parameter along it
    PolygonPoint point;
};

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

bool same_point(const PolygonPoint &a, const PolygonPoint &b) {
    return std::fabs(a.first - b.first) <= kSamePoint && std::fabs(a.second - b.second) <= kSamePoint;
}

double signed_area(const Polygon &polygon) {
    double twice = 0.0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PolygonPoint &a = polygon[i];
        const PolygonPoint &b = polygon[(i + 1) % n];
        twice += a.first * b.second - b.first * a.second;
    }
    return 0.5 * twice;
}

// Even-odd ray rule; points exactly on an edge may fall either way.
bool contains(const Polygon &polygon, const PolygonPoint &point) {
    const double x = point.first;
    const double y = point.second;
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xc = polygon[i].first, yc = polygon[i].second;
        const double xp = polygon[j].first, yp = polygon[j].second;
        if ((y < yc) != (y < yp) && x < (xp - xc) * (y - yc) / (yp - yc) + xc)
            inside = !inside;
    }
    return inside;
}

double clamp01(double t) {
    return std::min(1.0, std::max(0.0, t));
}

bool in_slack_range(double t) {
    return t >= -kParamSlack && t <= 1.0 + kParamSlack;
}

// Where segment a0-a1 meets the line through b0-b1: t along a, u along b, and the point at t.
struct SegmentMeeting {
    double t = 0.0;
    double u = 0.0;
    PolygonPoint point;
};

// None for (nearly) parallel segments; the parameters are not limited to the segments.
std::optional<SegmentMeeting> segment_meeting(const PolygonPoint &a0, const PolygonPoint &a1, const PolygonPoint &b0,
                                              const PolygonPoint &b1) {
    const double rx = a1.first - a0.first, ry = a1.second - a0.second;
    const double sx = b1.first - b0.first, sy = b1.second - b0.second;
    const double den = cross(rx, ry, sx, sy);
    if (std::fabs(den) < kParallel)
        return std::nullopt;
    const double qx = b0.first - a0.first, qy = b0.second - a0.second;
    const double t = cross(qx, qy, sx, sy) / den;
    const double u = cross(qx, qy, rx, ry) / den;
    return SegmentMeeting{t, u, {a0.first + t * rx, a0.second + t * ry}};
}

std::vector<Contact> find_contacts(const Polygon &p, const std::vector<PolygonPoint> &cut) {
    std::vector<Contact> contacts;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i + 1 < cut.size(); ++i) {
        const PolygonPoint &c0 = cut[i];
        const PolygonPoint &c1 = cut[i + 1];
        const double rx = c1.first - c0.first, ry = c1.second - c0.second;
        const double base = static_cast<double>(i);
        for (std::size_t k = 0; k < n; ++k) {
            const auto m = segment_meeting(c0, c1, p[k], p[(k + 1) % n]);
            if (!m || !in_slack_range(m->t) || !in_slack_range(m->u))
                continue;
            contacts.push_back({base + clamp01(m->t), m->point});
        }
        const double rr = rx * rx + ry * ry;
        for (const PolygonPoint &v : p) {
            if (distance_to_segment(v, c0, c1) > kSamePoint)
                continue;
            const double t = rr > 0.0 ? ((v.first - c0.first) * rx + (v.second - c0.second) * ry) / rr : 0.0;
            contacts.push_back({base + clamp01(t), v});
        }
        if (on_boundary(c0, p))
            contacts.push_back({base, c0});
        if (on_boundary(c1, p))
            contacts.push_back({base + 1.0, c1});
    }
    return contacts;
}

// Makes point a vertex of piece unless it already is one; it goes after the first vertex
// whose outgoing edge passes within tolerance of it.
void insert_as_vertex(Polygon &piece, const PolygonPoint &point) {
    for (const PolygonPoint &v : piece)
        if (same_point(v, point))
            return;
    const std::size_t n = piece.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (distance_to_segment(point, piece[k], piece[(k + 1) % n]) <= kSamePoint) {
            piece.insert(piece.begin() + static_cast<std::ptrdiff_t>(k + 1), point);
            return;
        }
    }
}

long vertex_index(const Polygon &piece, const PolygonPoint &point) {
    for (std::size_t k = 0; k < piece.size(); ++k)
        if (same_point(piece[k], point))
            return static_cast<long>(k);
    return -1;
}

// Vertices of piece from index `from` forward to index `to`, both included, wrapping.
Polygon walk(const Polygon &piece, std::size_t from, std::size_t to) {
    Polygon out;
    const std::size_t n = piece.size();
    for (std::size_t k = from;; k = (k + 1) % n) {
        out.push_back(piece[k]);
        if (k == to)
            break;
    }
    return out;
}

// Cuts pieces[index] along chord: the first half replaces it, the second is appended. A chord
// that would not give two pieces of some area leaves the list untouched.
void cut_piece(std::vector<Polygon> &pieces, std::size_t index, const Polygon &chord) {
    Polygon piece = pieces[index];
    const PolygonPoint &start = chord.front();
    const PolygonPoint &end = chord.back();
    insert_as_vertex(piece, start);
    insert_as_vertex(piece, end);
    const long f = vertex_index(piece, start);
    const long t = vertex_index(piece, end);
    if (f < 0 || t < 0 || f == t)
        return;

    Polygon a = walk(piece, static_cast<std::size_t>(f), static_cast<std::size_t>(t));
    Polygon b = walk(piece, static_cast<std::size_t>(t), static_cast<std::size_t>(f));
    for (std::size_t k = chord.size() - 1; k-- > 1;)
        a.push_back(chord[k]);
    for (std::size_t k = 1; k + 1 < chord.size(); ++k)
        b.push_back(chord[k]);
    if (std::fabs(signed_area(a)) < kParallel || std::fabs(signed_area(b)) < kParallel)
        return;
    pieces[index] = std::move(a);
    pieces.push_back(std::move(b));
}

// One outline's vertex list with the crossings inserted, for the subtraction trace.
struct TraceNode {
    PolygonPoint point;
    long crossing = -1; // index into the crossing list, -1 for an ordinary vertex
};

struct Crossing {
    std::size_t subject_edge = 0;
    double subject_t = 0.0;
    std::size_t clip_edge = 0;
    double clip_t = 0.0;
    PolygonPoint point;
};

std::vector<TraceNode> with_crossings(const Polygon &outline, const std::vector<Crossing> &crossings, bool subject) {
    std::vector<TraceNode> nodes;
    for (std::size_t k = 0; k < outline.size(); ++k) {
        nodes.push_back({outline[k], -1});
        std::vector<long> here;
        for (std::size_t c = 0; c < crossings.size(); ++c)
            if ((subject ? crossings[c].subject_edge : crossings[c].clip_edge) == k)
                here.push_back(static_cast<long>(c));
        std::stable_sort(here.begin(), here.end(), [&](long l, long r) {
            return subject ? crossings[l].subject_t < crossings[r].subject_t
                           : crossings[l].clip_t < crossings[r].clip_t;
        });
        for (long c : here)
            nodes.push_back({crossings[c].point, c});
    }
    return nodes;
}

// Marks each crossing of an outline entering (true) or leaving (false) the other outline,
// alternating from the state of the outline's first vertex.
std::vector<char> entering_flags(const std::vector<TraceNode> &nodes, bool first_inside, std::size_t count) {
    std::vector<char> entering(count, 0);
    bool inside = first_inside;
    for (const TraceNode &node : nodes) {
        if (node.crossing < 0)
            continue;
        entering[static_cast<std::size_t>(node.crossing)] = inside ? 0 : 1;
        inside = !inside;
    }
    return entering;
}

void push_distinct(Polygon &out, const PolygonPoint &point) {
    if (out.empty() || !same_point(out.back(), point))
        out.push_back(point);
}

} // namespace

Polygon ensure_ccw(const Polygon &polygon) {
    Polygon out = polygon;
    if (signed_area(out) < 0.0)
        std::reverse(out.begin(), out.end());
    return out;
}

double distance_to_segment(const PolygonPoint &point, const PolygonPoint &a, const PolygonPoint &b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    if (len2 > 0.0)
        t = clamp01(((point.first - a.first) * dx + (point.second - a.second) * dy) / len2);
    return std::hypot(point.first - (a.first + t * dx), point.second - (a.second + t * dy));
}

bool on_boundary(const PolygonPoint &point, const Polygon &polygon) {
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k)
        if (distance_to_segment(point, polygon[k], polygon[(k + 1) % n]) <= kSamePoint)
            return true;
    return false;
}

std::vector<Polygon> split_polygon_by_line(const Polygon &polygon, const std::vector<PolygonPoint> &cut_line) {
    if (polygon.size() < 3)
        throw std::invalid_argument("split_polygon_by_line: polygon needs at least 3 points.");
    if (cut_line.size() < 2)
        throw std::invalid_argument("split_polygon_by_line: cutLine needs at least 2 points.");
    if (!std::all_of(polygon.begin(), polygon.end(), finite_point) ||
        !std::all_of(cut_line.begin(), cut_line.end(), finite_point))
        throw std::invalid_argument(
            "split_polygon_by_line: a point of the polygon or of cutLine is not a pair of finite numbers.");
    auto zero_length = [](const PolygonPoint &a, const PolygonPoint &b) {
        return std::fabs(b.first - a.first) < kParallel && std::fabs(b.second - a.second) < kParallel;
    };
    const std::size_t m = cut_line.size();
    if (zero_length(cut_line[0], cut_line[1]) || zero_length(cut_line[m - 2], cut_line[m - 1]))
        throw std::invalid_argument("split_polygon_by_line: cutLine has a zero-length segment at one end.");

    const Polygon p = ensure_ccw(polygon);
    std::vector<Contact> contacts = find_contacts(p, cut_line);
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const Contact &a, const Contact &b) { return a.key < b.key; });

    // Snapping to existing vertices keeps a cut through a corner from adding a near-duplicate point.
    std::vector<Contact> kept;
    for (Contact c : contacts) {
        for (const PolygonPoint &v : p) {
            if (same_point(v, c.point)) {
                c.point = v;
                break;
            }
        }
        if (kept.empty() || !same_point(kept.back().point, c.point))
            kept.push_back(c);
    }
    if (kept.size() < 2)
        return {polygon};

    std::vector<Polygon> pieces{p};
    for (std::size_t c = 0; c + 1 < kept.size(); ++c) {
        const Contact &a = kept[c];
        const Contact &b = kept[c + 1];
        Polygon chord{a.point};
        for (std::size_t j = static_cast<std::size_t>(std::floor(a.key)) + 1; j < m && static_cast<double>(j) < b.key;
             ++j) {
            if (!same_point(chord.back(), cut_line[j]))
                chord.push_back(cut_line[j]);
        }
        chord.push_back(b.point);

        const PolygonPoint probe{(chord[0].first + chord[1].first) / 2.0, (chord[0].second + chord[1].second) / 2.0};
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (!on_boundary(probe, pieces[k]) && contains(pieces[k], probe)) {
                cut_piece(pieces, k, chord);
                break;
            }
        }
    }
    if (pieces.size() > 1)
        return pieces;
    return {polygon};
}

std::vector<Polygon> subtract_polygon(const Polygon &subject_in, const Polygon &clip_in) {
    if (subject_in.size() < 3 || clip_in.size() < 3)
        throw std::invalid_argument("subtract_polygon: both subject and clip need at least 3 points.");
    if (!std::all_of(subject_in.begin(), subject_in.end(), finite_point) ||
        !std::all_of(clip_in.begin(), clip_in.end(), finite_point))
        throw std::invalid_argument("subtract_polygon: a point of subject or clip is not a pair of finite numbers.");
    const Polygon subject = ensure_ccw(subject_in);
    const Polygon clip = ensure_ccw(clip_in);

    // A crossing at an edge's very start belongs to the previous edge, so each is found once.
    std::vector<Crossing> crossings;
    const std::size_t ns = subject.size(), nc = clip.size();
    for (std::size_t i = 0; i < ns; ++i) {
        for (std::size_t j = 0; j < nc; ++j) {
            const auto m = segment_meeting(subject[i], subject[(i + 1) % ns], clip[j], clip[(j + 1) % nc]);
            if (!m || !in_slack_range(m->t) || !in_slack_range(m->u) || m->t < kParamSlack || m->u < kParamSlack)
                continue;
            crossings.push_back({i, m->t, j, m->u, m->point});
        }
    }

    if (crossings.empty()) {
        if (contains(clip, subject.front()))
            return {};
        if (contains(subject, clip.front()))
            throw std::invalid_argument(
                "subtract_polygon: clip is fully enclosed inside subject with no boundary contact; this would require "
                "representing subject as a polygon with a hole, which this application's Region model (a single "
                "simple closed point loop) cannot express. Real excavation cuts should originate at the ground "
                "surface / a region's own boundary.");
        return {subject_in};
    }

    const std::vector<TraceNode> s_nodes = with_crossings(subject, crossings, true);
    const std::vector<TraceNode> c_nodes = with_crossings(clip, crossings, false);
    const std::vector<char> s_entering = entering_flags(s_nodes, contains(clip, subject.front()), crossings.size());

    // Where each crossing sits in each node list.
    std::vector<std::size_t> s_pos(crossings.size()), c_pos(crossings.size());
    for (std::size_t k = 0; k < s_nodes.size(); ++k)
        if (s_nodes[k].crossing >= 0)
            s_pos[static_cast<std::size_t>(s_nodes[k].crossing)] = k;
    for (std::size_t k = 0; k < c_nodes.size(); ++k)
        if (c_nodes[k].crossing >= 0)
            c_pos[static_cast<std::size_t>(c_nodes[k].crossing)] = k;

    // Subject minus clip: forward along the subject where it runs outside the clip, backward
    // along the clip where it runs inside the subject; each trace starts where the subject leaves.
    std::vector<char> visited(crossings.size(), 0);
    const std::size_t step_limit = 4 * (ns + nc + 2 * crossings.size() + 4);
    std::vector<Polygon> result;
    for (std::size_t start = 0; start < crossings.size(); ++start) {
        if (visited[start] || s_entering[start])
            continue;
        Polygon trace;
        bool on_subject = true;
        std::size_t crossing = start;
        std::size_t steps = 0;
        do {
            visited[crossing] = 1;
            const std::vector<TraceNode> &nodes = on_subject ? s_nodes : c_nodes;
            const std::size_t count = nodes.size();
            std::size_t k = on_subject ? s_pos[crossing] : c_pos[crossing];
            push_distinct(trace, nodes[k].point);
            for (;;) {
                k = on_subject ? (k + 1) % count : (k + count - 1) % count;
                if (++steps > step_limit)
                    throw std::runtime_error(
                        "subtract_polygon: internal trace failed to terminate, likely a degenerate "
                        "(tangential/collinear) contact between subject and clip; see polygon_cut's degenerate-case "
                        "caveat.");
                if (nodes[k].crossing >= 0)
                    break;
                push_distinct(trace, nodes[k].point);
            }
            crossing = static_cast<std::size_t>(nodes[k].crossing);
            visited[crossing] = 1;
            on_subject = !on_subject;
        } while (!(on_subject && crossing == start));
        if (trace.size() > 1 && same_point(trace.front(), trace.back()))
            trace.pop_back();
        if (trace.size() >= 3 && std::fabs(signed_area(trace)) >= kParallel)
            result.push_back(std::move(trace));
    }
    return result;
}

} // namespace slope_stability
