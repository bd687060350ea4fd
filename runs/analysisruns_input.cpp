#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"

namespace tarvelo {

GeometryInputs AnalysisRuns::computeGeometryInputs() const {
    return tarvelo::computeGeometryInputs(document_.state(), isDirectionReversed());
}

std::unique_ptr<slope_stability::RegionGeometry> AnalysisRuns::buildGeometry(const GeometryInputs &inputs) const {
    return tarvelo::buildGeometry(inputs, document_.state().settings.gammaW);
}

} // namespace tarvelo
