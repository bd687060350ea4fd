// The conversion of GeoStudio 2018 and 2023 trees to the 2012 layout: the strict reading, the
// checks of the file as a whole, geometry, materials and contexts, and the loop over the analyses.
#include "gsz/gszimporter_convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvelo {
namespace gszconvert {

namespace {

bool listed(const Names &names, const std::string &value) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

std::string quoted(const std::string &s) {
    return "\"" + s + "\"";
}

} // namespace

void onlyChildren(const GszXmlNode &e, const Names &names, const std::string &subject) {
    for (const GszXmlNode &c : e.children) {
        if (!listed(names, c.name))
            throw GszUnseen(subject + " has <" + c.name + ">");
    }
}

void onlyAttrs(const GszXmlNode &e, const Names &names, const std::string &subject) {
    for (const auto &a : e.attrs) {
        if (!listed(names, a.first))
            throw GszUnseen(subject + " has the attribute " + a.first + "=" + quoted(a.second));
    }
}

void onlyAttr(const GszXmlNode &e, const std::string &attr, const Names &values, const std::string &subject) {
    const std::string v = e.attr(attr, "");
    if (!listed(values, v))
        throw GszUnseen(subject + " <" + e.name + " " + attr + "=" + quoted(v) + ">");
}

void onlyText(const GszXmlNode &e, const Names &texts, const std::string &subject) {
    if (!listed(texts, e.text))
        throw GszUnseen(subject + " <" + e.name + "> is " + quoted(e.text));
}

const GszXmlNode &need(const GszXmlNode &e, const std::string &name, const std::string &subject) {
    const GszXmlNode *c = e.child(name);
    if (!c)
        throw GszUnseen(subject + " has no <" + name + ">");
    return *c;
}

void checkedRefs(const GszXmlNode &dataPoints, const std::string &subject) {
    onlyAttrs(dataPoints, {"Len"}, subject);
    onlyChildren(dataPoints, {"DataPoint"}, subject);
    for (const GszXmlNode &p : dataPoints.children) {
        if (!p.attrs.empty() || !p.children.empty())
            throw GszUnseen(subject + " has a <DataPoint> that is not a point number");
    }
}

namespace {

struct IgnoredGroup {
    const char *place;
    Names names;
};

// Allowed and dropped without a note: what GeoStudio 2018 and 2023 keep beside the limit-equilibrium
// inputs. Every group says why it cannot change a factor of safety; a name in no group and not read
// is refused, so an input that might change one is never dropped unseen.
const IgnoredGroup kIgnored[] = {
    // The file's own record (title, author, dates, program build).
    {"file", {"FileInfo"}},
    // The page and what is drawn on it: layout, pictures, labels, view settings, sketches. Drawing
    // only; no analysis reads them.
    {"file", {"LayoutSketchItems", "PageLayout", "SketchItems", "View"}},
    // Boundary conditions of the finite-element analyses (SEEP/W, SIGMA/W, QUAKE/W...) and the
    // functions they and the strength models use: a converted analysis takes its pore water from its
    // own piezometric lines, and a material whose strength is a function is imported with a note.
    {"file", {"BCs", "Functions"}},
    // The geometry's drawing: its name, lines (the regions carry the outlines), sketches, point
    // labels, result graphs and display precision.
    {"geometry", {"Name", "Lines", "SketchItems", "PointLabel", "ResultGraphs", "Precision"}},
    // The finite-element mesh of the geometry and its settings: limit equilibrium slices the
    // regions, never a mesh.
    {"geometry", {"MeshId", "Settings"}},
    // A material's display colour.
    {"material", {"Color"}},
    // Stress-strain values that only a finite-element analysis reads (water content of SEEP/W,
    // the yield surface and anisotropy of SIGMA/W's soil models).
    {"stress-strain", {"ResidualWCPercent", "YieldSurfaceShape", "LimitOfAnisotropy"}},
    // Whether a deformation analysis starts from its parent's deformation: SIGMA/W only.
    {"analysis", {"ExcludeInitDeformation"}},
    // The bulk modulus of water: used by deformation and dynamic analyses, not by a limit-equilibrium one.
    {"water", {"WaterBulkMod"}},
    // A library entry's name and display colour.
    {"library anchor", {"Name", "Color"}},
};

} // namespace

Names readAndIgnored(Names read, const std::string &place) {
    for (const IgnoredGroup &group : kIgnored) {
        if (place == group.place)
            read.insert(read.end(), group.names.begin(), group.names.end());
    }
    return read;
}

GszXmlNode renamed(const GszXmlNode &e, const std::string &name) {
    GszXmlNode copy = e;
    copy.name = name;
    return copy;
}

} // namespace gszconvert

