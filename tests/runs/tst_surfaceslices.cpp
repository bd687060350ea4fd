// The slicing of the surface on screen (the trial circle or the polyline) with the case's crack,
// crack-angle rule and reinforcement; the same F.S. for a section drawn either way round; the
// base of the surface, the crack face, the tension zone, the F.S. reported and the diagram's solve.
#include "InputTestSupport.h"

#include "engine/analysis_slices.h"
#include "engine/geometry.h"

#include <QtTest>

#include <cmath>
#include <stdexcept>

using namespace inputtest;
using tarvelo::AnalysisRuns;
using XY = AnalysisRuns::XY;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A circle through the crest and just past the toe of homogeneousSlope.
constexpr double kXc = 25.0, kYc = 40.0;
// The radius is about 30.81. At y = 10 the circle stands 7 to the right of its centre, at x = 32,
// and it meets the crest level y = 20 at x = 25 - sqrt(949 - 400) = 1.57.
const double kR = std::sqrt(7.0 * 7.0 + 30.0 * 30.0);

// The homogeneous slope with water, a load on the crest, a crack line with water in it and an
// anchor through the face, all drawn with every x times s.
void loadedSlope(tarvelo::ProjectState &state, double s) {
    // s is 1 or -1. Everything set below has to be mirrored along with the slope, or the two
    // drawings would no longer be the same problem.
    homogeneousSlope(state, s < 0);
    state.water.mode = tarvelo::PorePressureMode::WaterTable;
    state.water.waterTablePoints = {{-20, 15}, {10, 15}, {30, 9}, {60, 9}};
    // Reversing the list before the sign change keeps x rising: 60, 30, 10, -20 becomes -60, -30,
    // -10, 20.
    if (s < 0)
        std::reverse(state.water.waterTablePoints.begin(), state.water.waterTablePoints.end());
    for (auto &point : state.water.waterTablePoints)
        point.first *= s;
    state.liveLoads = {{s * 3.0, s * 8.0, 15.0}};
    state.tensionCrack.enabled = true;
    state.tensionCrack.waterFraction = 0.5;
    // The crack line is not reversed, so with s = -1 it runs from x = 20 down to x = -10. The
    // mirrored case therefore also covers a line given in falling x.
    state.tensionCrack.line = {{s * -20.0, 17.0}, {s * 10.0, 17.0}};
    slope_stability::Reinforcement anchor = tarvelo::newReinforcementElement();
    // The anchor has to cross the circle to act on it. Its end (14, 18) is 24.6 from the centre,
    // inside the radius of 30.81, and its end (4, 8) is 38.3 away, outside.
    anchor.x1 = s * 14.0;
    anchor.y1 = 18.0;
    anchor.x2 = s * 4.0;
    anchor.y2 = 8.0;
    anchor.capacity = 60.0;
    state.reinforcements = {anchor};
    state.analysis.trialCircle = {true, s * kXc, kYc, kR};
    state.analysis.slipSurface.points = {{s * 1.0, 20.0}, {s * 15.0, 9.0}, {s * 33.0, 10.0}};
    // As with the water table, the reversal puts the mirrored points back in order of rising x.
    if (s < 0)
        std::reverse(state.analysis.slipSurface.points.begin(), state.analysis.slipSurface.points.end());
    state.analysis.slipSurface.axisX = s * 20.0;
    state.analysis.slipSurface.axisY = 35.0;
}

// Goes the whole way from the project state to the results: inputs, geometry, slices of the
// surface the settings select, then all methods. The geometry is built from the same inputs that
// are passed on to the slicing, so the state must be complete before the call.
AnalysisRuns::MethodResults solveSurface(Runs &r) {
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    const AnalysisRuns::CurrentSurface surface = r.runs.currentSurfaceSlices(*geometry, inputs);
    return slope_stability::analyze_all_methods(surface.slices, r.runs.methodOptions());
}

// Makes a result without solving anything. A failed one has a NaN for its F.S. and a note, and the
// note is what marks the failure.
slope_stability::MethodResult result(double fs, bool failed = false) {
    slope_stability::MethodResult r;
    r.fs = failed ? std::nan("") : fs;
    if (failed)
        r.note = "did not converge";
    return r;
}

