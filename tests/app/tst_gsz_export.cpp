// File > Export > GeoStudio 2012 in the window: the names the dialog proposes and the file written,
// the status line and the export-notes window, the refusals and a failed write, the case that was
// open put back with its results and undo history, English dates, and a project of three cases
// exported and read back by the importer.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"
#include "app/ProjectImports.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "gsz/GszExport.h"
#include "gsz/GszExportCommand.h"
#include "gsz/GszExportNotesDialog.h"
#include "gsz/GszImporter.h"
#include "gsz/GszProject.h"
#include "results/CasesPanel.h"
#include "results/ResultsTable.h"
#include "tests/support/file_size_limit.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUndoStack>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Two layers over x 0..20: the clay below (points 10, 20, 30, 40), the sand above (40, 30, 50,
// 60), the ground from (0, 10) down to (20, 7).
json caseState() {
    // Every key a project file holds, as a new project writes them.
    json state = json::parse(tarvelo::ProjectDocument().projectToJsonString());
    // The ids have gaps and the file order is the geometry's only numbering by position, so a
    // renumbering shows: the round trip expects region 2, here 40, 30, 50, 60, to come back as 4,
    // 3, 5, 6. The regions share the edge from 40 to 30, and repeat the strengths of the material
    // they name.
    state["geometry"] = json::parse(R"({
        "points": [{"id": 10, "x": 0, "y": 0}, {"id": 20, "x": 20, "y": 0}, {"id": 30, "x": 20, "y": 5},
                   {"id": 40, "x": 0, "y": 5}, {"id": 50, "x": 20, "y": 7}, {"id": 60, "x": 0, "y": 10}],
        "regions": [
          {"id": 1, "point_ids": [10, 20, 30, 40], "material_id": 1, "unit_weight": 19, "c": 10, "phi_deg": 25,
           "pore_pressure_acts": true},
          {"id": 2, "point_ids": [40, 30, 50, 60], "material_id": 3, "unit_weight": 18, "c": 0, "phi_deg": 32,
           "pore_pressure_acts": false}]
      })");
    state["materials"] = json::parse(R"([
        {"id": 1, "name": "Clay", "unit_weight": 19, "c": 10, "phi_deg": 25, "pore_water_acts": true},
        {"id": 3, "name": "Sand", "unit_weight": 18, "c": 0, "phi_deg": 32, "pore_water_acts": false}])");
    return state;
}

// A case the writer refuses: ru has no GeoStudio 2012 form here.
json ruState() {
    json state = caseState();
    // Mode and value go together: mode 2 makes the 0.3 count. The rest stays the valid base case,
    // so a refusal can come from ru alone.
    state["pore_pressure"]["mode"] = 2;
    state["pore_pressure"]["ru"] = 0.3;
    return state;
}

// Water with a dry sand, a live load, an anchor, a pile and a sheet, a seismic load and slip limits.
json layersState() {
    json state = caseState();
    state["pore_pressure"]["mode"] = 1;
    // The water enters at y = 8 on the left, above the clay's top at y = 5, so it passes through
    // the sand. That makes the sand's pore flag matter: it has to stay false through export and
    // import although the line crosses that layer.
    state["water_table_points"] = json::parse(R"([{"x":0,"y":8},{"x":12,"y":6.5},{"x":20,"y":6}])");
    state["live_loads"] = json::parse(R"([{"x_start":1,"x_end":19,"q":15}])");
    state["seismic"] = {{"kh", 0.15}, {"kv", 0}};
    state["ui_prefs"]["slip_limits_enabled"] = true;
    state["ui_prefs"]["slip_limit_left"] = 2;
    state["ui_prefs"]["slip_limit_right"] = 18;
    // The order matters, as the round trip reads the forms back by index: 0 the bonded anchor, 1
    // the pile, 2 the strip. The pile's head is on the ground line, which falls 3 over 20: at x =
    // 10 it is 10 - 0.15 * 10 = 8.5.
    state["reinforcements"] = json::parse(R"([
      {"x1": 20, "y1": 7, "x2": 12, "y2": 4, "capacity_mode": "bond", "bond_stress": 100, "bond_diameter": 0.15,
       "tendon_capacity": 250, "bond_length": 4},
      {"x1": 10, "y1": 8.5, "x2": 10, "y2": 1, "type": "pile", "capacity_mode": "pile_shear",
       "pile_shear_capacity": 80, "pile_spacing": 2},
      {"x1": 20, "y1": 6, "x2": 8, "y2": 6, "capacity_mode": "bond_strip", "bond_stress": 20, "tendon_capacity": 30}
    ])");
    return state;
}

json entryExitState() {
    json state = caseState();
    // Method 1 selects the entry-exit search; the base case keeps method 0, which the round trip
    // checks for the other case.
    state["search"]["method"] = 1;
    // The patch replaces just the keys named here and keeps the other search settings of a new
    // project. Each range is x, y, x, y with both ends on the ground line y = 10 - 0.15x: x = 1
    // gives 9.85, 6 gives 9.1, 14 gives 7.9 and 19 gives 7.15.
    state["search"].merge_patch({{"entry_exit",
                                  {{"left", {1, 9.85, 6, 9.1}},
                                   {"right", {14, 7.9, 19, 7.15}},
                                   {"left_inc", 6},
                                   {"right_inc", 3},
                                   {"radius_inc", 5}}}});
    return state;
}

// A project document of named cases, the first one open.
json documentOf(const std::vector<std::pair<std::string, json>> &cases) {
    // The top level of a project file is the state of the open case, so it starts as a copy of the
    // first state and has to agree with the current_case of 0 set below. The list must not be
    // empty, because front() needs an element.
    json document = cases.front().second;
    document["cases"] = json::array();
    for (const auto &[name, state] : cases)
        document["cases"].push_back({{"name", name}, {"state", state}, {"checked", true}});
    document["current_case"] = 0;
    return document;
}

