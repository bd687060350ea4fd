// Exploring the trial circle with the mouse: the canvas reports the dragged circle, a drag shows
// Bishop's F.S. live on the geometry built when exploring began, the end of a drag analyses the
// circle with every method on fresh inputs, and a small menu starts exploring or goes back to the
// circle the search found.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "runs/RunLog.h"
#include "runs/RunServices.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>

#include <exception>

namespace tarvelo {

void AnalysisRuns::endExploring() {
    if (canvas_)
        canvas_->setExploreMode(SlopeCanvas::ExploreMode::Off);
    exploreEngine_.reset();
    savedCriticalCircle_.reset();
}

void AnalysisRuns::onCircleExploreMenuRequested(const QPoint &globalPos) {
    if (!canvas_ || document_.state().analysis.slipSurface.shape == SlipSurfaceSettings::Polyline)
        return;
    QMenu menu(canvas_);
    menu.setObjectName(QStringLiteral("circleExploreMenu"));
    QAction *title = menu.addAction(tr("Trial circle"));
    title->setEnabled(false);
    menu.addSeparator();
    QAction *explore = menu.addAction(tr("Explore: drag the centre or the arc"));
    explore->setCheckable(true);
    explore->setChecked(canvas_->resultsShown().exploreMode != SlopeCanvas::ExploreMode::Off);
    menu.addSeparator();
    QAction *back = menu.addAction(tr("Back to critical circle"));
    back->setEnabled(savedCriticalCircle_.has_value());

    const QAction *chosen = menu.exec(globalPos);
    if (chosen == explore)
        startExploring();
    else if (chosen == back)
        backToCriticalCircle();
}

void AnalysisRuns::startExploring() {
    if (!savedCriticalCircle_) {
        const TrialCircle &circle = document_.state().analysis.trialCircle;
        SavedCircle saved{circle.xc, circle.yc, circle.r, std::nullopt, QString()};
        const int index = document_.openCaseIndex();
        if (index >= 0 && index < static_cast<int>(document_.cases().size())) {
            const AnalysisCase &open = document_.cases()[static_cast<std::size_t>(index)];
            saved.fs = open.criticalFs;
            saved.method = open.criticalFsMethod;
        }
        savedCriticalCircle_ = saved;
    }
    if (canvas_)
        canvas_->setExploreMode(SlopeCanvas::ExploreMode::Circle);
    try {
        exploreInputs_ = computeGeometryInputs();
        exploreEngine_ = buildGeometry(exploreInputs_);
    } catch (const std::exception &) {
        exploreEngine_.reset();
    }
    setStatus(QStringLiteral("color: #069;"),
              tr("Drag the centre to move the circle, or the slip arc to change its radius. The centre may leave the "
                 "search area; it turns amber when it does. A hand-placed circle also skips the minimum area/depth "
                 "filters the search applies. Right-click the centre for Back to critical circle."));
}

void AnalysisRuns::backToCriticalCircle() {
    if (!savedCriticalCircle_)
        return;
    const SavedCircle saved = *savedCriticalCircle_;
    // Not redrawn as for an edit, which would drop the result the circle goes back to; the case
    // keeps its result only while its inputs print still matches.
    writeTrialCircle(saved.xc, saved.yc, saved.R, true);
    showTrialCircleOnCanvas();
    document_.checkCaseResults();
    document_.pushSnapshotIfChanged(QStringLiteral("Restore Critical Circle"));
    if (canvas_)
        canvas_->setExploreMode(SlopeCanvas::ExploreMode::Off);
    exploreEngine_.reset();
    if (canvas_) {
        // The saved F.S. is shown only beside the result it belongs to.
        const int index = document_.openCaseIndex();
        const bool holdsResult = index >= 0 && index < static_cast<int>(document_.cases().size()) &&
                                 document_.cases()[static_cast<std::size_t>(index)].criticalFs.has_value();
        if (saved.fs && holdsResult)
            canvas_->setCriticalFsLabel(*saved.fs, saved.method);
        else
            canvas_->clearCriticalFsLabel();
    }
    setStatus(QStringLiteral("color: #069;"),
              tr("Trial circle restored to the searched critical surface. The results table still shows the moved "
                 "circle until you press F5 (F.S. on the tool bar) again."));
}

void AnalysisRuns::onCircleExploreDragged(double xc, double yc, double R) {
    if (!canvas_)
        return;
    if (!exploreEngine_) {
        canvas_->setExploreFs(std::nullopt);
        return;
    }
    try {
        const double engineXc = isDirectionReversed() ? -xc : xc;
        const std::vector<slope_stability::Slice> slices =
            generateSlicesWithExtras(*exploreEngine_, exploreInputs_.reinforcements, exploreInputs_.crackLine, engineXc,
                                     yc, R, document_.state().analysis.sliceCount);
        const slope_stability::MethodResult bishop =
            slope_stability::analyze_slope(slices, slope_stability::Method::bishop, methodOptions());
        canvas_->setExploreFs(bishop.fs);
    } catch (const std::exception &) {
        canvas_->setExploreFs(std::nullopt);
    }
}

void AnalysisRuns::onCircleExploreFinished(double xc, double yc, double R) {
    document_.edit().analysis.trialCircle.shown = true;
    // The circle is where the drag left it, on the canvas too: only its crack face follows. A
    // stored result stays unless it was computed for the circle that moved.
    writeTrialCircle(xc, yc, R, true);
    showTrialCircleOnCanvas();
    document_.checkCaseResults();
    document_.pushSnapshotIfChanged(QStringLiteral("Move Trial Circle"));

    try {
        const GeometryInputs inputs = computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);
        const double engineXc = isDirectionReversed() ? -xc : xc;
        const std::vector<slope_stability::Slice> slices = generateSlicesWithExtras(
            *geometry, inputs.reinforcements, inputs.crackLine, engineXc, yc, R, document_.state().analysis.sliceCount);
        const MethodResults results = slope_stability::analyze_all_methods(slices, methodOptions());
        services_.populateResultsTable(results, openCaseName() + QStringLiteral(" [moved circle]"), false, nullptr);
        services_.updateSliceDiagram();
        services_.updateContourOverlay();
        setStatus(QStringLiteral("color: #069;"),
                  QStringLiteral("Moved circle: xc %1, yc %2, R %3. Results are for THIS circle, not the searched "
                                 "critical surface, and a hand-placed circle skips the minimum area/depth filters the "
                                 "search applies.")
                      .arg(fixedNumber(xc, 3), fixedNumber(yc, 3), fixedNumber(R, 3)));
    } catch (const std::exception &e) {
        if (QTableWidget *table = services_.resultsTable())
            table->setRowCount(0);
        if (canvas_)
            canvas_->clearSliceDiagram();
        setStatus(QStringLiteral("color: #a00;"),
                  tr("This circle has no answer: %1").arg(QString::fromStdString(e.what())));
    }
}

} // namespace tarvelo
