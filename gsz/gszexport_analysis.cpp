// One case as a SLOPE/W Morgenstern-Price analysis: its refusals, the materials its regions are
// analysed with, the Analysis and Context texts and the order of its Entry.
#include "gsz/gszexport_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace tarvelo::gszexport {

// Reads a case's values out of JSON, strictly for numbers and leniently for text and flags, and
// turns them into the pieces of one exported analysis. CaseWriter::write() first goes through the
// grounds for refusal and stops at the first that applies. It then maps the regions to materials,
// which may add to the list kept in the shared export state, has the other sections written, and
// notes what the export changes or leaves out. The analysis is assembled in a local object and
// handed to the shared state at the very end, so a refused case adds no analysis.
bool jb(const Json &v, const char *key, bool fallback) {
    if (!v.is_object())
        return fallback;
    const auto it = v.find(key);
    return it != v.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// A missing key, a value that is no string and a container that is no object all give the empty
// string, so a caller cannot tell them apart from text that is empty.
std::string js(const Json &v, const char *key) {
    if (!v.is_object())
        return {};
    const auto it = v.find(key);
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
}

namespace {

// The message quotes the value as JSON text: a "c" holding "abc" is reported as "c" is "abc", not
// a finite number.
[[noreturn]] void badNumber(const std::string &what, const Json &value, const char *kind) {
    throw GszExportBadNumber(what + " is " + value.dump() + ", not " + kind);
}

// Strings, booleans and null fail the first test, and infinities and NaN the second; all end in
// the exception.
double finite(const Json &value, const std::string &what) {
    if (value.is_number()) {
        const double number = value.get<double>();
        if (std::isfinite(number))
            return number;
    }
    badNumber(what, value, "a finite number");
}

// Takes integers within the range of int and floating values without a fraction: 3.0 gives 3,
// while 3.5 and 3000000000 are refused.
int whole(const Json &value, const std::string &what) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
        // Compared as the widest type, so that no value wraps before the range is checked.
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::uint64_t(INT_MAX)
                                       : value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX)
            return int(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        // NaN fails the comparison with its own floor; an infinity passes it but fails the range.
        // The range must be tested before the cast, which is undefined for a value int cannot
        // hold.
        if (number == std::floor(number) && number >= INT_MIN && number <= INT_MAX)
            return int(number);
    }
    badNumber(what, value, "a whole number");
}

// Counts and ids were read through the library, which refuses a container that is no object with
// its own type error; they still are.
void needObject(const Json &v, const char *key) {
    // value() is called just for the exception it throws here. Without it find() would return
    // end() and the caller would quietly take its fallback.
    if (!v.is_object())
        (void)v.value(key, 0);
}

std::string quotedKey(const char *key) {
    return std::string("\"") + key + "\"";
}

} // namespace

// The fallback stands in for a missing key or a container that is no object. A key that is present
// with a wrong value, null included, throws instead.
double jd(const Json &v, const char *key, double fallback) {
    if (!v.is_object())
        return fallback;
    const auto it = v.find(key);
    return it == v.end() ? fallback : finite(*it, quotedKey(key));
}

// Stricter than jd(): a container that is no object throws rather than giving the fallback.
int ji(const Json &v, const char *key, int fallback) {
    needObject(v, key);
    const auto it = v.find(key);
    return it == v.end() ? fallback : whole(*it, quotedKey(key));
}

// The index counts from 0 and the message from 1: a missing y coordinate, index 1, is reported as
// number 2.
double jdAt(const Json &array, std::size_t i, const char *what) {
    if (!array.is_array() || i >= array.size())
        throw GszExportBadNumber(std::string(what) + " has no number " + std::to_string(i + 1));
    return finite(array[i], std::string(what) + "'s number " + std::to_string(i + 1));
}