// The length is passed explicitly because the text may be a binary archive with zero bytes in it.
// A failed open is recorded as a test failure but returns from this helper alone, so the calling
// test runs on. The file is flushed and closed when it goes out of scope.
void writeText(const QString &path, const std::string &text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

// A file that cannot be opened reads as empty, so a comparison with known contents fails instead
// of stopping here.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counting visible windows leaves out one that is closed but still waits for its deferred
// deletion. The order of top-level widgets is not defined, so callers take windows[0] only after
// checking that there is exactly one.
QList<tarvelo::GszExportNotesDialog *> notesWindows() {
    QList<tarvelo::GszExportNotesDialog *> windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<tarvelo::GszExportNotesDialog *>(top); window && window->isVisible())
            windows << window;
    }
    return windows;
}

} // namespace

// The tests reach the export in two ways: through the menu action, with a stub in place of the
// file dialog, where boxes, status line and notes window matter; and through exportGszFile
// directly, where the returned result and error text matter. The notes dialog is also tested
// alone, opened without an export.
class TestGszExportWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // The test runner calls this function in place of the base class's own, so the base set-up
        // has to be called by hand, and first, before anything here uses the window.
        WindowTestCase::init();
        boxes_.clear();
        // Every message box is answered as soon as it shows, and its text kept.
        connect(&boxCloser_, &QTimer::timeout, this, [this] {
            // A modal box runs its own event loop inside the call that opened it, so the test is
            // stuck on that line until the box closes; the timer still fires in that inner loop.
            // Only message boxes are answered: another kind of modal dialog would stay open.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes_ << box->text();
                // Accepting closes the box without pressing one of its buttons. The question about
                // replacing a file takes that as a no, which the test of the second export relies
                // on.
                box->accept();
            }
        });
        // The timer repeats every 5 ms, so several boxes in one test are answered one after the
        // other.
        boxCloser_.start(5);
    }
    void cleanup() {
        boxCloser_.stop();
        // The timer lives as long as the test object and init() connects to it anew for each test.
        // Without the disconnect the handlers would pile up, one more per test.
        boxCloser_.disconnect();
        // Notes windows stay open after an export, so they are deleted here; otherwise the next
        // test's count of windows would start above zero.
        for (tarvelo::GszExportNotesDialog *window : notesWindows())
            delete window;
        WindowTestCase::cleanup();
    }
    void fileNames_data();
    void fileNames();
    void writesAndReportsAndPutsTheCaseBack();
    void everyCaseRefused();
    void failedWriteTouchesNothing();
    void notesWindow();
    void englishDates();
    void roundTripThroughTheImporter();
    void importedCasesComeBackTheSame();

private:
    QTimer boxCloser_;
    // Texts of the boxes answered since init(), in the order they showed. Tests compare the whole
    // list, or check that it is empty, so an unexpected box fails them too.
    QStringList boxes_;
    // Opens a project of these cases from a file of that name in dir.
    void openProject(const QTemporaryDir &dir, const QString &name,
                     const std::vector<std::pair<std::string, json>> &cases) {
        const QString path = dir.filePath(name);
        writeText(path, documentOf(cases).dump());
        QString error;
        // On failure the test is marked failed, but only this helper returns; the caller goes on
        // with whatever project the window holds then.
        QVERIFY2(window_->projectFiles()->openProjectFile(path, &error), qPrintable(error));
    }
};

// Each row gives the project's file name (empty for an untitled project), the name the user
// answers with, the name the dialog should propose, the file that should appear and the model
// document inside its archive.
void TestGszExportWindow::fileNames_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("member");
    // Without a project name the proposal falls back to slope.gsz, and an answer without a suffix
    // gets .gsz added: result becomes result.gsz.
    QTest::newRow("untitled") << QString() << "result"
                              << "slope.gsz"
                              << "result.gsz"
                              << "result.xml";
    QTest::newRow("named project") << "dam.tvlp"
                                   << "dam.gsz"
                                   << "dam.gsz"
                                   << "dam.gsz"
                                   << "dam.xml";
    // The suffix is recognised whatever its case, so RESULT.GSZ is kept as typed and does not
    // become RESULT.GSZ.gsz. The member takes the base name with a lower-case .xml.
    QTest::newRow("suffix in capitals") << "dam.tvlp"
                                        << "RESULT.GSZ"
                                        << "dam.gsz"
                                        << "RESULT.GSZ"
                                        << "RESULT.xml";
    // The blank stays as it is in both the file name and the member name.
    QTest::newRow("blank in the name") << QString() << "site A.gsz"
                                       << "slope.gsz"
                                       << "site A.gsz"
                                       << "site A.xml";
}

