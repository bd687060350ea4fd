// Writing GeoStudio 2012 documents: the number text and escaping, the outline check and the note
// merging, the page scale, the shared section and materials, the refusals, reinforcement, search,
// water and loads, and a three-case project written, packed and read back by our own reader.
#include "gsz/GszExport.h"
#include "gsz/GszImporter.h"
#include "gsztestsupport.h"

#include "tests/support/cpu_time.h"
#include <QDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

using namespace gsz_test;
using nlohmann::json;
using tarvelo::GszExportCase;
using tarvelo::GszExportNote;
using tarvelo::GszExportResult;
using tarvelo::gszexport::num;

namespace {

const std::array<std::string, 2> kDateTime{"December 14, 2026", "2:30:00 PM"};

// Two layers over x 0..20: points 10, 20, 30, 40 the lower one, 40, 30, 50, 60 the upper one
// (the edge 30-40 shared), ground from (0, 10) down to (20, 7).
json baseProject() {
    return json::parse(R"({
      "geometry": {
        "points": [{"id": 10, "x": 0, "y": 0}, {"id": 20, "x": 20, "y": 0}, {"id": 30, "x": 20, "y": 5},
                   {"id": 40, "x": 0, "y": 5}, {"id": 50, "x": 20, "y": 7}, {"id": 60, "x": 0, "y": 10}],
        "regions": [
          {"id": 1, "point_ids": [10, 20, 30, 40], "material_id": 1, "unit_weight": 19, "c": 10, "phi_deg": 25,
           "pore_pressure_acts": true},
          {"id": 2, "point_ids": [40, 30, 50, 60], "material_id": 3, "unit_weight": 18, "c": 0, "phi_deg": 32,
           "pore_pressure_acts": false}]
      },
      "materials": [
        {"id": 3, "name": "Sand", "unit_weight": 18, "c": 0, "phi_deg": 32, "pore_water_acts": false},
        {"id": 1, "name": "Clay", "unit_weight": 19, "c": 10, "phi_deg": 25, "color": "#ff8000"},
        {"id": 2, "name": "Rock", "unit_weight": 22, "c": 50, "phi_deg": 0},
        {"id": 0, "name": "Void"}]
    })");
}

GszExportCase exportCase(const std::string &name, const json &project) {
    GszExportCase c;
    c.name = name;
    c.projectJson = project.dump();
    c.gridXMin = 22;
    c.gridXMax = 30;
    c.gridYMin = 12;
    c.gridYMax = 20;
    c.gridXIncrements = 5;
    c.gridYIncrements = 4;
    c.radiusYTop = 6;
    c.radiusYBottom = 1;
    c.radiusLines = 8;
    c.sectionXMin = 0;
    c.sectionXMax = 20;
    c.entryExitRanges = {1, 9.85, 6, 9.1, 14, 7.9, 19, 7.15};
    return c;
}

GszExportResult exportOne(const json &project, const std::string &name = "Case") {
    return tarvelo::gszExportXml({exportCase(name, project)}, kDateTime);
}

tarvelo::GszModel readBack(const std::string &xml) {
    return tarvelo::gszModelFromXml(tarvelo::gszParseXml(xml));
}

// The one line of the document that holds the text.
std::string lineWith(const std::string &xml, const std::string &text) {
    const std::size_t at = xml.find(text);
    if (at == std::string::npos)
        return {};
    const std::size_t start = xml.rfind('\n', at) + 1;
    return xml.substr(start, xml.find('\r', at) - start);
}

std::size_t count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const GszExportNote *findNote(const GszExportResult &r, const std::string &what) {
    for (const GszExportNote &n : r.notes)
        if (n.what.find(what) != std::string::npos)
            return &n;
    return nullptr;
}

std::vector<std::string> strings(std::initializer_list<std::string> v) {
    return v;
}

std::string refusal(const std::vector<GszExportCase> &cases) {
    try {
        tarvelo::gszExportXml(cases, kDateTime);
        return "written";
    } catch (const std::exception &error) {
        return error.what();
    }
}

} // namespace

class TestGszExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberText_data();
    void numberText();
    void escapingDropsControlBytes();
    void regionOutlines_data();
    void regionOutlines();
    void notesMerge();
    void pageScale();
    void sectionAndMaterials();
    void refusalsInOrder();
    void failuresCarryTheNotes();
    void reinforcementForms();
    void searchWaterAndLoads();
    void keptGridAndCaseOptions();
    void notesNameTheMethodAndAxisNotWritten();
    void wellFormedForOthers();
    void roundTrip();
    void numbersThatAreNoneRefuseTheirCase_data();
    void numbersThatAreNoneRefuseTheirCase();
    void numbersOfTheSectionThatAreNoneRefuseTheExport_data();
    void numbersOfTheSectionThatAreNoneRefuseTheExport();
    void derivedSearchThatIsNotFiniteRefusesTheCase();
};

void TestGszExport::numberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("18") << 18.0 << "18";
    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("1/3") << 1.0 / 3.0 << "0.3333333333333333";
    QTest::newRow("1e-7") << 1e-7 << "0.0000001";
    QTest::newRow("-2.5") << -2.5 << "-2.5";
    QTest::newRow("-0") << -0.0 << "-0";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0";
    QTest::newRow("tiny") << 1.5e-300 << "1.5000000000000001e-300";
}

void TestGszExport::numberText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(num(value)), text);
}

void TestGszExport::escapingDropsControlBytes() {
    QCOMPARE(tarvelo::gszexport::esc("a & b <\"c\"> 'd'"), std::string("a &amp; b &lt;&quot;c&quot;&gt; 'd'"));
    QCOMPARE(tarvelo::gszexport::esc(std::string("x\x01y\x1f\tz\r\n\xc3\xa9")), std::string("xy\tz\r\n\xc3\xa9"));
}

void TestGszExport::regionOutlines_data() {
    QTest::addColumn<std::vector<int>>("outline");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<std::vector<int>>("kept");
    QTest::addColumn<std::vector<int>>("dropped");
    // 1..4 the square (0,0), (10,0), (10,10), (0,10); 5 at (15,0); 6 at (10,10) again; 7 at (5,5);
    // 8 within 1e-9 of point 2; 9 at (0,5).
    QTest::newRow("square") << std::vector<int>{1, 2, 3, 4} << true << std::vector<int>{1, 2, 3, 4}
                            << std::vector<int>{};
    QTest::newRow("spike") << std::vector<int>{1, 2, 5, 2, 3, 4} << true << std::vector<int>{1, 2, 3, 4}
                           << std::vector<int>{5, 2};
    QTest::newRow("near repeat") << std::vector<int>{1, 2, 8, 3, 4} << true << std::vector<int>{1, 2, 3, 4}
                                 << std::vector<int>{8};
    QTest::newRow("bow-tie") << std::vector<int>{1, 3, 2, 9} << false << std::vector<int>{} << std::vector<int>{};
    QTest::newRow("point passed twice") << std::vector<int>{1, 2, 3, 7, 4, 9, 3, 7} << false << std::vector<int>{}
                                        << std::vector<int>{};
    QTest::newRow("collinear") << std::vector<int>{1, 7, 3} << false << std::vector<int>{} << std::vector<int>{};
    QTest::newRow("two points") << std::vector<int>{1, 2} << false << std::vector<int>{} << std::vector<int>{};
    QTest::newRow("missing point") << std::vector<int>{1, 2, 99} << false << std::vector<int>{} << std::vector<int>{};
    QTest::newRow("empty") << std::vector<int>{} << false << std::vector<int>{} << std::vector<int>{};
}

