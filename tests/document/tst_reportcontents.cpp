// The report-contents record: its JSON (the defaults' exact text, what any value reads as, every
// record back as written, a project without it or with a wrong one), the printed-sections line and
// the cases a report prints.
#include "document/ProjectJson.h"
#include "document/ProjectState.h"
#include "document/ReportContents.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using tarvelo::ReportContents;

// Checks the record that says which sections and cases a report prints: its JSON form, its place
// in a project, and the two results drawn from it, the printed line and the list of case indices.
// The helpers start from a default record and change one part, so a row shows just what differs
// from the defaults. Reading never refuses: each part that is not understood falls back alone, and
// the rest still counts. The record is registered here so that it can be a data column.
Q_DECLARE_METATYPE(ReportContents)

namespace {

ReportContents withCases(ReportContents::Cases cases) {
    ReportContents contents;
    contents.cases = cases;
    return contents;
}

// The section's value is its index in the flags. The other sections stay on, as they are by
// default.
ReportContents withSectionOff(ReportContents::Section section, ReportContents::Cases cases) {
    ReportContents contents = withCases(cases);
    contents.sections[std::size_t(section)] = false;
    return contents;
}

// Only the flags change; the cases choice stays at its default.
ReportContents allOff() {
    ReportContents contents;
    contents.sections.fill(false);
    return contents;
}

} // namespace

// The class has no fields, so each slot builds its own records. Several columns hold the cases
// choice as an int and cast it back before use.
class TestReportContents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultsWriteTheirExactJson();
    void readsAnyValue_data();
    void readsAnyValue();
    void everyRecordComesBackAsWritten();
    void projectWithoutOrWithAWrongRecordGetsTheDefaults_data();
    void projectWithoutOrWithAWrongRecordGetsTheDefaults();
    void namesEverySectionAndNothingElse();
    void printedLineListsAvailableSections_data();
    void printedLineListsAvailableSections();
    void casesOfAReport_data();
    void casesOfAReport();
};

void TestReportContents::defaultsWriteTheirExactJson() {
    // The JSON library sorts object keys, so the text does not depend on the order in which the
    // sections are declared. A new, renamed or differently defaulted section changes it.
    QCOMPARE(QString::fromStdString(ReportContents().toJson().dump()),
             QStringLiteral(R"({"cases":"current","sections":{"computation":true,"contour":true,"lambda_graph":true,)"
                            R"("loads":true,"picture":true,"reinforcement":true,"results":true,"settings":true,)"
                            R"("slice_forces":true,"soil":true,"water":true}})"));
}

void TestReportContents::readsAnyValue_data() {
    // Qt Test stores a plain string literal as a QString, so the rows can stream their JSON
    // without a cast.
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReportContents>("expected");
    const ReportContents defaults;
    // Only true and false count as flags. A 0 is not taken as false, so the section stays on.
    QTest::newRow("a number for a flag") << R"({"sections": {"soil": 0}})" << defaults;
    QTest::newRow("a flag turned off") << R"({"sections": {"soil": false}})"
                                       << withSectionOff(ReportContents::Soil, ReportContents::Current);
    QTest::newRow("a key of no section") << R"({"sections": {"map": false}})" << defaults;
    // Four values that are not flags, among them the text "false" and a list that holds a real
    // false, leave their four sections on.
    QTest::newRow("null, text and a list for flags")
        << R"({"sections": {"picture": null, "water": "false", "loads": [false], "results": {}}})" << defaults;
    // The words are matched with their case, so "Ticked" is unknown and the choice stays at the
    // current case.
    QTest::newRow("cases in capitals") << R"({"cases": "Ticked"})" << defaults;
    QTest::newRow("cases as a number") << R"({"cases": 1})" << defaults;
    QTest::newRow("cases current") << R"({"cases": "current", "sections": {"contour": false}})"
                                   << withSectionOff(ReportContents::Contour, ReportContents::Current);
    QTest::newRow("ticked") << R"({"cases": "ticked"})" << withCases(ReportContents::Ticked);
    const ReportContents all = withCases(ReportContents::All);
    QTest::newRow("all without sections") << R"({"cases": "all"})" << all;
    // The two members are read independently: a useless "sections" does not cost the record its
    // valid "cases".
    QTest::newRow("sections a list") << R"({"cases": "all", "sections": [false]})" << all;
    // The record inside the list is not searched for; a value that is no object gives the defaults
    // as a whole.
    QTest::newRow("a list") << R"([{"cases": "all"}])" << defaults;
    QTest::newRow("a string") << R"("all")" << defaults;
    QTest::newRow("null") << "null" << defaults;
    QTest::newRow("a number") << "3" << defaults;
}

