// Where a circle enters and leaves the displayed ground, in both analysis directions, and the
// explore mode that drags the trial circle by its centre or its arc.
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

// A V-shaped ground whose vertex at x = 5 lies `gap` above the lowest point (5, 5) of the circle
// centred at (5, 10) with radius 5; the arc runs in the soil on both sides of it.
PointList valley(double gap) {
    return {{0, 9}, {5, 5 + gap}, {10, 9}};
}

bool near(double a, double b) {
    return std::abs(a - b) <= 1e-9;
}

} // namespace

class TestCanvasCircle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void entryAndExit_data() {
        QTest::addColumn<PointList>("ground");
        QTest::addColumn<QList<double>>("circle");
        QTest::addColumn<bool>("fromRight");
        QTest::addColumn<QList<double>>("expected"); // empty: no sliding mass
        const QList<double> big{11, 10, 10};
        QTest::newRow("four crossings, from the left: the first two")
            << wavyGround() << big << false << QList<double>{2, 8};
        QTest::newRow("four crossings, from the right: the last two")
            << wavyGround() << big << true << QList<double>{12, 20};
        QTest::newRow("ground of one point") << PointList{{5, 5}} << big << false << QList<double>{};
        QTest::newRow("circle wholly above the ground")
            << PointList{{0, 0}, {30, 0}} << QList<double>{10, 20, 5} << false << QList<double>{};
        QTest::newRow("circle tangent to the ground: one crossing")
            << PointList{{0, 0}, {20, 0}} << QList<double>{10, 5, 5} << false << QList<double>{};
    }

    void entryAndExit() {
        QFETCH(PointList, ground);
        QFETCH(QList<double>, circle);
        QFETCH(bool, fromRight);
        QFETCH(QList<double>, expected);
        SlopeCanvas canvas;
        canvas.setGroundProfile(ground);
        const auto ends = canvas.computeEntryExitXFor(circle[0], circle[1], circle[2], fromRight);
        QCOMPARE(ends.has_value(), !expected.isEmpty());
        if (ends)
            QVERIFY2(near(ends->first, expected[0]) && near(ends->second, expected[1]),
                     qPrintable(QStringLiteral("%1 %2").arg(ends->first, 0, 'g', 17).arg(ends->second, 0, 'g', 17)));
    }

    void touchingVertexCutsTheMassOnTheFarSide_data() {
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("cut");
        QTest::newRow("within 1e-4 R of the surface: cut at the vertex") << 1e-4 << true;
        QTest::newRow("just inside the tolerance") << 4.9e-4 << true;
        QTest::newRow("inside the soil by more than the tolerance") << 1e-2 << false;
    }

    void touchingVertexCutsTheMassOnTheFarSide() {
        QFETCH(double, gap);
        QFETCH(bool, cut);
        SlopeCanvas canvas;
        canvas.setGroundProfile(valley(gap));
        // The arc leaves the ground where the valley's sides cross it; left and right alike.
        const auto left = canvas.computeEntryExitXFor(5, 10, 5, false);
        const auto right = canvas.computeEntryExitXFor(5, 10, 5, true);
        QVERIFY(left && right);
        QVERIFY(left->first < 2.0 && right->second > 8.0);
        QVERIFY(near(left->first, 10.0 - right->second)); // the valley is symmetric
        if (cut) {
            QCOMPARE(left->second, 5.0);
            QCOMPARE(right->first, 5.0);
        } else {
            QVERIFY(near(left->second, right->second));
            QVERIFY(near(right->first, left->first));
        }
    }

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
