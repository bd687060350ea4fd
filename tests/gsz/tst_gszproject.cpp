// Imported cases: which analyses become cases and their names, the case text's members and their
// order, regions and materials, water, pressure lines, line loads, crack, reinforcement, search and
// limits, the import record, and a seeded mutation loop over whole files to the record.
#include "gsz/GszArchive.h"
#include "gsz/GszProject.h"
#include "gsztestsupport.h"
#include "tests/support/input_watchdog.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace gsz_test;
using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

// A section 20 wide and 10 high (points 1 to 4, region 1 of material 1) and one SLOPE/W analysis
// that sees every point; tests add what they examine.
tarvelo::GszModel flatModel() {
    // Each test gets its own fresh copy by value, so a slot may change the points, materials or
    // analysis without touching what another slot sees.
    tarvelo::GszModel m;
    m.points = {{1, 0, 0}, {2, 20, 0}, {3, 20, 10}, {4, 0, 10}};
    m.regions = {{1, {1, 2, 3, 4}}};
    m.materials = {{1, "Clay", "MohrCoulomb", 19, 5, 30, true}};
    tarvelo::GszAnalysis a;
    a.id = 1;
    a.name = "A";
    a.kind = "SLOPE/W";
    // The points live twice: once in the model and once in the analysis, keyed by id. Lookups such
    // as resolve read the analysis's map, so a test that removes or adds a point has to choose
    // which of the two it means.
    for (const tarvelo::GszPoint &p : m.points)
        a.points[p.id] = p;
    // Region 1 is tied to material 1 per analysis and not in the region itself, so clearing this
    // map turns the region into a void while the geometry stays the same.
    a.regionMaterial[1] = 1;
    m.analyses = {a};
    return m;
}

// Gives a reference into m.analyses, which must not be empty. Adding another analysis may move the
// elements, so a slot that holds this reference finishes its changes through it before it pushes a
// second analysis.
tarvelo::GszAnalysis &first(tarvelo::GszModel &m) {
    return m.analyses.front();
}

// Adds to the analysis's map alone, not to m.points, and silently replaces a point with the same
// id. The section uses ids 1 to 4, so tests take ids from 10 upwards for points of their own.
void addPoint(tarvelo::GszAnalysis &a, int id, double x, double y) {
    a.points[id] = tarvelo::GszPoint{id, x, y};
}

// Every case's text must be JSON; the first case's parsed text with its notes.
struct Converted {
    // Null when the conversion gave no case or when a case's text was not an object. Reading a
    // value out of it then throws, which fails the test that asked for it.
    json project;
    Strings notes;
};
// Runs the whole conversion and parses the text of each case, not just the first, so a second
// analysis with broken JSON fails here too: json::parse throws on it. The function returns a
// value, and QVERIFY leaves its function with a bare return, so a text that is not an object is
// signalled by an empty result instead.
Converted convertFirst(const tarvelo::GszModel &m) {
    const auto cases = tarvelo::gszToProjectCases(m);
    if (cases.empty())
        return {};
    for (const auto &c : cases) {
        if (!json::parse(c.projectJson).is_object())
            return {};
    }
    return {json::parse(cases.front().projectJson), cases.front().notes};
}

// Joins the notes for a failure message. Call it inside the QVERIFY2 line as
// qPrintable(show(...)), because the bytes qPrintable points at live only until the end of that
// full expression.
QString show(const Strings &notes) {
    QString s;
    for (const auto &n : notes)
        s += QString::fromStdString(n) + "\n";
    return s;
}

// Compares openings, so a test can pin the start of a long sentence without its tail. The search
// starts at position 0 and can match nowhere else. An empty opening matches any note, which is why
// callers check note.isEmpty() before they ask.
bool hasNote(const Strings &notes, const std::string &opening) {
    for (const auto &n : notes) {
        if (n.rfind(opening, 0) == 0)
            return true;
    }
    return false;
}

