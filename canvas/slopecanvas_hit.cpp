// Hit testing: what lies under a widget position. Every test maps the candidates to pixels and
// measures there, so handles feel the same at any zoom.
//
// Tolerances: a point handle is hit within 9 px, an object body within 6 px, both inclusive.
// A candidate replaces the best so far at less or equal distance, so among candidates at the
// same distance the one scanned last wins.
#include "canvas/PolylineHeight.h"
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"
#include "widgets/PlainToolTip.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using canvaspaint::pixelDistance;
using tarvelo::blockHandle;
using tarvelo::blockHandleGrid;
using tarvelo::kindValue;
using tarvelo::ObjectKind;
using tarvelo::objectKind;
using tarvelo::packBlockHandle;
using tarvelo::packItemEnd;

namespace {

constexpr double kHandleRadius = 9.0;
constexpr double kBodyRadius = 6.0;

// Nearest of a list of widget points within the handle radius, ties to the later one.
template <typename Positions> std::optional<int> nearestHandle(QPointF pos, const Positions &positions) {
    // Starting at the radius lets one comparison both reject and rank. For distances 12, 5 and 5
    // the first fails against 9, the second sets best to 5, the third passes at 5 <= 5, and index
    // 2 is returned.
    double best = kHandleRadius;
    std::optional<int> hit;
    int i = 0;
    for (const QPointF &p : positions) {
        const double d = pixelDistance(pos, p);
        if (d <= best) {
            best = d;
            hit = i;
        }
        ++i;
    }
    return hit;
}

QRectF grownRect(const QRectF &r, double dx, double dy) {
    return r.adjusted(-dx, -dy, dx, dy);
}

// Edges belong to the rectangle, and one of zero width can still be hit. The rectangle has to be
// normalised first: with left greater than right no point passes.
bool insideInclusive(const QRectF &r, QPointF p) {
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

} // namespace

// Projects p on the line through a and b and clamps the parameter to the segment. For a = (0, 0),
// b = (10, 0), p = (13, 4) the raw t is 130 / 100 = 1.3, clamped to 1, so the distance is taken
// from b.
double SlopeCanvas::distToSegmentPx(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    if (len2 < 1e-12)
        return pixelDistance(p, a);
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
    return pixelDistance(p, a + t * ab);
}

double SlopeCanvas::interpPolyline(const PointList &points, double x) {
    return tarvelo::heightOnLinePlain(points, x);
}

// World position of a block-grid handle whose index packs a grid number and a slot. Slot 1 is the
// origin; the others are offsets from it. A bad index gives (0, 0), which a real handle may have
// too, so a caller that must tell them apart checks the index first, as pointWorldPos does.
QPointF SlopeCanvas::blockCornerPos(int i) const {
    if (i < 0 || blockHandleGrid(i) >= static_cast<int>(analysis_.blockGrids.size()))
        return QPointF(0.0, 0.0);
    const BlockGridOverlay &g = analysis_.blockGrids[static_cast<std::size_t>(blockHandleGrid(i))];
    switch (blockHandle(i)) {
    case 0:
        return QPointF(g.originX + g.vx, g.originY + g.vy);
    case 1:
        return QPointF(g.originX, g.originY);
    default:
        return QPointF(g.originX + g.ux, g.originY + g.uy);
    }
}

// The ground under live load i: a point at ground height at each end, with the ground vertices
// between. A load from 8 to 2 over vertices at x = 0, 2, 5 and 10 gives x = 2, 5, 8. A bad index,
// no ground or a load of zero width gives an empty band.
std::vector<QPointF> SlopeCanvas::liveLoadBandGround(int i) const {
    if (i < 0 || i >= static_cast<int>(scene_.liveLoads.size()) || ground().empty())
        return {};
    const auto &[x1, x2, q] = scene_.liveLoads[static_cast<std::size_t>(i)];
    Q_UNUSED(q);
    if (x1 == x2)
        return {};
    const double lo = std::min(x1, x2);
    const double hi = std::max(x1, x2);
    std::vector<QPointF> band{QPointF(lo, groundElevationAt(lo))};
    // Strict bounds keep a vertex lying exactly at an end from appearing twice. Vertices keep
    // their list order, so the band runs left to right when the ground does.
    for (const auto &p : ground())
        if (p.first > lo && p.first < hi)
            band.emplace_back(p.first, p.second);
    band.emplace_back(hi, groundElevationAt(hi));
    return band;
}

// ---- Single-kind point tests ----

namespace {

// Keeps the order and length of the list, so an index found among the pixels is valid for the
// source list too.
template <typename List, typename Fn> std::vector<QPointF> screenPoints(const List &list, Fn toScreen) {
    std::vector<QPointF> out;
    out.reserve(list.size());
    for (const auto &item : list)
        out.push_back(toScreen(item));
    return out;
}

// Nearest of a list of world points, as handles.
std::optional<int> nearestPointHandle(const SlopeCanvas &canvas, QPointF pos, const SlopeCanvas::PointList &points) {
    return nearestHandle(pos, screenPoints(points, [&canvas](const SlopeCanvas::WorldPoint &p) {
                             return canvas.worldToScreen(p.first, p.second);
                         }));
}

} // namespace

std::optional<int> SlopeCanvas::hitTestGridCorner(QPointF pos) const {
    if (!analysis_.gridBounds)
        return std::nullopt;
    return nearestPointHandle(*this, pos, gridCornerPoints());
}

std::optional<int> SlopeCanvas::hitTestStandalonePoint(QPointF pos) const {
    return nearestPointHandle(*this, pos, scene_.standalonePoints);
}

std::optional<int> SlopeCanvas::hitTestWaterTablePoint(QPointF pos) const {
    if (!scene_.waterTable)
        return std::nullopt;
    return nearestPointHandle(*this, pos, *scene_.waterTable);
}

std::optional<int> SlopeCanvas::hitTestGridPolygonPoint(QPointF pos) const {
    return nearestPointHandle(*this, pos, analysis_.gridPolygon);
}

std::optional<int> SlopeCanvas::hitTestTextAnnotation(QPointF pos) const {
    return nearestHandle(pos, screenPoints(scene_.textAnnotations, [this](const LabelledPoint &t) {
                             return worldToScreen(std::get<0>(t), std::get<1>(t));
                         }));
}

std::optional<int> SlopeCanvas::hitTestArrowStart(QPointF pos) const {
    return nearestHandle(pos, screenPoints(scene_.arrowAnnotations,
                                           [this](const ArrowSegment &a) { return worldToScreen(a[0], a[1]); }));
}

std::optional<int> SlopeCanvas::hitTestArrowEnd(QPointF pos) const {
    return nearestHandle(pos, screenPoints(scene_.arrowAnnotations,
                                           [this](const ArrowSegment &a) { return worldToScreen(a[2], a[3]); }));
}

std::optional<int> SlopeCanvas::hitTestTensionCrackLinePoint(QPointF pos) const {
    return nearestPointHandle(*this, pos, scene_.tensionCrackLine);
}

std::optional<int> SlopeCanvas::hitTestSlipPolylinePoint(QPointF pos) const {
    return nearestPointHandle(*this, pos, analysis_.slipPolyline);
}

// Has its own scan because the result is a packed grid and slot, not a position in one list. While
// the view group is off the handles cannot be hit.
std::optional<int> SlopeCanvas::hitTestBlockCorner(QPointF pos) const {
    if (!viewGroupOn(GridAndRadius))
        return std::nullopt;
    double best = kHandleRadius;
    std::optional<int> hit;
    // Slot order settles ties within a grid: with a zero u offset slot 2 lies on the origin, slot
    // 1, and wins as the later one.
    for (int g = 0; g < static_cast<int>(analysis_.blockGrids.size()); ++g)
        for (int slot = 0; slot < 3; ++slot) {
            const QPointF w = blockCornerPos(packBlockHandle(g, slot));
            const double d = pixelDistance(pos, worldToScreen(w.x(), w.y()));
            if (d <= best) {
                best = d;
                hit = packBlockHandle(g, slot);
            }
        }
    return hit;
}

// ---- Two-ended tests ----

std::optional<std::pair<int, int>> SlopeCanvas::hitTestReinforcementEnd(QPointF pos) const {
    double best = kHandleRadius;
    std::optional<std::pair<int, int>> hit;
    for (int i = 0; i < static_cast<int>(scene_.reinforcements.size()); ++i) {
        const ReinforcementItem &r = scene_.reinforcements[static_cast<std::size_t>(i)];
        const QPointF ends[2] = {worldToScreen(r.x1, r.y1), worldToScreen(r.x2, r.y2)};
        for (int e = 0; e < 2; ++e) {
            const double d = pixelDistance(pos, ends[e]);
            if (d <= best) {
                best = d;
                hit = std::make_pair(i, e);
            }
        }
    }
    return hit;
}

// Gives (load, end) with the ends as stored, so end 0 may be the right-hand one. Handles take
// their height from the ground, hence no hit without one.
std::optional<std::pair<int, int>> SlopeCanvas::hitTestLiveLoadEnd(QPointF pos) const {
    if (!viewGroupOn(Loads) || ground().empty())
        return std::nullopt;
    double best = kHandleRadius;
    std::optional<std::pair<int, int>> hit;
    for (int i = 0; i < static_cast<int>(scene_.liveLoads.size()); ++i) {
        const double xs[2] = {std::get<0>(scene_.liveLoads[static_cast<std::size_t>(i)]),
                              std::get<1>(scene_.liveLoads[static_cast<std::size_t>(i)])};
        for (int e = 0; e < 2; ++e) {
            // The handle stands on the load band, 18 px above the ground.
            const QPointF handle = worldToScreen(xs[e], groundElevationAt(xs[e])) - QPointF(0.0, 18.0);
            const double d = pixelDistance(pos, handle);
            if (d <= best) {
                best = d;
                hit = std::make_pair(i, e);
            }
        }
    }
    return hit;
}

// ---- Single-handle tests ----

bool SlopeCanvas::hitTestCircleCentre(QPointF pos) const {
    return analysis_.circle &&
           pixelDistance(pos, worldToScreen(analysis_.circle->xc, analysis_.circle->yc)) <= kHandleRadius;
}

bool SlopeCanvas::hitTestSlipAxis(QPointF pos) const {
    return analysis_.slipAxis && !analysis_.slipPolyline.empty() &&
           pixelDistance(pos, worldToScreen(analysis_.slipAxis->first, analysis_.slipAxis->second)) <= kHandleRadius;
}

// Measured at drawnAxisOrigin, so this test does not need originX and originY to be set, while
// pointWorldPos gives no position for the key until both are.
bool SlopeCanvas::hitTestAxisOrigin(QPointF pos) const {
    if (!axes_.visible || !viewGroupOn(Axes))
        return false;
    const QPointF o = drawnAxisOrigin();
    return pixelDistance(pos, worldToScreen(o.x(), o.y())) <= kHandleRadius;
}

std::optional<int> SlopeCanvas::hitTestDepthHandle(QPointF pos) const {
    if (!analysis_.depthRange || ground().empty())
        return std::nullopt;
    // Has to stay the same x that pointWorldPos reports for these keys. Ground from 0 to 30 puts
    // both handles at 15.
    const double x = (ground().front().first + ground().back().first) / 2.0;
    const double d0 = pixelDistance(pos, worldToScreen(x, analysis_.depthRange->first));
    const double d1 = pixelDistance(pos, worldToScreen(x, analysis_.depthRange->second));
    // Handle 1 wins when it is in reach and no farther than handle 0. With d0 = d1 = 7 it returns
    // 1; with d0 = 4 and d1 = 7 the test 7 <= 4 fails and handle 0 is taken.
    if (d1 <= std::min(d0, kHandleRadius))
        return 1;
    if (d0 <= kHandleRadius)
        return 0;
    return std::nullopt;
}

// ---- Composite tests ----

std::optional<SlopeCanvas::ObjectKey> SlopeCanvas::hitTestBoundaryPoint(QPointF pos) const {
    // One best is shared by the ground and the region outlines, so they compete by distance. Where
    // corners coincide, a region beats the ground and a higher region number a lower one.
    double best = kHandleRadius;
    std::optional<ObjectKey> hit;
    auto consider = [&](const WorldPoint &p, ObjectKey key) {
        const double d = pixelDistance(pos, worldToScreen(p.first, p.second));
        if (d <= best) {
            best = d;
            hit = key;
        }
    };
    if (!view_.regionsMode)
        for (std::size_t i = 0; i < ground().size(); ++i)
            consider(ground()[i], keyOf(ObjectKind::Ground, static_cast<int>(i)));
    // A region corner's key has the region number itself as kind. That is why a kind of 0 or more
    // means a region in the key functions.
    for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r)
        for (std::size_t i = 0; i < scene_.regionOutlines[r].size(); ++i)
            consider(scene_.regionOutlines[r][i], {static_cast<int>(r), static_cast<int>(i)});
    return hit;
}

