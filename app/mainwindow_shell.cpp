// The window frame: construction order, the widget tree, window settings, window-wide keys and
// events, the step rail and pages, the floating cards and canvas overlays.
#include "app/MainWindow.h"
#include "app/PageServicesBase.h"
#include "app/Startup.h"

#include "app/AxesSettingsBox.h"
#include "app/DisplayPreferences.h"
#include "app/DraftingAidsBar.h"
#include "app/HelpTopics.h"
#include "app/RailLabels.h"
#include "app/ShowPage.h"
#include "canvas/SlopeCanvas.h"
#include "document/QuantityLimits.h"
#include "engine/geometry.h"
#include "inputs/AnalysisPage.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/ResultsPage.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SlipSurfacePage.h"
#include "results/AlongSurfaceTab.h"
#include "results/BaseStressTab.h"
#include "results/CasesPanel.h"
#include "results/LambdaTab.h"
#include "results/ResultTabsFeed.h"
#include "widgets/CasesChip.h"
#include "widgets/DialogFit.h"
#include "widgets/Fields.h"
#include "widgets/HelpWindow.h"
#include "widgets/Preferences.h"
#include "widgets/ReadoutLabel.h"
#include "widgets/SelectedOnEntryEdit.h"
#include "widgets/StatusLine.h"
#include "widgets/StepPage.h"
#include "widgets/StepPanel.h"
#include "widgets/SvgIconEngine.h"
#include "widgets/TabCornerLabel.h"
#include "widgets/TypedNumber.h"
#include "widgets/UnchangedNumberDelegate.h"
#include "widgets/WheelGuard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Whether the widget with the focus may hold typing that has not reached the records: a number
// box, a text field, an editable combo, or an editor open in a table or list.
bool mayHoldTyping(const QWidget *focused) {
    // The focus often sits on an inner part, such as the line edit inside a number box, so the
    // test climbs from the focused widget through its parents. A null focus skips the loop and
    // gives false.
    for (const QWidget *widget = focused; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
            qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
            return true;
        // A combo that is not editable holds a choice and no typing, so it does not count by
        // itself; the climb goes on to its parents.
        if (const auto *combo = qobject_cast<const QComboBox *>(widget); combo && combo->isEditable())
            return true;
        // An open cell editor is a child of the view's viewport, and the viewport is a child of
        // the view, so the view is looked for two levels up. A table that merely has the focus,
        // with no editor open, does not match.
        const QWidget *parent = widget->parentWidget();
        const auto *view = parent ? qobject_cast<const QAbstractItemView *>(parent->parentWidget()) : nullptr;
        // Comparing with viewport() keeps out other children of a view, such as a header, whose
        // contents are no cell editor.
        if (view && view->viewport() == parent)
            return true;
        // The climb ends at the window holding the focus. A dialog may have the main window as its
        // parent, and what lies around the dialog must not decide for it. The tests above come
        // first, so the window widget itself is still judged.
        if (widget->isWindow())
            return false;
    }
    return false;
}

// Indexed by step, which is at once the rail row and the page's index in stepPages. The order must
// match the Page values, the two arrays below and the label list in buildStepPages. The macro only
// marks the strings for translation; tr() translates them where they are used. Too few entries
// would still compile and leave null pointers at the end.
const std::array<const char *, MainWindow::kStepCount> kStepTitles = {
    QT_TRANSLATE_NOOP("MainWindow", "Geometry"),        QT_TRANSLATE_NOOP("MainWindow", "Materials"),
    QT_TRANSLATE_NOOP("MainWindow", "Water and crack"), QT_TRANSLATE_NOOP("MainWindow", "Loads and seismic"),
    QT_TRANSLATE_NOOP("MainWindow", "Reinforcement"),   QT_TRANSLATE_NOOP("MainWindow", "Analysis"),
    QT_TRANSLATE_NOOP("MainWindow", "Slip surface"),    QT_TRANSLATE_NOOP("MainWindow", "Results")};

// Names handed to barIcon for the rail items and for the panel header, in the same order as
// kStepTitles.
const std::array<const char *, MainWindow::kStepCount> kStepIconNames = {
    "geometry", "materials",    "water-crack", "loads-seismic", "reinforcement-loads",
    "analysis", "slip-surface", "results"};

// Each step's first help topic, by page.
const std::array<const char *, MainWindow::kStepCount> kStepHelpTopics = {
    "regions",       "materials", "water-table",      "live-loads",
    "reinforcement", "direction", "polyline-surface", "slice-diagram"};

// saveWindowState and restoreWindowState share this group; a changed name makes the stored window
// settings unreadable and every entry falls back to its default.
const QString kWindowGroup = QStringLiteral("window");
// Lower limit of the step panel's width, and also the width used when none is stored.
constexpr int kPanelMinWidth = 330;
// Upper limit of both the step panel and, when its stored width is read, the cases card.
constexpr int kCardMaxWidth = 600;
// Lower limit and default of the stored width of the cases card.
constexpr int kCasesMinWidth = 272;
constexpr int kCanvasMinWidth = 260;

// Measures every rail item as if bold, so selecting one (drawn bold) never changes its size.
class RailItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class asks for the size through initStyleOption, working on its own copy of the
    // option, so a bold font set here on the option could be overwritten by the item's own font.
    // The flag tells initStyleOption to use bold while the base call lasts.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        measuring_ = true;
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Cleared at once, or the next painting would draw unselected items bold as well.
        measuring_ = false;
        return size;
    }

protected:
    // Serves painting and measuring alike. The base call comes first because it fills in the
    // item's text, font and icon, which the lines below then override.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // With the labels switched off the items have no text, and the icon keeps the placement
        // the view gave it.
        if (option->text.isEmpty())
            return;
        if (measuring_ || option->state.testFlag(QStyle::State_Selected))
            option->font.setWeight(QFont::Bold);
        // The icon goes above the text and both are centred; with top alignment, labels of one and
        // of two lines start at the same height under their icons.
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
    }

private:
    // Mutable because sizeHint is const; true only while sizeHint is inside the base class call.
    mutable bool measuring_ = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    // The order of the calls in this constructor matters: later ones use the objects that earlier
    // ones made, often without testing for null.
    setObjectName(QStringLiteral("mainWindow"));
    tarvelo::installDialogFitter();
    tarvelo::installWheelGuard(qApp);
    // The document comes before the pages, panels and section editor, which are given it when they
    // are made.
    document_ = new tarvelo::ProjectDocument(this);
    updateWindowTitle();
    // The same stack goes to the document here and to the section editor in buildSectionEditor, so
    // both work on one undo history.
    undoStack_ = new QUndoStack(this);
    document_->setUndoStack(undoStack_);
    addProjectFiles();
    parts_.help = new HelpTopics(this);
    // Makes the canvas, the status line, the section editor and four of the pages. The calls below
    // rely on them: the display preferences, for one, dereference canvas_ directly.
    buildUi();
    addResultsTable();
    addCaseOperations();
    tarvelo::applyDisplayPreferences(*canvas_);
    addGeometryPage();
    addMaterialsPage();
    addWaterPage();
    addReinforcePage();
    addLoadsPage();
    // buildUi makes the search page before there is a canvas or a section editor, so its
    // connections wait until here. The call dereferences coordinateTables, which must therefore
    // exist by now.
    connectSearchPage();
    addProjectImports();
    connectAnalysisPages();
    connectDocument();
    // The adapters for the search page and the section editor test analysisRuns for null and have
    // fallbacks, so both can be built and used before this call.
    addAnalysisRuns();
    addResultViews();
    addDxfImport();
    addBackgroundDrawing();
    addPictureCommands();
    addGszExport();
    addReportCommand();

    // The section's editing signals (moves, deletions, clicks of the tools) go to the section editor.
    connect(canvas_, &SlopeCanvas::regionDoubleClicked, parts_.geometryPage,
            &tarvelo::GeometryPage::onRegionDoubleClicked);
    connect(canvas_, &SlopeCanvas::axisDoubleClicked, this,
            [this](bool yAxis) { openAxesSettings(std::optional<bool>(yAxis)); });
    // The region's number is used as the table's row; a number outside the table leaves the
    // selection as it is.
    connect(canvas_, &SlopeCanvas::regionClicked, this, [this](int region) {
        QTableWidget *regionsTable = parts_.geometryPage->regionsTable();
        if (region >= 0 && region < regionsTable->rowCount())
            regionsTable->selectRow(region);
    });
    connect(canvas_, &SlopeCanvas::regionContextMenuRequested, this, [this](int region, QPoint globalPos) {
        // A null menu means there is nothing to offer for this region, and the click ends here.
        if (QMenu *menu = parts_.geometryPage->buildRegionContextMenu(region, this)) {
            menu->exec(globalPos);
            // The menu is a child of the window, so without this each right-click would leave one
            // behind until the window closes. exec returns after the choice was made, so the menu
            // is no longer needed.
            menu->deleteLater();
        }
    });
    connect(canvas_, &SlopeCanvas::regionLabelContextMenuRequested, this, [this](int region, QPoint globalPos) {
        QMenu *menu = parts_.geometryPage->buildRegionLabelContextMenu(region, this);
        menu->exec(globalPos);
        menu->deleteLater();
    });
    connect(canvas_, &SlopeCanvas::regionLabelMoved, this, &MainWindow::onRegionLabelMoved);
    // A click on empty ground drops the selection in both places that show it, the canvas and the
    // two geometry tables; clearing one alone would leave them disagreeing.
    connect(canvas_, &SlopeCanvas::emptyAreaClicked, this, [this] {
        canvas_->clearSelection();
        for (QAbstractItemView *table : std::initializer_list<QAbstractItemView *>{
                 parts_.geometryPage->pointsTable(), parts_.geometryPage->regionsTable()}) {
            if (table)
                table->clearSelection();
        }
    });
    connect(canvas_, &SlopeCanvas::autoFitChanged, this, [this](bool on) {
        // The canvas can leave or enter automatic fitting by itself, and the button follows.
        // Unblocked, its toggled signal would call onAutoZoomToggled and send the change back to
        // the canvas.
        const QSignalBlocker blocker(zoomAutoButton);
        zoomAutoButton->setChecked(on);
    });

    // The canvas starts from the window's own snapSize, the same value that the section editor
    // reads through snapDistance and that the drafting aids bar updates.
    canvas_->setSnapEnabled(true, snapSize);
    draftingAids_->refreshDraftingAidIndicators();

    // Runs once the pages, the runs and the connections are all in place, so that whatever the
    // defaults set off finds its receivers.
    resetToDefaults();

    canvas_->setDefaultWorkArea(0.0, 70.0, 0.0, 50.0);
    canvas_->zoomToExtent();
    draftingAids_->refreshDraftingAidIndicators();

    document_->startSingleCase(tr("Case 1"));
    // The defaults are where undo starts, and nothing is modified yet.
    document_->takeSnapshotBaseline();
    // Comes last, because the steps before it write to the document and a new window must not open
    // as modified.
    document_->markUnmodified();
}

