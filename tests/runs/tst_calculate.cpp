// Calculate on the surface on screen, the default trial circle, exploring the trial circle, and
// the notes on where a surface lies, run on a document with a real (offscreen) canvas and the
// window's services recorded.
#include "runs/AnalysisRuns.h"
#include "runs/RunServices.h"
#include "runs/StatusSummary.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "widgets/StatusLine.h"

#include "engine/analysis_slices.h"
#include "engine/core.h"
#include "engine/geometry_region.h"

#include "../support/region_record.h"

#include "tests/widgets/TestSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using slope_stability::Method;
using XY = std::pair<double, double>;

namespace {

// What the window is asked, in order, with the last results handed to the results table.
class RecordingServices : public tarvelo::RunServices {
public:
    // The table gets its columns here and its rows from populateResultsTable, so a test can tell a
    // filled table from one that a failed run has emptied.
    explicit RecordingServices(tarvelo::ProjectDocument &document) : document_(document) { table.setColumnCount(4); }

    void populateResultsTable(const MethodResults &results, const QString &caseName, bool append,
                              const Refusals *) override {
        // Each call becomes one whole string, and QStringList::contains compares whole entries.
        // "results Case 1" therefore does not match an appended call, which would be recorded as
        // "results Case 1 appended".
        events << QStringLiteral("results %1%2").arg(caseName, append ? QStringLiteral(" appended") : QString());
        lastResults = results;
        // One row per method result and no cell contents. That is enough for the tests that expect
        // rowCount() to be 0 after a circle with no answer.
        table.setRowCount(static_cast<int>(results.size()));
    }
    void showTensionCrackRefusal(const QString &caseName, const QString &message, bool) override {
        events << QStringLiteral("crack refusal %1: %2").arg(caseName, message);
    }
    QTableWidget *resultsTable() const override { return &table; }
    QStringList analysisWarningLines() const override { return {}; }
    void setAnalysisWarningLines(const QStringList &) override {}
    QString blockSearchWarning() const override { return {}; }
    void setBlockSearchWarning(const QString &) override {}
    void refreshResultsSummary() override {}
    bool stampCaseResult(int index) override {
        events << QStringLiteral("stamp %1").arg(index);
        // The stamp uses the print taken at the start of the run, so it has to be asked for while
        // the run still holds it. By the time onCalculateClicked returns, runStartPrint() is empty
        // again.
        return document_.stampCaseResult(index, runs ? runs->runStartPrint() : std::string());
    }
    void recordCaseResultDetails() override { events << QStringLiteral("record details"); }
    void refreshCaseList() override {}
    void applyCaseState(int) override {}
    void showCaseResults(int) override {}
    void updateSliceDiagram() override { events << QStringLiteral("slice diagram"); }
    void updateContourOverlay() override { events << QStringLiteral("contour"); }
    void invalidateCachedResults(const QString &) override {}
    void commitPendingEdits() override { events << QStringLiteral("commit edits"); }
    // As the window's redraw does, the open case's stored result goes.
    void updateCanvasFromInputs() override {
        events << QStringLiteral("redraw");
        // This makes the order of calls matter: a redraw that came after the results were stored
        // would wipe the F.S. the tests read from the open case.
        document_.clearOpenCaseResults();
    }
    void refreshAnalysisPages() override { events << QStringLiteral("pages"); }

    // Null until the Fixture constructor's body sets it, because the runs object is built after
    // the services it is given. stampCaseResult checks for null for that reason.
    tarvelo::AnalysisRuns *runs = nullptr;
    QStringList events;
    MethodResults lastResults;
    // Mutable because resultsTable() is const in the interface but has to hand out a table the
    // caller can change.
    mutable QTableWidget table;

private:
    tarvelo::ProjectDocument &document_;
};

// A document with one open case, the recorded services, a real canvas and a status line, wired to
// one AnalysisRuns. Each test builds its own, so no undo step, result or status text carries over
// from one test or data row to the next.
struct Fixture {
    Fixture() {
        document.setUndoStack(&undo);
        document.startSingleCase(QStringLiteral("Case 1"));
        canvas.resize(600, 400);
        // Closes the loop between services and runs. It has to wait for the constructor body, when
        // both members exist.
        services.runs = &runs;
    }
    // The record a test edits, and the baseline the undo steps start from once it is done.
    tarvelo::ProjectState &state() { return document.edit(); }
    void baseline() { document.takeSnapshotBaseline(); }
    // The open case holds a result of its inputs as they are.
    void giveOpenCaseResult(double fs, const QString &method) {
        // The F.S. and its method are written first and stamped afterwards, so that the case
        // counts as holding a result for its present inputs. Changing an input the result depends
        // on before checkCaseResults() then makes the result go. A failing QVERIFY here leaves
        // this helper, not the test that called it.
        document.editCases().front().criticalFs = fs;
        document.editCases().front().criticalFsMethod = method;
        QVERIFY(document.stampCaseResult(0, std::string()));
    }

