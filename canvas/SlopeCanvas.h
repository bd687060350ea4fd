#pragma once
// The section canvas: the one widget that shows and edits the cross-section.
//
// The canvas owns a copy of everything it draws. The window pushes the section, the analysis
// inputs and the results in through the set and clear operations, and learns what the user did
// through the signals and the two function members it supplies (the selection-move check and
// the slice-boundary provider). Apart from calling those two, the canvas never calls the window.
//
// An object the user can press is named by a key (kind, index): the kinds are tarvelo::ObjectKind
// as ints, and the two-ended items pack their item and end into the index (canvas/ObjectKind.h).
//
// World coordinates are metres with y up; they reach widget pixels only through worldToScreen
// and screenToWorld. The stored model is private: callers set it through the scene and the set
// operations, and read back what is shown through a few read operations grouped by concern (the
// scene, the analysis inputs, the results, the view, the drafting aids, the editing state).
#include "canvas/ObjectKind.h"
#include "widgets/DisplayStyle.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

class SlopeCanvas : public QWidget {
    Q_OBJECT

public:
    // ---- Value types ----

    using WorldPoint = std::pair<double, double>;
    using PointList = std::vector<WorldPoint>;
    // (kind, index): what was pressed, dragged, selected or deleted; ordered by kind, then index.
    using ObjectKey = std::pair<int, int>;
    using LabelledPoint = std::tuple<double, double, QString>;    // (x, y, text)
    using LiveLoadStrip = std::tuple<double, double, double>;     // (x1, x2, q)
    using ArrowSegment = std::array<double, 4>;                   // (x1, y1, x2, y2)
    using GridFsValue = std::tuple<double, double, double>;       // (x, y, F.S.)
    using LabelOffset = std::optional<std::pair<double, double>>; // (dx, dy) from the centroid

    struct CircleParams {
        double xc = 0.0;
        double yc = 0.0;
        double r = 0.0;
    };

    struct CrackFace {
        double x = 0.0;
        double yTop = 0.0;
        double yBottom = 0.0;
        bool waterFilled = false;
    };

    struct ReinforcementItem {
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        int kind = 0; // 1 pile, 2 bond-strip sheet, 0 otherwise
        bool selected = false;
        // Every field.
        bool operator==(const ReinforcementItem &o) const {
            return std::tie(x1, y1, x2, y2, kind, selected) == std::tie(o.x1, o.y1, o.x2, o.y2, o.kind, o.selected);
        }
    };

    struct BlockGridOverlay {
        double originX = 0.0, originY = 0.0; // lower-left corner
        double ux = 0.0, uy = 0.0;           // edge to the lower-right corner
        double vx = 0.0, vy = 0.0;           // edge to the upper-left corner
        int divisionsU = 1;
        int divisionsV = 1;
    };

    struct EntryExitOverlay {
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        int divisions = 1;
        // The line the range is drawn along (the ground between its ends) and a dot at each point the search takes
        // on it; either empty: the straight line between the ends, divided in equal parts.
        std::vector<std::pair<double, double>> path;
        std::vector<std::pair<double, double>> points;
    };

    struct CaseOverlay {
        QString name;
        QColor colour;
        bool gridShown = false;
        double gridXMin = 0.0, gridXMax = 0.0, gridYMin = 0.0, gridYMax = 0.0;
        PointList gridPolygon;
        bool circleShown = false;
        double xc = 0.0, yc = 0.0, r = 0.0;
        bool fromRight = false;
        std::optional<CrackFace> crackFace;
        bool hasFs = false;
        double fs = 0.0;
    };

    struct ContourStyle {
        bool filledBands = true;
        bool contourLines = true;
        bool gridMesh = false;
    };

    struct ViewState {
        double worldXMin = 0.0, worldXMax = 1.0, worldYMin = 0.0, worldYMax = 1.0;
        bool autoFit = false;
        bool operator==(const ViewState &o) const {
            return std::tie(worldXMin, worldXMax, worldYMin, worldYMax, autoFit) ==
                   std::tie(o.worldXMin, o.worldXMax, o.worldYMin, o.worldYMax, o.autoFit);
        }
    };

    struct ContourGrid {
        int columns = 0;
        int rows = 0;
        PointList centres;            // row by row: centre (c, r) is entry r * columns + c
        std::vector<double> fsValues; // a non-finite value: no F.S. at that centre
    };

    struct DrawnLabel {
        QString kind;
        QString text;
        QRectF box;
    };

    struct PendingLabel {
        qint32 priority = 2;
        QString kind;
        QString text;
        QString shortText;
        std::vector<QPointF> candidates;
        std::function<QRectF(const QString &, const QPointF &)> boxAt;
        std::function<void(QPainter &, const QString &, const QPointF &)> drawAt;
        QPolygonF keepInside;
        bool forced = false;
        QString reportText;
        QPointF anchor;
        double minGapSameKind = 0.0;
    };

    struct UnplacedLabel {
        QString kind;
        QString text;
        QPointF anchor;
    };

    struct GridBounds {
        double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
        int xDivisions = 0, yDivisions = 0;
    };

    struct WorkArea {
        double xMin = 0.0, xMax = 50.0, yMin = 0.0, yMax = 30.0;
    };

    // A hit on a segment: the world point on it, the index of its first point and its kind.
    struct SegmentHit {
        QPointF world;
        int index = 0;
        int kind = 0;
    };

    // A slip-limit mark in widget pixels: the vertical line and the triangle pointing inwards.
    struct SlipLimitMarkShape {
        QLineF line;
        QPolygonF triangle;
    };

