/*
 * Checks a handful of small widgets one at a time: number boxes from their makers, stack pages, a
 * scroll area, a tab corner label, a coordinate readout and the cases chip. Each test builds its
 * own widgets and shares no state with the others, so their order does not matter. Much of what is
 * held is geometry: a widget is put into the state that should change its size hint, and the hint
 * is then asked for directly. The chip is driven with made-up mouse and wheel events and judged by
 * the signals it sends.
 */
#include "widgets/CasesChip.h"
#include "widgets/Fields.h"
#include "widgets/FitScroll.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/StepPage.h"
#include "widgets/TabCornerLabel.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace tarvelo;

class TestSmallWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberFields();
    void stepPagesTakeTheCurrentPagesRoom();
    void fitScrollFollowsItsContent();
    void tabCornerLabelNeverWidensTheTabs();
    void readoutNeverShrinks();
    void casesChipAsksForTheListAndSteps();
};

void TestSmallWidgets::numberFields() {
    // The arguments are the two ends of the range, the starting value, the decimals and the step.
    // The box has no parent, so the test owns it.
    std::unique_ptr<QDoubleSpinBox> spin(makeSpin(0.01, 100000, 5, 2, 1));
    QCOMPARE(spin->text(), QStringLiteral("5.00"));
    spin->setValue(0);
    // A value set from code is clamped to the nearer end of the range, here 0 to 0.01.
    QCOMPARE(spin->value(), 0.01);
    // A range finer than the default two decimals survives: the lambda tolerance's 0.000001.
    std::unique_ptr<QDoubleSpinBox> fine(makeSpin(0.000001, 0.01, 0.00001, 6, 0.00001));
    // QDoubleSpinBox rounds a range to the decimals it has at that moment, so the decimals must be
    // set before the range: at two decimals 0.000001 would become 0.
    QCOMPARE(fine->minimum(), 0.000001);
    QCOMPARE(fine->value(), 0.00001);
    fine->setValue(0);
    QCOMPARE(fine->value(), 0.000001);

    // The trial circle's form: four decimals shown, every digit kept.
    std::unique_ptr<PreciseSpinBox> precise(makePreciseSpin(-1000, 1000, -8.5));
    QCOMPARE(precise->text(), QStringLiteral("-8.5000"));
    QCOMPARE(precise->singleStep(), 0.5);
    precise->setValue(21.123456789012);
    // A stock QDoubleSpinBox rounds in setValue and would give back 21.1235; here the rounding
    // stops at the text.
    QCOMPARE(precise->value(), 21.123456789012);
    QCOMPARE(precise->text(), QStringLiteral("21.1235"));

    std::unique_ptr<QLabel> heading(makeSubHeading(QStringLiteral("Trial circle")));
    QCOMPARE(heading->objectName(), QStringLiteral("subHeading"));
}

void TestSmallWidgets::stepPagesTakeTheCurrentPagesRoom() {
    QStackedWidget stack;
    auto *tall = new StepPage(&stack);
    auto *tallLayout = new QVBoxLayout(tall);
    auto *filler = new QWidget;
    filler->setMinimumHeight(500);
    tallLayout->addWidget(filler);
    auto *shortPage = new StepPage(&stack);
    auto *shortLayout = new QVBoxLayout(shortPage);
    auto *small = new QWidget;
    small->setMinimumHeight(40);
    shortLayout->addWidget(small);
    stack.addWidget(tall);
    stack.addWidget(shortPage);

    // The first page added becomes the current one, so the short page must be chosen before the
    // tall one counts as hidden.
    stack.setCurrentIndex(1);
    // QStackedWidget asks for the largest hint among its pages. Unless a hidden page answers zero,
    // the 500 pixel filler would set the height of the short page too.
    QCOMPARE(tall->sizeHint(), QSize(0, 0));
    QCOMPARE(tall->minimumSizeHint(), QSize(0, 0));
    QCOMPARE(tall->heightForWidth(300), 0);
    QVERIFY(stack.minimumSizeHint().height() < 100); // the hidden tall page asks for nothing
    stack.setCurrentIndex(0);
    QVERIFY(tall->minimumSizeHint().height() >= 500);
    QCOMPARE(shortPage->sizeHint(), QSize(0, 0));
}