void TestGszExportWindow::fileNames() {
    QFETCH(QString, project);
    QFETCH(QString, answer);
    QFETCH(QString, proposed);
    QFETCH(QString, written);
    QFETCH(QString, member);
    QTemporaryDir dir;
    // An untitled project still needs a section to export, so it is opened from p.tvlp like the
    // others and its path is cleared afterwards.
    openProject(dir, project.isEmpty() ? QStringLiteral("p.tvlp") : project, {{"Case 1", caseState()}});
    if (project.isEmpty())
        window_->document()->setProjectPath(QString());

    QString suggested;
    QString title;
    // The stub takes the place of the file dialog: it records the title and the suggested path and
    // returns the user's answer as a full path. It holds references to locals of this function, so
    // it may be called only while the function runs.
    window_->parts().gszExport->setFileChooser([&](QWidget *, const QString &t, const QString &s, const QString &) {
        title = t;
        suggested = s;
        return dir.filePath(answer);
    });
    // Triggering the action runs the whole export before it returns, so the checks can follow at
    // once without waiting.
    window_->findChild<QAction *>(QStringLiteral("exportGszAction"))->trigger();
    QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.join('\n')));
    QCOMPARE(title, QStringLiteral("Export GeoStudio 2012"));
    QCOMPARE(QFileInfo(suggested).fileName(), proposed);
    QVERIFY2(QFileInfo::exists(dir.filePath(written)), qPrintable(dir.filePath(written)));
    // Exactly one archive in the folder: neither a second spelling of the name nor one with a
    // doubled suffix was written beside the expected file.
    QCOMPARE(QDir(dir.path()).entryList({"*.gsz", "*.GSZ"}, QDir::Files).size(), 1);

    // The model member is named after the file.
    const tarvelo::GszModel model = tarvelo::parseGszFile(dir.filePath(written).toStdString());
    QCOMPARE(model.analyses.size(), std::size_t(1));
    // A zip archive keeps its member names uncompressed, so the name can be found by searching the
    // raw bytes.
    const QByteArray archive = readAll(dir.filePath(written));
    QVERIFY(archive.contains(member.toUtf8()));
}

void TestGszExportWindow::writesAndReportsAndPutsTheCaseBack() {
    QTemporaryDir dir;
    openProject(dir, "dam.tvlp", {{"Layers", layersState()}, {"Entry-exit", entryExitState()}, {"ru", ruState()}});
    tarvelo::ProjectDocument &document = *window_->document();

    // The second case open, with a result on the canvas and in the table, and an undo step.
    window_->parts().casesPanel->caseList()->setCurrentRow(1);
    // Selecting the row in the list is what opens the case; the check makes sure the rest of the
    // test works on case 1.
    QCOMPARE(document.openCaseIndex(), 1);
    auto *results = window_->findChild<tarvelo::ResultsTable *>(QStringLiteral("resultsTableRows"));
    QVERIFY(results);
    // The result is made by hand and no analysis runs. The value 1.25 goes into the table, the
    // case record and, through the cases panel, the canvas, so each can be checked separately
    // after the export.
    slope_stability::MethodResult spencer;
    spencer.name = "Spencer";
    spencer.fs = 1.25;
    results->populateResultsTable({{slope_stability::Method::spencer, spencer}}, QStringLiteral("Entry-exit"), false,
                                  nullptr);
    document.editCases()[1].criticalFs = 1.25;
    document.editCases()[1].criticalFsMethod = QStringLiteral("Spencer");
    QVERIFY(document.stampCaseResult(1, std::string()));
    window_->parts().casesPanel->showCaseResults(1, false);
    // Cloning supplies both the undo step and a fourth case. Row 1 is selected again afterwards,
    // so that the case with the result is open whichever row the cloning left selected.
    window_->parts().casesPanel->onCloneCase();
    window_->parts().casesPanel->caseList()->setCurrentRow(1);
    // Layers, Entry-exit, its copy and ru: the writer refuses ru.
    QCOMPARE(document.cases().size(), std::size_t(4));
    // These values are taken after all the set-up and just before the export. The export loads
    // other cases on the way, so each of them would differ if the open case were not put back.
    const int undoCount = window_->undoStack()->count();
    const int undoIndex = window_->undoStack()->index();
    const bool modified = document.isModified();
    const std::string openState = document.projectToJsonString();
    window_->statusLine()->setText(QStringLiteral("before"));

    // The answer has no suffix on purpose. This chooser stays in place for the second trigger
    // further down, where f again leads to f.gsz, which exists by then.
    window_->parts().gszExport->setFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return dir.filePath("f"); });
    window_->findChild<QAction *>(QStringLiteral("exportGszAction"))->trigger();
    QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.join('\n')));

    QVERIFY(QFileInfo::exists(dir.filePath("f.gsz")));
    // The clone counts as a case of its own: four in the project, one refused, three written. The
    // name shown is that of the file on disk, with the added suffix.
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Exported 3 of 4 case(s) to f.gsz as SLOPE/W analyses (Morgenstern-Price)."));
    QVERIFY(window_->statusLine()->styleSheet().contains("#060"));

    // The window ends as it began: the same case open, its result shown, no undo step.
    QCOMPARE(document.openCaseIndex(), 1);
    // Comparing the whole serialised project catches a change in any field it holds, not just in
    // those the test knows about.
    QCOMPARE(document.projectToJsonString(), openState);
    QCOMPARE(window_->parts().casesPanel->caseList()->currentRow(), 1);
    QVERIFY(window_->canvas()->resultsShown().criticalFsShown);
    QCOMPARE(window_->canvas()->resultsShown().criticalFs, 1.25);
    auto *table = window_->findChild<QTableWidget *>(QStringLiteral("resultsTable"));
    // A table can keep its rows and merely hide them, so the row has to be both present and
    // visible.
    QVERIFY(table && table->rowCount() > 0 && !table->isRowHidden(0));
    // Both numbers are needed: a step pushed and then undone would leave the index as it was but
    // raise the count.
    QCOMPARE(window_->undoStack()->count(), undoCount);
    QCOMPARE(window_->undoStack()->index(), undoIndex);
    QCOMPARE(document.isModified(), modified);
    QVERIFY(document.cases()[1].criticalFs.has_value());

    // The refused case is in the notes window, headed by the status text.
    const QList<tarvelo::GszExportNotesDialog *> windows = notesWindows();
    QCOMPARE(windows.size(), 1);
    auto *heading = windows[0]->findChild<QLabel *>(QStringLiteral("exportNotesHeading"));
    QVERIFY(heading->text().startsWith(window_->statusLine()->text() + "\n"));
    // Case names and file names end up in this heading, so it must show them as typed and not read
    // angle brackets as markup.
    QCOMPARE(heading->textFormat(), Qt::PlainText);
    auto *notes = windows[0]->findChild<QTableWidget *>(QStringLiteral("exportNotesTable"));
    // Notes on the written cases may be in the table as well, so one matching row anywhere is
    // enough. Column 2 holds the cases a note is about and column 3 its outcome.
    bool refusal = false;
    for (int row = 0; row < notes->rowCount(); ++row)
        refusal |= notes->item(row, 2)->text() == "ru" && notes->item(row, 3)->text() == "not written";
    QVERIFY(refusal);

    // The search of each case as the window runs it: the entry-exit case's own ranges.
    const tarvelo::GszModel model = tarvelo::parseGszFile(dir.filePath("f.gsz").toStdString());
    // The refused case takes no place in the file. It is last in the project, so the written
    // analyses keep their positions and index 1 is Entry-exit.
    QCOMPARE(model.analyses.size(), std::size_t(3));
    const tarvelo::GszAnalysis &entry = model.analyses[1];
    QVERIFY(entry.hasEntryExit);
    // The first number of the left range and the last number of the right one, so a swap of sides,
    // ends or coordinates would show.
    QCOMPARE(entry.leftSideLeftX, 1.0);
    QCOMPARE(entry.rightSideRightY, 7.15);

    // Typed without the suffix the dialog adds, the name of a file that exists now: asked again,
    // and answered no, nothing is written.
    const QDateTime written = QFileInfo(dir.filePath("f.gsz")).lastModified();
    QVERIFY(boxes_.isEmpty());
    window_->findChild<QAction *>(QStringLiteral("exportGszAction"))->trigger();
    // The list was empty just before, so a single entry shows that the question was asked once and
    // that no other message followed the refusal to replace.
    QCOMPARE(boxes_, QStringList{"f.gsz already exists.\nDo you want to replace it?"});
    QCOMPARE(QFileInfo(dir.filePath("f.gsz")).lastModified(), written);
    QCOMPARE(notesWindows().size(), 1);

    // A second export with notes opens a second window.
    window_->parts().gszExport->setFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return dir.filePath("g.gsz"); });
    window_->findChild<QAction *>(QStringLiteral("exportGszAction"))->trigger();
    // The first window stays open and does not block the second export; the new notes do not
    // replace the old ones.
    QCOMPARE(notesWindows().size(), 2);
}

