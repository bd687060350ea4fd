// The window's project commands: saving and opening with the title following, the questions
// before a project is lost or a file written over, whole-window undo steps, a failed save or
// open, and the status line after an undo.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectFiles.h"
#include "document/ProjectSnapshotCommand.h"
#include "import/ImportNotesWindow.h"
#include "inputs/CaseMaterialsDialog.h"
#include "inputs/GeometryPage.h"
#include "inputs/SectionEditor.h"
#include "results/AlongSurfaceTab.h"
#include "results/CasesPanel.h"
#include "tests/support/file_size_limit.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"

#include "tests/support/fifo_rescue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using json = nlohmann::json;

namespace {

// Answers the next modal dialog of its kind once it shows (polled: the dialog opens inside the
// call under test). One that never shows is given up after 20 s, closing whatever modal dialog is
// open then, so that a test fails instead of waiting for ever.
template <typename Dialog> void answerNext(const std::function<void(Dialog *)> &answer) {
    auto *poll = new QTimer;
    // The lambda below keeps copies of what it captures and cannot change them, so the count sits
    // behind a shared pointer where each timeout can raise it.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (dialog) {
            // Timeouts 1 to 1999 without a match only count and return; the 2000th, at 10 ms
            // apiece about 20 s, falls through to the branch that gives up. A modal dialog of
            // another type counts as no match, so polls for different types can wait side by side.
            answer(dialog);
        } else if (++*ticks < 2000) {
            return;
        } else if (QWidget *stray = QApplication::activeModalWidget()) {
            stray->close();
        }
        // Reached after an answer and after giving up, so a poll answers one dialog at most. The
        // timer has no parent and must free itself; deleteLater is used because this code still
        // runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
    });
    // Starting the timer returns at once, and it ticks only while an event loop runs. An answer
    // therefore has to be set up before the call that opens the dialog, since that call does not
    // come back until the dialog is closed.
    poll->start(10);
}

// Clicks a button of the next message box, noting its object name and text.
void answerBox(QMessageBox::StandardButton button, QString *name = nullptr, QString *text = nullptr) {
    // The copy capture takes the two pointers, not the strings behind them, so the caller's
    // strings have to live until the box has been answered.
    answerNext<QMessageBox>([=](QMessageBox *box) {
        if (name)
            *name = box->objectName();
        if (text)
            *text = box->text();
        // The box must have this standard button: QMessageBox::button returns null for one it does
        // not have. Name and text are read before the click because the click ends the box.
        box->button(button)->click();
    });
}

// Chooses path in the next file dialog, or cancels it with an empty path.
void answerFileDialog(const QString &path, QString *offered = nullptr) {
    answerNext<QFileDialog>([=](QFileDialog *dialog) {
        // What the dialog proposes is read before the answer changes it; value(0) gives an empty
        // string when nothing is selected.
        if (offered)
            *offered = dialog->selectedFiles().value(0);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed as a whole path: selecting it would wait for the dialog's view of the folder, which
        // a loaded machine fills late ("File not found").
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object, which still reaches the dialog's own override with its checks of the typed
        // name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Builds a whole expected window title from the part that varies: the file name or "untitled",
// with a star while there are unsaved changes.
QString title(const QString &shown) {
    return QString::fromUtf8("Tarvelo2026 \u2014 ") + shown;
}

// A file that cannot be opened reads as an empty string, just as an empty file does. The bytes are
// returned unparsed, so two results compare equal only when the files are identical.
std::string contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Three regions over five points; each region's cohesion is 10 times its position plus 1.
tarvelo::ProjectState threeRegions() {
    tarvelo::ProjectState state;
    // Each entry is an id followed by x and y. The regions below refer to points by these ids and
    // not by their place in the list.
    state.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}, {5, 20, 0}};
    for (int k = 0; k < 3; ++k) {
        slope_stability::Region region;
        region.id = k + 1;
        // The first two regions are the same rectangle, 10 wide and 5 high; the third is the
        // triangle (10, 0), (20, 0), (10, 5) beside it, which shares points 2 and 3 with them.
        region.point_ids = k == 2 ? std::vector<int>{2, 5, 3} : std::vector<int>{1, 2, 3, 4};
        region.unit_weight = 18;
        // Gives 1, 11 and 21 for k = 0, 1 and 2, so a region can be recognised by its cohesion
        // even where its outline is the same as another's.
        region.c = 10.0 * k + 1;
        region.phi_deg = 30;
        state.regions.push_back(region);
    }
    // One entry per region, in the same order. The materials that tests add to this section have
    // id 1, so -1 links the regions to none of them.
    state.regionMaterialIds = {-1, -1, -1};
    return state;
}

std::vector<double> storedCohesions(const tarvelo::AnalysisCase &entry) {
    std::vector<double> values;
    // A case keeps its inputs as JSON text, so its soil values are read by parsing and come back
    // in the order of its regions. A missing key makes at() throw instead of giving a value that
    // looks real.
    const json state = json::parse(entry.state);
    for (const json &region : state.at("geometry").at("regions"))
        values.push_back(region.at("c").get<double>());
    return values;
}

} // namespace

// Drives the window by direct calls and by its menu actions, with the answers to dialogs set up
// beforehand. Qt Test runs all the test functions on one object, so folder_ and the files in it
// carry over from one test to the next; a test that reuses a file name has to write that file
// afresh.
class TestProjectFiles : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void saveAndOpenFollowTheTitle();
    void openDrawsTheSectionOnce();
    void newProjectIsOneStepThatUndoes();
    void wholeWindowStepRestoresTheWidgets();
    void windowFieldsRecordOnlyInputs();
    void unsavedChangesAreAskedAbout_data();
    void unsavedChangesAreAskedAbout();
    void closingAsksFirst();
    void saveAsNamesAndReplaces();
    void failedSaveShowsWhyAndChangesNothing();
    void fullDiskSaveKeepsTheStarAndTheOldFile();
    void failedOpenPutsThePreviousProjectBack();
    void cutShortProjectIsSaidToBe();
    void numbersNotTakenWholeRefuseTheOpen_data();
    void numbersNotTakenWholeRefuseTheOpen();
    void oldProjectFilesAreRefused();
    void pipesAndDevicesAreRefusedAtOnce_data();
    void pipesAndDevicesAreRefusedAtOnce();
    void materialDifferencesAreAskedAtOpen();
    void newerFilesOpenWithAWarning();
    void computedResultsTravelWithThePreference();
    void regionDeletionReachesEveryCaseInOneStep();
    void undoShowsItsStepAndItsFailure();
    void caseListSwitchesCases();
    void storedResultsShowWhenReopened();
    void storedResultsComeBackWithTheProjectBefore();
    void savingSaysOnceThatResultsStayOut();
    void casesWithSectionsOfTheirOwnAreAsked();
    void valuesBroughtIntoRangeAreNamedAtOpen();
    void searchCountsBeyondTheirFieldsAreReadAsTheFieldsShowThem();
    void fileDialogsListWithoutOpeningFiles_data();
    void fileDialogsListWithoutOpeningFiles();
    void failedSaveAsLeavesTheRememberedFolder();

private:
    // A copy of a fixture of tests/data/document in the test's folder (a save must not reach the
    // source tree).
    QString fixtureCopy(const QString &name) {
        const QString path = folder_.filePath(name);
        // QFile::copy does not overwrite, and several tests ask for the same fixture, so a copy
        // left by an earlier test has to go first.
        QFile::remove(path);
        if (!QFile::copy(QStringLiteral(TARVELO_TEST_DATA "/document/") + name, path))
            return QString();
        // QFile::copy passes on the permissions of the source. From a read-only source tree the
        // copy would be read-only too, and a test that saves over it would fail.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // File > Open, the file dialog answered with path.
    void openThroughMenu(const QString &path) {
        // Set up before the trigger, which blocks in the file dialog. If a message box is expected
        // after the file is chosen, the caller has to set up its answer before calling this
        // function.
        answerFileDialog(path);
        window_->findChild<QAction *>(QStringLiteral("openProjectAction"))->trigger();
    }

    // Deleted with everything in it when the test object is destroyed.
    QTemporaryDir folder_;
};

