// The reinforcement elements in the project JSON: every field of every kind and capacity mode
// written and read back, the kind and mode as words, the defaults of a short element and the
// refusals of a damaged one.
#include "DocumentSamples.h"
#include "document/ProjectJson.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

using json = nlohmann::json;
using slope_stability::Reinforcement;

// The round-trip table carries whole elements in its column, which needs the record registered as
// a metatype.
Q_DECLARE_METATYPE(Reinforcement)
Q_DECLARE_METATYPE(std::string)

namespace {

// A blank number is held as NaN, and NaN is unequal to itself, so two blanks need their own test.
// Everything else must match exactly, without a tolerance.
bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// An element whose every field the window edits holds its own value, so a field written under
// another's key or read into another's place shows.
Reinforcement distinct(int type, int mode) {
    Reinforcement e;
    e.x1 = 1.5;
    e.y1 = -2.25;
    e.x2 = 30.125;
    e.y2 = 4.0;
    e.capacity = 51.5;
    // Kind and mode come from the caller while all other fields are filled regardless. An anchor
    // therefore carries pile values too, and the round trip shows that nothing is left out because
    // the mode has no use for it.
    e.type = type;
    e.capacity_mode = mode;
    e.bond_diameter = 0.15;
    e.bond_stress = 120.5;
    e.tendon_area = 0.000491;
    e.tendon_fy = 500000.0;
    e.tendon_capacity = 210.0;
    e.anchor_spacing = 2.5;
    e.bond_length = 6.75;
    e.shear_capacity = 33.0;
    e.shear_reduction = 1.25;
    // This switch and the next are the opposite of what a short element gets, so a key that is not
    // written or not read back shows as a changed value.
    e.distribute_pullout = true;
    e.fos_dependent = false;
    e.pile_shear_capacity = 140.0;
    e.pile_spacing = 1.8;
    e.ito_D2 = 1.1;
    e.ito_c = 12.0;
    e.ito_phi_deg = 28.0;
    e.ito_gamma = 19.5;
    return e;
}

// The state must hold at least one element; with an empty list the second at() throws.
json firstElement(const tarvelo::ProjectState &state) {
    return json::parse(tarvelo::projectToJsonString(state)).at("reinforcements").at(0);
}

// Puts any JSON value in place of the list, which lets the refusal rows pass something that is no
// list at all.
std::string projectWithElements(const json &elements) {
    json project = json::parse(samples::minimalProject());
    project["reinforcements"] = elements;
    return project.dump();
}

// Returns "accepted" when nothing is thrown, so a damaged element that slips through fails the
// comparison with a readable text.
QString refusalOf(const std::string &text) {
    try {
        tarvelo::projectFromJsonString(text);
    } catch (const tarvelo::ProjectFormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("accepted");
}

} // namespace

// The tests look at the elements from both sides. The round trip and the word table start from
// records and check what is written and read back; the short element and the refusals start from
// JSON that the writer would not produce. The key order is checked on the written text itself.
class TestProjectJsonReinforcement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsEveryField_data();
    void roundTripKeepsEveryField();
    void kindAndModeAreWords_data();
    void kindAndModeAreWords();
    void elementKeysInByteOrder();
    void shortElementTakesTheDefaults();
    void refusesWithASentence_data();
    void refusesWithASentence();
};

void TestProjectJsonReinforcement::roundTripKeepsEveryField_data() {
    QTest::addColumn<Reinforcement>("element");
    QTest::newRow("direct anchor") << distinct(0, 0);
    QTest::newRow("bonded anchor") << distinct(0, 1);
    // A sheet is not a kind of its own in the record: it is kind 0 with mode 2.
    QTest::newRow("sheet") << distinct(0, 2);
    QTest::newRow("dowel") << distinct(0, 3);
    QTest::newRow("pile by shear") << distinct(1, 3);
    QTest::newRow("Ito-Matsui pile") << distinct(1, 4);
    // JSON has no NaN, so a blank needs a written form of its own. One blank is a capacity and the
    // other a pile value, in the mode that fills in the pile values.
    Reinforcement blanks = distinct(1, 4);
    blanks.capacity = std::nan("");
    blanks.ito_gamma = std::nan("");
    QTest::newRow("blanks stay blank") << blanks;
}

