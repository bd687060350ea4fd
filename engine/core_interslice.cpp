// Interslice forces, line of thrust, the equilibrium sums and the F solvers.
#include "engine/core_interslice.h"
#include "engine/core.h"
#include "engine/core_internal.h"
#include "engine/format.h"
#include "engine/gle_fast.h"
#include "engine/gle_reference.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace slope_stability {

PreparedSlices prepare_slices(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                              double kv) {
    PreparedSlices prepared;
    prepare_slices_into(prepared, slices, f, kh, kv);
    return prepared;
}

void prepare_slices_into(PreparedSlices &prepared, const std::vector<Slice> &slices,
                         const std::function<double(double)> &f, double kh, double kv) {
    using P = PreparedSlices;
    const std::size_t n = slices.size();
    // Every entry is written below: a set prepared again for as many slices clears and fills nothing twice. The
    // entries it had are terms made before, whose trigonometry serves again where the angles are the same.
    const std::size_t made = std::min(prepared.terms.size(), n);
    prepared.terms.resize(n);
    prepared.columns.resize(P::column_count * n);
    prepared.rows.resize(P::column_count * n);
    double total_width = 0.0;
    for (const Slice &s : slices)
        total_width += s.width;
    double *const column = prepared.columns.data();
    // The function is read at each slice's right boundary, never at x = 0. The points go first into the function's
    // column, each replaced by its value below: so the divisions run side by side, not each before its call.
    double *const x_f = column + static_cast<std::size_t>(P::f_right) * n;
    double cumulative = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        cumulative += slices[i].width;
        x_f[i] = total_width > 0.0 ? cumulative / total_width : static_cast<double>(i + 1) / static_cast<double>(n);
    }
    using Plain = double (*)(double);
    const Plain *const plain = f.target<Plain>();
    const Plain pure = plain && *plain == f_half_sine ? f_half_sine : nullptr;
    const std::size_t read = pure && prepared.f_read == pure ? made : 0;
    prepared.f_read = nullptr;
    RepeatedAngles angles;
    double *row = prepared.rows.data();
    for (std::size_t i = 0; i < n; ++i, row += P::column_count) {
        // Into its place, not through a copy: the copy's wide reads of the narrow writes just made would wait for
        // them to reach the cache.
        SliceTerms &t = prepared.terms[i];
        const double point = x_f[i];
        const double f_right = i < read && RepeatedAngles::same_bits(t.f_point, point) ? t.f_right : f(point);
        slice_terms_into(t, slices[i], kh, kv, angles, i < made);
        t.f_right = f_right;
        t.f_point = point;
        // Each value into the slice's row and into its column, written out (a loop over the columns is not unrolled,
        // and its indexing would cost more than the stores).
        const auto put = [&](P::Column c, double value) {
            row[c] = value;
            column[static_cast<std::size_t>(c) * n + i] = value;
        };
        put(P::cos_a, t.cos_a);
        put(P::sin_tan, t.sin_tan);
        put(P::tan_cos, t.tan_cos);
        put(P::sin_a, t.sin_a);
        put(P::vertical, t.vertical);
        put(P::cohesion_pore, t.cohesion_pore);
        put(P::cbu_cos, t.cbu_cos);
        put(P::horizontal, t.horizontal);
        put(P::fos_horizontal, t.fos_horizontal);
        put(P::f_right, t.f_right);
        put(P::c_beta, t.c_beta);
        put(P::u_beta, t.u_beta);
        put(P::tan_phi, t.tan_phi);
        put(P::R, t.R);
        put(P::fos_moment, t.fos_moment);
        put(P::minus_normal_arm, -t.normal_arm);
        put(P::moment_driving, t.moment_driving);
        put(P::minus_fos_horizontal, -t.fos_horizontal);
    }
    prepared.f_read = pure;
    prepared.remembered_count = 0;
    prepared.remembered_next = 0;
    prepared.pairs_ready = false;
    prepared.E.assign(n + 1, 0.0);
    prepared.X.assign(n + 1, 0.0);
    prepared.seeds.assign(n + 1, 0.0);
}