void TestGszExportWindow::everyCaseRefused() {
    QTemporaryDir dir;
    openProject(dir, "p.tvlp", {{"A", ruState()}, {"B", ruState()}});
    // The target exists already and holds text that is no archive, so any write to it would be
    // noticed.
    const QString target = dir.filePath("old.gsz");
    writeText(target, "old contents");
    window_->statusLine()->setText(QStringLiteral("before"));
    const int undoCount = window_->undoStack()->count();

    // The remembered folder is set to one that differs from the test's own folder. If the refused
    // export stored its folder, the value read back would change.
    const QString remembered = QDir::tempPath();
    QSettings().setValue(QStringLiteral("recentFolders/gsz-export"), remembered);

    window_->parts().gszExport->setFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return target; });
    window_->findChild<QAction *>(QStringLiteral("exportGszAction"))->trigger();

    // Just one box: the chooser returned the complete name old.gsz, so the export does not ask
    // about replacing it. It asks when it had to add the suffix itself, because the dialog then
    // never saw the final name.
    QCOMPARE(boxes_, QStringList{"Nothing was exported:\nNo case could be written (see the notes)."});
    // Only a folder that took a file is offered next time.
    QCOMPARE(QSettings().value(QStringLiteral("recentFolders/gsz-export")).toString(), remembered);
    QCOMPARE(readAll(target), QByteArray("old contents"));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("before"));
    QCOMPARE(window_->undoStack()->count(), undoCount);
    QCOMPARE(window_->document()->openCaseIndex(), 0);

    const QList<tarvelo::GszExportNotesDialog *> windows = notesWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows[0]->findChild<QLabel *>(QStringLiteral("exportNotesHeading"))->text().startsWith(boxes_[0] + "\n"));
    auto *notes = windows[0]->findChild<QTableWidget *>(QStringLiteral("exportNotesTable"));
    // The row count has to be checked first, since item() returns null for a row that does not
    // exist.
    QVERIFY(notes->rowCount() >= 1);
    // One refusal of both cases: every case of the project is "all".
    QCOMPARE(notes->item(0, 2)->text(), QStringLiteral("all"));
    QCOMPARE(notes->item(0, 3)->text(), QStringLiteral("not written"));

    // No section: nothing asked.
    window_->resetToFreshProject();
    // A fresh project has no section, and that must be found before the user is asked for a name.
    // The flag records whether the chooser was called at all.
    bool asked = false;
    window_->parts().gszExport->setFileChooser([&](QWidget *, const QString &, const QString &, const QString &) {
        asked = true;
        return QString();
    });
    window_->findChild<QAction *>(QStringLiteral("exportGszAction"))->trigger();
    // The list still holds the refusal from the first half of the test, so only the last entry is
    // compared.
    QCOMPARE(boxes_.last(), QStringLiteral("There is no section to export."));
    QVERIFY(!asked);
}

