// The general limit equilibrium (GLE) formulation of Fredlund & Krahn (1977): the interslice shear is
// X = lambda f(x) E (Morgenstern & Price 1965; Spencer 1967 is the case f = 1), each slice's vertical
// equilibrium gives its base normal force, its horizontal equilibrium the normal force on its right face, and
// F is found from moment equilibrium (F_m) and from horizontal force equilibrium (F_f) at each lambda; the
// answer is the lambda where the two agree. Scalar and unhurried, one function per step. The physics of one slice
// and the plain F iteration it rests on are those every solver shares (core_interslice.h).
#include "engine/gle_reference.h"
#include "engine/core_internal.h"
#include "engine/core_interslice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace slope_stability {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kStep = 0.05;      // lambda step of the walks
constexpr double kTolerance = 1e-6; // of every F solve the search makes
constexpr int kIterations = 500;    // of each damped iteration

using Point = Evaluation; // F_m and F_f at one lambda

// The bracket [lo, hi] of the two points.
Bracket bracket(double lo, const Point &at_lo, double hi, const Point &at_hi) {
    return {lo, hi, at_lo.gap(), at_hi.gap(), at_lo.fm, at_lo.ff};
}

// One search: the equations of one lambda and one F on its slices, then the lambda search, its phases in the order
// they run, sharing the seeds of the two F solves (warm starts), the lambda = 0 reference, the refusal code (only
// ever raised) and the closest approach of the two curves.
class Search {
public:
    Search(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh, double kv,
           double tolerance, int steps, bool search_wider, IntersliceScheme scheme, double floor,
           std::vector<GLETracePoint> *trace)
        : slices_(slices), p_(prepare_slices(slices, f, kh, kv)), kh_(kh), kv_(kv), tolerance_(tolerance),
          steps_(steps), wider_(search_wider), scheme_(scheme), floor_(floor), record_(trace) {}

    // The search's phases in turn: a solution, or the refusal of the first phase that refuses.
    GLEOutcome run(double lambda_lo, double lambda_hi) {
        record_.outcome.solution = phases(lambda_lo, lambda_hi);
        return record_.outcome;
    }

private:
    const std::vector<Slice> &slices_;
    const PreparedSlices p_; // the slices' loads that depend on neither F nor lambda, worked out once
    double kh_, kv_, tolerance_;
    int steps_;
    bool wider_;
    IntersliceScheme scheme_;
    double floor_;
    double F0_ = 1.5;
    Point seed_;
    bool has_reference_ = false;
    double F_ref_ = kNaN;
    double best_gap_ = 1e18, best_lambda_ = kNaN;
    Point best_;
    bool bracket_attempted_ = false;
    double scanned_lo_ = 0.0, scanned_hi_ = 0.0;
    SearchRecord record_; // the trace, the refusal code reached and the closest approach

    // ---- The equations at one lambda ----

    // One undamped step, F_new = resisting / driving at F; none where it cannot be taken. The two sums, of moment
    // equilibrium about the centre or of horizontal force equilibrium, come from the interslice recursion left to
    // right from a free left face: each slice's base normal force from its vertical equilibrium and E on its right
    // face from its horizontal equilibrium (slice_step), and the slice's terms of the sums (add_slice_sums). None
    // where some m_alpha is near zero (N passes through infinity, Whitman and Bailey 1967).
    std::optional<double> step(double F, double lambda, Mode mode) const {
        const std::optional<Sides> sides = plain_sides(p_, F, lambda, mode, scheme_, nullptr, floor_);
        if (!sides || std::fabs(sides->driving) < 1e-9)
            return std::nullopt;
        return sides->resisting / sides->driving;
    }

