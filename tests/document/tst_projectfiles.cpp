// Project files without a window: saved and opened again byte for byte, the stored results the
// file carries, a save that fails leaving the old file as it was, the size cap, and the names.
#include "DocumentSamples.h"

#include "document/DocumentJson.h"
#include "document/DocumentSnapshot.h"
#include "document/FileNames.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"
#include "document/ProjectSnapshotCommand.h"
#include "document/SavedResults.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <nlohmann/json.hpp>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <memory>

using json = nlohmann::json;
using tarvelo::ProjectDocument;

// Builds a small two-case document, saves it into a temporary folder and checks the bytes on disk,
// the document's own record of path, saved key and modified flag, and what a second document makes
// of the same file. Data goes out through writeProjectToPath and comes back through
// projectTextFromFile and loadDocumentFromJsonString. An edit becomes a recorded undo step in a
// fixed order: change edit(), call notifyChanged, then pushSnapshotIfChanged. The folder is shared
// by the whole run, so tests keep apart by file name. Some tests call the file and name functions
// directly, without a document.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::u16string)

namespace {

// Opened without the Text flag, so line ends arrive as they are on disk. A file that cannot be
// opened gives an empty string, just as an empty file does.
std::string contentsOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// WriteOnly cuts an existing file to nothing first. QVERIFY and QCOMPARE return from this helper
// alone, which is why it returns void; after a failure here the calling test runs on, with the
// failure recorded.
void writeBytes(const QString &path, const std::string &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// A document as a new window starts it: one case, recorded as saved.
std::unique_ptr<ProjectDocument> freshDocument(QUndoStack *stack) {
    auto document = std::make_unique<ProjectDocument>();
    document->setUndoStack(stack);
    document->startSingleCase(QStringLiteral("Case 1"));
    document->takeSnapshotBaseline();
    document->markUnmodified();
    return document;
}

// Two cases with inputs of their own: the first keeps a material and an annotation, the second,
// open, another annotation; both hold a result.
void buildTwoCases(ProjectDocument &document) {
    document.edit() = samples::sampleState();
    document.notifyChanged(ProjectDocument::Section | ProjectDocument::Materials | ProjectDocument::Annotations);
    document.pushSnapshotIfChanged(QStringLiteral("Build"));
    std::vector<tarvelo::AnalysisCase> cases = document.cases();
    // A copy of the first case, so both start from the sample inputs. The second later gets one
    // annotation in place of the sample's two, which tells the cases apart after a reload.
    tarvelo::AnalysisCase second = cases[0];
    second.name = QStringLiteral("Rapid drawdown");
    cases[0].criticalFs = 1.25;
    cases[0].criticalFsMethod = QStringLiteral("Bishop");
    cases[0].resultRows = {samples::resultRow(cases[0].name, QStringLiteral("Bishop"), 1.25)};
    cases.push_back(second);
    document.setCases(cases, 0);
    // The stamp is made while the first case is still open. After applyCaseState(1) and the edit
    // below, runInputsNow() would be called with the other case open.
    QVERIFY(document.stampCaseResult(0, document.runInputsNow()));
    document.applyCaseState(1);
    document.edit().textAnnotations = {{0, 0, QString::fromUtf8("Drawdown \xe2\x96\xbd")}};
    document.notifyChanged(ProjectDocument::Annotations);
    document.pushSnapshotIfChanged(QStringLiteral("Edit Text"));
}

} // namespace

// Qt Test runs initTestCase first and then the private slots in the order declared. A slot ending
// in _data fills the table for the slot of the same name, which then runs once a row on the same
// object and so in the same folder.
class TestProjectFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void saveOpenSaveGivesTheSameBytes();
    void resultsGoIntoTheFileOnlyWhenAsked();
    void resultsComeBackFromTheFileMarked();
    void resultsComeBackOnlyFromThisBuild_data();
    void resultsComeBackOnlyFromThisBuild();
    void savedKeyHoldsNoCopyOfTheProject();
    void modifiedFlagThroughEditsUndoRedoAndSaves_data();
    void modifiedFlagThroughEditsUndoRedoAndSaves();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void readOnlyFolderRefusesTheSave();
    void largeFilesAreNotRead();
    void unreadableFileIsNamed();
    void namesOfSavedProjects_data();
    void namesOfSavedProjects();
    void utf8ToUtf16_data();
    void utf8ToUtf16();
    void nonAsciiPathIsKept();

private:
    // Removed with its contents when the test object goes. The rows of one test write over each
    // other's files here; separate tests use names of their own.
    QTemporaryDir folder_;
};

