/*
 * Drives the real main window through short sequences of undo, redo, Esc and case clicks after a
 * grid search, then checks that the contour on the canvas, the menu action and the results page
 * checkbox agree. Each data row gives a space-separated list of steps and whether the contour
 * should be drawn at the end. The window must be shown before the helper runs, because the helper
 * clicks a checkbox. A check before the first step confirms that the contour was there to lose.
 */
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/ResultsPage.h"
#include "results/CasesPanel.h"
#include "tests/support/homogeneous_slope.h"

#include <QCheckBox>
#include <QListWidget>
#include <QUndoStack>

namespace {

// The Edit menu's command whose text starts with prefix ("&Undo", "&Redo").
QAction *menuCommand(QMainWindow *window, QLatin1String prefix) {
    // A menu bar entry without a submenu contributes an empty list, so it is skipped rather than
    // dereferenced.
    for (QAction *menu : window->menuBar()->actions())
        for (QAction *action : menu->menu() ? menu->menu()->actions() : QList<QAction *>())
            if (action->text().startsWith(prefix))
                return action;
    // Callers must check for null before triggering the command.
    return nullptr;
}

} // namespace

// The overlays drawn over a result (the F.S. contour, its values, the slice diagram) and their
// toggles agree after every road that changes what result the section shows.
class TestResultOverlays : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void contourToggleFollowsTheShownResult_data();
    void contourToggleFollowsTheShownResult();

private:
    // A small grid search run with the contour box ticked, after one drawing step.
    void runGridSearchWithContour();
};

void TestResultOverlays::runGridSearchWithContour() {
    tarvelo::ProjectDocument &document = *window_->document();
    fixture::drawHomogeneousSlope(document.edit());
    tarvelo::SearchSettings &search = document.edit().analysis.search;
    search.gridXInc = 3;
    search.gridYInc = 3;
    search.radii = 4;
    document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::AnalysisSettings);
    // Gives the drawing its own undo step ahead of the run, which the row with two undos relies on
    // to go back past it.
    document.pushSnapshotIfChanged(QStringLiteral("Draw"));
    // A click toggles, so this ticks the box only if it starts unticked.
    QTest::mouseClick(window_->parts().resultsPage->contourCheckBox(), Qt::LeftButton);
    run();
}

void TestResultOverlays::contourToggleFollowsTheShownResult_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("undo, then redo back to the result") << "undo redo" << true;
    QTest::newRow("undo and redo twice, past the drawing") << "undo undo redo redo" << true;
    QTest::newRow("undo away from the result") << "undo" << false;
    QTest::newRow("Esc hides the results") << "esc" << false;
    QTest::newRow("Esc, then a click on the case") << "esc case" << true;
    QTest::newRow("Esc, undo, redo") << "esc undo redo" << true;
}

void TestResultOverlays::contourToggleFollowsTheShownResult() {
    QFETCH(QString, road);
    QFETCH(bool, drawn);
    QVERIFY(showForKeys());
    runGridSearchWithContour();
    QAction *action = nullptr;
    // The text must match exactly, mnemonic ampersand included; if several actions matched, the
    // last would win.
    for (QAction *a : window_->findChildren<QAction *>())
        if (a->text() == QLatin1String("Show F.S. c&ontour"))
            action = a;
    QVERIFY(action);
    QCheckBox *box = window_->parts().resultsPage->contourCheckBox();
    // Bound once and read again after the steps, so the final checks need the canvas to update
    // this same object.
    const SlopeCanvas::ResultsShown &shown = window_->canvas()->resultsShown();
    QVERIFY2(!shown.contourGrids.empty() && action->isEnabled() && action->isChecked(), "no contour after the run");

    QAction *undo = menuCommand(window_.get(), QLatin1String("&Undo"));
    QAction *redo = menuCommand(window_.get(), QLatin1String("&Redo"));
    QVERIFY(undo && redo);
    for (const QString &step : road.split(QLatin1Char(' '))) {
        if (step == QLatin1String("undo"))
            undo->trigger();
        else if (step == QLatin1String("redo"))
            redo->trigger();
        else if (step == QLatin1String("esc"))
            QTest::keyClick(window_->canvas(), Qt::Key_Escape);
        else if (step == QLatin1String("case")) {
            QListWidget *cases = window_->parts().casesPanel->caseList();
            // Uses the case index as the list row; an index outside the list gives null and ends
            // the test here.
            QListWidgetItem *item = cases->item(window_->document()->openCaseIndex());
            QVERIFY(item);
            // visualItemRect is in viewport coordinates, so the click goes to the viewport, not
            // the list.
            QTest::mouseClick(cases->viewport(), Qt::LeftButton, {}, cases->visualItemRect(item).center());
        }
    }

    // Hidden results count as not drawn even if the grids are still held.
    const bool drawnNow = !shown.resultsHidden && !shown.contourGrids.empty();
    QCOMPARE(drawnNow, drawn);
    // The box keeps the user's choice; what is offered and drawn follows the shown result.
    QVERIFY(box->isChecked());
    QCOMPARE(action->isChecked(), true);
    QCOMPARE(action->isEnabled(), drawn);
    if (shown.resultsHidden) {
        QVERIFY(!box->isEnabled());
        QVERIFY(!window_->parts().resultsPage->sliceDiagramCheckBox()->isEnabled());
    } else {
        // After a plain "undo" with results not hidden, the box must stay enabled although the
        // action is disabled.
        QVERIFY(box->isEnabled());
    }
    if (drawn)
        QVERIFY(!action->toolTip().startsWith(QLatin1String("No contour")));
}

QTEST_MAIN(TestResultOverlays)
#include "moc_WindowTestCase.cpp"
#include "tst_resultoverlays.moc"
