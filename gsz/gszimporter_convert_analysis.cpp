// The conversion of one SLOPE/W analysis of a GeoStudio 2018 or 2023 tree into the 2012 analysis
// and slope item: settings, water, slip surface, loads, reinforcement, crack and piezometric lines.
#include "gsz/GszProject.h"
#include "gsz/gszimporter_convert.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvelo::gszconvert {

namespace {

bool listed(const Names &names, const std::string &value) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

// A number of the library's entry, taken whole; none when the entry has no such element or leaves
// it empty, and a refusal of the analysis for any other text.
std::optional<double> libraryNumber(const GszXmlNode *value, const std::string &subject) {
    if (!value || value->text.empty())
        return std::nullopt;
    const std::optional<double> number = gszNumber(value->text);
    if (!number)
        throw GszNotCarried(gszNotANumber(subject + " <" + value->name + ">", value->text));
    return number;
}

// A reduction factor of an anchor that is not F-of-S dependent divides the value it applies to, as
// SLOPE/W applies it; the quotient is carried, and the sum is returned for the note ("2000 / 2 =
// 1000 kN"). A factor of 1 changes nothing. SLOPE/W does not combine these factors with F-of-S
// dependence; such a pair is refused, and so is a factor that is empty or not above 0.
std::string foldReduction(const GszXmlNode &entry, const char *factorName, const char *valueName, const char *attr,
                          const char *unit, bool dependent, const std::string &subject, GszXmlNode &r) {
    const GszXmlNode *factor = entry.child(factorName);
    if (!factor)
        return {};
    const double f = libraryNumber(factor, subject).value_or(0);
    if (f == 1.0)
        return {};
    if (dependent)
        throw GszNotCarried(subject + " is F-of-S dependent and has <" + std::string(factorName) + "> " + factor->text +
                            ", a pair that the 2012 layout has no form for");
    if (!(f > 0))
        throw GszUnseen(subject + " <" + std::string(factorName) + "> is \"" + factor->text + "\"");
    const GszXmlNode *value = entry.child(valueName);
    const std::optional<double> given = libraryNumber(value, subject);
    if (!given)
        return {};
    const double v = *given / f;
    if (!std::isfinite(v))
        throw GszNotCarried(subject + " <" + std::string(valueName) + "> " + value->text + " divided by <" +
                            factorName + "> " + factor->text + " is not a finite number");
    r.attrs[attr] = jnum(v);
    return value->text + " / " + factor->text + " = " + jnum(v) + " " + unit;
}

// A unit weight of water where water acts: the weight this program gives water in every case, or a
// refusal naming the file's.
void checkWaterWeight(const GszXmlNode &weight, const std::string &subject, const char *what) {
    if (weight.text.empty() || (weight.attr("Missing", "") == "true"))
        return;
    const std::optional<double> value = gszNumber(weight.text);
    if (!value)
        throw GszNotCarried(gszNotANumber(subject + " <UnitWaterWeight>", weight.text));
    // 9.807 is the weight this program gives water in every case; GeoStudio writes it so.
    if (std::abs(*value - 9.807) > 1e-9)
        throw GszNotCarried(subject + " weighs " + what + "water at <UnitWaterWeight> " + weight.text +
                            " kN/m3, and this program weighs water at 9.807 kN/m3 in every case, so its water "
                            "pressures would differ");
}

// A tension crack drawn as a line that holds water, whose weight then acts on the slip surface.
bool crackHoldsWater(const GszXmlNode *crack) {
    if (!crack || crack->childText("TensionOption", "") != "Line")
        return false;
    const GszXmlNode *filled = crack->child("PctFilledWithWater");
    return filled && !filled->text.empty() && gszNumber(filled->text).value_or(1) != 0;
}

GszXmlNode reinforcementFromLine(const GszXmlNode &line, const std::string &w, const Library &library,
                                 std::vector<std::string> &notes, LeftOut &leftOut) {
    const std::string subject = w + " reinforcement line " + line.attr("ID", "");
    onlyChildren(line, {}, subject, &leftOut);
    onlyAttrs(line, {"ID", "Reinforcement", "Point1Id", "Point2Id"}, subject, &leftOut);
    const std::string ref = line.attr("Reinforcement", "");
    const auto found = library.find(ref);
    if (found == library.end())
        throw GszUnseen(subject + " names reinforcement " + ref + ", which is not in the file's library");
    const GszXmlNode &entry = *found->second;
    GszXmlNode r = node("Reinforcement", "");
    r.attrs["ID"] = line.attr("ID", "");
    r.attrs["PointNum1"] = line.attr("Point1Id", "");
    r.attrs["PointNum2"] = line.attr("Point2Id", "");
    const auto copy = [&entry, &r](const char *from, const char *to) {
        if (const GszXmlNode *c = entry.child(from))
            r.attrs[to] = c->text;
    };
    const GszXmlNode *type = entry.child("Type");
    if (!type) {
        const std::string anchor = subject + " (an anchor)";
        onlyChildren(entry,
                     {"Name", "Color", "ID", "Spacing", "BondLength", "BondDiameter", "ShearForce", "TensileCapacity",
                      "PulloutResistance", "FofSDependent", "ShearReductionFactor", "PulloutReductionFactor",
                      "ReinforcementForceReductionFactor", "ForceDistribution"},
                     anchor, &leftOut, "reinforcement");
        // A force applied where the anchor crosses the slip surface; the 2012 layout spreads it.
        if (const GszXmlNode *d = entry.child("ForceDistribution"); d && !holdsNothing(*d)) {
            if (d->text == "Concentrated")
                throw GszNotCarried(anchor + " applies its force with <ForceDistribution> " + d->text +
                                    ", which the 2012 layout has no form for and which changes the factor of safety");
            onlyText(*d, {}, anchor);
        }
        const GszXmlNode *dependent = entry.child("FofSDependent");
        if (dependent)
            onlyText(*dependent, {"true", "false"}, anchor);
        copy("Spacing", "Spacing");
        copy("BondLength", "BondLength");
        copy("BondDiameter", "BondDiameter");
        copy("ShearForce", "ShearCapacity");
        copy("ShearReductionFactor", "ShearFofS");
        copy("FofSDependent", "FofSDependent");
        copy("TensileCapacity", "ReinfCapacity");
        copy("PulloutResistance", "BondSkinFriction");
        const bool fofs = dependent && dependent->text == "true";
        // SLOPE/W puts an F-of-S dependent anchor's force, divided by the F.S., on the slices like any
        // other force, so it also presses the mass on its base; here such a force counts only on the
        // resisting side, and an anchor leaning the least along the sliding counts not at all.
        if (fofs)
            notes.push_back(anchor + ": it is F-of-S dependent; SLOPE/W applies its force divided by the factor of "
                                     "safety to the slices, where it also adds to the normal force on the slip "
                                     "surface, while here it counts only in the resisting moment and horizontal "
                                     "force, and not at all where its pull leans along the sliding, so the factor "
                                     "of safety may differ widely where it crosses the slip surface near a right "
                                     "angle");
        const std::string tensile = foldReduction(entry, "ReinforcementForceReductionFactor", "TensileCapacity",
                                                  "ReinfCapacity", "kN", fofs, anchor, r);
        const std::string pullout = foldReduction(entry, "PulloutReductionFactor", "PulloutResistance",
                                                  "BondSkinFriction", "kPa", fofs, anchor, r);
        if (!tensile.empty() || !pullout.empty())
            notes.push_back(anchor +
                            ": its reduction factors divide its capacities, as SLOPE/W does for an anchor "
                            "that is not F-of-S dependent; imported: " +
                            (tensile.empty() ? std::string() : "tensile capacity " + tensile) +
                            (!tensile.empty() && !pullout.empty() ? ", " : "") +
                            (pullout.empty() ? std::string() : "pullout resistance " + pullout));
    } else if (type->text == "Pile") {
        onlyChildren(entry, {"Name", "Type", "ID", "Color", "ShearForce", "ShearReductionFactor", "Spacing"},
                     subject + " (a Pile)", &leftOut, "reinforcement");
        r.attrs["Type"] = "Dowel";
        copy("ShearForce", "ShearCapacity");
        copy("ShearReductionFactor", "ShearFofS");
        copy("Spacing", "Spacing");
    } else if (type->text == "Geosynthetic") {
        onlyChildren(entry, {"Name", "Type", "ID", "Color", "TensileCapacity", "PulloutResistance", "FofSDependent"},
                     subject + " (a Geosynthetic)", &leftOut, "reinforcement");
        r.attrs["Type"] = "Fabric";
        copy("TensileCapacity", "ReinfCapacity");
        copy("PulloutResistance", "BondSkinFriction");
        copy("FofSDependent", "FofSDependent");
    } else {
        throw GszUnseen(subject + " is a " + type->text);
    }
    return r;
}

// Appends the children of a converted list to the one of that name already in the entry, so that a
// file with both forms keeps both (the 2012 reader reads the first element of a name only).
void appendMerged(GszXmlNode &entry, GszXmlNode list) {
    for (GszXmlNode &c : entry.children) {
        if (c.name == list.name) {
            for (GszXmlNode &item : list.children)
                c.children.push_back(std::move(item));
            return;
        }
    }
    entry.children.push_back(std::move(list));
}

} // namespace

