// The Water page in the window: where it stands, the Draw menu's water-table and crack-line
// commands, the keys that end a drawing, and the reset of a new project.
#include "WindowTestCase.h"

#include "app/HelpTopics.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/SectionEditor.h"
#include "inputs/WaterPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

QAction *drawAction(QMainWindow *window, const QString &text) {
    for (QAction *menu : window->menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

class TestWaterWindow : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void pageStandsOnTheWaterStep();
    void drawMenuStartsTheTools();
    void enterFinishesAndCanvasClicksReachTheTool();
    void resetEmptiesTheWaterInputs();
};

void TestWaterWindow::pageStandsOnTheWaterStep() {
    tarvelo::WaterPage *page = window_->waterPage();
    QVERIFY(page);
    QVBoxLayout *layout = window_->pageLayout(MainWindow::Water);
    QCOMPARE(layout->indexOf(page), 0);
    // The step's "?" opens the water table's topic, and the crack's two follow it.
    const HelpTopics *help = window_->help();
    QVERIFY(help->hasTopic(QStringLiteral("water-table")));
    QVERIFY(help->hasTopic(QStringLiteral("tension-crack")));
    QVERIFY(help->hasTopic(QStringLiteral("crack-angle")));
    const auto *link = page->findChildren<QLabel *>(QStringLiteral("helpLink")).value(0);
    QVERIFY(link);
    QCOMPARE(link->toolTip(), QStringLiteral("Help: The water table"));
}

void TestWaterWindow::drawMenuStartsTheTools() {
    QAction *water = drawAction(window_.get(), QStringLiteral("&Water table"));
    QAction *crack = drawAction(window_.get(), QStringLiteral("Tension &crack line"));
    QVERIFY(water && crack);
    tarvelo::SectionEditor *editor = window_->sectionEditor();
    water->trigger();
    QVERIFY(editor->drawingWaterTable());
    QCOMPARE(window_->stepPages()->currentIndex(), int(MainWindow::Water));
    crack->trigger();
    QVERIFY(!editor->drawingWaterTable());
    QVERIFY(editor->drawingCrackLine());
    QVERIFY(!window_->waterPage()->findChild<QPushButton *>(QStringLiteral("finishCrackButton"))->isHidden());
}

void TestWaterWindow::enterFinishesAndCanvasClicksReachTheTool() {
    tarvelo::SectionEditor *editor = window_->sectionEditor();
    editor->onDrawWaterTableClicked();
    Q_EMIT window_->canvas()->pointClicked(0, 10);
    Q_EMIT window_->canvas()->pointClicked(20, 8);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QVERIFY(!editor->drawingWaterTable());
    const tarvelo::WaterInputs &water = window_->document()->state().water;
    QCOMPARE(water.waterTablePoints.size(), std::size_t(2));
    QCOMPARE(window_->waterPage()->porePressureModeCombo()->currentIndex(), 1);
    QCOMPARE(window_->undoStack()->undoText(), QStringLiteral("Draw Water Table"));
    QVERIFY(window_->canvas()->waterTable);
    window_->undoStack()->undo();
    QVERIFY(window_->document()->state().water.waterTablePoints.empty());
    QVERIFY(!window_->canvas()->waterTable);
    QCOMPARE(window_->waterPage()->porePressureModeCombo()->currentIndex(), 0);
}

void TestWaterWindow::resetEmptiesTheWaterInputs() {
    tarvelo::ProjectState &project = window_->document()->edit();
    project.water.mode = tarvelo::PorePressureMode::WaterTable;
    project.water.waterTablePoints = {{0, 5}, {10, 4}};
    project.settings.gammaW = 10.5;
    project.tensionCrack.enabled = true;
    project.tensionCrack.line = {{1, 6}, {9, 6}};
    window_->document()->notifyChanged(tarvelo::ProjectDocument::Water);
    QVERIFY(window_->canvas()->waterTable);
    window_->sectionEditor()->onDrawTensionCrackClicked();
    const int steps = window_->undoStack()->count();

    window_->resetToDefaults();
    const tarvelo::ProjectState &reset = window_->document()->state();
    QVERIFY(reset.water.waterTablePoints.empty());
    QCOMPARE(reset.water.mode, tarvelo::PorePressureMode::Dry);
    QCOMPARE(reset.settings.gammaW, 9.807);
    QVERIFY(!reset.tensionCrack.enabled && reset.tensionCrack.line.empty());
    QVERIFY(!window_->sectionEditor()->drawingCrackLine());
    QVERIFY(!window_->canvas()->waterTable);
    QVERIFY(window_->canvas()->tensionCrackLine.empty());
    QVERIFY(!window_->waterPage()->findChild<QCheckBox *>(QStringLiteral("tensionCrackEnabledCheckBox"))->isChecked());
    QCOMPARE(window_->undoStack()->count(), steps);
}

QTEST_MAIN(TestWaterWindow)
#include "moc_WindowTestCase.cpp"
#include "tst_waterwindow.moc"
