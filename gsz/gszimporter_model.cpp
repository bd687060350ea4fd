// The GeoStudio 2012 model as the file states it: points, regions, materials, analyses with their
// region materials, and each analysis's slope item. Lenient by design: what is missing takes its
// default, and what cannot be carried over becomes a note.
#include "gsz/GszImporter.h"

#include "engine/coordinate_limit.h"
#include "engine/format.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace tarvelo {
namespace {

// Everything below reads numbers through these two, never through the C locale: the window layer
// takes LC_NUMERIC from the desktop, where strtod would read "2.5" as 2.
bool leadingSign(const std::string &t, std::size_t &i, bool &negative) {
    negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
        // A second sign reads as no number at all.
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            return false;
    }
    return true;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string quoted(const std::string &s) {
    return "\"" + s + "\"";
}

[[noreturn]] void tooLarge(const std::string &found, const std::string &most) {
    throw std::runtime_error("This file has " + found + "; Tarvelo reads GeoStudio models of at most " + most +
                             ", far more than a slope model holds, and refuses a larger one before building it.");
}

} // namespace

double toDouble(const std::string &text, double fallback) {
    const std::string t = trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (t.empty() || !leadingSign(t, i, negative))
        return fallback;
    const char *first = t.data() + i;
    const char *last = t.data() + t.size();
    auto format = std::chars_format::general;
    // The hexadecimal form 0x1.8p1 counts, as it does for strtod; "0x" without a digit reads as 0.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
        (isHexDigit(first[2]) || (first[2] == '.' && last - first > 3 && isHexDigit(first[3])))) {
        first += 2;
        format = std::chars_format::hex;
    }
    double value = 0;
    const auto result = std::from_chars(first, last, value, format);
    if (result.ec != std::errc() || !std::isfinite(value))
        return fallback;
    return negative ? -value : value;
}

double toDouble(const std::string &text) {
    return toDouble(text, 0.0);
}

int toInt(const std::string &text, int fallback) {
    const std::string t = trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (t.empty() || !leadingSign(t, i, negative))
        return fallback;
    // The sign is put back in front of the digits so that the most negative value reads too.
    const std::string digits = (negative ? "-" : "") + t.substr(i);
    int value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (result.ec != std::errc())
        return fallback;
    return value;
}

const GszMaterial *GszModel::material(int id) const {
    for (const GszMaterial &m : materials)
        if (m.id == id)
            return &m;
    return nullptr;
}