void TestGszExport::regionOutlines() {
    QFETCH(std::vector<int>, outline);
    QFETCH(bool, accepted);
    QFETCH(std::vector<int>, kept);
    QFETCH(std::vector<int>, dropped);
    const std::map<int, std::pair<double, double>> coordinates{
        {1, {0, 0}},  {2, {10, 0}},  {3, {10, 10}}, {4, {0, 10}},
        {5, {15, 0}}, {6, {10, 10}}, {7, {5, 5}},   {8, {10 + 5e-10, 5e-10}},
        {9, {0, 5}}};
    const auto clean = tarvelo::gszexport::simpleRegion(outline, coordinates);
    QCOMPARE(bool(clean), accepted);
    if (clean) {
        QCOMPARE(clean->pointIds, kept);
        QCOMPARE(clean->dropped, dropped);
    }
}

void TestGszExport::notesMerge() {
    tarvelo::gszexport::Notes notes;
    notes.add("refused", "the analysis", "A", "not written");
    notes.add("other", "the search", "A", "may differ");
    notes.add("refused", "the analysis", "B", "not written");
    notes.add("refused", "the analysis", "A", "not written");
    notes.add("refused", "the analysis", "C", "check");
    QCOMPARE(int(notes.list.size()), 3);
    QCOMPARE(notes.list[0].cases, strings({"A", "B"}));
    QCOMPARE(notes.list[1].what, std::string("other"));
    QCOMPARE(notes.list[2].effect, std::string("check"));
    QCOMPARE(notes.list[2].cases, strings({"C"}));
}

void TestGszExport::pageScale() {
    QCOMPARE(tarvelo::gszexport::pageScale(10, 5), 200.0);
    QCOMPARE(tarvelo::gszexport::pageScale(100, 5), 500.0); // 400 * 0.278488 < 125 <= 500 * 0.278488
    QCOMPARE(tarvelo::gszexport::pageScale(10, 50), 400.0); // 1.6 * 50 / 0.216116 = 370.2
    // The first fitting multiple of 100, found as a loop would, for spans from small to absurd.
    const double pw = 10.96409448818898 * 0.0254, ph = 8.508503937007873 * 0.0254;
    for (double w : {1.0, 44.5568, 55.696, 1234.5, 1e6 + 0.1, 1e12}) {
        const double s = tarvelo::gszexport::pageScale(w, 1);
        QVERIFY(s * pw >= 1.25 * w && s * ph >= 1.6);
        QVERIFY(s == 200 || (s - 100) * pw < 1.25 * w);
        QCOMPARE(std::fmod(s, 100.0), 0.0);
    }
    const test_support::ThreadCpuStopwatch spent; // an endless search for a fitting scale would spin
    tarvelo::gszexport::pageScale(std::numeric_limits<double>::infinity(), 1);
    QVERIFY(spent.seconds() < 1.0);

    // A section 10 m wide whose left end lies at x 0.
    json p = baseProject();
    p["geometry"]["points"] = json::parse(R"([{"id":1,"x":0,"y":0},{"id":2,"x":10,"y":0},{"id":3,"x":10,"y":5},
                                              {"id":4,"x":0,"y":5}])");
    p["geometry"]["regions"] = json::parse(R"([{"id":1,"point_ids":[1,2,3,4],"material_id":1,"unit_weight":19,
                                               "c":10,"phi_deg":25}])");
    const std::string coords = lineWith(exportOne(p).xml, "<EngCoords");
    QVERIFY2(coords.find(R"(HorzScale="200" VertScale="200" XPageLeft="-1" )") != std::string::npos, coords.c_str());
    QVERIFY(coords.find(R"(XPageOrg="1" )") != std::string::npos);
}

void TestGszExport::sectionAndMaterials() {
    json p = baseProject();
    p["geometry"]["regions"][0]["c"] = 12; // analysed with other values than its material's
    const GszExportResult r = tarvelo::gszExportXml({exportCase("A & B", p), exportCase("Second", p)}, kDateTime);
    const tarvelo::GszModel m = readBack(r.xml);
    QCOMPARE(int(m.points.size()), 6);
    QCOMPARE(m.points[0].id, 1);
    QCOMPARE(m.points[5].id, 6);
    QCOMPARE(m.points[5].y, 10.0);
    QCOMPARE(m.regions[0].pointIds, std::vector<int>({1, 2, 3, 4}));
    QCOMPARE(m.regions[1].pointIds, std::vector<int>({4, 3, 5, 6}));
    // The shared edge once, in the direction of the first region.
    QCOMPARE(count(r.xml, "<PointID1>"), std::size_t(7));
    QVERIFY(r.xml.find("<PointID1>3</PointID1>\r\n        <PointID2>4</PointID2>") != std::string::npos);
    QVERIFY(r.xml.find("<PointID1>4</PointID1>\r\n        <PointID2>3</PointID2>") == std::string::npos);

    // Project materials 1, 2, 3 in id order, then one "(as analysed)" shared by both cases.
    std::vector<std::string> names;
    for (const tarvelo::GszMaterial &material : m.materials)
        names.push_back(material.name);
    QCOMPARE(names, strings({"Clay", "Rock", "Sand", "Clay (as analysed)"}));
    QCOMPARE(m.materials[3].cohesion, 12.0);
    QCOMPARE(m.materials[1].phi, 0.0);
    QCOMPARE(count(r.xml, "<CohesionPrime>"), std::size_t(3)); // Sand has none
    QCOMPARE(count(r.xml, "<PhiPrime>"), std::size_t(3));      // Rock has none
    QVERIFY(r.xml.find("<Color>RGB=(255,128,0)</Color>") != std::string::npos);
    // A colour whose digits are not all hexadecimal is none of the material's own: the palette's,
    // not one read from its first digits ("#12zz56" as RGB 0, 0, 18).
    json oddColour = baseProject();
    oddColour["materials"][1]["color"] = "#12zz56";
    const std::string odd = exportOne(oddColour).xml;
    QVERIFY(odd.find("<Color>RGB=(255,255,128)</Color>\r\n      <Name>Clay</Name>") != std::string::npos);
    QVERIFY(odd.find("<Color>RGB=(0,0,18)</Color>") == std::string::npos);
    QCOMPARE(int(m.analyses.size()), 2);
    for (const tarvelo::GszAnalysis &a : m.analyses)
        QCOMPARE(a.regionMaterial, (std::map<int, int>{{1, 4}, {2, 3}}));
    QCOMPARE(m.analyses[0].name, std::string("A & B"));
    QVERIFY(r.xml.find(R"(<ContourTime Analysis="A &amp; B" )") != std::string::npos);
    QVERIFY(r.xml.find("<AnalysisLastViewed>A &amp; B</AnalysisLastViewed>") != std::string::npos);
    QCOMPARE(r.writtenCases, strings({"A & B", "Second"}));
    // A "Search grid" note per case.
    QCOMPARE(
        std::count_if(r.notes.begin(), r.notes.end(), [](const GszExportNote &n) { return n.what == "Search grid"; }),
        2L);
}

