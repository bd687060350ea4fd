// The project JSON of one case, written and read without a window.
#include "DocumentSamples.h"

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::json;
using tarvelo::ProjectState;

Q_DECLARE_METATYPE(std::string)

namespace {

// Equal, with a blank (NaN) equal to a blank.
bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The message of the refusal, or "accepted".
QString refusalOf(const std::string &text, bool asDocument) {
    try {
        if (asDocument)
            tarvelo::documentFromJsonString(text);
        else
            tarvelo::projectFromJsonString(text);
    } catch (const tarvelo::ProjectFormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("accepted");
}

// A minimal project whose one point, region, material, text or arrow is given as JSON.
std::string projectWith(const std::string &key, const std::string &value) {
    json project = json::parse(R"({"format": "slope_stability_project", "geometry": {"points": [], "regions": []}})");
    const json parsed = json::parse(value);
    if (key == "points" || key == "regions")
        project["geometry"][key] = json::array({parsed});
    else if (key == "geometry" || key == "ui_prefs")
        project[key] = parsed;
    else
        project[key] = json::array({parsed});
    return project.dump();
}

} // namespace

class TestProjectJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheStoredTextByteForByte();
    void roundTripKeepsEveryRecord();
    void roundTrip_data();
    void roundTrip();
    void missingMembersTakeTheirDefaults();
    void refusesWithASentence_data();
    void refusesWithASentence();
    void regionPositionChangeMovesAStoredState_data();
    void regionPositionChangeMovesAStoredState();
};

void TestProjectJson::writesTheStoredTextByteForByte() {
    const std::string project = samples::stored("project.json");
    QVERIFY(!project.empty());
    QCOMPARE(tarvelo::projectToJsonString(samples::sampleState()), project);
}

void TestProjectJson::roundTripKeepsEveryRecord() {
    const ProjectState written = samples::sampleState();
    const ProjectState read = tarvelo::projectFromJsonString(tarvelo::projectToJsonString(written));
    QCOMPARE(read.points.size(), written.points.size());
    for (std::size_t k = 0; k < read.points.size(); ++k) {
        QCOMPARE(read.points[k].id, written.points[k].id);
        QVERIFY(same(read.points[k].x, written.points[k].x));
        QVERIFY(same(read.points[k].y, written.points[k].y));
    }
    QVERIFY(std::isnan(read.points[3].x)); // a blank comes back blank
    QCOMPARE(read.regions.size(), std::size_t(3));
    QCOMPARE(read.regions[1].point_ids, (std::vector<int>{3, 2, 1}));
    QVERIFY(std::isnan(read.regions[1].c));
    QVERIFY(!read.regions[1].pore_pressure_acts);
    // The references are as long as the regions once read; the one not written is Custom.
    QCOMPARE(read.regionMaterialIds, (std::vector<int>{-1, 7, -1}));
    QCOMPARE(read.labelOffsets.size(), std::size_t(3));
    QVERIFY(!read.labelOffsets[0] && !read.labelOffsets[2]);
    QCOMPARE(*read.labelOffsets[1], std::make_pair(1.5, -2.0));
    QCOMPARE(read.materials.size(), std::size_t(2));
    QCOMPARE(read.materials[0].name, QString::fromUtf8("Sandy \xc3\xbc"));
    QCOMPARE(read.materials[0].colour, QStringLiteral("#a0b0c0"));
    QVERIFY(!read.materials[0].poreWater);
    QVERIFY(read.materials[1].colour.isEmpty());
    QVERIFY(std::isnan(read.materials[1].unitWeight));
    QCOMPARE(read.textAnnotations[1].text, QString::fromUtf8("Toe \xe2\x9c\x93\nline"));
    QCOMPARE(read.arrowAnnotations[0].y2, 4.0);
    QCOMPARE(*read.axisOriginX, 5.0);
    QCOMPARE(*read.axisOriginY, -1.0);
}

