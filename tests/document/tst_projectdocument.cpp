// The project document without a window: its signals, cases, region bookkeeping and snapshot undo.
#include "DocumentSamples.h"

#include "document/CaseInputsPrint.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"
#include "document/ProjectSnapshotCommand.h"
#include "document/SavedResults.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>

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

// The sample section in two cases, "Case 1" open; the snapshot of it is where undo starts.
void openTwoCases(ProjectDocument &document) {
    document.edit() = samples::sampleState();
    document.startSingleCase(QStringLiteral("Case 1"));
    std::vector<tarvelo::AnalysisCase> cases = document.cases();
    tarvelo::AnalysisCase second = cases[0];
    second.name = QStringLiteral("Case 2");
    cases.push_back(second);
    document.setCases(cases, 0);
    document.takeSnapshotBaseline();
    document.markUnmodified();
}

void setCohesion(ProjectDocument &document, std::size_t region, double c, const QString &step) {
    document.edit().regions[region].c = c;
    document.notifyChanged(ProjectDocument::Section);
    document.pushSnapshotIfChanged(step);
}

void switchTo(ProjectDocument &document, int index) {
    document.captureCurrentCaseState();
    document.applyCaseState(index);
    document.undoBaselineOnOpenCase();
}

// The sample section in three cases, the second open, with results as runs leave them:
// "Case 1" with its rows, "Dam été" with an F.S. but no rows.
std::string documentWithResults() {
    ProjectDocument source;
    source.edit() = samples::sampleState();
    source.startSingleCase(QStringLiteral("Case 1"));
    tarvelo::AnalysisCase first = source.cases()[0];
    tarvelo::AnalysisCase dam = first;
    dam.name = QString::fromUtf8("Dam \xc3\xa9t\xc3\xa9");
    tarvelo::AnalysisCase empty = first;
    empty.name = QStringLiteral("Empty");
    first.criticalFs = 1.234;
    first.criticalFsMethod = QStringLiteral("Bishop");
    first.resultRows = {samples::resultRow(first.name, first.criticalFsMethod, 1.234)};
    source.setCases({first, dam, empty}, 1);
    // Each result is stamped as its run ends, before the next run.
    source.stampCaseResult(0, std::string());
    source.editCases()[1].criticalFs = 0.987654321;
    source.editCases()[1].criticalFsMethod = QStringLiteral("Spencer");
    source.stampCaseResult(1, std::string());
    return source.documentToJsonString(true);
}

// What a run of three cases leaves in the undo history: the steps, the document each undo and
// redo goes to, the last recorded state and the modified flag; and, for the states kept
// unwritten, whether the second step's state after and the third's before were written by the
// time the run ended.
struct BatchHistory {
    int steps = 0;
    std::vector<std::string> undone;
    std::vector<std::string> redone;
    std::string last;
    bool modified = false;
    bool middleStatesWritten = true;
    bool contoursKept = false; // the contour values of every case, which no recorded state holds
};