void TestSmallWidgets::fitScrollFollowsItsContent() {
    FitScroll scroll;
    scroll.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *first = new QWidget;
    first->setFixedHeight(50);
    layout->addWidget(first);
    content->installEventFilter(&scroll);
    scroll.setWidget(content);
    scroll.resize(200, 30);
    scroll.show();
    const int before = scroll.sizeHint().height();
    QCOMPARE(scroll.minimumSizeHint().height(), 0); // it scrolls rather than grow
    // Width is not given up the way height is: the area stays at least as wide as its content
    // needs.
    QVERIFY(scroll.minimumSizeHint().width() >= content->minimumSizeHint().width());

    auto *second = new QWidget;
    second->setFixedHeight(80);
    layout->addWidget(second);
    // The added widget is shown and laid out through posted events, so the hint grows only once
    // the event loop has run.
    QTRY_VERIFY(scroll.sizeHint().height() >= before + 80);
}

void TestSmallWidgets::tabCornerLabelNeverWidensTheTabs() {
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Cross Section"));
    tabs.addTab(new QWidget, QStringLiteral("F.S. vs Lambda"));
    auto *corner = new TabCornerLabel(QStringLiteral("A long one-line summary of every method"));
    tabs.setCornerWidget(corner, Qt::TopRightCorner);
    QCOMPARE(corner->parentWidget(), static_cast<QWidget *>(&tabs));
    QCOMPARE(corner->minimumSizeHint(), QSize(0, 0));
    tabs.resize(tabs.tabBar()->sizeHint().width() + 5, 200); // narrower than the tabs + 12
    // The label gets the room the tabs leave, less 12: 5 - 12 is negative and becomes 0.
    QCOMPARE(corner->sizeHint().width(), 0);
    tabs.resize(tabs.tabBar()->sizeHint().width() + 212, 200);
    // 212 - 12 leaves 200.
    QCOMPARE(corner->sizeHint().width(), 200);
    QCOMPARE(corner->sizeHint().height(), tabs.tabBar()->sizeHint().height());
}

void TestSmallWidgets::readoutNeverShrinks() {
    ReadoutLabel readout(QStringLiteral("x = \u2013, y = \u2013"));
    // The width comes from the widest coordinates expected plus 8, not from the text shown, so the
    // readout keeps its place as the numbers change. Measuring with the label's own font keeps the
    // check independent of the platform.
    const int widest = readout.fontMetrics().horizontalAdvance(QStringLiteral("x = -0000.000 m, y = -0000.000 m")) + 8;
    QCOMPARE(readout.sizeHint().width(), widest);
    readout.setText(QStringLiteral("x = 1.000 m, y = 2.000 m"));
    QCOMPARE(readout.sizeHint().width(), widest);
}

void TestSmallWidgets::casesChipAsksForTheListAndSteps() {
    CasesChip chip;
    chip.setText(QStringLiteral("1/2 \u00b7 <b>Case</b>"));
    QCOMPARE(chip.text(), QStringLiteral("1/2 \u00b7 <b>Case</b>"));
    QCOMPARE(chip.openButton()->objectName(), QStringLiteral("casesChipOpen"));
    chip.resize(200, 30);
    chip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chip));

    QSignalSpy list(&chip, &CasesChip::listRequested);
    QSignalSpy step(&chip, &CasesChip::stepRequested);
    QTest::mouseClick(&chip, Qt::RightButton, {}, QPoint(190, 15));
    QCOMPARE(list.count(), 0);
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(190, 15));
    QCOMPARE(list.count(), 1);

    // Wheel up goes back a case, wheel down forward.
    for (const int delta : {120, -120}) {
        // An angle delta of 120 is one notch of an ordinary wheel, so each event should give one
        // step.
        QWheelEvent wheel(QPointF(190, 15), chip.mapToGlobal(QPointF(190, 15)), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chip, &wheel);
    }
    QCOMPARE(step.count(), 2);
    QCOMPARE(step.at(0).at(0).toInt(), -1);
    QCOMPARE(step.at(1).at(0).toInt(), 1);
}

QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
