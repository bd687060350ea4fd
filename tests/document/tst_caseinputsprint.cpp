// The inputs print: which members of a case's project JSON reach it, under which conditions, and
// the digest itself against one computed by another tool.
#include "document/CaseInputsPrint.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <string>

using json = nlohmann::json;

namespace {

// A case that holds every member the print may read, each in a state that leaves the
// conditional ones out: water table mode, crack and angle off, grid search, circular slip
// surface, no slip limits, the default unit weight of water and GLE tolerance.
json baseCase() {
    // Parsed afresh on every call, so a caller may patch the result without touching another row's
    // case. Merge patches replace a list whole but merge objects member by member, which is why
    // edits to regions below repeat the entire region while edits to settings name one member.
    return json::parse(R"({
      "format": "slope_stability_project", "version": 2,
      "geometry": {
        "points": [{"id": 1, "x": 0, "y": 0}, {"id": 2, "x": 10, "y": 0}, {"id": 3, "x": 10, "y": 5}],
        "regions": [{"id": 1, "point_ids": [1, 2, 3], "unit_weight": 18, "c": 10, "phi_deg": 30,
                     "pore_pressure_acts": true, "material_id": 2, "label_offset": [1, 2]}]
      },
      "materials": [{"id": 2, "name": "Clay", "unit_weight": 18, "c": 10, "phi_deg": 30,
                     "pore_water_acts": true, "color": "#112233"}],
      "live_loads": [{"x1": 1, "x2": 2, "q": 5}],
      "reinforcements": [{"type": "anchor", "x1": 3, "y1": 4}],
      "seismic": {"kh": 0.1, "kv": 0},
      "project_settings": {"gamma_w": 9.807, "gle_lambda_tol": 1e-05, "water_levels": {"high": 4}},
      "analysis_direction": "left_to_right",
      "pore_pressure": {"mode": 1, "ru": 0.2, "ru_layers": false, "ru_by_material": {"2": 0.3}},
      "water_table_points": [[0, 2], [10, 3]],
      "tension_crack": {"enabled": false, "line": [[1, 5], [9, 5]], "water_fraction": 0.5, "water_depth": 1,
                        "angle_enabled": false, "angle_deg": 45},
      "search": {"method": 0, "grid_polygon_enabled": false, "grid_polygon_points": [[1, 1], [2, 2]],
                 "block": {"axis_x": 5, "axis_y": 9, "grids": 2}},
      "slip_surface": {"shape": "circle", "points": [[1, 5], [9, 1]]},
      "trial_circle": {"xc": 5, "yc": 12, "r": 8, "n_slices": 30, "shown": true},
      "ui_prefs": {"min_sliding_area": 0.5, "min_sliding_depth": 0.2, "slip_limits_enabled": false,
                   "slip_limit_left": 1, "slip_limit_right": 9, "view_groups_17": 131071},
      "text_annotations": [{"x": 1, "y": 2, "text": "Crest"}],
      "arrow_annotations": [{"x1": 1, "y1": 2, "x2": 3, "y2": 4}],
      "report_contents": {"title": "Dam"},
      "background": {"path": "a.png"},
      "import": {"source": "x.gsz"}
    })");
}

// The state goes in as indented text. The digest rows below expect a hash over compact text with
// sorted keys, so the whitespace written here must not reach the print.
std::string printOf(const json &state, bool forStoredResult) {
    return tarvelo::caseInputsPrint(state.dump(2), forStoredResult);
}

} // namespace

// Qt Test calls each slot once per row of the slot with the same name and a _data suffix. A slot
// without such a partner runs once.
class TestCaseInputsPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editReachesThePrintOnlyWhenTheAnalysisReadsIt_data();
    void editReachesThePrintOnlyWhenTheAnalysisReadsIt();
    void digestIsSha256OfTheCompactSolverInputs_data();
    void digestIsSha256OfTheCompactSolverInputs();
    void unreadableTextGivesNoPrint_data();
    void unreadableTextGivesNoPrint();
    void bothPrintsTakenTogetherAreEachPrint();
};

