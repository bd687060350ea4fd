#pragma once
// The section the engine analyses: numbered points, soil regions over them, water (a water
// table or ru), the unit weight of water and live loads; its ground surface, region lookups
// and the slicing of circles and polylines.
#include "engine/core.h"
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <memory_resource>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace slope_stability {

struct RegionPoint {
    int id = 0;
    double x = 0.0;
    double y = 0.0;
};

struct Region {
    int id = 0;
    std::vector<int> point_ids; // corners in drawing order; the closing edge is implied
    double unit_weight = 0.0;   // kN/m3
    double c = 0.0;             // kPa
    double phi_deg = 0.0;
    bool pore_pressure_acts = true; // false: pore pressure at a base in this region is 0
    std::optional<double> ru;       // replaces the global ru, and only where a global ru is given
};

// Working storage that slicing reuses from one surface to the next (see RegionGeometry::slice_circle).
// Keep one per thread and pass it to every slicing of that thread; what it holds between calls means
// nothing to the caller. Copying one copies only storage.
struct SliceScratch {
    struct Break {
        // Built in place (emplace_back): a copy through the stack, written in two parts and read whole, stalls.
        Break() = default;
        Break(double x, bool hard) : x(x), hard(hard) {}
        double x;
        bool hard; // a hard break always becomes a station; a soft one may be dropped as a sliver
    };
    std::vector<Break> breaks;
    std::vector<Break> other_breaks; // those outside the longest ascending run, while the breaks are sorted
    std::vector<Break> keys;
    std::vector<double> xs;
    std::vector<int> gap_slices;        // the slices between each two keys
    std::vector<std::size_t> soft;      // where the soft breaks went among the stations
    std::vector<unsigned char> dropped; // per soft break, whether the sliver rule dropped it
    std::vector<double> stations;
    std::vector<double> column;
    detail::EntryExitScratch entry_exit;
    // Sine and cosine of each slice's base angle and the tangent of its phi', as the last slicing into this
    // scratch worked them out (one per slice; they mean nothing after a slicing that refused).
    std::vector<double> base_sin;
    std::vector<double> base_cos;
    std::vector<double> base_tan_phi;
    std::vector<double> chords; // the chord bases of a circle's slices, column by column
    // Set by a caller that takes the base angles itself when it reads them (the trial screen reads only their
    // sines and cosines): a circle's chord-based slices then keep the tangent of their base angle in alpha,
    // and arc_tangents_in_alpha says they do, until the caller takes std::atan of each.
    bool leave_arc_tangents = false;
    bool arc_tangents_in_alpha = false;
};

namespace detail {
// The first i in [0, size) where before(i) is false (size if none), before being true and then false over the
// range: std::partition_point's answer, searched outward from hint in growing steps, so that lookups of nearby
// values (corners taken along an outline) cost a step or two each rather than a search of the whole range.
template <class Before> std::size_t partition_point_from(std::size_t size, std::size_t hint, const Before &before) {
    hint = std::min(hint, size);
    std::size_t lo = hint, hi = hint; // the answer lies in [lo, hi]
    std::size_t step = 1;
    if (hint < size && before(hint)) {
        lo = hint + 1;
        hi = std::min(lo, size);
        while (hi < size && before(hi)) {
            lo = hi + 1;
            hi = std::min(lo + step, size);
            step *= 2;
        }
    } else {
        while (lo > 0 && !before(lo - 1)) {
            hi = lo - 1;
            lo = hi >= step ? hi - step : 0;
            step *= 2;
        }
    }
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
// std::lower_bound and std::upper_bound over ascending values, as places, searched from hint.
template <class Values> std::size_t lower_bound_from(const Values &values, double x, std::size_t hint) {
    return partition_point_from(values.size(), hint, [&](std::size_t i) { return values[i] < x; });
}
template <class Values> std::size_t upper_bound_from(const Values &values, double x, std::size_t hint) {
    return partition_point_from(values.size(), hint, [&](std::size_t i) { return !(x < values[i]); });
}

// The runs a list falls into, each ascending or descending (sort_values, sort_places_by).
constexpr std::size_t kMostSortRuns = 16;
struct SortRuns {
    std::size_t ends[kMostSortRuns + 1] = {0};
    bool descends[kMostSortRuns] = {};
    std::size_t count = 0;
};

// Cuts items into runs that ascend or descend by less; false where they fall into more than kMostSortRuns. Equal
// items lead a run either way: an edge's end repeated as the next edge's start would otherwise cut a falling outline
// into runs of two.
template <class Items, class Less> bool split_into_runs(const Items &items, const Less &less, SortRuns &runs) {
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n;) {
        if (runs.count == kMostSortRuns)
            return false;
        std::size_t j = i + 1;
        while (j < n && !less(items[i], items[j]) && !less(items[j], items[i]))
            ++j;
        const bool descends = j < n && less(items[j], items[i]);
        while (j < n && (descends ? !less(items[j - 1], items[j]) : !less(items[j], items[j - 1])))
            ++j;
        runs.descends[runs.count] = descends;
        runs.ends[++runs.count] = j;
        i = j;
    }
    return true;
}

// Turns the descending runs and merges neighbouring runs until one is left.
template <class Items, class Less> void merge_runs(Items &items, const Less &less, SortRuns &runs) {
    const auto at = [&](std::size_t k) { return items.begin() + static_cast<std::ptrdiff_t>(k); };
    for (std::size_t r = 0; r < runs.count; ++r)
        if (runs.descends[r])
            std::reverse(at(runs.ends[r]), at(runs.ends[r + 1]));
    while (runs.count > 1) {
        std::size_t merged = 0;
        for (std::size_t r = 0; r < runs.count; r += 2) {
            if (r + 1 < runs.count)
                std::inplace_merge(at(runs.ends[r]), at(runs.ends[r + 1]), at(runs.ends[r + 2]), less);
            runs.ends[++merged] = runs.ends[std::min(r + 2, runs.count)];
        }
        runs.count = merged;
    }
}

// Sorts finite values ascending with the result of std::sort, bit for bit. Corners taken along outlines fall into
// a few runs that ascend or descend, which are turned and merged in about the time of reading them; other lists,
// and lists holding zeros of both signs (equal, so std::sort may leave either first), take std::sort itself.
template <class Values> void sort_values(Values &values) {
    const auto less = [](double a, double b) { return a < b; };
    SortRuns runs;
    if (!split_into_runs(values, less, runs)) {
        std::sort(values.begin(), values.end());
        return;
    }
    bool plus_zero = false, minus_zero = false;
    for (const double v : values)
        if (v == 0.0)
            (std::signbit(v) ? minus_zero : plus_zero) = true;
    if (plus_zero && minus_zero) {
        std::sort(values.begin(), values.end());
        return;
    }
    merge_runs(values, less, runs);
}

// Sorts places ascending by key(place), the order of equal keys left open: places whose keys come in a few runs up or
// down are turned and merged, in about the time of reading them; others take std::sort.
template <class Places, class Key> void sort_places_by(Places &places, const Key &key) {
    const auto less = [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); };
    SortRuns runs;
    if (!split_into_runs(places, less, runs)) {
        std::sort(places.begin(), places.end(), less);
        return;
    }
    merge_runs(places, less, runs);
}

// Sorts the breaks by x as std::sort does (the order of equal x aside), merging a long run that already ascends
// with the others; `others` is working storage.
void sort_station_breaks(std::vector<SliceScratch::Break> &breaks, std::vector<SliceScratch::Break> &others);
} // namespace detail

