// The block search run on a document: the surface it finds against the engine's own search, the
// mirrored section, Cancel keeping the best so far, and what it writes.
#include "tests/runs/InputTestSupport.h"

#include "document/ProjectDocument.h"
#include "widgets/StatusLine.h"

#include "engine/block_search.h"
#include "engine/geometry_region.h"

#include "../support/region_record.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

using XY = std::pair<double, double>;

namespace {

struct Fixture {
    Fixture() {
        document.setUndoStack(&undo);
        document.startSingleCase(QStringLiteral("Case 1"));
        document.edit().analysis.search.method = tarvelo::SearchSettings::BlockSearch;
        services.table = &table;
    }
    const tarvelo::AnalysisCase &openCase() const { return document.cases().front(); }
    std::vector<XY> slipPoints() const {
        std::vector<XY> points;
        for (const tarvelo::XYPoint &p : document.state().analysis.slipSurface.points)
            points.emplace_back(p.x, p.y);
        return points;
    }

    QUndoStack undo;
    tarvelo::ProjectDocument document;
    QTableWidget table;
    inputtest::RecordingRunServices services;
    tarvelo::StatusLine status;
    tarvelo::AnalysisRuns runs{document, services, nullptr, &status, nullptr};
};

// Two soils: a stiff upper layer over a weak one below y 8; the ground at 20 m up to x 10, a face
// down to (30, 10) and ground at 10 m on to x 60. Mirrored, every x is negated (the crest on the
// right). The default block grids lie under the crest and under the face.
void twoLayerSlope(tarvelo::ProjectState &state, bool mirrored) {
    const double s = mirrored ? -1.0 : 1.0;
    state.points = {{1, s * -20.0, 0.0}, {2, s * 60.0, 0.0},  {3, s * 60.0, 8.0},  {4, s * -20.0, 8.0},
                    {5, s * 60.0, 10.0}, {6, s * 30.0, 10.0}, {7, s * 10.0, 20.0}, {8, s * -20.0, 20.0}};
    state.regions = {fixture::region(1, {4, 3, 5, 6, 7, 8}, 19.0, 15.0, 32.0),
                     fixture::region(2, {1, 2, 3, 4}, 18.0, 4.0, 18.0)};
    state.regionMaterialIds = {-1, -1};
}

// A thin weak layer: stiff soil over a 1 m seam of weak clay (y 9.5 to 10.5) over strong ground.
// The ground at 16 m up to x 10, a face down to (26, 10.5) where the seam comes out at the toe, and
// the seam's top is the ground on to x 60. The seam lies at the height of the lowest row of the
// default left grid and of the highest row of the right one.
constexpr double seamBottom = 9.5;
constexpr double seamTop = 10.5;
void weakSeamSlope(tarvelo::ProjectState &state) {
    state.points = {{1, -20.0, 0.0},        {2, 60.0, 0.0},     {3, 60.0, seamBottom},
                    {4, -20.0, seamBottom}, {5, 60.0, seamTop}, {6, -20.0, seamTop},
                    {7, 26.0, seamTop},     {8, 10.0, 16.0},    {9, -20.0, 16.0}};
    state.regions = {fixture::region(1, {6, 7, 8, 9}, 19.0, 25.0, 35.0),
                     fixture::region(2, {4, 3, 5, 7, 6}, 18.0, 0.0, 8.0),
                     fixture::region(3, {1, 2, 3, 4}, 20.0, 40.0, 35.0)};
    state.regionMaterialIds = {-1, -1, -1};
}

// Finer block grids: tens of thousands of candidates, so that judging them lasts several of the
// search's 40 ms progress periods even on eight fast workers.
void refineBlockGrids(tarvelo::ProjectState &state) {
    for (slope_stability::BlockGrid *grid : {&state.analysis.search.blockLeft, &state.analysis.search.blockRight}) {
        grid->nx = 5;
        grid->ny = 5;
        grid->n_angle_div = 5;
    }
}

// The engine's search given the same settings as the run gives it, on the unmirrored section.
slope_stability::BlockSearchResult engineSearch(bool thorough, bool fineGrids = false) {
    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    if (fineGrids)
        refineBlockGrids(f.document.edit());
    const tarvelo::GeometryInputs inputs = f.runs.computeGeometryInputs();
    const auto geometry = f.runs.buildGeometry(inputs);
    const tarvelo::ProjectState &state = f.document.state();
    slope_stability::BlockSearchParams params;
    params.left = state.analysis.search.blockLeft;
    params.right = state.analysis.search.blockRight;
    params.axis_x = state.analysis.slipSurface.axisX;
    params.axis_y = state.analysis.slipSurface.axisY;
    params.n_slices = state.analysis.sliceCount;
    params.slice_options.n_slices = state.analysis.sliceCount;
    params.max_dropped_fraction = 0.3;
    params.judge_in_order = !thorough;
    const double tol = state.settings.gleLambdaTol;
    return slope_stability::block_search(
        *geometry, params, [](const auto &slices) { return slope_stability::screen_with_janbu(slices, 0.0, 0.0); },
        [tol](const auto &slices) {
            return slope_stability::judge_with_gle(slices, slope_stability::Method::morgenstern_price, 0.0, 0.0, tol);
        },
        [](int, int) { return true; });
}

int judgedCount(const QString &statusText) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Block search.*: judged (\\d+) of (\\d+) surfaces")).match(statusText);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

slope_stability::BlockSearchResult refusals(bool inOrder, int judged, std::array<int, 8> byCode, int unsolved) {
    slope_stability::BlockSearchResult r;
    r.judged_in_order = inOrder;
    r.judged = judged;
    r.refused_by = byCode;
    r.unsolved = unsolved;
    return r;
}

} // namespace

class TestBlockSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheEnginesSurfaceAndMakesItTheSlipPolyline();
    void mirroredSectionGivesTheSameSurfaceMirrored();
    void cancelKeepsTheBestSoFar();
    void cancelIsSeenWhileTheCandidatesAreFormed();
    void gridsOutsideTheSlopeChangeNothing();
    void defaultSearchFollowsAThinWeakLayerBelowTheBestCircle();
    void optimisedBlockSurfaceIsLowerReproducibleAndOneStep();
    void cancelDuringTheWalkKeepsTheBestSoFar_data();
    void cancelDuringTheWalkKeepsTheBestSoFar();
    void secondRunDuringTheSearchIsRefused();
    void thoroughWarningAboveATenthRefused_data();
    void thoroughWarningAboveATenthRefused();
    void warningReachesTheCaseAndTheMorgensternPriceRows();
};

void TestBlockSearch::findsTheEnginesSurfaceAndMakesItTheSlipPolyline() {
    const slope_stability::BlockSearchResult expected = engineSearch(false);
    QVERIFY(expected.found);

    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    f.document.takeSnapshotBaseline();
    // Through the case run, as the Run command reaches it.
    const std::optional<double> fs = f.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
    QVERIFY2(fs, qPrintable(f.status.text()));
    QVERIFY(std::fabs(*fs - expected.fs) <= 1e-6 * expected.fs);

    const tarvelo::SlipSurfaceSettings &slip = f.document.state().analysis.slipSurface;
    QCOMPARE(slip.shape, tarvelo::SlipSurfaceSettings::Polyline);
    QCOMPARE(slip.points.size(), expected.polyline.size());
    for (std::size_t i = 0; i < slip.points.size(); ++i) {
        QCOMPARE(slip.points[i].x, expected.polyline[i].first);
        QCOMPARE(slip.points[i].y, expected.polyline[i].second);
    }
    QCOMPARE(slip.axisX, expected.axis_x);
    QCOMPARE(slip.axisY, expected.axis_y);
    // The surface runs down into the weak layer, below the layers' boundary.
    double lowest = 1e9;
    for (const tarvelo::XYPoint &p : slip.points)
        lowest = std::min(lowest, p.y);
    QVERIFY(lowest < 8.0);

    const QString text = f.status.text();
    QVERIFY2(text.contains(QStringLiteral("\nBlock search: judged %1 of %2 surfaces (screened by Janbu).\nRefused ")
                               .arg(expected.judged)
                               .arg(expected.admissible)),
             qPrintable(text));
    QVERIFY(text.contains(
        QStringLiteral("\n%1 combinations, %2 admissible, on ").arg(expected.combinations).arg(expected.admissible)));
    QVERIFY(!text.contains(QStringLiteral("WARNING: the search scored")));
    QVERIFY(f.status.styleSheet() != QStringLiteral("color: #a60;"));
    QVERIFY(f.openCase().gleChoiceLine.startsWith(
        QStringLiteral("Critical surface: the lowest Morgenstern-Price of %1 block combinations (%2 admissible, %3 "
                       "solved), wedge angle")
            .arg(expected.combinations)
            .arg(expected.admissible)
            .arg(expected.judged)));
    QVERIFY(!f.openCase().gleChoiceLine.contains(QStringLiteral("cancelled")));
    QVERIFY(f.openCase().criticalFs);
    QCOMPARE(f.undo.count(), 1);
    QCOMPARE(f.undo.text(0), QStringLiteral("Search Critical Surface (Block)"));
}

