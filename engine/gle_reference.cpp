// The general limit equilibrium (GLE) formulation of Fredlund & Krahn (1977): the interslice shear is
// X = lambda f(x) E (Morgenstern & Price 1965; Spencer 1967 is the case f = 1), each slice's vertical
// equilibrium gives its base normal force, its horizontal equilibrium the normal force on its right face, and
// F is found from moment equilibrium (F_m) and from horizontal force equilibrium (F_f) at each lambda; the
// answer is the lambda where the two agree. Scalar and unhurried, one function per step.
#include "engine/gle_reference.h"
#include "engine/core_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace slope_stability {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kStep = 0.05;      // lambda step of the walks
constexpr double kTolerance = 1e-6; // of every F solve the search makes
constexpr int kIterations = 500;    // of each damped iteration
const char *const kStartDependent = "The roots lie where Fm depends on its starting value.";

// The slices of one search, and the equations of one lambda and one F on them. A slice's loads that do not depend
// on F or lambda are its SliceTerms (symbols as in Fredlund & Krahn 1977); the products are taken in one fixed order
// (1/F and 1/m_alpha first), the order the fast solver keeps too, so that the two agree to the last bit.
class Equations {
public:
    Equations(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh, double kv,
              IntersliceScheme scheme, double floor)
        : scheme_(scheme), floor_(floor) {
        double total = 0.0;
        for (const Slice &s : slices)
            total += s.width;
        double cumulative = 0.0;
        for (const Slice &s : slices) {
            cumulative += s.width;
            // x runs from 0 at the left end to 1 at the right end of the mass, read at the right boundary.
            const double x = total > 0.0 ? cumulative / total
                                         : static_cast<double>(loads_.size() + 1) / static_cast<double>(slices.size());
            loads_.push_back(slice_terms(s, kh, kv));
            loads_.back().f_right = f(x);
        }
    }

    const std::vector<SliceTerms> &loads() const { return loads_; }

    static double m_alpha(const SliceTerms &s, double F) { return s.cos_a + s.sin_tan / F; }

    // Left to right, the free left face carrying nothing, each slice in turn:
    //   vertical equilibrium, with the base shear (c' beta + (N - u beta) tan phi') / F, gives the base normal force
    //     N = [W' + (X_R - X_L) - (c' - u tan phi') beta sin alpha / F] / m_alpha,
    //     m_alpha = cos alpha + sin alpha tan phi' / F;
    //   horizontal equilibrium gives the normal force on the right face
    //     E_R = E_L + [(N - u beta) tan phi' + c' beta] cos alpha / F - N sin alpha - H - T_F cos theta_F / F;
    //   and X_R = lambda f E_R. N is linear in X_R, and so is E_R: E_R(X_R) = E0 + slope X_R, slope = dE_R/dN /
    //   m_alpha.
    // Leaves E, X and the base normal forces N in the members; false where some m_alpha is near zero (N passes
    // through infinity, Whitman and Bailey 1967).
    bool recursion(double F, double lambda, const std::vector<double> *seeds) {
        const std::size_t n = loads_.size();
        E_.assign(n + 1, 0.0);
        X_.assign(n + 1, 0.0);
        N_.assign(n, 0.0);
        const double inv_F = 1.0 / F;
        for (std::size_t i = 0; i < n; ++i) {
            const SliceTerms &s = loads_[i];
            double m = s.cos_a + s.sin_tan * inv_F;
            if (floor_ > 0.0 && std::fabs(m) < floor_)
                m = std::signbit(m) ? -floor_ : floor_; // +0 counts as positive
            if (std::fabs(m) < 1e-9)
                return false;
            const double inv_m = 1.0 / m;
            const double free = s.vertical - s.cohesion_pore * inv_F; // m_alpha N - (X_R - X_L)
            const double dE_dN = s.tan_cos * inv_F - s.sin_a;
            // The part of E_R - E_L that N does not carry.
            const double fixed = s.cbu_cos * inv_F - s.horizontal - s.fos_horizontal * inv_F;
            const double slope = dE_dN * inv_m;
            const double lf = lambda * s.f_right;
            const double E0 = E_[i] + slope * (free - X_[i]) + fixed; // E_R with no shear on the right face
            double E_right = E0;
            double X_right = 0.0;
            if (scheme_ == IntersliceScheme::SolvedFarShear) {
                // X_R = lf E_R(X_R) solved exactly; a fixed-point iteration where that is singular.
                const double M = 1.0 - slope * lf;
                if (std::fabs(M) > 1e-9) {
                    X_right = (lf / M) * E0;
                    E_right = E0 + slope * X_right;
                } else {
                    double trial = 0.0;
                    for (int k = 0; k < 40; ++k) {
                        E_right = E0 + slope * trial;
                        X_right = lf * E_right;
                        if (std::fabs(X_right - trial) < 1e-10)
                            break;
                        trial = X_right;
                    }
                }
            } else if (scheme_ == IntersliceScheme::ZeroFarShear || scheme_ == IntersliceScheme::SeededFarShear) {
                // One pass, the right-face shear taken as 0 or as the last evaluation's.
                const bool seeded = scheme_ == IntersliceScheme::SeededFarShear && seeds && i + 1 < seeds->size();
                E_right = seeded ? E0 + slope * (*seeds)[i + 1] : E0;
                X_right = lf * E_right;
            }
            E_[i + 1] = E_right;
            X_[i + 1] = X_right;
            N_[i] = (free - X_[i] + X_right) * inv_m;
        }
        return true;
    }