    // The order of the members is the order of construction. The document is needed by the
    // services, and the document, services, canvas and status line are all needed by runs, so runs
    // stays last. It is then also the first to be destroyed, while everything it points to still
    // exists.
    QUndoStack undo;
    tarvelo::ProjectDocument document;
    RecordingServices services{document};
    SlopeCanvas canvas;
    tarvelo::StatusLine status;
    tarvelo::AnalysisRuns runs{document, services, &canvas, &status, nullptr};
};

// One soil: ground at 10 m up to x = 10, a face down to (20, 5) and ground at 5 m on to x = 40;
// mirrored, the same slope drawn falling to the left (x becomes 40 - x).
void setSlope(tarvelo::ProjectState &state, bool mirrored = false, double c = 10.0, double phi = 30.0) {
    // The corners go round the section from the bottom left: base, right side, toe, crest, left
    // side. Point ids are the index plus one, which is why the region names 1 to 6. Mirroring
    // changes x alone and keeps the list order, so the outline then runs the other way round.
    const std::vector<XY> corners{{0, 0}, {40, 0}, {40, 5}, {20, 5}, {10, 10}, {0, 10}};
    state.points.clear();
    for (std::size_t i = 0; i < corners.size(); ++i)
        state.points.push_back(
            {static_cast<int>(i) + 1, mirrored ? 40.0 - corners[i].first : corners[i].first, corners[i].second});
    state.regions = {fixture::region(1, {1, 2, 3, 4, 5, 6}, 19.0, c, phi)};
    // With -1 the region is analysed with the unit weight, c and phi given to it here, not with
    // those of a listed material. The test with every region excluded sets -2 instead.
    state.regionMaterialIds = {-1};
    // The circle enters the crest ground at x = 15 - sqrt(14² - 8²) = 3.51 and leaves the lower
    // ground at x = 15 + sqrt(14² - 13²) = 20.20, just past the toe at 20. Its lowest point is at
    // y 4. Mirrored, the centre moves to 40 - 15 = 25 and the rest stays.
    state.analysis.trialCircle = {true, mirrored ? 25.0 : 15.0, 18.0, 14.0};
}

// The section of setSlope as the engine sees it left to right.
slope_stability::RegionGeometry slopeGeometry(double c = 10.0, double phi = 30.0) {
    // Built through setSlope so that the expected values and the document under test share one set
    // of corners and strengths. It is never mirrored: a slope drawn to the left has to give the
    // same answers as this one.
    tarvelo::ProjectState state;
    setSlope(state, false, c, phi);
    return slope_stability::RegionGeometry(state.points, state.regions);
}

// The options for the expected values, spelled out instead of read from the document. They have to
// match what a run uses for a project with default settings, or the comparisons to 1e-6 and 1e-9
// fail for a reason that has nothing to do with the code under test.
slope_stability::AnalyzeOptions engineOptions() {
    slope_stability::AnalyzeOptions options;
    options.janbu_soil_type = slope_stability::JanbuSoilType::CohesionAndFriction;
    options.janbu_corrected = true;
    options.interslice_scheme = slope_stability::IntersliceScheme::SolvedFarShear;
    return options;
}

// Calls the engine directly, past the document and AnalysisRuns, to get slices for the expected
// F.S. The slice count has to be the run's own, 30 in these tests, because another count gives
// slightly different factors.
std::vector<slope_stability::Slice> engineCircleSlices(const slope_stability::RegionGeometry &geometry, double xc,
                                                       double yc, double R, int n) {
    slope_stability::SlipSurfaceSpec spec;
    spec.circular = true;
    spec.xc = xc;
    spec.yc = yc;
    spec.R = R;
    slope_stability::AnalysisSliceOptions options;
    options.n_slices = n;
    return slope_stability::generate_analysis_slices(geometry, spec, {}, options).slices;
}

// A result that carries a note counts as no answer even though it has an fs field, so a method
// that refused and one that is absent both give nullopt. Callers that dereference the return value
// directly do so where the method must have answered.
std::optional<double> fsOf(const tarvelo::RunServices::MethodResults &results, Method method) {
    for (const auto &[m, result] : results)
        if (m == method && !result.note)
            return result.fs;
    return std::nullopt;
}

// Runs answer on the next modal dialog of its kind, polled while the call under test waits in
// it; after 20 s whatever modal dialog is open is closed, so that a test fails rather than hangs.
template <typename Dialog> void answerNextModal(const std::function<void(Dialog *)> &answer) {
    // The poll has to be started before the call under test, because that call does not return
    // until its dialog closes. The dialog's own event loop keeps firing the timer. It lives on the
    // heap since this helper returns long before the dialog appears.
    auto *poll = new QTimer;
    // The count is shared through a pointer because the lambda is not mutable and could not change
    // a plain captured int. At one tick every 10 ms, 2000 ticks make the 20 s limit.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, answer] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            // The answer may refer to the caller's local variables because it runs inside the call
            // under test, while the caller's frame still exists. It has to close the dialog, or
            // that call never returns.
            answer(dialog);
        } else if (++*ticks < 2000) {
            // Reached while no modal dialog is open and also while one of another kind is. In both
            // cases the timer goes on until the limit.
            return;
        } else if (QWidget *stray = QApplication::activeModalWidget()) {
            stray->close();
        }
        poll->stop();
        // Deferred because this code runs inside the timer's own timeout signal, where deleting
        // the timer at once would pull it from under its caller.
        poll->deleteLater();
    });
    poll->start(10);
}

// The entries of the next popup menu, by text, as shown (enabled, checked); the one named choose
// is chosen when it is enabled, else the menu is closed.
struct MenuEntry {
    bool enabled = false;
    bool checked = false;
};
using MenuEntries = std::map<QString, MenuEntry>;

// Returns at once with an empty map, which is filled when the menu opens. Call it before the
// request that shows the menu, and read the map after that request has returned. The states are
// those at the moment of opening, before the choice takes effect.
std::shared_ptr<MenuEntries> chooseInNextMenu(const QString &choose) {
    auto seen = std::make_shared<MenuEntries>();
    auto *poll = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, choose, seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A tick is counted only while no menu is open. After 2000 of them the poll gives up and
        // the map stays empty.
        if (!menu && ++*ticks < 2000)
            return;
        // Stopped before the menu is touched, so no later tick can act on the same menu or on the
        // next one.
        poll->stop();
        poll->deleteLater();
        if (!menu)
            return;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // Separators have no text worth keeping and would all fall under one key of the map.
            if (action->isSeparator())
                continue;
            (*seen)[action->text()] = {action->isEnabled(), action->isChecked()};
            if (action->text() == choose && action->isEnabled())
                chosen = action;
        }
        if (!chosen) {
            // Without a choice the menu still has to close, since the request under test waits in
            // it. This is the path for a disabled entry and for a text that is not in the menu.
            menu->close();
            return;
        }
        // Chosen as from the keyboard: the entry is made the active one, and Return then takes it
        // and closes the menu.
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll->start(10);
    return seen;
}

// These have to equal the menu's texts letter for letter. They select the entry to choose and are
// also the keys under which its state is looked up, so a reworded menu makes the helper close it
// without choosing and makes at() throw.
const QString exploreEntry = QStringLiteral("Explore: drag the centre or the arc");
const QString backEntry = QStringLiteral("Back to critical circle");