namespace {

// The thread's prepared sets, one per depth of solves begun inside solves.
struct ScratchPool {
    std::vector<std::unique_ptr<PreparedSlices>> sets;
    std::size_t depth = 0;
};

ScratchPool &scratch_pool() {
    thread_local ScratchPool pool;
    return pool;
}

} // namespace

ScratchSlices::ScratchSlices(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                             double kv) {
    ScratchPool &pool = scratch_pool();
    if (pool.depth == pool.sets.size())
        pool.sets.push_back(std::make_unique<PreparedSlices>());
    prepared_ = pool.sets[pool.depth].get();
    ++pool.depth;
    try {
        prepare_slices_into(*prepared_, slices, f, kh, kv);
    } catch (...) {
        --pool.depth;
        throw;
    }
}

ScratchSlices::~ScratchSlices() {
    --scratch_pool().depth;
}

const SliceTerms *slice_trig_for(const std::vector<Slice> &slices) {
    const ScratchPool &pool = scratch_pool();
    if (pool.depth == 0)
        return nullptr;
    const PreparedSlices &set = *pool.sets[pool.depth - 1];
    if (set.terms.size() != slices.size())
        return nullptr;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const SliceTerms &t = set.terms[i];
        if (std::memcmp(&t.alpha, &slices[i].alpha, sizeof t.alpha) != 0 ||
            std::memcmp(&t.phi, &slices[i].phi, sizeof t.phi) != 0)
            return nullptr;
    }
    return set.terms.data();
}

namespace {

// The recursion for one scheme, so that the choice is made once per call and not once per slice; false where some
// m_alpha is near zero (the slices past it left as they were).
template <IntersliceScheme scheme>
bool recursion_for(const PreparedSlices &p, double F, double lambda, const std::vector<double> *seeds,
                   double m_alpha_floor) {
    using P = PreparedSlices;
    const std::size_t n = p.size();
    // Every entry but the left end is written below; the buffers only grow.
    p.E.resize(n + 1);
    p.X.resize(n + 1);
    p.N.resize(n);
    p.E[0] = 0.0;
    p.X[0] = 0.0;
    const double inv_F = 1.0 / F;
    const std::size_t seeded = seeds ? std::min(seeds->size(), n + 1) : 0;
    const auto solvable = [](double M) { return std::fabs(M) > 1e-9; };
    const double *row = p.rows.data();
    for (std::size_t i = 0; i < n; ++i, row += P::column_count) {
        const double m_alpha = floored_m_alpha(row, inv_F, m_alpha_floor);
        if (std::fabs(m_alpha) < kMAlphaNearZero)
            return false;
        const double inv_m = 1.0 / m_alpha;
        const double trial = i + 1 < seeded ? (*seeds)[i + 1] : 0.0;
        const SliceStep<double> step =
            slice_step<scheme>(row, inv_F, lambda * row[P::f_right], inv_m, p.E[i], p.X[i], trial, 1.0, solvable);
        base_normal_force_into(step.free_less_X_left, step.X_right, inv_m, p.N[i]);
        p.E[i + 1] = step.E_right;
        p.X[i + 1] = step.X_right;
    }
    return true;
}

// The recursion, false where some m_alpha is near zero. The seeded scheme without seeds is the zero scheme, as in
// every pass.
bool recursion_done(const PreparedSlices &p, double F, double lambda, IntersliceScheme scheme,
                    const std::vector<double> *seeds, double m_alpha_floor) {
    switch (scheme) {
    case IntersliceScheme::ZeroFarShear:
        return recursion_for<IntersliceScheme::ZeroFarShear>(p, F, lambda, seeds, m_alpha_floor);
    case IntersliceScheme::SeededFarShear:
        if (seeds)
            return recursion_for<IntersliceScheme::SeededFarShear>(p, F, lambda, seeds, m_alpha_floor);
        return recursion_for<IntersliceScheme::ZeroFarShear>(p, F, lambda, seeds, m_alpha_floor);
    case IntersliceScheme::SolvedFarShear:
        return recursion_for<IntersliceScheme::SolvedFarShear>(p, F, lambda, seeds, m_alpha_floor);
    }
    // A value outside the three: no interslice shear at all.
    return recursion_for<static_cast<IntersliceScheme>(-1)>(p, F, lambda, seeds, m_alpha_floor);
}

} // namespace

