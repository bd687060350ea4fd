// The world window: mapping between world metres and widget pixels, fitting the window to the
// data, zoom, the saved view, a few shared geometric helpers, and the resolved axis ranges.
#include "canvas/PolylineHeight.h"
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

using canvaspaint::axisNumberText;
using canvaspaint::axisTickNumbered;
using canvaspaint::kMaxAxisTicks;

namespace {

// Fitting takes this off both sides, so a widget 1110 pixels wide has 1000 to fit the world into.
// visibleWorldRect insets by the same amount and must stay in step with windowMapping.
constexpr double kMargin = 55.0; // pixels on every side of the widget

// Extends [lo, hi] to include v; NaN and infinite values have no place in the window.
void widen(double &lo, double &hi, double v) {
    if (!std::isfinite(v))
        return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// The world window inside the margins: one scale for both axes (the smaller fit), the world
// centred along the axis with room to spare.
struct WindowMapping {
    // Pixels per world metre, the same on both axes, so slopes are not distorted.
    double scale;
    // The pixel column where xMin lands.
    double offsetX;
    // The pixel row where yMax lands: rows count downwards, so the top of the world is the
    // reference.
    double offsetY;
};

// A 1110 by 610 widget leaves 1000 by 500 pixels. For a world 100 by 20 the fits are 10 and 25, so
// the scale is 10; the width fills its room (offsetX 55), and the height needs 200 of 500 pixels,
// so offsetY is 150 + 55 = 205.
WindowMapping windowMapping(int width, int height, double xMin, double xMax, double yMin, double yMax) {
    // The floors here and on the spans below keep the scale positive and the divisions defined
    // when the widget is smaller than its margins or the window has no extent.
    const double px = std::max(1.0, width - 2.0 * kMargin);
    const double py = std::max(1.0, height - 2.0 * kMargin);
    const double sx = std::max(1e-6, xMax - xMin);
    const double sy = std::max(1e-6, yMax - yMin);
    const double s = std::min(px / sx, py / sy);
    return {s, (px - sx * s) / 2.0 + kMargin, (py - sy * s) / 2.0 + kMargin};
}

// A point with a NaN or infinite coordinate has no place in the world window; fitting skips it
// so that every mapped position, and so every coordinate the canvas reports, stays finite.
bool finitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// Aims at about 8 steps along x and 6 along y, then rounds to 1, 2, 5 or 10 times a power of ten.
// A span of 100 gives 12.5 along x, which becomes 10, and 16.7 along y, which becomes 20. A span
// of next to nothing, or a negative one, gives 1, as its logarithm would be of no use.
double niceAutomaticStep(double span, bool yAxis) {
    if (span <= 1e-9)
        return 1.0;
    const double raw = span / (yAxis ? 6.0 : 8.0);
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double r = raw / p;
    if (r < 1.5)
        return p;
    if (r < 3.5)
        return 2.0 * p;
    if (r < 7.5)
        return 5.0 * p;
    return 10.0 * p;
}

// Climbs the 1, 2, 5, 10 ladder one rung: 1 becomes 2, 2 becomes 5, 5 becomes 10, 20 becomes 50.
// The step must be positive because its logarithm is taken. The limits lie between the rungs, so a
// ratio slightly off through rounding still finds its rung.
double nextNiceStep(double step) {
    const double p = std::pow(10.0, std::floor(std::log10(step)));
    const double r = step / p;
    if (r < 1.5)
        return 2.0 * p;
    if (r < 3.5)
        return 5.0 * p;
    return 10.0 * p;
}

} // namespace

double SlopeCanvas::currentScale() const {
    return windowMapping(width(), height(), worldXMin, worldXMax, worldYMin, worldYMax).scale;
}

// While paintReuse_.on is set, the first call stores the mapping and later ones return it without
// comparing it with the window or the widget's size. A stored mapping therefore holds only as long
// as neither changes.
SlopeCanvas::ScreenMapping SlopeCanvas::screenMapping() const {
    if (paintReuse_.mapping)
        return *paintReuse_.mapping;
    const WindowMapping m = windowMapping(width(), height(), worldXMin, worldXMax, worldYMin, worldYMax);
    const ScreenMapping mapping{m.scale, m.offsetX, m.offsetY, worldXMin, worldYMax};
    if (paintReuse_.on)
        paintReuse_.mapping = mapping;
    return mapping;
}

QPointF SlopeCanvas::worldToScreen(double x, double y) const {
    return screenMapping()(x, y);
}

// The inverse of screenMapping, worked out from the current window at each call. With a scale of
// 10, offsetY 205 and worldYMax 20, pixel row 255 is elevation 15.
QPointF SlopeCanvas::screenToWorld(QPointF p) const {
    const WindowMapping m = windowMapping(width(), height(), worldXMin, worldXMax, worldYMin, worldYMax);
    return QPointF((p.x() - m.offsetX) / m.scale + worldXMin, worldYMax - (p.y() - m.offsetY) / m.scale);
}

// The world inside the margins, which reaches past the world window along the axis with room to
// spare. The upper left pixel has the larger elevation, so the rectangle comes out with a negative
// height until normalized() swaps its ends.
QRectF SlopeCanvas::visibleWorldRect() const {
    const QPointF a = screenToWorld(QPointF(kMargin, kMargin));
    const QPointF b = screenToWorld(QPointF(width() - kMargin, height() - kMargin));
    return QRectF(a, b).normalized();
}

// Bounds of the ground, the region corners and the loose points, leaving out points that are not
// finite. When there are none it returns false and leaves the four outputs as they were, so
// callers must check the result before reading them.
bool SlopeCanvas::contentBounds(double &xMin, double &xMax, double &yMin, double &yMax) const {
    if (paintReuse_.content) {
        const PaintReuse::Bounds &b = *paintReuse_.content;
        if (!b.any)
            return false;
        xMin = b.xMin;
        xMax = b.xMax;
        yMin = b.yMin;
        yMax = b.yMax;
        return true;
    }
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    auto take = [&](const WorldPoint &p) {
        if (!finitePoint(p.first, p.second))
            return;
        // The first finite point sets both ends. Starting from the zeros instead would stretch the
        // box to the world's origin, far from a section in survey coordinates.
        if (!any) {
            x0 = x1 = p.first;
            y0 = y1 = p.second;
            any = true;
            return;
        }
        widen(x0, x1, p.first);
        widen(y0, y1, p.second);
    };
    for (const auto &p : ground())
        take(p);
    for (const auto &outline : scene_.regionOutlines)
        for (const auto &p : outline)
            take(p);
    for (const auto &p : scene_.standalonePoints)
        take(p);
    // Stored before the empty case returns, so that finding nothing is remembered too and the
    // points are not walked again.
    if (paintReuse_.on)
        paintReuse_.content = PaintReuse::Bounds{any, x0, x1, y0, y1};
    if (!any)
        return false;
    xMin = x0;
    xMax = x1;
    yMin = y0;
    yMax = y1;
    return true;
}

// The ends come from the content, or from the world window when there is none; each axis with a
// manual range then has its own ends replaced, independently of the other.
void SlopeCanvas::axisRangeEnds(double &xLow, double &xHigh, double &yLow, double &yHigh) const {
    double cx0, cx1, cy0, cy1;
    if (contentBounds(cx0, cx1, cy0, cy1)) {
        // Both upper ends grow by the same length so the arrows clear the section alike.
        double d = (cy1 - cy0) / 10.0;
        if (!(cy1 - cy0 > 0.0))
            d = (cx1 - cx0) / 10.0;
        xLow = cx0;
        xHigh = cx1 + d;
        yLow = cy0;
        yHigh = cy1 + d;
    } else {
        xLow = worldXMin;
        xHigh = worldXMax;
        yLow = worldYMin;
        yHigh = worldYMax;
    }
    if (!axes_.xAuto) {
        xLow = axes_.xMin;
        xHigh = axes_.xMax;
    }
    if (!axes_.yAuto) {
        yLow = axes_.yMin;
        yHigh = axes_.yMax;
    }
}

// Fits the world window to what there is to show, without asking for a repaint. With no ground
// points, the region corners and loose points alone decide, or the default work area if those
// lists are empty too; with a ground, the analysis, annotations and axes count as well.
void SlopeCanvas::computeDataBounds() {
    if (ground().empty()) {
        if (scene_.regionOutlines.empty() && scene_.standalonePoints.empty()) {
            worldXMin = view_.defaultWorkArea.xMin;
            worldXMax = view_.defaultWorkArea.xMax;
            worldYMin = view_.defaultWorkArea.yMin;
            worldYMax = view_.defaultWorkArea.yMax;
            return;
        }
        // Without a ground the content is the loose points and region corners alone.
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        // There are points, but not one of them is finite: a unit window still gives a usable
        // scale.
        if (!contentBounds(x0, x1, y0, y1)) {
            worldXMin = 0.0;
            worldXMax = 1.0;
            worldYMin = 0.0;
            worldYMax = 1.0;
            return;
        }
        // A lone point, or points in a line along one axis, gets a metre on either side, so the
        // window has an extent to divide by.
        if (x1 - x0 < 1e-9) {
            x0 -= 1.0;
            x1 += 1.0;
        }
        if (y1 - y0 < 1e-9) {
            y0 -= 1.0;
            y1 += 1.0;
        }
        worldXMin = x0;
        worldXMax = x1;
        worldYMin = y0;
        worldYMax = y1;
        return;
    }

    const auto firstFinite = std::find_if(ground().begin(), ground().end(),
                                          [](const WorldPoint &p) { return finitePoint(p.first, p.second); });
    if (firstFinite == ground().end())
        return; // a ground of nothing but NaN gives nothing to fit
    double x0 = firstFinite->first, x1 = x0;
    double y0 = firstFinite->second, y1 = y0;
    for (const auto &p : ground())
        if (finitePoint(p.first, p.second)) {
            widen(x0, x1, p.first);
            widen(y0, y1, p.second);
        }
    // Deep region corners (a bedrock slab drawn far down) count only this far below the ground.
    const double deepest = y0 - 2.0 * (y1 - y0) - 10.0;
    for (const auto &outline : scene_.regionOutlines)
        for (const auto &p : outline) {
            widen(x0, x1, p.first);
            // Regions can lower the bottom but do not raise the top. With a ground from 0 to 10
            // the limit is -30, so a corner at -200 counts as -30. The order of the arguments
            // matters: std::max and std::min return their first argument when a comparison with
            // NaN fails, so a NaN elevation leaves y0 as it was.
            y0 = std::min(y0, std::max(p.second, deepest));
        }
    if (scene_.waterTable)
        for (const auto &p : *scene_.waterTable) {
            widen(x0, x1, p.first);
            // The water table raises the top of the window but does not lower its bottom. y1 comes
            // first so that a NaN elevation leaves it unchanged.
            y1 = std::max(y1, p.second);
        }
    // Each coordinate is checked by itself, so a point with a NaN elevation still counts with its
    // x.
    auto takePoint = [&](double x, double y) {
        widen(x0, x1, x);
        widen(y0, y1, y);
    };
    for (const auto &p : analysis_.slipPolyline)
        takePoint(p.first, p.second);
    if (analysis_.slipAxis)
        takePoint(analysis_.slipAxis->first, analysis_.slipAxis->second);
    if (analysis_.circle) {
        // Only what is drawn of a circle counts: its arc where it cuts the ground, else at most its
        // centre's marker. A trial circle left near the origin must not shrink a section drawn in
        // survey coordinates, kilometres away, to a dot.
        const CircleParams &c = *analysis_.circle;
        if (computeEntryExitXFor(c.xc, c.yc, c.r)) {
            takePoint(c.xc - c.r, c.yc - c.r);
            takePoint(c.xc + c.r, c.yc + c.r);
        } else if (results_.exploreMode != ExploreMode::Off || results_.criticalFsShown) {
            takePoint(c.xc, c.yc);
        }
    }
    if (analysis_.gridBounds) {
        takePoint(analysis_.gridBounds->xMin, analysis_.gridBounds->yMin);
        takePoint(analysis_.gridBounds->xMax, analysis_.gridBounds->yMax);
    }
    if (analysis_.depthRange) {
        widen(y0, y1, analysis_.depthRange->first);
        widen(y0, y1, analysis_.depthRange->second);
    }
    for (const auto &p : scene_.standalonePoints)
        takePoint(p.first, p.second);
    for (const auto &p : analysis_.gridPolygon)
        takePoint(p.first, p.second);
    for (const auto &t : scene_.textAnnotations)
        takePoint(std::get<0>(t), std::get<1>(t));
    for (const auto &a : scene_.arrowAnnotations) {
        takePoint(a[0], a[1]);
        takePoint(a[2], a[3]);
    }
    if (axes_.originX)
        widen(x0, x1, *axes_.originX);
    if (axes_.originY)
        widen(y0, y1, *axes_.originY);
    // The ground has a finite point here, so the automatic ends come from the content and not from
    // the window being computed. Fitting again with the same data therefore does not make the
    // window creep outwards.
    if (axes_.visible && viewGroupOn(Axes)) {
        double ax0, ax1, ay0, ay1;
        axisRangeEnds(ax0, ax1, ay0, ay1);
        widen(x0, x1, ax0);
        widen(x0, x1, ax1);
        widen(y0, y1, ay0);
        widen(y0, y1, ay1);
    }
    const double spanX = x1 - x0;
    const double spanY = y1 - y0;
    // Five per cent on either side: 0 to 100 becomes -5 to 105. A span of almost nothing gets a
    // tiny fixed margin, so the window keeps a width above zero at ordinary coordinates.
    const double mx = spanX < 1e-6 ? 5e-8 : 0.05 * spanX;
    const double my = spanY < 1e-6 ? 5e-8 : 0.05 * spanY;
    if (!std::isfinite((x1 + mx) - (x0 - mx)) || !std::isfinite((y1 + my) - (y0 - my)))
        return; // coordinates near the limits of double: keep the window that maps
    worldXMin = x0 - mx;
    worldXMax = x1 + mx;
    worldYMin = y0 - my;
    worldYMax = y1 + my;
}

// Refits only while auto fit is on, so a window the user has zoomed is kept when this is called.
void SlopeCanvas::recomputeTransform() {
    if (autoFit)
        computeDataBounds();
}

// Fits once whatever the auto fit setting, and leaves that setting as it is.
void SlopeCanvas::zoomToExtent() {
    computeDataBounds();
    update();
}

// The window is fitted before the signal goes out, so receivers see the new one. Switching on what
// is already on refits without a signal; switching off keeps the present window.
void SlopeCanvas::setAutoFitEnabled(bool on) {
    const bool changed = autoFit != on;
    autoFit = on;
    if (on)
        computeDataBounds();
    if (changed)
        Q_EMIT autoFitChanged(on);
    update();
}

// The comparisons are negated so that a NaN bound, for which each comparison is false, is refused
// as well. A refused area leaves the former one in place.
void SlopeCanvas::setDefaultWorkArea(double xMin, double xMax, double yMin, double yMax) {
    // An infinite area would leave no finite scale to map with.
    if (!(xMin < xMax && yMin < yMax) || !std::isfinite(xMax - xMin) || !std::isfinite(yMax - yMin))
        return;
    view_.defaultWorkArea = WorkArea{xMin, xMax, yMin, yMax};
    refitIfAuto();
    update();
}

// Emits the signal just on the change from on to off, so repeated zooming announces it once.
// Repainting is left to the caller.
void SlopeCanvas::endAutoFitByUser() {
    if (!autoFit)
        return;
    autoFit = false;
    Q_EMIT autoFitChanged(false);
}

// Scales the window about the world point under fixedPoint, which stays under that pixel; a factor
// below 1 zooms in. For a window from 0 to 100, a point at 25 and a factor of 0.8, the new window
// is 5 to 85, with 25 still a quarter of the way across.
void SlopeCanvas::applyZoom(QPointF fixedPoint, double factor) {
    const QPointF w = screenToWorld(fixedPoint);
    const double sx = std::max(1e-9, worldXMax - worldXMin);
    const double sy = std::max(1e-9, worldYMax - worldYMin);
    const double newXMin = w.x() - (w.x() - worldXMin) / sx * factor * sx;
    const double newYMin = w.y() - (w.y() - worldYMin) / sy * factor * sy;
    const double newXMax = newXMin + factor * sx;
    const double newYMax = newYMin + factor * sy;
    // Zooming out without end would eventually overflow the window to infinity.
    if (std::isfinite(newXMin) && std::isfinite(newXMax) && std::isfinite(newYMin) && std::isfinite(newYMax) &&
        std::isfinite(newXMax - newXMin) && std::isfinite(newYMax - newYMin)) {
        worldXMin = newXMin;
        worldXMax = newXMax;
        worldYMin = newYMin;
        worldYMax = newYMax;
    }
    // Auto fit has to end here, or the next refit would replace the window the user chose. It ends
    // even when the new window was refused above.
    endAutoFitByUser();
    update();
}

void SlopeCanvas::zoomIn() {
    applyZoom(QPointF(width() / 2.0, height() / 2.0), 0.8);
}

// 1.25 is the inverse of zoomIn's 0.8, so one of each about the same centre brings the window
// back, apart from rounding.
void SlopeCanvas::zoomOut() {
    applyZoom(QPointF(width() / 2.0, height() / 2.0), 1.25);
}

void SlopeCanvas::onZoomExtent() {
    zoomToExtent();
}

void SlopeCanvas::onZoomIn() {
    zoomIn();
}

void SlopeCanvas::onZoomOut() {
    zoomOut();
}

void SlopeCanvas::onAutoZoomToggled(bool on) {
    setAutoFitEnabled(on);
}

void SlopeCanvas::zoomAtPoint(QPointF p, double factor) {
    applyZoom(p, factor);
}

SlopeCanvas::ViewState SlopeCanvas::captureViewState() const {
    return ViewState{worldXMin, worldXMax, worldYMin, worldYMax, autoFit};
}

// Sets the auto fit flag directly: no autoFitChanged is emitted and no refit runs, so the window
// stays as captured even when the flag is on.
void SlopeCanvas::restoreViewState(const ViewState &state) {
    worldXMin = state.worldXMin;
    worldXMax = state.worldXMax;
    worldYMin = state.worldYMin;
    worldYMax = state.worldYMax;
    autoFit = state.autoFit;
    update();
}

double SlopeCanvas::groundElevationAt(double x) const {
    return tarvelo::heightOnGroundPlain(ground(), x);
}

// The sum over the edges of cross products gives a signed area, so corners may run either way
// round: the sign cancels in the division. No corners give the origin.
QPointF SlopeCanvas::polygonCentroid(const PointList &points) {
    if (points.empty())
        return QPointF(0.0, 0.0);
    double area = 0.0, cx = 0.0, cy = 0.0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const WorldPoint &p = points[i];
        const WorldPoint &q = points[(i + 1) % n];
        const double cross = p.first * q.second - q.first * p.second;
        area += cross;
        cx += (p.first + q.first) * cross;
        cy += (p.second + q.second) * cross;
    }
    // Corners in one line or all at one place enclose no area to divide by, so their plain average
    // is taken.
    if (std::abs(area) < 1e-12) {
        double sx = 0.0, sy = 0.0;
        for (const auto &p : points) {
            sx += p.first;
            sy += p.second;
        }
        return QPointF(sx / n, sy / n);
    }
    // area holds twice the enclosed area, which turns the usual divisor of six areas into three.
    // For a square of side 2 with a corner at the origin, area is 8 and cx is 24, so the centre is
    // at 24 / 24 = 1.
    return QPointF(cx / (3.0 * area), cy / (3.0 * area));
}

