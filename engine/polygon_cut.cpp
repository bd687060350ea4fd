#include "engine/polygon_cut.h"

#include "engine/core.h"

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

bool same_point(const PolygonPoint &a, const PolygonPoint &b) {
    return within_reach(a, b, kSamePoint);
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
    const double den = cross(XY{rx, ry}, XY{sx, sy});
    if (std::fabs(den) < kParallel)
        return std::nullopt;
    const double qx = b0.first - a0.first, qy = b0.second - a0.second;
    const double t = cross(XY{qx, qy}, XY{sx, sy}) / den;
    const double u = cross(XY{qx, qy}, XY{rx, ry}) / den;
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

// The line with points that coincide with the one before dropped: a zero-length segment in the
// middle of a line cuts nothing.
Polygon without_repeats(const std::vector<PolygonPoint> &line) {
    Polygon out;
    for (const PolygonPoint &p : line)
        if (out.empty() || !same_point(out.back(), p))
            out.push_back(p);
    return out;
}

// The same for an outline, whose last point may also repeat its first.
Polygon outline_without_repeats(const Polygon &outline) {
    Polygon out = without_repeats(outline);
    while (out.size() > 1 && same_point(out.back(), out.front()))
        out.pop_back();
    return out;
}

// The line crosses, touches or runs back along itself. Its pieces would then overlap or leave a
// cut unmade, so such a line is refused before anything is cut.
bool touches_itself(const Polygon &line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const PolygonPoint &a = line[i], &b = line[i + 1];
        for (std::size_t j = i + 1; j + 1 < line.size(); ++j) {
            const PolygonPoint &c = line[j], &d = line[j + 1];
            if (j == i + 1) {
                // Neighbours share b; they touch elsewhere only when one turns back along the other.
                if (distance_to_segment(a, c, d) <= kSamePoint || distance_to_segment(d, a, b) <= kSamePoint)
                    return true;
                continue;
            }
            if (segments_cross(a, b, c, d) || distance_to_segment(a, c, d) <= kSamePoint ||
                distance_to_segment(b, c, d) <= kSamePoint || distance_to_segment(c, a, b) <= kSamePoint ||
                distance_to_segment(d, a, b) <= kSamePoint)
                return true;
        }
    }
    return false;
}

// Subtraction works on the overlay of the two outlines: each is cut at every point where it
// meets the other (crossings, corners on edges, the ends of stretches they share), and points
// within kSamePoint of each other become one node. Every piece of either outline between two
// nodes is then wholly inside, wholly outside, or shared with the other outline, so touching
// edges, shared corners and collinear runs need no special cases.
struct Overlay {
    std::vector<PolygonPoint> nodes;
    std::vector<std::size_t> subject; // node indices around the subject, counter-clockwise
    std::vector<std::size_t> clip;    // the same around the clip
    bool meet = false;                // the outlines meet somewhere
};

std::size_t node_at(std::vector<PolygonPoint> &nodes, const PolygonPoint &point) {
    for (std::size_t k = 0; k < nodes.size(); ++k)
        if (same_point(nodes[k], point))
            return k;
    nodes.push_back(point);
    return nodes.size() - 1;
}

// The outline's node ring: each corner followed by the nodes found on its outgoing edge, in
// order along it, without repeats.
std::vector<std::size_t> node_ring(const std::vector<PolygonPoint> &nodes, const std::vector<std::size_t> &corners,
                                   std::vector<std::vector<std::size_t>> on_edge) {
    std::vector<std::size_t> ring;
    const std::size_t n = corners.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t from = corners[k], to = corners[(k + 1) % n];
        const PolygonPoint &a = nodes[from];
        const PolygonPoint &b = nodes[to];
        const double dx = b.first - a.first, dy = b.second - a.second;
        const auto along = [&](std::size_t node) {
            return (nodes[node].first - a.first) * dx + (nodes[node].second - a.second) * dy;
        };
        std::vector<std::size_t> &inner = on_edge[k];
        inner.erase(std::remove_if(inner.begin(), inner.end(), [&](std::size_t v) { return v == from || v == to; }),
                    inner.end());
        std::sort(inner.begin(), inner.end(), [&](std::size_t l, std::size_t r) {
            const double al = along(l), ar = along(r);
            return al < ar || (al == ar && l < r);
        });
        ring.push_back(from);
        for (std::size_t v : inner)
            if (ring.back() != v)
                ring.push_back(v);
    }
    while (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    return ring;
}

