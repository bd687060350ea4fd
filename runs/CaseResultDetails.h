#pragma once
// What a case keeps of its last run besides its results: the run log and the card details read
// from it.
#include "document/ProjectState.h"

#include <QString>

namespace tarvelo {

class AnalysisRuns;

// Clears the case's run log and card details (not its warnings, which the results table set);
// when the case has a result (a critical F.S.), keeps statusText as its run log, adds the log's
// card warnings that the case does not hold yet, and reads the sliding mass and deepest slice from
// it. A detail the log does not carry stays empty.
void recordCaseResultDetails(AnalysisCase &openCase, const QString &statusText);

// The card details the slices of the surface on screen give, for a case with a result: the sliding
// mass (the sum of width x height) and the deepest slice, and, for a polyline, its entry and exit in
// the section's x (mirrored back when the analysis runs reversed) with y on the surface. A surface
// that cannot be sliced leaves them absent.
void recordSurfaceDetails(AnalysisCase &openCase, const AnalysisRuns &runs);

} // namespace tarvelo
