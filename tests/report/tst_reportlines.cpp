// The report's plain lines of the open case: the header, the critical F.S., the tension crack,
// the pore water, the reinforcement, the labels left off the picture, and the analysis settings
// with the grid search's line shared with the run log.
#include "../runs/InputTestSupport.h"
#include "../widgets/TestSettings.h"

#include "report/ReportLines.h"

#include "widgets/BuildInfo.h"
#include "widgets/Preferences.h"

#include <QRegularExpression>
#include <QtTest>

using namespace inputtest;
using tarvelo::PorePressureMode;
using tarvelo::SearchSettings;
using Labels = std::vector<SlopeCanvas::UnplacedLabel>;
using XYList = std::vector<std::pair<double, double>>;

// QFETCH and addColumn carry values in a QVariant, so the crack table's point list has to be a
// declared metatype. The alias is needed too: written out in full, the comma inside the pair type
// would split the macro's argument. The macro must stay at global scope, outside the namespace
// below.
Q_DECLARE_METATYPE(XYList)

namespace {

// A case with only the fields these tests read. The state is left as constructed, and
// gleChoiceLine is the sentence that a finished search leaves with its case; the settings lines
// print it and change their wording when it is there.
tarvelo::AnalysisCase namedCase(const QString &name, const QString &gleChoiceLine = QString()) {
    tarvelo::AnalysisCase c;
    c.name = name;
    c.gleChoiceLine = gleChoiceLine;
    return c;
}

// The tests address the result by position: 0 is the methods, 1 the direction, 2 the unit weight
// of water, 3 the lambda tolerance, 4 the slices, and from 5 on the surface, search and limit
// lines. A new line put in before any of these shifts every index used below. The defaults stand
// for a case with no .gsz settings and no background drawing.
QStringList settingsLines(Runs &r, const QStringList &gsz = {}, const QString &background = {}) {
    return tarvelo::reportSettingsLines(r.runs, gsz, background);
}

// The lines that begin with prefix.
QStringList startingWith(const QStringList &lines, const QString &prefix) {
    // Used to prove that a line is absent, so no match gives an empty list and not a failure.
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the table for
// its namesake. Each test makes its own Runs, so inputs set in one do not reach the next; what
// they do share is the preferences store, which the test that writes to it clears before and
// after.
class TestReportLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void headerLines();
    void criticalFsLineFollowsTheLabelAndTheDecimals();
    void crackLines_data();
    void crackLines();
    void poreWaterLines();
    void reinforcementLines();
    void notLabelledLine_data();
    void notLabelledLine();
    void projectConstantsLines();
    void slicesLineCountsTheTrialCircleWhenItCuts();
    void surfaceSearchAndLimitLines();
    void gridLineCutsTheCriticalSentenceWhenTheCaseNamesIt();
    void unusedPolygonInTheRunLogAndTheReport();
    void fileSettingsAndBackgroundCloseTheBlock();
    void gridSearchSettingsBody_data();
    void gridSearchSettingsBody();

private:
    // A member, so that it lasts as long as the test object and covers every slot.
    PrivateSettings settings_;
};

void TestReportLines::initTestCase() {
    // A failure in initTestCase makes Qt Test skip the other slots, so nothing runs without a
    // working settings store.
    QVERIFY(settings_.isValid());
}

// The time is handed in and not read from the clock, so the expected text can be written out. The
// hour 9 checks the padding to 09:05.
void TestReportLines::headerLines() {
    Runs r;
    const QDateTime now(QDate(2026, 3, 7), QTime(9, 5));
    // Taken from the build's own constants, so that a new version or build number does not break
    // the test.
    const QString first = QStringLiteral("Tarvelo2026 %1 (build %2)").arg(tarvelo::kVersion, tarvelo::kBuildId);
    // Drawn, never saved, no case open: three lines.
    QCOMPARE(tarvelo::reportHeaderLines(r.document, now),
             (QStringList{first, "Generated: 2026-03-07 09:05", "Project file: (not saved)"}));

    // Only the file name of the project path reaches the report, while the import source below is
    // printed with its whole path.
    r.document.setProjectPath(QStringLiteral("/home/someone/projects/dam/slope.tarvelo"));
    r.state().importSource.file = QStringLiteral("C:/work/levee.gsz");
    r.state().importSource.analysis = QStringLiteral("Rapid drawdown");
    // The second argument is the index of the open case, counted from 0: 1 makes "After" the one
    // named in the header.
    r.document.setCases({namedCase("Before"), namedCase("After")}, 1);
    QCOMPARE(tarvelo::reportHeaderLines(r.document, now),
             (QStringList{first, "Generated: 2026-03-07 09:05", "Project file: slope.tarvelo",
                          "Imported from: C:/work/levee.gsz, analysis \"Rapid drawdown\"", "Analysis case: After"}));
}

void TestReportLines::criticalFsLineFollowsTheLabelAndTheDecimals() {
    // Decimals left in the store would change the first rounding, which expects the default of
    // three.
    PrivateSettings::clear();
    SlopeCanvas canvas;
    QCOMPARE(tarvelo::criticalFsReportLine(canvas), QString());
    // Chosen so that both roundings go up: 1.23456 gives 1.235 with three decimals and 1.2346 with
    // four. Cutting digits off would give 1.234 and 1.2345 and fail.
    canvas.setCriticalFsLabel(1.23456, QStringLiteral("Morgenstern-Price"));
    QCOMPARE(tarvelo::criticalFsReportLine(canvas), QStringLiteral("Critical F.S. = 1.235 (Morgenstern-Price)"));
    // The label is not set again after this, so the line has to round the full value with the
    // decimals in force when it is asked for, not with those from when the label was made.
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), 4);
    QCOMPARE(tarvelo::criticalFsReportLine(canvas), QStringLiteral("Critical F.S. = 1.2346 (Morgenstern-Price)"));
    canvas.clearCriticalFsLabel();
    QCOMPARE(tarvelo::criticalFsReportLine(canvas), QString());
    // Puts the default decimals back for the tests that follow.
    PrivateSettings::clear();
}

