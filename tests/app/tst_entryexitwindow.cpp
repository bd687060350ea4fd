// Through the whole window: the slip limits' box, fields and marks on the section, a drag of the
// marks, the entry-exit range fields filled from the section, the ranges on the section along the
// ground, an entry-exit search over the crest and the toe run with F5, and the F.S. contour
// following the Results page's choices.
#include "../inputs/PageFields.h"
#include "WindowTestCase.h"
#include "tests/support/entry_exit_reference.h"
#include "tests/support/homogeneous_slope.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "engine/geometry_region.h"
#include "inputs/ResultsPage.h"
#include "inputs/SearchPage.h"
#include "runs/AnalysisRuns.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRegularExpression>
#include <QUndoStack>
#include <QtTest>

#include <array>
#include <cmath>
#include <utility>

using pagefields::field;

namespace {

// A homogeneous slope falling to the right: ground at y 15 up to x 15, at y 5 from x 30 to 50.
void drawSlope(tarvelo::ProjectDocument &document) {
    tarvelo::ProjectState &state = document.edit();
    fixture::drawHomogeneousSlope(state);
    document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                           tarvelo::ProjectDocument::AnalysisSettings);
    document.takeSnapshotBaseline();
}

// The homogeneous slope as the engine sees it, falling to the right.
slope_stability::RegionGeometry homogeneousSlope() {
    tarvelo::ProjectState state;
    fixture::drawHomogeneousSlope(state);
    return slope_stability::RegionGeometry(state.points, state.regions);
}

bool onGround(const slope_stability::RegionGeometry &ground, double x, double y) {
    const std::optional<double> at = ground.ground_elevation_opt(x);
    return at && std::abs(*at - y) < 1e-9;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<double>)

class TestEntryExitWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void slipLimitsShowOnTheSectionAndFollowADrag() {
        tarvelo::ProjectDocument &document = *window_->document();
        drawSlope(document);
        tarvelo::SearchPage &page = *window_->parts().searchPage;
        SlopeCanvas &canvas = *window_->canvas();
        QUndoStack &stack = *window_->undoStack();

        field<QCheckBox>(page, "slipLimitsCheckBox")->setChecked(true);
        QCOMPARE(canvas.analysisShown().slipLimitLeft, std::optional<double>(0.0));
        QCOMPARE(canvas.analysisShown().slipLimitRight, std::optional<double>(30.0));