    // The outline of a circle's sliding mass between its ground crossings (world units).
    struct SlipOutline {
        PointList points;    // left to right
        WorldPoint firstEnd; // the end on the side where the analysis starts (the crack top when used)
        WorldPoint secondEnd;
        bool crackUsed = false;
    };

    // What the section's records put on the canvas, built without a widget (inputs/SectionScene.h)
    // so that a report or a preview draws the same picture as the window.
    struct Scene {
        std::vector<PointList> regionOutlines;
        std::vector<int> layerMaterialIds; // one per region; -2: "No soil"
        std::map<int, QColor> materialColours;
        QStringList regionLabels;
        bool regionLabelsVisible = true;
        std::vector<LabelOffset> regionLabelOffsets;
        PointList points; // every point, numbered by pointIds
        std::vector<int> pointIds;
        PointList standalonePoints;             // the points of no region
        std::optional<PointList> groundProfile; // left to right; none: no usable ground, the last good one stays
        bool analysisFromRight = false;
        std::vector<LiveLoadStrip> liveLoads;
        std::optional<PointList> waterTable; // an engaged empty list still counts as set
        PointList tensionCrackLine;
        std::vector<ReinforcementItem> reinforcements;
        std::vector<LabelledPoint> textAnnotations;
        std::vector<ArrowSegment> arrowAnnotations;

        // Every field; a NaN coordinate is never equal.
        auto tied() const {
            return std::tie(regionOutlines, layerMaterialIds, materialColours, regionLabels, regionLabelsVisible,
                            regionLabelOffsets, points, pointIds, standalonePoints, groundProfile, analysisFromRight,
                            liveLoads, waterTable, tensionCrackLine, reinforcements, textAnnotations, arrowAnnotations);
        }
        bool operator==(const Scene &o) const { return tied() == o.tied(); }
    };

    enum class ExploreMode { Off = 0, Circle = 1 };

    // Layer groups of the view menu: group n is bit n of viewGroups.
    enum ViewGroup {
        Points = 0,
        SoilColours = 1,
        GridAndRadius = 2,
        SlipSurface = 3,
        Contour = 4,
        Loads = 5,
        WaterTableLine = 6,
        TextAndArrows = 7,
        Axes = 8,
        PointNumbers = 9,
        RegionNames = 10,
        Reinforcement = 11,
        TensionCrack = 12,
        FsLabel = 13,
        SlidingMass = 14,
        SliceLines = 15,
        WaterTablePoints = 16,
    };

    explicit SlopeCanvas(QWidget *parent = nullptr);
    ~SlopeCanvas() override;

    QSize minimumSizeHint() const override;

    // ---- Set and clear operations ----

    // Shows the scene in place of the section, the water, the loads, the reinforcement and the
    // annotations drawn before; the view refits once.
    void setScene(const Scene &scene);

    void setLayerLabelOffsets(const std::vector<LabelOffset> &offsets);
    void setRegionsMode(bool on);
    void setSameMaterialEdgesShown(bool shown);
    void setDropTargetRegion(int region);

    void setCircle(const CircleParams &params);
    void clearCircle();
    void setGridBounds(double xMin, double xMax, double yMin, double yMax, int xDivisions, int yDivisions);
    void clearGridBounds();
    void setGridPolygon(const PointList &points);
    void clearGridPolygon();
    void setDepthRange(double first, double second);
    void clearDepthRange();
    void setTensionCrack(double x, double yTop, double yBottom, bool waterFilled);
    void clearTensionCrack();
    void setSlipPolyline(const PointList &points, double axisX, double axisY);
    void clearSlipPolyline();
    void setSlipAxis(double x, double y);
    void clearSlipAxis();
    void setSlipLimits(std::optional<double> left, std::optional<double> right);
    void clearSlipLimits();
    void setReinforcements(const std::vector<ReinforcementItem> &items);
    void clearReinforcements();
    void setBlockGrids(const std::vector<BlockGridOverlay> &grids);
    void clearBlockGrids();
    void setEntryExitRanges(const std::vector<EntryExitOverlay> &ranges);
    void setTableHighlight(const PointList &points, const std::vector<int> &rows);

    void setCaseOverlays(const std::vector<CaseOverlay> &overlays);
    void clearCaseOverlays();
    void setSliceDiagram(const std::vector<double> &boundaryX, const std::vector<double> &normalForces,
                         const std::vector<double> &shearForces);
    void clearSliceDiagram();
    void setContourGrids(const std::vector<ContourGrid> &grids, double low, double high);
    void setContourScale(double low, double high, double step);
    void setContourStyle(const ContourStyle &style);
    void setContourCentreMark(double x, double y);
    void clearContourCentreMark();
    void clearContourOverlay();
    void setGridFsLabels(const std::vector<GridFsValue> &labels);
    void clearGridFsLabels();
    void setCriticalFsLabel(double fs, const QString &methodText);
    void clearCriticalFsLabel();
    void setResultsHidden(bool hidden);
    void setExploreFs(std::optional<double> fs);
    void setExploreMode(ExploreMode mode);

    void setBackgroundImage(const QImage &image, const QTransform &transform, double opacity, bool shown);
    void clearBackgroundImage();
    void setBackgroundPickMode(bool on);
    void setBackgroundSnapPoints(const std::vector<QPointF> &points, bool enabled);
    void setPrintBackground(bool on);

