#pragma once
// The "Critical surface search" group of the Slip surface step: the Method combo that says what a
// run does (a grid or an entry-exit search of circles, a block search of polylines, or the one
// trial circle), one group of widgets per method, the settings the two circle searches share (the
// search limits, the sliding-mass filter, the depth range), the optimisation switch and two
// pieces placed elsewhere: the End angles box of the Analysis step and the "Text and arrows"
// dialog. Every widget writes the open case's search records as it is edited, and the page shows
// the records again whenever the document loads or undoes a state.
//
// Only the group of the chosen method shows; refreshSearchMethodUi and its siblings keep the
// page, and the controls of other pages that depend on the method or the slip-surface shape, in
// step with the choices.
#include "document/AnalysisSettings.h"

#include <QGroupBox>
#include <QPointer>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace tarvelo {

class BlockGridModel;
class CoordinateTables;
class PreciseSpinBox;
class ProjectDocument;
class SearchPageServices;

class SearchPage : public QGroupBox {
    Q_OBJECT

public:
    // The method index of searchMethodCombo, as every reader of the page counts it.
    enum Method { GridSearch = 0, EntryExitSearch = 1, BlockSearch = 2, SpecifiedCircle = 3 };

    // trialCircleGroup (may be null) is taken into the page's holder of the specified circle.
    // The "Text and arrows" dialog is a child of dialogParent (of the page without one).
    SearchPage(ProjectDocument &document, SearchPageServices &services, QGroupBox *trialCircleGroup,
               QWidget *dialogParent = nullptr, QWidget *parent = nullptr);
    ~SearchPage() override;

    // ---- Pieces the window places or wires elsewhere ----
    // Built here, placed by the window on the Analysis step; the page deletes it while it has no
    // parent.
    QGroupBox *endAngleBox() const { return endAngleBox_.data(); }
    // The "Text and arrows" dialog and its two tables, which the section editor fills and edits.
    QDialog *annotationsDialog() const { return annotationsDialog_; }
    QTableWidget *textAnnotationTable() const { return textAnnotationTable_; }
    QTableWidget *arrowAnnotationTable() const { return arrowAnnotationTable_; }

    // The note over the search limits on the settings an imported file gave; none when empty.
    void showImportedSettingsNote(const QString &note);

    // ---- Showing the records and what hangs on them ----
    // Shows the group of the chosen method and words the notes that depend on it; on the first
    // show of the entry-exit group, fills its range fields with the section's defaults.
    void refreshSearchMethodUi();
    // Shape warnings, segmented faces and the method's groups, after the slip-surface shape may
    // have changed.
    void refreshSlipShapeUi();
    // The search polygon's warning.
    void refreshShapeWarnings();
    // The enabling and the note of the grid box and the search polygon.
    void refreshGridAreaFields();
    // While the depth range is automatic, its fields show the section's range (records untouched).
    void refreshDepthFields();
    // The grid box, the depth range and the search polygon's table from the records, as a drag or
    // an edit of the search area on the section left them.
    void showSearchAreaRecords();
    // Before a dragged grid corner (a depth handle) is applied: an automatic box (depth range)
    // becomes the typed one it was, the box as searched, so that the drag starts from it. No
    // undo step: the drag records one.
    void promoteGridToManualIfNeeded();
    void promoteDepthToManualIfNeeded();

    // Every widget from the open case's records, without recording anything; then the states.
    void refreshFromDocument();
    // The block grids shown from the records, without recording anything.
    void showBlockGridRecords();
    // The search polygon's table from the records.
    void refreshGridPolygonTable();
    // The search polygon's rows are pasted and copied as (x, y).
    void registerXYTables(CoordinateTables &coordinateTables);
    // The grid area's context menu: the analysis direction, the record's ticked. The caller owns
    // the menu.
    QMenu *buildGridAreaMenu(QWidget *parent = nullptr) const;
    // A block grid's handle dragged on the section: grid 0 left, 1 right; handle 0 the upper-left
    // corner, 1 the lower-left (moving the whole grid), 2 the lower-right. Writes the record and
    // the tables; the drag records its own undo step.
    void moveBlockGridHandle(int grid, int handle, double x, double y);
    // While both block grids are still the built-in ones, they are placed over the section (the
    // records and the tables; the caller records the step).
    void placeBuiltInBlockGrids();

public Q_SLOTS:
    void onGridAreaContextMenuRequested(const QPoint &globalPos);
    // The grid search chosen from the menu: the method, its area shown on the section, the
    // Slip surface step in front.
    void onGridSearchAsked();

Q_SIGNALS:
    // Draw left block (side 1) or Draw right block (side 2) was clicked: the section editor draws it.
    void drawBlockGridAsked(int side);

private Q_SLOTS:
    void onSearchMethodChanged(int index);
    void onThoroughToggled(bool ticked);
    void onGridSlopewToggled(bool ticked);
    void onGridAutoToggled(bool ticked);
    void onDepthAutoToggled(bool ticked);
    void onGridPolygonEnabledToggled(bool ticked);
    void onAddGridPolygonPoint();
    void onDeleteGridPolygonPoint();
    void onGridPolygonTableCellChanged(int row, int column);
    void onSlipLimitsChanged();
    void onEntryExitRangeEdited(int field);
    void onEntryExitIncrementChanged();

private:
    // The method of the records: Grid Search for one the page does not know.
    int searchMethod() const;
    // The eight range fields hold ranges to search (typed, or read from a file), rather than
    // the section's defaults shown until the user edits one.
    bool entryExitRangesManual() const;
    // Writes the box (and, when depth, the tangent range) of params into the records and the
    // fields, without the fields' signals.
    void writeGridBox(const slope_stability::GridSearchParams &params);
    void writeDepthRange(const slope_stability::GridSearchParams &params);
    // The block grid model's editor: see BlockGridModel::Editor.
    bool editBlockGrid(int grid, int value, const QString &text);
    void buildPage(QGroupBox *trialCircleGroup);
    QWidget *buildBlockSearchGroup();
    QWidget *buildGridSearchGroup();
    QWidget *buildEntryExitGroup();
    QWidget *buildCircleSearchGroup();
    void buildEndAngleBox();
    void buildAnnotationsDialog(QWidget *dialogParent);
    void connectFields();
    // A help link: a hint label whose text becomes the body of topic id.
    QLabel *helpLink(const QString &body, const QString &id, const QString &title, QWidget *parent);