void interslice_recursion(const PreparedSlices &p, double F, double lambda, IntersliceScheme scheme,
                          const std::vector<double> *seeds, double m_alpha_floor) {
    if (!recursion_done(p, F, lambda, scheme, seeds, m_alpha_floor))
        throw_m_alpha_near_zero();
}

IntersliceForces compute_interslice_forces(const std::vector<Slice> &slices, double F, double lambda,
                                           const std::function<double(double)> &f, double kh, double kv,
                                           IntersliceScheme scheme, const std::vector<double> *seeds,
                                           double m_alpha_floor) {
    const PreparedSlices prepared = prepare_slices(slices, f, kh, kv);
    interslice_recursion(prepared, F, lambda, scheme, seeds, m_alpha_floor);
    return {prepared.E, prepared.X};
}

LineOfThrust line_of_thrust(const std::vector<Slice> &slices, double F, double lambda,
                            const std::function<double(double)> &f, double kh, double kv, double min_fraction,
                            IntersliceScheme scheme, double m_alpha_floor) {
    LineOfThrust result;
    if (slices.empty())
        return result;
    const PreparedSlices p = prepare_slices(slices, f, kh, kv);
    interslice_recursion(p, F, lambda, scheme, nullptr, m_alpha_floor);
    const std::size_t n = p.size();
    result.E = p.E;
    result.arm.assign(n + 1, std::numeric_limits<double>::quiet_NaN());
    double largest = 0.0;
    for (double e : p.E)
        largest = std::max(largest, std::fabs(e));
    double S = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const SliceTerms &t = p.terms[i];
        const double X_left = p.X[i];
        const double X_right = p.X[i + 1];
        const double N = normal_force(t, F, X_left, X_right, m_alpha_floor);
        // The slice's own moment about the centre, driving positive.
        const double own =
            t.moment_driving - N * t.normal_arm - ((N - t.u_beta) * t.tan_phi + t.c_beta) * t.R / F - t.fos_moment / F;
        result.moment_scale += std::fabs(own);
        S += own - t.x_left * X_left + t.x_right * X_right;
        if (i + 1 < n && largest > 0.0 && std::fabs(p.E[i + 1]) >= min_fraction * largest)
            result.arm[i + 1] = S / p.E[i + 1];
    }
    result.closing_moment = S;
    return result;
}

// ---- Equilibrium sums ----

std::optional<Sides> plain_sides(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                                 std::vector<double> *seeds, double m_alpha_floor) {
    if (!recursion_done(p, F, lambda, scheme, seeds, m_alpha_floor))
        return std::nullopt;
    // Only the seeded scheme reads the seeds back; the others would copy them for nothing.
    if (seeds && scheme == IntersliceScheme::SeededFarShear)
        *seeds = p.X;
    Sides sides;
    const double *row = p.rows.data();
    for (std::size_t i = 0; i < p.size(); ++i, row += PreparedSlices::column_count)
        add_slice_sums(row, mode, p.N[i], sides);
    return sides;
}

Sides stored_sides(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                   std::vector<double> *seeds, double m_alpha_floor) {
    const std::optional<Sides> sides = plain_sides(p, F, lambda, mode, scheme, seeds, m_alpha_floor);
    if (!sides)
        throw_m_alpha_near_zero();
    return *sides;
}