// The base class deletes the child widgets after this class's own members are gone, so a signal
// sent during that deletion would run a slot or lambda on members that no longer exist.
MainWindow::~MainWindow() {
    // No signal of a dying child may reach a half-destroyed window.
    const QList<QObject *> descendants = findChildren<QObject *>();
    // Cuts just the connections that end at the window, including lambdas given the window as
    // their context. Connections between two children stay, and Qt drops those when either end is
    // deleted.
    for (QObject *child : descendants)
        disconnect(child, nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Window settings

void MainWindow::saveWindowState() {
    // Writes what restoreWindowState reads. The keys, the group and the meaning of each value must
    // be changed in both together.
    QSettings settings = tarvelo::preferencesStore();
    settings.beginGroup(kWindowGroup);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("cases_card_width"), parts_.casesPanel->casesCardWidth());
    // While the Show page is open the rail has no current row and -1 is stored. restoreWindowState
    // does not select a negative row, so the window then opens on the first step.
    if (stepRail)
        settings.setValue(QStringLiteral("page"), stepRail->currentRow());
    // Stored as shown, the opposite of folded, and turned round again on reading; a missing entry
    // counts as shown.
    settings.setValue(QStringLiteral("cases_shown"), !parts_.casesPanel->casesFolded());
    settings.setValue(QStringLiteral("panel_collapsed"), panelCollapsed_);
    settings.setValue(QStringLiteral("panel_width"), panelWidth_);
    settings.endGroup();
}

// Needs the step panel, the cases panel and the rail to exist: setPanelCollapsed returns without
// any effect while there is no step panel, and casesPanel is used untested.
void MainWindow::restoreWindowState() {
    QSettings settings = tarvelo::preferencesStore();
    settings.beginGroup(kWindowGroup);
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    // On a first start nothing is stored and the window keeps the size that buildUi gave it.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // A damaged entry gives the default; a width beyond the limits the nearer limit.
    const int width = tarvelo::wholeNumberSetting(settings, QStringLiteral("panel_width"), kPanelMinWidth,
                                                  kPanelMinWidth, kCardMaxWidth);
    // The panel is laid out again only for a real change, as in setPanelWidth. The limits were
    // already applied on reading.
    if (width != panelWidth_) {
        panelWidth_ = width;
        layoutStepPanel();
    }
    const int cardWidth = tarvelo::wholeNumberSetting(settings, QStringLiteral("cases_card_width"), kCasesMinWidth,
                                                      kCasesMinWidth, kCardMaxWidth);
    parts_.casesPanel->setCasesWidth(cardWidth);
    parts_.casesPanel->setCasesFolded(!settings.value(QStringLiteral("cases_shown"), true).toBool());
    const int page = tarvelo::storedWholeNumber(settings.value(QStringLiteral("page"), 0)).value_or(0);
    // The range covers the steps alone. The Show page has no rail row, so a row is enough to name
    // the page to open.
    if (stepRail && page >= 0 && page < kStepCount) {
        // Selecting the row is what changes the page, through onRailRowChanged; the page stack is
        // not set here.
        stepRail->setCurrentRow(page);
        setPanelCollapsed(false);
    }
    // Must follow the opening above. The other way round, choosing the stored page would unfold a
    // panel that was stored as folded.
    if (settings.value(QStringLiteral("panel_collapsed"), false).toBool())
        setPanelCollapsed(true);
    settings.endGroup();
}

// Called after the stored geometry is restored, since that may come from a larger screen than the
// present one.
void MainWindow::fitToScreen() {
    // A maximized or full-screen window has its size from the window manager, and setting a
    // geometry would take it out of that state.
    const QScreen *shown = screen();
    if (!shown || isMaximized() || isFullScreen())
        return;
    // The frame counts: a window whose inside alone fits the screen has its status bar, where
    // refusals are said, below the screen's bottom. Before the window manager has framed the
    // window its margins read as none; start-up fits again once they are known.
    const QRect frame = frameGeometry();
    // frameGeometry includes the title bar and borders, geometry does not; the differences on the
    // four sides are the frame's margins. With the frame's left edge at 100 and the inside at 108,
    // the left margin is 8.
    const QRect inside = geometry();
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                           frame.bottom() - inside.bottom());
    // Never smaller than the window can be: below that the layout would overlap.
    const QRect fitted =
        tarvelo::startup::fitFramedWindow(inside, margins, shown->availableGeometry(), minimumSizeHint());
    // A window that already fits is left alone, so no needless move or resize events are sent.
    if (fitted != inside)
        setGeometry(fitted);
}

// ---------------------------------------------------------------------------------------------
// The widget tree

