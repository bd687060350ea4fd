// The Loads page in the window: where it sits, the Draw menu's Live load starting the section's
// tool on that page, the table following loads drawn on the section and undo, the Delete button's
// rule, the help topics, and Reset to defaults.
#include "WindowTestCase.h"

#include "app/HelpTopics.h"
#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/LoadsPage.h"
#include "inputs/SectionEditor.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

// The tests drive the page through its widgets and the canvas through its signals, then compare
// the places a load or coefficient must agree in: table, document state, canvas scene and undo
// stack.
class TestLoads : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void pageSitsOnTheLoadsStep();
    void drawMenuStartsTheToolOnItsPage();
    void tableFollowsTheSectionAndUndo();
    void deleteWaitsForASelectedRow();
    void resetEmptiesLoadsAndSeismic();
};

void TestLoads::pageSitsOnTheLoadsStep() {
    tarvelo::LoadsPage *page = window_->parts().loadsPage;
    QVERIFY(page);
    QCOMPARE(window_->pageLayout(MainWindow::Loads)->indexOf(page), 0);
    QStringList ids;
    for (const tarvelo::HelpTopic &topic : window_->parts().help->topics())
        ids << topic.id;
    // indexOf gives -1 for a missing id, and -1 is less than any position found, so the order
    // check below would pass without this one.
    QVERIFY(ids.indexOf(QStringLiteral("live-loads")) >= 0);
    QVERIFY(ids.indexOf(QStringLiteral("live-loads")) < ids.indexOf(QStringLiteral("seismic")));
    // The page's "(?)" links are the window's.
    const QList<QLabel *> links = page->findChildren<QLabel *>(QStringLiteral("helpLink"));
    // The count is checked first because both entries are indexed next.
    QCOMPARE(links.size(), 2);
    QCOMPARE(links[0]->toolTip(), QStringLiteral("Help: Live loads (surcharge)"));
    QCOMPARE(links[1]->toolTip(), QStringLiteral("Help: Seismic coefficients kh and kv"));
}

void TestLoads::drawMenuStartsTheToolOnItsPage() {
    // Starting on another step with the panel folded makes both effects visible: the switch to
    // Loads and the unfolding.
    window_->goToPage(MainWindow::Geometry);
    window_->setPanelCollapsed(true);
    QAction *liveLoad = drawMenuAction(QStringLiteral("&Live load"));
    QVERIFY(liveLoad);
    liveLoad->trigger();
    QCOMPARE(window_->parts().stepPages->currentIndex(), int(MainWindow::Loads));
    QVERIFY(!window_->panelCollapsed());
    QVERIFY(window_->parts().sectionEditor->drawingLiveLoad());
    QVERIFY(window_->canvas()->editingState().drawingEnabled);
    // The page's own Draw button does the same.
    window_->parts().sectionEditor->onCancelDrawLiveLoad();
    // The tool was cancelled just before, so drawing is on again only because of this button.
    window_->parts().loadsPage->drawLiveLoadButton()->click();
    QVERIFY(window_->parts().sectionEditor->drawingLiveLoad());
}

void TestLoads::tableFollowsTheSectionAndUndo() {
    tarvelo::LoadsPage *page = window_->parts().loadsPage;
    QTableWidget *table = page->liveLoadsTable();
    window_->parts().sectionEditor->onDrawLiveLoadClicked();
    // The clicks run from right to left on purpose. The row must still read 3.000 then 8.000, so
    // the ends are put in ascending order whichever is clicked first.
    Q_EMIT window_->canvas()->pointClicked(8.0, 0.0);
    Q_EMIT window_->canvas()->pointClicked(3.0, 0.0);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("3.000"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("8.000"));
    QCOMPARE(window_->canvas()->scene().liveLoads.size(), std::size_t(1));

    page->khSpin()->setValue(0.125);
    // setValue() doesn't emit editingFinished, the signal a user's entry ends with, so the test
    // sends it before it looks for the value in the document.
    Q_EMIT page->khSpin()->editingFinished();
    QCOMPARE(window_->document()->state().seismic.kh, 0.125);

    QUndoStack *undo = window_->undoStack();
    // Two clicks make one load and one undo step; the coefficient is the second. Undo takes them
    // back in reverse, so kh returns to 0 while the load is still in the table.
    QCOMPARE(undo->count(), 2);
    undo->undo(); // kh
    QCOMPARE(page->khSpin()->value(), 0.0);
    QCOMPARE(table->rowCount(), 1);
    undo->undo(); // the drawn load
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(window_->canvas()->scene().liveLoads.empty());
    undo->redo();
    undo->redo();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(page->khSpin()->value(), 0.125);
}

void TestLoads::deleteWaitsForASelectedRow() {
    tarvelo::LoadsPage *page = window_->parts().loadsPage;
    auto *remove = page->findChild<QPushButton *>(QStringLiteral("liveLoadsDelete"));
    QVERIFY(!remove->isEnabled());
    QCOMPARE(remove->toolTip(), QStringLiteral("Select a row in the table first"));
    // Two loads give rows 0 and 1. Deleting row 1 must leave exactly one load in the document,
    // which also shows that the button removes the selected row and not the whole list.
    page->onAddLoad();
    page->onAddLoad();
    page->liveLoadsTable()->selectRow(1);
    QVERIFY(remove->isEnabled());
    QCOMPARE(remove->toolTip(), QStringLiteral("Delete the selected row(s)"));
    remove->click();
    QCOMPARE(window_->document()->state().liveLoads.size(), std::size_t(1));
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Delete Live Load"));
}

void TestLoads::resetEmptiesLoadsAndSeismic() {
    tarvelo::LoadsPage *page = window_->parts().loadsPage;
    page->onAddLoad();
    page->kvSpin()->setValue(-0.3);
    Q_EMIT page->kvSpin()->editingFinished();
    // The tool is started and given one of its two clicks, so the reset meets a half-drawn load as
    // well as a finished one.
    window_->parts().sectionEditor->onDrawLiveLoadClicked();
    Q_EMIT window_->canvas()->pointClicked(4.0, 0.0);
    window_->resetToDefaults();
    QVERIFY(window_->document()->state().liveLoads.empty());
    QCOMPARE(window_->document()->state().seismic.kv, 0.0);
    QCOMPARE(page->kvSpin()->value(), 0.0);
    QCOMPARE(page->liveLoadsTable()->rowCount(), 0);
    QVERIFY(window_->canvas()->scene().liveLoads.empty());
    // Emptying the list of loads isn't enough: the tool must be off and its single click forgotten
    // too.
    QVERIFY(!window_->parts().sectionEditor->drawingLiveLoad());
    QVERIFY(window_->parts().sectionEditor->liveLoadClicks().empty());
}

QTEST_MAIN(TestLoads)
#include "moc_WindowTestCase.cpp"
#include "tst_loads.moc"
