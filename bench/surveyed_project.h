// The surveyed section of bench/surveyed_section.h as a project the window opens: its layers with their materials,
// the water table in force, the trial circle shown; and a typical project (a few hundred points, two layers, a water
// table, several cases with their own searches and water) for the batch and the open and save of an everyday file.
#pragma once

#include "bench/surveyed_section.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/ProjectState.h"

#include <QFile>
#include <QString>

#include <string>
#include <vector>

namespace bench_surveyed {

// The section as the open case's records, searched by method (a tarvelo::SearchSettings::Method).
inline void fillState(tarvelo::ProjectState &state, const SurveyedSection &s,
                      int method = tarvelo::SearchSettings::GridSearch) {
    state.points = s.points;
    state.regions = s.regions;
    state.regionMaterialIds.clear();
    state.materials.clear();
    for (int k = 0; k < s.layers; ++k) {
        const LayerSoil soil = layerSoil(k);
        tarvelo::Material material;
        material.id = k + 1;
        material.name = QString::fromStdString(soil.name);
        material.unitWeight = soil.unitWeight;
        material.c = soil.c;
        material.phi = soil.phi;
        state.materials.push_back(material);
        state.regionMaterialIds.push_back(material.id);
    }
    state.water.mode = tarvelo::PorePressureMode::WaterTable;
    state.water.waterTablePoints = s.waterTable;
    state.analysis.sliceCount = 30;
    state.analysis.trialCircle = {true, s.circle.xc, s.circle.yc, s.circle.r};
    state.analysis.search.method = method;
}

// The document text of one case over the section, as a project file holds it.
inline std::string projectText(const SurveyedSection &s, int method = tarvelo::SearchSettings::GridSearch) {
    tarvelo::ProjectDocument document;
    fillState(document.edit(), s, method);
    document.startSingleCase(QStringLiteral("Case 1"));
    return document.documentToJsonString(true);
}

// The typical project's ground points.
constexpr int typicalPoints = 300;

// Its cases: the search page's default grid, an entry and exit search, the trial circle alone, the default grid
// on the dry section, and with ru 0.25 in place of the table.
inline std::vector<tarvelo::ProjectState> typicalCaseStates() {
    const SurveyedSection s = surveyedSection(typicalPoints, 2);
    std::vector<tarvelo::ProjectState> states(5);
    fillState(states[0], s, tarvelo::SearchSettings::GridSearch);
    fillState(states[1], s, tarvelo::SearchSettings::EntryExitSearch);
    fillState(states[2], s, tarvelo::SearchSettings::SpecifiedCircle);
    fillState(states[3], s, tarvelo::SearchSettings::GridSearch);
    states[3].water.mode = tarvelo::PorePressureMode::Dry;
    fillState(states[4], s, tarvelo::SearchSettings::GridSearch);
    states[4].water.mode = tarvelo::PorePressureMode::Ru;
    states[4].water.ru = 0.25;
    return states;
}

inline const char *typicalCaseName(std::size_t k) {
    static const char *const names[] = {"Grid search", "Entry and exit", "Trial circle", "Dry", "ru 0.25"};
    return names[k];
}

// Makes document hold the typical project, its first case open and every case ticked.
inline void loadTypicalProject(tarvelo::ProjectDocument &document) {
    const std::vector<tarvelo::ProjectState> states = typicalCaseStates();
    std::vector<tarvelo::AnalysisCase> cases;
    for (std::size_t k = 0; k < states.size(); ++k) {
        tarvelo::AnalysisCase entry;
        entry.name = QString::fromLatin1(typicalCaseName(k));
        entry.state = tarvelo::projectToJsonString(states[k]);
        entry.checked = true;
        cases.push_back(entry);
    }
    document.edit() = states.front();
    document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                           tarvelo::ProjectDocument::Water | tarvelo::ProjectDocument::AnalysisSettings);
    document.setCases(cases, 0);
}

inline std::string typicalProjectText() {
    tarvelo::ProjectDocument document;
    loadTypicalProject(document);
    return document.documentToJsonString(true);
}

// Writes text to path; false when it could not.
inline bool writeFile(const QString &path, const std::string &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

} // namespace bench_surveyed
