// Grid-centre search (rectangular grid with refinement passes and the auto search, or SLOPE/W's
// Grid and Radius form), the plain F.S. map, and the grid front doors that build the report.
#include "engine/format.h"
#include "engine/geometry.h"
#include "engine/polygon.h"
#include "engine/search_internal.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <optional>

namespace slope_stability {
namespace {

// Marks map cells and verdict fields that hold no factor of safety. NaN compares false with
// everything, so code that looks for a minimum has to test for it explicitly.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// Takes the pair by value and returns it in ascending order, so callers may give a range either
// way round.
std::pair<double, double> sorted(std::pair<double, double> range) {
    if (range.second < range.first)
        std::swap(range.first, range.second);
    return range;
}

// An empty polygon places no restriction, so every centre passes.
bool centre_allowed(const GridSearchParams &params, double xc, double yc) {
    return params.grid_polygon.empty() || point_in_polygon({xc, yc}, params.grid_polygon);
}

// The toe of the slope: where the steepest descent of the ground flattens to a quarter of its
// slope. Circles through it are tried at every centre because the critical circle often passes
// there and an even fan of radii easily misses it.
std::optional<XY> find_toe(const GeometryEngine &engine) {
    // 200 stations make 199 equal intervals. Ground from x = 0 to 100 is sampled about every
    // 0.5025.
    constexpr int stations = 200;
    double x0 = 0.0;
    double x1 = 0.0;
    try {
        std::tie(x0, x1) = engine.ground_bounds();
    } catch (const EngineFailure &) {
        return std::nullopt;
    }
    // Written as a negated comparison so that NaN bounds are turned away together with empty or
    // reversed ones.
    if (!(x0 < x1))
        return std::nullopt;

    std::vector<double> xs(stations);
    std::vector<double> ys(stations);
    // One station without an elevation gives up the toe altogether; the sweep then simply runs
    // without the toe circle.
    try {
        for (int i = 0; i < stations; ++i) {
            xs[static_cast<std::size_t>(i)] = x0 + i * (x1 - x0) / (stations - 1);
            ys[static_cast<std::size_t>(i)] = engine.ground_elevation(xs[static_cast<std::size_t>(i)]);
        }
    } catch (const EngineFailure &) {
        return std::nullopt;
    }
    // Reads station k + 1 as well, so k may be at most stations - 2.
    const auto slope_of = [&](int k) {
        const auto a = static_cast<std::size_t>(k);
        return (ys[a + 1] - ys[a]) / (xs[a + 1] - xs[a]);
    };
    const auto dx_of = [&](int k) {
        const auto a = static_cast<std::size_t>(k);
        return xs[a + 1] - xs[a];
    };

    // Starting from zero means only a negative slope can win, so a toe is found only on ground
    // that falls towards increasing x.
    double steepest = 0.0;
    int steepest_k = -1;
    for (int k = 0; k < stations - 1; ++k) {
        if (!(dx_of(k) > 0.0))
            continue;
        const double s = slope_of(k);
        if (s < steepest) {
            steepest = s;
            steepest_k = k;
        }
    }
    // Ground that never falls by more than one in a million counts as flat and has no toe.
    if (steepest > -1e-6 || steepest_k < 0)
        return std::nullopt;
    // Both slopes are negative, so flatter means greater. With a steepest slope of -0.5 the limit
    // is -0.125: an interval at -0.2 still belongs to the face, one at -0.1 ends it.
    const double quarter = steepest / 4.0;

    // Walks downhill from the steepest interval. k ends at the station where the first flatter
    // interval begins, or at the last station if the ground never flattens.
    int k = steepest_k + 1;
    while (k < stations - 1) {
        if (!(dx_of(k) > 0.0) || slope_of(k) > quarter)
            break;
        ++k;
    }

    // The change of slope lies near station k, so the bracket takes one station on each side, held
    // within the array.
    double lo = xs[static_cast<std::size_t>(std::max(k - 1, 0))];
    double hi = xs[static_cast<std::size_t>(std::min(k + 1, stations - 1))];
    // Bisection on the local slope. For ground 100 long the bracket starts about 1.005 wide and
    // drops below 1e-7 after 24 halvings, so the limit of 40 matters only for much longer ground.
    for (int i = 0; i < 40 && hi - lo > 1e-7; ++i) {
        const double m = 0.5 * (lo + hi);
        // The step of the forward difference shrinks with the bracket, but never below 1e-9, which
        // keeps the division by h meaningful.
        const double h = std::max(1e-4 * (hi - lo), 1e-9);
        // A failed elevation query leaves this true and a NaN slope sets it true, so in both cases
        // the bracket closes towards the uphill side.
        bool flatter = true;
        try {
            const double slope = (engine.ground_elevation(std::min(x1, m + h)) - engine.ground_elevation(m)) / h;
            flatter = std::isnan(slope) || slope > quarter;
        } catch (const EngineFailure &) {
        }
        if (flatter) {
            hi = m;
        } else {
            lo = m;
        }
    }
    // The elevation is read slightly beyond toe_x, a millionth of the ground's width and at most
    // x1, so that at an abrupt step it comes from the downslope side. If that fails, the elevation
    // at toe_x itself is tried.
    const double toe_x = 0.5 * (lo + hi);
    try {
        return XY{toe_x, engine.ground_elevation(std::min(x1, toe_x + std::max((x1 - x0) * 1e-6, 1e-9)))};
    } catch (const EngineFailure &) {
    }
    try {
        return XY{toe_x, engine.ground_elevation(toe_x)};
    } catch (const EngineFailure &) {
    }
    // Last resort: the sampled station, whose elevation is already known, so nothing here can
    // fail.
    const auto at = static_cast<std::size_t>(std::min(k, stations - 1));
    return XY{xs[at], ys[at]};
}

// The circles tried at one centre: a fan of radii between the two depth elevations, the special
// circles (toe, grazing polyline, depth levels) when asked, then a narrowing around the best radius.
class CentreSweep {
public:
    using Evaluate = std::function<std::optional<TrialResult>(double xc, double yc, double radius)>;