void MainWindow::buildUi() {
    // The menus must be there before the loop further down looks for the View menu to add the case
    // commands.
    buildMenuBar();

    // The cases card, with its help topic the window's first.
    parts_.casesPanel = new tarvelo::CasesPanel(document_, barIcon(QStringLiteral("tabler:list-details")), this);
    helpTopic(parts_.casesPanel->casesHint(), QStringLiteral("cases"), tr("Analysis cases: shared and per case"));
    // Folding or resizing the card changes the room left for the view tabs, so the margins and
    // both cards are laid out again.
    connect(parts_.casesPanel, &tarvelo::CasesPanel::casesFoldedChanged, this, [this] { layoutStepPanel(); });
    connect(parts_.casesPanel, &tarvelo::CasesPanel::casesCardWidthChanged, this, [this] { layoutStepPanel(); });
    // The drawing bar and the labels on the section keep clear of the chip, so the overlays are
    // placed again whenever the chip has been placed.
    connect(parts_.casesPanel, &tarvelo::CasesPanel::casesFoldedLabelPlaced, this, &MainWindow::layoutCanvasOverlays);

    // The step panel's content: the input panel with the step pages.
    settingsScroll = new QScrollArea;
    settingsScroll->setObjectName(QStringLiteral("settingsScroll"));
    settingsScroll->setWidgetResizable(true);
    settingsScroll->setFrameShape(QFrame::NoFrame);
    settingsPanel = new QWidget;
    settingsPanel->setObjectName(QStringLiteral("settingsPanel"));
    // Lets eventFilter see the layout requests of the pages' content, by which the panel's height
    // follows a page that grows or shrinks.
    settingsPanel->installEventFilter(this);
    auto *settingsLayout = new QVBoxLayout(settingsPanel);
    // Also makes the status line, which the section editor receives below, and the pages that
    // fitPagesToNarrowPanel goes through next.
    QWidget *inputPanel = buildInputPanel();
    fitPagesToNarrowPanel();
    settingsLayout->addWidget(inputPanel, 1);
    // Runs the layout now, not at the next turn of the event loop, so that the height asked for
    // right after it is a current one.
    settingsLayout->activate();
    if (parts_.stepPages && settingsPanel)
        fitPanelToPage(true);
    settingsScroll->setWidget(settingsPanel);
    updateSettingsPanelFloor();

    // The cases card.
    auto *railColumnHost = new QWidget;
    railColumnHost->setObjectName(QStringLiteral("railColumnHost"));
    // The cases toggle and the previous / next case actions.
    QAction *casesToggleAction = parts_.casesPanel->casesToggleAction();
    QAction *previousCaseAction = parts_.casesPanel->previousCaseAction();
    QAction *nextCaseAction = parts_.casesPanel->nextCaseAction();
    // The toggle goes on the first tool bar found; with no tool bar it is still reachable from the
    // menu.
    const QList<QToolBar *> toolBars = findChildren<QToolBar *>();
    if (!toolBars.isEmpty())
        toolBars.first()->addAction(casesToggleAction);
    // Adding the actions to the window itself lets their shortcuts work whether or not a menu
    // holds them.
    addAction(previousCaseAction);
    addAction(nextCaseAction);
    if (menuBar()) {
        for (QAction *menuAction : menuBar()->actions()) {
            // The menu is recognised by its translated text, so this string has to stay the same
            // as the one the menu was made with. Without a match the three actions are left out of
            // the menu and nothing reports it.
            if (menuAction->menu() && menuAction->text() == tr("&View")) {
                QMenu *view = menuAction->menu();
                view->addSeparator();
                view->addAction(casesToggleAction);
                view->addAction(previousCaseAction);
                view->addAction(nextCaseAction);
                break;
            }
        }
    }

    // The rail column at the window's left edge.
    auto *stepRailColumn = new QWidget;
    // From top to bottom the column holds the step rail, a rule, the Show button and, pushed to
    // the foot by the stretch, the help button.
    stepRailColumn->setObjectName(QStringLiteral("stepRailColumn"));
    auto *stepRailColumnLayout = new QVBoxLayout(stepRailColumn);
    stepRailColumnLayout->setContentsMargins(0, 0, 0, 8);
    stepRailColumnLayout->setSpacing(0);
    if (stepRail)
        stepRailColumnLayout->addWidget(stepRail);
    stepRailColumnLayout->addSpacing(6);
    auto *showRule = new QFrame(stepRailColumn);
    showRule->setObjectName(QStringLiteral("showRailRule"));
    showRule->setFrameShape(QFrame::HLine);
    showRule->setFrameShadow(QFrame::Sunken);
    stepRailColumnLayout->addWidget(showRule);
    stepRailColumnLayout->addSpacing(6);
    if (showRailButton)
        stepRailColumnLayout->addWidget(showRailButton, 0, Qt::AlignHCenter);
    stepRailColumnLayout->addStretch();
    if (railHelpButton)
        stepRailColumnLayout->addWidget(railHelpButton, 0, Qt::AlignHCenter);
    auto *railHostLayout = new QVBoxLayout(railColumnHost);
    railHostLayout->setContentsMargins(0, 0, 0, 0);
    auto *railRow = new QHBoxLayout;
    railRow->setContentsMargins(0, 0, 0, 0);
    railRow->setSpacing(4);
    railRow->addWidget(stepRailColumn);
    railHostLayout->addLayout(railRow, 1);

    // The view area: the tabs with the canvas and the result views.
    viewArea = new QWidget;
    viewArea->setObjectName(QStringLiteral("viewArea"));
    auto *viewLayout = new QVBoxLayout(viewArea);
    viewTabs = new QTabWidget(viewArea);
    viewTabs->setObjectName(QStringLiteral("viewTabs"));
    // Qt then hides the tab bar whenever fewer than two tabs are left.
    viewTabs->setTabBarAutoHide(true);
    // Must be made before the section editor, the zoom buttons and the drawing bar, which all take
    // the canvas as an argument.
    canvas_ = new SlopeCanvas;
    canvas_->setObjectName(QStringLiteral("canvas"));
    canvas_->update();
    canvas_->setRegionsMode(true);
    // The drawing bar is made further down. SectionServices::showDrawBar returns at once without
    // its widgets, so the editor can be built first.
    buildSectionEditor();
    // Narrow enough that the window, with both cards open, fits a 1,024 px screen with its frame.
    canvas_->setMinimumWidth(kCanvasMinWidth);
    // The Show page was made together with the step pages, when there was no canvas yet, so it is
    // handed over here.
    showPage_->setCanvas(canvas_);
    parts_.lambdaTab = new LambdaTab;
    baseStressTab_ = new BaseStressTab;
    baseStressTab_->setZoomIcons(barIcon(QStringLiteral("zoom-in")), barIcon(QStringLiteral("zoom-out")),
                                 barIcon(QStringLiteral("arrows-maximize")));
    // No wider a floor than the canvas's: its row of switches and buttons would widen the window.
    baseStressTab_->setMinimumWidth(kCanvasMinWidth);
    alongSurfaceTab_ = new tarvelo::AlongSurfaceTab;
    viewTabs->addTab(canvas_, tr("Cross Section"));
    viewTabs->addTab(parts_.lambdaTab, tr("F.S. vs Lambda"));
    viewTabs->addTab(baseStressTab_, tr("Base Stresses"));
    viewTabs->addTab(alongSurfaceTab_, tr("Along Slip Surface"));
    // With the results details shown, the tabs take three parts of the height to their one; while
    // the details are hidden the tabs have it all.
    viewLayout->addWidget(viewTabs, 3);
    // Connected after the tabs were added, because adding the first tab already sends
    // currentChanged and the window is not yet ready to answer it.
    connect(viewTabs, &QTabWidget::currentChanged, this, &MainWindow::onRightTabChanged);

    // The zoom buttons and the drawing bar float over the canvas.
    zoomButtons = new QWidget(canvas_);
    zoomButtons->setObjectName(QStringLiteral("zoomButtons"));
    // Without a filled background the section drawn by the canvas would show through between the
    // buttons.
    zoomButtons->setAutoFillBackground(true);
    auto *zoomLayout = new QVBoxLayout(zoomButtons);
    zoomLayout->setContentsMargins(2, 2, 2, 2);
    zoomLayout->setSpacing(2);
    const auto zoomButton = [this](const QString &name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(zoomButtons);
        button->setObjectName(name);
        button->setIcon(barIcon(icon));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(32, 32);
        button->setAutoRaise(true);
        button->setToolTip(tip);
        // The buttons never take the focus on a click, so the canvas keeps it and with it the
        // one-key tool shortcuts and the arrow keys.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    zoomAutoButton = zoomButton(QStringLiteral("zoomAuto"), QStringLiteral("viewfinder"),
                                tr("Auto: keep the whole section in view"));
    zoomAutoButton->setCheckable(true);
    // Set before the button is connected below, so the canvas gets no signal from it while the
    // window is being built.
    zoomAutoButton->setChecked(false);
    QToolButton *zoomInButton = zoomButton(QStringLiteral("zoomIn"), QStringLiteral("zoom-in"), tr("Zoom in"));
    QToolButton *zoomOutButton = zoomButton(QStringLiteral("zoomOut"), QStringLiteral("zoom-out"), tr("Zoom out"));
    QToolButton *zoomExtentButton = zoomButton(QStringLiteral("zoomExtent"), QStringLiteral("arrows-maximize"),
                                               tr("Zoom extent: the whole section"));
    for (QToolButton *button : {zoomAutoButton, zoomInButton, zoomOutButton, zoomExtentButton})
        zoomLayout->addWidget(button);
    zoomButtons->adjustSize();
    // The one checkable button reports toggled, which carries its new state; the other three are
    // plain commands and report clicked.
    connect(zoomAutoButton, &QToolButton::toggled, canvas_, &SlopeCanvas::onAutoZoomToggled);
    connect(zoomInButton, &QToolButton::clicked, canvas_, &SlopeCanvas::onZoomIn);
    connect(zoomOutButton, &QToolButton::clicked, canvas_, &SlopeCanvas::onZoomOut);
    connect(zoomExtentButton, &QToolButton::clicked, canvas_, &SlopeCanvas::onZoomExtent);

    // Shown and filled by SectionServices::showDrawBar: a state with text shows it, an empty text
    // hides it again.
    drawBar = new QWidget(canvas_);
    drawBar->setObjectName(QStringLiteral("drawBar"));
    drawBar->setAutoFillBackground(true);
    auto *drawLayout = new QVBoxLayout(drawBar);
    drawLayout->setContentsMargins(8, 3, 4, 3);
    drawLayout->setSpacing(3);
    auto *drawRow = new QHBoxLayout;
    drawRow->setContentsMargins(0, 0, 0, 0);
    drawRow->setSpacing(6);
    drawBarText = new QLabel(drawBar);
    drawBarText->setObjectName(QStringLiteral("drawBarText"));
    // layoutCanvasOverlays limits the bar's width to the canvas, so long instructions have to run
    // over several lines.
    drawBarText->setWordWrap(true);
    drawBarText->setTextFormat(Qt::PlainText); // it may quote a drawing's layer name
    drawBarFinish = new QPushButton(tr("Finish"), drawBar);
    drawBarFinish->setObjectName(QStringLiteral("drawBarFinish"));
    // With the focus left where it was, Enter goes on reaching keyPressEvent, which finishes the
    // drawing in the same way as this button.
    drawBarFinish->setFocusPolicy(Qt::NoFocus);
    auto *drawBarCancel = new QPushButton(tr("Cancel (Esc)"), drawBar);
    drawBarCancel->setObjectName(QStringLiteral("drawBarCancel"));
    drawBarCancel->setFocusPolicy(Qt::NoFocus);
    drawRow->addWidget(drawBarText);
    drawRow->addWidget(drawBarFinish);
    drawRow->addWidget(drawBarCancel);
    drawLayout->addLayout(drawRow);
    drawBarDxfMove = new QWidget(drawBar);
    drawBarDxfMove->setObjectName(QStringLiteral("drawBarDxfMove"));
    auto *dxfLayout = new QHBoxLayout(drawBarDxfMove);
    dxfLayout->setContentsMargins(0, 0, 0, 0);
    dxfLayout->setSpacing(4);
    // Makes the two offset boxes alike. The step given here is a starting value; showDrawBar sets
    // the one of the current state.
    const auto nudgeSpin = [this](const QString &name) {
        QDoubleSpinBox *spin =
            tarvelo::makeSpin(tarvelo::limits::coordinate.min, tarvelo::limits::coordinate.max, 0.0, 3, 1.0);
        spin->setParent(drawBarDxfMove);
        spin->setObjectName(name);
        spin->setSuffix(QStringLiteral(" m"));
        // The value is reported when the typing is finished, not at each key. With tracking on,
        // typing 12.5 would move the line to 1, then to 12, then to 12.5.
        spin->setKeyboardTracking(false);
        return spin;
    };
    // showDrawBar finds these two boxes by their object names and skips a name it does not find,
    // so a renamed box would silently stop being updated.
    auto *drawBarDxfDx = nudgeSpin(QStringLiteral("drawBarDxfDx"));
    auto *drawBarDxfDy = nudgeSpin(QStringLiteral("drawBarDxfDy"));
    auto *drawBarDxfFollow = new QPushButton(tr("Move with the mouse"), drawBarDxfMove);
    drawBarDxfFollow->setObjectName(QStringLiteral("drawBarDxfFollow"));
    drawBarDxfFollow->setFocusPolicy(Qt::NoFocus);
    dxfLayout->addWidget(new QLabel(tr("dx"), drawBarDxfMove));
    dxfLayout->addWidget(drawBarDxfDx);
    dxfLayout->addWidget(new QLabel(tr("dy"), drawBarDxfMove));
    dxfLayout->addWidget(drawBarDxfDy);
    dxfLayout->addWidget(drawBarDxfFollow);
    drawLayout->addWidget(drawBarDxfMove, 0, Qt::AlignLeft);
    // Its visibility is set separately from the bar's, since the offset row appears only when the
    // state asks for it.
    drawBarDxfMove->hide();
    // A child that is not hidden explicitly would appear together with the canvas.
    // layoutCanvasOverlays and showDrawBar both read this hidden state.
    drawBar->hide();
    // showDrawBar sets the boxes with their signals blocked, so its own updates do not come back
    // through these two connections as if they were typed.
    connect(drawBarDxfDx, &QDoubleSpinBox::valueChanged, this,
            [this](double dx) { parts_.sectionEditor->onDxfLineDxChanged(dx); });
    connect(drawBarDxfDy, &QDoubleSpinBox::valueChanged, this,
            [this](double dy) { parts_.sectionEditor->onDxfLineDyChanged(dy); });
    connect(drawBarDxfFollow, &QPushButton::clicked, this, [this] { parts_.sectionEditor->onDxfLineFollowMouse(); });
    // Finish calls the same method as the Enter key, and Cancel the same as Escape, so button and
    // key cannot drift apart.
    connect(drawBarFinish, &QPushButton::clicked, this, [this] { parts_.sectionEditor->finishPolylineDrawing(); });
    connect(drawBarCancel, &QPushButton::clicked, this, [this] { parts_.sectionEditor->onEscapePressed(); });

    // One-key tool shortcuts work while the canvas has the focus.
    for (QAction *action : {drawRegionAction, drawWaterTableAction, drawCrackLineAction, drawLiveLoadAction,
                            addReinforcementAction, placeTextAction, moveOffsetAction}) {
        if (action)
            canvas_->addAction(action);
    }
    // The filter places the overlays again when the canvas is resized and takes the arrow keys
    // while a DXF line is waiting to be placed.
    canvas_->installEventFilter(this);
    layoutCanvasOverlays();

    // The results details: the result rows and the full status line, under the view tabs while
    // there are rows (the results table shows and hides it).
    resultsTable = new QTableWidget(0, 4);
    resultsTable->setObjectName(QStringLiteral("resultsTable"));
    resultsTable->setHorizontalHeaderLabels({tr("Case"), tr("Method"), tr("FS"), tr("Notes")});
    resultsTable->horizontalHeader()->setStretchLastSection(true);
    // The rows are output: the cells can be selected but not typed over.
    resultsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultsDetails = new QWidget(viewArea);
    resultsDetails->setObjectName(QStringLiteral("resultsDetails"));
    auto *detailsLayout = new QVBoxLayout(resultsDetails);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    auto *detailsSplit = new QSplitter(Qt::Vertical, resultsDetails);
    detailsSplit->setObjectName(QStringLiteral("resultsDetailsSplit"));
    // Neither part can be dragged down to nothing, so the rows and the status line both stay
    // reachable.
    detailsSplit->setChildrenCollapsible(false);
    detailsSplit->addWidget(resultsTable);
    // The status line was made without a place in buildInputPanel. The scroll area takes it over
    // here, so that a long text scrolls and does not press on the table.
    if (statusLine_) {
        auto *statusHolder = new QWidget;
        auto *statusLayout = new QVBoxLayout(statusHolder);
        statusLayout->setContentsMargins(0, 2, 0, 0);
        auto *statusHint = new QLabel(tr("The whole status line of the last run (select to copy):"), statusHolder);
        statusHint->setObjectName(QStringLiteral("hint"));
        auto *statusScroll = new QScrollArea(statusHolder);
        statusScroll->setObjectName(QStringLiteral("statusFullScroll"));
        statusScroll->setWidgetResizable(true);
        statusScroll->setFrameShape(QFrame::NoFrame);
        statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        statusScroll->setWidget(statusLine_);
        statusLayout->addWidget(statusHint);
        statusLayout->addWidget(statusScroll, 1);
        detailsSplit->addWidget(statusHolder);
        detailsSplit->setStretchFactor(1, 1);
    }
    // Of the spare height the table takes two parts and the status line one.
    detailsSplit->setStretchFactor(0, 2);
    detailsLayout->addWidget(detailsSplit);
    // Hidden until there are rows, so an empty table takes no height from the section.
    resultsDetails->hide();
    viewLayout->addWidget(resultsDetails, 1);

    // The step panel floats over the view area at the left, the cases card at the right.
    stepPanel = new tarvelo::StepPanel(viewArea);
    stepPanel->setObjectName(QStringLiteral("stepPanel"));
    auto *panelLayout = new QVBoxLayout(stepPanel);
    panelLayout->setContentsMargins(7, 7, 7, 11);
    panelLayout->setSpacing(0);
    auto *panelHeader = new QWidget(stepPanel);
    panelHeader->setObjectName(QStringLiteral("stepPanelHeader"));
    auto *panelHeaderLayout = new QHBoxLayout(panelHeader);
    panelHeaderLayout->setContentsMargins(10, 6, 4, 6);
    panelHeaderLayout->setSpacing(6);
    stepPanelIcon = new QLabel(panelHeader);
    stepPanelIcon->setObjectName(QStringLiteral("stepPanelIcon"));
    stepPanelTitle = new QLabel(panelHeader);
    stepPanelTitle->setObjectName(QStringLiteral("stepPanelTitle"));
    QFont panelTitleFont = stepPanelTitle->font();
    panelTitleFont.setWeight(QFont::Bold);
    stepPanelTitle->setFont(panelTitleFont);
    stepPanelKey = new QLabel(panelHeader);
    stepPanelKey->setObjectName(QStringLiteral("stepPanelKey"));
    stepPanelKey->setStyleSheet(QStringLiteral("color: #8a8f95;"));
    stepPanelHelp = new QToolButton(panelHeader);
    stepPanelHelp->setObjectName(QStringLiteral("stepPanelHelp"));
    stepPanelHelp->setAutoRaise(true);
    stepPanelHelp->setText(QStringLiteral("?"));
    stepPanelHelp->setFocusPolicy(Qt::NoFocus);
    collapsePanelButton = new QToolButton(panelHeader);
    collapsePanelButton->setObjectName(QStringLiteral("collapsePanelButton"));
    collapsePanelButton->setAutoRaise(true);
    collapsePanelButton->setFocusPolicy(Qt::NoFocus);
    collapsePanelButton->setIcon(barIcon(QStringLiteral("collapse")));
    collapsePanelButton->setToolTip(tr("Fold the panel away (or click the open step again)"));
    panelHeaderLayout->addWidget(stepPanelIcon);
    // The title takes the spare width, which keeps the key and the two buttons at the right edge.
    panelHeaderLayout->addWidget(stepPanelTitle, 1);
    panelHeaderLayout->addWidget(stepPanelKey);
    panelHeaderLayout->addWidget(stepPanelHelp);
    panelHeaderLayout->addWidget(collapsePanelButton);
    panelLayout->addWidget(panelHeader);
    auto *panelRule = new QFrame(stepPanel);
    panelRule->setObjectName(QStringLiteral("stepPanelRule"));
    panelRule->setFrameShape(QFrame::HLine);
    panelRule->setFrameShadow(QFrame::Plain);
    panelRule->setStyleSheet(QStringLiteral("color: #e3e5e8;"));
    panelLayout->addWidget(panelRule);
    panelLayout->addWidget(settingsScroll, 1);
    connect(stepPanelHelp, &QToolButton::clicked, this, &MainWindow::showHelpForOpenPage);
    connect(collapsePanelButton, &QToolButton::clicked, this, [this] { setPanelCollapsed(!panelCollapsed_); });
    // The dragged width goes through setPanelWidth and is held to the limits there, not in the
    // panel.
    connect(stepPanel, &tarvelo::StepPanel::widthDragged, this, &MainWindow::setPanelWidth);
    // Qt hides a widget when it gets a new parent; the layoutStepPanel call further down shows the
    // card again unless it is folded.
    parts_.casesPanel->card()->setParent(viewArea);

    // The chip that stands for the folded cases card.
    parts_.casesPanel->attachToView(viewTabs, canvas_);

    // layoutStepPanel works from the view area's width and height, so it has to run at each resize
    // and at the first showing.
    viewArea->installEventFilter(this);
    if (parts_.stepPages)
        connect(parts_.stepPages, &QStackedWidget::currentChanged, this, [this] { refreshStepPanelHeader(); });
    // The first page was chosen before the connection above existed, so the header is filled once
    // by hand.
    refreshStepPanelHeader();

    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("centralArea"));
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(railColumnHost, 0);
    centralLayout->addWidget(viewArea, 1);
    setCentralWidget(central);
    // Gives the panel and the card a first place; the restored widths and folds below lay them out
    // again where they differ.
    layoutStepPanel();
    parts_.help->applyHelpTextVisibility();
    // The hints just shown or hidden include notes whose showing the search method decides.
    if (parts_.searchPage)
        parts_.searchPage->refreshSearchMethodUi();

    // The size for a first start. A stored geometry replaces it, and the fit comes last so that it
    // also holds for what was restored.
    resize(1400, 900);
    restoreWindowState();
    fitToScreen();

    // The status bar: drafting aids, snap distance, pointer readout and the message bar.
    QStatusBar *bar = statusBar();
    draftingAids_ = new DraftingAidsBar(canvas_, this);
    // snapSize is the window's copy, which the section editor asks for through snapDistance;
    // without this line it would go on using the former distance.
    connect(draftingAids_, &DraftingAidsBar::snapSizeChanged, this, [this](double size) { snapSize = size; });
    for (QWidget *aid : draftingAids_->widgets())
        bar->addWidget(aid, 0);
    // Has the stretch, so messages take the width that the drafting aids and the permanent items
    // leave.
    if (statusLine_ && statusLine_->bar())
        bar->addWidget(statusLine_->bar(), 1);

    auto *resultsSummary = new tarvelo::TabCornerLabel(tr("No results yet (F5)"));
    // The label is kept in no member here; the object name is the handle by which it can be found
    // again.
    resultsSummary->setObjectName(QStringLiteral("resultsSummary"));
    resultsSummary->setToolTip(tr("No results yet: press F5 or F.S. on the toolbar to run this case."));
    resultsSummary->setTextFormat(Qt::RichText);
    resultsSummary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label's text does not count in the width asked for, so a long summary cannot widen the
    // window.
    resultsSummary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    viewTabs->setCornerWidget(resultsSummary, Qt::TopRightCorner);
    statusFullLog = new QLabel(QStringLiteral("<a href=\"log\">%1</a>").arg(tr("Full log...")));
    statusFullLog->setObjectName(QStringLiteral("statusFullLog"));
    statusFullLog->setToolTip(tr("Every method's numbers and the search's status line"));
    // Hidden at the start, when there is no run whose log could be opened.
    statusFullLog->hide();
    auto *analysisDirectionLabel = new QLabel;
    analysisDirectionLabel->setObjectName(QStringLiteral("analysisDirectionLabel"));
    analysisDirectionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusFileName = new QLabel;
    statusFileName->setObjectName(QStringLiteral("statusFileName"));
    // An explicit minimum replaces the label's own, which is the width of its whole text. A long
    // file name is then cut off and does not hold the window wide.
    statusFileName->setMinimumWidth(30);
    // A file name is outside text: never let it be read as markup.
    statusFileName->setTextFormat(Qt::PlainText);
    // Permanent widgets stay at the right end of the bar and are not covered by a temporary
    // message.
    bar->addPermanentWidget(statusFullLog, 0);
    bar->addPermanentWidget(analysisDirectionLabel, 0);
    bar->addPermanentWidget(statusFileName, 0);

    updateWindowTitle();
    layoutCanvasOverlays();

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works wherever the focus is in this window, but not while a dialog is the active
    // window, where the key belongs to the dialog.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        // A material being dragged onto the section is what Escape ends first.
        if (parts_.materialsPage && parts_.materialsPage->materialDragging())
            parts_.materialsPage->endMaterialDrag(false);
        else
            parts_.sectionEditor->onEscapePressed();
    });

    // Goes over the buttons made so far, looking for those with both an icon and a text; pages
    // added later in the constructor are not yet among them.
    const QList<QPushButton *> pushButtons = findChildren<QPushButton *>();
    for (QPushButton *button : pushButtons) {
        QWidget *parent = button->parentWidget();
        // Buttons lying directly on the status bar keep their icon size, and so does a button
        // without a parent.
        if (!button->icon().isNull() && !button->text().isEmpty() && parent && !qobject_cast<QStatusBar *>(parent)) {
            button->setIconSize(QSize(14, 14));
            button->setProperty("iconText", true);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Help

void MainWindow::showHelpForOpenPage() {
    // Left empty when nothing below finds a topic; the guide then opens at its first one.
    QString topic;
    if (parts_.stepPages) {
        if (QWidget *page = parts_.stepPages->currentWidget()) {
            // The first link label with a usable topic wins, in the order in which findChildren
            // lists the page's labels.
            const QList<QLabel *> links = page->findChildren<QLabel *>(QStringLiteral("helpLink"));
            for (QLabel *link : links) {
                const QVariant id = link->property("helpTopic");
                // A label without the property gives an invalid variant, which is no string, and
                // is passed over like an empty id.
                if (id.typeId() == QMetaType::QString && !id.toString().isEmpty()) {
                    topic = id.toString();
                    break;
                }
            }
        }
        // A step without a link of its own opens the topic of its subject, once that is registered.
        const int step = parts_.stepPages->currentIndex();
        // The Show page comes after the last step in the stack, so its index fails this test and
        // the array is not read beyond its end.
        if (topic.isEmpty() && step >= 0 && step < kStepCount &&
            parts_.help->hasTopic(QString::fromLatin1(kStepHelpTopics[static_cast<std::size_t>(step)])))
            topic = QString::fromLatin1(kStepHelpTopics[static_cast<std::size_t>(step)]);
    }
    parts_.help->showHelp(topic);
}

// ---------------------------------------------------------------------------------------------
// Region label reactions

void MainWindow::onRegionLabelMoved(int region, double dx, double dy) {
    // The canvas reports the label's offset when a drag ends; here it is stored, shown and
    // recorded as an undo step.
    tarvelo::ProjectState &project = document_->edit();
    // Tested before anything is changed, so a number without a region leaves the document, the
    // canvas and the undo history as they were.
    if (region < 0 || region >= static_cast<int>(project.regions.size()))
        return;
    // The offsets run parallel to the regions but may be fewer. With four regions and no offsets
    // yet, moving the label of region 2 first makes four entries and then sets the third; writing
    // without the resize would go beyond the end.
    project.labelOffsets.resize(project.regions.size());
    project.labelOffsets[static_cast<std::size_t>(region)] = std::make_pair(dx, dy);
    canvas_->setLayerLabelOffsets(project.labelOffsets);
    // Recorded after the offset is in place, so the step contains the new position.
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Move Label"));
    geometry_edit::report(statusLine_, geometry_edit::kInfo,
                          tr("Label moved; right-click it for Reset label position."));
}

// ---------------------------------------------------------------------------------------------
// Window-wide keys and events

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    // One filter serves the canvas, the view area, the settings panel, the rail and the rail's
    // viewport. Events already arrive while buildUi is still making these, hence the null tests.
    // Apart from the arrow keys it only looks on and passes the event along.
    const QEvent::Type type = event->type();

    if (canvas_ && watched == canvas_) {
        if (type == QEvent::Resize)
            layoutCanvasOverlays();
        // Only while a DXF line is pending do the arrow keys belong to it; at other times the
        // canvas gets them as usual.
        if (type == QEvent::KeyPress && parts_.sectionEditor && parts_.sectionEditor->dxfLinePending()) {
            // One key press moves the line by one snap spacing. At 0.5, Left gives (-0.5, 0) and
            // Up gives (0, 0.5), y being counted upwards. A spacing of zero would move nothing, so
            // the key is then passed on.
            const double step = canvas_->draftingAids().snapSpacing;
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (step != 0.0 &&
                (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
                if (key == Qt::Key_Left)
                    parts_.sectionEditor->nudgeDxfLine(-step, 0.0);
                else if (key == Qt::Key_Right)
                    parts_.sectionEditor->nudgeDxfLine(step, 0.0);
                else if (key == Qt::Key_Up)
                    parts_.sectionEditor->nudgeDxfLine(0.0, step);
                else
                    parts_.sectionEditor->nudgeDxfLine(0.0, -step);
                // The key is used up here; otherwise the canvas would act on the same press as
                // well.
                return true;
            }
        }
    }

    if (watched == viewArea && (type == QEvent::Resize || type == QEvent::Show))
        layoutStepPanel();

    // Posted when something inside the panel changes its size needs. The call passes false because
    // the hints are already fresh in that case, and because passing true would post the next
    // request from here.
    if (settingsPanel && watched == settingsPanel && type == QEvent::LayoutRequest) {
        updateSettingsPanelFloor();
        if (parts_.stepPages)
            fitPanelToPage(false);
    }

    if (stepRail && watched == stepRail->viewport() && type == QEvent::MouseButtonPress) {
        // The filter runs before the list handles the press, so this is still the row that was
        // open before the click.
        const int row = stepRail->currentRow();
        // Kept for onRailItemClicked. With Materials open (row 1), a press on any item stores 1,
        // and only a click that ends on row 1 folds the panel. If the stack shows something else,
        // as with the Show page, -2 is stored, which no row can equal.
        railPressRow = (parts_.stepPages && parts_.stepPages->currentIndex() == row) ? row : -2;
    }

    // The fit is put off because it resizes the rail itself, which should not happen in the middle
    // of the rail's own resize event.
    if (stepRail && watched == stepRail && (type == QEvent::Resize || type == QEvent::Show) && !railFitPending)
        scheduleRailFit();

    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
    // The left side is tested first, so finishPolylineDrawing is called for Enter on the main keys
    // or the number pad and for no other key. It returns false when there was nothing to finish,
    // and the key then goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        parts_.sectionEditor->finishPolylineDrawing()) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// To be called before a command reads, writes or undoes the records.
void MainWindow::commitPendingEdits() {
    // Losing the focus makes a number box, text field or cell editor finish what it holds: the
    // typing is taken, or its guard refuses it, keeps the earlier value and says why. Either way
    // the records hold what the field shows before the command reads them.
    QWidget *focused = QApplication::focusWidget();
    // Asked before the focus is cleared: that can close and delete a cell editor, after which its
    // parents could no longer be followed.
    const bool editing = mayHoldTyping(focused);
    if (focused)
        focused->clearFocus();
    // Gives the focus a definite place after it was taken from the field, so the section's one-key
    // shortcuts work at once.
    if (canvas_)
        canvas_->setFocus(Qt::OtherFocusReason);
    // Most fields record their own step when they finish; what one left unrecorded is recorded
    // here, so that the command reads, writes or undoes a recorded state. Only after a typing:
    // a tick of a case, which is no step, must not become one because a command ran.
    if (editing)
        document_->pushSnapshotIfChanged(QStringLiteral("Edit parameters"));
}

// ---------------------------------------------------------------------------------------------
// Step rail and pages

QWidget *MainWindow::buildInputPanel() {
    // Comes first because it makes the stack and fills pageLayouts, from which the add...Page
    // calls below take the layout of their step.
    buildStepPages();
    // Its summariser is the run log's reader, installed with the runs.
    statusLine_ = new tarvelo::StatusLine;
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setWordWrap(true);
    // The summary has a label of its own, kept out of view until the frame gives it a place.
    auto *statusSummary = new QLabel(this);
    statusSummary->setObjectName(QStringLiteral("statusSummary"));
    statusSummary->setTextFormat(Qt::RichText);
    statusSummary->setWordWrap(true);
    // The label is a child of the window but in no layout, so unless hidden it would appear at the
    // window's top left corner.
    statusSummary->hide();
    statusLine_->setSummaryShown(false);
    statusLine_->setSummaryLabel(statusSummary);

    // The order counts: addSearchPage takes the trial circle group from the analysis page and puts
    // itself into the slip surface page. If those came later it would get no group and fall back
    // to the end of the step's layout.
    addAnalysisPage();
    addSlipSurfacePage();
    addSearchPage();
    addResultsPage();

    // The stretch takes up spare height and keeps the content at the top. It is added after the
    // pages above, so that what addSearchPage appends to the Analysis step, the End angles box,
    // stays above it.
    for (QVBoxLayout *layout : pageLayouts) {
        if (layout)
            layout->addStretch(0);
    }
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("inputPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(parts_.stepPages, 1);
    return panel;
}

// Every segmented control of the pages set from its hidden combo box or check boxes, without
// the control's signals: after values were set with the combos' signals blocked.
void MainWindow::refreshSegmentedFromCombos() {
    // The pages are made one after the other and a call can come in between, so each is tested.
    if (parts_.analysisPage)
        parts_.analysisPage->refreshSegmentedFromCombos();
    if (parts_.slipSurfacePage)
        parts_.slipSurfacePage->refreshSegmentedFromCombos();
}

void MainWindow::buildStepPages() {
    parts_.stepPages = new QStackedWidget;
    parts_.stepPages->setObjectName(QStringLiteral("stepPages"));
    // Each page gets the index that its rail row, its Page value and the arrays at the top of the
    // file use. Object names count from 1, so index 0 is stepPage1.
    for (int i = 0; i < kStepCount; ++i) {
        auto *page = new tarvelo::StepPage(parts_.stepPages);
        page->setObjectName(QStringLiteral("stepPage%1").arg(i + 1));
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pageLayouts[static_cast<std::size_t>(i)] = layout;
        parts_.stepPages->addWidget(page);
    }

    stepRail = new QListWidget;
    stepRail->setObjectName(QStringLiteral("stepRail"));
    // A provisional width; the measured one is set after the items are in.
    stepRail->setFixedWidth(56);
    stepRail->setSpacing(0);
    // Records the current state of the labels, which showRailLabels compares before it has the
    // style applied again.
    stepRail->setProperty("railLabels", true);
    stepRail->setIconSize(QSize(30, 30));
    // fitStepRailWidth adds the scroll position to pixel heights, so the bar has to count in
    // pixels and not in items.
    stepRail->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    stepRail->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A view does not own its delegate; the parent given here is what deletes it.
    stepRail->setItemDelegate(new RailItemDelegate(stepRail));
    // A changed range means the items need more or less room than the rail has, so its size is
    // worked out again.
    connect(stepRail->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scheduleRailFit(); });
    connect(stepRail->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scheduleRailFit(); });
    stepRail->installEventFilter(this);

    // The style may set the rail's font, and it does so on polishing; reading the font earlier
    // would measure the wrong one.
    stepRail->ensurePolished();
    QFont measuring = stepRail->font();
    measuring.setPointSize(8);
    // Measured in bold because the selected item is drawn bold, in line with RailItemDelegate.
    measuring.setWeight(QFont::Bold);
    const QFontMetrics metrics(measuring);
    // Rail labels are shown as written; titles and tool tips are translated.
    const QStringList labels = {QStringLiteral("Geometry"),     QStringLiteral("Materials"), QStringLiteral("Water"),
                                QStringLiteral("Loads"),        QStringLiteral("Reinforce"), QStringLiteral("Analysis"),
                                QStringLiteral("Slip surface"), QStringLiteral("Results")};
    // Finds the widest single word, starting with the one on the Show button, which stands in the
    // same column. "Slip surface" counts as two words, so a label of two words does not make the
    // rail wider.
    int labelWidth = metrics.horizontalAdvance(tr("Show"));
    for (const QString &label : labels) {
        for (const QString &word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(word));
    }
    QFont itemFont = QApplication::font();
    itemFont.setPointSize(8);
    itemFont.setWeight(QFont::Normal);
    for (int i = 0; i < kStepCount; ++i) {
        const QString label = tarvelo::railLabelLines(labels[i], metrics, labelWidth);
        auto *item =
            new QListWidgetItem(barIcon(QString::fromLatin1(kStepIconNames[static_cast<std::size_t>(i)])), label);
        // The text is kept a second time here, because showRailLabels empties the item's text to
        // hide the label and needs this copy to bring it back.
        item->setData(Qt::UserRole, label);
        item->setData(Qt::FontRole, itemFont);
        // The first arg fills both places of %1, so item 0 reads "1 Geometry (Ctrl+1)" in English.
        item->setData(Qt::ToolTipRole,
                      tr("%1 %2 (Ctrl+%1)").arg(i + 1).arg(tr(kStepTitles[static_cast<std::size_t>(i)])));
        item->setData(Qt::TextAlignmentRole, int(Qt::AlignHCenter | Qt::AlignTop));
        stepRail->addItem(item);
    }
    stepRail->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    stepRail->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stepRail->ensurePolished();
    const QMargins margins = stepRail->contentsMargins();
    // The column's hint comes from the delegate and is therefore the bold width. fitStepRailWidth
    // works it out again from the real frame once the rail has been laid out.
    stepRail->setFixedWidth(stepRail->sizeHintForColumn(0) + 2 * stepRail->spacing() + margins.left() +
                            margins.right());
    // The stack already shows its first page, so the row is set before the connection below and
    // needs no answer.
    stepRail->setCurrentRow(0);

    connect(stepRail, &QListWidget::currentRowChanged, this, &MainWindow::onRailRowChanged);
    // Mouse presses on the items arrive at the viewport and not at the list itself, so it needs
    // the filter as well as the rail.
    stepRail->viewport()->installEventFilter(this);
    connect(stepRail, &QListWidget::itemClicked, this, &MainWindow::onRailItemClicked);
    // Pages differ in height, so a change of page measures the panel afresh and drops the sizes
    // remembered for the page before.
    connect(parts_.stepPages, &QStackedWidget::currentChanged, this, [this] {
        if (parts_.stepPages && settingsPanel)
            fitPanelToPage(true);
    });

    // The Show page lives in the same stack as the steps but has no rail row; it is reached
    // through showPageIndex.
    auto *showHost = new tarvelo::StepPage(parts_.stepPages);
    showHost->setObjectName(QStringLiteral("showPageHost"));
    auto *showLayout = new QVBoxLayout(showHost);
    showLayout->setContentsMargins(0, 0, 0, 0);
    showPage_ = new ShowPage(document_, parts_.help, viewGroupActions);
    showLayout->addWidget(showPage_);
    // The controls belong to the Show page. The window keeps pointers to them, through which the
    // section editor asks whether and how to label the regions.
    regionLabelsCheck = showPage_->regionLabelsCheck();
    regionLabelModeCombo = showPage_->regionLabelModeCombo();
    connect(showPage_, &ShowPage::regionLabelsEdited, this, &MainWindow::onAxisSettingsChanged);
    // The page exists before the section editor does, so an early request finds none and is
    // dropped.
    connect(showPage_, &ShowPage::regionsRedrawNeeded, this, [this] {
        if (parts_.sectionEditor)
            parts_.sectionEditor->rebuildCanvasRegions();
    });
    AxesSettingsBox *axes = showPage_->axes();
    axes->resetPositionButton()->setIcon(barIcon(QStringLiteral("axes")));
    connect(axes, &AxesSettingsBox::edited, this, &MainWindow::onAxisSettingsChanged);
    connect(axes, &AxesSettingsBox::resetPositionRequested, this, &MainWindow::onResetAxisPosition);
    // Added after the steps, so its index lies beyond theirs, and a test against kStepCount tells
    // a step from the Show page.
    showPageIndex = parts_.stepPages->addWidget(showHost);

    showRailButton = new QToolButton;
    showRailButton->setObjectName(QStringLiteral("showRailButton"));
    showRailButton->setCheckable(true);
    showRailButton->setAutoRaise(true);
    showRailButton->setToolTip(tr("Show"));
    showRailButton->setIcon(barIcon(QStringLiteral("eye")));
    showRailButton->setIconSize(QSize(30, 30));
    showRailButton->setText(tr("Show"));
    showRailButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Connected to clicked and not to toggled: the code also sets the button's checked state
    // itself, and that must not open or fold the page.
    connect(showRailButton, &QToolButton::clicked, this, [this] { openShowPage(); });

    railHelpButton = new QToolButton;
    railHelpButton->setObjectName(QStringLiteral("railHelpButton"));
    railHelpButton->setAutoRaise(true);
    railHelpButton->setIcon(barIcon(QStringLiteral("help")));
    railHelpButton->setIconSize(QSize(20, 20));
    railHelpButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    railHelpButton->setToolTip(tr("User guide (F1)"));
    // An empty id matches no topic, so the guide opens at its first topic.
    connect(railHelpButton, &QToolButton::clicked, this, [this] { parts_.help->showHelp(QString()); });
}

QVBoxLayout *MainWindow::pageLayout(Page page) const {
    // Gives null for a value that is no step; callers test for it before adding anything.
    const int index = static_cast<int>(page);
    return index >= 0 && index < kStepCount ? pageLayouts[static_cast<std::size_t>(index)] : nullptr;
}

// Selecting the row changes the page through onRailRowChanged. That also works from the Show page,
// because openShowPage has left the rail without a current row. The panel is unfolded in any case,
// as the step may be current but folded away.
void MainWindow::goToPage(Page page) {
    if (stepRail)
        stepRail->setCurrentRow(static_cast<int>(page));
    setPanelCollapsed(false);
}

void MainWindow::openShowPage() {
    // Three cases: a folded panel opens on the Show page, an open Show page folds, and from an
    // open step the panel changes to the Show page.
    if (!parts_.stepPages || showPageIndex < 0)
        return;
    if (panelCollapsed_) {
        setPanelCollapsed(false);
    } else if (parts_.stepPages->currentIndex() == showPageIndex) {
        setPanelCollapsed(true);
        // The click has already switched the checkable button off, but the Show page is still the
        // current one behind the folded panel, so the mark is put back.
        if (showRailButton)
            showRailButton->setChecked(true);
        return;
    }
    // Clears the rail's row so that a later click on the same step is a change of row again. If
    // the row stayed, the rail would send nothing and the stack would remain on the Show page.
    if (stepRail)
        stepRail->setCurrentRow(-1);
    parts_.stepPages->setCurrentIndex(showPageIndex);
    // Needed when the page was current but folded: the click has then just switched the button
    // off.
    if (showRailButton)
        showRailButton->setChecked(true);
}

void MainWindow::onRailRowChanged(int row) {
    // openShowPage clears the row and sets the page itself, so a negative row is not answered
    // here.
    if (row < 0)
        return;
    if (parts_.stepPages)
        parts_.stepPages->setCurrentIndex(row);
    // setChecked sends no clicked signal, so this does not lead back into openShowPage.
    if (showRailButton)
        showRailButton->setChecked(false);
}

void MainWindow::onRailItemClicked(QListWidgetItem *item) {
    // railPressRow was taken before the press changed the rail's row, so only a click on the
    // step that was already open folds the panel.
    const int row = stepRail && item ? stepRail->row(item) : -1;
    // With the panel folded, a click on any step only opens it; the press has already chosen the
    // page.
    if (panelCollapsed_)
        setPanelCollapsed(false);
    else if (row >= 0 && row == railPressRow && parts_.stepPages && parts_.stepPages->currentIndex() == row)
        setPanelCollapsed(true);
    // The noted row is good for one click; -2 keeps it from being matched with a later one.
    railPressRow = -2;
}

void MainWindow::fitStepRailWidth() {
    // Setting the width or height sends resize events that can lead back here, and railFitting
    // stops the second entry. Without items there is nothing to measure.
    if (!stepRail || railFitting || stepRail->count() == 0)
        return;
    railFitting = true;
    const QScrollBar *vertical = stepRail->verticalScrollBar();
    const QScrollBar *horizontal = stepRail->horizontalScrollBar();
    // What the rail needs beyond its viewport, mainly the frame. A visible scroll bar is taken
    // out, since the fitted rail should need none: width 70, viewport 52 and a bar of 14 leave 4.
    const int chromeX =
        stepRail->width() - stepRail->viewport()->width() - (vertical->isVisible() ? vertical->width() : 0);
    const int chromeY =
        stepRail->height() - stepRail->viewport()->height() - (horizontal->isVisible() ? horizontal->height() : 0);
    const int w = stepRail->sizeHintForColumn(0);
    // No positive hint means that the items cannot be measured yet, and the present width is kept.
    if (w > 0) {
        const int width = w + 2 * stepRail->spacing() + chromeX;
        if (width != stepRail->width())
            stepRail->setFixedWidth(width);
    }
    const QRect last = stepRail->visualItemRect(stepRail->item(stepRail->count() - 1));
    if (last.isValid()) {
        // The rectangle is in viewport coordinates, so the scroll position is added to get the
        // full height. QRect::bottom is the last row inside, hence the 1: with a frame of 2,
        // bottom 479, no spacing and no scrolling the rail becomes 482 high.
        const int h = chromeY + last.bottom() + stepRail->spacing() + vertical->value() + 1;
        // An unchanged height is not set again, which lets the chain of fit, resize and next fit
        // come to rest.
        if (h > 0 && h != stepRail->height())
            stepRail->setFixedHeight(h);
    }
    railFitting = false;
}

// Gathers requests: however many events ask for it in one turn of the event loop, one fit runs
// afterwards, when their layout changes are done.
void MainWindow::scheduleRailFit() {
    if (railFitPending)
        return;
    railFitPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the fit, so that a change caused by the fit itself can ask for another
        // round. That ends once width and height already match.
        railFitPending = false;
        fitStepRailWidth();
    });
}

