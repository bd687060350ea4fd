// The engine input taken from the document's records: the regions that take part with their soil
// values and ru, the water, loads, reinforcement, crack line and polyline, their mirroring for a
// right-to-left analysis, the loads' forced slice boundaries and the geometry built from them.
#include "InputTestSupport.h"

#include "runs/EngineInput.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace inputtest;
using tarvelo::GeometryInputs;
using XY = GeometryInputs::XY;

namespace {

// A slope of two layers (the lower one of material 3, the upper one Custom), a Custom block on the
// right without a material entry, and an excluded pond region far right; water table, one live
// load, a ticked crack line and an anchor.
void layeredSlope(tarvelo::ProjectState &state) {
    // Regions name their corners by id, but the tests reach points by index, and the two differ:
    // points[5] is id 4 at (25, 8). The ground falls from 16 on the left to 8 on the right, which
    // is what makes the section face right.
    state.points = {{1, 0, 0},  {2, 40, 0}, {8, 40, 6},  {7, 0, 6},   {3, 40, 8},  {4, 25, 8}, {5, 10, 16},
                    {6, 0, 16}, {9, 50, 0}, {10, 50, 8}, {11, 60, 0}, {12, 70, 0}, {13, 65, 5}};
    // Outlines run counterclockwise. Region 4 lists point 8 on its left side although it lies on a
    // straight edge, because regions 1 and 2 meet there and neighbours share their corners.
    state.regions = {region(1, {1, 2, 8, 7}, 20.0, 5.0, 32.0), region(2, {7, 8, 3, 4, 5, 6}, 18.0, 12.0, 25.0),
                     region(3, {11, 12, 13}, 10.0, 0.0, 0.0), region(4, {2, 9, 10, 3, 8}, 19.0, 0.0, 35.0)};
    state.regions[1].pore_pressure_acts = false;
    // Three entries for four regions: region 3 is excluded by the last one, and region 4, which
    // has none, still takes part with the values it carries itself.
    state.regionMaterialIds = {3, tarvelo::kCustomMaterial, tarvelo::kNoSoil};
    tarvelo::Material clay;
    clay.id = 3;
    clay.name = "Clay";
    clay.unitWeight = 20.0;
    clay.c = 5.0;
    clay.phi = 32.0;
    // The material repeats the values of region 1. The inputs follow the region's own numbers: the
    // shared-geometry test edits only the region's friction angle and expects a new geometry.
    state.materials = {clay};

    state.water.mode = tarvelo::PorePressureMode::WaterTable;
    state.water.waterTablePoints = {{0, 12}, {25, 7}, {40, 6}};
    state.water.ru = 0.25; // not in force in water-table mode
    state.liveLoads = {{2.0, 8.0, 10.0}};
    state.tensionCrack.enabled = true;
    // Drawn right to left on purpose, so that a test can tell a line kept as drawn from one sorted
    // by x.
    state.tensionCrack.line = {{20, 12}, {0, 14}};
    slope_stability::Reinforcement anchor = tarvelo::newReinforcementElement();
    anchor.x1 = 12.0;
    anchor.y1 = 15.0;
    anchor.x2 = 2.0;
    anchor.y2 = 10.0;
    anchor.capacity = 80.0;
    state.reinforcements = {anchor};
    state.settings.gammaW = 9.81;
}

// What the inputs of layeredSlope must be, written out by hand.
GeometryInputs layeredSlopeInputs() {
    GeometryInputs inputs;
    // All thirteen points stay, including 11, 12 and 13, which only the excluded region uses. Only
    // the region list gets shorter.
    inputs.points = {{1, 0, 0},  {2, 40, 0}, {8, 40, 6},  {7, 0, 6},   {3, 40, 8},  {4, 25, 8}, {5, 10, 16},
                     {6, 0, 16}, {9, 50, 0}, {10, 50, 8}, {11, 60, 0}, {12, 70, 0}, {13, 65, 5}};
    // With region 3 gone, region 4 moves up to index 2, so an index into these regions does not
    // match one into the state's regions beyond the second.
    inputs.regions = {region(1, {1, 2, 8, 7}, 20.0, 5.0, 32.0), region(2, {7, 8, 3, 4, 5, 6}, 18.0, 12.0, 25.0),
                      region(4, {2, 9, 10, 3, 8}, 19.0, 0.0, 35.0)};
    inputs.regions[1].pore_pressure_acts = false;
    // ru and the polyline are left unset here: the state holds ru 0.25, but in water-table mode it
    // must not reach the inputs.
    inputs.waterTable = std::vector<XY>{{0, 12}, {25, 7}, {40, 6}};
    inputs.liveLoads = {{2.0, 8.0, 10.0}};
    slope_stability::Reinforcement anchor = tarvelo::newReinforcementElement();
    anchor.x1 = 12.0;
    anchor.y1 = 15.0;
    anchor.x2 = 2.0;
    anchor.y2 = 10.0;
    anchor.capacity = 80.0;
    inputs.reinforcements = {anchor};
    inputs.crackLine = {{20, 12}, {0, 14}};
    return inputs;
}

// Turns the inputs into text so that one QCOMPARE covers everything listed and a failure shows
// both sides in full. Numbers are printed with six significant digits, so smaller differences do
// not show up here. A field added to the inputs must be added here too, or the comparisons pass
// over it.
QString describe(const GeometryInputs &in) {
    QString text;
    auto line = [](const std::vector<XY> &points) {
        QStringList parts;
        for (const auto &[x, y] : points)
            parts << QStringLiteral("(%1,%2)").arg(x).arg(y);
        return parts.join(' ');
    };
    for (const auto &p : in.points)
        text += QStringLiteral("P%1(%2,%3) ").arg(p.id).arg(p.x).arg(p.y);
    for (const auto &r : in.regions) {
        QStringList ids;
        for (int id : r.point_ids)
            ids << QString::number(id);
        text += QStringLiteral("\nR%1[%2] g%3 c%4 f%5 pore%6 ru%7")
                    .arg(r.id)
                    .arg(ids.join(','))
                    .arg(r.unit_weight)
                    .arg(r.c)
                    .arg(r.phi_deg)
                    .arg(r.pore_pressure_acts)
                    .arg(r.ru ? QString::number(*r.ru) : QStringLiteral("-"));
    }
    // A dash stands for an optional value that is absent, which keeps a missing water table apart
    // from one that is present but has no points.
    text += "\nwater " + (in.waterTable ? line(*in.waterTable) : QStringLiteral("-"));
    text += "\nru " + (in.ru ? QString::number(*in.ru) : QStringLiteral("-"));
    for (const auto &l : in.liveLoads)
        text += QStringLiteral("\nload %1..%2 q%3").arg(l.x_start).arg(l.x_end).arg(l.q);
    for (const auto &e : in.reinforcements)
        text += QStringLiteral("\nreinf (%1,%2)-(%3,%4) T%5 type%6 mode%7 fos%8 s%9")
                    .arg(e.x1)
                    .arg(e.y1)
                    .arg(e.x2)
                    .arg(e.y2)
                    .arg(e.capacity)
                    .arg(e.type)
                    .arg(e.capacity_mode)
                    .arg(e.fos_dependent)
                    .arg(e.anchor_spacing);
    text += "\ncrack " + line(in.crackLine);
    text += "\npolyline " + (in.slipPolyline ? line(*in.slipPolyline) : QStringLiteral("-"));
    text += QStringLiteral("\naxis %1,%2").arg(in.axisX).arg(in.axisY);
    return text;
}

// Every x of the inputs negated and the lines sorted left to right again, by hand.
GeometryInputs mirroredByHand(GeometryInputs in) {
    // Only the coordinates change. The regions keep their corner ids in the same order, so an
    // outline that ran counterclockwise runs clockwise once mirrored.
    for (auto &p : in.points)
        p.x = -p.x;
    // Negating x reverses the order along the line, so sorting by x restores it: (0,12) (25,7)
    // (40,6) becomes (-40,6) (-25,7) (0,12). Points with equal x are ordered by y.
    auto flip = [](std::vector<XY> &points) {
        for (auto &p : points)
            p.first = -p.first;
        std::sort(points.begin(), points.end());
    };
    if (in.waterTable)
        flip(*in.waterTable);
    // The ends swap places as they are negated, so 2..8 becomes -8..-2. They are not sorted: a
    // load entered from 9 to 7 becomes -7 to -9 and still runs right to left.
    for (auto &l : in.liveLoads)
        l = {-l.x_end, -l.x_start, l.q};
    // The two ends keep their roles, so unlike a load an element is not swapped: end 1 at x 12
    // stays end 1, now at -12.
    for (auto &e : in.reinforcements) {
        e.x1 = -e.x1;
        e.x2 = -e.x2;
    }
    flip(in.crackLine);
    // The axis goes with the polyline. Without one it stays at 0, 0 and there is nothing to
    // mirror.
    if (in.slipPolyline) {
        flip(*in.slipPolyline);
        in.axisX = -in.axisX;
    }
    return in;
}

} // namespace

