// Material values that differ between the library and the cases: finding them, resolving each
// choice, the check made when a file opens, and library edits reaching the other cases' states.
#include "document/CaseMaterials.h"
#include "document/ProjectDocument.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::json;
using tarvelo::MaterialChoice;
using tarvelo::MaterialDifference;

namespace {

// One row in a line: case index, case name, material id and name, only-in-case, details,
// region positions and region ids.
QString summary(const MaterialDifference &row) {
    // The last two parts tell the kinds of row apart in the expected texts. A row about a case's
    // material has no regions and ends in two bars, while a row about regions ends in positions
    // and ids, as in 0|Case 2|2|Clay||c 14 -> 10|2|11.
    QStringList indices, ids;
    for (int k : row.regionIndices)
        indices << QString::number(k);
    for (int id : row.regionIds)
        ids << QString::number(id);
    // The arg overload taking all the strings at once fills every place in one pass, so a percent
    // sign in a case or material name is not taken for a place marker.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(QString::number(row.caseIndex), row.caseName, QString::number(row.materialId), row.materialName,
             row.onlyInCase ? QStringLiteral("only") : QString(), row.details, indices.join(','), ids.join(','));
}

// The rows keep the order in which they were found, so comparing these lists checks the order as
// well.
QStringList summaries(const std::vector<MaterialDifference> &rows) {
    QStringList lines;
    for (const MaterialDifference &row : rows)
        lines << summary(row);
    return lines;
}

// Kept as text so that it can be placed in the library list, in a case's own list, or in both.
const char *const kClay =
    R"({"id": 2, "name": "Clay", "unit_weight": 18, "c": 10, "phi_deg": 30, "pore_water_acts": true})";

// A document whose library holds Clay (material 2) with one case named name whose own list and
// regions are given.
json oneCase(const char *name, const char *ownMaterials, const char *regions) {
    // The materials and regions are given as the inside of a JSON list: several are separated by
    // commas and an empty string makes an empty list. The name is pasted between quotes without
    // escaping, so it must not hold a quote or a backslash.
    return json::parse(QStringLiteral(R"({"materials": [%1], "current_case": 0, "cases": [{"name": "%2",
        "state": {"materials": [%3], "geometry": {"regions": [%4]}}}]})")
                           .arg(QString::fromLatin1(kClay), QString::fromLatin1(name),
                                QString::fromLatin1(ownMaterials), QString::fromLatin1(regions))
                           .toStdString());
}

// The document of the resolving tests. Case 1 (open) agrees with the library but two of its
// regions carry c 12 against Clay's 10; Case 2 lists Clay with other values and Rock, which the
// library lacks, and one region whose unit weight differs from its own Clay.
json mixedDocument() {
    // The regions of the open case appear twice, at the top level and in the state of Case 1, and
    // a resolution has to keep the two copies alike. The largest material id is 9, so new
    // materials start at 10. Rock has no pore water flag, which reads as on.
    return json::parse(R"({
      "materials": [{"id": 2, "name": "Clay", "unit_weight": 18, "c": 10, "phi_deg": 30, "pore_water_acts": true,
                     "color": "#112233"}],
      "geometry": {"regions": [
        {"id": 1, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30, "pore_pressure_acts": true},
        {"id": 2, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30, "pore_pressure_acts": true},
        {"id": 3, "material_id": 2, "unit_weight": 18, "c": 10, "phi_deg": 30, "pore_pressure_acts": true}]},
      "current_case": 0,
      "cases": [
        {"name": "Case 1", "state": {
          "materials": [{"id": 2, "name": "Clay", "unit_weight": 18, "c": 10, "phi_deg": 30,
                         "pore_water_acts": true, "color": "#112233"}],
          "geometry": {"regions": [
            {"id": 1, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30, "pore_pressure_acts": true},
            {"id": 2, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30, "pore_pressure_acts": true},
            {"id": 3, "material_id": 2, "unit_weight": 18, "c": 10, "phi_deg": 30, "pore_pressure_acts": true}]}}},
        {"name": "Case 2", "state": {
          "materials": [{"id": 2, "name": "Clay", "unit_weight": 18.5, "c": 10, "phi_deg": 30,
                         "pore_water_acts": false},
                        {"id": 9, "name": "Rock", "unit_weight": 24, "c": 100, "phi_deg": 45}],
          "geometry": {"regions": [
            {"id": 1, "material_id": 2, "unit_weight": 18.5, "c": 10, "phi_deg": 30, "pore_pressure_acts": false},
            {"id": 2, "material_id": 9, "unit_weight": 24, "c": 100, "phi_deg": 45, "pore_pressure_acts": true},
            {"id": 3, "material_id": 2, "unit_weight": 17, "c": 10, "phi_deg": 30, "pore_pressure_acts": false}]}}}
      ]})");
}

