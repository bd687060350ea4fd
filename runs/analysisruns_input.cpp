/*
 * Derives the geometry inputs from the project state and builds the section's region geometry from
 * them, keeping the last successful build under a mutex so that a call with equal inputs shares
 * that object instead of building again.
 */
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"

#include <cstring>

namespace tarvelo {

GeometryInputs AnalysisRuns::computeGeometryInputs() const {
    return tarvelo::computeGeometryInputs(document_.state(), isDirectionReversed());
}

std::shared_ptr<const slope_stability::RegionGeometry> AnalysisRuns::buildGeometry(const GeometryInputs &inputs) const {
    const double gammaW = document_.state().settings.gammaW;
    const std::lock_guard<std::mutex> lock(keptGeometryMutex_);
    // Compared bit by bit, so 0.0 and -0.0 count as different and force a rebuild.
    if (keptGeometry_ && std::memcmp(&keptGeometry_->gammaW, &gammaW, sizeof gammaW) == 0 &&
        sameGeometrySource(keptGeometry_->inputs, inputs))
        return keptGeometry_->geometry;
    // A refused build keeps nothing: the next call is refused the same way.
    keptGeometry_.reset();
    std::shared_ptr<const slope_stability::RegionGeometry> geometry = tarvelo::buildGeometry(inputs, gammaW);
    keptGeometry_ = KeptGeometry{inputs, gammaW, geometry};
    return geometry;
}

} // namespace tarvelo
