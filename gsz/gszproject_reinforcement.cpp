// The reinforcement of an imported case: GeoStudio's anchors, nails, dowels and fabrics as this
// program's anchors and piles.
#include "gsz/gszproject_stages.h"

#include <cmath>

namespace tarvelo::gszcase {

// Returns the text of a JSON array with one object per reinforcement, in the order of the
// analysis; a Dowel becomes a pile and every other type an anchor. A missing point skips one
// reinforcement with a note, whereas a capacity that is not finite throws CaseRefusal and gives up
// the whole text. Without usable reinforcements the result is "[]".
std::string reinforcementText(const GszAnalysis &a, Notes &notes) {
    std::string out = "[";
    // Tracks whether an object has been written, not the loop's position: if the first
    // reinforcement is skipped, the second must still go in without a leading comma.
    bool first = true;
    for (const GszReinforcement &r : a.reinforcements) {
        const std::string id = std::to_string(r.id);
        const auto p1 = a.points.find(r.pointNum1);
        const auto p2 = a.points.find(r.pointNum2);
        if (p1 == a.points.end() || p2 == a.points.end()) {
            notes.push_back("reinforcement " + id + " refers to points that are not in this analysis; skipped");
            continue;
        }
        const bool pile = r.type == "Dowel";
        const bool fabric = r.type == "Fabric";
        // An empty type is imported as an anchor without a note; only a type that is named and
        // unknown is reported.
        if (!pile && !fabric && r.type != "Anchor" && r.type != "Nail" && !r.type.empty())
            notes.push_back("reinforcement " + id + " is type \"" + r.type +
                            "\", which this program has no model for; imported as an anchor, and its capacity may NOT "
                            "match GeoStudio");
        if (fabric && (r.spacing != 1 || r.shearCapacity != 0))
            notes.push_back("reinforcement " + id + " is a Fabric: its Spacing (" + jnum(r.spacing) +
                            ") and ShearCapacity (" + jnum(r.shearCapacity) +
                            ") are in the file but GeoStudio does not apply them to a geosynthetic, so neither is "
                            "imported");
        // The reader takes a factor above 0 wherever one divides a shear capacity; one that divides
        // none (no shear capacity, or a geosynthetic) is written as no reduction.
        const double sf = r.shearFofS > 0 ? r.shearFofS : 1.0;
        // The file's own FofS-dependent flag wins when it is given. Without it, a Fabric is taken
        // as dependent and any other type as not.
        const bool fd = r.hasFofSDependent ? r.fofSDependent : fabric;
        const char *fdText = fd ? "true" : "false";

        std::string e = "{\"x1\": " + jnum(p1->second.x) + ", \"y1\": " + jnum(p1->second.y) +
                        ", \"x2\": " + jnum(p2->second.x) + ", \"y2\": " + jnum(p2->second.y);
        // A capacity per metre beyond the largest number would be written as 0: the analysis gives no case.
        const auto perMetre = [&r](double capacity, const std::string &sum) {
            // This only checks and never alters the capacity, so the calls below ignore the
            // result. It runs before the object is extended, and NaN fails the test as well as
            // infinity.
            if (!std::isfinite(capacity))
                throw CaseRefusal{"its reinforcement " + std::to_string(r.id) + "'s capacity per metre (" + sum +
                                  ") is beyond the largest number"};
            return capacity;
        };
        if (pile) {
            // The pile's capacity per metre is the shear capacity over the spacing and then over
            // the reduction factor: 120 / 2 / 1.5 = 40. The same expression is written as
            // "capacity" below, so the two must change together.
            perMetre(r.shearCapacity / r.spacing / sf, "ShearCapacity " + jnum(r.shearCapacity) + " / Spacing " +
                                                           jnum(r.spacing) + " / ShearFofS " + jnum(sf));
            e += ", \"type\": \"pile\", \"capacity_mode\": \"pile_shear\", \"pile_shear_capacity\": " +
                 jnum(r.shearCapacity) + ", \"pile_spacing\": " + jnum(r.spacing) +
                 ", \"shear_reduction\": " + jnum(sf) + ", \"fos_dependent\": " + fdText +
                 ", \"capacity\": " + jnum(r.shearCapacity / r.spacing / sf);
        } else {
            // A Fabric is written with a spacing of 1 and no shear capacity, in line with the note
            // above. A ReinfCapacity of 300 at a Spacing of 1.5 gives an anchor 200 per metre but
            // leaves a Fabric at 300.
            const double s = fabric ? 1.0 : r.spacing;
            const double v = fabric ? 0.0 : r.shearCapacity;
            perMetre(r.reinfCapacity / s, "ReinfCapacity " + jnum(r.reinfCapacity) + " / Spacing " + jnum(s));
            // Skin friction without a bond diameter selects "bond_strip"; with a diameter, or
            // without friction, the mode is "bond".
            const bool strip = r.bondDiameter <= 0 && r.bondSkinFriction > 0;
            // The tendon's area and yield are written as 0 because the file's capacity goes in
            // directly as "tendon_capacity". That value is per reinforcement, while "capacity" at
            // the end is already divided by the spacing.
            e += std::string(", \"type\": \"anchor\", \"capacity_mode\": \"") + (strip ? "bond_strip" : "bond") +
                 "\", \"bond_diameter\": " + jnum(r.bondDiameter) + ", \"bond_stress\": " + jnum(r.bondSkinFriction) +
                 ", \"bond_length\": " + jnum(r.bondLength) +
                 ", \"tendon_area\": 0, \"tendon_fy\": 0, \"tendon_capacity\": " + jnum(r.reinfCapacity) +
                 ", \"anchor_spacing\": " + jnum(s) + ", \"shear_capacity\": " + jnum(v) +
                 ", \"shear_reduction\": " + jnum(fabric ? 1.0 : sf) + ", \"fos_dependent\": " + fdText +
                 ", \"distribute_pullout\": true, \"capacity\": " + jnum(r.reinfCapacity / s);
        }
        out += (first ? "" : ", ") + e + "}";
        first = false;
    }
    return out + "]";
}

} // namespace tarvelo::gszcase
