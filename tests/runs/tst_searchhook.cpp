// The hook a circular search puts on every trial circle (the crack with its water, the crack-angle
// rule, the anchors) against the slicing of the circle on screen, its refusals, and the search
// settings turned to the engine's frame for a slope drawn right to left.
#include "InputTestSupport.h"

#include "engine/geometry.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

using namespace inputtest;
using slope_stability::EntryExitSearchParams;
using slope_stability::GridSearchParams;
using slope_stability::Slice;
using tarvelo::AnalysisRuns;
using XY = AnalysisRuns::XY;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The trial circle, about 30.8 in radius, passes through (18, 10) and (32, 10), and its lowest
// point is near y = 9.2. Its centre is given in the engine's frame, so it stays the same for a
// slope drawn either way.
constexpr double kXc = 25.0, kYc = 40.0;
const double kR = std::sqrt(7.0 * 7.0 + 30.0 * 30.0);
// An array and not a pointer, so that sizeof gives its length. That length includes the closing
// zero, one more than the characters of the prefix.
const char kNotPlaced[] = "the tension crack could not be placed on this surface: ";

// The homogeneous slope with a half-full crack behind the crest and an anchor through the face,
// drawn with every x times s.
void crackedAnchoredSlope(tarvelo::ProjectState &state, double s) {
    // s is 1 or -1. A negative s draws the slope right to left, and the crack line and the anchor
    // must be turned with it, or they would lie on the wrong side of the crest.
    homogeneousSlope(state, s < 0);
    state.tensionCrack.enabled = true;
    state.tensionCrack.waterFraction = 0.5;
    // The points keep their order when s is -1, so x then falls from 20 to -10. The mirrored case
    // therefore also covers a crack line drawn towards smaller x.
    state.tensionCrack.line = {{s * -20.0, 17.0}, {s * 10.0, 17.0}};
    slope_stability::Reinforcement anchor = tarvelo::newReinforcementElement();
    anchor.x1 = s * 14.0;
    anchor.y1 = 18.0;
    anchor.x2 = s * 4.0;
    anchor.y2 = 8.0;
    anchor.capacity = 60.0;
    state.reinforcements = {anchor};
}

// Every field the methods read, compared exactly: both roads run the same engine steps.
bool sameSlice(const Slice &a, const Slice &b) {
    // The two lists must name the same fields in the same order. A field added to Slice that the
    // methods read has to be added to both, or a difference in it would go unnoticed.
    const double fa[] = {a.weight,
                         a.alpha,
                         a.base_length,
                         a.cohesion,
                         a.phi,
                         a.pore_pressure,
                         a.shear_arm,
                         a.weight_arm,
                         a.width,
                         a.half_height,
                         a.surface_load,
                         a.crack_water_force,
                         a.crack_water_arm,
                         a.reinforcement_fos_force,
                         a.reinforcement_fos_angle,
                         a.reinforcement_fos_arm,
                         a.reinforcement_force,
                         a.reinforcement_angle,
                         a.reinforcement_arm};
    const double fb[] = {b.weight,
                         b.alpha,
                         b.base_length,
                         b.cohesion,
                         b.phi,
                         b.pore_pressure,
                         b.shear_arm,
                         b.weight_arm,
                         b.width,
                         b.half_height,
                         b.surface_load,
                         b.crack_water_force,
                         b.crack_water_arm,
                         b.reinforcement_fos_force,
                         b.reinforcement_fos_angle,
                         b.reinforcement_fos_arm,
                         b.reinforcement_force,
                         b.reinforcement_angle,
                         b.reinforcement_arm};
    // This form of std::equal takes its length from the first list alone, so a shorter second list
    // would be read past its end. A NaN in any field makes the slices unequal.
    return std::equal(std::begin(fa), std::end(fa), std::begin(fb));
}

// n slices of which the first `steep` have a 70 degree base, the rest 10 degrees.
std::vector<Slice> steepHead(int n, int steep) {
    // Only the base angle is set, in radians; the rest keeps its defaults, because the crack-angle
    // rule is the sole part of the hook that these slices are used to test.
    std::vector<Slice> slices(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        slices[std::size_t(i)].alpha = (i < steep ? 70.0 : 10.0) * kPi / 180.0;
    return slices;
}

// The corners have x values other than zero, so that a corner left unmirrored changes the result,
// and the three increments differ so that they can be told apart.
GridSearchParams::SlopeWGrid fileGrid() {
    GridSearchParams::SlopeWGrid grid;
    grid.ul = {10.0, 40.0};
    grid.ll = {10.0, 30.0};
    grid.lr = {30.0, 30.0};
    grid.x_inc = 3;
    grid.y_inc = 2;
    grid.r_ul = {5.0, 20.0};
    grid.r_ur = {35.0, 20.0};
    grid.r_ll = {5.0, 5.0};
    grid.r_lr = {35.0, 5.0};
    grid.r_inc = 4;
    return grid;
}

} // namespace

