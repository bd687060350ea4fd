// The GeoStudio 2012 model as the file states it: points, regions, materials, analyses with their
// region materials, and each analysis's slope item. What is missing takes its default and what
// cannot be carried over becomes a note, but a number the file gives is taken whole or not at all:
// one that is no number leaves out the material or analysis it belongs to, or refuses the file
// when the whole file depends on it.
#include "gsz/GszImporter.h"

#include "engine/coordinate_limit.h"
#include "engine/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace tarvelo {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string quoted(const std::string &s) {
    return "\"" + s + "\"";
}

// A text of the file as a sentence quotes it: control bytes, which would end or garble the sentence,
// become '?', and a long text is cut.
std::string shown(const std::string &text) {
    std::string out;
    for (const char c : text.substr(0, 40))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return text.size() > 40 ? out + "..." : out;
}

[[noreturn]] void tooLarge(const std::string &found, const std::string &most) {
    throw std::runtime_error("This file has " + found + "; Tarvelo reads GeoStudio models of at most " + most +
                             ", far more than a slope model holds, and refuses a larger one before building it.");
}

} // namespace

// Read through from_chars, never through the C locale: the window layer takes LC_NUMERIC from the
// desktop, where strtod would read "2.5" as 2.
std::optional<double> gszNumber(const std::string &text) {
    const std::string t = trim(text);
    const char *first = t.data();
    const char *last = first + t.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // from_chars takes no sign of its own here, and would take "inf" and "nan" as numbers.
    if (first == last || !(isDigit(*first) || *first == '.'))
        return std::nullopt;
    double value = 0;
    const auto read = std::from_chars(first, last, value);
    if (read.ec != std::errc() || read.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<int> gszWholeNumber(const std::string &text) {
    const std::string t = trim(text);
    if (t.empty())
        return std::nullopt;
    // One sign before the digits; from_chars takes a minus sign but no plus.
    const char *first = t.data() + (t.front() == '+' ? 1 : 0);
    const char *last = t.data() + t.size();
    const char *digits = t.data() + (t.front() == '+' || t.front() == '-' ? 1 : 0);
    if (digits == last || !isDigit(*digits))
        return std::nullopt;
    int value = 0;
    const auto read = std::from_chars(first, last, value, 10);
    if (read.ec != std::errc() || read.ptr != last)
        return std::nullopt;
    return value;
}

std::string gszNotANumber(const std::string &what, const std::string &text) {
    return what + " is " + quoted(shown(text)) + ", not a finite number";
}

std::string gszNotAWholeNumber(const std::string &what, const std::string &text) {
    return what + " is " + quoted(shown(text)) + ", not a whole number";
}

namespace {

// The words of a field's name as GeoStudio writes it ("UnitWeightAboveWT": Unit, Weight, Above, WT;
// "PhiB": Phi, B).
std::vector<std::string> camelWords(const std::string &name) {
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!upper(c) && !lower(c) && !isDigit(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            continue;
        }
        if (upper(c) && !word.empty() && (!upper(word.back()) || (i + 1 < name.size() && lower(name[i + 1])))) {
            words.push_back(word);
            word.clear();
        }
        word += c;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The limit-equilibrium quantity a field's name says it holds (a suction angle, a pore-pressure
// parameter, a unit weight, a strength), or null for the rest: the finite-element moduli, ratios
// and settings.
const char *quantityOf(const std::string &name) {
    const std::vector<std::string> words = camelWords(name);
    const auto has = [&words](const char *w) { return std::find(words.begin(), words.end(), w) != words.end(); };
    if (has("Suction") || has("Phib") || (has("Phi") && has("B")))
        return "a suction angle";
    if (has("Ru") || has("Bbar") || (has("B") && has("Bar")) || has("Pore") || has("PWP") || has("Pwp"))
        return "a pore-pressure parameter";
    if (has("Weight") || has("Wt"))
        return "a unit weight";
    if (has("Cohesion") || has("Phi") || has("Strength") || has("Tensile") || has("Friction") || has("Su"))
        return "a strength";
    return nullptr;
}

// The strengths of the other models that GeoStudio keeps beside a material's own and its own
// model does not use (with no angle of friction, an undrained soil uses no PhiPrime either).
bool isOtherStrength(const std::string &name) {
    static const char *const kOthers[] = {"Cohesion",
                                          "CohesionPrime",
                                          "PhiPrime",
                                          "BilinearPhi1",
                                          "BilinearPhi2",
                                          "BilinearNormal",
                                          "CHorz",
                                          "CVert",
                                          "PhiHorz",
                                          "PhiVert",
                                          "StrengthFnNum",
                                          "IntactRockParam",
                                          "GeologicalStrengthIndex",
                                          "DisturbanceFactor"};
    return std::find(std::begin(kOthers), std::end(kOthers), name) != std::end(kOthers);
}

} // namespace

GszStrengthFields gszStrengthFields(const std::string &slopeModel, const GszXmlNode &stressStrain) {
    GszStrengthFields out;
    const bool undrained = slopeModel == "UndrainedPhiZero";
    if (!undrained && slopeModel != "MohrCoulomb") {
        // Another model is imported as Mohr-Coulomb with a note of its own that it is not reproduced;
        // its strengths are named there.
        for (const GszXmlNode &c : stressStrain.children)
            if (c.name != "UnitWeight" && !quantityOf(c.name) && !isOtherStrength(c.name))
                out.notRead.push_back(c.name);
        return out;
    }
    const auto valued = [](const GszXmlNode *c) {
        return c && !c->text.empty() && !(c->attr("Missing", "") == "true");
    };
    // The fields read, as the reader takes them: an undrained soil's Cohesion, or its CohesionPrime
    // where it gives no Cohesion.
    std::vector<std::string> read = {"UnitWeight"};
    if (undrained)
        read.push_back(valued(stressStrain.child("Cohesion")) ? "Cohesion" : "CohesionPrime");
    else
        read.insert(read.end(), {"CohesionPrime", "PhiPrime"});
    for (const GszXmlNode &c : stressStrain.children) {
        if (std::find(read.begin(), read.end(), c.name) != read.end()) {
            for (const auto &[attr, value] : c.attrs) {
                if (!(attr == "Missing" && value == "true") && !value.empty() && out.refusal.empty())
                    out.refusal = "<" + c.name + "> has the attribute " + attr + "=" + quoted(shown(value)) +
                                  ", which this program does not read";
            }
            if (!c.children.empty() && out.refusal.empty())
                out.refusal =
                    "<" + c.name + "> holds <" + c.children.front().name + ">, which this program does not read";
            continue;
        }
        out.notRead.push_back(c.name);
        if (!valued(&c) || isOtherStrength(c.name) || !out.refusal.empty())
            continue;
        const char *quantity = quantityOf(c.name);
        if (!quantity)
            continue;
        const std::string kind = quantity;
        // A suction angle or a pore-pressure parameter of 0 adds nothing; an undrained soil uses none.
        const bool neutral = kind == "a suction angle" || kind == "a pore-pressure parameter";
        if (neutral && (undrained || gszNumber(c.text) == 0.0))
            continue;
        const std::vector<std::string> words = camelWords(c.name);
        if (undrained && kind == "a strength" && std::find(words.begin(), words.end(), "Phi") != words.end())
            continue;
        out.refusal = "<" + c.name + "> " + shown(c.text) + " is " + kind + " of its " + slopeModel +
                      " strength, which this program does not read";
        out.notRead.pop_back();
    }
    return out;
}

const GszMaterial *GszModel::material(int id) const {
    for (const GszMaterial &m : materials)
        if (m.id == id)
            return &m;
    return nullptr;
}

namespace {

// A number of a material or an analysis that is no number: the material or the analysis is not
// imported, and its note quotes the text and names where it stood.
struct BadNumber {
    std::string reason;
};

// The numbers of an element's attributes and children. An absent attribute or child keeps the
// default the caller gives, and so does one without a value in GeoStudio's own forms: an empty
// text (its 2012 files write <Seismic Horizontal="" Vertical=""/> where there is no seismic load,
// its 2023 files Angle1="" on a grid) and <UnitWeight Missing="true"/>. Any other text is taken
// whole, or throws BadNumber naming `where` (the element as a note names it, "SlipSurfaceLimit"),
// the attribute or child, and the text.
double number(const GszXmlNode &e, const char *key, double absent, const std::string &where) {
    const auto it = e.attrs.find(key);
    if (it == e.attrs.end() || trim(it->second).empty())
        return absent;
    if (const std::optional<double> value = gszNumber(it->second))
        return *value;
    throw BadNumber{gszNotANumber(where + " " + key, it->second)};
}

int whole(const GszXmlNode &e, const char *key, int absent, const std::string &where) {
    const auto it = e.attrs.find(key);
    if (it == e.attrs.end() || trim(it->second).empty())
        return absent;
    if (const std::optional<int> value = gszWholeNumber(it->second))
        return *value;
    throw BadNumber{gszNotAWholeNumber(where + " " + key, it->second)};
}

// A count of increments or divisions: a whole number of 0 or more.
int count(const GszXmlNode &e, const char *key, int absent, const std::string &where) {
    const int value = whole(e, key, absent, where);
    if (value < 0 && !trim(e.attr(key, "")).empty())
        throw BadNumber{where + " " + key + " is " + quoted(shown(e.attr(key, ""))) + ", not a count"};
    return value;
}

// A missing value in GeoStudio's own words, <UnitWeight Missing="true"/>.
bool missing(const GszXmlNode *c) {
    return c && c->text.empty() && c->attr("Missing", "") == "true";
}

// The child of that name when it holds a value, else null.
const GszXmlNode *given(const GszXmlNode &parent, const char *name) {
    const GszXmlNode *c = parent.child(name);
    return missing(c) ? nullptr : c;
}

std::string childPlace(const std::string &where, const char *name) {
    return where.empty() ? std::string(name) : where + " " + name;
}

double numberText(const GszXmlNode &parent, const char *name, double absent, const std::string &where) {
    const GszXmlNode *c = given(parent, name);
    if (!c || c->text.empty())
        return absent;
    if (const std::optional<double> value = gszNumber(c->text))
        return *value;
    throw BadNumber{gszNotANumber(childPlace(where, name), c->text)};
}

int wholeText(const GszXmlNode &parent, const char *name, int absent, const std::string &where) {
    const GszXmlNode *c = given(parent, name);
    if (!c || c->text.empty())
        return absent;
    if (const std::optional<int> value = gszWholeNumber(c->text))
        return *value;
    throw BadNumber{gszNotAWholeNumber(childPlace(where, name), c->text)};
}

int countText(const GszXmlNode &parent, const char *name, int absent, const std::string &where) {
    const GszXmlNode *c = given(parent, name);
    if (!c || c->text.empty())
        return absent;
    const int value = wholeText(parent, name, absent, where);
    if (value < 0)
        throw BadNumber{childPlace(where, name) + " is " + quoted(shown(c->text)) + ", not a count"};
    return value;
}

bool hasAttr(const GszXmlNode &n, const char *key) {
    return n.attrs.count(key) != 0;
}

// A number the whole file depends on that is no number: nothing of the file is imported.
[[noreturn]] void refuseFile(const std::string &reason, const char *consequence) {
    throw std::runtime_error("This file is not imported: " + reason + ", so " + consequence + ".");
}

// A whole number of a child that the whole file depends on (an ID, the analysis an item belongs to).
int fileWhole(const GszXmlNode &parent, const char *name, const std::string &what, const char *consequence) {
    try {
        return wholeText(parent, name, 0, "");
    } catch (const BadNumber &) {
        refuseFile(gszNotAWholeNumber(what, parent.child(name)->text), consequence);
    }
}

// The largest coordinate a point may have, as a typed one: beyond it the section's arithmetic loses
// the centimetres a slope is drawn in, and an infinite or unreadable one would move the point.
constexpr double kMaxCoordinate = slope_stability::kCoordinateLimit;

// A point's coordinate: absent or empty is 0 (GeoStudio leaves out a zero); any other text that is
// not a finite number within the limit refuses the file, naming the point.
double coordinate(const GszXmlNode &p, const char *axis, const std::string &point) {
    const auto it = p.attrs.find(axis);
    if (it == p.attrs.end() || trim(it->second).empty())
        return 0;
    const std::optional<double> value = gszNumber(it->second);
    if (!value || std::abs(*value) > kMaxCoordinate)
        throw std::runtime_error("This file is not imported: " + point + " has " + axis + " = \"" + shown(it->second) +
                                 "\", and a coordinate must be a number within ±10000000 m, so the point cannot "
                                 "be placed where the file puts it.");
    return *value;
}

// The point numbers of a line: the texts of its DataPoints/DataPoint children, each a whole number.
std::vector<int> pointRefs(const GszXmlNode *line, const std::string &where) {
    std::vector<int> numbers;
    if (!line)
        return numbers;
    const GszXmlNode *dataPoints = line->child("DataPoints");
    if (!dataPoints)
        return numbers;
    for (const GszXmlNode *p : dataPoints->all("DataPoint")) {
        // An empty one is GeoStudio's 0 in a list (<LambdaValues_ /> between -0.2 and 0.2).
        const std::optional<int> number = p->text.empty() ? 0 : gszWholeNumber(p->text);
        if (!number)
            throw BadNumber{gszNotAWholeNumber(childPlace(where, "DataPoint"), p->text)};
        numbers.push_back(*number);
    }
    return numbers;
}

// An element of a list as a note names it: its name and, when it has one, its ID as the file gives it.
std::string named(const char *element, const std::string &id) {
    return id.empty() ? std::string(element) : std::string(element) + " " + shown(id);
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

void readBlockGrid(const GszXmlNode &g, GszBlockGrid &grid, const std::string &where) {
    grid.present = true;
    grid.pointUL = whole(g, "PointUL", 0, where);
    grid.pointLL = whole(g, "PointLL", 0, where);
    grid.pointLR = whole(g, "PointLR", 0, where);
    grid.numXInc = count(g, "NumXInc", 0, where);
    grid.numYInc = count(g, "NumYInc", 0, where);
    grid.hasAngle1 = hasAttr(g, "Angle1");
    grid.hasAngle2 = hasAttr(g, "Angle2");
    grid.hasNumAngleDiv = hasAttr(g, "NumAngleDiv");
    grid.angle1 = number(g, "Angle1", grid.angle1, where);
    grid.angle2 = number(g, "Angle2", grid.angle2, where);
    grid.numAngleDiv = count(g, "NumAngleDiv", grid.numAngleDiv, where);
}

GszReinforcement readReinforcement(const GszXmlNode &r) {
    const std::string where = named("Reinforcement", r.attr("ID", ""));
    GszReinforcement out;
    out.id = whole(r, "ID", 0, "Reinforcement");
    out.pointNum1 = whole(r, "PointNum1", 0, where);
    out.pointNum2 = whole(r, "PointNum2", 0, where);
    out.type = r.attr("Type", "");
    out.loadDistribution = r.attr("LoadDistribution", "");
    out.bondDiameter = number(r, "BondDiameter", 0, where);
    out.bondSkinFriction = number(r, "BondSkinFriction", 0, where);
    out.bondLength = number(r, "BondLength", 0, where);
    out.reinfCapacity = number(r, "ReinfCapacity", 0, where);
    out.shearCapacity = number(r, "ShearCapacity", 0, where);
    // A spacing divides the capacity, a reduction factor the shear capacity: each must lie above 0
    // where it is used. GeoStudio applies neither to a geosynthetic, and a factor of no shear
    // capacity divides nothing.
    out.spacing = number(r, "Spacing", 1, where);
    if (!(out.spacing > 0) && out.type != "Fabric")
        throw BadNumber{where + " Spacing is " + quoted(shown(r.attr("Spacing", ""))) + ", not a spacing above 0"};
    out.interfaceFactor = number(r, "InterfaceFactor", 1, where);
    out.shearFofS = number(r, "ShearFofS", 1, where);
    if (!(out.shearFofS > 0) && out.shearCapacity != 0 && out.type != "Fabric")
        throw BadNumber{where + " ShearFofS is " + quoted(shown(r.attr("ShearFofS", ""))) +
                        ", not a reduction factor above 0"};
    if (hasAttr(r, "FofSDependent")) {
        out.hasFofSDependent = true;
        out.fofSDependent = trim(r.attr("FofSDependent", "")) == "true";
    }
    if (hasAttr(r, "ForceOrientation")) {
        out.hasForceOrientation = true;
        out.forceOrientation = number(r, "ForceOrientation", 0, where);
    }
    return out;
}

// What the reading of a model keeps beside it: the notes of each analysis's slope items, which go
// with the analysis when it is not imported, and why an analysis or a material is not imported.
struct Reading {
    std::vector<std::pair<int, std::string>> slopeItemNotes; // (analysis id, note) in file order
    std::map<int, std::string> refusedAnalyses;              // by id: the first number that is none
    std::vector<std::string> refusedMaterials;               // by position in the model; empty when read

    void refuseAnalysis(int id, const std::string &reason) { refusedAnalyses.emplace(id, reason); }
};

// Reads one slope item into its analysis. A number of it that is no number refuses the analysis,
// and the item's notes are dropped; a point's coordinate that is none refuses the file.
void readSlopeItem(const GszXmlNode &item, std::map<int, GszAnalysis> &analyses, Reading &reading) {
    const int analysisId = fileWhole(item, "AnalysisID", "a SlopeItem's AnalysisID",
                                     "the analysis its points, loads and search belong to cannot be told");
    const auto found = analyses.find(analysisId);
    if (found == analyses.end())
        return;
    const GszXmlNode *entry = item.child("Entry");
    if (!entry)
        return;
    GszAnalysis &a = found->second;
    const std::string who = "analysis " + quoted(a.name);
    std::vector<std::string> notes;

    try {
        if (const GszXmlNode *e = entry->child("DataPoints")) {
            for (const GszXmlNode *p : e->all("DataPoint")) {
                if (!hasAttr(*p, "Number"))
                    continue;
                GszPoint point;
                point.id = whole(*p, "Number", 0, "DataPoint");
                const std::string name = "point " + shown(p->attr("Number", "")) + " of " + shown(who);
                point.x = coordinate(*p, "X", name);
                point.y = coordinate(*p, "Y", name);
                a.points[point.id] = point;
            }
        }
        if (const GszXmlNode *e = entry->child("PiezometricLines")) {
            for (const GszXmlNode *line : e->all("PiezometricLine")) {
                const std::string where = named("PiezometricLine", line->childText("ID", ""));
                const int id = wholeText(*line, "ID", 0, "PiezometricLine");
                a.piezometricLines.push_back(GszWaterLine{id, pointRefs(line, where)});
            }
        }
        if (const GszXmlNode *e = entry->child("PressureLines")) {
            for (const GszXmlNode *line : e->all("PressureLine")) {
                const std::string where = named("PressureLine", line->childText("ID", ""));
                const int id = wholeText(*line, "ID", 0, "PressureLine");
                std::vector<int> refs = pointRefs(line, where);
                a.pressureLines.push_back(GszSurcharge{id, std::move(refs), numberText(*line, "Pressure", 0, where)});
            }
        }
        if (const GszXmlNode *e = entry->child("LineLoadPoints")) {
            for (const GszXmlNode *p : e->all("LineLoadPoint")) {
                const std::string where = named("LineLoadPoint", p->childText("ID", "")) + " LineLoad";
                GszLineLoad load;
                load.pointId = wholeText(*p, "ID", 0, "LineLoadPoint");
                if (const GszXmlNode *l = p->child("LineLoad")) {
                    load.magnitude = number(*l, "Value", 0, where);
                    load.direction = number(*l, "Direction", 90, where);
                }
                a.lineLoads.push_back(load);
            }
        }
        if (const GszXmlNode *e = entry->child("SlipSurfaceGrid")) {
            a.hasGrid = true;
            a.gridUL = whole(*e, "PointUL", 0, "SlipSurfaceGrid");
            a.gridLL = whole(*e, "PointLL", 0, "SlipSurfaceGrid");
            a.gridLR = whole(*e, "PointLR", 0, "SlipSurfaceGrid");
            a.gridNumXInc = count(*e, "NumXInc", 0, "SlipSurfaceGrid");
            a.gridNumYInc = count(*e, "NumYInc", 0, "SlipSurfaceGrid");
        }
        if (const GszXmlNode *e = entry->child("SlipSurfaceBlock")) {
            if (const GszXmlNode *g = e->child("LeftGrid"))
                readBlockGrid(*g, a.blockLeft, "SlipSurfaceBlock LeftGrid");
            if (const GszXmlNode *g = e->child("RightGrid"))
                readBlockGrid(*g, a.blockRight, "SlipSurfaceBlock RightGrid");
        }
        if (const GszXmlNode *e = entry->child("SlipSurfaceRadius")) {
            a.hasRadius = true;
            a.radiusUL = whole(*e, "PointUL", 0, "SlipSurfaceRadius");
            a.radiusUR = whole(*e, "PointUR", 0, "SlipSurfaceRadius");
            a.radiusLL = whole(*e, "PointLL", 0, "SlipSurfaceRadius");
            a.radiusLR = whole(*e, "PointLR", 0, "SlipSurfaceRadius");
            a.radiusNumInc = count(*e, "NumInc", 0, "SlipSurfaceRadius");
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
                const std::string where = std::string("SlipEntryExit ") + c.name;
                *c.x = number(*p, "X", 0, where);
                *c.y = number(*p, "Y", 0, where);
                ++read;
            }
            a.hasEntryExit = read == 4;
            a.radiusInc = countText(*e, "RadiusInc", 0, "SlipEntryExit");
            a.leftInc = countText(*e, "LeftInc", a.leftInc, "SlipEntryExit");
            a.rightInc = countText(*e, "RightInc", a.rightInc, "SlipEntryExit");
        }
        // GeoStudio leaves out a limit's coordinate that is 0, as it does a point's: the element gives
        // both limits, and what it leaves out is 0.
        if (const GszXmlNode *e = entry->child("SlipSurfaceLimit")) {
            a.hasLimitLeft = a.hasLimitRight = true;
            a.limitXLeft = number(*e, "XLeft", 0, "SlipSurfaceLimit");
            a.limitYLeft = number(*e, "YLeft", 0, "SlipSurfaceLimit");
            a.limitXRight = number(*e, "XRight", 0, "SlipSurfaceLimit");
            a.limitYRight = number(*e, "YRight", 0, "SlipSurfaceLimit");
        }

        const std::string &option = a.slipSurfaceOption;
        const bool searchRead = option.empty() || option == "GridAndRadius" ||
                                (option == "EntryAndExit" && a.hasEntryExit) ||
                                (option == "FullySpecified" && entry->child("FullySpecifiedSlipSurfaces")) ||
                                (option == "Block" && entry->child("SlipSurfaceBlock"));
        if (!searchRead)
            notes.push_back(
                who + " searches with " + option +
                ", which is not imported; only Grid and Radius, Entry and Exit, Block and Fully Specified are");

        if (const GszXmlNode *e = entry->child("MaterialUsesPiezs")) {
            for (const GszXmlNode *m : e->all("MaterialUsesPiez"))
                a.materialPiezometricLine[whole(*m, "ID", 0, "MaterialUsesPiez")] =
                    whole(*m, "UsesID", 0, "MaterialUsesPiez");
        }
        if (const GszXmlNode *e = entry->child("TensionCrack")) {
            a.tensionOption = e->childText("TensionOption", "");
            a.crackLine = pointRefs(e, "TensionCrack");
            a.pctFilledWithWater = numberText(*e, "PctFilledWithWater", 0, "TensionCrack");
            if (!a.tensionOption.empty() && a.tensionOption != "Line" && a.tensionOption != "None")
                notes.push_back(who + " uses tension crack option " + quoted(a.tensionOption) +
                                ", which is not supported; the crack is not imported");
        }
        if (const GszXmlNode *e = entry->child("FullySpecifiedSlipSurfaces")) {
            const std::vector<const GszXmlNode *> surfaces = e->all("FullySpecifiedSlipSurface");
            if (!surfaces.empty())
                a.fullySpecifiedSurface = pointRefs(surfaces.front(), "FullySpecifiedSlipSurface");
            if (surfaces.size() > 1)
                notes.push_back(who + " lists " + std::to_string(surfaces.size()) +
                                " fully specified slip surfaces; only the first is imported");
        }
        if (const GszXmlNode *e = entry->child("SlipSurfaceAxis"))
            a.axisPointId = whole(*e, "ID", 0, "SlipSurfaceAxis");
        if (const GszXmlNode *e = entry->child("Seismic")) {
            a.seismicHorizontal = number(*e, "Horizontal", 0, "Seismic");
            a.seismicVertical = number(*e, "Vertical", 0, "Seismic");
        }
        if (const GszXmlNode *e = entry->child("Reinforcements")) {
            for (const GszXmlNode *r : e->all("Reinforcement"))
                if (!r->attrs.empty())
                    a.reinforcements.push_back(readReinforcement(*r));
        }
    } catch (const BadNumber &bad) {
        reading.refuseAnalysis(a.id, "its " + bad.reason);
        return;
    }

    for (const GszXmlNode &c : entry->children) {
        if (handled(c.name) || c.children.empty())
            continue;
        notes.push_back(who + " has <" + c.name + "> (" + std::to_string(c.children.size()) +
                        " item(s)), which this reader does not import");
    }
    for (std::string &note : notes)
        reading.slopeItemNotes.emplace_back(a.id, std::move(note));
}

// Reads one material. A strength value of it that is no number leaves it out of the model, with
// the analyses whose regions are of it; its ID refuses the file.
void readMaterial(const GszXmlNode &m, GszModel &model, Reading &reading) {
    GszMaterial mat;
    mat.name = m.childText("Name", "");
    mat.slopeModel = m.childText("SlopeModel", "");
    const std::string who = "material " + quoted(mat.name);
    mat.id = fileWhole(m, "ID", "the ID of " + shown(who), "the regions of it cannot be told");
    const GszXmlNode *strength = m.child("StressStrain");
    if (strength) {
        try {
            mat.unitWeight = numberText(*strength, "UnitWeight", 0, "");
            if (mat.slopeModel == "UndrainedPhiZero") {
                // An undrained soil's Cohesion, or its CohesionPrime where its Cohesion holds no value.
                const GszXmlNode *undrained = given(*strength, "Cohesion");
                mat.cohesion =
                    numberText(*strength, undrained && !undrained->text.empty() ? "Cohesion" : "CohesionPrime", 0, "");
                mat.phi = 0;
            } else {
                mat.cohesion = numberText(*strength, "CohesionPrime", 0, "");
                mat.phi = numberText(*strength, "PhiPrime", 0, "");
            }
        } catch (const BadNumber &bad) {
            model.materials.push_back(std::move(mat));
            reading.refusedMaterials.push_back(bad.reason);
            return;
        }
        // What the strength model uses is read, or the material is not imported.
        GszStrengthFields fields = gszStrengthFields(mat.slopeModel, *strength);
        if (!fields.refusal.empty()) {
            model.materials.push_back(std::move(mat));
            reading.refusedMaterials.push_back(std::move(fields.refusal));
            return;
        }
    }
    if (!strength) {
        if (mat.slopeModel != "Bedrock")
            model.notes.push_back(who + " has no strength parameters");
    } else if (mat.slopeModel == "MohrCoulomb" || mat.slopeModel == "UndrainedPhiZero") {
        mat.strengthSupported = true;
    } else {
        model.notes.push_back(who + " uses the " + mat.slopeModel +
                              " model, which is not supported; imported as Mohr-Coulomb with c=" +
                              slope_stability::format_f(mat.cohesion) + ", phi=" + slope_stability::format_f(mat.phi) +
                              ", which will NOT reproduce GeoStudio's result");
    }
    if (mat.slopeModel == "Bedrock") {
        mat.strengthSupported = false;
        model.notes.push_back(who +
                              " is Bedrock (impenetrable); slip surfaces are NOT blocked from entering it on import");
    }
    model.materials.push_back(std::move(mat));
    reading.refusedMaterials.emplace_back();
}

// Reads one analysis; a setting of it that is no number refuses it, its ID the file.
GszAnalysis readAnalysis(const GszXmlNode &n, std::vector<std::string> &notes, std::string &refusal) {
    GszAnalysis a;
    a.name = n.childText("Name", "");
    a.id = fileWhole(n, "ID", "the ID of analysis " + quoted(shown(a.name)),
                     "its materials and slope items cannot be told");
    a.kind = n.childText("Kind", "");
    a.method = n.childText("Method", "");
    a.slipSurfaceOption = n.childText("SlipSurfaceOption", "");
    a.slopePwpCondSource = n.childText("SlopePWPCondSource", "");
    a.lambdaSearchMethod = n.childText("LambdaSearchMethod", "");
    a.rightToLeft = n.childText("SlipDirection", "") == "RightToLeft";
    if (const GszXmlNode *convergence = n.child("Convergence")) {
        try {
            if (given(*convergence, "MinSlipSurfaceDepth")) {
                a.minSlipSurfaceDepth = numberText(*convergence, "MinSlipSurfaceDepth", 0.1, "Convergence");
                a.hasMinSlipSurfaceDepth = true;
            }
            if (const GszXmlNode *volume = given(*convergence, "MinSlipSurfaceVolume");
                volume && !volume->text.empty()) {
                a.minSlipSurfaceVolume = numberText(*convergence, "MinSlipSurfaceVolume", 0, "Convergence");
                a.hasMinSlipSurfaceVolume = true;
            }
        } catch (const BadNumber &bad) {
            refusal = "its " + bad.reason;
        }
    }
    const std::string optimize = n.childText("OptimizeCriticalLocation", "");
    a.optimize = optimize == "true" || optimize == "True" || optimize == "1";
    if (!a.kind.empty() && a.kind != "SLOPE/W")
        notes.push_back("analysis " + quoted(a.name) + " is a " + a.kind + " analysis, not SLOPE/W; skipped");
    return a;
}

bool imported(const GszAnalysis &a) {
    return a.kind.empty() || a.kind == "SLOPE/W";
}

// The first region of the model whose material in this analysis is one left out, as the reason the
// analysis is not imported; empty when there is none. A region takes the first material of its id.
std::string leftOutMaterial(const GszModel &model, const Reading &reading, const GszAnalysis &a) {
    for (const GszRegion &r : model.regions) {
        const auto found = a.regionMaterial.find(r.id);
        if (found == a.regionMaterial.end() || found->second < 1)
            continue;
        for (std::size_t i = 0; i < model.materials.size(); ++i) {
            if (model.materials[i].id != found->second)
                continue;
            if (!reading.refusedMaterials[i].empty())
                return "its region " + std::to_string(r.id) + " is of material " +
                       quoted(shown(model.materials[i].name)) + " (ID " + std::to_string(model.materials[i].id) +
                       "), whose " + reading.refusedMaterials[i];
            break;
        }
    }
    return {};
}

// The reading of the 2012 layout; the ids of the analyses it leaves out go to refusedIds.
GszModel readVersion8(const GszXmlNode &root, std::set<int> &refusedIds) {
    GszModel model;
    Reading reading;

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
            GszPoint point;
            try {
                point.id = whole(*p, "ID", 0, "a Point's");
            } catch (const BadNumber &bad) {
                refuseFile(bad.reason, "the regions on the point cannot be built");
            }
            point.x = coordinate(*p, "X", name);
            point.y = coordinate(*p, "Y", name);
            model.points.push_back(point);
        }
    }
    std::size_t corners = 0;
    if (const GszXmlNode *regions = root.find("GeometryItems/Regions")) {
        for (const GszXmlNode *r : regions->all("Region")) {
            GszRegion region;
            region.id = fileWhole(*r, "ID", "a Region's ID", "the materials of the region cannot be told");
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
                    const std::optional<int> id = gszWholeNumber(piece);
                    if (!id)
                        throw std::runtime_error("This file is not imported: region " + std::to_string(region.id) +
                                                 " has the PointIDs " + quoted(shown(ids)) + ", and " +
                                                 quoted(shown(piece)) +
                                                 " in it is not a point number, so the region cannot be built.");
                    region.pointIds.push_back(*id);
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
            readMaterial(*m, model, reading);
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
            std::string refusal;
            GszAnalysis a = readAnalysis(*n, model.notes, refusal);
            const int id = a.id;
            // A later analysis of the same id replaces the earlier one as a whole.
            reading.refusedAnalyses.erase(id);
            if (!refusal.empty())
                reading.refuseAnalysis(id, refusal);
            analyses[id] = std::move(a);
        }
    }
    if (const GszXmlNode *contexts = root.child("Contexts")) {
        for (const GszXmlNode *c : contexts->all("Context")) {
            const int analysisId = fileWhole(*c, "AnalysisID", "a Context's AnalysisID",
                                             "the analysis its region materials belong to cannot be told");
            const auto found = analyses.find(analysisId);
            if (found == analyses.end())
                continue;
            if (const GszXmlNode *uses = c->child("RegionUsesMaterials")) {
                try {
                    for (const GszXmlNode *u : uses->all("RegionUsesMaterial"))
                        found->second.regionMaterial[whole(*u, "ID", 0, "Context RegionUsesMaterial")] =
                            whole(*u, "UsesID", 0, "Context RegionUsesMaterial");
                } catch (const BadNumber &bad) {
                    reading.refuseAnalysis(analysisId, "its " + bad.reason);
                }
            }
        }
    }
    if (const GszXmlNode *items = root.child("SlopeItems")) {
        for (const GszXmlNode *item : items->all("SlopeItem"))
            readSlopeItem(*item, analyses, reading);
    }

    for (const auto &[id, a] : analyses) {
        const std::string reason = leftOutMaterial(model, reading, a);
        if (!reason.empty())
            reading.refuseAnalysis(id, reason);
    }
    for (auto &[id, note] : reading.slopeItemNotes) {
        if (!reading.refusedAnalyses.count(id))
            model.notes.push_back(std::move(note));
    }
    // The materials and analyses with a number that is none are left out whole, each with a note:
    // nothing of them reaches a case with a value the file does not give.
    std::vector<GszMaterial> kept;
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        GszMaterial &m = model.materials[i];
        if (reading.refusedMaterials[i].empty()) {
            kept.push_back(std::move(m));
            continue;
        }
        model.notes.push_back("material " + quoted(m.name) + " (ID " + std::to_string(m.id) +
                              ") is NOT imported: its " + reading.refusedMaterials[i]);
    }
    model.materials = std::move(kept);
    for (auto &[id, a] : analyses) {
        const auto refused = reading.refusedAnalyses.find(id);
        // An analysis of another kind is skipped with its own note whatever it holds; it stays in
        // the model, so that the count of the file's analyses holds it.
        if (refused == reading.refusedAnalyses.end() || !imported(a)) {
            model.analyses.push_back(std::move(a));
            continue;
        }
        refusedIds.insert(id);
        model.notes.push_back("analysis " + quoted(a.name) + " is NOT imported: " + refused->second);
        model.refusedAnalyses.push_back(a.name);
    }
    return model;
}

} // namespace

