// The cases preview and the case plan of a model description on a generated section.
#include "descriptions/TmdPlan.h"

#include <QtTest>

#include <stdexcept>

using tarvelo::TmdDescription;

namespace {

// A bank falling to the right: ground (0, 8), (5, 8), (15, 2), (30, 2).
slope_stability::GeneratedSection bankSection() {
    slope_stability::GeneratedSection section;
    // Each point is an id, x and y. They run counter-clockwise from the lower left corner: along
    // the base, up the right side, then back over the ground from id 3 to id 6.
    section.points = {{1, 0, 0}, {2, 30, 0}, {3, 30, 2}, {4, 15, 2}, {5, 5, 8}, {6, 0, 8}};
    slope_stability::Region region;
    region.id = 1;
    region.point_ids = {1, 2, 3, 4, 5, 6};
    region.unit_weight = 19;
    region.c = 5;
    region.phi_deg = 30;
    section.regions = {region};
    section.region_names = {"Fill"};
    return section;
}

// Builds water given by levels. An absent river level is allowed, and the plan then puts the river
// at the bank level.
tarvelo::TmdWater levels(const std::string &name, double bank, std::optional<double> river) {
    tarvelo::TmdWater water;
    water.name = name;
    water.type = 1;
    water.bank_level = bank;
    water.river_level = river;
    return water;
}

// The defaults give a case with water alone. An empty seismic name means that no pair is wanted
// and raises no issue, unlike a name that is not in the list.
tarvelo::TmdCase caseOf(const std::string &name, const std::string &water, std::vector<std::string> loads = {},
                        const std::string &seismic = {}, std::vector<std::string> reinforcement = {}) {
    tarvelo::TmdCase c;
    c.name = name;
    c.water = water;
    c.loads = std::move(loads);
    c.seismic = seismic;
    c.reinforcement = std::move(reinforcement);
    return c;
}

// Flood (levels 5 / 3.5), Traffic twice (the first 10 kPa from 2 to 6), kh 0.1 / kv 0, Nails.
TmdDescription floodDescription() {
    TmdDescription d;
    // Same has equal levels, for the preview line that leaves the river out.
    d.water = {levels("Flood", 5, 3.5), levels("Same", 4, 4)};
    // Dry keeps the default type of TmdWater, which the preview shows as dry.
    tarvelo::TmdWater dry;
    dry.name = "Dry";
    d.water.push_back(dry);
    tarvelo::TmdWater ru;
    ru.name = "Ru";
    ru.type = 2;
    ru.ru = 0.25;
    d.water.push_back(ru);
    // The two loads share a name so that a lookup taking the last match would show up as 99 kPa
    // from 0 to 1.
    d.loads = {{"Traffic", 10, 2, 6}, {"Traffic", 99, 0, 1}};
    d.seismic = {{"Quake", 0.1, 0}};
    tarvelo::TmdReinforcement nails;
    nails.name = "Nails";
    nails.type = "anchor";
    nails.element.x1 = 3;
    nails.element.capacity = 50;
    d.reinforcement = {nails};
    d.cases = {caseOf("Flood", "Flood", {"Traffic"}, "Quake", {"Nails"})};
    return d;
}

// Puts each issue on a line as path and message, so that one comparison covers the number, order
// and wording of the issues.
QStringList issueLines(const tarvelo::TmdPlan &plan) {
    QStringList lines;
    for (const tarvelo::TmdIssue &issue : plan.issues)
        lines << QString::fromStdString(issue.path + ": " + issue.message);
    return lines;
}

} // namespace