namespace {

using namespace gszconvert;

// One piece of a transformation matrix, read as strtod would but in every locale alike.
bool readPiece(const std::string &piece, double &value) {
    std::size_t i = 0;
    while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i])))
        ++i;
    if (i < piece.size() && piece[i] == '+' && i + 1 < piece.size() && piece[i + 1] != '-' && piece[i + 1] != '+')
        ++i;
    const char *first = piece.data() + i;
    const char *last = piece.data() + piece.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr == first)
        return false;
    for (const char *p = result.ptr; p != last; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return false;
    }
    return true;
}

bool isIdentity(const std::string &text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (pieces.size() != 16)
        return false;
    for (std::size_t i = 0; i < 16; ++i) {
        double v = 0;
        if (!readPiece(pieces[i], v))
            return false;
        const double want = (i % 5 == 0) ? 1.0 : 0.0;
        if (!(std::abs(v - want) <= 1e-12))
            return false;
    }
    return true;
}

const Names kStressStrain = {"UnitWeight",
                             "CohesionPrime",
                             "PhiPrime",
                             "Cohesion",
                             "BilinearPhi1",
                             "BilinearPhi2",
                             "BilinearNormal",
                             "CHorz",
                             "CVert",
                             "PhiHorz",
                             "PhiVert",
                             "StrengthFnNum",
                             "ConsolLambda",
                             "DisturbanceFactor",
                             "GeologicalStrengthIndex",
                             "InitVoidRatio",
                             "IntactRockParam",
                             "OCKappa",
                             "OCRatio",
                             "RateOfAnisotropyEvolution",
                             "ResponseType",
                             "Rf"};

void checkStressStrainChild(const GszXmlNode &c, const std::string &subject) {
    const std::string &n = c.name;
    if (n == "OCRatio" && c.attrs.count("Missing")) {
        onlyAttrs(c, {"Missing"}, subject);
        onlyAttr(c, "Missing", {"true"}, subject);
        onlyText(c, {""}, subject);
        onlyChildren(c, {}, subject);
    } else if (n == "OCRatio" || n == "OCKappa" || n == "ConsolLambda") {
        onlyText(c, {"0"}, subject);
    } else if (n == "InitVoidRatio") {
        onlyText(c, {"1.5"}, subject);
    } else if (n == "RateOfAnisotropyEvolution") {
        onlyText(c, {"0.5"}, subject);
    } else if (n == "Rf") {
        onlyText(c, {"0.7"}, subject);
    } else if (n == "ResponseType") {
        onlyText(c, {"Undrained"}, subject);
    } else if (n == "DisturbanceFactor" || n == "GeologicalStrengthIndex" || n == "IntactRockParam") {
        onlyAttr(c, "Missing", {"true"}, subject);
    }
}

