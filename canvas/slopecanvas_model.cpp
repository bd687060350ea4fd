// The canvas's stored model: construction and every set and clear operation.
//
// Each operation copies its argument, schedules a repaint (never an immediate paint) and, where
// the data can change the extent of the section, refits the view while auto-fit is on.
#include "canvas/SlopeCanvas.h"

#include <QPalette>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Holds the state the canvas draws, split into groups such as scene_, analysis_, results_,
// editing_ and axes_, and changes it on request. A typical setter writes its group, corrects
// values that later code could not use, and asks Qt for a repaint; where the extent matters it
// calls refitIfAuto() first, so the paint finds the transform up to date. Some setters return
// early when nothing would change, and some emit a signal once the new state is stored. The mouse
// handlers write to the same groups, so a setter may run in the middle of a drag.
const QColor kScreenBackground(245, 245, 250);

// Steps of 1e-9 or less (and NaN) would stall the tick loops; they read as 1.
double correctedAxisStep(double step) {
    // Written as "greater than" so that NaN, which fails the comparison, takes the fallback too. A
    // step of 0.5 passes unchanged, while 0 and -2 both become 1.
    return step > 1e-9 ? step : 1.0;
}

void setWindowBrush(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    // QPalette::All covers the active, inactive and disabled groups, so the background keeps its
    // colour when the window loses focus.
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(colour));
    widget->setPalette(palette);
}

} // namespace

SlopeCanvas::SlopeCanvas(QWidget *parent) : QWidget(parent) {
    setMinimumSize(300, 200);
    // Without this Qt would not fill the widget from the palette's Window brush before painting,
    // and setWindowBrush() would have no visible effect.
    setAutoFillBackground(true);
    setWindowBrush(this, kScreenBackground);
    // Qt otherwise sends move events only while a button is held, and the hover, snap mark and
    // coordinate readout need them all the time.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Engages the optional with an empty profile. setScene() relies on this: it falls back to the
    // stored profile when a scene brings none, so there must be one from the start.
    scene_.groundProfile.emplace();
    axes_.xTitle = tr("Distance (m)");
    axes_.yTitle = tr("Elevation (m)");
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
    // A scene without usable ground keeps the last good profile, so the stored one stays engaged.
    // The copy is taken before the assignment: the argument may be the canvas's own scene().
    std::optional<PointList> kept = scene.groundProfile;
    // Moving out of scene_ is harmless here, because the whole of scene_ is overwritten next and
    // the profile is put back right after.
    if (!kept)
        kept = std::move(scene_.groundProfile);
    scene_ = scene;
    scene_.groundProfile = std::move(kept);
    // Keeps pointIds the same length as points, so one index serves both. With 5 points and 3 ids,
    // two default ids are appended; surplus ids are cut off.
    scene_.pointIds.resize(scene_.points.size());
    refitIfAuto();
    update();
}

// The offsets live inside scene_, so a later setScene() replaces them with those of the new scene.
// Call this after setScene(), not before.
void SlopeCanvas::setLayerLabelOffsets(const std::vector<LabelOffset> &offsets) {
    scene_.regionLabelOffsets = offsets;
    update();
}

void SlopeCanvas::setRegionsMode(bool on) {
    view_.regionsMode = on;
    update();
}

void SlopeCanvas::setSameMaterialEdgesShown(bool shown) {
    // An unchanged value costs no repaint. The flag also feeds regionHidden(), so a change can
    // make regions appear or disappear.
    if (view_.sameMaterialEdgesShown == shown)
        return;
    view_.sameMaterialEdgesShown = shown;
    update();
}

void SlopeCanvas::setDropTargetRegion(int region) {
    if (editing_.dropTargetRegion == region)
        return;
    editing_.dropTargetRegion = region;
    update();
}

// ---- Analysis inputs ----

