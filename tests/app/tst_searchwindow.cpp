// The window's side of the Critical surface search: the Run action, the page's edits recorded as
// the window's undo steps, the "Text and arrows" dialog opened from the Draw menu and typed into
// through the section editor, the lambda tolerance's note on the Analysis step, and what the other
// pages switch with the slip surface's shape and the search method.
#include "../inputs/PageFields.h"
#include "WindowTestCase.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/AnalysisPage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SearchPage.h"
#include "inputs/SlipSurfacePage.h"
#include "widgets/PreciseSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

using pagefields::field;

namespace {

// A homogeneous slope of one region, 80 m wide and 20 m high (x -20 to 60), recorded as the state
// undo comes back to.
void slope(MainWindow &window, bool mirrored = false) {
    tarvelo::ProjectState &state = window.document()->edit();
    const double s = mirrored ? -1.0 : 1.0;
    state.points = {{1, s * -20, 0}, {2, s * 60, 0},  {3, s * 60, 10},
                    {4, s * 30, 10}, {5, s * 10, 20}, {6, s * -20, 20}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 19.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
    window.document()->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::AnalysisSettings);
    window.document()->takeSnapshotBaseline();
}

constexpr int kGridCorner = -2;
constexpr int kDepthHandle = -3;
constexpr int kPolygonPoint = -6;

} // namespace

class TestSearchWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void runActionIsMadeOnce();
    void methodEditIsAnUndoStep();
    void textAndArrowsDialogEditsTheAnnotations();
    void lambdaToleranceNoteFollowsTheField();
    void searchAreaDrawnAsSearched();
    void draggingTheSearchAreaIsOneStep();
    void polygonPointsEditedOnTheSection();
    void gridSearchMenuCommand();
    void momentAxisFollowsShapeAndMethod_data();
    void momentAxisFollowsShapeAndMethod();
    void polylineShapeSwitchesOffCircleFeatures();
};

