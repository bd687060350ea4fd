// The grid search's settings from the open case: the automatic box and tangent range, the box
// typed, the polygon, the slip limits, the box lengthened down to the section, the passes of the
// grid on the page and of the second search, the walk around the automatic box, the extra tangent
// levels at the model's points, and the settings line of the run log.
#include "InputTestSupport.h"

#include "widgets/StatusLine.h"

#include <QUndoStack>
#include <QtTest>

#include <cmath>

using namespace inputtest;
using slope_stability::GridSearchParams;
using tarvelo::AnalysisRuns;
using XY = AnalysisRuns::XY;

namespace {

// A section of loose points spanning x 0 to width and y 0 to height (the box and the tangent range
// read the points only).
void pointBox(tarvelo::ProjectState &state, double width, double height) {
    state.points = {{1, 0.0, 0.0}, {2, width, 0.0}, {3, width, height}, {4, 0.0, height}};
}

// The section 0 <= x <= 100, 0 <= y <= 20: automatic box Xc 15 to 95, Yc 25 to 52.5.
void wideSection(tarvelo::ProjectState &state) {
    pointBox(state, 100.0, 20.0);
}

bool near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

} // namespace

class TestGridPasses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void automaticBoxAndTangentRange_data();
    void automaticBoxAndTangentRange();
    void typedBoxIsOrderedAndTypedDepthIsNot();
    void slipLimitsStayInTheWindowFrame_data();
    void slipLimitsStayInTheWindowFrame();
    void polygonOfThreePointsGivesTheBox();
    void automaticBoxReachesDownToTheSection();
    void passesOfTheGridOnThePage_data();
    void passesOfTheGridOnThePage();
    void secondSearchOnTheMasterGrid();
    void extraTangentLevelsAtTheModelsPoints();
    void settingsLine();
    void mirroredSlopeSearchesTheMirroredAutoBox();
    void mirroredSlopeGivesTheSameFsWithAuto();
};

void TestGridPasses::automaticBoxAndTangentRange_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height"); // 0: no points at all
    QTest::addColumn<XY>("xc");
    QTest::addColumn<XY>("yc");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("shallow");
    QTest::addColumn<double>("deep");
    QTest::newRow("no section") << 0.0 << 0.0 << XY{-15.5, 8.5} << XY{25.0, 52.5} << 20.0 << 19.0 << 0.0;
    QTest::newRow("100 by 20") << 100.0 << 20.0 << XY{15.0, 95.0} << XY{25.0, 52.5} << 20.0 << 19.0 << 0.0;
    // Under a metre high: the box sits 0.25 to 1.625 m above the top, the range starts 0.05 below it.
    QTest::newRow("half a metre high") << 10.0 << 0.5 << XY{1.5, 9.5} << XY{0.75, 2.125} << 0.5 << 0.45 << 0.0;
}

void TestGridPasses::automaticBoxAndTangentRange() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(XY, xc);
    QFETCH(XY, yc);
    QFETCH(double, top);
    QFETCH(double, shallow);
    QFETCH(double, deep);
    Runs r;
    if (height > 0.0)
        pointBox(r.state(), width, height);

    XY xcRange, ycRange;
    double sectionTop = -1.0;
    r.runs.autoGridRangesFromGeometry(xcRange, ycRange, &sectionTop);
    QVERIFY(near(xcRange.first, xc.first) && near(xcRange.second, xc.second));
    QVERIFY(near(ycRange.first, yc.first) && near(ycRange.second, yc.second));
    QCOMPARE(sectionTop, top);

    const GridSearchParams pass = r.runs.computeDefaultGridParams();
    QVERIFY(near(pass.xc_range.first, xc.first) && near(pass.xc_range.second, xc.second));
    QVERIFY(near(pass.yc_range.first, yc.first) && near(pass.yc_range.second, yc.second));
    QVERIFY(near(pass.min_depth_y, shallow));
    QVERIFY(near(pass.max_depth_y, deep));
    QCOMPARE(pass.nx, 11);
    QCOMPARE(pass.ny, 11);
    QCOMPARE(pass.n_radii, 10);
    QCOMPARE(pass.extra_passes, 1);
    QVERIFY(pass.auto_search);
    QCOMPARE(pass.auto_refinements, 4);
    QCOMPARE(pass.auto_max_centres, 400);
    QVERIFY(pass.verify_with_gle);
    QCOMPARE(pass.lowest_n, 0);
    QVERIFY(!pass.limits.x_left_limit && !pass.limits.x_right_limit);
    QVERIFY(pass.grid_polygon.empty() && !pass.slopew_grid && pass.depth_levels.empty());
}

