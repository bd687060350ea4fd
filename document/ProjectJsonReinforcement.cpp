// The reinforcement elements in the project JSON: kind and capacity mode as words, the values of
// every mode always written, so that switching an element's mode back finds its numbers again.
#include "document/ProjectJsonReinforcement.h"
#include "document/ProjectJsonFields.h"

#include <array>
#include <string>

namespace tarvelo::json_fields {

namespace {

// The capacity modes by number, as the file names them.
constexpr std::array<const char *, 5> kModeNames = {"direct", "bond", "bond_strip", "pile_shear", "ito_matsui"};

// Checks the range before indexing, so a mode outside 0 to 4 is written as "direct" and never
// reads past the table. Mode 2 gives "bond_strip", mode 7 gives "direct".
const char *modeName(int mode) {
    return mode >= 0 && mode < int(kModeNames.size()) ? kModeNames[std::size_t(mode)] : kModeNames[0];
}

// The inverse of modeName: a name's position in kModeNames is its mode number, so "pile_shear"
// gives 3. The order of the table must therefore match the engine's numbering of the modes.
int modeOf(const std::string &name) {
    for (std::size_t k = 0; k < kModeNames.size(); ++k) {
        if (name == kModeNames[k])
            return int(k);
    }
    // A word the table does not hold, such as one in capitals, does not refuse the file; the
    // element falls back to the direct mode.
    return slope_stability::capacity_direct;
}

} // namespace

void writeReinforcements(json &project, const ProjectState &state) {
    // Made an array at once, because a default json value is null: a project without elements then
    // gets [] and not null.
    json list = json::array();
    for (const slope_stability::Reinforcement &e : state.reinforcements) {
        // Each key here has its counterpart in readReinforcements. A new member must be added to
        // both with the same spelling, or its value is lost on the next load. Any kind other than
        // a pile goes out as "anchor".
        list.push_back({
            {"x1", number(e.x1)},
            {"y1", number(e.y1)},
            {"x2", number(e.x2)},
            {"y2", number(e.y2)},
            {"capacity", number(e.capacity)},
            {"type", e.type == slope_stability::reinforcement_pile ? "pile" : "anchor"},
            {"capacity_mode", modeName(e.capacity_mode)},
            {"bond_diameter", number(e.bond_diameter)},
            {"bond_stress", number(e.bond_stress)},
            {"tendon_area", number(e.tendon_area)},
            {"tendon_fy", number(e.tendon_fy)},
            {"tendon_capacity", number(e.tendon_capacity)},
            {"anchor_spacing", number(e.anchor_spacing)},
            {"bond_length", number(e.bond_length)},
            {"shear_capacity", number(e.shear_capacity)},
            {"shear_reduction", number(e.shear_reduction)},
            {"distribute_pullout", e.distribute_pullout},
            {"fos_dependent", e.fos_dependent},
            {"pile_shear_capacity", number(e.pile_shear_capacity)},
            {"pile_spacing", number(e.pile_spacing)},
            {"ito_D2", number(e.ito_D2)},
            {"ito_c", number(e.ito_c)},
            {"ito_phi_deg", number(e.ito_phi_deg)},
            {"ito_gamma", number(e.ito_gamma)},
        });
    }
    project["reinforcements"] = list;
}

void readReinforcements(const json &project, ProjectState &state) {
    // Cleared before reading, so that no earlier element stays in front of the loaded ones. The
    // order in the file becomes the order in the state.
    state.reinforcements.clear();
    const Reader root(project, "The project");
    const json &list = root.list("reinforcements", "The project's reinforcement elements are not a list.");
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Reader r(list[k], nth("Reinforcement element", k));
        // The record's own defaults stand for what is missing, and null for a blank value, as the
        // writer writes one; the fields only the engine uses are never in the file.
        slope_stability::Reinforcement e;
        // The four end coordinates are the only members without a fallback; everything after them
        // may be left out of the file.
        e.x1 = r.requiredNumber("x1", "first end x");
        e.y1 = r.requiredNumber("y1", "first end y");
        e.x2 = r.requiredNumber("x2", "second end x");
        e.y2 = r.requiredNumber("y2", "second end y");
        e.capacity = r.numberOrBlank("capacity", 0.0, "capacity");
        // Only the exact word "pile" gives a pile. A missing or unknown word gives an anchor, the
        // same fallback the writer uses for the kind.
        e.type = r.stringOr("type", "anchor", "kind") == "pile" ? slope_stability::reinforcement_pile
                                                                : slope_stability::reinforcement_anchor;
        e.capacity_mode = modeOf(r.stringOr("capacity_mode", "direct", "capacity mode"));
        e.bond_diameter = r.numberOrBlank("bond_diameter", 0.0, "bond diameter");
        e.bond_stress = r.numberOrBlank("bond_stress", 0.0, "bond stress");
        e.tendon_area = r.numberOrBlank("tendon_area", 0.0, "tendon area");
        e.tendon_fy = r.numberOrBlank("tendon_fy", 0.0, "tendon yield stress");
        e.tendon_capacity = r.numberOrBlank("tendon_capacity", 0.0, "tendon capacity");
        // A missing spacing reads as 1, not as the 0 used for the strengths and lengths around it;
        // the pile spacing and the shear reduction factor do the same. These fallbacks are passed
        // here explicitly, so a new default in the record alone does not change how an older file
        // is read.
        e.anchor_spacing = r.numberOrBlank("anchor_spacing", 1.0, "out-of-plane spacing");
        e.bond_length = r.numberOrBlank("bond_length", 0.0, "bonded length");
        e.shear_capacity = r.numberOrBlank("shear_capacity", 0.0, "shear capacity");
        e.shear_reduction = r.numberOrBlank("shear_reduction", 1.0, "shear reduction factor");
        e.distribute_pullout = r.boolOr("distribute_pullout", false, "pull-out spreading setting");
        // On when missing, unlike the pull-out spreading above, which is off when missing.
        e.fos_dependent = r.boolOr("fos_dependent", true, "factor-of-safety setting");
        e.pile_shear_capacity = r.numberOrBlank("pile_shear_capacity", 0.0, "pile shear capacity");
        e.pile_spacing = r.numberOrBlank("pile_spacing", 1.0, "pile spacing");
        e.ito_D2 = r.numberOrBlank("ito_D2", 0.0, "clear gap between piles");
        e.ito_c = r.numberOrBlank("ito_c", 0.0, "Ito-Matsui cohesion");
        e.ito_phi_deg = r.numberOrBlank("ito_phi_deg", 0.0, "Ito-Matsui friction angle");
        e.ito_gamma = r.numberOrBlank("ito_gamma", 0.0, "Ito-Matsui unit weight");
        // Added only after every member has been read, so the list never holds a half-filled
        // element.
        state.reinforcements.push_back(e);
    }
}

} // namespace tarvelo::json_fields
