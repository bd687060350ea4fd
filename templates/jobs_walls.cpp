// The cantilever retaining wall and the spaced soldier-pile wall.
#include "document/QuantityLimits.h"
#include "engine/templates.h"
#include "templates/TemplateJobsInternal.h"
#include "templates/TemplateMarks.h"

namespace tarvelo {

using slope_stability::PilingWallParams;
using slope_stability::RetainingWallParams;

// Describes two wall jobs that share their pile rows but place the piles differently: optional
// under a cantilever wall's base, or standing as the wall itself. Member tables tie row keys to
// parameter fields, and the job functions join row lists under those keys with defaults,
// generator, marks and texts. The shown rules read the current values to hide rows that have no
// bearing on the chosen setup. They match on key text, so renaming a pile key means changing
// table, row and rule together.
template <> const std::vector<Member<RetainingWallParams>> &ms<RetainingWallParams>() {
    using P = RetainingWallParams;
    static const std::vector<Member<P>> table = {
        {"stem_height", &P::stem_height},
        {"stem_thickness", &P::stem_thickness},
        {"base_thickness", &P::base_thickness},
        {"heel_width", &P::heel_width},
        {"toe_width", &P::toe_width},
        {"embedment", &P::embedment},
        {"ground_y", &P::ground_y},
        {"backfill_slope", &P::backfill_slope},
        {"backfill_rise", &P::backfill_rise},
        {"n_layers", &P::n_layers},
        {"has_water_table", &P::has_water_table},
        {"water_y", &P::water_y},
        {"surcharge", &P::surcharge},
        {"n_piles", &P::n_piles},
        {"pile_diameter", &P::pile_diameter},
        {"pile_length", &P::pile_length},
        {"pile_spacing", &P::pile_spacing},
        {"pile_use_ito_matsui", &P::pile_use_ito_matsui},
        {"pile_shear_capacity", &P::pile_shear_capacity},
        {"pile_ito_c", &P::pile_ito_c},
        {"pile_ito_phi_deg", &P::pile_ito_phi_deg},
        {"pile_ito_gamma", &P::pile_ito_gamma},
    };
    return table;
}

// Piles are counted here by n_rows, in section, and not by n_piles as under a retaining wall; the
// eight pile_ keys are the same in both tables, which lets wallPileRows serve both jobs.
template <> const std::vector<Member<PilingWallParams>> &ms<PilingWallParams>() {
    using P = PilingWallParams;
    static const std::vector<Member<P>> table = {
        {"retained_height", &P::retained_height},
        {"ground_y", &P::ground_y},
        {"n_rows", &P::n_rows},
        {"row_spacing", &P::row_spacing},
        {"pile_diameter", &P::pile_diameter},
        {"pile_length", &P::pile_length},
        {"pile_spacing", &P::pile_spacing},
        {"pile_use_ito_matsui", &P::pile_use_ito_matsui},
        {"pile_shear_capacity", &P::pile_shear_capacity},
        {"pile_ito_c", &P::pile_ito_c},
        {"pile_ito_phi_deg", &P::pile_ito_phi_deg},
        {"pile_ito_gamma", &P::pile_ito_gamma},
        {"n_layers", &P::n_layers},
        {"has_water_table", &P::has_water_table},
        {"water_y", &P::water_y},
        {"surcharge", &P::surcharge},
    };
    return table;
}

// The flag changes the label of pile_length and nothing else, but the number then means something
// different: 12 is 12 m down from the head when true, and 12 m below the base slab when false.
std::vector<FieldDef> wallPileRows(bool headAtTop) {
    FieldDef resistance;
    resistance.key = "pile_use_ito_matsui";
    resistance.symbol = QStringLiteral("IM");
    resistance.label = templateText("Pile resistance from");
    resistance.kind = FieldDef::choice;
    resistance.choices = {templateText("Shear capacity of the section"),
                          templateText("Ito-Matsui (soil squeezing between piles)")};
    resistance.min = 0;
    // The value is an index into the choices, so they must be filled in before this line: two
    // entries give 0 to 1. A third choice would widen the range by itself, but the shown rules
    // test for != 0 and would treat index 2 as Ito-Matsui as well.
    resistance.max = resistance.choices.size() - 1;
    resistance.step = 1;
    resistance.decimals = 0;
    // The choice stands ahead of the values it governs, so switching it shows or hides rows below
    // it and not above.
    return {
        real("pile_diameter", QStringLiteral("d"), templateText("Pile diameter (m)"), 0.1, 5, 0.05, 2),
        real("pile_length", QStringLiteral("L"),
             headAtTop ? templateText("Pile length, from the head down (m)")
                       : templateText("Pile length below the base (m)"),
             0.5, 100, 0.5, 2),
        real("pile_spacing", QStringLiteral("s"), templateText("Pile spacing ALONG the wall, out of plane (m)"), 0.1,
             20, 0.25, 2),
        resistance,
        // 0 is a capacity only beside Ito-Matsui, where it leaves the soil's force uncapped; alone,
        // piles of no capacity are refused (the generator's sentence), never built to carry nothing.
        real("pile_shear_capacity", QStringLiteral("V"),
             templateText("Shear capacity per pile (kN; with Ito-Matsui, 0 = not checked)"), 0, 100000, 25, 1),
        // The squeezed layer is a soil: its values keep to the limits of every soil value.
        real("pile_ito_c", QStringLiteral("c"), templateText("Ito-Matsui: c of the squeezed layer (kPa)"),
             limits::cohesion.min, limits::cohesion.max, 1, 2),
        real("pile_ito_phi_deg", QStringLiteral("φ"), templateText("Ito-Matsui: phi of the squeezed layer (deg)"),
             limits::frictionAngle.min, limits::frictionAngle.max, 1, 3),
        real("pile_ito_gamma", QStringLiteral("γ"), templateText("Ito-Matsui: unit weight of that layer (kN/m3)"),
             limits::unitWeight.min, limits::unitWeight.max, 0.5, 2),
    };
}

namespace {

// The rows that describe the squeezed soil. The shear capacity is left out on purpose: it has a
// meaning under both choices, as the resistance itself or as a cap on the soil's force.
bool isItoMatsuiRow(const std::string &key) {
    return key == "pile_ito_c" || key == "pile_ito_phi_deg" || key == "pile_ito_gamma";
}

// With no piles under the base every pile row goes; the Ito-Matsui soil only while it is chosen.
bool retainingWallShown(const std::string &key, const TemplateValues &values) {
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // "n_piles" does not begin with "pile_" and stays in view; if it were hidden too, there would
    // be no row left to bring the piles back with.
    if (key.rfind("pile_", 0) != 0)
        return true;
    // Tested before the Ito-Matsui choice, so with 0 piles the soil rows go even while that choice
    // is still set to 1.
    if (!(at(values, "n_piles") > 0.0))
        return false;
    if (isItoMatsuiRow(key))
        return at(values, "pile_use_ito_matsui") != 0.0;
    return true;
}

bool pilingWallShown(const std::string &key, const TemplateValues &values) {
    // The distance between rows needs two of them. The exact comparison holds because n_rows is a
    // count from 1 to 2, and small whole numbers are exact in a double. There is no test for zero
    // piles, as this wall has at least one row.
    if (key == "row_spacing")
        return at(values, "n_rows") == 2.0;
    if (isItoMatsuiRow(key))
        return at(values, "pile_use_ito_matsui") != 0.0;
    return true;
}

// Assigned to the job as a function, not as fixed text, because the last paragraph comes and goes
// with n_piles: 0 leaves it out, 3 adds it.
QString retainingWallWarning(const TemplateValues &values) {
    QString text = templateText(
        "Checks GLOBAL STABILITY ONLY: whether a slip surface can pass beneath the whole wall.\n\n- NOT sliding, "
        "overturning, or bearing capacity. Those usually govern a retaining wall and none is calculated here.\n- The "
        "water table is horizontal across the WHOLE model, so it puts water in FRONT of the wall too. A drained wall "
        "has water behind only; draw that by hand.\n- Slip surfaces are circular; walls often fail on a wedge.");
    if (at(values, "n_piles") > 0.0) {
        text += templateText("\n- Piles: only SECTION SHEAR is checked. Bending is not, so a pile that would hinge "
                             "first is credited in full, and a surface passing below the toes gets nothing.");
    }
    return text;
}

FieldDef surchargeRow() {
    return real("surcharge", QStringLiteral("q"), templateText("Surcharge on the retained soil (kPa, 0 = none)"), 0,
                1000, 1, 2);
}

FieldDef layersRow() {
    return count("n_layers", QStringLiteral("①②"), templateText("Number of soil layers"), 1, 20);
}

} // namespace

JobDef retainingWallJob() {
    JobDef job;
    job.name = templateText("Retaining wall (cantilever)");
    // Levels follow from the front ground downwards, then up the stem. By the labels, y₀ 100 with
    // D 1.5 puts the underside of the base at 98.5; a slab of 0.5 has its top at 99, and a stem of
    // 5 ends at 104. The wall then stands 4 m above the front ground, less than H. Heel and toe
    // may be 0, but the thicknesses may not.
    const std::vector<FieldDef> wall = {
        real("stem_height", QStringLiteral("H"), templateText("Stem height above base slab (m)"), 0.1, 200, 0.5, 2),
        real("stem_thickness", QStringLiteral("t"), templateText("Stem thickness (m)"), 0.05, 10, 0.05, 2),
        real("base_thickness", QStringLiteral("t_b"), templateText("Base slab thickness (m)"), 0.05, 10, 0.05, 2),
        real("heel_width", QStringLiteral("B_h"), templateText("Heel width, behind stem (m)"), 0, 50, 0.25, 2),
        real("toe_width", QStringLiteral("B_t"), templateText("Toe width, in front of stem (m)"), 0, 50, 0.25, 2),
        real("embedment", QStringLiteral("D"), templateText("Embedment to underside of base (m)"), 0.05, 50, 0.25, 2),
        real("ground_y", QStringLiteral("y₀"), templateText("Ground elevation IN FRONT of wall (m)"), -1000, 1000, 1,
             2),
        real("backfill_slope", QStringLiteral("n"), templateText("Backfill slope 1V : nH"), 0.1, 20, 0.25, 2),
        real("backfill_rise", QStringLiteral("h_r"), templateText("Backfill rise above wall (m, 0 = level)"), 0, 100,
             0.5, 2),
        layersRow(),
    };
    const std::vector<FieldDef> loadAndPiles = {
        surchargeRow(),
        count("n_piles", QStringLiteral("N"), templateText("Piles under the base (0 = spread footing)"), 0, 10),
    };
    // n_piles comes directly before the pile rows it reveals. The argument false selects the label
    // that measures length from the base.
    job.fields = cat(cat(cat(wall, water()), loadAndPiles), wallPileRows(false));
    job.defaults = defaultsOf(RetainingWallParams{}, ms<RetainingWallParams>());
    job.generate = generateWith(RetainingWallParams{}, &slope_stability::generate_retaining_wall);
    job.marks = retainingWallMarks;
    job.shown = retainingWallShown;
    job.enabled = waterEnabled;
    job.warning = retainingWallWarning;
    job.note = fixedText(templateText(
        "Retained soil is on the LEFT, the ground in front on the RIGHT, and x = 0 is the front face of the stem.\n\n"
        "The wall is generated as concrete with a very large cohesion. That is not a claim about concrete strength: "
        "it stops trial circles shearing straight through the stem, which would report the stability of a structure "
        "nobody built.\n\nRetained soil is one region: where backfill meets undisturbed ground depends on how the "
        "excavation was cut, so it is left for you to draw."));
    return job;
}

JobDef pilingWallJob() {
    JobDef job;
    job.name = templateText("Piling wall (spaced soldier piles)");
    // Pile length is counted from the top of the cut, so the part below the floor is the
    // difference: H 6 with piles of 9 m leaves 3 m embedded. The row ranges do not tie the two
    // values together.
    const std::vector<FieldDef> wall = {
        real("retained_height", QStringLiteral("H"), templateText("Retained height, top of cut to floor (m)"), 0.1, 200,
             0.5, 2),
        real("ground_y", QStringLiteral("y₀"), templateText("Excavated (floor) elevation (m)"), -1000, 1000, 1, 2),
        count("n_rows", QStringLiteral("N"), templateText("Rows of piles, in section (1 or 2)"), 1, 2),
        real("row_spacing", QStringLiteral("a"), templateText("Distance between the two rows, in section (m)"), 0.1, 20,
             0.25, 2),
    };
    // The lone rows are wrapped in braces because cat joins lists. The pile rows follow n_rows and
    // row_spacing, which keeps the description of the piles in one block ahead of soil, water and
    // load.
    job.fields = cat(cat(cat(cat(wall, wallPileRows(true)), {layersRow()}), water()), {surchargeRow()});
    job.defaults = defaultsOf(PilingWallParams{}, ms<PilingWallParams>());
    job.generate = generateWith(PilingWallParams{}, &slope_stability::generate_piling_wall);
    job.marks = pilingWallMarks;
    job.shown = pilingWallShown;
    job.enabled = waterEnabled;
    // Fixed text is enough here: the wall has piles whatever the values are, so the remark on
    // section shear applies throughout.
    job.warning = fixedText(templateText(
        "Checks GLOBAL STABILITY ONLY: whether a slip surface can pass around or beneath the piles.\n\n- NOT toe "
        "rotation, bending, or base heave. One of those usually governs an embedded pile wall, and none is "
        "calculated "
        "here.\n- Only SECTION SHEAR of the pile is credited. A pile that would hinge first is still counted in "
        "full.\n- There is no wall in the geometry; the face is a bare vertical cut, so the factor of safety is a "
        "statement about what the piles are carrying.\n- Slip surfaces are circular, and no lagging is modelled "
        "between the piles."));
    job.note = fixedText(templateText(
        "Retained soil is on the LEFT, the excavated floor on the RIGHT, and x = 0 is the face, which is also where "
        "the front row of piles stands.\n\nThe piles are generated as Reinforcement entries, not as geometry. Spaced "
        "piles must be: a region runs unbroken out of plane, so a row drawn as one would model a continuous concrete "
        "wall several times the material actually there. A contiguous or secant wall IS continuous, and is a "
        "different structure from this one.\n\nPile length is measured from the head at the retained surface, so it "
        "must exceed the retained height or nothing embeds below the floor. Soil layers are generated with "
        "placeholder properties; set the real values in the Materials table."));
    return job;
}

} // namespace tarvelo
