// The Analysis and Slip surface pages in the window: their fields following the document through
// edits, undo and a project loaded; the slip surface's shape, polyline and moment axis on the
// section, the automatic axis worked out by the runs, the axis dragged on the section; results
// hidden by Escape and shown again by a click on a case.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "inputs/AnalysisPage.h"
#include "inputs/CoordinateTables.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "results/CasesPanel.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

namespace {

// A homogeneous slope falling to the right: ground at 20 m up to x 10, a face down to (30, 10),
// ground at 10 m on to x 60; a polyline from the crest (1, 20) to past the toe (33, 10).
void slopeWithPolyline(MainWindow &window) {
    tarvelo::ProjectState &state = window.document()->edit();
    state.points = {{1, -20, 0}, {2, 60, 0}, {3, 60, 10}, {4, 30, 10}, {5, 10, 20}, {6, -20, 20}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 19.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
    state.analysis.slipSurface.points = {{1, 20}, {15, 9}, {33, 10}};
    window.document()->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::AnalysisSettings);
    window.document()->takeSnapshotBaseline();
}

} // namespace

class TestAnalysisPages : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void analysisFieldsFollowTheDocument();
    void shapeOnTheSection();
    void automaticAxisFromTheRuns();
    void axisDraggedOnTheSection();
    void resultsHiddenAndShownAgain();
};

void TestAnalysisPages::analysisFieldsFollowTheDocument() {
    tarvelo::AnalysisPage *page = window_->parts().analysisPage;
    page->sliceCountSpin()->setValue(45);
    Q_EMIT page->sliceCountSpin()->editingFinished();
    QCOMPARE(window_->document()->state().analysis.sliceCount, 45);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Edit parameters"));

    // The direction goes through the runs: the step of its own and the status line's word.
    page->directionCombo()->setCurrentIndex(1);
    QVERIFY(window_->document()->state().analysis.reversed);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Change Analysis Direction"));
    QVERIFY(window_->statusLine()->text().startsWith(QStringLiteral("Analysis direction changed")));

    window_->undoStack()->undo();
    QCOMPARE(page->directionCombo()->currentIndex(), 0);
    QCOMPARE(page->directionSegments()->currentIndex(), 0);
    window_->undoStack()->undo();
    QCOMPARE(page->sliceCountSpin()->value(), 30);

    // A project loaded shows its values, the project-wide tolerance among them.
    tarvelo::ProjectState loaded;
    loaded.analysis.sliceCount = 60;
    loaded.analysis.reversed = true;
    loaded.analysis.trialCircle = {true, 1.5, 22.0, 14.25};
    loaded.settings.gleLambdaTol = 0.0002;
    window_->document()->loadProjectFromJsonString(tarvelo::projectToJsonString(loaded));
    QCOMPARE(page->sliceCountSpin()->value(), 60);
    QCOMPARE(page->directionSegments()->currentIndex(), 1);
    QCOMPARE(page->gleLambdaTol()->value(), 0.0002);
    QCOMPARE(page->circleRadius()->value(), 14.25);
}

void TestAnalysisPages::shapeOnTheSection() {
    slopeWithPolyline(*window_);
    tarvelo::SlipSurfacePage *page = window_->parts().slipSurfacePage;
    SlopeCanvas *canvas = window_->canvas();
    QVERIFY(canvas->analysisShown().circle);
    QVERIFY(canvas->analysisShown().slipPolyline.empty());

    page->slipShapeCombo()->setCurrentIndex(1);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Change Slip Surface Shape"));
    // The polyline takes the trial circle's place.
    QVERIFY(!canvas->analysisShown().circle);
    QCOMPARE(canvas->analysisShown().slipPolyline.size(), std::size_t(3));
    QVERIFY(canvas->analysisShown().slipAxis);
    QCOMPARE(page->slipShapeSegments()->currentIndex(), 1);
    QVERIFY(!page->slipPolylineWidget()->isHidden());
    QCOMPARE(page->slipPolylineTable()->rowCount(), 3);
    // A drawn surface keeps the direction set, and the line says so.
    QVERIFY(window_->parts().analysisPage->analysisDirectionNote()->text().startsWith(
        QStringLiteral("Analysis direction")));
    // The polyline's rows are pasted and copied as a coordinate table.
    QVERIFY(window_->parts().coordinateTables->xyTableFor(page->slipPolylineTable()));

    window_->undoStack()->undo();
    QCOMPARE(page->slipShapeCombo()->currentIndex(), 0);
    QVERIFY(page->slipPolylineWidget()->isHidden());
    QVERIFY(canvas->analysisShown().circle);
    QVERIFY(canvas->analysisShown().slipPolyline.empty());
}

