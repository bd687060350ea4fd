/*
 * Checks the card that holds a step's contents and the grip that changes its width. The grip
 * reports a drag through signals carrying the wished width, one for each move, and a closing
 * signal at the release; these tests read them with signal spies. Mouse events are sent straight
 * to the grip, so the results are there without waiting for the event loop. The remaining tests
 * hold where the grip and card lie, that input on the card does not reach the widget beneath, and
 * how the card is painted.
 */
#include "widgets/StepPanel.h"

#include <QSignalSpy>
#include <QtTest>

using tarvelo::StepPanel;

namespace {

// The grip is reached by its object name, so renaming it in the panel makes this return null and
// the tests using it crash.
QWidget *gripOf(StepPanel &panel) {
    return panel.findChild<QWidget *>(QStringLiteral("stepPanelGrip"));
}

// Sends a mouse event to the grip with the given global x (local y 20).
void sendToGrip(QWidget *grip, QEvent::Type type, Qt::MouseButton button, double globalX) {
    // The local position is the same in each event; the drag has to be measured in global x, which
    // does not shift when the grip moves along with the panel's edge.
    const QPointF local(5, 20);
    // The buttons held are given apart from the button that caused the event: at a release it is
    // no longer held.
    QMouseEvent event(type, local, QPointF(globalX, 300), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(grip, &event);
}

} // namespace

class TestStepPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gripGeometry_data();
    void gripGeometry();
    void drag_data();
    void drag();
    void releaseWithoutPressEmitsNothing();
    void rightButtonStartsNoDrag();
    void swallowsPressesAndWheel();
    void paintsCardOnBase();
};

void TestStepPanel::gripGeometry_data() {
    QTest::addColumn<bool>("onLeft");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("grip");
    // The grip is 10 wide, at the right edge 300 - 10 = 290, and stops 14 short of the top and
    // bottom: 500 - 28 = 472.
    QTest::newRow("right") << false << QSize(300, 500) << QRect(290, 14, 10, 472);
    QTest::newRow("left") << true << QSize(300, 500) << QRect(0, 14, 10, 472);
    // 20 - 28 is negative, so the height is held at 0.
    QTest::newRow("too short") << false << QSize(300, 20) << QRect(290, 14, 10, 0);
}

void TestStepPanel::gripGeometry() {
    QFETCH(bool, onLeft);
    QFETCH(QSize, size);
    QFETCH(QRect, grip);
    StepPanel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("stepPanel"));
    panel.resize(size);
    panel.show();
    // Changing the side places the grip at once, without a resize.
    panel.setGripOnLeft(onLeft);
    QCOMPARE(gripOf(panel)->geometry(), grip);
    // The card lies 6 inside the panel on each side, which leaves room for its shadow.
    QCOMPARE(panel.cardRect(), QRect(6, 6, size.width() - 12, size.height() - 12));
    QCOMPARE(gripOf(panel)->cursor().shape(), Qt::SizeHorCursor);
    QCOMPARE(gripOf(panel)->toolTip(), QStringLiteral("Drag to make the panel wider or narrower"));
}

void TestStepPanel::drag_data() {
    QTest::addColumn<bool>("onLeft");
    QTest::addColumn<QList<double>>("moves");
    QTest::addColumn<QList<int>>("widths");
    // card width at the press is 300 - 12 = 288; the press is at global x 500
    QTest::newRow("grip right, drag right") << false << QList<double>{520, 540} << QList<int>{308, 328};
    // On the left side the sign turns: moving from 500 to 480 widens the card by 20, from 288 to
    // 308.
    QTest::newRow("grip left, drag left") << true << QList<double>{480, 460} << QList<int>{308, 328};
    // Each width is reckoned from the press, not from the move before: 288 + 30 = 318, then 288 +
    // 0 = 288.
    QTest::newRow("back to start") << false << QList<double>{530, 500} << QList<int>{318, 288};
    // 288 + 0.5 gives 289 and 288 - 0.6 gives 287.
    QTest::newRow("fractions rounded") << false << QList<double>{500.5, 499.4} << QList<int>{289, 287};
    // 288 + (-1000 - 500) = -1212. The signal carries the raw width, so whoever receives it must
    // apply the limits.
    QTest::newRow("no limit applied") << false << QList<double>{-1000} << QList<int>{-1212};
}