void MainWindow::showRailLabels(bool on) {
    if (!stepRail)
        return;
    for (int i = 0; i < stepRail->count(); ++i) {
        QListWidgetItem *item = stepRail->item(i);
        // An empty text also makes RailItemDelegate leave the icon where the view puts it.
        item->setText(on ? item->data(Qt::UserRole).toString() : QString());
    }
    if (showRailButton)
        showRailButton->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    stepRail->setSpacing(on ? 0 : 4);
    // A style sheet rule that tests a property is not applied again by itself when the property
    // changes; taking the style off and putting it on does that, and is skipped when the state is
    // the same.
    if (stepRail->property("railLabels").toBool() != on) {
        stepRail->setProperty("railLabels", on);
        stepRail->style()->unpolish(stepRail);
        stepRail->style()->polish(stepRail);
    }
    // Places the items at once, because the fit below reads the last item's rectangle and would
    // otherwise get the old one.
    stepRail->doItemsLayout();
    fitStepRailWidth();
}

// ---------------------------------------------------------------------------------------------
// Step panel sizing and canvas overlays

void MainWindow::layoutStepPanel() {
    // Called during construction and from event filters, so any of these may still be missing.
    if (!stepPanel || !viewArea || !viewArea->layout())
        return;
    viewArea->setAutoFillBackground(true);
    // The margins beside the tabs lie open around the floating cards. In the canvas's colour they
    // look like part of it. The palette is replaced only when the colours differ, as each
    // replacement sends change events.
    if (canvas_) {
        const QColor canvasColour = canvas_->palette().color(QPalette::Window);
        if (canvasColour != viewArea->palette().color(QPalette::Window)) {
            QPalette palette = viewArea->palette();
            palette.setBrush(QPalette::All, QPalette::Window, QBrush(canvasColour));
            viewArea->setPalette(palette);
        }
    }
    tarvelo::StepPanel *casesCard = parts_.casesPanel ? parts_.casesPanel->card() : nullptr;
    const bool casesFolded = parts_.casesPanel && parts_.casesPanel->casesFolded();
    int cardWidth = 0;
    // The panel stands at x = 4 and is panelWidth_ + 12 wide. For a width of 330 it ends at 346
    // and the tabs begin at 350, a gap of 4. A folded panel leaves no margin.
    const int left = panelCollapsed_ ? 0 : panelWidth_ + 20;
    int right = 0;
    if (casesCard) {
        // The card is drawn 12 wider than cardWidth, so 12 is taken off its minimum before
        // comparing. A stored width smaller than the content needs gives way to the content.
        cardWidth = std::max(casesCard->minimumSizeHint().width() - 12, parts_.casesPanel->casesCardWidth());
        right = casesFolded ? 0 : cardWidth + 20;
    }
    QLayout *layout = viewArea->layout();
    const QMargins margins = layout->contentsMargins();
    // Setting margins makes the layout run again, so equal ones are left alone; this method is
    // called often.
    if (margins.left() != left || margins.right() != right)
        layout->setContentsMargins(left, margins.top(), right, margins.bottom());

    // A view area 600 high gives 592, which from y = 4 leaves 4 px free below. A very low one
    // still gives 12 and never a negative height.
    const int height = std::max(0, viewArea->height() - 20) + 12; // from y = 4 to y2 = max(0, H - 20) + 15
    const int width = viewArea->width();
    if (casesCard) {
        casesCard->setVisible(!casesFolded);
        if (!casesFolded) {
            // For a cardWidth of 272 the card starts 288 from the right edge and ends 4 from it,
            // inside the margin of 292 set above.
            casesCard->setGeometry(width - cardWidth - 16, 4, cardWidth + 12, height);
            casesCard->raise();
        }
        // Called whether the card is folded or not, so that the chip can be shown in the one case
        // and put away in the other.
        parts_.casesPanel->placeCasesFoldedLabel();
    }
    stepPanel->setVisible(!panelCollapsed_);
    if (!panelCollapsed_) {
        stepPanel->setGeometry(4, 4, panelWidth_ + 12, height);
        // The panel is a sibling of the view tabs, and raising it keeps it in front of them.
        stepPanel->raise();
    }
}