// Each test makes its own Runs and fills its state, so nothing passes from one test to the next
// and their order does not matter.
class TestSearchHook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingToAddGivesNoHook_data();
    void nothingToAddGivesNoHook();
    void hookGivesTheSlicesOfTheCircleShown_data();
    void hookGivesTheSlicesOfTheCircleShown();
    void crackAngleTakingMoreThanThreeTenthsRefusesTheTrial();
    void crackFailuresReachTheEngineAsCrackFailures();
    void gridPassMirrored();
    void entryExitSettingsMirrored();
};

// A hook is expected when at least one of three things has an effect: a ticked crack whose line
// has two points or more, a ticked angle rule above 0 degrees, or an anchor. The angle of 60 in
// the unticked rows shows that a stored value alone does not count.
void TestSearchHook::nothingToAddGivesNoHook_data() {
    QTest::addColumn<bool>("crackTicked");
    QTest::addColumn<int>("crackPoints");
    QTest::addColumn<bool>("angleTicked");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<bool>("hook");
    QTest::newRow("nothing") << false << 2 << false << 60.0 << false << false;
    QTest::newRow("crack line of one point") << true << 1 << false << 60.0 << false << false;
    QTest::newRow("crack line drawn, box unticked") << false << 2 << false << 60.0 << false << false;
    QTest::newRow("angle rule of 0 degrees") << false << 2 << true << 0.0 << false << false;
    QTest::newRow("crack") << true << 2 << false << 60.0 << false << true;
    QTest::newRow("angle rule") << false << 2 << true << 60.0 << false << true;
    QTest::newRow("anchor") << false << 2 << false << 60.0 << true << true;
}

void TestSearchHook::nothingToAddGivesNoHook() {
    QFETCH(bool, crackTicked);
    QFETCH(int, crackPoints);
    QFETCH(bool, angleTicked);
    QFETCH(double, angle);
    QFETCH(bool, anchor);
    QFETCH(bool, hook);
    Runs r;
    crackedAnchoredSlope(r.state(), 1.0);
    tarvelo::ProjectState &state = r.state();
    state.tensionCrack.enabled = crackTicked;
    // The line starts with two points, so this either leaves it alone or cuts it down to one,
    // which is too few to make a line.
    state.tensionCrack.line.resize(std::size_t(crackPoints));
    state.tensionCrack.angleEnabled = angleTicked;
    state.tensionCrack.angleDeg = angle;
    if (!anchor)
        state.reinforcements.clear();
    // The inputs are computed after the state is changed, since they are a copy of the settings at
    // this moment and a later change to the crack line would not reach them.
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    // An empty hook converts to false. The search can then leave the slices as they are, and so
    // the test asks whether there is a hook and does not call it.
    QCOMPARE(bool(r.runs.makeSearchSliceHook(inputs, geometry.get(), 30)), hook);
}

void TestSearchHook::hookGivesTheSlicesOfTheCircleShown_data() {
    QTest::addColumn<double>("s");
    QTest::newRow("left to right") << 1.0;
    QTest::newRow("right to left (the engine's frame)") << -1.0;
}