void TestAnalysisPages::automaticAxisFromTheRuns() {
    slopeWithPolyline(*window_);
    tarvelo::SlipSurfacePage *page = window_->parts().slipSurfacePage;
    page->slipShapeCombo()->setCurrentIndex(1);
    page->axisAutoCheckBox()->setChecked(true);
    // SLOPE/W's rule on the mass from (1, 20) to (33, 10): the chord's bisector, 2.5 m above the crest.
    QVERIFY(!page->slipAxisXSpin()->isEnabled());
    QVERIFY(std::abs(page->slipAxisXSpin()->value() - 19.34375) < 1e-9);
    QVERIFY(std::abs(page->slipAxisYSpin()->value() - 22.5) < 1e-9);
    QCOMPARE(window_->document()->state().analysis.slipSurface.axisX, page->slipAxisXSpin()->value());
    QVERIFY(std::abs(window_->canvas()->analysisShown().slipAxis->first - 19.34375) < 1e-9);
    QVERIFY(page->axisSourceLabel()->text().startsWith(QStringLiteral("(auto, per surface)")));
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Auto Moment Axis"));

    page->axisAutoCheckBox()->setChecked(false);
    QVERIFY(page->slipAxisXSpin()->isEnabled());
    QCOMPARE(page->axisSourceLabel()->text(), QStringLiteral("(user)"));
}

void TestAnalysisPages::axisDraggedOnTheSection() {
    slopeWithPolyline(*window_);
    tarvelo::SlipSurfacePage *page = window_->parts().slipSurfacePage;
    page->slipShapeCombo()->setCurrentIndex(1);
    Q_EMIT window_->canvas()->boundaryPointMoved(-15, 0, 12.5, 31.0);
    // The fields follow the drag as it runs.
    QCOMPARE(page->slipAxisXSpin()->value(), 12.5);
    QCOMPARE(page->slipAxisYSpin()->value(), 31.0);
    Q_EMIT window_->canvas()->boundaryDragFinished();
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Move Point"));

    // A polyline point dragged past its neighbour: the table shows the list in x order.
    Q_EMIT window_->canvas()->boundaryPointMoved(-14, 0, 20.0, 8.0);
    Q_EMIT window_->canvas()->boundaryDragFinished();
    QCOMPARE(page->slipPolylineTable()->item(0, 0)->text(), QStringLiteral("15.000"));
    QCOMPARE(page->slipPolylineTable()->item(1, 0)->text(), QStringLiteral("20.000"));

    window_->undoStack()->undo();
    window_->undoStack()->undo();
    QCOMPARE(page->slipAxisXSpin()->value(), 15.0);
    QCOMPARE(page->slipPolylineTable()->item(0, 0)->text(), QStringLiteral("1.000"));
}

void TestAnalysisPages::resultsHiddenAndShownAgain() {
    SlopeCanvas *canvas = window_->canvas();
    canvas->setCriticalFsLabel(1.234, QStringLiteral("M-P"));
    window_->parts().sectionEditor->onEscapePressed();
    QVERIFY(canvas->resultsShown().resultsHidden);
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Results hidden; click a case to show them again."));
    QListWidget *cases = window_->parts().casesPanel->caseList();
    QVERIFY(cases->count() > 0);
    Q_EMIT cases->itemClicked(cases->item(0));
    QVERIFY(!canvas->resultsShown().resultsHidden);
    QCOMPARE(window_->statusLine()->text(), QStringLiteral("Results shown again."));
}

QTEST_MAIN(TestAnalysisPages)
#include "moc_WindowTestCase.cpp"
#include "tst_analysispages.moc"