// Gives slices whose alpha still holds the tangent of their base angle (scratch.arc_tangents_in_alpha) their
// angles; slices that have them are left as they are.
void take_arc_angles(std::vector<Slice> &slices, SliceScratch &scratch);

// A section that the method of slices cannot cut into continuous columns of soil.
class ModelGeometryError : public InputRefusal {
public:
    using InputRefusal::InputRefusal;
};

// Read-only once built: every operation is const and keeps no scratch state, so one geometry
// is shared by the searches' worker threads. Only `load_breaks` may be filled by the caller,
// before the geometry is shared.
class RegionGeometry : public GeometryEngine {
public:
    using XY = std::pair<double, double>;

    // One region edge as stored; the first end is the corner that comes first in the polygon.
    struct GroundEdge {
        double x1 = 0.0;
        double y1 = 0.0;
        double x2 = 0.0;
        double y2 = 0.0;
    };

    // A slip surface prepared for slicing: a circle, or a polyline the def points at (not owned: the
    // points must outlive the def).
    struct SlipSurfaceDef {
        double x_entry = 0.0;
        double x_exit = 0.0;
        double axis_x = 0.0;
        double axis_y = 0.0;
        bool circular = false;
        double xc = 0.0;
        double yc = 0.0;
        double R = 1.0;
        const std::vector<XY> *polyline = nullptr; // the surface's points, left to right, when not circular
        std::vector<double> breaks;                // extra hard breaks
        std::vector<double> stations;              // slice boundaries fixed in advance, used as they are

