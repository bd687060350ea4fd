/*
 * Edits the parsed document in place, so nothing is returned. Both entry points find the "cases"
 * array, skip entries that are not objects, and either keep a case's result or clear it through
 * one shared helper. Keeping on the way out drops the from_file mark; keeping on the way in sets
 * it.
 */
#include "document/SavedResults.h"

#include <nlohmann/json.hpp>

namespace tarvelo {

using json = nlohmann::json;

namespace {

// A case object without a result.
void removeResult(json &caseObject) {
    // These two keys stay present, and the null is what savedResultsFromFile later reads as no
    // result; the others are erased.
    caseObject["critical_fs"] = nullptr;
    caseObject["critical_fs_method"] = "";
    for (const char *key : {"inputs_print", "computed_at", "computed_build", "from_file", "result_rows",
                            "gle_choice_line", "sliding_mass", "deepest_slice", "surface_ends", "warnings", "full_log"})
        caseObject.erase(key);
}

json *casesOf(json &document) {
    if (!document.is_object())
        return nullptr;
    const auto cases = document.find("cases");
    // The pointer leads into the document itself, so edits through it reach the caller.
    return cases != document.end() && cases->is_array() ? &*cases : nullptr;
}

bool nonEmptyString(const json &object, const char *key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() && !found->get_ref<const std::string &>().empty();
}

} // namespace

void savedResultsForFile(json &document, bool keepResults) {
    json *cases = casesOf(document);
    if (!cases)
        return;
    for (json &entry : *cases) {
        if (!entry.is_object())
            continue;
        if (keepResults)
            entry.erase("from_file");
        else
            removeResult(entry);
    }
}

void savedResultsFromFile(json &document, bool keepResults, const std::string &buildId) {
    json *cases = casesOf(document);
    if (!cases)
        return;
    for (json &entry : *cases) {
        if (!entry.is_object())
            continue;
        const auto fs = entry.find("critical_fs");
        const auto build = entry.find("computed_build");
        // Each iterator is compared with end() before it is read, and is_string() comes before
        // get_ref, which throws on another type.
        const bool keep = keepResults && fs != entry.end() && !fs->is_null() && nonEmptyString(entry, "inputs_print") &&
                          build != entry.end() && build->is_string() &&
                          build->get_ref<const std::string &>() == buildId;
        if (keep)
            entry["from_file"] = true;
        else
            removeResult(entry);
    }
}

} // namespace tarvelo
