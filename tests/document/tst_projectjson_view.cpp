// The view part of the project JSON: the view-group set in four widths and its older forms, the
// shared display members carried between cases, what a text without "ui_prefs" keeps, the
// background drawing's object, and which background files are opened without asking.
#include "DocumentSamples.h"

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/ProjectJsonView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using tarvelo::ProjectState;

// Checks how the display settings and the background drawing go into project text and come back
// out of it. The helpers wrap given preferences in a project, take the written preferences out
// again, or turn a refusal into a string that can be compared. Cases that go through a
// ProjectDocument load several texts in a row, because what an earlier load left on show decides
// what a later one must keep or reset; the others read each text on its own. The slots share no
// fields. std::string is registered here for the data columns that hold JSON text.
Q_DECLARE_METATYPE(std::string)

namespace {

// Sets the whole "ui_prefs" member on the smallest sample, so the preferences hold exactly what
// the caller gives. An empty object still counts as present, which is not the same case as the
// bare sample, where the member is missing.
std::string withPrefs(const json &prefs) {
    json project = json::parse(samples::minimalProject());
    project["ui_prefs"] = prefs;
    return project.dump();
}

// Goes through the written text and not the state's fields, so two states count as equal here when
// they write the same preferences. at() throws if the member is missing, so a writer that dropped
// it cannot pass as a null.
json prefsOf(const ProjectState &state) {
    return json::parse(tarvelo::projectToJsonString(state)).at("ui_prefs");
}

// Returns the sentence of the ProjectFormatError, or "accepted" when the text was read. Exceptions
// of other types are not caught here, so they cannot be mistaken for a refusal.
QString refusalOf(const std::string &text) {
    try {
        tarvelo::projectFromJsonString(text);
    } catch (const tarvelo::ProjectFormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("accepted");
}

// Groups count from 0: bit(0) is 1 and bit(16) is 65536, the highest of the 17.
constexpr unsigned bit(int i) {
    return 1u << i;
}

} // namespace

// Qt Test runs the private slots. A slot whose name ends in _data fills a table, and the slot of
// the same name without that ending runs once for each of its rows, so the two names must be
// changed together.
class TestProjectJsonView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewGroupsFoldToOlderWidths_data();
    void viewGroupsFoldToOlderWidths();
    void olderViewGroupsUnfold_data();
    void olderViewGroupsUnfold();
    void sharedDisplayMembersAreCopied();
    void textWithoutViewPrefsKeepsTheDisplay();
    void emptyViewPrefsTakeTheirDefaults();
    void axisRangeModeOfOlderFiles_data();
    void axisRangeModeOfOlderFiles();
    void axisPositionPlacedOrReset();
    void backgroundTakenAsWrittenOrRefused_data();
    void backgroundTakenAsWrittenOrRefused();
    void backgroundFoundBesideAMovedProject();
    void backgroundFileOpenedOnlyWhenLocalAndRegular();
};

// Each row gives a set of 17 groups and the mask expected in each older width. A group that a
// width lacks is folded into a coarser one or dropped: bit 16 becomes bit 6 (64) among 16 groups
// but leaves nothing among 13 or 9, while bit 14 keeps its place (16384) among 16 and becomes bit
// 3 (8) in both narrower masks.
void TestProjectJsonView::viewGroupsFoldToOlderWidths_data() {
    QTest::addColumn<unsigned>("set");
    QTest::addColumn<std::vector<unsigned>>("folds"); // 16, 13 and 9 groups
    QTest::newRow("all") << tarvelo::kAllViewGroups << std::vector<unsigned>{65535, 8191, 511};
    QTest::newRow("group 16 only") << bit(16) << std::vector<unsigned>{64, 0, 0};
    QTest::newRow("group 14 only") << bit(14) << std::vector<unsigned>{16384, 8, 8};
    QTest::newRow("group 10 only") << bit(10) << std::vector<unsigned>{1024, 1024, 1};
    QTest::newRow("group 12 only") << bit(12) << std::vector<unsigned>{4096, 4096, 32};
    // Two groups fold independently: 512 + 64 = 576 among 16 groups, only the 512 among 13, and
    // among 9 groups bit 9 lands on bit 0, which gives 1.
    QTest::newRow("groups 9 and 16") << (bit(9) | bit(16)) << std::vector<unsigned>{576, 512, 1};
    QTest::newRow("none") << 0u << std::vector<unsigned>{0, 0, 0};
}