void MainWindow::setPanelWidth(int width) {
    // Holds a dragged width to the limits: 100 becomes 330 and 900 becomes 600.
    width = std::clamp(width, kPanelMinWidth, kCardMaxWidth);
    if (width == panelWidth_)
        return;
    panelWidth_ = width;
    layoutStepPanel();
}

void MainWindow::setPanelCollapsed(bool collapsed) {
    // Without a step panel the request is dropped and panelCollapsed_ keeps its value, so nothing
    // is remembered for later.
    if (!stepPanel || collapsed == panelCollapsed_)
        return;
    // Set before the layout call, which reads it to decide on the margin and on the panel's
    // visibility.
    panelCollapsed_ = collapsed;
    layoutStepPanel();
    if (!collapsePanelButton)
        return;
    if (collapsed) {
        collapsePanelButton->setIcon(tarvelo::icons::mirrored(QStringLiteral("collapse")));
        collapsePanelButton->setToolTip(tr("Open the panel"));
    } else {
        collapsePanelButton->setIcon(barIcon(QStringLiteral("collapse")));
        collapsePanelButton->setToolTip(tr("Fold the panel away (or click the open step again)"));
    }
}

void MainWindow::refreshStepPanelHeader() {
    if (!stepPanelTitle || !parts_.stepPages)
        return;
    const int i = parts_.stepPages->currentIndex();
    QIcon icon;
    // An index within the steps gives the numbered title and the Ctrl key: index 5 reads "6
    // Analysis" with Ctrl+6.
    if (i >= 0 && i < kStepCount) {
        icon = barIcon(QString::fromLatin1(kStepIconNames[static_cast<std::size_t>(i)]));
        stepPanelTitle->setText(tr("%1 %2").arg(i + 1).arg(tr(kStepTitles[static_cast<std::size_t>(i)])));
        if (stepPanelKey)
            stepPanelKey->setText(QStringLiteral("Ctrl+%1").arg(i + 1));
    } else {
        // Any other index is the Show page, which has no number, so the key is cleared and does
        // not keep that of the step before.
        icon = barIcon(QStringLiteral("eye"));
        stepPanelTitle->setText(tr("Show"));
        if (stepPanelKey)
            stepPanelKey->clear();
    }
    // The pixel ratio is passed on so that the icon is drawn at the screen's real resolution and
    // stays sharp on a scaled display.
    if (stepPanelIcon)
        stepPanelIcon->setPixmap(icon.pixmap(QSize(22, 22), devicePixelRatioF(), QIcon::Normal, QIcon::Off));
    if (stepPanelHelp)
        stepPanelHelp->setToolTip(tr("Help on this page"));
}

