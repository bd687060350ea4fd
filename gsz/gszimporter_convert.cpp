// The conversion of GeoStudio 2018 and 2023 trees to the 2012 layout: the strict reading, the
// checks of the file as a whole, geometry, materials and contexts, and the loop over the analyses.
#include "gsz/gszimporter_convert.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

bool holdsNothing(const GszXmlNode &e) {
    if (!e.text.empty())
        return false;
    for (const auto &[name, value] : e.attrs) {
        if (!(value.empty() || name == "Len" || (name == "Missing" && value == "true")))
            return false;
    }
    return std::all_of(e.children.begin(), e.children.end(), holdsNothing);
}

namespace {

// The subject followed by the element it is about, unless it names that element already; an
// analysis's subject is the analysis itself.
std::string at(const std::string &subject, const GszXmlNode &e) {
    const std::string tag = "<" + e.name + ">";
    if (e.name == "Analysis" ||
        (subject.size() >= tag.size() && subject.compare(subject.size() - tag.size(), tag.size(), tag) == 0))
        return subject;
    return subject + " " + tag;
}

// A probabilistic analysis samples its soils' values around their means; the factor of safety it
// reports, and the one this program computes, is that of the means, so its sampling bears on none.
const Names kSampling = {"SampleSettings"};

} // namespace

void onlyChildren(const GszXmlNode &e, const Names &names, const std::string &subject, LeftOut *leftOut,
                  const char *place) {
    for (const GszXmlNode &c : e.children) {
        if (listed(names, c.name))
            continue;
        if (leftOut && (holdsNothing(c) || listed(kSampling, c.name))) {
            leftOut->add(std::string(place) + " <" + c.name + ">");
            continue;
        }
        throw GszUnseen(at(subject, e) + " has <" + c.name + ">");
    }
}

void onlyAttrs(const GszXmlNode &e, const Names &names, const std::string &subject, LeftOut *leftOut,
               const char *place) {
    for (const auto &a : e.attrs) {
        if (listed(names, a.first))
            continue;
        if (leftOut && a.second.empty()) {
            leftOut->add(std::string(place) + " <" + e.name + " " + a.first + ">");
            continue;
        }
        throw GszUnseen(at(subject, e) + " has the attribute " + a.first + "=" + quoted(a.second));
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

void checkedRefs(const GszXmlNode &dataPoints, const std::string &subject, LeftOut *leftOut) {
    onlyAttrs(dataPoints, {"Len"}, subject, leftOut);
    onlyChildren(dataPoints, {"DataPoint"}, subject, leftOut);
    for (const GszXmlNode &p : dataPoints.children) {
        if (p.name == "DataPoint" && (!p.attrs.empty() || !p.children.empty()))
            throw GszUnseen(subject + " has a <DataPoint> that is not a point number");
    }
}

// What GeoStudio 2018, 2023 and 2024 keep beside the limit-equilibrium inputs, as seen in their
// files, and why none of it changes a factor of safety here: the file's record (FileInfo), the page
// and what is drawn on it (View, PageLayout, LayoutSketchItems, SketchItems, a geometry's Lines,
// PointLabel, ResultGraphs, Precision), the finite-element analyses' boundary conditions, functions,
// meshes and their settings (BCs, Functions, MeshId, MeshDefaultEdgeLength, a region's Mesh,
// Locations and CutLines), and a material's models for other analysis kinds (SeepModel, Hydraulic,
// the stress-strain fields of SIGMA/W and QUAKE/W). The conversion does not list them: it reads
// what it needs by position, and whatever else is there is named in one note.

void LeftOut::add(const std::string &what) {
    if (!listed(items_, what))
        items_.push_back(what);
}

void LeftOut::children(const GszXmlNode &e, const Names &read, const std::string &place) {
    for (const GszXmlNode &c : e.children) {
        if (!listed(read, c.name))
            add(place + (place.empty() ? "<" : " <") + c.name + ">");
    }
}

void LeftOut::attributes(const GszXmlNode &e, const Names &read) {
    for (const auto &a : e.attrs) {
        if (!listed(read, a.first))
            add("<" + e.name + " " + a.first + ">");
    }
}

void LeftOut::merge(const LeftOut &other) {
    for (const std::string &item : other.items_)
        add(item);
}

std::string LeftOut::note() const {
    if (items_.empty())
        return {};
    // Grouped by where they were found ("material <Color>", "analysis <Duration>"), each place
    // named once and the places in the order first met, so that a file read from its analyses
    // back to its water does not name the analysis twice. What the file itself holds comes first.
    std::vector<std::pair<std::string, std::vector<std::string>>> groups{{std::string(), {}}};
    for (const std::string &item : items_) {
        const std::size_t space = item.find(' ');
        const bool placed = !item.empty() && item.front() != '<' && space != std::string::npos;
        const std::string place = placed ? item.substr(0, space) : std::string();
        const std::string what = placed ? item.substr(space + 1) : item;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == place; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {place, {}});
        group->second.push_back(what);
    }
    std::string text = "Not read, as they do not bear on a limit-equilibrium factor of safety here: ";
    bool firstGroup = true;
    for (const auto &[place, whats] : groups) {
        if (whats.empty())
            continue;
        text += firstGroup ? "" : "; ";
        text += place.empty() ? "" : place + " ";
        for (std::size_t i = 0; i < whats.size(); ++i)
            text += (i ? ", " : "") + whats[i];
        firstGroup = false;
    }
    return text;
}

GszXmlNode renamed(const GszXmlNode &e, const std::string &name) {
    GszXmlNode copy = e;
    copy.name = name;
    return copy;
}

} // namespace gszconvert