void TestSearchWindow::runActionIsMadeOnce() {
    auto *action = window_->findChild<QAction *>(QStringLiteral("searchAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("&Run (F.S.)"));
    QCOMPARE(action->iconText(), QStringLiteral("F.S."));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(action->toolTip(), QStringLiteral("Calculate the factor of safety (F5)"));
    QCOMPARE(action->statusTip(),
             QStringLiteral("Run the analysis. What it does is set by Method on the Slip surface page: a grid, "
                            "entry-exit or block search, or the single circle of the Trial circle box."));
    // The menus and the search page both ask for it: one action serves both.
    QCOMPARE(window_->findChildren<QAction *>(QStringLiteral("searchAction")).size(), 1);
}

void TestSearchWindow::methodEditIsAnUndoStep() {
    tarvelo::SearchPage *page = window_->parts().searchPage;
    QUndoStack *undo = window_->undoStack();
    QCOMPARE(undo->count(), 0);
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(2);
    QCOMPARE(window_->document()->state().analysis.search.method, 2);
    QCOMPARE(undo->count(), 1);
    QCOMPARE(undo->text(0), QStringLiteral("Edit parameters"));
    QVERIFY(field<QWidget>(page, "blockSearchContainer")->isVisibleTo(page));
    // The moment axis about which a block search takes its moments shows with it.
    QVERIFY(!window_->findChild<QWidget *>(QStringLiteral("momentAxisGroup"))->isHidden());

    undo->undo();
    QCOMPARE(field<QComboBox>(page, "searchMethodCombo")->currentIndex(), 0);
    QVERIFY(!field<QWidget>(page, "blockSearchContainer")->isVisibleTo(page));
    QVERIFY(window_->findChild<QWidget *>(QStringLiteral("momentAxisGroup"))->isHidden());
    undo->redo();
    QCOMPARE(field<QComboBox>(page, "searchMethodCombo")->currentIndex(), 2);
}

void TestSearchWindow::textAndArrowsDialogEditsTheAnnotations() {
    QAction *menuItem = drawMenuAction(QStringLiteral("Text and arrows &table..."));
    QVERIFY(menuItem);
    QDialog *dialog = window_->parts().searchPage->annotationsDialog();
    QVERIFY(!dialog->isVisible());
    menuItem->trigger();
    QVERIFY(dialog->isVisible());

    dialog->findChild<QPushButton *>(QStringLiteral("addTextButton"))->click();
    QCOMPARE(window_->document()->state().textAnnotations.size(), std::size_t(1));
    QTableWidget *texts = window_->parts().searchPage->textAnnotationTable();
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
    tarvelo::AnalysisPage *analysis = window_->parts().analysisPage;
    analysis->gleLambdaTol()->setValue(0.001);
    QVERIFY(!analysis->gleLambdaTolNote()->isHidden());
    QVERIFY(analysis->gleLambdaTolNote()->text().startsWith("Looser than the default 0.000010"));
    analysis->gleLambdaTol()->setValue(0.00001);
    QVERIFY(analysis->gleLambdaTolNote()->isHidden());
}

void TestSearchWindow::momentAxisFollowsShapeAndMethod_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("shown");
    QTest::newRow("grid, circle") << 0 << 0 << false;
    QTest::newRow("entry-exit, circle") << 1 << 0 << false;
    QTest::newRow("block, circle") << 2 << 0 << true;
    QTest::newRow("specified circle") << 3 << 0 << false;
    QTest::newRow("specified polyline") << 3 << 1 << true;
    QTest::newRow("grid, polyline") << 0 << 1 << true;
}

void TestSearchWindow::momentAxisFollowsShapeAndMethod() {
    QFETCH(int, method);
    QFETCH(int, shape);
    QFETCH(bool, shown);
    tarvelo::SlipSurfacePage *slip = window_->parts().slipSurfacePage;
    QWidget *axis = slip->momentAxisGroup();
    QVERIFY(!axis->isVisibleTo(slip));
    slip->slipShapeCombo()->setCurrentIndex(shape);
    field<QComboBox>(window_->parts().searchPage, "searchMethodCombo")->setCurrentIndex(method);
    QCOMPARE(axis->isVisibleTo(slip), shown);
    // Undone, the records of a new window come back, and what hangs on them.
    while (window_->undoStack()->canUndo())
        window_->undoStack()->undo();
    QVERIFY(!axis->isVisibleTo(slip));
}

void TestSearchWindow::polylineShapeSwitchesOffCircleFeatures() {
    tarvelo::SlipSurfacePage *slip = window_->parts().slipSurfacePage;
    tarvelo::ResultsPage *results = window_->parts().resultsPage;
    QComboBox *table = results->computationTableCombo();
    auto *model = qobject_cast<QStandardItemModel *>(table->model());
    QCheckBox *contour = results->contourCheckBox();
    QCheckBox *contourValues = results->contourValuesCheckBox();
    auto *suggestCrack = window_->findChild<QPushButton *>(QStringLiteral("crackAngleSuggestButton"));
    QVERIFY(model && suggestCrack);
    QCOMPARE(table->currentIndex(), 0);
    QUndoStack *undo = window_->undoStack();

    slip->slipShapeCombo()->setCurrentIndex(1);
    QCOMPARE(table->currentIndex(), 1);
    QCOMPARE(results->computationTableNote()->text(), tarvelo::ResultsPage::computationTableNoteText(1));
    QVERIFY(!model->item(0)->isEnabled());
    QVERIFY(model->item(0)->toolTip().startsWith("The Bishop table is not available yet for a polyline slip surface"));
    QVERIFY(!contour->isEnabled() && !contourValues->isEnabled() && !suggestCrack->isEnabled());
    QVERIFY(contour->toolTip().startsWith("The contour map is not available yet"));
    QVERIFY(suggestCrack->toolTip().startsWith("Suggest crack angle is not available yet"));
    QVERIFY(suggestCrack->toolTip().endsWith("Switch Slip Surface Shape to Circle to use it."));
    QVERIFY(slip->slipPolylineWidget()->isVisibleTo(slip));
    // No polyline points yet: nothing to analyse.
    QVERIFY(slip->slipPolylineWarning()->isVisibleTo(slip));
    QCOMPARE(slip->slipPolylineWarning()->text(),
             QStringLiteral("A polyline slip surface needs at least 2 points; with 0 there is nothing to analyse."));
    // The shape's step alone: the table's switch goes with it.
    QCOMPARE(undo->count(), 1);
    QCOMPARE(undo->text(0), QStringLiteral("Change Slip Surface Shape"));

    // Back to the circle: switched on again, the table choice stays where it went.
    slip->slipShapeCombo()->setCurrentIndex(0);
    QCOMPARE(table->currentIndex(), 1);
    QVERIFY(model->item(0)->isEnabled());
    QVERIFY(model->item(0)->toolTip().isEmpty());
    QVERIFY(contour->isEnabled() && suggestCrack->isEnabled());
    QVERIFY(contour->toolTip().startsWith("Contours: Bishop, over the centres the search tried"));
    QVERIFY(contourValues->toolTip().isEmpty());
    QVERIFY(suggestCrack->toolTip().startsWith("Fills in 45 + phi'/2 from the soil"));
    QVERIFY(!slip->slipPolylineWidget()->isVisibleTo(slip));
    QVERIFY(!slip->slipPolylineWarning()->isVisibleTo(slip));

    // Undo back to the polyline: the pages follow the records it brings.
    undo->undo();
    QVERIFY(!contour->isEnabled() && !suggestCrack->isEnabled());
    QVERIFY(slip->slipPolylineWidget()->isVisibleTo(slip));
}

QTEST_MAIN(TestSearchWindow)
#include "moc_WindowTestCase.cpp"
void TestSearchWindow::searchAreaDrawnAsSearched() {
    slope(*window_);
    SlopeCanvas *canvas = window_->canvas();
    // The automatic box lengthened down to the section, 11 x 13 centres, and the depth range.
    QVERIFY(canvas->analysisShown().gridBounds);
    QCOMPARE(canvas->analysisShown().gridBounds->xMin, -8.0);
    QCOMPARE(canvas->analysisShown().gridBounds->xMax, 56.0);
    QCOMPARE(canvas->analysisShown().gridBounds->yMin, 19.5);
    QCOMPARE(canvas->analysisShown().gridBounds->yDivisions, 13);
    QVERIFY(canvas->analysisShown().depthRange);
    QCOMPARE(canvas->analysisShown().depthRange->first, 19.0);
    QCOMPARE(canvas->analysisShown().depthRange->second, 0.0);
    // The depth fields show the automatic range.
    QCOMPARE(field<tarvelo::PreciseSpinBox>(window_->parts().searchPage, "depthMinSpin")->value(), 19.0);

    // Another method takes the area away; the grid search brings it back.
    tarvelo::SearchPage *page = window_->parts().searchPage;
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::EntryExitSearch);
    QVERIFY(!canvas->analysisShown().gridBounds && !canvas->analysisShown().depthRange);
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::GridSearch);
    QVERIFY(canvas->analysisShown().gridBounds);

    // A polygon of three points takes the box's place.
    field<QCheckBox>(page, "gridPolygonCheckBox")->setChecked(true);
    QVERIFY(!canvas->analysisShown().gridBounds);
    QCOMPARE(canvas->analysisShown().gridPolygon.size(), std::size_t(4));

    // Drawn right to left, the box keeps its wider margin on the crest side.
    slope(*window_, true);
    field<QCheckBox>(page, "gridPolygonCheckBox")->setChecked(false);
    QCOMPARE(canvas->analysisShown().gridBounds->xMin, -56.0);
    QCOMPARE(canvas->analysisShown().gridBounds->xMax, 8.0);
}