// Each slot fills its own state with layeredSlope and changes what it needs, so the slots do not
// depend on their order. Qt Test runs a slot once for each row of the _data slot with the same
// name. Some slots go through Runs, which reads the direction and the unit weight of water from
// the state; others call the free functions, which take both as arguments.
class TestEngineInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layeredSlopeEqualsTheInputsWrittenByHand();
    void mirroringNegatesEveryXAndKeepsLinesLeftToRight();
    void waterRuAndPolylineRules_data();
    void waterRuAndPolylineRules();
    void loadBreakpoints_data();
    void loadBreakpoints();
    void geometryTakesGammaWAndLoadBreaks();
    void everyRegionExcludedIsRefused();
    void aFaultyRegionPassesTheEnginesError();
    void sharedGeometryFollowsWhatItIsBuiltFrom();
};

// Three comparisons on one state, each building on the one before: the reversed setting stays on
// when the search method changes, so the last one shows that both together cause the mirroring.
void TestEngineInput::layeredSlopeEqualsTheInputsWrittenByHand() {
    Runs r;
    layeredSlope(r.state());
    QCOMPARE(describe(r.runs.computeGeometryInputs()), describe(layeredSlopeInputs()));

    // The section faces right: a grid search analyses it left to right whatever the setting says.
    r.state().analysis.reversed = true;
    QCOMPARE(describe(r.runs.computeGeometryInputs()), describe(layeredSlopeInputs()));
    // A specified circle follows the setting: the same inputs mirrored.
    r.state().analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    QCOMPARE(describe(r.runs.computeGeometryInputs()), describe(mirroredByHand(layeredSlopeInputs())));
}

