// The surface optimisation of the window: one attempt of the engine's random vertex walk from one
// starting polyline, the critical surface of a search walked from one start or, for a circle, from
// two, and the optimised polyline made the open case's slip surface. Runs on the window thread; the
// progress dialog of the run keeps its Cancel working through the optimiser's progress reports.
#include "runs/AnalysisRuns.h"
#include "runs/RunInputGuard.h"

#include "document/ProjectDocument.h"
#include "runs/RunLog.h"
#include "runs/RunServices.h"
#include "runs/SurfaceOptimization.h"

#include "engine/geometry_region.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

namespace tarvelo {

namespace {

using XY = AnalysisRuns::XY;

// A surface that cannot be sliced counts as this much mass, so that it never outweighs one that can.
constexpr double unmeasuredMass = -1.0;

std::optional<SurfaceMeasure> measurePolyline(const slope_stability::RegionGeometry &geometry,
                                              const std::vector<XY> &polyline, double ax, double ay,
                                              const std::vector<slope_stability::Reinforcement> &reinforcements,
                                              const slope_stability::AnalysisSliceOptions &options) {
    slope_stability::SlipSurfaceSpec spec;
    spec.circular = false;
    spec.polyline = polyline;
    spec.axis_x = ax;
    spec.axis_y = ay;
    try {
        return measureSlices(slope_stability::generate_analysis_slices(geometry, spec, reinforcements, options).slices);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString describe(const std::optional<SurfaceMeasure> &measure) {
    return measure ? surfaceDescription(measure->mass, measure->deepest) : massNotMeasured();
}

} // namespace

void AnalysisRuns::processRunEvents() {
    processEventsDuringRun(dialogParent_);
}

bool AnalysisRuns::keepResultDespiteCancel() {
    if (!searchProgressDialog_ || !searchProgressDialog_->wasCanceled())
        return false;
    if (!batchRunning_)
        resetSearchProgress();
    return true;
}

AnalysisRuns::OptimizeAttempt AnalysisRuns::optimizeAttempt(const slope_stability::GeometryEngine &geometry,
                                                            const GeometryInputs &inputs, const std::vector<XY> &start,
                                                            double ax, double ay,
                                                            const slope_stability::SlipSurfaceLimits &limits,
                                                            const QString &progressLabel) {
    OptimizeAttempt attempt;
    if (start.size() < 2) {
        attempt.note = optimizationTooFewPointsNote();
        return attempt;
    }

    const AnalysisSettings &analysis = document_.state().analysis;
    const int sliceCount = analysis.sliceCount;
    const slope_stability::OptimizeParams params =
        optimizeParams(analysis.search.optimizeSegments, sliceCount, ax, ay, inputs.reinforcements,
                       currentSliceOptions(inputs.crackLine, sliceCount), limits);
    attempt.segments = params.n_vertices;

    const slope_stability::AnalyzeOptions options = methodOptions();
    const auto record = std::make_shared<StartScreenRecord>();
    const slope_stability::OptimizeScreen screen =
        morgensternPriceScreen(options.kh, options.kv, options.lambda_tolerance, record);

    int lastPercent = -1;
    const slope_stability::OptimizeProgress progress = [this, &lastPercent, &progressLabel](int pass, int passes) {
        if (!searchProgressDialog_)
            return true;
        const int percent = optimizeProgressPercent(pass, passes);
        if (percent != lastPercent) {
            lastPercent = percent;
            showRunProgress(batchCaseLine() + optimizeProgressLabel(progressLabel, pass, passes), percent);
            processRunEvents();
        }
        return !(searchProgressDialog_ && searchProgressDialog_->wasCanceled());
    };

    const auto *region = dynamic_cast<const slope_stability::RegionGeometry *>(&geometry);
    slope_stability::OptimizeResult result;
    try {
        if (!region)
            throw slope_stability::InputRefusal("the surface optimisation needs the section as regions.");
        result = slope_stability::optimize_surface(*region, start, params, screen, progress);
    } catch (const std::exception &e) {
        attempt.note = optimizationErrorNote(QString::fromUtf8(e.what()));
        return attempt;
    }

    if (result.found) {
        attempt.ran = true;
        attempt.startDescription =
            describe(measurePolyline(*region, start, ax, ay, params.reinforcements, params.slice_options));
        if (result.polyline.size() >= 2 && result.start_fs > result.fs) {
            attempt.accepted = true;
            attempt.finalDescription = describe(
                measurePolyline(*region, result.polyline, ax, ay, params.reinforcements, params.slice_options));
        } else {
            attempt.note = optimizationNothingLowerNote();
        }
        attempt.engineResult = std::move(result);
        return attempt;
    }

    const std::optional<SurfaceMeasure> measure =
        measurePolyline(*region, start, ax, ay, params.reinforcements, params.slice_options);
    attempt.startDescription = describe(measure);
    attempt.note =
        startFailureNote(measure, attempt.startDescription, limits, *record, QString::fromStdString(result.reason));
    return attempt;
}

QString AnalysisRuns::optimizeLine(const OptimizeAttempt &attempt, const QString &label) const {
    if (!attempt.engineResult)
        return attempt.note;
    const slope_stability::OptimizeResult &result = *attempt.engineResult;
    return optimizeAttemptLine(label, result.start_fs, attempt.startDescription, result.fs, attempt.finalDescription,
                               result.drop_percent, result.sweeps, result.evaluations);
}

std::optional<double> AnalysisRuns::applyOptimized(const OptimizeAttempt &attempt, double ax, double ay,
                                                   const QString &text, QString *out) {
    if (!attempt.accepted || !attempt.engineResult)
        return std::nullopt;
    const slope_stability::OptimizeResult &result = *attempt.engineResult;
    // Taken before the surface changes: the engine frame is that of the run.
    const bool reversed = isDirectionReversed();

    SlipSurfaceSettings &slip = document_.edit().analysis.slipSurface;
    slip.points.clear();
    slip.points.reserve(result.polyline.size());
    for (const XY &point : result.polyline)
        slip.points.push_back({reversed ? -point.first : point.first, point.second});
    std::stable_sort(slip.points.begin(), slip.points.end(),
                     [](const XYPoint &a, const XYPoint &b) { return a.x < b.x; });
    slip.axisX = reversed ? -ax : ax;
    slip.axisY = ay;
    slip.shape = SlipSurfaceSettings::Polyline;
    // A polyline is analysed in the direction set, a search on a slope that faces one way in the
    // direction it faces: the surface found must go on being analysed the way it was found. The
    // case run has settled this before its print; a search run on its own has not.
    if (reversed != userDirectionReversed())
        document_.edit().analysis.reversed = reversed;
    services_.refreshAnalysisPages();
    services_.updateCanvasFromInputs();

    if (out) {
        *out += text;
        *out += checkThisSurfaceLine(result.folds, result.drop_percent);
    }
    return result.fs;
}

std::optional<double> AnalysisRuns::optimizeSurfaceIfAsked(const slope_stability::GeometryEngine &geometry,
                                                           const GeometryInputs &inputs, const std::vector<XY> &start,
                                                           double ax, double ay,
                                                           const slope_stability::SlipSurfaceLimits &limits,
                                                           QString *out, const QString &label) {
    if (!document_.state().analysis.search.optimize)
        return std::nullopt;
    const OptimizeAttempt attempt =
        optimizeAttempt(geometry, inputs, start, ax, ay, limits, QStringLiteral("Optimizing the surface"));
    if (!attempt.accepted) {
        if (out)
            *out += attempt.note;
        return std::nullopt;
    }
    const QString lineLabel = label.isEmpty() ? searchSurfaceLabel(attempt.segments) : label;
    const QString text = optimizationLine(attempt.engineResult->cancelled, optimizeLine(attempt, lineLabel));
    return applyOptimized(attempt, ax, ay, text, out);
}

AnalysisRuns::CircleOptimization AnalysisRuns::optimizeCriticalCircle(const slope_stability::GeometryEngine &geometry,
                                                                      const GeometryInputs &inputs,
                                                                      const slope_stability::SlipSurfaceLimits &limits,
                                                                      const CriticalPick &circlePick,
                                                                      double screeningFs, bool append) {
    CircleOptimization outcome;
    const AnalysisSettings &analysis = document_.state().analysis;
    if (!analysis.search.optimize)
        return outcome;

    // The circle fields hold the critical circle by now; the engine sees it mirrored.
    const TrialCircle shown = analysis.trialCircle;
    const double xc = isDirectionReversed() ? -shown.xc : shown.xc;
    const double yc = shown.yc;
    const double R = shown.r;
    const int n = std::max(2, analysis.search.optimizeSegments);
    const int sliceCount = analysis.sliceCount;
    const auto *region = dynamic_cast<const slope_stability::RegionGeometry *>(&geometry);

    // The second start runs through the circle's own points; its ends are the first start's too.
    std::vector<XY> ownPoints;
    if (region) {
        try {
            ownPoints = circlePointsPolyline(geometry.generate_slices(xc, yc, R, n), xc, yc, R);
        } catch (const std::exception &) {
            ownPoints.clear();
        }
    }
    if (ownPoints.size() < 2) {
        outcome.runText = optimizationCircleNotSurfaceNote();
        return outcome;
    }

    // The first start encloses the arc. Where a tension crack cuts the crest off, the surface begins
    // at the crack, so the enclosing start does too.
    XY entry = ownPoints.front();
    const XY exit = ownPoints.back();
    if (!inputs.crackLine.empty()) {
        try {
            const std::vector<slope_stability::Slice> cracked =
                generateSlicesWithExtras(geometry, inputs.reinforcements, inputs.crackLine, xc, yc, R, sliceCount);
            if (!cracked.empty()) {
                const double left = xc - cracked.front().weight_arm - cracked.front().width / 2.0;
                if (left > entry.first + 1e-6)
                    entry = {left, lowerArcY(xc, yc, R, left)};
            }
        } catch (const std::exception &) {
            // No crack face on this circle: the start keeps the circle's own entry.
        }
    }
    const std::vector<XY> enclosing = slope_stability::circle_enclosing_polyline(xc, yc, R, entry, exit, n);

    const slope_stability::AnalysisSliceOptions sliceOptions = currentSliceOptions(inputs.crackLine, sliceCount);
    SurfaceMeasure circleMeasure{unmeasuredMass, 0.0};
    try {
        slope_stability::SlipSurfaceSpec spec;
        spec.circular = true;
        spec.xc = xc;
        spec.yc = yc;
        spec.R = R;
        circleMeasure = measureSlices(
            slope_stability::generate_analysis_slices(*region, spec, inputs.reinforcements, sliceOptions).slices);
    } catch (const std::exception &) {
        // Measured as unmeasuredMass: the enclosing start is then only held back when it cannot be sliced either.
    }
    const QString circleText =
        criticalCircleDescription(circlePick.method, circlePick.fs, circleMeasure.mass, circleMeasure.deepest);

    QString reasonA;
    if (enclosing.size() < 2) {
        reasonA = cannotEncloseReason(n);
    } else {
        const std::optional<SurfaceMeasure> measure =
            measurePolyline(*region, enclosing, xc, yc, inputs.reinforcements, sliceOptions);
        const double mass = measure ? measure->mass : unmeasuredMass;
        // The walk only ever lowers the F.S. of what it starts from: a start lighter than the circle
        // would begin below the circle's own mechanism.
        if (mass < 0.999999999 * circleMeasure.mass)
            reasonA = lessMassReason(mass, circleMeasure.mass);
    }

    OptimizeAttempt attemptA;
    if (reasonA.isEmpty()) {
        attemptA = optimizeAttempt(geometry, inputs, enclosing, xc, yc, limits,
                                   QStringLiteral("Optimizing the surface (start 1 of 2: enclosing the circle)"));
        if (!attemptA.accepted)
            reasonA = attemptReason(attemptA.note);
    }
    const OptimizeAttempt attemptB =
        optimizeAttempt(geometry, inputs, ownPoints, xc, yc, limits,
                        QStringLiteral("Optimizing the surface (start 2 of 2: the circle's own points)"));
    // The critical circle is the case's already; a Cancel during the walks keeps it, or what they
    // found below it.
    keepResultDespiteCancel();
    const QString reasonB = attemptB.accepted ? QString() : attemptReason(attemptB.note);

    const QString labelA = enclosingStartLabel(n);
    const QString labelB = ownPointsStartLabel(n);
    const auto finalFs = [](const OptimizeAttempt &attempt) -> std::optional<double> {
        if (attempt.accepted && attempt.engineResult)
            return attempt.engineResult->fs;
        return std::nullopt;
    };
    const int lower = lowerStart(finalFs(attemptA), finalFs(attemptB));
    if (lower == 0) {
        outcome.runText = optimizationNeitherStartNote(circleText, reasonA, reasonB);
        return outcome;
    }
    const OptimizeAttempt &winner = lower == 1 ? attemptA : attemptB;
    const slope_stability::OptimizeResult &won = *winner.engineResult;
    const QString lineA = attemptA.accepted ? optimizeLine(attemptA, labelA) : unusedStartLine(labelA, reasonA);
    const QString lineB = attemptB.accepted ? optimizeLine(attemptB, labelB) : unusedStartLine(labelB, reasonB);
    const QString text = optimizationTwoStartsText(won.cancelled, circleText, lineA, lineB,
                                                   lower == 1 ? labelA : labelB, won.start_fs, won.fs);

    if (!applyOptimized(winner, xc, yc, text, &outcome.runText))
        return outcome;
    outcome.applied = true;
    document_.pushSnapshotIfChanged(QStringLiteral("Search Critical Surface (optimized)"));
    const GeometryInputs optimised = computeGeometryInputs();
    outcome.fs = calculatePolylineSurface(optimised, geometry, append).fs;
    if (statusLine_)
        statusLine_->setText(statusLine_->text() + outcome.runText +
                             gridSearchFirstLine(screeningFs, shown.xc, shown.yc, shown.r));
    return outcome;
}

} // namespace tarvelo
