// The shared settings and the analysis settings of the project JSON: every key written and read
// back byte for byte, the keys written only when set, the older grid keys and moment axes, the
// reader's refusals, and a document left as it was by a refused text.
#include "DocumentSamples.h"

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"

#include <QSignalSpy>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::json;
using tarvelo::ProjectState;

// Several tables below hand project texts to their tests as std::string, and QVariant has to know
// the type for that.
Q_DECLARE_METATYPE(std::string)

namespace {

// The minimal project with the JSON values given at the pointers put in (null_pointer: removed).
std::string patched(const std::vector<std::pair<std::string, json>> &changes) {
    // Starts from the minimal project every time, so a test holds just the changes it lists. They
    // are applied in order, and assigning through a pointer creates a member that is not there
    // yet.
    json project = json::parse(samples::minimalProject());
    for (const auto &[pointer, value] : changes) {
        const json::json_pointer at(pointer);
        // Removal is marked by a discarded value and not by null, because null is itself a value
        // that some rows put into the file.
        if (value.is_discarded())
            project[at.parent_pointer()].erase(at.back());
        else
            project[at] = value;
    }
    return project.dump();
}

// A discarded value cannot come from a valid JSON text, so it cannot be mistaken for something a
// row wants written.
const json removed = json(json::value_t::discarded);

// Reads with an empty context, so without a project path. The notes are optional and stay null for
// tests that look at the state alone.
ProjectState read(const std::string &text, tarvelo::ProjectReadNotes *notes = nullptr) {
    return tarvelo::projectFromJsonString(text, {}, notes);
}

// Other exception types pass through, so a fault reported in any way but a ProjectFormatError
// fails the test.
QString refusalOf(const std::string &text) {
    try {
        read(text);
    } catch (const tarvelo::ProjectFormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("accepted");
}

// The library walks an object in the byte order of its keys, so the expected lists must be sorted
// the same way to compare equal.
QStringList keysOf(const json &object) {
    QStringList keys;
    for (auto item = object.begin(); item != object.end(); ++item)
        keys << QString::fromStdString(item.key());
    return keys;
}

// Flattens a grid into eleven numbers so that it can be compared in one go: three corners, the two
// increments, the two angles and the angle divisions. The expected lists below follow this order.
// The counts are cast because braces do not allow an int to narrow to a double.
std::vector<double> blockRow(const slope_stability::BlockGrid &g) {
    return {g.ul_x,
            g.ul_y,
            g.ll_x,
            g.ll_y,
            g.lr_x,
            g.lr_y,
            double(g.nx),
            double(g.ny),
            g.angle1,
            g.angle2,
            double(g.n_angle_div)};
}

} // namespace

// The tests of the written form start from the rich sample, in which the optional sections are
// set; the reading tests start from the minimal project with a few members patched in. What the
// reader puts right or cannot keep is checked through ProjectReadNotes, and what it refuses
// through the sentence of the exception. Two tests and part of a third go through ProjectDocument,
// because they are about what stays from one load to the next.
class TestProjectJsonSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void richProjectComesBackByteForByte();
    void everySectionHoldsItsKeys_data();
    void everySectionHoldsItsKeys();
    void valuesTakeTheirWrittenForms_data();
    void valuesTakeTheirWrittenForms();
    void membersWrittenOnlyWhenSet_data();
    void membersWrittenOnlyWhenSet();
    void gridCountsOfOlderFiles_data();
    void gridCountsOfOlderFiles();
    void momentAxesOfOlderFiles_data();
    void momentAxesOfOlderFiles();
    void blockGridsTakeTheirDefaults();
    void thoroughIsDroppedForTheGridSearch_data();
    void thoroughIsDroppedForTheGridSearch();
    void sectionsRefreshedByEveryLoad();
    void sharedSettingsReadLeniently();
    void slicesAndToleranceAsTheirFieldsTakeThem_data();
    void slicesAndToleranceAsTheirFieldsTakeThem();
    void newerVersionOpensWithAWarning();
    void refusesWithTheReadersSentences_data();
    void refusesWithTheReadersSentences();
    void refusedTextLeavesTheDocumentAsItWas();
};

void TestProjectJsonSettings::richProjectComesBackByteForByte() {
    const ProjectState rich = samples::richState();
    // Run without a path and with one, because the project's path goes into both writing and
    // reading; the background drawing's relative file name depends on it.
    for (const QString &path : {QString(), QStringLiteral("/work/projects/dam/dam.tvlp")}) {
        const std::string text = tarvelo::projectToJsonString(rich, path);
        tarvelo::ProjectReadContext context;
        // The reader has to be given the path the text was written for, otherwise the second
        // writing would not start from the same information.
        context.projectPath = path;
        const ProjectState back = tarvelo::projectFromJsonString(text, context);
        // Comparing texts covers every member that is written without naming any of them, and
        // exactly, to the last digit.
        QCOMPARE(tarvelo::projectToJsonString(back, path), text);
        // The text ends with the closing brace, without a line break after it.
        QVERIFY(text.back() == '}');
        // Every value differs from a new project's: a key the reader passed over would be written
        // back with its default, not as it stands.
        QVERIFY(text != tarvelo::projectToJsonString(ProjectState(), path));
    }
    // Spot checks that the records, not only the text, came back.
    const ProjectState back = read(tarvelo::projectToJsonString(rich));
    QCOMPARE(back.analysis.trialCircle.xc, 12.345678901234567);
    // The eight range numbers are the left four followed by the right four, so index 7 is the last
    // number of the right range [18.0,2.0,26.0,1.75].
    QCOMPARE(back.analysis.search.entryExit.ranges[7], 1.75);
    QCOMPARE(back.analysis.search.slopewGrid->r_lr.y, -2.0);
    QVERIFY(back.settings.reportContents == rich.settings.reportContents);
    QCOMPARE(back.importSource.notes, rich.importSource.notes);
    QCOMPARE(back.view.yAxisLabel, rich.view.yAxisLabel);
    // A blank coordinate is an empty optional in the record and null in the file.
    QVERIFY(!back.background.points[1].y.has_value());
}

