// Drafting aids: object snap, snap to the line ends of a background drawing, ortho locking and
// rounding to the snap grid, with the spatial hash that keeps snapping to thousands of line ends
// fast, and the region-edge snap of new-region drawing.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <algorithm>
#include <cmath>

using canvaspaint::pixelDistance;

namespace {

// Counted in widget pixels, so the pull of a snap is the same at every zoom. All three searches
// start their best distance here and compare with <=, so a target exactly 9 pixels away still
// catches.
constexpr double kSnapRadius = 9.0;
constexpr double kCellSize = 16.0;   // image pixels per hash cell
constexpr double kMaxCells = 4096.0; // an extremely zoomed-out view skips the search instead

// Puts cx in the upper 32 bits and cy in the lower. The step through uint32 stops a negative cy
// from extending its sign into cx's half: (1, -1) gives 0x00000001FFFFFFFF. Cells 2^32 apart share
// a key, which costs only extra distance tests, as the search measures each candidate.
std::uint64_t cellKey(std::int64_t cx, std::int64_t cy) {
    return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(cy));
}

} // namespace

QPointF SlopeCanvas::roundToSnapGrid(QPointF world) const {
    // Written as a negation so that a NaN spacing also leaves the point unrounded.
    if (!aids_.gridSnap || !(aids_.snapSpacing > 1e-9))
        return world;
    // std::round takes halves away from zero: -2.5 goes to -3.
    return QPointF(std::round(world.x() / aids_.snapSpacing) * aids_.snapSpacing,
                   std::round(world.y() / aids_.snapSpacing) * aids_.snapSpacing);
}

// Turns a widget position into the world point to use. The order is a priority: an object within
// reach wins even over a nearer background end, and either one is returned exactly, without ortho
// or rounding.
QPointF SlopeCanvas::applyDraftingAids(QPointF pos) const {
    if (const auto target = nearestSnapTarget(pos))
        return *target;
    if (const auto end = nearestBackgroundEnd(pos))
        return background_.transform.map(*end);
    QPointF w = screenToWorld(pos);
    // Locks to the axis with the larger move from the last preview point, a tie going to
    // horizontal: from (10, 2) to (12, 3), 1 <= 2 holds and y becomes 2.
    if (aids_.ortho && !editing_.drawingPreview.empty()) {
        const WorldPoint &last = editing_.drawingPreview.back();
        if (std::abs(w.y() - last.second) <= std::abs(w.x() - last.first))
            w.setY(last.second);
        else
            w.setX(last.first);
    }
    return roundToSnapGrid(w);
}

std::optional<QPointF> SlopeCanvas::nearestSnapTarget(QPointF pos) const {
    if (!aids_.objectSnap)
        return std::nullopt;
    double best = kSnapRadius;
    std::optional<QPointF> hit;
    // The radius shrinks to each hit, and <= lets a later point at equal distance replace an
    // earlier one, so the order of the loops below settles ties.
    auto consider = [&](double x, double y) {
        const double d = pixelDistance(pos, worldToScreen(x, y));
        if (d <= best) {
            best = d;
            hit = QPointF(x, y);
        }
    };
    if (!view_.regionsMode)
        for (const auto &p : ground())
            consider(p.first, p.second);
    for (const auto &outline : scene_.regionOutlines)
        for (const auto &p : outline)
            consider(p.first, p.second);
    for (const auto &p : scene_.standalonePoints)
        consider(p.first, p.second);
    if (scene_.waterTable)
        for (const auto &p : *scene_.waterTable)
            consider(p.first, p.second);
    for (const auto &p : analysis_.gridPolygon)
        consider(p.first, p.second);
    for (const auto &p : scene_.tensionCrackLine)
        consider(p.first, p.second);
    for (const auto &r : scene_.reinforcements) {
        consider(r.x1, r.y1);
        consider(r.x2, r.y2);
    }
    return hit;
}

