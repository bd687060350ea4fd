// The project JSON of one case, written and read without a window.
#include "DocumentSamples.h"

#include "document/MaterialJson.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::json;
using tarvelo::ProjectState;

// Checks the text form of a project from both sides: states written to JSON and read back, and
// damaged or incomplete texts with the exact sentence that must refuse them. The table of round
// trips is compared as text, because a blank is NaN in memory and null in JSON, and NaN does not
// equal itself. Many refusal texts start from a minimal valid project with one thing changed;
// refusalOf then turns the exception into a string to compare. The last test changes the regions
// inside a stored text in place. The tests share no state.
Q_DECLARE_METATYPE(std::string)

namespace {

// Equal, with a blank (NaN) equal to a blank.
bool same(double a, double b) {
    // NaN compares unequal to itself, so two blanks need a test of their own. Numbers are compared
    // exactly: a value written as JSON has to come back to the last bit.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The message of the refusal, or "accepted".
QString refusalOf(const std::string &text, bool asDocument) {
    // Catches the project's own exception type and nothing else, so an error of the JSON library
    // that came through would fail the test and not pass as a refusal. The word returned at the
    // end lets a missing refusal show as a plain mismatch of texts.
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
    json project = json::parse(samples::minimalProject());
    const json parsed = json::parse(value);
    // Points and regions lie inside geometry, materials and annotations at the top. Each list is
    // replaced by one holding the given item alone, which is why the messages speak of item 1.
    // Geometry and ui_prefs are put in whole, unwrapped.
    if (key == "points" || key == "regions")
        project["geometry"][key] = json::array({parsed});
    else if (key == "geometry" || key == "ui_prefs")
        project[key] = parsed;
    else
        project[key] = json::array({parsed});
    return project.dump();
}

} // namespace

// There are no data members: each test builds its own states and texts, and the _data slots fill
// the tables for the slots named like them.
class TestProjectJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheStoredTextByteForByte();
    void roundTripKeepsEveryRecord();
    void roundTrip_data();
    void roundTrip();
    void missingMembersTakeTheirDefaults();
    void materialObjects_data();
    void materialObjects();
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
    // The ids run backwards here, so a reader that sorted them would be caught.
    QCOMPARE(read.regions[1].point_ids, (std::vector<int>{3, 2, 1}));
    QVERIFY(std::isnan(read.regions[1].c));
    QVERIFY(!read.regions[1].pore_pressure_acts);
    // The references are as long as the regions once read; the one not written is Custom.
    QCOMPARE(read.regionMaterialIds, (std::vector<int>{-1, 7, -1}));
    // One entry for each region, set or not, so that an index into regions is valid here too.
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

    // The empty lists have to be written: reading refuses a geometry without points or regions, so
    // a text that left them out could not be read back.
    QTest::newRow("empty case: every list written as []")
        << ProjectState{}
        << QStringList{"\"points\": []", "\"regions\": []", "\"materials\": []", "\"text_annotations\": []",
                       "\"arrow_annotations\": []"}
        << QStringList{"axis_position"};

    ProjectState oneAxis;
    oneAxis.axisOriginX = 3.0; // a half-set origin is not one
    QTest::newRow("axis origin with only x") << oneAxis << QStringList{} << QStringList{"axis_position"};

    ProjectState noOffsets;
    noOffsets.points = {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}};
    noOffsets.regions = {samples::region(1, {1, 2, 3}, 18, 1, 2)};
    noOffsets.labelOffsets = {std::nullopt};
    // -2 is written out as a number and survives the round trip, apart from the -1 that a region
    // without a reference reads back as.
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
    // Compared as text, since states holding NaN would compare unequal even when nothing was lost.
    QCOMPARE(tarvelo::projectToJsonString(tarvelo::projectFromJsonString(text)), text);
}