DampedOutcome plain_damped(const PreparedSlices &p, double lambda, Mode mode, double F_start, double tolerance,
                           int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor) {
    // The iteration owns the set's seed vector; it lives there to spare an allocation per solve.
    p.seeds.assign(p.size() + 1, 0.0);
    double F = F_start;
    for (int iteration = 0; iteration < max_iterations; ++iteration) {
        const std::optional<Sides> sides = plain_sides(p, F, lambda, mode, scheme, &p.seeds, m_alpha_floor);
        if (!sides)
            return {DampedOutcome::m_alpha_near_zero, F};
        if (std::fabs(sides->driving) < 1e-9)
            return {DampedOutcome::degenerate, F};
        const double F_new = (1.0 - damping) * F + damping * sides->resisting / sides->driving;
        if (std::fabs(F_new - F) < tolerance)
            return {DampedOutcome::value, F_new};
        // A NaN iterate makes every sum after it NaN: no m_alpha near zero, no vanishing driving sum and no
        // settling ever ends it, so it would run to the last iteration and end there unconverged, as it ends here.
        if (std::isnan(F_new))
            return {DampedOutcome::no_convergence, F_new};
        F = F_new;
    }
    return {DampedOutcome::no_convergence, F};
}

[[gnu::noinline]] bool quiet_sides(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                                   std::vector<double> *seeds, double m_alpha_floor, Sides &sides) {
    sides = Sides{};
    if (p.size() == 0)
        return true;
    PassStatus status = PassStatus::ok;
    if (sides_in_lane(p, F, mode, lambda, scheme, seeds, m_alpha_floor, sides, status)) {
        if (status == PassStatus::ok)
            return true;
        if (status == PassStatus::m_alpha_near_zero)
            return false;
    }
    sides = stored_sides(p, F, lambda, mode, scheme, seeds, m_alpha_floor);
    return true;
}

Sides equilibrium_sides(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                        std::vector<double> *seeds, double m_alpha_floor) {
    Sides sides;
    if (!quiet_sides(p, F, lambda, mode, scheme, seeds, m_alpha_floor, sides))
        throw_m_alpha_near_zero();
    return sides;
}

Sides equilibrium_sides(const std::vector<Slice> &slices, double F, double lambda,
                        const std::function<double(double)> &f, Mode mode, double kh, double kv,
                        IntersliceScheme scheme, std::vector<double> *seeds, double m_alpha_floor) {
    return equilibrium_sides(prepare_slices(slices, f, kh, kv), F, lambda, mode, scheme, seeds, m_alpha_floor);
}

void throw_degenerate() {
    throw EvaluationFailure("Degenerate equilibrium denominator.");
}

namespace {

const char *mode_word(Mode mode) {
    return mode == Mode::moment ? "moment" : "force";
}

} // namespace

double F_iteration_step(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                        double m_alpha_floor) {
    const Sides sides = equilibrium_sides(p, F, lambda, mode, scheme, nullptr, m_alpha_floor);
    if (std::fabs(sides.driving) < 1e-9)
        throw_degenerate();
    return sides.resisting / sides.driving;
}

// One step is always taken from no seeds; the seed argument is accepted for the uniform signature only.
double F_iteration_step(const std::vector<Slice> &slices, double F, double lambda,
                        const std::function<double(double)> &f, Mode mode, double kh, double kv,
                        IntersliceScheme scheme, std::vector<double> * /*seeds*/, double m_alpha_floor) {
    return F_iteration_step(prepare_slices(slices, f, kh, kv), F, lambda, mode, scheme, m_alpha_floor);
}

// ---- Bracketing bisection ----