// A stand-in section for the model-end note: flat ground at y 10 from x0 to x1, and a circle's
// mass from where its arc meets that ground to the model's end.
class FlatGround : public slope_stability::GeometryEngine {
public:
    FlatGround(double x0, double x1) : x0_(x0), x1_(x1) {}
    // No slices: the note is worked out from the ground and the ends of the mass, and this class
    // supplies just those.
    std::vector<slope_stability::Slice> generate_slices(double, double, double, int) const override { return {}; }
    std::pair<double, double> ground_bounds() const override { return {x0_, x1_}; }
    double ground_elevation(double) const override { return 10.0; }
    std::pair<double, double> entry_exit_x(double xc, double yc, double R) const override {
        // Half the chord the circle cuts at ground level. For yc 16.5 and R 10 it is sqrt(100 -
        // 6.5²) = 7.60, so with xc 30 the arc would meet the ground again at 37.60. With the model
        // ending at 30, the clamp puts the exit there, where the arc is still at y 6.5 and the
        // ground at 10.
        const double half = std::sqrt(R * R - (yc - 10.0) * (yc - 10.0));
        return {std::max(x0_, xc - half), std::min(x1_, xc + half)};
    }

private:
    double x0_;
    double x1_;
};

} // namespace

class TestCalculate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them when it fails, so no test goes on
    // without settings of its own.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void calculateGivesTheEnginesFsPerMethod_data();
    void calculateGivesTheEnginesFsPerMethod();
    void calculateStatusPutsPoreWaterFirstAndWarns();
    void calculateWithoutAnyFsIsNoPlainNote();
    void calculateNamesTheAnchorThatPullsAlongTheSliding_data();
    void calculateNamesTheAnchorThatPullsAlongTheSliding();
    void calculateWithEveryRegionExcludedFails();
    void polylineCalculation_data();
    void polylineCalculation();
    void defaultTrialCircle_data();
    void defaultTrialCircle();
    void exploreKeepsTheFirstSavedCircle();
    void dragShowsBishopAndTheEndAnalysesTheMovedCircle();
    void searchBounds_data();
    void searchBounds();
    void modelEndNote_data();
    void modelEndNote();
    void polylineModelEnd_data();
    void polylineModelEnd();
    void specifiedCircleMassLine();
    void tensionZoneMessage_data();
    void tensionZoneMessage();
    void felleniusComparedOnlyWithoutPoreWater_data();
    void felleniusComparedOnlyWithoutPoreWater();

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

void TestCalculate::calculateGivesTheEnginesFsPerMethod_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("left to right") << false;
    QTest::newRow("drawn right to left") << true;
}

void TestCalculate::calculateGivesTheEnginesFsPerMethod() {
    QFETCH(bool, mirrored);
    Fixture f;
    setSlope(f.state(), mirrored);

    f.runs.onCalculateClicked();

    const auto engine = slope_stability::analyze_all_methods(engineCircleSlices(slopeGeometry(), 15.0, 18.0, 14.0, 30),
                                                             engineOptions());
    QCOMPARE(f.services.lastResults.size(), engine.size());
    for (std::size_t i = 0; i < engine.size(); ++i) {
        // Compared position by position, so the order in which the methods reach the results table
        // is tested as well as their values.
        QVERIFY(f.services.lastResults[i].first == engine[i].first);
        QVERIFY2(!engine[i].second.note, engine[i].second.name.c_str());
        QVERIFY(!f.services.lastResults[i].second.note);
        QVERIFY(std::abs(f.services.lastResults[i].second.fs - engine[i].second.fs) < 1e-6);
    }
    QVERIFY(f.services.events.contains(QStringLiteral("results Case 1")));
    // The redraw clears the open case's stored result, so it has to come before the new results.
    // The other way round the case would lose the F.S. that is checked next.
    QVERIFY(f.services.events.indexOf(QStringLiteral("redraw")) < f.services.events.indexOf("results Case 1"));

    // The M-P answer is the case's and the section's F.S.; the run's print was taken and let go.
    const double mp = *fsOf(engine, Method::morgenstern_price);
    const tarvelo::AnalysisCase &open = f.document.cases().front();
    QVERIFY(open.criticalFs && std::abs(*open.criticalFs - mp) < 1e-6);
    QCOMPARE(open.criticalFsMethod, QStringLiteral("M-P"));
    // The case keeps the print of its inputs after the run has let go of its own.
    // checkCaseResults() can later tell from it whether the result still belongs to the inputs.
    QVERIFY(!open.inputsPrint.empty());
    QVERIFY(f.canvas.resultsShown().criticalFsShown);
    QCOMPARE(f.canvas.resultsShown().criticalFsMethod, QStringLiteral("M-P"));
    QVERIFY(f.runs.runStartPrint().empty());
    QVERIFY(f.services.events.endsWith(QStringLiteral("record details")));
    QVERIFY(f.document.state().analysis.trialCircle.shown);
    // Excludes just the error colour, since a good run may still carry a note or a warning. In
    // these tests #a00 goes with errors, #a60 with warnings and #069 with plain notes.
    QVERIFY(f.status.styleSheet() != QStringLiteral("color: #a00;"));
}

void TestCalculate::calculateStatusPutsPoreWaterFirstAndWarns() {
    Fixture f;
    setSlope(f.state());
    // Both materials are marked as not acted on by pore water, but the region uses material 1.
    // "Unused" would show up in the status if the message went through the list of materials
    // instead of the section.
    f.state().materials = {{1, QStringLiteral("Clay"), 19.0, 10.0, 30.0, false, QString()},
                           {2, QStringLiteral("Unused"), 18.0, 5.0, 25.0, false, QString()}};
    f.state().regionMaterialIds = {1};
    f.state().regions[0].pore_pressure_acts = false;
    // Pore water that could act: a dry section has none for the materials to leave out.
    f.state().water.mode = tarvelo::PorePressureMode::Ru;
    f.state().water.ru = 0.2;
    f.state().tensionCrack.angleEnabled = true;
    f.state().tensionCrack.angleDeg = 45.0;

    f.runs.onCalculateClicked();

    const QStringList lines = f.status.text().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 2, qPrintable(f.status.text()));
    // Only the materials the section uses are named.
    QVERIFY(lines[0].startsWith(QStringLiteral("Pore water does NOT act on: Clay. Those materials")));
    const QRegularExpression angleLine(
        QStringLiteral("^Tension crack angle 45\\.0 deg: (\\d+) crest slice\\(s\\) removed, (\\d+) remain\\.$"));
    const QRegularExpressionMatch match = angleLine.match(lines[1]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[1]));
    // At least one slice has to go, or the next comparison could hold with 0 on both sides and
    // prove nothing about the angle.
    QVERIFY(match.captured(1).toInt() >= 1);
    QCOMPARE(match.captured(1).toInt(), f.runs.crestSlicesRemoved());
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a60;"));
}

void TestCalculate::calculateNamesTheAnchorThatPullsAlongTheSliding_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("slope faces right") << false;
    QTest::newRow("slope faces left") << true;
}