QPointF SlopeCanvas::labelAnchorWorld(int region) const {
    if (region < 0 || region >= static_cast<int>(scene_.regionOutlines.size()))
        return QPointF(0.0, 0.0);
    return polygonCentroid(scene_.regionOutlines[static_cast<std::size_t>(region)]);
}

// The label starts at the last known mouse position, or at the region's centroid if there is none.
// An index outside the outlines changes nothing.
void SlopeCanvas::startLabelMove(int region) {
    if (region < 0 || region >= static_cast<int>(scene_.regionOutlines.size()))
        return;
    editing_.labelMoveRegion = region;
    editing_.labelMovePos = lastMouseWorld ? *lastMouseWorld : labelAnchorWorld(region);
    setFocus();
    setCursor(Qt::SizeAllCursor);
    update();
}

// ---- Axis ranges ----

QFont SlopeCanvas::axisNumberFont() const {
    // Only the family follows the widget's font. axisLabelEvery and axisBands both measure with
    // this font, so the spacing of the numbers and the room kept for them agree.
    QFont f(font().family());
    f.setPointSize(axes_.fontSize);
    f.setWeight(QFont::Bold);
    return f;
}

// Says that every n-th tick has room for a number. With ticks 20 pixels apart and text 16 high, y
// numbers need 24 pixels, giving 2; x numbers up to 30 wide need 46, giving 3.
int SlopeCanvas::axisLabelEvery(double step, bool yAxis, double low, double high) const {
    const double px = currentScale() * step;
    if (px <= 0.0 || step <= 1e-9)
        return 1;
    const QFontMetricsF metrics(axisNumberFont(), this);
    const double h = metrics.height();
    double needed = 1.5 * h;
    if (!yAxis) {
        // The width is taken from the numbers at the first and last multiples of the step within
        // the range, not from each number between.
        const double first = std::ceil(low / step) * step;
        const double last = std::floor(high / step) * step;
        needed = h + std::max(metrics.horizontalAdvance(axisNumberText(first, step)),
                              metrics.horizontalAdvance(axisNumberText(last, step)));
    }
    // The small deduction keeps numbers that fit exactly from being pushed to the next whole count
    // by rounding.
    const double every = std::ceil(needed / px - 1e-9);
    if (!(every >= 1.0))
        return 1;
    // Capped before the cast, because converting a double too large for an int is undefined.
    return static_cast<int>(std::min(every, 1000.0));
}

