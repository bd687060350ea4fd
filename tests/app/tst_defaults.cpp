// A new window starts from the default value of every input, and recording the defaults makes
// no undo step. "Reset to defaults" and File > New bring every page back to them.
#include "../inputs/PageFields.h"
#include "WindowTestCase.h"

#include "app/AxesSettingsBox.h"
#include "app/MainWindow.h"
#include "app/ShowPage.h"
#include "app/WindowState.h"
#include "canvas/SlopeCanvas.h"
#include "document/NewProject.h"
#include "document/ProjectJson.h"
#include "inputs/SearchPage.h"
#include "widgets/SegmentedControl.h"
#include "widgets/SelectedOnEntryEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using pagefields::field;

namespace {

// The value an input shows: a spin box's value, a combo's index, a box's tick as 0 or 1.
double inputValue(QWidget *widget) {
    // Casts on a null widget give null as well, so a missing input falls through all four branches
    // to the last line.
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
        return spin->value();
    if (auto *intSpin = qobject_cast<QSpinBox *>(widget))
        return intSpin->value();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentIndex();
    // The base class of buttons takes in check boxes and toggles such as "snapToggle" alike.
    if (auto *box = qobject_cast<QAbstractButton *>(widget))
        return box->isChecked() ? 1 : 0;
    // Any other widget, line edits included, gives this number, so those have to be compared by
    // their text.
    return -999;
}

// Answers the next message box with button (the question about unsaved changes).
void answerNextBox(QMessageBox::StandardButton button) {
    // Must be called before the action that asks the question: the timer fires in the box's own
    // event loop. The box has to offer the given button, since it is clicked without a check.
    QTimer::singleShot(0, [button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(button)->click();
    });
}

// File > New as the user chooses it, changes not saved.
void chooseNewProject(MainWindow &window) {
    // The action is found by its menu and its text, ampersands included, so renaming either entry
    // makes the check below fail.
    QAction *newProject = nullptr;
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&File") || !menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == QLatin1String("&New project"))
                newProject = action;
        }
    }
    QVERIFY(newProject);
    // Queued before the trigger, which does not return until the question has been answered.
    answerNextBox(QMessageBox::Discard);
    newProject->trigger();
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
    void resetFollowsTheFieldsThatHangOnTheChoices();
    void resetWritesTheBlockGridAsText();
    void resetUndoesDisplayChanges();
    void newProjectShowsWhatANewWindowShows();
};

void TestDefaults::newWindowShowsTheDefaults_data() {
    QTest::addColumn<QString>("name");
    // A variant lets one column hold ticks, numbers and text. For inputs that are not line edits
    // it is turned into a number, so true is compared as 1.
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
    // The snap distance is a line edit, so its unit is part of the expected text.
    QTest::newRow("snap distance") << "snapSize" << QVariant(QStringLiteral("1 m"));
    QTest::newRow("snap toggle") << "snapToggle" << QVariant(true);
}

void TestDefaults::newWindowShowsTheDefaults() {
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    // The name of each row is the widget's object name.
    QWidget *widget = window_->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The kind of widget decides how to compare, not the kind of value: a line edit by its text,
    // the rest through inputValue().
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QCOMPARE(edit->text(), value.toString());
    else
        QCOMPARE(inputValue(widget), value.toDouble());
}

void TestDefaults::newWindowHasNoUndoStepAndAnEmptySection() {
    // Comes first: filling the inputs of a new window must not have pushed any step.
    QCOMPARE(window_->undoStack()->count(), 0);
    QVERIFY(window_->document()->state().points.empty());
    QVERIFY(window_->document()->state().regions.empty());
    QVERIFY(window_->document()->state().labelOffsets.empty());
    QVERIFY(!window_->document()->state().axisOriginX && !window_->document()->state().axisOriginY);
    auto *axes = window_->findChild<AxesSettingsBox *>();
    QCOMPARE(axes->lastXAxisRange().max, 20.0);
    QCOMPARE(axes->lastYAxisRange().interval, 5.0);
    // isHidden() asks for the label's own hidden state, so the answer does not depend on whether
    // the window is on screen.
    QVERIFY(window_->findChild<QLabel *>(QStringLiteral("axisXProblem"))->isHidden());
    QCOMPARE(window_->canvas()->draftingAids().snapSpacing, 1.0);
    QCOMPARE(window_->findChild<QTableWidget *>(QStringLiteral("resultsTable"))->rowCount(), 0);
}

