#include "document/SharedParts.h"

#include "document/JsonDepth.h"
#include "document/ProjectJsonView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace tarvelo {

using json = nlohmann::json;

namespace {

// What a region of a case keeps of its own when the shapes come from the screen.
constexpr std::array<const char *, 5> kRegionOwnKeys = {"material_id", "unit_weight", "c", "phi_deg",
                                                        "pore_pressure_acts"};

bool hasObject(const json &parent, const char *key) {
    const auto found = parent.find(key);
    return found != parent.end() && found->is_object();
}

using Section = std::pair<std::map<long long, std::pair<json, json>>, std::vector<std::vector<long long>>>;

// The section of a project JSON as the cases share it; none when its geometry does not read.
std::optional<Section> sectionOf(const json &project) {
    if (!project.is_object() || !hasObject(project, "geometry"))
        return std::nullopt;
    const json &geometry = project.at("geometry");
    const auto points = geometry.find("points");
    const auto regions = geometry.find("regions");
    if (points == geometry.end() || !points->is_array() || regions == geometry.end() || !regions->is_array())
        return std::nullopt;
    Section section;
    for (const json &point : *points) {
        if (!point.is_object() || !point.contains("id") || !point.at("id").is_number_integer())
            return std::nullopt;
        section.first[point.at("id").get<long long>()] = {point.value("x", json()), point.value("y", json())};
    }
    for (const json &region : *regions) {
        std::vector<long long> outline;
        if (region.is_object() && region.contains("point_ids") && region.at("point_ids").is_array()) {
            for (const json &id : region.at("point_ids"))
                outline.push_back(id.is_number_integer() ? id.get<long long>() : -1);
        }
        // A closing repeat of the first point is the same outline (never below three ids).
        while (outline.size() > 3 && outline.back() == outline.front())
            outline.pop_back();
        section.second.push_back(std::move(outline));
    }
    return section;
}

// Coordinates written by different programs round differently: a difference far below any
// drawing's precision is the same point.
bool sameCoordinate(const json &a, const json &b) {
    if (!a.is_number() || !b.is_number())
        return a.is_number() == b.is_number();
    const double x = a.get<double>();
    const double y = b.get<double>();
    return std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(x));
}

bool sameSection(const Section &a, const Section &b) {
    if (a.first.size() != b.first.size() || a.second != b.second)
        return false;
    for (const auto &[id, xy] : a.first) {
        const auto other = b.first.find(id);
        if (other == b.first.end() || !sameCoordinate(xy.first, other->second.first) ||
            !sameCoordinate(xy.second, other->second.second))
            return false;
    }
    return true;
}

// Whether two projects' geometry is one section without building either: the same points and,
// region by region, the same outline ids of the same kinds (an id that is not an integer counts as
// none). What differs only in form (rounding, order, a closing repeat) is for sameSection.
bool sameGeometryAsWritten(const json &a, const json &b) {
    if (!hasObject(a, "geometry") || !hasObject(b, "geometry"))
        return false;
    const json &first = a.at("geometry");
    const json &second = b.at("geometry");
    const auto points = first.find("points");
    const auto otherPoints = second.find("points");
    const auto regions = first.find("regions");
    const auto otherRegions = second.find("regions");
    if (points == first.end() || otherPoints == second.end() || regions == first.end() ||
        otherRegions == second.end() || !regions->is_array() || !otherRegions->is_array() ||
        regions->size() != otherRegions->size())
        return false;
    for (std::size_t k = 0; k < regions->size(); ++k) {
        const json &region = (*regions)[k];
        const json &other = (*otherRegions)[k];
        if (!region.is_object() || !other.is_object())
            return false;
        const auto ids = region.find("point_ids");
        const auto otherIds = other.find("point_ids");
        if (ids == region.end() || otherIds == other.end() || !ids->is_array() || !otherIds->is_array() ||
            ids->size() != otherIds->size())
            return false;
        for (std::size_t n = 0; n < ids->size(); ++n) {
            const json &id = (*ids)[n];
            const json &otherId = (*otherIds)[n];
            if (id.is_number_integer() != otherId.is_number_integer() || id != otherId)
                return false;
        }
    }
    return *points == *otherPoints;
}

} // namespace

