// The Axes box of the Show page, built over a document and a canvas without a window.
#include "app/AxesSettingsBox.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

// Sets the box's fields by object name and reads the outcome back from the canvas, the box's
// stored ranges and its signals. init() builds a new document, canvas and box for each test, all
// children of host_, and cleanup() destroys them together. Range edits reach the canvas through
// applyAxisRangeToCanvas(), title and font edits through onAxisSettingsLive(), and ticking or
// unticking Auto needs no call at all. The range rule itself is a static function, so its table of
// cases runs without touching a field.
class TestAxes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rangeProblems_data();
    void rangeProblems();
    void badRangeIsDrawnAutoWithARedLine();
    void autoBoxDisablesAndFillsTheFields();
    void liveEditsWaitWhileAStateLoads();
    void editsAreAnnounced();

private:
    // findChild gives null when the name or the type does not match, and the tests use the result
    // unchecked, so renaming a field in the box crashes them here. A base class matches too, which
    // is how the reset button is found as a QAbstractButton.
    template <typename T> T *child(const char *name) const { return box_->findChild<T *>(QString::fromLatin1(name)); }

    // Sole owner: the three raw pointers below are its children and dangle once it is reset, until
    // init() sets them again.
    std::unique_ptr<QWidget> host_;
    tarvelo::ProjectDocument *document_ = nullptr;
    SlopeCanvas *canvas_ = nullptr;
    AxesSettingsBox *box_ = nullptr;
};

void TestAxes::init() {
    host_ = std::make_unique<QWidget>();
    document_ = new tarvelo::ProjectDocument(host_.get());
    document_->setUndoStack(new QUndoStack(host_.get()));
    canvas_ = new SlopeCanvas(host_.get());
    box_ = new AxesSettingsBox(document_, nullptr, host_.get());
    box_->setCanvas(canvas_);
    // The tests count on these defaults: the Y axis on Auto, font size 8 and the X title "Distance
    // (m)".
    box_->resetToDefaults();
}

void TestAxes::cleanup() {
    host_.reset();
}

void TestAxes::rangeProblems_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("interval");
    QTest::addColumn<QString>("problem");
    const QString ticks = QStringLiteral("More than 200 ticks: make the interval larger.");
    const QString order = QStringLiteral("Max must be more than min.");
    const QString interval = QStringLiteral("The interval must be more than 0.");
    // The limit is inclusive: 20 / 0.1 gives 200 and passes, while 20 / 0.09 gives about 222 and
    // does not.
    QTest::newRow("200 ticks") << 0.0 << 20.0 << 0.1 << QString();
    QTest::newRow("222 ticks") << 0.0 << 20.0 << 0.09 << ticks;
    QTest::newRow("min = max") << 5.0 << 5.0 << 1.0 << order;
    // The interval is bad here as well, so this row fixes the order of the checks: min and max are
    // judged before the interval.
    QTest::newRow("max below min") << 5.0 << -5.0 << 0.0 << order;
    // Comparisons with NaN are false, so a check written as max <= min would let this row through.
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
    // An empty text means that the range can be drawn.
    QCOMPARE(AxesSettingsBox::axisRangeProblem(min, max, interval), problem);
}

void TestAxes::badRangeIsDrawnAutoWithARedLine() {
    auto *xProblem = child<QLabel>("axisXProblem");
    child<QCheckBox>("axisXAuto")->setChecked(false);
    child<QDoubleSpinBox>("axisXMin")->setValue(0);
    child<QDoubleSpinBox>("axisXMax")->setValue(20);
    child<QDoubleSpinBox>("axisXInterval")->setValue(0.09);
    box_->applyAxisRangeToCanvas();
    // The host is never shown, so isVisible() would be false for every label; isHidden() reads the
    // label's own flag instead.
    QVERIFY(!xProblem->isHidden());
    QCOMPARE(xProblem->text(),
             QStringLiteral("More than 200 ticks: make the interval larger. The axis is drawn Auto until then."));
    // The canvas falls back to Auto although the box was unticked above.
    QVERIFY(canvas_->axesShown().xAuto);
    QVERIFY(child<QLabel>("axisYProblem")->isHidden());
    // The typed range is kept, so one fix brings it back.
    QCOMPARE(box_->lastXAxisRange().interval, 0.09);

    child<QDoubleSpinBox>("axisXInterval")->setValue(0.1);
    box_->applyAxisRangeToCanvas();
    QVERIFY(xProblem->isHidden());
    QVERIFY(!canvas_->axesShown().xAuto);
    QCOMPARE(canvas_->axesShown().xMax, 20.0);
    QCOMPARE(canvas_->axesShown().xStep, 0.1);
}

