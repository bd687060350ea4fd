// The case operations without a window: the cases panel on a project document, with a results
// table, a canvas, a status line and a fake of what the panel asks of the window. Switching,
// cloning, renaming (by call, by dialog and in place), moving, dragging and deleting cases, with
// their texts and undo steps.
#include "../widgets/TestSettings.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "results/CaseServices.h"
#include "results/CasesPanel.h"
#include "results/ResultsTable.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

using slope_stability::Method;
using tarvelo::AnalysisCase;
using tarvelo::CasesPanel;
using tarvelo::ProjectDocument;

namespace {

const QString kInfoStyle = QStringLiteral("color: #069;");
const QString kDoneStyle = QStringLiteral("color: #060;");
const QString kErrorStyle = QStringLiteral("color: #a00;");

// Records what the panel asks of the window, and what the screen held when it asked to leave the
// open case.
struct FakeServices : tarvelo::CaseServices {
    void commitPendingEdits() override {}
    void leaveOpenCase() override {
        calls << QStringLiteral("leave");
        if (document)
            khWhenLeaving = document->state().seismic.kh;
    }
    void refreshCaseOverlays() override { calls << QStringLiteral("overlays"); }
    void updateContourOverlay() override { calls << QStringLiteral("contours"); }
    void refreshResultsSummary() override { calls << QStringLiteral("summary"); }
    void refreshCaseCard() override { calls << QStringLiteral("card"); }
    bool batchRunning() const override { return false; }

    const ProjectDocument *document = nullptr;
    QStringList calls;
    double khWhenLeaving = -1.0;
};

// Answers the next modal dialog of its kind once it shows; one that never shows is given up after
// 10 s (closing whatever modal dialog is open then), so that a test fails instead of hanging.
template <typename Dialog> void answerNext(const std::function<void(Dialog *)> &answer) {
    auto *poll = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, answer] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            answer(dialog);
        } else if (++*ticks < 1000) {
            return;
        } else if (QWidget *stray = QApplication::activeModalWidget()) {
            stray->close();
        }
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
}

slope_stability::MethodResult spencer(double fs) {
    slope_stability::MethodResult result;
    result.name = "Spencer";
    result.fs = fs;
    result.lambda = 0.1;
    return result;
}

// Cases that differ in their seismic kh, so that the screen tells which case is loaded.
struct Fixture {
    explicit Fixture(const QStringList &names, int open = 0) {
        document.setUndoStack(&undo);
        services.document = &document;
        std::vector<AnalysisCase> cases;
        for (int k = 0; k < names.size(); ++k) {
            document.edit().seismic.kh = khOf(k);
            AnalysisCase entry;
            entry.name = names.at(k);
            entry.state = document.projectToJsonString();
            cases.push_back(entry);
        }
        document.loadProjectFromJsonString(cases[std::size_t(open)].state);
        document.setCases(cases, open);
        panel.setCaseServices(&services);
        panel.setResultsTable(&results);
        panel.setSlopeCanvas(&canvas);
        panel.setStatusLine(&status);
        document.takeSnapshotBaseline();
    }

    static double khOf(int k) { return 0.01 * (k + 1); }

    QStringList names() const {
        QStringList list;
        for (const AnalysisCase &entry : document.cases())
            list << entry.name;
        return list;
    }
    const AnalysisCase &openCase() const { return document.cases()[std::size_t(document.openCaseIndex())]; }

    // Rows for case index in the table and on the case, as a run leaves them; with an F.S. the
    // case holds a result.
    void giveRows(int index, double fs, bool withFs = true) {
        const QString name = document.cases()[std::size_t(index)].name;
        results.populateResultsTable({{Method::spencer, spencer(fs)}}, name, true, nullptr);
        if (!withFs)
            return;
        AnalysisCase &entry = document.editCases()[std::size_t(index)];
        entry.criticalFs = fs;
        entry.criticalFsMethod = QStringLiteral("Spencer");
        QVERIFY(document.stampCaseResult(index, std::string()));
    }

