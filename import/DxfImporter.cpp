#include "import/DxfImporter.h"
#include "import/NearPointGrid.h"
#include "import/SegmentPairs.h"

#include "engine/coordinate_limit.h"
#include "engine/file_read.h"
#include "engine/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <set>
#include <stdexcept>
#include <streambuf>
#include <unordered_map>

namespace tarvelo {

namespace {

std::string trim(const std::string &text) {
    const char *blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A group code: the whole text a decimal integer (a sign allowed) that fits an int; false otherwise.
bool readGroupCode(const std::string &text, int &value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size())
        return false;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL)
            return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

// What reading a number gave.
enum class NumberRead {
    ok,
    notNumber, // the text is not a number from its first character to its last
    notFinite, // a number, but infinite, NaN or too large for a double
};

// The whole text as a floating-point number, whatever the process's locale (the point is the
// decimal separator): "20abc" or "3,5" is no number, never 20 or 35. Infinities and NaN are not
// taken: a point at infinity cannot be placed, and a NaN coordinate would make the saved project
// unreadable. A number too near zero for a double (1e-400) is that zero, as any decimal is the
// nearest double to it. A number that is not finite still leaves its value (infinite for one beyond
// the double range, NaN for NaN) for a caller that names it.
NumberRead readNumber(const std::string &text, double &value) {
    const char *first = text.data();
    const char *last = text.data() + text.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    if (first == last || *first == '-' || *first == '+')
        return NumberRead::notNumber; // from_chars would take a second sign
    double parsed = 0.0;
    std::from_chars_result read{};
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X'))
        read = std::from_chars(first + 2, last, parsed, std::chars_format::hex);
    else
        read = std::from_chars(first, last, parsed);
    if (read.ptr != last)
        return NumberRead::notNumber;
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond the double range when its exponent is positive (1e400), else below it.
        const std::size_t e = text.find_first_of("eEpP");
        if (e != std::string::npos && e + 1 < text.size() && text[e + 1] != '-') {
            value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return NumberRead::notFinite;
        }
        parsed = 0.0;
    } else if (read.ec != std::errc()) {
        return NumberRead::notNumber;
    }
    value = negative ? -parsed : parsed;
    return std::isfinite(parsed) ? NumberRead::ok : NumberRead::notFinite;
}

// How DXF stores the value of a group code, by the code's range; integers with their bounds.
struct GroupKind {
    enum { text, real, integer } kind = text;
    double low = 0.0, high = 0.0;
};

GroupKind groupKind(int code) {
    constexpr double int16 = 32767.0, int32 = 2147483647.0, int64 = 9.2e18;
    struct Range {
        int first, last;
        GroupKind kind;
    };
    static const Range ranges[] = {
        {10, 59, {GroupKind::real}},
        {60, 79, {GroupKind::integer, -int16 - 1, int16}},
        {90, 99, {GroupKind::integer, -int32 - 1, int32}},
        {110, 149, {GroupKind::real}},
        {160, 169, {GroupKind::integer, -int64, int64}},
        {170, 179, {GroupKind::integer, -int16 - 1, int16}},
        {210, 239, {GroupKind::real}},
        {270, 299, {GroupKind::integer, -int16 - 1, int16}},
        {370, 389, {GroupKind::integer, -int16 - 1, int16}},
        {400, 409, {GroupKind::integer, -int16 - 1, int16}},
        {420, 429, {GroupKind::integer, -int32 - 1, int32}},
        {440, 459, {GroupKind::integer, -int32 - 1, int32}},
        {460, 469, {GroupKind::real}},
        {1010, 1059, {GroupKind::real}},
        {1060, 1070, {GroupKind::integer, -int16 - 1, int16}},
        {1071, 1071, {GroupKind::integer, -int32 - 1, int32}},
    };
    for (const Range &range : ranges)
        if (code >= range.first && code <= range.last)
            return range.kind;
    return {};
}

// A value as the user sees it in a sentence: quoted, and cut short when it is long.
std::string quoted(const std::string &text) {
    std::string shown;
    // A zero byte would end the sentence early wherever it is shown.
    for (const char c : text.size() > 40 ? text.substr(0, 40) : text)
        shown += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
    return "\"" + shown + (text.size() > 40 ? "..." : "") + "\"";
}

const std::string kNotUsed = "so the drawing is not used. Correct it in the CAD program and import again.";

struct DxfReaderState {
    std::vector<DxfEntity> result;
    bool inEntities = false;
    bool inPolyline = false;
    bool inPolylineHeader = false; // between a POLYLINE record and the next record
    bool inVertex = false;         // inside a VERTEX record
    DxfEntity pending;
    double pendingX = 0.0;
    bool haveX = false;
    std::string headerVariable; // the group 9 name that the next groups give the value of
    std::size_t headerLine = 0; // the file line of that name
    // Between a SECTION record and its name: only a section's name opens the drawing's entities, not a
    // block, layer or style that happens to be called ENTITIES.
    bool awaitingSectionName = false;
    // An entity of another kind being passed over, its layer, and how many (layer, kind) pairs are
    // counted: a damaged file could name any number of layers.
    std::string otherKind;
    std::string otherLayer;
    std::set<std::string> otherKindsSeen;
    DxfReadReport report;
    std::size_t line = 0;       // the file line of the value being read, from 1
    std::size_t entityLine = 0; // the file line of the record that started the entity being built

    // The groups of an entity being kept: every number among them is read whole or refuses the drawing.
    bool inKeptEntity() const { return inEntities && !pending.type.empty(); }

    // The first refusal is the one shown; reading goes on, but the entities are not to be used.
    void refuse(std::string sentence) {
        if (report.refusal.empty())
            report.refusal = std::move(sentence);
    }

    std::string entityText() const {
        const std::string layer = pending.layer.empty() ? "on no layer" : "on layer \"" + pending.layer + "\"";
        return "The " + pending.type + " " + layer + " at line " + std::to_string(entityLine) + " of the file";
    }

    void refuseValue(const std::string &owner, int code, const std::string &text, const char *what) {
        refuse(owner + " has " + quoted(text) + " in its group " + std::to_string(code) + " (line " +
               std::to_string(line) + "), which is not " + what + ": the file is damaged, " + kNotUsed);
    }

    // The value of a group of an entity being kept, as DXF stores it under the code. False (and the
    // drawing refused, naming the entity, the group, the line and the text) when the text is not
    // wholly a number of that kind; `value` then keeps what it held.
    bool entityNumber(int code, const std::string &text, double &value) {
        const GroupKind kind = groupKind(code);
        if (kind.kind == GroupKind::text)
            return true;
        double read = 0.0;
        const NumberRead outcome = readNumber(text, read);
        if (outcome == NumberRead::notNumber) {
            refuseValue(entityText(), code, text, "a number");
            return false;
        }
        if (outcome == NumberRead::notFinite) {
            refuseValue(entityText(), code, text, "a finite number");
            return false;
        }
        if (kind.kind == GroupKind::integer && !(read == std::trunc(read) && read >= kind.low && read <= kind.high)) {
            refuseValue(entityText(), code, text, "a whole number");
            return false;
        }
        value = read;
        return true;
    }