// Each row: a JSON merge patch that sets the scene (applied to both states), one that makes the
// edit (applied to the second state only), which print is compared, and whether it must change.
// A merge patch's null removes a member.
void TestCaseInputsPrint::editReachesThePrintOnlyWhenTheAnalysisReadsIt_data() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("forStoredResult");
    QTest::addColumn<bool>("changes");
    // Column order must match the addColumn calls above, since the values are streamed by position
    // and checked against the column types.
    const auto row = [](const char *name, const char *scene, const char *edit, bool stored, bool changes) {
        QTest::newRow(name) << QString::fromUtf8(scene) << QString::fromUtf8(edit) << stored << changes;
    };
    // Registers one row for each print with the same expectation. Rows where the stored and the
    // run print part ways call row directly. The joined name is a temporary, which is enough
    // because newRow keeps its own copy of the tag.
    const auto both = [&row](const char *name, const char *scene, const char *edit, bool changes) {
        row((std::string(name) + " (stored)").c_str(), scene, edit, true, changes);
        row((std::string(name) + " (run)").c_str(), scene, edit, false, changes);
    };

    // Members the analysis never reads
    both("material renamed and recoloured", "{}",
         R"({"materials": [{"id": 2, "name": "Silt", "unit_weight": 18, "c": 10, "phi_deg": 30,
             "pore_water_acts": true, "color": "#445566"}]})",
         false);
    // Emptying the material list leaves the print alone because the strengths and unit weights it
    // takes are those carried by the regions themselves.
    both("material values edited", "{}", R"({"materials": []})", false);
    both("label moved", "{}",
         R"({"geometry": {"regions": [{"id": 1, "point_ids": [1, 2, 3], "unit_weight": 18, "c": 10,
             "phi_deg": 30, "pore_pressure_acts": true, "material_id": 2, "label_offset": [7, 7]}]}})",
         false);
    // The unknown colour is added and label_offset is dropped, and neither may count. The print
    // therefore has to pick the region members it knows instead of hashing the region as it
    // stands.
    both("extra member in a region", "{}",
         R"({"geometry": {"regions": [{"id": 1, "point_ids": [1, 2, 3], "unit_weight": 18, "c": 10,
             "phi_deg": 30, "pore_pressure_acts": true, "material_id": 2, "colour": "red"}]}})",
         false);
    // The same ui_prefs object also holds the minimum sliding area and depth, which do count, so
    // it can be neither hashed whole nor skipped whole.
    both("view groups and axes", "{}", R"({"ui_prefs": {"view_groups_17": 7, "axis_position": {"x": 1, "y": 1}}})",
         false);
    both("annotations", "{}", R"({"text_annotations": [], "arrow_annotations": null})", false);
    both("report, background and import record", "{}",
         R"({"report_contents": {"title": "Levee"}, "background": null, "import": {"source": "y"}})", false);
    // water_levels sits beside gamma_w and gle_lambda_tol in project_settings, and only those two
    // have rows below that change the print.
    both("format, version and water levels", "{}",
         R"({"format": "x", "version": 9, "project_settings": {"water_levels": {"high": 6}}})", false);
    both("trial circle shown", "{}", R"({"trial_circle": {"shown": false}})", false);

    // Members it always reads
    both("point moved", "{}", R"({"geometry": {"points": [{"id": 1, "x": 0, "y": 0.5}]}})", true);
    // Each of the seven region members is replaced in turn by a string. The print must change even
    // though the new value has the wrong type, so a region's members go in as written and are not
    // converted to numbers or booleans first.
    for (const char *member : {"id", "point_ids", "unit_weight", "c", "phi_deg", "pore_pressure_acts", "material_id"}) {
        json regions = baseCase()["geometry"]["regions"];
        regions[0][member] = "edited";
        // The nested braces build an object holding one object, {"geometry": {"regions": [...]}},
        // so the patch replaces the region list and leaves the points alone.
        const std::string edit = json{{"geometry", {{"regions", regions}}}}.dump();
        both((std::string("region ") + member).c_str(), "{}", edit.c_str(), true);
    }
    // The print hashes text, where 18 and 18.0 differ, although json compares the two as equal.
    // The row passes the check that the edit changes the case only because it also drops
    // label_offset, which the label row shows to have no effect on the print.
    both("integer written as a float", "{}",
         R"({"geometry": {"regions": [{"id": 1, "point_ids": [1, 2, 3], "unit_weight": 18.0, "c": 10,
             "phi_deg": 30, "pore_pressure_acts": true, "material_id": 2}]}})",
         true);
    both("live load", "{}", R"({"live_loads": [{"x1": 1, "x2": 2, "q": 6}]})", true);
    both("reinforcement", "{}", R"({"reinforcements": []})", true);
    both("seismic", "{}", R"({"seismic": {"kh": 0.15}})", true);
    both("direction", "{}", R"({"analysis_direction": "right_to_left"})", true);
    // This adds a grids member directly under search, next to the one inside block. Unlike a
    // region, search lets a member it did not hold before reach the print.
    both("search setting", "{}", R"({"search": {"grids": 3}})", true);
    // The slice count is read from trial_circle in every mode, while the circle's centre and
    // radius beside it count only under the conditions tested further down.
    both("slices", "{}", R"({"trial_circle": {"n_slices": 40}})", true);
    both("minimum sliding area", "{}", R"({"ui_prefs": {"min_sliding_area": 1}})", true);
    // A removed minimum is printed as null, which differs from the 0.2 it replaces.
    both("minimum sliding depth", "{}", R"({"ui_prefs": {"min_sliding_depth": null}})", true);
    both("pore mode", "{}", R"({"pore_pressure": {"mode": 0}})", true);

    // The unit weight of water and the GLE tolerance count only away from their defaults
    both("gamma_w default dropped", "{}", R"({"project_settings": {"gamma_w": null}})", false);
    // The value is 1e-13 above 9.807, a tenth of the allowed 1e-12, so it still counts as the
    // default.
    both("gamma_w within 1e-12 of the default", "{}", R"({"project_settings": {"gamma_w": 9.8070000000001}})", false);
    // A string is not read as a number, even when its text is one. It counts as the default, not
    // as 9.81.
    both("gamma_w not a number", "{}", R"({"project_settings": {"gamma_w": "9.81"}})", false);
    both("gamma_w 9.81", "{}", R"({"project_settings": {"gamma_w": 9.81}})", true);
    both("gamma_w 9.81 against none", R"({"project_settings": {"gamma_w": null}})",
         R"({"project_settings": {"gamma_w": 9.81}})", true);
    both("tolerance default dropped", "{}", R"({"project_settings": {"gle_lambda_tol": null}})", false);
    // The difference is 1e-16, below the 1e-15 allowed. The margin is narrower than for gamma_w
    // because the default itself is only 1e-05.
    both("tolerance within 1e-15 of the default", "{}",
         R"({"project_settings": {"gle_lambda_tol": 1.00000000001e-05}})", false);
    both("tolerance 2e-5", "{}", R"({"project_settings": {"gle_lambda_tol": 2e-05}})", true);

    // Members that count only in some modes
    both("water table with the water table mode", "{}", R"({"water_table_points": [[0, 2], [10, 4]]})", true);
    // With mode 2 the water table is left out, so removing it altogether makes no difference. The
    // row before it makes the matching edit in mode 1, where it counts.
    both("water table with ru", R"({"pore_pressure": {"mode": 2}})", R"({"water_table_points": null})", false);
    // Only an integer is accepted as the mode. A 1.0 reads as 0, so it also leaves the water table
    // out and gives the print of mode 0.
    both("mode written as 1.0 counts as none", R"({"pore_pressure": {"mode": 0}})",
         R"({"pore_pressure": {"mode": 1.0}})", false);
    both("ru with the water table mode", "{}", R"({"pore_pressure": {"ru": 0.4}})", false);
    both("ru with ru", R"({"pore_pressure": {"mode": 2}})", R"({"pore_pressure": {"ru": 0.4}})", true);
    both("ru by layer while layers are off", R"({"pore_pressure": {"mode": 2}})",
         R"({"pore_pressure": {"ru_by_material": {"2": 0.5}}})", false);
    both("ru by layer while layers are on", R"({"pore_pressure": {"mode": 2, "ru_layers": true}})",
         R"({"pore_pressure": {"ru_by_material": {"2": 0.5}}})", true);
    // Only the switch changes here, but turning it on also brings the values by material into the
    // print.
    both("layers switched on", R"({"pore_pressure": {"mode": 2}})", R"({"pore_pressure": {"ru_layers": true}})", true);
    both("crack water while the crack is off", "{}", R"({"tension_crack": {"water_depth": 2}})", false);
    both("crack water while the crack is on", R"({"tension_crack": {"enabled": true}})",
         R"({"tension_crack": {"water_depth": 2}})", true);
    // The scene removes the line first, so the switch alone has to show in the print even when
    // there is no crack line to write.
    both("crack switched on without a line", R"({"tension_crack": {"line": null}})",
         R"({"tension_crack": {"enabled": true}})", true);
    both("crack angle while the angle is off", "{}", R"({"tension_crack": {"angle_deg": 50}})", false);
    // The angle has its own switch and does not depend on the crack being enabled.
    both("crack angle on with the crack off", R"({"tension_crack": {"angle_enabled": true}})",
         R"({"tension_crack": {"angle_deg": 50}})", true);
    both("search polygon while it is off", "{}", R"({"search": {"grid_polygon_points": [[3, 3]]}})", false);
    both("search polygon while it is on", R"({"search": {"grid_polygon_enabled": true}})",
         R"({"search": {"grid_polygon_points": [[3, 3]]}})", true);
    // The moment axis belongs to the stored print only. The next row edits the other coordinate
    // and expects the run print to stay the same.
    row("moment axis, stored", "{}", R"({"search": {"block": {"axis_x": 6}}})", true, true);
    row("moment axis, run", "{}", R"({"search": {"block": {"axis_y": 6}}})", false, false);
    // The points of a polyline count only in the stored print, so two cases that differ in nothing
    // else share their run print.
    row("polyline points, stored", R"({"slip_surface": {"shape": "polyline"}})",
        R"({"slip_surface": {"points": [[1, 5], [9, 2]]}})", true, true);
    row("polyline points, run", R"({"slip_surface": {"shape": "polyline"}})",
        R"({"slip_surface": {"points": [[1, 5], [9, 2]]}})", false, false);
    both("slip surface points with a circle", "{}", R"({"slip_surface": {"points": [[1, 5], [9, 2]]}})", false);
    both("trial circle with a grid search", "{}", R"({"trial_circle": {"xc": 6}})", false);
    both("trial circle with one specified circle", R"({"search": {"method": 3}})", R"({"trial_circle": {"r": 9}})",
         true);
    // A polyline takes the place of the circle even with method 3. Compare the row before it,
    // where the same method with a circular surface does read the circle.
    row("trial circle with one specified circle and a polyline",
        R"({"search": {"method": 3}, "slip_surface": {"shape": "polyline"}})", R"({"trial_circle": {"yc": 11}})", true,
        false);
    both("slip limit while limits are off", "{}", R"({"ui_prefs": {"slip_limit_left": 2}})", false);
    both("slip limit while limits are on", R"({"ui_prefs": {"slip_limits_enabled": true}})",
         R"({"ui_prefs": {"slip_limit_left": 2}})", true);

    // Malformed members read as null
    both("geometry not an object", R"({"geometry": null})", R"({"geometry": 5})", false);
    both("regions not a list", R"({"geometry": {"regions": []}})", R"({"geometry": {"regions": "none"}})", false);
    // A region that is a bare number prints the same as an empty object. It is not dropped from
    // the list.
    both("region not an object", R"({"geometry": {"regions": [{}]}})", R"({"geometry": {"regions": [7]}})", false);
    both("pore pressure not an object", R"({"pore_pressure": null})", R"({"pore_pressure": [1]})", false);
    // Search is the exception among the malformed members: whatever value it holds goes into the
    // print, so 3 differs from a missing search.
    both("search not an object keeps its value", R"({"search": null})", R"({"search": 3})", true);
    both("crack switch not a boolean", "{}", R"({"tension_crack": {"enabled": "yes"}})", false);
    // A shape that is not a string counts as a circle. With method 3 the trial circle therefore
    // stays in the print, just as it was before the edit.
    both("shape not a string", R"({"search": {"method": 3}})", R"({"slip_surface": {"shape": ["polyline"]}})", false);
}

