// The computation tables through the whole window: the view button and the Results menu open the
// chosen table's window, the Bishop table refuses a polyline surface with its box, and the choice
// is one undo step that is saved and loaded with the project.
#include "WindowTestCase.h"
#include "tests/support/homogeneous_slope.h"

#include "app/MainWindow.h"
#include "document/ProjectDocument.h"
#include "inputs/ResultsPage.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

namespace {

// drawSlope() writes straight into the state that edit() returns, so its one notification names
// all of these parts rather than working out which of them the fixture touched.
const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::Reinforcement |
    tarvelo::ProjectDocument::AnalysisSettings;

// What a warning box said; the box is closed as soon as it shows.
struct BoxSeen {
    // Both strings stay empty when no box was found, which is how a test tells that no warning
    // came up.
    QString title;
    QString text;
};

// Call this before the action that opens the box: a modal box runs its own event loop inside that
// call, and the queued zero timer fires there. The caller's seen is held by reference, so it must
// still exist when the timer fires.
void closeNextBox(BoxSeen &seen) {
    QTimer::singleShot(0, [&seen] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // The words are read before close(), because the code that opened the box goes on once
            // it is closed and may destroy it.
            seen = {box->windowTitle(), box->text()};
            box->close();
        }
    });
}

} // namespace

class TestComputationTableWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void viewCommandOpensTheChosenTable();
    void polylineSurfaceHasOnlyTheGleTable();
    void choiceIsOneUndoStepAndIsSaved();
    void copyTakesTheSelectedRows_data();
    void copyTakesTheSelectedRows();

private:
    void drawSlope(bool polyline);
    // Only dialogs whose parent is the window itself are counted, so one nested in a page would
    // not be found.
    QList<QDialog *> dialogs(const char *name) const {
        return window_->findChildren<QDialog *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    }
    QAction *computationTableCommand() const {
        return window_->findChild<QAction *>(QStringLiteral("computationTableAction"));
    }
};

void TestComputationTableWindow::drawSlope(bool polyline) {
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState &state = document->edit();
    fixture::drawHomogeneousSlope(state);
    // Set after the fixture has filled the state, so these 20 slices are what the tables are built
    // from.
    state.analysis.sliceCount = 20;
    fixture::specifyCircleThroughFace(state);
    if (polyline) {
        // The circle specified above stays in the state; the shape setting is what makes these
        // three points the surface.
        state.analysis.slipSurface.points = {{3.0, 15.0}, {20.0, 3.0}, {40.0, 5.0}};
        state.analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    }
    // Sent once, after the last edit, so the window never follows a half-drawn slope.
    document->notifyChanged(kEveryPart);
}

void TestComputationTableWindow::viewCommandOpensTheChosenTable() {
    drawSlope(false);
    QComboBox *choice = window_->parts().resultsPage->computationTableCombo();
    QCOMPARE(choice->currentIndex(), 0);
    window_->parts().resultsPage->viewComputationTableButton()->click();
    QCOMPARE(dialogs("bishopTableDialog").size(), 1);
    const QTableWidget *bishop = dialogs("bishopTableDialog")[0]->findChild<QTableWidget *>();
    // A guard against a table that opens with little in it, which the checks of its last row and
    // of the row difference below could miss.
    QVERIFY(bishop->rowCount() > 10);
    QCOMPARE(bishop->item(bishop->rowCount() - 1, 0)->text(), QStringLiteral("SUM"));
    QVERIFY(dialogs("gleTableDialog").isEmpty());

    // Several windows stay open; each is a snapshot.
    choice->setCurrentIndex(1);
    // Checked here because the lookup gives null when there is no such action, and the next line
    // uses it.
    QVERIFY(computationTableCommand());
    computationTableCommand()->trigger();
    computationTableCommand()->trigger();
    QCOMPARE(dialogs("gleTableDialog").size(), 2);
    // Moving the choice to the other table leaves the Bishop window that is already open alone.
    QCOMPARE(dialogs("bishopTableDialog").size(), 1);
    QDialog *gle = dialogs("gleTableDialog")[0];
    // Either title will do: the test does not fix which of the two methods the table is opened
    // for.
    QVERIFY(gle->windowTitle() == QStringLiteral("Morgenstern-Price: Computation Table") ||
            gle->windowTitle() == QStringLiteral("Spencer: Computation Table"));
    // The Bishop table ends in a SUM row and must be exactly one row longer: if it has 21 rows,
    // this one must have 20.
    QCOMPARE(gle->findChild<QTableWidget *>()->rowCount(), bishop->rowCount() - 1);

    // Closing deletes the window.
    QPointer<QDialog> closed = gle;
    // The pointer turns null when the dialog is destroyed. Deletion may come only after close()
    // has returned, so the next line keeps the event loop running while it waits.
    gle->close();
    QTRY_VERIFY(closed.isNull());
}