// Sets the settings panel's minimum height to what the open page needs. With all set, remembered
// sizes are dropped first.
void MainWindow::fitPanelToPage(bool all) {
    if (!parts_.stepPages || !settingsPanel)
        return;
    // Only a change of page needs the cached hints dropped: a change inside the page has dropped
    // them on its way up. Dropping them on every layout request would post the next one, so the
    // idle window would lay itself out without end.
    if (all) {
        for (int i = 0; i < parts_.stepPages->count(); ++i)
            parts_.stepPages->widget(i)->updateGeometry();
        parts_.stepPages->updateGeometry();
        // Each layout between the stack and the settings panel keeps its own remembered size, so
        // all of them on the way up have to be invalidated; one left out would go on giving the
        // former page's height.
        for (QWidget *w = parts_.stepPages; w; w = w->parentWidget()) {
            if (w->layout())
                w->layout()->invalidate();
            // The settings panel is the last one measured below; the scroll area above it does not
            // enter the height.
            if (w == settingsPanel)
                break;
        }
    }
    if (QLayout *layout = settingsPanel->layout()) {
        layout->activate();
        // As a minimum, the wanted height makes the scroll area scroll. Without it the resizable
        // panel could be pressed below its preferred height on a low window.
        const int wanted = layout->sizeHint().height();
        if (wanted != settingsPanel->minimumHeight())
            settingsPanel->setMinimumHeight(wanted);
    }
}