// The crack-angle that drops exactly the first two slices of a plain slicing of the circle.
double angleDroppingTwo(const std::vector<slope_stability::Slice> &slices) {
    // alpha is in radians and the crack angle in degrees. The midpoint between the second and
    // third base, say 44 for bases at 45 and 43, lies below the first two and above the third.
    // This needs at least three slices, with alpha falling from the crest on.
    const double a1 = slices[1].alpha * 180.0 / kPi;
    const double a2 = slices[2].alpha * 180.0 / kPi;
    return (a1 + a2) / 2.0;
}

} // namespace

// Each test makes its own Runs and sets its state before asking for inputs or geometry, so the
// tests share no project and can run in any order.
class TestSurfaceSlices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSectionDrawnRightToLeftGivesTheSameFs_data();
    void aSectionDrawnRightToLeftGivesTheSameFs();
    void sliceOptionsFollowTheCrackSettings();
    void crackAngleRemovesTwoCrestSlices();
    void circleMissingTheGroundIsNoCrackFailure();
    void polylineRefusals();
    void surfaceBaseY_data();
    void surfaceBaseY();
    void crackFaceForAnotherDirectionIsMirroredBack();
    void crackFaceOfTheAngleRule();
    void tensionZone();
    void pickCriticalFs_data();
    void pickCriticalFs();
    void sliceDiagramSolveFallsBackToSpencer();
};

// Both loaded rows use the grid search, so they differ in the shape of the surface alone. The
// unloaded rows differ in the method, which decides where the direction comes from.
void TestSurfaceSlices::aSectionDrawnRightToLeftGivesTheSameFs_data() {
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("polyline");
    QTest::newRow("homogeneous, grid search (the rule mirrors)")
        << false << int(tarvelo::SearchSettings::GridSearch) << false;
    QTest::newRow("homogeneous, specified circle (the setting mirrors)")
        << false << int(tarvelo::SearchSettings::SpecifiedCircle) << false;
    QTest::newRow("water, load, crack and anchor, circle") << true << int(tarvelo::SearchSettings::GridSearch) << false;
    QTest::newRow("water, load, crack and anchor, polyline")
        << true << int(tarvelo::SearchSettings::GridSearch) << true;
}

// Builds the section twice, once as drawn and once with every x negated, solves both and compares
// them method by method.
void TestSurfaceSlices::aSectionDrawnRightToLeftGivesTheSameFs() {
    QFETCH(bool, loaded);
    QFETCH(int, method);
    QFETCH(bool, polyline);
    // twin[0] is drawn left to right and twin[1] right to left.
    Runs twin[2];
    for (int i = 0; i < 2; ++i) {
        const double s = i == 0 ? 1.0 : -1.0;
        tarvelo::ProjectState &state = twin[i].state();
        if (loaded) {
            loadedSlope(state, s);
        } else {
            homogeneousSlope(state, s < 0);
            state.analysis.trialCircle = {true, s * kXc, kYc, kR};
        }
        state.analysis.search.method = method;
        state.analysis.slipSurface.shape =
            polyline ? tarvelo::SlipSurfaceSettings::Polyline : tarvelo::SlipSurfaceSettings::Circle;
        // Where the setting decides, the right-to-left drawing is set that way.
        state.analysis.reversed = s < 0;
    }
    // This has to hold before the results mean anything: if the second twin were analysed left to
    // right, the comparison would be between two different problems.
    QVERIFY(!twin[0].runs.isDirectionReversed());
    QVERIFY(twin[1].runs.isDirectionReversed());

    const AnalysisRuns::MethodResults ltr = solveSurface(twin[0]);
    const AnalysisRuns::MethodResults rtl = solveSurface(twin[1]);
    // The loop below pairs the results by index, so both lists need the same length and, as
    // checked there, the same methods in the same order.
    QCOMPARE(ltr.size(), rtl.size());
    int solved = 0;
    for (std::size_t i = 0; i < ltr.size(); ++i) {
        QCOMPARE(ltr[i].first, rtl[i].first);
        // A method may fail, but then it has to fail for both drawings.
        QCOMPARE(bool(ltr[i].second.note), bool(rtl[i].second.note));
        // A failed result has no F.S. to compare, and a NaN would make every comparison below
        // false.
        if (ltr[i].second.note)
            continue;
        ++solved;
        // The tolerance is relative: at an F.S. of 1.4 the two may differ by less than 1.4e-9.
        QVERIFY2(std::fabs(ltr[i].second.fs - rtl[i].second.fs) < 1e-9 * ltr[i].second.fs,
                 qPrintable(QStringLiteral("%1: %2 left to right, %3 right to left")
                                .arg(QString::fromStdString(ltr[i].second.name))
                                .arg(ltr[i].second.fs, 0, 'g', 12)
                                .arg(rtl[i].second.fs, 0, 'g', 12)));
        // Two equal values could still both be wrong, so the F.S. must also lie in a believable
        // range.
        QVERIFY(ltr[i].second.fs > 0.3 && ltr[i].second.fs < 5.0);
    }
    // Without this count the test would pass with nothing compared if every method had failed.
    QVERIFY(solved >= 3);
}

