/*
 * Lowers the factor of safety of a polyline slip surface by trying random vertex moves and keeping
 * those that reduce it. optimize_surface may first resample the start, has a ShapeEvaluator judge
 * it, then moves one vertex at a time with a step that shrinks after each sweep. The evaluator
 * makes its geometric tests before it slices a shape, and calls the caller's screen only on slices
 * that pass their own tests. Every random number comes from one Mt19937 object, so the order of
 * the draws is part of the result for a given seed.
 */
#include "engine/optimize.h"

#include "engine/format.h"

#include "engine/geometry_region.h"
#include "engine/thread_scratch.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace slope_stability {
namespace {

using XY = std::pair<double, double>;

constexpr double pi = 3.14159265358979323846;

double polyline_length(const std::vector<XY> &polyline) {
    double length = 0.0;
    for (std::size_t i = 1; i < polyline.size(); ++i)
        length += std::hypot(polyline[i].first - polyline[i - 1].first, polyline[i].second - polyline[i - 1].second);
    return length;
}

// count points equally spaced by arc length along the polyline, from its first to its last point.
std::vector<XY> resample_by_length(const std::vector<XY> &polyline, int count) {
    // cumulative[i] is the arc length from the first point to vertex i. The polyline must not be
    // empty, because back() is read below, and count must be at least 2, because the spacing
    // divides by count - 1; the caller checks both.
    std::vector<double> cumulative(polyline.size(), 0.0);
    for (std::size_t i = 1; i < polyline.size(); ++i)
        cumulative[i] = cumulative[i - 1] + std::hypot(polyline[i].first - polyline[i - 1].first,
                                                       polyline[i].second - polyline[i - 1].second);
    const double total = cumulative.back();
    std::vector<XY> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        // A total of 12 and a count of 4 give the targets 0, 4, 8 and 12.
        const double target = k * total / (count - 1);
        std::size_t segment = 0;
        while (segment + 1 < polyline.size() && cumulative[segment + 1] < target)
            ++segment;
        if (segment + 1 >= polyline.size()) {
            // Rounding may carry the last target a hair beyond the end.
            points.push_back(polyline.back());
            continue;
        }
        const double span = cumulative[segment + 1] - cumulative[segment];
        // A segment without length, such as a repeated first point, would make the division below
        // 0 / 0.
        if (!(span > 0.0)) {
            points.push_back(polyline[segment]);
            continue;
        }
        // With cumulative lengths 0, 2 and 12, the target 4 falls in the second segment and f = (4
        // - 2) / 10 = 0.2.
        const double f = std::clamp((target - cumulative[segment]) / span, 0.0, 1.0);
        const XY &a = polyline[segment];
        const XY &b = polyline[segment + 1];
        points.emplace_back(a.first + f * (b.first - a.first), a.second + f * (b.second - a.second));
    }
    return points;
}

// The F.S. of one shape, or no value with the reason written when `reason` is not null. The surface
// and its slices are kept from shape to shape so that their storage is reused, and a reason's text
// is made only when it is asked for.
class ShapeEvaluator {
public:
    // The evaluator keeps references to all its arguments, so they must outlive it; the screen
    // calls are counted straight into the caller's variable.
    ShapeEvaluator(const RegionGeometry &geometry, const OptimizeParams &params, const AnalysisSliceOptions &options,
                   const OptimizeScreen &screen, int &evaluations)
        : geometry_(geometry), params_(params), options_(options), screen_(screen), evaluations_(evaluations),
          tan_limit_(std::tan(params.max_steepness_deg * pi / 180.0)), spec_(kept_->spec), sliced_(kept_->sliced),
          slicing_(kept_->slicing) {
        // The kind of surface and the moment axis hold for every shape of the run; operator()
        // replaces only the polyline.
        spec_.circular = false;
        spec_.axis_x = params_.axis_x;
        spec_.axis_y = params_.axis_y;
    }