namespace {

// F_iteration_step's value into F_new, or false where it would throw (an m_alpha near zero, a degenerate
// denominator), for callers that discard the failure.
bool quiet_step(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                double m_alpha_floor, double &F_new) {
    Sides sides;
    try {
        if (!quiet_sides(p, F, lambda, mode, scheme, nullptr, m_alpha_floor, sides))
            return false;
    } catch (const EvaluationFailure &) {
        return false;
    }
    if (std::fabs(sides.driving) < 1e-9)
        return false;
    F_new = sides.resisting / sides.driving;
    return true;
}

// r(F) = F_new - F, or nothing where the trial is unusable.
std::optional<double> residual(const PreparedSlices &p, double F, double lambda, Mode mode, IntersliceScheme scheme,
                               double m_alpha_floor) {
    double F_new = 0.0;
    if (!quiet_step(p, F, lambda, mode, scheme, m_alpha_floor, F_new))
        return std::nullopt;
    return plausible_residual(F, F_new);
}

// How solve_F_bisection ends.
enum class BisectionEnd { root, no_sign_change, unverified, bad_endpoint };

// solve_F_bisection with its failures told rather than thrown: F takes the root, or for a bad endpoint the
// endpoint.
BisectionEnd bisection_end(const PreparedSlices &p, double lambda, Mode mode, double tolerance, double F_hint,
                           IntersliceScheme scheme, double m_alpha_floor, bool validate, double &F) {
    const auto r = [&](double trial) { return residual(p, trial, lambda, mode, scheme, m_alpha_floor); };
    FBracket brackets[2];
    const int count = brackets_near(r, F_hint, brackets);
    if (count == 0)
        return BisectionEnd::no_sign_change;
    if (!validate) {
        bool bad_endpoint = false;
        const std::optional<double> root =
            bisect_bracket(r, tolerance, brackets[0].lo, brackets[0].hi, false, bad_endpoint);
        if (bad_endpoint) {
            F = brackets[0].lo;
            return BisectionEnd::bad_endpoint;
        }
        F = *root;
        return BisectionEnd::root;
    }
    for (int k = 0; k < count; ++k) {
        bool bad_endpoint = false;
        if (const std::optional<double> root =
                bisect_bracket(r, tolerance, brackets[k].lo, brackets[k].hi, true, bad_endpoint)) {
            F = *root;
            return BisectionEnd::root;
        }
    }
    return BisectionEnd::unverified;
}

} // namespace

double solve_F_bisection(const PreparedSlices &p, double lambda, Mode mode, double tolerance, double F_hint,
                         IntersliceScheme scheme, double m_alpha_floor, bool validate) {
    double F = 0.0;
    switch (bisection_end(p, lambda, mode, tolerance, F_hint, scheme, m_alpha_floor, validate, F)) {
    case BisectionEnd::root:
        return F;
    case BisectionEnd::no_sign_change:
        throw ComputationFailure("no sign change found near F_hint=" + format_f(F_hint) +
                                 " in either direction; this likely indicates a genuinely degenerate geometry rather "
                                 "than a numerical robustness issue.");
    case BisectionEnd::bad_endpoint:
        throw ComputationFailure("bracket endpoint F=" + format_f(F) +
                                 " has no usable residual: the bracket search returned an endpoint it could not "
                                 "evaluate, which should not happen.");
    case BisectionEnd::unverified:
        break;
    }
    throw UnverifiedBrackets("every (F_new - F) sign change near F_hint=" + format_f(F_hint) +
                             " straddles a pole: no bracket closes on a fixed point.");
}

double solve_F_bisection(const std::vector<Slice> &slices, double lambda, const std::function<double(double)> &f,
                         Mode mode, double kh, double kv, double tolerance, double F_hint, IntersliceScheme scheme,
                         double m_alpha_floor, bool validate) {
    return solve_F_bisection(prepare_slices(slices, f, kh, kv), lambda, mode, tolerance, F_hint, scheme, m_alpha_floor,
                             validate);
}

// ---- Layered solver ----

