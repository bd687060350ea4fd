#pragma once
// The section editor: the section tools and their modes on the canvas (drawing new regions,
// splitting regions by a clicked or a placed DXF line, moving points and whole regions with the
// move check and Move / Offset, deleting, text and arrow annotations), and the canvas kept in
// step with the project document.
#include "document/ProjectDocument.h"
#include "inputs/SectionScene.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <utility>
#include <vector>

class QDialog;
class QTableWidget;
class QUndoStack;
class SlopeCanvas;

namespace tarvelo {

class StatusLine;

// What the draw bar over the canvas says while a tool runs.
struct DrawBarState {
    QString text; // empty: no tool runs and the bar is hidden
    QString finishText;
    bool finishShown = true;
    bool finishEnabled = false;
    // The nudge row of a DXF line being placed: shown, the nudge its spin boxes show (set without
    // their signals) and their single step.
    bool dxfMoveShown = false;
    double dxfDx = 0.0;
    double dxfDy = 0.0;
    double dxfStep = 1.0;
};

// What the editor needs from the window around it: the frame's draw bar and commands, the views
// of other subsystems that follow an edit of the section, and the pages' tables.
class SectionEditorServices {
public:
    enum class ObjectMode { Move, Delete };

    virtual ~SectionEditorServices() = default;

    virtual void showDrawBar(const DrawBarState &state) = 0;
    // Select stays checked while no section tool or object mode runs.
    virtual void setSelectChecked(bool checked) = 0;
    // The Move Object and Delete Object modes, as the frame's commands hold them. Switching one
    // reaches the editor's onMoveObjectModeToggled or onDeleteObjectModeToggled.
    virtual bool isObjectModeOn(ObjectMode mode) const = 0;
    virtual void setObjectModeOn(ObjectMode mode, bool on) = 0;
    // The drawing commands, the object modes and the Show page, usable only while the section is shown.
    virtual void setSectionCommandsEnabled(bool enabled) = 0;
    // How region labels read (0 the region's ID, 1 its material, 2 both) and whether they show.
    virtual int regionLabelMode() const = 0;
    virtual bool regionLabelsShown() const = 0;
    // How near a click must come to a point to reuse it, while object snap is on.
    virtual double snapDistance() const = 0;
    // The analysis runs from right to left (the engine sees the section mirrored): the canvas takes
    // a circle's ends and its crack face from that side.
    virtual bool analysisFromRight() const = 0;

    // Records an edit of the editor's: the document signals parts without the window's views
    // refreshing what the editor has refreshed, and the undo step stepName is pushed.
    virtual void commitEdit(ProjectDocument::Parts parts, const QString &stepName) = 0;

    // Views of other subsystems that follow the section on the canvas.
    virtual void refreshAxisRangeFields() = 0;
    virtual void clearResultRows() = 0; // the open case's results went with an edit of the inputs
    // A drag of a handle of the analysis setup (the moment axis, a block grid corner) that the
    // editor does not hold.
    virtual void moveAnalysisHandle(int kind, int index, double x, double y) = 0;
    // Draws what the analysis runs own on the section: the trial circle with its crack face and
    // the analysis direction's texts.
    virtual void showAnalysisOnCanvas() = 0;
    // The fields that follow the inputs (the automatic moment axis and where the axis comes
    // from), brought up to date before the section is drawn from them.
    virtual void refreshInputFields() = 0;
    // The grid search's area (box or polygon, depth range) on the section, as searched.
    virtual void showSearchAreaOnCanvas() = 0;
    // Before a dragged grid corner (depth handle) is written: an automatic box (depth range)
    // becomes typed, as it was searched.
    virtual void promoteGridToManualIfNeeded() = 0;
    virtual void promoteDepthToManualIfNeeded() = 0;

    // The Geometry page's tables.
    virtual void refreshPointsTable() = 0;
    virtual void refreshRegionsTable() = 0;
    virtual void refreshTableHighlight() = 0;
    // The rows picked in the Regions table, in order.
    virtual std::vector<int> selectedRegionRows() const = 0;
    // Clears every table selection of the input pages; true when there was one.
    virtual bool clearTableSelections() = 0;

