#pragma once
// Critical-surface search of circles: the records every circular search shares (trial outcome,
// refusal codes, acceptance limits, grid and entry-exit settings, the final report) and the
// searches' front doors. The mass slides toward +x; a section that faces the other way is
// mirrored by the caller before it gets here.
#include "engine/cancel.h"
#include "engine/core.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

class GeometryEngine;

// Called on every trial circle after slicing and before screening; may change the slices or throw.
using SliceHook = std::function<void(std::vector<Slice> &slices, double xc, double yc, double R)>;
// (done, total); returning false cancels the search.
using SearchProgress = std::function<bool(int done, int total)>;

// Why a trial circle was refused. The values are stored and shown by name; keep their order.
enum class TrialRefusal : int {
    NoGroundCrossing = 0,
    LeavesModel = 1,
    AboveGround = 2,
    SlicingFailed = 3,
    ModelGeometry = 4,
    ExitOutsideExitRange = 5,
    SlipLimits = 6,
    MinArea = 7,
    MinDepth = 8,
    NoSlices = 9,
    HookFailed = 10,
    BishopRefused = 11,
    BishopNaN = 12,
    BishopNotPositive = 13,
    BishopAbove20 = 14,
    NegligibleDriving = 15,
    TensionCrack = 16,
    AboveCrackLine = 17,
};

constexpr int trial_refusal_count = 18;

// The refusal's name as the run log shows it; "unknown trial refusal" for any other value.
const char *trial_refusal_name(TrialRefusal refusal);

// One accepted trial circle.
struct TrialResult {
    double fs = 0.0; // Bishop simplified, the screening F.S.
    double xc = 0.0;
    double yc = 0.0;
    double radius = 0.0;
    int slice_count = 0;                          // the requested slice count
    double mass_area = 0.0;                       // sum of width x 2 half_height, m2
    double max_depth = 0.0;                       // largest 2 half_height, m
    double exit_angle_deg = 0.0;                  // |alpha| of the last slice (toe end)
    double crest_angle_deg = 0.0;                 // |alpha| of the first slice (crest end)
    double max_angle_deg = 0.0;                   // largest |alpha|
    int gle_unsolved_below = 0;                   // circles the verification found no use for
    std::array<int, 8> gle_unsolved_by_refusal{}; // the same split by Morgenstern-Price's GLERefusal code
    bool gle_answered = true;  // Spencer or Morgenstern-Price answered this circle (true without verification)
    int lowest_n_examined = 0; // lowest-N rule: the circles examined; 0 under the default rule
};

// What one trial came to.
struct TrialVerdict {
    double xc = 0.0;
    double yc = 0.0;
    double radius = 0.0;
    double x_left = std::numeric_limits<double>::quiet_NaN();  // smallest x of the sliding mass; NaN when not computed
    double x_right = std::numeric_limits<double>::quiet_NaN(); // largest x of the sliding mass; NaN when not computed
    std::optional<TrialRefusal> refusal;
    bool accepted = false;
    int trial_number = 0; // running number from 1 in the Grid-and-Radius and segment entry-exit forms, else 0
};

// Counts of a search.
struct TrialTally {
    int tried = 0;
    int accepted = 0;
    std::array<int, trial_refusal_count> by_refusal{}; // refused trials per TrialRefusal value
};

// Acceptance limits of every trial surface.
struct SlipSurfaceLimits {
    std::optional<double> x_left_limit;
    std::optional<double> x_right_limit;
    double min_area = 1.0;  // m2; 0 or less: off
    double min_depth = 0.1; // m; 0 or less: off
};

// MinArea or MinDepth when the slices' mass is below the limits; the x limits play no part.
std::optional<TrialRefusal> mass_filter_refusal(const std::vector<Slice> &slices, const SlipSurfaceLimits &limits);

// The smallest m_alpha = cos alpha + sin alpha tan phi' / F that a non-circular surface kept by the block search
// or the optimisation may have on any slice at its own F.S.: below it the base normal force is near or past its
// change of sign, and the F.S. means nothing.
constexpr double surface_m_alpha_floor = 0.2;
// The refusal of such a surface.
constexpr const char *m_alpha_floor_refusal = "m_alpha falls below the floor on a slice";

// Some slice's m_alpha at F lies below floor; never for a floor of 0 or less.
bool m_alpha_below_floor(const std::vector<Slice> &slices, double F, double floor);

// F.S. over one grid of centres: entry ix + nx iy is column ix, row iy.
struct CentreGridFs {
    int nx = 0;
    int ny = 0;
    std::vector<std::pair<double, double>> centres;
    std::vector<double> fs; // lowest accepted F.S. at the centre, NaN where none
};