void TestGszExportWindow::failedWriteTouchesNothing() {
    QTemporaryDir dir;
    openProject(dir, "p.tvlp", {{"A", caseState()}, {"B", caseState()}});
    window_->parts().casesPanel->caseList()->setCurrentRow(1);
    const std::string openState = window_->document()->projectToJsonString();

    tarvelo::GszExportResult result;
    // A marker value: the caller's result must be left alone when the export fails, so "kept" has
    // to be there afterwards.
    result.writtenCases = {"kept"};
    QString error;
    // The folder "missing" does not exist, so the write fails although both cases are good. The
    // export does not create folders, as the check below confirms.
    QVERIFY(!window_->parts().gszExport->exportGszFile(dir.filePath("missing/x.gsz"), &result, &error));
    // The message is made of the path with the platform's own separators and the system's text for
    // the error, here that of a missing file or folder.
    QCOMPARE(error, QStringLiteral("The file %1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(dir.filePath("missing/x.gsz")),
                             QString::fromLocal8Bit(std::strerror(ENOENT))));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    QCOMPARE(result.writtenCases, std::vector<std::string>{"kept"});
    QCOMPARE(window_->document()->openCaseIndex(), 1);
    QCOMPARE(window_->document()->projectToJsonString(), openState);

    // A case that does not load stops the export, and the case that was open is open again.
    window_->document()->editCases()[0].state = "{\"format\": \"slope_stability_project\", \"version\": 1}";
    const int undoCount = window_->undoStack()->count();
    // Case A now holds only a format and a version. The result pointer may be null, and so may the
    // error pointer in a later call. Case B is the open one, so the damage to A does not touch the
    // state that is compared afterwards.
    QVERIFY(!window_->parts().gszExport->exportGszFile(dir.filePath("y.gsz"), nullptr, &error));
    QCOMPARE(error, QStringLiteral("The case \"A\" could not be opened."));
    QVERIFY(!QFileInfo::exists(dir.filePath("y.gsz")));
    QCOMPARE(window_->document()->openCaseIndex(), 1);
    QCOMPARE(window_->parts().casesPanel->caseList()->currentRow(), 1);
    QCOMPARE(window_->document()->projectToJsonString(), openState);
    QCOMPARE(window_->undoStack()->count(), undoCount);
    // Both cases were made from the same state, so copying B's into A makes the project exportable
    // again for the steps below.
    window_->document()->editCases()[0].state = window_->document()->cases()[1].state;

    // Written whole over an old file, with no temporary left beside it.
    const QString target = dir.filePath("x.gsz");
    writeText(target, "old contents");
    QVERIFY(window_->parts().gszExport->exportGszFile(target, nullptr, nullptr));
    // Zip archives start with the letters PK, so this shows that the old text is gone from the
    // very start of the file.
    QVERIFY(readAll(target).startsWith("PK"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // p.tvlp and x.gsz

#ifdef Q_OS_UNIX
    // The same export on a device that fills up just before its end: the old file stays whole
    // and the reason is named.
    const QByteArray old = readAll(target);
    {
        // The export repeats the one that made the old file, so its size is known: a limit 100
        // bytes below it lets most of the data through and fails near the end. The braces end the
        // limit before the test goes on to its checks.
        const test_support::FileSizeLimit limit(rlim_t(old.size() - 100));
        QVERIFY(!window_->parts().gszExport->exportGszFile(target, nullptr, &error));
    }
    QCOMPARE(error, QStringLiteral("The file %1 could not be written: ").arg(QDir::toNativeSeparators(target)) +
                        test_support::FileSizeLimit::reason());
    QCOMPARE(readAll(target), old);
    // Hidden files are listed too, so a temporary file with a leading dot would also be counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
}

void TestGszExportWindow::notesWindow() {
    // Each note holds what happened, the item, the cases and the outcome. The first has markup in
    // its text and names all three cases; the second names two of them.
    std::vector<tarvelo::GszExportNote> notes{
        {"a <b>tag</b> in a name", "region 1", {"A", "B", "C"}, "none"},
        {"kv is written", "seismic load", {"A", "C"}, "check"},
    };
    // The 3 is the number of cases in the project: a note that names as many is shown as "all", a
    // shorter list by its names. With no parent the window stands alone, and it deletes itself
    // when closed, as the end of this test checks.
    auto *window = tarvelo::GszExportNotesDialog::open("Exported 3 of 3 case(s).", notes, 3, nullptr);
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("exportNotesTable"));
    QCOMPARE(window->objectName(), QStringLiteral("exportNotesWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Export notes"));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("all"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("A, C"));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Tooltips are rich text, so the note has to be escaped in them. Turned back into
            // plain text it must give the original, tags included; unescaped, the <b> would be
            // swallowed as formatting. All four cells of a row carry the same full text.
            const QString shown = QTextDocumentFragment::fromHtml(table->item(row, column)->toolTip()).toPlainText();
            QCOMPARE(shown, QString::fromStdString(notes[std::size_t(row)].what));
        }
    }
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("exportNotesHeading"))->text(),
             QStringLiteral("Exported 3 of 3 case(s).\nWhat was not written, or written another way. \"not written\": "
                            "the case is not in the file."));

    // Cleared first, so that text left from an earlier copy cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    window->findChild<QPushButton *>(QStringLiteral("exportNotesCopy"))->click();
    // One line per note with its four fields joined by bars, the cases as the table shows them
    // ("all", not "A, B, C"), without the heading and without a line break at the end.
    QCOMPARE(
        QApplication::clipboard()->text(),
        QStringLiteral("a <b>tag</b> in a name | region 1 | all | none\nkv is written | seismic load | A, C | check"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return presses such a
    // button when it has the focus. Here Return is meant for the close button.
    QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("exportNotesCopy"))->autoDefault());

    auto *close = window->findChild<QPushButton *>(QStringLiteral("exportNotesClose"));
    QVERIFY(close->isDefault());
    // Keyboard focus is only reported for the active window, so the test has to wait for
    // activation before it asks which widget has it.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::focusWidget(), close);
    // This pointer becomes null by itself when the window is destroyed, which makes the deletion
    // observable.
    QPointer<QWidget> alive(window);
    QTest::keyClick(window, Qt::Key_Return);
    // A window that deletes itself on closing does so through a deferred event, which is normally
    // handled when control returns to the event loop. The call delivers such events now, so the
    // check need not wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
}

