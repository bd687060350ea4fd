#pragma once
// The working state of one export to GeoStudio 2012, shared by the files that write its parts.
#include "gsz/GszExport.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace slope_stability {
class GroundSurface;
}

namespace tarvelo::gszexport {

using Json = nlohmann::json;

// A number of a case's project JSON that is none: null (the form a number that was not finite
// takes), a text, a fraction where a count is read. The case is not written, or no file at all when
// the number is the section's; the message names the key and quotes the value.
class GszExportBadNumber : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Typed reads. A missing key gives the default, and so does a container that is no object for jb,
// js and jd (ji and jints raise the library's type error there); a flag or a text of another type
// gives the default too, but a number is taken whole or not at all: any other value where a number
// is read throws GszExportBadNumber.
bool jb(const Json &v, const char *key, bool fallback);
std::string js(const Json &v, const char *key);
double jd(const Json &v, const char *key, double fallback = 0);
// A count or an id: a whole number within 32 bits (2.0 counts as 2, 2.5 is none).
int ji(const Json &v, const char *key, int fallback);
// The element at i of an array, a number; none, or no such element, throws GszExportBadNumber.
double jdAt(const Json &array, std::size_t i, const char *what);
// The counts or ids of the array under key; empty when the key is missing.
std::vector<int> jints(const Json &v, const char *key);
std::string geoColor(const Json &v, unsigned paletteIndex);
std::string paletteColor(unsigned index);

struct Pt {
    int id = 0;
    double x = 0;
    double y = 0;
};

struct MaterialOut {
    int id = 0;
    std::string name;
    std::string color;
    double unitWeight = 0;
    double cohesion = 0;
    double phi = 0;
    bool poreWaterActs = true;
};

struct AnalysisOut {
    std::string name;
    std::string analysis;
    std::string context;
    std::string slope;
};

struct SharedRegion {
    int id = 0;
    std::vector<int> pointIds;
};

// Built once from the first case, then used by every case.
struct ExportState {
    ExportState();
    ~ExportState();

    std::vector<Pt> points;
    std::map<int, int> pointNumber;
    std::map<int, std::pair<double, double>> coordinates;
    std::vector<SharedRegion> regions;
    std::vector<std::string> nonSimpleRegions;
    std::vector<std::pair<std::string, std::string>> spikeNotes; // (where, what)
    std::unique_ptr<slope_stability::GroundSurface> geometry;    // the section's ground, which the export samples
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::vector<MaterialOut> materials;
    int nextMaterialId = 1;
    Notes notes;
    GszExportResult result;
    std::vector<AnalysisOut> analyses;

    // The ground elevation of the section at x, clamped just inside its x range; none when the
    // section could not be built or the ground cannot be measured there.
    std::optional<double> groundAt(double x) const;
    // 1-based position of the first material of that id.
    int materialPosition(int id) const;
};

// One case being written.
struct CaseWriter {
    ExportState &s;
    const GszExportCase &c;
    const Json &j;
    Json search, uiPrefs, pore;
    int method = 0;

    std::vector<std::pair<double, double>> dataPoints;
    std::vector<int> usedMaterials;
    std::string crack, grid, entryExit, radius, slipLimit, piezometric, pressureLines, seismic, reinforcement,
        materialUsesPiez;
    bool piezometricWritten = false;
    bool optimize = false;

    CaseWriter(ExportState &state, const GszExportCase &exportCase, const Json &caseJson)
        : s(state), c(exportCase), j(caseJson) {}

    int addPoint(double x, double y) {
        dataPoints.emplace_back(x, y);
        return int(dataPoints.size());
    }
    int addCornerPoint(const Json &point);
    void note(const std::string &what, const std::string &where, const std::string &effect) {
        s.notes.add(what, where, c.name, effect);
    }
    void refuse(const std::string &what) {
        note(what, "the analysis", "not written");
        s.result.skippedCases.push_back(c.name);
    }

    // Writes the case, or refuses it with a note.
    void write();
    void writeSearchWaterAndLoads();
    void writeReinforcement();
};

// Appends one line: indent blanks, the text and a line feed.
inline void line(std::string &out, int indent, const std::string &text) {
    out.append(std::size_t(indent), ' ');
    out += text;
    out += '\n';
}
inline std::string el(const std::string &name, const std::string &value) {
    return "<" + name + ">" + value + "</" + name + ">";
}
inline std::string attr(const std::string &name, const std::string &value) {
    return " " + name + "=\"" + value + "\"";
}

} // namespace tarvelo::gszexport