void TestProjectJsonView::viewGroupsFoldToOlderWidths() {
    QFETCH(unsigned, set);
    QFETCH(std::vector<unsigned>, folds);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The order must match the column: folds[0] is 16 groups, folds[1] is 13 and
    // folds[2] is 9.
    QCOMPARE((std::vector<unsigned>{tarvelo::viewGroupsSixteenMask(set), tarvelo::viewGroupsThirteenMask(set),
                                    tarvelo::viewGroupsNineMask(set)}),
             folds);
    // The project writes all four.
    ProjectState state;
    // The same row is checked a second time through the writer, so a key that was given the mask
    // of another width would show even though the fold functions are right.
    state.view.viewGroups = set;
    const json prefs = prefsOf(state);
    QCOMPARE(
        (std::vector<unsigned>{prefs.at("view_groups_17").get<unsigned>(), prefs.at("view_groups_16").get<unsigned>(),
                               prefs.at("view_groups_13").get<unsigned>(), prefs.at("view_groups").get<unsigned>()}),
        (std::vector<unsigned>{set, folds[0], folds[1], folds[2]}));
}

// The opposite direction: one older mask has to decide several of today's groups. Each row gives a
// "ui_prefs" object as text and the 17-group set it must read as; without any key, everything is
// shown.
void TestProjectJsonView::olderViewGroupsUnfold_data() {
    QTest::addColumn<std::string>("prefs");
    QTest::addColumn<unsigned>("set");
    const unsigned all = tarvelo::kAllViewGroups;
    QTest::newRow("no view-group key") << std::string("{}") << all;
    // A zero in the widest key is a real choice, not a missing value. Were it taken as missing,
    // the 511 beside it would show all the groups again.
    QTest::newRow("17 groups, none shown: the older keys are not consulted")
        << std::string(R"({"view_groups_17": 0, "view_groups": 511})") << 0u;
    // 1048575 is 2^20 - 1, so three bits above the 17 groups are set and must be dropped.
    QTest::newRow("17 groups, masked to 17 bits") << std::string(R"({"view_groups_17": 1048575})") << all;
    // 65471 is 65535 - 64, so bit 6 is off. Bit 16 has no place of its own in this width and
    // follows bit 6, so both go off.
    QTest::newRow("16 groups, water table line off: its points too")
        << std::string(R"({"view_groups_16": 65471})") << (all & ~bit(6) & ~bit(16));
    // 8183 is 8191 - 8, so bit 3 is off, and groups 13 to 15, which this width cannot name, go off
    // with it. Bit 16 follows bit 6, which is on, so it has to be added to the 13 low bits.
    QTest::newRow("13 groups, slip surface off")
        << std::string(R"({"view_groups_13": 8183})") << ((0x1fffu & ~bit(3)) | bit(16));
    QTest::newRow("9 groups, all") << std::string(R"({"view_groups": 511})") << all;
    // 479 is 511 - 32, so bit 5 is off and takes groups 11 and 12 with it, the reverse of the fold
    // that turns bit 12 into 32.
    QTest::newRow("9 groups, loads off") << std::string(R"({"view_groups": 479})")
                                         << (all & ~bit(5) & ~bit(11) & ~bit(12));
    // The 13-group key is read and the narrower 0 is ignored, so the widths are tried from the
    // widest down and not combined.
    QTest::newRow("the widest older form decides")
        << std::string(R"({"view_groups_13": 8191, "view_groups": 0})") << all;
    // -1 has all its bits set, so its low 17 bits are the full set; a negative number is neither
    // refused nor read as 0.
    QTest::newRow("a negative mask keeps its low bits") << std::string(R"({"view_groups_17": -1})") << all;
}

