#pragma once
// The window-free pieces of the surface optimisation: the optimiser's settings as the window
// fills them, the Morgenstern-Price screen that remembers how the starting surface fared, the
// progress text, the measure of a sliced surface, the two starting polylines of a circle, and why
// a starting surface did not run. AnalysisRuns puts them together on the open case.
#include "engine/optimize.h"
#include "engine/reinforcement.h"
#include "engine/search.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

// The optimiser's settings: the vertex count, slices and moment axis of the attempt, the case's
// reinforcement and slice options, and the search's slip limits. The schedule (30 passes, steps
// from 0.08 to 0.002 of the surface's length, 6 tries per vertex) and the seed are fixed so that
// the same input always gives the same surface.
slope_stability::OptimizeParams optimizeParams(int segments, int sliceCount, double axisX, double axisY,
                                               const std::vector<slope_stability::Reinforcement> &reinforcements,
                                               const slope_stability::AnalysisSliceOptions &sliceOptions,
                                               const slope_stability::SlipSurfaceLimits &limits);

// What the screen learnt of the starting surface, which is the first surface it is asked about.
struct StartScreenRecord {
    int calls = 0;
    std::optional<double> startFs;
    QString startRefusal; // why Morgenstern-Price gave the start no F.S.; empty when it did
};

// Morgenstern-Price (half-sine, lambda -0.3 to 0.3 in 60 steps) as the optimiser's screen: the F.S.
// when it is finite, else none. Every call is counted in record, and the first one keeps the
// start's F.S. or the reason it has none.
slope_stability::OptimizeScreen morgensternPriceScreen(double kh, double kv, double lambdaTolerance,
                                                       std::shared_ptr<StartScreenRecord> record);

// The progress dialog's value and label during an optimisation.
int optimizeProgressPercent(int pass, int passes);
QString optimizeProgressLabel(const QString &label, int pass, int passes);

// Sliding mass (sum of width x height) and deepest slice height of a sliced surface; 0 and 0
// without slices.
struct SurfaceMeasure {
    double mass = 0.0;
    double deepest = 0.0;
};
SurfaceMeasure measureSlices(const std::vector<slope_stability::Slice> &slices);

// The circle's own points: the lower arc at the left edge of the first slice and at the right edge
// of every slice (slices cut about the centre, left to right).
std::vector<std::pair<double, double>> circlePointsPolyline(const std::vector<slope_stability::Slice> &slices,
                                                            double xc, double yc, double R);
// The lower arc's height at x; the centre's height where the circle does not reach.
double lowerArcY(double xc, double yc, double R, double x);

// Why the optimiser did not solve the starting surface (a note beginning with a line feed).
// measure is that of the start sliced as the optimiser slices it, none when that slicing threw;
// engineNote is the optimiser's own reason.
QString startFailureNote(const std::optional<SurfaceMeasure> &measure, const QString &startDescription,
                         const slope_stability::SlipSurfaceLimits &limits, const StartScreenRecord &screen,
                         const QString &engineNote);

// The start reported of two optimised starts: 0 neither, 1 the first, 2 the second. Of two
// accepted starts the second wins only with a strictly lower F.S.
int lowerStart(std::optional<double> firstFs, std::optional<double> secondFs);

} // namespace tarvelo
