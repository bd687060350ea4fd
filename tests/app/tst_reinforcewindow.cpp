// The Reinforce page in the window: the Draw menu's command adds an element, the document's undo
// reaches the table, a press on an element on the section picks its row, and Reset to defaults
// empties the list.
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/ReinforcePage.h"
#include "inputs/ReinforcementDialog.h"
#include "inputs/SectionEditor.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

class TestReinforceWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void drawMenuAddsAnElement();
    void pressOnAnElementPicksItsRow();
    void resetEmptiesTheList();
};

void TestReinforceWindow::drawMenuAddsAnElement() {
    tarvelo::ReinforcePage *page = window_->parts().reinforcePage;
    QVERIFY(page);
    int opened = 0;
    page->setDialogRunner([&opened](tarvelo::ReinforcementDialog &dialog) {
        ++opened;
        dialog.findChild<QPushButton *>(QStringLiteral("reinfDrawOnCanvas"))->click();
        return dialog.result();
    });
    QAction *add = drawMenuAction(QStringLiteral("R&einforcement..."));
    QVERIFY(add);
    add->trigger();
    QCOMPARE(opened, 1);
    QCOMPARE(window_->document()->state().reinforcements.size(), std::size_t(1));
    QCOMPARE(page->reinforcementsTable()->rowCount(), 1);
    // "Draw on canvas": the ends are picked next, with the page's Cancel button shown.
    QVERIFY(window_->parts().sectionEditor->drawingReinforcement());
    QVERIFY(!page->cancelReinforcementButton()->isHidden());
    Q_EMIT window_->canvas()->pointClicked(1.0, 2.0);
    Q_EMIT window_->canvas()->pointClicked(4.0, 6.0);
    QVERIFY(page->cancelReinforcementButton()->isHidden());
    QCOMPARE(page->reinforcementsTable()->item(0, 1)->text(), QStringLiteral("5.00"));
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Draw Reinforcement"));
    // Undo reaches the table through the document.
    window_->undoStack()->undo();
    QCOMPARE(page->reinforcementsTable()->item(0, 1)->text(), QStringLiteral("3.35"));
    window_->undoStack()->undo();
    QCOMPARE(page->reinforcementsTable()->rowCount(), 0);
    QVERIFY(window_->canvas()->scene().reinforcements.empty());
}

void TestReinforceWindow::pressOnAnElementPicksItsRow() {
    tarvelo::ProjectState &project = window_->document()->edit();
    project.reinforcements.resize(3);
    window_->parts().reinforcePage->refreshReinforcementsTable();
    QTableWidget *table = window_->parts().reinforcePage->reinforcementsTable();
    Q_EMIT window_->canvas()->objectPressed(-11, tarvelo::packItemEnd(2, 1));
    QCOMPARE(window_->parts().reinforcePage->selectedRows(), std::vector<int>{2});
    QCOMPARE(table->currentRow(), 2);
    Q_EMIT window_->canvas()->objectPressed(-4, 0);
    QVERIFY(window_->parts().reinforcePage->selectedRows().empty());
    Q_EMIT window_->canvas()->objectPressed(-11, tarvelo::packItemEnd(1, 0));
    Q_EMIT window_->canvas()->emptyAreaClicked();
    QVERIFY(window_->parts().reinforcePage->selectedRows().empty());
}

void TestReinforceWindow::resetEmptiesTheList() {
    window_->document()->edit().reinforcements.resize(2);
    window_->parts().reinforcePage->refreshReinforcementsTable();
    window_->parts().sectionEditor->setReinforcementDrawTarget(1);
    window_->parts().sectionEditor->onDrawReinforcementClicked();
    window_->resetToDefaults();
    QVERIFY(window_->document()->state().reinforcements.empty());
    QCOMPARE(window_->parts().reinforcePage->reinforcementsTable()->rowCount(), 0);
    QVERIFY(!window_->parts().sectionEditor->drawingReinforcement());
    QVERIFY(window_->canvas()->scene().reinforcements.empty());
    QVERIFY(!window_->canvas()->editingState().drawingEnabled);
}

QTEST_MAIN(TestReinforceWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_reinforcewindow.moc"
