#pragma once
// Engine-private parts of the methods of slices: the sign refusals, the equilibrium sums and the layered
// F solver, and the per-slice terms they share. Not for the window layer.
#include "engine/core.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

// Thrown by the validating bisection when every sign change it found straddles a pole of F_new.
class UnverifiedBrackets : public ComputationFailure {
public:
    explicit UnverifiedBrackets(const std::string &message) : ComputationFailure(message) {}
};

void require_circular(const std::vector<Slice> &slices, const char *method_words);
// A slice's numbers, each with the name a refusal gives it, in the order they are checked.
struct SliceField {
    const char *name;
    double Slice::*member;
};
constexpr std::size_t kSliceFieldCount = 28;
const std::array<SliceField, kSliceFieldCount> &slice_fields();
// The name and value of the slice's first field that is not a finite number; a null name when every one is.
std::pair<const char *, double> non_finite_field(const Slice &slice);
// Refuses, with std::invalid_argument, a slice value or a seismic coefficient that is not a finite number;
// `what` names the method in the sentence.
void require_finite_input(const std::vector<Slice> &slices, double kh, double kv, const char *what);
// fs when it is finite and positive; otherwise a GLENoSolution (NoEvaluation) naming `what`.
double require_usable_fs(double fs, const char *what);
// The sentence of the refusal of a factor of safety fs at which slice `slice` (from 0) of `count`, which carries
// weight, has a non-positive m_alpha, appended to out. Every method whose base normal force divides by m_alpha says it
// alike.
void append_m_alpha_refusal(std::string &out, const char *what, double fs, std::size_t slice, std::size_t count,
                            double m_alpha);
// The first slice that carries weight (W > 0) whose m_alpha = cos alpha + sin alpha tan phi' / fs is not positive,
// with that m_alpha; none when there is no such slice.
std::optional<std::pair<std::size_t, double>> non_positive_m_alpha(const std::vector<Slice> &slices, double fs);
// The net driving force of the slices where it points against the analysis direction: the components along the slice
// bases, toward +x, of the effective vertical loads (weight with kv, surface loads, anchors, less the weight u b of
// the water over each base) and of the horizontal ones (kh W, surface loads, crack water, anchors; standing water's
// thrust balances within its columns); none where the sum is not below -1e-4 of the force scale. sin_a and cos_a,
// where given, hold the sines and cosines of the base angles.
struct ReversedDriving {
    double driving = 0.0;          // the net driving force
    double effective_weight = 0.0; // the sum of the effective vertical loads: not positive where the mass floats
};
std::optional<ReversedDriving> reversed_driving_force(const std::vector<Slice> &slices, double kh, double kv,
                                                      const double *sin_a = nullptr, const double *cos_a = nullptr);
// The sentence of a refusal of a surface driven against the analysis direction, naming the method by `what`; where the
// pore water bears more than the mass's whole weight, the sentence says the soil would rise rather than slide.
void append_reversed_driving(std::string &out, const char *what, const ReversedDriving &reversed);
// The first reason, in this order, why fs is no factor of safety of the mechanism the method assumes on these slices:
// the surface is driven against the analysis direction, fs is not a finite positive number, fs is below
// smallest_usable_fs, or (for a method whose base normal force divides by m_alpha) a slice that carries weight has
// m_alpha <= 0 at fs. Kind none where there is none.
MechanismFault mechanism_fault(const std::vector<Slice> &slices, double fs, double kh, double kv,
                               bool divides_by_m_alpha);
// Throws mechanism_fault's fault, where there is one, as a GLENoSolution naming the method by `what`.
void refuse_without_mechanism(const std::vector<Slice> &slices, double fs, double kh, double kv, const char *what,
                              bool divides_by_m_alpha);
// The refusal the sign rules give the sums (the scale, where positive, sets the floor on the driving sum), if any.
// refuse_on_sign throws it with its sentence naming `what`.
std::optional<GLERefusal> sign_refusal(const Sides &sides, double scale, bool require_positive_parts);
void refuse_on_sign(const Sides &sides, const char *what, double scale, bool require_positive_parts);
// The sentence refuse_on_sign throws with the refusal `code` of the sums, appended to out.
void append_sign_refusal(std::string &out, GLERefusal code, const char *what, const Sides &sides, double scale);
[[noreturn]] void throw_sign_refusal(GLERefusal code, const char *what, const char *tag, const Sides &sides);

struct SliceTerms;

