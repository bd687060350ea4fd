// Which way the ground faces, who decides the analysis direction, the direction texts and labels,
// the note for a surface set against the slope, and a change of the direction setting.
#include "InputTestSupport.h"

#include "runs/SlopeFacingOf.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

using namespace inputtest;
using tarvelo::SearchSettings;
using tarvelo::SlipSurfaceSettings;

namespace {

// One region whose top runs through the given (x, y) corners left to right, with a base at y 0.
void groundOf(tarvelo::ProjectState &state, const std::vector<std::pair<double, double>> &top) {
    // Base corners 1 and 2 come first, then the top from right to left, so the ids go once round
    // the outline without crossing. For {0, 10}, {40, 10.05} the corners are 1 (0, 0), 2 (40, 0),
    // 3 (40, 10.05) and 4 (0, 10). top must not be empty, since front() and back() are read
    // unchecked.
    state.points.clear();
    state.points.push_back({1, top.front().first, 0.0});
    state.points.push_back({2, top.back().first, 0.0});
    std::vector<int> ids = {1, 2};
    int id = 3;
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        state.points.push_back({id, it->first, it->second});
        ids.push_back(id++);
    }
    state.regions = {region(1, ids, 18.0, 10.0, 30.0)};
    state.regionMaterialIds = {tarvelo::kCustomMaterial};
}

// The values go through the int columns of the test table. They aren't the facing codes that
// slopeFacing() gives, which are 0 for flat, 1 for right, 2 for left and 3 for both ways.
enum Section { FacesRight, FacesLeft, Flat, BothWays };

void sectionOf(tarvelo::ProjectState &state, int section) {
    switch (section) {
    case FacesRight:
        homogeneousSlope(state, false);
        break;
    case FacesLeft:
        homogeneousSlope(state, true);
        break;
    case Flat:
        groundOf(state, {{0, 10}, {40, 10.05}});
        break;
    default:
        groundOf(state, {{0, 16}, {10, 16}, {20, 20}, {30, 20}, {40, 10}, {50, 10}});
        break;
    }
}

// Closes the next modal box, keeping its title, text and object name.
struct BoxCatcher {
    QString title, text, objectName;
    bool seen = false;
    // Must be called before the call that opens the box, which doesn't return until the box
    // closes: the timer fires inside the box's own event loop. The timer holds a pointer to the
    // catcher, so the catcher must live until it has fired. If no box is up by then, seen stays
    // false.
    void arm() {
        QTimer::singleShot(0, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen = true;
                title = box->windowTitle();
                text = box->text();
                objectName = box->objectName();
                box->accept();
            }
        });
    }
};

} // namespace

class TestDirection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void facing_data();
    void facing();
    void facingFollowsEveryEditOfTheSection();
    void facingInOnePassIsTheScanOfEveryEdge();
    void facingThroughEditsOfSurveyGroundIsThePlainScan();
    void decision_data();
    void decision();
    void againstSlopeNote();
    void labelsTakeTheTexts();
    void directionChangeVoidsRedrawsAndRecordsAStep();
    void sayAgainstSlopeWarnsOnlyWhenSetAgainst();
};

void TestDirection::facing_data() {
    QTest::addColumn<QList<double>>("top"); // x, y pairs left to right
    QTest::addColumn<int>("facing");
    QTest::addColumn<double>("fallRight");
    QTest::addColumn<double>("fallLeft");
    // The facing is 0 but the fall is still reported: the ground rises to the right, so it falls
    // 0.09 m to the left.
    QTest::newRow("rises 0.09 m and nowhere falls: flat") << QList<double>{0, 10, 40, 10.09} << 0 << 0.0 << 0.09;
    // Beside a 10 m fall to the right, 20 - 16 = 4 m to the left is enough to face both ways; the
    // 20 - 16.1 = 3.9 m of the next row isn't.
    QTest::newRow("10 m right and 4 m left: both ways")
        << QList<double>{0, 16, 10, 16, 20, 20, 30, 20, 40, 10, 50, 10} << 3 << 10.0 << 4.0;
    QTest::newRow("10 m right and 3.9 m left: right")
        << QList<double>{0, 16.1, 10, 16.1, 20, 20, 30, 20, 40, 10, 50, 10} << 1 << 10.0 << 3.9;
    QTest::newRow("5 m to the left") << QList<double>{0, 10, 20, 10, 30, 15, 50, 15} << 2 << 0.0 << 5.0;
    // The wall's foot is where the sample beside it lands; its top is where the sample on it does.
    QTest::newRow("vertical wall") << QList<double>{0, 15, 10, 15, 10, 5, 20, 5} << 1 << 10.0 << 0.0;
}