    void setSnapEnabled(bool on, double spacing);
    void setGridVisible(bool visible);
    void setObjectSnapEnabled(bool on);
    void setOrthoEnabled(bool on);
    void setDrawingEnabled(bool enabled);
    void setDrawingPreview(const PointList &points, bool closing);
    void clearDrawingPreview();
    void setDrawingPreviewAlongGround(bool on);
    void setWaterLinePreview(const PointList &points);
    void setSplitLinePreview(const PointList &line, const std::vector<PointList> &pieces,
                             const std::optional<WorldPoint> &marker);
    void clearSplitLinePreview();
    void setObjectSelectionMode(bool on);
    void setObjectDeleteMode(bool on);
    void setViewGroupShown(ViewGroup group, bool shown);
    void setOriginMarkerVisible(bool visible);

    void setAxisVisible(bool visible);
    void setAxisFontSize(int size);
    void setAxisLabels(const QString &xTitle, const QString &yTitle);
    void setAxisRange(bool xAuto, double xMin, double xMax, double xStep, bool yAuto, double yMin, double yMax,
                      double yStep);
    void setAxisRangeAuto();
    void setAxisPosition(double x, double y);
    void resetAxisPosition();

    // ---- Display settings: the window sets them from the display preferences ----

    // Fills of regions without a material colour, outlines, labels and the water table.
    void setSoilPalette(const tarvelo::SoilPalette &palette);
    const tarvelo::SoilPalette &soilPalette() const { return soilPalette_; }
    // The critical slip surface and its sliding mass, while useSlipStyle is set.
    void setSlipStyle(const tarvelo::SlipStyle &style);
    // Decimals of every F.S. the canvas writes, 2..6.
    void setFsDecimals(int decimals);
    int fsDecimals() const { return fsDecimals_; }
    void setFsLabelStyle(const tarvelo::FsLabelStyle &style);
    const tarvelo::FsLabelStyle &fsLabelStyle() const { return fsLabelStyle_; }

    // ---- Reference pictures ----

    // The picture the paint draws, painted into an image of the widget's size over its background with the layers
    // under the handles drawn afresh: the reference of the paint that keeps their pixels.
    QImage paintedAfresh(QImage::Format format);
    // The picture as it is defined, painted into an image of the widget's size over its background: every layer
    // drawn afresh, every handle drawn, every point number a pending label tested against every placed box, each
    // region name's pole found from every edge, each edge of a region tried against every edge of the regions of
    // its soil, each depth caption tested against every line, corner and number, and nothing a layer works out
    // reused by another. The paint, which leaves out what cannot be seen and indexes the rest, is pinned to it.
    QImage paintedPlain(QImage::Format format = QImage::Format_ARGB32_Premultiplied);

    // ---- What is shown, read back by concern ----

    // Each read hands back the canvas's own group, not a copy: a reference kept across a change
    // of the canvas (a set operation, an event, a paint) shows the change. Copy what must not.

    // The section's part of the model, as setScene takes it (the ground profile always engaged).
    const Scene &scene() const { return scene_; }

    // The analysis inputs drawn over the section.
    struct AnalysisShown {
        std::optional<CircleParams> circle;
        std::optional<GridBounds> gridBounds;
        PointList gridPolygon;
        std::optional<std::pair<double, double>> depthRange;
        std::optional<CrackFace> tensionCrack;
        PointList slipPolyline;
        std::optional<WorldPoint> slipAxis;
        std::optional<double> slipLimitLeft;
        std::optional<double> slipLimitRight;
        std::vector<BlockGridOverlay> blockGrids;
        std::vector<EntryExitOverlay> entryExitRanges;
        PointList tableHighlightPoints;
        std::vector<int> tableHighlightRows;
    };
    const AnalysisShown &analysisShown() const { return analysis_; }

    // The results drawn on the section.
    struct ResultsShown {
        std::vector<CaseOverlay> caseOverlays;
        bool useSlipStyle = true;
        std::vector<double> sliceBoundaryX;
        std::vector<double> sliceNormalForces;
        std::vector<double> sliceShearForces;
        std::vector<ContourGrid> contourGrids;
        ContourStyle contourStyle;
        double contourFsLow = 0.0;
        double contourFsHigh = 1.0;
        double contourStep = 0.0; // 0: levels chosen automatically
        std::optional<WorldPoint> contourCentreMark;
        std::vector<GridFsValue> gridFsLabels;
        bool criticalFsShown = false;
        double criticalFs = std::numeric_limits<double>::quiet_NaN(); // no value until set
        QString criticalFsMethod;
        bool resultsHidden = false;
        ExploreMode exploreMode = ExploreMode::Off;
        std::optional<double> exploreFs;
        bool exploreCentreOutsideGrid = false;
    };
    const ResultsShown &resultsShown() const { return results_; }
    // Cheap reads of the results' state for callers that ask often.
    bool hasCriticalFs() const { return results_.criticalFsShown; }
    bool resultsAreHidden() const { return results_.resultsHidden; }
    bool hasContour() const { return !results_.contourGrids.empty(); }
    // The open case's surface in the canvas's own slip style (off while other cases' overlays
    // show, so that their colours are not mistaken for it).
    void setUseSlipStyle(bool on);
    // The slice boundaries the slice diagram is drawn at, asked once per shown result; none: no diagram.
    void setSliceBoundaryProvider(std::function<std::vector<double>()> provider);
    // What the provider gives now; none without a provider.
    std::optional<std::vector<double>> providedSliceBoundaries() const;
    // Widget-pixel rectangles the critical F.S. label and the hints keep clear of.
    void setFsLabelKeepOut(std::vector<QRectF> rectangles);
    const std::vector<QRectF> &fsLabelKeepOutAreas() const { return fsLabelKeepOut; }