// Two prestressed anchors on the specified circle: the first pulls into the slope behind its crest
// crossing, the second crosses near the toe and pulls on beyond it, the way the mass slides. Only the
// second is named, by its row in the reinforcement table, whichever way the slope faces.
void TestCalculate::calculateNamesTheAnchorThatPullsAlongTheSliding() {
    QFETCH(bool, mirrored);
    Fixture f;
    setSlope(f.state(), mirrored);
    // Mirrors both ends of an anchor with the same 40 - x that setSlope applies to the section, so
    // each anchor keeps its place relative to the slope and the circle.
    const auto anchor = [mirrored](double x1, double y1, double x2, double y2) {
        slope_stability::Reinforcement r;
        r.x1 = mirrored ? 40.0 - x1 : x1;
        r.y1 = y1;
        r.x2 = mirrored ? 40.0 - x2 : x2;
        r.y2 = y2;
        r.capacity = 50.0;
        r.fos_dependent = false;
        return r;
    };
    // At y 6 the circle is at x = 15 - sqrt(14² - 12²) = 7.79, so the first anchor, running from
    // 14 to 2, crosses it on the crest side and pulls back into the slope. At y 4.5 it is at x =
    // 15 + sqrt(14² - 13.5²) = 18.71, so the second, running from 14 to 25, crosses near the toe
    // and pulls outward.
    f.state().reinforcements = {anchor(14.0, 6.0, 2.0, 6.0), anchor(14.0, 4.5, 25.0, 4.5)};

    f.runs.onCalculateClicked();

    const QString text = f.status.text();
    QVERIFY2(text.contains(QStringLiteral("anchor 2 pulls along the sliding on the critical surface: its force adds "
                                          "to the driving side.")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("anchor 1 pulls")), qPrintable(text));
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a60;"));
}

void TestCalculate::calculateWithoutAnyFsIsNoPlainNote() {
    Fixture f;
    setSlope(f.state(), false, 0.0, 0.0); // no strength: every method refuses
    f.state().tensionCrack.angleEnabled = true;
    f.state().tensionCrack.angleDeg = 45.0;

    f.runs.onCalculateClicked();

    QVERIFY2(f.status.text().startsWith(QStringLiteral("Tension crack angle 45.0 deg: ")), qPrintable(f.status.text()));
    // The text opens with the line about the crack angle, but the colour is that of a warning: a
    // run in which no method gave an F.S. must not look like an ordinary note.
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a60;"));
    QVERIFY(!f.document.cases().front().criticalFs);
    QVERIFY(!f.canvas.resultsShown().criticalFsShown);
}

