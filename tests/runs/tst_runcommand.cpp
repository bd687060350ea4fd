// The Run command and the case run, with the window around them answered by a fake: the checks and
// their messages, the water-table question, one case or a batch, cancelling, and the inputs print.
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "runs/AnalysisRuns.h"
#include "runs/RunServices.h"
#include "tests/support/homogeneous_slope.h"
#include "widgets/StatusLine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace tarvelo;

namespace {

// A homogeneous slope falling to the right: ground at y 15 up to x 15, at y 5 from x 30; a
// specified circle that cuts its face.
void drawSlope(ProjectState &state) {
    fixture::drawHomogeneousSlope(state);
    fixture::specifyCircleThroughFace(state);
}

// A circle wholly above the ground: no method answers it.
void missTheSlope(ProjectState &state) {
    // The lowest point of the circle is at y 60 - 5 = 55, far over the crest at y 15, so it shares
    // no ground with the slope and the case gives no F.S.
    state.analysis.trialCircle = {true, 25.0, 60.0, 5.0};
}

// setUpCases replaces the whole state in one go, so it has to announce each of these parts as
// changed.
const ProjectDocument::Parts kEveryPart = ProjectDocument::Section | ProjectDocument::Materials |
                                          ProjectDocument::Water | ProjectDocument::Loads |
                                          ProjectDocument::Reinforcement | ProjectDocument::AnalysisSettings;

// One row of a case list. A null change leaves the plain slope with its specified circle, and
// ticked is what decides whether a batch takes the case.
struct CaseSpec {
    QString name;
    std::function<void(ProjectState &)> change; // applied to the slope
    bool ticked = true;
};

// The cases of specs, case openIndex open with its records on screen.
void setUpCases(ProjectDocument &document, const std::vector<CaseSpec> &specs, int openIndex) {
    // Each case starts from a freshly drawn slope, so a change made for one case never reaches the
    // next. openIndex must be an index into specs; otherwise the document would be given an empty
    // default state as its open one.
    std::vector<AnalysisCase> cases;
    ProjectState open;
    for (std::size_t k = 0; k < specs.size(); ++k) {
        ProjectState state;
        drawSlope(state);
        if (specs[k].change)
            specs[k].change(state);
        AnalysisCase entry;
        entry.name = specs[k].name;
        entry.checked = specs[k].ticked;
        // Serialised only after the change has been applied, so that the stored text of the open
        // case and the live state copied below describe the same inputs.
        entry.state = projectToJsonString(state);
        cases.push_back(entry);
        if (int(k) == openIndex)
            open = state;
    }
    // The live state goes in and is announced before the case list is set, so the open case
    // already matches its stored copy when openIndex is named.
    document.edit() = open;
    document.notifyChanged(kEveryPart);
    document.setCases(cases, openIndex);
}

// What the window would do, kept where a test can read it.
class FakeServices : public RunServices {
public:
    // The columns must exist before cells are put in them: a case name, a method and an F.S. go
    // into columns 0 to 2 of each row.
    explicit FakeServices(ProjectDocument &document) : document_(document) { table.setColumnCount(4); }
    // Set by init() after both objects exist, because AnalysisRuns takes the services in its
    // constructor. Filling the table and stamping a result both go through this pointer, so it has
    // to be set before a run starts.
    AnalysisRuns *runs = nullptr;