void TestGszExportWindow::englishDates() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The default locale is shared by the whole process. The guard puts it back even when a failed
    // comparison returns early, so later tests do not run in German.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const auto [date, time] =
        tarvelo::GszExportCommand::gszExportDateTime(QDateTime(QDate(2026, 3, 5), QTime(15, 7, 9)));
    // The day has two digits and the year two, while the hour is on a 12-hour clock without a
    // leading zero: 15:07:09 becomes 3:07:09 PM.
    QCOMPARE(date, std::string("05-Mar-26"));
    QCOMPARE(time, std::string("3:07:09 PM"));
    const auto morning = tarvelo::GszExportCommand::gszExportDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
    // December tells the languages apart clearly: a German month name would give Dez.
    QCOMPARE(morning[0], std::string("14-Dec-26"));
    QCOMPARE(morning[1], std::string("9:00:00 AM"));

    // The written document carries today's date in English.
    QTemporaryDir dir;
    openProject(dir, "p.tvlp", {{"A", caseState()}});
    tarvelo::GszExportResult result;
    // The German locale is still the default here, so this covers the path through the real export
    // and not only the formatting function.
    QVERIFY(window_->parts().gszExport->exportGszFile(dir.filePath("d.gsz"), &result, nullptr));
    const std::string today = tarvelo::GszExportCommand::gszExportDateTime(QDateTime::currentDateTime())[0];
    // The result carries the document's text, so the date can be looked up without unpacking the
    // archive.
    QVERIFY(result.xml.find("Date=\"" + today + "\"") != std::string::npos);
}

void TestGszExportWindow::roundTripThroughTheImporter() {
    QTemporaryDir dir;
    openProject(dir, "p.tvlp", {{"Layers", layersState()}, {"Entry-exit", entryExitState()}});
    tarvelo::GszExportResult result;
    QString error;
    QVERIFY2(window_->parts().gszExport->exportGszFile(dir.filePath("r.gsz"), &result, &error), qPrintable(error));
    // The names come in project order, and the importer's cases are read below by the same
    // positions.
    QCOMPARE(result.writtenCases, (std::vector<std::string>{"Layers", "Entry-exit"}));

    const tarvelo::GszModel model = tarvelo::parseGszFile(dir.filePath("r.gsz").toStdString());
    const std::vector<tarvelo::GszProjectCase> cases = tarvelo::gszToProjectCases(model);
    QCOMPARE(cases.size(), std::size_t(2));
    const json layers = json::parse(cases[0].projectJson);
    const json original = layersState();

    // The section: the same points in order (numbered by position), the same outlines.
    QCOMPARE(layers["geometry"]["points"].size(), original["geometry"]["points"].size());
    // Coordinates are compared position by position and not by id, because the ids 10 to 60 do not
    // survive the trip.
    for (std::size_t i = 0; i < original["geometry"]["points"].size(); ++i) {
        QCOMPARE(layers["geometry"]["points"][i]["x"].get<double>(),
                 original["geometry"]["points"][i]["x"].get<double>());
        QCOMPARE(layers["geometry"]["points"][i]["y"].get<double>(),
                 original["geometry"]["points"][i]["y"].get<double>());
    }
    QCOMPARE(layers["geometry"]["regions"].size(), std::size_t(2));
    // Positions replace the old ids: 40 is the fourth point in the list, 30 the third, 50 the
    // fifth and 60 the sixth. The outline keeps its direction and its starting point.
    QCOMPARE(layers["geometry"]["regions"][1]["point_ids"].get<std::vector<int>>(), (std::vector<int>{4, 3, 5, 6}));
    // The materials, the dry sand's pore flag and the water table.
    QCOMPARE(layers["materials"].size(), std::size_t(2));
    QCOMPARE(layers["materials"][0]["name"].get<std::string>(), std::string("Clay"));
    QCOMPARE(layers["materials"][1]["name"].get<std::string>(), std::string("Sand"));
    QCOMPARE(layers["materials"][1]["phi_deg"].get<double>(), 32.0);
    // Pore water acts in the clay only: the sand's material does not use the water table.
    QCOMPARE(layers["materials"][0]["pore_water_acts"].get<bool>(), true);
    QCOMPARE(layers["materials"][1]["pore_water_acts"].get<bool>(), false);
    QCOMPARE(layers["pore_pressure"]["mode"].get<int>(), 1);
    QCOMPARE(layers["water_table_points"].size(), std::size_t(3));
    QCOMPARE(layers["water_table_points"][1]["x"].get<double>(), 12.0);
    QCOMPARE(layers["water_table_points"][1]["y"].get<double>(), 6.5);
    // The live load, to the importer's sampling of the pressure line.
    QCOMPARE(layers["live_loads"].size(), std::size_t(1));
    // The load is 18 wide, from 1 to 19, so an end may be off by 18 / 400 = 0.045. The intensity
    // is not subject to this and has to be exact.
    QVERIFY(std::abs(layers["live_loads"][0]["x_start"].get<double>() - 1) <= 18.0 / 400);
    QVERIFY(std::abs(layers["live_loads"][0]["x_end"].get<double>() - 19) <= 18.0 / 400);
    QCOMPARE(layers["live_loads"][0]["q"].get<double>(), 15.0);
    QCOMPARE(layers["seismic"]["kh"].get<double>(), 0.15);
    // The reinforcement forms.
    const json &reinforcements = layers["reinforcements"];
    // Three items in the order they were given, so the indexes below match those in layersState().
    QCOMPARE(reinforcements.size(), std::size_t(3));
    QCOMPARE(reinforcements[0]["capacity_mode"].get<std::string>(), std::string("bond"));
    QCOMPARE(reinforcements[0]["bond_stress"].get<double>(), 100.0);
    QCOMPARE(reinforcements[1]["type"].get<std::string>(), std::string("pile"));
    QCOMPARE(reinforcements[1]["pile_shear_capacity"].get<double>(), 80.0);
    QCOMPARE(reinforcements[2]["capacity_mode"].get<std::string>(), std::string("bond_strip"));
    // The search settings: slip limits, the kept grid, and the other case's entry-exit ranges.
    QCOMPARE(layers["ui_prefs"]["slip_limits_enabled"].get<bool>(), true);
    QCOMPARE(layers["ui_prefs"]["slip_limit_left"].get<double>(), 2.0);
    QCOMPARE(layers["ui_prefs"]["slip_limit_right"].get<double>(), 18.0);
    QCOMPARE(layers["search"]["method"].get<int>(), 0);
    // The entry-exit settings belong to the second case; reading them there also shows that the
    // two searches were not mixed up.
    const json entry = json::parse(cases[1].projectJson);
    QCOMPARE(entry["search"]["method"].get<int>(), 1);
    QCOMPARE(entry["search"]["entry_exit"]["left"].get<std::vector<double>>(), (std::vector<double>{1, 9.85, 6, 9.1}));
    QCOMPARE(entry["search"]["entry_exit"]["right"].get<std::vector<double>>(),
             (std::vector<double>{14, 7.9, 19, 7.15}));
    QCOMPARE(entry["search"]["entry_exit"]["radius_inc"].get<int>(), 5);

    // And the window takes it as an import would: every case loads.
    for (const tarvelo::GszProjectCase &imported : cases)
        window_->document()->loadProjectFromJsonString(imported.projectJson);
}