void TestProjectFiles::saveAndOpenFollowTheTitle() {
    QVERIFY(folder_.isValid());
    window_->parts().geometryPage->onAddPoint();
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("untitled*")));
    const QString path = folder_.filePath(QStringLiteral("slope.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(path));
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("slope.tvlp")));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Project saved to ") + path);
    window_->parts().geometryPage->onAddPoint();
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("slope.tvlp*")));
    // The star has to go although no save took place: the project is again the one in the file.
    window_->undoStack()->undo(); // back to what was saved
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("slope.tvlp")));

    // The second window starts untitled with an undo stack of its own, so the point, the title and
    // the single step it shows can only come from the open.
    MainWindow other;
    QString error;
    QVERIFY2(other.projectFiles()->openProjectFile(path, &error), qPrintable(error));
    QCOMPARE(other.windowTitle(), title(QStringLiteral("slope.tvlp")));
    // The first window added two points, but the second came after the save and was undone, so the
    // file holds one.
    QCOMPARE(other.document()->state().points.size(), std::size_t(1));
    QCOMPARE(other.undoStack()->count(), 1);
    QCOMPARE(other.undoStack()->text(0), QStringLiteral("Open project"));
    QCOMPARE(other.statusLine()->text(), QStringLiteral("Project loaded from ") + path);
    // An edit after the open, undone: the project is the one opened again.
    other.parts().geometryPage->onAddPoint();
    QCOMPARE(other.windowTitle(), title(QStringLiteral("slope.tvlp*")));
    other.undoStack()->undo();
    QCOMPARE(other.windowTitle(), title(QStringLiteral("slope.tvlp")));
    // Undo brings back the window before the open; redo opens it again without the file.
    QVERIFY(QFile::remove(path));
    // Two earlier steps matter here: the Add Point was already undone, so this undo takes back the
    // open itself. With the file removed, the redo that follows can only work from what the step
    // holds in memory.
    other.undoStack()->undo();
    QCOMPARE(other.windowTitle(), title(QStringLiteral("untitled")));
    QVERIFY(other.document()->state().points.empty());
    other.undoStack()->redo();
    QCOMPARE(other.windowTitle(), title(QStringLiteral("slope.tvlp")));
    QCOMPARE(other.document()->state().points.size(), std::size_t(1));
}

void TestProjectFiles::openDrawsTheSectionOnce() {
    // Every part a section's drawing follows: the view, texts, materials, points, water and loads.
    tarvelo::ProjectState &state = window_->document()->edit();
    // Assigned as a whole before the rest is filled in: done later, it would wipe out the
    // materials, water, loads and text set below.
    state = threeRegions();
    state.materials = {{1, QStringLiteral("Clay"), 18, 5, 25, true, QStringLiteral("#a05030")}};
    state.water.mode = tarvelo::PorePressureMode::WaterTable;
    state.water.waterTablePoints = {{0, 3}, {20, 2}};
    state.liveLoads.push_back({2.0, 6.0, 10.0});
    state.textAnnotations = {{5, 6, QStringLiteral("Crest")}};
    const QString path = folder_.filePath(QStringLiteral("drawn-once.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(path));
    // The project was just saved, so no question about unsaved changes is expected here and no
    // answer is set up.
    window_->projectFiles()->onNewProject();

    int sectionsDrawn = 0;
    // Connected after New, so that the drawing of the new, empty project is not counted.
    connect(window_->parts().sectionEditor, &tarvelo::SectionEditor::sectionDrawn, this, [this, &sectionsDrawn] {
        // An open may also draw the section while it is still empty. Only drawings that already
        // have points are counted, so the expected 1 means that the loaded section was not drawn
        // part by part.
        if (!window_->document()->state().points.empty())
            ++sectionsDrawn;
    });
    openThroughMenu(path);
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Project loaded from ") + path);
    QCOMPARE(sectionsDrawn, 1);
    // One drawing is only right if it is complete, so the scene is checked for what came from the
    // file: three outlines, the water table, one load and one text.
    QCOMPARE(window_->canvas()->scene().regionOutlines.size(), std::size_t(3));
    QVERIFY(window_->canvas()->scene().waterTable.has_value());
    QCOMPARE(window_->canvas()->scene().liveLoads.size(), std::size_t(1));
    QCOMPARE(window_->canvas()->scene().textAnnotations.size(), std::size_t(1));
    QCOMPARE(window_->canvas()->scene().regionLabels.at(0), QStringLiteral("R1"));
}

void TestProjectFiles::newProjectIsOneStepThatUndoes() {
    const QString path = folder_.filePath(QStringLiteral("before-new.tvlp"));
    window_->parts().geometryPage->onAddPoint();
    QVERIFY(window_->projectFiles()->writeProjectToPath(path));
    window_->parts().geometryPage->onAddPoint(); // modified again, and answered "Don't Save"
    // The question comes up because of the point added after the save; without that point the
    // answer would find no box.
    answerBox(QMessageBox::Discard);
    window_->projectFiles()->onNewProject();
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("untitled")));
    QVERIFY(window_->document()->state().points.empty());
    // The two Add Point steps of the earlier project are no longer on the stack. A single step
    // stands for the whole change of project.
    QCOMPARE(window_->undoStack()->count(), 1);
    QCOMPARE(window_->undoStack()->text(0), QStringLiteral("New project"));

    window_->parts().geometryPage->onAddPoint();
    window_->parts().geometryPage->onAddPoint();
    // One step for New and two for the points added since. The two undos that follow take back the
    // points and stop at the new project, which counts as unmodified.
    QCOMPARE(window_->undoStack()->count(), 3);
    window_->undoStack()->undo();
    window_->undoStack()->undo();
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("untitled")));
    // The third undo crosses the New step itself.
    window_->undoStack()->undo();
    // The project before, with its file and its modified mark.
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("before-new.tvlp*")));
    // Both points are back, the unsaved one too. "Don't Save" kept it out of the file, but the
    // step had taken in the project as it was in the window.
    QCOMPARE(window_->document()->state().points.size(), std::size_t(2));
    window_->undoStack()->redo();
    QVERIFY(window_->document()->state().points.empty());
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("untitled")));
}

void TestProjectFiles::wholeWindowStepRestoresTheWidgets() {
    // This check box stands for the widgets of the window: its tick shows whether the step
    // restores them as well as the document.
    auto *ticked = window_->findChild<QCheckBox *>(QStringLiteral("showTickedCasesCheck"));
    QVERIFY(ticked && !ticked->isChecked());
    ticked->setChecked(true);
    // Taken before the reset, because pushWholeWindowStep is handed the state that undo must go
    // back to and by then the window no longer shows it.
    const tarvelo::WindowState before = window_->captureWindowState();
    window_->resetToFreshProject();
    QVERIFY(!ticked->isChecked());
    window_->pushWholeWindowStep(QStringLiteral("Import GeoStudio"), before, false);
    // Not marked saved: modified until it is saved, though nothing was edited since.
    QVERIFY(window_->document()->isModified());
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("untitled*")));
    window_->undoStack()->undo();
    QVERIFY(ticked->isChecked());
    // The modified mark belongs to the step as well: undo takes it off together with bringing the
    // tick back.
    QVERIFY(!window_->document()->isModified());
}

void TestProjectFiles::windowFieldsRecordOnlyInputs() {
    // A bare widget tree is enough, since the recording takes a root widget. The three fields are
    // its children, so it also deletes those that are left at the end.
    QWidget root;
    auto *spin = new QSpinBox(&root);
    spin->setValue(4);
    auto *edit = new QLineEdit(QStringLiteral("free"), &root);
    auto *combo = new QComboBox(&root);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo->setCurrentIndex(2);
    // The spin box has a line edit inside it as well. The root thus holds five widgets of
    // recordable kinds, and only the three that a user sees as fields may be recorded.
    combo->setEditable(true); // its line edit is the combo's
    const std::vector<tarvelo::WindowField> fields = tarvelo::recordWindowFields(&root);
    QCOMPARE(fields.size(), std::size_t(3));
    // Entry 1 is the free line edit. Had the line edit inside the spin box been recorded as a
    // field, the count above would not be 3.
    QCOMPARE(fields[1].text, QStringLiteral("free"));

    spin->setValue(9);
    edit->setText(QStringLiteral("changed"));
    // Refilling the combo box makes the recorded index 2 point past its end. The single new item
    // is selected as it is added, so the index is 0 before the restore and has to stay so.
    combo->clear();
    combo->addItem(QStringLiteral("only"));
    tarvelo::restoreWindowFields(fields);
    QCOMPARE(spin->value(), 4);
    QCOMPARE(edit->text(), QStringLiteral("free"));
    QCOMPARE(combo->currentIndex(), 0); // index 2 no longer exists
    // The record does not own the widgets it names. After this delete the second restore must
    // notice that one is gone and not reach for it.
    delete edit;
    tarvelo::restoreWindowFields(fields); // a widget gone is passed over
}