// A missing key gives an empty list, but one bad element refuses the whole list rather than being
// dropped.
std::vector<int> jints(const Json &v, const char *key) {
    std::vector<int> out;
    needObject(v, key);
    const auto it = v.find(key);
    if (it == v.end())
        return out;
    if (!it->is_array())
        badNumber(quotedKey(key), *it, "a list of whole numbers");
    for (const Json &element : *it)
        out.push_back(whole(element, "an element of " + quotedKey(key)));
    return out;
}

std::string paletteColor(unsigned index) {
    static const char *const kPalette[12] = {"RGB=(255,255,128)", "RGB=(191,255,128)", "RGB=(128,255,128)",
                                             "RGB=(128,255,191)", "RGB=(128,255,255)", "RGB=(128,191,255)",
                                             "RGB=(128,128,255)", "RGB=(191,128,255)", "RGB=(255,128,255)",
                                             "RGB=(255,128,191)", "RGB=(255,128,128)", "RGB=(255,191,128)"};
    // The index wraps, so 12 gives the first colour again and any index is valid.
    return kPalette[index % 12];
}

// A colour "#rrggbb" whose six digits are all hexadecimal; any other text is no colour of the
// material's own, which takes the palette's, rather than a colour read from part of it.
std::string geoColor(const Json &v, unsigned paletteIndex) {
    const std::string color = js(v, "color");
    // The length is settled first, so the loop below can read positions 1 to 6 without further
    // checks.
    if (color.size() != 7 || color[0] != '#')
        return paletteColor(paletteIndex);
    unsigned value = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char ch = color[i];
        int digit = -1;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        if (digit < 0)
            return paletteColor(paletteIndex);
        // Each digit shifts the earlier ones up by four bits: "#ff8000" ends as 0xff8000 and is
        // written as RGB=(255,128,0).
        value = value * 16 + unsigned(digit);
    }
    return "RGB=(" + std::to_string((value >> 16) & 0xff) + "," + std::to_string((value >> 8) & 0xff) + "," +
           std::to_string(value & 0xff) + ")";
}

int CaseWriter::addCornerPoint(const Json &point) {
    // Both coordinates are checked before addPoint() is called, so a corner with a missing or bad
    // number adds no point.
    const double x = jdAt(point, 0, "a corner of the kept grid");
    const double y = jdAt(point, 1, "a corner of the kept grid");
    return addPoint(x, y);
}

namespace {

// The material id a region of the case is written under; adds a material when the region is
// analysed with values of its own.
int materialForRegion(ExportState &s, const Json &region, const Json &caseJson, int regionId) {
    const double unitWeight = jd(region, "unit_weight");
    const double c = jd(region, "c");
    const double phi = jd(region, "phi_deg");
    const bool pore = jb(region, "pore_pressure_acts", true);
    // Exact comparison is meant for values carried over unchanged; any difference, however small,
    // makes the region's material a separate one.
    const auto same = [&](const MaterialOut &m) {
        return m.unitWeight == unitWeight && m.cohesion == c && m.phi == phi && m.poreWaterActs == pore;
    };
    std::string name;
    const int materialId = ji(region, "material_id", 0);
    if (materialId >= 1) {
        // The region keeps its own material when it was analysed with just that material's values.
        // Otherwise a variant is named after it below, and the original stays untouched for other
        // regions.
        for (const MaterialOut &m : s.materials)
            if (m.id == materialId && same(m))
                return m.id;
        if (const auto list = caseJson.find("materials"); list != caseJson.end()) {
            // There is no break, so among entries with the same id the last one gives the name.
            for (const Json &m : *list)
                if (ji(m, "id", 0) == materialId)
                    name = js(m, "name");
        }
        if (name.empty())
            name = "Material " + std::to_string(materialId);
        name += " (as analysed)";
    } else {
        name = "Region " + std::to_string(regionId);
    }
    // Regions and earlier cases that came to the same name and values share one material. A match
    // in name alone is not enough: different values under one name become separate materials with
    // separate ids.
    for (const MaterialOut &m : s.materials)
        if (m.name == name && same(m))
            return m.id;
    MaterialOut added;
    added.id = s.nextMaterialId++;
    added.name = name;
    // The colour follows the number of materials before this one is appended, so it must be picked
    // before push_back.
    added.color = paletteColor(unsigned(s.materials.size()));
    added.unitWeight = unitWeight;
    added.cohesion = c;
    added.phi = phi;
    added.poreWaterActs = pore;
    s.materials.push_back(added);
    return added.id;
}

// The material's name in an import note on a material of another strength model, or none.
std::optional<std::string> importedMaterial(const std::string &note) {
    const std::size_t at = note.find("material \"");
    if (at == std::string::npos)
        return std::nullopt;
    // The quoted name alone does not qualify a note; one of these two phrases must be in it too.
    if (note.find("model, which is not supported") == std::string::npos && note.find("is Bedrock") == std::string::npos)
        return std::nullopt;
    // Nine characters on from the match is the opening quote itself, so the name is returned with
    // its quotes. In a note starting with material "Clay", open is 9 and close 14, and the six
    // characters "Clay" with both quotes come back. Without a closing quote the rest of the note
    // is taken.
    const std::size_t open = at + 9;
    const std::size_t close = note.find('"', open + 1);
    return note.substr(open, close == std::string::npos ? std::string::npos : close - open + 1);
}

} // namespace

