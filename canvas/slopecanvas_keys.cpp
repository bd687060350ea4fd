// Object keys (kind, index): the position of every kind of handle, what moving it changes, and
// the selection of point keys with its counting, expansion and moving.
#include "canvas/SlopeCanvas.h"

#include <algorithm>

using tarvelo::blockHandle;
using tarvelo::blockHandleGrid;
using tarvelo::kindValue;
using tarvelo::ObjectKind;
using tarvelo::objectKind;
using tarvelo::packedEnd;
using tarvelo::packedItem;
using tarvelo::packItemEnd;

namespace {

// The guard for at() below, which does no check of its own; an empty list has no valid index.
template <typename List> bool validIndex(const List &list, int index) {
    return index >= 0 && index < static_cast<int>(list.size());
}

template <typename List> auto &at(List &list, int index) {
    return list[static_cast<std::size_t>(index)];
}

} // namespace

// The kinds selectAllObjects takes. Ground, search grid and polygon, depth range, slip limits,
// slip polyline, block grids, axis origin and moment axis are left out, so a select-all does not
// sweep them up.
bool SlopeCanvas::isObjectKey(int kind) {
    switch (objectKind(kind)) {
    case ObjectKind::Region:
    case ObjectKind::LoosePoint:
    case ObjectKind::WaterTablePoint:
    case ObjectKind::Text:
    case ObjectKind::ArrowStart:
    case ObjectKind::ArrowEnd:
    case ObjectKind::ReinforcementEnd:
    case ObjectKind::CrackLinePoint:
    case ObjectKind::LiveLoadEnd:
        return true;
    default:
        return false;
    }
}

// World position of a key, or nothing if the key does not name an existing point. The selection
// may hold such keys after a deletion, and selectedObjectCount and moveSelectionBy rely on the
// empty result to pass over them. A kind of 0 or more is a region number and index its corner.
std::optional<QPointF> SlopeCanvas::pointWorldPos(int kind, int index) const {
    auto point = [](const WorldPoint &p) { return std::optional<QPointF>(QPointF(p.first, p.second)); };
    if (kind >= 0) {
        if (!validIndex(scene_.regionOutlines, kind) || !validIndex(at(scene_.regionOutlines, kind), index))
            return std::nullopt;
        return point(at(at(scene_.regionOutlines, kind), index));
    }
    switch (objectKind(kind)) {
    case ObjectKind::Ground:
        return validIndex(ground(), index) ? point(at(ground(), index)) : std::nullopt;
    case ObjectKind::GridCorner: {
        const PointList corners = gridCornerPoints();
        return validIndex(corners, index) ? point(at(corners, index)) : std::nullopt;
    }
    case ObjectKind::DepthHandle: {
        if (!analysis_.depthRange || (index != 0 && index != 1))
            return std::nullopt;
        // The handle's x is not stored but derived from the ground, as in hitTestDepthHandle. With
        // no ground x falls back to 0, so the depth itself can still be read.
        const double x = ground().empty() ? 0.0 : (ground().front().first + ground().back().first) / 2.0;
        return QPointF(x, index == 0 ? analysis_.depthRange->first : analysis_.depthRange->second);
    }
    case ObjectKind::LoosePoint:
        return validIndex(scene_.standalonePoints, index) ? point(at(scene_.standalonePoints, index)) : std::nullopt;
    case ObjectKind::WaterTablePoint:
        return scene_.waterTable && validIndex(*scene_.waterTable, index) ? point(at(*scene_.waterTable, index))
                                                                          : std::nullopt;
    case ObjectKind::SearchPolygonPoint:
        return validIndex(analysis_.gridPolygon, index) ? point(at(analysis_.gridPolygon, index)) : std::nullopt;
    case ObjectKind::Text:
        if (!validIndex(scene_.textAnnotations, index))
            return std::nullopt;
        return QPointF(std::get<0>(at(scene_.textAnnotations, index)), std::get<1>(at(scene_.textAnnotations, index)));
    case ObjectKind::ArrowStart:
        if (!validIndex(scene_.arrowAnnotations, index))
            return std::nullopt;
        return QPointF(at(scene_.arrowAnnotations, index)[0], at(scene_.arrowAnnotations, index)[1]);
    case ObjectKind::ArrowEnd:
        if (!validIndex(scene_.arrowAnnotations, index))
            return std::nullopt;
        return QPointF(at(scene_.arrowAnnotations, index)[2], at(scene_.arrowAnnotations, index)[3]);
    case ObjectKind::AxisOrigin:
        if (index != 0 || !axes_.originX || !axes_.originY)
            return std::nullopt;
        return QPointF(*axes_.originX, *axes_.originY);
    case ObjectKind::ReinforcementEnd: {
        const int item = packedItem(index);
        if (!validIndex(scene_.reinforcements, item))
            return std::nullopt;
        const ReinforcementItem &r = at(scene_.reinforcements, item);
        return packedEnd(index) == 0 ? QPointF(r.x1, r.y1) : QPointF(r.x2, r.y2);
    }
    case ObjectKind::CrackLinePoint:
        return validIndex(scene_.tensionCrackLine, index) ? point(at(scene_.tensionCrackLine, index)) : std::nullopt;
    case ObjectKind::SlipLimit: {
        const std::optional<double> &limit = index == 0 ? analysis_.slipLimitLeft : analysis_.slipLimitRight;
        if ((index != 0 && index != 1) || !limit)
            return std::nullopt;
        return QPointF(*limit, groundElevationAt(*limit));
    }
    case ObjectKind::SlipPolylinePoint:
        return validIndex(analysis_.slipPolyline, index) ? point(at(analysis_.slipPolyline, index)) : std::nullopt;
    case ObjectKind::MomentAxis:
        return index == 0 && analysis_.slipAxis ? point(*analysis_.slipAxis) : std::nullopt;
    case ObjectKind::BlockGridHandle:
        // Checked here because blockCornerPos answers a bad index with (0, 0), which would pass
        // for a real position.
        if (index < 0 || blockHandleGrid(index) >= static_cast<int>(analysis_.blockGrids.size()))
            return std::nullopt;
        return blockCornerPos(index);
    case ObjectKind::LiveLoadEnd: {
        const int item = packedItem(index);
        if (!validIndex(scene_.liveLoads, item))
            return std::nullopt;
        // A load stores x alone; y is read from the ground, so the position changes when the
        // ground below is edited. The handle itself is hit 18 px higher.
        const double x =
            packedEnd(index) == 0 ? std::get<0>(at(scene_.liveLoads, item)) : std::get<1>(at(scene_.liveLoads, item));
        return QPointF(x, groundElevationAt(x));
    }
    default:
        return std::nullopt;
    }
}