    // "case|F.S. text" of every row shown.
    QStringList shownRows() const {
        QStringList rows;
        for (int row = 0; row < table.rowCount(); ++row) {
            if (!table.isRowHidden(row))
                rows << table.item(row, 0)->text() + QLatin1Char('|') + table.item(row, 2)->text();
        }
        return rows;
    }

    void switchTo(int row) { panel.caseList()->setCurrentRow(row); }

    ProjectDocument document;
    QUndoStack undo;
    QTableWidget table{0, 4};
    tarvelo::ResultsTable results{&table, document};
    SlopeCanvas canvas;
    tarvelo::StatusLine status;
    FakeServices services;
    CasesPanel panel{&document, QIcon()};
};

} // namespace

class TestCaseOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void switchKeepsTheScreenAndLoadsTheCase();
    void switchShowsTheCasesRows_data();
    void switchShowsTheCasesRows();
    void caseNameBase_data();
    void caseNameBase();
    void cloneNamesAndPlacesTheCopy_data();
    void cloneNamesAndPlacesTheCopy();
    void cloneTakesTheScreenAndNoResult();
    void renameRules_data();
    void renameRules();
    void renameTakesTheRowsAlong();
    void renameByDialogShowsTheRefusal();
    void renameInPlace();
    void moveCaseIndexRules_data();
    void moveCaseIndexRules();
    void dragOntoItselfOnlyRebuilds();
    void deleteOpensTheCaseInItsPlace_data();
    void deleteOpensTheCaseInItsPlace();
    void deleteAsksAndNeedsTwoCases();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestCaseOperations::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestCaseOperations::init() {
    PrivateSettings::clear();
}

void TestCaseOperations::switchKeepsTheScreenAndLoadsTheCase() {
    Fixture f({"A", "B", "C"});
    f.document.edit().seismic.kh = 0.5; // typed on screen into case A
    f.switchTo(2);
    QCOMPARE(f.document.openCaseIndex(), 2);
    QCOMPARE(f.document.state().seismic.kh, Fixture::khOf(2));
    QCOMPARE(f.panel.caseList()->currentRow(), 2);
    // What belonged to A ended before C loaded; the other cases' surfaces were drawn after.
    QCOMPARE(f.services.khWhenLeaving, 0.5);
    QVERIFY(f.services.calls.indexOf(QStringLiteral("leave")) < f.services.calls.indexOf(QStringLiteral("overlays")));

    // No undo step, and the next step starts from C open.
    f.document.pushSnapshotIfChanged(QStringLiteral("Nothing changed"));
    QCOMPARE(f.undo.count(), 0);

    // A kept what was on screen.
    f.switchTo(0);
    QCOMPARE(f.document.state().seismic.kh, 0.5);

    // The open row, and any row while a case loads, switch nothing.
    f.services.calls.clear();
    f.panel.onCaseSelectionChanged(0);
    f.document.setLoadingCase(true);
    f.switchTo(1);
    f.document.setLoadingCase(false);
    QCOMPARE(f.document.openCaseIndex(), 0);
    QVERIFY(f.services.calls.isEmpty());
}

void TestCaseOperations::switchShowsTheCasesRows_data() {
    QTest::addColumn<QString>("rowsOfB"); // what case B has of a result
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("label");
    QTest::newRow("nothing") << "none" << 3 << QStringList()
                             << "Switched to \"B\": no results for this case yet; press F5 (F.S. on the tool bar) to "
                                "run it."
                             << false;
    // After a batch run every case's rows are in the table: only B's show.
    QTest::newRow("rows in the table") << "in table" << 3 << QStringList{"B|1.250"}
                                       << "Switched to \"B\"; its last results: F.S. = 1.250, Spencer." << true;
    // Rows no longer in the table come back from the case, with the decimals of now.
    QTest::newRow("rows stored only") << "stored" << 5 << QStringList{"B|1.23456"}
                                      << "Switched to \"B\"; its last results: F.S. = 1.23456, Spencer." << true;
    // A tension-crack refusal leaves rows without an F.S.: shown while in the table, gone after.
    QTest::newRow("rows without an F.S.") << "no fs" << 3 << QStringList{"B|1.250"} << "Switched to \"B\"." << false;
    QTest::newRow("rows without an F.S., left the table")
        << "no fs, gone" << 3 << QStringList()
        << "Switched to \"B\": no results for this case yet; press F5 (F.S. on the tool bar) to run it." << false;
}

