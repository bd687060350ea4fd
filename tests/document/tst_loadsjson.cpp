// The live loads and seismic coefficients of the project JSON: written with their keys, read back
// as written, defaults when absent, and refusals with a sentence.
#include "DocumentSamples.h"

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"

#include <QUndoStack>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <array>

using json = nlohmann::json;

namespace {

using Loads = std::vector<std::array<double, 3>>;

// Flattens the load records into plain arrays in the order start, end, q, so that a whole list can
// be compared with a literal in one step.
Loads loadsOf(const tarvelo::ProjectState &state) {
    Loads out;
    for (const slope_stability::LiveLoad &load : state.liveLoads)
        out.push_back({load.x_start, load.x_end, load.q});
    return out;
}

// A minimal project with the given members added.
std::string projectWith(const json &members) {
    json project = json::parse(samples::minimalProject());
    // update() replaces a top-level member as a whole and does not merge inside it. A row giving
    // just "kh" therefore yields a seismic object without "kv", which is what the default rows
    // rely on.
    project.update(members);
    return project.dump();
}

} // namespace

// Makes the list type known to Qt's meta-type system, so that it can be a column of a data table
// and be fetched by name.
Q_DECLARE_METATYPE(Loads)

class TestLoadsJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenWithTheirKeys();
    void readBackAsWritten();
    void reading_data();
    void reading();
    void refusals_data();
    void refusals();
    void undoRestoresLoadsAndSeismic();
};

void TestLoadsJson::writtenWithTheirKeys() {
    const json empty = json::parse(tarvelo::projectToJsonString(tarvelo::ProjectState{}));
    // A project without loads still writes both members: an empty list, and an object with two
    // zeros.
    QCOMPARE(empty.at("live_loads"), json::array());
    // A braced list of pairs that each start with a string becomes a JSON object here, not a list
    // of lists.
    QCOMPARE(empty.at("seismic"), json({{"kh", 0.0}, {"kv", 0.0}}));

    const json written = json::parse(tarvelo::projectToJsonString(samples::sampleState()));
    // Compared as parsed JSON, so neither key order nor number layout in the text matters. The
    // second load runs from 30 back to 12 with a negative q, and is written without being sorted
    // or corrected.
    QCOMPARE(
        written.at("live_loads"),
        json::parse(R"([{"q": 10.0, "x_end": 8.5, "x_start": 2.0}, {"q": -2.5, "x_end": 12.0, "x_start": 30.0}])"));
    QCOMPARE(written.at("seismic"), json({{"kh", 0.15}, {"kv", -0.075}}));
}

void TestLoadsJson::readBackAsWritten() {
    const tarvelo::ProjectState read =
        tarvelo::projectFromJsonString(tarvelo::projectToJsonString(samples::sampleState()));
    // A start right of its end stays as typed.
    QCOMPARE(loadsOf(read), (Loads{{2, 8.5, 10}, {30, 12, -2.5}}));
    // Both coefficients lie within -1..1 and have at most three decimals, so the limits applied on
    // reading leave them as they were.
    QCOMPARE(read.seismic.kh, 0.15);
    QCOMPARE(read.seismic.kv, -0.075);
}

void TestLoadsJson::reading_data() {
    QTest::addColumn<QString>("members");
    QTest::addColumn<Loads>("loads");
    QTest::addColumn<double>("kh");
    QTest::addColumn<double>("kv");
    QTest::newRow("neither member: no loads, no seismic load") << "{}" << Loads{} << 0.0 << 0.0;
    QTest::newRow("an empty seismic object") << R"({"seismic": {}})" << Loads{} << 0.0 << 0.0;
    // JSON integers are accepted where the records hold doubles, and the absent "kv" falls back to
    // 0 while "kh" is read.
    QTest::newRow("integers") << R"({"live_loads": [{"x_start": 1, "x_end": 4, "q": 20}], "seismic": {"kh": 1}})"
                              << Loads{{1, 4, 20}} << 1.0 << 0.0;
    // The fields hold -1..1 to three decimals; what they cannot show is not kept either.
    QTest::newRow("beyond the fields' range") << R"({"seismic": {"kh": 2.5, "kv": -7}})" << Loads{} << 1.0 << -1.0;
    // The values are rounded to the nearest thousandth, not cut off: -0.0456 becomes -0.046, where
    // cutting would give -0.045.
    QTest::newRow("more decimals than the fields")
        << R"({"seismic": {"kh": 0.12345, "kv": -0.0456}})" << Loads{} << 0.123 << -0.046;
}

