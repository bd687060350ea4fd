// The window's side of the Critical surface search: the Run action, the page's edits recorded as
// the window's undo steps, the "Text and arrows" dialog opened from the Draw menu and typed into
// through the section editor, and the lambda tolerance's note on the Analysis step.
#include "WindowTestCase.h"

#include "inputs/AnalysisPage.h"
#include "inputs/SearchPage.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

class TestSearchWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void runActionIsMadeOnce();
    void methodEditIsAnUndoStep();
    void textAndArrowsDialogEditsTheAnnotations();
    void lambdaToleranceNoteFollowsTheField();
};

void TestSearchWindow::runActionIsMadeOnce() {
    auto *action = window_->findChild<QAction *>(QStringLiteral("searchAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("&Run (F.S.)"));
    QCOMPARE(action->iconText(), QStringLiteral("F.S."));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(action->toolTip(), QStringLiteral("Calculate the factor of safety (F5)"));
    QCOMPARE(action->statusTip(),
             QStringLiteral("Run the analysis. What it does is set by Method in Critical Surface Search: a grid, "
                            "entry-exit or block search, or the single circle in the Trial Circle fields."));
    window_->createSearchAction();
    QCOMPARE(window_->findChildren<QAction *>(QStringLiteral("searchAction")).size(), 1);
    QCOMPARE(window_->findChild<QAction *>(QStringLiteral("searchAction")), action);
}

void TestSearchWindow::methodEditIsAnUndoStep() {
    tarvelo::SearchPage *page = window_->searchPage();
    QUndoStack *undo = window_->undoStack();
    QCOMPARE(undo->count(), 0);
    page->searchMethodCombo()->setCurrentIndex(2);
    QCOMPARE(window_->document()->state().analysis.search.method, 2);
    QCOMPARE(undo->count(), 1);
    QCOMPARE(undo->text(0), QStringLiteral("Edit parameters"));
    QVERIFY(page->blockSearchContainer()->isVisibleTo(page));
    // The moment axis about which a block search takes its moments shows with it.
    QVERIFY(!window_->findChild<QWidget *>(QStringLiteral("momentAxisGroup"))->isHidden());

    undo->undo();
    QCOMPARE(page->searchMethodCombo()->currentIndex(), 0);
    QVERIFY(!page->blockSearchContainer()->isVisibleTo(page));
    QVERIFY(window_->findChild<QWidget *>(QStringLiteral("momentAxisGroup"))->isHidden());
    undo->redo();
    QCOMPARE(page->searchMethodCombo()->currentIndex(), 2);
}

void TestSearchWindow::textAndArrowsDialogEditsTheAnnotations() {
    QAction *menuItem = drawMenuAction(QStringLiteral("Text and arrows &table..."));
    QVERIFY(menuItem);
    QDialog *dialog = window_->searchPage()->annotationsDialog();
    QVERIFY(!dialog->isVisible());
    menuItem->trigger();
    QVERIFY(dialog->isVisible());

    dialog->findChild<QPushButton *>(QStringLiteral("addTextButton"))->click();
    QCOMPARE(window_->document()->state().textAnnotations.size(), std::size_t(1));
    QTableWidget *texts = window_->searchPage()->textAnnotationTable();
    QCOMPARE(texts->rowCount(), 1);
    texts->item(0, 2)->setText(QStringLiteral("Firm stratum"));
    QCOMPARE(window_->document()->state().textAnnotations.front().text, QStringLiteral("Firm stratum"));

    // Closing keeps the rows; opening again shows them.
    dialog->findChild<QPushButton *>(QStringLiteral("annotationsCloseButton"))->click();
    QVERIFY(!dialog->isVisible());
    menuItem->trigger();
    QCOMPARE(texts->rowCount(), 1);
    QCOMPARE(texts->item(0, 2)->text(), QStringLiteral("Firm stratum"));
}

void TestSearchWindow::lambdaToleranceNoteFollowsTheField() {
    tarvelo::AnalysisPage *analysis = window_->analysisPage();
    analysis->gleLambdaTol()->setValue(0.001);
    QVERIFY(!analysis->gleLambdaTolNote()->isHidden());
    QVERIFY(analysis->gleLambdaTolNote()->text().startsWith("Looser than the default 0.000010"));
    analysis->gleLambdaTol()->setValue(0.00001);
    QVERIFY(analysis->gleLambdaTolNote()->isHidden());
}

QTEST_MAIN(TestSearchWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_searchwindow.moc"
