#pragma once
// The way a section's slope faces, from the ground its kept regions make (the highest of their edges over each x),
// read at every corner and a hair to each side of it.
#include "runs/AnalysisRuns.h"

#include <utility>
#include <vector>

namespace tarvelo {

// The regions' corners in drawing order, one polygon per region that takes part.
AnalysisRuns::SlopeFacing slopeFacingOf(const std::vector<std::vector<std::pair<double, double>>> &polygons);
// The same by asking every edge at every sample: the reference slopeFacingOf must match exactly.
AnalysisRuns::SlopeFacing slopeFacingOfPlain(const std::vector<std::vector<std::pair<double, double>>> &polygons);

} // namespace tarvelo
