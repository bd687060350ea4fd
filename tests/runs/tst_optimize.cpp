// The surface optimisation of the open case: a walk from one start that lowers the F.S., the same
// surface again with the same seed, the surface written back in the window's frame, the notes of
// the walks that do not run, Cancel in the run's progress dialog, and the two starts of a circle.
#include "runs/AnalysisRuns.h"
#include "runs/RunLog.h"
#include "runs/RunServices.h"
#include "runs/SurfaceOptimization.h"

#include "document/ProjectDocument.h"
#include "widgets/StatusLine.h"

#include "engine/core.h"
#include "engine/geometry_region.h"

#include "../support/region_record.h"

#include "tests/widgets/TestSettings.h"

#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using XY = std::pair<double, double>;
using Polyline = std::vector<XY>;
Q_DECLARE_METATYPE(Polyline)

namespace {

class RecordingServices : public tarvelo::DrawingOnlyRunServices {
public:
    explicit RecordingServices(tarvelo::ProjectDocument &document) : document_(document) { table.setColumnCount(4); }

    void populateResultsTable(const MethodResults &results, const QString &, bool append, const Refusals *) override {
        events << QStringLiteral("results%1").arg(append ? QStringLiteral(" appended") : QString());
        table.setRowCount(static_cast<int>(results.size()));
    }
    QTableWidget *resultsTable() const override { return &table; }
    bool stampCaseResult(int index) override { return document_.stampCaseResult(index, std::string()); }
    void updateCanvasFromInputs() override { events << QStringLiteral("redraw"); }
    void refreshAnalysisPages() override { events << QStringLiteral("pages"); }

    QStringList events;
    mutable QTableWidget table;

private:
    tarvelo::ProjectDocument &document_;
};

// One soil: ground at 20 m left of x 10, a face down to (30, 10), ground at 10 m on to x 60, base
// at 0. Mirrored, every x is negated, so the engine sees the very same numbers either way.
void setSlope(tarvelo::ProjectState &state, bool mirrored) {
    const double s = mirrored ? -1.0 : 1.0;
    state.points = {{1, s * -20.0, 0.0}, {2, s * 60.0, 0.0},  {3, s * 60.0, 10.0},
                    {4, s * 30.0, 10.0}, {5, s * 10.0, 20.0}, {6, s * -20.0, 20.0}};
    state.regions = {fixture::region(1, {1, 2, 3, 4, 5, 6}, 19.0, 10.0, 30.0)};
    state.regionMaterialIds = {-1};
    state.analysis.reversed = mirrored;
}

// A bowl through the slope from the crest to beyond the toe, with its moment axis, as drawn.
void setPolyline(tarvelo::ProjectState &state, bool mirrored) {
    const double s = mirrored ? -1.0 : 1.0;
    tarvelo::SlipSurfaceSettings &slip = state.analysis.slipSurface;
    slip.shape = tarvelo::SlipSurfaceSettings::Polyline;
    slip.points.clear();
    for (const XY &p : std::vector<XY>{{2.0, 20.0}, {14.0, 12.0}, {26.0, 8.5}, {38.0, 10.0}})
        slip.points.push_back({s * p.first, p.second});
    std::sort(slip.points.begin(), slip.points.end(),
              [](const tarvelo::XYPoint &a, const tarvelo::XYPoint &b) { return a.x < b.x; });
    slip.axisX = s * 20.0;
    slip.axisY = 30.0;
}

slope_stability::SlipSurfaceLimits noLimits() {
    slope_stability::SlipSurfaceLimits limits;
    limits.x_left_limit.reset();
    limits.x_right_limit.reset();
    limits.min_area = 0.0;
    limits.min_depth = 0.0;
    return limits;
}

// Morgenstern-Price of the document's polyline surface, solved here as the optimiser's screen does.
double polylineMorgensternPrice(tarvelo::AnalysisRuns &runs) {
    const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
    const auto geometry = runs.buildGeometry(inputs);
    const auto slices = runs.generatePolylineSlices(*geometry, inputs, runs.document().state().analysis.sliceCount);
    return slope_stability::find_GLE_solution(slices.slices, slope_stability::f_half_sine, 0.0, 0.0, -0.3, 0.3, 1e-5,
                                              60, true, slope_stability::IntersliceScheme::SolvedFarShear, 0.0, nullptr)
        .fs;
}

struct Fixture {
    explicit Fixture(bool mirrored = false) {
        document.setUndoStack(&undo);
        document.startSingleCase(QStringLiteral("Case 1"));
        setSlope(state(), mirrored);
        setPolyline(state(), mirrored);
        state().analysis.search.optimize = true;
        document.takeSnapshotBaseline();
    }
    tarvelo::ProjectState &state() { return document.edit(); }