    // The two sums of moment equilibrium about the centre, or of horizontal force equilibrium, at F and lambda.
    // seeds, where given, seeds the recursion's far-side shears and receives its shears X.
    std::optional<Sides> sums(double F, double lambda, Mode mode, std::vector<double> *seeds) {
        if (!recursion(F, lambda, seeds))
            return std::nullopt;
        if (seeds)
            *seeds = X_;
        Sides sides;
        for (std::size_t i = 0; i < loads_.size(); ++i) {
            const SliceTerms &s = loads_[i];
            const double N = N_[i];
            const double base_strength = s.c_beta + (N - s.u_beta) * s.tan_phi; // F times the base shear
            if (mode == Mode::moment) {
                sides.resisting += base_strength * s.R + s.fos_moment;
                sides.driving += s.moment_driving - N * s.normal_arm;
            } else {
                sides.resisting += base_strength * s.cos_a - s.fos_horizontal;
                sides.driving += N * s.sin_a + s.horizontal;
            }
        }
        return sides;
    }

    // One undamped step, F_new = resisting / driving at F; none where it cannot be taken.
    std::optional<double> step(double F, double lambda, Mode mode) {
        const std::optional<Sides> sides = sums(F, lambda, mode, nullptr);
        if (!sides || std::fabs(sides->driving) < 1e-9)
            return std::nullopt;
        return sides->resisting / sides->driving;
    }

    // The damped fixed point F <- (1 - d) F + d resisting(F) / driving(F), the shears carried from step to step.
    DampedOutcome damped(double lambda, Mode mode, double F_start, double damping) {
        std::vector<double> seeds(loads_.size() + 1, 0.0);
        double F = F_start;
        for (int iteration = 0; iteration < kIterations; ++iteration) {
            const std::optional<Sides> sides = sums(F, lambda, mode, &seeds);
            if (!sides)
                return {DampedOutcome::m_alpha_near_zero, F};
            if (std::fabs(sides->driving) < 1e-9)
                return {DampedOutcome::degenerate, F};
            const double F_new = (1.0 - damping) * F + damping * sides->resisting / sides->driving;
            if (std::fabs(F_new - F) < kTolerance)
                return {DampedOutcome::value, F_new};
            F = F_new;
        }
        return {DampedOutcome::no_convergence, F};
    }

    // F_new - F where F_new is a plausible factor of safety.
    std::optional<double> residual(double F, double lambda, Mode mode) {
        const std::optional<double> F_new = step(F, lambda, mode);
        if (!F_new || !(*F_new > 0.0) || !std::isfinite(*F_new) || *F_new > 50.0)
            return std::nullopt;
        return *F_new - F;
    }