    std::optional<double> operator()(const std::vector<XY> &shape, std::string *reason) {
        const auto fail = [reason](const auto &text) -> std::optional<double> {
            if (reason)
                *reason = text();
            return std::nullopt;
        };
        // Passing this test means that each vertex lies more than 1e-6 to the right of the one
        // before, which the slope and turning tests below build on. It writes its own reason, so
        // fail is not used here.
        if (!surface_is_sane(geometry_, shape, reason))
            return std::nullopt;

        if (params_.shape_rules) {
            for (std::size_t s = 1; s < shape.size(); ++s) {
                const double dx = shape[s].first - shape[s - 1].first;
                const double rise = std::abs(shape[s].second - shape[s - 1].second);
                // Multiplying by dx avoids a division and an arctangent for each segment. At 75
                // degrees the tangent is about 3.73, so a segment 2 wide may rise or fall by about
                // 7.46.
                if (rise > tan_limit_ * dx)
                    return fail([&] {
                        return "segment " + std::to_string(s) + " is " +
                               format_f(std::atan2(rise, dx) * 180.0 / pi, 1) + " deg steep, beyond " +
                               format_f(params_.max_steepness_deg, 0);
                    });
            }
            // Running left to right, an admissible shape only turns upward (counter-clockwise), like a bowl.
            for (std::size_t v = 1; v + 1 < shape.size(); ++v) {
                const XY &u = shape[v - 1];
                const XY &p = shape[v];
                const XY &w = shape[v + 1];
                // From (0, 0) through (1, -1) to (2, -1) the product is 1, an upward turn that is
                // admitted; on to (2, -3) instead it is -1 and the shape is refused. Straight runs
                // give 0, and the small margin below lets them pass despite rounding.
                const double cross =
                    (p.first - u.first) * (w.second - p.second) - (p.second - u.second) * (w.first - p.first);
                if (cross < -1e-12)
                    return fail([&] { return "it turns the other way at vertex " + std::to_string(v + 1); });
            }
        }

        const SlipSurfaceLimits &limits = params_.limits;
        // The vertices run left to right by now, so the first and last are the extremes in x. A
        // limit that is not set tests nothing.
        if ((limits.x_left_limit && *limits.x_left_limit > shape.front().first + 1e-9) ||
            (limits.x_right_limit && shape.back().first > *limits.x_right_limit + 1e-9))
            return fail([] { return std::string("its ends are outside the slip limits"); });

        spec_.polyline.assign(shape.begin(), shape.end());
        try {
            generate_analysis_slices(geometry_, spec_, params_.reinforcements, options_, slicing_, sliced_);
        } catch (const EngineFailure &e) {
            return fail([&] { return std::string("it cannot be sliced (") + e.what() + ")"; });
        }
        const std::vector<Slice> &slices = sliced_.slices;
        if (sliced_.angle_dropped > 0) {
            const double dropped = sliced_.angle_dropped;
            // The share is taken of kept and dropped slices together: 6 dropped beside 24 kept is
            // 6 / 30 = 0.2. A limit of 1 refuses nothing here, and a shape left with too few
            // slices falls to the next test.
            if (dropped / (static_cast<double>(slices.size()) + dropped) > params_.max_dropped_fraction)
                return fail([] { return std::string("the crack angle cuts away more than its share of the slices"); });
        }
        if (slices.size() < 2)
            return fail([] { return std::string("it gives fewer than two slices"); });
        if (mass_filter_refusal(slices, limits))
            return fail([] { return std::string("its mass is under the search's mass filter"); });

        // Counted before the call, so a shape for which the screen finds no value counts too,
        // while one refused by an earlier test does not.
        ++evaluations_;
        std::optional<double> fs;
        try {
            fs = screen_(slices);
        } catch (const EngineFailure &) {
            // A refused shape must not end the whole optimisation: it simply has no F.S.
            fs.reset();
        }
        // Past this point the value is finite and positive; the search compares it with its best
        // and divides by the starting one. The negated comparison also refuses a value that is not
        // a number.
        if (!fs || !std::isfinite(*fs) || !(*fs > 0.0))
            return fail([] { return std::string("it has no factor of safety"); });
        // This test needs the factor of safety just found, so it cannot move ahead of the screen.
        if (m_alpha_below_floor(slices, *fs, params_.m_alpha_floor))
            return fail([] { return std::string(m_alpha_floor_refusal); });
        return fs;
    }

private:
    const RegionGeometry &geometry_;
    const OptimizeParams &params_;
    const AnalysisSliceOptions &options_;
    const OptimizeScreen &screen_;
    int &evaluations_;
    const double tan_limit_;
    // The thread's, kept from one optimisation to the next so that a shape does not allocate while they grow.
    struct Storage {
        SlipSurfaceSpec spec;
        AnalysisSlices sliced;
        SliceScratch slicing;
    };
    // Must stay declared ahead of the three references below: members are initialised in the order
    // of their declaration, and those references bind to what this one holds.
    const ThreadScratch<Storage> kept_;
    SlipSurfaceSpec &spec_;
    AnalysisSlices &sliced_;
    SliceScratch &slicing_;
};