namespace {

// finish_layered_outcome past a damped outcome it does not take as it stands.
// With plain, its other damped starts are the plain iteration too.
[[gnu::noinline]] LayeredOutcome layered_fallback(const PreparedSlices &p, const DampedOutcome &damped, double lambda,
                                                  Mode mode, double F_start, double tolerance, int max_iterations,
                                                  IntersliceScheme scheme, double m_alpha_floor, bool validate,
                                                  bool plain = false) {
    LayeredOutcome end;
    if (damped.kind == DampedOutcome::m_alpha_near_zero || damped.kind == DampedOutcome::degenerate) {
        end.kind = damped.kind == DampedOutcome::m_alpha_near_zero ? LayeredOutcome::m_alpha_near_zero
                                                                   : LayeredOutcome::degenerate;
        return end;
    }
    // 2. The bracketing bisection, 3. other damped starts; any failure of theirs leaves the next to try.
    bool pole = false;
    const auto bisection = [&]() -> std::optional<double> {
        try {
            double F = 0.0;
            const BisectionEnd bisected =
                bisection_end(p, lambda, mode, tolerance, F_start, scheme, m_alpha_floor, validate, F);
            if (bisected == BisectionEnd::root)
                return F;
            pole = bisected == BisectionEnd::unverified;
        } catch (const ComputationFailure &) {
        }
        return std::nullopt;
    };
    const auto retry = [&](double F, double damping) {
        try {
            if (plain)
                return plain_damped(p, lambda, mode, F, tolerance, max_iterations, damping, scheme, m_alpha_floor);
            return damped_outcome(p, lambda, mode, F, tolerance, max_iterations, damping, scheme, m_alpha_floor);
        } catch (const ComputationFailure &) {
        } catch (const EvaluationFailure &) {
        }
        return DampedOutcome{DampedOutcome::no_convergence, 0.0};
    };
    const auto step = [&](double F) -> std::optional<double> {
        double F_next = 0.0;
        if (quiet_step(p, F, lambda, mode, scheme, m_alpha_floor, F_next))
            return F_next;
        return std::nullopt;
    };
    if (const std::optional<double> F = layered_fallbacks(F_start, tolerance, bisection, retry, step)) {
        end.F = *F;
        return end;
    }
    end.kind = pole ? LayeredOutcome::pole : LayeredOutcome::no_convergence;
    return end;
}

} // namespace

bool damped_taken(const DampedOutcome &damped, double F_start) {
    if (damped.kind == DampedOutcome::value) {
        const double F = damped.F;
        if (F > 0.0 && std::isfinite(F)) {
            // Well inside the bounds the products tell without the division: for a start between 1e-300 and 1e300
            // they are within a rounding of the exact bounds 0.34 and 2.99 times the start, and F / F_start rounds
            // to above 1/3 and below 3 then. Only near the bounds is the quotient taken.
            if (F_start > 1e-300 && F_start < 1e300 && F > F_start * 0.34 && F < F_start * 2.99)
                return true;
            const double ratio = F / F_start;
            if (ratio > 1.0 / 3.0 && ratio < 3.0)
                return true;
        }
    }
    return false;
}

namespace {

// The damped iteration's outcome as the layered solver takes it: an m_alpha near zero and a degenerate denominator
// as they are, any other failure as no convergence.
DampedOutcome layered_start(const PreparedSlices &p, double lambda, Mode mode, double F_start, double tolerance,
                            int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor) {
    DampedOutcome damped;
    try {
        const DampedOutcome outcome =
            damped_outcome(p, lambda, mode, F_start, tolerance, max_iterations, damping, scheme, m_alpha_floor);
        if (outcome.kind == DampedOutcome::m_alpha_near_zero || outcome.kind == DampedOutcome::degenerate)
            return outcome;
        if (outcome.kind == DampedOutcome::value)
            damped.F = outcome.F;
        else
            damped.kind = DampedOutcome::no_convergence;
    } catch (const ComputationFailure &) {
        damped.kind = DampedOutcome::no_convergence;
    }
    return damped;
}

} // namespace

