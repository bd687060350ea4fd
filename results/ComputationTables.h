#pragma once
// The two computation tables an engineer checks a result by: the Simplified Bishop table of the
// trial circle (every slice at the final trial F, with the moment sums whose ratio is F) and the
// GLE table of the surface on screen (the converged Spencer or Morgenstern-Price state, with the
// moment and force factors of safety at lambda*, which must agree), and the text lines printed
// around them. Each call recomputes from the open case's inputs; nothing is stored.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class SlopeCanvas;

namespace slope_stability {
struct AnalyzeOptions;
struct Slice;
} // namespace slope_stability

namespace tarvelo {

class AnalysisRuns;

// ---- Simplified Bishop ----

struct BishopRow {
    int slice = 0; // 1 at the crest
    double width = 0.0;
    double weight = 0.0;        // bare W, kN
    double verticalForce = 0.0; // W (1 + kv) + Q sin(omega) - T sin(theta_T), kN
    double alphaDeg = 0.0;
    double c = 0.0;
    double phiDeg = 0.0;
    double u = 0.0;
    double numerator = 0.0; // (verticalForce - u b) tan(phi) + c b, kN
    double mAlpha = 0.0;    // cos(alpha) + sin(alpha) tan(phi) / F
    double arm = 0.0;       // shear arm R, m
    double resisting = 0.0; // numerator / mAlpha x arm, kN m
    double driving = 0.0;   // the slice's driving moment, kN m
};

struct BishopTable {
    std::vector<BishopRow> rows;
    double sumResisting = 0.0;     // A
    double sumReinforcement = 0.0; // B: F-dependent reinforcement force x its arm
    double sumDriving = 0.0;       // C
    double sumWeight = 0.0;
    double sumSeismic = 0.0;
    double sumSurfaceLoad = 0.0;
    double sumPondedWater = 0.0;
    double sumCrackWater = 0.0;
    double sumFixedReinforcement = 0.0; // 0 or negative
    double fs = 0.0;                    // the converged Bishop F
    bool valid = false;
    QString message; // why there is no table; empty when valid
};

// The table of the trial circle in the case's inputs (mirrored when the analysis runs right to
// left), with its crack, crack-angle rule and reinforcement. Never throws: a polyline surface, a
// circle without slices, Bishop not converging or an error become the message.
BishopTable computeBishopTable(const AnalysisRuns &runs);
// The table of given slices (already cut and loaded).
BishopTable bishopTableOf(const std::vector<slope_stability::Slice> &slices, double kh, double kv);
// "A = ...", "C = ... (breakdown)" and "FS = (A + B) / C = ...".
QStringList bishopTableSummary(const BishopTable &table);
// Names the method of the critical F.S. the canvas shows, when it shows one (canvas may be null).
QString bishopTableTitle(const SlopeCanvas *canvas);

// ---- Spencer / Morgenstern-Price ----

struct GleRow {
    int slice = 0; // 1 at the crest
    double width = 0.0;
    double weight = 0.0; // bare W, kN
    double alphaDeg = 0.0;
    double baseLength = 0.0; // b / cos(alpha), or the slice's own where the base is near vertical
    double c = 0.0;
    double phiDeg = 0.0;
    double u = 0.0;
    double EL = 0.0; // crest side, kN/m
    double ER = 0.0; // toe side
    double XL = 0.0;
    double XR = 0.0;
    double mAlpha = 0.0;
    double N = 0.0;
    double shearMobilised = 0.0; // ((N - u baseLength) tan(phi) + c baseLength) / F
    // Loads on the slice besides its weight and the interslice forces: the water in the tension
    // crack (on the crack face, where E is 0) and the reinforcement as the force sums apply it.
    double crackWaterThrust = 0.0;
    double reinforcement = 0.0;
};

struct GleTable {
    std::vector<GleRow> rows;
    QString method; // "Morgenstern-Price", or "Spencer" when Morgenstern-Price failed
    double fs = 0.0;
    double lambda = 0.0; // lambda*, 0 when the solution has none
    // The F of moment and of force equilibrium at lambda*; NaN when fmFfFailure says why they
    // could not be computed (an equilibrium that was not checked must never read as agreement).
    double fm = 0.0;
    double ff = 0.0;
    QString fmFfFailure;
    bool valid = false;
    QString message; // why there is no table; empty when valid
};

// The converged state of the surface on screen (the trial circle or the polyline). Never throws:
// no slices, no solution or an error become the message.
GleTable computeGleTable(const AnalysisRuns &runs);
// The table of given slices with the solution a solve gave them (method name, F, lambda and
// the interslice function), under the given options.
GleTable gleTableOf(const std::vector<slope_stability::Slice> &slices, const QString &method, double fs, double lambda,
                    const std::function<double(double)> &interslice, const slope_stability::AnalyzeOptions &options);
// "F = ...     lambda* = ...     Fm(lambda*) = ...", and what Fm - Ff should be.
QStringList gleTableHeadLines(const GleTable &table);
// The free-face boundary condition of the first and last slice, with notes where either end
// carries a force; empty without rows.
QStringList gleBoundaryLines(const GleTable &table);

// The largest abs(E) and the largest abs(X) over the rows' both ends; both 0 without rows.
using InterslicesScale = std::pair<double, double>;
InterslicesScale interslicesScale(const std::vector<GleRow> &rows);
// "0", 4 decimals from 0.001 up, else one decimal in exponent notation with a short exponent.
QString smallNumberText(double x);

} // namespace tarvelo
