// The F.S. contour of the open case's grid search handed to the canvas: which grids, labels and
// centre mark it gets for the Results page's choices, its scale, and the contour action's state.
#include "InputTestSupport.h"

#include <QAction>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace inputtest;
using tarvelo::AnalysisRuns;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The two boxes of the Results page as plain flags. They are asked for when the overlay is
// updated, so a test may set them after the fixture is built.
class ContourServices : public RecordingRunServices {
public:
    bool contourBox = true;
    bool valuesBox = true;
    bool contourOverlayShown() const override { return contourBox; }
    bool contourValuesShown() const override { return valuesBox; }
};

// A 2 x 2 grid with one centre where no circle passed, and a 1 x 2 grid that has an F.S. for its
// first centre only (engine frame).
std::vector<slope_stability::CentreGridFs> twoGrids() {
    // Centres run along x first, then up: index 2 is (10, 32), the first centre of the second row.
    // fs follows the same order, so the NaN belongs to that centre.
    slope_stability::CentreGridFs first;
    first.nx = 2;
    first.ny = 2;
    first.centres = {{10, 30}, {12, 30}, {10, 32}, {12, 32}};
    first.fs = {1.4, 1.2, kNaN, 2.0};
    slope_stability::CentreGridFs second;
    second.nx = 1;
    second.ny = 2;
    second.centres = {{20, 40}, {20, 42}};
    // One value for two centres: fs may be shorter than centres, so reading it by a centre's index
    // needs a check of its length. (20, 42) is the centre left without a value.
    second.fs = {1.6};
    return {first, second};
}

struct ContourRuns {
    tarvelo::ProjectDocument document;
    ContourServices services;
    SlopeCanvas canvas;
    // runs is given the document, the services and the canvas, so they are declared above it:
    // members are built in order of declaration and destroyed in reverse.
    AnalysisRuns runs{document, services, &canvas, nullptr, nullptr};
    QAction action{QStringLiteral("Show F.S. contour")};

    // One case run by a grid search whose critical circle is in the trial-circle record.
    ContourRuns() {
        homogeneousSlope(document.edit(), false);
        document.startSingleCase(QStringLiteral("Case 1"));
        tarvelo::AnalysisCase &run = document.editCases()[0];
        run.centreGridFs = twoGrids();
        run.criticalFs = 1.2;
        // The circle's centre is (12, 30), the grid centre whose F.S. of 1.2 is the lowest and
        // equals the case's critical F.S.
        document.edit().analysis.trialCircle = {true, 12.0, 30.0, 25.0};
        runs.setContourAction(&action);
    }

    tarvelo::AnalysisCase &openCase() { return document.editCases()[0]; }

    // What an earlier update left on the canvas, so that clearing it shows.
    void leaveOldOverlay() {
        // One grid, one mark at the origin and one label, unlike the fixture's two grids and six
        // labels, so a leftover can't pass for a fresh overlay.
        canvas.setContourGrids({SlopeCanvas::ContourGrid{1, 1, {{0, 0}}, {1.0}}}, 1.0, 2.0);
        canvas.setContourCentreMark(0, 0);
        canvas.setGridFsLabels({{0.0, 0.0, 1.0}});
    }
};

using Labels = std::vector<SlopeCanvas::GridFsValue>;

// Labels compared with NaN equal to NaN.
bool sameLabels(const Labels &a, const Labels &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto [ax, ay, afs] = a[i];
        const auto [bx, by, bfs] = b[i];
        // Two NaN values match, while a NaN against a number fails both halves of the test.
        // Coordinates and numbers must be exactly equal.
        if (ax != bx || ay != by || !((std::isnan(afs) && std::isnan(bfs)) || afs == bfs))
            return false;
    }
    return true;
}

const QString kNoContourYet =
    QStringLiteral("No contour yet: run a grid search (F5) and its F.S. contour can be shown here");
const QString kNoContourPolyline =
    QStringLiteral("No contour: the slip surface is a polyline, and the contour is the grid search's");
// The tip that goes with an enabled action; the two texts above belong to a disabled one.
const QString kShowContour = QStringLiteral("Show the F.S. contour of the grid search on the section");

} // namespace

class TestContour : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridsLabelsAndCentreMarkReachTheCanvas() {
        ContourRuns r;
        r.runs.updateContourOverlay();