    // Writes one row per method, after clearing the table unless append is set, and then notes
    // what the run looked like at that moment. A test can so check the print and the batch flag as
    // they stood during the run, when both are gone again after it.
    void populateResultsTable(const MethodResults &results, const QString &caseName, bool append,
                              const Refusals *) override {
        if (!append)
            table.setRowCount(0);
        for (const auto &[method, result] : results) {
            const int row = table.rowCount();
            table.insertRow(row);
            table.setItem(row, 0, new QTableWidgetItem(caseName));
            table.setItem(row, 1, new QTableWidgetItem(methodDisplayName(method)));
            // The text is rounded to six significant digits by QString::number; the full value is
            // kept under Qt::UserRole.
            auto *fs = new QTableWidgetItem(QString::number(result.fs));
            fs->setData(Qt::UserRole, result.fs);
            table.setItem(row, 2, fs);
        }
        filled.push_back({caseName, append});
        printsSeen.push_back(runs->runStartPrint());
        batchFlags.push_back(runs->batchRunning());
        // Called last, once the rows and the records of this fill are in place, with a count that
        // starts at 1. A callback may start another run from here: its fill is then number 2 and
        // its records follow the caller's.
        if (onPopulate)
            onPopulate(int(filled.size()));
    }
    // A refusal counts as a fill but adds no rows, print or batch flag, so filled can be longer
    // than printsSeen and batchFlags.
    void showTensionCrackRefusal(const QString &caseName, const QString &, bool append) override {
        filled.push_back({caseName, append});
    }
    // The interface asks for a writable table from a const method. The cast is valid because the
    // table itself is not const, and neither is the object that init() creates.
    QTableWidget *resultsTable() const override { return const_cast<QTableWidget *>(&table); }
    QStringList analysisWarningLines() const override { return warningLines; }
    void setAnalysisWarningLines(const QStringList &lines) override { warningLines = lines; }
    QString blockSearchWarning() const override { return blockWarning; }
    void setBlockSearchWarning(const QString &text) override { blockWarning = text; }
    void refreshResultsSummary() override { ++summaries; }

    // Passes on the print taken when the run started, not one of the inputs as they are now, so
    // the document can tell whether they changed in between.
    bool stampCaseResult(int index) override {
        stamped.push_back(index);
        return document_.stampCaseResult(index, runs->runStartPrint());
    }
    void recordCaseResultDetails() override { ++recorded; }
    void refreshCaseList() override {}
    // The callback runs before the document switches, so a test that cancels from it does so
    // before the case's own inputs are in place, and ahead of its analysis.
    void applyCaseState(int index) override {
        opened.push_back(index);
        if (onOpen)
            onOpen(index);
        document_.applyCaseState(index);
    }
    void showCaseResults(int) override {}

    void updateSliceDiagram() override {}
    void updateContourOverlay() override {}
    void invalidateCachedResults(const QString &) override {}
    void commitPendingEdits() override { ++commits; }
    void updateCanvasFromInputs() override {}
    void refreshAnalysisPages() override {}

    struct Fill {
        QString caseName;
        bool append = false;
    };
    QTableWidget table;
    QStringList warningLines;
    QString blockWarning;
    std::vector<Fill> filled;
    std::vector<std::string> printsSeen;
    std::vector<bool> batchFlags;
    std::vector<int> stamped;
    std::vector<int> opened;
    int recorded = 0;
    int commits = 0;
    int summaries = 0;
    std::function<void(int fillCount)> onPopulate;
    std::function<void(int index)> onOpen;

private:
    ProjectDocument &document_;
};

// Answers the next message box with a button of its own, and keeps what it said.
class BoxAnswerer : public QObject {
public:
    // Create it before the call that raises the box. That call blocks in the box's own event loop,
    // where this timer still fires every 10 ms and finds the box. The box must offer the button
    // given here.
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::look);
        timer_.start(10);
    }
    QString objectName;
    QString title;
    QString text;
    int boxes = 0;

private:
    void look() {
        // While no message box is the active modal widget, the tick does nothing and the next one
        // looks again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == last_)
            return;
        // Remembering the box keeps a later tick from counting and clicking it twice while it
        // closes. The QPointer turns null when the box is deleted, so a new box at the same
        // address still counts as new.
        last_ = box;
        ++boxes;
        // The texts are copied before the click, since the click ends the box and its owner may
        // then destroy it.
        objectName = box->objectName();
        title = box->windowTitle();
        text = box->text();
        box->button(answer_)->click();
    }
    QMessageBox::StandardButton answer_;
    QTimer timer_;
    QPointer<QMessageBox> last_;
};

// An empty cell reads as an empty name, so the row order can be compared without checking each
// item first.
QString rowCase(const QTableWidget &table, int row) {
    const QTableWidgetItem *item = table.item(row, 0);
    return item ? item->text() : QString();
}

} // namespace