// The lists are complete, so a key added to the writer fails here until it is entered in its place
// in the byte order.
void TestProjectJsonSettings::everySectionHoldsItsKeys_data() {
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QStringList>("keys"); // exactly these, in the text's (byte) order
    const auto row = [](const char *pointer, const QStringList &keys) {
        QTest::newRow(pointer) << QString::fromLatin1(pointer) << keys;
    };
    row("/project_settings", {"gamma_w", "gle_lambda_tol", "water_levels"});
    row("/project_settings/water_levels", {"hwl", "lwl", "nwl"});
    row("/import", {"analysis", "file", "notes", "settings"});
    row("/trial_circle", {"n_slices", "r", "shown", "xc", "yc"});
    row("/slip_surface", {"axis_auto", "axis_file", "axis_x", "axis_y", "points", "shape"});
    row("/slip_surface/axis_file", {"x", "y"});
    row("/slip_surface/points/0", {"x", "y"});
    row("/search", {"block", "depth_auto", "depth_manual", "entry_exit", "grid_auto", "grid_manual", "grid_nx",
                    "grid_ny", "grid_polygon_enabled", "grid_polygon_points", "grid_x_inc", "grid_y_inc", "master_grid",
                    "method", "n_radii", "optimize", "slopew_grid", "slopew_grid_enabled", "thorough"});
    row("/search/block", {"axis_x", "axis_y", "left", "right"});
    row("/search/block/left",
        {"angle1", "angle2", "ll_x", "ll_y", "lr_x", "lr_y", "n_angle_div", "nx", "ny", "ul_x", "ul_y"});
    row("/search/block/right",
        {"angle1", "angle2", "ll_x", "ll_y", "lr_x", "lr_y", "n_angle_div", "nx", "ny", "ul_x", "ul_y"});
    row("/search/optimize", {"enabled", "segments"});
    row("/search/slopew_grid", {"ll", "lr", "r_inc", "r_ll", "r_lr", "r_ul", "r_ur", "ul", "x_inc", "y_inc"});
    row("/search/entry_exit", {"left", "left_inc", "radius_inc", "right", "right_inc"});
    row("/search/grid_manual", {"xc_max", "xc_min", "yc_max", "yc_min"});
    row("/search/grid_polygon_points/2", {"x", "y"});
    row("/search/depth_manual", {"max_depth_y", "min_depth_y"});
    row("/analysis_direction", {"reversed"});
    // The view groups are written four times, under the newest key and under three older forms
    // that hold fewer groups.
    row("/ui_prefs", {"axis_font_size",     "axis_position",      "axis_range_mode",
                      "axis_visible",       "axis_x_auto",        "axis_x_max",
                      "axis_x_min",         "axis_x_step",        "axis_y_auto",
                      "axis_y_max",         "axis_y_min",         "axis_y_step",
                      "computation_table",  "contour_auto_scale", "contour_bands",
                      "contour_fs_max",     "contour_fs_min",     "contour_grid_lines",
                      "contour_interval",   "contour_isolines",   "min_sliding_area",
                      "min_sliding_depth",  "region_label_mode",  "search_area_shown",
                      "show_origin_marker", "show_region_labels", "show_same_material_edges",
                      "slip_limit_left",    "slip_limit_right",   "slip_limits_enabled",
                      "snap_enabled",       "snap_grid_size",     "view_groups",
                      "view_groups_13",     "view_groups_16",     "view_groups_17",
                      "warn_exit_angle",    "x_axis_label",       "y_axis_label"});
    row("/ui_prefs/axis_position", {"x", "y"});
    row("/background", {"calibrated", "dpi", "file", "file_relative", "locked", "method", "opacity", "page",
                        "placement", "points", "snap_lines", "visible", "x_direction"});
    row("/background/placement", {"a11", "a12", "a21", "a22", "tx", "ty"});
    row("/background/points/0", {"u", "v", "x", "y"});
    // The first two materials differ in "color": the first has the key, the second does not have
    // it at all, not even as null.
    row("/materials/0", {"c", "color", "id", "name", "phi_deg", "pore_water_acts", "unit_weight"});
    row("/materials/1", {"c", "id", "name", "phi_deg", "pore_water_acts", "unit_weight"});
    row("/geometry/regions/1",
        {"c", "id", "label_offset", "material_id", "phi_deg", "point_ids", "pore_pressure_acts", "unit_weight"});
    row("/geometry/points/0", {"id", "x", "y"});
    row("/text_annotations/0", {"text", "x", "y"});
    row("/arrow_annotations/0", {"x1", "x2", "y1", "y2"});
}

void TestProjectJsonSettings::everySectionHoldsItsKeys() {
    QFETCH(QString, pointer);
    QFETCH(QStringList, keys);
    // A project path is passed here because the background section is expected to hold
    // "file_relative".
    const json written =
        json::parse(tarvelo::projectToJsonString(samples::richState(), QStringLiteral("/work/projects/dam.tvlp")));
    // at() throws when the pointer leads nowhere, so a section that was not written fails the row
    // as well.
    const json &section = written.at(json::json_pointer(pointer.toStdString()));
    QCOMPARE(keysOf(section), keys);
}