void TestGridPasses::typedBoxIsOrderedAndTypedDepthIsNot() {
    Runs r;
    wideSection(r.state());
    tarvelo::SearchSettings &search = r.state().analysis.search;
    search.gridAuto = false;
    search.gridXcMin = 40.0;
    search.gridXcMax = 10.0;
    search.gridYcMin = 30.0;
    search.gridYcMax = 60.0;
    search.depthAuto = false;
    search.depthMinY = -20.0; // typed the wrong way round: kept as typed
    search.depthMaxY = 5.0;
    search.radii = 7;
    r.state().analysis.filters.minSlidingArea = 4.5;
    r.state().analysis.filters.minSlidingDepth = 0.0;

    const GridSearchParams pass = r.runs.computeDefaultGridParams();
    QCOMPARE(pass.xc_range, XY(10.0, 40.0));
    QCOMPARE(pass.yc_range, XY(30.0, 60.0));
    QCOMPARE(pass.min_depth_y, -20.0);
    QCOMPARE(pass.max_depth_y, 5.0);
    QCOMPARE(pass.n_radii, 7);
    QCOMPARE(pass.limits.min_area, 4.5);
    QCOMPARE(pass.limits.min_depth, 0.0);
    // A typed box is never lengthened: Auto is off.
    const GridSearchParams searched = r.runs.effectiveGridParams(true);
    QCOMPARE(searched.yc_range, XY(30.0, 60.0));
    QCOMPARE(searched.ny, 11);
    QVERIFY(!r.runs.autoGridBoxInUse(searched));
}

void TestGridPasses::slipLimitsStayInTheWindowFrame_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("limited");
    QTest::newRow("ticked, left of right") << true << 10.0 << 30.0 << false << true;
    QTest::newRow("ticked, right to left: still the section's x") << true << -30.0 << -10.0 << true << true;
    QTest::newRow("left 30, right 10: no limits, not swapped") << true << 30.0 << 10.0 << false << false;
    QTest::newRow("equal") << true << 10.0 << 10.0 << false << false;
    QTest::newRow("unticked") << false << 10.0 << 30.0 << false << false;
}

void TestGridPasses::slipLimitsStayInTheWindowFrame() {
    QFETCH(bool, enabled);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(bool, reversed);
    QFETCH(bool, limited);
    Runs r;
    homogeneousSlope(r.state(), reversed);
    tarvelo::SlipFilters &filters = r.state().analysis.filters;
    filters.limitsEnabled = enabled;
    filters.limitLeft = left;
    filters.limitRight = right;
    QCOMPARE(r.runs.isDirectionReversed(), reversed);

    const GridSearchParams pass = r.runs.computeDefaultGridParams();
    QCOMPARE(bool(pass.limits.x_left_limit), limited);
    QCOMPARE(bool(pass.limits.x_right_limit), limited);
    if (limited) {
        QCOMPARE(*pass.limits.x_left_limit, left);
        QCOMPARE(*pass.limits.x_right_limit, right);
    }
}

void TestGridPasses::polygonOfThreePointsGivesTheBox() {
    Runs r;
    wideSection(r.state());
    tarvelo::SearchSettings &search = r.state().analysis.search;
    search.gridPolygonEnabled = true;
    search.gridPolygonPoints = {{10.0, 5.0}, {40.0, 5.0}};

    // Two points: no polygon; the automatic box stays, lengthened and walked around as usual.
    GridSearchParams pass = r.runs.effectiveGridParams(true);
    QVERIFY(pass.grid_polygon.empty());
    QCOMPARE(pass.xc_range, XY(15.0, 95.0));
    QVERIFY(r.runs.autoGridBoxInUse(pass));
    QCOMPARE(r.runs.gridSearchPasses().size(), std::size_t(2));

    search.gridPolygonPoints.push_back({25.0, 30.0});
    pass = r.runs.effectiveGridParams(true);
    const std::vector<XY> polygon{{10.0, 5.0}, {40.0, 5.0}, {25.0, 30.0}};
    QCOMPARE(pass.grid_polygon, polygon);
    QCOMPARE(pass.xc_range, XY(10.0, 40.0));
    QCOMPARE(pass.yc_range, XY(5.0, 30.0));
    QCOMPARE(pass.ny, 11); // not lengthened
    QVERIFY(!r.runs.autoGridBoxInUse(pass));
    XY xWalk, yWalk;
    QVERIFY(!r.runs.autoWalkBounds(pass, xWalk, yWalk));
    QCOMPARE(r.runs.gridSearchPasses().size(), std::size_t(1));

    // Unticked, the points are kept but not searched.
    search.gridPolygonEnabled = false;
    QVERIFY(r.runs.computeDefaultGridParams().grid_polygon.empty());
}