void SlopeCanvas::setCircle(const CircleParams &params) {
    // A circle drag in explore mode edits this same object, so a call during the drag overrides
    // the dragged centre and radius until the next mouse move.
    analysis_.circle = params;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearCircle() {
    analysis_.circle.reset();
    update();
}

void SlopeCanvas::setGridBounds(double xMin, double xMax, double yMin, double yMax, int xDivisions, int yDivisions) {
    analysis_.gridBounds = GridBounds{xMin, xMax, yMin, yMax, xDivisions, yDivisions};
    refitIfAuto();
    update();
}

void SlopeCanvas::clearGridBounds() {
    analysis_.gridBounds.reset();
    refitIfAuto();
    update();
}

void SlopeCanvas::setGridPolygon(const PointList &points) {
    analysis_.gridPolygon = points;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearGridPolygon() {
    analysis_.gridPolygon.clear();
    refitIfAuto();
    update();
}

// The two depths are stored in the order given, without sorting, so a reader must not assume that
// the first is the smaller.
void SlopeCanvas::setDepthRange(double first, double second) {
    analysis_.depthRange = std::make_pair(first, second);
    refitIfAuto();
    update();
}

void SlopeCanvas::clearDepthRange() {
    analysis_.depthRange.reset();
    refitIfAuto();
    update();
}

void SlopeCanvas::setTensionCrack(double x, double yTop, double yBottom, bool waterFilled) {
    analysis_.tensionCrack = CrackFace{x, yTop, yBottom, waterFilled};
    refitIfAuto();
    update();
}

void SlopeCanvas::clearTensionCrack() {
    analysis_.tensionCrack.reset();
    refitIfAuto();
    update();
}

// Line and axis belong together: both are replaced here and both are dropped by
// clearSlipPolyline(). setSlipAxis() and clearSlipAxis() change the axis alone and leave the line
// in place.
void SlopeCanvas::setSlipPolyline(const PointList &points, double axisX, double axisY) {
    analysis_.slipPolyline = points;
    analysis_.slipAxis = WorldPoint(axisX, axisY);
    refitIfAuto();
    update();
}

void SlopeCanvas::clearSlipPolyline() {
    analysis_.slipPolyline.clear();
    analysis_.slipAxis.reset();
    refitIfAuto();
    update();
}

void SlopeCanvas::setSlipAxis(double x, double y) {
    analysis_.slipAxis = WorldPoint(x, y);
    refitIfAuto();
    update();
}

void SlopeCanvas::clearSlipAxis() {
    analysis_.slipAxis.reset();
    refitIfAuto();
    update();
}

// Each side may be empty on its own. The end of a drag reports the limits only when both are set,
// see emitDragEndSignals().
void SlopeCanvas::setSlipLimits(std::optional<double> left, std::optional<double> right) {
    analysis_.slipLimitLeft = left;
    analysis_.slipLimitRight = right;
    update();
}

void SlopeCanvas::clearSlipLimits() {
    analysis_.slipLimitLeft.reset();
    analysis_.slipLimitRight.reset();
    update();
}

// Reinforcements are part of scene_, not analysis_, so the next setScene() replaces this list with
// the one in its argument.
void SlopeCanvas::setReinforcements(const std::vector<ReinforcementItem> &items) {
    scene_.reinforcements = items;
    refitIfAuto();
    update();
}

void SlopeCanvas::clearReinforcements() {
    scene_.reinforcements.clear();
    refitIfAuto();
    update();
}

void SlopeCanvas::setBlockGrids(const std::vector<BlockGridOverlay> &grids) {
    analysis_.blockGrids = grids;
    update();
}

void SlopeCanvas::clearBlockGrids() {
    analysis_.blockGrids.clear();
    update();
}

void SlopeCanvas::setEntryExitRanges(const std::vector<EntryExitOverlay> &ranges) {
    analysis_.entryExitRanges = ranges;
    update();
}

void SlopeCanvas::setTableHighlight(const PointList &points, const std::vector<int> &rows) {
    analysis_.tableHighlightPoints = points;
    analysis_.tableHighlightRows = rows;
    update();
}

// ---- Results ----

void SlopeCanvas::setCaseOverlays(const std::vector<CaseOverlay> &overlays) {
    results_.caseOverlays = overlays;
    update();
}

void SlopeCanvas::clearCaseOverlays() {
    if (results_.caseOverlays.empty())
        return;
    results_.caseOverlays.clear();
    update();
}

// The three lists describe one diagram and are replaced together. Their lengths are not compared
// here, so code that indexes them in parallel has to check.
void SlopeCanvas::setSliceDiagram(const std::vector<double> &boundaryX, const std::vector<double> &normalForces,
                                  const std::vector<double> &shearForces) {
    results_.sliceBoundaryX = boundaryX;
    results_.sliceNormalForces = normalForces;
    results_.sliceShearForces = shearForces;
    update();
}

void SlopeCanvas::clearSliceDiagram() {
    results_.sliceBoundaryX.clear();
    results_.sliceNormalForces.clear();
    results_.sliceShearForces.clear();
    update();
}

void SlopeCanvas::setContourGrids(const std::vector<ContourGrid> &grids, double low, double high) {
    results_.contourGrids = grids;
    results_.contourFsLow = low;
    results_.contourFsHigh = high;
    update();
}

void SlopeCanvas::setContourScale(double low, double high, double step) {
    // An empty or reversed range, or one with NaN, leaves the previous limits in force, while the
    // step below is stored in either case. For example, low 2 and high 1 change the step only.
    if (low < high) {
        results_.contourFsLow = low;
        results_.contourFsHigh = high;
    }
    results_.contourStep = step;
    update();
}

void SlopeCanvas::setContourStyle(const ContourStyle &style) {
    results_.contourStyle = style;
    update();
}

void SlopeCanvas::setContourCentreMark(double x, double y) {
    results_.contourCentreMark = WorldPoint(x, y);
    update();
}

void SlopeCanvas::clearContourCentreMark() {
    results_.contourCentreMark.reset();
    update();
}

// Range, step and style stay as they are, so the next set of grids is drawn with the settings
// already chosen.
void SlopeCanvas::clearContourOverlay() {
    results_.contourGrids.clear();
    results_.contourCentreMark.reset();
    update();
}

void SlopeCanvas::setGridFsLabels(const std::vector<GridFsValue> &labels) {
    results_.gridFsLabels = labels;
    update();
}

void SlopeCanvas::clearGridFsLabels() {
    results_.gridFsLabels.clear();
    update();
}

void SlopeCanvas::setCriticalFsLabel(double fs, const QString &methodText) {
    results_.criticalFs = fs;
    results_.criticalFsMethod = methodText;
    results_.criticalFsShown = true;
    // The cached slice boundary is dropped whenever the labelled result changes or goes away, so
    // that nothing derived from the earlier result is reused.
    sliceBoundaryCache.reset();
    update();
}

void SlopeCanvas::clearCriticalFsLabel() {
    // The number in criticalFs is left behind, so criticalFsShown has to be checked before that
    // value is read.
    results_.criticalFsShown = false;
    results_.criticalFsMethod.clear();
    sliceBoundaryCache.reset();
    update();
}

void SlopeCanvas::setResultsHidden(bool hidden) {
    // Besides saving a repaint, this ends the loop that would arise if a listener answered
    // resultsHiddenChanged by calling back with the same value.
    if (results_.resultsHidden == hidden)
        return;
    results_.resultsHidden = hidden;
    update();
    Q_EMIT resultsHiddenChanged(hidden);
}

void SlopeCanvas::setExploreFs(std::optional<double> fs) {
    results_.exploreFs = fs;
    update();
}

void SlopeCanvas::setExploreMode(ExploreMode mode) {
    if (results_.exploreMode == mode)
        return;
    results_.exploreMode = mode;
    // Any mode change ends a circle drag in progress; otherwise the next mouse move would go on
    // editing the circle under the new mode.
    editing_.exploreDragPart = 0;
    if (mode == ExploreMode::Off) {
        results_.exploreFs.reset();
        results_.exploreCentreOutsideGrid = false;
    } else if (analysis_.circle) {
        // The flag is otherwise refreshed only while dragging, so it is worked out here for the
        // circle as it stands. The area test takes screen coordinates, hence the conversion.
        results_.exploreCentreOutsideGrid =
            !pointInGridSearchArea(worldToScreen(analysis_.circle->xc, analysis_.circle->yc));
    }
    update();
}

// ---- Background drawing ----

void SlopeCanvas::setBackgroundImage(const QImage &image, const QTransform &transform, double opacity, bool shown) {
    background_.image = image;
    // Maps image coordinates to world coordinates. The pick code inverts it to turn a click into
    // an image point, and the snap mark applies it forwards.
    background_.transform = transform;
    // NaN fails both comparisons and would reach the painter; it reads as fully transparent.
    background_.opacity = opacity >= 0.0 ? std::min(opacity, 1.0) : 0.0;
    background_.visible = shown;
    update();
}

void SlopeCanvas::clearBackgroundImage() {
    background_.image = QImage();
    background_.visible = false;
    // The hover mark and pick mode refer to the image just removed, so they end with it, and the
    // cross cursor goes too. Transform, opacity and the print flag are kept.
    backgroundHoverEnd.reset();
    background_.pickMode = false;
    unsetCursor();
    update();
}

void SlopeCanvas::setBackgroundPickMode(bool on) {
    background_.pickMode = on;
    if (on)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void SlopeCanvas::setPrintBackground(bool on) {
    background_.printed = on;
    setWindowBrush(this, on ? QColor(Qt::white) : kScreenBackground);
    update();
}

// ---- Drafting aids and modes ----

void SlopeCanvas::setSnapEnabled(bool on, double spacing) {
    aids_.gridSnap = on;
    // Zero, negative and NaN spacings become 0.5, so the stored spacing stays above 1e-9 whatever
    // the caller sends.
    aids_.snapSpacing = spacing > 1e-9 ? spacing : 0.5;
}

void SlopeCanvas::setGridVisible(bool visible) {
    aids_.gridVisible = visible;
    update();
    Q_EMIT draftingAidsChanged();
}

void SlopeCanvas::setObjectSnapEnabled(bool on) {
    aids_.objectSnap = on;
    update();
    Q_EMIT draftingAidsChanged();
}

void SlopeCanvas::setOrthoEnabled(bool on) {
    aids_.ortho = on;
    update();
    Q_EMIT draftingAidsChanged();
}

void SlopeCanvas::setDrawingEnabled(bool enabled) {
    // The cursor is set again on every call, since other modes may have changed it, but the signal
    // goes out only on a real change.
    const bool changed = editing_.drawingEnabled != enabled;
    editing_.drawingEnabled = enabled;
    setCursor(enabled ? Qt::CrossCursor : Qt::ArrowCursor);
    if (changed)
        Q_EMIT drawingEnabledChanged(enabled);
}

void SlopeCanvas::setDrawingPreview(const PointList &points, bool closing) {
    editing_.drawingPreview = points;
    editing_.drawingPreviewClosing = closing;
    update();
}

void SlopeCanvas::clearDrawingPreview() {
    editing_.drawingPreview.clear();
    // The cursor point and the along-ground flag belong to the line being drawn; left set, they
    // would carry over into the next preview.
    editing_.previewCursor.reset();
    editing_.drawingPreviewAlongGround = false;
    update();
}

void SlopeCanvas::setDrawingPreviewAlongGround(bool on) {
    editing_.drawingPreviewAlongGround = on;
    update();
}

void SlopeCanvas::setWaterLinePreview(const PointList &points) {
    if (points == editing_.waterLinePreview)
        return;
    editing_.waterLinePreview = points;
    update();
}

void SlopeCanvas::setSplitLinePreview(const PointList &line, const std::vector<PointList> &pieces,
                                      const std::optional<WorldPoint> &marker) {
    editing_.splitLinePreview = line;
    editing_.splitPieces = pieces;
    editing_.splitMarker = marker;
    update();
}

void SlopeCanvas::clearSplitLinePreview() {
    editing_.splitLinePreview.clear();
    editing_.splitPieces.clear();
    editing_.splitMarker.reset();
    update();
}

void SlopeCanvas::setObjectSelectionMode(bool on) {
    editing_.objectSelectionMode = on;
    selectedKeys.clear(); // announced by the next event, against the set last reported
    update();
}

void SlopeCanvas::setObjectDeleteMode(bool on) {
    editing_.objectDeleteMode = on;
    selectedKeys.clear();
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SlopeCanvas::setViewGroupShown(ViewGroup group, bool shown) {
    // The remainder keeps the shift below 32, as shifting a 32-bit value by 32 or more is
    // undefined. Group 3 gives the mask 8.
    const unsigned bit = 1u << (static_cast<unsigned>(group) % 32u);
    if (shown)
        view_.viewGroups |= bit;
    else
        view_.viewGroups &= ~bit;
    update();
}

void SlopeCanvas::setOriginMarkerVisible(bool visible) {
    view_.originMarkerVisible = visible;
    update();
}

// ---- Axes ----

void SlopeCanvas::setAxisVisible(bool visible) {
    axes_.visible = visible;
    update();
}

void SlopeCanvas::setAxisFontSize(int size) {
    axes_.fontSize = std::max(4, size);
    update();
}

void SlopeCanvas::setAxisLabels(const QString &xTitle, const QString &yTitle) {
    axes_.xTitle = xTitle;
    axes_.yTitle = yTitle;
    update();
}

void SlopeCanvas::setAxisRange(bool xAuto, double xMin, double xMax, double xStep, bool yAuto, double yMin, double yMax,
                               double yStep) {
    // The steps are corrected before the comparison so that a repeated step of 0 matches the
    // stored 1 and returns early. A NaN limit never equals itself, so it always leads to a refit.
    xStep = correctedAxisStep(xStep);
    yStep = correctedAxisStep(yStep);
    if (xAuto == axes_.xAuto && xMin == axes_.xMin && xMax == axes_.xMax && xStep == axes_.xStep &&
        yAuto == axes_.yAuto && yMin == axes_.yMin && yMax == axes_.yMax && yStep == axes_.yStep)
        return;
    axes_.xAuto = xAuto;
    axes_.xMin = xMin;
    axes_.xMax = xMax;
    axes_.xStep = xStep;
    axes_.yAuto = yAuto;
    axes_.yMin = yMin;
    axes_.yMax = yMax;
    axes_.yStep = yStep;
    refitIfAuto();
    update();
}

void SlopeCanvas::setAxisRangeAuto() {
    const bool anyNaN = std::isnan(axes_.xMin) || std::isnan(axes_.xMax) || std::isnan(axes_.yMin) ||
                        std::isnan(axes_.yMax) || std::isnan(axes_.xStep) || std::isnan(axes_.yStep);
    // Returns early only when there is nothing to switch and nothing to repair: both axes
    // automatic, both steps usable and no NaN stored. The limits themselves are not reset below.
    if (axes_.xAuto && axes_.yAuto && axes_.xStep > 1e-9 && axes_.yStep > 1e-9 && !anyNaN)
        return;
    axes_.xAuto = true;
    axes_.yAuto = true;
    axes_.xStep = correctedAxisStep(axes_.xStep);
    axes_.yStep = correctedAxisStep(axes_.yStep);
    refitIfAuto();
    update();
}

void SlopeCanvas::setAxisPosition(double x, double y) {
    axes_.originX = x;
    axes_.originY = y;
    refitIfAuto();
    update();
}

void SlopeCanvas::resetAxisPosition() {
    // Empty origins mean that no position is prescribed, which differs from an origin at 0, itself
    // a valid position.
    axes_.originX.reset();
    axes_.originY.reset();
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
    // The whole style is copied first and its weak spots are then corrected in the copy: sizes are
    // held to 8 to 48, so 4 becomes 8 and 60 becomes 48, and an invalid colour gives way to the
    // default one.
    fsLabelStyle_.size = std::clamp(style.size, 8, 48);
    fsLabelStyle_.pictureSize = std::clamp(style.pictureSize, 8, 48);
    if (!style.colour.isValid())
        fsLabelStyle_.colour = tarvelo::FsLabelStyle().colour;
    update();
}

// ---- Read operations ----

bool SlopeCanvas::regionHidden(int index) const {
    // The bounds are tested before the subscript, so an index without a material entry counts as
    // not hidden instead of reading past the list. While same-material edges are shown, no region
    // is hidden.
    return !view_.sameMaterialEdgesShown && index >= 0 && index < static_cast<int>(scene_.layerMaterialIds.size()) &&
           scene_.layerMaterialIds[static_cast<std::size_t>(index)] == -2;
}

bool SlopeCanvas::backgroundShown() const {
    return background_.visible && !background_.image.isNull();
}

QString SlopeCanvas::emptyHintText(bool drawingShown) {
    if (drawingShown)
        return tr(
            "Empty project: choose Draw > Region (or press R) and click the corners of the section on the drawing; "
            "points are created as you draw.");
    return tr("Empty project.\n\nChoose Draw > Region (or press R) and click the corners of your cross section "
              "here.\nPoints are created automatically as you draw; nothing needs to be typed first.");
}

QRect SlopeCanvas::emptyHintRect() const {
    double xMin, xMax, yMin, yMax;
    // Any content or a started drawing makes the hint pointless; the empty rectangle says so to
    // the caller.
    if (contentBounds(xMin, xMax, yMin, yMax) || !editing_.drawingPreview.empty())
        return QRect();
    if (backgroundShown() && !background_.printed) {
        const int top = std::max(0, height() - 60);
        // A QRect built from two points includes both, so a right edge of 19 against a left edge
        // of 20 means zero width; narrow widgets stop there rather than going negative. A widget
        // of 800 by 600 gives x 20 to 779 and y 540 to 579, a strip of 760 by 40.
        const int right = width() < 40 ? 19 : width() - 21;
        return QRect(QPoint(20, top), QPoint(right, top + 39));
    }
    return rect().adjusted(20, 20, -20, -20);
}
