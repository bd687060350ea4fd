#pragma once
// The project JSON of one case, as text, over the plain records: written and read without any
// window. (The document of all cases is document/DocumentJson.h.)
#include "document/ProjectState.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvelo {

// A project or document text that the readers refuse; what() is the sentence the user reads.
class ProjectFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The project JSON of one case: sorted keys, two-space indent, UTF-8, blanks as null.
std::string projectToJsonString(const ProjectState &state);
// Reads one project JSON text; throws ProjectFormatError when it is not one. A missing member
// takes its default; a member of the wrong kind is refused, never guessed.
ProjectState projectFromJsonString(const std::string &text);

// Moves the per-region values of one case's stored state (a project JSON text) with a change
// of region positions. A state that is not a project, or has no regions, is left as it is.
void applyRegionPositionChangeToState(std::string &projectJson, const RegionPositionChange &change);

} // namespace tarvelo
