// The GeoStudio 2012 document of a project's cases: the shared section and materials from the
// first case, the cases that are written, and every fixed block of the file.
#include "engine/geometry_region.h"
#include "gsz/gszexport_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace tarvelo::gszexport {

// Turns project cases into one GeoStudio XML text. The exporter at the end parses the cases, fills
// a shared ExportState from the first one, runs a CaseWriter on that state for each case, and then
// has the whole text built from it. The section must be read before a case is written, and at
// least one analysis must exist before the text is built. Project ids are replaced by 1-based
// positions in the output, and numbers and free text pass through small formatting helpers first.
std::string num(double value) {
    // Infinity and NaN become "0", so neither word can reach the file as a number.
    if (!std::isfinite(value))
        return "0";
    // Negative zero compares equal to zero, so the sign bit decides. It does occur: the page
    // origin is written as num(-left), which gives "-0" when left is 0.
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    // The largest double has 309 digits before the point; with a sign, the point and 20 decimals
    // that is 331 characters, so the buffer holds any fixed form tried here.
    char buffer[400];
    // Takes the fewest decimals that read back as exactly the same double. For 0.1, no decimals
    // gives "0", which reads back as 0 and is rejected; one decimal gives "0.1" and is returned.
    // Whole numbers therefore come out without a point.
    for (int p = 0; p <= 20; ++p) {
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, p);
        if (written.ec != std::errc())
            continue;
        double back = 0;
        const auto read = std::from_chars(buffer, written.ptr, back);
        if (read.ec == std::errc() && back == value)
            return std::string(buffer, written.ptr);
    }
    // Reached by values that 20 decimals cannot reproduce, such as 1e-25, which would print as
    // zeros. Seventeen significant digits are enough to restore any double, though the text may
    // then have an exponent.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, written.ptr);
}

// Escapes text for use in both elements and attributes. It must be applied exactly once: a second
// pass would turn "&amp;" into "&amp;amp;".
std::string esc(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // The cast to unsigned char below matters where char is signed: the bytes of a multi-byte
        // UTF-8 character are 0x80 or more, would compare as negative and would be dropped with
        // the control bytes.
        default:
            // XML 1.0 has no place for these bytes, not even as references.
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
                break;
            out += ch;
        }
    }
    return out;
}

namespace {

// The same digits appear as text in the PageCoords line of the document, so a new page size has to
// be entered in both places.
constexpr double kPageWidthIn = 10.96409448818898;
constexpr double kPageHeightIn = 8.508503937007873;

} // namespace

double pageScale(double w, double h) {
    const double pw = kPageWidthIn * 0.0254;
    const double ph = kPageHeightIn * 0.0254;
    const auto fits = [&](double s) { return s * pw >= 1.25 * w && s * ph >= 1.6 * h; };
    // The first of 200, 300, ... that fits, computed rather than counted up to, so that a huge
    // span costs nothing; the neighbours are checked where the division rounds the other way.
    double s = std::max(200.0, 100.0 * std::ceil(std::max(1.25 * w / pw, 1.6 * h / ph) / 100.0));
    if (!std::isfinite(s))
        return s;
    if (s > 200 && fits(s - 100))
        s -= 100;
    else if (!fits(s))
        s += 100;
    return s;
}

ExportState::ExportState() = default;
ExportState::~ExportState() = default;

// Gives the ground elevation at x, or nothing when no ground surface could be built or the engine
// throws; the caller cannot tell these two apart. An x outside the section is answered with the
// elevation just inside the nearer end.
std::optional<double> ExportState::groundAt(double x) const {
    if (!geometry)
        return std::nullopt;
    const double span = xMax - xMin;
    // The query is kept a hair inside both ends, so the engine is not asked exactly at or beyond
    // the outline's edge. A 40 m span gives 4e-8 m; spans of 1 m or less use a fixed 1e-9, so the
    // inset never shrinks to zero.
    const double d = span > 1 ? span * 1e-9 : 1e-9;
    x = std::max(x, xMin + d);
    x = std::min(x, xMax - d);
    try {
        return geometry->ground_elevation(x);
    } catch (...) {
        return std::nullopt;
    }
}