    // A coordinate of a vertex being kept: false when it is no number (the drawing is refused). One
    // that is a number but not finite, or lies beyond the coordinate limit, is kept as read and marks
    // its entity: whether it refuses the drawing depends on whether the user keeps its layer.
    bool coordinate(int code, const std::string &text, double &value) {
        double read = 0.0;
        const NumberRead outcome = readNumber(text, read);
        if (outcome == NumberRead::notNumber) {
            refuseValue(entityText(), code, text, "a number");
            return false;
        }
        if (!(std::fabs(read) <= slope_stability::kCoordinateLimit) && !pending.far)
            pending.far = DxfFarCoordinate{entityLine, line, code, text};
        value = read;
        return true;
    }

    // A coordinate of an entity being kept that is not placed: a z, an elevation, or a POLYLINE's own
    // point. Its size does not matter, but one that is not finite is no more damage than such an x
    // or y: it marks its entity the same way, so that a layer left out never refuses the drawing.
    void unplacedCoordinate(int code, const std::string &text) {
        double read = 0.0;
        const NumberRead outcome = readNumber(text, read);
        if (outcome == NumberRead::notNumber)
            refuseValue(entityText(), code, text, "a number");
        else if (outcome == NumberRead::notFinite && !pending.far)
            pending.far = DxfFarCoordinate{entityLine, line, code, text};
    }

    // The kind and layer of an entity passed over are known once its groups have been read.
    void countOtherKind() {
        // A damaged file could name any number of kinds and layers; the notes need only the first few.
        constexpr std::size_t kKindsKept = 32;
        constexpr std::size_t kPairsKept = 4096;
        const std::string kind = std::move(otherKind);
        const std::string layer = std::move(otherLayer);
        otherKind.clear();
        otherLayer.clear();
        if (kind.empty() || kind.size() > 64)
            return;
        auto found = report.otherKinds.find({layer, kind});
        if (found != report.otherKinds.end()) {
            ++found->second;
            return;
        }
        if (report.otherKinds.size() >= kPairsKept ||
            (!otherKindsSeen.count(kind) && otherKindsSeen.size() >= kKindsKept))
            return;
        otherKindsSeen.insert(kind);
        report.otherKinds.emplace(std::make_pair(layer, kind), 1);
    }

    void flush() {
        if (!pending.type.empty() && pending.points.size() >= 2)
            result.push_back(pending);
        pending.type.clear();
        pending.layer.clear();
        pending.points.clear();
        pending.closed = false;
        pending.bulges = 0;
        pending.far.reset();
        haveX = false;
    }

    // Returns false when reading stops (EOF record).
    bool record(const std::string &name) {
        inPolylineHeader = false;
        inVertex = false;
        headerVariable.clear();
        awaitingSectionName = name == "SECTION";
        if (!otherKind.empty())
            countOtherKind();
        if (name == "EOF") {
            flush();
            return false;
        }
        if (name == "SECTION")
            return true;
        if (name == "ENDSEC") {
            flush();
            inPolyline = false;
            inEntities = false;
            return true;
        }
        if (!inEntities)
            return true;
        if (name == "VERTEX") {
            inVertex = true;
        } else if (name == "SEQEND") {
            flush();
            inPolyline = false;
        } else if (name == "LINE" || name == "LWPOLYLINE") {
            flush();
            pending.type = name;
            entityLine = line;
        } else if (name == "POLYLINE") {
            flush();
            pending.type = name;
            entityLine = line;
            inPolyline = true;
            inPolylineHeader = true;
        } else {
            otherKind = name;
            if (!inPolyline)
                flush();
        }
        return true;
    }

    // A value line that should hold a group code and does not: the pairs are out of step from here,
    // or the file is no ASCII DXF.
    void badGroupCode(const std::string &text) {
        refuse("Line " + std::to_string(line - 1) +
               " of the file should hold a group code, a whole number, but holds " + quoted(text) +
               ": the file is damaged or is no ASCII DXF file, " + kNotUsed);
    }

    void group(int code, const std::string &value) {
        if (code == 2 && awaitingSectionName) {
            awaitingSectionName = false;
            if (value == "ENTITIES")
                inEntities = true;
            return;
        }
        if (code == 8 && !otherKind.empty())
            otherLayer = value;
        if (code == 9) {
            headerVariable = value;
            headerLine = line;
            return;
        }
        // The header's unit is the one header value read; the others (extents, limits) are not.
        if (!inEntities && code == 70 && headerVariable == "$INSUNITS") {
            double units = 0.0;
            if (readNumber(value, units) == NumberRead::ok && units == std::trunc(units) && std::fabs(units) <= 32767.0)
                report.insUnits = static_cast<int>(units);
            else
                refuseValue("The header variable $INSUNITS at line " + std::to_string(headerLine) + " of the file",
                            code, value, "a whole number");
            return;
        }
        if (!inKeptEntity())
            return; // the groups of what is not read are passed over unread
        switch (code) {
        case 8:
            pending.layer = value;
            break;
        case 10:
        case 11:
            // A POLYLINE's own point is its elevation (x and y always 0), not a vertex.
            if (inPolylineHeader) {
                unplacedCoordinate(code, value);
                break;
            }
            haveX = coordinate(code, value, pendingX);
            break;
        case 20:
        case 21: {
            double y = 0.0;
            if (inPolylineHeader) {
                unplacedCoordinate(code, value);
                break;
            }
            if (!haveX) {
                // A y without its x adds no point, but is still a coordinate of the entity.
                unplacedCoordinate(code, value);
                break;
            }
            if (coordinate(code, value, y))
                pending.points.emplace_back(pendingX, y);
            haveX = false;
            break;
        }
        case 30:
        case 31:
        case 38: // z of a point, and a LWPOLYLINE's elevation
            unplacedCoordinate(code, value);
            break;
        case 42: {
            double bulge = 0.0;
            if (entityNumber(code, value, bulge) && bulge != 0.0 &&
                (pending.type == "LWPOLYLINE" || (inPolyline && inVertex)))
                ++pending.bulges;
            break;
        }
        case 70: {
            double flags = 0.0;
            // A VERTEX's flags are its own; a POLYLINE's closed flag comes from its header.
            if (entityNumber(code, value, flags) && !inVertex)
                pending.closed = (static_cast<long long>(flags) & 1) != 0;
            break;
        }
        default: {
            double number = 0.0;
            entityNumber(code, value, number);
            break;
        }
        }
    }
};

} // namespace

std::vector<DxfEntity> parseDxfStream(std::istream &in, DxfReadReport *report) {
    DxfReaderState state;
    std::string codeLine;
    std::string valueLine;
    bool haveCode = static_cast<bool>(std::getline(in, codeLine));
    // Binary group codes and values: nothing of such a file reads as text pairs.
    if (haveCode && codeLine.rfind("AutoCAD Binary DXF", 0) == 0) {
        state.report.binary = true;
        haveCode = false;
    }
    bool endRecord = false;
    state.line = 2; // the first value line
    for (; haveCode && std::getline(in, valueLine);
         haveCode = static_cast<bool>(std::getline(in, codeLine)), state.line += 2) {
        std::string codeText = trim(codeLine);
        // A byte order mark some editors put before the first line is no part of the code.
        if (state.line == 2 && codeText.rfind("\xEF\xBB\xBF", 0) == 0)
            codeText = trim(codeText.substr(3));
        if (codeText.empty())
            continue;
        int code = 0;
        if (!readGroupCode(codeText, code)) {
            state.badGroupCode(codeText);
            continue;
        }
        const std::string value = trim(valueLine);
        if (code == 0) {
            if (!state.record(value)) {
                endRecord = true;
                break;
            }
        } else {
            state.group(code, value);
        }
    }
    state.report.cutShort = state.inEntities && !endRecord;
    if (!state.otherKind.empty())
        state.countOtherKind();
    state.report.endOfFile = endRecord;
    state.flush();
    if (report)
        *report = std::move(state.report);
    return std::move(state.result);
}

