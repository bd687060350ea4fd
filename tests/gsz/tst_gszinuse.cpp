// What a GeoStudio import judges: only what an analysis uses. GeoStudio's own placeholders, the
// grids of a search an analysis does not use and the settings of features it does not use import
// and are named in the one note of what was not read, and leave the case and its factor of safety
// as they are; what an analysis uses and the import does not read refuses it, naming it. Also the
// limits GeoStudio leaves out at 0, counts and factors that cannot be taken as the file gives them,
// sums past the largest number, the analyses a file refuses counted, and their notes gone with them.
#include "../runs/InputTestSupport.h"

#include "engine/analysis_slices.h"
#include "engine/core.h"
#include "gsz/GszImporter.h"
#include "gsz/GszProject.h"
#include "tests/gsz/gsztestsupport.h"

#include <nlohmann/json.hpp>

#include <QtTest>

#include <cmath>

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

// A GeoStudio 2024 layout with nothing beside what its two SLOPE/W analyses use: "Entry" searches by
// entry and exit and is dry, "Grid" searches a grid and radius under a piezometric surface. The
// section: ground at 20 left of x 15, a face down to (25, 10), ground at 10 on to x 40.
const char *kPlain = R"(<GSIData Version="11.06">
  <Coordinates><EngCoords UnitSystem="Metric" /></Coordinates>
  <Geometries Len="1"><Geometry><Dimension>2D</Dimension>
    <Points Len="6"><Point ID="1" X="0" Y="0" /><Point ID="2" X="40" Y="0" /><Point ID="3" X="40" Y="10" />
      <Point ID="4" X="25" Y="10" /><Point ID="5" X="15" Y="20" /><Point ID="6" X="0" Y="20" /></Points>
    <Regions Len="1"><Region><ID>1</ID><PointIDs>1,2,3,4,5,6</PointIDs></Region></Regions>
  </Geometry></Geometries>
  <Materials Len="1"><Material><ID>1</ID><Name>Clay</Name><SlopeModel>MohrCoulomb</SlopeModel>
    <StressStrain><UnitWeight>19</UnitWeight><CohesionPrime>8</CohesionPrime><PhiPrime>28</PhiPrime></StressStrain>
  </Material></Materials>
  <Analyses Len="2">
    <Analysis><ID>1</ID><Name>Entry</Name><Kind>SLOPE/W</Kind><Method>Morgenstern-Price</Method><GeometryId>1</GeometryId></Analysis>
    <Analysis><ID>2</ID><Name>Grid</Name><Kind>SLOPE/W</Kind><Method>Spencer</Method><GeometryId>1</GeometryId></Analysis>
  </Analyses>
  <Contexts Len="2">
    <Context><AnalysisID>1</AnalysisID><GeometryUsesMaterials Len="1"><GeometryUsesMaterial ID="Regions-1" Entry="1" /></GeometryUsesMaterials></Context>
    <Context><AnalysisID>2</AnalysisID><GeometryUsesMaterials Len="1"><GeometryUsesMaterial ID="Regions-1" Entry="1" /></GeometryUsesMaterials></Context>
  </Contexts>
  <StabilityItems Len="2">
    <StabilityItem><AnalysisID>1</AnalysisID><Entry><DataPoints Len="2"><DataPoint Number="1" X="12" Y="20" /><DataPoint Number="2" X="12" Y="14" /></DataPoints>
      <SlipSurface><Radius NumInc="4" />
        <EntryExit><LeftSideLeftPt X="2" Y="20" /><LeftSideRightPt X="12" Y="20" /><LeftInc>5</LeftInc><RightSideLeftPt X="27" Y="10" /><RightSideRightPt X="38" Y="10" /><RightInc>5</RightInc></EntryExit>
        <Limit XLeft="1" YLeft="20" XRight="39" YRight="10" /></SlipSurface>
    </Entry></StabilityItem>
    <StabilityItem><AnalysisID>2</AnalysisID><Entry><DataPoints Len="9"><DataPoint Number="1" X="20" Y="30" /><DataPoint Number="2" X="20" Y="25" /><DataPoint Number="3" X="30" Y="25" />
        <DataPoint Number="4" X="0" Y="15" /><DataPoint Number="5" X="40" Y="15" /><DataPoint Number="6" X="0" Y="5" /><DataPoint Number="7" X="40" Y="5" />
        <DataPoint Number="8" X="0" Y="15" /><DataPoint Number="9" X="40" Y="8" /></DataPoints>
      <SlipSurface><Option>GridAndRadius</Option><Grid PointUL="1" PointLL="2" PointLR="3" NumXInc="4" NumYInc="4" />
        <Radius PointUL="4" PointUR="5" PointLL="6" PointLR="7" NumInc="4" /></SlipSurface>
      <Seismic Horizontal="0.1" />
      <PiezometricSurfaces Len="1"><PiezometricSurface><ID>1</ID><DataPoints Len="2"><DataPoint>8</DataPoint><DataPoint>9</DataPoint></DataPoints><CapSuction>false</CapSuction></PiezometricSurface></PiezometricSurfaces>
    </Entry></StabilityItem>
  </StabilityItems>
  <WaterItems Len="2">
    <WaterItem><AnalysisID>1</AnalysisID><Entry></Entry></WaterItem>
    <WaterItem><AnalysisID>2</AnalysisID><Entry><UnitWaterWeight>9.807</UnitWaterWeight><ResultInputInfo><Option>PiezoSurface</Option></ResultInputInfo></Entry></WaterItem>
  </WaterItems>
</GSIData>)";

// The places the members below go, each kept in the text so that the next one finds it.
const char *kEntrySearch = "<EntryExit>";
// The entry-and-exit element of the plain file, character for character, since a replacement has
// to find it whole. It is for the row that takes this search away and leaves only the 3-D one.
const char *kEntryRanges =
    R"(<EntryExit><LeftSideLeftPt X="2" Y="20" /><LeftSideRightPt X="12" Y="20" /><LeftInc>5</LeftInc><RightSideLeftPt X="27" Y="10" /><RightSideRightPt X="38" Y="10" /><RightInc>5</RightInc></EntryExit>)";
// Only the "Entry" analysis has its radius directly after <SlipSurface>; the grid analysis has
// <Option> there. Text put before this lands in the entry of the stability item, beside the slip
// surface and not inside it.
const char *kEntryItems = R"(<SlipSurface><Radius NumInc="4")";
// The analysis ID makes this the water item of "Entry" alone. It ends after the opening <Entry>,
// so text put after it becomes the first content of an otherwise empty, dry water entry.
const char *kEntryWater = "<WaterItem><AnalysisID>1</AnalysisID><Entry>";
// Only the grid analysis has a seismic load, so this marks the inside of its stability entry.
const char *kGridItems = R"(<Seismic Horizontal="0.1" />)";
// The file has one material and both analyses use it, so whatever is put here bears on both.
const char *kStrength = "<PhiPrime>28</PhiPrime>";

