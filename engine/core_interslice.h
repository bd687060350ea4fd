#pragma once
// What the general limit equilibrium solvers share, written once. One slice of the computation (Fredlund & Krahn
// 1977): the step of the interslice recursion with the slice's left-side forces known, and the slice's terms of the
// equilibrium sums, for lanes of any type V (a double, or a register of doubles that takes the slice's values from
// `row` in every lane); the stored recursion and every pass of the fast path call these, so that a new slice term
// is written here and only here. The plain F solver of one equation (the damped iteration, the bracketing bisection
// and the layered solver's fallbacks), which the reference solver takes whole and the fast path where it has no
// faster way. And what the two lambda searches share: their points and brackets, the choice of a root, the reasons
// of their refusals and what a search records for its sentence. Engine-private.
#include "engine/core_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace slope_stability {

template <class V> struct SliceStep {
    V free_less_X_left; // m_alpha N - X_R: what the base normal force carries besides the right-side shear
    V E_right;
    V X_right;
};

// m_alpha = cos alpha + sin alpha tan phi' / F into m_alpha (written out, not returned: a register returned from a
// function the wide passes inline would change the calling convention of the baseline build).
template <class V, class Row>
[[gnu::always_inline]] inline void m_alpha_into(const Row &row, const V &inv_F, V &m_alpha) {
    m_alpha = row[PreparedSlices::cos_a] + row[PreparedSlices::sin_tan] * inv_F;
}

// The slice's step of the recursion, past m_alpha (given as inv_m = 1 / m_alpha), lf being lambda f at its right
// side:
//   vertical equilibrium, with the base shear (c' beta + (N - u beta) tan phi') / F, gives the base normal force
//     N = [W' + (X_R - X_L) - (c' - u tan phi') beta sin alpha / F] / m_alpha;
//   horizontal equilibrium gives the normal force on the right face
//     E_R = E_L + [(N - u beta) tan phi' + c' beta] cos alpha / F - N sin alpha - H - T_F cos theta_F / F;
//   and X_R = lambda f E_R. N is linear in X_R, and so is E_R: E_R = E0 + slope X_R, slope = dE_R/dN / m_alpha.
// The schemes take X_R as that relation solved exactly (SolvedFarShear), as 0 (ZeroFarShear) or as `trial`, the
// last evaluation's (SeededFarShear); any other value carries no interslice shear. `solvable` is shown
// 1 - slope lf of the solved scheme and answers whether to divide by it: a scalar pass iterates the shear where it
// is near zero, a wide pass flags the lane and divides anyway (the stored recursion takes that lane again).
template <IntersliceScheme scheme, class V, class Row, class Solvable>
[[gnu::always_inline]] inline SliceStep<V> slice_step(const Row &row, const V &inv_F, const V &lf, const V &inv_m,
                                                      const V &E_left, const V &X_left, const V &trial, const V &one,
                                                      const Solvable &solvable) {
    using P = PreparedSlices;
    const V free = row[P::vertical] - row[P::cohesion_pore] * inv_F;
    const V per_N = row[P::tan_cos] * inv_F - row[P::sin_a];
    const V fixed = row[P::cbu_cos] * inv_F - row[P::horizontal] - row[P::fos_horizontal] * inv_F;
    const V slope = per_N * inv_m;
    const V free_less_X_left = free - X_left;
    const V E0 = E_left + slope * free_less_X_left + fixed; // E_R with no right-side shear
    V E_right = E0;
    V X_right{};
    if constexpr (scheme == IntersliceScheme::SolvedFarShear) {
        const V M = one - slope * lf;
        if (solvable(M)) {
            // lf / M does not depend on the chain from the left: dividing it out first keeps the division off the
            // slice-to-slice dependency, which is what the recursion's time is.
            X_right = (lf / M) * E0;
            E_right = E0 + slope * X_right;
        } else if constexpr (std::is_same_v<V, double>) {
            // A fixed-point iteration where the exact solution is singular.
            double guess = 0.0;
            for (int iteration = 1; iteration <= 40; ++iteration) {
                E_right = E0 + slope * guess;
                X_right = lf * E_right;
                if (std::fabs(X_right - guess) < 1e-10)
                    break;
                guess = X_right;
            }
        }
    } else if constexpr (scheme == IntersliceScheme::SeededFarShear) {
        E_right = E0 + slope * trial;
        X_right = lf * E_right;
    } else if constexpr (scheme == IntersliceScheme::ZeroFarShear) {
        X_right = lf * E_right;
    }
    return {free_less_X_left, E_right, X_right};
}

