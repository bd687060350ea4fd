#pragma once
// Block search of non-circular slip surfaces: a base from a point of a left (upslope) grid to a
// point of a right (downslope) grid, its ends rising to the ground along projection rays. The
// candidates are screened by a cheap method, judged by a GLE method in screening order on worker
// threads, and the lowest judged F.S. wins. The mass slides toward +x; a section that faces the
// other way is mirrored by the caller (see mirror_block_params).
#include "engine/analysis_slices.h"
#include "engine/cancel.h"
#include "engine/core.h"
#include "engine/reinforcement.h"
#include "engine/search.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace slope_stability {

class RegionGeometry;

// One grid of block points: a parallelogram named by three corners in SLOPE/W's order.
struct BlockGrid {
    double ul_x = 0.0; // upper-left corner
    double ul_y = 0.0;
    double ll_x = 0.0; // lower-left corner
    double ll_y = 0.0;
    double lr_x = 0.0; // lower-right corner
    double lr_y = 0.0;
    int nx = 3;           // divisions from the upper-left toward the lower-left corner
    int ny = 3;           // divisions from the lower-left toward the lower-right corner
    double angle1 = 0.0;  // first projection angle, degrees counter-clockwise from +x
    double angle2 = 45.0; // second projection angle
    int n_angle_div = 2;  // angle divisions between angle1 and angle2
};

struct BlockSearchParams {
    BlockSearchParams(); // slice options: count 30, no crack line, no crack water, angle rule off at 60 degrees

    BlockGrid left;    // upslope grid (entry side)
    BlockGrid right;   // downslope grid (exit side)
    int n_slices = 30; // replaces the count inside slice_options
    double axis_x = 0.0;
    double axis_y = 0.0;
    bool auto_axis = false;                             // every candidate takes auto_moment_axis of its two ends
    bool base_may_daylight = true;                      // form [G, P, D] when the right ray finds no ground
    std::pair<double, double> left_x_limits{0.0, 0.0};  // allowed x of the left end; equal values: no limit
    std::pair<double, double> right_x_limits{0.0, 0.0}; // allowed x of the right end; equal values: no limit
    std::vector<Reinforcement> reinforcements;
    AnalysisSliceOptions slice_options; // crack line, crack water and crack-angle rule
    double max_dropped_fraction = 1.0;  // largest share of slices the crack-angle rule may drop
    int threads = 0;                    // 0 or less: the hardware's count
    bool judge_in_order = true;         // false: judge every admissible candidate ("Thorough")
    double judge_window = 0.1;
    int judge_minimum = 20;
};

enum class BlockSearchPhase { screening = 0, judging = 1 };

// What the judge made of one candidate. Accepted when solved with a finite positive F.S.
struct SurfaceVerdict {
    Method method = Method::morgenstern_price;
    double fs = 0.0; // 0 when not solved
    double lambda = 0.0;
    double shift_from_lambda0 = 0.0;
    bool solved = false;
    std::optional<GLERefusal> refusal;
};

struct BlockSearchResult {
    bool found = false;
    double fs = 0.0;
    std::optional<double> lambda;
    double shift_from_lambda0 = std::numeric_limits<double>::quiet_NaN();
    std::optional<Method> method;
    std::vector<std::pair<double, double>> polyline;
    double axis_x = 0.0;
    double axis_y = 0.0;
    double left_angle = 0.0;
    double right_angle = 0.0; // NaN when the base daylights
    int combinations = 0;
    int admissible = 0;
    bool cancelled = false;
    int evaluated = 0;
    int threads = 1;
    bool judged_in_order = false;
    int judged = 0;
    int solved = 0;
    std::array<int, 8> refused_by{}; // per GLERefusal code of the verdict
    int unsolved = 0;
    int screen_failed = 0;
    // Admissible candidates whose screen F.S. is refused with m_alpha_floor_refusal, a slice's m_alpha
    // being below surface_m_alpha_floor at it; counted here in place of screen_failed, and never judged in
    // screening order.
    int m_alpha_refused_screened = 0;
    // Judged candidates refused the same way at their judge F.S.; counted here in place of solved.
    int m_alpha_refused_judged = 0;
    std::optional<double> lowest_screen_fs;
    std::vector<std::pair<double, double>> lowest_screen_polyline;
    bool lowest_screen_judged = false;
    bool lowest_screen_solved = false;
    std::optional<double> screen_fs;
};

using BlockScreen = std::function<std::optional<double>(const std::vector<Slice> &slices)>;
using BlockJudge = std::function<SurfaceVerdict(const std::vector<Slice> &slices)>;
using BlockProgress = std::function<bool(int done, int total)>; // false cancels
using BlockPhaseCallback = std::function<void(BlockSearchPhase phase)>;

