// The automatic moment axis of the polyline on screen: SLOPE/W's rule on the ends of the sliding
// mass (entry and exit on the polyline, where it meets the ground), in the section's own x for a
// slope drawn either way round, and none where the rule has no polyline to go by.
#include "InputTestSupport.h"

#include <QtTest>

#include <optional>
#include <utility>
#include <vector>

using namespace inputtest;
using XY = tarvelo::AnalysisRuns::XY;
using Points = std::vector<XY>;

Q_DECLARE_METATYPE(Points)

class TestAutoMomentAxis : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void axisOfThePolylineOnScreen_data();
    void axisOfThePolylineOnScreen();
};

void TestAutoMomentAxis::axisOfThePolylineOnScreen_data() {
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

void TestAutoMomentAxis::axisOfThePolylineOnScreen() {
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

QTEST_MAIN(TestAutoMomentAxis)
#include "tst_automomentaxis.moc"