// Passes the direction as an argument, so the analysis settings play no part. The whole result is
// first compared with the hand mirroring of the plain inputs, then single values are checked
// against written numbers, which would also catch a mistake that both sides of the first
// comparison share.
void TestEngineInput::mirroringNegatesEveryXAndKeepsLinesLeftToRight() {
    tarvelo::ProjectState state;
    layeredSlope(state);
    state.water.waterTablePoints = {{0, 10}, {10, 8}};
    // The second load is entered right to left, to show that mirroring keeps its direction as
    // entered.
    state.liveLoads = {{2.0, 5.0, 12.0}, {9.0, 7.0, 3.0}};
    state.analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    state.analysis.slipSurface.points = {{5, 16}, {20, 5}, {35, 8}};
    state.analysis.slipSurface.axisX = 20.0;
    state.analysis.slipSurface.axisY = 30.0;

    const GeometryInputs plain = tarvelo::computeGeometryInputs(state, false);
    const GeometryInputs mirrored = tarvelo::computeGeometryInputs(state, true);
    QCOMPARE(describe(mirrored), describe(mirroredByHand(plain)));

    // The cases written out: loads keep start left of end, lines run left to right.
    QCOMPARE(mirrored.liveLoads[0].x_start, -5.0);
    QCOMPARE(mirrored.liveLoads[0].x_end, -2.0);
    QCOMPARE(mirrored.liveLoads[0].q, 12.0);
    QCOMPARE(mirrored.liveLoads[1].x_start, -7.0);
    QCOMPARE(mirrored.liveLoads[1].x_end, -9.0);
    // Whole lines are compared with exact equality. The point at x 0 may come out as negative
    // zero, which still compares equal to 0.
    QCOMPARE(*mirrored.waterTable, (std::vector<XY>{{-10, 8}, {0, 10}}));
    QCOMPARE(mirrored.crackLine, (std::vector<XY>{{-20, 12}, {0, 14}}));
    QCOMPARE(*mirrored.slipPolyline, (std::vector<XY>{{-35, 8}, {-20, 5}, {-5, 16}}));
    QCOMPARE(mirrored.axisX, -20.0);
    QCOMPARE(mirrored.axisY, 30.0);
    QCOMPARE(mirrored.reinforcements[0].x1, -12.0);
    QCOMPARE(mirrored.reinforcements[0].y1, 15.0);
    QCOMPARE(mirrored.reinforcements[0].x2, -2.0);
    // Unmirrored, the crack line keeps its drawn order.
    QCOMPARE(plain.crackLine, (std::vector<XY>{{20, 12}, {0, 14}}));
}