void TestGszExport::refusalsInOrder() {
    json ru = baseProject();
    ru["pore_pressure"] = {{"mode", 2}, {"ru", 0.2}};
    ru["slip_surface"] = {{"shape", "polyline"}};
    json ruLayers = ru;
    ruLayers["pore_pressure"]["ru_layers"] = true;
    json polyline = baseProject();
    polyline["slip_surface"] = {{"shape", "polyline"}};
    polyline["search"] = {{"method", 2}};
    json block = baseProject();
    block["search"] = {{"method", 2}};
    json circle = baseProject();
    circle["search"] = {{"method", 3}};
    json fewer = baseProject();
    fewer["geometry"]["regions"].erase(1);
    json good = baseProject();

    const GszExportResult r = tarvelo::gszExportXml(
        {exportCase("ru", ru), exportCase("layers", ruLayers), exportCase("poly", polyline), exportCase("block", block),
         exportCase("circle", circle), exportCase("fewer", fewer), exportCase("good", good)},
        kDateTime);
    QCOMPARE(r.writtenCases, strings({"good"}));
    QCOMPARE(r.skippedCases, strings({"ru", "layers", "poly", "block", "circle", "fewer"}));
    std::vector<std::string> refusals;
    for (const GszExportNote &n : r.notes)
        if (n.effect == "not written")
            refusals.push_back(n.what);
    QCOMPARE(refusals,
             strings({"ru: pore pressure as ru is not written", "ru by soil layer: pore pressure as ru is not written",
                      "a polyline slip surface (Fully specified) is not written in phase one",
                      "Block search is not written in phase one",
                      "a specified circle (no search) is not written in phase one",
                      "its regions are not the project's (1 against 2)"}));
    QCOMPARE(r.notes.front().where, std::string("the analysis"));
    // The section and materials still come from the first, refused case.
    QCOMPARE(int(readBack(r.xml).materials.size()), 3);
    QVERIFY(r.xml.find(R"(<ContourTime Analysis="good" )") != std::string::npos);
}

void TestGszExport::failuresCarryTheNotes() {
    QCOMPARE(refusal({}), std::string("There is no case to export."));
    json noPoints = baseProject();
    noPoints["geometry"]["points"] = json::array();
    QCOMPARE(refusal({exportCase("a", noPoints)}), std::string("The section has no points to export."));
    QCOMPARE(refusal({exportCase("a", json::array())}), std::string("The section has no points to export."));
    GszExportCase broken = exportCase("a", baseProject());
    broken.projectJson = "{\"geometry\": ";
    QVERIFY(refusal({broken}).find("parse error") != std::string::npos);

    // A bow-tie region: every case refused in the same words, one note naming all of them.
    json crossed = baseProject();
    crossed["geometry"]["points"].push_back({{"id", 70}, {"x", 10}, {"y", 20}});
    crossed["geometry"]["regions"][1]["point_ids"] = {40, 50, 30, 60};
    try {
        tarvelo::gszExportXml({exportCase("one", crossed), exportCase("two", crossed)}, kDateTime);
        QFAIL("written");
    } catch (const tarvelo::GszExportFailure &failure) {
        QCOMPARE(std::string(failure.what()), std::string("No case could be written (see the notes)."));
        QCOMPARE(int(failure.notes().size()), 1);
        QCOMPARE(failure.notes()[0].cases, strings({"one", "two"}));
        QCOMPARE(failure.notes()[0].what,
                 std::string("the section has a region that is not a simple polygon (region 2): its outline crosses "
                             "itself or has no area, and GeoStudio would not build it"));
    }

    // A spike: left out of the lines and regions, one note with effect "none" for every case.
    json spike = baseProject();
    spike["geometry"]["points"].push_back({{"id", 70}, {"x", 25}, {"y", 0}});
    spike["geometry"]["regions"][0]["point_ids"] = {10, 20, 70, 20, 30, 40};
    const GszExportResult r = tarvelo::gszExportXml({exportCase("one", spike), exportCase("two", spike)}, kDateTime);
    const GszExportNote *note = findNote(r, "spike of no area");
    QVERIFY(note);
    QCOMPARE(note->where, std::string("region 1"));
    QCOMPARE(note->effect, std::string("none"));
    QCOMPARE(note->cases, strings({"one", "two"}));
    QVERIFY(note->what.size() > 12 && note->what.substr(note->what.size() - 12) == "point 70, 20");
    QCOMPARE(readBack(r.xml).regions[0].pointIds, std::vector<int>({1, 2, 3, 4}));
    QCOMPARE(count(r.xml, "<PointID2>7</PointID2>") + count(r.xml, "<PointID1>7</PointID1>"), std::size_t(0));
}