namespace {

using namespace gszconvert;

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
        const std::optional<double> v = gszNumber(pieces[i]);
        const double want = (i % 5 == 0) ? 1.0 : 0.0;
        if (!v || !(std::abs(*v - want) <= 1e-12))
            return false;
    }
    return true;
}

const Names kStrengthModels = {"MohrCoulomb",   "UndrainedPhiZero",    "Bedrock", "HighStrength",
                               "ShearNormalFn", "AnisotropicStrength", "Bilinear"};

// A material that no limit-equilibrium analysis can use: why, and whether its model is one never seen.
struct Unusable {
    std::string why;
    bool unseen = false;
};

// The material as the 2012 reader takes it, with what it does not read named; a material without a
// strength model this program knows stays out of the tree and is refused where an analysis uses it.
bool convertMaterial(const GszXmlNode &m, GszXmlNode &copy, Unusable &unusable, LeftOut &leftOut) {
    const std::string name = "material \"" + m.childText("Name", "") + "\"";
    leftOut.children(m, {"Name", "ID", "StressStrain", "SlopeModel"}, "material");
    leftOut.attributes(m, {});
    const GszXmlNode *model = m.child("SlopeModel");
    const std::string modelText = model ? model->text : std::string();
    if (!listed(kStrengthModels, modelText)) {
        // A material of a seepage or stress analysis only has no slope model, or the model None.
        if (modelText.empty() || modelText == "None") {
            unusable.why = name + ", which has no strength model for limit equilibrium (<SlopeModel> " +
                           (model ? modelText : std::string("absent")) + ")";
        } else {
            unusable.why = name + ", whose strength model <SlopeModel> is \"" + modelText + "\"";
            unusable.unseen = true;
        }
        leftOut.add(name + " (<SlopeModel> " + (model ? modelText : std::string("absent")) + ")");
        return false;
    }
    const GszXmlNode *ss = m.child("StressStrain");
    // The 2012 reader reads the fields of the strength model, and refuses the material for one it
    // uses and does not read; the rest is named here.
    if (ss) {
        for (const std::string &field : gszStrengthFields(modelText, *ss).notRead)
            leftOut.add("material <" + field + ">");
    }
    copy = m;
    // An empty stress-strain block of a bedrock says nothing the 2012 reader could use.
    if (modelText == "Bedrock" && ss && std::all_of(ss->children.begin(), ss->children.end(), [](const GszXmlNode &c) {
            return !c.attr("Missing", "").empty() && c.text.empty();
        })) {
        copy.children.erase(std::remove_if(copy.children.begin(), copy.children.end(),
                                           [](const GszXmlNode &c) { return c.name == "StressStrain"; }),
                            copy.children.end());
    }
    return true;
}

// A region's point list: point numbers separated by commas.
bool isPointList(const std::string &text) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string piece =
            trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!piece.empty() && !gszWholeNumber(piece))
            return false;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// The default region materials of the one geometry, when they are given in the one form seen; any
