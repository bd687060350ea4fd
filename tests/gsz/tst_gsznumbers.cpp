// Every number a GeoStudio file gives is read whole or not at all: for each kind of number of a 2012
// model and of the 2018 / 2023 conversion, a text that is no number ("NaN", "inf", "20abc", "1,5")
// leaves out the analyses that use it, the material it belongs to, or the whole file, with a note or
// a sentence that names where the text stood and quotes it; an empty one is GeoStudio's form of no
// value and takes the default, as an absent one; the good values import as before.
#include "gsz/GszImporter.h"
#include "gsz/GszProject.h"
#include "gsztestsupport.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

using namespace gsz_test;
using Strings = std::vector<std::string>;

namespace {

// Two SLOPE/W analyses over two layers: A uses Clay (region 1) and the undrained Soft (region 2) and
// has every element of a slope item; B uses Sand alone and has none, so it imports whatever A holds.
const char *kModel = R"(<GSIData Version="8.15">
  <GeometryItems>
    <Points><Point ID="1" X="0" Y="0"/><Point ID="2" X="40" Y="0"/><Point ID="3" X="40" Y="10"/><Point ID="4" X="0" Y="10"/>
      <Point ID="5" X="40" Y="5"/><Point ID="6" X="0" Y="5"/></Points>
    <Regions><Region><ID>1</ID><PointIDs>6,5,3,4</PointIDs></Region><Region><ID>2</ID><PointIDs>1,2,5,6</PointIDs></Region></Regions>
  </GeometryItems>
  <Materials>
    <Material><ID>1</ID><Name>Clay</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>19</UnitWeight><CohesionPrime>5</CohesionPrime><PhiPrime>30</PhiPrime></StressStrain></Material>
    <Material><ID>2</ID><Name>Sand</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>20</UnitWeight><PhiPrime>35</PhiPrime></StressStrain></Material>
    <Material><ID>3</ID><Name>Soft</Name><SlopeModel>UndrainedPhiZero</SlopeModel>
      <StressStrain><UnitWeight>17</UnitWeight><Cohesion>25</Cohesion><PhiPrime>4</PhiPrime></StressStrain></Material>
  </Materials>
  <Analyses>
    <Analysis><ID>1</ID><Name>A</Name><Kind>SLOPE/W</Kind><Method>Spencer</Method><SlipSurfaceOption>GridAndRadius</SlipSurfaceOption>
      <Convergence><MinSlipSurfaceDepth>0.5</MinSlipSurfaceDepth></Convergence></Analysis>
    <Analysis><ID>2</ID><Name>B</Name><Kind>SLOPE/W</Kind><Method>Bishop</Method></Analysis>
  </Analyses>
  <Contexts>
    <Context><AnalysisID>1</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/><RegionUsesMaterial ID="2" UsesID="3"/></RegionUsesMaterials></Context>
    <Context><AnalysisID>2</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="2"/><RegionUsesMaterial ID="2" UsesID="2"/></RegionUsesMaterials></Context>
  </Contexts>
  <SlopeItems>
    <SlopeItem><AnalysisID>1</AnalysisID><Entry>
      <DataPoints><DataPoint Number="1" X="0" Y="8"/><DataPoint Number="2" X="40" Y="7"/><DataPoint Number="3" X="10" Y="20"/>
        <DataPoint Number="4" X="30" Y="20"/><DataPoint Number="5" X="10" Y="40"/><DataPoint Number="6" X="0" Y="12"/>
        <DataPoint Number="7" X="20" Y="12"/><DataPoint Number="8" X="5" Y="10"/><DataPoint Number="9" X="12" Y="4"/>
        <DataPoint Number="10" X="15" Y="10"/><DataPoint Number="11" X="25" Y="10"/></DataPoints>
      <PiezometricLines><PiezometricLine><ID>1</ID><DataPoints><DataPoint>1</DataPoint><DataPoint>2</DataPoint></DataPoints></PiezometricLine></PiezometricLines>
      <PressureLines><PressureLine><ID>4</ID><Pressure>12.5</Pressure><DataPoints><DataPoint>6</DataPoint><DataPoint>7</DataPoint></DataPoints></PressureLine></PressureLines>
      <LineLoadPoints><LineLoadPoint><ID>7</ID><LineLoad Value="50" Direction="80"/></LineLoadPoint></LineLoadPoints>
      <SlipSurfaceGrid PointUL="5" PointLL="3" PointLR="4" NumXInc="6" NumYInc="7"/>
      <SlipSurfaceRadius PointUL="6" PointUR="2" PointLL="1" PointLR="9" NumInc="5"/>
      <SlipSurfaceLimit XLeft="2" YLeft="10" XRight="38" YRight="5"/>
      <SlipEntryExit><LeftSideLeftPt X="1" Y="10"/><LeftSideRightPt X="6" Y="10"/><RightSideLeftPt X="30" Y="10"/><RightSideRightPt X="39" Y="10"/>
        <RadiusInc>3</RadiusInc><LeftInc>8</LeftInc><RightInc>9</RightInc></SlipEntryExit>
      <SlipSurfaceBlock><LeftGrid PointUL="11" PointLL="10" PointLR="4" NumXInc="2" NumYInc="3" Angle1="115" Angle2="135" NumAngleDiv="4"/></SlipSurfaceBlock>
      <MaterialUsesPiezs><MaterialUsesPiez ID="1" UsesID="1"/></MaterialUsesPiezs>
      <TensionCrack><TensionOption>Line</TensionOption><PctFilledWithWater>0.25</PctFilledWithWater><DataPoints><DataPoint>10</DataPoint><DataPoint>11</DataPoint></DataPoints></TensionCrack>
      <FullySpecifiedSlipSurfaces><FullySpecifiedSlipSurface><DataPoints><DataPoint>8</DataPoint><DataPoint>9</DataPoint></DataPoints></FullySpecifiedSlipSurface></FullySpecifiedSlipSurfaces>
      <SlipSurfaceAxis ID="5"/>
      <Seismic Horizontal="0.15" Vertical="-0.05"/>
      <Reinforcements><Reinforcement ID="3" Type="Anchor" PointNum1="8" PointNum2="9" BondDiameter="0.1" BondSkinFriction="100" BondLength="5" ReinfCapacity="200" ShearCapacity="30" Spacing="2" InterfaceFactor="0.8" ForceOrientation="15" ShearFofS="1.5"/></Reinforcements>
    </Entry></SlopeItem>
  </SlopeItems>
</GSIData>)";