void TestSearchHook::hookGivesTheSlicesOfTheCircleShown() {
    QFETCH(double, s);
    Runs r;
    crackedAnchoredSlope(r.state(), s);
    QCOMPARE(r.runs.isDirectionReversed(), s < 0);
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);

    // The hook is made for the settings of the moment and handed the engine's plain slices of the
    // trial, as the search does.
    const auto hookSlices = [&] {
        // The hook is made anew at each call because the crack-angle settings change between the
        // two uses below. It edits the slices in place, so each call also starts from freshly
        // generated ones.
        const slope_stability::SliceHook hook = r.runs.makeSearchSliceHook(inputs, geometry.get(), 30);
        std::vector<Slice> trial = geometry->generate_slices(kXc, kYc, kR, 30);
        if (hook)
            hook(trial, kXc, kYc, kR);
        return trial;
    };
    // The sizes are compared first: std::equal with three iterators would read past the end of a
    // shorter second vector.
    const auto same = [](const std::vector<Slice> &a, const std::vector<Slice> &b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameSlice);
    };

    // The crack with its water and the anchor.
    const std::vector<Slice> cracked =
        r.runs.generateSlicesWithExtras(*geometry, inputs.reinforcements, inputs.crackLine, kXc, kYc, kR, 30);
    // These checks keep the comparison from passing on nothing: there must be a fair number of
    // slices, water in the crack on the first of them, and an anchor force, of either kind, on at
    // least one.
    QVERIFY(cracked.size() >= 20);
    QVERIFY(cracked[0].crack_water_force > 0.0);
    QVERIFY(std::any_of(cracked.begin(), cracked.end(), [](const Slice &x) {
        return x.reinforcement_force != 0.0 || x.reinforcement_fos_force != 0.0;
    }));
    QVERIFY(same(hookSlices(), cracked));

    // With a crack angle between the second and third bases the rule drops two slices as well.
    QVERIFY(cracked[0].alpha > cracked[1].alpha && cracked[1].alpha > cracked[2].alpha);
    r.state().tensionCrack.angleEnabled = true;
    // Halfway between the second and third base angles, turned from radians to degrees: the first
    // two bases are steeper and go, the third is flatter and stays. This holds only while the
    // angles fall from the crest, as checked just above. The inputs are not computed again, so
    // both roads take the angle rule from the state.
    r.state().tensionCrack.angleDeg = (cracked[1].alpha + cracked[2].alpha) / 2.0 * 180.0 / kPi;
    const std::vector<Slice> shown =
        r.runs.generateSlicesWithExtras(*geometry, inputs.reinforcements, inputs.crackLine, kXc, kYc, kR, 30);
    QCOMPARE(r.runs.crestSlicesRemoved(), 2);
    QCOMPARE(shown.size(), cracked.size() - 2);
    QVERIFY(same(hookSlices(), shown));
}

void TestSearchHook::crackAngleTakingMoreThanThreeTenthsRefusesTheTrial() {
    Runs r;
    r.state().tensionCrack.angleEnabled = true;
    r.state().tensionCrack.angleDeg = 60.0;
    // The angle rule looks at base angles alone, so with no crack and no anchor the hook can be
    // made from empty inputs and without a geometry.
    const slope_stability::SliceHook hook = r.runs.makeSearchSliceHook({}, nullptr, 30);
    QVERIFY(hook);
    struct Case {
        int steep;
        std::size_t left;
    } cases[] = {{10, 0}, {9, 21}, {0, 30}};
    // Of 30 slices, 10 steep ones are a third, more than 0.3, and the hook empties the vector,
    // which is how it refuses a trial. Nine are exactly 0.3 and are still allowed, leaving 21.
    // With none steep, all 30 stay.
    for (const Case &c : cases) {
        std::vector<Slice> slices = steepHead(30, c.steep);
        hook(slices, 0.0, 0.0, 10.0);
        QCOMPARE(slices.size(), c.left);
    }
    // With no slices there is nothing to take a share of.
    std::vector<Slice> none;
    hook(none, 0.0, 0.0, 10.0);
    QVERIFY(none.empty());
}

void TestSearchHook::crackFailuresReachTheEngineAsCrackFailures() {
    Runs r;
    crackedAnchoredSlope(r.state(), 1.0);
    tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);

    // A failure of another kind: the crack's own sentence after the crack prefix.
    inputs.crackLine = {{-20.0, 17.0}, {std::numeric_limits<double>::quiet_NaN(), 17.0}};
    slope_stability::SliceHook hook = r.runs.makeSearchSliceHook(inputs, geometry.get(), 30);
    std::vector<Slice> slices = geometry->generate_slices(kXc, kYc, kR, 30);
    // Caught by hand, as the text of the message has to be examined as well as its type.
    try {
        hook(slices, kXc, kYc, kR);
        QFAIL("a crack line that is not a number was accepted");
    } catch (const slope_stability::TensionCrackError &error) {
        const QString message = QString::fromUtf8(error.what());
        // Because sizeof counts the closing zero, the message must be at least two characters
        // longer than the prefix, so a bare prefix with no reason after it fails.
        QVERIFY2(message.startsWith(QLatin1String(kNotPlaced)) && message.size() > int(sizeof(kNotPlaced)),
                 qPrintable(message));
    }

    // The crack's own failure passes as it is: a circle wholly above a deep crack line.
    inputs.crackLine = {{-100.0, -50.0}, {100.0, -50.0}};
    hook = r.runs.makeSearchSliceHook(inputs, geometry.get(), 30);
    slices = geometry->generate_slices(kXc, kYc, kR, 30);
    QVERIFY_THROWS_EXCEPTION(slope_stability::CrackAboveError, hook(slices, kXc, kYc, kR));
    // The macro above checks the type but does not hand over the exception, so the hook is called
    // once more to read its message, which must not carry the prefix.
    try {
        hook(slices, kXc, kYc, kR);
    } catch (const slope_stability::TensionCrackError &error) {
        QVERIFY(!QString::fromUtf8(error.what()).startsWith(QLatin1String(kNotPlaced)));
    }
}