std::vector<DxfEntity> parseDxfFile(const std::string &path, DxfReadReport *report) {
    slope_stability::WholeFile file = slope_stability::read_regular_file(path, kDxfMaxFileBytes);
    if (file.failure == slope_stability::FileReadFailure::cannot_open)
        throw std::runtime_error("Could not open DXF file: " + path);
    if (file.failure != slope_stability::FileReadFailure::none)
        throw std::runtime_error("Could not open DXF file: " + path + ": " + file.reason);
    return parseDxfBytes(file.bytes, report);
}

std::vector<DxfEntity> parseDxfBytes(const std::string &bytes, DxfReadReport *report) {
    // Read in place: a copy into a string stream would double the memory of a large drawing.
    struct BytesBuffer : std::streambuf {
        explicit BytesBuffer(const std::string &bytes) {
            char *begin = const_cast<char *>(bytes.data()); // only ever read
            setg(begin, begin, begin + bytes.size());
        }
    } buffer(bytes);
    std::istream in(&buffer);
    DxfReadReport read;
    std::vector<DxfEntity> entities = parseDxfStream(in, &read);
    // Zeros after the EOF record are never read; zeros before it took the drawing's end away.
    const std::string zeros = slope_stability::zero_tail_damage(bytes);
    if (!zeros.empty() && !read.endOfFile)
        read.refusal = "The drawing file " + zeros +
                       ", so the drawing is not used. Save it again from the CAD program and import that.";
    if (report)
        *report = std::move(read);
    return entities;
}

namespace {

// The other entity kinds, each with its count over the layers that `includeLayer` accepts, in name order.
template <typename IncludeLayer>
std::map<std::string, std::size_t> kindCounts(const DxfReadReport &report, IncludeLayer includeLayer) {
    std::map<std::string, std::size_t> counts;
    for (const auto &[key, count] : report.otherKinds)
        if (includeLayer(key.first))
            counts[key.second] += count;
    return counts;
}

// "6 ARC, 20 CIRCLE and 1 TEXT" of the kinds that `include` accepts.
template <typename Include> std::string kindsText(const std::map<std::string, std::size_t> &counts, Include include) {
    std::vector<std::string> parts;
    for (const auto &[kind, count] : counts)
        if (include(kind))
            parts.push_back(std::to_string(count) + " " + kind);
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

// The kinds that draw lines or curves, any of which may be a soil boundary the import cannot see.
bool drawsLines(const std::string &kind) {
    static const std::set<std::string> kinds{"3DFACE", "ARC", "CIRCLE", "ELLIPSE", "HATCH", "INSERT",
                                             "MLINE",  "RAY", "SOLID",  "SPLINE",  "XLINE"};
    return kinds.count(kind) > 0;
}

std::string unitName(int code) {
    static const char *const names[] = {
        "",           "inches",      "feet",        "miles",      "millimetres",        "centimetres", "metres",
        "kilometres", "microinches", "mils",        "yards",      "angstroms",          "nanometres",  "microns",
        "decimetres", "decametres",  "hectometres", "gigametres", "astronomical units", "light years", "parsecs"};
    if (code >= 1 && code <= 20)
        return names[code];
    return "unit code " + std::to_string(code);
}

std::string limitText() {
    return "\u00b1" + slope_stability::format_f(slope_stability::kCoordinateLimit, 0) + " m";
}

} // namespace

std::string dxfOtherKindsText(const DxfReadReport &report) {
    return kindsText(kindCounts(report, [](const std::string &) { return true; }),
                     [](const std::string &) { return true; });
}

std::vector<std::string> dxfReadNotes(const DxfReadReport &report, const std::vector<DxfEntity> &entities,
                                      const std::set<std::string> &leftOut) {
    std::vector<std::string> notes;
    // First: every other note counts only what was read before the cut.
    if (report.cutShort)
        notes.push_back("The file ends part way through its drawing (its ENTITIES section has no end): it may have "
                        "been cut short in a copy or a download. Its last line may be partial and the lines after "
                        "the cut are missing; save the drawing again from the CAD program and import that.");
    const std::map<std::string, std::size_t> kinds =
        kindCounts(report, [&](const std::string &layer) { return !leftOut.count(layer); });
    const std::string curves = kindsText(kinds, drawsLines);
    if (!curves.empty()) {
        std::size_t count = 0;
        for (const auto &[kind, n] : kinds)
            if (drawsLines(kind))
                count += n;
        std::string note = curves + (count == 1 ? " entity was" : " entities were") +
                           " not read: this importer reads straight lines only (LINE, LWPOLYLINE, POLYLINE). If any "
                           "of them is a soil boundary, explode it into lines in the CAD program and import again.";
        if (kinds.count("INSERT"))
            note += " An INSERT places a block, whose lines are not read either.";
        notes.push_back(note);
    }

    // What is imported: the straight lines of the layers kept, none of them out of reach (a drawing
    // that keeps one of those is refused before any note is read).
    std::size_t bulges = 0;
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    bool any = false;
    for (const DxfEntity &entity : entities) {
        if (leftOut.count(entity.layer) || entity.far)
            continue;
        bulges += entity.bulges;
        for (const DxfPoint &p : entity.points) {
            if (!any) {
                minX = maxX = p.first;
                minY = maxY = p.second;
                any = true;
            }
            minX = std::min(minX, p.first);
            maxX = std::max(maxX, p.first);
            minY = std::min(minY, p.second);
            maxY = std::max(maxY, p.second);
        }
    }
    if (bulges > 0)
        notes.push_back(std::to_string(bulges) +
                        " polyline arc(s) (a bulge) were read as straight chords between their vertices; where the "
                        "curve matters, add vertices along it in the CAD program.");
    // A release 12 drawing has no $INSUNITS; one of several kilometres is more likely millimetres. Its
    // size is that of the lines imported: the header's extents and limits, text and a title block
    // left out say nothing of the section.
    constexpr double kUnitlessSpan = 10000.0;
    const double span = any ? std::max(maxX - minX, maxY - minY) : 0.0;
    if (report.insUnits <= 0 && span > kUnitlessSpan)
        notes.push_back("The drawing names no unit (a DXF of release 12 or older has no $INSUNITS) and spans " +
                        slope_stability::format_f(span, 0) +
                        " m, more than 10 km: it may be in millimetres. Its numbers were taken as metres as they "
                        "stand: nothing was scaled. Check the section's size, and scale the drawing to metres in the "
                        "CAD program if it is wrong.");
    if (report.insUnits > 0 && report.insUnits != 6)
        notes.push_back("The drawing's unit is " + unitName(report.insUnits) + " ($INSUNITS " +
                        std::to_string(report.insUnits) +
                        "), but its numbers were taken as metres as they stand: nothing was scaled. Check the "
                        "section's size, and scale the drawing to metres in the CAD program if it is wrong.");
    return notes;
}

std::string dxfFarCoordinateText(const DxfEntity &entity) {
    const DxfFarCoordinate far = entity.far.value_or(DxfFarCoordinate{});
    const std::string layer = entity.layer.empty() ? "on no layer" : "on layer \"" + entity.layer + "\"";
    return "The " + entity.type + " " + layer + " at line " + std::to_string(far.entityLine) +
           " of the file has the coordinate " + quoted(far.text) + " (group " + std::to_string(far.group) + ", line " +
           std::to_string(far.valueLine) + ")";
}

std::string dxfFarRefusal(const std::vector<DxfEntity> &entities, bool layersOffered) {
    for (const DxfEntity &entity : entities) {
        if (!entity.far)
            continue;
        const std::string layer = entity.layer.empty() ? "(no layer)" : "\"" + entity.layer + "\"";
        return dxfFarCoordinateText(entity) + ", which is not within " + limitText() +
               ": no section is that large, so the drawing is not used. " +
               (layersOffered ? "Untick layer " + layer +
                                    " to import the other layers, or correct it in the CAD "
                                    "program and import again."
                              : std::string("Correct it in the CAD program and import again."));
    }
    return {};
}

std::vector<std::string> dxfLeftOutNotes(const std::vector<DxfEntity> &entities, const std::set<std::string> &leftOut) {
    std::vector<std::string> notes;
    std::size_t skipped = 0;
    std::map<std::string, std::vector<const DxfEntity *>> farByLayer;
    for (const DxfEntity &entity : entities) {
        if (!leftOut.count(entity.layer))
            continue;
        ++skipped;
        if (entity.far)
            farByLayer[entity.layer].push_back(&entity);
    }
    if (skipped > 0)
        notes.push_back(std::to_string(skipped) + (skipped == 1 ? " drawing entity was" : " drawing entities were") +
                        " skipped: their layer was not selected.");
    for (const auto &[layer, far] : farByLayer) {
        const std::size_t more = far.size() - 1;
        notes.push_back(dxfFarCoordinateText(*far.front()) + ", beyond " + limitText() +
                        ", which no section can have; its layer was left out, so it" +
                        (more == 0 ? std::string(" was")
                                   : " and " + std::to_string(more) + " more such entit" + (more == 1 ? "y" : "ies") +
                                         " of that layer were") +
                        " not imported.");
    }
    return notes;
}

namespace {

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Twice the signed area of a closed loop of point indices (positive counter-clockwise).
double twiceSignedArea(const std::vector<DxfPoint> &points, const std::vector<int> &loop) {
    double sum = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const DxfPoint &a = points[static_cast<std::size_t>(loop[i])];
        const DxfPoint &b = points[static_cast<std::size_t>(loop[(i + 1) % loop.size()])];
        sum += a.first * b.second - b.first * a.second;
    }
    return sum;
}

bool validIndex(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

bool finitePoint(const DxfPoint &p) {
    return std::isfinite(p.first) && std::isfinite(p.second);
}

// Indices of the points sorted by x, for the range look-ups of the cutting step.
struct PointsByX {
    std::vector<int> order;
    std::vector<double> xs;

    explicit PointsByX(const std::vector<DxfPoint> &points) {
        order.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            if (finitePoint(points[i]))
                order.push_back(static_cast<int>(i));
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return points[static_cast<std::size_t>(a)].first < points[static_cast<std::size_t>(b)].first;
        });
        xs.reserve(order.size());
        for (int i : order)
            xs.push_back(points[static_cast<std::size_t>(i)].first);
    }
};

