#pragma once

#include "document/ProjectDocument.h"
#include "engine/geometry_region.h"
#include "widgets/HelpWindow.h"

#include <QIcon>
#include <QMainWindow>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QCloseEvent;
class QDialog;
class QDoubleSpinBox;
class QEvent;
class QFontMetrics;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QUndoStack;
class QVBoxLayout;
class SlopeCanvas;

namespace slope_stability {
class GeometryEngine;
}

namespace tarvelo {
struct TmdDescription;
class CasesPanel;
class CoordinateTables;
class GeometryPage;
class FitScroll;
class ReadoutLabel;
class SelectedOnEntryEdit;
class StatusLine;
class StepPanel;
class TabCornerLabel;
class SectionEditor;
template <typename Base> class StretchList;
} // namespace tarvelo

// The one main window. Its members belong to many subsystems: each group below is headed by
// its subsystem and defined in that subsystem's mainwindow_<subsystem>.cpp file.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // ---- Window frame (mainwindow_shell.cpp) ----

    // The steps of the rail, in rail order; the value is the rail row and the page index.
    enum Page { Geometry = 0, Materials, Water, Loads, Reinforce, Analysis, SlipSurface, Results };
    static constexpr int kStepCount = 8;
    static const std::array<const char *, kStepCount> kStepTitles;
    static const std::array<const char *, kStepCount> kStepIconNames;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void saveWindowState();
    void restoreWindowState();
    void buildUi();
    void commitPendingEdits();

    // Step rail and pages
    void buildStepPages();
    QVBoxLayout *pageLayout(Page page) const;
    void goToPage(Page page);
    void openShowPage();
    static QString railLabelLines(const QString &text, const QFontMetrics &metrics, int width);
    void fitStepRailWidth();
    void scheduleRailFit();
    void showRailLabels(bool on);

    // Step panel sizing and canvas overlays
    void layoutStepPanel();
    void setPanelCollapsed(bool collapsed);
    void setPanelWidth(int width);
    void refreshStepPanelHeader();
    void fitPanelToPage(bool all);
    void fitPagesToNarrowPanel();
    void updateSettingsPanelFloor();
    void layoutCanvasOverlays();
    QStackedWidget *tabsStack() const;
    void onRightTabChanged(int index);

    // Field factories and table helpers shared by the input pages
    static void numericColumns(QTableWidget *table, const std::vector<int> &columns);
    void greyUntilSelected(QTableWidget *table, QPushButton *deleteButton);

    // Region label reactions
    void onRegionLabelMoved(int region, double dx, double dy);
    void resetRegionLabelPosition(int region);

    // The snap distance typed into the status bar, "2.5", "2.5m" or " 2.5 M ": the number, or
    // nothing when the text is not one (read in the neutral locale whatever the user's).
    static std::optional<double> parseSnapDistance(const QString &text);

    // ---- menus, tool bar, Show page, help and title, axes and drafting aids, defaults ----
    // (members of the frame's commands; defined in mainwindow_menus*.cpp)

    // Menus and tool bar (mainwindow_menus.cpp)
    void buildMenuBar();
    void buildToolBar();
    // The one source of the window's icons: "tabler:<name>" is recoloured from the theme,
    // anything else comes from the icon cache.
    QIcon barIcon(const QString &name) const;
    void showAboutBox();

    QAction *newProjectAction = nullptr;
    QAction *openProjectAction = nullptr;
    QAction *saveProjectAction = nullptr;
    QAction *newFromTemplateAction = nullptr;
    QAction *newFromAiAction = nullptr;
    QAction *printReportAction = nullptr;
    QAction *exportPictureAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QAction *copyPictureAction = nullptr;
    QAction *moveOffsetAction = nullptr;
    QAction *renumberAction = nullptr;
    QMenu *showMenu = nullptr;
    std::vector<QAction *> viewGroupActions; // by view-group bit; null for bits 8 and 10
    QAction *showPageAction = nullptr;
    QAction *drawRegionAction = nullptr;
    QAction *splitLineAction = nullptr;
    QAction *splitDxfAction = nullptr;
    QAction *drawWaterTableAction = nullptr;
    QAction *drawCrackLineAction = nullptr;
    QAction *drawLiveLoadAction = nullptr;
    QAction *addReinforcementAction = nullptr;
    QAction *placeTextAction = nullptr;
    QAction *placeArrowAction = nullptr;
    QList<QAction *> drawToolActions; // the whole Draw menu, separators included
    QAction *gridSearchAction = nullptr;
    QAction *showContourAction = nullptr;
    QAction *selectAction = nullptr;
    QAction *moveObjectAction = nullptr;
    QAction *deleteObjectAction = nullptr;
    QAction *searchAction = nullptr;     // the run action, made by createSearchAction
    QPointer<QDialog> textArrowsDialog; // the "Text and arrows" dialog, made with the search panel

    // Show page and view groups (mainwindow_menus_show.cpp)
    struct ViewGroupEntry {
        int group;            // the canvas's view-group bit
        const char *menuText; // View > Show entry, with its mnemonic
        const char *label;    // the Show page's check box
    };
    static const std::vector<ViewGroupEntry> &viewGroupEntries();
    void applyViewGroups(unsigned mask);
    void syncViewGroupChecks();
    unsigned viewGroupsMask() const;
    void showAllOrNone(bool show);
    QWidget *buildShowPage();
    void makeRegionLabelControls();

    std::vector<class QAbstractButton *> showPageChecks; // by view-group bit; null for bits 8 and 10
    QCheckBox *sameMaterialEdgesCheck = nullptr;
    QCheckBox *regionLabelsCheck = nullptr;
    class QComboBox *regionLabelModeCombo = nullptr;

    // Help topics, window title, zoom and preferences (mainwindow_menus_help.cpp)
    void addHelpTopic(const QString &id, const QString &title, const QString &body);
    void helpTopic(QLabel *label, const QString &id, const QString &title);
    void showHelp(const QString &id);
    void registerHint(QLabel *label);
    void applyHelpTextVisibility();
    void updateWindowTitle();

    std::vector<tarvelo::HelpTopic> helpTopics;
    tarvelo::HelpWindow *helpWindow = nullptr; // made on first use, child of the window
    std::vector<QPointer<QLabel>> hintLabels;
    bool showHelpTexts = false;

    // Axes and drafting aids (mainwindow_menus_axes.cpp)
    struct AxisRange {
        double min = 0.0;
        double max = 20.0;
        double interval = 5.0;
    };
    QWidget *buildAxesBox();
    void refreshAxisFieldsEnabled();
    void refreshAxisRangeFields();
    void applyAxisRangeToCanvas();
    // Empty when the range can be drawn; otherwise the sentence that says why not.
    QString axisRangeProblem(double min, double max, double interval) const;
    void openAxesSettings(std::optional<bool> yAxis);
    void refreshDraftingAidIndicators();
    bool showSnapSize(double x);

    QWidget *axesBox = nullptr;
    QCheckBox *axisFrameCheck = nullptr;
    QCheckBox *originMarkerCheck = nullptr;
    class QSpinBox *axisFontSpin = nullptr;
    QLineEdit *xAxisTitleEdit = nullptr;
    QLineEdit *yAxisTitleEdit = nullptr;
    QCheckBox *xAxisAutoCheck = nullptr;
    QCheckBox *yAxisAutoCheck = nullptr;
    QDoubleSpinBox *xAxisMinSpin = nullptr;
    QDoubleSpinBox *xAxisMaxSpin = nullptr;
    QDoubleSpinBox *xAxisIntervalSpin = nullptr;
    QDoubleSpinBox *yAxisMinSpin = nullptr;
    QDoubleSpinBox *yAxisMaxSpin = nullptr;
    QDoubleSpinBox *yAxisIntervalSpin = nullptr;
    QLabel *xAxisProblemLabel = nullptr;
    QLabel *yAxisProblemLabel = nullptr;
    AxisRange lastXAxisRange;
    AxisRange lastYAxisRange;

    // Reset to defaults (mainwindow_menus_defaults.cpp)
    void resetToDefaults();

    // Drawing and legacy import: the pending DXF split line follows the pointer to (x, y)
    // (defined with the other import members; a placeholder until they exist)
    void followDxfLineTo(double x, double y);