    // F_new(F) - F = 0 by bisection. Brackets: from the hint up and down in steps of 0.08 growing by 12 %, to the
    // first sign change each way; the one whose far end is nearer the hint is bisected (the upper on a tie).
    std::optional<double> bisection(double lambda, Mode mode, double hint) {
        struct FBracket {
            double lo, hi;
            int steps; // to the far end: the walks step alike, so fewer steps is nearer, and equal is a tie
        };
        const std::optional<double> hint_r = residual(hint, lambda, mode);
        const auto walk = [&](double direction) -> std::optional<FBracket> {
            double previous_F = hint, F = hint, step = 0.08;
            std::optional<double> previous_r = hint_r;
            for (int point = 0; point < 60; ++point) {
                F += direction * step;
                step *= 1.12;
                if (F < 0.02 || F > 30.0)
                    break;
                const std::optional<double> r = residual(F, lambda, mode);
                if (r && previous_r && *previous_r * *r < 0.0)
                    return direction > 0 ? FBracket{previous_F, F, point + 1} : FBracket{F, previous_F, point + 1};
                if (r)
                    previous_F = F, previous_r = r;
            }
            return std::nullopt;
        };
        const std::optional<FBracket> upper = walk(+1.0), lower = walk(-1.0);
        if (!upper && !lower)
            return std::nullopt;
        const FBracket &chosen = !upper || (lower && lower->steps < upper->steps) ? *lower : *upper;
        double lo = chosen.lo, hi = chosen.hi;
        std::optional<double> r_lo = residual(lo, lambda, mode);
        if (!r_lo)
            return std::nullopt;
        for (int halving = 0; halving < 100; ++halving) {
            double mid = (lo + hi) / 2.0;
            std::optional<double> r = residual(mid, lambda, mode);
            if (!r) {
                const double next = std::nextafter(mid, hi);
                r = residual(next, lambda, mode);
                if (!r)
                    return mid;
                mid = next;
            }
            if (std::fabs(*r) < kTolerance || hi - lo < 1e-9)
                return mid;
            if (*r_lo * *r < 0.0)
                hi = mid;
            else
                lo = mid, r_lo = r;
        }
        return (lo + hi) / 2.0;
    }

    // F of one equation at lambda: the damped iteration from F_start, accepted within a factor of 3 of it (an m_alpha
    // near zero or a vanishing driving sum there ends the solve); else the bisection near F_start; else damped
    // iterations from other starts, each checked to be a fixed point. None where all fail.
    std::optional<double> solve(double lambda, Mode mode, double F_start) {
        const DampedOutcome first = damped(lambda, mode, F_start, 0.5);
        if (first.kind == DampedOutcome::m_alpha_near_zero || first.kind == DampedOutcome::degenerate)
            return std::nullopt;
        const double ratio = first.F / F_start;
        if (first.kind == DampedOutcome::value && first.F > 0.0 && std::isfinite(first.F) && ratio > 1.0 / 3.0 &&
            ratio < 3.0)
            return first.F;
        if (const std::optional<double> F = bisection(lambda, mode, F_start))
            return F;
        const double starts[6][2] = {{1.0, 0.5}, {2.0, 0.5}, {0.8, 0.3}, {1.3, 0.2}, {F_start, 0.3}, {F_start, 0.7}};
        for (const auto &start : starts) {
            const DampedOutcome retry = damped(lambda, mode, start[0], start[1]);
            const double F = retry.F;
            if (retry.kind != DampedOutcome::value || !(F > 0.0 && std::isfinite(F)))
                continue;
            const std::optional<double> F_next = step(F, lambda, mode);
            if (F_next && std::fabs(*F_next - F) < std::max(std::fabs(F), 1.0) * kTolerance)
                return F;
        }
        return std::nullopt;
    }

private:
    IntersliceScheme scheme_;
    double floor_;
    std::vector<SliceTerms> loads_;
    std::vector<double> E_, X_, N_;
};

bool usable_value(double F) {
    return std::isfinite(F) && F > 0.02;
}

