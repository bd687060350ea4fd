// The Water page in the window: where it stands, the Draw menu's water-table and crack-line
// commands, the keys that end a drawing, and the reset of a new project.
#include "WindowTestCase.h"

#include "app/HelpTopics.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"
#include "inputs/WaterPage.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>

// Drives the Water page inside the real window and checks what reaches the document, the canvas
// scene, the undo stack and the status line. Some tests act through menu actions, buttons, keys
// and canvas signals. Others write the state through document()->edit() and then call
// notifyChanged with the parts they touched, which must come before the window is examined or run.
// The crack angle and pore water tests share the section that drawSlope builds.
class TestWaterWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void pageStandsOnTheWaterStep();
    void drawMenuStartsTheTools();
    void enterFinishesAndCanvasClicksReachTheTool();
    void resetEmptiesTheWaterInputs();
    void suggestedCrackAngleFromTheEntrySoil();
    void dryRunHasNoPoreWaterWarning_data();
    void dryRunHasNoPoreWaterWarning();
};

namespace {

// A homogeneous slope falling to the right (ground at y 15 up to x 15, at y 5 from x 30) with the
// specified circle through it.
void drawSlope(tarvelo::ProjectState &state, double phi) {
    // Each entry is an id, x and y, counter-clockwise from the bottom left corner. The region
    // below names its corners by these ids, so the two lists must agree.
    state.points = {{1, 0.0, 0.0}, {2, 50.0, 0.0}, {3, 50.0, 5.0}, {4, 30.0, 5.0}, {5, 15.0, 15.0}, {6, 0.0, 15.0}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 18.0;
    soil.c = 10.0;
    soil.phi_deg = phi;
    state.regions = {soil};
    // One entry for the one region. No material has the id -1, and the pore water test puts 1 here
    // to tie the region to its clay.
    state.regionMaterialIds = {-1};
    state.analysis.sliceCount = 30;
    state.analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    // With centre (25, 25) and radius 21.2 the circle meets the crest, y 15, at about x 6.3 and
    // the lower ground, y 5, at about x 32.0. Its lowest point is y 3.8, above the base at 0.
    state.analysis.trialCircle = {true, 25.0, 25.0, 21.2};
}

// Names the parts the section tests write through edit(). A test that writes to another part has
// to add it here.
const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::AnalysisSettings;

} // namespace

void TestWaterWindow::pageStandsOnTheWaterStep() {
    tarvelo::WaterPage *page = window_->parts().waterPage;
    QVERIFY(page);
    QVBoxLayout *layout = window_->pageLayout(MainWindow::Water);
    // Index 0 is the top of the step's layout; a page missing from it would give -1.
    QCOMPARE(layout->indexOf(page), 0);
    // The step's "?" opens the water table's topic, and the crack's two follow it.
    const HelpTopics *help = window_->parts().help;
    QVERIFY(help->hasTopic(QStringLiteral("water-table")));
    QVERIFY(help->hasTopic(QStringLiteral("tension-crack")));
    QVERIFY(help->hasTopic(QStringLiteral("crack-angle")));
    // value(0) gives null on an empty list, where at(0) would assert, so the next check can report
    // a missing link.
    const auto *link = page->findChildren<QLabel *>(QStringLiteral("helpLink")).value(0);
    QVERIFY(link);
    QCOMPARE(link->toolTip(), QStringLiteral("Help: The water table"));
}

void TestWaterWindow::drawMenuStartsTheTools() {
    QAction *water = drawMenuAction(QStringLiteral("&Water table"));
    QAction *crack = drawMenuAction(QStringLiteral("Tension &crack line"));
    QVERIFY(water && crack);
    tarvelo::SectionEditor *editor = window_->parts().sectionEditor;
    water->trigger();
    QVERIFY(editor->drawingWaterTable());
    // The Page value doubles as the index in the stacked widget, so their order must match.
    QCOMPARE(window_->parts().stepPages->currentIndex(), int(MainWindow::Water));
    // Starting the crack line while the water table is still being drawn must end the first tool;
    // only one draws at a time.
    crack->trigger();
    QVERIFY(!editor->drawingWaterTable());
    QVERIFY(editor->drawingCrackLine());
    // isHidden() asks about the button itself, while isVisible() would also be false whenever a
    // parent is not shown.
    QVERIFY(!window_->parts().waterPage->findChild<QPushButton *>(QStringLiteral("finishCrackButton"))->isHidden());
}

void TestWaterWindow::enterFinishesAndCanvasClicksReachTheTool() {
    tarvelo::SectionEditor *editor = window_->parts().sectionEditor;
    editor->onDrawWaterTableClicked();
    // The signal stands in for a mouse click and carries section coordinates, so the test does not
    // depend on the canvas scale.
    Q_EMIT window_->canvas()->pointClicked(0, 10);
    Q_EMIT window_->canvas()->pointClicked(20, 8);
    // The key goes to the window and not to the canvas or the editor, so the window has to pass it
    // on to the tool.
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QVERIFY(!editor->drawingWaterTable());
    const tarvelo::WaterInputs &water = window_->document()->state().water;
    QCOMPARE(water.waterTablePoints.size(), std::size_t(2));
    // Finishing the line also moves the mode from index 0 to 1. Both belong to one step, so the
    // single undo below must take back the points and the mode.
    QCOMPARE(window_->parts().waterPage->porePressureModeCombo()->currentIndex(), 1);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Draw Water Table"));
    QVERIFY(window_->canvas()->scene().waterTable);
    window_->undoStack()->undo();
    QVERIFY(window_->document()->state().water.waterTablePoints.empty());
    QVERIFY(!window_->canvas()->scene().waterTable);
    QCOMPARE(window_->parts().waterPage->porePressureModeCombo()->currentIndex(), 0);
}

void TestWaterWindow::resetEmptiesTheWaterInputs() {
    // Each value set here differs from the one expected after the reset, so a field the reset
    // forgot would show.
    tarvelo::ProjectState &project = window_->document()->edit();
    project.water.mode = tarvelo::PorePressureMode::WaterTable;
    project.water.waterTablePoints = {{0, 5}, {10, 4}};
    project.settings.gammaW = 10.5;
    project.tensionCrack.enabled = true;
    project.tensionCrack.line = {{1, 6}, {9, 6}};
    window_->document()->notifyChanged(tarvelo::ProjectDocument::Water);
    QVERIFY(window_->canvas()->scene().waterTable);
    // Leaves a drawing under way, so that the reset has to end it too.
    window_->parts().sectionEditor->onDrawTensionCrackClicked();
    // Taken after the set-up, so the last check compares only what the reset itself does to the
    // stack.
    const int steps = window_->undoStack()->count();

    window_->resetToDefaults();
    const tarvelo::ProjectState &reset = window_->document()->state();
    QVERIFY(reset.water.waterTablePoints.empty());
    QCOMPARE(reset.water.mode, tarvelo::PorePressureMode::Dry);
    QCOMPARE(reset.settings.gammaW, 9.807);
    QVERIFY(!reset.tensionCrack.enabled && reset.tensionCrack.line.empty());
    QVERIFY(!window_->parts().sectionEditor->drawingCrackLine());
    QVERIFY(!window_->canvas()->scene().waterTable);
    QVERIFY(window_->canvas()->scene().tensionCrackLine.empty());
    QVERIFY(!window_->parts()
                 .waterPage->findChild<QCheckBox *>(QStringLiteral("tensionCrackEnabledCheckBox"))
                 ->isChecked());
    QCOMPARE(window_->undoStack()->count(), steps);
}

void TestWaterWindow::suggestedCrackAngleFromTheEntrySoil() {
    drawSlope(window_->document()->edit(), 30.0);
    window_->document()->notifyChanged(kEveryPart);
    auto *angle = window_->parts().waterPage->findChild<QDoubleSpinBox *>(QStringLiteral("crackAngleSpin"));
    // Starts away from the expected result, 45 + 30 / 2 = 60, so only the button can bring the
    // field there.
    angle->setValue(50.0);

    QTest::mouseClick(window_->parts().waterPage->findChild<QPushButton *>(QStringLiteral("crackAngleSuggestButton")),
                      Qt::LeftButton);

    QCOMPARE(angle->value(), 60.0);
    QCOMPARE(window_->document()->state().tensionCrack.angleDeg, 60.0);
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Tension crack angle set to 60.0 deg = 45 + phi'/2 for the soil the surface enters "
                            "(phi' = 30.0 deg). This is the manual's guide value, not a requirement."));
}

