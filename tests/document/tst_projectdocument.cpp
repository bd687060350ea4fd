// The project document without a window: its signals, cases, region bookkeeping and snapshot undo.
#include "DocumentSamples.h"

#include "document/ProjectDocument.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using json = nlohmann::json;
using tarvelo::ProjectDocument;

namespace {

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

tarvelo::AnalysisCase namedCase(const char *name) {
    tarvelo::AnalysisCase entry;
    entry.name = QString::fromLatin1(name);
    return entry;
}

// Every change signal of a document, counted.
struct Spies {
    explicit Spies(ProjectDocument *document)
        : section(document, &ProjectDocument::sectionChanged), materials(document, &ProjectDocument::materialsChanged),
          annotations(document, &ProjectDocument::annotationsChanged),
          view(document, &ProjectDocument::viewPrefsChanged), cases(document, &ProjectDocument::casesChanged),
          switched(document, &ProjectDocument::caseSwitched), modified(document, &ProjectDocument::modifiedChanged) {}
    int total() const {
        return section.count() + materials.count() + annotations.count() + view.count() + cases.count() +
               switched.count() + modified.count();
    }
    QSignalSpy section, materials, annotations, view, cases, switched, modified;
};

// A document with one case, as a new window starts, recording its steps on stack.
std::unique_ptr<ProjectDocument> freshDocument(QUndoStack *stack) {
    auto document = std::make_unique<ProjectDocument>();
    document->setUndoStack(stack);
    document->startSingleCase(QStringLiteral("Case 1"));
    document->takeSnapshotBaseline();
    document->markUnmodified();
    return document;
}

} // namespace

class TestProjectDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notifySignalsEachPartInOrder();
    void snapshotUndoAndRedoReloadAndSignal();
    void noStepWhileLoadingOrWithoutChange();
    void refusedTextChangesNothing();
    void documentLoadKeepsResultsOnlyInMemory();
    void moveCaseKeepsTheOpenCaseOpen_data();
    void moveCaseKeepsTheOpenCaseOpen();
    void staleResultsClearedOnce();
    void regionPositionChangeReachesOtherCases();
};

void TestProjectDocument::notifySignalsEachPartInOrder() {
    ProjectDocument document;
    QStringList order;
    connect(&document, &ProjectDocument::viewPrefsChanged, this, [&order] { order << "view"; });
    connect(&document, &ProjectDocument::annotationsChanged, this, [&order] { order << "annotations"; });
    connect(&document, &ProjectDocument::materialsChanged, this, [&order] { order << "materials"; });
    connect(&document, &ProjectDocument::sectionChanged, this, [&order] { order << "section"; });
    connect(&document, &ProjectDocument::casesChanged, this, [&order] { order << "cases"; });
    document.notifyChanged(ProjectDocument::Section | ProjectDocument::Materials);
    QCOMPARE(order, (QStringList{"materials", "section"}));
    order.clear();
    document.loadProjectFromJsonString(samples::stored("project.json"));
    QCOMPARE(order, (QStringList{"view", "annotations", "materials", "section"}));
    QCOMPARE(document.state().points.size(), std::size_t(5));
}