void TestBlockSearch::mirroredSectionGivesTheSameSurfaceMirrored() {
    const slope_stability::BlockSearchResult expected = engineSearch(false);
    QVERIFY(expected.found);

    Fixture f;
    twoLayerSlope(f.document.edit(), true);
    // The grids are drawn where the mirrored slope has them: the left grid under the face, the
    // right one under the crest, their angles pointing back to the ground.
    tarvelo::SearchSettings &search = f.document.edit().analysis.search;
    const slope_stability::BlockGrid left = search.blockLeft;
    const slope_stability::BlockGrid right = search.blockRight;
    const auto mirrored = [](const slope_stability::BlockGrid &g) {
        slope_stability::BlockGrid m = g;
        m.ul_x = -g.ul_x;
        m.ll_x = -g.ll_x;
        m.lr_x = -g.lr_x;
        m.angle1 = 180.0 - g.angle1;
        m.angle2 = 180.0 - g.angle2;
        return m;
    };
    search.blockLeft = mirrored(right);
    search.blockRight = mirrored(left);
    f.document.edit().analysis.slipSurface.axisX = -f.document.state().analysis.slipSurface.axisX;
    QVERIFY(f.runs.isDirectionReversed());

    const std::optional<double> fs = f.runs.runBlockSearch(QStringLiteral("Case 1"), false);
    QVERIFY2(fs, qPrintable(f.status.text()));
    QVERIFY(std::fabs(*fs - expected.fs) <= 1e-6 * expected.fs);
    const tarvelo::SlipSurfaceSettings &slip = f.document.state().analysis.slipSurface;
    QCOMPARE(slip.points.size(), expected.polyline.size());
    const std::size_t n = slip.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        QCOMPARE(slip.points[i].x, -expected.polyline[n - 1 - i].first);
        QCOMPARE(slip.points[i].y, expected.polyline[n - 1 - i].second);
    }
    QCOMPARE(slip.axisX, -expected.axis_x);
    QCOMPARE(slip.axisY, expected.axis_y);
    // The polyline stays analysed right to left, as it was found.
    QVERIFY(f.runs.isDirectionReversed());
}

void TestBlockSearch::cancelKeepsTheBestSoFar() {
    const slope_stability::BlockSearchResult complete = engineSearch(true, true);
    QVERIFY(complete.found);

    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    refineBlockGrids(f.document.edit());
    f.document.edit().analysis.search.thorough = true;
    f.runs.beginSearchProgress();
    QProgressDialog *dialog = f.runs.searchProgressDialog();
    QVERIFY(dialog);
    // Cancel half way through the judging, as a user would while the dialog is up.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [dialog] {
        if (dialog->labelText().contains(QStringLiteral("Solving Morgenstern-Price")) && dialog->value() >= 40)
            dialog->cancel();
    });
    poll.start(0);

    const std::optional<double> fs = f.runs.runBlockSearch(QStringLiteral("Case 1"), false);
    poll.stop();
    QVERIFY2(fs, qPrintable(f.status.text()));
    const QString text = f.status.text();
    QVERIFY2(text.contains(QStringLiteral("\nBlock search CANCELLED (best of those solved): judged ")),
             qPrintable(text));
    const int judged = judgedCount(text);
    QVERIFY(judged > 0);
    QVERIFY(judged < complete.judged);
    // The best of a part can only be as low as the best of them all.
    QVERIFY(*fs >= complete.fs - 1e-9);
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a60;"));
    QVERIFY(f.openCase().gleChoiceLine.contains(QStringLiteral("; the search was cancelled (the best found so far)")));
    QVERIFY(f.openCase().criticalFs);
    // The run kept its result: the run command must not take the dialog's Cancel as its own.
    QVERIFY(!f.runs.endSearchProgress());
}