// The ends are settled first, since the automatic steps are derived from them. Those steps are
// then coarsened until each tick has room for its number; a manual step is kept as given.
void SlopeCanvas::resolveAxisRange(double &xMin, double &xMax, double &yMin, double &yMax, double &xStep,
                                   double &yStep) const {
    axisRangeEnds(xMin, xMax, yMin, yMax);
    xStep = axes_.xAuto ? niceAutomaticStep(xMax - xMin, false) : axes_.xStep;
    yStep = axes_.yAuto ? niceAutomaticStep(yMax - yMin, true) : axes_.yStep;
    auto thin = [this](double &step, bool yAxis, double lo, double hi, const std::optional<double> &origin) {
        // drawnAxes starts the axis at a set origin, so the numbers there must fit too.
        if (origin) {
            lo = std::min(lo, *origin);
            hi = std::max(hi, *origin);
        }
        // Three rungs make a factor of ten, so 40 rounds span some thirteen powers of ten, and the
        // limit ends the loop if the numbers still do not fit.
        for (int i = 0; i < 40 && axisLabelEvery(step, yAxis, lo, hi) > 1; ++i)
            step = nextNiceStep(step);
    };
    if (axes_.xAuto)
        thin(xStep, false, xMin, xMax, axes_.originX);
    if (axes_.yAuto)
        thin(yStep, true, yMin, yMax, axes_.originY);
}