    // The walk of the single start from the document's polyline, as the polyline road asks for it.
    std::optional<double> optimizePolyline(QString *out,
                                           const slope_stability::SlipSurfaceLimits &limits = noLimits()) {
        const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
        const auto geometry = runs.buildGeometry(inputs);
        return runs.optimizeSurfaceIfAsked(*geometry, inputs, *inputs.slipPolyline, inputs.axisX, inputs.axisY, limits,
                                           out, QString());
    }
    tarvelo::AnalysisRuns::OptimizeAttempt attempt(const std::vector<XY> &start,
                                                   const slope_stability::SlipSurfaceLimits &limits = noLimits()) {
        const tarvelo::GeometryInputs inputs = runs.computeGeometryInputs();
        const auto geometry = runs.buildGeometry(inputs);
        return runs.optimizeAttempt(*geometry, inputs, start, inputs.axisX, inputs.axisY, limits,
                                    QStringLiteral("Optimizing"));
    }

    QUndoStack undo;
    tarvelo::ProjectDocument document;
    RecordingServices services{document};
    tarvelo::StatusLine status;
    tarvelo::AnalysisRuns runs{document, services, nullptr, &status, nullptr};
};

std::vector<XY> pointsOf(const tarvelo::ProjectState &state) {
    std::vector<XY> points;
    for (const tarvelo::XYPoint &p : state.analysis.slipSurface.points)
        points.emplace_back(p.x, p.y);
    return points;
}

} // namespace

class TestOptimize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void optimisedPolylineLowersTheFsReproducibly();
    void optimisedPolylineComesBackInTheWindowFrame();
    void switchedOffLeavesTheCaseAlone();
    void polylineRoadWalksTheDrawnSurface_data();
    void polylineRoadWalksTheDrawnSurface();
    void startsThatDoNotRun_data();
    void startsThatDoNotRun();
    void startFailureNotes_data();
    void startFailureNotes();
    void cancelKeepsTheBestSoFar();
    void cancelBeforeTheFirstPassFindsNothingLower();
    void circleIsWalkedFromTwoStarts_data();
    void circleIsWalkedFromTwoStarts();
    void circleWithoutAStart_data();
    void circleWithoutAStart();

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

void TestOptimize::optimisedPolylineLowersTheFsReproducibly() {
    Fixture f;
    const std::vector<XY> start = *f.runs.computeGeometryInputs().slipPolyline;
    const double startFs = polylineMorgensternPrice(f.runs);

    const auto first = f.attempt(start);
    const auto second = f.attempt(start);
    QVERIFY2(first.accepted, qPrintable(first.note));
    QVERIFY(first.ran);
    QCOMPARE(first.segments, 8);
    QVERIFY(first.note.isEmpty());
    // The walk starts from the polyline spread over 8 vertices, the same shape sliced a little
    // differently; it ends below both.
    QVERIFY(std::abs(first.engineResult->start_fs - startFs) < 0.05 * startFs);
    QVERIFY(first.engineResult->fs < first.engineResult->start_fs);
    QVERIFY(first.engineResult->fs < startFs);
    // The same seed walks the same way: the same surface, to the last bit.
    QVERIFY(second.accepted);
    QCOMPARE(second.engineResult->fs, first.engineResult->fs);
    QCOMPARE(second.engineResult->polyline, first.engineResult->polyline);
    QVERIFY(first.startDescription.contains(QRegularExpression(QStringLiteral(R"(^[0-9.]+ m2, [0-9.]+ m deep$)"))));
    QVERIFY(first.finalDescription.contains(QRegularExpression(QStringLiteral(R"(^[0-9.]+ m2, [0-9.]+ m deep$)"))));

    QString out = QStringLiteral("before");
    const std::optional<double> fs = f.optimizePolyline(&out);
    QVERIFY(fs);
    QCOMPARE(*fs, first.engineResult->fs);
    QVERIFY2(out.startsWith(QStringLiteral("before\nOptimization: the search's surface at 8 vertices -> start ") +
                            tarvelo::fsText(first.engineResult->start_fs) + QStringLiteral(" (") +
                            first.startDescription + QStringLiteral(") -> ") + tarvelo::fsText(*fs)),
             qPrintable(out));
    QVERIFY(out.contains(QStringLiteral(" surfaces solved.")));

    // The case's surface is now the optimised one, and it solves to the F.S. reported.
    QCOMPARE(f.state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Polyline);
    QCOMPARE(pointsOf(f.state()), first.engineResult->polyline);
    QCOMPARE(f.state().analysis.slipSurface.axisX, 20.0);
    QCOMPARE(f.state().analysis.slipSurface.axisY, 30.0);
    QVERIFY(std::abs(polylineMorgensternPrice(f.runs) - *fs) < 1e-9);
    QVERIFY(f.services.events.contains(QStringLiteral("pages")));
    QVERIFY(f.services.events.contains(QStringLiteral("redraw")));
}

