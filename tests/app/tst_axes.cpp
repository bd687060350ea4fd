// The axes settings of the Show page and the drafting aids of the status bar.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/SelectedOnEntryEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

class TestAxes : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void rangeProblems_data();
    void rangeProblems();
    void badRangeIsDrawnAutoWithARedLine();
    void autoBoxDisablesAndFillsTheFields();
    void liveEditsWaitWhileAStateLoads();
    void snapPresetsFollowTheDistance_data();
    void snapPresetsFollowTheDistance();
    void togglesFollowTheCanvas();
    void togglesSwitchTheCanvas();
    void pointerReadout();
};

void TestAxes::rangeProblems_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("interval");
    QTest::addColumn<QString>("problem");
    const QString ticks = QStringLiteral("More than 200 ticks: make the interval larger.");
    const QString order = QStringLiteral("Max must be more than min.");
    const QString interval = QStringLiteral("The interval must be more than 0.");
    QTest::newRow("200 ticks") << 0.0 << 20.0 << 0.1 << QString();
    QTest::newRow("222 ticks") << 0.0 << 20.0 << 0.09 << ticks;
    QTest::newRow("min = max") << 5.0 << 5.0 << 1.0 << order;
    QTest::newRow("max below min") << 5.0 << -5.0 << 0.0 << order;
    QTest::newRow("NaN min") << std::numeric_limits<double>::quiet_NaN() << 5.0 << 1.0 << order;
    QTest::newRow("zero interval") << 0.0 << 20.0 << 0.0 << interval;
    QTest::newRow("negative interval") << 0.0 << 20.0 << -1.0 << interval;
    QTest::newRow("NaN interval") << 0.0 << 20.0 << std::numeric_limits<double>::quiet_NaN() << interval;
}

void TestAxes::rangeProblems() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, interval);
    QFETCH(QString, problem);
    QCOMPARE(window_->axisRangeProblem(min, max, interval), problem);
}

void TestAxes::badRangeIsDrawnAutoWithARedLine() {
    SlopeCanvas *canvas = window_->canvas;
    window_->xAxisAutoCheck->setChecked(false);
    window_->xAxisMinSpin->setValue(0);
    window_->xAxisMaxSpin->setValue(20);
    window_->xAxisIntervalSpin->setValue(0.09);
    window_->applyAxisRangeToCanvas();
    QVERIFY(!window_->xAxisProblemLabel->isHidden());
    QCOMPARE(window_->xAxisProblemLabel->text(),
             QStringLiteral("More than 200 ticks: make the interval larger. The axis is drawn Auto until then."));
    QVERIFY(canvas->axisXAuto);
    QVERIFY(window_->yAxisProblemLabel->isHidden());
    // The typed range is kept, so one fix brings it back.
    QCOMPARE(window_->lastXAxisRange.interval, 0.09);

    window_->xAxisIntervalSpin->setValue(0.1);
    window_->applyAxisRangeToCanvas();
    QVERIFY(window_->xAxisProblemLabel->isHidden());
    QVERIFY(!canvas->axisXAuto);
    QCOMPARE(canvas->axisXMax, 20.0);
    QCOMPARE(canvas->axisXStep, 0.1);
}

void TestAxes::autoBoxDisablesAndFillsTheFields() {
    QCheckBox *autoBox = window_->yAxisAutoCheck;
    QVERIFY(autoBox->isChecked());
    QVERIFY(!window_->yAxisMinSpin->isEnabled());
    window_->refreshAxisRangeFields();
    double xMin, xMax, yMin, yMax, xStep, yStep;
    window_->canvas->currentAxisRange(xMin, xMax, yMin, yMax, xStep, yStep);
    QCOMPARE(window_->yAxisMinSpin->value(), std::round(yMin * 100) / 100);
    QCOMPARE(window_->yAxisMaxSpin->value(), std::round(yMax * 100) / 100);

    autoBox->setChecked(false);
    for (QDoubleSpinBox *field : {window_->yAxisMinSpin, window_->yAxisMaxSpin, window_->yAxisIntervalSpin})
        QVERIFY(field->isEnabled());
    // Unticking starts the manual range from the drawn one.
    QCOMPARE(window_->lastYAxisRange.max, window_->yAxisMaxSpin->value());
    QVERIFY(!window_->canvas->axisYAuto);
    autoBox->setChecked(true);
    QVERIFY(!window_->yAxisIntervalSpin->isEnabled());
    QVERIFY(window_->canvas->axisYAuto);
}