    // The Reinforce page's table: refilled from the document, its picked rows (ascending), and
    // whether it is on show (its picks then join a Move / Offset).
    virtual void refreshReinforcementsTable() = 0;
    virtual std::vector<int> selectedReinforcementRows() const = 0;
    virtual bool reinforcementsTableShown() const = 0;
};

class SectionEditor : public QObject {
    Q_OBJECT

public:
    using XY = std::pair<double, double>;
    // One piece of a region cut by a line: its corners as the cut returns them, and the position
    // in the regions list of the region it comes from.
    struct SplitPiece {
        std::vector<XY> polygon;
        std::size_t regionIndex = 0;
    };

    // Connects itself to the canvas's editing signals. Everything given outlives the editor;
    // statusLine may be null.
    SectionEditor(ProjectDocument *document, QUndoStack *undoStack, SlopeCanvas *canvas, StatusLine *statusLine,
                  SectionEditorServices *services, QObject *parent = nullptr);
    ~SectionEditor() override;

    // ---- The canvas kept in step with the document ----
    void updateCanvasFromInputs();
    void redrawKeepingResults();
    // The section drawn from the records (sceneOf) with the editor's own picks over it.
    void rebuildCanvasRegions();
    // Whether the notification under way goes on to a part after part whose listener draws the
    // section again (the view preferences, annotations, materials, section, water and loads, in
    // the order they are sent): the listeners of the earlier parts leave the drawing to it, so
    // that a project loaded is drawn once.
    bool redrawFollows(ProjectDocument::Part part) const;

    // ---- Tools and modes ----
    bool drawingNewRegion() const { return drawingNewRegion_; }
    bool drawingSplitLine() const { return drawingSplitLine_; }
    bool moveOffsetPicking() const { return moveOffsetPicking_; }
    int annotationMode() const { return annotationMode_; } // 0 none, 1 a text is placed, 2 an arrow is drawn
    bool anySectionToolActive() const;
    void refreshDrawOverlay();
    void cancelAllDrawingModes();
    void cancelMoveOffsetPick();
    void setSectionToolsEnabled(bool enabled);
    void onSelectMode();
    void onEscapePressed();
    // Hidden results are drawn again; nothing when none are hidden.
    void showResultsOnSection();
    void onMoveObjectModeToggled(bool on);
    void onDeleteObjectModeToggled(bool on);
    // Every click on the canvas: a corner, a split line point, an annotation or a DXF placing.
    void onCanvasPointClickedForNewRegion(double x, double y);
    void onCanvasDrawingFinishRequested();
    // Finishes the line tool that runs; false when none does.
    bool finishPolylineDrawing();

    // ---- Drawing new regions ----
    const std::vector<int> &newRegionPointIds() const { return newRegionPointIds_; }
    void onDrawNewRegionClicked();
    void onFinishNewRegion();
    void onCancelNewRegion();
    int nextPointId() const;
    int nextRegionId() const;

    // ---- Splitting by a line ----
    const std::vector<XY> &splitLinePoints() const { return splitLinePoints_; }
    void onDrawSplitLineClicked();
    void onCanvasPointClickedForSplitLine(double x, double y);
    void onCancelSplitLine();
    void onFinishSplitLine();
    // Splits along line as if it had been clicked with the split tool.
    void finishSplitLine(const std::vector<XY> &line);
    // Empty when the pieces are sound; otherwise what is wrong with them.
    QString splitPiecesFault(const std::vector<std::vector<XY>> &polygons, const std::vector<SplitPiece> &pieces,
                             const std::vector<XY> &line) const;