void TestProjectDocument::snapshotUndoAndRedoReloadAndSignal() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    Spies spies(document.get());

    document->edit().points.push_back({1, 2.0, 3.0});
    document->notifyChanged(ProjectDocument::Section);
    document->pushSnapshotIfChanged(QStringLiteral("Add Point"));
    document->edit().materials.push_back({4, QStringLiteral("Clay"), 19, 5, 30, true, QString()});
    document->notifyChanged(ProjectDocument::Materials);
    document->pushSnapshotIfChanged(QStringLiteral("Add Material"));
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.undoText(), QStringLiteral("Add Material"));
    QVERIFY(document->isModified());
    QCOMPARE(spies.modified.count(), 1);
    QCOMPARE(spies.section.count(), 1);
    QCOMPARE(spies.cases.count(), 0); // storing the open case's state in its case is not an edit of the list

    // Undo reloads the records as a case's own state and signals every part.
    bool loadingSeen = false;
    connect(document.get(), &ProjectDocument::sectionChanged, this,
            [&] { loadingSeen = document->loadingCase() && document->applyingSnapshot(); });
    stack.undo();
    QVERIFY(loadingSeen);
    QVERIFY(document->state().materials.empty());
    QCOMPARE(document->state().points.size(), std::size_t(1));
    QCOMPARE(spies.section.count(), 2);
    QCOMPARE(spies.materials.count(), 2);
    QCOMPARE(spies.annotations.count(), 1);
    QCOMPARE(spies.view.count(), 1);
    QCOMPARE(spies.cases.count(), 1);
    QCOMPARE(spies.switched.count(), 0);
    QVERIFY(!document->loadingCase() && !document->applyingSnapshot());
    stack.undo();
    QVERIFY(document->state().points.empty());
    QVERIFY(!document->isModified());
    QCOMPARE(spies.modified.count(), 2);
    QCOMPARE(stack.redoText(), QStringLiteral("Add Point"));

    stack.redo();
    stack.redo();
    QCOMPARE(document->state().materials.size(), std::size_t(1));
    QCOMPARE(document->state().materials[0].name, QStringLiteral("Clay"));
    QVERIFY(document->isModified());
    QCOMPARE(document->lastSnapshot(), document->documentToJsonString(true));
}

void TestProjectDocument::noStepWhileLoadingOrWithoutChange() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    document->pushSnapshotIfChanged(QStringLiteral("Nothing"));
    QCOMPARE(stack.count(), 0);
    document->setLoadingCase(true);
    document->edit().points.push_back({9, 1, 1});
    document->pushSnapshotIfChanged(QStringLiteral("Ignored while a case loads"));
    document->setLoadingCase(false);
    QCOMPARE(stack.count(), 0);
    QVERIFY(!document->isModified());
    // The change made while loading is part of the next step.
    document->edit().points.push_back({10, 2, 2});
    document->pushSnapshotIfChanged(QStringLiteral("Add Point"));
    QCOMPARE(stack.count(), 1);
    // A view that answers a reload with a push of its own records nothing either.
    connect(document.get(), &ProjectDocument::sectionChanged, this,
            [&document] { document->pushSnapshotIfChanged(QStringLiteral("Echo")); });
    stack.undo();
    QVERIFY(document->state().points.empty());
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.index(), 0);
    stack.redo();
    QCOMPARE(document->state().points.size(), std::size_t(2));
    QCOMPARE(stack.count(), 1);
}

void TestProjectDocument::refusedTextChangesNothing() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    document->loadProjectFromJsonString(samples::stored("project.json"));
    const std::string before = document->documentToJsonString(true);
    Spies spies(document.get());
    // The points are good, the third region is not: nothing of the text is taken.
    json damaged = json::parse(samples::stored("document_with_results.json"));
    damaged["geometry"]["regions"][2]["point_ids"] = "1,2,3";
    QVERIFY_THROWS_EXCEPTION(tarvelo::ProjectFormatError, document->loadDocumentFromJsonString(damaged.dump()));
    QVERIFY_THROWS_EXCEPTION(tarvelo::ProjectFormatError, document->loadProjectFromJsonString("{\"format\": 1}"));
    QCOMPARE(spies.total(), 0);
    QCOMPARE(document->documentToJsonString(true), before);
}