void TestDirection::facing() {
    QFETCH(QList<double>, top);
    Runs r;
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i + 1 < top.size(); i += 2)
        corners.emplace_back(top[i], top[i + 1]);
    groundOf(r.state(), corners);
    const tarvelo::AnalysisRuns::SlopeFacing facing = r.runs.slopeFacing();
    QTEST(facing.facing, "facing");
    QFETCH(double, fallRight);
    QFETCH(double, fallLeft);
    // The falls are differences of heights such as 20 - 16.1, which doubles don't hold exactly, so
    // they are compared within a tolerance.
    QVERIFY2(std::fabs(facing.fallRight - fallRight) < 1e-6, qPrintable(QString::number(facing.fallRight)));
    QVERIFY2(std::fabs(facing.fallLeft - fallLeft) < 1e-6, qPrintable(QString::number(facing.fallLeft)));
}

void TestDirection::facingFollowsEveryEditOfTheSection() {
    Runs r;
    homogeneousSlope(r.state(), false);
    QCOMPARE(r.runs.slopeFacing().facing, 1);
    // No edit comes before this second call, so it may be answered from what the first one kept;
    // the answer must not change.
    QCOMPARE(r.runs.slopeFacing().facing, 1);
    // Moving the crest corner down to the toe's level leaves a ground too flat to face a way.
    r.state().points[4].y = 10.05;
    r.state().points[5].y = 10.05;
    QCOMPARE(r.runs.slopeFacing().facing, 0);
    homogeneousSlope(r.state(), true);
    QCOMPARE(r.runs.slopeFacing().facing, 2);
    // Excluding the only region: nothing left to face a way.
    r.state().regionMaterialIds = {tarvelo::kNoSoil};
    QCOMPARE(r.runs.slopeFacing().facing, 0);
    QCOMPARE(r.runs.slopeFacing().fallLeft, 0.0);
    // Without a material entry the region takes part again.
    r.state().regionMaterialIds.clear();
    QCOMPARE(r.runs.slopeFacing().facing, 2);
    // Renumbering a corner out of the region's list drops the polygon below three corners.
    const std::vector<int> outline = r.state().regions[0].point_ids;
    r.state().regions[0].point_ids = {1, 2, 77, 78, 79, 80};
    QCOMPARE(r.runs.slopeFacing().facing, 0);
    r.state().regions[0].point_ids = outline;
    QCOMPARE(r.runs.slopeFacing().facing, 2);
    // A corner moved away and back, a coordinate that is no number, and a point renumbered into the outline's
    // place: each answer is the one a window that never saw the earlier records gives.
    const auto sameAsFresh = [&r] {
        // A fresh window with a copy of the records has nothing kept and can answer from the
        // records alone. The comparison is exact, and since NaN equals nothing, a fall that came
        // out as NaN would fail it too.
        Runs fresh;
        fresh.state() = r.state();
        const tarvelo::AnalysisRuns::SlopeFacing a = r.runs.slopeFacing(), b = fresh.runs.slopeFacing();
        return a.facing == b.facing && a.fallLeft == b.fallLeft && a.fallRight == b.fallRight;
    };
    const double crest = r.state().points[4].y;
    r.state().points[4].y = crest + 3.0;
    QVERIFY(sameAsFresh());
    r.state().points[4].y = crest;
    QVERIFY(sameAsFresh());
    r.state().points[4].y = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(sameAsFresh());
    // Asked again with the NaN in place: a NaN is unequal to itself, so comparing kept coordinates
    // by value reports a change here although there was no edit.
    QVERIFY(sameAsFresh());
    r.state().points[4].y = crest;
    QVERIFY(sameAsFresh());
    const int id = r.state().points[4].id;
    r.state().points[4].id = 999;
    QVERIFY(sameAsFresh());
    r.state().points[4].id = id;
    QVERIFY(sameAsFresh());
    QCOMPARE(r.runs.slopeFacing().facing, 2);
}

