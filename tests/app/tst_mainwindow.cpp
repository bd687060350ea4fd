/*
 * Runs the main window as a whole and checks what the user would see: start-up from stored
 * settings, folding and widths of the side panels, the step rail, keyboard handling, labels on the
 * section, and the overlays on the canvas. The tests share one private settings store, emptied
 * before each of them, and anything a window should restore has to be stored before that window is
 * built. Widgets are mostly found by object name, driven by real mouse and key events or by
 * emitting canvas signals, and the result is read back from the window, canvas or document. Tests
 * that depend on geometry or focus show the window and wait for it to be exposed first, and queued
 * layout work is waited for with the QTRY macros.
 */
#include "../widgets/TestSettings.h"

#include "app/HelpTopics.h"
#include "app/MainWindow.h"
#include "app/RailLabels.h"
#include "canvas/SlopeCanvas.h"
#include "inputs/CoordinateTables.h"
#include "inputs/GeometryPage.h"
#include "inputs/SectionEditor.h"
#include "results/CasesPanel.h"
#include "widgets/CasesChip.h"
#include "widgets/HelpWindow.h"
#include "widgets/Preferences.h"
#include "widgets/PreferencesDialog.h"
#include "widgets/SelectedOnEntryEdit.h"
#include "widgets/StatusLine.h"
#include "widgets/StepPanel.h"
#include "widgets/StretchList.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Puts the values under the "window" group, so panel_width is stored as window/panel_width, the
// path that storedWindowSetting reads.
void storeWindowSettings(const QVariantMap &values) {
    QSettings settings = tarvelo::preferencesStore();
    settings.beginGroup(QStringLiteral("window"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endGroup();
    // Writes the values out before the caller builds the window that is to read them.
    settings.sync();
}

// Returns an invalid QVariant for a key that was not stored, and its toInt() or toBool() gives 0
// or false. A check for one of those values alone therefore doesn't prove that the key was
// written.
QVariant storedWindowSetting(const QString &key) {
    QSettings settings = tarvelo::preferencesStore();
    return settings.value(QStringLiteral("window/") + key);
}

// A click on a rail item as the user makes it: press (the event filter notes the open step
// first), release, click.
void clickRailRow(MainWindow &window, int row) {
    // The rectangle is in viewport coordinates, so the click below goes to the viewport and not to
    // the list itself. The window has to be shown first for the rows to be laid out.
    const QRect rect = window.findChild<QListWidget *>(QStringLiteral("stepRail"))
                           ->visualItemRect(window.findChild<QListWidget *>(QStringLiteral("stepRail"))->item(row));
    QTest::mouseClick(window.findChild<QListWidget *>(QStringLiteral("stepRail"))->viewport(), Qt::LeftButton,
                      Qt::NoModifier, rect.center());
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void newWindowOnEmptySettings();
    void restoredSettings_data();
    void restoredSettings();
    void settingsWrittenOnClose();
    void panelWidthAndFolding();
    void railClicksFoldAndUnfold();
    void showButtonFoldsAndUnfolds();
    void railLabelLines_data();
    void railLabelLines();
    void railFitsItsItems();
    void stepPanelHeaderFollowsThePage();
    void panelIsAsTallAsThePageOnShow();
    void soilPalette_data();
    void soilPalette();
    void displayPreferencesReachTheCanvas();
    void dxfLineNudgedByArrows();
    void copyAndPasteReachCoordinateTable();
    void draftingAidKeysActEverywhere();
    void labelOffsets();
    void regionLabelMenuOnTheSection();
    void outsideTextIsEscaped();
    void casesPanelInTheFrame();
    void overlaysKeepClear();
    void helpButtonOpensFirstTopicWithoutLink();

private:
    // Created once in initTestCase and kept until the test object goes, so the private store
    // outlives the windows built in the tests.
    std::unique_ptr<PrivateSettings> settings_;
};

// Qt Test calls this once before the first test. If the store can't be set up, the check fails
// here and none of the tests run.
void TestMainWindow::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

// Runs before each test function and each data row, so the width, page or folding saved by one
// window can't become the starting state of the next.
void TestMainWindow::init() {
    PrivateSettings::clear();
}

void TestMainWindow::newWindowOnEmptySettings() {
    MainWindow window;
    QVERIFY(!window.isVisible());
    tarvelo::CasesPanel *cases = window.parts().casesPanel;
    // The defaults 272 and 330 are also the values that restoredSettings expects when a stored
    // width is too small or can't be read.
    QCOMPARE(cases->casesCardWidth(), 272);
    QCOMPARE(window.panelWidth(), 330);
    QVERIFY(!window.panelCollapsed());
    QVERIFY(!cases->casesFolded());
    QVERIFY(cases->casesToggleAction()->isChecked());
    QCOMPARE(window.findChild<QListWidget *>(QStringLiteral("stepRail"))->currentRow(), int(MainWindow::Geometry));
    QCOMPARE(window.parts().stepPages->currentIndex(), 0);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("stepPanelTitle"))->text(), QStringLiteral("1 Geometry"));
    // 1400 x 900, or what of it the screen has room for.
    QCOMPARE(
        window.size(),
        QSize(1400, 900).boundedTo(window.screen()->availableGeometry().size()).expandedTo(window.minimumSizeHint()));

    QCOMPARE(window.canvas()->viewChoices().defaultWorkArea.xMin, 0.0);
    QCOMPARE(window.canvas()->viewChoices().defaultWorkArea.xMax, 70.0);
    QCOMPARE(window.canvas()->viewChoices().defaultWorkArea.yMin, 0.0);
    QCOMPARE(window.canvas()->viewChoices().defaultWorkArea.yMax, 50.0);
    QVERIFY(window.canvas()->draftingAids().gridSnap);
    QCOMPARE(window.canvas()->draftingAids().snapSpacing, 1.0);

    QCOMPARE(window.document()->cases().size(), std::size_t(1));
    QCOMPARE(window.document()->cases().front().name, QStringLiteral("Case 1"));
    QVERIFY(window.document()->cases().front().checked);
    QCOMPARE(cases->caseList()->count(), 1);
    // One string holds both columns of the row: the name, a tab, then the state of the run.
    QCOMPARE(cases->caseList()->item(0)->text(), QStringLiteral("Case 1\tnot run"));
    QCOMPARE(cases->caseList()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(window.document()->openCaseIndex(), 0);

    // Setting up the first case must not count as an edit: there is nothing to undo and nothing to
    // save.
    QCOMPARE(window.undoStack()->count(), 0);
    QVERIFY(!window.document()->isModified());
    QVERIFY(!window.isWindowModified());

    // Hidden at start; everything else shows with its parent.
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("resultsDetails"))->isHidden());
    // isVisible() would be false for every child here, because the window was never shown.
    // isHidden() picks out the ones that were hidden explicitly.
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("drawBar"))->isHidden());
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("statusFullLog"))->isHidden());
    QVERIFY(cases->chip()->isHidden());
    QVERIFY(!window.findChild<QToolButton *>(QStringLiteral("zoomAuto"))->isChecked());
    QCOMPARE(window.findChild<QTabWidget *>(QStringLiteral("viewTabs"))->count(), 4);
    QCOMPARE(window.findChild<QTabWidget *>(QStringLiteral("viewTabs"))->widget(0),
             static_cast<QWidget *>(window.canvas()));
}

