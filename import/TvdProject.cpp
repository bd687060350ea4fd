/*
 * Lays a converted section over the JSON of a fresh project and returns the merged text. Geometry,
 * materials, water table and live loads are written unconditionally, so an empty list replaces the
 * fresh one. Seismic, crack, ru and minimum depth are written only when the section has them;
 * otherwise the fresh values stand. The pore pressure mode is decided in two steps, water table
 * first and ru second, and that order matters.
 */
#include "import/TvdProject.h"

#include "document/MaterialJson.h"
#include "import/TvdImporter.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tarvelo {

namespace {

nlohmann::json pointsJson(const std::vector<std::pair<double, double>> &points) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto &[x, y] : points)
        list.push_back({{"x", x}, {"y", y}});
    return list;
}

} // namespace

std::string tvdSectionToProjectJson(const std::string &freshProject, const TvdSection &section) {
    using nlohmann::json;
    json project = json::parse(freshProject);
    // A JSON null would otherwise turn silently into an object at the first keyed write below.
    if (!project.is_object())
        throw std::runtime_error("The fresh project is not a JSON object.");

    json points = json::array();
    for (const TvdSection::Point &p : section.points)
        points.push_back({{"id", p.id}, {"x", p.x}, {"y", p.y}});
    json regions = json::array();
    int regionId = 0;
    for (const TvdRegion &region : section.regions) {
        const TvdMaterial *material = nullptr;
        for (const TvdMaterial &m : section.materials) {
            if (m.id == region.materialId)
                material = &m;
        }
        if (!material)
            continue;
        // The id advances only for regions written, so they stay consecutive: if the second of
        // three regions has no material, the others get 1 and 2.
        regions.push_back({{"id", ++regionId},
                           {"point_ids", region.pointIds},
                           {"unit_weight", material->unitWeight},
                           {"c", material->c},
                           {"phi_deg", material->phi},
                           {"material_id", material->id},
                           {"pore_pressure_acts", true}});
    }
    project["geometry"]["points"] = std::move(points);
    project["geometry"]["regions"] = std::move(regions);

    json materials = json::array();
    for (const TvdMaterial &m : section.materials)
        materials.push_back(materialToJson(m.id, QString::fromStdString(m.name), m.unitWeight, m.c, m.phi, true,
                                           QString::fromStdString(m.colour)));
    project["materials"] = std::move(materials);
    project["water_table_points"] = pointsJson(section.waterTable);
    // A water line needs two points; a single point is still stored above, but the mode stays 0.
    project["pore_pressure"]["mode"] = section.waterTable.size() >= 2 ? 1 : 0;
    project["project_settings"]["gamma_w"] = section.gammaW;
    json loads = json::array();
    for (const TvdSection::LiveLoad &load : section.liveLoads)
        loads.push_back({{"x_start", load.xStart}, {"x_end", load.xEnd}, {"q", load.q}});
    project["live_loads"] = std::move(loads);
    // Replaces the whole seismic object, whereas the crack keys below are set one by one and leave
    // their neighbours alone.
    if (section.seismicOn)
        project["seismic"] = {{"kh", section.kh}, {"kv", section.kv}};
    if (section.crackLine.size() >= 2) {
        project["tension_crack"]["enabled"] = true;
        project["tension_crack"]["water_fraction"] = section.crackWaterFraction;
        project["tension_crack"]["line"] = pointsJson(section.crackLine);
    }
    // Must follow the water table step: ru overrides mode 1 with 2, while the water points remain
    // in the project.
    if (section.poreMode > 0) {
        project["pore_pressure"]["mode"] = 2;
        project["pore_pressure"]["ru"] = section.ru;
    }
    if (section.poreMode == 2) {
        project["pore_pressure"]["ru_layers"] = true;
        json byMaterial = json::array();
        for (const auto &[id, ru] : section.ruByMaterial)
            byMaterial.push_back({{"material_id", id}, {"ru", ru}});
        project["pore_pressure"]["ru_by_material"] = std::move(byMaterial);
    }
    // Zero is a real depth and is written; negative means none.
    if (section.minDepth >= 0.0)
        project["ui_prefs"]["min_sliding_depth"] = section.minDepth;
    return project.dump();
}

} // namespace tarvelo
