#include "document/SharedParts.h"

#include "document/ProjectJsonView.h"

#include <nlohmann/json.hpp>

#include <array>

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

} // namespace

std::string mergeSharedIntoCaseState(const std::string &caseState, const std::string &source) {
    json target = json::parse(caseState);
    const json screen = json::parse(source);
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

} // namespace tarvelo