    // Keeps references to params and engine, so both must outlive the sweep. The two depth
    // elevations may come in either order; lo_ and hi_ hold them sorted for range checks, while
    // the fan still runs from min_depth_y to max_depth_y.
    CentreSweep(const GridSearchParams &params, const GeometryEngine &engine, Evaluate evaluate, bool extras,
                std::optional<XY> toe)
        : params_(params), engine_(engine), evaluate_(std::move(evaluate)), extras_(extras), toe_(toe),
          lo_(std::min(params.min_depth_y, params.max_depth_y)), hi_(std::max(params.min_depth_y, params.max_depth_y)) {
    }

    // Returns the trial with the lowest factor of safety at this centre, or nothing when no circle
    // gave a result. Whatever evaluate_ throws, such as a cancellation, passes straight through.
    std::optional<TrialResult> operator()(double xc, double yc) const {
        const double a = params_.min_depth_y;
        const double b = params_.max_depth_y;
        const int n = params_.n_radii;
        // With a single radius this is 1 instead of 0, which avoids a division by zero below.
        const double divisions = n > 1 ? n - 1 : 1;
        // The elevation of the circle's lowest point for step j. With a = 10, b = 0 and five radii
        // the steps are 10, 7.5, 5, 2.5 and 0; a centre at yc = 30 then gets radii 20, 22.5, 25,
        // 27.5 and 30.
        const auto step_elevation = [&](int j) { return a - j * (a - b) / divisions; };

        std::optional<TrialResult> best;
        // Updates the centre's best and also returns the trial, because the fan needs to know
        // which of its own steps was lowest. On a tie the earlier circle stays.
        const auto consider = [&](double radius) {
            const std::optional<TrialResult> r = evaluate_(xc, yc, radius);
            if (r && (!best || r->fs < best->fs))
                best = r;
            return r;
        };
        // The slack of 1e-9 keeps a circle that sits exactly on a depth limit from being lost to
        // rounding.
        const auto within_depths = [&](double y) { return y >= lo_ - 1e-9 && y <= hi_ + 1e-9; };

        // The fan's own best step, kept apart from best, which the special circles may lower
        // further. The narrowing takes its first bracket from this index.
        int best_j = -1;
        double best_j_fs = 0.0;
        for (int j = 0; j < n; ++j) {
            const double radius = yc - step_elevation(j);
            // An elevation at or above the centre leaves no circle to try.
            if (!(radius > 0.0))
                continue;
            const std::optional<TrialResult> r = consider(radius);
            if (r && (best_j < 0 || r->fs < best_j_fs)) {
                best_j = j;
                best_j_fs = r->fs;
            }
        }

        if (extras_) {
            if (toe_) {
                // The distance from centre to toe is the radius of the circle through the toe. It
                // is tried only if its lowest point, yc - radius, stays between the depth
                // elevations.
                const double radius = std::hypot(xc - toe_->first, yc - toe_->second);
                if (radius > 0.0 && within_depths(yc - radius))
                    consider(radius);
            }
            if (const std::optional<std::pair<XY, double>> graze = grazing_point(xc, yc)) {
                const XY &p = graze->first;
                // If the ground cannot be read, the cover above the grazing point counts as zero,
                // so the circle is tried only when min_depth is zero or less.
                double ground = p.second;
                try {
                    ground = engine_.ground_elevation(p.first);
                } catch (const EngineFailure &) {
                }
                // The grazing circle passes close to this point, so without min_depth of ground
                // above it the circle is not worth evaluating.
                if (ground - p.second >= params_.limits.min_depth) {
                    // Shortened by 1e-5 so that the circle stops just short of the polyline
                    // instead of touching it.
                    const double radius = graze->second - 1e-5;
                    if (radius > 0.0 && within_depths(yc - radius))
                        consider(radius);
                }
            }
            // Each level is the elevation of a circle's lowest point, as in the fan, so the radius
            // is simply yc - y.
            for (const double y : params_.depth_levels) {
                const double radius = yc - y;
                if (radius > 0.0 && within_depths(y))
                    consider(radius);
            }
        }

        // The narrowing needs a fan step to start from. If only a special circle gave a result,
        // that result is returned as it is.
        if (best && best_j >= 0) {
            // The first bracket spans the fan steps on either side of the best one. In the 10 to 0
            // example, best_j = 2 gives 7.5 to 2.5. With a single radius m is 1, so the bracket is
            // the whole depth range.
            const int m = n > 1 ? n - 1 : 1;
            const double e1 = step_elevation(std::min(m, best_j + 1));
            const double e2 = step_elevation(std::max(best_j - 1, 0));
            double upper = std::max(e1, e2);
            double lower = std::min(e1, e2);
            // Each cycle tries seven evenly spaced elevations and cuts the bracket to a third or
            // less. A width of 5 becomes about 1.67, 0.56 and 0.19, so the last cycle steps by
            // about 0.03. Four cycles of seven are the 28 circles counted in rectangular_circles;
            // change both together.
            for (int cycle = 0; cycle < 4; ++cycle) {
                const double width = upper - lower;
                if (!(width >= 1e-9))
                    break;
                for (int t = 0; t <= 6; ++t) {
                    const double radius = yc - (upper - t * width / 6.0);
                    if (radius > 0.0)
                        consider(radius);
                }
                // Centres the next bracket on the best circle so far, which may be a special
                // circle outside the current bracket, and clips it to the depth elevations.
                const double lowest = yc - best->radius;
                upper = std::min(hi_, lowest + width / 6.0);
                lower = std::max(lo_, lowest - width / 6.0);
            }
        }
        return best;
    }

private:
    // The point of the tangent polyline nearest the centre, below it, and its distance; only for
    // centres beside the polyline's x span.
    std::optional<std::pair<XY, double>> grazing_point(double xc, double yc) const {
        const std::vector<XY> &line = params_.tangent_polyline;
        if (line.size() < 2)
            return std::nullopt;
        // The points need not be in x order, so the span is searched for rather than read from the
        // two ends.
        const auto [min_it, max_it] =
            std::minmax_element(line.begin(), line.end(), [](const XY &p, const XY &q) { return p.first < q.first; });
        // A centre directly above an end point counts as within the span and gets no grazing
        // circle.
        if (!(xc < min_it->first || xc > max_it->first))
            return std::nullopt;
        std::optional<std::pair<XY, double>> nearest;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const XY &p = line[i];
            const XY &q = line[i + 1];
            const double dx = q.first - p.first;
            const double dy = q.second - p.second;
            const double length2 = dx * dx + dy * dy;
            XY point = p;
            // A segment of zero length has no direction to project on, so its first point stands
            // in for it.
            if (length2 > 0.0) {
                // Projects the centre on the segment and clamps to its ends. For a segment from
                // (0, 0) to (10, 0) and a centre at (12, 5), t is 1.2, clamped to 1, so the point
                // is (10, 0) at a distance of about 5.39.
                const double t = std::clamp(((xc - p.first) * dx + (yc - p.second) * dy) / length2, 0.0, 1.0);
                point = {p.first + t * dx, p.second + t * dy};
            }
            // A point level with the centre or higher cannot be grazed by the lower part of the
            // circle.
            if (!(point.second < yc))
                continue;
            const double distance = std::hypot(xc - point.first, yc - point.second);
            if (!nearest || distance < nearest->second)
                nearest = std::make_pair(point, distance);
        }
        return nearest;
    }