namespace {

int intAttr(const GszXmlNode &n, const char *key) {
    return toInt(n.attr(key, ""), 0);
}
double numAttr(const GszXmlNode &n, const char *key) {
    return toDouble(n.attr(key, ""));
}
int intText(const GszXmlNode &n, const char *name) {
    return toInt(n.childText(name, ""), 0);
}
double numText(const GszXmlNode &n, const char *name) {
    return toDouble(n.childText(name, ""));
}
bool hasAttr(const GszXmlNode &n, const char *key) {
    return n.attrs.count(key) != 0;
}

// The largest coordinate a point may have, as a typed one: beyond it the section's arithmetic loses
// the centimetres a slope is drawn in, and an infinite or unreadable one would move the point.
constexpr double kMaxCoordinate = slope_stability::kCoordinateLimit;

// A text of the file as a sentence quotes it: control bytes, which would end or garble the sentence,
// become '?', and a long text is cut.
std::string shown(const std::string &text) {
    std::string out;
    for (const char c : text.substr(0, 40))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return text.size() > 40 ? out + "..." : out;
}

// A point's coordinate: absent or empty is 0 (GeoStudio leaves out a zero); anything that is not a
// finite number within the limit refuses the file, naming the point.
double coordinate(const GszXmlNode &p, const char *axis, const std::string &point) {
    const std::string raw = p.attr(axis, "");
    const std::string text = trim(raw);
    if (text.empty())
        return 0;
    std::size_t i = 0;
    bool negative = false;
    double value = 0;
    bool read = leadingSign(text, i, negative);
    if (read) {
        const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
        read = r.ec == std::errc() && r.ptr != text.data() + i;
    }
    if (!read || !std::isfinite(value) || std::abs(value) > kMaxCoordinate)
        throw std::runtime_error("This file is not imported: " + point + " has " + axis + " = \"" + shown(raw) +
                                 "\", and a coordinate must be a number within ±10000000 m, so the point cannot "
                                 "be placed where the file puts it.");
    return negative ? -value : value;
}

// The point numbers of a line: the texts of its DataPoints/DataPoint children, unreadable ones as 0.
std::vector<int> pointRefs(const GszXmlNode *line) {
    std::vector<int> numbers;
    if (!line)
        return numbers;
    const GszXmlNode *dataPoints = line->child("DataPoints");
    if (!dataPoints)
        return numbers;
    for (const GszXmlNode *p : dataPoints->all("DataPoint"))
        numbers.push_back(toInt(p->text, 0));
    return numbers;
}

constexpr const char *kHandled[] = {"DataPoints",        "TensionCrack",     "SlipSurfaceGrid",
                                    "SlipSurfaceRadius", "SlipSurfaceLimit", "PiezometricLines",
                                    "PressureLines",     "Seismic",          "Reinforcements",
                                    "MaterialUsesPiezs", "LineLoadPoints",   "FullySpecifiedSlipSurfaces",
                                    "SlipSurfaceAxis",   "SlipSurfaceBlock", "SlipEntryExit"};

bool handled(const std::string &name) {
    for (const char *h : kHandled)
        if (name == h)
            return true;
    return false;
}

void readBlockGrid(const GszXmlNode &g, GszBlockGrid &grid) {
    grid.present = true;
    grid.pointUL = intAttr(g, "PointUL");
    grid.pointLL = intAttr(g, "PointLL");
    grid.pointLR = intAttr(g, "PointLR");
    grid.numXInc = intAttr(g, "NumXInc");
    grid.numYInc = intAttr(g, "NumYInc");
    grid.hasAngle1 = hasAttr(g, "Angle1");
    grid.hasAngle2 = hasAttr(g, "Angle2");
    grid.hasNumAngleDiv = hasAttr(g, "NumAngleDiv");
    if (grid.hasAngle1)
        grid.angle1 = numAttr(g, "Angle1");
    if (grid.hasAngle2)
        grid.angle2 = numAttr(g, "Angle2");
    if (grid.hasNumAngleDiv)
        grid.numAngleDiv = intAttr(g, "NumAngleDiv");
}

GszReinforcement readReinforcement(const GszXmlNode &r) {
    GszReinforcement out;
    out.id = intAttr(r, "ID");
    out.pointNum1 = intAttr(r, "PointNum1");
    out.pointNum2 = intAttr(r, "PointNum2");
    out.type = r.attr("Type", "");
    out.loadDistribution = r.attr("LoadDistribution", "");
    out.bondDiameter = numAttr(r, "BondDiameter");
    out.bondSkinFriction = numAttr(r, "BondSkinFriction");
    out.bondLength = numAttr(r, "BondLength");
    out.reinfCapacity = numAttr(r, "ReinfCapacity");
    out.shearCapacity = numAttr(r, "ShearCapacity");
    out.spacing = toDouble(r.attr("Spacing", ""), 1.0);
    if (out.spacing <= 0)
        out.spacing = 1;
    out.interfaceFactor = toDouble(r.attr("InterfaceFactor", ""), 1.0);
    out.shearFofS = toDouble(r.attr("ShearFofS", ""), 1.0);
    if (hasAttr(r, "FofSDependent")) {
        out.hasFofSDependent = true;
        out.fofSDependent = trim(r.attr("FofSDependent", "")) == "true";
    }
    if (hasAttr(r, "ForceOrientation")) {
        out.hasForceOrientation = true;
        out.forceOrientation = numAttr(r, "ForceOrientation");
    }
    return out;
}

void readSlopeItem(const GszXmlNode &item, std::map<int, GszAnalysis> &analyses, std::vector<std::string> &notes) {
    const auto found = analyses.find(intText(item, "AnalysisID"));
    if (found == analyses.end())
        return;
    const GszXmlNode *entry = item.child("Entry");
    if (!entry)
        return;
    GszAnalysis &a = found->second;
    const std::string who = "analysis " + quoted(a.name);

    if (const GszXmlNode *e = entry->child("DataPoints")) {
        for (const GszXmlNode *p : e->all("DataPoint")) {
            if (!hasAttr(*p, "Number"))
                continue;
            GszPoint point;
            point.id = intAttr(*p, "Number");
            const std::string name = "point " + shown(p->attr("Number", "")) + " of " + shown(who);
            point.x = coordinate(*p, "X", name);
            point.y = coordinate(*p, "Y", name);
            a.points[point.id] = point;
        }
    }
    if (const GszXmlNode *e = entry->child("PiezometricLines")) {
        for (const GszXmlNode *line : e->all("PiezometricLine"))
            a.piezometricLines.push_back(GszWaterLine{intText(*line, "ID"), pointRefs(line)});
    }
    if (const GszXmlNode *e = entry->child("PressureLines")) {
        for (const GszXmlNode *line : e->all("PressureLine"))
            a.pressureLines.push_back(GszSurcharge{intText(*line, "ID"), pointRefs(line), numText(*line, "Pressure")});
    }
    if (const GszXmlNode *e = entry->child("LineLoadPoints")) {
        for (const GszXmlNode *p : e->all("LineLoadPoint")) {
            GszLineLoad load;
            load.pointId = intText(*p, "ID");
            if (const GszXmlNode *l = p->child("LineLoad")) {
                load.magnitude = numAttr(*l, "Value");
                load.direction = toDouble(l->attr("Direction", ""), 90.0);
            }
            a.lineLoads.push_back(load);
        }
    }
    if (const GszXmlNode *e = entry->child("SlipSurfaceGrid")) {
        a.hasGrid = true;
        a.gridUL = intAttr(*e, "PointUL");
        a.gridLL = intAttr(*e, "PointLL");
        a.gridLR = intAttr(*e, "PointLR");
        a.gridNumXInc = intAttr(*e, "NumXInc");
        a.gridNumYInc = intAttr(*e, "NumYInc");
    }
    if (const GszXmlNode *e = entry->child("SlipSurfaceBlock")) {
        if (const GszXmlNode *g = e->child("LeftGrid"))
            readBlockGrid(*g, a.blockLeft);
        if (const GszXmlNode *g = e->child("RightGrid"))
            readBlockGrid(*g, a.blockRight);
    }
    if (const GszXmlNode *e = entry->child("SlipSurfaceRadius")) {
        a.hasRadius = true;
        a.radiusUL = intAttr(*e, "PointUL");
        a.radiusUR = intAttr(*e, "PointUR");
        a.radiusLL = intAttr(*e, "PointLL");
        a.radiusLR = intAttr(*e, "PointLR");
        a.radiusNumInc = intAttr(*e, "NumInc");
    }
    if (const GszXmlNode *e = entry->child("SlipEntryExit")) {
        struct Corner {
            const char *name;
            double *x;
            double *y;
        };
        const Corner corners[] = {{"LeftSideLeftPt", &a.leftSideLeftX, &a.leftSideLeftY},
                                  {"LeftSideRightPt", &a.leftSideRightX, &a.leftSideRightY},
                                  {"RightSideLeftPt", &a.rightSideLeftX, &a.rightSideLeftY},
                                  {"RightSideRightPt", &a.rightSideRightX, &a.rightSideRightY}};
        int read = 0;
        for (const Corner &c : corners) {
            const GszXmlNode *p = e->child(c.name);
            if (!p)
                break;
            *c.x = numAttr(*p, "X");
            *c.y = numAttr(*p, "Y");
            ++read;
        }
        a.hasEntryExit = read == 4;
        a.radiusInc = intText(*e, "RadiusInc");
        if (e->child("LeftInc"))
            a.leftInc = intText(*e, "LeftInc");
        if (e->child("RightInc"))
            a.rightInc = intText(*e, "RightInc");
    }
    if (const GszXmlNode *e = entry->child("SlipSurfaceLimit")) {
        if (hasAttr(*e, "XLeft")) {
            a.hasLimitLeft = true;
            a.limitXLeft = numAttr(*e, "XLeft");
            a.limitYLeft = numAttr(*e, "YLeft");
        }
        if (hasAttr(*e, "XRight")) {
            a.hasLimitRight = true;
            a.limitXRight = numAttr(*e, "XRight");
            a.limitYRight = numAttr(*e, "YRight");
        }
    }

    const std::string &option = a.slipSurfaceOption;
    const bool searchRead = option.empty() || option == "GridAndRadius" ||
                            (option == "EntryAndExit" && a.hasEntryExit) ||
                            (option == "FullySpecified" && entry->child("FullySpecifiedSlipSurfaces")) ||
                            (option == "Block" && entry->child("SlipSurfaceBlock"));
    if (!searchRead)
        notes.push_back(who + " searches with " + option +
                        ", which is not imported; only Grid and Radius, Entry and Exit, Block and Fully Specified are");

    if (const GszXmlNode *e = entry->child("MaterialUsesPiezs")) {
        for (const GszXmlNode *m : e->all("MaterialUsesPiez"))
            a.materialPiezometricLine[intAttr(*m, "ID")] = intAttr(*m, "UsesID");
    }
    if (const GszXmlNode *e = entry->child("TensionCrack")) {
        a.tensionOption = e->childText("TensionOption", "");
        a.crackLine = pointRefs(e);
        a.pctFilledWithWater = numText(*e, "PctFilledWithWater");
        if (!a.tensionOption.empty() && a.tensionOption != "Line" && a.tensionOption != "None")
            notes.push_back(who + " uses tension crack option " + quoted(a.tensionOption) +
                            ", which is not supported; the crack is not imported");
    }
    if (const GszXmlNode *e = entry->child("FullySpecifiedSlipSurfaces")) {
        const std::vector<const GszXmlNode *> surfaces = e->all("FullySpecifiedSlipSurface");
        if (!surfaces.empty())
            a.fullySpecifiedSurface = pointRefs(surfaces.front());
        if (surfaces.size() > 1)
            notes.push_back(who + " lists " + std::to_string(surfaces.size()) +
                            " fully specified slip surfaces; only the first is imported");
    }
    if (const GszXmlNode *e = entry->child("SlipSurfaceAxis"))
        a.axisPointId = intAttr(*e, "ID");
    if (const GszXmlNode *e = entry->child("Seismic")) {
        a.seismicHorizontal = numAttr(*e, "Horizontal");
        a.seismicVertical = numAttr(*e, "Vertical");
    }
    if (const GszXmlNode *e = entry->child("Reinforcements")) {
        for (const GszXmlNode *r : e->all("Reinforcement"))
            if (!r->attrs.empty())
                a.reinforcements.push_back(readReinforcement(*r));
    }

    for (const GszXmlNode &c : entry->children) {
        if (handled(c.name) || c.children.empty())
            continue;
        notes.push_back(who + " has <" + c.name + "> (" + std::to_string(c.children.size()) +
                        " item(s)), which this reader does not import");
    }
}

void readMaterial(const GszXmlNode &m, GszModel &model) {
    GszMaterial mat;
    mat.id = intText(m, "ID");
    mat.name = m.childText("Name", "");
    mat.slopeModel = m.childText("SlopeModel", "");
    const std::string who = "material " + quoted(mat.name);
    const GszXmlNode *strength = m.child("StressStrain");
    if (!strength) {
        if (mat.slopeModel != "Bedrock")
            model.notes.push_back(who + " has no strength parameters");
    } else {
        mat.unitWeight = numText(*strength, "UnitWeight");
        if (mat.slopeModel == "MohrCoulomb") {
            mat.cohesion = numText(*strength, "CohesionPrime");
            mat.phi = numText(*strength, "PhiPrime");
            mat.strengthSupported = true;
        } else if (mat.slopeModel == "UndrainedPhiZero") {
            mat.cohesion = numText(*strength, strength->child("Cohesion") ? "Cohesion" : "CohesionPrime");
            mat.phi = 0;
            mat.strengthSupported = true;
        } else {
            mat.cohesion = numText(*strength, "CohesionPrime");
            mat.phi = numText(*strength, "PhiPrime");
            mat.strengthSupported = false;
            model.notes.push_back(who + " uses the " + mat.slopeModel +
                                  " model, which is not supported; imported as Mohr-Coulomb with c=" +
                                  slope_stability::format_f(mat.cohesion) + ", phi=" +
                                  slope_stability::format_f(mat.phi) + ", which will NOT reproduce GeoStudio's result");
        }
    }
    if (mat.slopeModel == "Bedrock") {
        mat.strengthSupported = false;
        model.notes.push_back(who +
                              " is Bedrock (impenetrable); slip surfaces are NOT blocked from entering it on import");
    }
    model.materials.push_back(std::move(mat));
}

GszAnalysis readAnalysis(const GszXmlNode &n, std::vector<std::string> &notes) {
    GszAnalysis a;
    a.id = intText(n, "ID");
    a.name = n.childText("Name", "");
    a.kind = n.childText("Kind", "");
    a.method = n.childText("Method", "");
    a.slipSurfaceOption = n.childText("SlipSurfaceOption", "");
    a.slopePwpCondSource = n.childText("SlopePWPCondSource", "");
    a.lambdaSearchMethod = n.childText("LambdaSearchMethod", "");
    a.rightToLeft = n.childText("SlipDirection", "") == "RightToLeft";
    if (const GszXmlNode *convergence = n.child("Convergence")) {
        if (const GszXmlNode *depth = convergence->child("MinSlipSurfaceDepth")) {
            a.hasMinSlipSurfaceDepth = true;
            a.minSlipSurfaceDepth = toDouble(depth->text, 0.1);
        }
    }
    const std::string optimize = n.childText("OptimizeCriticalLocation", "");
    a.optimize = optimize == "true" || optimize == "True" || optimize == "1";
    if (!a.kind.empty() && a.kind != "SLOPE/W")
        notes.push_back("analysis " + quoted(a.name) + " is a " + a.kind + " analysis, not SLOPE/W; skipped");
    return a;
}

// The reading of the 2012 layout.
GszModel readVersion8(const GszXmlNode &root) {
    GszModel model;

    // The numbers are taken as stored and the project works in m and kN: a file in other units
    // would import wrong by a factor without a word.
    if (const GszXmlNode *coords = root.find("Coordinates/EngCoords")) {
        const std::string units = coords->attr("Units", coords->childText("Units", ""));
        const std::string forces = coords->attr("ForceUnits", coords->childText("ForceUnits", ""));
        const bool feet = (units == "ft" || units.empty()) && (forces == "lbf" || forces.empty()) &&
                          !(units.empty() && forces.empty());
        if (feet || coords->attr("UnitSystem", "") == "Imperial")
            throw std::runtime_error(kGszImperialRefusal);
        if ((!units.empty() && units != "m") || (!forces.empty() && forces != "kN"))
            throw std::runtime_error("This file is in " + (units.empty() ? std::string("m") : units) + " and " +
                                     (forces.empty() ? std::string("kN") : forces) +
                                     "; Tarvelo reads GeoStudio files in m and kN.");
    }

    if (root.name != "GSIData")
        model.notes.push_back("the XML root is <" + root.name + ">, not <GSIData>; reading it anyway");

    if (const GszXmlNode *points = root.find("GeometryItems/Points")) {
        const std::vector<const GszXmlNode *> list = points->all("Point");
        if (list.size() > kGszMaxPoints)
            tooLarge(std::to_string(list.size()) + " points", std::to_string(kGszMaxPoints) + " points");
        for (const GszXmlNode *p : list) {
            const std::string name = "point " + shown(p->attr("ID", ""));
            model.points.push_back(GszPoint{intAttr(*p, "ID"), coordinate(*p, "X", name), coordinate(*p, "Y", name)});
        }
    }
    std::size_t corners = 0;
    if (const GszXmlNode *regions = root.find("GeometryItems/Regions")) {
        for (const GszXmlNode *r : regions->all("Region")) {
            GszRegion region;
            region.id = intText(*r, "ID");
            const std::string ids = r->childText("PointIDs", "");
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = ids.find(',', start);
                const std::string piece =
                    trim(ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (!piece.empty()) {
                    // One region's list is text of one element, which the element cap does not bound.
                    if (++corners > kGszMaxRegionCorners)
                        tooLarge("more than " + std::to_string(kGszMaxRegionCorners) + " region corners",
                                 std::to_string(kGszMaxRegionCorners) + " region corners");
                    region.pointIds.push_back(toInt(piece, 0));
                }
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            model.regions.push_back(std::move(region));
        }
    }
    if (const GszXmlNode *materials = root.child("Materials")) {
        for (const GszXmlNode *m : materials->all("Material"))
            readMaterial(*m, model);
    }

    std::map<int, GszAnalysis> analyses;
    if (const GszXmlNode *list = root.child("Analyses")) {
        const std::vector<const GszXmlNode *> all = list->all("Analysis");
        if (all.size() > kGszMaxAnalyses)
            tooLarge(std::to_string(all.size()) + " analyses", std::to_string(kGszMaxAnalyses) + " analyses");
        std::size_t slope = 0;
        for (const GszXmlNode *n : all) {
            const std::string kind = n->childText("Kind", "");
            slope += kind.empty() || kind == "SLOPE/W";
        }
        // Each SLOPE/W analysis becomes a case that holds the whole geometry.
        const std::size_t geometry = model.points.size() + corners;
        if (geometry != 0 && slope > kGszMaxCaseGeometry / geometry)
            tooLarge(std::to_string(slope) + " SLOPE/W analyses over " + std::to_string(geometry) +
                         " points and region corners",
                     std::to_string(kGszMaxCaseGeometry) + " points and region corners over all its analyses");
        for (const GszXmlNode *n : all) {
            GszAnalysis a = readAnalysis(*n, model.notes);
            const int id = a.id;
            analyses[id] = std::move(a);
        }
    }
    if (const GszXmlNode *contexts = root.child("Contexts")) {
        for (const GszXmlNode *c : contexts->all("Context")) {
            const auto found = analyses.find(intText(*c, "AnalysisID"));
            if (found == analyses.end())
                continue;
            if (const GszXmlNode *uses = c->child("RegionUsesMaterials"))
                for (const GszXmlNode *u : uses->all("RegionUsesMaterial"))
                    found->second.regionMaterial[intAttr(*u, "ID")] = intAttr(*u, "UsesID");
        }
    }
    if (const GszXmlNode *items = root.child("SlopeItems")) {
        for (const GszXmlNode *item : items->all("SlopeItem"))
            readSlopeItem(*item, analyses, model.notes);
    }
    for (auto &entry : analyses)
        model.analyses.push_back(std::move(entry.second));
    return model;
}

} // namespace

GszModel gszModelFromXml(const GszXmlNode &root) {
    const std::string version = root.attr("Version", "");
    const double v = toDouble(version, 0.0);
    if (v < 9)
        return readVersion8(root);
    if ((v >= 9 && v < 10) || (v >= 11 && v < 12)) {
        std::vector<std::string> conversionNotes;
        // The converted tree carries no version and is read as a 2012 tree.
        GszModel model = readVersion8(gszConvertToVersion8(root, conversionNotes));
        model.notes.insert(model.notes.begin(), conversionNotes.begin(), conversionNotes.end());
        return model;
    }
    throw std::runtime_error("This file was saved by a GeoStudio newer than 2012 (file version " + version +
                             "). Tarvelo reads GeoStudio 2012 (8.x), 2018 (9.x) and 2023 (11.x) files.");
}

} // namespace tarvelo
