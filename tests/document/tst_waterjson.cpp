// The water members of the project JSON: the pore-pressure condition, ru and ru by soil layer, the
// water table, the unit weight of water and the tension crack, written in their keys and forms and
// read back; what an older or odd file gives; and the sentences a wrong kind of value is refused with.
#include "DocumentSamples.h"
#include "document/ProjectJson.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using tarvelo::PorePressureMode;
using tarvelo::ProjectState;
using Points = std::vector<std::pair<double, double>>;

namespace {

// Every water and crack field except angleEnabled is given a value other than the one read when
// its key is missing, so a key lost on the way out or in shows as a wrong value. angleEnabled has
// to stay false here: the reader turns it off when the crack itself is enabled, and a true would
// not survive the round trip.
ProjectState wetState() {
    ProjectState state;
    state.points = {{1, 0, 0}, {2, 40, 0}, {3, 40, 10}};
    state.water.mode = PorePressureMode::Ru;
    state.water.ru = 0.35;
    state.water.ruByLayer = true;
    // Entered with 9 before 2, so that the ascending order in the written text has to come from
    // the map and not from the order of entry.
    state.water.ruByMaterial = {{9, 0.2}, {2, 0.125}};
    state.water.waterTablePoints = {{0, 8.5}, {12.25, 7}, {40, 3}};
    state.settings.gammaW = 9.81;
    state.tensionCrack.enabled = true;
    state.tensionCrack.waterFraction = 0.5;
    state.tensionCrack.waterDepth = 1.25;
    state.tensionCrack.angleEnabled = false;
    state.tensionCrack.angleDeg = 52.5;
    state.tensionCrack.line = {{5, 10}, {12, 9.5}};
    return state;
}

// A project text with these members added to an empty section.
std::string projectWith(const json &members) {
    json project = json::parse(samples::minimalProject());
    // update replaces whole top-level members and does not merge into them. A "pore_pressure"
    // given here takes the place of the sample's own, which is why the cases below spell out
    // "mode" and "ru" even when they test another key. An empty object leaves the sample as it is.
    project.update(members);
    return project.dump();
}

} // namespace

// The class is declared in a .cpp file, so the moc output has to be included at the end for
// Q_OBJECT to link. Qt Test runs the private slots in this order; a slot ending in _data is not a
// test itself but fills the table for the slot of the same name.
class TestWaterJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void writtenKeysAndForms();
    void defaultsWhenMissing();
    void optionalListsAreLeftOut();
    void olderAndOddFiles();
    void refusesWithASentence_data();
    void refusesWithASentence();
};

// Writes the state, reads it back and compares field by field, then compares the two texts.
// QCOMPARE on two doubles allows a tiny relative difference, while the map and the point lists are
// compared exactly through their own operator==.
void TestWaterJson::roundTrip() {
    const ProjectState written = wetState();
    const ProjectState read = tarvelo::projectFromJsonString(tarvelo::projectToJsonString(written));
    QCOMPARE(read.water.mode, PorePressureMode::Ru);
    QCOMPARE(read.water.ru, 0.35);
    QVERIFY(read.water.ruByLayer);
    QCOMPARE(read.water.ruByMaterial, (std::map<int, double>{{2, 0.125}, {9, 0.2}}));
    QCOMPARE(read.water.waterTablePoints, written.water.waterTablePoints);
    QCOMPARE(read.settings.gammaW, 9.81);
    QVERIFY(read.tensionCrack.enabled);
    QCOMPARE(read.tensionCrack.waterFraction, 0.5);
    QCOMPARE(read.tensionCrack.waterDepth, 1.25);
    QVERIFY(!read.tensionCrack.angleEnabled);
    QCOMPARE(read.tensionCrack.angleDeg, 52.5);
    QCOMPARE(read.tensionCrack.line, written.tensionCrack.line);
    // Written again, the text is the same.
    QCOMPARE(tarvelo::projectToJsonString(read), tarvelo::projectToJsonString(written));
}