    // ---- The DXF split line being placed ----
    // The line is held, previewed and counted here until it is confirmed (it then goes to the
    // split tool) or cancelled; the section does not change meanwhile.
    bool dxfLinePending() const { return dxfLinePending_; }
    bool dxfLineAwaitingClick() const { return dxfLineAwaitingClick_; }     // follows the mouse until a click
    const std::vector<XY> &dxfLinePoints() const { return dxfLinePoints_; } // file coordinates, left end first
    QString dxfLineLayer() const { return dxfLineLayer_; }
    XY dxfLineNudge() const { return dxfLineNudge_; }
    int dxfLineReference() const { return dxfLineReference_; } // the point a click or a typed X, Y places
    QString dxfLineStatus() const { return dxfLineStatus_; }
    int dxfLineSplitCount() const { return dxfLineSplitCount_; } // regions the placed line cuts through
    // The file's points moved by the offset and the nudge.
    std::vector<XY> placedDxfLine() const;
    // Begins placing a line chosen in the DXF layer dialog: placement 0 at the file's own
    // coordinates, 1 clicked on the section, 2 with the reference point at target. An empty
    // layer name reads "(no layer)".
    void startDxfLinePlacement(const std::vector<XY> &line, const QString &layer, int placement, int referenceIndex,
                               XY target);
    // The arrow keys: the nudge grows by (dx, dy).
    void nudgeDxfLine(double dx, double dy);
    // The draw bar's dx and dy boxes and its "Move with the mouse".
    void onDxfLineDxChanged(double dx);
    void onDxfLineDyChanged(double dy);
    void onDxfLineFollowMouse();
    // The canvas's cursor position, while the line awaits its click.
    void onCanvasMouseMovedForDxfLine(double x, double y);
    void onConfirmDxfLine();

    // ---- Moving ----
    bool dragChangedInputs() const { return dragChangedInputs_; }
    bool moveRefused() const { return moveRefused_; }
    QString moveCheckText() const { return moveCheckText_; }
    void onCanvasRegionPointMoved(int kind, int index, double x, double y);
    void onCanvasBoundaryDragFinished();
    void onCanvasRegionPointInserted(int kind, int afterIndex, double x, double y);
    // Asked after a drag of region corners with their positions before it; true undoes the move.
    bool checkRegionMove(const std::map<std::pair<int, int>, QPointF> &previousPositions);
    // (problem, note): the problem refuses the move; the note names regions that stretch with it.
    std::pair<QString, QString> checkRegionMove(const std::map<int, QPointF> &before,
                                                const std::map<int, QPointF> &after) const;

    // ---- Move / Offset ----
    QDialog *moveOffsetDialog() const;
    void onMoveOffset();
    QDialog *buildMoveOffsetDialog();
    bool applyMoveOffsetDialog(QDialog *dialog);

    // ---- Deleting ----
    // The position in the points list of loose point n (counted among the points no region uses).
    int geomIndexOfLoosePoint(int n) const;
    // Takes region index out with the points no other region uses; returns how many points went.
    int eraseRegionWithItsPoints(int index);
    // Point ids and the positions of the regions deleted with them (each list without repeats).
    // Empty when no region kept would fall below three corners.
    QString pointsDeleteProblem(const std::vector<int> &pointIds, const std::vector<int> &deletedRegions) const;
    bool deletePoints(const std::vector<int> &pointIds);
    void onCanvasRegionPointDeleteRequested(int kind, int index);
    void onCanvasObjectDeleteRequested(int kind, int index);
    void onDeleteSelection();

    // ---- Text and arrow annotations ----
    // The annotation tables ("Text Labels", "Arrows") of whichever page builds them; their typed
    // cells reach the editor. Either may be null.
    void setAnnotationTables(QTableWidget *textTable, QTableWidget *arrowTable);
    QTableWidget *textAnnotationTable() const;
    QTableWidget *arrowAnnotationTable() const;
    const std::vector<XY> &annotationClicks() const { return annotationClicks_; }
    void refreshTextAnnotationTable();
    void refreshArrowAnnotationTable();
    void onPlaceTextAnnotationClicked();
    void onPlaceArrowAnnotationClicked();
    void onCanvasPointClickedForAnnotation(double x, double y);
    void onAddTextAnnotation();
    void onAddArrowAnnotation();
    void onDeleteTextAnnotation();
    void onDeleteArrowAnnotation();