void TestAxes::liveEditsWaitWhileAStateLoads() {
    SlopeCanvas *canvas = window_->canvas;
    window_->document()->setLoadingCase(true);
    window_->axisFontSpin->setValue(14);
    window_->xAxisTitleEdit->setText(QStringLiteral("Chainage (m)"));
    QCOMPARE(canvas->axisFontSize, 8);
    QCOMPARE(canvas->axisXTitle, QStringLiteral("Distance (m)"));
    window_->document()->setLoadingCase(false);
    window_->onAxisSettingsLive();
    QCOMPARE(canvas->axisFontSize, 14);
    QCOMPARE(canvas->axisXTitle, QStringLiteral("Chainage (m)"));
}

void TestAxes::snapPresetsFollowTheDistance_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("checkedPreset"); // 0: none
    QTest::newRow("2.5 preset") << 2.5 << true << "2.5 m" << 2.5;
    QTest::newRow("0.25 preset") << 0.25 << true << "0.25 m" << 0.25;
    QTest::newRow("0.3 no preset") << 0.3 << true << "0.3 m" << 0.0;
    QTest::newRow("zero refused") << 0.0 << false << "1 m" << 1.0;
    QTest::newRow("negative refused") << -1.0 << false << "1 m" << 1.0;
    QTest::newRow("NaN refused") << std::numeric_limits<double>::quiet_NaN() << false << "1 m" << 1.0;
}

void TestAxes::snapPresetsFollowTheDistance() {
    QFETCH(double, distance);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    QFETCH(double, checkedPreset);
    QCOMPARE(window_->showSnapSize(distance), accepted);
    QCOMPARE(window_->snapSizeEdit->text(), shown);
    QCOMPARE(window_->snapSize, accepted ? distance : 1.0);
    int checked = 0;
    for (QAction *preset : window_->snapSizeGroup->actions()) {
        if (preset->isChecked()) {
            ++checked;
            QCOMPARE(preset->data().toDouble(), checkedPreset);
        }
        // Only the matching entry shows a mark at all.
        QCOMPARE(preset->isCheckable(), preset->isChecked());
    }
    QCOMPARE(checked, checkedPreset > 0 ? 1 : 0);
}

void TestAxes::togglesFollowTheCanvas() {
    SlopeCanvas *canvas = window_->canvas;
    canvas->setGridVisible(true);
    QVERIFY(window_->gridToggle->isChecked());
    QCOMPARE(window_->gridToggle->styleSheet(), QStringLiteral("font-weight: bold; color: #0a5;"));
    canvas->setOrthoEnabled(true);
    QVERIFY(window_->orthoToggle->isChecked());
    canvas->setObjectSnapEnabled(false);
    QVERIFY(!window_->osnapToggle->isChecked());
    QCOMPARE(window_->osnapToggle->styleSheet(), QStringLiteral("color: #999;"));
    // Snapping is on at start, with its distance field live.
    QVERIFY(window_->snapToggle->isChecked());
    QVERIFY(window_->snapSizeArrow->isEnabled());
}

void TestAxes::togglesSwitchTheCanvas() {
    SlopeCanvas *canvas = window_->canvas;
    window_->snapToggle->click();
    QVERIFY(!canvas->snapEnabled);
    QVERIFY(!window_->snapSizeArrow->isEnabled());
    QVERIFY(!window_->snapSizeEdit->isEnabled());
    window_->showSnapSize(2.5);
    window_->snapToggle->click();
    QVERIFY(canvas->snapEnabled);
    QCOMPARE(canvas->snapSpacing, 2.5);
    window_->gridToggle->click();
    QVERIFY(canvas->gridVisible);
    window_->orthoToggle->click();
    QVERIFY(canvas->orthoEnabled);
    const bool osnap = canvas->objectSnapEnabled;
    window_->osnapToggle->click();
    QCOMPARE(canvas->objectSnapEnabled, !osnap);
}

void TestAxes::pointerReadout() {
    Q_EMIT window_->canvas->mouseWorldPositionChanged(12.3456, -4.0);
    QCOMPARE(window_->cursorCoordinates->text(), QStringLiteral("x = 12.346 m, y = -4.000 m"));
    Q_EMIT window_->canvas->mouseLeftWidget();
    QCOMPARE(window_->cursorCoordinates->text(), QString::fromUtf8("x = \u2013, y = \u2013"));
}

QTEST_MAIN(TestAxes)
#include "moc_WindowTestCase.cpp"
#include "tst_axes.moc"