void MainWindow::fitPagesToNarrowPanel() {
    // These three steps have their content by the time buildUi calls this; the other steps are
    // filled later in the constructor.
    for (Page page : {Analysis, SlipSurface, Results}) {
        QVBoxLayout *layout = pageLayout(page);
        QWidget *pageWidget = layout ? layout->parentWidget() : nullptr;
        if (!pageWidget)
            continue;
        // Forms on these pages put a long label above its field rather than widen the panel.
        const QList<QFormLayout *> forms = pageWidget->findChildren<QFormLayout *>();
        for (QFormLayout *form : forms) {
            // A form that keeps its fields at their own size is taken to be laid out on purpose
            // and keeps its labels beside them.
            if (form->fieldGrowthPolicy() == QFormLayout::FieldsStayAtSizeHint)
                continue;
            form->setRowWrapPolicy(QFormLayout::WrapLongRows);
            for (int row = 0; row < form->rowCount(); ++row) {
                // A row that spans both columns has no label item, and a label cell may hold some
                // other widget; both are passed over.
                QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
                if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                    label->setWordWrap(true);
            }
        }
    }
}

void MainWindow::updateSettingsPanelFloor() {
    // With no minimum of its own, the scroll area follows the panel's width, which has its limits
    // in setPanelWidth. The test avoids a further layout request, since this runs in answer to
    // one.
    if (settingsScroll && settingsScroll->minimumWidth() != 0)
        settingsScroll->setMinimumWidth(0);
}