// Each row gives the stored values and then the five results in column order: panel width, card
// width, rail row, panel folded, cases folded. What a row doesn't store must come out at its
// default.
void TestMainWindow::restoredSettings_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("cardWidth");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("casesFolded");
    // 1000 is cut to the upper limit of 600, and 100 in the next row is raised to the lower limit
    // of 330.
    QTest::newRow("panel too wide") << QVariantMap{{"panel_width", 1000}} << 600 << 272 << 0 << false << false;
    QTest::newRow("panel too narrow") << QVariantMap{{"panel_width", 100}} << 330 << 272 << 0 << false << false;
    // Text that isn't a number must give the default width, not the 0 that a plain conversion
    // yields.
    QTest::newRow("unreadable width") << QVariantMap{{"panel_width", "wide"}} << 330 << 272 << 0 << false << false;
    QTest::newRow("card too narrow") << QVariantMap{{"cases_card_width", 250}} << 330 << 272 << 0 << false << false;
    QTest::newRow("widths kept") << QVariantMap{{"panel_width", 450}, {"cases_card_width", 400}} << 450 << 400 << 0
                                 << false << false;
    QTest::newRow("page and fold") << QVariantMap{{"page", 3}, {"panel_collapsed", true}} << 330 << 272 << 3 << true
                                   << false;
    // -1 is what the window stores when it closes on the Show page, as settingsWrittenOnClose
    // checks. The next start then opens the first step.
    QTest::newRow("show page stored") << QVariantMap{{"page", -1}} << 330 << 272 << 0 << false << false;
    // The eight steps are pages 0 to 7, so 8 is the first value past the end.
    QTest::newRow("page out of range") << QVariantMap{{"page", 8}} << 330 << 272 << 0 << false << false;
    // The setting says shown while the window is asked about folded, so false here must become
    // true in the last column.
    QTest::newRow("cases hidden") << QVariantMap{{"cases_shown", false}} << 330 << 272 << 0 << false << true;
}

void TestMainWindow::restoredSettings() {
    QFETCH(QVariantMap, stored);
    QFETCH(int, panelWidth);
    QFETCH(int, cardWidth);
    QFETCH(int, row);
    QFETCH(bool, collapsed);
    QFETCH(bool, casesFolded);
    // The store is filled before the window is constructed, as the window is expected to come up
    // with these values.
    storeWindowSettings(stored);
    MainWindow window;
    QCOMPARE(window.panelWidth(), panelWidth);
    QCOMPARE(window.parts().casesPanel->casesCardWidth(), cardWidth);
    QCOMPARE(window.findChild<QListWidget *>(QStringLiteral("stepRail"))->currentRow(), row);
    // The rail and the stack are separate widgets, so the row and the page are both compared with
    // the same number.
    QCOMPARE(window.parts().stepPages->currentIndex(), row);
    QCOMPARE(window.panelCollapsed(), collapsed);
    QCOMPARE(window.parts().casesPanel->casesFolded(), casesFolded);
    QCOMPARE(window.parts().casesPanel->casesToggleAction()->isChecked(), !casesFolded);
}

void TestMainWindow::settingsWrittenOnClose() {
    {
        MainWindow window;
        window.setPanelWidth(480);
        window.parts().casesPanel->setCasesFolded(true);
        window.openShowPage();
        // close() returns true only when the window accepts it. The block then destroys the window
        // before the store is read.
        QVERIFY(window.close());
    }
    QCOMPARE(storedWindowSetting(QStringLiteral("panel_width")).toInt(), 480);
    // The Show page is not a step, so it is stored as -1 and not as a rail row.
    QCOMPARE(storedWindowSetting(QStringLiteral("page")).toInt(), -1);
    QCOMPARE(storedWindowSetting(QStringLiteral("cases_shown")).toBool(), false);
    QCOMPARE(storedWindowSetting(QStringLiteral("panel_collapsed")).toBool(), false);
    QVERIFY(!storedWindowSetting(QStringLiteral("geometry")).toByteArray().isEmpty());

    // The next start opens on the first step with the stored width and the cases folded.
    MainWindow next;
    QCOMPARE(next.findChild<QListWidget *>(QStringLiteral("stepRail"))->currentRow(), 0);
    QCOMPARE(next.panelWidth(), 480);
    QVERIFY(next.parts().casesPanel->casesFolded());
}