void TestProjectFiles::unsavedChangesAreAskedAbout_data() {
    QTest::addColumn<int>("button");
    // The expected return value of maybeSaveChanges: true when the caller may go on and lose the
    // project, false when it has to stop.
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("Don't Save") << int(QMessageBox::Discard) << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    // An untitled project has no file to save to, so Save leads on to the file dialog. Cancelling
    // that leaves the changes unsaved, which must stop the caller just as Cancel does.
    QTest::newRow("Save, then cancel the dialog") << int(QMessageBox::Save) << false;
}

void TestProjectFiles::unsavedChangesAreAskedAbout() {
    QFETCH(int, button);
    QFETCH(bool, goesOn);
    // A fresh project gives true at once, with no box.
    QVERIFY(window_->projectFiles()->maybeSaveChanges(QStringLiteral("closing"))); // nothing to ask about yet
    window_->parts().geometryPage->onAddPoint();
    QString name;
    QString text;
    answerBox(QMessageBox::StandardButton(button), &name, &text);
    // Both polls are waiting by now. The one for the file dialog passes over the message box,
    // because it matches its own dialog type only, and answers when the file dialog follows.
    if (button == QMessageBox::Save)
        answerFileDialog(QString());
    QCOMPARE(window_->projectFiles()->maybeSaveChanges(QStringLiteral("closing")), goesOn);
    QCOMPARE(name, QStringLiteral("saveChangesBox"));
    // The word handed to maybeSaveChanges becomes the end of the question, so that it names what
    // is about to happen.
    QCOMPARE(text, QStringLiteral("Save the changes to \"untitled\" before closing?"));
}

void TestProjectFiles::closingAsksFirst() {
    window_->show();
    window_->activateWindow();
    // Typed keys and keyboard focus need an active window; showing it is not enough.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // A value still being typed is an edit before the question.
    auto *gammaW = window_->findChild<QDoubleSpinBox *>(QStringLiteral("gammaW"));
    QVERIFY(gammaW);
    // The field can take the focus only while its page is the one shown.
    window_->goToPage(MainWindow::Water);
    gammaW->setFocus();
    gammaW->selectAll();
    QTest::keyClicks(gammaW, QStringLiteral("9.81"));
    // Typing has recorded no step so far. The value is still held by the field, and it is the
    // close that has to bring it into the document before asking.
    QCOMPARE(window_->undoStack()->count(), 0);
    QString text;
    answerBox(QMessageBox::Cancel, nullptr, &text);
    // close() returns false when the window refuses to go, which is what Cancel must bring about.
    QVERIFY(!window_->close());
    QCOMPARE(text, QStringLiteral("Save the changes to \"untitled\" before closing?"));
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Edit parameters"));
    // Cancel stops the closing but does not take back the typed value: it stays in the document as
    // an ordinary step that can be undone.
    QCOMPARE(window_->document()->state().settings.gammaW, 9.81);
    QVERIFY(window_->isVisible());
    answerBox(QMessageBox::Discard);
    QVERIFY(window_->close());
}

void TestProjectFiles::saveAsNamesAndReplaces() {
    const QString typed = folder_.filePath(QStringLiteral("typed"));
    QString offered;
    answerFileDialog(typed, &offered);
    QVERIFY(window_->projectFiles()->saveProjectAsking(false)); // untitled: Save is Save As
    QVERIFY(offered.endsWith(QStringLiteral("/untitled.tvlp")));
    // The name was typed without an extension and the save added it.
    const QString saved = typed + QStringLiteral(".tvlp");
    QCOMPARE(window_->document()->projectPath(), saved);
    const std::string first = contentsOf(saved);

    // Over an existing file: the question names the file only, and No writes nothing.
    window_->parts().geometryPage->onAddPoint();
    QString text;
    // The extension is replaced, not added to: typed.ssproj becomes typed.tvlp, the file saved
    // above. That is why the question about replacing comes up, and why it names typed.tvlp.
    answerFileDialog(folder_.filePath(QStringLiteral("typed.ssproj")));
    answerBox(QMessageBox::No, nullptr, &text);
    // With true the file dialog is shown although the project already has a file. Declining to
    // replace counts as not saved, so the result is false.
    QVERIFY(!window_->projectFiles()->saveProjectAsking(true));
    QCOMPARE(text, QStringLiteral("\"typed.tvlp\" already exists. Replace it?"));
    QCOMPARE(contentsOf(saved), first);
    QVERIFY(window_->document()->isModified());
    // Save writes to the file without a question.
    QVERIFY(window_->projectFiles()->saveProjectAsking(false));
    QVERIFY(contentsOf(saved) != first);
    QVERIFY(!window_->document()->isModified());
}

void TestProjectFiles::failedSaveShowsWhyAndChangesNothing() {
    const QString good = folder_.filePath(QStringLiteral("good.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(good));
    window_->parts().geometryPage->onAddPoint();
    // The parent folder does not exist, so opening the file for writing fails with ENOENT.
    const QString unwritable = folder_.filePath(QStringLiteral("no-such-folder/project.tvlp"));
    QString name;
    QString text;
    answerBox(QMessageBox::Ok, &name, &text);
    QVERIFY(!window_->projectFiles()->writeProjectToPath(unwritable));
    // The reason is taken from strerror and not written out, so the comparison holds whatever
    // wording the C library uses for this error.
    QCOMPARE(text, QStringLiteral("Could not save project:\ncould not open file for writing: %1 (%2)")
                       .arg(unwritable, QString::fromLocal8Bit(std::strerror(ENOENT))));
    // The path that failed must not become the project's own, or the next Save would go to it. The
    // star stays because the added point is in no file yet.
    QCOMPARE(window_->document()->projectPath(), good);
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("good.tvlp*")));
    QVERIFY(window_->document()->documentFilePath().isEmpty());
}

