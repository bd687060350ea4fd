// Trial evaluation: one circle sliced, tested against the limits, hooked and screened by Bishop.
// No failure of a single circle ever ends a search: each becomes a refusal code.
#include "engine/format.h"
#include "engine/geometry.h"
#include "engine/geometry_region.h"
#include "engine/search_internal.h"
#include "engine/thread_scratch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace slope_stability {
namespace {

constexpr double degrees_per_radian = 57.29577951308232;

enum class Stage { slicing, hook, screening };

// The refusal of an exception by the stage it came from.
TrialRefusal other_refusal(Stage stage) {
    switch (stage) {
    case Stage::slicing:
        return TrialRefusal::SlicingFailed;
    case Stage::hook:
        return TrialRefusal::HookFailed;
    case Stage::screening:
        break;
    }
    return TrialRefusal::BishopRefused;
}

// A surface fault met while slicing names its own refusal when it has one (kinds 0 to 2).
TrialRefusal surface_refusal(int surface_kind, Stage stage) {
    const auto kind = static_cast<unsigned>(surface_kind);
    if (stage == Stage::slicing && kind <= 2u)
        return static_cast<TrialRefusal>(kind);
    return other_refusal(stage);
}

// The trial's refusal where the screen's Bishop refuses with `code`.
TrialRefusal screen_refusal(GLERefusal code) {
    return code == GLERefusal::NegligibleDriving ? TrialRefusal::NegligibleDriving : TrialRefusal::BishopRefused;
}

// The thread's string for writing a refusal's sentence before it is offered to the log, emptied: its storage is
// kept from one refused circle to the next, and the log copies only the few sentences it keeps.
std::string &sentence_buffer() {
    thread_local std::string text;
    text.clear();
    return text;
}

void log_reason(const std::string &sentence) {
    trial_error_log().trial_error_reasons.insert(sentence);
}

std::uint64_t bits_of(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void append_point(std::string &text, double x, double y) {
    text += '(';
    append_g(text, x);
    text += ", ";
    append_g(text, y);
    text += ')';
}

// The exit test of the entry-exit search; logs its sentence when it refuses.
std::optional<TrialRefusal> exit_refusal(const EntryExitSearchParams &settings, double xc, double yc, double radius,
                                         double x_exit) {
    if (settings.exit_ground || settings.exit_segment) {
        const double square = radius * radius - (x_exit - xc) * (x_exit - xc);
        const double y_exit = square > 0.0 ? yc - std::sqrt(square) : yc;
        const auto refusal = entry_exit_range_refusal(x_exit, y_exit, settings);
        if (refusal) {
            std::string &text = sentence_buffer();
            text += trial_refusal_name(*refusal);
            text += ": the sliding mass comes out of the ground at ";
            append_point(text, x_exit, y_exit);
            if (settings.exit_ground && !settings.exit_ground->path.empty()) {
                const RangeOnGround &range = *settings.exit_ground;
                text += range.along_segment ? ", off the exit range " : ", off the exit range along the ground from ";
                append_point(text, range.path.front().first, range.path.front().second);
                text += " to ";
                append_point(text, range.path.back().first, range.path.back().second);
            } else {
                const RangeSegment &s = *settings.exit_segment;
                text += ", off the exit range ";
                append_point(text, s.x1, s.y1);
                text += " to ";
                append_point(text, s.x2, s.y2);
            }
            text += " (SLOPE/W: E998)";
            log_reason(text);
        }
        return refusal;
    }
    const double lo = std::min(settings.exit_range.first, settings.exit_range.second);
    const double hi = std::max(settings.exit_range.first, settings.exit_range.second);
    const double tolerance = 1e-6 * std::max({1.0, std::abs(lo), std::abs(hi)});
    if (x_exit < lo - tolerance || x_exit > hi + tolerance) {
        std::string &text = sentence_buffer();
        text += trial_refusal_name(TrialRefusal::ExitOutsideExitRange);
        text += ": the sliding mass comes out of the ground outside the exit range ";
        append_g(text, lo);
        text += " to ";
        append_g(text, hi);
        text += " (SLOPE/W: E998)";
        log_reason(text);
        return TrialRefusal::ExitOutsideExitRange;
    }
    return std::nullopt;
}

// The sliding mass: its leftmost and rightmost x over the slices' sides, and its area and depth as
// mass_filter_refusal and the trial's result take them (in slice order).
struct SlidingMass {
    double x_left;
    double x_right;
    double area;
    double depth;
};

// The even and the odd slices' sides apart, so that the two chains of comparisons overlap: the least and the
// greatest are the same whatever order they are taken in (a NaN is passed over either way). Kept out of line:
// inlined, the compiler gave two of the chains the stack slots of a caller that keeps its numbers across calls, a
// store and a load on every step.
[[gnu::noinline]] SlidingMass sliding_mass(const std::vector<Slice> &slices, double xc) {
    const double inf = std::numeric_limits<double>::infinity();
    double left_even = inf, left_odd = inf;
    double right_even = -inf, right_odd = -inf;
    double area = 0.0;
    double depth = 0.0;
    std::size_t i = 0;
    for (; i + 1 < slices.size(); i += 2) {
        const Slice &even = slices[i];
        const Slice &odd = slices[i + 1];
        const double x_even = xc - even.weight_arm;
        const double x_odd = xc - odd.weight_arm;
        left_even = std::min(left_even, x_even - even.width / 2.0);
        right_even = std::max(right_even, x_even + even.width / 2.0);
        left_odd = std::min(left_odd, x_odd - odd.width / 2.0);
        right_odd = std::max(right_odd, x_odd + odd.width / 2.0);
        add_mass(even, area, depth);
        add_mass(odd, area, depth);
    }
    if (i < slices.size()) {
        const double x = xc - slices[i].weight_arm;
        left_even = std::min(left_even, x - slices[i].width / 2.0);
        right_even = std::max(right_even, x + slices[i].width / 2.0);
        add_mass(slices[i], area, depth);
    }
    return {std::min(left_even, left_odd), std::max(right_even, right_odd), area, depth};
}

// The slices of one trial and the slicing's working storage, kept per thread (ThreadScratch) so that a search's
// circles reuse them instead of allocating.
struct TrialWorkspace {
    SliceScratch scratch;
    std::vector<Slice> slices;
};

} // namespace

std::optional<TrialResult> evaluate_trial_once(const GeometryEngine &engine, double xc, double yc, double radius,
                                               int n_slices, const AnalyzeOptions &options, const SliceHook &slice_hook,
                                               const SlipSurfaceLimits &limits, const EntryExitSearchParams *exit_check,
                                               const TrialRecorder *recorder, int trial_number) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    TrialVerdict verdict{xc, yc, radius, nan, nan, std::nullopt, false, trial_number};
    const bool limits_set = any_limit_set(limits);
    // The answer, built where it is handed back (every return names it): a copy through the stack, written in
    // parts and read whole, stalls.
    std::optional<TrialResult> accepted;