// Drives AnalysisRuns with a real document and status line but a fake window. Each test draws its
// cases with setUpCases, starts a run, and reads the outcome from three places: the document's
// cases, the records kept by FakeServices, and the text and colour of the status line. Where a run
// must be disturbed halfway, the test hooks onOpen or onPopulate, which are called from inside the
// run.
class TestRunCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refusesWhatCannotBeAnalysed_data();
    void refusesWhatCannotBeAnalysed();
    void asksBeforeRunningWithoutAWaterTable_data();
    void asksBeforeRunningWithoutAWaterTable();
    void listsCasesWhoseWaterTableCannotBeUsed();
    void runsTheOpenCaseAloneOrABatch_data();
    void runsTheOpenCaseAloneOrABatch();
    void batchPutsTheRestoredCaseFirstAndCountsFailures();
    void cancelledBatchStopsAfterTheRunningCase();
    void cancelAfterTheResultWasAppliedKeepsIt_data();
    void cancelAfterTheResultWasAppliedKeepsIt();
    void takesTheRoadOfTheMethodAndShape_data();
    void takesTheRoadOfTheMethodAndShape();
    void nestedRunKeepsTheCallersPrint();

private:
    // Declared in order of dependence: the services refer to the document, and the runs to all
    // four objects above them. Destruction in reverse order therefore takes the runs away first.
    std::unique_ptr<ProjectDocument> document_;
    std::unique_ptr<FakeServices> services_;
    std::unique_ptr<StatusLine> statusLine_;
    std::unique_ptr<QWidget> parent_;
    std::unique_ptr<AnalysisRuns> runs_;
};

// Qt Test calls this before each test and each data row, so no case, table row or callback carries
// over from one row to the next.
void TestRunCommand::init() {
    document_ = std::make_unique<ProjectDocument>();
    services_ = std::make_unique<FakeServices>(*document_);
    statusLine_ = std::make_unique<StatusLine>();
    parent_ = std::make_unique<QWidget>();
    // The null argument is the canvas: these runs have none to draw on.
    runs_ = std::make_unique<AnalysisRuns>(*document_, *services_, nullptr, statusLine_.get(), parent_.get());
    services_->runs = runs_.get();
}

void TestRunCommand::cleanup() {
    // The runs go first because they hold references to everything released below.
    runs_.reset();
    // Has to come before statusLine_ is reset, as the bar is reached through it.
    delete statusLine_->bar(); // the status bar would own it
    parent_.reset();
    statusLine_.reset();
    services_.reset();
    document_.reset();
}