    // The view's choices: the layer groups shown, the edges between same-material regions, the
    // origin marker, the regions mode, the work area an empty section fits to and the paper
    // sizing of a picture.
    struct ViewChoices {
        unsigned viewGroups = 0x1ffff; // bit n: ViewGroup n shown; every group to begin with
        bool sameMaterialEdgesShown = true;
        bool originMarkerVisible = true;
        bool regionsMode = false;
        WorkArea defaultWorkArea;
        bool paperSizing = false;
        // Every field.
        bool operator==(const ViewChoices &o) const {
            const WorkArea &a = defaultWorkArea, &b = o.defaultWorkArea;
            return std::tie(viewGroups, sameMaterialEdgesShown, originMarkerVisible, regionsMode, a.xMin, a.xMax,
                            a.yMin, a.yMax, paperSizing) == std::tie(o.viewGroups, o.sameMaterialEdgesShown,
                                                                     o.originMarkerVisible, o.regionsMode, b.xMin,
                                                                     b.xMax, b.yMin, b.yMax, o.paperSizing);
        }
    };
    const ViewChoices &viewChoices() const { return view_; }
    bool viewGroupShown(ViewGroup group) const { return viewGroupOn(group); }

    struct AxesShown {
        bool visible = true;
        int fontSize = 8;
        QString xTitle, yTitle;
        bool xAuto = true, yAuto = true;
        double xMin = 0.0, xMax = 10.0, xStep = 1.0;
        double yMin = 0.0, yMax = 10.0, yStep = 1.0;
        std::optional<double> originX, originY;
    };
    const AxesShown &axesShown() const { return axes_; }

    struct BackgroundDrawing {
        QImage image;
        QTransform transform; // image pixels to world
        double opacity = 0.5;
        bool visible = false;
        bool pickMode = false;
        std::vector<QPointF> snapPoints; // image pixels
        bool snapEnabled = false;
        bool printed = false;
        // Every field; the same image is told by its key, not pixel by pixel.
        bool operator==(const BackgroundDrawing &o) const {
            return std::tie(transform, opacity, visible, pickMode, snapPoints, snapEnabled, printed) ==
                       std::tie(o.transform, o.opacity, o.visible, o.pickMode, o.snapPoints, o.snapEnabled,
                                o.printed) &&
                   image.cacheKey() == o.image.cacheKey();
        }
    };
    const BackgroundDrawing &backgroundDrawing() const { return background_; }

    struct DraftingAids {
        bool gridSnap = false;
        double snapSpacing = 1.0;
        bool gridVisible = false;
        bool objectSnap = false;
        bool ortho = false;
        // Every field.
        bool operator==(const DraftingAids &o) const {
            return std::tie(gridSnap, snapSpacing, gridVisible, objectSnap, ortho) ==
                   std::tie(o.gridSnap, o.snapSpacing, o.gridVisible, o.objectSnap, o.ortho);
        }
    };
    const DraftingAids &draftingAids() const { return aids_; }

    // What the user is doing on the canvas: the modes, the previews of the tool that runs and
    // the press, drag and hover under way.
    struct EditingState {
        bool drawingEnabled = false;
        bool pointDraggingEnabled = true;
        bool objectSelectionMode = false;
        bool objectDeleteMode = false;
        bool picking = false;
        int dropTargetRegion = -1;
        PointList drawingPreview;
        bool drawingPreviewClosing = false;
        bool drawingPreviewAlongGround = false;
        std::optional<QPointF> previewCursor; // world
        PointList waterLinePreview;
        PointList splitLinePreview;
        std::vector<PointList> splitPieces;
        std::optional<WorldPoint> splitMarker;
        bool selectionMoveActive = false;
        bool pointDragActive = false;
        std::optional<ObjectKey> hoverKey;
        int labelMoveRegion = -1;
        QPointF labelMovePos;
        std::optional<QPointF> rubberBandStart;
        bool gridEdgeHovered = false;
        bool panning = false;
        int exploreDragPart = 0; // 0 nothing, 1 centre, 2 arc
    };
    const EditingState &editingState() const { return editing_; }
    bool selectionMoveUnderWay() const { return editing_.selectionMoveActive; }
    // The objects picked for a Move / Offset: a click toggles a whole object and Enter ends the pick.
    void setPicking(bool on);
    // Asked at the end of a selection move with each moved key's position before the move; true
    // means the move must be undone. Empty: every move stands.
    void setMoveCheck(std::function<bool(const std::map<ObjectKey, QPointF> &)> check);
    // The selected point keys (kind, index).
    const std::set<ObjectKey> &selectedObjects() const { return selectedKeys; }
    // The selection becomes exactly these keys; notifySelection announces it.
    void setSelectedObjects(const std::set<ObjectKey> &keys);

    // For a picture of the section: the label sizes of paper while on.
    void setPaperSizing(bool on);
    // Where the last paint put things, in widget pixels: the region names, the labels drawn and
    // those it found no room for, the sliding-mass outlines, the critical F.S. label and the
    // depth lines' captions.
    struct PaintedLayout {
        std::vector<QRectF> regionLabelBoxes;
        std::vector<int> regionLabelRegions;
        std::vector<DrawnLabel> drawnLabels;
        std::vector<UnplacedLabel> unplacedLabels;
        std::vector<QPolygonF> caseOutlinesPx; // other cases' sliding-mass outlines
        QPolygonF slipOutlinePx;               // the shown circle's sliding-mass outline
        QPolygonF slidingMassPx;               // the hatched sliding mass
        std::optional<QRectF> fsLabelBox;      // where the critical F.S. label was placed
        std::vector<QRectF> depthLabelBoxes;   // the depth lines' captions
    };
    const PaintedLayout &lastPaint() const { return painted_; }