void TestGridPasses::automaticBoxReachesDownToTheSection() {
    Runs r;
    wideSection(r.state());
    // Yc 25 to 52.5 in 11 rows (2.75 apart) over a top at 20: two rows more, the lowest at 19.5.
    GridSearchParams pass = r.runs.effectiveGridParams(true);
    QVERIFY(near(pass.yc_range.first, 19.5));
    QVERIFY(near(pass.yc_range.second, 52.5));
    QCOMPARE(pass.ny, 13);
    QCOMPARE(pass.nx, 11);
    QVERIFY(r.runs.autoGridBoxInUse(pass));
    QCOMPARE(r.runs.computeEffectiveGridParams().ny, 13);
    pass = r.runs.effectiveGridParams(false);
    QCOMPARE(pass.yc_range, XY(25.0, 52.5));
    QCOMPARE(pass.ny, 11);

    // Rows on an exact multiple: the lowest lands on the top itself, not one row below it.
    GridSearchParams exact;
    exact.yc_range = {25.0, 35.0};
    exact.ny = 5; // 2.5 apart: 2 rows down to 20
    r.runs.extendAutoGridDown(exact);
    QVERIFY(near(exact.yc_range.first, 20.0));
    QCOMPARE(exact.ny, 7);

    // A box already reaching the top, one row only, or a box without height: unchanged.
    struct Case {
        XY yc;
        int up;
    } unchanged[] = {{{20.0, 40.0}, 11}, {{15.0, 40.0}, 11}, {{30.0, 40.0}, 1}, {{30.0, 30.0}, 11}};
    for (const Case &c : unchanged) {
        GridSearchParams box;
        box.yc_range = c.yc;
        box.ny = c.up;
        r.runs.extendAutoGridDown(box);
        QCOMPARE(box.yc_range, c.yc);
        QCOMPARE(box.ny, c.up);
    }
}

void TestGridPasses::passesOfTheGridOnThePage_data() {
    QTest::addColumn<bool>("autoBox");
    QTest::addColumn<bool>("fileGrid");
    QTest::addColumn<int>("passes");
    QTest::newRow("Auto on with a section: extended and as it is") << true << false << 2;
    QTest::newRow("Auto off: the typed box") << false << false << 1;
    QTest::newRow("grid from a GeoStudio file") << true << true << 1;
}