void TestGszExport::reinforcementForms() {
    json p = baseProject();
    p["reinforcements"] = json::parse(R"([
      {"x1": 20, "y1": 6, "x2": 12, "y2": 4, "capacity_mode": "ito_matsui"},
      {"x1": 20, "y1": 6, "x2": 12, "y2": 4, "capacity_mode": "direct", "capacity": 50},
      {"x1": 20, "y1": 6, "x2": 12, "y2": 4, "capacity_mode": "bond", "tendon_capacity": 200, "bond_length": 5},
      {"x1": 0, "y1": 0, "x2": 3, "y2": 4, "capacity_mode": "bond", "tendon_capacity": 200},
      {"x1": 20, "y1": 6, "x2": 12, "y2": 6, "capacity_mode": "bond_strip", "bond_stress": 20,
       "tendon_capacity": 30, "fos_dependent": false},
      {"x1": 20, "y1": 6, "x2": 12, "y2": 6, "capacity_mode": "bond_strip", "anchor_spacing": 2,
       "tendon_capacity": 30, "shear_reduction": 1.5},
      {"x1": 10, "y1": 9, "x2": 10, "y2": 1, "capacity_mode": "pile_shear", "shear_reduction": 0}
    ])");
    const GszExportResult r = exportOne(p);
    const tarvelo::GszAnalysis a = readBack(r.xml).analyses.at(0);
    QCOMPARE(int(a.reinforcements.size()), 5);
    // The window's grid takes data points 1 to 7; the first written element follows them.
    const tarvelo::GszReinforcement &anchor = a.reinforcements[0];
    QCOMPARE(std::vector<int>({anchor.id, anchor.pointNum1, anchor.pointNum2}), std::vector<int>({1, 8, 9}));
    QCOMPARE(anchor.bondLength, 5.0);
    QCOMPARE(anchor.bondSkinFriction, 1300.0);
    QCOMPARE(anchor.bondDiameter, 0.1);
    QCOMPARE(anchor.reinfCapacity, 200.0);
    QCOMPARE(a.reinforcements[1].bondLength, 5.0); // its own length, 3-4-5
    QCOMPARE(a.reinforcements[1].bondSkinFriction, 1300.0);
    const std::string fabric = lineWith(r.xml, R"(Type="Fabric")");
    QVERIFY2(fabric.find("FofSDependent") == std::string::npos && fabric.find("BondLength") == std::string::npos,
             fabric.c_str());
    QVERIFY(fabric.find(R"(BondSkinFriction="20")") != std::string::npos);
    const std::string sheet = lineWith(r.xml, R"(ID="4" PointNum1)");
    QVERIFY2(sheet.find("Type=") == std::string::npos && sheet.find(R"(Spacing="2")") != std::string::npos &&
                 sheet.find(R"(ShearFofS="1.5")") != std::string::npos,
             sheet.c_str());
    const std::string pile = lineWith(r.xml, R"(Type="Dowel")");
    QVERIFY2(pile.find(R"(ShearCapacity="0")") != std::string::npos && pile.find("ShearFofS") == std::string::npos &&
                 pile.find("BondLength") == std::string::npos && pile.find("ReinfCapacity") == std::string::npos &&
                 pile.find(R"(InterfaceFactor="2")") != std::string::npos,
             pile.c_str());

    std::vector<std::pair<std::string, std::string>> notes;
    for (const GszExportNote &n : r.notes)
        if (n.where.rfind("reinforcement ", 0) == 0)
            notes.emplace_back(n.where, n.what.substr(0, 24));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"reinforcement 1", "an Ito-Matsui pile has n"}, {"reinforcement 2", "a reinforcement with a d"},
        {"reinforcement 3", "Anchor has no bond limit"}, {"reinforcement 3", "pullout applied at the c"},
        {"reinforcement 4", "Anchor has no bond limit"}, {"reinforcement 4", "pullout applied at the c"},
        {"reinforcement 5", "a sheet that is not F-of"}, {"reinforcement 6", "a sheet with spacing, sh"},
        {"reinforcement 6", "no bond stress is given "}, {"reinforcement 6", "pullout applied at the c"}};
    QCOMPARE(notes, expected);
    QVERIFY(findNote(r, "bond skin friction 1300 kPa so pullout does not govern"));
    // The constant interface factor is named once, for all the elements.
    const auto interface = std::count_if(r.notes.begin(), r.notes.end(), [](const GszExportNote &n) {
        return n.where == "reinforcement" && n.effect == "may differ" &&
               n.what.rfind("every reinforcement is written with InterfaceFactor 2", 0) == 0;
    });
    QCOMPARE(int(interface), 1);
}

void TestGszExport::searchWaterAndLoads() {
    // Points at x 0, 5, 5 and 10; ground at 10 rising linearly to 15 at x 10 over the right half.
    json p = baseProject();
    p["geometry"]["points"] = json::parse(R"([{"id":1,"x":0,"y":0},{"id":2,"x":10,"y":0},{"id":3,"x":10,"y":15},
                                              {"id":4,"x":5,"y":10},{"id":5,"x":0,"y":10},{"id":6,"x":5,"y":0}])");
    p["geometry"]["regions"] = json::parse(R"([{"id":1,"point_ids":[1,6,2,3,4,5],"material_id":1,"unit_weight":19,
                                               "c":10,"phi_deg":25}])");
    p["live_loads"] = json::parse(R"([{"x_start":2,"x_end":8,"q":12.5},{"x_start":3,"x_end":3,"q":5},
                                      {"x_start":1,"x_end":4,"q":0}])");
    p["seismic"] = {{"kh", 0.1}, {"kv", 0}};
    p["ui_prefs"] = {{"slip_limits_enabled", true},
                     {"slip_limit_left", 10},
                     {"slip_limit_right", 10},
                     {"min_sliding_depth", 0.1000001},
                     {"min_sliding_area", 2}};
    p["pore_pressure"] = {{"mode", 1}};
    p["water_table_points"] = json::parse(R"([{"x":0,"y":5}])");
    p["tension_crack"] = {
        {"enabled", true}, {"water_fraction", 0.5}, {"line", json::parse(R"([{"x":6,"y":11},{"x":9,"y":14}])")}};
    p["search"] = {{"method", 0}, {"optimize", {{"enabled", true}}}};
    GszExportCase c = exportCase("Loads", p);
    c.gridPolygon = true;
    c.sectionXMax = 10;
    json second = p;
    second["seismic"] = json::object();
    const GszExportResult r = tarvelo::gszExportXml({c, exportCase("Plain", second)}, kDateTime);
    const tarvelo::GszModel m = readBack(r.xml);
    const tarvelo::GszAnalysis &a = m.analyses.at(0);

    QCOMPARE(a.crackLine, std::vector<int>({1, 2}));
    QCOMPARE(a.pctFilledWithWater, 0.5);
    QVERIFY(a.hasGrid && a.hasRadius);
    QCOMPARE(std::vector<int>({a.gridUL, a.gridLL, a.gridLR, a.gridNumXInc, a.gridNumYInc}),
             std::vector<int>({3, 4, 5, 5, 4}));
    QCOMPARE(std::vector<int>({a.radiusUL, a.radiusUR, a.radiusLL, a.radiusLR, a.radiusNumInc}),
             std::vector<int>({6, 7, 8, 9, 7}));
    QCOMPARE(a.points.at(3).x, 22.0);
    QCOMPARE(a.points.at(3).y, 20.0);
    QCOMPARE(a.points.at(7).x, 10.0);
    QCOMPARE(a.points.at(8).y, 1.0);
    // Slip limits 10 and 10 are out of order and limit nothing: the section's x range, with a note.
    QCOMPARE(findNote(r, "the slip limits (x 10 to 10) are out of order")->effect, std::string("none"));
    QCOMPARE(a.limitXLeft, 0.0);
    QCOMPARE(a.limitXRight, 10.0);
    QCOMPARE(a.limitYLeft, 10.0);
    QVERIFY(std::fabs(a.limitYRight - 15.0) < 1e-7); // measured just inside the section's end
    // One water-table point: no water, and its note.
    QVERIFY(a.piezometricLines.empty());
    QVERIFY(r.xml.find("<SlopePWPCondSource>None</SlopePWPCondSource>") != std::string::npos);
    QCOMPARE(findNote(r, "fewer than 2 points")->effect, std::string("none"));
    // The live load 2..8 through the station at 5, one metre above the ground; the others passed over.
    QCOMPARE(int(a.pressureLines.size()), 1);
    QCOMPARE(a.pressureLines[0].pressure, 12.5);
    QCOMPARE(a.pressureLines[0].pointNumbers, std::vector<int>({10, 11, 12}));
    const std::vector<std::pair<double, double>> expected{{2, 11}, {5, 11}, {8, 14}};
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(a.points.at(int(10 + i)).x, expected[i].first);
        QCOMPARE(a.points.at(int(10 + i)).y, expected[i].second);
    }
    QVERIFY(!findNote(r, "live load over ground"));
    // Seismic: Horizontal only; the second case writes both attributes empty.
    QVERIFY(r.xml.find(R"(<Seismic Horizontal="0.1" Vertical="" />)") != std::string::npos);
    QVERIFY(r.xml.find(R"(<Seismic Horizontal="" Vertical="" />)") != std::string::npos);
    QVERIFY(r.xml.find("<MinSlipSurfaceDepth>0.1000001</MinSlipSurfaceDepth>") != std::string::npos);
    // Notes: a "Search grid" note per case, the polygon note once, merged ones naming both cases.
    QCOMPARE(
        std::count_if(r.notes.begin(), r.notes.end(), [](const GszExportNote &n) { return n.what == "Search grid"; }),
        2L);
    QCOMPARE(findNote(r, "polygon search area")->cases, strings({"Loads"}));
    // The optimisation is GeoStudio's own switch of the analysis, which the reader takes back.
    QVERIFY(a.optimize);
    QCOMPARE(findNote(r, "the critical surface is optimised by GeoStudio's own")->cases, strings({"Loads", "Plain"}));
    QCOMPARE(findNote(r, "minimum sliding area (2 m2)")->cases, strings({"Loads", "Plain"}));
}

