// The document of all cases without a window: the case objects and their stored rows, what the
// cases share, and the key that tells whether the project changed.
#include "DocumentSamples.h"

#include "document/DocumentJson.h"
#include "document/ResultRows.h"
#include "document/SharedParts.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

// Lets std::string be a column type in the data tables, for addColumn and QFETCH. The macro has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::string)

namespace {

// A small project JSON object with one region per cohesion, in order.
json projectWithRegions(const std::vector<double> &cohesions) {
    // Ids count from 1 in the order given, so {10, 20} makes region 1 with c 10 and region 2 with
    // c 20. The regions share the outline 1, 2, 3; a test that compares sections has to add those
    // points itself.
    json regions = json::array();
    for (std::size_t k = 0; k < cohesions.size(); ++k)
        regions.push_back({{"id", int(k) + 1},
                           {"point_ids", {1, 2, 3}},
                           {"c", cohesions[k]},
                           {"unit_weight", 18.0},
                           {"phi_deg", 30.0},
                           {"material_id", -1},
                           {"pore_pressure_acts", true}});
    // Starting from a default project's text brings along the format marker and the other sections
    // the reader expects, so a test only has to state what it changes.
    json project = json::parse(tarvelo::projectToJsonString(tarvelo::ProjectState()));
    project["geometry"]["regions"] = regions;
    return project;
}

// The text is compact and its keys are in the JSON library's sorted order. Tests that compare a
// state with the text it came from rely on reading and dumping it again giving the same bytes.
std::string plainProject() {
    return projectWithRegions({}).dump();
}

// Uses at() throughout, so a missing list or an index past its end throws and stops the test
// instead of quietly yielding null.
json caseObject(const std::string &document, std::size_t index) {
    return json::parse(document).at("cases").at(index);
}

} // namespace

class TestDocumentJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheStoredTextByteForByte();
    void readWriteGivesTheSameBytes();
    void caseWithoutResultIsWrittenEmpty();
    void resultTravelsOnlyWithItsPrint();
    void plainProjectIsOneCase_data();
    void plainProjectIsOneCase();
    void openCaseOutOfRangeOpensTheFirst();
    void repeatedNamesAreMadeUnique();
    void repeatedNamesTakeTheFirstFreeNumber_data();
    void repeatedNamesTakeTheFirstFreeNumber();
    void casesBeyondWhatAFileMayHoldAreRefused();
    void stateMustBeAProject();
    void detailsOfTheWrongShapeAreSkipped();
    void writerAlignsEveryStateWithTheScreen();

    void resultCellsReadBack_data();
    void resultCellsReadBack();
    void resultRowsKeepPositions();

    void mergeTakesSharedPartsAndKeepsSoilValues();
    void mergeLeavesPerCaseKeys();
    void mergeOfAStateWithItselfIsTheSame();
    void casesWithOwnSectionAreFound_data();
    void casesWithOwnSectionAreFound();
    void valuesBroughtIntoRangeNameTheirCase();

    void savedKeyIgnoresWhatIsNoChange_data();
    void savedKeyIgnoresWhatIsNoChange();
    void textsMadeTogetherMatchTheirOwnWriters_data();
    void textsMadeTogetherMatchTheirOwnWriters();
    void parsedDocumentReadsAsItsText_data();
    void parsedDocumentReadsAsItsText();
    void textsWithKeptListTextsAreThePlainWritersThroughEdits();
    void printsOfTheRecordsAreThoseOfTheirText();
};

// Comparing bytes rather than parsed trees also catches a changed key order, indentation or number
// format. A deliberate change of the format therefore needs new stored samples.
void TestDocumentJson::writesTheStoredTextByteForByte() {
    const tarvelo::DocumentContent content = samples::sampleContent();
    QCOMPARE(tarvelo::documentToJsonString(content, true), samples::stored("document_with_results.json"));
    QCOMPARE(tarvelo::documentToJsonString(content, false), samples::stored("document_without_results.json"));
}

// Reads each stored document and writes it again from what was read, then looks at single members,
// because a member lost by both reader and writer would need a check against the sample itself.
void TestDocumentJson::readWriteGivesTheSameBytes() {
    for (const char *name : {"document_with_results.json", "document_without_results.json"}) {
        const std::string text = samples::stored(name);
        QVERIFY(!text.empty());
        const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(text);
        QCOMPARE(read.cases.size(), std::size_t(3));
        // Three things carry a read document over to a written one: the cases, the index of the
        // open case and the open case's records. Leaving out the records would write a default
        // project as the open case.
        tarvelo::DocumentContent again;
        again.cases = read.cases;
        again.openCaseIndex = read.currentCase;
        again.open = read.open;
        // Details are asked for in both passes. The document stored without results must still
        // come out unchanged, since its cases have no result to write.
        QCOMPARE(tarvelo::documentToJsonString(again, true), text);
    }
    // Every member of a result comes back.
    const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(samples::stored("document_with_results.json"));
    const tarvelo::AnalysisCase &first = read.cases[0];
    const tarvelo::AnalysisCase written = samples::sampleContent().cases[0];
    QCOMPARE(first.criticalFs, written.criticalFs);
    QCOMPARE(first.criticalFsMethod, written.criticalFsMethod);
    QCOMPARE(first.gleChoiceLine, written.gleChoiceLine);
    QCOMPARE(first.slidingMass, written.slidingMass);
    // An unset optional has to come back unset, not as zero, or a result would claim a depth
    // nobody computed.
    QVERIFY(!first.deepestSlice);
    QCOMPARE(first.surfaceEnds, written.surfaceEnds);
    QCOMPARE(first.warnings, written.warnings);
    QCOMPARE(first.fullLog, written.fullLog);
    QCOMPARE(first.computedAt, written.computedAt);
    QCOMPARE(first.computedBuild, written.computedBuild);
    QCOMPARE(first.resultRows.size(), std::size_t(1));
    // Column 2 is the F.S. column, and the tool tip belongs to the cell, so it is lost if only the
    // texts are restored.
    QCOMPARE(first.resultRows[0][2]->toolTip, QStringLiteral("Lowest of the grid"));
    QVERIFY(read.cases[1].fromFile);
    QVERIFY(!read.cases[1].checked);
}

// Separates two ways of saying there is nothing: the basic result keys stay, as null, empty text
// or an empty list, while the optional details leave out their keys altogether.
void TestDocumentJson::caseWithoutResultIsWrittenEmpty() {
    const std::string text = tarvelo::documentToJsonString(samples::sampleContent(), true);
    const json empty = caseObject(text, 2);
    QVERIFY(empty.at("critical_fs").is_null());
    for (const char *key : {"critical_fs_method", "inputs_print", "computed_at", "computed_build", "gle_choice_line"})
        QCOMPARE(empty.at(key).get<std::string>(), std::string());
    QCOMPARE(empty.at("from_file"), json(false));
    QCOMPARE(empty.at("result_rows"), json::array());
    for (const char *key : {"sliding_mass", "deepest_slice", "surface_ends", "warnings", "full_log"})
        QVERIFY2(!empty.contains(key), key);
    QVERIFY(caseObject(text, 0).contains("sliding_mass"));
    QVERIFY(!caseObject(text, 0).contains("deepest_slice")); // not set
    // Without details no case carries a result.
    const json bare = caseObject(tarvelo::documentToJsonString(samples::sampleContent(), false), 0);
    QVERIFY(bare.at("critical_fs").is_null());
    QVERIFY(!bare.contains("sliding_mass"));
}

