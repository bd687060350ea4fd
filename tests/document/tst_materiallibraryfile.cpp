// The material library file: written whole, read back with new ids, loaded all or nothing as one
// undo step, older .sslib files read, and the faults of a file reported in the status sentence.
#include "document/MaterialLibraryFile.h"
#include "document/ProjectDocument.h"
#include "tests/support/file_size_limit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

using tarvelo::Material;
using tarvelo::ProjectDocument;

namespace {

// Builds a document whose undo history starts at the given materials. They go straight into the
// records without a step, and the baseline is taken after the case is started, so the first
// recorded step goes back to exactly this state and the modified flag starts out false. The
// document uses the caller's stack, so each test declares the stack before the document, and the
// document is destroyed first.
std::unique_ptr<ProjectDocument> documentWith(const std::vector<Material> &materials, QUndoStack *stack) {
    auto document = std::make_unique<ProjectDocument>();
    document->setUndoStack(stack);
    document->edit().materials = materials;
    document->startSingleCase(QStringLiteral("Case 1"));
    document->takeSnapshotBaseline();
    document->markUnmodified();
    return document;
}

// A short write counts as a failure, not just a failed open. The file is closed when the QFile
// goes out of scope, so the bytes are on disk for the loader when this returns.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// not mistaken for an empty one in a comparison.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A blank soil value is held as NaN, which is not equal to itself. With == alone, two materials
// with the same blank would count as different.
bool sameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Everything of a material but its id.
bool sameButId(const Material &a, const Material &b) {
    // The numbers are compared exactly, without a tolerance, so a value that lost digits on its
    // way through the file would show.
    return a.name == b.name && sameValue(a.unitWeight, b.unitWeight) && sameValue(a.c, b.c) &&
           sameValue(a.phi, b.phi) && a.poreWater == b.poreWater && a.colour == b.colour;
}

std::vector<Material> library() {
    const double blank = std::nan("");
    // Between them the two entries cover a name outside ASCII, a blank cohesion, a blank unit
    // weight, both pore water settings, a colour in mixed case and no colour at all.
    return {{1, QString::fromUtf8("Sand \xc3\xbc"), 19, blank, 33, false, QStringLiteral("#1F77b4")},
            {2, QStringLiteral("Clay"), blank, 5.5, 20, true, QString()}};
}

} // namespace

// Each slot builds its own temporary folder, stack and document where it needs them, so no test
// depends on what another left behind.
class TestMaterialLibraryFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedLibraryLoadsBackUnderNewIdsAsOneStep();
    void emptyLibraryWritesAnEmptyListAndAddsNothing();
    void entriesReadWithTheirDefaults();
    void oldLibraryIsRead();
    // Qt Test pairs a slot with the one of the same name ending in _data: it fills the table
    // first, then runs the test once for each row.
    void faultyFileAddsNothing_data();
    void faultyFileAddsNothing();
    void unreadableFileIsReported();
    void failedSaveKeepsTheOldFile();
    void fullDeviceKeepsTheOldFile();
    void savePathTakesTheLibraryExtension_data();
    void savePathTakesTheLibraryExtension();
};

