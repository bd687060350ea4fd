// The case run: one analysis of the open case as its search page says, by the road its method and
// slip-surface shape choose. The specified circle and the polyline surface are computed here; the
// circular and block searches are roads of their own.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/geometry.h"
#include "runs/RunLog.h"
#include "runs/RunServices.h"

#include <QScopeGuard>

namespace tarvelo {

namespace {

QString searchMethodName(int method) {
    switch (method) {
    case SearchSettings::GridSearch:
        return AnalysisRuns::tr("Grid Search");
    case SearchSettings::EntryExitSearch:
        return AnalysisRuns::tr("Entry-Exit Search");
    case SearchSettings::BlockSearch:
        return AnalysisRuns::tr("Block Search (non-circular)");
    default:
        return AnalysisRuns::tr("This search method");
    }
}

// The line that says why a surface has no critical F.S.: the methods it is taken from each refused, and the first of
// them says why (which names a section driven against Analysis direction).
QString noCriticalFsLine(const AnalysisRuns::MethodResults &results) {
    QString reason;
    for (const slope_stability::Method method : {slope_stability::Method::morgenstern_price,
                                                 slope_stability::Method::spencer, slope_stability::Method::bishop}) {
        for (const auto &[m, result] : results) {
            if (m == method && result.note && reason.isEmpty())
                reason = QString::fromStdString(*result.note);
        }
    }
    QString text =
        AnalysisRuns::tr("No critical F.S.: Morgenstern-Price, Spencer and Bishop each refused this surface; "
                         "the results table gives every method's reason.");
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    return text;
}

} // namespace

bool AnalysisRuns::settleDirectionForPolyline() {
    const AnalysisSettings &analysis = document_.state().analysis;
    const bool circularSearch = analysis.search.method == SearchSettings::GridSearch ||
                                analysis.search.method == SearchSettings::EntryExitSearch;
    const bool mayEndOnPolyline =
        analysis.search.method == SearchSettings::BlockSearch || (circularSearch && analysis.search.optimize);
    if (!mayEndOnPolyline || !directionIsAutomatic())
        return false;
    document_.edit().analysis.reversed = isDirectionReversed();
    refreshDirectionLine();
    services_.refreshAnalysisPages();
    return true;
}

std::optional<double> AnalysisRuns::runSearchForActiveCaseBody(const QString &caseName, bool append) {
    // A search that may end on a polyline settles the direction before the print is taken: a
    // polyline follows the setting, and a setting changed by the run would void its own result.
    const bool userReversed = userDirectionReversed();
    const bool directionSettled = settleDirectionForPolyline();
    const std::optional<double> fs = runCaseRoad(caseName, append);
    if (!directionSettled)
        return fs;
    if (!fs && document_.state().analysis.slipSurface.shape != SlipSurfaceSettings::Polyline) {
        // Nothing was found or kept: the setting goes back to what the user chose.
        document_.edit().analysis.reversed = userReversed;
        refreshDirectionLine();
        services_.refreshAnalysisPages();
    } else if (statusLine_) {
        statusLine_->setText(statusLine_->text() + QLatin1Char('\n') + directionSettledLine(isDirectionReversed()));
    }
    return fs;
}

std::optional<double> AnalysisRuns::runCaseRoad(const QString &caseName, bool append) {
    // The outermost run takes the print of the inputs and lets it go however it ends; a nested
    // run leaves its caller's print alone.
    const bool ownsPrint = runStartPrint_.empty();
    if (ownsPrint)
        runStartPrint_ = document_.runInputsNow();
    const auto printEnds = qScopeGuard([this, ownsPrint] {
        if (ownsPrint)
            runStartPrint_.clear();
    });

    document_.edit().view.searchAreaShown = true;
    runBlockWarning_.clear();

    const AnalysisSettings &analysis = document_.state().analysis;
    if (analysis.search.method == SearchSettings::BlockSearch) {
        if (blockSearchRoad_)
            return blockSearchRoad_(caseName, append);
        return searchMethodNotReady(caseName, analysis.search.method);
    }
    if (analysis.slipSurface.shape == SlipSurfaceSettings::Polyline)
        return runPolylineRoad(caseName, append);
    if (analysis.search.method == SearchSettings::SpecifiedCircle)
        return runSpecifiedCircleRoad(caseName, append);
    if (circularSearchRoad_)
        return circularSearchRoad_(caseName, append);
    return searchMethodNotReady(caseName, analysis.search.method);
}

std::optional<double> AnalysisRuns::searchMethodNotReady(const QString &caseName, int method) {
    if (statusLine_) {
        statusLine_->setStyleSheet(QStringLiteral("color: #a00;"));
        statusLine_->setText(
            QStringLiteral("%1: %2").arg(caseName, tr("%1 cannot run yet.").arg(searchMethodName(method))));
    }
    return std::nullopt;
}

std::optional<double> AnalysisRuns::runSpecifiedCircleRoad(const QString &caseName, bool append) {
    try {
        const GeometryInputs inputs = computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);

        document_.edit().analysis.trialCircle.shown = true;
        showTrialCircleOnCanvas();

        const AnalysisSettings &analysis = document_.state().analysis;
        const int sliceCount = analysis.sliceCount;
        const TrialCircle circle = analysis.trialCircle;
        const double engineXc = isDirectionReversed() ? -circle.xc : circle.xc;
        const std::vector<slope_stability::Slice> slices = generateSlicesWithExtras(
            *geometry, inputs.reinforcements, inputs.crackLine, engineXc, circle.yc, circle.r, sliceCount);

        RunServices::Refusals refusals;
        const MethodResults results = analyzeAllMethodsExplained(slices, methodOptions(), &refusals);
        services_.populateResultsTable(results, caseName, append, &refusals);
        services_.updateSliceDiagram();

        const CriticalPick pick = pickCriticalFs(results);
        if (canvas_) {
            if (pick.fs)
                canvas_->setCriticalFsLabel(*pick.fs, pick.method);
            else
                canvas_->clearCriticalFsLabel();
        }

        const int openIndex = document_.openCaseIndex();
        if (openIndex >= 0 && openIndex < int(document_.cases().size())) {
            AnalysisCase &entry = document_.editCases()[std::size_t(openIndex)];
            entry.criticalFs = pick.fs;
            entry.centreGridFs.clear();
            entry.criticalFsMethod = pick.method;
            services_.stampCaseResult(openIndex);
        }

        if (statusLine_) {
            QString text =
                specifiedCircleLine(caseName, circle.xc, circle.yc, circle.r, int(slices.size()), sliceCount);
            const QString massLine = specifiedCircleMassLine(*geometry);
            if (!massLine.isEmpty())
                text += QLatin1Char('\n') + massLine;
            // A circle without a critical F.S. is a failed run, and the line says what failed.
            if (!pick.fs)
                text += QLatin1Char('\n') + noCriticalFsLine(results);
            statusLine_->setStyleSheet(pick.fs ? QStringLiteral("color: #060;") : QStringLiteral("color: #a00;"));
            statusLine_->setText(text);
        }
        if (!pick.fs)
            sayAgainstSlope(caseName, true);
        return pick.fs;
    } catch (const slope_stability::TensionCrackError &error) {
        services_.showTensionCrackRefusal(caseName, QString::fromUtf8(error.what()), append);
    } catch (const std::exception &error) {
        reportCaseRunFailure(caseName, error);
    }
    return std::nullopt;
}

