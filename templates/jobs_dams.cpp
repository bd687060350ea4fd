// The two earth dams: one design built twice, the homogeneous dam with a toe drain and the zoned
// dam with a central core. Only the record's zoned flag, fixed per job, and the rows differ.
#include "engine/templates.h"
#include "templates/TemplateJobsInternal.h"
#include "templates/TemplateMarks.h"

namespace tarvelo {

using slope_stability::EarthDamParams;

// Builds the job description of an earth dam: its rows, default values, generator, marks and
// texts. One member table serves both variants and ties a row's key to a field of EarthDamParams.
// earthDamJob picks the rows by its argument, sets the same flag in a base record and gives that
// record to the shared helpers for defaults and generation. The table has no entry for zoned, so
// no row can change it. Keys do the pairing, not position: the zoned dam's eighth row,
// core_top_width, is the table's tenth entry.
template <> const std::vector<Member<EarthDamParams>> &ms<EarthDamParams>() {
    using P = EarthDamParams;
    static const std::vector<Member<P>> table = {
        {"height", &P::height},
        {"crest_width", &P::crest_width},
        {"ground_y", &P::ground_y},
        {"n_layers", &P::n_layers},
        {"upstream_slope", &P::upstream_slope},
        {"downstream_slope", &P::downstream_slope},
        {"reservoir_level", &P::reservoir_level},
        {"toe_drain_length", &P::toe_drain_length},
        {"rock_toe_height", &P::rock_toe_height},
        {"core_top_width", &P::core_top_width},
        {"core_slope", &P::core_slope},
        {"filter_width", &P::filter_width},
        {"core_top_below_crest", &P::core_top_below_crest},
    };
    return table;
}

namespace {

// The rock toe row depends on the drain: a toe_drain_length of 0 hides it, 12 shows it. The zoned
// dam has neither row, so its rows all stay in view.
bool earthDamShown(const std::string &key, const TemplateValues &values) {
    if (key == "rock_toe_height")
        return at(values, "toe_drain_length") > 0.0;
    return true;
}

// The text depends on the variant alone, not on values typed into the rows, so the job can build
// it once.
QString earthDamWarning(bool zoned) {
    QString text = templateText(
        "THE PHREATIC LINE IS DRAWN, NOT COMPUTED. It comes from a closed-form construction, not from a seepage "
        "analysis.\n\n- It knows nothing about permeability that differs with direction, a foundation more permeable "
        "than the dam, or a drain that has partly clogged.\n- Checks the DOWNSTREAM slope as drawn. The upstream "
        "slope is a second case with the analysis direction reversed, and it is the one that governs on rapid "
        "drawdown.\n- Slip surfaces are circular. A thin core can fail on a wedge through it, which a circle cannot "
        "represent.");
    // Whatever the drain length: the line it warns of is what a homogeneous dam without one does.
    if (!zoned)
        text += templateText("\n- With no toe drain the line exits ABOVE the toe, on the downstream face. That "
                             "seepage face is real, and it is why drains exist.");
    return text;
}

} // namespace

// A nonzero argument means zoned; it is reduced to 1 in the record and to true for the marks and
// the warning.
JobDef earthDamJob(int zoned) {
    JobDef job;
    job.name = zoned ? templateText("Earth dam (zoned, central core)") : templateText("Earth dam (homogeneous)");
    // Slopes are horizontal metres per metre of rise: with H 10 and n₁ 2.5 the upstream face spans
    // 25 m in plan. The reservoir level is a depth over the foundation, not an elevation: 8 over
    // y₀ 100 stands at 108.
    const std::vector<FieldDef> common = {
        real("height", QStringLiteral("H"), templateText("Dam height, foundation to crest (m)"), 0.1, 200, 0.5, 2),
        real("crest_width", QStringLiteral("B"), templateText("Crest width (m)"), 0.1, 500, 1, 2),
        real("ground_y", QStringLiteral("y₀"), templateText("Foundation surface elevation (m)"), -1000, 1000, 1, 2),
        count("n_layers", QStringLiteral("①②"), templateText("Number of soil layers"), 1, 20),
        real("upstream_slope", QStringLiteral("n₁"), templateText("Upstream slope 1V : nH"), 0.5, 20, 0.25, 2),
        real("downstream_slope", QStringLiteral("n₂"), templateText("Downstream slope 1V : nH"), 0.5, 20, 0.25, 2),
        real("reservoir_level", QStringLiteral("h_w"), templateText("Reservoir level above foundation (m, 0 = empty)"),
             0, 500, 0.5, 2),
    };
    if (zoned) {
        // A core slope of 0 is within range and means vertical core sides, while the core and
        // filter widths must stay above 0.
        job.fields = cat(
            common,
            {real("core_top_width", QStringLiteral("B_c"), templateText("Core width at its top (m)"), 0.5, 200, 0.5, 2),
             real("core_slope", QStringLiteral("n_c"), templateText("Core side slope 1V : nH"), 0, 5, 0.05, 2),
             real("filter_width", QStringLiteral("t_f"), templateText("Filter width (m)"), 0.1, 20, 0.1, 2),
             real("core_top_below_crest", QStringLiteral("h_c"),
                  templateText("Core and filter stop below the crest by (m)"), 0.1, 100, 0.25, 2)});
    } else {
        job.fields = cat(common, {real("toe_drain_length", QStringLiteral("L_d"),
                                       templateText("Toe drain length into the dam (m, 0 = none)"), 0, 1000, 1, 2),
                                  real("rock_toe_height", QStringLiteral("h_t"),
                                       templateText("Rock toe height up the face (m, 0 = derive)"), 0, 200, 0.5, 2)});
    }
    EarthDamParams base;
    // The flag is set before either helper gets the record, so the defaults and the generated
    // section describe the same variant.
    base.zoned = zoned ? 1 : 0;
    job.defaults = defaultsOf(base, ms<EarthDamParams>());
    job.generate = generateWith(base, &slope_stability::generate_earth_dam);
    // Captured by value below: the lambda is stored in the job and outlives this call, so a
    // reference to the parameter would dangle.
    const bool isZoned = zoned != 0;
    job.marks = [isZoned](const TemplateValues &values, const slope_stability::GeneratedSection &section) {
        return earthDamMarks(values, section, isZoned);
    };
    job.shown = earthDamShown;
    const QString warning = earthDamWarning(zoned != 0);
    job.warning = fixedText(warning);
    job.note = fixedText(templateText(
        "The reservoir is on the LEFT and x = 0 is the upstream toe.\n\nZones are generated with placeholder "
        "properties: shells frictional, core cohesive, foundation in between. Set the real values in the Materials "
        "table.\n\nThe reservoir level drives the phreatic line, so there is no separate water table row: set it to "
        "0 for the end-of-construction case, which generates no water table at all."));
    return job;
}

} // namespace tarvelo