Overlay overlay(const Polygon &subject, const Polygon &clip) {
    Overlay o;
    const std::size_t ns = subject.size(), nc = clip.size();
    std::vector<std::size_t> s_corner(ns), c_corner(nc);
    for (std::size_t i = 0; i < ns; ++i) {
        o.nodes.push_back(subject[i]);
        s_corner[i] = i;
    }
    for (std::size_t j = 0; j < nc; ++j)
        c_corner[j] = node_at(o.nodes, clip[j]);
    for (std::size_t j = 0; j < nc; ++j)
        if (c_corner[j] < ns)
            o.meet = true;

    std::vector<std::vector<std::size_t>> s_on(ns), c_on(nc);
    for (std::size_t i = 0; i < ns; ++i) {
        const std::size_t i1 = (i + 1) % ns;
        const PolygonPoint &a = subject[i], &b = subject[i1];
        for (std::size_t j = 0; j < nc; ++j) {
            const std::size_t j1 = (j + 1) % nc;
            const PolygonPoint &c = clip[j], &d = clip[j1];
            std::size_t found[5];
            std::size_t count = 0;
            const auto m = segment_meeting(a, b, c, d);
            if (m && in_slack_range(m->t) && in_slack_range(m->u)) {
                const double t = clamp01(m->t);
                found[count++] =
                    node_at(o.nodes, {a.first + t * (b.first - a.first), a.second + t * (b.second - a.second)});
            }
            if (distance_to_segment(c, a, b) <= kSamePoint)
                found[count++] = c_corner[j];
            if (distance_to_segment(d, a, b) <= kSamePoint)
                found[count++] = c_corner[j1];
            if (distance_to_segment(a, c, d) <= kSamePoint)
                found[count++] = s_corner[i];
            if (distance_to_segment(b, c, d) <= kSamePoint)
                found[count++] = s_corner[i1];
            for (std::size_t k = 0; k < count; ++k) {
                s_on[i].push_back(found[k]);
                c_on[j].push_back(found[k]);
            }
            o.meet = o.meet || count > 0;
        }
    }
    o.subject = node_ring(o.nodes, s_corner, std::move(s_on));
    o.clip = node_ring(o.nodes, c_corner, std::move(c_on));
    return o;
}

enum class Side { inside, outside, same, opposite };

Polygon ring_polygon(const Overlay &o, const std::vector<std::size_t> &ring) {
    Polygon polygon;
    polygon.reserve(ring.size());
    for (std::size_t v : ring)
        polygon.push_back(o.nodes[v]);
    return polygon;
}

// Where each piece of `ring` (from ring[k] to the next node) lies against the other outline: a
// piece between the same two nodes as a piece of the other runs along it, the same way or the
// opposite way; any other piece is inside or outside as its midpoint is.
std::vector<Side> sides(const Overlay &o, const std::vector<std::size_t> &ring, const std::vector<std::size_t> &other) {
    const Polygon other_polygon = ring_polygon(o, other);
    const std::size_t n = ring.size(), m = other.size();
    std::vector<Side> result(n, Side::outside);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t from = ring[k], to = ring[(k + 1) % n];
        bool shared = false;
        for (std::size_t j = 0; j < m && !shared; ++j) {
            const std::size_t a = other[j], b = other[(j + 1) % m];
            if (a == from && b == to) {
                result[k] = Side::same;
                shared = true;
            } else if (a == to && b == from) {
                result[k] = Side::opposite;
                shared = true;
            }
        }
        if (shared)
            continue;
        const PolygonPoint &p = o.nodes[from], &q = o.nodes[to];
        const PolygonPoint mid{(p.first + q.first) / 2.0, (p.second + q.second) / 2.0};
        // A midpoint on the other outline means a shared run whose ends were snapped apart: it
        // takes the direction of the edge it lies on.
        std::size_t nearest = m;
        double nearest_distance = kSamePoint;
        for (std::size_t j = 0; j < m; ++j) {
            const double distance = distance_to_segment(mid, other_polygon[j], other_polygon[(j + 1) % m]);
            if (distance <= nearest_distance) {
                nearest = j;
                nearest_distance = distance;
            }
        }
        if (nearest < m) {
            const PolygonPoint &a = other_polygon[nearest], &b = other_polygon[(nearest + 1) % m];
            const double dot =
                (q.first - p.first) * (b.first - a.first) + (q.second - p.second) * (b.second - a.second);
            result[k] = dot > 0.0 ? Side::same : Side::opposite;
            continue;
        }
        result[k] = point_in_polygon(mid, other_polygon) ? Side::inside : Side::outside;
    }
    return result;
}

