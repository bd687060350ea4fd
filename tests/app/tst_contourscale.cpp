// The F.S. contour after a grid search run from the window: the Results page's scale fields show
// the scale in use while it is automatic; the view stays where the user put it, and the section
// carries no colour scale of its own.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/ResultsPage.h"
#include "tests/support/homogeneous_slope.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

class TestContourScale : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void gridSearchContourShowsItsScale();

private:
    SlopeCanvas::ViewState viewBefore_;
    // The homogeneous slope searched on a small grid, with the contour ticked, run with F5's action.
    void runGridSearch() {
        window_->resize(1400, 900);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        tarvelo::ProjectDocument &document = *window_->document();
        tarvelo::ProjectState &state = document.edit();
        fixture::drawHomogeneousSlope(state);
        state.analysis.sliceCount = 20;
        state.analysis.search.gridXInc = 4;
        state.analysis.search.gridYInc = 4;
        state.analysis.search.radii = 4;
        document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                               tarvelo::ProjectDocument::AnalysisSettings);
        window_->parts().resultsPage->contourCheckBox()->setChecked(true);
        // The user has zoomed in on the section: the grid of centres above it is out of view.
        window_->canvas()->zoomIn();
        window_->canvas()->zoomIn();
        window_->canvas()->zoomIn();
        viewBefore_ = window_->canvas()->captureViewState();
        run();
        QVERIFY(document.cases()[0].criticalFs);
        QVERIFY(!window_->canvas()->resultsShown().contourGrids.empty());
    }
};

void TestContourScale::gridSearchContourShowsItsScale() {
    runGridSearch();
    if (QTest::currentTestFailed())
        return;
    const SlopeCanvas &canvas = *window_->canvas();
    tarvelo::ResultsPage &page = *window_->parts().resultsPage;

    // The scale in use is the search's own range.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const SlopeCanvas::ContourGrid &grid : canvas.resultsShown().contourGrids)
        for (double fs : grid.fsValues)
            if (std::isfinite(fs)) {
                low = std::min(low, fs);
                high = std::max(high, fs);
            }
    QCOMPARE(canvas.resultsShown().contourFsLow, low);
    QCOMPARE(canvas.resultsShown().contourFsHigh, high);
    const std::vector<double> levels = canvas.contourLevels();
    QVERIFY(levels.size() >= 2);
    const double step = levels[1] - levels[0];

    // The greyed fields show it to their two decimals, and hold it whole.
    QVERIFY(!page.contourMinSpin()->isEnabled());
    const std::pair<QDoubleSpinBox *, double> shown[3] = {
        {page.contourMinSpin(), low}, {page.contourMaxSpin(), high}, {page.contourIntervalSpin(), step}};
    for (const auto &[field, value] : shown) {
        QCOMPARE(field->value(), value);
        QCOMPARE(field->text(), QString::number(value, 'f', 2));
    }
    // Records keep the user's own fixed scale for when Auto is unticked.
    QCOMPARE(window_->document()->state().view.contourFsMin, 1.0);

    // Unticked, the fixed scale starts from the values in use.
    page.contourAutoScaleCheckBox()->setChecked(false);
    QCOMPARE(canvas.resultsShown().contourFsLow, page.contourMinSpin()->value());
    QCOMPARE(window_->document()->state().view.contourFsMax, page.contourMaxSpin()->value());
    page.contourAutoScaleCheckBox()->setChecked(true);
    QCOMPARE(canvas.resultsShown().contourFsLow, low);

    // The contour did not move the view, though its centres lie out of it.
    const SlopeCanvas::ViewState view = canvas.captureViewState();
    QVERIFY(view.worldXMin == viewBefore_.worldXMin && view.worldXMax == viewBefore_.worldXMax &&
            view.worldYMin == viewBefore_.worldYMin && view.worldYMax == viewBefore_.worldYMax &&
            view.autoFit == viewBefore_.autoFit);
    const QRectF seen = canvas.visibleWorldRect();
    bool centreOutOfView = false;
    for (const SlopeCanvas::ContourGrid &grid : canvas.resultsShown().contourGrids)
        for (const auto &[x, y] : grid.centres)
            centreOutOfView = centreOutOfView || !seen.contains(QPointF(x, y));
    QVERIFY(centreOutOfView);

    // A paint with the filled contour on writes no scale of values beside it.
    QVERIFY(canvas.resultsShown().contourStyle.filledBands);
    window_->canvas()->grab();
    for (const SlopeCanvas::DrawnLabel &label : canvas.lastPaint().drawnLabels)
        QVERIFY2(label.kind != QLatin1String("contour scale"), qPrintable(label.text));
}

#include "moc_WindowTestCase.cpp"
QTEST_MAIN(TestContourScale)
#include "tst_contourscale.moc"