void TestRunCommand::refusesWhatCannotBeAnalysed_data() {
    QTest::addColumn<std::vector<CaseSpec>>("cases");
    QTest::addColumn<QString>("problem");

    // Both lists are emptied together because they run in parallel: entry k of regionMaterialIds
    // is the material of region k.
    const auto noRegions = [](ProjectState &state) {
        state.regions.clear();
        state.regionMaterialIds.clear();
    };
    // The id -2 marks a region as "No soil". One entry is enough, as the slope has a single
    // region.
    const auto noSoil = [](ProjectState &state) { state.regionMaterialIds = {-2}; };
    QTest::newRow("no section") << std::vector<CaseSpec>{{"Case 1", noRegions}}
                                << "There is nothing to analyse yet: draw the cross section (or open a file) first.";
    // Case A could run, yet the whole run is refused because of Case B. Case C has the same lack
    // but is not ticked, so the message leaves it out.
    QTest::newRow("one ticked case without soil, named alone")
        << std::vector<CaseSpec>{{"Case A", nullptr}, {"Case B", noSoil}, {"Case C", noSoil, false}}
        << "Every region is \"No soil\" in Case B: there is nothing to analyse. Give a region a material first.";

    // Material 3 with blanks around its name and no cohesion or phi; material 4 (empty name) has no
    // unit weight; material 5 lacks values but no region uses it; the second region names a
    // material that does not exist.
    const auto blankValues = [](ProjectState &state) {
        // NaN is how a value not filled in is held, so a blank differs from a zero that was typed.
        const double blank = std::numeric_limits<double>::quiet_NaN();
        state.materials = {{3, "  Clay  ", 18.0, blank, blank, true, {}},
                           {4, "   ", blank, 5.0, 25.0, true, {}},
                           {5, "Unused", blank, blank, blank, true, {}}};
        // Points 7 and 8 lie at y -5, and the new region closes over them to points 2 and 1 of the
        // first region, so the two share that edge.
        state.points.push_back({7, 0.0, -5.0});
        state.points.push_back({8, 50.0, -5.0});
        // Copied from the first region so that only its id and outline need replacing.
        slope_stability::Region lower = state.regions.front();
        lower.id = 2;
        lower.point_ids = {7, 8, 2, 1};
        state.regions.push_back(lower);
        // Region 1 uses material 3 and region 2 the unknown id 9. The message is expected to name
        // material 3 alone.
        state.regionMaterialIds = {3, 9};
    };
    QTest::newRow("material values not filled in")
        << std::vector<CaseSpec>{{"Case 1", blankValues}}
        << "A region uses a material with a value not filled in: material 3 \"  Clay  \": cohesion, phi empty. Fill "
           "it in (Materials page) first.";
    // blankValues is captured by copy because the lambda lives on in the test's data table after
    // this function has returned.
    const auto twoMaterials = [blankValues](ProjectState &state) {
        blankValues(state);
        // Now both incomplete materials are in use, so material 4 joins the message. Its name is
        // only blanks, so it is listed by number without quotes, while the name of material 3 is
        // shown as typed.
        state.regionMaterialIds = {3, 4};
    };
    QTest::newRow("a material used by two cases is named once")
        << std::vector<CaseSpec>{{"Case A", twoMaterials}, {"Case B", twoMaterials}}
        << "A region uses a material with a value not filled in: material 3 \"  Clay  \": cohesion, phi empty; "
           "material 4: unit weight empty. Fill it in (Materials page) first.";
}

void TestRunCommand::refusesWhatCannotBeAnalysed() {
    QFETCH(std::vector<CaseSpec>, cases);
    QFETCH(QString, problem);
    setUpCases(*document_, cases, 0);

    BoxAnswerer answerer(QMessageBox::Ok);
    runs_->onSearchClicked();

    // Edits still pending in the fields are committed even when the run is refused, so the checks
    // judge what the user has typed.
    QCOMPARE(services_->commits, 1);
    QCOMPARE(answerer.boxes, 1);
    QCOMPARE(answerer.objectName, QStringLiteral("nothingToAnalyseBox"));
    QCOMPARE(answerer.title, QStringLiteral("Search critical surface"));
    QCOMPARE(answerer.text, problem);
    QCOMPARE(statusLine_->text(), QStringLiteral("Not run: %1").arg(problem));
    QCOMPARE(statusLine_->styleSheet(), QStringLiteral("color: #a60;"));
    // Nothing ran, not even the cases that could have.
    QVERIFY(services_->filled.empty());
    QVERIFY(services_->opened.empty());
}

void TestRunCommand::asksBeforeRunningWithoutAWaterTable_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(QMessageBox::No);
    QTest::newRow("yes") << int(QMessageBox::Yes);
}