// The values are compared as text, so a row also fixes whether a number is written as 13 or as
// 13.0.
void TestProjectJsonSettings::valuesTakeTheirWrittenForms_data() {
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("value"); // compact JSON
    const auto row = [](const char *pointer, const char *value) {
        QTest::newRow(pointer) << QString::fromLatin1(pointer) << QString::fromUtf8(value);
    };
    // The centre counts are the increments plus one; the master grid is a pair of integers.
    row("/search/grid_nx", "13");
    row("/search/grid_ny", "8");
    row("/search/master_grid", "[9,4]");
    // SLOPE/W's points are pairs, the polygon's and the polyline's objects.
    row("/search/slopew_grid/ul", "[-5.0,40.0]");
    // The numbers of a coordinate keep a decimal point even when they are whole, unlike the counts
    // above.
    row("/search/grid_polygon_points/0", R"({"x":1.0,"y":30.0})");
    // A range is a flat list of four numbers; this is the second half of the record's eight.
    row("/search/entry_exit/right", "[18.0,2.0,26.0,1.75]");
    row("/slip_surface/shape", R"("polyline")");
    // The block search's axis is the slip surface's.
    row("/search/block/axis_x", "1.5");
    row("/search/block/left/nx", "3");
    // The library writes an exponent with at least two digits, so 2.5e-6 becomes 2.5e-06.
    row("/project_settings/gle_lambda_tol", "2.5e-06");
    row("/report_contents", R"({"cases":"all","sections":{"computation":true,"contour":true,"lambda_graph":false,)"
                            R"("loads":true,"picture":true,"reinforcement":true,"results":true,"settings":true,)"
                            R"("slice_forces":true,"soil":true,"water":false}})");
    // The import settings pass through as they came: the polygon's whole numbers stay 1 and 2 and
    // are not turned into 1.0 and 2.0.
    row("/import/settings", R"({"min_area":2.5,"polygon":[[1,2],[3,4]]})");
    // An empty note keeps its place in the list.
    row("/import/notes/1", R"("")");
    row("/analysis_direction/reversed", "true");
    row("/ui_prefs/axis_range_mode", "1");
    // Groups 4, 14 and 16 off: 14 still leaves 13 and 15 for bit 3 of the older forms.
    row("/ui_prefs/view_groups_17", "49135");
    // Bits 0 to 15 make 65535; without bit 4 (16) and bit 14 (16384) that leaves 49135. Bit 16 is
    // off, so the form with 17 groups has the same value.
    row("/ui_prefs/view_groups_16", "49135");
    // Bits 0 to 12 make 8191, and 8191 less 16 for group 4 is 8175. Bit 3 stays on because two of
    // the groups it stands for are still shown.
    row("/ui_prefs/view_groups_13", "8175");
    // The oldest form holds nine bits: 511 less 16 is 495.
    row("/ui_prefs/view_groups", "495");
    row("/background/points/1/y", "null");
    row("/background/method", R"("separate_scales")");
    row("/background/x_direction", R"("left")");
    // Relative to the folder /work/projects: two steps up lead to the root, and the drawing's path
    // goes down from there.
    row("/background/file_relative", R"("../../nowhere/drawings/section A.pdf")");
}

void TestProjectJsonSettings::valuesTakeTheirWrittenForms() {
    QFETCH(QString, pointer);
    QFETCH(QString, value);
    const json written =
        json::parse(tarvelo::projectToJsonString(samples::richState(), QStringLiteral("/work/projects/dam.tvlp")));
    // dump() is compared instead of the JSON values, because the library holds 13 and 13.0 to be
    // equal.
    QCOMPARE(QString::fromStdString(written.at(json::json_pointer(pointer.toStdString())).dump()), value);
}

void TestProjectJsonSettings::membersWrittenOnlyWhenSet_data() {
    QTest::addColumn<ProjectState>("state");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The block grids, the optimisation and the report contents are written even with their
    // defaults; the sections in the second list appear only once something in them is set.
    QTest::newRow("new project") << ProjectState()
                                 << QStringList{"/search/block", "/search/optimize", "/slip_surface/points",
                                                "/report_contents", "/ui_prefs/view_groups"}
                                 << QStringList{"/import",
                                                "/background",
                                                "/search/entry_exit",
                                                "/search/grid_manual",
                                                "/search/grid_polygon_points",
                                                "/search/depth_manual",
                                                "/search/slopew_grid",
                                                "/search/slopew_grid_enabled",
                                                "/slip_surface/axis_file",
                                                "/project_settings/water_levels",
                                                "/ui_prefs/axis_position"};

    // Ranges never set are not written, even for the entry-exit search.
    ProjectState entryExit;
    entryExit.analysis.search.method = tarvelo::SearchSettings::EntryExitSearch;
    // The increment differs from the default, but without ranges the section stays out, and the 9
    // with it.
    entryExit.analysis.search.entryExit.leftInc = 9;
    QTest::newRow("entry-exit search, ranges not set")
        << entryExit << QStringList{} << QStringList{"/search/entry_exit"};

    // A manual grid or depth range is written whatever the method.
    ProjectState manual;
    // The block search is chosen here, yet switching off the two automatic settings is what brings
    // the manual sections into the file.
    manual.analysis.search.method = tarvelo::SearchSettings::BlockSearch;
    manual.analysis.search.gridAuto = false;
    manual.analysis.search.depthAuto = false;
    QTest::newRow("block search, manual grid and depth")
        << manual << QStringList{"/search/grid_manual", "/search/depth_manual"} << QStringList{};

    ProjectState imported;
    imported.importSource.file = QStringLiteral("slope.gsz");
    // An empty settings object counts as no settings, so its key is left out while the file,
    // analysis and notes are still written.
    imported.importSource.settings = "{}";
    QTest::newRow("imported without settings")
        << imported << QStringList{"/import/file", "/import/analysis", "/import/notes"}
        << QStringList{"/import/settings"};

    ProjectState oneManualAxis;
    // With the other axis still automatic, this state is there for the range mode check in the
    // test below, which expects 0.
    oneManualAxis.view.axisXAuto = false;
    QTest::newRow("one axis manual") << oneManualAxis << QStringList{} << QStringList{};
}

