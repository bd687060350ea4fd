// The Materials page as the window wires it: beside the Geometry page (the soil dialog edits a
// material through the page's table, the two "Apply to all cases" boxes agree), followed by undo,
// emptied by Reset to defaults, its help topics in their place, and Escape ending a drag.
#include "WindowTestCase.h"

#include "app/HelpTopics.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialLibraryModel.h"
#include "inputs/MaterialsPage.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/Preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMouseEvent>
#include <QShortcut>
#include <QTableView>
#include <QUndoStack>

class TestMaterialsWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void soilDialogEditsTheMaterial();
    void boxesAgreeAcrossPages();
    void undoAndResetReachTheTable();
    void helpTopicsInOrder();
    void escapeEndsADrag();
};

void TestMaterialsWindow::soilDialogEditsTheMaterial() {
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::MaterialsPage *page = window_->parts().materialsPage;
    // edit() hands out the state itself, so the fields are filled in place and the change is
    // announced once, by notifyChanged() below.
    tarvelo::ProjectState &state = document->edit();
    state.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}};
    slope_stability::Region region;
    region.id = 1;
    region.point_ids = {1, 2, 3};
    region.unit_weight = 18;
    region.c = 10;
    region.phi_deg = 25;
    state.regions = {region};
    // One entry for each region, in the same order. No material has the id -1, so the region
    // starts with its own cohesion of 10.
    state.regionMaterialIds = {-1};
    state.materials = {{4, QStringLiteral("Clay"), 17, 12, 20, true, QString()}};
    document->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials);
    // Takes the region's index and the material's id: region 0 gets material 4, and its cohesion
    // goes from 10 to 12.
    page->assignRegionMaterial(0, 4);
    QCOMPARE(document->state().regions[0].c, 12.0);

    // The dialog is built but never run, so no modal loop blocks the test, which fills in the
    // field, applies it and deletes the dialog itself.
    QDialog *dialog = window_->parts().geometryPage->buildRegionSoilDialog(0);
    QVERIFY(dialog);
    dialog->findChild<tarvelo::PreciseSpinBox *>(QStringLiteral("cohesion"))->setValue(30.0);
    window_->parts().geometryPage->applyRegionSoilDialog(dialog, 0);
    delete dialog;
    QCOMPARE(document->state().materials[0].c, 30.0);
    QCOMPARE(document->state().regions[0].c, 30.0);
    // The undo text shows that the edit went to the material; the region's 30 follows from its
    // assignment to it.
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Edit Material"));
    QCOMPARE(page->materialsList()->model()->index(0, tarvelo::MaterialLibraryModel::CohesionColumn).data().toString(),
             QStringLiteral("30"));
}

void TestMaterialsWindow::boxesAgreeAcrossPages() {
    QCheckBox *regionsBox = window_->parts().geometryPage->applyAllCasesRegions();
    QCheckBox *materialsBox = window_->parts().materialsPage->applyAllCasesBox();
    QVERIFY(!regionsBox->isChecked() && !materialsBox->isChecked());
    // Only one box is ticked by hand; the other page's box and the stored preference have to
    // follow.
    regionsBox->setChecked(true);
    QVERIFY(materialsBox->isChecked());
    QVERIFY(tarvelo::preferencesStore().value(QStringLiteral("materials/apply_to_all_cases")).toBool());

    // The next window starts with both ticked.
    window_ = std::make_unique<MainWindow>();
    // The boxes are fetched again because the earlier pointers belonged to the window just
    // replaced. The ticks can only come from the stored preference.
    QVERIFY(window_->parts().geometryPage->applyAllCasesRegions()->isChecked());
    QVERIFY(window_->parts().materialsPage->applyAllCasesBox()->isChecked());
}

void TestMaterialsWindow::undoAndResetReachTheTable() {
    tarvelo::MaterialsPage *page = window_->parts().materialsPage;
    page->onAddMaterial();
    page->onAddMaterial();
    // The model is fetched once and used to the end, so undo, redo and reset must all show up in
    // this same object.
    const QAbstractItemModel *shown = page->materialsList()->model();
    QCOMPARE(shown->rowCount(), 2);
    window_->undoStack()->undo();
    QCOMPARE(shown->rowCount(), 1);
    window_->undoStack()->redo();
    QCOMPARE(shown->rowCount(), 2);

    window_->resetToDefaults();
    QVERIFY(window_->document()->state().materials.empty());
    QCOMPARE(shown->rowCount(), 0);
}

void TestMaterialsWindow::helpTopicsInOrder() {
    QStringList ids;
    for (const tarvelo::HelpTopic &topic : window_->parts().help->topics())
        ids << topic.id;
    const int materials = ids.indexOf(QStringLiteral("materials"));
    // indexOf() gives -1 for a missing topic, and -1 is never greater than another index. A
    // missing "materials" therefore fails here, before it is used as a subscript below.
    QVERIFY(materials > ids.indexOf(QStringLiteral("regions")));
    QCOMPARE(ids.indexOf(QStringLiteral("split-region")), materials + 1);
    QCOMPARE(window_->parts().help->topics()[std::size_t(materials)].title,
             QStringLiteral("Materials and the library"));
}

void TestMaterialsWindow::escapeEndsADrag() {
    tarvelo::MaterialsPage *page = window_->parts().materialsPage;
    page->onAddMaterial();
    window_->goToPage(MainWindow::Materials);
    window_->show();
    // The window has to be on screen and laid out before visualRect() can give a cell position
    // worth clicking.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTableView *list = page->materialsList();
    QWidget *viewport = list->viewport();
    const QPoint cell = list->visualRect(list->model()->index(0, 2)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, cell);
    // 200 pixels down is well past the distance at which a press turns into a drag.
    const QPoint far = viewport->mapToGlobal(cell + QPoint(0, 200));
    // Built by hand so that the move reports the left button as held, which is how a view tells a
    // drag from plain hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(viewport->mapFromGlobal(far)), QPointF(far), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the move before it returns, so the drag can be checked on the next
    // line.
    QApplication::sendEvent(viewport, &move);
    QVERIFY(page->materialDragging());

    QShortcut *escape = nullptr;
    for (QShortcut *shortcut : window_->findChildren<QShortcut *>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_Escape))
            escape = shortcut;
    }
    QVERIFY(escape);
    // The signal is emitted directly, so the test does not depend on which widget has the focus or
    // on how key presses are delivered.
    Q_EMIT escape->activated();
    QVERIFY(!page->materialDragging());
    // Ending the drag must also take back the application-wide cursor, which would otherwise stay
    // over every window.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(window_->undoStack()->count(), 1); // the Add only
    // Balances the press above after the drag has already ended, so no button is left held.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell);
}

QTEST_MAIN(TestMaterialsWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_materialswindow.moc"
