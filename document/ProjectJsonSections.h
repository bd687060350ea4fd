#pragma once
// The sections of the project JSON written and read outside ProjectJson.cpp: the shared settings
// ("project_settings", "report_contents", "import"), the analysis settings ("trial_circle",
// "slip_surface", "search", "analysis_direction") and the view ("ui_prefs", "background").
// Private to the document folder.
#include "document/ProjectJson.h"

#include <nlohmann/json.hpp>

namespace tarvelo::json_sections {

using json = nlohmann::json;

void writeSharedSettings(json &project, const ProjectState &state);
void readSharedSettings(const json &project, ProjectState &state, ProjectReadNotes &notes);

void writeAnalysisSettings(json &project, const ProjectState &state);
void readAnalysisSettings(const json &project, ProjectState &state, ProjectReadNotes &notes);

// "ui_prefs" and "background".
void writeView(json &project, const ProjectState &state, const QString &projectPath);
// previous: the records whose display preferences a text without "ui_prefs" keeps.
void readView(const json &project, ProjectState &state, const ProjectState &previous, const QString &projectPath);

} // namespace tarvelo::json_sections
