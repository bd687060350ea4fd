// The block search of non-circular surfaces: its inputs read from the document, the engine's search
// run on the window thread with its own progress, and the critical block surface made the case's
// polyline slip surface.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/block_search.h"
#include "engine/geometry_region.h"
#include "runs/RunLog.h"
#include "runs/RunServices.h"

#include <QBrush>
#include <QColor>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace tarvelo {

namespace {

const QString failed = QStringLiteral("color: #a00;");
const QString cancelledStyle = QStringLiteral("color: #a60;");

int totalRefused(const slope_stability::BlockSearchResult &result) {
    // The same nine counts as the status lines: the GLE codes, then the judged surfaces refused
    // without one.
    return std::accumulate(result.refused_by.begin(), result.refused_by.end(), 0) + result.unsolved +
           result.m_alpha_refused_judged;
}

} // namespace

slope_stability::BlockSearchParams AnalysisRuns::currentBlockSearchParams() const {
    const AnalysisSettings &analysis = document_.state().analysis;
    slope_stability::BlockSearchParams params;
    params.left = analysis.search.blockLeft;
    params.right = analysis.search.blockRight;
    // Typed increments are whole numbers of zero or more; a negative one means a single point.
    for (slope_stability::BlockGrid *grid : {&params.left, &params.right}) {
        grid->nx = std::max(grid->nx, 0);
        grid->ny = std::max(grid->ny, 0);
        grid->n_angle_div = std::max(grid->n_angle_div, 0);
    }
    params.axis_x = analysis.slipSurface.axisX;
    params.axis_y = analysis.slipSurface.axisY;
    return params;
}

QString AnalysisRuns::blockThoroughWarning(const slope_stability::BlockSearchResult &result) {
    if (result.judged_in_order || result.judged <= 0)
        return {};
    const double share = double(totalRefused(result)) / double(result.judged);
    if (!(share > 0.1))
        return {};
    return QStringLiteral("Thorough refused %1% of trials > %2%: this section is hard for the method of slices")
        .arg(QString::number(share * 100.0, 'f', 1), QString::number(10.0, 'f', 0));
}

void AnalysisRuns::noteBlockSearchWarnings(const slope_stability::BlockSearchResult &result) {
    const QString warningText = blockThoroughWarning(result);
    if (!warningText.isEmpty()) {
        const int index = document_.openCaseIndex();
        if (index >= 0 && index < int(document_.cases().size())) {
            document_.editCases()[std::size_t(index)].warnings << warningText;
            document_.notifyChanged(ProjectDocument::Cases);
        }
        if (QTableWidget *table = services_.resultsTable()) {
            // Only the rows of this run: in a run of several cases the rows above are other cases'.
            for (int row = std::max(0, blockRowsFrom_); row < table->rowCount(); ++row) {
                const QTableWidgetItem *method = table->item(row, 1);
                if (!method || !method->text().startsWith(QStringLiteral("Morgenstern-Price")))
                    continue;
                const QTableWidgetItem *old = table->item(row, 3);
                const QString oldText = old ? old->text() : QString();
                auto *cell = new QTableWidgetItem(oldText.isEmpty() ? warningText
                                                                    : oldText + QStringLiteral("  ") + warningText);
                cell->setForeground(QBrush(QColor(170, 102, 0)));
                table->setItem(row, 3, cell);
            }
        }
    }
    runBlockWarning_ = warningText;
    // Setting it refreshes the warnings shown beside the results.
    services_.setBlockSearchWarning(warningText);
}

bool AnalysisRuns::blockEventsDue() {
    const qint64 elapsed = blockEventsClockOverride_     ? blockEventsClockOverride_()
                           : blockEventsClock_.isValid() ? blockEventsClock_.elapsed()
                                                         : 100;
    if (elapsed < 100)
        return false;
    blockEventsClock_.start();
    return true;
}