void TestDefaults::canvasStartsFromTheDefaults() {
    const SlopeCanvas *canvas = window_->canvas();
    QVERIFY(canvas->scene().regionOutlines.empty());
    // The lowest 17 bits, 0 to 16, are all set; resetUndoesDisplayChanges() expects the same value
    // back after clearing them.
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

namespace {

// A project whose every record the pages show is away from its default.
tarvelo::ProjectState everyInputChanged() {
    // Starts from a new project, so a field that is not set below keeps its default. An input
    // added to the pages needs a changed value here, or the check in resetPutsEveryPageInputBack()
    // that the value had moved will fail.
    tarvelo::ProjectState state = tarvelo::newProjectState();
    state.water.mode = tarvelo::PorePressureMode::Ru;
    state.water.ru = 0.3;
    state.settings.gammaW = 10.0;
    state.settings.gleLambdaTol = 1e-4;
    state.seismic = {0.2, 0.1};
    state.tensionCrack.enabled = true;
    state.tensionCrack.waterFraction = 0.5;
    state.tensionCrack.waterDepth = 1.5;
    tarvelo::AnalysisSettings &analysis = state.analysis;
    analysis.reversed = true;
    analysis.sliceCount = 50;
    analysis.trialCircle = {true, 3.0, 4.0, 5.0};
    analysis.slipSurface.axisX = 1.0;
    analysis.slipSurface.axisY = 2.0;
    analysis.slipSurface.axisAuto = true;
    tarvelo::SearchSettings &search = analysis.search;
    // This choice and the flags below also turn round which groups of fields are shown or enabled,
    // which resetFollowsTheFieldsThatHangOnTheChoices() relies on.
    search.method = tarvelo::SearchSettings::EntryExitSearch;
    search.thorough = true;
    search.gridXInc = 4;
    search.gridYInc = 5;
    search.radii = 6;
    search.gridAuto = false;
    search.gridXcMin = 0.0;
    search.gridXcMax = 20.0;
    search.gridYcMin = 5.0;
    search.gridYcMax = 40.0;
    search.gridPolygonEnabled = true;
    search.gridPolygonPoints = {{0.0, 20.0}, {10.0, 20.0}, {5.0, 30.0}};
    search.depthAuto = false;
    search.depthMinY = 0.0;
    search.depthMaxY = -5.0;
    search.optimize = true;
    search.optimizeSegments = 12;
    analysis.filters.limitsEnabled = true;
    analysis.filters.minSlidingArea = 5.0;
    analysis.filters.minSlidingDepth = 2.0;
    analysis.filters.warnExitAngle = false;
    state.view.computationTable = 1;
    // Turned off together with a scale of its own, 0.5 to 4.0 by 0.2, so that the tick and the
    // three scale fields all differ from the defaults.
    state.view.contourAutoScale = false;
    state.view.contourFsMin = 0.5;
    state.view.contourFsMax = 4.0;
    state.view.contourInterval = 0.2;
    return state;
}

} // namespace

void TestDefaults::resetPutsEveryPageInputBack_data() {
    // Each input of the pages, by object name, with the value a new project shows (NaN: none of
    // its own; the depth fields show the automatic range worked out from the section).
    QTest::addColumn<QString>("name");
    // Must differ from the value everyInputChanged() or the overlay ticks give the input, unless
    // it is NaN.
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("byNewProject"); // File > New in place of "Reset to defaults"
    // NaN is not equal even to itself, so the test recognises these rows with isnan() and never
    // compares the number.
    const double automatic = std::numeric_limits<double>::quiet_NaN();
    const std::pair<const char *, double> rows[] = {
        {"porePressureModeCombo", 0},
        {"ruSpin", 0},
        {"gammaW", 9.807},
        {"gleLambdaTol", 1e-5},
        {"khSpin", 0},
        {"kvSpin", 0},
        {"tensionCrackEnabledCheckBox", 0},
        {"minSlidingAreaSpin", 1},
        {"minDepthSpin", 0.1},
        {"endAngleNoteCheckBox", 1},
        {"crackWaterFraction", 0},
        {"crackWaterDepthLegacy", 0},
        {"sliceDiagramCheckBox", 0},
        {"contourCheckBox", 0},
        {"contourValuesCheckBox", 0},
        {"circleCenterX", -8.5},
        {"circleCenterY", 21.5},
        {"circleRadius", 23.612},
        {"sliceCountSpin", 30},
        {"searchMethodCombo", 0},
        {"thoroughCheckBox", 0},
        {"gridXIncSpin", 10},
        {"gridYIncSpin", 10},
        {"gridRadiiSpin", 10},
        {"slipAxisXSpin", 15},
        {"slipAxisYSpin", 30},
        {"optimizeCheckBox", 0},
        {"contourAutoScaleCheckBox", 1},
        {"contourMinSpin", 1},
        {"contourMaxSpin", 2.5},
        {"contourIntervalSpin", 0.1},
        {"optimizeSegmentsSpin", 8},
        {"gridAutoCheckBox", 1},
        {"gridXcMinSpin", -20},
        {"gridXcMaxSpin", 10},
        {"gridYcMinSpin", 15},
        {"gridYcMaxSpin", 45},
        {"gridPolygonCheckBox", 0},
        {"directionCombo", 0},
        {"computationTableCombo", 0},
        {"slipLimitsCheckBox", 0},
        {"depthAutoCheckBox", 1},
        {"axisAutoCheckBox", 0},
        {"depthMinSpin", automatic},
        {"depthMaxSpin", automatic},
    };
    // Each input is tested twice, once for each way back to the defaults; the suffix keeps the two
    // row names apart.
    for (const bool byNew : {false, true}) {
        for (const auto &[name, expected] : rows) {
            QTest::addRow("%s%s", name, byNew ? " (new project)" : "")
                << QString::fromLatin1(name) << expected << byNew;
        }
    }
}

void TestDefaults::resetPutsEveryPageInputBack() {
    QFETCH(QString, name);
    QFETCH(double, expected);
    QFETCH(bool, byNewProject);
    // The whole state is replaced through edit(), which leaves the pages to be refreshed by the
    // notification on the next line.
    window_->document()->edit() = everyInputChanged();
    window_->document()->notifyChanged(tarvelo::ProjectDocument::ViewPrefs | tarvelo::ProjectDocument::Water |
                                       tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::AnalysisSettings);
    // The result overlays are no records: the user ticks them.
    for (const char *overlay : {"sliceDiagramCheckBox", "contourCheckBox", "contourValuesCheckBox"})
        window_->findChild<QCheckBox *>(QString::fromLatin1(overlay))->setChecked(true);
    QWidget *input = window_->findChild<QWidget *>(name);
    QVERIFY(input);
    // Read after the changes and before the reset, so that the check below can show the input had
    // really moved.
    const double changed = inputValue(input);
    // Counted after the changes above, so that only steps made by the reset itself would show.
    const int steps = window_->undoStack()->count();

    if (byNewProject)
        chooseNewProject(*window_);
    else
        window_->resetToDefaults();
    // What a new window shows, and the default itself where the input has one.
    const MainWindow fresh;
    // The second window has had nothing changed in it, so it gives the expected value even for the
    // depth fields, which have no fixed default.
    QCOMPARE(inputValue(input), inputValue(fresh.findChild<QWidget *>(name)));
    if (!std::isnan(expected)) {
        // qFuzzyCompare() works relative to the size of the numbers and is of no use at zero,
        // hence the 1 added to both sides: a change from 0 to 0.3 is tested as 1.3 against 1.
        // Without this check, an input that was never changed would pass as reset.
        QVERIFY2(!qFuzzyCompare(changed + 1.0, expected + 1.0), "the changed project shows another value");
        QCOMPARE(inputValue(input), expected);
    }
    if (byNewProject) {
        // File > New leaves a single step named after itself, and the document counts as
        // unmodified in spite of that step.
        QCOMPARE(window_->undoStack()->count(), 1);
        QCOMPARE(window_->undoStack()->text(0), QStringLiteral("New project"));
        QVERIFY(!window_->document()->isModified());
    } else {
        // "Reset to defaults" must add no step to the undo stack.
        QCOMPARE(window_->undoStack()->count(), steps);
    }
    // Comparing the whole project as text also catches a record that came back wrong without
    // showing in the input under test.
    QCOMPARE(tarvelo::projectToJsonString(window_->document()->state()),
             tarvelo::projectToJsonString(tarvelo::newProjectState()));
}

void TestDefaults::resetFollowsTheFieldsThatHangOnTheChoices() {
    // Sets these choices the other way round: entry and exit search, grid polygon and slip limits
    // on, and the automatic grid, depth and contour scale off. The checks after the reset
    // therefore test a change and not the starting state.
    window_->document()->edit() = everyInputChanged();
    window_->document()->notifyChanged(tarvelo::ProjectDocument::ViewPrefs | tarvelo::ProjectDocument::Water |
                                       tarvelo::ProjectDocument::AnalysisSettings);
    window_->resetToDefaults();
    // isVisibleTo() tells whether the widget would show if the window did, so the window need not
    // be on screen. A name that is not found gives false and fails the check.
    const auto hidden = [this](const char *name) {
        QWidget *widget = window_->findChild<QWidget *>(QString::fromLatin1(name));
        return widget && !widget->isVisibleTo(window_.get());
    };
    // A widget also counts as disabled when the container around it is, and here too a missing
    // name gives false.
    const auto disabled = [this](const char *name) {
        QWidget *widget = window_->findChild<QWidget *>(QString::fromLatin1(name));
        return widget && !widget->isEnabled();
    };
    QVERIFY(hidden("gridBoxFields"));
    QVERIFY(hidden("gridPolygonContainer"));
    QVERIFY(hidden("slipLimitFields"));
    QVERIFY(hidden("entryExitContainer"));
    QVERIFY(disabled("depthFields"));
    for (const char *name : {"contourMinSpin", "contourMaxSpin", "contourIntervalSpin"})
        QVERIFY2(disabled(name), name);
    // inputValue() knows nothing of this control, so its index is read directly; the changed
    // project had the direction reversed.
    QCOMPARE(window_->findChild<tarvelo::SegmentedControl *>(QStringLiteral("directionSegments"))->currentIndex(), 0);
}

void TestDefaults::resetWritesTheBlockGridAsText() {
    // The left grid is the first column, the right grid the second.
    tarvelo::SearchPage *search = window_->parts().searchPage;
    QAbstractItemModel *grids = field<QTableView>(search, "blockGridView")->model();
    // Row 0 of the left column is blockLeft.ul_x, as the check below shows; row 9 of the right
    // column is blockRight.angle2, moved here from 45 to 60.
    grids->setData(grids->index(0, 0), QStringLiteral("7"));
    grids->setData(grids->index(9, 1), QStringLiteral("60"));
    window_->findChild<QDoubleSpinBox *>(QStringLiteral("slipAxisXSpin"))->setValue(2.0);
    // Shows that a cell's text reaches the record as a number, so the reset has an edited record
    // to put back.
    QCOMPARE(window_->document()->state().analysis.search.blockLeft.ul_x, 7.0);
    // The master grid's centre counts, as a file may set them.
    window_->document()->edit().analysis.search.masterNx = 7;
    window_->document()->edit().analysis.search.masterNy = 5;
    // Counted after the edits above, so whatever steps they made are not charged to the reset.
    const int steps = window_->undoStack()->count();
    window_->resetToDefaults();
    QCOMPARE(window_->document()->state().analysis.search.masterNx, 6);
    QCOMPARE(window_->document()->state().analysis.search.masterNy, 6);
    // One entry for each of the 11 rows, from top to bottom. The cells are compared as text, so
    // "5" must come back just so and not as "5.0".
    const QStringList left = {"5", "15", "10", "15", "10", "10", "2", "2", "115", "135", "2"};
    const QStringList right = {"20", "10", "25", "10", "25", "5", "2", "2", "0", "45", "2"};
    for (int r = 0; r < 11; ++r) {
        QCOMPARE(grids->index(r, 0).data().toString(), left[r]);
        QCOMPARE(grids->index(r, 1).data().toString(), right[r]);
    }
    // Written as the defaults, not as edits of the grid.
    QCOMPARE(window_->undoStack()->count(), steps);
    // The records are checked as numbers too, because the cells could show the defaults while the
    // document still held the edits.
    QCOMPARE(window_->document()->state().analysis.search.blockLeft.ul_x, 5.0);
    QCOMPARE(window_->document()->state().analysis.search.blockRight.angle2, 45.0);
    QCOMPARE(window_->findChild<QDoubleSpinBox *>(QStringLiteral("slipAxisXSpin"))->value(), 15.0);
}

void TestDefaults::resetUndoesDisplayChanges() {
    auto *showPage = window_->findChild<ShowPage *>();
    auto *labelMode = window_->findChild<QComboBox *>(QStringLiteral("regionLabelMode"));
    auto *fontSize = window_->findChild<QSpinBox *>(QStringLiteral("axisFontSize"));
    auto *xAuto = window_->findChild<QCheckBox *>(QStringLiteral("axisXAuto"));
    // Clears every view group, so that each of the bits expected after the reset has to be set
    // again.
    showPage->applyViewGroups(0);
    labelMode->setCurrentIndex(2);
    fontSize->setValue(12);
    // Automatic range off, so the interval set next is one of the user's own when it is applied.
    xAuto->setChecked(false);
    // A very fine step: a range of 20 would take 20000 of them. After the reset the axis problem
    // label must be hidden.
    window_->findChild<QDoubleSpinBox *>(QStringLiteral("axisXInterval"))->setValue(0.001);
    // Carries the range to the canvas at once, so the reset has to restore the canvas as well as
    // the fields.
    showPage->axes()->applyAxisRangeToCanvas();
    // Set without a notification; only the record is checked afterwards, and it must be empty
    // again.
    window_->document()->edit().axisOriginX = 4.0;
    auto *snapField = window_->findChild<QLineEdit *>(QStringLiteral("snapSize"));
    snapField->setText(QStringLiteral("5"));
    // setText() does not send this signal, so it is sent by hand, as happens when the user leaves
    // the field.
    Q_EMIT snapField->editingFinished();
    // The canvas is set directly, past the toggle, so the reset has to write to it even where the
    // toggle already shows the default.
    window_->canvas()->setSnapEnabled(false, 5);

    window_->resetToDefaults();
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, 0x1ffffu);
    QVERIFY(window_->findChild<QCheckBox *>(QStringLiteral("showAxisFrame"))->isChecked());
    QVERIFY(window_->findChild<QCheckBox *>(QStringLiteral("showRegionLabels"))->isChecked());
    QVERIFY(labelMode->isEnabled());
    QCOMPARE(labelMode->currentIndex(), 0);
    QCOMPARE(fontSize->value(), 8);
    QVERIFY(xAuto->isChecked());
    // With the automatic range ticked again, the field for the user's own minimum must be greyed.
    QVERIFY(!window_->findChild<QDoubleSpinBox *>(QStringLiteral("axisXMin"))->isEnabled());
    QVERIFY(window_->findChild<QLabel *>(QStringLiteral("axisXProblem"))->isHidden());
    QVERIFY(window_->canvas()->axesShown().xAuto);
    QVERIFY(!window_->document()->state().axisOriginX);
    // The field held "5" without a unit; the reset writes the default in full, unit included.
    QCOMPARE(snapField->text(), QStringLiteral("1 m"));
    QCOMPARE(window_->canvas()->draftingAids().snapSpacing, 1.0);
    QVERIFY(window_->canvas()->draftingAids().gridSnap);
    QVERIFY(window_->findChild<QAbstractButton *>(QStringLiteral("snapToggle"))->isChecked());
}