        QCOMPARE(r.canvas.resultsShown().contourGrids.size(), std::size_t(2));
        const SlopeCanvas::ContourGrid grid = r.canvas.resultsShown().contourGrids[0];
        QCOMPARE(grid.columns, 2);
        QCOMPARE(grid.rows, 2);
        QCOMPARE(grid.centres, (SlopeCanvas::PointList{{10, 30}, {12, 30}, {10, 32}, {12, 32}}));
        QCOMPARE(r.canvas.resultsShown().contourGrids[1].centres, (SlopeCanvas::PointList{{20, 40}, {20, 42}}));
        // The scale runs over the finite values of every grid.
        QCOMPARE(r.canvas.resultsShown().contourFsLow, 1.2);
        QCOMPARE(r.canvas.resultsShown().contourFsHigh, 2.0);
        // Step 0 goes with the automatic scale; a valid fixed scale hands on its interval instead.
        QCOMPARE(r.canvas.resultsShown().contourStep, 0.0);
        QCOMPARE(r.canvas.resultsShown().contourCentreMark, std::optional<SlopeCanvas::WorldPoint>({12.0, 30.0}));
        // One label per centre; a centre the grid has no value for is labelled without one.
        QVERIFY(sameLabels(
            r.canvas.resultsShown().gridFsLabels,
            Labels{{10, 30, 1.4}, {12, 30, 1.2}, {10, 32, kNaN}, {12, 32, 2.0}, {20, 40, 1.6}, {20, 42, kNaN}}));
        QVERIFY(r.action.isEnabled());
        QCOMPARE(r.action.toolTip(), kShowContour);
    }

    // The engine's centres come back to the window's frame; the centre mark is the circle record,
    // which is in it already.
    void reversedAnalysisShowsCentresAtTheWindowsX() {
        ContourRuns r;
        homogeneousSlope(r.document.edit(), true);
        // Checks the premise: without a reversed direction the x signs below would not be turned.
        QVERIFY(r.runs.isDirectionReversed());
        // The record is given at -12 already. Were it turned like the engine's centres, the mark
        // would land at +12.
        r.document.edit().analysis.trialCircle = {true, -12.0, 30.0, 25.0};
        r.runs.updateContourOverlay();

        QCOMPARE(r.canvas.resultsShown().contourGrids[0].centres,
                 (SlopeCanvas::PointList{{-10, 30}, {-12, 30}, {-10, 32}, {-12, 32}}));
        QCOMPARE(r.canvas.resultsShown().contourCentreMark, std::optional<SlopeCanvas::WorldPoint>({-12.0, 30.0}));
        // Labels run on from grid to grid: the first grid takes places 0 to 3, so 4 is (20, 40) of
        // the second, turned to -20.
        QCOMPARE(std::get<0>(r.canvas.resultsShown().gridFsLabels[4]), -20.0);
    }

    // contour and labels say what must be drawn, tip is the action's tool tip. An empty situation
    // leaves the fixture's case as it is.
    void overlayClearedOrPartlyShown_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("contourBox");
        QTest::addColumn<bool>("valuesBox");
        QTest::addColumn<bool>("contour");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<QString>("tip");
        QTest::newRow("no open case") << "no case" << true << true << false << false << kNoContourYet;
        QTest::newRow("entry-exit result: no grids") << "no grids" << true << true << false << false << kNoContourYet;
        QTest::newRow("polyline surface") << "polyline" << true << true << false << false << kNoContourPolyline;
        // The action stays enabled: that depends on the case having a grid search to show, not on
        // the boxes or on what is drawn.
        QTest::newRow("neither box ticked") << "" << false << false << false << false << kShowContour;
        // The grids are there, so the action stays enabled, though without a finite value there is
        // no range to draw them to.
        QTest::newRow("no finite F.S.") << "no finite" << true << true << false << false << kShowContour;
        QTest::newRow("values only") << "" << false << true << false << true << kShowContour;
        QTest::newRow("contour only") << "" << true << false << true << false << kShowContour;
    }
    void overlayClearedOrPartlyShown() {
        QFETCH(QString, situation);
        QFETCH(bool, contour);
        QFETCH(bool, labels);
        ContourRuns r;
        QFETCH(bool, contourBox);
        QFETCH(bool, valuesBox);
        r.services.contourBox = contourBox;
        r.services.valuesBox = valuesBox;
        if (situation == QLatin1String("no case"))
            r.document.setCases({}, 0);
        else if (situation == QLatin1String("no grids"))
            r.openCase().centreGridFs.clear();
        else if (situation == QLatin1String("polyline"))
            r.document.edit().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
        else if (situation == QLatin1String("no finite"))
            for (slope_stability::CentreGridFs &grid : r.openCase().centreGridFs)
                std::fill(grid.fs.begin(), grid.fs.end(), kNaN);
        // Comes last before the update, so whatever the checks find on the canvas was left or
        // cleared by that update alone.
        r.leaveOldOverlay();

        r.runs.updateContourOverlay();

        QCOMPARE(r.canvas.resultsShown().contourGrids.empty(), !contour);
        // The centre mark goes with the contour, not with the labels.
        QCOMPARE(r.canvas.resultsShown().contourCentreMark.has_value(), contour);
        // Six is every centre of both grids, 4 and 2, the two without an F.S. included.
        QCOMPARE(r.canvas.resultsShown().gridFsLabels.size(), labels ? std::size_t(6) : std::size_t(0));
        QFETCH(QString, tip);
        QCOMPARE(r.action.isEnabled(), tip == kShowContour);
        QCOMPARE(r.action.toolTip(), tip);
    }

    void scaleIsTheScansOrAValidFixedOne_data() {
        QTest::addColumn<bool>("allEqual");
        QTest::addColumn<bool>("autoScale");
        QTest::addColumn<double>("fixedMin");
        QTest::addColumn<double>("fixedMax");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("step");
        // With 1.5 everywhere low and high would meet and leave a scale of no width, so high is
        // raised by 1e-6.
        QTest::newRow("one value over the grid") << true << true << 1.0 << 2.5 << 1.5 << 1.5 + 1e-6 << 0.0;
        QTest::newRow("fixed") << false << false << 1.0 << 3.0 << 1.0 << 3.0 << 0.25;
        // A maximum equal to the minimum makes no scale, so the fixed one is dropped whole: the
        // range returns to the grids' 1.2 to 2.0 and the step to 0, though an interval is set.
        QTest::newRow("fixed with max not above min") << false << false << 2.0 << 2.0 << 1.2 << 2.0 << 0.0;
        QTest::newRow("fixed but auto ticked") << false << true << 1.0 << 3.0 << 1.2 << 2.0 << 0.0;
    }
    void scaleIsTheScansOrAValidFixedOne() {
        QFETCH(bool, allEqual);
        ContourRuns r;
        if (allEqual) {
            for (slope_stability::CentreGridFs &grid : r.openCase().centreGridFs)
                std::fill(grid.fs.begin(), grid.fs.end(), 1.5);
        }
        tarvelo::ViewPreferences &view = r.document.edit().view;
        QFETCH(bool, autoScale);
        QFETCH(double, fixedMin);
        QFETCH(double, fixedMax);
        view.contourAutoScale = autoScale;
        view.contourFsMin = fixedMin;
        view.contourFsMax = fixedMax;
        view.contourInterval = 0.25;

        r.runs.updateContourOverlay();

        // QTEST compares doubles with a relative tolerance of about 1e-12, fine enough to tell 1.5
        // + 1e-6 from 1.5.
        QTEST(r.canvas.resultsShown().contourFsLow, "low");
        QTEST(r.canvas.resultsShown().contourFsHigh, "high");
        QTEST(r.canvas.resultsShown().contourStep, "step");
    }

    void noCentreMarkWithoutACriticalFs() {
        ContourRuns r;
        r.openCase().criticalFs.reset();
        r.leaveOldOverlay();
        r.runs.updateContourOverlay();
        QCOMPARE(r.canvas.resultsShown().contourGrids.size(), std::size_t(2));
        // The trial circle record still holds its centre; the mark also needs the case's critical
        // F.S.
        QVERIFY(!r.canvas.resultsShown().contourCentreMark);
    }

    void styleFollowsTheViewRecord() {
        ContourRuns r;
        tarvelo::ViewPreferences &view = r.document.edit().view;
        view.contourBands = false;
        view.contourIsolines = true;
        view.contourGridLines = true;
        // The style goes to the canvas even when nothing is to be drawn.
        r.openCase().centreGridFs.clear();
        r.runs.updateContourOverlay();
        QCOMPARE(r.canvas.resultsShown().contourStyle.filledBands, false);
        QCOMPARE(r.canvas.resultsShown().contourStyle.contourLines, true);
        QCOMPARE(r.canvas.resultsShown().contourStyle.gridMesh, true);
    }

    void toggleSlotUpdatesWhateverItsArgument() {
        ContourRuns r;
        // The argument says off while the page's box says on: the box decides, and both grids are
        // drawn.
        r.runs.onShowContourOverlayToggled(false);
        QCOMPARE(r.canvas.resultsShown().contourGrids.size(), std::size_t(2));
    }
};

QTEST_MAIN(TestContour)
#include "tst_contour.moc"
