#pragma once
// Slice records, the methods of slices and the general limit equilibrium solver.
// x to the right, y up (m); the mass slides toward +x; moments about one centre;
// angles in radians inside Slice.
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

// One vertical slice of the sliding mass, per metre run. Field order is fixed.
struct Slice {
    double weight = 0.0;                  // W, kN/m
    double alpha = 0.0;                   // base inclination, positive where the base falls toward +x
    double base_length = 0.0;             // beta, m
    double cohesion = 0.0;                // c', kPa
    double phi = 0.0;                     // phi', rad
    double pore_pressure = 0.0;           // u at the middle of the base, kPa
    double shear_arm = 0.0;               // R, m
    double weight_arm = 0.0;              // x: moment-centre x minus slice-middle x, m
    double normal_arm = 0.0;              // f, m (0 on a circle)
    double width = 0.0;                   // b, m
    double half_height = 0.0;             // m
    double surface_load = 0.0;            // Q, kN/m
    double load_angle = 0.0;              // omega, rad from horizontal
    double load_arm = 0.0;                // d, m
    double crack_water_force = 0.0;       // A, kN/m
    double crack_water_arm = 0.0;         // a, m
    double ponded_load = 0.0;             // kN/m, not read by the methods
    double ponded_moment = 0.0;           // M_p, kN m/m
    double ponded_thrust = 0.0;           // P, kN/m toward +x
    double step_water_force = 0.0;        // kN/m, not read by the methods
    double reinforcement_fos_force = 0.0; // T_F, kN/m
    double reinforcement_fos_angle = 0.0; // theta_F, rad
    double reinforcement_fos_arm = 0.0;   // m
    double reinforcement_force = 0.0;     // T, kN/m
    double reinforcement_angle = 0.0;     // theta, rad
    double reinforcement_arm = 0.0;       // m
    bool circular = false;
    double extra_vertical_force = 0.0;   // V_x, Ordinary method only
    double extra_horizontal_force = 0.0; // H_x, Ordinary method only

    void fill_b_from_beta();
};

// The most slices one slip surface is cut into, and the most lambda values one walk or scan of the
// general limit equilibrium solver evaluates. Past it a slip in a count, not a wish for precision, is
// the likely cause, and the work would fill the memory or run for hours.
constexpr int slice_and_walk_limit = 10000;

// Throws std::invalid_argument with a sentence when a surface is to be cut into more than
// slice_and_walk_limit slices (n of 0 or less counts as 1).
void require_slice_count(int n);

enum class Method { fellenius = 0, bishop = 1, janbu = 2, spencer = 3, morgenstern_price = 4 };

enum class GLERefusal {
    NoBracket = 0,
    NoEvaluation = 1,
    NoVerifiedRoot = 2,
    Inadmissible = 3,
    NetDriving = 4,
    Resistance = 5, // the resisting sum is not positive, or so small that F falls below smallest_usable_fs
    NegligibleDriving = 6,
    StartDependent = 7,
};

const char *gle_refusal_name(GLERefusal refusal);

struct MethodResult {
    std::string name;
    double fs = 0.0;
    std::optional<double> lambda;
    std::optional<double> janbu_f0;
    std::optional<double> uncorrected_fs;
    std::optional<std::string> note;
    std::optional<GLERefusal> refusal;
};

// Every failure the engine means to report is an EngineFailure, whose what() is the sentence the user reads: input it
// refuses (InputRefusal), one evaluation that cannot be made (EvaluationFailure), or a computation that ends without
// an answer (ComputationFailure, GLENoSolution among them). Each is also the std exception it always was, so callers
// that catch those keep working. Code that turns failures into refusals catches EngineFailure and no more: anything
// else (std::out_of_range, std::bad_alloc, a fault in the program) is no refusal and goes on to the caller.
class EngineFailure {
public:
    virtual ~EngineFailure() = default;
    virtual const char *what() const noexcept = 0;
};

class InputRefusal : public std::invalid_argument, public EngineFailure {
public:
    explicit InputRefusal(const std::string &message) : std::invalid_argument(message) {}
    const char *what() const noexcept override { return std::invalid_argument::what(); }
};

class EvaluationFailure : public std::domain_error, public EngineFailure {
public:
    explicit EvaluationFailure(const std::string &message) : std::domain_error(message) {}
    const char *what() const noexcept override { return std::domain_error::what(); }
};

class ComputationFailure : public std::runtime_error, public EngineFailure {
public:
    explicit ComputationFailure(const std::string &message) : std::runtime_error(message) {}
    const char *what() const noexcept override { return std::runtime_error::what(); }
};

class GLENoSolution : public ComputationFailure {
public:
    GLENoSolution(GLERefusal code, const std::string &message) : ComputationFailure(message), refusal(code) {}
    GLERefusal refusal;
};