void TestSearchWindow::draggingTheSearchAreaIsOneStep() {
    slope(*window_);
    tarvelo::SearchPage *page = window_->parts().searchPage;
    QUndoStack *undo = window_->undoStack();
    const tarvelo::SearchSettings &search = window_->document()->state().analysis.search;
    const int steps = undo->count();

    // The lower-right corner dragged while Auto is on: the searched box becomes the typed one,
    // then the corner moves; the fields follow the drag as it runs.
    Q_EMIT window_->canvas()->boundaryPointMoved(kGridCorner, 2, 50.0, 22.0);
    QVERIFY(!search.gridAuto);
    QVERIFY(!field<QCheckBox>(page, "gridAutoCheckBox")->isChecked());
    QCOMPARE(search.gridXcMin, -8.0);
    QCOMPARE(search.gridXcMax, 50.0);
    QCOMPARE(search.gridYcMin, 22.0);
    QCOMPARE(search.gridYcMax, 52.5);
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "gridXcMaxSpin")->value(), 50.0);
    QCOMPARE(window_->canvas()->analysisShown().gridBounds->xMax, 50.0);
    Q_EMIT window_->canvas()->boundaryPointMoved(kGridCorner, 2, 51.0, 23.0);
    Q_EMIT window_->canvas()->boundaryDragFinished();
    QCOMPARE(undo->count(), steps + 1);
    QCOMPARE(undo->undoText(), QStringLiteral("Move Point"));
    QCOMPARE(search.gridYcMin, 23.0);

    // The depth handle likewise.
    Q_EMIT window_->canvas()->boundaryPointMoved(kDepthHandle, 1, 0.0, 4.0);
    Q_EMIT window_->canvas()->boundaryDragFinished();
    QVERIFY(!search.depthAuto);
    QCOMPARE(search.depthMinY, 19.0);
    QCOMPARE(search.depthMaxY, 4.0);
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "depthMaxSpin")->value(), 4.0);
    QVERIFY(field<QWidget>(page, "depthFields")->isEnabled());
    QCOMPARE(window_->canvas()->analysisShown().depthRange->second, 4.0);
    QCOMPARE(undo->count(), steps + 2);

    // Each drag undoes in one step, Auto coming back with it.
    undo->undo();
    QVERIFY(search.depthAuto);
    QVERIFY(field<QCheckBox>(page, "depthAutoCheckBox")->isChecked());
    undo->undo();
    QVERIFY(search.gridAuto);
    QVERIFY(field<QCheckBox>(page, "gridAutoCheckBox")->isChecked());
    QCOMPARE(window_->canvas()->analysisShown().gridBounds->xMax, 56.0);
}

