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

// The smallest project text the reader takes: the members every project JSON must hold.
inline std::string minimalProject() {
    return R"({"format": "slope_stability_project", "version": 2, "geometry": {"points": [], "regions": []},
               "pore_pressure": {"mode": 0, "ru": 0.0},
               "trial_circle": {"xc": 0.0, "yc": 10.0, "r": 5.0, "n_slices": 30}, "search": {"method": 0}})";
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
    state.tensionCrack.enabled = true;
    state.tensionCrack.waterFraction = 0.5;
    state.tensionCrack.line = {{2, 5}, {9, 5}};
    // Live loads, the second typed with its start right of its end, and the seismic coefficients.
    state.liveLoads = {{2, 8.5, 10}, {30, 12, -2.5}};
    state.seismic = {0.15, -0.075};
    state.textAnnotations.push_back({1, 2, QStringLiteral("Crest")});
    state.textAnnotations.push_back({-3.5, 4, QString::fromUtf8("Toe \xe2\x9c\x93\nline")});
    state.arrowAnnotations.push_back({1, 2, 3, 4});
    state.axisOriginX = 5.0;
    state.axisOriginY = -1.0;
    return state;
}

// Every member of the shared settings, the analysis settings and the view away from its default,
// and every member that is written only when set present: the project JSON of this state holds
// every key those sections have.
inline tarvelo::ProjectState richState() {
    tarvelo::ProjectState state = sampleState();
    state.settings.gammaW = 10.0;
    state.settings.gleLambdaTol = 2.5e-6;
    state.settings.waterLevels = tarvelo::WaterLevels{12.5, 10.0, 8.25};
    state.settings.reportContents.sections[tarvelo::ReportContents::Water] = false;
    state.settings.reportContents.sections[tarvelo::ReportContents::LambdaGraph] = false;
    state.settings.reportContents.cases = tarvelo::ReportContents::All;
    state.importSource.file = QString::fromUtf8("C:/GeoStudio/D\xc3\xa4mme.gsz");
    state.importSource.analysis = QStringLiteral("Rapid drawdown");
    state.importSource.notes = {QStringLiteral("Spline materials read as Mohr-Coulomb."), QString()};
    state.importSource.settings = R"({"min_area":2.5,"polygon":[[1,2],[3,4]]})";

    tarvelo::AnalysisSettings &a = state.analysis;
    a.reversed = true;
    a.sliceCount = 45;
    a.trialCircle = {false, 12.345678901234567, -3.0, 40.5};
    a.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    a.slipSurface.axisX = 1.5;
    a.slipSurface.axisY = 60.0;
    a.slipSurface.axisAuto = true;
    a.slipSurface.axisFromFile = tarvelo::XYPoint{2.0, 61.5};
    a.slipSurface.points = {{0, 10}, {5.5, 2.25}, {20, 8}};
    tarvelo::SearchSettings &s = a.search;
    s.method = tarvelo::SearchSettings::EntryExitSearch;
    s.thorough = true;
    s.gridXInc = 12;
    s.gridYInc = 7;
    s.radii = 15;
    s.masterNx = 9;
    s.masterNy = 4;
    s.gridAuto = false;
    s.gridXcMin = -25.5;
    s.gridXcMax = 12;
    s.gridYcMin = 16;
    s.gridYcMax = 44.75;
    s.gridPolygonEnabled = true;
    s.gridPolygonPoints = {{1, 30}, {10, 30}, {6, 40}};
    s.depthAuto = false;
    s.depthMinY = -0.5;
    s.depthMaxY = -21;
    s.blockLeft = {4, 16, 9, 16, 9, 11, 3, 4, 110, 140, 5};
    s.blockRight = {21, 9, 26, 9, 26, 4, 1, 6, 5, 40, 3};
    s.optimize = true;
    s.optimizeSegments = 12;
    slope_stability::GridSearchParams::SlopeWGrid grid;
    grid.ul = {-5, 40};
    grid.ll = {-5, 20};
    grid.lr = {15, 20};
    grid.x_inc = 10;
    grid.y_inc = 8;
    grid.r_ul = {0, 5};
    grid.r_ur = {30, 5};
    grid.r_ll = {0, -2};
    grid.r_lr = {30, -2};
    grid.r_inc = 6;
    s.slopewGrid = grid;
    s.slopewGridEnabled = true;
    s.entryExit.rangesSet = true;
    s.entryExit.ranges = {-2, 10, 4, 10.5, 18, 2, 26, 1.75};
    s.entryExit.leftInc = 6;
    s.entryExit.rightInc = 7;
    s.entryExit.radiusInc = 9;
    a.filters = {true, -3.5, 28, 2.5, 0.4, false};

    tarvelo::ViewPreferences &v = state.view;
    v.snapEnabled = false;
    v.snapGridSize = 0.25;
    v.axisVisible = false;
    v.axisFontSize = 11;
    v.showOriginMarker = false;
    v.axisXAuto = false;
    v.axisYAuto = false;
    v.axisX = {-10, 60, 10};
    v.axisY = {-5, 35, 2.5};
    v.xAxisLabel = QString::fromUtf8("Abstand (m) \xe2\x86\x92");
    v.yAxisLabel = QStringLiteral("Height \"y\" (m)");
    v.showRegionLabels = false;
    v.regionLabelMode = 2;
    v.showSameMaterialEdges = false;
    v.computationTable = 1;
    v.contourAutoScale = false;
    v.contourBands = false;
    v.contourIsolines = false;
    v.contourGridLines = true;
    v.contourFsMin = 0.8;
    v.contourFsMax = 3;
    v.contourInterval = 0.05;
    v.searchAreaShown = false;
    v.viewGroups = 0x1ffffu & ~((1u << 4) | (1u << 14) | (1u << 16));

    state.background.file = QStringLiteral("/nowhere/drawings/section A.pdf");
    state.background.page = 3;
    state.background.dpi = 150;
    state.background.opacity = 0.75;
    state.background.visible = false;
    state.background.locked = true;
    state.background.snapLines = false;
    state.background.method = tarvelo::BackgroundMethod::separate_scales;
    state.background.xDirection = slope_stability::XDirection::left;
    state.background.points = {{10, 20, 0.0, 5.0}, {300, 20, 40.0, std::nullopt}, {10, 400, std::nullopt, -3.0}};
    state.background.placement = {0.1, 0.0, 0.0, -0.1, -1.0, 42.0};
    state.background.calibrated = true;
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
    tarvelo::ProjectState small;
    small.regions = {region(1, {}, 18, 3.5, 30)};
    third.state = tarvelo::projectToJsonString(small);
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