struct Edge {
    std::size_t from = 0;
    std::size_t to = 0;
};

[[noreturn]] void trace_failed() {
    throw ComputationFailure(
        "subtract_polygon: internal trace failed to terminate, likely a degenerate "
        "(tangential/collinear) contact between subject and clip; see polygon_cut's degenerate-case "
        "caveat.");
}

// The clockwise angle from direction `back` round to direction `out`, in (0, 2 pi].
double clockwise_turn(const PolygonPoint &back, const PolygonPoint &out) {
    constexpr double kFullTurn = 6.283185307179586;
    double turn = std::atan2(back.second, back.first) - std::atan2(out.second, out.first);
    while (turn <= 0.0)
        turn += kFullTurn;
    while (turn > kFullTurn)
        turn -= kFullTurn;
    return turn;
}

// Closed loops of node indices through the kept edges, each with the area on its left. Where
// several edges leave a node, the loop takes the first one clockwise from the way it came in,
// so outlines that only touch at a corner come out as separate loops.
std::vector<std::vector<std::size_t>> trace_loops(const Overlay &o, const std::vector<Edge> &edges) {
    std::vector<std::vector<std::size_t>> leaving(o.nodes.size());
    std::vector<int> balance(o.nodes.size(), 0);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        leaving[edges[e].from].push_back(e);
        ++balance[edges[e].from];
        --balance[edges[e].to];
    }
    // Each node must be left as often as it is reached, or no set of loops uses every edge.
    for (int b : balance)
        if (b != 0)
            trace_failed();

    std::vector<char> used(edges.size(), 0);
    std::vector<std::vector<std::size_t>> loops;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        std::vector<std::size_t> loop;
        std::size_t e = first;
        for (;;) {
            used[e] = 1;
            loop.push_back(edges[e].from);
            const std::size_t v = edges[e].to;
            const PolygonPoint &here = o.nodes[v];
            const PolygonPoint &came = o.nodes[edges[e].from];
            const PolygonPoint back{came.first - here.first, came.second - here.second};
            std::size_t next = edges.size();
            double best = 0.0;
            for (std::size_t f : leaving[v]) {
                const PolygonPoint &to = o.nodes[edges[f].to];
                const double turn = clockwise_turn(back, {to.first - here.first, to.second - here.second});
                if (next == edges.size() || turn < best) {
                    next = f;
                    best = turn;
                }
            }
            if (next == first)
                break;
            if (next == edges.size() || used[next])
                trace_failed();
            e = next;
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

// Two edges of the piece cross by more than the snapping tolerance. Corners computed on one
// straight edge lie off it by rounding, so an exact test could see two stretches of that edge cross.
bool crosses_beyond_tolerance(const Polygon &piece) {
    const std::size_t n = piece.size();
    const auto straddles = [](double a, double b, double clearance) {
        return std::fabs(a) > clearance && std::fabs(b) > clearance && ((a > 0.0) != (b > 0.0));
    };
    for (std::size_t i = 0; i < n; ++i) {
        const PolygonPoint &p = piece[i], &q = piece[(i + 1) % n];
        const double pq = std::hypot(q.first - p.first, q.second - p.second);
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            const PolygonPoint &r = piece[j], &s = piece[(j + 1) % n];
            const double rs = std::hypot(s.first - r.first, s.second - r.second);
            // |cross(p, q, r)| is |pq| times the distance of r from the line through p and q.
            if (straddles(cross(p, q, r), cross(p, q, s), kSamePoint * pq) &&
                straddles(cross(r, s, p), cross(r, s, q), kSamePoint * rs))
                return true;
        }
    }
    return false;
}

// The loop's points without the nodes it passes straight through that are no corner of the
// subject: where the clip only touched an edge that is kept whole.
Polygon outline_of(const Overlay &o, const std::vector<std::size_t> &loop, std::size_t subject_corners) {
    Polygon out;
    const std::size_t n = loop.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t v = loop[k];
        if (v >= subject_corners) {
            const PolygonPoint &previous = o.nodes[loop[(k + n - 1) % n]];
            const PolygonPoint &next = o.nodes[loop[(k + 1) % n]];
            if (distance_to_segment(o.nodes[v], previous, next) <= kSamePoint)
                continue;
        }
        out.push_back(o.nodes[v]);
    }
    return out;
}

} // namespace