// Whether p-p2 and q-q2 cross inside both (ends excluded); t is the place along p-p2.
bool properCrossing(const DxfPoint &p, const DxfPoint &p2, const DxfPoint &q, const DxfPoint &q2, double &t) {
    const double d1x = p2.first - p.first, d1y = p2.second - p.second;
    const double d2x = q2.first - q.first, d2y = q2.second - q.second;
    const double den = cross(d1x, d1y, d2x, d2y);
    if (std::fabs(den) < 1e-18)
        return false;
    const double qpx = q.first - p.first, qpy = q.second - p.second;
    t = cross(qpx, qpy, d2x, d2y) / den;
    const double u = cross(qpx, qpy, d1x, d1y) / den;
    return t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0;
}

// The segments that name two points with finite coordinates: the others cannot be drawn.
std::vector<DxfSegment> drawableSegments(const std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments) {
    std::vector<DxfSegment> usable;
    usable.reserve(segments.size());
    for (const DxfSegment &s : segments)
        if (validIndex(s.first, points.size()) && validIndex(s.second, points.size()) &&
            finitePoint(points[static_cast<std::size_t>(s.first)]) &&
            finitePoint(points[static_cast<std::size_t>(s.second)]))
            usable.push_back(s);
    return usable;
}

std::vector<SegmentBox> segmentBoxes(const std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments) {
    std::vector<SegmentBox> boxes;
    boxes.reserve(segments.size());
    for (const DxfSegment &s : segments)
        boxes.push_back(
            SegmentBox::of(points[static_cast<std::size_t>(s.first)], points[static_cast<std::size_t>(s.second)]));
    return boxes;
}

struct Half {
    int from;
    int to;
    double angle;
};