    // ---- Read operations of the model ----

    bool regionHidden(int index) const;
    QRect emptyHintRect() const;

    // ---- View transform, zoom and extent ----

    double currentScale() const;
    QPointF worldToScreen(double x, double y) const;
    // worldToScreen worked out once for a loop over many points; it gives the same numbers.
    struct ScreenMapping {
        double scale, offsetX, offsetY, xMin, yMax;
        QPointF operator()(double x, double y) const {
            return QPointF(offsetX + (x - xMin) * scale, offsetY + (yMax - y) * scale);
        }
        QPointF operator()(const WorldPoint &p) const { return (*this)(p.first, p.second); }
        bool operator==(const ScreenMapping &o) const {
            return std::tie(scale, offsetX, offsetY, xMin, yMax) ==
                   std::tie(o.scale, o.offsetX, o.offsetY, o.xMin, o.yMax);
        }
    };
    ScreenMapping screenMapping() const;
    QPointF screenToWorld(QPointF p) const;
    QRectF visibleWorldRect() const;
    void zoomToExtent();
    void setAutoFitEnabled(bool on);
    void setDefaultWorkArea(double xMin, double xMax, double yMin, double yMax);
    void zoomIn();
    void zoomOut();
    void zoomAtPoint(QPointF p, double factor);
    // The View menu's zoom commands and the buttons over the section.
    void onZoomExtent();
    void onZoomIn();
    void onZoomOut();
    void onAutoZoomToggled(bool on);
    ViewState captureViewState() const;
    void restoreViewState(const ViewState &state);
    double groundElevationAt(double x) const;
    static QPointF polygonCentroid(const PointList &points);
    void startLabelMove(int region);

    // ---- Axis ranges (the drawn axes resolve the same values) ----

    void currentAxisRange(double &xMin, double &xMax, double &yMin, double &yMax, double &xStep, double &yStep) const;
    // The axes as drawn: the resolved steps, the origin (where the user put it, else at the low
    // ends) and the far ends, which never fall short of the origin.
    struct DrawnAxes {
        double xStep, yStep;
        double ox, oy;
        double xTop, yTop;
    };
    int axisLabelEvery(double step, bool yAxis, double low, double high) const;
    std::vector<QRectF> axisBands() const;

    // ---- Painting: labels, contours, the critical F.S. label ----

    void labelText(QPainter &painter, const char *kind, const QPointF &baseline, const QString &text);
    void labelText(QPainter &painter, const char *kind, const QRectF &rect, int flags, const QString &text);
    static QPointF poleOfInaccessibility(const QPolygonF &polygon);
    // The same by the distance of every sample inside to every edge: the reference of poleOfInaccessibility.
    static QPointF poleOfInaccessibilityPlain(const QPolygonF &polygon);
    static bool lineCrossesBox(const QLineF &line, const QRectF &box);

    std::vector<double> contourLevels() const;
    static QColor contourColour(double value, double low, double high);

    tarvelo::SlipStyle slipStyle() const;

    // ---- Object keys and selection ----

    static ObjectKey keyOf(tarvelo::ObjectKind kind, int index) { return {tarvelo::kindValue(kind), index}; }
    // A kind whose keys the selection takes: region corners, loose and water-table points, texts,
    // arrow ends, reinforcement and live-load ends, crack-line points.
    static bool isObjectKey(int kind);
    std::optional<QPointF> pointWorldPos(int kind, int index) const;
    void setPointWorldPos(int kind, int index, double x, double y);
    PointList gridCornerPoints() const;
    static std::optional<ObjectKey> twoEndedObjectOf(ObjectKey key);
    std::vector<ObjectKey> objectPointsFor(int kind, int index) const;
    bool isSelected(int kind, int index) const;
    void addObjectToSelection(int kind, int index);
    void removeObjectFromSelection(int kind, int index);
    void clearSelection();
    void selectAllObjects();
    bool regionWhollySelected(int region) const;
    int selectedObjectCount() const;
    void expandSelectionToWholeObjects();
    void moveSelectionBy(double dx, double dy);
    void notifySelection();

    // ---- Hit testing (positions in widget pixels) ----

    std::optional<int> hitTestGridCorner(QPointF pos) const;
    std::optional<int> hitTestStandalonePoint(QPointF pos) const;
    std::optional<int> hitTestBlockCorner(QPointF pos) const;
    std::optional<std::pair<int, int>> hitTestLiveLoadEnd(QPointF pos) const;
    std::optional<int> hitTestDepthHandle(QPointF pos) const;
    std::optional<ObjectKey> hitTestBoundaryPoint(QPointF pos) const;
    std::optional<ObjectKey> hitTestAnySelectable(QPointF pos) const;
    std::optional<ObjectKey> hitTestObjectBody(QPointF pos) const;
    std::optional<ObjectKey> hitTestGridEdge(QPointF pos) const;
    std::optional<int> hitTestLiveLoadBody(QPointF pos) const;
    std::optional<SegmentHit> hitTestLineSegment(QPointF pos) const;
    bool hitTestCircleArc(QPointF pos) const;
    bool pointInGridSearchArea(QPointF pos) const;
    std::optional<int> regionAt(QPointF pos) const;
    std::optional<int> hitTestSlipLimit(QPointF pos) const;
    QString slipLimitToolTip(QPointF pos) const;
    bool contourAt(QPointF p) const;

    // ---- Drafting aids and snapping ----

    QPointF applyDraftingAids(QPointF pos) const;
    std::optional<QPointF> nearestSnapTarget(QPointF pos) const;
    std::optional<QPointF> nearestBackgroundEnd(QPointF pos) const;
    std::optional<QPointF> nearestRegionEdgePoint(double x, double y) const;
    std::optional<double> gridDotSpacing() const;