void TestRunCommand::asksBeforeRunningWithoutAWaterTable() {
    // The answer travels as an int, which Qt Test can store in a column without further
    // registration, and is cast back to a button below.
    QFETCH(int, answer);
    // The dry slope's F.S. first: with Yes the case runs dry.
    setUpCases(*document_, {{"Case 1", nullptr}}, 0);
    // No answerer exists yet, so this run must not open a box: nothing would close it.
    runs_->onSearchClicked();
    QCOMPARE(services_->filled.size(), std::size_t(1));
    // A copy, since the next setUpCases replaces the case list it comes from.
    const std::optional<double> dryFs = document_->cases().front().criticalFs;
    QVERIFY(dryFs);

    setUpCases(*document_,
               {{"Case 1",
                 [](ProjectState &state) {
                     state.water.mode = PorePressureMode::WaterTable;
                     state.water.waterTablePoints = {{0.0, 12.0}};
                 }}},
               0);
    // Drops the dry run's fill, so that the sizes checked below count the second run alone.
    services_->filled.clear();
    BoxAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
    runs_->onSearchClicked();

    QCOMPARE(answerer.boxes, 1);
    QCOMPARE(answerer.objectName, QStringLiteral("waterTableNotUsableBox"));
    QCOMPARE(answerer.title, QStringLiteral("Water table not usable"));
    QCOMPARE(answerer.text, QStringLiteral("The water table cannot be used. A water table needs at least 2 points:\n\n"
                                           "Case 1 (1 point)\n\nRun with NO pore water?"));
    if (answer == QMessageBox::No) {
        QCOMPARE(statusLine_->text(), QStringLiteral("Not run: the water table has fewer than 2 points."));
        QCOMPARE(statusLine_->styleSheet(), QStringLiteral("color: #a60;"));
        QVERIFY(services_->filled.empty());
    } else {
        QCOMPARE(services_->filled.size(), std::size_t(1));
        // The cases were built anew without an F.S., so a value here comes from the second run. It
        // must equal the dry one exactly, because the same inputs go through the same analysis.
        QCOMPARE(document_->cases().front().criticalFs, dryFs);
    }
}

void TestRunCommand::listsCasesWhoseWaterTableCannotBeUsed() {
    // Makes a change for one case. The mode and the points are copied into the returned lambda, as
    // the arguments are gone by the time setUpCases calls it.
    const auto table = [](PorePressureMode mode, std::vector<std::pair<double, double>> points) {
        return [mode, points](ProjectState &state) {
            state.water.mode = mode;
            state.water.waterTablePoints = points;
        };
    };
    setUpCases(*document_,
               {{"None", table(PorePressureMode::WaterTable, {})},
                {"One", table(PorePressureMode::WaterTable, {{0.0, 10.0}})},
                {"Two", table(PorePressureMode::WaterTable, {{0.0, 10.0}, {50.0, 2.0}})},
                {"Dry", table(PorePressureMode::Dry, {})},
                {"ru", table(PorePressureMode::Ru, {{0.0, 10.0}})}},
               2);
    // The last two indices are outside the list of five and are passed over. "Two" has exactly the
    // two points needed, and "ru" has a single point but does not use a water table, so neither is
    // listed.
    QCOMPARE(runs_->casesWithUnusableWaterTable({0, 1, 2, 3, 4, 7, -1}),
             QStringList({"None (0 points)", "One (1 point)"}));
    // A case whose state cannot be read is passed over.
    document_->editCases()[0].state = "{ not json";
    // Case 0 was listed a moment ago as "None (0 points)". Now it drops out without stopping the
    // check, and the case after it is still reported.
    QCOMPARE(runs_->casesWithUnusableWaterTable({0, 1}), QStringList({"One (1 point)"}));
}

void TestRunCommand::runsTheOpenCaseAloneOrABatch_data() {
    QTest::addColumn<bool>("otherTicked");
    QTest::addColumn<bool>("openTicked");
    QTest::addColumn<bool>("batch");
    // A run is single when the open case is the only one ticked or when nothing is ticked. Any
    // other choice is a batch, even of one case, because the open case has to be left and
    // restored.
    QTest::newRow("the open case ticked alone: one run") << false << true << false;
    QTest::newRow("nothing ticked: the open case") << false << false << false;
    QTest::newRow("another case ticked alone: a batch") << true << false << true;
}