// The values of a row are streamed in the order in which the columns are added, and the test
// fetches them by name, so a new column needs a value at the same place in every row. As the row
// names show, mode 0 is dry, 1 is the water table and 2 is ru.
void TestEngineInput::waterRuAndPolylineRules_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("waterPoints");
    QTest::addColumn<bool>("byLayer");
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("ownRu");
    QTest::addColumn<int>("polylinePoints");
    QTest::addColumn<bool>("crackTicked");
    // Expected: the water table's size (-1 absent), ru (-1 absent), each region's ru (-1 none).
    QTest::addColumn<int>("expectWater");
    QTest::addColumn<double>("expectRu");
    QTest::addColumn<QList<double>>("expectRegionRu");
    QTest::addColumn<bool>("expectPolyline");
    QTest::addColumn<bool>("expectCrack");

    // One entry for each region that takes part, in the order 1, 2, 4.
    const QList<double> none = {-1, -1, -1};
    // The mode alone does not bring in a water table: with fewer than two points neither the table
    // nor ru is set.
    QTest::newRow("water table of one point is a dry section")
        << 1 << 1 << false << false << false << 0 << true << -1 << -1.0 << none << false << true;
    QTest::newRow("water table of two points")
        << 1 << 2 << false << false << false << 0 << true << 2 << -1.0 << none << false << true;
    QTest::newRow("dry mode ignores a water table and ru")
        << 0 << 3 << true << true << false << 0 << true << -1 << -1.0 << none << false << true;
    // Only region 1 has material 3 and gets 0.35. The Custom region and the one without a material
    // entry get no value of their own, while the overall 0.2 stays set beside them.
    QTest::newRow("ru by layer for material 3 only")
        << 2 << 3 << true << true << false << 0 << true << -1 << 0.2 << QList<double>{0.35, -1, -1} << false << true;
    QTest::newRow("ru by layer off keeps the table out")
        << 2 << 0 << false << true << false << 0 << true << -1 << 0.2 << none << false << true;
    QTest::newRow("ru by layer with an empty table")
        << 2 << 0 << true << false << false << 0 << true << -1 << 0.2 << none << false << true;
    QTest::newRow("a region's own ru from a file is dropped")
        << 2 << 0 << false << false << true << 0 << true << -1 << 0.2 << none << false << true;
    // All regions start with 0.5 of their own. Region 1 ends with 0.35 from the table, and the
    // other two lose their 0.5 instead of keeping it where the table has no entry.
    QTest::newRow("a region's own ru gives way to the table")
        << 2 << 0 << true << true << true << 0 << true << -1 << 0.2 << QList<double>{0.35, -1, -1} << false << true;
    QTest::newRow("polyline of one point is no polyline")
        << 0 << 0 << false << false << false << 1 << true << -1 << -1.0 << none << false << true;
    QTest::newRow("polyline of two points")
        << 0 << 0 << false << false << false << 2 << true << -1 << -1.0 << none << true << true;
    QTest::newRow("crack not ticked") << 0 << 0 << false << false << false << 0 << false << -1 << -1.0 << none << false
                                      << false;
}

