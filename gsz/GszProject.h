#pragma once
// Turning a read GeoStudio model into the analysis cases of a project: one project JSON text per
// SLOPE/W analysis with the notes of what did not come across exactly, and the import record that
// each case carries afterwards.
#include "gsz/GszImporter.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

struct GszProjectCase {
    std::string name;        // unique among the cases; "Analysis <ID>" for an unnamed analysis
    std::string analysis;    // the analysis's name as the file gives it
    std::string method;      // the analysis's method as the file gives it ("Spencer", "Bishop"...)
    std::string projectJson; // one line, re-read by the JSON library before use
    std::vector<std::string> notes;
};

// An analysis that gives no case, and the note that says why.
struct GszRefusedCase {
    std::string name; // the analysis's name as the file gives it
    std::string note;
};

// One case per analysis of kind "SLOPE/W" or empty, in the model's order. Throws nothing of its
// own: whatever cannot be carried over becomes a note of its case, except a value that the case
// could only hold as another (a load or a capacity beyond the largest number): that analysis gives
// no case, and goes to refused when given.
std::vector<GszProjectCase> gszToProjectCases(const GszModel &model, std::vector<GszRefusedCase> *refused = nullptr);

// "%.17g" read the same in every locale; "0" when not finite.
std::string jnum(double value);
// The (x, y) of every number that names a point of the analysis, in order; others are left out.
std::vector<std::pair<double, double>> resolve(const GszAnalysis &analysis, const std::vector<int> &numbers);
// The member "key": [x, y].
std::string pointPair(const std::string &key, const GszPoint &point);
// A material name as a JSON string literal.
std::string jsonString(const std::string &text);
// The text with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string validUtf8(const std::string &text);

// The count of an import for its status line: "3 analysis/analyses" when every analysis of the file
// was imported, else "2 of the 4 analyses in the file (" followed by the refused SLOPE/W analyses by
// name and how many are of other kinds, or "the rest are not SLOPE/W analyses" when none was refused.
std::string gszImportCount(std::size_t imported, std::size_t inFile, const std::vector<std::string> &refused);

// Adds the "import" object (file, analysis, notes, settings) to every case's project JSON.
// Throws the JSON library's errors; the cases before a failing one stay rewritten.
void attachImportSource(std::vector<GszProjectCase> &cases, const std::string &file,
                        const std::vector<std::string> &fileNotes);
// The search settings of a project JSON that differ from those of a drawn section.
nlohmann::json importedSettings(const nlohmann::json &project);

// What the search page shows now of the settings a file may have set; an empty member stands for
// a widget not built yet.
struct GszShownSearch {
    std::optional<double> minArea;
    std::optional<double> minDepth;
    std::optional<bool> slipLimitsTicked;
    std::optional<double> leftLimit;
    std::optional<double> rightLimit;
    std::optional<bool> polygonTicked;
};
// One text per imported setting that the page still shows, in the order minimum sliding area,
// minimum sliding depth, slip limits, search polygon.
std::vector<std::string> gszFromFileItems(const nlohmann::json &settings, const GszShownSearch &shown);
// The search page's note for those items; empty when there is none.
std::string gszFromFileNote(const std::vector<std::string> &items);

} // namespace tarvelo