    Stage stage = Stage::slicing;
    std::optional<TrialRefusal> refusal;
    const ThreadScratch<TrialWorkspace> lease;
    std::vector<Slice> &slices = (*lease).slices;
    double fs = nan;
    SliceScratch &scratch = (*lease).scratch;
    double mass_area = 0.0;
    double mass_depth = 0.0;
    bool mass_known = false; // mass_area and mass_depth are those of the slices as they now are
    try {
        // Cleared here: an engine that slices without the scratch leaves no base angles in it.
        scratch.base_sin.clear();
        scratch.base_cos.clear();
        scratch.base_tan_phi.clear();
        // Without a hook nothing reads the slices' base angles before the screen, which needs only their sines
        // and cosines: the angles of an accepted circle are taken below, only those its result reports.
        scratch.leave_arc_tangents = !slice_hook;
        scratch.arc_tangents_in_alpha = false;
        std::optional<SurfaceRefusal> no_mass;
        engine.slice_circle_or_refusal(xc, yc, radius, n_slices, scratch, slices, no_mass);
        if (no_mass) {
            if (no_mass->reason == SurfaceRefusal::Reason::empty_column) {
                // A fault of the section rather than of the circle: the log keeps the last one.
                std::string &model_reason = trial_error_log().model_error_reason;
                model_reason.clear();
                no_mass->append_sentence(model_reason);
                refusal = TrialRefusal::ModelGeometry;
            } else {
                std::string &text = sentence_buffer();
                no_mass->append_sentence(text);
                log_reason(text);
                refusal = surface_refusal(no_mass->kind(), stage);
            }
        }

        double x_left = nan;
        double x_right = nan;
        if (!refusal && !slices.empty()) {
            const SlidingMass taken = sliding_mass(slices, xc);
            x_left = taken.x_left;
            x_right = taken.x_right;
            mass_area = taken.area;
            mass_depth = taken.depth;
            mass_known = true;
            if (exit_check || recorder) {
                verdict.x_left = x_left;
                verdict.x_right = x_right;
            }
        }

        if (!refusal && exit_check)
            refusal = exit_refusal(*exit_check, xc, yc, radius, x_right);

        if (!refusal && limits_set && !slices.empty()) {
            if ((limits.x_left_limit && x_left < *limits.x_left_limit - 1e-9) ||
                (limits.x_right_limit && x_right > *limits.x_right_limit + 1e-9)) {
                refusal = TrialRefusal::SlipLimits;
            } else {
                refusal = mass_limits_refusal(mass_area, mass_depth, limits);
            }
        }

        if (!refusal) {
            stage = Stage::hook;
            if (slice_hook) {
                slice_hook(slices, xc, yc, radius);
                mass_known = false;
            }
            if (slices.empty()) {
                refusal = TrialRefusal::NoSlices;
            } else if (limits_set && slice_hook) {
                // Only a hook can have changed the mass the limits passed above.
                refusal = mass_filter_refusal(slices, limits);
            }
        }

        if (!refusal) {
            stage = Stage::screening;
            // Slices a hook has not touched come with their base angles' sines and cosines and the tangents of
            // their phi' from slicing.
            const bool sliced_trig = !slice_hook && scratch.base_sin.size() == slices.size() &&
                                     scratch.base_cos.size() == slices.size() &&
                                     scratch.base_tan_phi.size() == slices.size();
            // The public method, which the screen hands unusable seismic coefficients to, reads the angles.
            if (!sliced_trig || !std::isfinite(options.kh) || !std::isfinite(options.kv))
                take_arc_angles(slices, scratch);
            // A refusal of the iteration is an answer for a trial circle, not a fault: it is handed back, not thrown.
            BishopRefusal refused;
            fs = sliced_trig ? bishop_screen_FS_or_refusal(slices, scratch.base_sin.data(), scratch.base_cos.data(),
                                                           scratch.base_tan_phi.data(), options.kh, options.kv, 1.5,
                                                           1e-6, 200, refused)
                             : bishop_simplified_FS_or_refusal(slices, options.kh, options.kv, 1.5, 1e-6, 200, refused);
            if (refused.reason != BishopRefusal::Reason::none) {
                std::string &text = sentence_buffer();
                refused.append_sentence(text);
                log_reason(text);
                refusal = screen_refusal(refused.code);
            } else if (std::isnan(fs)) {
                refusal = TrialRefusal::BishopNaN;
            } else if (fs <= 0.0) {
                refusal = TrialRefusal::BishopNotPositive;
            } else if (fs > 20.0) {
                refusal = TrialRefusal::BishopAbove20;
            }
        }
    } catch (const ModelGeometryError &e) {
        trial_error_log().model_error_reason = e.what();
        refusal = TrialRefusal::ModelGeometry;
    } catch (const CrackAboveError &e) {
        trial_error_log().trial_error_reasons.insert(e.what());
        refusal = TrialRefusal::AboveCrackLine;
    } catch (const TensionCrackError &e) {
        trial_error_log().trial_error_reasons.insert(e.what());
        refusal = TrialRefusal::TensionCrack;
    } catch (const SurfaceGeometryError &e) {
        trial_error_log().trial_error_reasons.insert(e.what());
        refusal = surface_refusal(e.kind, stage);
    } catch (const GLENoSolution &e) {
        trial_error_log().trial_error_reasons.insert(e.what());
        refusal = stage == Stage::screening ? screen_refusal(e.refusal) : other_refusal(stage);
    } catch (const EngineFailure &e) {
        trial_error_log().trial_error_reasons.insert(e.what());
        refusal = other_refusal(stage);
    }