// On Linux /dev/shm is held in memory, which matters for the mutation loop with its 20000 file
// writes. The XXXXXX is the part QTemporaryDir replaces to get a unique folder name; without it
// the name would not say where the random part goes.
QString fastTemporaryFolder() {
    return QDir("/dev/shm").exists() ? "/dev/shm/tarvelo-gszp-XXXXXX" : QDir::tempPath() + "/tarvelo-gszp-XXXXXX";
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. The slots share no members, so they
// can run alone or in any order. A failed QVERIFY or QCOMPARE returns from the slot at once, so
// later lines may rely on what earlier ones checked.
class TestGszProject : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberTextAndEscapes() {
        QCOMPARE(tarvelo::jnum(2.0), std::string("2"));
        // Seventeen significant digits are enough to read any double back unchanged, at the price
        // of text such as 0.10000000000000001 for 0.1.
        QCOMPARE(tarvelo::jnum(0.1), std::string("0.10000000000000001"));
        QCOMPARE(tarvelo::jnum(-0.0), std::string("-0"));
        QCOMPARE(tarvelo::jnum(1e300), std::string("1.0000000000000001e+300"));
        // JSON has no spelling for NaN or infinity, so a value that is not finite is written as 0
        // to keep the text parseable.
        QCOMPARE(tarvelo::jnum(std::nan("")), std::string("0"));
        QCOMPARE(tarvelo::jnum(-std::numeric_limits<double>::infinity()), std::string("0"));
        QCOMPARE(tarvelo::jsonString("a\"b\\c\td\x01"
                                     "\xC3\xA9"),
                 std::string("\"a\\\"b\\\\c\\td\\u0001\xC3\xA9\""));
        // A Latin-1 byte, a cut sequence, an overlong form and a surrogate become U+FFFD each; good
        // sequences stay.
        QCOMPARE(tarvelo::validUtf8("Ton\xE9"
                                    "s"),
                 std::string("Ton\xEF\xBF\xBDs"));
        // The replacement is per byte and not per sequence: these two bytes of a three-byte
        // character whose last byte is absent give two U+FFFD.
        QCOMPARE(tarvelo::validUtf8("\xE2\x82"), std::string("\xEF\xBF\xBD\xEF\xBF\xBD"));
        // An overlong form spells a character in more bytes than it needs; here a slash takes two.
        // Both bytes are replaced, so the slash does not come back by this route.
        QCOMPARE(tarvelo::validUtf8("\xC0\xAF"), std::string("\xEF\xBF\xBD\xEF\xBF\xBD"));
        // These bytes would encode U+D800, a surrogate half that UTF-8 does not allow. Three bytes
        // give three replacements.
        QCOMPARE(tarvelo::validUtf8("\xED\xA0\x80"), std::string("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"));
        QCOMPARE(tarvelo::validUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80"), std::string("\xE2\x82\xAC \xF0\x9F\x98\x80"));

        tarvelo::GszAnalysis a;
        addPoint(a, 4, 1, 2);
        addPoint(a, 7, 3, 4);
        // Order and repeats are kept and unknown ids are dropped: {4, 9, 4} gives (1, 2) twice,
        // and 9 leaves no gap. Callers therefore have to count the result, not the ids they passed
        // in.
        const auto pairs = tarvelo::resolve(a, {4, 9, 4});
        QCOMPARE(int(pairs.size()), 2);
        QVERIFY(pairs[0] == pairs[1] && pairs[0] == std::make_pair(1.0, 2.0));
        // The point's id is not written, just its name in the text and its two coordinates.
        QCOMPARE(tarvelo::pointPair("ll", {1, -3, 0}), std::string("\"ll\": [-3, 0]"));
    }

    // Kinds, names made unique and unnamed analyses; the record keeps the file's name.
    void analysesBecomeNamedCases() {
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis a = first(m);
        m.analyses.clear();
        // The kind must be exactly SLOPE/W or empty. So S (SEEP/W) and B (Slope/W, in another
        // case) drop out, and the third row with no kind stays, which leaves four cases from six
        // rows.
        const std::pair<const char *, const char *> rows[] = {{"A", "SLOPE/W"}, {"S", "SEEP/W"},  {"A", ""},
                                                              {"", "SLOPE/W"},  {"B", "Slope/W"}, {"A (2)", "SLOPE/W"}};
        int id = 1;
        for (const auto &row : rows) {
            // The condition, with its increment, is complete before either branch is evaluated, so
            // the else branch sees the raised value and the first row gets id 2. The fourth row,
            // the one without a name, gets 7, and that number shows up in its case name.
            a.id = id++ == 4 ? 7 : id;
            a.name = row.first;
            a.kind = row.second;
            m.analyses.push_back(a);
        }
        const auto cases = tarvelo::gszToProjectCases(m);
        Strings names, analyses;
        for (const auto &c : cases) {
            names.push_back(c.name);
            analyses.push_back(c.analysis);
            QVERIFY(json::parse(c.projectJson).is_object());
        }
        // A name already taken gets a suffix, and the result is checked against file names too:
        // the second A becomes A (2), so the analysis that is really called A (2) has to become A
        // (2) (2). The unnamed one is called after its id, 7.
        QCOMPARE(names, (Strings{"A", "A (2)", "Analysis 7", "A (2) (2)"}));
        // The analysis member holds the name as the file has it, so two cases may share it and it
        // may be empty. Use the case name, not this, to tell cases apart.
        QCOMPARE(analyses, (Strings{"A", "A", "", "A (2)"}));

        // What remains is A and S, both now SEEP/W. A model without a usable analysis gives an
        // empty list and not an exception.
        m.analyses.resize(2);
        m.analyses[0].kind = "SEEP/W";
        QCOMPARE(int(tarvelo::gszToProjectCases(m).size()), 0);
    }

    void caseTextHasItsMembersInOrder() {
        tarvelo::GszModel m = flatModel();
        first(m).slipSurfaceOption = "FullySpecified";
        first(m).fullySpecifiedSurface = {4, 2};
        first(m).axisPointId = 3;
        const auto cases = tarvelo::gszToProjectCases(m);
        QCOMPARE(int(cases.size()), 1);
        // The whole text is on one line; line breaks inside names would be escaped.
        QVERIFY(cases[0].projectJson.find('\n') == std::string::npos);
        // Compared as raw text, because parsing would hide the spacing after colons and commas and
        // the order of the members.
        QVERIFY(cases[0].projectJson.rfind("{\"format\": \"slope_stability_project\", \"version\": 2, \"geometry\": "
                                           "{\"points\": [{\"id\": 1, \"x\": 0, \"y\": 0}, ",
                                           0) == 0);
        // The plain json type sorts its keys, so the written order can be checked only with
        // ordered_json, which keeps them as they were read.
        const auto ordered = nlohmann::ordered_json::parse(cases[0].projectJson);
        Strings keys;
        for (const auto &item : ordered.items())
            keys.push_back(item.key());
        // slip_surface stands here because the analysis is fully specified and its two points
        // resolve; otherwise the member is left out. There is no import member yet:
        // attachImportSource adds that afterwards.
        QCOMPARE(keys, (Strings{"format", "version", "geometry", "materials", "live_loads", "pore_pressure",
                                "water_table_points", "reinforcements", "seismic", "tension_crack", "trial_circle",
                                "slip_surface", "search", "analysis_direction", "ui_prefs"}));
        QVERIFY2(cases[0].notes.empty(), qPrintable(show(cases[0].notes)));
        // The ordered value is converted to the plain json type, which makes a temporary copy.
        // Binding it to a const reference keeps that copy alive to the end of the slot.
        const json &slip = ordered["slip_surface"];
        QCOMPARE(slip["shape"].get<std::string>(), std::string("polyline"));
        QVERIFY(slip["axis_from_file"].get<bool>());
        // The moment axis is point 3 at (20, 10), so its x is 20.
        QCOMPARE(slip["axis_x"].get<double>(), 20.0);
        QCOMPARE(int(slip["points"].size()), 2);

        // No points at all: an empty array, a case all the same, and the smallest trial circle.
        tarvelo::GszModel empty = flatModel();
        // Both copies of the points have to go. Region 1 still names ids 1 to 4, so this also
        // covers a region whose points do not exist.
        empty.points.clear();
        first(empty).points.clear();
        const Converted e = convertFirst(empty);
        QVERIFY(e.project["geometry"]["points"].empty());
        QCOMPARE(e.project["trial_circle"]["xc"].get<double>(), 0.0);
        QCOMPARE(e.project["trial_circle"]["r"].get<double>(), 0.1);
    }

    // The value -2 is the material_id that marks a void. Three ways lead to it: the region is not
    // in the map, it is mapped to 0, or it is mapped to an id (9) that no material has.
    void regionsTakeTheirMaterialsOrBecomeVoids_data() {
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<int>("materialId");
        QTest::addColumn<int>("reference");
        QTest::newRow("material 3") << true << 3 << 3;
        QTest::newRow("not named") << false << 0 << -2;
        QTest::newRow("material 0") << true << 0 << -2;
        QTest::newRow("no such material") << true << 9 << -2;
    }
    void regionsTakeTheirMaterialsOrBecomeVoids() {
        QFETCH(bool, mapped);
        QFETCH(int, materialId);
        QFETCH(int, reference);
        tarvelo::GszModel m = flatModel();
        // The new material has id 3 but stands second in the list, so a reference of 3 shows that
        // regions point at material ids and not at list positions.
        m.materials.push_back({3, "Sand", "MohrCoulomb", 19, 5, 30, true});
        first(m).regionMaterial.clear();
        if (mapped)
            first(m).regionMaterial[1] = materialId;
        const Converted c = convertFirst(m);
        const json &r = c.project["geometry"]["regions"][0];
        QCOMPARE(r["material_id"].get<int>(), reference);
        QCOMPARE(r["point_ids"].get<std::vector<int>>(), (std::vector<int>{1, 2, 3, 4}));
        // A void carries zero weight and zero friction angle in the region's own copy of the
        // values, so nothing of the former material is left in it.
        QCOMPARE(r["unit_weight"].get<double>(), reference == 3 ? 19.0 : 0.0);
        QCOMPARE(r["phi_deg"].get<double>(), reference == 3 ? 30.0 : 0.0);
        QCOMPARE(c.notes, reference == 3 ? Strings{}
                                         : Strings{"region 1 has no material in this analysis: a void, imported as "
                                                   "(No soil, excluded)"});
        // The material list is complete whatever the regions use: both materials are exported even
        // when region 1 is a void.
        QCOMPARE(int(c.project["materials"].size()), 2);
    }

    // Names and notes from the file reach JSON as valid UTF-8, and escapes survive the round trip.
    void namesWithOddBytesStillMakeJson() {
        tarvelo::GszModel m = flatModel();
        // One name with the awkward kinds together: a byte that is not UTF-8, quotes, a backslash,
        // a tab and a control character. Only the bad byte may change on the way through; the
        // others must come back exactly.
        m.materials[0].name = "Ton\xE9 \"x\"\\\t\x01";
        first(m).name = "Caf\xE9";
        tarvelo::GszReinforcement r;
        r.id = 5;
        // An unknown type is quoted in a note, which carries the bad byte from the file into the
        // notes. Points 1 and 3 exist, so the reinforcement is not skipped before that note is
        // made.
        r.type = "Pi\xE9";
        r.pointNum1 = 1;
        r.pointNum2 = 3;
        first(m).reinforcements.push_back(r);
        // Not const, because attachImportSource rewrites each case's text in place.
        auto cases = tarvelo::gszToProjectCases(m);
        QCOMPARE(int(cases.size()), 1);
        QCOMPARE(json::parse(cases[0].projectJson)["materials"][0]["name"].get<std::string>(),
                 std::string("Ton\xEF\xBF\xBD \"x\"\\\t\x01"));
        tarvelo::attachImportSource(cases, "f\xE9.gsz", {"model note \xFF"});
        const json record = json::parse(cases[0].projectJson)["import"];
        QCOMPARE(record["analysis"].get<std::string>(), std::string("Caf\xEF\xBF\xBD"));
        QCOMPARE(record["file"].get<std::string>(), std::string("f\xEF\xBF\xBD.gsz"));
        // The first 27 bytes end right after Pi, just before the replaced byte, so this line
        // checks the wording. The parse above has already shown that the rest is valid. The case's
        // own notes come first in the record and the model's after them.
        QCOMPARE(record["notes"][0].get<std::string>().substr(0, 27), std::string("reinforcement 5 is type \"Pi"));
        QCOMPARE(record["notes"][1].get<std::string>(), std::string("model note \xEF\xBF\xBD"));
    }

    // The first row has two good lines but a source of None, which wins: mode 0 and a note that
    // the file keeps a line. With three lines the case still has water, and the note tells the
    // user there was a choice. No line at all is normal and gives no note.
    void waterTable_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("resolvable");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("note");
        QTest::newRow("source None") << "None" << 2 << true << 0 << "the file keeps a piezometric line";
        QTest::newRow("three lines") << "Piezometric Line" << 3 << true << 1 << "the file has 3 piezometric lines";
        QTest::newRow("unresolvable") << "" << 1 << false << 0 << "the piezometric line has fewer than two";
        QTest::newRow("none") << "" << 0 << true << 0 << "";
    }
    void waterTable() {
        QFETCH(QString, source);
        QFETCH(int, lines);
        QFETCH(bool, resolvable);
        QFETCH(int, mode);
        QFETCH(QString, note);
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        a.slopePwpCondSource = source.toStdString();
        addPoint(a, 10, 0, 8);
        addPoint(a, 11, 20, 6);
        // Id 99 does not exist, so a resolvable line keeps two of its three points, the least a
        // water table can have. With {98, 99} nothing is left and the line counts as unusable.
        for (int i = 0; i < lines; ++i)
            a.piezometricLines.push_back({i + 1, resolvable ? std::vector<int>{10, 11, 99} : std::vector<int>{98, 99}});
        const Converted c = convertFirst(m);
        QCOMPARE(c.project["pore_pressure"]["mode"].get<int>(), mode);
        // Mode and points go together: mode 0 comes with an empty list even if the file has a
        // line, and mode 1 with the two points that resolved, (0, 8) and (20, 6).
        QCOMPARE(int(c.project["water_table_points"].size()), mode ? 2 : 0);
        if (mode)
            QCOMPARE(c.project["water_table_points"][1]["y"].get<double>(), 6.0);
        QCOMPARE(int(c.notes.size()), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty())
            QVERIFY2(hasNote(c.notes, note.toStdString()), qPrintable(show(c.notes)));
    }

    // A load is the pressure value times the height of the line above the ground, over the x range
    // it covers. The ground is flat at y 10, so a line at y 12 with a value of 10 gives 2 x 10 =
    // 20.
    void pressureLinesBecomeLiveLoads_data() {
        QTest::addColumn<QList<QPointF>>("line");
        QTest::addColumn<double>("pressure");
        QTest::addColumn<QList<double>>("loads"); // x start, x end, q for each load
        QTest::addColumn<QString>("note");
        QTest::newRow("2 above flat ground")
            << QList<QPointF>{{0, 12}, {10, 12}} << 10.0 << QList<double>{0, 10, 20} << "";
        // The line steps up at x 5, so it is split there: height 1 from 0 to 5 and height 3 from 5
        // to 10. The vertical piece has no width and adds no load.
        QTest::newRow("1 then 3 above") << QList<QPointF>{{0, 11}, {5, 11}, {5, 13}, {10, 13}} << 1.0
                                        << QList<double>{0, 5, 1, 5, 10, 3} << "";
        QTest::newRow("below the ground") << QList<QPointF>{{0, 5}, {10, 5}} << 10.0 << QList<double>{}
                                          << "surcharge line 1 lies at or below the ground";
        // Both points are above the ground, but the line covers no x range, so there is nothing to
        // load and it gets the same note as a line under the ground.
        QTest::newRow("vertical") << QList<QPointF>{{5, 12}, {5, 15}} << 10.0 << QList<double>{}
                                  << "surcharge line 1 lies at or below the ground";
        // The section begins at x 0, so the part from -10 to 0 is cut off and the rest keeps its
        // full load, without a note.
        QTest::newRow("beyond the left end")
            << QList<QPointF>{{-10, 12}, {10, 12}} << 10.0 << QList<double>{0, 10, 20} << "";
        QTest::newRow("outside the section") << QList<QPointF>{{30, 12}, {40, 12}} << 10.0 << QList<double>{}
                                             << "surcharge line 1 lies at or below the ground";
        // A value of 0 gives neither a load nor a note, since nothing is lost by leaving it out.
        QTest::newRow("pressure 0") << QList<QPointF>{{0, 12}, {10, 12}} << 0.0 << QList<double>{} << "";
    }
    void pressureLinesBecomeLiveLoads() {
        QFETCH(QList<QPointF>, line);
        QFETCH(double, pressure);
        QFETCH(QList<double>, loads);
        QFETCH(QString, note);
        tarvelo::GszModel m = flatModel();
        tarvelo::GszSurcharge s{1, {}, pressure};
        for (int i = 0; i < line.size(); ++i) {
            // Ids start at 20 so that they do not replace the section's corners 1 to 4, which
            // would move the ground.
            addPoint(first(m), 20 + i, line[i].x(), line[i].y());
            s.pointNumbers.push_back(20 + i);
        }
        first(m).pressureLines.push_back(s);
        const Converted c = convertFirst(m);
        const json &got = c.project["live_loads"];
        // The expected list holds three numbers per load. This count comes first because the loop
        // below indexes the result by it and would otherwise read past its end.
        QCOMPARE(int(got.size()) * 3, int(loads.size()));
        for (int i = 0; i < loads.size() / 3; ++i) {
            // The ends and loads come from arithmetic on coordinates, so they are compared with a
            // small tolerance and not digit for digit.
            QVERIFY(std::abs(got[i]["x_start"].get<double>() - loads[3 * i]) < 1e-9);
            QVERIFY(std::abs(got[i]["x_end"].get<double>() - loads[3 * i + 1]) < 1e-9);
            QVERIFY(std::abs(got[i]["q"].get<double>() - loads[3 * i + 2]) < 1e-9);
        }
        QCOMPARE(int(c.notes.size()), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty())
            QVERIFY2(hasNote(c.notes, note.toStdString()), qPrintable(show(c.notes)));
    }

    void aBadSectionStopsThePressureLines() {
        tarvelo::GszModel m = flatModel();
        // Region 2 has two points and so encloses no area. The ground surface cannot be worked out
        // from such a section, and neither surcharge line can be converted, although both lie well
        // above region 1.
        m.regions.push_back({2, {1, 2}});
        addPoint(first(m), 20, 0, 12);
        addPoint(first(m), 21, 10, 12);
        first(m).pressureLines.push_back({1, {20, 21}, 10});
        first(m).pressureLines.push_back({2, {20, 21}, 10});
        const Converted c = convertFirst(m);
        QVERIFY(c.project["live_loads"].empty());
        // The note's tail names the region at fault, which is what a user needs to repair the
        // file. The case itself is still made.
        QVERIFY2(hasNote(c.notes, "the surcharge lines could not be converted: Region 2"), qPrintable(show(c.notes)));
    }

    void lineLoadsCrackSeismicAndDirection() {
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        // Point 12 is not in this analysis, and the note lists it all the same: the message prints
        // the ids from the file and does not look them up.
        a.lineLoads = {{12, 50, 90}, {3, 7.5, 45}};
        a.tensionOption = "Line";
        // All three ids resolve, so the line has three points. The water fraction is taken as
        // given, 0.5.
        a.crackLine = {4, 3, 2};
        a.pctFilledWithWater = 0.5;
        a.seismicHorizontal = 0.15;
        a.seismicVertical = -0.05;
        a.rightToLeft = true;
        Converted c = convertFirst(m);
        QCOMPARE(c.notes, Strings{"NOT IMPORTED: 2 concentrated line load(s) (50 at point 12, 7.5 at point 3). This "
                                  "program has distributed live loads only, and spreading a point load over a strip "
                                  "would change the answer without saying so"});
        const json &crack = c.project["tension_crack"];
        QVERIFY(crack["enabled"].get<bool>());
        QCOMPARE(crack["water_fraction"].get<double>(), 0.5);
        QCOMPARE(int(crack["line"].size()), 3);
        // The sign of the vertical coefficient is kept, so a negative value in the file stays
        // negative.
        QCOMPARE(c.project["seismic"]["kv"].get<double>(), -0.05);
        QVERIFY(c.project["analysis_direction"]["reversed"].get<bool>());

        a.lineLoads.clear();
        // One point is left after 99 is dropped, and one point makes no line: the crack is
        // disabled and its water fraction is written as 0 although the analysis still says 0.5.
        // The leftover point stays in the text, and no note is given.
        a.crackLine = {4, 99};
        // Assigning to c replaces the whole project, so the reference crack taken from the old one
        // must not be read from here on. The checks below go through c.project again.
        c = convertFirst(m);
        QVERIFY(!c.project["tension_crack"]["enabled"].get<bool>());
        QCOMPARE(c.project["tension_crack"]["water_fraction"].get<double>(), 0.0);
        QCOMPARE(int(c.project["tension_crack"]["line"].size()), 1);
        QVERIFY(c.notes.empty());

        // Crack points without an option that uses them are left out of the case, with a note, so
        // that the user learns the file had them. With the option Depth the same points pass
        // without a note.
        a.crackLine = {4, 3};
        a.tensionOption = "";
        c = convertFirst(m);
        QVERIFY(hasNote(c.notes, "the file keeps tension crack points"));
        QVERIFY(c.project["tension_crack"]["line"].empty());
        a.tensionOption = "Depth";
        QVERIFY(convertFirst(m).notes.empty());
    }

    // The reinforcement has a capacity of 200, divided by its spacing: the anchor at spacing 2
    // gets 100. A dowel uses its shear capacity instead, divided by the shear safety factor and
    // the spacing: 300 / 1.5 / 2 = 100. The other columns pick the bond model and the notes.
    void reinforcement_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("friction");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("shear");
        QTest::addColumn<double>("shearFofS");
        QTest::addColumn<QString>("fofs"); // "", "true" or "false"
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("capacity");
        QTest::addColumn<bool>("fosDependent");
        QTest::addColumn<QString>("note");
        QTest::newRow("anchor") << "Anchor" << 0.15 << 100.0 << 2.0 << 0.0 << 1.0 << ""
                                << "anchor"
                                << "bond" << 100.0 << false << "";
        // With no bond diameter but a skin friction, the bond is taken per strip of width; with
        // neither, as in the next row, the mode stays bond.
        QTest::newRow("nail strip") << "Nail" << 0.0 << 80.0 << 1.0 << 0.0 << 1.0 << ""
                                    << "anchor"
                                    << "bond_strip" << 200.0 << false << "";
        QTest::newRow("nail no bond") << "Nail" << 0.0 << 0.0 << 1.0 << 0.0 << 1.0 << ""
                                      << "anchor"
                                      << "bond" << 200.0 << false << "";
        QTest::newRow("dowel") << "Dowel" << 0.0 << 0.0 << 2.0 << 300.0 << 1.5 << ""
                               << "pile"
                               << "pile_shear" << 100.0 << false << "";
        // A shear safety factor of 0 cannot be divided by and counts as 1, so the full 300
        // remains. The case then states a shear_reduction of 1 as well.
        QTest::newRow("dowel SF 0") << "Dowel" << 0.0 << 0.0 << 1.0 << 300.0 << 0.0 << ""
                                    << "pile"
                                    << "pile_shear" << 300.0 << false << "";
        // A Fabric whose file says nothing about dependence on the safety factor counts as
        // dependent; the Anchor, Nail and Dowel rows with the same blank do not.
        QTest::newRow("fabric") << "Fabric" << 0.0 << 50.0 << 1.0 << 0.0 << 1.0 << ""
                                << "anchor"
                                << "bond_strip" << 200.0 << true << "";
        // A Fabric's spacing does not divide its capacity: it stays 200 at spacing 2,
        // anchor_spacing is written as 1, and the note names the values that went unused. The
        // explicit false overrides the Fabric's usual dependence.
        QTest::newRow("fabric spaced") << "Fabric" << 0.0 << 50.0 << 2.0 << 0.0 << 1.0 << "false"
                                       << "anchor"
                                       << "bond_strip" << 200.0 << false
                                       << "reinforcement 5 is a Fabric: its Spacing (2) and ShearCapacity (0)";
        // An unknown type is modelled as an anchor and the user is told so. The explicit true is
        // respected for it too.
        QTest::newRow("pile") << "Pile" << 0.1 << 10.0 << 1.0 << 0.0 << 1.0 << "true"
                              << "anchor"
                              << "bond" << 200.0 << true
                              << "reinforcement 5 is type \"Pile\", which this program has no model for";
        // Types are matched with their case, so anchor in small letters is an unknown type: the
        // result is the same as for an Anchor, plus the note.
        QTest::newRow("lower case") << "anchor" << 0.1 << 10.0 << 1.0 << 0.0 << 1.0 << ""
                                    << "anchor"
                                    << "bond" << 200.0 << false << "reinforcement 5 is type \"anchor\"";
    }
    void reinforcement() {
        QFETCH(QString, type);
        QFETCH(double, diameter);
        QFETCH(double, friction);
        QFETCH(double, spacing);
        QFETCH(double, shear);
        QFETCH(double, shearFofS);
        QFETCH(QString, fofs);
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(double, capacity);
        QFETCH(bool, fosDependent);
        QFETCH(QString, note);
        tarvelo::GszModel m = flatModel();
        tarvelo::GszReinforcement r;
        r.id = 5;
        r.type = type.toStdString();
        // The ends are point 4 at (0, 10) and point 2 at (20, 0). An x2 of 20 shows that the
        // second id became the second end.
        r.pointNum1 = 4;
        r.pointNum2 = 2;
        r.bondDiameter = diameter;
        r.bondSkinFriction = friction;
        r.bondLength = 5;
        r.reinfCapacity = 200;
        r.spacing = spacing;
        r.shearCapacity = shear;
        r.shearFofS = shearFofS;
        // Two fields, because a missing value differs from an explicit false: the flag says
        // whether the file gave one, and just then does the other field count.
        r.hasFofSDependent = !fofs.isEmpty();
        r.fofSDependent = fofs == "true";
        first(m).reinforcements = {r};
        const Converted c = convertFirst(m);
        QCOMPARE(int(c.project["reinforcements"].size()), 1);
        const json &e = c.project["reinforcements"][0];
        QCOMPARE(QString::fromStdString(e["type"].get<std::string>()), kind);
        QCOMPARE(QString::fromStdString(e["capacity_mode"].get<std::string>()), mode);
        QCOMPARE(e["capacity"].get<double>(), capacity);
        QCOMPARE(e["fos_dependent"].get<bool>(), fosDependent);
        QCOMPARE(e["x2"].get<double>(), 20.0);
        if (kind == "pile") {
            QCOMPARE(e["shear_reduction"].get<double>(), shearFofS > 0 ? shearFofS : 1.0);
            QCOMPARE(e["pile_spacing"].get<double>(), spacing);
        } else {
            QCOMPARE(e["tendon_capacity"].get<double>(), 200.0);
            QCOMPARE(e["anchor_spacing"].get<double>(), type == "Fabric" ? 1.0 : spacing);
            QVERIFY(e["distribute_pullout"].get<bool>());
        }
        QCOMPARE(int(c.notes.size()), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty())
            QVERIFY2(hasNote(c.notes, note.toStdString()), qPrintable(show(c.notes)));

        // With one end missing there is no line to place, so the element is skipped whole. The
        // exact list shows that the skip note replaces the type and spacing notes of the rows
        // above and does not join them.
        first(m).reinforcements[0].pointNum2 = 99;
        const Converted skipped = convertFirst(m);
        QVERIFY(skipped.project["reinforcements"].empty());
        QCOMPARE(skipped.notes, Strings{"reinforcement 5 refers to points that are not in this analysis; skipped"});
    }

    // The grid of circle centres, the GeoStudio-form grid and radius, and the trial circle.
    void gridAndRadius_data() {
        QTest::addColumn<QList<QPointF>>("corners"); // LL, LR, UL
        QTest::addColumn<int>("xInc");
        QTest::addColumn<int>("yInc");
        QTest::addColumn<QList<int>>("increments"); // grid_x_inc, grid_y_inc
        QTest::addColumn<QList<double>>("box");     // xc_min, xc_max, yc_min, yc_max
        QTest::addColumn<bool>("polygon");
        QTest::addColumn<QStringList>("notes");
        // The file gives three corners, and the fourth is LR + UL - LL = (20, 30). The box is the
        // range of all four: x 0 to 20, y 10 to 30.
        QTest::newRow("rectangle") << QList<QPointF>{{0, 10}, {20, 10}, {0, 30}} << 4 << 6 << QList<int>{4, 6}
                                   << QList<double>{0, 20, 10, 30} << false << QStringList{};
        // Every count the program's own grid cannot take is named, with what it takes instead.
        QTest::newRow("increments brought within")
            << QList<QPointF>{{0, 10}, {20, 10}, {0, 30}} << 80 << 0 << QList<int>{50, 1}
            << QList<double>{0, 20, 10, 30} << false
            << QStringList{"the search grid's NumXInc is 80, more than the 50 increments this program's own grid "
                           "search takes a side; it takes 50, while SLOPE/W's Grid and Radius, which the case "
                           "searches with, keeps 80",
                           "the search grid's NumYInc is 0, fewer than the 1 increment this program's own grid search "
                           "takes a side; it takes 1, while SLOPE/W's Grid and Radius, which the case searches with, "
                           "keeps 0"};
        // The grid's first side runs up and its second to the left, so it is still a rectangle
        // along the axes and needs no polygon. The increments swap with the sides: 4 along y and 6
        // along x become 6 and 4.
        QTest::newRow("quarter turn") << QList<QPointF>{{0, 0}, {0, 20}, {-10, 0}} << 4 << 6 << QList<int>{6, 4}
                                      << QList<double>{-10, 0, 0, 20} << false << QStringList{};
        // The fourth corner is (20 + 5, 10) = (25, 10), so the box reaches x 25. The box alone
        // would search centres outside the slanted grid, hence the polygon.
        QTest::newRow("skewed") << QList<QPointF>{{0, 0}, {20, 0}, {5, 10}} << 4 << 6 << QList<int>{4, 6}
                                << QList<double>{0, 25, 0, 10} << true << QStringList{};
    }
    void gridAndRadius() {
        QFETCH(QList<QPointF>, corners);
        QFETCH(int, xInc);
        QFETCH(int, yInc);
        QFETCH(QList<int>, increments);
        QFETCH(QList<double>, box);
        QFETCH(bool, polygon);
        QFETCH(QStringList, notes);
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        a.slipSurfaceOption = "GridAndRadius";
        for (int i = 0; i < 3; ++i)
            addPoint(a, 30 + i, corners[i].x(), corners[i].y());
        // The has flags decide whether the grid and the radius block are read at all; corner ids
        // without them would count for nothing.
        a.hasGrid = true;
        a.gridLL = 30, a.gridLR = 31, a.gridUL = 32;
        a.gridNumXInc = xInc, a.gridNumYInc = yInc;
        a.hasRadius = true;
        a.radiusUL = 4, a.radiusUR = 3, a.radiusLL = 1, a.radiusLR = 2;
        a.radiusNumInc = 5;
        const Converted c = convertFirst(m);
        Strings expected;
        for (const QString &n : notes)
            expected.push_back(n.toStdString());
        QCOMPARE(c.notes, expected);
        const json &s = c.project["search"];
        QCOMPARE(s["method"].get<int>(), 0);
        QVERIFY(!s["grid_auto"].get<bool>());
        QCOMPARE(s["grid_x_inc"].get<int>(), increments[0]);
        QCOMPARE(s["grid_y_inc"].get<int>(), increments[1]);
        // A side with n increments has n + 1 grid lines: 4 gives 5, and the capped 50 gives 51.
        QCOMPARE(s["grid_nx"].get<int>(), increments[0] + 1);
        QCOMPARE(s["grid_ny"].get<int>(), increments[1] + 1);
        const json &g = s["grid_manual"];
        QCOMPARE((std::vector<double>{g["xc_min"], g["xc_max"], g["yc_min"], g["yc_max"]}),
                 (std::vector<double>(box.begin(), box.end())));
        QCOMPARE(s["grid_polygon_enabled"].get<bool>(), polygon);
        QCOMPARE(s.contains("grid_polygon_points"), polygon);
        // The polygon goes round LL, LR, the computed corner and UL, so index 2 is the corner the
        // file does not hold.
        if (polygon)
            QCOMPARE(s["grid_polygon_points"][2]["x"].get<double>(), 25.0);
        // These are the file's own counts, before any capping: the row with 80 and 0 expects 80
        // and 0 here, while grid_x_inc and grid_y_inc above hold 50 and 1.
        QCOMPARE(s["slopew_grid"]["x_inc"].get<int>(), xInc);
        QCOMPARE(s["slopew_grid"]["y_inc"].get<int>(), yInc);
        QCOMPARE(s["slopew_grid"]["r_inc"].get<int>(), 5);
        QCOMPARE(s["slopew_grid"]["ll"].get<std::vector<double>>(),
                 (std::vector<double>{corners[0].x(), corners[0].y()}));
        QVERIFY(s["slopew_grid_enabled"].get<bool>());
        // The radius increments of the file, 5 here, go to slopew_grid as r_inc and do not change
        // this count for the program's own grid search.
        QCOMPARE(s["n_radii"].get<int>(), 10);
        // The trial centre is the middle of the LL to LR side in x and of the LL to UL side in y.
        // For the rectangle that is x (0 + 20) / 2 = 10 and y (30 + 10) / 2 = 20.
        QCOMPARE(c.project["trial_circle"]["xc"].get<double>(), (corners[0].x() + corners[1].x()) / 2);
        QCOMPARE(c.project["trial_circle"]["yc"].get<double>(), (corners[2].y() + corners[0].y()) / 2);
    }

    void gridCornersThatDoNotResolve() {
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        a.hasGrid = true;
        // One unknown corner is enough to lose the grid, since the fourth corner is worked out
        // from the other three. The case falls back to the automatic grid, and slopew_grid is left
        // out and not written half filled.
        a.gridLL = 1, a.gridLR = 2, a.gridUL = 99;
        a.hasRadius = true;
        a.radiusUL = 4, a.radiusUR = 3, a.radiusLL = 1, a.radiusLR = 2;
        const Converted c = convertFirst(m);
        const json &s = c.project["search"];
        QVERIFY(s["grid_auto"].get<bool>());
        QCOMPARE(s["grid_nx"].get<int>(), 11);
        QVERIFY(!s.contains("slopew_grid") && !s["slopew_grid_enabled"].get<bool>());
        QCOMPARE(c.notes, (Strings{"the search grid refers to points that are not in this analysis; the automatic grid "
                                   "is used instead",
                                   "the radius block refers to points that are not in this analysis; SLOPE/W's own "
                                   "Grid and Radius is not available, and this program's grid search derives its own "
                                   "radii"}));
        // From the section's box: centre x 10, y 10 + 2.5, radius down to y 0.
        QCOMPARE(c.project["trial_circle"]["yc"].get<double>(), 12.5);
        QCOMPARE(c.project["trial_circle"]["r"].get<double>(), 12.5);
    }

    void entryAndExit() {
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        // The slip surface option is left alone here: the entry and exit block by itself selects
        // method 1. The end of this slot shows the reverse, where the option without the block
        // gives method 0.
        a.hasEntryExit = true;
        a.leftSideLeftX = 1, a.leftSideRightX = 4, a.rightSideLeftX = 15, a.rightSideRightX = 19;
        a.radiusInc = 3;
        a.hasGrid = a.hasRadius = true;
        a.gridLL = a.radiusLL = 1, a.gridLR = a.radiusLR = 2, a.gridUL = a.radiusUL = 4, a.radiusUR = 3;
        Converted c = convertFirst(m);
        QCOMPARE(c.project["search"]["method"].get<int>(), 1);
        // The grid and radius are still written although the entry and exit search is the one in
        // use, so the user can switch to them. They are merely not enabled.
        QVERIFY(c.project["search"].contains("slopew_grid"));
        QVERIFY(!c.project["search"]["slopew_grid_enabled"].get<bool>());
        // The right range holds two points as x and y in turn, so index 2 is its right x (19) and
        // index 3 the y that goes with it, which this test leaves unset.
        QCOMPARE(c.project["search"]["entry_exit"]["right"][3].get<double>(), 0.0);
        QCOMPARE(c.project["search"]["entry_exit"]["right"][2].get<double>(), 19.0);
        QCOMPARE(c.project["search"]["entry_exit"]["radius_inc"].get<int>(), 3);
        a.slipSurfaceOption = "EntryAndExit";
        a.hasEntryExit = false;
        c = convertFirst(m);
        QCOMPARE(c.project["search"]["method"].get<int>(), 0);
        QVERIFY(!c.project["search"].contains("entry_exit"));
    }

    void blockSearch() {
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        a.slipSurfaceOption = "Block";
        // The values go to the fields by position, so a field added in the middle would shift the
        // rest without an error. The left side has no second angle: its flag is false and its
        // value 0, while the first angle is 30.
        a.blockLeft = {true, 4, 1, 2, 3, 2, true, false, false, 30, 0, 0};
        a.blockRight = {true, 4, 1, 2, 3, 2, true, true, true, 10, 50, 4};
        a.axisPointId = 3;
        Converted c = convertFirst(m);
        const json &s = c.project["search"];
        QCOMPARE(s["method"].get<int>(), 2);
        // Without a second angle the first is used for both ends, so the range is 30 to 30 with 0
        // divisions: a single angle. The 0 stored in the model is not taken as an angle.
        QCOMPARE(s["block"]["left"]["angle2"].get<double>(), 30.0);
        QCOMPARE(s["block"]["left"]["n_angle_div"].get<int>(), 0);
        QCOMPARE(s["block"]["right"]["angle2"].get<double>(), 50.0);
        QCOMPARE(s["block"]["axis_x"].get<double>(), 20.0);
        QVERIFY(s["block"]["axis_from_file"].get<bool>());
        QCOMPARE(c.notes, Strings{"the block search's left grid gives no Angle2, so a single projection angle of 30 "
                                  "degrees is used; check it against GeoStudio"});

        // An unknown axis point does not stop the block search; the axis becomes automatic and a
        // note says so.
        a.axisPointId = 99;
        c = convertFirst(m);
        QVERIFY(c.project["search"]["block"]["axis_auto"].get<bool>());
        QVERIFY(hasNote(c.notes, "the block search has no moment axis"));

        // A missing grid corner does stop it. The comparison below is exact: the earlier notes on
        // the angle and the axis are gone, because they speak of a search that is no longer in the
        // case.
        a.blockLeft.pointLL = 99;
        c = convertFirst(m);
        QCOMPARE(c.project["search"]["method"].get<int>(), 0);
        QVERIFY(!c.project["search"].contains("block"));
        QCOMPARE(c.notes,
                 Strings{"the analysis uses a BLOCK search, but its grids refer to points that are not in "
                         "this analysis; imported with a grid search instead, which is NOT the same analysis"});

        // The left side is whole again and the right side is marked absent. That gives a grid
        // search without a note, although the option still says Block.
        a.blockLeft.pointLL = 1;
        a.blockRight.present = false;
        c = convertFirst(m);
        QCOMPARE(c.project["search"]["method"].get<int>(), 0);
        QVERIFY(c.notes.empty());
    }

    void fullySpecifiedSurface() {
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        a.slipSurfaceOption = "FullySpecified";
        // Id 9 is dropped and two points remain, enough for a surface. Further down, {1, 9} leaves
        // one, and then the whole slip_surface member is left out, so readers must test for it.
        a.fullySpecifiedSurface = {1, 2, 9};
        a.axisPointId = 99;
        Converted c = convertFirst(m);
        // The search method stays at 0 for a fully specified surface; what marks such a case is
        // the presence of slip_surface.
        QCOMPARE(c.project["search"]["method"].get<int>(), 0);
        QVERIFY(c.project["slip_surface"]["axis_auto"].get<bool>());
        QCOMPARE(int(c.project["slip_surface"]["points"].size()), 2);
        QVERIFY(hasNote(c.notes, "the fully specified slip surface has no moment axis"));
        a.fullySpecifiedSurface = {1, 9};
        c = convertFirst(m);
        QVERIFY(!c.project.contains("slip_surface"));
        QVERIFY(hasNote(c.notes, "the analysis uses a fully specified slip surface, but its points"));
    }

    // A limit the file does not give is 0; limits that leave the whole section (x 0 to 20) between them
    // limit nothing and are none.
    void slipLimits_data() {
        QTest::addColumn<bool>("hasLeft");
        QTest::addColumn<bool>("hasRight");
        QTest::addColumn<double>("yLeft");
        QTest::addColumn<QList<double>>("limits");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("notes");
        const QString y = "the slip limits carry a Y as well as an X in the file; this program's limits are vertical "
                          "lines, so only the X is used";
        const QString order = "the slip limits are out of order in the file (left x 5, right x 0; GeoStudio leaves "
                              "out a coordinate of 0), so they limit nothing here";
        QTest::newRow("none") << false << false << 0.0 << QList<double>{0, 0} << false << QStringList{};
        // The right limit was not given and so reads as 0, left of the left limit at 5. The pair
        // is kept as it stands and stays enabled, and the note explains its effect.
        QTest::newRow("left only") << true << false << 0.0 << QList<double>{5, 0} << true << QStringList{order};
        // The limits run from 0 to 40 and contain the section, so they are switched off and
        // written as 0 and 0; the 40 is not kept.
        QTest::newRow("right only, beyond the section")
            << false << true << 0.0 << QList<double>{0, 0} << false << QStringList{};
        // From 5 to 40 the left limit still cuts off x 0 to 5, so the pair stays enabled and the
        // right limit keeps its value even though it lies beyond the section.
        QTest::newRow("both") << true << true << 0.0 << QList<double>{5, 40} << true << QStringList{};
        QTest::newRow("left with a Y") << true << false << 12.0 << QList<double>{5, 0} << true << QStringList{y, order};
    }
    void slipLimits() {
        QFETCH(bool, hasLeft);
        QFETCH(bool, hasRight);
        QFETCH(double, yLeft);
        QFETCH(QList<double>, limits);
        QFETCH(bool, enabled);
        QFETCH(QStringList, notes);
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        a.hasLimitLeft = hasLeft;
        a.hasLimitRight = hasRight;
        a.limitXLeft = hasLeft ? 5 : 0;
        a.limitXRight = hasRight ? 40 : 0;
        a.limitYLeft = yLeft;
        const Converted c = convertFirst(m);
        const json &u = c.project["ui_prefs"];
        QCOMPARE(u["slip_limits_enabled"].get<bool>(), enabled);
        QCOMPARE(u["slip_limit_left"].get<double>(), limits[0]);
        QCOMPARE(u["slip_limit_right"].get<double>(), limits[1]);
        // The analysis states neither minimum, and the import then writes area 0 and depth 0.1.
        QCOMPARE(u["min_sliding_area"].get<double>(), 0.0);
        QCOMPARE(u["min_sliding_depth"].get<double>(), 0.1);
        Strings expected;
        for (const QString &n : notes)
            expected.push_back(n.toStdString());
        QCOMPARE(c.notes, expected);
    }

    // Materials are shared by the cases: one stays dry only when no case with water wets it.
    void dryMaterialsStayDry() {
        tarvelo::GszModel m = flatModel();
        // The second region lies over the first, which does not matter here: it exists to give
        // material 2 a user.
        m.regions.push_back({2, {1, 2, 3}});
        m.materials.push_back({2, "Rock", "MohrCoulomb", 22, 50, 40, true});
        tarvelo::GszAnalysis &a = first(m);
        a.regionMaterial[2] = 2;
        addPoint(a, 10, 0, 8);
        addPoint(a, 11, 20, 6);
        a.piezometricLines = {{1, {10, 11}}};
        a.materialPiezometricLine = {{1, 1}};
        tarvelo::GszAnalysis dry = a; // a second analysis without water wets nothing
        dry.id = 2;
        dry.name = "dry";
        // The copy keeps its material map but has no line, so the map has nothing to refer to and
        // cannot wet a material.
        dry.piezometricLines.clear();
        m.analyses.push_back(dry);

        auto cases = tarvelo::gszToProjectCases(m);
        QCOMPARE(int(cases.size()), 2);
        json p = json::parse(cases[0].projectJson);
        QVERIFY(p["materials"][0]["pore_water_acts"].get<bool>());
        QVERIFY(!p["materials"][1]["pore_water_acts"].get<bool>());
        QVERIFY2(cases[0].notes.empty(), qPrintable(show(cases[0].notes)));

        // Another analysis wets everything (no map): Rock is wet, and the first case says so.
        m.analyses[1].piezometricLines = {{1, {10, 11}}};
        // An empty map means something else than a missing entry: with no map at all the line acts
        // in each material.
        m.analyses[1].materialPiezometricLine.clear();
        cases = tarvelo::gszToProjectCases(m);
        p = json::parse(cases[0].projectJson);
        QVERIFY(p["materials"][1]["pore_water_acts"].get<bool>());
        // The material list is the same in both cases, so Rock has one setting and water anywhere
        // wins over dry. The note goes to the first case, whose own map had Rock dry, and not to
        // the second, which wanted it wet.
        QCOMPARE(cases[0].notes, Strings{"material \"Rock\" does not use the piezometric line in this analysis, but "
                                         "another imported analysis wets it and materials are shared; imported with "
                                         "pore water acting"});
        QVERIFY(cases[1].notes.empty());
    }

    void importRecord() {
        tarvelo::GszModel m = flatModel();
        tarvelo::GszAnalysis &a = first(m);
        addPoint(a, 30, 0, 0);
        addPoint(a, 31, 20, 0);
        addPoint(a, 32, 5, 10);
        a.hasGrid = true;
        a.gridLL = 30, a.gridLR = 31, a.gridUL = 32;
        a.gridNumXInc = a.gridNumYInc = 4;
        a.hasMinSlipSurfaceDepth = true;
        a.minSlipSurfaceDepth = 0.5;
        a.hasLimitLeft = a.hasLimitRight = true;
        a.limitXLeft = 5;
        a.limitXRight = 40;
        tarvelo::GszAnalysis b = flatModel().analyses[0];
        b.id = 2;
        b.name = "B";
        // Without a material its region becomes a void, which gives this case one note of its own
        // and lets the test check how the two lists are joined.
        b.regionMaterial.clear();
        m.analyses.push_back(b);

        auto cases = tarvelo::gszToProjectCases(m);
        tarvelo::attachImportSource(cases, "slope.gsz", {"file note"});
        // Attaching the record parses the text and writes it again, so the member order and
        // spacing of the first writer are lost. Code that reads a case must go by member names.
        QVERIFY(cases[0].projectJson.rfind("{\"analysis_direction\":", 0) == 0); // the library's sorted compact text
        const json r0 = json::parse(cases[0].projectJson)["import"];
        // Numbers that were written without a decimal point are read as integers, so the area is 0
        // and not 0.0. All four settings appear because each differs from what a drawn section
        // has: the slanted grid, the area, the depth and the limits.
        QCOMPARE(r0.dump(), std::string("{\"analysis\":\"A\",\"file\":\"slope.gsz\",\"notes\":[\"file note\"],"
                                        "\"settings\":{\"grid_polygon\":true,\"min_sliding_area\":0,"
                                        "\"min_sliding_depth\":0.5,\"slip_limits\":[5,40]}}"));
        const json r1 = json::parse(cases[1].projectJson)["import"];
        QCOMPARE(r1["analysis"].get<std::string>(), std::string("B"));
        QCOMPARE(r1["notes"].size(), std::size_t(2));
        QCOMPARE(r1["notes"][1].get<std::string>(), std::string("file note"));
        // This analysis sets nothing itself, so just the area remains: the import writes 0, where
        // a drawn section has 1. Its depth of 0.1 is the usual one and is left out.
        QCOMPARE(r1["settings"].dump(), std::string("{\"min_sliding_area\":0}"));
        QCOMPARE(cases[1].notes.size(), std::size_t(1)); // the case's own list is not changed

        // The settings of hand-made projects: defaults, a NaN, a polygon.
        QCOMPARE(tarvelo::importedSettings(json::parse("{}")).dump(), std::string("{}"));
        // An area of 1 and a depth of 0.1 are what a drawn section has, so they are not recorded,
        // and neither is a polygon that is off. The limits are on but have no values, and the
        // fallback is a double, hence 0.0 in the text.
        QCOMPARE(tarvelo::importedSettings(json::parse(R"({"ui_prefs": {"min_sliding_area": 1,
                     "min_sliding_depth": 0.1, "slip_limits_enabled": true}, "search": {"grid_polygon_enabled":
                     false}})"))
                     .dump(),
                 std::string("{\"slip_limits\":[0.0,0.0]}"));
        // A member of the wrong type is an error and does not fall back to the default; the caller
        // has to be ready for it.
        QVERIFY_THROWS_EXCEPTION(json::type_error,
                                 tarvelo::importedSettings(json::parse(R"({"ui_prefs": {"min_sliding_area": "x"}})")));
    }

    // The from-file note: items leave as the page shows other values, and come back with the file's.
    void fromFileItemsFollowThePage() {
        const json settings =
            json::parse(R"({"grid_polygon":true,"min_sliding_area":0,"min_sliding_depth":0.5,"slip_limits":[5,40]})");
        // In order: the area, the depth, the limits' tick, left and right limit, and the polygon's
        // tick. They match the settings, so all four items are expected.
        tarvelo::GszShownSearch shown{0.0, 0.5, true, 5.0, 40.0, true};
        QCOMPARE(tarvelo::gszFromFileNote(tarvelo::gszFromFileItems(settings, shown)),
                 std::string("From the .gsz file, not this program's defaults: min sliding area 0.00 m2 (a drawn "
                             "section: 1.00; SLOPE/W has none); min sliding depth 0.50 m (a drawn section: 0.10); "
                             "slip limits x 5.00 to 40.00 (a drawn section: off); the search polygon (a drawn "
                             "section: off)."));
        shown.minArea = 1.0;
        // An item stays while the page shows the file's value within a small tolerance: 1e-7
        // counts as a change by the user, and 1e-9 further down does not. One changed limit
        // removes the item for both.
        shown.rightLimit = 40.0 + 1e-7; // beyond the rounding a spin box adds
        shown.polygonTicked = false;
        QCOMPARE(tarvelo::gszFromFileItems(settings, shown),
                 Strings{"min sliding depth 0.50 m (a drawn section: 0.10)"});
        shown.minArea = 0.0;
        shown.rightLimit = 40.0 + 1e-9;
        // The field is optional. With no value shown there is nothing to compare, and the item is
        // left out until there is.
        shown.minDepth.reset(); // not built yet
        // The two limits match the file again, but the box is not ticked, so the page does not
        // apply them and the item goes.
        shown.slipLimitsTicked = false;
        QCOMPARE(tarvelo::gszFromFileItems(settings, shown),
                 Strings{"min sliding area 0.00 m2 (a drawn section: 1.00; SLOPE/W has none)"});
        shown.minArea = 1.0;
        // With no items there is no sentence either, not an opening with an empty list, so the
        // page can hide the note by testing for empty text.
        QCOMPARE(tarvelo::gszFromFileNote(tarvelo::gszFromFileItems(settings, shown)), std::string());
        // Settings without a depth never name it; no settings name nothing.
        QVERIFY(tarvelo::gszFromFileItems(json::parse(R"({"min_sliding_area":0})"), {0.0, 0.1, true, 0.0, 0.0, true})
                    .size() == 1);
        QVERIFY(tarvelo::gszFromFileItems(json::object(), {0.0, 0.5, true, 5.0, 40.0, true}).empty());
    }

    // Seeded mutations of whole 2012 files through reading, conversion and the record: every case
    // text is JSON, and every failure a sentence.
    void mutatedFilesGiveCasesOrASentence() {
        QTemporaryDir dir(fastTemporaryFolder());
        QVERIFY(dir.isValid());
        const std::string fixture = readFile(TARVELO_TEST_DATA "/gsz/model2012.xml");
        QVERIFY(!fixture.empty());
        const std::string file = dir.filePath("mutated.gsz").toStdString();
        // The archive's checksum has to fit its content, or the reader could refuse the file
        // before it reaches the XML. The loop below computes it anew for each mutated text for the
        // same reason.
        const std::string clean = makeZip({stored("m.xml", fixture, tarvelo::crc32Of(fixture))});
        writeFile(file, clean);
        {
            // The unchanged file has to convert first. If it did not, the loop could count each
            // run as a refusal and would say nothing about the conversion.
            const tarvelo::GszModel model = tarvelo::parseGszFile(file);
            auto cases = tarvelo::gszToProjectCases(model);
            QVERIFY(!cases.empty());
            tarvelo::attachImportSource(cases, "m.gsz", model.notes);
        }
        test_support::InputWatchdog watchdog;
        // The fixed seed makes a failure repeatable: the run number that the watchdog is given
        // leads to the same bytes next time, as long as the order of the rng calls does not
        // change.
        std::mt19937 rng(34);
        int converted = 0, refused = 0;
        for (int i = 0; i < 20000; ++i) {
            // Mutate the XML itself most of the time, so that most runs reach the conversion.
            std::string xml = fixture;
            // Three runs in four change the XML, and one in four, drawn separately, changes the
            // archive bytes below. So about 3 in 16 files go through untouched.
            if (rng() % 4 != 0)
                xml = mutate(fixture, rng);
            std::string bytes = makeZip({stored("m.xml", xml, tarvelo::crc32Of(xml))});
            if (rng() % 4 == 0)
                bytes = mutate(bytes, rng);
            writeFile(file, bytes);
            // The guard covers one run and ends with the loop body, so the time limit applies to
            // each file and not to the loop as a whole.
            const auto timed = watchdog.input("file " + std::to_string(i));
            try {
                const tarvelo::GszModel model = tarvelo::parseGszFile(file);
                auto cases = tarvelo::gszToProjectCases(model);
                tarvelo::attachImportSource(cases, "m.gsz", model.notes);
                for (const auto &c : cases) {
                    // The JSON library's exceptions do not derive from std::runtime_error, so a
                    // text that fails to parse is not taken for a refusal below: it leaves the
                    // slot and fails the test. The same holds for std::out_of_range and other
                    // logic errors.
                    const json p = json::parse(c.projectJson);
                    QVERIFY(p.contains("import") && p["search"].is_object());
                }
                ++converted;
            } catch (const std::runtime_error &error) {
                const std::string message = error.what();
                // A refusal is meant for the user, so it must be one of the known refusals or at
                // least look like a sentence: more than 20 characters and a full stop at the end.
                QVERIFY2(isGszRefusal(message) || (message.size() > 20 && message.back() == '.'), error.what());
                ++refused;
            }
        }
        // Keeps the loop honest: if nearly all files were refused, or none, one of the two paths
        // would go untested while the slot still passed.
        QVERIFY(converted > 1000 && refused > 0);
    }
};

// Makes a main that runs the slots without an application object, so no slot may rely on an event
// loop. The moc include after it is needed because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_APPLESS_MAIN(TestGszProject)
#include "tst_gszproject.moc"