using gsz_test::read;
using gsz_test::refusalOf;
using gsz_test::replaced;

// The match is on the whole string, so a note that has the right analysis but quotes another text,
// or carries one word more, does not count. The expected notes below are therefore written out in
// full, from the first word to the last.
bool has(const Strings &notes, const std::string &note) {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

// Runs the full conversion and keeps the names alone, in the order the cases come back. The tests
// compare the list as a whole, so a lost case, an extra one and a changed order all fail. This is
// how they see which analyses were imported.
Strings caseNames(const tarvelo::GszModel &model) {
    Strings names;
    for (const tarvelo::GszProjectCase &c : tarvelo::gszToProjectCases(model))
        names.push_back(c.name);
    return names;
}

// What a text that is no number takes with it.
enum class Scope { File, Material, Analysis };

// One kind of number: where it stands in the model (the good text and the same with %1 for the bad
// one), what a bad one refuses, and the words the note or sentence names it by ("%1" the text).
struct Family {
    // Goes into the row's tag beside the text, so a failing row reads like: grid corner "2.5".
    const char *name;
    // Must stand in kModel, with enough around the value to pick out one place. PointUL="5" alone
    // would not say which element it belongs to, so that row starts at <SlipSurfaceGrid, and
    // <UnitWeight>19< keeps the closing bracket so that the number is matched to its end.
    const char *good;
    // Has to repeat the good text but for the value. Any other difference would change the model a
    // second time, and the row would no longer test the number alone.
    const char *bad;
    // Picks the branch of the test, and with it the form in which message is read.
    Scope scope;
    // Has one form for each scope. A File row holds the full sentence, or "point 2|X" to fill in
    // kCoordinate; a Material row holds name|ID|region|element, as "Soft|3|2|Cohesion"; an
    // Analysis row holds the words that follow "its" in the note. The bar is the separator, so a
    // full sentence must not contain one.
    const char *message; // the file's sentence, the material's reason or the analysis's reason
    // Adds the text "2.5" to the row's family and changes the expected wording from "a finite
    // number" to "a whole number".
    bool whole = false;  // a count or an id: "2.5" is none as well
};

// Markers are numbered by argument, not by place: %1 is the bad text, %2 the point and %3 the
// axis. The row "point 3|Y" with "inf" gives: point 3 has Y = "inf". The ± is not ASCII, so the
// string has to be decoded as UTF-8.
const char *kCoordinate = "This file is not imported: %2 has %3 = \"%1\", and a coordinate must be a number within "
                          "±10000000 m, so the point cannot be placed where the file puts it.";

// The data function walks this table by its size and hands on the index, so a new row is tested
// without further code. In the analysis rows the words hold the ID of the item when that ID is
// readable, as in "PressureLine 4 Pressure"; when the ID itself is the bad number they stop at
// "PressureLine ID". Each material or analysis row changes something that A uses and B does not,
// because the test expects B to be left over.
const Family kFamilies[] = {
    // What the whole file depends on.
    {"version", "Version=\"8.15\"", "Version=\"%1\"", Scope::File,
     "This file is not imported: its Version is \"%1\", not a finite number, so it cannot be told which GeoStudio "
     "wrote it."},
    {"point X", "<Point ID=\"2\" X=\"40\"", "<Point ID=\"2\" X=\"%1\"", Scope::File, "point 2|X"},
    {"point Y", "<Point ID=\"3\" X=\"40\" Y=\"10\"", "<Point ID=\"3\" X=\"40\" Y=\"%1\"", Scope::File, "point 3|Y"},
    {"point ID", "<Point ID=\"2\"", "<Point ID=\"%1\"", Scope::File,
     "This file is not imported: a Point's ID is \"%1\", not a whole number, so the regions on the point cannot be "
     "built.",
     true},
    {"an analysis's point X", "<DataPoint Number=\"3\" X=\"10\"", "<DataPoint Number=\"3\" X=\"%1\"", Scope::File,
     "point 3 of analysis \"A\"|X"},
    {"an analysis's point Y", "<DataPoint Number=\"4\" X=\"30\" Y=\"20\"", "<DataPoint Number=\"4\" X=\"30\" Y=\"%1\"",
     Scope::File, "point 4 of analysis \"A\"|Y"},
    {"region ID", "<Region><ID>1</ID>", "<Region><ID>%1</ID>", Scope::File,
     "This file is not imported: a Region's ID is \"%1\", not a whole number, so the materials of the region cannot "
     "be told.",
     true},
    {"material ID", "<ID>1</ID><Name>Clay</Name>", "<ID>%1</ID><Name>Clay</Name>", Scope::File,
     "This file is not imported: the ID of material \"Clay\" is \"%1\", not a whole number, so the regions of it "
     "cannot be told.",
     true},
    {"analysis ID", "<ID>1</ID><Name>A</Name>", "<ID>%1</ID><Name>A</Name>", Scope::File,
     "This file is not imported: the ID of analysis \"A\" is \"%1\", not a whole number, so its materials and slope "
     "items cannot be told.",
     true},
    {"context's analysis", "<Context><AnalysisID>2</AnalysisID>", "<Context><AnalysisID>%1</AnalysisID>", Scope::File,
     "This file is not imported: a Context's AnalysisID is \"%1\", not a whole number, so the analysis its region "
     "materials belong to cannot be told.",
     true},
    {"slope item's analysis", "<SlopeItem><AnalysisID>1</AnalysisID>", "<SlopeItem><AnalysisID>%1</AnalysisID>",
     Scope::File,
     "This file is not imported: a SlopeItem's AnalysisID is \"%1\", not a whole number, so the analysis its points, "
     "loads and search belong to cannot be told.",
     true},
    // Strengths of a material: its analyses go with it.
    {"unit weight", "<UnitWeight>19<", "<UnitWeight>%1<", Scope::Material, "Clay|1|1|UnitWeight"},
    {"cohesion", "<CohesionPrime>5<", "<CohesionPrime>%1<", Scope::Material, "Clay|1|1|CohesionPrime"},
    {"friction angle", "<PhiPrime>30<", "<PhiPrime>%1<", Scope::Material, "Clay|1|1|PhiPrime"},
    {"undrained strength", "<Cohesion>25<", "<Cohesion>%1<", Scope::Material, "Soft|3|2|Cohesion"},
    // What one analysis holds.
    {"minimum depth", "<MinSlipSurfaceDepth>0.5<", "<MinSlipSurfaceDepth>%1<", Scope::Analysis,
     "Convergence MinSlipSurfaceDepth"},
    {"region material's region", "<RegionUsesMaterial ID=\"2\" UsesID=\"3\"/>",
     "<RegionUsesMaterial ID=\"%1\" UsesID=\"3\"/>", Scope::Analysis, "Context RegionUsesMaterial ID", true},
    {"region material", "<RegionUsesMaterial ID=\"1\" UsesID=\"1\"/>", "<RegionUsesMaterial ID=\"1\" UsesID=\"%1\"/>",
     Scope::Analysis, "Context RegionUsesMaterial UsesID", true},
    {"point number", "<DataPoint Number=\"2\"", "<DataPoint Number=\"%1\"", Scope::Analysis, "DataPoint Number", true},
    {"piezometric line ID", "<PiezometricLine><ID>1</ID>", "<PiezometricLine><ID>%1</ID>", Scope::Analysis,
     "PiezometricLine ID", true},
    {"piezometric line point", "<DataPoint>1</DataPoint>", "<DataPoint>%1</DataPoint>", Scope::Analysis,
     "PiezometricLine 1 DataPoint", true},
    {"pressure line ID", "<PressureLine><ID>4</ID>", "<PressureLine><ID>%1</ID>", Scope::Analysis, "PressureLine ID",
     true},
    {"pressure", "<Pressure>12.5<", "<Pressure>%1<", Scope::Analysis, "PressureLine 4 Pressure"},
    {"pressure line point", "<DataPoint>6</DataPoint>", "<DataPoint>%1</DataPoint>", Scope::Analysis,
     "PressureLine 4 DataPoint", true},
    {"line load point", "<LineLoadPoint><ID>7</ID>", "<LineLoadPoint><ID>%1</ID>", Scope::Analysis, "LineLoadPoint ID",
     true},
    {"line load", "Value=\"50\"", "Value=\"%1\"", Scope::Analysis, "LineLoadPoint 7 LineLoad Value"},
    {"line load direction", "Direction=\"80\"", "Direction=\"%1\"", Scope::Analysis,
     "LineLoadPoint 7 LineLoad Direction"},
    {"grid corner", "<SlipSurfaceGrid PointUL=\"5\"", "<SlipSurfaceGrid PointUL=\"%1\"", Scope::Analysis,
     "SlipSurfaceGrid PointUL", true},
    {"grid increments", "NumXInc=\"6\"", "NumXInc=\"%1\"", Scope::Analysis, "SlipSurfaceGrid NumXInc", true},
    {"radius corner", "PointUR=\"2\"", "PointUR=\"%1\"", Scope::Analysis, "SlipSurfaceRadius PointUR", true},
    {"radius increments", "NumInc=\"5\"", "NumInc=\"%1\"", Scope::Analysis, "SlipSurfaceRadius NumInc", true},
    {"slip limit left", "XLeft=\"2\"", "XLeft=\"%1\"", Scope::Analysis, "SlipSurfaceLimit XLeft"},
    {"slip limit left Y", "YLeft=\"10\"", "YLeft=\"%1\"", Scope::Analysis, "SlipSurfaceLimit YLeft"},
    {"slip limit right", "XRight=\"38\"", "XRight=\"%1\"", Scope::Analysis, "SlipSurfaceLimit XRight"},
    {"slip limit right Y", "YRight=\"5\"", "YRight=\"%1\"", Scope::Analysis, "SlipSurfaceLimit YRight"},
    {"entry corner X", "<LeftSideLeftPt X=\"1\"", "<LeftSideLeftPt X=\"%1\"", Scope::Analysis,
     "SlipEntryExit LeftSideLeftPt X"},
    {"exit corner Y", "<RightSideRightPt X=\"39\" Y=\"10\"", "<RightSideRightPt X=\"39\" Y=\"%1\"", Scope::Analysis,
     "SlipEntryExit RightSideRightPt Y"},
    {"entry-exit radius increments", "<RadiusInc>3<", "<RadiusInc>%1<", Scope::Analysis, "SlipEntryExit RadiusInc",
     true},
    {"entry increments", "<LeftInc>8<", "<LeftInc>%1<", Scope::Analysis, "SlipEntryExit LeftInc", true},
    {"exit increments", "<RightInc>9<", "<RightInc>%1<", Scope::Analysis, "SlipEntryExit RightInc", true},
    {"block corner", "<LeftGrid PointUL=\"11\"", "<LeftGrid PointUL=\"%1\"", Scope::Analysis,
     "SlipSurfaceBlock LeftGrid PointUL", true},
    {"block increments", "NumYInc=\"3\"", "NumYInc=\"%1\"", Scope::Analysis, "SlipSurfaceBlock LeftGrid NumYInc", true},
    {"block first angle", "Angle1=\"115\"", "Angle1=\"%1\"", Scope::Analysis, "SlipSurfaceBlock LeftGrid Angle1"},
    {"block second angle", "Angle2=\"135\"", "Angle2=\"%1\"", Scope::Analysis, "SlipSurfaceBlock LeftGrid Angle2"},
    {"block angle divisions", "NumAngleDiv=\"4\"", "NumAngleDiv=\"%1\"", Scope::Analysis,
     "SlipSurfaceBlock LeftGrid NumAngleDiv", true},
    {"material's piezometric line", "<MaterialUsesPiez ID=\"1\" UsesID=\"1\"/>",
     "<MaterialUsesPiez ID=\"1\" UsesID=\"%1\"/>", Scope::Analysis, "MaterialUsesPiez UsesID", true},
    {"crack water", "<PctFilledWithWater>0.25<", "<PctFilledWithWater>%1<", Scope::Analysis,
     "TensionCrack PctFilledWithWater"},
    {"crack point", "<DataPoint>10</DataPoint>", "<DataPoint>%1</DataPoint>", Scope::Analysis, "TensionCrack DataPoint",
     true},
    {"specified surface point", "<DataPoint>8</DataPoint>", "<DataPoint>%1</DataPoint>", Scope::Analysis,
     "FullySpecifiedSlipSurface DataPoint", true},
    {"moment axis", "<SlipSurfaceAxis ID=\"5\"/>", "<SlipSurfaceAxis ID=\"%1\"/>", Scope::Analysis,
     "SlipSurfaceAxis ID", true},
    {"seismic kh", "Horizontal=\"0.15\"", "Horizontal=\"%1\"", Scope::Analysis, "Seismic Horizontal"},
    {"seismic kv", "Vertical=\"-0.05\"", "Vertical=\"%1\"", Scope::Analysis, "Seismic Vertical"},
    {"reinforcement ID", "<Reinforcement ID=\"3\"", "<Reinforcement ID=\"%1\"", Scope::Analysis, "Reinforcement ID",
     true},
    {"reinforcement end", "PointNum1=\"8\"", "PointNum1=\"%1\"", Scope::Analysis, "Reinforcement 3 PointNum1", true},
    {"bond diameter", "BondDiameter=\"0.1\"", "BondDiameter=\"%1\"", Scope::Analysis, "Reinforcement 3 BondDiameter"},
    {"bond", "BondSkinFriction=\"100\"", "BondSkinFriction=\"%1\"", Scope::Analysis,
     "Reinforcement 3 BondSkinFriction"},
    {"bond length", "BondLength=\"5\"", "BondLength=\"%1\"", Scope::Analysis, "Reinforcement 3 BondLength"},
    {"tensile capacity", "ReinfCapacity=\"200\"", "ReinfCapacity=\"%1\"", Scope::Analysis,
     "Reinforcement 3 ReinfCapacity"},
    {"shear capacity", "ShearCapacity=\"30\"", "ShearCapacity=\"%1\"", Scope::Analysis,
     "Reinforcement 3 ShearCapacity"},
    {"spacing", "Spacing=\"2\"", "Spacing=\"%1\"", Scope::Analysis, "Reinforcement 3 Spacing"},
    {"interface factor", "InterfaceFactor=\"0.8\"", "InterfaceFactor=\"%1\"", Scope::Analysis,
     "Reinforcement 3 InterfaceFactor"},
    {"force direction", "ForceOrientation=\"15\"", "ForceOrientation=\"%1\"", Scope::Analysis,
     "Reinforcement 3 ForceOrientation"},
    {"shear factor", "ShearFofS=\"1.5\"", "ShearFofS=\"%1\"", Scope::Analysis, "Reinforcement 3 ShearFofS"},
};

// A message without a bar comes back as a list of one, which is how the test tells a full sentence
// from the two parts of a coordinate row.
QStringList splitMessage(const char *message) {
    return QString::fromUtf8(message).split('|');
}

} // namespace

