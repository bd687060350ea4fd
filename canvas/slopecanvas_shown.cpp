// The read operations that hand back what the canvas shows, grouped by concern, and the few
// setters of state that no set operation of the model covers.
#include "canvas/SlopeCanvas.h"

#include <utility>

SlopeCanvas::Scene SlopeCanvas::scene() const {
    Scene s;
    s.regionOutlines = regionOutlines;
    s.layerMaterialIds = layerMaterialIds;
    s.materialColours = materialColours;
    s.regionLabels = regionLabels;
    s.regionLabelsVisible = regionLabelsVisible;
    s.regionLabelOffsets = regionLabelOffsets;
    s.points = numberedPoints;
    s.pointIds = pointNumbers;
    s.standalonePoints = standalonePoints;
    s.groundProfile = groundProfile;
    s.analysisFromRight = analysisFromRight;
    s.liveLoads = liveLoads;
    s.waterTable = waterTable;
    s.tensionCrackLine = tensionCrackLine;
    s.reinforcements = reinforcements;
    s.textAnnotations = textAnnotations;
    s.arrowAnnotations = arrowAnnotations;
    return s;
}

SlopeCanvas::AnalysisShown SlopeCanvas::analysisShown() const {
    return AnalysisShown{
        circle,        gridBounds,     gridPolygon, depthRange,      tensionCrack,         slipPolyline,      slipAxis,
        slipLimitLeft, slipLimitRight, blockGrids,  entryExitRanges, tableHighlightPoints, tableHighlightRows};
}

SlopeCanvas::ResultsShown SlopeCanvas::resultsShown() const {
    ResultsShown r;
    r.caseOverlays = caseOverlays;
    r.useSlipStyle = useSlipStyle;
    r.sliceBoundaryX = sliceBoundaryX;
    r.sliceNormalForces = sliceNormalForces;
    r.sliceShearForces = sliceShearForces;
    r.contourGrids = contourGrids;
    r.contourStyle = contourStyle;
    r.contourFsLow = contourFsLow;
    r.contourFsHigh = contourFsHigh;
    r.contourStep = contourStep;
    r.contourCentreMark = contourCentreMark;
    r.gridFsLabels = gridFsLabels;
    r.criticalFsShown = criticalFsShown;
    r.criticalFs = criticalFs;
    r.criticalFsMethod = criticalFsMethod;
    r.resultsHidden = resultsHidden;
    r.exploreMode = exploreMode;
    r.exploreFs = exploreFs;
    r.exploreCentreOutsideGrid = exploreCentreOutsideGrid;
    return r;
}

void SlopeCanvas::setUseSlipStyle(bool on) {
    useSlipStyle = on;
    update();
}

void SlopeCanvas::setSliceBoundaryProvider(std::function<std::vector<double>()> provider) {
    sliceBoundaryProvider = std::move(provider);
    sliceBoundaryCache.reset();
}

std::optional<std::vector<double>> SlopeCanvas::providedSliceBoundaries() const {
    if (!sliceBoundaryProvider)
        return std::nullopt;
    return sliceBoundaryProvider();
}

void SlopeCanvas::setFsLabelKeepOut(std::vector<QRectF> rectangles) {
    fsLabelKeepOut = std::move(rectangles);
}

SlopeCanvas::ViewChoices SlopeCanvas::viewChoices() const {
    return ViewChoices{viewGroups,  sameMaterialEdgesShown, originMarkerVisible,
                       regionsMode, defaultWorkArea,        paperSizing};
}

SlopeCanvas::AxesShown SlopeCanvas::axesShown() const {
    AxesShown a;
    a.visible = axesVisible;
    a.fontSize = axisFontSize;
    a.xTitle = axisXTitle;
    a.yTitle = axisYTitle;
    a.xAuto = axisXAuto;
    a.yAuto = axisYAuto;
    a.xMin = axisXMin;
    a.xMax = axisXMax;
    a.xStep = axisXStep;
    a.yMin = axisYMin;
    a.yMax = axisYMax;
    a.yStep = axisYStep;
    a.originX = axisOriginX;
    a.originY = axisOriginY;
    return a;
}

SlopeCanvas::BackgroundDrawing SlopeCanvas::backgroundDrawing() const {
    return BackgroundDrawing{backgroundImage,    backgroundTransform,  backgroundOpacity,     backgroundVisible,
                             backgroundPickMode, backgroundSnapPoints, backgroundSnapEnabled, printBackground};
}

SlopeCanvas::DraftingAids SlopeCanvas::draftingAids() const {
    return DraftingAids{snapEnabled, snapSpacing, gridVisible, objectSnapEnabled, orthoEnabled};
}

SlopeCanvas::EditingState SlopeCanvas::editingState() const {
    EditingState e;
    e.drawingEnabled = drawingEnabled;
    e.pointDraggingEnabled = pointDraggingEnabled;
    e.objectSelectionMode = objectSelectionMode;
    e.objectDeleteMode = objectDeleteMode;
    e.picking = pickingMode;
    e.dropTargetRegion = dropTargetRegion;
    e.drawingPreview = drawingPreview;
    e.drawingPreviewClosing = drawingPreviewClosing;
    e.drawingPreviewAlongGround = drawingPreviewAlongGround;
    e.previewCursor = previewCursor;
    e.waterLinePreview = waterLinePreview;
    e.splitLinePreview = splitLinePreview;
    e.splitPieces = splitPieces;
    e.splitMarker = splitMarker;
    e.selectionMoveActive = selectionMoveActive;
    e.pointDragActive = pointDragActive;
    e.hoverKey = hoverKey;
    e.labelMoveRegion = labelMoveRegion;
    e.labelMovePos = labelMovePos;
    e.rubberBandStart = rubberBandStart;
    e.gridEdgeHovered = gridEdgeHovered;
    e.panning = panning;
    e.exploreDragPart = exploreDragPart;
    return e;
}

void SlopeCanvas::setPicking(bool on) {
    pickingMode = on;
}

void SlopeCanvas::setMoveCheck(std::function<bool(const std::map<ObjectKey, QPointF> &)> check) {
    moveCheck = std::move(check);
}

void SlopeCanvas::setSelectedObjects(const std::set<ObjectKey> &keys) {
    if (keys == selectedKeys)
        return;
    selectedKeys = keys;
    update();
}

void SlopeCanvas::setPaperSizing(bool on) {
    paperSizing = on;
}

SlopeCanvas::PaintedLayout SlopeCanvas::lastPaint() const {
    return PaintedLayout{regionLabelBoxes, regionLabelRegions, drawnLabels, unplacedLabels, caseOutlinesPx,
                         slipOutlinePx,    slidingMassPx,      fsLabelBox,  depthLabelBoxes};
}
