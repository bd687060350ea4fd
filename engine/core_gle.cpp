// The general limit equilibrium search behind Spencer and Morgenstern-Price: the lambda at which moment and
// force equilibrium agree, verified from fresh starts and refused rather than guessed.
#include "engine/core.h"
#include "engine/core_internal.h"
#include "engine/core_interslice.h"
#include "engine/format.h"
#include "engine/gle_fast.h"
#include "engine/gle_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace slope_stability {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLambdaStep = 0.05;

const char *const kStartDependentReason = gle_reason::start_dependent;

// Both equations at one lambda: the moment and force solves with their damped iterations run side by side.
// fm and ff are those of the layered solver of each equation (tolerance 1e-6, 500 iterations, damping 0.5, no
// validation); moment_failed and force_failed tell where it refuses instead (F then left as it was).
void solve_both(const PreparedSlices &p, double lambda, double start_m, double start_f, IntersliceScheme scheme,
                double floor, double &fm, double &ff, bool &moment_failed, bool &force_failed) {
    DampedOutcome moment;
    DampedOutcome force;
    damped_both(p, lambda, start_m, start_f, 1e-6, 500, 0.5, scheme, floor, moment, force, nullptr);
    const auto finish = [&](const DampedOutcome &damped, Mode mode, double start, double &F, bool &failed) {
        failed = true;
        try {
            const LayeredOutcome outcome =
                finish_layered_outcome(p, damped, lambda, mode, start, 1e-6, 500, scheme, floor, false);
            if (outcome.solved()) {
                F = outcome.F;
                failed = false;
            }
        } catch (const EngineFailure &) {
        }
    };
    finish(moment, Mode::moment, start_m, fm, moment_failed);
    finish(force, Mode::force, start_f, ff, force_failed);
}

// Where F_m and F_f agree to within this share of F, the order of the two is below what the damped iterations' tail
// model keeps of the plain iteration (about 1e-13 of F each): the sign of F_m - F_f there is rounding, and only the
// plain iteration's values decide it as the plain solver does.
constexpr double kTailModelGap = 1e-10;

bool within_tail_model_rounding(double fm, double ff) {
    return std::fabs(fm - ff) <= kTailModelGap * std::max(std::fabs(fm), std::fabs(ff));
}

// Both equations at one lambda as solve_both, with the chain, where given, going along as damped_both's does; false
// where either refuses, the moment's first, the force equation then left unsolved. Two values that agree to within
// the tail model's rounding are taken again on the plain iteration alone, whose bits the search then goes on from:
// where the two equations cannot be told apart (a moment centre far from the mass makes the moment equation the
// force equation scaled), every step of the search turns on that rounding.
bool solved_both(const PreparedSlices &p, double lambda, double start_m, double start_f, IntersliceScheme scheme,
                 double floor, double &fm, double &ff, const DampedChain *chain = nullptr) {
    DampedOutcome moment;
    DampedOutcome force;
    damped_both(p, lambda, start_m, start_f, 1e-6, 500, 0.5, scheme, floor, moment, force, chain);
    const LayeredOutcome m =
        finish_layered_outcome(p, moment, lambda, Mode::moment, start_m, 1e-6, 500, scheme, floor, false);
    if (!m.solved())
        return false;
    fm = m.F;
    const LayeredOutcome f =
        finish_layered_outcome(p, force, lambda, Mode::force, start_f, 1e-6, 500, scheme, floor, false);
    if (!f.solved())
        return false;
    ff = f.F;
    if (!within_tail_model_rounding(fm, ff) || !damped_tail_model_in_use())
        return true;
    const LayeredOutcome plain_m =
        plain_layered_outcome(p, lambda, Mode::moment, start_m, 1e-6, 500, 0.5, scheme, floor, false);
    if (!plain_m.solved())
        return false;
    fm = plain_m.F;
    const LayeredOutcome plain_f =
        plain_layered_outcome(p, lambda, Mode::force, start_f, 1e-6, 500, 0.5, scheme, floor, false);
    if (!plain_f.solved())
        return false;
    ff = plain_f.F;
    return true;
}

// Sorts v in the order of stable_sort, without the buffer stable_sort takes from the heap: the lists sorted here are
// short and nearly in order.
template <class T, class Less> void sort_stably(std::vector<T> &v, Less less) {
    for (std::size_t i = 1; i < v.size(); ++i) {
        T value = v[i];
        std::size_t j = i;
        for (; j > 0 && less(value, v[j - 1]); --j)
            v[j] = v[j - 1];
        v[j] = value;
    }
}

// Both values the same as those of a reference point; a reference value that is not finite accepts anything.
bool agrees_with(double fm, double ff, const GLETracePoint &reference) {
    const auto close = [](double value, double ref) { return !std::isfinite(ref) || same_value(value, ref); };
    return close(fm, reference.fm) && close(ff, reference.ff);
}

// A change of F between neighbouring walk points larger than this share of the earlier value is more than a
// step of the walk warrants: the same quarter by which the outward walk tells that it left its branch.
constexpr double kJumpShare = 0.25;
// Halvings of a walk step that changed F by more than that share before the change counts as a jump: a
// continuous curve changes less and less as the step shrinks, a jump to another branch does not.
constexpr int kJumpHalvings = 4;

// One equation's layered solve, as solve_both's, its value in F; false where it refuses.
bool solved_curve(const PreparedSlices &p, Mode mode, double lambda, double start, IntersliceScheme scheme,
                  double floor, double &F) {
    const LayeredOutcome outcome =
        solve_F_layered_outcome(p, lambda, mode, start, 1e-6, 500, 0.5, scheme, floor, false);
    if (outcome.solved())
        F = outcome.F;
    return outcome.solved();
}

// Whether some slice's m_alpha = cos alpha + sin_tan / F has opposite signs at the two F, W slices to a register
// (sin_tan is sin alpha tan phi' as a product already). Each slice's values are those of the scalar operations
// whatever W, so every width gives the same answer; the divisions are what the test costs.
#if defined(__GNUC__)
typedef double Values2 __attribute__((vector_size(16)));
typedef long long Signs2 __attribute__((vector_size(16)));
typedef double Values8 __attribute__((vector_size(64)));
typedef long long Signs8 __attribute__((vector_size(64)));