std::vector<DxfFace> assembleFaces(std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments,
                                   double tolerance, std::vector<DxfSegment> *pieces) {
    std::vector<DxfFace> faces;
    if (pieces)
        pieces->clear();
    if (points.size() < 3 || segments.empty())
        return faces;
    const double tol = std::max(1e-9, tolerance);
    const std::vector<DxfSegment> usable = drawableSegments(points, segments);

    // Crossings, pair by pair in input order (the order decides which of two crossings within the
    // tolerance of each other is kept). A proper crossing lies inside both segments' boxes, so only
    // the pairs whose boxes meet are measured.
    {
        NearPointGrid existing(tol);
        for (const DxfPoint &p : points)
            existing.add(p.first, p.second);
        forMeetingPairs(segmentBoxes(points, usable), [&](std::size_t i, std::size_t j) {
            const DxfPoint p = points[static_cast<std::size_t>(usable[i].first)];
            const DxfPoint p2 = points[static_cast<std::size_t>(usable[i].second)];
            const DxfPoint q = points[static_cast<std::size_t>(usable[j].first)];
            const DxfPoint q2 = points[static_cast<std::size_t>(usable[j].second)];
            double t = 0.0;
            if (!properCrossing(p, p2, q, q2, t))
                return true;
            const double x = p.first + t * (p2.first - p.first);
            const double y = p.second + t * (p2.second - p.second);
            if (!std::isfinite(x) || !std::isfinite(y))
                return true; // lines near the ends of the double range: no point can be placed there
            if (existing.firstWithin(x, y) != NearPointGrid::none)
                return true;
            existing.add(x, y);
            points.emplace_back(x, y);
            return true;
        });
    }

    // Pieces: each segment cut at every point lying on it.
    std::vector<DxfSegment> cut;
    {
        const PointsByX byX(points);
        std::vector<std::pair<double, int>> onSegment;
        for (const DxfSegment &s : usable) {
            const int a = s.first;
            const int b = s.second;
            const DxfPoint &pa = points[static_cast<std::size_t>(a)];
            const DxfPoint &pb = points[static_cast<std::size_t>(b)];
            const double dx = pb.first - pa.first;
            const double dy = pb.second - pa.second;
            const double l2 = dx * dx + dy * dy;
            onSegment.clear();
            if (l2 >= 1e-24) {
                const double length = std::sqrt(l2);
                const double xLow = std::min(pa.first, pb.first) - tol;
                const double xHigh = std::max(pa.first, pb.first) + tol;
                auto it = std::lower_bound(byX.xs.begin(), byX.xs.end(), xLow);
                for (std::size_t k = static_cast<std::size_t>(it - byX.xs.begin());
                     k < byX.xs.size() && byX.xs[k] <= xHigh; ++k) {
                    const int m = byX.order[k];
                    if (m == a || m == b)
                        continue;
                    const DxfPoint &pm = points[static_cast<std::size_t>(m)];
                    const double t = ((pm.first - pa.first) * dx + (pm.second - pa.second) * dy) / l2;
                    if (!(t * length > tol && (1.0 - t) * length > tol))
                        continue;
                    const double fx = pa.first + t * dx;
                    const double fy = pa.second + t * dy;
                    if (std::hypot(pm.first - fx, pm.second - fy) <= tol)
                        onSegment.emplace_back(t, m);
                }
            }
            std::sort(onSegment.begin(), onSegment.end());
            int previous = a;
            for (const auto &[t, m] : onSegment) {
                (void)t;
                if (m != previous)
                    cut.emplace_back(previous, m);
                previous = m;
            }
            if (b != previous)
                cut.emplace_back(previous, b);
        }
    }
    if (pieces)
        *pieces = cut;

    // Half-edges, the first occurrence of each pair of points winning.
    const std::size_t n = points.size();
    if (n < 3 || cut.empty())
        return faces;
    std::vector<Half> halves;
    {
        std::set<std::pair<int, int>> seen;
        for (const DxfSegment &piece : cut) {
            const int a = piece.first;
            const int b = piece.second;
            if (!validIndex(a, n) || !validIndex(b, n) || a == b)
                continue;
            if (!seen.insert({std::min(a, b), std::max(a, b)}).second)
                continue;
            const DxfPoint &pa = points[static_cast<std::size_t>(a)];
            const DxfPoint &pb = points[static_cast<std::size_t>(b)];
            if (std::hypot(pb.first - pa.first, pb.second - pa.second) < 1e-12)
                continue;
            halves.push_back({a, b, std::atan2(pb.second - pa.second, pb.first - pa.first)});
            halves.push_back({b, a, std::atan2(pa.second - pb.second, pa.first - pb.first)});
        }
    }
    if (halves.size() < 6)
        return faces;

    // Around each point, the half-edges leaving it by angle; a half-edge's twin is its pair partner.
    std::vector<std::vector<int>> leaving(n);
    for (std::size_t h = 0; h < halves.size(); ++h)
        leaving[static_cast<std::size_t>(halves[h].from)].push_back(static_cast<int>(h));
    std::vector<std::size_t> positionAtFrom(halves.size(), 0);
    for (std::vector<int> &list : leaving) {
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            return halves[static_cast<std::size_t>(a)].angle < halves[static_cast<std::size_t>(b)].angle;
        });
        for (std::size_t k = 0; k < list.size(); ++k)
            positionAtFrom[static_cast<std::size_t>(list[k])] = k;
    }

    // Face walk: from each half-edge the next one is the one just clockwise of the way back, which
    // traces bounded faces counter-clockwise and the outer face clockwise.
    std::vector<char> visited(halves.size(), 0);
    for (std::size_t h0 = 0; h0 < halves.size(); ++h0) {
        if (visited[h0])
            continue;
        std::vector<int> face;
        std::size_t h = h0;
        for (std::size_t steps = 0; steps < halves.size(); ++steps) {
            if (visited[h])
                break;
            visited[h] = 1;
            face.push_back(halves[h].from);
            const std::size_t twin = h ^ 1U;
            const std::vector<int> &around = leaving[static_cast<std::size_t>(halves[h].to)];
            const std::size_t position = positionAtFrom[twin];
            const std::size_t next = static_cast<std::size_t>(around[position == 0 ? around.size() - 1 : position - 1]);
            if (next == h0)
                break;
            h = next;
        }
        if (face.size() >= 3 && twiceSignedArea(points, face) > 1e-9)
            faces.push_back(std::move(face));
    }
    return faces;
}

} // namespace

std::size_t dxfCrossingCount(const std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments,
                             std::size_t limit) {
    const std::vector<DxfSegment> usable = drawableSegments(points, segments);
    std::size_t count = 0;
    forMeetingPairs(segmentBoxes(points, usable), [&](std::size_t i, std::size_t j) {
        double t = 0.0;
        return !(properCrossing(points[static_cast<std::size_t>(usable[i].first)],
                                points[static_cast<std::size_t>(usable[i].second)],
                                points[static_cast<std::size_t>(usable[j].first)],
                                points[static_cast<std::size_t>(usable[j].second)], t) &&
                 ++count > limit);
    });
    return count;
}

std::vector<DxfFace> dxfAssembleFaces(std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments,
                                      double tolerance) {
    return assembleFaces(points, segments, tolerance, nullptr);
}

DxfAssemblyReport dxfAssembleFacesReported(std::vector<DxfPoint> &points, const std::vector<DxfSegment> &segments,
                                           double tolerance, double sliverShare) {
    DxfAssemblyReport report;
    const std::size_t before = points.size();
    std::vector<DxfSegment> pieces;
    report.faces = assembleFaces(points, segments, tolerance, &pieces);
    report.pointsAdded = points.size() - before;

    std::vector<char> used(points.size(), 0);
    std::set<std::pair<int, int>> sides;
    std::vector<double> areas;
    areas.reserve(report.faces.size());
    for (const DxfFace &face : report.faces) {
        for (std::size_t i = 0; i < face.size(); ++i) {
            used[static_cast<std::size_t>(face[i])] = 1;
            const int a = face[i];
            const int b = face[(i + 1) % face.size()];
            sides.insert({std::min(a, b), std::max(a, b)});
        }
        areas.push_back(0.5 * twiceSignedArea(points, face));
        report.totalArea += areas.back();
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!used[i])
            report.strayPoints.push_back(static_cast<int>(i));
    for (const DxfSegment &piece : pieces)
        if (!sides.count({std::min(piece.first, piece.second), std::max(piece.first, piece.second)}))
            report.strayEdges.push_back(piece);
    if (report.totalArea > 0.0 && sliverShare > 0.0 && !report.faces.empty())
        for (std::size_t j = 0; j < areas.size(); ++j)
            if (areas[j] < report.totalArea * sliverShare)
                report.sliverFaces.push_back(j);
    return report;
}

