#pragma once
// A model description (.tmd.json): a section given as a template job with its values or as a
// ground surface with horizontal layers, its materials, water states, strip surcharges, seismic
// pairs, reinforcement, the analysis cases that combine them, and numbered assumptions. The reader
// turns its text into a plain record and a list of issues; it never throws and never asks.
#include "engine/reinforcement.h"
#include "engine/sketch_geometry.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// One problem: where in the file (a JSON path; empty for the file as a whole) and what.
struct TmdIssue {
    std::string path;
    std::string message;
};

// One entry of "materials".
struct TmdMaterial {
    std::string name;
    double unit_weight = 0.0; // kN/m3
    double c = 0.0;           // kPa
    double phi = 0.0;         // degrees
};

// One entry of "seismic": kh positive out of the slope, kv positive downward.
struct TmdSeismic {
    std::string name;
    double kh = 0.0;
    double kv = 0.0;
};

// One entry of "water".
struct TmdWater {
    std::string name;
    int type = 0;                      // 0 none, 1 levels, 2 ru
    double bank_level = 0.0;           // m, "levels" only
    std::optional<double> river_level; // m, "levels" when given
    double ru = 0.0;                   // "ru" only
};

// One entry of "loads": a vertical strip surcharge.
struct TmdLoad {
    std::string name;
    double q = 0.0;      // kPa
    double from_x = 0.0; // m
    double to_x = 0.0;   // m, more than from_x
};

// One entry of "reinforcement" and the engine element built from it.
struct TmdReinforcement {
    std::string name;
    std::string type;      // "anchor", "geosynthetic", "pile" or "sheet_pile"
    nlohmann::json values; // the entry as written
    slope_stability::Reinforcement element;
};

// One entry of "cases": names of entries of the other lists.
struct TmdCase {
    std::string name;
    std::string water;
    std::vector<std::string> loads; // in the order written; may repeat
    std::string seismic;            // empty when not given
    std::vector<std::string> reinforcement;
};

struct TmdDescription {
    std::string title;
    std::string sourceType;
    std::string sourceFile; // shown, never opened
    std::optional<int> sourcePage;
    bool usesTemplate = false;
    std::string templateName;
    int jobIndex = -1;                                          // position in tmdJobTypes()
    std::vector<std::pair<std::string, nlohmann::json>> params; // ascending key order
    slope_stability::SketchModel sketch;                        // surface-and-layers geometry
    std::vector<std::string> layerMaterials;                    // parallel to sketch.layers
    std::vector<TmdMaterial> materials;
    std::vector<TmdWater> water;
    std::vector<TmdLoad> loads;
    std::vector<TmdSeismic> seismic;
    std::vector<TmdReinforcement> reinforcement;
    std::vector<TmdCase> cases;
    std::vector<slope_stability::SketchAssumption> assumptions; // the file's, then the reader's R1, R2, ...
};

struct TmdReadResult {
    TmdDescription description;
    std::vector<TmdIssue> issues; // in the order found; the description is usable only when empty
};

// What the reader takes at most; each limit passed is an issue.
constexpr std::size_t kTmdMaxTextBytes = 1024 * 1024;
constexpr int kTmdMaxDepth = 32;
constexpr std::size_t kTmdMaxCases = 50;
constexpr std::size_t kTmdMaxEntries = 100;
constexpr std::size_t kTmdMaxNameLength = 100;
constexpr std::size_t kTmdMaxTextLength = 2000;
constexpr double kTmdMaxCoordinate = 100000.0; // m, lengths, coordinates and levels either way
constexpr int kTmdMaxPage = 100000;

// Reads a description from its UTF-8 text. Never throws.
TmdReadResult readTmd(const std::string &text);

// The job names of File > New from template, by job index.
const std::vector<std::string> &tmdJobTypes();

// The parameter keys of a job, in the order of its rows; empty for an index out of range.
const std::vector<std::string> &tmdTemplateFields(int jobIndex);

// A number in messages: at most three decimals, trailing zeros dropped, point as separator.
std::string num(double value);

// A path or text made safe for one line: control characters written as \n, \t or \u00XX.
std::string tmdEscaped(const std::string &text);

} // namespace tarvelo
