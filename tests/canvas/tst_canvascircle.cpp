// The canvas asks for a circle's entry and exit on its own ground, in the analysis direction it
// was given (the rules themselves are the engine's and tested there), and the explore mode that
// drags the trial circle by its centre or its arc.
#include "canvastestsupport.h"

#include <QStandardPaths>
#include <QTest>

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

} // namespace

class TestCanvasCircle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void directionComesFromTheCanvas() {
        SlopeCanvas canvas;
        canvas.setGroundProfile(wavyGround());
        QVERIFY(!canvas.computeEntryExitX().has_value());
        canvas.setCircle({11, 10, 10});
        QVERIFY(near(canvas.computeEntryExitX()->first, 2.0));
        canvas.setAnalysisFromRight(true);
        QVERIFY(near(canvas.computeEntryExitX()->first, 12.0));
    }

    void exploreDragsTheCentreAndTheArc() {
        auto canvas = canvastest::makeCanvas();
        canvas->setAxisVisible(false);
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas.get()));
        canvas->setGroundProfile({{0, 10}, {50, 10}});
        canvas->setGridBounds(15, 25, 15, 25, 4, 4);
        canvas->setCircle({20, 20, 15});
        canvas->setExploreMode(SlopeCanvas::ExploreMode::Circle);
        QVERIFY(!canvas->exploreCentreOutsideGrid);
        SignalLog log(canvas.get());

        press(canvas.get(), px(20, 20) + QPointF(4, 4));
        QCOMPARE(canvas->exploreDragPart, 1);
        move(canvas.get(), px(30, 21), Qt::LeftButton);
        release(canvas.get(), px(30, 21));
        QCOMPARE(log.take(), (QStringList{"circleExploreDragged(30,21,15)", "circleExploreFinished(30,21,15)"}));
        QVERIFY(canvas->exploreCentreOutsideGrid);

        // The lowest point of the arc lies inside the mass; drag it to almost the centre.
        press(canvas.get(), px(30, 6));
        QCOMPARE(canvas->exploreDragPart, 2);
        QCOMPARE(canvas->cursor().shape(), Qt::SizeVerCursor);
        move(canvas.get(), px(30.00005, 21), Qt::LeftButton);
        release(canvas.get(), px(30.00005, 21));
        QCOMPARE(log.take(), (QStringList{"circleExploreDragged(30,21,0.001)", "circleExploreFinished(30,21,0.001)"}));
        QCOMPARE(canvas->exploreDragPart, 0);
    }

    void arcCannotBeGrabbedWithoutTwoCrossings() {
        auto canvas = canvastest::makeCanvas();
        canvas->setAxisVisible(false);
        canvas->setGroundProfile({{0, 10}, {40, 10}});
        canvas->setCircle({20, 20, 5}); // wholly above the ground
        canvas->setExploreMode(SlopeCanvas::ExploreMode::Circle);
        QVERIFY(!canvas->hitTestCircleArc(px(20, 15)));
        SignalLog log(canvas.get());
        press(canvas.get(), px(20, 15));
        release(canvas.get(), px(20, 15));
        QCOMPARE(canvas->exploreDragPart, 0);
        QCOMPARE(log.take(), QStringList{"emptyAreaClicked()"});

        canvas->setCircle({20, 20, 15});
        QVERIFY(canvas->hitTestCircleArc(px(20, 5) + QPointF(0, 8.9)));
        QVERIFY(!canvas->hitTestCircleArc(px(20, 5) + QPointF(0, 9.1)));
        canvas->setExploreMode(SlopeCanvas::ExploreMode::Off);
        QVERIFY(!canvas->hitTestCircleArc(px(20, 5)));
    }
};

QTEST_MAIN(TestCanvasCircle)
#include "tst_canvascircle.moc"