// Writes a position back, the counterpart of pointWorldPos, with the same meaning of kind and
// index. Kinds differ in what they store: both coordinates, one of them, or an offset from an
// origin. A key that names nothing changes no data.
void SlopeCanvas::setPointWorldPos(int kind, int index, double x, double y) {
    if (kind >= 0) {
        if (validIndex(scene_.regionOutlines, kind) && validIndex(at(scene_.regionOutlines, kind), index))
            at(at(scene_.regionOutlines, kind), index) = WorldPoint(x, y);
    } else {
        switch (objectKind(kind)) {
        case ObjectKind::Ground:
            // Ground stays put in regions mode, where hitTestBoundaryPoint does not offer it
            // either.
            if (!view_.regionsMode && validIndex(ground(), index))
                at(ground(), index) = WorldPoint(x, y);
            break;
        case ObjectKind::GridCorner:
            // The bounds are not reordered: a corner dragged past the opposite edge crosses it.
            if (analysis_.gridBounds) {
                // Corners run 0 (xMin, yMax), 1 (xMax, yMax), 2 (xMax, yMin), 3 (xMin, yMin), and
                // a corner sets its two bounds, taking its neighbours along. Dragging corner 0 to
                // (3, 20) sets xMin = 3 and yMax = 20; corner 2 stays.
                if (index == 0 || index == 3)
                    analysis_.gridBounds->xMin = x;
                if (index == 1 || index == 2)
                    analysis_.gridBounds->xMax = x;
                if (index == 0 || index == 1)
                    analysis_.gridBounds->yMax = y;
                if (index == 2 || index == 3)
                    analysis_.gridBounds->yMin = y;
            }
            break;
        case ObjectKind::DepthHandle:
            if (analysis_.depthRange && index == 0)
                analysis_.depthRange->first = y;
            else if (analysis_.depthRange && index == 1)
                analysis_.depthRange->second = y;
            break;
        case ObjectKind::LoosePoint:
            if (validIndex(scene_.standalonePoints, index))
                at(scene_.standalonePoints, index) = WorldPoint(x, y);
            break;
        case ObjectKind::WaterTablePoint:
            if (scene_.waterTable && validIndex(*scene_.waterTable, index))
                at(*scene_.waterTable, index) = WorldPoint(x, y);
            break;
        case ObjectKind::SearchPolygonPoint:
            if (validIndex(analysis_.gridPolygon, index))
                at(analysis_.gridPolygon, index) = WorldPoint(x, y);
            break;
        case ObjectKind::Text:
            if (validIndex(scene_.textAnnotations, index)) {
                std::get<0>(at(scene_.textAnnotations, index)) = x;
                std::get<1>(at(scene_.textAnnotations, index)) = y;
            }
            break;
        case ObjectKind::ArrowStart:
            if (validIndex(scene_.arrowAnnotations, index)) {
                at(scene_.arrowAnnotations, index)[0] = x;
                at(scene_.arrowAnnotations, index)[1] = y;
            }
            break;
        case ObjectKind::ArrowEnd:
            if (validIndex(scene_.arrowAnnotations, index)) {
                at(scene_.arrowAnnotations, index)[2] = x;
                at(scene_.arrowAnnotations, index)[3] = y;
            }
            break;
        case ObjectKind::AxisOrigin:
            if (index == 0) {
                // Assigning fills the optionals, so the first drag of an axis origin that was not
                // set yet gives it a stored position.
                axes_.originX = x;
                axes_.originY = y;
            }
            break;
        case ObjectKind::ReinforcementEnd: {
            const int item = packedItem(index);
            if (validIndex(scene_.reinforcements, item)) {
                ReinforcementItem &r = at(scene_.reinforcements, item);
                if (packedEnd(index) == 0) {
                    r.x1 = x;
                    r.y1 = y;
                } else {
                    r.x2 = x;
                    r.y2 = y;
                }
            }
            break;
        }
        case ObjectKind::CrackLinePoint:
            if (validIndex(scene_.tensionCrackLine, index))
                at(scene_.tensionCrackLine, index) = WorldPoint(x, y);
            break;
        // With the right limit at 20, dragging the left one to 25 stores 20. While the other limit
        // is unset there is nothing to stop at and x is stored as it is.
        case ObjectKind::SlipLimit:
            // The limits keep their order: each stops at the other.
            if (index == 0)
                analysis_.slipLimitLeft = analysis_.slipLimitRight ? std::min(x, *analysis_.slipLimitRight) : x;
            else if (index == 1)
                analysis_.slipLimitRight = analysis_.slipLimitLeft ? std::max(x, *analysis_.slipLimitLeft) : x;
            break;
        case ObjectKind::SlipPolylinePoint:
            if (validIndex(analysis_.slipPolyline, index))
                at(analysis_.slipPolyline, index) = WorldPoint(x, y);
            break;
        case ObjectKind::MomentAxis:
            if (index == 0 && analysis_.slipAxis)
                analysis_.slipAxis = WorldPoint(x, y);
            break;
        case ObjectKind::BlockGridHandle: {
            if (index < 0 || blockHandleGrid(index) >= static_cast<int>(analysis_.blockGrids.size()))
                break;
            BlockGridOverlay &g = at(analysis_.blockGrids, blockHandleGrid(index));
            const int slot = blockHandle(index);
            // Inverse of blockCornerPos. The other two handles are offsets, so moving the origin
            // carries the whole grid along, while moving one of them changes that offset alone.
            // With the origin at (2, 3), dropping slot 2 at (7, 3) stores u = (5, 0).
            if (slot == 1) {
                g.originX = x;
                g.originY = y;
            } else if (slot == 0) {
                g.vx = x - g.originX;
                g.vy = y - g.originY;
            } else {
                g.ux = x - g.originX;
                g.uy = y - g.originY;
            }
            break;
        }
        case ObjectKind::LiveLoadEnd: {
            const int item = packedItem(index);
            // y is ignored, since the end rides on the ground. The ends may pass each other;
            // liveLoadBandGround and hitTestLiveLoadBody sort out the lower and higher x
            // themselves.
            if (validIndex(scene_.liveLoads, item)) {
                if (packedEnd(index) == 0)
                    std::get<0>(at(scene_.liveLoads, item)) = x;
                else
                    std::get<1>(at(scene_.liveLoads, item)) = x;
            }
            break;
        }
        default:
            break;
        }
    }
    update();
    Q_EMIT boundaryPointMoved(kind, index, x, y);
}

