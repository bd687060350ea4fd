// The template job table: the eleven jobs, their rows and defaults, the record-from-values rule,
// which rows show, the warnings and notes, the river banks' water lines, and that every default
// builds.
#include "engine/reinforcement.h"
#include "engine/templates.h"
#include "templates/TemplateJobs.h"
#include "templates/TemplatePicture.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

#include <set>
#include <stdexcept>

using tarvelo::jobs;
using tarvelo::TemplateValues;

// Checks the table returned by jobs() without a dialog: each entry's rows and defaults, and the
// functions stored in it for generating, showing, enabling, warning, noting, marking and finding a
// water line. A job's constant is its index in the table, so several loops rely on the order of
// the jobs. Maps from key to number are the common currency: a test starts from the defaults or
// from a partial map, passes it to one of these functions, and compares the outcome with a fixed
// text, set or second section. The declarations here let such maps and sets be columns of test
// data.
Q_DECLARE_METATYPE(TemplateValues)
Q_DECLARE_METATYPE(std::set<std::string>)

namespace {

// The job's defaults with some values changed.
TemplateValues valuesOf(int job, const TemplateValues &changes = {}) {
    // A copy, as the table is shared by all the tests and must keep its defaults.
    TemplateValues values = jobs()[job].defaults;
    // A key the defaults lack is added rather than refused, so a misspelt change makes the map
    // longer. The visibility test compares the sizes for this reason.
    for (const auto &[key, value] : changes)
        values[key] = value;
    return values;
}

// Asks the job's rule about each row and collects the keys it hides. A job without a rule hides
// nothing. Headings are asked about with their empty key, so a rule that hid one would put an
// empty string into the set and fail the comparison.
std::set<std::string> hiddenRows(int job, const TemplateValues &values) {
    std::set<std::string> hidden;
    const tarvelo::JobDef &def = jobs()[job];
    for (const tarvelo::FieldDef &field : def.fields)
        if (def.shown && !def.shown(field.key, values))
            hidden.insert(field.key);
    return hidden;
}

// The four jobs with a river. Tests that hold for all of them loop over this list.
const int kBanks[] = {tarvelo::kJobRiverBankRiprap, tarvelo::kJobRiverBankPiles, tarvelo::kJobRiverBankDeck,
                      tarvelo::kJobRiverBankGabion};

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once for
// each row.
class TestTemplateJobs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jobTableHasTheElevenJobsInOrder();
    void rowsPerPage();
    void defaultsComeFromTheRecords();
    void recordFromValues_data();
    void recordFromValues();
    void jobGenerateUsesTheRecordFromValues();
    void visibility_data();
    void visibility();
    void waterElevationIsEnabledOnlyWithTheTable();
    void texts();
    void bankNotesAreMadeOfTheirTexts_data();
    void bankNotesAreMadeOfTheirTexts();
    void waterLineFollowsTheLevels();
    void everyDefaultBuilds();
};

// Fixes names and order together, because the position in the table is what the job constants
// stand for.
void TestTemplateJobs::jobTableHasTheElevenJobsInOrder() {
    const QStringList names = {"Road embankment",
                               "Excavation (cut)",
                               "Fill (one-sided, benched)",
                               "Retaining wall (cantilever)",
                               "Piling wall (spaced soldier piles)",
                               "Earth dam (homogeneous)",
                               "Earth dam (zoned, central core)",
                               "River bank (riprap facing)",
                               "River bank (piles A-B)",
                               "River bank (deck on piles)",
                               "River bank (gabion on piles)"};
    // The size is checked before the loop, so that neither list is indexed beyond its end.
    QCOMPARE(int(jobs().size()), tarvelo::kJobCount);
    for (int i = 0; i < tarvelo::kJobCount; ++i)
        QCOMPARE(jobs()[i].name, names[i]);
    // The loop above checks positions alone. These two lines tie named constants to their jobs,
    // one dam and one bank.
    QCOMPARE(jobs()[tarvelo::kJobEarthDamHomogeneous].name, QStringLiteral("Earth dam (homogeneous)"));
    QCOMPARE(jobs()[tarvelo::kJobRiverBankPiles].name, QStringLiteral("River bank (piles A-B)"));
    // Both calls must return the same object. Callers keep references to entries and iterators
    // into their rows, which a table made anew on each call would leave dangling.
    QCOMPARE(&jobs(), &jobs());

    for (int i = 0; i < tarvelo::kJobCount; ++i) {
        const tarvelo::JobDef &job = jobs()[i];
        QVERIFY(job.generate);
        // Only the river banks have a water-line function.
        QCOMPARE(bool(job.waterLine), i >= tarvelo::kJobRiverBankRiprap);
    }
}