std::vector<DxfFaceLayers> dxfFaceLayers(const std::vector<DxfPoint> &points, const std::vector<DxfFace> &faces,
                                         const std::vector<DxfSegment> &segments,
                                         const std::vector<std::string> &segmentLayers, double share) {
    struct Line {
        DxfPoint a, b;
        double x0, x1, y0, y1; // the box, widened by the on-line distance
        const std::string *layer;
    };
    static const std::string noLayer;
    // A side's midpoint counts as on a line within this distance: its own line, up to rounding.
    constexpr double onLine = 1e-6;
    std::vector<Line> lines;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const DxfSegment &s = segments[i];
        if (!validIndex(s.first, points.size()) || !validIndex(s.second, points.size()))
            continue;
        const DxfPoint &a = points[static_cast<std::size_t>(s.first)];
        const DxfPoint &b = points[static_cast<std::size_t>(s.second)];
        lines.push_back({a, b, std::min(a.first, b.first) - onLine, std::max(a.first, b.first) + onLine,
                         std::min(a.second, b.second) - onLine, std::max(a.second, b.second) + onLine,
                         i < segmentLayers.size() ? &segmentLayers[i] : &noLayer});
    }

    // The layer at a point: that of the nearest line (the first of equally near ones) when it lies
    // within onLine. A line whose widened box misses the point is farther than onLine, so it can
    // neither win nor beat the winner; it is skipped unmeasured. The lines are filed by the columns of
    // x their boxes cover (in line order, which keeps the first of equally near lines first), so a
    // point meets only the lines of its own column.
    std::size_t columns = 1;
    double xLow = std::numeric_limits<double>::infinity();
    double xHigh = -std::numeric_limits<double>::infinity();
    for (const Line &line : lines) {
        if (std::isfinite(line.x0) && std::isfinite(line.x1)) {
            xLow = std::min(xLow, line.x0);
            xHigh = std::max(xHigh, line.x1);
        }
    }
    double width = 0.0;
    if (xHigh > xLow) {
        columns =
            std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(static_cast<double>(lines.size()))), 1, 1024);
        width = (xHigh - xLow) / static_cast<double>(columns);
        if (!(width > 0.0 && std::isfinite(width)))
            columns = 1;
    }
    auto columnOf = [&](double x) -> std::size_t {
        if (columns == 1)
            return 0;
        const double c = std::floor((x - xLow) / width);
        return c <= 0.0 ? 0 : c >= static_cast<double>(columns - 1) ? columns - 1 : static_cast<std::size_t>(c);
    };
    std::vector<std::vector<const Line *>> byColumn(columns);
    for (const Line &line : lines) {
        // A line with a coordinate that is not finite can never be measured as near; it is left out.
        if (!(std::isfinite(line.x0) && std::isfinite(line.x1) && std::isfinite(line.y0) && std::isfinite(line.y1)))
            continue;
        for (std::size_t c = columnOf(line.x0); c <= columnOf(line.x1); ++c)
            byColumn[c].push_back(&line);
    }
    auto layerAt = [&](double mx, double my) -> const std::string * {
        double best = std::numeric_limits<double>::infinity();
        const std::string *bestLayer = nullptr;
        if (!std::isfinite(mx) || !std::isfinite(my))
            return nullptr;
        for (const Line *candidate : byColumn[columnOf(mx)]) {
            const Line &line = *candidate;
            if (!(mx >= line.x0 && mx <= line.x1 && my >= line.y0 && my <= line.y1))
                continue;
            const double dx = line.b.first - line.a.first;
            const double dy = line.b.second - line.a.second;
            const double l2 = dx * dx + dy * dy;
            if (l2 < 1e-24)
                continue;
            double t = ((mx - line.a.first) * dx + (my - line.a.second) * dy) / l2;
            if (t < -1e-9 || t > 1.000000001)
                continue;
            t = std::clamp(t, 0.0, 1.0);
            const double distance = std::hypot(mx - (line.a.first + t * dx), my - (line.a.second + t * dy));
            if (distance < best) {
                best = distance;
                bestLayer = line.layer;
            }
        }
        if (bestLayer == nullptr || best > onLine || bestLayer->empty())
            return nullptr;
        return bestLayer;
    };

    std::vector<DxfFaceLayers> result;
    result.reserve(faces.size());
    for (const DxfFace &face : faces) {
        DxfFaceLayers layers;
        std::map<std::string, double> totals;
        double perimeter = 0.0;
        double lowestY = 1e300;
        // The face sits on a side that runs under it: rightwards along a counter-clockwise outline and
        // no steeper than 45 degrees. The lowest such side names the face; a short steep side at the
        // low end of a dipping base (the section's edge) lies lower but has the face beside it, not on
        // it. Without such a layered side, the lowest layered side of any kind names it.
        double twiceArea = 0.0;
        for (std::size_t i = 0; i < face.size(); ++i) {
            const int from = face[i];
            const int to = face[(i + 1) % face.size()];
            if (validIndex(from, points.size()) && validIndex(to, points.size()))
                twiceArea +=
                    cross(points[static_cast<std::size_t>(from)].first, points[static_cast<std::size_t>(from)].second,
                          points[static_cast<std::size_t>(to)].first, points[static_cast<std::size_t>(to)].second);
        }
        const double turn = twiceArea < 0.0 ? -1.0 : 1.0;
        double lowestUnderY = 1e300;
        std::string underLayer;
        for (std::size_t i = 0; i < face.size(); ++i) {
            const int from = face[i];
            const int to = face[(i + 1) % face.size()];
            if (!validIndex(from, points.size()) || !validIndex(to, points.size()))
                continue;
            const DxfPoint &a = points[static_cast<std::size_t>(from)];
            const DxfPoint &b = points[static_cast<std::size_t>(to)];
            const double length = std::hypot(b.first - a.first, b.second - a.second);
            const double mx = 0.5 * (a.first + b.first);
            const double my = 0.5 * (a.second + b.second);
            perimeter += length;
            const std::string *layer = layerAt(mx, my);
            if (layer) {
                totals[*layer] += length;
                if (my < lowestY) {
                    layers.baseLayer = *layer;
                    lowestY = my;
                }
                const double run = turn * (b.first - a.first);
                if (run > 0.0 && std::fabs(b.second - a.second) <= run && my < lowestUnderY) {
                    underLayer = *layer;
                    lowestUnderY = my;
                }
            }
        }
        if (!underLayer.empty())
            layers.baseLayer = underLayer;
        // The map lists the names in byte order; a stable sort by length keeps that order on ties.
        layers.layerLengths.assign(totals.begin(), totals.end());
        std::stable_sort(layers.layerLengths.begin(), layers.layerLengths.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        if (!layers.layerLengths.empty() && perimeter > 0.0) {
            const double quotient = layers.layerLengths.front().second / perimeter;
            if (quotient >= share) {
                layers.dominantLayer = layers.layerLengths.front().first;
                layers.dominantShare = quotient;
            }
        }
        result.push_back(std::move(layers));
    }
    return result;
}

std::size_t dxfVertexCount(const std::vector<DxfEntity> &entities) {
    std::size_t n = 0;
    for (const DxfEntity &e : entities)
        n += e.points.size();
    return n;
}

std::vector<std::string> dxfLayerNames(const std::vector<DxfEntity> &entities) {
    std::set<std::string> names;
    for (const DxfEntity &e : entities)
        names.insert(e.layer);
    return {names.begin(), names.end()};
}

std::vector<DxfEntity> dxfKeepLayers(const std::vector<DxfEntity> &entities, const std::set<std::string> &layers,
                                     std::size_t *skipped) {
    std::vector<DxfEntity> kept;
    for (const DxfEntity &e : entities)
        if (layers.count(e.layer))
            kept.push_back(e);
    if (skipped)
        *skipped = entities.size() - kept.size();
    return kept;
}