// Clockwise from the top left in world terms. The hit tests, pointWorldPos and setPointWorldPos
// share this numbering, so a reordering here has to be matched there. Without bounds the list is
// empty.
SlopeCanvas::PointList SlopeCanvas::gridCornerPoints() const {
    if (!analysis_.gridBounds)
        return {};
    const GridBounds &g = *analysis_.gridBounds;
    return {{g.xMin, g.yMax}, {g.xMax, g.yMax}, {g.xMax, g.yMin}, {g.xMin, g.yMin}};
}

// Maps either end of a two-ended object to one common key. For reinforcements and live loads the
// second number is the bare item, not a packed index, so it must be packed again before use as a
// point key. An arrow's ends are two kinds with one index, hence the shared ArrowStart.
std::optional<SlopeCanvas::ObjectKey> SlopeCanvas::twoEndedObjectOf(ObjectKey key) {
    switch (objectKind(key.first)) {
    case ObjectKind::ReinforcementEnd:
    case ObjectKind::LiveLoadEnd:
        return ObjectKey(key.first, packedItem(key.second));
    case ObjectKind::ArrowStart:
    case ObjectKind::ArrowEnd:
        return keyOf(ObjectKind::ArrowStart, key.second);
    default:
        return std::nullopt;
    }
}

// The keys that belong to the object a point is part of. Lines and polygons yield all their
// points, two-ended objects both ends, and kinds such as loose points and texts the key itself.
// Not every key is checked for existence here; pointWorldPos does that when a position is needed.
std::vector<SlopeCanvas::ObjectKey> SlopeCanvas::objectPointsFor(int kind, int index) const {
    std::vector<ObjectKey> keys;
    auto every = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            keys.emplace_back(kind, static_cast<int>(i));
    };
    if (kind >= 0) {
        if (validIndex(scene_.regionOutlines, kind))
            every(at(scene_.regionOutlines, kind).size());
        else
            keys.emplace_back(kind, index);
        return keys;
    }
    switch (objectKind(kind)) {
    case ObjectKind::Ground:
        every(ground().size());
        break;
    case ObjectKind::GridCorner:
        every(4);
        break;
    case ObjectKind::DepthHandle:
    case ObjectKind::SlipLimit:
        every(2);
        break;
    case ObjectKind::WaterTablePoint:
        if (scene_.waterTable)
            every(scene_.waterTable->size());
        break;
    case ObjectKind::SearchPolygonPoint:
        every(analysis_.gridPolygon.size());
        break;
    case ObjectKind::ArrowStart:
    case ObjectKind::ArrowEnd:
        keys = {keyOf(ObjectKind::ArrowStart, index), keyOf(ObjectKind::ArrowEnd, index)};
        break;
    case ObjectKind::ReinforcementEnd:
    case ObjectKind::LiveLoadEnd:
        keys = {{kind, packItemEnd(packedItem(index), 0)}, {kind, packItemEnd(packedItem(index), 1)}};
        break;
    case ObjectKind::CrackLinePoint:
        every(scene_.tensionCrackLine.size());
        break;
    case ObjectKind::SlipPolylinePoint:
        every(analysis_.slipPolyline.size());
        break;
    default:
        keys.emplace_back(kind, index);
        break;
    }
    return keys;
}