void TestComputationTableWindow::polylineSurfaceHasOnlyTheGleTable() {
    drawSlope(true);
    QComboBox *choice = window_->parts().resultsPage->computationTableCombo();
    choice->setCurrentIndex(0);
    BoxSeen seen;
    closeNextBox(seen);
    // The box opens and is closed inside this call, so its words can be compared on the next line.
    computationTableCommand()->trigger();
    QCOMPARE(seen.title, QStringLiteral("Bishop Computation Table"));
    QCOMPARE(seen.text, QStringLiteral("The Bishop computation table is not available yet for a polyline slip "
                                       "surface: it works from the trial circle, which is not the surface being "
                                       "analysed. Switch Slip Surface Shape to Circle to use it."));
    QVERIFY(dialogs("bishopTableDialog").isEmpty());

    choice->setCurrentIndex(1);
    // Emptied so that the title left by the Bishop box cannot be taken for a new warning.
    seen = {};
    closeNextBox(seen);
    window_->parts().resultsPage->viewComputationTableButton()->click();
    // With a polyline the other table opens without a warning; if a box does come up, the failure
    // prints what it said.
    QVERIFY2(seen.title.isEmpty(), qPrintable(seen.text));
    QCOMPARE(dialogs("gleTableDialog").size(), 1);
}

void TestComputationTableWindow::copyTakesTheSelectedRows_data() {
    QTest::addColumn<int>("choice");
    // The first column is the combo's index, the second the object name of the dialog which that
    // index opens.
    QTest::addColumn<QString>("dialogName");
    QTest::newRow("Bishop") << 0 << "bishopTableDialog";
    QTest::newRow("Spencer / Morgenstern-Price") << 1 << "gleTableDialog";
}

// Ctrl+A then Ctrl+C in a table window copies every row under a header row, tab-separated, and a
// smaller selection copies only its own rows and columns.
void TestComputationTableWindow::copyTakesTheSelectedRows() {
    QFETCH(int, choice);
    QFETCH(QString, dialogName);
    // A circle is needed here, since the Bishop table refuses a polyline and would open no dialog.
    drawSlope(false);
    window_->parts().resultsPage->computationTableCombo()->setCurrentIndex(choice);
    window_->parts().resultsPage->viewComputationTableButton()->click();
    const QList<QDialog *> opened =
        window_->findChildren<QDialog *>(dialogName, Qt::FindDirectChildrenOnly);
    QCOMPARE(opened.size(), 1);
    QDialog *dialog = opened.front();
    // Key presses need a table with the focus, and the focus needs a window that is on screen and
    // active, hence this wait and the one for hasFocus() below.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("computationTable"));
    QVERIFY(table);
    dialog->activateWindow();
    table->setFocus();
    QTRY_VERIFY(table->hasFocus());
    // Text left by an earlier row of the test must not pass for this copy.
    QApplication::clipboard()->clear();

    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keySequence(table, QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // Each line ends in a line feed, so splitting gives one empty piece at the end: 20 table rows
    // give 1 + 20 + 1 = 22 pieces.
    QCOMPARE(lines.size(), table->rowCount() + 2); // the header, every row, the final line feed
    QVERIFY(lines.last().isEmpty());
    QStringList headings;
    for (int c = 0; c < table->columnCount(); ++c)
        headings << table->horizontalHeaderItem(c)->text();
    QCOMPARE(lines[0], headings.join(QLatin1Char('\t')));
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        // A cell without an item must be copied as empty text, so that the tabs still line up with
        // the headings.
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        QCOMPARE(lines[r + 1], cells.join(QLatin1Char('\t')));
    }

    // Two cells of one row: the header and that row, of those columns.
    table->clearSelection();
    // Select adds to the selection without clearing it, so after both calls cells (3, 1) and (3,
    // 2) are selected together. Without clearSelection() above, the whole table would still be
    // selected.
    table->setCurrentCell(3, 1, QItemSelectionModel::Select);
    table->setCurrentCell(3, 2, QItemSelectionModel::Select);
    QTest::keySequence(table, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(),
             headings[1] + QLatin1Char('\t') + headings[2] + QLatin1Char('\n') + table->item(3, 1)->text() +
                 QLatin1Char('\t') + table->item(3, 2)->text() + QLatin1Char('\n'));
    dialog->close();
}

void TestComputationTableWindow::choiceIsOneUndoStepAndIsSaved() {
    tarvelo::ResultsPage *page = window_->parts().resultsPage;
    QComboBox *choice = page->computationTableCombo();
    const QString bishopNote = page->computationTableNote()->text();
    choice->setCurrentIndex(1);
    const QString gleNote = page->computationTableNote()->text();
    QVERIFY(gleNote != bishopNote);
    QUndoStack *stack = window_->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("Change Computation Table"));
    // Taken while the second table is chosen; the undo below then moves the choice away, so that
    // loading this text has something to change.
    const std::string saved = window_->document()->projectToJsonString();

    stack->undo();
    QCOMPARE(choice->currentIndex(), 0);
    QCOMPARE(page->computationTableNote()->text(), bishopNote);

    // Loading sets the choice and its note without a step.
    window_->document()->loadProjectFromJsonString(saved);
    QCOMPARE(choice->currentIndex(), 1);
    QCOMPARE(page->computationTableNote()->text(), gleNote);
    QCOMPARE(stack->count(), 1);
    // The count alone would not show a step pushed by the load: a push at index 0 drops the undone
    // step and leaves the count at 1, but moves the index to 1.
    QCOMPARE(stack->index(), 0);
}

QTEST_MAIN(TestComputationTableWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_computationtablewindows.moc"