void TestWaterWindow::dryRunHasNoPoreWaterWarning_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("warned");
    QTest::newRow("dry") << int(tarvelo::PorePressureMode::Dry) << false;
    QTest::newRow("ru") << int(tarvelo::PorePressureMode::Ru) << true;
}

// A material that carries no pore pressure changes nothing on a dry section, so F5 must not warn of it.
void TestWaterWindow::dryRunHasNoPoreWaterWarning() {
    QFETCH(int, mode);
    QFETCH(bool, warned);
    tarvelo::ProjectState &state = window_->document()->edit();
    drawSlope(state, 30.0);
    tarvelo::Material clay;
    clay.id = 1;
    clay.name = QStringLiteral("Clay");
    clay.unitWeight = 18.0;
    clay.c = 10.0;
    clay.phi = 30.0;
    clay.poreWater = false;
    state.materials = {clay};
    state.regionMaterialIds = {1};
    // The region has a flag of its own beside the material's. The state is written directly here,
    // so both are set.
    state.regions[0].pore_pressure_acts = false;
    state.water.mode = static_cast<tarvelo::PorePressureMode>(mode);
    // Set in both rows, so the mode alone decides whether the warning is due.
    state.water.ru = 0.2;
    // A drawn surface: its run states the materials without pore water on the status line.
    state.analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
    // Runs from the crest at x 8 to the lower ground at x 38, with its inner points below the
    // ground line and above the base.
    state.analysis.slipSurface.points = {{8.0, 15.0}, {18.0, 5.0}, {28.0, 3.0}, {38.0, 5.0}};
    window_->document()->notifyChanged(kEveryPart);

    run();

    const QString text = window_->statusLine()->text();
    // Shows that the run got as far as its report; otherwise the dry row would pass on an empty
    // status line. The 30 slices come from drawSlope.
    QVERIFY2(text.contains(QStringLiteral("Polyline slip surface, 30 slices")), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("Pore water does NOT act on: Clay.")), warned);
}

QTEST_MAIN(TestWaterWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_waterwindow.moc"