// The order of the columns is the order of the << values in each row. The angle rule and the drawn
// line are independent: either can print without the other, and the water line comes only with a
// crack line that is used.
void TestReportLines::crackLines_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<XYList>("points");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("depth");
    QTest::addColumn<bool>("angleRule");
    QTest::addColumn<QStringList>("lines");
    const XYList two{{10.0, 5.0}, {12.5, 6.2}};
    QTest::newRow("line with water") << true << two << 0.5 << 0.0 << false
                                     << QStringList{"Crack line: (10.00, 5.00) (12.50, 6.20)",
                                                    "Water in the crack: 0.500 of its depth"};
    // Both are given here, 0.25 and 2 m, and only the fraction is printed.
    QTest::newRow("fraction wins over the legacy depth")
        << true << two << 0.25 << 2.0 << false
        << QStringList{"Crack line: (10.00, 5.00) (12.50, 6.20)", "Water in the crack: 0.250 of its depth"};
    // A fraction of 0 counts as not given, which lets the old depth through; with both at 0 the
    // crack is reported as dry in the next row.
    QTest::newRow("legacy depth") << true << two << 0.0 << 1.5 << false
                                  << QStringList{"Crack line: (10.00, 5.00) (12.50, 6.20)",
                                                 "Water in the crack: 1.500 m deep (legacy depth; set a fraction "
                                                 "to replace it)"};
    QTest::newRow("dry") << true << two << 0.0 << 0.0 << false
                         << QStringList{"Crack line: (10.00, 5.00) (12.50, 6.20)", "Water in the crack: none"};
    // The fraction of 0.5 is set, yet no water line follows, because a line of one point is no
    // crack to hold water.
    QTest::newRow("one point") << true << XYList{{10.0, 5.0}} << 0.5 << 0.0 << false
                               << QStringList{"Crack line: ticked, but 1 point, NOT USED (a crack line needs at "
                                              "least 2)"};
    QTest::newRow("no points") << true << XYList{} << 0.0 << 0.0 << false
                               << QStringList{"Crack line: ticked, but 0 points, NOT USED (a crack line needs at "
                                              "least 2)"};
    // Points and fraction are filled in, but the tick decides: no line at all, not even a note
    // that the crack is unused.
    QTest::newRow("unticked") << false << two << 0.5 << 0.0 << false << QStringList{};
    QTest::newRow("angle rule, line unticked")
        << false << two << 0.0 << 0.0 << true
        << QStringList{"Crack at the slip surface where its base is steeper than 62.5 deg"};
    // The angle rule comes first when both are on.
    QTest::newRow("angle rule and line") << true << two << 0.0 << 0.0 << true
                                         << QStringList{
                                                "Crack at the slip surface where its base is steeper than 62.5 deg",
                                                "Crack line: (10.00, 5.00) (12.50, 6.20)", "Water in the crack: none"};
}