void TestGridPasses::passesOfTheGridOnThePage() {
    QFETCH(bool, autoBox);
    QFETCH(bool, fileGrid);
    QFETCH(int, passes);
    Runs r;
    homogeneousSlope(r.state(), false); // x -20 to 60, y 0 to 20
    tarvelo::SearchSettings &search = r.state().analysis.search;
    search.gridAuto = autoBox;
    search.gridXInc = 4;
    search.gridYInc = 5;
    slope_stability::GridSearchParams::SlopeWGrid file;
    file.ul = {10.0, 40.0};
    file.ll = {10.0, 30.0};
    file.lr = {30.0, 30.0};
    file.x_inc = 3;
    file.y_inc = 2;
    file.r_inc = 4;
    search.slopewGrid = file;
    search.slopewGridEnabled = fileGrid;

    const std::vector<GridSearchParams> list = r.runs.gridSearchPasses();
    QCOMPARE(int(list.size()), passes);
    for (const GridSearchParams &pass : list)
        QCOMPARE(pass.nx, 5);
    if (fileGrid) {
        // Searched as the file has it: no rule of lowest circles, no walk, no extra levels.
        QVERIFY(list[0].slopew_grid);
        QCOMPARE(list[0].slopew_grid->x_inc, 3);
        QCOMPARE(list[0].lowest_n, 0);
        QVERIFY(!list[0].auto_x_bounds && !list[0].auto_y_bounds);
        QVERIFY(list[0].depth_levels.empty());
        return;
    }
    for (const GridSearchParams &pass : list) {
        QVERIFY(!pass.slopew_grid);
        QCOMPARE(pass.lowest_n, 20);
        // The section's point at y 10 lies between two of the ten levels from 19 down to 0.
        QCOMPARE(pass.depth_levels, std::vector<double>{10.0});
    }
    if (!autoBox) {
        QVERIFY(!list[0].auto_x_bounds && !list[0].auto_y_bounds);
        return;
    }
    // Box Xc -8 to 56, Yc 25 to 52.5 in 6 rows (5.5 apart) over a top at 20: one more row.
    QCOMPARE(list[0].ny, 7);
    QVERIFY(near(list[0].yc_range.first, 19.5));
    QCOMPARE(list[1].ny, 6);
    QCOMPARE(list[1].yc_range, XY(25.0, 52.5));
    // The walk doubles the extended box, held by the section except upwards; both passes share it.
    for (const GridSearchParams &pass : list) {
        QVERIFY(pass.auto_x_bounds && pass.auto_y_bounds);
        QVERIFY(near(pass.auto_x_bounds->first, -20.0) && near(pass.auto_x_bounds->second, 60.0));
        QVERIFY(near(pass.auto_y_bounds->first, 0.0) && near(pass.auto_y_bounds->second, 85.5));
    }
    XY xWalk, yWalk;
    QVERIFY(r.runs.autoWalkBounds(list[1], xWalk, yWalk));
    QVERIFY(near(yWalk.first, 0.0) && near(yWalk.second, 80.0)); // 25 - 27.5 held at 0; 52.5 + 27.5
}

void TestGridPasses::secondSearchOnTheMasterGrid() {
    Runs r;
    homogeneousSlope(r.state(), false);
    tarvelo::SearchSettings &search = r.state().analysis.search;
    search.masterNx = 5;
    search.masterNy = 6;
    search.radii = 14;

    std::vector<GridSearchParams> list = r.runs.masterGridPasses();
    QCOMPARE(list.size(), std::size_t(2));
    QCOMPARE(list[0].ny, 7); // extended as the first grid is
    QCOMPARE(list[1].ny, 6);
    for (const GridSearchParams &pass : list) {
        QCOMPARE(pass.nx, 5);
        QCOMPARE(pass.n_radii, 8);
        QCOMPARE(pass.lowest_n, 20);
        QVERIFY(!pass.auto_x_bounds && !pass.auto_y_bounds);
        QVERIFY(pass.depth_levels.empty());
    }

    search.gridAuto = false;
    list = r.runs.masterGridPasses();
    QCOMPARE(list.size(), std::size_t(1));
    QCOMPARE(list[0].ny, 6);
}

void TestGridPasses::extraTangentLevelsAtTheModelsPoints() {
    Runs r;
    tarvelo::ProjectState &state = r.state();
    // Tangent levels 20, 10 and 0; a level closer than 2 % of the range (0.4 m) keeps a point out.
    state.analysis.search.depthAuto = false;
    state.analysis.search.depthMinY = 20.0;
    state.analysis.search.depthMaxY = 0.0;
    state.analysis.search.radii = 3;
    state.points = {{1, 0.0, 10.2}, // 1 % from the level at 10: no
                    {2, 5.0, 10.6}, // 3 %: yes
                    {3, 9.0, 10.8}, // within 0.4 of the point just added: no
                    {4, 7.0, 25.0}, // above the range: no
                    {5, 8.0, 3.0},  // yes
                    {6, 6.0, 3.0}}; // the same height again: no
    state.tensionCrack.line = {{0.0, 15.0}, {10.0, 15.0}};
    state.tensionCrack.enabled = false;

    const GridSearchParams pass = r.runs.computeDefaultGridParams();
    QCOMPARE(r.runs.interfaceTangentLevels(pass), (std::vector<double>{3.0, 10.6}));
    // A crack in use adds its line's heights.
    state.tensionCrack.enabled = true;
    QCOMPARE(r.runs.interfaceTangentLevels(pass), (std::vector<double>{3.0, 10.6, 15.0}));
    // A line of one point is no crack.
    state.tensionCrack.line = {{0.0, 15.0}};
    QCOMPARE(r.runs.interfaceTangentLevels(pass), (std::vector<double>{3.0, 10.6}));

    // No range to add to, a range that is not a number, a grid from a file: none.
    GridSearchParams flat = pass;
    flat.max_depth_y = flat.min_depth_y;
    QVERIFY(r.runs.interfaceTangentLevels(flat).empty());
    GridSearchParams unset = pass;
    unset.min_depth_y = std::nan("");
    QVERIFY(r.runs.interfaceTangentLevels(unset).empty());
    GridSearchParams file = pass;
    file.slopew_grid = GridSearchParams::SlopeWGrid{};
    QVERIFY(r.runs.interfaceTangentLevels(file).empty());
}