// The columns of one equation's sums: resisting += base resistance x weight_R + add_R and
// driving += add_D + N x weight_D.
//   moment about the centre: resisting [c' beta + (N - u beta) tan phi'] R + T_F arm, driving W' x ... - N f;
//   horizontal force:        resisting [c' beta + (N - u beta) tan phi'] cos alpha - T_F cos theta_F,
//                            driving N sin alpha + H.
struct SumColumns {
    PreparedSlices::Column weight_R, add_R, weight_D, add_D;
};
constexpr SumColumns sum_columns(Mode mode) {
    using P = PreparedSlices;
    return mode == Mode::moment ? SumColumns{P::R, P::fos_moment, P::minus_normal_arm, P::moment_driving}
                                : SumColumns{P::cos_a, P::minus_fos_horizontal, P::sin_a, P::horizontal};
}

// The slice's base normal force, N = (free - X_L + X_R) / m_alpha.
template <class V>
[[gnu::always_inline]] inline void base_normal_force_into(const V &free_less_X_left, const V &X_right, const V &inv_m,
                                                          V &N) {
    N = (free_less_X_left + X_right) * inv_m;
}

// The slice's terms of the sums at its base normal force N, the weights and additions being those of the lane's
// equation (sum_columns).
template <class V, class Row>
[[gnu::always_inline]] inline void add_slice_sums(const Row &row, const V &N, const V &weight_R, const V &add_R,
                                                  const V &weight_D, const V &add_D, V &resisting, V &driving) {
    using P = PreparedSlices;
    const V base_resistance = row[P::c_beta] + (N - row[P::u_beta]) * row[P::tan_phi];
    resisting += base_resistance * weight_R + add_R;
    driving += add_D + N * weight_D;
}

// add_slice_sums of one scalar evaluation of the equation `mode`.
[[gnu::always_inline]] inline void add_slice_sums(const double *row, Mode mode, double N, Sides &sides) {
    const SumColumns c = sum_columns(mode);
    add_slice_sums<double>(row, N, row[c.weight_R], row[c.add_R], row[c.weight_D], row[c.add_D], sides.resisting,
                           sides.driving);
}

// m_alpha of one slice's row at F (given as 1/F) with the optional floor on its magnitude (a -0 floored to
// -floor); where it is still near zero, the base normal force passes through infinity (Whitman and Bailey 1967).
inline double floored_m_alpha(const double *row, double inv_F, double m_alpha_floor) {
    double m_alpha;
    m_alpha_into(row, inv_F, m_alpha);
    if (m_alpha_floor > 0.0 && std::fabs(m_alpha) < m_alpha_floor)
        m_alpha = std::signbit(m_alpha) ? -m_alpha_floor : m_alpha_floor;
    return m_alpha;
}
constexpr double kMAlphaNearZero = 1e-9;

// The sums of the stored recursion (interslice_recursion), which leaves its forces in the set's buffers; none
// where some m_alpha is near zero. The plain computation every pass reproduces.
std::optional<Sides> plain_sides(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                                 std::vector<double> *seeds, double m_alpha_floor);

// ---- The bracketing bisection of one equation's F ----
// A Residual is r(F) = F_new(F) - F, one undamped step's change, or nothing where the trial is unusable.

struct FBracket {
    double lo = 0.0;
    double hi = 0.0;
    // The walk's steps to its far end: the walks step alike, so the one of fewer steps ended nearer the hint, and
    // equal counts are a tie that the far ends' own distances, rounded differently up and down, would not show.
    int steps = 0;
};

// Walks away from the hint in steps of 0.08 growing by 12 % until the residual changes sign.
template <class Residual>
std::optional<FBracket> walk_for_bracket(const Residual &residual, double F_hint,
                                         const std::optional<double> &hint_residual, double direction) {
    double previous_F = F_hint;
    std::optional<double> previous_r = hint_residual;
    double F = F_hint;
    double step = 0.08;
    for (int point = 0; point < 60; ++point) {
        F += direction * step;
        step *= 1.12;
        if (F < 0.02 || F > 30.0)
            break;
        const std::optional<double> r = residual(F);
        if (!r)
            continue;
        if (previous_r && *previous_r * *r < 0.0)
            return direction > 0 ? FBracket{previous_F, F, point + 1} : FBracket{F, previous_F, point + 1};
        previous_F = F;
        previous_r = r;
    }
    return std::nullopt;
}