void TestCalculate::calculateWithEveryRegionExcludedFails() {
    Fixture f;
    setSlope(f.state());
    f.state().regionMaterialIds = {-2};
    // Rows and an F.S. label are put in place first, so that finding them gone afterwards shows
    // that the failed run cleared them and not that they were never there.
    f.services.table.setRowCount(3);
    f.canvas.setCriticalFsLabel(1.5, QStringLiteral("M-P"));

    QString boxName, boxTitle, boxText;
    // Has to be set up before Calculate, which shows the message box and waits for it. The texts
    // are copied out before OK is clicked, since the box may not outlive the click.
    answerNextModal<QMessageBox>([&](QMessageBox *box) {
        boxName = box->objectName();
        boxTitle = box->windowTitle();
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    f.runs.onCalculateClicked();

    // The message is compared in full, number formats included: four decimals for the circle and
    // two for the section's extent. The same text has to appear in the status line and in the box.
    const QString expected =
        QStringLiteral("Error: No regions with soil properties to analyze: every region is currently set to \"(No "
                       "soil, excluded)\". Assign a Material or \"Custom\" to at least one region.\n\nTrial circle as "
                       "read: Xc = 15.0000, Yc = 18.0000, R = 14.0000 (left-to-right direction)\nSection extent: x "
                       "0.00 to 40.00, y 0.00 to 10.00, from 6 point(s).");
    QCOMPARE(f.status.text(), expected);
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a00;"));
    QCOMPARE(boxName, QStringLiteral("calculateFailedBox"));
    QCOMPARE(boxTitle, QStringLiteral("Calculate Failed"));
    QCOMPARE(boxText, expected);
    QCOMPARE(f.services.table.rowCount(), 0);
    QVERIFY(!f.canvas.resultsShown().criticalFsShown);
    QVERIFY(f.runs.runStartPrint().empty());
}

void TestCalculate::polylineCalculation_data() {
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("phi");
    QTest::addColumn<std::vector<XY>>("polyline");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("inTension");
    const std::vector<XY> shallow{{2.0, 10.0}, {12.0, 3.0}, {24.0, 5.0}};
    QTest::newRow("soil with strength") << 10.0 << 30.0 << shallow << true << false;
    // The first leg falls 6 m over a run of 2 m, against 7 m over 10 m in the shallow surface.
    // With c 30 and phi 5 that is steep enough for a negative base normal force on a slice near
    // the crest.
    QTest::newRow("no strength: every method refuses") << 0.0 << 0.0 << shallow << false << false;
    // A steep cut below the crest in stiff clay pulls its first slice.
    QTest::newRow("a slice in tension") << 30.0 << 5.0 << std::vector<XY>{{2, 10}, {4, 4}, {12, 2}, {24, 5}} << true
                                        << true;
}

void TestCalculate::polylineCalculation() {
    QFETCH(double, c);
    QFETCH(double, phi);
    QFETCH(std::vector<XY>, polyline);
    QFETCH(bool, answered);
    QFETCH(bool, inTension);
    Fixture f;
    setSlope(f.state(), false, c, phi);
    tarvelo::SlipSurfaceSettings &slip = f.state().analysis.slipSurface;
    slip.shape = tarvelo::SlipSurfaceSettings::Polyline;
    for (const auto &[x, y] : polyline)
        slip.points.push_back({x, y});
    // A grid label is placed first, so that the empty list after the run shows that the labels of
    // an earlier search were removed.
    f.canvas.setGridFsLabels({{1.0, 1.0, 1.2}});

    f.runs.onCalculateClicked();

    const QStringList lines = f.status.text().split(QLatin1Char('\n'));
    const QString &first = lines.first();
    QVERIFY2(first.startsWith(QStringLiteral("Polyline slip surface, 30 slices, moments about (15.00, 30.00).")),
             qPrintable(f.status.text()));
    QVERIFY(first.contains(QStringLiteral(" Bishop and Fellenius are defined only on a circle.")));
    QVERIFY(f.canvas.resultsShown().gridFsLabels.empty());
    const tarvelo::AnalysisCase &open = f.document.cases().front();
    if (answered) {
        slope_stability::SlipSurfaceSpec spec;
        // The spec keeps its default for circular and gets the points and the moment axis instead.
        // The axis has to be the (15.00, 30.00) that the status line reports, because the slices
        // of the run are taken about that point.
        spec.polyline = polyline;
        spec.axis_x = 15.0;
        spec.axis_y = 30.0;
        slope_stability::AnalysisSliceOptions options;
        options.n_slices = 30;
        const auto slices = slope_stability::generate_analysis_slices(slopeGeometry(c, phi), spec, {}, options).slices;
        const auto engine = slope_stability::analyze_all_methods(slices, engineOptions());
        const double mp = *fsOf(engine, Method::morgenstern_price);
        // The status shows three decimals, so the text is checked against the rounded engine value
        // and the stored F.S. to 1e-6 separately.
        QVERIFY(first.contains(QStringLiteral(" FS = %1 (M-P).").arg(mp, 0, 'f', 3)));
        QVERIFY(open.criticalFs && std::abs(*open.criticalFs - mp) < 1e-6);
        QVERIFY(f.canvas.resultsShown().criticalFsShown);
    } else {
        QVERIFY(first.contains(QStringLiteral(" Neither Morgenstern-Price nor Spencer converged on this surface.")));
        QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a60;"));
        QVERIFY(!open.criticalFs);
        QVERIFY(!f.canvas.resultsShown().criticalFsShown);
    }

    // Slices in tension follow on the next line; a quarter of them or fewer is a note, not a warning.
    const QRegularExpression tension(QStringLiteral(
        "^(\\d+) of 30 slices have a NEGATIVE base normal force \\(Morgenstern-Price, most negative -[0-9.]+ kN/m\\)"));
    // value(1) gives an empty string when the status has a single line, so the rows without
    // tension fail to match instead of reading past the end. lines[1] is read below only once a
    // match has shown that it exists.
    const QRegularExpressionMatch match = tension.match(lines.value(1));
    QCOMPARE(match.hasMatch(), inTension);
    if (inTension) {
        const int count = match.captured(1).toInt();
        QVERIFY(count >= 1);
        // In whole numbers, more than a quarter of 30 begins at 8: 4 * 7 = 28 keeps the note and
        // its colour #069, while 4 * 8 = 32 brings the warning and #a60.
        QCOMPARE(lines[1].contains(QStringLiteral("more than a quarter")), 4 * count > 30);
        QCOMPARE(f.status.styleSheet(),
                 4 * count > 30 ? QStringLiteral("color: #a60;") : QStringLiteral("color: #069;"));
    }
    QVERIFY(f.services.events.endsWith(QStringLiteral("record details")));
}

void TestCalculate::defaultTrialCircle_data() {
    QTest::addColumn<std::vector<XY>>("corners");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<double>("xc");
    QTest::addColumn<double>("yc");
    QTest::addColumn<double>("r");
    // Flat at 10 m to x = 0, straight down to 0 at x = 10, flat on to x = 30.
    QTest::newRow("steepest fall") << std::vector<XY>{{-10, -5}, {30, -5}, {30, 0}, {10, 0}, {0, 10}, {-10, 10}}
                                   << false << 5.0 << 20.0 << std::sqrt(425.0);
    QTest::newRow("the same drawn right to left")
        << std::vector<XY>{{10, -5}, {-30, -5}, {-30, 0}, {-10, 0}, {0, 10}, {10, 10}} << true << -5.0 << 20.0
        << std::sqrt(425.0);
    // The expected values come from a default circle, so this row keeps testing that nothing was
    // written even if the defaults change.
    const tarvelo::TrialCircle unchanged;
    QTest::newRow("flat: left as it was") << std::vector<XY>{{-10, -5}, {30, -5}, {30, 0}, {-10, 0}} << false
                                          << unchanged.xc << unchanged.yc << unchanged.r;
}

void TestCalculate::defaultTrialCircle() {
    QFETCH(std::vector<XY>, corners);
    QFETCH(bool, reversed);
    QFETCH(double, xc);
    QFETCH(double, yc);
    QFETCH(double, r);
    Fixture f;
    std::vector<int> ids;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        f.state().points.push_back({static_cast<int>(i) + 1, corners[i].first, corners[i].second});
        ids.push_back(static_cast<int>(i) + 1);
    }
    f.state().regions = {fixture::region(1, ids)};
    f.state().regionMaterialIds = {-1};
    f.state().analysis.reversed = reversed;

    // No Calculate is needed. The circle is derived from the outline and the direction flag alone,
    // and it is read back from the document.
    f.runs.setTrialCircleForCurrentSection();

    const tarvelo::TrialCircle &circle = f.document.state().analysis.trialCircle;
    QVERIFY(std::abs(circle.xc - xc) < 1e-9);
    QVERIFY(std::abs(circle.yc - yc) < 1e-9);
    QVERIFY(std::abs(circle.r - r) < 1e-9);
    // Written as a program's own value: the pages show it, nothing is redrawn as for an edit.
    QVERIFY(!f.services.events.contains(QStringLiteral("redraw")));
}

// Goes through the context menu several times in one document. Each visit arms chooseInNextMenu
// first and then makes the request, and what a menu shows depends on the choices made before it,
// so the steps cannot be reordered.
void TestCalculate::exploreKeepsTheFirstSavedCircle() {
    Fixture f;
    setSlope(f.state());
    f.giveOpenCaseResult(1.234, QStringLiteral("M-P"));
    f.baseline();

    auto seen = chooseInNextMenu(exploreEntry);
    f.runs.onCircleExploreMenuRequested(QPoint(100, 100));
    // "Trial circle" is in the menu but cannot be chosen. The count is tested first because at()
    // would throw if the menu had not appeared.
    QVERIFY(seen->count(QStringLiteral("Trial circle")) && !seen->at(QStringLiteral("Trial circle")).enabled);
    QVERIFY(seen->at(exploreEntry).enabled && !seen->at(exploreEntry).checked);
    // There is nothing to go back to until a first Explore has saved a circle.
    QVERIFY(!seen->at(backEntry).enabled);
    QCOMPARE(f.canvas.resultsShown().exploreMode, SlopeCanvas::ExploreMode::Circle);
    QVERIFY(f.status.text().startsWith(QStringLiteral("Drag the centre to move the circle")));

    // The circle and the case's F.S. move on; a second Explore keeps what the first saved.
    f.state().analysis.trialCircle = {true, 20.0, 25.0, 18.0};
    f.document.editCases().front().criticalFs = 2.0;
    seen = chooseInNextMenu(exploreEntry);
    f.runs.onCircleExploreMenuRequested(QPoint(100, 100));
    QVERIFY(seen->at(exploreEntry).checked);
    QVERIFY(seen->at(backEntry).enabled);
    QVERIFY(f.runs.savedCriticalCircle());
    QCOMPARE(f.runs.savedCriticalCircle()->xc, 15.0);
    QVERIFY(f.runs.savedCriticalCircle()->fs == std::optional<double>(1.234));

    chooseInNextMenu(backEntry);
    f.runs.onCircleExploreMenuRequested(QPoint(100, 100));
    const tarvelo::TrialCircle &circle = f.document.state().analysis.trialCircle;
    QCOMPARE(circle.xc, 15.0);
    QCOMPARE(circle.yc, 18.0);
    QCOMPARE(circle.r, 14.0);
    QCOMPARE(f.canvas.resultsShown().exploreMode, SlopeCanvas::ExploreMode::Off);
    QVERIFY(f.canvas.resultsShown().criticalFsShown);
    // The label shows the F.S. saved with the circle, 1.234, and not the 2.0 that the case was
    // given in the meantime.
    QCOMPARE(f.canvas.resultsShown().criticalFs, 1.234);
    QCOMPARE(f.canvas.resultsShown().criticalFsMethod, QStringLiteral("M-P"));
    // The last command on the stack is the restore, so going back can itself be undone.
    QCOMPARE(f.undo.command(f.undo.count() - 1)->text(), QStringLiteral("Restore Critical Circle"));
    QVERIFY(f.services.events.contains(QStringLiteral("pages")));
    // Not redrawn as for an edit: the grid search's result does not depend on the trial circle and
    // stays with its F.S.
    QVERIFY(!f.services.events.contains(QStringLiteral("redraw")));
    QVERIFY(f.document.cases().front().criticalFs);
    QVERIFY(f.canvas.analysisShown().circle && f.canvas.analysisShown().circle->xc == 15.0);
    // Going back does not use up the saved circle. It lasts until endExploring(), as the end of
    // this test shows.
    QVERIFY(f.runs.savedCriticalCircle());

    // A specified circle's result goes once its circle moved; going back then shows no F.S. that
    // the case no longer holds.
    f.state().analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    f.giveOpenCaseResult(1.234, QStringLiteral("M-P"));
    f.state().analysis.trialCircle = {true, 20.0, 25.0, 18.0};
    f.document.checkCaseResults();
    QVERIFY(!f.document.cases().front().criticalFs);
    chooseInNextMenu(backEntry);
    f.runs.onCircleExploreMenuRequested(QPoint(100, 100));
    QCOMPARE(f.document.state().analysis.trialCircle.xc, 15.0);
    QVERIFY(!f.document.cases().front().criticalFs);
    QVERIFY(!f.canvas.resultsShown().criticalFsShown);

    // A polyline surface has no circle to explore: no menu.
    f.state().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    // Shared because the request normally returns well before the timer's second is up. The timer
    // may then fire later, or not at all once the canvas it is tied to is gone. If a menu did
    // open, the timer would close it, so that the test fails instead of waiting for ever.
    auto appeared = std::make_shared<bool>(false);
    QTimer::singleShot(1000, &f.canvas, [appeared] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            *appeared = true;
            popup->close();
        }
    });
    f.runs.onCircleExploreMenuRequested(QPoint(100, 100));
    QVERIFY(!*appeared);

    f.runs.endExploring();
    QVERIFY(!f.runs.savedCriticalCircle());
}

