// A new window starts from the default value of every input, and recording the defaults makes
// no undo step.
#include "WindowTestCase.h"

#include "app/AxesSettingsBox.h"
#include "app/MainWindow.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/SearchPage.h"
#include "widgets/SelectedOnEntryEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// The value an input shows: a spin box's value, a combo's index, a box's tick as 0 or 1.
double inputValue(QWidget *widget) {
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
        return spin->value();
    if (auto *intSpin = qobject_cast<QSpinBox *>(widget))
        return intSpin->value();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentIndex();
    if (auto *box = qobject_cast<QAbstractButton *>(widget))
        return box->isChecked() ? 1 : 0;
    return -999;
}

} // namespace

class TestDefaults : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void newWindowShowsTheDefaults_data();
    void newWindowShowsTheDefaults();
    void newWindowHasNoUndoStepAndAnEmptySection();
    void canvasStartsFromTheDefaults();
    void resetPutsEveryPageInputBack_data();
    void resetPutsEveryPageInputBack();
    void resetWritesTheBlockGridAsText();
    void resetUndoesDisplayChanges();
};

void TestDefaults::newWindowShowsTheDefaults_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("axis frame") << "showAxisFrame" << QVariant(true);
    QTest::newRow("origin marker") << "showOriginMarker" << QVariant(true);
    QTest::newRow("font size") << "axisFontSize" << QVariant(8);
    QTest::newRow("x title") << "axisXTitle" << QVariant(QStringLiteral("Distance (m)"));
    QTest::newRow("y title") << "axisYTitle" << QVariant(QStringLiteral("Elevation (m)"));
    QTest::newRow("x auto") << "axisXAuto" << QVariant(true);
    QTest::newRow("y auto") << "axisYAuto" << QVariant(true);
    QTest::newRow("region labels") << "showRegionLabels" << QVariant(true);
    QTest::newRow("label mode") << "regionLabelMode" << QVariant(0);
    QTest::newRow("same-material edges") << "showSameMaterialEdges" << QVariant(true);
    QTest::newRow("snap distance") << "snapSize" << QVariant(QStringLiteral("1 m"));
    QTest::newRow("snap toggle") << "snapToggle" << QVariant(true);
}

void TestDefaults::newWindowShowsTheDefaults() {
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    // The name of each row is the widget's object name.
    QWidget *widget = window_->findChild<QWidget *>(name);
    QVERIFY(widget);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QCOMPARE(edit->text(), value.toString());
    else
        QCOMPARE(inputValue(widget), value.toDouble());
}

void TestDefaults::newWindowHasNoUndoStepAndAnEmptySection() {
    QCOMPARE(window_->undoStack()->count(), 0);
    QVERIFY(window_->document()->state().points.empty());
    QVERIFY(window_->document()->state().regions.empty());
    QVERIFY(window_->document()->state().labelOffsets.empty());
    QVERIFY(!window_->document()->state().axisOriginX && !window_->document()->state().axisOriginY);
    auto *axes = window_->findChild<AxesSettingsBox *>();
    QCOMPARE(axes->lastXAxisRange().max, 20.0);
    QCOMPARE(axes->lastYAxisRange().interval, 5.0);
    QVERIFY(window_->findChild<QLabel *>(QStringLiteral("axisXProblem"))->isHidden());
    QCOMPARE(window_->canvas()->draftingAids().snapSpacing, 1.0);
    QCOMPARE(window_->findChild<QTableWidget *>(QStringLiteral("resultsTable"))->rowCount(), 0);
}

void TestDefaults::canvasStartsFromTheDefaults() {
    const SlopeCanvas *canvas = window_->canvas();
    QVERIFY(canvas->scene().regionOutlines.empty());
    QCOMPARE(canvas->viewChoices().viewGroups, 0x1ffffu);
    QVERIFY(canvas->axesShown().xAuto && canvas->axesShown().yAuto);
    QVERIFY(canvas->axesShown().visible);
    QVERIFY(canvas->viewChoices().originMarkerVisible);
    QCOMPARE(canvas->axesShown().fontSize, 8);
    QCOMPARE(canvas->axesShown().xTitle, QStringLiteral("Distance (m)"));
    QCOMPARE(canvas->axesShown().yTitle, QStringLiteral("Elevation (m)"));
    QVERIFY(canvas->draftingAids().gridSnap);
    QCOMPARE(canvas->draftingAids().snapSpacing, 1.0);
    QVERIFY(!canvas->axesShown().originX);
}

