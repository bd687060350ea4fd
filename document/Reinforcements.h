#pragma once
// The reinforcement elements of a case (anchors and nails, geosynthetic sheets, pile rows) are
// the engine's own records; this says what a new one is.
#include "engine/reinforcement.h"

namespace tarvelo {

// An element as the window adds it: the record's defaults with a direct capacity T of 50 kN/m,
// acting as an anchor whose force is not divided by the factor of safety.
inline slope_stability::Reinforcement newReinforcementElement() {
    slope_stability::Reinforcement element;
    element.capacity = 50.0;
    element.type = slope_stability::reinforcement_anchor;
    element.capacity_mode = slope_stability::capacity_direct;
    element.fos_dependent = false;
    return element;
}

} // namespace tarvelo