namespace {

// The smallest positive id not in use, as ids are taken one after another.
class FreeIds {
public:
    template <typename Records> explicit FreeIds(const Records &records) {
        for (const auto &record : records)
            used_.insert(record.id);
    }
    int take() {
        while (used_.count(candidate_))
            ++candidate_;
        used_.insert(candidate_);
        return candidate_;
    }

private:
    std::set<int> used_;
    int candidate_ = 1;
};

double absoluteArea(const std::vector<slope_stability::RegionPoint> &points, const std::map<int, std::size_t> &indexOf,
                    const std::vector<int> &corners) {
    double sum = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto &a = points[indexOf.at(corners[i])];
        const auto &b = points[indexOf.at(corners[(i + 1) % corners.size()])];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(0.5 * sum);
}

// A layer named for a water level (WATER, PHREATIC, PIEZO..., GWL) or a split line, in any case.
bool namesWaterOrSplit(const std::string &layer) {
    std::string lower = layer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char *word : {"water", "phreatic", "piezo", "gwl", "split"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

slope_stability::Region importedRegion(int id, std::vector<int> corners) {
    slope_stability::Region region;
    region.id = id;
    region.point_ids = std::move(corners);
    region.unit_weight = 18.0;
    region.c = 10.0;
    region.phi_deg = 25.0;
    region.pore_pressure_acts = true;
    return region;
}

} // namespace

std::size_t DxfImportResult::newPointCount(const DxfImportInput &input) const {
    std::set<int> before;
    for (const slope_stability::RegionPoint &p : input.points)
        before.insert(p.id);
    std::size_t added = 0;
    for (const slope_stability::RegionPoint &p : points)
        if (!before.count(p.id))
            ++added;
    return added;
}

DxfImportResult dxfImportGeometry(const DxfImportInput &input) {
    DxfImportResult result;
    std::vector<slope_stability::RegionPoint> &points = result.points;
    points = input.points;
    const double d = input.options.mergeDistance;
    const std::size_t regionsBefore = input.regions.size();
    FreeIds pointIds(points);
    FreeIds regionIds(input.regions);

    auto refuse = [&](std::string sentence) {
        DxfImportResult refused;
        refused.points = input.points;
        refused.refusal = std::move(sentence);
        return refused;
    };
    // Unticking is advice only where there is more than one layer left to untick.
    const bool severalLayers = dxfLayerNames(input.entities).size() >= 2;
    // An entity out of reach cannot be placed: the caller leaves its layer out or shows this.
    if (std::string far = dxfFarRefusal(input.entities, severalLayers); !far.empty())
        return refuse(std::move(far));

    // Chains: each entity's vertices as section points. This is the only place a drawn vertex moves,
    // and it moves only onto a point within d of it in the plane (Euclidean distance, never x and y
    // each on its own): the first such point in list order, the section's own points first. A
    // vertex with none within d becomes a point exactly where it was drawn, and that point never
    // moves afterwards. So a cluster is one point that stays put and the vertices within d of it:
    // no vertex moves more than d, and merges cannot chain (a vertex 4 cm past one that merged is
    // measured against the point that stayed, not against where the merged one went). Nothing is
    // snapped afterwards: a line surveyed every metre at 2 % keeps every vertex to the bit.
    struct Chain {
        std::vector<int> pointIds;
        bool closed = false;
        std::string layer;
    };
    std::vector<Chain> chains;
    NearPointGrid merge(d);
    if (d > 0.0)
        for (const slope_stability::RegionPoint &p : points)
            merge.add(p.x, p.y);
    for (const DxfEntity &entity : input.entities) {
        Chain chain;
        chain.closed = entity.closed;
        chain.layer = entity.layer;
        for (const DxfPoint &vertex : entity.points) {
            int id = 0;
            bool found = false;
            if (d > 0.0) {
                const std::size_t index = merge.firstWithin(vertex.first, vertex.second);
                if (index != NearPointGrid::none) {
                    id = points[index].id;
                    found = true;
                }
            }
            if (!found) {
                id = pointIds.take();
                if (d > 0.0)
                    merge.add(vertex.first, vertex.second);
                points.push_back({id, vertex.first, vertex.second});
            }
            if (chain.pointIds.empty() || chain.pointIds.back() != id)
                chain.pointIds.push_back(id);
        }
        if (chain.pointIds.size() > 2 && chain.pointIds.back() == chain.pointIds.front()) {
            chain.pointIds.pop_back();
            chain.closed = true;
        }
        if (!chain.pointIds.empty())
            chains.push_back(std::move(chain));
    }

    // Closed shapes become regions at once; the rest are loose lines for the assembly.
    std::vector<const Chain *> openChains;
    for (const Chain &chain : chains) {
        if (chain.closed && chain.pointIds.size() > 2) {
            result.regions.push_back(importedRegion(regionIds.take(), chain.pointIds));
            ++result.closedCount;
        } else if (chain.pointIds.size() >= 2) {
            openChains.push_back(&chain);
        }
    }

    std::vector<DxfPoint> list;
    list.reserve(points.size());
    std::map<int, std::size_t> indexOf;
    for (std::size_t i = 0; i < points.size(); ++i) {
        list.emplace_back(points[i].x, points[i].y);
        indexOf[points[i].id] = i;
    }
    std::vector<DxfSegment> segments;
    std::vector<std::string> segmentLayers;
    for (const Chain *chain : openChains) {
        for (std::size_t k = 0; k + 1 < chain->pointIds.size(); ++k) {
            segments.emplace_back(static_cast<int>(indexOf.at(chain->pointIds[k])),
                                  static_cast<int>(indexOf.at(chain->pointIds[k + 1])));
            segmentLayers.push_back(chain->layer);
        }
    }

    // Every crossing becomes a point and cuts two lines into four, so a grid of n lines each way
    // makes n^2 regions: counted first (the count stops at the cap), refused before any is made.
    if (!input.options.pointsOnly && dxfCrossingCount(list, segments, kDxfMaxCrossings) > kDxfMaxCrossings)
        return refuse(std::string(severalLayers ? "The lines of the chosen layers" : "The lines of the drawing") +
                      " cross each other more than " + std::to_string(kDxfMaxCrossings) +
                      " times, which is a grid or hatching rather than a section, and too many to work regions out "
                      "from. " +
                      (severalLayers ? "Untick the layers that are not the section, or import points only."
                                     : "Import points only, or remove what is not the section in the CAD program."));

    DxfAssemblyReport report;
    if (!input.options.pointsOnly)
        report = dxfAssembleFacesReported(list, segments, std::max(1e-9, d), 0.02);
    result.pointsAddedAtCrossings = report.pointsAdded;
    if (result.regions.size() + report.faces.size() > kDxfMaxRegions)
        return refuse(std::string(severalLayers ? "The chosen layers make " : "The drawing makes ") +
                      std::to_string(result.regions.size() + report.faces.size()) + " regions; at most " +
                      std::to_string(kDxfMaxRegions) + " are made at once. " +
                      (severalLayers ? "Untick the layers that are not the section."
                                     : "Remove what is not the section in the CAD program and import again."));

    // A line that ends loose inside a face is walked along both sides (..., a, b, a, ...): a spike
    // of no area that no soil boundary has. It is left out of the region's outline and noted.
    std::vector<DxfFace> outlines = report.faces;
    std::size_t looseEnds = 0;
    for (DxfFace &outline : outlines) {
        for (bool removed = true; removed && outline.size() > 3;) {
            removed = false;
            for (std::size_t i = 0; i < outline.size() && outline.size() > 3; ++i) {
                const std::size_t n = outline.size();
                const std::size_t before = (i + n - 1) % n;
                const std::size_t after = (i + 1) % n;
                if (outline[before] != outline[after])
                    continue;
                // Drop the tip and the second visit of the point it hangs from.
                const std::size_t first = std::min(i, after);
                const std::size_t second = std::max(i, after);
                outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(second));
                outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(first));
                ++looseEnds;
                removed = true;
                break;
            }
        }
    }

