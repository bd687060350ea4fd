/*
 * Supplies the steps around a surface optimisation: the engine's settings, a screen that solves
 * each surface it is given, measures and polylines of sliced surfaces, and the choice between two
 * finished starts. The screen writes the outcome of its first surface into a shared
 * StartScreenRecord, which startFailureNote reads afterwards, together with the surface's measure,
 * to word why a start did not run. The other functions work from their arguments alone.
 */
#include "runs/SurfaceOptimization.h"

#include "runs/MethodNames.h"
#include "runs/RunLog.h"

#include "engine/core.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace tarvelo {

slope_stability::OptimizeParams optimizeParams(int segments, int sliceCount, double axisX, double axisY,
                                               const std::vector<slope_stability::Reinforcement> &reinforcements,
                                               const slope_stability::AnalysisSliceOptions &sliceOptions,
                                               const slope_stability::SlipSurfaceLimits &limits) {
    slope_stability::OptimizeParams params;
    params.n_vertices = segments;
    params.n_slices = sliceCount;
    params.axis_x = axisX;
    params.axis_y = axisY;
    params.sweeps = 30;
    params.step_start = 0.08;
    params.step_end = 0.002;
    params.tries_per_vertex = 6;
    params.seed = 20260918;
    params.tolerance = 1e-5;
    params.shape_rules = true;
    params.max_steepness_deg = 75.0;
    params.m_alpha_floor = 0.2;
    params.reinforcements = reinforcements;
    params.slice_options = sliceOptions;
    // A surface that the crack rules cut down by more than this is no longer the surface walked.
    params.max_dropped_fraction = 0.3;
    params.limits = limits;
    return params;
}

slope_stability::OptimizeScreen morgensternPriceScreen(double kh, double kv, double lambdaTolerance,
                                                       std::shared_ptr<StartScreenRecord> record) {
    // The lambda shares ownership of the record, so the caller can read it after the screen is
    // gone. The count has no lock, so calls must not overlap. Each optimisation needs a fresh
    // record: with calls already above 0, its start would not be recorded.
    return [kh, kv, lambdaTolerance, record](const std::vector<slope_stability::Slice> &slices) {
        const bool first = record->calls == 0;
        ++record->calls;
        std::optional<double> fs;
        QString refusal;
        try {
            const slope_stability::GLESolution solution = slope_stability::find_GLE_solution(
                slices, slope_stability::f_half_sine, kh, kv, -0.3, 0.3, lambdaTolerance, 60, true,
                slope_stability::IntersliceScheme::SolvedFarShear, 0.0, nullptr);
            if (std::isfinite(solution.fs))
                fs = solution.fs;
            else
                refusal = QStringLiteral("a factor of safety that is not a number");
        } catch (const slope_stability::GLENoSolution &e) {
            // A refusal with a code keeps its own name; the engine's other failures share one
            // below.
            refusal = refusalDisplayName(e.refusal);
        } catch (const slope_stability::EngineFailure &) {
            // Only the engine's refusals: a fault goes on, through the optimisation, to the run that reports it.
            refusal = QStringLiteral("DidNotConverge");
        }
        if (first) {
            record->startFs = fs;
            record->startRefusal = refusal;
        }
        return fs;
    };
}

int optimizeProgressPercent(int pass, int passes) {
    // Multiplying before dividing keeps the integer result useful: pass 7 of 30 gives 700 / 30 =
    // 23, where 7 / 30 would be 0.
    return passes < 1 ? 0 : pass * 100 / passes;
}

QString optimizeProgressLabel(const QString &label, int pass, int passes) {
    return QStringLiteral("%1...\nPass %2 of %3").arg(label).arg(pass).arg(passes);
}

SurfaceMeasure measureSlices(const std::vector<slope_stability::Slice> &slices) {
    SurfaceMeasure measure;
    for (const slope_stability::Slice &slice : slices) {
        // Slices store half their height: one 2 wide with a half height of 1.5 is 3 high and adds
        // 6 to the mass.
        const double height = 2.0 * slice.half_height;
        measure.mass += slice.width * height;
        measure.deepest = std::max(measure.deepest, height);
    }
    return measure;
}

double lowerArcY(double xc, double yc, double R, double x) {
    // With the centre at (0, 10) and R 5, x = 3 gives d = 25 - 9 = 16 and a height of 10 - 4 = 6.
    // At x = 5 or beyond, d is not above 0 and the height is 10, so no root of a negative number
    // is taken.
    const double d = R * R - (x - xc) * (x - xc);
    return d > 0.0 ? yc - std::sqrt(d) : yc;
}

std::vector<std::pair<double, double>> circlePointsPolyline(const std::vector<slope_stability::Slice> &slices,
                                                            double xc, double yc, double R) {
    std::vector<std::pair<double, double>> polyline;
    if (slices.empty())
        return polyline;
    polyline.reserve(slices.size() + 1);
    // Slices of a circle are cut about its centre: the middle x is the centre's x less the weight arm.
    const auto middleX = [xc](const slope_stability::Slice &slice) { return xc - slice.weight_arm; };
    // Only the first slice gives its left edge; neighbours share the other points, so n slices
    // make n + 1. With xc 10, a weight arm of 4 and a width of 2, the middle is at 6 and the
    // polyline starts at 5.
    const double left = middleX(slices.front()) - slices.front().width / 2.0;
    polyline.emplace_back(left, lowerArcY(xc, yc, R, left));
    for (const slope_stability::Slice &slice : slices) {
        const double right = middleX(slice) + slice.width / 2.0;
        polyline.emplace_back(right, lowerArcY(xc, yc, R, right));
    }
    return polyline;
}

// The reasons are tried in order: a slip limit missed, if the screen was never asked; the engine's
// own checks; the screen's refusal; and last the F.S. the screen found for the start.
QString startFailureNote(const std::optional<SurfaceMeasure> &measure, const QString &startDescription,
                         const slope_stability::SlipSurfaceLimits &limits, const StartScreenRecord &screen,
                         const QString &engineNote) {
    const bool screened = screen.calls > 0;
    if (measure) {
        // A limit of 0 or less is off and cannot be the reason.
        const bool underArea = limits.min_area > 0.0 && measure->mass < limits.min_area;
        const bool underDepth = limits.min_depth > 0.0 && measure->deepest < limits.min_depth;
        if ((underArea || underDepth) && !screened)
            return optimizationUnderLimitsNote(startDescription, limits.min_area, limits.min_depth);
    }
    if (!screened)
        return optimizationFailedChecksNote(engineNote);
    if (!screen.startRefusal.isEmpty())
        return optimizationRefusedNote(screen.startRefusal);
    return optimizationRejectedNote(screen.startFs.value_or(0.0));
}

int lowerStart(std::optional<double> firstFs, std::optional<double> secondFs) {
    // 1.25 against 1.25 gives 1, and 1.25 against 1.24 gives 2.
    if (firstFs && secondFs)
        return *secondFs < *firstFs ? 2 : 1;
    if (firstFs)
        return 1;
    if (secondFs)
        return 2;
    return 0;
}

} // namespace tarvelo
