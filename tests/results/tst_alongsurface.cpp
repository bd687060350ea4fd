// The curves drawn along the slip surface, the surface line and the sliding-mass outline, for
// rows given left to right and right to left.
#include "results/AlongSurface.h"

#include <QtTest>

#include <cmath>
#include <limits>

using tarvelo::AlongQuantity;
using tarvelo::SliceForceData;
using tarvelo::SurfaceSeries;

namespace {

// A slice of width 5 whose top-left x is left; the base falls by 1 m per slice, the top is level.
SliceForceData slice(int number, double left) {
    SliceForceData row;
    row.slice = number;
    row.topLeftX = left;
    row.topRightX = left + 5.0;
    row.topLeftY = 20.0;
    row.topRightY = 20.0;
    row.baseLeftX = left;
    row.baseRightX = left + 5.0;
    // For left = 10 the base goes from y = 2 to y = 3, and the slice at 15 starts at 3, so slices
    // 5 apart join without a step.
    row.baseLeftY = left / 5.0;
    row.baseRightY = left / 5.0 + 1.0;
    // The forces on a shared side differ on purpose: slice 1 has ER = 150 where slice 2 has EL =
    // 200. The expected values therefore show which of the two a curve took.
    row.EL = 100.0 * number;
    row.XL = 10.0 * number;
    row.ER = 100.0 * number + 50.0;
    row.XR = 10.0 * number + 5.0;
    return row;
}

// Gives a braced list the exact type of the column, which the streaming of test data needs, and
// lets whole numbers be written for doubles.
std::vector<double> values(std::initializer_list<double> list) {
    return std::vector<double>(list);
}

} // namespace

class TestAlongSurface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void intersliceCurvesFollowTheAnalysis_data();
    void intersliceCurvesFollowTheAnalysis();
    void stressCurvesOnePointPerSlice();
    void noCurvesForNoRowsOrAnUnknownQuantity();
    void surfaceAndOutlineRunLeftToRight();
};

// For n rows a curve has n + 1 points: the left force of the first row, then the right force of
// each row, placed where the analysis meets that side.
void TestAlongSurface::intersliceCurvesFollowTheAnalysis_data() {
    QTest::addColumn<std::vector<SliceForceData>>("rows");
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<std::vector<double>>("E");
    QTest::addColumn<std::vector<double>>("X");
    QTest::addRow("one slice") << std::vector<SliceForceData>{slice(1, 10)} << values({10, 15}) << values({100, 150})
                               << values({10, 15});
    // The 150 at x = 15 is ER of slice 1, not the 200 that slice 2 has as EL. Likewise the 250 at
    // x = 20 comes from slice 2.
    QTest::addRow("left to right") << std::vector<SliceForceData>{slice(1, 10), slice(2, 15), slice(3, 20)}
                                   << values({10, 15, 20, 25}) << values({100, 150, 250, 350})
                                   << values({10, 15, 25, 35});
    // Met first at 25: E left of the first row is drawn there.
    QTest::addRow("right to left") << std::vector<SliceForceData>{slice(1, 20), slice(2, 15), slice(3, 10)}
                                   << values({25, 20, 15, 10}) << values({100, 150, 250, 350})
                                   << values({10, 15, 25, 35});
    // With no difference in x to tell the direction, the curve starts at the left side, x = 10.
    // Both slices end at 15, so that x appears twice, with each slice's own force.
    QTest::addRow("equal top-left x count as left to right")
        << std::vector<SliceForceData>{slice(1, 10), slice(2, 10)} << values({10, 15, 15}) << values({100, 150, 250})
        << values({10, 15, 25});
}

void TestAlongSurface::intersliceCurvesFollowTheAnalysis() {
    QFETCH(std::vector<SliceForceData>, rows);
    QFETCH(std::vector<double>, x);
    QFETCH(std::vector<double>, E);
    QFETCH(std::vector<double>, X);
    const std::vector<SurfaceSeries> series = tarvelo::alongSurfaceSeries(rows, AlongQuantity::IntersliceForces);
    // Two series in a fixed order, E before X, sharing the same x values.
    QCOMPARE(series.size(), std::size_t(2));
    QCOMPARE(series[0].name, QStringLiteral("Interslice normal force E (kN)"));
    QCOMPARE(series[1].name, QStringLiteral("Interslice shear force X (kN)"));
    QCOMPARE(series[0].x, x);
    QCOMPARE(series[1].x, x);
    QCOMPARE(series[0].y, E);
    QCOMPARE(series[1].y, X);
    QCOMPARE(tarvelo::alongAxisTitle(AlongQuantity::IntersliceForces), QStringLiteral("Force (kN)"));
}