// The one-pass facing against the scan of every edge at every sample, bit for bit: survey ground, layers with
// vertical walls and an overhang, loose random polygons on a coarse grid (equal heights, vertical edges, shared x),
// and heights of 0 and -0 side by side (the first edge of equal heights gives the number).
void TestDirection::facingInOnePassIsTheScanOfEveryEdge() {
    using Polygons = std::vector<std::vector<std::pair<double, double>>>;
    // A fixed seed gives the same sections at each run of one build, so a mismatch can be met
    // again under its section name.
    std::mt19937 rng(75);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<QString, Polygons>> sections;
    for (const int count : {40, 800}) {
        std::vector<std::pair<double, double>> survey = {{0, 0}, {60, 0}};
        for (int i = 0; i < count; ++i) {
            // The top runs from x = 60 down to 0, on from the base corner at (60, 0), with x and
            // height rounded to three decimals. With 40 points the second comes from 60000 - 60000
            // / 39 = 58461.5, so x = 58.462.
            const double x = std::round(60000.0 - 60000.0 * i / (count - 1)) / 1000.0;
            // 20 m up to x = 20, 10 m from x = 40 and a straight slope between, so 15 m at x = 30.
            // The next line adds up to 5 cm of scatter either way.
            const double line = x <= 20.0 ? 20.0 : x >= 40.0 ? 10.0 : 20.0 - (x - 20.0) / 2.0;
            survey.emplace_back(x, std::round((line + 0.1 * unit(rng) - 0.05) * 1000.0) / 1000.0);
        }
        sections.emplace_back(QStringLiteral("survey %1").arg(count), Polygons{survey});
    }
    sections.emplace_back(QStringLiteral("layers, walls and an overhang"),
                          Polygons{{{0, 0}, {30, 0}, {30, 10}, {0, 10}},
                                   {{0, 10}, {30, 10}, {30, 20}, {0, 20}},
                                   {{20, 20}, {40, 20}, {40, 25}, {10, 25}},
                                   {{50, 0}, {80, 0}, {80, 6}, {50, 12}},
                                   {{30, 0}, {50, 0}, {50, 4}, {30, 4}}});
    // Over x 0 to 10 two polygons have an edge at height 0, one of them written as -0.0. The two
    // compare equal, so which one a scan keeps shows only in the sign bit, which bits() below
    // brings out.
    sections.emplace_back(QStringLiteral("signed zeros"), Polygons{{{0, -10}, {10, -10}, {10, -0.0}, {0, -0.0}},
                                                                   {{0, 0.0}, {10, 0.0}, {5, -3}},
                                                                   {{10, 0.0}, {20, 0.0}, {20, -10}, {10, -10}}});
    for (int k = 0; k < 300; ++k) {
        // One to four polygons of three to eight corners. x takes one of nine values, 0 to 20 in
        // steps of 2.5, and about a third of the heights are exactly 10. The corners aren't
        // sorted, so an outline may cross itself.
        Polygons polygons(1 + rng() % 4);
        for (auto &polygon : polygons) {
            const int corners = 3 + int(rng() % 6);
            for (int c = 0; c < corners; ++c)
                polygon.emplace_back(std::round(8.0 * unit(rng)) * 2.5, rng() % 3 == 0 ? 10.0 : 20.0 * unit(rng));
        }
        sections.emplace_back(QStringLiteral("random %1").arg(k), polygons);
    }
    // Copies the double's bytes, so 0 and -0 differ and a NaN matches one with the same bits; ==
    // would give neither.
    const auto bits = [](double v) {
        quint64 u = 0;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    int faced = 0;
    for (const auto &[name, polygons] : sections) {
        const tarvelo::AnalysisRuns::SlopeFacing fast = tarvelo::slopeFacingOf(polygons);
        const tarvelo::AnalysisRuns::SlopeFacing plain = tarvelo::slopeFacingOfPlain(polygons);
        QVERIFY2(fast.facing == plain.facing && bits(fast.fallRight) == bits(plain.fallRight) &&
                     bits(fast.fallLeft) == bits(plain.fallLeft),
                 qPrintable(QStringLiteral("%1: %2 %3 %4 against %5 %6 %7")
                                .arg(name)
                                .arg(fast.facing)
                                .arg(fast.fallRight)
                                .arg(fast.fallLeft)
                                .arg(plain.facing)
                                .arg(plain.fallRight)
                                .arg(plain.fallLeft)));
        faced += fast.facing != 0 ? 1 : 0;
    }
    QVERIFY(faced > 100); // the sections face ways, rather than all lying flat
}

// The window's facing, kept between edits, against the plain scan of every edge of the polygons read afresh from the
// records: surveyed ground numbered in its order and out of it, through edits of single points (a crest raised, the
// toe lowered, a point moved onto x = 0 and back), a point renumbered and a second region laid on the first.
void TestDirection::facingThroughEditsOfSurveyGroundIsThePlainScan() {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<double, double>> ground;
    for (int i = 0; i < 600; ++i) {
        const double x = std::round(60000.0 * i / 599) / 1000.0;
        const double line = x <= 20.0 ? 20.0 : x >= 40.0 ? 10.0 : 20.0 - (x - 20.0) / 2.0;
        ground.emplace_back(x, std::round((line + 0.1 * unit(rng) - 0.05) * 1000.0) / 1000.0);
    }
    // Reads the polygons anew from the records at each call, by the rules the window must follow:
    // a kNoSoil region is out, one past the end of the materials list takes part, an id with no
    // point is passed over, and fewer than three corners make no polygon. Corners follow the
    // region's ids, whatever the order of the points.
    const auto plain = [](const tarvelo::ProjectState &state) {
        std::vector<std::vector<std::pair<double, double>>> polygons;
        for (std::size_t r = 0; r < state.regions.size(); ++r) {
            if (r < state.regionMaterialIds.size() && state.regionMaterialIds[r] == tarvelo::kNoSoil)
                continue;
            std::vector<std::pair<double, double>> corners;
            for (const int id : state.regions[r].point_ids)
                for (const auto &p : state.points)
                    if (p.id == id)
                        corners.emplace_back(p.x, p.y);
            if (corners.size() >= 3)
                polygons.push_back(corners);
        }
        return tarvelo::slopeFacingOfPlain(polygons);
    };
    // Shuffling changes the order of the points, not the outline, which goes by id. Both rounds go
    // through the same edits.
    for (const bool shuffled : {false, true}) {
        Runs r;
        groundOf(r.state(), ground);
        if (shuffled) // the same points listed out of their numbers' order
            std::shuffle(r.state().points.begin(), r.state().points.end(), rng);
        const auto check = [&](const char *what) {
            // The window's answer may rest on what it kept from earlier calls, the scan's rests on
            // the records as they are now. The two must match exactly.
            const tarvelo::AnalysisRuns::SlopeFacing kept = r.runs.slopeFacing(), scan = plain(r.state());
            QVERIFY2(kept.facing == scan.facing && kept.fallRight == scan.fallRight && kept.fallLeft == scan.fallLeft,
                     what);
        };
        // Looks the point up by id at each use, because its place in the list depends on the
        // shuffle. The id must exist, as the result of the search is used unchecked.
        const auto point = [&r](int id) -> slope_stability::RegionPoint & {
            return *std::find_if(r.state().points.begin(), r.state().points.end(),
                                 [id](const slope_stability::RegionPoint &p) { return p.id == id; });
        };
        check("survey ground");
        // groundOf numbers the top from the right, so id k is ground[602 - k]. Id 300 is
        // ground[302] at x = 30.25, about halfway down the slope, and id 550 is ground[52] at x =
        // 5.209, on the 20 m level.
        point(300).y += 4.0;
        check("a crest raised");
        point(550).y -= 3.0;
        check("the toe lowered");
        // Id 400 lies at x = 20.234, so putting it on x = 0 makes the outline double back on
        // itself. The saved x is put back unchanged, so the earlier ground returns exactly.
        const double x = point(400).x;
        point(400).x = 0.0;
        check("a point moved onto x = 0");
        point(400).x = x;
        check("and back");
        point(200).id = 5000;
        check("a point renumbered out of the outline");
        point(5000).id = 200;
        // A triangle from (30, 15) to (50, 15) with its tip at 30 m, standing above the slope, so
        // the top of the section now comes from two regions. The new ids lie above those in use.
        r.state().points.push_back({6001, 30.0, 15.0});
        r.state().points.push_back({6002, 50.0, 15.0});
        r.state().points.push_back({6003, 40.0, 30.0});
        r.state().regions.push_back(region(2, {6001, 6002, 6003}, 18.0, 10.0, 30.0));
        r.state().regionMaterialIds.push_back(tarvelo::kCustomMaterial);
        check("a second region laid on the first");
    }
}

// The rule decides for a searching method with a circular surface on a one-way section. The text
// says automatic where that overrules the setting, and as set where a setting stands against a
// one-way slope. With setting and slope agreeing, or no single way to face, the text is the bare
// direction.
void TestDirection::decision_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("setReversed");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<QString>("line");

    const int grid = SearchSettings::GridSearch, specified = SearchSettings::SpecifiedCircle;
    const int circle = SlipSurfaceSettings::Circle, polyline = SlipSurfaceSettings::Polyline;
    QTest::newRow("faces left, grid, set left to right")
        << int(FacesLeft) << grid << circle << false << true << true << "Right to Left (automatic)"
        << "Analysis direction: Right to Left (automatic: the slope faces left)";
    QTest::newRow("faces left, grid, set right to left")
        << int(FacesLeft) << grid << circle << true << true << false << "Right to Left"
        << "Analysis direction: Right to Left";
    QTest::newRow("faces left, specified circle, set left to right")
        << int(FacesLeft) << specified << circle << false << false << false << "Left to Right (as set)"
        << "Analysis direction: Left to Right (as set; the slope faces left)";
    QTest::newRow("faces left, polyline, set left to right")
        << int(FacesLeft) << grid << polyline << false << false << false << "Left to Right (as set)"
        << "Analysis direction: Left to Right (as set; the slope faces left)";
    QTest::newRow("faces right, entry and exit, set right to left")
        << int(FacesRight) << int(SearchSettings::EntryExitSearch) << circle << true << false << true
        << "Left to Right (automatic)"
        << "Analysis direction: Left to Right (automatic: the slope faces right)";
    QTest::newRow("faces right, specified circle, set right to left")
        << int(FacesRight) << specified << circle << true << true << false << "Right to Left (as set)"
        << "Analysis direction: Right to Left (as set; the slope faces right)";
    QTest::newRow("faces right, specified circle, set left to right")
        << int(FacesRight) << specified << circle << false << false << false << "Left to Right"
        << "Analysis direction: Left to Right";
    // Flat ground faces no way, so the rule has nothing to go by and the setting stands.
    QTest::newRow("flat, grid, set right to left")
        << int(Flat) << grid << circle << true << true << false << "Right to Left"
        << "Analysis direction: Right to Left";
    QTest::newRow("both ways, grid, set right to left")
        << int(BothWays) << grid << circle << true << true << false << "Right to Left"
        << "Analysis direction: Right to Left";
    QTest::newRow("both ways, block, set left to right")
        << int(BothWays) << int(SearchSettings::BlockSearch) << circle << false << false << false << "Left to Right"
        << "Analysis direction: Left to Right";
}