public Q_SLOTS:
    // Slots of the frame's commands, callable by name
    void onPreferences();
    void onZoomExtent();
    void onZoomIn();
    void onZoomOut();
    void onAutoZoomToggled(bool on);
    void onAxisSettingsChanged();
    void onAxisSettingsLive();
    void onResetAxisPosition();
    void onCanvasMouseWorldPositionChanged(double x, double y);
    void onCanvasMouseLeftWidget();
    void onSnapSettingsChanged();
    void onGridVisibleToggled(bool on);
    void onSnapGridToggled(bool on);
    void onObjectSnapToggled(bool on);
    void onOrthoToggled(bool on);
    // ---- end of menus block ----

public:
    // ---- Geometry editing (mainwindow_geometry.cpp) ----

    // The Geometry step page (inputs/GeometryPage) and the registry of coordinate tables, made in
    // the window's construction (mainwindow_geometry_page.cpp).
    tarvelo::GeometryPage *geometryPage() const { return geometryPage_; }
    tarvelo::CoordinateTables *coordinateTables() const { return coordinateTables_; }
    void addGeometryPage();

    // The section editor: drawing, splitting, moving, deleting and annotations on the canvas.
    tarvelo::SectionEditor *sectionEditor() const { return sectionEditor_; }
    // Block grids are window inputs in screen coordinates, written as a handle is dragged.
    void writeBlockGridHandle(int index, double x, double y);

    // ---- Soil, water, load and reinforcement inputs (mainwindow_inputs.cpp) ----

    QWidget *buildInputPanel();
    bool materialDragFilter(QObject *watched, QEvent *event);
    void onFinishTensionCrack();
    void onFinishDrawWaterTable();
    void onDrawWaterTableClicked();
    void onDrawTensionCrackClicked();
    void onDrawLiveLoadClicked();
    void onAddReinforcement();
    void refreshMaterialsTable();
    void refreshLoadsTable();
    void refreshReinforcementsTable();
    void refreshWaterTableTable();
    void refreshTensionCrackUi();

    // ---- Project document and files (mainwindow_document.cpp) ----

    // The project's data: the open case's records, the cases, snapshot undo and the modified flag.
    tarvelo::ProjectDocument *document() const { return document_; }
    // A project named on the command line: refused with a reason until projects can be opened.
    bool openProjectFile(const QString &path, QString *error);

    // ---- Analysis runs (mainwindow_runs.cpp) ----

    QWidget *buildSearchPanel();
    void refreshSearchMethodUi();
    void refreshGridPolygonTable();
    void setBlockGridTableValues(std::vector<double> left, std::vector<double> right, double axisX, double axisY);
    QAction *createSearchAction();
    void onGridSearchAsked();
    void refreshContourAction();
    void refreshDirectionLine();
    void onCanvasSlipLimitsDragged(double left, double right);

    // ---- Results and cases ----

    // The cases card, its chip and its actions.
    tarvelo::CasesPanel *casesPanel() const { return casesPanel_; }

    // ---- Reports and picture export (mainwindow_report.cpp) ----

    void onExportPicture();
    void onCopyPicture();

    // ---- GeoStudio exchange, drawing and legacy import, templates and model descriptions
    //      (mainwindow_import.cpp) ----

    struct TmdBuilt;
    void onExportGsz();
    void onNewFromDimensions();
    void onImportTvd();
    void onNewFromTemplate(const tarvelo::TmdDescription *description, TmdBuilt *built);
    void onNewFromAiDescription();

    void refreshDxfLinePlacement();
    void onDxfNudgeChanged();
    void onDxfFollowMouse();
    void passBackgroundPick(double u, double v);