    const GridSearchParams &params_;
    const GeometryEngine &engine_;
    Evaluate evaluate_;
    bool extras_;
    std::optional<XY> toe_;
    double lo_;
    double hi_;
};

// Negative counts become zero, and the result is a double so that products of large settings
// cannot overflow an int before the size check sees them.
double count_of(int n) {
    return static_cast<double>(std::max(n, 0));
}

// An upper bound on the circles of one rectangular grid search: the fan, the special circles and
// the 28 circles of the radius narrowing at every centre of every pass and of the auto search.
double rectangular_circles(const GridSearchParams &params) {
    // The 2 stands for the toe and grazing circles. With 20 radii and 3 depth levels this is 20 +
    // 2 + 3 + 28 = 53 circles; a 10 by 10 grid with two extra passes has 300 centres and so 15900
    // circles.
    const double per_centre = count_of(params.n_radii) + 2.0 + static_cast<double>(params.depth_levels.size()) + 28.0;
    const double passes = count_of(params.extra_passes) + 1.0;
    // An empty axis still walks the other one, so each counts at least once.
    double centres = passes * std::max(count_of(params.nx), 1.0) * std::max(count_of(params.ny), 1.0);
    // The auto search checks its limit between neighbours' rounds of four, not within one, so it
    // can start a round one short of the limit and end three over.
    if (params.auto_search)
        centres += count_of(params.auto_max_centres) + 3.0;
    return centres * per_centre;
}

// Puts the collected trial errors ahead of the sentence, which is why the entry points clear them
// before a search starts.
std::string no_valid_grid_message(const char *sentence) {
    return describe_trial_errors() + sentence;
}

// Flushes each time so that progress lines appear while a long search is still running.
void print_line(const std::string &line) {
    std::cout << line << std::flush;
}

TrialResult slopew_grid_search(const GeometryEngine &engine, const GridSearchParams &params,
                               const AnalyzeOptions &options, const SliceHook &slice_hook,
                               const SearchProgress &progress, TrialCache *cache, const CancelQuery &cancel) {
    const GridSearchParams::SlopeWGrid &g = *params.slopew_grid;
    // The size is checked in doubles before the integer products below are formed.
    require_search_size((count_of(g.x_inc) + 1.0) * (count_of(g.y_inc) + 1.0) * (count_of(g.r_inc) + 1.0),
                        params.n_slices, "grid search");
    // The increments count intervals, so there is one more grid point than increments. Zero or
    // less leaves a single column, row or radius line.
    const int columns = std::max(g.x_inc, 0) + 1;
    const int rows = std::max(g.y_inc, 0) + 1;
    const int lines = g.r_inc >= 1 ? g.r_inc + 1 : 1;
    const int total = columns * rows;

    // Points into the caller's vector, so nothing may be added to that vector while this search
    // runs.
    CentreGridFs *map = nullptr;
    if (params.centre_grid_out) {
        params.centre_grid_out->push_back(
            CentreGridFs{columns, rows, std::vector<XY>(static_cast<std::size_t>(total)),
                         std::vector<double>(static_cast<std::size_t>(total), nan_value)});
        map = &params.centre_grid_out->back();
    }

    CandidateList candidates(verification_room(params.lowest_n));
    TrialRecorder recorder{params.verdicts_out, params.tally_out, params.verify_with_gle ? &candidates : nullptr,
                           cache};
    // With nobody to receive the records, the trials get a null recorder.
    const bool record = recorder.verdicts || recorder.tally || recorder.accepted || recorder.cache;
    const TrialRecorder *rec = record ? &recorder : nullptr;

    std::optional<TrialResult> best;
    int trial_number = 0;
    for (int i = 0; i < rows; ++i) {
        for (int m = 0; m < columns; ++m) {
            const int index = i * columns + m;
            // Called before the centre is worked out, so index is the number of centres already
            // finished. A false return cancels the search.
            if (progress && !progress(index, total))
                throw SearchCancelled();
            // Starts at the lower left corner and adds a share of the lower edge and of the left
            // edge, so three corners define a parallelogram. With ll (0, 10), lr (20, 10), ul (0,
            // 30), x_inc 4 and y_inc 2, m = 1 and i = 1 give (5, 20).
            double cx = g.ll.x;
            double cy = g.ll.y;
            if (g.x_inc >= 1) {
                cx += (g.lr.x - g.ll.x) * m / g.x_inc;
                cy += (g.lr.y - g.ll.y) * m / g.x_inc;
            }
            if (g.y_inc >= 1) {
                cx += (g.ul.x - g.ll.x) * i / g.y_inc;
                cy += (g.ul.y - g.ll.y) * i / g.y_inc;
            }
            const auto cell = static_cast<std::size_t>(m + columns * i);
            if (map)
                map->centres[cell] = {cx, cy};

            for (int j = 0; j < lines; ++j) {
                if (asked_to_cancel(cancel))
                    throw SearchCancelled();
                // Radius line j runs from p on the left edge to q on the right edge, moving from
                // the upper corners at j = 0 to the lower ones at j = r_inc.
                GridSearchParams::SlopeWGrid::Point p = g.r_ul;
                GridSearchParams::SlopeWGrid::Point q = g.r_ur;
                if (g.r_inc >= 1) {
                    p = {g.r_ul.x + (g.r_ll.x - g.r_ul.x) * j / g.r_inc,
                         g.r_ul.y + (g.r_ll.y - g.r_ul.y) * j / g.r_inc};
                    q = {g.r_ur.x + (g.r_lr.x - g.r_ur.x) * j / g.r_inc,
                         g.r_ur.y + (g.r_lr.y - g.r_ur.y) * j / g.r_inc};
                }
                const double dx = q.x - p.x;
                const double dy = q.y - p.y;
                const double length = std::hypot(dx, dy);
                // The circle is tangent to the radius line extended without end, so the radius is
                // the perpendicular distance. A centre at (5, 20) and a line from (0, 4) to (20,
                // 4) give 320 / 20 = 16. When both ends coincide, the distance to that point is
                // used and nothing is divided by the zero length.
                const double radius = (p.x == q.x && p.y == q.y) ? std::hypot(cx - p.x, cy - p.y)
                                                                 : std::abs(dx * (cy - p.y) - dy * (cx - p.x)) / length;
                // Numbers start at 1 and count the refused circles too, so a number always names
                // the same centre and radius line.
                ++trial_number;
                // A centre lying on the radius line has no circle. It is still recorded as
                // refused, so the list of verdicts has no gap in its numbers.
                if (!(radius > 0.0)) {
                    if (rec)
                        rec->add(TrialVerdict{cx, cy, radius, nan_value, nan_value, TrialRefusal::NoGroundCrossing,
                                              false, trial_number});
                    continue;
                }
                const std::optional<TrialResult> r = evaluate_trial(engine, cx, cy, radius, params.n_slices, options,
                                                                    slice_hook, params.limits, rec, trial_number);
                if (!r)
                    continue;
                // An empty cell holds NaN, and no value compares lower than NaN, so the first
                // result has to be let in explicitly.
                if (map && (std::isnan(map->fs[cell]) || r->fs < map->fs[cell]))
                    map->fs[cell] = r->fs;
                if (!best || r->fs < best->fs)
                    best = r;
            }
        }
    }
    if (progress && !progress(total, total))
        throw SearchCancelled();
    if (!best) {
        throw ComputationFailure(no_valid_grid_message(
            "Grid search found no valid trial surfaces among SLOPE/W's Grid and Radius circles."));
    }
    // With verification the answer comes from the recorded candidates, not from best; best has
    // only shown that there was a valid trial.
    if (params.verify_with_gle) {
        return choose_gle_answered(engine, candidates, params.n_slices, options, slice_hook, params.verify_progress,
                                   params.lowest_n, cancel);
    }
    return *best;
}

} // namespace