// Sum of abs(W sin alpha): the scale of the force sums.
double force_scale(const std::vector<Slice> &slices);
// The same with the sines from trig, where given: the terms of a set prepared from these very slices.
double force_scale(const std::vector<Slice> &slices, const SliceTerms *trig);
// Sum of abs(W x): the scale of the moment sums.
double moment_scale(const std::vector<Slice> &slices);
bool all_circular(const std::vector<Slice> &slices);

// The F-independent terms of one slice, worked out once per solve: the recursion and the sums run many
// thousand times per search, and recomputing the trigonometry there would dominate their cost.
struct SliceTerms {
    double sin_a = 0.0;
    double cos_a = 0.0;
    double tan_phi = 0.0;
    double vertical = 0.0;       // W (1 + kv) + Q sin omega - T sin theta
    double cohesion_pore = 0.0;  // (c' - u tan phi') beta sin alpha
    double c_beta = 0.0;         // c' beta
    double u_beta = 0.0;         // u beta
    double horizontal = 0.0;     // kh W - Q cos omega + A + P + T cos theta (driving horizontal loads)
    double fos_horizontal = 0.0; // T_F cos theta_F
    double R = 0.0;              // shear arm
    double normal_arm = 0.0;     // f
    double moment_driving = 0.0; // W (1 + kv) x + kh W e + Q d + M_p + A a - T arm
    double fos_moment = 0.0;     // T_F x its arm
    double x_left = 0.0;         // horizontal distance from the moment centre to the left boundary, x + b/2
    double x_right = 0.0;        // the same to the right boundary, x - b/2
    double f_right = 0.0;        // interslice function at the slice's right boundary
    double f_point = 0.0;        // the point f_right was read at, x / total width
    // Products the F iteration reads on every pass, worked out once (the same products, in the same order, as
    // the terms above would give there).
    double sin_tan = 0.0; // sin alpha tan phi' (m_alpha = cos alpha + sin_tan / F)
    double tan_cos = 0.0; // tan phi' cos alpha
    double cbu_cos = 0.0; // (c' beta - u beta tan phi') cos alpha
    // The angles sin_a, cos_a and tan_phi were taken of, so that other sums over the same slices can take them
    // from here (slice_trig_for).
    double alpha = 0.0;
    double phi = 0.0;
};

// The trigonometry of the angles a slice set repeats from one slice to the next (a load's, an anchor's, phi' within
// one soil): each function of each angle is taken again only where the angle differs, bit for bit, from the one
// it was last taken of, which gives the same values as taking it every time.
class RepeatedAngles {
public:
    // sin and cos of a load's angle.
    std::pair<double, double> load(double angle) { return load_.of(angle); }
    // sin and cos of an anchor's angle.
    std::pair<double, double> anchor(double angle) { return anchor_.of(angle); }
    // cos of an anchor's angle with the factor of safety.
    double anchor_fos_cos(double angle) { return anchor_fos_.of(angle).second; }
    double tan_phi(double phi) {
        if (!tan_known_ || !same_bits(phi, tan_of_)) {
            tan_of_ = phi;
            tan_ = std::tan(phi);
            tan_known_ = true;
        }
        return tan_;
    }
    // Whether the two are the same number to the last bit (an angle a function was taken of).
    static bool same_bits(double a, double b) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    }

private:
    struct SinCos {
        bool known = false;
        double angle = 0.0;
        double sin = 0.0;
        double cos = 0.0;
        std::pair<double, double> of(double a) {
            if (!known || !same_bits(a, angle)) {
                angle = a;
                sin = std::sin(a);
                cos = std::cos(a);
                known = true;
            }
            return {sin, cos};
        }
    };
    SinCos load_;
    SinCos anchor_;
    SinCos anchor_fos_;
    bool tan_known_ = false;
    double tan_of_ = 0.0;
    double tan_ = 0.0;
};

