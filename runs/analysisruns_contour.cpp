// The F.S. contour over the grid of centres of the open case's last grid search: the values
// handed to the canvas, the scale, and the state of the window's contour action.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "runs/RunServices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvelo {

namespace {

// Gives null when the open index is negative or past the end of the list, so callers test the
// result before using it. The pointer is used within one call and never stored.
const AnalysisCase *openCase(const ProjectDocument &document) {
    const int index = document.openCaseIndex();
    if (index < 0 || index >= int(document.cases().size()))
        return nullptr;
    return &document.cases()[std::size_t(index)];
}

// Both the action and the overlay give way to this setting, even when the open case still holds
// grid values.
bool polylineSurface(const ProjectState &state) {
    return state.analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
}

} // namespace

QString AnalysisRuns::contourMeaningText() {
    return tr("Contours: Bishop, over the centres the search tried (its filters, reinforcement and crack).\nWhite: no "
              "circle at that centre passed the filters.\nRed dot: the critical centre.");
}

// Only keeps the pointer: the action's enabled state and tooltip are set at the next
// refreshContourAction, which does nothing while the pointer is null.
void AnalysisRuns::setContourAction(QAction *action) {
    contourAction_ = action;
}

// The flag is ignored because updateContourOverlay asks services_ whether the overlay is shown.
void AnalysisRuns::onShowContourOverlayToggled(bool shown) {
    Q_UNUSED(shown)
    updateContourOverlay();
}

// The first condition that holds picks the tooltip, so the order of the tests is the order of the
// reasons: with a polyline surface and hidden results, the polyline is named.
void AnalysisRuns::refreshContourAction() {
    if (!contourAction_)
        return;
    const AnalysisCase *open = openCase(document_);
    if (polylineSurface(document_.state())) {
        contourAction_->setEnabled(false);
        contourAction_->setToolTip(
            tr("No contour: the slip surface is a polyline, and the contour is the grid search's"));
    } else if (canvas_ && canvas_->resultsAreHidden()) {
        contourAction_->setEnabled(false);
        contourAction_->setToolTip(tr("Results hidden (Esc): click a case to show them again"));
    } else if (open && open->criticalFs && open->fromFile && open->centreGridFs.empty()) {
        // This case must be tested before the next one, which an empty grid also satisfies and
        // which would say that no search had been run.
        contourAction_->setEnabled(false);
        contourAction_->setToolTip(
            tr("No contour for this result: its grid values are not kept in the project file; run the grid "
               "search again (F5)"));
    } else if (!open || open->centreGridFs.empty()) {
        contourAction_->setEnabled(false);
        contourAction_->setToolTip(tr("No contour yet: run a grid search (F5) and its F.S. contour can be shown here"));
    } else {
        contourAction_->setEnabled(true);
        contourAction_->setToolTip(tr("Show the F.S. contour of the grid search on the section"));
    }
}

void AnalysisRuns::updateContourOverlay() {
    const ProjectState &state = document_.state();
    const ViewPreferences &view = state.view;
    if (canvas_) {
        SlopeCanvas::ContourStyle style;
        style.filledBands = view.contourBands;
        style.contourLines = view.contourIsolines;
        style.gridMesh = view.contourGridLines;
        canvas_->setContourStyle(style);
    }
    // Done before the canvas test, so the action is brought up to date even without a canvas.
    refreshContourAction();
    if (!canvas_)
        return;

    // Uses canvas_ unchecked, so it may be called only after the return above.
    const auto clearAll = [this] {
        canvas_->clearContourOverlay();
        canvas_->clearGridFsLabels();
        services_.showContourScaleInUse(std::nullopt);
    };
    const bool contourShown = services_.contourOverlayShown();
    const bool valuesShown = services_.contourValuesShown();
    const AnalysisCase *open = openCase(document_);
    // Either switch is enough to go on, since the contour and the value labels are built from the
    // same grids.
    if (!open || (!contourShown && !valuesShown) || polylineSurface(state) || open->centreGridFs.empty()) {
        clearAll();
        return;
    }

    // The engine's centres are in its own frame: mirrored back for a right-to-left analysis.
    const double sign = isDirectionReversed() ? -1.0 : 1.0;
    std::vector<SlopeCanvas::ContourGrid> grids;
    std::vector<SlopeCanvas::GridFsValue> labels;
    // The infinities give way to the first finite value; if there is none, lowest stays infinite
    // and the test after the loop clears everything.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (const slope_stability::CentreGridFs &grid : open->centreGridFs) {
        SlopeCanvas::ContourGrid contour;
        contour.columns = grid.nx;
        contour.rows = grid.ny;
        contour.fsValues = grid.fs;
        contour.centres.reserve(grid.centres.size());
        for (std::size_t i = 0; i < grid.centres.size(); ++i) {
            const double x = sign * grid.centres[i].first;
            const double y = grid.centres[i].second;
            contour.centres.emplace_back(x, y);
            // A centre without a value of its own gets NaN, which keeps one label per centre and
            // avoids reading past the end of fs.
            const double fs = i < grid.fs.size() ? grid.fs[i] : std::numeric_limits<double>::quiet_NaN();
            labels.emplace_back(x, y, fs);
        }
        // The extremes run over all the grids, so they share one scale.
        for (double fs : grid.fs) {
            if (!std::isfinite(fs))
                continue;
            lowest = std::min(lowest, fs);
            highest = std::max(highest, fs);
        }
        grids.push_back(std::move(contour));
    }
    if (!std::isfinite(lowest)) {
        clearAll();
        return;
    }

    if (contourShown) {
        double low = lowest;
        // A single value still needs a span for the colours.
        double high = std::max(lowest + 1e-6, highest);
        double interval = 0.0; // the canvas chooses round steps
        // The user's range counts only if its maximum is above its minimum. With values from 1.2
        // to 2.9, a range of 1.0 to 2.0 is used as set, while 2.0 to 2.0 falls back to 1.2 to 2.9.
        if (!view.contourAutoScale && view.contourFsMax > view.contourFsMin) {
            low = view.contourFsMin;
            high = view.contourFsMax;
            interval = view.contourInterval;
        }
        // The view stays where the user put it: a contour is drawn over the view, never refits it.
        canvas_->setContourGrids(grids, low, high);
        // The scale goes in before contourLevels is read below, so that the levels belong to it.
        canvas_->setContourScale(low, high, interval);
        if (!(interval > 0.0)) {
            // The step the canvas chose for its levels.
            const std::vector<double> levels = canvas_->contourLevels();
            // Levels of 1.2 and 1.4 give a step of 0.2; with fewer than two there is no difference
            // to take, and the preference is reported.
            interval = levels.size() >= 2 ? levels[1] - levels[0] : view.contourInterval;
        }
        services_.showContourScaleInUse(std::array<double, 3>{low, high, interval});
        // The circle fields hold the critical circle after a run, already in the window's frame.
        if (open->criticalFs)
            canvas_->setContourCentreMark(state.analysis.trialCircle.xc, state.analysis.trialCircle.yc);
        else
            canvas_->clearContourCentreMark();
    } else {
        // Reached when only the values are shown: the contour and its scale go, and the labels are
        // still set below.
        canvas_->clearContourOverlay();
        services_.showContourScaleInUse(std::nullopt);
    }

    if (valuesShown)
        canvas_->setGridFsLabels(labels);
    else
        canvas_->clearGridFsLabels();
}

} // namespace tarvelo