// Why a factor of safety that a method reached on a slice set is no factor of safety of the sliding mechanism the
// method assumes, with the numbers its sentence names. Every method refuses such an F alike (see the methods below).
struct MechanismFault {
    enum class Kind {
        none,
        reversed,   // the net driving force along the slice bases points against the analysis direction
        unusable,   // F is not a finite positive number
        negligible, // F is below smallest_usable_fs
        m_alpha,    // a slice that carries weight has m_alpha <= 0 at F
    };
    Kind kind = Kind::none;
    double fs = 0.0;               // the F refused
    double driving = 0.0;          // reversed: the net driving force
    double effective_weight = 0.0; // reversed: the effective vertical load, not positive where the mass floats
    // m_alpha: the first such slice (from 0), the count of slices and its m_alpha.
    std::size_t slice = 0;
    std::size_t slice_count = 0;
    double m_alpha = 0.0;

    GLERefusal code() const;
    // The sentence of the refusal, naming the method by `what`, appended to out.
    void append_sentence(std::string &out, const char *what) const;
};

enum class IntersliceScheme { ZeroFarShear = 0, SolvedFarShear = 1, SeededFarShear = 2 };

enum class JanbuSoilType { CohesionOnly = 0, CohesionAndFriction = 1, FrictionOnly = 2 };

enum class Mode { moment = 0, force = 1 };

struct AnalyzeOptions {
    double kh = 0.0;
    double kv = 0.0;
    std::function<double(double)> interslice_function; // empty: half-sine
    JanbuSoilType janbu_soil_type = JanbuSoilType::CohesionAndFriction;
    bool janbu_corrected = true;
    IntersliceScheme interslice_scheme = IntersliceScheme::SolvedFarShear;
    double m_alpha_floor = 0.0;
    double lambda_tolerance = 1e-5;
};

struct GLETracePoint {
    double lambda = 0.0;
    double fm = 0.0;
    double ff = 0.0;
    bool reseeded = false;
};

double f_constant(double x);
double f_half_sine(double x);
double f_trapezoidal(double x, double w);

// ---- Per-slice terms and the methods without interslice forces ----

// The two sums of one equilibrium equation; F = resisting / driving.
struct Sides {
    double resisting = 0.0;
    double driving = 0.0;
};

// One slice's terms of Bishop's moment equation (moments about the circle centre, kN m/m).
struct BishopSliceTerms {
    double vertical_force = 0.0;           // W (1 + kv) + Q sin omega - T sin theta
    double numerator = 0.0;                // c' b + (W' - u b) tan phi'
    double m_alpha = 0.0;                  // cos alpha + sin alpha tan phi' / F
    double resisting_moment = 0.0;         // numerator R / m_alpha
    double reinforcement_fos_moment = 0.0; // T_F x its arm
    double weight_moment = 0.0;            // W (1 + kv) x
    double seismic_moment = 0.0;           // kh W e
    double load_moment = 0.0;              // Q d
    double ponded_water_moment = 0.0;      // M_p
    double crack_moment = 0.0;             // A a
    double reinforcement_moment = 0.0;     // -(T x its arm)
    double driving_moment = 0.0;           // sum of the six driving terms above
};

// Base normal force of one slice at a trial F with the interslice shears on its two sides.
// kh is accepted for symmetry with the other terms and not used. Throws std::domain_error
// when m_alpha (after the optional floor on its magnitude) is near zero.
double compute_N(const Slice &slice, double F, double X_left, double X_right, double kh, double kv,
                 double m_alpha_floor);

// (kh W, kv W).
std::pair<double, double> seismic_forces(const Slice &slice, double kh, double kv);

// The smallest factor of safety a method answers with; below it the method refuses the surface with
// GLERefusal::Resistance. The iterations settle to an absolute 1e-6, so an F near that is zero to what
// they can tell: such answers come from surfaces that are no sliding mechanism (a V-shaped polyline, a
// circle whose toe slices turn m_alpha negative), where the sums pass through zero at a spurious root.
// A thousandth keeps a wide margin on both sides: a thousand times that tolerance, and well below the
// lowest factors of safety real slopes give, even those already failing under high pore pressure (a few
// hundredths and up), so no analysis of a real slope is refused.
constexpr double smallest_usable_fs = 1e-3;

// The methods below refuse, with std::invalid_argument, a slice value or a seismic coefficient that is
// not a finite number, and answer with a finite F of at least smallest_usable_fs or a refusal, never an
// F of inf, NaN, 0 or one too small to mean anything. Each refuses too (GLENoSolution, NetDriving) a
// surface whose net driving force along its slice bases points against the analysis direction, and each
// that divides by m_alpha (all but the Ordinary method) an F at which a slice that carries weight has
// m_alpha <= 0: its base normal force has passed through infinity.

