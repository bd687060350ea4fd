// The canvas's stored model: construction and every set and clear operation.
//
// Each operation copies its argument, schedules a repaint (never an immediate paint) and, where
// the data can change the extent of the section, refits the view while auto-fit is on.
#include "canvas/SlopeCanvas.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

const QColor kScreenBackground(245, 245, 250);

// Steps of 1e-9 or less (and NaN) would stall the tick loops; they read as 1.
double correctedAxisStep(double step) {
    return step > 1e-9 ? step : 1.0;
}

void setWindowBrush(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(colour));
    widget->setPalette(palette);
}

} // namespace

SlopeCanvas::SlopeCanvas(QWidget *parent) : QWidget(parent) {
    setMinimumSize(300, 200);
    setAutoFillBackground(true);
    setWindowBrush(this, kScreenBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    axisXTitle = tr("Distance (m)");
    axisYTitle = tr("Elevation (m)");
    // A slip line nobody chose is drawn in the palette's colour.
    slipStyle_.lineColor = QColor(soilPalette_.slipColor);
}

SlopeCanvas::~SlopeCanvas() = default;

QSize SlopeCanvas::minimumSizeHint() const {
    return QSize(400, 300);
}

void SlopeCanvas::refitIfAuto() {
    recomputeTransform();
}

// ---- Section geometry ----

void SlopeCanvas::setScene(const Scene &scene) {
    regionOutlines = scene.regionOutlines;
    layerMaterialIds = scene.layerMaterialIds;
    materialColours = scene.materialColours;
    regionLabels = scene.regionLabels;
    regionLabelsVisible = scene.regionLabelsVisible;
    regionLabelOffsets = scene.regionLabelOffsets;
    numberedPoints = scene.points;
    pointNumbers = scene.pointIds;
    pointNumbers.resize(numberedPoints.size());
    standalonePoints = scene.standalonePoints;
    if (scene.groundProfile)
        groundProfile = *scene.groundProfile;
    analysisFromRight = scene.analysisFromRight;
    liveLoads = scene.liveLoads;
    waterTable = scene.waterTable;
    tensionCrackLine = scene.tensionCrackLine;
    reinforcements = scene.reinforcements;
    textAnnotations = scene.textAnnotations;
    arrowAnnotations = scene.arrowAnnotations;
    refitIfAuto();
    update();
}

void SlopeCanvas::setLayerBoundaries(const std::vector<PointList> &outlines) {
    regionOutlines = outlines;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearLayerBoundaries() {
    regionOutlines.clear();
    layerMaterialIds.clear();
    update();
}

void SlopeCanvas::setLayerMaterialIds(const std::vector<int> &ids) {
    layerMaterialIds = ids;
    update();
}

void SlopeCanvas::setMaterialColors(const std::map<int, QColor> &colours) {
    materialColours = colours;
    update();
}

void SlopeCanvas::setLayerLabels(const QStringList &labels) {
    regionLabels = labels;
    update();
}

void SlopeCanvas::setLayerLabelsVisible(bool visible) {
    regionLabelsVisible = visible;
    update();
}

void SlopeCanvas::setLayerLabelOffsets(const std::vector<LabelOffset> &offsets) {
    regionLabelOffsets = offsets;
    update();
}

void SlopeCanvas::setGroundProfile(const PointList &points) {
    groundProfile = points;
    refitIfAuto();
    update();
}

void SlopeCanvas::setStandalonePoints(const PointList &points) {
    standalonePoints = points;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearStandalonePoints() {
    standalonePoints.clear();
    refitIfAuto();
    update();
}

void SlopeCanvas::setPointNumbers(const PointList &points, const std::vector<int> &ids) {
    numberedPoints = points;
    pointNumbers = ids;
    pointNumbers.resize(numberedPoints.size());
    update();
}

void SlopeCanvas::clearPointNumbers() {
    numberedPoints.clear();
    pointNumbers.clear();
    update();
}

void SlopeCanvas::setLiveLoads(const std::vector<LiveLoadStrip> &loads) {
    liveLoads = loads;
    update();
}

void SlopeCanvas::clearLiveLoads() {
    liveLoads.clear();
    update();
}

void SlopeCanvas::setRegionsMode(bool on) {
    regionsMode = on;
    update();
}

void SlopeCanvas::setSameMaterialEdgesShown(bool shown) {
    if (sameMaterialEdgesShown == shown)
        return;
    sameMaterialEdgesShown = shown;
    update();
}

void SlopeCanvas::setDropTargetRegion(int region) {
    if (dropTargetRegion == region)
        return;
    dropTargetRegion = region;
    update();
}

void SlopeCanvas::setAnalysisFromRight(bool fromRight) {
    if (analysisFromRight == fromRight)
        return;
    analysisFromRight = fromRight;
    update();
}

// ---- Analysis inputs ----

void SlopeCanvas::setWaterTable(const PointList &points) {
    waterTable = points;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearWaterTable() {
    waterTable.reset();
    update();
}

void SlopeCanvas::setCircle(const CircleParams &params) {
    circle = params;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearCircle() {
    circle.reset();
    update();
}

void SlopeCanvas::setGridBounds(double xMin, double xMax, double yMin, double yMax, int xDivisions, int yDivisions) {
    gridBounds = GridBounds{xMin, xMax, yMin, yMax, xDivisions, yDivisions};
    refitIfAuto();
    update();
}

void SlopeCanvas::clearGridBounds() {
    gridBounds.reset();
    refitIfAuto();
    update();
}

void SlopeCanvas::setGridPolygon(const PointList &points) {
    gridPolygon = points;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearGridPolygon() {
    gridPolygon.clear();
    refitIfAuto();
    update();
}

void SlopeCanvas::setDepthRange(double first, double second) {
    depthRange = std::make_pair(first, second);
    refitIfAuto();
    update();
}

void SlopeCanvas::clearDepthRange() {
    depthRange.reset();
    refitIfAuto();
    update();
}

void SlopeCanvas::setTensionCrack(double x, double yTop, double yBottom, bool waterFilled) {
    tensionCrack = CrackFace{x, yTop, yBottom, waterFilled};
    refitIfAuto();
    update();
}

void SlopeCanvas::clearTensionCrack() {
    tensionCrack.reset();
    refitIfAuto();
    update();
}

void SlopeCanvas::setTensionCrackLine(const PointList &points) {
    tensionCrackLine = points;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearTensionCrackLine() {
    tensionCrackLine.clear();
    refitIfAuto();
    update();
}

void SlopeCanvas::setSlipPolyline(const PointList &points, double axisX, double axisY) {
    slipPolyline = points;
    slipAxis = WorldPoint(axisX, axisY);
    refitIfAuto();
    update();
}

void SlopeCanvas::clearSlipPolyline() {
    slipPolyline.clear();
    slipAxis.reset();
    refitIfAuto();
    update();
}

void SlopeCanvas::setSlipAxis(double x, double y) {
    slipAxis = WorldPoint(x, y);
    refitIfAuto();
    update();
}

void SlopeCanvas::clearSlipAxis() {
    slipAxis.reset();
    refitIfAuto();
    update();
}

void SlopeCanvas::setSlipLimits(std::optional<double> left, std::optional<double> right) {
    slipLimitLeft = left;
    slipLimitRight = right;
    update();
}

void SlopeCanvas::clearSlipLimits() {
    slipLimitLeft.reset();
    slipLimitRight.reset();
    update();
}

void SlopeCanvas::setReinforcements(const std::vector<ReinforcementItem> &items) {
    reinforcements = items;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearReinforcements() {
    reinforcements.clear();
    refitIfAuto();
    update();
}

void SlopeCanvas::setBlockGrids(const std::vector<BlockGridOverlay> &grids) {
    blockGrids = grids;
    update();
}

void SlopeCanvas::clearBlockGrids() {
    blockGrids.clear();
    update();
}

void SlopeCanvas::setEntryExitRanges(const std::vector<EntryExitOverlay> &ranges) {
    entryExitRanges = ranges;
    update();
}

void SlopeCanvas::setTextAnnotations(const std::vector<LabelledPoint> &texts) {
    textAnnotations = texts;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearTextAnnotations() {
    textAnnotations.clear();
    refitIfAuto();
    update();
}

void SlopeCanvas::setArrowAnnotations(const std::vector<ArrowSegment> &arrows) {
    arrowAnnotations = arrows;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearArrowAnnotations() {
    arrowAnnotations.clear();
    refitIfAuto();
    update();
}

void SlopeCanvas::setTableHighlight(const PointList &points, const std::vector<int> &rows) {
    tableHighlightPoints = points;
    tableHighlightRows = rows;
    update();
}

void SlopeCanvas::clearTableHighlight() {
    const bool hadAny = !tableHighlightPoints.empty() || !tableHighlightRows.empty();
    tableHighlightPoints.clear();
    tableHighlightRows.clear();
    if (hadAny)
        update();
}

// ---- Results ----

void SlopeCanvas::setCaseOverlays(const std::vector<CaseOverlay> &overlays) {
    caseOverlays = overlays;
    update();
}

void SlopeCanvas::clearCaseOverlays() {
    if (caseOverlays.empty())
        return;
    caseOverlays.clear();
    update();
}

void SlopeCanvas::setSliceDiagram(const std::vector<double> &boundaryX, const std::vector<double> &normalForces,
                                  const std::vector<double> &shearForces) {
    sliceBoundaryX = boundaryX;
    sliceNormalForces = normalForces;
    sliceShearForces = shearForces;
    update();
}

void SlopeCanvas::clearSliceDiagram() {
    sliceBoundaryX.clear();
    sliceNormalForces.clear();
    sliceShearForces.clear();
    update();
}

void SlopeCanvas::setContourGrids(const std::vector<ContourGrid> &grids, double low, double high) {
    contourGrids = grids;
    contourFsLow = low;
    contourFsHigh = high;
    update();
}

void SlopeCanvas::setContourScale(double low, double high, double step) {
    if (low < high) {
        contourFsLow = low;
        contourFsHigh = high;
    }
    contourStep = step;
    update();
}

void SlopeCanvas::setContourStyle(const ContourStyle &style) {
    contourStyle = style;
    update();
}

void SlopeCanvas::setContourCentreMark(double x, double y) {
    contourCentreMark = WorldPoint(x, y);
    update();
}

void SlopeCanvas::clearContourCentreMark() {
    contourCentreMark.reset();
    update();
}

void SlopeCanvas::clearContourOverlay() {
    contourGrids.clear();
    contourCentreMark.reset();
    update();
}

void SlopeCanvas::setGridFsLabels(const std::vector<GridFsValue> &labels) {
    gridFsLabels = labels;
    update();
}

void SlopeCanvas::clearGridFsLabels() {
    gridFsLabels.clear();
    update();
}

void SlopeCanvas::setCriticalFsLabel(double fs, const QString &methodText) {
    criticalFs = fs;
    criticalFsMethod = methodText;
    criticalFsShown = true;
    sliceBoundaryCache.reset();
    update();
}

void SlopeCanvas::clearCriticalFsLabel() {
    criticalFsShown = false;
    criticalFsMethod.clear();
    sliceBoundaryCache.reset();
    update();
}

void SlopeCanvas::setResultsHidden(bool hidden) {
    if (resultsHidden == hidden)
        return;
    resultsHidden = hidden;
    update();
}

void SlopeCanvas::setExploreFs(std::optional<double> fs) {
    exploreFs = fs;
    update();
}

void SlopeCanvas::setExploreMode(ExploreMode mode) {
    if (exploreMode == mode)
        return;
    exploreMode = mode;
    exploreDragPart = 0;
    if (mode == ExploreMode::Off) {
        exploreFs.reset();
        exploreCentreOutsideGrid = false;
    } else if (circle) {
        exploreCentreOutsideGrid = !pointInGridSearchArea(worldToScreen(circle->xc, circle->yc));
    }
    update();
}

// ---- Background drawing ----

void SlopeCanvas::setBackgroundImage(const QImage &image, const QTransform &transform, double opacity, bool shown) {
    backgroundImage = image;
    backgroundTransform = transform;
    // NaN fails both comparisons and would reach the painter; it reads as fully transparent.
    backgroundOpacity = opacity >= 0.0 ? std::min(opacity, 1.0) : 0.0;
    backgroundVisible = shown;
    update();
}

void SlopeCanvas::clearBackgroundImage() {
    backgroundImage = QImage();
    backgroundVisible = false;
    backgroundHoverEnd.reset();
    backgroundPickMode = false;
    unsetCursor();
    update();
}

void SlopeCanvas::setBackgroundPickMode(bool on) {
    backgroundPickMode = on;
    if (on)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void SlopeCanvas::setPrintBackground(bool on) {
    printBackground = on;
    setWindowBrush(this, on ? QColor(Qt::white) : kScreenBackground);
    update();
}

// ---- Drafting aids and modes ----

void SlopeCanvas::setSnapEnabled(bool on, double spacing) {
    snapEnabled = on;
    snapSpacing = spacing > 1e-9 ? spacing : 0.5;
}

void SlopeCanvas::setGridVisible(bool visible) {
    gridVisible = visible;
    update();
    Q_EMIT draftingAidsChanged();
}

void SlopeCanvas::setObjectSnapEnabled(bool on) {
    objectSnapEnabled = on;
    update();
    Q_EMIT draftingAidsChanged();
}

void SlopeCanvas::setOrthoEnabled(bool on) {
    orthoEnabled = on;
    update();
    Q_EMIT draftingAidsChanged();
}

void SlopeCanvas::setDrawingEnabled(bool enabled) {
    const bool changed = drawingEnabled != enabled;
    drawingEnabled = enabled;
    setCursor(enabled ? Qt::CrossCursor : Qt::ArrowCursor);
    if (changed)
        Q_EMIT drawingEnabledChanged(enabled);
}

void SlopeCanvas::setDrawingPreview(const PointList &points, bool closing) {
    drawingPreview = points;
    drawingPreviewClosing = closing;
    update();
}

void SlopeCanvas::clearDrawingPreview() {
    drawingPreview.clear();
    previewCursor.reset();
    drawingPreviewAlongGround = false;
    update();
}

void SlopeCanvas::setDrawingPreviewAlongGround(bool on) {
    drawingPreviewAlongGround = on;
    update();
}

void SlopeCanvas::setWaterLinePreview(const PointList &points) {
    if (points == waterLinePreview)
        return;
    waterLinePreview = points;
    update();
}

void SlopeCanvas::setSplitLinePreview(const PointList &line, const std::vector<PointList> &pieces,
                                      const std::optional<WorldPoint> &marker) {
    splitLinePreview = line;
    splitPieces = pieces;
    splitMarker = marker;
    update();
}

void SlopeCanvas::clearSplitLinePreview() {
    splitLinePreview.clear();
    splitPieces.clear();
    splitMarker.reset();
    update();
}

void SlopeCanvas::setPointDraggingEnabled(bool enabled) {
    pointDraggingEnabled = enabled;
    if (!enabled) {
        pointDragActive = false;
        hoverKey.reset();
    }
}

void SlopeCanvas::setObjectSelectionMode(bool on) {
    objectSelectionMode = on;
    selectedKeys.clear(); // announced by the next event, against the set last reported
    update();
}

void SlopeCanvas::setObjectDeleteMode(bool on) {
    objectDeleteMode = on;
    selectedKeys.clear();
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SlopeCanvas::setViewGroupShown(ViewGroup group, bool shown) {
    const unsigned bit = 1u << (static_cast<unsigned>(group) % 32u);
    if (shown)
        viewGroups |= bit;
    else
        viewGroups &= ~bit;
    update();
}

void SlopeCanvas::setOriginMarkerVisible(bool visible) {
    originMarkerVisible = visible;
    update();
}

// ---- Axes ----

void SlopeCanvas::setAxisVisible(bool visible) {
    axesVisible = visible;
    update();
}

void SlopeCanvas::setAxisFontSize(int size) {
    axisFontSize = std::max(4, size);
    update();
}

void SlopeCanvas::setAxisLabels(const QString &xTitle, const QString &yTitle) {
    axisXTitle = xTitle;
    axisYTitle = yTitle;
    update();
}

void SlopeCanvas::setAxisRange(bool xAuto, double xMin, double xMax, double xStep, bool yAuto, double yMin, double yMax,
                               double yStep) {
    xStep = correctedAxisStep(xStep);
    yStep = correctedAxisStep(yStep);
    if (xAuto == axisXAuto && xMin == axisXMin && xMax == axisXMax && xStep == axisXStep && yAuto == axisYAuto &&
        yMin == axisYMin && yMax == axisYMax && yStep == axisYStep)
        return;
    axisXAuto = xAuto;
    axisXMin = xMin;
    axisXMax = xMax;
    axisXStep = xStep;
    axisYAuto = yAuto;
    axisYMin = yMin;
    axisYMax = yMax;
    axisYStep = yStep;
    refitIfAuto();
    update();
}

void SlopeCanvas::setAxisRangeManual(double xMin, double xMax, double yMin, double yMax, double xStep, double yStep) {
    xStep = correctedAxisStep(xStep);
    yStep = correctedAxisStep(yStep);
    if (!axisXAuto && !axisYAuto && xMin == axisXMin && xMax == axisXMax && yMin == axisYMin && yMax == axisYMax &&
        xStep == axisXStep && yStep == axisYStep)
        return;
    axisXAuto = false;
    axisYAuto = false;
    axisXMin = xMin;
    axisXMax = xMax;
    axisYMin = yMin;
    axisYMax = yMax;
    axisXStep = xStep;
    axisYStep = yStep;
    refitIfAuto();
    update();
}

void SlopeCanvas::setAxisRangeAuto() {
    const bool anyNaN = std::isnan(axisXMin) || std::isnan(axisXMax) || std::isnan(axisYMin) || std::isnan(axisYMax) ||
                        std::isnan(axisXStep) || std::isnan(axisYStep);
    if (axisXAuto && axisYAuto && axisXStep > 1e-9 && axisYStep > 1e-9 && !anyNaN)
        return;
    axisXAuto = true;
    axisYAuto = true;
    axisXStep = correctedAxisStep(axisXStep);
    axisYStep = correctedAxisStep(axisYStep);
    refitIfAuto();
    update();
}

void SlopeCanvas::setAxisPosition(double x, double y) {
    axisOriginX = x;
    axisOriginY = y;
    refitIfAuto();
    update();
}

void SlopeCanvas::resetAxisPosition() {
    axisOriginX.reset();
    axisOriginY.reset();
    refitIfAuto();
    update();
}

// ---- Display settings ----

void SlopeCanvas::setSoilPalette(const tarvelo::SoilPalette &palette) {
    soilPalette_ = palette;
    update();
}

void SlopeCanvas::setSlipStyle(const tarvelo::SlipStyle &style) {
    slipStyle_ = style;
    update();
}

void SlopeCanvas::setFsDecimals(int decimals) {
    fsDecimals_ = std::clamp(decimals, 2, 6);
    update();
}

void SlopeCanvas::setFsLabelStyle(const tarvelo::FsLabelStyle &style) {
    fsLabelStyle_ = style;
    fsLabelStyle_.size = std::clamp(style.size, 8, 48);
    fsLabelStyle_.pictureSize = std::clamp(style.pictureSize, 8, 48);
    if (!style.colour.isValid())
        fsLabelStyle_.colour = tarvelo::FsLabelStyle().colour;
    update();
}

// ---- Read operations ----

bool SlopeCanvas::regionHidden(int index) const {
    return !sameMaterialEdgesShown && index >= 0 && index < static_cast<int>(layerMaterialIds.size()) &&
           layerMaterialIds[static_cast<std::size_t>(index)] == -2;
}

bool SlopeCanvas::backgroundShown() const {
    return backgroundVisible && !backgroundImage.isNull();
}

QString SlopeCanvas::emptyHintText(bool drawingShown) {
    if (drawingShown)
        return tr("Empty project: press \"Draw Region\" and click the corners of the section on the drawing; "
                  "points are created as you draw.");
    return tr("Empty project.\n\nPress \"Draw Region\" on the toolbar and click the corners of your cross section "
              "here.\nPoints are created automatically as you draw; nothing needs to be typed first.");
}

QRect SlopeCanvas::emptyHintRect() const {
    double xMin, xMax, yMin, yMax;
    if (contentBounds(xMin, xMax, yMin, yMax) || !drawingPreview.empty())
        return QRect();
    if (backgroundShown() && !printBackground) {
        const int top = std::max(0, height() - 60);
        const int right = width() < 40 ? 19 : width() - 21;
        return QRect(QPoint(20, top), QPoint(right, top + 39));
    }
    return rect().adjusted(20, 20, -20, -20);
}
