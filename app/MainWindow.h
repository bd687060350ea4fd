#pragma once

#include "app/WindowParts.h"
#include "app/WindowState.h"
#include "document/ProjectDocument.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QtCore/qcontainerfwd.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QEvent;
class QKeyEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QUndoStack;
class QVBoxLayout;
class BaseStressTab;
class DraftingAidsBar;
class ShowPage;
class SlopeCanvas;

namespace slope_stability {
struct GeneratedSection;
}

namespace tarvelo {
class AlongSurfaceTab;
struct CaseCanvasChoices;
class ComputationTableWindows;
class ContourSettings;
class ProjectFiles;
class ResultsTable;
class SliceDiagram;
class StatusLine;
class StepPanel;
class StoredResults;
struct TmdDescription;
struct TmdPlan;
} // namespace tarvelo

// The frame: the step rail and pages, the step panel, the canvas and its overlays, the menus and
// tool bar, the status bar. It owns the document, the undo stack and every subsystem and wires them;
// a subsystem's behaviour is on its own class, reached through parts() (mainwindow_<subsystem>.cpp).
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The steps of the rail, in rail order; the value is the rail row and the page index.
    enum Page { Geometry = 0, Materials, Water, Loads, Reinforce, Analysis, SlipSurface, Results };
    static constexpr int kStepCount = 8;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    SlopeCanvas *canvas() const { return canvas_; }
    QUndoStack *undoStack() const { return undoStack_; }
    tarvelo::StatusLine *statusLine() const { return statusLine_; }
    // The project's data: the open case's records, the cases, snapshot undo and the modified flag.
    tarvelo::ProjectDocument *document() const { return document_; }
    // New, Open, Save, Save As and the question before a project is closed or replaced.
    tarvelo::ProjectFiles *projectFiles() const { return projectFiles_; }
    // The pages, the section editor, the runs, the result views and the file commands.
    const tarvelo::WindowParts &parts() const { return parts_; }
    // The one source of the window's icons: "tabler:<name>" is recoloured from the theme,
    // anything else comes from the icon cache.
    QIcon barIcon(const QString &name) const;

    // The stored or default size, made no larger than the screen's available area.
    void fitToScreen();
    // Finishes the edit in progress before a command reads, writes or undoes the records: the
    // field being typed in (a number box, a text field, a table cell's editor) loses the focus to
    // the canvas, so its typing is taken or refused by its guard, and a change it made is an undo
    // step. Every command that reads the document calls it first, through its services.
    void commitPendingEdits();
    // The step rail, its pages (the Show page beside them) and the step panel's width.
    QVBoxLayout *pageLayout(Page page) const;
    void goToPage(Page page);
    void openShowPage();
    void scheduleRailFit();
    void showRailLabels(bool on);
    bool panelCollapsed() const { return panelCollapsed_; }
    void setPanelCollapsed(bool collapsed);
    int panelWidth() const { return panelWidth_; }
    void setPanelWidth(int width);
    void layoutCanvasOverlays();
    void resetToDefaults();

    // Whole-window undo steps: the window as it is now, and putting such a state back.
    tarvelo::WindowState captureWindowState();
    void applyWindowState(const tarvelo::WindowState &state);
    // After an operation replaced the whole project: the undo history becomes one step whose undo
    // brings back the state before. markSaved: the new project counts as saved (a new or opened
    // project), else as modified until it is saved (an import, a generated section).
    void pushWholeWindowStep(const QString &stepName, const tarvelo::WindowState &before, bool markSaved);
    // A new project, as the window starts with: one case "Case 1", default inputs, no file.
    void resetToFreshProject();

    // Replaces the open project by a generated section in one whole-window undo step, one material
    // per region (coloured from the first soil palette when paletteColours), and reports. title names
    // the step and starts the report (empty: "New from Template"); after, when set, makes the cases
    // instead of the single "Case 1" and is part of the step.
    void applyGeneratedSection(const slope_stability::GeneratedSection &section, const QString &title,
                               const std::function<void()> &after, bool paletteColours);
    // What a model description's after-action says of the soils; the report's head ends with it.
    QString descriptionSoilNote;
    struct TmdBuilt; // what a model description's template build hands back (app/TmdBuilt.h)
    // File > New from Template (both pointers null): asks to save, shows the template dialog and
    // applies the section it builds. The model-description command passes both.
    void onNewFromTemplate(const tarvelo::TmdDescription *description, TmdBuilt *built);
    // File > New from AI description: read, build, plan, review and apply in one undo step.
    void onNewFromAiDescription();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Asks to save unsaved changes; window settings are kept when the window closes.
    void closeEvent(QCloseEvent *event) override;