// Qt Test runs the private slots by itself and pairs a slot with the one of the same name ending
// in _data: that one fills the table, and the test then runs once for each row. Renaming one of a
// pair without the other breaks the link. Each test reads its own model, so no state passes
// between them.
class TestGszNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The good texts of the model read as written and give both cases, each of its own materials.
    void goodNumbersReadAsWritten() {
        // The other tests change one text in this model and look for what follows from it. That is
        // only conclusive if the unchanged model gives no note and both cases, which is checked
        // here.
        const tarvelo::GszModel m = read(kModel);
        // front() on an empty vector is undefined, so the message tests for emptiness itself and
        // does not rely on the macro leaving it unevaluated when the check passes.
        QVERIFY2(m.notes.empty(), m.notes.empty() ? "" : m.notes.front().c_str());
        QCOMPARE(caseNames(m), (Strings{"A", "B"}));
        // Both this reference and the getters below, which capture by reference, look into m, so m
        // has to outlive the loop that calls them.
        const tarvelo::GszAnalysis &a = m.analyses[0];
        // Nothing is read until the loop calls a getter. The at(0) calls throw if a list came back
        // empty, where an index would read past its end. Counts and point numbers are turned into
        // double so that one table can hold them beside the real values.
        const std::pair<const char *, std::function<double()>> fields[] = {
            {"unit weight", [&] { return m.material(1)->unitWeight; }},
            {"undrained strength", [&] { return m.material(3)->cohesion; }},
            {"minimum depth", [&] { return a.minSlipSurfaceDepth; }},
            {"pressure", [&] { return a.pressureLines.at(0).pressure; }},
            {"line load", [&] { return a.lineLoads.at(0).magnitude; }},
            {"line load direction", [&] { return a.lineLoads.at(0).direction; }},
            {"grid increments", [&] { return double(a.gridNumXInc); }},
            {"radius increments", [&] { return double(a.radiusNumInc); }},
            {"slip limit left", [&] { return a.limitXLeft; }},
            {"slip limit right Y", [&] { return a.limitYRight; }},
            {"exit corner Y", [&] { return a.rightSideRightY; }},
            {"entry increments", [&] { return double(a.leftInc); }},
            {"block second angle", [&] { return a.blockLeft.angle2; }},
            {"block angle divisions", [&] { return double(a.blockLeft.numAngleDiv); }},
            {"crack water", [&] { return a.pctFilledWithWater; }},
            {"crack point", [&] { return double(a.crackLine.at(0)); }},
            {"moment axis", [&] { return double(a.axisPointId); }},
            {"seismic kv", [&] { return a.seismicVertical; }},
            {"spacing", [&] { return a.reinforcements.at(0).spacing; }},
            {"interface factor", [&] { return a.reinforcements.at(0).interfaceFactor; }},
            {"shear factor", [&] { return a.reinforcements.at(0).shearFofS; }},
        };
        // Paired with the getters by position alone: the fourth value, 12.5, belongs to the fourth
        // getter, "pressure". A getter added in the middle needs its value at the same place here.
        const double expected[] = {19, 25,  0.5, 12.5, 50, 80, 6,     5, 2,   5,  10,
                                   8,  135, 4,   0.25, 10, 5,  -0.05, 2, 0.8, 1.5};
        // Has to come before the loop. QCOMPARE leaves the function when it fails, so the loop
        // never indexes past the end of the shorter table.
        QCOMPARE(std::size(fields), std::size(expected));
        // The comparison is exact, with no tolerance: the text "-0.05" must give the very double
        // that the literal -0.05 gives. The label of the getter is the failure message and tells
        // which value was off.
        for (std::size_t i = 0; i < std::size(fields); ++i)
            QVERIFY2(fields[i].second() == expected[i], fields[i].first);
    }

    // Crosses each family with each text. A family of real numbers gets six rows and one of whole
    // numbers seven.
    void textThatIsNoNumberRefusesItsPart_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("text");
        for (int i = 0; i < int(std::size(kFamilies)); ++i) {
            // An empty text is GeoStudio's own form of no value, as absent; blanks are trimmed to it.
            QStringList texts{"NaN", "inf", "20abc", "1,5", "", " "};
            // "2.5" is a good value for a length or an angle and would import there, so it is a
            // bad text only for counts and IDs.
            if (kFamilies[i].whole)
                texts << "2.5";
            // The text is quoted in the tag, which keeps the row of the empty text apart from the
            // row of the single blank.
            for (const QString &text : texts)
                QTest::addRow("%s \"%s\"", kFamilies[i].name, qPrintable(text)) << i << text;
        }
    }
    // Three outcomes are checked: a blank text refuses nothing, a File row refuses the whole model
    // with one exact sentence, and the others leave B as the only case with notes that say why A
    // is gone.
    void textThatIsNoNumberRefusesItsPart() {
        QFETCH(int, family);
        QFETCH(QString, text);
        const Family &f = kFamilies[family];
        // The text is put into the XML as it is, without escaping, so a new one must not contain
        // markup characters. For "radius corner" and "1,5" the attribute PointUR="2" becomes
        // PointUR="1,5".
        const std::string xml = replaced(kModel, f.good, QString::fromUtf8(f.bad).arg(text).toStdString());
        // Must agree with the wording of the importer's notes, since the sentences built from it
        // are compared letter by letter.
        const QString kind = f.whole ? "a whole number" : "a finite number";
        const QStringList parts = splitMessage(f.message);
        // Blank texts are sorted out before the scope is looked at, so they are expected to refuse
        // nothing even where the row is a version, an ID or a coordinate. The trimming here only
        // chooses the branch; the XML still holds the blank.
        if (text.trimmed().isEmpty()) {
            const tarvelo::GszModel model = read(xml);
            // Other notes are allowed here. Only one that reports something as not imported fails
            // the row.
            for (const std::string &note : model.notes)
                QVERIFY2(note.find("NOT imported") == std::string::npos, note.c_str());
            // Both cases must still be there, since a case dropped without a note would get past
            // the loop above.
            QCOMPARE(int(tarvelo::gszToProjectCases(model).size()), 2);
            return;
        }

        if (f.scope == Scope::File) {
            // Two parts mean a coordinate: "point 2|X" with "NaN" fills kCoordinate to say that
            // point 2 has X = "NaN". A single part is the sentence itself, with the text as its
            // one argument.
            const QString expected =
                parts.size() == 2 ? QString::fromUtf8(kCoordinate).arg(text, parts[0], parts[1]) : parts[0].arg(text);
            // The whole sentence is compared, so the place, the quoted text and the consequence it
            // names are all held fixed.
            QCOMPARE(QString::fromStdString(refusalOf(xml)), expected);
            return;
        }
        const tarvelo::GszModel model = read(xml);
        // B, which holds none of it, imports as it did; A is named with the text.
        QCOMPARE(caseNames(model), Strings{"B"});
        // A bad strength leaves two notes, one for the material and one for the analysis that uses
        // it, and both are required.
        if (f.scope == Scope::Material) {
            // Shared by the two notes. "Clay|1|1|CohesionPrime" with "NaN" gives: CohesionPrime is
            // "NaN", not a finite number. The material's note puts "its" in front of it and the
            // analysis's note "whose".
            const QString reason = QStringLiteral("%1 is \"%2\", not %3").arg(parts[3], text, kind);
            // The name and the ID together, as both notes write it: material "Clay" (ID 1).
            const QString material = QStringLiteral("material \"%1\" (ID %2)").arg(parts[0], parts[1]);
            QVERIFY(has(model.notes, (material + " is NOT imported: its " + reason).toStdString()));
            // parts[2] is the region of A that has the material, 1 for Clay and 2 for Soft. The
            // note therefore leads from the analysis through its region to the material and the
            // bad value.
            QVERIFY(has(model.notes, QStringLiteral("analysis \"A\" is NOT imported: its region %1 is of %2, whose %3")
                                         .arg(parts[2], material, reason)
                                         .toStdString()));
            // The material is left out of the project's materials, not written with a value of 0.
            const auto project = nlohmann::json::parse(tarvelo::gszToProjectCases(model).front().projectJson);
            // The project looked at is B's, the only case left. B uses Sand alone, yet the refused
            // material is searched for by name, because a project also carries materials that its
            // own analysis does not use.
            for (const auto &m : project["materials"])
                QVERIFY(m["name"].get<std::string>() != parts[0].toStdString());
            // Three materials less the refused one. The count also catches a second material lost
            // along with it, which the search by name would miss.
            QCOMPARE(int(project["materials"].size()), 2);
        } else {
            // On failure the last note of the model is shown, which usually tells whether the
            // words differ or the refusal is missing altogether.
            QVERIFY2(has(model.notes, QStringLiteral("analysis \"A\" is NOT imported: its %1 is \"%2\", not %3")
                                          .arg(f.message, text, kind)
                                          .toStdString()),
                     model.notes.empty() ? "no note" : model.notes.back().c_str());
        }
    }

    // Only what an analysis uses refuses it: an undrained material's friction angle is not read.
    void aValueThatIsNotReadRefusesNothing() {
        // Soft is undrained and its good text is 4, so a phi of 0 below shows that neither the 4
        // nor the "NaN" in its place reached the material. The model must also stay free of notes,
        // and A, which uses Soft, must still import.
        const tarvelo::GszModel model = read(replaced(kModel, "<PhiPrime>4<", "<PhiPrime>NaN<"));
        QVERIFY(model.notes.empty());
        QCOMPARE(caseNames(model), (Strings{"A", "B"}));
        QCOMPARE(model.material(3)->phi, 0.0);
    }

    // An absent value takes its default, and so do GeoStudio's own forms of a value it does not hold:
    // the mark of a missing one, and an empty element or attribute.
    void absentAndMissingTakeTheirDefaults() {
        // The replacements are chained, each working on the result of the one before, so a single
        // model holds all five absent or missing values at once.
        std::string xml = replaced(kModel, "<CohesionPrime>5</CohesionPrime>", "<CohesionPrime Missing=\"true\"/>");
        // The blank before the name goes with the attribute. The default is a spacing of 1, not 0,
        // and the good text is 2, so a value that was still read would show.
        xml = replaced(xml, " Spacing=\"2\"", "");
        xml = replaced(xml, " Direction=\"80\"", "");
        // Without its X, point 5 moves from 40 to 0 and falls on point 6. Both cases are expected
        // all the same, as the default is taken without regard to what it does to the regions.
        xml = replaced(xml, "<Point ID=\"5\" X=\"40\" Y=\"5\"/>", "<Point ID=\"5\" Y=\"5\"/>");
        xml = replaced(xml, "<Convergence><MinSlipSurfaceDepth>0.5</MinSlipSurfaceDepth></Convergence>",
                       "<Convergence><MinSlipSurfaceDepth Missing=\"true\"/></Convergence>");
        const tarvelo::GszModel model = read(xml);
        QCOMPARE(caseNames(model), (Strings{"A", "B"}));
        QCOMPARE(model.material(1)->cohesion, 0.0);
        const tarvelo::GszAnalysis &a = model.analyses[0];
        // Defaults are not all zero. A spacing left out is 1 and a direction left out is 90, while
        // a cohesion or a coordinate left out is 0.
        QCOMPARE(a.reinforcements.at(0).spacing, 1.0);
        QCOMPARE(a.lineLoads.at(0).direction, 90.0);
        // Points are indexed in the order of the file, from 0, so index 4 is the point with ID 5.
        QCOMPARE(model.points[4].x, 0.0);
        // The flag and the value are separate: an element marked Missing leaves the flag false,
        // and the depth still reads as its default of 0.1.
        QVERIFY(!a.hasMinSlipSurfaceDepth);
        QCOMPARE(a.minSlipSurfaceDepth, 0.1);

        // The same values left empty, as GeoStudio leaves those it holds none for.
        xml = replaced(kModel, "<CohesionPrime>5</CohesionPrime>", "<CohesionPrime/>");
        xml = replaced(xml, "Spacing=\"2\"", "Spacing=\"\"");
        // A single blank in place of an empty text, so that the trimming is covered for an
        // attribute too.
        xml = replaced(xml, "Direction=\"80\"", "Direction=\" \"");
        xml = replaced(xml, "<Point ID=\"5\" X=\"40\"", "<Point ID=\"5\" X=\"\"");
        // The match ends at the bracket that opens the closing tag, so what remains is a
        // well-formed element with no text in it.
        xml = replaced(xml, "<MinSlipSurfaceDepth>0.5<", "<MinSlipSurfaceDepth><");
        xml = replaced(xml, "Horizontal=\"0.15\" Vertical=\"-0.05\"", "Horizontal=\"\" Vertical=\"\"");
        const tarvelo::GszModel empty = read(xml);
        QCOMPARE(caseNames(empty), (Strings{"A", "B"}));
        QCOMPARE(empty.material(1)->cohesion, 0.0);
        const tarvelo::GszAnalysis &e = empty.analyses[0];
        QCOMPARE(e.reinforcements.at(0).spacing, 1.0);
        QCOMPARE(e.lineLoads.at(0).direction, 90.0);
        QCOMPARE(empty.points[4].x, 0.0);
        // The one result that differs from the first half: an empty element counts as present and
        // sets the flag, where the Missing mark does not. The depth is 0.1 in both.
        QVERIFY(e.hasMinSlipSurfaceDepth);
        QCOMPARE(e.minSlipSurfaceDepth, 0.1);
        QCOMPARE(e.seismicHorizontal, 0.0);
        QCOMPARE(e.seismicVertical, 0.0);
    }

    // A region's point list is a list of point numbers or the file is not imported; an empty piece
    // between commas is no point.
    void regionPointLists_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected"); // the ids read, or the refusal
        // Two markers are filled at once, the whole list first and the offending piece second. arg
        // returns a new string, so the template can be used again for each row.
        const QString refusal = "This file is not imported: region 1 has the PointIDs \"%1\", and \"%2\" in it is not "
                                "a point number, so the region cannot be built.";
        // The pieces are " 6", " 5", "", "3 ", "4" and "". Blanks around a number are trimmed and
        // the two empty pieces dropped, which leaves 6 5 3 4 in the order written.
        QTest::newRow("spaces and an empty piece") << " 6, 5,,3 ,4,"
                                                   << "6 5 3 4";
        QTest::newRow("a word") << "6,5,x,4" << refusal.arg("6,5,x,4", "x");
        // The good digits in front do not count. Reading "3a" as 3 would build the region from a
        // point the file never named.
        QTest::newRow("a number and more") << "6,5,3a,4" << refusal.arg("6,5,3a,4", "3a");
        QTest::newRow("a fraction") << "6,5,3.5,4" << refusal.arg("6,5,3.5,4", "3.5");
        QTest::newRow("NaN") << "6,5,NaN,4" << refusal.arg("6,5,NaN,4", "NaN");
        // 4294967299 is 2^32 + 3. Cut down to 32 bits it would become 3, a point that does exist,
        // and the region would be built without complaint.
        QTest::newRow("beyond 32 bits") << "6,5,4294967299,4" << refusal.arg("6,5,4294967299,4", "4294967299");
        // Only commas separate the numbers. Without one the whole text is a single piece, so the
        // refusal quotes the same text twice.
        QTest::newRow("separated by blanks") << "6 5 3 4" << refusal.arg("6 5 3 4", "6 5 3 4");
    }
    void regionPointLists() {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        const std::string xml = replaced(kModel, "<PointIDs>6,5,3,4<", "<PointIDs>" + list.toStdString() + "<");
        // The start of the expected text decides which kind of row this is: a refusal opens with
        // "This file", a list of IDs with a digit.
        if (!expected.startsWith("This file")) {
            QStringList ids;
            const tarvelo::GszModel model = read(xml);
            // The IDs are joined in the order read and compared as one string, so a changed order
            // fails as well as a missing or added point.
            for (int id : model.regions.front().pointIds)
                ids << QString::number(id);
            QCOMPARE(ids.join(' '), expected);
            return;
        }
        QCOMPARE(QString::fromStdString(refusalOf(xml)), expected);
    }

    // The numbers a GeoStudio 2023 file keeps in its reinforcement library, its entry-and-exit counts
    // and its geometry, on a hand-made anchored wall of four analyses (the fourth refused for its
    // concentrated force in any case): a text that is no number refuses the analyses that use it, or
    // the file, and names it.
    void newerFileNumbers_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("refused"); // the analyses not imported, or "file"
        QTest::addColumn<QString>("message"); // a note of the model, or the file's sentence
        // The analysis is named twice because its reason is a sentence that names it again. %1 is
        // the element and %2 the text.
        const QString reduced = "analysis \"Reduced\" is NOT imported: analysis \"Reduced\" reinforcement line 1 "
                                "(an anchor) <%1> is \"%2\", not a finite number";
        // The material is used by all three analyses, so each gets such a note; the row asks for
        // the one of "Sheared", and the list of cases covers the other two.
        const QString unitWeight = "analysis \"%1\" is NOT imported: its region 1 is of material \"Fill\" (ID 1), "
                                   "whose UnitWeight is \"%2\", not a finite number";
        // Blank texts and "2.5" are not tried here; each of these four must be refused by every
        // number below.
        for (const char *text : {"NaN", "inf", "20abc", "1,5"}) {
            const QString t = QString::fromUtf8(text);
            const QString tag = " \"" + t + "\"";
            // The names of the refused analyses are separated by blanks and split at them later,
            // so a name in this column must not contain one.
            QTest::newRow(qPrintable("unit weight" + tag))
                << "<UnitWeight>19<"
                << "<UnitWeight>" + t + "<"
                << "Reduced Dependent Sheared" << unitWeight.arg("Sheared", t);
            QTest::newRow(qPrintable("point X" + tag))
                << "<Point ID=\"2\" X=\"16\""
                << "<Point ID=\"2\" X=\"" + t + "\""
                << "file"
                << "This file is not imported: point 2 has X = \"" + t +
                       "\", and a coordinate must be a number within ±10000000 m, so the point cannot be placed "
                       "where the file puts it.";
            // Touches "Reduced" alone. The other two must still import, so the row also checks
            // that the refusal does not spread.
            QTest::newRow(qPrintable("force reduction factor" + tag))
                << "<ReinforcementForceReductionFactor>4<"
                << "<ReinforcementForceReductionFactor>" + t + "<"
                << "Reduced" << reduced.arg("ReinforcementForceReductionFactor", t);
            QTest::newRow(qPrintable("pullout reduction factor" + tag))
                << "<PulloutReductionFactor>2<"
                << "<PulloutReductionFactor>" + t + "<"
                << "Reduced" << reduced.arg("PulloutReductionFactor", t);
            QTest::newRow(qPrintable("reduced tensile capacity" + tag))
                << "<TensileCapacity>800<"
                << "<TensileCapacity>" + t + "<"
                << "Reduced" << reduced.arg("TensileCapacity", t);
            // The element in front of the spacing is part of the match, to fix which Spacing is
            // meant, and is written back unchanged. The note speaks of "Reinforcement 1 Spacing",
            // in the words of the older files, not of an element in brackets as for "Reduced".
            QTest::newRow(qPrintable("library spacing" + tag))
                << "<FofSDependent>true</FofSDependent><Spacing>2<"
                << "<FofSDependent>true</FofSDependent><Spacing>" + t + "<"
                << "Dependent"
                << "analysis \"Dependent\" is NOT imported: its Reinforcement 1 Spacing is \"" + t +
                       "\", not a finite number";
            // The file's element is ShearForce, but the note calls the value ShearCapacity, the
            // name that the 2012 form has for it. A reader who searches the file for the note's
            // word will not find it under that name.
            QTest::newRow(qPrintable("library shear" + tag))
                << "<ShearForce>40<"
                << "<ShearForce>" + t + "<"
                << "Sheared"
                << "analysis \"Sheared\" is NOT imported: its Reinforcement 1 ShearCapacity is \"" + t +
                       "\", not a finite number";
            // The increments are counts, so the wording is "a whole number", unlike the rows
            // above.
            QTest::newRow(qPrintable("entry increments" + tag))
                << "<LeftInc>6<"
                << "<LeftInc>" + t + "<"
                << "Reduced"
                << "analysis \"Reduced\" is NOT imported: analysis \"Reduced\" <EntryExit> <LeftInc> is \"" + t +
                       "\", not a whole number";
            QTest::newRow(qPrintable("radius increments" + tag))
                << "<Radius NumInc=\"8\" />"
                << "<Radius NumInc=\"" + t + "\" />"
                << "Reduced"
                << "analysis \"Reduced\" is NOT imported: analysis \"Reduced\" <Radius NumInc> is \"" + t +
                       "\", not a whole number";
            // A second material is put in front of the existing one while Len still says 1, and
            // its bad ID is refused all the same. Its SlopeModel is None, so the row also shows
            // that an ID is checked whether or not an analysis could use the material.
            QTest::newRow(qPrintable("ID of a material no analysis can use" + tag))
                << "<Materials Len=\"1\">"
                << "<Materials Len=\"1\"><Material><ID>" + t +
                       "</ID><Name>Drain</Name><SlopeModel>None</SlopeModel>"
                       "</Material>"
                << "file"
                << "This file is not imported: the ID of material \"Drain\" is \"" + t +
                       "\", not a whole number, so the regions of it cannot be told.";
            QTest::newRow(qPrintable("version" + tag))
                << "Version=\"11.05\""
                << "Version=\"" + t + "\""
                << "file"
                << "This file is not imported: its Version is \"" + t +
                       "\", not a finite number, so it cannot be told which GeoStudio wrote it.";
        }
    }
    void newerFileNumbers() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        // The test data folder is a string literal given as a macro at build time, joined here to
        // the rest of the path by the compiler.
        const std::string fixture = readFile(TARVELO_TEST_DATA "/gsz/newer_reinforced.xml");
        // Checks the unchanged file first. Should the fixture lose a case or gain one, this line
        // fails, and not a row that seems to be about a bad number.
        QCOMPARE(caseNames(read(fixture)), (Strings{"Reduced", "Dependent", "Sheared"}));
        const std::string xml = replaced(fixture, from.toStdString(), to.toStdString());
        // The sentence of a refused file is compared whole, while for an analysis the message is
        // one note that must be among the model's notes.
        if (refused == "file") {
            QCOMPARE(QString::fromStdString(refusalOf(xml)), message);
            return;
        }
        const tarvelo::GszModel model = read(xml);
        QVERIFY2(has(model.notes, message.toStdString()), qPrintable(message));
        // The expected cases are worked out from the refused ones, in the fixture's order. A row
        // that refuses "Dependent" must leave "Reduced" and "Sheared"; the unit weight refuses all
        // three and must leave none.
        Strings kept;
        for (const char *name : {"Reduced", "Dependent", "Sheared"})
            if (!refused.split(' ').contains(QString::fromUtf8(name)))
                kept.push_back(name);
        QCOMPARE(caseNames(model), kept);
    }

    // A later analysis of the same ID replaces an earlier one whose number was none, refusal and all.
    void aReplacedAnalysisTakesItsRefusalAlong() {
        // "Old" is put in front of B with the same ID 2 and a depth of "x". If its refusal were
        // kept by ID after the replacement, B would be dropped in its place, or a note would
        // remain about an analysis that is no longer in the model.
        const std::string xml =
            replaced(kModel, "<Analysis><ID>2</ID><Name>B</Name>",
                     "<Analysis><ID>2</ID><Name>Old</Name><Convergence><MinSlipSurfaceDepth>x</MinSlipSurfaceDepth>"
                     "</Convergence></Analysis><Analysis><ID>2</ID><Name>B</Name>");
        const tarvelo::GszModel model = read(xml);
        QVERIFY(model.notes.empty());
        QCOMPARE(caseNames(model), (Strings{"A", "B"}));
    }
};

// Gives a main that creates no application object, so nothing in these tests may depend on one.
// The moc file is included below because the class with Q_OBJECT is defined in this source and not
// in a header.
QTEST_APPLESS_MAIN(TestGszNumbers)
#include "tst_gsznumbers.moc"
