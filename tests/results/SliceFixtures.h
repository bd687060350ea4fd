#pragma once
// The homogeneous slope of the runs' tests with a trial circle through its crest and toe, and
// what can be loaded onto it (water, a crest load, seismic coefficients, a water-filled crack, an
// anchor), drawn either way round; the engine's own answer on the surface on screen.
#include "../runs/InputTestSupport.h"

#include "document/Reinforcements.h"

#include <algorithm>
#include <cmath>

namespace slicetest {

constexpr double kXc = 25.0, kYc = 40.0;
inline double circleRadius() {
    return std::sqrt(7.0 * 7.0 + 30.0 * 30.0);
}

struct Loading {
    bool water = false;
    bool load = false;
    bool seismic = false;
    bool crack = false;
    bool anchor = false;
    bool polyline = false;
};

// The slope with the chosen loading, every x times s (s = -1: the crest on the right, analysed
// mirrored).
inline void slope(tarvelo::ProjectState &state, double s, const Loading &loading) {
    inputtest::homogeneousSlope(state, s < 0);
    if (loading.water) {
        state.water.mode = tarvelo::PorePressureMode::WaterTable;
        state.water.waterTablePoints = {{-20, 15}, {10, 15}, {30, 9}, {60, 9}};
        for (auto &point : state.water.waterTablePoints)
            point.first *= s;
        std::sort(state.water.waterTablePoints.begin(), state.water.waterTablePoints.end());
    }
    if (loading.load)
        state.liveLoads = {{std::min(s * 3.0, s * 8.0), std::max(s * 3.0, s * 8.0), 15.0}};
    if (loading.seismic)
        state.seismic = {0.12, 0.04};
    if (loading.crack) {
        state.tensionCrack.enabled = true;
        state.tensionCrack.waterFraction = 0.5;
        state.tensionCrack.line = {{s * -20.0, 17.0}, {s * 10.0, 17.0}};
    }
    if (loading.anchor) {
        slope_stability::Reinforcement anchor = tarvelo::newReinforcementElement();
        anchor.x1 = s * 14.0;
        anchor.y1 = 18.0;
        anchor.x2 = s * 4.0;
        anchor.y2 = 8.0;
        anchor.capacity = 60.0;
        state.reinforcements = {anchor};
    }
    state.analysis.trialCircle = {true, s * kXc, kYc, circleRadius()};
    state.analysis.slipSurface.points = {{s * 1.0, 20.0}, {s * 15.0, 9.0}, {s * 33.0, 10.0}};
    if (s < 0)
        std::reverse(state.analysis.slipSurface.points.begin(), state.analysis.slipSurface.points.end());
    state.analysis.slipSurface.axisX = s * 20.0;
    state.analysis.slipSurface.axisY = 35.0;
    state.analysis.slipSurface.shape =
        loading.polyline ? tarvelo::SlipSurfaceSettings::Polyline : tarvelo::SlipSurfaceSettings::Circle;
    // The drawing's direction is the analysis direction.
    state.analysis.search.method = int(tarvelo::SearchSettings::SpecifiedCircle);
    state.analysis.reversed = s < 0;
}

// The slices of the surface on screen, cut as a run cuts them.
inline std::vector<slope_stability::Slice> surfaceSlices(const tarvelo::AnalysisRuns &runs) {
    const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
    const auto geometry = runs.buildGeometry(inputs);
    return runs.currentSurfaceSlices(*geometry, inputs).slices;
}

// The F.S. a run reports for method on the surface on screen.
inline slope_stability::MethodResult runResult(const tarvelo::AnalysisRuns &runs, slope_stability::Method method) {
    for (const auto &[m, result] : slope_stability::analyze_all_methods(surfaceSlices(runs), runs.methodOptions()))
        if (m == method)
            return result;
    return {};
}

} // namespace slicetest
