/*
 * Checks a row of tool buttons that acts as one choice or, once made non-exclusive, as independent
 * toggles. The tests drive it through its own methods and through key events sent straight to it,
 * and count signals with spies, since much of what is checked is when it must stay silent. The
 * last test ties it to a stack of pages.
 */
#include "widgets/SegmentedControl.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using tarvelo::SegmentedControl;

namespace {

// Children come back in the order they were added, so position i in the list is segment i. Only
// direct children with this object name count.
QList<QToolButton *> segments(const SegmentedControl &control) {
    return control.findChildren<QToolButton *>(QStringLiteral("segment"), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestSegmentedControl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstSegmentIsChosenSilently();
    void positions_data();
    void positions();
    void setCurrentIndexIgnoresNoChange();
    void keyboard_data();
    void keyboard();
    void disabledReasonIsTheToolTip();
    void multiSelect();
    void bindStackShowsOnlyTheChosenPage();
};

// The first segments bring the index from -1 to 0, and clear() takes it back to -1, both without a
// signal. Code that needs the starting choice must read it, as no signal tells of it.
void TestSegmentedControl::firstSegmentIsChosenSilently() {
    SegmentedControl control;
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    QCOMPARE(control.currentIndex(), -1);
    control.setSegments({"Circle", "Polyline"});
    QCOMPARE(control.currentIndex(), 0);
    QCOMPARE(control.currentText(), QStringLiteral("Circle"));
    QVERIFY(control.isSegmentChecked(0));
    QCOMPARE(changed.count(), 0);
    control.clear();
    QCOMPARE(control.count(), 0);
    QCOMPARE(control.currentIndex(), -1);
    QCOMPARE(changed.count(), 0);
    // The property is the control's user property, so item views and mappers read it.
    QCOMPARE(control.metaObject()->userProperty().name(), "currentIndex");
}

void TestSegmentedControl::positions_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("positions");
    // A lone segment is "only", a position of its own, not first and last at once.
    QTest::newRow("one") << QStringList{"a"} << QStringList{"only"};
    QTest::newRow("two") << QStringList{"a", "b"} << QStringList{"first", "last"};
    QTest::newRow("three") << QStringList{"a", "b", "c"} << QStringList{"first", "middle", "last"};
}

void TestSegmentedControl::positions() {
    QFETCH(QStringList, texts);
    QFETCH(QStringList, positions);
    SegmentedControl control(texts);
    QStringList got;
    for (QToolButton *segment : segments(control))
        got << segment->property("position").toString();
    QCOMPARE(got, positions);
}

void TestSegmentedControl::setCurrentIndexIgnoresNoChange() {
    SegmentedControl control({"a", "b", "c"});
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    // 0 is already chosen, and -1 and 3 lie outside the valid 0 to 2, so all three leave the
    // choice and the signal count alone.
    for (int index : {0, -1, 3})
        control.setCurrentIndex(index);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(control.currentIndex(), 0);
    control.setCurrentIndex(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
    QVERIFY(!control.isSegmentChecked(0));
}

void TestSegmentedControl::keyboard_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("disabled");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // From 0 the step passes over 1 and 2 and lands on 3. In the next row 3 is disabled too, so
    // the choice stays at 0.
    QTest::newRow("right over two disabled") << 4 << QList<int>{1, 2} << 0 << false << int(Qt::Key_Right) << 3;
    QTest::newRow("right with nothing enabled after")
        << 4 << QList<int>{1, 2, 3} << 0 << false << int(Qt::Key_Right) << 0;
    QTest::newRow("left at the first does not wrap") << 3 << QList<int>{} << 0 << false << int(Qt::Key_Left) << 0;
    QTest::newRow("down steps forward") << 3 << QList<int>{} << 0 << false << int(Qt::Key_Down) << 1;
    QTest::newRow("up steps back") << 3 << QList<int>{} << 2 << false << int(Qt::Key_Up) << 1;
    QTest::newRow("end skips a disabled last") << 4 << QList<int>{3} << 0 << false << int(Qt::Key_End) << 2;
    QTest::newRow("home skips a disabled first") << 4 << QList<int>{0} << 3 << false << int(Qt::Key_Home) << 1;
    // In a right-to-left layout the segments run the other way, so Right goes back from 2 to 1. Up
    // and Down have no side, and Down still goes on.
    QTest::newRow("right to left: right goes back") << 3 << QList<int>{} << 2 << true << int(Qt::Key_Right) << 1;
    QTest::newRow("right to left: left goes on") << 3 << QList<int>{} << 0 << true << int(Qt::Key_Left) << 1;
    QTest::newRow("right to left: down still goes on") << 3 << QList<int>{} << 0 << true << int(Qt::Key_Down) << 1;
}

void TestSegmentedControl::keyboard() {
    QFETCH(int, count);
    QFETCH(QList<int>, disabled);
    QFETCH(int, start);
    QFETCH(bool, rightToLeft);
    QFETCH(int, key);
    QFETCH(int, expected);
    SegmentedControl control;
    for (int i = 0; i < count; ++i)
        control.addSegment(QString::number(i));
    // The start is chosen before anything is disabled and before the spy exists, so only the key
    // press counts below.
    control.setCurrentIndex(start);
    for (int index : disabled)
        control.setSegmentEnabled(index, false, QStringLiteral("not here"));
    control.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &press);
    QVERIFY(press.isAccepted()); // accepted whether or not the choice moved
    QCOMPARE(control.currentIndex(), expected);
    // A press that leaves the choice where it was sends no signal.
    QCOMPARE(changed.count(), expected == start ? 0 : 1);

