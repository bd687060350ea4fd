// The canvas asks for a circle's entry and exit on its own ground, in the analysis direction it
// was given (the rules themselves are the engine's and tested there), and the explore mode that
// drags the trial circle by its centre or its arc.
#include "canvastestsupport.h"

#include "tests/support/canvas_scene.h"
#include "tests/widgets/TestSettings.h"

#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>

using canvastest::move;
using canvastest::press;
using canvastest::px;
using canvastest::release;
using canvastest::SignalLog;
using PointList = SlopeCanvas::PointList;

namespace {

// Lower arc of the circle centred at (11, 10) with radius 10.
double arc(double x) {
    return 10.0 - std::sqrt(100.0 - (x - 11.0) * (x - 11.0));
}

// A ground that this circle crosses at x = 2, 8, 12 and 20: in the soil between 2 and 8 and
// between 12 and 20, above the arc between 8 and 12.
PointList wavyGround() {
    return {{0, 9}, {2, arc(2)}, {5, 6}, {8, arc(8)}, {10, -1}, {12, arc(12)}, {16, 6}, {20, arc(20)}, {22, 9}};
}

bool near(double a, double b) {
    return std::abs(a - b) <= 1e-9;
}

// Whether a pixel within one of p has about the colour.
bool drawnNear(const QImage &image, QPointF p, const QColor &colour) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = image.pixelColor(int(std::floor(p.x())) + dx, int(std::floor(p.y())) + dy);
            if (std::abs(c.red() - colour.red()) <= 40 && std::abs(c.green() - colour.green()) <= 40 &&
                std::abs(c.blue() - colour.blue()) <= 40)
                return true;
        }
    return false;
}

} // namespace

