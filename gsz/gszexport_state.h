#pragma once
// The working state of one export to GeoStudio 2012, shared by the files that write its parts.
#include "gsz/GszExport.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace slope_stability {
class RegionGeometry;
}

namespace tarvelo::gszexport {

using Json = nlohmann::json;

// Typed reads that never throw: a missing key, a container that is no object or a value of
// another type gives the default.
bool jb(const Json &v, const char *key, bool fallback);
std::string js(const Json &v, const char *key);
double jd(const Json &v, const char *key, double fallback = 0);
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
    std::unique_ptr<slope_stability::RegionGeometry> geometry;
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
