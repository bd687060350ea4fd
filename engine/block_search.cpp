#include "engine/block_search.h"

#include "engine/format.h"
#include "engine/geometry_region.h"
#include "engine/thread_scratch.h"
#include "engine/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace slope_stability {
namespace {

using XY = std::pair<double, double>;

constexpr double pi = 3.14159265358979323846;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
// The ray and base marches: steps along the whole length, then halvings of the step that crossed.
constexpr int march_steps = 400;
constexpr int halvings = 80;

// Kept without heap storage: a search may hold up to max_block_combinations of them.
struct BlockCandidate {
    std::array<XY, 4> vertices; // left to right
    int vertex_count = 4;       // 3 when the base daylights
    double left_angle = 0.0;
    double right_angle = nan_value; // NaN for a three-vertex candidate

    std::vector<XY> polyline() const { return {vertices.begin(), vertices.begin() + vertex_count}; }
    XY front() const { return vertices[0]; }
    XY back() const { return vertices[static_cast<std::size_t>(vertex_count - 1)]; }
};

// Where a path first reaches the ground between parameter `below` (ground strictly above the
// path) and `above` (not). A midpoint without ground ends the search there.
template <class PointAt>
XY bisect_to_ground(const RegionGeometry &geometry, const PointAt &point_at, double below, double above) {
    for (int k = 0; k < halvings; ++k) {
        const double mid = 0.5 * (below + above);
        const XY p = point_at(mid);
        const auto ground = geometry.ground_elevation_opt(p.first);
        if (!ground)
            return p;
        if (*ground > p.second)
            below = mid;
        else
            above = mid;
    }
    return point_at(0.5 * (below + above));
}

// Marches a path that starts below the ground over the parameters (0, length] in march_steps
// steps and bisects the first step that reaches the ground. None when a step leaves the ground
// profile or the path never reaches the ground.
template <class PointAt>
std::optional<XY> march_to_ground(const RegionGeometry &geometry, const PointAt &point_at, double length) {
    double previous = 0.0;
    for (int i = 1; i <= march_steps; ++i) {
        const double t = i * length / march_steps;
        const XY point = point_at(t);
        const auto ground = geometry.ground_elevation_opt(point.first);
        if (!ground)
            return std::nullopt;
        if (*ground > point.second) {
            previous = t;
            continue;
        }
        return bisect_to_ground(geometry, point_at, previous, t);
    }
    return std::nullopt;
}

// Where the base P -> Q comes out of the ground, when P lies below the ground and Q does not.
std::optional<XY> base_daylight(const RegionGeometry &geometry, XY p, XY q) {
    const auto ground_p = geometry.ground_elevation_opt(p.first);
    const auto ground_q = geometry.ground_elevation_opt(q.first);
    if (!ground_p || !ground_q)
        return std::nullopt;
    if (!(*ground_p > p.second) || *ground_q > q.second)
        return std::nullopt;
    const auto point_at = [&](double s) {
        return XY{p.first + s * (q.first - p.first), p.second + s * (q.second - p.second)};
    };
    return march_to_ground(geometry, point_at, 1.0);
}

// Equal values switch the test off; a NaN limit never excludes.
bool within_limits(double x, const std::pair<double, double> &limits) {
    if (limits.first == limits.second)
        return true;
    return !(x < limits.first) && !(x > limits.second);
}

double ray_length(const RegionGeometry &geometry) {
    if (geometry.points.empty())
        return 0.0;
    double x_min = geometry.points.front().x, x_max = x_min;
    double y_min = geometry.points.front().y, y_max = y_min;
    for (const auto &p : geometry.points) {
        x_min = std::min(x_min, p.x);
        x_max = std::max(x_max, p.x);
        y_min = std::min(y_min, p.y);
        y_max = std::max(y_max, p.y);
    }
    return std::hypot(x_max - x_min, y_max - y_min);
}

double grid_point_count(const BlockGrid &grid) {
    return (std::max(grid.nx, 0) + 1.0) * (std::max(grid.ny, 0) + 1.0);
}

double grid_angle_count(const BlockGrid &grid) {
    return grid.n_angle_div < 1 ? 1.0 : grid.n_angle_div + 1.0;
}

[[noreturn]] void refuse_combinations(double bound) {
    // The limit in words must follow max_block_combinations.
    throw InputRefusal("The block grids and their projection angles could form up to " + format_g(bound) +
                       " candidate surfaces, more than the two million one search can take. Use fewer "
                       "grid points or fewer angle divisions.");
}

// For each left point, the right points with P.x < Q.x in index order, found through the right
// points sorted by x so that the work follows the pairs, not the product of the grid sizes.
class PairFinder {
public:
    explicit PairFinder(const std::vector<XY> &right_points) : right_points_(right_points) {
        for (std::size_t q = 0; q < right_points.size(); ++q)
            if (!std::isnan(right_points[q].first))
                by_x_.push_back(q);
        std::sort(by_x_.begin(), by_x_.end(),
                  [&](std::size_t a, std::size_t b) { return right_points[a].first < right_points[b].first; });
    }

