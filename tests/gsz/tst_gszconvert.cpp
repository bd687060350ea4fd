// GeoStudio 2018 and 2023 files: a 2023 model and its 2012 twin give the same cases (read from our
// archive and from Python's), the refusals of the whole file and of one analysis, the identity
// transformation in a comma-decimal locale, and a seeded mutation loop through the conversion.
#include "gsz/GszArchive.h"
#include "gsz/GszExport.h"
#include "gsz/GszProject.h"
#include "gsztestsupport.h"
#include "tests/support/input_watchdog.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QtTest>

#include <clocale>

using namespace gsz_test;
using Strings = std::vector<std::string>;

namespace {

// The two versions of one model: two SLOPE/W analyses (one with every item the conversion rebuilds,
// both reinforcement forms and both piezometric forms) and a SEEP/W analysis.
const char *kModel2023 = R"(<GSIData Version="11.0">
  <FileInfo/><Coordinates><EngCoords UnitSystem="Metric"/></Coordinates>
  <Geometries><Geometry><Name>G</Name><Dimension>2D</Dimension>
    <Transformation>1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1</Transformation>
    <Points Len="4"><Point ID="1" X="0" Y="0"/><Point ID="2" X="40" Y="0"/><Point ID="3" X="40" Y="10"/><Point ID="4" X="0" Y="10" Pinned="false"/></Points>
    <Regions><Region><ID>1</ID><PointIDs>1,2,3,4</PointIDs></Region></Regions>
  </Geometry></Geometries>
  <GeometryDefaultContexts Len="1"><GeometryDefaultContext><GeometryID>1</GeometryID><IsDefined>true</IsDefined>
    <GeometryUsesMaterials Len="1"><GeometryUsesMaterial ID="Regions-1" Entry="1"/></GeometryUsesMaterials>
  </GeometryDefaultContext></GeometryDefaultContexts>
  <Materials>
    <Material><ID>1</ID><Name>Clay</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>19</UnitWeight><CohesionPrime>5</CohesionPrime><PhiPrime>30</PhiPrime><Rf>0.7</Rf></StressStrain></Material>
    <Material><ID>2</ID><Name>Rock</Name><SlopeModel>Bedrock</SlopeModel>
      <StressStrain><UnitWeight Missing="true"/><OCRatio Missing="true"/></StressStrain></Material>
  </Materials>
  <Reinforcements>
    <Reinforcement><ID>1</ID><Name>P</Name><Type>Pile</Type><ShearForce>150</ShearForce><Spacing>2</Spacing></Reinforcement>
    <Reinforcement><ID>2</ID><Name>A</Name><TensileCapacity>200</TensileCapacity><PulloutResistance>50</PulloutResistance><BondLength>6</BondLength><BondDiameter>0.1</BondDiameter></Reinforcement>
  </Reinforcements>
  <Analyses>
    <Analysis><Name>Main</Name><ID>1</ID><Kind>SLOPE/W</Kind><Method>Morgenstern-Price</Method><GeometryId>1</GeometryId>
      <TimeIncrements><TimeSteps><TimeStep Save="true"/></TimeSteps></TimeIncrements><ComputedPhysics SlopeStability="true"/></Analysis>
    <Analysis><Name>Seep</Name><ID>2</ID><Kind>SEEP/W</Kind><Method>Whatever</Method></Analysis>
    <Analysis><Name>Entry</Name><ID>3</ID><Kind>SLOPE/W</Kind><Method>Bishop</Method></Analysis>
  </Analyses>
  <Contexts>
    <Context><AnalysisID>1</AnalysisID><GeometryUsesMaterials><GeometryUsesMaterial ID="Regions-1" Entry="1"/></GeometryUsesMaterials></Context>
    <Context><AnalysisID>3</AnalysisID><GeometryUsesMaterials><GeometryUsesMaterial ID="Regions-1" Entry="2"/></GeometryUsesMaterials></Context>
  </Contexts>
  <WaterItems>
    <WaterItem><AnalysisID>1</AnalysisID><Entry><UnitWaterWeight>9.807</UnitWaterWeight><ResultInputInfo><Option>PiezoLine</Option></ResultInputInfo></Entry></WaterItem>
    <WaterItem><AnalysisID>3</AnalysisID><Entry/></WaterItem>
  </WaterItems>
  <StabilityItems>
    <StabilityItem><AnalysisID>1</AnalysisID><Entry>
      <DataPoints Len="9"><DataPoint Number="1" X="0" Y="0"/><DataPoint Number="2" X="40" Y="0"/><DataPoint Number="3" X="40" Y="10"/><DataPoint Number="4" X="0" Y="10"/>
        <DataPoint Number="5" X="10" Y="20"/><DataPoint Number="6" X="30" Y="20"/><DataPoint Number="7" X="10" Y="40"/>
        <DataPoint Number="8" X="0" Y="12"/><DataPoint Number="9" X="20" Y="12"/></DataPoints>
      <SlipSurface><Option>GridAndRadius</Option><Grid PointUL="7" PointLL="5" PointLR="6" NumXInc="4" NumYInc="80"/>
        <Radius PointUL="4" PointUR="3" PointLL="1" PointLR="2" NumInc="5" UsePoints="true"/>
        <Limit XLeft="5" XRight="35"/><MinimumDepth>0.5</MinimumDepth></SlipSurface>
      <LambdaSettings><LambdaValues/></LambdaSettings>
      <Surcharges Len="1"><Surcharge><ID>1</ID><Pressure>10</Pressure><DataPoints><DataPoint>8</DataPoint><DataPoint>9</DataPoint></DataPoints></Surcharge></Surcharges>
      <Seismic Horizontal="0.1"/>
      <LineLoadPoints Len="1"><LineLoadPoint><ID>6</ID><LineLoad Value="50" Direction="90"/></LineLoadPoint></LineLoadPoints>
      <Reinforcements Len="1"><Reinforcement ID="7" PointNum1="4" PointNum2="9" ReinfCapacity="100" Spacing="1" InterfaceFactor="1"/></Reinforcements>
      <ReinforcementLines Len="2"><ReinforcementLine ID="8" Reinforcement="1" Point1Id="5" Point2Id="1"/><ReinforcementLine ID="9" Reinforcement="2" Point1Id="4" Point2Id="8"/></ReinforcementLines>
      <TensionCrack><TensionOption>Line</TensionOption><PctFilledWithWater>0.5</PctFilledWithWater><DataPoints><DataPoint>8</DataPoint><DataPoint>4</DataPoint></DataPoints></TensionCrack>
      <PiezometricLines Len="1"><PiezometricLine><ID>1</ID><DataPoints><DataPoint>4</DataPoint><DataPoint>3</DataPoint></DataPoints></PiezometricLine></PiezometricLines>
      <PiezometricSurfaces Len="1"><PiezometricSurface><ID>2</ID><DataPoints><DataPoint>1</DataPoint><DataPoint>2</DataPoint></DataPoints><CapSuction>false</CapSuction><MaxSuction Missing="true"/></PiezometricSurface></PiezometricSurfaces>
      <MaterialUsesPiezs Len="1"><MaterialUsesPiez ID="1" UsesID="1"/></MaterialUsesPiezs>
    </Entry></StabilityItem>
    <StabilityItem><AnalysisID>3</AnalysisID><Entry>
      <SlipSurface><EntryExit><LeftSideLeftPt X="1" Y="10"/><LeftSideRightPt X="5" Y="10"/><RightSideLeftPt X="30" Y="10"/><RightSideRightPt X="39" Y="10"/></EntryExit>
        <Radius NumInc="6"/><DirectionOfSlip>RightToLeft</DirectionOfSlip></SlipSurface>
    </Entry></StabilityItem>
  </StabilityItems>
</GSIData>)";