void TestMaterialLibraryFile::savedLibraryLoadsBackUnderNewIdsAsOneStep() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("soils.tvlib"));
    QVERIFY(writeFile(path, QByteArray(4000, 'x'))); // an older, longer file is replaced whole
    const tarvelo::LibraryFileStatus saved = tarvelo::saveMaterialLibrary(library(), path);
    QVERIFY(saved.ok);
    QCOMPARE(saved.message, QStringLiteral("Material library saved to ") + path);
    // The file holds the serialiser's text byte for byte. It is read back without text mode, so a
    // changed line end would show up here.
    QCOMPARE(readFile(path), QByteArray::fromStdString(tarvelo::materialLibraryToJsonString(library())));
    // The keys of an entry are written in alphabetical order, which puts "c" first. The blank
    // cohesion is written as null and the colour keeps its mixed case.
    QVERIFY(
        readFile(path).startsWith("{\n  \"materials\": [\n    {\n      \"c\": null,\n      \"color\": \"#1F77b4\""));
    QVERIFY(readFile(path).endsWith("]\n}"));

    // Into a library whose largest id is 7, twice: each load takes ids after the largest.
    QUndoStack stack;
    // The ids have a gap on purpose. The next id must be 8, neither 3, which fills the gap, nor 4,
    // which follows from the count.
    const auto document = documentWith({{1, QStringLiteral("A"), 18, 1, 2, true, {}},
                                        {2, QStringLiteral("B"), 18, 1, 2, true, {}},
                                        {7, QStringLiteral("C"), 18, 1, 2, true, {}}},
                                       &stack);
    // The spy is attached after the document is set up, so it counts only the signals of the
    // loads.
    QSignalSpy materialsChanged(document.get(), &ProjectDocument::materialsChanged);
    for (int load = 0; load < 2; ++load) {
        const tarvelo::LibraryFileStatus loaded = tarvelo::loadMaterialLibrary(*document, path);
        QVERIFY(loaded.ok);
        QCOMPARE(loaded.message, QStringLiteral("Added 2 material(s) from ") + path);
    }
    const std::vector<Material> &materials = document->state().materials;
    QCOMPARE(materials.size(), std::size_t(7));
    // The first load adds 8 and 9, the second 10 and 11. The file's own ids 1 and 2 would clash
    // with those already there.
    const std::vector<int> expectedIds{1, 2, 7, 8, 9, 10, 11};
    for (std::size_t k = 0; k < materials.size(); ++k)
        QCOMPARE(materials[k].id, expectedIds[k]);
    // Positions 3 to 6 hold the file's two materials twice over: (k - 3) % 2 gives 0, 1, 0, 1.
    for (std::size_t k = 3; k < 7; ++k)
        QVERIFY2(sameButId(materials[k], library()[(k - 3) % 2]), qPrintable(materials[k].name));
    // One signal and one step for each load, not for each material: four materials arrive, but
    // both counts are 2.
    QCOMPARE(materialsChanged.count(), 2);
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.undoText(), QStringLiteral("Load Material Library"));
    QVERIFY(document->isModified());
    stack.undo();
    // A single undo takes back the whole second load, both of its materials, and leaves the first
    // load in place: 7 - 2 = 5.
    QCOMPARE(document->state().materials.size(), std::size_t(5));
}

void TestMaterialLibraryFile::emptyLibraryWritesAnEmptyListAndAddsNothing() {
    QCOMPARE(tarvelo::materialLibraryToJsonString({}), std::string("{\n  \"materials\": []\n}"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("empty.tvlib"));
    QVERIFY(tarvelo::saveMaterialLibrary({}, path).ok);
    QUndoStack stack;
    const auto document = documentWith(library(), &stack);
    // Loading an empty list succeeds and reports a count of 0; it is not treated as a fault.
    const tarvelo::LibraryFileStatus loaded = tarvelo::loadMaterialLibrary(*document, path);
    QVERIFY(loaded.ok);
    QCOMPARE(loaded.message, QStringLiteral("Added 0 material(s) from ") + path);
    QCOMPARE(document->state().materials.size(), std::size_t(2));
    // Nothing changed, so no step is recorded and the user gets no undo entry without effect.
    QCOMPARE(stack.count(), 0);
    QVERIFY(!document->isModified());
}

void TestMaterialLibraryFile::entriesReadWithTheirDefaults() {
    // An object of entries is read in key order; the file's ids and invalid colours are not kept.
    const std::vector<Material> read = tarvelo::materialsFromLibraryJsonString(R"({"materials": {
        "b": {"id": 40, "unit_weight": 20, "c": null, "phi_deg": 0, "color": "#1g77b4"},
        "a": {"id": 40, "name": "", "unit_weight": 17.5, "c": 3, "phi_deg": 28, "pore_water_acts": false,
              "color": "#abcdef"}}})",
                                                                               {{-4, QString(), 1, 1, 1, true, {}}});
    QCOMPARE(read.size(), std::size_t(2));
    // This is entry "a", though the text lists it second. Its name is given as empty and stays
    // empty; the default name is only for an entry without one.
    QVERIFY(sameButId(read[0], {0, QString(), 17.5, 3, 28, false, QStringLiteral("#abcdef")}));
    // Entry "b" has neither a name nor a pore water setting, so it gets "Material" and true. Its
    // null cohesion becomes NaN, and its colour is dropped because "g" is no hexadecimal digit.
    QVERIFY(sameButId(read[1], {0, QStringLiteral("Material"), 20, std::nan(""), 0, true, QString()}));
    // The largest existing id is -4, yet numbering starts at 1 and not at -3: new ids are never
    // below 1 here.
    QCOMPARE(read[0].id, 1); // the existing ids are all below 1
    QCOMPARE(read[1].id, 2);
    // A null list reads as an empty library, whereas a missing "materials" key is an error, as the
    // "no materials" row of the faulty files shows.
    QVERIFY(tarvelo::materialsFromLibraryJsonString(R"({"materials": null})", {}).empty());
}