bool AnalysisRuns::blockSearchProgress(int done, int total, const QString &phaseLabel, int &lastPercent) {
    QProgressDialog *dialog = searchProgressDialog_;
    if (!dialog)
        return true;
    const int percent = total < 1 ? 0 : int((long long)done * 100 / total);
    // Events are also handled between two percent steps, however far apart: a Cancel, or a close
    // of the window, is answered within a fraction of a second.
    const bool eventsDue = blockEventsDue();
    if (percent != lastPercent || eventsDue) {
        if (percent != lastPercent) {
            lastPercent = percent;
            showRunProgress(batchCaseLine() + QStringLiteral("Block search...\n%1 %2/%3")
                                                  .arg(phaseLabel, QString::number(done), QString::number(total)),
                            percent);
        }
        processRunEvents();
        blockEventsClock_.start();
        dialog = searchProgressDialog_;
        if (!dialog)
            return false;
    }
    return !dialog->wasCanceled();
}

bool AnalysisRuns::blockSearchCancelled() {
    QPointer<QProgressDialog> dialog = searchProgressDialog_.data();
    if (!dialog)
        return false;
    if (blockEventsDue()) {
        processRunEvents();
        // The dialog gone with the window: the run ends as the progress report would end it.
        if (!dialog)
            return true;
    }
    return dialog->wasCanceled();
}

