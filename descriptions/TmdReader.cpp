/*
 * Turns the text of a model description into a plain record and a list of issues, and holds the
 * job names, template field lists and text helpers that go with it. The text is measured for size
 * and nesting before the JSON parser sees it; format and schema version come next, and the
 * sections last. They are read through the shared Reader, whose getters record an issue and give
 * back nothing when they reject a value, so one pass can gather many problems. The reader's own
 * assumptions are worked out from the filled lists, so they are added only when no issue was
 * found.
 */
#include "descriptions/TmdReader.h"

#include "descriptions/tmd_reader_internal.h"
#include "document/JsonNumberOverflow.h"

#include "engine/file_read.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarvelo {

// The position of a name here is the job index used across the document. buildTemplateFields lists
// its field sets in the same order, so a job added or moved here must be added or moved there too.
const std::vector<std::string> &tmdJobTypes() {
    static const std::vector<std::string> names{
        "Road embankment",
        "Excavation (cut)",
        "Fill (one-sided, benched)",
        "Retaining wall (cantilever)",
        "Piling wall (spaced soldier piles)",
        "Earth dam (homogeneous)",
        "Earth dam (zoned, central core)",
        "River bank (riprap facing)",
        "River bank (piles A-B)",
        "River bank (deck on piles)",
        "River bank (gabion on piles)",
    };
    return names;
}