void TestDirection::decision() {
    QFETCH(int, section);
    QFETCH(int, method);
    QFETCH(int, shape);
    QFETCH(bool, setReversed);
    Runs r;
    sectionOf(r.state(), section);
    r.state().analysis.search.method = method;
    r.state().analysis.slipSurface.shape = SlipSurfaceSettings::Shape(shape);
    r.state().analysis.reversed = setReversed;

    QTEST(r.runs.isDirectionReversed(), "reversed");
    QTEST(r.runs.directionIsAutomatic(), "automatic");
    QTEST(r.runs.directionShort(), "shortText");
    QTEST(r.runs.directionLine(), "line");
    QCOMPARE(r.runs.userDirectionReversed(), setReversed);
    QCOMPARE(r.runs.ruleDecidesDirection(), method != SearchSettings::SpecifiedCircle && shape == 0);
    // Whoever decides, a one-way section set the other way is against the slope.
    const bool oneWay = section == FacesLeft || section == FacesRight;
    // Facing left calls for reversed, so the setting is against the slope when the two differ:
    // facing left and not reversed is true != false, facing right and reversed is false != true.
    // This holds even where the rule overrules the setting.
    QCOMPARE(r.runs.setAgainstSlope(), oneWay && (section == FacesLeft) != setReversed);
    // The setting only counts where the rule does not decide.
    QCOMPARE(r.runs.directionReversedFor(!setReversed, false), !setReversed);
}

