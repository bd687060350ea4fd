/*
 * Holds the checks and the bookkeeping that circular searches share. A search has its size capped,
 * clears the calling thread's error log and then runs its trials; the mass limits turn slices into
 * refusal codes, and TrialRecorder hands a verdict to whichever list or tally was asked for. When
 * nothing is accepted, describe_trial_errors turns the log into the opening of the failure
 * message, so it has to run on the thread that logged the reasons. The m_alpha test and the
 * polyline around a circle are plain geometry and touch none of that state.
 */
#include "engine/search.h"

#include "engine/format.h"
#include "engine/search_internal.h"

#include <algorithm>
#include <cmath>

namespace slope_stability {

const char *trial_refusal_name(TrialRefusal refusal) {
    switch (refusal) {
    case TrialRefusal::NoGroundCrossing:
        return "NoGroundCrossing";
    case TrialRefusal::LeavesModel:
        return "LeavesModel";
    case TrialRefusal::AboveGround:
        return "AboveGround";
    case TrialRefusal::SlicingFailed:
        return "SlicingFailed";
    case TrialRefusal::ModelGeometry:
        return "ModelGeometry";
    case TrialRefusal::ExitOutsideExitRange:
        // The one refusal spelled in words instead of as its enumerator, so a text match on names
        // has to use this form.
        return "exit outside exit range";
    case TrialRefusal::SlipLimits:
        return "SlipLimits";
    case TrialRefusal::MinArea:
        return "MinArea";
    case TrialRefusal::MinDepth:
        return "MinDepth";
    case TrialRefusal::NoSlices:
        return "NoSlices";
    case TrialRefusal::HookFailed:
        return "HookFailed";
    case TrialRefusal::BishopRefused:
        return "BishopRefused";
    case TrialRefusal::BishopNaN:
        return "BishopNaN";
    case TrialRefusal::BishopNotPositive:
        return "BishopNotPositive";
    case TrialRefusal::BishopAbove20:
        return "BishopAbove20";
    case TrialRefusal::NegligibleDriving:
        return "NegligibleDriving";
    case TrialRefusal::TensionCrack:
        return "TensionCrack";
    case TrialRefusal::AboveCrackLine:
        return "AboveCrackLine";
    }
    return "unknown trial refusal";
}

bool any_limit_set(const SlipSurfaceLimits &limits) {
    return limits.x_left_limit.has_value() || limits.x_right_limit.has_value() || limits.min_area > 0.0 ||
           limits.min_depth > 0.0;
}

// An empty mass is refused as soon as either limit is on, with MinArea taking precedence when both
// are. Otherwise add_mass accumulates area and depth over the slices and mass_limits_refusal
// decides, so both routes apply the same rule.
std::optional<TrialRefusal> mass_filter_refusal(const std::vector<Slice> &slices, const SlipSurfaceLimits &limits) {
    if (limits.min_area > 0.0) {
        if (slices.empty())
            return TrialRefusal::MinArea;
    } else if (!(limits.min_depth > 0.0)) {
        // With both limits off the slices are not summed at all.
        return std::nullopt;
    } else if (slices.empty()) {
        return TrialRefusal::MinDepth;
    }
    double area = 0.0;
    double depth = 0.0;
    for (const Slice &s : slices)
        add_mass(s, area, depth);
    return mass_limits_refusal(area, depth, limits);
}

// A value equal to its limit passes: with min_area 1.0 an area of 1.0 is kept and 0.99 refused.
// Area is tested first, so a mass that fails both limits is reported as MinArea.
std::optional<TrialRefusal> mass_limits_refusal(double area, double depth, const SlipSurfaceLimits &limits) {
    if (limits.min_area > 0.0 && limits.min_area > area)
        return TrialRefusal::MinArea;
    if (limits.min_depth > 0.0 && limits.min_depth > depth)
        return TrialRefusal::MinDepth;
    return std::nullopt;
}

bool m_alpha_below_floor(const std::vector<Slice> &slices, double F, double floor) {
    if (!(floor > 0.0))
        return false;
    // A steep negative alpha is what pulls m_alpha down. For alpha -60 degrees, phi 30 degrees and
    // F 1 it is 0.5 - 0.866 * 0.577 = 0, below a floor of 0.2; at F 2 it is 0.25 and passes. F
    // must not be zero.
    for (const Slice &s : slices)
        if (std::cos(s.alpha) + std::sin(s.alpha) * std::tan(s.phi) / F < floor)
            return true;
    return false;
}

// These six bounds default to NaN, so one that a builder forgot to set stops here instead of
// spreading NaN through the trial circles. Only finiteness is tested; a range given high to low
// passes.
void require_grid_params_set(const GridSearchParams &params, const char *caller) {
    const std::pair<const char *, double> fields[] = {
        {"xc_range.first", params.xc_range.first}, {"xc_range.second", params.xc_range.second},
        {"yc_range.first", params.yc_range.first}, {"yc_range.second", params.yc_range.second},
        {"min_depth_y", params.min_depth_y},       {"max_depth_y", params.max_depth_y},
    };
    for (const auto &[name, value] : fields) {
        if (!std::isfinite(value)) {
            throw InputRefusal(std::string(caller) + ": GridSearchParams::" + name + " is not set (" + format_f(value) +
                               ")");
        }
    }
}

// The log lives as long as its thread, so reasons stay from one search to the next until
// clear_trial_errors runs. What a worker thread logs goes to that worker's own log.
TrialErrorLog &trial_error_log() {
    thread_local TrialErrorLog log;
    return log;
}

// Keeps first_ sorted, free of duplicates and at most `kept` long. Were `kept` 3 and the list a,
// c, d, then b would push d out to spare_ and take index 1. The result is the alphabetically first
// reasons, whatever order they arrive in.
void TrialReasons::insert(std::string_view reason) {
    const auto at = std::lower_bound(first_.begin(), first_.end(), reason,
                                     [](const std::string &a, std::string_view b) { return a < b; });
    if (at != first_.end() && *at == reason)
        return;
    // Taken as an index because pop_back below may invalidate the iterator.
    const auto place = at - first_.begin();
    if (first_.size() == kept) {
        if (at == first_.end())
            return; // after every one kept: never listed, and others are already known
        spare_.push_back(std::move(first_.back()));
        first_.pop_back();
    }
    // A reason dropped or cleared lends its storage, so that a search that has seen a few reasons goes on
    // without allocating for the ones it keeps later.
    std::string text;
    if (!spare_.empty()) {
        text = std::move(spare_.back());
        spare_.pop_back();
    }
    text.assign(reason.data(), reason.size());
    first_.insert(first_.begin() + place, std::move(text));
}

void TrialReasons::clear() {
    for (std::string &reason : first_)
        spare_.push_back(std::move(reason));
    first_.clear();
}

// Has to run before a search's first trial, or a failure would be explained with the reasons of
// the previous search on this thread.
void clear_trial_errors() {
    TrialErrorLog &log = trial_error_log();
    log.trial_error_reasons.clear();
    log.model_error_reason.clear();
}

std::string describe_trial_errors() {
    const TrialErrorLog &log = trial_error_log();
    if (log.trial_error_reasons.empty() && log.model_error_reason.empty())
        return {};
    std::string text = "Every trial circle was rejected.\n\n";
    if (!log.model_error_reason.empty()) {
        text += "The geometry itself cannot be analyzed:\n  " + log.model_error_reason + "\n\n";
    }
    if (!log.trial_error_reasons.empty()) {
        text += log.model_error_reason.empty() ? "Reasons seen:\n" : "Other reasons seen:\n";
        int listed = 0;
        for (const std::string &reason : log.trial_error_reasons.first()) {
            // A fourth reason serves only to show that there are more; the three listed are the
            // first in sorted order, not the first to occur.
            if (listed == 3) {
                text += "  - (and other reasons)\n";
                break;
            }
            text += "  - " + reason + "\n";
            ++listed;
        }
    }
    text += "\n";
    return text;
}

// Either sink may be null. A verdict that is neither accepted nor given a refusal counts in
// `tried` alone, so the other counts need not add up to it.
void TrialRecorder::add(const TrialVerdict &verdict) const {
    if (verdicts)
        verdicts->push_back(verdict);
    if (tally) {
        ++tally->tried;
        if (verdict.accepted) {
            ++tally->accepted;
        } else if (verdict.refusal) {
            const int code = static_cast<int>(*verdict.refusal);
            // Guards the array index: a new TrialRefusal value is left out of by_refusal until
            // trial_refusal_count grows with it.
            if (code >= 0 && code < trial_refusal_count)
                ++tally->by_refusal[static_cast<std::size_t>(code)];
        }
    }
}

// The count comes as a double so that a product of several large settings cannot overflow an int
// before it is tested.
void require_search_size(double circles, int n_slices, const char *what) {
    // A million circles already take about a minute; past this a typo in a count, not a wish
    // for thoroughness, is the likely cause, and the candidate list alone would fill the memory.
    constexpr double max_circles = 2.0e6;
    // Written as a negated comparison so that a NaN count is refused too.
    if (!(circles <= max_circles)) {
        throw InputRefusal(std::string("The ") + what + " settings ask for about " + format_g(circles) +
                           " trial circles, more than the two million one search may try; reduce the "
                           "number of centres, points, radii or passes.");
    }
    if (n_slices > slice_and_walk_limit) {
        throw InputRefusal(std::string("The ") + what + " settings ask for " + format_g(n_slices) +
                           " slices per trial circle, more than the " + format_g(slice_and_walk_limit) +
                           " a search may use.");
    }
}

// Splits the arc into n - 2 equal steps and puts a corner over the middle of each, pushed out to
// radius / cos(step / 2), so that the segments touch the circle at entry, exit and the joints
// between steps. For n = 3 and an arc from 180 to 270 degrees about the origin, the single corner
// is at 225 degrees and 1.414 R, which is (-R, -R).
std::vector<std::pair<double, double>> circle_enclosing_polyline(double xc, double yc, double radius,
                                                                 std::pair<double, double> entry,
                                                                 std::pair<double, double> exit, int n) {
    if (n < 3)
        return {entry, exit};
    const double a = std::atan2(entry.second - yc, entry.first - xc);
    const double b = std::atan2(exit.second - yc, exit.first - xc);
    double sweep = b - a;
    // atan2 jumps at 180 degrees: an entry at 170 and an exit at -80 differ by -250, and the added
    // turn gives the counter-clockwise sweep of 110.
    if (a >= b)
        sweep += 2.0 * 3.14159265358979323846;
    const double step = sweep / (n - 2);
    // A segment tangent over half a turn or more would run off to infinity.
    if (step >= 3.141592652589793)
        return {};
    const double outer = radius / std::cos(step / 2.0);
    std::vector<std::pair<double, double>> polyline;
    polyline.reserve(static_cast<std::size_t>(n));
    polyline.push_back(entry);
    for (int i = 0; i <= n - 3; ++i) {
        const double t = a + step / 2.0 + i * step;
        polyline.emplace_back(xc + outer * std::cos(t), yc + outer * std::sin(t));
    }
    polyline.push_back(exit);
    return polyline;
}

} // namespace slope_stability
