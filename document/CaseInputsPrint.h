#pragma once
// The inputs print of one analysis case: a digest of exactly the members of its project JSON that
// the analysis reads, so that a stored result can tell whether it still belongs to its case.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

// The SHA-256 digest, as 64 lower-case hexadecimal digits, of the compact JSON of the case's
// solver inputs taken from projectJson (a project JSON text of any shape: a missing or malformed
// member reads as null). forStoredResult: the print stored with a result and compared with it
// later, which also holds the block search's moment axis and a polyline slip surface; false: the
// print taken when a run begins and ends. Empty, which no real print equals, when the text is not
// JSON or cannot be written back.
std::string caseInputsPrint(const std::string &projectJson, bool forStoredResult);

// Both prints of projectJson, which is read once for the two: each is caseInputsPrint's.
struct CaseInputsPrints {
    std::string run;    // forStoredResult false
    std::string stored; // forStoredResult true
};
CaseInputsPrints caseInputsPrints(const std::string &projectJson);

// The members of project (a project JSON value) that the print digests, as caseInputsPrint takes them from the value
// its text is read into. A member held out of project stays held out of them.
nlohmann::json caseSolverInputs(const nlohmann::json &project, bool forStoredResult);
// The print of a compact JSON text of solver inputs given in pieces: that of the whole text.
std::string printOfPieces(const std::vector<std::string_view> &pieces);

} // namespace tarvelo
