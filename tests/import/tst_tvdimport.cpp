// The legacy import command over a stand-in window: what it asks, in what order, the failures and
// their texts, and the project JSON it writes.
#include "import/TvdImport.h"
#include "import/TvdImporter.h"
#include "import/TvdProject.h"
#include "tvd_builder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

using json = nlohmann::json;
using tvdtest::TvdBuilder;

namespace {

// Answers the next message box once it shows, keeping its text; gives up after 10 s.
void answerNextBox(QString *text) {
    // Call this before the code that opens the box. A modal box blocks its caller but runs an
    // event loop of its own, and the timer fires inside that loop. The string behind text must
    // live until the box is answered or the wait ends.
    auto *poll = new QTimer;
    // The count has to outlive this function, which returns before the first tick, so the callback
    // shares ownership of it.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Only ticks without a box are counted. At 10 ms each, the thousandth comes after about 10
        // s and falls through to stop the timer, leaving the text empty so that the caller's
        // comparison fails.
        if (!box && ++*ticks < 1000)
            return;
        if (box) {
            *text = box->windowTitle() + "|" + box->text();
            // The text is taken before accept(), which closes the box and lets the import go on.
            box->accept();
        }
        poll->stop();
        // The timer is still emitting its signal here, so it must not be deleted directly;
        // deleteLater() waits until control is back in an event loop.
        poll->deleteLater();
    });
    poll->start(10);
}

// The keys "other", "extra" and "keep" are there to show how each section is written: those in
// project_settings and ui_prefs must survive an import, while the one in seismic goes because that
// object is replaced whole.
const std::string kFresh = R"({"format":"slope_stability_project","version":2,"geometry":{"points":[],"regions":[]},
"materials":[],"water_table_points":[],"pore_pressure":{"mode":0,"ru":0.0},"project_settings":{"gamma_w":9.807,
"other":1},"live_loads":[],"seismic":{"kh":0.0,"kv":0.0,"extra":true},"tension_crack":{"enabled":false},
"ui_prefs":{"min_sliding_depth":0.1,"keep":3}})";

// Plays the window for TvdImport. Its actions are logged in one list, so a single comparison
// checks both what was done and in what order, and the fields below let a test cancel the save
// question or make a step fail.
class FakeServices : public tarvelo::ImportFileServices {
public:
    QStringList calls;
    bool saveAnswer = true;
    // A text here makes loadProjectFromJsonString() throw it; empty means the load succeeds.
    // restoreFailure works the same way for restoreStateBefore().
    std::string loadFailure;
    std::string restoreFailure;
    // The last project text that loaded without failing. projectToJsonString() hands it back from
    // then on.
    std::string loaded;
    std::vector<tarvelo::AnalysisCase> cases;
    QString status;
    QStringList notes;

    QWidget *window() override { return nullptr; }
    QString projectPath() override { return {}; }
    bool maybeSaveChanges(const QString &action) override {
        calls << "save? " + action;
        return saveAnswer;
    }
    void captureStateBefore() override { calls << "capture"; }
    void restoreStateBefore() override {
        // Logged before the possible throw, so the list shows an attempt even when it fails.
        calls << "restore";
        if (!restoreFailure.empty())
            throw std::runtime_error(restoreFailure);
    }
    void resetToFreshProject() override { calls << "fresh"; }
    // Gives the fresh project until something has been loaded. Reads are not logged, so the tests
    // do not fix how often or when the import asks for the text.
    std::string projectToJsonString() override { return loaded.empty() ? kFresh : loaded; }
    void loadProjectFromJsonString(const std::string &text) override {
        calls << "load";
        if (!loadFailure.empty())
            throw std::runtime_error(loadFailure);
        loaded = text;
    }
    void setLoading(bool loading) override { calls << (loading ? "loading on" : "loading off"); }
    void replaceCases(std::vector<tarvelo::AnalysisCase> list) override {
        calls << "cases";
        cases = std::move(list);
    }
    void refreshCaseList() override { calls << "case list"; }
    void updateCanvasFromInputs() override { calls << "canvas"; }
    void zoomToExtent() override { calls << "zoom"; }
    void clearProjectPath() override { calls << "untitled"; }
    void pushWholeWindowStep(const QString &name) override { calls << "step " + name; }
    void setStatus(const QString &sheet, const QString &text) override {
        // Style and message are joined so that one comparison covers both.
        status = sheet + text;
        calls << "status";
    }
    void showImportNotes(const QString &, const QStringList &list, const QStringList &names) override {
        notes = list;
        // Logs the number of names, not of notes; the notes themselves are kept in the field.
        calls << QString("notes %1").arg(names.size());
    }
};

} // namespace

class TestTvdImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void importsAsOneStepInTheWindowsOrder();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void loadFailureRestoresAndSaysWhetherItCould_data();
    void loadFailureRestoresAndSaysWhetherItCould();
    void projectJsonTakesTheSectionsKeys();
    void projectJsonLeavesWhatTheSectionLacks();

private:
    QString write(const QString &name, const std::string &bytes) {
        const QString path = dir_.filePath(name);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before its path is returned. Binary mode keeps the builder's line
        // ends as they are.
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir dir_;
};

void TestTvdImport::importsAsOneStepInTheWindowsOrder() {
    FakeServices services;
    tarvelo::TvdImport(services).importTvdFile(write("bank.old.tvd", TvdBuilder().bytes()));
    // The capture has to come before the fresh project replaces the model. Loading is switched off
    // again before the cases and the canvas are refreshed, and the undo step comes once the
    // project is untitled, so it covers all the changes before it.
    QCOMPARE(services.calls, (QStringList{"save? importing \"bank.old.tvd\"", "capture", "fresh", "loading on", "load",
                                          "loading off", "cases", "case list", "canvas", "zoom", "untitled",
                                          "step Import Tarvelo 2.0", "status", "notes 0"}));
    QCOMPARE(services.cases.size(), std::size_t(1));
    // Only the last suffix is dropped: bank.old.tvd gives the case name bank.old, not bank.
    QCOMPARE(services.cases[0].name, QStringLiteral("bank.old"));
    QVERIFY(services.cases[0].checked);
    QVERIFY(!services.cases[0].hasResult());
    // The case holds the very text that was loaded, so the case and the open project start out the
    // same.
    QCOMPARE(services.cases[0].state, services.loaded);
    QCOMPARE(services.status, QStringLiteral("color: #a60;Imported 1 region(s) and 1 material(s) from bank.old.tvd; "
                                             "2 note(s) to read"));
    // These are the two notes the status line announces. The "notes 0" in the call list counts the
    // names passed along with them.
    QCOMPARE(services.notes.size(), 2);
}

void TestTvdImport::refusalsChangeNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("saveAnswer");
    QTest::addColumn<QString>("box");
    TvdBuilder wrongFirst;
    // The altered first line contains markup. The expected message names only the line it wanted
    // and does not repeat what it found.
    wrongFirst.set("first", "Tarvelo <b>2.0</b>");
    QTest::newRow("first line") << QByteArray::fromStdString(wrongFirst.bytes()) << true
                                << "Import Tarvelo 2.0 Failed|Could not read this file:\nNot a Tarvelo 2.0 data file: "
                                   "its first line is not \"=====Tarvelo_2.0_Data=====\".";
    TvdBuilder noSoil;
    // This refusal has a text of its own, without the "Could not read this file" opening that the
    // wrong first line and the missing geometry share.
    noSoil.soils.clear();
    QTest::newRow("no soil") << QByteArray::fromStdString(noSoil.bytes()) << true
                             << "Import Tarvelo 2.0 Failed|No soil layer could be made from the file's lines; nothing "
                                "imported.";
    TvdBuilder noPoints;
    noPoints.points.clear();
    QTest::newRow("no geometry") << QByteArray::fromStdString(noPoints.bytes()) << true
                                 << "Import Tarvelo 2.0 Failed|Could not read this file:\nThe file has no geometry.";
    // The empty text means that no box is expected: the user has cancelled and needs no message.
    QTest::newRow("save question cancelled") << QByteArray::fromStdString(TvdBuilder().bytes()) << false << QString();
}