void TestEngineInput::waterRuAndPolylineRules() {
    QFETCH(int, mode);
    QFETCH(int, waterPoints);
    QFETCH(bool, byLayer);
    QFETCH(bool, table);
    QFETCH(bool, ownRu);
    QFETCH(int, polylinePoints);
    QFETCH(bool, crackTicked);

    tarvelo::ProjectState state;
    layeredSlope(state);
    state.water.mode = tarvelo::PorePressureMode(mode);
    // The slope starts with three water-table points and no row asks for more, so this only
    // shortens the line and the fill value is not used. Two points leave (0,12) and (25,7).
    state.water.waterTablePoints.resize(std::size_t(waterPoints), {0.0, 12.0});
    state.water.ru = 0.2;
    state.water.ruByLayer = byLayer;
    if (table)
        state.water.ruByMaterial = {{3, 0.35}, {7, 0.9}}; // 7 is used by no region
    // Sets the state's regions, the excluded one included, as if the values had been read with
    // them. No row expects 0.5 to come through.
    if (ownRu)
        for (auto &region : state.regions)
            region.ru = 0.5;
    state.tensionCrack.enabled = crackTicked;
    // A count of 0 means a circle, so a polyline shape without points is not covered by these
    // rows.
    state.analysis.slipSurface.shape =
        polylinePoints > 0 ? tarvelo::SlipSurfaceSettings::Polyline : tarvelo::SlipSurfaceSettings::Circle;
    // Gives (5,10) for the first point and (15,9) for the second.
    for (int i = 0; i < polylinePoints; ++i)
        state.analysis.slipSurface.points.push_back({5.0 + 10.0 * i, 10.0 - i});

    const GeometryInputs inputs = tarvelo::computeGeometryInputs(state, false);

    QFETCH(int, expectWater);
    QFETCH(double, expectRu);
    QFETCH(QList<double>, expectRegionRu);
    QFETCH(bool, expectPolyline);
    QFETCH(bool, expectCrack);
    // Absent optionals are folded to -1 so that one plain column can hold both cases. No row uses
    // -1 as a real size or ru.
    QCOMPARE(inputs.waterTable ? int(inputs.waterTable->size()) : -1, expectWater);
    QCOMPARE(inputs.ru.value_or(-1.0), expectRu);
    // The two sources of pore pressure exclude each other, whichever row is running.
    QVERIFY(!(inputs.waterTable && inputs.ru));
    // A failed QCOMPARE leaves the test at once, so the loop below does not index past the end if
    // a region is missing.
    QCOMPARE(int(inputs.regions.size()), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(inputs.regions[std::size_t(i)].ru.value_or(-1.0), expectRegionRu[i]);
    QCOMPARE(bool(inputs.slipPolyline), expectPolyline);
    if (expectPolyline) {
        // No axis is set in this test, so 15, 30 is what the inputs carry when the state's axis is
        // left untouched.
        QCOMPARE(inputs.axisX, 15.0);
        QCOMPARE(inputs.axisY, 30.0);
    } else {
        QCOMPARE(inputs.axisX, 0.0);
        QCOMPARE(inputs.axisY, 0.0);
    }
    // The state keeps its two crack points in every row; the tick alone decides whether they reach
    // the inputs.
    QCOMPARE(inputs.crackLine.empty(), !expectCrack);
}

void TestEngineInput::loadBreakpoints_data() {
    QTest::addColumn<QList<double>>("loads"); // start, end pairs
    QTest::addColumn<QList<double>>("breaks");
    QTest::newRow("none") << QList<double>{} << QList<double>{};
    // The loads 5..10 and 0..5 meet at 5, so 5 drops out as both an end and a start, leaving 0 and
    // 10. The loads need not be given from left to right.
    QTest::newRow("abutting loads break at the joined ends") << QList<double>{5, 10, 0, 5} << QList<double>{0, 10};
    // The ends lie 5e-10 apart, under the limit, and count as joined. The next row, with a gap of
    // 1e-8, lies over it and keeps all four.
    QTest::newRow("abutting within 1e-9") << QList<double>{0, 5, 5 + 5e-10, 10} << QList<double>{0, 10};
    QTest::newRow("a gap of 1e-8 keeps both edges")
        << QList<double>{0, 5, 5 + 1e-8, 10} << QList<double>{0, 5, 5 + 1e-8, 10};
    // The result is not sorted by x as a whole: the ends of a load stay together, so 4 and 6
    // follow 10.
    QTest::newRow("overlapping loads give all four ends") << QList<double>{0, 10, 4, 6} << QList<double>{0, 10, 4, 6};
    // An end cancels only against the start of another load. A single load from 3 to 3 keeps both
    // of its ends.
    QTest::newRow("a load of no width breaks twice") << QList<double>{3, 3} << QList<double>{3, 3};
    QTest::newRow("reversed ends read as their span") << QList<double>{8, 2} << QList<double>{2, 8};
    QTest::newRow("three abutting loads") << QList<double>{0, 2, 2, 4, 4, 9} << QList<double>{0, 9};
}

// Reads the flat list two numbers at a time. All loads get the same q, since the rows are only
// about where the ends lie.
void TestEngineInput::loadBreakpoints() {
    QFETCH(QList<double>, loads);
    QFETCH(QList<double>, breaks);
    std::vector<slope_stability::LiveLoad> list;
    for (int i = 0; i + 1 < loads.size(); i += 2)
        list.push_back({loads[i], loads[i + 1], 10.0});
    const std::vector<double> got = tarvelo::loadBreakpoints(list);
    QCOMPARE(QList<double>(got.begin(), got.end()), breaks);
}

void TestEngineInput::geometryTakesGammaWAndLoadBreaks() {
    Runs r;
    layeredSlope(r.state());
    // The loads join at 12 and are given right one first. The boundary at 12 drops out even though
    // q steps from 5 to 10 there, so 3 and 20 are expected.
    r.state().liveLoads = {{12.0, 20.0, 10.0}, {3.0, 12.0, 5.0}};
    const GeometryInputs inputs = r.runs.computeGeometryInputs();
    const std::shared_ptr<const slope_stability::RegionGeometry> geometry = r.runs.buildGeometry(inputs);
    QVERIFY(geometry);
    // The value comes from the settings in the state; Runs is handed only the inputs, which do not
    // contain it.
    QCOMPARE(geometry->gamma_w(), 9.81);
    QCOMPARE(geometry->load_breaks, (std::vector<double>{3.0, 20.0}));
    QCOMPARE(int(geometry->regions.size()), 3);
    QVERIFY(geometry->water_table.has_value());
    QCOMPARE(int(geometry->live_loads.size()), 2);
}

void TestEngineInput::everyRegionExcludedIsRefused() {
    Runs r;
    layeredSlope(r.state());
    // Four entries are needed here: region 4 would take part if it had none, and the inputs would
    // not be empty.
    r.state().regionMaterialIds = {tarvelo::kNoSoil, tarvelo::kNoSoil, tarvelo::kNoSoil, tarvelo::kNoSoil};
    // Working out the inputs succeeds with no regions; the refusal comes only when a geometry is
    // built from them.
    const GeometryInputs inputs = r.runs.computeGeometryInputs();
    QVERIFY(inputs.regions.empty());
    std::shared_ptr<const slope_stability::RegionGeometry> geometry;
    try {
        geometry = r.runs.buildGeometry(inputs);
        QFAIL("no geometry may be made without a region");
    } catch (const std::invalid_argument &error) {
        // The full text is compared, so a change of wording in the message has to be made here as
        // well.
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("No regions with soil properties to analyze: every region is currently set to "
                                "\"(No soil, excluded)\". Assign a Material or \"Custom\" to at least one region."));
    }
    QVERIFY(!geometry);
}