// The panel and the card float over the view area, and the view's layout margins keep the view
// clear of them. Each change of width or folding must therefore move two things together: the
// floating widget and the margin on its side.
void TestMainWindow::panelWidthAndFolding() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLayout *viewLayout = window.findChild<QWidget *>(QStringLiteral("viewArea"))->layout();

    // Set widths obey the same limits as stored ones: 100 becomes 330 and 5000 becomes 600.
    window.setPanelWidth(100);
    QCOMPARE(window.panelWidth(), 330);
    window.setPanelWidth(5000);
    QCOMPARE(window.panelWidth(), 600);
    window.setPanelWidth(400);
    // The widget is 12 pixels wider than the set width, 400 + 12 = 412, and stands 4 pixels from
    // the top, left and bottom, which takes 8 from the height.
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("stepPanel"))->geometry(),
             QRect(4, 4, 412, window.findChild<QWidget *>(QStringLiteral("viewArea"))->height() - 8));
    // 4 pixels before the panel, 412 for it and 4 after it make 420.
    QCOMPARE(viewLayout->contentsMargins().left(), 420);
    tarvelo::CasesPanel *cases = window.parts().casesPanel;
    // The card can't be narrower than its contents need, so the layout uses the larger of that
    // need and the chosen width. At 272 the right margin is 272 + 20 = 292, made up like the left
    // one: 12 for the card's surplus and 4 on each side.
    const int cardWidth = std::max(cases->card()->minimumSizeHint().width() - 12, cases->casesCardWidth());
    QCOMPARE(viewLayout->contentsMargins().right(), cardWidth + 20);
    // QRect::right() is the last pixel inside, so a gap of 4 is written as width - 5. In a view
    // area 1000 wide, the card ends at pixel 995 and 996 to 999 stay free.
    QCOMPARE(cases->card()->geometry().right(), window.findChild<QWidget *>(QStringLiteral("viewArea"))->width() - 5);

    // Folding gives the canvas the whole width on that side; unfolding restores the same width.
    window.setPanelCollapsed(true);
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("stepPanel"))->isHidden());
    QCOMPARE(viewLayout->contentsMargins().left(), 0);
    // The tooltip names what the next click will do, so it reads "Open" while the panel is folded.
    QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("collapsePanelButton"))->toolTip(),
             QStringLiteral("Open the panel"));
    window.setPanelCollapsed(false);
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("stepPanel"))->isVisible());
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("stepPanel"))->width(), 412);

    cases->setCasesFolded(true);
    QVERIFY(cases->card()->isHidden());
    QCOMPARE(viewLayout->contentsMargins().right(), 0);
    QVERIFY(cases->chip()->isVisible());
    QVERIFY(!cases->casesToggleAction()->isChecked());
    // The opposite direction: above, the folding changed the action, and here the action changes
    // the folding. Both must end in the same state without undoing each other.
    cases->casesToggleAction()->setChecked(true);
    QVERIFY(!cases->casesFolded());
    QVERIFY(cases->chip()->isHidden());
    QCOMPARE(cases->card()->geometry().right(), window.findChild<QWidget *>(QStringLiteral("viewArea"))->width() - 5);

    // A width dragged on the card's grip lays the card out again, its right edge kept.
    Q_EMIT cases->card()->widthDragged(400);
    QCOMPARE(cases->casesCardWidth(), 400);
    // The dragged width is kept as 400 even if the contents need more; only the layout falls back
    // to the larger value.
    QCOMPARE(viewLayout->contentsMargins().right(), std::max(cases->card()->minimumSizeHint().width() - 12, 400) + 20);
    QCOMPARE(cases->card()->geometry().right(), window.findChild<QWidget *>(QStringLiteral("viewArea"))->width() - 5);
}

// A click on the open step toggles the panel, and a click on another step switches to it. The list
// makes a row current as soon as it is pressed, so by the time of the click the clicked row always
// looks like the open one. Real mouse events are used here because setting the row in code would
// skip that order.
void TestMainWindow::railClicksFoldAndUnfold() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    clickRailRow(window, MainWindow::Geometry); // the open step
    QVERIFY(window.panelCollapsed());
    clickRailRow(window, MainWindow::Geometry);
    QVERIFY(!window.panelCollapsed());
    QCOMPARE(window.parts().stepPages->currentIndex(), 0);

    clickRailRow(window, MainWindow::Water); // another step just switches
    QVERIFY(!window.panelCollapsed());
    QCOMPARE(window.parts().stepPages->currentIndex(), int(MainWindow::Water));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("stepPanelTitle"))->text(), QStringLiteral("3 Water and crack"));

    window.setPanelCollapsed(true);
    clickRailRow(window, MainWindow::Results); // while folded: unfold on the clicked step
    QVERIFY(!window.panelCollapsed());
    QCOMPARE(window.parts().stepPages->currentIndex(), int(MainWindow::Results));

    window.setPanelCollapsed(true);
    // Going to a page from code unfolds the panel just as a click on the rail does.
    window.goToPage(MainWindow::Loads);
    QVERIFY(!window.panelCollapsed());
    QCOMPARE(window.parts().stepPages->currentIndex(), int(MainWindow::Loads));
}