    std::size_t count_right_of(double x) const {
        if (std::isnan(x))
            return 0;
        return static_cast<std::size_t>(by_x_.end() - first_right_of(x));
    }

    // Into `found`, whose storage is kept from call to call.
    void right_of(double x, std::vector<std::size_t> &found) const {
        found.clear();
        if (std::isnan(x))
            return;
        found.assign(first_right_of(x), by_x_.end());
        std::sort(found.begin(), found.end());
    }

private:
    std::vector<std::size_t>::const_iterator first_right_of(double x) const {
        return std::upper_bound(by_x_.begin(), by_x_.end(), x,
                                [&](double value, std::size_t q) { return value < right_points_[q].first; });
    }

    const std::vector<XY> &right_points_;
    std::vector<std::size_t> by_x_;
};

// A task of a run: called with the index and the number of the worker (0 on the calling thread).
class IndexTask {
public:
    template <class F>
    explicit IndexTask(const F &f)
        : context_(&f), call_([](const void *c, std::uint64_t i, int w) { (*static_cast<const F *>(c))(i, w); }) {}
    void operator()(std::uint64_t index, int worker) const { call_(context_, index, worker); }

private:
    const void *context_;
    void (*call_)(const void *, std::uint64_t, int);
};

// Runs a task on every index of the list on the search's threads; false when cancelled.
using RunIndices = std::function<bool(const std::vector<std::uint64_t> &indices, const IndexTask &task)>;

struct FormedCandidates {
    int combinations = 0;
    bool cancelled = false; // forming stopped early; the candidates are those formed before
};

// Forming alone can take seconds (a ray of up to 480 ground look-ups for every point and angle). The rays,
// nearly all of its work, are found first on the search's threads, and the candidates then formed from them
// in order on the calling thread, whose cancel query is asked before every pair of points.
// Into `candidates`, whose storage is kept from search to search.
FormedCandidates form_candidates(const RegionGeometry &geometry, const BlockSearchParams &params,
                                 const CancelQuery &cancel, const RunIndices &run,
                                 std::vector<BlockCandidate> &candidates) {
    // Refuse before anything grows with the counts: huge divisions would exhaust memory first.
    const double counts[] = {grid_point_count(params.left), grid_point_count(params.right),
                             grid_angle_count(params.left), grid_angle_count(params.right)};
    const double limit = static_cast<double>(max_block_combinations);
    if (std::any_of(std::begin(counts), std::end(counts), [&](double c) { return c > limit; }))
        refuse_combinations(counts[0] * counts[1] * counts[2] * counts[3]);

    const auto left_points = grid_points(params.left);
    const auto right_points = grid_points(params.right);
    const auto left_angles = grid_angles(params.left);
    const auto right_angles = grid_angles(params.right);
    const PairFinder pairs(right_points);
    // The most combinations the grids can form: every pair P.x < Q.x with every left ray finding ground.
    double pair_count = 0.0;
    for (const auto &p : left_points)
        pair_count += static_cast<double>(pairs.count_right_of(p.first));
    const double bound = pair_count * static_cast<double>(left_angles.size() * right_angles.size());
    if (bound > limit)
        refuse_combinations(bound);

    candidates.clear();
    FormedCandidates formed;
    if (pair_count == 0.0)
        return formed;

    // Only the rays a pair uses: those of the left points with a right point beyond them, and of the right
    // points beyond the leftmost such left point. Left ray p * |left angles| + a, then right ray
    // q * |right angles| + b after all the left ones.
    const std::size_t left_ray_count = left_points.size() * left_angles.size();
    const std::size_t right_ray_count = right_points.size() * right_angles.size();
    std::vector<std::uint64_t> wanted;
    double leftmost = std::numeric_limits<double>::infinity();
    for (std::size_t p = 0; p < left_points.size(); ++p) {
        if (pairs.count_right_of(left_points[p].first) == 0)
            continue;
        leftmost = std::min(leftmost, left_points[p].first);
        for (std::size_t a = 0; a < left_angles.size(); ++a)
            wanted.push_back(p * left_angles.size() + a);
    }
    for (std::size_t q = 0; q < right_points.size(); ++q)
        if (right_points[q].first > leftmost)
            for (std::size_t b = 0; b < right_angles.size(); ++b)
                wanted.push_back(left_ray_count + q * right_angles.size() + b);
    std::vector<std::optional<XY>> rays(left_ray_count + right_ray_count);
    const double length = ray_length(geometry);
    const auto find_ray = [&](std::uint64_t r, int) {
        if (r < left_ray_count) {
            const XY P = left_points[r / left_angles.size()];
            rays[r] = ray_to_ground(geometry, P.first, P.second, left_angles[r % left_angles.size()], length);
        } else {
            const std::size_t k = r - left_ray_count;
            const XY Q = right_points[k / right_angles.size()];
            rays[r] = ray_to_ground(geometry, Q.first, Q.second, right_angles[k % right_angles.size()], length);
        }
    };
    if (!run(wanted, IndexTask(find_ray))) {
        formed.cancelled = true;
        return formed;
    }

    std::vector<std::size_t> partners;
    partners.reserve(right_points.size());
    for (std::size_t p = 0; p < left_points.size(); ++p) {
        const XY P = left_points[p];
        pairs.right_of(P.first, partners);
        if (partners.empty())
            continue;
        const std::optional<XY> *left_rays = &rays[p * left_angles.size()];
        for (const std::size_t q : partners) {
            if (asked_to_cancel(cancel)) {
                formed.cancelled = true;
                return formed;
            }
            const XY Q = right_points[q];
            const std::optional<XY> *right_rays = &rays[left_ray_count + q * right_angles.size()];
            bool daylight_found = false;
            std::optional<XY> daylight;
            for (std::size_t a = 0; a < left_angles.size(); ++a) {
                const auto &G = left_rays[a];
                if (!G)
                    continue;
                const bool left_ok = G->first < P.first && within_limits(G->first, params.left_x_limits);
                for (std::size_t b = 0; b < right_angles.size(); ++b) {
                    ++formed.combinations;
                    const auto &E = right_rays[b];
                    if (E) {
                        if (left_ok && E->first > Q.first && within_limits(E->first, params.right_x_limits))
                            candidates.push_back({{*G, P, Q, *E}, 4, left_angles[a], right_angles[b]});
                    } else if (params.base_may_daylight && b == 0) {
                        // Only the first right angle may give the three-vertex candidate: once per (P, Q, a).
                        if (!daylight_found) {
                            daylight = base_daylight(geometry, P, Q);
                            daylight_found = true;
                        }
                        if (daylight && left_ok && within_limits(daylight->first, params.right_x_limits))
                            candidates.push_back({{*G, P, *daylight, XY{}}, 3, left_angles[a], nan_value});
                    }
                }
            }
        }
    }
    return formed;
}

XY candidate_axis(const BlockCandidate &candidate, const BlockSearchParams &params) {
    if (params.auto_axis)
        return auto_moment_axis(candidate.front(), candidate.back());
    return {params.axis_x, params.axis_y};
}

// What one worker keeps from candidate to candidate: the surface and its slices reuse their storage.
struct alignas(64) WorkerScratch {
    SlipSurfaceSpec spec;
    AnalysisSlices sliced;
    SliceScratch slicing;
};

// Slices the candidate into scratch.sliced and tells whether it is admissible: sliced without an
// exception, at least two slices, and no larger share than allowed lost to the crack-angle rule.
bool slice_candidate(const RegionGeometry &geometry, const BlockCandidate &candidate, const BlockSearchParams &params,
                     const AnalysisSliceOptions &options, WorkerScratch &scratch) {
    SlipSurfaceSpec &spec = scratch.spec;
    spec.circular = false;
    spec.polyline.assign(candidate.vertices.begin(), candidate.vertices.begin() + candidate.vertex_count);
    const XY axis = candidate_axis(candidate, params);
    spec.axis_x = axis.first;
    spec.axis_y = axis.second;
    try {
        generate_analysis_slices(geometry, spec, params.reinforcements, options, scratch.slicing, scratch.sliced);
        const AnalysisSlices &sliced = scratch.sliced;
        if (sliced.slices.size() < 2)
            return false;
        if (sliced.angle_dropped > 0) {
            const double dropped = sliced.angle_dropped;
            if (dropped / (static_cast<double>(sliced.slices.size()) + dropped) > params.max_dropped_fraction)
                return false;
        }
        return true;
    } catch (const EngineFailure &) {
        return false;
    }
}

// One slot per candidate, written only by the task of that candidate; the flags are bytes so that
// workers never share a memory location.
struct CandidateSlots {
    void reset(std::size_t n) {
        for (auto *flags : {&taken, &sliced, &judged, &screen_below_floor, &judge_below_floor})
            flags->assign(n, 0);
        screen_fs.assign(n, nan_value);
        verdicts.assign(n, std::nullopt);
    }
    std::vector<unsigned char> taken;
    std::vector<unsigned char> sliced;
    std::vector<unsigned char> judged;
    // A slice's m_alpha lies below surface_m_alpha_floor at the screen F.S. (which is then not kept) or at the
    // judge F.S. (which then does not count as solved).
    std::vector<unsigned char> screen_below_floor;
    std::vector<unsigned char> judge_below_floor;
    std::vector<double> screen_fs;
    std::vector<std::optional<SurfaceVerdict>> verdicts;