std::optional<SlopeCanvas::ObjectKey> SlopeCanvas::hitTestAnySelectable(QPointF pos) const {
    return hitTestHandleChain(pos, false);
}

// The drag chain of a press: the same tests as hitTestAnySelectable, but block-grid handles are
// tried before slip-polyline points and the moment axis.
std::optional<SlopeCanvas::ObjectKey> SlopeCanvas::hitTestDragChain(QPointF pos) const {
    return hitTestHandleChain(pos, true);
}

// Every handle test in priority order; the first hit wins. The two chains differ only in where
// block-grid corners stand against slip-polyline points.
std::optional<SlopeCanvas::ObjectKey> SlopeCanvas::hitTestHandleChain(QPointF pos, bool blockCornersFirst) const {
    // Distance counts within one kind, not between kinds: a grid corner 8 px away wins over a
    // water table point 1 px away. A new test has to be placed by what it may cover up.
    if (auto i = hitTestGridCorner(pos))
        return keyOf(ObjectKind::GridCorner, *i);
    if (auto i = hitTestDepthHandle(pos))
        return keyOf(ObjectKind::DepthHandle, *i);
    if (auto i = hitTestStandalonePoint(pos))
        return keyOf(ObjectKind::LoosePoint, *i);
    if (auto i = hitTestWaterTablePoint(pos))
        return keyOf(ObjectKind::WaterTablePoint, *i);
    if (auto i = hitTestGridPolygonPoint(pos))
        return keyOf(ObjectKind::SearchPolygonPoint, *i);
    if (auto i = hitTestTextAnnotation(pos))
        return keyOf(ObjectKind::Text, *i);
    if (auto i = hitTestArrowStart(pos))
        return keyOf(ObjectKind::ArrowStart, *i);
    if (auto i = hitTestArrowEnd(pos))
        return keyOf(ObjectKind::ArrowEnd, *i);
    if (hitTestAxisOrigin(pos))
        return keyOf(ObjectKind::AxisOrigin, 0);
    if (auto e = hitTestReinforcementEnd(pos))
        return keyOf(ObjectKind::ReinforcementEnd, packItemEnd(e->first, e->second));
    if (auto e = hitTestLiveLoadEnd(pos))
        return keyOf(ObjectKind::LiveLoadEnd, packItemEnd(e->first, e->second));
    if (auto i = hitTestTensionCrackLinePoint(pos))
        return keyOf(ObjectKind::CrackLinePoint, *i);
    if (blockCornersFirst)
        if (auto i = hitTestBlockCorner(pos))
            return keyOf(ObjectKind::BlockGridHandle, *i);
    if (auto i = hitTestSlipPolylinePoint(pos))
        return keyOf(ObjectKind::SlipPolylinePoint, *i);
    if (!blockCornersFirst)
        if (auto i = hitTestBlockCorner(pos))
            return keyOf(ObjectKind::BlockGridHandle, *i);
    if (hitTestSlipAxis(pos))
        return keyOf(ObjectKind::MomentAxis, 0);
    // The limit marks are tested as rectangles reaching well above and below the ground, much
    // larger than a point handle, so they come after the handles they might lie over.
    if (auto side = hitTestSlipLimit(pos))
        return keyOf(ObjectKind::SlipLimit, *side);
    return hitTestBoundaryPoint(pos);
}