// The scene goes into both states and the edit only into the second, so the two prints can differ
// only through the edit.
void TestCaseInputsPrint::editReachesThePrintOnlyWhenTheAnalysisReadsIt() {
    QFETCH(QString, scene);
    QFETCH(QString, edit);
    QFETCH(bool, forStoredResult);
    QFETCH(bool, changes);
    json before = baseCase();
    before.merge_patch(json::parse(scene.toStdString()));
    json after = before;
    after.merge_patch(json::parse(edit.toStdString()));
    // An edit that changes nothing would let every row that expects equal prints pass without
    // testing anything.
    QVERIFY2(before != after, "the edit must change the case");
    const std::string printBefore = printOf(before, forStoredResult);
    // A SHA-256 digest is 32 bytes, hence 64 hexadecimal digits. Checking the form first also
    // rules out an empty print, since two empty prints would compare equal and satisfy the rows
    // that expect no change.
    QCOMPARE(printBefore.size(), std::size_t(64));
    QCOMPARE(printBefore.find_first_not_of("0123456789abcdef"), std::string::npos);
    QCOMPARE(printBefore != printOf(after, forStoredResult), changes);
}

// The expected digests were computed once with Python, over the compact solver-input text that
// each case must give, typed out by hand (keys sorted, no whitespace):
//   python3 -c 'import hashlib; print(hashlib.sha256(b"<text>").hexdigest())'
void TestCaseInputsPrint::digestIsSha256OfTheCompactSolverInputs_data() {
    // The small case runs several conditions at once. The name, label_offset, ru and the polygon
    // points stay out, and so does the tolerance, because 1e-5 is its default. The gamma_w of
    // 9.81, the water table of mode 1 and the circle of method 3 go in. The cohesion typed as
    // 0.00001 is written as 1e-05.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expected");
    // {"analysis_direction":null,"live_loads":null,"min_sliding_area":null,"min_sliding_depth":null,
    //  "n_slices":null,"points":null,"pore_mode":0,"regions":[],"reinforcements":null,"search":null,
    //  "seismic":null}
    const QString empty = QStringLiteral("6438feb1b3644eeb7f28bf08fbf369081e89eec77d9012cacff2e1c4955cbcf6");
    QTest::newRow("empty object") << QStringLiteral("{}") << empty;
    // Valid JSON that is not an object counts as an object with no members. It still gets a print,
    // unlike text that does not parse.
    QTest::newRow("not an object") << QStringLiteral("[1, 2]") << empty;
    QTest::newRow("a number") << QStringLiteral("42") << empty;
    // {"analysis_direction":"left","circle":[1,2,3.25],"gamma_w":9.81,"live_loads":null,
    //  "min_sliding_area":null,"min_sliding_depth":null,"n_slices":30,"points":[{"id":1,"x":0,"y":0.5}],
    //  "pore_mode":1,"regions":[{"c":1e-05,"id":1,"material_id":2,"phi_deg":30,"point_ids":[1],
    //  "pore_pressure_acts":true,"unit_weight":18.0}],"reinforcements":null,
    //  "search":{"grid_polygon_enabled":false,"method":3},"seismic":null,"water_table_points":[[0,1.5]]}
    QTest::newRow("small case") << QString::fromUtf8(R"({
        "name": "Dam ü", "analysis_direction": "left",
        "geometry": {"points": [{"id": 1, "x": 0, "y": 0.5}],
                     "regions": [{"label_offset": [1, 2], "id": 1, "point_ids": [1], "unit_weight": 18.0,
                                  "c": 0.00001, "phi_deg": 30, "material_id": 2, "pore_pressure_acts": true}]},
        "project_settings": {"gamma_w": 9.81, "gle_lambda_tol": 1e-5},
        "pore_pressure": {"mode": 1, "ru": 0.5}, "water_table_points": [[0, 1.5]],
        "search": {"method": 3, "grid_polygon_enabled": false, "grid_polygon_points": [[1, 2]]},
        "trial_circle": {"xc": 1, "yc": 2, "r": 3.25, "n_slices": 30}})")
                                << QStringLiteral("6a94a4dd24e36b999658347b84f05e9db878f00f7d6fb7402f3196c0bb61864e");
}