void SlopeCanvas::currentAxisRange(double &xMin, double &xMax, double &yMin, double &yMax, double &xStep,
                                   double &yStep) const {
    resolveAxisRange(xMin, xMax, yMin, yMax, xStep, yStep);
}

SlopeCanvas::DrawnAxes SlopeCanvas::drawnAxes() const {
    if (paintReuse_.axes)
        return *paintReuse_.axes;
    double xMin, xMax, yMin, yMax, xStep, yStep;
    resolveAxisRange(xMin, xMax, yMin, yMax, xStep, yStep);
    const double ox = axes_.originX ? *axes_.originX : xMin;
    const double oy = axes_.originY ? *axes_.originY : yMin;
    // The upper ends are kept from falling below the origin. With an origin at 50 and a range
    // ending at 40, the axis ends at 50 with no length instead of running backwards.
    const DrawnAxes drawn{xStep, yStep, ox, oy, std::max(ox, xMax), std::max(oy, yMax)};
    if (paintReuse_.on)
        paintReuse_.axes = drawn;
    return drawn;
}

QPointF SlopeCanvas::drawnAxisOrigin() const {
    const DrawnAxes a = drawnAxes();
    return QPointF(a.ox, a.oy);
}

std::optional<std::pair<QPointF, QPointF>> SlopeCanvas::axisArrowTips() const {
    if (!axes_.visible || !viewGroupOn(Axes))
        return std::nullopt;
    const DrawnAxes a = drawnAxes();
    // The tips lie 14 pixels past the axis ends at any zoom, because the shift is added after
    // mapping. Upwards on the screen is negative, hence the sign for y. axisBands allows for the
    // same 14 pixels.
    const QPointF xTip = worldToScreen(a.xTop, a.oy) + QPointF(14.0, 0.0);
    const QPointF yTip = worldToScreen(a.ox, a.yTop) + QPointF(0.0, -14.0);
    return std::make_pair(xTip, yTip);
}