BatchHistory runThreeCaseBatch(bool deferred, bool savedInputChanges) {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    std::vector<tarvelo::AnalysisCase> cases = document.cases();
    cases.push_back(cases[1]);
    cases.back().name = QStringLiteral("Case 3");
    document.setCases(cases, 0);
    document.takeSnapshotBaseline();
    document.markUnmodified();

    // As the Run command goes through ticked cases: open each, place its circle (which is no
    // saved input) and record the step, then stamp the result and its details.
    document.setDeferredBaselines(deferred);
    for (int k = 0; k < 3; ++k) {
        document.captureCurrentCaseState();
        document.applyCaseState(k);
        document.edit().analysis.trialCircle = {true, 20.0 + k, 25.0, 18.0 + k};
        if (k == 1 && savedInputChanges)
            document.edit().analysis.sliceCount += 1;
        document.notifyChanged(ProjectDocument::AnalysisSettings);
        document.pushSnapshotIfChanged(QStringLiteral("Search Critical Surface"));
        tarvelo::AnalysisCase &entry = document.editCases()[std::size_t(k)];
        entry.criticalFs = 1.25 + 0.1 * k;
        entry.criticalFsMethod = QStringLiteral("Bishop");
        entry.resultRows = {samples::resultRow(entry.name, entry.criticalFsMethod, *entry.criticalFs)};
        entry.centreGridFs.resize(1);
        entry.centreGridFs[0].nx = k + 1;
        document.stampCaseResult(k, std::string());
        document.undoBaselineOnOpenCase();
    }
    document.setDeferredBaselines(false);
    document.captureCurrentCaseState();
    document.applyCaseState(0);
    document.undoBaselineOnOpenCase();

    BatchHistory history;
    history.contoursKept = true;
    for (int k = 0; k < 3; ++k) {
        const std::vector<slope_stability::CentreGridFs> &grids = document.cases()[std::size_t(k)].centreGridFs;
        history.contoursKept = history.contoursKept && grids.size() == 1 && grids[0].nx == k + 1;
    }
    history.steps = stack.count();
    if (history.steps == 3) {
        const auto step = [&stack](int index) {
            return static_cast<const tarvelo::ProjectSnapshotCommand *>(stack.command(index));
        };
        history.middleStatesWritten = step(1)->after()->written() || step(2)->before()->written();
    }
    // A stamp's time may differ between two runs by a second: it is no part of the history.
    const auto timeless = [](const std::string &text) {
        static const std::regex stamp("\"computed_at\":\"[^\"]*\"");
        return std::regex_replace(text, stamp, "\"computed_at\":\"\"");
    };
    history.modified = document.isModified();
    history.last = timeless(document.lastSnapshot());
    while (stack.canUndo()) {
        stack.undo();
        history.undone.push_back(timeless(document.documentToJsonString(true)));
    }
    while (stack.canRedo()) {
        stack.redo();
        history.redone.push_back(timeless(document.documentToJsonString(true)));
    }
    return history;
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
    void casesSwitchBackAndForthIntact();
    void caseStateNowTakesTheSharedParts();
    void undoAndRedoAcrossACaseSwitch();
    void modifiedFollowsTheSavedState();
    void savedKeyIsThatOfTheStateRecorded();
    void stateRecordedForLaterIsTheDocumentWhenRecorded();
    void recordedStatesNameTheOpenCaseOfTheirText();
    void failedUndoKeepsTheLastStateThatLoaded();
    void storedResultsStayWhileTheirInputsDo();
    void baselineIsTheDocumentAsItWasSet_data();
    void baselineIsTheDocumentAsItWasSet();
    void batchStepsAreTheSameWrittenAtOnceOrWhenRead_data();
    void batchStepsAreTheSameWrittenAtOnceOrWhenRead();
    void resultOfInputsChangedDuringTheRunIsNotKept();
    void editsDropTheResultsTheyChange();
    void invalidationVoidsTheOpenResultButKeepsItsStamp();
    void checkSeesAStoredStateChangedBehindTheScreen();
    void pointEditsOfASurveyedOutlineUndoExactlyAndSaveAsThePlainWriter();
    void printsHeldForTheScreenAreThoseWorkedOutAfresh();
    void heldOpenTextIsThePlainWritersAfterEachChange();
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
    const std::string text = documentWithResults();
    ProjectDocument document;
    tarvelo::AnalysisCase run = namedCase("Case 1");
    run.criticalFs = 1.234;
    run.criticalFsMethod = QStringLiteral("Bishop");
    run.resultRows = {samples::resultRow(run.name, run.criticalFsMethod, 1.234)};
    run.centreGridFs.resize(1);
    run.centreGridFs[0].fs = {1.5, 1.25};
    tarvelo::AnalysisCase dam = namedCase("Dam");
    dam.name = QString::fromUtf8("Dam \xc3\xa9t\xc3\xa9");
    dam.criticalFs = 0.987654321;
    dam.criticalFsMethod = QStringLiteral("Spencer");
    dam.resultRows = {samples::resultRow(dam.name, dam.criticalFsMethod, 0.988)};
    document.setCases({run, dam}, 0);
    QSignalSpy switched(&document, &ProjectDocument::caseSwitched);

    document.loadDocumentFromJsonString(text);
    QCOMPARE(document.cases().size(), std::size_t(3));
    QCOMPARE(document.openCaseIndex(), 1);
    QCOMPARE(switched.count(), 1);
    QCOMPARE(switched.at(0).at(0).toInt(), 1);
    // The contour values, which no document carries, come back for the same name, F.S. and method;
    // rows come from memory only where the document has none.
    QCOMPARE(document.cases()[0].centreGridFs.size(), std::size_t(1));
    QCOMPARE(document.cases()[0].resultRows.size(), std::size_t(1));
    QVERIFY(document.cases()[0].resultRows[0][0] != run.resultRows[0][0]); // the document's own
    QCOMPARE(document.cases()[1].resultRows, dam.resultRows);
    QCOMPARE(document.state().regions.size(), std::size_t(3));
    QCOMPARE(document.state().regionMaterialIds[1], 7);

    // Without rows in memory of the same method, a result without rows is dropped whole.
    ProjectDocument other;
    dam.criticalFsMethod = QStringLiteral("Bishop");
    other.setCases({dam}, 0);
    other.loadDocumentFromJsonString(text);
    QVERIFY(!other.cases()[1].criticalFs);
    QVERIFY(other.cases()[1].inputsPrint.empty());
    QVERIFY(!other.cases()[1].fromFile);
    QVERIFY(other.cases()[0].criticalFs); // it carries its rows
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
    run.resultRows = {samples::resultRow(run.name, QStringLiteral("Bishop"), 1.5)};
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
    const std::string openState = document.cases()[0].state;
    tarvelo::AnalysisCase second = namedCase("Case 2");
    second.state = stateWithCohesions({1, 2, 3});
    tarvelo::AnalysisCase unparsable = namedCase("Case 3");
    unparsable.state = "{";
    document.editCases().push_back(second);
    document.editCases().push_back(unparsable);
    tarvelo::RegionPositionChange change;
    change.kind = tarvelo::RegionPositionChange::ReplaceByPieces;
    change.index = 1;
    change.pieces = 3;
    document.applyRegionPositionChange(change);
    QCOMPARE(cohesionsOf(document.cases()[1].state), (std::vector<double>{1, 2, 2, 2, 3}));
    QCOMPARE(document.cases()[0].state, openState); // the open case's lists are the editor's
    QCOMPARE(document.cases()[2].state, std::string("{"));
}