void TestMainWindow::showButtonFoldsAndUnfolds() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QToolButton *show = window.findChild<QToolButton *>(QStringLiteral("showRailButton"));

    show->click();
    // The Show page lives in the same stack as the steps but has no rail row, so it is recognised
    // by its host widget and the rail's current row is -1.
    QCOMPARE(window.parts().stepPages->currentWidget(), window.findChild<QWidget *>(QStringLiteral("showPageHost")));
    QCOMPARE(window.findChild<QListWidget *>(QStringLiteral("stepRail"))->currentRow(), -1);
    QVERIFY(show->isChecked());
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("stepPanelTitle"))->text(), QStringLiteral("Show"));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("stepPanelKey"))->text().isEmpty());

    show->click(); // the Show page is open: fold, and stay checked
    QVERIFY(window.panelCollapsed());
    // A checkable button flips its own state when clicked, so the window has to set the check
    // again after folding. The button marks the page that is open, not whether the panel is.
    QVERIFY(show->isChecked());
    show->click(); // unfold on the Show page
    QVERIFY(!window.panelCollapsed());
    QCOMPARE(window.parts().stepPages->currentWidget(), window.findChild<QWidget *>(QStringLiteral("showPageHost")));
    QVERIFY(show->isChecked());

    clickRailRow(window, MainWindow::Materials); // a step unchecks Show
    QVERIFY(!show->isChecked());
    QCOMPARE(window.parts().stepPages->currentIndex(), int(MainWindow::Materials));
    QVERIFY(!window.panelCollapsed());
}

void TestMainWindow::railLabelLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthOf"); // the label width W is the advance of this text
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << "Slip surface"
                          << "Slip surface"
                          << "Slip surface";
    // The width is that of "surface" alone, so the whole label is too wide and is broken at its
    // space.
    QTest::newRow("broken at its space") << "Slip surface"
                                         << "surface"
                                         << "Slip\nsurface";
    // Without a space there is nowhere to break, so the label is left whole although it is wider
    // than allowed.
    QTest::newRow("no space stays whole") << "Reinforcement"
                                          << "Re"
                                          << "Reinforcement";
    // There are three places to break, with longest lines of 10 ("bb cccc dd"), 7 ("cccc dd") and
    // 9 ("a bb cccc") characters. The middle one is narrowest and wins. The label gets one break
    // only, though both lines are still wider than "a".
    QTest::newRow("narrowest break wins") << "a bb cccc dd"
                                          << "a"
                                          << "a bb\ncccc dd";
    // Breaking at either space leaves a longest line of four characters, "b aa" or "aa b", so the
    // tie goes to the first space.
    QTest::newRow("leftmost of equal breaks") << "aa b aa"
                                              << "a"
                                              << "aa\nb aa";
}

void TestMainWindow::railLabelLines() {
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(QString, expected);
    // The width is measured from a text in the same font, so the rows hold whatever font the
    // machine uses.
    const QFontMetrics metrics(QApplication::font());
    QCOMPARE(tarvelo::railLabelLines(text, metrics, metrics.horizontalAdvance(widthOf)), expected);
}

void TestMainWindow::railFitsItsItems() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *rail = window.findChild<QListWidget *>(QStringLiteral("stepRail"));
    // The fit is queued: the rail ends up exactly as tall as its items.
    const auto fitted = [rail] {
        // QRect::bottom() is the last pixel inside, so an exact fit gives a difference of 1. Up to
        // 2 is accepted, which leaves room for one spare pixel.
        const QRect last = rail->visualItemRect(rail->item(rail->count() - 1));
        return rail->viewport()->rect().contains(last) && rail->viewport()->height() - last.bottom() <= 2;
    };
    // The fit runs later in the event loop, so the condition is polled and not checked once.
    QTRY_VERIFY(fitted());
    QCOMPARE(rail->count(), 8);
    QStringList texts;
    for (int i = 0; i < rail->count(); ++i)
        texts << rail->item(i)->text();
    QCOMPARE(texts.at(6), QStringLiteral("Slip\nsurface"));
    QCOMPARE(rail->item(2)->toolTip(), QStringLiteral("3 Water and crack (Ctrl+3)"));
    // Exactly as tall as its items: the last one ends just above the bottom edge.
    const QRect last = rail->visualItemRect(rail->item(7));
    QVERIFY2(rail->viewport()->rect().contains(last), "the last step is cut off");
    QVERIFY(rail->viewport()->height() - last.bottom() <= 2);
    QVERIFY(!rail->verticalScrollBar()->isVisible());

    // Many range changes in one turn of the event loop give one fit.
    for (int i = 0; i < 5; ++i)
        window.scheduleRailFit();
    QTRY_VERIFY(fitted());
    QVERIFY(!rail->verticalScrollBar()->isVisible());

    // Without labels the rows keep only their icons, and the Show button has to change its style
    // along with them.
    window.showRailLabels(false);
    QVERIFY(rail->item(0)->text().isEmpty());
    QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("showRailButton"))->toolButtonStyle(),
             Qt::ToolButtonIconOnly);
    QCOMPARE(rail->property("railLabels").toBool(), false);
    window.showRailLabels(true);
    // Switching the labels back on must bring back the broken form, not the plain "Slip surface".
    QCOMPARE(rail->item(6)->text(), QStringLiteral("Slip\nsurface"));
}

void TestMainWindow::stepPanelHeaderFollowsThePage() {
    MainWindow window;
    const QStringList titles = {"1 Geometry",      "2 Materials", "3 Water and crack", "4 Loads and seismic",
                                "5 Reinforcement", "6 Analysis",  "7 Slip surface",    "8 Results"};
    // Page i has the title numbered i + 1 and the matching key, so page 0 shows "1 Geometry" with
    // Ctrl+1 and page 7 shows "8 Results" with Ctrl+8.
    for (int i = 0; i < 8; ++i) {
        window.goToPage(MainWindow::Page(i));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("stepPanelTitle"))->text(), titles.at(i));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("stepPanelKey"))->text(),
                 QStringLiteral("Ctrl+%1").arg(i + 1));
    }
    QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("stepPanelHelp"))->toolTip(),
             QStringLiteral("Help on this page"));
}