// The answer of a circular search.
struct CriticalSurfaceReport {
    std::string search; // "grid" or "entry_exit"
    double xc = 0.0;
    double yc = 0.0;
    double radius = 0.0;
    double fs = 0.0; // the critical circle's screening F.S.
    std::vector<std::pair<Method, MethodResult>> methods;
    TrialResult trial;
};

// Settings of the grid-centre search.
struct GridSearchParams {
    // SLOPE/W's Grid and Radius definition; the field names are the project file's keys.
    struct SlopeWGrid {
        struct Point {
            double x = 0.0;
            double y = 0.0;
        };
        Point ul;      // upper-left corner of the centre grid
        Point ll;      // lower-left corner, the grid's origin
        Point lr;      // lower-right corner
        int x_inc = 0; // columns = x_inc + 1
        int y_inc = 0; // rows = y_inc + 1
        Point r_ul;    // the first radius line runs from r_ul to r_ur
        Point r_ur;
        Point r_ll; // the last radius line runs from r_ll to r_lr
        Point r_lr;
        int r_inc = 0; // radius lines = r_inc + 1 (0 or less: the first line only)
    };

    std::pair<double, double> xc_range{std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::quiet_NaN()};
    std::pair<double, double> yc_range{std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::quiet_NaN()};
    double min_depth_y = std::numeric_limits<double>::quiet_NaN(); // lowest point of the first trial circle
    double max_depth_y = std::numeric_limits<double>::quiet_NaN(); // lowest point of the last trial circle
    int nx = 8;                                                    // every builder sets it
    int ny = 8;
    int n_radii = 12;
    int n_slices = 20;
    int extra_passes = 2;
    bool verbose = false;
    std::vector<std::pair<double, double>> grid_polygon; // when set, centres outside are skipped
    SlipSurfaceLimits limits;
    std::vector<TrialVerdict> *verdicts_out = nullptr;
    TrialTally *tally_out = nullptr;
    std::vector<CentreGridFs> *centre_grid_out = nullptr;
    bool auto_search = true;
    int auto_refinements = 4;
    int auto_max_centres = 400;
    std::optional<std::pair<double, double>> auto_x_bounds;
    std::optional<std::pair<double, double>> auto_y_bounds;
    std::vector<double> depth_levels;
    bool verify_with_gle = true;
    SearchProgress verify_progress;
    int lowest_n = 0;
    std::vector<std::pair<double, double>> tangent_polyline;
    std::optional<SlopeWGrid> slopew_grid;
};

// Throws std::invalid_argument naming the first range or depth bound that is not finite.
void require_grid_params_set(const GridSearchParams &params, const char *caller);

// Ends a search whose progress callback returned false or whose cancel query returned true;
// thrown after every worker is joined.
class SearchCancelled : public std::runtime_error {
public:
    SearchCancelled() : std::runtime_error("Search cancelled by the user.") {}
};

// The explanation a failed search puts in front of its own sentence, from the trial error log of
// the calling thread (each thread keeps its own, so searches on two threads never mix); empty
// when nothing was logged.
std::string describe_trial_errors();

