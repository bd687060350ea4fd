#include "document/CaseInputsPrint.h"

#include "document/JsonDepth.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cmath>

namespace tarvelo {

using json = nlohmann::json;

namespace {

// object's member key, or null when object is not an object or has no such member. Every member
// is read through it one level at a time, so a missing level anywhere gives null. A reference, not
// a copy: the points and the regions run to megabytes, and only what the print holds is copied.
const json &at(const json &object, const char *key) {
    static const json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

bool isTrue(const json &value) {
    return value.is_boolean() && value.get<bool>();
}

// A setting that equals its default by the tolerance counts as absent, so that a project holding
// the default and one holding none have the same inputs.
void setUnlessDefault(json &inputs, const char *key, const json &value, double fallback, double tolerance) {
    if (value.is_number() && std::fabs(value.get<double>() - fallback) > tolerance)
        inputs[key] = value;
}

json solverInputs(const json &project, bool forStoredResult) {
    json inputs = json::object();

    const json &geometry = at(project, "geometry");
    inputs["points"] = at(geometry, "points");
    inputs["regions"] = json::array();
    const json &regions = at(geometry, "regions");
    if (regions.is_array()) {
        for (const json &region : regions) {
            json object = json::object();
            for (const char *key :
                 {"id", "point_ids", "unit_weight", "c", "phi_deg", "pore_pressure_acts", "material_id"})
                object[key] = at(region, key);
            inputs["regions"].push_back(object);
        }
    }

    inputs["live_loads"] = at(project, "live_loads");
    inputs["reinforcements"] = at(project, "reinforcements");
    inputs["seismic"] = at(project, "seismic");

    const json &settings = at(project, "project_settings");
    setUnlessDefault(inputs, "gamma_w", at(settings, "gamma_w"), 9.807, 1e-12);
    setUnlessDefault(inputs, "gle_lambda_tol", at(settings, "gle_lambda_tol"), 1e-5, 1e-15);

    inputs["analysis_direction"] = at(project, "analysis_direction");

    // A mode written as 1.0 is not a mode: only a JSON integer counts.
    const json &pore = at(project, "pore_pressure");
    const json &modeValue = at(pore, "mode");
    const json mode = modeValue.is_number_integer() ? modeValue : json(0);
    inputs["pore_mode"] = mode;
    if (mode == 1) {
        inputs["water_table_points"] = at(project, "water_table_points");
    } else if (mode == 2) {
        inputs["ru"] = at(pore, "ru");
        if (isTrue(at(pore, "ru_layers"))) {
            inputs["ru_layers"] = true;
            inputs["ru_by_material"] = at(pore, "ru_by_material");
        }
    }

    const json &crack = at(project, "tension_crack");
    if (isTrue(at(crack, "enabled"))) {
        inputs["crack_line"] = at(crack, "line");
        inputs["crack_water_fraction"] = at(crack, "water_fraction");
        inputs["crack_water_depth"] = at(crack, "water_depth");
    }
    // The angle rule stands on its own: it applies whether or not a crack line is drawn.
    if (isTrue(at(crack, "angle_enabled")))
        inputs["crack_angle"] = at(crack, "angle_deg");

    json search = at(project, "search");
    if (search.is_object()) {
        if (!isTrue(at(search, "grid_polygon_enabled")))
            search.erase("grid_polygon_points");
        // A run's own print leaves out the moment axis, which the block search moves while it runs.
        if (!forStoredResult) {
            const auto block = search.find("block");
            if (block != search.end() && block->is_object()) {
                block->erase("axis_x");
                block->erase("axis_y");
            }
        }
    }
    const json &methodValue = at(search, "method");
    const json method = methodValue.is_number_integer() ? methodValue : json(0);
    inputs["search"] = search;

    const json &slip = at(project, "slip_surface");
    const json &shape = at(slip, "shape");
    const bool polyline = shape.is_string() && shape.get_ref<const std::string &>() == "polyline";
    if (polyline && forStoredResult)
        inputs["slip"] = slip;

    const json &circle = at(project, "trial_circle");
    inputs["n_slices"] = at(circle, "n_slices");
    if (!polyline && method == 3)
        inputs["circle"] = json::array({at(circle, "xc"), at(circle, "yc"), at(circle, "r")});

    const json &prefs = at(project, "ui_prefs");
    inputs["min_sliding_area"] = at(prefs, "min_sliding_area");
    inputs["min_sliding_depth"] = at(prefs, "min_sliding_depth");
    if (isTrue(at(prefs, "slip_limits_enabled")))
        inputs["slip_limits"] = json::array({at(prefs, "slip_limit_left"), at(prefs, "slip_limit_right")});
    return inputs;
}

std::string digestOf(const json &project, bool forStoredResult) {
    const std::string text = solverInputs(project, forStoredResult).dump(-1, ' ', false, json::error_handler_t::strict);
    return printOfPieces({text});
}

} // namespace

json caseSolverInputs(const json &project, bool forStoredResult) {
    return solverInputs(project, forStoredResult);
}

std::string printOfPieces(const std::vector<std::string_view> &pieces) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string_view piece : pieces)
        hash.addData(QByteArrayView(piece.data(), qsizetype(piece.size())));
    return hash.result().toHex().toStdString();
}

std::string caseInputsPrint(const std::string &projectJson, bool forStoredResult) {
    try {
        return digestOf(json_depth::parseLimited(projectJson), forStoredResult);
    } catch (const std::exception &) {
        return {};
    }
}

CaseInputsPrints caseInputsPrints(const std::string &projectJson) {
    CaseInputsPrints prints;
    json project;
    try {
        project = json_depth::parseLimited(projectJson);
    } catch (const std::exception &) {
        return prints;
    }
    try {
        prints.run = digestOf(project, false);
    } catch (const std::exception &) {
    }
    try {
        prints.stored = digestOf(project, true);
    } catch (const std::exception &) {
    }
    return prints;
}

} // namespace tarvelo