// The tests build on the small section and the flood description above, change the part they are
// about, and compare the cases the plan keeps with the issues that explain the dropped ones. The
// third argument of tmdCasePlan is a function that may supply the water itself; an empty one
// leaves the plan to draw the line from the levels.
class TmdPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previewLines() {
        TmdDescription d = floodDescription();
        d.cases.push_back(caseOf("Even", "Same"));
        // None of these three names is in its list. The preview passes over the load and the
        // seismic pair without a word but prints the reinforcement by name, so the line reads "3.
        // Dry: dry; Unlisted".
        d.cases.push_back(caseOf("Dry", "Dry", {"Missing"}, "Nowhere", {"Unlisted"}));
        d.cases.push_back(caseOf("Ru", "Ru"));
        // An unknown water reads as dry in the preview, whereas the plan reports it and drops the
        // case.
        d.cases.push_back(caseOf("Lost", "No such water"));
        const std::vector<std::string> lines = tarvelo::tmdCasesPreview(d);
        const std::vector<std::string> expected = {
            "1. Flood: water in the bank at 5, the river at 3.5; Traffic 10 kPa from x 2 to 6; kh 0.1, kv 0; Nails",
            "2. Even: water in the bank at 4", "3. Dry: dry; Unlisted", "4. Ru: ru 0.25", "5. Lost: dry"};
        QCOMPARE(lines, expected);
        // Without cases there are no lines at all, not even a placeholder.
        QVERIFY(tarvelo::tmdCasesPreview(TmdDescription{}).empty());
    }

    void readDescription() {
        // The same first case as written by a description's author.
        const tarvelo::TmdReadResult read = tarvelo::readTmd(R"({
            "format": "tarvelo-model-description", "schema_version": "0.1",
            "surface": {"segments": [{"type": "flat", "length": 5}]},
            "layers": [], "materials": [],
            "water": [{"name": "Flood", "type": "levels", "bank_level": 5, "river_level": 3.5}],
            "loads": [{"name": "Traffic", "type": "surcharge", "q": 10, "from_x": 2, "to_x": 6}],
            "seismic": [{"name": "Quake", "kh": 0.1, "kv": 0}],
            "reinforcement": [{"name": "Nails", "type": "anchor", "from": [3, 8], "to": [0, 7], "T": 50}],
            "cases": [{"name": "Flood", "water": "Flood", "loads": ["Traffic"], "seismic": "Quake",
                       "reinforcement": ["Nails"]}]})");
        // The surface is not what this test is about: only the lists that the cases name.
        for (const tarvelo::TmdIssue &issue : read.issues)
            QVERIFY2(issue.path.rfind("surface", 0) == 0 || issue.path.rfind("layers", 0) == 0 || issue.path.empty(),
                     (issue.path + ": " + issue.message).c_str());
        // The same line as the first one in previewLines, so a description read from JSON and one
        // built by hand are held to the same result.
        QCOMPARE(tarvelo::tmdCasesPreview(read.description),
                 std::vector<std::string>{"1. Flood: water in the bank at 5, the river at 3.5; Traffic 10 kPa from x 2 "
                                          "to 6; kh 0.1, kv 0; Nails"});
        const tarvelo::TmdPlan plan = tarvelo::tmdCasePlan(read.description, bankSection(), {});
        QVERIFY(plan.issues.empty());
        QCOMPARE(plan.cases.size(), std::size_t(1));
        QCOMPARE(plan.cases[0].reinforcements.size(), std::size_t(1));
        // The JSON member T arrives as the capacity, and "to" as the second end, whose x is 0.
        QCOMPARE(plan.cases[0].reinforcements[0].capacity, 50.0);
        QCOMPARE(plan.cases[0].reinforcements[0].x2, 0.0);
    }

    void planOfOneCase() {
        const tarvelo::TmdPlan plan = tarvelo::tmdCasePlan(floodDescription(), bankSection(), {});
        QVERIFY2(plan.issues.empty(), qPrintable(issueLines(plan).join('\n')));
        QCOMPARE(plan.cases.size(), std::size_t(1));
        const tarvelo::TmdCaseInputs &c = plan.cases[0];
        QCOMPARE(c.name, std::string("Flood"));
        // Mode 1 goes with a water line. Mode 0 and an empty line are what waterFunction expects
        // when the function returns points.
        QCOMPARE(c.pore_mode, 1);
        // Drawn on the ground with the levels: flat at 5 from the left edge, flat at 3.5 to the right.
        QVERIFY(c.water_line.size() >= 3);
        // The line has to span the whole section, from x = 0 to x = 30, with the bank level at its
        // first point and the river level at its last.
        QCOMPARE(c.water_line.front(), std::make_pair(0.0, 5.0));
        QCOMPARE(c.water_line.back(), std::make_pair(30.0, 3.5));
        QCOMPARE(c.live_loads.size(), std::size_t(1)); // the first Traffic
        QCOMPARE(c.live_loads[0].x_start, 2.0);
        QCOMPARE(c.live_loads[0].x_end, 6.0);
        QCOMPARE(c.live_loads[0].q, 10.0);
        QCOMPARE(c.kh, 0.1);
        QCOMPARE(c.kv, 0.0);
        QCOMPARE(c.reinforcements.size(), std::size_t(1));
        QCOMPARE(c.reinforcements[0].capacity, 50.0);
    }

    void bankLevelAgainstTheTop() {
        TmdDescription d = floodDescription();
        // The two levels lie either side of the tolerance at the top, y = 8: an excess of 1e-9
        // passes and one of 1e-6 is refused. Both are printed as 8, which is why the message seems
        // to say that 8 is above 8.
        d.water = {levels("Flood", 8 + 1e-9, std::nullopt), levels("High", 8 + 1e-6, std::nullopt)};
        // Replacing the water list has also removed Ru, so the third case names a water that is no
        // longer there.
        d.cases = {caseOf("At top", "Flood"), caseOf("Over", "High"), caseOf("Ru", "Ru")};
        const tarvelo::TmdPlan plan = tarvelo::tmdCasePlan(d, bankSection(), {});
        // The paths keep the index a case has in the description, 1 and 2 here, although the plan
        // ends up with a single case.
        QCOMPARE(issueLines(plan),
                 QStringList({"cases[1].water: water \"High\": the level in the bank (8) is above the top of the "
                              "section (8). Levels are elevations y in the section's frame, where the ground runs "
                              "from y = 2 to y = 8 above a base at y = 0, not heights above the base; a level truly "
                              "above the top is overtopping, not a slope stability problem",
                              "cases[2].water: \"Ru\" is not in \"water\""}));
        QCOMPARE(plan.cases.size(), std::size_t(1));
        QCOMPARE(plan.cases[0].name, std::string("At top"));
        QCOMPARE(plan.cases[0].pore_mode, 1);
        // Without a river level, the river stands at the bank level: a flat line.
        for (const auto &[x, y] : plan.cases[0].water_line)
            QCOMPARE(y, 8 + 1e-9);
    }

    void missingNames() {
        TmdDescription d = floodDescription();
        // The first case has two unknown names and the second has one, so the test shows which
        // kind costs the whole case and which only the entry.
        d.cases = {caseOf("No pair", "Flood", {"Missing", "Traffic"}, "Nowhere", {"Nails"}),
                   caseOf("Next", "Flood", {}, "Quake", {"Unlisted", "Nails"})};
        const tarvelo::TmdPlan plan = tarvelo::tmdCasePlan(d, bankSection(), {});
        // The missing pair drops only its own case; its load issue stands, its reinforcement is
        // not looked at; a missing element is skipped.
        QCOMPARE(issueLines(plan), QStringList({"cases[0].loads: \"Missing\" is not in \"loads\"",
                                                "cases[0].seismic: \"Nowhere\" is not in \"seismic\"",
                                                "cases[1].reinforcement: \"Unlisted\" is not in \"reinforcement\""}));
        QCOMPARE(plan.cases.size(), std::size_t(1));
        QCOMPARE(plan.cases[0].name, std::string("Next"));
        QCOMPARE(plan.cases[0].kh, 0.1);
        // The one left is Nails: the unknown name ahead of it does not end the walk through the
        // list.
        QCOMPARE(plan.cases[0].reinforcements.size(), std::size_t(1));
    }

    void waterFunction() {
        TmdDescription d = floodDescription();
        d.cases = {caseOf("Flood", "Flood")};
        const auto section = bankSection();

        // Points returned by the function take the place of the drawn line, so the case has mode 0
        // and no water line of its own.
        auto plan = tarvelo::tmdCasePlan(d, section, [](double, double) {
            return std::optional<std::vector<std::pair<double, double>>>({{1, 2}});
        });
        QCOMPARE(plan.cases.size(), std::size_t(1));
        QCOMPARE(plan.cases[0].pore_mode, 0);
        QVERIFY(plan.cases[0].water_line.empty());

        // Starts as (0, 0), so the 5 and 3.5 compared below can only have come from the call.
        std::pair<double, double> asked;
        // An empty optional means that the function declines. The plan asks it first, with the
        // bank level before the river level, and then falls back to the line drawn from the
        // levels.
        plan = tarvelo::tmdCasePlan(d, section, [&asked](double bank, double river) {
            asked = {bank, river};
            return std::optional<std::vector<std::pair<double, double>>>();
        });
        QCOMPARE(asked, std::make_pair(5.0, 3.5));
        QCOMPARE(plan.cases[0].pore_mode, 1);
        QCOMPARE(plan.cases[0].water_line.back(), std::make_pair(30.0, 3.5));

        plan = tarvelo::tmdCasePlan(d, section,
                                    [](double, double) -> std::optional<std::vector<std::pair<double, double>>> {
                                        // The exception does not leave tmdCasePlan: its text
                                        // follows the water's name in the issue, and the case is
                                        // dropped. The lambda states its return type because a
                                        // body that only throws would be taken to return void.
                                        throw std::invalid_argument("Water: no bank here.");
                                    });
        QVERIFY(plan.cases.empty());
        QCOMPARE(issueLines(plan), QStringList{"cases[0].water: water \"Flood\": Water: no bank here."});

        // The river above the bank is refused by the bank water line itself.
        d.water = {levels("Flood", 3, 4)};
        plan = tarvelo::tmdCasePlan(d, section, {});
        QVERIFY(plan.cases.empty());
        QCOMPARE(plan.issues.size(), std::size_t(1));
        // Only the start of the message is compared, as the wording after it belongs to the water
        // line code.
        QVERIFY(plan.issues[0].message.rfind("water \"Flood\": Water: ", 0) == 0);
    }

    void sectionWithoutGround() {
        const TmdDescription d = floodDescription();
        const tarvelo::TmdPlan plan = tarvelo::tmdCasePlan(d, slope_stability::GeneratedSection{}, {});
        QVERIFY(plan.cases.empty());
        QCOMPARE(plan.issues.size(), std::size_t(1));
        // The path is empty because the trouble lies in the section and not at any place in the
        // description.
        QCOMPARE(plan.issues[0].path, std::string());
        QVERIFY(plan.issues[0].message.rfind("the section built has no ground to put water on: ", 0) == 0);
        // The preview takes the description alone, so it still lists the case for which no plan
        // could be made.
        QCOMPARE(tarvelo::tmdCasesPreview(d).size(), std::size_t(1));
    }
};

// A core application is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(TmdPlanTest)
#include "tst_tmdplan.moc"