void TestCalculate::dragShowsBishopAndTheEndAnalysesTheMovedCircle() {
    Fixture f;
    setSlope(f.state());
    f.giveOpenCaseResult(1.234, QStringLiteral("M-P"));
    f.baseline();

    // Before exploring there is no geometry to drag on.
    f.canvas.setExploreFs(9.0);
    f.runs.onCircleExploreDragged(15.0, 18.0, 14.0);
    QVERIFY(!f.canvas.resultsShown().exploreFs);

    chooseInNextMenu(exploreEntry);
    f.runs.onCircleExploreMenuRequested(QPoint(100, 100));
    f.runs.onCircleExploreDragged(16.0, 18.0, 14.0);
    // The expected Bishop value comes from the engine on the moved circle, with the run's 30
    // slices. It is used twice: for the live value during the drag and for the full analysis at
    // its end.
    const auto slices = engineCircleSlices(slopeGeometry(), 16.0, 18.0, 14.0, 30);
    const double bishop = slope_stability::analyze_slope(slices, Method::bishop, engineOptions()).fs;
    QVERIFY(f.canvas.resultsShown().exploreFs && std::abs(*f.canvas.resultsShown().exploreFs - bishop) < 1e-9);
    // The lowest point of this circle is at y 55 and the ground is no higher than 10. The F.S. of
    // the last good position must not stay on the canvas.
    f.runs.onCircleExploreDragged(16.0, 60.0, 5.0); // misses the ground
    QVERIFY(!f.canvas.resultsShown().exploreFs);

    f.runs.onCircleExploreFinished(16.0, 18.0, 14.0);
    // The case name carries the suffix "[moved circle]", which keeps these rows apart from those
    // of the case's own result.
    QVERIFY(f.services.events.contains(QStringLiteral("results Case 1 [moved circle]")));
    QVERIFY(std::abs(*fsOf(f.services.lastResults, Method::bishop) - bishop) < 1e-9);
    QCOMPARE(f.status.text(), QStringLiteral("Moved circle: xc 16.000, yc 18.000, R 14.000. Results are for THIS "
                                             "circle, not the searched critical surface, and a hand-placed circle "
                                             "skips the minimum area/depth filters the search applies."));
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #069;"));
    const tarvelo::TrialCircle &circle = f.document.state().analysis.trialCircle;
    QVERIFY(circle.shown && circle.xc == 16.0 && circle.yc == 18.0 && circle.r == 14.0);
    QCOMPARE(f.undo.command(f.undo.count() - 1)->text(), QStringLiteral("Move Trial Circle"));
    // The searched result stays with the case.
    QVERIFY(f.document.cases().front().criticalFs == std::optional<double>(1.234));

    // The table still holds the rows of the move before, so a row count of 0 shows that they were
    // removed and not left beside the error text.
    f.runs.onCircleExploreFinished(16.0, 60.0, 5.0);
    QVERIFY(f.status.text().startsWith(QStringLiteral("This circle has no answer: ")));
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a00;"));
    QCOMPARE(f.services.table.rowCount(), 0);
}

