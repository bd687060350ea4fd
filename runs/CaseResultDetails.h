#pragma once
// What a case keeps of its last run besides its results: the run log and the card details read
// from it.
#include "document/ProjectState.h"

#include <QString>

namespace tarvelo {

// Clears the case's run log and card details; when the case has a result (a critical F.S.), keeps
// statusText as its run log and reads the card's warnings, sliding mass and deepest slice from it.
// A detail the log does not carry stays empty.
void recordCaseResultDetails(AnalysisCase &openCase, const QString &statusText);

} // namespace tarvelo
