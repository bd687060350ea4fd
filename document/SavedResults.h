#pragma once
// Which stored results a project file carries, and which it gives back: results go into the file
// only when the user asked for them, and come back only under the same wish and only from this
// very build of the program. Both work on the parsed document, just before it is written or just
// after it is read; the results on screen are never touched.
#include "widgets/BuildInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tarvelo {

// keepResults false: every case loses its result; true: only the mark of results taken from a
// file goes. A document that is not an object with a list of cases is left as it is.
void savedResultsForFile(nlohmann::json &document, bool keepResults);

// Keeps a case's result only when keepResults is true and the result has an F.S., a print and
// buildId as its build; kept results are marked as taken from the file. Whether their inputs
// still match is for the print, once the document is loaded.
void savedResultsFromFile(nlohmann::json &document, bool keepResults, const std::string &buildId);

} // namespace tarvelo