// With read_a the values at F_a are read from at_a_values, made before by these operations; with write_b the values
// at F_b are written to at_b_values.
template <class Values, class Signs, bool read_a, bool write_b>
[[gnu::always_inline]] inline bool changes_sign_by(const double *cos_a, const double *sin_tan, std::size_t n,
                                                   double F_a, double F_b, const double *at_a_values,
                                                   double *at_b_values) {
    constexpr int W = sizeof(Values) / sizeof(double);
    Signs opposite = {};
    std::size_t i = 0;
    for (; i + W <= n; i += W) {
        Values c;
        Values s;
        std::memcpy(&c, cos_a + i, sizeof c);
        std::memcpy(&s, sin_tan + i, sizeof s);
        Values at_a;
        if constexpr (read_a)
            std::memcpy(&at_a, at_a_values + i, sizeof at_a);
        else
            at_a = c + s / F_a;
        const Values at_b = c + s / F_b;
        if constexpr (write_b)
            std::memcpy(at_b_values + i, &at_b, sizeof at_b);
        opposite |= at_a * at_b < 0.0;
    }
    bool changes = false;
    for (int k = 0; k < W; ++k)
        changes |= opposite[k] != 0;
    for (; i < n; ++i) {
        const double at_a = read_a ? at_a_values[i] : cos_a[i] + sin_tan[i] / F_a;
        const double at_b = cos_a[i] + sin_tan[i] / F_b;
        if constexpr (write_b)
            at_b_values[i] = at_b;
        changes |= at_a * at_b < 0.0;
    }
    return changes;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx512f"))) bool changes_sign_avx512(const double *cos_a, const double *sin_tan, std::size_t n,
                                                            double F_a, double F_b) {
    return changes_sign_by<Values8, Signs8, false, false>(cos_a, sin_tan, n, F_a, F_b, nullptr, nullptr);
}
__attribute__((target("avx512f"))) bool changes_sign_kept_avx512(const double *cos_a, const double *sin_tan,
                                                                 std::size_t n, double F_a, double F_b,
                                                                 const double *at_a_values, double *at_b_values) {
    if (at_a_values)
        return changes_sign_by<Values8, Signs8, true, true>(cos_a, sin_tan, n, F_a, F_b, at_a_values, at_b_values);
    return changes_sign_by<Values8, Signs8, false, true>(cos_a, sin_tan, n, F_a, F_b, nullptr, at_b_values);
}
#endif
#endif

// Some slice's m_alpha = cos alpha + sin alpha tan phi' / F has opposite signs at the two F: its base normal
// force passes through infinity and changes sign between them.
bool m_alpha_changes_sign(const PreparedSlices &p, double F_a, double F_b) {
#if defined(__GNUC__)
    const double *const cos_a = p.column(PreparedSlices::cos_a);
    const double *const sin_tan = p.column(PreparedSlices::sin_tan);
#if defined(__x86_64__) || defined(__i386__)
    static const bool has_avx512 = __builtin_cpu_supports("avx512f");
    if (has_avx512)
        return changes_sign_avx512(cos_a, sin_tan, p.size(), F_a, F_b);
#endif
    return changes_sign_by<Values2, Signs2, false, false>(cos_a, sin_tan, p.size(), F_a, F_b, nullptr, nullptr);
#else
    return m_alpha_sign_changes(p, F_a, F_b);
#endif
}

// The m_alpha of every slice at the last F one curve of a walk met, kept so that the test of the walk's next step,
// which begins at that F, takes them again instead of their divisions.
struct KeptMAlpha {
    double F = kNaN; // the F the values are of; NaN while there are none
    std::vector<double> values;
    std::vector<double> spare;
};

// m_alpha_changes_sign(p, F_a, F_b), taking the values at F_a from `kept` where it holds them and keeping those at
// F_b there.
bool m_alpha_changes_sign(const PreparedSlices &p, double F_a, double F_b, KeptMAlpha &kept) {
    const double *const cos_a = p.column(PreparedSlices::cos_a);
    const double *const sin_tan = p.column(PreparedSlices::sin_tan);
    const std::size_t n = p.size();
    kept.values.resize(n);
    kept.spare.resize(n);
    std::uint64_t held = 0;
    std::uint64_t asked = 0;
    std::memcpy(&held, &kept.F, sizeof held);
    std::memcpy(&asked, &F_a, sizeof asked);
    const double *const at_a = !std::isnan(kept.F) && held == asked ? kept.values.data() : nullptr;
    double *const at_b = kept.spare.data();
    bool changes = false;
#if defined(__GNUC__)
#if defined(__x86_64__) || defined(__i386__)
    static const bool has_avx512 = __builtin_cpu_supports("avx512f");
    if (has_avx512)
        changes = changes_sign_kept_avx512(cos_a, sin_tan, n, F_a, F_b, at_a, at_b);
    else
#endif
        changes = at_a ? changes_sign_by<Values2, Signs2, true, true>(cos_a, sin_tan, n, F_a, F_b, at_a, at_b)
                       : changes_sign_by<Values2, Signs2, false, true>(cos_a, sin_tan, n, F_a, F_b, nullptr, at_b);
#else
    for (std::size_t i = 0; i < n; ++i) {
        at_b[i] = cos_a[i] + sin_tan[i] / F_b;
        changes |= (at_a ? at_a[i] : cos_a[i] + sin_tan[i] / F_a) * at_b[i] < 0.0;
    }
#endif
    kept.values.swap(kept.spare);
    kept.F = F_b;
    return changes;
}

// Whether one curve (F_m or F_f) runs from F_a at lambda_a to F_b at lambda_b, where a solve warm-started from
// F_a gave F_b, without a jump. A step that changes F by more than kJumpShare, or takes some m_alpha through
// zero, is walked again in two halves from F_a, which tells a steep stretch of one curve from a step that fell
// onto another branch: it is a jump when the halves do not come back to F_b, or when a step still jumps after
// every halving.
// `kept`, where given, serves the first test (m_alpha_changes_sign).
bool curve_continues(const PreparedSlices &p, Mode mode, double lambda_a, double F_a, double lambda_b, double F_b,
                     IntersliceScheme scheme, double floor, int halvings, KeptMAlpha *kept = nullptr) {
    if (std::fabs(F_b - F_a) <= kJumpShare * std::fabs(F_a) &&
        !(kept ? m_alpha_changes_sign(p, F_a, F_b, *kept) : m_alpha_changes_sign(p, F_a, F_b)))
        return true;
    if (halvings == 0)
        return false;
    const double lambda_mid = 0.5 * (lambda_a + lambda_b);
    double F_mid = kNaN;
    double F_end = kNaN;
    try {
        if (!solved_curve(p, mode, lambda_mid, F_a, scheme, floor, F_mid) ||
            !solved_curve(p, mode, lambda_b, F_mid, scheme, floor, F_end))
            return false;
    } catch (const EngineFailure &) {
        return false;
    }
    if (!std::isfinite(F_mid) || !same_value(F_end, F_b))
        return false;
    return curve_continues(p, mode, lambda_a, F_a, lambda_mid, F_mid, scheme, floor, halvings - 1) &&
           curve_continues(p, mode, lambda_mid, F_mid, lambda_b, F_b, scheme, floor, halvings - 1);
}

// The last finite value of one curve met by a walk.
struct CurvePoint {
    double lambda = 0.0;
    double F = kNaN;
};