// A run refuses grids and angles that could form more candidates than this, before forming any.
constexpr long long max_block_combinations = 2000000;

// The screen and the judge run on worker threads, several at once; progress, phase and cancel run
// on the calling thread only. Progress false or cancel true (asked before every pair, and before
// every ray or every millisecond while the workers find the rays, as the candidates are formed, and
// every millisecond while they are screened or judged) cancels.
// A screen or judge F.S. at which a slice's m_alpha lies below surface_m_alpha_floor means nothing:
// such a screen F.S. is not kept, and such a judge F.S. does not solve the candidate. Cancellation
// does not throw: the result comes back with `cancelled` set and the best candidate judged so far.
// A refusal of the screen or the judge (an EngineFailure) makes that candidate unscreened or
// unsolved; any other exception is a fault and reaches the caller. Throws InputRefusal without a
// judge, or when the grids could form more than max_block_combinations candidates.
BlockSearchResult block_search(const RegionGeometry &geometry, const BlockSearchParams &params,
                               const BlockScreen &screen, const BlockJudge &judge, const BlockProgress &progress,
                               const BlockPhaseCallback &phase = {}, const CancelQuery &cancel = {});

// The same search with `screen` as the judge (a Morgenstern-Price verdict of the screen's value):
// nothing is screened, and the result carries no lambda, method or refusal counts.
BlockSearchResult block_search(const RegionGeometry &geometry, const BlockSearchParams &params,
                               const BlockScreen &screen, const BlockProgress &progress,
                               const CancelQuery &cancel = {});

// A copy for the section mirrored in x: the grids exchange sides, their x are negated and each
// angle a becomes 180 - a; the axis x is negated, and the x limits of the two ends are negated and
// exchanged with their grids. Everything else is copied unchanged.
BlockSearchParams mirror_block_params(const BlockSearchParams &params);

// A moment axis a quarter of the rise above the higher end, on the perpendicular bisector of the chord.
std::pair<double, double> auto_moment_axis(std::pair<double, double> a, std::pair<double, double> b);

// The grid's points row by row from the upper-left corner: (max(nx, 0) + 1) x (max(ny, 0) + 1).
std::vector<std::pair<double, double>> grid_points(const BlockGrid &grid);
// angle1 alone when n_angle_div < 1, else n_angle_div + 1 angles from angle1 to angle2.
std::vector<double> grid_angles(const BlockGrid &grid);
// Where the ray from (x0, y0) at angle_deg first comes out of the ground within `length`; empty
// when the start has no ground above it, the ray leaves the section or stays below the ground.
std::optional<std::pair<double, double>> ray_to_ground(const RegionGeometry &geometry, double x0, double y0,
                                                       double angle_deg, double length);

// --- Screening, judging and the runner ---

// Corrected Janbu F.S. when finite and positive; empty otherwise, and when the method throws.
std::optional<double> screen_with_janbu(const std::vector<Slice> &slices, double kh, double kv);

// Spencer (constant interslice function) or Morgenstern-Price (half-sine). Throws
// std::invalid_argument for any other method.
SurfaceVerdict judge_with_gle(const std::vector<Slice> &slices, Method method, double kh, double kv, double tolerance);

// Solved with a finite F.S. above 0.
bool verdict_accepted(const std::optional<SurfaceVerdict> &verdict);

// Judges the candidates of finite positive screen F.S., lowest first, in batches of `minimum`,
// `minimum`, 2 `minimum`, 4 `minimum` ... until one is accepted, then every not yet judged one
// within t (1 + window) of its screen F.S. t. Returns the indices judged, in judging order.
std::vector<std::uint64_t> select_and_judge(const std::vector<double> &screen_fs, double window, int minimum,
                                            const std::function<void(const std::vector<std::uint64_t> &)> &judge_batch,
                                            const std::function<bool(std::uint64_t)> &accepted);

// Runs `task` on every index: on the calling thread when threads < 2 or there is at most one
// index, else on min(threads, count) workers (threads the process keeps for its searches) that take
// indices from an atomic counter. Progress runs on the calling thread (before each task, or every
// 40 ms); false stops new work, and so does cancel, asked on the calling thread before each task or
// every millisecond. Returns true when every index was processed. Every task has ended before it
// returns; an exception of a worker's task stops the run and is rethrown here.
bool run_block_parallel(const std::vector<std::uint64_t> &indices, int threads,
                        const std::function<void(std::uint64_t)> &task, const BlockProgress &progress,
                        const CancelQuery &cancel = {});

} // namespace slope_stability