        // The drag writes the fields without their own handlers: one step, of the drag.
        const int steps = stack.count();
        Q_EMIT canvas.slipLimitsDragged(4.0, 26.0);
        QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "leftLimitSpin")->value(), 4.0);
        QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "rightLimitSpin")->value(), 26.0);
        QCOMPARE(stack.count(), steps + 1);
        QCOMPARE(stack.text(stack.count() - 1), QStringLiteral("Drag Slip Surface Limits"));
        QCOMPARE(canvas.analysisShown().slipLimitLeft, std::optional<double>(4.0));
        QCOMPARE(canvas.analysisShown().slipLimitRight, std::optional<double>(26.0));

        // Limits out of order: said in red, and no marks until they are put right.
        field<tarvelo::PreciseSpinBox>(page, "leftLimitSpin")->setValue(26.0);
        Q_EMIT field<tarvelo::PreciseSpinBox>(page, "leftLimitSpin")->editingFinished();
        QVERIFY2(window_->statusLine()->text().contains(QStringLiteral("the left limit must be less than the right")),
                 qPrintable(window_->statusLine()->text()));
        QVERIFY(!canvas.analysisShown().slipLimitLeft && !canvas.analysisShown().slipLimitRight);

        // Undone, the marks come back with the limits.
        stack.undo();
        QCOMPARE(canvas.analysisShown().slipLimitLeft, std::optional<double>(4.0));
    }

    // The fields show the section's ranges while the user has set none, without taking them as set.
    void entryExitFieldsShowTheSectionsRanges() {
        tarvelo::ProjectDocument &document = *window_->document();
        drawSlope(document);
        tarvelo::SearchPage &page = *window_->parts().searchPage;

        field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::EntryExitSearch);

        // Left from x, y, left to x, y, right from x, y, right to x, y.
        std::array<tarvelo::PreciseSpinBox *, 8> fields{};
        const char *const names[8] = {"entryExitLeftX1",  "entryExitLeftY1",  "entryExitLeftX2",  "entryExitLeftY2",
                                      "entryExitRightX1", "entryExitRightY1", "entryExitRightX2", "entryExitRightY2"};
        for (std::size_t k = 0; k < 8; ++k)
            fields[k] = field<tarvelo::PreciseSpinBox>(page, names[k]);
        // 17.5 is on the face, a sixth of the way down it.
        const std::array<double, 8> expected{0.0, 15.0, 17.5, 15.0 - 10.0 / 6.0, 32.5, 5.0, 50.0, 5.0};
        for (std::size_t k = 0; k < 8; ++k)
            QVERIFY2(std::abs(fields[k]->value() - expected[k]) < 1e-9,
                     qPrintable(QStringLiteral("field %1 shows %2").arg(k).arg(fields[k]->value())));
        QVERIFY(!document.state().analysis.search.entryExit.rangesSet);

        // The section grows to x 100: the fields not touched follow it.
        const auto widen = [&document](double x) {
            tarvelo::ProjectState &state = document.edit();
            state.points[1].x = x;
            state.points[2].x = x;
            document.notifyChanged(tarvelo::ProjectDocument::Section);
        };
        widen(100.0);
        QCOMPARE(fields[4]->value(), 65.0);
        QCOMPARE(fields[6]->value(), 100.0);
        QVERIFY(!document.state().analysis.search.entryExit.rangesSet);

        // Once the user has typed a range, the section no longer moves it.
        fields[6]->setValue(90.0);
        QVERIFY(document.state().analysis.search.entryExit.rangesSet);
        widen(120.0);
        QCOMPARE(fields[4]->value(), 65.0);
        QCOMPARE(fields[6]->value(), 90.0);
        QCOMPARE(window_->parts().analysisRuns->entryExitRanges()[6], 90.0);
    }

    // Chosen on the page, the entry-exit search shows its two ranges on the section with a dot at
    // each increment; the ranges follow the increments and leave with another method.
    void entryExitRangesShowOnTheSection() {
        window_->resize(1200, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        tarvelo::ProjectDocument &document = *window_->document();
        drawSlope(document);
        tarvelo::SearchPage &page = *window_->parts().searchPage;
        SlopeCanvas &canvas = *window_->canvas();
        canvas.zoomToExtent();
        QVERIFY(canvas.analysisShown().entryExitRanges.empty());

        field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::EntryExitSearch);
        field<QSpinBox>(page, "entryExitRightInc")->setValue(6);
        const std::array<double, 8> r = window_->parts().analysisRuns->entryExitRanges();
        QCOMPARE(canvas.analysisShown().entryExitRanges.size(), std::size_t(2));
        const SlopeCanvas::EntryExitOverlay left = canvas.analysisShown().entryExitRanges[0];
        const SlopeCanvas::EntryExitOverlay right = canvas.analysisShown().entryExitRanges[1];
        QCOMPARE((std::array<double, 4>{left.x1, left.y1, left.x2, left.y2}),
                 (std::array<double, 4>{r[0], r[1], r[2], r[3]}));
        QCOMPARE((std::array<double, 4>{right.x1, right.y1, right.x2, right.y2}),
                 (std::array<double, 4>{r[4], r[5], r[6], r[7]}));
        QCOMPARE(left.divisions, field<QSpinBox>(page, "entryExitLeftInc")->value());
        QCOMPARE(right.divisions, 6);

        // The left range runs over the crest at (15, 15): it is drawn along the ground, with a dot
        // wherever the search takes a point, each on the ground.
        using Path = std::vector<std::pair<double, double>>;
        QCOMPARE(left.path, (Path{{r[0], r[1]}, {15.0, 15.0}, {r[2], r[3]}}));
        QCOMPARE(int(left.points.size()), left.divisions + 1);
        QCOMPARE(int(right.points.size()), 7);
        const slope_stability::RegionGeometry ground = homogeneousSlope();
        for (const SlopeCanvas::EntryExitOverlay *range : {&left, &right}) {
            for (const auto &[x, y] : range->points)
                QVERIFY2(onGround(ground, x, y), qPrintable(QStringLiteral("dot at (%1, %2)").arg(x).arg(y)));
        }

        // Painted: the dot at each end of a range and the crest the left range passes over are in the
        // range colour.
        const QImage picture = canvas.grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        for (const auto &[x, y] : {std::pair{r[2], r[3]}, std::pair{r[4], r[5]}, std::pair{15.0, 15.0}}) {
            const QPoint at = (canvas.worldToScreen(x, y) * ratio).toPoint();
            QCOMPARE(picture.pixelColor(at).rgb(), QColor(120, 40, 160).rgb());
        }

        field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::GridSearch);
        QVERIFY(canvas.analysisShown().entryExitRanges.empty());
    }

    // An entry-exit search whose ranges pass over the crest and the toe, with the slope drawn either
    // way round: F5 finds the lowest circle of a dense search over the same stretches of ground
    // within 1 %, and the run's log says that the points follow the ground.
    void searchOverTheCrestAndToeFollowsTheGround_data() {
        QTest::addColumn<double>("sense");
        // Left from (x, y), left to (x, y), right from (x, y), right to (x, y), as the user types them.
        QTest::addColumn<std::vector<double>>("ranges");
        QTest::newRow("falling right") << 1.0 << std::vector<double>{3, 15, 22.5, 10, 27, 7, 44, 5};
        // Drawn the other way round, the left range is the toe's.
        QTest::newRow("falling left") << -1.0 << std::vector<double>{-44, 5, -27, 7, -22.5, 10, -3, 15};
    }
    void searchOverTheCrestAndToeFollowsTheGround() {
        QFETCH(double, sense);
        QFETCH(std::vector<double>, ranges);
        tarvelo::ProjectDocument &document = *window_->document();
        {
            tarvelo::ProjectState &state = document.edit();
            fixture::drawHomogeneousSlope(state);
            for (slope_stability::RegionPoint &p : state.points)
                p.x *= sense;
            tarvelo::SearchSettings &search = state.analysis.search;
            search.method = tarvelo::SearchSettings::EntryExitSearch;
            search.entryExit.rangesSet = true;
            std::copy(ranges.begin(), ranges.end(), search.entryExit.ranges.begin());
            search.entryExit.leftInc = search.entryExit.rightInc = search.entryExit.radiusInc = 20;
            document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                                   tarvelo::ProjectDocument::AnalysisSettings);
            document.takeSnapshotBaseline();
        }
        QVERIFY(showForKeys());
        QTest::keyClick(window_.get(), Qt::Key_F5);

        const tarvelo::AnalysisCase &result = document.cases()[0];
        QVERIFY2(result.criticalFs.has_value(), qPrintable(window_->statusLine()->text()));
        const QRegularExpressionMatch screening =
            QRegularExpression(QStringLiteral(R"(^Critical surface found \(Entry-Exit Search\)\. Screening FS )"
                                              R"(\(Bishop, used during search\) = ([0-9.]+)$)"),
                               QRegularExpression::MultilineOption)
                .match(result.fullLog);
        QVERIFY2(screening.hasMatch(), qPrintable(result.fullLog));

        // The same stretches of ground in the engine's frame (the slope falling right), from crest to toe,
        // with every point and radius of the search's and one more between each two.
        const slope_stability::RegionGeometry ground = homogeneousSlope();
        const entry_exit_reference::Minimum dense = entry_exit_reference::dense_minimum(
            ground, {{3, 15}, {15, 15}, {22.5, 10}}, {{27, 7}, {30, 5}, {44, 5}}, 40, 40, 30);
        QVERIFY(dense.accepted > 0);
        const double found = screening.captured(1).toDouble();
        QVERIFY2(found >= dense.fs - 0.0005 && found <= dense.fs * 1.01,
                 qPrintable(QStringLiteral("F5 found %1, the dense search %2").arg(found).arg(dense.fs)));

        // The crest range's chord passes 60 / hypot(19.5, 5) = 2.98 m under the crest, the toe range's
        // 1.64 m over the toe.
        QVERIFY2(result.fullLog.contains(
                     QStringLiteral("The entry and exit points now follow the ground between the range ends, up "
                                    "to 2.98 m off the straight line between the ends of the left and right ranges; "
                                    "a result stored from points on that line may differ.")),
                 qPrintable(result.fullLog));
    }

    void contourFollowsTheResultsPageChoices() {
        tarvelo::ProjectDocument &document = *window_->document();
        drawSlope(document);
        tarvelo::AnalysisCase &run = document.editCases()[0];
        slope_stability::CentreGridFs grid;
        grid.nx = 2;
        grid.ny = 1;
        grid.centres = {{10.0, 30.0}, {12.0, 30.0}};
        grid.fs = {1.4, 1.6};
        run.centreGridFs = {grid};
        run.criticalFs = 1.4;
        QVERIFY(document.stampCaseResult(0, std::string()));
        tarvelo::ResultsPage &page = *window_->parts().resultsPage;
        SlopeCanvas &canvas = *window_->canvas();

        page.contourCheckBox()->setChecked(true);
        QCOMPARE(canvas.resultsShown().contourGrids.size(), std::size_t(1));
        QAction *action = contourAction();
        QVERIFY(action && action->isEnabled());
        QVERIFY(canvas.resultsShown().gridFsLabels.empty());
        page.contourValuesCheckBox()->setChecked(true);
        QCOMPARE(canvas.resultsShown().gridFsLabels.size(), std::size_t(2));

        page.contourDrawSegments()->setSegmentChecked(tarvelo::ResultsPage::ContourGridLines, true);
        QVERIFY(canvas.resultsShown().contourStyle.gridMesh);

        // A fixed scale takes effect as its fields change, before their edit is finished.
        page.contourAutoScaleCheckBox()->setChecked(false);
        page.contourMinSpin()->setValue(1.0);
        page.contourMaxSpin()->setValue(3.5);
        QCOMPARE(canvas.resultsShown().contourFsLow, 1.0);
        QCOMPARE(canvas.resultsShown().contourFsHigh, 3.5);

        page.contourCheckBox()->setChecked(false);
        QVERIFY(canvas.resultsShown().contourGrids.empty());
        QCOMPARE(canvas.resultsShown().gridFsLabels.size(), std::size_t(2));
        QVERIFY(!action->isChecked());

        // The menu and tool-bar action is the same switch as the page's box.
        action->trigger();
        QVERIFY(page.contourCheckBox()->isChecked());
        QCOMPARE(canvas.resultsShown().contourGrids.size(), std::size_t(1));
        page.contourCheckBox()->setChecked(false);
        QVERIFY(!action->isChecked());
        QVERIFY(canvas.resultsShown().contourGrids.empty());
    }

private:
    QAction *contourAction() const {
        for (QAction *action : window_->findChildren<QAction *>())
            if (action->text() == QStringLiteral("Show F.S. c&ontour"))
                return action;
        return nullptr;
    }
};

#include "moc_WindowTestCase.cpp"
QTEST_MAIN(TestEntryExitWindow)
#include "tst_entryexitwindow.moc"