void convertEntryItems(const GszXmlNode &entry, const std::string &w, const Library &library, GszXmlNode &newEntry,
                       bool &reinforcementFlag, std::vector<std::string> &notes, LeftOut &leftOut) {
    if (const GszXmlNode *s = entry.child("Surcharges")) {
        onlyAttrs(*s, {"Len"}, w, &leftOut);
        onlyChildren(*s, {"Surcharge"}, w, &leftOut);
        GszXmlNode lines = node("PressureLines", "");
        for (const GszXmlNode *c : s->all("Surcharge")) {
            onlyChildren(*c, {"ID", "DataPoints", "Pressure"}, w + " <Surcharge>", &leftOut);
            onlyAttrs(*c, {}, w + " <Surcharge>", &leftOut);
            if (const GszXmlNode *d = c->child("DataPoints"))
                checkedRefs(*d, w, &leftOut);
            lines.children.push_back(renamed(*c, "PressureLine"));
        }
        newEntry.children.push_back(std::move(lines));
    }
    if (const GszXmlNode *s = entry.child("Seismic")) {
        onlyAttrs(*s, {"Horizontal", "Vertical"}, w, &leftOut);
        onlyChildren(*s, {}, w, &leftOut);
        newEntry.children.push_back(*s);
    }
    if (const GszXmlNode *l = entry.child("LineLoadPoints")) {
        onlyAttrs(*l, {"Len"}, w, &leftOut);
        onlyChildren(*l, {"LineLoadPoint"}, w, &leftOut);
        for (const GszXmlNode *p : l->all("LineLoadPoint")) {
            onlyChildren(*p, {"ID", "LineLoad"}, w + " <LineLoadPoint>", &leftOut);
            if (const GszXmlNode *load = p->child("LineLoad")) {
                onlyAttrs(*load, {"Value", "Direction"}, w + " <LineLoad>", &leftOut);
                onlyChildren(*load, {}, w + " <LineLoad>", &leftOut);
            }
        }
        newEntry.children.push_back(*l);
    }
    if (const GszXmlNode *r = entry.child("Reinforcements")) {
        onlyAttrs(*r, {"Len"}, w, &leftOut);
        onlyChildren(*r, {"Reinforcement"}, w, &leftOut);
        for (const GszXmlNode *c : r->all("Reinforcement")) {
            onlyChildren(*c, {}, w + " reinforcement", &leftOut);
            onlyAttrs(*c,
                      {"ID", "Type", "PointNum1", "PointNum2", "LoadDistribution", "BondSkinFriction", "ShearCapacity",
                       "ReinfCapacity", "InterfaceFactor", "FofSDependent", "ShearFofS", "Spacing", "BondDiameter",
                       "BondLength"},
                      w + " reinforcement", &leftOut);
            if (c->attrs.count("Type"))
                onlyAttr(*c, "Type", {"Dowel", "Fabric"}, w + " reinforcement");
        }
        newEntry.children.push_back(*r);
    }
    if (const GszXmlNode *lines = entry.child("ReinforcementLines")) {
        onlyAttrs(*lines, {"Len"}, w, &leftOut);
        onlyChildren(*lines, {"ReinforcementLine"}, w, &leftOut);
        GszXmlNode out = node("Reinforcements", "");
        for (const GszXmlNode *l : lines->all("ReinforcementLine"))
            out.children.push_back(reinforcementFromLine(*l, w, library, notes, leftOut));
        appendMerged(newEntry, std::move(out));
        reinforcementFlag = true;
    }
    if (const GszXmlNode *t = entry.child("TensionCrack")) {
        const std::string crack = w + " <TensionCrack>";
        onlyChildren(*t, {"TensionOption", "DataPoints", "PctFilledWithWater", "UnitWaterWeight"}, crack, &leftOut);
        // No option is no crack, as "None" is; the 2012 reader names points kept for none.
        if (const GszXmlNode *o = t->child("TensionOption"))
            onlyText(*o, {"Line", "None"}, w);
        if (const GszXmlNode *d = t->child("DataPoints"))
            checkedRefs(*d, w, &leftOut);
        // The weight of the water in the crack acts only where the crack is drawn and holds water.
        if (const GszXmlNode *u = t->child("UnitWaterWeight")) {
            if (crackHoldsWater(t))
                checkWaterWeight(*u, crack, "its ");
            else
                leftOut.add("crack <UnitWaterWeight>");
        }
        GszXmlNode copy = *t;
        copy.children.erase(std::remove_if(copy.children.begin(), copy.children.end(),
                                           [](const GszXmlNode &c) { return c.name == "UnitWaterWeight"; }),
                            copy.children.end());
        newEntry.children.push_back(std::move(copy));
    }
    for (const char *kind : {"PiezometricLines", "PiezometricSurfaces"}) {
        const GszXmlNode *list = entry.child(kind);
        if (!list)
            continue;
        const bool surfaces = std::string(kind) == "PiezometricSurfaces";
        const char *item = surfaces ? "PiezometricSurface" : "PiezometricLine";
        onlyAttrs(*list, {"Len"}, w, &leftOut);
        onlyChildren(*list, {item}, w, &leftOut);
        GszXmlNode out = node("PiezometricLines", "");
        for (const GszXmlNode *p : list->all(item)) {
            if (surfaces) {
                onlyChildren(*p, {"ID", "DataPoints", "CapSuction", "MaxSuction"}, w + " <PiezometricSurface>",
                             &leftOut);
                // The most suction GeoStudio lets act above the surface, used only when it caps suction.
                const GszXmlNode *cap = p->child("CapSuction");
                if (cap)
                    onlyText(*cap, {"false", ""}, w);
                if (p->child("MaxSuction"))
                    leftOut.add("analysis <MaxSuction>");
            } else {
                onlyChildren(*p, {"ID", "DataPoints"}, w + " <PiezometricLine>", &leftOut);
            }
            GszXmlNode line = node("PiezometricLine", "");
            if (const GszXmlNode *id = p->child("ID"))
                line.children.push_back(*id);
            if (const GszXmlNode *d = p->child("DataPoints")) {
                checkedRefs(*d, w, &leftOut);
                line.children.push_back(*d);
            }
            out.children.push_back(std::move(line));
        }
        appendMerged(newEntry, std::move(out));
    }
    if (const GszXmlNode *m = entry.child("MaterialUsesPiezs")) {
        onlyAttrs(*m, {"Len"}, w, &leftOut);
        onlyChildren(*m, {"MaterialUsesPiez"}, w, &leftOut);
        for (const GszXmlNode *c : m->all("MaterialUsesPiez"))
            onlyAttrs(*c, {"ID", "UsesID"}, w, &leftOut);
        newEntry.children.push_back(*m);
    }
}