// The opening of the one note that lists what was not read. The tests append the items to it for
// an exact comparison, or cut it off again in notReadOf.
const std::string kNotRead = "Not read, as they do not bear on a limit-equilibrium factor of safety here: ";
// The common ending of the refusals for content of an unfamiliar kind. Refusals that can give a
// more exact cause, such as another weight of water, do not carry it.
const std::string kTail = ", which this program has not seen in a 2018 / 2023 file and does not guess at";
// The one note of the plain file: its entry-and-exit search counts its radii as 2023 keeps them.
const std::string kRadiusNote =
    "analysis \"Entry\": the entry-and-exit search's radius increments are read from <Radius NumInc>, the one count "
    "a 2018 / 2023 file keeps (2012 keeps <RadiusInc> too; every 2012 file seen has the two equal)";

// One member: what is put where, and the item the note of what was not read names for it (empty when
// the member is read, as a default direction is).
struct Member {
    // The name of the test row, and the failure message when all members are put in together.
    const char *name;
    // Text that stands exactly once in the model, or with() throws. It must stay single after the
    // other members are in, as one test adds them all in turn: <EntryExit3D> does not disturb
    // <EntryExit>, because the closing bracket is part of the text looked for.
    const char *at;
    const char *insert; // put before `at`, or after it when `before` is false
    bool before;
    // The exact words after kNotRead, with the owner in front ("analysis", "water", "crack",
    // "material") and several items in the order in which the note lists them. It is an empty
    // string and never null, as the tests read its first character.
    const char *notRead;
};

// What GeoStudio 2023 / 2024 write into an ordinary SLOPE/W analysis that its factor of safety does
// not depend on.
const Member kDefaults[] = {
    {"grid beside an entry-and-exit search", kEntrySearch,
     R"(<Grid PointUL="1" PointLL="2" PointLR="3" NumXInc="3" NumYInc="3" Angle1="" Angle2="" NumAngleDiv="2" />)",
     true, "analysis <Grid>"},
    {"block beside an entry-and-exit search", kEntrySearch,
     R"(<Block><LeftGrid PointUL="1" PointLL="2" PointLR="1" NumXInc="2" NumYInc="2" Angle1="" Angle2="" NumAngleDiv="2" />)"
     R"(<RightGrid PointUL="1" PointLL="2" PointLR="1" NumXInc="2" NumYInc="2" /></Block>)",
     true, "analysis <Block>"},
    {"3-D entry and exit with empty Z", kEntrySearch,
     R"(<EntryExit3D><LeftSideLeftPt X="2" Y="20" Z="" /><RightSideRightPt X="38" Y="10" Z="" /></EntryExit3D>)", true,
     "analysis <EntryExit3D>"},
    {"radius corners beside an entry-and-exit search", R"(<Radius NumInc="4")",
     R"( PointUL="1" PointUR="2" PointLL="1" PointLR="2" UsePoints="true")", false,
     "analysis <Radius PointLL>, <Radius PointLR>, <Radius PointUL>, <Radius PointUR>, <Radius UsePoints>"},
    {"default slip direction", kEntrySearch, "<DirectionOfSlip>LeftToRight</DirectionOfSlip>", true, ""},
    {"minimum volume without a value", kEntrySearch, R"(<MinimumVolume Missing="true" />)", true, ""},
    {"crack holding only a weight of water", kEntryItems,
     "<TensionCrack><UnitWaterWeight>9.807</UnitWaterWeight></TensionCrack>", true, "crack <UnitWaterWeight>"},
    {"sampling of a probabilistic analysis", "<Name>Entry</Name>",
     R"(<SampleSettings NumberOfSamples="2000" Method="MonteCarlo" />)", false, "analysis <SampleSettings>"},
    {"sampling beside the slip surface", kEntryItems, "<SampleSettings><Seed>7</Seed></SampleSettings>", true,
     "analysis <SampleSettings>"},
    {"weight of water of a dry analysis", kEntryWater, "<UnitWaterWeight>9.81</UnitWaterWeight>", false,
     "water <UnitWaterWeight>"},
    {"an empty element", kEntryWater, "<Ponding />", false, "water <Ponding>"},
    {"block angles of a grid and radius", R"(NumXInc="4" NumYInc="4")", R"( Angle1="" Angle2="" NumAngleDiv="2")",
     false, "analysis <Grid Angle1>, <Grid Angle2>, <Grid NumAngleDiv>"},
    {"radius corners named twice", R"(PointLR="7" NumInc="4")",
     R"( UsePoints="true" PointLeftCorner="4" PointRightCorner="5")", false,
     "analysis <Radius UsePoints>, <Radius PointLeftCorner>, <Radius PointRightCorner>"},
    {"suction cap that is off", "<CapSuction>false</CapSuction>", "<MaxSuction>0</MaxSuction>", false,
     "analysis <MaxSuction>"},
    {"parent of an analysis with a line of its own", "<Name>Grid</Name>", "<ParentID>1</ParentID>", false,
     "analysis <ParentID>"},
    {"crack option None", kGridItems, "<TensionCrack><TensionOption>None</TensionOption></TensionCrack>", false, ""},
    {"an empty attribute", kGridItems, R"(<LineLoadPoints Len="0" Pseudo="" />)", false,
     "analysis <LineLoadPoints Pseudo>"},
    {"finite-element moduli and ratios", kStrength,
     "<YoungsModulus>5000</YoungsModulus><PoissonsRatio>0.3</PoissonsRatio>", false,
     "material <YoungsModulus>, <PoissonsRatio>"},
    {"suction angle of 0", kStrength, "<PhiB>0</PhiB>", false, "material <PhiB>"},
    {"another model's strength", kStrength, "<BilinearPhi1>20</BilinearPhi1>", false, "material <BilinearPhi1>"},
    {"field without a value", kStrength, R"(<UnitWeightAboveWT Missing="true" />)", false,
     "material <UnitWeightAboveWT>"},
};

// Puts text beside a marker and returns the changed copy. A marker that is absent or stands twice
// throws, so that an edit of the plain file cannot turn a row into a test of the unchanged file,
// or of the wrong analysis.
std::string with(std::string text, const char *at, const std::string &insert, bool before = true) {
    const std::size_t found = text.find(at);
    // The second search starts one character after the first hit, so any further occurrence
    // counts, even one that overlaps the first.
    if (found == std::string::npos || text.find(at, found + 1) != std::string::npos)
        throw std::logic_error(std::string("the test's model has not exactly one ") + at);
    // To insert after the marker, its length is added to its position: behind "<Name>Entry</Name>"
    // that is 18 characters on.
    return text.insert(before ? found : found + std::strlen(at), insert);
}

using gsz_test::read;
using gsz_test::replaced;

// One note per line, for failure messages only.
std::string joined(const Strings &notes) {
    std::string all;
    for (const std::string &n : notes)
        all += n + "\n";
    return all;
}