// The lambdas of a walk toward lambda_end, in the order it visits them, into `lambdas`: every step of kLambdaStep
// from lambda = 0 (on the negative side from the first step), the start point's lambda and the known points'.
void walk_lambdas(int direction, double lambda_end, const std::vector<GLETracePoint> &known, const GLETracePoint *start,
                  std::vector<double> &lambdas) {
    const bool upward = direction >= 0;
    const auto on_this_side = [upward](double lambda) { return upward ? lambda >= 0.0 : lambda < 0.0; };
    lambdas.clear();
    const double reach = std::fabs(lambda_end) + 1e-12;
    for (int k = upward ? 0 : 1; k * kLambdaStep <= reach; ++k)
        lambdas.push_back((upward ? k : -k) * kLambdaStep);
    const bool start_here = start && on_this_side(start->lambda);
    if (start_here)
        lambdas.push_back(start->lambda);
    for (const GLETracePoint &point : known) {
        const bool within = upward ? (point.lambda >= 0.0 && point.lambda <= lambda_end)
                                   : (point.lambda >= lambda_end && point.lambda < 0.0);
        if (!within)
            continue;
        if (start_here && std::fabs(point.lambda) <= std::fabs(start->lambda))
            continue;
        lambdas.push_back(point.lambda);
    }
    sort_stably(lambdas, [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    lambdas.erase(std::unique(lambdas.begin(), lambdas.end()), lambdas.end());
}

// refuse_jumps: a step of F_m or F_f between neighbouring points that is not continuous (curve_continues) ends
// the walk with diverges_at there. Root verification asks for it: a walk that only compares where it arrives can
// jump to another branch on the way and still arrive at a root of that branch.
// The walk goes into `walk`, whose buffers are reused.
void walk_prepared(const PreparedSlices &p, double F_s, int direction, double lambda_end,
                   const std::vector<GLETracePoint> &known, IntersliceScheme scheme, double floor,
                   const GLETracePoint *start, GLEWalk &walk, bool refuse_jumps = false) {
    walk.points.clear();
    walk.diverges_at = kNaN;
    if (direction < 0 && lambda_end >= 0.0)
        return;
    const bool upward = direction >= 0;
    const auto on_this_side = [upward](double lambda) { return upward ? lambda >= 0.0 : lambda < 0.0; };

    // The lambda values of the walk; kept per thread so that a verification allocates nothing.
    thread_local std::vector<double> lambdas;
    walk_lambdas(direction, lambda_end, known, start, lambdas);
    const bool start_here = start && on_this_side(start->lambda);

    double seed_m = F_s;
    double seed_f = F_s;
    CurvePoint last_m;
    CurvePoint last_f;
    if (!upward) {
        double fm0 = kNaN;
        double ff0 = kNaN;
        bool moment_failed = false;
        bool force_failed = false;
        solve_both(p, 0.0, F_s, F_s, scheme, floor, fm0, ff0, moment_failed, force_failed);
        if (moment_failed)
            fm0 = kNaN;
        if (force_failed)
            ff0 = kNaN;
        if (std::isfinite(fm0)) {
            seed_m = fm0;
            last_m = {0.0, fm0};
        }
        if (std::isfinite(ff0)) {
            seed_f = ff0;
            last_f = {0.0, ff0};
        }
    }
    // The m_alpha at each curve's last F, per thread so that a walk allocates nothing once its thread has walked
    // a set as large.
    thread_local KeptMAlpha kept[2];
    kept[0].F = kept[1].F = kNaN;
    const auto jumps = [&](Mode mode, const CurvePoint &last, double lambda, double F) {
        if (!refuse_jumps || !std::isfinite(last.F) || !std::isfinite(F))
            return false;
        return !curve_continues(p, mode, last.lambda, last.F, lambda, F, scheme, floor, kJumpHalvings,
                                &kept[mode == Mode::moment ? 0 : 1]);
    };

    for (double lambda : lambdas) {
        double fm = kNaN;
        double ff = kNaN;
        bool moment_failed = false;
        bool force_failed = false;
        solve_both(p, lambda, seed_m, seed_f, scheme, floor, fm, ff, moment_failed, force_failed);
        if (moment_failed)
            fm = kNaN;
        if (force_failed)
            ff = kNaN;
        if (jumps(Mode::moment, last_m, lambda, fm) || jumps(Mode::force, last_f, lambda, ff)) {
            walk.diverges_at = lambda;
            return;
        }
        if (start_here && std::fabs(start->lambda) >= std::fabs(lambda)) {
            if (lambda == start->lambda && !agrees_with(fm, ff, *start)) {
                walk.diverges_at = lambda;
                return;
            }
        } else {
            bool any = false;
            bool agreed = false;
            for (const GLETracePoint &point : known) {
                if (point.lambda != lambda)
                    continue;
                any = true;
                if (agrees_with(fm, ff, point))
                    agreed = true;
            }
            if (any && !agreed) {
                walk.diverges_at = lambda;
                return;
            }
        }
        if (std::isfinite(fm)) {
            seed_m = fm;
            last_m = {lambda, fm};
        }
        if (std::isfinite(ff)) {
            seed_f = ff;
            last_f = {lambda, ff};
        }
        walk.points.push_back({lambda, fm, ff, false});
    }
}

// One call of find_GLE_solution, on slices and coefficients found finite: the seeds, the reference, the refusal code
// and the closest approach are shared by all its phases.
class GLESearch {
public:
    // A refused surface leaves the refusal's code and what its sentence needs in outcome() and hands back no
    // solution: the sentence is written only by a caller that reads it.
    GLESearch(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh, double kv,
              double tolerance, int steps, bool search_wider, IntersliceScheme scheme, double floor,
              std::vector<GLETracePoint> *trace)
        : slices_(slices), scratch_(slices, f, kh, kv), prepared_(scratch_.get()), kh_(kh), kv_(kv),
          tolerance_(tolerance), steps_(steps), search_wider_(search_wider), scheme_(scheme), floor_(floor),
          trace_(trace) {}

    GLEOutcome outcome(double lambda_lo, double lambda_hi) {
        refusal_ = GLEOutcome();
        refusal_.solution = run(lambda_lo, lambda_hi);
        return refusal_;
    }

    std::optional<GLESolution> run(double lambda_lo, double lambda_hi) {
        if (!reference_phase())
            return std::nullopt;
        const double S0_m = seed_m_;
        const double S0_f = seed_f_;

        if (auto root = secant_phase())
            return *root;

        static const std::vector<Bracket> none;
        const std::vector<Bracket> *walked = &none;
        if (search_wider_) {
            walked = &outward_walk(S0_m, S0_f);
            if (refused_)
                return std::nullopt;
            seed_m_ = S0_m;
            seed_f_ = S0_f;
        }

        // The requested range; a boundary that cannot be evaluated is drawn in toward lambda = 0.
        std::optional<Evaluation> at_lo = boundary(lambda_lo);
        std::optional<Evaluation> at_hi = boundary(lambda_hi);
        if (!at_lo || !at_hi) {
            raise(GLERefusal::NoEvaluation);
            refuse(gle_reason::no_evaluation);
            return std::nullopt;
        }
        if (auto root = solve_brackets(*walked))
            return *root;
        bracket_attempted_ = false;
        if (auto root = scan_and_solve(lambda_lo, lambda_hi, *at_lo, *at_hi, false))
            return *root;

        if (search_wider_) {
            for (double e : {0.45, 0.6, 1.0, 1.6, 2.0}) {
                Evaluation left;
                Evaluation right;
                try {
                    if (!evaluate(-e, left) || !evaluate(e, right))
                        continue;
                } catch (const EngineFailure &) {
                    continue;
                }
                if (auto root = scan_and_solve(-e, e, left, right, true))
                    return *root;
            }
        }
        return verdict();
    }

private:
    const std::vector<Slice> &slices_;
    ScratchSlices scratch_;
    const PreparedSlices &prepared_;
    double kh_;
    double kv_;
    double tolerance_;
    int steps_;
    bool search_wider_;
    IntersliceScheme scheme_;
    double floor_;
    std::vector<GLETracePoint> *trace_;
    std::optional<GLERefusal> refused_;
    GLEOutcome refusal_;

    double F0_ = 1.5;
    double seed_m_ = 1.5;
    double seed_f_ = 1.5;
    bool has_reference_ = false;
    double F_ref_ = kNaN;
    GLERefusal code_ = GLERefusal::NoBracket;

    double closest_gap_ = 1e18;
    double closest_lambda_ = kNaN;
    double closest_fm_ = kNaN;
    double closest_ff_ = kNaN;

    double best_gap_ = 1e18;
    double best_lambda_ = kNaN;
    double best_fm_ = kNaN;
    double best_ff_ = kNaN;
    bool bracket_attempted_ = false;

    // The interval already scanned; empty while lo == hi.
    double scanned_lo_ = 0.0;
    double scanned_hi_ = 0.0;

    void raise(GLERefusal code) {
        if (static_cast<int>(code) > static_cast<int>(code_))
            code_ = code;
    }

    void record_trace(double lambda, double fm, double ff, bool reseeded) {
        if (trace_)
            trace_->push_back({lambda, fm, ff, reseeded});
    }

    // F_m and F_f at lambda from the current seeds into e, which then take the new values; false where either
    // fails (nothing then taken). The chain, where given, goes along beside it (solved_both).
    bool evaluate(double lambda, Evaluation &e, const DampedChain *chain = nullptr) {
        if (!solved_both(prepared_, lambda, seed_m_, seed_f_, scheme_, floor_, e.fm, e.ff, chain))
            return false;
        seed_m_ = e.fm;
        seed_f_ = e.ff;
        record_trace(lambda, e.fm, e.ff, false);
        if (std::isfinite(e.fm) && std::isfinite(e.ff) && e.fm > 0.0 && e.ff > 0.0 &&
            std::fabs(e.fm - e.ff) < closest_gap_) {
            closest_gap_ = std::fabs(e.fm - e.ff);
            closest_lambda_ = lambda;
            closest_fm_ = e.fm;
            closest_ff_ = e.ff;
        }
        return true;
    }

    // evaluate(lambda) when it gives two usable values; none when it fails or does not.
    std::optional<Evaluation> usable_evaluation(double lambda) {
        Evaluation e;
        try {
            if (!evaluate(lambda, e))
                return std::nullopt;
        } catch (const EngineFailure &) {
            return std::nullopt;
        }
        if (!e.usable())
            return std::nullopt;
        return e;
    }

    // Refuses the surface with the code reached, keeping the reason and the closest approach for its sentence; the
    // caller then stops and hands back no solution.
    void refuse(const char *reason) {
        refused_ = code_;
        if (refusal_.reason || refusal_.sums)
            return; // the first refusal is the one told
        refusal_.refusal = code_;
        refusal_.reason = reason;
        refusal_.closest_gap = closest_gap_;
        refusal_.closest_lambda = closest_lambda_;
        refusal_.closest_fm = closest_fm_;
        refusal_.closest_ff = closest_ff_;
    }

    // The sign rules on the sums: false where they refuse the surface, which is then kept as refuse() keeps it.
    bool sign_accepted(const Sides &sides, const char *what, double scale, bool require_positive_parts) {
        refused_ = sign_refusal(sides, scale, require_positive_parts);
        if (!refused_)
            return true;
        refusal_.refusal = *refused_;
        refusal_.sums = what;
        refusal_.sides = sides;
        refusal_.scale = scale;
        return false;
    }

    // Phase 1: the first seed, the lambda = 0 reference and the sign refusals; false where these refuse the surface.
    bool reference_phase() {
        // The slices are known finite and the set was prepared from them: the seed and the force scale take the
        // set's trigonometry, and the scale is summed once for both.
        const bool circular = all_circular(slices_);
        const SliceTerms *const trig = prepared_.terms.data();
        const double scale_of_force = force_scale(slices_, trig);
        F0_ = circular ? ordinary_seed_checked(slices_, kh_, kv_, trig, scale_of_force) : 1.5;
        seed_m_ = F0_;
        seed_f_ = F0_;
        Evaluation zero;
        try {
            if (!evaluate(0.0, zero))
                return true;
        } catch (const EngineFailure &) {
            return true;
        }
        const Sides moment = equilibrium_sides(prepared_, zero.fm, 0.0, Mode::moment, scheme_, nullptr, floor_);
        // A non-circular surface only needs both moment sums of one sign: its moment axis is a choice.
        if (!sign_accepted(moment, "the moment equation", moment_scale(slices_), circular))
            return false;
        const Sides force = equilibrium_sides(prepared_, zero.ff, 0.0, Mode::force, scheme_, nullptr, floor_);
        if (!sign_accepted(force, "the force equation", scale_of_force, true))
            return false;
        if (std::isfinite(zero.fm) && std::isfinite(zero.ff) && zero.fm > 0.0 && zero.ff > 0.0) {
            F_ref_ = (zero.fm + zero.ff) / 2.0;
            has_reference_ = true;
        }
        return true;
    }

    // Phase 2: regula falsi (Illinois) from lambda = 0 and 0.1, kept only when no root lies nearer 0.
    std::optional<GLESolution> secant_phase() {
        // The walk that verifies a root of this phase goes the way of the first secant point, most often, and
        // mostly toward positive lambdas: the steps of the walk the way it most likely goes go along beside the
        // phase's evaluations as far as they get.
        DampedChain guessed_walk = walk_steps(1);
        double lambda_star = 0.0;
        Evaluation at_star;
        try {
            Evaluation a;
            if (!evaluate(0.0, a, &guessed_walk) || !a.usable())
                return std::nullopt;
            // The check's points are wanted once a root is met: they go along in the room the walk leaves. Both
            // go as far out as the root seems to lie, the check's on the root's side as far as it checks there;
            // what lies farther would most likely be solved for nothing.
            DampedStarts check_ahead[32];
            guessed_walk.ahead = check_ahead;
            const int walk_count = guessed_walk.count;
            // After them, where a point of the phase is to be solved that is most likely the last (it lies close to
            // the one before), the verification's fresh starts at that point that do not wait on its values.
            // A point of the check at the lambda to be solved is that very evaluation (both start from the lambda = 0
            // values): it is not listed beside it.
            const auto aim = [&](double lambda, double reach, double reach_up, double reach_down,
                                 const double *last_point) {
                guessed_walk.count = 1;
                while (guessed_walk.count < walk_count && guessed_walk.count * kLambdaStep <= reach)
                    ++guessed_walk.count;
                int count = check_points(reach_up, reach_down, a.fm, a.ff, check_ahead, 32);
                count = static_cast<int>(
                    std::remove_if(check_ahead, check_ahead + count,
                                   [lambda](const DampedStarts &point) { return point.lambda == lambda; }) -
                    check_ahead);
                if (last_point)
                    count += riding_starts(*last_point, kNaN, kNaN, check_ahead + count, 32 - count);
                guessed_walk.ahead_count = count;
            };
            aim(0.1, 0.125, 0.125, 0.125, nullptr);
            Evaluation b;
            if (!evaluate(0.1, b, &guessed_walk) || !b.usable())
                return std::nullopt;
            const double fm_a = a.fm;
            const double ff_a = a.ff;
            double lambda_a = 0.0;
            double G_a = a.gap();
            double lambda_b = 0.1;
            double G_b = b.gap();
            const double sign0 = G_a > 0.0 ? 1.0 : -1.0;
            bool bracketing = G_a * G_b <= 0.0;
            enum class Replaced { none, a, b } last = Replaced::none;
            bool converged = false;
            for (int point = 0; point < 14 && !converged; ++point) {
                if (std::fabs(G_b - G_a) < 1e-14)
                    return std::nullopt;
                const double lambda_n = lambda_b - (lambda_b - lambda_a) * G_b / (G_b - G_a);
                if (!std::isfinite(lambda_n) || std::fabs(lambda_n) > 2.0)
                    return std::nullopt;
                seed_m_ = fm_a;
                seed_f_ = ff_a;
                if (point == 0 && lambda_n < 0.0) {
                    const DampedChain other_way = walk_steps(-1);
                    guessed_walk.lambdas = other_way.lambdas;
                    guessed_walk.count = other_way.count;
                }
                // A point this close to the one before is most likely the last: the root the phase verifies.
                const bool likely_last = std::fabs(lambda_n - lambda_b) < 1e-4;
                const double reach = std::fabs(lambda_n) + 0.025;
                const double reach_star = std::fabs(lambda_n) - 0.025;
                aim(lambda_n, reach, lambda_n > 0.0 ? reach_star : reach, lambda_n > 0.0 ? reach : reach_star,
                    likely_last ? &lambda_n : nullptr);
                Evaluation n;
                if (!evaluate(lambda_n, n, &guessed_walk) || !n.usable() || !std::isfinite(n.gap()))
                    return std::nullopt;
                const double G_n = n.gap();
                if (std::fabs(G_n) < tolerance_ || std::fabs(lambda_n - lambda_b) < 1e-7) {
                    lambda_star = lambda_n;
                    at_star = n;
                    converged = true;
                } else if (!bracketing) {
                    lambda_a = lambda_b;
                    G_a = G_b;
                    lambda_b = lambda_n;
                    G_b = G_n;
                    bracketing = G_a * G_b <= 0.0;
                    last = Replaced::none;
                } else if (G_a * G_n < 0.0) {
                    lambda_b = lambda_n;
                    G_b = G_n;
                    if (last == Replaced::b)
                        G_a /= 2.0;
                    last = Replaced::b;
                } else {
                    lambda_a = lambda_n;
                    G_a = G_n;
                    if (last == Replaced::a)
                        G_b /= 2.0;
                    last = Replaced::a;
                }
            }
            if (!converged)
                return std::nullopt;

            // A sign change between 0 and lambda* would be a root nearer the lambda = 0 reference.
            const int k_max = static_cast<int>(std::floor(std::fabs(lambda_star) / kLambdaStep));
            const int star_side = lambda_star > 0.0 ? 1 : -1;
            // Every point starts from the lambda = 0 values, so that they can be solved side by side, eight
            // ahead of the check; the check itself goes point by point as before.
            int checked = 0;
            for (int d : {1, -1}) {
                for (int k = 1; k <= k_max; ++k) {
                    const double lambda = k * d * kLambdaStep;
                    if (d == star_side && !(std::fabs(lambda) < std::fabs(lambda_star) - 0.025))
                        break;
                    if (checked++ % 8 == 0)
                        solve_check_ahead(d, k, k_max, star_side, lambda_star, fm_a, ff_a, at_star);
                    seed_m_ = fm_a;
                    seed_f_ = ff_a;
                    Evaluation e;
                    if (!evaluate(lambda, e) || !e.usable() || !(e.gap() * sign0 > 0.0))
                        return std::nullopt;
                }
            }
        } catch (const EngineFailure &) {
            return std::nullopt;
        }
        return verify_root(lambda_star, at_star.fm, at_star.ff);
    }

    // The next eight points of the secant phase's check from (d, k) on, in its order, solved side by side.
    // The check's points after them, and then the verification's fresh starts at lambda star, go along where they
    // leave room: what the check's earlier points began of them goes on rather than being begun again.
    void solve_check_ahead(int d, int k, int k_max, int star_side, double lambda_star, double fm_a, double ff_a,
                           const Evaluation &at_star) const {
        constexpr int most = 32;
        DampedStarts points[most];
        int count = 0;
        for (; d >= -1 && count < most - 5; d -= 2, k = 1) {
            for (; k <= k_max && count < most - 5; ++k) {
                const double lambda = k * d * kLambdaStep;
                if (d == star_side && !(std::fabs(lambda) < std::fabs(lambda_star) - 0.025))
                    break;
                points[count++] = {lambda, fm_a, ff_a};
            }
        }
        const int own = std::min(count, 8);
        const int later = count - own;
        const int fresh = riding_starts(lambda_star, at_star.fm, at_star.ff, points + count, most - count);
        DampedChain chain = walk_chain(lambda_star);
        chain.ahead = points + own;
        chain.ahead_count = later + fresh;
        damped_ahead(prepared_, points, own, 1e-6, 500, 0.5, scheme_, floor_, &chain);
    }

    // Phase 3: walk out from lambda = 0 in both directions, noting the first sign change of each.
    // The brackets go into a list of the thread's own, valid until the next outward walk.
    const std::vector<Bracket> &outward_walk(double S0_m, double S0_f) {
        thread_local std::vector<Bracket> crossings;
        crossings.clear();
        seed_m_ = S0_m;
        seed_f_ = S0_f;
        const std::optional<Evaluation> zero = usable_evaluation(0.0);
        if (!zero)
            return crossings;
        int parted = 0;
        for (int d : {1, -1}) {
            seed_m_ = zero->fm;
            seed_f_ = zero->ff;
            double prev_lambda = 0.0;
            Evaluation prev = *zero;
            int growth = 0;
            for (int k = 1;; ++k) {
                const double lambda = k * d * kLambdaStep;
                const std::optional<Evaluation> usable = usable_evaluation(lambda);
                if (!usable)
                    break;
                const Evaluation e = *usable;
                // A jump of a quarter means the walk left the branch it started on.
                if (std::fabs(e.fm - prev.fm) > 0.25 * prev.fm || std::fabs(e.ff - prev.ff) > 0.25 * prev.ff)
                    break;
                const double G = e.gap();
                const double G_prev = prev.gap();
                if (G * G_prev > 0.0) {
                    growth = std::fabs(G) <= std::fabs(G_prev) ? 0 : growth + 1;
                    if (k + 1 > 40 || growth > 3) {
                        ++parted;
                        break;
                    }
                    prev_lambda = lambda;
                    prev = e;
                } else {
                    const bool prev_smaller = prev_lambda < lambda;
                    const Evaluation &smaller = prev_smaller ? prev : e;
                    crossings.push_back({std::min(prev_lambda, lambda), std::max(prev_lambda, lambda),
                                         prev_smaller ? G_prev : G, prev_smaller ? G : G_prev, smaller.fm, smaller.ff});
                    break;
                }
            }
        }
        if (parted == 2) {
            refuse(code_ == GLERefusal::StartDependent ? kStartDependentReason : gle_reason::curves_part);
            return crossings;
        }
        // The crossing nearer lambda = 0 first; the +1 direction's first on a tie.
        sort_stably(crossings, nearer_zero);
        return crossings;
    }

    std::optional<Evaluation> boundary(double &bound) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            try {
                Evaluation e;
                if (evaluate(bound, e))
                    return e;
            } catch (const EngineFailure &) {
            }
            bound *= 0.7;
            if (std::fabs(bound) < 0.02)
                return std::nullopt;
        }
        return std::nullopt;
    }

    // Scans [a, b] (skipping what is already scanned) and returns the brackets found; failed tells whether
    // some point could not be evaluated.
    // The brackets go into a list of the thread's own, valid until the next scan.
    std::vector<Bracket> &scan(double a, double b, bool &failed) {
        thread_local std::vector<Bracket> brackets;
        brackets.clear();
        failed = false;
        const int n = std::max(48, static_cast<int>(std::ceil(std::fabs(b - a) / 0.025)));
        bool have_prev = false;
        double prev_lambda = 0.0;
        Evaluation prev;
        for (int i = 1; i <= n + 1; ++i) {
            const double lambda = a + (i - 1) * (b - a) / n;
            if (i <= n) {
                const double next = a + i * (b - a) / n;
                if (scanned_lo_ < lambda && lambda < scanned_hi_ && next < scanned_hi_) {
                    have_prev = false;
                    continue;
                }
            }
            const std::optional<Evaluation> usable = usable_evaluation(lambda);
            if (!usable) {
                failed = true;
                have_prev = false;
                continue;
            }
            const Evaluation e = *usable;
            const double G = e.gap();
            if (have_prev && prev.gap() * G <= 0.0) {
                const double G_prev = prev.gap();
                if (!crossing_is_pole(G_prev, G))
                    brackets.push_back({prev_lambda, lambda, G_prev, G, prev.fm, prev.ff});
            }
            prev_lambda = lambda;
            prev = e;
            have_prev = true;
        }
        sort_stably(brackets, middle_nearer_zero);
        return brackets;
    }

    // A scan with a failed point solves only the brackets it found; the wider ranges then also forget what
    // was scanned, so that the next range looks at all of it again.
    std::optional<GLESolution> scan_and_solve(double a, double b, const Evaluation &at_a, const Evaluation &at_b,
                                              bool forget_on_failure) {
        bool failed = false;
        std::vector<Bracket> &brackets = scan(a, b, failed);
        if (failed) {
            if (forget_on_failure)
                scanned_lo_ = scanned_hi_ = 0.0;
        } else {
            scanned_lo_ = a;
            scanned_hi_ = b;
            if (brackets.empty() && at_a.gap() * at_b.gap() <= 0.0)
                brackets.push_back({a, b, at_a.gap(), at_b.gap(), at_a.fm, at_a.ff});
        }
        return solve_brackets(brackets);
    }

    std::optional<GLESolution> solve_brackets(const std::vector<Bracket> &brackets) {
        if (brackets.empty())
            return std::nullopt;
        const bool attempted_before = bracket_attempted_;
        bracket_attempted_ = true;
        const double before_m = seed_m_;
        const double before_f = seed_f_;
        for (const Bracket &bracket : brackets) {
            seed_m_ = bracket.fm_lo;
            seed_f_ = bracket.ff_lo;
            double lo = bracket.lo;
            double hi = bracket.hi;
            double G_lo = bracket.gap_lo;
            bool have_mid = false;
            double mid_gap = 0.0;
            double mid_lambda = 0.0;
            Evaluation mid_values;
            bool converged = false;
            for (int step = 0; step < steps_; ++step) {
                const double mid = (lo + hi) / 2.0;
                const std::optional<Evaluation> usable = usable_evaluation(mid);
                if (!usable)
                    break;
                const Evaluation e = *usable;
                const double G = e.gap();
                have_mid = true;
                mid_gap = std::fabs(G);
                mid_lambda = mid;
                mid_values = e;
                if (std::fabs(G) < tolerance_) {
                    converged = true;
                    if (auto root = verify_root(mid, e.fm, e.ff))
                        return root;
                    break;
                }
                if (G_lo * G < 0.0) {
                    hi = mid;
                } else {
                    lo = mid;
                    G_lo = G;
                }
            }
            if (!converged && have_mid && !attempted_before && mid_gap < best_gap_) {
                best_gap_ = mid_gap;
                best_lambda_ = mid_lambda;
                best_fm_ = mid_values.fm;
                best_ff_ = mid_values.ff;
            }
        }
        seed_m_ = before_m;
        seed_f_ = before_f;
        return std::nullopt;
    }

    // The damped iterations of the walk that verifies a root at lambda. The walk depends on the verification only
    // in whether it is taken, so they go along beside the check's and the verification's iterations where those
    // leave room. A walk toward negative lambdas begins at lambda = 0. The lambdas are the thread's own, valid until
    // the next call.
    DampedChain walk_chain(double lambda) const {
        const GLETracePoint walk_start{lambda, kNaN, kNaN, false};
        static const std::vector<GLETracePoint> none;
        thread_local std::vector<double> lambdas;
        walk_lambdas(lambda < 0.0 ? -1 : 1, lambda, none, &walk_start, lambdas);
        if (lambda < 0.0)
            lambdas.insert(lambdas.begin(), 0.0);
        return {lambdas.data(), static_cast<int>(lambdas.size()), F0_};
    }

    // The steps of kLambdaStep of every walk in the direction, as far as a root the secant phase accepts can lie,
    // in the form of walk_chain. The lambdas are the thread's own, valid until the next call.
    DampedChain walk_steps(int direction) const {
        thread_local std::vector<double> lambdas;
        lambdas.clear();
        lambdas.push_back(0.0);
        for (int k = 1; k * kLambdaStep <= 2.0; ++k)
            lambdas.push_back((direction >= 0 ? k : -k) * kLambdaStep);
        return {lambdas.data(), static_cast<int>(lambdas.size()), F0_};
    }

    // The fresh starts of verify_root at a point whose own values are fm_c and ff_c, in its order, into `starts`;
    // their count: the first seed and the point's own values, then, with a reference, the reference, twice it and
    // half it. Only those of usable_start are solved.
    int fresh_starts(double fm_c, double ff_c, std::pair<double, double> starts[5]) const {
        starts[0] = {F0_, F0_};
        starts[1] = {fm_c, ff_c};
        starts[2] = {F_ref_, F_ref_};
        starts[3] = {2.0 * F_ref_, 2.0 * F_ref_};
        starts[4] = {F_ref_ / 2.0, F_ref_ / 2.0};
        return has_reference_ ? 5 : 2;
    }

    static bool usable_start(const std::pair<double, double> &start) {
        return start.first > 0.0 && std::isfinite(start.first) && start.second > 0.0 && std::isfinite(start.second);
    }

    // The fresh starts of verify_root(lambda, fm_c, ff_c) that it solves, in its order, into `starts`; their count.
    int verification_starts(double lambda, double fm_c, double ff_c, DampedStarts starts[5]) const {
        std::pair<double, double> all_starts[5];
        const int start_count = fresh_starts(fm_c, ff_c, all_starts);
        int count = 0;
        for (int k = 0; k < start_count; ++k)
            if (usable_start(all_starts[k]))
                starts[count++] = {lambda, all_starts[k].first, all_starts[k].second};
        return count;
    }

    // The starts of verification_starts(lambda, fm_c, ff_c) in the order they are best begun ahead, into `starts`
    // (room for `most`); their count. The starts farthest from the root take the most iterations, so they go
    // first: half and twice the reference, then the first seed and the reference, and the point's own values
    // last. Where fm_c and ff_c are not known yet (not finite), the others.
    int riding_starts(double lambda, double fm_c, double ff_c, DampedStarts *starts, int most) const {
        constexpr int riding_order[5] = {4, 3, 0, 2, 1};
        std::pair<double, double> all_starts[5];
        const int start_count = fresh_starts(fm_c, ff_c, all_starts);
        int count = 0;
        for (int k = 0; k < 5 && count < most; ++k) {
            const int index = riding_order[k];
            if (index < start_count && usable_start(all_starts[index]))
                starts[count++] = {lambda, all_starts[index].first, all_starts[index].second};
        }
        return count;
    }

    // The points of the secant phase's check that lie within reach_up above and reach_down below lambda = 0, nearest
    // first and the positive one first of two alike, each from the lambda = 0 values as the check starts them, into
    // `points`; their count. The lambdas are the check's own, to the last bit.
    static int check_points(double reach_up, double reach_down, double fm_a, double ff_a, DampedStarts *points,
                            int most) {
        int count = 0;
        for (int k = 1; k * kLambdaStep <= std::max(reach_up, reach_down) && count + 2 <= most; ++k)
            for (int d : {1, -1})
                if (k * kLambdaStep <= (d > 0 ? reach_up : reach_down))
                    points[count++] = {k * d * kLambdaStep, fm_a, ff_a};
        return count;
    }

    // A converged point is a root only when fresh starts reproduce it, it is admissible against the lambda = 0
    // reference, and a continuous walk from lambda = 0 arrives at it.
    std::optional<GLESolution> verify_root(double lambda, double fm_c, double ff_c) {
        std::pair<double, double> all_starts[5];
        const int start_count = fresh_starts(fm_c, ff_c, all_starts);
        const bool judge_reference = has_reference_ && std::isfinite(F_ref_) && F_ref_ > 0.0;
        RootRecord found[5];
        int found_count = 0;
        DampedStarts ahead[5];
        const int ahead_count = verification_starts(lambda, fm_c, ff_c, ahead);
        const DampedChain chain = walk_chain(lambda);
        damped_ahead(prepared_, ahead, ahead_count, 1e-6, 500, 0.5, scheme_, floor_, &chain);
        for (int k = 0; k < start_count; ++k) {
            const std::pair<double, double> &start = all_starts[k];
            if (!usable_start(start))
                continue;
            double fm = kNaN;
            double ff = kNaN;
            try {
                if (!solved_both(prepared_, lambda, start.first, start.second, scheme_, floor_, fm, ff))
                    continue;
            } catch (const EngineFailure &) {
                continue;
            }
            record_trace(lambda, fm, ff, true);
            if (!usable_value(fm) || !usable_value(ff))
                continue;
            const double F = (fm + ff) / 2.0;
            const double allowed = F > 1.0 ? 0.001 * F : 0.001;
            if (!(std::fabs(fm - ff) <= allowed))
                continue;
            if (judge_reference && !gle_root_is_admissible(fm, ff, F_ref_)) {
                raise(GLERefusal::Inadmissible);
                continue;
            }
            if (!known_root(found, found + found_count, F))
                found[found_count++] = {F, least_m_alpha(prepared_, F), fm, ff};
        }
        if (found_count == 0) {
            raise(GLERefusal::NoVerifiedRoot);
            return std::nullopt;
        }
        const RootRecord *const choice = &preferred_root(found, found + found_count, has_reference_, F_ref_);
        const GLETracePoint start{lambda, choice->fm, choice->ff, false};
        thread_local GLEWalk walk;
        static const std::vector<GLETracePoint> none;
        walk_prepared(prepared_, F0_, lambda < 0.0 ? -1 : 1, lambda, none, scheme_, floor_, &start, walk, true);
        if (!std::isnan(walk.diverges_at)) {
            raise(GLERefusal::StartDependent);
            return std::nullopt;
        }
        GLESolution solution;
        solution.fs = choice->F;
        solution.lambda = lambda;
        solution.shift_from_lambda0 = has_reference_ && F_ref_ > 0.0 ? (choice->F - F_ref_) / F_ref_ : kNaN;
        return solution;
    }

    // Phase 6: the last verification, or the refusal that says why there is no root.
    std::optional<GLESolution> verdict() {
        const bool start_dependent = code_ == GLERefusal::StartDependent;
        const char *reason;
        if (!bracket_attempted_) {
            reason = code_ == GLERefusal::NoBracket ? gle_reason::no_sign_change
                     : start_dependent              ? kStartDependentReason
                                                    : gle_reason::root_refused_before;
        } else if (best_gap_ >= 1e18) {
            reason = start_dependent ? kStartDependentReason : gle_reason::only_poles;
        } else {
            if (auto root = verify_root(best_lambda_, best_fm_, best_ff_))
                return root;
            // The verification can find the roots start-dependent.
            reason = code_ == GLERefusal::StartDependent ? kStartDependentReason : gle_reason::walk_artefact;
        }
        refuse(reason);
        return std::nullopt;
    }
};

} // namespace

