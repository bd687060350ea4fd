// The F.S. contour after a grid search run from the window: the Results page's scale fields show
// the scale in use while it is automatic, the section shows the colour scale beside the contour,
// and the whole contour is in view.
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

    // The greyed fields show it, to their two decimals.
    QVERIFY(!page.contourMinSpin()->isEnabled());
    QCOMPARE(page.contourMinSpin()->value(), std::round(low * 100.0) / 100.0);
    QCOMPARE(page.contourMaxSpin()->value(), std::round(high * 100.0) / 100.0);
    QCOMPARE(page.contourIntervalSpin()->value(), std::round(step * 100.0) / 100.0);
    // Records keep the user's own fixed scale for when Auto is unticked.
    QCOMPARE(window_->document()->state().view.contourFsMin, 1.0);

    // Unticked, the fixed scale starts from the values in use.
    page.contourAutoScaleCheckBox()->setChecked(false);
    QCOMPARE(canvas.resultsShown().contourFsLow, page.contourMinSpin()->value());
    QCOMPARE(window_->document()->state().view.contourFsMax, page.contourMaxSpin()->value());
    page.contourAutoScaleCheckBox()->setChecked(true);
    QCOMPARE(canvas.resultsShown().contourFsLow, low);

    // The whole grid of centres is in view.
    const QRectF seen = window_->canvas()->visibleWorldRect();
    for (const SlopeCanvas::ContourGrid &grid : canvas.resultsShown().contourGrids)
        for (const auto &[x, y] : grid.centres)
            QVERIFY2(seen.contains(QPointF(x, y)),
                     qPrintable(QStringLiteral("centre (%1, %2) out of view").arg(x).arg(y)));

    // The colour scale is painted beside it: lowest F.S. red at its foot, highest blue at its head.
    const std::optional<QRectF> bar = canvas.contourLegendBar();
    QVERIFY(bar);
    const QImage picture = window_->canvas()->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const auto colourAt = [&](double fraction) {
        const QPointF at(bar->center().x(), bar->bottom() - fraction * bar->height());
        return picture.pixelColor((at * ratio).toPoint()).rgb();
    };
    // The bands are the filling's: the one below the first isoline takes the colour just under
    // it, the one above the last the colour just over it.
    const double footValue = levels.front() > low ? levels.front() - 1e-9 : 0.5 * (levels[0] + levels[1]);
    const double headValue =
        levels.back() < high ? levels.back() + 1e-9 : 0.5 * (levels[levels.size() - 2] + levels.back());
    QCOMPARE(colourAt(0.01), SlopeCanvas::contourColour(footValue, low, high).rgb());
    QCOMPARE(colourAt(0.99), SlopeCanvas::contourColour(headValue, low, high).rgb());
}

#include "moc_WindowTestCase.cpp"
QTEST_MAIN(TestContourScale)
#include "tst_contourscale.moc"