    // The points the drawing brought: those its vertices became (a point of the section's own
    // included, where a vertex merged onto it) and those added where its lines cross.
    std::set<int> drawingPoints;
    for (const Chain &chain : chains)
        drawingPoints.insert(chain.pointIds.begin(), chain.pointIds.end());
    std::vector<int> idOfIndex;
    idOfIndex.reserve(list.size());
    for (const slope_stability::RegionPoint &p : points)
        idOfIndex.push_back(p.id);
    for (std::size_t i = points.size(); i < list.size(); ++i) {
        const int id = pointIds.take();
        points.push_back({id, list[i].first, list[i].second});
        idOfIndex.push_back(id);
        indexOf[id] = i;
        drawingPoints.insert(id);
    }

    // Layers named as water levels or split lines whose loose lines helped work out the faces: the
    // import cannot tell them from soil boundaries, so the user is told which they are.
    std::set<std::string> cuttingLayers;
    if (!outlines.empty())
        for (const std::string &layer : segmentLayers)
            if (namesWaterOrSplit(layer))
                cuttingLayers.insert(layer);
    const std::vector<DxfFaceLayers> faceLayers = dxfFaceLayers(list, outlines, segments, segmentLayers, 0.5);
    int noLayerCount = 0;
    for (std::size_t f = 0; f < outlines.size(); ++f) {
        const DxfFaceLayers &layers = faceLayers[f];
        const std::string &name = !layers.baseLayer.empty() ? layers.baseLayer : layers.dominantLayer;
        if (!name.empty())
            result.regionLayers[static_cast<int>(regionsBefore + result.regions.size())] = name;
        else
            ++noLayerCount;
        std::vector<int> corners;
        corners.reserve(outlines[f].size());
        for (int index : outlines[f])
            corners.push_back(idOfIndex[static_cast<std::size_t>(index)]);
        result.regions.push_back(importedRegion(regionIds.take(), std::move(corners)));
        ++result.faceCount;
    }

    // Largest first: the analysis takes the later of overlapping regions, so a shape inside another
    // (a closed lens inside a face of loose lines) must come after the one around it.
    {
        std::vector<std::size_t> order(result.regions.size());
        std::vector<double> areas(result.regions.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
            areas[i] = absoluteArea(points, indexOf, result.regions[i].point_ids);
            if (std::isnan(areas[i]))
                areas[i] = 0.0; // only coordinates near the ends of the double range; keeps the order strict
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
        std::vector<slope_stability::Region> sorted;
        std::map<int, std::string> layers;
        sorted.reserve(order.size());
        for (std::size_t position = 0; position < order.size(); ++position) {
            sorted.push_back(std::move(result.regions[order[position]]));
            auto named = result.regionLayers.find(static_cast<int>(regionsBefore + order[position]));
            if (named != result.regionLayers.end())
                layers[static_cast<int>(regionsBefore + position)] = named->second;
        }
        result.regions = std::move(sorted);
        result.regionLayers = std::move(layers);
    }

    // Notes.
    std::vector<std::string> &notes = result.notes;
    if (input.options.pointsOnly)
        notes.push_back("Regions were NOT worked out from loose lines, as asked. Only shapes the drawing itself "
                        "closes became regions.");
    if (report.pointsAdded != 0)
        notes.push_back(std::to_string(report.pointsAdded) +
                        " point(s) were added where a line ended part way along another line. CAD does not put a "
                        "vertex there, and a region cannot be formed without one.");
    {
        std::set<int> corners;
        for (const slope_stability::Region &region : input.regions)
            corners.insert(region.point_ids.begin(), region.point_ids.end());
        for (const slope_stability::Region &region : result.regions)
            corners.insert(region.point_ids.begin(), region.point_ids.end());
        // Only the drawing's: a loose point the user had before is not the drawing's dimension line.
        std::size_t alone = 0;
        for (int id : drawingPoints)
            if (!corners.count(id))
                ++alone;
        if (alone > 0)
            notes.push_back(std::to_string(alone) +
                            " point(s) ended up on no region: usually a dimension line, a leader or a stray line, "
                            "but check that no soil boundary is among them.");
    }
    if (!report.strayEdges.empty())
        notes.push_back(std::to_string(report.strayEdges.size()) +
                        " line(s) form the edge of no region, for the same reasons.");
    if (looseEnds > 0)
        notes.push_back(std::to_string(looseEnds) +
                        " line(s) end loose inside a region (drawn past a corner, or left over) and were left out of "
                        "its outline; check that none is a soil boundary that stops short of another line.");
    if (noLayerCount > 0)
        notes.push_back(std::to_string(noLayerCount) +
                        " region(s) sit on a line with no drawing layer to name them, so no soil was suggested for "
                        "them. Set those in the Regions table.");
    {
        // Each sliver on a line of its own while they are few; a large drawing's dozens are counted.
        constexpr std::size_t kSliversListed = 3;
        const std::string why = "A thin soil layer looks exactly like the sliver two nearly-coincident lines leave "
                                "behind; worth confirming which ";
        std::vector<double> areas;
        for (std::uint64_t index : report.sliverFaces)
            if (index < report.faces.size())
                areas.push_back(0.5 * twiceSignedArea(list, report.faces[static_cast<std::size_t>(index)]));
        const auto share = [&](double area) {
            return slope_stability::format_f(100.0 * area / std::max(1e-9, report.totalArea), 2);
        };
        if (areas.size() <= kSliversListed) {
            for (double area : areas)
                notes.push_back("A region of only " + slope_stability::format_f(area, 3) + " m2 (" + share(area) +
                                "% of the section) was formed. " + why + "this is.");
        } else {
            const auto [smallest, largest] = std::minmax_element(areas.begin(), areas.end());
            notes.push_back(std::to_string(areas.size()) + " regions of only " +
                            slope_stability::format_f(*smallest, 3) + " to " + slope_stability::format_f(*largest, 3) +
                            " m2 (" + share(*smallest) + "% to " + share(*largest) + "% of the section) were formed. " +
                            why + "each is.");
        }
    }
    if (!cuttingLayers.empty()) {
        std::string names;
        for (const std::string &layer : cuttingLayers)
            names += (names.empty() ? "" : ", ") + layer;
        notes.push_back("The lines of drawing layer(s) " + names +
                        " were taken as soil boundaries like every other line, so they cut the soils into separate "
                        "regions. If one is a water level or a line to split along, undo, untick its layer and "
                        "add it as such (a water table on the Water page, or Split region by DXF line).");
    }
    return result;
}

} // namespace tarvelo