    // F_new(F) - F = 0 by bisection of the bracket nearest the hint; none where its low end has no plausible F_new.
    std::optional<double> bisection(double lambda, Mode mode, double hint) const {
        const auto residual = [&](double F) { return plausible_residual(F, step(F, lambda, mode)); };
        FBracket brackets[2];
        if (brackets_near(residual, hint, brackets) == 0)
            return std::nullopt;
        bool bad_endpoint = false;
        const std::optional<double> F =
            bisect_bracket(residual, kTolerance, brackets[0].lo, brackets[0].hi, false, bad_endpoint);
        return bad_endpoint ? std::nullopt : F;
    }

    // F of one equation at lambda: the damped iteration from F_start, accepted within a factor of 3 of it (an m_alpha
    // near zero or a vanishing driving sum there ends the solve); else the bisection near F_start; else damped
    // iterations from other starts, each checked to be a fixed point. None where all fail.
    std::optional<double> solve(double lambda, Mode mode, double F_start) const {
        // The damped fixed point F <- (1 - d) F + d resisting(F) / driving(F), the shears carried from step to step.
        const auto damped = [&](double F, double damping) {
            return plain_damped(p_, lambda, mode, F, kTolerance, kIterations, damping, scheme_, floor_);
        };
        const DampedOutcome first = damped(F_start, 0.5);
        if (first.kind == DampedOutcome::m_alpha_near_zero || first.kind == DampedOutcome::degenerate)
            return std::nullopt;
        if (damped_taken(first, F_start))
            return first.F;
        return layered_fallbacks(
            F_start, kTolerance, [&] { return bisection(lambda, mode, F_start); }, damped,
            [&](double F) { return step(F, lambda, mode); });
    }
    double solve_or_nan(double lambda, Mode mode, double F_start) const {
        return solve(lambda, mode, F_start).value_or(kNaN);
    }

    // ---- The lambda search ----

    // F_m and F_f at lambda from the seeds, which then take the new values; none where either solve fails.
    std::optional<Point> evaluate(double lambda) {
        const std::optional<double> fm = solve(lambda, Mode::moment, seed_.fm);
        const std::optional<double> ff = fm ? solve(lambda, Mode::force, seed_.ff) : std::nullopt;
        if (!ff)
            return std::nullopt;
        const Point p{*fm, *ff};
        seed_ = p;
        record_.met(lambda, p.fm, p.ff);
        return p;
    }
    std::optional<Point> usable(double lambda) {
        const std::optional<Point> p = evaluate(lambda);
        return p && p->usable() ? p : std::nullopt;
    }

    std::optional<GLESolution> phases(double lambda_lo, double lambda_hi) {
        if (!reference_phase())
            return std::nullopt;
        const Point S0 = seed_;
        if (auto root = secant_phase())
            return *root;
        std::vector<Bracket> walked;
        if (wider_) {
            if (!outward_walk(S0, walked))
                return std::nullopt;
            seed_ = S0;
        }
        // The requested range; a boundary that cannot be evaluated is drawn in toward lambda = 0.
        const std::optional<Point> at_lo = boundary(lambda_lo);
        const std::optional<Point> at_hi = boundary(lambda_hi);
        if (!at_lo || !at_hi) {
            record_.raise(GLERefusal::NoEvaluation);
            return record_.refuse(gle_reason::no_evaluation, true);
        }
        if (auto root = solve_brackets(walked))
            return *root;
        bracket_attempted_ = false;
        if (auto root = scan_and_solve(lambda_lo, lambda_hi, *at_lo, *at_hi, false))
            return *root;
        if (wider_) {
            for (double e : {0.45, 0.6, 1.0, 1.6, 2.0}) {
                const std::optional<Point> left = evaluate(-e);
                const std::optional<Point> right = left ? evaluate(e) : std::nullopt;
                if (!right)
                    continue;
                if (auto root = scan_and_solve(-e, e, *left, *right, true))
                    return *root;
            }
        }
        return verdict();
    }