// The result is in image coordinates; the caller maps it through the background's transform to
// reach the world.
std::optional<QPointF> SlopeCanvas::nearestBackgroundEnd(QPointF pos) const {
    if (!background_.snapEnabled || background_.snapPoints.empty() || !background_.visible ||
        background_.image.isNull() || background_.printed)
        return std::nullopt;
    bool invertible = false;
    const QTransform toImage = background_.transform.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const QPointF image = toImage.map(screenToWorld(pos));
    auto toWidget = [this](QPointF imagePoint) {
        const QPointF w = background_.transform.map(imagePoint);
        return worldToScreen(w.x(), w.y());
    };
    // Widget length of one image pixel, needed to express the snap radius in image pixels. At 0.5,
    // r is 18, and an image x of 100 searches cells 5 to 7 (82 / 16 to 118 / 16, floored).
    const double pixelsPerUnit = pixelDistance(toWidget(image), toWidget(image + QPointF(1.0, 0.0)));
    if (!(pixelsPerUnit > 1e-9))
        return std::nullopt;
    const double r = kSnapRadius / pixelsPerUnit;
    const double cx0 = std::floor((image.x() - r) / kCellSize);
    const double cx1 = std::floor((image.x() + r) / kCellSize);
    const double cy0 = std::floor((image.y() - r) / kCellSize);
    const double cy1 = std::floor((image.y() + r) / kCellSize);
    // Tested while the bounds are still doubles, because converting an infinity or NaN to an
    // integer is undefined.
    if (!std::isfinite(cx0) || !std::isfinite(cx1) || !std::isfinite(cy0) || !std::isfinite(cy1) ||
        (cx1 - cx0 + 1.0) * (cy1 - cy0 + 1.0) > kMaxCells)
        return std::nullopt;
    double best = kSnapRadius;
    std::optional<QPointF> hit;
    for (auto cx = static_cast<std::int64_t>(cx0); cx <= static_cast<std::int64_t>(cx1); ++cx)
        for (auto cy = static_cast<std::int64_t>(cy0); cy <= static_cast<std::int64_t>(cy1); ++cy) {
            const auto cell = backgroundSnapHash.find(cellKey(cx, cy));
            if (cell == backgroundSnapHash.end())
                continue;
            // The cells only narrow the candidates; the widget distance decides.
            for (int index : cell->second) {
                const QPointF &p = background_.snapPoints[static_cast<std::size_t>(index)];
                const double d = pixelDistance(pos, toWidget(p));
                if (d <= best) {
                    best = d;
                    hit = p;
                }
            }
        }
    return hit;
}

// The hash stores indices into snapPoints, so both must be replaced together. It is filled even
// when snapping is disabled, since the search checks the flag itself.
void SlopeCanvas::setBackgroundSnapPoints(const std::vector<QPointF> &points, bool enabled) {
    background_.snapPoints = points;
    background_.snapEnabled = enabled;
    backgroundSnapHash.clear();
    for (std::size_t i = 0; i < background_.snapPoints.size(); ++i) {
        const QPointF &p = background_.snapPoints[i];
        // Floor, not truncation, keeps cells equally wide across zero: -5 falls in cell -1 and 5
        // in cell 0. The search must divide the same way.
        const double cx = std::floor(p.x() / kCellSize);
        const double cy = std::floor(p.y() / kCellSize);
        if (!std::isfinite(cx) || !std::isfinite(cy))
            continue; // a point at infinity can never be within reach
        backgroundSnapHash[cellKey(static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy))].push_back(
            static_cast<int>(i));
    }
    backgroundHoverEnd.reset();
    update();
}

// Takes world coordinates, unlike the searches above, and can return a point anywhere along an
// edge. The projection is done in world units, the reach judged in pixels.
std::optional<QPointF> SlopeCanvas::nearestRegionEdgePoint(double x, double y) const {
    if (!aids_.objectSnap)
        return std::nullopt;
    const QPointF target = worldToScreen(x, y);
    double best = kSnapRadius;
    std::optional<QPointF> hit;
    for (const auto &outline : scene_.regionOutlines) {
        const std::size_t n = outline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const WorldPoint &a = outline[i];
            // The modulo adds the closing edge from the last corner to the first.
            const WorldPoint &b = outline[(i + 1) % n];
            const double ex = b.first - a.first;
            const double ey = b.second - a.second;
            const double len2 = ex * ex + ey * ey;
            // Coinciding corners give no direction, and the division below would be 0 / 0.
            if (len2 <= 0.0)
                continue;
            // Position along the edge, clamped so that the point stays between the corners: for
            // (0, 0) to (10, 0), the position (12, 1) gives 1.2, clamped to 1, hence (10, 0).
            const double t = std::clamp(((x - a.first) * ex + (y - a.second) * ey) / len2, 0.0, 1.0);
            const QPointF nearest(a.first + t * ex, a.second + t * ey);
            const double d = pixelDistance(target, worldToScreen(nearest.x(), nearest.y()));
            if (d <= best) {
                best = d;
                hit = nearest;
            }
        }
    }
    return hit;
}

// No value means no dots. With a spacing of 0.5, a currentScale() of 10 gives 5, below the limit
// of 8, while 20 gives 10 and passes. Rounding in roundToSnapGrid depends on neither this limit
// nor the grid's visibility.
std::optional<double> SlopeCanvas::gridDotSpacing() const {
    if (!aids_.gridVisible || background_.printed || !(aids_.snapSpacing > 1e-9) ||
        aids_.snapSpacing * currentScale() < 8.0)
        return std::nullopt;
    return aids_.snapSpacing;
}