// Checks the function by itself first, then the whole project reader. Writing the state again
// shows that an older mask ends up under the 17-group key with the same set.
void TestProjectJsonView::olderViewGroupsUnfold() {
    QFETCH(std::string, prefs);
    QFETCH(unsigned, set);
    QCOMPARE(tarvelo::viewGroupsFromPrefs(json::parse(prefs)), set);
    // Read as a project, and written in all four widths again.
    const ProjectState state = tarvelo::projectFromJsonString(withPrefs(json::parse(prefs)));
    QCOMPARE(state.view.viewGroups, set);
    QCOMPARE(prefsOf(state).at("view_groups_17").get<unsigned>(), set);
}

void TestProjectJsonView::sharedDisplayMembersAreCopied() {
    // Both texts come from the writer, so they hold the keys a saved project has. The copy goes
    // from the first argument into the second and works on JSON, without building a state.
    const json rich = json::parse(tarvelo::projectToJsonString(samples::richState()));
    const json fresh = json::parse(tarvelo::projectToJsonString(ProjectState()));

    // Every shared member comes over; the target's slip limits and filters stay its own.
    json target = fresh;
    tarvelo::copyViewGroups(rich, target);
    const json &copied = target.at("ui_prefs");
    for (const char *key : {"view_groups_17", "view_groups", "snap_grid_size", "axis_position", "x_axis_label",
                            "contour_interval", "search_area_shown", "computation_table", "region_label_mode"})
        QCOMPARE(copied.at(key), rich.at("ui_prefs").at(key));
    // These members sit in the same "ui_prefs" object as the shared ones but belong to a single
    // case. Replacing the object as a whole would carry one case's limits into another.
    for (const char *key : {"slip_limits_enabled", "slip_limit_left", "slip_limit_right", "min_sliding_area",
                            "min_sliding_depth", "warn_exit_angle"})
        QCOMPARE(copied.at(key), fresh.at("ui_prefs").at(key));

    // A member the source lacks is taken out of the target.
    json back = rich;
    // The rich sample has a placed axis and the new project writes no "axis_position" at all.
    // Leaving the old member in place would keep the axis where it was, so absence has to be
    // copied too.
    tarvelo::copyViewGroups(fresh, back);
    QVERIFY(!back.at("ui_prefs").contains("axis_position"));
    QCOMPARE(back.at("ui_prefs").at("snap_enabled"), json(true));

    // A source without "ui_prefs", or one that is no object, changes nothing.
    json unchanged = rich;
    // Both calls work on the same target and are checked by one comparison, so a change made by
    // either shows. The second source is a list, which has no members to look up.
    tarvelo::copyViewGroups(json::parse(samples::minimalProject()), unchanged);
    tarvelo::copyViewGroups(json::array(), unchanged);
    QCOMPARE(unchanged, rich);

    // A target without "ui_prefs" gets one.
    json bare = json::object();
    tarvelo::copyViewGroups(rich, bare);
    // Counts the shared members the rich sample writes, its placed axis included. A new shared
    // member raises this number, and one that is not shared must leave it alone. The cast gives
    // both sides of QCOMPARE the same type.
    QCOMPARE(bare.at("ui_prefs").size(), std::size_t(33));
}

