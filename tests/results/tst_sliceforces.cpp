// The per-slice forces of the surface on screen against the engine's own solution, drawn either
// way round; the slice diagram on the canvas following its box and the edits of the inputs; the
// slice-details command's refusals; the reported slice boundaries.
#include "SliceFixtures.h"

#include "canvas/SlopeCanvas.h"
#include "results/SliceDetailDialog.h"
#include "results/SliceDiagram.h"
#include "results/SliceFreeBodyWidget.h"
#include "results/SliceForces.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <cmath>
#include <stdexcept>

using namespace slicetest;
using slope_stability::Method;
using tarvelo::SliceForceData;

// Lets Qt Test carry a Loading in a data column and fetch it again. The macro must stand at global
// scope, outside any namespace, and before the first use of the type.
Q_DECLARE_METATYPE(slicetest::Loading)

namespace {

// Relative for large values, absolute below 1: with 1e-9, two forces near 1000 may differ by 1e-6,
// and values near zero by 1e-9. NaN on either side compares as not close.
bool close(double a, double b, double tolerance = 1e-9) {
    return std::abs(a - b) <= tolerance * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

} // namespace

// Each test builds a section with slope(), where 1.0 or -1.0 sets the way it is drawn, and
// compares what the program derives from it with the engine's results, with the mirrored section,
// or with what the canvas, the status line and the dialog receive.
class TestSliceForces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsEqualTheEngineSolution_data();
    void rowsEqualTheEngineSolution();
    void mirroredSectionKeepsTheEngineOrder_data();
    void mirroredSectionKeepsTheEngineOrder();
    void spencerAnswersWhenMorgensternPriceFails();
    void forcePolygonClosesOnEverySlice_data();
    void forcePolygonClosesOnEverySlice();
    void circleMissingTheGroundHasNoSlices();
    void diagramFollowsItsBoxAndTheInputs();
    void mirroredDiagramStaysBesideItsForces();
    void sliceDetailsRefusals();
    void reportedBoundariesAscendAndReachTheCanvas();
};

// By the row names, the flags stand for water, load, seismic, crack, anchor and polyline, in that
// order.
void TestSliceForces::rowsEqualTheEngineSolution_data() {
    QTest::addColumn<Loading>("loading");
    QTest::newRow("plain circle") << Loading{};
    QTest::newRow("water, load and seismic") << Loading{true, true, true, false, false, false};
    QTest::newRow("crack with water and an anchor") << Loading{true, false, false, true, true, false};
    QTest::newRow("polyline, everything") << Loading{true, true, true, true, true, true};
}