void TestRunCommand::runsTheOpenCaseAloneOrABatch() {
    QFETCH(bool, otherTicked);
    QFETCH(bool, openTicked);
    QFETCH(bool, batch);
    setUpCases(*document_, {{"Open", nullptr, openTicked}, {"Other", nullptr, otherTicked}}, 0);
    // Three rows that must be gone afterwards whichever way the run goes.
    services_->table.setRowCount(3); // an earlier run's rows

    runs_->onSearchClicked();

    QCOMPARE(services_->filled.size(), std::size_t(1));
    QCOMPARE(services_->filled.front().append, batch);
    // front() of a vector of bool returns a proxy object; the cast gives QCOMPARE two values of
    // the same type.
    QCOMPARE(bool(services_->batchFlags.front()), batch);
    QVERIFY(!runs_->batchRunning());
    QCOMPARE(document_->openCaseIndex(), 0);
    if (batch) {
        QCOMPARE(services_->filled.front().caseName, QStringLiteral("Other"));
        // "Other" is opened to be run, and then the case that was open before is opened again.
        QCOMPARE(services_->opened, std::vector<int>({1, 0}));
        QCOMPARE(statusLine_->text(), QStringLiteral("Searched 1 case(s); 1 succeeded; the view shows \"Open\"."));
        QCOMPARE(statusLine_->styleSheet(), QStringLiteral("color: #060;"));
        QVERIFY(document_->cases()[1].criticalFs);
    } else {
        QCOMPARE(services_->filled.front().caseName, QStringLiteral("Open"));
        QVERIFY(services_->opened.empty());
        QCOMPARE(services_->recorded, 1);
        // The case run's own line stays; the bar counts the run.
        QVERIFY(statusLine_->text().startsWith(QStringLiteral("Open: the specified circle at (25.0000, 25.0000) R "
                                                              "21.2000, ")));
        QCOMPARE(statusLine_->bar()->fullText(), QStringLiteral("Searched 1 case; 1 succeeded."));
        QVERIFY(document_->cases()[0].criticalFs);
    }
    // One case gives five rows, so the three earlier ones were cleared; kept, they would make
    // eight. In the batch the fill only appends, so there the clearing must happen before the
    // first fill.
    QCOMPARE(services_->table.rowCount(), 5);
}

void TestRunCommand::batchPutsTheRestoredCaseFirstAndCountsFailures() {
    // Case C is open; the batch runs A (which fails), B and C in list order.
    setUpCases(*document_, {{"Case A", missTheSlope}, {"Case B", nullptr}, {"Case C", nullptr}}, 2);
    runs_->onSearchClicked();

    // The second 2 is the restoring step: Case C is opened once for its own run and once more at
    // the end, although it is already open.
    QCOMPARE(services_->opened, std::vector<int>({0, 1, 2, 2}));
    QCOMPARE(document_->openCaseIndex(), 2);
    QVERIFY(!document_->cases()[0].criticalFs);
    QVERIFY(document_->cases()[1].criticalFs);
    QVERIFY(document_->cases()[2].criticalFs);
    // Only the two cases that gave an F.S. are recorded; Case A is not.
    QCOMPARE(services_->recorded, 2);
    QCOMPARE(statusLine_->text(), QStringLiteral("Searched 3 case(s); 2 succeeded; the view shows \"Case C\"."));
    QCOMPARE(statusLine_->styleSheet(), QStringLiteral("color: #a00;"));
    for (bool flag : services_->batchFlags)
        QVERIFY(flag);
    QVERIFY(!runs_->batchRunning());

    // C's rows first, then the other cases' rows in the order they ran (A's, when its failure left
    // rows).
    QStringList expected = {"Case C"};
    // Built from the fills that took place, so the check holds whether or not the failing Case A
    // left rows. Case C is skipped because it already stands first.
    for (const FakeServices::Fill &fill : services_->filled) {
        if (fill.caseName != QLatin1String("Case C") && !expected.contains(fill.caseName))
            expected << fill.caseName;
    }
    QVERIFY(expected.endsWith(QStringLiteral("Case B")));
    QTableWidget &table = services_->table;
    QStringList order;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVERIFY(!table.isRowHidden(row));
        // Neighbouring rows of one case collapse into one name. A case whose rows were split into
        // two groups would appear twice and fail the comparison.
        if (order.isEmpty() || order.last() != rowCase(table, row))
            order << rowCase(table, row);
    }
    QCOMPARE(order, expected);
}