void TestCaseInputsPrint::digestIsSha256OfTheCompactSolverInputs() {
    QFETCH(QString, state);
    QFETCH(QString, expected);
    const std::string text = state.toStdString();
    // Both prints must match one digest, which works because none of these states holds a member
    // that only the stored print takes: there is no moment axis and no polyline.
    QCOMPARE(QString::fromStdString(tarvelo::caseInputsPrint(text, true)), expected);
    QCOMPARE(QString::fromStdString(tarvelo::caseInputsPrint(text, false)), expected);
}

void TestCaseInputsPrint::unreadableTextGivesNoPrint_data() {
    QTest::addColumn<QString>("text");
    // A null QString becomes an empty std::string, so this row passes no text at all.
    QTest::newRow("empty") << QString();
    QTest::newRow("truncated") << QStringLiteral(R"({"geometry": {"points": [)");
    QTest::newRow("not JSON") << QStringLiteral("geometry");
    // Well formed, but copying and writing a member this deep would exhaust the stack.
    QTest::newRow("nested too deeply") << QStringLiteral("{\"search\": ") + QStringLiteral("[").repeated(100000) +
                                              QStringLiteral("]").repeated(100000) + QStringLiteral("}");
}

void TestCaseInputsPrint::unreadableTextGivesNoPrint() {
    QFETCH(QString, text);
    // An empty string is the sign for no print. It cannot be mistaken for the print of an empty
    // case, which is a full digest.
    QCOMPARE(tarvelo::caseInputsPrint(text.toStdString(), true), std::string());
}