TrialResult grid_center_search_impl(const GeometryEngine &engine, const GridSearchParams &params,
                                    const AnalyzeOptions &options, const SliceHook &slice_hook,
                                    const SearchProgress &progress, CandidateList *candidates_out, TrialCache *cache,
                                    const CancelQuery &cancel) {
    // This branch does not use candidates_out. The union search runs such grids separately, so
    // they never arrive here with a shared list.
    if (params.slopew_grid)
        return slopew_grid_search(engine, params, options, slice_hook, progress, cache, cancel);

    require_grid_params_set(params, "grid_center_search");
    require_search_size(rectangular_circles(params), params.n_slices, "grid search");
    // Past a hundred quarterings the step is far below any length a section can resolve.
    if (params.auto_search && params.auto_refinements > 100) {
        throw InputRefusal("The grid search settings ask for " + format_g(params.auto_refinements) +
                           " refinements of the auto search; more than 100 make no difference.");
    }

    CandidateList own_candidates(verification_room(params.lowest_n));
    // A list passed in by the caller takes precedence and also moves the final verification to the
    // caller; see the end of the function.
    CandidateList *candidates = candidates_out ? candidates_out : (params.verify_with_gle ? &own_candidates : nullptr);
    TrialRecorder recorder{params.verdicts_out, params.tally_out, candidates, cache};
    const bool record =
        recorder.verdicts || recorder.tally || recorder.accepted || recorder.cache || params.verify_with_gle;
    const TrialRecorder *rec = record ? &recorder : nullptr;

    // One sweep serves all passes and the auto search, so the toe is looked up only once per
    // search.
    const CentreSweep sweep(
        params, engine,
        [&](double xc, double yc, double radius) {
            // Asked per circle, not per centre: one centre may hold millions of radii.
            if (asked_to_cancel(cancel))
                throw SearchCancelled();
            return evaluate_trial(engine, xc, yc, radius, params.n_slices, options, slice_hook, params.limits, rec, 0);
        },
        true, find_toe(engine));

    const auto outer_x = sorted(params.xc_range);
    const auto outer_y = sorted(params.yc_range);
    auto box_x = outer_x;
    auto box_y = outer_y;
    const int nx = params.nx;
    const int ny = params.ny;
    const int passes = std::max(params.extra_passes, 0) + 1;
    // Counts the centres of the rectangular passes only; the auto search makes no progress calls.
    const int total = passes * std::max(nx, 0) * std::max(ny, 0);
    int count = 0;

    std::optional<TrialResult> overall;
    for (int pass = 0; pass < passes; ++pass) {
        CentreGridFs *map = nullptr;
        // Only the first pass is mapped, because later passes cover smaller boxes that move with
        // the best centre.
        if (pass == 0 && params.centre_grid_out) {
            const auto cells = static_cast<std::size_t>(std::max(nx, 0) * std::max(ny, 0));
            params.centre_grid_out->push_back(
                CentreGridFs{nx, ny, std::vector<XY>(cells), std::vector<double>(cells, nan_value)});
            map = &params.centre_grid_out->back();
        }

        std::optional<TrialResult> pass_best;
        for (int ix = 0; ix < nx; ++ix) {
            // A single column sits at the low end of the box, which also avoids dividing by nx - 1
            // = 0. Rows work the same way.
            const double xc = nx == 1 ? box_x.first : box_x.first + ix * (box_x.second - box_x.first) / (nx - 1);
            for (int iy = 0; iy < ny; ++iy) {
                const double yc = ny == 1 ? box_y.first : box_y.first + iy * (box_y.second - box_y.first) / (ny - 1);
                const auto cell = static_cast<std::size_t>(ix + nx * iy);
                if (map)
                    map->centres[cell] = {xc, yc};
                // Centres outside the polygon are counted too, so that done can reach total.
                ++count;
                if (progress && !progress(count, total))
                    throw SearchCancelled();
                if (!centre_allowed(params, xc, yc))
                    continue;
                const std::optional<TrialResult> r = sweep(xc, yc);
                if (!r)
                    continue;
                if (map)
                    map->fs[cell] = r->fs;
                if (!pass_best || r->fs < pass_best->fs)
                    pass_best = r;
            }
        }

        if (!pass_best) {
            // A refinement pass that finds nothing must not discard what the earlier passes
            // found: the best so far stands and the refining stops.
            if (overall)
                break;
            throw ComputationFailure(no_valid_grid_message(
                "Grid search found no valid trial surfaces; widen xc_range/yc_range/depth range or check the "
                "geometry engine."));
        }
        if (params.verbose) {
            print_line("[grid pass " + std::to_string(pass) + "] best FS=" + format_g(pass_best->fs) +
                       " at xc=" + format_g(pass_best->xc) + ", yc=" + format_g(pass_best->yc) +
                       ", R=" + format_g(pass_best->radius) + "\n");
        }
        // A refinement pass may end higher than an earlier one, so overall changes only on a real
        // improvement. The next box is still centred on this pass's best.
        if (!overall || pass_best->fs < overall->fs)
            overall = pass_best;

        // The next box reaches 0.35 of the current size to each side, so it is at most 70 percent
        // as wide, clipped to the outer ranges. From 0 to 100, a best centre at 40 gives 5 to 75;
        // one at 90 gives 55 to 100.
        const double w = box_x.second - box_x.first;
        const double h = box_y.second - box_y.first;
        box_x = {std::max(outer_x.first, pass_best->xc - 0.35 * w), std::min(outer_x.second, pass_best->xc + 0.35 * w)};
        box_y = {std::max(outer_y.first, pass_best->yc - 0.35 * h), std::min(outer_y.second, pass_best->yc + 0.35 * h)};
    }

    if (params.auto_search) {
        const auto bounds_x = params.auto_x_bounds ? sorted(*params.auto_x_bounds) : outer_x;
        const auto bounds_y = params.auto_y_bounds ? sorted(*params.auto_y_bounds) : outer_y;
        // The steps start at the spacing of the first pass. A range of 0 to 100 with 11 columns
        // starts at 10, then goes to 2.5 and 0.625 as the cycles quarter it.
        double dx = (outer_x.second - outer_x.first) / (nx >= 2 ? nx - 1 : 1);
        double dy = (outer_y.second - outer_y.first) / (ny >= 2 ? ny - 1 : 1);
        // overall is set by now: there is at least one pass, and a first pass without a result has
        // thrown.
        TrialResult best = *overall;
        double cx = best.xc;
        double cy = best.yc;
        int extra = 0;
        for (int cycle = 0; cycle < params.auto_refinements && extra < params.auto_max_centres; ++cycle) {
            bool moved = true;
            // Moves to the first neighbour that lowers the factor of safety and starts a new round
            // of four from there. Only when a full round brings no move does the step shrink.
            while (moved && extra < params.auto_max_centres) {
                moved = false;
                const XY neighbours[4] = {{cx + dx, cy}, {cx - dx, cy}, {cx, cy + dy}, {cx, cy - dy}};
                for (const XY &nb : neighbours) {
                    // Neighbours outside the bounds or the polygon are skipped without using up
                    // auto_max_centres.
                    if (nb.first < bounds_x.first || nb.first > bounds_x.second || nb.second < bounds_y.first ||
                        nb.second > bounds_y.second || !centre_allowed(params, nb.first, nb.second)) {
                        continue;
                    }
                    const std::optional<TrialResult> r = sweep(nb.first, nb.second);
                    ++extra;
                    // The margin keeps differences at rounding level from counting as a move.
                    if (r && r->fs < best.fs - 1e-12) {
                        cx = nb.first;
                        cy = nb.second;
                        best = *r;
                        moved = true;
                        break;
                    }
                }
            }
            dx *= 0.25;
            dy *= 0.25;
        }
        if (params.verbose) {
            print_line("[auto search] best FS=" + format_g(best.fs) + " after " + std::to_string(extra) +
                       " extra centres\n");
        }
        overall = best;
    }

    // When the caller supplied the list, the plain lowest trial is returned and the caller picks
    // from the list itself, once all its grids have run.
    if (params.verify_with_gle && !candidates_out) {
        return choose_gle_answered(engine, own_candidates, params.n_slices, options, slice_hook, params.verify_progress,
                                   params.lowest_n, cancel);
    }
    return *overall;
}