// Within the 1e-4 (relative above 1) to which two solves of one point agree.
bool same_value(double value, double reference) {
    return std::isfinite(value) &&
           std::fabs(value - reference) <= (std::fabs(reference) > 1.0 ? 1e-4 * std::fabs(reference) : 1e-4);
}

struct Point {
    double fm = kNaN, ff = kNaN;
    double gap() const { return fm - ff; }
    bool usable() const { return usable_value(fm) && usable_value(ff); }
};

// A lambda interval over which G = F_m - F_f changes sign, with the F values at lo to restart from.
struct Bracket {
    double lo, hi, gap_lo, gap_hi, fm_lo, ff_lo;
};

// The lambda search: its phases in the order they run, sharing the seeds of the two F solves (warm starts), the
// lambda = 0 reference, the refusal code (only ever raised) and the closest approach of the two curves.
class Search {
public:
    Search(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh, double kv,
           double tolerance, int steps, bool search_wider, IntersliceScheme scheme, double floor,
           std::vector<GLETracePoint> *trace)
        : slices_(slices), eq_(slices, f, kh, kv, scheme, floor), kh_(kh), kv_(kv), tolerance_(tolerance),
          steps_(steps), wider_(search_wider), trace_(trace) {}

    // The search's phases in turn: a solution, or the refusal of the first phase that refuses.
    GLEOutcome run(double lambda_lo, double lambda_hi) {
        outcome_.solution = phases(lambda_lo, lambda_hi);
        return outcome_;
    }

private:
    std::optional<GLESolution> phases(double lambda_lo, double lambda_hi) {
        if (!reference_phase())
            return std::nullopt;
        const Point S0{seed_.fm, seed_.ff};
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
            raise(GLERefusal::NoEvaluation);
            return refuse(
                "Could not evaluate Fm/Ff anywhere between 0 and the requested lambda boundary on at least one "
                "side; this indicates a more fundamental non-convergence than an extreme-lambda edge case.");
        }
        if (auto root = solve_brackets(walked))
            return *root;
        bracket_attempted_ = false;
        if (auto root = scan_and_solve(lambda_lo, lambda_hi, *at_lo, *at_hi, false))
            return *root;
        if (wider_) {
            for (double e : {0.45, 0.6, 1.0, 1.6, 2.0}) {
                std::optional<Point> left = evaluate(-e);
                std::optional<Point> right = left ? evaluate(e) : std::nullopt;
                if (!right)
                    continue;
                if (auto root = scan_and_solve(-e, e, *left, *right, true))
                    return *root;
            }
        }
        return verdict();
    }

    const std::vector<Slice> &slices_;
    Equations eq_;
    double kh_, kv_, tolerance_;
    int steps_;
    bool wider_;
    std::vector<GLETracePoint> *trace_;
    double F0_ = 1.5;
    Point seed_;
    bool has_reference_ = false;
    double F_ref_ = kNaN;
    GLERefusal code_ = GLERefusal::NoBracket;
    double closest_gap_ = 1e18, closest_lambda_ = kNaN;
    Point closest_;
    double best_gap_ = 1e18, best_lambda_ = kNaN;
    Point best_;
    bool bracket_attempted_ = false;
    double scanned_lo_ = 0.0, scanned_hi_ = 0.0;
    GLEOutcome outcome_;

    void raise(GLERefusal code) { code_ = std::max(code_, code); }

    // Refuses the surface with the code reached, keeping the reason and the closest approach for its sentence.
    std::nullopt_t refuse(const char *reason) {
        outcome_.refusal = code_;
        outcome_.reason = reason;
        outcome_.closest_gap = closest_gap_;
        outcome_.closest_lambda = closest_lambda_;
        outcome_.closest_fm = closest_.fm;
        outcome_.closest_ff = closest_.ff;
        return std::nullopt;
    }
    const char *unless_start_dependent(const char *reason) const {
        return code_ == GLERefusal::StartDependent ? kStartDependent : reason;
    }

    double solve_or_nan(double lambda, Mode mode, double F_start) {
        return eq_.solve(lambda, mode, F_start).value_or(kNaN);
    }

    // F_m and F_f at lambda from the seeds, which then take the new values; none where either solve fails.
    std::optional<Point> evaluate(double lambda) {
        const std::optional<double> fm = eq_.solve(lambda, Mode::moment, seed_.fm);
        const std::optional<double> ff = fm ? eq_.solve(lambda, Mode::force, seed_.ff) : std::nullopt;
        if (!ff)
            return std::nullopt;
        const Point p{*fm, *ff};
        seed_ = p;
        if (trace_)
            trace_->push_back({lambda, p.fm, p.ff, false});
        if (std::isfinite(p.fm) && std::isfinite(p.ff) && p.fm > 0.0 && p.ff > 0.0 &&
            std::fabs(p.gap()) < closest_gap_) {
            closest_gap_ = std::fabs(p.gap());
            closest_lambda_ = lambda;
            closest_ = p;
        }
        return p;
    }

    std::optional<Point> usable(double lambda) {
        const std::optional<Point> p = evaluate(lambda);
        return p && p->usable() ? p : std::nullopt;
    }

    // The sign rules on the sums at lambda = 0: false where they refuse the surface. An m_alpha near zero at the F
    // a solve gave is the engine's own error; it leaves the search.
    bool sign_accepted(double F, Mode mode, const char *what, double scale, bool require_positive_parts) {
        const std::optional<Sides> sides = eq_.sums(F, 0.0, mode, nullptr);
        if (!sides)
            throw_m_alpha_near_zero();
        const std::optional<GLERefusal> refused = sign_refusal(*sides, scale, require_positive_parts);
        if (refused) {
            outcome_.refusal = *refused;
            outcome_.sums = what;
            outcome_.sides = *sides;
            outcome_.scale = scale;
        }
        return !refused;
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
        const int star_side = lambda_star > 0.0 ? 1 : -1;
        for (int d : {1, -1}) {
            for (int k = 1; k <= k_max; ++k) {
                const double lambda = k * d * kStep;
                if (d == star_side && !(std::fabs(lambda) < std::fabs(lambda_star) - 0.025))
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
            int growth = 0;
            for (int k = 1;; ++k) {
                const double lambda = k * d * kStep;
                const std::optional<Point> e = usable(lambda);
                // A jump of a quarter means the walk left the branch it started on.
                if (!e || std::fabs(e->fm - prev.fm) > 0.25 * prev.fm || std::fabs(e->ff - prev.ff) > 0.25 * prev.ff)
                    break;
                if (e->gap() * prev.gap() > 0.0) {
                    growth = std::fabs(e->gap()) <= std::fabs(prev.gap()) ? 0 : growth + 1;
                    if (k + 1 > 40 || growth > 3) {
                        ++parted;
                        break;
                    }
                    prev_lambda = lambda;
                    prev = *e;
                } else {
                    const bool prev_smaller = prev_lambda < lambda;
                    const Point &smaller = prev_smaller ? prev : *e;
                    crossings.push_back({std::min(prev_lambda, lambda), std::max(prev_lambda, lambda),
                                         prev_smaller ? prev.gap() : e->gap(), prev_smaller ? e->gap() : prev.gap(),
                                         smaller.fm, smaller.ff});
                    break;
                }
            }
        }
        if (parted == 2) {
            refuse(unless_start_dependent(
                "No sign change in (Fm - Ff): the two curves part on both sides of lambda = 0."));
            return false;
        }
        std::stable_sort(crossings.begin(), crossings.end(), [](const Bracket &x, const Bracket &y) {
            return std::min(std::fabs(x.lo), std::fabs(x.hi)) < std::min(std::fabs(y.lo), std::fabs(y.hi));
        });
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
            if (e && prev && prev->gap() * e->gap() <= 0.0) {
                // One side 10,000 times the other is a pole through infinity, not a root.
                const double big = std::max(std::fabs(prev->gap()), std::fabs(e->gap()));
                const double small = std::min(std::fabs(prev->gap()), std::fabs(e->gap()));
                if (big / std::max(small, 1e-9) < 10000.0)
                    brackets.push_back({prev_lambda, lambda, prev->gap(), e->gap(), prev->fm, prev->ff});
            }
            prev = e;
            prev_lambda = lambda;
        }
        std::stable_sort(brackets.begin(), brackets.end(), [](const Bracket &x, const Bracket &y) {
            return std::fabs(x.lo + x.hi) < std::fabs(y.lo + y.hi);
        });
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
            bool converged = false;
            for (int step = 0; step < steps_; ++step) {
                const double mid = (lo + hi) / 2.0;
                const std::optional<Point> e = usable(mid);
                if (!e)
                    break;
                last = e;
                last_lambda = mid;
                if (std::fabs(e->gap()) < tolerance_) {
                    converged = true;
                    if (auto root = verify_root(mid, *e))
                        return root;
                    break;
                }
                if (G_lo * e->gap() < 0.0) {
                    hi = mid;
                } else {
                    lo = mid;
                    G_lo = e->gap();
                }
            }
            if (!converged && last && !attempted_before && std::fabs(last->gap()) < best_gap_) {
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
        struct Root {
            double F, min_m_alpha, fm, ff;
        };
        std::vector<Point> starts{{F0_, F0_}, at};
        if (has_reference_)
            starts.insert(starts.end(), {{F_ref_, F_ref_}, {2.0 * F_ref_, 2.0 * F_ref_}, {F_ref_ / 2.0, F_ref_ / 2.0}});
        const bool judge = has_reference_ && std::isfinite(F_ref_) && F_ref_ > 0.0;
        std::vector<Root> found;
        for (const Point &start : starts) {
            if (!(start.fm > 0.0 && std::isfinite(start.fm) && start.ff > 0.0 && std::isfinite(start.ff)))
                continue;
            const double fm = solve_or_nan(lambda, Mode::moment, start.fm);
            const double ff = std::isnan(fm) ? kNaN : solve_or_nan(lambda, Mode::force, start.ff);
            if (std::isnan(ff))
                continue;
            if (trace_)
                trace_->push_back({lambda, fm, ff, true});
            const double F = (fm + ff) / 2.0;
            if (!usable_value(fm) || !usable_value(ff) || !(std::fabs(fm - ff) <= (F > 1.0 ? 0.001 * F : 0.001)))
                continue;
            if (judge && !gle_root_is_admissible(fm, ff, F_ref_)) {
                raise(GLERefusal::Inadmissible);
                continue;
            }
            if (std::none_of(found.begin(), found.end(),
                             [F](const Root &r) { return std::fabs(F - r.F) <= (r.F > 1.0 ? 1e-6 * r.F : 1e-6); })) {
                double smallest = std::numeric_limits<double>::infinity();
                for (const SliceTerms &s : eq_.loads())
                    smallest = std::min(smallest, Equations::m_alpha(s, F));
                found.push_back({F, smallest, fm, ff});
            }
        }
        if (found.empty()) {
            raise(GLERefusal::NoVerifiedRoot);
            return std::nullopt;
        }
        // Prefer the root farthest from an m_alpha pole, then the one nearest the reference.
        const Root *choice = &found.front();
        for (const Root &r : found) {
            if (r.min_m_alpha > choice->min_m_alpha + 1e-9 ||
                (std::fabs(r.min_m_alpha - choice->min_m_alpha) <= 1e-9 && has_reference_ &&
                 std::fabs(r.F - F_ref_) < std::fabs(choice->F - F_ref_)))
                choice = &r;
        }
        if (!walk_arrives(lambda, {choice->fm, choice->ff})) {
            raise(GLERefusal::StartDependent);
            return std::nullopt;
        }
        return GLESolution{choice->F, lambda, has_reference_ && F_ref_ > 0.0 ? (choice->F - F_ref_) / F_ref_ : kNaN};
    }

    // Whether some slice's m_alpha has opposite signs at the two F: its base normal force passes through infinity.
    bool m_alpha_changes_sign(double F_a, double F_b) const {
        return std::any_of(eq_.loads().begin(), eq_.loads().end(), [&](const SliceTerms &s) {
            return Equations::m_alpha(s, F_a) * Equations::m_alpha(s, F_b) < 0.0;
        });
    }

    // Whether one curve runs from F_a at lambda_a to F_b at lambda_b without a jump to another branch: a step
    // that changes F by more than a quarter, or takes some m_alpha through zero, is walked again in two halves
    // from F_a; it is a jump when the halves do not come back to F_b, or when it still jumps after four halvings.
    bool curve_continues(Mode mode, double lambda_a, double F_a, double lambda_b, double F_b, int halvings) {
        if (std::fabs(F_b - F_a) <= 0.25 * std::fabs(F_a) && !m_alpha_changes_sign(F_a, F_b))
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
        Point seed{F0_, F0_};
        double last_lambda[2] = {0.0, 0.0};
        Point last; // the last finite F of each curve
        if (!upward) {
            const Point zero{solve_or_nan(0.0, Mode::moment, F0_), solve_or_nan(0.0, Mode::force, F0_)};
            seed = {std::isfinite(zero.fm) ? zero.fm : F0_, std::isfinite(zero.ff) ? zero.ff : F0_};
            last = zero;
        }
        const auto agrees = [](double value, double reference) {
            return !std::isfinite(reference) || same_value(value, reference);
        };
        for (double lambda : lambdas) {
            const Point p{solve_or_nan(lambda, Mode::moment, seed.fm), solve_or_nan(lambda, Mode::force, seed.ff)};
            const bool moment_jumps = std::isfinite(last.fm) && std::isfinite(p.fm) &&
                                      !curve_continues(Mode::moment, last_lambda[0], last.fm, lambda, p.fm, 4);
            if (moment_jumps || (std::isfinite(last.ff) && std::isfinite(p.ff) &&
                                 !curve_continues(Mode::force, last_lambda[1], last.ff, lambda, p.ff, 4)))
                return false;
            if (lambda == lambda_root && !(agrees(p.fm, root.fm) && agrees(p.ff, root.ff)))
                return false;
            if (std::isfinite(p.fm))
                seed.fm = last.fm = p.fm, last_lambda[0] = lambda;
            if (std::isfinite(p.ff))
                seed.ff = last.ff = p.ff, last_lambda[1] = lambda;
        }
        return true;
    }

    // Phase 6: the last verification, or the refusal that says why there is no root.
    std::optional<GLESolution> verdict() {
        if (!bracket_attempted_)
            return refuse(
                code_ == GLERefusal::NoBracket
                    ? "No sign change in (Fm - Ff) over the searched lambda range."
                    : unless_start_dependent(
                          "No sign change in (Fm - Ff) over the searched lambda range; an earlier attempt "
                          "met a root and refused it, and the reason carried with this refusal is that one."));
        if (best_gap_ >= 1e18)
            return refuse(unless_start_dependent(
                "Every (Fm - Ff) sign change in the lambda range turned out to be a pole rather than a root; no "
                "Spencer/Morgenstern-Price solution exists for this surface."));
        if (auto root = verify_root(best_lambda_, best_))
            return root;
        return refuse(unless_start_dependent(
            "The best (Fm - Ff) bracket did not converge, and re-evaluating Fm and Ff at it from a clean seed does not "
            "reproduce a root: it is an artefact of the warm-started walk, not a solution."));
    }
};

// -1 until a caller chooses; then 0 or 1.
std::atomic<int> chosen_reference{-1};

} // namespace

GLEOutcome reference_GLE_outcome(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                                 double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                                 bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                                 std::vector<GLETracePoint> *trace) {
    Search search(slices, f, kh, kv, tolerance, steps, search_wider, scheme, m_alpha_floor, trace);
    return search.run(lambda_lo, lambda_hi);
}

bool gle_reference_in_use() {
    static const bool from_environment = [] {
        const char *value = std::getenv("TARVELO_GLE_REFERENCE");
        return value && std::strcmp(value, "1") == 0;
    }();
    const int chosen = chosen_reference.load(std::memory_order_relaxed);
    return chosen < 0 ? from_environment : chosen == 1;
}

void use_gle_reference(bool on) {
    chosen_reference.store(on ? 1 : 0, std::memory_order_relaxed);
}

} // namespace slope_stability