// The brackets of the walks up and down from the hint, the one whose far end lies nearer the hint first (the upper
// one on a tie); how many there are.
template <class Residual> int brackets_near(const Residual &residual, double F_hint, FBracket brackets[2]) {
    const std::optional<double> hint_r = residual(F_hint);
    const std::optional<FBracket> upper = walk_for_bracket(residual, F_hint, hint_r, +1.0);
    const std::optional<FBracket> lower = walk_for_bracket(residual, F_hint, hint_r, -1.0);
    if (upper && lower && lower->steps < upper->steps) {
        brackets[0] = *lower;
        brackets[1] = *upper;
        return 2;
    }
    int count = 0;
    if (upper)
        brackets[count++] = *upper;
    if (lower)
        brackets[count++] = *lower;
    return count;
}

// Bisects [lo, hi] to a residual below the tolerance; bad_endpoint is set where lo has no residual. With strict set,
// nothing where the bracket does not close on a fixed point; else the last midpoint.
template <class Residual>
std::optional<double> bisect_bracket(const Residual &residual, double tolerance, double lo, double hi, bool strict,
                                     bool &bad_endpoint) {
    std::optional<double> r_lo = residual(lo);
    if (!r_lo) {
        bad_endpoint = true;
        return std::nullopt;
    }
    for (int halving = 0; halving < 100; ++halving) {
        double mid = (lo + hi) / 2.0;
        std::optional<double> r = residual(mid);
        if (!r) {
            const double next = std::nextafter(mid, hi);
            r = residual(next);
            if (!r)
                return strict ? std::nullopt : std::optional<double>(mid);
            mid = next;
        }
        if (std::fabs(*r) < tolerance)
            return mid;
        if (hi - lo < 1e-9)
            return strict ? std::nullopt : std::optional<double>(mid);
        if (*r_lo * *r < 0.0) {
            hi = mid;
        } else {
            lo = mid;
            r_lo = r;
        }
    }
    return strict ? std::nullopt : std::optional<double>((lo + hi) / 2.0);
}

// ---- The layered F solver of one equation ----

// The damped fixed point F <- (1 - d) F + d resisting(F) / driving(F) on the plain sums, the shears carried from
// step to step (in p.seeds): the plain iteration the fast path's passes reproduce.
DampedOutcome plain_damped(const PreparedSlices &p, double lambda, Mode mode, double F_start, double tolerance,
                           int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor);

// Whether the layered solver takes a damped outcome as it stands: a value within a factor of 3 of the start (one
// farther away may have run past a pole).
bool damped_taken(const DampedOutcome &damped, double F_start);

// r(F) = F_new - F where F_new, one undamped step from F, is a plausible factor of safety.
inline std::optional<double> plausible_residual(double F, const std::optional<double> &F_new) {
    if (!F_new || !(*F_new > 0.0) || !std::isfinite(*F_new) || *F_new > 50.0)
        return std::nullopt;
    return *F_new - F;
}

// The layered solver past a first damped outcome it does not take as it stands: the bisection near the start
// (bisection(), nothing where it fails), then damped iterations from other starts (damped(F, damping)), each taken
// where one undamped step from it (step(F), nothing where it cannot be taken) moves it by less than the tolerance.
// Nothing where all fail.
template <class Bisection, class Damped, class Step>
std::optional<double> layered_fallbacks(double F_start, double tolerance, const Bisection &bisection,
                                        const Damped &damped, const Step &step) {
    if (const std::optional<double> F = bisection())
        return F;
    const double starts[6][2] = {{1.0, 0.5}, {2.0, 0.5}, {0.8, 0.3}, {1.3, 0.2}, {F_start, 0.3}, {F_start, 0.7}};
    for (const auto &start : starts) {
        const DampedOutcome retry = damped(start[0], start[1]);
        const double F = retry.F;
        if (retry.kind != DampedOutcome::value || !(F > 0.0 && std::isfinite(F)))
            continue;
        const std::optional<double> F_next = step(F);
        if (F_next && std::fabs(*F_next - F) < std::max(std::fabs(F), 1.0) * tolerance)
            return F;
    }
    return std::nullopt;
}