void TestTvdImport::refusalsChangeNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, saveAnswer);
    QFETCH(QString, box);
    FakeServices services;
    services.saveAnswer = saveAnswer;
    QString shown;
    // The poll is started only when a box is due. Otherwise it would still be running after this
    // test, holding a pointer to a local string that is gone.
    if (!box.isEmpty())
        answerNextBox(&shown);
    tarvelo::TvdImport(services).importTvdFile(write("refused.tvd", bytes.toStdString()));
    QCOMPARE(shown, box);
    // A file that is refused leaves no calls at all, not even the save question, so it must be
    // read and checked before the user is asked anything. When the user cancels, that question is
    // the only call.
    QCOMPARE(services.calls, saveAnswer ? QStringList() : QStringList{"save? importing \"refused.tvd\""});
}

void TestTvdImport::loadFailureRestoresAndSaysWhetherItCould_data() {
    QTest::addColumn<QString>("restoreFailure");
    QTest::addColumn<QString>("tail");
    // An empty failure text lets the restore succeed.
    QTest::newRow("restored") << QString() << "\n\nYour previous model has been restored.";
    QTest::newRow("restore failed too")
        << "bad document"
        << "\n\nThe document could NOT be restored either (bad document). Save nothing from this window; reopen your "
           "file.";
}

void TestTvdImport::loadFailureRestoresAndSaysWhetherItCould() {
    QFETCH(QString, restoreFailure);
    QFETCH(QString, tail);
    FakeServices services;
    // The file itself is good, so the import gets as far as replacing the model and fails only
    // then, when there is something to put back.
    services.loadFailure = "The project has no points.";
    services.restoreFailure = restoreFailure.toStdString();
    QString shown;
    answerNextBox(&shown);
    tarvelo::TvdImport(services).importTvdFile(write("fails.tvd", TvdBuilder().bytes()));
    QCOMPARE(shown, "Import Tarvelo 2.0 Failed|The converted model would not load:\nThe project has no points." + tail);
    // Loading is switched off even though the load threw, and the canvas is redrawn in both rows,
    // also when the restore throws. The cases, the undo step and the status are not touched.
    QCOMPARE(services.calls, (QStringList{"save? importing \"fails.tvd\"", "capture", "fresh", "loading on", "load",
                                          "loading off", "restore", "canvas"}));
}