void TestProjectFiles::fullDiskSaveKeepsTheStarAndTheOldFile() {
#ifdef Q_OS_UNIX
    const QString path = folder_.filePath(QStringLiteral("full.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(path));
    const std::string old = contentsOf(path);
    window_->parts().geometryPage->onAddPoint();
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("full.tvlp*")));
    // A marker: were the failed save to write to the status line, this text would be gone.
    window_->statusLine()->setText(QStringLiteral("before"));

    // File > Save on a device that fills up halfway through the file.
    QString name;
    QString text;
    answerBox(QMessageBox::Ok, &name, &text);
    {
        // The limit holds until the end of this block, so it is in force only for the triggered
        // save. Half the old size lets the writing begin and then fail, which is a different case
        // from a file that cannot be opened.
        const test_support::FileSizeLimit limit(rlim_t(old.size() / 2));
        window_->findChild<QAction *>(QStringLiteral("saveProjectAction"))->trigger();
    }
    QCOMPARE(name, QStringLiteral("saveFailedBox"));
    QCOMPARE(text, QStringLiteral("Could not save project:\ncould not write file: %1 (%2); the file that was there is "
                                  "unchanged")
                       .arg(path, test_support::FileSizeLimit::reason()));
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("before"));
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("full.tvlp*")));
    QVERIFY(window_->document()->isModified());
    // Compared byte for byte: the new contents may replace the old file only once they have been
    // written whole.
    QCOMPARE(contentsOf(path), old);
    // The pattern also matches longer names that begin with full.tvlp, as a temporary file beside
    // the project might have. Finding only the project shows that the failed save left no such
    // file.
    QCOMPARE(QDir(folder_.path()).entryList({QStringLiteral("full.tvlp*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("full.tvlp")});

    // With room again, Save writes the change and the star goes.
    window_->findChild<QAction *>(QStringLiteral("saveProjectAction"))->trigger();
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("full.tvlp")));
    QVERIFY(contentsOf(path) != old);
    // Only the start is compared, because the message of a save can carry a note after the path.
    QVERIFY(window_->statusLine()->text().startsWith(QStringLiteral("Project saved to ") + path));
#else
    QSKIP("The file size limit that stands for a full device is a POSIX one.");
#endif
}

void TestProjectFiles::failedOpenPutsThePreviousProjectBack() {
    window_->parts().geometryPage->onAddPoint();
    const QString empty = folder_.filePath(QStringLiteral("empty.tvlp"));
    {
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The document written out as JSON serves as its fingerprint. Comparing the text before and
    // after covers the whole project without naming its parts.
    const std::string before = window_->document()->documentToJsonString(true);
    QString error;
    // openProjectFile hands back its reason through error. The box that the menu command shows is
    // not expected here, so no answer is set up.
    QVERIFY(!window_->projectFiles()->openProjectFile(empty, &error));
    QCOMPARE(error, QStringLiteral("The project text is empty."));
    QCOMPARE(window_->document()->documentToJsonString(true), before);
    // The one step is the Add Point from the start: a failed open leaves neither a step of its own
    // nor a cleared stack.
    QCOMPARE(window_->undoStack()->count(), 1);
    QCOMPARE(window_->windowTitle(), title(QStringLiteral("untitled*")));
    QVERIFY(!window_->projectFiles()->openProjectFile(folder_.filePath(QStringLiteral("missing.tvlp")), &error));
    QVERIFY(error.startsWith(QStringLiteral("could not open file for reading: ")));
}

void TestProjectFiles::cutShortProjectIsSaidToBe() {
    const QString whole = folder_.filePath(QStringLiteral("whole.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(whole));
    const std::string text = contentsOf(whole);
    const QString cut = folder_.filePath(QStringLiteral("cut.tvlp"));
    {
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // JSON cut in the middle has brackets left open, so the text ends before the project does.
        file.write(text.data(), qint64(text.size() / 2));
    }
    QString name;
    QString shown;
    answerBox(QMessageBox::Ok, &name, &shown);
    openThroughMenu(cut);
    QCOMPARE(name, QStringLiteral("openProjectFailedBox"));
    // The character position depends on the length of the saved file, so the sentence is compared
    // in two parts, before and after the number.
    QVERIFY2(shown.startsWith(
                 QStringLiteral("Could not open project:\n%1\n\nThe project text ends early (at character ").arg(cut)),
             qPrintable(shown));
    QVERIFY2(
        shown.endsWith(QStringLiteral("): the file looks cut short, as an interrupted copy or a full disk leaves it.")),
        qPrintable(shown));
    // The project saved at the start is still the open one; the path of the cut file was not taken
    // over.
    QCOMPARE(window_->document()->projectPath(), whole);
}

// File > Open of a project whose number is no number, a count with a fraction, null where no
// blank is meant, or a number too large for a double: refused with the record and the key, and
// the project that was open stays.
void TestProjectFiles::numbersNotTakenWholeRefuseTheOpen_data() {
    QTest::addColumn<QString>("pointer"); // empty: the text's first "x" of the second point is 1e400
    QTest::addColumn<QString>("value");   // JSON
    QTest::addColumn<QString>("sentence");
    // The rows differ in the kind of mistake: text for a number, a fraction in an id, null, a
    // count too large, a coordinate too large. Expected sentences quote the value as JSON, so the
    // quotation marks around "18" show that it was text.
    QTest::newRow("a unit weight as text") << "/geometry/regions/0/unit_weight"
                                           << R"("18")"
                                           << R"(Region 1 has no valid unit weight ("unit_weight": "18").)";
    QTest::newRow("a point id with a fraction") << "/geometry/points/0/id"
                                                << "1.5"
                                                << R"(Point 1 has no valid id ("id": 1.5).)";
    QTest::newRow("the unit weight of water null")
        << "/project_settings/gamma_w"
        << "null"
        << R"(The project has no valid unit weight of water ("gamma_w": null).)";
    // The number is a valid double, so the text parses; it is the conversion to a whole number
    // that must be refused. It comes back as 1e+20 because the JSON library writes it that way.
    QTest::newRow("a slice count beyond an int")
        << "/trial_circle/n_slices"
        << "1e20"
        << R"(The project's trial circle has no valid number of slices ("n_slices": 1e+20).)";
    QTest::newRow("a coordinate too large for a double")
        << ""
        << ""
        << "The project text holds a number too large to read: geometry.points[1].x is 1e400, beyond the largest "
           "number a double holds (about 1.8e308).";
}

void TestProjectFiles::numbersNotTakenWholeRefuseTheOpen() {
    QFETCH(QString, pointer);
    QFETCH(QString, value);
    QFETCH(QString, sentence);
    window_->document()->edit() = threeRegions();
    // edit() gives direct access to the state, and this call then announces which part was
    // changed.
    window_->document()->notifyChanged(tarvelo::ProjectDocument::Section);
    const QString sound = folder_.filePath(QStringLiteral("sound.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(sound));
    json file = json::parse(contentsOf(sound));
    std::string text;
    if (pointer.isEmpty()) {
        // The JSON library cannot write 1e400, since no double holds it. A number that is easy to
        // find goes in first, and its ten characters are then replaced in the finished text. Index
        // 1 is the second point, which the expected sentence calls points[1].
        file["geometry"]["points"][1]["x"] = 123456.789;
        text = file.dump();
        text.replace(text.find("123456.789"), 10, "1e400");
    } else {
        // The JSON pointer names an existing value, which is overwritten. The rest of the file
        // stays as it was saved, so the refusal can only be due to this one value.
        file[json::json_pointer(pointer.toStdString())] = json::parse(value.toStdString());
        text = file.dump();
    }
    const QString bad = folder_.filePath(QStringLiteral("bad.tvlp"));
    {
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.data(), qint64(text.size()));
    }
    const std::string before = window_->document()->documentToJsonString(true);
    QString name;
    QString shown;
    answerBox(QMessageBox::Ok, &name, &shown);
    openThroughMenu(bad);
    QCOMPARE(name, QStringLiteral("openProjectFailedBox"));
    QCOMPARE(shown, QStringLiteral("Could not open project:\n%1\n\n").arg(bad) + sentence);
    QCOMPARE(window_->document()->documentToJsonString(true), before);
    // The project still has the path of the sound file it was saved to.
    QCOMPARE(window_->document()->projectPath(), sound);
}

void TestProjectFiles::pipesAndDevicesAreRefusedAtOnce_data() {
    QTest::addColumn<bool>("pipe");
    QTest::newRow("a pipe, whose open would wait for a writer") << true;
    QTest::newRow("an endless device") << false;
}

void TestProjectFiles::pipesAndDevicesAreRefusedAtOnce() {
    QFETCH(bool, pipe);
    // Stays null in the device row. In the pipe row it is kept until the test ends, so that the
    // helper is there for the whole of the open.
    std::unique_ptr<test_support::FifoRescue> fifo;
    QString path = QStringLiteral("/dev/zero");
    if (pipe) {
        path = folder_.filePath(QStringLiteral("pipe.tvlp"));
        fifo = std::make_unique<test_support::FifoRescue>(QFile::encodeName(path).toStdString());
        QVERIFY(fifo->ok());
    }
    const std::string before = window_->document()->documentToJsonString(true);
    QString name;
    QString text;
    answerBox(QMessageBox::Ok, &name, &text);
    // Opening a pipe for reading waits until someone writes to it, and reading /dev/zero never
    // comes to an end. Both have to be told from a regular file before anything is read, and both
    // rows expect the same sentence.
    openThroughMenu(path);
    QCOMPARE(name, QStringLiteral("openProjectFailedBox"));
    QCOMPARE(
        text,
        QStringLiteral("Could not open project:\n%1\n\ncould not read file: %1 (it is not a regular file)").arg(path));
    QCOMPARE(window_->document()->documentToJsonString(true), before);
}

void TestProjectFiles::oldProjectFilesAreRefused() {
    const QString old = folder_.filePath(QStringLiteral("old.ssproj"));
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    QString name;
    QString text;
    answerFileDialog(old);
    answerBox(QMessageBox::Ok, &name, &text);
    // Two answers are waiting, used in the order of the dialogs: the file dialog first, then the
    // box with the refusal.
    window_->projectFiles()->onOpenProject();
    QCOMPARE(name, QStringLiteral("oldProjectBox"));
    QCOMPARE(text, QStringLiteral("\"%1\" is a project saved by an earlier version (.ssproj). Tarvelo opens .tvlp "
                                  "projects: rename the file to .tvlp (its contents are the same) and open it.")
                       .arg(old));
    // The refusal leaves no step on the undo stack, so there is nothing to undo.
    QCOMPARE(window_->undoStack()->count(), 0);
}

void TestProjectFiles::materialDifferencesAreAskedAtOpen() {
    tarvelo::ProjectDocument *document = window_->document();
    document->edit() = threeRegions();
    document->edit().materials.push_back({1, QStringLiteral("Clay"), 18, 10, 30, true, QString()});
    // The change covers two parts of the project, so their flags are combined. The snapshot pushed
    // next records all of it as one step.
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials);
    document->pushSnapshotIfChanged(QStringLiteral("Build"));
    const QString path = folder_.filePath(QStringLiteral("differs.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(path));
    // A second case whose own list gives Clay another cohesion.
    json file = json::parse(contentsOf(path));
    // Copied from the first case, so that the two differ in their name and in one cohesion only.
    json second = file["cases"][0];
    second["name"] = "Case 2";
    // Clay has cohesion 10 in the open case and 99 here. Neither value follows from the other, so
    // the open has to ask which one holds.
    second["state"]["materials"][0]["c"] = 99.0;
    file["cases"].push_back(second);
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(file.dump()));
    }

    MainWindow other;
    other.parts().geometryPage->onAddPoint();
    const std::string before = other.document()->documentToJsonString(true);
    // Closing the dialog without a choice must stop the open. Nothing may be settled by default.
    answerNext<CaseMaterialsDialog>([](CaseMaterialsDialog *dialog) { dialog->reject(); });
    QString error;
    QVERIFY(!other.projectFiles()->openProjectFile(path, &error));
    QVERIFY2(error.contains(QStringLiteral("nothing was chosen for them")), qPrintable(error));
    QCOMPARE(other.statusLine()->text(),
             QStringLiteral("Not opened: ") + path +
                 QStringLiteral("; the material values that differ in it were not resolved."));
    QCOMPARE(other.document()->documentToJsonString(true), before);
    // The single step is the point added before; the abandoned open has left no trace in the
    // project or on the stack.
    QCOMPARE(other.undoStack()->count(), 1);

    // The same window tries again, now with the library's value chosen for all differences.
    answerNext<CaseMaterialsDialog>([](CaseMaterialsDialog *dialog) {
        dialog->chooseAll(int(tarvelo::MaterialChoice::UseLibraryValues));
        dialog->accept();
    });
    QVERIFY2(other.projectFiles()->openProjectFile(path, &error), qPrintable(error));
    QVERIFY2(other.statusLine()->text().contains(QStringLiteral("material difference(s) resolved")),
             qPrintable(other.statusLine()->text()));
    const json reopened = json::parse(other.document()->documentToJsonString(true));
    // The second case now has the library's 10 where the file has 99, which shows that the choice
    // reached a case that is not the open one.
    QCOMPARE(reopened.at("cases")[1].at("state").at("materials")[0].at("c"), json(10.0));
}

void TestProjectFiles::newerFilesOpenWithAWarning() {
    const QString path = folder_.filePath(QStringLiteral("newer.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(path));
    json file = json::parse(contentsOf(path));
    // Only the version number is changed. The rest is as this program wrote it, so the open
    // succeeds and the warning is the one thing that differs.
    file["version"] = 99;
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(file.dump()));
    }
    MainWindow other;
    QVERIFY(other.projectFiles()->openProjectFile(path, nullptr));
    const QString warning = other.document()->readNotes().versionWarning;
    QVERIFY(!warning.isEmpty());
    // The warning goes on a second line below the usual message, so the path stays readable on the
    // first.
    QCOMPARE(other.statusLine()->text(), QStringLiteral("Project loaded from ") + path + QLatin1Char('\n') + warning);
    // The same colour is expected when an open has changed values to fit their fields; a step that
    // could not be restored is shown in another, #a00.
    QCOMPARE(other.statusLine()->styleSheet(), QStringLiteral("color: #a60;"));
}

void TestProjectFiles::computedResultsTravelWithThePreference() {
    tarvelo::ProjectDocument *document = window_->document();
    document->edit() = threeRegions();
    document->notifyChanged(tarvelo::ProjectDocument::Section);
    document->pushSnapshotIfChanged(QStringLiteral("Build"));
    // The inputs are noted before the result goes in and are handed to stampCaseResult below,
    // which ties the result to the inputs it is meant for.
    const std::string atStart = document->runInputsNow();
    tarvelo::AnalysisCase &open = document->editCases()[0];
    // The result is filled in by hand, so no analysis has to run: a factor of safety, its method,
    // and one table row whose first two cells are empty.
    open.criticalFs = 1.3;
    open.criticalFsMethod = QStringLiteral("Spencer");
    auto fs = std::make_shared<tarvelo::ResultItem>();
    fs->text = QStringLiteral("1.300");
    fs->data = 1.3;
    open.resultRows = {{nullptr, nullptr, fs}};
    QVERIFY(document->stampCaseResult(0, atStart));

    for (const bool saveComputedFs : {true, false}) {
        // Set before the save, because it decides whether the factor of safety goes into the file.
        // The same document is saved in both passes, so the two files differ through this
        // preference.
        tarvelo::preferencesStore().setValue(QStringLiteral("results/saveComputedFs"), saveComputedFs);
        const QString path =
            folder_.filePath(saveComputedFs ? QStringLiteral("with-fs.tvlp") : QStringLiteral("no-fs.tvlp"));
        QVERIFY(window_->projectFiles()->writeProjectToPath(path));
        // The key is written either way; with the preference off its value is null.
        QCOMPARE(json::parse(contentsOf(path)).at("cases")[0].at("critical_fs").is_null(), !saveComputedFs);
        MainWindow other;
        QVERIFY(other.projectFiles()->openProjectFile(path, nullptr));
        const tarvelo::AnalysisCase &back = other.document()->cases()[0];
        QCOMPARE(back.criticalFs.has_value(), saveComputedFs);
        // A result read from a file is marked as such, which sets it apart from one computed in
        // this window.
        QCOMPARE(back.fromFile, saveComputedFs);
        QCOMPARE(
            other.statusLine()->text().contains(QStringLiteral("; F.S. loaded from file for 1 case(s): computed ")),
            saveComputedFs);
    }
    QVERIFY(document->cases()[0].criticalFs); // saving leaves the results on screen
}

void TestProjectFiles::regionDeletionReachesEveryCaseInOneStep() {
    tarvelo::ProjectDocument *document = window_->document();
    document->edit() = threeRegions();
    document->notifyChanged(tarvelo::ProjectDocument::Section);
    document->pushSnapshotIfChanged(QStringLiteral("Build"));
    // A second case whose regions carry soil values of their own.
    tarvelo::AnalysisCase second = document->cases()[0];
    second.name = QStringLiteral("Case 2");
    // The state of a case that is not open is JSON text, so it is parsed, changed and written
    // back. The new cohesions are 100, 101 and 102 against 1, 11 and 21 in the open case, so a
    // value taken from the wrong case would show.
    json state = json::parse(second.state);
    for (std::size_t k = 0; k < 3; ++k)
        state["geometry"]["regions"][k]["c"] = 100.0 + double(k);
    second.state = state.dump();
    document->editCases().push_back(second);
    document->notifyChanged(tarvelo::ProjectDocument::Cases);
    document->pushSnapshotIfChanged(QStringLiteral("Clone Analysis Case"));
    const int steps = window_->undoStack()->count();

    QTableWidget *regions = window_->parts().geometryPage->regionsTable();
    // Row 1 is the second region, with id 2. Deleting it leaves 100 and 102 in the second case,
    // not 1 and 21, which would be the values of the open case.
    regions->selectRow(1);
    window_->parts().geometryPage->onDeleteRegion();
    // The deletion touches two cases but adds one step, so a single undo brings the region back in
    // both.
    QCOMPARE(window_->undoStack()->count(), steps + 1);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Delete Region"));
    QCOMPARE(storedCohesions(document->cases()[1]), (std::vector<double>{100, 102}));
    // Opened, the other case keeps the soil values of its remaining regions.
    window_->parts().casesPanel->caseList()->setCurrentRow(1);
    QCOMPARE(document->openCaseIndex(), 1);
    QCOMPARE(document->state().regions.size(), std::size_t(2));
    QCOMPARE(document->state().regions[1].c, 102.0);
    // The remaining region keeps its id 3, although it has moved up to the second place.
    QCOMPARE(document->state().regions[1].id, 3);

    // The switch to the second case was no step, so this undoes the deletion. The project returns
    // as it was then, with the first case open.
    window_->undoStack()->undo();
    QCOMPARE(document->openCaseIndex(), 0);
    QCOMPARE(document->state().regions.size(), std::size_t(3));
    QCOMPARE(storedCohesions(document->cases()[1]), (std::vector<double>{100, 101, 102}));
}

void TestProjectFiles::undoShowsItsStepAndItsFailure() {
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    for (QAction *menu : window_->menuBar()->actions()) {
        if (menu->text() == QStringLiteral("&Edit")) {
            // Undo and Redo are taken as the first two entries of the Edit menu.
            undo = menu->menu()->actions().value(0);
            redo = menu->menu()->actions().value(1);
        }
    }
    QVERIFY(undo && redo);
    window_->parts().geometryPage->onAddPoint();
    undo->trigger();
    QCOMPARE(window_->statusLine()->bar()->fullText(), QStringLiteral("Undone: Add Point"));
    redo->trigger();
    QCOMPARE(window_->statusLine()->bar()->fullText(), QStringLiteral("Redone: Add Point"));

    tarvelo::ProjectDocument *document = window_->document();
    // Made to fail when undone: "[]" is valid JSON but a list and not a project. The stack takes
    // ownership of the command and runs its redo at once, which is why the state to go forward to
    // is the current one.
    window_->undoStack()->push(new tarvelo::ProjectSnapshotCommand(
        document, std::make_shared<const tarvelo::DocumentSnapshot>(std::make_shared<const std::string>("[]")),
        std::make_shared<const tarvelo::DocumentSnapshot>(document->sharedLastSnapshot()), QStringLiteral("Broken")));
    undo->trigger();
    QVERIFY2(window_->statusLine()->text().startsWith(QStringLiteral("That step could not be restored")),
             qPrintable(window_->statusLine()->text()));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
    // The point is still there: a step that cannot be restored must not leave the document half
    // changed.
    QCOMPARE(document->state().points.size(), std::size_t(1));
}

void TestProjectFiles::caseListSwitchesCases() {
    tarvelo::ProjectDocument *document = window_->document();
    window_->parts().geometryPage->onAddPoint();
    tarvelo::AnalysisCase second = document->cases()[0];
    second.name = QStringLiteral("Case 2");
    document->editCases().push_back(second);
    document->notifyChanged(tarvelo::ProjectDocument::Cases);
    document->pushSnapshotIfChanged(QStringLiteral("Clone Analysis Case"));
    const int steps = window_->undoStack()->count();
    QListWidget *list = window_->parts().casesPanel->caseList();
    QCOMPARE(list->count(), 2);
    // Added after the second case was copied, so only the first case has it. That makes the text a
    // sign of which case is open.
    document->edit().textAnnotations.push_back({1, 1, QStringLiteral("in case 1")});
    document->notifyChanged(tarvelo::ProjectDocument::Annotations);
    document->pushSnapshotIfChanged(QStringLiteral("Add Text"));

    // Choosing a row in the list is what opens the case, as it is for the user.
    list->setCurrentRow(1);
    QCOMPARE(document->openCaseIndex(), 1);
    QVERIFY(document->state().textAnnotations.empty());
    QCOMPARE(window_->undoStack()->count(), steps + 1); // a switch is no step
    window_->parts().casesPanel->previousCaseAction()->trigger();
    QCOMPARE(document->openCaseIndex(), 0);
    // The text was absent while the second case was open and is back now, so leaving a case keeps
    // its edits.
    QCOMPARE(document->state().textAnnotations.size(), std::size_t(1));
    // The switch came from the action this time, and the list has to follow it.
    QCOMPARE(list->currentRow(), 0);
}

void TestProjectFiles::storedResultsShowWhenReopened() {
    tarvelo::preferencesStore().setValue(QStringLiteral("results/saveComputedFs"), true);
    const QString path = fixtureCopy(QStringLiteral("saved-results.tvlp"));
    QVERIFY(!path.isEmpty());
    // Read from the fixture itself, so the test holds whatever result the file was saved with.
    const double stored = json::parse(contentsOf(path)).at("cases")[0].at("critical_fs").get<double>();
    openThroughMenu(path);
    QCOMPARE(window_->document()->projectPath(), path);
    const tarvelo::AnalysisCase &open = window_->document()->cases()[0];
    QVERIFY(open.fromFile && open.criticalFs);
    QCOMPARE(*open.criticalFs, stored);

    // Everything a run shows of the case: the summary, its rows, the surface with its F.S., the tabs.
    auto *summary = window_->findChild<QLabel *>(QStringLiteral("resultsSummary"));
    QVERIFY(summary);
    QVERIFY2(summary->text() != QStringLiteral("No results yet (F5)"), qPrintable(summary->text()));
    // The tooltip is searched for the value with three decimals, the form in which it is shown.
    QVERIFY2(summary->toolTip().contains(QString::number(stored, 'f', 3)), qPrintable(summary->toolTip()));
    int shownRows = 0;
    for (int row = 0; row < table()->rowCount(); ++row)
        shownRows += table()->isRowHidden(row) ? 0 : 1;
    QVERIFY(shownRows >= 5);
    QVERIFY(window_->canvas()->resultsShown().criticalFsShown);
    QCOMPARE(window_->canvas()->resultsShown().criticalFs, stored);
    auto *tabs = window_->findChild<QTabWidget *>(QStringLiteral("viewTabs"));
    auto *along = window_->findChild<tarvelo::AlongSurfaceTab *>(QStringLiteral("alongSurfaceTab"));
    QVERIFY(tabs && along);
    tabs->setCurrentWidget(along);
    auto *heading = along->findChild<QLabel *>(QStringLiteral("alongSurfaceHeading"));
    QVERIFY2(heading->text().startsWith(QStringLiteral("Slice forces: ")), qPrintable(heading->text()));
}

void TestProjectFiles::storedResultsComeBackWithTheProjectBefore() {
    // A project whose case has results on show; then File > New undone, and an open that fails:
    // each time the project before comes back with its results shown, not only listed.
    tarvelo::preferencesStore().setValue(QStringLiteral("results/saveComputedFs"), true);
    const QString path = fixtureCopy(QStringLiteral("saved-results.tvlp"));
    QVERIFY(!path.isEmpty());
    openThroughMenu(path);
    QVERIFY(window_->document()->cases()[0].criticalFs);
    // Taken from the document after the first open; the later checks compare the canvas with this
    // number.
    const double stored = *window_->document()->cases()[0].criticalFs;
    auto *summary = window_->findChild<QLabel *>(QStringLiteral("resultsSummary"));
    QVERIFY(summary);
    // A failed check in here leaves only the lambda, not the test function, so the test goes on
    // but counts as failed. The text in when tells at which stage it happened.
    const auto resultsOnShow = [&](const char *when) {
        int shownRows = 0;
        for (int row = 0; row < table()->rowCount(); ++row)
            shownRows += table()->isRowHidden(row) ? 0 : 1;
        QVERIFY2(shownRows >= 5, when);
        QVERIFY2(summary->text() != QStringLiteral("No results yet (F5)"), when);
        QVERIFY2(window_->canvas()->resultsShown().criticalFsShown, when);
        QCOMPARE(window_->canvas()->resultsShown().criticalFs, stored);
    };
    resultsOnShow("after the open");

    QAction *newProject = nullptr;
    QAction *undo = nullptr;
    for (QAction *menu : window_->menuBar()->actions()) {
        // Entries without a menu of their own give an empty list and are passed over.
        for (QAction *action : menu->menu() ? menu->menu()->actions() : QList<QAction *>()) {
            if (action->text() == QLatin1String("&New project"))
                newProject = action;
            // Matched by its start only, so that a step name after the word makes no difference.
            if (action->text().startsWith(QLatin1String("&Undo")))
                undo = action;
        }
    }
    QVERIFY(newProject && undo);
    newProject->trigger();
    QVERIFY(window_->document()->state().points.empty());
    // The results must really go from the canvas here; otherwise the check after the undo would
    // pass with nothing restored.
    QVERIFY(!window_->canvas()->resultsShown().criticalFsShown);
    undo->trigger();
    QCOMPARE(window_->document()->projectPath(), path);
    resultsOnShow("after New was undone");

    const QString empty = folder_.filePath(QStringLiteral("empty.tvlp"));
    {
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // No error string is passed, as the reason does not matter here; what counts is the window
    // after the failure.
    QVERIFY(!window_->projectFiles()->openProjectFile(empty, nullptr));
    QCOMPARE(window_->document()->projectPath(), path);
    resultsOnShow("after a failed open");
}

void TestProjectFiles::savingSaysOnceThatResultsStayOut() {
    // Results taken back from a file, then saved with the preference off (the default).
    tarvelo::preferencesStore().setValue(QStringLiteral("results/saveComputedFs"), true);
    const QString path = fixtureCopy(QStringLiteral("saved-results.tvlp"));
    QVERIFY(window_->projectFiles()->openProjectFile(path, nullptr));
    QVERIFY(window_->document()->cases()[0].criticalFs);
    QAction *save = window_->findChild<QAction *>(QStringLiteral("saveProjectAction"));
    QVERIFY(save);

    const QString saved = QStringLiteral("Project saved to ") + path;
    const QString note = QStringLiteral(". The computed F.S. are not stored in the file (Preferences: \"Save "
                                        "computed F.S. in project file\").");
    save->trigger(); // with the preference on, the results go into the file: nothing to say
    QCOMPARE(window_->statusLine()->text(), saved);
    tarvelo::preferencesStore().setValue(QStringLiteral("results/saveComputedFs"), false);
    // Nothing was edited since the last save, yet this one must write the file again: the change
    // of preference alone turns the stored factor of safety into null.
    save->trigger();
    QCOMPARE(window_->statusLine()->text(), saved + note);
    QVERIFY(json::parse(contentsOf(path)).at("cases")[0].at("critical_fs").is_null());
    // The same save once more, with the results still left out, but the note has been given and is
    // not repeated.
    save->trigger();
    QCOMPARE(window_->statusLine()->text(), saved);
}

void TestProjectFiles::casesWithSectionsOfTheirOwnAreAsked() {
    // "Higher crest" has its crest 5 m above the open case's.
    const QString path = fixtureCopy(QStringLiteral("two-sections.tvlp"));
    window_->parts().geometryPage->onAddPoint();
    // Saved with the added point, so that File > Open goes straight to the file dialog without
    // first asking about unsaved changes.
    QVERIFY(window_->projectFiles()->writeProjectToPath(folder_.filePath(QStringLiteral("before.tvlp"))));
    const std::string before = window_->document()->documentToJsonString(true);
    QString name;
    QString text;
    QString failure;
    answerNext<QMessageBox>([&](QMessageBox *box) {
        name = box->objectName();
        text = box->text();
        // Set up from inside the answer because both dialogs are message boxes. Started any
        // earlier, this second poll could take the first box, and the one with the reason would
        // stay open.
        answerBox(QMessageBox::Ok, nullptr, &failure); // the failed open says why
        box->button(QMessageBox::Cancel)->click();
    });
    openThroughMenu(path);
    QCOMPARE(name, QStringLiteral("caseSectionsDifferBox"));
    QVERIFY2(failure.endsWith(QStringLiteral("Its cases have sections of their own, and one section for all of them "
                                             "was declined, so it was not opened.")),
             qPrintable(failure));
    QVERIFY2(text.startsWith(QStringLiteral("The section of \"Higher crest\" in this file is not the one of the open "
                                            "case \"Case 1\".")),
             qPrintable(text));
    // Declining leaves the project that was open exactly as it was, including the point added
    // above.
    QCOMPARE(window_->document()->documentToJsonString(true), before);
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Not opened: ") + path + QStringLiteral("; its cases have sections of their own."));

    // Accepted: every case runs on the open case's section.
    answerBox(QMessageBox::Open);
    openThroughMenu(path);
    QCOMPARE(window_->document()->projectPath(), path);
    QCOMPARE(window_->document()->cases().size(), std::size_t(2));
    // The second case has to be opened for the check below, since state() holds the open case's
    // section.
    window_->parts().casesPanel->caseList()->setCurrentRow(1);
    QCOMPARE(window_->document()->openCaseIndex(), 1);
    for (const slope_stability::RegionPoint &point : window_->document()->state().points)
        QVERIFY(point.y <= 15.0);

    // A file whose cases share the section opens without the question (a box would stay unanswered).
    MainWindow other;
    QVERIFY(other.projectFiles()->openProjectFile(fixtureCopy(QStringLiteral("saved-results.tvlp")), nullptr));
}

void TestProjectFiles::valuesBroughtIntoRangeAreNamedAtOpen() {
    // A unit weight of water in lb/ft3 and more slices than the field takes.
    const QString path = fixtureCopy(QStringLiteral("gamma-w-62.tvlp"));
    openThroughMenu(path);
    QCOMPARE(window_->document()->projectPath(), path);
    // Both values are compared in the document and not only in the message: 62.4 became 20 and 500
    // became 200, the largest values that their fields take.
    QCOMPARE(window_->document()->state().settings.gammaW, 20.0);
    QCOMPARE(window_->document()->state().analysis.sliceCount, 200);
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a60;"));
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Project loaded from ") + path +
                 QStringLiteral("\nValues outside the range of their fields were changed: unit weight of water 62.4 "
                                "-> 20; number of slices 500 -> 200. Check them before running."));
    // The bar keeps only the first line, and the next message replaces it: the changed values stay in
    // the import-notes window until it is closed.
    QStringList notes;
    int windows = 0;
    // The notes window is a top-level widget of its own, so it is looked for among all those of
    // the application. The cast gives null for windows of other types, and hidden ones do not
    // count.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *shown = qobject_cast<tarvelo::ImportNotesWindow *>(top);
        if (!shown || !shown->isVisible())
            continue;
        ++windows;
        for (const tarvelo::ImportNoteGroup &group : shown->groups())
            notes += group.notes;
        // Closed only after its notes were read, and so that it does not stay open during the
        // tests that follow.
        shown->close();
    }
    QCOMPARE(windows, 1);
    QCOMPARE(notes, (QStringList{QStringLiteral("unit weight of water 62.4 -> 20"),
                                 QStringLiteral("number of slices 500 -> 200")}));
}

void TestProjectFiles::searchCountsBeyondTheirFieldsAreReadAsTheFieldsShowThem() {
    // A 100 x 100 grid of 100 radius lines and entry-exit counts above the page's fields: the page could only show
    // its largest values while the search ran the file's.
    const QString path = fixtureCopy(QStringLiteral("search-counts-beyond-fields.tvlp"));
    openThroughMenu(path);
    QCOMPARE(window_->document()->projectPath(), path);
    const tarvelo::SearchSettings &search = window_->document()->state().analysis.search;
    // Pairs the name of each field with the count in the document after the open, so that one loop
    // can compare all six.
    const struct {
        const char *field;
        int recorded;
    } counts[] = {{"gridXIncSpin", search.gridXInc},
                  {"gridYIncSpin", search.gridYInc},
                  {"gridRadiiSpin", search.radii},
                  {"entryExitLeftInc", search.entryExit.leftInc},
                  {"entryExitRightInc", search.entryExit.rightInc},
                  {"entryExitRadiusInc", search.entryExit.radiusInc}};
    for (const auto &count : counts) {
        auto *spin = window_->findChild<QSpinBox *>(QLatin1String(count.field));
        QVERIFY2(spin, count.field);
        // A spin box limits its own value, so it would show 50 for a count of 99 in any case. Only
        // the comparison with the document shows that the search will run with the number on the
        // page.
        QCOMPARE(spin->value(), count.recorded);
        // Equal to the maximum as well: a count beyond its field becomes the nearest value
        // allowed, as 139 becomes 50 and 150 becomes 100, and not some default.
        QCOMPARE(spin->value(), spin->maximum());
    }
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a60;"));
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Project loaded from ") + path +
                 QStringLiteral("\nValues outside the range of their fields were changed: entry-exit left increments "
                                "139 -> 50; entry-exit right increments 139 -> 50; entry-exit radius increments 150 "
                                "-> 100; grid increments X 99 -> 50; grid increments Y 99 -> 50; radius lines 100 -> "
                                "50. Check them before running."));
}

void TestProjectFiles::fileDialogsListWithoutOpeningFiles_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("before"); // a dialog answered with OK before the file dialog, or none
    QTest::newRow("open") << QStringLiteral("openProjectAction") << QString();
    QTest::newRow("save as") << QStringLiteral("saveProjectAsAction") << QString();
    // The only command here that shows a dialog of its own first, which has to be accepted before
    // the file dialog comes.
    QTest::newRow("export picture") << QStringLiteral("exportPictureAction") << QStringLiteral("exportPictureDialog");
    QTest::newRow("export gsz") << QStringLiteral("exportGszAction") << QString();
    QTest::newRow("import gsz") << QStringLiteral("importGszAction") << QString();
    QTest::newRow("import tvd") << QStringLiteral("importTvdAction") << QString();
    QTest::newRow("import dxf") << QStringLiteral("importDxfAction") << QString();
}

void TestProjectFiles::fileDialogsListWithoutOpeningFiles() {
    // A file the dialog opened to guess its type could be one that never answers (/proc/kmsg): the window
    // would wait for it for good. Any open of a listed file is seen through inotify; the pipe beside it
    // is rescued by a writer, so that a dialog that opens it cannot hang the test.
    QFETCH(QString, action);
    QFETCH(QString, before);
    QVERIFY(folder_.isValid());
    const QString listed = folder_.filePath(QStringLiteral("listed"));
    QVERIFY(QDir().mkpath(listed));
    {
        QFile file(listed + QStringLiteral("/slope.tvlp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    const test_support::FifoRescue pipe(QFile::encodeName(listed + QStringLiteral("/pipe.tvlp")).toStdString());
    QVERIFY(pipe.ok());
    // Non-blocking, so that the reading at the end stops once no events are left instead of
    // waiting for more.
    const int watch = inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    // Watched only now, after slope.tvlp was written, so that opening it for that purpose is not
    // counted against the dialog.
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(listed).constData(), IN_OPEN) >= 0);

    // A section to export, saved so that no question comes before the dialog.
    window_->parts().geometryPage->onAddPoint();
    // Saved in the parent folder, which is not watched, so this file adds no events.
    QVERIFY(window_->projectFiles()->writeProjectToPath(folder_.filePath(QStringLiteral("section.tvlp"))));
    // The first modal dialog to appear ends this poll whatever its name, but only the expected one
    // is accepted.
    if (!before.isEmpty())
        answerNext<QDialog>([before](QDialog *dialog) {
            if (dialog->objectName() == before)
                dialog->accept();
        });
    // Shared with the answer, which may outlive this function when the dialog never shows.
    struct Seen {
        bool shown = false;
        bool listed = false;
    };
    const auto seen = std::make_shared<Seen>();
    answerNext<QFileDialog>([seen, listed](QFileDialog *dialog) {
        seen->shown = true;
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *model = dialog->findChild<QFileSystemModel *>();
        // Both are parts of Qt's own file dialog. Without them listed stays false and the test
        // fails, where it would otherwise pass with nothing looked at.
        if (edit && model) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, listed + QLatin1Char('/'));
            // Listed once the file's row carries its type, which is what the dialog works out per file.
            const QString file = listed + QStringLiteral("/slope.tvlp");
            // The folder is read in the background, so the event loop has to run while waiting;
            // after 60 s the wait gives up and listed stays false.
            seen->listed = QTest::qWaitFor([&] { return !model->type(model->index(file)).isEmpty(); }, 60000);
        }
        // Rejected, so that the command itself neither opens nor writes a file in the watched
        // folder.
        dialog->reject();
    });
    QAction *command = window_->findChild<QAction *>(action);
    QVERIFY(command);
    command->trigger();
    QVERIFY(seen->shown);
    // Without these two checks a dialog that never came up or never read the folder would pass,
    // since it would have opened nothing.
    QVERIFY(seen->listed);

    QStringList opened;
    char events[4096];
    // One read can return several events. The loop ends when a read gives nothing more, which on
    // this non-blocking descriptor is an error result of -1.
    for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
        for (char *at = events; at < events + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            // Reading the folder opens the folder itself, and that is allowed. Such events carry
            // the directory flag or no name; what remains are opens of files in it.
            if (!(event->mask & IN_ISDIR) && event->len > 0)
                opened << QString::fromLocal8Bit(event->name);
            // Events vary in length: a fixed header followed by len bytes holding the name and its
            // zero padding. With a 16-byte header and a len of 16, the next event starts 32 bytes
            // further on.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // Compared as a list, so a failure prints the names of the files that were opened.
    QCOMPARE(opened, QStringList());
}

void TestProjectFiles::failedSaveAsLeavesTheRememberedFolder() {
#ifdef Q_OS_UNIX
    // A folder that did not take the project is not offered to the next Open or Save As.
    QVERIFY(folder_.isValid());
    const QString taking = folder_.filePath(QStringLiteral("taking"));
    QVERIFY(QDir().mkpath(taking));
    const QString good = taking + QStringLiteral("/good.tvlp");
    answerFileDialog(good);
    // A save that succeeds comes first, so that there is a remembered folder for the failed one to
    // leave alone.
    window_->findChild<QAction *>(QStringLiteral("saveProjectAsAction"))->trigger();
    QCOMPARE(window_->document()->projectPath(), good);

    const QString other = folder_.filePath(QStringLiteral("refusing"));
    QVERIFY(QDir().mkpath(other));
    // The device is full from the moment the dialog has gone (it writes its own settings as it goes)
    // until the failure is shown: no byte of the project can be written.
    auto limit = std::make_shared<std::optional<test_support::FileSizeLimit>>();
    answerNext<QFileDialog>([limit, other](QFileDialog *dialog) {
        // Tied to the end of the dialog object, which lies between accepting the name and writing
        // the project. The limit is shared through a pointer because this answer sets it and the
        // next one lifts it.
        QObject::connect(dialog, &QObject::destroyed, [limit] { limit->emplace(0); });
        // The project's own file is selected in the list, and a selection goes before the typed name.
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            view->clearSelection();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(other + QStringLiteral("/full.tvlp"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QString name;
    answerNext<QMessageBox>([limit, &name](QMessageBox *box) {
        // Lifted before anything else, so that only the project's save has met the limit.
        limit->reset();
        name = box->objectName();
        box->reject();
    });
    window_->findChild<QAction *>(QStringLiteral("saveProjectAsAction"))->trigger();
    // Lifts the limit also when no box came up; on an empty optional this does nothing.
    limit->reset();
    QCOMPARE(name, QStringLiteral("saveFailedBox"));
    // The project still belongs to the file in the first folder.
    QCOMPARE(window_->document()->projectPath(), good);

    QString offered;
    // The folder in which the next dialog opens shows what was remembered; the dialog is then
    // dismissed without opening anything.
    answerNext<QFileDialog>([&offered](QFileDialog *dialog) {
        offered = dialog->directory().absolutePath();
        dialog->reject();
    });
    window_->findChild<QAction *>(QStringLiteral("openProjectAction"))->trigger();
    QCOMPARE(offered, QDir(taking).absolutePath());
#else
    QSKIP("The file size limit that stands for a full device is a POSIX one.");
#endif
}

QTEST_MAIN(TestProjectFiles)
#include "moc_WindowTestCase.cpp"
#include "tst_projectfiles.moc"