void TestGszExport::wellFormedForOthers() {
    json p = baseProject();
    p["materials"][1]["name"] = std::string("Clay \x01<\"grey\">");
    const GszExportResult r = exportOne(p, std::string("Bad\x02 name & co"));
    for (std::size_t i = 0; i < r.xml.size(); ++i)
        if (r.xml[i] == '\n')
            QVERIFY(i > 0 && r.xml[i - 1] == '\r');
    QCOMPARE(r.xml.substr(r.xml.size() - 12), std::string("</GSIData>\r\n"));
    QCOMPARE(readBack(r.xml).analyses.at(0).name, std::string("Bad name & co"));

    QTemporaryDir dir;
    const std::string gsz = dir.filePath("site A.gsz").toStdString();
    writeFile(gsz, tarvelo::gszExportArchive("site A.xml", r.xml));
    const QString script = dir.filePath("check.py");
    writeFile(script.toStdString(), R"(import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
root = ET.fromstring(z.read("site A.xml"))
print(root.find("Analyses/Analysis/Name").text, len(root.find("GeometryItems/Points")), sep="|")
)");
    bool ok = false;
    QString error;
    const QByteArray out = runPython(script, {QString::fromStdString(gsz)}, &ok, &error);
    if (!ok && error.contains("not on the PATH"))
        QSKIP("python3 is not installed");
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(out.trimmed(), QByteArray("Bad name & co|6"));

    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (unzip.isEmpty())
        QSKIP("unzip is not installed");
    QProcess test;
    test.start(unzip, {"-t", QString::fromStdString(gsz)});
    QVERIFY(test.waitForFinished(60000));
    QVERIFY2(test.exitCode() == 0, test.readAllStandardOutput().constData());
}