std::optional<double> AnalysisRuns::runPolylineRoad(const QString &caseName, bool append) {
    try {
        const GeometryInputs inputs = computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);
        // A missing surface is reported by the calculation itself.
        if (!inputs.slipPolyline || inputs.slipPolyline->size() < 2) {
            const CriticalPick pick = calculatePolylineSurface(inputs, *geometry, append);
            if (!pick.fs)
                sayAgainstSlope(caseName, false);
            return pick.fs;
        }
        // The drawn surface is walked when asked, within no limits of its own.
        slope_stability::SlipSurfaceLimits limits;
        limits.x_left_limit.reset();
        limits.x_right_limit.reset();
        limits.min_area = 0.0;
        limits.min_depth = 0.0;
        QString notes;
        const std::optional<double> optimised = optimizeSurfaceIfAsked(
            *geometry, inputs, *inputs.slipPolyline, inputs.axisX, inputs.axisY, limits, &notes, QString());
        if (optimised)
            document_.pushSnapshotIfChanged(QStringLiteral("Optimize Slip Surface"));
        const bool cancelPressed = keepResultDespiteCancel();
        const CriticalPick pick =
            calculatePolylineSurface(optimised ? computeGeometryInputs() : inputs, *geometry, append);
        if (statusLine_) {
            if (!notes.isEmpty())
                statusLine_->setText(statusLine_->text() + notes);
            if (cancelPressed)
                statusLine_->setStyleSheet(QStringLiteral("color: #a60;"));
        }
        if (!pick.fs)
            sayAgainstSlope(caseName, false);
        return pick.fs;
    } catch (const slope_stability::TensionCrackError &error) {
        services_.showTensionCrackRefusal(caseName, QString::fromUtf8(error.what()), append);
    } catch (const std::exception &error) {
        reportCaseRunFailure(caseName, error);
    }
    return std::nullopt;
}

void AnalysisRuns::reportCaseRunFailure(const QString &caseName, const std::exception &error) {
    if (!statusLine_)
        return;
    statusLine_->setStyleSheet(QStringLiteral("color: #a00;"));
    statusLine_->setText(QStringLiteral("%1: %2").arg(caseName, runFailureText(error)));
}

} // namespace tarvelo