void TestSurfaceSlices::sliceOptionsFollowTheCrackSettings() {
    Runs r;
    // A reference into the state, so the changes made further down reach the later calls of
    // currentSliceOptions.
    tarvelo::TensionCrackInputs &crack = r.state().tensionCrack;
    crack.enabled = true;
    crack.waterFraction = 0.4;
    crack.waterDepth = 1.5;
    crack.angleEnabled = false;
    crack.angleDeg = 55.0;
    const std::vector<XY> line = {{0, 17}, {10, 17}};

    slope_stability::AnalysisSliceOptions options = r.runs.currentSliceOptions(line, 25);
    QCOMPARE(options.n_slices, 25);
    QCOMPARE(options.crack_line, line);
    QCOMPARE(options.crack_water_fraction, 0.4);
    QCOMPARE(options.crack_water_depth, 1.5);
    QVERIFY(!options.angle_enabled);
    // The angle is handed over even while its rule is off, so angle_enabled has to be read before
    // angle_deg is used.
    QCOMPARE(options.angle_deg, 55.0);

    // A line of one point is no crack; an unticked crack neither.
    options = r.runs.currentSliceOptions({{0, 17}}, 25);
    // The crack is still ticked here and its water fraction still 0.4. The missing line alone
    // clears both the line and the water.
    QVERIFY(options.crack_line.empty());
    QCOMPARE(options.crack_water_fraction, 0.0);
    // The two settings are independent: with the crack off and the angle rule on, the line goes
    // and the angle rule stays.
    crack.enabled = false;
    crack.angleEnabled = true;
    options = r.runs.currentSliceOptions(line, 25);
    QVERIFY(options.crack_line.empty());
    QVERIFY(options.angle_enabled);
}

// Slices the same circle without and with the angle rule, on two geometry engines, and checks that
// just the first two slices go.
void TestSurfaceSlices::crackAngleRemovesTwoCrestSlices() {
    Runs r;
    homogeneousSlope(r.state(), false);
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    const slope_stability::SimpleCircularGeometry simple(10.0, 30.0, 20.0, 10.0, 19.0, 10.0, 30.0);

    const slope_stability::GeometryEngine *engines[] = {geometry.get(), &simple};
    for (const slope_stability::GeometryEngine *engine : engines) {
        // The first pass leaves the rule switched on, so it has to be switched off again before
        // the second engine is sliced plain.
        r.state().tensionCrack.angleEnabled = false;
        const std::vector<slope_stability::Slice> plain =
            r.runs.generateSlicesWithExtras(*engine, {}, {}, kXc, kYc, kR, 30);
        // The count belongs to the latest slicing. On the second pass it was 2 from the pass
        // before and must be back at 0.
        QCOMPARE(r.runs.crestSlicesRemoved(), 0);
        QVERIFY(plain.size() >= 25);
        // angleDroppingTwo relies on this order: the bases must grow flatter from the crest on, or
        // no single angle would separate the first two from the third.
        QVERIFY(plain[0].alpha > plain[1].alpha && plain[1].alpha > plain[2].alpha);

        r.state().tensionCrack.angleEnabled = true;
        r.state().tensionCrack.angleDeg = angleDroppingTwo(plain);
        const std::vector<slope_stability::Slice> cut =
            r.runs.generateSlicesWithExtras(*engine, {}, {}, kXc, kYc, kR, 30);
        QCOMPARE(r.runs.crestSlicesRemoved(), 2);
        QCOMPARE(cut.size(), plain.size() - 2);
        // The new first slice is the old third one with its weight unchanged, so the slices came
        // off the crest end and the rest were not cut again.
        QCOMPARE(cut.front().weight, plain[2].weight);
    }
}