void TestProjectDocument::documentLoadKeepsResultsOnlyInMemory() {
    ProjectDocument document;
    tarvelo::AnalysisCase run = namedCase("Case 1");
    run.criticalFs = 1.234;
    run.resultRows = {{QStringLiteral("1"), QStringLiteral("1.234")}};
    tarvelo::AnalysisCase renamed = namedCase("Other");
    renamed.criticalFs = 0.987654321;
    renamed.resultRows = {{QStringLiteral("2")}};
    document.setCases({run, renamed}, 0);
    QSignalSpy switched(&document, &ProjectDocument::caseSwitched);

    document.loadDocumentFromJsonString(samples::stored("document_with_results.json"));
    QCOMPARE(document.cases().size(), std::size_t(3));
    QCOMPARE(document.openCaseIndex(), 1);
    QCOMPARE(switched.count(), 1);
    QCOMPARE(switched.at(0).at(0).toInt(), 1);
    // Rows stay with the case of the same name and F.S.; "Dam été" has none in memory.
    QCOMPARE(document.cases()[0].resultRows, run.resultRows);
    QVERIFY(document.cases()[1].resultRows.empty());
    QCOMPARE(document.state().regions.size(), std::size_t(3));
    QCOMPARE(document.state().regionMaterialIds[1], 7);
}

void TestProjectDocument::moveCaseKeepsTheOpenCaseOpen_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("open");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("openAfter");
    QTest::newRow("the open case down") << 1 << 3 << 1 << "ACDB" << 3;
    QTest::newRow("another case over the open one") << 3 << 0 << 2 << "DABC" << 3;
    QTest::newRow("another case from above past it") << 0 << 2 << 1 << "BCAD" << 0;
    QTest::newRow("beyond the list") << 0 << 4 << 1 << "ABCD" << 1;
}

void TestProjectDocument::moveCaseKeepsTheOpenCaseOpen() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, open);
    QFETCH(QString, order);
    QFETCH(int, openAfter);
    ProjectDocument document;
    document.setCases({namedCase("A"), namedCase("B"), namedCase("C"), namedCase("D")}, open);
    QSignalSpy cases(&document, &ProjectDocument::casesChanged);
    document.moveCase(from, to);
    QString names;
    for (const tarvelo::AnalysisCase &entry : document.cases())
        names += entry.name;
    QCOMPARE(names, order);
    QCOMPARE(document.openCaseIndex(), openAfter);
    QCOMPARE(cases.count(), order == QStringLiteral("ABCD") ? 0 : 1);
}

void TestProjectDocument::staleResultsClearedOnce() {
    ProjectDocument document;
    tarvelo::AnalysisCase run = namedCase("Case 1");
    run.criticalFs = 1.5;
    run.resultRows = {{QStringLiteral("1")}};
    document.setCases({run}, 0);
    QSignalSpy cases(&document, &ProjectDocument::casesChanged);
    document.clearOpenCaseResults();
    document.clearOpenCaseResults();
    QCOMPARE(cases.count(), 1);
    QVERIFY(!document.cases()[0].criticalFs);
    QVERIFY(document.cases()[0].resultRows.empty());
}

void TestProjectDocument::regionPositionChangeReachesOtherCases() {
    ProjectDocument document;
    document.startSingleCase(QStringLiteral("Case 1"));
    const std::string openState = document.cases()[0].projectJson;
    tarvelo::AnalysisCase second = namedCase("Case 2");
    second.projectJson = stateWithCohesions({1, 2, 3});
    tarvelo::AnalysisCase unparsable = namedCase("Case 3");
    unparsable.projectJson = "{";
    document.editCases().push_back(second);
    document.editCases().push_back(unparsable);
    tarvelo::RegionPositionChange change;
    change.kind = tarvelo::RegionPositionChange::ReplaceByPieces;
    change.index = 1;
    change.pieces = 3;
    document.applyRegionPositionChange(change);
    QCOMPARE(cohesionsOf(document.cases()[1].projectJson), (std::vector<double>{1, 2, 2, 2, 3}));
    QCOMPARE(document.cases()[0].projectJson, openState); // the open case's lists are the editor's
    QCOMPARE(document.cases()[2].projectJson, std::string("{"));
}

QTEST_MAIN(TestProjectDocument)
#include "tst_projectdocument.moc"