    // ---- Circle entry and exit ----

    std::optional<std::pair<double, double>> computeEntryExitX() const;

Q_SIGNALS:
    void mouseWorldPositionChanged(double worldX, double worldY);
    void mouseLeftWidget();
    void drawingEnabledChanged(bool enabled);
    void objectPressed(int boundaryIndex, int pointIndex);
    void autoFitChanged(bool enabled);
    void pointClicked(double worldX, double worldY);
    void backgroundPointPicked(double u, double v);
    void boundaryPointMoved(int boundaryIndex, int pointIndex, double newX, double newY);
    void boundaryDragFinished();
    void objectDeleteRequested(int boundaryIndex, int pointIndex);
    void deleteSelectionRequested();
    void pickingFinished();
    void selectionChanged();
    void drawingFinishRequested();
    void drawingCompleteRequested();
    void slipLimitsDragged(double xLeft, double xRight);
    void emptyAreaClicked();
    void draftingAidsChanged();
    void boundaryPointInserted(int boundaryIndex, int afterPointIndex, double worldX, double worldY);
    void boundaryPointDeleteRequested(int boundaryIndex, int pointIndex);
    void gridAreaContextMenuRequested(QPoint globalPos);
    void regionDoubleClicked(int region);
    void axisDoubleClicked(bool vertical);
    void contourDoubleClicked();
    // The result layers were hidden (Esc) or shown again: the toggles of those layers follow.
    void resultsHiddenChanged(bool hidden);
    void regionClicked(int region);
    void regionContextMenuRequested(int region, QPoint globalPos);
    void regionLabelContextMenuRequested(int region, QPoint globalPos);
    void regionLabelMoved(int region, double dx, double dy);
    void circleExploreMenuRequested(QPoint globalPos);
    void circleExploreDragged(double xc, double yc, double R);
    void circleExploreFinished(double xc, double yc, double R);

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // ---- Geometry, hit tests and paint steps used only inside the canvas ----
    bool backgroundShown() const;
    static QString emptyHintText(bool drawingShown);
    bool contentBounds(double &xMin, double &xMax, double &yMin, double &yMax) const;
    void axisRangeEnds(double &xLow, double &xHigh, double &yLow, double &yHigh) const;
    void computeDataBounds();
    void recomputeTransform();
    QPointF labelAnchorWorld(int region) const;
    void resolveAxisRange(double &xMin, double &xMax, double &yMin, double &yMax, double &xStep, double &yStep) const;
    DrawnAxes drawnAxes() const;
    QPointF drawnAxisOrigin() const;
    QFont axisNumberFont() const;
    std::optional<std::pair<QPointF, QPointF>> axisArrowTips() const;
    void drawAxisNumber(QPainter &painter, const char *kind, const QRectF &rect, int flags, const QString &text);
    void deferPlainLabel(QPainter &painter, const char *kind, const QString &text, QPointF anchor,
                         const QColor &colour);
    class PlacedBoxes;
    void placePendingLabels(QPainter &painter);
    void placePendingLabelsPlain(QPainter &painter);
    std::vector<PendingLabel> takePendingLabels(PlacedBoxes &placed);
    // The point numbers placed straight from the points, not queued as pending labels.
    void placePointNumbers(QPainter &painter, PlacedBoxes &placed);
    // Whether a box collides with the boxes placed so far (PlacedBoxes::collides, or its plain reference).
    using BoxesCollide = bool (PlacedBoxes::*)(const QRectF &box, int kind, double minGap) const;
    void placeQueuedLabels(QPainter &painter, PlacedBoxes &placed, BoxesCollide collidesWith,
                           std::vector<PendingLabel>::iterator first, std::vector<PendingLabel>::iterator last);
    std::vector<QRectF> regionCaptionBoxes() const;
    SlipOutline slipOutline(double xc, double yc, double r, std::pair<double, double> ends,
                            const std::optional<CrackFace> &crack, bool fromRight) const;
    void drawCriticalFsLabel(QPainter &painter, const QPointF &anchor);
    std::vector<ObjectKey> allSelectablePoints() const;
    std::optional<int> hitTestWaterTablePoint(QPointF pos) const;
    std::optional<int> hitTestGridPolygonPoint(QPointF pos) const;
    std::optional<int> hitTestTextAnnotation(QPointF pos) const;
    std::optional<int> hitTestArrowStart(QPointF pos) const;
    std::optional<int> hitTestArrowEnd(QPointF pos) const;
    std::optional<int> hitTestTensionCrackLinePoint(QPointF pos) const;
    std::optional<int> hitTestSlipPolylinePoint(QPointF pos) const;
    std::optional<std::pair<int, int>> hitTestReinforcementEnd(QPointF pos) const;
    bool hitTestCircleCentre(QPointF pos) const;
    bool hitTestSlipAxis(QPointF pos) const;
    bool hitTestAxisOrigin(QPointF pos) const;
    std::optional<SlipLimitMarkShape> slipLimitMark(int side) const;
    static double distToSegmentPx(QPointF p, QPointF a, QPointF b);
    static double interpPolyline(const PointList &points, double x);
    QPointF blockCornerPos(int i) const;
    std::vector<QPointF> liveLoadBandGround(int i) const;
    std::optional<std::pair<double, double>> computeEntryExitXFor(double xc, double yc, double R, bool fromRight) const;
    std::optional<std::pair<double, double>> computeEntryExitXFor(double xc, double yc, double R) const;