void TestGridPasses::settingsLine() {
    Runs r;
    homogeneousSlope(r.state(), true); // drawn right to left: the line keeps the section's x
    QVERIFY(r.runs.isDirectionReversed());
    tarvelo::SearchSettings &search = r.state().analysis.search;
    tarvelo::SlipFilters &filters = r.state().analysis.filters;
    filters.limitsEnabled = true;
    filters.limitLeft = -50.0;
    filters.limitRight = -5.0;
    search.gridPolygonEnabled = true;
    search.gridPolygonPoints = {{-10.0, 30.0}, {-40.0, 30.0}};

    QString line = r.runs.gridSearchSettingsLine();
    QVERIFY2(line.startsWith(QStringLiteral("Search settings: Grid 11 x 13, Xc -56.0000 to 8.0000, Yc 19.5000 to "
                                            "52.5000; radii 10, tangent Y 19.0000 to 0.0000; refine 1; 1 more "
                                            "tangent levels at the model's points; walk Xc -60.0000 to 20.0000, "
                                            "Yc 0.0000 to 85.5000 + 11 x 11, ")),
             qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("; and a second search on 6 x 6 centres with 8 radius lines (6 x 7, ")),
             qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral(" (tangent range Auto). Slip limits x -50.0000 to -5.0000. Mass filter")),
             qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral(
                 " Polygon ticked but not used: 2 points, fewer than 3, so the rectangle is searched. Critical")),
             qPrintable(line));
    QVERIFY(!line.contains(QStringLiteral("Polygon off")));

    // One point: "point"; unticked: off; three points: the polygon, one pass.
    search.gridPolygonPoints.resize(1);
    QVERIFY(r.runs.gridSearchSettingsLine().contains(QStringLiteral("not used: 1 point, fewer than 3")));
    search.gridPolygonEnabled = false;
    QVERIFY(r.runs.gridSearchSettingsLine().contains(QStringLiteral(" Polygon off.")));
    search.gridPolygonEnabled = true;
    search.gridPolygonPoints = {{-10.0, 30.0}, {-40.0, 30.0}, {-25.0, 45.0}};
    line = r.runs.gridSearchSettingsLine();
    QVERIFY2(line.startsWith(QStringLiteral("Search settings: Grid 11 x 11, Xc -40.0000 to -10.0000, Yc 30.0000 to "
                                            "45.0000; radii 10, tangent Y 19.0000 to 0.0000; refine 1; 1 more "
                                            "tangent levels at the model's points; and a second search on 6 x 6 ")),
             qPrintable(line));
    QVERIFY(line.contains(QStringLiteral(" Polygon on: (-10.0000, 30.0000) (-40.0000, 30.0000) (-25.0000, 45.0000).")));

    // A grid from a file: no second search, no polygon remark, no tangent-range remark.
    search.gridPolygonPoints.resize(2);
    search.slopewGrid = GridSearchParams::SlopeWGrid{};
    search.slopewGrid->x_inc = 3;
    search.slopewGrid->y_inc = 2;
    search.slopewGrid->r_inc = 4;
    search.slopewGridEnabled = true;
    search.depthAuto = false;
    line = r.runs.gridSearchSettingsLine();
    QVERIFY2(line.startsWith(QStringLiteral("Search settings: Grid SLOPE/W's grid and radius lines from the file (3 x "
                                            "2 increments, 4 radius increments). Slip limits x -50.0000 to -5.0000.")),
             qPrintable(line));
    QVERIFY(!line.contains(QStringLiteral("second search")));
    QVERIFY(line.contains(QStringLiteral(" Polygon off.")));

    // A typed tangent range says so.
    search.slopewGridEnabled = false;
    QVERIFY(r.runs.gridSearchSettingsLine().contains(QStringLiteral(" (tangent range set by hand).")));
}