void TestMaterialLibraryFile::oldLibraryIsRead() {
    // Written on another platform: line ends of two characters, members in their own order.
    const QString path = QStringLiteral(TARVELO_TEST_DATA "/document/older.sslib");
    QUndoStack stack;
    // The document starts without materials, so the ids checked below start at 1.
    const auto document = documentWith({}, &stack);
    const tarvelo::LibraryFileStatus loaded = tarvelo::loadMaterialLibrary(*document, path);
    QVERIFY2(loaded.ok, qPrintable(loaded.message));
    const std::vector<Material> &materials = document->state().materials;
    QCOMPARE(materials.size(), std::size_t(2));
    QCOMPARE(materials[0].id, 1);
    QVERIFY(sameButId(materials[0], {0, QStringLiteral("Fill"), 19.5, 2, 31, true, QStringLiteral("#00AA11")}));
    QCOMPARE(materials[1].id, 2);
    QVERIFY(sameButId(materials[1], {0, QStringLiteral("Soft clay"), 16, 12, 0, false, QString()}));
}

void TestMaterialLibraryFile::faultyFileAddsNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    // A valid entry stands before the bad one in every text built by row. It shows that entries
    // read before the fault are not added either, and it makes the bad one "Material 2", counted
    // from 1.
    const QByteArray good = R"({"name": "Good", "unit_weight": 18, "c": 1, "phi_deg": 30})";
    const auto row = [&good](const char *name, const QByteArray &bad, const char *reason) {
        QTest::newRow(name) << (QByteArray(R"({"materials": [)") + good + ", " + bad + "]}")
                            << QString::fromLatin1(reason);
    };
    QTest::newRow("not JSON") << QByteArray("{\"materials\": [") << QStringLiteral("parse_error");
    // An empty file is a parse error, not a library without materials.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("parse_error");
    QTest::newRow("nothing but zero bytes")
        << QByteArray(2048, '\0') << QStringLiteral("The material library is damaged: it holds nothing but zero bytes");
    // The text before the zeros is 23 bytes long, so the first zero is byte 24, counted from 1.
    QTest::newRow("a zero tail") << QByteArray(R"({"materials": [{"c": 1,)") + QByteArray(100, '\0')
                                 << QStringLiteral("The material library is damaged: its last 100 bytes, from byte 24 "
                                                   "on, are zero bytes where its text should be");
    // The key is misspelt without its "s". The expected reason is the JSON library's own message
    // for a missing key.
    QTest::newRow("no materials") << QByteArray(R"({"material": []})") << QStringLiteral("key 'materials' not found");
    QTest::newRow("not an object") << QByteArray("[1]") << QStringLiteral("type_error");
    row("entry not an object", "\"Clay\"", "Material 2 of the library is not a JSON object.");
    row("no c", R"({"unit_weight": 18, "phi_deg": 30})",
        "Material 2 of the library has no valid cohesion (\"c\" is missing).");
    row("no unit weight", R"({"c": 1, "phi_deg": 30})",
        "Material 2 of the library has no valid unit weight (\"unit_weight\" is missing).");
    row("no phi", R"({"unit_weight": 18, "c": 1})",
        "Material 2 of the library has no valid friction angle (\"phi_deg\" is missing).");
    // A soil value is a number or a blank (null): never a text, a switch or a list read as one.
    row("phi as text", R"({"unit_weight": 18, "c": 1, "phi_deg": "30"})",
        "Material 2 of the library has no valid friction angle (\"phi_deg\": \"30\").");
    row("c as a flag", R"({"unit_weight": 18, "c": true, "phi_deg": 30})",
        "Material 2 of the library has no valid cohesion (\"c\": true).");
    row("unit weight as a list", R"({"unit_weight": [18], "c": 1, "phi_deg": 30})",
        "Material 2 of the library has no valid unit weight (\"unit_weight\": [18]).");
    // This row writes out the whole text because the bad entry is the only one. The message gives
    // a JSON path, which counts from 0, so the first entry is materials[0] here.
    QTest::newRow("a number too large for a double")
        << QByteArray(R"({"materials": [{"unit_weight": 18, "c": 1e400, "phi_deg": 30}]})")
        << QStringLiteral("The library holds a number too large to read: materials[0].c is 1e400, beyond the largest "
                          "number a double holds (about 1.8e308).");
    // For a name or pore water setting of the wrong type, only the JSON library's error kind is
    // checked, not a sentence that names the material.
    row("name a number", R"({"name": 5, "unit_weight": 18, "c": 1, "phi_deg": 30})", "type_error");
    row("pore water as text", R"({"unit_weight": 18, "c": 1, "phi_deg": 30, "pore_water_acts": "no"})", "type_error");
}

