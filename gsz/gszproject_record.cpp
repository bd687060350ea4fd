// The import record of an imported case: the file, the analysis, every note, and the search
// settings the file set differently from a drawn section.
#include "gsz/GszProject.h"

#include <nlohmann/json.hpp>

namespace tarvelo {

nlohmann::json importedSettings(const nlohmann::json &project) {
    nlohmann::json r = nlohmann::json::object();
    if (!project.is_object())
        return r;
    const auto prefs = project.find("ui_prefs");
    if (prefs != project.end() && prefs->is_object()) {
        // The values are kept as the case text writes them (0 stays an integer), compared as numbers.
        const auto differs = [&](const char *key, double fallback) {
            const auto v = prefs->find(key);
            if (v != prefs->end() && !(v->get<double>() == fallback))
                r[key] = *v;
        };
        differs("min_sliding_area", 1.0);
        differs("min_sliding_depth", 0.1);
        if (prefs->value("slip_limits_enabled", false)) {
            const auto limit = [&](const char *key) {
                const auto v = prefs->find(key);
                if (v == prefs->end())
                    return nlohmann::json(0.0);
                (void)v->get<double>(); // a text here is the library's type error
                return *v;
            };
            r["slip_limits"] = {limit("slip_limit_left"), limit("slip_limit_right")};
        }
    }
    const auto search = project.find("search");
    if (search != project.end() && search->is_object() && search->value("grid_polygon_enabled", false))
        r["grid_polygon"] = true;
    return r;
}

void attachImportSource(std::vector<GszProjectCase> &cases, const std::string &file,
                        const std::vector<std::string> &fileNotes) {
    for (GszProjectCase &c : cases) {
        nlohmann::json project = nlohmann::json::parse(c.projectJson, nullptr, true, false);
        nlohmann::json notes = nlohmann::json::array();
        for (const std::string &n : c.notes)
            notes.push_back(validUtf8(n));
        for (const std::string &n : fileNotes)
            notes.push_back(validUtf8(n));
        nlohmann::json record = {
            {"file", validUtf8(file)}, {"analysis", validUtf8(c.analysis)}, {"notes", std::move(notes)}};
        nlohmann::json settings = importedSettings(project);
        if (!settings.empty())
            record["settings"] = std::move(settings);
        project["import"] = std::move(record);
        c.projectJson = project.dump();
    }
}

} // namespace tarvelo