// Translates a project material id to its 1-based place in the list, which is the ID the document
// writes. With ids 3, 7 and 12, id 7 gives 2. An unknown id gives 0, and reordering the list
// renumbers the materials.
int ExportState::materialPosition(int id) const {
    for (std::size_t i = 0; i < materials.size(); ++i)
        if (materials[i].id == id)
            return int(i) + 1;
    return 0;
}

namespace {

// One viewer setting with its value for the define view and for the result view. The rows are
// written in table order, and preferences() picks one of the two columns for the whole block.
struct PrefRow {
    const char *name;
    const char *define;
    const char *result;
};

const PrefRow kPreferences[] = {
    {"XGridSpacing", "1", "1"},
    {"YGridSpacing", "1", "1"},
    {"ShowGrid", "true", "false"},
    {"SnapToGrid", "true", "false"},
    {"Layers", "3", "3"},
    {"Points", "true", "false"},
    {"Regions", "true", "false"},
    {"PointNumbers", "false", "false"},
    {"RegionNumbers", "false", "false"},
    {"RegionLabelOption", "Material", "Material"},
    {"GroundSurfaceLine", "true", "false"},
    {"Mesh", "false", "false"},
    {"MaterialColor", "true", "true"},
    {"MaterialBoundary", "false", "true"},
    {"MeshLabels", "false", "false"},
    {"NodeConvergence", "false", "false"},
    {"ReviewNodesFlipped", "false", "false"},
    {"SketchItems", "true", "true"},
    {"Pictures", "true", "true"},
    {"Axis", "true", "true"},
    {"CtranBC", "All", "All"},
    {"QuakeBC", "All", "All"},
    {"SeepBC", "All", "All"},
    {"SigmaBC", "All", "All"},
    {"TempBC", "All", "All"},
    {"VadoseBC", "All", "All"},
    {"PWP", "true", "true"},
    {"SlipSurfaces", "true", "true"},
    {"LineLoads", "true", "true"},
    {"Reinforcement", "true", "true"},
    {"PressureLines", "true", "true"},
    {"PressureLineShading", "true", "true"},
    {"TensionCrackLine", "true", "true"},
    {"TensionCrackShading", "true", "true"},
    {"SlipSurfaceShading", "true", "true"},
    {"SlipSurfaceSlices", "true", "true"},
    {"SlipSurfaceColor", "RGB=(0,255,0)", "RGB=(0,255,0)"},
    {"SlipSurfaceLineThickness", "1", "1"},
    {"MultipleSlipSurfaces", "false", "false"},
    {"SigFiguresFofS", "4", "4"},
    {"AllFofSValues", "false", "false"},
    {"SafetyMap", "false", "false"},
    {"FOSContours", "false", "true"},
    {"FOSContourShading", "false", "true"},
    {"ViewPondingArrows", "true", "true"},
    {"PWPLineThickness", "Thin", "Thin"},
    {"FluxSections", "true", "true"},
    {"Particles", "true", "true"},
    {"InitialConditions", "true", "false"},
    {"BoundaryConditions", "true", "true"},
    {"InitialWaterTable", "true", "false"},
    {"CoverDetail", "true", "false"},
    {"BodyLoad", "true", "false"},
    {"StructuralElements", "true", "true"},
    {"TrussElements", "true", "true"},
    {"HistoryPoints", "true", "true"},
    {"Vectors", "true", "true"},
    {"Contours", "true", "true"},
    {"ContourShading", "false", "false"},
    {"TransientContours", "true", "true"},
    {"TransientContourType", "PoreWaterPressure", "PoreWaterPressure"},
    {"FlowPath", "true", "false"},
    {"FluxType", "Undefined", "Undefined"},
    {"ParticleShading", "false", "false"},
    {"Deformation", "true", "true"},
    {"DeformationShading", "false", "false"},
    {"YieldConditions", "false", "false"},
    {"YieldedElementColor", "RGB=(255,255,0)", "RGB=(255,255,0)"},
    {"LiquefactionConditions", "false", "false"},
    {"LiquefiedElementColor", "RGB=(255,255,0)", "RGB=(255,255,0)"},
    {"ISOLineMode", "false", "false"},
};
// Stops the build when a row is lost or added by accident; a deliberate change to the table must
// change this count too.
static_assert(sizeof kPreferences / sizeof kPreferences[0] == 71);

void preferences(std::string &out, bool results, int indent) {
    line(out, indent, "<Preferences>");
    for (const PrefRow &row : kPreferences)
        line(out, indent + 2, el(row.name, results ? row.result : row.define));
    line(out, indent, "</Preferences>");
}

// Appends one graph definition, of which only the four texts passed in vary. The document
// announces six graphs in a fixed Len attribute, so adding or removing a call means changing that
// number as well.
void resultGraph(std::string &out, int indent, const char *name, const char *sourceType, const char *y, const char *x) {
    line(out, indent, "<ResultGraph>");
    line(out, indent + 2, "<GraphOptions>");
    line(out, indent + 4,
         "<Font" + attr("Height", "-12") + attr("OutPrecision", "1") + attr("ClipPrecision", "2") +
             attr("Quality", "1") + attr("PitchAndFamily", "26") + attr("FaceName", "Arial") + " />");
    line(out, indent + 4, el("Symbols", "true"));
    line(out, indent + 2, "</GraphOptions>");
    line(out, indent + 2, el("Name", name));
    line(out, indent + 2, el("SourceType", sourceType));
    line(out, indent + 2, el("TimeSelection", "All"));
    line(out, indent + 2, el("Y", y));
    line(out, indent + 2, el("X", x));
    line(out, indent, "</ResultGraph>");
}

// These lines are copied to the file as they stand, so they must already be valid XML. The x in
// the raw string delimiter is needed because the texts contain a parenthesis followed by a quote,
// which would end a plain raw string early. The array size, its rows and the Len="8" in the
// document belong together: fewer rows would leave null pointers at the end.
const char *const kBCs[8] = {
    R"x(<BC ID="1" Name="Zero Pressure" Color="RGB=(192,0,0)" Hydraulic="Constant(InputParam=Time,Value=0,BType=Pressure Head,Review=false)" />)x",
    R"x(<BC ID="2" Name="Potential Seepage Face" Color="RGB=(0,192,255)" Hydraulic="Constant(InputParam=Time,Value=0,BType=Total Flux (Q),Review=true)" />)x",
    R"x(<BC ID="3" Name="Unit Concentration" Color="RGB=(192,0,0)" Contaminant="Constant(InputParam=Time,Value=1,BType=Concentration (C))" />)x",
    R"x(<BC ID="4" Name="Atmospheric - Zero" Color="RGB=(192,0,0)" Air="Constant(InputParam=Time,Value=0,BType=Air Pressure)" />)x",
    R"x(<BC ID="5" Name="Fixed X" Color="RGB=(192,0,0)" XDisp="Constant(InputParam=Time,Value=0,BType=X-Displacement)" YDisp="Constant(InputParam=Time,Value=0)" />)x",
    R"x(<BC ID="6" Name="Fixed Y" Color="RGB=(192,0,0)" XDisp="Constant(InputParam=Time,Value=0)" YDisp="Constant(InputParam=Time,Value=0,BType=Y-Displacement)" />)x",
    R"x(<BC ID="7" Name="Fixed X/Y" Color="RGB=(192,0,0)" XDisp="Constant(InputParam=Time,Value=0,BType=X-Displacement)" YDisp="Constant(InputParam=Time,Value=0,BType=Y-Displacement)" />)x",
    R"x(<BC ID="8" Name="Zero Rotation" Color="RGB=(192,0,0)" Rotation="Constant(InputParam=Time,Value=0,BType=Rotation)" />)x",
};

// The shared section and the project's materials, from the first case.
void readSection(ExportState &s, const Json &first) {
    const char *noPoints = "The section has no points to export.";
    if (!first.is_object())
        throw std::runtime_error(noPoints);
    const auto geometry = first.find("geometry");
    if (geometry == first.end() || !geometry->is_object())
        throw std::runtime_error(noPoints);
    const auto points = geometry->find("points");
    if (points == geometry->end() || points->empty())
        throw std::runtime_error(noPoints);
    for (const Json &p : *points) {
        Pt pt{ji(p, "id", 0), jd(p, "x"), jd(p, "y")};
        s.points.push_back(pt);
        // The size after the push is the point's 1-based position, the same number the document
        // writes as its ID. Ids 5, 9 and 12 become 1, 2 and 3. If an id occurs twice, both points
        // stay in the list and the maps refer to the later one.
        s.pointNumber[pt.id] = int(s.points.size());
        s.coordinates[pt.id] = {pt.x, pt.y};
    }
    if (const auto regions = geometry->find("regions"); regions != geometry->end()) {
        for (const Json &r : *regions)
            s.regions.push_back(SharedRegion{ji(r, "id", 0), jints(r, "point_ids")});
    }
    for (SharedRegion &region : s.regions) {
        const std::string name = "region " + std::to_string(region.id);
        const std::optional<CleanRegion> clean = simpleRegion(region.pointIds, s.coordinates);
        // A region without a simple outline keeps its original ids and stays in the list, so it is
        // still written; only its name is recorded here.
        if (!clean) {
            s.nonSimpleRegions.push_back(name);
            continue;
        }
        if (!clean->dropped.empty()) {
            std::string what = "a point where the region outline doubles back on itself (a spike of no area) is "
                               "left out, as GeoStudio would not build the region with it: point ";
            for (std::size_t i = 0; i < clean->dropped.size(); ++i)
                what += (i ? ", " : "") + std::to_string(clean->dropped[i]);
            s.spikeNotes.emplace_back(name, what);
            // Replacing the ids in place makes the ground surface, the lines and the written
            // region all use the cleaned outline. The dropped point stays in s.points, so the
            // numbers of the other points do not shift.
            region.pointIds = clean->pointIds;
        }
    }
    // A section the engine rejects can still be exported: geometry is left empty and groundAt then
    // answers with nothing.
    try {
        std::vector<slope_stability::RegionPoint> enginePoints;
        for (const Pt &p : s.points)
            enginePoints.push_back({p.id, p.x, p.y});
        std::vector<slope_stability::Region> engineRegions;
        for (const SharedRegion &r : s.regions) {
            slope_stability::Region region;
            region.id = r.id;
            region.point_ids = r.pointIds;
            region.unit_weight = 18;
            engineRegions.push_back(std::move(region));
        }
        s.geometry = std::make_unique<slope_stability::GroundSurface>(enginePoints, std::move(engineRegions));
    } catch (...) {
        s.geometry.reset();
    }
    // The extents start from the first point, not from zero, so a section far from the origin is
    // not stretched towards it. The check for missing points above is what makes front() valid.
    s.xMin = s.xMax = s.points.front().x;
    s.yMin = s.yMax = s.points.front().y;
    for (const Pt &p : s.points) {
        s.xMin = std::min(s.xMin, p.x);
        s.xMax = std::max(s.xMax, p.x);
        s.yMin = std::min(s.yMin, p.y);
        s.yMax = std::max(s.yMax, p.y);
    }

    // The map sorts the materials by id and keeps the last of any that share one: ids 7, 3, 7 give
    // 3 and then the second 7. It holds pointers into the parsed first case, which has to stay
    // unchanged while they are in use.
    std::map<int, const Json *> byId;
    if (const auto materials = first.find("materials"); materials != first.end()) {
        for (const Json &m : *materials)
            byId[ji(m, "id", 0)] = &m;
    }
    // New materials are numbered from one past the highest id, so ids 3 and 7 give 8. The lower
    // bound of 1 applies when every id is negative.
    if (!byId.empty())
        s.nextMaterialId = std::max(1, byId.rbegin()->first + 1);
    for (const auto &[id, m] : byId) {
        // A material without an id reads as 0 and is left out here, as are negative ids.
        if (id <= 0)
            continue;
        MaterialOut out;
        out.id = id;
        out.name = js(*m, "name");
        out.color = geoColor(*m, unsigned(s.materials.size()));
        out.unitWeight = jd(*m, "unit_weight");
        out.cohesion = jd(*m, "c");
        out.phi = jd(*m, "phi_deg");
        out.poreWaterActs = jb(*m, "pore_water_acts", true);
        s.materials.push_back(out);
    }
}

// Translates point ids to output numbers in the order given: with points 5, 9 and 12, the list
// {12, 5} becomes "3,1". An id that is not a point becomes 0 and keeps its place in the list. The
// document also passes lists of one id to number the ends of a line.
std::string joinNumbers(const ExportState &s, const std::vector<int> &ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto it = s.pointNumber.find(ids[i]);
        out += (i ? "," : "") + std::to_string(it == s.pointNumber.end() ? 0 : it->second);
    }
    return out;
}