protected:
    // Window frame
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Window settings are kept on closing
    void closeEvent(QCloseEvent *event) override;

public Q_SLOTS:
    // The window's slots, callable by name; each is defined with the subsystem that owns it.
    void onCalculateClicked();                                                      // runs
    void onSearchClicked();                                                         // runs
    void onPorePressureModeChanged(int mode);                                       // inputs
    void onImportDxf();                                                             // import
    void onImportGsz();                                                             // import
    void onBackgroundImage();                                                       // import
    void onPrintExportReport();                                                     // report
    void exportReportToPdf();                                                       // report
    void onGridAutoToggled(bool on);                                                // runs
    void onGridPolygonEnabledToggled(bool on);                                      // runs
    void onAddGridPolygonPoint();                                                   // runs
    void onDeleteGridPolygonPoint();                                                // runs
    void onGridPolygonTableCellChanged(int row, int column);                        // runs
    void onDepthAutoToggled(bool on);                                               // runs
    void onAddMaterial();                                                           // inputs
    void onDeleteMaterial();                                                        // inputs
    void onMaterialsTableCellChanged(int row, int column);                          // inputs
    void onAddPresetMaterial();                                                     // inputs
    void onRegionMaterialComboChanged(int index);                                   // inputs
    void onShowContourOverlayToggled(bool on);                                      // runs
    void onAnalysisDirectionChanged(int index);                                     // runs
    void onGridAreaContextMenuRequested(QPoint globalPos);                          // runs
    void onCircleExploreMenuRequested(QPoint globalPos);                            // runs
    void onCircleExploreDragged(double xc, double yc, double radius);               // runs
    void onCircleExploreFinished(double xc, double yc, double radius);              // runs
    void onAddLoad();                                                               // inputs
    void onDeleteLoad();                                                            // inputs
    void onLoadsTableCellChanged(int row, int column);                              // inputs
    void onAddWaterPoint();                                                         // inputs
    void onDeleteWaterPoint();                                                      // inputs
    void onWaterTableCellChanged(int row, int column);                              // inputs
    void onSlipShapeChanged(int index);                                             // runs
    void onAddSlipPoint();                                                          // runs
    void onDeleteSlipPoint();                                                       // runs
    void onSlipPolylineCellChanged(int row, int column);                            // runs
    void onSlipAxisChanged();                                                       // runs