void TestProjectDocument::casesSwitchBackAndForthIntact() {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    // Case 1: a soil value and a label of its own.
    document.edit().textAnnotations.push_back({7, 7, QStringLiteral("Case 1 only")});
    setCohesion(document, 0, 11, QStringLiteral("Edit"));
    QSignalSpy switched(&document, &ProjectDocument::caseSwitched);

    switchTo(document, 1);
    QCOMPARE(document.openCaseIndex(), 1);
    QCOMPARE(switched.count(), 1);
    QCOMPARE(document.state().regions[0].c, 12.5);
    QCOMPARE(document.state().textAnnotations.size(), std::size_t(2));
    // Case 2: its own soil value and arrow, and a material for every case.
    document.edit().arrowAnnotations.push_back({0, 0, 1, 1});
    document.edit().materials.push_back({20, QStringLiteral("Gravel"), 21, 0, 38, true, QString()});
    setCohesion(document, 0, 22, QStringLiteral("Edit"));
    const std::string secondState = document.projectToJsonString();

    for (int round = 0; round < 2; ++round) {
        switchTo(document, 0);
        QCOMPARE(document.state().regions[0].c, 11.0);
        QCOMPARE(document.state().textAnnotations.back().text, QStringLiteral("Case 1 only"));
        QCOMPARE(document.state().arrowAnnotations.size(), std::size_t(1));
        QCOMPARE(document.state().materials.back().name, QStringLiteral("Gravel")); // shared
        switchTo(document, 1);
        QCOMPARE(document.projectToJsonString(), secondState);
    }
    // Switching records no step.
    QCOMPARE(stack.count(), 2);
}

void TestProjectDocument::caseStateNowTakesTheSharedParts() {
    ProjectDocument document;
    openTwoCases(document);
    setCohesion(document, 0, 11, QStringLiteral("Edit"));
    switchTo(document, 1);
    document.edit().points[0].x = -4;
    document.edit().regions[1].c = 99;
    const json closed = json::parse(document.caseStateNow(0));
    QCOMPARE(closed.at("geometry").at("points")[0].at("x"), json(-4.0));
    QCOMPARE(closed.at("geometry").at("regions")[0].at("c"), json(11.0));
    QVERIFY(closed.at("geometry").at("regions")[1].at("c").is_null()); // its own blank, not 99
    QCOMPARE(document.caseStateNow(1), document.projectToJsonString());
    QVERIFY(document.caseStateNow(2).empty());
    // All at once, each as it is alone; a stored state that is no project comes back empty.
    const std::vector<int> indices{1, 0, 2, -1, 0};
    std::vector<std::string> alone;
    for (int index : indices)
        alone.push_back(document.caseStateNow(index));
    QCOMPARE(document.caseStatesNow(indices), alone);
    document.editCases()[0].state = "{not json";
    const std::vector<std::string> broken = document.caseStatesNow({0, 1});
    QVERIFY(broken[0].empty());
    QCOMPARE(broken[1], document.projectToJsonString());
}

void TestProjectDocument::undoAndRedoAcrossACaseSwitch() {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    setCohesion(document, 0, 11, QStringLiteral("Edit Case 1"));
    switchTo(document, 1);
    setCohesion(document, 0, 22, QStringLiteral("Edit Case 2"));
    QCOMPARE(stack.count(), 2);

    stack.undo(); // the step of case 2: case 2 stays open with its value as it was
    QCOMPARE(document.openCaseIndex(), 1);
    QCOMPARE(document.state().regions[0].c, 12.5);
    stack.undo(); // across the switch: case 1 opens again, without its edit
    QCOMPARE(document.openCaseIndex(), 0);
    QCOMPARE(document.state().regions[0].c, 12.5);
    QVERIFY(!document.isModified());
    stack.redo();
    QCOMPARE(document.openCaseIndex(), 0);
    QCOMPARE(document.state().regions[0].c, 11.0);
    stack.redo();
    QCOMPARE(document.openCaseIndex(), 1);
    QCOMPARE(document.state().regions[0].c, 22.0);
    switchTo(document, 0);
    QCOMPARE(document.state().regions[0].c, 11.0);
}

void TestProjectDocument::modifiedFollowsTheSavedState() {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    QSignalSpy modified(&document, &ProjectDocument::modifiedChanged);
    // Ticks, the open case and stored results are no change of the project.
    document.setCaseTicked(1, false);
    switchTo(document, 1);
    document.editCases()[0].criticalFs = 1.5;
    document.pushSnapshotIfChanged(QStringLiteral("Not an edit"));
    QVERIFY(!document.isModified());

    setCohesion(document, 0, 11, QStringLiteral("Edit"));
    QVERIFY(document.isModified());
    document.markUnmodified(); // as a save does
    QVERIFY(!document.isModified());
    setCohesion(document, 0, 12, QStringLiteral("Edit"));
    QVERIFY(document.isModified());
    stack.undo(); // back to the saved state
    QVERIFY(!document.isModified());
    stack.undo();
    QVERIFY(document.isModified());
    stack.redo();
    QVERIFY(!document.isModified());
    QCOMPARE(modified.count(), 6);
    // Renaming a case is a change.
    document.editCases()[1].name = QStringLiteral("Drawdown");
    document.pushSnapshotIfChanged(QStringLiteral("Rename Analysis Case"));
    QVERIFY(document.isModified());
}

// The key taken with a written document serves only the state that is that text.
void TestProjectDocument::savedKeyIsThatOfTheStateRecorded() {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    const auto keyOfLast = [&document] { return tarvelo::savedContentKey(document.lastSnapshot()); };
    setCohesion(document, 0, 11, QStringLiteral("Edit"));
    QCOMPARE(document.lastSnapshotKey(), keyOfLast());
    const auto earlier = document.sharedLastSnapshot();

    // A state recorded elsewhere: the one just written, then an earlier one.
    document.edit().regions[0].c = 13;
    const auto written = std::make_shared<const std::string>(document.documentToJsonString(true));
    document.setLastSnapshot(written);
    QCOMPARE(document.lastSnapshotKey(), keyOfLast());
    document.documentToJsonString(true);
    document.setLastSnapshot(earlier);
    QCOMPARE(document.lastSnapshotKey(), keyOfLast());
    QVERIFY(document.lastSnapshotKey() != tarvelo::savedContentKey(*written));

    // The open case keeps the records it was written from as its stored state.
    QCOMPARE(document.cases()[0].state, document.projectToJsonString());
}

