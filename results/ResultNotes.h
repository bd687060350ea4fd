#pragma once
// Notes on the results a project brought with it.
#include "document/ProjectState.h"

#include <QString>

#include <vector>

namespace tarvelo {

// After an open: the cases whose F.S. came from the file and was not computed since, with the
// distinct stamps of when and by which build it was computed, as a clause for the status line;
// empty when no case qualifies.
QString loadedResultsNote(const std::vector<AnalysisCase> &cases);

} // namespace tarvelo
