// The road embankment, the excavation and the benched fill.
#include "engine/templates.h"
#include "templates/TemplateJobsInternal.h"
#include "templates/TemplateMarks.h"

namespace tarvelo {

using slope_stability::ExcavationParams;
using slope_stability::FillParams;
using slope_stability::RoadEmbankmentParams;

// Describes three slope jobs that differ in geometry but are put together the same way. A member
// table ties row keys to fields of the job's parameter record; the job function lists rows under
// those same keys, then derives defaults and generator from a default-built record. Marks, the
// rule for the water rows and a fixed note complete the job. The key is the one link between row
// and field, so a new editable parameter needs the same spelling in both lists.
template <> const std::vector<Member<RoadEmbankmentParams>> &ms<RoadEmbankmentParams>() {
    using P = RoadEmbankmentParams;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const std::vector<Member<P>> table = {
        {"height", &P::height},     {"road_width", &P::road_width},     {"side_slope", &P::side_slope},
        {"ground_y", &P::ground_y}, {"n_layers", &P::n_layers},         {"has_water_table", &P::has_water_table},
        {"water_y", &P::water_y},   {"traffic_load", &P::traffic_load},
    };
    return table;
}

// The cut is described by a depth where the other two jobs have a height, and its load goes by
// crest_load, not traffic_load.
template <> const std::vector<Member<ExcavationParams>> &ms<ExcavationParams>() {
    using P = ExcavationParams;
    static const std::vector<Member<P>> table = {
        {"depth", &P::depth},       {"floor_width", &P::floor_width}, {"side_slope", &P::side_slope},
        {"ground_y", &P::ground_y}, {"n_layers", &P::n_layers},       {"has_water_table", &P::has_water_table},
        {"water_y", &P::water_y},   {"crest_load", &P::crest_load},
    };
    return table;
}

template <> const std::vector<Member<FillParams>> &ms<FillParams>() {
    using P = FillParams;
    static const std::vector<Member<P>> table = {
        {"height", &P::height},           {"crest_width", &P::crest_width},
        {"side_slope", &P::side_slope},   {"ground_y", &P::ground_y},
        {"n_layers", &P::n_layers},       {"n_benches", &P::n_benches},
        {"bench_width", &P::bench_width}, {"has_water_table", &P::has_water_table},
        {"water_y", &P::water_y},         {"crest_load", &P::crest_load},
    };
    return table;
}

namespace {

// One definition shared by the three jobs, so the key, range and label of this row cannot drift
// apart between them.
FieldDef groundRow() {
    return real("ground_y", QStringLiteral("y₀"), templateText("Natural ground elevation (m)"), -1000, 1000, 1, 2);
}

// n is the horizontal run per metre of rise: with n 2, a height of 6 m runs 12 m. The lower bound
// of 0.1 keeps the face short of vertical, at about 84 degrees.
FieldDef sideSlopeRow() {
    return real("side_slope", QStringLiteral("n"), templateText("Side slope 1V : nH"), 0.1, 20, 0.25, 2);
}

// The range starts at 1 because a section needs some soil. jobs_walls.cpp has a function of the
// same name; the unnamed namespaces keep the two from clashing at link time.
FieldDef layersRow() {
    return count("n_layers", QStringLiteral("①②"), templateText("Number of soil layers"), 1, 20);
}

} // namespace

JobDef roadEmbankmentJob() {
    JobDef job;
    job.name = templateText("Road embankment");
    // The inner cat puts the water rows after geometry and soil; the outer one puts the load last.
    // The other two jobs keep this order.
    job.fields = cat(
        cat({real("height", QStringLiteral("H"), templateText("Embankment height (m)"), 0.1, 200, 0.5, 2),
             real("road_width", QStringLiteral("B"), templateText("Road width (m)"), 0.1, 500, 1, 2), sideSlopeRow(),
             groundRow(), layersRow()},
            water()),
        {real("traffic_load", QStringLiteral("q"), templateText("Traffic surcharge (kPa, 0 = none)"), 0, 1000, 1, 2)});
    // Defaults and generator start from two separate default-built records. They agree because
    // neither is altered; a preset given to one must be given to the other too.
    job.defaults = defaultsOf(RoadEmbankmentParams{}, ms<RoadEmbankmentParams>());
    job.generate = generateWith(RoadEmbankmentParams{}, &slope_stability::generate_road_embankment);
    job.marks = roadEmbankmentMarks;
    // No shown rule is set, so no row is hidden here; the water rows are governed through enabled
    // alone.
    job.enabled = waterEnabled;
    job.note = fixedText(templateText(
        "Model extent and foundation depth are derived from the embankment height, so the slip surface has room to "
        "daylight; a model that stops too soon confines the search without saying so.\n\nSoil layers are generated "
        "with equal thickness and placeholder properties. Set the real values in the Regions and Materials tables "
        "afterwards; everything the template makes is ordinary, editable geometry."));
    return job;
}

JobDef excavationJob() {
    JobDef job;
    job.name = templateText("Excavation (cut)");
    job.fields = cat(cat({real("depth", QStringLiteral("D"), templateText("Excavation depth (m)"), 0.1, 200, 0.5, 2),
                          real("floor_width", QStringLiteral("B"), templateText("Floor width (m)"), 0.1, 500, 1, 2),
                          sideSlopeRow(), groundRow(), layersRow()},
                         water()),
                     {real("crest_load", QStringLiteral("q"), templateText("Surcharge beside the cut (kPa, 0 = none)"),
                           0, 1000, 1, 2)});
    job.defaults = defaultsOf(ExcavationParams{}, ms<ExcavationParams>());
    job.generate = generateWith(ExcavationParams{}, &slope_stability::generate_excavation);
    job.marks = excavationMarks;
    job.enabled = waterEnabled;
    job.note = fixedText(templateText(
        "The cut removes material from every layer it passes through, so a layer above the floor is generated as TWO "
        "blocks, one either side. Model extent and depth are derived from the cut depth: the critical surface of an "
        "excavation passes BELOW the floor, so a model stopping at floor level could not contain it.\n\nSurcharge is "
        "placed on the ground either side of the cut, never in it.\n\nSoil layers are generated with equal thickness "
        "and placeholder properties; set the real values in the Materials table afterwards."));
    return job;
}

JobDef fillJob() {
    JobDef job;
    job.name = templateText("Fill (one-sided, benched)");
    // With 0 benches the face is plain. By the note below, a bench adds its own width to the toe
    // distance: H 12 at n 2 with 3 benches of 2 m puts the toe 24 + 6 = 30 m out from the crest
    // edge, and the 3 shelves part the face into 4 runs of 3 m.
    job.fields = cat(cat({real("height", QStringLiteral("H"), templateText("Fill height (m)"), 0.1, 200, 0.5, 2),
                          real("crest_width", QStringLiteral("B"), templateText("Crest width (m)"), 0.1, 500, 1, 2),
                          sideSlopeRow(), groundRow(), layersRow(),
                          count("n_benches", QStringLiteral("k"), templateText("Number of benches"), 0, 20),
                          real("bench_width", QStringLiteral("b"), templateText("Bench width (m)"), 0.1, 100, 0.5, 2)},
                         water()),
                     {real("crest_load", QStringLiteral("q"), templateText("Surcharge on the crest (kPa, 0 = none)"), 0,
                           1000, 1, 2)});
    job.defaults = defaultsOf(FillParams{}, ms<FillParams>());
    job.generate = generateWith(FillParams{}, &slope_stability::generate_fill);
    job.marks = fillMarks;
    job.enabled = waterEnabled;
    job.note = fixedText(templateText(
        "Analysed on ONE face only: the model starts at x = 0 and there is no ground to its left, so the vertical edge "
        "there is a model boundary rather than a cliff.\n\nBenching divides the face into equal-height runs separated "
        "by horizontal shelves, which is the usual way of stabilising a tall fill without flattening the whole slope. "
        "Each bench pushes the toe out by its own width.\n\nSurcharge goes on the crest only, not on the benches: a "
        "bench is a maintenance shelf, and loading it would put weight straight onto the slope being checked."));
    return job;
}

} // namespace tarvelo