// A GeoStudio 2012 file of an entry-and-exit analysis beside a grid-and-radius one, each with the
// settings a 2012 file holds: its own increments, optimisation, limits, minimum depth, direction,
// water, crack, seismic load, an anchor and a pile.
const char *kImported = R"(<GSIData Version="8.15">
  <GeometryItems>
    <Points><Point ID="1" X="0" Y="0"/><Point ID="2" X="40" Y="0"/><Point ID="3" X="40" Y="10"/><Point ID="4" X="25" Y="10"/>
      <Point ID="5" X="15" Y="20"/><Point ID="6" X="0" Y="20"/><Point ID="7" X="40" Y="8"/><Point ID="8" X="0" Y="8"/></Points>
    <Regions><Region><ID>1</ID><PointIDs>1,2,7,8</PointIDs></Region><Region><ID>2</ID><PointIDs>8,7,3,4,5,6</PointIDs></Region></Regions>
  </GeometryItems>
  <Materials>
    <Material><ID>1</ID><Name>Clay</Name><SlopeModel>MohrCoulomb</SlopeModel><StressStrain><UnitWeight>19</UnitWeight><CohesionPrime>10</CohesionPrime><PhiPrime>25</PhiPrime></StressStrain></Material>
    <Material><ID>2</ID><Name>Sand</Name><SlopeModel>MohrCoulomb</SlopeModel><StressStrain><UnitWeight>18</UnitWeight><PhiPrime>32</PhiPrime></StressStrain></Material>
  </Materials>
  <Analyses>
    <Analysis><ID>1</ID><Name>Entry</Name><Kind>SLOPE/W</Kind><Method>Morgenstern-Price</Method><SlipSurfaceOption>EntryAndExit</SlipSurfaceOption>
      <OptimizeCriticalLocation>true</OptimizeCriticalLocation><Convergence><MinSlipSurfaceDepth>0.5</MinSlipSurfaceDepth></Convergence></Analysis>
    <Analysis><ID>2</ID><Name>Grid</Name><Kind>SLOPE/W</Kind><Method>Morgenstern-Price</Method><SlipSurfaceOption>GridAndRadius</SlipSurfaceOption>
      <SlopePWPCondSource>None</SlopePWPCondSource><SlipDirection>RightToLeft</SlipDirection></Analysis>
  </Analyses>
  <Contexts>
    <Context><AnalysisID>1</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/><RegionUsesMaterial ID="2" UsesID="2"/></RegionUsesMaterials></Context>
    <Context><AnalysisID>2</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/><RegionUsesMaterial ID="2" UsesID="2"/></RegionUsesMaterials></Context>
  </Contexts>
  <SlopeItems>
    <SlopeItem><AnalysisID>1</AnalysisID><Entry>
      <DataPoints><DataPoint Number="1" X="20" Y="32"/><DataPoint Number="2" X="20" Y="26"/><DataPoint Number="3" X="32" Y="26"/>
        <DataPoint Number="4" X="0" Y="16"/><DataPoint Number="5" X="40" Y="16"/><DataPoint Number="6" X="0" Y="4"/><DataPoint Number="7" X="40" Y="4"/>
        <DataPoint Number="8" X="0" Y="15"/><DataPoint Number="9" X="40" Y="6"/><DataPoint Number="10" X="8" Y="20"/><DataPoint Number="11" X="8" Y="16"/>
        <DataPoint Number="12" X="26" Y="10"/><DataPoint Number="13" X="18" Y="5"/><DataPoint Number="14" X="30" Y="10"/><DataPoint Number="15" X="30" Y="2"/></DataPoints>
      <SlipSurfaceGrid PointUL="1" PointLL="2" PointLR="3" NumXInc="6" NumYInc="5"/>
      <SlipSurfaceRadius PointUL="4" PointUR="5" PointLL="6" PointLR="7" NumInc="4"/>
      <SlipEntryExit><LeftSideLeftPt X="2" Y="20"/><LeftSideRightPt X="12" Y="20"/><RightSideLeftPt X="27" Y="10"/><RightSideRightPt X="38" Y="10"/>
        <LeftInc>10</LeftInc><RightInc>6</RightInc><RadiusInc>7</RadiusInc></SlipEntryExit>
      <SlipSurfaceLimit XLeft="2" YLeft="20" XRight="38" YRight="10"/>
      <PiezometricLines><PiezometricLine><ID>1</ID><DataPoints><DataPoint>8</DataPoint><DataPoint>9</DataPoint></DataPoints></PiezometricLine></PiezometricLines>
      <MaterialUsesPiezs><MaterialUsesPiez ID="1" UsesID="1"/></MaterialUsesPiezs>
      <TensionCrack><TensionOption>Line</TensionOption><PctFilledWithWater>0.5</PctFilledWithWater><DataPoints><DataPoint>10</DataPoint><DataPoint>11</DataPoint></DataPoints></TensionCrack>
      <Seismic Horizontal="0.15" Vertical=""/>
      <Reinforcements>
        <Reinforcement ID="1" Type="Anchor" PointNum1="12" PointNum2="13" BondDiameter="0.15" BondSkinFriction="100" BondLength="4" ReinfCapacity="250" Spacing="2"/>
        <Reinforcement ID="2" Type="Dowel" PointNum1="14" PointNum2="15" ShearCapacity="80" Spacing="2" ShearFofS="1.5"/>
      </Reinforcements>
    </Entry></SlopeItem>
    <SlopeItem><AnalysisID>2</AnalysisID><Entry>
      <DataPoints><DataPoint Number="1" X="20" Y="32"/><DataPoint Number="2" X="20" Y="26"/><DataPoint Number="3" X="32" Y="26"/>
        <DataPoint Number="4" X="0" Y="16"/><DataPoint Number="5" X="40" Y="16"/><DataPoint Number="6" X="0" Y="4"/><DataPoint Number="7" X="40" Y="4"/></DataPoints>
      <SlipSurfaceGrid PointUL="1" PointLL="2" PointLR="3" NumXInc="6" NumYInc="5"/>
      <SlipSurfaceRadius PointUL="4" PointUR="5" PointLL="6" PointLR="7" NumInc="4"/>
      <SlipSurfaceLimit YLeft="20" XRight="40" YRight="10"/>
    </Entry></SlopeItem>
  </SlopeItems>