void TestProjectJson::roundTrip_data() {
    QTest::addColumn<ProjectState>("state");
    QTest::addColumn<QStringList>("present"); // keys that must be in the text
    QTest::addColumn<QStringList>("absent");  // keys that must not

    QTest::newRow("empty case: every list written as []")
        << ProjectState{} << QStringList{"\"points\": []",           "\"regions\": []",           "\"materials\": []",
                                         "\"text_annotations\": []", "\"arrow_annotations\": []", "\"ui_prefs\": {}"}
        << QStringList{"axis_position"};

    ProjectState oneAxis;
    oneAxis.axisOriginX = 3.0; // a half-set origin is not one
    QTest::newRow("axis origin with only x") << oneAxis << QStringList{} << QStringList{"axis_position"};

    ProjectState noOffsets;
    noOffsets.points = {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}};
    noOffsets.regions = {samples::region(1, {1, 2, 3}, 18, 1, 2)};
    noOffsets.labelOffsets = {std::nullopt};
    noOffsets.regionMaterialIds = {-2};
    QTest::newRow("no soil, no offset") << noOffsets << QStringList{"\"material_id\": -2"}
                                        << QStringList{"label_offset", "color"};

    ProjectState blanks;
    blanks.points = {{7, std::nan(""), std::nan("")}};
    blanks.arrowAnnotations = {{std::nan(""), 1, 2, 3}};
    QTest::newRow("blanks as null") << blanks << QStringList{"\"x\": null", "\"y\": null", "\"x1\": null"}
                                    << QStringList{};
}

void TestProjectJson::roundTrip() {
    QFETCH(ProjectState, state);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const std::string text = tarvelo::projectToJsonString(state);
    const QString shown = QString::fromStdString(text);
    for (const QString &key : present)
        QVERIFY2(shown.contains(key), qPrintable(key + QStringLiteral(" in ") + shown));
    for (const QString &key : absent)
        QVERIFY2(!shown.contains(key), qPrintable(key));
    QVERIFY(text.back() == '}'); // no newline after the closing brace
    QCOMPARE(tarvelo::projectToJsonString(tarvelo::projectFromJsonString(text)), text);
}

void TestProjectJson::missingMembersTakeTheirDefaults() {
    const ProjectState state = tarvelo::projectFromJsonString(R"({
        "format": "slope_stability_project",
        "geometry": {"points": [{"id": 1}, {"id": 2.0, "x": 4}],
                     "regions": [{"id": 3, "label_offset": [1, 2, 3]}, {"id": 4, "label_offset": "left"}]},
        "materials": [{"id": 5}],
        "text_annotations": [{}],
        "ui_prefs": {}
    })");
    QCOMPARE(state.points.size(), std::size_t(2));
    QCOMPARE(state.points[0].x, 0.0);
    QCOMPARE(state.points[1].id, 2); // a whole number written with a fraction
    const slope_stability::Region &region = state.regions[0];
    QVERIFY(region.point_ids.empty());
    QCOMPARE(region.unit_weight, 18.0);
    QCOMPARE(region.c, 0.0);
    QVERIFY(region.pore_pressure_acts);
    QCOMPARE(state.regionMaterialIds, (std::vector<int>{-1, -1}));
    // An offset is exactly two numbers; another shape leaves the label where it falls.
    QVERIFY(!state.labelOffsets[0] && !state.labelOffsets[1]);
    QCOMPARE(state.materials[0].unitWeight, 18.0);
    QVERIFY(state.materials[0].name.isEmpty());
    QVERIFY(state.materials[0].poreWater);
    QCOMPARE(state.textAnnotations.size(), std::size_t(1));
    QVERIFY(state.textAnnotations[0].text.isEmpty());
    QVERIFY(!state.axisOriginX && !state.axisOriginY);
    QVERIFY(state.arrowAnnotations.empty());
}