public:
    // ---- Window frame: members (mainwindow_shell.cpp) ----

    QUndoStack *undoStack = nullptr;
    SlopeCanvas *canvas = nullptr;
    QTabWidget *viewTabs = nullptr;
    QWidget *lambdaTab = nullptr;
    QWidget *baseStressTab = nullptr;
    QWidget *alongSurfaceTab = nullptr;
    QWidget *viewArea = nullptr;
    QWidget *resultsDetails = nullptr;
    QTableWidget *resultsTable = nullptr;
    tarvelo::TabCornerLabel *resultsSummary = nullptr;
    tarvelo::StatusLine *statusLine = nullptr;
    QLabel *statusFullLog = nullptr;
    QLabel *analysisDirectionLabel = nullptr;
    QLabel *statusFileName = nullptr;
    tarvelo::ReadoutLabel *cursorCoordinates = nullptr;
    QPushButton *gridToggle = nullptr;
    QPushButton *snapToggle = nullptr;
    QPushButton *osnapToggle = nullptr;
    QPushButton *orthoToggle = nullptr;
    tarvelo::SelectedOnEntryEdit *snapSizeEdit = nullptr;
    QPushButton *snapSizeArrow = nullptr;
    QMenu *snapSizeMenu = nullptr;
    QActionGroup *snapSizeGroup = nullptr;
    double snapSize = 1.0;
    QWidget *zoomButtons = nullptr;
    QToolButton *zoomAutoButton = nullptr;
    QPointer<QWidget> drawBar;
    QLabel *drawBarText = nullptr;
    QPushButton *drawBarFinish = nullptr;
    QPushButton *drawBarCancel = nullptr;
    QWidget *drawBarDxfMove = nullptr;
    QDoubleSpinBox *drawBarDxfDx = nullptr;
    QDoubleSpinBox *drawBarDxfDy = nullptr;
    QPushButton *drawBarDxfFollow = nullptr;
    tarvelo::StepPanel *stepPanel = nullptr;
    QLabel *stepPanelIcon = nullptr;
    QLabel *stepPanelTitle = nullptr;
    QLabel *stepPanelKey = nullptr;
    QToolButton *stepPanelHelp = nullptr;
    QToolButton *collapsePanelButton = nullptr;
    QScrollArea *settingsScroll = nullptr;
    QWidget *settingsPanel = nullptr;
    int panelWidth = 330;
    bool panelCollapsed = false;
    QWidget *railColumnHost = nullptr;
    QWidget *stepRailColumn = nullptr;
    QVBoxLayout *stepRailColumnLayout = nullptr;
    int railPressRow = -2;
    bool railFitPending = false;
    bool railFitting = false;

    // Step rail and pages
    QStackedWidget *stepPages = nullptr;
    std::array<QVBoxLayout *, kStepCount> pageLayouts{};
    QListWidget *stepRail = nullptr;
    QWidget *showPage = nullptr;
    int showPageIndex = -1;
    QToolButton *showRailButton = nullptr;
    QToolButton *railHelpButton = nullptr;

    // ---- Geometry editing: members (mainwindow_geometry.cpp) ----



    // ---- Soil, water, load and reinforcement inputs: members (mainwindow_inputs.cpp) ----

    QTableWidget *materialsList = nullptr;
    QTableWidget *reinforcementTable = nullptr;
    QGroupBox *slipAxisGroup = nullptr; // the moment-axis box of the Slip surface page
    QCheckBox *contourOverlayCheck = nullptr;
    bool drawingCrackLine = false;
    bool drawingWaterTable = false;

    // ---- Analysis runs: members (mainwindow_runs.cpp) ----

    std::unique_ptr<slope_stability::GeometryEngine> cachedGeometryEngine;