// A result counts only when a numeric critical_fs comes with a print that is non-empty text. The
// print says which inputs the result belongs to, so without one the number cannot be matched to
// them.
void TestDocumentJson::resultTravelsOnlyWithItsPrint() {
    json document = projectWithRegions({});
    document["cases"] = {{{"name", "No print"},
                          {"critical_fs", 1.5},
                          {"critical_fs_method", "Bishop"},
                          {"inputs_print", ""},
                          {"computed_at", 7}, // not read without a result, so not refused
                          {"result_rows", {{{{"text", "x"}}}}}},
                         {{"name", "Null"}, {"critical_fs", nullptr}, {"inputs_print", "abc"}},
                         {{"name", "Print not text"}, {"critical_fs", 1.5}, {"inputs_print", 12}}};
    const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(document.dump());
    // The three cases fail in different ways: an empty print, a null F.S. and a print that is a
    // number. In each the case itself is kept, only without F.S., rows and time.
    for (const tarvelo::AnalysisCase &entry : read.cases) {
        QVERIFY(!entry.criticalFs);
        QVERIFY(entry.resultRows.empty());
        QVERIFY(entry.computedAt.isEmpty());
    }
    // The method name is read apart from the result and survives even when the number beside it is
    // dropped.
    QCOMPARE(read.cases[0].criticalFsMethod, QStringLiteral("Bishop"));
}

void TestDocumentJson::plainProjectIsOneCase_data() {
    QTest::addColumn<std::string>("text");
    QTest::newRow("no cases") << plainProject();
    json empty = projectWithRegions({});
    // An empty list has to act like no list at all; otherwise the project would open with no case
    // to show.
    empty["cases"] = json::array();
    QTest::newRow("an empty list of cases") << empty.dump();
}

void TestDocumentJson::plainProjectIsOneCase() {
    QFETCH(std::string, text);
    const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(text);
    QCOMPARE(read.cases.size(), std::size_t(1));
    QCOMPARE(read.cases[0].name, QStringLiteral("Case 1"));
    QVERIFY(read.cases[0].checked);
    // The state is the text as given, not a rewritten form. In the second row it even still holds
    // the empty list of cases.
    QCOMPARE(read.cases[0].state, text);
    QCOMPARE(read.currentCase, 0);
}

void TestDocumentJson::openCaseOutOfRangeOpensTheFirst() {
    // With two cases only 0 and 1 are valid. So -1 and 2 fall back to 0, while 1 shows that a
    // valid index is left alone.
    for (int current : {-1, 2, 1}) {
        json document = projectWithRegions({});
        document["cases"] = {{{"name", "A"}}, {{"name", "B"}}};
        document["current_case"] = current;
        const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(document.dump());
        QCOMPARE(read.currentCase, current == 1 ? 1 : 0);
        // A case without a state holds the whole document.
        QCOMPARE(read.cases[1].state, document.dump());
    }
}

void TestDocumentJson::repeatedNamesAreMadeUnique() {
    json document = projectWithRegions({});
    // The first cell of a result row holds the name of the case, so renaming the case has to reach
    // into its stored rows too.
    const json row = {{{"text", "A"}}, {{"text", "Bishop"}}, {{"text", "1.500"}, {"fs", 1.5}}};
    // The second case cannot become "A (2)", since the third already has that name, and so it
    // becomes "A (3)". Names that stand further down the list are reserved before any renaming
    // starts.
    document["cases"] = {{{"name", "A"}},
                         {{"name", "A"},
                          {"critical_fs", 1.5},
                          {"critical_fs_method", "Bishop"},
                          {"inputs_print", "p"},
                          {"result_rows", {row, {{{"text", "other"}}}}}},
                         {{"name", "A (2)"}}};
    const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(document.dump());
    QCOMPARE(read.cases[0].name, QStringLiteral("A"));
    QCOMPARE(read.cases[1].name, QStringLiteral("A (3)"));
    QCOMPARE(read.cases[2].name, QStringLiteral("A (2)"));
    QCOMPARE(read.cases[1].resultRows[0][0]->text, QStringLiteral("A (3)"));
    // Only a cell that repeats the old name is rewritten; a row that names something else keeps
    // its text.
    QCOMPARE(read.cases[1].resultRows[1][0]->text, QStringLiteral("other"));
    QCOMPARE(read.caseNamesMadeUnique, QStringList{QStringLiteral("\"A\" -> \"A (3)\"")});
}

// Each row gives the names as stored and as they should be read. The first holder of a name keeps
// it, and each repeat takes the lowest number from 2 up that no other case holds.
void TestDocumentJson::repeatedNamesTakeTheFirstFreeNumber_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    const auto list = [](std::initializer_list<const char *> items) {
        QStringList out;
        for (const char *item : items)
            out << QString::fromUtf8(item);
        return out;
    };
    // With nothing in the way the numbers simply run on: the second A gets 2 and the third gets 3.
    QTest::newRow("three of one name") << list({"A", "A", "A"}) << list({"A", "A (2)", "A (3)"});
    // A later case's name is taken too, even when that case is itself renamed afterwards.
    QTest::newRow("a later repeat holds its number")
        << list({"X", "X (2)", "X", "X (2)"}) << list({"X", "X (2)", "X (3)", "X (2) (2)"});
    // The third case skips 2, which the first holds, and gets 3. The last repeats "A (2)" as a
    // whole name, so the number is added to that and gives "A (2) (2)" instead of counting on from
    // A.
    QTest::newRow("numbered name first") << list({"A (2)", "A", "A", "A (2)"})
                                         << list({"A (2)", "A", "A (3)", "A (2) (2)"});
    // The second B skips 2 because of the third case and takes 3. The last B then finds both 2 and
    // 3 in use and takes 4.
    QTest::newRow("numbers skip what later cases hold")
        << list({"B", "B", "B (2)", "B (2)", "B"}) << list({"B", "B (3)", "B (2)", "B (2) (2)", "B (4)"});
    // Numbers given out during the pass count as taken: once the second C is "C (3)", the last one
    // has to go on to 4.
    QTest::newRow("a renamed case's name is taken by the next")
        << list({"C", "C", "C (2)", "C"}) << list({"C", "C (3)", "C (2)", "C (4)"});
    // An empty name is a name like others and gets " (2)" with its leading blank. Names are
    // compared with regard to case, so "a" and "A" do not clash.
    QTest::newRow("empty names and case") << list({"", "", "a", "A", "a"}) << list({"", " (2)", "a", "A", "a (2)"});
}

void TestDocumentJson::repeatedNamesTakeTheFirstFreeNumber() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    json document = projectWithRegions({});
    document["cases"] = json::array();
    for (const QString &name : names)
        document["cases"].push_back({{"name", name.toStdString()}});
    const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(document.dump());
    QStringList got;
    for (const tarvelo::AnalysisCase &entry : read.cases)
        got << entry.name;
    QCOMPARE(got, expected);
}