SliceTerms slice_terms(const Slice &slice, double kh, double kv);
// slice_terms of the slices of one set in turn, with the trigonometry of their repeated angles in `angles`.
SliceTerms slice_terms(const Slice &slice, double kh, double kv, RepeatedAngles &angles);
// The same into terms, every one but f_right, which is left as it is. In line: the preparation of a set takes it for
// every slice and writes the terms on into its rows and columns. With `made` set, terms holds the terms of some slice
// made here before: its sines, cosines and tangents are taken again only where the angles differ, bit for bit (a set
// prepared again on a thread for the slices it last had, as when one surface is solved by several methods in turn).
inline void slice_terms_into(SliceTerms &t, const Slice &s, double kh, double kv, RepeatedAngles &angles,
                             bool made = false) {
    // Every value first and the terms written last, after every call: the terms could share memory with the slice
    // as far as the compiler knows, and a term written between reads would make it read the slice again.
    const bool same_alpha = made && RepeatedAngles::same_bits(t.alpha, s.alpha);
    const double sin_a = same_alpha ? t.sin_a : std::sin(s.alpha);
    const double cos_a = same_alpha ? t.cos_a : std::cos(s.alpha);
    const double tan_phi = made && RepeatedAngles::same_bits(t.phi, s.phi) ? t.tan_phi : angles.tan_phi(s.phi);
    const auto [load_sin, load_cos] = angles.load(s.load_angle);
    const auto [anchor_sin, anchor_cos] = angles.anchor(s.reinforcement_angle);
    const double anchor_fos_cos = angles.anchor_fos_cos(s.reinforcement_fos_angle);
    const double heavy = s.weight * (1.0 + kv);
    const double vertical = heavy + s.surface_load * load_sin - s.reinforcement_force * anchor_sin;
    const double cohesion_pore = (s.cohesion - s.pore_pressure * tan_phi) * s.base_length * sin_a;
    const double c_beta = s.cohesion * s.base_length;
    const double u_beta = s.pore_pressure * s.base_length;
    const double horizontal = kh * s.weight - s.surface_load * load_cos + s.crack_water_force + s.ponded_thrust +
                              s.reinforcement_force * anchor_cos;
    const double e = s.shear_arm * cos_a - s.normal_arm * sin_a - s.half_height;
    const double moment_driving = heavy * s.weight_arm + kh * s.weight * e + s.surface_load * s.load_arm +
                                  s.ponded_moment + s.crack_water_force * s.crack_water_arm -
                                  s.reinforcement_force * s.reinforcement_arm;
    const double half_width = s.width / 2.0;
    t.alpha = s.alpha;
    t.phi = s.phi;
    t.sin_a = sin_a;
    t.cos_a = cos_a;
    t.tan_phi = tan_phi;
    t.vertical = vertical;
    t.cohesion_pore = cohesion_pore;
    t.c_beta = c_beta;
    t.u_beta = u_beta;
    t.horizontal = horizontal;
    t.fos_horizontal = s.reinforcement_fos_force * anchor_fos_cos;
    t.R = s.shear_arm;
    t.normal_arm = s.normal_arm;
    t.moment_driving = moment_driving;
    t.fos_moment = s.reinforcement_fos_force * s.reinforcement_fos_arm;
    t.x_left = s.weight_arm + half_width;
    t.x_right = s.weight_arm - half_width;
    t.sin_tan = sin_a * tan_phi;
    t.tan_cos = tan_phi * cos_a;
    t.cbu_cos = (c_beta - u_beta * tan_phi) * cos_a;
}

[[noreturn]] void throw_m_alpha_near_zero();

// m_alpha at F (given as 1/F) with the optional floor on its magnitude; throws std::domain_error where it is
// near zero.
inline double m_alpha_at(const SliceTerms &t, double inv_F, double m_alpha_floor) {
    double m_alpha = t.cos_a + t.sin_tan * inv_F;
    if (m_alpha_floor > 0.0 && std::fabs(m_alpha) < m_alpha_floor)
        m_alpha = std::signbit(m_alpha) ? -m_alpha_floor : m_alpha_floor; // +0 counts as positive
    if (std::fabs(m_alpha) < 1e-9)
        throw_m_alpha_near_zero();
    return m_alpha;
}
// Base normal force from prepared terms.
double normal_force(const SliceTerms &t, double F, double X_left, double X_right, double m_alpha_floor);