// Forming the candidates reports no progress: the search's cancel query handles the events then, so that the
// dialog's Cancel is seen before any candidate is screened. The test's clock makes every query due to handle events
// and counts those made before the first progress report (the label's first "Block search...").
void TestBlockSearch::cancelIsSeenWhileTheCandidatesAreFormed() {
    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    refineBlockGrids(f.document.edit());
    f.runs.beginSearchProgress();
    QProgressDialog *dialog = f.runs.searchProgressDialog();
    QVERIFY(dialog);
    auto *cancelButton = dialog->findChild<QPushButton *>();
    QVERIFY(cancelButton);
    int formingQueries = 0;
    bool progressShown = false;
    const int cancelAt = 20;
    f.runs.setBlockEventsClock([&] {
        progressShown = progressShown || dialog->labelText().contains(QStringLiteral("Block search..."));
        if (!progressShown && ++formingQueries == cancelAt)
            QTimer::singleShot(0, cancelButton, &QPushButton::click); // handled by the query's round of events
        return qint64(100);
    });

    const std::optional<double> fs = f.runs.runBlockSearch(QStringLiteral("Case 1"), false);

    QVERIFY(!fs);
    QVERIFY(!progressShown);
    // The click came in the round of events of the query that posted it, and that query saw it.
    QCOMPARE(formingQueries, cancelAt);
    QCOMPARE(f.status.text(),
             QStringLiteral("Case 1: the block search was cancelled before it solved any surface; nothing changed."));
    QVERIFY(!f.openCase().criticalFs);
}

void TestBlockSearch::gridsOutsideTheSlopeChangeNothing() {
    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    tarvelo::SearchSettings &search = f.document.edit().analysis.search;
    // Both grids in the air above the section.
    search.blockLeft = {5, 45, 5, 40, 10, 40, 2, 2, 115, 135, 2};
    search.blockRight = {20, 45, 20, 40, 25, 40, 2, 2, 0, 45, 2};
    const std::optional<double> fs = f.runs.runBlockSearch(QStringLiteral("Run"), false);
    QVERIFY(!fs);
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY2(f.status.text().startsWith(QStringLiteral("Run: the block search found no admissible surface (0 of ")),
             qPrintable(f.status.text()));
    QCOMPARE(f.document.state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Circle);
    QVERIFY(f.document.state().analysis.slipSurface.points.empty());
    QVERIFY(!f.openCase().criticalFs);
}

void TestBlockSearch::defaultSearchFollowsAThinWeakLayerBelowTheBestCircle() {
    // The best circle of the default grid search on the same section.
    Fixture circle;
    weakSeamSlope(circle.document.edit());
    circle.document.edit().analysis.search.method = tarvelo::SearchSettings::GridSearch;
    const std::optional<double> circleFs = circle.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
    QVERIFY2(circleFs, qPrintable(circle.status.text()));

    Fixture f;
    weakSeamSlope(f.document.edit());
    const std::optional<double> blockFs = f.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
    QVERIFY2(blockFs, qPrintable(f.status.text()));
    QVERIFY2(*blockFs < *circleFs, qPrintable(QStringLiteral("block %1, circle %2").arg(*blockFs).arg(*circleFs)));

    // Its base runs inside the seam: two vertices in it, and the segment between them the longest.
    const std::vector<XY> points = f.slipPoints();
    std::size_t longest = 0;
    double longestLength = -1.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double length =
            std::hypot(points[i + 1].first - points[i].first, points[i + 1].second - points[i].second);
        if (length > longestLength) {
            longestLength = length;
            longest = i;
        }
    }
    for (std::size_t i : {longest, longest + 1}) {
        QVERIFY2(points[i].second >= seamBottom && points[i].second <= seamTop,
                 qPrintable(QStringLiteral("vertex %1 at y %2").arg(i).arg(points[i].second)));
    }
}

