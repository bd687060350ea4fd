#pragma once
// The water members of the project JSON ("pore_pressure", "water_table_points", the unit weight
// of water in "project_settings", and "tension_crack"). Private to the document folder.
#include "document/ProjectJsonFields.h"
#include "document/ProjectState.h"

namespace tarvelo::json_fields {

void writeWaterInputs(const ProjectState &state, json &project);
// Reads them into state, whose points are read already (an older file gives its water table as
// one level across the section). A missing member takes its default.
void readWaterInputs(const json &project, ProjectState &state);

} // namespace tarvelo::json_fields
