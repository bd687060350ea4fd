// The material library's rules over the records: new ids, shown names, what a region takes from
// its material, and a region's soil carried into the stored states of the other cases.
#include "document/MaterialLibrary.h"
#include "document/ProjectJson.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using tarvelo::Material;
using tarvelo::ProjectState;
using Ids = std::vector<int>;
using json = nlohmann::json;

namespace {

// NaN marks a number that a material leaves unset. It is unequal even to itself, so a plain ==
// cannot find it.
const double kUnset = std::numeric_limits<double>::quiet_NaN();

// Builds a region from its soil values. The three point ids are the same for each region, because
// these tests look at soil and references, not at shape.
slope_stability::Region soil(int id, double unitWeight, double c, double phi, bool poreWater) {
    slope_stability::Region region;
    region.id = id;
    region.point_ids = {1, 2, 3};
    region.unit_weight = unitWeight;
    region.c = c;
    region.phi_deg = phi;
    region.pore_pressure_acts = poreWater;
    return region;
}

// Materials that differ in nothing but their id, in the order given.
std::vector<Material> withIds(const Ids &ids) {
    std::vector<Material> materials;
    for (int id : ids)
        materials.push_back({id, QStringLiteral("M"), 18, 5, 30, true, QString()});
    return materials;
}

} // namespace

class TestMaterialLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextMaterialId_data();
    void nextMaterialId();
    void shownNames();
    void applyMaterialToRegion_data();
    void applyMaterialToRegion();
    void linkedRegionsTakeSetValuesOnly();
    void regionSoilReachesOtherCases();
};

void TestMaterialLibrary::nextMaterialId_data() {
    QTest::addColumn<Ids>("ids");
    QTest::addColumn<int>("next");
    QTest::newRow("empty library") << Ids{} << 1;
    // The gap from 3 to 6 is not filled: the result is the largest id plus one, 7 + 1 = 8.
    QTest::newRow("after the largest, not in a gap") << Ids{1, 2, 7} << 8;
    // Ids start at 1 even if those present are lower. The largest here is 0, giving 1; negative
    // numbers are taken by references such as -1 and -2.
    QTest::newRow("only zero and negative ids") << Ids{0, -3} << 1;
}

void TestMaterialLibrary::nextMaterialId() {
    QFETCH(Ids, ids);
    QFETCH(int, next);
    QCOMPARE(tarvelo::nextMaterialId(withIds(ids)), next);
}

void TestMaterialLibrary::shownNames() {
    // Spaces around a real name are shown as typed; a name made of spaces alone counts as blank
    // and is replaced by a text with the id.
    QCOMPARE(tarvelo::materialShownName(QStringLiteral(" Clay "), 4), QStringLiteral(" Clay "));
    QCOMPARE(tarvelo::materialShownName(QStringLiteral("   "), 4), QStringLiteral("(no name, ID 4)"));
    QCOMPARE(tarvelo::materialShownName(QString(), 12), QStringLiteral("(no name, ID 12)"));

    std::vector<Material> library = withIds({7});
    library[0].name.clear();
    // A reference is either a material id or a negative marker: -1 is Custom and -2 is No soil,
    // and neither is looked up in the library.
    QCOMPARE(tarvelo::referenceShownName(library, -1), QStringLiteral("Custom"));
    QCOMPARE(tarvelo::referenceShownName(library, -2), QStringLiteral("No soil"));
    QCOMPARE(tarvelo::referenceShownName(library, 7), QString()); // a message names it as it is
    // An id that is not in the library still gets a readable name built from the number.
    QCOMPARE(tarvelo::referenceShownName(library, 9), QStringLiteral("material 9"));
}