// Returns a reference into the state that is passed, so that state must outlive it. A state
// without geometry or regions makes at() throw, which fails the test.
const json &regionsOf(const json &state) {
    return state.at("geometry").at("regions");
}

// Keeps list order, so the comparisons check where a new material was added and not just that it
// exists.
std::vector<int> idsOf(const json &materials) {
    std::vector<int> ids;
    for (const json &material : materials)
        ids.push_back(material.at("id").get<int>());
    return ids;
}

tarvelo::AnalysisCase storedCase(const char *name, std::string state) {
    tarvelo::AnalysisCase entry;
    entry.name = QString::fromLatin1(name);
    entry.state = std::move(state);
    return entry;
}

} // namespace

// Three groups of tests share the helpers above: finding and resolving differences, the edits made
// to a single case state, and the entry points that work on a whole project or on the text of a
// file.
class TestCaseMaterials : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void differencesFound_data();
    void differencesFound();
    void choicesResolveEachRow();
    void documentWithoutCasesResolvesItsOwnRegions();
    void relinkMovesOrDropsReferences_data();
    void relinkMovesOrDropsReferences();
    void appliedMaterialKeepsRegionValuesItLacks();
    void editsReachOnlyTheOtherCasesThatRead();
    void checkAtOpenReportsEachOutcome();
    void checkOfAParsedDocumentMatchesTheTextCheck();
};