void TestDefaults::newProjectShowsWhatANewWindowShows() {
    // Every input of the window, on every page and in every dialog it keeps, set away from what it
    // shows now, quietly: whatever New does not bring back stays off. The axis ranges are filled
    // from the canvas once it has drawn, in both windows.
    QCoreApplication::processEvents();
    // Recorded before anything is changed. Each entry keeps the widget with the text or number it
    // showed, which is the expected result at the end.
    const std::vector<tarvelo::WindowField> fresh = tarvelo::recordWindowFields(window_.get());
    // Guards the loops below: if the recording found few fields, they would pass while proving
    // little.
    QVERIFY(fresh.size() > 100);
    for (const tarvelo::WindowField &field : fresh) {
        QWidget *widget = field.widget.data();
        // With its signals blocked the widget changes alone, and neither the document nor other
        // widgets follow. New has to write the default into it even when the record behind it
        // never moved.
        const QSignalBlocker blocker(widget);
        // Each kind moves to a value it does not show now. Spin boxes go to their maximum, or to
        // the minimum if they are already there. A combo goes to the next entry and wraps round:
        // with three entries, index 2 goes to (2 + 1) % 3 = 0. A combo with fewer than two entries
        // has nothing else to show, and the test of the count also keeps an empty one from
        // dividing by zero.
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
            spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->maximum());
        else if (auto *integer = qobject_cast<QSpinBox *>(widget))
            integer->setValue(integer->value() == integer->maximum() ? integer->minimum() : integer->maximum());
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            check->setChecked(!check->isChecked());
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            combo->setCurrentIndex(combo->count() > 1 ? (combo->currentIndex() + 1) % combo->count() : 0);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(edit->text() + QStringLiteral("7"));
    }
    // The records are moved as well, so both sources of a wrong value are there when New runs:
    // stale widgets and a changed state.
    window_->document()->edit() = everyInputChanged();
    window_->document()->notifyChanged(tarvelo::ProjectDocument::ViewPrefs | tarvelo::ProjectDocument::Water |
                                       tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::AnalysisSettings);

    chooseNewProject(*window_);
    // Lets the canvas draw and fill the axis ranges again, as was done before the recording;
    // without it those fields could differ for timing alone.
    QCoreApplication::processEvents();
    // Filled from what they show each time they are shown: the selected material or region, the
    // drawing's offsets.
    const QStringList refilledWhenShown = {"materialName", "materialUnitWeight", "materialCohesion",
                                           "materialPhi",  "materialPoreWater",  "regionId",
                                           "regionPoints", "drawBarDxfDx",       "drawBarDxfDy"};
    // Differences are gathered rather than failed one by one, so a single run names every field
    // that New leaves off.
    QStringList differ;
    for (const tarvelo::WindowField &before : fresh) {
        QWidget *widget = before.widget.data();
        // New must keep the window's widgets: one that was deleted and built again would leave its
        // recorded pointer null.
        QVERIFY(widget);
        if (refilledWhenShown.contains(widget->objectName()))
            continue;
        const auto shown = [widget] {
            if (auto *edit = qobject_cast<QLineEdit *>(widget))
                return edit->text();
            // Seventeen significant digits are enough to tell any two doubles apart, so equal
            // texts mean equal values.
            return QString::number(inputValue(widget), 'g', 17);
        };
        // Built the same way as the shown text: a line edit's recorded text, or the recorded
        // number with the same seventeen digits.
        const QString expected =
            qobject_cast<QLineEdit *>(widget) ? before.text : QString::number(before.number, 'g', 17);
        if (shown() != expected)
            differ << QStringLiteral("%1 (%2): %3, not %4")
                          .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()), shown(),
                               expected);
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestDefaults)
#include "moc_WindowTestCase.cpp"
#include "tst_defaults.moc"