    // ---- What is shown, held in the groups the read operations hand back ----

    Scene scene_; // its ground profile is always engaged (empty until set)
    AnalysisShown analysis_;
    ResultsShown results_;
    ViewChoices view_;
    AxesShown axes_;
    BackgroundDrawing background_;
    DraftingAids aids_;
    EditingState editing_;
    PaintedLayout painted_; // rebuilt by every paint

    // What several layers of one paint ask for and nothing in the paint changes: the mapping to the screen, the
    // content's bounds (a pass over every point), the axes as drawn and their bands, where circles meet the ground.
    // Each is worked out at its first use in a paint and kept to the paint's end. Off outside a paint, and under the
    // plain reference, which works each out at every use.
    struct PaintReuse {
        struct Bounds {
            bool any;
            double xMin, xMax, yMin, yMax;
        };
        bool on = false;
        std::optional<ScreenMapping> mapping;
        std::optional<Bounds> content;
        std::optional<DrawnAxes> axes;
        std::optional<std::vector<QRectF>> axisBands;
        // Where circles meet the ground (a pass over the ground each): the trial circle's is asked again by the
        // depth captions.
        struct EntryExit {
            double xc, yc, r;
            bool fromRight;
            std::optional<std::pair<double, double>> ends;
        };
        std::vector<EntryExit> entryExits;
    };
    mutable PaintReuse paintReuse_;

    const PointList &ground() const { return *scene_.groundProfile; }
    PointList &ground() { return *scene_.groundProfile; }

    // ---- Results' helpers ----

    std::function<std::vector<double>()> sliceBoundaryProvider;
    std::optional<std::vector<double>> sliceBoundaryCache;
    std::vector<QRectF> fsLabelKeepOut; // widget pixels

    // ---- Background drawing's lookup ----

    std::unordered_map<std::uint64_t, std::vector<int>> backgroundSnapHash;
    std::optional<QPointF> backgroundHoverEnd; // world

    // ---- View ----

    double worldXMin = 0.0, worldXMax = 1.0, worldYMin = 0.0, worldYMax = 1.0;
    bool autoFit = false;

    // ---- Selection and interaction state ----

    std::set<ObjectKey> selectedKeys; // point keys only
    std::set<ObjectKey> reportedSelection;
    std::map<ObjectKey, QPointF> moveStartPositions;
    // Asked at the end of a selection move with each moved key's position before the move;
    // true means the move must be undone.
    std::function<bool(const std::map<ObjectKey, QPointF> &)> moveCheck;
    QPointF selectionMoveStart;
    std::optional<ObjectKey> pressedKey;
    QPointF pressPos;
    std::optional<QPointF> rubberBandEnd;
    bool rubberBandAdditive = false;
    ObjectKey dragKey{0, 0};
    std::optional<QPointF> lastMouseWorld;
    QPointF panAnchor;

    // Labels queued by a paint and placed at its end.
    std::vector<PendingLabel> pendingLabels;
    // The last paint's unplaced labels while a paint lists its own: a point number left out takes one's text
    // buffer for its report text (a surveyed line leaves out tens of thousands a paint).
    std::vector<UnplacedLabel> unplacedSpare_;

    int eventDepth = 0; // nesting of event(): announcements wait for the outermost event

    // Until the window sets them: the preferences as read from an empty store.
    tarvelo::SoilPalette soilPalette_ = tarvelo::soilPalettes()[tarvelo::kDefaultSoilPaletteSlot];
    tarvelo::SlipStyle slipStyle_;
    int fsDecimals_ = 3;
    tarvelo::FsLabelStyle fsLabelStyle_;

    bool viewGroupOn(ViewGroup group) const { return (view_.viewGroups >> (static_cast<unsigned>(group) % 32u)) & 1u; }
    void refitIfAuto();
    void endAutoFitByUser();
    void applyZoom(QPointF fixedPoint, double factor);
    QPointF roundToSnapGrid(QPointF world) const;

    std::optional<ObjectKey> hitTestDragChain(QPointF pos) const;
    std::optional<ObjectKey> hitTestHandleChain(QPointF pos, bool blockCornersFirst) const;
    void rightButtonChain(QMouseEvent *e);
    void editingPress(QMouseEvent *e);
    void togglePoints(const std::vector<ObjectKey> &keys);
    void startSelectionMove(QPointF pressWorld);
    void wholeObjectPress(ObjectKey key, QPointF pressWorld);
    void groupObjectPress(ObjectKey key, QPointF pressPosition, QPointF pressWorld);
    void emptyAreaPress(QPointF pressPos);
    void emitDragEndSignals();
    void releaseRubberBand();
    void updateHover(QPointF pos);
    void updateSnapMark(QPointF pos);

