#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"
#include "app/WindowWidgets.h"
#include "canvas/SlopeCanvas.h"
#include "widgets/PreciseSpinBox.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

class TestMainWindowWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void numberFields();
    void deleteButtonGreyUntilSelected();
    void stepPagesTakeTheCurrentPagesRoom();
    void fitScrollFollowsItsContent();
    void tabCornerLabelNeverWidensTheTabs();
    void readoutNeverShrinks();
    void commitPendingEditsTakesTheTypedValue();

private:
    std::unique_ptr<PrivateSettings> settings_;
};

void TestMainWindowWidgets::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestMainWindowWidgets::numberFields() {
    std::unique_ptr<QDoubleSpinBox> spin(makeSpin(0.01, 100000, 5, 2, 1));
    QCOMPARE(spin->text(), QStringLiteral("5.00"));
    spin->setValue(0);
    QCOMPARE(spin->value(), 0.01);

    // The trial circle's form: four decimals shown, every digit kept.
    std::unique_ptr<PreciseSpinBox> precise(makePreciseSpin(-1000, 1000, -8.5));
    QCOMPARE(precise->text(), QStringLiteral("-8.5000"));
    QCOMPARE(precise->singleStep(), 0.5);
    precise->setValue(21.123456789012);
    QCOMPARE(precise->value(), 21.123456789012);
    QCOMPARE(precise->text(), QStringLiteral("21.1235"));

    std::unique_ptr<QLabel> heading(makeSubHeading(QStringLiteral("Trial circle")));
    QCOMPARE(heading->objectName(), QStringLiteral("subHeading"));
}

void TestMainWindowWidgets::deleteButtonGreyUntilSelected() {
    MainWindow window;
    auto *table = new QTableWidget(3, 2, &window);
    auto *button = new QPushButton(QStringLiteral("Delete"), &window);
    window.greyUntilSelected(table, button);
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("Select a row in the table first"));
    table->selectRow(1);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("Delete the selected row(s)"));
    table->clearSelection();
    QVERIFY(!button->isEnabled());
}

void TestMainWindowWidgets::stepPagesTakeTheCurrentPagesRoom() {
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

    stack.setCurrentIndex(1);
    QCOMPARE(tall->sizeHint(), QSize(0, 0));
    QCOMPARE(tall->minimumSizeHint(), QSize(0, 0));
    QCOMPARE(tall->heightForWidth(300), 0);
    QVERIFY(stack.minimumSizeHint().height() < 100); // the hidden tall page asks for nothing
    stack.setCurrentIndex(0);
    QVERIFY(tall->minimumSizeHint().height() >= 500);
    QCOMPARE(shortPage->sizeHint(), QSize(0, 0));
}

void TestMainWindowWidgets::fitScrollFollowsItsContent() {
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
    QVERIFY(scroll.minimumSizeHint().width() >= content->minimumSizeHint().width());

    auto *second = new QWidget;
    second->setFixedHeight(80);
    layout->addWidget(second);
    QTRY_VERIFY(scroll.sizeHint().height() >= before + 80);
}

void TestMainWindowWidgets::tabCornerLabelNeverWidensTheTabs() {
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Cross Section"));
    tabs.addTab(new QWidget, QStringLiteral("F.S. vs Lambda"));
    auto *corner = new TabCornerLabel(QStringLiteral("A long one-line summary of every method"));
    tabs.setCornerWidget(corner, Qt::TopRightCorner);
    QCOMPARE(corner->parentWidget(), static_cast<QWidget *>(&tabs));
    QCOMPARE(corner->minimumSizeHint(), QSize(0, 0));
    tabs.resize(tabs.tabBar()->sizeHint().width() + 5, 200); // narrower than the tabs + 12
    QCOMPARE(corner->sizeHint().width(), 0);
    tabs.resize(tabs.tabBar()->sizeHint().width() + 212, 200);
    QCOMPARE(corner->sizeHint().width(), 200);
    QCOMPARE(corner->sizeHint().height(), tabs.tabBar()->sizeHint().height());
}

void TestMainWindowWidgets::readoutNeverShrinks() {
    ReadoutLabel readout(QStringLiteral("x = \u2013, y = \u2013"));
    const int widest = readout.fontMetrics().horizontalAdvance(QStringLiteral("x = -0000.000 m, y = -0000.000 m")) + 8;
    QCOMPARE(readout.sizeHint().width(), widest);
    readout.setText(QStringLiteral("x = 1.000 m, y = 2.000 m"));
    QCOMPARE(readout.sizeHint().width(), widest);
}

void TestMainWindowWidgets::commitPendingEditsTakesTheTypedValue() {
    MainWindow window;
    auto *spin = new QDoubleSpinBox(window.settingsPanel);
    spin->setKeyboardTracking(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("7.5"));
    QCOMPARE(spin->value(), 0.0); // still being edited
    window.commitPendingEdits();
    QCOMPARE(spin->value(), 7.5);
    QVERIFY(window.canvas->hasFocus());
}

QTEST_MAIN(TestMainWindowWidgets)
#include "tst_mainwindow_widgets.moc"