// Clears the errors left by earlier searches, then runs a single grid with neither a shared cache
// nor a shared candidate list.
TrialResult grid_center_search(const GeometryEngine &engine, const GridSearchParams &params,
                               const AnalyzeOptions &options, const SliceHook &slice_hook,
                               const SearchProgress &progress, const CancelQuery &cancel) {
    clear_trial_errors();
    return grid_center_search_impl(engine, params, options, slice_hook, progress, nullptr, nullptr, cancel);
}

GridFsScanResult grid_fs_scan(const GeometryEngine &engine, const GridSearchParams &params,
                              const AnalyzeOptions &options) {
    require_grid_params_set(params, "grid_fs_scan");
    // No special circles are tried here, so a centre costs only the fan and the 28 narrowing
    // circles.
    require_search_size(std::max(count_of(params.nx), 1.0) * std::max(count_of(params.ny), 1.0) *
                            (count_of(params.n_radii) + 28.0),
                        params.n_slices, "F.S. grid scan");
    const auto range_x = sorted(params.xc_range);
    const auto range_y = sorted(params.yc_range);
    const int nx = std::max(params.nx, 0);
    const int ny = std::max(params.ny, 0);

    GridFsScanResult result;
    for (int ix = 0; ix < nx; ++ix) {
        result.xc_values.push_back(nx == 1 ? range_x.first
                                           : range_x.first + ix * (range_x.second - range_x.first) / (nx - 1));
    }
    for (int iy = 0; iy < ny; ++iy) {
        result.yc_values.push_back(ny == 1 ? range_y.first
                                           : range_y.first + iy * (range_y.second - range_y.first) / (ny - 1));
    }
    // Rows follow yc and columns follow xc, so a cell is fs[iy][ix]. Cells without a valid trial,
    // or outside the polygon, stay NaN.
    result.fs.assign(static_cast<std::size_t>(ny), std::vector<double>(static_cast<std::size_t>(nx), nan_value));

    // The map shows the section's own picture, so the settings' limits give way to fixed ones.
    SlipSurfaceLimits fixed_limits;
    fixed_limits.min_area = 1.0;
    fixed_limits.min_depth = 0.1;
    const CentreSweep sweep(
        params, engine,
        [&](double xc, double yc, double radius) {
            // Runs without slice hook, recorder or cache. The sweep reads params.limits only for
            // the grazing circle, which is switched off here, so the fixed limits are the only
            // ones that apply.
            return evaluate_trial_once(engine, xc, yc, radius, params.n_slices, options, SliceHook(), fixed_limits,
                                       nullptr, nullptr, 0);
        },
        false, std::nullopt);

    bool found = false;
    for (int iy = 0; iy < ny; ++iy) {
        for (int ix = 0; ix < nx; ++ix) {
            const double xc = result.xc_values[static_cast<std::size_t>(ix)];
            const double yc = result.yc_values[static_cast<std::size_t>(iy)];
            if (!centre_allowed(params, xc, yc))
                continue;
            const std::optional<TrialResult> r = sweep(xc, yc);
            if (r) {
                result.fs[static_cast<std::size_t>(iy)][static_cast<std::size_t>(ix)] = r->fs;
                // best_fs means nothing until found is set, so the flag must be tested first.
                if (!found || r->fs < result.best_fs) {
                    found = true;
                    result.best_xc = r->xc;
                    result.best_yc = r->yc;
                    result.best_radius = r->radius;
                    result.best_fs = r->fs;
                }
            }
            if (params.verbose) {
                print_line("[grid scan] xc=" + format_g(xc) + " yc=" + format_g(yc) +
                           " FS=" + (r ? format_f(r->fs) : std::string("n/a")) + "\n");
            }
        }
    }
    if (!found) {
        throw ComputationFailure("FS grid scan found no valid trial surfaces anywhere in the given "
                                 "xc_range/yc_range/depth range; widen the ranges or check the geometry engine.");
    }
    return result;
}

