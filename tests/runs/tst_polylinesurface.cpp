// The polyline surface on screen: its automatic moment axis (SLOPE/W's rule on the ends of the
// sliding mass: entry and exit on the polyline, where it meets the ground) and its crack marker,
// in the section's own x for a slope drawn either way round.
#include "InputTestSupport.h"

#include "canvas/SlopeCanvas.h"

#include <QtTest>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace inputtest;
using XY = tarvelo::AnalysisRuns::XY;
using Points = std::vector<XY>;

Q_DECLARE_METATYPE(Points)

namespace {

// The homogeneous slope (drawn either way round) with a polyline from its crest (1, 20) down to
// (15, 9) and up to the toe's level at (33, 10).
void crestToToe(tarvelo::ProjectState &state, bool mirrored) {
    homogeneousSlope(state, mirrored);
    const double s = mirrored ? -1.0 : 1.0;
    tarvelo::AnalysisSettings &analysis = state.analysis;
    analysis.reversed = mirrored; // a polyline keeps the direction set
    analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    analysis.slipSurface.points = {{s * 1.0, 20.0}, {s * 15.0, 9.0}, {s * 33.0, 10.0}};
    if (mirrored)
        std::reverse(analysis.slipSurface.points.begin(), analysis.slipSurface.points.end());
    analysis.slipSurface.axisX = s * 20.0;
    analysis.slipSurface.axisY = 35.0;
}

struct RunsOnCanvas {
    tarvelo::ProjectDocument document;
    RecordingRunServices services;
    SlopeCanvas canvas;
    tarvelo::AnalysisRuns runs{document, services, &canvas, nullptr, nullptr};
};

} // namespace

class TestPolylineSurface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void axisOfThePolylineOnScreen_data();
    void axisOfThePolylineOnScreen();
    void crackMarker_data();
    void crackMarker();
};

void TestPolylineSurface::axisOfThePolylineOnScreen_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("polylineShape");
    QTest::addColumn<Points>("points"); // as drawn left to right on the slope of homogeneousSlope
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("axisX");
    QTest::addColumn<double>("axisY");
    // From the crest (1, 20) to past the toe (33, 10): the chord's bisector, a quarter of the 10 m
    // rise above the crest end.
    const Points crestToToe{{1, 20}, {15, 9}, {33, 10}};
    QTest::newRow("ends on the ground") << false << true << crestToToe << true << 19.34375 << 22.5;
    // Starting in the air: the mass begins where the first segment meets the ground, at x 1.25,
    // and the entry's height is read on the polyline there.
    QTest::newRow("entry where the polyline meets the ground")
        << false << true << Points{{-5, 25}, {15, 9}, {33, 10}} << true << 19.487204724409448 << 22.5;
    // Drawn right to left: the same surface, the axis in the section's own x.
    QTest::newRow("slope drawn right to left")
        << true << true << Points{{-33, 10}, {-15, 9}, {-1, 20}} << true << -19.34375 << 22.5;
    QTest::newRow("circle shape") << false << false << crestToToe << false << 0.0 << 0.0;
    QTest::newRow("one point") << false << true << Points{{1, 20}} << false << 0.0 << 0.0;
    QTest::newRow("wholly above the ground") << false << true << Points{{0, 30}, {40, 30}} << false << 0.0 << 0.0;
}

void TestPolylineSurface::axisOfThePolylineOnScreen() {
    QFETCH(bool, mirrored);
    QFETCH(bool, polylineShape);
    QFETCH(Points, points);
    QFETCH(bool, found);
    QFETCH(double, axisX);
    QFETCH(double, axisY);
    Runs r;
    homogeneousSlope(r.state(), mirrored);
    tarvelo::AnalysisSettings &analysis = r.state().analysis;
    // A polyline keeps the direction set.
    analysis.reversed = mirrored;
    analysis.slipSurface.shape =
        polylineShape ? tarvelo::SlipSurfaceSettings::Polyline : tarvelo::SlipSurfaceSettings::Circle;
    for (const auto &[x, y] : points)
        analysis.slipSurface.points.push_back({x, y});
    // The axis the fields hold does not enter the rule.
    analysis.slipSurface.axisX = 100.0;
    analysis.slipSurface.axisY = -50.0;

    const std::optional<XY> axis = r.runs.autoMomentAxis();
    QCOMPARE(axis.has_value(), found);
    if (found) {
        QVERIFY2(std::abs(axis->first - axisX) < 1e-9, qPrintable(QString::number(axis->first, 'g', 17)));
        QVERIFY2(std::abs(axis->second - axisY) < 1e-9, qPrintable(QString::number(axis->second, 'g', 17)));
    }
}

void TestPolylineSurface::crackMarker_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<int>("crack"); // 0 none, 1 the crack line with water, 2 the crack-angle rule
    QTest::addColumn<double>("x");  // as drawn left to right
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<bool>("water");
    QTest::newRow("none") << false << 0 << 0.0 << 0.0 << 0.0 << false;
    // The crack line at 17 m meets the polyline's first segment (20 m at x 1, falling 11 m over 14)
    // at x = 1 + 42/11; the crack stands from the ground down to it, half full.
    const double crackX = 1.0 + 42.0 / 11.0;
    QTest::newRow("crack line") << false << 1 << crackX << 20.0 << 17.0 << true;
    QTest::newRow("crack line, drawn right to left") << true << 1 << crackX << 20.0 << 17.0 << true;
    // The first segment is steeper than 30 degrees: its slices go, and the face left stands at the
    // vertex (15, 9), under the slope's face at 17.5 m.
    QTest::newRow("crack-angle rule") << false << 2 << 15.0 << 17.5 << 9.0 << false;
    QTest::newRow("crack-angle rule, drawn right to left") << true << 2 << 15.0 << 17.5 << 9.0 << false;
}

void TestPolylineSurface::crackMarker() {
    QFETCH(bool, mirrored);
    QFETCH(int, crack);
    QFETCH(double, x);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(bool, water);
    RunsOnCanvas r;
    tarvelo::ProjectState &state = r.document.edit();
    crestToToe(state, mirrored);
    const double s = mirrored ? -1.0 : 1.0;
    if (crack == 1) {
        state.tensionCrack.enabled = true;
        state.tensionCrack.waterFraction = 0.5;
        state.tensionCrack.line = {{-20.0, 17.0}, {10.0, 17.0}};
        if (mirrored)
            state.tensionCrack.line = {{-10.0, 17.0}, {20.0, 17.0}};
    } else if (crack == 2) {
        state.tensionCrack.angleEnabled = true;
        state.tensionCrack.angleDeg = 30.0;
    }
    r.canvas.setTensionCrack(99.0, 1.0, 0.0, true); // an earlier marker
    r.runs.showPolylineCrackOnCanvas();
    const std::optional<SlopeCanvas::CrackFace> &face = r.canvas.analysisShown().tensionCrack;
    QCOMPARE(face.has_value(), crack != 0);
    if (!face)
        return;
    // In the section's own x.
    QVERIFY(std::abs(face->x - s * x) < 1e-9);
    QVERIFY(std::abs(face->yTop - top) < 1e-9);
    QVERIFY(std::abs(face->yBottom - bottom) < 1e-9);
    QCOMPARE(face->waterFilled, water);
}

QTEST_MAIN(TestPolylineSurface)
#include "tst_polylinesurface.moc"