void TestCaseOperations::switchShowsTheCasesRows() {
    QFETCH(QString, rowsOfB);
    QFETCH(int, decimals);
    QFETCH(QStringList, shown);
    QFETCH(QString, text);
    QFETCH(bool, label);
    Fixture f({"A", "B"});
    if (rowsOfB != QLatin1String("none"))
        f.giveRows(1, rowsOfB == QLatin1String("stored") ? 1.234564 : 1.25,
                   !rowsOfB.startsWith(QLatin1String("no fs")));
    if (rowsOfB == QLatin1String("stored") || rowsOfB == QLatin1String("no fs, gone"))
        f.table.setRowCount(0);
    f.giveRows(0, 1.4); // the open case's rows are on screen
    tarvelo::preferencesStore().setValue(QStringLiteral("display/fsDecimals"), decimals);

    f.switchTo(1);
    QCOMPARE(f.shownRows(), shown);
    QCOMPARE(f.status.text(), text);
    QCOMPARE(f.status.styleSheet(), kInfoStyle);
    QCOMPARE(f.canvas.resultsShown().criticalFsShown, label);
    if (label)
        QCOMPARE(f.canvas.resultsShown().criticalFs, f.openCase().criticalFs.value());
    QVERIFY(f.services.calls.contains(QStringLiteral("contours")));
    if (rowsOfB == QLatin1String("stored")) {
        // The rows added are copies of the stored ones: A's stay in the table, hidden.
        QCOMPARE(f.table.rowCount(), 2);
        QCOMPARE(f.table.item(1, 2)->data(Qt::UserRole).toDouble(), 1.234564);
    }

    // Back to A: its rows again, and only they (as the table wrote them).
    f.switchTo(0);
    QCOMPARE(f.shownRows(), QStringList{"A|1.400"});
}

void TestCaseOperations::caseNameBase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "Dry"
                           << "Dry";
    QTest::newRow("numbered copy") << "Dry (copy 2)"
                                   << "Dry";
    QTest::newRow("copy of a copy") << "Dry (copy) (copy 3)"
                                    << "Dry";
    QTest::newRow("copy made unique") << "Dry (copy 1) (2)"
                                      << "Dry";
    QTest::newRow("own number kept") << "Dry (2)"
                                     << "Dry (2)";
    QTest::newRow("own number under a copy") << "Dry (2) (copy 1)"
                                             << "Dry (2)";
    QTest::newRow("copy inside the name") << "Dry (copy 1) toe"
                                          << "Dry (copy 1) toe";
}

void TestCaseOperations::caseNameBase() {
    QFETCH(QString, name);
    QFETCH(QString, base);
    QCOMPARE(CasesPanel::caseNameBase(name), base);
}

void TestCaseOperations::cloneNamesAndPlacesTheCopy_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("open");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first copy after the case") << QStringList{"X", "Y"} << 0 << QStringList{"X", "X (copy 1)", "Y"};
    QTest::newRow("second copy") << QStringList{"X", "X (copy 1)"} << 0 << QStringList{"X", "X (copy 1)", "X (copy 2)"};
    // A copy of a copy is the next copy of the base, after the last of the family further down.
    QTest::newRow("copy of a copy") << QStringList{"A (copy 2)", "B", "A", "A (copy 1)", "C"} << 0
                                    << QStringList{"A (copy 2)", "B", "A", "A (copy 1)", "A (copy 3)", "C"};
    // The family's last case above the open one does not pull the copy up.
    QTest::newRow("family above") << QStringList{"A (copy 1)", "B", "A"} << 2
                                  << QStringList{"A (copy 1)", "B", "A", "A (copy 2)"};
    QTest::newRow("gap in the numbers") << QStringList{"A", "A (copy 2)"} << 1
                                        << QStringList{"A", "A (copy 2)", "A (copy 1)"};
    QTest::newRow("own number kept") << QStringList{"A (2)", "A"} << 0 << QStringList{"A (2)", "A (2) (copy 1)", "A"};
}