// Cuts the chosen circle into slices again and runs every method on them. The reported fs is the
// one from the search, not one taken from the methods' results.
CriticalSurfaceReport report_for(const GeometryEngine &engine, const TrialResult &trial, int n_slices,
                                 const AnalyzeOptions &options, const SliceHook &slice_hook, const char *search) {
    std::vector<Slice> slices = engine.generate_slices(trial.xc, trial.yc, trial.radius, n_slices);
    // Comes before the analysis so that any change the hook makes to the slices reaches all
    // methods.
    if (slice_hook)
        slice_hook(slices, trial.xc, trial.yc, trial.radius);
    CriticalSurfaceReport report;
    report.search = search;
    report.xc = trial.xc;
    report.yc = trial.yc;
    report.radius = trial.radius;
    report.fs = trial.fs;
    report.methods = analyze_all_methods(slices, options);
    report.trial = trial;
    return report;
}

namespace {

// Gives each grid an equal share of one common scale. For the second of three grids, 50 of 200 is
// reported as 250 of 600. The returned function keeps its own copy of progress.
SearchProgress grid_progress(const SearchProgress &progress, int index, int count) {
    return [progress, index, count](int done, int total) {
        if (!progress)
            return true;
        // A total of zero would make the whole scale zero, so it counts as one.
        const int t = total > 0 ? total : 1;
        return progress(t * index + done, t * count);
    };
}

// Compares exactly, without tolerance. The union search shares its trial cache only if all grids
// pass this test against the first one.
bool same_limits(const SlipSurfaceLimits &a, const SlipSurfaceLimits &b) {
    return a.x_left_limit == b.x_left_limit && a.x_right_limit == b.x_right_limit && a.min_area == b.min_area &&
           a.min_depth == b.min_depth;
}

// The lowest factor of safety of run(0) .. run(count - 1). A grid that fails is passed over, a
// cancellation ends them all, and when every grid fails the first failure is the answer.
template <class Result, class Run> Result lowest_over_grids(int count, const Run &run) {
    // Needs a count of at least one, because with no run there is neither a result nor a failure
    // to rethrow.
    std::exception_ptr first_failure;
    std::optional<Result> best;
    for (int i = 0; i < count; ++i) {
        try {
            Result r = run(i);
            // On a tie the earlier grid wins.
            if (!best || r.fs < best->fs)
                best = std::move(r);
        } catch (const SearchCancelled &) {
            // Handled ahead of EngineFailure so that a cancellation is never taken for a failed
            // grid.
            throw;
        } catch (const EngineFailure &) {
            // Stores the exception itself, so the caller later receives it with its original type
            // and message.
            if (!first_failure)
                first_failure = std::current_exception();
        }
    }
    if (!best)
        std::rethrow_exception(first_failure);
    return *best;
}

} // namespace

