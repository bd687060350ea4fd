// File > New from dimensions: the typed section becomes the project in one undo step named after
// the command, the background drawing names the sketch's source, and Cancel (after the question
// about unsaved changes) leaves the project as it was.
#include "WindowTestCase.h"

#include "../import/DialogAnswers.h"

#include "document/ProjectDocument.h"
#include "engine/templates.h"
#include "import/SketchImportDialog.h"
#include "widgets/StatusLine.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>

namespace {

// Appends at the end: the row count read before insertRow is the index of the new row. The texts
// go in as items with no cell editor opened, so the key handling that the last test checks is not
// exercised here.
void typeRow(QDialog *dialog, const char *tableName, const QStringList &cells) {
    auto *table = dialog->findChild<QTableWidget *>(QLatin1String(tableName));
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// Types the worked section with a 10 kPa surcharge and a water level at 10, as a user would.
void typeWorkedSection(QDialog *dialog) {
    // The lengths run on from x = 0, so 15, 5, 20 puts the breaks at 15, 20 and 40. With a height
    // of 4 the slope between 15 and 20 falls 0.8 per unit, which the expected water table below
    // depends on.
    dialog->findChild<QLineEdit *>(QStringLiteral("sketchHorizontalDims"))->setText(QStringLiteral("15, 5, 20"));
    dialog->findChild<QDoubleSpinBox *>(QStringLiteral("sketchHeight"))->setValue(4.0);
    // Clicked after both fields are set, because click() runs the button's slots at once and they
    // see what the fields hold at that moment.
    dialog->findChild<QPushButton *>(QStringLiteral("sketchFillSurface"))->click();
    typeRow(dialog, "sketchLayerTable", {"Fill", "3", "19", "5", "30"});
    typeRow(dialog, "sketchLayerTable", {"Clay", "5", "18", "10", "25"});
    // Just the load is typed and its extent is left blank. The first test then meets the left end
    // as assumption L1 and finds the load ending at x = 15, where the first length ends.
    typeRow(dialog, "sketchSurchargeTable", {"10", "", ""});
    typeRow(dialog, "sketchWaterTable", {"WL", "10"});
}

// Queued before the command is triggered, since the question opens inside that call. The button is
// picked by its text, so a changed label leaves the box without a click.
void answerDontSave(DialogAnswers &answers) {
    answers.expect(QStringLiteral("Unsaved changes"), [](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("Don't Save"))
                button->click();
        }
    });
}

QAction *newFromDimensions(MainWindow &window) {
    auto *action = window.findChild<QAction *>(QStringLiteral("newFromDimensionsAction"));
    // QVERIFY cannot be used in a function that returns a value, and the callers use the pointer
    // at once, so a missing action ends the whole run here.
    if (!action)
        qFatal("no newFromDimensionsAction");
    return action;
}

} // namespace

// Qt Test runs each private slot as a test. They cover the import that succeeds, the two ways to
// cancel, and an import held back by a cell that does not parse.
class TestNewFromDimensions : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void importMakesTheNewProjectInOneStep();
    void cancelLeavesTheProjectAsItWas();
    void aDropReadInPartIsNeverImported();
};

void TestNewFromDimensions::importMakesTheNewProjectInOneStep() {
    QCOMPARE(newFromDimensions(*window_)->text(), QStringLiteral("New from &dimensions (a sketch)..."));
    // Written straight into the state with no snapshot pushed. The undo count of 1 further down is
    // therefore the import's own step, and undoing it has to bring this path back.
    window_->document()->edit().background.file = QStringLiteral("/drawings/site/sheet 3.png");

    DialogAnswers answers;
    answerDontSave(answers); // the drawing made the project modified
    QString sourceName;
    answers.expect(QStringLiteral("New from dimensions"), [&sourceName](QDialog *dialog) {
        // Read before anything is typed, from the first line edit of the dialog. The expected text
        // is the file name without its folders: "/drawings/site/sheet 3.png" gives "sheet 3.png".
        sourceName = dialog->findChild<QLineEdit *>()->text();
        typeWorkedSection(dialog);
        auto *import = dialog->findChild<QPushButton *>(QStringLiteral("sketchImport"));
        import->click(); // L1, the surcharge's left end, is not confirmed yet
        // A failed check inside this function leaves the function and not the test, so the test
        // goes on to the checks after trigger().
        QVERIFY(dialog->isVisible());
        auto *assumptions = dialog->findChild<QTableWidget *>(QStringLiteral("sketchAssumptionTable"));
        QCOMPARE(assumptions->item(0, 0)->text(), QStringLiteral("L1"));
        // Column 0 holds the assumption's label and column 2 its check box. Ticking the box is
        // what lets the second click on Import through.
        assumptions->item(0, 2)->setCheckState(Qt::Checked);
        // Lets anything the tick has posted run before Import is clicked again.
        QCoreApplication::processEvents();
        import->click();
    });
    newFromDimensions(*window_)->trigger();
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(QLatin1Char(','))));
    QCOMPARE(sourceName, QStringLiteral("sheet 3.png"));

    const tarvelo::ProjectState &project = window_->document()->state();
    QCOMPARE(project.points.size(), std::size_t(8));
    QCOMPARE(project.regions.size(), std::size_t(2));
    QCOMPARE(project.materials.size(), std::size_t(2));
    QCOMPARE(project.materials[0].name, QStringLiteral("Fill"));
    QCOMPARE(project.materials[1].c, 10.0);
    QCOMPARE(project.liveLoads.size(), std::size_t(1));
    QCOMPARE(project.liveLoads.front().x_end, 15.0);
    // The ground falls from 12 at x = 15 to 8 at x = 20. A level of 10 meets it halfway, at 17.5,
    // and from there the line follows the ground down to 8 and along to 40.
    const std::vector<std::pair<double, double>> table{{0, 10}, {15, 10}, {17.5, 10}, {20, 8}, {40, 8}};
    QCOMPARE(project.water.waterTablePoints, table);
    QCOMPARE(window_->document()->cases().size(), std::size_t(1));
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("New from dimensions: 8 point(s) and 2 region(s), with the soil properties as entered. "
                            "Analysis cases reset to one, search grid back to Auto."));

    QCOMPARE(window_->undoStack()->count(), 1);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("New from dimensions"));
    window_->undoStack()->undo();
    // The project was empty before the import, so one undo must leave no regions, while the
    // drawing set before the import is still there.
    QVERIFY(window_->document()->state().regions.empty());
    QCOMPARE(window_->document()->state().background.file, QStringLiteral("/drawings/site/sheet 3.png"));
}