// Each row holds a document and the summary lines expected from it, in order. An empty list means
// that nothing differs.
void TestCaseMaterials::differencesFound_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char *name, const json &document, const QStringList &expected) {
        QTest::newRow(name) << QString::fromStdString(document.dump()) << expected;
    };
    // The region has no pore_pressure_acts, yet it agrees with Clay, whose pore water acts: a
    // missing flag counts as on.
    const char *clayRegion = R"({"id": 1, "material_id": 2, "unit_weight": 18, "c": 10, "phi_deg": 30})";

    row("library and case agree", oneCase("Case 1", kClay, clayRegion), {});
    // The difference is 1e-11 on 18, a relative difference of about 6e-13, which counts as equal.
    row("within the relative tolerance",
        oneCase("Case 1", R"({"id": 2, "name": "Clay", "unit_weight": 18.00000000001, "c": 10, "phi_deg": 30})", ""),
        {});
    // For a case's material the details run from the library's value to the case's own. Region
    // rows run from the region's value to that of its material.
    row("unit weight differs",
        oneCase("Case 1", R"({"id": 2, "name": "Clay", "unit_weight": 18.5, "c": 10, "phi_deg": 30})", ""),
        {"0|Case 1|2|Clay||unit weight 18 -> 18.5||"});
    // The row carries the case's own name, Clay B, and the differing name is not listed among the
    // details. A null value shows as nan, and numbers are written with six significant digits, so
    // 1234567 becomes 1.23457e+06.
    row("every value and the flag differ",
        oneCase("Case 1",
                R"({"id": 2, "name": "Clay B", "unit_weight": null, "c": 1e-7, "phi_deg": 1234567,
                    "pore_water_acts": false})",
                ""),
        {"0|Case 1|2|Clay B||unit weight 18 -> nan; c 10 -> 1e-07; phi 30 -> 1.23457e+06; pore water acts -> off||"});
    // Without a name the material is called Material, and without a flag its pore water acts. All
    // its values are listed, as the library has none to set against them.
    row("only in the case", oneCase("Dam", R"({"id": 7, "unit_weight": 19, "c": 5, "phi_deg": 28})", ""),
        {"0|Dam|7|Material|only|only in this case: unit weight 19, c 5, phi 28, pore water acts||"});

    json zeroCohesion =
        oneCase("Case 1", R"({"id": 2, "name": "Clay", "unit_weight": 18, "c": 1e-13, "phi_deg": 30})", "");
    // Against 0 a purely relative tolerance would reject any other value, however small. The
    // cohesion of 1e-13 must still count as equal.
    zeroCohesion["materials"][0]["c"] = 0;
    row("zero against a speck", zeroCohesion, {});
    // A blank value differs from a number but not from another blank. The same document serves
    // both rows: first only the library's phi is null, then the case's as well.
    json blankPhi = oneCase("Case 1", R"({"id": 2, "name": "Clay", "unit_weight": 18, "c": 10, "phi_deg": 30})", "");
    blankPhi["materials"][0]["phi_deg"] = nullptr;
    row("blank library phi", blankPhi, {"0|Case 1|2|Clay||phi nan -> 30||"});
    blankPhi["cases"][0]["state"]["materials"][0]["phi_deg"] = nullptr;
    row("both phi blank", blankPhi, {});

    // The case lists no materials, so its regions are compared with the library's. Positions 0, 1
    // and 3 share c 12 and form one row though c 14 stands between them. The region with a null c
    // is passed over, as are negative material ids and the unknown material 3. The last region has
    // no id and is shown by its position plus one, 8 + 1 = 9.
    row("regions grouped by their values",
        oneCase("Case 2", "",
                R"({"id": 4, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30},
                   {"id": 5, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30},
                   {"id": 11, "material_id": 2, "unit_weight": 18, "c": 14, "phi_deg": 30},
                   {"id": 9, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30},
                   {"id": 6, "material_id": 2, "unit_weight": 18, "c": null, "phi_deg": 30},
                   {"id": 7, "material_id": -1, "unit_weight": 1, "c": 1, "phi_deg": 1},
                   {"id": 8, "material_id": -2, "unit_weight": 1, "c": 1, "phi_deg": 1},
                   {"material_id": 3, "unit_weight": 1, "c": 1, "phi_deg": 1},
                   {"material_id": 2, "unit_weight": 20, "c": 10, "phi_deg": 30})"),
        {"0|Case 2|2|Clay||c 12 -> 10|0,1,3|4,5,9", "0|Case 2|2|Clay||c 14 -> 10|2|11",
         "0|Case 2|2|Clay||unit weight 20 -> 18|8|9"});
    // The region agrees with its own case's c of 12, so it gets no row of its own. Only the case's
    // material is reported against the library's 10.
    row("a region is compared with its case's own material first",
        oneCase("Case 1", R"({"id": 2, "name": "Clay", "unit_weight": 18, "c": 12, "phi_deg": 30})",
                R"({"id": 1, "material_id": 2, "unit_weight": 18, "c": 12, "phi_deg": 30})"),
        {"0|Case 1|2|Clay||c 10 -> 12||"});

    // Case rows of every case come before the region rows.
    json twoCases = oneCase("A", "", R"({"id": 1, "material_id": 2, "unit_weight": 18, "c": 11, "phi_deg": 30})");
    // Case B differs only in the flag of its own Clay, while case A differs only in a region. B's
    // row must come first although its index is higher.
    twoCases["cases"].push_back({{"name", "B"}, {"state", {{"materials", json::array({json::parse(kClay)})}}}});
    twoCases["cases"][1]["state"]["materials"][0]["pore_water_acts"] = false;
    row("case rows first", twoCases, {"1|B|2|Clay||pore water acts -> off||", "0|A|2|Clay||c 11 -> 10|0|1"});

    // A document without cases has no case to point at, so the index is -1 and the name falls back
    // to Case 1.
    row("a plain project lists its regions under Case 1",
        json::parse(QStringLiteral(R"({"materials": [%1], "geometry": {"regions": [
            {"id": 3, "material_id": 2, "unit_weight": 18, "c": 10, "phi_deg": 29}]}})")
                        .arg(QString::fromLatin1(kClay))
                        .toStdString()),
        {"-1|Case 1|2|Clay||phi 29 -> 30|0|3"});

    // Ids that are strings or fractions, list entries that are plain numbers, a case that is a
    // number and a state that is a string must neither throw nor produce a row.
    json malformed = oneCase("Case 1", R"({"id": "7", "unit_weight": 19}, {"id": 7.5}, 3)",
                             R"({"id": 1, "material_id": "2", "c": 1}, 5)");
    malformed["cases"].push_back(4);
    malformed["cases"].push_back({{"state", "none"}});
    row("malformed parts are passed over", malformed, {});
    // Without a library list there is nothing to compare with, so the case's material is not
    // reported as being only in the case.
    row("no library", json::parse(R"({"cases": [{"state": {"materials": [{"id": 1}]}}]})"), {});
    row("not an object", json::array({1, 2}), {});
}