void TestProjectFiles::initTestCase() {
    QVERIFY(folder_.isValid());
}

// Two saves with a load between them must agree byte for byte. That also covers content the other
// checks do not look at, the order of members and the way numbers are written.
void TestProjectFiles::saveOpenSaveGivesTheSameBytes() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    buildTwoCases(*document);
    QVERIFY(document->isModified());
    const QString first = folder_.filePath(QStringLiteral("first.tvlp"));
    tarvelo::writeProjectToPath(*document, first, false);
    QCOMPARE(document->projectPath(), first);
    QVERIFY(!document->isModified());
    const std::string written = contentsOf(first);
    // The file is one line of JSON. A line end inside an annotation's text is written as an
    // escape, so it does not count here.
    QVERIFY(written.find('\n') == std::string::npos);
    QCOMPARE(written.substr(0, 1), std::string("{"));

    QUndoStack otherStack;
    const auto reopened = freshDocument(&otherStack);
    reopened->loadDocumentFromJsonString(tarvelo::projectTextFromFile(first, false));
    QCOMPARE(reopened->cases().size(), std::size_t(2));
    QCOMPARE(reopened->openCaseIndex(), 1);
    const QString second = folder_.filePath(QStringLiteral("second.tvlp"));
    tarvelo::writeProjectToPath(*reopened, second, false);
    QCOMPARE(contentsOf(second), written);

    // Each case comes back with its own inputs.
    QCOMPARE(reopened->state().textAnnotations.size(), std::size_t(1));
    reopened->captureCurrentCaseState();
    reopened->applyCaseState(0);
    QCOMPARE(reopened->state().textAnnotations.size(), std::size_t(2));
    QCOMPARE(reopened->state().materials.size(), std::size_t(2));
}

void TestProjectFiles::resultsGoIntoTheFileOnlyWhenAsked() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    buildTwoCases(*document);
    const QString path = folder_.filePath(QStringLiteral("results.tvlp"));
    tarvelo::writeProjectToPath(*document, path, false);
    const std::string without = contentsOf(path);
    json stored = json::parse(without);
    // Results that are left out keep the members for the figure and its method, as null and an
    // empty text, while the inputs print goes altogether.
    QVERIFY(stored.at("cases")[0].at("critical_fs").is_null());
    QCOMPARE(stored.at("cases")[0].at("critical_fs_method"), json(""));
    QVERIFY(!stored.at("cases")[0].contains("inputs_print"));
    QVERIFY(document->cases()[0].criticalFs); // the results on screen stay

    tarvelo::writeProjectToPath(*document, path, true);
    stored = json::parse(contentsOf(path));
    QCOMPARE(stored.at("cases")[0].at("critical_fs"), json(1.25));
    // The mark belongs to a case that was loaded with its results; savedResultsFromFile sets it on
    // reading, so it has no place on disk.
    QVERIFY(!stored.at("cases")[0].contains("from_file"));
    // Both files are the same project.
    QCOMPARE(tarvelo::savedContentKey(without), tarvelo::savedContentKey(contentsOf(path)));
}

void TestProjectFiles::resultsComeBackFromTheFileMarked() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    buildTwoCases(*document);
    QVERIFY(document->cases()[0].criticalFs);
    const QString path = folder_.filePath(QStringLiteral("kept-results.tvlp"));
    tarvelo::writeProjectToPath(*document, path, true);
    // One file holding results is read twice: the second argument of projectTextFromFile alone
    // decides whether they reach the document.
    for (const bool keep : {true, false}) {
        QUndoStack otherStack;
        const auto reopened = freshDocument(&otherStack);
        reopened->loadDocumentFromJsonString(tarvelo::projectTextFromFile(path, keep));
        const tarvelo::AnalysisCase &first = reopened->cases()[0];
        QCOMPARE(first.criticalFs.has_value(), keep);
        QCOMPARE(first.fromFile, keep);
        if (keep) {
            QCOMPARE(*first.criticalFs, 1.25);
            QCOMPARE(first.computedBuild, QString::fromLatin1(tarvelo::kBuildId));
            QCOMPARE(first.resultRows.size(), std::size_t(1));
        }
    }
}