// Loads the rich sample first so that there is a display to keep, then a text that says nothing
// about it. The result must be neither the old preferences unchanged nor the defaults, but a
// mixture of both.
void TestProjectJsonView::textWithoutViewPrefsKeepsTheDisplay() {
    const ProjectState rich = samples::richState();
    tarvelo::ProjectDocument document;
    document.loadProjectFromJsonString(tarvelo::projectToJsonString(rich));
    document.loadProjectFromJsonString(samples::minimalProject());
    const ProjectState &state = document.state();
    // The display stays as shown, but every view group and the search area are shown again ...
    tarvelo::ViewPreferences expected = rich.view;
    // These two members do not carry over even though the rest of the display does, so the
    // expected view is the rich one with both switched back on.
    expected.viewGroups = tarvelo::kAllViewGroups;
    expected.searchAreaShown = true;
    ProjectState compare;
    compare.view = expected;
    // The axis origin lies in the project state and not in its view, so it is carried over
    // separately. The filters of the comparison state stay at a new project's values, and the slip
    // limits in the written preferences are compared with those.
    compare.axisOriginX = rich.axisOriginX;
    compare.axisOriginY = rich.axisOriginY;
    QCOMPARE(prefsOf(state), prefsOf(compare));
    // ... and the case's own search filters take their defaults.
    QVERIFY(!state.analysis.filters.limitsEnabled);
    // The literal defaults are spelled out, so a changed default shows here even where a
    // comparison with a new ProjectState would change along with it.
    QCOMPARE(state.analysis.filters.limitRight, 30.0);
    QCOMPARE(state.analysis.filters.minSlidingArea, 1.0);
    QCOMPARE(state.analysis.filters.minSlidingDepth, 0.1);
    QVERIFY(state.analysis.filters.warnExitAngle);

    // Read on its own, such a text shows a new project's display.
    QCOMPARE(prefsOf(tarvelo::projectFromJsonString(samples::minimalProject())), prefsOf(ProjectState()));
}

void TestProjectJsonView::emptyViewPrefsTakeTheirDefaults() {
    // Present but empty: every member its default, whatever was shown before.
    tarvelo::ProjectDocument document;
    document.loadProjectFromJsonString(tarvelo::projectToJsonString(samples::richState()));
    // The only difference from a text without "ui_prefs" is the empty object, yet the outcome is
    // the opposite: nothing of the rich display survives. A reader that treats empty and missing
    // alike breaks one of the two cases.
    document.loadProjectFromJsonString(withPrefs(json::object()));
    QCOMPARE(prefsOf(document.state()), prefsOf(ProjectState()));
    // The axis origin has no default position, so resetting it means that it holds no value, not
    // that it is 0.
    QVERIFY(!document.state().axisOriginX);
}

// One older mode covers both axes: 1 turns both automatic flags off and 0 turns both on. A key for
// a single axis overrides the mode for that axis alone, so mode 0 with "axis_x_auto" false gives x
// manual and y automatic. With neither, an axis is automatic.
void TestProjectJsonView::axisRangeModeOfOlderFiles_data() {
    QTest::addColumn<std::string>("prefs");
    QTest::addColumn<bool>("xAuto");
    QTest::addColumn<bool>("yAuto");
    QTest::newRow("mode 1: both manual") << std::string(R"({"axis_range_mode": 1})") << false << false;
    QTest::newRow("mode 0: both automatic") << std::string(R"({"axis_range_mode": 0})") << true << true;
    QTest::newRow("the per-axis key wins")
        << std::string(R"({"axis_range_mode": 0, "axis_x_auto": false})") << false << true;
    QTest::newRow("no mode") << std::string(R"({"axis_y_auto": false})") << true << false;
}

void TestProjectJsonView::axisRangeModeOfOlderFiles() {
    QFETCH(std::string, prefs);
    QFETCH(bool, xAuto);
    QFETCH(bool, yAuto);
    const ProjectState state = tarvelo::projectFromJsonString(withPrefs(json::parse(prefs)));
    QCOMPARE(state.view.axisXAuto, xAuto);
    QCOMPARE(state.view.axisYAuto, yAuto);
}

void TestProjectJsonView::axisPositionPlacedOrReset() {
    tarvelo::ProjectDocument document;
    document.loadProjectFromJsonString(tarvelo::projectToJsonString(samples::richState()));
    // Makes sure an axis was placed before the null is read; otherwise the reset would pass with
    // nothing to clear.
    QVERIFY(document.state().axisOriginX);
    document.loadProjectFromJsonString(withPrefs(json::parse(R"({"axis_position": null})")));
    QVERIFY(!document.state().axisOriginX && !document.state().axisOriginY);
    // The axis is now unplaced, so the 5 and 2 can only come from this text and not from the rich
    // sample.
    document.loadProjectFromJsonString(withPrefs(json::parse(R"({"axis_position": {"x": 5, "y": 2}})")));
    QCOMPARE(*document.state().axisOriginX, 5.0);
    QCOMPARE(*document.state().axisOriginY, 2.0);
    // A list of two numbers is refused and not taken as x and y. Null resets the axis, an object
    // places it, and this third form is an error with its own sentence.
    QCOMPARE(refusalOf(withPrefs(json::parse(R"({"axis_position": [5, 2]})"))),
             QStringLiteral("The axis position is not a JSON object."));
}