// Needs at least one analysis, since the view section names the first one. The state is only read.
// Position k + 1 is the analysis ID in the Analyses, Contexts and SlopeItems lists alike, so all
// three must run over s.analyses in the same order.
std::string document(const ExportState &s, const std::array<std::string, 2> &dateTime) {
    std::string o;
    o.reserve(64 * 1024);
    const std::string n = std::to_string(s.analyses.size());
    line(o, 0, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
    line(o, 0, R"(<GSIData Version="8.15">)");
    line(o, 2,
         "<FileInfo" + attr("FileVersion", "8.15") + attr("AppVersion", "8.15") + attr("FileBuildNumber", "11236") +
             attr("Author", "Tarvelo 2026") + attr("RevNumber", "1") + attr("Date", esc(dateTime[0])) +
             attr("Time", esc(dateTime[1])) + " />");

    line(o, 2, "<Analyses" + attr("Len", n) + ">");
    for (std::size_t k = 0; k < s.analyses.size(); ++k) {
        line(o, 4, "<Analysis>");
        line(o, 6, el("ID", std::to_string(k + 1)));
        line(o, 6, el("Name", esc(s.analyses[k].name)));
        // This fragment is appended raw, as are the context and slope ones further down, so each
        // must arrive escaped and with its own indentation and line ends.
        o += s.analyses[k].analysis;
        line(o, 4, "</Analysis>");
    }
    line(o, 2, "</Analyses>");

    line(o, 2, R"(<BCs Len="8">)");
    for (const char *bc : kBCs)
        line(o, 4, bc);
    line(o, 2, "</BCs>");

    line(o, 2, "<Contexts" + attr("Len", n) + ">");
    for (std::size_t k = 0; k < s.analyses.size(); ++k) {
        line(o, 4, "<Context>");
        line(o, 6, el("AnalysisID", std::to_string(k + 1)));
        line(o, 6, el("IsDefined", "true"));
        o += s.analyses[k].context;
        line(o, 4, "</Context>");
    }
    line(o, 2, "</Contexts>");

    line(o, 2, "<Contour>");
    line(o, 4, R"(<ResultContours Len="1">)");
    line(o, 6, "<ResultContour>");
    const std::pair<const char *, const char *> contour[] = {{"Name", "Pore-Water Pressure"},
                                                             {"Type", "PoreWaterPressure"},
                                                             {"MinLevel", "0"},
                                                             {"LevelIncrement", "0.5"},
                                                             {"NumOfLines", "3"},
                                                             {"StartColor", "RGB=(128,192,255)"},
                                                             {"EndColor", "RGB=(255,128,128)"},
                                                             {"ShadingMethod", "WideRainbow"},
                                                             {"ShadesPerInterval", "1"},
                                                             {"AutoContour", "true"},
                                                             {"ExtendColors", "true"}};
    for (const auto &[name, value] : contour)
        line(o, 8, el(name, value));
    line(o, 6, "</ResultContour>");
    line(o, 4, "</ResultContours>");
    line(o, 4, R"(<ResultGraphs Len="6">)");
    resultGraph(o, 6, "Factor of Safety vs. Lambda", "SlopeConvergence", "ViewSlipFOS", "Lambda");
    resultGraph(o, 6, "Factor of Safety vs. Time", "SlopeSlipSurface", "ViewSlipFOS", "Time");
    resultGraph(o, 6, "Velocity vs. Time", "SlopeSlipSurface", "Velocity", "Time");
    resultGraph(o, 6, "Deformation vs. Time", "SlopeSlipSurface", "Deformation", "Time");
    resultGraph(o, 6, "Average Acceleration vs. Time", "SlopeSlipSurface", "AverageAcceleration", "Time");
    resultGraph(o, 6, "Factor of Safety vs. Average Acceleration", "SlopeSlipSurface", "ViewSlipFOS",
                "AverageAcceleration");
    line(o, 4, "</ResultGraphs>");
    line(o, 4, R"(<ResultSets Len="1">)");
    line(o, 6, "<ResultSet>");
    line(o, 8, el("ResultContourID", "1"));
    line(o, 8, el("Kind", "SLOPE/W"));
    preferences(o, true, 8);
    line(o, 8, "<FOSContours>");
    const std::pair<const char *, const char *> fos[] = {
        {"Type", "ViewSlipFOS"},          {"MinLevel", "1"},
        {"LevelIncrement", "0.1"},        {"NumOfLines", "11"},
        {"StartColor", "RGB=(255,0,0)"},  {"EndColor", "RGB=(0,0,255)"},
        {"ShadingMethod", "WideRainbow"}, {"ShadesPerInterval", "1"},
        {"ExtendColors", "true"},         {"MinValueOption", "UseMin"}};
    for (const auto &[name, value] : fos)
        line(o, 10, el(name, value));
    line(o, 8, "</FOSContours>");
    line(o, 8, "<TransientContours>");
    line(o, 10, el("Name", "Pore-Water Pressure"));
    line(o, 10, el("ContourType", "PoreWaterPressure"));
    line(o, 8, "</TransientContours>");
    line(o, 6, "</ResultSet>");
    line(o, 4, "</ResultSets>");
    line(o, 2, "</Contour>");

    // A span below 1 counts as 1, so the margins stay above zero even when all points lie on one
    // horizontal or vertical line.
    const double w = std::max(s.xMax - s.xMin, 1.0);
    const double h = std::max(s.yMax - s.yMin, 1.0);
    const double scale = pageScale(w, h);
    // The section starts a tenth of its width from the left and 0.15 of its height from the
    // bottom. As the scale covers 1.25 w and 1.6 h, at least 0.15 w remains on the right and 0.45
    // h above. With w = 100, h = 20 and both minima 0, the scale is 500, left is -10 and right is
    // about 129.2.
    const double left = s.xMin - 0.1 * w;
    const double bottom = s.yMin - 0.15 * h;
    const double right = left + scale * (kPageWidthIn * 0.0254);
    const double top = bottom + scale * (kPageHeightIn * 0.0254);
    line(o, 2, "<Coordinates>");
    line(o, 4,
         "<EngCoords" + attr("HorzScale", num(scale)) + attr("VertScale", num(scale)) + attr("XPageLeft", num(left)) +
             attr("YPageBottom", num(bottom)) + attr("XPageRight", num(right)) + attr("YPageTop", num(top)) +
             attr("XPageOrg", num(-left)) + attr("YPageOrg", num(-bottom)) + attr("MaxSnapDist", "20") +
             attr("Units", "m") + attr("TimeUnits", "Seconds") + attr("ForceUnits", "kN") + attr("TempUnits", "C") +
             attr("MassUnits", "g") + attr("EnergyUnits", "J") + attr("LatentHeat", "334000000") + " />");
    line(o, 4,
         "<PageCoords" + attr("Units", "in") + attr("PageWidth", "10.96409448818898") +
             attr("PageHeight", "8.508503937007873") + attr("PageXOrg", "0.984251968503937") +
             attr("PageYOrg", "0.5196850393700789") + attr("AutoFitPage", "true") + " />");
    line(o, 2, "</Coordinates>");

    line(o, 2, "<GeometryItems>");
    line(o, 4, "<Points" + attr("Len", std::to_string(s.points.size())) + ">");
    for (std::size_t i = 0; i < s.points.size(); ++i)
        line(o, 6,
             "<Point" + attr("ID", std::to_string(i + 1)) + attr("X", num(s.points[i].x)) +
                 attr("Y", num(s.points[i].y)) + " />");
    line(o, 4, "</Points>");
    // The edges are gathered before anything is written because their count goes into the opening
    // tag. The set stores each edge with the smaller id first, so 4 to 7 in one region and 7 to 4
    // in its neighbour make one line, which keeps the direction met first.
    std::vector<std::pair<int, int>> lines;
    std::set<std::pair<int, int>> seen;
    for (const SharedRegion &r : s.regions) {
        for (std::size_t i = 0; i < r.pointIds.size(); ++i) {
            const int a = r.pointIds[i];
            // The remainder joins the last point back to the first, so three ids give three edges.
            // An empty region never enters the loop, so there is no division by zero.
            const int b = r.pointIds[(i + 1) % r.pointIds.size()];
            if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second)
                continue;
            lines.emplace_back(a, b);
        }
    }
    line(o, 4, "<Lines" + attr("Len", std::to_string(lines.size())) + ">");
    for (std::size_t k = 0; k < lines.size(); ++k) {
        line(o, 6, "<Lines>");
        line(o, 8, el("ID", std::to_string(k + 1)));
        line(o, 8, el("PointID1", joinNumbers(s, {lines[k].first})));
        line(o, 8, el("PointID2", joinNumbers(s, {lines[k].second})));
        line(o, 6, "</Lines>");
    }
    line(o, 4, "</Lines>");
    line(o, 4, "<Regions" + attr("Len", std::to_string(s.regions.size())) + ">");
    for (std::size_t k = 0; k < s.regions.size(); ++k) {
        line(o, 6, "<Region>");
        line(o, 8, el("ID", std::to_string(k + 1)));
        line(o, 8, el("PointIDs", joinNumbers(s, s.regions[k].pointIds)));
        line(o, 6, "</Region>");
    }
    line(o, 4, "</Regions>");
    line(o, 2, "</GeometryItems>");

    line(o, 2, "<Materials" + attr("Len", std::to_string(s.materials.size())) + ">");
    for (const MaterialOut &m : s.materials) {
        line(o, 4, "<Material>");
        line(o, 6, el("ID", std::to_string(s.materialPosition(m.id))));
        line(o, 6, el("Color", m.color));
        line(o, 6, el("Name", esc(m.name)));
        line(o, 6, el("SlopeModel", "MohrCoulomb"));
        line(o, 6, "<StressStrain>");
        line(o, 8, el("UnitWeight", num(m.unitWeight)));
        // A zero strength value is left out instead of being written as 0: cohesion 0 with a
        // friction angle of 30 gives only PhiPrime.
        if (m.cohesion != 0)
            line(o, 8, el("CohesionPrime", num(m.cohesion)));
        if (m.phi != 0)
            line(o, 8, el("PhiPrime", num(m.phi)));
        line(o, 6, "</StressStrain>");
        line(o, 4, "</Material>");
    }
    line(o, 2, "</Materials>");

    line(o, 2, "<SketchItems>");
    line(o, 4,
         "<AxisOptions" + attr("ShowLeftAxis", "true") + attr("ShowRightAxis", "false") + attr("ShowTopAxis", "false") +
             attr("ShowBottomAxis", "true") + attr("ShowLabels", "true") + " />");
    line(o, 4, "<AxisScales" + attr("Left", "8") + attr("Top", "0") + attr("Right", "8") + attr("Bottom", "0") + " />");
    line(o, 2, "</SketchItems>");

    line(o, 2, "<SlopeItems" + attr("Len", n) + ">");
    for (std::size_t k = 0; k < s.analyses.size(); ++k) {
        line(o, 4, "<SlopeItem>");
        line(o, 6, el("AnalysisID", std::to_string(k + 1)));
        line(o, 6, "<Entry>");
        o += s.analyses[k].slope;
        line(o, 6, "</Entry>");
        line(o, 4, "</SlopeItem>");
    }
    line(o, 2, "</SlopeItems>");

    const std::string firstName = esc(s.analyses.front().name);
    line(o, 2, "<View>");
    line(o, 4, R"(<PreferencesTable Len="2">)");
    // The table holds the define set and then the result set, matching its Len of 2; the define
    // set is then written once more directly under View.
    preferences(o, false, 6);
    preferences(o, true, 6);
    line(o, 4, "</PreferencesTable>");
    preferences(o, false, 4);
    line(o, 4, "<Window>");
    line(o, 6, "<Base" + attr("X", "409") + attr("Y", "-1966") + " />");
    line(o, 6, el("Zoom", "0.91"));
    line(o, 4, "</Window>");
    line(o, 4, "<Font>");
    line(o, 6, "<FontInfo" + attr("FaceName", "Arial") + " />");
    line(o, 6, el("NodeNumberSize", "6"));
    line(o, 6, el("ElementNumberSize", "6"));
    line(o, 6, el("AxisSize", "10"));
    line(o, 6, el("FactorOfSafetySize", "36"));
    line(o, 6, el("PointNumberSize", "10"));
    line(o, 6, el("RegionNumberSize", "12"));
    line(o, 4, "</Font>");
    line(o, 4, "<GlobalUserOptions" + attr("PondingColor", "RGB=(200,240,255)") + " />");
    line(o, 4, "<Legends>");
    for (const char *legend : {"ContourLegendDef", "FOSContourLegendDef", "MaterialLegendDef"}) {
        line(o, 6, std::string("<") + legend + ">");
        line(o, 8, el("FontSize", "10"));
        line(o, 8, el("TitleFontSize", "10"));
        line(o, 6, std::string("</") + legend + ">");
    }
    line(o, 4, "</Legends>");
    line(o, 4, "<ContourTime" + attr("Analysis", firstName) + attr("Step", "1") + attr("ElapsedTime", "0") + " />");
    line(o, 4, el("AnalysisLastViewed", firstName));
    line(o, 4, el("ViewMode", "Define"));
    line(o, 2, "</View>");
    line(o, 0, "</GSIData>");

    // Line ends become CRLF in one pass at the end, so everything above has to use a bare newline;
    // a fragment that already had CRLF would end up with two carriage returns. The reserve allows
    // for one line per 20 characters, and the string simply grows if there are more.
    std::string crlf;
    crlf.reserve(o.size() + o.size() / 20);
    for (char ch : o) {
        if (ch == '\n')
            crlf += '\r';
        crlf += ch;
    }
    return crlf;
}

} // namespace

} // namespace tarvelo::gszexport