void TestReportLines::crackLines() {
    QFETCH(bool, ticked);
    QFETCH(XYList, points);
    QFETCH(double, fraction);
    QFETCH(double, depth);
    QFETCH(bool, angleRule);
    QFETCH(QStringList, lines);
    Runs r;
    // A reference into the document's state, so what is set here is what reportCrackLines reads
    // through r.runs.
    tarvelo::TensionCrackInputs &crack = r.state().tensionCrack;
    crack.enabled = ticked;
    crack.line = points;
    crack.waterFraction = fraction;
    crack.waterDepth = depth;
    crack.angleEnabled = angleRule;
    // Set in every row, also where the rule is off, to show that angleEnabled alone brings in the
    // line.
    crack.angleDeg = 62.5;
    QCOMPARE(tarvelo::reportCrackLines(r.runs), lines);
}

void TestReportLines::poreWaterLines() {
    const QString uLine =
        QStringLiteral("u = ru x the total vertical stress at the slice base (soil + surcharge + ponded water)");
    Runs r;
    homogeneousSlope(r.state(), false);
    tarvelo::WaterInputs &water = r.state().water;
    // The slope as built has no pore water, and that gives no lines at all, unlike a water table
    // that is chosen but too short.
    QCOMPARE(tarvelo::reportPoreWaterLines(r.runs), QStringList());

    water.mode = PorePressureMode::WaterTable;
    // Coordinates here print in their shortest form, (0, 12.5), and not with the two fixed
    // decimals of the crack line.
    water.waterTablePoints = {{0.0, 12.5}, {20.0, 10.0}};
    r.state().settings.gammaW = 9.81;
    QCOMPARE(tarvelo::reportPoreWaterLines(r.runs),
             QStringList{"Piezometric line (gamma_w = 9.810 kN/m3, 2 points): (0, 12.5) (20, 10)"});
    // One point is still shown with its coordinates, so the reader can find it; the empty table
    // further down has only the count. Both say that the analysis runs without pore water.
    water.waterTablePoints = {{5.0, 2.0}};
    QCOMPARE(tarvelo::reportPoreWaterLines(r.runs),
             QStringList{"Water table: 1 point (5, 2), NOT USED (a water table needs at least 2 points); the analysis "
                         "has no pore water"});
    water.waterTablePoints.clear();
    QCOMPARE(tarvelo::reportPoreWaterLines(r.runs),
             QStringList{"Water table: 0 points, NOT USED (a water table needs at least 2 points); the analysis has "
                         "no pore water"});

    // ru by material, but no region uses a material of the table: the one ru only.
    water.mode = PorePressureMode::Ru;
    water.ru = 0.2;
    water.ruByLayer = true;
    // Entered as 7 and then 3, while the line lists 3 first. Material 7 has no entry in the
    // materials, so it appears by its number.
    water.ruByMaterial = {{7, 0.35}, {3, 0.1}};
    QCOMPARE(tarvelo::reportPoreWaterLines(r.runs), (QStringList{"Pore pressure ratio ru = 0.200", uLine}));

    // The region takes material 3's ru: every entry, in ascending ids, unknown ids by number.
    tarvelo::Material clay;
    clay.id = 3;
    clay.name = QStringLiteral("Clay");
    r.state().materials = {clay};
    // One region using a material of the table is enough to switch from the single ru to the list
    // by material. The single value of 0.200 then stays on as the value for every other material.
    r.state().regionMaterialIds = {3};
    QCOMPARE(tarvelo::reportPoreWaterLines(r.runs),
             (QStringList{"Pore pressure ratio ru by material at the slice base: Clay 0.100, material 7 0.350; every "
                          "other material 0.200",
                          uLine}));
}