void TestCaseOperations::cloneNamesAndPlacesTheCopy() {
    QFETCH(QStringList, names);
    QFETCH(int, open);
    QFETCH(QStringList, after);
    Fixture f(names, open);
    int added = 0;
    while (names.contains(after.at(added)))
        ++added;
    const QString name = after.at(added);
    QCOMPARE(f.panel.cloneCaseName(names.at(open)), name);
    f.panel.onCloneCase();
    QCOMPARE(f.names(), after);
    QCOMPARE(f.document.openCaseIndex(), added);
    QCOMPARE(f.panel.caseList()->currentRow(), added);
    QCOMPARE(f.undo.count(), 1);
    QCOMPARE(f.undo.text(0), QStringLiteral("Clone Analysis Case"));
    QCOMPARE(f.status.styleSheet(), kDoneStyle);
    QCOMPARE(f.status.text(), QStringLiteral("Cloned to \"%1\": loads, reinforcement, water and soil assignments can "
                                             "now diverge; the geometry stays shared.")
                                  .arg(name));
}

void TestCaseOperations::cloneTakesTheScreenAndNoResult() {
    Fixture f({"A", "B"}, 1);
    f.giveRows(1, 1.3);
    f.document.setCaseTicked(1, false);
    QSignalSpy switched(&f.document, &ProjectDocument::caseSwitched);
    f.panel.onCloneCase();
    const AnalysisCase &copy = f.openCase();
    QCOMPARE(copy.name, QStringLiteral("B (copy 1)"));
    QCOMPARE(copy.state, f.document.cases()[1].state);
    QVERIFY(!copy.checked);
    QVERIFY(!copy.criticalFs);
    QVERIFY(copy.resultRows.empty());
    QVERIFY(f.document.cases()[1].criticalFs); // the source keeps its result
    QCOMPARE(switched.count(), 0);             // nothing was loaded

    // What is typed on screen goes into the copy: it is the screen's state.
    f.document.edit().seismic.kh = 0.7;
    f.panel.onCloneCase();
    QCOMPARE(f.openCase().name, QStringLiteral("B (copy 2)"));
    QCOMPARE(f.openCase().state, f.document.projectToJsonString());
    QCOMPARE(f.names(), (QStringList{"A", "B", "B (copy 1)", "B (copy 2)"}));

    // Undone: the copies go and the source is open again.
    f.undo.setIndex(0);
    QCOMPARE(f.names(), (QStringList{"A", "B"}));
    QCOMPARE(f.document.openCaseIndex(), 1);
}

void TestCaseOperations::renameRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("status");
    QTest::newRow("trimmed") << "  Wet  " << true << QString() << "Wet"
                             << "Renamed \"A\" to \"Wet\".";
    QTest::newRow("empty") << "" << false << "A case needs a name."
                           << "A" << QString();
    QTest::newRow("spaces only") << "   " << false << "A case needs a name."
                                 << "A" << QString();
    QTest::newRow("another case's") << " B" << false
                                    << "Another case is already called \"B\". Two cases with one name would share "
                                       "their results."
                                    << "A" << QString();
    // Its own name: accepted, and nothing happens.
    QTest::newRow("own name") << "A " << true << QString() << "A" << QString();
}