std::optional<double> AnalysisRuns::runBlockSearch(const QString &label, bool append) {
    try {
        const GeometryInputs inputs = computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);
        if (!geometry)
            throw std::logic_error("Block search needs region geometry.");

        const bool reversed = isDirectionReversed();
        slope_stability::BlockSearchParams params = currentBlockSearchParams();
        if (reversed)
            params = slope_stability::mirror_block_params(params);

        const ProjectState &state = document_.state();
        const int sliceCount = state.analysis.sliceCount;
        params.auto_axis = state.analysis.slipSurface.axisAuto;
        params.n_slices = sliceCount;
        params.reinforcements = inputs.reinforcements;
        params.slice_options = currentSliceOptions(inputs.crackLine, sliceCount);
        params.max_dropped_fraction = 0.3;
        params.judge_in_order = !state.analysis.search.thorough;

        // The screen and the judge run on the engine's workers: they hold copies only.
        const double kh = state.seismic.kh;
        const double kv = state.seismic.kv;
        const double lambdaTolerance = state.settings.gleLambdaTol;
        const slope_stability::BlockScreen screen = [kh, kv](const std::vector<slope_stability::Slice> &slices) {
            return slope_stability::screen_with_janbu(slices, kh, kv);
        };
        const slope_stability::BlockJudge judge = [kh, kv,
                                                   lambdaTolerance](const std::vector<slope_stability::Slice> &slices) {
            return slope_stability::judge_with_gle(slices, slope_stability::Method::morgenstern_price, kh, kv,
                                                   lambdaTolerance);
        };
        QString phaseLabel = QStringLiteral("Block search");
        int lastPercent = -1;
        const slope_stability::BlockPhaseCallback phase = [&phaseLabel,
                                                           &lastPercent](slope_stability::BlockSearchPhase which) {
            phaseLabel = which == slope_stability::BlockSearchPhase::screening
                             ? QStringLiteral("Screening with Janbu")
                             : QStringLiteral("Solving Morgenstern-Price");
            lastPercent = -1;
        };
        const slope_stability::BlockProgress progress = [this, &phaseLabel, &lastPercent](int done, int total) {
            return blockSearchProgress(done, total, phaseLabel, lastPercent);
        };

        // Forming the candidates reports no progress and can take seconds: the cancel query handles the events
        // then, and a Cancel is seen in every phase.
        const slope_stability::CancelQuery cancel = [this] { return blockSearchCancelled(); };
        const slope_stability::BlockSearchResult result =
            slope_stability::block_search(*geometry, params, screen, judge, progress, phase, cancel);

        if (!result.found && result.cancelled) {
            setStatus(cancelledStyle, QStringLiteral("%1: the block search was cancelled before it solved any surface; "
                                                     "nothing changed.")
                                          .arg(label));
            return std::nullopt;
        }
        if (!result.found) {
            setStatus(failed,
                      QStringLiteral("%1: the block search found no admissible surface (%2 of %3 combinations "
                                     "formed one). Check that both grids lie inside the slope and the angles "
                                     "point back to the ground.")
                          .arg(label, QString::number(result.admissible), QString::number(result.combinations)));
            return std::nullopt;
        }

        SlipSurfaceSettings &slip = document_.edit().analysis.slipSurface;
        slip.points.clear();
        for (const auto &[x, y] : result.polyline)
            slip.points.push_back({reversed ? -x : x, y});
        std::sort(slip.points.begin(), slip.points.end(), [](const XYPoint &a, const XYPoint &b) { return a.x < b.x; });
        slip.axisX = reversed ? -result.axis_x : result.axis_x;
        slip.axisY = result.axis_y;
        slip.shape = SlipSurfaceSettings::Polyline;
        // A polyline is analysed in the set direction, not by the way the slope faces: the surface
        // found keeps the direction it was searched in, or it would be solved on the other side. The
        // case run has settled this before its print (the same value then); a search run on its own
        // has not.
        document_.edit().analysis.reversed = reversed;
        refreshDirectionLine();
        services_.refreshAnalysisPages();
        services_.updateCanvasFromInputs();

        // The found surface walked by the optimiser when asked; a Cancel already pressed stops
        // the walk on its start, so the block surface stays. No limits apply: the grids are the
        // search's only bounds.
        slope_stability::SlipSurfaceLimits limits;
        limits.x_left_limit.reset();
        limits.x_right_limit.reset();
        limits.min_area = 0.0;
        limits.min_depth = 0.0;
        QString optimiseText;
        const bool optimised = optimizeSurfaceIfAsked(*geometry, inputs, result.polyline, result.axis_x, result.axis_y,
                                                      limits, &optimiseText, QString())
                                   .has_value();
        // The search and the walk together are one step, undone at once.
        document_.pushSnapshotIfChanged(QStringLiteral("Search Critical Surface (Block)"));
        const bool cancelPressed = keepResultDespiteCancel();

        const GeometryInputs solved = computeGeometryInputs();
        if (QTableWidget *table = services_.resultsTable())
            blockRowsFrom_ = append ? table->rowCount() : 0;
        const CriticalPick pick = calculatePolylineSurface(solved, *geometry, append);

        const QString wedges = blockWedgeAnglesAsDrawn(result, reversed);
        const int index = document_.openCaseIndex();
        const bool caseOpen = index >= 0 && index < int(document_.cases().size());
        QString choice;
        if (caseOpen)
            choice = blockChoiceLine(result.combinations, result.admissible, result.judged, wedges, params.auto_axis,
                                     result.cancelled, optimised);

        QString text = statusLine_ ? statusLine_->text() : QString();
        text += optimiseText;
        text += QLatin1Char('\n') + blockSearchStatusLines(result);

        const QString endNote = modelEndNote(*geometry, nullptr, &result.polyline);
        if (!endNote.isEmpty()) {
            text += QLatin1Char('\n') + endNote;
            if (caseOpen)
                choice += choice.isEmpty() ? endNote : QStringLiteral("  ") + endNote;
        }
        if (caseOpen) {
            document_.editCases()[std::size_t(index)].gleChoiceLine = choice;
            document_.notifyChanged(ProjectDocument::Cases);
        }

        noteBlockSearchWarnings(result);
        blockRowsFrom_ = 0;

        text += blockSearchCountsLine(result.combinations, result.admissible, result.threads, wedges);
        if (!optimised && pick.fs)
            text += blockRescoreWarningLine(result.fs, *pick.fs);

        if (statusLine_) {
            statusLine_->setText(text);
            if (result.cancelled || cancelPressed)
                statusLine_->setStyleSheet(cancelledStyle);
        }
        return pick.fs;
    } catch (const std::exception &error) {
        blockRowsFrom_ = 0;
        setStatus(failed, QStringLiteral("%1: %2").arg(label, runFailureText(error)));
    }
    return std::nullopt;
}

} // namespace tarvelo