    // The sign rules on the sums at lambda = 0: false where they refuse the surface. An m_alpha near zero at the F
    // a solve gave is the engine's own error; it leaves the search.
    bool sign_accepted(double F, Mode mode, const char *what, double scale, bool require_positive_parts) {
        const std::optional<Sides> sides = plain_sides(p_, F, 0.0, mode, scheme_, nullptr, floor_);
        if (!sides)
            throw_m_alpha_near_zero();
        return record_.sign_accepted(*sides, what, scale, require_positive_parts);
    }

    // Phase 1: the first seed (the Ordinary method's F), the lambda = 0 reference and the sign refusals; false
    // where these refuse the surface. A non-circular surface only needs both moment sums of one sign: its moment
    // axis is a choice.
    bool reference_phase() {
        F0_ = ordinary_seed(slices_, kh_, kv_);
        seed_ = {F0_, F0_};
        const std::optional<Point> zero = evaluate(0.0);
        if (!zero)
            return true;
        if (!sign_accepted(zero->fm, Mode::moment, "the moment equation", moment_scale(slices_),
                           all_circular(slices_)) ||
            !sign_accepted(zero->ff, Mode::force, "the force equation", force_scale(slices_), true))
            return false;
        if (std::isfinite(zero->fm) && std::isfinite(zero->ff) && zero->fm > 0.0 && zero->ff > 0.0) {
            F_ref_ = (zero->fm + zero->ff) / 2.0;
            has_reference_ = true;
        }
        return true;
    }

    // Phase 2: regula falsi (Illinois rule) from lambda = 0 and 0.1, kept only when no root lies nearer 0.
    std::optional<GLESolution> secant_phase() {
        const std::optional<Point> a = usable(0.0);
        const std::optional<Point> b = a ? usable(0.1) : std::nullopt;
        if (!b)
            return std::nullopt;
        double lambda_a = 0.0, G_a = a->gap(), lambda_b = 0.1, G_b = b->gap();
        const double sign0 = G_a > 0.0 ? 1.0 : -1.0;
        bool bracketing = G_a * G_b <= 0.0;
        char replaced = ' '; // the end the previous point replaced
        std::optional<Point> star;
        double lambda_star = 0.0;
        for (int point = 0; point < 14 && !star; ++point) {
            if (std::fabs(G_b - G_a) < 1e-14)
                return std::nullopt;
            const double lambda_n = lambda_b - (lambda_b - lambda_a) * G_b / (G_b - G_a);
            if (!std::isfinite(lambda_n) || std::fabs(lambda_n) > 2.0)
                return std::nullopt;
            seed_ = *a;
            const std::optional<Point> n = usable(lambda_n);
            if (!n)
                return std::nullopt;
            const double G_n = n->gap();
            if (std::fabs(G_n) < tolerance_ || std::fabs(lambda_n - lambda_b) < 1e-7) {
                star = n;
                lambda_star = lambda_n;
            } else if (!bracketing) {
                lambda_a = lambda_b, G_a = G_b, lambda_b = lambda_n, G_b = G_n;
                bracketing = G_a * G_b <= 0.0;
                replaced = ' ';
            } else if (G_a * G_n < 0.0) {
                lambda_b = lambda_n, G_b = G_n;
                if (replaced == 'b')
                    G_a /= 2.0;
                replaced = 'b';
            } else {
                lambda_a = lambda_n, G_a = G_n;
                if (replaced == 'a')
                    G_b /= 2.0;
                replaced = 'a';
            }
        }
        if (!star)
            return std::nullopt;
        // A sign change between 0 and lambda* would be a root nearer the lambda = 0 reference.
        const int k_max = static_cast<int>(std::floor(std::fabs(lambda_star) / kStep));
        for (int d : {1, -1}) {
            for (int k = 1; k <= k_max; ++k) {
                const double lambda = k * d * kStep;
                if ((lambda > 0.0) == (lambda_star > 0.0) && !(std::fabs(lambda) < std::fabs(lambda_star) - 0.025))
                    break;
                seed_ = *a;
                const std::optional<Point> p = usable(lambda);
                if (!p || !(p->gap() * sign0 > 0.0))
                    return std::nullopt;
            }
        }
        return verify_root(lambda_star, *star);
    }