// Besides looking for the listed keys, the test writes, reads and writes each state again, so a
// section that was left out must also be read back as not set.
void TestProjectJsonSettings::membersWrittenOnlyWhenSet() {
    QFETCH(ProjectState, state);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const std::string text = tarvelo::projectToJsonString(state);
    const json written = json::parse(text);
    for (const QString &pointer : present)
        QVERIFY2(written.contains(json::json_pointer(pointer.toStdString())), qPrintable(pointer));
    for (const QString &pointer : absent)
        QVERIFY2(!written.contains(json::json_pointer(pointer.toStdString())), qPrintable(pointer));
    // The range mode is 1 only when both axes are manual.
    QCOMPARE(written.at("ui_prefs").at("axis_range_mode").get<int>(),
             !state.view.axisXAuto && !state.view.axisYAuto ? 1 : 0);
    // None of the states has notes, yet an import section holds the list, empty.
    if (written.contains("import"))
        QCOMPARE(written.at("import").at("notes"), json::array());
    // Text is compared with text, so a value that was never written, like the increment of the
    // unset ranges, does not count as lost.
    QCOMPARE(tarvelo::projectToJsonString(read(text)), text);
}

// A count of grid lines is one more than its increments. The four expected numbers show which of
// the two was used and what the master grid gets when the file has none of its own.
void TestProjectJsonSettings::gridCountsOfOlderFiles_data() {
    QTest::addColumn<std::string>("search");        // members besides "method"
    QTest::addColumn<std::vector<int>>("expected"); // x increments, y increments, master nx, master ny
    QTest::addColumn<QString>("notes");
    // 10 increments go with 11 lines and 4 with 5, so there is nothing to note. The master grid
    // takes the line counts, 11 and 5.
    QTest::newRow("increments and counts agree")
        << std::string(R"({"grid_x_inc": 10, "grid_nx": 11, "grid_y_inc": 4, "grid_ny": 5})")
        << std::vector<int>{10, 4, 11, 5} << QString();
    // Both directions disagree, and each gets its own sentence. Every sentence starts with a
    // space, so the two join without a separator.
    QTest::newRow("counts disagree: the increments win")
        << std::string(R"({"grid_x_inc": 10, "grid_nx": 12, "grid_y_inc": 4, "grid_ny": 3})")
        << std::vector<int>{10, 4, 11, 5}
        << QStringLiteral(" grid_x_inc = 10 and grid_nx = 12 disagree; grid_x_inc is used."
                          " grid_y_inc = 4 and grid_ny = 3 disagree; grid_y_inc is used.");
    // Increments come from the counts less one: 7 gives 6 and 5 gives 4.
    QTest::newRow("counts only") << std::string(R"({"grid_nx": 7, "grid_ny": 5})") << std::vector<int>{6, 4, 7, 5}
                                 << QString();
    // Without any grid key the increments default to 10, but the master grid to 6 by 6 and not to
    // 11 by 11.
    QTest::newRow("neither") << std::string("{}") << std::vector<int>{10, 10, 6, 6} << QString();
    // With 4 increments in x the master grid gets 5 lines, and its y count follows x because the
    // file says nothing about y; the y increments themselves stay at the default of 10.
    QTest::newRow("x increments only") << std::string(R"({"grid_x_inc": 4})") << std::vector<int>{4, 10, 5, 5}
                                       << QString();
    QTest::newRow("x count only") << std::string(R"({"grid_nx": 7})") << std::vector<int>{6, 10, 7, 7} << QString();
    QTest::newRow("master grid wins over the increments")
        << std::string(R"({"grid_x_inc": 4, "master_grid": [8, 3]})") << std::vector<int>{4, 10, 8, 3} << QString();
    // A list that is not a pair is passed over without a refusal, and the master grid is worked
    // out as in the row with x increments only. A pair holding text, in contrast, is refused.
    QTest::newRow("a master grid of three is an older file's")
        << std::string(R"({"grid_x_inc": 4, "master_grid": [8, 3, 1]})") << std::vector<int>{4, 10, 5, 5} << QString();
    QTest::newRow("a whole count written with a point")
        << std::string(R"({"grid_x_inc": 4.0, "grid_nx": 5.0})") << std::vector<int>{4, 10, 5, 5} << QString();
}

void TestProjectJsonSettings::gridCountsOfOlderFiles() {
    QFETCH(std::string, search);
    QFETCH(std::vector<int>, expected);
    QFETCH(QString, notes);
    json members = json::parse(search);
    // The method is the one member added for the rows, because a search without it is refused.
    members["method"] = 1;
    tarvelo::ProjectReadNotes readNotes;
    // The whole search section is replaced, so no grid key of the minimal project can mix with the
    // row's.
    const ProjectState state = read(patched({{"/search", members}}), &readNotes);
    const tarvelo::SearchSettings &s = state.analysis.search;
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE((std::vector<int>{s.gridXInc, s.gridYInc, s.masterNx, s.masterNy}), expected);
    QCOMPARE(readNotes.loadNotes, notes);
    QCOMPARE(s.radii, 8); // an older file without "n_radii"
}