void TestSurfaceSlices::circleMissingTheGroundIsNoCrackFailure() {
    Runs r;
    homogeneousSlope(r.state(), false);
    // With the crack on and a valid line, a crack error is possible here, which is what makes its
    // absence worth checking.
    r.state().tensionCrack.enabled = true;
    const std::vector<XY> line = {{-20, 17}, {10, 17}};
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    const slope_stability::SimpleCircularGeometry simple(10.0, 30.0, 20.0, 10.0, 19.0, 10.0, 30.0);
    // Far above the ground: the engine's own refusal of the circle, not a crack that could not be placed.
    const slope_stability::GeometryEngine *engines[] = {geometry.get(), &simple};
    for (const slope_stability::GeometryEngine *engine : engines) {
        try {
            // The circle has its centre at y = 80 and a radius of 5, so its lowest point is at 75,
            // well above the crest at 20.
            r.runs.generateSlicesWithExtras(*engine, {}, line, 10.0, 80.0, 5.0, 30);
            QFAIL("a circle that misses the ground was sliced");
        } catch (const slope_stability::TensionCrackError &error) {
            // The crack error has a handler of its own, placed first, so it fails the test even if
            // the handler below could take it as well.
            QFAIL(error.what());
        } catch (const slope_stability::SurfaceGeometryError &error) {
            QCOMPARE(error.kind, 0);
        }
    }
}

void TestSurfaceSlices::polylineRefusals() {
    Runs r;
    homogeneousSlope(r.state(), false);
    tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    const QString needsTwo = QStringLiteral(
        "A polyline slip surface needs at least 2 points. Enter them under Slip Surface Shape, left to right.");
    // No polyline at all and a polyline of one point must be refused with the same message.
    for (const std::optional<std::vector<XY>> &line :
         {std::optional<std::vector<XY>>(), std::optional<std::vector<XY>>(std::vector<XY>{{1, 20}})}) {
        inputs.slipPolyline = line;
        try {
            r.runs.generatePolylineSlices(*geometry, inputs, 30);
            QFAIL("a polyline of fewer than two points was sliced");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), needsTwo);
        }
    }
    // This polyline is long enough, so the refusal that follows can come from the geometry alone.
    inputs.slipPolyline = std::vector<XY>{{1, 20}, {15, 9}, {33, 10}};
    const slope_stability::SimpleCircularGeometry simple(10.0, 30.0, 20.0, 10.0, 19.0, 10.0, 30.0);
    try {
        r.runs.generatePolylineSlices(simple, inputs, 30);
        QFAIL("a polyline was sliced without region geometry");
    } catch (const std::logic_error &error) {
        // std::invalid_argument is a std::logic_error too, so this handler would also catch the
        // refusal for too few points. The message tells the two apart.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("A polyline slip surface needs region geometry."));
    }
    // The counter-check: the same polyline is accepted once the region geometry is used.
    QVERIFY(!r.runs.generatePolylineSlices(*geometry, inputs, 30).slices.empty());
}

void TestSurfaceSlices::surfaceBaseY_data() {
    QTest::addColumn<bool>("polyline");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // The circle has its centre at (10, 20) and a radius of 5. At x = 40 it has no base, and the
    // answer is the centre's y, 20. At x = 13 it is 20 - sqrt(25 - 9) = 16.
    QTest::newRow("circle outside its span") << false << 40.0 << 20.0;
    QTest::newRow("circle at its centre") << false << 10.0 << 15.0;
    QTest::newRow("circle off centre") << false << 13.0 << 16.0;
    // Halfway between (0, 10) and (5, 5) the base is at 7.5. Beyond either end the y of the
    // nearest end point holds: 10 on the left, 5 on the right.
    QTest::newRow("polyline between corners") << true << 2.5 << 7.5;
    QTest::newRow("polyline left of it") << true << -1.0 << 10.0;
    QTest::newRow("polyline right of it") << true << 12.0 << 5.0;
    QTest::newRow("polyline at a corner") << true << 5.0 << 5.0;
}