GszXmlNode convertMaterial(const GszXmlNode &m) {
    const std::string subject = "material \"" + m.childText("Name", "") + "\"";
    onlyChildren(m, readAndIgnored({"Name", "ID", "StressStrain", "SlopeModel"}, "material"), subject);
    const GszXmlNode *model = m.child("SlopeModel");
    if (model)
        onlyText(*model,
                 {"MohrCoulomb", "UndrainedPhiZero", "Bedrock", "HighStrength", "ShearNormalFn", "AnisotropicStrength",
                  "Bilinear"},
                 subject);
    const GszXmlNode *ss = m.child("StressStrain");
    if (ss) {
        onlyChildren(*ss, readAndIgnored(kStressStrain, "stress-strain"), subject);
        for (const GszXmlNode &c : ss->children)
            checkStressStrainChild(c, subject);
    }
    GszXmlNode copy = m;
    // An empty stress-strain block of a bedrock says nothing the 2012 reader could use.
    if (model && model->text == "Bedrock" && ss &&
        std::all_of(ss->children.begin(), ss->children.end(),
                    [](const GszXmlNode &c) { return !c.attr("Missing", "").empty() && c.text.empty(); })) {
        copy.children.erase(std::remove_if(copy.children.begin(), copy.children.end(),
                                           [](const GszXmlNode &c) { return c.name == "StressStrain"; }),
                            copy.children.end());
    }
    return copy;
}

using Index = std::map<std::string, const GszXmlNode *>;

Index indexOf(const GszXmlNode &root, const char *container) {
    Index index;
    if (const GszXmlNode *c = root.child(container)) {
        for (const GszXmlNode &item : c->children)
            index[item.childText("AnalysisID", "")] = &item;
    }
    return index;
}

const GszXmlNode *lookup(const Index &index, const std::string &key) {
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

} // namespace