// A stacked widget normally asks for the size of its largest page, which would let a short page
// scroll over empty space. Two pages of very different heights show that the panel follows the
// open one instead.
void TestMainWindow::panelIsAsTallAsThePageOnShow() {
    MainWindow window;
    auto *tall = new QWidget;
    tall->setMinimumHeight(900);
    // The layout takes the widget over as a child of the page, so the test doesn't delete it.
    window.pageLayout(MainWindow::Geometry)->insertWidget(0, tall);
    auto *low = new QWidget;
    low->setMinimumHeight(40);
    window.pageLayout(MainWindow::Materials)->insertWidget(0, low);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTRY_VERIFY(window.findChild<QWidget *>(QStringLiteral("settingsPanel"))->minimumHeight() >=
                900); // the long page scrolls
    window.goToPage(MainWindow::Materials);
    QTRY_VERIFY(window.findChild<QWidget *>(QStringLiteral("settingsPanel"))->minimumHeight() <
                900); // the short one leaves no scroll range
    // With a range of 0, there is nothing left to scroll to on the short page.
    QTRY_COMPARE(window.findChild<QScrollArea *>(QStringLiteral("settingsScroll"))->verticalScrollBar()->maximum(), 0);
    // Going back checks that the height grows again and isn't left at the short page's value.
    window.goToPage(MainWindow::Geometry);
    QTRY_VERIFY(window.findChild<QWidget *>(QStringLiteral("settingsPanel"))->minimumHeight() >= 900);
}

void TestMainWindow::soilPalette_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("slot");
    QTest::newRow("EARTH") << "EARTH" << 0;
    QTest::newRow("CB_SAFE") << "CB_SAFE" << 3;
    QTest::newRow("DEEP_EARTH") << "DEEP_EARTH" << 6;
    // Names are matched with their case, so "earth" counts as unknown and gets the same fallback,
    // slot 1, as "NEON".
    QTest::newRow("lower case is not a name") << "earth" << 1;
    QTest::newRow("unknown") << "NEON" << 1;
}

void TestMainWindow::soilPalette() {
    QFETCH(QString, stored);
    QFETCH(int, slot);
    tarvelo::preferencesStore().setValue(QStringLiteral("display/soilPalette"), stored);
    MainWindow window;
    // The keys are wrapped so that their characters are compared and not the addresses of two C
    // strings.
    QCOMPARE(QLatin1String(window.canvas()->soilPalette().key), QLatin1String(tarvelo::soilPalettes()[slot].key));
}

// The canvas draws with what the window hands it: the stored preferences at construction, the
// new ones on Apply and the old ones again on a Cancel after it.
void TestMainWindow::displayPreferencesReachTheCanvas() {
    {
        // The store is closed at the end of this block, before the window that reads these values
        // is built.
        QSettings store = tarvelo::preferencesStore();
        store.setValue(QStringLiteral("display/fsDecimals"), 4);
        store.setValue(QStringLiteral("display/fsLabelSize"), 30);
        store.setValue(QStringLiteral("display/fsLabelMethod"), false);
        store.setValue(QStringLiteral("display/slipHatchPattern"), 2);
    }
    MainWindow window;
    QCOMPARE(window.canvas()->fsDecimals(), 4);
    QCOMPARE(window.canvas()->fsLabelStyle().size, 30);
    QVERIFY(!window.canvas()->fsLabelStyle().withMethod);
    QCOMPARE(window.canvas()->slipStyle().hatchPattern, 2);
    // No palette was stored, so this is the default one, and the value the cancelled dialog must
    // come back to.
    QCOMPARE(QLatin1String(window.canvas()->soilPalette().key), QLatin1String("PASTEL"));

    // Read inside the dialog, checked after it closed (a failed check must not leave it open).
    bool applied = false;
    int decimalsAfterApply = 0;
    QString paletteAfterApply;
    // Triggering the action below doesn't return until the modal dialog is closed. The timer is
    // set beforehand so that this code runs inside the dialog's own event loop.
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = qobject_cast<tarvelo::PreferencesDialog *>(QApplication::activeModalWidget());
        // If no dialog is open, applied stays false and the check after the trigger fails.
        if (!dialog)
            return;
        dialog->findChild<QSpinBox *>(QStringLiteral("fsDecimalsSpin"))->setValue(6);
        auto *palettes = dialog->findChild<QComboBox *>(QStringLiteral("soilPaletteCombo"));
        palettes->setCurrentIndex(palettes->findData(QStringLiteral("DEEP_EARTH")));
        applied = dialog->apply();
        // Read between apply() and reject(), as this is the only moment when the canvas has the
        // new values.
        decimalsAfterApply = window.canvas()->fsDecimals();
        paletteAfterApply = QLatin1String(window.canvas()->soilPalette().key);
        dialog->reject();
    });
    window.findChild<QAction *>(QStringLiteral("preferencesAction"))->trigger();
    QVERIFY(applied);
    QCOMPARE(decimalsAfterApply, 6);
    QCOMPARE(paletteAfterApply, QStringLiteral("DEEP_EARTH"));
    // Rejecting after an apply must put back the stored 4 decimals, not keep the 6 that were
    // applied.
    QCOMPARE(window.canvas()->fsDecimals(), 4);
    QCOMPARE(QLatin1String(window.canvas()->soilPalette().key), QLatin1String("PASTEL"));
}

