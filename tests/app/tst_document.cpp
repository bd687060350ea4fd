#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"

#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using json = nlohmann::json;

namespace {

slope_stability::Region region(int id, std::vector<int> outline, double c) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(outline);
    r.unit_weight = 18.0;
    r.c = c;
    r.phi_deg = 25.0;
    return r;
}

// A case state whose regions carry the cohesions given, by position.
std::string stateWithCohesions(const std::vector<double> &cohesions) {
    json regions = json::array();
    for (std::size_t k = 0; k < cohesions.size(); ++k)
        regions.push_back({{"id", int(k) + 1}, {"c", cohesions[k]}, {"material_id", -1}});
    return json{{"format", "slope_stability_project"}, {"geometry", {{"points", json::array()}, {"regions", regions}}}}
        .dump();
}

std::vector<double> cohesionsOf(const std::string &state) {
    std::vector<double> values;
    const json parsed = json::parse(state);
    for (const json &r : parsed.at("geometry").at("regions"))
        values.push_back(r.at("c").get<double>());
    return values;
}

} // namespace

class TestDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void projectJsonRoundTrip();
    void documentIsCompactWithSortedKeys();
    void snapshotOnlyWhenChanged();
    void regionPositionChangeReachesOtherCases_data();
    void regionPositionChangeReachesOtherCases();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestDocument::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestDocument::init() {
    PrivateSettings::clear();
}

void TestDocument::projectJsonRoundTrip() {
    MainWindow window;
    window.points = {{1, 0.1, 0}, {2, 10, 0}, {3, 10, 5}};
    window.regions = {region(4, {1, 2, 3}, 12.5), region(6, {3, 2, 1}, 0)};
    window.regions[1].pore_pressure_acts = false;
    window.regionMaterialIds = {-1, 7};
    window.labelOffsets = {std::nullopt, std::make_pair(1.5, -2.0)};
    window.materials.push_back({7, QStringLiteral("Sandy ü"), 19, 0, 33, false, QStringLiteral("#a0b0c0")});
    window.textAnnotations.push_back({1, 2, QStringLiteral("Crest")});
    window.arrowAnnotations.push_back({1, 2, 3, 4});
    window.axisOriginX = 5.0;
    window.axisOriginY = -1.0;
    const std::string text = window.projectToJsonString();

    const json project = json::parse(text);
    QCOMPARE(project.at("format").get<std::string>(), std::string("slope_stability_project"));
    QCOMPARE(project.at("version").get<int>(), 2);
    const json &second = project.at("geometry").at("regions").at(1);
    QCOMPARE(second.at("material_id").get<int>(), 7);
    QCOMPARE(second.at("label_offset").at(1).get<double>(), -2.0);
    QVERIFY(!project.at("geometry").at("regions").at(0).contains("label_offset"));
    QCOMPARE(project.at("ui_prefs").at("axis_position").at("x").get<double>(), 5.0);

    MainWindow other;
    other.loadProjectFromJsonString(text);
    QCOMPARE(other.projectToJsonString(), text);
    QCOMPARE(other.pointsTable->rowCount(), 3);
    QCOMPARE(other.regionsTable->item(1, 1)->text(), QStringLiteral("3,2,1"));
    QCOMPARE(other.materials.front().name, QStringLiteral("Sandy ü"));

    QVERIFY_THROWS_EXCEPTION(std::exception, other.loadProjectFromJsonString("{\"format\": \"other\"}"));
}

void TestDocument::documentIsCompactWithSortedKeys() {
    MainWindow window;
    window.points = {{1, 0, 0}};
    const std::string document = window.documentToJsonString(true);
    QVERIFY(document.find('\n') == std::string::npos);
    const json parsed = json::parse(document);
    QCOMPARE(parsed.at("current_case").get<int>(), 0);
    QCOMPARE(parsed.at("cases").size(), std::size_t(1));
    QCOMPARE(parsed.at("cases").at(0).at("state").at("geometry").at("points").size(), std::size_t(1));
    // Keys in byte order, whatever order they were added in.
    QVERIFY(document.find("\"arrow_annotations\"") < document.find("\"cases\""));
    QVERIFY(document.find("\"cases\"") < document.find("\"format\""));
}

void TestDocument::snapshotOnlyWhenChanged() {
    MainWindow window;
    window.pushSnapshotIfChanged(QStringLiteral("Nothing"));
    QCOMPARE(window.undoStack->count(), 0);
    window.onAddPoint();
    QCOMPARE(window.undoStack->count(), 1);
    window.applyingSnapshot = true;
    window.points.push_back({9, 1, 1});
    window.pushSnapshotIfChanged(QStringLiteral("Ignored while applying"));
    window.applyingSnapshot = false;
    QCOMPARE(window.undoStack->count(), 1);
    window.undoStack->undo();
    QVERIFY(window.points.empty());
    QCOMPARE(window.pointsTable->rowCount(), 0);
}

void TestDocument::regionPositionChangeReachesOtherCases_data() {
    using Change = MainWindow::RegionPositionChange;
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

void TestDocument::regionPositionChangeReachesOtherCases() {
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(int, pieces);
    QFETCH(std::vector<int>, order);
    QFETCH(std::vector<double>, expected);
    MainWindow window;
    MainWindow::AnalysisCase second;
    second.name = QStringLiteral("Case 2");
    second.projectJson = stateWithCohesions({1, 2, 3});
    window.cases.push_back(second);
    const std::string openState = window.cases[0].projectJson;
    MainWindow::RegionPositionChange change;
    change.kind = MainWindow::RegionPositionChange::Kind(kind);
    change.index = index;
    change.pieces = pieces;
    change.newOrder = order;
    window.applyRegionPositionChange(change);
    QCOMPARE(cohesionsOf(window.cases[1].projectJson), expected);
    QCOMPARE(window.cases[0].projectJson, openState); // the open case's lists are the window's own
}

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