void TestCaseInputsPrint::bothPrintsTakenTogetherAreEachPrint() {
    // Read once for both, each print is the one taken alone, where the two differ too and where
    // the text gives none.
    const auto withPatch = [](const char *patch) {
        json state = baseCase();
        state.merge_patch(json::parse(patch));
        return state.dump();
    };
    // The order matters below: entry 1 is the polyline case and the last entry is the one nested
    // too deeply. The failure messages give only the index into this list.
    const std::vector<std::string> texts = {
        baseCase().dump(),
        withPatch(R"({"slip_surface": {"shape": "polyline"}})"),
        withPatch(R"({"search": {"method": 3}})"),
        withPatch(R"({"search": {"block": {"axis_x": 7}}})"),
        "{}",
        "",
        R"({"geometry": {"points": [)",
        "{\"search\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
    };
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const tarvelo::CaseInputsPrints both = tarvelo::caseInputsPrints(texts[k]);
        // The index in the message is the only way to tell which text failed, as the loop is not
        // split into data rows.
        QVERIFY2(both.run == tarvelo::caseInputsPrint(texts[k], false), qPrintable(QString::number(k)));
        QVERIFY2(both.stored == tarvelo::caseInputsPrint(texts[k], true), qPrintable(QString::number(k)));
    }
    // The rows above reach what they are for.
    const tarvelo::CaseInputsPrints polyline = tarvelo::caseInputsPrints(texts[1]);
    // Without a text whose two prints differ, the loop would also pass if both members were filled
    // with the same print.
    QVERIFY(!polyline.run.empty() && polyline.run != polyline.stored);
    QVERIFY(tarvelo::caseInputsPrints(texts.back()).stored.empty());
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCaseInputsPrint)
#include "tst_caseinputsprint.moc"