// Tests the lines of objects in a fixed order and returns the first within reach, not the nearest;
// within a list of lines the lowest index wins. The key names one point standing for the object,
// which objectPointsFor can expand.
std::optional<SlopeCanvas::ObjectKey> SlopeCanvas::hitTestObjectBody(QPointF pos) const {
    auto near = [&](double x1, double y1, double x2, double y2) {
        return distToSegmentPx(pos, worldToScreen(x1, y1), worldToScreen(x2, y2)) <= kBodyRadius;
    };
    auto polylineHit = [&](const PointList &points) -> std::optional<int> {
        // Written as i + 1 < size because size() - 1 would wrap around for an empty list. The
        // index returned is that of the segment's first point.
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            if (near(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second))
                return static_cast<int>(i);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < scene_.reinforcements.size(); ++i) {
        const ReinforcementItem &r = scene_.reinforcements[i];
        if (near(r.x1, r.y1, r.x2, r.y2))
            return keyOf(ObjectKind::ReinforcementEnd, packItemEnd(static_cast<int>(i), 0));
    }
    if (auto i = polylineHit(scene_.tensionCrackLine))
        return keyOf(ObjectKind::CrackLinePoint, *i);
    if (auto i = polylineHit(analysis_.slipPolyline))
        return keyOf(ObjectKind::SlipPolylinePoint, *i);
    if (scene_.waterTable)
        if (auto i = polylineHit(*scene_.waterTable))
            return keyOf(ObjectKind::WaterTablePoint, *i);
    for (std::size_t i = 0; i < scene_.arrowAnnotations.size(); ++i) {
        const ArrowSegment &a = scene_.arrowAnnotations[i];
        if (near(a[0], a[1], a[2], a[3]))
            return keyOf(ObjectKind::ArrowStart, static_cast<int>(i));
    }
    if (analysis_.gridBounds) {
        const PointList c = gridCornerPoints();
        // The modulo closes the rectangle with the edge from corner 3 to corner 0. Whichever edge
        // is hit, the key is corner 0.
        for (std::size_t i = 0; i < 4; ++i) {
            const WorldPoint &a = c[i];
            const WorldPoint &b = c[(i + 1) % 4];
            if (near(a.first, a.second, b.first, b.second))
                return keyOf(ObjectKind::GridCorner, 0);
        }
    }
    for (std::size_t i = 0; i < analysis_.gridPolygon.size(); ++i) {
        const WorldPoint &a = analysis_.gridPolygon[i];
        const WorldPoint &b = analysis_.gridPolygon[(i + 1) % analysis_.gridPolygon.size()];
        if (near(a.first, a.second, b.first, b.second))
            return keyOf(ObjectKind::SearchPolygonPoint, static_cast<int>(i));
    }
    // Comes last, because a region's interior would otherwise swallow the lines that run across
    // it. Index 0 is a corner standing for the region.
    if (view_.regionsMode)
        if (auto r = regionAt(pos))
            return ObjectKey(*r, 0);
    return std::nullopt;
}