    // Phase 3: walk out from lambda = 0 both ways to the first sign change of each; refused when the two curves
    // part on both sides (the gap grows at four points in a row, or 40 steps are taken). The crossings met go to
    // `crossings`, nearest lambda = 0 first; false where the walk refuses the surface.
    bool outward_walk(const Point &S0, std::vector<Bracket> &crossings) {
        seed_ = S0;
        const std::optional<Point> zero = usable(0.0);
        if (!zero)
            return true;
        int parted = 0;
        for (int d : {1, -1}) {
            seed_ = *zero;
            double prev_lambda = 0.0;
            Point prev = *zero;
            for (int k = 1, growth = 0;; ++k) {
                const double lambda = k * d * kStep;
                const std::optional<Point> e = usable(lambda);
                // A jump of a quarter means the walk left the branch it started on.
                if (!e || std::fabs(e->fm - prev.fm) > 0.25 * prev.fm || std::fabs(e->ff - prev.ff) > 0.25 * prev.ff)
                    break;
                if (!(e->gap() * prev.gap() > 0.0)) {
                    crossings.push_back(prev_lambda < lambda ? bracket(prev_lambda, prev, lambda, *e)
                                                             : bracket(lambda, *e, prev_lambda, prev));
                    break;
                }
                growth = std::fabs(e->gap()) <= std::fabs(prev.gap()) ? 0 : growth + 1;
                if (k + 1 > 40 || growth > 3) {
                    ++parted;
                    break;
                }
                prev_lambda = lambda;
                prev = *e;
            }
        }
        if (parted == 2) {
            record_.refuse(gle_reason::curves_part);
            return false;
        }
        std::stable_sort(crossings.begin(), crossings.end(), nearer_zero);
        return true;
    }