void TestDirection::againstSlopeNote() {
    Runs r;
    homogeneousSlope(r.state(), true);
    r.state().analysis.search.method = SearchSettings::SpecifiedCircle;
    // true asks for the specified circle's wording, false for that of a drawn surface. The way the
    // mass slides comes from the slope, the present setting from the records, and the advice is
    // the opposite of that setting.
    QCOMPARE(r.runs.againstSlopeNote(true),
             QStringLiteral("No factor of safety: the slope faces left, so a mass on it slides Right to Left, but "
                            "Analysis direction is Left to right, and a Specified circle keeps the direction you set. "
                            "Set Analysis direction to Right to left."));

    homogeneousSlope(r.state(), false);
    r.state().analysis.reversed = true;
    r.state().analysis.search.method = SearchSettings::GridSearch;
    r.state().analysis.slipSurface.shape = SlipSurfaceSettings::Polyline;
    QCOMPARE(r.runs.againstSlopeNote(false),
             QStringLiteral("No factor of safety: the slope faces right, so a mass on it slides Left to Right, but "
                            "Analysis direction is Right to left, and a slip surface you draw keeps the direction you "
                            "set. Set Analysis direction to Left to right."));

    r.state().analysis.reversed = false;
    QVERIFY(r.runs.againstSlopeNote(false).isEmpty());
    // A section that can slide either way has no wrong setting, so even a reversed one gives an
    // empty note.
    sectionOf(r.state(), BothWays);
    r.state().analysis.reversed = true;
    QVERIFY(r.runs.againstSlopeNote(true).isEmpty());
}

