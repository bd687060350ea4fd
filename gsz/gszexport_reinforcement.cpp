// A case's reinforcement as GeoStudio 2012 anchors, fabrics and dowels, or a note where 2012 has
// no form for it.
#include "gsz/gszexport_state.h"

#include <cmath>

namespace tarvelo::gszexport {

// Elements are collected in a local buffer, because the container's Len must be written ahead of
// them and is known only once the unsupported ones have been passed over.
void CaseWriter::writeReinforcement() {
    const auto list = j.find("reinforcements");
    if (list == j.end())
        return;
    std::string lines;
    int written = 0;
    int k = 0;
    for (const Json &r : *list) {
        // This counts every entry of the project, while the ID written further down counts only
        // the elements written. If the second of three is an Ito-Matsui pile, the third is called
        // "reinforcement 3" in notes but carries ID 2.
        ++k;
        const std::string where = "reinforcement " + std::to_string(k);
        const std::string mode = js(r, "capacity_mode");
        const double shearReduction = jd(r, "shear_reduction", 1);
        const bool fosDependent = jb(r, "fos_dependent", true);
        const double anchorSpacing = jd(r, "anchor_spacing", 1);
        const double shearCapacity = jd(r, "shear_capacity");

        enum class Form { Pile, Fabric, Anchor } form;
        if (mode == "pile_shear") {
            form = Form::Pile;
        } else if (mode == "bond_strip") {
            // Spacing, shear capacity and shear factor are written in the anchor form but not in
            // the Fabric one, so a sheet stays a Fabric only when all three are neutral. A shear
            // factor of zero or less counts as neutral, matching the test made before ShearFofS is
            // written.
            const bool plain =
                anchorSpacing == 1 && shearCapacity == 0 && (shearReduction == 1 || !(shearReduction > 0));
            form = plain ? Form::Fabric : Form::Anchor;
            if (!plain)
                note("a sheet with spacing, shear or a shear factor is written as an anchor with no bond diameter, "
                     "which no 2012 file in hand has",
                     where, "check");
        } else if (mode == "bond") {
            form = Form::Anchor;
        } else if (mode == "ito_matsui") {
            note("an Ito-Matsui pile has no 2012 form; not written", where, "may differ");
            continue;
        } else {
            note("a reinforcement with a direct capacity (kN/m) has no 2012 form; not written", where, "may differ");
            continue;
        }

        const double x1 = jd(r, "x1"), y1 = jd(r, "y1"), x2 = jd(r, "x2"), y2 = jd(r, "y2");
        // The points are added only after the modes without a 2012 form have been left by
        // continue, so those add no points to the case. Every call appends and returns a new
        // 1-based number, so two elements meeting at one place get separate points.
        const int n1 = addPoint(x1, y1);
        const int n2 = addPoint(x2, y2);
        ++written;
        std::string a;
        // An anchor carries no Type attribute; its absence is what sets it apart from the other
        // two forms here.
        if (form == Form::Pile)
            a += attr("Type", "Dowel");
        else if (form == Form::Fabric)
            a += attr("Type", "Fabric");
        a += attr("ID", std::to_string(written));
        a += attr("PointNum1", std::to_string(n1));
        a += attr("PointNum2", std::to_string(n2));
        a += attr("LoadDistribution", "EvenDistribution");

        // A dowel takes its spacing and shear capacity from the pile's own keys and carries no
        // bond or tensile attributes. Spacing, F-of-S dependence and shear factor are written only
        // where they differ from 1, false and 1.
        if (form == Form::Pile) {
            const double spacing = jd(r, "pile_spacing", 1);
            if (spacing != 1)
                a += attr("Spacing", num(spacing));
            if (fosDependent)
                a += attr("FofSDependent", "true");
            a += attr("ShearCapacity", num(jd(r, "pile_shear_capacity")));
            if (shearReduction > 0 && shearReduction != 1)
                a += attr("ShearFofS", num(shearReduction));
        } else {
            if (form == Form::Anchor && anchorSpacing != 1)
                a += attr("Spacing", num(anchorSpacing));
            if (fosDependent)
                a += attr("FofSDependent", "true");
            else if (form == Form::Fabric)
                note("a sheet that is not F-of-S dependent is written as a Fabric; 2012 makes a Fabric dependent by "
                     "default and no file in hand shows the other value",
                     where, "may differ");

            const double bondLength = jd(r, "bond_length");
            // Without a bond length the whole element counts as bonded: from (0,0) to (3,4) that
            // is 5.
            const double length = bondLength > 0 ? bondLength : std::hypot(x2 - x1, y2 - y1);
            // What is computed here from finite numbers may pass the largest number, and would be
            // written as 0: the case is refused instead.
            const auto computed = [&where](double value, const std::string &what) {
                if (!std::isfinite(value))
                    throw GszExportBadNumber(where + "'s " + what + " is beyond the largest number");
                return value;
            };
            // Called for its check alone, so the result is not used. It also guards a Fabric,
            // whose computed length is never written.
            computed(length, "length");
            // An anchor always states a length, falling back on the full one, whereas a Fabric
            // states one only if the project gives it.
            if (form == Form::Anchor)
                a += attr("BondLength", num(length));
            else if (bondLength > 0)
                a += attr("BondLength", num(bondLength));

            const double product = computed(jd(r, "tendon_area") * jd(r, "tendon_fy"),
                                            "tensile capacity, \"tendon_area\" times \"tendon_fy\",");
            // Area times yield strength takes precedence, and the stored capacity is used only
            // when that product is not positive. Zero or less in both means no limit is given,
            // which is noted below.
            const double capacity = product > 0 ? product : jd(r, "tendon_capacity");
            const double bondStress = jd(r, "bond_stress");
            // Three cases in order: a given bond stress is written as it is; a "bond" anchor with
            // a capacity and a length but no stress gets a substitute bond; anything else gets no
            // bond and a note.
            if (bondStress > 0) {
                a += attr("BondSkinFriction", num(bondStress));
                if (form == Form::Anchor && jd(r, "bond_diameter") > 0)
                    a += attr("BondDiameter", num(jd(r, "bond_diameter")));
            } else if (form == Form::Anchor && mode == "bond" && capacity > 0 && length > 0) {
                // Ten times the capacity over the bond length on a 0.1 m bar, in whole 100 kPa.
                const double friction =
                    computed(std::ceil(10 * capacity / (0.3141592653589793 * length) / 100) * 100,
                             "bond that keeps pullout from governing (ten times its capacity over its bond length)");
                // Worked through, a capacity of 100 over a length of 5 gives 1000 / 1.5708 =
                // 636.6, rounded up to 700. The 0.3141592653589793 is the perimeter of a 0.1 m
                // bar, so the diameter written next must stay in step with it.
                a += attr("BondSkinFriction", num(friction));
                a += attr("BondDiameter", num(0.1));
                note("Anchor has no bond limit in Tarvelo; written with bond diameter 0.1 m and bond skin friction " +
                         num(friction) + " kPa so pullout does not govern",
                     where, "none");
            } else {
                note("no bond stress is given (here: held by the tendon alone); written with none, which no 2012 "
                     "file in hand shows; GeoStudio then uses a small bond of its own",
                     where, "may differ");
            }
            if (capacity > 0)
                a += attr("ReinfCapacity", num(capacity));
            else
                note("no tensile capacity is given (here: no limit); GeoStudio is given none", where, "check");
            if (form == Form::Anchor) {
                // Shear attributes are left out when neutral, and a Fabric needs no such lines
                // because the choice of form already sends sheets with shear to the anchor form.
                if (shearCapacity != 0)
                    a += attr("ShearCapacity", num(shearCapacity));
                if (shearReduction > 0 && shearReduction != 1)
                    a += attr("ShearFofS", num(shearReduction));
                if (!jb(r, "distribute_pullout", false))
                    note("pullout applied at the crossing is written as EvenDistribution (every 2012 file in hand "
                         "spreads it)",
                         where, "may differ");
            }
        }
        a += attr("InterfaceFactor", "2");
        line(lines, 10, "<Reinforcement" + a + " />");
    }
    // With no element written the member string is left as it was, so no empty container and no
    // interface note appear.
    if (written > 0) {
        // The constant factor above is GeoStudio's, not the project's: say so once for all elements.
        note("every reinforcement is written with InterfaceFactor 2, the value every 2012 file in hand carries; this "
             "program has no interface factor, so where GeoStudio applies it to the pullout resistance its factor of "
             "safety may differ",
             "reinforcement", "may differ");
        line(reinforcement, 8, "<Reinforcements" + attr("Len", std::to_string(written)) + ">");
        reinforcement += lines;
        line(reinforcement, 8, "</Reinforcements>");
    }
}

} // namespace tarvelo::gszexport
