// The grid search's area drawn on the section from the open case's settings, as the search takes
// them: the box of centres (or the search polygon, or the SLOPE/W grid with its radius area) and
// the depth range. Window x throughout: the section is drawn as the user drew it.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"

namespace tarvelo {

namespace {

using Overlay = SlopeCanvas::BlockGridOverlay;
using Corner = slope_stability::GridSearchParams::SlopeWGrid::Point;

// A parallelogram from its lower-left corner and the ends of its two edges.
Overlay parallelogram(const Corner &origin, const Corner &alongU, const Corner &alongV, int divisionsU,
                      int divisionsV) {
    Overlay overlay;
    overlay.originX = origin.x;
    overlay.originY = origin.y;
    overlay.ux = alongU.x - origin.x;
    overlay.uy = alongU.y - origin.y;
    overlay.vx = alongV.x - origin.x;
    overlay.vy = alongV.y - origin.y;
    overlay.divisionsU = divisionsU;
    overlay.divisionsV = divisionsV;
    return overlay;
}

} // namespace

void AnalysisRuns::showSearchAreaOnCanvas() {
    if (!canvas_)
        return;
    const ProjectState &state = document_.state();
    const AnalysisSettings &analysis = state.analysis;
    const int method = analysis.search.method;
    const auto clearArea = [this] {
        canvas_->clearGridBounds();
        canvas_->clearGridPolygon();
        canvas_->clearDepthRange();
    };
    if (analysis.slipSurface.shape == SlipSurfaceSettings::Polyline || method == SearchSettings::BlockSearch) {
        clearArea();
        canvas_->clearSlipLimits();
        return;
    }
    if (method != SearchSettings::GridSearch) {
        clearArea();
        return;
    }
    if (state.points.empty() || !state.view.searchAreaShown) {
        clearArea();
        canvas_->clearBlockGrids();
        return;
    }
    const slope_stability::GridSearchParams params = effectiveGridParams(true);
    if (params.slopew_grid) {
        // The file's grid of centres and its radius area, each a parallelogram.
        const auto &g = *params.slopew_grid;
        canvas_->setBlockGrids(
            {parallelogram(g.ll, g.lr, g.ul, g.x_inc, g.y_inc), parallelogram(g.r_ll, g.r_lr, g.r_ul, 1, g.r_inc)});
        canvas_->clearGridBounds();
        canvas_->clearGridPolygon();
        canvas_->clearDepthRange();
        return;
    }
    canvas_->clearBlockGrids();
    if (params.grid_polygon.empty()) {
        canvas_->setGridBounds(params.xc_range.first, params.xc_range.second, params.yc_range.first,
                               params.yc_range.second, params.nx, params.ny);
        canvas_->clearGridPolygon();
    } else {
        SlopeCanvas::PointList polygon(params.grid_polygon.begin(), params.grid_polygon.end());
        canvas_->setGridPolygon(polygon);
        canvas_->clearGridBounds();
    }
    canvas_->setDepthRange(params.min_depth_y, params.max_depth_y);
}

} // namespace tarvelo
