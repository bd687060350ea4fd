#pragma once
// The water members of the project JSON ("pore_pressure", "water_table_points", the unit weight
// of water in "project_settings", and "tension_crack"). Private to the document folder.
#include "document/ProjectJsonFields.h"
#include "document/ProjectState.h"

namespace tarvelo::json_fields {

void writeWaterInputs(const ProjectState &state, json &project);
// A list of points as "water_table_points" holds it.
json pointList(const std::vector<std::pair<double, double>> &points);
// Reads them into state, whose points are read already (an older file gives its water table as
// one level across the section). A missing member takes its default; a value outside its field's
// range is brought within it and noted in changes.
void readWaterInputs(const json &project, ProjectState &state, QStringList &changes);

} // namespace tarvelo::json_fields
