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

GszXmlNode reinforcementFromLine(const GszXmlNode &line, const std::string &w, const Library &library,
                                 std::vector<std::string> &notes) {
    const std::string subject = w + " reinforcement line " + line.attr("ID", "");
    onlyChildren(line, {}, subject);
    onlyAttrs(line, {"ID", "Reinforcement", "Point1Id", "Point2Id"}, subject);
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
                     anchor);
        // A force applied where the anchor crosses the slip surface; the 2012 layout spreads it.
        if (const GszXmlNode *d = entry.child("ForceDistribution")) {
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
                     subject + " (a Pile)");
        r.attrs["Type"] = "Dowel";
        copy("ShearForce", "ShearCapacity");
        copy("ShearReductionFactor", "ShearFofS");
        copy("Spacing", "Spacing");
    } else if (type->text == "Geosynthetic") {
        onlyChildren(entry, {"Name", "Type", "ID", "Color", "TensileCapacity", "PulloutResistance", "FofSDependent"},
                     subject + " (a Geosynthetic)");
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
                       bool &reinforcementFlag, std::vector<std::string> &notes) {
    if (const GszXmlNode *s = entry.child("Surcharges")) {
        onlyAttrs(*s, {"Len"}, w);
        onlyChildren(*s, {"Surcharge"}, w);
        GszXmlNode lines = node("PressureLines", "");
        for (const GszXmlNode &c : s->children) {
            onlyChildren(c, {"ID", "DataPoints", "Pressure"}, w + " <Surcharge>");
            if (const GszXmlNode *d = c.child("DataPoints"))
                checkedRefs(*d, w);
            lines.children.push_back(renamed(c, "PressureLine"));
        }
        newEntry.children.push_back(std::move(lines));
    }
    if (const GszXmlNode *s = entry.child("Seismic")) {
        onlyAttrs(*s, {"Horizontal", "Vertical"}, w);
        onlyChildren(*s, {}, w);
        newEntry.children.push_back(*s);
    }
    if (const GszXmlNode *l = entry.child("LineLoadPoints")) {
        onlyAttrs(*l, {"Len"}, w);
        onlyChildren(*l, {"LineLoadPoint"}, w);
        for (const GszXmlNode &p : l->children) {
            onlyChildren(p, {"ID", "LineLoad"}, w + " <LineLoadPoint>");
            if (const GszXmlNode *load = p.child("LineLoad")) {
                onlyAttrs(*load, {"Value", "Direction"}, w + " <LineLoad>");
                onlyChildren(*load, {}, w + " <LineLoad>");
            }
        }
        newEntry.children.push_back(*l);
    }
    if (const GszXmlNode *r = entry.child("Reinforcements")) {
        onlyAttrs(*r, {"Len"}, w);
        onlyChildren(*r, {"Reinforcement"}, w);
        for (const GszXmlNode &c : r->children) {
            onlyChildren(c, {}, w);
            onlyAttrs(c,
                      {"ID", "Type", "PointNum1", "PointNum2", "LoadDistribution", "BondSkinFriction", "ShearCapacity",
                       "ReinfCapacity", "InterfaceFactor", "FofSDependent", "ShearFofS", "Spacing", "BondDiameter",
                       "BondLength"},
                      w + " reinforcement");
            if (c.attrs.count("Type"))
                onlyAttr(c, "Type", {"Dowel", "Fabric"}, w + " reinforcement");
        }
        newEntry.children.push_back(*r);
    }
    if (const GszXmlNode *lines = entry.child("ReinforcementLines")) {
        onlyAttrs(*lines, {"Len"}, w);
        onlyChildren(*lines, {"ReinforcementLine"}, w);
        GszXmlNode out = node("Reinforcements", "");
        for (const GszXmlNode &l : lines->children)
            out.children.push_back(reinforcementFromLine(l, w, library, notes));
        appendMerged(newEntry, std::move(out));
        reinforcementFlag = true;
    }
    if (const GszXmlNode *t = entry.child("TensionCrack")) {
        onlyChildren(*t, {"TensionOption", "DataPoints", "PctFilledWithWater"}, w + " <TensionCrack>");
        if (const GszXmlNode *o = t->child("TensionOption"))
            onlyText(*o, {"Line"}, w);
        if (const GszXmlNode *d = t->child("DataPoints"))
            checkedRefs(*d, w);
        newEntry.children.push_back(*t);
    }
    for (const char *kind : {"PiezometricLines", "PiezometricSurfaces"}) {
        const GszXmlNode *list = entry.child(kind);
        if (!list)
            continue;
        const bool surfaces = std::string(kind) == "PiezometricSurfaces";
        onlyAttrs(*list, {"Len"}, w);
        onlyChildren(*list, {surfaces ? "PiezometricSurface" : "PiezometricLine"}, w);
        GszXmlNode out = node("PiezometricLines", "");
        for (const GszXmlNode &p : list->children) {
            if (surfaces) {
                onlyChildren(p, {"ID", "DataPoints", "CapSuction", "MaxSuction"}, w + " <PiezometricSurface>");
                if (const GszXmlNode *c = p.child("CapSuction"))
                    onlyText(*c, {"false"}, w);
                if (const GszXmlNode *m = p.child("MaxSuction"))
                    onlyAttr(*m, "Missing", {"true"}, w);
            } else {
                onlyChildren(p, {"ID", "DataPoints"}, w + " <PiezometricLine>");
            }
            GszXmlNode line = node("PiezometricLine", "");
            if (const GszXmlNode *id = p.child("ID"))
                line.children.push_back(*id);
            if (const GszXmlNode *d = p.child("DataPoints")) {
                checkedRefs(*d, w);
                line.children.push_back(*d);
            }
            out.children.push_back(std::move(line));
        }
        appendMerged(newEntry, std::move(out));
    }
    if (const GszXmlNode *m = entry.child("MaterialUsesPiezs")) {
        onlyAttrs(*m, {"Len"}, w);
        onlyChildren(*m, {"MaterialUsesPiez"}, w);
        for (const GszXmlNode &c : m->children)
            onlyAttrs(c, {"ID", "UsesID"}, w);
        newEntry.children.push_back(*m);
    }
}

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
    onlyChildren(analysis, known, w);
    for (const GszXmlNode &c : analysis.children) {
        if (listed(controls, c.name))
            leftOut.add("analysis <" + c.name + ">");
    }
    // A child analysis takes its pore water, or its stresses, from its parent's results.
    if (const GszXmlNode *parent = analysis.child("ParentID")) {
        if (!parent->text.empty())
            throw GszNotCarried(w + " takes its pore water from its parent analysis (<ParentID> " + parent->text +
                                "), whose results this program does not compute");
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
            onlyChildren(*steps, {"TimeStep"}, w);
            if (steps->children.size() != 1)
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
    onlyChildren(*waterEntry, {"UnitWaterWeight", "ResultInputInfo", "WaterBulkMod"}, w);
    // The bulk modulus of water serves the deformation and dynamic analyses only.
    leftOut.children(*waterEntry, {"UnitWaterWeight", "ResultInputInfo"}, "water");
    if (const GszXmlNode *info = waterEntry->child("ResultInputInfo")) {
        onlyChildren(*info, {"Option"}, w);
        onlyText(need(*info, "Option", w), {"PiezoLine", "PiezoSurface"}, w);
    } else {
        newAnalysis.children.push_back(node("SlopePWPCondSource", "None"));
    }
    if (const GszXmlNode *u = waterEntry->child("UnitWaterWeight"))
        onlyText(*u, {"9.807"}, w);

    const GszXmlNode *entry = stabilityItem.child("Entry");
    if (!entry)
        throw GszUnseen(w + " has no <Entry>");
    onlyChildren(stabilityItem, {"Entry", "AnalysisID"}, w);
    onlyChildren(*entry,
                 {"SlipSurface", "DataPoints", "Surcharges", "LambdaSettings", "Reinforcements", "Seismic",
                  "TensionCrack", "ReinforcementLines", "PiezometricSurfaces", "PiezometricLines", "LineLoadPoints",
                  "MaterialUsesPiezs", "InitialInputInfo", "Convergence"},
                 w);
    // Where the initial pore water comes from: "Parent" takes it from a parent analysis, and an
    // analysis with a parent is refused above, so there is none to take.
    if (const GszXmlNode *initial = entry->child("InitialInputInfo")) {
        onlyChildren(*initial, {"Option"}, w + " <InitialInputInfo>");
        onlyText(need(*initial, "Option", w + " <InitialInputInfo>"), {"Parent"}, w);
    }
    // The optimisation's tolerance: a converted analysis never optimises its critical surface.
    if (const GszXmlNode *convergence = entry->child("Convergence")) {
        onlyAttrs(*convergence, {"OptimizationTolerance"}, w + " <Convergence>");
        onlyChildren(*convergence, {}, w + " <Convergence>");
        leftOut.add("analysis <Convergence>");
    }
    GszXmlNode newEntry = node("Entry", "");
    if (const GszXmlNode *d = entry->child("DataPoints")) {
        onlyAttrs(*d, {"Len"}, w);
        onlyChildren(*d, {"DataPoint"}, w);
        for (const GszXmlNode &p : d->children)
            onlyAttrs(p, {"X", "Y", "Number"}, w);
        newEntry.children.push_back(*d);
    }

    const GszXmlNode *slip = entry->child("SlipSurface");
    if (!slip)
        throw GszUnseen(w + " has no <SlipSurface>");
    // A slip surface of a 3-D model: a section has no third coordinate to carry it in.
    if (slip->child("EntryExit3D"))
        throw GszNotCarried(w + " searches by a 3-D entry and exit (<EntryExit3D>), which a section cannot carry");
    onlyChildren(*slip,
                 {"Option", "Grid", "Radius", "Limit", "DirectionOfSlip", "MinimumDepth", "EntryExit", "Block", "Axis",
                  "FullySpecifiedSlips"},
                 w + " <SlipSurface>");
    const GszXmlNode *option = slip->child("Option");
    if (!option && !slip->child("EntryExit"))
        throw GszUnseen(w + " <SlipSurface> has no <Option> and no <EntryExit>");
    if (option) {
        onlyText(*option, {"GridAndRadius", "Block", "FullySpecified"}, w);
        newAnalysis.children.push_back(node("SlipSurfaceOption", option->text));
    }
    if (const GszXmlNode *d = slip->child("DirectionOfSlip")) {
        onlyText(*d, {"RightToLeft"}, w);
        newAnalysis.children.push_back(node("SlipDirection", d->text));
    }
    if (const GszXmlNode *m = slip->child("MinimumDepth")) {
        GszXmlNode convergence = node("Convergence", "");
        convergence.children.push_back(node("MinSlipSurfaceDepth", m->text));
        newAnalysis.children.push_back(std::move(convergence));
    }
    if (const GszXmlNode *g = slip->child("Grid")) {
        onlyAttrs(
            *g,
            {"NumXInc", "NumYInc", "PointUL", "PointLL", "PointLR", "ArrowCorner", "Angle1", "Angle2", "NumAngleDiv"},
            w);
        const int angles = int(g->attrs.count("Angle1") + g->attrs.count("Angle2") + g->attrs.count("NumAngleDiv"));
        if (angles > 0) {
            if (angles != 3 || !option || option->text != "GridAndRadius")
                throw GszUnseen(w + " <Grid> carries block angles beside a search that is not Grid and Radius, or "
                                    "not all three");
            onlyAttr(*g, "Angle1", {""}, w);
            onlyAttr(*g, "Angle2", {""}, w);
            onlyAttr(*g, "NumAngleDiv", {"2"}, w);
        }
        newEntry.children.push_back(renamed(*g, "SlipSurfaceGrid"));
    }
    const GszXmlNode *radius = slip->child("Radius");
    if (radius) {
        onlyAttrs(*radius, {"NumInc", "PointUL", "PointUR", "PointLL", "PointLR", "UsePoints"}, w);
        if (radius->attrs.count("UsePoints"))
            onlyAttr(*radius, "UsePoints", {"true"}, w);
        GszXmlNode r = renamed(*radius, "SlipSurfaceRadius");
        r.attrs.erase("UsePoints");
        newEntry.children.push_back(std::move(r));
    }
    if (const GszXmlNode *ee = slip->child("EntryExit")) {
        const std::string subject = w + " <EntryExit>";
        onlyChildren(*ee,
                     {"LeftSideLeftPt", "LeftSideRightPt", "RightSideLeftPt", "RightSideRightPt", "LeftInc", "RightInc",
                      "RightOption"},
                     subject);
        const Names corners = {"LeftSideLeftPt", "LeftSideRightPt", "RightSideLeftPt", "RightSideRightPt"};
        GszXmlNode copy = node("SlipEntryExit", ee->text);
        copy.attrs = ee->attrs;
        for (const GszXmlNode &c : ee->children) {
            if (std::find(corners.begin(), corners.end(), c.name) == corners.end()) {
                onlyAttrs(c, {}, subject);
                onlyChildren(c, {}, subject);
                continue;
            }
            onlyAttrs(c, {"X", "Y"}, subject);
            copy.children.push_back(c);
        }
        // The number of parts each range is divided in: a count, carried as the 2012 reader reads it.
        for (const char *inc : {"LeftInc", "RightInc"}) {
            if (const GszXmlNode *c = ee->child(inc)) {
                const std::optional<int> count = gszWholeNumber(c->text);
                if (c->text.empty() || (count && *count < 0))
                    throw GszUnseen(subject + " <" + inc + "> is \"" + c->text + "\"");
                if (!count)
                    throw GszNotCarried(gszNotAWholeNumber(subject + " <" + inc + ">", c->text));
                copy.children.push_back(*c);
            }
        }
        // An exit given as one point is an exit range of no width.
        if (const GszXmlNode *exit = ee->child("RightOption")) {
            onlyText(*exit, {"Point"}, subject);
            const GszXmlNode *point = ee->child("RightSideLeftPt");
            if (!point || ee->child("RightSideRightPt") || ee->child("RightInc"))
                throw GszUnseen(subject + " gives its exit as a point but not as one <RightSideLeftPt>");
            copy.children.push_back(renamed(*point, "RightSideRightPt"));
            copy.children.push_back(node("RightInc", "0"));
            notes.push_back(w + ": its entry-and-exit search exits at one point (<RightOption> Point), imported "
                                "as an exit range of no width");
        }
        if (!option) {
            if (radius && radius->attrs.count("NumInc")) {
                copy.children.push_back(node("RadiusInc", radius->attr("NumInc", "")));
                radiusFlag = true;
            } else {
                copy.children.push_back(node("RadiusInc", "4"));
                notes.push_back(w + ": its entry-and-exit search gives no radius increments (<Radius NumInc>); the "
                                    "default of 4 is used, so the surfaces tried may differ from GeoStudio's");
            }
        }
        newEntry.children.push_back(std::move(copy));
    }
    if (const GszXmlNode *b = slip->child("Block")) {
        const std::string subject = w + " <Block>";
        onlyChildren(*b, {"LeftGrid", "RightGrid"}, subject);
        for (const GszXmlNode &c : b->children)
            onlyAttrs(c,
                      {"PointUL", "PointLL", "PointLR", "NumXInc", "NumYInc", "ArrowCorner", "Angle1", "Angle2",
                       "NumAngleDiv"},
                      subject);
        newEntry.children.push_back(renamed(*b, "SlipSurfaceBlock"));
    }
    if (const GszXmlNode *a = slip->child("Axis")) {
        onlyAttrs(*a, {"ID"}, w + " <Axis>");
        onlyChildren(*a, {}, w + " <Axis>");
        newEntry.children.push_back(renamed(*a, "SlipSurfaceAxis"));
    }
    if (const GszXmlNode *f = slip->child("FullySpecifiedSlips")) {
        onlyAttrs(*f, {"Len"}, w);
        onlyChildren(*f, {"FullySpecifiedSlip"}, w);
        GszXmlNode out = node("FullySpecifiedSlipSurfaces", "");
        for (const GszXmlNode &s : f->children) {
            onlyChildren(s, {"ID", "DataPoints"}, w + " <FullySpecifiedSlip>");
            if (const GszXmlNode *d = s.child("DataPoints"))
                checkedRefs(*d, w);
            out.children.push_back(renamed(s, "FullySpecifiedSlipSurface"));
        }
        newEntry.children.push_back(std::move(out));
    }
    if (const GszXmlNode *l = slip->child("Limit")) {
        onlyAttrs(*l, {"XLeft", "YLeft", "XRight", "YRight"}, w);
        newEntry.children.push_back(renamed(*l, "SlipSurfaceLimit"));
    }
    // The values of lambda GeoStudio tries on its way to the one that balances both equations.
    if (const GszXmlNode *lambda = entry->child("LambdaSettings")) {
        onlyChildren(*lambda, {"LambdaValues"}, w);
        leftOut.add("analysis <LambdaSettings>");
    }

    convertEntryItems(*entry, w, library, newEntry, reinforcementFlag, notes);

    newSlopeItem = node("SlopeItem", "");
    newSlopeItem.children.push_back(node("AnalysisID", analysis.childText("ID", "")));
    newSlopeItem.children.push_back(std::move(newEntry));
}

} // namespace tarvelo::gszconvert