// A filter on hitTestObjectBody, so an object tested earlier there, such as a reinforcement
// crossing the edge, hides the grid edge from this test.
std::optional<SlopeCanvas::ObjectKey> SlopeCanvas::hitTestGridEdge(QPointF pos) const {
    if (!viewGroupOn(GridAndRadius))
        return std::nullopt;
    const auto body = hitTestObjectBody(pos);
    if (body && (objectKind(body->first) == ObjectKind::GridCorner ||
                 objectKind(body->first) == ObjectKind::SearchPolygonPoint))
        return body;
    return std::nullopt;
}

std::optional<int> SlopeCanvas::hitTestLiveLoadBody(QPointF pos) const {
    if (!viewGroupOn(Loads) || ground().empty())
        return std::nullopt;
    const double x = screenToWorld(pos).x();
    const double groundY = worldToScreen(x, groundElevationAt(x)).y();
    for (int i = static_cast<int>(scene_.liveLoads.size()) - 1; i >= 0; --i) {
        const auto &[x1, x2, q] = scene_.liveLoads[static_cast<std::size_t>(i)];
        Q_UNUSED(q);
        if (x < std::min(x1, x2) || x > std::max(x1, x2))
            continue;
        // Widget y grows downwards: with the ground at y = 300 the band reaches from 280 to 302,
        // both included.
        if (pos.y() >= groundY - 20.0 && pos.y() <= groundY + 2.0)
            return i;
    }
    return std::nullopt;
}