void TestDefaults::resetPutsEveryPageInputBack_data() {
    // Inputs that the other input pages build, found by object name: name, kind, value before
    // the reset, default, and whether the reset sets it with its signals blocked.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("pore-pressure mode") << "porePressureModeCombo"
                                        << "combo" << 2.0 << 0.0 << false;
    QTest::newRow("ru") << "ruSpin"
                        << "spin" << 0.3 << 0.0 << false;
    QTest::newRow("gammaW") << "gammaW"
                            << "spin" << 10.0 << 9.807 << false;
    QTest::newRow("kh") << "khSpin"
                        << "spin" << 0.2 << 0.0 << false;
    QTest::newRow("tension crack") << "tensionCrackEnabledCheckBox"
                                   << "check" << 1.0 << 0.0 << true;
    QTest::newRow("min sliding area") << "minSlidingAreaSpin"
                                      << "spin" << 5.0 << 1.0 << false;
    QTest::newRow("min depth") << "minDepthSpin"
                               << "spin" << 2.0 << 0.1 << false;
    QTest::newRow("end-angle note") << "endAngleNoteCheckBox"
                                    << "check" << 0.0 << 1.0 << false;
    QTest::newRow("slice diagram") << "sliceDiagramCheckBox"
                                   << "check" << 1.0 << 0.0 << true;
    QTest::newRow("circle x") << "circleCenterX"
                              << "spin" << 3.0 << -8.5 << false;
    QTest::newRow("circle y") << "circleCenterY"
                              << "spin" << 3.0 << 21.5 << false;
    QTest::newRow("circle radius") << "circleRadius"
                                   << "spin" << 3.0 << 23.612 << false;
    QTest::newRow("slices") << "sliceCountSpin"
                            << "int" << 50.0 << 30.0 << false;
    QTest::newRow("search method") << "searchMethodCombo"
                                   << "combo" << 2.0 << 0.0 << false;
    QTest::newRow("grid x increments") << "gridXIncSpin"
                                       << "int" << 4.0 << 10.0 << false;
    QTest::newRow("moment axis y") << "slipAxisYSpin"
                                   << "spin" << 1.0 << 30.0 << false;
    QTest::newRow("optimize") << "optimizeCheckBox"
                              << "check" << 1.0 << 0.0 << true;
    QTest::newRow("contour auto scale") << "contourAutoScaleCheckBox"
                                        << "check" << 0.0 << 1.0 << true;
    QTest::newRow("contour max") << "contourMaxSpin"
                                 << "spin" << 4.0 << 2.5 << false;
    QTest::newRow("grid auto") << "gridAutoCheckBox"
                               << "check" << 0.0 << 1.0 << true;
    QTest::newRow("grid xc min") << "gridXcMinSpin"
                                 << "spin" << 0.0 << -20.0 << false;
    QTest::newRow("grid yc max") << "gridYcMaxSpin"
                                 << "spin" << 0.0 << 45.0 << false;
    QTest::newRow("direction") << "directionCombo"
                               << "combo" << 1.0 << 0.0 << true;
    QTest::newRow("computation table") << "computationTableCombo"
                                       << "combo" << 1.0 << 0.0 << true;
    QTest::newRow("slip limits") << "slipLimitsCheckBox"
                                 << "check" << 1.0 << 0.0 << true;
    QTest::newRow("depth auto") << "depthAutoCheckBox"
                                << "check" << 0.0 << 1.0 << true;
    QTest::newRow("moment axis auto") << "axisAutoCheckBox"
                                      << "check" << 1.0 << 0.0 << true;
    QTest::newRow("depth min") << "depthMinSpin"
                               << "spin" << 0.0 << -1.0 << false;
    QTest::newRow("depth max") << "depthMaxSpin"
                               << "spin" << 0.0 << -20.0 << false;
}

void TestDefaults::resetPutsEveryPageInputBack() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(double, before);
    QFETCH(double, expected);
    QFETCH(bool, blocked);

    // Stands in for the page's own widget, with the page's range and a signal to watch.
    QWidget *input = nullptr;
    std::unique_ptr<QSignalSpy> spy;
    if (kind == QLatin1String("spin")) {
        auto *spin = new QDoubleSpinBox(window_.get());
        spin->setRange(-1000, 1000);
        spin->setDecimals(3);
        spin->setValue(before);
        spy = std::make_unique<QSignalSpy>(spin, &QDoubleSpinBox::valueChanged);
        input = spin;
    } else if (kind == QLatin1String("int")) {
        auto *spin = new QSpinBox(window_.get());
        spin->setRange(0, 1000);
        spin->setValue(static_cast<int>(before));
        spy = std::make_unique<QSignalSpy>(spin, &QSpinBox::valueChanged);
        input = spin;
    } else if (kind == QLatin1String("combo")) {
        auto *combo = new QComboBox(window_.get());
        combo->addItems({"a", "b", "c"});
        combo->setCurrentIndex(static_cast<int>(before));
        spy = std::make_unique<QSignalSpy>(combo, &QComboBox::currentIndexChanged);
        input = combo;
    } else {
        auto *box = new QCheckBox(window_.get());
        box->setChecked(before != 0.0);
        spy = std::make_unique<QSignalSpy>(box, &QCheckBox::toggled);
        input = box;
    }
    input->setObjectName(name);

    window_->resetToDefaults();
    QCOMPARE(inputValue(input), expected);
    QCOMPARE(spy->count(), blocked ? 0 : 1);
}