// Keys for what exists at this moment, block-grid handles excepted. Slip limits are added one by
// one because either may be unset, and the axis origin needs both coordinates, as pointWorldPos
// would otherwise have no position for it.
std::vector<SlopeCanvas::ObjectKey> SlopeCanvas::allSelectablePoints() const {
    std::vector<ObjectKey> keys;
    auto every = [&](int kind, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            keys.emplace_back(kind, static_cast<int>(i));
    };
    if (!view_.regionsMode)
        every(kindValue(ObjectKind::Ground), ground().size());
    if (analysis_.gridBounds)
        every(kindValue(ObjectKind::GridCorner), 4);
    if (analysis_.depthRange)
        every(kindValue(ObjectKind::DepthHandle), 2);
    if (analysis_.slipLimitLeft)
        keys.push_back(keyOf(ObjectKind::SlipLimit, 0));
    if (analysis_.slipLimitRight)
        keys.push_back(keyOf(ObjectKind::SlipLimit, 1));
    every(kindValue(ObjectKind::LoosePoint), scene_.standalonePoints.size());
    if (scene_.waterTable)
        every(kindValue(ObjectKind::WaterTablePoint), scene_.waterTable->size());
    every(kindValue(ObjectKind::SearchPolygonPoint), analysis_.gridPolygon.size());
    every(kindValue(ObjectKind::Text), scene_.textAnnotations.size());
    for (std::size_t i = 0; i < scene_.arrowAnnotations.size(); ++i) {
        keys.push_back(keyOf(ObjectKind::ArrowStart, static_cast<int>(i)));
        keys.push_back(keyOf(ObjectKind::ArrowEnd, static_cast<int>(i)));
    }
    if (axes_.originX && axes_.originY)
        keys.push_back(keyOf(ObjectKind::AxisOrigin, 0));
    for (std::size_t i = 0; i < scene_.reinforcements.size(); ++i) {
        keys.push_back(keyOf(ObjectKind::ReinforcementEnd, packItemEnd(static_cast<int>(i), 0)));
        keys.push_back(keyOf(ObjectKind::ReinforcementEnd, packItemEnd(static_cast<int>(i), 1)));
    }
    for (std::size_t i = 0; i < scene_.liveLoads.size(); ++i) {
        keys.push_back(keyOf(ObjectKind::LiveLoadEnd, packItemEnd(static_cast<int>(i), 0)));
        keys.push_back(keyOf(ObjectKind::LiveLoadEnd, packItemEnd(static_cast<int>(i), 1)));
    }
    every(kindValue(ObjectKind::CrackLinePoint), scene_.tensionCrackLine.size());
    every(kindValue(ObjectKind::SlipPolylinePoint), analysis_.slipPolyline.size());
    // Same condition as hitTestSlipAxis, so an axis that cannot be hit is not listed.
    if (analysis_.slipAxis && !analysis_.slipPolyline.empty())
        keys.push_back(keyOf(ObjectKind::MomentAxis, 0));
    for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r)
        every(static_cast<int>(r), scene_.regionOutlines[r].size());
    return keys;
}