GszXmlNode gszConvertToVersion8(const GszXmlNode &root, std::vector<std::string> &notes) {
    const std::string version = root.attr("Version", "");
    const std::string family = toDouble(version, 0.0) < 10 ? "2018" : "2023";
    const std::string label = "this GeoStudio " + family + " file (version " + version + ")";

    GszXmlNode out = node("GSIData", "");
    Library library;
    Index stability, water, contexts, dynamic, stress;
    std::map<std::string, std::string> defaults;
    bool hasDefaults = false;
    try {
        onlyChildren(root,
                     readAndIgnored({"Analyses", "Contexts", "Coordinates", "DynamicItems", "Geometries",
                                     "GeometryDefaultContexts", "Materials", "Reinforcements", "StabilityItems",
                                     "StressItems", "WaterItems"},
                                    "file"),
                     "the file");
        if (const GszXmlNode *eng = root.find("Coordinates/EngCoords"))
            onlyAttr(*eng, "UnitSystem", {"Metric"}, "the file");
        const GszXmlNode *geometries = root.child("Geometries");
        if (!geometries)
            throw GszUnseen("the file has no <Geometries>");
        const auto all = geometries->all("Geometry");
        if (all.size() != 1)
            throw GszUnseen("the file has " + std::to_string(all.size()) +
                            " geometries (one is all that has been seen)");
        const GszXmlNode &geometry = *all.front();
        onlyChildren(geometry, readAndIgnored({"Dimension", "Points", "Transformation", "Regions"}, "geometry"),
                     "the geometry");
        if (const GszXmlNode *d = geometry.child("Dimension"))
            onlyText(*d, {"2D"}, "the geometry");
        if (const GszXmlNode *t = geometry.child("Transformation")) {
            onlyAttrs(*t, {}, "the geometry's <Transformation>");
            onlyChildren(*t, {}, "the geometry's <Transformation>");
            if (!isIdentity(t->text))
                throw GszUnseen("the geometry is moved or rotated (its <Transformation> is \"" + t->text +
                                "\", not the identity)");
        }
        GszXmlNode items = node("GeometryItems", "");
        if (const GszXmlNode *points = geometry.child("Points")) {
            onlyChildren(*points, {"Point"}, "the geometry");
            for (const GszXmlNode &p : points->children)
                onlyAttrs(p, {"X", "Y", "ID", "Pinned"}, "the geometry's point");
            items.children.push_back(*points);
        }
        if (const GszXmlNode *regions = geometry.child("Regions")) {
            onlyChildren(*regions, {"Region"}, "the geometry");
            for (const GszXmlNode &r : regions->children)
                onlyChildren(r, {"ID", "PointIDs"}, "the geometry's region");
            items.children.push_back(*regions);
        }
        out.children.push_back(std::move(items));

        if (const GszXmlNode *gdc = root.child("GeometryDefaultContexts")) {
            const std::string subject = "the geometry's default materials (<GeometryDefaultContexts>)";
            hasDefaults = true;
            onlyAttrs(*gdc, {"Len"}, subject);
            onlyChildren(*gdc, {"GeometryDefaultContext"}, subject);
            if (gdc->children.size() != 1)
                throw GszUnseen(subject + " has " + std::to_string(gdc->children.size()) +
                                " entries (one, for the one geometry, is all that has been seen)");
            const GszXmlNode &c = gdc->children.front();
            onlyChildren(c, {"GeometryID", "GeometryUsesMaterials", "IsDefined"}, subject);
            onlyText(need(c, "GeometryID", subject), {"1"}, subject);
            if (const GszXmlNode *d = c.child("IsDefined"))
                onlyText(*d, {"true"}, subject);
            if (const GszXmlNode *uses = c.child("GeometryUsesMaterials")) {
                onlyAttrs(*uses, {"Len"}, subject);
                onlyChildren(*uses, {"GeometryUsesMaterial"}, subject);
                for (const GszXmlNode &u : uses->children) {
                    onlyAttrs(u, {"ID", "Entry"}, subject);
                    const std::string id = u.attr("ID", "");
                    if (id.rfind("Regions-", 0) != 0)
                        throw GszUnseen(subject + " assigns a material to \"" + id + "\", not to a region");
                    defaults[id] = u.attr("Entry", "");
                }
            }
        }

        if (const GszXmlNode *materials = root.child("Materials")) {
            onlyChildren(*materials, {"Material"}, "the materials");
            GszXmlNode copy = *materials;
            copy.children.clear();
            for (const GszXmlNode &m : materials->children)
                copy.children.push_back(convertMaterial(m));
            out.children.push_back(std::move(copy));
        }

        if (const GszXmlNode *lib = root.child("Reinforcements")) {
            onlyChildren(*lib, {"Reinforcement"}, "the reinforcement library");
            for (const GszXmlNode &r : lib->children)
                library[r.childText("ID", "")] = &r;
        }
        stability = indexOf(root, "StabilityItems");
        water = indexOf(root, "WaterItems");
        contexts = indexOf(root, "Contexts");
        dynamic = indexOf(root, "DynamicItems");
        stress = indexOf(root, "StressItems");
    } catch (const GszUnseen &unseen) {
        throw std::runtime_error("Could not import " + label + ": " + unseen.what() +
                                 ", which this program has not seen in a 2018 / 2023 file and does not guess at.");
    }

    GszXmlNode analyses = node("Analyses", "");
    GszXmlNode newContexts = node("Contexts", "");
    GszXmlNode slopeItems = node("SlopeItems", "");
    bool reinforcementNote = false;
    if (const GszXmlNode *list = root.child("Analyses")) {
        for (const GszXmlNode *a : list->all("Analysis")) {
            const std::string id = a->childText("ID", "");
            if (a->childText("Kind", "") != "SLOPE/W") {
                analyses.children.push_back(*a);
                continue;
            }
            const std::string subject = "analysis \"" + a->childText("Name", "") + "\"";
            try {
                for (const Index *index : {&dynamic, &stress}) {
                    if (const GszXmlNode *item = lookup(*index, id))
                        onlyChildren(*item, {"AnalysisID"}, subject);
                }
                const GszXmlNode *item = lookup(stability, id);
                if (!item)
                    throw GszUnseen(subject + " has no <StabilityItem>");
                const GszXmlNode *context = lookup(contexts, id);
                if (!context)
                    throw GszUnseen(subject + " has no <Context>");
                onlyChildren(*context, {"AnalysisID", "IsDefined", "GeometryUsesMaterials"}, subject);
                GszXmlNode newContext = node("Context", "");
                newContext.children.push_back(node("AnalysisID", id));
                GszXmlNode uses = node("RegionUsesMaterials", "");
                std::map<std::string, std::string> assigned;
                const GszXmlNode *own = context->child("GeometryUsesMaterials");
                if (own) {
                    onlyChildren(*own, {"GeometryUsesMaterial"}, subject);
                    for (const GszXmlNode &u : own->children) {
                        onlyAttrs(u, {"ID", "Entry"}, subject);
                        const std::string rid = u.attr("ID", "");
                        if (rid.rfind("Regions-", 0) != 0)
                            throw GszUnseen(subject + " assigns a material to \"" + rid + "\", not to a region");
                        GszXmlNode r = node("RegionUsesMaterial", "");
                        r.attrs["ID"] = rid.substr(8);
                        r.attrs["UsesID"] = u.attr("Entry", "");
                        uses.children.push_back(std::move(r));
                        assigned[rid] = u.attr("Entry", "");
                    }
                }
                newContext.children.push_back(std::move(uses));
                bool differ = false;
                if (hasDefaults) {
                    if (!own)
                        throw GszUnseen(subject + " has a <Context> with no <GeometryUsesMaterials> beside the file's "
                                                  "<GeometryDefaultContexts>");
                    differ = assigned != defaults;
                }
                const GszXmlNode *waterEntry = nullptr;
                if (const GszXmlNode *w = lookup(water, id)) {
                    onlyChildren(*w, {"AnalysisID", "Entry"}, subject);
                    waterEntry = w->child("Entry");
                }
                bool reinforcementFlag = false, radiusFlag = false;
                GszXmlNode newAnalysis, newSlopeItem;
                std::vector<std::string> analysisNotes;
                convertAnalysis(*a, *item, waterEntry, library, reinforcementFlag, radiusFlag, newAnalysis,
                                newSlopeItem, analysisNotes);
                reinforcementNote = reinforcementNote || reinforcementFlag;
                if (differ)
                    notes.push_back(subject +
                                    ": its region materials differ from the geometry's default ones in "
                                    "<GeometryDefaultContexts>; the analysis's own, from its <Context>, are used");
                if (radiusFlag)
                    notes.push_back(subject +
                                    ": the entry-and-exit search's radius increments are read from <Radius NumInc>, "
                                    "the one count a 2018 / 2023 file keeps (2012 keeps <RadiusInc> too; every 2012 "
                                    "file seen has the two equal)");
                notes.insert(notes.end(), analysisNotes.begin(), analysisNotes.end());
                analyses.children.push_back(std::move(newAnalysis));
                newContexts.children.push_back(std::move(newContext));
                slopeItems.children.push_back(std::move(newSlopeItem));
            } catch (const GszNotCarried &known) {
                notes.push_back(subject + " is NOT imported: " + known.what());
            } catch (const GszUnseen &unseen) {
                notes.push_back(subject + " is NOT imported: " + unseen.what() +
                                ", which this program has not seen in a 2018 / 2023 file and does not guess at");
            }
        }
    }
    out.children.push_back(std::move(analyses));
    out.children.push_back(std::move(newContexts));
    out.children.push_back(std::move(slopeItems));
    if (reinforcementNote)
        notes.push_back("reinforcement is imported as SLOPE/W 2023 wrote it: 2023 turned Dowel into Pile and Fabric "
                        "into Geosynthetic, and keeps no interface factor and no load distribution, so neither is "
                        "imported");
    return out;
}

} // namespace tarvelo