void TestCalculate::searchBounds_data() {
    QTest::addColumn<double>("xc");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<QString>("bounds"); // empty: no line
    // 11 centres across 0 to 50 (step 5), one row up, tangent range 19 to 0 (span 19).
    QTest::newRow("half a step from Xc min") << 2.5 << 10.0 << QStringLiteral("grid Xc min");
    QTest::newRow("past half a step") << 2.6 << 10.0 << QString();
    QTest::newRow("on Xc max") << 50.0 << 10.0 << QStringLiteral("grid Xc max");
    QTest::newRow("a hundredth of the span from max depth") << 25.0 << 0.19 << QStringLiteral("max depth");
    QTest::newRow("past a hundredth") << 25.0 << 0.2 << QString();
    QTest::newRow("on two bounds") << 0.0 << 19.0 << QStringLiteral("grid Xc min, min depth");
}

void TestCalculate::searchBounds() {
    QFETCH(double, xc);
    QFETCH(double, lowest);
    QFETCH(QString, bounds);
    Fixture f;
    slope_stability::GridSearchParams pass;
    pass.xc_range = {0.0, 50.0};
    pass.yc_range = {30.0, 30.0};
    pass.nx = 11;
    pass.ny = 1; // a single row is never on a bound
    pass.min_depth_y = 19.0;
    pass.max_depth_y = 0.0;
    slope_stability::TrialResult trial;
    trial.xc = xc;
    trial.yc = 30.0;
    // The circle is given by the depth it reaches: its lowest point is yc - radius = 30 - (30 -
    // lowest). For lowest 19 the radius is 11 and the circle just touches the min depth line.
    trial.radius = 30.0 - lowest;

    const QString message = f.runs.searchBoundsMessage(trial, pass);
    if (bounds.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.startsWith(
                     QStringLiteral("The critical surface came to rest ON the search bound(s): %1. ").arg(bounds)),
                 qPrintable(message));
}

void TestCalculate::modelEndNote_data() {
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("xc");
    QTest::addColumn<double>("yc");
    QTest::addColumn<double>("r");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("expected"); // empty: no note
    // The centre is right above the model's end, so the arc there is at its lowest point, 16.5 -
    // 10 = 6.5, which is 3.5 m under the ground at 10.
    QTest::newRow("right end 3.5 m below the ground")
        << 0.0 << 30.0 << 30.0 << 16.5 << 10.0 << false
        << QStringLiteral("The critical surface reaches the right end of the model (x = 30.00 m) while still 3.50 m "
                          "below the ground: the drawing ends before the slip surface does. Extend the section so the "
                          "result is not set by where the drawing stops.");
    // The arc ends at 16 - 6.0005 = 9.9995, half a millimetre under the ground. A gap this small
    // counts as having reached the ground, so there is no note.
    QTest::newRow("half a millimetre below") << 0.0 << 30.0 << 30.0 << 16.0 << 6.0005 << false << QString();
    // For a section drawn right to left the engine works on negated x. Its left end at -30 is the
    // right end at 30 on the drawing, and the note has to use the words and the x of the drawing.
    QTest::newRow("engine's left end, mirrored")
        << -30.0 << 0.0 << -30.0 << 16.5 << 10.0 << true
        << QStringLiteral("The critical surface reaches the right end of the model (x = 30.00 m) while still 3.50 m "
                          "below the ground: the drawing ends before the slip surface does. Extend the section so the "
                          "result is not set by where the drawing stops.");
}

void TestCalculate::modelEndNote() {
    QFETCH(double, x0);
    QFETCH(double, x1);
    QFETCH(double, xc);
    QFETCH(double, yc);
    QFETCH(double, r);
    QFETCH(bool, reversed);
    QFETCH(QString, expected);
    Fixture f;
    f.state().analysis.reversed = reversed;
    f.state().analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    QCOMPARE(f.runs.isDirectionReversed(), reversed);
    slope_stability::TrialResult trial;
    trial.xc = xc;
    trial.yc = yc;
    trial.radius = r;
    // The surface is passed either as a circle or as a polyline, with null for the other. The
    // polyline test below makes the opposite call.
    QCOMPARE(f.runs.modelEndNote(FlatGround(x0, x1), &trial, nullptr), expected);
}

void TestCalculate::polylineModelEnd_data() {
    QTest::addColumn<double>("startY");
    QTest::addColumn<QString>("expected");
    QTest::newRow("starts on the ground at the model's end") << 10.0 << QString();
    QTest::newRow("starts 2 m below it")
        << 8.0
        << QStringLiteral("The critical surface reaches the left end of the model (x = 0.00 m) while still 2.00 m "
                          "below the ground: the drawing ends before the slip surface does. Extend the section so the "
                          "result is not set by where the drawing stops.");
}

void TestCalculate::polylineModelEnd() {
    QFETCH(double, startY);
    QFETCH(QString, expected);
    Fixture f;
    // The first point lies on the left edge of the section, where the ground is at 10. Starting at
    // 8 leaves 2 m of ground above it, while starting at 10 is an ordinary entry at the very end
    // of the model.
    const std::vector<XY> polyline{{0.0, startY}, {12.0, 3.0}, {24.0, 5.0}};
    QCOMPARE(f.runs.modelEndNote(slopeGeometry(), nullptr, &polyline), expected);
}