// The four entries cover the ways a capacity is put into words: bond on a diameter, bond strip,
// pile shear and a plain capacity. Each gives one line, in the order of the list. What is not set
// here comes from the struct's defaults, such as the end points at (0.00, 0.00) and the F of S
// dependence of the nail.
void TestReportLines::reinforcementLines() {
    slope_stability::Reinforcement anchor;
    anchor.x1 = 10.0;
    anchor.y1 = 5.0;
    anchor.x2 = 2.0;
    anchor.y2 = 3.0;
    anchor.capacity_mode = slope_stability::capacity_bond;
    anchor.bond_diameter = 0.15;
    anchor.bond_stress = 100.0;
    anchor.anchor_spacing = 2.0;
    anchor.bond_length = 5.0;
    anchor.fos_dependent = false;

    // A copy of the anchor, so the 0.15 m diameter is still there; the strip's line must leave it
    // out, since only the bond stress is printed for this mode.
    slope_stability::Reinforcement strip = anchor;
    strip.capacity_mode = slope_stability::capacity_bond_strip;
    // Zero means no length was given, so the strip's line has no bond length part, while the
    // anchor prints its 5.00 m.
    strip.bond_length = 0.0;
    strip.tendon_capacity = 40.0;
    strip.fos_dependent = true;

    slope_stability::Reinforcement pile;
    pile.type = slope_stability::reinforcement_pile;
    pile.capacity_mode = slope_stability::capacity_pile_shear;
    pile.pile_shear_capacity = 120.0;
    pile.pile_spacing = 0.0; // read as 1, not divided by
    // The printed result is 120 kN / 1.00 m / 1.50 = 80.00 kN/m.
    pile.shear_reduction = 1.5;

    slope_stability::Reinforcement nail;
    nail.capacity = 50.0;
    nail.shear_capacity = 8.0;
    // A reduction factor of 0 is read as 1, and the line shows SRF 1.00.
    nail.shear_reduction = 0.0;

    Runs r;
    r.state().reinforcements = {anchor, strip, pile, nail};
    QCOMPARE(tarvelo::reportReinforcementLines(r.state()),
             (QStringList{"Anchor (10.00, 5.00) to (2.00, 3.00): bond diameter 0.150 m x 100.00 kPa, no tendon limit, "
                          "spacing 2.00 m, bond length 5.00 m; not F of S dependent",
                          "Geosynthetic (10.00, 5.00) to (2.00, 3.00): bond 100.00 kPa, tensile tendon capacity = "
                          "40.00 kN, spacing 2.00 m; F of S dependent",
                          "Pile (0.00, 0.00) to (0.00, 0.00): shear 120.00 kN per pile, spacing 1.00 m, SRF 1.50 -> "
                          "80.00 kN/m",
                          "Anchor / nail (0.00, 0.00) to (0.00, 0.00): capacity 50.00 kN/m, shear 8.00 kN, SRF 1.00; F "
                          "of S dependent"}));
}

void TestReportLines::notLabelledLine_data() {
    QTest::addColumn<QStringList>("points"); // label texts of kind "point number"
    QTest::addColumn<QStringList>("regions");
    QTest::addColumn<QString>("line");
    // Sorted, with the second 4 dropped, the numbers are 3, 4, 5, 9, 10, 14. Three or more in a
    // row become a range, 3-5, while the pair 9, 10 stays as two numbers.
    QTest::newRow("runs, pairs and a duplicate")
        << QStringList{"14", "3", "4", "5", "9", "10", "4"} << QStringList{"Clay"}
        << QStringLiteral("Not labelled (crowded): points 3-5, 9, 10, 14; regions Clay.");
    QTest::newRow("two in a row") << QStringList{"1", "2"} << QStringList{}
                                  << QStringLiteral("Not labelled (crowded): points 1, 2.");
    // The number is read from the end of the text, so "Point 3" counts as 3, and the order of the
    // labels does not matter.
    QTest::newRow("three in a row") << QStringList{"Point 3", "Point 1", "Point 2"} << QStringList{}
                                    << QStringLiteral("Not labelled (crowded): points 1-3.");
    // "7 x" has a number, but not at its end. With no point left, the points part goes and the
    // line starts at the regions. Region names are not merged: two called Sand are two labels
    // missing.
    QTest::newRow("no number at the end is ignored") << QStringList{"Point A", "7 x"} << QStringList{"Sand", "Sand"}
                                                     << QStringLiteral("Not labelled (crowded): regions Sand, Sand.");
    // When nothing is left to name, the result is an empty string and not a sentence without a
    // list.
    QTest::newRow("nothing to name") << QStringList{"Point"} << QStringList{} << QString();
}

