#pragma once
// What the analysis cases of a project share: one section (points and region shapes), one
// material library, one background drawing, the project settings, the report contents and most
// display settings. Each case keeps the rest, and its own soil values per region. The case on
// screen is the source of the shared parts; a stored case takes them when it is used.
//
// These work on project JSON texts by key, so that they carry every member present, whichever
// part of the program wrote it.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tarvelo {

// The case state with the shared parts of source (the project JSON on screen), as compact JSON
// text. Regions are matched by position: each keeps the case's material reference and soil
// values, and takes its id, outline and label position from the source. Throws the JSON library's
// errors for a text that is not JSON.
std::string mergeSharedIntoCaseState(const std::string &caseState, const std::string &source);

} // namespace tarvelo