    // ---- The water table and the tension crack line ----
    bool drawingWaterTable() const { return drawingWaterTable_; }
    const std::vector<XY> &waterTableClicks() const { return waterTableClicks_; }
    bool drawingCrackLine() const { return drawingCrackLine_; }
    const std::vector<XY> &crackLineClicks() const { return crackLineClicks_; }
    void onDrawWaterTableClicked();
    void onFinishDrawWaterTable();
    void onCancelDrawWaterTable();
    void onDrawTensionCrackClicked();
    void onFinishTensionCrack();
    void onCancelDrawTensionCrack();
    // ---- Reinforcement elements ----
    // Picking an element's two ends: the target is the element they re-place, -1 a new one.
    bool drawingReinforcement() const { return drawingReinforcement_; }
    int reinforcementDrawTarget() const { return reinforcementDrawTarget_; }
    void setReinforcementDrawTarget(int target) { reinforcementDrawTarget_ = target; }
    void onDrawReinforcementClicked();
    void onCancelDrawReinforcement();
    // The elements to the canvas in list order, the one whose ends are being picked left out,
    // the table's picked rows marked.
    void pushReinforcementsToCanvas();
    // The element drawn as canvas item `item` (the canvas lacks the one being drawn), or -1.
    int reinforcementOfCanvasItem(int item) const;
    // ---- Live loads ----
    // A load is drawn by two clicks on the section: where it starts and where it ends.
    bool drawingLiveLoad() const { return drawingLiveLoad_; }
    const std::vector<double> &liveLoadClicks() const { return liveLoadClicks_; }
    void onDrawLiveLoadClicked();
    void onCancelDrawLiveLoad();
    // The Loads page's live-load table: its picked rows join the objects of a Move / Offset. May be null.
    void setLiveLoadsTable(QTableWidget *table);

