#pragma once
// Factor of safety against the interslice scale factor lambda on one slice set: the moment and
// force curves of Morgenstern-Price and Spencer as the engine's solver evaluated and walked them,
// and where Bishop and uncorrected Janbu stand at lambda 0; with the sentences that describe them.
#include "engine/core.h"

#include <QString>

#include <limits>
#include <optional>
#include <vector>

namespace tarvelo {

// One method's curves.
struct LambdaCurves {
    QString method; // "Morgenstern-Price" or "Spencer"
    // Every point the solver evaluated while solving, in its order.
    std::vector<slope_stability::GLETracePoint> solverPoints;
    std::optional<double> fs;     // where the moment and force curves cross
    std::optional<double> lambda; // set together with fs
    QString note;                 // why there is no crossing; empty when solved
    // The walked curves, lambda ascending; NaN where the equation has no value.
    std::vector<double> fmLambdas, fmValues;
    std::vector<double> ffLambdas, ffValues;
    // Where the walk towards negative (positive) lambda stopped because it left the solver's
    // points; NaN when it reached its limit or did not run.
    double walkLow = std::numeric_limits<double>::quiet_NaN();
    double walkHigh = std::numeric_limits<double>::quiet_NaN();
};

// Bishop simplified and Janbu simplified at lambda 0.
struct LambdaZero {
    std::optional<double> bishop;
    std::optional<double> janbu; // before the correction factor
    std::optional<double> janbuF0;
    std::optional<double> janbuCorrected; // set together with janbuF0
    bool bishopOnCurve = false;           // only when bishop is set and finite
    bool janbuOnCurve = false;            // only when janbu is set and finite
    QString bishopNote, janbuNote;        // why a value is not drawn
};

// Two records, Morgenstern-Price then Spencer. Solver refusals become notes; an exception from
// the walk leaves the function.
std::vector<LambdaCurves> solveLambdaCurves(const std::vector<slope_stability::Slice> &slices,
                                            const slope_stability::AnalyzeOptions &options);
// Engine errors become notes; ends with lambdaZeroOnCurves.
LambdaZero solveLambdaZero(const std::vector<slope_stability::Slice> &slices,
                           const slope_stability::AnalyzeOptions &options, const std::vector<LambdaCurves> &curves);
// Sets the on-curve flags and, for a value not drawn, its note.
void lambdaZeroOnCurves(LambdaZero &zero, const std::vector<LambdaCurves> &curves);

QString lambdaSummaryLine(const LambdaCurves &curves);
// Empty when there is nothing to say.
QString lambdaZeroLine(const LambdaZero &zero);
// Empty when that point is not drawn.
QString bishopLabel(const LambdaZero &zero);
QString janbuLabel(const LambdaZero &zero);

} // namespace tarvelo
