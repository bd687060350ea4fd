// The entry-exit search's settings taken from the section and the search records, and the slip
// limits on the section: their marks and a drag of them.
#include "InputTestSupport.h"

#include "engine/search.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

using namespace inputtest;
using tarvelo::AnalysisRuns;
using Ranges = AnalysisRuns::EntryExitRanges;

namespace {

// One region whose ground falls from (0, 20) to (100, 10), drawn with every x times s: with s = -1
// the slope falls to the left and the analysis runs right to left of its own accord.
void slopedBlock(tarvelo::ProjectState &state, double s) {
    state.points = {{1, 0.0, 0.0}, {2, s * 100.0, 0.0}, {3, s * 100.0, 10.0}, {4, 0.0, 20.0}};
    state.regions = {region(1, {1, 2, 3, 4}, 19.0, 10.0, 30.0)};
    state.regionMaterialIds = {tarvelo::kCustomMaterial};
}

// Two blocks with flat ground at 20 m (x 0 to 50) and 10 m (x 70 to 100), and nothing between.
void gappedGround(tarvelo::ProjectState &state) {
    state.points = {{1, 0.0, 0.0},  {2, 50.0, 0.0},  {3, 50.0, 20.0},  {4, 0.0, 20.0},
                    {5, 70.0, 0.0}, {6, 100.0, 0.0}, {7, 100.0, 10.0}, {8, 70.0, 10.0}};
    state.regions = {region(1, {1, 2, 3, 4}, 19.0, 10.0, 30.0), region(2, {5, 6, 7, 8}, 19.0, 10.0, 30.0)};
    state.regionMaterialIds = {tarvelo::kCustomMaterial, tarvelo::kCustomMaterial};
}

bool near(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

QString show(const Ranges &r) {
    QStringList parts;
    for (double v : r)
        parts << QString::number(v, 'g', 12);
    return parts.join(QStringLiteral(", "));
}

void compareRanges(const Ranges &actual, const Ranges &expected) {
    for (std::size_t k = 0; k < 8; ++k) {
        if (!near(actual[k], expected[k]))
            QFAIL(qPrintable(QStringLiteral("ranges %1, expected %2").arg(show(actual), show(expected))));
    }
}

// An AnalysisRuns that draws on a canvas of its own.
struct CanvasRuns {
    tarvelo::ProjectDocument document;
    RecordingRunServices services;
    SlopeCanvas canvas;
    AnalysisRuns runs{document, services, &canvas, nullptr, nullptr};
};

} // namespace

Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(std::vector<slope_stability::RegionPoint>)

class TestEntryExit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultRangesFollowTheGround_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<Ranges>("expected");
        // The outer ends are looked up 1e-6 of the width (here 1e-4) inside the section.
        QTest::newRow("slope falling right") << 0 << Ranges{0, 20 - 1e-5, 35, 16.5, 65, 13.5, 100, 10 + 1e-5};
        // Drawn the other way round the analysis is mirrored, and so is the built section.
        QTest::newRow("slope falling left, analysed mirrored")
            << 1 << Ranges{-100, 10 + 1e-5, -65, 13.5, -35, 16.5, 0, 20 - 1e-5};
        // The first lookup that fails leaves it and the rest at 0.
        QTest::newRow("no ground under the exit range's start") << 2 << Ranges{0, 20, 35, 20, 65, 0, 100, 0};
        QTest::newRow("empty section") << 3 << Ranges{-20, 0, -9.5, 0, -0.5, 0, 10, 0};
        QTest::newRow("points without regions") << 4 << Ranges{0, 0, 35, 0, 65, 0, 100, 0};
    }
    void defaultRangesFollowTheGround() {
        QFETCH(int, section);
        Runs r;
        switch (section) {
        case 0:
            slopedBlock(r.state(), 1.0);
            break;
        case 1:
            slopedBlock(r.state(), -1.0);
            QVERIFY(r.runs.isDirectionReversed());
            break;
        case 2:
            gappedGround(r.state());
            break;
        case 4:
            r.state().points = {{1, 0.0, 0.0}, {2, 100.0, 5.0}};
            break;
        default:
            break;
        }
        QFETCH(Ranges, expected);
        compareRanges(r.runs.defaultEntryExitRanges(), expected);
    }

    // The ranges of the search are the user's once set, and until then follow the section, whatever
    // numbers the record still holds from before.
    void searchTakesTheUsersRangesOnlyOnceSet() {
        Runs r;
        slopedBlock(r.state(), 1.0);
        tarvelo::EntryExitSettings &entryExit = r.state().analysis.search.entryExit;
        entryExit.ranges = {1, 19.9, 30, 17, 70, 13, 90, 11};

        entryExit.rangesSet = false;
        compareRanges(r.runs.entryExitRanges(), r.runs.defaultEntryExitRanges());
        slope_stability::EntryExitSearchParams params = r.runs.computeDefaultEntryExitParams();
        QVERIFY(params.entry_segment && params.exit_segment);
        QVERIFY(near(params.entry_segment->x1, 0.0) && near(params.entry_segment->y1, 20 - 1e-5));
        QVERIFY(near(params.exit_segment->x1, 65.0) && near(params.exit_segment->y2, 10 + 1e-5));

        entryExit.rangesSet = true;
        params = r.runs.computeDefaultEntryExitParams();
        const slope_stability::RangeSegment in = *params.entry_segment;
        const slope_stability::RangeSegment out = *params.exit_segment;
        QCOMPARE((std::array<double, 4>{in.x1, in.y1, in.x2, in.y2}), (std::array<double, 4>{1, 19.9, 30, 17}));
        QCOMPARE((std::array<double, 4>{out.x1, out.y1, out.x2, out.y2}), (std::array<double, 4>{70, 13, 90, 11}));
    }

    void paramsTakeTheRangeFormFromTheSectionsSize_data() {
        QTest::addColumn<std::vector<slope_stability::RegionPoint>>("points");
        QTest::addColumn<double>("entryFrom");
        QTest::addColumn<double>("entryTo");
        QTest::addColumn<double>("exitFrom");
        QTest::addColumn<double>("exitTo");
        QTest::addColumn<double>("maxDepth");
        using Points = std::vector<slope_stability::RegionPoint>;
        QTest::newRow("empty section") << Points{} << -20.0 << -9.5 << -0.5 << 10.0 << 20.0;
        QTest::newRow("5 m high") << Points{{1, 10, 2}, {2, 50, 7}} << 10.0 << 24.0 << 36.0 << 50.0 << 5.0;
        QTest::newRow("0.4 m high") << Points{{1, 0, 0}, {2, 100, 0.4}} << 0.0 << 35.0 << 65.0 << 100.0 << 1.0;
    }
    void paramsTakeTheRangeFormFromTheSectionsSize() {
        QFETCH(std::vector<slope_stability::RegionPoint>, points);
        Runs r;
        r.state().points = points;
        const slope_stability::EntryExitSearchParams params = r.runs.computeDefaultEntryExitParams();
        QTEST(params.entry_range.first, "entryFrom");
        QTEST(params.entry_range.second, "entryTo");
        QTEST(params.exit_range.first, "exitFrom");
        QTEST(params.exit_range.second, "exitTo");
        QCOMPARE(params.min_depth, 0.1);
        QTEST(params.max_depth, "maxDepth");
    }

    // The increments and the mass filter come from the case; the slip limits, which bound the grid
    // search, never reach the entry-exit search even when they are on.
    void paramsCarryTheCasesIncrementsAndMassFilterButNoLimits() {
        Runs r;
        slopedBlock(r.state(), 1.0);
        tarvelo::AnalysisSettings &analysis = r.state().analysis;
        analysis.search.entryExit = {true, {1, 19.9, 30, 17, 70, 13, 90, 11}, 0, 7, 12};
        analysis.filters.limitsEnabled = true;
        analysis.filters.limitLeft = 20.0;
        analysis.filters.limitRight = 80.0;
        analysis.filters.minSlidingArea = 2.5;
        analysis.filters.minSlidingDepth = 0.0;
        analysis.search.thorough = true;

        const slope_stability::EntryExitSearchParams params = r.runs.computeDefaultEntryExitParams();
        QCOMPARE(params.entry_increments, 0);
        QCOMPARE(params.exit_increments, 7);
        QCOMPARE(params.radius_increments, 12);
        QVERIFY(!params.limits.x_left_limit && !params.limits.x_right_limit);
        QCOMPARE(params.limits.min_area, 2.5);
        QCOMPARE(params.limits.min_depth, 0.0);
        // The range form keeps its own counts; Thorough does not act on this search.
        QCOMPARE((std::array<int, 4>{params.n_entry, params.n_exit, params.n_depths, params.n_slices}),
                 (std::array<int, 4>{5, 5, 8, 20}));
        QVERIFY(params.verify_with_gle);
        QVERIFY(!params.verify_progress);
        QVERIFY(!params.tally_out && !params.verdicts_out);
    }

    // The settings worked out for a plain slope are a search that finds a circle from the crest's
    // range to the toe's.
    void defaultSettingsSearchTheSlope() {
        Runs r;
        homogeneousSlope(r.state(), false);
        const slope_stability::EntryExitSearchParams params = r.runs.computeDefaultEntryExitParams();
        const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
        const auto geometry = r.runs.buildGeometry(inputs);
        const slope_stability::CriticalSurfaceReport report =
            slope_stability::find_critical_surface_and_verify_entry_exit(*geometry, params, 20, r.runs.methodOptions(),
                                                                         nullptr, nullptr);
        QVERIFY(std::isfinite(report.fs) && report.fs > 0.5 && report.fs < 5.0);
        const auto [entryX, exitX] = geometry->entry_exit_x(report.xc, report.yc, report.radius);
        const double tolerance = 1e-6;
        QVERIFY2(entryX >= params.entry_segment->x1 - tolerance && entryX <= params.entry_segment->x2 + tolerance,
                 qPrintable(QString::number(entryX)));
        QVERIFY2(exitX >= params.exit_segment->x1 - tolerance && exitX <= params.exit_segment->x2 + tolerance,
                 qPrintable(QString::number(exitX)));
    }

    void slipLimitMarksShowOnlyLimitsThatAct_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("shown");
        QTest::newRow("on, in order") << true << 5.0 << 25.0 << 0 << true;
        QTest::newRow("on, equal") << true << 10.0 << 10.0 << 0 << false;
        QTest::newRow("on, crossed") << true << 30.0 << 10.0 << 0 << false;
        QTest::newRow("off") << false << 5.0 << 25.0 << 0 << false;
        QTest::newRow("entry-exit search") << true << 5.0 << 25.0 << 1 << false;
        QTest::newRow("block search") << true << 5.0 << 25.0 << 2 << true;
    }
    void slipLimitMarksShowOnlyLimitsThatAct() {
        QFETCH(bool, enabled);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(int, method);
        QFETCH(bool, shown);
        CanvasRuns r;
        // Marks of an earlier state must go when the limits no longer act.
        r.canvas.setSlipLimits(1.0, 2.0);
        tarvelo::AnalysisSettings &analysis = r.document.edit().analysis;
        analysis.filters.limitsEnabled = enabled;
        analysis.filters.limitLeft = left;
        analysis.filters.limitRight = right;
        analysis.search.method = method;
        r.runs.showSlipLimitsOnCanvas();
        QCOMPARE(r.canvas.analysisShown().slipLimitLeft, shown ? std::optional<double>(left) : std::nullopt);
        QCOMPARE(r.canvas.analysisShown().slipLimitRight, shown ? std::optional<double>(right) : std::nullopt);
    }

    void draggingTheLimitsRecordsOneStep() {
        CanvasRuns r;
        QUndoStack stack;
        r.document.setUndoStack(&stack);
        r.document.startSingleCase(QStringLiteral("Case 1"));
        tarvelo::SlipFilters &filters = r.document.edit().analysis.filters;
        filters.limitsEnabled = true;
        filters.limitLeft = 0.0;
        filters.limitRight = 30.0;
        r.document.takeSnapshotBaseline();
        QSignalSpy changed(&r.document, &tarvelo::ProjectDocument::analysisSettingsChanged);

        r.runs.onCanvasSlipLimitsDragged(4.5, 27.25);

        QCOMPARE(r.document.state().analysis.filters.limitLeft, 4.5);
        QCOMPARE(r.document.state().analysis.filters.limitRight, 27.25);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(r.services.calls, QStringList{"updateCanvasFromInputs"});
        QCOMPARE(stack.count(), 1);
        QCOMPARE(stack.text(0), QStringLiteral("Drag Slip Surface Limits"));
        stack.undo();
        QCOMPARE(r.document.state().analysis.filters.limitLeft, 0.0);
        QCOMPARE(r.document.state().analysis.filters.limitRight, 30.0);
    }
};

QTEST_MAIN(TestEntryExit)
#include "tst_entryexit.moc"