// The first list counts all rows and the second those with a key. They differ by the headings: 39
// - 33 = 6 for the bank on piles A-B, 8 for the deck and 5 for the gabion, and none for the other
// jobs.
void TestTemplateJobs::rowsPerPage() {
    const int rows[] = {8, 8, 10, 22, 16, 9, 11, 13, 39, 43, 28};
    const int keyed[] = {8, 8, 10, 22, 16, 9, 11, 13, 33, 35, 23};
    for (int i = 0; i < tarvelo::kJobCount; ++i) {
        const tarvelo::JobDef &job = jobs()[i];
        QCOMPARE(int(job.fields.size()), rows[i]);
        std::set<std::string> keys;
        for (const tarvelo::FieldDef &field : job.fields) {
            // A heading edits nothing, so it has a label and no key, and it is left out of the key
            // count.
            if (field.kind == tarvelo::FieldDef::heading) {
                QVERIFY(field.key.empty());
                QVERIFY(!field.label.isEmpty());
                continue;
            }
            // Every row edits a key of the record, so its default is known; no key twice.
            QVERIFY2(job.defaults.count(field.key), field.key.c_str());
            // insert() reports false for a key already in the set. Two rows with one key would be
            // two editors writing the same value.
            QVERIFY2(keys.insert(field.key).second, field.key.c_str());
            QVERIFY(field.min <= field.max);
        }
        // Counted from the set and not from the rows, so the number stands for distinct keys.
        QCOMPARE(int(keys.size()), keyed[i]);
    }
    // The dams hold the defaults of the other dam's rows as well.
    QCOMPARE(int(jobs()[tarvelo::kJobEarthDamHomogeneous].defaults.size()), 13);
    // The zoned dam's map must hold a drain length as well, and at() throws if the key is gone.
    QCOMPARE(jobs()[tarvelo::kJobEarthDamZoned].defaults.at("toe_drain_length"), 10.0);

    // The crest pile group names its keys after the pile.
    const auto &deck = jobs()[tarvelo::kJobRiverBankDeck].fields;
    // Finds the row by its key and reads its neighbours by position, so the order heading, offset,
    // length is tested too. The check that it was found must come before the iterator is used.
    const auto pileC = std::find_if(deck.begin(), deck.end(), [](const auto &f) { return f.key == "pile_c_offset"; });
    QVERIFY(pileC != deck.end());
    QCOMPARE(pileC->label, QStringLiteral("Pile C in front of Pile A, in section (m, 0 = none)"));
    QCOMPARE((pileC + 1)->key, std::string("pile_c_length"));
    QCOMPARE((pileC + 1)->symbol, QStringLiteral("L_C"));
    QCOMPARE((pileC + 1)->label, QStringLiteral("Pile C length, head at the crest (m)"));
    QCOMPARE((pileC - 1)->label, QStringLiteral("Pile C"));

    // The walls' pile length row differs only in its label; the choice row has its two choices.
    for (int job : {tarvelo::kJobRetainingWall, tarvelo::kJobPilingWall}) {
        for (const tarvelo::FieldDef &field : jobs()[job].fields) {
            if (field.key == "pile_length")
                QCOMPARE(field.label, job == tarvelo::kJobRetainingWall
                                          ? QStringLiteral("Pile length below the base (m)")
                                          : QStringLiteral("Pile length, from the head down (m)"));
            if (field.key == "pile_use_ito_matsui") {
                QCOMPARE(field.kind, int(tarvelo::FieldDef::choice));
                QCOMPARE(field.choices.size(), 2);
                // A choice is stored as the index of its entry, so with two choices the largest
                // value is 1.
                QCOMPARE(field.max, 1.0);
            }
        }
    }
}

