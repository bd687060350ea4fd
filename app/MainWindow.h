#pragma once

#include "app/WindowState.h"
#include "document/ProjectDocument.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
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
class QFontMetrics;
class QKeyEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QAbstractItemView;
class QTableWidget;
class QToolButton;
class QUndoStack;
class QVBoxLayout;
class DraftingAidsBar;
class HelpTopics;
class LambdaTab;
class ShowPage;
class SlopeCanvas;
class BaseStressTab;

namespace slope_stability {
struct GeneratedSection;
}

namespace tarvelo {
class AnalysisPage;
class AnalysisRuns;
class CasesPanel;
class CoordinateTables;
class DxfImport;
class GeometryPage;
class MaterialsPage;
class WaterPage;
class ReinforcePage;
class LoadsPage;
class ResultsPage;
class ResultsSummary;
class ResultsTable;
class ContourSettings;
class StoredResults;
class ResultTabsFeed;
class AlongSurfaceTab;
class SearchPage;
class SlipSurfacePage;
class StatusLine;
class StepPanel;
class SectionEditor;
class SliceDiagram;
class ComputationTableWindows;
class BackgroundDrawing;
class PictureExport;
class ProjectFiles;
class GszExportCommand;
class ReportExport;
class ReportContentsEditor;
struct TmdDescription;
struct TmdPlan;
} // namespace tarvelo

