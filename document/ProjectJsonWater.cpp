#include "document/ProjectJsonWater.h"

#include "document/QuantityLimits.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace tarvelo::json_fields {

json pointList(const std::vector<std::pair<double, double>> &points) {
    json list = json::array();
    for (const auto &[x, y] : points)
        list.push_back({{"x", number(x)}, {"y", number(y)}});
    return list;
}

namespace {

// A number of a member that is read into an input field: missing gives the fallback, anything
// but a number is refused, and the value is brought into the field's range as the field would.
// label names a changed value in the note, which has no owner to say whose it is.
double fieldNumber(const Reader &object, const char *key, double fallback, double low, double high, const char *what,
                   const char *label, QStringList &changes) {
    if (!object.has(key))
        return fallback;
    return intoRange(object.requiredNumber(key, what), low, high, label, changes);
}

std::vector<std::pair<double, double>> readPoints(const json &list, const char *what) {
    std::vector<std::pair<double, double>> points;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Reader p(list[k], nth(what, k));
        points.emplace_back(p.requiredNumber("x", "x coordinate"), p.requiredNumber("y", "y coordinate"));
    }
    return points;
}

} // namespace

void writeWaterInputs(const ProjectState &state, json &project) {
    const WaterInputs &water = state.water;
    json pore = {{"mode", static_cast<int>(water.mode)}, {"ru", number(water.ru)}};
    if (water.ruByLayer)
        pore["ru_layers"] = true;
    if (!water.ruByMaterial.empty()) {
        json list = json::array();
        for (const auto &[id, ru] : water.ruByMaterial) // a map: ascending material id
            list.push_back({{"material_id", id}, {"ru", number(ru)}});
        pore["ru_by_material"] = list;
    }
    project["pore_pressure"] = pore;
    project["water_table_points"] = pointList(water.waterTablePoints);

    const TensionCrackInputs &crack = state.tensionCrack;
    project["tension_crack"] = {{"enabled", crack.enabled},
                                {"water_fraction", number(crack.waterFraction)},
                                {"water_depth", number(crack.waterDepth)},
                                {"angle_enabled", crack.angleEnabled},
                                {"angle_deg", number(crack.angleDeg)},
                                {"line", pointList(crack.line)}};
}

void readWaterInputs(const json &project, ProjectState &state, QStringList &changes) {
    const Reader root(project, "The project");
    WaterInputs water;
    std::optional<double> levelAcross; // the water table of an older file: one elevation
    if (root.has("pore_pressure")) {
        const Reader pore(project.at("pore_pressure"), "The project's pore pressure");
        const int mode = pore.intOr("mode", 0, "condition");
        if (mode < 0 || mode > 2)
            pore.fault("mode", "condition");
        water.mode = static_cast<PorePressureMode>(mode);
        water.ru = fieldNumber(pore, "ru", 0.0, limits::ru.min, limits::ru.max, "ru", "ru", changes);
        water.ruByLayer = pore.boolOr("ru_layers", false, "ru mode");
        // A later entry of one material replaces an earlier. An entry without a material id and a
        // number is refused: passed over, its material would take the ru of the whole section.
        if (pore.has("ru_by_material")) {
            const json &byMaterial =
                pore.list("ru_by_material", "The project's ru values of the materials are not a list.");
            for (std::size_t k = 0; k < byMaterial.size(); ++k) {
                const Reader entry(byMaterial[k], "The project's ru of material entry " + std::to_string(k + 1));
                const int material = entry.requiredInt("material_id", "material");
                water.ruByMaterial[material] = intoRange(entry.requiredNumber("ru", "ru"), limits::ru.min,
                                                         limits::ru.max, "ru of a material", changes);
            }
        }
        if (pore.has("water_depth_below_crest"))
            levelAcross = pore.requiredNumber("water_depth_below_crest", "water level");
    }
    if (root.has("water_table_points")) {
        water.waterTablePoints = readPoints(root.list("water_table_points", "The project's water table is not a list."),
                                            "Water table point");
    } else if (levelAcross) {
        std::optional<double> left;
        std::optional<double> right;
        for (const slope_stability::RegionPoint &p : state.points) {
            if (!std::isfinite(p.x))
                continue;
            left = left ? std::min(*left, p.x) : p.x;
            right = right ? std::max(*right, p.x) : p.x;
        }
        if (left)
            water.waterTablePoints = {{*left, *levelAcross}, {*right, *levelAcross}};
    }
    state.water = water;

    TensionCrackInputs crack;
    if (root.has("tension_crack")) {
        const Reader r(project.at("tension_crack"), "The project's tension crack");
        crack.enabled = r.boolOr("enabled", false, "on or off setting");
        crack.waterFraction =
            fieldNumber(r, "water_fraction", 0.0, limits::crackWaterFraction.min, limits::crackWaterFraction.max,
                        "water fraction", "crack water fraction", changes);
        crack.waterDepth = fieldNumber(r, "water_depth", 0.0, limits::crackWaterDepth.min, limits::crackWaterDepth.max,
                                       "water depth", "crack water depth", changes);
        crack.angleEnabled = r.boolOr("angle_enabled", false, "angle rule setting");
        crack.angleDeg = fieldNumber(r, "angle_deg", 60.0, limits::crackAngle.min, limits::crackAngle.max, "angle",
                                     "crack angle", changes);
        // A crack is a line or an angle, never both: the line wins.
        if (crack.enabled && crack.angleEnabled)
            crack.angleEnabled = false;
        crack.line = readPoints(r.list("line", "The project's tension crack line is not a list."), "Crack line point");
    }
    state.tensionCrack = crack;
}

} // namespace tarvelo::json_fields