void TestProjectJson::refusesWithASentence_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("asDocument");
    QTest::addColumn<QString>("sentence");
    const auto row = [](const char *name, const std::string &text, const char *sentence, bool asDocument = false) {
        QTest::newRow(name) << text << asDocument << QString::fromUtf8(sentence);
    };
    const char *notProject = "This is not a Tarvelo project.";
    row("empty text", "  \n", "The project text is empty.");
    row("cut short", R"({"format": "slope_)", "The project text is not valid JSON (at character 19).");
    row("not JSON", "format", "The project text is not valid JSON (at character 2).");
    row("NaN literal", R"({"format": "slope_stability_project", "x": NaN})",
        "The project text is not valid JSON (at character 44).");
    row("number too large", R"({"format": "slope_stability_project", "x": 1e400})",
        "The project text holds a number too large to read.");
    row("nested too deeply",
        "{\"format\": \"slope_stability_project\", \"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
        "The project text is nested too deeply to be a Tarvelo project.");
    row("array", "[]", notProject);
    row("no format", "{}", notProject);
    row("other format", R"({"format": "other"})", notProject);
    row("format not text", R"({"format": 2})", notProject);
    row("no geometry", R"({"format": "slope_stability_project"})", "The project has no geometry.");
    row("geometry a list", projectWith("geometry", "[]"), "The project's geometry is not a JSON object.");
    row("points an object", projectWith("geometry", R"({"points": {"id": 1}})"),
        "The project's points are not a list.");
    row("point a number", projectWith("points", "3"), "Point 1 is not a JSON object.");
    row("point without id", projectWith("points", R"({"x": 1})"), "Point 1 has no valid id.");
    row("point id with a fraction", projectWith("points", R"({"id": 1.5})"), "Point 1 has no valid id.");
    row("point id beyond int", projectWith("points", R"({"id": 4294967296})"), "Point 1 has no valid id.");
    row("point id negative beyond int", projectWith("points", R"({"id": -1e20})"), "Point 1 has no valid id.");
    row("x as text", projectWith("points", R"({"id": 1, "x": "3"})"), "Point 1 has no valid x coordinate.");
    row("y as a truth value", projectWith("points", R"({"id": 1, "y": true})"), "Point 1 has no valid y coordinate.");
    row("point ids with text", projectWith("regions", R"({"id": 1, "point_ids": [1, "2"]})"),
        "Region 1 has no valid list of point ids.");
    row("point ids an object", projectWith("regions", R"({"id": 1, "point_ids": {}})"),
        "Region 1 has no valid list of point ids.");
    row("unit weight as text", projectWith("regions", R"({"id": 1, "unit_weight": "18"})"),
        "Region 1 has no valid unit weight.");
    row("pore flag as number", projectWith("regions", R"({"id": 1, "pore_pressure_acts": 1})"),
        "Region 1 has no valid pore-pressure setting.");
    row("material reference as text", projectWith("regions", R"({"id": 1, "material_id": "7"})"),
        "Region 1 has no valid material.");
    row("label offset of text", projectWith("regions", R"({"id": 1, "label_offset": [1, "2"]})"),
        "Region 1 has no valid label offset.");
    row("label offset of blanks", projectWith("regions", R"({"id": 1, "label_offset": [null, 2]})"),
        "Region 1 has no valid label offset.");
    row("materials an object", projectWith("geometry", "{}").replace(1, 0, R"("materials": {}, )"),
        "The project's materials are not a list.");
    row("material without id", projectWith("materials", R"({"name": "Clay"})"), "Material 1 has no valid id.");
    row("material name a number", projectWith("materials", R"({"id": 1, "name": 5})"), "Material 1 has no valid name.");
    row("material colour a number", projectWith("materials", R"({"id": 1, "color": 255})"),
        "Material 1 has no valid colour.");
    row("material friction as list", projectWith("materials", R"({"id": 1, "phi_deg": [30]})"),
        "Material 1 has no valid friction angle.");
    row("text label text a number", projectWith("text_annotations", R"({"text": 5})"),
        "Text label 1 has no valid text.");
    row("arrow head as text", projectWith("arrow_annotations", R"({"y2": "up"})"),
        "Arrow 1 has no valid head y coordinate.");
    row("view preferences a list", projectWith("ui_prefs", "[]"),
        "The project's view preferences are not a JSON object.");
    row("axis position a list", projectWith("ui_prefs", R"({"axis_position": [1, 2]})"),
        "The axis position is not a JSON object.");
    row("axis position without y", projectWith("ui_prefs", R"({"axis_position": {"x": 1}})"),
        "The axis position has no valid y coordinate.");
    row("axis position blank", projectWith("ui_prefs", R"({"axis_position": {"x": null, "y": 1}})"),
        "The axis position has no valid x coordinate.");

    const std::string document = R"({"format": "slope_stability_project", "geometry": {}, )";
    row("cases an object", document + R"("cases": {}})", "The project's cases are not a list.", true);
    row("case a text", document + R"("cases": ["Case 1"]})", "Case 1 is not a JSON object.", true);
    row("case name a number", document + R"("cases": [{}, {"name": 2}]})", "Case 2 has no valid name.", true);
    row("case tick as text", document + R"("cases": [{"checked": "yes"}]})", "Case 1 has no valid tick mark.", true);
    row("case state a text", document + R"("cases": [{"state": "{}"}]})", "Case 1 has no valid state.", true);
    row("case F.S. as text", document + R"("cases": [{"critical_fs": "1.2", "inputs_print": "p"}]})",
        "Case 1 has no valid factor of safety.", true);
    row("open case as text", document + R"("cases": [{}], "current_case": "0"})",
        "The project has no valid open case number.", true);
    row("document whose project is damaged", R"({"format": "slope_stability_project", "cases": []})",
        "The project has no geometry.", true);
}