// Nearest segment within the handle radius, with the point on it in world coordinates, the index
// of its first point and the kind of line.
std::optional<SlopeCanvas::SegmentHit> SlopeCanvas::hitTestLineSegment(QPointF pos) const {
    double best = kHandleRadius;
    std::optional<SegmentHit> hit;
    auto consider = [&](const WorldPoint &first, const WorldPoint &second, int kind, int index) {
        const QPointF a = worldToScreen(first.first, first.second);
        const QPointF b = worldToScreen(second.first, second.second);
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        // The parameter is kept so that the same fraction can be applied to the world ends below:
        // t = 0.25 between (0, 10) and (8, 14) gives (2, 11). This rests on the mapping being
        // linear along a segment. Ends that coincide give the first one.
        const double t = len2 <= 1e-9 ? 0.0 : std::clamp(QPointF::dotProduct(pos - a, ab) / len2, 0.0, 1.0);
        const double d = pixelDistance(pos, a + t * ab);
        if (d <= best) {
            best = d;
            hit = SegmentHit{QPointF(first.first + t * (second.first - first.first),
                                     first.second + t * (second.second - first.second)),
                             index, kind};
        }
    };
    auto openPolyline = [&](const PointList &points, ObjectKind kind) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            consider(points[i], points[i + 1], kindValue(kind), static_cast<int>(i));
    };
    // A region's outline: kind is its region number.
    auto closedPolygon = [&](const PointList &points, int kind) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            consider(points[i], points[i + 1], kind, static_cast<int>(i));
        // The closing segment takes the last point's index, 3 for a polygon of 4 points. With 2
        // points it would be the same segment reversed and would win the tie under index 1.
        if (points.size() >= 3)
            consider(points.back(), points.front(), kind, static_cast<int>(points.size()) - 1);
    };
    // The order of these calls decides ties: where lines coincide, a region edge wins over the
    // ground, the water table over both, then the slip polyline, then the search polygon.
    if (!view_.regionsMode)
        openPolyline(ground(), ObjectKind::Ground);
    for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r)
        if (scene_.regionOutlines[r].size() >= 2)
            closedPolygon(scene_.regionOutlines[r], static_cast<int>(r));
    if (scene_.waterTable)
        openPolyline(*scene_.waterTable, ObjectKind::WaterTablePoint);
    openPolyline(analysis_.slipPolyline, ObjectKind::SlipPolylinePoint);
    closedPolygon(analysis_.gridPolygon, kindValue(ObjectKind::SearchPolygonPoint));
    return hit;
}

