#include "document/SharedParts.h"

#include <nlohmann/json.hpp>

#include <array>

namespace tarvelo {

using json = nlohmann::json;

namespace {

constexpr std::array<const char *, 33> kSharedDisplayKeys = {"view_groups_17",
                                                             "view_groups_16",
                                                             "view_groups_13",
                                                             "view_groups",
                                                             "show_region_labels",
                                                             "region_label_mode",
                                                             "show_same_material_edges",
                                                             "snap_enabled",
                                                             "snap_grid_size",
                                                             "axis_visible",
                                                             "axis_font_size",
                                                             "axis_position",
                                                             "axis_range_mode",
                                                             "axis_x_auto",
                                                             "axis_y_auto",
                                                             "axis_x_min",
                                                             "axis_x_max",
                                                             "axis_x_step",
                                                             "axis_y_min",
                                                             "axis_y_max",
                                                             "axis_y_step",
                                                             "x_axis_label",
                                                             "y_axis_label",
                                                             "show_origin_marker",
                                                             "contour_auto_scale",
                                                             "contour_bands",
                                                             "contour_isolines",
                                                             "contour_grid_lines",
                                                             "contour_fs_min",
                                                             "contour_fs_max",
                                                             "contour_interval",
                                                             "search_area_shown",
                                                             "computation_table"};

// What a region of a case keeps of its own when the shapes come from the screen.
constexpr std::array<const char *, 5> kRegionOwnKeys = {"material_id", "unit_weight", "c", "phi_deg",
                                                        "pore_pressure_acts"};

bool hasObject(const json &parent, const char *key) {
    const auto found = parent.find(key);
    return found != parent.end() && found->is_object();
}

} // namespace

void copyViewGroups(const json &from, json &to) {
    if (!from.is_object() || !hasObject(from, "ui_prefs"))
        return;
    const json &source = from.at("ui_prefs");
    for (const char *key : kSharedDisplayKeys) {
        const auto found = source.find(key);
        if (found != source.end())
            to["ui_prefs"][key] = *found;
        else if (to.is_object() && hasObject(to, "ui_prefs"))
            to["ui_prefs"].erase(key);
    }
}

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