// Places what floats on the canvas and then tells the canvas which areas to keep free. It runs on
// a canvas resize and whenever the drawing bar or the cases chip changes.
void MainWindow::layoutCanvasOverlays() {
    if (!canvas_)
        return;
    const int width = canvas_->width();
    const int height = canvas_->height();
    if (zoomButtons) {
        // The buttons are in no layout of the canvas, so their size has to be brought up to date
        // before their place in the lower right corner, 8 px from both edges, is worked out.
        zoomButtons->adjustSize();
        zoomButtons->move(width - zoomButtons->width() - 8, height - zoomButtons->height() - 8);
        zoomButtons->raise();
    }
    // An invalid rectangle stands for no chip on the canvas, and both uses below test for that.
    const QRect chip = parts_.casesPanel ? parts_.casesPanel->casesFoldedLabelOnCanvas() : QRect();
    // Asks whether the bar was hidden explicitly, not whether it can be seen: it is also placed
    // while another tab covers the canvas and is then right when the section comes back.
    if (drawBar && !drawBar->isHidden()) {
        // Leaves 8 px on both sides but does not go below 200, so that the wrapped text stays
        // readable. The width is limited before adjustSize, which works out the height from it.
        drawBar->setMaximumWidth(std::max(200, width - 16));
        drawBar->adjustSize();
        // Centred, but not nearer than 8 px to the left edge: a bar 300 wide on a canvas of 800
        // starts at 250.
        const int x = std::max(8, (width - drawBar->width()) / 2);
        int y = 8;
        if (zoomButtons && QRect(x, 8, drawBar->width(), drawBar->height()).intersects(zoomButtons->geometry()))
            y = zoomButtons->geometry().bottom() + 8;
        // Where the chip would be covered, the bar moves 8 px below it: a chip ending at 39 puts
        // the bar at 47. The larger y is kept, so a bar already lower does not move up.
        if (chip.isValid() && QRect(x, y, drawBar->width(), drawBar->height()).intersects(chip))
            y = std::max(y, chip.bottom() + 8);
        drawBar->move(x, y);
        drawBar->raise();
    }
    // The rectangles are in canvas coordinates, which holds for the widgets because they are
    // children of the canvas. Only what can be seen now takes room from the labels, so here
    // isVisible is the right question.
    std::vector<QRectF> keepOut;
    if (zoomButtons && zoomButtons->parentWidget() == canvas_ && zoomButtons->isVisible())
        keepOut.emplace_back(zoomButtons->geometry());
    if (drawBar && drawBar->parentWidget() == canvas_ && drawBar->isVisible())
        keepOut.emplace_back(drawBar->geometry());
    if (chip.isValid())
        keepOut.emplace_back(QRectF(chip.x(), chip.y(), chip.width(), chip.height()));
    // Passed on even when the list is empty, so that areas kept free before are released again.
    canvas_->setFsLabelKeepOut(std::move(keepOut));
    canvas_->update();
}

QStackedWidget *MainWindow::tabsStack() const {
    if (!viewTabs)
        return nullptr;
    // The name is the one Qt itself gives the stack inside a tab widget. The search stays with
    // direct children, so a tab widget nested in one of the pages is not found in its place.
    // Callers have to expect null.
    return viewTabs->findChild<QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"),
                                                 Qt::FindDirectChildrenOnly);
}

void MainWindow::onRightTabChanged(int index) {
    // The feed is told of each tab that comes up. It is made after buildUi, so it may still be
    // missing here.
    if (parts_.resultTabsFeed && viewTabs)
        parts_.resultTabsFeed->onTabShown(viewTabs->widget(index));
    // Compared by widget and not by index, so the order of the tabs can change. An index of -1,
    // when no tab is left, gives a null widget and counts as having left the section.
    if (viewTabs && viewTabs->widget(index) == canvas_) {
        parts_.sectionEditor->setSectionToolsEnabled(true);
        return;
    }
    // Leaving the section ends any drawing in progress.
    parts_.sectionEditor->setSectionToolsEnabled(false);
}