</GSIData>)";

// Import, export, import: every setting a 2012 file holds comes back as it was, the entry and exit
// increments and the optimisation among them, and limits at the section's ends stay none.
void TestGszExportWindow::importedCasesComeBackTheSame() {
    QTemporaryDir dir;
    const QString imported = dir.filePath("imported.gsz");
    // The importer reads an archive, so the XML is packed first, with the function the export side
    // offers for it.
    writeText(imported, tarvelo::gszExportArchive("imported.xml", kImported));
    // The import goes through the window, so the cases exported next are the ones a user would
    // have after importing the file.
    window_->parts().imports->importGszFile(imported);
    QCOMPARE(window_->document()->cases().size(), std::size_t(2));

    tarvelo::GszExportResult result;
    QString error;
    QVERIFY2(window_->parts().gszExport->exportGszFile(dir.filePath("exported.gsz"), &result, &error),
             qPrintable(error));
    QCOMPARE(result.writtenCases, (std::vector<std::string>{"Entry", "Grid"}));
    // Other notes are allowed. One that mentions increments or slip limits would mean that a
    // setting was dropped or changed on the way out.
    for (const tarvelo::GszExportNote &n : result.notes)
        QVERIFY2(n.what.find("increments") == std::string::npos && n.what.find("slip limits") == std::string::npos,
                 n.what.c_str());

    // The reference is read straight from the XML text, without the window or an archive, while
    // the other side has been through import, export and the written file.
    const auto before = tarvelo::gszToProjectCases(tarvelo::gszModelFromXml(tarvelo::gszParseXml(kImported)));
    const auto after = tarvelo::gszToProjectCases(tarvelo::parseGszFile(dir.filePath("exported.gsz").toStdString()));
    // The sizes have to agree before the loop below indexes both lists with the same counter.
    QCOMPARE(after.size(), before.size());
    // Whole documents are compared as text, so a difference in any setting, name or number fails,
    // and the report shows both versions.
    for (std::size_t i = 0; i < before.size(); ++i)
        QCOMPARE(QString::fromStdString(after[i].projectJson), QString::fromStdString(before[i].projectJson));
    // The comparison above would also pass if the importer lost a setting both times, so a few
    // values are checked against the XML itself: 10 and 6 are its LeftInc and RightInc.
    const json entry = json::parse(after[0].projectJson);
    QCOMPARE(entry["search"]["entry_exit"]["left_inc"].get<int>(), 10);
    QCOMPARE(entry["search"]["entry_exit"]["right_inc"].get<int>(), 6);
    QVERIFY(entry["search"]["optimize"]["enabled"].get<bool>());
    // The grid analysis has a limit without a left x and with a right x of 40, while the section
    // runs from 0 to 40. Such a limit restricts nothing, so it must not come back switched on.
    QVERIFY(!json::parse(after[1].projectJson)["ui_prefs"]["slip_limits_enabled"].get<bool>());
}

// The macro supplies main() with the application object that widgets need. The generated
// meta-object code is included after it, because this test class is declared in a source file and
// not in a header.
QTEST_MAIN(TestGszExportWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_gsz_export.moc"