    std::optional<Point> boundary(double &bound) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            if (std::optional<Point> p = evaluate(bound))
                return p;
            bound *= 0.7;
            if (std::fabs(bound) < 0.02)
                break;
        }
        return std::nullopt;
    }

    // Phases 4 and 5: scan [a, b] every 0.025 at least (skipping what was scanned) for sign changes of G, and
    // bisect them; the whole range is one bracket where a complete scan found none inside it.
    std::optional<GLESolution> scan_and_solve(double a, double b, const Point &at_a, const Point &at_b,
                                              bool forget_on_failure) {
        std::vector<Bracket> brackets;
        bool failed = false;
        const int n = std::max(48, static_cast<int>(std::ceil(std::fabs(b - a) / 0.025)));
        std::optional<Point> prev;
        double prev_lambda = 0.0;
        for (int i = 1; i <= n + 1; ++i) {
            const double lambda = a + (i - 1) * (b - a) / n;
            if (i <= n && scanned_lo_ < lambda && lambda < scanned_hi_ && a + i * (b - a) / n < scanned_hi_) {
                prev.reset();
                continue;
            }
            const std::optional<Point> e = usable(lambda);
            failed = failed || !e;
            if (e && prev && prev->gap() * e->gap() <= 0.0 && !crossing_is_pole(prev->gap(), e->gap()))
                brackets.push_back(bracket(prev_lambda, *prev, lambda, *e));
            prev = e;
            prev_lambda = lambda;
        }
        std::stable_sort(brackets.begin(), brackets.end(), middle_nearer_zero);
        if (failed) {
            if (forget_on_failure)
                scanned_lo_ = scanned_hi_ = 0.0;
        } else {
            scanned_lo_ = a;
            scanned_hi_ = b;
            if (brackets.empty() && at_a.gap() * at_b.gap() <= 0.0)
                brackets.push_back(bracket(a, at_a, b, at_b));
        }
        return solve_brackets(brackets);
    }

    // Bisects each bracket in turn to abs(G) below the tolerance and verifies what it reaches.
    std::optional<GLESolution> solve_brackets(const std::vector<Bracket> &brackets) {
        if (brackets.empty())
            return std::nullopt;
        const bool attempted_before = bracket_attempted_;
        bracket_attempted_ = true;
        const Point before = seed_;
        for (const Bracket &bracket : brackets) {
            seed_ = {bracket.fm_lo, bracket.ff_lo};
            double lo = bracket.lo, hi = bracket.hi, G_lo = bracket.gap_lo;
            std::optional<Point> last;
            double last_lambda = 0.0;
            for (int step = 0; step < steps_; ++step) {
                const double mid = (lo + hi) / 2.0;
                const std::optional<Point> e = usable(mid);
                if (!e)
                    break;
                last = e;
                last_lambda = mid;
                if (std::fabs(e->gap()) < tolerance_) {
                    if (auto root = verify_root(mid, *e))
                        return root;
                    last.reset(); // converged but refused: not the best of the brackets that did not converge
                    break;
                }
                if (G_lo * e->gap() < 0.0)
                    hi = mid;
                else
                    lo = mid, G_lo = e->gap();
            }
            if (last && !attempted_before && std::fabs(last->gap()) < best_gap_) {
                best_gap_ = std::fabs(last->gap());
                best_lambda_ = last_lambda;
                best_ = *last;
            }
        }
        seed_ = before;
        return std::nullopt;
    }

    // A converged point is a root only when fresh starts reproduce it, it is admissible against the lambda = 0
    // reference, and a continuous walk from lambda = 0 arrives at it.
    std::optional<GLESolution> verify_root(double lambda, const Point &at) {
        std::vector<Point> starts{{F0_, F0_}, at};
        if (has_reference_)
            starts.insert(starts.end(), {{F_ref_, F_ref_}, {2.0 * F_ref_, 2.0 * F_ref_}, {F_ref_ / 2.0, F_ref_ / 2.0}});
        const bool judge = has_reference_ && std::isfinite(F_ref_) && F_ref_ > 0.0;
        std::vector<RootRecord> found;
        for (const Point &start : starts) {
            if (!(start.fm > 0.0 && std::isfinite(start.fm) && start.ff > 0.0 && std::isfinite(start.ff)))
                continue;
            const double fm = solve_or_nan(lambda, Mode::moment, start.fm);
            const double ff = std::isnan(fm) ? kNaN : solve_or_nan(lambda, Mode::force, start.ff);
            if (std::isnan(ff))
                continue;
            record_.reseeded(lambda, fm, ff);
            const double F = (fm + ff) / 2.0;
            if (!usable_value(fm) || !usable_value(ff) || !(std::fabs(fm - ff) <= (F > 1.0 ? 0.001 * F : 0.001)))
                continue;
            if (judge && !gle_root_is_admissible(fm, ff, F_ref_)) {
                record_.raise(GLERefusal::Inadmissible);
                continue;
            }
            if (!known_root(found.data(), found.data() + found.size(), F))
                found.push_back({F, least_m_alpha(p_, F), fm, ff});
        }
        if (found.empty()) {
            record_.raise(GLERefusal::NoVerifiedRoot);
            return std::nullopt;
        }
        // The root farthest from an m_alpha pole, then the one nearest the reference.
        const RootRecord &choice = preferred_root(found.data(), found.data() + found.size(), has_reference_, F_ref_);
        if (!walk_arrives(lambda, {choice.fm, choice.ff})) {
            record_.raise(GLERefusal::StartDependent);
            return std::nullopt;
        }
        return GLESolution{choice.F, lambda, has_reference_ && F_ref_ > 0.0 ? (choice.F - F_ref_) / F_ref_ : kNaN};
    }

    // Whether one curve runs from F_a at lambda_a to F_b at lambda_b without a jump to another branch: a step
    // that changes F by more than a quarter, or takes some slice's m_alpha through zero (its base normal force
    // through infinity), is walked again in two halves from F_a; it is a jump when the halves do not come back to
    // F_b, or when it still jumps after four halvings.
    bool curve_continues(Mode mode, double lambda_a, double F_a, double lambda_b, double F_b, int halvings) {
        if (std::fabs(F_b - F_a) <= 0.25 * std::fabs(F_a) && !m_alpha_sign_changes(p_, F_a, F_b))
            return true;
        if (halvings == 0)
            return false;
        const double lambda_mid = 0.5 * (lambda_a + lambda_b);
        const double F_mid = solve_or_nan(lambda_mid, mode, F_a);
        if (!std::isfinite(F_mid) || !same_value(solve_or_nan(lambda_b, mode, F_mid), F_b))
            return false;
        return curve_continues(mode, lambda_a, F_a, lambda_mid, F_mid, halvings - 1) &&
               curve_continues(mode, lambda_mid, F_mid, lambda_b, F_b, halvings - 1);
    }

    // Walks both curves continuously from lambda = 0 (steps of 0.05, then the root's own lambda), each solve
    // warm-started from the last; true when neither curve jumps and the walk meets the root's F_m and F_f there.
    bool walk_arrives(double lambda_root, const Point &root) {
        const bool upward = lambda_root >= 0.0;
        std::vector<double> lambdas;
        for (int k = upward ? 0 : 1; k * kStep <= std::fabs(lambda_root) + 1e-12; ++k)
            lambdas.push_back((upward ? k : -k) * kStep);
        lambdas.push_back(lambda_root);
        std::stable_sort(lambdas.begin(), lambdas.end(),
                         [](double x, double y) { return std::fabs(x) < std::fabs(y); });
        lambdas.erase(std::unique(lambdas.begin(), lambdas.end()), lambdas.end());
        // Each curve in turn at each lambda, warm-started from its last finite F, met at last_lambda.
        const Mode modes[2] = {Mode::moment, Mode::force};
        const double at_root[2] = {root.fm, root.ff};
        double seed[2] = {F0_, F0_}, last[2] = {kNaN, kNaN}, last_lambda[2] = {0.0, 0.0};
        for (int c = 0; c < 2 && !upward; ++c) {
            last[c] = solve_or_nan(0.0, modes[c], F0_);
            seed[c] = std::isfinite(last[c]) ? last[c] : F0_;
        }
        for (double lambda : lambdas) {
            for (int c = 0; c < 2; ++c) {
                const double F = solve_or_nan(lambda, modes[c], seed[c]);
                if (std::isfinite(last[c]) && std::isfinite(F) &&
                    !curve_continues(modes[c], last_lambda[c], last[c], lambda, F, 4))
                    return false;
                if (lambda == lambda_root && std::isfinite(at_root[c]) && !same_value(F, at_root[c]))
                    return false;
                if (std::isfinite(F))
                    seed[c] = last[c] = F, last_lambda[c] = lambda;
            }
        }
        return true;
    }

    // Phase 6: the last verification, or the refusal that says why there is no root.
    std::optional<GLESolution> verdict() {
        if (!bracket_attempted_)
            return record_.refuse(record_.code == GLERefusal::NoBracket ? gle_reason::no_sign_change
                                                                        : gle_reason::root_refused_before);
        if (best_gap_ >= 1e18)
            return record_.refuse(gle_reason::only_poles);
        if (auto root = verify_root(best_lambda_, best_))
            return root;
        return record_.refuse(gle_reason::walk_artefact);
    }
};

} // namespace

GLEOutcome reference_GLE_outcome(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                                 double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                                 bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                                 std::vector<GLETracePoint> *trace) {
    return Search(slices, f, kh, kv, tolerance, steps, search_wider, scheme, m_alpha_floor, trace)
        .run(lambda_lo, lambda_hi);
}

} // namespace slope_stability
