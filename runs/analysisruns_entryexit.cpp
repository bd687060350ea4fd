// The entry-exit search's settings (its ranges from the section or from the user, its increments
// and the sliding-mass filter) and the slip-surface limits on the section.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/geometry_region.h"
#include "runs/RunServices.h"

#include <algorithm>
#include <exception>

namespace tarvelo {

namespace {

// The x ends of the two ranges when the section has no points.
constexpr AnalysisRuns::EntryExitRanges kRangesWithoutSection{-20.0, 0.0, -9.5, 0.0, -0.5, 0.0, 10.0, 0.0};

// Share of the section's width that each range covers from its end.
constexpr double kRangeShare = 0.35;

struct SectionExtent {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
};

std::optional<SectionExtent> sectionExtent(const ProjectState &state) {
    if (state.points.empty())
        return std::nullopt;
    SectionExtent e{state.points.front().x, state.points.front().x, state.points.front().y, state.points.front().y};
    for (const slope_stability::RegionPoint &p : state.points) {
        e.xmin = std::min(e.xmin, p.x);
        e.xmax = std::max(e.xmax, p.x);
        e.ymin = std::min(e.ymin, p.y);
        e.ymax = std::max(e.ymax, p.y);
    }
    return e;
}

// The x ends of the two ranges (y left 0) and the section's width.
std::pair<AnalysisRuns::EntryExitRanges, double> rangeXs(const ProjectState &state) {
    const std::optional<SectionExtent> e = sectionExtent(state);
    if (!e)
        return {kRangesWithoutSection, 30.0};
    const double w = e->xmax - e->xmin;
    AnalysisRuns::EntryExitRanges r{};
    r[0] = e->xmin;
    r[2] = e->xmin + kRangeShare * w;
    r[4] = e->xmax - kRangeShare * w;
    r[6] = e->xmax;
    return {r, w};
}

} // namespace

AnalysisRuns::EntryExitRanges AnalysisRuns::defaultEntryExitRanges() const {
    auto [ranges, width] = rangeXs(document_.state());
    // The outer ends sit on the section's edge, where the ground may end in a vertical side:
    // they are looked up a hair inside it.
    const double nudge = 1e-6 * std::max(1.0, width);
    const std::array<double, 4> lookupX{ranges[0] + nudge, ranges[2], ranges[4], ranges[6] - nudge};
    try {
        const bool reversed = isDirectionReversed();
        const auto geometry = buildGeometry(computeGeometryInputs());
        for (std::size_t k = 0; k < lookupX.size(); ++k) {
            // The built section is mirrored for a right-to-left analysis.
            ranges[2 * k + 1] = geometry->ground_elevation(reversed ? -lookupX[k] : lookupX[k]);
        }
    } catch (const std::exception &) {
        // The y values not found stay 0; the run reports what is wrong with the section.
    }
    return ranges;
}

AnalysisRuns::EntryExitRanges AnalysisRuns::entryExitRanges() const {
    const EntryExitSettings &entryExit = document_.state().analysis.search.entryExit;
    if (entryExit.rangesSet)
        return entryExit.ranges;
    return defaultEntryExitRanges();
}

slope_stability::EntryExitSearchParams AnalysisRuns::computeDefaultEntryExitParams() const {
    const ProjectState &state = document_.state();
    slope_stability::EntryExitSearchParams params;

    const auto [xs, width] = rangeXs(state);
    params.entry_range = {xs[0], xs[2]};
    params.exit_range = {xs[4], xs[6]};
    const std::optional<SectionExtent> e = sectionExtent(state);
    const double height = e ? std::max(1.0, e->ymax - e->ymin) : 20.0;
    params.min_depth = 0.1;
    params.max_depth = height;
    params.n_entry = 5;
    params.n_exit = 5;
    params.n_depths = 8;
    params.n_slices = 20; // the run slices with its own count
    params.verbose = false;

    const SlipFilters &filters = state.analysis.filters;
    params.limits.x_left_limit.reset();
    params.limits.x_right_limit.reset();
    params.limits.min_area = filters.minSlidingArea;
    params.limits.min_depth = filters.minSlidingDepth;
    params.verdicts_out = nullptr;
    params.tally_out = nullptr;

    const EntryExitRanges r = entryExitRanges();
    params.entry_segment = slope_stability::RangeSegment{r[0], r[1], r[2], r[3]};
    params.exit_segment = slope_stability::RangeSegment{r[4], r[5], r[6], r[7]};
    const EntryExitSettings &entryExit = state.analysis.search.entryExit;
    params.entry_increments = entryExit.leftInc;
    params.exit_increments = entryExit.rightInc;
    params.radius_increments = entryExit.radiusInc;

    params.verify_with_gle = true;
    params.verify_progress = nullptr;
    return params;
}

std::array<slope_stability::RangeOnGround, 2> AnalysisRuns::entryExitRangesOnGround() const {
    const EntryExitRanges r = entryExitRanges();
    // The built section is mirrored for a right-to-left analysis: the ranges are found on it as the
    // search finds them, and their points mirrored back.
    const double sense = isDirectionReversed() ? -1.0 : 1.0;
    std::vector<std::pair<double, double>> ground;
    try {
        ground = buildGeometry(computeGeometryInputs())->ground_line();
    } catch (const std::exception &) {
        // No ground to follow: the straight lines; the run reports what is wrong with the section.
    }
    std::array<slope_stability::RangeOnGround, 2> ranges;
    for (std::size_t side = 0; side < 2; ++side) {
        const double *e = &r[4 * side];
        ranges[side] = slope_stability::range_on_ground({sense * e[0], e[1], sense * e[2], e[3]}, ground);
        for (auto &point : ranges[side].path)
            point.first *= sense;
    }
    return ranges;
}

void AnalysisRuns::showSlipLimitsOnCanvas() {
    if (!canvas_)
        return;
    const AnalysisSettings &analysis = document_.state().analysis;
    const SlipFilters &filters = analysis.filters;
    // Limits out of order are ignored until they are put right, and the entry-exit search has
    // ranges of its own in their place.
    const bool shown = filters.limitsEnabled && filters.limitLeft < filters.limitRight &&
                       analysis.search.method != SearchSettings::EntryExitSearch;
    if (shown)
        canvas_->setSlipLimits(filters.limitLeft, filters.limitRight);
    else
        canvas_->clearSlipLimits();
}

void AnalysisRuns::onCanvasSlipLimitsDragged(double left, double right) {
    SlipFilters &filters = document_.edit().analysis.filters;
    filters.limitLeft = left;
    filters.limitRight = right;
    // The page shows the records again with its fields' signals blocked.
    document_.notifyChanged(ProjectDocument::AnalysisSettings);
    services_.updateCanvasFromInputs();
    document_.pushSnapshotIfChanged(QStringLiteral("Drag Slip Surface Limits"));
}

} // namespace tarvelo
