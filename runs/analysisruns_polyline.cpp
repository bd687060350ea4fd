// The polyline slip surface on screen: its automatic moment axis (SLOPE/W's rule applied to where
// the polyline enters and leaves the sliding mass) and its crack marker on the section.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/analysis_slices.h"
#include "engine/block_search.h"
#include "engine/tension_crack.h"

#include <exception>

namespace tarvelo {

namespace {

// The polyline's y at x: on the segment that ends at the first point at or right of x, the last
// point's y beyond the polyline.
double polylineY(const std::vector<AnalysisRuns::XY> &points, double x) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (x <= points[i].first + 1e-12) {
            const auto &[x0, y0] = points[i - 1];
            const auto &[x1, y1] = points[i];
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
    }
    return points.back().second;
}

} // namespace

std::optional<AnalysisRuns::XY> AnalysisRuns::autoMomentAxis() const {
    try {
        const GeometryInputs inputs = computeGeometryInputs();
        if (!inputs.slipPolyline || inputs.slipPolyline->size() < 2)
            return std::nullopt;
        const std::vector<XY> &points = *inputs.slipPolyline;
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);
        // About an axis at the origin, each slice's middle x is minus its weight arm.
        const std::vector<slope_stability::Slice> slices =
            geometry->generate_slices_on_polyline(points, 0.0, 0.0, document_.state().analysis.sliceCount);
        if (slices.empty())
            return std::nullopt;
        const double entryX = -slices.front().weight_arm - 0.5 * slices.front().width;
        const double exitX = -slices.back().weight_arm + 0.5 * slices.back().width;
        const XY axis =
            slope_stability::auto_moment_axis({entryX, polylineY(points, entryX)}, {exitX, polylineY(points, exitX)});
        // Engine x back to the section's own.
        return XY{isDirectionReversed() ? -axis.first : axis.first, axis.second};
    } catch (const std::exception &) {
        // A polyline that does not cut the section has no axis by the rule; the fields keep theirs.
        return std::nullopt;
    }
}

void AnalysisRuns::showPolylineCrackOnCanvas() {
    if (!canvas_)
        return;
    try {
        const GeometryInputs inputs = computeGeometryInputs();
        const TensionCrackInputs &crack = document_.state().tensionCrack;
        if (!(crack.angleEnabled || inputs.crackLine.size() >= 2) || !inputs.slipPolyline) {
            canvas_->clearTensionCrack();
            return;
        }
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);
        slope_stability::SlipSurfaceSpec spec;
        spec.circular = false;
        spec.polyline = *inputs.slipPolyline;
        spec.axis_x = inputs.axisX;
        spec.axis_y = inputs.axisY;
        // Reinforcement moves no crack: the marker is sliced without it.
        const slope_stability::AnalysisSlices sliced = slope_stability::generate_analysis_slices(
            *geometry, spec, {}, currentSliceOptions(inputs.crackLine, document_.state().analysis.sliceCount));
        const double mirror = isDirectionReversed() ? -1.0 : 1.0;
        if (sliced.crack_placed) {
            const double depth = slope_stability::crack_water_depth({crack.waterFraction, crack.waterDepth},
                                                                    sliced.crack_top_y, sliced.crack_bottom_y);
            canvas_->setTensionCrack(mirror * sliced.crack_x, sliced.crack_top_y, sliced.crack_bottom_y, depth > 0.0);
            return;
        }
        canvas_->clearTensionCrack();
        if (sliced.angle_dropped <= 0 || sliced.slices.empty())
            return;
        // The crest-side edge of the first slice the rule kept, from the ground down to the surface.
        const slope_stability::Slice &first = sliced.slices.front();
        const double x = inputs.axisX - first.weight_arm - 0.5 * first.width;
        const double surface = polylineY(*inputs.slipPolyline, x);
        const double ground = geometry->ground_elevation(x);
        if (ground > surface)
            canvas_->setTensionCrack(mirror * x, ground, surface, false);
    } catch (const std::exception &) {
        canvas_->clearTensionCrack();
    }
}

} // namespace tarvelo