void TestProjectJsonReinforcement::roundTripKeepsEveryField() {
    QFETCH(Reinforcement, element);
    // The fields only the engine uses are not the file's: they come back as the record's defaults.
    element.shear_direction_blend = 0.25;
    // These are set to values other than the defaults, so that finding 1.0, false and 1.0 after
    // reading proves they were not carried through the file.
    element.spread_shear = true;
    element.bond_factor = 3.0;
    tarvelo::ProjectState state;
    // A second, different element shows that the list keeps its order and that values do not leak
    // from one element to the next.
    state.reinforcements = {element, distinct(0, 0)};
    const tarvelo::ProjectState read = tarvelo::projectFromJsonString(tarvelo::projectToJsonString(state));
    // Checked before the elements are taken by index, which has no bounds check.
    QCOMPARE(read.reinforcements.size(), std::size_t(2));
    const Reinforcement &e = read.reinforcements[0];
    // Pairs of the value read and the value written. The position is the number a failure prints,
    // so "number 4" is the capacity; a new numeric field belongs in this list.
    const std::vector<std::pair<double, double>> numbers = {
        {e.x1, element.x1},
        {e.y1, element.y1},
        {e.x2, element.x2},
        {e.y2, element.y2},
        {e.capacity, element.capacity},
        {e.bond_diameter, element.bond_diameter},
        {e.bond_stress, element.bond_stress},
        {e.tendon_area, element.tendon_area},
        {e.tendon_fy, element.tendon_fy},
        {e.tendon_capacity, element.tendon_capacity},
        {e.anchor_spacing, element.anchor_spacing},
        {e.bond_length, element.bond_length},
        {e.shear_capacity, element.shear_capacity},
        {e.shear_reduction, element.shear_reduction},
        {e.pile_shear_capacity, element.pile_shear_capacity},
        {e.pile_spacing, element.pile_spacing},
        {e.ito_D2, element.ito_D2},
        {e.ito_c, element.ito_c},
        {e.ito_phi_deg, element.ito_phi_deg},
        {e.ito_gamma, element.ito_gamma},
    };
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        // QCOMPARE is avoided because it compares doubles with a tolerance and would let a lost
        // digit pass. QFAIL leaves the test at the first difference.
        if (!same(numbers[k].first, numbers[k].second))
            QFAIL(qPrintable(QStringLiteral("number %1 read as %2, written as %3")
                                 .arg(k)
                                 .arg(numbers[k].first)
                                 .arg(numbers[k].second)));
    }
    QCOMPARE(e.type, element.type);
    QCOMPARE(e.capacity_mode, element.capacity_mode);
    QCOMPARE(e.distribute_pullout, element.distribute_pullout);
    QCOMPARE(e.fos_dependent, element.fos_dependent);
    QCOMPARE(e.shear_direction_blend, 1.0);
    QCOMPARE(e.spread_shear, false);
    QCOMPARE(e.bond_factor, 1.0);
    // Taken from the second element, whose mode is 0, so the first element's mode must not have
    // spread to it.
    QCOMPARE(read.reinforcements[1].capacity_mode, 0);
}

void TestProjectJsonReinforcement::kindAndModeAreWords_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    // A C string streamed into a row is stored as a QString, which is why the word columns are of
    // that type.
    QTest::addColumn<QString>("typeWord");
    QTest::addColumn<QString>("modeWord");
    // Kept apart from the mode written, because an unknown mode does not come back as itself.
    QTest::addColumn<int>("modeRead");
    QTest::newRow("anchor, direct") << 0 << 0 << "anchor"
                                    << "direct" << 0;
    QTest::newRow("anchor, bond") << 0 << 1 << "anchor"
                                  << "bond" << 1;
    QTest::newRow("sheet is an anchor in bond strip") << 0 << 2 << "anchor"
                                                      << "bond_strip" << 2;
    QTest::newRow("pile, shear") << 1 << 3 << "pile"
                                 << "pile_shear" << 3;
    QTest::newRow("pile, Ito-Matsui") << 1 << 4 << "pile"
                                      << "ito_matsui" << 4;
    // Mode 7 has no word. It is written as "direct" and so is read back as 0, while the kind
    // beside it stays a pile.
    QTest::newRow("unknown mode writes direct") << 1 << 7 << "pile"
                                                << "direct" << 0;
    // Both fall back at once: kind 5 and mode -1 come back as 0 and 0.
    QTest::newRow("unknown kind writes anchor") << 5 << -1 << "anchor"
                                                << "direct" << 0;
}