    // ---- Block grids drawn on the section ----
    // Two clicks at opposite corners make a block grid the rectangle between them: side 1 the
    // left grid, 2 the right one (0 while none is drawn).
    int blockGridDrawSide() const { return blockGridDrawSide_; }
    const std::vector<XY> &blockGridClicks() const { return blockGridClicks_; }
    void onDrawBlockGridClicked(int side);

Q_SIGNALS:
    // The section was drawn again from the records.
    void sectionDrawn();
    // A block grid was drawn on the section: the page that shows the grids refreshes.
    void blockGridsEdited();
    // The editor changed the live loads (drawn, dragged or deleted on the section): their table
    // is filled again.
    void liveLoadsEdited();
    // The editor changed the slip polyline or the moment axis (dragged, inserted or deleted on
    // the section): the page that shows them refreshes.
    void slipSurfaceEdited();
    // The editor changed the grid box, the depth range or the search polygon (dragged, inserted
    // or deleted on the section): the page that shows them refreshes.
    void searchAreaEdited();

Q_SIGNALS:
    // A new region began or ended being drawn (finished or cancelled).
    void drawingNewRegionChanged(bool drawing);
    // The region being drawn has count corners now.
    void newRegionPointsChanged(int count);
    // The crack line began or ended being drawn; it has count points clicked so far.
    void drawingCrackLineChanged(bool drawing);
    void crackLinePointsChanged(int count);
    // Picking an element's two ends began or ended.
    void drawingReinforcementChanged(bool drawing);

private:
    // ---- Steps of the tools and the canvas sync, used only inside the editor ----
    // The display preferences the window's Show page and analysis direction give the picture.
    DisplayPreferences displayPreferences() const;
    void refreshSelectAction();
    void cancelAnyDrawing();
    bool clearAllPicks();
    // Results drawn on the section (a critical F.S. shown, not hidden yet) are hidden, and the
    // status line says how to show them again; false when there was nothing to hide.
    bool hideResultsOnSection();
    // Puts the corners of region index into the edges of the others they lie in, and the others'
    // corners into its edges; says which points went where.
    QStringList shareVerticesWithNewRegion(int index);
    std::vector<SplitPiece> splitRegionsByLine(const std::vector<std::vector<XY>> &polygons,
                                               const std::vector<XY> &line) const;
    XY dxfLineOffset() const { return dxfLineOffset_; }
    // Previews the placed line, counts the regions it cuts through and says so on the status
    // line and the draw bar.
    void refreshDxfLinePlacement();
    // The reference point goes to (x, y); the nudge returns to 0.
    void putDxfLineAt(double x, double y);
    void onCancelDxfLine();
    void showMoveOffsetPosition(QDialog *dialog);
    // Takes region index out with its material entry and label offset, leaving its points.
    void eraseRegionAt(int index);
    // Takes the points out of every outline and the points list; says what went.
    QString removePoints(const std::vector<int> &pointIds, const std::vector<int> &deletedRegions);
    void onTextAnnotationTableCellChanged(int row, int column);
    void onArrowAnnotationTableCellChanged(int row, int column);
    void onCanvasPointClickedForWaterTable(double x, double y);
    void onCanvasPointClickedForTensionCrack(double x, double y);
    // The click of whichever of the two draws; false when neither does.
    bool takeWaterToolClick(double x, double y);
    // A dragged water-table or crack-line point; false for any other kind.
    bool moveWaterPoint(int kind, int index, double x, double y);
    // After a drag: the water table back in x order; true when it was out of it.
    bool sortWaterTableAfterDrag();
    // A point inserted into the water table's edge; false for any other kind.
    bool insertWaterTablePoint(int kind, int edge, double x, double y);
    void deleteWaterTablePoint(int index);
    // The whole water table (kind of its points) or crack line; its name, or empty when it had no points.
    QString eraseWaterObject(int kind);
    // The selected water-table points and, when crackLine, the crack line; the notes of what went.
    QStringList eraseSelectedWaterPoints(const std::set<int> &waterTableIndices, bool crackLine);
    const std::vector<XY> &reinforcementClicks() const { return reinforcementClicks_; }
    void onCanvasPointClickedForReinforcement(double x, double y);
    // The canvas item that draws an element, or -1.
    int canvasItemOfReinforcement(int element) const;
    // A dragged end (an index packing the canvas item and the end) written into its element.
    void moveReinforcementEnd(int index, double x, double y);
    // Deletes the element of canvas item `item`; returns its name for the undo step, or empty.
    QString eraseReinforcementOfCanvasItem(int item);
    // Deletes the elements of these canvas items; returns the note for the status line, or empty.
    QString eraseReinforcementsOfCanvasItems(const std::set<int> &items);
    // The table's picked elements join the canvas selection.
    void pickSelectedReinforcements();
    void onCanvasPointClickedForLiveLoad(double x);
    void onCanvasPointClickedForBlockGrid(double x, double y);
    // Ends drawing a grid without changing it; false when none was being drawn.
    bool onCancelDrawBlockGrid();

    void fitRegionRecords();
    void setDrawingNewRegion(bool drawing);
    void setDrawingCrackLine(bool drawing);
    QWidget *dialogParent() const;

    ProjectDocument *document_;
    QUndoStack *undoStack_;
    QPointer<SlopeCanvas> canvas_;
    StatusLine *statusLine_;
    SectionEditorServices *services_;

    // The canvas sync
    bool keepResultsOnRedraw_ = false;
    bool sectionWasEmpty_ = true;

    // New regions
    bool drawingNewRegion_ = false;
    std::vector<int> newRegionPointIds_;
    std::vector<int> newRegionCreatedPointIds_; // points made by this drawing's clicks

    // Split lines
    bool drawingSplitLine_ = false;
    std::vector<XY> splitLinePoints_; // in click order