namespace {

// The slip surfaces an analysis searches, by its option or, without one, its entry and exit.
enum class Search { GridAndRadius, EntryAndExit, Block, FullySpecified };

Search searchOf(const GszXmlNode &slip, const std::string &w) {
    if (const GszXmlNode *option = slip.child("Option")) {
        onlyText(*option, {"GridAndRadius", "Block", "FullySpecified"}, w);
        return option->text == "GridAndRadius" ? Search::GridAndRadius
               : option->text == "Block"       ? Search::Block
                                               : Search::FullySpecified;
    }
    if (slip.child("EntryExit"))
        return Search::EntryAndExit;
    // A slip surface of a 3-D model: a section has no third coordinate to carry it in.
    if (slip.child("EntryExit3D"))
        throw GszNotCarried(w + " searches by a 3-D entry and exit (<EntryExit3D>), which a section cannot carry");
    throw GszUnseen(w + " <SlipSurface> has no <Option> and no <EntryExit>");
}

// The grid of circle centres of a grid-and-radius search. Its block angles serve a block search's
// grids only: a grid and radius never reads them.
GszXmlNode centreGrid(const GszXmlNode &g, const std::string &w, LeftOut &leftOut) {
    const Names angles = {"Angle1", "Angle2", "NumAngleDiv"};
    onlyAttrs(g,
              {"NumXInc", "NumYInc", "PointUL", "PointLL", "PointLR", "ArrowCorner", "Angle1", "Angle2", "NumAngleDiv"},
              w, &leftOut);
    onlyChildren(g, {}, w, &leftOut);
    GszXmlNode grid = renamed(g, "SlipSurfaceGrid");
    for (const std::string &a : angles) {
        if (grid.attrs.erase(a))
            leftOut.add("analysis <Grid " + a + ">");
    }
    return grid;
}

// The radius lines of a grid-and-radius search: its four corners and increments. GeoStudio names
// the upper corners twice (PointLeftCorner, PointRightCorner) and marks them as points (UsePoints
// true); another value of these would be radii given some other way.
GszXmlNode radiusLines(const GszXmlNode &r, const std::string &w, LeftOut &leftOut) {
    onlyAttrs(
        r, {"NumInc", "PointUL", "PointUR", "PointLL", "PointLR", "UsePoints", "PointLeftCorner", "PointRightCorner"},
        w, &leftOut);
    onlyChildren(r, {}, w, &leftOut);
    if (!r.attr("UsePoints", "").empty())
        onlyAttr(r, "UsePoints", {"true"}, w);
    const auto again = [&](const char *name, const char *same) {
        const std::string v = r.attr(name, "");
        if (!v.empty() && v != r.attr(same, ""))
            throw GszUnseen(w + " <Radius " + name + "=\"" + v + "\"> names another point than its " + same + " " +
                            r.attr(same, ""));
    };
    again("PointLeftCorner", "PointUL");
    again("PointRightCorner", "PointUR");
    GszXmlNode radius = renamed(r, "SlipSurfaceRadius");
    for (const char *a : {"UsePoints", "PointLeftCorner", "PointRightCorner"}) {
        if (radius.attrs.erase(a))
            leftOut.add(std::string("analysis <Radius ") + a + ">");
    }
    return radius;
}

} // namespace

