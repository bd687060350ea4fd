#pragma once
// The project JSON of one case, as text, over the plain records: written and read without any
// window. (The document of all cases is document/DocumentJson.h.)
#include "document/ProjectState.h"

#include <QStringList>

#include <nlohmann/json_fwd.hpp>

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

// The layout of the project JSON this program writes. Texts of a newer layout are read as this one.
constexpr int kProjectFormatVersion = 2;

// What a read of a project text leaves for whoever shows it, besides the records.
struct ProjectReadNotes {
    // Notes for the message of a completed open; each begins with a blank, to follow a sentence.
    QString loadNotes;
    // The file asked for a thorough grid search, which the grid search no longer has.
    bool thoroughDropped = false;
    // For the status line, in the warning style: the file had two moment axes that disagree.
    QString axesWarning;
    // The file was written by a newer version: what it holds that this one does not know is lost on saving.
    QString versionWarning;
    // Values the text holds outside the range their fields take, each "what from -> to" as it was
    // brought within: the case's own, and the project's that every case shares. A document read
    // lists every case's own, after its name when it has several cases.
    QStringList caseValuesChanged;
    QStringList sharedValuesChanged;
};

// What a read starts from besides the text.
struct ProjectReadContext {
    // The records shown before: a text without "ui_prefs" keeps their display preferences (all
    // but the view groups and the search-area switch). Null: those of a new project.
    const ProjectState *previous = nullptr;
    // The project file the text belongs to; a background drawing's relative name is taken against it.
    QString projectPath;
};

// The project JSON of one case: sorted keys, two-space indent, UTF-8, blanks as null. projectPath:
// the project file the text is for (may be empty), against which the background drawing's
// relative name is written.
std::string projectToJsonString(const ProjectState &state, const QString &projectPath = QString());
// The same as a JSON value, for a writer that puts it into a larger one without reading it back.
nlohmann::json projectToJsonValue(const ProjectState &state, const QString &projectPath = QString());
// The same with the long lists held out: "geometry"."points", each region's "point_ids" and "water_table_points". In
// the place of each stands a value no project holds (a discarded value, which the JSON writer writes as
// <discarded>), for a writer that puts the list's text there; the writer meets them in that order (keys sorted).
nlohmann::json projectToJsonValueWithListsHeld(const ProjectState &state, const QString &projectPath = QString());
// Reads one project JSON text; throws ProjectFormatError when it is not one. A member every
// project holds must be there; another missing member takes its default; a member of the wrong
// kind is refused, never guessed.
ProjectState projectFromJsonString(const std::string &text, const ProjectReadContext &context = {},
                                   ProjectReadNotes *notes = nullptr);
// The same, leaving the text's parsed tree in parsed for a caller that reads more of it.
ProjectState projectFromJsonString(const std::string &text, const ProjectReadContext &context, ProjectReadNotes *notes,
                                   nlohmann::json &parsed);
// The same for a project text already parsed, with a limit on its nesting (json_depth::parseLimited
// or a reader of this file): what the text's reader does after its parse.
ProjectState projectFromJsonValue(const nlohmann::json &project, const ProjectReadContext &context = {},
                                  ProjectReadNotes *notes = nullptr);

// Moves the per-region values of one case's stored state (a project JSON text) with a change
// of region positions. A state that is not a project, or has no regions, is left as it is.
void applyRegionPositionChangeToState(std::string &projectJson, const RegionPositionChange &change);

} // namespace tarvelo