    // Records the edit: the section drawn again (when redraw) and the named undo step.
    void commit(const QString &stepName, bool redraw = true);
    // The eight range fields show the section's defaults while the ranges are not the user's.
    void showDefaultEntryExitRanges();
    SearchSettings &search();
    SlipFilters &filters();

    ProjectDocument &document_;
    SearchPageServices &services_;
    bool committing_ = false;       // the page's own edit is being recorded: it shows it already
    bool refreshingTables_ = false; // code is filling a table: its cell handlers stand aside
    bool fieldEdited_ = false;      // a number field changed since an edit was last finished

    QComboBox *searchMethodCombo_ = nullptr;
    QCheckBox *thoroughCheckBox_ = nullptr;
    QWidget *blockSearchContainer_ = nullptr;
    BlockGridModel *blockGridModel_ = nullptr;
    QTableView *blockGridView_ = nullptr;
    QWidget *specifiedCircleContainer_ = nullptr;

    QWidget *gridSearchContainer_ = nullptr;
    QCheckBox *gridSlopewCheckBox_ = nullptr;
    QLabel *gridSlopewNote_ = nullptr;
    QSpinBox *gridXIncSpin_ = nullptr;
    QSpinBox *gridYIncSpin_ = nullptr;
    QSpinBox *gridRadiiSpin_ = nullptr;
    QCheckBox *gridAutoCheckBox_ = nullptr;
    QLabel *gridPolygonInUseNote_ = nullptr;
    QWidget *gridBoxFields_ = nullptr;
    PreciseSpinBox *gridXcMinSpin_ = nullptr;
    PreciseSpinBox *gridXcMaxSpin_ = nullptr;
    PreciseSpinBox *gridYcMinSpin_ = nullptr;
    PreciseSpinBox *gridYcMaxSpin_ = nullptr;
    QCheckBox *gridPolygonCheckBox_ = nullptr;
    QWidget *gridPolygonContainer_ = nullptr;
    QTableWidget *gridPolygonTable_ = nullptr;
    QLabel *gridPolygonWarning_ = nullptr;
    QPushButton *addGridPolygonPointButton_ = nullptr;
    QPushButton *deleteGridPolygonPointButton_ = nullptr;

    QWidget *entryExitContainer_ = nullptr;
    std::array<PreciseSpinBox *, 8> entryExitRangeSpins_{};
    QSpinBox *entryExitLeftInc_ = nullptr;
    QSpinBox *entryExitRightInc_ = nullptr;
    QSpinBox *entryExitRadiusInc_ = nullptr;

    QWidget *circleSearchContainer_ = nullptr;
    QLabel *importedSettingsNote_ = nullptr;
    QCheckBox *slipLimitsCheckBox_ = nullptr;
    QWidget *slipLimitFields_ = nullptr;
    PreciseSpinBox *leftLimitSpin_ = nullptr;
    PreciseSpinBox *rightLimitSpin_ = nullptr;
    QLabel *slipLimitsHelp_ = nullptr;
    QDoubleSpinBox *minAreaSpin_ = nullptr;
    QDoubleSpinBox *minDepthSpin_ = nullptr;
    QLabel *depthRangeHeading_ = nullptr;
    QCheckBox *depthAutoCheckBox_ = nullptr;
    QWidget *depthFields_ = nullptr;
    PreciseSpinBox *depthMinSpin_ = nullptr;
    PreciseSpinBox *depthMaxSpin_ = nullptr;
    QLabel *depthSlopewNote_ = nullptr;
    QLabel *radiusDepthTip_ = nullptr;
    QLabel *entryExitCountNote_ = nullptr;

    QCheckBox *optimizeCheckBox_ = nullptr;
    QSpinBox *optimizeSegmentsSpin_ = nullptr;
    QPointer<QGroupBox> endAngleBox_;
    QCheckBox *endAngleNoteCheckBox_ = nullptr;
    QDialog *annotationsDialog_ = nullptr;
    QTableWidget *textAnnotationTable_ = nullptr;
    QTableWidget *arrowAnnotationTable_ = nullptr;
};

} // namespace tarvelo