    // Steps of paintEvent, in paint order, split by concern across the slopecanvas_paint*.cpp files.
    bool backgroundDrawn = false; // per paint: region fills are made translucent over a drawing
    void paintHandle(QPainter &painter, ObjectKey key, QPointF at, double radius, const QColor &fill,
                     const QColor &edge);
    bool handleLit(ObjectKey key) const;
    void paintHandleRow(QPainter &painter, tarvelo::ObjectKind kind, const PointList &points, double radius,
                        const QColor &fill, const QColor &edge);
    void paintSoilBands(QPainter &painter);
    void paintGridDots(QPainter &painter);
    void paintBackgroundDrawing(QPainter &painter);
    // within: a paint over kept pixels, clipped to within; null: the whole widget. An outline is stroked only along
    // the runs of edges that reach it, column by column.
    void paintRegions(QPainter &painter, const QRectF *within = nullptr);
    void paintRegionsPlain(QPainter &painter);

public:
    struct EdgeBlock; // the extent of a run of an outline's edges
private:
    using EdgeBlocksOf = std::vector<EdgeBlock> (*)(const PointList &);
    // Fills an outline of widget points with the painter's brush and strokes it with its pen where it reaches area.
    using OutlineOver = void (*)(QPainter &, const QPolygonF &, const QRectF &area);
    void paintRegionsWith(QPainter &painter, const QRectF &area, EdgeBlocksOf blocksOf, OutlineOver outlineOver);
    // The layers under the handles (soil bands, grid dots, the drawing, the regions, the ground line and the layer
    // lines): drawn afresh, or copied
    // from the pixels the last paint kept of them, in which only what moved is drawn again. False: the painter's
    // pixels are not ones the kept pixels can be copied into, and the caller draws the layers.
    bool paintUnderLayersFromKept(QPainter &painter);
    void paintUnderLayers(QPainter &painter, const QRectF *within);
    struct KeptUnderLayers;
    std::shared_ptr<KeptUnderLayers> keptUnder_;
    // Strokes a line of widget points (closed: back to its first) with the painter's pen where it reaches area.
    using StrokeLineOver = void (*)(QPainter &, const QPolygonF &, bool closed, const QRectF &area);
    // area: as paintRegions's within.
    void paintGroundAndLayerLines(QPainter &painter, const QRectF &area, StrokeLineOver strokeOver);
    void paintBoundaryPoints(QPainter &painter);
    void paintBoundaryPointsPlain(QPainter &painter);
    void paintHandleRowPlain(QPainter &painter, tarvelo::ObjectKind kind, const PointList &points, double radius,
                             const QColor &fill, const QColor &edge);
    // The steps of the paint after the layers under the handles.
    void paintOverLayers(QPainter &painter);
    struct PaintScope;
    QImage paintedImage(QImage::Format format, const std::function<void(QPainter &)> &layers);
    void paintWaterTable(QPainter &painter);
    void paintWaterTablePlain(QPainter &painter);
    bool paintWaterTableLine(QPainter &painter);
    void paintLiveLoads(QPainter &painter);
    void paintContours(QPainter &painter);
    void fillContourGrid(QPainter &painter, const ContourGrid &grid, const std::vector<double> &edges, double lo,
                         double hi);
    void paintCaseOverlays(QPainter &painter);
    void paintSlidingMass(QPainter &painter);
    void paintTrialCircle(QPainter &painter);
    void paintExploreMarker(QPainter &painter, QPointF centre);
    void paintSliceDiagram(QPainter &painter);
    void paintSearchAreas(QPainter &painter);
    void paintSearchAreasPlain(QPainter &painter);
    // The search areas with the depth range painted by the fast or the plain painter.
    using DepthRangePaint = void (SlopeCanvas::*)(QPainter &, const QFont &);
    void paintSearchAreasWith(QPainter &painter, DepthRangePaint paintDepth);
    void paintSearchGrids(QPainter &painter, const QFont &captionFont);
    void paintSearchMarks(QPainter &painter);
    void paintGridPolygon(QPainter &painter, const QFont &captionFont);
    void paintGridRectangle(QPainter &painter, const QFont &captionFont);
    struct DepthCaption {
        QString text;
        int width;
        std::vector<QPointF> candidates;
        QRectF boxOf(QPointF b, int A, int H) const {
            return QRectF(b.x() - 1.0, b.y() - A - 1.0, width + 2.0, H + 2.0);
        }
    };
    struct DepthCaptions {
        int ascent = 0, height = 0;
        std::array<DepthCaption, 2> captions;
    };
    DepthCaptions paintDepthLines(QPainter &painter, const QFont &captionFont);
    void paintDepthRange(QPainter &painter, const QFont &captionFont);
    void paintDepthRangePlain(QPainter &painter, const QFont &captionFont);
    void placeDepthCaptions(QPainter &painter, const DepthCaptions &depth, const QFont &captionFont,
                            const std::function<bool(const QRectF &)> &meetsRuns);
    void depthCaptionObstacles(std::vector<QLineF> &lines, std::vector<QRectF> &boxes) const;
    void depthCaptionObstaclesPerPoint(const QFont &captionFont, std::vector<QLineF> &lines,
                                       std::vector<QRectF> &boxes) const;
    void paintBlockGrids(QPainter &painter);
    void paintEntryExitRanges(QPainter &painter);
    void paintSlipPolyline(QPainter &painter);
    void paintTensionCrack(QPainter &painter);
    void paintReinforcement(QPainter &painter);
    void paintLoosePoints(QPainter &painter);
    void queuePointNumbersPlain();
    void queueLoadLabel(QPointF anchor, const QString &text, const QColor &colour);
    void queueCaseOverlayLabel(QPointF anchor, const QString &text, const QColor &colour);
    void paintAxes(QPainter &painter);
    void paintAnnotations(QPainter &painter);
    void paintEditPreviews(QPainter &painter);
    // pole: where in its region a name that does not fit at the centroid is tried.
    void queueRegionNames(QPointF (*pole)(const QPolygonF &));
    void paintTableHighlight(QPainter &painter);
    void paintSlipLimits(QPainter &painter);
    void paintOriginMarker(QPainter &painter);
    void paintEmptyHint(QPainter &painter);
    void paintSelection(QPainter &painter);
    void paintRubberBandAndSnapMark(QPainter &painter);
    double slipElevationAt(double x) const;
    QPointF screenPoint(const WorldPoint &p) const { return worldToScreen(p.first, p.second); }
    QPolygonF screenPolyline(const PointList &points) const;
};