// A whole-window step records the document and marks it saved without writing it; what it holds,
// and whether the project counts as modified, are those of the document when it was recorded.
void TestProjectDocument::stateRecordedForLaterIsTheDocumentWhenRecorded() {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    document.edit().regions[0].c = 11;
    document.notifyChanged(ProjectDocument::Section);
    const std::string atRecord = document.documentToJsonString(true);
    const auto recorded = document.recordState();
    document.setLastSnapshot(recorded);
    document.setSavedKey(tarvelo::SavedKey{std::string(), recorded});
    document.refreshModified();
    QVERIFY(!document.isModified());

    // An edit the state was not told of, then the state read.
    document.edit().regions[0].c = 12;
    document.notifyChanged(ProjectDocument::Section);
    QCOMPARE(recorded->text(), atRecord);
    QCOMPARE(recorded->key(), tarvelo::savedContentKey(atRecord));
    QCOMPARE(document.lastSnapshot(), atRecord);

    // The step the edit makes goes back to the recorded document; the saved mark follows the
    // content, not the state's identity.
    document.pushSnapshotIfChanged(QStringLiteral("Edit"));
    QVERIFY(document.isModified());
    stack.undo();
    QCOMPARE(document.documentToJsonString(true), atRecord);
    QVERIFY(!document.isModified());
    stack.redo();
    setCohesion(document, 0, 11, QStringLiteral("Edit back"));
    QCOMPARE(stack.count(), 2);
    QVERIFY(!document.isModified());

    // A state that was never saved counts as modified, though it was not written.
    document.setSavedKey(tarvelo::SavedKey());
    document.setLastSnapshot(document.recordState());
    document.refreshModified();
    QVERIFY(document.isModified());
}

// Whether a result belongs to the steps beside it depends on the open case of the last recorded state: each way a
// state is recorded knows it as its text names it, written or not, and a text of no document names none.
void TestProjectDocument::recordedStatesNameTheOpenCaseOfTheirText() {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    const auto named = [](const tarvelo::DocumentSnapshot &state) {
        const json text = json::parse(state.text());
        return text.at("current_case").get<int>();
    };
    for (const int open : {1, 0}) {
        document.captureCurrentCaseState();
        document.applyCaseState(open);
        const QByteArray where = "case " + QByteArray::number(open) + " open";
        document.takeSnapshotBaseline();
        const auto baseline = document.sharedLastSnapshot();
        QVERIFY2(document.recordState()->openCase() == open, where.constData());
        const auto recorded = document.recordState();
        QVERIFY2(named(*recorded) == open && recorded->openCase() == open, where.constData());
        setCohesion(document, 0, 20.0 + open, QStringLiteral("Edit"));
        const auto *step = dynamic_cast<const tarvelo::ProjectSnapshotCommand *>(stack.command(stack.index() - 1));
        QVERIFY2(step && step->after()->openCase() == open && named(*step->after()) == open, where.constData());
        QVERIFY2(step->before()->openCase() == open, where.constData());
        QVERIFY2(tarvelo::DocumentSnapshot(baseline).openCase() == open, where.constData());
    }
    QCOMPARE(tarvelo::DocumentSnapshot(std::shared_ptr<const std::string>()).openCase(), -1);
    QCOMPARE(tarvelo::DocumentSnapshot(std::make_shared<const std::string>("[1, 2]")).openCase(), -1);
    QCOMPARE(tarvelo::DocumentSnapshot(std::make_shared<const std::string>("{\"current_case\": 1.5}")).openCase(), -1);
}

void TestProjectDocument::failedUndoKeepsTheLastStateThatLoaded() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    document->edit().points.push_back({1, 2.0, 3.0});
    document->pushSnapshotIfChanged(QStringLiteral("Add Point"));
    // A step whose state before is not a document.
    const auto broken = std::make_shared<const std::string>("{\"format\": \"slope_stability_project\"");
    stack.push(new tarvelo::ProjectSnapshotCommand(
        document.get(), std::make_shared<const tarvelo::DocumentSnapshot>(broken),
        std::make_shared<const tarvelo::DocumentSnapshot>(document->sharedLastSnapshot()), QStringLiteral("Broken")));
    const std::string last = document->lastSnapshot();
    QSignalSpy failed(document.get(), &ProjectDocument::snapshotFailed);
    Spies spies(document.get());

    stack.undo();
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("the window shows the last state that loaded")),
             qPrintable(failed.at(0).at(0).toString()));
    QCOMPARE(spies.total(), 0);
    QCOMPARE(document->lastSnapshot(), last);
    QCOMPARE(document->state().points.size(), std::size_t(1));
    QVERIFY(!document->applyingSnapshot());
    // The steps below still undo, from the state that loaded.
    stack.undo();
    QVERIFY(document->state().points.empty());
    QVERIFY(!document->isModified());
    QCOMPARE(failed.count(), 1);
}