// The least m_alpha = cos alpha + sin alpha tan phi' / F of the slices.
inline double least_m_alpha(const PreparedSlices &p, double F) {
    double least = std::numeric_limits<double>::infinity();
    for (const SliceTerms &t : p.terms)
        least = std::min(least, t.cos_a + t.sin_tan / F);
    return least;
}

// Whether some slice's m_alpha has opposite signs at the two F: its base normal force passes through infinity
// between them.
inline bool m_alpha_sign_changes(const PreparedSlices &p, double F_a, double F_b) {
    return std::any_of(p.terms.begin(), p.terms.end(), [&](const SliceTerms &t) {
        return (t.cos_a + t.sin_tan / F_a) * (t.cos_a + t.sin_tan / F_b) < 0.0;
    });
}

// ---- The lambda search's points ----

// A factor of safety a search may take: finite and above 0.02.
inline bool usable_value(double F) {
    return std::isfinite(F) && F > 0.02;
}

// Within the 1e-4 (relative above 1) to which two solves of one point agree; false when value is not finite.
inline bool same_value(double value, double reference) {
    const double allowed = std::fabs(reference) > 1.0 ? 1e-4 * std::fabs(reference) : 1e-4;
    return std::isfinite(value) && std::fabs(value - reference) <= allowed;
}

// F_m and F_f at one lambda.
struct Evaluation {
    double fm = std::numeric_limits<double>::quiet_NaN();
    double ff = std::numeric_limits<double>::quiet_NaN();
    double gap() const { return fm - ff; }
    bool usable() const { return usable_value(fm) && usable_value(ff); }
};

// A lambda interval over which G = F_m - F_f changes sign, with the F values at lo to restart from.
struct Bracket {
    double lo = 0.0;
    double hi = 0.0;
    double gap_lo = 0.0;
    double gap_hi = 0.0;
    double fm_lo = 0.0;
    double ff_lo = 0.0;
};

// The orders in which a search bisects its brackets: the crossing nearer lambda = 0 first (of the outward walk), and
// the bracket whose middle is nearer lambda = 0 first (of a scan).
inline bool nearer_zero(const Bracket &x, const Bracket &y) {
    return std::min(std::fabs(x.lo), std::fabs(x.hi)) < std::min(std::fabs(y.lo), std::fabs(y.hi));
}
inline bool middle_nearer_zero(const Bracket &x, const Bracket &y) {
    return std::fabs(x.lo + x.hi) < std::fabs(y.lo + y.hi);
}

// A root found from one start in its verification: F (the mean of F_m and F_f), the least m_alpha of the slices
// there, F_m and F_f.
struct RootRecord {
    double F = 0.0;
    double min_m_alpha = 0.0;
    double fm = 0.0;
    double ff = 0.0;
};

// Whether F is a root already found (to 1e-6, relative above 1).
inline bool known_root(const RootRecord *begin, const RootRecord *end, double F) {
    return std::any_of(begin, end,
                       [F](const RootRecord &r) { return std::fabs(F - r.F) <= (r.F > 1.0 ? 1e-6 * r.F : 1e-6); });
}

// The root to take of those found (at least one): the one farthest from an m_alpha pole, then the one nearest the
// lambda = 0 reference F_ref, where there is one.
inline const RootRecord &preferred_root(const RootRecord *begin, const RootRecord *end, bool has_reference,
                                        double F_ref) {
    const RootRecord *choice = begin;
    for (const RootRecord *r = begin; r != end; ++r) {
        if (r->min_m_alpha > choice->min_m_alpha + 1e-9 ||
            (std::fabs(r->min_m_alpha - choice->min_m_alpha) <= 1e-9 && has_reference &&
             std::fabs(r->F - F_ref) < std::fabs(choice->F - F_ref)))
            choice = r;
    }
    return *choice;
}