// Each row starts from the same acceptable case and replaces one member, so a refusal can be laid
// to one cause. The value is JSON text, which lets a row put in a string, a number or null.
void TestProjectFiles::resultsComeBackOnlyFromThisBuild_data() {
    QTest::addColumn<bool>("keep");
    QTest::addColumn<std::string>("member"); // replaced in the stored case
    QTest::addColumn<std::string>("value");
    QTest::addColumn<bool>("kept");
    // The name is replaced by the name it has already, which leaves the case as it was: the row
    // that must be kept.
    QTest::newRow("kept") << true << std::string("name") << std::string("\"A\"") << true;
    QTest::newRow("preference off") << false << std::string("name") << std::string("\"A\"") << false;
    QTest::newRow("another build") << true << std::string("computed_build") << std::string("\"057430A\"") << false;
    QTest::newRow("build not a text") << true << std::string("computed_build") << std::string("7") << false;
    QTest::newRow("no print") << true << std::string("inputs_print") << std::string("\"\"") << false;
    QTest::newRow("null F.S.") << true << std::string("critical_fs") << std::string("null") << false;
}

void TestProjectFiles::resultsComeBackOnlyFromThisBuild() {
    QFETCH(bool, keep);
    QFETCH(std::string, member);
    QFETCH(std::string, value);
    QFETCH(bool, kept);
    json entry = {{"name", "A"},
                  {"critical_fs", 1.5},
                  {"critical_fs_method", "Bishop"},
                  {"inputs_print", "abc"},
                  {"computed_build", tarvelo::kBuildId},
                  {"warnings", {"w"}}};
    entry[member] = json::parse(value);
    json document = {{"cases", {entry, "not a case"}}};
    tarvelo::savedResultsFromFile(document, keep, tarvelo::kBuildId);
    const json &back = document.at("cases")[0];
    // Refused results leave critical_fs in place as null but take warnings out, so one is tested
    // for null and the other for absence.
    QCOMPARE(back.at("critical_fs").is_null(), !kept);
    QCOMPARE(back.contains("warnings"), kept);
    QCOMPARE(back.value("from_file", false), kept);
    QCOMPARE(document.at("cases")[1], json("not a case"));

    // Documents without a list of cases are left alone.
    json plain = {{"cases", {{"x", 1}}}};
    // With a number where the list belongs there is nothing to work on: neither direction may
    // throw or change the document.
    plain["cases"] = 5;
    const json before = plain;
    tarvelo::savedResultsFromFile(plain, true, tarvelo::kBuildId);
    tarvelo::savedResultsForFile(plain, false);
    QCOMPARE(plain, before);
}

void TestProjectFiles::modifiedFlagThroughEditsUndoRedoAndSaves_data() {
    // One letter a step: e an edit to a value not used before, b an edit back to the value last saved, u an undo,
    // r a redo, s a save; then whether the project counts as modified after each step.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("modified");
    QTest::newRow("edit, save, undo, redo") << QStringLiteral("esur") << QStringLiteral("1010");
    // There is no save among these steps. The test saves before the first one, so the second undo
    // lands on saved content and the fourth digit is 0.
    QTest::newRow("undo back to the saved state and redo") << QStringLiteral("eeuurr") << QStringLiteral("111011");
    // Counting the starting value as 0, the document goes through 1, 2, 1, a save at 1, then 2, 1,
    // 2. The flag is down at the save and again on the return to 1.
    QTest::newRow("save after an undo") << QStringLiteral("eeusrur") << QStringLiteral("1110101");
    QTest::newRow("save twice") << QStringLiteral("esseu") << QStringLiteral("10010");
    // The second step reaches the saved content by a new edit, so the flag falls without an undo.
    // The undo then goes back to the edited value and raises it.
    QTest::newRow("an edit back to the saved value") << QStringLiteral("ebu") << QStringLiteral("101");
    // Saved at 2, the undos go to 1, to 0 and then past the last step of buildTwoCases. The redos
    // pass the same places, and the flag falls at the third.
    QTest::newRow("save, then undo past it and redo to it") << QStringLiteral("eesuuurrr") << QStringLiteral("110111110");
    // The saved value 1 was on the redo branch that the new edit discards, so the last undo
    // arrives at 0, where the content still differs from the file.
    QTest::newRow("a new edit after an undo drops the redo") << QStringLiteral("esueu") << QStringLiteral("10111");
}