void TestNewFromDimensions::cancelLeavesTheProjectAsItWas() {
    // Gives the project content and one step named "New from Template", so there is something to
    // lose and the cancelled command can be seen to add no step of its own.
    window_->applyGeneratedSection(slope_stability::generate_road_embankment({}), QString(), {}, true);
    QVERIFY(window_->document()->isModified());
    const std::string before = window_->document()->documentToJsonString(true);

    {
        // The block ends the life of these answers before the second set is made, so the two are
        // never waiting for dialogs at the same time.
        DialogAnswers answers;
        answerDontSave(answers);
        answers.expect(QStringLiteral("New from dimensions"), [](QDialog *dialog) {
            typeWorkedSection(dialog);
            // Rejected after the whole section is typed, so the test shows that typing in the
            // dialog does not reach the project before Import.
            dialog->reject();
        });
        newFromDimensions(*window_)->trigger();
        QVERIFY(answers.allAnswered());
        QCOMPARE(window_->document()->documentToJsonString(true), before);
        QCOMPARE(window_->undoStack()->count(), 1);
        QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("New from Template"));
    }

    // Cancel on the question opens no dialog at all.
    DialogAnswers refused;
    // No answer is queued for the dimensions dialog here, as the command must stop at the
    // question.
    refused.expect(QStringLiteral("Unsaved changes"), [](QDialog *dialog) { dialog->reject(); });
    newFromDimensions(*window_)->trigger();
    QVERIFY2(refused.allAnswered(), qPrintable(refused.unexpected.join(QLatin1Char(','))));
    QCOMPARE(window_->document()->documentToJsonString(true), before);
}

// A drop typed as "4abc" is not 4 and not an empty cell (0): Import waits with a line that names
// the cell, and the section imported once it is typed again is the one with the typed 4.
void TestNewFromDimensions::aDropReadInPartIsNeverImported() {
    // The project is untouched at this point, so no answer for unsaved changes is queued before
    // the dialog's own.
    DialogAnswers answers;
    QString blocked;
    bool stayedOpen = false;
    answers.expect(QStringLiteral("New from dimensions"), [&](QDialog *dialog) {
        dialog->show();
        typeWorkedSection(dialog);
        auto *assumptions = dialog->findChild<QTableWidget *>(QStringLiteral("sketchAssumptionTable"));
        // The assumption is confirmed first, which leaves the badly typed cell as the one thing
        // that can hold Import back.
        assumptions->item(0, 2)->setCheckState(Qt::Checked);
        QCoreApplication::processEvents();
        auto *surface = dialog->findChild<QTableWidget *>(QStringLiteral("sketchSurfaceTable"));
        // Goes through the cell's editor with key presses, as the check concerns what a user
        // types. Index (1, 1) is the second row and second column, which the message calls row 2,
        // Drop to the right. The final wait lets the committed text reach the item.
        const auto type = [surface](const QString &text) {
            surface->setCurrentCell(1, 1);
            surface->editItem(surface->item(1, 1));
            auto *editor = surface->viewport()->findChild<QLineEdit *>();
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(surface->item(1, 1)->text(), text);
        };
        auto *import = dialog->findChild<QPushButton *>(QStringLiteral("sketchImport"));
        type(QStringLiteral("4abc"));
        // Read before Import is clicked, so the line must already be there as a result of the
        // typing.
        blocked = dialog->findChild<QLabel *>(QStringLiteral("sketchBlocker"))->text();
        import->click();
        // Kept in a variable and checked after trigger() returns, so the rest of this function
        // still runs and can close the dialog by a good import.
        stayedOpen = dialog->isVisible();
        type(QStringLiteral("4"));
        import->click();
    });
    newFromDimensions(*window_)->trigger();
    QVERIFY2(answers.allAnswered(), qPrintable(answers.unexpected.join(QLatin1Char(','))));
    QCOMPARE(blocked,
             QStringLiteral("Ground surface, row 2, Drop to the right (m, rise < 0): \"4abc\" is not a number."));
    QVERIFY(stayedOpen);
    // The two regions prove that the second click did import, once "4" had replaced "4abc".
    QCOMPARE(window_->document()->state().regions.size(), std::size_t(2));
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("New from dimensions"));
}

QTEST_MAIN(TestNewFromDimensions)
#include "moc_WindowTestCase.cpp"
#include "tst_newfromdimensions.moc"
