// The four river banks: riprap facing, piles A-B, a deck on piles and a gabion stack on piles.
#include "engine/templates.h"
#include "templates/TemplateJobsInternal.h"
#include "templates/TemplateMarks.h"

namespace tarvelo {

using slope_stability::RiverBankDeckParams;
using slope_stability::RiverBankGabionParams;
using slope_stability::RiverBankParams;
using slope_stability::RiverBankPilesParams;

// Ties the text keys of the river bank page to members of RiverBankParams. The 13 keys here are
// the same 13 that riverBankJob gives its rows, and that job hands this table to defaultsOf and
// levelsOf. A renamed or added field therefore has to change in both places with the same
// spelling. Being a full specialization, this is an ordinary function with one definition in the
// program, and it has to stand before the first use of ms<RiverBankParams>() in this unit.
template <> const std::vector<Member<RiverBankParams>> &ms<RiverBankParams>() {
    using P = RiverBankParams;
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers that hold on to it.
    static const std::vector<Member<P>> table = {
        {"bank_height", &P::bank_height},
        {"slope", &P::slope},
        {"bed_y", &P::bed_y},
        {"n_layers", &P::n_layers},
        {"armour_thickness", &P::armour_thickness},
        {"rock_toe_top_width", &P::rock_toe_top_width},
        {"rock_toe_height", &P::rock_toe_height},
        {"rock_toe_slope", &P::rock_toe_slope},
        {"cut_setback", &P::cut_setback},
        {"cut_slope", &P::cut_slope},
        {"river_level", &P::river_level},
        {"bank_water_level", &P::bank_water_level},
        {"scour_depth", &P::scour_depth},
    };
    return table;
}

// The 33 entries answer the 33 keyed rows of riverBankPilesJob, in the order the page shows them;
// its six headings have no key and so no entry. The pile_a_ and pile_b_ names must match what
// crestPileRows assembles from its prefix at run time, so a text search for a full key such as
// "pile_b_length" finds this table but not the row.
template <> const std::vector<Member<RiverBankPilesParams>> &ms<RiverBankPilesParams>() {
    using P = RiverBankPilesParams;
    static const std::vector<Member<P>> table = {
        {"bank_height", &P::bank_height},
        {"bed_y", &P::bed_y},
        {"step_drop", &P::step_drop},
        {"bench_width", &P::bench_width},
        {"slope", &P::slope},
        {"armour_thickness", &P::armour_thickness},
        {"rock_toe_height", &P::rock_toe_height},
        {"rock_toe_top_width", &P::rock_toe_top_width},
        {"rock_toe_slope", &P::rock_toe_slope},
        {"cut_setback", &P::cut_setback},
        {"cut_slope", &P::cut_slope},
        {"fill_depth", &P::fill_depth},
        {"pile_a_length", &P::pile_a_length},
        {"pile_a_shear_capacity", &P::pile_a_shear_capacity},
        {"pile_a_spacing", &P::pile_a_spacing},
        {"pile_b_offset", &P::pile_b_offset},
        {"pile_b_length", &P::pile_b_length},
        {"pile_b_shear_capacity", &P::pile_b_shear_capacity},
        {"pile_b_spacing", &P::pile_b_spacing},
        {"n_slope_piles", &P::n_slope_piles},
        {"slope_pile_x", &P::slope_pile_x},
        {"slope_pile_pitch", &P::slope_pile_pitch},
        {"slope_pile_head", &P::slope_pile_head},
        {"slope_pile_length", &P::slope_pile_length},
        {"slope_pile_shear_capacity", &P::slope_pile_shear_capacity},
        {"slope_pile_spacing", &P::slope_pile_spacing},
        {"n_layers", &P::n_layers},
        {"foundation_depth", &P::foundation_depth},
        {"top_layer_depth", &P::top_layer_depth},
        {"x_left", &P::x_left},
        {"x_right", &P::x_right},
        {"river_level", &P::river_level},
        {"bank_water_level", &P::bank_water_level},
    };
    return table;
}

// Has 35 entries for the 35 keyed rows of riverBankDeckJob. Compared with the table for piles A-B
// it gains Pile C and the surcharge, and drops step_drop, bench_width, slope and armour_thickness,
// because this bank has neither bench nor faced slope.
template <> const std::vector<Member<RiverBankDeckParams>> &ms<RiverBankDeckParams>() {
    using P = RiverBankDeckParams;
    static const std::vector<Member<P>> table = {
        {"bank_height", &P::bank_height},
        {"bed_y", &P::bed_y},
        {"rock_toe_height", &P::rock_toe_height},
        {"rock_toe_top_width", &P::rock_toe_top_width},
        {"rock_toe_slope", &P::rock_toe_slope},
        {"cut_setback", &P::cut_setback},
        {"cut_slope", &P::cut_slope},
        {"fill_depth", &P::fill_depth},
        {"pile_a_length", &P::pile_a_length},
        {"pile_a_shear_capacity", &P::pile_a_shear_capacity},
        {"pile_a_spacing", &P::pile_a_spacing},
        {"pile_b_offset", &P::pile_b_offset},
        {"pile_b_length", &P::pile_b_length},
        {"pile_b_shear_capacity", &P::pile_b_shear_capacity},
        {"pile_b_spacing", &P::pile_b_spacing},
        {"pile_c_offset", &P::pile_c_offset},
        {"pile_c_length", &P::pile_c_length},
        {"pile_c_shear_capacity", &P::pile_c_shear_capacity},
        {"pile_c_spacing", &P::pile_c_spacing},
        {"n_slope_piles", &P::n_slope_piles},
        {"slope_pile_x", &P::slope_pile_x},
        {"slope_pile_pitch", &P::slope_pile_pitch},
        {"slope_pile_head", &P::slope_pile_head},
        {"slope_pile_length", &P::slope_pile_length},
        {"slope_pile_shear_capacity", &P::slope_pile_shear_capacity},
        {"slope_pile_spacing", &P::slope_pile_spacing},
        {"surcharge", &P::surcharge},
        {"surcharge_width", &P::surcharge_width},
        {"n_layers", &P::n_layers},
        {"foundation_depth", &P::foundation_depth},
        {"top_layer_depth", &P::top_layer_depth},
        {"x_left", &P::x_left},
        {"x_right", &P::x_right},
        {"river_level", &P::river_level},
        {"bank_water_level", &P::bank_water_level},
    };
    return table;
}

// Has no bank_height: the top of the stack follows from the ground under it and its courses. With
// gabion_base_height 1 and 4 courses of 1 m, the top is 5 m above the bed. The pile keys carry no
// letter (pile_x, pile_length), which is why bankShown compares them as whole words and not by
// prefix.
template <> const std::vector<Member<RiverBankGabionParams>> &ms<RiverBankGabionParams>() {
    using P = RiverBankGabionParams;
    static const std::vector<Member<P>> table = {
        {"bed_y", &P::bed_y},
        {"gabion_base_height", &P::gabion_base_height},
        {"gabion_courses", &P::gabion_courses},
        {"gabion_course_height", &P::gabion_course_height},
        {"gabion_base_width", &P::gabion_base_width},
        {"gabion_step_back", &P::gabion_step_back},
        {"rock_toe_top_width", &P::rock_toe_top_width},
        {"rock_toe_slope", &P::rock_toe_slope},
        {"n_piles", &P::n_piles},
        {"pile_x", &P::pile_x},
        {"pile_pitch", &P::pile_pitch},
        {"pile_length", &P::pile_length},
        {"pile_shear_capacity", &P::pile_shear_capacity},
        {"pile_spacing", &P::pile_spacing},
        {"surcharge", &P::surcharge},
        {"surcharge_width", &P::surcharge_width},
        {"n_layers", &P::n_layers},
        {"foundation_depth", &P::foundation_depth},
        {"top_layer_depth", &P::top_layer_depth},
        {"x_left", &P::x_left},
        {"x_right", &P::x_right},
        {"river_level", &P::river_level},
        {"bank_water_level", &P::bank_water_level},
    };
    return table;
}

namespace {

// Sets just the label and the kind. The key keeps its default, so a heading has no counterpart in
// the ms tables.
FieldDef headingRow(const QString &label) {
    FieldDef f;
    f.label = label;
    f.kind = FieldDef::heading;
    return f;
}

bool startsWith(const std::string &key, const char *prefix) {
    // Searching backwards from position 0 can match at position 0 alone, so this is a prefix test
    // that does not scan the rest of the string. "slope_pile_x" passes for "slope_pile_", while
    // "n_slope_piles" does not, and bankShown relies on that difference.
    return key.rfind(prefix, 0) == 0;
}

// The bed is the datum of the page: river, bank water, rock toe and foundation are entered as
// heights or depths from it. With y₀ at 10, a river level of 3 means elevation 13. The range goes
// below zero because this is an elevation and not a size.
FieldDef bedRow() {
    return real("bed_y", QStringLiteral("y₀"), templateText("River bed elevation (m)"), -1000, 1000, 1, 2);
}

// The range starts at 0.1 and not 0, unlike the parts that a zero leaves out, since a bank without
// height has no section to draw.
FieldDef bankHeightRow() {
    return real("bank_height", QStringLiteral("H"), templateText("Bank height, bed to crest (m)"), 0.1, 200, 0.5, 2);
}

// Lines 1 to 5 of the warning of the banks on piles; each job adds its own sixth line.
QString pileWarning(const QString &jobLine) {
    // The shared text ends without a line break, so jobLine has to bring its own "\n- " to become
    // a further bullet. Callers pass it through templateText first, as it is appended here
    // unchanged.
    return templateText(
               "Checks SLOPE STABILITY ONLY. It says nothing about whether the rock is big enough, or the structure "
               "strong enough.\n\n- Piles: only SECTION SHEAR is credited, in full, wherever a slip surface crosses "
               "one. Bending is not checked, so a pile that would hinge first still counts, and a surface passing "
               "below the toes gets nothing.\n- Rock size is a HYDRAULIC calculation, from flow velocity and shear "
               "stress. A passing factor of safety here does not mean the rock will stay put.\n- The two water levels "
               "are a STANDING approximation of rapid drawdown. The real problem is transient seepage.") +
           jobLine;
}

} // namespace

// Shared by the piles A-B and deck jobs. The count comes first because bankShown hides the other
// rows while it is 0 and shows the pitch from two piles on. Pitch and spacing are separate inputs:
// the pitch places piles in the drawn section, the spacing runs along the bank. The head is
// measured from the bed and may be negative, which puts it below the bed.
std::vector<FieldDef> slopePileRows() {
    return {
        headingRow(templateText("Piles down the slope")),
        count("n_slope_piles", QStringLiteral("N_s"), templateText("Piles down the slope, in section (0 = none)"), 0,
              50),
        real("slope_pile_x", QStringLiteral("x_s"), templateText("First slope pile, in front of Pile A (m)"), 0, 200,
             0.25, 2),
        real("slope_pile_pitch", QStringLiteral("p_s"), templateText("Slope pile pitch ACROSS the section (m)"), 0, 20,
             0.1, 2),
        real("slope_pile_head", QStringLiteral("h_p"),
             templateText("Slope pile head above the bed (m), at or below the ground"), -100, 200, 0.25, 2),
        real("slope_pile_length", QStringLiteral("L_s"), templateText("Slope pile length (m)"), 0, 100, 0.5, 2),
        real("slope_pile_shear_capacity", QStringLiteral("V_s"),
             templateText("Slope pile shear capacity per pile (kN)"), 0, 100000, 10, 1),
        real("slope_pile_spacing", QStringLiteral("s_s"),
             templateText("Slope pile spacing ALONG the bank, out of plane (m)"), 0, 20, 0.1, 2),
    };
}

// The set-back's label comes from the caller, since it names the point the distance is measured
// from. There is no heading, so these rows continue the group before them. riverBankJob writes its
// own two cut rows instead, because RiverBankParams has no fill_depth entry in its table.
std::vector<FieldDef> cutRows(const QString &setbackLabel) {
    return {
        real("cut_setback", QStringLiteral("B_c"), setbackLabel, 0, 200, 0.5, 2),
        real("cut_slope", QStringLiteral("n_c"), templateText("Cut slope 1V : nH"), 0, 10, 0.1, 2),
        real("fill_depth", QStringLiteral("h_f"), templateText("Fill wedge depth at the top of the cut (m, 0 = none)"),
             0, 50, 0.25, 2),
    };
}

// Both levels are heights above the bed, not elevations. A zero means something different in each:
// a dry river in the first, and "same as the river" in the second. With the river at 3, a bank
// level of 0 stands for 3, and a bank level of 5 describes a bank still full after the river has
// dropped.
std::vector<FieldDef> bankWaterRows() {
    return {
        headingRow(templateText("Water")),
        real("river_level", QStringLiteral("h_w"), templateText("River level above the bed (m, 0 = dry)"), 0, 200, 0.5,
             2),
        real("bank_water_level", QStringLiteral("h_b"),
             templateText("Water level IN THE BANK above the bed (m, 0 = the river's)"), 0, 200, 0.5, 2),
    };
}

// The layer count starts at 1, so there is a foundation soil in every section. The top layer's
// thickness has a meaning only when there is a second layer to set it apart from, and bankShown
// keeps that row hidden until n_layers reaches 2.
std::vector<FieldDef> modelRows() {
    return {
        headingRow(templateText("Foundation and model edges")),
        count("n_layers", QStringLiteral("①②"), templateText("Soil layers under the bed"), 1, 20),
        real("foundation_depth", QStringLiteral("D_f"), templateText("Foundation depth below the bed (m)"), 0, 500, 0.5,
             2),
        real("top_layer_depth", QStringLiteral("d_1"), templateText("Top layer thickness (m, 0 = equal layers)"), 0,
             500, 0.5, 2),
        real("x_left", QStringLiteral("x_L"), templateText("Model's left edge (m)"), -10000, 10000, 1, 2),
        real("x_right", QStringLiteral("x_R"), templateText("Model's right edge (m)"), -10000, 10000, 1, 2),
    };
}

// Both labels come from the caller because the load starts at a different place in each job:
// behind Pile A for the deck, behind the stack for the gabion. The width row appears once the load
// is above 0.
std::vector<FieldDef> surchargeRows(const QString &loadLabel, const QString &widthLabel) {
    return {
        headingRow(templateText("Surcharge")),
        real("surcharge", QStringLiteral("q"), loadLabel, 0, 1000, 1, 2),
        real("surcharge_width", QStringLiteral("B_q"), widthLabel, 0, 500, 0.5, 2),
    };
}

// Builds the rows of one lettered pile. The lower case pileId makes the keys and the upper case
// pileLetter the symbols and labels, so "b" and "B" give pile_b_length and L_B. Pile A yields four
// rows, heading included; B and C yield five, as they also have an offset from A. A new id needs
// matching pile_ entries in the job's ms table.
std::vector<FieldDef> crestPileRows(const char *pileId, const char *pileLetter, bool zeroMeansNone) {
    const std::string id(pileId);
    const QString letter = QString::fromLatin1(pileLetter);
    const std::string prefix = "pile_" + id;
    // The letter is filled in after templateText returns, so one source string serves every pile.
    // Passing an already filled string to templateText would need a separate text for each letter.
    std::vector<FieldDef> rows = {headingRow(templateText("Pile %1").arg(letter))};
    // Pile A has no offset row because it is the origin of the section, x = 0. Pile B is measured
    // backwards from it into the bank and Pile C forwards to the river, both as positive
    // distances.
    if (id == "b")
        rows.push_back(real("pile_b_offset", QStringLiteral("a_") + letter,
                            templateText("Pile B behind Pile A, in section (m)"), 0, 100, 0.25, 2));
    // The flag changes the wording of this label and nothing else. What hides the remaining Pile C
    // rows at an offset of 0 is bankShown.
    if (id == "c")
        rows.push_back(real("pile_c_offset", QStringLiteral("a_") + letter,
                            zeroMeansNone ? templateText("Pile C in front of Pile A, in section (m, 0 = none)")
                                          : templateText("Pile C in front of Pile A, in section (m)"),
                            0, 100, 0.25, 2));
    rows.push_back(real(prefix + "_length", QStringLiteral("L_") + letter,
                        templateText("Pile %1 length, head at the crest (m)").arg(letter), 0, 100, 0.5, 2));
    rows.push_back(real(prefix + "_shear_capacity", QStringLiteral("V_") + letter,
                        templateText("Pile %1 shear capacity per pile (kN)").arg(letter), 0, 100000, 10, 1));
    rows.push_back(real(prefix + "_spacing", QStringLiteral("s_") + letter,
                        templateText("Pile %1 spacing ALONG the bank, out of plane (m)").arg(letter), 0, 20, 0.1, 2));
    return rows;
}

// Decides whether a row is visible from the current values of the page. One function serves the
// three banks on piles: each test asks for a controlling value that belongs to the same job as the
// key, so n_piles, for instance, is looked up for the gabion page's keys alone. The order of the
// tests matters, the exact key going before the prefix that would also match it.
bool bankShown(const std::string &key, const TemplateValues &values) {
    // Must come before the prefix test below, which would show the pitch from one pile on. A pitch
    // is a gap between piles: with n_slope_piles at 1 the other slope pile rows show and this one
    // stays hidden.
    if (key == "slope_pile_pitch")
        return at(values, "n_slope_piles") >= 2.0;
    if (startsWith(key, "slope_pile_"))
        return at(values, "n_slope_piles") > 0.0;
    if (key == "pile_pitch")
        return at(values, "n_piles") >= 2.0;
    // Listed by name because a test for the prefix "pile_" would also catch the pile_a_, pile_b_
    // and pile_c_ rows, whose jobs have no n_piles.
    if (key == "pile_x" || key == "pile_length" || key == "pile_spacing" || key == "pile_shear_capacity")
        return at(values, "n_piles") > 0.0;
    // The offset doubles as Pile C's on switch, so it is left out of the test. If it hid itself at
    // 0, the user would have no row left in which to bring the pile back.
    if (startsWith(key, "pile_c_") && key != "pile_c_offset")
        return at(values, "pile_c_offset") > 0.0;
    if (key == "surcharge_width")
        return at(values, "surcharge") > 0.0;
    if (key == "top_layer_depth")
        return at(values, "n_layers") >= 2.0;
    // Everything else stays visible, including the controlling rows themselves: n_slope_piles,
    // n_piles, pile_c_offset, surcharge and n_layers.
    return true;
}

// Puts the note together from shared paragraphs and ones picked by job. The gabion has its own
// origin and returns early; of the other two, the deck gets its own paragraph and any remaining
// job value gets the bench text.
QString bankPilesNote(int job) {
    // The spacing is a divisor, so its effect is easy to work out: 300 kN per pile at 1.5 m along
    // the bank counts as 200 kN per metre run, and at 3 m as 100. The pitch does not enter that
    // sum.
    const QString zones = templateText(
        "Zones are generated with placeholder properties. Set the real values in the Materials table.\n\nTWO "
        "SPACINGS, and they are different quantities. The PITCH is the gap between piles across this section. The "
        "SPACING is along the bank, out of plane, and is the divisor that turns kN per pile into kN per metre run.");
    // Returns before the paragraphs on the three soils and on slope pile heads, because the gabion
    // page has neither cut and fill rows nor slope piles.
    if (job == kJobRiverBankGabion)
        return templateText("The bank is on the LEFT, the river on the RIGHT, and x = 0 is the BACK face of the gabion "
                            "stack.\n\nThe stack stands on ground above the bed, with the rock toe in front of it. Its "
                            "piles have their heads at the stack's underside, and all of them stand under it.\n\n") +
               zones;
    QString text =
        templateText("The bank is on the LEFT, the river on the RIGHT, and x = 0 is Pile A, at the crest edge.\n\n");
    if (job == kJobRiverBankDeck)
        text += templateText("The rock toe stands against the pile line, its top below the crest, so the ground steps "
                             "down at Pile A. Pile C stands in front of Pile A with its head at the crest: it carries "
                             "the deck.\n\n");
    else
        text += templateText("At Pile A the ground steps down onto a bench, and the faced slope falls from the bench's "
                             "front edge to the rock toe.\n\n");
    text += templateText("THREE SOILS behind the new work: the EXISTING ground behind the cut, the COMPACTED SAND "
                         "between the cut and the new work, and a wedge of FILL MATERIAL at the top of the cut, "
                         "forward to Pile B (a depth of 0 for none).\n\n");
    text += zones;
    text += templateText("\n\nA slope pile's head is where it is drawn: one set above the ground there is refused "
                         "rather than left standing in the air.");
    return text;
}

// Describes the one bank without piles. It writes its rows out in full, with no headings, and
// leaves job.shown at its default: bankShown would answer true for every key used here, so there
// is nothing to hide. The slopes are horizontal run per unit of height, so a smaller number is
// steeper. With a bank of 1V : 2H, a rock toe of 1V : 1.5H meets the rule in the note and one of
// 1V : 2.5H is refused.
JobDef riverBankJob() {
    JobDef job;
    job.name = templateText("River bank (riprap facing)");
    job.fields = {
        bankHeightRow(),
        real("slope", QStringLiteral("n"), templateText("Bank face slope 1V : nH"), 0.1, 20, 0.25, 2),
        bedRow(),
        count("n_layers", QStringLiteral("①②"), templateText("Number of soil layers"), 1, 20),
        // The zeros that leave a part out say so, as the same rows of the banks on piles do.
        real("armour_thickness", QStringLiteral("t"),
             templateText("Rock facing thickness, perpendicular (m, 0 = none)"), 0, 10, 0.05, 2),
        real("rock_toe_top_width", QStringLiteral("B_r"), templateText("Rock toe top width (m)"), 0, 100, 0.25, 2),
        real("rock_toe_height", QStringLiteral("h_r"), templateText("Rock toe height above the bed (m, 0 = none)"), 0,
             50, 0.25, 2),
        real("rock_toe_slope", QStringLiteral("n_r"),
             templateText("Rock toe face slope 1V : nH, must be steeper than the bank"), 0, 10, 0.1, 2),
        real("cut_setback", QStringLiteral("B_c"), templateText("Cut set back behind the crest (m, 0 = no fill)"), 0,
             200, 0.5, 2),
        real("cut_slope", QStringLiteral("n_c"), templateText("Cut slope 1V : nH"), 0, 10, 0.1, 2),
        real("river_level", QStringLiteral("h_w"), templateText("River level above the bed (m, 0 = dry)"), 0, 200, 0.5,
             2),
        real("bank_water_level", QStringLiteral("h_b"),
             templateText("Water level IN THE BANK above the bed (m, 0 = the river's)"), 0, 200, 0.5, 2),
        real("scour_depth", QStringLiteral("d_s"), templateText("Scour depth below the bed (m, 0 = as built)"), 0, 50,
             0.25, 2),
    };
    // The starting values of the page are read from a default constructed RiverBankParams, so a
    // default is changed in that struct and not here. The generator and the water line below start
    // from the same default object.
    job.defaults = defaultsOf(RiverBankParams{}, ms<RiverBankParams>());
    job.generate = generateWith(RiverBankParams{}, &slope_stability::generate_river_bank);
    job.marks = riverBankMarks;
    job.warning = fixedText(templateText(
        "Checks SLOPE STABILITY ONLY. It says nothing about whether the rock is big enough.\n\n- Armour size is a "
        "HYDRAULIC calculation, from flow velocity and shear stress. A passing factor of safety here does not mean "
        "the facing will stay put.\n- The geotextile is not modelled. It filters; it is not a tensile element, and "
        "entering it as reinforcement would claim a strength it was never designed for.\n- The two water levels are "
        "a STANDING approximation of rapid drawdown. The real problem is transient seepage."));
    job.note = fixedText(templateText(
        "The bank is on the LEFT, the river on the RIGHT, and x = 0 is the crest edge.\n\nTWO SOILS behind the facing: "
        "the EXISTING ground, and the COMPACTED SAND placed against it. The line between them is the excavation face. "
        "Set the cut set-back to 0 if the facing sits straight on undisturbed ground.\n\nZones are generated with "
        "placeholder properties: facing, rock toe and sand frictional, existing soil and foundation cohesive. Set the "
        "real values in the Materials table.\n\nThe rock toe is FOUNDED AGAINST the slope: its top-back corner sits "
        "on the finished face, the facing stops there, and its own back face cuts down into the bank. That only "
        "closes if its faces are steeper than the bank's, which is why the section refuses a rock toe that is "
        "not.\n\nScour changes the geometry, not the loading: generate at 0 and again at the design depth, and "
        "compare the two."));
    // Calls the same generator as job.generate, so the water line belongs to the section being
    // drawn. If one of the two is pointed at another generator, the other has to follow.
    job.waterLine = levelsOf<RiverBankParams>(RiverBankParams{}, ms<RiverBankParams>(), [](const RiverBankParams &p) {
        return slope_stability::generate_river_bank(p);
    });
    return job;
}

// Joins its own rows with the shared groups; the order of the cat calls is the order on the page.
// The result is 39 rows, six of them headings. The cut rows follow directly after the bank's own
// rows and so fall under "The bank".
JobDef riverBankPilesJob() {
    JobDef job;
    job.name = templateText("River bank (piles A-B)");
    const std::vector<FieldDef> own = {
        headingRow(templateText("The bank")),
        bankHeightRow(),
        bedRow(),
        real("step_drop", QStringLiteral("h_s"), templateText("Step down at Pile A onto the bench (m)"), 0, 100, 0.25,
             2),
        real("bench_width", QStringLiteral("b"), templateText("Bench width, in front of Pile A (m)"), 0, 100, 0.25, 2),
        real("slope", QStringLiteral("n"), templateText("Bank face slope 1V : nH"), 0.1, 20, 0.25, 2),
        real("armour_thickness", QStringLiteral("t"),
             templateText("Rock facing thickness, perpendicular (m, 0 = none)"), 0, 10, 0.05, 2),
        real("rock_toe_height", QStringLiteral("h_r"), templateText("Rock toe height above the bed (m)"), 0, 50, 0.25,
             2),
        real("rock_toe_top_width", QStringLiteral("B_r"), templateText("Rock toe top width (m)"), 0, 100, 0.25, 2),
        real("rock_toe_slope", QStringLiteral("n_r"), templateText("Rock toe faces 1V : nH, steeper than the bank"), 0,
             10, 0.1, 2),
    };
    std::vector<FieldDef> rows = cat(own, cutRows(templateText("Cut set back behind Pile A at the crest (m)")));
    rows = cat(rows, crestPileRows("a", "A", false));
    rows = cat(rows, crestPileRows("b", "B", false));
    rows = cat(rows, slopePileRows());
    rows = cat(rows, modelRows());
    job.fields = cat(rows, bankWaterRows());
    job.defaults = defaultsOf(RiverBankPilesParams{}, ms<RiverBankPilesParams>());
    job.generate = generateWith(RiverBankPilesParams{}, &slope_stability::generate_river_bank_piles);
    job.marks = riverBankPilesMarks;
    // Needed because this page has rows that depend on others: the slope piles on their count, and
    // the top layer's thickness on the number of layers.
    job.shown = bankShown;
    job.warning = fixedText(pileWarning(templateText("\n- No capping beam is modelled or checked.")));
    job.note = fixedText(bankPilesNote(kJobRiverBankPiles));
    job.waterLine = levelsOf<RiverBankPilesParams>(
        RiverBankPilesParams{}, ms<RiverBankPilesParams>(),
        [](const RiverBankPilesParams &p) { return slope_stability::generate_river_bank_piles(p); });
    return job;
}

// Follows the piles A-B job but has no bench, bank slope or facing, since the rock toe stands
// directly against the pile line. Its top width is therefore measured from Pile A, and just its
// front face has a slope. Pile C and the surcharge are added, giving 43 rows with eight headings.
JobDef riverBankDeckJob() {
    JobDef job;
    job.name = templateText("River bank (deck on piles)");
    const std::vector<FieldDef> own = {
        headingRow(templateText("The bank")),
        bankHeightRow(),
        bedRow(),
        real("rock_toe_height", QStringLiteral("h_r"), templateText("Rock toe top above the bed (m)"), 0, 50, 0.25, 2),
        real("rock_toe_top_width", QStringLiteral("B_r"), templateText("Rock toe top width, from Pile A (m)"), 0, 100,
             0.25, 2),
        real("rock_toe_slope", QStringLiteral("n_r"), templateText("Rock toe front face 1V : nH"), 0, 10, 0.1, 2),
    };
    std::vector<FieldDef> rows = cat(own, cutRows(templateText("Cut set back behind Pile A at the crest (m)")));
    rows = cat(rows, crestPileRows("a", "A", false));
    rows = cat(rows, crestPileRows("b", "B", false));
    // Pile C is optional, hence the flag: its offset label then says that 0 means none, in
    // agreement with the bankShown rule that hides its other rows at 0.
    rows = cat(rows, crestPileRows("c", "C", true));
    rows = cat(rows, slopePileRows());
    rows = cat(rows, surchargeRows(templateText("Surcharge on the crest behind Pile A (kPa, 0 = none)"),
                                   templateText("Surcharge width, back from Pile A (m)")));
    rows = cat(rows, modelRows());
    job.fields = cat(rows, bankWaterRows());
    job.defaults = defaultsOf(RiverBankDeckParams{}, ms<RiverBankDeckParams>());
    job.generate = generateWith(RiverBankDeckParams{}, &slope_stability::generate_river_bank_deck);
    job.marks = riverBankDeckMarks;
    job.shown = bankShown;
    job.warning = fixedText(
        pileWarning(templateText("\n- The deck is not in the model and puts NO load into the soil: only Pile C, "
                                 "which carries it, crosses a slip surface. Neither the deck nor a capping beam is "
                                 "checked.")));
    job.note = fixedText(bankPilesNote(kJobRiverBankDeck));
    job.waterLine = levelsOf<RiverBankDeckParams>(
        RiverBankDeckParams{}, ms<RiverBankDeckParams>(),
        [](const RiverBankDeckParams &p) { return slope_stability::generate_river_bank_deck(p); });
    return job;
}

// The stack is described by its courses. Each course is set back from the river side, so the back
// face stays upright at x = 0 and the widths shrink upwards: a 3 m base with a 0.5 m set-back
// gives 3, 2.5, 2 and 1.5 m over four courses. Piles are placed from the same back face: three
// piles from 0.5 m at a 1 m pitch stand at 0.5, 1.5 and 2.5 m, all under that base.
JobDef riverBankGabionJob() {
    JobDef job;
    job.name = templateText("River bank (gabion on piles)");
    const std::vector<FieldDef> own = {
        headingRow(templateText("The gabion stack")),
        bedRow(),
        real("gabion_base_height", QStringLiteral("h_0"), templateText("Ground under the stack, above the bed (m)"), 0,
             100, 0.25, 2),
        count("gabion_courses", QStringLiteral("N_g"), templateText("Gabion courses"), 1, 20),
        real("gabion_course_height", QStringLiteral("h_g"), templateText("Gabion course height (m)"), 0.1, 10, 0.05, 2),
        real("gabion_base_width", QStringLiteral("B_g"), templateText("Bottom course width (m)"), 0.1, 50, 0.25, 2),
        real("gabion_step_back", QStringLiteral("b_g"), templateText("Set-back per course, from the river side (m)"), 0,
             10, 0.05, 2),
        real("rock_toe_top_width", QStringLiteral("B_r"), templateText("Rock toe top width, in front of the stack (m)"),
             0, 100, 0.25, 2),
        real("rock_toe_slope", QStringLiteral("n_r"), templateText("Rock toe front face 1V : nH"), 0, 10, 0.1, 2),
        headingRow(templateText("Piles under the stack")),
        count("n_piles", QStringLiteral("N"), templateText("Piles under the stack, in section (0 = none)"), 0, 50),
        real("pile_x", QStringLiteral("x_p"), templateText("First pile, from the stack's back face (m)"), -100, 100,
             0.25, 2),
        real("pile_pitch", QStringLiteral("p"), templateText("Pile pitch ACROSS the section (m)"), 0, 20, 0.1, 2),
        real("pile_length", QStringLiteral("L"), templateText("Pile length below the stack (m)"), 0, 100, 0.5, 2),
        real("pile_shear_capacity", QStringLiteral("V"), templateText("Shear capacity per pile (kN)"), 0, 100000, 10,
             1),
        real("pile_spacing", QStringLiteral("s"), templateText("Pile spacing ALONG the bank, out of plane (m)"), 0, 20,
             0.1, 2),
    };
    // The load goes in before the model and water groups, as on the deck page. There are no
    // cutRows, crestPileRows or slopePileRows here, as RiverBankGabionParams has no table entries
    // for their keys.
    std::vector<FieldDef> rows = cat(own, surchargeRows(templateText("Surcharge behind the stack (kPa, 0 = none)"),
                                                        templateText("Surcharge width, back from the stack (m)")));
    rows = cat(rows, modelRows());
    job.fields = cat(rows, bankWaterRows());
    job.defaults = defaultsOf(RiverBankGabionParams{}, ms<RiverBankGabionParams>());
    job.generate = generateWith(RiverBankGabionParams{}, &slope_stability::generate_river_bank_gabion);
    job.marks = riverBankGabionMarks;
    // Shares the rules of the other two banks. On this page they act on the n_piles group, the
    // surcharge width and the top layer's thickness.
    job.shown = bankShown;
    job.warning =
        fixedText(pileWarning(templateText("\n- The gabion stack is a soil region with placeholder strength. Its own "
                                           "sliding and overturning, and the baskets' wire, are not checked.")));
    job.note = fixedText(bankPilesNote(kJobRiverBankGabion));
    job.waterLine = levelsOf<RiverBankGabionParams>(
        RiverBankGabionParams{}, ms<RiverBankGabionParams>(),
        [](const RiverBankGabionParams &p) { return slope_stability::generate_river_bank_gabion(p); });
    return job;
}

} // namespace tarvelo