void TestProjectJsonReinforcement::kindAndModeAreWords() {
    QFETCH(int, type);
    QFETCH(int, mode);
    QFETCH(QString, typeWord);
    QFETCH(QString, modeWord);
    QFETCH(int, modeRead);
    tarvelo::ProjectState state;
    state.reinforcements = {distinct(type, mode)};
    const json written = firstElement(state);
    // get<std::string>() throws when the member is a number, so this also proves that the kind is
    // written as a word.
    QCOMPARE(QString::fromStdString(written.at("type").get<std::string>()), typeWord);
    QCOMPARE(QString::fromStdString(written.at("capacity_mode").get<std::string>()), modeWord);
    const tarvelo::ProjectState read = tarvelo::projectFromJsonString(tarvelo::projectToJsonString(state));
    // 1 is the pile; any other kind in the table is expected back as 0, kind 5 included.
    QCOMPARE(read.reinforcements.at(0).type, type == 1 ? 1 : 0);
    QCOMPARE(read.reinforcements.at(0).capacity_mode, modeRead);
}

void TestProjectJsonReinforcement::elementKeysInByteOrder() {
    tarvelo::ProjectState state;
    // A project without elements writes an empty list instead of leaving the key out.
    QCOMPARE(json::parse(tarvelo::projectToJsonString(state)).at("reinforcements"), json::array());
    state.reinforcements = {distinct(0, 0)};
    std::vector<std::string> keys;
    // Held in a named variable because items() refers to the object it walks; calling it on the
    // returned temporary would leave the loop with a dangling reference.
    const json element = firstElement(state);
    for (const auto &[key, value] : element.items())
        keys.push_back(key);
    // Byte order puts capitals before small letters, so "ito_D2" comes before "ito_c".
    const std::vector<std::string> expected = {"anchor_spacing",
                                               "bond_diameter",
                                               "bond_length",
                                               "bond_stress",
                                               "capacity",
                                               "capacity_mode",
                                               "distribute_pullout",
                                               "fos_dependent",
                                               "ito_D2",
                                               "ito_c",
                                               "ito_gamma",
                                               "ito_phi_deg",
                                               "pile_shear_capacity",
                                               "pile_spacing",
                                               "shear_capacity",
                                               "shear_reduction",
                                               "tendon_area",
                                               "tendon_capacity",
                                               "tendon_fy",
                                               "type",
                                               "x1",
                                               "x2",
                                               "y1",
                                               "y2"};
    // The parsed object sorts its keys by itself, so this comparison proves which keys there are
    // but says nothing about the order in which they were written.
    QCOMPARE(keys, expected);
    // The text itself lists them in that order.
    const std::string text = tarvelo::projectToJsonString(state);
    // The search starts at the list, so a key of the same name earlier in the project is not taken
    // for the element's.
    std::size_t at = text.find("\"reinforcements\"");
    for (const std::string &key : expected) {
        // The quotes around the key keep "capacity" from matching inside "shear_capacity" or
        // "capacity_mode". Each search starts at the previous hit and only moves forward, which is
        // what ties the test to the order.
        const std::size_t next = text.find('"' + key + '"', at);
        QVERIFY2(next != std::string::npos, key.c_str());
        at = next;
    }
}