void TestReportContents::readsAnyValue() {
    QFETCH(QString, text);
    QFETCH(ReportContents, expected);
    const ReportContents read = ReportContents::fromJson(json::parse(text.toStdString()));
    // Compared as written text and again with the record's own operator, so a difference that one
    // of them overlooks can still show in the other.
    QCOMPARE(read.toJson().dump(), expected.toJson().dump());
    QVERIFY(read == expected);
}

// 3 choices times 2048 section sets give 6144 records, each passed through real text. Bit i of the
// counter stands for section i, so 5 turns on sections 0 and 2 only. The casts rely on the cases
// choices being numbered 0 to 2.
void TestReportContents::everyRecordComesBackAsWritten() {
    // Every one of the 2^11 section sets under each cases choice.
    for (int cases = 0; cases < 3; ++cases) {
        for (int bits = 0; bits < (1 << ReportContents::kSectionCount); ++bits) {
            ReportContents contents;
            contents.cases = ReportContents::Cases(cases);
            for (int i = 0; i < ReportContents::kSectionCount; ++i)
                contents.sections[std::size_t(i)] = (bits >> i) & 1;
            const ReportContents back = ReportContents::fromJson(json::parse(contents.toJson().dump()));
            // QFAIL leaves the slot, so the first record that differs is the one named, with its
            // choice and its section bits.
            if (back != contents)
                QFAIL(qPrintable(QStringLiteral("cases %1, sections %2").arg(cases).arg(bits)));
        }
    }
}

void TestReportContents::projectWithoutOrWithAWrongRecordGetsTheDefaults_data() {
    QTest::addColumn<QString>("value");
    // The empty string is the mark for removing the member; it is not JSON and is never parsed.
    QTest::newRow("absent") << QString();
    QTest::newRow("a list") << "[]";
    QTest::newRow("a string") << R"("all")";
    QTest::newRow("empty object") << "{}";
}

void TestReportContents::projectWithoutOrWithAWrongRecordGetsTheDefaults() {
    QFETCH(QString, value);
    tarvelo::ProjectState changed;
    // The project starts with a record that differs from the defaults in both parts. If the member
    // were left in place or ignored by the test, the final comparison would fail.
    changed.settings.reportContents = withSectionOff(ReportContents::Water, ReportContents::All);
    json project = json::parse(tarvelo::projectToJsonString(changed));
    if (value.isEmpty())
        project.erase("report_contents");
    else
        project["report_contents"] = json::parse(value.toStdString());
    const tarvelo::ProjectState read = tarvelo::projectFromJsonString(project.dump(), {}, nullptr);
    QVERIFY(read.settings.reportContents == ReportContents());
}

void TestReportContents::namesEverySectionAndNothingElse() {
    QCOMPARE(QString::fromLatin1(ReportContents::key(ReportContents::SliceForces)), QStringLiteral("slice_forces"));
    QCOMPARE(ReportContents::title(ReportContents::Contour), QStringLiteral("F.S. contour in the picture"));
    // 11 is one past the last section and -1 lies before the first. Both must give empty text and
    // not read outside the tables. QString treats null and empty as equal, so either result from
    // key() passes.
    QCOMPARE(QString::fromLatin1(ReportContents::key(ReportContents::Section(11))), QString());
    QCOMPARE(ReportContents::title(ReportContents::Section(-1)), QString());
    // The lambda graph has a key and is stored like the others, but it is the one section that
    // counts as not available.
    for (int i = 0; i < ReportContents::kSectionCount; ++i)
        QCOMPARE(ReportContents::available(ReportContents::Section(i)), i != ReportContents::LambdaGraph);
}