// Measures against 60 chords of the lower arc between entry and exit, in pixels. Points are evenly
// spaced in x, so the chords get longer where the arc is steep.
bool SlopeCanvas::hitTestCircleArc(QPointF pos) const {
    if (results_.exploreMode == ExploreMode::Off || !analysis_.circle)
        return false;
    const double xc = analysis_.circle->xc, yc = analysis_.circle->yc, r = analysis_.circle->r;
    const auto ends = computeEntryExitXFor(xc, yc, r, scene_.analysisFromRight);
    if (!ends)
        return false;
    auto arcPoint = [&](int i) {
        const double x = ends->first + i * (ends->second - ends->first) / 60.0;
        // Rounding can push x just outside the circle at the ends; the height of the centre then
        // replaces the root of a negative number. With r = 5 and x - xc = 3 the radicand is 16 and
        // y is yc - 4.
        const double radicand = r * r - (x - xc) * (x - xc);
        const double y = radicand < 0.0 ? yc : yc - std::sqrt(radicand);
        return worldToScreen(x, y);
    };
    QPointF previous = arcPoint(0);
    for (int i = 1; i <= 60; ++i) {
        const QPointF next = arcPoint(i);
        if (distToSegmentPx(pos, previous, next) <= kHandleRadius)
            return true;
        previous = next;
    }
    return false;
}