void TestReportLines::notLabelledLine() {
    QFETCH(QStringList, points);
    QFETCH(QStringList, regions);
    QFETCH(QString, line);
    Labels labels;
    for (const QString &text : points)
        labels.push_back({QStringLiteral("point number"), text, {}});
    for (const QString &text : regions)
        labels.push_back({QStringLiteral("region name"), text, {}});
    // The text ends in 5 on purpose: if the kind were not looked at, it would show up as point 5.
    labels.push_back({QStringLiteral("load"), QStringLiteral("q = 10 kPa 5"), {}}); // other kinds count not
    QCOMPARE(tarvelo::notLabelledLine(labels), line);
}

void TestReportLines::projectConstantsLines() {
    Runs r;
    QStringList lines = settingsLines(r);
    // Stops the test before the indexing below can run past the end of the list.
    QVERIFY(lines.size() >= 5);
    QVERIFY(lines[0].startsWith(QStringLiteral("Methods: Ordinary (Fellenius), Bishop Simplified, ")));
    QCOMPARE(lines[1], QStringLiteral("Direction: left to right"));
    QCOMPARE(lines[2], QStringLiteral("Unit weight of water: 9.807 kN/m3 (project value, all cases; the default)"));
    QCOMPARE(lines[3],
             QStringLiteral("Spencer / Morgenstern-Price: lambda searched until |Fm - Ff| < 0.000010 (project "
                            "value, the default; SLOPE/W's default 0.001)"));
    // Nothing drawn: the trial circle cannot be cut, and the line has no count.
    QCOMPARE(lines[4], QStringLiteral("Slices: target 30"));

    // A small step from 9.807, but enough to change the closing words from "the default" to "the
    // default is 9.807".
    r.state().settings.gammaW = 9.81;
    // This equals SLOPE/W's own default, yet the line must call it not the default, because the
    // comparison is with this program's 0.000010.
    r.state().settings.gleLambdaTol = 0.001;
    // The mirrored slope turns the direction line round, from left to right into right to left.
    homogeneousSlope(r.state(), true);
    lines = settingsLines(r);
    QCOMPARE(lines[1], QStringLiteral("Direction: right to left"));
    QCOMPARE(lines[2],
             QStringLiteral("Unit weight of water: 9.810 kN/m3 (project value, all cases; the default is 9.807)"));
    QCOMPARE(lines[3],
             QStringLiteral("Spencer / Morgenstern-Price: lambda searched until |Fm - Ff| < 0.001000 (project "
                            "value, NOT the default 0.000010 this program was checked with against SLOPE/W)"));
}

void TestReportLines::slicesLineCountsTheTrialCircleWhenItCuts() {
    // Both directions, because the circle has to be placed in the section's own coordinates: for
    // the mirrored slope the centre moves from x = 20 to x = -20.
    for (const bool mirrored : {false, true}) {
        Runs r;
        homogeneousSlope(r.state(), mirrored);
        r.state().analysis.sliceCount = 25;
        // Through the face, in the section's own x.
        r.state().analysis.trialCircle = {true, mirrored ? -20.0 : 20.0, 35.0, 30.0};
        const QString line = settingsLines(r).at(4);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^Slices: target 25 \\(cut into (\\d+)\\)$")).match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // A lower bound and not 25, as the number of slices really cut may differ from the target.
        QVERIFY(match.captured(1).toInt() >= 20);
        // A polyline is not cut here.
        r.state().analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
        QCOMPARE(settingsLines(r).at(4), QStringLiteral("Slices: target 25"));
    }
}