void TestStepPanel::drag() {
    QFETCH(bool, onLeft);
    QFETCH(QList<double>, moves);
    QFETCH(QList<int>, widths);
    StepPanel panel;
    panel.resize(300, 500);
    panel.setGripOnLeft(onLeft);
    panel.show();
    QSignalSpy dragged(&panel, &StepPanel::widthDragged);
    QSignalSpy finished(&panel, &StepPanel::dragFinished);
    QWidget *grip = gripOf(panel);
    sendToGrip(grip, QEvent::MouseButtonPress, Qt::LeftButton, 500);
    for (double x : moves)
        sendToGrip(grip, QEvent::MouseMove, Qt::LeftButton, x);
    sendToGrip(grip, QEvent::MouseButtonRelease, Qt::LeftButton, moves.last());
    QCOMPARE(dragged.size(), widths.size());
    for (int i = 0; i < widths.size(); ++i)
        QCOMPARE(dragged.at(i).at(0).toInt(), widths[i]);
    QCOMPARE(finished.size(), 1);
    // After the release moves are not a drag.
    sendToGrip(grip, QEvent::MouseMove, Qt::NoButton, 700);
    QCOMPARE(dragged.size(), widths.size());
}

void TestStepPanel::releaseWithoutPressEmitsNothing() {
    StepPanel panel;
    panel.resize(300, 500);
    QSignalSpy finished(&panel, &StepPanel::dragFinished);
    // A release counts as the end of a drag only after a press has begun one.
    sendToGrip(gripOf(panel), QEvent::MouseButtonRelease, Qt::LeftButton, 400);
    QCOMPARE(finished.size(), 0);
}

void TestStepPanel::rightButtonStartsNoDrag() {
    StepPanel panel;
    panel.resize(300, 500);
    QSignalSpy dragged(&panel, &StepPanel::widthDragged);
    QSignalSpy finished(&panel, &StepPanel::dragFinished);
    sendToGrip(gripOf(panel), QEvent::MouseButtonPress, Qt::RightButton, 500);
    sendToGrip(gripOf(panel), QEvent::MouseMove, Qt::RightButton, 560);
    sendToGrip(gripOf(panel), QEvent::MouseButtonRelease, Qt::RightButton, 560);
    QCOMPARE(dragged.size(), 0);
    QCOMPARE(finished.size(), 0);
}

// A parent that counts what reaches it, standing in for the canvas under the card.
class Beneath : public QWidget {
public:
    int presses = 0;
    int wheels = 0;

protected:
    // Qt offers an ignored mouse or wheel event to the parent widget next, so these counters show
    // what the panel let through.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void wheelEvent(QWheelEvent *) override { ++wheels; }
};

void TestStepPanel::swallowsPressesAndWheel() {
    Beneath canvas;
    canvas.resize(800, 600);
    auto *panel = new StepPanel(&canvas);
    panel->setGeometry(10, 10, 300, 500);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(150, 250));
    QWheelEvent wheel(QPointF(150, 250), panel->mapToGlobal(QPointF(150, 250)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &wheel);
    // A QWidget ignores wheel events unless told otherwise, so the panel has to accept this one
    // itself.
    QVERIFY(wheel.isAccepted());
    QCOMPARE(canvas.presses, 0);
    QCOMPARE(canvas.wheels, 0);
    // A press on the canvas itself still arrives.
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(700, 300));
    // Shows that the zeros above are not due to a canvas that gets no events: x = 700 is well
    // clear of the panel, which ends at 310.
    QCOMPARE(canvas.presses, 1);
}

void TestStepPanel::paintsCardOnBase() {
    StepPanel panel;
    QPalette palette = panel.palette();
    // An unusual base colour, so that a card painted in a fixed white would be noticed.
    palette.setColor(QPalette::Base, QColor(0x20, 0x90, 0x40));
    palette.setColor(QPalette::Window, Qt::white);
    panel.setPalette(palette);
    // Fills the panel with the Window colour, which makes the area outside the card white.
    panel.setAutoFillBackground(true);
    panel.resize(200, 150);
    const QImage image = panel.grab().toImage();
    QCOMPARE(image.pixelColor(100, 75).name(), QStringLiteral("#209040"));
    // The outline and the shadow around the card, the background outside it.
    QVERIFY(image.pixelColor(100, 6) != QColor(0x20, 0x90, 0x40));
    // The card is 138 high and starts at 6, so row 148 lies below it and can be darkened only by
    // the shadow.
    QVERIFY(image.pixelColor(100, 148).red() < 255); // shadow below
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
}

QTEST_MAIN(TestStepPanel)
#include "tst_steppanel.moc"