void TestSurfaceSlices::surfaceBaseY() {
    QFETCH(bool, polyline);
    QFETCH(double, x);
    AnalysisRuns::CurrentSurface surface;
    if (polyline) {
        surface.isPolyline = true;
        surface.polyline = {{0, 10}, {5, 5}, {10, 5}};
    } else {
        surface.xc = 10.0;
        surface.yc = 20.0;
        surface.R = 5.0;
    }
    QTEST(AnalysisRuns::surfaceBaseY(surface, x), "y");

    // One point makes no line, so the answer is 0 and not the point's own y of 10, even at the x
    // of that point.
    AnalysisRuns::CurrentSurface single;
    single.isPolyline = true;
    single.polyline = {{0, 10}};
    QCOMPARE(AnalysisRuns::surfaceBaseY(single, 0.0), 0.0);
}

void TestSurfaceSlices::crackFaceForAnotherDirectionIsMirroredBack() {
    const slope_stability::CrackWater water{0.5, 0.0};
    const std::vector<XY> line = {{-20, 17}, {10, 17}};

    // The open case drawn left to right, asked for its own direction.
    Runs open;
    homogeneousSlope(open.state(), false);
    // The two flags after the line turn the crack on and the angle rule off.
    const auto face = open.runs.circleCrackFace(false, kXc, kYc, kR, 30, line, true, false, 60.0, water);
    QVERIFY(face.has_value());
    // The circle meets the crack line at x = 25 - sqrt(949 - 23 * 23) = 4.51, between its entry at
    // the crest and the crest's edge at 10.
    QVERIFY(face->x > 1.0 && face->x < 10.0);
    QCOMPARE(face->yTop, 20.0);
    QVERIFY(std::fabs(face->yBottom - 17.0) < 1e-6);
    QVERIFY(face->waterFilled);

    // Open: the same slope drawn right to left but analysed left to right (a specified circle
    // set so). A face asked for a right-to-left case mirrors the question and the answer.
    Runs mirrored;
    homogeneousSlope(mirrored.state(), true);
    // With a specified circle the direction comes from the setting, which is left as it was, and
    // not from the drawing. That yields a mirrored slope that is not analysed as reversed.
    mirrored.state().analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    QVERIFY(!mirrored.runs.isDirectionReversed());
    const std::vector<XY> mirroredLine = {{20, 17}, {-10, 17}};
    const auto back = mirrored.runs.circleCrackFace(true, -kXc, kYc, kR, 30, mirroredLine, true, false, 60.0, water);
    QVERIFY(back.has_value());
    // The two x values must be opposite, about 4.51 and -4.51, so their sum is zero. The heights
    // are not touched by the mirroring.
    QVERIFY(std::fabs(back->x + face->x) < 1e-9);
    QCOMPARE(back->yTop, face->yTop);
    QVERIFY(std::fabs(back->yBottom - face->yBottom) < 1e-9);
    QCOMPARE(back->waterFilled, face->waterFilled);

    // A dry crack; and neither crack nor angle rule: no face.
    const auto dry = open.runs.circleCrackFace(false, kXc, kYc, kR, 30, line, true, false, 60.0, {});
    QVERIFY(dry.has_value());
    QVERIFY(!dry->waterFilled);
    // The line and the water are still passed, but with both flags off they must not produce a
    // face.
    QVERIFY(!open.runs.circleCrackFace(false, kXc, kYc, kR, 30, line, false, false, 60.0, water));
}