// other form leaves them out (they serve only the note that an analysis's own materials differ).
bool readDefaults(const GszXmlNode &gdc, std::map<std::string, std::string> &defaults) {
    if (gdc.children.size() != 1 || gdc.children.front().name != "GeometryDefaultContext")
        return false;
    const GszXmlNode &c = gdc.children.front();
    if (c.childText("GeometryID", "") != "1")
        return false;
    if (const GszXmlNode *uses = c.child("GeometryUsesMaterials")) {
        for (const GszXmlNode &u : uses->children) {
            const std::string id = u.attr("ID", "");
            if (u.name != "GeometryUsesMaterial" || id.rfind("Regions-", 0) != 0)
                return false;
            defaults[id] = u.attr("Entry", "");
        }
    }
    return true;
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

// The units sentence, shared with the 2012 reader: the numbers are taken as stored, and the project
// works in m and kN.
const char *const kGszImperialRefusal =
    "This file is in Imperial units (ft, lbf); this program reads SI files only. Save "
    "the file in SI units in GeoStudio and import that.";

void GszConversionNotes::add(std::string note, const std::string &analysisId) {
    notes_.push_back({analysisId, std::move(note)});
}

void GszConversionNotes::leftOut(std::vector<std::string> items, const std::string &analysisId) {
    if (analysisId.empty()) {
        auto &file = leftOut_.front().second;
        file.insert(file.end(), items.begin(), items.end());
    } else {
        leftOut_.emplace_back(analysisId, std::move(items));
    }
}

void GszConversionNotes::converted(const std::string &analysisId, bool reinforcementLines) {
    converted_.push_back({analysisId, reinforcementLines});
}

void GszConversionNotes::refuse(const std::string &name, std::string note) {
    refused_.push_back(name);
    add(std::move(note));
}

std::vector<std::string> GszConversionNotes::notes(const std::function<bool(const std::string &)> &leftByReader) const {
    std::vector<std::string> out;
    for (const Note &n : notes_)
        if (n.analysisId.empty() || !leftByReader(n.analysisId))
            out.push_back(n.text);
    bool imported = false, reinforced = false;
    for (const Converted &c : converted_) {
        if (leftByReader(c.analysisId))
            continue;
        imported = true;
        reinforced = reinforced || c.reinforcementLines;
    }
    if (reinforced)
        out.push_back("reinforcement is imported as SLOPE/W 2023 wrote it: 2023 turned Dowel into Pile and Fabric "
                      "into Geosynthetic, and keeps no interface factor and no load distribution, so neither is "
                      "imported");
    // Named only beside an analysis it could have borne on.
    if (imported) {
        gszconvert::LeftOut all;
        for (const auto &[analysisId, items] : leftOut_) {
            if (!analysisId.empty() && leftByReader(analysisId))
                continue;
            for (const std::string &item : items)
                all.add(item);
        }
        const std::string note = all.note();
        if (!note.empty())
            out.push_back(note);
    }
    return out;
}

GszXmlNode gszConvertToVersion8(const GszXmlNode &root, GszConversionNotes &notes) {
    const std::string version = root.attr("Version", "");
    // Only the family's name: the version was read whole before the conversion was chosen.
    const std::string family = gszNumber(version).value_or(0) < 10 ? "2018" : "2023";
    const std::string label = "this GeoStudio " + family + " file (version " + version + ")";

    if (const GszXmlNode *eng = root.find("Coordinates/EngCoords")) {
        const std::string system = eng->attr("UnitSystem", "");
        if (system == "Imperial")
            throw std::runtime_error(kGszImperialRefusal);
        if (system != "Metric")
            throw std::runtime_error("This file is in " +
                                     (system.empty() ? std::string("units it does not name (its <EngCoords> has no "
                                                                   "UnitSystem)")
                                                     : "the unit system \"" + system + "\"") +
                                     "; this program reads SI files only. Save the file in SI units in GeoStudio and "
                                     "import that.");
    }

    GszXmlNode out = node("GSIData", "");
    Library library;
    Index stability, water, contexts, dynamic, stress;
    std::map<std::string, std::string> defaults;
    bool hasDefaults = false, defaultsRead = false;
    std::map<int, Unusable> unusable;
    LeftOut leftOut;
    try {
        leftOut.attributes(root, {"Version"});
        leftOut.children(root,
                         {"Analyses", "Contexts", "Coordinates", "DynamicItems", "Geometries",
                          "GeometryDefaultContexts", "Materials", "Reinforcements", "StabilityItems", "StressItems",
                          "WaterItems"},
                         "");
        const GszXmlNode *geometries = root.child("Geometries");
        if (!geometries)
            throw GszUnseen("the file has no <Geometries>");
        const auto all = geometries->all("Geometry");
        if (all.empty())
            throw GszUnseen("the file has 0 geometries (one is all that has been seen)");
        // The analyses drawn on the first geometry are read; those of the others are refused one by one.
        if (all.size() > 1)
            notes.add("the file has " + std::to_string(all.size()) +
                      " geometries; only the first is read, with the analyses drawn on it");
        const GszXmlNode &geometry = *all.front();
        leftOut.children(geometry, {"Dimension", "Points", "Transformation", "Regions"}, "");
        leftOut.attributes(geometry, {});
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
            onlyChildren(*points, {"Point"}, "the geometry's <Points>");
            for (const GszXmlNode &p : points->children) {
                leftOut.attributes(p, {"X", "Y", "ID"});
                leftOut.children(p, {}, "point");
            }
            items.children.push_back(*points);
        }
        if (const GszXmlNode *regions = geometry.child("Regions")) {
            onlyChildren(*regions, {"Region"}, "the geometry's <Regions>");
            GszXmlNode copy = *regions;
            copy.children.clear();
            for (const GszXmlNode &r : regions->children) {
                const std::string subject = "the geometry's region " + r.childText("ID", "");
                const GszXmlNode &ids = need(r, "PointIDs", subject);
                onlyAttrs(ids, {}, subject + " <PointIDs>");
                onlyChildren(ids, {}, subject + " <PointIDs>");
                if (!isPointList(ids.text))
                    throw GszUnseen(subject + " <PointIDs> is \"" + ids.text + "\", not a list of point numbers");
                leftOut.children(r, {"ID", "PointIDs"}, "region");
                leftOut.attributes(r, {});
                // Only what the 2012 reader reads: a region's mesh may be large.
                GszXmlNode region = node("Region", "");
                for (const GszXmlNode &c : r.children) {
                    if (c.name == "ID" || c.name == "PointIDs")
                        region.children.push_back(c);
                }
                copy.children.push_back(std::move(region));
            }
            items.children.push_back(std::move(copy));
        }
        out.children.push_back(std::move(items));

        if (const GszXmlNode *gdc = root.child("GeometryDefaultContexts")) {
            hasDefaults = true;
            defaultsRead = readDefaults(*gdc, defaults);
            if (!defaultsRead)
                leftOut.add("<GeometryDefaultContexts>");
        }

        if (const GszXmlNode *materials = root.child("Materials")) {
            leftOut.children(*materials, {"Material"}, "materials");
            GszXmlNode copy = *materials;
            copy.children.clear();
            for (const GszXmlNode *m : materials->all("Material")) {
                GszXmlNode converted;
                Unusable why;
                if (convertMaterial(*m, converted, why, leftOut)) {
                    copy.children.push_back(std::move(converted));
                    continue;
                }
                // The ID of a material kept in the tree is read there; this one is read here, as
                // whole as there, since regions are refused by it.
                const std::string id = m->childText("ID", "");
                const std::optional<int> number = id.empty() ? 0 : gszWholeNumber(id);
                if (!number)
                    throw std::runtime_error(
                        "This file is not imported: " +
                        gszNotAWholeNumber("the ID of material \"" + m->childText("Name", "") + "\"", id) +
                        ", so the regions of it cannot be told.");
                unusable[*number] = why;
            }
            out.children.push_back(std::move(copy));
        }

        if (const GszXmlNode *lib = root.child("Reinforcements")) {
            leftOut.children(*lib, {"Reinforcement"}, "reinforcement library");
            for (const GszXmlNode *r : lib->all("Reinforcement"))
                library[r->childText("ID", "")] = r;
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
    if (const GszXmlNode *list = root.child("Analyses")) {
        for (const GszXmlNode *a : list->all("Analysis")) {
            const std::string id = a->childText("ID", "");
            if (a->childText("Kind", "") != "SLOPE/W") {
                analyses.children.push_back(*a);
                continue;
            }
            const std::string name = a->childText("Name", "");
            const std::string subject = "analysis \"" + name + "\"";
            LeftOut analysisLeftOut;
            try {
                for (const Index *index : {&dynamic, &stress}) {
                    if (const GszXmlNode *item = lookup(*index, id))
                        onlyChildren(*item, {"AnalysisID"}, subject, &analysisLeftOut);
                }
                const GszXmlNode *item = lookup(stability, id);
                if (!item)
                    throw GszUnseen(subject + " has no <StabilityItem>");
                const GszXmlNode *context = lookup(contexts, id);
                if (!context)
                    throw GszUnseen(subject + " has no <Context>");
                onlyChildren(*context, {"AnalysisID", "IsDefined", "GeometryUsesMaterials"}, subject, &analysisLeftOut);
                GszXmlNode newContext = node("Context", "");
                newContext.children.push_back(node("AnalysisID", id));
                GszXmlNode uses = node("RegionUsesMaterials", "");
                std::map<std::string, std::string> assigned;
                const GszXmlNode *own = context->child("GeometryUsesMaterials");
                if (own) {
                    onlyAttrs(*own, {"Len"}, subject, &analysisLeftOut);
                    onlyChildren(*own, {"GeometryUsesMaterial"}, subject, &analysisLeftOut);
                    for (const GszXmlNode *u : own->all("GeometryUsesMaterial")) {
                        onlyAttrs(*u, {"ID", "Entry"}, subject, &analysisLeftOut);
                        const std::string rid = u->attr("ID", "");
                        if (rid.rfind("Regions-", 0) != 0)
                            throw GszUnseen(subject + " assigns a material to \"" + rid + "\", not to a region");
                        GszXmlNode r = node("RegionUsesMaterial", "");
                        r.attrs["ID"] = rid.substr(8);
                        r.attrs["UsesID"] = u->attr("Entry", "");
                        uses.children.push_back(std::move(r));
                        assigned[rid] = u->attr("Entry", "");
                    }
                } else if (hasDefaults) {
                    // An analysis that gives its regions no materials of its own takes the geometry's
                    // default ones; in a form not read, they cannot be told.
                    if (!defaultsRead)
                        throw GszUnseen(subject + " has a <Context> with no <GeometryUsesMaterials> beside the file's "
                                                  "<GeometryDefaultContexts>");
                    for (const auto &[rid, entry] : defaults) {
                        GszXmlNode r = node("RegionUsesMaterial", "");
                        r.attrs["ID"] = rid.substr(8);
                        r.attrs["UsesID"] = entry;
                        uses.children.push_back(std::move(r));
                    }
                    assigned = defaults;
                }
                newContext.children.push_back(std::move(uses));
                for (const auto &pair : assigned) {
                    // A material reference that is no number refuses the analysis where it is read.
                    const std::optional<int> material = gszWholeNumber(pair.second);
                    const auto bad = material ? unusable.find(*material) : unusable.end();
                    if (bad == unusable.end())
                        continue;
                    const std::string why =
                        subject + " gives region " + pair.first.substr(8) + " the " + bad->second.why;
                    if (bad->second.unseen)
                        throw GszUnseen(why);
                    throw GszNotCarried(why);
                }
                const bool differ = hasDefaults && defaultsRead && assigned != defaults;
                const GszXmlNode *waterEntry = nullptr;
                if (const GszXmlNode *w = lookup(water, id)) {
                    onlyChildren(*w, {"AnalysisID", "Entry"}, subject, &analysisLeftOut);
                    waterEntry = w->child("Entry");
                }
                bool reinforcementFlag = false, radiusFlag = false;
                GszXmlNode newAnalysis, newSlopeItem;
                std::vector<std::string> analysisNotes;
                convertAnalysis(*a, *item, waterEntry, library, reinforcementFlag, radiusFlag, newAnalysis,
                                newSlopeItem, analysisNotes, analysisLeftOut);
                if (differ)
                    notes.add(subject + ": its region materials differ from the geometry's default ones in "
                                        "<GeometryDefaultContexts>; the analysis's own, from its <Context>, are used",
                              id);
                if (radiusFlag)
                    notes.add(subject +
                                  ": the entry-and-exit search's radius increments are read from <Radius NumInc>, "
                                  "the one count a 2018 / 2023 file keeps (2012 keeps <RadiusInc> too; every 2012 "
                                  "file seen has the two equal)",
                              id);
                for (std::string &n : analysisNotes)
                    notes.add(std::move(n), id);
                notes.leftOut(analysisLeftOut.items(), id);
                notes.converted(id, reinforcementFlag);
                analyses.children.push_back(std::move(newAnalysis));
                newContexts.children.push_back(std::move(newContext));
                slopeItems.children.push_back(std::move(newSlopeItem));
            } catch (const GszNotCarried &known) {
                notes.refuse(name, subject + " is NOT imported: " + known.what());
            } catch (const GszUnseen &unseen) {
                notes.refuse(name, subject + " is NOT imported: " + unseen.what() +
                                       ", which this program has not seen in a 2018 / 2023 file and does not guess at");
            }
        }
    }
    out.children.push_back(std::move(analyses));
    out.children.push_back(std::move(newContexts));
    out.children.push_back(std::move(slopeItems));
    notes.leftOut(leftOut.items());
    return out;
}

} // namespace tarvelo