// Calls the conversion directly, with no window. Nearly every part of the section is filled in, so
// each one must show up in the project.
void TestTvdImport::projectJsonTakesTheSectionsKeys() {
    tarvelo::TvdSection section;
    section.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}};
    // The first number of a region is its material, the list its points. No material has the
    // number 9.
    section.regions = {{4, {1, 2, 3}}, {9, {1, 2, 3}}}; // the second has no material and is not written
    section.materials = {{4, "Clay", "#FF0000", 17.652, 19.6133, 30}};
    section.waterTable = {{0, 4}, {10, 4}};
    section.gammaW = 10.003;
    section.liveLoads = {{2, 6, 14.709975}};
    section.seismicOn = true;
    section.kh = 0.15;
    section.crackLine = {{3, 5}, {3, 3}};
    section.crackWaterFraction = 0.5;
    section.poreMode = 2;
    section.ru = 0.25;
    section.ruByMaterial = {{4, 0.2}};
    section.minDepth = 1.5;
    const json p = json::parse(tarvelo::tvdSectionToProjectJson(kFresh, section));
    QCOMPARE(p["geometry"]["points"].size(), std::size_t(3));
    QCOMPARE(p["geometry"]["points"][2]["id"].get<int>(), 3);
    QCOMPARE(p["geometry"]["regions"].size(), std::size_t(1));
    const json &region = p["geometry"]["regions"][0];
    // The written region gets a number of its own, 1, while the section's 4 becomes its
    // material_id.
    QCOMPARE(region["id"].get<int>(), 1);
    QCOMPARE(region["material_id"].get<int>(), 4);
    QVERIFY(region["point_ids"] == json::array({1, 2, 3}));
    // The material's 19.6133 is written on the region too, not only looked up through the
    // material.
    QCOMPARE(region["c"].get<double>(), 19.6133);
    QCOMPARE(region["pore_pressure_acts"].get<bool>(), true);
    QCOMPARE(p["materials"][0]["name"].get<std::string>(), std::string("Clay"));
    QCOMPARE(p["materials"][0]["color"].get<std::string>(), std::string("#FF0000"));
    QCOMPARE(p["materials"][0]["pore_water_acts"].get<bool>(), true);
    QCOMPARE(p["water_table_points"][1]["y"].get<double>(), 4.0);
    QCOMPARE(p["project_settings"]["gamma_w"].get<double>(), 10.003);
    QCOMPARE(p["project_settings"]["other"].get<int>(), 1);
    QVERIFY(p["live_loads"][0] == (json{{"x_start", 2.0}, {"x_end", 6.0}, {"q", 14.709975}}));
    // Comparing the whole object shows that "extra" is gone and that kv is written as 0 although
    // the section was given only kh.
    QVERIFY(p["seismic"] == (json{{"kh", 0.15}, {"kv", 0.0}}));
    QCOMPARE(p["tension_crack"]["enabled"].get<bool>(), true);
    QCOMPARE(p["tension_crack"]["water_fraction"].get<double>(), 0.5);
    QCOMPARE(p["tension_crack"]["line"].size(), std::size_t(2));
    QCOMPARE(p["pore_pressure"]["mode"].get<int>(), 2);
    QCOMPARE(p["pore_pressure"]["ru"].get<double>(), 0.25);
    QCOMPARE(p["pore_pressure"]["ru_layers"].get<bool>(), true);
    // Only the material listed in the section appears here; the general ru of 0.25 stays beside it
    // under its own key.
    QVERIFY(p["pore_pressure"]["ru_by_material"] == json::array({{{"material_id", 4}, {"ru", 0.2}}}));
    QCOMPARE(p["ui_prefs"]["min_sliding_depth"].get<double>(), 1.5);
    QCOMPARE(p["ui_prefs"]["keep"].get<int>(), 3);
}

void TestTvdImport::projectJsonLeavesWhatTheSectionLacks() {
    tarvelo::TvdSection section;
    section.waterTable = {{0, 4}, {10, 4}};
    // A crack line needs two points, so this single one must leave the fresh tension crack as it
    // was.
    section.crackLine = {{3, 5}};
    const json fresh = json::parse(kFresh);
    json p = json::parse(tarvelo::tvdSectionToProjectJson(kFresh, section));
    // A water table with no pore mode set gives the project mode 1.
    QCOMPARE(p["pore_pressure"]["mode"].get<int>(), 1);
    QVERIFY(p["seismic"] == fresh["seismic"]);
    QVERIFY(p["tension_crack"] == fresh["tension_crack"]);
    QVERIFY(p["ui_prefs"] == fresh["ui_prefs"]);
    QVERIFY(!p["pore_pressure"].contains("ru_layers"));
    // The same section is used again with its water table still in place, so the ru setting must
    // win over it. The two numberings differ: the section's 1, one ru for all, and its 2, ru by
    // material, both become the project's mode 2.
    section.poreMode = 1;
    section.ru = 0.3;
    p = json::parse(tarvelo::tvdSectionToProjectJson(kFresh, section));
    QCOMPARE(p["pore_pressure"]["mode"].get<int>(), 2);
    QCOMPARE(p["pore_pressure"]["ru"].get<double>(), 0.3);
    // One ru for the whole model needs no list by material, so the key must be absent rather than
    // empty.
    QVERIFY(!p["pore_pressure"].contains("ru_by_material"));
}

// The message boxes need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestTvdImport)
#include "tst_tvdimport.moc"