// A search polygon takes precedence: while one exists the rectangular bounds are not looked at,
// even for a point outside the polygon.
bool SlopeCanvas::pointInGridSearchArea(QPointF pos) const {
    if (!analysis_.gridPolygon.empty()) {
        QPolygonF polygon;
        for (const auto &p : analysis_.gridPolygon)
            polygon << worldToScreen(p.first, p.second);
        return polygon.containsPoint(pos, Qt::OddEvenFill);
    }
    if (analysis_.gridBounds) {
        // yMax goes first because world heights grow upwards and widget y downwards. Normalising
        // is still needed, as a dragged corner may leave xMin above xMax.
        const QRectF r = QRectF(worldToScreen(analysis_.gridBounds->xMin, analysis_.gridBounds->yMax),
                                worldToScreen(analysis_.gridBounds->xMax, analysis_.gridBounds->yMin))
                             .normalized();
        return insideInclusive(r, pos);
    }
    return false;
}

// Scans backwards, so where outlines overlap the highest region number is returned. An outline of
// fewer than 3 points encloses nothing and is skipped.
std::optional<int> SlopeCanvas::regionAt(QPointF pos) const {
    for (int r = static_cast<int>(scene_.regionOutlines.size()) - 1; r >= 0; --r) {
        const PointList &outline = scene_.regionOutlines[static_cast<std::size_t>(r)];
        if (outline.size() < 3)
            continue;
        QPolygonF polygon;
        for (const auto &p : outline)
            polygon << worldToScreen(p.first, p.second);
        if (polygon.containsPoint(pos, Qt::OddEvenFill))
            return r;
    }
    return std::nullopt;
}

// ---- Slip limits ----

std::optional<SlopeCanvas::SlipLimitMarkShape> SlopeCanvas::slipLimitMark(int side) const {
    // Any side other than 0 selects the right limit here; the check in the next statement stops
    // values beyond 0 and 1.
    const std::optional<double> &limit = side == 0 ? analysis_.slipLimitLeft : analysis_.slipLimitRight;
    if ((side != 0 && side != 1) || !limit || ground().empty())
        return std::nullopt;
    const QPointF g = worldToScreen(*limit, groundElevationAt(*limit));
    // d is the depth of the triangle and its height above the ground, e the half length of the
    // line, f half the triangle's base.
    double d = 10.0, e = 35.0, f = 6.0;
    if (view_.paperSizing) {
        // On paper the slanted sides are 2 mm long and the line reaches 4 mm past the ground.
        const double perMm = logicalDpiY() / 25.4;
        // A slanted side spans 10 by 6, so it is the root of 136 long, about 11.66, and unit
        // scales that to 2 mm. At 96 dpi perMm is about 3.78, which gives d = 6.5, f = 3.9 and e =
        // 15.1 px.
        const double unit = 2.0 * perMm / std::sqrt(136.0);
        d = 10.0 * unit;
        e = 4.0 * perMm;
        f = 6.0 * unit;
    }
    // The tip lies on the line and the base to one side of it, so the left mark points right and
    // the right mark points left.
    const double s = side == 0 ? 1.0 : -1.0;
    SlipLimitMarkShape mark;
    mark.line = QLineF(g.x(), g.y() - e, g.x(), g.y() + e);
    mark.triangle << QPointF(g.x() - s * d, g.y() - d - f) << QPointF(g.x(), g.y() - d)
                  << QPointF(g.x() - s * d, g.y() - d + f);
    return mark;
}