void TestEngineInput::aFaultyRegionPassesTheEnginesError() {
    tarvelo::ProjectState state;
    layeredSlope(state);
    // Two corners enclose no area. The inputs are computed outside the throwing check, which pins
    // the error to building the geometry and shows that its type arrives unchanged.
    state.regions[0].point_ids = {1, 2};
    const GeometryInputs inputs = tarvelo::computeGeometryInputs(state, false);
    QVERIFY_THROWS_EXCEPTION(slope_stability::ModelGeometryError, tarvelo::buildGeometry(inputs, 9.807));
}

// The slices of a circle through both layers and the water table, as a geometry cuts them; none when the circle
// misses the ground.
std::vector<slope_stability::Slice> circleSlices(Runs &r, const slope_stability::GeometryEngine &geometry) {
    // With centre (25, 32) and radius 27 the circle enters the crest near x 3.3, bottoms at y 5,
    // below the layer boundary at 6, and leaves the lower ground near x 37.4. It thus cuts both
    // layers, part of the load from 2 to 8 and the water table, but not region 4, which starts at
    // x 40.
    try {
        return r.runs.generateSlicesWithExtras(geometry, {}, {}, 25.0, 32.0, 27.0, 30);
    } catch (const slope_stability::SurfaceGeometryError &) {
        return {};
    }
}

// Compares without a tolerance, since the same inputs must give the same numbers to the last bit.
// The fields listed are the ones the edits below act on; an edit that showed only in another field
// would pass as no change.
bool sameSlices(const std::vector<slope_stability::Slice> &a, const std::vector<slope_stability::Slice> &b) {
    // Must come first: the loop uses the size of a to index b.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const slope_stability::Slice &p = a[i];
        const slope_stability::Slice &q = b[i];
        if (p.weight != q.weight || p.pore_pressure != q.pore_pressure || p.cohesion != q.cohesion || p.phi != q.phi ||
            p.width != q.width || p.half_height != q.half_height || p.surface_load != q.surface_load ||
            p.base_length != q.base_length)
            return false;
    }
    return true;
}