void TestCaseMaterials::differencesFound() {
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    QCOMPARE(summaries(tarvelo::findMaterialDifferences(json::parse(document.toStdString()))), expected);
}

void TestCaseMaterials::choicesResolveEachRow() {
    const json document = mixedDocument();
    const std::vector<MaterialDifference> rows = tarvelo::findMaterialDifferences(document);
    // Choices are matched to rows by position, so this order decides what each choice list below
    // applies to. Region 3 of Case 2 is set against that case's own 18.5, not the library's 18,
    // and region 1 already agrees with it.
    QCOMPARE(summaries(rows),
             (QStringList{"1|Case 2|2|Clay||unit weight 18 -> 18.5; pore water acts -> off||",
                          "1|Case 2|9|Rock|only|only in this case: unit weight 24, c 100, phi 45, "
                          "pore water acts||",
                          "0|Case 1|2|Clay||c 12 -> 10|0,1|1,2", "1|Case 2|2|Clay||unit weight 17 -> 18.5|2|3"}));
    // The name of the case goes in brackets so that the copy can be told from the material it came
    // from. Region rows add the region ids, with the singular when there is one.
    QCOMPARE(tarvelo::newMaterialName(rows[1]), QStringLiteral("Rock (Case 2)"));
    QCOMPARE(tarvelo::newMaterialName(rows[2]), QStringLiteral("Clay (Case 1, regions 1, 2)"));
    QCOMPARE(tarvelo::newMaterialName(rows[3]), QStringLiteral("Clay (Case 2, region 3)"));

    // The only-in-case row keeps Rock whatever was chosen.
    const json resolved =
        tarvelo::resolveMaterialDifferences(document, rows,
                                            {MaterialChoice::UseLibraryValues, MaterialChoice::UseLibraryValues,
                                             MaterialChoice::KeepAsNewMaterial, MaterialChoice::UseLibraryValues});
    // Resolving works on a copy: the document handed in must stay as it was.
    QCOMPARE(document, mixedDocument());

    // New materials take ids after the largest anywhere (Rock's 9), in the order made: the region
    // rows' first. The library and every case list them.
    const json &library = resolved.at("materials");
    QCOMPARE(idsOf(library), (std::vector<int>{2, 10, 11}));
    // The new material takes the values of the regions, here c 12, and the rest, such as the
    // colour, from the material they used before.
    QCOMPARE(library[1], json::parse(R"json({"id": 10, "name": "Clay (Case 1, regions 1, 2)", "unit_weight": 18,
        "c": 12, "phi_deg": 30, "pore_water_acts": true, "color": "#112233"})json"));
    // Rock had neither a colour nor a flag, and the copy does not make them up.
    QCOMPARE(library[2], json::parse(R"json({"id": 11, "name": "Rock (Case 2)", "unit_weight": 24, "c": 100,
        "phi_deg": 45})json"));
    const json &first = resolved.at("cases")[0].at("state");
    const json &second = resolved.at("cases")[1].at("state");
    QCOMPARE(idsOf(first.at("materials")), (std::vector<int>{2, 10, 11}));
    // Case 2 still lists its own Rock as 9 beside the copy 11, although its region has moved to
    // the copy.
    QCOMPARE(idsOf(second.at("materials")), (std::vector<int>{2, 9, 10, 11}));

    // Case 1's two regions moved to the new material, in its state and at the top (it is open).
    for (const json *regions : {&regionsOf(first), &regionsOf(resolved)}) {
        QCOMPARE((*regions)[0].at("material_id"), json(10));
        QCOMPARE((*regions)[1].at("material_id"), json(10));
        // The regions keep their c of 12. Keeping the values changes which material a region
        // points to, not its numbers.
        QCOMPARE((*regions)[1].at("c"), json(12));
        QCOMPARE((*regions)[2].at("material_id"), json(2));
    }

    // Case 2 took the library's Clay, keeping its own name for it; its regions on Clay, the one
    // its region row resolved included, carry the library's values; Rock's region moved to 11.
    QCOMPARE(second.at("materials")[0], json::parse(R"({"id": 2, "name": "Clay", "unit_weight": 18, "c": 10,
        "phi_deg": 30, "pore_water_acts": true})"));
    const json &caseRegions = regionsOf(second);
    QCOMPARE(caseRegions[0].at("unit_weight"), json(18));
    QCOMPARE(caseRegions[0].at("pore_pressure_acts"), json(true));
    // This region began at 17 and its own row compares it with Case 2's 18.5. It must still end at
    // 18, because the case took over the library's Clay.
    QCOMPARE(caseRegions[2].at("unit_weight"), json(18));
    QCOMPARE(caseRegions[1].at("material_id"), json(11));
    QCOMPARE(caseRegions[1].at("c"), json(100));

    // Keeping Case 2's Clay instead makes a new material of it, to which Case 2's regions on Clay
    // move; Case 2 still lists its own Clay, and Case 1's regions take Clay's values.
    const json kept =
        tarvelo::resolveMaterialDifferences(document, rows,
                                            {MaterialChoice::KeepAsNewMaterial, MaterialChoice::KeepAsNewMaterial,
                                             MaterialChoice::UseLibraryValues, MaterialChoice::UseLibraryValues});
    // Only the two case rows make materials this time: Clay of Case 2 becomes 10 and Rock becomes
    // 11. The region rows take existing values and use up no id.
    QCOMPARE(idsOf(kept.at("materials")), (std::vector<int>{2, 10, 11}));
    QCOMPARE(kept.at("materials")[1].at("name"), json("Clay (Case 2)"));
    QCOMPARE(kept.at("materials")[1].at("unit_weight"), json(18.5));
    QCOMPARE(kept.at("materials")[1].at("pore_water_acts"), json(false));
    const json &keptRegions = regionsOf(kept.at("cases")[1].at("state"));
    QCOMPARE(keptRegions[0].at("material_id"), json(10));
    QCOMPARE(keptRegions[2].at("material_id"), json(10));
    // The region row first brings this region from 17 to the 18.5 of its case's Clay, which is
    // also the value of the new material it now points to.
    QCOMPARE(keptRegions[2].at("unit_weight"), json(18.5));
    QCOMPARE(regionsOf(kept.at("cases")[0].at("state"))[0].at("c"), json(10));
    // The open case's regions at the top level have to follow their copy in the state of Case 1.
    QCOMPARE(regionsOf(kept)[0].at("c"), json(10));
    QCOMPARE(kept.at("cases")[1].at("state").at("materials")[0].at("id"), json(2));
}