bool gle_root_is_admissible(double fm, double ff, double reference) {
    if (!std::isfinite(fm) || !std::isfinite(ff) || !std::isfinite(reference) || !(reference > 0.0))
        return true;
    const double F = (fm + ff) / 2.0;
    if (std::fabs(F - reference) > 3.0)
        return false;
    if (F < reference && reference - F > 0.25 * reference)
        return false;
    return true;
}

namespace {

// The refusals of a search's input itself, which every form of the search throws.
void require_searchable(const std::vector<Slice> &slices, double kh, double kv, double lambda_lo, double lambda_hi,
                        int steps) {
    require_finite_input(slices, kh, kv, "the general limit equilibrium search");
    if (!std::isfinite(lambda_lo) || !std::isfinite(lambda_hi))
        throw InputRefusal("The lambda range from " + format_g(lambda_lo) + " to " + format_g(lambda_hi) +
                           " is not made of finite numbers: the general limit equilibrium search cannot "
                           "scan it.");
    // The scan takes a value every 0.025, and each bisection step solves both equations once more.
    const double scan_values = std::ceil(std::fabs(lambda_hi - lambda_lo) / 0.025);
    if (scan_values > slice_and_walk_limit)
        throw InputRefusal("The lambda range from " + format_g(lambda_lo) + " to " + format_g(lambda_hi) + " takes " +
                           format_g(scan_values, 10) + " scan values, more than the " + format_g(slice_and_walk_limit) +
                           " one scan may evaluate.");
    if (steps > slice_and_walk_limit)
        throw InputRefusal("The general limit equilibrium search is asked for " + format_g(steps, 10) +
                           " bisection steps, more than the " + format_g(slice_and_walk_limit) +
                           " one bracket may take.");
}

} // namespace

