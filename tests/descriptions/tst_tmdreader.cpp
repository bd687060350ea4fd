// The model-description reader: its gates, the keys and sections as a table of changes to one
// usable description (each with the one issue it must give), the records it fills, the reader's
// own assumptions, and every cap at and over its limit.
#include "descriptions/TmdReader.h"

#include "tests/support/cpu_time.h"
#include <QDir>
#include <QtTest>

#include <fstream>
#include <functional>
#include <sstream>

using Json = nlohmann::json;

namespace {

// Binary mode keeps the bytes as stored. A path that cannot be opened gives an empty string, not
// an error, so a missing seed only shows up when seed() parses the empty text.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Parses the sample with the JSON library itself, not with the reader under test, and throws if
// the text is missing or malformed. Each call returns a fresh object, so a test may alter it
// without touching what another test sees.
Json seed(const std::string &name) {
    return Json::parse(readFile(std::string(TARVELO_TEST_DATA "/tmd/") + name));
}

// One "[path] message" line for each issue, in the reader's order, and an empty string for no
// issues. compareIssues() builds its expected text in the same format, so the two must change
// together.
std::string listed(const std::vector<tarvelo::TmdIssue> &issues) {
    std::string text;
    for (const tarvelo::TmdIssue &issue : issues)
        text += "[" + issue.path + "] " + issue.message + "\n";
    return text;
}

// Goes through text, so the reader's own parsing is exercised too. Json keeps object keys sorted,
// so dump() writes them in alphabetical order whatever order a test set them in, and a repeated
// key cannot be expressed this way. Tests that need exact bytes call readTmd() directly, as
// gates() does.
tarvelo::TmdReadResult read(const Json &root) {
    return tarvelo::readTmd(root.dump());
}

// Keeps the order of the list, so a comparison checks the numbering and the sequence of
// assumptions as well as which ones are present.
std::vector<std::string> ids(const tarvelo::TmdDescription &description) {
    std::vector<std::string> out;
    for (const auto &assumption : description.assumptions)
        out.push_back(assumption.id);
    return out;
}

// One row of the table in changesGiveTheirIssues(): a label for the failure message, the seed to
// load, an edit to it and the outcome.
struct Change {
    const char *what;
    const char *seedName;
    // Runs on a copy loaded for this row alone, so an edit may erase or replace whole sections
    // without undoing anything.
    std::function<void(Json &)> change;
    std::vector<tarvelo::TmdIssue> issues; // exactly these, in this order
};

// Compares path, message, count and order in one go, by turning both lists into text. An empty
// want therefore demands that there are no issues. A failing QVERIFY2 returns from this helper
// only: the failure is recorded, but the calling test goes on with its next step.
void compareIssues(const char *what, const std::vector<tarvelo::TmdIssue> &got,
                   const std::vector<tarvelo::TmdIssue> &want) {
    // Must stay the same format as listed(), or equal lists would compare as different.
    std::string expected;
    for (const auto &issue : want)
        expected += "[" + issue.path + "] " + issue.message + "\n";
    const std::string actual = listed(got);
    QVERIFY2(actual == expected, (std::string(what) + ":\n got:\n" + actual + " want:\n" + expected).c_str());
}

} // namespace