void TestSliceForces::rowsEqualTheEngineSolution() {
    QFETCH(Loading, loading);
    inputtest::Runs r;
    slope(r.state(), 1.0, loading);

    // The expected values come from the engine directly, using the same slices and options, so an
    // error in how the rows are assembled cannot cancel out.
    const std::vector<slope_stability::Slice> slices = surfaceSlices(r.runs);
    QVERIFY(slices.size() > 10);
    const slope_stability::AnalyzeOptions options = r.runs.methodOptions();
    const slope_stability::MethodResult mp = runResult(r.runs, Method::morgenstern_price);
    // The comparison needs a Morgenstern-Price result without a note, and one with a lambda,
    // because *mp.lambda is read below.
    QVERIFY(!mp.note);
    QVERIFY(mp.lambda);
    // E and X hold one entry per boundary, one more than there are slices: entry i is the left
    // side of slice i and entry i + 1 its right side.
    const slope_stability::IntersliceForces forces = slope_stability::compute_interslice_forces(
        slices, mp.fs, *mp.lambda, slope_stability::f_half_sine, options.kh, options.kv,
        slope_stability::IntersliceScheme::SolvedFarShear, nullptr, 0.0);

    const std::vector<SliceForceData> rows = tarvelo::computeSliceForceData(r.runs);
    QCOMPARE(rows.size(), slices.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SliceForceData &row = rows[i];
        const slope_stability::Slice &slice = slices[i];
        QCOMPARE(row.slice, int(i) + 1);
        QCOMPARE(row.method, QStringLiteral("Morgenstern-Price"));
        QVERIFY(close(row.fs, mp.fs));
        QVERIFY(close(row.lambda, *mp.lambda));
        QVERIFY(close(row.EL, forces.E[i]));
        QVERIFY(close(row.XL, forces.X[i]));
        QVERIFY(close(row.ER, forces.E[i + 1]));
        QVERIFY(close(row.XR, forces.X[i + 1]));
        QVERIFY(close(row.N, slope_stability::compute_N(slice, mp.fs, forces.X[i], forces.X[i + 1], options.kh,
                                                        options.kv, 0.0)));
        // The row's weight is the total vertical load. A slice of 100 kN with kv = 0.1 and a load
        // of 20 kN at 90 degrees gives 100 * 1.1 + 20 = 130 kN; at 0 degrees the load adds
        // nothing.
        QVERIFY(close(row.weight, slice.weight * (1.0 + options.kv) + slice.surface_load * std::sin(slice.load_angle)));
        QVERIFY(close(row.khW, options.kh * slice.weight));
        // The mobilised shear is the resistance divided by F: 60 kN at F = 1.5 mobilises 40 kN.
        // Multiplying back avoids a division in the check.
        QVERIFY(close(row.shearMobilised * row.fs, row.shearResistance));
        QVERIFY(close(row.normalStress * row.baseLength, row.N));
        // Neighbouring slices share a boundary: its forces and its corner.
        if (i + 1 < rows.size()) {
            // Both sides come from the same boundary entry i + 1, so the forces must agree far
            // more tightly than close() asks.
            QCOMPARE(row.ER, rows[i + 1].EL);
            QCOMPARE(row.XR, rows[i + 1].XL);
            QVERIFY(close(row.topRightX, rows[i + 1].topLeftX));
        }
        QVERIFY(row.topLeftX < row.topRightX);
        // The sides of a slice are vertical, so top and base share their x.
        QCOMPARE(row.baseLeftX, row.topLeftX);
        QVERIFY(close(row.topRightX - row.topLeftX, row.width));
        // Top and base may meet where the surface reaches the ground, and rounding may then put
        // the top a hair below. The height at the middle must still be positive.
        QVERIFY(row.topLeftY >= row.baseLeftY - 1e-6);
        QVERIFY(row.midHeight > 0.0);
    }
    // The surface's own ends carry (nearly) no interslice force.
    const double largest = std::abs(*std::max_element(forces.E.begin(), forces.E.end(),
                                                      [](double a, double b) { return std::abs(a) < std::abs(b); }));
    // Measured against the largest force by magnitude, since E can be negative: with a largest of
    // 500 kN, the first side may carry no more than 0.0005 kN.
    QVERIFY(std::abs(rows.front().EL) < 1e-6 * largest);
}

void TestSliceForces::mirroredSectionKeepsTheEngineOrder_data() {
    QTest::addColumn<Loading>("loading");
    QTest::newRow("circle, water, load, seismic, crack, anchor") << Loading{true, true, true, true, true, false};
    QTest::newRow("polyline") << Loading{true, true, false, false, false, true};
}

void TestSliceForces::mirroredSectionKeepsTheEngineOrder() {
    QFETCH(Loading, loading);
    inputtest::Runs drawn[2];
    slope(drawn[0].state(), 1.0, loading);
    slope(drawn[1].state(), -1.0, loading);
    // Unless the second section really counts as reversed, the loop below would not exercise the
    // mirroring.
    QVERIFY(drawn[1].runs.isDirectionReversed());
    const std::vector<SliceForceData> ltr = tarvelo::computeSliceForceData(drawn[0].runs);
    const std::vector<SliceForceData> rtl = tarvelo::computeSliceForceData(drawn[1].runs);
    QCOMPARE(rtl.size(), ltr.size());
    QVERIFY(!rtl.empty());
    for (std::size_t i = 0; i < rtl.size(); ++i) {
        // Slice 1 is at the crest, on the right of the screen; its crest-side forces are EL.
        QCOMPARE(rtl[i].slice, ltr[i].slice);
        // The two sections are solved separately, so F and the forces get wider tolerances than
        // the base angle, which is plain geometry.
        QVERIFY(close(rtl[i].fs, ltr[i].fs, 1e-7));
        QVERIFY(close(rtl[i].EL, ltr[i].EL, 1e-6));
        QVERIFY(close(rtl[i].XR, ltr[i].XR, 1e-6));
        QVERIFY(close(rtl[i].N, ltr[i].N, 1e-6));
        QVERIFY(close(rtl[i].baseAngleDeg, ltr[i].baseAngleDeg, 1e-9));
        // The corners are those of the screen: left is the smaller window x.
        QVERIFY(rtl[i].topLeftX < rtl[i].topRightX);
        // Mirroring negates x and swaps the sides: a slice from 4 to 6 becomes one from -6 to -4,
        // so its left corner is minus the former right corner. The heights below swap in the same
        // way.
        QVERIFY(close(rtl[i].topLeftX, -ltr[i].topRightX));
        QVERIFY(close(rtl[i].topRightX, -ltr[i].topLeftX));
        QVERIFY(close(rtl[i].topLeftY, ltr[i].topRightY));
        QVERIFY(close(rtl[i].baseRightY, ltr[i].baseLeftY));
        // In engine order the slices of the mirrored section run from right to left, so each must
        // end where the one before it begins, or further left.
        if (i > 0)
            QVERIFY(rtl[i].topRightX <= rtl[i - 1].topLeftX + 1e-9);
    }
}