void TestProjectJson::missingMembersTakeTheirDefaults() {
    json project = json::parse(samples::minimalProject());
    // The ids 4, 5 and 6 name no point of this list: reading keeps them as they are and does not
    // look them up.
    project["geometry"] = json::parse(R"({
        "points": [{"id": 1, "x": 0, "y": null}, {"id": 2.0, "x": 4, "y": 1}],
        "regions": [{"id": 3, "point_ids": [4, 5, 6, 4], "unit_weight": 18, "c": 0, "phi_deg": 30},
                    {"id": 4, "point_ids": [4, 5, 4], "unit_weight": 18, "c": null, "phi_deg": 30},
                    {"id": 5, "point_ids": [1, 2, 1, 1], "unit_weight": 18, "c": 0, "phi_deg": 30,
                     "material_id": 2, "pore_pressure_acts": false},
                    {"id": 6, "point_ids": [], "unit_weight": 18, "c": 0, "phi_deg": 30,
                     "label_offset": [1.5, -2], "material_id": 9, "pore_pressure_acts": false}]})");
    // No name, colour or pore-water setting is given, so the checks further down show the
    // defaults: the name Material, no colour, and pore water acting.
    project["materials"] = json::parse(R"([{"id": 2, "unit_weight": null, "c": 5, "phi_deg": 20}])");
    project["text_annotations"] = json::parse(R"([{"x": 1, "y": 2, "text": ""}])");
    const ProjectState state = tarvelo::projectFromJsonString(project.dump());
    QVERIFY(std::isnan(state.points[0].y)); // written as null for a blank
    QCOMPARE(state.points[1].id, 2);        // a whole number written with a point
    // One closing repeat is dropped, never below three ids.
    QCOMPARE(state.regions[0].point_ids, (std::vector<int>{4, 5, 6}));
    // Dropping the repeat would leave two ids, 4 and 5, so it stays.
    QCOMPARE(state.regions[1].point_ids, (std::vector<int>{4, 5, 4}));
    // From 1, 2, 1, 1 one closing 1 goes and no more, though the first and last ids still match.
    QCOMPARE(state.regions[2].point_ids, (std::vector<int>{1, 2, 1}));
    QVERIFY(std::isnan(state.regions[1].c));
    // -1 stands for a region without a reference. 9 is kept although no material has that id.
    QCOMPARE(state.regionMaterialIds, (std::vector<int>{-1, -1, 2, 9}));
    // Without an offset the label sits where it falls.
    QCOMPARE(state.labelOffsets.size(), std::size_t(4));
    for (std::size_t k = 0; k < 3; ++k)
        QVERIFY(!state.labelOffsets[k]);
    QCOMPARE(state.labelOffsets[3], std::make_optional(std::make_pair(1.5, -2.0)));
    // A region takes the pore-water setting of the material it names; one naming none keeps its own.
    QVERIFY(state.regions[0].pore_pressure_acts);
    // The region's own entry says false, but material 2 gives no setting, which counts as true,
    // and the material wins.
    QVERIFY(state.regions[2].pore_pressure_acts);
    // Material 9 is not in the list, so the region's own false stands.
    QVERIFY(!state.regions[3].pore_pressure_acts);
    QCOMPARE(state.materials[0].name, QStringLiteral("Material"));
    QVERIFY(std::isnan(state.materials[0].unitWeight));
    QVERIFY(state.materials[0].poreWater);
    QVERIFY(state.materials[0].colour.isEmpty());
    // An empty text still makes a label, while a missing one is refused, as a row of the refusal
    // table shows.
    QCOMPARE(state.textAnnotations.size(), std::size_t(1));
    QVERIFY(!state.axisOriginX && !state.axisOriginY);
    QVERIFY(state.arrowAnnotations.empty());
}