// The modified flag after each step of a sequence of edits, undos, redos and saves to a file: a state counts as saved
// when its content is that of the last save, whichever step reached it.
void TestProjectFiles::modifiedFlagThroughEditsUndoRedoAndSaves() {
    QFETCH(QString, steps);
    QFETCH(QString, modified);
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    buildTwoCases(*document);
    const QString path = folder_.filePath(QStringLiteral("flag.tvlp"));
    tarvelo::writeProjectToPath(*document, path, true);
    QVERIFY(!document->isModified());
    const auto cohesion = [&document] { return document->state().regions.front().c; };
    double saved = cohesion();
    // Grows by one at each e and does not go back on an undo, so an edit cannot meet an earlier
    // value by chance. In esueu the second e gives the starting value + 2.
    double next = saved;
    const auto setCohesion = [&document](double c) {
        document->edit().regions.front().c = c;
        document->notifyChanged(ProjectDocument::Section);
        document->pushSnapshotIfChanged(QStringLiteral("Edit"));
    };
    for (int k = 0; k < steps.size(); ++k) {
        switch (steps[k].toLatin1()) {
        case 'e':
            setCohesion(next += 1.0);
            break;
        case 'b':
            setCohesion(saved);
            break;
        case 'u':
            stack.undo();
            break;
        case 'r':
            stack.redo();
            break;
        case 's':
            tarvelo::writeProjectToPath(*document, path, true);
            // Read from the document and not from next: after an undo, as in eeusrur, the value
            // saved is one below next.
            saved = cohesion();
            break;
        }
        QVERIFY2(document->isModified() == (modified[k] == QLatin1Char('1')),
                 qPrintable(QStringLiteral("after step %1 (%2)").arg(k + 1).arg(steps[k])));
    }
}

void TestProjectFiles::failedSaveLeavesTheOldFile_data() {
    QTest::addColumn<int>("added");
    // A small project fits the buffer of Qt's files whole; its failed write showed only when the
    // file was already being put in place.
    QTest::newRow("small project") << 20;
    // Too long for such a buffer, so the failure comes while the text is still going out and not
    // at the end.
    QTest::newRow("large project") << 200000;
}