void TestSearchHook::gridPassMirrored() {
    Runs r;
    homogeneousSlope(r.state(), true);
    QVERIFY(r.runs.isDirectionReversed());

    GridSearchParams pass;
    pass.xc_range = {10.0, 40.0};
    pass.yc_range = {25.0, 50.0};
    pass.min_depth_y = 19.0;
    pass.max_depth_y = 0.0;
    pass.grid_polygon = {{10.0, 5.0}, {40.0, 5.0}, {25.0, 20.0}};
    pass.auto_x_bounds = XY{-5.0, 60.0};
    pass.auto_y_bounds = XY{0.0, 80.0};
    pass.limits.x_left_limit = 12.0;
    pass.limits.x_right_limit = 35.0;
    pass.limits.min_area = 3.0;
    pass.depth_levels = {4.0, 7.5};
    pass.lowest_n = 20;
    pass.slopew_grid = fileGrid();

    // A range is negated and its ends swapped, so that the lower value stays first: 10 to 40
    // becomes -40 to -10. The slip limits trade sides for the same reason, the right limit of 35
    // becoming the left limit of -35. Polygon points are negated one by one and keep their order.
    const GridSearchParams engine = r.runs.mirrorGridParamsIfReversed(pass);
    QCOMPARE(engine.xc_range, XY(-40.0, -10.0));
    QCOMPARE(engine.grid_polygon, (std::vector<XY>{{-10.0, 5.0}, {-40.0, 5.0}, {-25.0, 20.0}}));
    QCOMPARE(*engine.auto_x_bounds, XY(-60.0, 5.0));
    QCOMPARE(*engine.limits.x_left_limit, -35.0);
    QCOMPARE(*engine.limits.x_right_limit, -12.0);
    // The corners of the file's grid keep their names and only change the sign of x, so after
    // mirroring the "left" corner at -10 lies to the right of the "right" one at -30.
    QCOMPARE(engine.slopew_grid->ul.x, -10.0);
    QCOMPARE(engine.slopew_grid->lr.x, -30.0);
    QCOMPARE(engine.slopew_grid->r_ur.x, -35.0);
    QCOMPARE(engine.slopew_grid->r_lr.y, 5.0);
    // What carries no x stays.
    QCOMPARE(engine.yc_range, pass.yc_range);
    QCOMPARE(*engine.auto_y_bounds, *pass.auto_y_bounds);
    QCOMPARE(engine.depth_levels, pass.depth_levels);
    QCOMPARE(engine.limits.min_area, 3.0);
    QCOMPARE(engine.lowest_n, 20);

    // Mirrored twice is the pass again; one limit alone goes to the other side.
    const GridSearchParams back = r.runs.mirrorGridParamsIfReversed(engine);
    QCOMPARE(back.xc_range, pass.xc_range);
    QCOMPARE(back.grid_polygon, pass.grid_polygon);
    QCOMPARE(*back.auto_x_bounds, *pass.auto_x_bounds);
    QCOMPARE(*back.limits.x_left_limit, 12.0);
    QCOMPARE(*back.limits.x_right_limit, 35.0);
    QCOMPARE(back.slopew_grid->r_ll.x, 5.0);
    // A left limit alone must become a right limit alone. The side that was open has to stay
    // unset, as a value there would narrow the search.
    GridSearchParams leftOnly;
    leftOnly.limits.x_left_limit = 12.0;
    const GridSearchParams rightOnly = r.runs.mirrorGridParamsIfReversed(leftOnly);
    QVERIFY(!rightOnly.limits.x_left_limit);
    QCOMPARE(*rightOnly.limits.x_right_limit, -12.0);
    QCOMPARE(r.runs.mirrorXIfReversed(7.5), -7.5);

    // Left to right: untouched.
    homogeneousSlope(r.state(), false);
    // Redrawing the same state left to right turns the mirroring off, so the direction is taken
    // from the current state and not remembered from the calls above.
    QVERIFY(!r.runs.isDirectionReversed());
    const GridSearchParams same = r.runs.mirrorGridParamsIfReversed(pass);
    QCOMPARE(same.xc_range, pass.xc_range);
    QCOMPARE(same.grid_polygon, pass.grid_polygon);
    QCOMPARE(*same.limits.x_left_limit, 12.0);
    QCOMPARE(same.slopew_grid->ul.x, 10.0);
    QCOMPARE(r.runs.mirrorXIfReversed(7.5), 7.5);
}