// The value columns describe region 1 after the call, and idsAfter the whole reference list, so a
// row shows both what was linked and what was copied.
void TestMaterialLibrary::applyMaterialToRegion_data() {
    QTest::addColumn<int>("regionIndex");
    QTest::addColumn<int>("reference");
    QTest::addColumn<Ids>("idsAfter");
    QTest::addColumn<double>("unitWeight");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("phi");
    QTest::addColumn<bool>("poreWater");
    // Region 1 starts as 17 / 3 / 20 with pore water; material 4 is 19 / unset / 33 without.
    QTest::newRow("set values and the flag") << 1 << 4 << Ids{-1, 4} << 19.0 << 3.0 << 33.0 << false;
    // Both markers are stored as the reference, but there is no material behind them to copy from,
    // so the region keeps its numbers and its flag.
    QTest::newRow("custom keeps the values") << 1 << -1 << Ids{-1, -1} << 17.0 << 3.0 << 20.0 << true;
    QTest::newRow("no soil keeps the values") << 1 << -2 << Ids{-1, -2} << 17.0 << 3.0 << 20.0 << true;
    QTest::newRow("an unknown id is kept, values too") << 1 << 9 << Ids{-1, 9} << 17.0 << 3.0 << 20.0 << true;
    // There are two regions, so index 2 is past the end. The call must change nothing, and even
    // the padding is left out: the list keeps its single entry.
    QTest::newRow("index out of range") << 2 << 4 << Ids{-1} << 17.0 << 3.0 << 20.0 << true;
}

void TestMaterialLibrary::applyMaterialToRegion() {
    QFETCH(int, regionIndex);
    QFETCH(int, reference);
    QFETCH(Ids, idsAfter);
    QFETCH(double, unitWeight);
    QFETCH(double, c);
    QFETCH(double, phi);
    QFETCH(bool, poreWater);
    ProjectState state;
    state.regions = {soil(1, 18, 10, 25, true), soil(2, 17, 3, 20, true)};
    state.regionMaterialIds = {-1}; // shorter than the regions: the list is padded first
    // Cohesion is unset in this material, so linking it must leave the region's c at 3 while unit
    // weight and friction angle are taken over.
    state.materials.push_back({4, QStringLiteral("Clay"), 19, kUnset, 33, false, QString()});
    tarvelo::applyMaterialToRegion(state, regionIndex, reference);
    QCOMPARE(state.regionMaterialIds, idsAfter);
    // Region 1 is checked in each row, also in the one that passes index 2, where it shows that no
    // other region was touched.
    const slope_stability::Region &region = state.regions[1];
    QCOMPARE(region.unit_weight, unitWeight);
    QCOMPARE(region.c, c);
    QCOMPARE(region.phi_deg, phi);
    QCOMPARE(region.pore_pressure_acts, poreWater);
}

void TestMaterialLibrary::linkedRegionsTakeSetValuesOnly() {
    ProjectState state;
    state.regions = {soil(1, 18, 10, 25, true), soil(2, 17, 3, 20, true), soil(3, 16, 2, 15, true)};
    // The first and third regions are linked to material 4 and the one between them is Custom, so
    // a copy to all regions would show up in the middle one.
    state.regionMaterialIds = {4, -1, 4};
    // The material is passed in directly and is not in the state's library; regions are matched by
    // its id alone. Its flag is off while the regions' flags are on, to show that this call does
    // not copy it, unlike applyMaterialToRegion.
    const Material clay{4, QStringLiteral("Clay"), kUnset, 7, 28, false, QString()};
    tarvelo::copyMaterialToLinkedRegions(state, clay);
    QCOMPARE(state.regions[0].unit_weight, 18.0); // unset in the material: the region keeps its own
    QCOMPARE(state.regions[0].c, 7.0);
    QCOMPARE(state.regions[2].phi_deg, 28.0);
    QCOMPARE(state.regions[1].c, 3.0);            // Custom
    QVERIFY(state.regions[0].pore_pressure_acts); // the flag has its own way in
}