void CaseWriter::write() {
    // A missing section becomes an empty object, so later lookups in it find nothing and take
    // their fallbacks. These members are set before anything below reads them.
    search = j.value("search", Json::object());
    uiPrefs = j.value("ui_prefs", Json::object());
    pore = j.value("pore_pressure", Json::object());
    method = ji(search, "method", 0);

    if (!s.nonSimpleRegions.empty()) {
        std::string names;
        for (std::size_t i = 0; i < s.nonSimpleRegions.size(); ++i)
            names += (i ? ", " : "") + s.nonSimpleRegions[i];
        refuse("the section has a region that is not a simple polygon (" + names +
               "): its outline crosses itself or has no area, and GeoStudio would not build it");
        return;
    }
    // The pairs hold the place first and the text second, the reverse of note()'s arguments.
    for (const auto &[where, what] : s.spikeNotes)
        note(what, where, "none");

    // refuse() is followed by a return here and in the checks below, so a case is refused for the
    // first reason met, and the order of the checks decides which one is reported.
    if (ji(pore, "mode", 0) == 2) {
        refuse(pore.value("ru_layers", false) ? "ru by soil layer: pore pressure as ru is not written"
                                              : "ru: pore pressure as ru is not written");
        return;
    }
    if (js(j.value("slip_surface", Json::object()), "shape") == "polyline") {
        refuse("a polyline slip surface (Fully specified) is not written in phase one");
        return;
    }
    if (method == 2) {
        refuse("Block search is not written in phase one");
        return;
    }
    if (method == 3) {
        refuse("a specified circle (no search) is not written in phase one");
        return;
    }
    const Json geometry = j.value("geometry", Json::object());
    const Json caseRegions = geometry.value("regions", Json::array());
    // The loop below pairs regions by position and indexes the project's list with the case's
    // counter, so unequal counts would mix regions up or run past the end.
    if (caseRegions.size() != s.regions.size()) {
        refuse("its regions are not the project's (" + std::to_string(caseRegions.size()) + " against " +
               std::to_string(s.regions.size()) + ")");
        return;
    }

    AnalysisOut out;
    out.name = c.name;

    // Context: region i of the case stands for region i of the project.
    std::string uses;
    // count is the number of lines written and i the position in the case; they part as soon as a
    // region is skipped.
    int count = 0;
    std::size_t i = 0;
    for (const Json &region : caseRegions) {
        // Advanced before the skip below, so the IDs keep to the project's regions. If the second
        // of three has material_id -2, IDs 1 and 3 are written and Len is 2.
        ++i;
        if (ji(region, "material_id", -1) == -2)
            continue;
        const int m = materialForRegion(s, region, j, s.regions[i - 1].id);
        // Keeps each material once, in order of first use, however many regions share it.
        if (std::find(usedMaterials.begin(), usedMaterials.end(), m) == usedMaterials.end())
            usedMaterials.push_back(m);
        // UsesID is what materialPosition() gives for the material, not the id itself.
        line(uses, 8,
             "<RegionUsesMaterial" + attr("ID", std::to_string(i)) +
                 attr("UsesID", std::to_string(s.materialPosition(m))) + " />");
        ++count;
    }
    // Len stands ahead of the elements it counts, which is why they were gathered in a separate
    // string first.
    line(out.context, 6, "<RegionUsesMaterials" + attr("Len", std::to_string(count)) + ">");
    out.context += uses;
    line(out.context, 6, "</RegionUsesMaterials>");

    // These two calls come before the text is assembled: optimize, piezometricWritten, the data
    // points and the section strings are read further down.
    writeSearchWaterAndLoads();
    writeReinforcement();

    // The import record is optional and its shape is not taken for granted: a record, list or
    // entry of the wrong type is passed over without an error.
    if (const auto record = j.find("import"); record != j.end() && record->is_object()) {
        if (const auto notes = record->find("notes"); notes != record->end() && notes->is_array()) {
            for (const Json &entry : *notes) {
                if (!entry.is_string())
                    continue;
                if (const auto material = importedMaterial(entry.get<std::string>()))
                    note("a material imported from another strength model is written as the Mohr-Coulomb soil it "
                         "was imported as",
                         "material " + *material, "may differ");
            }
        }
    }
    // Every case is written as Morgenstern-Price with GeoStudio's default interslice function: a case
    // imported from an analysis of another method changes its method here.
    if (const auto record = j.find("import"); record != j.end() && record->is_object()) {
        // No note is made when the record names no method. "Spencer" gets the wording about a
        // constant function; for another name, such as "Bishop", the sentence ends in "Bishop's".
        const std::string fileMethod = js(record->value("settings", Json::object()), "method");
        if (!fileMethod.empty())
            note("the file this case was imported from analysed it with " + fileMethod +
                     "; it is written as a Morgenstern-Price analysis with GeoStudio's default interslice "
                     "function, whose factor of safety may differ from " +
                     (fileMethod == "Spencer" ? std::string("Spencer's (a constant function)") : fileMethod + "'s"),
                 "the analysis", "may differ");
    }
    // A written search is of circles, and Morgenstern-Price balances moments and forces alike, so its
    // factor of safety does not depend on the axis.
    const Json slipSurface = j.value("slip_surface", Json::object());
    if (const auto axis = slipSurface.find("axis_file"); axis != slipSurface.end() && axis->is_object())
        note("the moment axis of the imported file (" + num(jd(*axis, "x")) + ", " + num(jd(*axis, "y")) +
                 ") is not written; GeoStudio takes its own, which leaves the Morgenstern-Price factor of safety "
                 "unchanged",
             "moment axis", "none");
    // The fallback equals the number compared with, so a case that gives no number of slices gets
    // no note.
    const int slices = ji(j.value("trial_circle", Json::object()), "n_slices", 30);
    if (slices != 30)
        note("the number of slices (" + std::to_string(slices) +
                 ") has no place in a 2012 file; GeoStudio uses its own (30)",
             "slices", "may differ");
    const double area = jd(uiPrefs, "min_sliding_area");
    if (area > 0)
        note("the minimum sliding area (" + num(area) + " m2) has no place in a 2012 file; not written", "the search",
             "may differ");

    std::string &a = out.analysis;
    line(a, 6, el("Kind", "SLOPE/W"));
    line(a, 6, el("Method", "Morgenstern-Price"));
    line(a, 6, el("LambdaSearchMethod", "RootFinder"));
    if (j.value("analysis_direction", Json::object()).value("reversed", false))
        line(a, 6, el("SlipDirection", "RightToLeft"));
    // Methods 2 and 3 were refused above, so method 1 is the one handled case that leaves this
    // element out; any other value writes it.
    if (method != 1)
        line(a, 6, el("SlipSurfaceOption", "GridAndRadius"));
    if (optimize)
        line(a, 6, el("OptimizeCriticalLocation", "true"));
    line(a, 6, el("Lambda", "-1,-0.8,-0.6,-0.4,-0.2,,0.2,0.4,0.6,0.8,1"));
    line(a, 6, el("InitialStressSource", "None"));
    line(a, 6, el("DynamicStressSource", "Other"));
    line(a, 6, el("InitialCondSource", "Parent"));
    line(a, 6, el("InitialThermCondSource", "None"));
    line(a, 6, el("VolChangePWPStartSource", "Other"));
    line(a, 6, el("VolChangePWPSource", "Other"));
    // Left out as soon as a piezometric line has been marked as written, so the element does not
    // deny a water source that is there.
    if (!piezometricWritten)
        line(a, 6, el("SlopePWPCondSource", "None"));
    line(a, 6, el("SeepResultSource", "Other"));
    line(a, 6, el("ParticleCondSource", "None"));
    line(a, 6, el("SlipSurfaceCondSource", "None"));
    line(a, 6, el("ConcCondSource", "None"));
    line(a, 6, el("AirFlowCondSource", "None"));
    line(a, 6, "<InputFiles>");
    for (const char *file :
         {"PWP", "Concentration", "Particle", "AirFlow", "SlipSurface", "Seep", "Stress", "Temperature"})
        line(a, 8, std::string("<") + file + attr("path", ";;;(last)") + " />");
    line(a, 8, "<PWPChange" + attr("path", ";;;1") + " />");
    line(a, 8, "<PWPFinal" + attr("path", ";;;(last)") + " />");
    line(a, 6, "</InputFiles>");
    line(a, 6, "<Convergence>");
    line(a, 8, el("MaxReviewIterations", "10"));
    line(a, 8, el("ThermalUnderRelaxationRate", "0.1"));
    // The default and the compared value are the same literal, so exact comparison works: a
    // missing depth or one of 0.1 leaves the element out, and 0.2 writes it.
    const double depth = jd(uiPrefs, "min_sliding_depth", 0.1);
    if (depth != 0.1)
        line(a, 8, el("MinSlipSurfaceDepth", num(depth)));
    line(a, 6, "</Convergence>");
    line(a, 6, "<TimeIncrements>");
    line(a, 8, R"(<TimeSteps Len="1">)");
    line(a, 10, "<TimeStep" + attr("Save", "true") + " />");
    line(a, 8, "</TimeSteps>");
    line(a, 6, "</TimeIncrements>");

    std::string &e = out.slope;
    line(e, 8, "<DataPoints" + attr("Len", std::to_string(dataPoints.size())) + ">");
    // Points are numbered from 1 in the order they were added, so reordering dataPoints would
    // change the numbers in the file.
    for (std::size_t k = 0; k < dataPoints.size(); ++k)
        line(e, 10,
             "<DataPoint" + attr("Number", std::to_string(k + 1)) + attr("X", num(dataPoints[k].first)) +
                 attr("Y", num(dataPoints[k].second)) + " />");
    line(e, 8, "</DataPoints>");
    // The order of this list is the order of the sections in the output; a section left empty adds
    // nothing.
    for (const std::string *section : {&crack, &grid, &entryExit, &radius, &slipLimit, &piezometric, &pressureLines,
                                       &seismic, &reinforcement, &materialUsesPiez})
        e += *section;

    // The move empties out, and a and e refer into it, so none of them may be used after this. The
    // case's name is recorded right after, which keeps the list of written cases in step with the
    // analyses.
    s.analyses.push_back(std::move(out));
    s.result.writtenCases.push_back(c.name);
}

} // namespace tarvelo::gszexport