// The one main window. Its members belong to many subsystems, each defined in that subsystem's
// mainwindow_<subsystem>.cpp file.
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

    SlopeCanvas *canvas() const { return canvas_; }
    QUndoStack *undoStack() const { return undoStack_; }
    tarvelo::StatusLine *statusLine() const { return statusLine_; }
    QStackedWidget *stepPages() const { return stepPages_; }
    bool panelCollapsed() const { return panelCollapsed_; }
    int panelWidth() const { return panelWidth_; }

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
    // enabledTip: the button's tool tip while a row is picked (empty: the Delete button's).
    void greyUntilSelected(QAbstractItemView *table, QPushButton *deleteButton, const QString &enabledTip = QString());

    // Region label reactions
    void onRegionLabelMoved(int region, double dx, double dy);
    void resetRegionLabelPosition(int region);

    QWidget *buildInputPanel();

    // ---- Menus and tool bar (mainwindow_menus.cpp) ----
    void buildMenuBar();
    void buildToolBar();
    // The one source of the window's icons: "tabler:<name>" is recoloured from the theme,
    // anything else comes from the icon cache.
    QIcon barIcon(const QString &name) const;
    void showAboutBox();

    // ---- Help topics, window title, zoom and preferences (mainwindow_menus_help.cpp) ----
    // The topics, their links, the help window and the hint labels.
    HelpTopics *help() const { return help_; }
    void helpTopic(QLabel *label, const QString &id, const QString &title);
    void updateWindowTitle();

    // ---- Axes settings (mainwindow_menus_axes.cpp) ----
    // The Show page's Axes box opened at an axis (the whole box without one).
    void openAxesSettings(std::optional<bool> yAxis);

    // ---- Reset to defaults (mainwindow_menus_defaults.cpp) ----
    void resetToDefaults();

    // What every input page asks of the window, answered once (app/PageServicesBase.h).
    template <typename Services> class PageServicesBase;

    // ---- The Geometry page and the coordinate tables (mainwindow_geometry_page.cpp) ----
    tarvelo::GeometryPage *geometryPage() const { return geometryPage_; }
    tarvelo::CoordinateTables *coordinateTables() const { return coordinateTables_; }
    void addGeometryPage();

    // ---- The Materials page (mainwindow_materials_page.cpp) ----
    tarvelo::MaterialsPage *materialsPage() const { return materialsPage_; }
    void addMaterialsPage();
    // ---- The Water page (mainwindow_water_page.cpp) ----
    tarvelo::WaterPage *waterPage() const { return waterPage_; }
    void addWaterPage();
    // ---- The Reinforce page (mainwindow_reinforce_page.cpp) ----
    tarvelo::ReinforcePage *reinforcePage() const { return reinforcePage_; }
    void addReinforcePage();
    // ---- The Loads page (mainwindow_loads_page.cpp) ----
    tarvelo::LoadsPage *loadsPage() const { return loadsPage_; }
    void addLoadsPage();
    // ---- The background drawing (mainwindow_background.cpp) ----
    // The drawing under the section, its tool window and File > Import > Background image.
    tarvelo::BackgroundDrawing *backgroundDrawing() const { return backgroundDrawing_; }
    void addBackgroundDrawing();
    // ---- The Analysis, Slip surface and Results pages (mainwindow_<page>_page.cpp) ----
    tarvelo::AnalysisPage *analysisPage() const { return analysisPage_; }
    tarvelo::SlipSurfacePage *slipSurfacePage() const { return slipSurfacePage_; }
    tarvelo::ResultsPage *resultsPage() const { return resultsPage_; }
    void addAnalysisPage();
    void addSlipSurfacePage();
    void addResultsPage();
    // Once the coordinate tables and the section editor exist: the slip polyline's paste and
    // copy, and both analysis pages following the document and the editor.
    void connectAnalysisPages();
    // Every segmented control of the pages set from its hidden combo box or check boxes, without
    // the control's signals: after values were set with the combos' signals blocked.
    void refreshSegmentedFromCombos();
    // ---- The Critical surface search (mainwindow_search_page.cpp) ----
    // [search page]
    // The page goes into the Slip surface step, its End angles box onto the Analysis step.
    tarvelo::SearchPage *searchPage() const { return searchPage_; }
    void addSearchPage();
    // Once the section editor and every page exist: the annotation tables, the lambda tolerance's
    // note and the other pages' controls that follow the search settings.
    void connectSearchPage();
    void showAnnotationsDialog();
    // The Run action (F5), made once.
    void createSearchAction();

    // ---- Section editor (mainwindow_sectioneditor.cpp) ----
    // Drawing, splitting, moving, deleting and annotations on the canvas.
    tarvelo::SectionEditor *sectionEditor() const { return sectionEditor_; }
    // Block grids are window inputs in screen coordinates, written as a handle is dragged.
    void writeBlockGridHandle(int index, double x, double y);

    // ---- Project document and files (mainwindow_document.cpp) ----
    // The project's data: the open case's records, the cases, snapshot undo and the modified flag.
    tarvelo::ProjectDocument *document() const { return document_; }
    // New, Open, Save, Save As and the question before a project is closed or replaced.
    tarvelo::ProjectFiles *projectFiles() const { return projectFiles_; }
    // Whole-window undo steps: the window as it is now, and putting such a state back.
    tarvelo::WindowState captureWindowState();
    void applyWindowState(const tarvelo::WindowState &state);
    // After an operation replaced the whole project: the undo history becomes one step whose undo
    // brings back the state before. markSaved: the new project counts as saved (a new or opened
    // project), else as modified until it is saved (an import, a generated section).
    void pushWholeWindowStep(const QString &stepName, const tarvelo::WindowState &before, bool markSaved);
    // The window as it was built: one case, default inputs, no file.
    void resetToFreshProject();
    // The cases card, its chip and its actions.
    tarvelo::CasesPanel *casesPanel() const { return casesPanel_; }

    // ---- Section templates (mainwindow_templates.cpp) ----
    // Replaces the open project by a generated section in one whole-window undo step, with one
    // material per region (coloured from the first soil palette when paletteColours), and reports
    // on the status line. title names the step and starts the report (empty: the template command,
    // step "New from Template"); after, when set, makes the analysis cases instead of the single
    // "Case 1" and is part of the step.
    void applyGeneratedSection(const slope_stability::GeneratedSection &section, const QString &title,
                               const std::function<void()> &after, bool paletteColours);
    // What an after-action of the model-description commands says about the soils; the report
    // of applyGeneratedSection ends its head with it.
    QString descriptionSoilNote;
    // What a model description's template build hands back (defined with the descriptions).
    struct TmdBuilt;
    // File > New from Template (both pointers null): asks to save, shows the template dialog and
    // applies the section it builds. The model-description command passes both.
    void onNewFromTemplate(const tarvelo::TmdDescription *description, TmdBuilt *built);

    // ---- Model descriptions (mainwindow_descriptions.cpp) ----
    // File > New from AI description: read, build, plan, review and apply in one undo step.
    void onNewFromAiDescription();
    // The after-action of applyGeneratedSection for a description: its soils, the renaming chosen
    // in the review (may be null), the import record and one case per planned case.
    void applyTmdCases(const tarvelo::TmdDescription &description, const tarvelo::TmdPlan &plan,
                       const QMap<QString, QString> *renames);

    // ---- Analysis runs (mainwindow_runs.cpp) ----
    // Calculate, the Run command and the case run, the trial circle and the direction line.
    tarvelo::AnalysisRuns *analysisRuns() const { return analysisRuns_; }
    // [runs] public

    // ---- Result views: the summary line and the result tabs (mainwindow_results_views.cpp) ----
    tarvelo::ResultsSummary *resultsSummary() const { return resultsSummary_; }
    tarvelo::ResultTabsFeed *resultTabsFeed() const { return resultTabsFeed_; }
    LambdaTab *lambdaTab() const { return lambdaTab_; }
    void refreshResultsSummary();
    void refreshResultTabs();
    // A double click on the F.S. contour: the Results page, unfolded, at the contour's check box.
    void openContourSettings();

    // ---- DXF drawings (mainwindow_import_dxf.cpp) ----
    // File > Import > DXF... and Draw > Split region by DXF line...
    tarvelo::DxfImport *dxfImport() const { return dxfImport_; }

    // ---- Pictures of the section (mainwindow_report_picture.cpp) ----
    // Export picture and Copy picture, and the section's pictures that the report draws.
    tarvelo::PictureExport *pictureExport() const { return pictureExport_; }

    // ---- GeoStudio 2012 export (mainwindow_gsz_export.cpp) ----
    // File > Export > GeoStudio 2012: the command, its export notes and the pass through the cases.
    tarvelo::GszExportCommand *gszExport() const { return gszExport_; }
    // ---- The PDF case report (mainwindow_report.cpp) ----
    // File > Print / export report: the contents dialog, the file and the reports of the cases.
    tarvelo::ReportExport *reportExport() const { return reportExport_; }
    tarvelo::ReportContentsEditor *reportContentsEditor() const { return reportContentsEditor_; }

    // ---- Material library file (mainwindow_material_library.cpp) ----
    // Ask for a file, then write the library to it or add its materials to the library; both
    // report on the status line and leave the project's path and saved state alone.
    void onSaveMaterialLibrary();
    void onLoadMaterialLibrary();

    // ---- Legacy data file import and the grouped import notes (mainwindow_import_tvd.cpp) ----
    // File > Import > Tarvelo 2.0: a version-2.0 file as a new untitled project of one case.
    void onImportTvd();
    void importTvdFile(const QString &path);
    // Opens a new grouped "Import notes" window and returns at once.
    void showImportNotes(const QString &heading, const QStringList &notes, const QStringList &analysisNames);

    // ---- New from dimensions (mainwindow_import_sketch.cpp) ----
    // File > New from dimensions: the typed section, once its assumptions are confirmed, as a new
    // project in one whole-window undo step.
    void onNewFromDimensions();

    // ---- GeoStudio import and the search page's from-file note (mainwindow_gsz.cpp) ----
    void onImportGsz();
    void importGszFile(const QString &path);
    QStringList fromGszSettings() const;
    void refreshFromGszNote();