void TestDirection::labelsTakeTheTexts() {
    const QString autoTip = QStringLiteral(
        "The section's slope faces one way only, so it is analysed that way whatever Analysis direction says. The "
        "setting is kept in the file and decides where the section can slide either way.");
    const QString setTip =
        QStringLiteral("The direction set under Analysis direction (Left to right / Right to left).");

    Runs r;
    homogeneousSlope(r.state(), true);
    QLabel note, status;
    r.runs.setDirectionLabels(&note, &status);
    r.runs.refreshDirectionLine();
    QCOMPARE(note.text(), QStringLiteral("Analysis direction: Right to Left (automatic: the slope faces left)"));
    QCOMPARE(note.toolTip(), autoTip);
    QCOMPARE(status.text(), QStringLiteral("Right to Left (automatic)"));
    // The status label shows the short text, so its tip leads with the full line that the note
    // shows.
    QCOMPARE(status.toolTip(), note.text() + "\n" + autoTip);

    // The setting now agrees with the slope, so the tip names the setting as the source, though
    // the direction itself is the same as before.
    r.state().analysis.reversed = true;
    r.runs.refreshDirectionLine();
    QCOMPARE(note.text(), QStringLiteral("Analysis direction: Right to Left"));
    QCOMPARE(note.toolTip(), setTip);
    QCOMPARE(status.text(), QStringLiteral("Right to Left"));
    QCOMPARE(status.toolTip(), QStringLiteral("Analysis direction: Right to Left\n") + setTip);

    // A label that is gone is passed over.
    {
        auto *gone = new QLabel;
        r.runs.setDirectionLabels(gone, &status);
        delete gone;
    }
    r.state().analysis.reversed = false;
    r.runs.refreshDirectionLine();
    QCOMPARE(status.text(), QStringLiteral("Right to Left (automatic)"));
}