// Older files may hold a moment axis in two places, the slip surface and the block search, while
// the record has one. The rows fix which is kept, when a warning is due, and where the axis that
// came from an imported file is taken from.
void TestProjectJsonSettings::momentAxesOfOlderFiles_data() {
    QTest::addColumn<std::string>("slipSurface"); // empty: no "slip_surface"
    QTest::addColumn<std::string>("block");       // empty: no "block"
    QTest::addColumn<std::vector<double>>("axis");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<std::vector<double>>("fromFile"); // empty: none
    QTest::addColumn<QString>("warning");

    // A block counts only with both its grids, so the rows that need its axis carry two empty
    // ones.
    const std::string grids = R"("left": {}, "right": {})";
    // The x values differ by 1e-10, which lies within the limit, so the axes count as the same and
    // no warning is given.
    QTest::newRow("axes within 1e-9 are one")
        << std::string(R"({"axis_x": 2, "axis_y": 3})") << "{" + grids + R"(, "axis_x": 2.0000000001, "axis_y": 3})"
        << std::vector<double>{2, 3} << false << std::vector<double>{} << QString();
    // Here x differs by 0.5. The slip surface's axis stays, and the sentence gives both axes with
    // three decimals so that the user can compare them.
    QTest::newRow("two axes: the slip surface's is kept")
        << std::string(R"({"axis_x": 2, "axis_y": 3})") << "{" + grids + R"(, "axis_x": 2.5, "axis_y": 3})"
        << std::vector<double>{2, 3} << false << std::vector<double>{}
        << QStringLiteral("This file has two moment axes: the slip surface's (2.000, 3.000) and the block search's "
                          "(2.500, 3.000). They are one field now, and the slip surface's has been kept. Check it "
                          "before running a block search.");
    // Without a slip surface section the block's axis moves into it, together with its automatic
    // setting.
    QTest::newRow("no slip surface: the block's axis and its Auto")
        << std::string() << "{" + grids + R"(, "axis_x": 4, "axis_y": 5, "axis_auto": true})"
        << std::vector<double>{4, 5} << true << std::vector<double>{} << QString();
    QTest::newRow("no slip surface: the block's axis from the file")
        << std::string() << "{" + grids + R"(, "axis_x": 4, "axis_y": 5, "axis_from_file": true})"
        << std::vector<double>{4, 5} << false << std::vector<double>{4, 5} << QString();
    // The old flag says that the axis itself came from the file, so (7, 8) becomes both the axis
    // and the file's axis.
    QTest::newRow("the slip surface's legacy file flag")
        << std::string(R"({"axis_x": 7, "axis_y": 8, "axis_from_file": true})") << std::string()
        << std::vector<double>{7, 8} << false << std::vector<double>{7, 8} << QString();
    // The two roles come apart: (7, 8) stays the axis in use while (1, 2) is remembered as the
    // file's.
    QTest::newRow("the file axis of its own wins over the flag")
        << std::string(R"({"axis_x": 7, "axis_y": 8, "axis_from_file": true, "axis_file": {"x": 1, "y": 2}})")
        << std::string() << std::vector<double>{7, 8} << false << std::vector<double>{1, 2} << QString();
    QTest::newRow("neither: the axis at the origin")
        << std::string() << std::string() << std::vector<double>{0, 0} << false << std::vector<double>{} << QString();
    // The right grid is absent, so the whole block is ignored, and its axis (4, 5) is not taken
    // either.
    QTest::newRow("a block without its right grid is no block")
        << std::string() << std::string(R"({"left": {}, "axis_x": 4, "axis_y": 5})") << std::vector<double>{0, 0}
        << false << std::vector<double>{} << QString();
}

void TestProjectJsonSettings::momentAxesOfOlderFiles() {
    QFETCH(std::string, slipSurface);
    QFETCH(std::string, block);
    QFETCH(std::vector<double>, axis);
    QFETCH(bool, automatic);
    QFETCH(std::vector<double>, fromFile);
    QFETCH(QString, warning);
    std::vector<std::pair<std::string, json>> changes;
    // A row without text for a section leaves that section of the minimal project alone.
    if (!slipSurface.empty())
        changes.push_back({"/slip_surface", json::parse(slipSurface)});
    if (!block.empty())
        changes.push_back({"/search/block", json::parse(block)});
    tarvelo::ProjectReadNotes notes;
    const ProjectState state = read(patched(changes), &notes);
    const tarvelo::SlipSurfaceSettings &slip = state.analysis.slipSurface;
    QCOMPARE((std::vector<double>{slip.axisX, slip.axisY}), axis);
    QCOMPARE(slip.axisAuto, automatic);
    // Presence is compared first, so a file axis that should not be there fails as well; the
    // values are looked at only when there is one.
    QCOMPARE(slip.axisFromFile.has_value(), !fromFile.empty());
    if (slip.axisFromFile)
        QCOMPARE((std::vector<double>{slip.axisFromFile->x, slip.axisFromFile->y}), fromFile);
    QCOMPARE(notes.axesWarning, warning);
}

void TestProjectJsonSettings::blockGridsTakeTheirDefaults() {
    // Every key of a grid object is optional.
    ProjectState state = read(patched({{"/search/block", json::parse(R"({"left": {}, "right": {"nx": 5}})")}}));
    // An empty grid object gives corners at the origin, 2 by 2 increments, and angles from 0 to 45
    // in 2 divisions.
    QCOMPARE(blockRow(state.analysis.search.blockLeft), (std::vector<double>{0, 0, 0, 0, 0, 0, 2, 2, 0, 45, 2}));
    // A key that is given changes only itself: the x increments become 5 and the other ten numbers
    // keep their defaults.
    QCOMPARE(blockRow(state.analysis.search.blockRight), (std::vector<double>{0, 0, 0, 0, 0, 0, 5, 2, 0, 45, 2}));
    // Without a block the two default squares.
    state = read(samples::minimalProject());
    // A block that is absent is not the same as one with empty grids: here the corners form real
    // squares, and the left grid's angles run from 115 to 135.
    QCOMPARE(blockRow(state.analysis.search.blockLeft),
             (std::vector<double>{5, 15, 10, 15, 10, 10, 2, 2, 115, 135, 2}));
    QCOMPARE(blockRow(state.analysis.search.blockRight), (std::vector<double>{20, 10, 25, 10, 25, 5, 2, 2, 0, 45, 2}));
}