void TestLoadsJson::reading() {
    QFETCH(QString, members);
    QFETCH(Loads, loads);
    QFETCH(double, kh);
    QFETCH(double, kv);
    const tarvelo::ProjectState state = tarvelo::projectFromJsonString(projectWith(json::parse(members.toStdString())));
    QCOMPARE(loadsOf(state), loads);
    // QCOMPARE allows doubles a tiny relative difference, which absorbs rounding noise; an
    // expected 0 is still matched by nothing but 0.
    QCOMPARE(state.seismic.kh, kh);
    QCOMPARE(state.seismic.kv, kv);
}

// The sentences are compared word for word. They name a load by its position counted from 1 and
// quote the offending key with its value as JSON.
void TestLoadsJson::refusals_data() {
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("loads not a list") << R"({"live_loads": {"x_start": 1}})"
                                      << "The project's live loads are not a list.";
    QTest::newRow("a load not an object") << R"({"live_loads": [3]})"
                                          << "Live load 1 is not a JSON object.";
    // An absent key is reported as missing, while a key that is present with null is quoted with
    // its value, as in the next row.
    QTest::newRow("no q") << R"({"live_loads": [{"x_start": 1, "x_end": 2}]})"
                          << "Live load 1 has no valid q (\"q\" is missing).";
    // The first load is valid, so the refusal must name load 2, the entry at index 1.
    QTest::newRow("blank start") << R"({"live_loads": [{"x_start": 1, "x_end": 2, "q": 1},)"
                                    R"( {"x_start": null, "x_end": 2, "q": 1}]})"
                                 << "Live load 2 has no valid start x (\"x_start\": null).";
    // Text that looks like a number is refused, not converted; the quotes around 2 in the sentence
    // show that it was text.
    QTest::newRow("end as text") << R"({"live_loads": [{"x_start": 1, "x_end": "2", "q": 1}]})"
                                 << "Live load 1 has no valid end x (\"x_end\": \"2\").";
    QTest::newRow("seismic not an object") << R"({"seismic": [0.1, 0]})"
                                           << "The project's seismic load is not a JSON object.";
    QTest::newRow("blank kh") << R"({"seismic": {"kh": null}})"
                              << "The project's seismic load has no valid kh (\"kh\": null).";
    QTest::newRow("kv as text") << R"({"seismic": {"kv": "0.1"}})"
                                << "The project's seismic load has no valid kv (\"kv\": \"0.1\").";
}

void TestLoadsJson::refusals() {
    QFETCH(QString, members);
    QFETCH(QString, sentence);
    // This start value stays if nothing is thrown, so a text that is wrongly read fails the
    // comparison below with a clear word.
    QString refusal = QStringLiteral("accepted");
    try {
        tarvelo::projectFromJsonString(projectWith(json::parse(members.toStdString())));
    } catch (const tarvelo::ProjectFormatError &error) {
        refusal = QString::fromUtf8(error.what());
    }
    QCOMPARE(refusal, sentence);
}

// Undo reloads the document from its snapshot text: what the JSON does not carry would be lost.
void TestLoadsJson::undoRestoresLoadsAndSeismic() {
    tarvelo::ProjectDocument document;
    QUndoStack undo;
    document.setUndoStack(&undo);
    document.startSingleCase(QStringLiteral("Case 1"));
    document.edit().liveLoads = {{1, 2, 3}};
    document.edit().seismic = {0.1, 0.05};
    // The baseline is taken after the first edits, which makes them the state that undo returns
    // to. Taken earlier, they would be part of the undo step and vanish with it.
    document.takeSnapshotBaseline();
    document.edit().liveLoads.push_back({4, 5, 6});
    document.edit().seismic.kh = -0.2;
    // Adding a load and changing kh were two edits, but they are pushed together as one step, so a
    // single undo takes back both.
    document.pushSnapshotIfChanged(QStringLiteral("Edit Live Load"));
    QCOMPARE(undo.count(), 1);
    undo.undo();
    QCOMPARE(loadsOf(document.state()), (Loads{{1, 2, 3}}));
    QCOMPARE(document.state().seismic.kh, 0.1);
    QCOMPARE(document.state().seismic.kv, 0.05);
    undo.redo();
    // Redo has to bring back the added load as well as kh, so the later state must be held in the
    // step too.
    QCOMPARE(loadsOf(document.state()), (Loads{{1, 2, 3}, {4, 5, 6}}));
    QCOMPARE(document.state().seismic.kh, -0.2);
}

QTEST_MAIN(TestLoadsJson)
#include "tst_loadsjson.moc"
