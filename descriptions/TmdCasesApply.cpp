/*
 * Turns a description and its planned cases into the records of a project document. One
 * ProjectState, taken once from edit(), is overwritten in place for each planned case, and the
 * project is written out as JSON after each pass, so a case is a snapshot of the project rather
 * than a list of differences. Soil values and the soil note come first because both match
 * materials by the described names, which the renaming then replaces. The snapshots are handed
 * over at the end and the first is loaded back, since the loop leaves the last case's inputs in
 * the state.
 */
#include "descriptions/TmdCasesApply.h"

#include "document/ProjectDocument.h"

#include <QStringList>

namespace tarvelo {

namespace {

// Names must match exactly. Several materials of one name all take the values, a described
// material without a namesake changes nothing, and of two described materials with the same name
// the later one wins.
void applySoilValues(ProjectState &state, const TmdDescription &description) {
    for (const TmdMaterial &described : description.materials) {
        const QString name = QString::fromStdString(described.name);
        for (Material &material : state.materials) {
            if (material.name != name)
                continue;
            material.unitWeight = described.unit_weight;
            material.c = described.c;
            material.phi = described.phi;
            // Regions carry their own copy of the soil values: they must say the same.
            for (std::size_t r = 0; r < state.regions.size() && r < state.regionMaterialIds.size(); ++r) {
                // Entry r of regionMaterialIds is the id of region r's material. The loop ends
                // with the shorter list, so a region without an id keeps its values.
                if (state.regionMaterialIds[r] != material.id)
                    continue;
                state.regions[r].unit_weight = described.unit_weight;
                state.regions[r].c = described.c;
                state.regions[r].phi_deg = described.phi;
            }
        }
    }
}

// Collects the materials that no described material names. It has to run before the renaming: a
// described "Clay" already renamed to "Soft clay" would no longer match and would be reported as a
// placeholder.
QString soilNote(const ProjectState &state, const TmdDescription &description) {
    QStringList placeholders;
    for (const Material &material : state.materials) {
        bool described = false;
        for (const TmdMaterial &m : description.materials)
            described = described || QString::fromStdString(m.name) == material.name;
        if (!described)
            placeholders << material.name;
    }
    if (placeholders.isEmpty())
        return QStringLiteral("with the soil properties as described.");
    return QStringLiteral("the soil properties of %1 are the template's placeholders: set the real values in the "
                          "Materials table.")
        .arg(placeholders.join(QStringLiteral(", ")));
}

} // namespace

QString applyTmdCasesToDocument(ProjectDocument &document, const TmdDescription &description,
                                const std::vector<TmdCaseInputs> &cases, const QMap<QString, QString> *renaming) {
    ProjectState &state = document.edit();
    applySoilValues(state, description);
    document.notifyChanged(ProjectDocument::Materials | ProjectDocument::Section);
    const QString note = soilNote(state, description);

    if (renaming && !renaming->isEmpty()) {
        // Each material is looked up once, by the name it had before, so a swap works: with A to B
        // and B to A, each changes once and neither is turned back.
        for (Material &material : state.materials) {
            const auto it = renaming->constFind(material.name);
            if (it != renaming->constEnd())
                material.name = it.value();
        }
        document.notifyChanged(ProjectDocument::Materials | ProjectDocument::Section);
    }

    // The title stands in when the description names no source file.
    const std::string &source = description.sourceFile.empty() ? description.title : description.sourceFile;
    state.importSource.file = QString::fromStdString(source);
    QStringList notes{
        QStringLiteral("From a model description (.tmd.json): %1").arg(QString::fromStdString(description.title))};
    for (const slope_stability::SketchAssumption &assumption : description.assumptions)
        notes << QStringLiteral("Assumption %1 (made by the AI): %2")
                     .arg(QString::fromStdString(assumption.id), QString::fromStdString(assumption.text));
    state.importSource.notes = notes;

    // The flag is cleared on every way out, a load that throws included.
    struct LoadingCase {
        ProjectDocument &document;
        explicit LoadingCase(ProjectDocument &d) : document(d) { document.setLoadingCase(true); }
        ~LoadingCase() { document.setLoadingCase(false); }
    } loading(document);
    std::vector<AnalysisCase> made;
    made.reserve(cases.size());
    // Each pass assigns every input a planned case carries, empty lists and zeros included, so
    // nothing of the previous case remains in the next snapshot.
    for (const TmdCaseInputs &planned : cases) {
        state.importSource.analysis = QString::fromStdString(planned.name);
        state.water.waterTablePoints = planned.water_line;
        state.water.ru = planned.ru;
        state.water.mode = planned.pore_mode == 1   ? PorePressureMode::WaterTable
                           : planned.pore_mode == 2 ? PorePressureMode::Ru
                                                    : PorePressureMode::Dry;
        state.liveLoads = planned.live_loads;
        state.seismic.kh = planned.kh;
        state.seismic.kv = planned.kv;
        state.reinforcements = planned.reinforcements;
        document.notifyChanged(ProjectDocument::Water | ProjectDocument::Loads | ProjectDocument::Reinforcement);
        AnalysisCase analysisCase;
        analysisCase.name = QString::fromStdString(planned.name);
        // Taken after the assignments above, because the string holds the state as it is at this
        // moment.
        analysisCase.state = document.projectToJsonString();
        analysisCase.checked = true;
        made.push_back(std::move(analysisCase));
    }
    if (made.empty()) {
        // A project always has a case; the plan refuses a description that leaves none, so this
        // only keeps the document sound.
        document.startSingleCase(QStringLiteral("Case 1"));
        return note;
    }
    // Copied out first, because made cannot be relied on once it has been moved from.
    const std::string first = made.front().state;
    document.setCases(std::move(made), 0);
    document.loadProjectFromJsonString(first);
    return note;
}

} // namespace tarvelo
