#pragma once
// What acts on the ground of one case besides soil and water: the live loads and the seismic
// coefficients of a pseudo-static earthquake load.
#include "engine/core.h"

#include <vector>

namespace tarvelo {

// Uniform vertical surcharges on the ground, in table order. A load's ends may come in either
// order: drawing gives start < end, but a typed start may be the larger, and the engine loads the
// same span either way.
using LiveLoads = std::vector<slope_stability::LiveLoad>;

// The horizontal and vertical seismic coefficients, each within -1..1 as its field allows; 0 for
// both is no seismic load.
struct SeismicCoefficients {
    double kh = 0.0;
    double kv = 0.0;
};

} // namespace tarvelo