CriticalSurfaceReport find_critical_surface_and_verify_grid(const GeometryEngine &engine,
                                                            const GridSearchParams &params, int n_slices,
                                                            const AnalyzeOptions &options, const SliceHook &slice_hook,
                                                            const SearchProgress &progress, const CancelQuery &cancel) {
    // Works on a copy because the n_slices argument overrides the one in params; search and report
    // then use the same number of slices.
    GridSearchParams copy = params;
    copy.n_slices = n_slices;
    clear_trial_errors();
    const TrialResult trial =
        grid_center_search_impl(engine, copy, options, slice_hook, progress, nullptr, nullptr, cancel);
    return report_for(engine, trial, n_slices, options, slice_hook, "grid");
}

CriticalSurfaceReport
find_critical_surface_and_verify_grid_union(const GeometryEngine &engine, const std::vector<GridSearchParams> &grids,
                                            int n_slices, const AnalyzeOptions &options, const SliceHook &slice_hook,
                                            const SearchProgress &progress, const CancelQuery &cancel) {
    if (grids.empty())
        throw InputRefusal("find_critical_surface_and_verify_grid_union: no grid");
    if (grids.size() == 1) {
        return find_critical_surface_and_verify_grid(engine, grids[0], n_slices, options, slice_hook, progress, cancel);
    }
    const int count = static_cast<int>(grids.size());

    const bool any_slopew =
        std::any_of(grids.begin(), grids.end(), [](const GridSearchParams &g) { return g.slopew_grid.has_value(); });
    // If even one grid has the Grid and Radius form, every grid runs as a complete search with its
    // own verification and report, and the lowest report wins. Nothing is shared between them.
    if (any_slopew) {
        return lowest_over_grids<CriticalSurfaceReport>(count, [&](int i) {
            return find_critical_surface_and_verify_grid(engine, grids[static_cast<std::size_t>(i)], n_slices, options,
                                                         slice_hook, grid_progress(progress, i, count), cancel);
        });
    }

    // Cleared once for all grids, since grid_center_search_impl does not clear them itself.
    clear_trial_errors();
    bool share_cache = true;
    for (const GridSearchParams &g : grids)
        share_cache = share_cache && same_limits(g.limits, grids[0].limits);
    // The cache and the candidate list live outside the runs, so later grids can reuse earlier
    // trials and the verification sees the candidates of all grids together.
    TrialCache cache;
    CandidateList candidates(verification_room(grids[0].lowest_n));
    const TrialResult best = lowest_over_grids<TrialResult>(count, [&](int i) {
        GridSearchParams copy = grids[static_cast<std::size_t>(i)];
        copy.n_slices = n_slices;
        // Passing the candidate list makes each grid return its plain lowest trial and leaves the
        // verification to the single call below.
        return grid_center_search_impl(engine, copy, options, slice_hook, grid_progress(progress, i, count),
                                       &candidates, share_cache ? &cache : nullptr, cancel);
    });

    // Whether and how to verify is decided by the first grid's settings for the whole union.
    const GridSearchParams &first = grids[0];
    const TrialResult chosen = first.verify_with_gle
                                   ? choose_gle_answered(engine, candidates, n_slices, options, slice_hook,
                                                         first.verify_progress, first.lowest_n, cancel)
                                   : best;
    return report_for(engine, chosen, n_slices, options, slice_hook, "grid");
}

} // namespace slope_stability