GLESolution find_GLE_solution(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                              double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                              bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                              std::vector<GLETracePoint> *trace) {
    return solution_or_throw(find_GLE_outcome(slices, f, kh, kv, lambda_lo, lambda_hi, tolerance, steps, search_wider,
                                              scheme, m_alpha_floor, trace));
}

GLEOutcome find_GLE_outcome(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                            double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                            bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                            std::vector<GLETracePoint> *trace) {
    require_searchable(slices, kh, kv, lambda_lo, lambda_hi, steps);
    // Every caller of the public search (the block search's judge, the lambda graph, the optimisation of a surface)
    // takes the reference solver where the switch asks for it, as the method driver does.
    const auto search = gle_reference_in_use() ? reference_GLE_outcome : search_GLE_outcome;
    GLEOutcome outcome =
        search(slices, f, kh, kv, lambda_lo, lambda_hi, tolerance, steps, search_wider, scheme, m_alpha_floor, trace);
    // A root is a factor of safety only of a mechanism: these callers judge and draw surfaces by it as the method
    // driver reports them, so they refuse the roots it refuses.
    if (outcome.solution) {
        const MechanismFault fault = mechanism_fault(slices, outcome.solution->fs, kh, kv, true);
        if (fault.kind != MechanismFault::Kind::none) {
            outcome.solution.reset();
            outcome.refusal = fault.code();
            outcome.mechanism = fault;
        }
    }
    return outcome;
}