void TestBlockSearch::optimisedBlockSurfaceIsLowerReproducibleAndOneStep() {
    Fixture plain;
    weakSeamSlope(plain.document.edit());
    const std::optional<double> blockFs = plain.runs.runBlockSearch(QStringLiteral("Case 1"), false);
    QVERIFY(blockFs);

    std::vector<XY> surfaces[2];
    double fs[2] = {0.0, 0.0};
    for (int run = 0; run < 2; ++run) {
        Fixture f;
        weakSeamSlope(f.document.edit());
        f.document.edit().analysis.search.optimize = true;
        f.document.takeSnapshotBaseline();
        const std::optional<double> walked = f.runs.runBlockSearch(QStringLiteral("Case 1"), false);
        QVERIFY2(walked, qPrintable(f.status.text()));
        fs[run] = *walked;
        surfaces[run] = f.slipPoints();

        const QString text = f.status.text();
        QVERIFY2(text.contains(QStringLiteral("\nOptimization: the search's surface at 8 vertices -> start ")),
                 qPrintable(text));
        // Its own re-solve is not compared with the block search's score: the surface is another.
        QVERIFY(!text.contains(QStringLiteral("WARNING: the search scored")));
        QVERIFY(f.openCase().gleChoiceLine.contains(
            QStringLiteral("; then walked by Greco (Optimize): the polyline is the optimised one")));
        QVERIFY(f.status.styleSheet() != QStringLiteral("color: #a60;"));

        // The search and the walk are one step: undoing it takes the case back to its circle.
        QCOMPARE(f.undo.count(), 1);
        QCOMPARE(f.undo.text(0), QStringLiteral("Search Critical Surface (Block)"));
        f.undo.undo();
        QCOMPARE(f.document.state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Circle);
        QVERIFY(f.document.state().analysis.slipSurface.points.empty());
    }
    // The walk never raises the F.S. of the block surface it starts from.
    QVERIFY2(fs[0] <= *blockFs + 1e-9, qPrintable(QStringLiteral("walked %1, block %2").arg(fs[0]).arg(*blockFs)));
    QCOMPARE(fs[1], fs[0]);
    QCOMPARE(surfaces[1], surfaces[0]);
    QVERIFY(surfaces[0] != plain.slipPoints());
}

void TestBlockSearch::cancelDuringTheWalkKeepsTheBestSoFar_data() {
    QTest::addColumn<QString>("cancelAt"); // the progress label at which Cancel is pressed
    QTest::addColumn<QString>("said");     // what the run log says
    QTest::newRow("during the walk") << QStringLiteral("Optimizing the surface...\nPass 3 of 30")
                                     << QStringLiteral("\nOptimization CANCELLED (best so far): the search's surface");
    // Cancel in the search stops the walk on its start: the block surface stays.
    QTest::newRow("during the search") << QStringLiteral("Solving Morgenstern-Price")
                                       << QStringLiteral("\nOptimization found nothing lower");
}

void TestBlockSearch::cancelDuringTheWalkKeepsTheBestSoFar() {
    QFETCH(QString, cancelAt);
    QFETCH(QString, said);
    Fixture f;
    weakSeamSlope(f.document.edit());
    f.document.edit().analysis.search.optimize = true;
    f.document.edit().analysis.search.thorough = true;
    f.document.takeSnapshotBaseline();
    // Cancel pressed as a user would while the dialog of the Run command is up.
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&f, cancelAt] {
        QProgressDialog *dialog = f.runs.searchProgressDialog();
        if (dialog && !dialog->wasCanceled() && dialog->labelText().contains(cancelAt)) {
            // A user's press comes a moment after the label shows: the search's workers judge on
            // meanwhile, so a cancel in the search keeps a best-so-far surface to walk from.
            QThread::msleep(50);
            dialog->cancel();
        }
    });
    presser.start(0);
    f.runs.onSearchClicked();
    presser.stop();

    const QString text = f.status.text();
    QVERIFY2(text.contains(said), qPrintable(text));
    QVERIFY2(!text.startsWith(QStringLiteral("Search cancelled")), qPrintable(text));
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a60;"));
    // The case holds the surface the run ended with, solved, as one undo step.
    QCOMPARE(f.document.state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Polyline);
    QVERIFY(f.openCase().criticalFs);
    QCOMPARE(f.undo.count(), 1);
    QVERIFY(!f.runs.searchProgressDialog());
}