// A negative dot product of two successive segment directions means a turn of more than 90
// degrees: (1, -3) followed by (1, 3) gives 1 - 9 = -8. Segments shorter than 1e-12 have no usable
// direction and are passed over.
bool folds_sharply(const std::vector<XY> &polyline) {
    for (std::size_t v = 1; v + 1 < polyline.size(); ++v) {
        const double ax = polyline[v].first - polyline[v - 1].first;
        const double ay = polyline[v].second - polyline[v - 1].second;
        const double bx = polyline[v + 1].first - polyline[v].first;
        const double by = polyline[v + 1].second - polyline[v].second;
        if (std::hypot(ax, ay) >= 1e-12 && std::hypot(bx, by) >= 1e-12 && ax * bx + ay * by < 0.0)
            return true;
    }
    return false;
}

} // namespace

OptimizeParams::OptimizeParams() {
    // No crack and the crack-angle rule off; 60 degrees is the angle offered when it is switched on.
    slice_options.n_slices = 30;
    slice_options.angle_deg = 60.0;
    // The optimisation filters nothing unless the caller asks, whatever a search's defaults are.
    limits.x_left_limit.reset();
    limits.x_right_limit.reset();
    limits.min_area = 0.0;
    limits.min_depth = 0.0;
}

// The multiplication relies on unsigned arithmetic wrapping at 32 bits. index_ starts at 624, so
// the first call of next() builds a full block before it hands out a number.
Mt19937::Mt19937(std::uint32_t seed) {
    state_[0] = seed;
    for (int i = 1; i < 624; ++i)
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
}

std::uint32_t Mt19937::next() {
    if (index_ >= 624) {
        // The block is renewed in place and in ascending order, and later words depend on earlier
        // ones already renewed: from i = 227 on, (i + 397) % 624 points at new words. Another
        // order would give another sequence.
        for (int i = 0; i < 624; ++i) {
            const std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % 624] & 0x7fffffffu);
            state_[i] = state_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        index_ = 0;
    }
    // The shifts and masks change only the number returned, not the stored state from which the
    // next block is made.
    std::uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

double uniform_symmetric(Mt19937 &generator) {
    // Two separate statements fix which output is a and which is b; within one expression the
    // compiler could choose the order of the calls.
    const std::uint32_t a = generator.next();
    const std::uint32_t b = generator.next();
    // With a = 0 and b = 2147483648 the sum is 2^63, so g is 0.5 and the result is 0; two zero
    // outputs give -1.
    const double g = std::ldexp(static_cast<double>(a) + static_cast<double>(b) * 4294967296.0, -64);
    // The sum may round up to 2^64; keep the number inside [-1, 1).
    if (g >= 1.0)
        return 0.9999999999999998;
    return 2.0 * g - 1.0;
}

bool surface_is_sane(const RegionGeometry &geometry, const std::vector<std::pair<double, double>> &polyline,
                     std::string *reason) {
    if (polyline.size() < 2)
        return true;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        // Written as a negation so that a coordinate that is not a number is refused as well. The
        // vertex number in the reason counts from 1.
        if (!(polyline[i].first > polyline[i - 1].first + 1e-6)) {
            if (reason)
                *reason = "its vertices do not run left to right (vertex " + std::to_string(i + 1) + ")";
            return false;
        }
    }
    // The first and last vertices are left out because they lie on the ground, where this test
    // would refuse them. An interior vertex at an x without ground is refused too.
    for (std::size_t i = 1; i + 1 < polyline.size(); ++i) {
        const auto ground = geometry.ground_elevation_opt(polyline[i].first);
        if (!ground || !(polyline[i].second <= *ground - 1e-9)) {
            if (reason)
                *reason = "vertex " + std::to_string(i + 1) + " is not below the ground";
            return false;
        }
    }
    return true;
}