private:
    // ---- menus, tool bar, Show page, help and title, axes and drafting aids, defaults ---- (private)
    // (members of the frame's commands; defined in mainwindow_menus*.cpp)
    struct AxisGroupWidgets {
        QWidget *group = nullptr;
        QLineEdit *title = nullptr;
        QCheckBox *autoBox = nullptr;
        QDoubleSpinBox *min = nullptr;
        QDoubleSpinBox *max = nullptr;
        QDoubleSpinBox *interval = nullptr;
        QLabel *problem = nullptr;
    };
    AxisGroupWidgets buildAxisGroup(const QString &heading, const QString &objectName, const QString &defaultTitle);
    void pushAxisDisplayToCanvas();
    // ---- end of menus block ---- (private)

private:
    // ---- Project document (mainwindow_document.cpp) ----
    // The window's views follow the document's change signals. An edit made here has already
    // refreshed what it touched (a table being typed in must not be refilled under the cursor),
    // so while the window notifies its own edit, its handlers stand aside.
    void connectDocument();
    void notifyOwnEdit(tarvelo::ProjectDocument::Parts parts);
    // notifyOwnEdit, then record the undo step stepName when the document changed.
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName);
    tarvelo::ProjectDocument *document_ = nullptr;
    bool notifyingOwnEdit_ = false;
    tarvelo::CasesPanel *casesPanel_ = nullptr; // the cases card, its chip and actions

    void onSnapSizeChosen(QAction *entry);
    void onSnapSizeTyped();
    void openSnapSizeMenu();
    void showHelpForOpenPage();
    void onRailRowChanged(int row);
    void onRailItemClicked(QListWidgetItem *item);

    // ---- Section editor (mainwindow_sectioneditor.cpp) ----
    // Made with the canvas; the window serves it the frame's draw bar, commands and tables.
    class SectionServices;
    void buildSectionEditor();
    SectionServices *sectionServices_ = nullptr; // a child of the window, as the editor
    tarvelo::SectionEditor *sectionEditor_ = nullptr;
    bool refreshingTables = false; // set while code fills a table, so its cell handlers record nothing

    // ---- The Geometry page and the coordinate tables (mainwindow_geometry_page.cpp) ----
    class PageServices; // what the page asks of the window and the section editor
    PageServices *pageServices_ = nullptr;
    tarvelo::CoordinateTables *coordinateTables_ = nullptr;
    tarvelo::GeometryPage *geometryPage_ = nullptr;
};
