#pragma once
// The parts of the project JSON that the document of cases and the merge of shared parts handle
// as JSON: the shared display members of "ui_prefs", the view-group set stored in four widths,
// and the background drawing's object.
#include "document/ViewPreferences.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace tarvelo {

// Carries the display members of "ui_prefs" that every case of a project shares from one project
// JSON to another: a member the source lacks is taken out of the target; the target's per-case
// members (slip limits, sliding-mass filters, the end-angle note) stay. A source without
// "ui_prefs" changes nothing.
void copyViewGroups(const nlohmann::json &from, nlohmann::json &to);

// The 17-group set of a "ui_prefs" object: "view_groups_17" when present, else the widest older
// form present, unfolded. Every group when there is none. Throws ProjectFormatError for a value
// that is not a number.
unsigned viewGroupsFromPrefs(const nlohmann::json &prefs);
unsigned viewGroupsFromOlderPrefs(const nlohmann::json &prefs);

// The "background" object. The file is also written relative to the project file's folder, so
// that a project moved with its drawing finds it again.
nlohmann::json backgroundToJson(const BackgroundImageState &state, const QString &projectPath);
// Lenient with numbers and paths (a wrong kind takes the default); a switch that is not true or
// false, or a method or direction that is not text, throws ProjectFormatError. A relative name
// that finds a file beside the project wins over the stored absolute one.
BackgroundImageState backgroundFromJson(const nlohmann::json &value, const QString &projectPath);

} // namespace tarvelo