void TestProjectDocument::storedResultsStayWhileTheirInputsDo() {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    const auto giveResult = [&document](int index) {
        tarvelo::AnalysisCase &entry = document.editCases()[std::size_t(index)];
        entry.criticalFs = 1.5;
        entry.criticalFsMethod = QStringLiteral("Bishop");
        entry.resultRows = {samples::resultRow(entry.name, entry.criticalFsMethod, 1.5)};
        QVERIFY(document.stampCaseResult(index, std::string()));
    };
    giveResult(0);
    giveResult(1);
    QCOMPARE(document.cases()[0].inputsPrint.size(), std::size_t(64));
    QCOMPARE(document.cases()[0].computedBuild, QStringLiteral("057430a"));
    // A result is no edit: no step, and the project is no more modified than before.
    QCOMPARE(stack.count(), 0);
    QVERIFY(!document.isModified());
    QCOMPARE(document.lastSnapshot(), document.documentToJsonString(true));

    // Switching keeps both: each case loads with the inputs its result came from.
    switchTo(document, 1);
    switchTo(document, 0);
    QVERIFY(document.cases()[0].criticalFs && document.cases()[1].criticalFs);
    // A soil value is the open case's own: only its result goes.
    setCohesion(document, 0, 11, QStringLiteral("Edit"));
    QVERIFY(!document.cases()[0].criticalFs);
    QVERIFY(document.cases()[0].inputsPrint.empty());
    QVERIFY(document.cases()[1].criticalFs);
    // A point is shared: the other case would load with it, and its result goes too.
    document.edit().points[0].y = -1;
    document.pushSnapshotIfChanged(QStringLiteral("Move Point"));
    QVERIFY(!document.cases()[1].criticalFs);
    // Undo brings the results back with the document that held them.
    stack.undo();
    stack.undo();
    QVERIFY(document.cases()[0].criticalFs && document.cases()[1].criticalFs);
}

void TestProjectDocument::baselineIsTheDocumentAsItWasSet_data() {
    QTest::addColumn<bool>("deferred");
    QTest::newRow("written at once") << false;
    QTest::newRow("written when read") << true;
}

void TestProjectDocument::baselineIsTheDocumentAsItWasSet() {
    QFETCH(bool, deferred);
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    openTwoCases(document);
    document.setDeferredBaselines(deferred);

    // A result stamped, then an edit the next step records: the step goes back to the stamp's
    // document, not to one written when the step read it.
    tarvelo::AnalysisCase &entry = document.editCases()[0];
    entry.criticalFs = 1.5;
    entry.criticalFsMethod = QStringLiteral("Bishop");
    QVERIFY(document.stampCaseResult(0, std::string()));
    const std::string atStamp = document.documentToJsonString(true);
    document.edit().regions[0].c = 11;
    document.notifyChanged(ProjectDocument::Section);
    document.pushSnapshotIfChanged(QStringLiteral("Edit"));
    QCOMPARE(stack.count(), 1);
    QVERIFY(document.lastSnapshot() != atStamp);
    stack.undo();
    QCOMPARE(document.lastSnapshot(), atStamp);

    // A switch's baseline, read after an edit that no step has recorded yet.
    switchTo(document, 1);
    const std::string atSwitch = document.documentToJsonString(true);
    document.edit().regions[0].c = 12;
    QCOMPARE(document.lastSnapshot(), atSwitch);
    QCOMPARE(*document.sharedLastSnapshot(), atSwitch);
    document.pushSnapshotIfChanged(QStringLiteral("Edit again"));
    QCOMPARE(stack.count(), 1);
    stack.undo();
    QCOMPARE(document.documentToJsonString(true), atSwitch);
}

void TestProjectDocument::batchStepsAreTheSameWrittenAtOnceOrWhenRead_data() {
    QTest::addColumn<bool>("savedInputChanges");
    QTest::newRow("only circles and results") << false;
    QTest::newRow("a saved input changed") << true;
}

void TestProjectDocument::batchStepsAreTheSameWrittenAtOnceOrWhenRead() {
    QFETCH(bool, savedInputChanges);
    const BatchHistory atOnce = runThreeCaseBatch(false, savedInputChanges);
    const BatchHistory whenRead = runThreeCaseBatch(true, savedInputChanges);
    QCOMPARE(atOnce.steps, 3);
    // The circles and results are no change of the project; the slice count is.
    QCOMPARE(atOnce.modified, savedInputChanges);
    QCOMPARE(whenRead.steps, atOnce.steps);
    QCOMPARE(whenRead.modified, atOnce.modified);
    QCOMPARE(whenRead.last, atOnce.last);
    QCOMPARE(whenRead.undone.size(), atOnce.undone.size());
    QCOMPARE(whenRead.redone.size(), atOnce.redone.size());
    for (std::size_t k = 0; k < atOnce.undone.size(); ++k)
        QVERIFY2(whenRead.undone[k] == atOnce.undone[k], qPrintable(QStringLiteral("undo %1").arg(k + 1)));
    for (std::size_t k = 0; k < atOnce.redone.size(); ++k)
        QVERIFY2(whenRead.redone[k] == atOnce.redone[k], qPrintable(QStringLiteral("redo %1").arg(k + 1)));
    // Each undo went somewhere else, the first to the document holding the first two results.
    QVERIFY(atOnce.undone[0] != atOnce.undone[1] && atOnce.undone[1] != atOnce.undone[2]);
    const json firstUndone = json::parse(atOnce.undone[0]);
    QVERIFY(firstUndone.at("cases").at(0).at("critical_fs").is_number());
    QVERIFY(firstUndone.at("cases").at(1).at("critical_fs").is_number());
    QVERIFY(firstUndone.at("cases").at(2).at("critical_fs").is_null());
    // States that nothing read during the run were not written.
    QVERIFY(!whenRead.middleStatesWritten);
    QVERIFY(atOnce.contoursKept && whenRead.contoursKept);
}