// The setting is true in the file for all three methods, and only the grid search loses it.
void TestProjectJsonSettings::thoroughIsDroppedForTheGridSearch_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("grid search") << 0 << false << true;
    QTest::newRow("entry-exit search") << 1 << true << false;
    QTest::newRow("block search") << 2 << true << false;
}

void TestProjectJsonSettings::thoroughIsDroppedForTheGridSearch() {
    QFETCH(int, method);
    QFETCH(bool, checked);
    QFETCH(bool, dropped);
    tarvelo::ProjectReadNotes notes;
    const ProjectState state = read(patched({{"/search/method", method}, {"/search/thorough", true}}), &notes);
    QCOMPARE(state.analysis.search.method, method);
    // Setting and note are checked together: a thorough search must not be switched off without
    // the note that says so.
    QCOMPARE(state.analysis.search.thorough, checked);
    QCOMPARE(notes.thoroughDropped, dropped);
}

// Uses one document for both loads, because only an object that keeps its state can carry a value
// over from the case before.
void TestProjectJsonSettings::sectionsRefreshedByEveryLoad() {
    // Whatever the case shown before held, a text without the optional members gives their
    // defaults: the direction left to right, no ranges, no SLOPE/W grid, no optimisation, no polygon.
    tarvelo::ProjectDocument document;
    document.loadProjectFromJsonString(tarvelo::projectToJsonString(samples::richState()));
    // Makes sure the first load did set something; otherwise the checks below would pass on a
    // document that had never been filled.
    QVERIFY(document.state().analysis.reversed);
    document.loadProjectFromJsonString(samples::minimalProject());
    const tarvelo::AnalysisSettings &a = document.state().analysis;
    QVERIFY(!a.reversed);
    QVERIFY(!a.search.entryExit.rangesSet);
    QVERIFY(!a.search.slopewGrid && !a.search.slopewGridEnabled);
    QVERIFY(!a.search.optimize);
    // The number of segments falls back to 8 along with the switch, so nothing of the earlier
    // optimisation waits behind it.
    QCOMPARE(a.search.optimizeSegments, 8);
    QVERIFY(a.search.gridPolygonPoints.empty() && !a.search.gridPolygonEnabled);
    QVERIFY(a.slipSurface.points.empty() && !a.slipSurface.axisFromFile && !a.slipSurface.axisAuto);
    QVERIFY(a.trialCircle.shown);
    QVERIFY(document.state().importSource.file.isEmpty());
    QVERIFY(!document.state().settings.waterLevels);
    QCOMPARE(document.state().settings.gammaW, 9.807);
    QVERIFY(document.state().settings.reportContents == tarvelo::ReportContents());
    QVERIFY(document.state().background.file.isEmpty());
}

