#pragma once
// The project JSON's live loads ("live_loads") and seismic coefficients ("seismic"). Private to the
// document folder: the project JSON writer and reader call these for their members.
#include "document/ProjectJsonFields.h"
#include "document/ProjectState.h"

namespace tarvelo::json_fields {

// Writes "live_loads" (always, [] when there are none) and "seismic" into the project object.
void writeLoads(const ProjectState &state, json &project);
// Reads them: without "live_loads" there are no loads, without "seismic" both coefficients are 0.
// A coefficient is taken as its field holds it; one that changes so is noted in changes.
void readLoads(const Reader &project, ProjectState &state, QStringList &changes);

} // namespace tarvelo::json_fields