void TestGridPasses::mirroredSlopeSearchesTheMirroredAutoBox() {
    // The engine is handed the same passes whichever way the slope is drawn: the box's wider
    // margin stays on the crest side.
    Runs ltr;
    Runs rtl;
    homogeneousSlope(ltr.state(), false);
    homogeneousSlope(rtl.state(), true);
    QVERIFY(!ltr.runs.isDirectionReversed());
    QVERIFY(rtl.runs.isDirectionReversed());
    XY xc, yc;
    rtl.runs.autoGridRangesFromGeometry(xc, yc);
    QCOMPARE(xc, XY(-56.0, 8.0)); // x -60 to 20: 4 m in on the toe side, 12 m on the crest side

    const std::vector<GridSearchParams> a = ltr.runs.gridSearchPasses();
    const std::vector<GridSearchParams> b = rtl.runs.gridSearchPasses();
    QCOMPARE(a.size(), std::size_t(2));
    QCOMPARE(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const GridSearchParams pa = ltr.runs.mirrorGridParamsIfReversed(a[i]);
        const GridSearchParams pb = rtl.runs.mirrorGridParamsIfReversed(b[i]);
        QVERIFY2(near(pa.xc_range.first, pb.xc_range.first) && near(pa.xc_range.second, pb.xc_range.second),
                 qPrintable(QStringLiteral("pass %1: %2..%3 against %4..%5")
                                .arg(i)
                                .arg(pa.xc_range.first)
                                .arg(pa.xc_range.second)
                                .arg(pb.xc_range.first)
                                .arg(pb.xc_range.second)));
        QCOMPARE(pb.yc_range, pa.yc_range);
        QCOMPARE(pb.ny, pa.ny);
        QVERIFY(pa.auto_x_bounds && pb.auto_x_bounds);
        QVERIFY(near(pa.auto_x_bounds->first, pb.auto_x_bounds->first));
        QVERIFY(near(pa.auto_x_bounds->second, pb.auto_x_bounds->second));
        QCOMPARE(pb.depth_levels, pa.depth_levels);
    }
}

void TestGridPasses::mirroredSlopeGivesTheSameFsWithAuto() {
    struct Run {
        tarvelo::ProjectDocument document;
        RecordingRunServices services;
        tarvelo::StatusLine status;
        QUndoStack undo;
        AnalysisRuns runs{document, services, nullptr, &status, nullptr};
        explicit Run(bool mirrored) {
            document.setUndoStack(&undo);
            document.startSingleCase(QStringLiteral("Case 1"));
            tarvelo::ProjectState &state = document.edit();
            homogeneousSlope(state, mirrored);
            state.analysis.reversed = mirrored;
            state.analysis.sliceCount = 12;
            tarvelo::SearchSettings &search = state.analysis.search;
            search.gridXInc = 4;
            search.gridYInc = 4;
            search.radii = 4;
            search.masterNx = 3;
            search.masterNy = 3;
            document.takeSnapshotBaseline();
        }
    };
    Run ltr(false);
    Run rtl(true);
    QVERIFY(ltr.document.state().analysis.search.gridAuto);
    const std::optional<double> a = ltr.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
    const std::optional<double> b = rtl.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
    QVERIFY2(a && b, qPrintable(ltr.status.text() + QLatin1Char('\n') + rtl.status.text()));
    QVERIFY2(std::abs(*a - *b) < 1e-9, qPrintable(QStringLiteral("%1 %2").arg(*a, 0, 'g', 17).arg(*b, 0, 'g', 17)));
    const tarvelo::TrialCircle ca = ltr.document.state().analysis.trialCircle;
    const tarvelo::TrialCircle cb = rtl.document.state().analysis.trialCircle;
    QVERIFY(std::abs(ca.xc + cb.xc) < 1e-9);
    QVERIFY(std::abs(ca.yc - cb.yc) < 1e-9);
    QVERIFY(std::abs(ca.r - cb.r) < 1e-9);
}

// The search run writes a status line: a widget.
QTEST_MAIN(TestGridPasses)
#include "tst_gridpasses.moc"