        // Elevation of the surface at x; empty off the circle's lower arc or beyond the polyline's ends.
        std::optional<double> surface_y(double x) const;
    };
    // Throws ModelGeometryError for a faulty polygon, a coordinate, water or load value that is not
    // finite, and soil values outside any soil (a negative or non-finite unit weight or c', a phi' outside
    // 0 to below 90 degrees).
    RegionGeometry(std::vector<RegionPoint> points, std::vector<Region> regions,
                   std::optional<std::vector<XY>> water_table = std::nullopt, std::optional<double> ru = std::nullopt,
                   double water_unit_weight = 9.807, std::vector<LiveLoad> live_loads = {});

    double gamma_w() const override;
    std::vector<Slice> generate_slices(double xc, double yc, double R, int n) const override;
    // (smallest x, largest x) over all points, used by a region or not.
    std::pair<double, double> ground_bounds() const override;
    // Throws std::invalid_argument where x has no ground.
    double ground_elevation(double x) const override;
    // ground_polyline.
    std::vector<XY> ground_line() const override;
    std::pair<double, double> entry_exit_x(double xc, double yc, double R) const override;

    std::optional<double> ground_elevation_opt(double x) const;

    // Slices of a polyline surface given left to right, with its moment axis.
    std::vector<Slice> generate_slices_on_polyline(const std::vector<XY> &points, double axis_x, double axis_y,
                                                   int n) const;
    // The def of a circle between its entry and exit.
    SlipSurfaceDef circle_surface(double xc, double yc, double R) const;
    // Slices of any def, left to right; n is a target count.
    std::vector<Slice> generate_slices_on(const SlipSurfaceDef &def, int n) const;
    std::vector<double> circle_stations(const SlipSurfaceDef &def, int n) const;
    std::vector<double> polyline_stations(const SlipSurfaceDef &def, const std::vector<XY> &points, int n) const;

    // The allocation-free road for searches: the same slices as generate_slices and
    // generate_slices_on_polyline (same boundaries, weights, pore pressures, refusals and texts), written
    // into `out` (old contents replaced, capacity kept) with `scratch` as working storage. Once the
    // buffers have grown to the largest surface met, slicing touches the heap only to build the sentence
    // of a refusal. A scratch serves one thread at a time; `out` may not be a buffer of the scratch.
    void slice_circle(double xc, double yc, double R, int n, SliceScratch &scratch,
                      std::vector<Slice> &out) const override;
    void slice_circle_or_refusal(double xc, double yc, double R, int n, SliceScratch &scratch, std::vector<Slice> &out,
                                 std::optional<SurfaceRefusal> &refusal) const override;
    void slice_polyline(const std::vector<XY> &points, double axis_x, double axis_y, int n, SliceScratch &scratch,
                        std::vector<Slice> &out) const;
    // Slices of any def into `out`, as generate_slices_on.
    // A slice that cannot be formed is handed back in `refusal` (out then empty).
    void slice_def(const SlipSurfaceDef &def, int n, SliceScratch &scratch, std::vector<Slice> &out,
                   std::optional<SurfaceRefusal> &refusal) const;

    // The region whose polygon contains the point, later regions first; null when none.
    const Region *region_containing(double x, double y) const;
    // Throws std::out_of_range for an unknown region id.
    bool point_in_region(const Region &region, double x, double y) const;
    // Throws std::out_of_range for an unknown region id.
    std::vector<XY> resolved_region_points(const Region &region) const;
    bool edge_on_ground(double x1, double y1, double x2, double y2) const;

    // The water table interpolated at x, clamped to its end values; std::logic_error without a table.
    double water_table_at(double x) const;
    // ground_elevation_opt and water_table_at for x taken mostly left to right: the place holds where the x
    // before was found (start it at 0) and makes the next lookup a step or two; the answers are the same.
    std::optional<double> ground_elevation_from(double x, std::size_t &place) const;
    double water_table_from(double x, std::size_t &place) const;