// Copies the soil of the open case's second region into five other stored cases. One of them can
// take it; the others each fail in a different way and have to stay untouched.
void TestMaterialLibrary::regionSoilReachesOtherCases() {
    ProjectState open;
    open.regions = {soil(1, 18, 10, 25, true), soil(2, 19.5, 0, 33, false)};
    open.regionMaterialIds = {-1, 3};
    open.materials.push_back({3, QStringLiteral("Sand"), 19.5, 0, 33, false, QString()});

    ProjectState other = open;
    // This case links its second region to id 5, which differs from the open case's 3, so the
    // reported previous id can be told from the new one.
    other.regionMaterialIds = {-1, 5};
    other.regions[1] = soil(2, 16, 15, 0, true);
    // A label offset on the region that gets the soil, to show that the copy leaves the region's
    // other records alone.
    other.labelOffsets = {std::nullopt, std::make_pair(1.0, 2.0)};
    json withExtraKey = json::parse(tarvelo::projectToJsonString(other));
    withExtraKey["geometry"]["regions"][1]["ru"] = 0.2; // not a key of the region's soil: it stays
    // Cut to one region, this case is valid but has nothing at index 1 to take the soil.
    ProjectState oneRegion = open;
    oneRegion.regions.resize(1);
    oneRegion.regionMaterialIds.resize(1);
    json regionNotAnObject = json::parse(tarvelo::projectToJsonString(open));
    // The text stays valid JSON, but the entry at index 1 is a number, so there is no object to
    // write soil into.
    regionNotAnObject["geometry"]["regions"][1] = 5;

    std::vector<tarvelo::AnalysisCase> cases(6);
    cases[0].state = withExtraKey.dump();
    cases[1].state = tarvelo::projectToJsonString(open); // the open case
    cases[2].state = "{not json";
    cases[3].state = tarvelo::projectToJsonString(oneRegion);
    // Valid JSON without any geometry, hence without a region to find.
    cases[4].state = R"({"materials": []})";
    cases[5].state = regionNotAnObject.dump();
    // Copies of the texts from before the call, since the call changes the cases in place.
    std::vector<std::string> before;
    for (const tarvelo::AnalysisCase &entry : cases)
        before.push_back(entry.state);

    // Both indexes are 1: the open case is cases[1], and the region is the second one in each
    // case.
    const std::vector<tarvelo::CaseRegionSoil> outcomes = tarvelo::copyRegionSoilToOtherCases(cases, 1, open, 1);
    using Outcome = tarvelo::CaseRegionSoil;
    // Unreadable is for text that is not JSON. Text that parses but has no usable region at the
    // index is NotLaidOut, whether the region, the geometry or the object is what it lacks.
    const std::vector<Outcome::Outcome> expected = {Outcome::Copied,     Outcome::Open,       Outcome::Unreadable,
                                                    Outcome::NotLaidOut, Outcome::NotLaidOut, Outcome::NotLaidOut};
    // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps the
    // loop below from indexing past the end of outcomes.
    QCOMPARE(outcomes.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        QCOMPARE(outcomes[k].outcome, expected[k]);
    // The id the region referred to before the copy, reported although the case's library holds no
    // material 5.
    QCOMPARE(outcomes[0].previousMaterialId, 5);
    for (std::size_t k = 1; k < cases.size(); ++k)
        QCOMPARE(cases[k].state, before[k]); // left byte for byte

    // The case's region took the open region's soil and kept everything else; it is stored compact.
    QVERIFY(cases[0].state.find('\n') == std::string::npos);
    const ProjectState copied = tarvelo::projectFromJsonString(cases[0].state);
    // The reference moves along with the values: 5 has become 3, and the first region's -1 is
    // unchanged.
    QCOMPARE(copied.regionMaterialIds, (Ids{-1, 3}));
    QCOMPARE(copied.regions[1].unit_weight, 19.5);
    QCOMPARE(copied.regions[1].c, 0.0);
    QCOMPARE(copied.regions[1].phi_deg, 33.0);
    QVERIFY(!copied.regions[1].pore_pressure_acts);
    // The neighbouring region still has its own cohesion, so just the region at the given index
    // was written.
    QCOMPARE(copied.regions[0].c, 10.0);
    QVERIFY(copied.labelOffsets[1].has_value());
    // Read from the stored text itself, where the extra key must have survived beside the new soil
    // values.
    QCOMPARE(json::parse(cases[0].state)["geometry"]["regions"][1]["ru"].get<double>(), 0.2);
}

QTEST_GUILESS_MAIN(TestMaterialLibrary)
#include "tst_materiallibrary.moc"
