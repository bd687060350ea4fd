#include "document/ProjectJsonLoads.h"

#include "document/QuantityLimits.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace tarvelo::json_fields {

namespace {

// A coefficient as its field holds it: within -1..1 and to three decimals, rounded as the field
// rounds, so that the record and the field never differ.
double coefficient(const Reader &seismic, const char *key, QStringList &changes) {
    const double value = seismic.numberOr(key, 0.0, key);
    const double held =
        QString::number(std::clamp(value, limits::seismicCoefficient.min, limits::seismicCoefficient.max), 'f', 3)
            .toDouble();
    // Noted as a range would note it: the field holds no other value.
    return intoRange(value, held, held, key, changes);
}

} // namespace

void writeLoads(const ProjectState &state, json &project) {
    project["live_loads"] = json::array();
    for (const slope_stability::LiveLoad &load : state.liveLoads)
        project["live_loads"].push_back(
            {{"x_start", number(load.x_start)}, {"x_end", number(load.x_end)}, {"q", number(load.q)}});
    project["seismic"] = {{"kh", number(state.seismic.kh)}, {"kv", number(state.seismic.kv)}};
}

void readLoads(const Reader &project, ProjectState &state, QStringList &changes) {
    const json &loads = project.list("live_loads", "The project's live loads are not a list.");
    for (std::size_t k = 0; k < loads.size(); ++k) {
        // The loads are taken as written: a start right of its end loads the same span.
        const Reader load(loads[k], nth("Live load", k));
        state.liveLoads.push_back({load.requiredNumber("x_start", "start x"), load.requiredNumber("x_end", "end x"),
                                   load.requiredNumber("q", "q")});
    }
    state.seismic = {};
    if (project.has("seismic")) {
        const Reader seismic(project.object().at("seismic"), "The project's seismic load",
                             "The project's seismic load is not a JSON object.");
        state.seismic.kh = coefficient(seismic, "kh", changes);
        state.seismic.kv = coefficient(seismic, "kv", changes);
    }
}

} // namespace tarvelo::json_fields