void TestMaterialLibraryFile::faultyFileAddsNothing() {
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bad.tvlib"));
    QVERIFY(writeFile(path, text));
    QUndoStack stack;
    const auto document = documentWith(library(), &stack);
    // The whole document is kept as text, so the comparison after the load catches a change in any
    // part it writes, not just in the materials.
    const std::string before = document->documentToJsonString(true);
    const tarvelo::LibraryFileStatus loaded = tarvelo::loadMaterialLibrary(*document, path);
    QVERIFY(!loaded.ok);
    QVERIFY2(loaded.message.startsWith(QStringLiteral("Could not parse ") + path + QStringLiteral(": ")),
             qPrintable(loaded.message));
    // Only a part of the message is matched, since the JSON library adds its own wording around
    // names such as parse_error.
    QVERIFY2(loaded.message.contains(reason), qPrintable(loaded.message));
    QCOMPARE(document->documentToJsonString(true), before);
    QCOMPARE(stack.count(), 0);
}

void TestMaterialLibraryFile::unreadableFileIsReported() {
    QTemporaryDir folder;
    QUndoStack stack;
    const auto document = documentWith(library(), &stack);
    const QString missing = folder.filePath(QStringLiteral("missing.tvlib"));
    const tarvelo::LibraryFileStatus notThere = tarvelo::loadMaterialLibrary(*document, missing);
    QVERIFY(!notThere.ok);
    // For a file that is not there the message ends with the path; the file that is too large gets
    // a colon and a reason after it.
    QCOMPARE(notThere.message, QStringLiteral("Could not open ") + missing);

    // A file past the size limit is refused before it is parsed, even when it would parse.
    const QString large = folder.filePath(QStringLiteral("large.tvlib"));
    QByteArray text = "{\"materials\": []}";
    // JSON allows blanks after the value, so the text stays valid and only its size can be the
    // reason for the refusal. It is 17 bytes over the limit, the length of the text before the
    // blanks.
    text.append(QByteArray(tarvelo::kMaxLibraryFileBytes, ' '));
    QVERIFY(writeFile(large, text));
    const tarvelo::LibraryFileStatus tooLarge = tarvelo::loadMaterialLibrary(*document, large);
    QVERIFY(!tooLarge.ok);
    QVERIFY2(tooLarge.message.startsWith(QStringLiteral("Could not open ") + large + QStringLiteral(": ")),
             qPrintable(tooLarge.message));
    QVERIFY(tooLarge.message.contains(QStringLiteral("16 MB")));
    QCOMPARE(document->state().materials.size(), std::size_t(2));
    QCOMPARE(stack.count(), 0);
}