    std::vector<RegionPoint> points;
    std::vector<Region> regions;
    std::unordered_map<int, std::size_t> region_index_by_id;
    std::vector<std::vector<XY>> region_polygons;
    std::vector<double> envelope_x;
    std::vector<int> envelope_edge; // per interval of envelope_x: index into ground_edges, or -1
    std::vector<GroundEdge> ground_edges;
    std::vector<XY> ground_polyline;
    std::optional<std::vector<XY>> water_table;
    std::optional<double> ru;
    double water_unit_weight = 9.807;
    std::vector<LiveLoad> live_loads;
    std::vector<double> load_breaks; // filled by the caller before slicing

private:
    friend struct RegionGeometryTestAccess; // lets a test slice without the band margins
    friend class GroundSurface;             // the only holder of a geometry built without its slicing lookups
    // The checks of the inputs and the ground's lookups alone: a geometry that must never be sliced or searched,
    // which only GroundSurface builds (and which the public constructor completes). The points are read, not kept
    // (the public constructor keeps them); store_bytes sizes the lookups' store.
    struct WithoutSlicing {};
    RegionGeometry(WithoutSlicing, const std::vector<RegionPoint> &section_points, std::vector<Region> &&regions,
                   std::optional<std::vector<XY>> &&water_table, std::optional<double> ru, double water_unit_weight,
                   std::vector<LiveLoad> &&live_loads, std::size_t store_bytes);
    // The checks and the ground's lookups of the private constructor, over the regions held; the lookups' lists
    // are refilled in the room they have.
    void check_and_build_ground(const std::vector<RegionPoint> &section_points);
    // The storage of the lookups built with the geometry: a block sized from the corners, and a few larger ones
    // where that falls short. With a block per list, a large section's lists went back to the system with each
    // geometry and were faulted in again by the next; from one store they are handed back and taken whole. The
    // lists live as long as the geometry and never shrink, so the store frees nothing before the end.
    // A copied geometry's lists take the ordinary heap. A moved one's lists stay in the store, which the two
    // geometries then share. An assigned one keeps its own store, and its lists are assigned into it.
    class LookupStore {
    public:
        explicit LookupStore(std::size_t bytes) : arena(std::make_shared<std::pmr::monotonic_buffer_resource>(bytes)) {}
        LookupStore(const LookupStore &) {}
        LookupStore(LookupStore &&other) noexcept : arena(other.arena) {}
        LookupStore &operator=(const LookupStore &) { return *this; }
        LookupStore &operator=(LookupStore &&) noexcept { return *this; }
        ~LookupStore() = default;
        std::pmr::memory_resource *resource() const { return arena.get(); }