// The expected numbers are written out here, so a changed default in a record shows up as a
// failing test and not as a silently different page.
void TestTemplateJobs::defaultsComeFromTheRecords() {
    const TemplateValues road = {{"height", 6},   {"road_width", 12},     {"side_slope", 2}, {"ground_y", 0},
                                 {"n_layers", 2}, {"has_water_table", 0}, {"water_y", 0},    {"traffic_load", 0}};
    // The whole map is compared for this job, so a missing or an additional key fails as well as a
    // wrong number. The other jobs are checked by a few of their keys.
    QCOMPARE(jobs()[tarvelo::kJobRoadEmbankment].defaults, road);
    const TemplateValues &cut = jobs()[tarvelo::kJobExcavation].defaults;
    QCOMPARE(cut.at("depth"), 6.0);
    QCOMPARE(cut.at("floor_width"), 10.0);
    QCOMPARE(cut.at("n_layers"), 3.0);
    const TemplateValues &fill = jobs()[tarvelo::kJobFill].defaults;
    QCOMPARE(fill.at("height"), 8.0);
    QCOMPARE(fill.at("crest_width"), 10.0);
    QCOMPARE(fill.at("n_benches"), 0.0);
    QCOMPARE(fill.at("bench_width"), 3.0);
    for (int job : kBanks) {
        QCOMPARE(jobs()[job].defaults.at("river_level"), 2.0);
        // A bank level of 0 stands for the river's level, so by default the water is level at the
        // 2.0 checked above.
        QCOMPARE(jobs()[job].defaults.at("bank_water_level"), 0.0);
    }
    QCOMPARE(jobs()[tarvelo::kJobRiverBankPiles].defaults.at("top_layer_depth"), 7.5);
    QCOMPARE(jobs()[tarvelo::kJobRiverBankGabion].defaults.at("n_piles"), 5.0);
}

// Each row gives a map and the three members expected from it. Where the map has no entry, the
// expected number is the record's own: 2 layers, no water table, height 6.
void TestTemplateJobs::recordFromValues_data() {
    QTest::addColumn<TemplateValues>("values");
    QTest::addColumn<int>("layers");
    QTest::addColumn<bool>("water");
    QTest::addColumn<double>("height");

    QTest::newRow("half up") << TemplateValues{{"n_layers", 2.5}} << 3 << false << 6.0;
    // Rounding goes away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3. Adding a half
    // and cutting down would give -2 here.
    QTest::newRow("half away from zero") << TemplateValues{{"n_layers", -2.5}} << -3 << false << 6.0;
    QTest::newRow("below half") << TemplateValues{{"n_layers", 2.49}} << 2 << false << 6.0;
    // Converting a double beyond the range of int is undefined in C++, so the value must be
    // limited before the conversion. 1e12 becomes the largest int.
    QTest::newRow("beyond int range") << TemplateValues{{"n_layers", 1e12}} << INT_MAX << false << 6.0;
    // A value that is not a number fails every comparison with a limit, so it needs a case of its
    // own and comes out as 0.
    QTest::newRow("not a number") << TemplateValues{{"n_layers", qQNaN()}} << 0 << false << 6.0;
    // A flag is true for any value but zero. Rounding it like a count would turn 0.0001 into 0 and
    // lose the tick.
    QTest::newRow("tiny tick") << TemplateValues{{"has_water_table", 0.0001}} << 2 << true << 6.0;
    QTest::newRow("unknown key") << TemplateValues{{"no_such_key", 4}, {"height", 9}} << 2 << false << 9.0;
    QTest::newRow("empty map keeps the base") << TemplateValues{} << 2 << false << 6.0;
}

// Tests the conversion alone, with a small table of three members: a real, a count and a flag.
// Each has its own rule for turning a double into the member's type.
void TestTemplateJobs::recordFromValues() {
    QFETCH(TemplateValues, values);
    QFETCH(int, layers);
    QFETCH(bool, water);
    QFETCH(double, height);
    using P = slope_stability::RoadEmbankmentParams;
    // Pairs a key with a pointer to the member it sets. What is not listed here cannot be reached
    // from the values.
    const std::vector<tarvelo::Member<P>> members = {
        {"height", &P::height}, {"n_layers", &P::n_layers}, {"has_water_table", &P::has_water_table}};
    P base;
    base.road_width = 21; // not in the table: kept whatever the values
    // Starts from the base record and overwrites just the members whose key is in both the table
    // and the map.
    const P record = tarvelo::paramsOf(base, members, values);
    QCOMPARE(record.n_layers, layers);
    QCOMPARE(record.has_water_table, water);
    QCOMPARE(record.height, height);
    QCOMPARE(record.road_width, 21.0);
}