void convertAnalysis(const GszXmlNode &analysis, const GszXmlNode &stabilityItem, const GszXmlNode *waterEntry,
                     const Library &library, bool &reinforcementFlag, bool &radiusFlag, GszXmlNode &newAnalysis,
                     GszXmlNode &newSlopeItem, std::vector<std::string> &notes, LeftOut &leftOut) {
    const std::string w = "analysis \"" + analysis.childText("Name", "") + "\"";

    // Solver controls, descriptions and result graphs that no factor of safety depends on; anything
    // else here that is not read may set it, and refuses the analysis.
    const Names controls = {"ExcludeInitDeformation",  "IterationControls", "ComputedPhysics", "ConvergenceCriteria",
                            "UnderRelaxationCriteria", "ToSolve",           "Description",     "ResultGraphs"};
    Names known = {"Name", "ID", "Kind", "Method", "GeometryId", "TimeIncrements", "ParentID"};
    known.insert(known.end(), controls.begin(), controls.end());
    onlyChildren(analysis, known, w, &leftOut);
    for (const GszXmlNode &c : analysis.children) {
        if (listed(controls, c.name))
            leftOut.add("analysis <" + c.name + ">");
    }
    onlyText(need(analysis, "Method", w), {"Spencer", "Morgenstern-Price", "Bishop", "Janbu", "Ordinary"}, w);
    if (const GszXmlNode *g = analysis.child("GeometryId")) {
        if (g->text != "1")
            throw GszNotCarried(w + " is drawn on geometry " + g->text +
                                " (<GeometryId>); this program reads the file's first geometry only");
    }
    if (const GszXmlNode *t = analysis.child("TimeIncrements")) {
        leftOut.children(*t, {"TimeSteps"}, "analysis");
        if (const GszXmlNode *steps = t->child("TimeSteps")) {
            onlyChildren(*steps, {"TimeStep"}, w, &leftOut);
            if (steps->all("TimeStep").size() != 1)
                throw GszUnseen(w + " has more than one time step");
        }
    }
    newAnalysis = node("Analysis", "");
    for (const char *name : {"ID", "Name", "Kind", "Method"}) {
        if (const GszXmlNode *c = analysis.child(name))
            newAnalysis.children.push_back(*c);
    }

    if (!waterEntry)
        throw GszUnseen(w + " has no <WaterItem>");
    const std::string water = w + " <WaterItem>";
    onlyChildren(*waterEntry, {"UnitWaterWeight", "ResultInputInfo", "WaterBulkMod"}, water, &leftOut, "water");
    // The bulk modulus of water serves the deformation and dynamic analyses only.
    leftOut.children(*waterEntry, {"UnitWaterWeight", "ResultInputInfo"}, "water");
    const GszXmlNode *info = waterEntry->child("ResultInputInfo");
    if (info) {
        onlyChildren(*info, {"Option"}, w, &leftOut);
        onlyText(need(*info, "Option", w), {"PiezoLine", "PiezoSurface"}, w);
    } else {
        newAnalysis.children.push_back(node("SlopePWPCondSource", "None"));
    }

    // A child analysis reads its parent's results where it takes something from them: its pore
    // water, when the file names no line of its own for it (a stress-based method, which would take
    // the parent's stresses, is refused with the method above). With its own piezometric line and
    // its own items, as every SLOPE/W analysis of the file keeps them, it needs nothing of its parent.
    // The file's IDs count from 1: a parent of 0, or of none, is no parent.
    if (const GszXmlNode *parent = analysis.child("ParentID")) {
        if (!info && !parent->text.empty() && parent->text != "0")
            throw GszNotCarried(w +
                                " names no piezometric line of its own for its pore water (its <WaterItem> has "
                                "no <ResultInputInfo>), so it takes it from its parent analysis (<ParentID> " +
                                parent->text + "), whose results this program does not compute");
        leftOut.add("analysis <ParentID>");
    }

    const GszXmlNode *entry = stabilityItem.child("Entry");
    if (!entry)
        throw GszUnseen(w + " has no <Entry>");
    onlyChildren(stabilityItem, {"Entry", "AnalysisID"}, w, &leftOut);
    const std::string stability = w + " <StabilityItem>";
    onlyChildren(*entry,
                 {"SlipSurface", "DataPoints", "Surcharges", "LambdaSettings", "Reinforcements", "Seismic",
                  "TensionCrack", "ReinforcementLines", "PiezometricSurfaces", "PiezometricLines", "LineLoadPoints",
                  "MaterialUsesPiezs", "InitialInputInfo", "Convergence"},
                 stability, &leftOut);
    // Where the initial pore water comes from: "Parent" takes it from a parent analysis where the
    // analysis has one and names no line of its own, which is refused above.
    if (const GszXmlNode *initial = entry->child("InitialInputInfo")) {
        onlyChildren(*initial, {"Option"}, w + " <InitialInputInfo>", &leftOut);
        onlyText(need(*initial, "Option", w + " <InitialInputInfo>"), {"Parent"}, w);
    }
    // The optimisation's tolerance: a converted analysis never optimises its critical surface.
    if (const GszXmlNode *convergence = entry->child("Convergence")) {
        onlyAttrs(*convergence, {"OptimizationTolerance"}, w + " <Convergence>", &leftOut);
        onlyChildren(*convergence, {}, w + " <Convergence>", &leftOut);
        leftOut.add("analysis <Convergence>");
    }
    // The weight of water acts only where a piezometric line or surface gives the analysis pore
    // water, or a crack holds water without a weight of its own.
    if (const GszXmlNode *u = waterEntry->child("UnitWaterWeight")) {
        bool pore = false;
        for (const char *kind : {"PiezometricLines", "PiezometricSurfaces"}) {
            if (const GszXmlNode *list = entry->child(kind))
                pore = pore || !list->children.empty();
        }
        const GszXmlNode *crack = entry->child("TensionCrack");
        if ((info && pore) || (crackHoldsWater(crack) && !crack->child("UnitWaterWeight")))
            checkWaterWeight(*u, water, "");
        else
            leftOut.add("water <UnitWaterWeight>");
    }
    GszXmlNode newEntry = node("Entry", "");
    if (const GszXmlNode *d = entry->child("DataPoints")) {
        onlyAttrs(*d, {"Len"}, w, &leftOut);
        onlyChildren(*d, {"DataPoint"}, w, &leftOut);
        for (const GszXmlNode *p : d->all("DataPoint"))
            onlyAttrs(*p, {"X", "Y", "Number"}, w, &leftOut);
        newEntry.children.push_back(*d);
    }

    const GszXmlNode *slip = entry->child("SlipSurface");
    if (!slip)
        throw GszUnseen(w + " has no <SlipSurface>");
    onlyChildren(*slip,
                 {"Option", "Grid", "Radius", "Limit", "DirectionOfSlip", "MinimumDepth", "MinimumVolume", "EntryExit",
                  "Block", "Axis", "FullySpecifiedSlips", "EntryExit3D"},
                 w + " <SlipSurface>", &leftOut);
    const Search search = searchOf(*slip, w);
    // What belongs to another search than the analysis's own is left out unread: a file keeps the
    // grids and ranges of every search once set, and GeoStudio writes placeholders of them.
    const auto unused = [&](const char *name) {
        if (slip->child(name))
            leftOut.add(std::string("analysis <") + name + ">");
    };
    if (search == Search::GridAndRadius || search == Search::EntryAndExit)
        unused("Block");
    if (search != Search::GridAndRadius)
        unused("Grid");
    if (search != Search::EntryAndExit)
        unused("EntryExit");
    if (search != Search::FullySpecified)
        unused("FullySpecifiedSlips");
    if (search == Search::Block || search == Search::FullySpecified)
        unused("Radius");
    unused("EntryExit3D");
    if (search != Search::EntryAndExit)
        newAnalysis.children.push_back(node("SlipSurfaceOption", slip->child("Option")->text));
    if (const GszXmlNode *d = slip->child("DirectionOfSlip")) {
        // Left to right is the direction an analysis takes without one.
        onlyText(*d, {"RightToLeft", "LeftToRight"}, w);
        if (d->text == "RightToLeft")
            newAnalysis.children.push_back(node("SlipDirection", d->text));
    }
    // The shallowest and the smallest sliding mass a search keeps; in a section the volume is one
    // per metre, an area in m2. Read where they stand, so that a refusal names them as the file does.
    GszXmlNode convergence = node("Convergence", "");
    for (const auto &[name, to] : {std::pair<const char *, const char *>{"MinimumDepth", "MinSlipSurfaceDepth"},
                                   {"MinimumVolume", "MinSlipSurfaceVolume"}}) {
        const GszXmlNode *m = slip->child(name);
        if (!m)
            continue;
        onlyAttrs(*m, {"Missing"}, w, &leftOut);
        onlyChildren(*m, {}, w, &leftOut);
        if (m->text.empty())
            continue;
        if (!gszNumber(m->text))
            throw GszNotCarried(gszNotANumber(w + " <" + name + ">", m->text));
        convergence.children.push_back(node(to, m->text));
    }
    if (!convergence.children.empty())
        newAnalysis.children.push_back(std::move(convergence));

    const GszXmlNode *radius = slip->child("Radius");
    if (search == Search::GridAndRadius) {
        if (const GszXmlNode *g = slip->child("Grid"))
            newEntry.children.push_back(centreGrid(*g, w, leftOut));
        if (radius)
            newEntry.children.push_back(radiusLines(*radius, w, leftOut));
    }
    if (search == Search::EntryAndExit) {
        const GszXmlNode &ee = *slip->child("EntryExit");
        const std::string subject = w + " <EntryExit>";
        onlyChildren(ee,
                     {"LeftSideLeftPt", "LeftSideRightPt", "RightSideLeftPt", "RightSideRightPt", "LeftInc", "RightInc",
                      "RightOption"},
                     subject, &leftOut);
        onlyAttrs(ee, {}, subject, &leftOut);
        const Names corners = {"LeftSideLeftPt", "LeftSideRightPt", "RightSideLeftPt", "RightSideRightPt"};
        GszXmlNode copy = node("SlipEntryExit", "");
        for (const GszXmlNode &c : ee.children) {
            if (!listed(corners, c.name))
                continue;
            onlyAttrs(c, {"X", "Y"}, subject, &leftOut);
            onlyChildren(c, {}, subject, &leftOut);
            copy.children.push_back(c);
        }
        // The number of parts each range is divided in: a count, carried as the 2012 reader reads it.
        for (const char *inc : {"LeftInc", "RightInc"}) {
            if (const GszXmlNode *c = ee.child(inc)) {
                onlyAttrs(*c, {}, subject, &leftOut);
                onlyChildren(*c, {}, subject, &leftOut);
                const std::optional<int> count = gszWholeNumber(c->text);
                if (c->text.empty() || (count && *count < 0))
                    throw GszUnseen(subject + " <" + inc + "> is \"" + c->text + "\"");
                if (!count)
                    throw GszNotCarried(gszNotAWholeNumber(subject + " <" + inc + ">", c->text));
                copy.children.push_back(*c);
            }
        }
        // An exit given as one point is an exit range of no width.
        if (const GszXmlNode *exit = ee.child("RightOption")) {
            onlyText(*exit, {"Point"}, subject);
            const GszXmlNode *point = ee.child("RightSideLeftPt");
            if (!point || ee.child("RightSideRightPt") || ee.child("RightInc"))
                throw GszUnseen(subject + " gives its exit as a point but not as one <RightSideLeftPt>");
            copy.children.push_back(renamed(*point, "RightSideRightPt"));
            copy.children.push_back(node("RightInc", "0"));
            notes.push_back(w + ": its entry-and-exit search exits at one point (<RightOption> Point), imported "
                                "as an exit range of no width");
        }
        // Of the radius block an entry-and-exit search reads its count alone; its corners are those
        // of a grid and radius.
        if (radius) {
            onlyAttrs(*radius,
                      {"NumInc", "PointUL", "PointUR", "PointLL", "PointLR", "UsePoints", "PointLeftCorner",
                       "PointRightCorner"},
                      w, &leftOut);
            onlyChildren(*radius, {}, w, &leftOut);
            for (const auto &a : radius->attrs) {
                if (a.first != "NumInc")
                    leftOut.add("analysis <Radius " + a.first + ">");
            }
        }
        if (radius && !radius->attr("NumInc", "").empty()) {
            const std::string inc = radius->attr("NumInc", "");
            const std::optional<int> count = gszWholeNumber(inc);
            if (!count)
                throw GszNotCarried(gszNotAWholeNumber(w + " <Radius NumInc>", inc));
            if (*count < 0)
                throw GszUnseen(w + " <Radius NumInc=\"" + inc + "\">");
            copy.children.push_back(node("RadiusInc", inc));
            radiusFlag = true;
        } else {
            copy.children.push_back(node("RadiusInc", "4"));
            notes.push_back(w + ": its entry-and-exit search gives no radius increments (<Radius NumInc>); the "
                                "default of 4 is used, so the surfaces tried may differ from GeoStudio's");
        }
        newEntry.children.push_back(std::move(copy));
    }
    if (search == Search::Block) {
        const GszXmlNode *b = slip->child("Block");
        if (b) {
            const std::string subject = w + " <Block>";
            onlyChildren(*b, {"LeftGrid", "RightGrid"}, subject, &leftOut);
            onlyAttrs(*b, {}, subject, &leftOut);
            for (const GszXmlNode &c : b->children) {
                onlyAttrs(c,
                          {"PointUL", "PointLL", "PointLR", "NumXInc", "NumYInc", "ArrowCorner", "Angle1", "Angle2",
                           "NumAngleDiv"},
                          subject, &leftOut);
                onlyChildren(c, {}, subject, &leftOut);
            }
            newEntry.children.push_back(renamed(*b, "SlipSurfaceBlock"));
        }
    }
    if (const GszXmlNode *a = slip->child("Axis")) {
        onlyAttrs(*a, {"ID"}, w + " <Axis>", &leftOut);
        onlyChildren(*a, {}, w + " <Axis>", &leftOut);
        newEntry.children.push_back(renamed(*a, "SlipSurfaceAxis"));
    }
    if (search == Search::FullySpecified) {
        if (const GszXmlNode *f = slip->child("FullySpecifiedSlips")) {
            onlyAttrs(*f, {"Len"}, w, &leftOut);
            onlyChildren(*f, {"FullySpecifiedSlip"}, w, &leftOut);
            GszXmlNode out = node("FullySpecifiedSlipSurfaces", "");
            for (const GszXmlNode *s : f->all("FullySpecifiedSlip")) {
                onlyChildren(*s, {"ID", "DataPoints"}, w + " <FullySpecifiedSlip>", &leftOut);
                if (const GszXmlNode *d = s->child("DataPoints"))
                    checkedRefs(*d, w, &leftOut);
                out.children.push_back(renamed(*s, "FullySpecifiedSlipSurface"));
            }
            newEntry.children.push_back(std::move(out));
        }
    }
    if (const GszXmlNode *l = slip->child("Limit")) {
        onlyAttrs(*l, {"XLeft", "YLeft", "XRight", "YRight"}, w, &leftOut);
        onlyChildren(*l, {}, w, &leftOut);
        newEntry.children.push_back(renamed(*l, "SlipSurfaceLimit"));
    }
    // The values of lambda GeoStudio tries on its way to the one that balances both equations.
    if (const GszXmlNode *lambda = entry->child("LambdaSettings")) {
        onlyChildren(*lambda, {"LambdaValues"}, w, &leftOut);
        leftOut.add("analysis <LambdaSettings>");
    }

    convertEntryItems(*entry, w, library, newEntry, reinforcementFlag, notes, leftOut);

    newSlopeItem = node("SlopeItem", "");
    newSlopeItem.children.push_back(node("AnalysisID", analysis.childText("ID", "")));
    newSlopeItem.children.push_back(std::move(newEntry));
}

} // namespace tarvelo::gszconvert
