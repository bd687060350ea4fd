#include "runs/CaseResultDetails.h"

#include "runs/AnalysisRuns.h"
#include "runs/RunLog.h"
#include "runs/StatusSummary.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <memory>

namespace tarvelo {

void recordCaseResultDetails(AnalysisCase &openCase, const QString &statusText) {
    // The warnings are the results table's, set with the rows: the log's own are added to them.
    openCase.slidingMass.reset();
    openCase.deepestSlice.reset();
    openCase.surfaceEnds.reset();
    openCase.fullLog.clear();
    // A case without a result keeps no run log.
    if (!openCase.criticalFs)
        return;
    openCase.fullLog = statusText;
    for (const QString &line : cardWarnings(statusText)) {
        if (!openCase.warnings.contains(line))
            openCase.warnings << line;
    }
    // The log's own sliding-mass line (the last one written, as the summary reads it). The
    // surface ends are not written in the log, so they stay empty here.
    for (const QString &part : statusText.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = runlog::compiled<runlog::summarySlidingMass>().match(part.trimmed());
        if (!m.hasMatch())
            continue;
        bool massOk = false;
        bool depthOk = false;
        const double mass = m.captured(1).toDouble(&massOk);
        const double depth = m.captured(2).toDouble(&depthOk);
        openCase.slidingMass = massOk ? std::optional<double>(mass) : std::nullopt;
        openCase.deepestSlice = depthOk ? std::optional<double>(depth) : std::nullopt;
    }
}

void recordSurfaceDetails(AnalysisCase &openCase, const AnalysisRuns &runs) {
    if (!openCase.criticalFs)
        return;
    openCase.slidingMass.reset();
    openCase.deepestSlice.reset();
    openCase.surfaceEnds.reset();
    try {
        const GeometryInputs inputs = runs.computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = runs.buildGeometry(inputs);
        const AnalysisRuns::CurrentSurface surface = runs.currentSurfaceSlices(*geometry, inputs);
        if (surface.slices.empty())
            return;
        double mass = 0.0;
        double deepest = 0.0;
        for (const slope_stability::Slice &slice : surface.slices) {
            const double height = 2.0 * slice.half_height;
            mass += slice.width * height;
            deepest = std::max(deepest, height);
        }
        if (surface.isPolyline) {
            // The weight arm is the axis x minus the slice's middle, in the engine's x.
            const slope_stability::Slice &first = surface.slices.front();
            const slope_stability::Slice &last = surface.slices.back();
            const double entryX = surface.axisX - first.weight_arm - first.width / 2.0;
            const double exitX = surface.axisX - last.weight_arm + last.width / 2.0;
            const double entryY = AnalysisRuns::surfaceBaseY(surface, entryX);
            const double exitY = AnalysisRuns::surfaceBaseY(surface, exitX);
            const double sign = runs.isDirectionReversed() ? -1.0 : 1.0;
            openCase.surfaceEnds = std::array<double, 4>{sign * entryX, entryY, sign * exitX, exitY};
        }
        openCase.slidingMass = mass;
        openCase.deepestSlice = deepest;
    } catch (const std::exception &) {
        // A section or surface that no longer slices has no details to show.
        openCase.slidingMass.reset();
        openCase.deepestSlice.reset();
        openCase.surfaceEnds.reset();
    }
}

} // namespace tarvelo
