// The import record of an imported case: the file, the analysis, every note, and the search
// settings the file set differently from a drawn section.
#include "gsz/GszProject.h"

#include "engine/format.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tarvelo {

// Gathers the settings for the import record by comparing the case's "ui_prefs" and "search"
// blocks with fixed defaults. A setting at its default leaves no key, so an empty object means
// that nothing differs, and attachImportSource then writes no "settings" entry at all. A project
// that is not a JSON object also gives the empty object.
nlohmann::json importedSettings(const nlohmann::json &project) {
    nlohmann::json r = nlohmann::json::object();
    if (!project.is_object())
        return r;
    const auto prefs = project.find("ui_prefs");
    if (prefs != project.end() && prefs->is_object()) {
        // The values are kept as the case text writes them (0 stays an integer), compared as numbers.
        const auto differs = [&](const char *key, double fallback) {
            // A missing key counts as no difference. With a fallback of 1.0, a stored integer 0 is
            // unequal and is copied as 0, while a stored 1 equals 1.0 and is left out. A value
            // that is not a number makes get throw the library's type error.
            const auto v = prefs->find(key);
            if (v != prefs->end() && !(v->get<double>() == fallback))
                r[key] = *v;
        };
        differs("min_sliding_area", 1.0);
        differs("min_sliding_depth", 0.1);
        // The two limits are recorded only while the switch is on; with it off, limits left in the
        // preferences have no effect on the record.
        if (prefs->value("slip_limits_enabled", false)) {
            const auto limit = [&](const char *key) {
                const auto v = prefs->find(key);
                if (v == prefs->end())
                    return nlohmann::json(0.0);
                (void)v->get<double>(); // a text here is the library's type error
                return *v;
            };
            // Always a two-element array, left then right, with 0.0 for a limit that is absent.
            // gszFromFileItems relies on that size and order.
            r["slip_limits"] = {limit("slip_limit_left"), limit("slip_limit_right")};
        }
    }
    const auto search = project.find("search");
    if (search != project.end() && search->is_object() && search->value("grid_polygon_enabled", false))
        r["grid_polygon"] = true;
    return r;
}

// Builds the count text in one of three forms: all imported, some left out without a refusal, or
// some refused. With 2 imported, 7 in the file and refused A, B, C and D, the result is: 2 of the
// 7 analyses in the file (4 refused: "A", "B", "C" and 1 more; 1 not SLOPE/W).
std::string gszImportCount(std::size_t imported, std::size_t inFile, const std::vector<std::string> &refused) {
    if (imported == inFile && refused.empty())
        return std::to_string(imported) + " analysis/analyses";
    // The counts are unsigned, so the subtraction is capped: if imported plus refused exceeded
    // inFile, the result would wrap to a huge number instead of being 0.
    const std::size_t others = inFile - std::min(inFile, imported + refused.size());
    std::string text = std::to_string(imported) + " of the " + std::to_string(inFile) + " analyses in the file (";
    if (refused.empty())
        return text + "the rest are not SLOPE/W analyses)";
    // A few names, enough to find their notes by.
    constexpr std::size_t named = 3;
    text += std::to_string(refused.size()) + " refused: ";
    for (std::size_t i = 0; i < refused.size() && i < named; ++i)
        text += (i ? ", \"" : "\"") + validUtf8(refused[i]) + "\"";
    if (refused.size() > named)
        text += " and " + std::to_string(refused.size() - named) + " more";
    if (others > 0)
        text += "; " + std::to_string(others) + " not SLOPE/W";
    return text + ")";
}

