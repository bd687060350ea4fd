// Reading GeoStudio 2012 models: a hand-written model read from its text, from our own archive and
// from Python's, the version and units rules, the number rules in a comma-decimal locale, the
// choice of the model member, and a seeded mutation loop over whole files.
#include "gsz/GszArchive.h"
#include "gsz/GszExport.h"
#include "gsz/GszImporter.h"
#include "gsztestsupport.h"
#include "tests/support/input_watchdog.h"

#include <QDir>
#include <QtTest>

#include <clocale>
#include <cmath>

using namespace gsz_test;

namespace {

// TARVELO_TEST_DATA must expand to a string literal, since the path is built by joining adjacent
// literals. The same path is read here as text and handed to the Python packer as a source file.
const char *kFixture = TARVELO_TEST_DATA "/gsz/model2012.xml";

// Folds success and refusal into one string so that a table row can expect either. Only
// std::runtime_error counts as a refusal; an exception of another type leaves the function and
// fails the test.
std::string modelOrRefusal(const std::string &xml) {
    try {
        tarvelo::gszModelFromXml(tarvelo::gszParseXml(xml));
        return "read";
    } catch (const std::runtime_error &error) {
        return error.what();
    }
}

// Gives QCOMPARE a std::vector<int> to match the type of the field compared. The parentheses of
// the call also keep the commas of the list from splitting the macro's arguments.
std::vector<int> ints(std::initializer_list<int> v) {
    return v;
}

// Every field the hand-written model sets, and the notes word for word.
void checkFixtureModel(const tarvelo::GszModel &m) {
    // A failed QCOMPARE or QVERIFY returns from this helper only; the test is marked failed, but
    // its caller runs on. The size checks therefore come before the indexing: a vector that is too
    // short ends the helper before an element past its end is touched.
    QCOMPARE(int(m.points.size()), 5);
    // QCOMPARE compares doubles with a relative tolerance of about one part in 10^12, so decimal
    // fractions such as 0.15 need no special care. Against 0.0 only zero itself passes.
    QCOMPARE(m.points[1].x, 40.5);
    QCOMPARE(m.points[3].y, 5.0);
    QCOMPARE(m.points[4].id, 4); // the repeated id is kept
    QCOMPARE(m.points[4].x, 1.5);
    QCOMPARE(m.points[4].y, 0.0);

    QCOMPARE(int(m.regions.size()), 2);
    QCOMPARE(m.regions[0].pointIds, ints({1, 2, 3, 4}));
    QCOMPARE(m.regions[1].id, 2);
    // The 0 is an entry like the others: a reader that dropped zeros would give three ids here and
    // fail.
    QCOMPARE(m.regions[1].pointIds, ints({3, 4, 5, 0}));

    QCOMPARE(int(m.materials.size()), 7);
    const tarvelo::GszMaterial *clay = m.material(1);
    // The null test stands first so that the later operands may dereference the pointer. The
    // address comparison shows that the lookup returns a pointer into m.materials and not to a
    // copy, so it is good only while that vector stays in place.
    QVERIFY(clay && clay->name == "Clay" && clay == &m.materials[0]);
    QCOMPARE(clay->unitWeight, 19.0);
    QCOMPARE(clay->cohesion, 10.0);
    QCOMPARE(clay->phi, 25.0);
    QVERIFY(clay->strengthSupported);
    const tarvelo::GszMaterial &soft = m.materials[1];
    QCOMPARE(soft.name, std::string("Soft & wet"));
    QCOMPARE(soft.cohesion, 20.0);
    QCOMPARE(soft.phi, 0.0);
    QVERIFY(soft.strengthSupported);
    QVERIFY(!m.material(3)->strengthSupported);
    QCOMPARE(m.material(3)->unitWeight, 0.0);
    // An unsupported strength model keeps the cohesion and friction angle that were read; only
    // strengthSupported tells that they do not describe the material fully. Callers have to look
    // at the flag, not at whether the values are zero.
    const tarvelo::GszMaterial &spatial = m.materials[3];
    QCOMPARE(spatial.cohesion, 5.0);
    QCOMPARE(spatial.phi, 30.0);
    QVERIFY(!spatial.strengthSupported);
    QVERIFY(!m.material(5)->strengthSupported);
    QVERIFY(!m.material(6)->strengthSupported);
    QCOMPARE(m.material(6)->unitWeight, 25.0);
    // There are seven materials, yet 7 finds none: the lookup goes by id and not by position, and
    // an unknown id gives a null pointer.
    QCOMPARE(m.material(7), nullptr);

    QCOMPARE(int(m.analyses.size()), 5);
    std::vector<int> ids;
    for (const tarvelo::GszAnalysis &a : m.analyses)
        ids.push_back(a.id);
    // Analyses are expected in this order with each id once, although the model gives analysis 2
    // twice. The indexing below, analyses[1] for id 2 and so on, rests on this check.
    QCOMPARE(ids, ints({1, 2, 3, 4, 5}));

    const tarvelo::GszAnalysis &grid = m.analyses[0];
    QCOMPARE(grid.name, std::string("Grid"));
    QCOMPARE(grid.kind, std::string("SLOPE/W"));
    QCOMPARE(grid.method, std::string("MorgensternPrice"));
    QCOMPARE(grid.slipSurfaceOption, std::string("GridAndRadius"));
    QCOMPARE(grid.slopePwpCondSource, std::string("PiezometricLine"));
    QCOMPARE(grid.lambdaSearchMethod, std::string("Default"));
    QVERIFY(grid.rightToLeft && grid.optimize && grid.hasMinSlipSurfaceDepth);
    QCOMPARE(grid.minSlipSurfaceDepth, 0.5);
    // The extra parentheses around the map keep its commas from being taken as separators of macro
    // arguments.
    QCOMPARE(grid.regionMaterial, (std::map<int, int>{{1, 2}, {2, 4}}));
    QCOMPARE(int(grid.points.size()), 4); // 1, 4, 10 and, from the second slope item, 20
    QCOMPARE(grid.points.at(4).x, 2.0);
    QCOMPARE(grid.points.at(4).y, 3.0);
    QCOMPARE(grid.points.at(20).x, 7.0);
    QCOMPARE(int(grid.piezometricLines.size()), 2);
    // The 0 between 7 and 9 holds its place in the line, so the numbers after it do not move up.
    QCOMPARE(grid.piezometricLines[0].pointNumbers, ints({7, 0, 9}));
    QCOMPARE(grid.piezometricLines[1].id, 3);
    // A line without points stays in the list with an empty vector, so code that walks the lines
    // must cope with no points.
    QVERIFY(grid.piezometricLines[1].pointNumbers.empty());
    QCOMPARE(int(grid.pressureLines.size()), 1);
    QCOMPARE(grid.pressureLines[0].id, 2);
    QCOMPARE(grid.pressureLines[0].pressure, 15.5);
    QCOMPARE(grid.pressureLines[0].pointNumbers, ints({1, 4}));
    QCOMPARE(int(grid.lineLoads.size()), 2);
    QCOMPARE(grid.lineLoads[0].pointId, 4);
    QCOMPARE(grid.lineLoads[0].magnitude, 100.0);
    QCOMPARE(grid.lineLoads[0].direction, 45.0);
    QCOMPARE(grid.lineLoads[1].magnitude, 0.0);
    QCOMPARE(grid.lineLoads[1].direction, 90.0);
    QVERIFY(grid.hasGrid && grid.hasRadius);
    // The five values all differ, so two fields swapped by the reader would show. The order is
    // upper left, lower left, lower right, then the increments in X and Y.
    QCOMPARE(std::vector<int>({grid.gridUL, grid.gridLL, grid.gridLR, grid.gridNumXInc, grid.gridNumYInc}),
             ints({11, 12, 13, 10, 8}));
    // Distinct values again, but four corners this time and in another order: upper left, upper
    // right, lower left, lower right, then the increment count.
    QCOMPARE(std::vector<int>({grid.radiusUL, grid.radiusUR, grid.radiusLL, grid.radiusLR, grid.radiusNumInc}),
             ints({14, 15, 16, 17, 4}));
    QVERIFY(grid.hasLimitLeft && grid.hasLimitRight);
    QCOMPARE(grid.limitXLeft, 2.0);
    QCOMPARE(grid.limitYLeft, 3.0);
    QCOMPARE(grid.limitXRight, 38.0);
    QCOMPARE(grid.limitYRight, 0.0);
    QCOMPARE(grid.axisPointId, 10);
    QCOMPARE(grid.seismicHorizontal, 0.15);
    QCOMPARE(grid.seismicVertical, -0.05);
    QCOMPARE(grid.tensionOption, std::string("Line"));
    QCOMPARE(grid.pctFilledWithWater, 50.0);
    QCOMPARE(grid.crackLine, ints({1, 4}));
    QCOMPARE(grid.materialPiezometricLine, (std::map<int, int>{{1, 2}, {2, 3}}));
    QCOMPARE(int(grid.reinforcements.size()), 2);
    const tarvelo::GszReinforcement &anchor = grid.reinforcements[0];
    QCOMPARE(anchor.type, std::string("Anchor"));
    QCOMPARE(std::vector<int>({anchor.id, anchor.pointNum1, anchor.pointNum2}), ints({1, 1, 4}));
    QCOMPARE(anchor.bondDiameter, 0.1);
    QCOMPARE(anchor.bondSkinFriction, 100.0);
    QCOMPARE(anchor.bondLength, 5.0);
    QCOMPARE(anchor.reinfCapacity, 200.0);
    QCOMPARE(anchor.shearCapacity, 30.0);
    QCOMPARE(anchor.spacing, 1.0);
    QCOMPARE(anchor.interfaceFactor, 0.8);
    QCOMPARE(anchor.loadDistribution, std::string("Concentrated"));
    QVERIFY(anchor.hasFofSDependent && !anchor.fofSDependent); // "True" is not "true"
    QVERIFY(anchor.hasForceOrientation);
    QCOMPARE(anchor.forceOrientation, 15.0);
    QCOMPARE(anchor.shearFofS, 1.5);
    const tarvelo::GszReinforcement &second = grid.reinforcements[1];
    QCOMPARE(second.spacing, 1.0);
    QVERIFY(second.hasFofSDependent && second.fofSDependent);
    // The has flag is what tells a missing orientation from one of 0 degrees.
    QVERIFY(!second.hasForceOrientation);
    QCOMPARE(second.interfaceFactor, 1.0);
    QCOMPARE(second.shearFofS, 1.0);

    const tarvelo::GszAnalysis &block = m.analyses[1];
    QCOMPARE(block.name, std::string("Block")); // the second analysis 2 replaced the first
    QCOMPARE(block.method, std::string());
    QCOMPARE(block.seismicHorizontal, 0.1);
    QVERIFY(!block.blockLeft.present);

    const tarvelo::GszAnalysis &entry = m.analyses[2];
    QVERIFY(entry.hasMinSlipSurfaceDepth);
    QCOMPARE(entry.minSlipSurfaceDepth, 0.1);
    QVERIFY(!entry.optimize && !entry.rightToLeft);
    // The flag stays false although the left corner below is already stored. Code that uses the
    // entry and exit corners must test the flag first, as nonzero coordinates alone do not mean a
    // complete set.
    QVERIFY(!entry.hasEntryExit);
    QCOMPARE(entry.leftSideLeftX, 1.0);
    QCOMPARE(entry.leftSideLeftY, 2.0);
    QCOMPARE(entry.rightSideLeftX, 0.0); // reading stopped at the missing corner
    QCOMPARE(entry.radiusInc, 6);
    QCOMPARE(entry.tensionOption, std::string("Angle"));
    QCOMPARE(entry.pctFilledWithWater, 25.0);
    QVERIFY(entry.regionMaterial.empty());

    const tarvelo::GszAnalysis &fully = m.analyses[3];
    QCOMPARE(fully.fullySpecifiedSurface, ints({3, 5}));
    QVERIFY(fully.blockLeft.present && !fully.blockRight.present);
    QCOMPARE(std::vector<int>({fully.blockLeft.pointUL, fully.blockLeft.pointLL, fully.blockLeft.pointLR,
                               fully.blockLeft.numXInc, fully.blockLeft.numYInc}),
             ints({1, 2, 3, 4, 5}));
    QVERIFY(fully.blockLeft.hasAngle1 && !fully.blockLeft.hasAngle2 && !fully.blockLeft.hasNumAngleDiv);
    QCOMPARE(fully.blockLeft.angle1, 120.0);

    QCOMPARE(m.analyses[4].kind, std::string("SEEP/W"));

    // Order and count are compared as well as wording. The note on Block, which has id 2, is
    // expected last, so the notes do not follow the id order of m.analyses. Numbers in them have
    // six decimals and a point, which the comma-locale test relies on.
    const std::vector<std::string> notes = {
        "material \"Rock\" is Bedrock (impenetrable); slip surfaces are NOT blocked from entering it on import",
        "material \"Spatial\" uses the SpatialMohrCoulomb model, which is not supported; imported as Mohr-Coulomb "
        "with c=5.000000, phi=30.000000, which will NOT reproduce GeoStudio's result",
        "material \"Empty\" has no strength parameters",
        "material \"Hard rock\" uses the Bedrock model, which is not supported; imported as Mohr-Coulomb with "
        "c=0.000000, phi=0.000000, which will NOT reproduce GeoStudio's result",
        "material \"Hard rock\" is Bedrock (impenetrable); slip surfaces are NOT blocked from entering it on import",
        "analysis \"Seep\" is a SEEP/W analysis, not SLOPE/W; skipped",
        "analysis \"Grid\" has <Ponds> (2 item(s)), which this reader does not import",
        "analysis \"Entry\" searches with EntryAndExit, which is not imported; only Grid and Radius, Entry and Exit, "
        "Block and Fully Specified are",
        "analysis \"Entry\" uses tension crack option \"Angle\", which is not supported; the crack is not imported",
        "analysis \"Fully\" lists 3 fully specified slip surfaces; only the first is imported",
        "analysis \"Block\" searches with Block, which is not imported; only Grid and Radius, Entry and Exit, Block "
        "and Fully Specified are",
    };
    QCOMPARE(m.notes, notes);
}

// A private folder in memory where there is one: the mutation loop writes a file per run.
QString fastTemporaryFolder() {
    // QTemporaryDir replaces the trailing XXXXXX with characters that make the name unique, so
    // runs side by side do not share a folder.
    return QDir("/dev/shm").exists() ? "/dev/shm/tarvelo-gsz-XXXXXX" : QDir::tempPath() + "/tarvelo-gsz-XXXXXX";
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order they are declared. A slot ending
// in _data fills the table for the slot of the same name, which then runs once per row.
class TestGszModel : public QObject {
    Q_OBJECT

    QTemporaryDir dir_{fastTemporaryFolder()};
    // Loaded once by initTestCase and only read after that. Tests that need another text build
    // their own string from it.
    std::string fixture_;

    // Tests write into the one folder shared by the whole run, so each uses file names of its own.
    // The folder goes when the test object is destroyed.
    std::string path(const char *name) const { return dir_.filePath(name).toStdString(); }

private Q_SLOTS:
    // A failure here makes Qt Test skip the other tests, so a missing or empty model text is
    // reported once, at its cause, and not as a mismatch in each of them.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        fixture_ = readFile(kFixture);
        QVERIFY(!fixture_.empty());
    }

    void readsTheHandWrittenModel() {
        const tarvelo::GszModel m = tarvelo::gszModelFromXml(tarvelo::gszParseXml(fixture_));
        checkFixtureModel(m);
        // Text alone has no file behind it, so both names stay empty; the next test shows
        // parseGszFile filling them.
        QVERIFY(m.sourcePath.empty() && m.memberName.empty());
    }

    void opensTheModelFromOurArchiveAndPythons() {
        const std::string ours = path("ours.gsz");
        writeFile(ours, tarvelo::gszExportArchive("Slope model.xml", fixture_));
        const tarvelo::GszModel m = tarvelo::parseGszFile(ours);
        checkFixtureModel(m);
        QCOMPARE(m.sourcePath, ours);
        QCOMPARE(m.memberName, std::string("Slope model.xml"));

        for (const char *method : {"deflated", "stored"}) {
            const std::string theirs = path("theirs.gsz");
            bool ok = false;
            QString error;
            // The same text is packed under three names, so the model's content cannot show which
            // member was read; memberName has to. The .bmp member holds XML too, which shows that
            // the choice goes by name and not by content.
            runPython(TARVELO_TEST_DATA "/gsz/zip_pack.py",
                      {QString::fromStdString(theirs), method, "Pictures/other.xml", kFixture, "model.xml", kFixture,
                       "ThumbNail.bmp", kFixture},
                      &ok, &error);
            QVERIFY2(ok, qPrintable(error));
            const tarvelo::GszModel p = tarvelo::parseGszFile(theirs);
            checkFixtureModel(p);
            QCOMPARE(p.memberName, std::string("model.xml"));
        }
    }

    // A %1 in the expected text stands for the path of the archive, which is known only once the
    // temporary folder exists; the test fills it in.
    void modelMemberChoice_data() {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("expected"); // the member read, or the refusal
        // Both the slash and the backslash count as folder separators, which leaves model.xml as
        // the one top-level candidate.
        QTest::newRow("top level among folders")
            << QStringList{"Pictures/a.xml", "model.xml", "dir\\b.xml"} << "model.xml";
        // The extension is matched by case, so MODEL.XML is no candidate and the archive counts as
        // having no model.
        QTest::newRow("upper-case extension") << QStringList{"MODEL.XML", "a.bmp"} << "gsz: no model XML found in %1";
        QTest::newRow("just .xml") << QStringList{".xml"} << "gsz: no model XML found in %1";
        QTest::newRow("two top-level XML") << QStringList{"a.xml", "b.xml"} << "gsz: more than one top-level XML in %1";
        // Here the choice succeeds and the refusal comes from the XML reader, which does not skip
        // the three bytes before the root.
        QTest::newRow("byte-order mark") << QStringList{"bom.xml"} << "gsz: XML has no root element";
    }
    void modelMemberChoice() {
        QFETCH(QStringList, members);
        QFETCH(QString, expected);
        std::vector<ZipMember> zip;
        for (const QString &name : members) {
            // The hexadecimal escape ends at the < because that is no hex digit; a letter from A
            // to F right after \xBF would be swallowed into it.
            const std::string text = name == "bom.xml" ? "\xEF\xBB\xBF<GSIData/>" : "<GSIData Version=\"8.15\"/>";
            // Size and CRC are those of the text, so each member is intact and its name decides
            // the outcome.
            zip.push_back(stored(name.toStdString(), text, tarvelo::crc32Of(text)));
        }
        const std::string file = path("choice.gsz");
        writeFile(file, makeZip(zip));
        QString got;
        try {
            got = QString::fromStdString(tarvelo::parseGszFile(file).memberName);
        } catch (const std::runtime_error &error) {
            got = error.what();
        }
        // QString::arg is called only where there is a %1, since it warns when the text has no
        // place marker.
        QCOMPARE(got, expected.contains("%1") ? expected.arg(QString::fromStdString(file)) : expected);
    }

    void notAnArchiveIsRefusedBeforeAnyMemberIsChosen() {
        const std::string file = path("plain.gsz");
        writeFile(file, fixture_);
        // This line fails if nothing is thrown. The try block below could not notice that, as it
        // would simply run to its end, so it only checks the wording.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tarvelo::parseGszFile(file));
        try {
            tarvelo::parseGszFile(file);
        } catch (const std::runtime_error &error) {
            QCOMPARE(std::string(error.what()),
                     std::string("gsz: the file is damaged or cut short, or is no GeoStudio file: the end of its list "
                                 "of contents is missing (no ZIP end-of-central-directory record)"));
        }
    }

    void versionAndUnits_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected");
        const QString newer = "This file was saved by a GeoStudio newer than 2012 (file version %1). Tarvelo reads "
                              "GeoStudio 2012 (8.x), 2018 (9.x) and 2023 (11.x) files.";
        // The rows that expect this give a bare root without <Geometries>. Getting this refusal
        // and not the newer-version one shows that 9.x and 11.x were sent on to their own reading
        // path.
        const QString converter = "Could not import this GeoStudio %1 file (version %2): the file has no <Geometries>, "
                                  "which this program has not seen in a 2018 / 2023 file and does not guess at.";
        const QString imperial = "This file is in Imperial units (ft, lbf); this program reads SI files only. Save "
                                 "the file in SI units in GeoStudio and import that.";
        QTest::newRow("8.15") << "<GSIData Version=\"8.15\"/>"
                              << "read";
        QTest::newRow("no version") << "<GSIData/>"
                                    << "read";
        QTest::newRow("not a number") << "<GSIData Version=\"abc\"/>"
                                      << "This file is not imported: its Version is \"abc\", not a finite number, so "
                                         "it cannot be told which GeoStudio wrote it.";
        QTest::newRow("a number and more") << "<GSIData Version=\"11.05b\"/>"
                                           << "This file is not imported: its Version is \"11.05b\", not a finite "
                                              "number, so it cannot be told which GeoStudio wrote it.";
        QTest::newRow("9.0 goes to the converter") << "<GSIData Version=\"9.0\"/>" << converter.arg("2018", "9.0");
        QTest::newRow("11.2 goes to the converter") << "<GSIData Version=\"11.2\"/>" << converter.arg("2023", "11.2");
        QTest::newRow("10.1") << "<GSIData Version=\"10.1\"/>" << newer.arg("10.1");
        // The blanks do not stop 12 from being read as a number, but the message quotes the
        // attribute as it was written.
        QTest::newRow("12 as written") << "<GSIData Version=\" 12 \"/>" << newer.arg(" 12 ");
        QTest::newRow("metres and kilonewtons")
            << "<GSIData><Coordinates><EngCoords Units=\"m\" ForceUnits=\"kN\"/></Coordinates></GSIData>"
            << "read";
        QTest::newRow("feet and pounds")
            << "<GSIData Version=\"8.15\"><Coordinates><EngCoords Units=\"ft\" ForceUnits=\"lbf\"/></Coordinates>"
               "</GSIData>"
            << imperial;
        // No ForceUnits is given: feet alone are enough for the Imperial refusal, and units count
        // as child elements just as they do as attributes.
        QTest::newRow("units as child elements")
            << "<GSIData><Coordinates><EngCoords><Units>ft</Units></EngCoords></Coordinates></GSIData>" << imperial;
        QTest::newRow("millimetres")
            << "<GSIData><Coordinates><EngCoords Units=\"mm\" ForceUnits=\"kN\"/></Coordinates></GSIData>"
            << "This file is in mm and kN; Tarvelo reads GeoStudio files in m and kN.";
    }
    void versionAndUnits() {
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(modelOrRefusal(xml.toStdString())), expected);
    }

    void otherRootIsReadWithANote() {
        const tarvelo::GszModel m =
            tarvelo::gszModelFromXml(tarvelo::gszParseXml("<Model><Materials><Material><Name>A</Name>"
                                                          "<SlopeModel>Bedrock</SlopeModel></Material></Materials>"
                                                          "</Model>"));
        // One note is for the root and one for the Bedrock material, so the material was read
        // under the foreign root. Only the first is compared word for word.
        QCOMPARE(int(m.notes.size()), 2);
        QCOMPARE(m.notes[0], std::string("the XML root is <Model>, not <GSIData>; reading it anyway"));
        QCOMPARE(int(m.materials.size()), 1);
    }

    // A number is the whole text or none; the sign, point and exponent are the only extras.
    void numbers_data() {
        // isNumber and number describe gszNumber, isWhole and whole describe gszWholeNumber. Where
        // a flag is false its value is a filler 0 that is not compared.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("isWhole");
        QTest::addColumn<int>("whole");
        QTest::newRow("decimal") << "2.5" << true << 2.5 << false << 0;
        QTest::newRow("white space around") << " 2.5\n" << true << 2.5 << false << 0;
        QTest::newRow("plus sign") << "+3" << true << 3.0 << true << 3;
        // The value is -45, yet it is not a whole number: the written form decides, and a point or
        // exponent rules it out.
        QTest::newRow("exponent") << "-4.5e1" << true << -45.0 << false << 0;
        QTest::newRow("small exponent") << "1e-3" << true << 0.001 << false << 0;
        QTest::newRow("capital exponent with sign") << "1.5E+02" << true << 150.0 << false << 0;
        QTest::newRow("leading point") << ".5" << true << 0.5 << false << 0;
        QTest::newRow("leading zeros") << "007" << true << 7.0 << true << 7;
        // Written as a difference because 2147483648 does not fit an int, and -2147483648 would be
        // that literal with a minus applied to it.
        QTest::newRow("smallest int") << "-2147483648" << true << -2147483648.0 << true << int(-2147483647 - 1);
        // One past the largest int: still a good double, but the whole-number reader gives nothing
        // rather than wrapping round.
        QTest::newRow("int overflow") << "2147483648" << true << 2147483648.0 << false << 0;
        QTest::newRow("trailing unit") << "2.5 m" << false << 0.0 << false << 0;
        QTest::newRow("trailing letters") << "12abc" << false << 0.0 << false << 0;
        QTest::newRow("decimal comma") << "1,5" << false << 0.0 << false << 0;
        // The C library's strtod would read this as 1.5 times 2, that is 3; here hexadecimal is
        // refused, as are the NaN and infinity spellings below.
        QTest::newRow("hexadecimal") << "0x1.8p1" << false << 0.0 << false << 0;
        QTest::newRow("0x without digits") << "0x" << false << 0.0 << false << 0;
        QTest::newRow("empty") << "" << false << 0.0 << false << 0;
        QTest::newRow("spaces only") << " \t " << false << 0.0 << false << 0;
        QTest::newRow("word") << "abc" << false << 0.0 << false << 0;
        QTest::newRow("two signs") << "+-1" << false << 0.0 << false << 0;
        QTest::newRow("sign only") << "-" << false << 0.0 << false << 0;
        QTest::newRow("space after the sign") << "- 1" << false << 0.0 << false << 0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0 << false << 0;
        // Beyond the range of a double, which ends near 1.8e308. It is refused and does not become
        // infinity.
        QTest::newRow("too large") << "1e999" << false << 0.0 << false << 0;
        QTest::newRow("not a number") << "NaN" << false << 0.0 << false << 0;
        QTest::newRow("infinity") << "-inf" << false << 0.0 << false << 0;
        QTest::newRow("infinity spelt out") << "Infinity" << false << 0.0 << false << 0;
        QTest::newRow("two numbers") << "1 2" << false << 0.0 << false << 0;
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, number);
        QFETCH(bool, isWhole);
        QFETCH(int, whole);
        const std::string t = text.toStdString();
        QCOMPARE(tarvelo::gszNumber(t).has_value(), isNumber);
        // The value is taken only after has_value, since dereferencing an empty optional is
        // undefined.
        if (isNumber)
            QCOMPARE(*tarvelo::gszNumber(t), number);
        QCOMPARE(tarvelo::gszWholeNumber(t).has_value(), isWhole);
        if (isWhole)
            QCOMPARE(*tarvelo::gszWholeNumber(t), whole);
    }

    // The desktop may give the process a comma-decimal LC_NUMERIC; nothing read or written changes.
    void numbersAndNotesInACommaLocale() {
        // The locale belongs to the whole process, so it must be put back for later tests. The
        // destructor does so even when a failed check or QSKIP returns early. The name is copied
        // into a string because a later setlocale call may overwrite the buffer it returned.
        struct RestoreLocale {
            std::string previous = std::setlocale(LC_ALL, nullptr);
            ~RestoreLocale() { std::setlocale(LC_ALL, previous.c_str()); }
        } restore;
        const char *comma = nullptr;
        // Systems list the same locale under either spelling. setlocale returns null and changes
        // nothing when a name is unknown.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_ALL, name)) {
                comma = name;
                break;
            }
        if (!comma)
            QSKIP("no comma-decimal locale is installed");
        QCOMPARE(tarvelo::gszNumber("2.5"), std::optional<double>(2.5));
        // The locale itself would read this as two and a half; it is still refused.
        QCOMPARE(tarvelo::gszNumber("2,5"), std::optional<double>());
        // The notes are checked here too, so numbers written into them must also keep their
        // decimal point.
        checkFixtureModel(tarvelo::gszModelFromXml(tarvelo::gszParseXml(fixture_)));
    }

    // Seeded mutations of whole files (our archive and a deflated one of Python's): each opens or
    // is refused with a sentence.
    void mutatedFilesEndInAModelOrASentence() {
        // The cut drops the closing tag of the root, so it is added again. The shorter text gives
        // the mutations a smaller target with less behind it.
        const std::string small = fixture_.substr(0, fixture_.find("<SlopeItems>")) + "</GSIData>";
        std::vector<std::string> corpus;
        {
            // Our writer's thumbnail would make every run read 150 KB: a stored-block member alone.
            std::string stream(1, '\x01');
            // A stored DEFLATE block is the byte 1 for a final, uncompressed block, the length in
            // 16 bits, its complement, then the plain bytes. A length of 1000 (0x03E8) has the
            // complement 0xFC17. The length field limits the model text to 65535 bytes.
            put16(stream, std::uint32_t(fixture_.size()));
            put16(stream, std::uint32_t(fixture_.size()) ^ 0xFFFF);
            stream += fixture_;
            // Method 8 marks the member as deflated, while the CRC is that of the unpacked text.
            // The packed size is the larger of the two, by the five bytes of block header.
            corpus.push_back(makeZip({ZipMember{"m.xml", stream, 8, tarvelo::crc32Of(fixture_),
                                                std::uint32_t(stream.size()), std::uint32_t(fixture_.size()), -1}}));
            corpus.push_back(makeZip({stored("s.xml", small, tarvelo::crc32Of(small))}));
        }
        {
            const std::string theirs = path("python.gsz");
            bool ok = false;
            QString error;
            runPython(TARVELO_TEST_DATA "/gsz/zip_pack.py",
                      {QString::fromStdString(theirs), "deflated", "model.xml", kFixture}, &ok, &error);
            QVERIFY2(ok, qPrintable(error));
            corpus.push_back(readFile(theirs));
        }
        const std::string file = path("mutated.gsz");
        test_support::InputWatchdog watchdog;
        // The fixed seed repeats the same draws on each run. One generator serves both the choice
        // of file and its mutation, so reaching file number i again means replaying the ones
        // before it.
        std::mt19937 rng(2012);
        int read = 0, refused = 0;
        for (int i = 0; i < 20000; ++i) {
            writeFile(file, mutate(corpus[rng() % corpus.size()], rng));
            // The object needs its name: it lives to the end of the loop body and so spans the
            // parse, where an unnamed temporary would be gone at once. Its text carries the number
            // of the file.
            const auto timed = watchdog.input("file " + std::to_string(i));
            try {
                tarvelo::parseGszFile(file);
                ++read;
            } catch (const std::runtime_error &error) {
                const std::string message = error.what();
                // The length is tested before back(), which must not be called on an empty string.
                // Any exception other than std::runtime_error is not caught here and fails the
                // test.
                QVERIFY2(isGszRefusal(message) || (message.size() > 20 && message.back() == '.'), error.what());
                ++refused;
            }
        }
        // Both outcomes must occur: a loop that refused or read everything would have exercised
        // only one side of the reader.
        QVERIFY(read > 0 && refused > 0);
    }
};

// This main creates no QCoreApplication, so tests here cannot count on one. The .moc file is
// included after it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_APPLESS_MAIN(TestGszModel)
#include "tst_gszmodel.moc"