void TestRunCommand::cancelledBatchStopsAfterTheRunningCase() {
    setUpCases(*document_,
               {{"Case A", nullptr}, {"Case B", missTheSlope}, {"Case C", nullptr}, {"Open", nullptr, false}}, 3);
    // Cancel is pressed while the second case runs (a case that gives no F.S.).
    services_->onOpen = [this](int index) {
        // The index test matters because the hook is also called for Case A and when the open case
        // is restored at the end.
        if (index == 1 && runs_->searchProgressDialog())
            runs_->searchProgressDialog()->cancel();
    };
    runs_->onSearchClicked();

    // Case B is still opened after the cancel, Case C never is, and index 3 is the case on screen
    // being restored.
    QCOMPARE(services_->opened, std::vector<int>({0, 1, 3}));
    QCOMPARE(document_->openCaseIndex(), 3);
    QVERIFY(!document_->cases()[2].criticalFs);
    // Three cases were ticked, "Open" not among them. Only Case A counts as finished, since Case B
    // was running when the cancel came and gave no F.S.
    QCOMPARE(statusLine_->text(),
             QStringLiteral("Search cancelled. 1 of 3 case(s) had finished; the rest are unchanged. A cancelled "
                            "search reports nothing rather than a partial minimum, which would not be a minimum at "
                            "all."));
    QCOMPARE(statusLine_->styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY(!runs_->searchProgressDialog());
}

void TestRunCommand::cancelAfterTheResultWasAppliedKeepsIt_data() {
    QTest::addColumn<bool>("rowsBefore");
    QTest::newRow("with an earlier result") << true;
    QTest::newRow("without results") << false;
}

void TestRunCommand::cancelAfterTheResultWasAppliedKeepsIt() {
    QFETCH(bool, rowsBefore);
    setUpCases(*document_, {{"Case 1", nullptr}}, 0);
    if (rowsBefore) {
        runs_->onSearchClicked();
        QVERIFY(document_->cases()[0].criticalFs);
        // Overwrites the method name in the first row. If the cancelled run left the earlier rows
        // standing, this text would still be found below.
        services_->table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Earlier")));
        services_->warningLines = {"an earlier warning"};
    }
    // Switched off so that finding it on again proves that the second run applied its circle.
    document_->edit().analysis.trialCircle.shown = false;

    // Cancel lands while the case run fills the table: the circle has been analysed.
    services_->onPopulate = [this](int) { runs_->searchProgressDialog()->cancel(); };
    // The hook is set only after the earlier run, which therefore finishes uncancelled. It uses
    // the progress dialog without a check, as the run has one open while it fills the table.
    runs_->onSearchClicked();

    QVERIFY(services_->table.rowCount() > 0);
    for (int row = 0; row < services_->table.rowCount(); ++row)
        QVERIFY(services_->table.item(row, 1)->text() != QStringLiteral("Earlier"));
    QVERIFY(document_->state().analysis.trialCircle.shown);
    QVERIFY(document_->cases()[0].criticalFs);
    // With an earlier result the F.S. alone would prove nothing, as the first run had already set
    // it. The count does: the cancelled run is recorded as well, making two, or one where there
    // was no first run.
    QCOMPARE(services_->recorded, rowsBefore ? 2 : 1);
    QCOMPARE(statusLine_->styleSheet(), QStringLiteral("color: #a60;"));
    const QString text = statusLine_->text();
    QVERIFY2(text.startsWith(QStringLiteral("Search cancelled after its result was applied: that result is kept and "
                                            "shown (best so far).\nCase 1: the specified circle at")),
             qPrintable(text));
    QVERIFY(!runs_->searchProgressDialog());
}

void TestRunCommand::takesTheRoadOfTheMethodAndShape_data() {
    // The status column holds only how the text begins, since the numbers after it depend on the
    // analysis. An empty style means that the colour is not compared.
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("polyline");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("style");
    QTest::newRow("grid search: the circular search")
        << int(SearchSettings::GridSearch) << false << "Critical surface found (Grid Search)."
        << "";
    QTest::newRow("block search, even over a polyline: the block road")
        << int(SearchSettings::BlockSearch) << true << "Polyline slip surface"
        << "";
    QTest::newRow("grid search with a polyline: the polyline")
        << int(SearchSettings::GridSearch) << true << "Polyline slip surface"
        << "";
    QTest::newRow("specified circle with a polyline: the polyline")
        << int(SearchSettings::SpecifiedCircle) << true << "Polyline slip surface"
        << "";
    QTest::newRow("specified circle") << int(SearchSettings::SpecifiedCircle) << false
                                      << "Case 1: the specified circle at"
                                      << "color: #060;";
}

void TestRunCommand::takesTheRoadOfTheMethodAndShape() {
    QFETCH(int, method);
    QFETCH(bool, polyline);
    QFETCH(QString, status);
    QFETCH(QString, style);
    setUpCases(*document_,
               {{"Case 1",
                 [method, polyline](ProjectState &state) {
                     state.analysis.search.method = method;
                     // Without a polyline the shape stays as drawSlope left it, and only the
                     // method differs.
                     if (!polyline)
                         return;
                     state.analysis.slipSurface.shape = SlipSurfaceSettings::Polyline;
                     // Both ends lie on the ground: (6, 15) on the crest, which is level up to x
                     // 15, and (32, 5) beyond the toe at x 30. The middle vertex dips to y 4, one
                     // metre below the toe's level.
                     state.analysis.slipSurface.points = {{6.0, 15.0}, {20.0, 4.0}, {32.0, 5.0}};
                     state.analysis.slipSurface.axisX = 25.0;
                     state.analysis.slipSurface.axisY = 25.0;
                 }}},
               0);

    // Calls the case run directly, past the checks, the questions and the choice between one case
    // and a batch that onSearchClicked makes first.
    const std::optional<double> fs = runs_->runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);

    QVERIFY2(statusLine_->text().startsWith(status), qPrintable(statusLine_->text()));
    if (!style.isEmpty())
        QCOMPARE(statusLine_->styleSheet(), style);
    // Derived from the expected text and not from the outcome, so the F.S. and the number of fills
    // are checked against the row's own claim.
    const bool computed = status.startsWith(QLatin1String("Polyline")) || status.contains(QLatin1String("specified")) ||
                          status.startsWith(QLatin1String("Critical surface"));
    QCOMPARE(bool(fs), computed);
    QCOMPARE(services_->filled.size(), std::size_t(computed ? 1 : 0));
    // The print belongs to a run in progress and is emptied when the outermost one returns.
    QVERIFY(runs_->runStartPrint().empty());
    QVERIFY(document_->state().view.searchAreaShown);
}

