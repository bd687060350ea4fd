#pragma once
// The homogeneous slope many window tests run on: falling to the right, ground at y 15 up to x 15
// and at y 5 from x 30 to 50, one soil of its own values (18 kN/m3, c 10 kPa, phi 30 degrees).
#include "document/ProjectState.h"

namespace fixture {

inline void drawHomogeneousSlope(tarvelo::ProjectState &state) {
    state.points = {{1, 0.0, 0.0}, {2, 50.0, 0.0}, {3, 50.0, 5.0}, {4, 30.0, 5.0}, {5, 15.0, 15.0}, {6, 0.0, 15.0}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 18.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
}

// A circle through the slope's face, with its F.S. by every method.
inline void specifyCircleThroughFace(tarvelo::ProjectState &state) {
    state.analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    state.analysis.trialCircle = {true, 25.0, 25.0, 21.2};
}

} // namespace fixture