namespace {

using Keys = std::vector<std::string>;

// Appends the parts in the order given and keeps repeated keys, so the order of the arguments
// becomes the order of the rows.
Keys joined(std::initializer_list<Keys> parts) {
    Keys all;
    for (const Keys &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Builds the keys of one crest pile. With x = "b" and offset true the result is pile_b_offset,
// pile_b_length, pile_b_shear_capacity, pile_b_spacing; the callers pass false for pile a, which
// therefore has no offset key.
Keys crestPile(const std::string &x, bool offset) {
    Keys keys;
    if (offset)
        keys.push_back("pile_" + x + "_offset");
    for (const char *tail : {"_length", "_shear_capacity", "_spacing"})
        keys.push_back("pile_" + x + tail);
    return keys;
}

// The named groups hold keys that several jobs share: the two walls use water and wallPiles, the
// two dams use dam, and the last three river banks use model. A key added to a group thus appears
// in each job that joins it.
std::vector<Keys> buildTemplateFields() {
    const Keys water{"has_water_table", "water_y"};
    const Keys wallPiles{"pile_diameter",       "pile_length", "pile_spacing",     "pile_shear_capacity",
                         "pile_use_ito_matsui", "pile_ito_c",  "pile_ito_phi_deg", "pile_ito_gamma"};
    const Keys dam{"height",   "crest_width",     "upstream_slope", "downstream_slope",
                   "ground_y", "reservoir_level", "n_layers"};
    const Keys cut{"cut_setback", "cut_slope", "fill_depth"};
    const Keys slopePiles{"n_slope_piles",     "slope_pile_x",      "slope_pile_pitch",
                          "slope_pile_head",   "slope_pile_length", "slope_pile_shear_capacity",
                          "slope_pile_spacing"};
    const Keys model{"n_layers", "foundation_depth", "top_layer_depth", "x_left",
                     "x_right",  "river_level",      "bank_water_level"};
    // One entry for each name in tmdJobTypes, in the same order: entry 0 is the road embankment,
    // entry 10 the gabion bank.
    return {
        {"height", "road_width", "side_slope", "ground_y", "n_layers", "traffic_load", "has_water_table", "water_y"},
        {"depth", "floor_width", "side_slope", "ground_y", "n_layers", "crest_load", "has_water_table", "water_y"},
        {"height", "crest_width", "side_slope", "ground_y", "n_layers", "n_benches", "bench_width", "crest_load",
         "has_water_table", "water_y"},
        joined({{"stem_height", "stem_thickness", "base_thickness", "heel_width", "toe_width", "embedment", "ground_y",
                 "backfill_slope", "backfill_rise", "n_layers", "surcharge", "n_piles"},
                water,
                wallPiles}),
        joined({{"retained_height", "ground_y", "n_rows", "row_spacing", "n_layers", "surcharge"}, water, wallPiles}),
        joined({dam, {"toe_drain_length", "rock_toe_height"}}),
        joined({dam, {"core_top_width", "core_slope", "filter_width", "core_top_below_crest"}}),
        {"bank_height", "slope", "bed_y", "n_layers", "armour_thickness", "rock_toe_top_width", "rock_toe_height",
         "rock_toe_slope", "cut_setback", "cut_slope", "river_level", "bank_water_level", "scour_depth"},
        joined({{"bank_height", "bed_y", "step_drop", "bench_width", "slope", "armour_thickness", "rock_toe_height",
                 "rock_toe_top_width", "rock_toe_slope"},
                cut,
                crestPile("a", false),
                crestPile("b", true),
                slopePiles,
                model}),
        joined({{"bank_height", "bed_y", "rock_toe_height", "rock_toe_top_width", "rock_toe_slope"},
                cut,
                crestPile("a", false),
                crestPile("b", true),
                crestPile("c", true),
                slopePiles,
                {"surcharge", "surcharge_width"},
                model}),
        joined({{"bed_y", "gabion_base_height", "gabion_courses", "gabion_course_height", "gabion_base_width",
                 "gabion_step_back", "rock_toe_top_width", "rock_toe_slope", "n_piles", "pile_x", "pile_pitch",
                 "pile_length", "pile_shear_capacity", "pile_spacing", "surcharge", "surcharge_width"},
                model}),
    };
}

} // namespace

// Both lists are static because the result is a reference: the caller may keep it, and an index
// out of range, such as the -1 a fresh TmdDescription holds, gets a lasting empty list. The field
// table is built on the first call.
const std::vector<std::string> &tmdTemplateFields(int jobIndex) {
    static const std::vector<Keys> fields = buildTemplateFields();
    static const Keys none;
    if (jobIndex < 0 || jobIndex >= static_cast<int>(fields.size()))
        return none;
    return fields[static_cast<std::size_t>(jobIndex)];
}

// Prints three decimals, then strips zeros from the end. The point stops the stripping, so zeros
// of the whole part stay: 1500 becomes "1500.000", then "1500.", then "1500"; 2.50 becomes "2.5".
// Values that differ only beyond the third decimal read alike, which is why shortest exists.
std::string num(double value) {
    if (!std::isfinite(value))
        return value != value ? "nan" : (value > 0 ? "inf" : "-inf");
    // The largest double has 309 digits before the point, so with sign, point and three decimals
    // it still fits.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text(buffer);
    // snprintf follows the C locale, which the program never changes: the separator is a point.
    while (text.size() >= 2 && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (text == "-0")
        return "0"; // a small negative value rounds to zero, not to a signed zero
    return text;
}

// Works on UTF-8 bytes and copies what it does not escape unchanged, backslashes included. The
// result is meant for showing, since a backslash and n in the text look the same as an escaped
// line break. Reader::text also compares input and output to find control characters in names.
std::string tmdEscaped(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto byte = static_cast<unsigned char>(ch);
        // The C1 controls (U+0080..U+009F) and the line and paragraph separators break lines too.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", next);
            out += buffer;
            ++i;
            continue;
        }
        // U+2028 and U+2029 are the three bytes e2 80 a8 and e2 80 a9. The length test comes
        // before the third byte is read, so a text cut short after two bytes falls through to the
        // plain copy.
        if (byte == 0xe2 && next == 0x80 && i + 2 < text.size() &&
            (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(byte));
            out += buffer;
        } else {
            out += ch;
        }
    }
    return out;
}

TmdReadResult readTmd(const std::string &text) {
    return tmd::read(text);
}

namespace tmd {

namespace {

// Keys a writer may well try for things the program does not model, each group with the reason to
// show in place of the general message about an unknown key.
const std::vector<std::pair<std::vector<std::string>, std::string>> &known() {
    static const std::vector<std::pair<std::vector<std::string>, std::string>> table{
        {{"su_gradient", "su_increase", "su_top", "su_bottom"},
         "Su increasing with depth is not modelled: give each layer one c (= Su) with phi 0"},
        {{"bedrock", "impenetrable"},
         "bedrock or an impenetrable layer is not modelled: a slip surface is not stopped by it"},
        {{"unit_weight_sat", "gamma_sat"}, "one unit weight per material: a separate saturated value is not modelled"},
        {{"dip"}, "layers are horizontal bands of constant thickness: a dipping boundary is not modelled"},
        {{"slope"}, "layers are horizontal bands of constant thickness: a sloping boundary is not modelled"},
        {{"boundary", "points"}, "layers are horizontal bands of constant thickness: a drawn boundary is not modelled"},
        {{"lines", "piezometric_lines"}, "one water line per case: a second line is not modelled"},
    };
    return table;
}

// Looks at the key alone, not at where it stands in the file. onlyKeys asks only after its allowed
// list has failed, so a place that allows "slope" never gets the message about layers. The pointer
// goes into the static table and stays valid.
const std::string *notModelled(const std::string &key) {
    for (const auto &[keys, message] : known())
        for (const std::string &candidate : keys)
            if (candidate == key)
                return &message;
    return nullptr;
}

// Counts UTF-8 characters by leaving out continuation bytes (binary 10xxxxxx), so a two-byte
// letter such as é counts once and the length limits do not depend on the alphabet.
std::size_t characterCount(const std::string &text) {
    std::size_t count = 0;
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xc0) != 0x80)
            ++count;
    return count;
}

// The deepest nesting of lists and objects, found in one pass over the text (strings skipped),
// so that a deep text never reaches the parser's recursion.
int nestingDepth(const std::string &text) {
    // Brackets need not match in kind or number here, as the parser judges that later; a stray
    // closing bracket leaves the depth at 0. For {"a": [1, [2]]} the deepest value is 3.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it are still taken as text.
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// The keys onlyKeys accepts at the top of the file. A new section has to be named here as well, or
// a file that uses it gets an issue.
const std::vector<std::string> &topLevelKeys() {
    static const std::vector<std::string> keys{"format",  "schema_version", "title",     "source",     "geometry",
                                               "surface", "layers",         "materials", "water",      "loads",
                                               "seismic", "reinforcement",  "cases",     "assumptions"};
    return keys;
}

// A number as written with all its digits: 2.0001 must not read as 2 in a message about its fraction.
std::string shortest(double value) {
    // to_chars writes no terminating zero, so the end comes from result.ptr. The shortest form of
    // a double takes far fewer than 64 characters.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Both are compared for exact equality in readFile: a schema written as "0.10" is refused, and the
// bare number 0.1 fails earlier because it is not text.
const char *const kFormat = "tarvelo-model-description";
const char *const kSchema = "0.1";

} // namespace

void Reader::error(const std::string &path, const std::string &message) {
    // One issue stays one line, whatever the file's keys and names hold.
    issues.push_back({tmdEscaped(path), tmdEscaped(message)});
}

// Builds the path shown in an issue. The empty path stands for the root, so a top-level key gets
// no leading point: "title", but "source.page".
std::string Reader::join(const std::string &path, const std::string &key) {
    return path.empty() ? key : path + "." + key;
}

std::string Reader::at(const std::string &path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

std::string Reader::tooMany(std::size_t count, std::size_t cap) {
    return std::to_string(count) + " entries: this reader takes " + std::to_string(cap) + " at most";
}

const Json *Reader::object(const Json &value, const std::string &path) {
    if (value.is_object())
        return &value;
    error(path, "must be an object");
    return nullptr;
}

// Finds a member without ever adding one. A value that is not an object counts as lacking the
// member, and the absence is an issue only when the member is required. The pointer leads into the
// parsed document, so it is good only while that document lives unchanged.
const Json *Reader::member(const Json &object, const std::string &where, const std::string &key, bool required) {
    const auto found = object.is_object() ? object.find(key) : object.end();
    if (!object.is_object() || found == object.end()) {
        if (required)
            error(where, "missing");
        return nullptr;
    }
    return &*found;
}

// A list longer than the cap is reported but still returned, so its entries can be read and
// checked; the issue already makes the description unusable.
const Json *Reader::array(const Json &object, const std::string &path, const std::string &key, bool required,
                          std::size_t cap) {
    const std::string where = join(path, key);
    const Json *found = member(object, where, key, required);
    if (!found)
        return nullptr;
    if (!found->is_array()) {
        error(where, "must be a list");
        return nullptr;
    }
    if (found->size() > cap)
        error(where, tooMany(found->size(), cap));
    return found;
}

// Gives a copy of the text, or nothing when it is absent or refused; only the second case, or a
// missing required key, leaves an issue. An empty string is accepted here, and uniqueName refuses
// it for names. isName picks the shorter limit and adds the test for control characters.
std::optional<std::string> Reader::text(const Json &object, const std::string &path, const std::string &key,
                                        bool required, bool isName) {
    const std::string where = join(path, key);
    const Json *found = member(object, where, key, required);
    if (!found)
        return std::nullopt;
    if (!found->is_string()) {
        error(where, "must be text");
        return std::nullopt;
    }
    const std::string &value = found->get_ref<const std::string &>();
    const std::size_t cap = isName ? kTmdMaxNameLength : kTmdMaxTextLength;
    const std::size_t length = characterCount(value);
    if (length > cap) {
        error(where, std::to_string(length) + " characters: this reader takes " + std::to_string(cap) + " at most");
        return std::nullopt;
    }
    if (isName && tmdEscaped(value) != value) {
        error(where, "must not hold a line break or other control character");
        return std::nullopt;
    }
    return value;
}

// Either bound may be absent, and the upper one is always inclusive. Text such as "5" is refused,
// not converted. Since absent and refused both give nothing, a caller that must tell them apart
// has to look at the issues.
std::optional<double> Reader::number(const Json &object, const std::string &path, const std::string &key, bool required,
                                     std::optional<double> lower, std::optional<double> upper, bool lowerExclusive) {
    const std::string where = join(path, key);
    const Json *found = member(object, where, key, required);
    if (!found)
        return std::nullopt;
    if (!found->is_number()) {
        error(where, "must be a number");
        return std::nullopt;
    }
    const double value = found->get<double>();
    if (!std::isfinite(value)) {
        error(where, "must be a finite number");
        return std::nullopt;
    }
    // With lower 0, upper 10 and lowerExclusive set, the value 0 fails and the message reads "0 is
    // out of range: it must be more than 0 and at most 10". Without lowerExclusive, 0 passes.
    if (lower && !(lowerExclusive ? value > *lower : value >= *lower)) {
        std::string message =
            num(value) + " is out of range: it must be " + (lowerExclusive ? "more than " : "at least ") + num(*lower);
        if (upper)
            message += " and at most " + num(*upper);
        error(where, message);
        return std::nullopt;
    }
    if (upper && value > *upper) {
        error(where, num(value) + " is out of range: it must be at most " + num(*upper));
        return std::nullopt;
    }
    return value;
}

// A number held within kTmdMaxCoordinate. Without a lower bound the negative limit is used and is
// inclusive, whatever lowerExclusive says, so -100000 itself is accepted.
std::optional<double> Reader::coordinate(const Json &object, const std::string &path, const std::string &key,
                                         bool required, std::optional<double> lower, bool lowerExclusive) {
    return number(object, path, key, required, lower ? lower : std::optional<double>(-kTmdMaxCoordinate),
                  kTmdMaxCoordinate, lower ? lowerExclusive : false);
}

// Collects the names of one list in the caller's set, which must be the same set for all entries
// of that list. A repeated name gives an issue but is still returned; an empty result means the
// name was missing or refused.
std::string Reader::uniqueName(const Json &object, const std::string &path, std::set<std::string> &names) {
    const std::optional<std::string> name = text(object, path, "name", true, true);
    if (!name)
        return {};
    if (name->empty()) {
        error(join(path, "name"), "must not be empty");
        return {};
    }
    if (!names.insert(*name).second)
        error(join(path, "name"), "\"" + *name + "\" is used twice");
    return *name;
}

// Reports each key that is neither allowed nor a remark. The keys note, notes and comment, and
// those starting with "x_", pass without an issue and without being read. A value that is not an
// object is left alone here; object() is the call that reports it.
void Reader::onlyKeys(const Json &object, const std::string &path, const std::vector<std::string> &allowed) {
    if (!object.is_object())
        return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string &key = it.key();
        if (key == "note" || key == "notes" || key == "comment" || key.rfind("x_", 0) == 0)
            continue;
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end())
            continue;
        const std::string *message = notModelled(key);
        error(join(path, key), message ? *message : std::string("not a key of this file format"));
    }
}

// States in words what the reader took for granted, numbered R1, R2 and so on in the order added,
// after the file's own assumptions. It looks at the filled lists and at flags set while reading,
// so it must run after all the sections.
void Reader::addReaderAssumptions() {
    int counter = 0;
    auto add = [&](const std::string &text) {
        description.assumptions.push_back({"R" + std::to_string(++counter), text, true});
    };
    for (const TmdCase &entry : description.cases) {
        for (const TmdWater &water : description.water) {
            if (water.name != entry.water)
                continue;
            // Only levels with a river level above which the bank stands count: bank 5 and river 2
            // give the note. The margin of 1e-9 keeps two equal levels from passing as a drawdown
            // through rounding. Each case gets its own note, even when several share one water
            // state.
            if (water.type == 1 && water.river_level && water.bank_level > *water.river_level + 1e-9)
                add("Case \"" + entry.name + "\": the bank at " + num(water.bank_level) + " above the river at " +
                    num(*water.river_level) +
                    " is a rapid drawdown taken as a STEADY water line: down the face between the two levels, no "
                    "transient seepage.");
            break; // a lookup by name finds the first
        }
    }
    bool geosynthetic = false;
    bool other = false;
    for (const TmdReinforcement &entry : description.reinforcement) {
        if (entry.type == "sheet_pile")
            add("Reinforcement \"" + entry.name +
                "\": a sheet pile is taken as a pile resisting shear across the slip surface, per metre of wall; its "
                "bending and the wall's own stability are not checked.");
        (entry.type == "geosynthetic" ? geosynthetic : other) = true;
    }
    // Seismic is empty for a case that names none, so pairs listed in the file but used by no case
    // do not bring up this note.
    if (std::any_of(description.cases.begin(), description.cases.end(),
                    [](const TmdCase &entry) { return !entry.seismic.empty(); }))
        add("kh is positive out of the slope and kv positive downward, as in this program; the values were taken as "
            "written. An upward kv usually gives the lower factor of safety: check both signs.");
    if (geosynthetic)
        add("Geosynthetic forces are divided by the factor of safety (F of S dependent: Yes), GeoStudio's default for "
            "a geosynthetic.");
    if (other)
        add("Anchor, pile and sheet pile forces are not divided by the factor of safety (F of S dependent: No), "
            "GeoStudio's default for them.");
    if (anchorCapacityRead)
        add("The anchor's force is applied in full wherever the slip surface crosses it; pullout of the bond beyond "
            "the slip surface is not checked (no bond length or bond stress was given).");
    if (!spacings.empty()) {
        std::string list;
        for (const double spacing : spacings)
            list += (list.empty() ? "" : ", ") + num(spacing);
        add("Per-anchor and per-pile capacities were divided by their out-of-plane spacing (" + list + " m).");
    }
    if (geosyntheticBondRead)
        add("A geosynthetic's bond stress is per metre of sheet length per metre of width (both faces together).");
    if (pileRead)
        add("A pile's or sheet pile's shear capacity is applied in full wherever the slip surface crosses it, however "
            "short the embedment below it: check the embedment below the critical surface by hand.");
    if (headFormUsed)
        add("Reinforcement given by its head runs into the slope (towards -x, the file's slope falling to the right) "
            "at the given angle below horizontal.");
    if (description.usesTemplate) {
        // Lists the fields the file left out, in the order of the template's rows, so the user
        // sees which values come from the template and not from the file.
        std::string missing;
        for (const std::string &key : tmdTemplateFields(description.jobIndex)) {
            const bool given = std::any_of(description.params.begin(), description.params.end(),
                                           [&](const auto &param) { return param.first == key; });
            if (!given)
                missing += (missing.empty() ? "" : ", ") + key;
        }
        if (!missing.empty())
            add("\"" + description.templateName +
                "\": the values the file does not give keep the template window's own: " + missing + ".");
    }
    // A level is easily measured from the base of the drawing; the reader takes it as an elevation.
    if (std::any_of(description.water.begin(), description.water.end(),
                    [](const TmdWater &water) { return water.type == 1; })) {
        if (description.usesTemplate) {
            add("Water levels (bank_level, river_level) are elevations y in the template's own frame, the one its "
                "values such as ground_y, bed_y and river_level are given in; they are not heights above the base "
                "of the section.");
        } else {
            // The crest is the sum of the falls along the surface, and the base is the sum of the
            // layer thicknesses with its sign turned. Falls of 2 and 3 with layers of 4 and 6
            // print y = 5 and y = -10.
            double crest = 0.0;
            for (const slope_stability::SketchSurfaceSegment &run : description.sketch.surface)
                crest += run.fall;
            double depth = 0.0;
            for (const slope_stability::SketchLayer &layer : description.sketch.layers)
                depth += layer.thickness;
            add("Water levels (bank_level, river_level) are elevations y with the toe of the ground surface at y = 0: "
                "the crest is at y = " +
                num(crest) + " and the base of the lowest layer at y = " + num(-depth) +
                ". They are not heights above the base.");
        }
    }
}

namespace {

// Fills the reader from text that has passed the size and depth tests. Problems that leave nothing
// to interpret return at once: broken JSON, a root that is not an object, a wrong format or
// schema. Later ones are only recorded, and reading goes on.
void readFile(Reader &reader, const std::string &text) {
    Json root;
    try {
        // The arguments mean no callback, errors thrown as exceptions, and comments in the JSON
        // refused. The special handlers below must stay ahead of the one for std::exception, which
        // would otherwise catch their cases too.
        root = Json::parse(text, nullptr, true, false);
    } catch (const Json::parse_error &error) {
        const std::string zeros = slope_stability::zero_tail_damage(text);
        reader.error("", zeros.empty() ? std::string("not JSON: ") + error.what() : "the file " + zeros);
        return;
    } catch (const Json::out_of_range &error) {
        // A number beyond the largest double: named at its key, never read as another number.
        if (const auto where = json_text::numberOverflow(text)) {
            reader.error(where->path, where->number +
                                          " is too large a number: it lies beyond the largest a double holds "
                                          "(about 1.8e308)");
        } else {
            reader.error("", std::string("could not be read: ") + error.what());
        }
        return;
    } catch (const std::exception &error) {
        reader.error("", std::string("could not be read: ") + error.what());
        return;
    }
    if (!root.is_object()) {
        reader.error("", "the file must be one JSON object");
        return;
    }
    // A wrong format ends the reading before the version is looked at, but a missing one does not,
    // so a file without either key gets both issues at once.
    const std::optional<std::string> format = reader.text(root, "", "format", true);
    if (format && *format != kFormat) {
        reader.error("format", "\"" + *format + "\" is not a model description (\"" + kFormat + "\")");
        return;
    }
    const std::optional<std::string> version = reader.text(root, "", "schema_version", true);
    if (!format || !version)
        return;
    if (*version != kSchema) {
        reader.error("schema_version", "the file is written for schema " + *version + "; this program reads " +
                                           kSchema + ". Ask for the file again in schema " + kSchema +
                                           ", or use a newer Tarvelo.");
        return;
    }
    // Comes after the schema check, so a file of another schema gets one clear issue and not a
    // list of keys this reader does not know.
    reader.onlyKeys(root, "", topLevelKeys());
    TmdDescription &description = reader.description;
    if (const auto title = reader.text(root, "", "title", false))
        description.title = *title;
    if (root.contains("source")) {
        if (const Json *source = reader.object(root["source"], "source")) {
            reader.onlyKeys(*source, "source", {"type", "file", "page"});
            if (const auto type = reader.text(*source, "source", "type", false))
                description.sourceType = *type;
            if (const auto file = reader.text(*source, "source", "file", false))
                description.sourceFile = *file;
            // The limits are checked before the cast below, so the page always fits an int.
            if (const auto page =
                    reader.number(*source, "source", "page", false, 1.0, static_cast<double>(kTmdMaxPage))) {
                // A page is a whole number: 2.5 names no page, and is not page 2.
                if (*page == std::trunc(*page))
                    description.sourcePage = static_cast<int>(*page);
                else
                    reader.error("source.page",
                                 shortest(*page) + " is not a whole number: a page is counted 1, 2, 3, ...");
            }
        }
    }
    // One of "surface" and "layers" is enough to count as a drawn section. When a template is
    // given as well, neither is read, since nothing says which of them is meant.
    const bool hasGeometry = root.contains("geometry");
    const bool hasSketch = root.contains("surface") || root.contains("layers");
    if (hasGeometry && hasSketch) {
        reader.error("", "both \"geometry\" (a template) and \"surface\" / \"layers\" are given: give one");
    } else if (hasSketch) {
        reader.readSurface(root);
    } else if (hasGeometry) {
        if (const Json *geometry = reader.object(root["geometry"], "geometry"))
            reader.readTemplate(*geometry);
    } else {
        reader.error("", "no geometry: give \"geometry\" (a template) or \"surface\" with \"layers\"");
    }
    // These run even when the geometry failed, so the user gets the problems of the other sections
    // in the same pass.
    reader.readMaterials(root);
    reader.readWater(root);
    reader.readLoads(root);
    reader.readSeismic(root);
    reader.readReinforcement(root);
    reader.readCases(root);
    reader.readAssumptions(root);
    // Any issue makes the description unusable, and its lists may have gaps that these notes would
    // describe wrongly.
    if (reader.issues.empty()) {
        const std::size_t fileAssumptions = description.assumptions.size();
        try {
            reader.addReaderAssumptions();
        } catch (...) {
            // The description read so far goes back without a half list of the reader's own.
            description.assumptions.resize(fileAssumptions);
            throw;
        }
    }
}

} // namespace

// The size test comes first as the cheapest, then the depth test, then the parser, so each step
// works on text the step before has bounded. Exceptions from the reading end as an issue for the
// whole file, so a failure never looks like an empty but good description.
TmdReadResult read(const std::string &text) {
    Reader reader;
    try {
        if (text.size() > kTmdMaxTextBytes) {
            reader.error("", "the text holds " + std::to_string(text.size()) + " bytes: this reader takes " +
                                 std::to_string(kTmdMaxTextBytes) + " at most");
        } else if (const int depth = nestingDepth(text); depth > kTmdMaxDepth) {
            reader.error("", "lists and objects nested " + std::to_string(depth) + " deep: this reader takes " +
                                 std::to_string(kTmdMaxDepth) + " at most");
        } else {
            readFile(reader, text);
        }
    } catch (const std::exception &error) {
        reader.error("", std::string("could not be read: ") + error.what());
    } catch (...) {
        reader.error("", "could not be read");
    }
    // After a failure the description holds whatever was read up to then; callers have to look at
    // the issues before using it.
    return {std::move(reader.description), std::move(reader.issues)};
}

} // namespace tmd

} // namespace tarvelo
