// The polyline slip surface's automatic moment axis: SLOPE/W's rule applied to where the polyline
// on screen enters and leaves the sliding mass.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/block_search.h"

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
        const std::unique_ptr<slope_stability::RegionGeometry> geometry = buildGeometry(inputs);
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

} // namespace tarvelo