void TestDirection::directionChangeVoidsRedrawsAndRecordsAStep() {
    tarvelo::ProjectDocument document;
    RecordingRunServices services;
    tarvelo::StatusLine statusLine;
    tarvelo::AnalysisRuns runs(document, services, nullptr, &statusLine, nullptr);
    QUndoStack stack;
    document.setUndoStack(&stack);
    homogeneousSlope(document.edit(), false);
    // Taken with the slope already in the document, so the direction is the single change between
    // this baseline and the step recorded below.
    document.takeSnapshotBaseline();

    document.edit().analysis.reversed = true;
    runs.onAnalysisDirectionChanged();
    // The old results are dropped before the redraw, so the canvas isn't drawn again with results
    // of the other direction.
    QCOMPARE(services.calls, (QStringList{"invalidateCachedResults()", "updateCanvasFromInputs"}));
    QCOMPARE(statusLine.styleSheet(), QStringLiteral("color: #666;"));
    QCOMPARE(statusLine.text(), QStringLiteral("Analysis direction changed: press F5 (F.S. on the tool bar) to refresh "
                                               "the results."));
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.text(0), QStringLiteral("Change Analysis Direction"));
}

void TestDirection::sayAgainstSlopeWarnsOnlyWhenSetAgainst() {
    tarvelo::ProjectDocument document;
    RecordingRunServices services;
    tarvelo::StatusLine statusLine;
    tarvelo::AnalysisRuns runs(document, services, nullptr, &statusLine, nullptr);
    homogeneousSlope(document.edit(), true);
    document.edit().analysis.search.method = SearchSettings::SpecifiedCircle;
    // Stands for the text a run leaves; the note must be added to it on a new line, not written
    // over it.
    statusLine.setText(QStringLiteral("Case run: no factor of safety."));

    BoxCatcher catcher;
    catcher.arm();
    // The %2 in the case name must come through untouched: an arg() call on a text that already
    // held the name would take it for a place to fill.
    runs.sayAgainstSlope(QStringLiteral("Case %2"), true);
    const QString note = runs.againstSlopeNote(true);
    QVERIFY(catcher.seen);
    QCOMPARE(catcher.title, QStringLiteral("No Factor of Safety"));
    QCOMPARE(catcher.text, QStringLiteral("Case \"Case %2\":\n\n") + note);
    QCOMPARE(statusLine.text(), QStringLiteral("Case run: no factor of safety.\n") + note);
    QCOMPARE(statusLine.styleSheet(), QStringLiteral("color: #a00;"));

    // Needs a catcher of its own, as the first one's seen stays true. Without a case name the box
    // holds just the note.
    BoxCatcher unnamed;
    unnamed.arm();
    runs.sayAgainstSlope(QString(), true);
    QVERIFY(unnamed.seen);
    QCOMPARE(unnamed.text, note);

    // Set with the slope: no note, no box, the status line as it was.
    document.edit().analysis.reversed = true;
    statusLine.setText(QStringLiteral("Done."));
    BoxCatcher none;
    none.arm();
    runs.sayAgainstSlope(QStringLiteral("Case 1"), true);
    // No box ran an event loop, so the timer is still waiting. It fires here, while its catcher is
    // alive, and would also find a box opened without blocking.
    QCoreApplication::processEvents();
    QVERIFY(!none.seen);
    QCOMPARE(statusLine.text(), QStringLiteral("Done."));
}

QTEST_MAIN(TestDirection)
#include "tst_direction.moc"