// Ordinary method: moment sums divided by the mean radius. Refuses a non-circular set.
Sides fellenius_sides(const std::vector<Slice> &slices, double kh, double kv);
double fellenius_FS(const std::vector<Slice> &slices, double kh, double kv);

BishopSliceTerms bishop_slice_term(const Slice &slice, double kh, double kv, double F);
double bishop_simplified_FS(const std::vector<Slice> &slices, double kh, double kv, double F_start, double tolerance,
                            int max_iterations);
// bishop_simplified_FS for slices as slicing made them (every number finite), given the sine and cosine of
// each slice's base angle and std::tan of its phi' that the slicing worked out: the trial screen of a
// search. The same refusals; F differs from bishop_simplified_FS's by round-off only.
double bishop_screen_FS(const std::vector<Slice> &slices, const double *sin_alpha, const double *cos_alpha,
                        const double *tan_phi, double kh, double kv, double F_start, double tolerance,
                        int max_iterations);

// Why Bishop's iteration gave no factor of safety, with the numbers its sentence names: the sentence is written
// only when it is read, so that a search refuses many circles without building one for each.
struct BishopRefusal {
    enum class Reason { none, sign, unusable, negligible, unsettled, m_alpha, reversed };
    Reason reason = Reason::none;
    GLERefusal code = GLERefusal::NoEvaluation;
    Sides sides;                   // sign: the sums at the F that was refused
    double scale = 0.0;            // sign: the scale of the driving sum
    double fs = 0.0;               // unusable, negligible, m_alpha: the F that came out
    double driving = 0.0;          // reversed: the net driving force along the slice bases
    double effective_weight = 0.0; // reversed: the effective vertical load of the mass
    // m_alpha: the first slice that carries weight whose m_alpha is not positive at fs, and that m_alpha.
    std::size_t slice = 0;
    std::size_t slice_count = 0;
    double m_alpha = 0.0;
    // The message of the GLENoSolution the throwing forms give, appended to `out`.
    void append_sentence(std::string &out) const;
};
// bishop_simplified_FS and bishop_screen_FS handing the GLENoSolution they would throw back in `refusal` instead
// (its reason none when they answer), with NaN for F. Their refusals of unusable input still throw.
double bishop_simplified_FS_or_refusal(const std::vector<Slice> &slices, double kh, double kv, double F_start,
                                       double tolerance, int max_iterations, BishopRefusal &refusal);
double bishop_screen_FS_or_refusal(const std::vector<Slice> &slices, const double *sin_alpha, const double *cos_alpha,
                                   const double *tan_phi, double kh, double kv, double F_start, double tolerance,
                                   int max_iterations, BishopRefusal &refusal);

// Janbu's correction factor f0 = 1 + b1 (d/L - 1.4 (d/L)^2), with L the chord joining the two ends of the
// slip surface and d the largest depth of the surface below that chord; never below 1, as on Janbu's chart.
double janbu_correction_factor(const std::vector<Slice> &slices, JanbuSoilType soil_type);

// ---- Interslice forces and line of thrust ----

// E and X on the n + 1 slice boundaries (entry 0: left face of the first slice).
struct IntersliceForces {
    std::vector<double> E;
    std::vector<double> X;
};

struct LineOfThrust {
    std::vector<double> arm; // moment arm of E about the moment centre; NaN at the ends and where E is small
    std::vector<double> E;
    double closing_moment = 0.0;
    double moment_scale = 0.0;
};

IntersliceForces compute_interslice_forces(const std::vector<Slice> &slices, double F, double lambda,
                                           const std::function<double(double)> &f, double kh, double kv,
                                           IntersliceScheme scheme, const std::vector<double> *seeds,
                                           double m_alpha_floor);

LineOfThrust line_of_thrust(const std::vector<Slice> &slices, double F, double lambda,
                            const std::function<double(double)> &f, double kh, double kv, double min_fraction,
                            IntersliceScheme scheme, double m_alpha_floor);

// ---- F solvers ----

// F satisfying moment or force equilibrium at a fixed lambda: damped fixed point, then a bracketing
// bisection, then alternative damped starts. Throws GLENoSolution or std::runtime_error when none
// works, std::domain_error when the first iteration meets m_alpha near zero.
double solve_F_implicit(const std::vector<Slice> &slices, double lambda, const std::function<double(double)> &f,
                        Mode mode, double kh, double kv, double F_start, double tolerance, int max_iterations,
                        double damping, IntersliceScheme scheme, double m_alpha_floor);