void TestDefaults::resetWritesTheBlockGridAsText() {
    // The left grid is the first column, the right grid the second.
    tarvelo::SearchPage *search = window_->parts().searchPage;
    QAbstractItemModel *grids = search->blockGridView()->model();
    grids->setData(grids->index(0, 0), QStringLiteral("7"));
    grids->setData(grids->index(9, 1), QStringLiteral("60"));
    window_->findChild<QDoubleSpinBox *>(QStringLiteral("slipAxisXSpin"))->setValue(2.0);
    QCOMPARE(window_->document()->state().analysis.search.blockLeft.ul_x, 7.0);
    // The master grid's centre counts, as a file may set them.
    window_->document()->edit().analysis.search.masterNx = 7;
    window_->document()->edit().analysis.search.masterNy = 5;
    const int steps = window_->undoStack()->count();
    window_->resetToDefaults();
    QCOMPARE(window_->document()->state().analysis.search.masterNx, 6);
    QCOMPARE(window_->document()->state().analysis.search.masterNy, 6);
    const QStringList left = {"5", "15", "10", "15", "10", "10", "2", "2", "115", "135", "2"};
    const QStringList right = {"20", "10", "25", "10", "25", "5", "2", "2", "0", "45", "2"};
    for (int r = 0; r < 11; ++r) {
        QCOMPARE(grids->index(r, 0).data().toString(), left[r]);
        QCOMPARE(grids->index(r, 1).data().toString(), right[r]);
    }
    // Written as the defaults, not as edits of the grid.
    QCOMPARE(window_->undoStack()->count(), steps);
    QCOMPARE(window_->document()->state().analysis.search.blockLeft.ul_x, 5.0);
    QCOMPARE(window_->document()->state().analysis.search.blockRight.angle2, 45.0);
    QCOMPARE(window_->findChild<QDoubleSpinBox *>(QStringLiteral("slipAxisXSpin"))->value(), 15.0);
}

void TestDefaults::resetUndoesDisplayChanges() {
    auto *showPage = window_->findChild<ShowPage *>();
    auto *labelMode = window_->findChild<QComboBox *>(QStringLiteral("regionLabelMode"));
    auto *fontSize = window_->findChild<QSpinBox *>(QStringLiteral("axisFontSize"));
    auto *xAuto = window_->findChild<QCheckBox *>(QStringLiteral("axisXAuto"));
    showPage->applyViewGroups(0);
    labelMode->setCurrentIndex(2);
    fontSize->setValue(12);
    xAuto->setChecked(false);
    window_->findChild<QDoubleSpinBox *>(QStringLiteral("axisXInterval"))->setValue(0.001);
    showPage->axes()->applyAxisRangeToCanvas();
    window_->document()->edit().axisOriginX = 4.0;
    auto *snapField = window_->findChild<QLineEdit *>(QStringLiteral("snapSize"));
    snapField->setText(QStringLiteral("5"));
    Q_EMIT snapField->editingFinished();
    window_->canvas()->setSnapEnabled(false, 5);

    window_->resetToDefaults();
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, 0x1ffffu);
    QVERIFY(window_->findChild<QCheckBox *>(QStringLiteral("showAxisFrame"))->isChecked());
    QVERIFY(window_->findChild<QCheckBox *>(QStringLiteral("showRegionLabels"))->isChecked());
    QVERIFY(labelMode->isEnabled());
    QCOMPARE(labelMode->currentIndex(), 0);
    QCOMPARE(fontSize->value(), 8);
    QVERIFY(xAuto->isChecked());
    QVERIFY(!window_->findChild<QDoubleSpinBox *>(QStringLiteral("axisXMin"))->isEnabled());
    QVERIFY(window_->findChild<QLabel *>(QStringLiteral("axisXProblem"))->isHidden());
    QVERIFY(window_->canvas()->axesShown().xAuto);
    QVERIFY(!window_->document()->state().axisOriginX);
    QCOMPARE(snapField->text(), QStringLiteral("1 m"));
    QCOMPARE(window_->canvas()->draftingAids().snapSpacing, 1.0);
    QVERIFY(window_->canvas()->draftingAids().gridSnap);
    QVERIFY(window_->findChild<QAbstractButton *>(QStringLiteral("snapToggle"))->isChecked());
}

QTEST_MAIN(TestDefaults)
#include "moc_WindowTestCase.cpp"
#include "tst_defaults.moc"