// A segment from its first to its second end; points along it are taken from the first end.
struct RangeSegment {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// A range of the segment form as the search walks it: the ground between the range's two ends. Each end stands for
// the ground's point at its x (a range typed a little above or below the ground still means the ground there), and
// an end beyond the ground's x extent for the ground's end on that side.
struct RangeOnGround {
    // From the first end to the second: the ground line's points between the ends' x, a vertical step at an end
    // left out. Where that ground is the range's straight segment (within `tolerance`), the segment's own two ends.
    std::vector<std::pair<double, double>> path;
    bool along_segment = true; // path is the straight segment
    // The farthest the ground between the ends lies from the straight segment, or an end from the ground, m.
    double departure = 0.0;
    // How far from the path an exit may lie: 1e-6 of the largest size of the ends' coordinates, at least 1e-6.
    double tolerance = 1e-6;
    // The path's x never decreases, or never increases (range_on_ground checks): the exit test then measures only
    // to the few segments near the exit's x, not to the whole ground between the ends.
    bool x_ordered = false;
};

// The range on a ground line given left to right (GeometryEngine::ground_line). A range with an end that is not
// finite, a line of fewer than 2 points or a range wholly beside the line keeps its straight segment.
RangeOnGround range_on_ground(const RangeSegment &range, const std::vector<std::pair<double, double>> &ground_line);

// Point i of `increments` equal steps of length along the path, from its first end; the first end for
// `increments` 0 or less.
std::pair<double, double> point_along(const RangeOnGround &range, int i, int increments);

// The distance from (x, y) to the path.
double distance_to_path(const RangeOnGround &range, double x, double y);

// Whether (x, y) lies within the range's tolerance of its path, the exit test of every trial circle: on an
// x-ordered path only the segments whose x comes near x are measured.
bool near_path(const RangeOnGround &range, double x, double y);
// The same by measuring to every segment of the path: the reference near_path is pinned to.
bool near_path_reference(const RangeOnGround &range, double x, double y);

struct Circle {
    double xc = 0.0;
    double yc = 0.0;
    double radius = 0.0;
};

// Settings of the entry-exit search. With both segments set the segment (SLOPE/W) form runs,
// otherwise the x-range form.
struct EntryExitSearchParams {
    std::pair<double, double> entry_range{0.0, 0.0};
    std::pair<double, double> exit_range{0.0, 0.0};
    double min_depth = 0.0;
    double max_depth = 0.0;
    int n_entry = 5;
    int n_exit = 5;
    int n_depths = 8;
    int n_slices = 20;
    bool verbose = false;
    SlipSurfaceLimits limits;
    std::vector<TrialVerdict> *verdicts_out = nullptr; // borrowed
    TrialTally *tally_out = nullptr;                   // borrowed
    std::optional<RangeSegment> entry_segment;
    std::optional<RangeSegment> exit_segment;
    int entry_increments = 4;
    int exit_increments = 4;
    int radius_increments = 4;
    bool verify_with_gle = true;
    SearchProgress verify_progress;
    // The two segments as the search walks them, range_on_ground over the section's ground line. The search fills
    // them from the engine it is given (a caller's values are replaced; the x-range form empties them); set, the
    // exit test measures to exit_ground's path.
    std::optional<RangeOnGround> entry_ground;
    std::optional<RangeOnGround> exit_ground;
};

// Circles through (x1, y1) and (x2, y2) whose lowest point lies on y = y_line (0, 1 or 2).
std::vector<Circle> circles_through_two_points_tangent_to_depth(double x1, double y1, double x2, double y2,
                                                                double y_line);

// ExitOutsideExitRange when x lies outside exit_range.
std::optional<TrialRefusal> entry_exit_range_refusal(double x, const EntryExitSearchParams &params);
// With exit_ground: ExitOutsideExitRange when (x, y) lies farther than its tolerance from its path; else with an exit
// segment: when (x, y) lies off the segment; otherwise the x test.
std::optional<TrialRefusal> entry_exit_range_refusal(double x, double y, const EntryExitSearchParams &params);

// F.S. map of a plain centre sweep.
struct GridFsScanResult {
    std::vector<double> xc_values;
    std::vector<double> yc_values;
    std::vector<std::vector<double>> fs; // ny rows of nx values, NaN where no circle was accepted
    double best_xc = std::numeric_limits<double>::quiet_NaN();
    double best_yc = std::numeric_limits<double>::quiet_NaN();
    double best_radius = std::numeric_limits<double>::quiet_NaN();
    double best_fs = std::numeric_limits<double>::quiet_NaN();
};

// The grid and entry-exit searches report progress per centre or entry point and ask `cancel`
// before every trial circle, while they order the accepted circles for the verification and while
// the verification waits for its workers; either one stops them with SearchCancelled.

// The grid-centre search alone (verified when the settings ask for it).
TrialResult grid_center_search(const GeometryEngine &engine, const GridSearchParams &params,
                               const AnalyzeOptions &options, const SliceHook &slice_hook,
                               const SearchProgress &progress, const CancelQuery &cancel = {});

GridFsScanResult grid_fs_scan(const GeometryEngine &engine, const GridSearchParams &params,
                              const AnalyzeOptions &options);

CriticalSurfaceReport find_critical_surface_and_verify_grid(const GeometryEngine &engine,
                                                            const GridSearchParams &params, int n_slices,
                                                            const AnalyzeOptions &options, const SliceHook &slice_hook,
                                                            const SearchProgress &progress,
                                                            const CancelQuery &cancel = {});

CriticalSurfaceReport
find_critical_surface_and_verify_grid_union(const GeometryEngine &engine, const std::vector<GridSearchParams> &grids,
                                            int n_slices, const AnalyzeOptions &options, const SliceHook &slice_hook,
                                            const SearchProgress &progress, const CancelQuery &cancel = {});

// n points from entry to exit whose segments are tangent to the circle, the arc run
// counter-clockwise; empty when the arc per segment reaches half a turn.
std::vector<std::pair<double, double>> circle_enclosing_polyline(double xc, double yc, double radius,
                                                                 std::pair<double, double> entry,
                                                                 std::pair<double, double> exit, int n);

TrialResult entry_exit_search(const GeometryEngine &engine, const EntryExitSearchParams &params,
                              const AnalyzeOptions &options, const SliceHook &slice_hook,
                              const SearchProgress &progress, const CancelQuery &cancel = {});

CriticalSurfaceReport
find_critical_surface_and_verify_entry_exit(const GeometryEngine &engine, const EntryExitSearchParams &params,
                                            int n_slices, const AnalyzeOptions &options, const SliceHook &slice_hook,
                                            const SearchProgress &progress, const CancelQuery &cancel = {});

} // namespace slope_stability