    // Judged and solved, and not refused for its m_alpha.
    bool accepted(std::size_t i) const { return !judge_below_floor[i] && verdict_accepted(verdicts[i]); }
};

// What a search keeps on its calling thread from one search to the next. Grown afresh, the candidates and
// their slots cost the search more in the system's first touch of their pages than forming them does.
struct SearchStorage {
    std::vector<BlockCandidate> candidates;
    CandidateSlots slots;
    std::vector<std::uint64_t> all;
    // One per worker, and one for the calling thread (worker 0).
    std::vector<WorkerScratch> scratch;

    // A very large search's storage is not kept for the searches after it.
    void trim() {
        constexpr std::size_t kept_candidates = 1 << 16;
        if (candidates.capacity() > kept_candidates) {
            // Swapped with empty ones: assigning {} to a vector keeps its storage.
            std::vector<BlockCandidate>().swap(candidates);
            slots = CandidateSlots{};
            std::vector<std::uint64_t>().swap(all);
        }
    }
};

bool positive_finite(double value) {
    return std::isfinite(value) && value > 0.0;
}

// Runs the task on every index on the calling thread, with progress and cancel before each one.
bool run_on_caller(const std::uint64_t *indices, std::size_t n, const IndexTask &task, const BlockProgress &progress,
                   const CancelQuery &cancel) {
    const int total = static_cast<int>(std::min<std::size_t>(n, static_cast<std::size_t>(INT32_MAX)));
    for (std::size_t i = 0; i < n; ++i) {
        if (asked_to_cancel(cancel) || (progress && !progress(static_cast<int>(i), total)))
            return false;
        task(indices[i], 0);
    }
    return true;
}

// Worker threads lent to a whole search and handed one run after another. Within a run the workers
// take no lock: they take indices from one counter, a few at a time, and count what they finished in
// counters of their own that the calling thread adds up for its progress without stopping them.
class BlockWorkers {
public:
    explicit BlockWorkers(int count) : lease_(count), finished_(static_cast<std::size_t>(count)) {}
    BlockWorkers(const BlockWorkers &) = delete;
    BlockWorkers &operator=(const BlockWorkers &) = delete;