void TestSurfaceSlices::crackFaceOfTheAngleRule() {
    Runs r;
    homogeneousSlope(r.state(), false);
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    // Sliced by the geometry directly, so no crack setting has a part in the slices from which the
    // angle is worked out.
    const std::vector<slope_stability::Slice> plain = geometry->generate_slices(kXc, kYc, kR, 30);
    const double angle = angleDroppingTwo(plain);

    const auto face = r.runs.circleCrackFace(false, kXc, kYc, kR, 30, {}, false, true, angle, {});
    QVERIFY(face.has_value());
    // The crest-side edge of the third slice, on the crest.
    const double x0 = (kXc - plain[2].weight_arm) - plain[2].width / 2.0;
    QVERIFY(std::fabs(face->x - x0) < 1e-9);
    QVERIFY(std::fabs(face->yTop - geometry->ground_elevation(x0)) < 1e-9);
    // The foot of the face lies on the circle, at the lower of its two heights at this x.
    QVERIFY(std::fabs(face->yBottom - (kYc - std::sqrt(kR * kR - (x0 - kXc) * (x0 - kXc)))) < 1e-9);
    QVERIFY(face->yTop > face->yBottom);
    QVERIFY(!face->waterFilled);

    // An angle steeper than every base removes nothing: no face.
    QVERIFY(!r.runs.circleCrackFace(false, kXc, kYc, kR, 30, {}, false, true, 89.0, {}));

    // The same for a right-to-left drawing analysed that way: the face's x mirrored back.
    Runs m;
    homogeneousSlope(m.state(), true);
    QVERIFY(m.runs.isDirectionReversed());
    const auto mirrored = m.runs.circleCrackFace(true, -kXc, kYc, kR, 30, {}, false, true, angle, {});
    QVERIFY(mirrored.has_value());
    QVERIFY(std::fabs(mirrored->x + face->x) < 1e-9);
}

void TestSurfaceSlices::tensionZone() {
    Runs r;
    homogeneousSlope(r.state(), false, 19.0, 40.0, 20.0);
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    const std::vector<slope_stability::Slice> slices = geometry->generate_slices(kXc, kYc, kR, 30);

    // At a F.S. far below the true one, cohesion pulls the steep crest bases off the soil.
    const AnalysisRuns::TensionZone zone = r.runs.detectTensionZone(slices, 0.3, *geometry, kXc, kYc, kR);
    QCOMPARE(zone.total, int(slices.size()));
    // Some bases must be in tension, but not all: the flatter ones further down stay pressed to
    // the soil.
    QVERIFY(zone.count > 0 && zone.count < zone.total);
    // The deepest such slice is at most the slope's whole height deep, and the zone starts at the crest.
    QVERIFY(zone.depth > 0.0 && zone.depth <= 20.0);
    const double x0 = kXc - slices[0].weight_arm;
    // The lower bound on the next line holds only if the first slice is itself in tension, so that
    // is checked first.
    QVERIFY(slope_stability::compute_N(slices[0], 0.3, 0, 0, 0, 0, 0) < 0);
    // The zone's depth is that of its deepest slice, so it cannot be less than the depth from the
    // ground to the circle at the middle of the first one.
    QVERIFY(zone.depth >= geometry->ground_elevation(x0) - (kYc - std::sqrt(kR * kR - (x0 - kXc) * (x0 - kXc))));

    // Without cohesion nothing pulls a dry base off the soil.
    std::vector<slope_stability::Slice> frictional = slices;
    for (slope_stability::Slice &slice : frictional)
        slice.cohesion = 0.0;
    const AnalysisRuns::TensionZone none = r.runs.detectTensionZone(frictional, 0.3, *geometry, kXc, kYc, kR);
    // An empty zone has depth 0, while total still counts all the slices examined.
    QCOMPARE(none.count, 0);
    QCOMPARE(none.depth, 0.0);
    QCOMPARE(none.total, int(slices.size()));
}

