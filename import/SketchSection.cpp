/*
 * Builds a generated section from a sketch geometry, and moves such a section up or down. The
 * conversion takes the regions in order and stops at the first one that lacks a soil value, then
 * copies the water line, the loads and the extents. Its ok flag is raised only at the very end, so
 * a refused result can still hold the regions converted before the refusal. Each region's corners
 * are looked up in the point list built so far, so the numbering of the points depends on the
 * order of the regions.
 */
#include "import/SketchSection.h"

#include "engine/polygon.h"
#include "engine/sketch_geometry.h"

#include <QStringList>

#include <cmath>

namespace tarvelo {
namespace {

// Corners within this distance of each other are one point (m).
constexpr double kSamePoint = 1e-9;

} // namespace

SketchSectionResult sketchToSection(const slope_stability::SketchGeometry &geometry) {
    SketchSectionResult result;
    if (!geometry.ok) {
        result.message = QStringLiteral("The dimensions do not build a section yet.");
        return result;
    }
    slope_stability::GeneratedSection &section = result.section;
    for (std::size_t i = 0; i < geometry.regions.size(); ++i) {
        const slope_stability::SketchRegion &sketch = geometry.regions[i];
        const QString name =
            sketch.name.empty() ? QStringLiteral("Layer %1").arg(sketch.id) : QString::fromStdString(sketch.name);
        QStringList missing;
        if (!sketch.unit_weight)
            missing << QStringLiteral("unit weight");
        if (!sketch.c)
            missing << QStringLiteral("c");
        if (!sketch.phi)
            missing << QStringLiteral("phi");
        if (!missing.isEmpty()) {
            result.message = QStringLiteral("%1 has no %2: enter it. Nothing is assumed.")
                                 .arg(name, missing.join(QStringLiteral(", ")));
            return result;
        }

        slope_stability::Region region;
        // Ids run from 1 in the order of the geometry's regions. The name is pushed in the same
        // pass as the region, so regions[k] and region_names[k] belong together and the id is k +
        // 1.
        region.id = static_cast<int>(i) + 1;
        region.point_ids.reserve(sketch.points.size());
        for (const slope_stability::SketchPoint &corner : sketch.points) {
            // Zero means no point was found yet, which is free for this use because the ids handed
            // out below start at 1.
            int id = 0;
            // The first point within reach wins and keeps its own coordinates. Two squares sharing
            // an edge give points 1 to 4 for the first square; the second reuses two of them and
            // adds 5 and 6.
            for (const slope_stability::RegionPoint &point : section.points)
                if (slope_stability::within_reach({point.x, point.y}, {corner.x, corner.y}, kSamePoint)) {
                    id = point.id;
                    break;
                }
            if (id == 0) {
                id = static_cast<int>(section.points.size()) + 1;
                section.points.push_back({id, corner.x, corner.y});
            }
            region.point_ids.push_back(id);
        }
        // These three can be dereferenced only because a missing value has already returned above.
        region.unit_weight = *sketch.unit_weight;
        region.c = *sketch.c;
        region.phi_deg = *sketch.phi;
        region.pore_pressure_acts = true;
        region.ru.reset();
        section.regions.push_back(std::move(region));
        section.region_names.push_back(name.toStdString());
    }

    section.water_line.reserve(geometry.water_table.size());
    for (const slope_stability::SketchPoint &point : geometry.water_table)
        section.water_line.emplace_back(point.x, point.y);
    section.loads.reserve(geometry.surcharges.size());
    for (const slope_stability::SketchSurchargeOut &load : geometry.surcharges)
        section.loads.push_back({load.x_from, load.x_to, load.q});

    section.x_left = 0.0;
    section.x_right = geometry.width;
    section.y_base = 0.0;
    section.y_toe = geometry.toe_y;
    section.y_crest = geometry.crest_y;
    section.x_left_toe = 0.0;
    section.x_right_crest = 0.0;
    // front() and back() need at least one surface point; without any, these two fields keep the
    // values they were created with.
    if (!geometry.surface.empty()) {
        section.x_left_crest = geometry.surface.front().x;
        section.x_right_toe = geometry.surface.back().x;
    }
    result.ok = true;
    return result;
}

// Regions refer to points by id, so they move along without being touched. No x value changes.
void shiftSectionY(slope_stability::GeneratedSection &section, double dy) {
    for (slope_stability::RegionPoint &point : section.points)
        point.y += dy;
    for (auto &point : section.water_line)
        point.second += dy;
    for (slope_stability::Reinforcement &element : section.reinforcements) {
        element.y1 += dy;
        element.y2 += dy;
    }
    section.y_base += dy;
    section.y_toe += dy;
    section.y_crest += dy;
}

} // namespace tarvelo