void TestMainWindow::dxfLineNudgedByArrows() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tarvelo::SectionEditor &editor = *window.parts().sectionEditor;
    window.canvas()->setFocus();
    QTest::keyClick(window.canvas(), Qt::Key_Right); // no line waiting: the canvas has the key
    QVERIFY(!editor.dxfLinePending());

    // A line placed as in the file: its first point shows the nudges.
    editor.startDxfLinePlacement({{0, 0}, {10, 0}}, QStringLiteral("CUT"), 0, 0, {0, 0});
    QVERIFY(editor.dxfLinePending());
    window.canvas()->setFocus();
    // Right twice and Down once, at 1 m a key, move the line by (+2, -1), so (0, 0) becomes (2,
    // -1) and (10, 0) becomes (12, -1). Down lowers y because the section's y axis points up.
    QTest::keyClick(window.canvas(), Qt::Key_Right);
    QTest::keyClick(window.canvas(), Qt::Key_Right);
    QTest::keyClick(window.canvas(), Qt::Key_Down);
    using Line = std::vector<std::pair<double, double>>;
    // The default snap distance, 1 m, per key.
    QCOMPARE(editor.placedDxfLine(), (Line{{2, -1}, {12, -1}}));
    window.canvas()->setSnapEnabled(false, 2.5); // the distance last given to the canvas counts
    QTest::keyClick(window.canvas(), Qt::Key_Left);
    QTest::keyClick(window.canvas(), Qt::Key_Up);
    // From (2, -1), Left takes 2.5 from x and Up adds 2.5 to y, giving (-0.5, 1.5); the far end
    // goes from 12 to 9.5. The distance counts even though snapping itself was switched off.
    QCOMPARE(editor.placedDxfLine(), (Line{{-0.5, 1.5}, {9.5, 1.5}}));
}