void TestCaseMaterials::documentWithoutCasesResolvesItsOwnRegions() {
    // The first region has a null c, which is passed over when differences are sought, so only its
    // phi makes a row. Taking the material's values fills in the c as well, as checked below.
    const json document = json::parse(QStringLiteral(R"({"materials": [%1], "geometry": {"regions": [
        {"id": 3, "material_id": 2, "unit_weight": 18, "c": null, "phi_deg": 29},
        {"id": 4, "material_id": 2, "unit_weight": 19, "c": 10, "phi_deg": 30}]}})")
                                          .arg(QString::fromLatin1(kClay))
                                          .toStdString());
    const std::vector<MaterialDifference> rows = tarvelo::findMaterialDifferences(document);
    QCOMPARE(rows.size(), std::size_t(2));
    const json resolved = tarvelo::resolveMaterialDifferences(
        document, rows, {MaterialChoice::UseLibraryValues, MaterialChoice::KeepAsNewMaterial});
    const json &regions = regionsOf(resolved);
    QCOMPARE(regions[0].at("phi_deg"), json(30));
    QCOMPARE(regions[0].at("c"), json(10));
    QCOMPARE(regions[0].at("material_id"), json(2));
    // The new id is 3, one after Clay's 2. The region ids 3 and 4 do not count, since they number
    // something else.
    QCOMPARE(regions[1].at("material_id"), json(3));
    QCOMPARE(resolved.at("materials")[1].at("name"), json("Clay (Case 1, region 4)"));
    QCOMPARE(resolved.at("materials")[1].at("unit_weight"), json(19.0));
    // Resolving must not turn a plain project into one with cases.
    QVERIFY(!resolved.contains("cases"));
    // A missing choice counts as taking the material's values.
    QCOMPARE(regionsOf(tarvelo::resolveMaterialDifferences(document, rows, {}))[1].at("unit_weight"), json(18));
}