// Each private slot is a test function that QtTest runs by itself. The class has no members: the
// slots load their seeds anew, so they can run in any order or alone.
class TestTmdReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every seed of the mutation loop and every try-out sample is a usable description, so that the
    // mutations explore inputs near a valid one; the one faulty seed lists its issues.
    void samplesAreUsable() {
        // The samples are found by name pattern, so a new seed_ or tryout_ file is covered without
        // a change here.
        const QDir dir(TARVELO_TEST_DATA "/tmd");
        const QStringList files = dir.entryList({"seed_*.tmd.json", "tryout_*.tmd.json"}, QDir::Files, QDir::Name);
        // Without a lower bound, a wrong directory or pattern would give an empty list and the
        // loop below would pass having checked nothing.
        QVERIFY(files.size() >= 10);
        for (const QString &file : files) {
            // This seed is meant to raise issues; its exact list is checked after the loop.
            if (file == "seed_faulty.tmd.json")
                continue;
            const auto result = read(seed(file.toStdString()));
            QVERIFY2(result.issues.empty(), qPrintable(file + ":\n" + QString::fromStdString(listed(result.issues))));
            // No issues alone would also be true of a reader that returned an empty description,
            // so something must have been filled in.
            QVERIFY2(!result.description.cases.empty(), qPrintable(file));
        }
        // The faulty seed holds one fault in each section, so that its mutations reach every reader.
        std::string paths;
        // Binding the loop to the issues member keeps the whole temporary result alive until the
        // loop ends.
        for (const auto &issue : read(seed("seed_faulty.tmd.json")).issues)
            paths += issue.path + " ";
        // The order is part of the check: the unknown key "Title" comes first, then the sections
        // in the reader's order, which is not the alphabetical order of the dumped keys. The
        // trailing space comes from the separator added after each path.
        QCOMPARE(paths, std::string("Title slope surface.segments[0].length layers materials[0].unit_weight "
                                    "materials[0].c materials[0].phi water[0].type loads[0].type reinforcement[0].to "
                                    "reinforcement[0].spacing cases[0].water cases[0].loads cases[0].reinforcement[0] "
                                    "assumptions[0].source "));
    }

    // Every number of a description is a finite JSON number: a text, a switch, null, a list or an
    // object in its place is an issue at its path, never a 0, a default or a number read in part.
    void everyNumberIsANumberOrAnIssue_data() {
        // Columns for the test function of the same name without _data; QFETCH there looks them up
        // by these names and types.
        QTest::addColumn<QString>("seedName");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // The pointer is the JSON Pointer used to edit the seed, the path is the dotted form the
        // reader reports for the same place. The pointer also serves as the row's name, so it must
        // be unique. The message may be left out where the usual one applies.
        const auto row = [](const char *seedName, const char *pointer, const char *path,
                            const char *message = "must be a number") {
            QTest::newRow(pointer) << seedName << pointer << path << message;
        };
        row("seed_road.tmd.json", "/source/page", "source.page");
        row("seed_reinforced.tmd.json", "/surface/segments/1/drop", "surface.segments[1].drop");
        row("seed_reinforced.tmd.json", "/layers/0/thickness", "layers[0].thickness");
        row("seed_reinforced.tmd.json", "/materials/0/unit_weight", "materials[0].unit_weight");
        row("seed_reinforced.tmd.json", "/materials/0/phi", "materials[0].phi");
        // A point is judged as a pair: a bad second coordinate is reported at "from" itself, not
        // at "from[1]", and with the pair's message.
        row("seed_reinforced.tmd.json", "/reinforcement/0/from/1", "reinforcement[0].from", "must be [x, y]");
        row("seed_reinforced.tmd.json", "/reinforcement/0/capacity_per_anchor", "reinforcement[0].capacity_per_anchor");
        row("seed_reinforced.tmd.json", "/reinforcement/0/spacing", "reinforcement[0].spacing");
        row("seed_reinforced.tmd.json", "/reinforcement/1/angle_deg", "reinforcement[1].angle_deg");
        row("seed_reinforced.tmd.json", "/reinforcement/1/length", "reinforcement[1].length");
        row("seed_reinforced.tmd.json", "/reinforcement/1/T", "reinforcement[1].T");
        row("seed_reinforced.tmd.json", "/reinforcement/2/bond_stress", "reinforcement[2].bond_stress");
        row("seed_reinforced.tmd.json", "/reinforcement/3/shear_capacity", "reinforcement[3].shear_capacity");
        row("seed_riverbank.tmd.json", "/water/0/bank_level", "water[0].bank_level");
        row("seed_riverbank.tmd.json", "/water/1/river_level", "water[1].river_level");
        row("seed_riverbank.tmd.json", "/seismic/0/kv", "seismic[0].kv");
        // A template value may also be a switch, so its message allows true and false.
        row("seed_riverbank.tmd.json", "/geometry/params/bank_height", "geometry.params.bank_height",
            "must be a number (or true / false)");
        row("seed_dam.tmd.json", "/loads/0/q", "loads[0].q");
        row("seed_dam.tmd.json", "/loads/0/from_x", "loads[0].from_x");
    }

    void everyNumberIsANumberOrAnIssue() {
        QFETCH(QString, seedName);
        QFETCH(QString, pointer);
        QFETCH(QString, path);
        QFETCH(QString, message);
        const Json::json_pointer at(pointer.toStdString());
        const Json sound = seed(seedName.toStdString());
        // Assigning through a JSON Pointer creates a member that does not exist. Without this
        // check a misspelt pointer would add a new key and leave the number it was meant to
        // replace untouched.
        QVERIFY2(sound.contains(at), qPrintable(pointer));
        // The untouched seed must be clean, so that an issue found below comes from the replaced
        // value.
        QVERIFY(read(sound).issues.empty());
        // Each entry is JSON source text. The quoted ones are strings that a lenient conversion
        // could still turn into a number: "12" in full, "3,5" up to the comma and "20abc" up to
        // the letters.
        std::vector<std::string> refused = {R"("12")", R"("3,5")", R"("20abc")", "null", "[1]", "{}"};
        // For the ordinary numbers true is refused as well, so it cannot slip through as 1.
        if (!path.startsWith(QLatin1String("geometry.params")))
            refused.push_back("true"); // a template's switch is true or false
        for (const std::string &text : refused) {
            // Starts again from the sound seed, so one refused value does not leave its mark on
            // the next.
            Json root = sound;
            root[at] = Json::parse(text);
            const auto issues = read(root).issues;
            // Looks for one matching issue instead of comparing the whole list, because a refused
            // value can bring others after it, such as a case that names the record just refused.
            const bool named = std::any_of(issues.begin(), issues.end(), [&](const tarvelo::TmdIssue &issue) {
                return issue.path == path.toStdString() && issue.message == message.toStdString();
            });
            QVERIFY2(named, qPrintable(QString::fromStdString(text + ":\n" + listed(issues))));
        }
    }

    // What is decided before any section is read: the text must parse, be one object, carry the
    // right format and version, and hold numbers a double can store. None of these rows expects an
    // issue about missing sections, although most of the texts have none, so a failed gate must
    // end the reading.
    void gates() {
        // The two required keys without braces, so that a row can add its own content and close
        // the object, or leave it open.
        const std::string header = R"("format":"tarvelo-model-description","schema_version":"0.1")";
        // Holds raw text because many of these inputs, such as two objects in a row or a number
        // like 1e400, cannot be produced from a Json object.
        struct Gate {
            std::string text;
            std::vector<tarvelo::TmdIssue> issues;
            // Set where only the start of the message is fixed; the wording after "not JSON: " is
            // not pinned by this test.
            bool messagePrefixOnly;
        };
        // Both required keys are reported together when missing, but a wrong format hides a wrong
        // version: the row with "other" and "9" gives the format issue alone. In the last row "{"
        // and the header take 60 bytes, so the first of the 100 zeros is byte 61, counted from
        // one.
        const std::vector<Gate> gates{
            {"", {{"", "not JSON: "}}, true},
            {"{" + header + "}{" + header + "}", {{"", "not JSON: "}}, true},
            {"{" + header + ", /* c */ \"cases\": []}", {{"", "not JSON: "}}, true},
            {"[1, 2]", {{"", "the file must be one JSON object"}}, false},
            {"\"text\"", {{"", "the file must be one JSON object"}}, false},
            {"{}", {{"format", "missing"}, {"schema_version", "missing"}}, false},
            {R"({"format":3,"schema_version":"0.1"})", {{"format", "must be text"}}, false},
            {R"({"format":"tarvelo-model-description","schema_version":"0.10"})",
             {{"schema_version", "the file is written for schema 0.10; this program reads 0.1. Ask for the file "
                                 "again in schema 0.1, or use a newer Tarvelo."}},
             false},
            {R"({"format":"other","schema_version":"9"})",
             {{"format", "\"other\" is not a model description (\"tarvelo-model-description\")"}},
             false},
            // A number beyond the largest double is named at its key, never read as another number.
            {"{" + header + R"(,"n":1e400})",
             {{"n", "1e400 is too large a number: it lies beyond the largest a double holds (about 1.8e308)"}},
             false},
            {"{" + header + R"(,"materials":[{"c":-2e999}]})",
             {{"materials[0].c", "-2e999 is too large a number: it lies beyond the largest a double holds (about "
                                 "1.8e308)"}},
             false},
            // A file a crash left as zeros, in whole or at its end, is called damaged.
            {std::string(300, '\0'),
             {{"", "the file is damaged: it holds nothing but zero bytes (300 of them), as a crash or a full disk "
                   "leaves a file that was being written"}},
             false},
            {"{" + header + std::string(100, '\0'),
             {{"", "the file is damaged: its last 100 bytes, from byte 61 on, are zero bytes where its text should "
                   "be, as a crash or a full disk leaves a file that was being written"}},
             false},
        };
        for (const Gate &gate : gates) {
            // Passes the text as it is, since dumping a Json object would lose the very faults
            // these rows are about.
            const auto result = tarvelo::readTmd(gate.text);
            // Checked before the loop, which indexes the result by the expected count and would
            // run past the end of a shorter list.
            QVERIFY2(result.issues.size() == gate.issues.size(), (gate.text + "\n" + listed(result.issues)).c_str());
            for (std::size_t i = 0; i < gate.issues.size(); ++i) {
                QCOMPARE(result.issues[i].path, gate.issues[i].path);
                // rfind() with start position 0 can only match at the beginning, so comparing with
                // 0 is a prefix test.
                if (gate.messagePrefixOnly)
                    QVERIFY2(result.issues[i].message.rfind(gate.issues[i].message, 0) == 0,
                             result.issues[i].message.c_str());
                else
                    QCOMPARE(result.issues[i].message, gate.issues[i].message);
            }
        }
        // A byte-order mark at the start is skipped.
        const std::string bom = "\xEF\xBB\xBF" + seed("seed_road.tmd.json").dump();
        // The three bytes in front are the UTF-8 form of the mark. samplesAreUsable() shows the
        // same seed to be clean without them, so an issue here would come from the mark.
        QVERIFY(tarvelo::readTmd(bom).issues.empty());
    }

    // Each change to a usable seed gives exactly the issues listed.
    void changesGiveTheirIssues() {
        // A root key "slope" gets this explanation instead of the plain "not a key of this file
        // format" that "Title" gets.
        const std::string layersWord = "layers are horizontal bands of constant thickness: a sloping boundary is not "
                                       "modelled";
        // Two patterns recur in the expected lists. A refused record is not known by its name
        // afterwards, so each layer or case that names it adds a "not in" issue. And the issues
        // follow the reader's order of sections, not the order of the edits in the lambda.
        const std::vector<Change> changes{
            {"x_ and note keys",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // These keys are accepted at the root and inside a material alike, and whatever
                 // they hold: a number, text or the list [1].
                 j["x_tool"] = 1;
                 j["note"] = "n";
                 j["notes"] = {1};
                 j["materials"][0]["comment"] = "c";
             },
             {}},
            {"slope", "seed_layers.tmd.json", [](Json &j) { j["slope"] = 2; }, {{"slope", layersWord}}},
            {"Title",
             "seed_layers.tmd.json",
             [](Json &j) { j["Title"] = "t"; },
             {{"Title", "not a key of this file format"}}},
            {"alpha before zeta",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // Set in reverse on purpose. The dumped text has alpha first, and the issues are
                 // expected in that order.
                 j["zeta"] = 1;
                 j["alpha"] = 1;
             },
             {{"alpha", "not a key of this file format"}, {"zeta", "not a key of this file format"}}},
            {"page 0",
             "seed_road.tmd.json",
             [](Json &j) { j["source"]["page"] = 0; },
             {{"source.page", "0 is out of range: it must be at least 1 and at most 100000"}}},
            {"source as text",
             "seed_road.tmd.json",
             [](Json &j) { j["source"] = "p"; },
             {{"source", "must be an object"}}},
            {"geometry and layers",
             "seed_road.tmd.json",
             [](Json &j) { j["layers"] = Json::array(); },
             {{"", "both \"geometry\" (a template) and \"surface\" / \"layers\" are given: give one"},
              {"materials", "missing"}}},
            {"retired template",
             "seed_road.tmd.json",
             [](Json &j) { j["geometry"]["template"] = "River bank (gabion wall)"; },
             {{"geometry.template", "\"River bank (gabion wall)\" was replaced by \"River bank (gabion on piles)\", a "
                                    "section of its own with values of its own (see its params)"},
              {"materials", "missing"}}},
            {"lower-case template",
             "seed_road.tmd.json",
             [](Json &j) { j["geometry"]["template"] = "river bank (riprap facing)"; },
             {{"geometry.template",
               "\"river bank (riprap facing)\" is not a Job type of File > New from template (\"Road embankment\", "
               "\"Excavation (cut)\", \"Fill (one-sided, benched)\", \"Retaining wall (cantilever)\", \"Piling wall "
               "(spaced soldier piles)\", \"Earth dam (homogeneous)\", \"Earth dam (zoned, central core)\", \"River "
               "bank (riprap facing)\", \"River bank (piles A-B)\", \"River bank (deck on piles)\", \"River bank "
               "(gabion on piles)\")"},
              {"materials", "missing"}}},
            {"param of another job",
             "seed_road.tmd.json",
             [](Json &j) {
                 // Both faults are reported, one for a key this template does not have and one for
                 // a value of the wrong kind. A bad value does not make the template itself
                 // unusable: unlike the rows with a refused template, no "materials" issue
                 // follows.
                 j["geometry"]["params"]["bank_height"] = 3;
                 j["geometry"]["params"]["road_width"] = "8";
             },
             {{"geometry.params.bank_height", "not a value of \"Road embankment\""},
              {"geometry.params.road_width", "must be a number (or true / false)"}}},
            {"4 slopes",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // One issue for the list as a whole, at its own path, not one for the fourth
                 // slope.
                 j["surface"]["segments"] = Json::parse(
                     R"([{"length":1,"drop":1},{"length":1,"drop":2},{"length":1,"drop":3},{"length":1,"drop":4}])");
             },
             {{"surface.segments", "4 slopes: this reader takes three at most"}}},
            {"rise and zero length",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // A negative drop is a rise and gets a message of its own, while a zero length
                 // gets the usual range message: here the lower bound is excluded and the upper
                 // one, 100000, included.
                 j["surface"]["segments"][1]["drop"] = -1;
                 j["surface"]["segments"][2]["length"] = 0;
             },
             {{"surface.segments[1].drop",
               "a rise: the ground is entered from the crest down to the toe, falling to the right"},
              {"surface.segments[2].length", "0 is out of range: it must be more than 0 and at most 100000"}}},
            {"surface alone",
             "seed_layers.tmd.json",
             [](Json &j) { j.erase("layers"); },
             {{"layers", "missing (the soil layers, with \"surface\")"}}},
            {"7 layers",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // The seed has three layers, so four more make seven, one over the limit of six.
                 for (int i = 0; i < 4; ++i)
                     j["layers"].push_back({{"material", "Clay"}, {"thickness", 1}});
             },
             {{"layers", "7 layers: this reader takes six at most"}}},
            {"Clay vs clay",
             "seed_layers.tmd.json",
             [](Json &j) { j["materials"][1]["name"] = "clay"; },
             {{"layers[1].material", "\"Clay\" is not in \"materials\""}}},
            {"phi 90, unit weight 0",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // One bad value refuses the whole material, so both names are lost and all three
                 // layers then fail to find theirs. The materials are reported in list order,
                 // although the second is edited first.
                 j["materials"][1]["phi"] = 90;
                 j["materials"][0]["unit_weight"] = 0;
             },
             {{"materials[0].unit_weight", "0 is out of range: it must be more than 0 and at most 100"},
              {"materials[1].phi", "90 is out of range: it must be at most 89.999"},
              {"layers[0].material", "\"Sand\" is not in \"materials\""},
              {"layers[1].material", "\"Clay\" is not in \"materials\""},
              {"layers[2].material", "\"Sand\" is not in \"materials\""}}},
            {"c 1000000, unit weight 100",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // The unit weight sits exactly on its upper limit of 100, which is accepted; a c
                 // of 1000000 passes as well.
                 j["materials"][1]["c"] = 1000000;
                 j["materials"][1]["unit_weight"] = 100;
             },
             {}},
            {"repeated material",
             "seed_layers.tmd.json",
             [](Json &j) { j["materials"].push_back(j["materials"][0]); },
             {{"materials[2].name", "\"Sand\" is used twice"}}},
            {"water 4.5 below 4.51",
             "seed_riverbank.tmd.json",
             [](Json &j) {
                 // A river just 0.01 above the bank is already refused, whereas the next row
                 // allows 1e-10. The comparison therefore has a small tolerance for rounding,
                 // somewhere between the two. The refused set of levels is "Drawdown", which the
                 // second case names.
                 j["water"][1]["bank_level"] = 4.5;
                 j["water"][1]["river_level"] = 4.51;
             },
             {{"water[1].bank_level", "the level in the bank (4.5) is below the river (4.51): a rising river filling "
                                      "the bank cannot be represented by a standing water line"},
              {"cases[1].water", "\"Drawdown\" is not in \"water\""}}},
            {"river 1e-10 above the bank",
             "seed_riverbank.tmd.json",
             [](Json &j) { j["water"][0]["river_level"] = 5 + 1e-10; },
             {}},
            {"transient",
             "seed_riverbank.tmd.json",
             [](Json &j) { j["water"][0]["type"] = "transient"; },
             {{"water[0].type", "a transient drawdown is not modelled: give the levels after the drawdown (\"levels\" "
                                "with the bank level above the river) for the steady stand-in"},
              {"cases[0].water", "\"Normal\" is not in \"water\""}}},
            {"Levels",
             "seed_riverbank.tmd.json",
             [](Json &j) { j["water"][0]["type"] = "Levels"; },
             {{"water[0].type", "\"Levels\" is not a water type (none, levels, ru)"},
              {"cases[0].water", "\"Normal\" is not in \"water\""}}},
            {"ru 1.2",
             "seed_layers.tmd.json",
             [](Json &j) { j["water"][0]["ru"] = 1.2; },
             {{"water[0].ru", "1.2 is out of range: it must be at most 1"},
              {"cases[0].water", "\"ru\" is not in \"water\""}}},
            {"q 1001 and a line load",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // The load "P" is refused for its type alone, so its missing q is not reported as
                 // well. No case names it, so only "Traffic" brings a further issue from the
                 // cases.
                 j["loads"][0]["q"] = 1001;
                 j["loads"].push_back({{"name", "P"}, {"type", "line"}});
             },
             {{"loads[0].q", "1001 is out of range: it must be at most 1000"},
              {"loads[1].type", "a line load is not modelled: only a vertical surcharge (kPa over a strip)"},
              {"cases[0].loads[0]", "\"Traffic\" is not in \"loads\""}}},
            {"empty strip",
             "seed_layers.tmd.json",
             [](Json &j) { j["loads"][0]["to_x"] = 0; },
             {{"loads[0].to_x", "the strip must end to the right of where it starts (0)"},
              {"cases[0].loads[0]", "\"Traffic\" is not in \"loads\""}}},
            {"+x anchor",
             "seed_reinforced.tmd.json",
             [](Json &j) {
                 // From (0, 0) to (3, 0) the element runs towards +x, out of the ground, so it is
                 // refused for its direction although both points are valid in themselves.
                 j["reinforcement"][0]["from"] = {0, 0};
                 j["reinforcement"][0]["to"] = {3, 0};
             },
             {{"reinforcement[0].to",
               "lies out of the slope from \"from\" (towards +x, where the slope falls): an element pulling that way "
               "carries nothing. \"from\" is the head at the face, \"to\" the anchored end, towards -x."},
              {"cases[0].reinforcement[0]", "\"Anchor row\" is not in \"reinforcement\""}}},
            {"both position forms",
             "seed_reinforced.tmd.json",
             [](Json &j) { j["reinforcement"][0]["angle_deg"] = 10; },
             {{"reinforcement[0]", "give its position as \"from\" and \"to\", or as \"head\", \"angle_deg\" and "
                                   "\"length\""},
              {"cases[0].reinforcement[0]", "\"Anchor row\" is not in \"reinforcement\""}}},
            {"T with spacing",
             "seed_reinforced.tmd.json",
             [](Json &j) { j["reinforcement"][1]["spacing"] = 2; },
             {{"reinforcement[1].spacing", "\"T\" is already per metre of slope: a spacing would divide nothing. Give "
                                           "\"capacity_per_anchor\" with \"spacing\" instead, or no spacing"},
              {"cases[0].reinforcement[1]", "\"Nail\" is not in \"reinforcement\""}}},
            {"T and capacity",
             "seed_reinforced.tmd.json",
             [](Json &j) { j["reinforcement"][0]["T"] = 2; },
             {{"reinforcement[0]", "give \"T\" (kN per metre of slope) or \"capacity_per_anchor\" with \"spacing\", "
                                   "one of them"},
              {"cases[0].reinforcement[0]", "\"Anchor row\" is not in \"reinforcement\""}}},
            {"no bond_stress",
             "seed_reinforced.tmd.json",
             [](Json &j) { j["reinforcement"][2].erase("bond_stress"); },
             {{"reinforcement[2].bond_stress",
               "missing: without a bond stress the full tensile capacity acts however short the length beyond the "
               "slip surface. Give a bond stress (kN/m per metre of length, both faces together)"},
              {"cases[0].reinforcement[2]", "\"Grid\" is not in \"reinforcement\""}}},
            {"cases empty",
             "seed_layers.tmd.json",
             [](Json &j) { j["cases"] = Json::array(); },
             {{"cases", "empty: at least one case"}}},
            {"cases missing", "seed_layers.tmd.json", [](Json &j) { j.erase("cases"); }, {{"cases", "missing"}}},
            {"case loads",
             "seed_layers.tmd.json",
             [](Json &j) {
                 // Two ways to get the list wrong: plain text in place of a list is reported at
                 // the list, and a number inside a list at its index.
                 j["cases"].push_back({{"name", "B"}, {"water", "ru"}, {"loads", "Traffic"}});
                 j["cases"].push_back({{"name", "C"}, {"water", "ru"}, {"loads", {3}}});
             },
             {{"cases[1].loads", "must be a list of names"}, {"cases[2].loads[0]", "must be a name"}}},
            {"seismic",
             "seed_riverbank.tmd.json",
             [](Json &j) {
                 // The added entry with a kh of -1 raises no issue; only the value above 1 does.
                 // Refusing "Quake" then leaves the second case without its entry.
                 j["seismic"][0]["kh"] = 1.5;
                 j["seismic"].push_back({{"name", "Low"}, {"kh", -1}});
             },
             {{"seismic[0].kh", "1.5 is out of range: it must be at most 1"},
              {"cases[1].seismic", "\"Quake\" is not in \"seismic\""}}},
            {"assumptions",
             "seed_riverbank.tmd.json",
             [](Json &j) {
                 // The second assumption takes the id of the first, and the issue is placed at the
                 // later one. Source words are case-sensitive: "drawing" is accepted, "Drawing" is
                 // not.
                 j["assumptions"][1]["id"] = "A1";
                 j["assumptions"][2]["source"] = "Drawing";
             },
             {{"assumptions[1].id", "\"A1\" is used twice"},
              {"assumptions[2].source", "\"Drawing\" is not a source (drawing, text, assumed)"}}},
            {"a name with a line break",
             "seed_layers.tmd.json",
             [](Json &j) { j["materials"][0]["name"] = "Sa\nnd"; },
             {{"materials[0].name", "must not hold a line break or other control character"},
              {"layers[0].material", "\"Sand\" is not in \"materials\""},
              {"layers[2].material", "\"Sand\" is not in \"materials\""}}},
            {"an id with a tab and a key with a line break",
             "seed_riverbank.tmd.json",
             [](Json &j) {
                 // The line break in the key appears in the path as a backslash and an n, so that
                 // an issue stays on one line. The unknown key is reported before the assumptions.
                 j["assumptions"][0]["id"] = "A\t1";
                 j["bad\nkey"] = 1;
             },
             {{"bad\\nkey", "not a key of this file format"},
              {"assumptions[0].id", "must not hold a line break or other control character"}}},
            {"a line separator in a name",
             "seed_layers.tmd.json",
             [](Json &j) { j["cases"][0]["name"] = "A\u2028B"; },
             {{"cases[0].name", "must not hold a line break or other control character"}}},
        };
        for (const Change &change : changes) {
            // Loaded again for each row, so no edit carries over to the next.
            Json root = seed(change.seedName);
            change.change(root);
            // A row that fails does not stop the loop, so one run shows all the rows that differ.
            compareIssues(change.what, read(root).issues, change.issues);
        }
    }

    // Checks the values stored from usable descriptions, one block per seed or variant, each with
    // its own result. The references taken inside a block point into that result, so it must stay
    // a named variable.
    void recordsAreFilled() {
        {
            const auto result = read(seed("seed_road.tmd.json"));
            const auto &d = result.description;
            QCOMPARE(d.title, std::string("Road embankment on soft clay"));
            QCOMPARE(d.sourceFile, std::string("road.pdf"));
            QVERIFY(d.usesTemplate);
            // "Road embankment" is the first of the job types the reader lists in its message for
            // an unknown template, hence index 0.
            QCOMPARE(d.jobIndex, 0);
            QCOMPARE(d.params.size(), std::size_t(3));
            // Parameters are stored as name and value pairs in alphabetical order, and the value
            // stays a Json, so that a switch remains true or false and does not become a number.
            QCOMPARE(d.params[0].first, std::string("has_water_table"));
            QVERIFY(d.params[0].second == Json(true));
            QCOMPARE(d.params[1].first, std::string("height"));
            // Names just the values left out of the file. It is the last entry, because the reader
            // appends its own assumptions after those of the file.
            QCOMPARE(d.assumptions.back().text,
                     std::string("\"Road embankment\": the values the file does not give keep the template window's "
                                 "own: road_width, ground_y, n_layers, traffic_load, water_y."));
        }
        {
            Json root = seed("seed_road.tmd.json");
            // A page is counted whole: 2.7 is no page, and never page 2; 2.0 is page 2.
            root["source"]["page"] = 2.7;
            // The fraction is refused, not rounded down: 2.7 must not quietly become page 2.
            compareIssues("page with a fraction", read(root).issues,
                          {{"source.page", "2.7 is not a whole number: a page is counted 1, 2, 3, ..."}});
            // dump() writes this as 2.0, a floating-point number in the text, so the reader has to
            // judge the value and not how it is written.
            root["source"]["page"] = 2.0;
            // value_or(-1) turns a page that was not stored into a plain mismatch, where reading
            // the empty optional directly would be undefined.
            QCOMPARE(read(root).description.sourcePage.value_or(-1), 2);
        }
        {
            const auto result = read(seed("seed_layers.tmd.json"));
            const auto &sketch = result.description.sketch;
            QCOMPARE(sketch.origin, std::string("ai"));
            // The seed has three segments and the sketch four surface entries, one more than the
            // slopes, so an index here is not that of the segment list.
            QCOMPARE(sketch.surface.size(), std::size_t(4));
            QCOMPARE(sketch.surface[1].fall, 4.0);
            QCOMPARE(sketch.layers.size(), std::size_t(3));
            // Layer ids count from one while the list counts from zero, so the layer at index 1
            // has id 2.
            QCOMPARE(sketch.layers[1].id, 2);
            QCOMPARE(sketch.layers[1].name, std::string("Clay"));
            QVERIFY(sketch.layers[0].top && !sketch.layers[1].top);
            // A layer in the file only names its material; these numbers were copied from the
            // entry of that name. Layer 1 takes them from "Clay", layer 2 from "Sand".
            QCOMPARE(sketch.layers[1].phi.value_or(-1), 22.0);
            QCOMPARE(sketch.layers[2].unit_weight.value_or(-1), 18.0);
        }
        {
            // Seven layers are all stored, though refused.
            Json root = seed("seed_layers.tmd.json");
            // Added in the same way as in the "7 layers" row above, which checks the issue; this
            // block checks what is stored in spite of it.
            for (int i = 0; i < 4; ++i)
                root["layers"].push_back({{"material", "Clay"}, {"thickness", 1}});
            QCOMPARE(read(root).description.sketch.layers.size(), std::size_t(7));
        }
        {
            const auto result = read(seed("seed_reinforced.tmd.json"));
            QVERIFY2(result.issues.empty(), listed(result.issues).c_str());
            const auto &r = result.description.reinforcement;
            QCOMPARE(r.size(), std::size_t(5));
            // The mode follows from the keys given: "capacity_per_anchor" with "spacing" gives 1,
            // "T" gives 0 and "bond_stress" gives 2. Of the first and third elements, only the one
            // with a bond stress is marked as dependent on the factor of safety.
            QCOMPARE(r[0].element.capacity_mode, 1);
            QCOMPARE(r[0].element.anchor_spacing, 2.5);
            QVERIFY(!r[0].element.fos_dependent);
            QCOMPARE(r[1].element.capacity_mode, 0);
            QCOMPARE(r[1].element.capacity, 80.0);
            QCOMPARE(r[2].element.capacity_mode, 2);
            QVERIFY(r[2].element.fos_dependent);
            QCOMPARE(r[3].element.pile_spacing, 1.2);
            QCOMPARE(r[3].element.type, 1);
            // The sheet pile by its head, straight down: (16, 6) to (16, -2) exactly.
            QCOMPARE(r[4].element.pile_spacing, 1.0);
            QCOMPARE(r[4].element.x2, 16.0);
            // The head is at y = 6 and the full length of 8 goes downwards: 6 - 8 = -2, with x
            // unchanged at 16.
            QCOMPARE(r[4].element.y2, -2.0);
            QCOMPARE(r[4].values["shear_capacity"].get<double>(), 150.0);
            const auto &texts = result.description.assumptions;
            // Searches by text, so the test does not depend on where the note stands in the list.
            // The spacings are those of the anchor row and the pile, in element order; the sheet
            // pile's 1.0 is not listed.
            QVERIFY(std::any_of(texts.begin(), texts.end(), [](const auto &a) {
                return a.text == "Per-anchor and per-pile capacities were divided by their out-of-plane spacing (2.5, "
                                 "1.2 m).";
            }));
        }
        {
            // The head form at (2, 10), 90 degrees down, 4 long: exactly (2, 10) to (2, 6).
            Json root = seed("seed_reinforced.tmd.json");
            // Only the head and the length change; the angle stays that of the seed, straight
            // down. The end is therefore at y = 10 - 4 = 6.
            root["reinforcement"][4]["head"] = {2, 10};
            root["reinforcement"][4]["length"] = 4;
            const auto result = read(root);
            QVERIFY2(result.issues.empty(), listed(result.issues).c_str());
            const auto &e = result.description.reinforcement[4].element;
            QCOMPARE(e.x1, 2.0);
            QCOMPARE(e.y1, 10.0);
            QCOMPARE(e.x2, 2.0);
            QCOMPARE(e.y2, 6.0);
        }
        {
            const auto result = read(seed("seed_dam.tmd.json"));
            QCOMPARE(result.description.cases[0].loads.size(), std::size_t(2));
            // QCOMPARE compares doubles relative to their size, so against 0.0 nothing but a zero
            // passes.
            QCOMPARE(result.description.seismic[0].kv, 0.0);
        }
    }

    // Checks which assumptions the reader adds by itself, how it numbers them and in what order.
    // The seed is reshaped so that one description triggers six of them.
    void readerAssumptionIds() {
        Json root = seed("seed_riverbank.tmd.json");
        // Leaves A1 and A2 as the file's own assumptions, ahead of the reader's.
        root["assumptions"].erase(2);
        root["seismic"] = Json::array();
        // The seismic list is now empty, so the case must stop naming an entry of it. Otherwise
        // that would be an issue, and with an issue the reader adds no assumptions at all.
        root["cases"][1].erase("seismic");
        // A single vertical sheet pile, given by its two points, is enough to bring up the three
        // notes on reinforcement expected below.
        root["reinforcement"] =
            Json::parse(R"([{"name":"Wall","type":"sheet_pile","from":[3,6],"to":[3,-4],"shear_capacity":100}])");
        const auto result = read(root);
        QVERIFY2(result.issues.empty(), listed(result.issues).c_str());
        // The reader's own ids are R1, R2 and so on, counted separately from the file's and in the
        // order the notes are added.
        QCOMPARE(ids(result.description), (std::vector<std::string>{"A1", "A2", "R1", "R2", "R3", "R4", "R5", "R6"}));
        const auto &a = result.description.assumptions;
        QCOMPARE(a[0].text, std::string("Bed level read from the drawing (drawing)"));
        QVERIFY(a[0].needs_confirmation && a[6].needs_confirmation);
        // A bank level of 5 above a river at 2 within one case is what triggers this note; the
        // case name and both levels are written into it.
        QCOMPARE(a[2].text, std::string("Case \"Rapid drawdown\": the bank at 5 above the river at 2 is a rapid "
                                        "drawdown taken as a STEADY water line: down the face between the two levels, "
                                        "no transient seepage."));
        // Only the opening words are compared, which identifies the note without fixing the rest
        // of its text.
        QVERIFY(a[3].text.rfind("Reinforcement \"Wall\": a sheet pile", 0) == 0);
        QVERIFY(a[4].text.rfind("Anchor, pile and sheet pile forces", 0) == 0);
        QVERIFY(a[5].text.rfind("A pile's or sheet pile's shear capacity", 0) == 0);
        QVERIFY(a[6].text.rfind("\"River bank (riprap facing)\": the values", 0) == 0); // the template's defaults
        // The frame the levels are read in, so that a level measured from the base is caught in the review.
        QCOMPARE(a[7].text, std::string("Water levels (bank_level, river_level) are elevations y in the template's own "
                                        "frame, the one its values such as ground_y, bed_y and river_level are given "
                                        "in; they are not heights above the base of the section."));

        // With any issue, no reader assumption.
        root["title"] = 3;
        const auto refused = read(root);
        // A title that is not text is a small fault and the sections are still read, yet it is
        // enough to suppress all six reader assumptions. The two from the file remain.
        QCOMPARE(refused.issues.size(), std::size_t(1));
        QCOMPARE(ids(refused.description), (std::vector<std::string>{"A1", "A2"}));
    }

    // The same frame note as in the test above, but for a section drawn with "surface" and
    // "layers": there it can give actual heights, because the toe is the origin. A first run
    // without levels shows that the note depends on them.
    void levelsAreSaidToBeElevationsFromTheToe() {
        Json root = seed("seed_layers.tmd.json");
        root["water"] = Json::parse(R"([{"name": "Dry", "type": "none"}])");
        // The seed's cases name the water entry "ru", which has just been replaced, so they are
        // replaced too.
        root["cases"] = Json::parse(R"([{"name": "Dry", "water": "Dry"}])");
        const auto dry = read(root);
        QVERIFY2(dry.issues.empty(), listed(dry.issues).c_str());
        // Counts instead of searching, so a note added twice would fail as well.
        const auto frameSaid = [](const tarvelo::TmdDescription &d) {
            return std::count_if(d.assumptions.begin(), d.assumptions.end(),
                                 [](const auto &a) { return a.text.rfind("Water levels (bank_level", 0) == 0; });
        };
        QCOMPARE(frameSaid(dry.description), 0); // no level, nothing to say

        // No case uses this entry. That it is in the water list with a level is enough for the
        // note to appear.
        root["water"].push_back(Json::parse(R"({"name": "High", "type": "levels", "bank_level": 6})"));
        const auto wet = read(root);
        QVERIFY2(wet.issues.empty(), listed(wet.issues).c_str());
        QCOMPARE(frameSaid(wet.description), 1);
        // With the toe at y = 0 the crest height is the total fall of the surface, 7, and the base
        // at -11 lies 11 below the toe.
        QCOMPARE(wet.description.assumptions.back().text,
                 std::string("Water levels (bank_level, river_level) are elevations y with the toe of the ground "
                             "surface at y = 0: the crest is at y = 7 and the base of the lowest layer at y = -11. "
                             "They are not heights above the base."));
        QVERIFY(wet.description.assumptions.back().needs_confirmation);
    }

    // Numbers in messages have three decimals at most, no trailing zeros and no exponent. The
    // message texts compared in the other tests rely on this format.
    void numbers() {
        QCOMPARE(tarvelo::num(0.5), std::string("0.5"));
        QCOMPARE(tarvelo::num(100), std::string("100"));
        QCOMPARE(tarvelo::num(89.999), std::string("89.999"));
        QCOMPARE(tarvelo::num(1000000), std::string("1000000"));
        QCOMPARE(tarvelo::num(1.0 / 3.0), std::string("0.333"));
        // Rounded to three decimals this is a negative zero, which plain formatting would print
        // with its sign.
        QCOMPARE(tarvelo::num(-0.0001), std::string("0")); // never "-0"
        QCOMPARE(tarvelo::num(0), std::string("0"));
        QCOMPARE(tarvelo::num(-2.5), std::string("-2.5"));
    }

    // Every cap at its limit passes and one over it is an issue.
    void caps() {
        const Json layers = seed("seed_layers.tmd.json");
        // Keeps just the issues, since these blocks look at acceptance and not at the stored
        // records.
        auto issuesOf = [](const Json &root) { return read(root).issues; };
        {
            // The whole text: padding to exactly 1 MiB passes; one byte more is refused before parsing.
            std::string text = layers.dump();
            // Spaces after the closing brace are valid JSON, so the size changes and the content
            // does not. The subtraction is unsigned and relies on the seed being smaller than the
            // cap.
            text += std::string(tarvelo::kTmdMaxTextBytes - text.size(), ' ');
            QVERIFY(tarvelo::readTmd(text).issues.empty());
            text += ' ';
            const auto over = tarvelo::readTmd(text).issues;
            QCOMPARE(over.size(), std::size_t(1));
            // 1048576 + 1 = 1048577. The message gives the true size, not just that the limit was
            // passed.
            QCOMPARE(over[0].message, std::string("the text holds 1048577 bytes: this reader takes 1048576 at most"));
        }
        {
            // Nesting: 32 levels in an x_ key pass, 33 do not; a million brackets end quickly.
            auto nested = [&](int depth) {
                Json root = layers;
                Json inner = 1;
                // Starts at 1 because the root object is itself a level: for a depth of 32 the
                // loop adds 31 lists around the number.
                for (int i = 1; i < depth; ++i)
                    inner = Json::array({inner});
                root["x_deep"] = inner;
                return root;
            };
            QVERIFY(issuesOf(nested(32)).empty());
            // The content of an x_ key is otherwise ignored, but its depth still counts.
            const auto over = issuesOf(nested(33));
            QCOMPARE(over.size(), std::size_t(1));
            QCOMPARE(over[0].message, std::string("lists and objects nested 33 deep: this reader takes 32 at most"));
            const test_support::ThreadCpuStopwatch spent; // CPU time: a loaded machine stretches the clock
            // A million bytes is below the size cap of 1048576, so the text gets past that check
            // and it is the nesting that must stop it. The single issue also shows that the
            // brackets do not each add one.
            QCOMPARE(tarvelo::readTmd(std::string(1000000, '[')).issues.size(), std::size_t(1));
            QVERIFY(spent.seconds() < 1.0);
        }
        {
            Json root = layers;
            // Fills up to the limit from whatever the seed holds. The current size goes into the
            // name, so the added names differ from one another.
            while (root["cases"].size() < 50)
                root["cases"].push_back({{"name", "C" + std::to_string(root["cases"].size())}, {"water", "ru"}});
            QVERIFY(issuesOf(root).empty());
            root["cases"].push_back({{"name", "last"}, {"water", "ru"}});
            compareIssues("51 cases", issuesOf(root), {{"cases", "51 entries: this reader takes 50 at most"}});
        }
        {
            Json root = layers;
            // The names must differ here, since a repeated material name is an issue of its own.
            // Each material has valid values, so the count is the only thing that can fail.
            while (root["materials"].size() < 100)
                root["materials"].push_back({{"name", "M" + std::to_string(root["materials"].size())},
                                             {"unit_weight", 18},
                                             {"c", 1},
                                             {"phi", 30}});
            QVERIFY(issuesOf(root).empty());
            root["materials"].push_back({{"name", "last"}, {"unit_weight", 18}, {"c", 1}, {"phi", 30}});
            compareIssues("101 materials", issuesOf(root),
                          {{"materials", "101 entries: this reader takes 100 at most"}});
            root = layers;
            root["cases"][0]["loads"] = Json::array();
            // The same valid name 101 times: the list gets one issue for its length and no "not
            // in" issues.
            for (int i = 0; i < 101; ++i)
                root["cases"][0]["loads"].push_back("Traffic");
            compareIssues("101 load names", issuesOf(root),
                          {{"cases[0].loads", "101 entries: this reader takes 100 at most"}});
        }
        {
            // Names count characters, not bytes.
            Json root = layers;
            // Each character takes two bytes in UTF-8, so 100 of them make 200 bytes. A limit
            // counted in bytes would refuse this name.
            std::string name;
            for (int i = 0; i < 100; ++i)
                name += "\xC3\xA9"; // é
            root["cases"][0]["name"] = name;
            QVERIFY(issuesOf(root).empty());
            // One single-byte character more makes 101 characters in 201 bytes.
            root["cases"][0]["name"] = name + "x";
            compareIssues("101-character name", issuesOf(root),
                          {{"cases[0].name", "101 characters: this reader takes 100 at most"}});
            root = layers;
            // The title has a larger limit than the names, 2000 characters.
            root["title"] = std::string(2000, 't');
            QVERIFY(issuesOf(root).empty());
            root["title"] = std::string(2001, 't');
            compareIssues("2001-character title", issuesOf(root),
                          {{"title", "2001 characters: this reader takes 2000 at most"}});
        }
        {
            Json root = layers;
            // Both values lie exactly on their limits, one at the lower end and one at the upper,
            // and both ends are included.
            root["loads"][0]["from_x"] = -100000;
            root["layers"][0]["thickness"] = 100000;
            QVERIFY(issuesOf(root).empty());
            // Over by 0.001, the smallest step the messages can show, so the text prints
            // 100000.001 and not a rounded value that would look allowed.
            root["loads"][0]["from_x"] = -100000.001;
            root["layers"][0]["thickness"] = 100000.001;
            compareIssues("coordinates over the cap", issuesOf(root),
                          {{"layers[0].thickness", "100000.001 is out of range: it must be at most 100000"},
                           {"loads[0].from_x", "-100000.001 is out of range: it must be at least -100000 and at "
                                               "most 100000"},
                           {"cases[0].loads[0]", "\"Traffic\" is not in \"loads\""}});
            root = layers;
            // Unlike 1e400 in gates(), this is a finite double, so it passes the check on number
            // size and must be caught by the range of the field.
            root["surface"]["segments"][1]["length"] = 1e300;
            const auto huge = issuesOf(root);
            QCOMPARE(huge.size(), std::size_t(1));
            QCOMPARE(huge[0].path, std::string("surface.segments[1].length"));
            root = seed("seed_reinforced.tmd.json");
            // Only x is over the limit. The issue is placed at the point and gives the offending
            // coordinate, and the element is then missing for the case that names it.
            root["reinforcement"][0]["to"] = {-100001, 6};
            compareIssues("a point over the cap", issuesOf(root),
                          {{"reinforcement[0].to", "-100001 is out of range: it must be at least -100000 and at "
                                                   "most 100000"},
                           {"cases[0].reinforcement[0]", "\"Anchor row\" is not in \"reinforcement\""}});
        }
        {
            Json root = seed("seed_road.tmd.json");
            root["source"]["page"] = 100000;
            // Reads the stored page as well as accepting it, so the largest allowed value is shown
            // to arrive unchanged.
            QCOMPARE(read(root).description.sourcePage.value_or(-1), 100000);
            root["source"]["page"] = 100001;
            compareIssues("page over the cap", issuesOf(root),
                          {{"source.page", "100001 is out of range: it must be at most 100000"}});
        }
    }
};

// Runs the slots without creating an application object, so code that needs an event loop would
// not work here. The include after it brings in moc's output for the Q_OBJECT class, which is
// needed because the class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestTmdReader)
#include "tst_tmdreader.moc"
