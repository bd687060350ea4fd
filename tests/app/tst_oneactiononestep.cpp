// What a user's action does to the project, as the window records it: a dialog closed with OK, or
// an edit finished, without a change changes nothing (no undo step, the result still holds, no
// status text, the project no more modified, the file the same); and an action that changes
// several values or records is one undo step, which undo takes back whole and redo puts back whole.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"
#include "canvas/SlopeCanvas.h"
#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/ReinforcePage.h"
#include "inputs/WaterPage.h"
#include "templates/TemplateJobs.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

// Runs work on the next modal dialog or popup menu of that object name once it shows (polled: it
// opens inside the call under test, perhaps inside another). One that never shows is given up
// after a bounded number of polls; the checks that follow then fail.
void onNext(const QString &name, std::function<void(QWidget *)> work) {
    // The lambda holds copies of the name, the work and the shared counter, so they live on after
    // this function returns. Whatever the work itself refers to must still exist when the widget
    // shows. Each call has its own timer, so one may be started from inside the work of another.
    auto *poll = new QTimer;
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, polls, name, work] {
        // A popup menu is not a modal widget, so both have to be asked for. Either may be null
        // when nothing of its kind is open.
        for (QWidget *shown : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
            // Widgets with other names are left alone and the polling goes on, so several waits
            // can run side by side.
            if (shown && shown->objectName() == name) {
                // The timer stops before the work runs. The work may open another dialog with an
                // event loop of its own, where a further tick would run it a second time.
                poll->stop();
                poll->deleteLater();
                work(shown);
                return;
            }
        }
        // 1500 polls at 10 ms come to about 15 seconds, counted as ticks of this timer and not as
        // measured time.
        if (++*polls > 1500) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// Uses the first button box found under the dialog. A failed check leaves this function alone, and
// the caller then carries on with the dialog still open.
void clickButton(QWidget *dialog, QDialogButtonBox::StandardButton which) {
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(which));
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

// The object name doubles as the failure message, so the log tells which button was missing.
void clickNamed(QWidget *parent, const char *name) {
    auto *button = parent->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types text into the number field `name` of a dialog over what it shows, as a user would.
void typeInto(QWidget *dialog, const char *name, const QString &text) {
    // Selecting the old text first makes the keys replace it; otherwise "1.5" would be inserted
    // into the number shown. No Tab or Return follows, so the value is taken up when the focus
    // moves on or the dialog is closed with OK.
    auto *field = dialog->findChild<QAbstractSpinBox *>(QString::fromLatin1(name));
    QVERIFY2(field, name);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A file that cannot be opened reads as empty, so two missing files would compare as equal. The
// caller checks that both writes succeeded before it compares.
QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every key of the preference store with its value.
QMap<QString, QVariant> storedPreferences() {
    // An absent key has no entry here, so a key written with its default value shows up as a
    // difference between two snapshots, even though reading it would give the same setting.
    QMap<QString, QVariant> all;
    const QSettings store = tarvelo::preferencesStore();
    for (const QString &key : store.allKeys())
        all.insert(key, store.value(key));
    return all;
}

} // namespace

// Two table-driven tests share the member names: prepare() brings the project to the state a row
// needs, and act() carries out the user's action. One test expects that nothing is left behind,
// the other that exactly one step is.
class TestOneActionOneStep : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void okWithNothingChangedChangesNothing_data();
    void okWithNothingChangedChangesNothing();
    void preferencesOkWithNothingChangedWritesNothing();
    void severalRowsTakeOnlyWhatWasChanged();
    void oneActionIsOneUndoStep_data();
    void oneActionIsOneUndoStep();

private:
    // File > New from template, the piling wall as the dialog offers it.
    void newPilingWall();
    // The records changed as a file could hold them, recorded as a step of their own.
    void setUp(tarvelo::ProjectDocument::Parts parts, const std::function<void(tarvelo::ProjectState &)> &change);
    // A member without a branch here, such as "gammaW" or "template", needs nothing beyond the
    // piling wall and passes through unchanged.
    void prepare(const QString &member);
    // Each branch has to note the status line just before the click or key that finishes the
    // action, because the caller compares the final text with it.
    void act(const QString &member);
    // Clicks a dialog's button after noting the status line as the dialog leaves it.
    void finish(QWidget *dialog, QDialogButtonBox::StandardButton which);
    // Matches the whole text, with the "&" of the shortcut and the dots. Gives null when no action
    // of the window has it.
    QAction *actionNamed(const QString &text) const;
    void selectRegion(int row);
    // Clicks the first reinforcement row, then Ctrl+clicks the next ones up to count.
    void pickRows(int count);
    // Makes the main window active and puts the focus on the canvas. In a text field Ctrl+Z could
    // be taken by the field's own undo and never reach the project.
    void activateForKeys();
    // Ctrl+Z and Ctrl+Shift+Z on the window.
    void undoByKey();
    void redoByKey();

    // The status text as it stood just before the finishing click. It is cleared before each
    // action, so a dialog that never opened is not compared with a text left from earlier.
    QString statusAtOk_;
};

// ---------------------------------------------------------------------------------------------
// Helpers

void TestOneActionOneStep::newPilingWall() {
    // The wait is set up before the trigger because the template dialog opens inside it. The three
    // steps choose the card, go on to the job's fields and generate with the values offered.
    onNext(QStringLiteral("templateDialog"), [](QWidget *dialog) {
        dialog->findChild<QListWidget *>(QStringLiteral("templateCards"))->setCurrentRow(tarvelo::kJobPilingWall);
        clickNamed(dialog, "templateNext");
        clickNamed(dialog, "templateGenerate");
    });
    window_->findChild<QAction *>(QStringLiteral("newFromTemplateAction"))->trigger();
    // Later code takes the first reinforcement with front(), which needs at least one.
    QVERIFY(!window_->document()->state().reinforcements.empty());
}

// The parts named must cover what the change touches, as they are what the document is told has
// changed. The snapshot comes last, so the setup is a step of its own and does not mix with the
// action under test.
void TestOneActionOneStep::setUp(tarvelo::ProjectDocument::Parts parts,
                                 const std::function<void(tarvelo::ProjectState &)> &change) {
    change(window_->document()->edit());
    window_->document()->notifyChanged(parts);
    window_->document()->pushSnapshotIfChanged(QStringLiteral("Set up"));
}

void TestOneActionOneStep::finish(QWidget *dialog, QDialogButtonBox::StandardButton which) {
    // Read before the click, since closing the dialog may write a new text; that difference is
    // what the caller looks for.
    statusAtOk_ = window_->statusLine()->text();
    clickButton(dialog, which);
}

QAction *TestOneActionOneStep::actionNamed(const QString &text) const {
    for (QAction *action : window_->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void TestOneActionOneStep::selectRegion(int row) {
    window_->parts().geometryPage->regionsTable()->selectRow(row);
}

void TestOneActionOneStep::pickRows(int count) {
    QTableWidget *table = window_->parts().reinforcePage->reinforcementsTable();
    // The rectangle is in the coordinates of the viewport, so the clicks are sent to the viewport
    // and not to the table.
    const auto rowCentre = [table](int row) { return table->visualItemRect(table->item(row, 0)).center(); };
    // The plain click drops any earlier selection and the Ctrl+clicks add to it, which is why the
    // count can be checked exactly afterwards.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    for (int row = 1; row < count; ++row)
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(row));
    QCOMPARE(int(window_->parts().reinforcePage->selectedRows().size()), count);
}

void TestOneActionOneStep::activateForKeys() {
    // A dialog just closed may still be the active window until it is deleted: the keys go to the
    // main window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_->activateWindow();
    // Activation is up to the window system and may take a moment; keys sent before it could go
    // elsewhere.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->canvas()->setFocus();
}

void TestOneActionOneStep::undoByKey() {
    activateForKeys();
    QTest::keySequence(window_.get(), QKeySequence::Undo);
}

void TestOneActionOneStep::redoByKey() {
    activateForKeys();
    // The standard Redo key is not the same on every platform, so the combination is spelled out.
    QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

// ---------------------------------------------------------------------------------------------
// OK with nothing changed

void TestOneActionOneStep::okWithNothingChangedChangesNothing_data() {
    // The values are keys for prepare() and act(), and both go by the same spelling. The row names
    // are for the log.
    QTest::addColumn<QString>("member");
    QTest::newRow("reinforcement dialog") << "reinforcement";
    QTest::newRow("reinforcement dialog over two rows") << "reinforcement rows";
    QTest::newRow("soil dialog of a region's own values beyond its fields") << "soil custom";
    QTest::newRow("soil dialog of a material beyond its fields") << "soil material";
    QTest::newRow("water line generated again") << "water line";
    QTest::newRow("unit weight of water left with Tab") << "gammaW";
    QTest::newRow("ru left with Tab") << "ru";
    QTest::newRow("crack angle left with Tab") << "crack angle";
    QTest::newRow("crack water left with Tab") << "crack water";
    QTest::newRow("move to the point as shown") << "move to point";
    QTest::newRow("rename to the name as it is") << "rename";
    QTest::newRow("the same template again") << "template";
    QTest::newRow("the same water table pasted over itself") << "paste";
}

void TestOneActionOneStep::prepare(const QString &member) {
    using tarvelo::ProjectDocument;
    if (member == QLatin1String("reinforcement rows")) {
        setUp(ProjectDocument::Reinforcement, [](tarvelo::ProjectState &project) {
            // A copy of the first pile, moved 1 m to the left and given its own capacity and
            // spacing. The two rows then differ in several fields, so a dialog that wrote its
            // shown values to both would be caught.
            slope_stability::Reinforcement second = project.reinforcements.front();
            second.x1 -= 1.0;
            second.x2 -= 1.0;
            second.pile_shear_capacity = 150.0;
            second.pile_spacing = 1.75;
            project.reinforcements.push_back(second);
        });
    } else if (member == QLatin1String("soil custom")) {
        // Values a file can hold and the dialog's fields cannot show as they are.
        setUp(ProjectDocument::Section, [](tarvelo::ProjectState &project) {
            // With -1 the region is tied to no material of the library, so the dialog edits the
            // region's own values.
            project.regionMaterialIds[0] = -1;
            project.regions[0].unit_weight = 120.0;
        });
    } else if (member == QLatin1String("soil material")) {
        setUp(ProjectDocument::Section | ProjectDocument::Materials, [](tarvelo::ProjectState &project) {
            tarvelo::Material &material = project.materials.front();
            material.unitWeight = 120.0;
            // The regions tied to the material carry copies of its values, so they are brought to
            // the same 120. Otherwise the project would start out of step with itself and OK could
            // have something to change.
            tarvelo::copyMaterialToLinkedRegions(project, material);
        });
    } else if (member == QLatin1String("water line") || member == QLatin1String("paste")) {
        window_->goToPage(MainWindow::Water);
        window_->parts().waterPage->porePressureModeCombo()->setCurrentIndex(1);
        // Generates the line once with the offered values, so that the action can either generate
        // it again or copy it and paste it over itself.
        onNext(QStringLiteral("waterLineDialog"), [](QWidget *dialog) { clickNamed(dialog, "waterLineGenerate"); });
        clickNamed(window_->parts().waterPage, "generateWaterLineButton");
        QVERIFY(window_->document()->state().water.waterTablePoints.size() >= 2);
    } else if (member == QLatin1String("ru")) {
        window_->goToPage(MainWindow::Water);
        window_->parts().waterPage->porePressureModeCombo()->setCurrentIndex(2);
    } else if (member == QLatin1String("crack water")) {
        // The crack is switched on so that its water field can be used; act() insists that the
        // field is enabled before it sends a key.
        setUp(ProjectDocument::Water, [](tarvelo::ProjectState &project) { project.tensionCrack.enabled = true; });
    } else if (member == QLatin1String("crack angle")) {
        setUp(ProjectDocument::Water, [](tarvelo::ProjectState &project) {
            project.tensionCrack.angleEnabled = true;
            project.tensionCrack.angleDeg = 62.5;
        });
    } else if (member == QLatin1String("move to point")) {
        // A corner of the wall's first region a little off the millimetre the dialog shows.
        setUp(ProjectDocument::Section, [](tarvelo::ProjectState &project) {
            // The region holds point ids and not positions, so the point is searched for by id.
            // Moved by 0.0004, a coordinate of 10 becomes 10.0004 but is still shown as 10.000,
            // and applying the shown value must not pull it back.
            const int id = project.regions[0].point_ids[0];
            for (slope_stability::RegionPoint &point : project.points) {
                if (point.id == id)
                    point.x += 0.0004;
            }
        });
    } else if (member == QLatin1String("rename")) {
        // The space at the end is deliberate data: accepting the name as it stands must not trim
        // it and so make a change.
        window_->document()->editCases()[0].name = QStringLiteral("Case 1 ");
        window_->document()->notifyChanged(ProjectDocument::Cases);
        window_->document()->pushSnapshotIfChanged(QStringLiteral("Set up"));
    }
}

void TestOneActionOneStep::act(const QString &member) {
    // Runs later, from the poll inside the dialog, and hands over to finish() so that the status
    // text is noted before OK is clicked.
    const auto ok = [this](QWidget *dialog) { finish(dialog, QDialogButtonBox::Ok); };
    tarvelo::ReinforcePage *reinforce = window_->parts().reinforcePage;
    if (member.startsWith(QLatin1String("reinforcement"))) {
        window_->goToPage(MainWindow::Reinforce);
        pickRows(member == QLatin1String("reinforcement") ? 1 : 2);
        onNext(QStringLiteral("reinforcementDialog"), ok);
        clickNamed(reinforce, "reinforcementEdit");
    } else if (member.startsWith(QLatin1String("soil"))) {
        window_->goToPage(MainWindow::Geometry);
        selectRegion(0);
        onNext(QStringLiteral("regionSoilDialog"), ok);
        clickNamed(window_->parts().geometryPage, "regionSoilProperties");
    } else if (member == QLatin1String("water line")) {
        // This dialog is finished with its Generate button and not with OK, so the status line is
        // noted here without finish().
        onNext(QStringLiteral("waterLineDialog"), [this](QWidget *dialog) {
            statusAtOk_ = window_->statusLine()->text();
            clickNamed(dialog, "waterLineGenerate");
        });
        clickNamed(window_->parts().waterPage, "generateWaterLineButton");
    } else if (member == QLatin1String("gammaW") || member == QLatin1String("ru") ||
               member == QLatin1String("crack angle") || member == QLatin1String("crack water")) {
        window_->goToPage(MainWindow::Water);
        const char *name = member == QLatin1String("gammaW")        ? "gammaW"
                           : member == QLatin1String("ru")          ? "ruSpin"
                           : member == QLatin1String("crack angle") ? "crackAngleSpin"
                                                                    : "crackWaterFraction";
        auto *field = window_->parts().waterPage->findChild<QAbstractSpinBox *>(QString::fromLatin1(name));
        // A hidden or disabled field could not take the focus, and the Tab would then prove
        // nothing about it.
        QVERIFY2(field && field->isVisibleTo(window_.get()) && field->isEnabled(), name);
        // Must come before the field takes the focus, since it moves the focus to the canvas.
        activateForKeys();
        field->setFocus();
        QVERIFY(field->hasFocus());
        statusAtOk_ = window_->statusLine()->text();
        // Leaving a spin box ends its edit just as Return does, so this is the moment when a
        // rounded or clamped value could be written back to the project.
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
    } else if (member == QLatin1String("move to point")) {
        window_->goToPage(MainWindow::Geometry);
        selectRegion(0);
        QAction *move = actionNamed(QStringLiteral("Move / &Offset..."));
        QVERIFY(move);
        move->trigger();
        // The dialog does not block the trigger, so it is looked up afterwards and driven
        // directly.
        QDialog *dialog = window_->findChild<QDialog *>(QStringLiteral("moveOffsetDialog_"));
        QVERIFY(dialog);
        clickNamed(dialog, "toPoint");
        // Noted before Apply and not before Close, because Apply is the click that could change
        // the project.
        statusAtOk_ = window_->statusLine()->text();
        clickButton(dialog, QDialogButtonBox::Apply);
        clickButton(dialog, QDialogButtonBox::Close);
    } else if (member == QLatin1String("rename")) {
        onNext(QStringLiteral("renameCaseDialog"), [this](QWidget *dialog) {
            statusAtOk_ = window_->statusLine()->text();
            // Accepts the name exactly as the dialog shows it. The cast rests on the object name,
            // which onNext has already matched.
            static_cast<QInputDialog *>(dialog)->accept();
        });
        clickNamed(window_.get(), "casesRename");
    } else if (member == QLatin1String("template")) {
        // Noted before the whole command, since newPilingWall() drives its dialog itself and
        // leaves no place to note it later.
        statusAtOk_ = window_->statusLine()->text();
        newPilingWall();
    } else if (member == QLatin1String("paste")) {
        auto *table = window_->parts().waterPage->findChild<QTableWidget *>(QStringLiteral("waterTableTable"));
        QVERIFY(table);
        table->setFocus();
        // The table is copied onto the clipboard by its own Ctrl+C, so the paste brings back the
        // text the table gives for its values, and a loss in that round trip would show as a
        // change.
        table->selectAll();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        onNext(QStringLiteral("pasteDialog"), [this](QWidget *dialog) {
            clickNamed(dialog, "replace");
            finish(dialog, QDialogButtonBox::Ok);
        });
        // Sent after the wait for the paste dialog is in place, because the key press does not
        // return while that dialog is open.
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    }
}

void TestOneActionOneStep::okWithNothingChangedChangesNothing() {
    QFETCH(QString, member);
    QVERIFY(showForKeys());
    newPilingWall();
    prepare(member);
    // Comes after prepare(), as the result must belong to the prepared project and still hold when
    // the action starts.
    run();
    QTemporaryDir folder;
    const QString before = folder.filePath(QStringLiteral("before.tvlp"));
    // Besides giving a file to compare with, saving clears the modified mark. The later check then
    // speaks of the action alone, and the template command has no unsaved changes to ask about.
    QVERIFY(window_->projectFiles()->writeProjectToPath(before));
    const tarvelo::AnalysisCase &open = window_->document()->cases().front();
    QVERIFY(open.criticalFs);
    // Copied as a number, because the reference to the case need not stay valid through an action
    // that replaces the cases. For the same reason the case is fetched again afterwards.
    const double fs = *open.criticalFs;
    const int steps = window_->undoStack()->count();
    const QString lastStep = window_->undoStack()->undoText();
    const std::string document = window_->document()->documentToJsonString(true);
    statusAtOk_.clear();

    act(member);

    // The count and the name are both compared: a step that took the place of the last one could
    // leave the count as it was.
    QCOMPARE(window_->undoStack()->count(), steps);
    QCOMPARE(window_->undoStack()->undoText(), lastStep);
    QVERIFY(!window_->document()->isModified());
    const tarvelo::AnalysisCase &after = window_->document()->cases().front();
    // Compared without tolerance, as the stored number itself must still be there.
    QVERIFY2(after.criticalFs && *after.criticalFs == fs, "the case's result went");
    QVERIFY(window_->canvas()->hasCriticalFs());
    QCOMPARE(window_->statusLine()->text(), statusAtOk_);
    QVERIFY(window_->document()->documentToJsonString(true) == document);
    const QString saved = folder.filePath(QStringLiteral("after.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(saved));
    // Compared byte by byte, which also covers whatever is written to the file and not to the JSON
    // text compared above.
    QCOMPARE(contentsOf(saved), contentsOf(before));
}

// The preference store keeps every key as it was: absent keys absent, and a limit of more decimals
// than its field shows as stored.
void TestOneActionOneStep::preferencesOkWithNothingChangedWritesNothing() {
    {
        // The block ends the store's life before the snapshot is taken, and a QSettings object
        // writes out its pending changes when it is destroyed.
        QSettings store = tarvelo::preferencesStore();
        store.setValue(QStringLiteral("display/fsLimit1"), 1.555);
        store.setValue(QStringLiteral("display/fsLimit2"), 1.3);
        store.setValue(QStringLiteral("display/fsLimit3"), 1.0);
        store.setValue(QStringLiteral("display/soilPalette"), QStringLiteral("EARTH"));
    }
    // Taken after the block, so it holds the four values just set along with whatever other keys
    // exist, and an added, removed or rounded entry makes the comparison fail.
    const QMap<QString, QVariant> before = storedPreferences();
    const int steps = window_->undoStack()->count();
    onNext(QStringLiteral("preferencesDialog"), [](QWidget *dialog) { clickNamed(dialog, "preferencesOk"); });
    window_->findChild<QAction *>(QStringLiteral("preferencesAction"))->trigger();
    QCOMPARE(storedPreferences(), before);
    QCOMPARE(window_->undoStack()->count(), steps);
    QVERIFY(!window_->document()->isModified());
}

// ---------------------------------------------------------------------------------------------
// Several rows in one dialog

// Edit... on two picked piles with one value typed gives both that value, and each keeps its own
// ends and every value the user left alone; one undo step takes it back.
void TestOneActionOneStep::severalRowsTakeOnlyWhatWasChanged() {
    QVERIFY(showForKeys());
    newPilingWall();
    prepare(QStringLiteral("reinforcement rows"));
    // A copy and not a reference, since the edit changes the records in the state and the old
    // values are needed for the comparison.
    const std::vector<slope_stability::Reinforcement> was = window_->document()->state().reinforcements;
    QCOMPARE(was.size(), std::size_t(2));
    const int steps = window_->undoStack()->count();
    const std::string before = window_->document()->documentToJsonString(true);

    tarvelo::ReinforcePage *reinforce = window_->parts().reinforcePage;
    window_->goToPage(MainWindow::Reinforce);
    pickRows(2);
    onNext(QStringLiteral("reinforcementDialog"), [](QWidget *dialog) {
        // The one field touched. The two rows differ in their ends, capacity and spacing, so those
        // must come through OK as they were.
        typeInto(dialog, "reinfShearReduction", QStringLiteral("1.5"));
        clickButton(dialog, QDialogButtonBox::Ok);
    });
    clickNamed(reinforce, "reinforcementEdit");

    const std::vector<slope_stability::Reinforcement> &now = window_->document()->state().reinforcements;
    for (std::size_t k = 0; k < 2; ++k) {
        // Both rows take 1.5, while the second pile keeps its capacity of 150, its spacing of 1.75
        // and its place 1 m to the left of the first.
        QCOMPARE(now[k].shear_reduction, 1.5);
        QCOMPARE(now[k].x1, was[k].x1);
        QCOMPARE(now[k].x2, was[k].x2);
        QCOMPARE(now[k].pile_shear_capacity, was[k].pile_shear_capacity);
        QCOMPARE(now[k].pile_spacing, was[k].pile_spacing);
    }
    // Two records changed, yet the count goes up by one, so a single Ctrl+Z below is enough to
    // restore the whole document.
    QCOMPARE(window_->undoStack()->count(), steps + 1);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Edit Reinforcement"));
    undoByKey();
    QVERIFY(window_->document()->documentToJsonString(true) == before);
}

// ---------------------------------------------------------------------------------------------
// One action, one step

void TestOneActionOneStep::oneActionIsOneUndoStep_data() {
    QTest::addColumn<QString>("member");
    // The second column is the text the undo stack must show after the action, so the test checks
    // what the step is called as well as that there is just one.
    QTest::addColumn<QString>("step");
    QTest::newRow("soil dialog of a region's own values") << "soil custom"
                                                          << "Edit Region";
    QTest::newRow("soil dialog of a material") << "soil material"
                                               << "Edit Material";
    QTest::newRow("region menu, New material") << "new material"
                                               << "New Material";
    QTest::newRow("material deleted while regions use it") << "delete material"
                                                           << "Delete Material";
    QTest::newRow("material given to a region in every case") << "all cases"
                                                              << "Assign Material to Region";
    QTest::newRow("rows pasted over the water table") << "paste"
                                                      << "Paste Coordinates";
}

void TestOneActionOneStep::oneActionIsOneUndoStep() {
    QFETCH(QString, member);
    QFETCH(QString, step);
    QVERIFY(showForKeys());
    newPilingWall();
    // Changes three values at once, so an action that recorded a step for each field would be
    // caught by the count. It is captured by copy, as it runs from inside the dialogs.
    const auto typeSoil = [](QWidget *dialog) {
        typeInto(dialog, "unitWeight", QStringLiteral("19.5"));
        typeInto(dialog, "cohesion", QStringLiteral("7"));
        typeInto(dialog, "phi", QStringLiteral("31"));
    };
    if (member == QLatin1String("soil custom")) {
        // Just the tie to the material is cut; the values are typed later. The "soil material" row
        // needs no setup, because the wall's first region already uses a material of the library.
        setUp(tarvelo::ProjectDocument::Section,
              [](tarvelo::ProjectState &project) { project.regionMaterialIds[0] = -1; });
    } else if (member == QLatin1String("all cases")) {
        // A second case, and the choice to give materials in every case.
        clickNamed(window_.get(), "casesClone");
        window_->parts().geometryPage->applyAllCasesRegions()->setChecked(true);
    } else if (member == QLatin1String("paste")) {
        prepare(member);
    }
    // Counted after the setup, so the steps made by cloning a case or generating a water line are
    // not taken for the action's own.
    const int steps = window_->undoStack()->count();
    const std::string before = window_->document()->documentToJsonString(true);

    if (member.startsWith(QLatin1String("soil"))) {
        window_->goToPage(MainWindow::Geometry);
        selectRegion(0);
        onNext(QStringLiteral("regionSoilDialog"), [typeSoil](QWidget *dialog) {
            typeSoil(dialog);
            // The name and pore water fields are changed where the dialog has them, which lets the
            // same code serve a region's own values and a material.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("name")))
                name->setText(QStringLiteral("Dense sand"));
            // A click flips the box whatever it showed, so this is a change in either state.
            if (auto *water = dialog->findChild<QCheckBox *>(QStringLiteral("poreWater")))
                water->click();
            clickButton(dialog, QDialogButtonBox::Ok);
        });
        clickNamed(window_->parts().geometryPage, "regionSoilProperties");
    } else if (member == QLatin1String("new material")) {
        onNext(QStringLiteral("regionMenu"), [typeSoil](QWidget *menu) {
            auto *action = menu->findChild<QAction *>(QStringLiteral("regionMenuNewMaterial"));
            QVERIFY(action);
            // Set up inside the menu's work and before Return is pressed, because the soil dialog
            // opens from the menu's action while this work may still be running.
            onNext(QStringLiteral("regionSoilDialog"), [typeSoil](QWidget *dialog) {
                typeSoil(dialog);
                clickButton(dialog, QDialogButtonBox::Ok);
            });
            // Return triggers the action that is active in the menu, so the wanted one is made
            // active first.
            static_cast<QMenu *>(menu)->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // Emits the canvas's signal directly in place of a right click, so the test needs no
        // screen position that falls inside region 1.
        Q_EMIT window_->canvas()->regionContextMenuRequested(1, window_->canvas()->mapToGlobal(QPoint(5, 5)));
    } else if (member == QLatin1String("delete material")) {
        window_->goToPage(MainWindow::Materials);
        tarvelo::MaterialsPage *materials = window_->parts().materialsPage;
        auto *list = materials->findChild<QAbstractItemView *>(QStringLiteral("materialsList"));
        QVERIFY(list);
        // Selects the first material through the list's own selection model, replacing any earlier
        // selection, so Delete has one row to work on.
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        clickNamed(materials, "materialsDelete");
    } else if (member == QLatin1String("all cases")) {
        window_->goToPage(MainWindow::Geometry);
        // Turns a count into an index: with three materials the last is number 2. The same index
        // is used for the submenu, which is taken to list the materials in the library's order.
        const int last = int(window_->document()->state().materials.size()) - 1;
        onNext(QStringLiteral("regionMenu"), [last](QWidget *menu) {
            // "Use material", then the last material of the library.
            QMenu *use = nullptr;
            for (QAction *action : static_cast<QMenu *>(menu)->actions()) {
                if (action->menu())
                    use = action->menu();
            }
            QVERIFY(use);
            // value() gives null for an index outside the list, which the next check catches. That
            // check also refuses an entry already ticked, since choosing the material in use would
            // change nothing.
            QAction *chosen = use->actions().value(last);
            QVERIFY(chosen && !chosen->isChecked());
            chosen->trigger();
            // Triggering an action from code does not close the menu, and the menu has to close
            // before the test can go on.
            menu->close();
        });
        Q_EMIT window_->canvas()->regionContextMenuRequested(0, window_->canvas()->mapToGlobal(QPoint(5, 5)));
    } else if (member == QLatin1String("paste")) {
        auto *table = window_->parts().waterPage->findChild<QTableWidget *>(QStringLiteral("waterTableTable"));
        // Three points, with a tab between x and y and a line break after each. Together with
        // "replace" in the dialog they take the place of the generated line as a whole.
        QApplication::clipboard()->setText(QStringLiteral("-30\t2\n0\t1.5\n30\t1\n"));
        table->setFocus();
        onNext(QStringLiteral("pasteDialog"), [](QWidget *dialog) {
            clickNamed(dialog, "replace");
            clickButton(dialog, QDialogButtonBox::Ok);
        });
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    }

    // One step more than before, however many fields, regions or cases the action has touched.
    QCOMPARE(window_->undoStack()->count(), steps + 1);
    QCOMPARE(window_->undoStack()->undoText(), step);
    const std::string after = window_->document()->documentToJsonString(true);
    // Guards the undo check below: had the action changed nothing, undo would seem to restore the
    // project without having done anything.
    QVERIFY(after != before);
    undoByKey();
    QVERIFY(window_->document()->documentToJsonString(true) == before);
    redoByKey();
    // Redo must give back the whole result and not a part of it, so the full document text is
    // compared again.
    QVERIFY(window_->document()->documentToJsonString(true) == after);
}

QTEST_MAIN(TestOneActionOneStep)
#include "moc_WindowTestCase.cpp"
#include "tst_oneactiononestep.moc"
