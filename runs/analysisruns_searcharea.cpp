// The search's area drawn on the section from the open case's settings, as the search takes them:
// the grid search's box of centres (or the search polygon, or the SLOPE/W grid with its radius
// area) and depth range, the block search's two grids, or the entry-exit search's two ranges.
// Window x throughout: the section is drawn as the user drew it.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"

#include <algorithm>
#include <exception>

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

// A block grid as its parallelogram: upper-left, lower-left and lower-right corners.
Overlay blockOverlay(const slope_stability::BlockGrid &grid) {
    return parallelogram({grid.ll_x, grid.ll_y}, {grid.lr_x, grid.lr_y}, {grid.ul_x, grid.ul_y}, grid.ny, grid.nx);
}

// An axis-parallel block grid over x0..x1, y0..y1, its increments and angles those of keep.
slope_stability::BlockGrid rectangleGrid(double x0, double x1, double y0, double y1,
                                         const slope_stability::BlockGrid &keep) {
    slope_stability::BlockGrid grid = keep;
    grid.ul_x = x0;
    grid.ul_y = y1;
    grid.ll_x = x0;
    grid.ll_y = y0;
    grid.lr_x = x1;
    grid.lr_y = y0;
    return grid;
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
    const bool polyline = analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
    // The block search's grids show whatever the shape: its critical surface becomes the polyline.
    if (method == SearchSettings::BlockSearch)
        canvas_->setBlockGrids({blockOverlay(analysis.search.blockLeft), blockOverlay(analysis.search.blockRight)});
    else
        canvas_->clearBlockGrids();
    if (method == SearchSettings::EntryExitSearch && !polyline) {
        const EntryExitRanges r = entryExitRanges();
        const EntryExitSettings &entryExit = analysis.search.entryExit;
        const std::array<slope_stability::RangeOnGround, 2> walked = entryExitRangesOnGround();
        std::vector<SlopeCanvas::EntryExitOverlay> overlays;
        for (std::size_t side = 0; side < 2; ++side) {
            SlopeCanvas::EntryExitOverlay overlay;
            overlay.x1 = r[4 * side];
            overlay.y1 = r[4 * side + 1];
            overlay.x2 = r[4 * side + 2];
            overlay.y2 = r[4 * side + 3];
            overlay.divisions = side == 0 ? entryExit.leftInc : entryExit.rightInc;
            // Drawn where the search walks it, each dot where it takes a point.
            overlay.path = walked[side].path;
            for (int q = 0; q <= std::max(overlay.divisions, 0); ++q)
                overlay.points.push_back(slope_stability::point_along(walked[side], q, overlay.divisions));
            overlays.push_back(std::move(overlay));
        }
        canvas_->setEntryExitRanges(overlays);
    } else {
        canvas_->setEntryExitRanges({});
    }
    if (polyline || method == SearchSettings::BlockSearch) {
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

std::optional<std::pair<slope_stability::BlockGrid, slope_stability::BlockGrid>>
AnalysisRuns::sectionBlockGrids() const {
    const ProjectState &state = document_.state();
    if (state.points.empty())
        return std::nullopt;
    double bottom = state.points.front().y;
    for (const slope_stability::RegionPoint &p : state.points)
        bottom = std::min(bottom, p.y);

    // The ground in the engine's frame, where the crest is on the left.
    std::vector<std::pair<double, double>> ground;
    try {
        const auto geometry = buildGeometry(computeGeometryInputs());
        const auto [left, right] = geometry->ground_bounds();
        if (!(right > left))
            return std::nullopt;
        constexpr int kSamples = 200;
        for (int i = 0; i <= kSamples; ++i) {
            const double x = left + (right - left) * i / kSamples;
            ground.emplace_back(x, geometry->ground_elevation(x));
        }
    } catch (const std::exception &) {
        return std::nullopt; // the run says what is wrong with the section
    }
    const double xLeft = ground.front().first;
    const double xRight = ground.back().first;
    double top = ground.front().second, low = top;
    for (const auto &[x, y] : ground) {
        top = std::max(top, y);
        low = std::min(low, y);
    }

    // The crest: the downhill end of the first stretch near the top; the toe: the first point
    // beyond it near the bottom. A tolerance of a twentieth of the height passes over small steps.
    const double tolerance = 0.05 * (top - low);
    std::size_t crest = 0;
    while (crest < ground.size() && ground[crest].second < top - tolerance)
        ++crest;
    while (crest + 1 < ground.size() && ground[crest + 1].second >= top - tolerance)
        ++crest;
    std::size_t toe = crest;
    while (toe < ground.size() && ground[toe].second > low + tolerance)
        ++toe;
    double xCrest = 0.0, xToe = 0.0, yToe = 0.0, size = 0.0;
    const double width = xRight - xLeft;
    if (toe < ground.size() && top - low > 1e-3 * width) {
        xCrest = ground[crest].first;
        xToe = ground[toe].first;
        yToe = ground[toe].second;
        size = 0.5 * (top - yToe);
    } else {
        // No slope falls the way of the analysis: the grids at the thirds of the width.
        xCrest = xLeft + width / 3.0;
        xToe = xLeft + 2.0 * width / 3.0;
        yToe = low;
        size = width / 6.0;
    }
    // The square under the crest stands on the toe's level; the one beyond the toe hangs below it
    // (below the lowest ground over its width), cut short by the bottom of the section.
    const double crestX0 = std::max(xLeft, xCrest - size);
    const double toeX1 = std::min(xRight, xToe + size);
    for (const auto &[x, y] : ground)
        if (x >= xToe && x <= toeX1)
            yToe = std::min(yToe, y);
    const double toeY0 = std::max(bottom, yToe - size);

    // The grids' increments and angles are the engine's: the left grid's for the crest, the right
    // grid's for the toe.
    const SearchSettings &search = state.analysis.search;
    if (!isDirectionReversed())
        return std::make_pair(rectangleGrid(crestX0, xCrest, yToe, yToe + size, search.blockLeft),
                              rectangleGrid(xToe, toeX1, toeY0, yToe, search.blockRight));
    // Mirrored back as a search mirrors them on its way in: the crest's square becomes the window's
    // right grid, the toe's the left, each angle a turned to 180 - a, so that the slope and its mirror
    // image search the same blocks.
    slope_stability::BlockSearchParams engineGrids;
    engineGrids.left = search.blockLeft;
    engineGrids.right = search.blockRight;
    const slope_stability::BlockSearchParams drawn = slope_stability::mirror_block_params(engineGrids);
    return std::make_pair(rectangleGrid(-toeX1, -xToe, toeY0, yToe, drawn.left),
                          rectangleGrid(-xCrest, -crestX0, yToe, yToe + size, drawn.right));
}

} // namespace tarvelo