// One Runs is carried through all the steps, so each step keeps what the earlier ones set. The
// order matters: optimisation is on from the start and must stay unmentioned for the specified
// circle, and Thorough from the block step is still on in the later polyline lines.
void TestReportLines::surfaceSearchAndLimitLines() {
    Runs r;
    homogeneousSlope(r.state(), false);
    tarvelo::AnalysisSettings &analysis = r.state().analysis;
    analysis.search.optimize = true;
    analysis.filters.limitsEnabled = false;
    const QString limitsOff = QStringLiteral("Min sliding depth 0.10 m    Min sliding area 1.00 m2");

    // A specified circle: its line, no optimisation, the filters line.
    analysis.search.method = SearchSettings::SpecifiedCircle;
    analysis.trialCircle = {true, 20.0, 35.0, 30.0};
    QStringList lines = settingsLines(r);
    // mid(5) takes everything to the end, so an extra line fails as well as a missing one.
    QCOMPARE(lines.mid(5), (QStringList{"Slip surface: specified circle Xc = 20.0000, Yc = 35.0000, R = 30.0000 m "
                                        "(no search)",
                                        limitsOff}));

    // The block search: Thorough named, optimisation on, the limits with the slip limits part.
    analysis.search.method = SearchSettings::BlockSearch;
    analysis.search.thorough = true;
    analysis.filters.limitsEnabled = true;
    analysis.filters.limitLeft = -5.0;
    analysis.filters.limitRight = 45.5;
    lines = settingsLines(r);
    QCOMPARE(lines.mid(5), (QStringList{"Search: Block (non-circular), Thorough",
                                        "Optimize: on (the critical circle walked into a polyline)",
                                        "Slip limits: x = -5.00 to 45.50 m    " + limitsOff}));
    QVERIFY(startingWith(lines, QStringLiteral("Moment axis")).isEmpty()); // a circle has none

    // The entry-exit search with its ranges as typed.
    analysis.search.method = SearchSettings::EntryExitSearch;
    analysis.search.entryExit.rangesSet = true;
    // Eight numbers in one row, as x, y pairs: the left range from (-10, 20) to (0.5, 20), then
    // the right range from (35, 10) to (55.25, 10).
    analysis.search.entryExit.ranges = {-10.0, 20.0, 0.5, 20.0, 35.0, 10.0, 55.25, 10.0};
    analysis.search.entryExit.leftInc = 5;
    analysis.search.entryExit.rightInc = 6;
    analysis.search.entryExit.radiusInc = 7;
    analysis.filters.limitsEnabled = false;
    lines = settingsLines(r);
    QCOMPARE(lines.at(5),
             QStringLiteral("Search: Entry and Exit, left range (-10, 20) to (0.5, 20), 5 increments; right "
                            "range (35, 10) to (55.25, 10), 6 increments; 7 radius increments"));
    QCOMPARE(lines.last(), limitsOff);

    // A polyline: its line and the moment axis, whatever the search; the block search's own line only
    // when the case's surface came from it.
    analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    analysis.slipSurface.axisX = 12.5;
    analysis.slipSurface.axisY = 31.0;
    // The block search is chosen, but no case carries its result yet, so the polyline is described
    // as given vertex by vertex.
    analysis.search.method = SearchSettings::BlockSearch;
    lines = settingsLines(r);
    QCOMPARE(lines.mid(5, 3), (QStringList{"Slip surface: polyline, given vertex by vertex (no search)",
                                           "Moment axis: (12.500000, 31.000000) (user)",
                                           "Optimize: on (the critical circle walked into a polyline)"}));
    const QString blockLine = QStringLiteral("Critical surface: the lowest Morgenstern-Price of 12 surfaces");
    // The open case's own line is the sign that the polyline came from the block search. It
    // changes the search line and is also printed itself, between the optimisation and the limits.
    r.document.setCases({namedCase("Block", blockLine)}, 0);
    // The same point as the axis in use, which turns "(user)" into "(from the file)".
    analysis.slipSurface.axisFromFile = tarvelo::XYPoint{12.5, 31.0};
    lines = settingsLines(r);
    QCOMPARE(lines.mid(5),
             (QStringList{"Search: Block (non-circular), Thorough; its critical surface is the case's "
                          "polyline",
                          "Moment axis: (12.500000, 31.000000) (from the file)",
                          "Optimize: on (the critical circle walked into a polyline)", blockLine, limitsOff}));
    // The automatic axis goes before the file's: both hold now, and the line says auto.
    analysis.slipSurface.axisAuto = true;
    QCOMPARE(settingsLines(r).at(6), QStringLiteral("Moment axis: (12.500000, 31.000000) (auto, per surface)"));
}