void TestGszExport::roundTrip() {
    json layers = baseProject();
    layers["pore_pressure"] = {{"mode", 1}};
    layers["water_table_points"] = json::parse(R"([{"x":0,"y":8},{"x":12,"y":6.5},{"x":20,"y":6}])");
    layers["live_loads"] = json::parse(R"([{"x_start":1,"x_end":19,"q":15}])");
    layers["seismic"] = {{"kh", 0.15}};
    layers["ui_prefs"] = {{"slip_limits_enabled", true}, {"slip_limit_left", 2}, {"slip_limit_right", 18}};
    layers["reinforcements"] = json::parse(R"([
      {"x1": 20, "y1": 7, "x2": 12, "y2": 4, "capacity_mode": "bond", "bond_stress": 100, "bond_diameter": 0.15,
       "tendon_capacity": 250, "bond_length": 4, "distribute_pullout": true},
      {"x1": 10, "y1": 8.5, "x2": 10, "y2": 1, "capacity_mode": "pile_shear", "pile_shear_capacity": 80,
       "pile_spacing": 2},
      {"x1": 20, "y1": 6, "x2": 8, "y2": 6, "capacity_mode": "bond_strip", "bond_stress": 20, "tendon_capacity": 30}
    ])");
    json entry = baseProject();
    entry["search"] = {{"method", 1}};
    entry["seismic"] = {{"kh", 0.1}, {"kv", -0.05}};
    json ru = baseProject();
    ru["pore_pressure"] = {{"mode", 2}, {"ru", 0.3}};

    GszExportCase entryCase = exportCase("Entry-exit", entry);
    entryCase.entryIncrements = 6;
    const GszExportResult r =
        tarvelo::gszExportXml({exportCase("Layers", layers), entryCase, exportCase("ru", ru)}, kDateTime);
    QCOMPARE(r.writtenCases, strings({"Layers", "Entry-exit"}));
    QCOMPARE(r.skippedCases, strings({"ru"}));

    QTemporaryDir dir;
    const std::string path = dir.filePath("round.gsz").toStdString();
    writeFile(path, tarvelo::gszExportArchive("round.xml", r.xml));
    const tarvelo::GszModel m = tarvelo::parseGszFile(path);

    const json project = baseProject();
    QCOMPARE(m.points.size(), project["geometry"]["points"].size());
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        QCOMPARE(m.points[i].id, int(i + 1));
        QCOMPARE(m.points[i].x, project["geometry"]["points"][i]["x"].get<double>());
        QCOMPARE(m.points[i].y, project["geometry"]["points"][i]["y"].get<double>());
    }
    QCOMPARE(int(m.regions.size()), 2);
    QCOMPARE(m.regions[1].pointIds, std::vector<int>({4, 3, 5, 6}));
    QCOMPARE(int(m.materials.size()), 3);
    QCOMPARE(m.materials[0].name, std::string("Clay"));
    QCOMPARE(m.materials[0].unitWeight, 19.0);
    QCOMPARE(m.materials[0].cohesion, 10.0);
    QCOMPARE(m.materials[0].phi, 25.0);
    QCOMPARE(m.materials[2].name, std::string("Sand"));
    QCOMPARE(m.materials[2].phi, 32.0);
    QCOMPARE(int(m.analyses.size()), 2);

    const tarvelo::GszAnalysis &a = m.analyses[0];
    QCOMPARE(a.regionMaterial, (std::map<int, int>{{1, 1}, {2, 3}}));
    QCOMPARE(int(a.piezometricLines.size()), 1);
    std::vector<std::pair<double, double>> table;
    for (int number : a.piezometricLines[0].pointNumbers)
        table.emplace_back(a.points.at(number).x, a.points.at(number).y);
    QCOMPARE(table, (std::vector<std::pair<double, double>>{{0, 8}, {12, 6.5}, {20, 6}}));
    // Pore water acts in the clay only: the sand's material does not use the line.
    QCOMPARE(a.materialPiezometricLine, (std::map<int, int>{{1, 1}}));
    QVERIFY(a.slopePwpCondSource != "None");
    QCOMPARE(int(a.pressureLines.size()), 1);
    QCOMPARE(a.pressureLines[0].pressure, 15.0);
    const auto &loadPoints = a.pressureLines[0].pointNumbers;
    QCOMPARE(a.points.at(loadPoints.front()).x, 1.0);
    QCOMPARE(a.points.at(loadPoints.back()).x, 19.0);
    QCOMPARE(a.points.at(loadPoints.front()).y, 10.0 - 3.0 * 1 / 20 + 1.0);
    QCOMPARE(a.seismicHorizontal, 0.15);
    QCOMPARE(a.limitXLeft, 2.0);
    QCOMPARE(a.limitXRight, 18.0);
    QCOMPARE(int(a.reinforcements.size()), 3);
    QCOMPARE(a.reinforcements[0].bondSkinFriction, 100.0);
    QCOMPARE(a.reinforcements[0].bondDiameter, 0.15);
    QCOMPARE(a.reinforcements[0].bondLength, 4.0);
    QCOMPARE(a.reinforcements[0].reinfCapacity, 250.0);
    QCOMPARE(a.reinforcements[1].type, std::string("Dowel"));
    QCOMPARE(a.reinforcements[1].shearCapacity, 80.0);
    QCOMPARE(a.reinforcements[1].spacing, 2.0);
    QCOMPARE(a.reinforcements[2].type, std::string("Fabric"));
    QCOMPARE(a.reinforcements[2].reinfCapacity, 30.0);
    QVERIFY(a.hasGrid && a.hasRadius && !a.hasEntryExit);
    QCOMPARE(a.gridNumXInc, 5);
    QCOMPARE(a.radiusNumInc, 7);

    const tarvelo::GszAnalysis &e = m.analyses[1];
    QCOMPARE(e.name, std::string("Entry-exit"));
    QVERIFY(e.hasEntryExit && !e.hasGrid);
    QCOMPARE(std::vector<double>({e.leftSideLeftX, e.leftSideLeftY, e.leftSideRightX, e.leftSideRightY,
                                  e.rightSideLeftX, e.rightSideLeftY, e.rightSideRightX, e.rightSideRightY}),
             std::vector<double>({1, 9.85, 6, 9.1, 14, 7.9, 19, 7.15}));
    QCOMPARE(e.radiusInc, 4);
    QCOMPARE(e.seismicVertical, -0.05);
    QVERIFY(e.piezometricLines.empty());
    // The parts each range is divided in come back as they were set.
    QCOMPARE(e.leftInc, 6);
    QCOMPARE(e.rightInc, 4);
    QVERIFY(!findNote(r, "increments"));
    QCOMPARE(findNote(r, "kv is written")->effect, std::string("check"));
}

void TestGszExport::keptGridAndCaseOptions() {
    json p = baseProject();
    p["search"] = {{"method", 1},
                   {"slopew_grid",
                    {{"ul", {21, 20}},
                     {"ll", {21, 12}},
                     {"lr", {29, 12}},
                     {"r_ul", {0, 6}},
                     {"r_ur", {20, 6}},
                     {"r_ll", {0, 1}},
                     {"r_lr", {20, 1}},
                     {"x_inc", 6}}}};
    p["analysis_direction"] = {{"reversed", true}};
    p["trial_circle"] = {{"n_slices", 40}};
    p["project_settings"] = {{"gamma_w", 10}};
    p["tension_crack"] = {{"enabled", true}, {"angle_enabled", true}};
    p["geometry"]["regions"][1]["material_id"] = -2;
    p["import"] = {{"notes",
                    {"material \"Hoek\" uses the Hoek-Brown model, which is not supported; read as Mohr-Coulomb",
                     "material \"Base\" is Bedrock", "material \"Odd\" is odd", 7}}};
    const GszExportResult r = exportOne(p);
    const std::string &x = r.xml;
    const std::size_t grid = x.find("<SlipSurfaceGrid PointUL=\"1\" PointLL=\"2\" PointLR=\"3\" NumXInc=\"6\" "
                                    "NumYInc=\"10\" ArrowCorner=\"LowerRight\" />");
    const std::size_t entry = x.find("<SlipEntryExit>");
    const std::size_t radius = x.find("<SlipSurfaceRadius PointUL=\"4\" PointUR=\"5\" PointLL=\"6\" PointLR=\"7\" "
                                      "NumInc=\"10\" PointLeftCorner=\"4\" PointRightCorner=\"5\" />");
    QVERIFY(grid != std::string::npos && entry != std::string::npos && radius != std::string::npos);
    QVERIFY(grid < entry && entry < radius);
    QVERIFY(x.find("SlipSurfaceOption") == std::string::npos);
    QVERIFY(x.find("<SlipDirection>RightToLeft</SlipDirection>") != std::string::npos);
    QVERIFY(x.find("<TensionCrack>") == std::string::npos);
    QVERIFY(x.find("MinSlipSurfaceDepth") == std::string::npos);
    QVERIFY(!findNote(r, "Search grid"));
    // A region with no soil has no line, and the next keeps its position as its ID.
    QVERIFY(x.find(R"(<RegionUsesMaterials Len="1">)") != std::string::npos);
    QVERIFY(x.find(R"(<RegionUsesMaterial ID="1" UsesID="1" />)") != std::string::npos);

    std::vector<std::pair<std::string, std::string>> notes;
    for (const GszExportNote &n : r.notes)
        notes.emplace_back(n.where, n.what.substr(0, 20));
    const std::vector<std::pair<std::string, std::string>> expected{{"tension crack", "tension crack by ang"},
                                                                    {"water", "the unit weight of w"},
                                                                    {"material \"Hoek\"", "a material imported "},
                                                                    {"material \"Base\"", "a material imported "},
                                                                    {"slices", "the number of slices"}};
    QCOMPARE(notes, expected);

    // A kept grid with a corner that is no pair of numbers fails with the JSON library's error.
    p["search"]["slopew_grid"]["lr"] = {29};
    QVERIFY(refusal({exportCase("a", p)}) != "written");
}