    private:
        std::shared_ptr<std::pmr::monotonic_buffer_resource> arena;
    };
    static std::size_t lookup_bytes(const std::vector<Region> &regions);
    LookupStore lookup_store{lookup_bytes(regions)};
    template <class T> struct Lookup : std::pmr::vector<T> {
        explicit Lookup(const LookupStore &store) : std::pmr::vector<T>(store.resource()) {}
        Lookup(const Lookup &other) = default;
        Lookup(Lookup &&other) noexcept = default;
        Lookup &operator=(const Lookup &other) = default;
        Lookup &operator=(Lookup &&other) = default;
    };
    // The circle's entry and exit, or the error that finding them would throw, handed back in `refusal`.
    std::pair<double, double> entry_exit_into(double xc, double yc, double R, SliceScratch &scratch,
                                              std::optional<SurfaceRefusal> &refusal) const;
    void circle_stations_into(const SlipSurfaceDef &def, int n, SliceScratch &scratch) const;
    void polyline_stations_into(const SlipSurfaceDef &def, const std::vector<XY> &points, int n,
                                SliceScratch &scratch) const;
    // Slices at the stations already in scratch.stations.
    void slice_stations(const SlipSurfaceDef &def, int n, SliceScratch &scratch, std::vector<Slice> &out) const;
    void slice_def_at(const SlipSurfaceDef &def, int n, bool stations_ready, SliceScratch &scratch,
                      std::vector<Slice> &out, std::optional<SurfaceRefusal> &refusal) const;
    // The steps of slice_def_at. Stations of the slices: the def's own, a circle's, or an even split with the
    // section's breaks.
    void stations_into(const SlipSurfaceDef &def, int n, SliceScratch &scratch) const;
    struct BandView;
    struct SliceAt;
    // What the soil column asks of band (kNoBand for none).
    inline BandView band_view(std::size_t band) const;
    // The column's heights at x_mid from the base up to the ground, sorted, with every region edge between
    // them; their count comes back and below_base counts the edges under the column.
    inline std::size_t column_heights_into(double x_mid, double y_base, double ground, std::size_t band,
                                           const BandView &view, double *heights, std::size_t &below_base) const;
    // The base's angle, length, sine and cosine where the surface is not an exact chord.
    inline void base_angle_into(const SlipSurfaceDef &def, double x_mid, double b, double &alpha, double &length,
                                double &sin_a, double &cos_a) const;
    // Writes every member of slice i (the slot may hold a slice of an earlier surface) and its base's numbers.
    inline void store_slice(Slice &s, std::size_t i, SliceScratch &scratch, const SliceAt &at,
                            const Region *base_region, double u, double surface_load, double ponded_load) const;
    // Throws for the first slice that came out with a number that is not finite.
    void check_sliced_numbers(std::vector<Slice> &slices, const std::vector<double> &stations,
                              SliceScratch &scratch) const;
    // ground_elevation_opt and ground_elevation_from with the answer in y, and whether there is one: the
    // forms of the hot loops (an optional<double> comes back through memory, which stalls its reader).
    bool ground_elevation_into(double x, double &y) const;
    bool ground_walk_into(double x, std::size_t &place, double &y) const;
    // ground_walk_into as a detail::GroundAt over a GroundWalk, for the entry and exit search, which asks
    // mostly left to right.
    struct GroundWalk {
        const RegionGeometry *geometry;
        std::size_t place;
    };
    static bool ground_walk_at(const void *walk, double x, double &y);
    // ground_elevation_into and edge_on_ground for x taken along an outline: place holds where the x before was
    // found (start it at 0), from which the next lookup searches outward; the answers are the same.
    bool ground_elevation_near(double x, std::size_t &place, double &y) const;
    bool edge_on_ground_near(double x1, double y1, double x2, double y2, std::size_t &place) const;
    // ground_elevation_into at an x in range, k the count of envelope_x at or left of x.
    bool ground_elevation_past(double x, std::size_t k, double &y) const;
    // ground_elevation_past's examination of the interval of x and the one before it.
    bool ground_elevation_across(double x, std::size_t k, double &y) const;
    // The count of envelope_x at or left of x.
    std::size_t envelope_count_to(double x) const;
    // The first point of the water table at or right of x.
    std::size_t water_point_from(double x) const;
    // Per interval of envelope_x, its edge's numbers as the height at an x inside takes them, and whether the
    // interval before has a different edge that reaches on across this one (else inside it no other edge counts).
    struct EnvelopeSpan {
        double x1 = 0.0;
        double y1 = 0.0;
        double run = 0.0;  // x2 - x1
        double rise = 0.0; // y2 - y1
        bool present = false;
        bool level = false;
        bool edge_before_reaches = false;
    };
    Lookup<EnvelopeSpan> envelope_span{lookup_store};
    // water_table_at at an x strictly inside the table, right its first point at or right of x.
    double water_table_between(double x, std::size_t right) const;
    void build_ground_envelope();
    // The plain builds that the indexed ones (build_ground_envelope, build_bands) must match exactly.
    void build_ground_envelope_plain();
    void collect_ground_edges();
    void fill_envelope_spans();
    void build_ground_polyline();
    // The ground line as build_ground_polyline makes it, into `line`.
    void ground_polyline_into(std::vector<XY> &line) const;
    void build_slicing_lookups();
    void collect_band_x();
    void build_bands();
    void build_bands_plain();
    // The column lists of band_level_y and band_sloped from band_edges, band by band: the reference of the counted
    // build in build_bands.
    void build_band_columns_plain();
    // region_containing through the crossing index of each region (the same answers).
    const Region *region_at(double x, double y) const;
    // region_containing, asking every edge of the regions whose height range holds y.
    const Region *region_at_plain(double x, double y) const;
    // The region of a slice base whose point 1e-6 above it lies in no region: the one holding the base
    // itself, else the one whose outline passes within the 1e-7 of on_boundary; later regions first.
    const Region *region_under_base(double x, double y_base) const;
    // The band of band_x that holds x (the one to its right at a band's end, the last at the last end), or
    // npos where no non-vertical edge reaches x; `hint`, a band that may hold x, saves the search.
    std::size_t band_of(double x, std::size_t hint) const;
    static constexpr std::size_t kNoBand = static_cast<std::size_t>(-1);
    static constexpr std::size_t kMaxBandEdges = 64; // the most edges a band may have to use its margin
    // Calls fn(p, q) for every non-vertical region edge of the band that spans x, in the order of the polygons.
    template <class Fn> void for_each_edge_spanning(double x, std::size_t band, Fn &&fn) const;
    // in_range is x > lo && x < hi.
    template <class InRange, class SurfaceY>
    void add_corner_breaks(const SlipSurfaceDef &def, double lo, double hi, const InRange &in_range,
                           const SurfaceY &surface_y, std::vector<SliceScratch::Break> &breaks) const;
    // Calls fn(e) for the index of every slicing edge whose reach overlaps (lo, hi): x_reach_hi > lo and
    // x_reach_lo < hi, in no particular order.
    template <class Fn> void for_each_edge_reaching(double lo, double hi, Fn &&fn) const;
    // The water table's breaks of a surface over (lo, hi), in_range being x > lo && x < hi; the plain form asks every
    // point and segment of the table.
    template <class InRange, class SurfaceCrossings>
    void add_water_table_breaks(double lo, double hi, const InRange &in_range, std::vector<SliceScratch::Break> &breaks,
                                const SurfaceCrossings &surface_crossings) const;
    // add_water_table_breaks with the crossings of a circle, and its plain form.
    void add_circle_water_breaks(double xc, double yc, double R, double lo, double hi,
                                 std::vector<SliceScratch::Break> &breaks) const;
    void add_circle_water_breaks_plain(double xc, double yc, double R, double lo, double hi,
                                       std::vector<SliceScratch::Break> &breaks) const;
    template <class InRange, class SurfaceCrossings>
    void add_water_table_breaks_plain(const InRange &in_range, std::vector<SliceScratch::Break> &breaks,
                                      const SurfaceCrossings &surface_crossings) const;