// A slice set prepared for one interslice function and one (kh, kv), with the scratch buffers of the
// recursion (mutable, so that the solvers can take it by const reference). Belongs to one call on one thread.
struct PreparedSlices {
    std::vector<SliceTerms> terms;
    mutable std::vector<double> E;
    mutable std::vector<double> X;
    mutable std::vector<double> N; // base normal forces of the last recursion
    mutable std::vector<double> seeds;
    // The slice values the F iteration's pass reads, one contiguous column per value (the Column order).
    enum Column {
        cos_a,
        sin_tan,
        tan_cos,
        sin_a,
        vertical,
        cohesion_pore,
        cbu_cos,
        horizontal,
        fos_horizontal,
        f_right,
        c_beta,
        u_beta,
        tan_phi,
        R,
        fos_moment,
        minus_normal_arm,
        moment_driving,
        minus_fos_horizontal,
        column_count
    };
    std::vector<double> columns;
    // The same values slice by slice, each slice's row in the Column order: the passes read a slice's values from one
    // pointer, which leaves the registers to the evaluations.
    std::vector<double> rows;
    // The columns again, each value twice in a row, for the pass that runs the moment and the force equation side
    // by side; the last four hold the moment's value first and the force's second (the Pair order). Only processors
    // without the wide registers take that pass: the first one to take it on a set builds them (pairs_ready).
    enum Pair { pair_moment_R = column_count, pair_moment_add_R, pair_moment_D, pair_moment_add_D, pair_count };
    mutable std::vector<double> pairs;
    mutable bool pairs_ready = false;
    // The outcomes of the damped iterations run on this set, one per equation, lambda and start: the search asks
    // for the same iteration more than once (a walk over lambdas another phase has solved from the same seeds, a
    // scan over points scanned before). An open table whose entries count only in the current generation;
    // remembered_count is 0 until the table is first used after the set was prepared, which begins a generation
    // (numbered across all sets).
    struct Remembered {
        double lambda, F_start, tolerance, damping, m_alpha_floor, F;
        int max_iterations, scheme, mode, kind;
        std::uint64_t generation;
    };
    static constexpr int remembered_capacity = 256; // a power of two
    mutable Remembered remembered[remembered_capacity] = {};
    // Each place's key and generation stirred into one word, looked at first: a probe that misses reads these
    // packed few words instead of an entry's cache line.
    mutable std::uint64_t remembered_tag[remembered_capacity] = {};
    mutable std::uint64_t remembered_generation = 0;
    mutable int remembered_count = 0;
    mutable int remembered_next = 0; // turns the place taken where every place a key may go is in use
    // The engine's own half-sine where the terms' f_right values were read of it (each at its f_point) by the last
    // preparation, which ran to its end; null elsewhere. The function is pure: a set prepared again reads it only
    // at other points.
    double (*f_read)(double) = nullptr;
    // A range of F over which every slice's m_alpha keeps its sign and stays clear of the floor (smooth_floor) by a
    // margin, found in the generation smooth_generation: the damped iterations of one set ask about ranges within.
    mutable double smooth_lo = 0.0;
    mutable double smooth_hi = 0.0;
    mutable double smooth_floor = 0.0;
    mutable std::uint64_t smooth_generation = 0;

    std::size_t size() const { return terms.size(); }
    const double *column(Column c) const { return columns.data() + static_cast<std::size_t>(c) * size(); }
    const double *pair(int c) const { return pairs.data() + static_cast<std::size_t>(c) * 2 * size(); }
};

PreparedSlices prepare_slices(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                              double kv);
// prepare_slices into a set whose buffers are reused.
void prepare_slices_into(PreparedSlices &prepared, const std::vector<Slice> &slices,
                         const std::function<double(double)> &f, double kh, double kv);

// A prepared set borrowed from the thread's own for the length of one solve, so that a solve allocates nothing
// once its thread has solved a set as large. A solve begun inside another (an interslice function that solves)
// borrows the next one.
class ScratchSlices {
public:
    ScratchSlices(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh, double kv);
    ~ScratchSlices();
    ScratchSlices(const ScratchSlices &) = delete;
    ScratchSlices &operator=(const ScratchSlices &) = delete;
    const PreparedSlices &get() const { return *prepared_; }

private:
    PreparedSlices *prepared_;
};

// The terms of the set the innermost solve on this thread prepared, where it prepared them from slices whose base
// angles and phi' are these ones, bit for bit: their sin_a, cos_a and tan_phi are then these slices' own, and a sum
// over the same slices within the solve need not take them again. Null where there is no such set.
const SliceTerms *slice_trig_for(const std::vector<Slice> &slices);

// The interslice recursion into prepared.E, prepared.X and the base normal forces at those shears into
// prepared.N.
void interslice_recursion(const PreparedSlices &prepared, double F, double lambda, IntersliceScheme scheme,
                          const std::vector<double> *seeds, double m_alpha_floor);

Sides equilibrium_sides(const PreparedSlices &prepared, double F, double lambda, Mode mode, IntersliceScheme scheme,
                        std::vector<double> *seeds, double m_alpha_floor);
Sides equilibrium_sides(const std::vector<Slice> &slices, double F, double lambda,
                        const std::function<double(double)> &f, Mode mode, double kh, double kv,
                        IntersliceScheme scheme, std::vector<double> *seeds, double m_alpha_floor);

