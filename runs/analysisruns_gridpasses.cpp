// The grid search's settings, read from the open case's search records and its section: the
// automatic box of centres and tangent range, one pass as searched, the passes of the grid on the
// search page and of the second search, the walk around an automatic box, the extra tangent levels
// at the model's points and the settings line of the run log. Window x throughout.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "runs/RunLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelo {

namespace {

using slope_stability::GridSearchParams;

// The box around the section's points.
struct SectionExtent {
    bool any = false;
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
};

SectionExtent sectionExtent(const ProjectState &state) {
    SectionExtent extent;
    for (const slope_stability::RegionPoint &point : state.points) {
        if (!extent.any) {
            extent = {true, point.x, point.x, point.y, point.y};
            continue;
        }
        extent.xmin = std::min(extent.xmin, point.x);
        extent.xmax = std::max(extent.xmax, point.x);
        extent.ymin = std::min(extent.ymin, point.y);
        extent.ymax = std::max(extent.ymax, point.y);
    }
    return extent;
}

AnalysisRuns::XY ascending(double a, double b) {
    return a <= b ? AnalysisRuns::XY{a, b} : AnalysisRuns::XY{b, a};
}

// Centres along a side: the increments plus one, without overflowing on a number from a file.
int centresOf(int increments) {
    return increments < std::numeric_limits<int>::max() ? increments + 1 : increments;
}

bool slopewGridSearched(const SearchSettings &search) {
    return search.slopewGrid.has_value() && search.slopewGridEnabled;
}

} // namespace

void AnalysisRuns::autoGridRangesFromGeometry(XY &xcRange, XY &ycRange, double *top) const {
    const SectionExtent extent = sectionExtent(document_.state());
    if (!extent.any) {
        xcRange = {-15.5, 8.5};
        ycRange = {25.0, 52.5};
        if (top)
            *top = 20.0;
        return;
    }
    const double width = extent.xmax - extent.xmin;
    const double height = extent.ymax - extent.ymin;
    // The wider margin is on the crest side, so that a slope and its mirror search mirrored boxes.
    xcRange = isDirectionReversed() ? XY{extent.xmin + 0.05 * width, extent.xmax - 0.15 * width}
                                    : XY{extent.xmin + 0.15 * width, extent.xmax - 0.05 * width};
    // A section under a metre high would give a box squeezed onto its top.
    ycRange = height < 1.0 ? XY{extent.ymax + 0.25, extent.ymax + 1.625}
                           : XY{extent.ymax + 0.25 * height, extent.ymax + 1.625 * height};
    if (top)
        *top = extent.ymax;
}