// The list holds id 3 twice on purpose, because deleting and renumbering treat duplicates
// differently.
void TestCaseMaterials::relinkMovesOrDropsReferences_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    const char *before = R"({"materials": [{"id": 3, "name": "A"}, {"id": 4}, {"id": 3, "name": "B"}],
        "geometry": {"regions": [{"material_id": 3, "c": 1}, {"material_id": 4}, {"material_id": -2}]}})";
    // A negative target means that the material was deleted. Only the first entry with the id
    // goes, and its regions get -1 even though -2 was passed. The region already at -2 is left
    // alone.
    QTest::newRow("deleted") << 3 << -2 << QString::fromLatin1(R"({"materials": [{"id": 4}, {"id": 3, "name": "B"}],
        "geometry": {"regions": [{"material_id": -1, "c": 1}, {"material_id": 4}, {"material_id": -2}]}})");
    // A renumbering changes every entry with the old id, the second as well, and the regions
    // follow.
    QTest::newRow("renumbered") << 3 << 5 << QString::fromLatin1(R"({"materials": [{"id": 5, "name": "A"}, {"id": 4},
        {"id": 5, "name": "B"}], "geometry": {"regions": [{"material_id": 5, "c": 1}, {"material_id": 4},
        {"material_id": -2}]}})");
    QTest::newRow("to itself") << 3 << 3 << QString::fromLatin1(before);
}

void TestCaseMaterials::relinkMovesOrDropsReferences() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    // This text must stay the same as the one in the data function, which gives it as the expected
    // result for relinking to itself.
    json state = json::parse(R"({"materials": [{"id": 3, "name": "A"}, {"id": 4}, {"id": 3, "name": "B"}],
        "geometry": {"regions": [{"material_id": 3, "c": 1}, {"material_id": 4}, {"material_id": -2}]}})");
    tarvelo::relinkMaterialInCaseState(state, from, to);
    QCOMPARE(state, json::parse(expected.toStdString()));
}

void TestCaseMaterials::appliedMaterialKeepsRegionValuesItLacks() {
    json state = json::parse(R"({"materials": [{"id": 4, "name": "Old", "c": 7, "color": "#000000"}],
        "geometry": {"regions": [{"material_id": 4, "unit_weight": 1, "c": 7, "phi_deg": 1},
                                 {"material_id": 5, "unit_weight": 1, "c": 7, "phi_deg": 1}]}})");
    // The null c is copied into the case's list, but the region keeps its 7, since there is no
    // number to give it. The case also keeps its own colour. The region of material 5 must not
    // change at all.
    const json material = json::parse(R"({"id": 4, "name": "Clay", "unit_weight": 20, "c": null, "phi_deg": 35,
        "pore_water_acts": false, "color": "#FFFFFF"})");
    tarvelo::applyMaterialToCaseState(state, material);
    QCOMPARE(state, json::parse(R"({"materials": [{"id": 4, "name": "Clay", "unit_weight": 20, "c": null,
        "phi_deg": 35, "pore_water_acts": false, "color": "#000000"}],
        "geometry": {"regions": [{"material_id": 4, "unit_weight": 20, "c": 7, "phi_deg": 35,
                                  "pore_pressure_acts": false},
                                 {"material_id": 5, "unit_weight": 1, "c": 7, "phi_deg": 1}]}})"));
}