void TestProjectJsonView::backgroundTakenAsWrittenOrRefused_data() {
    QTest::addColumn<std::string>("background");
    QTest::addColumn<std::string>("expected"); // the object written back, or the refusal
    // The texts are turned into std::string because the value streamed into a row must have the
    // exact type of its column.
    const auto row = [](const char *name, const char *background, const std::string &expected) {
        QTest::newRow(name) << std::string(background) << expected;
    };
    // A new record's members, with those given in front.
    const auto record = [](const char *members) {
        return std::string("{") + members +
               R"("calibrated":false,"dpi":200.0,"locked":false,"method":"similarity",)"
               R"("placement":{"a11":1.0,"a12":0.0,"a21":0.0,"a22":-1.0,"tx":0.0,"ty":0.0},)"
               R"("points":[],"snap_lines":true,"visible":true,"x_direction":"right"})";
    };
    // Opacity is limited to the range 0 to 1, so 1.7 becomes 1.0. The page 2.0 has no fraction, so
    // it is accepted and written back as the integer 2.
    row("opacity over 1, a whole page written with a point", R"({"file": "d.png", "opacity": 1.7, "page": 2.0})",
        record(R"("file":"d.png","opacity":1.0,"page":2,)"));
    row("opacity below 0", R"({"file": "d.png", "opacity": -2})", record(R"("file":"d.png","opacity":0.0,"page":0,)"));
    // An unknown word falls back to the default, so "SEPARATE_SCALES" reads as "similarity" and
    // "Left" as "right". A value that is not text at all is refused instead, as the row with the
    // number 1 for a method shows.
    row("capitals are not the names", R"({"file": "d.png", "method": "SEPARATE_SCALES", "x_direction": "Left"})",
        record(R"("file":"d.png","opacity":0.5,"page":0,)"));
    // A null coordinate is kept as missing and written as null again, not turned into 0. In the
    // placement only "tx" is given, so the other five factors keep their defaults, among them -1.0
    // for a22.
    row("a missing coordinate written as null, a missing member taking its default",
        R"({"file": "d.png", "points": [{"u": 1, "v": 2, "x": null, "y": 4}], "placement": {"tx": 7}})",
        R"({"calibrated":false,"dpi":200.0,"file":"d.png","locked":false,"method":"similarity","opacity":0.5,)"
        R"("page":0,"placement":{"a11":1.0,"a12":0.0,"a21":0.0,"a22":-1.0,"tx":7.0,"ty":0.0},)"
        R"("points":[{"u":1.0,"v":2.0,"x":null,"y":4.0}],"snap_lines":true,"visible":true,"x_direction":"right"})");
    // Only true and false are switches; 1 is not converted. The sentence quotes the key and the
    // value as they stand in the text.
    row("a switch that is a number", R"({"file": "d.png", "visible": 1})",
        "The background drawing has no valid visibility setting (\"visible\": 1).");
    row("a method that is a number", R"({"file": "d.png", "method": 1})",
        "The background drawing has no valid fitting method (\"method\": 1).");
    // A number that is there is what it stands for, or the project is refused: never a page read
    // in part, a default in place of a text, or a row left out.
    row("a page with a fraction", R"({"file": "d.png", "page": 2.9})",
        "The background drawing has no valid page (\"page\": 2.9).");
    row("a page as text", R"({"file": "d.png", "page": "3"})",
        "The background drawing has no valid page (\"page\": \"3\").");
    // Null is not the same as leaving the member out: a missing "dpi" takes 200.0, while a null
    // one refuses the project.
    row("a resolution that is null", R"({"file": "d.png", "dpi": null})",
        "The background drawing has no valid resolution (\"dpi\": null).");
    row("an opacity as text", R"({"file": "d.png", "opacity": "0.5"})",
        "The background drawing has no valid opacity (\"opacity\": \"0.5\").");
    // Rows are numbered from 1 in the sentences, so the first entry of the list is reference point
    // 1.
    row("a row that is no object", R"({"file": "d.png", "points": [3]})",
        "Reference point 1 of the background drawing is not a JSON object.");
    row("a pixel row as text", R"({"file": "d.png", "points": [{"u": 1, "v": "2"}]})",
        "Reference point 1 of the background drawing has no valid pixel row (\"v\": \"2\").");
    row("a coordinate as text", R"({"file": "d.png", "points": [{"u": 1, "v": 2, "x": "3"}]})",
        "Reference point 1 of the background drawing has no valid x coordinate (\"x\": \"3\").");
    row("a placement factor as a flag", R"({"file": "d.png", "placement": {"a22": true}})",
        "The background drawing's placement has no valid factor a22 (\"a22\": true).");
    row("points that are no list", R"({"file": "d.png", "points": {"u": 1}})",
        "The background drawing's reference points are not a list.");
    // A background that is no object is not refused. The project reads as one without a drawing,
    // and the writer then leaves the member out, which the test reports as "none".
    row("no object at all: no drawing", R"("d.png")", "none");
}