    // Lookups of the section that every slicing asks, built once with the geometry.
    struct SlicingEdge {
        XY p;                          // first corner of the edge in its polygon
        XY q;                          // the next corner
        bool on_ground;                // edge_on_ground of the edge
        double dx, dy;                 // q - p
        double dd;                     // dx^2 + dy^2
        bool point_like;               // too short to meet a circle
        double x_reach_lo, x_reach_hi; // no point the slicing finds on the edge lies outside these
    };
    Lookup<SlicingEdge> slicing_edges{lookup_store};    // every region edge, polygon by polygon
    Lookup<std::size_t> edge_water_begin{lookup_store}; // per edge, where its entries in edge_water start
    Lookup<XY> edge_water{lookup_store};                // crossings of each edge off the ground with the water table
    Lookup<double> band_x{lookup_store};                // ascending distinct x of the non-vertical edges' ends
    Lookup<std::size_t> band_begin{lookup_store};       // per band between two band_x, where its entries start
    // The non-vertical edges that reach each band, in order (into slicing_edges).
    Lookup<std::uint32_t> band_edges{lookup_store};
    std::size_t most_band_edges = 0; // the most edges any band has
    // A band edge that reaches inside its band (so spans every x strictly inside it), with the differences
    // column_height takes, worked out once.
    struct ColumnEdge {
        double x0, y0; // its first corner
        double dx, dy; // to the next corner
        bool level;    // its corners at the same height
    };
    // Per band, the band_edges that reach inside it, in two flat lists with where each band's entries start: the
    // heights of the level ones (those whose height the column takes as it is, x - x0 finite at both band ends),
    // ascending, and the others, in their order.
    Lookup<std::size_t> band_level_begin{lookup_store};
    Lookup<double> band_level_y{lookup_store};
    Lookup<std::size_t> band_sloped_begin{lookup_store};
    Lookup<ColumnEdge> band_sloped{lookup_store};
    // Where a soil column's region is the same for every point of a band with as many edges below it.
    // At an x farther than band_x_margin from the band's ends, region_at's even-odd count agrees with the
    // exact one for every height farther than the band's margin from each edge's column height: no corner
    // lies at that x, and the band's edges keep their order across it, so the count then depends only on
    // how many of the band's edges pass below the point. A band with a margin of 0 (or a section without
    // margins) always asks region_at.
    Lookup<double> band_margin{lookup_store};
    double band_x_margin = 0.0;
    void build_band_margins();
    // Per band with a margin, per count of its inner edges below a clear height, the index of the region there
    // (-1 for none, kRegionNotKnown where no clear height of that count was found), worked out once at a clear
    // point of the band: slices on a dense ground line each lie in a band of their own, and would otherwise ask
    // region_at for every slice.
    Lookup<std::size_t> band_region_begin{lookup_store};
    Lookup<std::int32_t> band_region{lookup_store};
    static constexpr std::int32_t kRegionNotKnown = -2;
    void build_band_regions();
    // The regions from the parity of each region's inner edges under the clear height.
    void build_band_regions_by_parity();
    // The regions by asking region_at at each clear height: the reference the parity must match exactly.
    void build_band_regions_plain();
    // A non-vertical edge's height at x, as the soil column takes it.
    static double column_height(const XY &p, const XY &q, double x);
    struct SlicingCorner {
        XY at;
        bool has_ground; // the ground has an elevation at the corner's x
        bool on_ground;  // the corner lies on the ground (within 1e-7)
    };
    Lookup<SlicingCorner> slicing_corners{lookup_store}; // every region corner, polygon by polygon
    // The corners and the edges by x, so that a surface visits those over its mass, not every one: the corners'
    // x ascending with where each is in slicing_corners; the edges by x_reach_lo ascending, with the largest
    // x_reach_hi under each node of a tree over that order (node k's halves at 2k and 2k + 1, leaves from
    // edge_reach_leaves on, -inf past the last edge).
    Lookup<double> corner_x_ascending{lookup_store};
    Lookup<std::uint32_t> corner_by_x{lookup_store};
    Lookup<double> edge_reach_lo_ascending{lookup_store};
    Lookup<std::uint32_t> edge_by_reach{lookup_store};
    Lookup<double> edge_reach_hi_most{lookup_store};
    std::size_t edge_reach_leaves = 0;
    void build_reach_index();
    // edge_water_begin and edge_water, each edge asking only the table's segments its x range reaches; the plain
    // build asks every segment for every edge.
    void build_water_crossings();
    void build_water_crossings_plain();
    // water_ground_x likewise, each table segment asking the ground segments its x range reaches.
    void build_water_ground_crossings();
    void build_water_ground_crossings_plain();
    double water_margin = 0.0;            // how far past a table segment's x range a crossing found on it may lie
    std::vector<double> water_ground_x;   // where the water table's segments cross the ground line
    std::vector<double> corner_x;         // every region corner's x, polygon by polygon
    std::vector<double> entry_candidates; // corner_x and the ground line's x, ascending
    detail::PolylineBoxes ground_boxes;   // the ground line's, for a circle's crossings
    Lookup<std::pair<double, double>> region_y_range{lookup_store}; // per region, lowest and highest corner
    // Each region's edges as point_in_polygon pairs them (a corner and the one before it), flagged
    // vertical, with where each region's edges start.
    struct RegionEdge {
        double ax, ay, bx, by;
        bool vertical;
    };
    Lookup<RegionEdge> region_edges{lookup_store};
    // A crossing index per region, which region_at asks. region_at_plain's count of a region's edges crossing
    // height y right of x is the count of the straddling edges whose reach lies wholly right of x (their crossing
    // cannot round to x or left of it), found by height in a tree over the region's corner heights whose nodes list
    // their edges by reach, and the exact test of the few edges whose reach holds x, found through a tree over
    // reach. Built in O(n log n), asked in O(log^2 n) per region: a level index listing each height's straddling
    // edges grows with the square of an uneven ground line's points, whose edges straddle many heights.
    // Empty where the coordinates leave no bound on the crossings' rounding (see build_region_crossings).
    Lookup<std::size_t> crossing_y_begin{lookup_store};    // per region, where its heights start
    Lookup<double> crossing_y{lookup_store};               // per region, its straddling edges' ends' heights
    Lookup<std::size_t> crossing_node_begin{lookup_store}; // per region, its first node in crossing_list_begin
    Lookup<std::size_t> crossing_list_begin{lookup_store}; // per node (1 the root), where its list starts
    // Per node, the reach lo of the edges straddling every height of the node and of no node above it, ascending.
    Lookup<double> crossing_list_reach{lookup_store};
    Lookup<std::size_t> crossing_near_begin{lookup_store};  // per region, where its sloped edges start below
    Lookup<std::uint32_t> crossing_near_edge{lookup_store}; // a region's edges that are not vertical, by reach lo
    Lookup<double> crossing_near_lo{lookup_store};          // their reach lo, ascending
    // Per region, a tree over its crossing_near_edge of the largest reach hi under each node (node k's halves at
    // 2k and 2k + 1, leaves from half its size on, -inf past the last edge), and where each region's starts.
    Lookup<std::size_t> crossing_near_tree_begin{lookup_store};
    Lookup<double> crossing_near_hi_most{lookup_store};
    void build_region_crossings();
    // Whether region r holds (x, y) by region_at_plain's even-odd count, through the crossing index.
    bool crossing_inside(std::size_t r, double x, double y) const;
    Lookup<double> region_phi{lookup_store};     // each region's phi' in radians
    Lookup<double> region_tan_phi{lookup_store}; // std::tan of each region_phi
    Lookup<std::size_t> region_edge_begin{lookup_store};
    void apply_ponded_water(std::vector<Slice> &slices, const std::vector<double> &stations,
                            const SlipSurfaceDef &def) const;
};