void TestCaseMaterials::editsReachOnlyTheOtherCasesThatRead() {
    const std::string other = R"({"format": "slope_stability_project",
        "materials": [{"id": 4, "name": "Old", "unit_weight": 18, "c": 7, "phi_deg": 20}],
        "geometry": {"points": [], "regions": [{"id": 1, "material_id": 4, "unit_weight": 18, "c": 7, "phi_deg": 20},
                                               {"id": 2, "material_id": -1, "unit_weight": 17, "c": 1, "phi_deg": 1}]}})";
    // Cut off after the first member, so it does not parse. It stands for a case whose stored
    // state cannot be read.
    const std::string broken = "{\"format\": \"slope_stability_project\", ";
    // The open case holds the same material as the other one, so finding it unchanged later shows
    // that it was skipped and not merely that nothing in it matched.
    const std::string open = other;
    tarvelo::ProjectDocument document;
    // With the open case alone there is nothing to reach and nothing to tell.
    document.setCases({storedCase("Open", broken)}, 0);
    const tarvelo::OtherCasesEdit alone = tarvelo::propagateMaterialToOtherCases(document, {});
    QCOMPARE(alone.reached, 0);
    // The open case's state is broken here too, but it must not be reported, because its text is
    // never meant to be reached.
    QVERIFY(alone.statusText().isEmpty());
    QCOMPARE(document.cases()[0].state, broken);

    document.setCases({storedCase("Other", other), storedCase("Open", open), storedCase("Broken", broken)}, 1);

    // The NaN cohesion stands for a blank. It is stored as null in the case's material list, and
    // the region keeps its c of 7.
    const tarvelo::OtherCasesEdit propagated =
        tarvelo::propagateMaterialToOtherCases(document, {4, QStringLiteral("Clay"), 20, std::nan(""), 35, false, {}});
    // The unreadable case is named among the unchanged ones and does not add to the number
    // reached.
    QCOMPARE(propagated.reached, 1);
    QCOMPARE(propagated.unchanged, QStringList{QStringLiteral("Broken")});
    QCOMPARE(propagated.statusText(),
             QStringLiteral("The material edit could not reach Broken: the stored state does not read."));
    const json edited = json::parse(document.cases()[0].state);
    QCOMPARE(edited.at("materials")[0], json::parse(R"({"id": 4, "name": "Clay", "unit_weight": 20.0, "c": null,
        "phi_deg": 35.0, "pore_water_acts": false})"));
    QCOMPARE(regionsOf(edited)[0], json::parse(R"({"id": 1, "material_id": 4, "unit_weight": 20.0, "c": 7,
        "phi_deg": 35.0, "pore_pressure_acts": false})"));
    QCOMPARE(regionsOf(edited)[1].at("unit_weight"), json(17));
    // Compared as text and not as JSON, so even a rewrite with the same content would fail. The
    // state of the open case and the one that does not read must stay byte for byte.
    QCOMPARE(document.cases()[1].state, open);
    QCOMPARE(document.cases()[2].state, broken);

    // A target of -1 deletes the material from the other case. Its region becomes unassigned but
    // keeps the values from the edit before, such as the unit weight of 20.
    QCOMPARE(tarvelo::relinkMaterialInOtherCases(document, 4, -1).unchanged, QStringList{QStringLiteral("Broken")});
    const json relinked = json::parse(document.cases()[0].state);
    QVERIFY(relinked.at("materials").empty());
    QCOMPARE(regionsOf(relinked)[0].at("material_id"), json(-1));
    QCOMPARE(regionsOf(relinked)[0].at("unit_weight"), json(20.0));
    QCOMPARE(document.cases()[1].state, open);
    QCOMPARE(document.cases()[2].state, broken);
}