std::vector<int> casesWithOwnSection(const json &document) {
    std::vector<int> own;
    const auto cases = document.is_object() ? document.find("cases") : document.end();
    if (cases == document.end() || !cases->is_array())
        return own;
    // Built once a case's geometry is not the top's as written: a surveyed ground line makes a
    // section of hundreds of thousands of points, and most files repeat the top's in every case.
    std::optional<std::optional<Section>> shared;
    for (std::size_t k = 0; k < cases->size(); ++k) {
        const json &entry = (*cases)[k];
        if (!entry.is_object() || !entry.contains("state"))
            continue;
        const json &state = entry.at("state");
        if (sameGeometryAsWritten(state, document))
            continue;
        if (!shared)
            shared = sectionOf(document);
        if (!*shared)
            return {};
        const std::optional<Section> section = sectionOf(state);
        if (section && !sameSection(*section, **shared))
            own.push_back(int(k));
    }
    return own;
}

CasesWithOwnSection casesWithOwnSection(const std::string &documentText) {
    try {
        return casesWithOwnSectionNamed(json_depth::parseLimited(documentText));
    } catch (const std::exception &) {
        return {};
    }
}

CasesWithOwnSection casesWithOwnSectionNamed(const json &document) {
    CasesWithOwnSection found;
    try {
        const std::vector<int> own = casesWithOwnSection(document);
        if (own.empty())
            return found;
        const json &cases = document.at("cases");
        const auto nameOf = [&cases](std::size_t k) {
            const auto name = cases[k].find("name");
            return name != cases[k].end() && name->is_string() ? QString::fromStdString(name->get<std::string>())
                                                               : QStringLiteral("Case");
        };
        for (int k : own)
            found.names << nameOf(std::size_t(k));
        const auto current = document.find("current_case");
        std::size_t open = 0;
        if (current != document.end() && current->is_number_integer() && current->get<long long>() >= 0 &&
            current->get<long long>() < (long long)cases.size())
            open = std::size_t(current->get<long long>());
        if (cases[open].is_object())
            found.openCase = nameOf(open);
    } catch (const std::exception &) {
        return {};
    }
    return found;
}

namespace {

// The merge on texts already read.
std::string mergeSharedInto(json target, const json &screen) {
    if (screen.is_object()) {
        if (hasObject(screen, "geometry") && screen.at("geometry").contains("points"))
            target["geometry"]["points"] = screen.at("geometry").at("points");
        for (const char *key : {"materials", "project_settings", "report_contents"}) {
            if (screen.contains(key))
                target[key] = screen.at(key);
        }
        if (screen.contains("background"))
            target["background"] = screen.at("background");
        else
            target.erase("background");
    } else {
        target.erase("background");
    }
    copyViewGroups(screen, target);

    if (screen.is_object() && hasObject(screen, "geometry") && screen.at("geometry").contains("regions")) {
        const json &shapes = screen.at("geometry").at("regions");
        const json *own = nullptr;
        if (hasObject(target, "geometry") && target.at("geometry").contains("regions"))
            own = &target.at("geometry").at("regions");
        json regions = json::array();
        if (shapes.is_array()) {
            for (std::size_t k = 0; k < shapes.size(); ++k) {
                json region = shapes[k];
                if (own && own->is_array() && k < own->size() && (*own)[k].is_object() && region.is_object()) {
                    for (const char *key : kRegionOwnKeys) {
                        const auto kept = (*own)[k].find(key);
                        if (kept != (*own)[k].end())
                            region[key] = *kept;
                    }
                }
                regions.push_back(std::move(region));
            }
        }
        target["geometry"]["regions"] = std::move(regions);
    }
    return target.dump(-1, ' ', false, json::error_handler_t::strict);
}

} // namespace

std::string mergeSharedIntoCaseState(const std::string &caseState, const std::string &source) {
    json target = json::parse(caseState);
    return mergeSharedInto(std::move(target), json::parse(source));
}

std::string sharedPartsKey(const std::string &source) {
    // Merged into an empty state, the source leaves every part the merge copies; whether its
    // display preferences are an object decides, besides, whether a case's own shared ones go.
    // The source is read once for both.
    const json screen = json::parse(source);
    const bool prefsObject = screen.is_object() && hasObject(screen, "ui_prefs");
    return mergeSharedInto(json::object(), screen) + (prefsObject ? "1" : "0");
}

} // namespace tarvelo