OptimizeResult optimize_surface(const RegionGeometry &geometry, const std::vector<std::pair<double, double>> &start,
                                const OptimizeParams &params, const OptimizeScreen &screen,
                                const OptimizeProgress &progress, const CancelQuery &cancel) {
    if (start.size() < 2)
        throw InputRefusal("optimize_surface: the starting surface needs at least 2 points.");
    if (!screen)
        throw InputRefusal("optimize_surface: a screen is required.");
    require_slice_count(params.n_slices);
    // Once for the run, not as a reason each shape has no factor of safety.
    require_usable_reinforcements(params.reinforcements);

    OptimizeResult result;
    // A copy, since the slice count is replaced and the caller's parameters are const. The
    // evaluator refers to it, so it has to live as long as the evaluator does.
    AnalysisSliceOptions options = params.slice_options;
    options.n_slices = params.n_slices;
    ShapeEvaluator evaluate(geometry, params, options, screen, result.evaluations);

    std::vector<XY> working = start;
    bool resampled = false;
    if (params.n_vertices >= 2 && params.n_vertices != static_cast<int>(start.size()) && polyline_length(start) > 0.0) {
        working = resample_by_length(start, params.n_vertices);
        resampled = true;
    }
    std::optional<double> start_fs = evaluate(working, &result.reason);
    // Equal spacing can cut the corners of the start, so the resampled surface may be refused
    // where the original passes. If both fail, the reason left in the result is the one for the
    // original.
    if (!start_fs && resampled) {
        working = start;
        start_fs = evaluate(working, &result.reason);
    }
    if (!start_fs)
        return result;

    // A failed resampling may have left its text here although the original start then passed.
    result.reason.clear();
    result.found = true;
    double best = *start_fs;
    result.start_fs = best;
    // Measured once, so that the step sizes and the stopping test do not drift as the surface
    // changes its length.
    const double length = polyline_length(working);

    Mt19937 generator(params.seed);
    double step = params.step_start * length;
    const int sweeps = params.sweeps < 2 ? 1 : params.sweeps;
    // The step is multiplied by this after each sweep, so the last of the sweeps uses step_end.
    // With 0.08, 0.002 and 30 sweeps it is 0.025^(1/29), about 0.88. The floor of 1e-9 avoids a
    // division by a zero step_start.
    const double shrink =
        sweeps > 1 ? std::pow(params.step_end / std::max(params.step_start, 1e-9), 1.0 / (sweeps - 1)) : 1.0;
    const int tries = std::max(params.tries_per_vertex, 1);
    const std::size_t last = working.size() - 1;
    int stalls = 0;
    // The shape tried, kept from try to try so that its storage is reused.
    std::vector<XY> trial;
    trial.reserve(working.size());

    for (int i = 0; i < sweeps; ++i) {
        if (progress && !progress(i, sweeps)) {
            result.cancelled = true;
            break;
        }
        const double sweep_start_fs = best;
        // The break on cancelling leaves only the loop over tries; the condition here ends the
        // loop over vertices as well.
        for (std::size_t k = 0; k <= last && !result.cancelled; ++k) {
            for (int t = 0; t < tries; ++t) {
                // Asked per shape, not per sweep: a sweep over many vertices can take seconds.
                if (asked_to_cancel(cancel)) {
                    result.cancelled = true;
                    break;
                }
                // Every try starts from the best surface so far. trial still holds a refused move
                // or, after a swap, the surface before the improvement.
                trial.assign(working.begin(), working.end());
                // An end vertex draws one number and an interior vertex two, x before y. Changing
                // that order or number changes the result for every seed.
                trial[k].first += uniform_symmetric(generator) * step;
                if (k == 0 || k == last) {
                    // The ends stay on the ground.
                    const auto ground = geometry.ground_elevation_opt(trial[k].first);
                    // The moved end has left the ground's extent; the try is used up, not
                    // repeated.
                    if (!ground)
                        continue;
                    trial[k].second = *ground;
                } else {
                    trial[k].second += uniform_symmetric(generator) * step;
                }
                const auto trial_fs = evaluate(trial, nullptr);
                // The margin keeps a drop of rounding size from counting as an improvement. An
                // accepted move takes effect at once, so the remaining tries of this vertex start
                // from it.
                if (trial_fs && *trial_fs < best - 1e-12) {
                    working.swap(trial);
                    best = *trial_fs;
                    ++result.improvements;
                }
            }
        }
        if (result.cancelled)
            break; // the sweep is not completed; its improvements so far stand
        result.sweeps = i + 1;
        step *= shrink;
        // With a tolerance of 1e-5, a sweep that starts at 1.5 must gain at least 1.5e-5 and one
        // that starts at 0.8 at least 1e-5, or it counts as a stall.
        const double threshold = sweep_start_fs > 1.0 ? params.tolerance * sweep_start_fs : params.tolerance;
        if (sweep_start_fs - best < threshold) {
            ++stalls;
            // Stopping early takes three stalls in a row and a step that has fallen below a tenth
            // of the first, so a few unlucky sweeps with long steps do not end the search. With
            // the default steps and sweeps that is after the 19th sweep at the earliest.
            if (stalls > 2 && i > 2 && step < 0.1 * params.step_start * length)
                break;
        } else {
            stalls = 0;
        }
    }

    result.fs = best;
    result.polyline = working;
    result.drop_percent = result.start_fs > 0.0 ? (result.start_fs - result.fs) / result.start_fs * 100.0 : 0.0;
    result.folds = folds_sharply(working);
    // Reports the number of sweeps completed, which is below the total after an early stop. The
    // answer is ignored because nothing is left to stop.
    if (progress && !result.cancelled)
        progress(result.sweeps, sweeps);
    return result;
}

} // namespace slope_stability