// The ground surface of a section on its own, for those who draw or sample the ground line and never slice: the
// same checks of the section and the same ground as RegionGeometry's, bit for bit, without the slicing lookups
// (on a long outline most of a geometry's build). It offers no slicing, so none can be asked of it.
class GroundSurface {
public:
    using XY = RegionGeometry::XY;
    // Throws ModelGeometryError where RegionGeometry's constructor would, for the same inputs. The points are read,
    // not kept: a surveyed section's points need no copy.
    GroundSurface(const std::vector<RegionPoint> &points, std::vector<Region> regions);
    // The ground of another section (or the same one changed), as a new GroundSurface of it would be, built in the
    // room of this one's lookups: a section drawn again at each edit then takes no fresh memory for its ground.
    // Throws as the constructor; the surface then has no ground anywhere until rebuilt.
    void rebuild(const std::vector<RegionPoint> &points, std::vector<Region> regions);

    std::optional<double> ground_elevation_opt(double x) const { return geometry_.ground_elevation_opt(x); }
    // For x taken mostly left to right, as RegionGeometry::ground_elevation_from.
    std::optional<double> ground_elevation_from(double x, std::size_t &place) const {
        return geometry_.ground_elevation_from(x, place);
    }
    double ground_elevation(double x) const { return geometry_.ground_elevation(x); }
    // (smallest x, largest x) over all points, used by a region or not.
    std::pair<double, double> ground_bounds() const { return bounds_; }
    // Worked out at each call: those who sample the ground do not need it kept.
    std::vector<XY> ground_polyline() const;
    const std::vector<double> &envelope_x() const { return geometry_.envelope_x; }

private:
    void take_bounds(const std::vector<RegionPoint> &points);
    RegionGeometry geometry_;
    std::pair<double, double> bounds_;
};