void TestProjectJsonView::backgroundTakenAsWrittenOrRefused() {
    QFETCH(std::string, background);
    QFETCH(std::string, expected);
    json project = json::parse(samples::minimalProject());
    project["background"] = json::parse(background);
    QString outcome;
    try {
        // Reads and writes in one step, so the outcome is the drawing as it would be saved, or the
        // refusal that stopped the read.
        const json written = json::parse(tarvelo::projectToJsonString(tarvelo::projectFromJsonString(project.dump())));
        outcome = written.contains("background") ? QString::fromStdString(written.at("background").dump())
                                                 : QStringLiteral("none");
    } catch (const tarvelo::ProjectFormatError &error) {
        outcome = QString::fromUtf8(error.what());
    }
    // Expected objects are parsed and dumped again, which gives both sides the same key order and
    // spacing. 2 and 2.0 still differ after that, so number types are compared as well. A sentence
    // or "none" does not start with a brace and is compared as it stands.
    const bool isObject = expected.front() == '{';
    QCOMPARE(outcome, QString::fromStdString(isObject ? json::parse(expected).dump() : expected));
}

void TestProjectJsonView::backgroundFoundBesideAMovedProject() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    // Both folders get the same layout, so the stored absolute name still finds a file after the
    // move. Without that, the test could not tell which of the two names is preferred.
    for (const QString &folder : {first, second}) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/scans")));
        QFile drawing(folder + QStringLiteral("/scans/cross section.png"));
        QVERIFY(drawing.open(QIODevice::WriteOnly));
        drawing.write("png");
    }
    ProjectState state;
    state.background.file = first + QStringLiteral("/scans/cross section.png");
    // The second argument is where the project is saved; the relative name is worked out from that
    // file's folder.
    const std::string text = tarvelo::projectToJsonString(state, first + QStringLiteral("/dam.tvlp"));
    QCOMPARE(json::parse(text).at("background").at("file_relative").get<std::string>(),
             std::string("scans/cross section.png"));

    // Opened from the second folder, the drawing beside it wins over the stored absolute name.
    tarvelo::ProjectReadContext context;
    context.projectPath = second + QStringLiteral("/dam.tvlp");
    ProjectState moved = tarvelo::projectFromJsonString(text, context);
    QCOMPARE(moved.background.file, second + QStringLiteral("/scans/cross section.png"));
    QVERIFY(moved.background.fileBesideProject.isEmpty());

    // Where the relative name finds nothing, the absolute one stays and the place is remembered.
    context.projectPath = dir.filePath(QStringLiteral("elsewhere/dam.tvlp"));
    moved = tarvelo::projectFromJsonString(text, context);
    QCOMPARE(moved.background.file, state.background.file);
    QCOMPARE(moved.background.fileBesideProject, dir.filePath(QStringLiteral("elsewhere/scans/cross section.png")));

    // A project not yet saved writes no relative name and reads none.
    QVERIFY(!json::parse(tarvelo::projectToJsonString(state)).at("background").contains("file_relative"));
    // This text does hold a relative name, but without a project path there is no folder to start
    // from, so the absolute name is used.
    QCOMPARE(tarvelo::projectFromJsonString(text).background.file, state.background.file);
}

