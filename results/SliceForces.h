#pragma once
// The per-slice forces of the surface on screen for the open case (the trial circle, or the
// polyline slip surface), solved by Morgenstern-Price and, when that fails, by Spencer: one row
// per slice for the slice views, the results tabs and the report, and the slice boundaries the
// canvas shades the sliding mass between. Nothing here is stored: each call slices and solves
// the document's inputs as they are now.
#include <QString>

#include <vector>

namespace slope_stability {
struct AnalyzeOptions;
struct Slice;
} // namespace slope_stability

namespace tarvelo {

class AnalysisRuns;

// One slice of the solved surface. Rows run in the engine's order, crest first; for a section
// analysed mirrored that is right to left on screen. slice, EL/XL (crest side) and ER/XR (toe
// side) keep the engine's sense, while the four corners are in window coordinates, "left" being
// the smaller window x.
struct SliceForceData {
    int slice = 0;                // 1 for the slice at the crest
    QString method;               // "Morgenstern-Price", or "Spencer" when Morgenstern-Price failed
    double fs = 0.0;              // F of that solution, the same on every row
    double lambda = 0.0;          // its lambda; NaN when the solution carries none
    double phiDeg = 0.0;          // deg
    double c = 0.0;               // kPa
    double u = 0.0;               // pore pressure at the base, kPa
    double U = 0.0;               // u x base length, kN
    double width = 0.0;           // m
    double midHeight = 0.0;       // ground minus slip surface at the middle, m
    double baseLength = 0.0;      // m
    double baseAngleDeg = 0.0;    // as the engine sees it (not re-signed when mirrored)
    double weight = 0.0;          // W + kv W + Q sin(omega): the soil with the vertical surcharge, kN
    double N = 0.0;               // base normal force, kN
    double normalStress = 0.0;    // N / l, kPa
    double shearResistance = 0.0; // (N - u l) tan(phi) + c l, kN
    double shearResistanceStress = 0.0;
    double shearMobilised = 0.0; // shearResistance / F, kN
    double shearMobilisedStress = 0.0;
    double EL = 0.0; // interslice normal force on the crest side, kN
    double XL = 0.0; // interslice shear force on the crest side, kN
    double ER = 0.0; // the same on the toe side
    double XR = 0.0;
    double khW = 0.0;       // kh x bare weight, kN
    double surcharge = 0.0; // the surface load Q, kN
    double topLeftX = 0.0;
    double topLeftY = 0.0;
    double topRightX = 0.0;
    double topRightY = 0.0;
    double baseLeftX = 0.0;
    double baseLeftY = 0.0;
    double baseRightX = 0.0;
    double baseRightY = 0.0;
    // The other loads the solver puts on the slice, as it applies them at F (kN): the surcharge's
    // horizontal part Q cos(omega), the water in the tension crack, the ponded water's thrust, and
    // the reinforcement (the fixed force whole, the one mobilised with F by its horizontal part
    // over F) with its angle from the horizontal in the engine's frame.
    double surchargeHorizontal = 0.0;
    double crackWaterThrust = 0.0;
    double pondedThrust = 0.0;
    double reinforcement = 0.0;
    double reinforcementAngleDeg = 0.0;
};

// The reinforcement on a slice as the solver's force sums apply it at F: the fixed force whole, the
// one mobilised with F by its horizontal part over F; magnitude (kN) and angle from the horizontal
// (deg, in the engine's frame).
struct AppliedReinforcement {
    double force = 0.0;
    double angleDeg = 0.0;
};
AppliedReinforcement appliedReinforcement(const slope_stability::Slice &slice, double fs);

// What a row's W holds, for the tool tips of the views that show it beside D: the soil with kv W
// and the surcharge's vertical part, while the computation tables' W is the soil alone.
QString sliceWeightToolTip();

// The rows of the surface on screen; empty when it has no slices. Throws what slicing or the
// solve throws (a geometry the engine refuses, a crack that cannot be placed, both methods
// failing).
std::vector<SliceForceData> computeSliceForceData(const AnalysisRuns &runs);
// The same with the method options given instead of the case's own.
std::vector<SliceForceData> computeSliceForceData(const AnalysisRuns &runs,
                                                  const slope_stability::AnalyzeOptions &options);

// The interslice forces of the surface on screen for the slice diagram: one value per slice
// boundary (slice count + 1), boundary i being slice i's crest-side edge, in the engine's order;
// the boundary x values in window coordinates, not sorted so that they stay beside the forces.
// All empty when the surface has no slices; throws as computeSliceForceData.
struct SliceDiagramLists {
    std::vector<double> boundaryX;
    std::vector<double> normalForces; // E
    std::vector<double> shearForces;  // X
};
SliceDiagramLists computeSliceDiagramLists(const AnalysisRuns &runs);

// The slice boundaries of the surface on screen in window x, ascending (slice count + 1 values,
// nothing solved); empty when there are no slices or the surface cannot be sliced.
std::vector<double> reportedSliceBoundaries(const AnalysisRuns &runs);

} // namespace tarvelo