private:
    // ---- Window frame, rail, pages and step panel (mainwindow_shell.cpp) ----
    tarvelo::WindowParts parts_; // every subsystem, made by its add function
    void saveWindowState();
    void restoreWindowState();
    void buildUi();
    QWidget *buildInputPanel();
    void buildStepPages();
    void showHelpForOpenPage();
    void onRailRowChanged(int row);
    void onRailItemClicked(QListWidgetItem *item);
    void fitStepRailWidth();
    void layoutStepPanel();
    void refreshStepPanelHeader();
    void fitPanelToPage(bool all);
    void fitPagesToNarrowPanel();
    void updateSettingsPanelFloor();
    QStackedWidget *tabsStack() const;
    void onRightTabChanged(int index);
    void onRegionLabelMoved(int region, double dx, double dy);
    void refreshSegmentedFromCombos();

    QUndoStack *undoStack_ = nullptr;
    SlopeCanvas *canvas_ = nullptr;
    QTabWidget *viewTabs = nullptr;
    QWidget *viewArea = nullptr, *resultsDetails = nullptr;
    QTableWidget *resultsTable = nullptr;
    tarvelo::StatusLine *statusLine_ = nullptr;
    QLabel *statusFullLog = nullptr, *statusFileName = nullptr;
    double snapSize = 1.0; // the drafting aids' snap distance, for the section tools
    QWidget *zoomButtons = nullptr;
    QToolButton *zoomAutoButton = nullptr;
    QPointer<QWidget> drawBar;
    QLabel *drawBarText = nullptr;
    QPushButton *drawBarFinish = nullptr;
    QWidget *drawBarDxfMove = nullptr;
    tarvelo::StepPanel *stepPanel = nullptr;
    QLabel *stepPanelIcon = nullptr, *stepPanelTitle = nullptr, *stepPanelKey = nullptr;
    QToolButton *stepPanelHelp = nullptr, *collapsePanelButton = nullptr;
    QScrollArea *settingsScroll = nullptr;
    QWidget *settingsPanel = nullptr;
    int panelWidth_ = 330;
    bool panelCollapsed_ = false;
    int railPressRow = -2;
    bool railFitPending = false, railFitting = false;
    std::array<QVBoxLayout *, kStepCount> pageLayouts{};
    QListWidget *stepRail = nullptr;
    int showPageIndex = -1;
    QToolButton *showRailButton = nullptr, *railHelpButton = nullptr;
    DraftingAidsBar *draftingAids_ = nullptr;

    // ---- Menus, tool bar, help, zoom, preferences, Show page and axes (mainwindow_menus*.cpp) ----
    void buildMenuBar();
    void buildToolBar();
    void showAboutBox();
    void helpTopic(QLabel *label, const QString &id, const QString &title);
    void updateWindowTitle();
    void onPreferences();
    void openAxesSettings(std::optional<bool> yAxis);
    void onAxisSettingsChanged();
    void onResetAxisPosition();
    void refreshAxisRangeFields();
    std::vector<QAction *> viewGroupActions; // View > Show, by view-group bit; null for bits 8 and 10
    // The frame's commands, the tool bar's editing modes first.
    QAction *selectAction = nullptr, *moveObjectAction = nullptr, *deleteObjectAction = nullptr;
    QAction *newProjectAction = nullptr, *openProjectAction = nullptr, *saveProjectAction = nullptr;
    QAction *newFromTemplateAction = nullptr, *newFromAiAction = nullptr, *printReportAction = nullptr;
    QAction *exportPictureAction = nullptr, *backgroundImageAction = nullptr, *copyPictureAction = nullptr;
    QAction *undoAction = nullptr, *redoAction = nullptr, *moveOffsetAction = nullptr, *renumberAction = nullptr;
    QMenu *showMenu = nullptr;
    QAction *showPageAction = nullptr, *drawRegionAction = nullptr, *splitLineAction = nullptr;
    QAction *splitDxfAction = nullptr, *importDxfAction = nullptr, *drawWaterTableAction = nullptr;
    QAction *drawCrackLineAction = nullptr, *drawLiveLoadAction = nullptr, *addReinforcementAction = nullptr;
    QAction *placeTextAction = nullptr, *placeArrowAction = nullptr, *showContourAction = nullptr;
    QList<QAction *> drawToolActions; // the whole Draw menu, separators included
    QAction *searchAction = nullptr;  // the run action
    ShowPage *showPage_ = nullptr;
    // The Show page's region label controls, read by the geometry editing when it draws labels.
    QCheckBox *regionLabelsCheck = nullptr;
    QComboBox *regionLabelModeCombo = nullptr;

    // ---- Project document (mainwindow_document.cpp, mainwindow_viewprefs.cpp) ----
    // The window's views follow the document's change signals. An edit made here has already
    // refreshed what it touched (a table being typed in must not be refilled under the cursor),
    // so while the window notifies its own edit, its handlers stand aside.
    void connectDocument();
    void connectViewPrefs();
    void storeViewPrefs();
    void applyViewPrefs();
    void notifyOwnEdit(tarvelo::ProjectDocument::Parts parts);
    // notifyOwnEdit, then record the undo step stepName when the document changed.
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName);
    tarvelo::ProjectDocument *document_ = nullptr;
    bool notifyingOwnEdit_ = false;
    class FileServices; // what the project file commands ask of the window
    void addProjectFiles();
    tarvelo::ProjectFiles *projectFiles_ = nullptr;
    // The step just undone or redone, on the status line's bar.
    void showUndoStepOnBar(bool undone);
    // After the records were replaced by a new project's (drawing tools cancelled before): what
    // they do not hold goes back too (result overlays, the axes box, the results table, the status
    // line).
    void resetWindowBesideRecords();
    // Loads a whole document as an undo step loads it, then takes its project path and title; a
    // load that throws leaves the guards as they were and the path unchanged.
    void loadWholeDocument(const std::string &text, const QString &projectPath);
    // The open case's stored results on show: rows, summary, surface, tabs.
    void showOpenCaseResults();

    // What each subsystem asks of the window, answered beside it (app/WindowAdapters.h).
    struct Adapters;

    // ---- The subsystems, each made by its add function in mainwindow_<subsystem>.cpp ----
    void buildSectionEditor();
    void writeBlockGridHandle(int index, double x, double y);
    bool refreshingTables = false; // set while code fills a table, so its cell handlers record nothing
    void addGeometryPage();
    void addMaterialsPage();
    void addWaterPage();
    void addReinforcePage();
    void addLoadsPage();
    void addAnalysisPage();
    void addSlipSurfacePage();
    void addResultsPage();
    void addSearchPage();
    void addBackgroundDrawing();
    void connectAnalysisPages();
    void connectSearchPage();
    void createSearchAction(); // the Run action (F5), made once

    // ---- Runs, results and their views (mainwindow_runs.cpp, _entryexit.cpp, _results_*.cpp) ----
    void addAnalysisRuns();
    void holdForRun(bool running);
    void invalidateCachedResults(const QString &reason);
    void addSliceDiagram();
    void addComputationTables();
    std::vector<QPointer<QWidget>> heldForRun_;
    bool closeWhenRunEnds_ = false;
    tarvelo::SliceDiagram *sliceDiagram_ = nullptr;
    tarvelo::ComputationTableWindows *computationTables_ = nullptr;
    void connectEntryExit();
    void storeContourChoices();
    void updateContourOverlay();
    void addResultsTable();
    void refreshFsDisplay();
    bool stampCaseResult(int index);
    tarvelo::ResultsTable *resultsTable_ = nullptr;
    tarvelo::StoredResults *storedResults_ = nullptr;     // the rows and layers of results that went
    tarvelo::ContourSettings *contourSettings_ = nullptr; // the Results page's contour choices
    void addResultViews();
    void openContourSettings();
    tarvelo::AlongSurfaceTab *alongSurfaceTab_ = nullptr; // made with the view tabs
    BaseStressTab *baseStressTab_ = nullptr;              // the "Base Stresses" page
    void addCaseOperations();

    // The file commands beside the project files, once what each uses exists.
    void addDxfImport();
    void addProjectImports();
    void addPictureCommands();
    // The view choices no record keeps, for a case drawn on a canvas of its own.
    std::function<tarvelo::CaseCanvasChoices()> caseCanvasChoices();
    void addGszExport();
    void addReportCommand();
    void onNewFromDimensions();
    // The after-action of applyGeneratedSection for a description: its soils, the renaming chosen
    // in the review (may be null), the import record and one case per planned case.
    void applyTmdCases(const tarvelo::TmdDescription &description, const tarvelo::TmdPlan &plan,
                       const QMap<QString, QString> *renames);
};