void TestOptimize::optimisedPolylineComesBackInTheWindowFrame() {
    Fixture plain(false);
    Fixture mirrored(true);
    QVERIFY(!plain.runs.isDirectionReversed());
    QVERIFY(mirrored.runs.isDirectionReversed());
    const std::optional<double> plainFs = plain.optimizePolyline(nullptr);
    const std::optional<double> mirroredFs = mirrored.optimizePolyline(nullptr);
    QVERIFY(plainFs && mirroredFs);
    QCOMPARE(*mirroredFs, *plainFs);

    // Drawn falling to the left, the same surface with x negated, still listed left to right.
    std::vector<XY> expected;
    for (const XY &p : pointsOf(plain.state()))
        expected.emplace(expected.begin(), -p.first, p.second);
    QCOMPARE(pointsOf(mirrored.state()), expected);
    QCOMPARE(mirrored.state().analysis.slipSurface.axisX, -20.0);
    QCOMPARE(mirrored.state().analysis.slipSurface.axisY, 30.0);
    QVERIFY(std::abs(polylineMorgensternPrice(mirrored.runs) - *plainFs) < 1e-9);
}

void TestOptimize::switchedOffLeavesTheCaseAlone() {
    Fixture f;
    f.state().analysis.search.optimize = false;
    const std::vector<XY> before = pointsOf(f.state());
    QString out;
    QVERIFY(!f.optimizePolyline(&out));
    QVERIFY(out.isEmpty());
    QCOMPARE(pointsOf(f.state()), before);
    QVERIFY(f.services.events.isEmpty());
}

void TestOptimize::polylineRoadWalksTheDrawnSurface_data() {
    QTest::addColumn<bool>("optimize");
    QTest::addColumn<bool>("steepStart"); // a start the optimiser refuses
    QTest::addColumn<QString>("tail");    // what ends the status text, a pattern
    QTest::newRow("walked") << true << false
                            << QStringLiteral("\\nOptimization: the search's surface at 8 vertices -> start .* "
                                              "surfaces solved\\.$");
    QTest::newRow("the walk does not run") << true << true << QStringLiteral("\\nOptimization did not run: .*\\.$");
    QTest::newRow("not asked") << false << false << QString();
}

void TestOptimize::polylineRoadWalksTheDrawnSurface() {
    QFETCH(bool, optimize);
    QFETCH(bool, steepStart);
    QFETCH(QString, tail);
    Fixture f;
    f.state().analysis.search.optimize = optimize;
    if (steepStart)
        f.state().analysis.slipSurface.points[1] = {3.0, 12.0}; // a near-vertical back scarp
    f.document.takeSnapshotBaseline();
    const std::vector<XY> drawn = pointsOf(f.state());
    const double drawnFs = steepStart ? 0.0 : polylineMorgensternPrice(f.runs);

    // Through the case run: a Polyline shape takes the polyline road whatever the method.
    const std::optional<double> fs = f.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
    const QString text = f.status.text();
    QVERIFY2(text.startsWith(QStringLiteral("Polyline slip surface, ")), qPrintable(text));
    const bool walked = optimize && !steepStart;
    if (tail.isEmpty())
        QVERIFY(!text.contains(QStringLiteral("Optimization")));
    else
        QVERIFY2(text.contains(QRegularExpression(tail)), qPrintable(text));
    if (walked) {
        QVERIFY(fs);
        QVERIFY(*fs < drawnFs);
        QVERIFY(pointsOf(f.state()) != drawn);
        QCOMPARE(f.undo.count(), 1);
        QCOMPARE(f.undo.undoText(), QStringLiteral("Optimize Slip Surface"));
        // The results are the optimised surface's.
        QVERIFY(std::abs(polylineMorgensternPrice(f.runs) - *fs) < 1e-9);
    } else {
        QCOMPARE(pointsOf(f.state()), drawn);
        QCOMPARE(f.undo.count(), 0);
    }
}