void TestCalculate::specifiedCircleMassLine() {
    Fixture f;
    // Ground at h with a ditch from x 25 to 35 down to 5 m; the circle (30, 30) R 20 meets the
    // ground at 12.3, dips under the ditch at 25 and 35, and leaves at 47.7.
    const double h = 30.0 - std::sqrt(400.0 - 17.7 * 17.7);
    const std::vector<XY> ditch{{0, -5}, {60, -5}, {60, h}, {35, h}, {35, 5}, {25, 5}, {25, h}, {0, h}};
    std::vector<slope_stability::RegionPoint> points;
    std::vector<int> ids;
    for (std::size_t i = 0; i < ditch.size(); ++i) {
        points.push_back({static_cast<int>(i) + 1, ditch[i].first, ditch[i].second});
        ids.push_back(static_cast<int>(i) + 1);
    }
    f.state().analysis.trialCircle = {true, 30.0, 30.0, 20.0};
    const slope_stability::RegionGeometry ditched(points, {fixture::region(1, ids)});
    QCOMPARE(f.runs.specifiedCircleMassLine(ditched),
             QStringLiteral("The circle crosses the ground 4 times; the first mass from the entry is analysed, x = "
                            "12.30 to 25.00.\nA specified circle is not checked against entry or exit ranges."));

    // Crossing twice and grazing a ground corner at (30, 10.001) inside the mass: no crossings
    // line, but the touch.
    const std::vector<XY> vee{{0, 0}, {60, 0}, {60, 25}, {50, 25}, {30, 10.001}, {10, 25}, {0, 25}};
    points.clear();
    ids.clear();
    for (std::size_t i = 0; i < vee.size(); ++i) {
        points.push_back({static_cast<int>(i) + 1, vee[i].first, vee[i].second});
        ids.push_back(static_cast<int>(i) + 1);
    }
    const slope_stability::RegionGeometry grazed(points, {fixture::region(1, ids)});
    QCOMPARE(f.runs.specifiedCircleMassLine(grazed),
             QStringLiteral("The circle touches the ground at (30.00, 10.00); the sliding mass is analysed up to that "
                            "point."));
    // A search's circle says so.
    QVERIFY(f.runs.groundTouchLine(grazed, 30.0, 30.0, 20.0, true).startsWith("The critical circle touches"));

    // A circle that cuts the plain slope twice says nothing; one that misses it neither.
    f.state().analysis.trialCircle = {true, 15.0, 18.0, 14.0};
    // The circle cuts this ground at x 3.51 and 20.20 and touches it nowhere else, so neither line
    // applies and the text is empty.
    QCOMPARE(f.runs.specifiedCircleMassLine(slopeGeometry()), QString());
    f.state().analysis.trialCircle = {true, 15.0, 60.0, 5.0};
    QCOMPARE(f.runs.specifiedCircleMassLine(slopeGeometry()), QString());
}

void TestCalculate::tensionZoneMessage_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("fellenius"); // NaN: none
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("middle");
    // A data column cannot be left out for one row, so NaN marks the row without a Fellenius
    // value. The test turns it into nullopt before the call.
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("one slice, no Fellenius")
        << 1 << none << QStringLiteral("1 of 30 slices has a NEGATIVE base normal force")
        << QStringLiteral("so their factor of safety is reduced by it. Counted at BISHOP's");
    QTest::newRow("order reversed")
        << 3 << 1.5 << QStringLiteral("3 of 30 slices have a NEGATIVE base normal force")
        << QStringLiteral(
               "and here it has REVERSED the usual order: Bishop 1.200 against Fellenius 1.500, which has no "
               "interslice force to lose.");
    // With both factors at 1.200 the usual order still counts as kept. It is reversed only when
    // Fellenius is strictly above Bishop.
    QTest::newRow("equal is not reversed")
        << 3 << 1.2 << QStringLiteral("3 of 30 slices have")
        << QStringLiteral("it has NOT reversed the usual order (Bishop 1.200 still sits above Fellenius 1.200)");
}

void TestCalculate::tensionZoneMessage() {
    QFETCH(int, count);
    QFETCH(double, fellenius);
    QFETCH(QString, head);
    QFETCH(QString, middle);
    Fixture f;
    // One or more slices in tension out of 30, with a tension zone 2.346 m deep, which the message
    // rounds to 2.35.
    const tarvelo::AnalysisRuns::TensionZone zone{count, 30, 2.346};
    const QString text =
        f.runs.tensionZoneMessage(zone, 1.2, std::isnan(fellenius) ? std::nullopt : std::optional<double>(fellenius));
    QVERIFY2(text.startsWith(head), qPrintable(text));
    QVERIFY2(text.contains(middle), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("A tension crack about 2.35 m deep would cut the tension zone off")));
}

void TestCalculate::felleniusComparedOnlyWithoutPoreWater_data() {
    QTest::addColumn<double>("ru");
    QTest::addColumn<QString>("sentence");
    // On this circle the effective-weight Fellenius rises above Bishop under ru 0.5 (1.950 against
    // 1.871), where it is no lower bound; dry it stays below.
    QTest::newRow("ru 0.5: no comparison")
        << 0.5 << QStringLiteral("so their factor of safety is reduced by it. Counted");
    QTest::newRow("dry: compared") << 0.0 << QStringLiteral("it has NOT reversed the usual order");
}

void TestCalculate::felleniusComparedOnlyWithoutPoreWater() {
    QFETCH(double, ru);
    QFETCH(QString, sentence);
    Fixture f;
    setSlope(f.state(), false, 10.0, 25.0);
    if (ru > 0.0) {
        f.state().water.mode = tarvelo::PorePressureMode::Ru;
        f.state().water.ru = ru;
    }
    // The radius takes the circle through (21, 5), 1 m beyond the toe, since that point is 1 m
    // across and 13 m down from the centre. On the crest side it enters at x = 20 - sqrt(170 - 64)
    // = 9.70, just behind the edge at 10, where the arc is steep enough to put a slice in tension.
    f.state().analysis.trialCircle = {true, 20.0, 18.0, std::hypot(1.0, 13.0)};

    f.runs.onCalculateClicked();

    const QString text = f.status.text();
    // The singular "has" goes with a count of one, so this also fixes how many slices are in
    // tension in both rows.
    QVERIFY2(text.contains(QStringLiteral("slices has a NEGATIVE base normal force")), qPrintable(text));
    QVERIFY2(text.contains(sentence), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("REVERSED")));
    // With pore water the text must not name Fellenius at all. When dry it may, as the comparison
    // then applies.
    QVERIFY(!text.contains(QStringLiteral("Fellenius")) || ru == 0.0);
    const tarvelo::StatusSummary summary = tarvelo::summarizeStatus(text);
    // The summary of the same text has to hold a single alert, and that alert is a warning and not
    // an error.
    QCOMPARE(summary.alertIsError, QList<bool>{false});
}

// The macro supplies main() with the application object that the canvas, menus and message boxes
// need. The moc include after it is required because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestCalculate)
#include "tst_calculate.moc"