    // The DXF line being placed: the file's points and where the placement moves them.
    void onCanvasPointClickedForDxfLine(double x, double y);
    bool dxfLinePending_ = false;
    bool dxfLineAwaitingClick_ = false;
    std::vector<XY> dxfLinePoints_;
    QString dxfLineLayer_;
    XY dxfLineOffset_{0.0, 0.0};
    XY dxfLineNudge_{0.0, 0.0};
    int dxfLineReference_ = 0;
    QString dxfLineStatus_;
    int dxfLineSplitCount_ = 0;

    // Moving
    bool moveOffsetPicking_ = false;
    QPointer<QDialog> moveOffsetDialog_;
    bool dragChangedInputs_ = false; // a drag moved an analysis input (not a text, arrow or axis)
    bool moveRefused_ = false;       // the move check undid the last selection move
    QString moveCheckText_;          // why it was refused, or the regions that stretched with it
    // The canvas's scene was built by the last drag move from the records as they stand: the drop need not build it
    // again. Anything else that may change the records on the way clears it.
    bool sceneShowsLastMove_ = false;
    DisplayPreferences scenePreferences_; // what the canvas's scene was last built with
    // The drop's redraw with the scene left as the last move built it.
    bool keepSceneOnRedraw_ = false;

    // The water table and the crack line being drawn: their clicks in click order
    bool drawingWaterTable_ = false;
    std::vector<XY> waterTableClicks_;
    bool drawingCrackLine_ = false;
    std::vector<XY> crackLineClicks_;

    // Annotations
    int annotationMode_ = 0;
    std::vector<XY> annotationClicks_; // the arrow's clicks so far
    QPointer<QTableWidget> textAnnotationTable_;
    QPointer<QTableWidget> arrowAnnotationTable_;
    bool refreshingAnnotationTables_ = false;

    // Reinforcement ends being picked
    bool drawingReinforcement_ = false;
    std::vector<XY> reinforcementClicks_;
    int reinforcementDrawTarget_ = -1;
    // The slip surface: the polyline or the moment axis of the block search, as the shape and
    // the search method show them.
    void pushSlipSurfaceToCanvas();
    // A dragged polyline point or moment axis written into the document; false for any other kind.
    bool moveSlipSurfaceHandle(int kind, int index, double x, double y);
    // After a drag: the polyline back in x order.
    void sortSlipPolylineAfterDrag();
    // A point inserted into the polyline's edge; false for any other kind.
    bool insertSlipPolylinePoint(int kind, int edge, double x, double y);
    void deleteSlipPolylinePoint(int index);
    // The whole polyline: its name, or empty when it had no points.
    QString eraseSlipPolyline();
    // The selected polyline points; the note of what went, or empty.
    QString eraseSlipPolylinePoints(const std::set<int> &indices);
    // The search area: a dragged grid corner, depth handle or search-polygon point written into
    // the document (false for any other kind); a point inserted into the polygon's edge (false
    // for any other kind); one point or the whole polygon deleted.
    bool moveSearchAreaHandle(int kind, int index, double x, double y);
    bool insertSearchPolygonPoint(int kind, int edge, double x, double y);
    void deleteSearchPolygonPoint(int index);
    QString eraseSearchPolygon(); // its name, or empty when it had no points
    // Live loads
    void showLiveLoadDrawBar(DrawBarState &bar) const;
    void moveLiveLoadEnd(int index, double x);
    QString deleteLiveLoad(int index);                     // the deleted load's name, or empty
    QString eraseLiveLoads(const std::vector<int> &items); // the note of what went, or empty
    void pickLiveLoadRows();
    bool drawingLiveLoad_ = false;
    std::vector<double> liveLoadClicks_; // the x clicked so far
    // Block grids
    void endBlockGridDrawing();
    void showBlockGridDrawBar(DrawBarState &bar) const;
    int blockGridDrawSide_ = 0;
    std::vector<XY> blockGridClicks_; // the corners clicked so far
    QPointer<QTableWidget> liveLoadsTable_;
};

} // namespace tarvelo