GLEOutcome search_GLE_outcome(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                              double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                              bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                              std::vector<GLETracePoint> *trace) {
    GLESearch search(slices, f, kh, kv, tolerance, steps, search_wider, scheme, m_alpha_floor, trace);
    return search.outcome(lambda_lo, lambda_hi);
}

GLESolution search_GLE_solution(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                                double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                                bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                                std::vector<GLETracePoint> *trace) {
    return solution_or_throw(search_GLE_outcome(slices, f, kh, kv, lambda_lo, lambda_hi, tolerance, steps, search_wider,
                                                scheme, m_alpha_floor, trace));
}

GLESolution solution_or_throw(const GLEOutcome &outcome) {
    if (outcome.solution)
        return *outcome.solution;
    throw GLENoSolution(outcome.refusal, outcome.sentence());
}

std::string GLEOutcome::sentence() const {
    if (solution)
        return std::string();
    if (mechanism.kind != MechanismFault::Kind::none) {
        std::string text;
        mechanism.append_sentence(text, "the general limit equilibrium solution");
        return text;
    }
    if (sums) {
        std::string text;
        append_sign_refusal(text, refusal, sums, sides, scale);
        return text;
    }
    std::string text = reason ? reason : "";
    if (closest_gap > 1e17)
        return text + " No lambda in the range could be evaluated.";
    text += " Closest approach: Fm " + format_g(closest_fm) + " and Ff " + format_g(closest_ff) + " at lambda " +
            format_g(closest_lambda) + ", a gap of " + format_g(closest_gap);
    const double mean = (closest_fm + closest_ff) / 2.0;
    if (mean > 0.0)
        text += " (" + format_g(100.0 * closest_gap / mean, 3) + "% of the factor of safety)";
    return text + ".";
}

GLEWalk walk_gle_curve(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh, double kv,
                       int direction, double lambda_end, const std::vector<GLETracePoint> &known,
                       IntersliceScheme scheme, double m_alpha_floor, const GLETracePoint *start) {
    require_finite_input(slices, kh, kv, "the lambda walk");
    if (!std::isfinite(lambda_end))
        throw InputRefusal("The lambda walk's end, lambda = " + format_g(lambda_end) + ", is not a finite number.");
    const double values = std::floor(std::fabs(lambda_end) / kLambdaStep) + 2.0 + static_cast<double>(known.size());
    if (values > slice_and_walk_limit)
        throw InputRefusal("The lambda walk to lambda = " + format_g(lambda_end) + " evaluates up to " +
                           format_g(values, 10) + " values, more than the " + format_g(slice_and_walk_limit) +
                           " one walk may evaluate.");
    const ScratchSlices scratch(slices, f, kh, kv);
    GLEWalk walk;
    walk_prepared(scratch.get(), ordinary_seed(slices, kh, kv), direction, lambda_end, known, scheme, m_alpha_floor,
                  start, walk);
    return walk;
}

} // namespace slope_stability
