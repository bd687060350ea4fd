#pragma once
// The project's data as plain records: what one analysis case holds (its section, the material
// library, the annotations and the view preferences stored with it) and the list of cases.
#include "document/ResultRows.h"
#include "document/WaterInputs.h"
#include "document/Reinforcements.h"
#include "document/LoadInputs.h"
#include "document/AnalysisSettings.h"
#include "document/ProjectSettings.h"
#include "document/ViewPreferences.h"
#include "engine/geometry_region.h"
#include "engine/search.h"

#include <QString>
#include <QStringList>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// One entry of the material library: the soil values a region takes when it names the material.
// An unset soil value is NaN; a region keeps its own value in its place.
struct Material {
    int id = 0;
    QString name;
    double unitWeight = std::numeric_limits<double>::quiet_NaN(); // kN/m3
    double c = std::numeric_limits<double>::quiet_NaN();          // kPa
    double phi = std::numeric_limits<double>::quiet_NaN();        // degrees
    bool poreWater = true;
    QString colour; // "#rrggbb", or empty for the palette's colour of the id
};

// A free text label on the section, anchored at (x, y) in metres.
struct TextAnnotation {
    double x = 0.0;
    double y = 0.0;
    QString text;
};

// An arrow on the section from its tail (x1, y1) to its head (x2, y2), in metres.
struct ArrowAnnotation {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// What the project JSON of one case holds. A blank number is held as NaN.
struct ProjectState {
    // The section
    std::vector<slope_stability::RegionPoint> points;
    std::vector<slope_stability::Region> regions;
    // Per region, by position: where its label was dragged to, and what soil it uses
    // (-1 Custom: its own values, -2 No soil: left out of the analysis, else a material id).
    // Either may be shorter than the regions; a missing entry means no offset and Custom.
    std::vector<std::optional<std::pair<double, double>>> labelOffsets;
    std::vector<int> regionMaterialIds;

    // The material library
    std::vector<Material> materials;

    // Project-wide settings and the report contents; where an imported case came from
    ProjectSettings settings;
    ImportSource importSource;

    // Pore pressure: the condition, ru and the water table; the tension crack
    WaterInputs water;
    TensionCrackInputs tensionCrack;

    // Live loads and the seismic coefficients
    LiveLoads liveLoads;
    SeismicCoefficients seismic;

    // Reinforcement elements
    std::vector<slope_stability::Reinforcement> reinforcements;

    // The analysis settings of the Analysis, Slip surface and Results pages
    AnalysisSettings analysis;

    // Annotations, in table order
    std::vector<TextAnnotation> textAnnotations;
    std::vector<ArrowAnnotation> arrowAnnotations;

    // View preferences: where the axis origin was dragged to, both or neither
    std::optional<double> axisOriginX;
    std::optional<double> axisOriginY;
    // How the section is shown, and the background drawing under it
    ViewPreferences view;
    BackgroundImageState background;
};

// One analysis case: its stored project JSON and what its last run left. The case holds a result
// exactly when criticalFs has a value; the members from criticalFs on belong to that result.
struct AnalysisCase {
    QString name;
    // The case's project JSON. The open case's is refreshed when the document is written, and by
    // captureCurrentCaseState before anything reads it.
    std::string state;
    bool checked = true;
    std::optional<double> criticalFs;
    QString criticalFsMethod;
    std::vector<ResultRow> resultRows;
    QString gleChoiceLine;
    // The F.S. over the grids of trial centres, for the contours: kept in memory only.
    std::vector<slope_stability::CentreGridFs> centreGridFs;
    std::optional<double> slidingMass;
    std::optional<double> deepestSlice;
    std::optional<std::array<double, 4>> surfaceEnds; // x1, y1, x2, y2
    QStringList warnings;
    QString fullLog;
    std::string inputsPrint; // of the inputs the result was computed from
    QString computedAt;      // ISO 8601
    QString computedBuild;
    bool fromFile = false; // taken back from the project file, not run since it was opened

    // A result is a critical F.S. or rows (a refused run leaves rows without an F.S.).
    bool hasResult() const { return criticalFs.has_value() || !resultRows.empty(); }
    // Empties the details of the result (sliding mass, deepest slice, surface ends, warnings, log).
    void clearResultDetails();
    // The case holds no result afterwards.
    void clearResult();
};

// How an edit changed the positions of the regions, so that every value kept per region
// position (material references, label offsets, each case's own region values) follows.
struct RegionPositionChange {
    enum Kind { Erase, ReplaceByPieces, Reorder };
    Kind kind = Erase;
    int index = 0;             // Erase / ReplaceByPieces: the position of the region
    int pieces = 1;            // ReplaceByPieces: how many regions now stand at index
    std::vector<int> newOrder; // Reorder: newOrder[k] = the old position of the region now at k
};

// The smallest id from 1 up that no point (region) of the state uses.
int nextPointId(const ProjectState &state);
int nextRegionId(const ProjectState &state);
// A material colour as the project stores it: "#rrggbb".
bool isHexColour(const QString &text);

// name, when no case but the one at index has it; else "name (n)" with the first n from 2 up that
// no case but the one at index has.
QString uniqueCaseName(const std::vector<AnalysisCase> &cases, const QString &name, int index);

} // namespace tarvelo