void TestProjectJson::refusesWithASentence() {
    QFETCH(std::string, text);
    QFETCH(bool, asDocument);
    QFETCH(QString, sentence);
    QCOMPARE(refusalOf(text, asDocument), sentence);
}

void TestProjectJson::regionPositionChangeMovesAStoredState_data() {
    using Change = tarvelo::RegionPositionChange;
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<std::vector<int>>("order");
    QTest::addColumn<std::vector<double>>("expected");
    QTest::newRow("erase the middle") << int(Change::Erase) << 1 << 1 << std::vector<int>{}
                                      << std::vector<double>{1, 3};
    QTest::newRow("split the first in two")
        << int(Change::ReplaceByPieces) << 0 << 2 << std::vector<int>{} << std::vector<double>{1, 1, 2, 3};
    QTest::newRow("reorder") << int(Change::Reorder) << 0 << 1 << std::vector<int>{2, 0, 1}
                             << std::vector<double>{3, 1, 2};
    QTest::newRow("erase out of range") << int(Change::Erase) << 5 << 1 << std::vector<int>{}
                                        << std::vector<double>{1, 2, 3};
}

void TestProjectJson::regionPositionChangeMovesAStoredState() {
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(int, pieces);
    QFETCH(std::vector<int>, order);
    QFETCH(std::vector<double>, expected);
    json regions = json::array();
    for (double c : {1.0, 2.0, 3.0})
        regions.push_back({{"c", c}, {"id", int(c)}});
    std::string state =
        json{{"format", "slope_stability_project"}, {"geometry", {{"points", json::array()}, {"regions", regions}}}}
            .dump();
    tarvelo::RegionPositionChange change;
    change.kind = tarvelo::RegionPositionChange::Kind(kind);
    change.index = index;
    change.pieces = pieces;
    change.newOrder = order;
    tarvelo::applyRegionPositionChangeToState(state, change);
    std::vector<double> cohesions;
    const json parsed = json::parse(state);
    for (const json &r : parsed.at("geometry").at("regions"))
        cohesions.push_back(r.at("c").get<double>());
    QCOMPARE(cohesions, expected);

    // A state that is not a project is left as it was.
    std::string damaged = "{\"geometry\": [";
    tarvelo::applyRegionPositionChangeToState(damaged, change);
    QCOMPARE(damaged, std::string("{\"geometry\": ["));
}

QTEST_MAIN(TestProjectJson)
#include "tst_projectjson.moc"