// A case imported from a Spencer analysis is written as Morgenstern-Price, and the file's moment
// axis is not written: the notes say both; a case of neither gets neither note.
void TestGszExport::notesNameTheMethodAndAxisNotWritten() {
    json p = baseProject();
    QVERIFY(!findNote(exportOne(p), "analysed it with"));
    QVERIFY(!findNote(exportOne(p), "moment axis"));
    p["import"] = {{"file", "a.gsz"}, {"analysis", "Wall"}, {"settings", {{"method", "Spencer"}}}};
    p["slip_surface"]["axis_file"] = {{"x", 19}, {"y", 18}};
    const GszExportResult r = exportOne(p);
    const GszExportNote *method = findNote(r, "analysed it with Spencer");
    QVERIFY(method);
    QCOMPARE(method->what, std::string("the file this case was imported from analysed it with Spencer; it is written "
                                       "as a Morgenstern-Price analysis with GeoStudio's default interslice function, "
                                       "whose factor of safety may differ from Spencer's (a constant function)"));
    QCOMPARE(method->effect, std::string("may differ"));
    const GszExportNote *axis = findNote(r, "moment axis");
    QVERIFY(axis);
    QCOMPARE(axis->what, std::string("the moment axis of the imported file (19, 18) is not written; GeoStudio takes "
                                     "its own, which leaves the Morgenstern-Price factor of safety unchanged"));
    QVERIFY(r.xml.find("<Method>Morgenstern-Price</Method>") != std::string::npos);
}

namespace {

// The project with each member named by a JSON pointer set to the value given.
json patched(json project, const QString &patch) {
    const json members = json::parse(patch.toStdString());
    for (const auto &[pointer, value] : members.items())
        project[json::json_pointer(pointer)] = value;
    return project;
}

} // namespace

// A number of a case's project that is none (a null, as a value that was not finite is written; a
// text; a fraction where a count is read) refuses that case with a note that names the key and
// quotes the value, and takes back what the case had added; the other case is written.
void TestGszExport::numbersThatAreNoneRefuseTheirCase_data() {
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("reason");
    QTest::newRow("seismic kh null") << R"({"/seismic": {"kh": null}})"
                                     << R"("kh" is null, not a finite number)";
    QTest::newRow("seismic kv text") << R"({"/seismic": {"kv": "0.1"}})"
                                     << R"("kv" is "0.1", not a finite number)";
    QTest::newRow("live load q") << R"({"/live_loads": [{"x_start": 2, "x_end": 8, "q": null}]})"
                                 << R"("q" is null, not a finite number)";
    QTest::newRow("live load start") << R"({"/live_loads": [{"x_start": true, "x_end": 8, "q": 5}]})"
                                     << R"("x_start" is true, not a finite number)";
    QTest::newRow("region unit weight") << R"({"/geometry/regions/0/unit_weight": null})"
                                        << R"("unit_weight" is null, not a finite number)";
    QTest::newRow("second region, after the first added a material")
        << R"({"/geometry/regions/0/c": 12, "/geometry/regions/1/phi_deg": null})"
        << R"("phi_deg" is null, not a finite number)";
    QTest::newRow("region material a fraction") << R"({"/geometry/regions/1/material_id": 3.5})"
                                                << R"("material_id" is 3.5, not a whole number)";
    QTest::newRow("search method a fraction") << R"({"/search": {"method": 1.5}})"
                                              << R"("method" is 1.5, not a whole number)";
    QTest::newRow("pore-pressure mode null") << R"({"/pore_pressure": {"mode": null}})"
                                             << R"("mode" is null, not a whole number)";
    QTest::newRow("slices as a text") << R"({"/trial_circle": {"n_slices": "30"}})"
                                      << R"("n_slices" is "30", not a whole number)";
    QTest::newRow("minimum depth") << R"({"/ui_prefs": {"min_sliding_depth": null}})"
                                   << R"("min_sliding_depth" is null, not a finite number)";
    QTest::newRow("minimum area") << R"({"/ui_prefs": {"min_sliding_area": "1"}})"
                                  << R"("min_sliding_area" is "1", not a finite number)";
    QTest::newRow("slip limit") << R"({"/ui_prefs": {"slip_limits_enabled": true, "slip_limit_left": null}})"
                                << R"("slip_limit_left" is null, not a finite number)";
    QTest::newRow("crack line point")
        << R"({"/tension_crack": {"enabled": true, "line": [{"x": null, "y": 9}, {"x": 5, "y": 9}]}})"
        << R"("x" is null, not a finite number)";
    QTest::newRow("crack water") << R"({"/tension_crack": {"enabled": true, "water_fraction": null,
                                        "line": [{"x": 1, "y": 9.9}, {"x": 5, "y": 9}]}})"
                                 << R"("water_fraction" is null, not a finite number)";
    QTest::newRow("water table point")
        << R"({"/pore_pressure": {"mode": 1}, "/water_table_points": [{"x": 0, "y": null}, {"x": 20, "y": 4}]})"
        << R"("y" is null, not a finite number)";
    QTest::newRow("unit weight of water") << R"({"/project_settings": {"gamma_w": null}})"
                                          << R"("gamma_w" is null, not a finite number)";
    QTest::newRow("tendon capacity")
        << R"({"/reinforcements": [{"x1": 20, "y1": 6, "x2": 12, "y2": 4, "capacity_mode": "bond",
               "tendon_capacity": null}]})"
        << R"("tendon_capacity" is null, not a finite number)";
    QTest::newRow("anchor spacing")
        << R"({"/reinforcements": [{"x1": 20, "y1": 6, "x2": 12, "y2": 4, "capacity_mode": "bond",
               "tendon_capacity": 100, "anchor_spacing": "2"}]})"
        << R"("anchor_spacing" is "2", not a finite number)";
    QTest::newRow("pile spacing")
        << R"({"/reinforcements": [{"x1": 10, "y1": 9, "x2": 10, "y2": 1, "capacity_mode": "pile_shear",
               "pile_shear_capacity": 50, "pile_spacing": null}]})"
        << R"("pile_spacing" is null, not a finite number)";
    QTest::newRow("reinforcement end")
        << R"({"/reinforcements": [{"x1": 20, "y1": null, "x2": 12, "y2": 4, "capacity_mode": "bond",
               "tendon_capacity": 100}]})"
        << R"("y1" is null, not a finite number)";
    const char *kept = R"("slopew_grid": {"ul": [22, 20], "ll": [22, 12], "lr": [30, 12], "r_ul": [0, 6],
                          "r_ur": [20, 6], "r_ll": [0, 1], "r_lr": [20, 1], "x_inc": 4, "y_inc": 4, "r_inc": 5})";
    QTest::newRow("kept grid corner") << QString(R"({"/search": {"slopew_grid_enabled": true, %1}})")
                                             .arg(QString(kept).replace("[22, 20]", "[22, null]"))
                                      << "a corner of the kept grid's number 2 is null, not a finite number";
    QTest::newRow("kept grid increments") << QString(R"({"/search": {"slopew_grid_enabled": true, %1}})")
                                                 .arg(QString(kept).replace(R"("x_inc": 4)", R"("x_inc": 4.5)"))
                                          << R"("x_inc" is 4.5, not a whole number)";
    QTest::newRow("imported axis") << R"({"/slip_surface": {"axis_file": {"x": null, "y": 0}}})"
                                   << R"("x" is null, not a finite number)";
    // Finite numbers whose product or quotient passes the largest number, which would be written as 0.
    QTest::newRow("tendon area times strength")
        << R"({"/reinforcements": [{"x1": 20, "y1": 6, "x2": 12, "y2": 4, "capacity_mode": "bond",
               "tendon_area": 1e200, "tendon_fy": 1e200}]})"
        << R"(reinforcement 1's tensile capacity, "tendon_area" times "tendon_fy", is beyond the largest number)";
    QTest::newRow("bond over a short length")
        << R"({"/reinforcements": [{"x1": 20, "y1": 6, "x2": 12, "y2": 4, "capacity_mode": "bond",
               "tendon_capacity": 1e300, "bond_length": 1e-10}]})"
        << "reinforcement 1's bond that keeps pullout from governing (ten times its capacity over its bond length) "
           "is beyond the largest number";
    QTest::newRow("length of a far anchor")
        << R"({"/reinforcements": [{"x1": -1e308, "y1": 6, "x2": 1e308, "y2": 4, "capacity_mode": "bond",
               "tendon_capacity": 100}]})"
        << "reinforcement 1's length is beyond the largest number";
}