double F_iteration_step(const PreparedSlices &prepared, double F, double lambda, Mode mode, IntersliceScheme scheme,
                        double m_alpha_floor);
double F_iteration_step(const std::vector<Slice> &slices, double F, double lambda,
                        const std::function<double(double)> &f, Mode mode, double kh, double kv,
                        IntersliceScheme scheme, std::vector<double> *seeds, double m_alpha_floor);

double solve_F_damped(const PreparedSlices &prepared, double lambda, Mode mode, double F_start, double tolerance,
                      int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor);
double solve_F_damped(const std::vector<Slice> &slices, double lambda, const std::function<double(double)> &f,
                      Mode mode, double kh, double kv, double F_start, double tolerance, int max_iterations,
                      double damping, IntersliceScheme scheme, double m_alpha_floor);

double solve_F_bisection(const PreparedSlices &prepared, double lambda, Mode mode, double tolerance, double F_hint,
                         IntersliceScheme scheme, double m_alpha_floor, bool validate);
double solve_F_bisection(const std::vector<Slice> &slices, double lambda, const std::function<double(double)> &f,
                         Mode mode, double kh, double kv, double tolerance, double F_hint, IntersliceScheme scheme,
                         double m_alpha_floor, bool validate);

// How the layered solver ended: a root, or the failure it refuses with.
struct LayeredOutcome {
    enum Kind { root, m_alpha_near_zero, degenerate, pole, no_convergence } kind = root;
    double F = 0.0;
    bool solved() const { return kind == root; }
};

// How the damped iteration of one equation ended: with a value, or with the exception it would throw.
struct DampedOutcome {
    enum Kind { value, m_alpha_near_zero, degenerate, no_convergence } kind = value;
    double F = 0.0;
};

// The layered solver behind solve_F_implicit, from the outcome of its damped iteration; validate asks the bisection
// to refuse brackets that straddle a pole.
LayeredOutcome finish_layered_outcome(const PreparedSlices &prepared, const DampedOutcome &damped, double lambda,
                                      Mode mode, double F_start, double tolerance, int max_iterations,
                                      IntersliceScheme scheme, double m_alpha_floor, bool validate);
// The same with its damped iteration run first.
LayeredOutcome solve_F_layered_outcome(const PreparedSlices &prepared, double lambda, Mode mode, double F_start,
                                       double tolerance, int max_iterations, double damping, IntersliceScheme scheme,
                                       double m_alpha_floor, bool validate);
// The same with every damped iteration, the first and the fallback's other starts, the plain one (plain_damped):
// the layered solver as the reference solver runs it, to the bit.
LayeredOutcome plain_layered_outcome(const PreparedSlices &prepared, double lambda, Mode mode, double F_start,
                                     double tolerance, int max_iterations, double damping, IntersliceScheme scheme,
                                     double m_alpha_floor, bool validate);
// The outcome's F, or its failure thrown with its sentence (a GLENoSolution for a pole, std::domain_error for an
// m_alpha near zero or a degenerate denominator, std::runtime_error for no convergence).
double layered_value(const LayeredOutcome &outcome, double lambda, Mode mode, double F_start);
// The two above with the failure thrown.
double finish_layered(const PreparedSlices &prepared, const DampedOutcome &damped, double lambda, Mode mode,
                      double F_start, double tolerance, int max_iterations, IntersliceScheme scheme,
                      double m_alpha_floor, bool validate);
double solve_F_layered(const PreparedSlices &prepared, double lambda, Mode mode, double F_start, double tolerance,
                       int max_iterations, double damping, IntersliceScheme scheme, double m_alpha_floor,
                       bool validate);

// find_GLE_outcome past its refusals of input: for callers that have checked the slices and seismic coefficients
// with require_finite_input and ask for a lambda range and a step count within the limits.
GLEOutcome search_GLE_outcome(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                              double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                              bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                              std::vector<GLETracePoint> *trace);
// search_GLE_outcome's solution, or its refusal thrown.
GLESolution search_GLE_solution(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                                double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                                bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                                std::vector<GLETracePoint> *trace);

// The Ordinary method's F as the GLE search's first seed: 1.5 when it cannot be had or is implausible.
double ordinary_seed(const std::vector<Slice> &slices, double kh, double kv);
// ordinary_seed of a circular set of slices whose numbers and seismic coefficients are known finite, with the
// sines, cosines and tangents from trig, where given, and the force scale (force_scale) given: the search has them.
double ordinary_seed_checked(const std::vector<Slice> &slices, double kh, double kv, const SliceTerms *trig,
                             double scale);

} // namespace slope_stability
