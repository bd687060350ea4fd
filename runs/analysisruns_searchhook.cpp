// What a circular search puts on every trial circle besides the engine's plain slicing (the
// tension crack with its water, the crack-angle rule, the reinforcement), and the search settings
// turned to the engine's frame for a slope that falls to the left.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/reinforcement.h"
#include "engine/tension_crack.h"

#include <stdexcept>

namespace tarvelo {

namespace {

using slope_stability::EntryExitSearchParams;
using slope_stability::GridSearchParams;

// Copies of everything the hook reads: it runs on the search thread for as long as the search
// lasts and touches nothing of the window's.
struct SearchSliceExtras {
    const slope_stability::GeometryEngine *geometry = nullptr;
    bool crackOn = false;
    std::vector<std::pair<double, double>> crackLine;
    slope_stability::CrackWater crackWater;
    double crackAngle = 0.0;
    std::vector<slope_stability::Reinforcement> reinforcements;
    int sliceCount = 0;

    void operator()(std::vector<slope_stability::Slice> &slices, double xc, double yc, double R) const {
        if (crackOn) {
            try {
                slices = slope_stability::apply_tension_crack(*geometry, xc, yc, R, sliceCount, crackLine, crackWater)
                             .slices;
            } catch (const slope_stability::TensionCrackError &) {
                throw;
            } catch (const slope_stability::EngineFailure &failure) {
                // The tally counts crack failures under their own heading.
                throw slope_stability::tension_crack_not_placed(failure.what());
            }
        }
        if (crackAngle > 0.0) {
            const std::size_t before = slices.size();
            const int removed = slope_stability::apply_tension_crack_angle(slices, crackAngle);
            // A rule that takes away more than three tenths of the mass leaves no surface worth
            // screening: the engine refuses a trial without slices.
            if (before > 0 && removed > 0 && double(removed) / double(before) > 0.3) {
                slices.clear();
                return;
            }
        }
        if (!reinforcements.empty())
            slope_stability::apply_reinforcements(slices, reinforcements, xc, yc, R, geometry);
    }
};

AnalysisRuns::XY mirroredRange(const AnalysisRuns::XY &range) {
    return {-range.second, -range.first};
}

slope_stability::RangeSegment mirroredSegment(const slope_stability::RangeSegment &segment) {
    return {-segment.x1, segment.y1, -segment.x2, segment.y2};
}

// The left limit becomes the right one and the other way round.
void mirrorLimits(slope_stability::SlipSurfaceLimits &limits) {
    const std::optional<double> left = limits.x_left_limit;
    const std::optional<double> right = limits.x_right_limit;
    limits.x_left_limit = right ? std::optional<double>(-*right) : std::nullopt;
    limits.x_right_limit = left ? std::optional<double>(-*left) : std::nullopt;
}

} // namespace

slope_stability::SliceHook AnalysisRuns::makeSearchSliceHook(const GeometryInputs &inputs,
                                                             const slope_stability::GeometryEngine *geometry,
                                                             int sliceCount) const {
    // An element the engine cannot take is refused before the search, with the sentence every road gives, rather
    // than as a refusal of each trial circle it crosses.
    slope_stability::require_usable_reinforcements(inputs.reinforcements);
    const TensionCrackInputs &crack = document_.state().tensionCrack;
    SearchSliceExtras extras;
    extras.geometry = geometry;
    extras.crackOn = crack.enabled && inputs.crackLine.size() >= 2;
    extras.crackLine = inputs.crackLine;
    extras.crackWater = {crack.waterFraction, crack.waterDepth};
    extras.crackAngle = crack.angleEnabled ? crack.angleDeg : 0.0;
    extras.reinforcements = inputs.reinforcements;
    extras.sliceCount = sliceCount;
    if (!extras.crackOn && !(extras.crackAngle > 0.0) && extras.reinforcements.empty())
        return {};
    if (extras.crackOn && !geometry)
        throw std::logic_error("The search's slice hook needs the section to place the tension crack.");
    return extras;
}

GridSearchParams AnalysisRuns::mirrorGridParamsIfReversed(const GridSearchParams &params) const {
    GridSearchParams mirrored = params;
    if (!isDirectionReversed())
        return mirrored;
    mirrored.xc_range = mirroredRange(params.xc_range);
    for (auto &vertex : mirrored.grid_polygon)
        vertex.first = -vertex.first;
    if (params.auto_x_bounds)
        mirrored.auto_x_bounds = mirroredRange(*params.auto_x_bounds);
    mirrorLimits(mirrored.limits);
    if (mirrored.slopew_grid) {
        auto &grid = *mirrored.slopew_grid;
        for (auto *corner : {&grid.ul, &grid.ll, &grid.lr, &grid.r_ul, &grid.r_ur, &grid.r_ll, &grid.r_lr})
            corner->x = -corner->x;
    }
    return mirrored;
}

EntryExitSearchParams AnalysisRuns::mirrorEntryExitParamsIfReversed(const EntryExitSearchParams &params) const {
    EntryExitSearchParams mirrored = params;
    if (!isDirectionReversed())
        return mirrored;
    // The exit side of the section as drawn is where the engine's mass starts.
    mirrored.entry_range = mirroredRange(params.exit_range);
    mirrored.exit_range = mirroredRange(params.entry_range);
    mirrorLimits(mirrored.limits);
    if (params.entry_segment && params.exit_segment) {
        mirrored.entry_segment = mirroredSegment(*params.exit_segment);
        mirrored.exit_segment = mirroredSegment(*params.entry_segment);
        mirrored.entry_increments = params.exit_increments;
        mirrored.exit_increments = params.entry_increments;
    }
    return mirrored;
}

double AnalysisRuns::mirrorXIfReversed(double x) const {
    return isDirectionReversed() ? -x : x;
}

} // namespace tarvelo