// Morgenstern-Price is tried first and Spencer only answers when it throws. The rows must then
// carry Spencer's name, F and lambda throughout, with nothing left of the first attempt.
void TestSliceForces::spencerAnswersWhenMorgensternPriceFails() {
    inputtest::Runs r;
    slope(r.state(), 1.0, Loading{});
    slope_stability::AnalyzeOptions options = r.runs.methodOptions();
    // An interslice function that fails takes Morgenstern-Price down and leaves Spencer.
    options.interslice_function = [](double) -> double { throw std::runtime_error("no interslice function"); };
    const std::vector<SliceForceData> rows = tarvelo::computeSliceForceData(r.runs, options);
    // The reference uses the same failing options, which shows that Spencer gets by without the
    // interslice function.
    const slope_stability::MethodResult spencer =
        slope_stability::analyze_slope(surfaceSlices(r.runs), Method::spencer, options);
    QVERIFY(!rows.empty());
    for (const SliceForceData &row : rows) {
        QCOMPARE(row.method, QStringLiteral("Spencer"));
        QCOMPARE(row.fs, spencer.fs);
        QCOMPARE(row.lambda, spencer.lambda.value_or(std::nan("")));
    }
    // Both failing reaches the caller.
    options.lambda_tolerance = std::nan("");
    // The interslice function throws std::runtime_error, so the std::invalid_argument expected
    // here can only stem from the NaN tolerance.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, tarvelo::computeSliceForceData(r.runs, options));
}

void TestSliceForces::circleMissingTheGroundHasNoSlices() {
    inputtest::Runs r;
    slope(r.state(), 1.0, Loading{});
    // With its centre at y 80 and a radius of 5, the circle's lowest point is at 75.
    r.state().analysis.trialCircle = {true, 25.0, 80.0, 5.0}; // high above the ground
    // The engine refuses such a circle with its own sentence, which the callers show.
    QVERIFY_THROWS_EXCEPTION(slope_stability::SurfaceGeometryError, tarvelo::computeSliceForceData(r.runs));
    QVERIFY_THROWS_EXCEPTION(slope_stability::SurfaceGeometryError, tarvelo::computeSliceDiagramLists(r.runs));
    // Unlike the two calls above, this one does not let the exception out: it answers with an
    // empty list, as it does for a section without regions.
    QVERIFY(tarvelo::reportedSliceBoundaries(r.runs).empty());
}