// Pins the file format itself. A round trip alone would still pass if the writer and the reader
// changed a key together, and files already saved would then no longer be understood.
void TestWaterJson::writtenKeysAndForms() {
    const json project = json::parse(tarvelo::projectToJsonString(wetState()));
    const json &pore = project.at("pore_pressure");
    QCOMPARE(pore.at("mode"), json(2));
    // Needed beside the comparison above, because nlohmann::json holds 2 and 2.0 to be equal: a
    // mode written as 2.0 would pass that line and fail only here.
    QVERIFY(pore.at("mode").is_number_integer());
    QCOMPARE(pore.at("ru_layers"), json(true));
    // Ascending material id, whatever the order of entry.
    QCOMPARE(pore.at("ru_by_material"),
             json::parse(R"([{"material_id": 2, "ru": 0.125}, {"material_id": 9, "ru": 0.2}])"));
    QCOMPARE(project.at("water_table_points"),
             json::parse(R"([{"x": 0.0, "y": 8.5}, {"x": 12.25, "y": 7.0}, {"x": 40.0, "y": 3.0}])"));
    QCOMPARE(project.at("project_settings").at("gamma_w"), json(9.81));
    // Comparing the whole object catches an extra key as well as a wrong one. Key order inside an
    // object plays no part in this, but the order of the points in the list does.
    QCOMPARE(project.at("tension_crack"),
             json::parse(R"({"enabled": true, "water_fraction": 0.5, "water_depth": 1.25, "angle_enabled": false,
                             "angle_deg": 52.5, "line": [{"x": 5.0, "y": 10.0}, {"x": 12.0, "y": 9.5}]})"));
    // Parsing throws the layout away, so the text is searched directly: keys in alphabetical
    // order, two spaces of indent for each level, hence four for a member of the crack.
    const std::string text = tarvelo::projectToJsonString(wetState());
    QVERIFY(text.find("\"angle_deg\": 52.5,\n    \"angle_enabled\": false,\n    \"enabled\": true,") !=
            std::string::npos);
}

// Covers both directions: what the fields hold when the project text gives no water members of its
// own, and what a default state is written as. Both must agree on the defaults, such as 9.807 for
// the unit weight of water and 60 degrees for the crack angle.
void TestWaterJson::defaultsWhenMissing() {
    const ProjectState read = tarvelo::projectFromJsonString(projectWith(json::object()));
    QCOMPARE(read.water.mode, PorePressureMode::Dry);
    QCOMPARE(read.water.ru, 0.0);
    QVERIFY(!read.water.ruByLayer);
    QVERIFY(read.water.ruByMaterial.empty());
    QVERIFY(read.water.waterTablePoints.empty());
    QCOMPARE(read.settings.gammaW, 9.807);
    QVERIFY(!read.tensionCrack.enabled && !read.tensionCrack.angleEnabled);
    QCOMPARE(read.tensionCrack.angleDeg, 60.0);
    QCOMPARE(read.tensionCrack.waterFraction, 0.0);
    QVERIFY(read.tensionCrack.line.empty());

    // An empty case still writes every member, the lists empty.
    const json written = json::parse(tarvelo::projectToJsonString(ProjectState()));
    // The whole object is compared, so "ru_layers" and "ru_by_material" must be absent here, not
    // merely false or empty.
    QCOMPARE(written.at("pore_pressure"), json::parse(R"({"mode": 0, "ru": 0.0})"));
    QCOMPARE(written.at("water_table_points"), json::array());
    QCOMPARE(written.at("project_settings").at("gamma_w"), json(9.807));
    QCOMPARE(written.at("tension_crack").at("line"), json::array());
    QCOMPARE(written.at("tension_crack").at("angle_deg"), json(60.0));
}

// Starts from the wet state and changes only the two layer fields. The mode is still Ru, so
// leaving the keys out depends on the flag and the list, not on the pore-pressure mode.
void TestWaterJson::optionalListsAreLeftOut() {
    ProjectState state = wetState();
    state.water.ruByLayer = false;
    state.water.ruByMaterial.clear();
    const json pore = json::parse(tarvelo::projectToJsonString(state)).at("pore_pressure");
    // Never written as false, nor as an empty list.
    QVERIFY(!pore.contains("ru_layers"));
    QVERIFY(!pore.contains("ru_by_material"));
}