void TestCaseOperations::renameRules() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, error);
    QFETCH(QString, nameAfter);
    QFETCH(QString, status);
    Fixture f({"A", "B"});
    QString reason;
    QCOMPARE(f.panel.renameCase(0, text, &reason), accepted);
    QCOMPARE(reason, error);
    QCOMPARE(f.names(), (QStringList{nameAfter, "B"}));
    QCOMPARE(f.status.text(), status);
    const bool changed = nameAfter != QLatin1String("A");
    QCOMPARE(f.undo.count(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(f.undo.text(0), QStringLiteral("Rename Analysis Case"));
        QCOMPARE(f.status.styleSheet(), kDoneStyle);
        QCOMPARE(f.panel.caseList()->item(0)->text(), nameAfter + QStringLiteral("\tnot run"));
    }
    // No such case: refused without a reason.
    reason.clear();
    QVERIFY(!f.panel.renameCase(2, QStringLiteral("C"), &reason));
    QVERIFY(reason.isEmpty());
}

void TestCaseOperations::renameTakesTheRowsAlong() {
    Fixture f({"A", "B"});
    f.giveRows(1, 1.2);
    f.giveRows(0, 1.3);
    QVERIFY(f.panel.renameCase(0, QStringLiteral("Wet")));
    QCOMPARE(f.openCase().resultRows.front().front()->text, QStringLiteral("Wet"));
    QCOMPARE(f.shownRows(), (QStringList{"B|1.200", "Wet|1.300"})); // the table's too
    QCOMPARE(f.panel.caseList()->item(0)->text(), QStringLiteral("Wet\t1.300"));
    // The result is still the case's: away and back, its rows are the ones shown.
    f.switchTo(1);
    f.switchTo(0);
    QCOMPARE(f.shownRows(), QStringList{"Wet|1.300"});
    QVERIFY(f.openCase().criticalFs);

    // Undone: the old name, on the case and on its stored rows.
    f.undo.setIndex(0);
    QCOMPARE(f.names(), (QStringList{"A", "B"}));
    QCOMPARE(f.document.cases()[0].resultRows.front().front()->text, QStringLiteral("A"));
}

void TestCaseOperations::renameByDialogShowsTheRefusal() {
    Fixture f({"A", "B"});
    QString offered;
    QString title;
    QString warning;
    answerNext<QInputDialog>([&](QInputDialog *dialog) {
        offered = dialog->textValue();
        title = dialog->windowTitle();
        dialog->setTextValue(QStringLiteral("B"));
        answerNext<QMessageBox>([&](QMessageBox *box) {
            warning = box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        dialog->accept();
    });
    f.panel.card()->findChild<QToolButton *>(QStringLiteral("casesRename"))->click();
    QCOMPARE(offered, QStringLiteral("A"));
    QCOMPARE(title, QStringLiteral("Rename Analysis Case"));
    QCOMPARE(warning, QStringLiteral("Rename Analysis Case|Another case is already called \"B\". Two cases with one "
                                     "name would share their results."));
    QCOMPARE(f.names(), (QStringList{"A", "B"}));

    answerNext<QInputDialog>([](QInputDialog *dialog) {
        dialog->setTextValue(QStringLiteral("Dry"));
        dialog->accept();
    });
    f.panel.onRenameCase();
    QCOMPARE(f.names(), (QStringList{"Dry", "B"}));
}

void TestCaseOperations::renameInPlace() {
    Fixture f({"A", "B"});
    QWidget *card = f.panel.card();
    card->resize(300, 400);
    card->show();
    card->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(card));
    QListWidget *list = f.panel.caseList();
    const QRect second = list->visualItemRect(list->item(1));

    // A double click on the row, away from its tick box, opens the editor over it.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(second.right() - 5, second.center().y()));
    QLineEdit *editor = f.panel.caseNameEditor();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("caseNameEditor"));
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("B"));
    QCOMPARE(editor->selectedText(), QStringLiteral("B"));
    QCOMPARE(editor->geometry(), second);
    QTRY_VERIFY(editor->hasFocus());

    // Escape cancels.
    QTest::keyClicks(editor, QStringLiteral("Wet"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    QCOMPARE(f.names(), (QStringList{"A", "B"}));
    QCOMPARE(f.undo.count(), 0);

    // Return commits.
    f.panel.startCaseRename(1);
    QTest::keyClicks(editor, QStringLiteral("Wet"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f.names(), (QStringList{"A", "Wet"}));
    QVERIFY(!editor->isVisible());
    QCOMPARE(f.undo.count(), 1);

    // A press anywhere else (here below the rows) commits too; a refusal shows on the status line.
    f.panel.startCaseRename(1);
    QTest::keyClicks(editor, QStringLiteral("A"));
    const QPoint below(5, list->viewport()->height() - 3);
    QVERIFY(!list->indexAt(below).isValid());
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, below);
    QVERIFY(!editor->isVisible());
    QCOMPARE(f.names(), (QStringList{"A", "Wet"}));
    QCOMPARE(f.status.text(), QStringLiteral("Another case is already called \"A\". Two cases with one name would "
                                             "share their results."));
    QCOMPARE(f.status.styleSheet(), kErrorStyle);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, below);
    // The editor is gone for good: a later press commits nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(f.undo.count(), 1);
}