void TestSearchHook::entryExitSettingsMirrored() {
    Runs r;
    homogeneousSlope(r.state(), true);
    QVERIFY(r.runs.isDirectionReversed());

    EntryExitSearchParams settings;
    settings.entry_range = {0.0, 35.0};
    settings.exit_range = {65.0, 100.0};
    settings.entry_segment = slope_stability::RangeSegment{0.0, 20.0, 35.0, 18.0};
    settings.exit_segment = slope_stability::RangeSegment{65.0, 10.0, 100.0, 9.0};
    settings.entry_increments = 3;
    settings.exit_increments = 7;
    settings.radius_increments = 5;
    settings.min_depth = 0.1;
    settings.max_depth = 20.0;

    // Entry and exit trade places as well as sign. The exit range of 65 to 100 becomes the
    // engine's entry range of -100 to -65, and its 7 increments go with it; the entry range of 0
    // to 35 becomes the exit range of -35 to 0 with 3 increments.
    const EntryExitSearchParams engine = r.runs.mirrorEntryExitParamsIfReversed(settings);
    QCOMPARE(engine.entry_range, XY(-100.0, -65.0));
    QCOMPARE(engine.exit_range, XY(-35.0, 0.0));
    // The ends of a segment are negated but not swapped, so x1 is now greater than x2, unlike in
    // the ranges. Each y stays with its own end: 10 at -65 and 9 at -100.
    QCOMPARE(engine.entry_segment->x1, -65.0);
    QCOMPARE(engine.entry_segment->y1, 10.0);
    QCOMPARE(engine.entry_segment->x2, -100.0);
    QCOMPARE(engine.entry_segment->y2, 9.0);
    QCOMPARE(engine.exit_segment->x1, 0.0);
    QCOMPARE(engine.exit_segment->y1, 20.0);
    QCOMPARE(engine.exit_segment->x2, -35.0);
    QCOMPARE(engine.entry_increments, 7);
    QCOMPARE(engine.exit_increments, 3);
    QCOMPARE(engine.radius_increments, 5);
    QCOMPARE(engine.max_depth, 20.0);

    const EntryExitSearchParams back = r.runs.mirrorEntryExitParamsIfReversed(engine);
    QCOMPARE(back.entry_range, settings.entry_range);
    QCOMPARE(back.exit_range, settings.exit_range);
    QCOMPARE(back.entry_segment->x2, 35.0);
    QCOMPARE(back.exit_segment->x1, 65.0);
    QCOMPARE(back.entry_increments, 3);
    QCOMPARE(back.exit_increments, 7);

    // Without both segments the x ranges alone trade places.
    EntryExitSearchParams rangesOnly = settings;
    // With one segment missing, the remaining one is not moved to the other side and the
    // increments are not exchanged: the entry keeps its 3, although the entry range is now the
    // mirrored exit range.
    rangesOnly.exit_segment.reset();
    const EntryExitSearchParams ranges = r.runs.mirrorEntryExitParamsIfReversed(rangesOnly);
    QCOMPARE(ranges.entry_range, XY(-100.0, -65.0));
    QCOMPARE(ranges.entry_segment->x1, 0.0);
    QVERIFY(!ranges.exit_segment);
    QCOMPARE(ranges.entry_increments, 3);

    homogeneousSlope(r.state(), false);
    const EntryExitSearchParams same = r.runs.mirrorEntryExitParamsIfReversed(settings);
    QCOMPARE(same.entry_range, settings.entry_range);
    QCOMPARE(same.entry_segment->x1, 0.0);
    QCOMPARE(same.entry_increments, 3);
}

// No window or widget is made here, so a core application without a GUI is enough and the test
// runs without a display.
QTEST_GUILESS_MAIN(TestSearchHook)
#include "tst_searchhook.moc"
