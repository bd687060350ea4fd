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
class DraftingAidsBar;
class HelpTopics;
class ShowPage;
class SlopeCanvas;

namespace tarvelo {
struct ParsedRows;
class CasesChip;
class FitScroll;
class ReadoutLabel;
class SelectedOnEntryEdit;
class StatusLine;
class StepPanel;
class TabCornerLabel;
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
    static const std::array<const char *, kStepCount> kStepHelpTopics;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void saveWindowState();
    void restoreWindowState();
    // The stored or default size, made no larger than the screen's available area.
    void fitToScreen();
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

    // ---- menus, tool bar, Show page, help and title, axes and drafting aids, defaults ----
    // (members of the frame's commands; defined in mainwindow_menus*.cpp)

    // Menus and tool bar (mainwindow_menus.cpp)
    void buildMenuBar();
    void buildToolBar();
    // The one source of the window's icons: "tabler:<name>" is recoloured from the theme,
    // anything else comes from the icon cache.
    QIcon barIcon(const QString &name) const;
    void showAboutBox();

    // The editing modes of the tool bar, reached by the section tools' tests until those move.
    QAction *selectAction = nullptr;
    QAction *moveObjectAction = nullptr;
    QAction *deleteObjectAction = nullptr;

    // Help topics, window title, zoom and preferences (mainwindow_menus_help.cpp)
    // The topics, their links, the help window and the hint labels.
    HelpTopics *help() const { return help_; }
    void helpTopic(QLabel *label, const QString &id, const QString &title);
    void updateWindowTitle();

    // Axes settings (mainwindow_menus_axes.cpp): the Show page's Axes box opened at an axis
    // (the whole box without one).
    void openAxesSettings(std::optional<bool> yAxis);

    // Reset to defaults (mainwindow_menus_defaults.cpp)
    void resetToDefaults();

public Q_SLOTS:
    // Slots of the frame's commands, callable by name
    void onPreferences();
    void onZoomExtent();
    void onZoomIn();
    void onZoomOut();
    void onAutoZoomToggled(bool on);
    void onAxisSettingsChanged();
    void onResetAxisPosition();
    // ---- end of menus block ----

public:
    // ---- Geometry editing (mainwindow_geometry.cpp) ----

    // One registered coordinate table: how many numbers a row has, whether a paste may replace
    // the rows, and how rows are read from and written back into the window's model.
    struct XYTable {
        using Rows = std::vector<std::vector<double>>;
        XYTable(QTableWidget *table = nullptr, QString title = {}, int columns = 2, bool replaceAllowed = false,
                std::function<Rows()> getRows = {}, std::function<void(const Rows &, bool)> setRows = {})
            : table(table), title(std::move(title)), columns(columns), replaceAllowed(replaceAllowed),
              getRows(std::move(getRows)), setRows(std::move(setRows)) {}
        QTableWidget *table = nullptr;
        QString title;
        int columns = 2;
        bool replaceAllowed = false;
        std::function<Rows()> getRows;
        std::function<void(const Rows &, bool)> setRows;
    };
    void registerXYTables();
    const XYTable *xyTableFor(const QObject *object) const;
    QDialog *buildPasteDialog(const XYTable &table, const tarvelo::ParsedRows &parsed);
    void copyTableRows(const XYTable &table);
    void pasteIntoTable(const XYTable &table);
    void updateCanvasFromInputs();
    void redrawKeepingResults();
    void rebuildCanvasRegions();
    int nextPointId() const;
    int nextRegionId() const;
    int selectedRegionRow() const;
    void writeRegionCell(int row, int column, const QString &text);
    void refreshRegionForm();
    void refreshRegionsList();
    void buildGeometryPage();
    void cancelAllDrawingModes();
    void cancelAnyDrawing();
    bool clearAllPicks();
    void cancelMoveOffsetPick();
    QDialog *buildRegionSoilDialog(int region);
    void applyRegionSoilDialog(QDialog *dialog, int region);
    QStringList shareVerticesWithNewRegion(int index);
    bool anySectionToolActive() const;
    void refreshSelectAction();
    void setSectionToolsEnabled(bool on);
    void refreshDrawOverlay();
    void refreshPointsTable();
    void refreshRegionsTable();
    void refreshTextAnnotationTable();
    void refreshArrowAnnotationTable();
    void onSelectMode();
    void onMoveObjectModeToggled(bool on);
    void onDeleteObjectModeToggled(bool on);
    void onDrawSplitLineClicked();
    void onPlaceTextAnnotationClicked();
    void onPlaceArrowAnnotationClicked();
    void onSplitByDxfLine();
    void onPasteCoordinates();
    void onRenumberPointsAndRegions();
    void onFinishSplitLine();
    void onConfirmDxfLine();
    void onEscapePressed();
    void onCanvasDrawingFinishRequested();
    bool finishPolylineDrawing();
    void onCanvasObjectDeleteRequested(int kind, int index);
    void onDeleteSelection();
    void onMoveOffset();
    void showMoveOffsetPosition(QDialog *dialog);
    // Asked after a drag of region corners with their positions before it; true undoes the move.
    bool checkRegionMove(const std::map<std::pair<int, int>, QPointF> &previousPositions);
    void onRegionDoubleClicked(int region);
    QMenu *buildRegionContextMenu(int region, QWidget *parent);