const char *kModel2012 = R"(<GSIData Version="8.15">
  <GeometryItems>
    <Points Len="4"><Point ID="1" X="0" Y="0"/><Point ID="2" X="40" Y="0"/><Point ID="3" X="40" Y="10"/><Point ID="4" X="0" Y="10" Pinned="false"/></Points>
    <Regions><Region><ID>1</ID><PointIDs>1,2,3,4</PointIDs></Region></Regions>
  </GeometryItems>
  <Materials>
    <Material><ID>1</ID><Name>Clay</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>19</UnitWeight><CohesionPrime>5</CohesionPrime><PhiPrime>30</PhiPrime><Rf>0.7</Rf></StressStrain></Material>
    <Material><ID>2</ID><Name>Rock</Name><SlopeModel>Bedrock</SlopeModel></Material>
  </Materials>
  <Analyses>
    <Analysis><ID>1</ID><Name>Main</Name><Kind>SLOPE/W</Kind><Method>Morgenstern-Price</Method>
      <SlipSurfaceOption>GridAndRadius</SlipSurfaceOption><Convergence><MinSlipSurfaceDepth>0.5</MinSlipSurfaceDepth></Convergence></Analysis>
    <Analysis><Name>Seep</Name><ID>2</ID><Kind>SEEP/W</Kind><Method>Whatever</Method></Analysis>
    <Analysis><ID>3</ID><Name>Entry</Name><Kind>SLOPE/W</Kind><Method>Bishop</Method><SlopePWPCondSource>None</SlopePWPCondSource>
      <SlipDirection>RightToLeft</SlipDirection></Analysis>
  </Analyses>
  <Contexts>
    <Context><AnalysisID>1</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/></RegionUsesMaterials></Context>
    <Context><AnalysisID>3</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="2"/></RegionUsesMaterials></Context>
  </Contexts>
  <SlopeItems>
    <SlopeItem><AnalysisID>1</AnalysisID><Entry>
      <DataPoints Len="9"><DataPoint Number="1" X="0" Y="0"/><DataPoint Number="2" X="40" Y="0"/><DataPoint Number="3" X="40" Y="10"/><DataPoint Number="4" X="0" Y="10"/>
        <DataPoint Number="5" X="10" Y="20"/><DataPoint Number="6" X="30" Y="20"/><DataPoint Number="7" X="10" Y="40"/>
        <DataPoint Number="8" X="0" Y="12"/><DataPoint Number="9" X="20" Y="12"/></DataPoints>
      <SlipSurfaceGrid PointUL="7" PointLL="5" PointLR="6" NumXInc="4" NumYInc="80"/>
      <SlipSurfaceRadius PointUL="4" PointUR="3" PointLL="1" PointLR="2" NumInc="5"/>
      <SlipSurfaceLimit XLeft="5" XRight="35"/>
      <PressureLines><PressureLine><ID>1</ID><Pressure>10</Pressure><DataPoints><DataPoint>8</DataPoint><DataPoint>9</DataPoint></DataPoints></PressureLine></PressureLines>
      <Seismic Horizontal="0.1"/>
      <LineLoadPoints Len="1"><LineLoadPoint><ID>6</ID><LineLoad Value="50" Direction="90"/></LineLoadPoint></LineLoadPoints>
      <Reinforcements Len="1"><Reinforcement ID="7" PointNum1="4" PointNum2="9" ReinfCapacity="100" Spacing="1" InterfaceFactor="1"/>
        <Reinforcement ID="8" PointNum1="5" PointNum2="1" Type="Dowel" ShearCapacity="150" Spacing="2"/>
        <Reinforcement ID="9" PointNum1="4" PointNum2="8" ReinfCapacity="200" BondSkinFriction="50" BondLength="6" BondDiameter="0.1"/></Reinforcements>
      <TensionCrack><TensionOption>Line</TensionOption><PctFilledWithWater>0.5</PctFilledWithWater><DataPoints><DataPoint>8</DataPoint><DataPoint>4</DataPoint></DataPoints></TensionCrack>
      <PiezometricLines><PiezometricLine><ID>1</ID><DataPoints><DataPoint>4</DataPoint><DataPoint>3</DataPoint></DataPoints></PiezometricLine>
        <PiezometricLine><ID>2</ID><DataPoints><DataPoint>1</DataPoint><DataPoint>2</DataPoint></DataPoints></PiezometricLine></PiezometricLines>
      <MaterialUsesPiezs Len="1"><MaterialUsesPiez ID="1" UsesID="1"/></MaterialUsesPiezs>
    </Entry></SlopeItem>
    <SlopeItem><AnalysisID>3</AnalysisID><Entry>
      <SlipEntryExit><LeftSideLeftPt X="1" Y="10"/><LeftSideRightPt X="5" Y="10"/><RightSideLeftPt X="30" Y="10"/><RightSideRightPt X="39" Y="10"/><RadiusInc>6</RadiusInc></SlipEntryExit>
      <SlipSurfaceRadius NumInc="6"/>
    </Entry></SlopeItem>
  </SlopeItems>
