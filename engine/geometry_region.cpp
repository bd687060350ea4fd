// Construction of a region geometry: validation, the ground envelope and polyline, ground and
// region lookups, and the entry and exit of circles on that ground.
#include "engine/geometry_region.h"

#include "engine/format.h"
#include "engine/polygon.h"
#include "engine/thread_scratch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

namespace slope_stability {

namespace {

double edge_elevation(const RegionGeometry::GroundEdge &e, double x) {
    return e.y1 + (x - e.x1) / (e.x2 - e.x1) * (e.y2 - e.y1);
}

bool edge_spans(const RegionGeometry::GroundEdge &e, double x) {
    return x >= std::min(e.x1, e.x2) && x <= std::max(e.x1, e.x2);
}

// The working lists of the ground envelope's build, kept by the thread from one build to the next: a section's ground
// drawn again at each edit would otherwise fault them in afresh each time.
struct EnvelopeWork {
    std::vector<double> stations;
    std::vector<std::uint32_t> by_lo;
    std::vector<std::uint32_t> sloped_by_lo;
    std::vector<std::uint32_t> sloped_after; // per place in by_lo, the sloped edges before it
};

// The place of the last of id among size places sorted by id (id_at(i) the id at place i), size when no place has
// it; searched for outward from hint.
template <class IdAt> std::size_t last_place_of(int id, std::size_t size, std::size_t hint, const IdAt &id_at) {
    const std::size_t after = detail::partition_point_from(size, hint, [&](std::size_t i) { return !(id < id_at(i)); });
    return after > 0 && id_at(after - 1) == id ? after - 1 : size;
}

} // namespace

RegionGeometry::RegionGeometry(std::vector<RegionPoint> points_in, std::vector<Region> regions_in,
                               std::optional<std::vector<XY>> water_table_in, std::optional<double> ru_in,
                               double water_unit_weight_in, std::vector<LiveLoad> live_loads_in)
    : RegionGeometry(WithoutSlicing{}, points_in, std::move(regions_in), std::move(water_table_in), ru_in,
                     water_unit_weight_in, std::move(live_loads_in), lookup_bytes(regions_in)) {
    points = std::move(points_in);
    build_ground_polyline();
    build_slicing_lookups();
}

RegionGeometry::RegionGeometry(WithoutSlicing, const std::vector<RegionPoint> &section_points,
                               std::vector<Region> &&regions_in, std::optional<std::vector<XY>> &&water_table_in,
                               std::optional<double> ru_in, double water_unit_weight_in,
                               std::vector<LiveLoad> &&live_loads_in, std::size_t store_bytes)
    : regions(std::move(regions_in)), water_table(std::move(water_table_in)), ru(ru_in),
      water_unit_weight(water_unit_weight_in), live_loads(std::move(live_loads_in)), lookup_store(store_bytes) {
    check_and_build_ground(section_points);
}

void RegionGeometry::check_and_build_ground(const std::vector<RegionPoint> &section_points) {
    if (regions.empty())
        throw ModelGeometryError("RegionGeometry needs at least one region.");
    // An engaged table counts even when empty: the caller asked for both kinds of water.
    if (water_table.has_value() && ru.has_value())
        throw ModelGeometryError("Pass at most one of water_table / ru, not both.");

    // Values outside any section or soil would reach the slicing as numbers and come out as a factor
    // of safety; they are refused here, where the sentence can still name the point or region.
    const auto xy_text = [](double x, double y) { return "(" + format_g(x) + ", " + format_g(y) + ")"; };
    for (const RegionPoint &p : section_points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw ModelGeometryError("Point " + std::to_string(p.id) + " lies at " + xy_text(p.x, p.y) +
                                     ", which is not a pair of finite numbers.");
    }
    // The points by id, so that of points sharing an id the last one given is the one found: the points
    // themselves where their ids ascend (as a table numbers them), else one sorted array of (id, place) pairs
    // rather than a node per point.
    const bool ids_ascend = std::is_sorted(section_points.begin(), section_points.end(),
                                           [](const RegionPoint &l, const RegionPoint &r) { return l.id < r.id; });
    std::vector<std::pair<int, std::uint32_t>> point_places;
    if (!ids_ascend) {
        point_places.resize(section_points.size());
        for (std::size_t i = 0; i < section_points.size(); ++i)
            point_places[i] = {section_points[i].id, static_cast<std::uint32_t>(i)};
        std::sort(point_places.begin(), point_places.end());
    }
    // An outline mostly names its corners in the order of their ids, one way or the other: each is searched for from
    // the place of the one before, a step or two away, rather than over all the points.
    std::size_t hint = 0;
    const auto point_with_id = [&](int id) -> const RegionPoint * {
        if (ids_ascend) {
            const std::size_t at =
                last_place_of(id, section_points.size(), hint, [&](std::size_t i) { return section_points[i].id; });
            if (at == section_points.size())
                return nullptr;
            hint = at;
            return &section_points[at];
        }
        const std::size_t at =
            last_place_of(id, point_places.size(), hint, [&](std::size_t i) { return point_places[i].first; });
        if (at == point_places.size())
            return nullptr;
        hint = at;
        return &section_points[point_places[at].second];
    };

    region_polygons.resize(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Region &region = regions[i];
        if (region.point_ids.size() < 3)
            throw ModelGeometryError("Region " + std::to_string(region.id) +
                                     " has fewer than 3 points: not a valid polygon.");
        if (region_index_by_id.count(region.id) != 0)
            throw ModelGeometryError("Duplicate region id " + std::to_string(region.id) + ".");
        region_index_by_id[region.id] = i;
        std::vector<XY> &polygon = region_polygons[i];
        polygon.clear();
        polygon.reserve(region.point_ids.size());
        for (int pid : region.point_ids) {
            const RegionPoint *found = point_with_id(pid);
            if (!found)
                throw ModelGeometryError("Region " + std::to_string(region.id) + " references unknown point id " +
                                         std::to_string(pid) + ".");
            polygon.emplace_back(found->x, found->y);
        }
        const std::string fault = detail::soil_fault(region.unit_weight, region.c, region.phi_deg);
        if (!fault.empty())
            throw ModelGeometryError("Region " + std::to_string(region.id) + " has " + fault + ".");
        if (region.ru && !std::isfinite(*region.ru))
            throw ModelGeometryError("Region " + std::to_string(region.id) + " has a pore-pressure ratio ru of " +
                                     format_g(*region.ru) + ", which is not a finite number.");
    }

    if (ru && !std::isfinite(*ru))
        throw ModelGeometryError("The pore-pressure ratio ru of " + format_g(*ru) + " is not a finite number.");
    if (water_table) {
        for (std::size_t i = 0; i < water_table->size(); ++i) {
            const XY &p = (*water_table)[i];
            if (!std::isfinite(p.first) || !std::isfinite(p.second))
                throw ModelGeometryError("Water table point " + std::to_string(i + 1) + " lies at " +
                                         xy_text(p.first, p.second) + ", which is not a pair of finite numbers.");
        }
    }
    if (!(std::isfinite(water_unit_weight) && water_unit_weight >= 0.0))
        throw ModelGeometryError("The unit weight of water of " + format_g(water_unit_weight) +
                                 " kN/m3 is not a finite number of 0 or more.");
    for (std::size_t i = 0; i < live_loads.size(); ++i) {
        const LiveLoad &load = live_loads[i];
        if (!std::isfinite(load.x_start) || !std::isfinite(load.x_end) || !std::isfinite(load.q))
            throw ModelGeometryError("Live load " + std::to_string(i + 1) + " from x=" + format_g(load.x_start) +
                                     " to x=" + format_g(load.x_end) + " of " + format_g(load.q) +
                                     " kPa is not given in finite numbers.");
    }

    if (water_table && !water_table->empty())
        std::stable_sort(water_table->begin(), water_table->end(),
                         [](const XY &a, const XY &b) { return a.first < b.first; });

    std::vector<std::pair<int, std::uint32_t>>().swap(point_places); // the ground's build reuses its room
    build_ground_envelope();
}

GroundSurface::GroundSurface(const std::vector<RegionPoint> &points, std::vector<Region> regions)
    : geometry_(RegionGeometry::WithoutSlicing{}, points, std::move(regions), std::nullopt, std::nullopt, 9.807, {},
                4096) {
    take_bounds(points);
}

void GroundSurface::rebuild(const std::vector<RegionPoint> &points, std::vector<Region> regions) {
    // Until the checks pass, no ground: a refused section leaves nothing of the one before to answer.
    geometry_.envelope_x.clear();
    geometry_.regions = std::move(regions);
    geometry_.region_index_by_id.clear();
    geometry_.check_and_build_ground(points);
    take_bounds(points);
}

void GroundSurface::take_bounds(const std::vector<RegionPoint> &points) {
    // As RegionGeometry::ground_bounds, over points the geometry does not keep.
    double lo = points.empty() ? 0.0 : points.front().x;
    double hi = lo;
    for (const RegionPoint &p : points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    bounds_ = {lo, hi};
}

std::vector<GroundSurface::XY> GroundSurface::ground_polyline() const {
    std::vector<XY> line;
    geometry_.ground_polyline_into(line);
    return line;
}

// Room for the lookups of a section, by its corners: with a margin over what a ground line of many points takes,
// so that most sections fill one block.
std::size_t RegionGeometry::lookup_bytes(const std::vector<Region> &regions) {
    std::size_t corners = 0;
    for (const Region &region : regions)
        corners += region.point_ids.size();
    return 4096 + 512 * corners;
}

void RegionGeometry::collect_ground_edges() {
    ground_edges.clear();
    envelope_x.clear();
    envelope_edge.clear();
    envelope_span.clear();
    std::size_t corners = 0;
    for (const auto &polygon : region_polygons)
        corners += polygon.size();
    ground_edges.reserve(corners);
    for (const auto &polygon : region_polygons) {
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const XY &a = polygon[k];
            const XY &b = polygon[(k + 1) % polygon.size()];
            if (a.first == b.first)
                continue; // a vertical edge has no elevation of its own
            ground_edges.push_back({a.first, a.second, b.first, b.second});
        }
    }
}

namespace {

// Where edges e and f (e the earlier) cross strictly inside their common x range, else NaN; the numbers of
// the plain build, in its order.
double envelope_crossing(const RegionGeometry::GroundEdge &e, const RegionGeometry::GroundEdge &f) {
    const double lo_i = std::min(e.x1, e.x2), hi_i = std::max(e.x1, e.x2);
    const double lo = std::max(lo_i, std::min(f.x1, f.x2));
    const double hi = std::min(hi_i, std::max(f.x1, f.x2));
    if (lo >= hi)
        return std::nan("");
    const double s_i = (e.y2 - e.y1) / (e.x2 - e.x1);
    const double s_j = (f.y2 - f.y1) / (f.x2 - f.x1);
    if (s_i == s_j)
        return std::nan("");
    const double b_i = e.y1 - s_i * e.x1;
    const double b_j = f.y1 - s_j * f.x1;
    const double x = (b_j - b_i) / (s_i - s_j);
    return x > lo && x < hi ? x : std::nan("");
}

} // namespace

// The same envelope as the plain build, with only the pairs of edges whose x ranges overlap compared (edges
// sorted by their left end) and each edge handed only the intervals inside its x range, so that a ground line
// of many short edges costs about its length. A surveyed ground line has hundreds of thousands of edges: what
// can be worked out again from the edges (their x ranges, the middles of the intervals, the best heights) is not
// kept in lists of its own, and the working lists are the thread's, kept from one build to the next.
void RegionGeometry::build_ground_envelope() {
    collect_ground_edges();
    if (ground_edges.empty())
        return;
    const std::size_t n = ground_edges.size();
    if (n > std::numeric_limits<std::uint32_t>::max()) {
        build_ground_envelope_plain();
        return;
    }
    const auto lo = [&](std::size_t i) { return std::min(ground_edges[i].x1, ground_edges[i].x2); };
    const auto hi = [&](std::size_t i) { return std::max(ground_edges[i].x1, ground_edges[i].x2); };
    double scale = 0.0;
    for (const GroundEdge &e : ground_edges)
        scale = std::max({scale, std::fabs(e.x1), std::fabs(e.x2)});
    // Midpoints of intervals near the largest doubles may overflow: the plain build keeps such sections.
    if (!(scale < 1e300)) {
        build_ground_envelope_plain();
        return;
    }
    const ThreadScratch<EnvelopeWork> work;
    std::vector<double> &stations = work->stations;
    stations.clear();
    stations.reserve(2 * n);
    for (const GroundEdge &e : ground_edges) {
        stations.push_back(e.x1);
        stations.push_back(e.x2);
    }
    {
        std::vector<std::uint32_t> &by_lo = work->by_lo;
        by_lo.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            by_lo[i] = static_cast<std::uint32_t>(i);
        // Along an outline the edges come in a few runs of their left ends, up or down. Of edges with equal left ends
        // each pair is met once whichever comes first, so their order is free.
        detail::sort_places_by(by_lo, lo);
        // Two level edges have equal slopes and never cross: a level edge is paired with the sloped edges alone,
        // taken in the same order (the stations come out as the plain build pushes them). Layered sections are
        // mostly level edges over one another.
        const auto level = [&](std::size_t i) { return ground_edges[i].y1 == ground_edges[i].y2; };
        std::vector<std::uint32_t> &sloped_by_lo = work->sloped_by_lo;
        std::vector<std::uint32_t> &sloped_after = work->sloped_after;
        sloped_by_lo.clear();
        const bool any_level =
            std::any_of(ground_edges.begin(), ground_edges.end(), [](const GroundEdge &e) { return e.y1 == e.y2; });
        if (any_level) {
            sloped_after.assign(n + 1, 0);
            for (std::size_t a = 0; a < n; ++a) {
                sloped_after[a] = static_cast<std::uint32_t>(sloped_by_lo.size());
                if (!level(by_lo[a]))
                    sloped_by_lo.push_back(by_lo[a]);
            }
            sloped_after[n] = static_cast<std::uint32_t>(sloped_by_lo.size());
        }
        const auto add_crossing = [&](std::size_t i, std::size_t j) {
            const double x = i < j ? envelope_crossing(ground_edges[i], ground_edges[j])
                                   : envelope_crossing(ground_edges[j], ground_edges[i]);
            if (!std::isnan(x))
                stations.push_back(x);
        };
        // A level edge meets a sloped one strictly inside its x range only at a height strictly inside the sloped
        // edge's height range. Beyond that range by more than a millionth of a millionth of the numbers involved
        // (many times the rounding of the crossing's arithmetic), the crossing lies outside the sloped edge, and the
        // plain build finds nothing there either: such pairs need no arithmetic. In a layered section that is
        // nearly every pair of a layer boundary with the slope face.
        const auto within_reach = [&](const GroundEdge &f, double y, double y_slack) {
            const double slope = (f.y2 - f.y1) / (f.x2 - f.x1);
            const double slack =
                1e-12 * (std::fabs(f.y1) + std::fabs(f.y2) + std::fabs(slope) * (std::fabs(f.x1) + std::fabs(f.x2)));
            // A slack that is not finite (a slope that overflowed) keeps every pair.
            if (!std::isfinite(slack))
                return true;
            return !(y + y_slack < std::min(f.y1, f.y2) - slack || y - y_slack > std::max(f.y1, f.y2) + slack);
        };
        for (std::size_t a = 0; a < n; ++a) {
            const std::size_t i = by_lo[a];
            const double hi_i = hi(i);
            if (level(i)) {
                const double y = ground_edges[i].y1;
                const double y_slack = 1e-12 * std::fabs(y);
                for (std::size_t b = sloped_after[a + 1]; b < sloped_by_lo.size() && lo(sloped_by_lo[b]) < hi_i; ++b)
                    if (within_reach(ground_edges[sloped_by_lo[b]], y, y_slack))
                        add_crossing(i, sloped_by_lo[b]);
                continue;
            }
            for (std::size_t b = a + 1; b < n && lo(by_lo[b]) < hi_i; ++b)
                add_crossing(i, by_lo[b]);
        }
    }
    if (stations.size() > 256)
        detail::sort_values(stations); // the edges' ends along the outlines of a long ground line: a few runs
    else
        std::sort(stations.begin(), stations.end());
    stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
    if (stations.size() < 2)
        return;

    envelope_x.assign(stations.begin(), stations.end());
    const std::size_t intervals = envelope_x.size() - 1;
    envelope_edge.assign(intervals, -1);
    const auto mid = [&](std::size_t i) { return 0.5 * (envelope_x[i] + envelope_x[i + 1]); };
    // Edges in their order, so that the first of equal heights keeps an interval, as in the plain build.
    std::size_t place = 0; // where the edge before began, near this one's start along an outline
    for (std::size_t k = 0; k < n; ++k) {
        const GroundEdge &e = ground_edges[k];
        // The intervals inside its x range, and the one on each side: the middle of an interval one double wide
        // is one of its ends.
        const std::size_t first = detail::lower_bound_from(envelope_x, lo(k), place);
        const std::size_t last = detail::lower_bound_from(envelope_x, hi(k), first);
        place = first;
        for (std::size_t i = first == 0 ? 0 : first - 1; i < std::min(last + 1, intervals); ++i) {
            const double m = mid(i);
            if (!edge_spans(e, m))
                continue;
            const double y = edge_elevation(e, m);
            // The best height so far is its edge's at the middle, worked out again as it was.
            if (envelope_edge[i] < 0 || y > edge_elevation(ground_edges[static_cast<std::size_t>(envelope_edge[i])], m))
                envelope_edge[i] = static_cast<int>(k);
        }
    }
    fill_envelope_spans();
}

// The envelope by comparing every pair of edges and every edge with every interval: the reference the indexed
// build must match exactly.
void RegionGeometry::build_ground_envelope_plain() {
    collect_ground_edges();
    if (ground_edges.empty())
        return;

    std::vector<double> stations;
    stations.reserve(2 * ground_edges.size());
    for (const GroundEdge &e : ground_edges) {
        stations.push_back(e.x1);
        stations.push_back(e.x2);
    }
    // Where two edges cross, the top edge may change: that x is a station too.
    for (std::size_t i = 0; i < ground_edges.size(); ++i) {
        const GroundEdge &e = ground_edges[i];
        const double lo_i = std::min(e.x1, e.x2), hi_i = std::max(e.x1, e.x2);
        const double s_i = (e.y2 - e.y1) / (e.x2 - e.x1);
        const double b_i = e.y1 - s_i * e.x1;
        for (std::size_t j = i + 1; j < ground_edges.size(); ++j) {
            const GroundEdge &f = ground_edges[j];
            const double lo = std::max(lo_i, std::min(f.x1, f.x2));
            const double hi = std::min(hi_i, std::max(f.x1, f.x2));
            if (lo >= hi)
                continue;
            const double s_j = (f.y2 - f.y1) / (f.x2 - f.x1);
            if (s_i == s_j)
                continue;
            const double b_j = f.y1 - s_j * f.x1;
            const double x = (b_j - b_i) / (s_i - s_j);
            if (x > lo && x < hi)
                stations.push_back(x);
        }
    }
    std::sort(stations.begin(), stations.end());
    stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
    if (stations.size() < 2)
        return;

    envelope_x = std::move(stations);
    envelope_edge.assign(envelope_x.size() - 1, -1);
    for (std::size_t i = 0; i + 1 < envelope_x.size(); ++i) {
        const double mid = 0.5 * (envelope_x[i] + envelope_x[i + 1]);
        int best = -1;
        double best_y = 0.0;
        for (std::size_t k = 0; k < ground_edges.size(); ++k) {
            if (!edge_spans(ground_edges[k], mid))
                continue;
            const double y = edge_elevation(ground_edges[k], mid);
            if (best < 0 || y > best_y) {
                best = static_cast<int>(k);
                best_y = y;
            }
        }
        envelope_edge[i] = best;
    }
    fill_envelope_spans();
}

void RegionGeometry::fill_envelope_spans() {
    // Every edge's ends are stations: an edge spans an interval whole or not at all.
    envelope_span.assign(envelope_edge.size(), EnvelopeSpan{});
    for (std::size_t i = 0; i < envelope_edge.size(); ++i) {
        EnvelopeSpan &span = envelope_span[i];
        if (envelope_edge[i] >= 0) {
            const GroundEdge &e = ground_edges[static_cast<std::size_t>(envelope_edge[i])];
            span = {e.x1, e.y1, e.x2 - e.x1, e.y2 - e.y1, true, e.y1 == e.y2, false};
        }
        if (i > 0 && envelope_edge[i - 1] >= 0 && envelope_edge[i - 1] != envelope_edge[i]) {
            const GroundEdge &before = ground_edges[static_cast<std::size_t>(envelope_edge[i - 1])];
            span.edge_before_reaches = std::max(before.x1, before.x2) >= envelope_x[i + 1];
        }
    }
}

void RegionGeometry::build_ground_polyline() {
    ground_polyline_into(ground_polyline);
}

void RegionGeometry::ground_polyline_into(std::vector<XY> &line) const {
    line.clear();
    line.reserve(envelope_edge.size() + 1);
    for (std::size_t i = 0; i < envelope_edge.size(); ++i) {
        if (envelope_edge[i] < 0)
            continue; // a gap: the polyline runs straight across it
        const GroundEdge &e = ground_edges[static_cast<std::size_t>(envelope_edge[i])];
        const XY left{envelope_x[i], edge_elevation(e, envelope_x[i])};
        if (line.empty() || line.back() != left)
            line.push_back(left);
        line.emplace_back(envelope_x[i + 1], edge_elevation(e, envelope_x[i + 1]));
    }
}

double RegionGeometry::gamma_w() const {
    return water_unit_weight;
}

std::pair<double, double> RegionGeometry::ground_bounds() const {
    double lo = points.empty() ? 0.0 : points.front().x;
    double hi = lo;
    for (const RegionPoint &p : points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return {lo, hi};
}

std::vector<RegionGeometry::XY> RegionGeometry::ground_line() const {
    return ground_polyline;
}

std::optional<double> RegionGeometry::ground_elevation_opt(double x) const {
    double y = 0.0;
    if (ground_elevation_into(x, y))
        return y;
    return std::nullopt;
}

std::optional<double> RegionGeometry::ground_elevation_from(double x, std::size_t &place) const {
    double y = 0.0;
    if (ground_walk_into(x, place, y))
        return y;
    return std::nullopt;
}

bool RegionGeometry::ground_elevation_into(double x, double &y) const {
    if (envelope_x.empty() || x < envelope_x.front() || x > envelope_x.back())
        return false;
    return ground_elevation_past(x, envelope_count_to(x), y);
}

std::size_t RegionGeometry::envelope_count_to(double x) const {
    return static_cast<std::size_t>(std::upper_bound(envelope_x.begin(), envelope_x.end(), x) - envelope_x.begin());
}

bool RegionGeometry::ground_walk_at(const void *walk, double x, double &y) {
    auto *w = static_cast<GroundWalk *>(const_cast<void *>(walk));
    return w->geometry->ground_walk_into(x, w->place, y);
}

bool RegionGeometry::ground_elevation_across(double x, std::size_t k, double &y) const {
    // The interval starting at the last station at or left of x and the one before it: exactly at a
    // station both sides are examined, so at a vertical step the higher side counts.
    std::size_t first = std::max<std::size_t>(k, 2) - 2;
    const std::size_t last = std::min(k, envelope_edge.size());
    // Past the station the interval before adds nothing when its edge is this interval's: the same height.
    if (first + 2 == last && envelope_edge[first] == envelope_edge[first + 1] && x > envelope_x[first + 1])
        ++first;
    bool found = false;
    double best = -1e18;
    for (std::size_t i = first; i < last; ++i) {
        if (envelope_edge[i] < 0)
            continue;
        const GroundEdge &e = ground_edges[static_cast<std::size_t>(envelope_edge[i])];
        if (!edge_spans(e, x))
            continue;
        // Within its span a level edge's formula gives its height exactly (a zero factor): no division.
        const double h = e.y1 == e.y2 ? e.y1 : edge_elevation(e, x);
        if (h > best) {
            best = h;
            found = true;
        }
    }
    if (found)
        y = best;
    return found;
}

double RegionGeometry::ground_elevation(double x) const {
    const auto y = ground_elevation_opt(x);
    if (!y)
        throw InputRefusal("ground_elevation(" + format_f(x) + "): x is outside every region's horizontal extent.");
    return *y;
}

const Region *RegionGeometry::region_containing(double x, double y) const {
    for (std::size_t i = regions.size(); i-- > 0;) {
        if (region_polygons[i].empty())
            continue;
        if (point_in_polygon({x, y}, region_polygons[i]))
            return &regions[i];
    }
    return nullptr;
}

bool RegionGeometry::point_in_region(const Region &region, double x, double y) const {
    return point_in_polygon({x, y}, region_polygons[region_index_by_id.at(region.id)]);
}

std::vector<RegionGeometry::XY> RegionGeometry::resolved_region_points(const Region &region) const {
    return region_polygons[region_index_by_id.at(region.id)];
}

bool RegionGeometry::ground_elevation_near(double x, std::size_t &place, double &y) const {
    if (envelope_x.empty() || x < envelope_x.front() || x > envelope_x.back())
        return false;
    place = detail::upper_bound_from(envelope_x, x, place);
    return ground_elevation_past(x, place, y);
}

bool RegionGeometry::edge_on_ground(double x1, double y1, double x2, double y2) const {
    std::size_t place = 0;
    return edge_on_ground_near(x1, y1, x2, y2, place);
}

bool RegionGeometry::edge_on_ground_near(double x1, double y1, double x2, double y2, std::size_t &place) const {
    double ground = 0.0;
    if (!ground_elevation_near(0.5 * (x1 + x2), place, ground))
        return false;
    const double g = ground - 1e-7;
    if (std::fabs(x1 - x2) < 1e-12)
        return std::max(y1, y2) >= g;
    return 0.5 * (y1 + y2) >= g;
}

double RegionGeometry::water_table_at(double x) const {
    if (!water_table || water_table->empty())
        throw std::logic_error("water_table_at: the geometry has no water table.");
    const std::vector<XY> &wt = *water_table;
    if (x <= wt.front().first)
        return wt.front().second;
    if (x >= wt.back().first || std::isnan(x))
        return wt.back().second;
    // The first segment whose ends hold x: the one ending at the first point at or right of x (the table
    // is sorted by x, and x lies strictly right of its first point).
    return water_table_between(x, water_point_from(x));
}

std::size_t RegionGeometry::water_point_from(double x) const {
    const std::vector<XY> &wt = *water_table;
    return static_cast<std::size_t>(
        std::lower_bound(wt.begin(), wt.end(), x, [](const XY &p, double v) { return p.first < v; }) - wt.begin());
}

std::pair<double, double> RegionGeometry::entry_exit_x(double xc, double yc, double R) const {
    SliceScratch scratch;
    std::optional<SurfaceRefusal> refusal;
    const auto ends = entry_exit_into(xc, yc, R, scratch, refusal);
    if (refusal)
        refusal->raise();
    return ends;
}

std::pair<double, double> RegionGeometry::entry_exit_into(double xc, double yc, double R, SliceScratch &scratch,
                                                          std::optional<SurfaceRefusal> &refusal) const {
    GroundWalk walk{this, 0};
    return detail::find_entry_exit_x_or_refusal(xc, yc, R, corner_x, &ground_walk_at, &walk, "region geometry",
                                                ground_polyline, &entry_candidates, scratch.entry_exit, refusal,
                                                &ground_boxes);
}

} // namespace slope_stability