    // ---- geometry editing II: split, move, Move / Offset, delete, annotations ----
    // (defined in mainwindow_geometry_edit*.cpp)

    // Splitting regions by a line (mainwindow_geometry_edit.cpp)
    using XY = std::pair<double, double>;
    // One piece of a region cut by a line: its corners as the cut returns them, and the position
    // in the regions list of the region it comes from.
    struct SplitPiece {
        std::vector<XY> polygon;
        std::size_t regionIndex = 0;
    };
    void onCanvasPointClickedForSplitLine(double x, double y);
    void onCancelSplitLine();
    std::vector<SplitPiece> splitRegionsByLine(const std::vector<std::vector<XY>> &polygons,
                                               const std::vector<XY> &line) const;
    // Empty when the pieces are sound; otherwise what is wrong with them.
    QString splitPiecesFault(const std::vector<std::vector<XY>> &polygons, const std::vector<SplitPiece> &pieces,
                             const std::vector<XY> &line) const;

    // Moving points and regions (mainwindow_geometry_edit_move.cpp)
    // (problem, note): the problem refuses the move; the note names regions that stretch with it.
    std::pair<QString, QString> checkRegionMove(const std::map<int, QPointF> &before,
                                                const std::map<int, QPointF> &after) const;
    void writeBlockGridHandle(int index, double x, double y);

    // Move / Offset (mainwindow_geometry_edit_move.cpp)
    QDialog *buildMoveOffsetDialog();
    bool applyMoveOffsetDialog(QDialog *dialog);

    // Deleting points, regions and objects (mainwindow_geometry_edit_delete.cpp)
    bool isPointUsedByAnyRegion(int id) const;
    int geomIndexOfLoosePoint(int n) const;
    // Takes region `index` out with its material entry and label offset, leaving its points.
    void eraseRegionAt(int index);
    int eraseRegionWithItsPoints(int index);

    // Text and arrow annotations (mainwindow_geometry_edit_annotations.cpp)
    void onCanvasPointClickedForAnnotation(double x, double y);

    // The DXF line placing's placed line: the file's points moved by the offset and the nudges
    // (the drawing import's member, defined with splitting until that subsystem defines it).
    std::vector<XY> placedDxfLine() const;
    // Begins placing a line chosen in the DXF layer dialog: placement 0 at the file's own
    // coordinates, 1 clicked on the section, 2 with the reference point at target.
    void startDxfLinePlacement(const std::vector<XY> &line, const QString &name, int placement, int referenceIndex,
                               XY target);
    // ---- end of geometry editing II block ----

    // ---- Soil, water, load and reinforcement inputs (mainwindow_inputs.cpp) ----

    QWidget *buildInputPanel();
    // Called by the geometry editing only, which takes them along when it moves out of the window.
    void onFinishTensionCrack();
    void onFinishDrawWaterTable();
    void refreshLoadsTable();
    void refreshReinforcementsTable();
    void refreshWaterTableTable();
    void refreshTensionCrackUi();
    void onAddMaterial();
    void refreshDxfLinePlacement();
    void followDxfLineTo(double x, double y);

    // ---- Project document and files (mainwindow_document.cpp) ----

    // The project's data: the open case's records, the cases, snapshot undo and the modified flag.
    tarvelo::ProjectDocument *document() const { return document_; }
    // A project named on the command line: refused with a reason until projects can be opened.
    bool openProjectFile(const QString &path, QString *error);

    // ---- Results and cases (mainwindow_results.cpp) ----