    if (refusal) {
        verdict.refusal = refusal;
        if (recorder)
            recorder->add(verdict);
        return accepted; // none
    }

    TrialResult &result = accepted.emplace();
    result.fs = fs;
    result.xc = xc;
    result.yc = yc;
    result.radius = radius;
    result.slice_count = n_slices;
    // The mass taken before the screen, when no hook has changed the slices since (the screen changes none).
    if (mass_known) {
        result.mass_area = mass_area;
        result.max_depth = mass_depth;
    } else {
        for (const Slice &s : slices)
            add_mass(s, result.mass_area, result.max_depth);
    }
    double max_angle = 0.0;
    for (const Slice &s : slices)
        max_angle = std::max(max_angle, std::abs(s.alpha));
    double exit_angle = slices.back().alpha;
    double crest_angle = slices.front().alpha;
    if (scratch.arc_tangents_in_alpha) {
        // The arc tangent rises with the tangent: the steepest base has the largest tangent in size. It is mostly
        // an end slice's, rising: equal positive numbers are the same number, with the same arc tangent.
        const double steepest = max_angle;
        const double exit_tangent = exit_angle;
        const double crest_tangent = crest_angle;
        exit_angle = std::atan(exit_tangent);
        crest_angle = std::atan(crest_tangent);
        max_angle = steepest > 0.0 && steepest == crest_tangent  ? crest_angle
                    : steepest > 0.0 && steepest == exit_tangent ? exit_angle
                                                                 : std::atan(steepest);
    }
    result.exit_angle_deg = std::abs(exit_angle) * degrees_per_radian;
    result.crest_angle_deg = std::abs(crest_angle) * degrees_per_radian;
    result.max_angle_deg = max_angle * degrees_per_radian;