void TestOptimize::startsThatDoNotRun_data() {
    QTest::addColumn<Polyline>("start");
    QTest::addColumn<double>("minArea");
    QTest::addColumn<QString>("note"); // a pattern

    QTest::newRow("one point") << Polyline{{14.0, 12.0}} << 0.0
                               << QStringLiteral("^\\nOptimization did not run: the starting surface has fewer than "
                                                 "two points\\.$");
    // A shallow scrape of 1.4 m2 on the face: the mass filter refuses it before any F.S. is asked.
    QTest::newRow("under the mass filter")
        << Polyline{{12.0, 19.0}, {14.0, 17.3}, {16.0, 17.0}} << 2.0
        << QStringLiteral("^\\nOptimization did not run: the starting surface \\(1\\.4 m2, 0\\.[67][0-9] m deep\\) "
                          "is under the search's own limits: mass filter 2\\.00 m2, 0\\.00 m\\.$");
    QTest::newRow("vertices out of order")
        << Polyline{{2.0, 20.0}, {26.0, 8.5}, {14.0, 12.0}, {38.0, 10.0}} << 0.0
        << QStringLiteral("^\\nOptimization did not run: the starting surface failed the geometry checks before any "
                          "factor of safety was asked: its vertices do not run left to right \\(vertex 3\\)\\.$");
}

void TestOptimize::startsThatDoNotRun() {
    QFETCH(Polyline, start);
    QFETCH(double, minArea);
    QFETCH(QString, note);
    Fixture f;
    slope_stability::SlipSurfaceLimits limits = noLimits();
    limits.min_area = minArea;
    const auto attempt = f.attempt(start, limits);
    QVERIFY(!attempt.accepted);
    QVERIFY(!attempt.ran);
    QVERIFY(!attempt.engineResult);
    QVERIFY2(attempt.note.contains(QRegularExpression(note)), qPrintable(attempt.note));
    QCOMPARE(f.runs.optimizeLine(attempt, QStringLiteral("label")), attempt.note);
}

void TestOptimize::startFailureNotes_data() {
    QTest::addColumn<double>("mass");     // negative: the start could not be sliced
    QTest::addColumn<int>("screenCalls"); // 0: no F.S. was asked
    QTest::addColumn<double>("startFs");  // NaN: none recorded
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("note");

    const double none = std::numeric_limits<double>::quiet_NaN();
    const QString prefix = QStringLiteral("\nOptimization did not run: ");
    QTest::newRow("under the filter, never screened")
        << 1.5 << 0 << none << QString()
        << prefix + QStringLiteral("the starting surface (1.5 m2, 0.80 m deep) is under the search's own limits: "
                                   "mass filter 2.00 m2, 0.10 m.");
    QTest::newRow("under the filter but screened and refused")
        << 1.5 << 1 << none << QStringLiteral("Net Driving")
        << prefix + QStringLiteral("the starting surface has no factor of safety; Morgenstern-Price refused it (Net "
                                   "Driving).");
    QTest::newRow("not sliced, never screened")
        << -1.0 << 0 << none << QString()
        << prefix + QStringLiteral("the starting surface failed the geometry checks before any factor of safety was "
                                   "asked: vertex 2 is not below the ground.");
    QTest::newRow("solved, then rejected")
        << 40.0 << 3 << 1.25 << QString()
        << prefix + QStringLiteral("the starting surface was solved (FS 1.250) and then rejected by the slice checks.");
    QTest::newRow("rejected without an F.S. recorded")
        << 40.0 << 1 << none << QString()
        << prefix + QStringLiteral("the starting surface was solved (FS 0.000) and then rejected by the slice checks.");
}

void TestOptimize::startFailureNotes() {
    QFETCH(double, mass);
    QFETCH(int, screenCalls);
    QFETCH(double, startFs);
    QFETCH(QString, refusal);
    QFETCH(QString, note);
    slope_stability::SlipSurfaceLimits limits = noLimits();
    limits.min_area = 2.0;
    limits.min_depth = 0.1;
    std::optional<tarvelo::SurfaceMeasure> measure;
    if (mass >= 0.0)
        measure = tarvelo::SurfaceMeasure{mass, 0.8};
    tarvelo::StartScreenRecord screen;
    screen.calls = screenCalls;
    if (!std::isnan(startFs))
        screen.startFs = startFs;
    screen.startRefusal = refusal;
    const QString description =
        measure ? tarvelo::surfaceDescription(measure->mass, measure->deepest) : tarvelo::massNotMeasured();
    QCOMPARE(tarvelo::startFailureNote(measure, description, limits, screen,
                                       QStringLiteral("vertex 2 is not below the ground")),
             note);
}