// A colour is read if it is a text of a number sign and six hexadecimal digits, and its letters
// come back as written. The other rows read as no colour, without an exception.
void TestProjectJson::materialObjects_data() {
    QTest::addColumn<std::string>("colour"); // the "color" member as JSON, or empty for none
    QTest::addColumn<QString>("read");
    QTest::newRow("none") << std::string() << QString();
    QTest::newRow("lower case kept") << std::string(R"("#1f77b4")") << QStringLiteral("#1f77b4");
    QTest::newRow("upper case kept") << std::string(R"("#1F77B4")") << QStringLiteral("#1F77B4");
    QTest::newRow("no number sign") << std::string(R"("1f77b4")") << QString();
    QTest::newRow("six characters") << std::string(R"("#1f77b")") << QString();
    QTest::newRow("nine characters") << std::string(R"("#1f77b4ff")") << QString();
    QTest::newRow("a letter past F") << std::string(R"("#1g77b4")") << QString();
    // Seven characters is the right length, so length alone does not settle this one: the last
    // character is a line end and no digit.
    QTest::newRow("a line end after it") << std::string(R"("#1f77b\n")") << QString();
    QTest::newRow("a number") << std::string("2062260") << QString();
    QTest::newRow("a boolean") << std::string("true") << QString();
    QTest::newRow("null") << std::string("null") << QString();
}

void TestProjectJson::materialObjects() {
    QFETCH(std::string, colour);
    QFETCH(QString, read);
    // The cohesion is NaN and the colour empty, so the text below shows both special cases: null
    // for the one, no member for the other. 28 is passed as a whole number but written as 28.0,
    // because it is held as a double.
    json object =
        tarvelo::materialToJson(3, QString::fromUtf8("Ton \xc3\xbc"), 19.5, std::nan(""), 28, false, QString());
    // Keys in byte order, a blank as null, no colour member for an empty colour.
    QCOMPARE(QString::fromStdString(object.dump()),
             QString::fromUtf8(R"({"c":null,"id":3,"name":"Ton )"
                               "\xc3\xbc"
                               R"(","phi_deg":28.0,)"
                               R"("pore_water_acts":false,"unit_weight":19.5})"));
    // An empty entry means the member stays out, which is not the same as a member that is null;
    // both read as no colour.
    if (!colour.empty())
        object["color"] = json::parse(colour);
    QCOMPARE(tarvelo::materialColorFromJson(object), read);
    // What the project reads back is what the material JSON reads.
    json project = json::parse(samples::minimalProject());
    // The same object goes through the project reader too, so the two ways of reading a colour
    // cannot drift apart unnoticed.
    project["materials"] = json::array({object});
    const ProjectState state = tarvelo::projectFromJsonString(project.dump());
    QCOMPARE(state.materials[0].colour, read);
    QCOMPARE(state.materials[0].name, QString::fromUtf8("Ton \xc3\xbc"));
    QVERIFY(std::isnan(state.materials[0].c));
    // Any colour text that is not empty is written as it is.
    QCOMPARE(tarvelo::materialToJson(1, QString(), 1, 1, 1, true, QStringLiteral("red")).at("color"), json("red"));
    // A value that is no object at all gives an empty colour and does not throw.
    QVERIFY(tarvelo::materialColorFromJson(json::array()).isEmpty());
}

void TestProjectJson::refusesWithASentence_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("asDocument");
    QTest::addColumn<QString>("sentence");
    // The sentence is copied into a QString during the call, so a row may pass c_str() of a
    // temporary string. A row that needs the document reader gives true at the end.
    const auto row = [](const char *name, const std::string &text, const char *sentence, bool asDocument = false) {
        QTest::newRow(name) << text << asDocument << QString::fromUtf8(sentence);
    };
    const char *notProject = "Not a slope_stability project file (missing or unrecognized \"format\").";
    row("empty text", "  \n", "The project text is empty.");
    const auto cutShort = [](int at) {
        return "The project text ends early (at character " + std::to_string(at) +
               "): the file looks cut short, as an interrupted copy or a full disk leaves it.";
    };
    // The part up to the opening quote has 11 characters, the quote is one and slope_ has six, 18
    // in all. The end is met one past the last, at 19.
    row("cut short in a string", R"({"format": "slope_)", cutShort(19).c_str());
    row("cut short after a comma", R"({"format": "slope_stability",     )", cutShort(35).c_str());
    row("cut short in a number", R"({"format": 1234567890)", cutShort(22).c_str());
    // Character 29 is the wrong bracket itself. An error on a character that is present is bad
    // JSON and not a cut, even when that character is the last one.
    row("broken at its last character", R"({"format": "slope_stability"])",
        "The project text is not valid JSON (at character 29).");
    // The f could begin false, so the first character that does not fit is the o, at place 2.
    row("not JSON", "format", "The project text is not valid JSON (at character 2).");
    const std::string howZeros = ", as a crash or a full disk leaves a file that was being written. Open a copy "
                                 "saved before the damage, if there is one.";
    QTest::newRow("nothing but zero bytes")
        << std::string(4096, '\0') << false
        << QString::fromStdString("The project file is damaged: it holds nothing but zero bytes (4096 of them)" +
                                  howZeros);
    // The text before the zeros is 56 bytes long, so the damage starts at byte 57. The sentence
    // names the zeros and not the unfinished JSON in front of them.
    QTest::newRow("a zero tail, read as a document")
        << std::string(R"({"format": "slope_stability_project", "version": 2, "geo)") + std::string(4000, '\0') << true
        << QString::fromStdString("The project file is damaged: its last 4000 bytes, from byte 57 on, are zero "
                                  "bytes where its text should be" +
                                  howZeros);
    // Zero bytes throughout are another encoding, not damage.
    QTest::newRow("UTF-16 text") << std::string("{\0}\0", 4) << false
                                 << QStringLiteral("The project text is not valid JSON (at character 2).");
    row("NaN literal", R"({"format": "slope_stability_project", "x": NaN})",
        "The project text is not valid JSON (at character 44).");
    // The syntax is valid, but the value lies past the range of a double, so it is refused by name
    // and not read as infinity.
    row("number too large", R"({"format": "slope_stability_project", "x": 1e400})",
        "The project text holds a number too large to read: x is 1e400, beyond the largest number a double holds "
        "(about 1.8e308).");
    row("nested too deeply",
        "{\"format\": \"slope_stability_project\", \"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
        "The project text is nested too deeply to be a Tarvelo project.");
    row("array", "[]", notProject);
    row("no format", "{}", notProject);
    row("other format", R"({"format": "other"})", notProject);
    row("format not text", R"({"format": 2})", notProject);
    const std::string minimal = samples::minimalProject();
    // Takes one member out of the minimal project. erase needs the object that holds it, so the
    // path is split into parent and last key: /geometry/points gives geometry and points.
    const auto without = [&minimal](const char *pointer) {
        json project = json::parse(minimal);
        const json::json_pointer at(pointer);
        project[at.parent_pointer()].erase(at.back());
        return project.dump();
    };
    row("no geometry", without("/geometry"), "The project has no geometry.");
    row("geometry without points", without("/geometry/points"), "The project's geometry has no points.");
    row("geometry without regions", without("/geometry/regions"), "The project's geometry has no regions.");
    row("geometry a list", projectWith("geometry", "[]"), "The project's geometry is not a JSON object.");
    row("points an object", projectWith("geometry", R"({"points": {"id": 1}})"),
        "The project's points are not a list.");
    row("point a number", projectWith("points", "3"), "Point 1 is not a JSON object.");
    row("point without id", projectWith("points", R"({"x": 1, "y": 1})"),
        "Point 1 has no valid id (\"id\" is missing).");
    row("point without x", projectWith("points", R"({"id": 1, "y": 1})"),
        "Point 1 has no valid x coordinate (\"x\" is missing).");
    // 4294967296 is 2 to the 32nd power; cut to 32 bits it would be 0 and look like a valid id. x
    // and y are missing as well, so the row also shows that the id is judged first.
    row("point id beyond int", projectWith("points", R"({"id": 4294967296})"),
        "Point 1 has no valid id (\"id\": 4294967296).");
    row("point id negative beyond int", projectWith("points", R"({"id": -1e20})"),
        "Point 1 has no valid id (\"id\": -1e+20).");
    // The value is quoted as JSON, so a text keeps its quotes and can be told from the number 3.
    row("x as text", projectWith("points", R"({"id": 1, "x": "3", "y": 1})"),
        "Point 1 has no valid x coordinate (\"x\": \"3\").");
    row("y as a truth value", projectWith("points", R"({"id": 1, "x": 0, "y": true})"),
        "Point 1 has no valid y coordinate (\"y\": true).");
    // The valid rest of a region or material. Rows put it last, before the closing brace, so that
    // the member under test is the one thing wrong.
    const std::string soil = R"("unit_weight": 18, "c": 0, "phi_deg": 30)";
    row("region without point ids", projectWith("regions", R"({"id": 1, )" + soil + "}"),
        "Region 1 has no valid list of point ids.");
    row("point ids with text", projectWith("regions", R"({"id": 1, "point_ids": [1, "2"], )" + soil + "}"),
        "Region 1 has no valid list of point ids.");
    row("point ids an object", projectWith("regions", R"({"id": 1, "point_ids": {}, )" + soil + "}"),
        "Region 1 has no valid list of point ids.");
    row("region without cohesion",
        projectWith("regions", R"({"id": 1, "point_ids": [], "unit_weight": 18, "phi_deg": 30})"),
        "Region 1 has no valid cohesion (\"c\" is missing).");
    row("unit weight as text",
        projectWith("regions", R"({"id": 1, "point_ids": [], "unit_weight": "18", "c": 0, "phi_deg": 30})"),
        "Region 1 has no valid unit weight (\"unit_weight\": \"18\").");
    // A number is not taken for a truth value here, just as true is not taken for a coordinate
    // above.
    row("pore flag as number",
        projectWith("regions", R"({"id": 1, "point_ids": [], "pore_pressure_acts": 1, )" + soil + "}"),
        "Region 1 has no valid pore-pressure setting (\"pore_pressure_acts\": 1).");
    row("material reference as text",
        projectWith("regions", R"({"id": 1, "point_ids": [], "material_id": "7", )" + soil + "}"),
        "Region 1 has no valid material (\"material_id\": \"7\").");
    // projectWith would wrap an object for materials in a list, so the member is inserted by hand:
    // replace(1, 0, ...) puts it right after the opening brace.
    row("materials an object",
        projectWith("geometry", R"({"points": [], "regions": []})").replace(1, 0, R"("materials": {}, )"),
        "The project's materials are not a list.");
    row("material without id", projectWith("materials", R"({"name": "Clay", )" + soil + "}"),
        "Material 1 has no valid id (\"id\" is missing).");
    row("material without unit weight", projectWith("materials", R"({"id": 1, "c": 0, "phi_deg": 30})"),
        "Material 1 has no valid unit weight (\"unit_weight\" is missing).");
    row("material name a number", projectWith("materials", R"({"id": 1, "name": 5, )" + soil + "}"),
        "Material 1 has no valid name (\"name\": 5).");
    row("material friction as list",
        projectWith("materials", R"({"id": 1, "unit_weight": 18, "c": 0, "phi_deg": [30]})"),
        "Material 1 has no valid friction angle (\"phi_deg\": [30]).");
    row("text label without its text", projectWith("text_annotations", R"({"x": 1, "y": 2})"),
        "Text label 1 has no valid text (\"text\" is missing).");
    row("text label text a number", projectWith("text_annotations", R"({"x": 1, "y": 2, "text": 5})"),
        "Text label 1 has no valid text (\"text\": 5).");
    row("arrow head as text", projectWith("arrow_annotations", R"({"x1": 0, "y1": 0, "x2": 1, "y2": "up"})"),
        "Arrow 1 has no valid head y coordinate (\"y2\": \"up\").");
    row("view preferences a list", projectWith("ui_prefs", "[]"),
        "The project's view preferences are not a JSON object.");
    row("axis position a list", projectWith("ui_prefs", R"({"axis_position": [1, 2]})"),
        "The axis position is not a JSON object.");
    row("axis position without y", projectWith("ui_prefs", R"({"axis_position": {"x": 1}})"),
        "The axis position has no valid y coordinate (\"y\" is missing).");
    // In a point's coordinate null means a blank; the axis position does not take it.
    row("axis position blank", projectWith("ui_prefs", R"({"axis_position": {"x": null, "y": 1}})"),
        "The axis position has no valid x coordinate (\"x\": null).");

    // The minimal project without its closing brace; the rows below add their cases and close the
    // object again. This needs the sample to end in that brace, with no line end after it.
    const std::string document = minimal.substr(0, minimal.size() - 1) + ", ";
    row("cases an object", document + R"("cases": {}})", "The project's cases are not a list.", true);
    row("case a text", document + R"("cases": ["Case 1"]})", "Case 1 is not a JSON object.", true);
    // The empty object in front is accepted with nothing in it, and the count goes on to Case 2.
    row("case name a number", document + R"("cases": [{}, {"name": 2}]})", "Case 2 has no valid name (\"name\": 2).",
        true);
    row("case tick as text", document + R"("cases": [{"checked": "yes"}]})",
        "Case 1 has no valid tick mark (\"checked\": \"yes\").", true);
    row("case state a text", document + R"("cases": [{"state": "{}"}]})", "Case 1 has no valid state.", true);
    row("case F.S. as text", document + R"("cases": [{"critical_fs": "1.2", "inputs_print": "p"}]})",
        "Case 1 has no valid factor of safety (\"critical_fs\": \"1.2\").", true);
    row("open case as text", document + R"("cases": [{}], "current_case": "0"})",
        "The project has no valid open case number (\"current_case\": \"0\").", true);
    // The list of cases is in order, so this row shows that the document reader also checks the
    // project around it.
    row("document whose project is damaged", R"({"format": "slope_stability_project", "version": 2, "cases": []})",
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
    // Held as int, a type the test table knows already, and turned back into the enum when the
    // change is built.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<std::vector<int>>("order");
    QTest::addColumn<std::vector<double>>("expected");
    // The regions have cohesions 1, 2, 3 at places 0, 1, 2; without the one at place 1, the values
    // 1 and 3 are left.
    QTest::newRow("erase the middle") << int(Change::Erase) << 1 << 1 << std::vector<int>{}
                                      << std::vector<double>{1, 3};
    // Both pieces stand where the region stood and carry its cohesion, so 1 appears twice at the
    // front.
    QTest::newRow("split the first in two")
        << int(Change::ReplaceByPieces) << 0 << 2 << std::vector<int>{} << std::vector<double>{1, 1, 2, 3};
    // The order lists old places: new place 0 takes the region from place 2, with cohesion 3, and
    // those from 0 and 1 follow.
    QTest::newRow("reorder") << int(Change::Reorder) << 0 << 1 << std::vector<int>{2, 0, 1}
                             << std::vector<double>{3, 1, 2};
    // Three regions have no place 5, so nothing is erased and no exception is expected.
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
    // Cohesion and id are equal and differ from region to region, so the cohesions alone tell
    // which region went where.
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
    // A text cut off in the middle cannot be parsed; the call must neither throw nor write a
    // repaired version back.
    tarvelo::applyRegionPositionChangeToState(damaged, change);
    QCOMPARE(damaged, std::string("{\"geometry\": ["));
}

// Makes main for this test program. The class with Q_OBJECT is declared in this source file, so
// its generated code has to be included here as well.
QTEST_MAIN(TestProjectJson)
#include "tst_projectjson.moc"