    verdict.accepted = true;
    if (recorder) {
        recorder->add(verdict);
        if (recorder->accepted)
            recorder->accepted->add(result);
    }
    return accepted;
}

std::optional<TrialResult> evaluate_trial(const GeometryEngine &engine, double xc, double yc, double radius,
                                          int n_slices, const AnalyzeOptions &options, const SliceHook &slice_hook,
                                          const SlipSurfaceLimits &limits, const TrialRecorder *recorder,
                                          int trial_number) {
    if (!recorder || !recorder->cache || trial_number != 0) {
        return evaluate_trial_once(engine, xc, yc, radius, n_slices, options, slice_hook, limits, nullptr, recorder,
                                   trial_number);
    }
    const TrialCacheKey key{bits_of(xc), bits_of(yc), bits_of(radius), n_slices};
    auto found = recorder->cache->find(key);
    if (found == recorder->cache->end()) {
        TrialCacheEntry entry;
        TrialRecorder own;
        own.verdicts = &entry.verdicts;
        entry.outcome =
            evaluate_trial_once(engine, xc, yc, radius, n_slices, options, slice_hook, limits, nullptr, &own, 0);
        if (recorder->cache->size() >= trial_cache_capacity)
            recorder->cache->clear();
        found = recorder->cache->emplace(key, std::move(entry)).first;
    }
    const TrialCacheEntry &entry = found->second;
    for (const TrialVerdict &verdict : entry.verdicts)
        recorder->add(verdict);
    // An accepted circle is its outcome: it is a candidate again each time it is met.
    if (recorder->accepted && entry.outcome)
        recorder->accepted->add(*entry.outcome);
    return entry.outcome;
}

} // namespace slope_stability