// Rewrites each case's projectJson in place by parsing it, adding the "import" object and dumping
// it again. The text must already be valid JSON, because parse is called with exceptions on and
// comments disallowed. An "import" entry already there is replaced.
void attachImportSource(std::vector<GszProjectCase> &cases, const std::string &file,
                        const std::vector<std::string> &fileNotes) {
    for (GszProjectCase &c : cases) {
        nlohmann::json project = nlohmann::json::parse(c.projectJson, nullptr, true, false);
        nlohmann::json notes = nlohmann::json::array();
        // The library's dump throws on a string that is not valid UTF-8, so the notes, the file
        // name and the analysis name pass through validUtf8 before they go into the record.
        for (const std::string &n : c.notes)
            notes.push_back(validUtf8(n));
        // The notes about the file as a whole follow the case's own and are repeated in every
        // case, so that each record can be read alone.
        for (const std::string &n : fileNotes)
            notes.push_back(validUtf8(n));
        nlohmann::json record = {
            {"file", validUtf8(file)}, {"analysis", validUtf8(c.analysis)}, {"notes", std::move(notes)}};
        nlohmann::json settings = importedSettings(project);
        // The export names an analysis it writes with another method than the file's.
        if (!c.method.empty() && c.method != "Morgenstern-Price")
            settings["method"] = c.method;
        if (!settings.empty())
            record["settings"] = std::move(settings);
        project["import"] = std::move(record);
        c.projectJson = project.dump();
    }
}

namespace {

// A stored value and a shown one count as equal within the spin boxes' rounding.
bool shows(const nlohmann::json &stored, const std::optional<double> &shown) {
    // A field without a shown value, or a stored value that is not a number, never matches.
    // Callers can therefore dereference the shown value once this has returned true.
    if (!shown || !stored.is_number())
        return false;
    const double v = stored.get<double>();
    // The margin grows with the stored value, and the added 1 keeps it above zero at 0: it is 1e-9
    // for a stored 0 and 1e-7 for a stored 99.
    return std::abs(*shown - v) <= (std::abs(v) + 1) * 1e-9;
}

std::string fixed2(double v) {
    return slope_stability::format_f(v, 2);
}

} // namespace

// Lists the recorded settings that the search fields still show. An item needs both the key in the
// record and a matching shown value, so a field changed since the import drops out of the list.
std::vector<std::string> gszFromFileItems(const nlohmann::json &settings, const GszShownSearch &shown) {
    std::vector<std::string> items;
    if (!settings.is_object())
        return items;
    const auto area = settings.find("min_sliding_area");
    if (area != settings.end() && shows(*area, shown.minArea))
        // A file without a minimum sliding volume gives 0; one with it gives its volume per metre.
        items.push_back("min sliding area " + fixed2(*shown.minArea) + " m2 (a drawn section: 1.00; " +
                        (area->is_number() && area->get<double>() == 0
                             ? "SLOPE/W has none"
                             : "the file's minimum sliding volume per metre") +
                        ")");
    const auto depth = settings.find("min_sliding_depth");
    if (depth != settings.end() && shows(*depth, shown.minDepth))
        items.push_back("min sliding depth " + fixed2(*shown.minDepth) + " m (a drawn section: 0.10)");
    const auto limits = settings.find("slip_limits");
    // The array's type and size are tested before its elements are indexed. The tick box must be
    // on and both limits must match; an unset tick counts as off, and one changed limit removes
    // the whole item.
    if (limits != settings.end() && limits->is_array() && limits->size() == 2 &&
        shown.slipLimitsTicked.value_or(false) && shows((*limits)[0], shown.leftLimit) &&
        shows((*limits)[1], shown.rightLimit))
        items.push_back("slip limits x " + fixed2(*shown.leftLimit) + " to " + fixed2(*shown.rightLimit) +
                        " (a drawn section: off)");
    const auto polygon = settings.find("grid_polygon");
    // Comparing the JSON value with true gives false for any other type, where reading it as a
    // bool would throw.
    if (polygon != settings.end() && *polygon == true && shown.polygonTicked.value_or(false))
        items.push_back("the search polygon (a drawn section: off)");
    return items;
}

// Joins the items with "; " and closes with a full stop. An empty list gives an empty string, so
// no heading appears without items.
std::string gszFromFileNote(const std::vector<std::string> &items) {
    if (items.empty())
        return {};
    std::string note = "From the .gsz file, not this program's defaults: ";
    for (std::size_t i = 0; i < items.size(); ++i)
        note += (i ? "; " : "") + items[i];
    return note + ".";
}

} // namespace tarvelo