// Finds the note by its opening and returns only the list of items. Without such a note the result
// is empty, so a later search for an item in it fails as it should.
std::string notReadOf(const Strings &notes) {
    // rfind with position 0 can match only at the start of the note, so the words in the middle of
    // another note do not count.
    for (const std::string &n : notes)
        if (n.rfind(kNotRead, 0) == 0)
            return n.substr(kNotRead.size());
    return {};
}

// Keeps the order of the cases, so comparing the names also checks that the cases come in the
// order of the file's analyses.
Strings caseNames(const std::vector<tarvelo::GszProjectCase> &cases) {
    Strings names;
    for (const auto &c : cases)
        names.push_back(c.name);
    return names;
}

// Morgenstern-Price on one circle of the case, through the runs as F5 takes the case: entering the
// crest at (8, 20), leaving the toe near (30, 10).
double fsOnTheCircle(const std::string &projectJson) {
    // A fresh document and state for each call, so that nothing of one case carries over into the
    // next one compared with it.
    inputtest::Runs r;
    r.document.loadProjectFromJsonString(projectJson);
    // Centre (25, 28.2) and radius 18.87. To the crest point (8, 20) the distance is the root of
    // 17² + 8.2², to the toe point (30, 10) the root of 5² + 18.2², and both come to about 18.87.
    r.state().analysis.trialCircle = {true, 25, 28.2, 18.87};
    // Drops the points of a drawn surface the case may hold, which leaves the circle as the one
    // surface set here.
    r.state().analysis.slipSurface.points.clear();
    // The order matters: the inputs are computed after the circle is set, the geometry is built
    // from them, and the slices are cut from that geometry with the same inputs.
    const tarvelo::GeometryInputs inputs = r.runs.computeGeometryInputs();
    const auto geometry = r.runs.buildGeometry(inputs);
    const auto surface = r.runs.currentSurfaceSlices(*geometry, inputs);
    // All methods are run and one is picked, whatever method the case names. The "Grid" analysis
    // asks for Spencer, yet it is compared by the same method as "Entry".
    for (const auto &[method, result] : slope_stability::analyze_all_methods(surface.slices, r.runs.methodOptions()))
        if (method == slope_stability::Method::morgenstern_price)
            return result.fs;
    // Reached when the wanted method is not among the results. The caller asks for a finite
    // number, so this fails there and does not pass as two equal results.
    return std::nan("");
}

} // namespace