std::vector<Polygon> split_polygon_by_line(const Polygon &polygon, const std::vector<PolygonPoint> &cut_line) {
    if (polygon.size() < 3)
        throw InputRefusal("split_polygon_by_line: polygon needs at least 3 points.");
    if (cut_line.size() < 2)
        throw InputRefusal("split_polygon_by_line: cutLine needs at least 2 points.");
    if (!std::all_of(polygon.begin(), polygon.end(), finite_point) ||
        !std::all_of(cut_line.begin(), cut_line.end(), finite_point))
        throw InputRefusal(
            "split_polygon_by_line: a point of the polygon or of cutLine is not a pair of finite numbers.");
    auto zero_length = [](const PolygonPoint &a, const PolygonPoint &b) {
        return std::fabs(b.first - a.first) < kParallel && std::fabs(b.second - a.second) < kParallel;
    };
    const std::size_t m = cut_line.size();
    if (zero_length(cut_line[0], cut_line[1]) || zero_length(cut_line[m - 2], cut_line[m - 1]))
        throw InputRefusal("split_polygon_by_line: cutLine has a zero-length segment at one end.");
    if (touches_itself(without_repeats(cut_line)))
        throw InputRefusal("split_polygon_by_line: cutLine crosses, touches or runs back along itself, so "
                           "its pieces could overlap; draw a line that does not meet itself.");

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
            if (!on_boundary(probe, pieces[k]) && point_in_polygon(probe, pieces[k])) {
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
        throw InputRefusal("subtract_polygon: both subject and clip need at least 3 points.");
    if (!std::all_of(subject_in.begin(), subject_in.end(), finite_point) ||
        !std::all_of(clip_in.begin(), clip_in.end(), finite_point))
        throw InputRefusal("subtract_polygon: a point of subject or clip is not a pair of finite numbers.");
    const Polygon subject = outline_without_repeats(ensure_ccw(subject_in));
    const Polygon clip = outline_without_repeats(ensure_ccw(clip_in));
    // Without area, neither outline has anything to give or take.
    if (subject.size() < 3 || clip.size() < 3 || std::fabs(signed_area(subject)) < kParallel ||
        std::fabs(signed_area(clip)) < kParallel)
        return {subject_in};

    const Overlay o = overlay(subject, clip);
    if (!o.meet) {
        if (point_in_polygon(subject.front(), clip))
            return {};
        if (point_in_polygon(clip.front(), subject))
            throw InputRefusal(
                "subtract_polygon: clip is fully enclosed inside subject with no boundary contact; this would require "
                "representing subject as a polygon with a hole, which this application's Region model (a single "
                "simple closed point loop) cannot express. Real excavation cuts should originate at the ground "
                "surface / a region's own boundary.");
        return {subject_in};
    }

    // Subject minus clip keeps the subject where it runs outside the clip or back to back with
    // it, and the clip, reversed, where it runs inside the subject.
    const std::vector<Side> subject_sides = sides(o, o.subject, o.clip);
    const std::vector<Side> clip_sides = sides(o, o.clip, o.subject);
    std::vector<Edge> edges;
    bool subject_whole = true;
    for (std::size_t k = 0; k < o.subject.size(); ++k) {
        const Side side = subject_sides[k];
        if (side == Side::outside || side == Side::opposite)
            edges.push_back({o.subject[k], o.subject[(k + 1) % o.subject.size()]});
        else
            subject_whole = false;
    }
    bool clip_used = false;
    for (std::size_t k = 0; k < o.clip.size(); ++k) {
        if (clip_sides[k] != Side::inside)
            continue;
        edges.push_back({o.clip[(k + 1) % o.clip.size()], o.clip[k]});
        clip_used = true;
    }
    if (subject_whole && !clip_used)
        return {subject_in}; // the clip only touches the subject from outside

    std::vector<Polygon> result;
    for (const std::vector<std::size_t> &loop : trace_loops(o, edges)) {
        // A loop through one node twice goes round the clip and back: the clip meets the
        // subject's outline at a single point, and the rest would hold it like a hole.
        std::vector<std::size_t> sorted = loop;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            throw InputRefusal(
                "subtract_polygon: clip lies inside subject and meets its outline at a single point only; the rest "
                "would surround clip like a hole, which this application's Region model (a single simple closed point "
                "loop) cannot express. Real excavation cuts should run along or across a region's own boundary.");
        Polygon piece = outline_of(o, loop, subject.size());
        const double area = signed_area(piece);
        if (piece.size() < 3 || std::fabs(area) < kParallel)
            continue; // a sliver between nodes that snapping drew together
        if (area < 0.0 || crosses_beyond_tolerance(piece))
            trace_failed();
        result.push_back(std::move(piece));
    }
    return result;
}

} // namespace slope_stability