bool SlopeCanvas::isSelected(int kind, int index) const {
    return selectedKeys.count(ObjectKey(kind, index)) > 0;
}

// Adding one point adds its whole object. notifySelection compares sets, so adding what is already
// selected sends no signal.
void SlopeCanvas::addObjectToSelection(int kind, int index) {
    for (const ObjectKey &k : objectPointsFor(kind, index))
        selectedKeys.insert(k);
    update();
    notifySelection();
}

void SlopeCanvas::removeObjectFromSelection(int kind, int index) {
    for (const ObjectKey &k : objectPointsFor(kind, index))
        selectedKeys.erase(k);
    update();
    notifySelection();
}

void SlopeCanvas::clearSelection() {
    if (selectedKeys.empty())
        return;
    selectedKeys.clear();
    update();
    notifySelection();
}

// The intermediate empty set is not announced, because notifySelection runs once at the end; if
// the same keys were selected before, no signal goes out.
void SlopeCanvas::selectAllObjects() {
    selectedKeys.clear();
    for (const ObjectKey &k : allSelectablePoints())
        if (isObjectKey(k.first))
            selectedKeys.insert(k);
    update();
    notifySelection();
}

bool SlopeCanvas::regionWhollySelected(int region) const {
    // An empty outline must be refused here, since the loop below would pass it as wholly
    // selected.
    if (!validIndex(scene_.regionOutlines, region) || at(scene_.regionOutlines, region).empty())
        return false;
    const int n = static_cast<int>(at(scene_.regionOutlines, region).size());
    for (int i = 0; i < n; ++i)
        if (!isSelected(region, i))
            return false;
    return true;
}