    // A key event starts out accepted, so the control has to ignore a foreign key actively.
    // Otherwise its parent would never get it.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &other);
    QVERIFY(!other.isAccepted());
}

// The reason takes the place of the segment's own tool tip only while the segment is disabled and
// the reason is not empty. The own tip is kept apart, so it comes back after that.
void TestSegmentedControl::disabledReasonIsTheToolTip() {
    SegmentedControl control({"a", "b"});
    QToolButton *second = segments(control).at(1);
    control.setSegmentToolTip(1, QStringLiteral("own tip"));
    control.setSegmentEnabled(1, false, QStringLiteral("needs a polyline"));
    QCOMPARE(second->toolTip(), QStringLiteral("needs a polyline"));
    QVERIFY(!control.isSegmentEnabled(1));
    control.setSegmentEnabled(1, false, QString());
    QCOMPARE(second->toolTip(), QStringLiteral("own tip"));
    control.setSegmentEnabled(1, true, QStringLiteral("ignored while enabled"));
    QCOMPARE(second->toolTip(), QStringLiteral("own tip"));
}

void TestSegmentedControl::multiSelect() {
    SegmentedControl control({"a", "b", "c"});
    QSignalSpy toggled(&control, &SegmentedControl::segmentToggled);
    control.setSegmentChecked(1, true); // one-of-many: ignored
    QVERIFY(!control.isSegmentChecked(1));

    // Leaving the one-of-many mode drops the choice of segment 0, and from here currentIndex()
    // stays at -1 however many segments are checked.
    control.setExclusive(false);
    QCOMPARE(control.currentIndex(), -1);
    QVERIFY(!control.isSegmentChecked(0));
    QCOMPARE(toggled.count(), 0); // clearing the checks is silent
    // With no single choice to move by arrow keys, focus goes to the segments themselves, each
    // reached by Tab.
    QCOMPARE(control.focusPolicy(), Qt::NoFocus);
    QCOMPARE(segments(control).at(0)->focusPolicy(), Qt::StrongFocus);

    control.setSegmentChecked(1, true);
    control.setSegmentChecked(2, true);
    QVERIFY(control.isSegmentChecked(1) && control.isSegmentChecked(2));
    QCOMPARE(toggled.count(), 2);
    // The signal carries the index of the segment and its new state.
    QCOMPARE(toggled.last(), (QList<QVariant>{2, true}));
    QCOMPARE(control.currentIndex(), -1);
}

void TestSegmentedControl::bindStackShowsOnlyTheChosenPage() {
    // Declared before the control, so it is destroyed after it and the bound stack outlives its
    // user. The stack owns the labels.
    QStackedWidget stack;
    for (int i = 0; i < 2; ++i)
        stack.addWidget(new QLabel(QString::number(i)));
    SegmentedControl control({"a", "b", "c"});
    control.setCurrentIndex(2); // beyond the stack's pages
    control.bindStack(&stack);
    // Index 2 has no page, so binding leaves the stack on page 0.
    QCOMPARE(stack.currentIndex(), 0);
    control.setCurrentIndex(1);
    QCOMPARE(stack.currentIndex(), 1);
    // A stack takes its size from its pages but leaves out a width whose policy is Ignored. A
    // hidden wide page therefore does not widen the stack, and the policies must swap whenever the
    // page changes.
    QCOMPARE(stack.widget(1)->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(stack.widget(0)->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    control.setCurrentIndex(2); // no page 2: nothing changes
    QCOMPARE(stack.currentIndex(), 1);
}

QTEST_MAIN(TestSegmentedControl)
#include "tst_segmentedcontrol.moc"