void TestGszExport::numbersThatAreNoneRefuseTheirCase() {
    QFETCH(QString, patch);
    QFETCH(QString, reason);
    const GszExportResult r = tarvelo::gszExportXml(
        {exportCase("good", baseProject()), exportCase("bad", patched(baseProject(), patch))}, kDateTime);
    QCOMPARE(r.writtenCases, strings({"good"}));
    QCOMPARE(r.skippedCases, strings({"bad"}));
    // The refusal is the one note of the refused case: what its writing noted before is taken back.
    std::vector<std::string> ofBad;
    for (const GszExportNote &n : r.notes)
        if (std::find(n.cases.begin(), n.cases.end(), "bad") != n.cases.end())
            ofBad.push_back(n.what + " | " + n.where + " | " + n.effect);
    QCOMPARE(ofBad, strings({"its " + reason.toStdString() + " | the analysis | not written"}));
    // No material of the refused case is written, and the written one reads back whole.
    const tarvelo::GszModel m = readBack(r.xml);
    QCOMPARE(int(m.materials.size()), 3);
    QCOMPARE(int(m.analyses.size()), 1);
}

// The section and the materials come from the first case: a number there that is none writes no file.
void TestGszExport::numbersOfTheSectionThatAreNoneRefuseTheExport_data() {
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("reason");
    QTest::newRow("point x") << R"({"/geometry/points/0/x": null})"
                             << R"("x" is null, not a finite number)";
    QTest::newRow("point id") << R"({"/geometry/points/0/id": 10.5})"
                              << R"("id" is 10.5, not a whole number)";
    QTest::newRow("region corner") << R"({"/geometry/regions/0/point_ids": [10, 20.5, 30, 40]})"
                                   << R"(an element of "point_ids" is 20.5, not a whole number)";
    QTest::newRow("region id") << R"({"/geometry/regions/1/id": "2"})"
                               << R"("id" is "2", not a whole number)";
    QTest::newRow("material unit weight") << R"({"/materials/1/unit_weight": "19"})"
                                          << R"("unit_weight" is "19", not a finite number)";
    QTest::newRow("material friction angle") << R"({"/materials/0/phi_deg": null})"
                                             << R"("phi_deg" is null, not a finite number)";
    QTest::newRow("material id") << R"({"/materials/2/id": 2.5})"
                                 << R"("id" is 2.5, not a whole number)";
}

void TestGszExport::numbersOfTheSectionThatAreNoneRefuseTheExport() {
    QFETCH(QString, patch);
    QFETCH(QString, reason);
    const json project = patched(baseProject(), patch);
    QCOMPARE(refusal({exportCase("first", project), exportCase("second", baseProject())}),
             "The section cannot be exported: its " + reason.toStdString() + ".");
}

// The search the window derives for a case is written as it is: a value that is not finite refuses
// the case rather than being written as 0.
void TestGszExport::derivedSearchThatIsNotFiniteRefusesTheCase() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    GszExportCase grid = exportCase("grid", baseProject());
    grid.gridYMax = nan;
    json entryExitProject = baseProject();
    entryExitProject["search"] = {{"method", 1}};
    GszExportCase entryExit = exportCase("entry-exit", entryExitProject);
    entryExit.entryExitRanges[5] = std::numeric_limits<double>::infinity();
    GszExportCase unused = exportCase("unused", entryExitProject); // its grid is not written
    unused.gridXMin = nan;
    const GszExportResult r =
        tarvelo::gszExportXml({exportCase("good", baseProject()), grid, entryExit, unused}, kDateTime);
    QCOMPARE(r.writtenCases, strings({"good", "unused"}));
    QCOMPARE(r.skippedCases, strings({"grid", "entry-exit"}));
    QVERIFY(findNote(r, "its search grid or radius range, as derived for the section, is not a finite number"));
    QVERIFY(findNote(r, "its entry or exit range, as derived for the section, is not a finite number"));

    // A count set for the case is written as it is, never raised to 0.
    GszExportCase counted = exportCase("counted", entryExitProject);
    counted.exitIncrements = -1;
    const GszExportResult c = tarvelo::gszExportXml({exportCase("good", baseProject()), counted}, kDateTime);
    QCOMPARE(c.skippedCases, strings({"counted"}));
    QVERIFY(findNote(c, "its exit range's increments, as set for the case, are -1, not a count"));
}

QTEST_APPLESS_MAIN(TestGszExport)
#include "tst_gszexport.moc"
