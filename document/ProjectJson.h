#pragma once
// The project JSON of one case and the document of all cases, as text, over the plain records:
// written and read without any window.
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

// The whole document: every case, which one is open, and the open case's records (which are
// newer than the open case's stored text while it is being edited).
struct DocumentContent {
    std::vector<AnalysisCase> cases;
    int openCaseIndex = 0;
    ProjectState open;
};

// What a document text holds. A plain project text (no "cases") gives no cases.
struct DocumentRead {
    ProjectState open;
    std::optional<std::vector<AnalysisCase>> cases;
    int currentCase = 0; // a valid index into cases, or 0
};

// The project JSON of one case: sorted keys, two-space indent, UTF-8, blanks as null.
std::string projectToJsonString(const ProjectState &state);
// Reads one project JSON text; throws ProjectFormatError when it is not one. A missing member
// takes its default; a member of the wrong kind is refused, never guessed.
ProjectState projectFromJsonString(const std::string &text);

// The open case's project JSON with every case ("cases", "current_case"), on one line. The
// open case's state is written from content.open. Without results, no case carries its F.S.,
// method or inputs print.
std::string documentToJsonString(const DocumentContent &content, bool withResults);
// Reads a document text (or a plain project text); throws ProjectFormatError when it is neither.
DocumentRead documentFromJsonString(const std::string &text);

// Moves the per-region values of one case's stored state (a project JSON text) with a change
// of region positions. A state that is not a project, or has no regions, is left as it is.
void applyRegionPositionChangeToState(std::string &projectJson, const RegionPositionChange &change);

} // namespace tarvelo