void TestProjectJsonView::backgroundFileOpenedOnlyWhenLocalAndRegular() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("dam.tvlp"));
    QFile small(dir.filePath(QStringLiteral("small.png")));
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write("png");
    small.close();
    // Sparse: the size counts, not the blocks written.
    QFile large(dir.filePath(QStringLiteral("large.pdf")));
    QVERIFY(large.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused.
    QVERIFY(large.resize(tarvelo::kMaxBackgroundFileBytes + 1));
    large.close();
    // A folder with an image's ending shows that the kind of entry is checked and not just its
    // name.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    // A link in the project's own folder that leads to a device: what it points to must be judged.
    // Where no link can be made, its row is left out further down.
    const bool linked = QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.png")));

    struct Case {
        QString file;
        QString projectPath;
        QString opened;  // the path to open, or empty
        QString refusal; // a part of the sentence, or empty
    };
    // The temporary folder may itself be reached through a link, so the expected path is resolved
    // too. It has to be taken after the file is written, because Qt gives an empty canonical path
    // for a file that does not exist.
    const QString canonicalSmall = QFileInfo(small.fileName()).canonicalFilePath();
    // Without a file there is neither a path nor a refusal. A relative name starts from the
    // project's folder and is refused when there is no project path, while an absolute one needs
    // none. The folder "sub" is never made, so "sub/../small.png" must be shortened as text before
    // the disk is asked. Names of network shares are refused with either kind of slash.
    std::vector<Case> cases = {
        {QString(), project, QString(), QString()},
        {small.fileName(), QString(), canonicalSmall, QString()},
        {QStringLiteral("small.png"), project, canonicalSmall, QString()},
        {QStringLiteral("sub/../small.png"), project, canonicalSmall, QString()},
        {QStringLiteral("small.png"), QString(), QString(), QStringLiteral("has not been saved")},
        {dir.filePath(QStringLiteral("gone.png")), project, QString(), QStringLiteral("was not found")},
        {dir.filePath(QStringLiteral("folder.png")), project, QString(), QStringLiteral("not a regular file")},
        {large.fileName(), project, QString(), QStringLiteral("larger than 256 MB")},
        {QStringLiteral("//server/share/d.png"), project, QString(), QStringLiteral("network path")},
        {QStringLiteral("\\\\server\\share\\d.png"), project, QString(), QStringLiteral("network path")},
        {QStringLiteral("NUL.png"), project, QString(), QString()}, // on Windows a device; here missing
    };
    if (QFileInfo::exists(QStringLiteral("/dev/null")))
        cases.push_back({QStringLiteral("/dev/null"), project, QString(), QStringLiteral("not a regular file")});
    if (linked)
        cases.push_back({QStringLiteral("zero.png"), project, QString(), QStringLiteral("not a regular file")});
    for (const Case &c : cases) {
        tarvelo::BackgroundImageState state;
        state.file = c.file;
        const tarvelo::BackgroundFileCheck check = tarvelo::backgroundFileToOpen(state, c.projectPath);
        QCOMPARE(check.path, c.opened);
        // The reason depends on the platform, so this row asks only for no path and some reason.
        // It has to leave the loop here, since its empty refusal text would otherwise mean that no
        // refusal is expected.
        if (c.file == QLatin1String("NUL.png")) {
            QVERIFY(check.path.isEmpty() && !check.refusal.isEmpty());
            continue;
        }
        if (c.refusal.isEmpty()) {
            QVERIFY2(check.refusal.isEmpty(), qPrintable(check.refusal));
        } else {
            QVERIFY2(check.refusal.contains(c.refusal), qPrintable(check.refusal));
            // The sentence has to quote the name as the project gives it, not the resolved path.
            QVERIFY(check.refusal.contains(c.file));
        }
    }
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestProjectJsonView)
#include "tst_projectjson_view.moc"