void TestProjectDocument::resultOfInputsChangedDuringTheRunIsNotKept() {
    ProjectDocument document;
    openTwoCases(document);
    const std::string atStart = document.runInputsNow();
    QCOMPARE(atStart.size(), std::size_t(64));
    document.editCases()[0].criticalFs = 1.5;
    document.edit().regions[0].c = 3;
    QVERIFY(!document.stampCaseResult(0, atStart));
    QVERIFY(!document.cases()[0].criticalFs);
    QVERIFY(!document.stampCaseResult(2, std::string()));
    // A case that is not open is stamped whatever the screen did.
    document.editCases()[1].criticalFs = 1.5;
    QVERIFY(document.stampCaseResult(1, atStart));
    QVERIFY(document.cases()[1].criticalFs);
}

void TestProjectDocument::editsDropTheResultsTheyChange() {
    using tarvelo::ProjectState;
    struct Edit {
        const char *name;
        std::function<void(ProjectState &)> make;
        bool openKept;
        bool otherKept;
    };
    // What the section shares reaches every case; what a case holds of its own, only the open one;
    // what the solver does not read, none.
    const std::vector<Edit> edits = {
        {"point moved", [](ProjectState &s) { s.points[0].y = -1; }, false, false},
        {"unit weight of water", [](ProjectState &s) { s.settings.gammaW = 10.0; }, false, false},
        {"soil value", [](ProjectState &s) { s.regions[0].c = 11; }, false, true},
        {"water table", [](ProjectState &s) { s.water.waterTablePoints[0].second = 4.5; }, false, true},
        {"live load", [](ProjectState &s) { s.liveLoads[0].q = 12; }, false, true},
        {"seismic", [](ProjectState &s) { s.seismic.kh = 0.2; }, false, true},
        {"reinforcement",
         [](ProjectState &s) {
             s.reinforcements.push_back({1, 1, 5, 2, 50});
         },
         false, true},
        {"crack", [](ProjectState &s) { s.tensionCrack.waterFraction = 0.8; }, false, true},
        {"direction", [](ProjectState &s) { s.analysis.reversed = !s.analysis.reversed; }, false, true},
        {"slices", [](ProjectState &s) { s.analysis.sliceCount += 5; }, false, true},
        {"grid", [](ProjectState &s) { s.analysis.search.gridXInc += 2; }, false, true},
        {"material colour", [](ProjectState &s) { s.materials[0].colour = QStringLiteral("#112233"); }, true, true},
        {"text annotation", [](ProjectState &s) { s.textAnnotations[0].text = QStringLiteral("Toe"); }, true, true},
    };
    for (const Edit &edit : edits) {
        ProjectDocument document;
        openTwoCases(document);
        for (int index : {0, 1}) {
            tarvelo::AnalysisCase &entry = document.editCases()[std::size_t(index)];
            entry.criticalFs = 1.5;
            entry.resultRows = {samples::resultRow(entry.name, QStringLiteral("Bishop"), 1.5)};
            QVERIFY(document.stampCaseResult(index, std::string()));
        }
        QSignalSpy dropped(&document, &ProjectDocument::caseResultsDropped);
        edit.make(document.edit());
        // As the window does: the edit itself, then the undo step (which checks every case).
        document.onSolverInputEdited();
        document.pushSnapshotIfChanged(QStringLiteral("Edit"));
        QVERIFY2(document.cases()[0].hasResult() == edit.openKept, edit.name);
        QVERIFY2(document.cases()[1].hasResult() == edit.otherKept, edit.name);
        // Each result that went is told once, by the name of its case, for the rows on screen.
        QCOMPARE(dropped.count(), int(!edit.openKept) + int(!edit.otherKept));
        if (!edit.otherKept)
            QCOMPARE(dropped.last().at(1).toString(), QStringLiteral("Case 2"));
    }

    // Rows without an F.S. (a refused run) are a result too: they go with their inputs, and a case
    // without a result keeps no print.
    ProjectDocument document;
    openTwoCases(document);
    tarvelo::AnalysisCase &refused = document.editCases()[1];
    refused.resultRows = {samples::resultRow(refused.name, QStringLiteral("Spencer"), 1.1)};
    QVERIFY(document.stampCaseResult(1, std::string()));
    document.editCases()[0].inputsPrint = "left by an older result";
    document.checkCaseResults();
    QVERIFY(document.cases()[1].hasResult());
    QVERIFY(document.cases()[0].inputsPrint.empty());
    document.edit().points[0].x = 0.5;
    document.checkCaseResults();
    QVERIFY(!document.cases()[1].hasResult());
}