// Goes through the jobs' own generate functions and sees the record's members in the finished
// section.
void TestTemplateJobs::jobGenerateUsesTheRecordFromValues() {
    const tarvelo::JobDef &road = jobs()[tarvelo::kJobRoadEmbankment];
    // The water table's elevation reaches the generator even while its editor is disabled.
    const auto wet = road.generate(valuesOf(tarvelo::kJobRoadEmbankment, {{"has_water_table", 1}, {"water_y", -2}}));
    // front() on an empty line is undefined, so this check has to stand before it.
    QVERIFY(!wet.water_line.empty());
    QCOMPARE(wet.water_line.front().second, -2.0);

    // A key no record member has changes nothing.
    const auto plain = road.generate({{"height", 7}});
    const auto extra = road.generate({{"height", 7}, {"no_such_key", 3}});
    QCOMPARE(extra.points.size(), plain.points.size());
    QCOMPARE(extra.y_crest, plain.y_crest);
    // The height is measured from toe to crest, so the check does not depend on where the ground
    // lies.
    QCOMPARE(plain.y_crest - plain.y_toe, 7.0);

    // The generator's refusal passes out unchanged.
    try {
        // The QFAIL on the next line returns from the test and throws nothing, so the handler
        // below cannot mistake it for the refusal. An exception of another type is not caught and
        // fails the test.
        road.generate({{"height", 0}});
        QFAIL("a zero height was built");
    } catch (const std::invalid_argument &e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith("Road embankment: "), e.what());
    }

    // The resistance choice sets the record's flag: index 1 Ito-Matsui, index 0 the section's shear.
    for (double choice : {0.0, 1.0}) {
        const auto wall = jobs()[tarvelo::kJobRetainingWall].generate(
            valuesOf(tarvelo::kJobRetainingWall, {{"n_piles", 2}, {"pile_use_ito_matsui", choice}}));
        QVERIFY(!wall.reinforcements.empty());
        QCOMPARE(wall.reinforcements.front().capacity_mode == slope_stability::capacity_ito_matsui, choice == 1.0);
    }

    // The dams differ only in the fixed zoned flag, so the same values build different sections.
    const TemplateValues dam = {{"height", 12}};
    const auto homogeneous = jobs()[tarvelo::kJobEarthDamHomogeneous].generate(dam);
    const auto zoned = jobs()[tarvelo::kJobEarthDamZoned].generate(dam);
    // The number of regions is enough to tell the dams apart, and it needs no knowledge of their
    // shape.
    QVERIFY(homogeneous.regions.size() != zoned.regions.size());
    // A zoned value given to the page is not a key: it cannot turn the homogeneous dam zoned.
    QCOMPARE(jobs()[tarvelo::kJobEarthDamHomogeneous].generate({{"height", 12}, {"zoned", 1}}).regions.size(),
             homogeneous.regions.size());
}