</GSIData>)";

using gsz_test::read;
using gsz_test::refusalOf;
using gsz_test::replaced;

// The notes of a converted model (conversion notes first) and the names of its analyses.
Strings notesOf(const std::string &xml) {
    return read(xml).notes;
}

QString fastTemporaryFolder() {
    return QDir("/dev/shm").exists() ? "/dev/shm/tarvelo-gszc-XXXXXX" : QDir::tempPath() + "/tarvelo-gszc-XXXXXX";
}

const std::string kTail = ", which this program has not seen in a 2018 / 2023 file and does not guess at";
const std::string kReinforcementNote =
    "reinforcement is imported as SLOPE/W 2023 wrote it: 2023 turned Dowel into Pile and Fabric into Geosynthetic, "
    "and keeps no interface factor and no load distribution, so neither is imported";
const std::string kMaterialsNote =
    "analysis \"Entry\": its region materials differ from the geometry's default ones in <GeometryDefaultContexts>; "
    "the analysis's own, from its <Context>, are used";
const std::string kModelLeftOut =
    "Not read, as they do not bear on a limit-equilibrium factor of safety here: <FileInfo>, <Name>, <Point Pinned>; "
    "material <Rf>, <OCRatio>; analysis <ComputedPhysics>, <Radius UsePoints>, <LambdaSettings>, <MaxSuction>";
const std::string kImperial = "This file is in Imperial units (ft, lbf); this program reads SI files only. Save the "
                              "file in SI units in GeoStudio and import that.";
const std::string kRadiusNote =
    "analysis \"Entry\": the entry-and-exit search's radius increments are read from <Radius NumInc>, the one count a "
    "2018 / 2023 file keeps (2012 keeps <RadiusInc> too; every 2012 file seen has the two equal)";

} // namespace

class TestGszConvert : public QObject {
    Q_OBJECT