LayeredOutcome finish_layered_outcome(const PreparedSlices &p, const DampedOutcome &damped, double lambda, Mode mode,
                                      double F_start, double tolerance, int max_iterations, IntersliceScheme scheme,
                                      double m_alpha_floor, bool validate) {
    // 1. The damped iteration; a result far from the start is distrusted (it may have run past a pole). The search
    // takes most outcomes here: the rest is a function of its own, so that this test sets up no frame for it.
    if (damped_taken(damped, F_start)) {
        LayeredOutcome taken;
        taken.F = damped.F;
        return taken;
    }
    return layered_fallback(p, damped, lambda, mode, F_start, tolerance, max_iterations, scheme, m_alpha_floor,
                            validate);
}

LayeredOutcome solve_F_layered_outcome(const PreparedSlices &p, double lambda, Mode mode, double F_start,
                                       double tolerance, int max_iterations, double damping, IntersliceScheme scheme,
                                       double m_alpha_floor, bool validate) {
    const DampedOutcome damped =
        layered_start(p, lambda, mode, F_start, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    return finish_layered_outcome(p, damped, lambda, mode, F_start, tolerance, max_iterations, scheme, m_alpha_floor,
                                  validate);
}

LayeredOutcome plain_layered_outcome(const PreparedSlices &p, double lambda, Mode mode, double F_start,
                                     double tolerance, int max_iterations, double damping, IntersliceScheme scheme,
                                     double m_alpha_floor, bool validate) {
    const DampedOutcome damped =
        plain_damped(p, lambda, mode, F_start, tolerance, max_iterations, damping, scheme, m_alpha_floor);
    if (damped_taken(damped, F_start)) {
        LayeredOutcome taken;
        taken.F = damped.F;
        return taken;
    }
    return layered_fallback(p, damped, lambda, mode, F_start, tolerance, max_iterations, scheme, m_alpha_floor,
                            validate, true);
}

double layered_value(const LayeredOutcome &outcome, double lambda, Mode mode, double F_start) {
    switch (outcome.kind) {
    case LayeredOutcome::root:
        return outcome.F;
    case LayeredOutcome::m_alpha_near_zero:
        throw_m_alpha_near_zero();
    case LayeredOutcome::degenerate:
        throw_degenerate();
    case LayeredOutcome::pole:
        throw GLENoSolution(GLERefusal::NoVerifiedRoot,
                            "the force equation's sign changes near F = " + format_f(F_start) +
                                " all straddle an m_alpha pole, and no damped start reaches a fixed point: no root of "
                                "this equation is verified.");
    case LayeredOutcome::no_convergence:
        break;
    }
    throw ComputationFailure(std::string("solve_F_implicit did not converge (mode=") + mode_word(mode) +
                             ", lambda=" + format_f(lambda) +
                             ") even after a bisection fallback and alternate damped-iteration retries.");
}

double finish_layered(const PreparedSlices &p, const DampedOutcome &damped, double lambda, Mode mode, double F_start,
                      double tolerance, int max_iterations, IntersliceScheme scheme, double m_alpha_floor,
                      bool validate) {
    return layered_value(finish_layered_outcome(p, damped, lambda, mode, F_start, tolerance, max_iterations, scheme,
                                                m_alpha_floor, validate),
                         lambda, mode, F_start);
}

double solve_F_layered(const PreparedSlices &p, double lambda, Mode mode, double F_start, double tolerance,
                       int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor,
                       bool validate) {
    return layered_value(solve_F_layered_outcome(p, lambda, mode, F_start, tolerance, max_iterations, damping, scheme,
                                                 m_alpha_floor, validate),
                         lambda, mode, F_start);
}

double solve_F_implicit(const std::vector<Slice> &slices, double lambda, const std::function<double(double)> &f,
                        Mode mode, double kh, double kv, double F_start, double tolerance, int max_iterations,
                        double damping, IntersliceScheme scheme, double m_alpha_floor) {
    require_finite_input(slices, kh, kv, "the F solver");
    return solve_F_layered(prepare_slices(slices, f, kh, kv), lambda, mode, F_start, tolerance, max_iterations, damping,
                           scheme, m_alpha_floor, false);
}

namespace {

// -1 until a caller chooses; then 0 or 1.
std::atomic<int> chosen_reference{-1};

} // namespace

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