    void refreshCaseList();
    void setCasesFolded(bool folded);
    void setCasesWidth(int width);
    void placeCasesFoldedLabel();
    QRect casesFoldedLabelOnCanvas() const;
    void showCasesChipList();
    void onCaseSelectionChanged(int row);
    void onCaseCheckStateChanged(QListWidgetItem *item);
    void onCloneCase();
    void onRenameCase();
    void onDeleteCase();
    void onMoveCaseUp();
    void onMoveCaseDown();
    void onCompareCases();
    QMenu *buildCaseContextMenu(QWidget *parent);
    void moveCase(int from, int to);
    void startCaseRename(int row);
    void finishCaseRename(bool apply);
    void showResultsOnSection();
    void openContourSettings();
    void showFullLog();
    std::vector<double> reportedSliceBoundaries() const;
    void fitResultsSummary();
    void refreshResultTabs();
    void refreshAnalysisWarnings();
    void refreshFsDisplay();
    void refreshComputationTableNote();
    void onShowComputationTable();
    QString casesChipText() const;

protected:
    // Window frame
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Window settings are kept on closing
    void closeEvent(QCloseEvent *event) override;

public Q_SLOTS:
    // The window's slots, callable by name; each is defined with the subsystem that owns it.
    void onCanvasRegionPointMoved(int kind, int index, double x, double y);         // geometry
    void onCanvasBoundaryDragFinished();                                            // geometry
    void onCanvasRegionPointInserted(int kind, int afterIndex, double x, double y); // geometry
    void onCanvasRegionPointDeleteRequested(int kind, int index);                   // geometry
    void onAddTextAnnotation();                                                     // geometry
    void onDeleteTextAnnotation();                                                  // geometry
    void onTextAnnotationTableCellChanged(int row, int column);                     // geometry
    void onAddArrowAnnotation();                                                    // geometry
    void onDeleteArrowAnnotation();                                                 // geometry
    void onArrowAnnotationTableCellChanged(int row, int column);                    // geometry
    void onAddPoint();                                                              // geometry
    void onDeletePoint();                                                           // geometry
    // Point ids and the positions of the regions deleted with them (each list without repeats).
    // Empty when no region kept would fall below three corners.
    QString pointsDeleteProblem(const std::vector<int> &pointIds,
                                const std::vector<int> &deletedRegions) const; // geometry
    // Takes the points out of every outline and the points list; says what went.
    QString removePoints(const std::vector<int> &pointIds, const std::vector<int> &deletedRegions); // geometry
    bool deletePoints(const std::vector<int> &pointIds);                                             // geometry
    void onAddRegion();                                                             // geometry
    void onDeleteRegion();                                                          // geometry
    void refreshTableHighlight();                                                   // geometry
    void onDrawNewRegionClicked();                                                  // geometry
    void onFinishNewRegion();                                                       // geometry
    void onCancelNewRegion();                                                       // geometry
    void onCanvasPointClickedForNewRegion(double x, double y);                      // geometry
    void onShowSliceDiagramToggled(bool on);                                        // results
    void refreshCaseOverlays();                                                     // results
    void onViewSliceDetails();                                                      // results
    void onPointsTableCellChanged(int row, int column);                             // geometry
    void onRegionsTableCellChanged(int row, int column);                            // geometry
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
    double snapSize = 1.0; // the drafting aids' snap distance, for the section tools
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
    tarvelo::StepPanel *casesCard = nullptr;
    QToolButton *casesFoldButton = nullptr;
    QAction *casesToggleAction = nullptr;
    QAction *previousCaseAction = nullptr;
    QAction *nextCaseAction = nullptr;
    tarvelo::CasesChip *casesFoldedChip = nullptr;
    tarvelo::FitScroll *casesBelow = nullptr;
    bool casesFolded = false;
    int casesCardWidth = 272;
    tarvelo::StretchList<QListWidget> *caseList = nullptr;
    QGroupBox *casesGroup = nullptr;
    QToolButton *cloneCaseButton = nullptr;
    QToolButton *renameCaseButton = nullptr;
    QToolButton *deleteCaseButton = nullptr;
    QToolButton *moveCaseUpButton = nullptr;
    QToolButton *moveCaseDownButton = nullptr;
    QFrame *caseCard = nullptr;
    QLabel *caseCardTitle = nullptr;
    QLabel *caseCardBody = nullptr;
    QLabel *caseCardWarning = nullptr;
    QLabel *caseCardLog = nullptr;
    QCheckBox *showTickedCasesCheck = nullptr;
    QPushButton *compareCasesButton = nullptr;