void TestOptimize::cancelKeepsTheBestSoFar() {
    Fixture full;
    const std::optional<double> fullFs = full.optimizePolyline(nullptr);
    QVERIFY(fullFs);
    Fixture untouched;
    const double startFs = polylineMorgensternPrice(untouched.runs);

    Fixture f;
    f.runs.beginSearchProgress();
    QProgressDialog *dialog = f.runs.searchProgressDialog();
    QVERIFY(dialog);
    // Cancel is pressed while the third pass is under way.
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [dialog] {
        if (dialog->labelText() == QStringLiteral("Optimizing the surface...\nPass 3 of 30"))
            dialog->cancel();
    });
    presser.start(0);
    QString out;
    const std::optional<double> fs = f.optimizePolyline(&out);
    presser.stop();
    QVERIFY(f.runs.endSearchProgress());

    QVERIFY2(fs, qPrintable(out));
    QVERIFY(*fs < startFs);
    QVERIFY(*fs >= *fullFs);
    QVERIFY2(out.startsWith(QStringLiteral("\nOptimization CANCELLED (best so far): the search's surface at 8 "
                                           "vertices -> start ")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("over 3 pass(es)")), qPrintable(out));
    // What was found before Cancel is the case's surface now.
    QVERIFY(std::abs(polylineMorgensternPrice(f.runs) - *fs) < 1e-9);
}

void TestOptimize::cancelBeforeTheFirstPassFindsNothingLower() {
    Fixture f;
    const std::vector<XY> before = pointsOf(f.state());
    f.runs.beginSearchProgress();
    f.runs.searchProgressDialog()->cancel();
    QString out;
    QVERIFY(!f.optimizePolyline(&out));
    QVERIFY(f.runs.endSearchProgress());
    // The walk stops on the start itself: its F.S. equals the start's, which is not lower.
    QCOMPARE(out, tarvelo::optimizationNothingLowerNote());
    QCOMPARE(pointsOf(f.state()), before);
    QVERIFY(f.services.events.isEmpty());
}

void TestOptimize::circleIsWalkedFromTwoStarts_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("slope facing right") << false;
    // The search ran right to left because the slope faces left, though the setting says left to
    // right: the polyline, which follows the setting, must still be analysed right to left.
    QTest::newRow("slope facing left, set left to right") << true;
}