void TestCaseMaterials::checkAtOpenReportsEachOutcome() {
    int asked = 0;
    // The chooser gets all the rows at once and must return one choice for each. It counts its
    // calls so that the test can tell when the user would have been asked.
    const auto keepAll = [&asked](const std::vector<MaterialDifference> &rows) {
        ++asked;
        return std::optional<std::vector<MaterialChoice>>(
            std::vector<MaterialChoice>(rows.size(), MaterialChoice::KeepAsNewMaterial));
    };
    // An empty optional means that the question was turned down, which is not the same as an empty
    // list of choices.
    const auto decline = [&asked](const std::vector<MaterialDifference> &) {
        ++asked;
        return std::optional<std::vector<MaterialChoice>>();
    };

    // Indented on purpose: when nothing differs, the text must come back exactly as it was, and a
    // rewrite in compact form would show.
    const std::string agreeing = oneCase("Case 1", kClay, "").dump(2);
    tarvelo::CaseMaterialsAtOpen result = tarvelo::reconcileCaseMaterials(agreeing, keepAll);
    QCOMPARE(result.outcome, tarvelo::CaseMaterialsAtOpen::NothingDiffers);
    QCOMPARE(result.text, agreeing);
    QCOMPARE(asked, 0);

    const std::string differing = mixedDocument().dump(2);
    result = tarvelo::reconcileCaseMaterials(differing, decline);
    QCOMPARE(result.outcome, tarvelo::CaseMaterialsAtOpen::Declined);
    QCOMPARE(asked, 1);

    result = tarvelo::reconcileCaseMaterials(differing, keepAll);
    QCOMPARE(result.outcome, tarvelo::CaseMaterialsAtOpen::Resolved);
    QCOMPARE(result.resolvedCount, 4);
    // A resolved document is written out again in compact form, so the indentation of the input is
    // gone.
    QCOMPARE(result.text.find('\n'), std::string::npos);
    // Keeping all four rows makes four materials: 10 and 11 for the region rows, then 12 and 13
    // for Case 2's Clay and Rock.
    QCOMPARE(idsOf(json::parse(result.text).at("materials")), (std::vector<int>{2, 10, 11, 12, 13}));
    // What is left are Case 2's own Clay and Rock, which a case keeps in its list.
    QCOMPARE(tarvelo::findMaterialDifferences(json::parse(result.text)).size(), std::size_t(2));

    // A check that cannot be made is told, and the file's text goes on as it was.
    json misnamed = mixedDocument();
    // A name that is a number leaves the document readable as JSON, so the failure comes from the
    // check itself and not from the parser. The other text in the loop fails in the parser.
    misnamed["cases"][1]["name"] = 5;
    for (const std::string &text : {std::string("{\"cases\": ["), misnamed.dump()}) {
        result = tarvelo::reconcileCaseMaterials(text, keepAll);
        QCOMPARE(result.outcome, tarvelo::CaseMaterialsAtOpen::Failed);
        QCOMPARE(result.text, text);
        QVERIFY2(result.failure.startsWith(QStringLiteral("The material values of the cases could not be checked")),
                 qPrintable(result.failure));
    }
    // Two calls in all, one declined and one answered. Neither the agreeing file nor the two
    // failing ones may lead to a question.
    QCOMPARE(asked, 2);
}

// The open parses the file once and checks the parsed document: the outcome and the resolved
// document are those of the check of the text.
void TestCaseMaterials::checkOfAParsedDocumentMatchesTheTextCheck() {
    const auto keepAll = [](const std::vector<MaterialDifference> &rows) {
        return std::optional<std::vector<MaterialChoice>>(
            std::vector<MaterialChoice>(rows.size(), MaterialChoice::KeepAsNewMaterial));
    };
    const auto decline = [](const std::vector<MaterialDifference> &) {
        return std::optional<std::vector<MaterialChoice>>();
    };
    json misnamed = mixedDocument();
    misnamed["cases"][1]["name"] = 5;
    // The flag picks the chooser: true keeps every row as a new material and false declines.
    // Together the four pairs cover all four outcomes: nothing differs, declined, resolved and
    // failed.
    const std::vector<std::pair<json, bool>> cases = {
        {oneCase("Case 1", kClay, ""), true}, {mixedDocument(), false}, {mixedDocument(), true}, {misnamed, true}};
    for (const auto &[start, choose] : cases) {
        // Written in compact form so that a text handed back untouched can be compared below with
        // the dump of the document.
        const std::string text = start.dump();
        // The two lambdas have different types, so one is wrapped in MaterialChooser to give the
        // conditional a common type.
        const tarvelo::CaseMaterialsAtOpen fromText =
            tarvelo::reconcileCaseMaterials(text, choose ? tarvelo::MaterialChooser(keepAll) : decline);
        // The check changes the document in place, so it gets a copy and the starting document
        // stays as it was.
        json document = start;
        const tarvelo::CaseMaterialsAtOpen fromDocument =
            tarvelo::reconcileCaseMaterialsInDocument(document, choose ? tarvelo::MaterialChooser(keepAll) : decline);
        QCOMPARE(fromDocument.outcome, fromText.outcome);
        QCOMPARE(fromDocument.resolvedCount, fromText.resolvedCount);
        QCOMPARE(fromDocument.failure, fromText.failure);
        // The result's text stays empty here, because the outcome is left in the document. Its
        // dump must equal the text of the other check, also when the check was declined or failed.
        QVERIFY(fromDocument.text.empty());
        QCOMPARE(document.dump(), fromText.text);
    }
}

// No window system is needed, since the choosers in these tests are plain functions and open no
// dialog.
QTEST_GUILESS_MAIN(TestCaseMaterials)
#include "tst_casematerials.moc"