void TestReportLines::gridLineCutsTheCriticalSentenceWhenTheCaseNamesIt() {
    Runs r;
    homogeneousSlope(r.state(), false);
    r.state().analysis.filters.limitsEnabled = true;
    const QString body = tarvelo::gridSearchSettingsBody(r.runs);
    // The search text begins with the blank before the sentence, so that body.left(critical) ends
    // cleanly at the sentence before it. The last match is taken because the sentence closes the
    // body.
    const int critical = body.lastIndexOf(QStringLiteral(" Critical circle: "));
    // A missing sentence gives -1, and left(-1) returns the whole string, so the check further
    // down would then no longer show that anything was cut.
    QVERIFY2(critical > 0, qPrintable(body));

    QStringList lines = settingsLines(r);
    QCOMPARE(lines.size(), 6); // a grid on a circle names its limits in its own line
    const QString &grid = lines.at(5);
    QVERIFY2(grid.startsWith(QStringLiteral("Search: Grid (this program's), 10 x 10 increments and 10 radius lines: ")),
             qPrintable(grid));
    QVERIFY2(grid.contains(QStringLiteral(" Auto box; and a second search on 6 x 6 centres with ")), qPrintable(grid));
    QVERIFY(grid.endsWith(QStringLiteral("; ") + body));

    // The case's own line names the critical circle: the body loses that sentence, and the case
    // line follows once.
    const QString caseLine = QStringLiteral("Critical circle: the lowest Bishop circle, answered by Spencer");
    r.document.setCases({namedCase("Search", caseLine)}, 0);
    lines = settingsLines(r);
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines.at(5).endsWith(QStringLiteral("; ") + body.left(critical)));
    QCOMPARE(lines.at(6), caseLine);
    // filter finds the sentence anywhere in a line, so a copy left inside the grid line would be
    // counted too.
    QCOMPARE(lines.filter(caseLine).size(), 1);

    // The file's Grid and Radius, ticked.
    tarvelo::SearchSettings &search = r.state().analysis.search;
    slope_stability::GridSearchParams::SlopeWGrid grid2;
    // The three corners are printed in this order, upper left, lower left, lower right, and then
    // the increments. The four ends of the radius lines follow as upper left, upper right, lower
    // left, lower right.
    grid2.ul = {1, 30};
    grid2.ll = {1, 25};
    grid2.lr = {9.5, 25};
    grid2.x_inc = 4;
    grid2.y_inc = 3;
    grid2.r_ul = {0, 18};
    grid2.r_ur = {40, 18};
    grid2.r_ll = {0, 2};
    grid2.r_lr = {40, 2};
    grid2.r_inc = 5;
    search.slopewGrid = grid2;
    search.slopewGridEnabled = true;
    // Taken again because the body follows the search inputs, which have just changed. The case
    // from above is still open, so its critical sentence is expected to be cut here as well.
    const QString fileBody = tarvelo::gridSearchSettingsBody(r.runs);
    QVERIFY(fileBody.contains(QStringLiteral(" Critical circle: ")));
    QCOMPARE(settingsLines(r).at(5),
             QStringLiteral("Search: Grid and Radius (SLOPE/W form), grid (1, 30) (1, 25) (9.5, 25), 4 x 3 increments; "
                            "radius lines (0, 18) (40, 18) (0, 2) (40, 2), 5 increments; ") +
                 fileBody.left(fileBody.lastIndexOf(QStringLiteral(" Critical circle: "))));
}