void TestAlongSurface::stressCurvesOnePointPerSlice() {
    // The rows run right to left, so the x values expected below fall from 22.5 to 17.5. Sorting
    // them would break the match with the table's order.
    std::vector<SliceForceData> rows{slice(1, 20), slice(2, 15)};
    rows[0].normalStress = 40.0;
    rows[0].u = 55.0;
    rows[1].normalStress = std::numeric_limits<double>::quiet_NaN();
    rows[1].u = 10.0;
    // The second row's shear stresses are left at their defaults, which come out as the 0 in both
    // shear curves.
    rows[0].shearResistanceStress = 30.0;
    rows[0].shearMobilisedStress = 20.0;

    const std::vector<SurfaceSeries> normal = tarvelo::alongSurfaceSeries(rows, AlongQuantity::NormalStress);
    QCOMPARE(normal.size(), std::size_t(2));
    QCOMPARE(normal[0].name, QStringLiteral("Effective normal stress σ′ (kPa)"));
    QCOMPARE(normal[1].name, QStringLiteral("Pore water pressure u (kPa)"));
    // In row order at the middle of each top; the effective stress is not clamped, NaN stays.
    QCOMPARE(normal[0].x, values({22.5, 17.5}));
    // The curve is the row's normal stress less the pore pressure: 40 - 55 = -15.
    QCOMPARE(normal[0].y[0], -15.0);
    // NaN - 10 stays NaN and keeps its place, so the point count still matches the slices and the
    // graph can leave a gap there.
    QVERIFY(std::isnan(normal[0].y[1]));
    QCOMPARE(normal[1].y, values({55, 10}));

    const std::vector<SurfaceSeries> shear = tarvelo::alongSurfaceSeries(rows, AlongQuantity::ShearStress);
    QCOMPARE(shear.size(), std::size_t(2));
    QCOMPARE(shear[0].name, QStringLiteral("Shear strength (kPa)"));
    QCOMPARE(shear[1].name, QStringLiteral("Shear mobilised (kPa)"));
    QCOMPARE(shear[0].y, values({30, 0}));
    QCOMPARE(shear[1].y, values({20, 0}));
    QCOMPARE(shear[1].x, normal[0].x);
    QCOMPARE(tarvelo::alongAxisTitle(AlongQuantity::ShearStress), QStringLiteral("Stress (kPa)"));
    QCOMPARE(tarvelo::alongAxisTitle(AlongQuantity::NormalStress), QStringLiteral("Stress (kPa)"));
}

void TestAlongSurface::noCurvesForNoRowsOrAnUnknownQuantity() {
    QVERIFY(tarvelo::alongSurfaceSeries({}, AlongQuantity::NormalStress).empty());
    // A value outside the known quantities must give no series at all, not the curves of some
    // other quantity.
    QVERIFY(tarvelo::alongSurfaceSeries({slice(1, 0)}, AlongQuantity(3)).empty());
    QVERIFY(tarvelo::slipSurfaceLine({}).isEmpty());
    QVERIFY(tarvelo::slidingMassOutline({}).isEmpty());
}

void TestAlongSurface::surfaceAndOutlineRunLeftToRight() {
    // Analysis order right to left, with a tie (the last two share their top) kept in row order.
    std::vector<SliceForceData> rows{slice(1, 20), slice(2, 15), slice(3, 10), slice(4, 10)};
    // Sets slice 4 apart from slice 3, which otherwise has the same geometry, so the expected
    // points show which of them was used where.
    rows[3].baseLeftY = -7.0;
    // Sorted by the left x of the top: 10, 10, 15, 20. Slice 3 stays ahead of slice 4 only because
    // the sort is stable.
    const std::vector<SliceForceData> sorted = tarvelo::slicesLeftToRight(rows);
    QCOMPARE(sorted[0].slice, 3);
    QCOMPARE(sorted[1].slice, 4);
    QCOMPARE(sorted[2].slice, 2);
    QCOMPARE(sorted[3].slice, 1);

    const QList<QPointF> line = tarvelo::slipSurfaceLine(rows);
    // The line takes the left base point of the first sorted slice, then the right base point of
    // each. The left base of slice 4 at y = -7 is therefore absent, and (15, 3) appears twice.
    QCOMPARE(line, QList<QPointF>({{10, 2}, {15, 3}, {15, 3}, {20, 4}, {25, 5}}));

    const QList<QPointF> outline = tarvelo::slidingMassOutline(rows);
    // Four points for each of the four slices: the tops left to right, then the bases right to
    // left, which makes one closed loop around the mass.
    QCOMPARE(outline.size(), 16);
    QCOMPARE(outline.mid(0, 8),
             QList<QPointF>({{10, 20}, {15, 20}, {10, 20}, {15, 20}, {15, 20}, {20, 20}, {20, 20}, {25, 20}}));
    // On the way back each slice gives its right base point before its left one. Slice 4 comes
    // before slice 3 here, so its (10, -7) stands ahead of (10, 2).
    QCOMPARE(outline.mid(8), QList<QPointF>({{25, 5}, {20, 4}, {20, 4}, {15, 3}, {15, 3}, {10, -7}, {15, 3}, {10, 2}}));
}

QTEST_MAIN(TestAlongSurface)
#include "tst_alongsurface.moc"