void TestCaseOperations::moveCaseIndexRules_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("open");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("openAfter");
    const QStringList same{"A", "B", "C", "D"};
    QTest::newRow("open case moved") << "move" << 1 << 3 << 1 << QStringList{"A", "C", "D", "B"} << 3;
    QTest::newRow("case from below to above the open one")
        << "move" << 3 << 0 << 1 << QStringList{"D", "A", "B", "C"} << 2;
    QTest::newRow("case from above onto the open one") << "move" << 0 << 2 << 2 << QStringList{"B", "C", "A", "D"} << 1;
    QTest::newRow("open case not passed") << "move" << 0 << 1 << 3 << QStringList{"B", "A", "C", "D"} << 3;
    QTest::newRow("onto itself") << "move" << 2 << 2 << 0 << same << 0;
    QTest::newRow("past the end") << "move" << 0 << 4 << 0 << same << 0;
    QTest::newRow("before the start") << "move" << -1 << 2 << 0 << same << 0;
    QTest::newRow("up") << "up" << 0 << 0 << 2 << QStringList{"A", "C", "B", "D"} << 1;
    QTest::newRow("first up") << "up" << 0 << 0 << 0 << same << 0;
    QTest::newRow("down") << "down" << 0 << 0 << 1 << QStringList{"A", "C", "B", "D"} << 2;
    QTest::newRow("last down") << "down" << 0 << 0 << 3 << same << 3;
}

void TestCaseOperations::moveCaseIndexRules() {
    QFETCH(QString, operation);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, open);
    QFETCH(QStringList, order);
    QFETCH(int, openAfter);
    Fixture f({"A", "B", "C", "D"}, open);
    const QString openName = f.openCase().name;
    QSignalSpy switched(&f.document, &ProjectDocument::caseSwitched);
    if (operation == QLatin1String("up"))
        f.panel.onMoveCaseUp();
    else if (operation == QLatin1String("down"))
        f.panel.onMoveCaseDown();
    else
        f.panel.moveCase(from, to);
    QCOMPARE(f.names(), order);
    QCOMPARE(f.document.openCaseIndex(), openAfter);
    QCOMPARE(f.openCase().name, openName); // the same case stays open, wherever it went
    QCOMPARE(f.panel.caseList()->currentRow(), openAfter);
    QCOMPARE(switched.count(), 0);
    const bool moved = order != QStringList{"A", "B", "C", "D"};
    QCOMPARE(f.undo.count(), moved ? 1 : 0);
    if (moved)
        QCOMPARE(f.undo.text(0), QStringLiteral("Reorder Analysis Cases"));
}