GridSearchParams AnalysisRuns::computeDefaultGridParams() const {
    const ProjectState &state = document_.state();
    const SearchSettings &search = state.analysis.search;
    const SlipFilters &filters = state.analysis.filters;
    const SectionExtent extent = sectionExtent(state);
    const double ymax = extent.any ? extent.ymax : 20.0;
    const double ymin = extent.any ? extent.ymin : 0.0;
    const double height = extent.any ? std::max(1.0, ymax - ymin) : 20.0;

    GridSearchParams params;
    params.n_slices = 20; // the search cuts every circle into the run's own count
    params.extra_passes = 1;
    params.verbose = false;
    params.auto_search = true;
    params.auto_refinements = 4;
    params.auto_max_centres = 400;
    params.verify_with_gle = true;
    params.lowest_n = 0;

    autoGridRangesFromGeometry(params.xc_range, params.yc_range);
    params.max_depth_y = ymin;
    params.min_depth_y = ymax - 0.05 * height;
    params.nx = 11;
    params.ny = 11;
    params.n_radii = search.radii;

    if (!search.gridAuto) {
        params.xc_range = ascending(search.gridXcMin, search.gridXcMax);
        params.yc_range = ascending(search.gridYcMin, search.gridYcMax);
    }
    if (!search.depthAuto) {
        // As typed, never reordered: the first field is the shallow end.
        params.min_depth_y = search.depthMinY;
        params.max_depth_y = search.depthMaxY;
    }
    // Limits that cross are ignored until they are put right, never swapped. They stay in window x
    // here; mirroring the pass turns them with everything else.
    if (filters.limitsEnabled && filters.limitLeft < filters.limitRight) {
        params.limits.x_left_limit = filters.limitLeft;
        params.limits.x_right_limit = filters.limitRight;
    }
    params.limits.min_area = filters.minSlidingArea;
    params.limits.min_depth = filters.minSlidingDepth;

    if (search.gridPolygonEnabled && search.gridPolygonPoints.size() >= 3) {
        const auto &polygon = search.gridPolygonPoints;
        params.grid_polygon.reserve(polygon.size());
        double x0 = polygon.front().x, x1 = x0, y0 = polygon.front().y, y1 = y0;
        for (const XYPoint &p : polygon) {
            params.grid_polygon.emplace_back(p.x, p.y);
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        params.xc_range = {x0, x1};
        params.yc_range = {y0, y1};
    }
    return params;
}

GridSearchParams AnalysisRuns::effectiveGridParamsSized(bool extend, int across, int up) const {
    const ProjectState &state = document_.state();
    const SearchSettings &search = state.analysis.search;
    GridSearchParams params = computeDefaultGridParams();
    params.nx = across;
    params.ny = up;
    if (slopewGridSearched(search)) {
        params.slopew_grid = search.slopewGrid;
        return params;
    }
    if (extend && search.gridAuto && params.grid_polygon.empty() && !state.points.empty())
        extendAutoGridDown(params);
    return params;
}

GridSearchParams AnalysisRuns::effectiveGridParams(bool extend) const {
    const SearchSettings &search = document_.state().analysis.search;
    return effectiveGridParamsSized(extend, centresOf(search.gridXInc), centresOf(search.gridYInc));
}

GridSearchParams AnalysisRuns::computeEffectiveGridParams() const {
    return effectiveGridParams(true);
}

void AnalysisRuns::extendAutoGridDown(GridSearchParams &params) const {
    const int up = params.ny;
    if (up < 2)
        return;
    const auto [y0, y1] = ascending(params.yc_range.first, params.yc_range.second);
    const double step = (y1 - y0) / (up - 1);
    if (!(step > 0.0))
        return;
    const SectionExtent extent = sectionExtent(document_.state());
    if (!extent.any || y0 <= extent.ymax)
        return;
    // The rows keep their spacing; the lowest new one lands at or just below the top of the section
    // (the small allowance keeps a row that lands on the top from adding one more).
    const double rows = std::ceil((y0 - extent.ymax) / step - 1e-9);
    if (!(rows >= 1.0) || rows > double(std::numeric_limits<int>::max() - up))
        return;
    const int k = int(rows);
    params.yc_range = {y0 - k * step, y1};
    params.ny = up + k;
}

bool AnalysisRuns::autoGridBoxInUse(const GridSearchParams &params) const {
    const ProjectState &state = document_.state();
    return !params.slopew_grid && state.analysis.search.gridAuto && params.grid_polygon.empty() &&
           !state.points.empty();
}

std::vector<GridSearchParams> AnalysisRuns::gridSearchPasses() const {
    const SearchSettings &search = document_.state().analysis.search;
    const int across = centresOf(search.gridXInc);
    const int up = centresOf(search.gridYInc);
    std::vector<GridSearchParams> passes{effectiveGridParamsSized(true, across, up)};
    if (passes.front().slopew_grid)
        return passes; // searched exactly as the file defines it
    // The automatic box reaches down to the section; its unextended twin keeps the original rows.
    if (autoGridBoxInUse(passes.front()))
        passes.push_back(effectiveGridParamsSized(false, across, up));
    XY xWalk, yWalk;
    const bool walk = autoWalkBounds(passes.front(), xWalk, yWalk);
    for (GridSearchParams &pass : passes) {
        pass.lowest_n = 20;
        if (walk) {
            pass.auto_x_bounds = xWalk;
            pass.auto_y_bounds = yWalk;
        }
        pass.depth_levels = interfaceTangentLevels(pass);
    }
    return passes;
}

std::vector<GridSearchParams> AnalysisRuns::masterGridPasses() const {
    const SearchSettings &search = document_.state().analysis.search;
    std::vector<GridSearchParams> passes{effectiveGridParamsSized(true, search.masterNx, search.masterNy)};
    if (autoGridBoxInUse(passes.front()))
        passes.push_back(effectiveGridParamsSized(false, search.masterNx, search.masterNy));
    for (GridSearchParams &pass : passes) {
        pass.lowest_n = 20;
        pass.n_radii = 8;
    }
    return passes;
}

bool AnalysisRuns::autoWalkBounds(const GridSearchParams &params, XY &xWalk, XY &yWalk) const {
    if (!autoGridBoxInUse(params))
        return false;
    const SectionExtent extent = sectionExtent(document_.state());
    const auto [x0, x1] = ascending(params.xc_range.first, params.xc_range.second);
    const auto [y0, y1] = ascending(params.yc_range.first, params.yc_range.second);
    xWalk = {std::max(extent.xmin, x0 - (x1 - x0)), std::min(extent.xmax, x1 + (x1 - x0))};
    // Upwards the walk is not held by the section: deeper-seated circles need higher centres.
    yWalk = {std::max(extent.ymin, y0 - (y1 - y0)), y1 + (y1 - y0)};
    return true;
}

std::vector<double> AnalysisRuns::interfaceTangentLevels(const GridSearchParams &params) const {
    std::vector<double> added;
    if (params.slopew_grid)
        return added;
    const double lo = std::min(params.min_depth_y, params.max_depth_y);
    const double hi = std::max(params.min_depth_y, params.max_depth_y);
    // A range that is not a number would let every candidate through.
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo == hi)
        return added;

    const int n = std::max(1, params.n_radii);
    const double divisor = n > 1 ? double(n - 1) : 1.0;
    std::vector<double> kept;
    kept.reserve(std::size_t(n));
    for (int d = 0; d < n; ++d)
        kept.push_back(params.min_depth_y - d * (params.min_depth_y - params.max_depth_y) / divisor);

    const ProjectState &state = document_.state();
    std::vector<double> candidates;
    candidates.reserve(state.points.size() + state.tensionCrack.line.size());
    for (const slope_stability::RegionPoint &point : state.points)
        candidates.push_back(point.y);
    if (state.tensionCrack.enabled && state.tensionCrack.line.size() >= 2) {
        for (const auto &point : state.tensionCrack.line)
            candidates.push_back(point.second);
    }
    std::sort(candidates.begin(), candidates.end());

    const double nearest = 0.02 * (hi - lo);
    for (const double y : candidates) {
        if (y < lo - 1e-9 || y > hi + 1e-9)
            continue;
        const bool close =
            std::any_of(kept.begin(), kept.end(), [&](double level) { return std::abs(level - y) < nearest; });
        if (close)
            continue;
        kept.push_back(y);
        added.push_back(y);
    }
    return added;
}

QString AnalysisRuns::gridSearchSettingsLine() const {
    const SearchSettings &search = document_.state().analysis.search;
    const std::vector<GridSearchParams> passes = gridSearchPasses();
    if (passes.empty())
        return {};
    const bool fromFile = passes.front().slopew_grid.has_value();
    // The second search runs beside every grid of this program's own.
    const std::vector<GridSearchParams> second = fromFile ? std::vector<GridSearchParams>{} : masterGridPasses();
    QString line = searchSettingsLine(passes, second, search.depthAuto);
    if (!fromFile && search.gridPolygonEnabled && search.gridPolygonPoints.size() < 3)
        line = withUnusedPolygon(line, int(search.gridPolygonPoints.size()));
    return line;
}

} // namespace tarvelo