void TestWaterJson::olderAndOddFiles() {
    // A file from before the water table had points: one level across the section's points.
    const json points = json::parse(R"([{"id": 1, "x": 0, "y": 0}, {"id": 2, "x": 40, "y": 5}])");
    // The old depth is taken as the y of the level itself, not subtracted from the crest: section
    // points at x = 0 and x = 40 with a highest y of 5 give (0, 12.5) and (40, 12.5).
    ProjectState read = tarvelo::projectFromJsonString(
        projectWith({{"geometry", {{"points", points}, {"regions", json::array()}}},
                     {"pore_pressure", {{"mode", 1}, {"ru", 0}, {"water_depth_below_crest", 12.5}}}}));
    QCOMPARE(read.water.waterTablePoints, (Points{{0, 12.5}, {40, 12.5}}));
    // Without section points there is no x range to lay the level across, so the table stays empty
    // and the old value is dropped without an error.
    read = tarvelo::projectFromJsonString(
        projectWith({{"pore_pressure", {{"mode", 1}, {"ru", 0}, {"water_depth_below_crest", 12.5}}}}));
    QVERIFY(read.water.waterTablePoints.empty());
    // With both forms in one file the point list is used and the old depth ignored.
    read = tarvelo::projectFromJsonString(
        projectWith({{"geometry", {{"points", points}, {"regions", json::array()}}},
                     {"water_table_points", json::parse(R"([{"x": 1, "y": 2}, {"x": 3, "y": 4}])")},
                     {"pore_pressure", {{"mode", 1}, {"ru", 0}, {"water_depth_below_crest", 12.5}}}}));
    QCOMPARE(read.water.waterTablePoints, (Points{{1, 2}, {3, 4}}));

    // The later ru of one material wins.
    read = tarvelo::projectFromJsonString(projectWith(
        {{"pore_pressure", json::parse(R"({"mode": 2, "ru": 0.1, "ru_by_material": [{"material_id": 3, "ru": 0.2},
              {"material_id": 3, "ru": 0.4}, {"material_id": 5.0, "ru": 0}]})")}}));
    QCOMPARE(read.water.ruByMaterial, (std::map<int, double>{{3, 0.4}, {5, 0.0}}));

    // A crack is a line or an angle: the line wins.
    read =
        tarvelo::projectFromJsonString(projectWith({{"tension_crack", {{"enabled", true}, {"angle_enabled", true}}}}));
    QVERIFY(read.tensionCrack.enabled && !read.tensionCrack.angleEnabled);

    // Values beyond their fields' ranges come in as the fields hold them.
    read = tarvelo::projectFromJsonString(projectWith(
        {{"pore_pressure", json::parse(R"({"mode": 2, "ru": 1.5, "ru_by_material": [{"material_id": 1, "ru": -2}]})")},
         {"project_settings", {{"gamma_w", 0.5}}},
         {"tension_crack", {{"water_fraction", 3}, {"angle_deg", 95}}}}));
    QCOMPARE(read.water.ru, 1.0);
    QCOMPARE(read.water.ruByMaterial.at(1), 0.0);
    QCOMPARE(read.settings.gammaW, 1.0);
    QCOMPARE(read.tensionCrack.waterFraction, 1.0);
    QCOMPARE(read.tensionCrack.angleDeg, 89.0);
}

// Each row holds the members to add and the exact sentence expected. Entries and points are
// counted from 1 in the sentences, and the offending value is quoted as JSON, so a text keeps its
// quotation marks.
void TestWaterJson::refusesWithASentence_data() {
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("pore pressure not an object") << R"({"pore_pressure": [1]})"
                                                 << "The project's pore pressure is not a JSON object.";
    // The modes are written as 0 to 2, so 3 is the first number past them. Unlike an ru out of
    // range it is refused, because a condition has no nearest value to fall back on.
    QTest::newRow("condition out of range") << R"({"pore_pressure": {"mode": 3, "ru": 0}})"
                                            << "The project's pore pressure has no valid condition (\"mode\": 3).";
    QTest::newRow("condition a text") << R"({"pore_pressure": {"mode": "wet", "ru": 0}})"
                                      << "The project's pore pressure has no valid condition (\"mode\": \"wet\").";
    // nlohmann::json writes a NaN or an infinity as null, so a null can mark a number that was
    // lost. It is refused and not read as 0.
    QTest::newRow("ru null") << R"({"pore_pressure": {"mode": 0, "ru": null}})"
                             << "The project's pore pressure has no valid ru (\"ru\": null).";
    // An ru entry passed over would leave its material with the section's ru.
    QTest::newRow("ru of a material without its id")
        << R"({"pore_pressure": {"mode": 2, "ru": 0, "ru_by_material": [{"ru": 0.3}]}})"
        << "The project's ru of material entry 1 has no valid material (\"material_id\" is missing).";
    QTest::newRow("ru of a material named by text")
        << R"({"pore_pressure": {"mode": 2, "ru": 0, "ru_by_material": [{"material_id": "x", "ru": 0.1}]}})"
        << "The project's ru of material entry 1 has no valid material (\"material_id\": \"x\").";
    QTest::newRow("ru of a material as text")
        << R"({"pore_pressure": {"mode": 2, "ru": 0, "ru_by_material": [{"material_id": 2, "ru": "0.3"}]}})"
        << "The project's ru of material entry 1 has no valid ru (\"ru\": \"0.3\").";
    QTest::newRow("ru of a material null")
        << R"({"pore_pressure": {"mode": 2, "ru": 0, "ru_by_material": [{"material_id": 2, "ru": null}]}})"
        << "The project's ru of material entry 1 has no valid ru (\"ru\": null).";
    QTest::newRow("ru entry not an object") << R"({"pore_pressure": {"mode": 2, "ru": 0, "ru_by_material": [7]}})"
                                            << "The project's ru of material entry 1 is not a JSON object.";
    QTest::newRow("ru values not a list") << R"({"pore_pressure": {"mode": 2, "ru": 0, "ru_by_material": 7}})"
                                          << "The project's ru values of the materials are not a list.";
    // Only a JSON true or false will do for a switch; 1 is not taken as true.
    QTest::newRow("ru mode a number") << R"({"pore_pressure": {"mode": 0, "ru": 0, "ru_layers": 1}})"
                                      << "The project's pore pressure has no valid ru mode (\"ru_layers\": 1).";
    QTest::newRow("water table not a list") << R"({"water_table_points": {"x": 1}})"
                                            << "The project's water table is not a list.";
    // The first point is valid, yet the whole project is refused: one bad point is not skipped,
    // which would change the shape of the water table.
    QTest::newRow("water table point without y") << R"({"water_table_points": [{"x": 1, "y": 2}, {"x": 3}]})"
                                                 << "Water table point 2 has no valid y coordinate (\"y\" is missing).";
    QTest::newRow("water table point null") << R"({"water_table_points": [{"x": null, "y": 2}]})"
                                            << "Water table point 1 has no valid x coordinate (\"x\": null).";
    QTest::newRow("settings not an object") << R"({"project_settings": 9.8})"
                                            << "The project's settings are not a JSON object.";
    QTest::newRow("unit weight of water a text")
        << R"({"project_settings": {"gamma_w": "9.8"}})"
        << "The project has no valid unit weight of water (\"gamma_w\": \"9.8\").";
    QTest::newRow("crack switch a text")
        << R"({"tension_crack": {"enabled": "yes"}})"
        << "The project's tension crack has no valid on or off setting (\"enabled\": \"yes\").";
    QTest::newRow("crack fraction null")
        << R"({"tension_crack": {"water_fraction": null}})"
        << "The project's tension crack has no valid water fraction (\"water_fraction\": null).";
    QTest::newRow("crack line not a list") << R"({"tension_crack": {"line": 5}})"
                                           << "The project's tension crack line is not a list.";
    QTest::newRow("crack line point a number") << R"({"tension_crack": {"line": [3]}})"
                                               << "Crack line point 1 is not a JSON object.";
}

void TestWaterJson::refusesWithASentence() {
    QFETCH(QString, members);
    QFETCH(QString, sentence);
    // Parsed outside the try block, so a typing error in a row's own JSON is not mistaken for a
    // refusal by the reader.
    const std::string text = projectWith(json::parse(members.toStdString()));
    try {
        // Only ProjectFormatError is caught below. An exception of another type escaping from the
        // JSON library therefore fails the row too.
        tarvelo::projectFromJsonString(text);
        QFAIL("read");
    } catch (const tarvelo::ProjectFormatError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), sentence);
    }
}

QTEST_APPLESS_MAIN(TestWaterJson)
#include "tst_waterjson.moc"