void TestSliceForces::diagramFollowsItsBoxAndTheInputs() {
    inputtest::Runs r;
    slope(r.state(), 1.0, Loading{true, true, false, false, false, false});
    SlopeCanvas canvas;
    QCheckBox box;
    tarvelo::SliceDiagram diagram(r.runs, &canvas, nullptr);
    diagram.setCheckBox(&box);
    diagram.followDocument(r.document);

    // Unticked: nothing drawn, even for a surface that has slices.
    canvas.setSliceDiagram({1.0, 2.0}, {0.0, 0.0}, {0.0, 0.0});
    diagram.updateSliceDiagram();
    QVERIFY(canvas.resultsShown().sliceBoundaryX.empty());

    // Ticking the box redraws by itself; no update is called before the checks.
    box.setChecked(true);
    // n slices have n + 1 boundaries, and the forces are given per boundary, so the three lists
    // are equally long.
    const std::size_t n = surfaceSlices(r.runs).size();
    QCOMPARE(canvas.resultsShown().sliceBoundaryX.size(), n + 1);
    QCOMPARE(canvas.resultsShown().sliceNormalForces.size(), n + 1);
    QCOMPARE(canvas.resultsShown().sliceShearForces.size(), n + 1);
    const tarvelo::SliceDiagramLists lists = tarvelo::computeSliceDiagramLists(r.runs);
    QCOMPARE(canvas.resultsShown().sliceNormalForces, lists.normalForces);
    QCOMPARE(canvas.resultsShown().sliceShearForces, lists.shearForces);
    // The same forces as the slice rows: boundary i is row i's crest side.
    const std::vector<SliceForceData> rows = tarvelo::computeSliceForceData(r.runs);
    // Boundary 3 is the left side of rows[3] and equally the right side of rows[2]. The last
    // boundary has no row beginning at it, so the next check takes the right side of the last row.
    QCOMPARE(canvas.resultsShown().sliceNormalForces[3], rows[3].EL);
    QCOMPARE(canvas.resultsShown().sliceShearForces[n], rows.back().XR);
    QVERIFY(close(canvas.resultsShown().sliceBoundaryX.front(), rows.front().topLeftX));

    // An edit of the inputs redraws it once its own handlers ran, even one that clears it.
    connect(&r.document, &tarvelo::ProjectDocument::analysisSettingsChanged, &canvas,
            [&canvas] { canvas.clearSliceDiagram(); });
    const double firstBoundary = canvas.resultsShown().sliceBoundaryX.front();
    // Writing to the state tells nobody; the diagram learns of the edit only through
    // notifyChanged.
    r.state().analysis.trialCircle.r += 2.0;
    r.document.notifyChanged(tarvelo::ProjectDocument::AnalysisSettings);
    // The clearing handler was connected after the diagram began to follow the document. A redraw
    // done during the signal would have been wiped by it, so the redraw waits for the event loop,
    // which QTRY_VERIFY runs.
    QVERIFY(canvas.resultsShown().sliceBoundaryX.empty());
    QTRY_VERIFY(!canvas.resultsShown().sliceBoundaryX.empty());
    // A larger radius about the same centre cuts the ground further out, so the first boundary
    // moves to a smaller x.
    QVERIFY(canvas.resultsShown().sliceBoundaryX.front() < firstBoundary);

    // A move of the section that leaves the circle without slices clears it.
    for (slope_stability::RegionPoint &point : r.state().points)
        point.y -= 100.0;
    // Lowering the ground by 100 leaves the circle in the air. The engine then throws, and the
    // diagram must end up empty instead of keeping the old slices.
    r.document.notifyChanged(tarvelo::ProjectDocument::Section);
    QTRY_VERIFY(canvas.resultsShown().sliceBoundaryX.empty());

    // Unticking clears it at once.
    for (slope_stability::RegionPoint &point : r.state().points)
        point.y += 100.0;
    // No change is announced after raising the points again. A direct call draws at once, without
    // the event loop.
    diagram.updateSliceDiagram();
    QVERIFY(!canvas.resultsShown().sliceBoundaryX.empty());
    box.setChecked(false);
    QVERIFY(canvas.resultsShown().sliceBoundaryX.empty());
}

// The boundaries change sign with the drawing while the forces keep theirs, and entry i must
// describe the same boundary in each list. Sorting the x values alone would pair the crest's
// forces with the toe.
void TestSliceForces::mirroredDiagramStaysBesideItsForces() {
    inputtest::Runs drawn[2];
    slope(drawn[0].state(), 1.0, Loading{true, false, true, false, false, false});
    slope(drawn[1].state(), -1.0, Loading{true, false, true, false, false, false});
    const tarvelo::SliceDiagramLists ltr = tarvelo::computeSliceDiagramLists(drawn[0].runs);
    const tarvelo::SliceDiagramLists rtl = tarvelo::computeSliceDiagramLists(drawn[1].runs);
    QCOMPARE(rtl.boundaryX.size(), ltr.boundaryX.size());
    for (std::size_t i = 0; i < rtl.boundaryX.size(); ++i) {
        // Engine order: the crest (first boundary) is on the right of the screen.
        QVERIFY(close(rtl.boundaryX[i], -ltr.boundaryX[i]));
        QVERIFY(close(rtl.normalForces[i], ltr.normalForces[i], 1e-6));
        if (i > 0)
            QVERIFY(rtl.boundaryX[i] < rtl.boundaryX[i - 1]);
    }
}