// A case without "state" holds a copy of the whole text, so many of them in a file multiply it.
void TestDocumentJson::casesBeyondWhatAFileMayHoldAreRefused() {
    // Repeats one entry count times, so the size of the document is set by the count alone.
    const auto withCases = [](std::size_t count, const json &entry) {
        json document = projectWithRegions({});
        document["cases"] = json::array();
        for (std::size_t k = 0; k < count; ++k)
            document["cases"].push_back(entry);
        return document.dump();
    };
    // Turns the outcome into text, so that acceptance and the exact refusal can be compared in one
    // way. Only ProjectFormatError is caught; another exception escapes and fails the test.
    const auto refusal = [](const std::string &text) {
        try {
            tarvelo::documentFromJsonString(text);
        } catch (const tarvelo::ProjectFormatError &error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("accepted");
    };
    // One name for all: the names are made unique in one pass.
    const tarvelo::DocumentRead most = tarvelo::documentFromJsonString(withCases(1000, json::object()));
    QCOMPARE(most.cases.size(), std::size_t(1000));
    // Entries without a name are read as "Case". The first keeps that, the second becomes "Case
    // (2)", and so the one at index 999 ends as "Case (1000)".
    QCOMPARE(most.cases[999].name, QStringLiteral("Case (1000)"));
    // One case past the limit; with the read of 1000 above it fixes the limit as inclusive.
    QCOMPARE(refusal(withCases(1001, json::object())),
             QStringLiteral("The project has 1001 cases; a project holds at most 1000."));
    // Large enough that 100 copies of the text pass the bound of the copies.
    json bulky = projectWithRegions({});
    // The notes make the text about 6 MB, so 100 cases without a state would need about 600 MB of
    // copies. The number of cases is well below 1000, which leaves the bound on copies as the only
    // ground for refusal.
    bulky["notes"] = std::string(6u * 1024 * 1024, 'x');
    bulky["cases"] = json::array();
    for (int k = 0; k < 100; ++k)
        bulky["cases"].push_back(json::object());
    QCOMPARE(refusal(bulky.dump()),
             QStringLiteral("The project's 100 cases without inputs of their own would each hold "
                            "a copy of its 6 MB text, more than a project may take."));
    // Two cases are left, with about 12 MB of copies. Accepting them shows that it is the product
    // of count and size that is refused, not a large text as such.
    bulky["cases"].erase(bulky["cases"].begin() + 2, bulky["cases"].end());
    QCOMPARE(refusal(bulky.dump()), QStringLiteral("accepted"));
}

void TestDocumentJson::stateMustBeAProject() {
    const auto refusal = [](const json &state) {
        json document = projectWithRegions({});
        // The first case is valid on purpose: the message then has to name the second, counted
        // from 1 as the user sees it.
        document["cases"] = {{{"name", "A"}, {"state", projectWithRegions({1})}}, {{"name", "B"}, {"state", state}}};
        try {
            tarvelo::documentFromJsonString(document.dump());
        } catch (const tarvelo::ProjectFormatError &error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("accepted");
    };
    QCOMPARE(refusal(json::array()), QStringLiteral("Case 2 has no valid state."));
    // An object gets as far as the project reader, whose own message is appended. An array is
    // turned away before that, with the shorter message above.
    QCOMPARE(refusal(json::object()),
             QStringLiteral("The inputs of case 2 are not a valid project: Not a slope_stability project file (missing "
                            "or unrecognized \"format\")."));
    json badRegion = projectWithRegions({1});
    // Text in place of the list gets past the format check and fails deeper in the reader, so the
    // message names both the case and the region.
    badRegion["geometry"]["regions"][0]["point_ids"] = "1,2";
    QCOMPARE(refusal(badRegion),
             QStringLiteral("The inputs of case 2 are not a valid project: Region 1 has no valid list of point ids."));
    QCOMPARE(refusal(projectWithRegions({2})), QStringLiteral("accepted"));
}

void TestDocumentJson::detailsOfTheWrongShapeAreSkipped() {
    json document = projectWithRegions({});
    // Mixes good and bad details in one result: the sliding mass is text and one warning is a
    // number, while the deepest slice is valid. A bad detail must not take its neighbours or the
    // document with it.
    const json result = {
        {"name", "A"},           {"critical_fs", 1.2},   {"critical_fs_method", "Bishop"}, {"inputs_print", "p"},
        {"sliding_mass", "big"}, {"deepest_slice", 2.5}, {"warnings", {"one", 2, "three"}}};
    json three = result;
    // Surface ends need exactly four numbers. This list is one short, and the next has four
    // entries of which one is text; both must read as not set instead of being filled in part.
    three["surface_ends"] = {1, 2, 3};
    json withText = result;
    withText["surface_ends"] = {1, 2, "3", 4};
    document["cases"] = {three, withText};
    const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(document.dump());
    for (const tarvelo::AnalysisCase &entry : read.cases) {
        QVERIFY(!entry.surfaceEnds);
        QVERIFY(!entry.slidingMass);
        QCOMPARE(entry.deepestSlice, std::optional<double>(2.5));
        // The number among the warnings is left out and the texts around it close up in their old
        // order.
        QCOMPARE(entry.warnings, (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    }
}

void TestDocumentJson::writerAlignsEveryStateWithTheScreen() {
    tarvelo::DocumentContent content;
    content.open = samples::sampleState(); // material 7 coloured #a0b0c0, material 9 without; axis at (5, -1)
    // The stored case differs from the screen in colours, view settings, pore pressure and
    // regions, so the result shows for each which side wins.
    json other = projectWithRegions({4});
    other["materials"] = {
        {{"id", 7}, {"color", "#000000"}}, {{"id", 9}, {"color", "#111111"}}, {{"id", 12}, {"color", "#222222"}}};
    other["ui_prefs"] = {{"axis_position", {{"x", 0}, {"y", 0}}}, {"view_groups_17", 5}, {"slip_limit_left", 3.0}};
    other["pore_pressure"] = {{"mode", 2}};
    tarvelo::AnalysisCase open;
    open.name = QStringLiteral("Open");
    open.state = tarvelo::projectToJsonString(content.open);
    tarvelo::AnalysisCase stored;
    stored.name = QStringLiteral("Stored");
    stored.state = other.dump();
    content.cases = {open, stored};
    const json state = caseObject(tarvelo::documentToJsonString(content, true), 1).at("state");
    // Material 7 takes the colour on screen. Material 9 has none there and 12 does not exist
    // there, so both keep the colours the case stored.
    QCOMPARE(state.at("materials")[0].at("color"), json("#a0b0c0"));
    QCOMPARE(state.at("materials")[1].at("color"), json("#111111"));
    QCOMPARE(state.at("materials")[2].at("color"), json("#222222"));
    const json screen = json::parse(tarvelo::projectToJsonString(content.open));
    const json &prefs = state.at("ui_prefs");
    QCOMPARE(prefs.at("axis_position"), json({{"x", 5.0}, {"y", -1.0}}));
    QCOMPARE(prefs.at("view_groups_17"), screen.at("ui_prefs").at("view_groups_17"));
    QCOMPARE(prefs.at("slip_limit_left"), json(3.0)); // the case's own
    // A limit the case does not have is not added by the alignment.
    QVERIFY(!prefs.contains("slip_limit_right"));
    QCOMPARE(state.at("pore_pressure"), other.at("pore_pressure"));
    QCOMPARE(state.at("geometry"), other.at("geometry")); // shapes align only when the case is used

    // A stored state that is no project is never written as one.
    content.cases[1].state = "[1]";
    // "[1]" is valid JSON, so parsing alone would let it through. The write has to throw, or it
    // would produce a document that the reader then refuses.
    QVERIFY_THROWS_EXCEPTION(tarvelo::ProjectFormatError, tarvelo::documentToJsonString(content, true));
}

// Columns of the table: the stored cell, the position it is read at, and the text and data
// expected. Position 2 is the F.S. column, where texts are interpreted; elsewhere they are left
// alone.
void TestDocumentJson::resultCellsReadBack_data() {
    QTest::addColumn<std::string>("cell");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("data");
    // A numeric text is written anew from the stored number to four decimals, so "1.2" becomes
    // "1.2346", while the data keeps the full 1.23456789 for later use.
    QTest::newRow("an F.S. shown with fewer decimals")
        << std::string(R"({"text": "1.2", "fs": 1.23456789})") << 2 << "1.2346" << QVariant(1.23456789);
    // The text decides here: it is no number, so the cell reads as a refusal and the 1.5 beside it
    // is not used as a result.
    QTest::newRow("a number beside a refusal")
        << std::string(R"({"text": "refused", "fs": 1.5})") << 2 << "refused" << QVariant(QStringLiteral("refused"));
    QTest::newRow("circular only") << std::string(R"({"text": "circular only", "fs": 1.5})") << 2 << "circular only"
                                   << QVariant(QStringLiteral("notapplicable"));
    QTest::newRow("an empty text") << std::string(R"({"text": "", "fs": 2})") << 2 << "2.0000" << QVariant(2.0);
    // The older wording is replaced only in the F.S. column. The next row holds the same text one
    // column further and must come back untouched.
    QTest::newRow("an old no-root text in the F.S. column")
        << std::string(R"({"text": "No Bracket"})") << 2 << "No convergence" << QVariant();
    QTest::newRow("the same text elsewhere")
        << std::string(R"({"text": "No Bracket"})") << 3 << "No Bracket" << QVariant();
    // The mark settles the data before the number is looked at, and the text stays "1.5" instead
    // of becoming "1.5000".
    QTest::newRow("a mark wins over a number") << std::string(R"({"text": "1.5", "mark": "refused", "fs": 1.5})") << 2
                                               << "1.5" << QVariant(QStringLiteral("refused"));
    // "1,500" does not parse as a number, so the cell is treated like other texts that are none,
    // although fs holds 1500.
    QTest::newRow("a group separator is no number")
        << std::string(R"({"text": "1,500", "fs": 1500})") << 2 << "1,500" << QVariant(QStringLiteral("refused"));
}

void TestDocumentJson::resultCellsReadBack() {
    QFETCH(std::string, cell);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QVariant, data);
    json row = json::array();
    // Nulls before the cell push it to the wanted column, as the meaning of a cell depends on its
    // position.
    for (int k = 0; k < column; ++k)
        row.push_back(nullptr);
    row.push_back(json::parse(cell));
    const std::vector<tarvelo::ResultRow> rows = tarvelo::resultRowsFromJson(json::array({row}), 4);
    const tarvelo::ResultItem *item = rows.at(0).at(std::size_t(column)).get();
    QVERIFY(item);
    QCOMPARE(item->text, text);
    QCOMPARE(item->data, data);
}

void TestDocumentJson::resultRowsKeepPositions() {
    const json stored =
        json::parse(R"([[null, 5, {"text": "A", "tip": "t", "fg": "#0a0b0c"}], "not a row", [], [{"text": "B"}]])");
    // Of the four stored entries the text "not a row" is dropped, which leaves three. The empty
    // list stays as an empty row, since it is a row of the right shape.
    const std::vector<tarvelo::ResultRow> rows = tarvelo::resultRowsFromJson(stored, 3);
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows[0].size(), std::size_t(3));
    // Null and the number 5 both become empty cells rather than being skipped, or "A" would slide
    // from column 2 to column 0.
    QVERIFY(!rows[0][0] && !rows[0][1]);
    QCOMPARE(rows[0][2]->toolTip, QStringLiteral("t"));
    QCOMPARE(rows[0][2]->foreground, QColor(QStringLiteral("#0a0b0c")));
    QVERIFY(rows[1].empty());
    // Written back: null for the empty cells, and only the members a cell has.
    const json written = tarvelo::resultRowsToJson(rows);
    QCOMPARE(written,
             json::parse(R"([[null, null, {"text": "A", "tip": "t", "fg": "#0a0b0c"}], [], [{"text": "B"}]])"));
    // The lookup accepts a null item, because empty cells are held as null pointers, and gives
    // nothing for a cell that carries no number.
    QVERIFY(!tarvelo::fsNumberOf(nullptr));
    QVERIFY(!tarvelo::fsNumberOf(rows[2][0].get()));
}

void TestDocumentJson::mergeTakesSharedPartsAndKeepsSoilValues() {
    // The case has two regions with c 1 and 2, the screen three with 10, 20 and 30, so each merged
    // value shows which side it came from. The second region then loses its c to test a gap.
    json caseState = projectWithRegions({1, 2});
    caseState["geometry"]["regions"][0]["material_id"] = 7;
    caseState["geometry"]["regions"][1].erase("c");
    caseState["geometry"]["regions"][0]["label_offset"] = {9, 9};
    caseState["background"] = {{"path", "old.png"}};
    caseState["materials"] = json::array();
    json screen = projectWithRegions({10, 20, 30});
    screen["geometry"]["points"] = {{{"id", 1}, {"x", 0}, {"y", 0}}};
    screen["geometry"]["regions"][0]["point_ids"] = {3, 2, 1};
    // The ids differ while the positions agree. Region 0 still keeps the case's c of 1, so regions
    // are paired by position, not by id.
    screen["geometry"]["regions"][0]["id"] = 11;
    screen["materials"] = {{{"id", 7}, {"name", "Clay"}}};
    screen["project_settings"] = {{"gamma_w", 9.81}};
    screen["report_contents"] = {{"title", "T"}};

    const json merged = json::parse(tarvelo::mergeSharedIntoCaseState(caseState.dump(), screen.dump()));
    const json &regions = merged.at("geometry").at("regions");
    QCOMPARE(regions.size(), std::size_t(3));
    // Each region keeps its own soil values; its id, outline and label follow the screen.
    QCOMPARE(regions[0].at("c"), json(1.0));
    QCOMPARE(regions[0].at("material_id"), json(7));
    QCOMPARE(regions[0].at("id"), json(11));
    QCOMPARE(regions[0].at("point_ids"), json({3, 2, 1}));
    // The screen's region has no label offset, so the case's {9, 9} must go. Layout is replaced as
    // a whole, not merged key by key.
    QVERIFY(!regions[0].contains("label_offset"));
    // A soil value the case does not store is filled from the screen's region at the same
    // position, here 20.
    QCOMPARE(regions[1].at("c"), json(20.0));                     // the case had none
    QCOMPARE(regions[2], screen.at("geometry").at("regions")[2]); // added on screen
    QCOMPARE(merged.at("geometry").at("points"), screen.at("geometry").at("points"));
    for (const char *key : {"materials", "project_settings", "report_contents"})
        QCOMPARE(merged.at(key), screen.at(key));
    QVERIFY(!merged.contains("background")); // removed on screen

    // A case never gains a background the screen lacks, and takes the screen's.
    screen["background"] = {{"path", "new.png"}};
    // Uses a case state without a background, to show that the key is also added when only the
    // screen has it.
    QCOMPARE(
        json::parse(tarvelo::mergeSharedIntoCaseState(projectWithRegions({}).dump(), screen.dump())).at("background"),
        screen.at("background"));
}

void TestDocumentJson::mergeLeavesPerCaseKeys() {
    json caseState = projectWithRegions({1});
    // These sections belong to each case alone and must pass through the merge unchanged,
    // including the empty list of arrows, which is a value and not a gap to fill.
    const json own = {{"text_annotations", {{{"x", 1}, {"y", 2}, {"text", "a"}}}},
                      {"arrow_annotations", json::array()},
                      {"pore_pressure", {{"mode", 2}, {"ru", 0.3}}},
                      {"water_table_points", {{0, 1}}},
                      {"live_loads", {{{"x1", 0}}}},
                      {"seismic", {{"kh", 0.1}}},
                      {"reinforcements", json::array({1})},
                      {"tension_crack", {{"enabled", true}}},
                      {"slip_surface", {{"shape", "polyline"}}},
                      {"search", {{"method", 1}}},
                      {"trial_circle", {{"xc", 1}}}};
    caseState.update(own);
    caseState["ui_prefs"] = {{"slip_limits_enabled", true}, {"slip_limit_left", 1.0},   {"slip_limit_right", 2.0},
                             {"min_sliding_area", 3.0},     {"min_sliding_depth", 4.0}, {"warn_exit_angle", false},
                             {"snap_enabled", false}};
    json screen = projectWithRegions({5});
    // Puts a text in place of each section, so a single one taken from the screen would show at
    // once.
    for (const auto &[key, value] : own.items())
        screen[key] = "the screen's";
    screen["ui_prefs"] = {{"slip_limits_enabled", false}, {"min_sliding_area", 0.0}, {"snap_enabled", true}};
    const json merged = json::parse(tarvelo::mergeSharedIntoCaseState(caseState.dump(), screen.dump()));
    for (const auto &[key, value] : own.items())
        QCOMPARE(merged.at(key), value);
    // Within ui_prefs the two kinds are mixed: the slip limits, the minimum area and depth and the
    // exit angle warning stay with the case, while snapping follows the screen. Replacing or
    // keeping the whole object would be wrong either way.
    json expectedPrefs = caseState.at("ui_prefs");
    expectedPrefs["snap_enabled"] = true;
    QCOMPARE(merged.at("ui_prefs"), expectedPrefs);
}

void TestDocumentJson::mergeOfAStateWithItselfIsTheSame() {
    const std::string state = samples::stored("project.json");
    // Compares trees, not texts, because the merge is free to write its result in another layout
    // than the stored file.
    QCOMPARE(json::parse(tarvelo::mergeSharedIntoCaseState(state, state)), json::parse(state));
    // The merged state comes out on one line, whatever the layout of its input.
    QVERIFY(tarvelo::mergeSharedIntoCaseState(state, state).find('\n') == std::string::npos);
}

// Says for each edit of the second case whether it gives that case a section of its own. Only
// points and outlines count; soil values, order of points and rounding do not.
void TestDocumentJson::casesWithOwnSectionAreFound_data() {
    QTest::addColumn<std::string>("edit"); // what the second case's state does differently
    QTest::addColumn<bool>("own");
    QTest::newRow("same section") << std::string() << false;
    QTest::newRow("a point moved") << std::string("move") << true;
    QTest::newRow("a point moved by rounding") << std::string("round") << false;
    QTest::newRow("points in another order") << std::string("reorder") << false;
    QTest::newRow("a point more") << std::string("add") << true;
    QTest::newRow("another outline") << std::string("outline") << true;
    // The closed outline 1, 2, 3, 1 names its first point again at the end and encloses the same
    // region as 1, 2, 3, so it is no difference.
    QTest::newRow("the outline closed") << std::string("closed") << false;
    QTest::newRow("a region less") << std::string("drop") << true;
    QTest::newRow("other soil values") << std::string("soil") << false;
    // A case without geometry has nothing to compare and is left out of the list instead of being
    // reported or throwing.
    QTest::newRow("no geometry") << std::string("broken") << false;
    // Equal as JSON numbers, but an outline id that is no integer names no point.
    QTest::newRow("an outline id written as a fraction") << std::string("fraction") << true;
}

void TestDocumentJson::casesWithOwnSectionAreFound() {
    QFETCH(std::string, edit);
    QFETCH(bool, own);
    json screen = projectWithRegions({10, 20});
    screen["geometry"]["points"] = {
        {{"id", 1}, {"x", 0.0}, {"y", 0.0}}, {{"id", 2}, {"x", 10.0}, {"y", 0.0}}, {{"id", 3}, {"x", 0.0}, {"y", 5.0}}};
    json other = screen;
    // Both references point into other, so an edit through them changes the second case only.
    // Erasing the geometry ends their life, and neither is used after that.
    json &points = other["geometry"]["points"];
    json &regions = other["geometry"]["regions"];
    if (edit == "move")
        points[2]["y"] = 8.0;
    else if (edit == "round")
        points[1]["x"] = 10.0 + 1e-12;
    else if (edit == "reorder")
        std::swap(points[0], points[2]);
    else if (edit == "add")
        points.push_back({{"id", 4}, {"x", 3.0}, {"y", 3.0}});
    else if (edit == "outline")
        regions[1]["point_ids"] = {1, 3, 2};
    else if (edit == "closed")
        regions[1]["point_ids"] = {1, 2, 3, 1};
    else if (edit == "drop")
        regions.erase(1);
    else if (edit == "soil")
        regions[0]["c"] = 99.0;
    else if (edit == "broken")
        other.erase("geometry");
    else if (edit == "fraction")
        regions[1]["point_ids"][0] = 1.0;
    // The top level is the section of the open case, and Case 1 stores the same one. A difference
    // can therefore come only from the edited Case 2.
    json document = screen;
    document["cases"] = {{{"name", "Case 1"}, {"state", screen}}, {{"name", "Case 2"}, {"state", other}}};
    document["current_case"] = 0;
    // The overload for a parsed document gives indices from 0, so Case 2 appears as 1. The
    // overload for text gives names instead, and names the open case only when there is something
    // to report.
    QCOMPARE(tarvelo::casesWithOwnSection(document), own ? std::vector<int>{1} : std::vector<int>{});
    const tarvelo::CasesWithOwnSection named = tarvelo::casesWithOwnSection(document.dump());
    QCOMPARE(named.names, own ? QStringList{QStringLiteral("Case 2")} : QStringList{});
    QCOMPARE(named.openCase, own ? QStringLiteral("Case 1") : QString());
}

void TestDocumentJson::valuesBroughtIntoRangeNameTheirCase() {
    // The top level and both cases carry gamma_w 62.4, as it is a shared value; ru, the slices and
    // the seismic factor differ between the cases.
    json screen = projectWithRegions({10});
    screen["project_settings"]["gamma_w"] = 62.4;
    screen["pore_pressure"]["ru"] = 1.5;
    json other = screen;
    other["pore_pressure"]["ru"] = 0.5;
    other["trial_circle"]["n_slices"] = 2;
    other["seismic"] = {{"kh", 0.12345}, {"kv", 0.0}};
    json document = screen;
    document["cases"] = {{{"name", "Dry"}, {"state", screen}}, {{"name", "Quake"}, {"state", other}}};
    document["current_case"] = 0;
    const tarvelo::DocumentRead read = tarvelo::documentFromJsonString(document.dump());
    // The shared value once, from the top; each case's own after its name.
    QCOMPARE(read.notes.sharedValuesChanged, QStringList{QStringLiteral("unit weight of water 62.4 -> 20")});
    // Dry has only ru beyond its range. Quake has ru 0.5, which is allowed and gives no note, but
    // its kh is rounded to 0.123 and its 2 slices are raised to 4.
    QCOMPARE(read.notes.caseValuesChanged,
             (QStringList{QStringLiteral("Dry: ru 1.5 -> 1"), QStringLiteral("Quake: kh 0.12345 -> 0.123"),
                          QStringLiteral("Quake: number of slices 2 -> 4")}));
    // The notes are not just advice: the records of the open case already hold the corrected
    // numbers.
    QCOMPARE(read.open.settings.gammaW, 20.0);
    QCOMPARE(read.open.water.ru, 1.0);

    // A plain project: its values without a case name; values within range note nothing.
    QCOMPARE(tarvelo::documentFromJsonString(screen.dump()).notes.caseValuesChanged,
             QStringList{QStringLiteral("ru 1.5 -> 1")});
    QVERIFY(tarvelo::documentFromJsonString(plainProject()).notes.caseValuesChanged.isEmpty());
}

// Each row sets one value in the document and says whether that makes it a changed project.
// Results, ticks, the choice of case and pure display settings do not count; names and inputs do.
void TestDocumentJson::savedKeyIgnoresWhatIsNoChange_data() {
    QTest::addColumn<std::string>("path"); // a JSON pointer into the document
    QTest::addColumn<std::string>("value");
    QTest::addColumn<bool>("counts");
    QTest::newRow("open case") << std::string("/current_case") << std::string("0") << false;
    QTest::newRow("tick") << std::string("/cases/0/checked") << std::string("false") << false;
    QTest::newRow("stored F.S.") << std::string("/cases/0/critical_fs") << std::string("2.5") << false;
    QTest::newRow("stored rows") << std::string("/cases/0/result_rows") << std::string("[]") << false;
    QTest::newRow("stored print") << std::string("/cases/1/inputs_print") << std::string("\"x\"") << false;
    QTest::newRow("case name") << std::string("/cases/0/name") << std::string("\"Other\"") << true;
    QTest::newRow("an input of a stored case")
        << std::string("/cases/2/state/geometry/regions/0/c") << std::string("4") << true;
    QTest::newRow("view groups") << std::string("/ui_prefs/view_groups_17") << std::string("1") << false;
    QTest::newRow("view groups of a case")
        << std::string("/cases/2/state/ui_prefs/view_groups") << std::string("1") << false;
    QTest::newRow("search area shown") << std::string("/ui_prefs/search_area_shown") << std::string("true") << false;
    QTest::newRow("snapping") << std::string("/ui_prefs/snap_enabled") << std::string("true") << true;
    // A grid search does not use the circle's position, so moving it is no edit. The number of
    // slices does count in the same document, as the row for it shows.
    QTest::newRow("circle moved, grid search") << std::string("/trial_circle/xc") << std::string("12") << false;
    QTest::newRow("circle hidden in a case")
        << std::string("/cases/2/state/trial_circle/shown") << std::string("false") << false;
    QTest::newRow("slices of the circle") << std::string("/trial_circle/n_slices") << std::string("40") << true;
    QTest::newRow("circle moved, one circle searched")
        << std::string("/search") << std::string(R"({"method": 3})") << true;
}

void TestDocumentJson::savedKeyIgnoresWhatIsNoChange() {
    QFETCH(std::string, path);
    QFETCH(std::string, value);
    QFETCH(bool, counts);
    json document = json::parse(tarvelo::documentToJsonString(samples::sampleContent(), true));
    // Writes the same circle at the top and into the third case, so the rows that touch it change
    // a value that exists instead of adding a key.
    document["trial_circle"] = {{"xc", 1}, {"yc", 2}, {"r", 3}, {"shown", true}, {"n_slices", 30}};
    document["cases"][2]["state"]["trial_circle"] = document["trial_circle"];
    document["ui_prefs"]["snap_enabled"] = false;
    // The row's value is set in a copy, so the two documents differ in that one place. Writing
    // through a pointer also creates a key that was not there.
    json changed = document;
    changed[json::json_pointer(path)] = json::parse(value);
    // The search is put into both documents, so that it is no difference itself. What remains is
    // the circle's centre, moved from 1 to 12, which this search makes an input.
    if (path == "/search") // with the one-circle search, moving the circle is an edit
        document["search"] = changed["search"], changed["trial_circle"]["xc"] = 12;
    QCOMPARE(tarvelo::savedContentKey(changed.dump()) != tarvelo::savedContentKey(document.dump()), counts);
    // Cut from the tree (as a save does from the tree it writes), the key is that of the tree's text.
    QCOMPARE(tarvelo::savedContentKeyOf(changed), tarvelo::savedContentKey(changed.dump()));
    // Only the keys present are taken out.
    const std::string bare = R"({"format":"slope_stability_project","geometry":{"points":[]}})";
    // A text with none of the ignored keys has to come out byte for byte, without empty sections
    // being added on the way.
    QCOMPARE(tarvelo::savedContentKey(bare), bare);
}

void TestDocumentJson::textsMadeTogetherMatchTheirOwnWriters_data() {
    QTest::addColumn<int>("openCase");
    QTest::addColumn<bool>("withDetails");
    // One open case that has a result and one that has none, each written with and without
    // results, gives four rows.
    for (int open : {0, 2}) {
        for (bool details : {true, false})
            QTest::addRow("case %d open, %s", open, details ? "with results" : "without") << open << details;
    }
}

// The key and the open case's state cut from the document's own tree are what the reference
// writers make of the written text.
void TestDocumentJson::textsMadeTogetherMatchTheirOwnWriters() {
    QFETCH(int, openCase);
    QFETCH(bool, withDetails);
    tarvelo::DocumentContent content = samples::sampleContent();
    content.openCaseIndex = openCase;
    content.open.settings.gammaW = 9.80665; // a number that is not short in binary
    // The last two flags ask for the key and the open state beside the document, so that one pass
    // makes the three texts. Each is then held against the writer that makes it alone.
    const tarvelo::DocumentTexts texts = tarvelo::documentToJsonTexts(content, withDetails, true, true);
    QCOMPARE(texts.document, tarvelo::documentToJsonString(content, withDetails));
    QCOMPARE(texts.key, tarvelo::savedContentKey(texts.document));
    QCOMPARE(texts.openState, tarvelo::projectToJsonString(content.open));
    // Leaving out the extra texts must not alter the document, and their strings stay empty rather
    // than holding something partial.
    const tarvelo::DocumentTexts bare = tarvelo::documentToJsonTexts(content, withDetails, false, false);
    QCOMPARE(bare.document, texts.document);
    QVERIFY(bare.key.empty() && bare.openState.empty());
}

// The texts written with the long lists' texts kept from the writes before (the document's, and the open records'
// project text) are those of the plain writer, write after write: over surveyed ground to the millimetre, and through
// edits of single points, numbers that are written in a form of their own (-0, no number, exponents), points taken
// away and added, user texts that spell what the writer puts where the lists go, and edits of the water table and of
// the regions' outlines, regions added and taken away. Written over the texts of the write before (longer or shorter),
// they are the same texts, and a string that holds enough memory for its text keeps it.
void TestDocumentJson::textsWithKeptListTextsAreThePlainWritersThroughEdits() {
    tarvelo::DocumentContent content = samples::sampleContent();
    // A fixed seed gives the same ground in each run, so a failure can be repeated. It must not be
    // zero, because shifts and exclusive ors of zero stay zero.
    std::uint32_t seed = 20261216u;
    // Scales 32 random bits by 2 to the power of 32, which gives a number from 0 up to but not
    // including 1.
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return double(seed) / 4294967296.0;
    };
    // 400 points run from x 80.0 down to 0.2 in steps of 0.2, with heights within 0.05 of 15,
    // rounded to three decimals. Many points with short numbers make the list long enough for
    // keeping its text to matter.
    content.open.points.clear();
    for (int k = 0; k < 400; ++k)
        content.open.points.push_back({k + 1, std::round(80000.0 - 200.0 * k) / 1000.0,
                                       std::round((15.0 + (2.0 * next() - 1.0) * 0.05) * 1000.0) / 1000.0});
    // Each way of writing has a cache of its own, so each one sees an unbroken series of writes
    // and none is helped by what another has stored.
    tarvelo::DocumentTextCache cache;
    tarvelo::DocumentTextCache overCache;
    tarvelo::DocumentTextCache projectCache;
    tarvelo::DocumentTexts over;
    int keptMemory = 0;
    // Called after each edit with a label for failures. It writes the open project, then the
    // document for two open cases with and without results, each time against a writer that keeps
    // nothing. The caches therefore also meet changes of the open case and of the details between
    // edits.
    const auto writesAsPlain = [&](const char *what) {
        QVERIFY2(tarvelo::projectToJsonString(content.open, QString(), projectCache) ==
                     tarvelo::projectToJsonString(content.open),
                 what);
        for (const int open : {0, 2}) {
            content.openCaseIndex = open;
            for (const bool details : {true, false}) {
                const tarvelo::DocumentTexts plain = tarvelo::documentToJsonTexts(content, details, true, true);
                const tarvelo::DocumentTexts kept = tarvelo::documentToJsonTexts(content, details, true, true, cache);
                const QByteArray where = QByteArray(what) + " (case " + QByteArray::number(open) + " open)";
                QVERIFY2(kept.document == plain.document, where.constData());
                QVERIFY2(kept.key == plain.key, where.constData());
                QVERIFY2(kept.openState == plain.openState, where.constData());
                // The strings of over hold the last write's texts.
                const std::size_t stateRoom = over.openState.capacity();
                // Capacity and address have to be taken before the next write, since afterwards
                // they say nothing about the memory held earlier.
                const std::size_t keyRoom = over.key.capacity();
                const char *state = over.openState.data();
                const char *key = over.key.data();
                tarvelo::documentToJsonTexts(content, details, true, true, overCache, over);
                QVERIFY2(over.document == plain.document, where.constData());
                QVERIFY2(over.key == plain.key, where.constData());
                QVERIFY2(over.openState == plain.openState, where.constData());
                // The address is compared only if the old capacity was enough for the new text. A
                // longer text may move to new memory, and that is not counted.
                if (stateRoom >= over.openState.size()) {
                    QVERIFY2(over.openState.data() == state, where.constData());
                    ++keptMemory;
                }
                if (keyRoom >= over.key.size()) {
                    QVERIFY2(over.key.data() == key, where.constData());
                    ++keptMemory;
                }
            }
        }
    };
    writesAsPlain("survey ground");
    // The height is saved and put back as it was, because adding 0.001 and taking it off again
    // might not restore the same bits and so not the same text.
    const double y = content.open.points[200].y;
    content.open.points[200].y = y + 0.001;
    writesAsPlain("a point moved");
    content.open.points[200].y = y;
    writesAsPlain("the point moved back");
    // -0.0 equals 0.0 in a plain comparison, and a value that is no number differs even from
    // itself. A check for changes that relied on == would miss the first and never settle on the
    // second.
    content.open.points[3].x = -0.0;
    content.open.points[4].y = std::numeric_limits<double>::quiet_NaN();
    content.open.points[5].x = 1.5e-300;
    content.open.points[6].y = 123456789.0625;
    writesAsPlain("numbers of forms of their own");
    // Edits that lengthen and shorten a point's texts move the texts after it: at the ends, in the middle, several
    // at once, and more than are patched one by one.
    content.open.points.front().y = 1.0;
    content.open.points.back().x = 1234.56789;
    writesAsPlain("the first and last points written shorter and longer");
    // Two adjacent pairs and the last point but one. Even indices gain 0.25 and odd ones 1e-7,
    // which lengthens a text of three decimals, so the texts behind each have to shift by
    // differing amounts.
    for (const int k : {10, 11, 150, 151, 398})
        content.open.points[std::size_t(k)].y += k % 2 == 0 ? 0.25 : 1e-7;
    writesAsPlain("several points, side by side");
    // Indices 20 to 295 in steps of 5, 56 points in all, with whole numbers that are mostly
    // shorter than what they replace.
    for (std::size_t k = 20; k < 300; k += 5)
        content.open.points[k].x = double(k);
    writesAsPlain("many points");
    // The cache first sees an edit in a write that leaves out one of the texts, and then the state
    // from before the edit. What it holds for different texts may now come from different writes,
    // and none of it may leak into the next.
    const tarvelo::DocumentContent before = content;
    content.open.points[30].y = -0.5;
    tarvelo::documentToJsonTexts(content, true, false, true, cache);
    content = before;
    writesAsPlain("an edit written without the open state, then another state");
    content.open.points[7].id = -42;
    writesAsPlain("a point renumbered");
    content.open.points.resize(120);
    writesAsPlain("points taken away");
    content.open.points.push_back({500, 1.0, 2.0});
    writesAsPlain("a point added");
    // The quotes and backslashes are escaped when written, so the held value turns up both bare
    // and inside escapes. Splitting the text at the wrong place would put a list into a user's
    // note.
    content.open.textAnnotations.push_back({1.0, 2.0, QStringLiteral("<discarded> \"<discarded>\" \\<discarded>")});
    content.open.materials.front().name = QStringLiteral("<discarded>");
    // A case with no stored state takes the open records' text instead, because an empty text
    // cannot be parsed.
    json other = json::parse(content.cases[1].state.empty() ? tarvelo::projectToJsonString(content.open)
                                                            : content.cases[1].state);
    other["text_annotations"] = json::array({{{"x", 0.0}, {"y", 0.0}, {"text", "<discarded>"}}});
    // Written with an indent of 2, so the stored state is not in the same layout as a freshly
    // written one.
    content.cases[1].state = other.dump(2);
    writesAsPlain("texts that spell the held value");
    // The other lists held out: the regions' outlines and the water table, edited as the points are.
    QVERIFY(!content.open.regions.empty());
    content.open.water.waterTablePoints = {{0.0, 16.0}, {40.0, 14.5}, {80.0, 12.0}};
    writesAsPlain("a water table");
    content.open.water.waterTablePoints[1].second = -0.0;
    writesAsPlain("a water table point at -0");
    // From -0.0 to 0.0 the value compares as equal but is written differently, so the kept text
    // must be renewed all the same.
    content.open.water.waterTablePoints[1].second = 0.0;
    writesAsPlain("the same point at 0");
    content.open.water.waterTablePoints[2].first = std::numeric_limits<double>::quiet_NaN();
    writesAsPlain("a water table point that is no number");
    content.open.water.waterTablePoints.clear();
    writesAsPlain("no water table");
    // 500 is the id of the point added earlier. The outline grows by one entry while the number of
    // regions stays, so only an inner list changes its length.
    content.open.regions.front().point_ids.push_back(500);
    writesAsPlain("a region's outline lengthened");
    content.open.regions.front().point_ids.front() = -7;
    writesAsPlain("a region's outline renumbered");
    content.open.regions.push_back(samples::region(99, {1, 2, 3}, 18.0, 5.0, 30.0));
    writesAsPlain("a region added");
    // Taking away the first region moves each later one down by one, so a text kept by position no
    // longer fits its region.
    content.open.regions.erase(content.open.regions.begin());
    writesAsPlain("the first region taken away");
    content.open.regions.back().point_ids.clear();
    writesAsPlain("a region without an outline");
    // Emptying the list and then adding a single point covers the separators at both ends: no
    // entry needs none, and one entry must not bring a comma.
    content.open.points.clear();
    writesAsPlain("no points");
    content.open.points.push_back({1, 0.0, 0.0});
    writesAsPlain("one point");
    content.open.regions.clear();
    writesAsPlain("no regions");
    // Guards against the memory checks never having run, as their conditions could be false each
    // time. 25 calls with four writes and two strings each allow at most 200, so more than 50
    // means that reuse is common.
    QVERIFY(keptMemory > 50);
}

// The inputs prints taken from the records, with the long lists' texts kept from the writes before, are those of the
// records' text read back, edit after edit: through every member whose print depends on a mode (the water table, ru,
// the block search's axis, a polyline surface, the trial circle searched) and lists edited, emptied and numbered in
// forms of their own.
void TestDocumentJson::printsOfTheRecordsAreThoseOfTheirText() {
    using tarvelo::PorePressureMode;
    using tarvelo::SearchSettings;
    // The label names the step in a failure, and the function changes the records in place.
    struct Edit {
        const char *what;
        std::function<void(tarvelo::ProjectState &)> apply;
    };
    // The steps build on each other: each starts from the state the last one left. Order matters,
    // for the water table goes back on before the later edits, and the lists are emptied last
    // because earlier steps index into them.
    const std::vector<Edit> edits = {
        {"as sampled", [](tarvelo::ProjectState &) {}},
        {"a point moved", [](tarvelo::ProjectState &s) { s.points[1].y += 0.001; }},
        {"a water table point moved", [](tarvelo::ProjectState &s) { s.water.waterTablePoints[1].second = -0.0; }},
        {"ru, the water table kept", [](tarvelo::ProjectState &s) { s.water.mode = PorePressureMode::Ru; }},
        {"dry", [](tarvelo::ProjectState &s) { s.water.mode = PorePressureMode::Dry; }},
        {"the water table again", [](tarvelo::ProjectState &s) { s.water.mode = PorePressureMode::WaterTable; }},
        {"the block search", [](tarvelo::ProjectState &s) { s.analysis.search.method = SearchSettings::BlockSearch; }},
        {"its axis moved", [](tarvelo::ProjectState &s) { s.analysis.slipSurface.axisX = 17.25; }},
        {"a polyline surface",
         [](tarvelo::ProjectState &s) { s.analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline; }},
        {"the trial circle searched",
         [](tarvelo::ProjectState &s) { s.analysis.search.method = SearchSettings::SpecifiedCircle; }},
        {"a region's outline edited", [](tarvelo::ProjectState &s) { s.regions.front().point_ids.push_back(99); }},
        {"a region added",
         [](tarvelo::ProjectState &s) {
             // The new region names points by id with fixed soil values, which lengthens the list
             // of regions as well as the outlines.
             s.regions.push_back(samples::region(50, {1, 2, 3}, 18.0, 5.0, 30.0));
         }},
        {"numbers of forms of their own",
         [](tarvelo::ProjectState &s) {
             // The three numbers go into two different lists, so both the points and the water
             // table are tested with unusual forms.
             s.points[0].x = -0.0;
             s.points[1].y = std::numeric_limits<double>::quiet_NaN();
             s.water.waterTablePoints[0].first = 1.5e-300;
         }},
        {"texts that spell the held value",
         [](tarvelo::ProjectState &s) {
             // One text is exactly the held value, the other has it between a backslash and a
             // quote, which are escaped when written.
             s.materials.front().name = QStringLiteral("<discarded>");
             s.textAnnotations.push_back({1.0, 2.0, QStringLiteral("\\<discarded>\"")});
         }},
        {"no water table", [](tarvelo::ProjectState &s) { s.water.waterTablePoints.clear(); }},
        {"no regions", [](tarvelo::ProjectState &s) { s.regions.clear(); }},
        {"no points", [](tarvelo::ProjectState &s) { s.points.clear(); }},
    };
    tarvelo::ProjectState state = samples::sampleState();
    // The first steps need this: they edit the second point of the water table and expect the mode
    // that uses it. A changed sample then fails here with a clear cause instead of reaching past
    // the end of a list.
    QVERIFY(state.water.mode == PorePressureMode::WaterTable && state.water.waterTablePoints.size() >= 2);
    tarvelo::DocumentTextCache cache;
    for (const Edit &edit : edits) {
        edit.apply(state);
        // One cache serves the whole series, so anything left over from an earlier step would show
        // as a wrong print. The plain side writes the records as text and takes the prints from
        // that, with nothing kept.
        const tarvelo::CaseInputsPrints kept = tarvelo::caseInputsPrints(state, QString(), cache);
        const tarvelo::CaseInputsPrints plain = tarvelo::caseInputsPrints(tarvelo::projectToJsonString(state));
        // Two empty prints would compare as equal and prove nothing, so both are required to have
        // content first.
        QVERIFY2(!plain.run.empty() && !plain.stored.empty(), edit.what);
        QVERIFY2(kept.run == plain.run, edit.what);
        QVERIFY2(kept.stored == plain.stored, edit.what);
    }
}

void TestDocumentJson::parsedDocumentReadsAsItsText_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("refused");
    const std::string withResults = samples::stored("document_with_results.json");
    QTest::newRow("cases with states and results") << withResults << false;
    // With the states of cases 0 and 2 gone, both have to be given the whole document's text. The
    // tree has no text of its own, so this shows that it yields the same bytes.
    json stateless = json::parse(withResults);
    stateless["cases"][0].erase("state");
    stateless["cases"][2].erase("state");
    stateless["current_case"] = 1;
    QTest::newRow("cases without a state of their own") << stateless.dump() << false;
    QTest::newRow("a plain project") << plainProject() << false;
    json repeated = json::parse(samples::stored("document_without_results.json"));
    // Brings a rename and a correction into one document, as 2 slices are below the lowest number
    // allowed, so both kinds of report have something to compare.
    repeated["cases"][1]["name"] = repeated["cases"][0]["name"];
    repeated["cases"][2]["state"]["trial_circle"]["n_slices"] = 2;
    QTest::newRow("a repeated name and a value out of range") << repeated.dump() << false;
    json broken = json::parse(withResults);
    // The format marker is still valid here, so the refusal comes from inside the case's state and
    // its message has to carry the case's number in both ways of reading.
    broken["cases"][1]["state"]["geometry"]["points"] = 5;
    QTest::newRow("a case state that is no project") << broken.dump() << true;
    QTest::newRow("no project") << std::string(R"({"format": "other"})") << true;
}

// An open reads the tree its checks parsed: it must read as the text it came from.
void TestDocumentJson::parsedDocumentReadsAsItsText() {
    QFETCH(std::string, text);
    QFETCH(bool, refused);
    // Both reads are made before anything is compared, and a refusal is kept as text. An empty
    // text means the read was accepted.
    tarvelo::DocumentRead fromText;
    tarvelo::DocumentRead fromTree;
    std::string refusedText;
    std::string refusedTree;
    try {
        fromText = tarvelo::documentFromJsonString(text);
    } catch (const tarvelo::ProjectFormatError &error) {
        refusedText = error.what();
    }
    try {
        fromTree = tarvelo::documentFromJson(json::parse(text));
    } catch (const tarvelo::ProjectFormatError &error) {
        refusedTree = error.what();
    }
    // The messages are compared first, so a document must be refused by both readers in the same
    // words or by neither.
    QCOMPARE(refusedTree, refusedText);
    QCOMPARE(!refusedText.empty(), refused);
    // After a refusal both results are still default objects, and comparing them would say
    // nothing.
    if (refused)
        return;
    QCOMPARE(fromTree.cases.size(), fromText.cases.size());
    for (std::size_t k = 0; k < fromText.cases.size(); ++k) {
        QCOMPARE(fromTree.cases[k].name, fromText.cases[k].name);
        QCOMPARE(fromTree.cases[k].state, fromText.cases[k].state);
    }
    QCOMPARE(fromTree.currentCase, fromText.currentCase);
    QCOMPARE(fromTree.caseNamesMadeUnique, fromText.caseNamesMadeUnique);
    QCOMPARE(fromTree.notes.caseValuesChanged, fromText.notes.caseValuesChanged);
    QCOMPARE(fromTree.notes.sharedValuesChanged, fromText.notes.sharedValuesChanged);
    // Equal lists could both be empty. For this row the sizes make sure that one rename and one
    // corrected value were really reported.
    if (QByteArray(QTest::currentDataTag()).startsWith("a repeated name")) {
        QCOMPARE(fromTree.caseNamesMadeUnique.size(), 1);
        QCOMPARE(fromTree.notes.caseValuesChanged.size(), 1);
    }
    // Writing the read document out again covers the members not compared one by one above, among
    // them the open case's records and the stored results.
    const auto written = [](const tarvelo::DocumentRead &read) {
        tarvelo::DocumentContent content;
        content.cases = read.cases;
        content.openCaseIndex = read.currentCase;
        content.open = read.open;
        return tarvelo::documentToJsonString(content, true);
    };
    QCOMPARE(written(fromTree), written(fromText));
}

QTEST_MAIN(TestDocumentJson)
#include "tst_documentjson.moc"