// Each row changes a few defaults and lists exactly the keys that must then be hidden. The
// comparison is of whole sets, so a row hidden by mistake fails as surely as one shown by mistake.
void TestTemplateJobs::visibility_data() {
    QTest::addColumn<int>("job");
    QTest::addColumn<TemplateValues>("changes");
    QTest::addColumn<std::set<std::string>>("hidden");

    using S = std::set<std::string>;
    const S ito = {"pile_ito_c", "pile_ito_phi_deg", "pile_ito_gamma"};
    // Eight keys in all: the three soil values of Ito-Matsui and the five rows that describe a
    // pile.
    S allWallPiles = ito;
    allWallPiles.insert({"pile_diameter", "pile_length", "pile_spacing", "pile_use_ito_matsui", "pile_shear_capacity"});

    QTest::newRow("wall, no piles") << tarvelo::kJobRetainingWall << TemplateValues{{"n_piles", 0}} << allWallPiles;
    // With one pile and the default choice, the pile's own rows appear and the three Ito-Matsui
    // rows stay hidden.
    QTest::newRow("wall, one pile") << tarvelo::kJobRetainingWall << TemplateValues{{"n_piles", 1}} << ito;
    QTest::newRow("wall, Ito-Matsui") << tarvelo::kJobRetainingWall
                                      << TemplateValues{{"n_piles", 1}, {"pile_use_ito_matsui", 1}} << S{};
    // The pile count comes first: choosing Ito-Matsui does not bring back its rows while there are
    // no piles.
    QTest::newRow("wall, Ito-Matsui without piles")
        << tarvelo::kJobRetainingWall << TemplateValues{{"n_piles", 0}, {"pile_use_ito_matsui", 1}} << allWallPiles;
    // With one row of piles there is no distance between rows to give. The Ito-Matsui keys are
    // hidden as well, since the choice is left at its default.
    S oneRow = ito;
    oneRow.insert("row_spacing");
    QTest::newRow("piling, one row") << tarvelo::kJobPilingWall << TemplateValues{{"n_rows", 1}} << oneRow;
    QTest::newRow("piling, two rows") << tarvelo::kJobPilingWall << TemplateValues{{"n_rows", 2}} << ito;
    QTest::newRow("piling, Ito-Matsui") << tarvelo::kJobPilingWall
                                        << TemplateValues{{"n_rows", 2}, {"pile_use_ito_matsui", 1}} << S{};
    QTest::newRow("dam, no drain") << tarvelo::kJobEarthDamHomogeneous << TemplateValues{{"toe_drain_length", 0}}
                                   << S{"rock_toe_height"};
    // Any length above zero counts as a drain, so even 0.5 shows the rock toe's row.
    QTest::newRow("dam, drain") << tarvelo::kJobEarthDamHomogeneous << TemplateValues{{"toe_drain_length", 0.5}} << S{};
    // The same change as for the homogeneous dam, but nothing is hidden on this page.
    QTest::newRow("zoned dam, no drain") << tarvelo::kJobEarthDamZoned << TemplateValues{{"toe_drain_length", 0}}
                                         << S{};
    // One layer and no river would be likely reasons to hide a row, and this job must still show
    // them all.
    QTest::newRow("riprap shows all") << tarvelo::kJobRiverBankRiprap
                                      << TemplateValues{{"n_layers", 1}, {"river_level", 0}} << S{};
    QTest::newRow("piles A-B defaults") << tarvelo::kJobRiverBankPiles << TemplateValues{} << S{};
    QTest::newRow("no slope piles") << tarvelo::kJobRiverBankPiles << TemplateValues{{"n_slope_piles", 0}}
                                    << S{"slope_pile_x",      "slope_pile_pitch",          "slope_pile_head",
                                         "slope_pile_length", "slope_pile_shear_capacity", "slope_pile_spacing"};
    // A pitch is the distance from pile to pile, so with a single pile its row goes while the
    // others stay. The gabion's piles follow the same rule.
    QTest::newRow("one slope pile") << tarvelo::kJobRiverBankPiles << TemplateValues{{"n_slope_piles", 1}}
                                    << S{"slope_pile_pitch"};
    QTest::newRow("one layer") << tarvelo::kJobRiverBankPiles << TemplateValues{{"n_layers", 1}}
                               << S{"top_layer_depth"};
    QTest::newRow("deck, no pile C") << tarvelo::kJobRiverBankDeck << TemplateValues{{"pile_c_offset", 0}}
                                     << S{"pile_c_length", "pile_c_shear_capacity", "pile_c_spacing"};
    QTest::newRow("deck, no surcharge") << tarvelo::kJobRiverBankDeck << TemplateValues{{"surcharge", 0}}
                                        << S{"surcharge_width"};
    QTest::newRow("gabion, no piles") << tarvelo::kJobRiverBankGabion << TemplateValues{{"n_piles", 0}}
                                      << S{"pile_x", "pile_pitch", "pile_length", "pile_shear_capacity",
                                           "pile_spacing"};
    QTest::newRow("gabion, one pile") << tarvelo::kJobRiverBankGabion << TemplateValues{{"n_piles", 1}}
                                      << S{"pile_pitch"};
}