    // Step rail and pages
    QStackedWidget *stepPages = nullptr;
    std::array<QVBoxLayout *, kStepCount> pageLayouts{};
    QListWidget *stepRail = nullptr;
    QWidget *showPage = nullptr;
    int showPageIndex = -1;
    QToolButton *showRailButton = nullptr;
    QToolButton *railHelpButton = nullptr;

    // ---- Geometry editing: members (mainwindow_geometry.cpp) ----

    std::vector<XYTable> xyTables;
    QTableWidget *pointsTable = nullptr;
    QTableWidget *regionsTable = nullptr;
    QPointer<QDialog> moveOffsetDialog;
    bool drawingNewRegion = false;
    bool drawingSplitLine = false;
    bool moveOffsetPicking = false;
    bool refreshingTables = false;
    bool syncingRegionSelection = false;
    bool keepResultsOnRedraw = false;
    bool sectionWasEmpty = true;
    std::vector<int> newRegionPointIds;
    std::vector<int> newRegionCreatedPointIds;
    QTableWidget *regionsList = nullptr;
    QWidget *regionForm = nullptr;
    QLineEdit *regionId = nullptr;
    class QComboBox *regionMaterial = nullptr;
    QLineEdit *regionPoints = nullptr;
    QLabel *regionSoil = nullptr;
    QPushButton *regionSoilProperties = nullptr;
    QLabel *regionFormHint = nullptr;
    QPushButton *drawRegionButton = nullptr;
    QPushButton *finishRegionButton = nullptr;
    QPushButton *cancelRegionButton = nullptr;

    // ---- geometry editing II block ---- (members)

    // The annotation tables of the search page ("Text Labels", "Arrows"), set by whoever builds it.
    QTableWidget *textAnnotationTable = nullptr;
    QTableWidget *arrowAnnotationTable = nullptr;
    int annotationMode = 0; // 0 none, 1 a text is placed, 2 an arrow is drawn
    std::vector<std::pair<double, double>> annotationClicks; // the arrow's clicks so far
    std::vector<std::pair<double, double>> splitLinePoints;  // the split line, in click order
    bool dragChangedInputs = false; // a drag moved an analysis input (not a text, arrow or axis)
    bool moveRefused = false;       // the move check undid the last selection move
    QString moveCheckText;          // why it was refused, or the regions that stretched with it
    // The DXF line being placed (the drawing import's placing state, kept here until that
    // subsystem declares its own): the file's points and where the placement moves them.
    std::vector<std::pair<double, double>> dxfLinePoints;
    std::pair<double, double> dxfLineOffset{0.0, 0.0};
    QString dxfLineName;
    int dxfLineReference = 0; // the point of the line that a click or a typed X, Y places
    // ---- end of geometry editing II block ---- (members)

    // ---- Soil, water, load and reinforcement inputs: members (mainwindow_inputs.cpp) ----

    QTableWidget *materialsList = nullptr;
    QTableWidget *reinforcementTable = nullptr;
    bool drawingCrackLine = false;
    bool drawingWaterTable = false;

    // ---- Results and cases: members (mainwindow_results.cpp) ----

    QLineEdit *caseRenameEditor = nullptr;
    int caseRenameRow = -1;

    // ---- Drawing and legacy import: members (placing a DXF split line) ----

    bool placingDxfLine = false;
    double dxfNudgeX = 0.0;
    double dxfNudgeY = 0.0;
    bool dxfLineFollowsMouse = false;

private:
    // ---- menus, tool bar, Show page, help and title, axes and drafting aids, defaults ---- (private)
    std::vector<QAction *> viewGroupActions; // View > Show, by view-group bit; null for bits 8 and 10
    // The frame's commands (mainwindow_menus.cpp).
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
    QAction *showContourAction = nullptr;
    QAction *searchAction = nullptr; // the run action
    ShowPage *showPage_ = nullptr;
    // The Show page's region label controls, read by the geometry editing when it draws labels.
    QCheckBox *regionLabelsCheck = nullptr;
    class QComboBox *regionLabelModeCombo = nullptr;
    // The axes box shows the ranges the canvas drew; the geometry editing asks after a redraw.
    void refreshAxisRangeFields();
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

    DraftingAidsBar *draftingAids_ = nullptr;
    HelpTopics *help_ = nullptr;
    void showHelpForOpenPage();
    void queueCaseMove(int start, int row);
    void stepCase(int by);
    void onRailRowChanged(int row);
    void onRailItemClicked(QListWidgetItem *item);
};
