#pragma once
// The standard water tables of a bank or a dam face made from three river levels: flat at the
// high, normal or low level, or the rapid-drawdown line (high water held in the bank, down under
// the slope face, low water at the river). No widgets: the dialog and the command are elsewhere.
#include "document/ProjectSettings.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

enum class WaterLineKind : int { HWL = 0, NWL = 1, LWL = 2, RDD = 3 };

// "HWL", "NWL", "LWL" or "RDD".
QString waterLineKindName(WaterLineKind kind);

// What a water line needs of the section.
struct WaterLineSection {
    std::vector<std::pair<double, double>> ground; // left to right
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    bool rightToLeft = false; // the river is on the left
};

using GeneratedLine = std::vector<std::pair<double, double>>;

// The line, ordered by increasing x, or nothing with the reason in *error. On success *error is
// emptied and *notes holds the remarks (one a line); *notes is emptied on every call. depth (m,
// vertical, below the slope face) is read for RDD only. Throws nothing.
std::optional<GeneratedLine> generatedWaterLine(WaterLineKind kind, const WaterLevels &levels, double depth,
                                                const WaterLineSection &section, QString *error, QString *notes);

// Same first and last points, with every point dropped that lies within tolerance of the chord
// that skips it (greedy from the start).
GeneratedLine simplifiedWaterLine(const GeneratedLine &line, double tolerance);

} // namespace tarvelo