    // Every worker has left the run when this returns, whichever way it returns; a task's exception is
    // rethrown here. Progress runs before the work and every 40 ms, cancel every millisecond.
    bool run(const std::uint64_t *indices, std::size_t n, const IndexTask &task, const BlockProgress &progress,
             const CancelQuery &cancel) {
        const int total = static_cast<int>(std::min<std::size_t>(n, static_cast<std::size_t>(INT32_MAX)));
        for (auto &count : finished_)
            count.value.store(0, std::memory_order_relaxed);
        next_.store(0, std::memory_order_relaxed);
        stop_.store(false, std::memory_order_relaxed);
        failed_.store(false, std::memory_order_relaxed);
        failure_ = nullptr;
        indices_ = indices;
        count_ = n;
        task_ = &task;
        // A few indices per take when there are many, so that neighbouring slots are mostly written by
        // one worker and the counter is touched less; one at a time when the run is short.
        chunk_ = std::clamp<std::size_t>(n / (finished_.size() * 64), 1, 8);
        const auto body = [this](int w) { work(w); };
        const WorkerBody work_body(body);
        lease_.start(work_body);

        bool complete = false;
        try {
            using clock = std::chrono::steady_clock;
            auto next_progress = clock::now();
            while (true) {
                if (lease_.finished()) {
                    complete = !stop_.load(std::memory_order_relaxed);
                    break;
                }
                if (asked_to_cancel(cancel)) {
                    stop_.store(true, std::memory_order_relaxed);
                    break;
                }
                const auto now = clock::now();
                if (now >= next_progress) {
                    if (progress && !progress(static_cast<int>(std::min<std::size_t>(finished(), INT32_MAX)), total)) {
                        stop_.store(true, std::memory_order_relaxed);
                        break;
                    }
                    next_progress = now + std::chrono::milliseconds(40);
                }
                // Asleep until the run ends (the last worker out wakes this thread) or the next ask of cancel.
                lease_.wait_for(std::chrono::milliseconds(1));
            }
        } catch (...) {
            stop_.store(true, std::memory_order_relaxed);
            lease_.wait();
            throw;
        }
        lease_.wait();
        if (failure_)
            std::rethrow_exception(failure_);
        return complete;
    }

private:
    struct alignas(64) Counter {
        std::atomic<std::size_t> value{0};
    };

    std::size_t finished() const {
        std::size_t sum = 0;
        for (const auto &count : finished_)
            sum += count.value.load(std::memory_order_relaxed);
        return sum;
    }

