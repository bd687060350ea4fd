#pragma once
// The records a new project starts from: what File > New and "Reset to defaults" both show.
#include "document/ProjectState.h"

namespace tarvelo {

// Every record at its default: no section, no materials, a dry slope, the default search and
// display choices. The snap spacing is the window's 1 m, not the 0.5 m a project file that
// names none is read with.
ProjectState newProjectState();

} // namespace tarvelo