void TestRunCommand::nestedRunKeepsTheCallersPrint() {
    setUpCases(*document_, {{"Case 1", nullptr}}, 0);
    const std::string before = document_->runInputsNow();
    // Needed for the comparisons below to mean something: an empty print would also equal one that
    // had been lost.
    QVERIFY(!before.empty());
    std::string afterInner;
    services_->onPopulate = [this, &afterInner](int fill) {
        // Stops the recursion. The outer run makes fill 1 and starts the inner run, whose fill 2
        // calls this hook again and returns here.
        if (fill != 1)
            return;
        runs_->runSearchForActiveCaseBody(QStringLiteral("inner"), true);
        // Read while the outer run is still going, which is when an inner run that emptied the
        // print on its way out would show.
        afterInner = runs_->runStartPrint();
    };

    QVERIFY(runs_->runSearchForActiveCaseBody(QStringLiteral("Case 1"), false));

    // The first entry is the outer run's and the second the inner one's; both see the print taken
    // before either started.
    QCOMPARE(services_->printsSeen, std::vector<std::string>({before, before}));
    QCOMPARE(afterInner, before);
    QVERIFY(runs_->runStartPrint().empty());
    // The result stands: the inputs did not change while it ran.
    QCOMPARE(services_->stamped, std::vector<int>({0, 0}));
    QVERIFY(document_->cases()[0].criticalFs);
}

// Starts a QApplication, which the tables, message boxes and status bar need. The moc file is
// included below because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestRunCommand)
#include "tst_runcommand.moc"