    void work(int w) {
        std::atomic<std::size_t> &finished = finished_[static_cast<std::size_t>(w)].value;
        while (!stop_.load(std::memory_order_relaxed)) {
            const std::size_t begin = next_.fetch_add(chunk_, std::memory_order_relaxed);
            if (begin >= count_)
                break;
            const std::size_t end = std::min(count_, begin + chunk_);
            try {
                for (std::size_t i = begin; i < end && !stop_.load(std::memory_order_relaxed); ++i) {
                    (*task_)(indices_[i], w + 1);
                    finished.store(finished.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                }
            } catch (...) {
                // The first failure is kept; the others stop at once.
                if (!failed_.exchange(true))
                    failure_ = std::current_exception();
                stop_.store(true, std::memory_order_relaxed);
                break;
            }
        }
    }

    WorkerLease lease_;
    std::vector<Counter> finished_;
    alignas(64) std::atomic<std::size_t> next_{0};
    alignas(64) std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_;
    // The run's job, set before its start and read by the workers only.
    const std::uint64_t *indices_ = nullptr;
    std::size_t count_ = 0;
    const IndexTask *task_ = nullptr;
    std::size_t chunk_ = 1;
};

} // namespace

BlockSearchParams::BlockSearchParams() {
    // No crack and the crack-angle rule off; 60 degrees is the angle offered when it is switched on.
    slice_options.n_slices = 30;
    slice_options.angle_deg = 60.0;
}

bool verdict_accepted(const std::optional<SurfaceVerdict> &verdict) {
    return verdict && verdict->solved && positive_finite(verdict->fs);
}

std::vector<std::pair<double, double>> grid_points(const BlockGrid &grid) {
    const int n = std::max(grid.nx, 0);
    const int m = std::max(grid.ny, 0);
    std::vector<XY> points;
    points.reserve((static_cast<std::size_t>(n) + 1) * (static_cast<std::size_t>(m) + 1));
    for (int i = 0; i <= n; ++i) {
        const double fi = n > 0 ? static_cast<double>(i) / n : 0.0;
        for (int j = 0; j <= m; ++j) {
            const double fj = m > 0 ? static_cast<double>(j) / m : 0.0;
            points.emplace_back(grid.ul_x + (grid.ll_x - grid.ul_x) * fi + (grid.lr_x - grid.ll_x) * fj,
                                grid.ul_y + (grid.ll_y - grid.ul_y) * fi + (grid.lr_y - grid.ll_y) * fj);
        }
    }
    return points;
}

std::vector<double> grid_angles(const BlockGrid &grid) {
    if (grid.n_angle_div < 1)
        return {grid.angle1};
    std::vector<double> angles;
    angles.reserve(static_cast<std::size_t>(grid.n_angle_div) + 1);
    for (int i = 0; i <= grid.n_angle_div; ++i)
        angles.push_back(grid.angle1 + (grid.angle2 - grid.angle1) * static_cast<double>(i) / grid.n_angle_div);
    return angles;
}

std::optional<std::pair<double, double>> ray_to_ground(const RegionGeometry &geometry, double x0, double y0,
                                                       double angle_deg, double length) {
    const auto start_ground = geometry.ground_elevation_opt(x0);
    if (!start_ground || !(*start_ground > y0))
        return std::nullopt;
    const double radians = angle_deg * pi / 180.0;
    const double dx = std::cos(radians);
    const double dy = std::sin(radians);
    const auto point_at = [&](double t) { return XY{x0 + t * dx, y0 + t * dy}; };
    return march_to_ground(geometry, point_at, length);
}

std::pair<double, double> auto_moment_axis(std::pair<double, double> a, std::pair<double, double> b) {
    const double y_hi = std::max(a.second, b.second);
    const double y_lo = std::min(a.second, b.second);
    const double y = y_hi + 0.25 * (y_hi - y_lo);
    const double mid_x = 0.5 * (a.first + b.first);
    if (std::abs(b.first - a.first) > 1e-12)
        return {mid_x - (b.second - a.second) * (y - 0.5 * (a.second + b.second)) / (b.first - a.first), y};
    return {mid_x, y};
}

BlockSearchParams mirror_block_params(const BlockSearchParams &params) {
    const auto mirror = [](BlockGrid grid) {
        grid.ul_x = -grid.ul_x;
        grid.ll_x = -grid.ll_x;
        grid.lr_x = -grid.lr_x;
        grid.angle1 = 180.0 - grid.angle1;
        grid.angle2 = 180.0 - grid.angle2;
        return grid;
    };
    BlockSearchParams mirrored = params;
    mirrored.left = mirror(params.right);
    mirrored.right = mirror(params.left);
    mirrored.axis_x = -params.axis_x;
    // The end limits follow their grids to the other side, in mirrored x (equal values stay "no limit").
    mirrored.left_x_limits = {-params.right_x_limits.second, -params.right_x_limits.first};
    mirrored.right_x_limits = {-params.left_x_limits.second, -params.left_x_limits.first};
    return mirrored;
}

std::optional<double> screen_with_janbu(const std::vector<Slice> &slices, double kh, double kv) {
    AnalyzeOptions options;
    options.kh = kh;
    options.kv = kv;
    options.interslice_function = nullptr;
    options.janbu_soil_type = JanbuSoilType::CohesionAndFriction;
    options.janbu_corrected = true;
    options.interslice_scheme = IntersliceScheme::SolvedFarShear;
    options.m_alpha_floor = 0.0;
    options.lambda_tolerance = 1e-5;
    // One per thread: its strings keep their storage from one screen to the next.
    thread_local MethodResult result;
    try {
        analyze_slope(slices, Method::janbu, options, result);
        if (positive_finite(result.fs))
            return result.fs;
    } catch (const EngineFailure &) {
    }
    return std::nullopt;
}

SurfaceVerdict judge_with_gle(const std::vector<Slice> &slices, Method method, double kh, double kv, double tolerance) {
    std::function<double(double)> f;
    if (method == Method::spencer)
        f = f_constant;
    else if (method == Method::morgenstern_price)
        f = f_half_sine;
    else
        throw InputRefusal("judge_with_gle: only Spencer and Morgenstern-Price are GLE methods");
    SurfaceVerdict verdict;
    verdict.method = method;
    try {
        // The refusal's sentence is never read here: the outcome is kept without it.
        const GLEOutcome outcome = find_GLE_outcome(slices, f, kh, kv, -0.3, 0.3, tolerance, 60, true,
                                                    IntersliceScheme::SolvedFarShear, 0.0, nullptr);
        if (outcome.solution) {
            verdict.fs = outcome.solution->fs;
            verdict.lambda = outcome.solution->lambda;
            verdict.shift_from_lambda0 = outcome.solution->shift_from_lambda0;
            verdict.solved = true;
        } else {
            verdict.refusal = outcome.refusal;
        }
    } catch (const GLENoSolution &e) {
        verdict.refusal = e.refusal;
    } catch (const EngineFailure &) {
    }
    return verdict;
}

std::vector<std::uint64_t> select_and_judge(const std::vector<double> &screen_fs, double window, int minimum,
                                            const std::function<void(const std::vector<std::uint64_t> &)> &judge_batch,
                                            const std::function<bool(std::uint64_t)> &accepted) {
    // The candidates by screen F.S. and then index (the order of a stable sort by F.S.). Only the batches
    // reached are put in order: usually the first batch and the window, a small part of all candidates.
    struct Ranked {
        double fs;
        std::uint64_t index;
        bool operator<(const Ranked &other) const { return fs < other.fs || (fs == other.fs && index < other.index); }
    };
    std::vector<Ranked> ranked;
    ranked.reserve(screen_fs.size());
    for (std::size_t i = 0; i < screen_fs.size(); ++i)
        if (positive_finite(screen_fs[i]))
            ranked.push_back({screen_fs[i], i});

    std::vector<std::uint64_t> judged;
    if (ranked.empty())
        return judged;
    judged.reserve(ranked.size());

    // Puts ranked[begin, end) in order, each of them below every one after end.
    const auto order_range = [&](std::size_t begin, std::size_t end) {
        const auto first = ranked.begin() + static_cast<std::ptrdiff_t>(begin);
        const auto last = ranked.begin() + static_cast<std::ptrdiff_t>(end);
        if (end < ranked.size())
            std::nth_element(first, last, ranked.end());
        std::sort(first, last);
    };
    const std::size_t first = static_cast<std::size_t>(std::max(minimum, 1));
    std::size_t begin = 0;
    std::size_t end = std::min(ranked.size(), first);
    // A batch and the candidates within the window hold at most every candidate: room for them is made once.
    std::vector<std::uint64_t> batch;
    batch.reserve(ranked.size());
    while (true) {
        order_range(begin, end);
        batch.clear();
        for (std::size_t k = begin; k < end; ++k)
            batch.push_back(ranked[k].index);
        judge_batch(batch);
        judged.insert(judged.end(), batch.begin(), batch.end());
        const auto first_accepted = std::find_if(batch.begin(), batch.end(), accepted);
        if (first_accepted != batch.end()) {
            const double ceiling = screen_fs[*first_accepted] * (1.0 + window);
            // The batch is done with: its storage takes the candidates within the window.
            std::vector<std::uint64_t> &within = batch;
            within.clear();
            const auto rest = ranked.begin() + static_cast<std::ptrdiff_t>(end);
            const auto beyond = std::partition(rest, ranked.end(), [&](const Ranked &r) { return r.fs <= ceiling; });
            std::sort(rest, beyond);
            for (auto r = rest; r != beyond; ++r)
                within.push_back(r->index);
            if (!within.empty()) {
                judge_batch(within);
                judged.insert(judged.end(), within.begin(), within.end());
            }
            return judged;
        }
        if (end == ranked.size())
            return judged;
        // The next batch is as large as everything judged so far: minimum, minimum, 2 minimum, 4 minimum ...
        begin = end;
        end = std::min(ranked.size(), end + end);
    }
}

bool run_block_parallel(const std::vector<std::uint64_t> &indices, int threads,
                        const std::function<void(std::uint64_t)> &task, const BlockProgress &progress,
                        const CancelQuery &cancel) {
    const auto call = [&task](std::uint64_t index, int) { task(index); };
    const IndexTask run_task(call);
    const std::size_t n = indices.size();
    if (threads < 2 || n <= 1)
        return run_on_caller(indices.data(), n, run_task, progress, cancel);
    BlockWorkers workers(static_cast<int>(std::min(static_cast<std::size_t>(threads), n)));
    return workers.run(indices.data(), n, run_task, progress, cancel);
}

BlockSearchResult block_search(const RegionGeometry &geometry, const BlockSearchParams &params,
                               const BlockScreen &screen, const BlockJudge &judge, const BlockProgress &progress,
                               const BlockPhaseCallback &phase, const CancelQuery &cancel) {
    if (!judge)
        throw InputRefusal("block_search: a judge is required");
    require_slice_count(params.n_slices);
    // Once for the search, not as a fault of each candidate: every candidate would be refused alike.
    require_usable_reinforcements(params.reinforcements);

    const int requested = params.threads > 0 ? params.threads : static_cast<int>(std::thread::hardware_concurrency());
    const int thread_limit = std::max(requested, 1);
    // Made at the first run that has more than one index (the rays, or else the screening), and kept for
    // every run after it: a run with fewer indices than workers leaves the others idle.
    std::unique_ptr<BlockWorkers> workers;
    const auto run = [&](const std::vector<std::uint64_t> &indices, const IndexTask &task,
                         const BlockProgress &run_progress) {
        if (thread_limit < 2 || indices.size() <= 1)
            return run_on_caller(indices.data(), indices.size(), task, run_progress, cancel);
        if (!workers)
            workers = std::make_unique<BlockWorkers>(thread_limit);
        return workers->run(indices.data(), indices.size(), task, run_progress, cancel);
    };

    const ThreadScratch<SearchStorage> storage;
    struct Trim {
        SearchStorage &storage;
        ~Trim() { storage.trim(); }
    } const trim_at_end{*storage};

    BlockSearchResult result;
    const FormedCandidates formed = form_candidates(
        geometry, params, cancel,
        [&](const std::vector<std::uint64_t> &indices, const IndexTask &task) {
            return run(indices, task, BlockProgress{});
        },
        storage->candidates);
    const std::vector<BlockCandidate> &candidates = storage->candidates;
    result.combinations = formed.combinations;
    // Cancelled while forming: nothing is screened or judged.
    result.cancelled = formed.cancelled;
    const std::size_t n = candidates.size();

    CandidateSlots &slots = storage->slots;
    slots.reset(n);
    AnalysisSliceOptions options = params.slice_options;
    options.n_slices = params.n_slices;

    // The threads the candidates can keep busy.
    result.threads = (requested > 1 && n > 1) ? static_cast<int>(std::min<std::size_t>(requested, n)) : 1;

    // Kept so that the candidates do not allocate while the workers' storage grows again.
    std::vector<WorkerScratch> &scratch = storage->scratch;
    if (scratch.size() < static_cast<std::size_t>(thread_limit) + 1)
        scratch.resize(static_cast<std::size_t>(thread_limit) + 1);

    // Slices candidate i into the worker's scratch and marks its slot: taken, and sliced when it could be.
    const auto slice_slot = [&](std::uint64_t i, WorkerScratch &own) {
        const bool admissible = slice_candidate(geometry, candidates[i], params, options, own);
        slots.taken[i] = 1;
        if (admissible)
            slots.sliced[i] = 1;
        return admissible;
    };
    // A caller's screen or judge that throws must not end the process from a worker thread: the
    // candidate then simply has no screen F.S. or no verdict.
    const auto screen_task = [&](std::uint64_t i, int worker) {
        WorkerScratch &own = scratch[static_cast<std::size_t>(worker)];
        if (!slice_slot(i, own))
            return;
        const std::vector<Slice> &slices = own.sliced.slices;
        std::optional<double> fs;
        // A refusal leaves the candidate unscreened; anything else goes to the run's failure.
        try {
            fs = screen(slices);
        } catch (const EngineFailure &) {
            fs.reset();
        }
        if (!fs || !positive_finite(*fs))
            return;
        if (m_alpha_below_floor(slices, *fs, surface_m_alpha_floor))
            slots.screen_below_floor[i] = 1;
        else
            slots.screen_fs[i] = *fs;
    };
    const auto judge_task = [&](std::uint64_t i, int worker) {
        // Slices are not kept from screening: holding every candidate's slices would cost far more
        // memory than slicing the few judged ones again.
        WorkerScratch &own = scratch[static_cast<std::size_t>(worker)];
        if (!slice_slot(i, own))
            return;
        const std::vector<Slice> &slices = own.sliced.slices;
        try {
            slots.verdicts[i] = judge(slices);
        } catch (const EngineFailure &) {
            slots.verdicts[i].reset();
        }
        if (verdict_accepted(slots.verdicts[i]) &&
            m_alpha_below_floor(slices, slots.verdicts[i]->fs, surface_m_alpha_floor))
            slots.judge_below_floor[i] = 1;
        slots.judged[i] = 1;
    };
    const IndexTask screen_run(screen_task);
    const IndexTask judge_run(judge_task);

    std::vector<std::uint64_t> &all = storage->all;
    all.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        all[i] = i;

    if (screen && !result.cancelled) {
        if (phase)
            phase(BlockSearchPhase::screening);
        if (!run(all, screen_run, progress))
            result.cancelled = true;
    }

    int sent_to_judging = 0;
    if (!result.cancelled) {
        if (phase)
            phase(BlockSearchPhase::judging);
        if (screen && params.judge_in_order) {
            result.judged_in_order = true;
            const auto judge_batch = [&](const std::vector<std::uint64_t> &batch) {
                if (result.cancelled)
                    return;
                BlockProgress batch_progress;
                if (progress) {
                    const int before = sent_to_judging;
                    batch_progress = [&progress, before](int done, int total) {
                        return progress(before + done, before + total);
                    };
                }
                if (!run(batch, judge_run, batch_progress))
                    result.cancelled = true;
                sent_to_judging += static_cast<int>(batch.size());
            };
            const auto accepted = [&](std::uint64_t i) { return slots.accepted(i); };
            select_and_judge(slots.screen_fs, params.judge_window, params.judge_minimum, judge_batch, accepted);
        } else {
            std::vector<std::uint64_t> to_judge;
            if (screen) {
                for (std::size_t i = 0; i < n; ++i)
                    if (slots.sliced[i])
                        to_judge.push_back(i);
            } else {
                to_judge = all;
            }
            sent_to_judging = static_cast<int>(to_judge.size());
            if (!run(to_judge, judge_run, progress))
                result.cancelled = true;
        }
    }

    std::optional<std::size_t> critical;
    std::optional<std::size_t> lowest_screen;
    for (std::size_t i = 0; i < n; ++i) {
        if (slots.taken[i])
            ++result.evaluated;
        if (slots.sliced[i]) {
            ++result.admissible;
            if (screen) {
                if (std::isfinite(slots.screen_fs[i])) {
                    if (!lowest_screen || slots.screen_fs[i] < slots.screen_fs[*lowest_screen])
                        lowest_screen = i;
                } else if (slots.screen_below_floor[i]) {
                    ++result.m_alpha_refused_screened;
                } else {
                    ++result.screen_failed;
                }
            }
        }
        if (!slots.judged[i])
            continue;
        ++result.judged;
        const auto &verdict = slots.verdicts[i];
        if (slots.judge_below_floor[i]) {
            ++result.m_alpha_refused_judged;
        } else if (verdict_accepted(verdict)) {
            ++result.solved;
            if (!critical || verdict->fs < slots.verdicts[*critical]->fs)
                critical = i;
        } else if (verdict && !verdict->solved && verdict->refusal && static_cast<int>(*verdict->refusal) >= 0 &&
                   static_cast<int>(*verdict->refusal) < static_cast<int>(result.refused_by.size())) {
            ++result.refused_by[static_cast<std::size_t>(*verdict->refusal)];
        } else {
            ++result.unsolved;
        }
    }

    if (critical) {
        const BlockCandidate &candidate = candidates[*critical];
        const SurfaceVerdict &verdict = *slots.verdicts[*critical];
        result.found = true;
        result.fs = verdict.fs;
        result.polyline = candidate.polyline();
        const XY axis = candidate_axis(candidate, params);
        result.axis_x = axis.first;
        result.axis_y = axis.second;
        result.left_angle = candidate.left_angle;
        result.right_angle = candidate.right_angle;
        result.method = verdict.method;
        if (std::isfinite(verdict.lambda))
            result.lambda = verdict.lambda;
        result.shift_from_lambda0 = verdict.shift_from_lambda0;
        if (std::isfinite(slots.screen_fs[*critical]))
            result.screen_fs = slots.screen_fs[*critical];
    }
    if (lowest_screen) {
        result.lowest_screen_fs = slots.screen_fs[*lowest_screen];
        result.lowest_screen_polyline = candidates[*lowest_screen].polyline();
        result.lowest_screen_judged = slots.judged[*lowest_screen] != 0;
        result.lowest_screen_solved = slots.accepted(*lowest_screen);
    }

    if (progress && !result.cancelled)
        progress(sent_to_judging, sent_to_judging);
    return result;
}

BlockSearchResult block_search(const RegionGeometry &geometry, const BlockSearchParams &params,
                               const BlockScreen &screen, const BlockProgress &progress, const CancelQuery &cancel) {
    if (!screen)
        throw InputRefusal("block_search: a judge is required");
    const BlockJudge judge = [&screen](const std::vector<Slice> &slices) {
        SurfaceVerdict verdict;
        verdict.method = Method::morgenstern_price;
        verdict.lambda = nan_value;
        verdict.shift_from_lambda0 = nan_value;
        if (const auto fs = screen(slices)) {
            verdict.fs = *fs;
            verdict.solved = true;
        }
        return verdict;
    };
    BlockSearchResult result =
        block_search(geometry, params, BlockScreen{}, judge, progress, BlockPhaseCallback{}, cancel);
    const BlockSearchResult fresh;
    result.lambda = fresh.lambda;
    result.method = fresh.method;
    result.refused_by = fresh.refused_by;
    result.unsolved = fresh.unsolved;
    result.shift_from_lambda0 = fresh.shift_from_lambda0;
    return result;
}

} // namespace slope_stability
