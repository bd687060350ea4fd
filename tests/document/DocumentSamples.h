#pragma once
// The records behind the stored texts in tests/data/document/: project.json is the project JSON
// of sampleState(), and the two documents are sampleContent() with and without results.
#include "document/DocumentJson.h"
#include "document/ProjectJson.h"
#include "document/ProjectState.h"

#include <QFile>
#include <QString>

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace samples {

inline slope_stability::Region region(int id, std::vector<int> outline, double unitWeight, double c, double phi,
                                      bool poreWater = true) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(outline);
    r.unit_weight = unitWeight;
    r.c = c;
    r.phi_deg = phi;
    r.pore_pressure_acts = poreWater;
    return r;
}

// Blanks, a material reference list shorter than the regions, one label offset, two materials
// (one without a colour), a water table with ru by soil layer and a crack line, annotations with
// non-ASCII text and a dragged axis origin.
inline tarvelo::ProjectState sampleState() {
    const double blank = std::nan("");
    tarvelo::ProjectState state;
    state.points = {{1, 0.1, 0}, {2, 10, 0}, {3, 10, 5}, {4, blank, 2.5}, {5, 1e-5, -3.25}};
    state.regions = {region(4, {1, 2, 3}, 18, 12.5, 25), region(6, {3, 2, 1}, 19, blank, 33, false),
                     region(8, {1, 2, 3, 4}, 20.5, 0, 0)};
    state.regionMaterialIds = {-1, 7};
    state.labelOffsets = {std::nullopt, std::make_pair(1.5, -2.0)};
    state.materials.push_back({7, QString::fromUtf8("Sandy \xc3\xbc"), 19, 0, 33, false, QStringLiteral("#a0b0c0")});
    state.materials.push_back({9, QStringLiteral("Clay \"soft\""), blank, 5, 20, true, QString()});
    state.water.mode = tarvelo::PorePressureMode::WaterTable;
    state.water.ru = 0.15;
    state.water.ruByLayer = true;
    state.water.ruByMaterial = {{7, 0.3}};
    state.water.waterTablePoints = {{0, 4}, {10, 3.5}};
    state.water.gammaW = 9.81;
    state.tensionCrack.enabled = true;
    state.tensionCrack.waterFraction = 0.5;
    state.tensionCrack.line = {{2, 5}, {9, 5}};
    state.textAnnotations.push_back({1, 2, QStringLiteral("Crest")});
    state.textAnnotations.push_back({-3.5, 4, QString::fromUtf8("Toe \xe2\x9c\x93\nline")});
    state.arrowAnnotations.push_back({1, 2, 3, 4});
    state.axisOriginX = 5.0;
    state.axisOriginY = -1.0;
    return state;
}

// One results-table row of a case: its name, the method, the F.S. (coloured, with a tip) and a note.
inline tarvelo::ResultRow resultRow(const QString &caseName, const QString &method, double fs) {
    auto name = std::make_shared<tarvelo::ResultItem>();
    name->text = caseName;
    auto methodCell = std::make_shared<tarvelo::ResultItem>();
    methodCell->text = method;
    auto fsCell = std::make_shared<tarvelo::ResultItem>();
    fsCell->text = QString::number(fs, 'f', 3);
    fsCell->data = fs;
    fsCell->toolTip = QStringLiteral("Lowest of the grid");
    fsCell->foreground = QColor(QStringLiteral("#c81e1e"));
    return {name, methodCell, fsCell, nullptr};
}

// Three cases, the second open: the first with a result (its rows and details) and its inputs
// print, the second with a result, unticked, the third never run and holding a small state of
// its own.
inline tarvelo::DocumentContent sampleContent() {
    tarvelo::DocumentContent content;
    content.open = sampleState();
    tarvelo::AnalysisCase first;
    first.name = QStringLiteral("Case 1");
    first.state = tarvelo::projectToJsonString(content.open);
    first.criticalFs = 1.234;
    first.criticalFsMethod = QStringLiteral("Bishop");
    first.resultRows = {resultRow(first.name, QStringLiteral("Bishop"), 1.234)};
    first.gleChoiceLine = QStringLiteral("GLE: half-sine");
    first.slidingMass = 42.5;
    first.surfaceEnds = std::array<double, 4>{1, 2, 30, 4.5};
    first.warnings = QStringList{QStringLiteral("Exit angle steep")};
    first.fullLog = QString::fromUtf8("Bishop 1.234 \xe2\x9c\x93");
    first.inputsPrint = "inputs of case 1";
    first.computedAt = QStringLiteral("2026-01-02T03:04:05");
    first.computedBuild = QStringLiteral("057430a");
    tarvelo::AnalysisCase second;
    second.name = QString::fromUtf8("Dam \xc3\xa9t\xc3\xa9");
    second.checked = false;
    second.criticalFs = 0.987654321;
    second.criticalFsMethod = QStringLiteral("Spencer");
    second.inputsPrint = "inputs of case 2";
    second.fromFile = true;
    tarvelo::AnalysisCase third;
    third.name = QStringLiteral("Empty");
    third.state = "{\"format\": \"slope_stability_project\", \"geometry\": {\"points\": [], \"regions\": "
                  "[{\"id\": 1, \"c\": 3.5, \"point_ids\": []}]}}";
    content.cases = {first, second, third};
    content.openCaseIndex = 1;
    return content;
}

inline std::string stored(const char *name) {
    QFile file(QStringLiteral(TARVELO_TEST_DATA "/document/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace samples
