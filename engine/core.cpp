#include "engine/core.h"

#include <algorithm>
#include <cmath>

namespace slope_stability {

void Slice::fill_b_from_beta() { width = base_length * std::cos(alpha); }

const char* gle_refusal_name(GLERefusal refusal) {
    switch (refusal) {
    case GLERefusal::NoBracket: return "NoBracket";
    case GLERefusal::NoEvaluation: return "NoEvaluation";
    case GLERefusal::NoVerifiedRoot: return "NoVerifiedRoot";
    case GLERefusal::Inadmissible: return "Inadmissible";
    case GLERefusal::NetDriving: return "NetDriving";
    case GLERefusal::Resistance: return "Resistance";
    case GLERefusal::NegligibleDriving: return "NegligibleDriving";
    case GLERefusal::StartDependent: return "StartDependent";
    }
    return "?";
}

double f_constant(double) { return 1.0; }

double f_half_sine(double x) { return std::sin(M_PI * x); }

double f_trapezoidal(double x, double w) {
    if (x < w) return x / w;
    if (x > 1.0 - w) return (1.0 - x) / w;
    return 1.0;
}

double live_load_force_for_slice(const std::vector<LiveLoad>& loads, double x1, double x2) {
    const double lo = std::min(x1, x2);
    const double hi = std::max(x1, x2);
    double total = 0.0;
    for (const LiveLoad& load : loads) {
        const double a = std::min(load.x_start, load.x_end);
        const double b = std::max(load.x_start, load.x_end);
        const double overlap = std::min(b, hi) - std::max(a, lo);
        if (b > a && overlap > 0.0) total += load.q * overlap;
    }
    return total;
}

} // namespace slope_stability
