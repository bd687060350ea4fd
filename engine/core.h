#pragma once
// Slice records, the methods of slices and the general limit equilibrium solver.
// x to the right, y up (m); the mass slides toward +x; moments about one centre;
// angles in radians inside Slice.
#include <functional>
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
    double extra_vertical_force = 0.0;    // V_x, Ordinary method only
    double extra_horizontal_force = 0.0;  // H_x, Ordinary method only

    void fill_b_from_beta();
};

enum class Method { fellenius = 0, bishop = 1, janbu = 2, spencer = 3, morgenstern_price = 4 };

enum class GLERefusal {
    NoBracket = 0,
    NoEvaluation = 1,
    NoVerifiedRoot = 2,
    Inadmissible = 3,
    NetDriving = 4,
    Resistance = 5,
    NegligibleDriving = 6,
    StartDependent = 7,
};

const char* gle_refusal_name(GLERefusal refusal);

struct MethodResult {
    std::string name;
    double fs = 0.0;
    std::optional<double> lambda;
    std::optional<double> janbu_f0;
    std::optional<double> uncorrected_fs;
    std::optional<std::string> note;
    std::optional<GLERefusal> refusal;
};

class GLENoSolution : public std::runtime_error {
public:
    GLENoSolution(GLERefusal code, const std::string& message) : std::runtime_error(message), refusal(code) {}
    GLERefusal refusal;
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

// A vertical surcharge strip on the ground; its ends may come in either order.
struct LiveLoad {
    double x_start = 0.0;
    double x_end = 0.0;
    double q = 0.0; // kPa
};

// Vertical live load on the span x1..x2 of a slice.
double live_load_force_for_slice(const std::vector<LiveLoad>& loads, double x1, double x2);

} // namespace slope_stability