// The saved key is about as long as the file. A save of the last recorded state keeps no key of its own: it is the
// one the document wrote last, and the saved state keeps it only once an edit writes the next key; the edits' states
// keep prints. A save that matches no recorded state keeps a digest. The modified flag reads both as it read the key
// itself.
void TestProjectFiles::savedKeyHoldsNoCopyOfTheProject() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    buildTwoCases(*document);
    tarvelo::writeProjectToPath(*document, folder_.filePath(QStringLiteral("held.tvlp")), false);
    QVERIFY(!document->isModified());
    // Held across the edits so that the same state can be asked twice: it keeps no key now and
    // does once a later edit has been recorded.
    const auto saved = document->savedKeyAsHeld().state;
    QVERIFY(saved);
    QVERIFY(document->savedKeyAsHeld().key.empty());
    QVERIFY(!saved->keepsKey());
    const auto annotate = [&document](const QString &text) {
        document->edit().textAnnotations.push_back({1, 1, text});
        document->notifyChanged(ProjectDocument::Annotations);
        document->pushSnapshotIfChanged(QStringLiteral("Edit Text"));
    };
    annotate(QStringLiteral("x"));
    QVERIFY(document->isModified());
    annotate(QStringLiteral("y"));
    QVERIFY(document->isModified());
    QVERIFY(saved->keepsKey());
    const int steps = stack.count();
    // The last two steps are the two annotations. The cast gives null for another kind of command,
    // so the pointer is tested first.
    for (int k = steps - 2; k < steps; ++k) {
        const auto *step = dynamic_cast<const tarvelo::ProjectSnapshotCommand *>(stack.command(k));
        QVERIFY(step && !step->after()->keepsKey());
    }
    // One undo takes away y but leaves x, which is still a change; the second reaches the saved
    // state, and the flag falls.
    stack.undo();
    QVERIFY(document->isModified());
    stack.undo();
    QVERIFY(!document->isModified());
    QCOMPARE(document->savedKey(), document->lastSnapshotKey());

    // No state recorded before the save.
    QUndoStack otherStack;
    // Built without freshDocument because that takes a baseline; with none, the save finds no
    // recorded state to lean on.
    ProjectDocument unrecorded;
    unrecorded.setUndoStack(&otherStack);
    unrecorded.edit() = samples::sampleState();
    unrecorded.startSingleCase(QStringLiteral("Case 1"));
    const QString path = folder_.filePath(QStringLiteral("digest.tvlp"));
    tarvelo::writeProjectToPath(unrecorded, path, false);
    QCOMPARE(unrecorded.savedKey().size(), std::size_t(32));
    QVERIFY(unrecorded.savedKeyAsHeld().digested);
    QCOMPARE(unrecorded.savedKey(), tarvelo::savedKeyDigest(tarvelo::savedContentKey(contentsOf(path))));
    // The baseline recorded now has the content that was saved, so refreshModified has to match it
    // against a digest instead of a full key.
    unrecorded.takeSnapshotBaseline();
    unrecorded.refreshModified();
    QVERIFY(!unrecorded.isModified());
    unrecorded.edit().textAnnotations.push_back({1, 1, QStringLiteral("x")});
    unrecorded.notifyChanged(ProjectDocument::Annotations);
    unrecorded.pushSnapshotIfChanged(QStringLiteral("Edit Text"));
    QVERIFY(unrecorded.isModified());
    otherStack.undo();
    QVERIFY(!unrecorded.isModified());
}

