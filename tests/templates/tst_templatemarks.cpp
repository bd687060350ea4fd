// The marks each job puts over its picture: which are made under which values, where, with which
// text and offsets.
#include "templates/TemplateJobs.h"
#include "templates/TemplateMarks.h"

#include <QtTest>

using slope_stability::GeneratedSection;
using tarvelo::TemplateMark;
using tarvelo::TemplateValues;
// Lets a TemplateValues travel in a QVariant, which addColumn<TemplateValues> and QFETCH need for
// the table below. It has to stand at global scope, ahead of the first use of the type in the test
// table.
Q_DECLARE_METATYPE(tarvelo::TemplateValues)

namespace {

// Copies every match in its original order, so the result outlives a temporary list passed in and
// a mark made twice shows up as a size of 2. No match gives an empty list; callers check the size
// before they index.
std::vector<TemplateMark> withKey(const std::vector<TemplateMark> &marks, const std::string &key) {
    std::vector<TemplateMark> found;
    for (const TemplateMark &m : marks)
        if (m.key == key)
            found.push_back(m);
    return found;
}

// Looks at the texts alone, whatever the key, so a label made under an unexpected key is found
// too. An empty list gives false.
bool hasTextStarting(const std::vector<TemplateMark> &marks, const QString &start) {
    return std::any_of(marks.begin(), marks.end(), [&](const TemplateMark &m) { return m.text.startsWith(start); });
}

// The index is a position in jobs() and is not range-checked here; pass one of the kJob constants.
const tarvelo::JobDef &job(int index) {
    return tarvelo::jobs()[static_cast<std::size_t>(index)];
}

// Lays the changes over the job's defaults, generates a section and makes the marks from both. The
// marks get the changed values even when the section had to come from the defaults: with n_rows =
// 3 the piling wall marks see 3 rows beside a default section.
std::vector<TemplateMark> marksOf(int index, const TemplateValues &changes) {
    TemplateValues values = job(index).defaults;
    for (const auto &[k, v] : changes)
        values[k] = v;
    // Marks never fail on values, even those the generator refuses (three pile rows): they are
    // then made over the default section.
    GeneratedSection section;
    // Only std::invalid_argument counts as a refusal of the values; any other exception leaves
    // this function and fails the test.
    try {
        section = job(index).generate(values);
    } catch (const std::invalid_argument &) {
        // The defaults themselves have to generate, as a throw from here is not caught.
        section = job(index).generate(job(index).defaults);
    }
    switch (index) {
    case tarvelo::kJobFill:
        return tarvelo::fillMarks(values, section);
    case tarvelo::kJobPilingWall:
        return tarvelo::pilingWallMarks(values, section);
    case tarvelo::kJobRiverBankPiles:
        return tarvelo::riverBankPilesMarks(values, section);
    case tarvelo::kJobRiverBankDeck:
        return tarvelo::riverBankDeckMarks(values, section);
    // A job without a case gives no marks, so a table row expecting 0 would pass for it without
    // testing anything. Add a case before adding rows for another job; the retaining wall and road
    // embankment tests call their mark functions directly.
    default:
        return {};
    }
}

} // namespace

class TemplateMarksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row streams its values in the order and types of the columns. The count is exact, so a
    // row with 1 also fails on a duplicate mark.
    void makesMarksOnlyUnderTheirConditions_data() {
        QTest::addColumn<int>("jobIndex");
        QTest::addColumn<TemplateValues>("changes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count");
        QTest::newRow("fill without benches: no bench width")
            << tarvelo::kJobFill << TemplateValues{{"n_benches", 0}} << "bench_width" << 0;
        QTest::newRow("fill without benches: no k tag")
            << tarvelo::kJobFill << TemplateValues{{"n_benches", 0}} << "n_benches" << 0;
        QTest::newRow("fill with benches: k tag")
            << tarvelo::kJobFill << TemplateValues{{"n_benches", 2}, {"height", 6}} << "n_benches" << 1;
        QTest::newRow("piling wall, one row")
            << tarvelo::kJobPilingWall << TemplateValues{{"n_rows", 1}} << "row_spacing" << 0;
        QTest::newRow("piling wall, two rows")
            << tarvelo::kJobPilingWall << TemplateValues{{"n_rows", 2}} << "row_spacing" << 1;
        // The spacing is marked for exactly two rows: neither the single row nor this refused
        // value of three gives one.
        QTest::newRow("piling wall, three rows")
            << tarvelo::kJobPilingWall << TemplateValues{{"n_rows", 3}} << "row_spacing" << 0;
        QTest::newRow("deck, no surcharge: no width")
            << tarvelo::kJobRiverBankDeck << TemplateValues{{"surcharge", 0}} << "surcharge_width" << 0;
        QTest::newRow("deck, no surcharge: no value")
            << tarvelo::kJobRiverBankDeck << TemplateValues{{"surcharge", 0}} << "surcharge" << 0;
        QTest::newRow("deck, surcharge: width")
            << tarvelo::kJobRiverBankDeck << TemplateValues{{"surcharge", 10}, {"surcharge_width", 4}}
            << "surcharge_width" << 1;
        QTest::newRow("piles A-B, no slope piles")
            << tarvelo::kJobRiverBankPiles << TemplateValues{{"n_slope_piles", 0}} << "slope_pile_length" << 0;
        // A pitch lies between two piles, so the mark begins with the second.
        QTest::newRow("piles A-B, one slope pile: no pitch")
            << tarvelo::kJobRiverBankPiles << TemplateValues{{"n_slope_piles", 1}} << "slope_pile_pitch" << 0;
        QTest::newRow("piles A-B, two slope piles: pitch")
            << tarvelo::kJobRiverBankPiles << TemplateValues{{"n_slope_piles", 2}} << "slope_pile_pitch" << 1;
    }
    void makesMarksOnlyUnderTheirConditions() {
        QFETCH(int, jobIndex);
        QFETCH(TemplateValues, changes);
        QFETCH(QString, key);
        QFETCH(int, count);
        const auto marks = marksOf(jobIndex, changes);
        // QCOMPARE wants both sides of one type, hence the cast of the size to int.
        QCOMPARE(static_cast<int>(withKey(marks, key.toStdString()).size()), count);
    }

    // Two benches split the height of 6 into three steps of 2, so the first bench lies 2 below the
    // crest. At a side slope of 2 the face runs out 2 * 2 = 4 by then, and a bench 3 wide ends at
    // 4 + 3 = 7 from the crest's right end.
    void placesTheFirstBenchOneStepBelowTheCrest() {
        const TemplateValues values = {{"height", 6}, {"n_benches", 2}, {"bench_width", 3}, {"side_slope", 2}};
        TemplateValues all = job(tarvelo::kJobFill).defaults;
        for (const auto &[k, v] : values)
            all[k] = v;
        const GeneratedSection s = job(tarvelo::kJobFill).generate(all);
        const auto bench = withKey(tarvelo::fillMarks(all, s), "bench_width");
        // A failed QCOMPARE returns from the test, so bench[0] below is read only when it exists.
        QCOMPARE(bench.size(), std::size_t(1));
        QCOMPARE(bench[0].kind, int(TemplateMark::HorizontalDimension));
        QCOMPARE(bench[0].y1, s.y_crest - 2);
        QCOMPARE(bench[0].x1, s.x_right_crest + 4);
        QCOMPARE(bench[0].x2, s.x_right_crest + 7);
        QCOMPARE(bench[0].text, QStringLiteral("b = 3.00"));
    }

    void givesNoSurchargeTextsForZeroLoad() {
        const auto marks = marksOf(tarvelo::kJobRiverBankDeck, {{"surcharge", 0}});
        QVERIFY(!hasTextStarting(marks, QStringLiteral("B_q = ")));
        // Needed beside the check above: "B_q = " does not start with "q = ", so neither prefix
        // covers the other.
        QVERIFY(!hasTextStarting(marks, QStringLiteral("q = ")));
        const auto loaded = marksOf(tarvelo::kJobRiverBankDeck, {{"surcharge", 12.5}, {"surcharge_width", 4}});
        QVERIFY(hasTextStarting(loaded, QStringLiteral("B_q = 4.00")));
        const auto q = withKey(loaded, "surcharge");
        QCOMPARE(q.size(), std::size_t(1));
        QCOMPARE(q[0].text, QStringLiteral("q = 12.5 kPa"));
        QCOMPARE(q[0].shiftX, 48.0);
    }

    // Pairs a section generated without piles with values that ask for two, to show that the pile
    // marks also depend on the section's reinforcements and not on n_piles alone.
    void makesNoPileMarksWithoutReinforcement() {
        TemplateValues values = job(tarvelo::kJobRetainingWall).defaults;
        values["n_piles"] = 0;
        const GeneratedSection bare = job(tarvelo::kJobRetainingWall).generate(values);
        QVERIFY(bare.reinforcements.empty());
        // Changed after bare was generated, so values and section disagree on purpose until piled
        // is made.
        values["n_piles"] = 2;
        const auto marks = tarvelo::retainingWallMarks(values, bare);
        for (const char *key : {"pile_length", "n_piles", "pile_diameter"})
            QVERIFY2(withKey(marks, key).empty(), key);
        const GeneratedSection piled = job(tarvelo::kJobRetainingWall).generate(values);
        QVERIFY(!piled.reinforcements.empty());
        QCOMPARE(withKey(tarvelo::retainingWallMarks(values, piled), "n_piles").size(), std::size_t(1));
    }

    // Builds a section by hand with one triangle per layer, so the tag positions can be worked out
    // from the corners. Digits 1 to 6 come out circled, while 21 is expected as plain text.
    void numbersTheLayersWithCircledDigits() {
        GeneratedSection s;
        // The two ends give a model width of 100, so the 4 % inset of a tag is 4.
        s.x_left = 0;
        s.x_right = 100;
        int id = 0;
        for (const int n : {1, 2, 3, 4, 5, 6, 21}) {
            slope_stability::Region region;
            region.id = static_cast<int>(s.regions.size()) + 1;
            for (const auto &[x, y] : std::vector<std::pair<double, double>>{{0, -n}, {50, -n}, {50, -n - 1.0}}) {
                // Point ids run on through all regions, so no two triangles share a point.
                s.points.push_back({++id, x, y});
                region.point_ids.push_back(id);
            }
            s.regions.push_back(region);
            // Names are matched to regions by position: each region pushed needs its name pushed
            // with it.
            s.region_names.push_back("Layer " + std::to_string(n));
        }
        // A wider region of layer 1 further on wins; an unnumbered region takes no part.
        slope_stability::Region wide;
        wide.id = static_cast<int>(s.regions.size()) + 1;
        // This triangle reaches x = 90 and is 2 high there, against x = 50 and 1 for the first one
        // named Layer 1.
        for (const auto &[x, y] : std::vector<std::pair<double, double>>{{50, 0}, {90, 0}, {90, -2}}) {
            s.points.push_back({++id, x, y});
            wide.point_ids.push_back(id);
        }
        s.regions.push_back(wide);
        s.region_names.push_back("Layer 1");
        s.regions.push_back(wide);
        s.region_names.push_back("Layer 1b");

        // Empty values are enough here, since the layer tags are drawn from the section.
        const auto tags = withKey(tarvelo::roadEmbankmentMarks({}, s), "n_layers");
        QStringList texts;
        for (const auto &t : tags)
            texts << t.text;
        // The tags come in order of layer number, although the region used for layer 1 was added
        // after that of layer 21.
        QCOMPARE(texts, QStringList({QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"), QStringLiteral("④"),
                                     QStringLiteral("⑤"), QStringLiteral("⑥"), QStringLiteral("21")}));
        QCOMPARE(tags[0].x1, 86.0); // 90 less 4 % of the model width
        QCOMPARE(tags[0].y1, -1.0);
        // Layer 2 ends at x = 50, less 4 gives 46; its right side runs from -2 to -3, with the
        // middle at -2.5.
        QCOMPARE(tags[1].x1, 46.0);
        QCOMPARE(tags[1].y1, -2.5);
        QCOMPARE(tags[0].kind, int(TemplateMark::Tag));
    }

    void stacksThePileLabels() {
        const auto marks = marksOf(tarvelo::kJobRiverBankPiles, {{"n_slope_piles", 2}});
        // The slope piles' four labels at the last pile's toe, 16 px apart, moved 40 px right.
        const std::vector<std::pair<std::string, double>> slope = {{"n_slope_piles", -16},
                                                                   {"slope_pile_length", -32},
                                                                   {"slope_pile_shear_capacity", -48},
                                                                   {"slope_pile_spacing", -64}};
        // Taken from the first label and compared with all four, so the stack shares one x without
        // the test knowing where the last pile stands.
        double x = 0;
        for (const auto &[key, offset] : slope) {
            const auto found = withKey(marks, key);
            QCOMPARE(found.size(), std::size_t(1));
            QCOMPARE(found[0].kind, int(TemplateMark::Tag));
            QCOMPARE(found[0].offset, offset);
            QCOMPARE(found[0].shiftX, 40.0);
            if (key == slope.front().first)
                x = found[0].x1;
            QCOMPARE(found[0].x1, x);
        }
        // Row a below its toe, row b to the left of it.
        const std::vector<std::tuple<std::string, double, double>> crest = {
            {"pile_a_length", -16, 0}, {"pile_a_shear_capacity", -32, 0},   {"pile_a_spacing", -48, 0},
            {"pile_b_length", 0, -62}, {"pile_b_shear_capacity", -16, -62}, {"pile_b_spacing", -32, -62}};
        // Both rows step by 16 px, but row b starts at 0 and not at -16, as its shift of -62 px
        // already takes it clear of the toe.
        for (const auto &[key, offset, shift] : crest) {
            const auto found = withKey(marks, key);
            QCOMPARE(found.size(), std::size_t(1));
            QCOMPARE(found[0].offset, offset);
            QCOMPARE(found[0].shiftX, shift);
        }
        // Only the prefix is checked because the number comes from the job's defaults. The loop
        // above has already required one mark for each key.
        QVERIFY(withKey(marks, "pile_a_length")[0].text.startsWith(QStringLiteral("L_A = ")));
        QVERIFY(withKey(marks, "pile_b_spacing")[0].text.startsWith(QStringLiteral("s_B = ")));
    }

    // The first half relies on the job's defaults leaving the water table off.
    void marksTheWaterTableOnlyWhenTicked() {
        TemplateValues values = job(tarvelo::kJobRoadEmbankment).defaults;
        GeneratedSection s = job(tarvelo::kJobRoadEmbankment).generate(values);
        QVERIFY(withKey(tarvelo::roadEmbankmentMarks(values, s), "water_y").empty());
        values["has_water_table"] = 1;
        values["water_y"] = -1.5;
        // The section is generated again because the mark takes its level from the water line, not
        // just from water_y.
        s = job(tarvelo::kJobRoadEmbankment).generate(values);
        // Has to come before water_line.back() is read below.
        QVERIFY(!s.water_line.empty());
        const auto water = withKey(tarvelo::roadEmbankmentMarks(values, s), "water_y");
        QCOMPARE(water.size(), std::size_t(1));
        QCOMPARE(water[0].kind, int(TemplateMark::LevelMark));
        QCOMPARE(water[0].x1, s.x_right);
        QCOMPARE(water[0].y1, s.water_line.back().second);
        QCOMPARE(water[0].text, QStringLiteral("y_w = -1.50"));
    }
};

// Runs the private slots through the class's meta-object, pairing a test with its _data function
// by name. As the class is defined in this source file, the moc output has to be included after
// it.
QTEST_MAIN(TemplateMarksTest)
#include "tst_templatemarks.moc"