void TestSearchWindow::polygonPointsEditedOnTheSection() {
    slope(*window_);
    tarvelo::SearchPage *page = window_->parts().searchPage;
    QUndoStack *undo = window_->undoStack();
    field<QCheckBox>(page, "gridPolygonCheckBox")->setChecked(true);
    const std::vector<tarvelo::XYPoint> &points = window_->document()->state().analysis.search.gridPolygonPoints;
    QCOMPARE(points.size(), std::size_t(4));

    Q_EMIT window_->canvas()->boundaryPointMoved(kPolygonPoint, 1, 40.0, 30.0);
    Q_EMIT window_->canvas()->boundaryDragFinished();
    QCOMPARE(points[1].x, 40.0);
    QCOMPARE(field<QTableWidget>(page, "gridPolygonTable")->item(1, 0)->text(), QStringLiteral("40.000"));

    // A point inserted into an edge, then deleted again by a right click on it.
    Q_EMIT window_->canvas()->boundaryPointInserted(kPolygonPoint, 1, 45.0, 40.0);
    QCOMPARE(points.size(), std::size_t(5));
    QCOMPARE(points[2].y, 40.0);
    QCOMPARE(field<QTableWidget>(page, "gridPolygonTable")->rowCount(), 5);
    QCOMPARE(undo->undoText(), QStringLiteral("Insert Grid Shape Point"));
    Q_EMIT window_->canvas()->boundaryPointDeleteRequested(kPolygonPoint, 2);
    QCOMPARE(points.size(), std::size_t(4));
    QCOMPARE(field<QTableWidget>(page, "gridPolygonTable")->rowCount(), 4);
    QCOMPARE(undo->undoText(), QStringLiteral("Delete Grid Shape Point"));
    QCOMPARE(window_->canvas()->analysisShown().gridPolygon.size(), std::size_t(4));

    // Delete Object on the polygon: all of it, and the rectangle is searched again.
    Q_EMIT window_->canvas()->objectDeleteRequested(kPolygonPoint, 0);
    QVERIFY(points.empty());
    QVERIFY(!field<QCheckBox>(page, "gridPolygonCheckBox")->isChecked());
    QCOMPARE(undo->undoText(), QStringLiteral("Delete Search area polygon"));
    QVERIFY(window_->canvas()->analysisShown().gridBounds);
    undo->undo();
    QCOMPARE(points.size(), std::size_t(4));
    QVERIFY(field<QCheckBox>(page, "gridPolygonCheckBox")->isChecked());
    QCOMPARE(field<QTableWidget>(page, "gridPolygonTable")->rowCount(), 4);
}

void TestSearchWindow::gridSearchMenuCommand() {
    slope(*window_);
    tarvelo::SearchPage *page = window_->parts().searchPage;
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::BlockSearch);
    window_->document()->edit().view.searchAreaShown = false;
    QAction *command = nullptr;
    for (QAction *menu : window_->menuBar()->actions()) {
        if (menu->text() != QLatin1String("&Analysis") || !menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions())
            if (action->text() == QLatin1String("&Grid search"))
                command = action;
    }
    QVERIFY(command);
    command->trigger();
    QCOMPARE(field<QComboBox>(page, "searchMethodCombo")->currentIndex(), int(tarvelo::SearchPage::GridSearch));
    QVERIFY(window_->document()->state().view.searchAreaShown);
    QVERIFY(window_->canvas()->analysisShown().gridBounds);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Grid Search"));
    QVERIFY(page->isVisibleTo(window_.get()));
}

#include "tst_searchwindow.moc"