public Q_SLOTS:
    // Slots of the frame's commands, callable by name
    void onPreferences();
    void onZoomExtent();
    void onZoomIn();
    void onZoomOut();
    void onAutoZoomToggled(bool on);
    void onAxisSettingsChanged();
    void onResetAxisPosition();
    // The report of the chosen cases written to path, without a dialog; true when written.
    bool exportReportToPdf(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Asks to save unsaved changes; window settings are kept when the window closes.
    void closeEvent(QCloseEvent *event) override;

private:
    // ---- Window frame (mainwindow_shell.cpp) ----
    void showHelpForOpenPage();
    void onRailRowChanged(int row);
    void onRailItemClicked(QListWidgetItem *item);

    QUndoStack *undoStack_ = nullptr;
    SlopeCanvas *canvas_ = nullptr;
    QTabWidget *viewTabs = nullptr;
    QWidget *viewArea = nullptr;
    QWidget *resultsDetails = nullptr;
    QTableWidget *resultsTable = nullptr;
    tarvelo::StatusLine *statusLine_ = nullptr;
    QLabel *statusFullLog = nullptr;
    QLabel *statusFileName = nullptr;
    double snapSize = 1.0; // the drafting aids' snap distance, for the section tools
    QWidget *zoomButtons = nullptr;
    QToolButton *zoomAutoButton = nullptr;
    QPointer<QWidget> drawBar;
    QLabel *drawBarText = nullptr;
    QPushButton *drawBarFinish = nullptr;
    QWidget *drawBarDxfMove = nullptr;
    tarvelo::StepPanel *stepPanel = nullptr;
    QLabel *stepPanelIcon = nullptr;
    QLabel *stepPanelTitle = nullptr;
    QLabel *stepPanelKey = nullptr;
    QToolButton *stepPanelHelp = nullptr;
    QToolButton *collapsePanelButton = nullptr;
    QScrollArea *settingsScroll = nullptr;
    QWidget *settingsPanel = nullptr;
    int panelWidth_ = 330;
    bool panelCollapsed_ = false;
    int railPressRow = -2;
    bool railFitPending = false;
    bool railFitting = false;
    QStackedWidget *stepPages_ = nullptr;
    std::array<QVBoxLayout *, kStepCount> pageLayouts{};
    QListWidget *stepRail = nullptr;
    int showPageIndex = -1;
    QToolButton *showRailButton = nullptr;
    QToolButton *railHelpButton = nullptr;
    DraftingAidsBar *draftingAids_ = nullptr;
    HelpTopics *help_ = nullptr;

    // ---- Menus, tool bar, Show page and axes (mainwindow_menus*.cpp) ----
    std::vector<QAction *> viewGroupActions; // View > Show, by view-group bit; null for bits 8 and 10
    // The frame's commands, the tool bar's editing modes first.
    QAction *selectAction = nullptr;
    QAction *moveObjectAction = nullptr;
    QAction *deleteObjectAction = nullptr;
    QAction *newProjectAction = nullptr;
    QAction *openProjectAction = nullptr;
    QAction *saveProjectAction = nullptr;
    QAction *newFromTemplateAction = nullptr;
    QAction *newFromAiAction = nullptr;
    QAction *printReportAction = nullptr;
    QAction *exportPictureAction = nullptr;
    QAction *backgroundImageAction = nullptr;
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
    QAction *importDxfAction = nullptr;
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
    QComboBox *regionLabelModeCombo = nullptr;
    // The axes box shows the ranges the canvas drew; the geometry editing asks after a redraw.
    void refreshAxisRangeFields();

    // ---- Project document (mainwindow_document.cpp) ----
    // The window's views follow the document's change signals. An edit made here has already
    // refreshed what it touched (a table being typed in must not be refilled under the cursor),
    // so while the window notifies its own edit, its handlers stand aside.
    void connectDocument();
    // The display preferences: widgets write the document's records before each snapshot, and
    // the records are shown again, quietly, after every load, undo and redo.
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
    tarvelo::WindowState freshWindowState_;     // taken at the end of construction
    tarvelo::CasesPanel *casesPanel_ = nullptr; // the cases card, its chip and actions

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

    // ---- The Materials page (mainwindow_materials_page.cpp) ----
    class MaterialsServices; // what the page asks of the window and the Geometry page
    MaterialsServices *materialsServices_ = nullptr;
    tarvelo::MaterialsPage *materialsPage_ = nullptr;
    // ---- The Water page (mainwindow_water_page.cpp) ----
    class WaterServices; // what the page asks of the window and the section editor
    WaterServices *waterServices_ = nullptr;
    tarvelo::WaterPage *waterPage_ = nullptr;
    // ---- The Reinforce page (mainwindow_reinforce_page.cpp) ----
    class ReinforceServices; // what the page asks of the window and the section editor
    ReinforceServices *reinforceServices_ = nullptr;
    tarvelo::ReinforcePage *reinforcePage_ = nullptr;
    // ---- The Loads page (mainwindow_loads_page.cpp) ----
    class LoadsServices; // what the page asks of the window and the section editor
    LoadsServices *loadsServices_ = nullptr;
    tarvelo::LoadsPage *loadsPage_ = nullptr;
    // ---- Analysis runs (mainwindow_runs.cpp) ----
    class RunServicesImpl; // what the runs ask of the window: results, case list, frame steps
    RunServicesImpl *runServices_ = nullptr;
    tarvelo::AnalysisRuns *analysisRuns_ = nullptr;
    // [runs] private
    // Makes the runs once the canvas, the document, the status line, the results table and the
    // pages exist, and wires the Run command, the trial circle's exploring and the direction labels.
    void addAnalysisRuns();
    // While a run goes on, the case list and the window's modeless windows take no edits (they are
    // given back when it ends), and a close waits for its end.
    void holdForRun(bool running);
    std::vector<QPointer<QWidget>> heldForRun_;
    bool closeWhenRunEnds_ = false;
    // Voids the results shown and the open case's result (not its stamps); a reason that is not
    // empty goes to the status line.
    void invalidateCachedResults(const QString &reason);
    // ---- The slice diagram and slice details (mainwindow_runs.cpp) ----
    // [slices] private
    // The diagram follows the Results page's box and the document; the slice-details button and
    // menu command, and the canvas's slice boundaries, go to it.
    void addSliceDiagram();
    tarvelo::SliceDiagram *sliceDiagram_ = nullptr;
    // ---- The computation tables (mainwindow_computation_tables.cpp) ----
    // [computation tables] private
    // The tables' windows, opened by the Results page's button and the Results menu; the page's
    // choice of table is a document edit.
    void addComputationTables();
    tarvelo::ComputationTableWindows *computationTables_ = nullptr;
    // ---- Slip limits and the F.S. contour (mainwindow_entryexit.cpp) ----
    // [entryexit]
    // Wires a slip-limit mark's drag and the Results page's contour choices to the runs.
    void connectEntryExit();
    // The Results page's contour choices into the view records, unless a state is being put back.
    void storeContourChoices();
    // The open case's contour drawn again with the choices as the page shows them.
    void updateContourOverlay();
    // ---- The results table (mainwindow_results_table.cpp) ----
    // [results table] private
    // The behaviour of resultsTable (the widget): its fill, its warnings and the crack refusal.
    void addResultsTable();
    // After the display preferences were applied: every F.S. text written again with the decimals
    // preference, and the views that show an F.S. redrawn.
    void refreshFsDisplay();
    // Stamps case index with its run's result, unless the inputs changed while the run ran (then
    // the result is dropped, and the status line says so); true when the result stays.
    bool stampCaseResult(int index);
    tarvelo::ResultsTable *resultsTable_ = nullptr;
    tarvelo::StoredResults *storedResults_ = nullptr;     // the rows and layers of results that went
    tarvelo::ContourSettings *contourSettings_ = nullptr; // the Results page's contour choices
    // ---- Result views (mainwindow_results_views.cpp) ----
    // The summary line over the corner label and the results table, the result tabs' feed, and the
    // contour's double click; once the runs exist.
    void addResultViews();
    tarvelo::ResultsSummary *resultsSummary_ = nullptr;
    tarvelo::ResultTabsFeed *resultTabsFeed_ = nullptr;
    tarvelo::AlongSurfaceTab *alongSurfaceTab_ = nullptr; // made with the view tabs
    BaseStressTab *baseStressTab_ = nullptr;              // the "Base Stresses" page
    LambdaTab *lambdaTab_ = nullptr;                      // made with the view tabs
    // ---- DXF drawings (mainwindow_import_dxf.cpp) ----
    // Made once the section editor and the status line exist; the menu commands go to it.
    void addDxfImport();
    tarvelo::DxfImport *dxfImport_ = nullptr;
    // ---- The case operations (mainwindow_cases.cpp) ----
    // [cases] private
    class CaseServicesImpl; // what the cases panel asks of the window
    CaseServicesImpl *caseServices_ = nullptr;
    // Gives the cases panel the results table, the canvas, the status line and the services.
    void addCaseOperations();

    // ---- Pictures of the section (mainwindow_report_picture.cpp) ----
    // Made once the canvas, the status line and the menus exist; wires the two picture commands.
    void addPictureCommands();
    tarvelo::PictureExport *pictureExport_ = nullptr;
    // ---- GeoStudio 2012 export (mainwindow_gsz_export.cpp) ----
    // Made once the cases panel, the runs and the menus exist; wires File > Export > GeoStudio 2012.
    void addGszExport();
    // Made once the search page is built: the search page's note on the .gsz file's own settings.
    void addGszSearchNote();
    tarvelo::GszExportCommand *gszExport_ = nullptr;

    // ---- The PDF case report (mainwindow_report.cpp) ----
    // Made once the pictures, the cases and the runs exist; wires the report command.
    void addReportCommand();
    tarvelo::ReportExport *reportExport_ = nullptr;
    tarvelo::ReportContentsEditor *reportContentsEditor_ = nullptr;

    // ---- The Analysis, Slip surface and Results pages (mainwindow_<page>_page.cpp) ----
    class AnalysisServices;
    class SlipSurfaceServices;
    class ResultsServices;
    AnalysisServices *analysisServices_ = nullptr;
    SlipSurfaceServices *slipSurfaceServices_ = nullptr;
    ResultsServices *resultsServices_ = nullptr;
    tarvelo::AnalysisPage *analysisPage_ = nullptr;
    tarvelo::SlipSurfacePage *slipSurfacePage_ = nullptr;
    tarvelo::ResultsPage *resultsPage_ = nullptr;
    // ---- The background drawing (mainwindow_background.cpp) ----
    tarvelo::BackgroundDrawing *backgroundDrawing_ = nullptr;
    // ---- The Critical surface search (mainwindow_search_page.cpp) ----
    // [search page]
    class SearchServices;
    SearchServices *searchServices_ = nullptr;
    tarvelo::SearchPage *searchPage_ = nullptr;
};