void TestAxes::autoBoxDisablesAndFillsTheFields() {
    auto *autoBox = child<QCheckBox>("axisYAuto");
    auto *yMin = child<QDoubleSpinBox>("axisYMin");
    auto *yMax = child<QDoubleSpinBox>("axisYMax");
    QVERIFY(autoBox->isChecked());
    QVERIFY(!yMin->isEnabled());
    box_->refreshAxisRangeFields();
    double xMin, xMax, yMinDrawn, yMaxDrawn, xStep, yStep;
    canvas_->currentAxisRange(xMin, xMax, yMinDrawn, yMaxDrawn, xStep, yStep);
    // The fields hold two decimals, so the drawn limit is rounded the same way first: 12.346 would
    // be compared as 12.35.
    QCOMPARE(yMin->value(), std::round(yMinDrawn * 100) / 100);
    QCOMPARE(yMax->value(), std::round(yMaxDrawn * 100) / 100);

    autoBox->setChecked(false);
    for (QDoubleSpinBox *field : {yMin, yMax, child<QDoubleSpinBox>("axisYInterval")})
        QVERIFY(field->isEnabled());
    // Unticking starts the manual range from the drawn one.
    QCOMPARE(box_->lastYAxisRange().max, yMax->value());
    QVERIFY(!canvas_->axesShown().yAuto);
    autoBox->setChecked(true);
    QVERIFY(!child<QDoubleSpinBox>("axisYInterval")->isEnabled());
    QVERIFY(canvas_->axesShown().yAuto);
}

void TestAxes::liveEditsWaitWhileAStateLoads() {
    document_->setLoadingCase(true);
    child<QSpinBox>("axisFontSize")->setValue(14);
    child<QLineEdit>("axisXTitle")->setText(QStringLiteral("Chainage (m)"));
    // The fields already hold the new values, but the canvas keeps the old ones while the loading
    // flag is set.
    QCOMPARE(canvas_->axesShown().fontSize, 8);
    QCOMPARE(canvas_->axesShown().xTitle, QStringLiteral("Distance (m)"));
    document_->setLoadingCase(false);
    // One call carries both waiting values over, with no further edit of the fields.
    box_->onAxisSettingsLive();
    QCOMPARE(canvas_->axesShown().fontSize, 14);
    QCOMPARE(canvas_->axesShown().xTitle, QStringLiteral("Chainage (m)"));
}

void TestAxes::editsAreAnnounced() {
    QSignalSpy edited(box_, &AxesSettingsBox::edited);
    QSignalSpy reset(box_, &AxesSettingsBox::resetPositionRequested);
    box_->axisFrameCheck()->setChecked(false);
    box_->originMarkerCheck()->setChecked(false);
    // setText() does not emit editingFinished, and no key is pressed here, so the signal is sent
    // by hand. The count of 3 is one each for the frame, the origin marker and this title; the
    // first two count only because both boxes start ticked.
    Q_EMIT child<QLineEdit>("axisYTitle")->editingFinished();
    QCOMPARE(edited.count(), 3);
    child<QAbstractButton>("resetAxisPosition")->click();
    QCOMPARE(reset.count(), 1);
}

QTEST_MAIN(TestAxes)
#include "tst_axes.moc"
