/*
 * Copies a generated section into the project's records and words the status line about it.
 * Points, regions, loads and reinforcements go after what the project already holds, while a
 * non-empty water line overwrites the water table points. A region finds its material through a
 * list parallel to the regions, so region, material and link are added in the same pass of the
 * loop. The report reads no records: its counts come from the caller.
 */
#include "document/GeneratedProject.h"

#include <QCoreApplication>

#include <algorithm>

namespace tarvelo {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("tarvelo::GeneratedProject", text);
}

} // namespace

void loadGeneratedSection(ProjectState &project, const slope_stability::GeneratedSection &section,
                          const QStringList &colours) {
    project.points.insert(project.points.end(), section.points.begin(), section.points.end());
    for (std::size_t i = 0; i < section.regions.size(); ++i) {
        project.regions.push_back(section.regions[i]);
        Material material;
        // An empty library gives id 1; ids 1 and 4 give 5. The scan is repeated per region, so it
        // counts the material pushed in the previous pass.
        material.id = 1;
        for (const Material &m : project.materials)
            material.id = std::max(material.id, m.id + 1);
        material.name = i < section.region_names.size() ? QString::fromStdString(section.region_names[i])
                                                        : tr("Layer %1").arg(i + 1);
        material.unitWeight = section.regions[i].unit_weight;
        material.c = section.regions[i].c;
        material.phi = section.regions[i].phi_deg;
        material.poreWater = true; // whatever the region's own flag says
        // The test also keeps the modulo from dividing by zero. With 3 colours, i = 5 takes colour
        // 2.
        if (!colours.isEmpty())
            material.colour = colours.at(static_cast<int>(i % static_cast<std::size_t>(colours.size())));
        project.materials.push_back(material);
        // The parallel lists may be shorter than the regions: fill them up to this one.
        project.regionMaterialIds.resize(project.regions.size() - 1, -1);
        // With 4 regions and 2 links, the resize adds one -1 at index 2 and this link lands at
        // index 3, the new region's own index.
        project.regionMaterialIds.push_back(material.id);
        project.labelOffsets.resize(project.regions.size());
    }
    if (!section.water_line.empty()) {
        project.water.waterTablePoints = section.water_line;
        project.water.mode = PorePressureMode::WaterTable;
    }
    project.liveLoads.insert(project.liveLoads.end(), section.loads.begin(), section.loads.end());
    project.reinforcements.insert(project.reinforcements.end(), section.reinforcements.begin(),
                                  section.reinforcements.end());
    project.view.searchAreaShown = true;
}

QString generatedSectionReport(const QString &title, bool withAfter, int points, int regions, const QString &soilNote,
                               int cases, int piles) {
    QString text;
    // The titled texts pass their values in one arg call, so a "%2" inside title stays as typed;
    // chained calls would replace it.
    if (title.isEmpty())
        text = tr("Generated %1 point(s) and %2 region(s). Soil properties are placeholders; set the real values in "
                  "the Materials table.")
                   .arg(points)
                   .arg(regions);
    else if (withAfter)
        text = tr("%1: %2 point(s) and %3 region(s); %4")
                   .arg(title, QString::number(points), QString::number(regions), soilNote);
    else
        text = tr("%1: %2 point(s) and %3 region(s), with the soil properties as entered.")
                   .arg(title, QString::number(points), QString::number(regions));
    if (withAfter)
        text += tr(" %1 analysis case(s) from the description; search grid back to Auto.").arg(cases);
    else
        text += tr(" Analysis cases reset to one, search grid back to Auto.");
    if (piles > 0)
        text += tr(" %1 pile(s) added to the Reinforcement table.").arg(piles);
    return text;
}

} // namespace tarvelo