void TestMainWindow::copyAndPasteReachCoordinateTable() {
    MainWindow window;
    // Both tables are put in the settings panel and differ in one respect: just the first is added
    // to the coordinate tables. Any difference in how they treat the keys comes from that.
    auto *table = new QTableWidget(2, 2, window.findChild<QWidget *>(QStringLiteral("settingsPanel")));
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1.5")));
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("2")));
    table->setItem(1, 0, new QTableWidgetItem(QStringLiteral("3")));
    table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("4.25")));
    auto *plain =
        new QTableWidget(1, 1, window.findChild<QWidget *>(QStringLiteral("settingsPanel"))); // not a coordinate table
    window.parts().coordinateTables->add({table, QStringLiteral("Points"), 2});

    // Window actions bound to the same keys: the Edit menu's own, or stand-ins when it has none.
    const auto actionsFor = [&window](QKeySequence::StandardKey key) {
        // Finds the window actions that hold the key. When there are none it adds one, so that the
        // key has a rival in the window whether or not the menu supplies it.
        QList<QAction *> bound;
        for (QAction *action : window.findChildren<QAction *>()) {
            if (action->shortcuts().contains(QKeySequence(key)))
                bound << action;
        }
        if (bound.isEmpty()) {
            auto *action = new QAction(QStringLiteral("stand-in"), &window);
            action->setShortcut(key);
            window.addAction(action);
            bound << action;
        }
        return bound;
    };
    // These count how often a window action took the key. They must stay at 0 while the coordinate
    // table has the focus.
    int windowCopies = 0;
    int windowPastes = 0;
    for (QAction *action : actionsFor(QKeySequence::Copy))
        connect(action, &QAction::triggered, &window, [&windowCopies] { ++windowCopies; });
    for (QAction *action : actionsFor(QKeySequence::Paste))
        connect(action, &QAction::triggered, &window, [&windowPastes] { ++windowPastes; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Emptied so that the text compared below can only come from this copy.
    QApplication::clipboard()->clear();

    table->setFocus();
    // The window system activates the window in its own time, so the focus is waited for.
    QTRY_VERIFY(table->hasFocus());
    QTest::keySequence(table, QKeySequence::Copy);
    QCOMPARE(windowCopies, 0);
    // Cells are separated by tabs and rows by line breaks, and the cell texts are taken as they
    // are: "2" isn't turned into "2.0".
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1.5\t2\n3\t4.25"));
    QTest::keySequence(table, QKeySequence::Paste);
    QCOMPARE(windowPastes, 0);

    // Without the window's filter a window action takes the keys: the fault guarded against.
    plain->setFocus();
    QTRY_VERIFY(plain->hasFocus());
    QApplication::clipboard()->clear();
    QTest::keySequence(plain, QKeySequence::Copy);
    QCOMPARE(windowCopies, 1);
}

void TestMainWindow::draftingAidKeysActEverywhere() {
    MainWindow window;
    // A number field has the focus while the keys are pressed, since such a field handles keys
    // itself and is where a user is likely to be.
    auto *spin = new QDoubleSpinBox(window.findChild<QWidget *>(QStringLiteral("settingsPanel")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    auto *snapToggle = window.findChild<QPushButton *>(QStringLiteral("snapToggle"));
    auto *gridToggle = window.findChild<QPushButton *>(QStringLiteral("gridToggle"));
    QVERIFY(snapToggle && gridToggle);
    // The state is noted first and its reverse expected, so the check doesn't depend on which way
    // the toggle starts.
    const bool snapBefore = snapToggle->isChecked();
    QTest::keyClick(spin, Qt::Key_F9);
    QCOMPARE(snapToggle->isChecked(), !snapBefore);
    const bool gridBefore = gridToggle->isChecked();
    QTest::keyClick(spin, Qt::Key_F7);
    QCOMPARE(gridToggle->isChecked(), !gridBefore);
    // The canvas must follow the button, not just the button the key.
    QCOMPARE(window.canvas()->draftingAids().gridVisible, !gridBefore);
}

void TestMainWindow::labelOffsets() {
    MainWindow window;
    // Four regions with only two offsets: the list of offsets may be shorter than the list of
    // regions, and the missing entries mean that no label was moved.
    window.document()->edit().regions.resize(4);
    window.document()->edit().labelOffsets.resize(2);

    // 7 is past the four regions, so nothing is stored and the list keeps its two entries.
    Q_EMIT window.canvas()->regionLabelMoved(7, 1.0, 2.0); // beyond the regions: ignored
    QCOMPARE(window.document()->state().labelOffsets.size(), std::size_t(2));

    // Region 3 exists but has no entry yet, so the list grows from 2 to 4. The entry for region 2,
    // added on the way, has to stay empty.
    Q_EMIT window.canvas()->regionLabelMoved(3, 1.5, -2.0);
    QCOMPARE(window.document()->state().labelOffsets.size(), std::size_t(4));
    QVERIFY(window.document()->state().labelOffsets[3].has_value());
    QCOMPARE(window.document()->state().labelOffsets[3]->first, 1.5);
    QCOMPARE(window.document()->state().labelOffsets[3]->second, -2.0);
    QVERIFY(!window.document()->state().labelOffsets[2].has_value());
    QCOMPARE(window.canvas()->scene().regionLabelOffsets.size(), std::size_t(4));
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Label moved; right-click it for Reset label position."));

    window.parts().geometryPage->resetRegionLabelPosition(3);
    // A reset empties the entry and leaves the list at its length, so the other regions keep their
    // places.
    QVERIFY(!window.document()->state().labelOffsets[3].has_value());
    QVERIFY(!window.canvas()->scene().regionLabelOffsets[3].has_value());
    window.parts().geometryPage->resetRegionLabelPosition(9); // beyond the list: ignored
    QCOMPARE(window.document()->state().labelOffsets.size(), std::size_t(4));
}

// A right click on a region's name label runs the region menu with the label's two actions in front.
void TestMainWindow::regionLabelMenuOnTheSection() {
    // The section is written straight into the state: a rectangle of 10 by 5 made of points 1 to
    // 4. The lists of regions and of material ids run in parallel, one entry for each region.
    // notifyChanged then tells the window that the section is different.
    MainWindow window;
    tarvelo::ProjectState &state = window.document()->edit();
    state.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}};
    slope_stability::Region block;
    block.id = 1;
    block.point_ids = {1, 2, 3, 4};
    state.regions = {block};
    state.regionMaterialIds = {-1};
    window.document()->notifyChanged(tarvelo::ProjectDocument::Section);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Opens the menu, notes whether the action of that name is enabled, triggers it when it is.
    const auto rightClickLabel = [&window](const QString &name) {
        // Three outcomes are kept apart: no value when the menu or action wasn't found, false when
        // it is disabled, true when it was enabled and has been triggered.
        std::optional<bool> enabled;
        // The menu holds up the signal emitted below until it closes, so the timer is set first
        // and fires while the menu is open. For the same reason the local variable can be captured
        // by reference.
        QTimer::singleShot(0, &window, [&enabled, name] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction *action = menu->findChild<QAction *>(name);
            if (action) {
                enabled = action->isEnabled();
                if (action->isEnabled())
                    action->trigger();
            }
            // A disabled action closes nothing, so without this the menu would stay open and the
            // test would hang.
            menu->close();
        });
        Q_EMIT window.canvas()->regionLabelContextMenuRequested(0, window.mapToGlobal(QPoint(50, 50)));
        return enabled;
    };
    // The label hasn't been moved yet, so there is nothing to reset. Once it has an offset, the
    // same action must be enabled.
    QCOMPARE(rightClickLabel(QStringLiteral("regionLabelReset")), std::optional<bool>(false));
    QCOMPARE(rightClickLabel(QStringLiteral("regionLabelMove")), std::optional<bool>(true));
    QCOMPARE(window.statusLine()->text(),
             QStringLiteral("Move label: click where it goes; Esc leaves it where it was."));
    // Choosing Move only arms the canvas for region 0. The offset arrives with the signal emitted
    // next, which stands for the user's click.
    QCOMPARE(window.canvas()->editingState().labelMoveRegion, 0);

    Q_EMIT window.canvas()->regionLabelMoved(0, 1.5, -2.0);
    QCOMPARE(rightClickLabel(QStringLiteral("regionLabelReset")), std::optional<bool>(true));
    // The helper triggers an enabled action, so the line above has already carried out the reset
    // that is checked here.
    QVERIFY(!window.document()->state().labelOffsets[0].has_value());
    QCOMPARE(window.undoStack()->undoText(), QStringLiteral("Reset Label Position"));
}

void TestMainWindow::outsideTextIsEscaped() {
    // Left to itself, a label guesses from its content whether text is rich, so a file called
    // <b>a</b> would be shown in bold without its tags.
    MainWindow window;
    // A file name never reaches the status bar as markup.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("statusFileName"))->textFormat(), Qt::PlainText);
}

