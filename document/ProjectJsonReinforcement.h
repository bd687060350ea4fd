#pragma once
// The "reinforcements" member of the project JSON. Private to the document folder.
#include "document/ProjectState.h"

#include <nlohmann/json.hpp>

namespace tarvelo::json_fields {

// Writes "reinforcements": one object per element, every member whatever its kind and mode.
void writeReinforcements(nlohmann::json &project, const ProjectState &state);
// Replaces the elements with those of "reinforcements" (none when it is missing); refuses an
// element without its two ends, or a member of the wrong kind, with a sentence.
void readReinforcements(const nlohmann::json &project, ProjectState &state);

} // namespace tarvelo::json_fields