void TestSliceForces::sliceDetailsRefusals() {
    inputtest::Runs r;
    slope(r.state(), 1.0, Loading{});
    tarvelo::StatusLine status;
    // The command needs no canvas; its refusals go to the status line given here.
    tarvelo::SliceDiagram diagram(r.runs, nullptr, &status);
    std::vector<SliceForceData> shown;
    // The viewer takes the rows in place of a dialog, so the test can see whether it was called
    // and with what.
    diagram.setSliceDetailsViewer([&shown](std::vector<SliceForceData> rows) { shown = std::move(rows); });

    diagram.onViewSliceDetails();
    QCOMPARE(shown.size(), surfaceSlices(r.runs).size());
    QVERIFY(status.text().isEmpty());

    // A circle the engine cannot slice, a section it refuses: the reason in red, nothing shown.
    const QString prefix =
        QStringLiteral("Could not compute slice details (tried both Morgenstern-Price and Spencer): ");
    // Emptied so that a list still empty after the command means the viewer was not called.
    shown.clear();
    r.state().analysis.trialCircle = {true, 25.0, 80.0, 5.0};
    diagram.onViewSliceDetails();
    QVERIFY(shown.empty());
    QVERIFY2(status.text().startsWith(prefix + QStringLiteral("The circle never meets the ground")),
             qPrintable(status.text()));
    QCOMPARE(status.styleSheet(), QStringLiteral("color: #a00;"));

    // Without this the message of the first refusal would still be there and could pass for the
    // second.
    status.clear();
    r.state().regions.clear();
    r.state().regionMaterialIds.clear();
    diagram.onViewSliceDetails();
    QVERIFY(shown.empty());
    // The engine's wording is left open here, but more than 10 characters must follow the prefix,
    // so a refusal without a reason fails.
    QVERIFY2(status.text().startsWith(prefix) && status.text().size() > prefix.size() + 10, qPrintable(status.text()));
}

void TestSliceForces::reportedBoundariesAscendAndReachTheCanvas() {
    // Drawn both ways round, because only the mirrored section has diagram boundaries that descend
    // and so need sorting.
    for (double s : {1.0, -1.0}) {
        inputtest::Runs r;
        slope(r.state(), s, Loading{false, false, false, true, false, false});
        const std::vector<double> bounds = tarvelo::reportedSliceBoundaries(r.runs);
        // The diagram lists keep engine order, from the crest on. Sorted, they must hold the same
        // x values as the ascending reported list.
        std::vector<double> diagram = tarvelo::computeSliceDiagramLists(r.runs).boundaryX;
        std::sort(diagram.begin(), diagram.end());
        QCOMPARE(bounds.size(), diagram.size());
        QVERIFY(std::is_sorted(bounds.begin(), bounds.end()));
        for (std::size_t i = 0; i < bounds.size(); ++i)
            QVERIFY(close(bounds[i], diagram[i]));

        // Created outside the inner block so that the canvas outlives the SliceDiagram and can be
        // asked again after its source is destroyed.
        auto canvas = std::make_unique<SlopeCanvas>();
        {
            tarvelo::SliceDiagram source(r.runs, canvas.get(), nullptr);
            // Constructing the SliceDiagram is enough to register it with the canvas. The optional
            // tells an absent source, checked after the block, from one that reports an empty
            // list.
            QCOMPARE(canvas->providedSliceBoundaries(), std::optional<std::vector<double>>(bounds));
        }
        // Gone with its source: the canvas must not call into a destroyed one.
        QVERIFY(!canvas->providedSliceBoundaries());

        // With no regions there is nothing to slice, and the answer is again an empty list and not
        // an exception.
        r.state().regions.clear();
        QVERIFY(tarvelo::reportedSliceBoundaries(r.runs).empty());
    }
}

void TestSliceForces::forcePolygonClosesOnEverySlice_data() {
    QTest::addColumn<Loading>("loading");
    QTest::addColumn<double>("direction");
    QTest::addColumn<bool>("spencer");
    const Loading crackAndAnchor{true, false, false, true, true, false};
    // Everything but the polyline; the last row adds that as well.
    const Loading everything{true, true, true, true, true, false};
    QTest::newRow("crack water and an anchor, M-P") << crackAndAnchor << 1.0 << false;
    QTest::newRow("crack water and an anchor, Spencer") << crackAndAnchor << 1.0 << true;
    QTest::newRow("everything, mirrored, M-P") << everything << -1.0 << false;
    QTest::newRow("everything, polyline, Spencer") << Loading{true, true, true, true, true, true} << 1.0 << true;
}