GszModel gszModelFromXml(const GszXmlNode &root) {
    double v = 0;
    if (const auto version = root.attrs.find("Version");
        version != root.attrs.end() && !trim(version->second).empty()) {
        const std::optional<double> number = gszNumber(version->second);
        if (!number)
            refuseFile(gszNotANumber("its Version", version->second), "it cannot be told which GeoStudio wrote it");
        v = *number;
    }
    std::set<int> refusedIds;
    if (v < 9)
        return readVersion8(root, refusedIds);
    if ((v >= 9 && v < 10) || (v >= 11 && v < 12)) {
        GszConversionNotes conversion;
        // The converted tree carries no version and is read as a 2012 tree.
        GszModel model = readVersion8(gszConvertToVersion8(root, conversion), refusedIds);
        // The notes of an analysis the reader left out go with it. Its ID is the one the reader read.
        const std::vector<std::string> notes = conversion.notes([&refusedIds](const std::string &id) {
            const std::optional<int> number = trim(id).empty() ? 0 : gszWholeNumber(id);
            return number && refusedIds.count(*number) != 0;
        });
        model.notes.insert(model.notes.begin(), notes.begin(), notes.end());
        model.refusedAnalyses.insert(model.refusedAnalyses.begin(), conversion.refused().begin(),
                                     conversion.refused().end());
        return model;
    }
    throw std::runtime_error("This file was saved by a GeoStudio newer than 2012 (file version " +
                             root.attr("Version", "") +
                             "). Tarvelo reads GeoStudio 2012 (8.x), 2018 (9.x) and 2023 (11.x) files.");
}

} // namespace tarvelo