void TestTemplateJobs::visibility() {
    QFETCH(int, job);
    QFETCH(TemplateValues, changes);
    QFETCH(std::set<std::string>, hidden);
    // The size compared below also guards the table of rows: a misspelt key would be added to the
    // map and make it larger than the defaults.
    const TemplateValues values = valuesOf(job, changes);
    QCOMPARE(hiddenRows(job, values), hidden);
    // Hidden rows keep their values, and those still reach the generator.
    QCOMPARE(values.size(), jobs()[job].defaults.size());
    // The riprap bank has no rule at all: every row shown.
    if (job == tarvelo::kJobRiverBankRiprap)
        QVERIFY(!jobs()[job].shown);
}

// Covers the jobs from the road embankment to the piling wall, the first five of the table, which
// have a rule for enabling rows.
void TestTemplateJobs::waterElevationIsEnabledOnlyWithTheTable() {
    for (int job = tarvelo::kJobRoadEmbankment; job <= tarvelo::kJobPilingWall; ++job) {
        const tarvelo::JobDef &def = jobs()[job];
        QVERIFY(def.enabled);
        QVERIFY(!def.enabled("water_y", {{"has_water_table", 0}}));
        // A missing key counts as no water table, so an empty map must not throw or enable the
        // row.
        QVERIFY(!def.enabled("water_y", {}));
        QVERIFY(def.enabled("water_y", {{"has_water_table", 1}}));
        // The tick itself has to stay enabled without a table, otherwise it could not be set
        // again.
        QVERIFY(def.enabled("has_water_table", {}));
        // The elevation stays visible while disabled.
        QVERIFY(!def.shown || def.shown("water_y", {}));
    }
    // The remaining jobs have an empty function here, so it must be tested before it is called.
    for (int job = tarvelo::kJobEarthDamHomogeneous; job < tarvelo::kJobCount; ++job)
        QVERIFY(!jobs()[job].enabled);
}

// Compares the parts of the warnings and notes that depend on the job or on a value, and the
// layout rules common to them all.
void TestTemplateJobs::texts() {
    const QString pilesLine = QStringLiteral("\n- Piles: only SECTION SHEAR is checked. Bending is not, so a pile that "
                                             "would hinge first is credited in full, and a surface passing below the "
                                             "toes gets nothing.");
    const tarvelo::JobDef &wall = jobs()[tarvelo::kJobRetainingWall];
    // Returns to 0 after 1 and 3, so a line added for the piles and then kept from an earlier call
    // would be noticed.
    for (double piles : {0.0, 1.0, 3.0, 0.0}) {
        const QString warning = wall.warning({{"n_piles", piles}});
        QCOMPARE(warning.endsWith(pilesLine), piles > 0);
        // Counted as well as compared at the end, so the line cannot appear twice.
        QCOMPARE(warning.count(QStringLiteral("Piles: only")), piles > 0 ? 1 : 0);
        QVERIFY(warning.startsWith("Checks GLOBAL STABILITY ONLY"));
    }

    const QString drainLine = QStringLiteral("\n- With no toe drain the line exits ABOVE the toe, on the downstream "
                                             "face. That seepage face is real, and it is why drains exist.");
    // The homogeneous dam's text ends in this line with a drain of 10 as with none: it does not
    // depend on the value. The zoned dam must not mention a toe drain at all.
    for (double drain : {0.0, 10.0}) {
        const TemplateValues values = {{"toe_drain_length", drain}};
        QVERIFY(jobs()[tarvelo::kJobEarthDamHomogeneous].warning(values).endsWith(drainLine));
        QVERIFY(!jobs()[tarvelo::kJobEarthDamZoned].warning(values).contains(QStringLiteral("toe drain")));
    }
    QCOMPARE(jobs()[tarvelo::kJobEarthDamZoned].note({}), jobs()[tarvelo::kJobEarthDamHomogeneous].note({}));

    // The slope jobs warn of nothing; every job has a note; no text ends in a line feed.
    for (int job = 0; job < tarvelo::kJobCount; ++job) {
        const tarvelo::JobDef &def = jobs()[job];
        // The slope jobs are the first three, so the warnings begin at index 3 with the retaining
        // wall.
        QCOMPARE(bool(def.warning), job >= tarvelo::kJobRetainingWall);
        QVERIFY(def.note);
        QVERIFY(!def.note({}).isEmpty());
        QVERIFY(!def.note({}).endsWith('\n'));
        // One blank line between paragraphs is two line feeds. Three in a row would mean that an
        // empty part was joined in.
        QVERIFY(!def.note({}).contains(QStringLiteral("\n\n\n")));
        if (def.warning)
            QVERIFY(!def.warning({}).endsWith('\n'));
    }

    // The banks on piles share five lines of warning and add one of their own.
    const QString shared = QStringLiteral("\n- The two water levels are a STANDING approximation of rapid drawdown. "
                                          "The real problem is transient seepage.\n- ");
    // In the order of the job constants, because the loop below adds the index to the first of the
    // three.
    const QString own[] = {QStringLiteral("No capping beam is modelled or checked."),
                           QStringLiteral("The deck is not in the model"),
                           QStringLiteral("The gabion stack is a soil region")};
    for (int i = 0; i < 3; ++i) {
        const QString warning = jobs()[tarvelo::kJobRiverBankPiles + i].warning({});
        QVERIFY(warning.startsWith("Checks SLOPE STABILITY ONLY. It says nothing about whether the rock is big "
                                   "enough, or the structure strong enough.\n\n- Piles:"));
        QVERIFY2(warning.contains(shared + own[i]), qPrintable(warning));
    }
    QVERIFY(jobs()[tarvelo::kJobRiverBankRiprap].warning({}).endsWith(
        QStringLiteral("- The two water levels are a STANDING approximation of rapid drawdown. The real problem is "
                       "transient seepage.")));
}

