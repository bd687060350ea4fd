#pragma once
// What the analysis cases of a project share: one section (points and region shapes), one
// material library, one background drawing, the project settings, the report contents and most
// display settings. Each case keeps the rest, and its own soil values per region. The case on
// screen is the source of the shared parts; a stored case takes them when it is used.
//
// These work on project JSON texts by key, so that they carry every member present, whichever
// part of the program wrote it.
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace tarvelo {

// The case state with the shared parts of source (the project JSON on screen), as compact JSON
// text. Regions are matched by position: each keeps the case's material reference and soil
// values, and takes its id, outline and label position from the source. Throws the JSON library's
// errors for a text that is not JSON.
std::string mergeSharedIntoCaseState(const std::string &caseState, const std::string &source);

// What of source the merge above reads, as text: two sources with the same key give every case
// state the same merge. Throws the JSON library's errors for a text that is not JSON.
std::string sharedPartsKey(const std::string &source);

// The cases of a document JSON whose own section (points by id and their coordinates, the
// regions' outlines by position) is not the one the document opens with (its top-level
// geometry), by index into "cases". Such a case would run on that section once opened: a file
// written elsewhere may hold them. Cases whose state is missing or malformed are not listed.
std::vector<int> casesWithOwnSection(const nlohmann::json &document);

// The same cases of a document text, by name ("Case" for one without), with the name of the case
// the document opens; none for a text that does not read (its reader says why).
struct CasesWithOwnSection {
    QStringList names;
    QString openCase;
};
CasesWithOwnSection casesWithOwnSection(const std::string &documentText);
// The same of a document already parsed.
CasesWithOwnSection casesWithOwnSectionNamed(const nlohmann::json &document);

} // namespace tarvelo
