// The axes settings of the Show page.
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

QTEST_MAIN(TestAxes)
#include "moc_WindowTestCase.cpp"
#include "tst_axes.moc"