// The dialog a user opens: every slice's polygon lists the crack water and the anchor where the
// slice carries them, and its arrows end where they began.
void TestSliceForces::forcePolygonClosesOnEverySlice() {
    QFETCH(Loading, loading);
    QFETCH(double, direction);
    QFETCH(bool, spencer);
    inputtest::Runs r;
    slope(r.state(), direction, loading);
    slope_stability::AnalyzeOptions options = r.runs.methodOptions();
    // A throwing interslice function rules out Morgenstern-Price, as in
    // spencerAnswersWhenMorgensternPriceFails, so the polygon is checked with Spencer's forces
    // too.
    if (spencer)
        options.interslice_function = [](double) -> double { throw std::runtime_error("no interslice function"); };
    std::vector<SliceForceData> rows = tarvelo::computeSliceForceData(r.runs, options);
    QVERIFY(!rows.empty());
    // Read before the rows are moved into the dialog, and checked so that a case cannot quietly
    // run with the other method.
    QCOMPARE(rows.front().method, spencer ? QStringLiteral("Spencer") : QStringLiteral("Morgenstern-Price"));
    tarvelo::SliceDetailDialog dialog(std::move(rows));
    auto *freeBody = dialog.findChild<tarvelo::SliceFreeBodyWidget *>(QStringLiteral("sliceFreeBody"));
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("sliceForcesTable"));
    QPushButton *next = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Next Slice >>"))
            next = b;
    QVERIFY(freeBody && table && next);

    // A force counts only if it is larger than 1e-6, so an entry listed with zero magnitude does
    // not make its slice one that carries it.
    const auto listed = [freeBody](const QString &label) {
        for (const auto &force : freeBody->polygonForces())
            if (force.label == label && std::abs(force.magnitude) > 1e-6)
                return true;
        return false;
    };
    // Searches by caption rather than by position, since the row is wanted only on slices that
    // carry the force.
    const auto tableRow = [table](const QString &label) {
        for (int i = 0; i < table->rowCount(); ++i)
            if (table->item(i, 0)->text() == label)
                return true;
        return false;
    };
    int crackSlices = 0, anchorSlices = 0, slices = 0;
    // Steps through the dialog with its Next button and stops when that is disabled, at the last
    // slice. Each click brings new forces into the widget and the table, so both are read afresh
    // on each pass.
    while (true) {
        ++slices;
        double largest = 0.0;
        QPointF sum;
        for (const auto &force : freeBody->polygonForces()) {
            largest = std::max(largest, std::abs(force.magnitude));
            // Laid head to tail, the arrows end at the sum of their vectors, so a closed polygon
            // has a sum of zero.
            sum += force.vector;
        }
        // An empty polygon or one of tiny forces would close trivially, so at least one force must
        // exceed 1 kN.
        QVERIFY(largest > 1.0);
        // The gap is judged against the slice's largest force: with 500 kN it may be at most
        // 0.0005 kN.
        QVERIFY2(std::hypot(sum.x(), sum.y()) <= 1e-6 * largest,
                 qPrintable(QStringLiteral("slice %1: gap %2, %3 kN").arg(slices).arg(sum.x()).arg(sum.y())));
        // The widget's own gap must be as long as the one summed here. Only lengths are compared,
        // so its direction is not fixed.
        QCOMPARE(std::hypot(freeBody->polygonGap().x(), freeBody->polygonGap().y()), std::hypot(sum.x(), sum.y()));
        // Where the polygon lists a force, the table must have its row too. The reverse is not
        // checked.
        if (listed(QStringLiteral("A"))) {
            ++crackSlices;
            QVERIFY(tableRow(QStringLiteral("Crack Water Thrust, A (kN)")));
        }
        if (listed(QStringLiteral("T"))) {
            ++anchorSlices;
            QVERIFY(tableRow(QStringLiteral("Reinforcement Force, T (kN)")));
        }
        if (!next->isEnabled())
            break;
        next->click();
    }
    QVERIFY(slices > 10);
    QCOMPARE(crackSlices, 1); // the crack face is one slice's side
    // The crack water acts on exactly one slice, whereas more than one slice may carry an anchor
    // force.
    QVERIFY(anchorSlices >= 1);
}

// Supplies main() with a QApplication, needed for the canvas, the check box and the dialog, and
// for the event loop behind QTRY_VERIFY.
QTEST_MAIN(TestSliceForces)
#include "tst_sliceforces.moc"
