// The card details a run leaves on its case from the slices of the surface on screen: the sliding
// mass, the deepest slice and a polyline's ends, in the section's own x for a slope drawn either
// way round.
#include "InputTestSupport.h"

#include "runs/CaseResultDetails.h"

#include <QtTest>

#include <algorithm>

using namespace inputtest;

namespace {

// The homogeneous slope with a polyline from its crest (1, 20) down to (15, 9) and up to the
// toe's level at (33, 10); mirrored draws it with every x negated and analyses it reversed.
void crestToToe(tarvelo::ProjectState &state, bool mirrored) {
    homogeneousSlope(state, mirrored);
    const double s = mirrored ? -1.0 : 1.0;
    tarvelo::AnalysisSettings &analysis = state.analysis;
    analysis.reversed = mirrored;
    analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    analysis.slipSurface.points = {{s * 1.0, 20.0}, {s * 15.0, 9.0}, {s * 33.0, 10.0}};
    if (mirrored)
        std::reverse(analysis.slipSurface.points.begin(), analysis.slipSurface.points.end());
    analysis.slipSurface.axisX = s * 20.0;
    analysis.slipSurface.axisY = 35.0;
}

} // namespace

class TestCaseResultDetails : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void polylineEndsInTheSectionsX();
    void noResultOrNoSlicesLeaveNoDetails();
};

void TestCaseResultDetails::polylineEndsInTheSectionsX() {
    tarvelo::AnalysisCase drawn[2];
    for (bool mirrored : {false, true}) {
        Runs r;
        crestToToe(r.state(), mirrored);
        tarvelo::AnalysisCase &entry = drawn[mirrored ? 1 : 0];
        entry.criticalFs = 1.4;
        entry.surfaceEnds = std::array<double, 4>{0, 0, 0, 0};
        tarvelo::recordSurfaceDetails(entry, r.runs);
        QVERIFY(entry.surfaceEnds && entry.slidingMass && entry.deepestSlice);
    }
    const std::array<double, 4> ends = *drawn[0].surfaceEnds;
    // Entry at the crest, exit where the polyline comes back to the ground, y on the surface.
    QVERIFY2(std::abs(ends[0] - 1.0) < 1e-6 && std::abs(ends[1] - 20.0) < 1e-6, qPrintable(QString::number(ends[0])));
    QVERIFY2(std::abs(ends[2] - 33.0) < 1e-6 && std::abs(ends[3] - 10.0) < 1e-6, qPrintable(QString::number(ends[2])));
    // Drawn the other way round: the same ends at the negated x.
    const std::array<double, 4> mirroredEnds = *drawn[1].surfaceEnds;
    QCOMPARE(mirroredEnds[0], -ends[0]);
    QCOMPARE(mirroredEnds[1], ends[1]);
    QCOMPARE(mirroredEnds[2], -ends[2]);
    QCOMPARE(mirroredEnds[3], ends[3]);
    QVERIFY(*drawn[0].slidingMass > 0.0);
    QVERIFY(std::abs(*drawn[0].slidingMass - *drawn[1].slidingMass) < 1e-9);
    // The deepest slice is no deeper than the surface lies under the crest.
    QVERIFY(*drawn[0].deepestSlice > 0.0 && *drawn[0].deepestSlice <= 11.0 + 1e-9);
}

void TestCaseResultDetails::noResultOrNoSlicesLeaveNoDetails() {
    Runs r;
    crestToToe(r.state(), false);
    tarvelo::AnalysisCase notRun;
    tarvelo::recordSurfaceDetails(notRun, r.runs);
    QVERIFY(!notRun.slidingMass && !notRun.surfaceEnds);

    // A section that no longer slices: the details of an earlier run go.
    r.state().regions.clear();
    tarvelo::AnalysisCase stale;
    stale.criticalFs = 1.2;
    stale.slidingMass = 40.0;
    stale.surfaceEnds = std::array<double, 4>{1, 2, 3, 4};
    tarvelo::recordSurfaceDetails(stale, r.runs);
    QVERIFY(!stale.slidingMass && !stale.deepestSlice && !stale.surfaceEnds);
}

QTEST_MAIN(TestCaseResultDetails)
#include "tst_caseresultdetails.moc"