void TestMaterialLibraryFile::failedSaveKeepsTheOldFile() {
    QTemporaryDir folder;
    // A file where the folder should be: nothing can be created below it.
    const QString notAFolder = folder.filePath(QStringLiteral("plain"));
    QVERIFY(writeFile(notAFolder, "old"));
    const QString inside = notAFolder + QStringLiteral("/soils.tvlib");
    const tarvelo::LibraryFileStatus below = tarvelo::saveMaterialLibrary(library(), inside);
    QVERIFY(!below.ok);
    // The reason is the system's own text for ENOTDIR, in the local encoding, so the expected
    // message is built from strerror and not spelt out.
    QCOMPARE(below.message,
             QStringLiteral("Could not write to %1: %2").arg(inside, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
    QCOMPARE(readFile(notAFolder), QByteArray("old"));

    // A folder where the file should be is left as it is.
    const QString folderTarget = folder.filePath(QStringLiteral("soils.tvlib"));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("soils.tvlib")));
    QVERIFY(!tarvelo::saveMaterialLibrary(library(), folderTarget).ok);
    QVERIFY(QFileInfo(folderTarget).isDir());
    // QDir::Files leaves out folders, so soils.tvlib is not listed. Any other name here would be a
    // file that the failed save left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
}

void TestMaterialLibraryFile::fullDeviceKeepsTheOldFile() {
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    // A device that fills up halfway through the file: the old library stays whole, and the
    // message names the reason.
    const QString kept = folder.filePath(QStringLiteral("kept.tvlib"));
    QVERIFY(tarvelo::saveMaterialLibrary(library(), kept).ok);
    const QByteArray old = readFile(kept);
    std::vector<Material> more = library();
    // The new library is longer than the old one, so a limit of half the old size is sure to stop
    // the save partway.
    more.push_back({3, QStringLiteral("Gravel"), 20, 0, 38, true, {}});
    // Declared outside the block so that the status can be checked once the limit object is gone.
    tarvelo::LibraryFileStatus full;
    {
        // The block covers the save alone: the limit object ends with it, before the checks read
        // the files back.
        const test_support::FileSizeLimit limit(rlim_t(old.size() / 2));
        full = tarvelo::saveMaterialLibrary(more, kept);
    }
    QVERIFY(!full.ok);
    QCOMPARE(full.message,
             QStringLiteral("Could not write to %1: %2").arg(kept, test_support::FileSizeLimit::reason()));
    QCOMPARE(readFile(kept), old);
    // Hidden files are listed too, so a temporary file with a leading dot would be found if the
    // failed save left one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.tvlib")});
#else
    // On other platforms the test is reported as skipped, not as passed.
    QSKIP("The file size limit that stands for a full device is a POSIX one.");
#endif
}

void TestMaterialLibraryFile::savePathTakesTheLibraryExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("none") << "/a/soils"
                          << "/a/soils.tvlib";
    QTest::newRow("library") << "/a/soils.tvlib"
                             << "/a/soils.tvlib";
    // The extension is matched without regard to case, and the user's spelling is kept.
    QTest::newRow("library in capitals") << "/a/soils.TVLib"
                                         << "/a/soils.TVLib";
    // The older extension is replaced, not followed by the new one.
    QTest::newRow("older library") << "/a/soils.sslib"
                                   << "/a/soils.tvlib";
    QTest::newRow("older library in capitals") << "/a/soils.SSLIB"
                                               << "/a/soils.tvlib";
    // An extension that is not a library's counts as part of the name: the new one is added after
    // it, so nothing the user typed is lost.
    QTest::newRow("another extension") << "/a/soils.json"
                                       << "/a/soils.json.tvlib";
    // Only the last extension counts. The .sslib in the middle is left alone, and .tvlib goes
    // after .txt.
    QTest::newRow("extension inside the name") << "/a/soils.sslib.txt"
                                               << "/a/soils.sslib.txt.tvlib";
}

void TestMaterialLibraryFile::savePathTakesTheLibraryExtension() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(tarvelo::libraryPathForSaving(chosen), written);
}

// The tests need an event loop application but no window, so they run without a display.
QTEST_GUILESS_MAIN(TestMaterialLibraryFile)
#include "tst_materiallibraryfile.moc"