void TestBlockSearch::secondRunDuringTheSearchIsRefused() {
    Fixture f;
    weakSeamSlope(f.document.edit());
    f.document.edit().analysis.search.optimize = true;
    f.document.takeSnapshotBaseline();
    // Run pressed again while the search and then the walk handle events.
    int pressed = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&f, &pressed] {
        if (f.runs.searchProgressDialog()) {
            ++pressed;
            f.runs.onSearchClicked();
        }
    });
    again.start(0);
    f.runs.onSearchClicked();
    again.stop();
    QVERIFY(pressed > 0);
    QCOMPARE(f.undo.count(), 1);
    QCOMPARE(f.status.text().count(QStringLiteral("\nBlock search: judged ")), 1);
    QCOMPARE(f.status.text().count(QStringLiteral("\nOptimization")), 1);
}

void TestBlockSearch::thoroughWarningAboveATenthRefused_data() {
    QTest::addColumn<bool>("inOrder");
    QTest::addColumn<int>("judged");
    QTest::addColumn<int>("noBracket");
    QTest::addColumn<int>("unsolved");
    QTest::addColumn<QString>("warning");
    const QString eleven =
        QStringLiteral("Thorough refused 11.0% of trials > 10%: this section is hard for the method of slices");
    QTest::newRow("11 of 100") << false << 100 << 11 << 0 << eleven;
    QTest::newRow("other refusals count") << false << 100 << 5 << 6 << eleven;
    QTest::newRow("exactly a tenth") << false << 100 << 10 << 0 << QString();
    QTest::newRow("screened by Janbu") << true << 100 << 50 << 0 << QString();
    QTest::newRow("nothing judged") << false << 0 << 3 << 0 << QString();
}

void TestBlockSearch::thoroughWarningAboveATenthRefused() {
    QFETCH(bool, inOrder);
    QFETCH(int, judged);
    QFETCH(int, noBracket);
    QFETCH(int, unsolved);
    QFETCH(QString, warning);
    QCOMPARE(tarvelo::AnalysisRuns::blockThoroughWarning(refusals(inOrder, judged, {noBracket}, unsolved)), warning);
}

void TestBlockSearch::warningReachesTheCaseAndTheMorgensternPriceRows() {
    Fixture f;
    f.services.populateResultsTable(
        {{slope_stability::Method::bishop, {}}, {slope_stability::Method::morgenstern_price, {}}}, QString(), false,
        nullptr);
    f.table.setItem(0, 3, new QTableWidgetItem(QStringLiteral("note")));
    f.table.setItem(1, 3, new QTableWidgetItem(QStringLiteral("note")));
    f.runs.noteBlockSearchWarnings(refusals(false, 20, {0, 0, 0, 3}, 0));
    const QString warning =
        QStringLiteral("Thorough refused 15.0% of trials > 10%: this section is hard for the method of slices");
    QCOMPARE(f.services.blockWarning, warning);
    QCOMPARE(f.runs.blockWarningOfRun(), warning);
    QCOMPARE(f.openCase().warnings, QStringList{warning});
    QCOMPARE(f.table.item(1, 3)->text(), QStringLiteral("note  ") + warning);
    QCOMPARE(f.table.item(1, 3)->foreground().color(), QColor(170, 102, 0));
    QCOMPARE(f.table.item(0, 3)->text(), QStringLiteral("note"));

    // A search without the warning clears it.
    f.runs.noteBlockSearchWarnings(refusals(false, 20, {0, 0, 0, 2}, 0));
    QVERIFY(f.services.blockWarning.isEmpty());
    QVERIFY(f.runs.blockWarningOfRun().isEmpty());
}

QTEST_MAIN(TestBlockSearch)
#include "tst_blocksearch.moc"