// The screen areas taken up by the axes with their numbers and arrows: the x axis band first, then
// the y axis band. Visibility is tested before the stored bands, so hidden axes give an empty
// list.
std::vector<QRectF> SlopeCanvas::axisBands() const {
    if (!axes_.visible || !viewGroupOn(Axes))
        return {};
    if (paintReuse_.axisBands)
        return *paintReuse_.axisBands;
    const auto [xStep, yStep, ox, oy, xTop, yTop] = drawnAxes();
    const QPointF origin = worldToScreen(ox, oy);
    const QPointF xEnd = worldToScreen(xTop, oy);
    const QPointF yEnd = worldToScreen(ox, yTop);
    const QFontMetricsF metrics(axisNumberFont(), this);
    const double fh = metrics.height();

    // Widest y number that is drawn, by the same numbering rule as the ticks.
    double u = 0.0;
    if (yStep > 0.0) {
        const int every = axisLabelEvery(yStep, true, oy, yTop);
        // Starts at the first multiple of the step at or above the origin.
        double v = std::ceil(oy / yStep) * yStep;
        // The slack keeps the top tick when adding the step repeatedly overshoots slightly, and
        // kMaxAxisTicks bounds the work for a very small step.
        for (int i = 0; v <= yTop + 1e-6 && i < kMaxAxisTicks; ++i, v += yStep) {
            if (!axisTickNumbered(v, yStep, every))
                continue;
            u = std::max(u, metrics.horizontalAdvance(axisNumberText(v, yStep)) + 6.0);
        }
    }
    std::vector<QRectF> bands;
    // Below the axis there is room for two lines of text with gaps: for text 16 high, 6 + 16 + 6 +
    // 16 + 4 = 48 pixels. The right end passes the arrow tip by 4.
    bands.push_back(QRectF(QPointF(origin.x() - 2.0 * fh, origin.y() - 3.0),
                           QPointF(xEnd.x() + 14.0 + 4.0, origin.y() + 6.0 + fh + 6.0 + fh + 4.0)));
    // The left side grows with the widest number: with u at 36 and text 16 high it lies 5 + 36 +
    // 24 + 4 = 69 pixels left of the axis.
    bands.push_back(QRectF(QPointF(origin.x() - 5.0 - u - 1.5 * fh - 4.0, yEnd.y() - 14.0 - 4.0),
                           QPointF(origin.x() + 3.0, origin.y() + 3.0)));
    if (paintReuse_.on)
        paintReuse_.axisBands = bands;
    return bands;
}