void TestProjectDocument::invalidationVoidsTheOpenResultButKeepsItsStamp() {
    ProjectDocument document;
    openTwoCases(document);
    for (int index : {0, 1}) {
        tarvelo::AnalysisCase &entry = document.editCases()[std::size_t(index)];
        entry.criticalFs = 1.5;
        entry.criticalFsMethod = QStringLiteral("Bishop");
        entry.resultRows = {samples::resultRow(entry.name, entry.criticalFsMethod, 1.5)};
        entry.centreGridFs.resize(1);
        QVERIFY(document.stampCaseResult(index, std::string()));
        entry.gleChoiceLine = QStringLiteral("GLE: constant");
        entry.warnings = QStringList{QStringLiteral("Exit angle steep")};
        entry.fullLog = QStringLiteral("log");
        entry.slidingMass = 12.5;
    }
    document.editCases()[0].fromFile = true;
    QSignalSpy changed(&document, &ProjectDocument::casesChanged);
    document.invalidateCachedResults();
    const tarvelo::AnalysisCase &open = document.cases()[0];
    QVERIFY(!open.criticalFs && open.criticalFsMethod.isEmpty() && open.resultRows.empty());
    QVERIFY(open.gleChoiceLine.isEmpty() && open.warnings.isEmpty() && open.fullLog.isEmpty() && !open.slidingMass);
    // The contours are drawn from these: they must not bring the voided result back.
    QVERIFY(open.centreGridFs.empty());
    QVERIFY(!open.inputsPrint.empty() && !open.computedAt.isEmpty() && open.fromFile);
    QCOMPARE(changed.count(), 1);
    QVERIFY(document.cases()[1].criticalFs && !document.cases()[1].centreGridFs.empty());
    // Nothing left to void: no signal.
    document.invalidateCachedResults();
    QCOMPARE(changed.count(), 1);
}

void TestProjectDocument::checkSeesAStoredStateChangedBehindTheScreen() {
    // Checked once with the screen and both states as they are, then again after the other case's
    // own stored soil value changed while the screen stayed the same: its result goes.
    ProjectDocument document;
    openTwoCases(document);
    for (int index : {0, 1}) {
        tarvelo::AnalysisCase &entry = document.editCases()[std::size_t(index)];
        entry.criticalFs = 1.5;
        entry.resultRows = {samples::resultRow(entry.name, QStringLiteral("Bishop"), 1.5)};
        QVERIFY(document.stampCaseResult(index, std::string()));
    }
    document.checkCaseResults();
    QVERIFY(document.cases()[0].hasResult() && document.cases()[1].hasResult());
    json other = json::parse(document.cases()[1].state);
    other["geometry"]["regions"][0]["c"] = 99.0;
    document.editCases()[1].state = other.dump();
    document.checkCaseResults();
    QVERIFY(document.cases()[0].hasResult());
    QVERIFY(!document.cases()[1].hasResult());
}

void TestProjectDocument::printsHeldForTheScreenAreThoseWorkedOutAfresh() {
    // The screen's prints are held from the text they were taken of: after each edit, whichever
    // print is asked for first (a run's, a stamp's, the check's), each is the one the text gives.
    using tarvelo::ProjectState;
    const std::vector<std::function<void(ProjectState &)>> edits = {
        [](ProjectState &s) { s.points[0].y = -1; },
        [](ProjectState &s) { s.settings.gammaW = 10.0; },
        [](ProjectState &s) { s.regions[0].c = 11; },
        [](ProjectState &s) { s.analysis.trialCircle.xc += 1.5; },
        [](ProjectState &s) { s.analysis.search.gridXInc += 2; },
        [](ProjectState &s) { s.materials[0].colour = QStringLiteral("#112233"); },
        [](ProjectState &s) { s.analysis.reversed = !s.analysis.reversed; },
        [](ProjectState &s) { s.analysis.sliceCount += 5; },
    };
    ProjectDocument document;
    openTwoCases(document);
    const auto giveResult = [&document](int index) {
        tarvelo::AnalysisCase &entry = document.editCases()[std::size_t(index)];
        entry.criticalFs = 1.5;
        entry.resultRows = {samples::resultRow(entry.name, QStringLiteral("Bishop"), 1.5)};
    };
    for (std::size_t k = 0; k < edits.size(); ++k) {
        const std::string runStart = document.runInputsNow();
        edits[k](document.edit());
        document.notifyChanged(ProjectDocument::Section | ProjectDocument::Materials |
                               ProjectDocument::AnalysisSettings);
        const std::string screen = document.projectToJsonString();
        const std::string runPrint = tarvelo::caseInputsPrint(screen, false);
        const std::string storedPrint = tarvelo::caseInputsPrint(screen, true);
        if (k % 2 == 1)
            QCOMPARE(document.runInputsNow(), runPrint);
        giveResult(0);
        QCOMPARE(document.stampCaseResult(0, runStart), runStart == runPrint);
        if (runStart != runPrint) {
            giveResult(0);
            QVERIFY(document.stampCaseResult(0, runPrint));
        }
        QCOMPARE(document.cases()[0].inputsPrint, storedPrint);
        QCOMPARE(document.runInputsNow(), runPrint);
        giveResult(1);
        QVERIFY(document.stampCaseResult(1, runPrint));
        QCOMPARE(document.cases()[1].inputsPrint, tarvelo::caseInputsPrint(document.caseStateNow(1), true));
        document.checkCaseResults();
        QVERIFY(document.cases()[0].hasResult() && document.cases()[1].hasResult());
    }
}