// In line: the slicing asks for the ground and the water table at every slice, and the heights then come back in
// registers.
inline bool RegionGeometry::ground_walk_into(double x, std::size_t &k, double &y) const {
    if (envelope_x.empty() || !(x >= envelope_x.front() && x <= envelope_x.back()))
        return false; // NaN included, as ground_elevation_into
    // From the place of an x to the left a step or two; else the search.
    if (k == 0 || k > envelope_x.size() || envelope_x[k - 1] > x)
        k = envelope_count_to(x);
    while (k < envelope_x.size() && envelope_x[k] <= x)
        ++k;
    return ground_elevation_past(x, k, y);
}

template <class Fn> inline void RegionGeometry::for_each_edge_reaching(double lo, double hi, Fn &&fn) const {
    if (!(lo < hi) || edge_reach_leaves == 0)
        return; // no point of any edge is in range (NaN included)
    // The edges whose x_reach_lo is below hi come first in edge_by_reach; of those, the tree leads to the ones
    // whose x_reach_hi passes lo.
    const auto count =
        static_cast<std::size_t>(std::lower_bound(edge_reach_lo_ascending.begin(), edge_reach_lo_ascending.end(), hi) -
                                 edge_reach_lo_ascending.begin());
    struct Visit {
        std::size_t node, first, width; // the node and its leaves [first, first + width)
    };
    Visit stack[2 * 64];
    std::size_t top = 0;
    stack[top++] = {1, 0, edge_reach_leaves};
    while (top > 0) {
        const Visit v = stack[--top];
        if (v.first >= count || !(edge_reach_hi_most[v.node] > lo))
            continue;
        if (v.width <= 16) { // a run of a few is read straight through
            const std::size_t end = std::min(v.first + v.width, count);
            for (std::size_t i = v.first; i < end; ++i)
                if (edge_reach_hi_most[edge_reach_leaves + i] > lo)
                    fn(static_cast<std::size_t>(edge_by_reach[i]));
            continue;
        }
        const std::size_t half = v.width / 2;
        stack[top++] = {2 * v.node + 1, v.first + half, half};
        stack[top++] = {2 * v.node, v.first, half};
    }
}

inline double RegionGeometry::water_table_from(double x, std::size_t &right) const {
    if (!water_table || water_table->empty())
        return water_table_at(x); // which says there is none
    const std::vector<XY> &wt = *water_table;
    if (x <= wt.front().first)
        return wt.front().second;
    if (!(x < wt.back().first)) // NaN included
        return wt.back().second;
    // From the place of an x to the left a step or two; else the search.
    if (right == 0 || right >= wt.size() || wt[right - 1].first >= x)
        right = water_point_from(x);
    while (wt[right].first < x)
        ++right;
    return water_table_between(x, right);
}

inline double RegionGeometry::water_table_between(double x, std::size_t right) const {
    const std::vector<XY> &wt = *water_table;
    const XY &a = wt[right - 1];
    const XY &b = wt[right];
    if (b.first == a.first)
        return a.second;
    return a.second + (x - a.first) / (b.first - a.first) * (b.second - a.second);
}

inline bool RegionGeometry::ground_elevation_past(double x, std::size_t k, double &y) const {
    // Strictly inside an interval its own edge spans x, and the one before counts only where it reaches on:
    // ground_elevation_across without its lookups and tests.
    if (k >= 1 && k < envelope_x.size() && x > envelope_x[k - 1] && !envelope_span[k - 1].edge_before_reaches) {
        const EnvelopeSpan &span = envelope_span[k - 1];
        if (!span.present)
            return false;
        const double h = span.level ? span.y1 : span.y1 + (x - span.x1) / span.run * span.rise;
        if (!(h > -1e18))
            return false;
        y = h;
        return true;
    }
    return ground_elevation_across(x, k, y);
}

} // namespace slope_stability
