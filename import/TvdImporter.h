#pragma once
// The version-2.0 data file (.tvd): a strict reader into a plain record in the file's units
// (tonnes, metres, degrees), and its conversion into this program's section and units with the
// notes of what did not come across. Standard C++ only, so that it can be fuzzed without a window.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

struct TvdSoil {
    std::int32_t no = 0;
    double c = 0.0;     // t/m2
    double phi = 0.0;   // degrees
    double gamma = 0.0; // t/m3
    std::int32_t colour = 0;
    std::string name; // UTF-8, may be empty
};

struct TvdPoint {
    std::int32_t line = 0;  // the number of the line the point belongs to
    std::int32_t order = 0; // its position along that line
    double x = 0.0;
    double y = 0.0;
};

struct TvdRange {
    std::int32_t line = 0;
    std::int32_t from = 0; // 1-based positions along the line
    std::int32_t to = 0;
};

struct TvdLineLoad {
    double q = 0.0; // t/m
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0; // degrees
};

struct TvdStripLoad {
    double q = 0.0; // t/m2
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

struct TvdAnchor {
    double force = 0.0; // t
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double bondedLength = 0.0;
};

// What the reader keeps of a version-2.0 file, in the file's order and units.
struct TvdFile {
    std::int32_t theory = 0;        // 1: circular analysis
    std::int32_t strengthModel = 0; // 0: Mohr-Coulomb
    std::vector<TvdSoil> soils;
    std::int32_t anisotropicSoilCount = 0;
    std::vector<TvdPoint> points;
    std::int32_t bottomKind = 0; // 1: bottomRanges; otherwise the line bottomLine
    std::int32_t bottomLine = 0;
    std::vector<TvdRange> bottomRanges;
    std::int32_t poreWaterMode = 0; // 1: water line; 2: ru
    double waterUnitWeight = 0.0;   // t/m3
    std::vector<std::pair<double, double>> waterLine;
    std::int32_t ruMode = 0; // 1: ru per soil layer
    double ruAverage = 0.0;
    std::vector<std::pair<std::int32_t, double>> ruValues;
    std::int32_t seismicOn = 0;
    double kh = 0.0;
    double kv = 0.0;
    std::int32_t lineLoadsOn = 0;
    std::vector<TvdLineLoad> lineLoads;
    std::int32_t stripLoadsOn = 0;
    std::vector<TvdStripLoad> stripLoads;
    std::int32_t crackOn = 0;
    double crackFillPercent = 0.0;
    double crackUnitWeight = 0.0; // t/m3
    std::vector<std::pair<double, double>> crackLine;
    std::vector<TvdAnchor> anchors;
    double minDepth = 0.0; // negative: none
    std::int32_t nonCircularPointCount = 0;
    std::int32_t advancedSoilCount = 0;
};

// The file named by a UTF-8 path, read whole and parsed. Throws std::runtime_error with one
// sentence (the file cannot be opened, is too large, or a line is not what the format puts there).
TvdFile parseTvdFile(const std::string &path);
// The whole content of a file; same result and errors.
TvdFile parseTvd(const std::string &bytes);
// Code page 874 (Thai) to UTF-8; bytes the code page leaves undefined become U+FFFD.
std::string cp874ToUtf8(const std::string &bytes);

struct TvdRegion {
    std::int32_t materialId = 0;        // the soil number, also the id of the region's material
    std::vector<std::int32_t> pointIds; // counter-clockwise, the first not repeated
};

struct TvdMaterial {
    std::int32_t id = 0;
    std::string name;
    std::string colour;      // "#RRGGBB"
    double unitWeight = 0.0; // kN/m3
    double c = 0.0;          // kPa
    double phi = 0.0;        // degrees
};

// The file's section in this program's terms and units (m, kPa, kN/m3, degrees), with the notes of
// what did not come across or came across changed, in the order they were met.
struct TvdSection {
    struct Point {
        std::int32_t id = 0;
        double x = 0.0;
        double y = 0.0;
    };
    struct LiveLoad {
        double xStart = 0.0;
        double xEnd = 0.0;
        double q = 0.0; // kPa
    };

    std::vector<Point> points;
    std::vector<TvdRegion> regions;
    std::vector<TvdMaterial> materials;
    std::vector<std::pair<double, double>> waterTable;
    double gammaW = 0.0;
    std::vector<std::int32_t> waterSoils;
    std::vector<LiveLoad> liveLoads;
    bool seismicOn = false;
    double kh = 0.0;
    double kv = 0.0;
    std::vector<std::pair<double, double>> crackLine;
    double crackWaterFraction = 0.0;
    std::int32_t poreMode = 0; // 0: no ru; 1: one ru; 2: ru by material
    double ru = 0.0;
    std::vector<std::pair<std::int32_t, double>> ruByMaterial;
    double minDepth = -1.0;
    std::vector<std::string> notes;
};

// The most line points the conversion takes: every pair of segments is compared, so the cost
// grows with the square of their number.
constexpr std::size_t kTvdMaxLinePoints = 20000;

// Throws std::runtime_error ("The file has no geometry.", too many line points, or a value in tonnes
// too large to convert into kN); every other shortcoming of the file becomes a note, and the result
// may hold no region.
TvdSection tvdToSection(const TvdFile &file);

} // namespace tarvelo