// The tests share no state: each reads its own altered copy of the plain file, or a small file of
// the 2012 layout written in place. Most alter one thing, so that a changed note, refusal or case
// can be put down to that one thing.
class TestGszInUse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each member alone: both analyses import, the case is the plain file's, and the one note of what
    // was not read names the member and nothing else.
    void defaultContentImportsAndIsNamed_data() {
        // The column holds an index into kDefaults rather than the member itself, as an int needs
        // no registration with Qt's meta-type system.
        QTest::addColumn<int>("member");
        for (int i = 0; i < int(std::size(kDefaults)); ++i)
            QTest::newRow(kDefaults[i].name) << i;
    }
    void defaultContentImportsAndIsNamed() {
        QFETCH(int, member);
        const Member &m = kDefaults[member];
        // The plain file is checked first. If it gave other cases or other notes, a comparison
        // with it would say nothing about the member.
        const auto plain = tarvelo::gszToProjectCases(read(kPlain));
        QCOMPARE(caseNames(plain), (Strings{"Entry", "Grid"}));
        QCOMPARE(read(kPlain).notes, Strings{kRadiusNote});

        // The same file with this one member in it; everything else is left as it was.
        const tarvelo::GszModel model = read(with(kPlain, m.at, m.insert, m.before));
        // The radius note is expected in each row, as the entry-and-exit search stays in the file.
        // The note of what was not read comes after it, and only if the member has items for it: a
        // crack option of None is read, so its row expects the radius note alone.
        Strings expected{kRadiusNote};
        if (*m.notRead)
            expected.push_back(kNotRead + m.notRead);
        QCOMPARE(model.notes, expected);
        QVERIFY(model.refusedAnalyses.empty());
        const auto cases = tarvelo::gszToProjectCases(model);
        QCOMPARE(caseNames(cases), caseNames(plain));
        // The project text is compared whole, so a member that changes any value in the case fails
        // here, even one that the factor of safety would not show.
        for (std::size_t i = 0; i < cases.size(); ++i)
            QCOMPARE(cases[i].projectJson, plain[i].projectJson);
    }

    // A file with every member at once, as GeoStudio 2024 writes an entry-and-exit analysis beside a
    // grid-and-radius one: both import, and each gives the factor of safety of its plain twin on a
    // fixed circle.
    void everyDefaultAtOnceLeavesTheFactorOfSafety() {
        // Grows member by member in the order of the table. Each step searches the text with the
        // earlier members already in it, so a new row must not contain the marker of another row.
        std::string xml = kPlain;
        for (const Member &m : kDefaults)
            xml = with(xml, m.at, m.insert, m.before);
        const tarvelo::GszModel model = read(xml);
        // All items now stand in one note, grouped by the importer, so a member's own list need
        // not appear there as one piece.
        const std::string notRead = notReadOf(model.notes);
        for (const Member &m : kDefaults) {
            const std::string item = m.notRead;
            // Only the first tag of each member is looked for, without its owner. From "analysis
            // <Grid Angle1>, <Grid Angle2>, <Grid NumAngleDiv>" that is "<Grid Angle1>". Members
            // with an empty item have no tag and are skipped.
            const std::size_t tag = item.find('<');
            if (tag != std::string::npos)
                QVERIFY2(notRead.find(item.substr(tag, item.find('>') + 1 - tag)) != std::string::npos, m.name);
        }
        const auto cases = tarvelo::gszToProjectCases(model);
        const auto plain = tarvelo::gszToProjectCases(read(kPlain));
        QCOMPARE(caseNames(cases), (Strings{"Entry", "Grid"}));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const double fs = fsOnTheCircle(cases[i].projectJson);
            // Asked before the comparison, since two results that are both not a number, or both
            // near zero, could agree without any slope having been computed.
            QVERIFY2(std::isfinite(fs) && fs > 0.5, cases[i].name.c_str());
            // For doubles QCOMPARE allows a tiny relative difference, so this holds up to rounding
            // and not to the last bit.
            QCOMPARE(fs, fsOnTheCircle(plain[i].projectJson));
        }
        // The grid and the block beside the search must not take its place: "Entry" keeps its
        // search method and the 5 of its <LeftInc>.
        const json entry = json::parse(cases[0].projectJson);
        QCOMPARE(entry["search"]["method"].get<int>(), 1);
        QCOMPARE(entry["search"]["entry_exit"]["left_inc"].get<int>(), 5);
    }

    // What an analysis uses, holds a value and is not read refuses that analysis, naming it; the
    // other analysis imports.
    void inUseNotReadRefusesNamingIt_data() {
        // Each row swaps one piece of the plain file for another. The last column is the refusal
        // after "is NOT imported: ", word for word. Many rows are the counterpart of a row in
        // kDefaults, where the same element is empty, switched off or unused and so does no harm.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("reason");
        const QString entryItems = kEntryItems, entryWater = kEntryWater, gridItems = kGridItems;
        // The grid analysis has a piezometric surface, so the weight of water enters its
        // pressures. The same 9.81 in the dry "Entry" analysis is only listed as not read.
        QTest::newRow("weight of water where pore water acts")
            << "<UnitWaterWeight>9.807<"
            << "<UnitWaterWeight>9.81<"
            << "Grid"
            << "analysis \"Grid\" <WaterItem> weighs water at <UnitWaterWeight> 9.81 kN/m3, and this program weighs "
               "water at 9.807 kN/m3 in every case, so its water pressures would differ";
        // Half filled and with a line of its own, this crack pushes on the slope, so its weight of
        // water counts. A crack that holds nothing but a weight is only listed.
        QTest::newRow("weight of water in a crack that holds water")
            << entryItems
            << "<TensionCrack><TensionOption>Line</TensionOption><PctFilledWithWater>0.5</PctFilledWithWater>"
               "<UnitWaterWeight>9.81</UnitWaterWeight><DataPoints><DataPoint>1</DataPoint><DataPoint>2</DataPoint>"
               "</DataPoints></TensionCrack>" +
                   entryItems
            << "Entry"
            << "analysis \"Entry\" <TensionCrack> weighs its water at <UnitWaterWeight> 9.81 kN/m3, and this "
               "program weighs water at 9.807 kN/m3 in every case, so its water pressures would differ";
        QTest::newRow("suction capped") << "<CapSuction>false<"
                                        << "<CapSuction>true<"
                                        << "Grid"
                                        << QString::fromStdString("analysis \"Grid\" <CapSuction> is \"true\"" + kTail);
        // Replaces the plane search instead of standing beside it. Now the 3-D element is the only
        // search the analysis has, so it can no longer be passed over.
        QTest::newRow("3-D entry and exit alone")
            << kEntryRanges << "<EntryExit3D><LeftSideLeftPt X=\"2\" Y=\"20\" Z=\"0\" /></EntryExit3D>"
            << "Entry"
            << "analysis \"Entry\" searches by a 3-D entry and exit (<EntryExit3D>), which a section cannot carry";
        // "Entry" has an empty water entry, so naming a parent means that its pore water comes
        // from there. "Grid" may name a parent without harm, because it has a line of its own.
        QTest::newRow("parent without a line of its own")
            << "<Name>Entry</Name>"
            << "<Name>Entry</Name><ParentID>2</ParentID>"
            << "Entry"
            << "analysis \"Entry\" names no piezometric line of its own for its pore water (its <WaterItem> has no "
               "<ResultInputInfo>), so it takes it from its parent analysis (<ParentID> 2), whose results this "
               "program does not compute";
        QTest::newRow("radius lines of another kind")
            << "PointLR=\"7\" NumInc=\"4\""
            << "PointLR=\"7\" NumInc=\"4\" Kind=\"Tangent\""
            << "Grid"
            << QString::fromStdString("analysis \"Grid\" <Radius> has the attribute Kind=\"Tangent\"" + kTail);
        // PointLeftCorner says 6 where PointUL says 4. In the default row both name point 4, so
        // the second name adds nothing and is only listed.
        QTest::newRow("radius corner named apart")
            << "PointLR=\"7\" NumInc=\"4\""
            << "PointLR=\"7\" NumInc=\"4\" PointLeftCorner=\"6\""
            << "Grid"
            << QString::fromStdString(
                   "analysis \"Grid\" <Radius PointLeftCorner=\"6\"> names another point than its PointUL 4" + kTail);
        // The same element without content is a placeholder and is listed; with a value in it, it
        // refuses the analysis.
        QTest::newRow("an element with a value")
            << entryWater << entryWater + "<Ponding>true</Ponding>"
            << "Entry" << QString::fromStdString("analysis \"Entry\" <WaterItem> <Entry> has <Ponding>" + kTail);
        QTest::newRow("an attribute with a value")
            << gridItems << "<Seismic Horizontal=\"0.1\" Pseudo=\"1\" />"
            << "Grid" << QString::fromStdString("analysis \"Grid\" <Seismic> has the attribute Pseudo=\"1\"" + kTail);
        // "LeftToRight" is read without a note, so it is the value that is refused here and not
        // the element.
        QTest::newRow("slip direction of another kind")
            << kEntrySearch << QString("<DirectionOfSlip>Both</DirectionOfSlip>") + kEntrySearch << "Entry"
            << QString::fromStdString("analysis \"Entry\" <DirectionOfSlip> is \"Both\"" + kTail);
        QTest::newRow("crack by another option")
            << gridItems << gridItems + "<TensionCrack><TensionOption>Angle</TensionOption></TensionCrack>"
            << "Grid" << QString::fromStdString("analysis \"Grid\" <TensionOption> is \"Angle\"" + kTail);
        // A volume marked Missing counts as none given, but one that is given has to be a number.
        QTest::newRow("minimum volume that is no number")
            << kEntrySearch << QString("<MinimumVolume>big</MinimumVolume>") + kEntrySearch << "Entry"
            << "analysis \"Entry\" <MinimumVolume> is \"big\", not a finite number";
    }
    void inUseNotReadRefusesNamingIt() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, analysis);
        QFETCH(QString, reason);
        // replaced() changes the one piece of the plain file, and the rest of it, with the other
        // analysis, stays as it was.
        const tarvelo::GszModel model = read(replaced(kPlain, from.toStdString(), to.toStdString()));
        const std::string note = "analysis \"" + analysis.toStdString() + "\" is NOT imported: " + reason.toStdString();
        // Searched for and not compared as a whole list, because the radius note stands beside it
        // when "Entry" is the analysis that stays.
        QVERIFY2(std::find(model.notes.begin(), model.notes.end(), note) != model.notes.end(),
                 joined(model.notes).c_str());
        QCOMPARE(model.refusedAnalyses, Strings{analysis.toStdString()});
        // The refusal must stop at its analysis: exactly the other one still gives a case.
        const Strings other = {analysis == "Entry" ? "Grid" : "Entry"};
        QCOMPARE(caseNames(tarvelo::gszToProjectCases(model)), other);
    }

    // A material's field that its strength model uses, with a value, and that is not read refuses
    // every analysis of the material, as the 2012 reader reads it (a newer file's material included);
    // an attribute on a field that is read does too.
    void strengthFieldsNotReadRefuseTheMaterial_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");
        // This local string hides the function read() inside this method, so no file can be read
        // by that name here.
        const QString read = ", which this program does not read";
        // A suction angle of 0 adds no strength and is only listed, while 15 would add some, so
        // leaving it out would change the result.
        QTest::newRow("suction angle") << kStrength << "<PhiPrime>28</PhiPrime><PhiB>15</PhiB>"
                                       << "<PhiB> 15 is a suction angle of its MohrCoulomb strength" + read;
        // The field marked Missing holds no value and is only listed; with 18 in it, it would
        // change the weight of the soil.
        QTest::newRow("unit weight above the water table")
            << kStrength << "<PhiPrime>28</PhiPrime><UnitWeightAboveWT>18</UnitWeightAboveWT>"
            << "<UnitWeightAboveWT> 18 is a unit weight of its MohrCoulomb strength" + read;
        QTest::newRow("ru") << kStrength << "<PhiPrime>28</PhiPrime><Ru>0.2</Ru>"
                            << "<Ru> 0.2 is a pore-pressure parameter of its MohrCoulomb strength" + read;
        QTest::newRow("B-bar") << kStrength << "<PhiPrime>28</PhiPrime><BBar>0.4</BBar>"
                               << "<BBar> 0.4 is a pore-pressure parameter of its MohrCoulomb strength" + read;
        QTest::newRow("tensile strength") << kStrength << "<PhiPrime>28</PhiPrime><TensileStrength>5</TensileStrength>"
                                          << "<TensileStrength> 5 is a strength of its MohrCoulomb strength" + read;
        // The value 8 is still there, but the attribute says that it belongs to a function, so
        // taking the plain number would be wrong.
        QTest::newRow("function on a cohesion") << "<CohesionPrime>8<"
                                                << "<CohesionPrime Function=\"2\">8<"
                                                << "<CohesionPrime> has the attribute Function=\"2\"" + read;
        // The row changes the strength model only. The attribute its reason speaks of is added in
        // the test itself, as a row carries one replacement.
        QTest::newRow("undrained strength of a function") << "<SlopeModel>MohrCoulomb<"
                                                          << "<SlopeModel>UndrainedPhiZero<"
                                                          << "<CohesionPrime> has the attribute Function=\"2\"" + read;
    }
    void strengthFieldsNotReadRefuseTheMaterial() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        std::string newer = replaced(kPlain, from.toStdString(), to.toStdString());
        // An undrained soil reads its CohesionPrime where it gives no Cohesion, as this one does.
        if (QString(QTest::currentDataTag()) == "undrained strength of a function")
            newer = replaced(newer, "<CohesionPrime>8<", "<CohesionPrime Function=\"2\">8<");
        // The 2012 reader takes the converted material as it takes one of a 2012 file.
        const tarvelo::GszModel model = read(newer);
        // One reason serves two notes: "its ..." in the note of the material and "whose ..." in
        // that of the analysis.
        const std::string why = reason.toStdString();
        QVERIFY2(std::find(model.notes.begin(), model.notes.end(),
                           "material \"Clay\" (ID 1) is NOT imported: its " + why) != model.notes.end(),
                 joined(model.notes).c_str());
        // Besides the note on the material, the analysis has to say which region brings that
        // material in, so that the user can find it in the drawing.
        QVERIFY2(std::find(model.notes.begin(), model.notes.end(),
                           "analysis \"Entry\" is NOT imported: its region 1 is of material \"Clay\" (ID 1), whose " +
                               why) != model.notes.end(),
                 joined(model.notes).c_str());
        // Region 1 of both analyses is of this material, so both are refused, in the order of the
        // file.
        QCOMPARE(model.refusedAnalyses, (Strings{"Entry", "Grid"}));
        QVERIFY(tarvelo::gszToProjectCases(model).empty());
    }

    // A minimum sliding volume is the case's minimum sliding area (per metre of the section, m2),
    // and the search page names it as the file's.
    void minimumVolumeIsTheMinimumSlidingArea() {
        const tarvelo::GszModel model =
            read(with(kPlain, kEntrySearch, "<MinimumVolume>2.5</MinimumVolume><MinimumDepth>0.4</MinimumDepth>"));
        // The radius note alone: both minimums were read, so neither is listed as left out.
        QCOMPARE(model.notes, Strings{kRadiusNote});
        auto cases = tarvelo::gszToProjectCases(model);
        // Has to come before the case is parsed, as the "import" part of the project text, read
        // further down, depends on it.
        tarvelo::attachImportSource(cases, "m.gsz", model.notes);
        const json entry = json::parse(cases[0].projectJson);
        QCOMPARE(entry["ui_prefs"]["min_sliding_area"].get<double>(), 2.5);
        QCOMPARE(entry["ui_prefs"]["min_sliding_depth"].get<double>(), 0.4);
        tarvelo::GszShownSearch shown;
        shown.minArea = 2.5;
        // Only the area is set in what the page shows, and only the area comes back as an item,
        // although the file gives a minimum depth too.
        QCOMPARE(tarvelo::gszFromFileItems(entry["import"]["settings"], shown),
                 Strings{"min sliding area 2.50 m2 (a drawn section: 1.00; the file's minimum sliding volume per "
                         "metre)"});
        const json grid = json::parse(cases[1].projectJson);
        // The minimum belongs to "Entry" alone; the other analysis of the same file keeps 0, which
        // is no minimum.
        QCOMPARE(grid["ui_prefs"]["min_sliding_area"].get<double>(), 0.0);
    }

    // The slip limits of a GeoStudio file: a coordinate it leaves out is 0, as it leaves out a 0, and
    // not the section's end (here x -10); limits at or beyond the section's ends (GeoStudio's own until
    // moved) limit nothing and are none here.
    void slipLimitsAsTheFileGivesThem_data() {
        QTest::addColumn<QString>("limit"); // the element's attributes, on a section from x -10 to 40
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<bool>("yNote");
        // XLeft is absent and so is 0, which lies inside a section from -10 to 40 and is a real
        // limit. Taking the section's end instead would give -10. The Y values are noted, since
        // the case keeps only the X of each limit.
        QTest::newRow("left left out at 0")
            << "YLeft=\"20\" XRight=\"30\" YRight=\"10\"" << true << 0.0 << 30.0 << true;
        QTest::newRow("both inside") << "XLeft=\"5\" XRight=\"35\"" << true << 5.0 << 35.0 << false;
        QTest::newRow("right left out at 0") << "XLeft=\"-5\"" << true << -5.0 << 0.0 << false;
        // Both limits lie on the section's ends, so none are set and both sides read 0. The Y
        // values bring no note here, as there is no limit for them to belong to.
        QTest::newRow("at the section's ends")
            << "XLeft=\"-10\" YLeft=\"20\" XRight=\"40\" YRight=\"10\"" << false << 0.0 << 0.0 << false;
        QTest::newRow("beyond the section's ends") << "XLeft=\"-15\" XRight=\"45\"" << false << 0.0 << 0.0 << false;
    }
    void slipLimitsAsTheFileGivesThem() {
        QFETCH(QString, limit);
        QFETCH(bool, enabled);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(bool, yNote);
        // The same limits in a 2012 file and in a 2023 one.
        const std::string older = "<GSIData Version=\"8.15\"><GeometryItems><Points><Point ID=\"1\" X=\"-10\" "
                                  "Y=\"0\"/><Point ID=\"2\" X=\"40\" Y=\"0\"/><Point ID=\"3\" X=\"40\" Y=\"10\"/>"
                                  "<Point ID=\"4\" X=\"-10\" Y=\"20\"/></Points><Regions><Region><ID>1</ID><PointIDs>"
                                  "1,2,3,4</PointIDs></Region></Regions></GeometryItems><Analyses><Analysis><ID>1</ID>"
                                  "<Name>A</Name><Kind>SLOPE/W</Kind></Analysis></Analyses><SlopeItems><SlopeItem>"
                                  "<AnalysisID>1</AnalysisID><Entry><SlipSurfaceLimit " +
                                  limit.toStdString() + "/></Entry></SlopeItem></SlopeItems></GSIData>";
        // The limit of "Entry", the first analysis, is the one replaced, and the loop below looks
        // at the first case.
        std::string newer = replaced(kPlain, R"(<Limit XLeft="1" YLeft="20" XRight="39" YRight="10" />)",
                                     "<Limit " + limit.toStdString() + " />");
        // Moves the two left corners, points 1 and 6, from x 0 to -10, so that this section has
        // the same ends as the older file's.
        newer = replaced(replaced(newer, R"(<Point ID="1" X="0")", R"(<Point ID="1" X="-10")"),
                         R"(<Point ID="6" X="0")", R"(<Point ID="6" X="-10")");
        for (const std::string &xml : {older, newer}) {
            // The case is copied, as the list it comes from is a temporary. front() needs at least
            // one case, which none of these limits may prevent.
            const tarvelo::GszProjectCase c = tarvelo::gszToProjectCases(read(xml)).front();
            const json prefs = json::parse(c.projectJson)["ui_prefs"];
            QCOMPARE(prefs["slip_limits_enabled"].get<bool>(), enabled);
            QCOMPARE(prefs["slip_limit_left"].get<double>(), left);
            QCOMPARE(prefs["slip_limit_right"].get<double>(), right);
            // The note is looked for among those of the case and not of the file, and only by its
            // opening words, as the rest may depend on the values.
            const bool noted = std::any_of(c.notes.begin(), c.notes.end(), [](const std::string &n) {
                return n.rfind("the slip limits carry a Y", 0) == 0;
            });
            QCOMPARE(noted, yNote);
        }
    }

    // A count, a spacing or a reduction factor that the case could only hold as another value refuses
    // its analysis, naming it; one that nothing uses (a geosynthetic's spacing, the factor of no shear
    // capacity) does not.
    void valuesThatWouldBecomeOthers_data() {
        // Only the entry differs between the rows; the test puts it into one and the same file.
        QTest::addColumn<QString>("entry");  // the slope item's entry of a 2012 analysis on a section 0 to 40
        QTest::addColumn<QString>("reason"); // empty: imported
        // Three points that the rows name by number, as ends of a reinforcement or as corners of a
        // grid. The entry-and-exit rows carry their own coordinates and do without them.
        const QString ends = "<DataPoints><DataPoint Number=\"1\" X=\"5\" Y=\"15\"/><DataPoint Number=\"2\" X=\"20\" "
                             "Y=\"5\"/><DataPoint Number=\"3\" X=\"30\" Y=\"25\"/></DataPoints>";
        QTest::newRow("spacing 0") << ends + "<Reinforcements><Reinforcement ID=\"1\" PointNum1=\"1\" PointNum2=\"2\" "
                                             "ReinfCapacity=\"100\" Spacing=\"0\"/></Reinforcements>"
                                   << "its Reinforcement 1 Spacing is \"0\", not a spacing above 0";
        QTest::newRow("spacing below 0") << ends + "<Reinforcements><Reinforcement ID=\"1\" Type=\"Dowel\" "
                                                   "PointNum1=\"1\" PointNum2=\"2\" ShearCapacity=\"50\" "
                                                   "Spacing=\"-2\"/></Reinforcements>"
                                         << "its Reinforcement 1 Spacing is \"-2\", not a spacing above 0";
        // A geosynthetic's capacity is not divided by its spacing, so a 0 there does no harm and
        // the analysis imports.
        QTest::newRow("spacing of a geosynthetic") << ends + "<Reinforcements><Reinforcement ID=\"1\" Type=\"Fabric\" "
                                                             "PointNum1=\"1\" PointNum2=\"2\" ReinfCapacity=\"100\" "
                                                             "Spacing=\"0\"/></Reinforcements>"
                                                   << "";
        // The dowel has a shear capacity, so its factor is used as a divisor and 0 cannot stand.
        // Without a shear capacity, as in the next row, the same 0 is never used.
        QTest::newRow("shear factor 0") << ends + "<Reinforcements><Reinforcement ID=\"1\" Type=\"Dowel\" "
                                                  "PointNum1=\"1\" PointNum2=\"2\" ShearCapacity=\"50\" "
                                                  "ShearFofS=\"0\"/></Reinforcements>"
                                        << "its Reinforcement 1 ShearFofS is \"0\", not a reduction factor above 0";
        QTest::newRow("shear factor of no shear") << ends + "<Reinforcements><Reinforcement ID=\"1\" "
                                                            "PointNum1=\"1\" PointNum2=\"2\" ReinfCapacity=\"100\" "
                                                            "ShearFofS=\"0\"/></Reinforcements>"
                                                  << "";
        QTest::newRow("grid increments below 0")
            << ends + "<SlipSurfaceGrid PointUL=\"3\" PointLL=\"1\" PointLR=\"2\" NumXInc=\"-1\" NumYInc=\"4\"/>"
            << "its SlipSurfaceGrid NumXInc is \"-1\", not a count";
        QTest::newRow("radius increments below 0") << ends + "<SlipSurfaceRadius PointUL=\"1\" PointUR=\"2\" "
                                                             "PointLL=\"1\" PointLR=\"2\" NumInc=\"-2\"/>"
                                                   << "its SlipSurfaceRadius NumInc is \"-2\", not a count";
        // This count stands in the 2012 element <RadiusInc>, and the refusal names it by that
        // element and not by the radius of a grid search.
        QTest::newRow("entry-exit radius increments below 0")
            << "<SlipEntryExit><LeftSideLeftPt X=\"1\" Y=\"20\"/><LeftSideRightPt X=\"5\" Y=\"20\"/><RightSideLeftPt "
               "X=\"30\" Y=\"10\"/><RightSideRightPt X=\"39\" Y=\"10\"/><RadiusInc>-1</RadiusInc></SlipEntryExit>"
            << "its SlipEntryExit RadiusInc is \"-1\", not a count";
        QTest::newRow("entry increments below 0")
            << "<SlipEntryExit><LeftSideLeftPt X=\"1\" Y=\"20\"/><LeftSideRightPt X=\"5\" Y=\"20\"/><RightSideLeftPt "
               "X=\"30\" Y=\"10\"/><RightSideRightPt X=\"39\" Y=\"10\"/><LeftInc>-1</LeftInc></SlipEntryExit>"
            << "its SlipEntryExit LeftInc is \"-1\", not a count";
        // The refusal names the whole path down to the left grid, as a block search has two grids
        // with the same attributes.
        QTest::newRow("angle divisions below 0")
            << ends + "<SlipSurfaceBlock><LeftGrid PointUL=\"1\" PointLL=\"2\" PointLR=\"3\" NumAngleDiv=\"-1\"/>"
                      "</SlipSurfaceBlock>"
            << "its SlipSurfaceBlock LeftGrid NumAngleDiv is \"-1\", not a count";
    }
    void valuesThatWouldBecomeOthers() {
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        const std::string xml = "<GSIData Version=\"8.15\"><GeometryItems><Points><Point ID=\"1\" X=\"0\" Y=\"0\"/>"
                                "<Point ID=\"2\" X=\"40\" Y=\"0\"/><Point ID=\"3\" X=\"40\" Y=\"10\"/><Point ID=\"4\" "
                                "X=\"0\" Y=\"20\"/></Points><Regions><Region><ID>1</ID><PointIDs>1,2,3,4</PointIDs>"
                                "</Region></Regions></GeometryItems><Analyses><Analysis><ID>1</ID><Name>A</Name>"
                                "<Kind>SLOPE/W</Kind></Analysis></Analyses><SlopeItems><SlopeItem><AnalysisID>1"
                                "</AnalysisID><Entry>" +
                                entry.toStdString() + "</Entry></SlopeItem></SlopeItems></GSIData>";
        // These refusals come while the file is read, before any case is made, so the model itself
        // already shows them.
        const tarvelo::GszModel model = read(xml);
        // A row without a reason is one that imports. It is checked in this branch and returns, so
        // the checks of a refusal below are not reached.
        if (reason.isEmpty()) {
            const auto cases = tarvelo::gszToProjectCases(model);
            QCOMPARE(caseNames(cases), Strings{"A"});
            const json r = json::parse(cases[0].projectJson)["reinforcements"][0];
            // A division by the unused 0 would show here as a capacity that is not finite.
            QVERIFY(std::isfinite(r["capacity"].get<double>()) && r["capacity"].get<double>() > 0);
            // The unused factor of 0 becomes 1, which changes nothing, instead of being carried
            // into the case.
            QCOMPARE(r["shear_reduction"].get<double>(), 1.0);
            return;
        }
        // Compared as the whole list: the refusal is the only note, with nothing left from the
        // rest of the analysis.
        QCOMPARE(model.notes, Strings{"analysis \"A\" is NOT imported: " + reason.toStdString()});
        QCOMPARE(model.refusedAnalyses, Strings{"A"});
        QVERIFY(model.analyses.empty());
    }

    // A load or a capacity whose arithmetic passes the largest number would be written as 0: that
    // analysis gives no case, and its note says why.
    void sumsPastTheLargestNumberRefuseTheCase_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("reason");
        // The line lies 2 above the ground, so 1e308 * 2 is 2e308, past the largest double of
        // about 1.8e308, although the pressure itself still fits.
        QTest::newRow("pressure times height")
            << "<PressureLines><PressureLine><ID>3</ID><Pressure>1e308</Pressure><DataPoints><DataPoint>1</DataPoint>"
               "<DataPoint>2</DataPoint></DataPoints></PressureLine></PressureLines>"
            << "its surcharge line 3's load, <Pressure> 1e+308 kPa per metre of its height above the ground, is "
               "beyond the largest number";
        // 1e300 / 1e-10 would be 1e310. Both numbers are valid alone and pass the reader; only
        // their quotient is too large. The long form 1.0000000000000001e+300 is the same double
        // with 17 digits.
        QTest::newRow("capacity over a small spacing")
            << "<Reinforcements><Reinforcement ID=\"7\" PointNum1=\"1\" PointNum2=\"2\" ReinfCapacity=\"1e300\" "
               "Spacing=\"1e-10\"/></Reinforcements>"
            << "its reinforcement 7's capacity per metre (ReinfCapacity 1.0000000000000001e+300 / Spacing "
               "1e-10) is beyond the largest number";
        // No spacing is given, so it counts as 1 and the note says so. It is the small factor that
        // takes 1e300 past the limit.
        QTest::newRow("shear over a small factor")
            << "<Reinforcements><Reinforcement ID=\"8\" Type=\"Dowel\" PointNum1=\"1\" PointNum2=\"2\" "
               "ShearCapacity=\"1e300\" ShearFofS=\"1e-10\"/></Reinforcements>"
            << "its reinforcement 8's capacity per metre (ShearCapacity 1.0000000000000001e+300 / Spacing 1 / "
               "ShearFofS 1e-10) is beyond the largest number";
    }
    void sumsPastTheLargestNumberRefuseTheCase() {
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        // Two analyses of the section, the first with the sum; a line 2 above the ground at 20.
        std::string analysis = "<Entry><DataPoints><DataPoint Number=\"1\" X=\"2\" Y=\"22\"/><DataPoint Number=\"2\" "
                               "X=\"10\" Y=\"22\"/></DataPoints>%</Entry>";
        // The % marks where the row's content goes. The second analysis gets nothing there, so it
        // differs from the first only by the load or reinforcement under test.
        const std::string first = replaced(analysis, "%", entry.toStdString());
        const std::string second = replaced(analysis, "%", "");
        const std::string xml =
            "<GSIData Version=\"8.15\"><GeometryItems><Points><Point ID=\"1\" X=\"0\" Y=\"0\"/><Point ID=\"2\" "
            "X=\"40\" Y=\"0\"/><Point ID=\"3\" X=\"40\" Y=\"20\"/><Point ID=\"4\" X=\"0\" Y=\"20\"/></Points><Regions>"
            "<Region><ID>1</ID><PointIDs>1,2,3,4</PointIDs></Region></Regions></GeometryItems><Materials><Material>"
            "<ID>1</ID><Name>Clay</Name><SlopeModel>MohrCoulomb</SlopeModel><StressStrain><UnitWeight>19</UnitWeight>"
            "</StressStrain></Material></Materials><Analyses><Analysis><ID>1</ID><Name>Big</Name><Kind>SLOPE/W</Kind>"
            "</Analysis><Analysis><ID>2</ID><Name>Plain</Name><Kind>SLOPE/W</Kind></Analysis></Analyses><Contexts>"
            "<Context><AnalysisID>1</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID=\"1\" UsesID=\"1\"/>"
            "</RegionUsesMaterials></Context></Contexts><SlopeItems><SlopeItem><AnalysisID>1</AnalysisID>" +
            first + "</SlopeItem><SlopeItem><AnalysisID>2</AnalysisID>" + second +
            "</SlopeItem></SlopeItems></GSIData>";
        // The reader accepts these files, and the refusal comes only when the case is made. It is
        // therefore returned through this list and not looked for in the model's refused analyses.
        std::vector<tarvelo::GszRefusedCase> refused;
        const auto cases = tarvelo::gszToProjectCases(read(xml), &refused);
        // The sum stops its own analysis only; the one after it still gives its case.
        QCOMPARE(caseNames(cases), Strings{"Plain"});
        QCOMPARE(int(refused.size()), 1);
        QCOMPARE(refused[0].name, std::string("Big"));
        QCOMPARE(refused[0].note, "analysis \"Big\" is NOT imported: " + reason.toStdString());
    }

    // The count of an import names what was refused, and how many analyses are of other kinds.
    void theCountOfAnImport_data() {
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("inFile");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("text");
        // With everything imported there is nothing to set apart, so the text gives the number
        // alone.
        QTest::newRow("all") << 3 << 3 << QStringList{} << "3 analysis/analyses";
        QTest::newRow("others") << 2 << 5 << QStringList{}
                                << "2 of the 5 analyses in the file (the rest are not SLOPE/W analyses)";
        // 3 imported and 1 refused make up the 4 in the file, so nothing is said of other kinds.
        QTest::newRow("one refused") << 3 << 4 << QStringList{"Concentrated"}
                                     << "3 of the 4 analyses in the file (1 refused: \"Concentrated\")";
        // What is neither imported nor refused is of another kind: 5 - 1 - 1 = 3.
        QTest::newRow("refused and others")
            << 1 << 5 << QStringList{"Main"} << "1 of the 5 analyses in the file (1 refused: \"Main\"; 3 not SLOPE/W)";
        // At most three names are written out, and the rest are counted: 5 - 3 = 2 more.
        QTest::newRow("many refused") << 0 << 5 << QStringList{"A", "B", "C", "D", "E"}
                                      << "0 of the 5 analyses in the file (5 refused: \"A\", \"B\", \"C\" and 2 more)";
    }
    void theCountOfAnImport() {
        QFETCH(int, imported);
        QFETCH(int, inFile);
        QFETCH(QStringList, refused);
        QFETCH(QString, text);
        Strings names;
        for (const QString &n : refused)
            names.push_back(n.toStdString());
        QCOMPARE(QString::fromStdString(tarvelo::gszImportCount(std::size_t(imported), std::size_t(inFile), names)),
                 text);
    }

    // An analysis of another kind whose material is refused is still one of the file's analyses: the
    // count of the file holds it, beside the SLOPE/W analysis refused by name.
    void analysesOfOtherKindsAreCountedWhateverTheyHold() {
        // Both analyses use the one material, whose friction angle "x" is no number. Only the
        // SLOPE/W analysis depends on its strength here, so only that one may be refused.
        const std::string xml =
            "<GSIData Version=\"8.15\"><GeometryItems><Points><Point ID=\"1\" X=\"0\" Y=\"0\"/><Point ID=\"2\" "
            "X=\"40\" Y=\"0\"/><Point ID=\"3\" X=\"40\" Y=\"20\"/></Points><Regions><Region><ID>1</ID><PointIDs>"
            "1,2,3</PointIDs></Region></Regions></GeometryItems><Materials><Material><ID>1</ID><Name>Clay</Name>"
            "<SlopeModel>MohrCoulomb</SlopeModel><StressStrain><UnitWeight>19</UnitWeight><PhiPrime>x</PhiPrime>"
            "</StressStrain></Material></Materials><Analyses><Analysis><ID>1</ID><Name>Slope</Name><Kind>SLOPE/W"
            "</Kind></Analysis><Analysis><ID>2</ID><Name>Seep</Name><Kind>SEEP/W</Kind></Analysis></Analyses>"
            "<Contexts><Context><AnalysisID>1</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID=\"1\" "
            "UsesID=\"1\"/></RegionUsesMaterials></Context><Context><AnalysisID>2</AnalysisID><RegionUsesMaterials>"
            "<RegionUsesMaterial ID=\"1\" UsesID=\"1\"/></RegionUsesMaterials></Context></Contexts></GSIData>";
        const tarvelo::GszModel model = read(xml);
        QCOMPARE(model.refusedAnalyses, Strings{"Slope"});
        // The seepage analysis stays in the model although its material was refused, or the file
        // would seem to hold one analysis less.
        QCOMPARE(int(model.analyses.size()), 1);
        QCOMPARE(model.analyses[0].name, std::string("Seep"));
        // The remaining analysis is no SLOPE/W one, so it gives no case.
        QVERIFY(tarvelo::gszToProjectCases(model).empty());
        // The number in the file is the sum of those kept and those refused, 1 + 1 = 2. With none
        // imported and one refused, one is left over as not SLOPE/W.
        QCOMPARE(QString::fromStdString(tarvelo::gszImportCount(0, model.analyses.size() + model.refusedAnalyses.size(),
                                                                model.refusedAnalyses)),
                 QStringLiteral("0 of the 2 analyses in the file (1 refused: \"Slope\"; 1 not SLOPE/W)"));
    }

    // An analysis that the conversion takes and the 2012 reader then refuses takes its conversion
    // notes along: the notes say only what holds for what is imported.
    void notesOfAnAnalysisRefusedLaterGoWithIt() {
        // The entry search's count takes the conversion's radius note; its limit, no number, refuses it.
        const std::string xml = replaced(kPlain, R"(<Limit XLeft="1")", R"(<Limit XLeft="east")");
        const tarvelo::GszModel model = read(xml);
        // The whole list is compared, so the radius note of the refused analysis must be gone.
        // "Grid" still imports and brings no note of its own.
        QCOMPARE(model.notes,
                 Strings{"analysis \"Entry\" is NOT imported: its SlipSurfaceLimit XLeft is \"east\", not a finite "
                         "number"});
        QCOMPARE(model.refusedAnalyses, Strings{"Entry"});
        // With the plain limit the radius note and what was not read stand.
        const tarvelo::GszModel kept = read(with(kPlain, kEntryWater, "<Ponding />", false));
        // Shows that both notes do appear as long as the analysis is kept, so that their absence
        // in the next check means something.
        QCOMPARE(kept.notes, (Strings{kRadiusNote, kNotRead + "water <Ponding>"}));
        const tarvelo::GszModel gone = read(
            replaced(with(kPlain, kEntryWater, "<Ponding />", false), R"(<Limit XLeft="1")", R"(<Limit XLeft="x")"));
        // The empty element belonged to "Entry" as well. With that analysis refused, the list of
        // what was not read has no item left, and its note goes too.
        QCOMPARE(gone.notes, Strings{"analysis \"Entry\" is NOT imported: its SlipSurfaceLimit XLeft is \"x\", not a "
                                     "finite number"});
    }
};

QTEST_MAIN(TestGszInUse)
#include "tst_gszinuse.moc"
