#pragma once
// Writing GeoStudio files: the GeoStudio 2012 model document of a project's cases with its export
// notes, and the .gsz archive around it. Plain standard C++: no window and no file is touched.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// ---- The document of a project's cases -----------------------------------------------------------

// One case to export, with the circle-search settings the window derives for it.
struct GszExportCase {
    std::string name;
    std::string projectJson;
    double gridXMin = 0, gridXMax = 0;
    double gridYMin = 0, gridYMax = 0;
    int gridXIncrements = 1, gridYIncrements = 1;
    double radiusYTop = 0, radiusYBottom = 0;
    int radiusLines = 1;
    bool gridPolygon = false;
    double sectionXMin = 0, sectionXMax = 0;
    // left x1, y1, x2, y2, then right x1, y1, x2, y2
    std::array<double, 8> entryExitRanges{};
    int entryIncrements = 4, exitIncrements = 4, entryExitRadiusIncrements = 4;
};

// What was left out, refused or written another way; like notes of several cases are one note.
struct GszExportNote {
    std::string what;
    std::string where;
    std::vector<std::string> cases;
    std::string effect; // "not written", "none", "may differ", "check" or a sentence
};

struct GszExportResult {
    std::string xml; // every line ended by CR LF
    std::vector<std::string> writtenCases;
    std::vector<std::string> skippedCases;
    std::vector<GszExportNote> notes;
};

// "No case could be written (see the notes).": the notes gathered up to the failure travel with it.
class GszExportFailure : public std::runtime_error {
public:
    GszExportFailure(const std::string &message, std::vector<GszExportNote> notes)
        : std::runtime_error(message), notes_(std::move(notes)) {}
    const std::vector<GszExportNote> &notes() const { return notes_; }

private:
    std::vector<GszExportNote> notes_;
};

// The cases as one GeoStudio 2012 (8.15) document of SLOPE/W Morgenstern-Price analyses;
// dateTime holds the date and the time texts, already formatted. Throws std::runtime_error
// ("There is no case to export.", "The section has no points to export.", GszExportFailure) and
// passes the JSON library's errors on.
GszExportResult gszExportXml(const std::vector<GszExportCase> &cases, const std::array<std::string, 2> &dateTime);

namespace gszexport {

// The shortest fixed-point text that reads back equal, "%.17g" for very small magnitudes, "0"
// when not finite.
std::string num(double value);
// XML escaping of a user text; the control bytes XML 1.0 forbids are dropped.
std::string esc(const std::string &text);

// The export's notes in order of first appearance.
class Notes {
public:
    void add(const std::string &what, const std::string &where, const std::string &caseName, const std::string &effect);
    // Appends without merging.
    void append(GszExportNote note) { list.push_back(std::move(note)); }
    std::vector<GszExportNote> list;
};

struct CleanRegion {
    std::vector<int> pointIds;
    std::vector<int> dropped; // in the order dropped
};

// An outline (closing edge implied) cleaned of repeated points and spikes of no area, or none when
// it is no simple polygon GeoStudio could build.
std::optional<CleanRegion> simpleRegion(const std::vector<int> &outline,
                                        const std::map<int, std::pair<double, double>> &coordinates);

// The scale of the document's page for a section w by h metres.
double pageScale(double w, double h);

} // namespace gszexport

// ---- The archive ---------------------------------------------------------------------------------

// The archive of two members, the XML under xmlName and a blank "ThumbNail.bmp", each deflated as
// stored blocks. Throws std::runtime_error ("gsz: ...") when a name or size cannot be held by the
// 16- and 32-bit fields of a ZIP archive without ZIP64.
std::string gszExportArchive(const std::string &xmlName, const std::string &xml);

// Appends value as four bytes, least significant first.
void put32(std::string &out, std::uint32_t value);

} // namespace tarvelo