void TestProjectFiles::failedSaveLeavesTheOldFile() {
#ifdef Q_OS_UNIX
    QFETCH(int, added);
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    buildTwoCases(*document);
    const QString path = folder_.filePath(QStringLiteral("kept.tvlp"));
    tarvelo::writeProjectToPath(*document, path, false);
    // What the failed saves below must leave alone: the bytes on disk and the key the document is
    // compared with.
    const std::string old = contentsOf(path);
    const std::string savedKey = document->savedKey();

    document->edit().textAnnotations.push_back({1, 1, QString(added, QLatin1Char('x'))});
    document->notifyChanged(ProjectDocument::Annotations);
    document->pushSnapshotIfChanged(QStringLiteral("Edit Text"));
    QVERIFY(document->isModified());
    // The device fills up halfway through the file.
    const rlim_t room = rlim_t(old.size() / 2);
    QString failure;
    {
        // The limit holds for this block, so it is gone before the checks read files or report.
        // The message is carried out in failure for the same reason.
        const test_support::FileSizeLimit limit(room);
        try {
            tarvelo::writeProjectToPath(*document, folder_.filePath(QStringLiteral("elsewhere.tvlp")), false);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    QCOMPARE(failure,
             QStringLiteral("could not write file: %1 (%2)")
                 .arg(folder_.filePath(QStringLiteral("elsewhere.tvlp")), test_support::FileSizeLimit::reason()));
    QCOMPARE(contentsOf(path), old);
    QVERIFY(QDir(folder_.path()).entryList({QStringLiteral("elsewhere*")}, QDir::Files | QDir::Hidden).isEmpty());
    // A failed save to a new name must not move the document there: path, saved key and flag still
    // belong to the last good save.
    QCOMPARE(document->projectPath(), path);
    QCOMPARE(document->savedKey(), savedKey);
    QVERIFY(document->isModified());
    QVERIFY(document->documentFilePath().isEmpty());
    // Nothing is left beside the file.
    QCOMPARE(QDir(folder_.path()).entryList({QStringLiteral("kept.tvlp*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.tvlp")});

    // Written over the old file itself, it stays whole too, and the reason says so.
    failure.clear();
    {
        const test_support::FileSizeLimit limit(room);
        try {
            tarvelo::writeProjectToPath(*document, path, false);
        } catch (const tarvelo::ProjectFileError &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    QCOMPARE(failure, QStringLiteral("could not write file: %1 (%2); the file that was there is unchanged")
                          .arg(path, test_support::FileSizeLimit::reason()));
    QCOMPARE(contentsOf(path), old);
    QCOMPARE(document->savedKey(), savedKey);
    QVERIFY(document->isModified());
    // The pattern begins with the full file name, so kept-results.tvlp from another test is not
    // caught by it.
    QCOMPARE(QDir(folder_.path()).entryList({QStringLiteral("kept.tvlp*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.tvlp")});
#else
    QSKIP("The file size limit that stands for a full device is a POSIX one.");
#endif
}

void TestProjectFiles::readOnlyFolderRefusesTheSave() {
#ifdef Q_OS_UNIX
    const QString readOnly = folder_.filePath(QStringLiteral("read-only"));
    QVERIFY(QDir().mkpath(readOnly));
    const QString path = readOnly + QStringLiteral("/project.tvlp");
    writeBytes(path, "old");
    // The folder loses its write permission while the file keeps its own. The refusal expected
    // below therefore shows that a save needs to create something in the folder and does not write
    // straight into the old file.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // User id 0 passes over permission bits, so the save would succeed and there would be no
    // refusal to check.
    const bool superuser = ::geteuid() == 0;
    QString failure;
    if (!superuser) {
        try {
            tarvelo::writeWholeFile(path, "new");
        } catch (const tarvelo::ProjectFileError &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    // Given back before anything can leave the function, or the temporary folder could not be
    // removed at the end. The skip waits until after this line for the same reason.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (superuser)
        QSKIP("The superuser writes into read-only folders.");
    QCOMPARE(failure, QStringLiteral("could not open file for writing: %1 (Permission denied)").arg(path));
    QCOMPARE(contentsOf(path), std::string("old"));
#else
    QSKIP("Folder permissions are POSIX ones here.");
#endif
}

void TestProjectFiles::largeFilesAreNotRead() {
    const QString path = folder_.filePath(QStringLiteral("large.tvlp"));
    writeBytes(path, std::string(2000, ' '));
    // The cap is inclusive: 2000 bytes pass under a cap of 2000 and are refused under 1999.
    QCOMPARE(tarvelo::readWholeFile(path, 2000).size(), std::size_t(2000));
    try {
        tarvelo::readWholeFile(path, 1999);
        QFAIL("read");
    } catch (const tarvelo::ProjectFileError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("so it was not read")), error.what());
    }
#ifdef Q_OS_UNIX
    // A device has no size to trust: its bytes are counted.
    QVERIFY_THROWS_EXCEPTION(tarvelo::ProjectFileError, tarvelo::readWholeFile(QStringLiteral("/dev/zero"), 1 << 20));
#endif
}

void TestProjectFiles::unreadableFileIsNamed() {
    const QString path = folder_.filePath(QStringLiteral("missing.tvlp"));
    try {
        // Must run before the loop below, which creates a file of this very name.
        tarvelo::projectTextFromFile(path, false);
        QFAIL("read");
    } catch (const tarvelo::ProjectFileError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("could not open file for reading: ") + path);
    }
    // A text that is no JSON, or nests too deep, is handed on as read for the reader to refuse.
    for (const std::string &text : {std::string("{\"cases\": ["), std::string(5000, '[') + std::string(5000, ']')}) {
        writeBytes(path, text);
        // Even with results asked for, a text that cannot be parsed comes back unchanged and
        // without an exception.
        QCOMPARE(tarvelo::projectTextFromFile(path, true), text);
    }
}

void TestProjectFiles::namesOfSavedProjects_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "/p/slope"
                                  << "/p/slope.tvlp";
    QTest::newRow("the extension in capitals") << "/p/slope.TVLP"
                                               << "/p/slope.TVLP";
    // The old extension is replaced. A foreign one, as in the next row, stays and gets the
    // project's own behind it, so the result differs from the file chosen.
    QTest::newRow("an old project name") << "/p/slope.ssproj"
                                         << "/p/slope.tvlp";
    QTest::newRow("another extension") << "/p/slope.json"
                                       << "/p/slope.json.tvlp";
}

void TestProjectFiles::namesOfSavedProjects() {
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(tarvelo::projectSavePath(chosen), saved);
    QVERIFY(tarvelo::hasExtension(QStringLiteral("/p/OLD.SSPROJ"), tarvelo::kOldProjectExtension));
    // With no project path, the folder given second and a fixed name are used. Once there is a
    // path, that folder plays no part and the result follows the rule for saving.
    QCOMPARE(tarvelo::suggestedProjectPath(QString(), QStringLiteral("/work")), QStringLiteral("/work/untitled.tvlp"));
    QCOMPARE(tarvelo::suggestedProjectPath(QStringLiteral("/p/a.json"), QStringLiteral("/work")),
             QStringLiteral("/p/a.json.tvlp"));
    QCOMPARE(tarvelo::suggestedProjectPath(QStringLiteral("/p/a.tvlp"), QStringLiteral("/work")),
             QStringLiteral("/p/a.tvlp"));
}

void TestProjectFiles::utf8ToUtf16_data() {
    QTest::addColumn<std::string>("utf8");
    QTest::addColumn<std::u16string>("utf16");
    QTest::newRow("ASCII") << std::string("a.tvlp") << std::u16string(u"a.tvlp");
    // c3 a9 carries the bits 00011 and 101001, together e9; e2 96 bd gives 25bd in the same way.
    QTest::newRow("two and three bytes") << std::string("\xc3\xa9\xe2\x96\xbd") << std::u16string(u"\u00e9\u25bd");
    QTest::newRow("a pair for four bytes") << std::string("\xf0\x9f\x98\x80") << std::u16string(u"\U0001F600");
    // The two bytes of the unfinished sequence give one replacement character, not two.
    QTest::newRow("ends inside a sequence") << std::string("a\xe2\x96") << std::u16string(u"a\uFFFD");
    // 41 does not continue e2, so e2 alone is replaced and 41 is read again as a character of its
    // own, A.
    QTest::newRow("a wrong continuation goes on") << std::string("\xe2\x41z") << std::u16string(u"\uFFFDAz");
    QTest::newRow("a stray continuation byte") << std::string("\x80x") << std::u16string(u"\uFFFDx");
    // The three bytes decode to d800, half of a pair, and are replaced together by one character;
    // q shows where reading goes on.
    QTest::newRow("a surrogate") << std::string("\xed\xa0\x80q") << std::u16string(u"\uFFFDq");
    QTest::newRow("beyond the last code point") << std::string("\xf4\x90\x80\x80q") << std::u16string(u"\uFFFDq");
    // c0 adds no bits of value and af adds 2f, so the result is the slash.
    QTest::newRow("an over-long form is taken") << std::string("\xc0\xaf") << std::u16string(u"/");
}

void TestProjectFiles::utf8ToUtf16() {
    QFETCH(std::string, utf8);
    QFETCH(std::u16string, utf16);
    QCOMPARE(tarvelo::utf8ToUtf16(utf8), utf16);
}

void TestProjectFiles::nonAsciiPathIsKept() {
    QUndoStack stack;
    const auto document = freshDocument(&stack);
    const QString path = folder_.filePath(QString::fromUtf8("\xc3\xa9tude \xe6\x96\x9c\xe9\x9d\xa2.tvlp"));
    tarvelo::writeProjectToPath(*document, path, false);
    QVERIFY(QFile::exists(path));
    QCOMPARE(document->projectPath(), path);
    QCOMPARE(tarvelo::projectTextFromFile(path, false), contentsOf(path));
}

// Supplies main and runs the slots. The include below is needed because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_MAIN(TestProjectFiles)
#include "tst_projectfiles.moc"