class TestCanvasCircle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void directionComesFromTheCanvas() {
        SlopeCanvas canvas;
        canvasscene::setGroundProfile(canvas, wavyGround());
        QVERIFY(!canvas.computeEntryExitX().has_value());
        canvas.setCircle({11, 10, 10});
        QVERIFY(near(canvas.computeEntryExitX()->first, 2.0));
        canvasscene::setAnalysisFromRight(canvas, true);
        QVERIFY(near(canvas.computeEntryExitX()->first, 12.0));
    }

    void exploreDragsTheCentreAndTheArc() {
        auto canvas = canvastest::makeCanvas();
        canvas->setAxisVisible(false);
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas.get()));
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {50, 10}});
        canvas->setGridBounds(15, 25, 15, 25, 4, 4);
        canvas->setCircle({20, 20, 15});
        canvas->setExploreMode(SlopeCanvas::ExploreMode::Circle);
        QVERIFY(!canvas->resultsShown().exploreCentreOutsideGrid);
        SignalLog log(canvas.get());

        press(canvas.get(), px(20, 20) + QPointF(4, 4));
        QCOMPARE(canvas->editingState().exploreDragPart, 1);
        move(canvas.get(), px(30, 21), Qt::LeftButton);
        release(canvas.get(), px(30, 21));
        QCOMPARE(log.take(), (QStringList{"circleExploreDragged(30,21,15)", "circleExploreFinished(30,21,15)"}));
        QVERIFY(canvas->resultsShown().exploreCentreOutsideGrid);

        // The lowest point of the arc lies inside the mass; drag it to almost the centre.
        press(canvas.get(), px(30, 6));
        QCOMPARE(canvas->editingState().exploreDragPart, 2);
        QCOMPARE(canvas->cursor().shape(), Qt::SizeVerCursor);
        move(canvas.get(), px(30.00005, 21), Qt::LeftButton);
        release(canvas.get(), px(30.00005, 21));
        QCOMPARE(log.take(), (QStringList{"circleExploreDragged(30,21,0.001)", "circleExploreFinished(30,21,0.001)"}));
        QCOMPARE(canvas->editingState().exploreDragPart, 0);
    }

    // A slope falling right (crest at 15 m up to x 15, toe at 5 m from x 30), or its mirror image
    // analysed from the right, with a critical circle cut short by a crack at the crest: the slip
    // line runs from the crack's top down its face and round the arc to the toe side, and no further.
    void crackedSlipLineRunsFromTheCrackToTheToeSide_data() {
        QTest::addColumn<bool>("fromRight");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void crackedSlipLineRunsFromTheCrackToTheToeSide() {
        QFETCH(bool, fromRight);
        const double s = fromRight ? -1.0 : 1.0;
        auto canvas = canvastest::bareCanvas();
        canvas->restoreViewState(
            SlopeCanvas::ViewState{fromRight ? -50.0 : 0.0, fromRight ? 0.0 : 50.0, 0.0, 30.0, false});
        PointList ground = {{0, 15}, {15, 15}, {30, 5}, {50, 5}};
        if (fromRight) {
            std::reverse(ground.begin(), ground.end());
            for (auto &p : ground)
                p.first = -p.first;
        }
        const double xc = s * 25.0, yc = 25.0, r = 21.2;
        const auto arcAt = [&](double x) { return yc - std::sqrt(r * r - (x - xc) * (x - xc)); };
        const double crackX = s * (25.0 - std::sqrt(r * r - 13.0 * 13.0)); // the arc at the crack bottom, 12 m
        const double toeSideX = s * (25.0 + std::sqrt(r * r - 20.0 * 20.0));
        canvasscene::setGroundProfile(*canvas, ground);
        canvasscene::setAnalysisFromRight(*canvas, fromRight);
        canvas->setCircle({xc, yc, r});
        canvas->setTensionCrack(crackX, 15.0, 12.0, false);
        canvas->setCriticalFsLabel(1.3, QStringLiteral("Bishop"));
        canvas->setViewGroupShown(SlopeCanvas::FsLabel, false);
        const QImage image = canvas->grab().toImage();

        double lo = 1e300, hi = -1e300;
        for (const QPointF &p : canvas->lastPaint().slipOutlinePx) {
            lo = std::min(lo, canvas->screenToWorld(p).x());
            hi = std::max(hi, canvas->screenToWorld(p).x());
        }
        QVERIFY2(std::abs(lo - std::min(crackX, toeSideX)) < 1e-9 && std::abs(hi - std::max(crackX, toeSideX)) < 1e-9,
                 qPrintable(QStringLiteral("slip line from x %1 to %2").arg(lo).arg(hi)));
        const QColor line = canvas->slipStyle().lineColor;
        for (double x : {crackX + s * 1.0, s * 20.0, s * 25.0, toeSideX - s * 1.0})
            QVERIFY2(drawnNear(image, canvas->worldToScreen(x, arcAt(x)), line), qPrintable(QString::number(x)));
        // Behind the crack the arc is not part of the slip line.
        const double behind = crackX - s * 1.5;
        QVERIFY(!drawnNear(image, canvas->worldToScreen(behind, arcAt(behind)), line));
    }

    void arcCannotBeGrabbedWithoutTwoCrossings() {
        auto canvas = canvastest::makeCanvas();
        canvas->setAxisVisible(false);
        canvasscene::setGroundProfile(*canvas, {{0, 10}, {40, 10}});
        canvas->setCircle({20, 20, 5}); // wholly above the ground
        canvas->setExploreMode(SlopeCanvas::ExploreMode::Circle);
        QVERIFY(!canvas->hitTestCircleArc(px(20, 15)));
        SignalLog log(canvas.get());
        press(canvas.get(), px(20, 15));
        release(canvas.get(), px(20, 15));
        QCOMPARE(canvas->editingState().exploreDragPart, 0);
        QCOMPARE(log.take(), QStringList{"emptyAreaClicked()"});

        canvas->setCircle({20, 20, 15});
        QVERIFY(canvas->hitTestCircleArc(px(20, 5) + QPointF(0, 8.9)));
        QVERIFY(!canvas->hitTestCircleArc(px(20, 5) + QPointF(0, 9.1)));
        canvas->setExploreMode(SlopeCanvas::ExploreMode::Off);
        QVERIFY(!canvas->hitTestCircleArc(px(20, 5)));
    }

private:
    // Tests run side by side under one home: each process keeps its settings apart.
    PrivateSettings settings_;
};

QTEST_MAIN(TestCanvasCircle)
#include "tst_canvascircle.moc"