// The window places the cases card and chip over its view, gives their actions its menu, tool
// bar and keys, and keeps the canvas's overlays clear of the chip.
void TestMainWindow::casesPanelInTheFrame() {
    MainWindow window;
    window.resize(1024, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tarvelo::CasesPanel *cases = window.parts().casesPanel;
    // The card lies over the view area, but the chip belongs to the tab widget. Neither is a child
    // of the canvas, so their places have to be converted into its coordinates.
    QCOMPARE(cases->card()->parentWidget(), window.findChild<QWidget *>(QStringLiteral("viewArea")));
    QCOMPARE(cases->chip()->parentWidget(),
             static_cast<QWidget *>(window.findChild<QTabWidget *>(QStringLiteral("viewTabs"))));

    QMenu *view = nullptr;
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() == QStringLiteral("&View"))
            view = menu->menu();
    }
    QVERIFY(view);
    const QList<QAction *> entries = view->actions();
    // The next check counts back four entries from the end, so the menu needs at least that many.
    QVERIFY(entries.size() >= 4);
    QVERIFY(entries.at(entries.size() - 4)->isSeparator());
    // The case actions close the menu in this order, set off by the separator.
    QCOMPARE(entries.mid(entries.size() - 3),
             (QList<QAction *>{cases->casesToggleAction(), cases->previousCaseAction(), cases->nextCaseAction()}));
    QCOMPARE(cases->casesToggleAction()->text(), QStringLiteral("Cases"));
    QCOMPARE(cases->previousCaseAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    QCOMPARE(cases->nextCaseAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    // The two actions must belong to the window as well as to the menu, so that their keys work
    // throughout the window.
    QVERIFY(window.actions().contains(cases->previousCaseAction()));
    QVERIFY(window.actions().contains(cases->nextCaseAction()));
    const QList<QToolBar *> toolBars = window.findChildren<QToolBar *>();
    QVERIFY(!toolBars.isEmpty());
    QCOMPARE(toolBars.first()->actions().last(), cases->casesToggleAction());

    // Folded from the tool bar: the chip shows, and the F.S. label keeps out of its place.
    cases->casesToggleAction()->trigger();
    QVERIFY(cases->casesFolded());
    const QRect chip = cases->casesFoldedLabelOnCanvas();
    QVERIFY(chip.isValid());
    // The chip's corner is taken through global coordinates to reach the canvas's own, which are
    // what the keep-out areas use.
    QCOMPARE(chip.topLeft(), window.canvas()->mapFromGlobal(cases->chip()->mapToGlobal(QPoint(0, 0))));
    QVERIFY(std::find(window.canvas()->fsLabelKeepOutAreas().begin(), window.canvas()->fsLabelKeepOutAreas().end(),
                      QRectF(chip)) != window.canvas()->fsLabelKeepOutAreas().end());
    cases->chip()->openButton()->click();
    QVERIFY(!cases->casesFolded());
    // An invalid rectangle says there is no chip to avoid; the area it took must leave the
    // canvas's list as well.
    QVERIFY(!cases->casesFoldedLabelOnCanvas().isValid());
    QCOMPARE(window.canvas()->fsLabelKeepOutAreas().size(), std::size_t(1)); // the zoom buttons only
}

void TestMainWindow::overlaysKeepClear() {
    MainWindow window;
    window.resize(1024, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SlopeCanvas *canvas = window.canvas();
    const QRect zoom = window.findChild<QWidget *>(QStringLiteral("zoomButtons"))->geometry();
    // right() is the last pixel inside, so width - 9 leaves 8 pixels free. On a canvas 800 wide
    // the buttons end at 791 and 792 to 799 are clear.
    QCOMPARE(zoom.right(), canvas->width() - 9);
    QCOMPARE(zoom.bottom(), canvas->height() - 9);
    QVERIFY(!canvas->fsLabelKeepOutAreas().empty());
    QCOMPARE(canvas->fsLabelKeepOutAreas().front(), QRectF(zoom));

    // A short, narrow canvas: the two-row drawing bar would cover the zoom buttons, so it goes below them.
    window.findChild<QLabel *>(QStringLiteral("drawBarText"))
        ->setText(QStringLiteral("Click the corners of the new region, then press Finish"));
    window.findChild<QWidget *>(QStringLiteral("drawBarDxfMove"))->show(); // the second row of a DXF line being placed
    window.findChild<QWidget *>(QStringLiteral("drawBar"))->show();
    // At 300 pixels wide and the smallest height, the bar and the zoom buttons compete for the
    // same place.
    canvas->resize(300, canvas->minimumHeight());
    // Places the overlays at once, so the geometry read next is up to date.
    window.layoutCanvasOverlays();
    const QRect bar = window.findChild<QWidget *>(QStringLiteral("drawBar"))->geometry();
    // Checks the premise first: at its usual height of 8 the bar really would cover the buttons.
    // Otherwise the position below them would prove nothing.
    QVERIFY(QRect(bar.x(), 8, bar.width(), bar.height())
                .intersects(window.findChild<QWidget *>(QStringLiteral("zoomButtons"))->geometry()));
    // bottom() is the last pixel inside, so buttons ending at row 40 put the bar at row 48, with
    // seven free rows between.
    QCOMPARE(bar.y(), window.findChild<QWidget *>(QStringLiteral("zoomButtons"))->geometry().bottom() + 8);
    // One area for the zoom buttons and one for the drawing bar, so the F.S. label avoids both.
    QCOMPARE(canvas->fsLabelKeepOutAreas().size(), std::size_t(2));
}

void TestMainWindow::helpButtonOpensFirstTopicWithoutLink() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (window.parts().help->topics().empty())
        QSKIP("no help topics registered");
    window.openShowPage();
    // Whether the open page has a help link decides what can be expected of the header button. The
    // first topic is required only when there is none.
    const bool pageHasLink =
        !window.parts().stepPages->currentWidget()->findChildren<QLabel *>(QStringLiteral("helpLink")).isEmpty();
    window.findChild<QToolButton *>(QStringLiteral("stepPanelHelp"))->click();
    QVERIFY(window.parts().help->helpWindow());
    QVERIFY(window.parts().help->helpWindow()->isVisible());
    if (!pageHasLink)
        QCOMPARE(window.parts().help->helpWindow()->currentTopicId(), window.parts().help->topics().front().id);
    // The window is closed and the rail's button used next. This one must show the first topic
    // whatever the page holds.
    window.parts().help->helpWindow()->close();
    window.findChild<QToolButton *>(QStringLiteral("railHelpButton"))->click();
    QCOMPARE(window.parts().help->helpWindow()->currentTopicId(), window.parts().help->topics().front().id);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