    QTemporaryDir dir_{fastTemporaryFolder()};
    std::string path(const char *name) const { return dir_.filePath(name).toStdString(); }

private Q_SLOTS:
    // The 2023 model, and the same layout as GeoStudio 2018 writes it, convert to the cases of their
    // 2012 twin, packed by our writer and by Python.
    void newerModelGivesTheCasesOfItsTwin_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("2023") << "11.0";
        QTest::newRow("2018") << "9.2";
    }
    void newerModelGivesTheCasesOfItsTwin() {
        QFETCH(QString, version);
        QVERIFY(dir_.isValid());
        const std::string ours = path("ours.gsz");
        const std::string theirs = path("theirs.gsz");
        const std::string xml = path("model.xml");
        const std::string model2023 =
            replaced(kModel2023, "Version=\"11.0\"", "Version=\"" + version.toStdString() + "\"");
        writeFile(ours, tarvelo::gszExportArchive("model.xml", model2023));
        writeFile(xml, model2023);
        bool ok = false;
        QString error;
        runPython(TARVELO_TEST_DATA "/gsz/zip_pack.py",
                  {QString::fromStdString(theirs), "deflated", "model.xml", QString::fromStdString(xml)}, &ok, &error);
        QVERIFY2(ok, qPrintable(error));

        const tarvelo::GszModel twin = read(kModel2012);
        const auto expected = tarvelo::gszToProjectCases(twin);
        QCOMPARE(int(expected.size()), 2);
        for (const std::string &file : {ours, theirs}) {
            const tarvelo::GszModel model = tarvelo::parseGszFile(file);
            Strings notes = model.notes;
            QCOMPARE(notes.size(), twin.notes.size() + 4);
            QCOMPARE(notes[0], kMaterialsNote);
            QCOMPARE(notes[1], kRadiusNote);
            QCOMPARE(notes[2], kReinforcementNote);
            QCOMPARE(notes[3], kModelLeftOut);
            QCOMPARE(Strings(notes.begin() + 4, notes.end()), twin.notes);
            const auto cases = tarvelo::gszToProjectCases(model);
            QCOMPARE(int(cases.size()), 2);
            for (std::size_t i = 0; i < cases.size(); ++i) {
                QCOMPARE(cases[i].name, expected[i].name);
                QCOMPARE(cases[i].projectJson, expected[i].projectJson);
                QCOMPARE(cases[i].notes, expected[i].notes);
            }
        }
        // Both forms of reinforcement and of piezometric lines survive (2018 form and lines first).
        const auto project = nlohmann::json::parse(expected[0].projectJson);
        QCOMPARE(int(project["reinforcements"].size()), 3);
        QCOMPARE(project["reinforcements"][1]["type"].get<std::string>(), std::string("pile"));
        QCOMPARE(project["reinforcements"][1]["capacity"].get<double>(), 75.0);
        QCOMPARE(project["reinforcements"][2]["capacity"].get<double>(), 200.0);
        QCOMPARE(project["water_table_points"][0]["y"].get<double>(), 10.0);
        QVERIFY(!expected[0].notes.empty() && expected[0].notes[0].rfind("the file has 2 piezometric lines", 0) == 0);
        QCOMPARE(project["search"]["grid_x_inc"].get<int>(), 4);
        QCOMPARE(project["search"]["grid_y_inc"].get<int>(), 50);
        QCOMPARE(project["live_loads"][0]["q"].get<double>(), 20.0);
        const auto entry = nlohmann::json::parse(expected[1].projectJson);
        QCOMPARE(entry["search"]["method"].get<int>(), 1);
        QCOMPARE(entry["search"]["entry_exit"]["radius_inc"].get<int>(), 6);
        QVERIFY(entry["analysis_direction"]["reversed"].get<bool>());
    }

    // Refusals of the whole file: the message names the family, the version and what was met.
    void wholeFileRefusals_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        const QString l23 = "Could not import this GeoStudio 2023 file (version 11.0): ";
        QTest::newRow("version 9.2") << "Version=\"11.0\">"
                                     << "Version=\"9.2\"><Geometries/>"
                                     << "Could not import this GeoStudio 2018 file (version 9.2): the file has 0 "
                                        "geometries (one is all that has been seen)";
        QTest::newRow("region not a point list") << "<PointIDs>1,2,3,4<"
                                                 << "<PointIDs>1,2,x,4<"
                                                 << l23 + "the geometry's region 1 <PointIDs> is \"1,2,x,4\", not a "
                                                          "list of point numbers";
        QTest::newRow("region without points") << "<ID>1</ID><PointIDs>1,2,3,4</PointIDs>"
                                               << "<ID>1</ID>" << l23 + "the geometry's region 1 has no <PointIDs>";
        QTest::newRow("not a point") << "<Points Len=\"4\">"
                                     << "<Points Len=\"4\"><Vertex/>" << l23 + "the geometry's <Points> has <Vertex>";
        QTest::newRow("translated") << "0,0,0,1<"
                                    << "5,0,0,1<"
                                    << l23 + "the geometry is moved or rotated (its <Transformation> is \"1,0,0,0, "
                                             "0,1,0,0, 0,0,1,0, 5,0,0,1\", not the identity)";
        QTest::newRow("fifteen pieces") << "0,0,0,1<"
                                        << "0,0,1<" << l23 + "the geometry is moved or rotated";
        QTest::newRow("a piece 1x") << "0,0,0,1<"
                                    << "0,0,0,1x<" << l23 + "the geometry is moved or rotated";
    }
    void wholeFileRefusals() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        const std::string got = refusalOf(replaced(kModel2023, from.toStdString(), to.toStdString()));
        QVERIFY2(got.rfind(message.toStdString(), 0) == 0, got.c_str());
        QVERIFY2(got.size() > kTail.size() && got.compare(got.size() - kTail.size() - 1, kTail.size(), kTail) == 0 &&
                     got.back() == '.',
                 got.c_str());
    }

    // Units other than SI, and a point that cannot be placed, refuse the whole file with a sentence
    // (2012 and 2023 alike); today's NaN and inf would read as 0 and move the point.
    void unitsAndCoordinatesRefuseTheFile_data() {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        const QString coordinate = ", and a coordinate must be a number within ±10000000 m, so the point cannot "
                                   "be placed where the file puts it.";
        QTest::newRow("2023 Imperial") << true << "\"Metric\""
                                       << "\"Imperial\"" << QString::fromStdString(kImperial);
        QTest::newRow("2023 unnamed units")
            << true << " UnitSystem=\"Metric\""
            << ""
            << "This file is in units it does not name (its <EngCoords> has no UnitSystem); this program reads SI "
               "files only. Save the file in SI units in GeoStudio and import that.";
        QTest::newRow("2012 ft and lbf") << false << "<GeometryItems>"
                                         << "<Coordinates><EngCoords Units=\"ft\" ForceUnits=\"lbf\"/></Coordinates>"
                                            "<GeometryItems>"
                                         << QString::fromStdString(kImperial);
        QTest::newRow("2023 NaN") << true << "<Point ID=\"2\" X=\"40\""
                                  << "<Point ID=\"2\" X=\"NaN\""
                                  << "This file is not imported: point 2 has X = \"NaN\"" + coordinate;
        QTest::newRow("2012 inf") << false << "<Point ID=\"3\" X=\"40\" Y=\"10\""
                                  << "<Point ID=\"3\" X=\"40\" Y=\"-inf\""
                                  << "This file is not imported: point 3 has Y = \"-inf\"" + coordinate;
        QTest::newRow("2023 1e308") << true << "<Point ID=\"1\" X=\"0\""
                                    << "<Point ID=\"1\" X=\"1e308\""
                                    << "This file is not imported: point 1 has X = \"1e308\"" + coordinate;
        QTest::newRow("beyond a double") << true << "<Point ID=\"1\" X=\"0\""
                                         << "<Point ID=\"1\" X=\"1e400\""
                                         << "This file is not imported: point 1 has X = \"1e400\"" + coordinate;
        QTest::newRow("not a number") << false << "<Point ID=\"1\" X=\"0\""
                                      << "<Point ID=\"1\" X=\"east\""
                                      << "This file is not imported: point 1 has X = \"east\"" + coordinate;
        QTest::newRow("an analysis's point") << true << "<DataPoint Number=\"5\" X=\"10\" Y=\"20\"/>"
                                             << "<DataPoint Number=\"5\" X=\"10\" Y=\"nan\"/>"
                                             << "This file is not imported: point 5 of analysis \"Main\" has Y = "
                                                "\"nan\"" +
                                                    coordinate;
    }
    void unitsAndCoordinatesRefuseTheFile() {
        QFETCH(bool, newer);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        const std::string xml = replaced(newer ? kModel2023 : kModel2012, from.toStdString(), to.toStdString());
        QCOMPARE(QString::fromStdString(refusalOf(xml)), message);
    }

    // A file whose geometry, regions, points and materials carry meshes, seepage and stress-strain
    // models, Missing fields and attributes never seen imports, and names all of it in one note; a
    // 3-D slip surface refuses its own analysis only.
    void leftOutContentIsNamedOnce() {
        const tarvelo::GszModel model = read(readFile(TARVELO_TEST_DATA "/gsz/newer_fe_fields.xml"));
        const Strings expected{
            "analysis \"Stability 3D\" is NOT imported: analysis \"Stability 3D\" searches by a 3-D entry and exit "
            "(<EntryExit3D>), which a section cannot carry",
            "Not read, as they do not bear on a limit-equilibrium factor of safety here: <GSIData AppVersion>, "
            "<GSIData Build>, <FileInfo>, <BCs>, <View>, <Name>, <MeshId>, <MeshDefaultEdgeLength>, <Lines>, "
            "<ResultGraphs>, <Precision>, <Geometry Kind>, <Point Pinned>, <Point Snapped>, <Region Locked>, "
            "<Material Shade>; region <Mesh>, <Locations>, <CutLines>; material <Color>, <SeepModel>, <Hydraulic>, "
            "<YoungsPrimeModulus>, <PoissonsRatio>, <ResponseType>, <InitVoidRatio>, <Rf>, \"Drain\" (<SlopeModel> "
            "None); analysis <ToSolve>, <UnderRelaxationCriteria>, <ComputedPhysics>, <Duration>; water "
            "<WaterBulkMod>, <UnitWaterWeight>",
            "analysis \"Seepage\" is a SEEP/W analysis, not SLOPE/W; skipped"};
        QCOMPARE(model.notes, expected);
        const auto cases = tarvelo::gszToProjectCases(model);
        QCOMPARE(int(cases.size()), 1);
        QCOMPARE(cases[0].name, std::string("Stability"));
        const auto project = nlohmann::json::parse(cases[0].projectJson);
        QCOMPARE(int(project["materials"].size()), 2);
        QCOMPARE(project["materials"][1]["c"].get<double>(), 40.0);
        QCOMPARE(int(project["geometry"]["regions"].size()), 2);
    }

    // An entry-and-exit search takes its counts from the file; one the file does not give takes the
    // default, and says so.
    void entryExitCountsAsTheFileGivesThem() {
        const tarvelo::GszModel model = read(replaced(kModel2023, "<Radius NumInc=\"6\"/>", ""));
        const std::string note = "analysis \"Entry\": its entry-and-exit search gives no radius increments (<Radius "
                                 "NumInc>); the default of 4 is used, so the surfaces tried may differ from "
                                 "GeoStudio's";
        QVERIFY(std::find(model.notes.begin(), model.notes.end(), note) != model.notes.end());
        QVERIFY(std::find(model.notes.begin(), model.notes.end(), kRadiusNote) == model.notes.end());
        const auto cases = tarvelo::gszToProjectCases(model);
        QCOMPARE(int(cases.size()), 2);
        const auto entry = nlohmann::json::parse(cases[1].projectJson)["search"]["entry_exit"];
        QCOMPARE(entry["radius_inc"].get<int>(), 4);
        // Without range counts the default too, with a note; with them, as given within what a case takes.
        const auto has = [](const Strings &notes, const std::string &n) {
            return std::find(notes.begin(), notes.end(), n) != notes.end();
        };
        QVERIFY(has(cases[1].notes, "the entry-and-exit search gives no increments for its entry range; 4 are used"));
        const auto counted = tarvelo::gszToProjectCases(
            read(replaced(kModel2023, "<LeftSideLeftPt X=\"1\" Y=\"10\"/>",
                          "<LeftSideLeftPt X=\"1\" Y=\"10\"/><LeftInc>80</LeftInc><RightInc>7</RightInc>")));
        const auto ranges = nlohmann::json::parse(counted[1].projectJson)["search"]["entry_exit"];
        QCOMPARE(ranges["left_inc"].get<int>(), 50);
        QCOMPARE(ranges["right_inc"].get<int>(), 7);
        QVERIFY(has(counted[1].notes, "the entry-and-exit search divides its entry range in 80, more than the 50 "
                                      "this program takes; 50 are used"));
        QVERIFY(!has(counted[1].notes, "the entry-and-exit search gives no increments for its exit range; 4 are used"));
        // The radius likewise, within the 100 parts a case takes.
        const auto radii = tarvelo::gszToProjectCases(
            read(replaced(kModel2023, "<Radius NumInc=\"6\"/>", "<Radius NumInc=\"140\"/>")));
        QCOMPARE(nlohmann::json::parse(radii[1].projectJson)["search"]["entry_exit"]["radius_inc"].get<int>(), 100);
        QVERIFY(has(radii[1].notes, "the entry-and-exit search divides its radius range in 140, more than the 100 "
                                    "this program takes; 100 are used"));
    }

    // A second geometry refuses only the analyses drawn on it.
    void secondGeometryRefusesItsAnalysesOnly() {
        std::string xml = replaced(kModel2023, "</Geometry></Geometries>", "</Geometry><Geometry/></Geometries>");
        xml = replaced(xml, "<GeometryId>1</GeometryId>", "<GeometryId>2</GeometryId>");
        const tarvelo::GszModel model = read(xml);
        QCOMPARE(model.notes[0],
                 std::string("the file has 2 geometries; only the first is read, with the analyses drawn on it"));
        QCOMPARE(model.notes[1], std::string("analysis \"Main\" is NOT imported: analysis \"Main\" is drawn on "
                                             "geometry 2 (<GeometryId>); this program reads the file's first "
                                             "geometry only"));
        const auto cases = tarvelo::gszToProjectCases(model);
        QCOMPARE(int(cases.size()), 1);
        QCOMPARE(cases[0].name, std::string("Entry"));
    }

    // Refusals of one analysis: a note, and the other analysis still converts.
    void analysisRefusals_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown slip-surface option") << "<Option>GridAndRadius</Option>"
                                                     << "<Option>Optimized</Option>"
                                                     << "analysis \"Main\" <Option> is \"Optimized\"";
        // Unknown elements that hold a value (an empty one holds none, and is only named).
        QTest::newRow("unknown slip-surface element")
            << "<MinimumDepth>0.5</MinimumDepth>"
            << "<MinimumDepth>0.5</MinimumDepth><Probabilistic>true</Probabilistic>"
            << "analysis \"Main\" <SlipSurface> has <Probabilistic>";
        QTest::newRow("unknown analysis element") << "<GeometryId>1</GeometryId>"
                                                  << "<GeometryId>1</GeometryId><SpatialFunction ID=\"2\"/>"
                                                  << "analysis \"Main\" has <SpatialFunction>";
        QTest::newRow("unknown water element")
            << "<UnitWaterWeight>9.807</UnitWaterWeight><ResultInputInfo>"
            << "<UnitWaterWeight>9.807</UnitWaterWeight><Ponding>true</Ponding><ResultInputInfo>"
            << "analysis \"Main\" <WaterItem> <Entry> has <Ponding>";
        QTest::newRow("unknown strength model") << "<SlopeModel>MohrCoulomb</SlopeModel>"
                                                << "<SlopeModel>HoekBrown</SlopeModel>"
                                                << "analysis \"Main\" gives region 1 the material \"Clay\", whose "
                                                   "strength model <SlopeModel> is \"HoekBrown\"";
        QTest::newRow("GLE") << "Morgenstern-Price"
                             << "GLE"
                             << "analysis \"Main\" <Method> is \"GLE\"";
        QTest::newRow("no stability item") << "<StabilityItem><AnalysisID>1</AnalysisID>"
                                           << "<StabilityItem><AnalysisID>5</AnalysisID>"
                                           << "analysis \"Main\" has no <StabilityItem>";
        QTest::newRow("library 7") << "Reinforcement=\"1\""
                                   << "Reinforcement=\"7\""
                                   << "analysis \"Main\" reinforcement line 8 names reinforcement 7, which is not in "
                                      "the file's library";
        QTest::newRow("a Nail") << "<Type>Pile</Type>"
                                << "<Type>Nail</Type>"
                                << "analysis \"Main\" reinforcement line 8 is a Nail";
        QTest::newRow("pile with bond") << "<Spacing>2</Spacing>"
                                        << "<BondLength>2</BondLength>"
                                        << "analysis \"Main\" reinforcement line 8 (a Pile) <Reinforcement> has "
                                           "<BondLength>";
        QTest::newRow("crack by another option") << "<TensionOption>Line"
                                                 << "<TensionOption>Angle"
                                                 << "analysis \"Main\" <TensionOption> is \"Angle\"";
        QTest::newRow("cap suction") << "<CapSuction>false"
                                     << "<CapSuction>true"
                                     << "analysis \"Main\" <CapSuction> is \"true\"";
        QTest::newRow("attribute of the radius lines") << "NumInc=\"5\" UsePoints"
                                                       << "NumInc=\"5\" Kind=\"Tangent\" UsePoints"
                                                       << "analysis \"Main\" <Radius> has the attribute "
                                                          "Kind=\"Tangent\"";
    }
    void analysisRefusals() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        const std::string xml = replaced(kModel2023, from.toStdString(), to.toStdString());
        const tarvelo::GszModel model = read(xml);
        QCOMPARE(model.notes.front(), "analysis \"Main\" is NOT imported: " + reason.toStdString() + kTail);
        const auto cases = tarvelo::gszToProjectCases(model);
        QCOMPARE(int(cases.size()), 1);
        QCOMPARE(cases[0].name, std::string("Entry"));
        // A refused analysis sets no reinforcement note.
        for (const std::string &n : model.notes)
            QVERIFY(n != kReinforcementNote);
    }

    // The element families of GeoStudio's own files (hand-written fixture): page layout, mesh id,
    // finite-element fields, lambda list and the like go without a note; what an analysis loses or
    // takes another way is named; a force distribution with no 2012 form refuses its analysis only.
    void familiesOfGeoStudiosOwnFiles() {
        const tarvelo::GszModel model = read(readFile(TARVELO_TEST_DATA "/gsz/newer_reinforced.xml"));
        const auto radius = [](const std::string &name) {
            return "analysis \"" + name +
                   "\": the entry-and-exit search's radius increments are read from <Radius NumInc>, the one count "
                   "a 2018 / 2023 file keeps (2012 keeps <RadiusInc> too; every 2012 file seen has the two equal)";
        };
        const Strings expected{
            radius("Reduced"),
            "analysis \"Reduced\": its entry-and-exit search exits at one point (<RightOption> Point), imported as "
            "an exit range of no width",
            "analysis \"Reduced\" reinforcement line 1 (an anchor): its reduction factors divide its capacities, as "
            "SLOPE/W does for an anchor that is not F-of-S dependent; imported: tensile capacity 800 / 4 = 200 kN, "
            "pullout resistance 150 / 2 = 75 kPa",
            radius("Dependent"),
            "analysis \"Dependent\" reinforcement line 1 (an anchor): it is F-of-S dependent; SLOPE/W applies its "
            "force divided by the factor of safety to the slices, where it also adds to the normal force on the slip "
            "surface, while here it counts only in the resisting moment and horizontal force, and not at all where "
            "its pull leans along the sliding, so the factor of safety may differ widely where it crosses the slip "
            "surface near a right angle",
            radius("Sheared"),
            "analysis \"Concentrated\" is NOT imported: analysis \"Concentrated\" reinforcement line 1 (an anchor) "
            "applies its force with <ForceDistribution> Concentrated, which the 2012 layout has no form for and "
            "which changes the factor of safety",
            kReinforcementNote,
            "Not read, as they do not bear on a limit-equilibrium factor of safety here: <GSIData AppVersion>, "
            "<FileInfo>, <BCs>, <LayoutSketchItems>, <PageLayout>, <View>, <Name>, <MeshId>, <Settings>, <Lines>, "
            "<ResultGraphs>, <SketchItems>, <PointLabel>, <Precision>, <Point Pinned>; material <Color>, "
            "<ResidualWCPercent>, <ResponseType>, <IntactRockParam>, <YieldSurfaceShape>, <LimitOfAnisotropy>, "
            "<RateOfAnisotropyEvolution>; analysis <ExcludeInitDeformation>, <IterationControls>, <ComputedPhysics>, "
            "<Duration>, <Convergence>, <FullySpecifiedSlips>, <LambdaSettings>; water <WaterBulkMod>, "
            "<UnitWaterWeight>"};
        QCOMPARE(model.notes, expected);

        auto cases = tarvelo::gszToProjectCases(model);
        QCOMPARE(int(cases.size()), 3);
        // The file's method rides in the import record, for the export to name.
        tarvelo::attachImportSource(cases, "wall.gsz", model.notes);
        QCOMPARE(nlohmann::json::parse(cases[0].projectJson)["import"]["settings"]["method"].get<std::string>(),
                 std::string("Spencer"));
        const auto reduced = nlohmann::json::parse(cases[0].projectJson);
        const auto dependent = nlohmann::json::parse(cases[1].projectJson);
        const auto sheared = nlohmann::json::parse(cases[2].projectJson);
        const auto &a0 = reduced["reinforcements"][0];
        QCOMPARE(a0["tendon_capacity"].get<double>(), 200.0);
        QCOMPARE(a0["bond_stress"].get<double>(), 75.0);
        QVERIFY(!a0["fos_dependent"].get<bool>());
        QCOMPARE(reduced["search"]["method"].get<int>(), 1);
        QCOMPARE(reduced["search"]["entry_exit"]["right"].get<std::vector<double>>(),
                 (std::vector<double>{16, 4, 16, 4}));
        // The entry range is divided as the file says; the point exit has nothing to divide.
        QCOMPARE(reduced["search"]["entry_exit"]["left_inc"].get<int>(), 6);
        QCOMPARE(reduced["search"]["entry_exit"]["right_inc"].get<int>(), 0);
        const auto &a1 = dependent["reinforcements"][0];
        QVERIFY(a1["fos_dependent"].get<bool>());
        QCOMPARE(a1["tendon_capacity"].get<double>(), 800.0);
        const auto &a2 = sheared["reinforcements"][0];
        QCOMPARE(a2["shear_capacity"].get<double>(), 40.0);
        QCOMPARE(a2["shear_reduction"].get<double>(), 2.0);
        QCOMPARE(a2["bond_stress"].get<double>(), 150.0); // factors of 1 change nothing

        // The moment axis is named where it is left out; an entry-and-exit search's radius block
        // holds only its count, so no case is told that its points are missing.
        const std::string axis = "the moment axis of the file (point 3 at (15, 14)) is not imported: a circle's "
                                 "moments are taken about its centre, which gives the same Spencer and "
                                 "Morgenstern-Price factor of safety but may change Bishop's, Janbu's and the "
                                 "Ordinary method's";
        QVERIFY(std::find(cases[0].notes.begin(), cases[0].notes.end(), axis) != cases[0].notes.end());
        for (const auto &c : cases)
            for (const std::string &n : c.notes)
                QVERIFY2(n.rfind("the radius block", 0) != 0, n.c_str());
    }

    // What bears on the factor of safety and is not carried refuses that analysis only.
    void refusalsOfGeoStudiosOwnForms_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("unseen");
        // With no piezometric line of its own, its pore water is its parent's.
        QTest::newRow("parent analysis") << "<ID>1</ID><Name>Reduced</Name>"
                                         << "<ID>1</ID><ParentID>4</ParentID><Name>Reduced</Name>"
                                         << "analysis \"Reduced\" names no piezometric line of its own for its pore "
                                            "water (its <WaterItem> has no <ResultInputInfo>), so it takes it from its "
                                            "parent analysis (<ParentID> 4), whose results this program does not "
                                            "compute"
                                         << false;
        QTest::newRow("initial water") << "<Option>Parent</Option>"
                                       << "<Option>Initial</Option>"
                                       << "analysis \"Reduced\" <Option> is \"Initial\"" << true;
        QTest::newRow("convergence") << "OptimizationTolerance=\"1e-05\""
                                     << "MaxSlices=\"30\""
                                     << "analysis \"Reduced\" <Convergence> has the attribute MaxSlices=\"30\"" << true;
        QTest::newRow("exit range option") << "<RightOption>Point</RightOption>"
                                           << "<RightOption>Range</RightOption>"
                                           << "analysis \"Reduced\" <EntryExit> <RightOption> is \"Range\"" << true;
        QTest::newRow("point exit and range") << "<RightSideLeftPt X=\"16\" Y=\"4\" /></EntryExit>\n          <Axis"
                                              << "<RightSideLeftPt X=\"16\" Y=\"4\" /><RightSideRightPt X=\"20\" "
                                                 "Y=\"4\" /></EntryExit><Axis"
                                              << "analysis \"Reduced\" <EntryExit> gives its exit as a point but not "
                                                 "as one <RightSideLeftPt>"
                                              << true;
        QTest::newRow("dependent and reduced") << "<Color>RGB=(1,2,3)</Color><ID>1</ID>"
                                               << "<Color>RGB=(1,2,3)</Color><ID>1</ID><FofSDependent>true</"
                                                  "FofSDependent>"
                                               << "analysis \"Reduced\" reinforcement line 1 (an anchor) is F-of-S "
                                                  "dependent and has <ReinforcementForceReductionFactor> 4, a pair "
                                                  "that the 2012 layout has no form for"
                                               << false;
        QTest::newRow("other distribution") << "<TensileCapacity>800</TensileCapacity>"
                                            << "<TensileCapacity>800</TensileCapacity><ForceDistribution>Spread</"
                                               "ForceDistribution>"
                                            << "analysis \"Reduced\" reinforcement line 1 (an anchor) "
                                               "<ForceDistribution> is \"Spread\""
                                            << true;
        QTest::newRow("zero factor") << "<PulloutReductionFactor>2<"
                                     << "<PulloutReductionFactor>0<"
                                     << "analysis \"Reduced\" reinforcement line 1 (an anchor) "
                                        "<PulloutReductionFactor> is \"0\""
                                     << true;
        QTest::newRow("unknown library field")
            << "<BondDiameter>0.2</BondDiameter><PulloutReductionFactor>"
            << "<BondDiameter>0.2</BondDiameter><Creep>1</Creep>"
               "<PulloutReductionFactor>"
            << "analysis \"Reduced\" reinforcement line 1 (an anchor) <Reinforcement> has <Creep>" << true;
    }
    void refusalsOfGeoStudiosOwnForms() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        QFETCH(bool, unseen);
        const std::string xml =
            replaced(readFile(TARVELO_TEST_DATA "/gsz/newer_reinforced.xml"), from.toStdString(), to.toStdString());
        const tarvelo::GszModel model = read(xml);
        QCOMPARE(model.notes.front(),
                 "analysis \"Reduced\" is NOT imported: " + reason.toStdString() + (unseen ? kTail : ""));
        QCOMPARE(int(tarvelo::gszToProjectCases(model).size()), 2);
    }

    // A file of finite-element analyses only, with a meshed geometry: no case, and the one note of
    // its analysis, never a refusal of the whole file.
    void seepageOnlyFileGivesNoCase() {
        const tarvelo::GszModel model = read(readFile(TARVELO_TEST_DATA "/gsz/newer_seep_only.xml"));
        QCOMPARE(model.notes, Strings{"analysis \"Seepage\" is a SEEP/W analysis, not SLOPE/W; skipped"});
        QVERIFY(tarvelo::gszToProjectCases(model).empty());
    }

    void materialsThatDifferFromTheDefaults() {
        // Assigning exactly the defaults gives no note; a changed pair gives it.
        Strings notes = notesOf(replaced(kModel2023, "ID=\"Regions-1\" Entry=\"2\"", "ID=\"Regions-1\" Entry=\"1\""));
        QCOMPARE(notes[0], kRadiusNote);
        const std::string changed =
            replaced(kModel2023, "ID=\"Regions-1\" Entry=\"2\"", "ID=\"Regions-12\" Entry=\"3\"");
        QCOMPARE(notesOf(changed)[0], kMaterialsNote);
        QCOMPARE(read(changed).analyses.back().regionMaterial.at(12), 3);

        // An analysis that gives its regions no materials takes the geometry's defaults; where those
        // are in a form not read, it cannot be told what it takes, and is refused.
        const std::string own = "<Context><AnalysisID>1</AnalysisID><GeometryUsesMaterials><GeometryUsesMaterial "
                                "ID=\"Regions-1\" Entry=\"1\"/></GeometryUsesMaterials></Context>";
        const std::string none = "<Context><AnalysisID>1</AnalysisID><IsDefined>true</IsDefined></Context>";
        const tarvelo::GszModel defaults = read(replaced(kModel2023, own, none));
        QCOMPARE(defaults.analyses.front().regionMaterial, (std::map<int, int>{{1, 1}}));
        QCOMPARE(defaults.notes[0], kMaterialsNote); // the other analysis's, as before
        const std::string unread = replaced(replaced(kModel2023, own, none), "<GeometryID>1<", "<GeometryID>2<");
        QCOMPARE(notesOf(unread).front(), "analysis \"Main\" is NOT imported: analysis \"Main\" has a <Context> "
                                          "with no <GeometryUsesMaterials> beside the file's "
                                          "<GeometryDefaultContexts>" +
                                              kTail);
    }

    // The identity is read the same on a desktop whose decimal separator is a comma.
    void identityInACommaLocale() {
        const char *saved = std::setlocale(LC_NUMERIC, nullptr);
        const std::string restore = saved ? saved : "C";
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            QSKIP("no de_DE.UTF-8 locale here");
        const std::string withDecimals = replaced(kModel2023, "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1",
                                                  "\n 1.0, 0, 0, 0,0,1.0000000000001,0,0,0,0,1,0, 0,0,0,+1 \n");
        const std::string got = refusalOf(withDecimals);
        std::setlocale(LC_NUMERIC, restore.c_str());
        QCOMPARE(got, std::string("read"));
    }

    // Seeded mutations of the 2023 model through reading, conversion and the record: every case text
    // is JSON, every failure a sentence, and the conversion's own refusal never escapes.
    void mutatedNewerFilesGiveCasesOrASentence() {
        QVERIFY(dir_.isValid());
        const std::string file = path("mutated.gsz");
        test_support::InputWatchdog watchdog;
        std::mt19937 rng(2023);
        int converted = 0, refused = 0, analysisRefused = 0;
        for (int i = 0; i < 20000; ++i) {
            std::string xml = mutate(kModel2023, rng);
            std::string bytes = makeZip({stored("m.xml", xml, tarvelo::crc32Of(xml))});
            if (rng() % 4 == 0)
                bytes = mutate(bytes, rng);
            writeFile(file, bytes);
            const auto timed = watchdog.input("file " + std::to_string(i));
            try {
                const tarvelo::GszModel model = tarvelo::parseGszFile(file);
                auto cases = tarvelo::gszToProjectCases(model);
                tarvelo::attachImportSource(cases, "m.gsz", model.notes);
                for (const auto &c : cases)
                    QVERIFY(nlohmann::json::parse(c.projectJson).contains("import"));
                for (const std::string &n : model.notes)
                    analysisRefused += n.find(" is NOT imported: ") != std::string::npos;
                ++converted;
            } catch (const std::runtime_error &error) {
                const std::string message = error.what();
                QVERIFY2(std::string(typeid(error).name()).find("GszUnseen") == std::string::npos, error.what());
                QVERIFY2(isGszRefusal(message) || (message.size() > 20 && message.back() == '.'), error.what());
                ++refused;
            }
        }
        // The strict reading refuses most damaged files as a whole; enough still reach the cases.
        QVERIFY2(converted > 200 && analysisRefused > 50 && refused > 1000,
                 qPrintable(QString("%1 converted (%2 analyses refused), %3 refused")
                                .arg(converted)
                                .arg(analysisRefused)
                                .arg(refused)));
    }
};

QTEST_APPLESS_MAIN(TestGszConvert)
#include "tst_gszconvert.moc"