void TestProjectJsonSettings::sharedSettingsReadLeniently() {
    // River levels count only all three together; one that is there must be a number.
    ProjectState state =
        read(patched({{"/project_settings", json::parse(R"({"water_levels": {"hwl": 5, "nwl": 4}})")}}));
    // Two levels of three are dropped without a refusal, since a water level setting with a gap is
    // of no use.
    QVERIFY(!state.settings.waterLevels);
    // With all three present, a level given as text is refused and not counted as absent.
    QCOMPARE(refusalOf(patched(
                 {{"/project_settings", json::parse(R"({"water_levels": {"hwl": 5, "nwl": 4, "lwl": "3"}})")}})),
             QStringLiteral("The project's setting of river levels has no valid low water level (\"lwl\": \"3\")."));
    state = read(patched({{"/project_settings", json::parse(R"({"water_levels": {"hwl": 5, "nwl": 4, "lwl": 3}})")}}));
    QCOMPARE(state.settings.waterLevels->lwl, 3.0);
    // The patch replaced the whole settings object with the levels alone, so the unit weight of
    // water and the tolerance are the reader's defaults.
    QCOMPARE(state.settings.gammaW, 9.807);
    QCOMPARE(state.settings.gleLambdaTol, 1e-5);

    // An import source of another kind is passed over, and so are its parts of another kind.
    state = read(patched({{"/import", "slope.gsz"}}));
    // A text where the import object should be leaves the source empty and the project readable.
    QVERIFY(state.importSource.file.isEmpty());
    // The settings are a list and not an object, and two of the four notes are not text. These
    // parts are dropped one by one while the file and the analysis name beside them are kept.
    state = read(patched({{"/import", json::parse(R"({"file": "a.gsz", "analysis": "Dry", "settings": [1],
                                                      "notes": ["one", 2, null, "two"]})")}}));
    QCOMPARE(state.importSource.file, QStringLiteral("a.gsz"));
    QCOMPARE(state.importSource.analysis, QStringLiteral("Dry"));
    QCOMPARE(state.importSource.notes, (QStringList{"one", "two"}));
    QVERIFY(state.importSource.settings.empty());
    // What was passed over is not written either, so no empty settings key turns up in the next
    // file.
    QVERIFY(!json::parse(tarvelo::projectToJsonString(state)).at("import").contains("settings"));
}

// Values outside a field's range are moved to its nearest limit and not refused: slices to 4 and
// 200, the tolerance to 1e-6 and 0.01.
void TestProjectJsonSettings::slicesAndToleranceAsTheirFieldsTakeThem_data() {
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("value"); // JSON
    QTest::addColumn<double>("taken");
    // The analysis reads the records, the user the fields: a value no field can show would be
    // analysed unseen.
    QTest::newRow("2 slices") << "/trial_circle/n_slices"
                              << "2" << 4.0;
    QTest::newRow("500 slices") << "/trial_circle/n_slices"
                                << "500" << 200.0;
    // Lies between the limits and must come through unchanged, which shows that values are limited
    // and not replaced by a default.
    QTest::newRow("45 slices") << "/trial_circle/n_slices"
                               << "45" << 45.0;
    QTest::newRow("tolerance 0") << "/project_settings/gle_lambda_tol"
                                 << "0" << 1e-6;
    QTest::newRow("tolerance 0.5") << "/project_settings/gle_lambda_tol"
                                   << "0.5" << 0.01;
    // Close to the lower limit of 1e-6 but above it, so it stays as written.
    QTest::newRow("tolerance 2.5e-6 kept") << "/project_settings/gle_lambda_tol"
                                           << "2.5e-6" << 2.5e-6;
}

void TestProjectJsonSettings::slicesAndToleranceAsTheirFieldsTakeThem() {
    QFETCH(QString, pointer);
    QFETCH(QString, value);
    QFETCH(double, taken);
    const ProjectState state = read(patched({{pointer.toStdString(), json::parse(value.toStdString())}}));
    // The slice count stands under the trial circle in the file but is a member of the analysis
    // settings in the record. It is turned into a double so that one column serves both.
    QCOMPARE(pointer.startsWith("/trial_circle") ? double(state.analysis.sliceCount) : state.settings.gleLambdaTol,
             taken);
}

void TestProjectJsonSettings::newerVersionOpensWithAWarning() {
    // One version above the current one, with a member that the reader does not know.
    const std::string text = patched({{"/version", 3}, {"/unknown_member", json::parse(R"({"a": 1})")}});
    tarvelo::ProjectReadNotes notes;
    const ProjectState state = read(text, &notes);
    // Only two fragments are fixed: the consequence for the user and the number of the format that
    // was found.
    QVERIFY(notes.versionWarning.contains(QLatin1String("lost when the project is saved")));
    QVERIFY(notes.versionWarning.contains(QLatin1String("format 3")));
    // Read as version 2, and written as version 2 without what it did not know.
    const json again = json::parse(tarvelo::projectToJsonString(state));
    QCOMPARE(again.at("version").get<int>(), 2);
    // This is the loss the warning speaks of: saving again drops the unknown member.
    QVERIFY(!again.contains("unknown_member"));
    // The document reader and the document pass the warning on; a text of this version has none.
    QVERIFY(!tarvelo::documentFromJsonString(text).notes.versionWarning.isEmpty());
    tarvelo::ProjectDocument document;
    document.loadProjectFromJsonString(text);
    // The document has to hand on the reader's sentence unchanged.
    QCOMPARE(document.readNotes().versionWarning, notes.versionWarning);
    document.loadProjectFromJsonString(samples::minimalProject());
    // The notes belong to the latest load, so the warning must not outlast the file that caused
    // it.
    QVERIFY(document.readNotes().versionWarning.isEmpty());
}

// The sentences are compared whole, so a change of wording in the reader has to be made here too.
// They fall into a few patterns: a section that is absent, one of the wrong kind, a key that is
// missing, and a key whose value is quoted.
void TestProjectJsonSettings::refusesWithTheReadersSentences_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("sentence");
    const auto row = [](const char *name, const std::string &text, const char *sentence) {
        QTest::newRow(name) << text << QString::fromUtf8(sentence);
    };
    // One sentence serves three faults: a root that is no object, an absent format and a format of
    // another name.
    const char *notProject = "Not a slope_stability project file (missing or unrecognized \"format\").";
    const char *oldFormat = "This project file uses the old layer-based geometry format (v1), which is no longer "
                            "supported. Phase 11c replaced it entirely with the Points/Regions model. Recreate the "
                            "geometry using the Points/Regions tables.";
    row("root an array", "[]", notProject);
    row("no format", patched({{"/format", removed}}), notProject);
    row("another format", patched({{"/format", "slope_project"}}), notProject);
    // An absent version is treated like version 1, not as a missing number.
    row("version missing", patched({{"/version", removed}}), oldFormat);
    row("version 1", patched({{"/version", 1}}), oldFormat);
    // A version given as text is neither old nor new; it gets the sentence for a bad value and not
    // the one about the old format.
    row("version as text", patched({{"/version", "2"}}), "The project has no valid version (\"version\": \"2\").");
    // The trial circle and, further down, the search are sections a project must have. Most of the
    // other sections here are optional but must be objects when they are present.
    row("no trial circle", patched({{"/trial_circle", removed}}), "The project has no trial circle.");
    row("trial circle a list", patched({{"/trial_circle", json::array()}}),
        "The project's trial circle is not a JSON object.");
    // The circle's radius may be null for a blank, but the key itself has to be there.
    row("circle without radius", patched({{"/trial_circle/r", removed}}),
        "The project's trial circle has no valid radius (\"r\" is missing).");
    row("slice count as text", patched({{"/trial_circle/n_slices", "30"}}),
        "The project's trial circle has no valid number of slices (\"n_slices\": \"30\").");
    row("circle shown as number", patched({{"/trial_circle/shown", 1}}),
        "The project's trial circle has no valid shown setting (\"shown\": 1).");
    row("no search", patched({{"/search", removed}}), "The project has no search settings.");
    row("search without method", patched({{"/search/method", removed}}),
        "The project's search has no valid method (\"method\" is missing).");
    row("slip surface a text", patched({{"/slip_surface", "circle"}}),
        "The project's slip surface is not a JSON object.");
    // The double braces make the library build an object with one key, here {"shape":1}.
    row("slip shape a number", patched({{"/slip_surface", json{{"shape", 1}}}}),
        "The project's slip surface has no valid shape (\"shape\": 1).");
    row("polyline point without y", patched({{"/slip_surface", json::parse(R"({"points": [{"x": 1}]})")}}),
        "Slip surface point 1 has no valid y coordinate (\"y\" is missing).");
    row("block side a number", patched({{"/search/block", json::parse(R"({"left": 3, "right": {}})")}}),
        "The project's left block grid is not a JSON object.");
    row("block increments as text", patched({{"/search/block", json::parse(R"({"left": {}, "right": {"nx": "2"}})")}}),
        "The project's right block grid has no valid x increments (\"nx\": \"2\").");
    row("SLOPE/W corner of one number", patched({{"/search/slopew_grid", json::parse(R"({"ul": [1]})")}}),
        "The project's SLOPE/W grid has no valid upper-left corner (\"ul\": [1]).");
    // Unlike a master grid of three, which is passed over, a range with the wrong number of
    // entries is refused.
    row("entry-exit range of three", patched({{"/search/entry_exit", json::parse(R"({"left": [1, 2, 3]})")}}),
        "The project's entry-exit search has no valid left range (\"left\": [1,2,3]).");
    // The left range is sound, so the refusal shows that an entry-exit section needs both sides.
    row("entry-exit without right", patched({{"/search/entry_exit", json::parse(R"({"left": [1, 2, 3, 4]})")}}),
        "The project's entry-exit search has no valid right range (\"right\" is missing).");
    // Three corner values are absent, and the sentence names one: the reader stops at the first
    // fault it meets, the largest x.
    row("manual grid without its corner",
        patched({{"/search/grid_auto", false}, {"/search/grid_manual", json::parse(R"({"xc_min": 1})")}}),
        "The project's grid of centres has no valid largest centre x (\"xc_max\" is missing).");
    row("manual depth a list", patched({{"/search/depth_auto", false}, {"/search/depth_manual", json::array()}}),
        "The project's depth range is not a JSON object.");
    // For this member the sentence quotes neither the key nor the value.
    row("master grid of text", patched({{"/search/master_grid", json::parse(R"(["6", 6])")}}),
        "The project's search has no valid master grid.");
    // A whole number, so its size is the only fault. The library prints this double without an
    // exponent, as 1000000000000.0, and the sentence repeats that form.
    row("grid count beyond an int", patched({{"/search/grid_nx", 1e12}}),
        "The project's search has no valid grid line count (\"grid_nx\": 1000000000000.0).");
    row("optimise switch as text", patched({{"/search/optimize", json::parse(R"({"enabled": "yes"})")}}),
        "The project's optimisation has no valid on/off setting (\"enabled\": \"yes\").");
    row("direction a boolean", patched({{"/analysis_direction", true}}),
        "The project's analysis direction is not a JSON object.");
    row("settings a list", patched({{"/project_settings", json::array()}}),
        "The project's settings are not a JSON object.");
    // A blank is no default: a tolerance or a unit weight of water the file does not give is
    // missing from it, never null.
    row("lambda tolerance null", patched({{"/project_settings", json{{"gle_lambda_tol", nullptr}}}}),
        "The project has no valid lambda tolerance (\"gle_lambda_tol\": null).");
    row("unit weight of water null", patched({{"/project_settings", json{{"gamma_w", nullptr}}}}),
        "The project has no valid unit weight of water (\"gamma_w\": null).");
    row("unit weight of water as text", patched({{"/project_settings", json{{"gamma_w", "9.81"}}}}),
        "The project has no valid unit weight of water (\"gamma_w\": \"9.81\").");
    // An import that is no object is passed over, but inside an import object a file name of the
    // wrong kind is refused.
    row("import file a number", patched({{"/import", json{{"file", 3}}}}),
        "The project's import source has no valid file name (\"file\": 3).");
}

void TestProjectJsonSettings::refusesWithTheReadersSentences() {
    QFETCH(std::string, text);
    QFETCH(QString, sentence);
    QCOMPARE(refusalOf(text), sentence);
}

// A load has to be all or nothing: either the whole text is taken, or the document keeps its
// state, its notes and its silence.
void TestProjectJsonSettings::refusedTextLeavesTheDocumentAsItWas() {
    tarvelo::ProjectDocument document;
    tarvelo::ProjectReadNotes notes;
    const std::string rich = tarvelo::projectToJsonString(samples::richState());
    document.loadProjectFromJsonString(rich);
    const tarvelo::ProjectReadNotes before = document.readNotes();
    // The spies are attached after the good load, so they count only what the refused texts set
    // off.
    QSignalSpy view(&document, &tarvelo::ProjectDocument::viewPrefsChanged);
    QSignalSpy settings(&document, &tarvelo::ProjectDocument::analysisSettingsChanged);
    // Each fault lies past the sections that read well: nothing of them may be taken.
    for (const std::string &text : {patched({{"/analysis_direction", 1}, {"/search/method", 3}}),
                                    patched({{"/ui_prefs", json{{"view_groups_17", "all"}}}, {"/search/method", 2}}),
                                    patched({{"/background", json{{"visible", 1}}}, {"/trial_circle/xc", 99}}),
                                    patched({{"/text_annotations", json::parse(R"([{"x": 1, "y": 2}])")}})}) {
        // Passes only when a ProjectFormatError is thrown; any other exception, or none, fails the
        // test.
        QVERIFY_THROWS_EXCEPTION(tarvelo::ProjectFormatError, document.loadProjectFromJsonString(text));
        // Writing the document out again compares its whole state at once. If the search method 3
        // of the first text had been taken before its fault was found, the two texts would differ
        // here.
        QCOMPARE(document.projectToJsonString(), rich);
    }
    // Views that follow these signals must not be told to refresh for a load that changed nothing.
    QCOMPARE(view.count(), 0);
    QCOMPARE(settings.count(), 0);
    QCOMPARE(document.readNotes().loadNotes, before.loadNotes);
}

QTEST_MAIN(TestProjectJsonSettings)
#include "tst_projectjson_settings.moc"