// The left limit is tried first, so it wins where the two marks overlap. The hit area is built
// from slipLimitMark and changes with the mark's size.
std::optional<int> SlopeCanvas::hitTestSlipLimit(QPointF pos) const {
    for (int side = 0; side < 2; ++side) {
        const auto mark = slipLimitMark(side);
        if (!mark)
            continue;
        // The line is vertical and its box has no width; grown by 5 and 3 it becomes 10 px wide
        // and, with the 35 px half length, 76 px high.
        const QRectF lineBox = QRectF(mark->line.p1(), mark->line.p2()).normalized();
        if (insideInclusive(grownRect(lineBox, 5.0, 3.0), pos) ||
            insideInclusive(grownRect(mark->triangle.boundingRect(), 3.0, 3.0), pos))
            return side;
    }
    return std::nullopt;
}

QString SlopeCanvas::slipLimitToolTip(QPointF pos) const {
    const auto side = hitTestSlipLimit(pos);
    if (!side)
        return QString();
    const double x = *side == 0 ? *analysis_.slipLimitLeft : *analysis_.slipLimitRight;
    return (*side == 0 ? tr("Slip limit L: x = %1 m") : tr("Slip limit R: x = %1 m")).arg(x, 0, 'f', 2);
}

// ---- Contours ----

bool SlopeCanvas::contourAt(QPointF p) const {
    if (results_.resultsHidden || !viewGroupOn(Contour))
        return false;
    for (const ContourGrid &grid : results_.contourGrids) {
        if (grid.centres.empty())
            continue;
        // The box starts at the first centre rather than at zero, which would stretch it to the
        // widget's corner.
        QPointF first = worldToScreen(grid.centres.front().first, grid.centres.front().second);
        double x0 = first.x(), x1 = first.x(), y0 = first.y(), y1 = first.y();
        for (const auto &c : grid.centres) {
            const QPointF s = worldToScreen(c.first, c.second);
            x0 = std::min(x0, s.x());
            x1 = std::max(x1, s.x());
            y0 = std::min(y0, s.y());
            y1 = std::max(y1, s.y());
        }
        if (p.x() >= x0 && p.x() <= x1 && p.y() >= y0 && p.y() <= y1)
            return true;
    }
    return false;
}

// ---- Tool tips and selection announcements ----

bool SlopeCanvas::event(QEvent *e) {
    // A labelMoveRegion of 0 or more means a label move is under way.
    if (e->type() == QEvent::ShortcutOverride && editing_.labelMoveRegion >= 0 &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        // Escape must reach the key handler to cancel the label move, not a window shortcut.
        e->accept();
        return true;
    }
    if (e->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(e);
        const QPointF pos = help->pos();
        std::vector<std::pair<double, QString>> near;
        for (const UnplacedLabel &label : painted_.unplacedLabels) {
            const double d = pixelDistance(pos, label.anchor);
            if (d <= kHandleRadius)
                near.emplace_back(d, label.text);
        }
        // Nearest label first; the stable sort keeps labels at equal distance in list order.
        std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QString text;
        if (!near.empty()) {
            QStringList texts;
            for (const auto &n : near)
                texts << n.second;
            text = texts.join(QStringLiteral(", "));
        } else {
            text = slipLimitToolTip(pos);
        }
        if (!text.isEmpty()) {
            // Region labels carry material names.
            QToolTip::showText(help->globalPos(), tarvelo::plainToolTip(text), this);
            return true;
        }
    }
    // Handlers send events of their own (a cursor change, for one); the selection is announced
    // once, when the outermost event is over.
    ++eventDepth;
    const bool handled = QWidget::event(e);
    --eventDepth;
    // A press raises the depth to 1, a nested event to 2; on the way back 1 announces nothing and
    // 0 does. Paint events are left out, so a change pending then waits for the next event of
    // another type.
    if (eventDepth == 0 && e->type() != QEvent::Paint)
        notifySelection();
    return handled;
}