void TestReportLines::unusedPolygonInTheRunLogAndTheReport() {
    // One and two points are both too few, and they check the wording: "1 point" but "2 points".
    for (const int points : {1, 2}) {
        Runs r;
        homogeneousSlope(r.state(), false);
        tarvelo::SearchSettings &search = r.state().analysis.search;
        search.gridPolygonEnabled = true;
        search.gridPolygonPoints = {{5.0, 30.0}, {25.0, 30.0}};
        // Cuts the list to the first point on the first pass and leaves both on the second.
        search.gridPolygonPoints.resize(std::size_t(points));
        const QString sentence = QStringLiteral(" Polygon ticked but not used: %1 point%2, fewer than 3, so the "
                                                "rectangle is searched.")
                                     .arg(points)
                                     .arg(points == 1 ? "" : "s");
        // The run log and the report must tell the same story, so the sentence is looked for in
        // both.
        const QString runLog = r.runs.gridSearchSettingsLine();
        QVERIFY2(runLog.contains(sentence), qPrintable(runLog));
        QVERIFY(!runLog.contains(QStringLiteral(" Polygon off.")));
        const QString report = settingsLines(r).at(5);
        QVERIFY2(report.contains(sentence), qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("inside the custom polygon")));
        // The points stay in the list; without the tick they are not worth a warning, and the line
        // says only that the polygon is off.
        search.gridPolygonEnabled = false;
        QVERIFY(settingsLines(r).at(5).contains(QStringLiteral(" Polygon off.")));
    }

    // Three points: the polygon is searched, and the line says so.
    Runs r;
    homogeneousSlope(r.state(), false);
    tarvelo::SearchSettings &search = r.state().analysis.search;
    search.gridPolygonEnabled = true;
    // Three is the smallest count that is searched. The expected text runs on into the second
    // search, which shows that no warning stands between them.
    search.gridPolygonPoints = {{5.0, 30.0}, {25.0, 30.0}, {15.0, 45.0}};
    const QString report = settingsLines(r).at(5);
    QVERIFY2(report.contains(QStringLiteral(" inside the custom polygon (3 vertices), which takes precedence over "
                                            "Auto-compute; and a second search")),
             qPrintable(report));
}

void TestReportLines::fileSettingsAndBackgroundCloseTheBlock() {
    Runs r;
    r.state().analysis.search.method = SearchSettings::BlockSearch;
    const QString background = QStringLiteral("Background drawing: plan.pdf, page 2");
    // The two file settings are joined with "; " into one sentence, and the background line is
    // printed as it was handed in.
    const QStringList lines =
        settingsLines(r, {QStringLiteral("30 slices"), QStringLiteral("tangent range by hand")}, background);
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{"From the .gsz file, not this program's defaults: 30 slices; tangent range by hand.",
                          background}));
    // Without file settings the whole sentence is dropped, not printed with an empty list.
    QVERIFY(startingWith(settingsLines(r), QStringLiteral("From the .gsz")).isEmpty());
}

// The body is what remains after "Search settings: Grid" and the comma or blank that follows it. A
// text without exactly that beginning comes back unchanged, also when it differs only in its
// capitals.
void TestReportLines::gridSearchSettingsBody_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("body");
    QTest::newRow("comma") << "Search settings: Grid, 11 x 11"
                           << "11 x 11";
    QTest::newRow("blank") << "Search settings: Grid 11 x 11"
                           << "11 x 11";
    QTest::newRow("other") << "Search settings: Entry"
                           << "Search settings: Entry";
    QTest::newRow("case counts") << "search settings: grid 11"
                                 << "search settings: grid 11";
    QTest::newRow("empty") << ""
                           << "";
}

void TestReportLines::gridSearchSettingsBody() {
    QFETCH(QString, line);
    QFETCH(QString, body);
    // This overload works on the text alone; the tests above use the one that takes the runs and
    // makes the line from the inputs.
    QCOMPARE(tarvelo::gridSearchSettingsBody(line), body);
}

QTEST_MAIN(TestReportLines)
#include "tst_reportlines.moc"