// The numbers choose entries from the list of openings in the test, in the order in which the note
// must show them.
void TestTemplateJobs::bankNotesAreMadeOfTheirTexts_data() {
    QTest::addColumn<int>("job");
    QTest::addColumn<QList<int>>("texts");
    QTest::newRow("piles A-B") << tarvelo::kJobRiverBankPiles << QList<int>{1, 2, 4, 6, 7};
    QTest::newRow("deck") << tarvelo::kJobRiverBankDeck << QList<int>{1, 3, 4, 6, 7};
    QTest::newRow("gabion") << tarvelo::kJobRiverBankGabion << QList<int>{5, 6};
}

// Splits the note at its blank lines and compares only how each paragraph begins, so the later
// wording can change without breaking the test.
void TestTemplateJobs::bankNotesAreMadeOfTheirTexts() {
    QFETCH(int, job);
    QFETCH(QList<int>, texts);
    // The opening words of each text (texts 5 and 6 have two paragraphs each).
    const QStringList openings = {
        QString(),
        "The bank is on the LEFT, the river on the RIGHT, and x = 0 is Pile A, at the crest edge.",
        "At Pile A the ground steps down onto a bench",
        "The rock toe stands against the pile line",
        "THREE SOILS behind the new work",
        "The bank is on the LEFT, the river on the RIGHT, and x = 0 is the BACK face of the gabion stack.\n\nThe "
        "stack stands on ground above the bed",
        "Zones are generated with placeholder properties. Set the real values in the Materials table.\n\nTWO SPACINGS",
        "A slope pile's head is where it is drawn"};
    // A text with two paragraphs is split here too, so it counts twice on both sides. The gabion's
    // texts 5 and 6 give 2 + 2 = 4 paragraphs, and the five texts of piles A-B give 6.
    const QStringList paragraphs = jobs()[job].note({}).split(QStringLiteral("\n\n"));
    QStringList expected;
    for (int text : texts) {
        const QStringList parts = openings[text].split(QStringLiteral("\n\n"));
        expected << parts;
    }
    // A missing or added paragraph is caught here, before the loop uses one index for both lists.
    QCOMPARE(paragraphs.size(), expected.size());
    for (int i = 0; i < paragraphs.size(); ++i)
        QVERIFY2(paragraphs[i].startsWith(expected[i]), qPrintable(paragraphs[i]));
    // The note does not read the values.
    QCOMPARE(jobs()[job].note({{"n_slope_piles", 0}}), jobs()[job].note({}));
}