void TestCaseOperations::dragOntoItselfOnlyRebuilds() {
    Fixture f({"A", "B", "C"});
    // The list shows the row where it was dropped: back where its case is, and no step.
    QListWidget *list = f.panel.caseList();
    list->insertItem(0, list->takeItem(1));
    f.panel.onCaseRowsDragged(1, 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("A\tnot run"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("B\tnot run"));
    QCOMPARE(f.names(), (QStringList{"A", "B", "C"}));
    QCOMPARE(f.undo.count(), 0);
    f.panel.onCaseRowsDragged(2, 0);
    QCOMPARE(f.names(), (QStringList{"C", "A", "B"}));
    QCOMPARE(f.undo.count(), 1);
}

void TestCaseOperations::deleteOpensTheCaseInItsPlace_data() {
    QTest::addColumn<int>("open");
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<int>("loaded"); // the case whose inputs are on screen afterwards
    QTest::newRow("first") << 0 << QStringList{"B", "C"} << 1;
    QTest::newRow("middle") << 1 << QStringList{"A", "C"} << 2;
    QTest::newRow("last opens the new last") << 2 << QStringList{"A", "B"} << 1;
}

void TestCaseOperations::deleteOpensTheCaseInItsPlace() {
    QFETCH(int, open);
    QFETCH(QStringList, namesAfter);
    QFETCH(int, loaded);
    Fixture f({"A", "B", "C"}, open);
    const QString gone = f.openCase().name;
    const QString next = QString(QChar('A' + loaded));
    f.giveRows(loaded, 1.25);
    f.giveRows(open, 1.4);
    QCOMPARE(f.shownRows().size(), 2);
    f.document.edit().seismic.kh = 0.9; // nothing of the screen is kept

    QString asked;
    bool noByDefault = false;
    answerNext<QMessageBox>([&](QMessageBox *box) {
        asked = box->windowTitle() + QLatin1Char('|') + box->text();
        noByDefault = box->defaultButton() == box->button(QMessageBox::No);
        box->button(QMessageBox::Yes)->click();
    });
    f.panel.card()->findChild<QToolButton *>(QStringLiteral("casesDelete"))->click();
    QCOMPARE(asked, QStringLiteral("Delete Analysis Case|Delete \"%1\"? Its loads, reinforcement and soil "
                                   "assignments will be lost. The shared geometry is not affected.")
                        .arg(gone));
    QVERIFY(noByDefault);
    QCOMPARE(f.names(), namesAfter);
    QCOMPARE(f.openCase().name, next);
    QCOMPARE(f.document.state().seismic.kh, Fixture::khOf(loaded));
    QCOMPARE(f.panel.caseList()->currentRow(), f.document.openCaseIndex());
    // The deleted case's rows left the table; the open case's show.
    QCOMPARE(f.table.rowCount(), 1);
    QCOMPARE(f.shownRows(), QStringList{next + QStringLiteral("|1.250")});
    QVERIFY(f.openCase().criticalFs);
    QCOMPARE(f.undo.count(), 1);
    QCOMPARE(f.undo.text(0), QStringLiteral("Delete Analysis Case"));

    f.undo.undo();
    QCOMPARE(f.names(), (QStringList{"A", "B", "C"}));
}

void TestCaseOperations::deleteAsksAndNeedsTwoCases() {
    Fixture f({"A", "B"});
    answerNext<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    f.panel.onDeleteCase();
    QCOMPARE(f.names(), (QStringList{"A", "B"}));
    QCOMPARE(f.undo.count(), 0);

    // With one case there is nothing to ask (a box shown would be closed, and noted).
    Fixture single({"Only"});
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            asked = true;
            box->close();
        }
    });
    QVERIFY(!single.panel.card()->findChild<QToolButton *>(QStringLiteral("casesDelete"))->isEnabled());
    single.panel.onDeleteCase();
    QTest::qWait(20);
    QVERIFY(!asked);
    QCOMPARE(single.names(), QStringList{"Only"});
}

QTEST_MAIN(TestCaseOperations)
#include "tst_caseoperations.moc"