void TestReportContents::printedLineListsAvailableSections_data() {
    QTest::addColumn<ReportContents>("contents");
    QTest::addColumn<QString>("line");
    // Ten titles for eleven sections: the one that is not available is missing here.
    const QString allTitles = QStringLiteral(
        "Section picture, Soil properties, Analysis settings, Pore water and tension crack, Live loads and seismic "
        "load, Reinforcement, Analysis results, Computation table, Slice forces, F.S. contour in the picture");
    // A note goes in parentheses directly after its title. The section that is off moves behind
    // "not printed" and the order of the others stays.
    QTest::newRow("contour off, a note on water")
        << withSectionOff(ReportContents::Contour, ReportContents::Current)
        << QStringLiteral("Sections printed: Section picture, Soil properties, Analysis settings, Pore water and "
                          "tension crack (none in this case), Live loads and seismic load, Reinforcement, Analysis "
                          "results, Computation table, Slice forces; not printed: F.S. contour in the picture");
    QTest::newRow("all off") << allOff() << QStringLiteral("Sections printed: none; not printed: ") + allTitles;
    // A section that is not available is named on neither side even when its flag is on, so the
    // line is the same as with everything off.
    ReportContents lambdaOnly = allOff();
    lambdaOnly.sections[ReportContents::LambdaGraph] = true;
    QTest::newRow("only the lambda graph on")
        << lambdaOnly << QStringLiteral("Sections printed: none; not printed: ") + allTitles;
    // Turning the water section off moves its title to the second list, where it stands without
    // the note.
    QTest::newRow("lambda graph off, water's note hidden when water is off")
        << withSectionOff(ReportContents::Water, ReportContents::Current)
        << QStringLiteral("Sections printed: Section picture, Soil properties, Analysis settings, Live loads and "
                          "seismic load, Reinforcement, Analysis results, Computation table, Slice forces, F.S. "
                          "contour in the picture; not printed: Pore water and tension crack");
}

void TestReportContents::printedLineListsAvailableSections() {
    QFETCH(ReportContents, contents);
    QFETCH(QString, line);
    // Notes are indexed by section, and an empty string means no note. The same notes serve all
    // the rows, so the row decides whether one is visible.
    std::array<QString, ReportContents::kSectionCount> notes;
    notes[ReportContents::Water] = QStringLiteral("none in this case");
    // This note must never show up, because its section is not listed at all.
    notes[ReportContents::LambdaGraph] = QStringLiteral("never shown");
    QCOMPARE(contents.sectionsPrintedLine(notes), line);
    QVERIFY(!line.contains(QLatin1String("Lambda graph")));

    // All on, no notes: nothing is listed as not printed.
    QVERIFY(!ReportContents().sectionsPrintedLine({}).contains(QLatin1String("not printed")));
}

// Each row gives one tick per case, the index of the open case or -1 for none, and the indices to
// print. The current choice ignores the ticks, so case 2 is printed although it is not ticked. The
// ticked choice ignores the open case unless nothing is ticked, and "all" ignores both.
void TestReportContents::casesOfAReport_data() {
    QTest::addColumn<int>("cases");
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<int>("open");
    QTest::addColumn<QList<int>>("indices");
    QTest::newRow("current") << int(ReportContents::Current) << QList<bool>{true, true, false} << 2 << QList<int>{2};
    QTest::newRow("ticked, open one not ticked")
        << int(ReportContents::Ticked) << QList<bool>{true, false, true} << 1 << QList<int>{0, 2};
    // With nothing ticked the open case stands in, so the report is not empty.
    QTest::newRow("ticked, none ticked: the open one")
        << int(ReportContents::Ticked) << QList<bool>{false, false, false} << 1 << QList<int>{1};
    QTest::newRow("all") << int(ReportContents::All) << QList<bool>{false, true, false} << 0 << QList<int>{0, 1, 2};
    QTest::newRow("no case open, none taken")
        << int(ReportContents::Ticked) << QList<bool>{false} << -1 << QList<int>{};
    // A ticked case does not stand in for a missing open one under the current choice.
    QTest::newRow("current, no case open") << int(ReportContents::Current) << QList<bool>{true} << -1 << QList<int>{};
}

void TestReportContents::casesOfAReport() {
    QFETCH(int, cases);
    QFETCH(QList<bool>, ticks);
    QFETCH(int, open);
    QFETCH(QList<int>, indices);
    // Only the ticks are set; everything else in the cases is left at its default.
    std::vector<tarvelo::AnalysisCase> list(std::size_t(ticks.size()));
    for (int i = 0; i < ticks.size(); ++i)
        list[std::size_t(i)].checked = ticks[i];
    const std::vector<int> got = tarvelo::reportCaseIndicesFor(withCases(ReportContents::Cases(cases)), list, open);
    // The result is copied into a QList because both sides of QCOMPARE have to be of one type.
    QCOMPARE(QList<int>(got.begin(), got.end()), indices);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestReportContents)
#include "tst_reportcontents.moc"
