#pragma once
// What every case of a project shares besides the section and the library (the unit weight of
// water, the lambda tolerance, the river levels and the report contents), and where an imported
// case came from.
#include "document/ReportContents.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace tarvelo {

// The three river levels of a generated water line (m).
struct WaterLevels {
    double hwl = 0.0; // high water
    double nwl = 0.0; // normal water
    double lwl = 0.0; // low water
};

struct ProjectSettings {
    double gammaW = 9.807;                  // unit weight of water (kN/m3)
    double gleLambdaTol = 1e-5;             // Spencer and Morgenstern-Price stop when |Fm - Ff| is below this
    std::optional<WaterLevels> waterLevels; // set once a water line has been generated
    ReportContents reportContents;          // the report's sections and cases
};

// The file and analysis a case was imported from, the importer's notes, and the settings it
// took from the file. Empty file: the case was not imported.
struct ImportSource {
    QString file;
    QString analysis;
    QStringList notes;
    // A JSON object as compact text, written back unchanged; empty, "{}" or "[]" when there is none.
    std::string settings;
};

} // namespace tarvelo
