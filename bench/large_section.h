// The large project of the open and section-picture benchmarks: a surveyed ground line of points
// points, numbers to the centimetre as a survey gives them, over one region.
#pragma once

#include "document/ProjectDocument.h"
#include "document/ProjectState.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace bench_section {

// outlined: the ground line is the region's own outline; otherwise its points stand loose over a
// four-corner region, as in a survey dropped onto a simple section.
inline void fillLargeSection(tarvelo::ProjectState &state, int points, bool outlined) {
    const int ground = points - 2;
    for (int k = 0; k < ground; ++k)
        state.points.push_back({k + 1, k / 100.0, std::round(2000.0 + 50.0 * std::sin(k * 0.01) - 0.002 * k) / 100.0});
    state.points.push_back({points - 1, (ground - 1) / 100.0, 0.0});
    state.points.push_back({points, 0.0, 0.0});
    slope_stability::Region region;
    region.id = 1;
    if (outlined) {
        for (int k = 1; k <= points; ++k)
            region.point_ids.push_back(k);
    } else {
        region.point_ids = {1, ground, points - 1, points};
    }
    region.unit_weight = 19.0;
    region.c = 10.0;
    region.phi_deg = 30.0;
    state.regions.push_back(region);
    state.regionMaterialIds = {-1};
}

// The document text of one case over a ground line of points points in one region (loose over a
// four-corner region), as a project file holds it.
inline std::string largeProjectText(int points) {
    tarvelo::ProjectDocument document;
    fillLargeSection(document.edit(), points, false);
    document.startSingleCase(QStringLiteral("Case 1"));
    // A case without a state of its own stands for the project: the points are written once.
    nlohmann::json text = nlohmann::json::parse(document.documentToJsonString(true));
    text["cases"][0].erase("state");
    return text.dump();
}

} // namespace bench_section