// Counts objects rather than points, in two passes. The first finds regions selected with all
// corners and notes where these lie; the second sorts the remaining keys. Region 0 whole, one
// corner of region 1 lying on a corner of it, both ends of a reinforcement and one loose point
// give 1 + 0 + 1 + 1 = 3.
int SlopeCanvas::selectedObjectCount() const {
    std::set<int> wholeRegions;
    // Compared as exact doubles: a corner counts as shared only if both coordinates are identical.
    std::set<std::pair<double, double>> wholeCornerPositions;
    for (const ObjectKey &k : selectedKeys) {
        if (k.first < 0 || !validIndex(scene_.regionOutlines, k.first) || !regionWhollySelected(k.first))
            continue;
        wholeRegions.insert(k.first);
        if (const auto p = pointWorldPos(k.first, k.second))
            wholeCornerPositions.insert({p->x(), p->y()});
    }
    int count = static_cast<int>(wholeRegions.size());
    std::set<ObjectKey> groupedObjects;
    for (const ObjectKey &k : selectedKeys) {
        // A key left over from a deleted point names nothing and counts as nothing.
        const auto position = pointWorldPos(k.first, k.second);
        if (!position)
            continue;
        switch (objectKind(k.first)) {
        case ObjectKind::ReinforcementEnd:
        case ObjectKind::LiveLoadEnd:
            // The set folds two ends into one entry, so one selected end counts the same as both.
            groupedObjects.insert({k.first, packedItem(k.second)});
            continue;
        case ObjectKind::ArrowStart:
        case ObjectKind::ArrowEnd:
            groupedObjects.insert(keyOf(ObjectKind::ArrowStart, k.second));
            continue;
        case ObjectKind::GridCorner:
        case ObjectKind::SearchPolygonPoint:
            // Index 0 folds however many corners of the grid or search polygon into one object.
            groupedObjects.insert({k.first, 0});
            continue;
        default:
            break;
        }
        // Has to come before the corner comparison: a loose point or ground point lying exactly on
        // a selected region's corner is an object of its own and is counted.
        if (k.first < 0) {
            ++count;
            continue;
        }
        if (wholeRegions.count(k.first))
            continue;
        // A corner shared with a wholly selected region moves with that region.
        if (wholeCornerPositions.count({position->x(), position->y()}))
            continue;
        // A corner of a partly selected region counts singly, so three of its four corners make 3.
        ++count;
    }
    return count + static_cast<int>(groupedObjects.size());
}

void SlopeCanvas::expandSelectionToWholeObjects() {
    // The set tells how many different objects are touched: both ends of one reinforcement make
    // one entry, one end each of two make two, and then the selection grows to four keys.
    std::set<ObjectKey> objects;
    for (const ObjectKey &k : selectedKeys)
        if (const auto object = twoEndedObjectOf(k))
            objects.insert(*object);
    // One end of one element stays a single point that can be moved on its own.
    if (objects.size() < 2)
        return;
    for (const ObjectKey &o : objects) {
        // An arrow's number already is a point index. The others hold the item number from
        // twoEndedObjectOf, which objectPointsFor would take apart as if it were packed, so it is
        // packed here.
        const int index = objectKind(o.first) == ObjectKind::ArrowStart ? o.second : packItemEnd(o.second, 0);
        for (const ObjectKey &k : objectPointsFor(o.first, index))
            selectedKeys.insert(k);
    }
    update();
    notifySelection();
}

void SlopeCanvas::moveSelectionBy(double dx, double dy) {
    if (selectedKeys.empty())
        return;
    // The targets are worked out before anything moves, because positions depend on each other: a
    // live load end takes its y from the ground, and block-grid handles lie relative to their
    // origin. Reading inside the moving loop would mix old and new values. Keys without a position
    // drop out.
    std::vector<std::pair<ObjectKey, QPointF>> targets;
    for (const ObjectKey &k : selectedKeys)
        if (const auto p = pointWorldPos(k.first, k.second))
            targets.emplace_back(k, *p + QPointF(dx, dy));
    for (const auto &[key, target] : targets)
        setPointWorldPos(key.first, key.second, target.x(), target.y());
    update();
    Q_EMIT boundaryDragFinished();
}

void SlopeCanvas::notifySelection() {
    if (selectedKeys == reportedSelection)
        return;
    // Stored before the signal, so a receiver that calls back into selection code compares with
    // the new state; one that changes nothing further causes no second signal.
    reportedSelection = selectedKeys;
    Q_EMIT selectionChanged();
}