// Whether a sign change of G between two neighbouring points, G_a and G_b, is a pole through infinity rather than
// a root: one side 10,000 times the other.
inline bool crossing_is_pole(double G_a, double G_b) {
    return !(std::max(std::fabs(G_a), std::fabs(G_b)) / std::max(std::min(std::fabs(G_a), std::fabs(G_b)), 1e-9) <
             10000.0);
}

// The reasons of the lambda search's refusals (GLEOutcome::reason).
namespace gle_reason {
inline constexpr const char *start_dependent = "The roots lie where Fm depends on its starting value.";
inline constexpr const char *no_evaluation =
    "Could not evaluate Fm/Ff anywhere between 0 and the requested lambda boundary on at least one side; this "
    "indicates a more fundamental non-convergence than an extreme-lambda edge case.";
inline constexpr const char *curves_part =
    "No sign change in (Fm - Ff): the two curves part on both sides of lambda = 0.";
inline constexpr const char *no_sign_change = "No sign change in (Fm - Ff) over the searched lambda range.";
inline constexpr const char *root_refused_before =
    "No sign change in (Fm - Ff) over the searched lambda range; an earlier attempt met a root and refused it, and "
    "the reason carried with this refusal is that one.";
inline constexpr const char *only_poles =
    "Every (Fm - Ff) sign change in the lambda range turned out to be a pole rather than a root; no "
    "Spencer/Morgenstern-Price solution exists for this surface.";
inline constexpr const char *walk_artefact =
    "The best (Fm - Ff) bracket did not converge, and re-evaluating Fm and Ff at it from a clean seed does not "
    "reproduce a root: it is an artefact of the warm-started walk, not a solution.";
} // namespace gle_reason

// What a lambda search records besides its answer: the points it met (into the caller's trace, where given), the
// closest approach of the two curves among those of its walk, and the refusal with the numbers its sentence is
// written from.
class SearchRecord {
public:
    explicit SearchRecord(std::vector<GLETracePoint> *trace) : trace_(trace) {}

    GLEOutcome outcome;
    GLERefusal code = GLERefusal::NoBracket; // the refusal reached so far, only ever raised

    void raise(GLERefusal reached) { code = std::max(code, reached); }

    // F_m and F_f met at lambda by the walk from its warm starts.
    void met(double lambda, double fm, double ff) {
        if (trace_)
            trace_->push_back({lambda, fm, ff, false});
        if (std::isfinite(fm) && std::isfinite(ff) && fm > 0.0 && ff > 0.0 && std::fabs(fm - ff) < closest_gap_) {
            closest_gap_ = std::fabs(fm - ff);
            closest_lambda_ = lambda;
            closest_fm_ = fm;
            closest_ff_ = ff;
        }
    }
    // F_m and F_f met at lambda from a fresh start, verifying a root: no approach of the walk.
    void reseeded(double lambda, double fm, double ff) {
        if (trace_)
            trace_->push_back({lambda, fm, ff, true});
    }

    // The refusal with the code reached, the reason and the closest approach; the reason of roots found
    // start-dependent is that one, unless keep_reason.
    std::nullopt_t refuse(const char *reason, bool keep_reason = false) {
        outcome.refusal = code;
        outcome.reason = code == GLERefusal::StartDependent && !keep_reason ? gle_reason::start_dependent : reason;
        outcome.closest_gap = closest_gap_;
        outcome.closest_lambda = closest_lambda_;
        outcome.closest_fm = closest_fm_;
        outcome.closest_ff = closest_ff_;
        return std::nullopt;
    }

    // The sign rules on the sums of one equation at lambda = 0 (sign_refusal): false where they refuse the surface,
    // which is then recorded with the equation's words, its sums and their scale.
    bool sign_accepted(const Sides &sides, const char *what, double scale, bool require_positive_parts) {
        const std::optional<GLERefusal> refused = sign_refusal(sides, scale, require_positive_parts);
        if (refused) {
            outcome.refusal = *refused;
            outcome.sums = what;
            outcome.sides = sides;
            outcome.scale = scale;
        }
        return !refused;
    }

private:
    std::vector<GLETracePoint> *trace_;
    double closest_gap_ = 1e18;
    double closest_lambda_ = std::numeric_limits<double>::quiet_NaN();
    double closest_fm_ = std::numeric_limits<double>::quiet_NaN();
    double closest_ff_ = std::numeric_limits<double>::quiet_NaN();
};

} // namespace slope_stability