QTEST_MAIN(TestProjectDocument)
// Point edits of a surveyed outline as the table and the canvas record them: each step holds the text the plain
// writer makes of the document and the key of that text, the open case's stored state is the plain writer's, written
// over the one before it, the undo action (Ctrl+Z) brings back exactly the document before each edit, and the file
// saved afterwards holds the plain writer's bytes. No step keeps a key text: the document writes each over the last.
void TestProjectDocument::pointEditsOfASurveyedOutlineUndoExactlyAndSaveAsThePlainWriter() {
    QUndoStack stack;
    ProjectDocument document;
    document.setUndoStack(&stack);
    std::uint32_t seed = 7u;
    slope_stability::Region outline = samples::region(1, {1, 2}, 19.0, 10.0, 28.0);
    document.edit().points = {{1, 0.0, 0.0}, {2, 80.0, 0.0}};
    for (int k = 0; k < 600; ++k) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const double x = std::round(80000.0 - 80000.0 * k / 599.0) / 1000.0;
        document.edit().points.push_back(
            {k + 3, x, std::round((15.0 + (2.0 * double(seed) / 4294967296.0 - 1.0) * 0.05) * 1000.0) / 1000.0});
        outline.point_ids.push_back(k + 3);
    }
    document.edit().regions = {outline};
    document.edit().regionMaterialIds = {-1};
    document.startSingleCase(QStringLiteral("Case 1"));
    document.takeSnapshotBaseline();
    const auto plain = [&document] {
        tarvelo::DocumentContent content;
        content.cases = document.cases();
        content.openCaseIndex = document.openCaseIndex();
        content.open = document.state();
        return tarvelo::documentToJsonString(content, true);
    };
    std::vector<std::string> before;
    const char *stateMemory = document.cases()[0].state.data();
    for (const std::size_t row : {300, 301, 300, 2, 601}) {
        before.push_back(plain());
        document.edit().points[row].y += 0.001;
        document.notifyChanged(ProjectDocument::Section);
        document.pushSnapshotIfChanged(QStringLiteral("Edit Point"));
        QCOMPARE(document.lastSnapshot(), plain());
        QVERIFY(document.lastSnapshotHasKey(tarvelo::savedContentKey(plain())));
        QCOMPARE(document.cases()[0].state, document.projectToJsonString());
        QVERIFY(document.cases()[0].state.data() == stateMemory);
    }
    QCOMPARE(stack.count(), 5);
    for (int k = 0; k < stack.count(); ++k) {
        const auto *step = dynamic_cast<const tarvelo::ProjectSnapshotCommand *>(stack.command(k));
        QVERIFY(step && !step->before()->keepsKey() && !step->after()->keepsKey());
    }
    std::unique_ptr<QAction> undo(stack.createUndoAction(nullptr));
    std::unique_ptr<QAction> redo(stack.createRedoAction(nullptr));
    for (int k = 4; k >= 0; --k) {
        undo->trigger();
        QVERIFY2(plain() == before[std::size_t(k)], qPrintable(QStringLiteral("undo to edit %1").arg(k)));
    }
    redo->trigger();
    redo->trigger();
    QCOMPARE(document.lastSnapshot(), plain());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("survey.tvlp"));
    tarvelo::writeProjectToPath(document, path, true);
    // What the save writes of the plain writer's text (no results here to keep or drop).
    json written = json::parse(plain());
    tarvelo::savedResultsForFile(written, true);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toStdString(), written.dump(-1, ' ', false, json::error_handler_t::strict));
}

#include "tst_projectdocument.moc"

// While a batch holds the open records' text, every read of it is what the plain writer makes of the records and
// the file path as they are then: after an edit, an erased region, a case switched to, a project loaded, another
// path, and after the hold ends.
void TestProjectDocument::heldOpenTextIsThePlainWritersAfterEachChange() {
    ProjectDocument document;
    openTwoCases(document);
    {
        tarvelo::ProjectState second = tarvelo::projectFromJsonString(document.cases()[1].state);
        second.regions[0].c += 2.0;
        document.editCases()[1].state = tarvelo::projectToJsonString(second);
    }
    document.edit().background.file = QStringLiteral("/work/site/drawing.pdf");
    document.setProjectPath(QStringLiteral("/work/site/slope.tvlp"));
    const auto plain = [&document] {
        const QString path =
            document.documentFilePath().isEmpty() ? document.projectPath() : document.documentFilePath();
        return tarvelo::projectToJsonString(document.state(), path);
    };
    const std::string otherProject = [&] {
        tarvelo::ProjectState other = samples::sampleState();
        other.regions[0].c = 3.25;
        return tarvelo::projectToJsonString(other, QString());
    }();
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a point moved", [&] { document.edit().points[0].y -= 0.5; }},
        {"the slices", [&] { document.edit().analysis.sliceCount += 3; }},
        {"the view", [&] { document.edit().view.snapGridSize = 0.25; }},
        {"a region erased", [&] { document.eraseRegionAt(int(document.state().regions.size()) - 1); }},
        {"the project's path", [&] { document.setProjectPath(QStringLiteral("/work/other/slope.tvlp")); }},
        {"a file being saved", [&] { document.setDocumentFilePath(QStringLiteral("/work/site/copy.tvlp")); }},
        {"the file saved", [&] { document.setDocumentFilePath(QString()); }},
        {"case 2 opened", [&] { document.applyCaseState(1); }},
        {"case 1 opened", [&] { document.applyCaseState(0); }},
        {"a project loaded", [&] { document.loadProjectFromJsonString(otherProject); }},
    };
    document.holdOpenRecordsText(true);
    std::string before = document.projectToJsonString();
    QCOMPARE(before, plain());
    for (const auto &[name, change] : changes) {
        change();
        const std::string now = document.projectToJsonString();
        QVERIFY2(now == plain(), name);
        QVERIFY2(document.projectToJsonString() == now, name);
        // Each change but the first changes the text: the held one would not have followed.
        QVERIFY2((std::strcmp(name, "nothing") == 0) == (now == before), name);
        before = now;
    }
    document.holdOpenRecordsText(false);
    document.edit().regions[0].c += 1.0;
    QCOMPARE(document.projectToJsonString(), plain());
}