// ---- General limit equilibrium (Spencer, Morgenstern-Price) ----

struct GLESolution {
    double fs = 0.0;
    double lambda = 0.0;
    double shift_from_lambda0 = 0.0; // (F - F_ref) / F_ref; NaN without a lambda = 0 reference
};

struct GLEWalk {
    std::vector<GLETracePoint> points;
    double diverges_at = std::numeric_limits<double>::quiet_NaN();
};

// The lambda at which moment and force equilibrium give one F. Throws GLENoSolution (with its refusal
// code and a sentence ending in the closest approach of the two curves) rather than return a value
// that is not a verified root. trace may be null. Throws std::invalid_argument for a lambda bound that is
// not finite, or a range or bisection step count beyond slice_and_walk_limit.
GLESolution find_GLE_solution(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                              double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                              bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                              std::vector<GLETracePoint> *trace);
// How the search ended: a solution, or a refusal's code with the numbers its sentence is written from (the
// sentence itself only on request, so that a search judging many surfaces writes none).
struct GLEOutcome {
    std::optional<GLESolution> solution;
    GLERefusal refusal = GLERefusal::NoBracket; // without a solution
    // A refusal of the lambda search: its reason and the closest approach of the two curves.
    const char *reason = nullptr;
    double closest_gap = 1e18;
    double closest_lambda = std::numeric_limits<double>::quiet_NaN();
    double closest_fm = std::numeric_limits<double>::quiet_NaN();
    double closest_ff = std::numeric_limits<double>::quiet_NaN();
    // A refusal of the sign rules at lambda = 0: the equation's words, its sums and their scale.
    const char *sums = nullptr;
    Sides sides;
    double scale = 0.0;
    // A root the search reached that is no factor of safety of a sliding mechanism (find_GLE_outcome refuses it).
    MechanismFault mechanism;
    // The sentence find_GLE_solution throws with the refusal; empty with a solution.
    std::string sentence() const;
};
// find_GLE_solution with the refusal handed back rather than thrown. What find_GLE_solution throws for its input it
// throws alike. Both refuse a root that is no factor of safety of a sliding mechanism, as analyze_slope does: one on a
// surface driven against the analysis direction, one below smallest_usable_fs, and one at which a slice that carries
// weight has m_alpha <= 0.
GLEOutcome find_GLE_outcome(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh,
                            double kv, double lambda_lo, double lambda_hi, double tolerance, int steps,
                            bool search_wider, IntersliceScheme scheme, double m_alpha_floor,
                            std::vector<GLETracePoint> *trace);
// The outcome's solution, or its refusal thrown as a GLENoSolution with its sentence.
GLESolution solution_or_throw(const GLEOutcome &outcome);

// Walks F_m and F_f continuously from lambda = 0 toward lambda_end in steps of 0.05. direction is +1 or -1;
// start may be null. Throws std::invalid_argument for a lambda_end that is not finite, or a walk of more
// than slice_and_walk_limit values.
GLEWalk walk_gle_curve(const std::vector<Slice> &slices, const std::function<double(double)> &f, double kh, double kv,
                       int direction, double lambda_end, const std::vector<GLETracePoint> &known,
                       IntersliceScheme scheme, double m_alpha_floor, const GLETracePoint *start);

// A root (mean of fm and ff) is refused when it lies more than 3 from the reference, or more than 25 %
// below it. True when an argument is not finite or the reference is not positive.
bool gle_root_is_admissible(double fm, double ff, double reference);

// ---- Method driver ----

// A result's fs is finite and positive; anything else is refused. Options that are not finite numbers are
// refused with std::invalid_argument.
MethodResult analyze_slope(const std::vector<Slice> &slices, Method method, const AnalyzeOptions &options);
// The same into result, whose strings keep their storage from one call to the next: a caller that solves many
// surfaces into one result allocates nothing once its thread has solved each method. After a throw, what result
// holds is unspecified.
void analyze_slope(const std::vector<Slice> &slices, Method method, const AnalyzeOptions &options,
                   MethodResult &result);
// One row per method in the order of all_methods(); a failed method keeps its place.
std::vector<std::pair<Method, MethodResult>> analyze_all_methods(const std::vector<Slice> &slices,
                                                                 const AnalyzeOptions &options);
const std::vector<Method> &all_methods();
std::string method_to_string(Method method);
Method method_from_string(const std::string &text);

// A vertical surcharge strip on the ground; its ends may come in either order.
struct LiveLoad {
    double x_start = 0.0;
    double x_end = 0.0;
    double q = 0.0; // kPa
};

// Vertical live load on the span x1..x2 of a slice.
double live_load_force_for_slice(const std::vector<LiveLoad> &loads, double x1, double x2);

} // namespace slope_stability