// The function takes the bank's level first and the river's second, both as elevations, while the
// record counts them upwards from the bed. Each line it returns is compared with the one the
// generator makes from the converted levels.
void TestTemplateJobs::waterLineFollowsTheLevels() {
    for (int job : kBanks) {
        const tarvelo::JobDef &def = jobs()[job];
        TemplateValues values = def.defaults;
        // A bed away from 0 makes elevation and height above the bed different numbers, so a
        // forgotten subtraction shows.
        values["bed_y"] = 5;
        // Both levels at or below the bed: no line, not even a dry one.
        QVERIFY(!def.waterLine(values, 5, 5).has_value());
        QVERIFY(!def.waterLine(values, 3, 4).has_value());

        // A river below the bed with the bank above: a dry river, the bank's level measured from the bed.
        const auto dryRiver = def.waterLine(values, 7, 2);
        QVERIFY(dryRiver.has_value());
        TemplateValues same = values;
        same["river_level"] = 0;
        same["bank_water_level"] = 2;
        QCOMPARE(*dryRiver, def.generate(same).water_line);

        // Both levels above the bed.
        const auto both = def.waterLine(values, 7, 6);
        QVERIFY(both.has_value());
        // The river's 6 is 1 above the bed. The bank's level stays at the 2 set earlier, since 7
        // is used again.
        same["river_level"] = 1;
        QCOMPARE(*both, def.generate(same).water_line);
        // Two empty lines would also compare equal, so the line must be shown to hold points.
        QVERIFY(!both->empty());
    }

    // The generator's refusal reaches the caller: water above the gabion stack's foot cannot stand there.
    const tarvelo::JobDef &gabion = jobs()[tarvelo::kJobRiverBankGabion];
    try {
        // A refusal is a different answer from no line: this case throws, while a river and bank
        // without water return an empty optional. The QFAIL below returns and does not throw, so
        // the handler sees only the generator's exception.
        gabion.waterLine(gabion.defaults, 3.5, 1);
        QFAIL("a water level above the stack's foot was accepted");
    } catch (const std::invalid_argument &e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith("River bank (gabion on piles): "), e.what());
    }
}

// Runs each job from its defaults to the finished picture, so a default that its own generator
// refuses cannot go unnoticed.
void TestTemplateJobs::everyDefaultBuilds() {
    for (int job = 0; job < tarvelo::kJobCount; ++job) {
        const tarvelo::JobDef &def = jobs()[job];
        // Declared outside the try block because the checks after it need the section.
        slope_stability::GeneratedSection section;
        try {
            section = def.generate(def.defaults);
        } catch (const std::exception &e) {
            // Caught here only to put the job's name into the message, as the loop would otherwise
            // not tell which job failed.
            QFAIL(qPrintable(def.name + ": " + e.what()));
        }
        QVERIFY2(!section.regions.empty(), qPrintable(def.name));
        // Fewer than three points cannot enclose an area.
        QVERIFY2(section.points.size() >= 3, qPrintable(def.name));
        QVERIFY2(section.x_right > section.x_left, qPrintable(def.name));
        // An empty map builds the same section: the defaults are the records' own.
        QCOMPARE(def.generate({}).points.size(), section.points.size());

        // The default section has its marks, and its card a picture that is more than white paper.
        QVERIFY(def.marks);
        QVERIFY2(!def.marks(def.defaults, section).empty(), qPrintable(def.name));
        // Rendered at 300 by 180 with a pixel ratio of 2, so the image holds 600 by 360 pixels.
        const QImage card = tarvelo::TemplatePicture::render(section, QSize(300, 180), 2).toImage();
        QCOMPARE(card.size(), QSize(600, 360));
        // Looks at every fourth pixel both ways, which gives 150 * 90 = 13500 samples.
        int drawn = 0;
        for (int y = 0; y < card.height(); y += 4)
            for (int x = 0; x < card.width(); x += 4)
                drawn += card.pixel(x, y) != qRgb(255, 255, 255);
        // More than a fifth of the samples must not be white, that is more than 2700. A few thin
        // lines on empty paper would not reach that.
        QVERIFY2(drawn > (card.width() / 4) * (card.height() / 4) / 5, qPrintable(def.name));
    }
}

// The test draws pixmaps, and these need the application object that this macro creates before the
// slots run.
QTEST_MAIN(TestTemplateJobs)
#include "tst_templatejobs.moc"