namespace tarvelo {

// Every case is parsed before any is written, so an exception from parsing ends the export with
// nothing half done. The parsed list runs parallel to cases, and the same index is used for both.
GszExportResult gszExportXml(const std::vector<GszExportCase> &cases, const std::array<std::string, 2> &dateTime) {
    using namespace gszexport;
    if (cases.empty())
        throw std::runtime_error("There is no case to export.");
    std::vector<Json> parsed;
    parsed.reserve(cases.size());
    for (const GszExportCase &c : cases)
        parsed.push_back(Json::parse(c.projectJson));

    ExportState s;
    // All cases share this section, so a bad number in it ends the whole export, while a bad
    // number inside a case costs only that case.
    try {
        readSection(s, parsed.front());
    } catch (const GszExportBadNumber &bad) {
        throw std::runtime_error(std::string("The section cannot be exported: its ") + bad.what() + ".");
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A case with a number that is none is refused whole: what its writing added so far to the
        // shared materials and notes is taken back first.
        const std::vector<MaterialOut> materials = s.materials;
        // If the next id is 8 and a case adds materials 8 and 9 before failing, going back to 8
        // lets the next case use those ids without a gap.
        const int nextMaterialId = s.nextMaterialId;
        const Notes notes = s.notes;
        CaseWriter writer(s, cases[i], parsed[i]);
        try {
            writer.write();
        } catch (const GszExportBadNumber &bad) {
            // The state is restored before refuse() is called, so whatever that call records in
            // the shared state is not wiped out again. Only a bad number is handled this way; any
            // other exception leaves the function.
            s.materials = materials;
            s.nextMaterialId = nextMaterialId;
            s.notes = notes;
            writer.refuse(std::string("its ") + bad.what());
        }
    }
    // The notes travel inside the exception, since no result is returned that could carry the
    // reasons to the caller.
    if (s.analyses.empty())
        throw GszExportFailure("No case could be written (see the notes).", std::move(s.notes.list));
    s.result.xml = document(s, dateTime);
    s.result.notes = std::move(s.notes.list);
    // The result is a member of a local object, so it would be copied without the explicit move.
    return std::move(s.result);
}

} // namespace tarvelo