void TestProjectJsonReinforcement::shortElementTakesTheDefaults() {
    // The first element gives nothing but its two ends, the members an element cannot do without.
    // The second adds a kind and a mode in words that are not in the file's vocabulary.
    const std::string text = projectWithElements(json::parse(R"([
        {"x1": 0, "y1": 1, "x2": 2, "y2": 3},
        {"x1": 0, "y1": 0, "x2": 1, "y2": 1, "type": "sheet", "capacity_mode": "something else"}])"));
    const tarvelo::ProjectState read = tarvelo::projectFromJsonString(text);
    QCOMPARE(read.reinforcements.size(), std::size_t(2));
    const Reinforcement &e = read.reinforcements[0];
    QCOMPARE(e.y2, 3.0);
    QCOMPARE(e.type, 0);
    QCOMPARE(e.capacity_mode, 0);
    // The defaults of the optional numbers: a capacity of 0, but a spacing and a reduction factor
    // of 1.
    QCOMPARE(e.capacity, 0.0);
    QCOMPARE(e.anchor_spacing, 1.0);
    QCOMPARE(e.shear_reduction, 1.0);
    QCOMPARE(e.pile_spacing, 1.0);
    QVERIFY(e.fos_dependent);
    QVERIFY(!e.distribute_pullout);
    // Words the file does not know are an anchor and the direct mode.
    QCOMPARE(read.reinforcements[1].type, 0);
    QCOMPARE(read.reinforcements[1].capacity_mode, 0);
    // A project without the member has none.
    QVERIFY(tarvelo::projectFromJsonString(samples::minimalProject()).reinforcements.empty());
}

void TestProjectJsonReinforcement::refusesWithASentence_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("sentence");
    const auto row = [](const char *name, const char *elements, const char *sentence) {
        // The elements are parsed here, so a row with broken JSON throws while the table is built
        // and never reaches the reader.
        QTest::newRow(name) << projectWithElements(json::parse(elements)) << QString::fromUtf8(sentence);
    };
    row("not a list", R"({"x1": 0})", "The project's reinforcement elements are not a list.");
    row("element a number", "[3]", "Reinforcement element 1 is not a JSON object.");
    // The first element is sound, so the sentence has to count to 2. An absent key is reported as
    // missing, while the null in the next row is quoted.
    row("second end y missing", R"([{"x1": 0, "y1": 0, "x2": 1, "y2": 1}, {"x1": 0, "y1": 0, "x2": 1}])",
        "Reinforcement element 2 has no valid second end y (\"y2\" is missing).");
    row("blank end", R"([{"x1": null, "y1": 0, "x2": 1, "y2": 1}])",
        "Reinforcement element 1 has no valid first end x (\"x1\": null).");
    row("capacity as text", R"([{"x1": 0, "y1": 0, "x2": 1, "y2": 1, "capacity": "50"}])",
        "Reinforcement element 1 has no valid capacity (\"capacity\": \"50\").");
    // 1 is the record's own code for a pile, yet the file accepts words only. An unknown word
    // falls back to a default; a value that is not text is refused.
    row("kind as number", R"([{"x1": 0, "y1": 0, "x2": 1, "y2": 1, "type": 1}])",
        "Reinforcement element 1 has no valid kind (\"type\": 1).");
    row("mode as number", R"([{"x1": 0, "y1": 0, "x2": 1, "y2": 1, "capacity_mode": 4}])",
        "Reinforcement element 1 has no valid capacity mode (\"capacity_mode\": 4).");
    row("F.S. setting as text", R"([{"x1": 0, "y1": 0, "x2": 1, "y2": 1, "fos_dependent": "yes"}])",
        "Reinforcement element 1 has no valid factor-of-safety setting (\"fos_dependent\": \"yes\").");
    // The value is quoted whole and compact, also when it is a list.
    row("gap as list", R"([{"x1": 0, "y1": 0, "x2": 1, "y2": 1, "ito_D2": [1]}])",
        "Reinforcement element 1 has no valid clear gap between piles (\"ito_D2\": [1]).");
}

void TestProjectJsonReinforcement::refusesWithASentence() {
    QFETCH(std::string, text);
    QFETCH(QString, sentence);
    QCOMPARE(refusalOf(text), sentence);
}

QTEST_MAIN(TestProjectJsonReinforcement)
#include "tst_projectjson_reinforcement.moc"