void TestSurfaceSlices::pickCriticalFs_data() {
    // Whole numbers keep the table readable: 140 stands for an F.S. of 1.40. The 0 for a failed
    // method applies to all three columns, the -1 for an absent one to Morgenstern-Price alone.
    QTest::addColumn<int>("mpFs");      // 0: failed, -1: absent
    QTest::addColumn<int>("spencerFs"); // in hundredths
    QTest::addColumn<int>("bishopFs");
    QTest::addColumn<double>("fs"); // -1: none
    QTest::addColumn<QString>("method");
    // Bishop has the lower value here, 1.38 against 1.40, so the choice goes by a fixed order of
    // methods and not by the smallest F.S.
    QTest::newRow("all solved: M-P") << 140 << 142 << 138 << 1.40 << "M-P";
    QTest::newRow("M-P failed: Spencer") << 0 << 142 << 138 << 1.42 << "Spencer";
    QTest::newRow("M-P and Spencer failed: Bishop") << 0 << 0 << 138 << 1.38 << "Bishop";
    // An absent method is passed over in the same way as a failed one.
    QTest::newRow("M-P absent, Spencer failed") << -1 << 0 << 138 << 1.38 << "Bishop";
    // Fellenius and Janbu still carry 1.10 and 1.20 in this row, yet nothing is picked: neither is
    // a fallback for the reported F.S.
    QTest::newRow("every method failed") << 0 << 0 << 0 << -1.0 << "";
}

void TestSurfaceSlices::pickCriticalFs() {
    using M = slope_stability::Method;
    QFETCH(int, mpFs);
    QFETCH(int, spencerFs);
    QFETCH(int, bishopFs);
    Runs r;
    AnalysisRuns::MethodResults results;
    results.emplace_back(M::fellenius, result(1.10));
    results.emplace_back(M::bishop, result(bishopFs / 100.0, bishopFs == 0));
    results.emplace_back(M::janbu, result(1.20));
    results.emplace_back(M::spencer, result(spencerFs / 100.0, spencerFs == 0));
    if (mpFs >= 0)
        results.emplace_back(M::morgenstern_price, result(mpFs / 100.0, mpFs == 0));
    // A later solved row of a method does not replace an earlier failed one's place in the order.
    results.emplace_back(M::fellenius, result(0.9));

    const AnalysisRuns::CriticalPick pick = r.runs.pickCriticalFs(results);
    QFETCH(double, fs);
    QFETCH(QString, method);
    // An empty pick becomes -1, the table's sign for none.
    QCOMPARE(pick.fs.value_or(-1.0), fs);
    QCOMPARE(pick.method, method);
}

// Takes the solve through three stages with the same slices: all in order, Morgenstern-Price
// failing, then Spencer failing as well. The options are changed step by step and not reset
// between the stages.
void TestSurfaceSlices::sliceDiagramSolveFallsBackToSpencer() {
    Runs r;
    homogeneousSlope(r.state(), false);
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    const std::vector<slope_stability::Slice> slices = geometry->generate_slices(kXc, kYc, kR, 30);
    slope_stability::AnalyzeOptions options = r.runs.methodOptions();

    AnalysisRuns::SliceDiagramSolve solve = r.runs.solveForSliceDiagram(slices, options);
    QCOMPARE(solve.method, QStringLiteral("Morgenstern-Price"));
    QCOMPARE(solve.result.fs,
             slope_stability::analyze_slope(slices, slope_stability::Method::morgenstern_price, options).fs);
    // Checked before the call below, since an empty function could not be called.
    QVERIFY(solve.interslice);
    // At 0.5 a half sine reaches 1 and could not be told from a constant 1; at 0.25 it is about
    // 0.71.
    QCOMPARE(solve.interslice(0.25), slope_stability::f_half_sine(0.25));

    // An interslice function that fails takes Morgenstern-Price down; Spencer still answers.
    options.interslice_function = [](double) -> double { throw std::runtime_error("no interslice function"); };
    solve = r.runs.solveForSliceDiagram(slices, options);
    QCOMPARE(solve.method, QStringLiteral("Spencer"));
    // Spencer solves with the same options, throwing function included, so it does not depend on
    // the function given there.
    QCOMPARE(solve.result.fs, slope_stability::analyze_slope(slices, slope_stability::Method::spencer, options).fs);
    QCOMPARE(solve.interslice(0.25), slope_stability::f_constant(0.25));

    // When Spencer fails as well, its error reaches the caller.
    options.lambda_tolerance = std::nan("");
    // The throwing function is still set, so Morgenstern-Price fails first. Its error was a
    // std::runtime_error, so the std::invalid_argument expected here is the one from Spencer.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, r.runs.solveForSliceDiagram(slices, options));
}

// The tests need no window system, so the guiless main starts them with a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestSurfaceSlices)
#include "tst_surfaceslices.moc"