void TestOptimize::circleIsWalkedFromTwoStarts() {
    QFETCH(bool, mirrored);
    const double s = mirrored ? -1.0 : 1.0;
    Fixture f(mirrored);
    f.state().analysis.reversed = false;
    f.state().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Circle;
    f.state().analysis.trialCircle = {true, s * 24.0, 34.0, 26.0};
    QCOMPARE(f.runs.isDirectionReversed(), mirrored);
    f.document.takeSnapshotBaseline();
    const tarvelo::GeometryInputs inputs = f.runs.computeGeometryInputs();
    const auto geometry = f.runs.buildGeometry(inputs);
    tarvelo::AnalysisRuns::CriticalPick pick{1.4567, QString()};

    const auto outcome = f.runs.optimizeCriticalCircle(*geometry, inputs, noLimits(), pick, 1.5, true);
    QVERIFY2(outcome.applied, qPrintable(outcome.runText));
    QVERIFY(outcome.fs);
    QCOMPARE(f.state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Polyline);
    QCOMPARE(f.state().analysis.slipSurface.axisX, s * 24.0);
    QCOMPARE(f.state().analysis.slipSurface.axisY, 34.0);
    QCOMPARE(f.runs.isDirectionReversed(), mirrored);
    QCOMPARE(f.undo.undoText(), QStringLiteral("Search Critical Surface (optimized)"));
    QVERIFY(f.services.events.contains(QStringLiteral("results appended")));

    const QStringList lines = outcome.runText.split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 5, qPrintable(outcome.runText));
    QVERIFY2(lines[1].startsWith(QStringLiteral("Optimization from two starts, the lower reported: the critical "
                                                "circle, F.S.(M-P) 1.457 (")),
             qPrintable(lines[1]));
    QVERIFY(lines[2].startsWith(QStringLiteral("  enclosing it, 8 tangent vertices")));
    QVERIFY(lines[3].startsWith(QStringLiteral("  its own points, chords at 8 vertices")));
    // The start reported is the lower of the two walks that ran.
    const QRegularExpression finalFs(QStringLiteral(R"(-> start [0-9.]+ \(.*?\) -> ([0-9.]+) \()"));
    const QRegularExpression reported(QStringLiteral(R"(^  reported: (.*), start [0-9.]+ -> ([0-9.]+)\.$)"));
    const auto reportedMatch = reported.match(lines[4]);
    QVERIFY2(reportedMatch.hasMatch(), qPrintable(lines[4]));
    double lowest = std::numeric_limits<double>::infinity();
    QString lowestLabel;
    for (int i : {2, 3}) {
        const auto match = finalFs.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const double value = match.captured(1).toDouble();
        if (value < lowest) {
            lowest = value;
            lowestLabel = lines[i].mid(2, lines[i].indexOf(QStringLiteral(" -> ")) - 2);
        }
    }
    QCOMPARE(reportedMatch.captured(1), lowestLabel);
    QCOMPARE(reportedMatch.captured(2).toDouble(), lowest);

    // The status line ends with the run text and the circle the walk started from.
    QVERIFY2(f.status.text().endsWith(outcome.runText + tarvelo::gridSearchFirstLine(1.5, s * 24.0, 34.0, 26.0)),
             qPrintable(f.status.text()));
    QVERIFY(f.status.text().startsWith(QStringLiteral("Polyline slip surface, ")));
    QVERIFY(std::abs(polylineMorgensternPrice(f.runs) - lowest) < 1e-3);
    QVERIFY(std::abs(*outcome.fs - lowest) < 1e-3);
}

void TestOptimize::circleWithoutAStart_data() {
    QTest::addColumn<bool>("optimize");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("minArea");
    QTest::addColumn<QString>("runText");

    QTest::newRow("switched off") << false << 26.0 << 0.0 << QString();
    // Centred high above the section, the circle never reaches the ground.
    QTest::newRow("circle above the ground")
        << true << 2.0 << 0.0
        << QStringLiteral("\nOptimization did not run: the critical circle could not be turned into a surface.");
    QTest::newRow("both starts under the mass filter")
        << true << 26.0 << 1e6
        << QStringLiteral("\nOptimization did not run from either start (the critical circle, F.S.(Spencer) not run "
                          "(");
}

void TestOptimize::circleWithoutAStart() {
    QFETCH(bool, optimize);
    QFETCH(double, radius);
    QFETCH(double, minArea);
    QFETCH(QString, runText);
    Fixture f;
    f.state().analysis.search.optimize = optimize;
    f.state().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Circle;
    f.state().analysis.trialCircle = {true, 24.0, 34.0, radius};
    const tarvelo::GeometryInputs inputs = f.runs.computeGeometryInputs();
    const auto geometry = f.runs.buildGeometry(inputs);
    slope_stability::SlipSurfaceLimits limits = noLimits();
    limits.min_area = minArea;
    const auto outcome =
        f.runs.optimizeCriticalCircle(*geometry, inputs, limits, {std::nullopt, QStringLiteral("Spencer")}, 1.5, false);
    QVERIFY(!outcome.applied);
    QVERIFY(!outcome.fs);
    QVERIFY2(runText.isEmpty() ? outcome.runText.isEmpty() : outcome.runText.startsWith(runText),
             qPrintable(outcome.runText));
    if (minArea > 0.0) {
        // Each start's reason is its note without the words before it and without the full stop.
        QVERIFY2(outcome.runText.contains(QRegularExpression(QStringLiteral(
                     R"(\): enclosing it \(the starting surface \([0-9.]+ m2, [0-9.]+ m deep\) is under the search's )"
                     R"(own limits: mass filter 1000000.00 m2, 0.00 m\); its own points \(the starting surface )"))),
                 qPrintable(outcome.runText));
        QVERIFY(outcome.runText.endsWith(QStringLiteral("0.00 m).")));
    }
    QCOMPARE(f.state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Circle);
    QVERIFY(f.services.events.isEmpty());
}

QTEST_MAIN(TestOptimize)
#include "tst_optimize.moc"