// Checks that Runs hands out the same geometry as long as its inputs stay the same and a new one
// when they change. Identity alone would not reveal a kept geometry that is out of date, so the
// slices are compared too, with those of a geometry built without Runs and with those from before
// the edit.
void TestEngineInput::sharedGeometryFollowsWhatItIsBuiltFrom() {
    using State = tarvelo::ProjectState;
    struct Change {
        const char *name;
        std::function<void(State &)> edit;
        bool rebuilt; // a change of what the geometry is built from makes a new one
    };
    // Each edit must be one the test circle meets, or the last check of the loop fails. Pore water
    // in the upper layer, for example, counts at x 10, where the circle lies at about 9.55 and the
    // water table at 10.
    const Change changes[] = {
        {"nothing", [](State &) {}, false},
        {"a point moved a millimetre", [](State &s) { s.points[5].y += 0.001; }, true},
        {"an outline's corners",
         [](State &s) {
             // Leaves out point 5 at (10, 16), so the ground runs straight from (25, 8) to (0, 16)
             // and the upper layer gets lighter.
             s.regions[1].point_ids = {7, 8, 3, 4, 6};
         },
         true},
        {"a layer's unit weight", [](State &s) { s.regions[1].unit_weight = 19.0; }, true},
        {"a layer's cohesion", [](State &s) { s.regions[1].c = 13.0; }, true},
        {"a layer's friction angle", [](State &s) { s.regions[0].phi_deg = 30.0; }, true},
        {"pore water on in a layer", [](State &s) { s.regions[1].pore_pressure_acts = true; }, true},
        {"a layer excluded", [](State &s) { s.regionMaterialIds[1] = tarvelo::kNoSoil; }, true},
        {"a water-table point", [](State &s) { s.water.waterTablePoints[1].second = 9.0; }, true},
        {"ru in place of the water table", [](State &s) { s.water.mode = tarvelo::PorePressureMode::Ru; }, true},
        {"a live load", [](State &s) { s.liveLoads[0].q = 12.0; }, true},
        {"the unit weight of water", [](State &s) { s.settings.gammaW = 10.0; }, true},
        {"an anchor's capacity", [](State &s) { s.reinforcements[0].capacity = 90.0; }, false},
        {"the crack line", [](State &s) { s.tensionCrack.line[0].second = 13.0; }, false},
    };
    // A new Runs for each change, so that no geometry kept from an earlier row can influence this
    // one.
    for (const Change &change : changes) {
        Runs r;
        layeredSlope(r.state());
        const std::shared_ptr<const slope_stability::RegionGeometry> before =
            r.runs.buildGeometry(r.runs.computeGeometryInputs());
        // Compares pointers, not contents: a second request with unchanged inputs must return the
        // very same object.
        QVERIFY(r.runs.buildGeometry(r.runs.computeGeometryInputs()) == before);
        const std::vector<slope_stability::Slice> slicesBefore = circleSlices(r, *before);
        // Needed because circleSlices returns an empty list when the circle misses, and two empty
        // lists would count as equal below.
        QVERIFY(!slicesBefore.empty());

        change.edit(r.state());
        const GeometryInputs inputs = r.runs.computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> after = r.runs.buildGeometry(inputs);
        // The old geometry is still held by before, so a new one cannot land at the same address
        // and be mistaken for it.
        QVERIFY2((after != before) == change.rebuilt, change.name);
        // Whether kept or new, it slices as a geometry built afresh from the inputs now.
        const std::unique_ptr<slope_stability::RegionGeometry> fresh =
            tarvelo::buildGeometry(inputs, r.state().settings.gammaW);
        const std::vector<slope_stability::Slice> slicesAfter = circleSlices(r, *after);
        QVERIFY2(sameSlices(slicesAfter, circleSlices(r, *fresh)), change.name);
        // The slice comparison does not look at these two directly, so they are compared with the
        // fresh geometry on their own.
        QCOMPARE(after->load_breaks, fresh->load_breaks);
        QCOMPARE(after->gamma_w(), fresh->gamma_w());
        // The circle meets what each change touches: a kept geometry is one whose slices did not change.
        QVERIFY2(sameSlices(slicesAfter, slicesBefore) == !change.rebuilt, change.name);
    }
}

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEngineInput)
#include "tst_engineinput.moc"
