// The mouse and key state machine: presses start gestures (pan, circle drag, point drag,
// selection move, rubber band) or become signals to the window; moves serve the gesture in
// progress or the hover feedback; releases end the gesture they belong to.
#include "canvas/SlopeCanvas.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

using tarvelo::kindValue;
using tarvelo::ObjectKind;
using tarvelo::objectKind;
using tarvelo::packItemEnd;

namespace {

// Turns mouse and key input into gesture state, edits of the model and signals. A press checks the
// active modes in a fixed order and records the gesture it starts in editing_; moves look up that
// record and update the circle, view, points or band, and the release finishes and clears it.
// Events arrive in screen pixels and are converted to world coordinates for the model, while the
// rubber band stays in pixels. Objects and points are named by a kind and index pair, and
// selectedKeys holds the selection that the press, band and key code share.
constexpr double kClickTolerance = 3.0;    // press and release closer than this are a click
constexpr double kRubberBandMinimum = 3.0; // a band must exceed this to select

int roundToInt(double v) {
    const double r = std::round(v); // halves away from zero
    // The negated comparisons also catch NaN, which ends up as INT_MIN. The limits are needed
    // because converting an out-of-range double to int is undefined: 3e9 gives INT_MAX, while -2.5
    // rounds to -3.
    if (!(r > INT_MIN))
        return INT_MIN;
    if (!(r < INT_MAX))
        return INT_MAX;
    return static_cast<int>(r);
}

QPoint menuPosition(const QMouseEvent *e) {
    const QPointF g = e->globalPosition();
    return QPoint(roundToInt(g.x()), roundToInt(g.y()));
}

} // namespace

// ---- Compound actions of the editing press ----

void SlopeCanvas::togglePoints(const std::vector<ObjectKey> &keys) {
    // Decided before the loop, which changes the very set being asked about. With one of two
    // points selected, the first toggle selects both and the next one removes both.
    const bool allSelected =
        std::all_of(keys.begin(), keys.end(), [this](const ObjectKey &k) { return selectedKeys.count(k) > 0; });
    for (const ObjectKey &k : keys) {
        if (allSelected)
            selectedKeys.erase(k);
        else
            selectedKeys.insert(k);
    }
    update();
}

void SlopeCanvas::startSelectionMove(QPointF pressWorld) {
    moveStartPositions.clear();
    // Start positions are recorded once, so moves can be computed from the origin of the gesture
    // and a refused move can be undone. Keys without a position are left out and stay put.
    for (const ObjectKey &k : selectedKeys)
        if (const auto p = pointWorldPos(k.first, k.second))
            moveStartPositions[k] = *p;
    selectionMoveStart = pressWorld;
    editing_.selectionMoveActive = true;
    setCursor(Qt::SizeAllCursor);
    update();
}

void SlopeCanvas::wholeObjectPress(ObjectKey key, QPointF pressWorld) {
    // The signal goes out before the points are looked up, so objectPointsFor() sees any change a
    // directly connected listener makes.
    Q_EMIT objectPressed(key.first, key.second);
    const std::vector<ObjectKey> points = objectPointsFor(key.first, key.second);
    const bool allSelected =
        std::all_of(points.begin(), points.end(), [this](const ObjectKey &k) { return selectedKeys.count(k) > 0; });
    // An object that is already wholly selected keeps the selection as it is, so the rest of a
    // larger selection moves along with it. Otherwise the object replaces the selection.
    if (!points.empty() && !allSelected)
        selectedKeys = std::set<ObjectKey>(points.begin(), points.end());
    startSelectionMove(pressWorld);
}

// A reinforcement body, a live load or an arrow shaft: moves the whole selection when the object
// is part of a larger selection, else the object alone (an arrow shaft alone moves nothing).
void SlopeCanvas::groupObjectPress(ObjectKey key, QPointF pressPosition, QPointF pressWorld) {
    const std::vector<ObjectKey> points = objectPointsFor(key.first, key.second);
    const bool allSelected =
        std::all_of(points.begin(), points.end(), [this](const ObjectKey &k) { return selectedKeys.count(k) > 0; });
    // Smaller than the selection and fully inside it means that other points are selected too. Two
    // load ends in a selection of five move all five; if just those two are selected, the code
    // below selects and moves them again.
    if (points.size() < selectedKeys.size() && allSelected) {
        startSelectionMove(pressWorld);
        return;
    }
    if (objectKind(key.first) == ObjectKind::ArrowStart) {
        emptyAreaPress(pressPosition);
        return;
    }
    selectedKeys = std::set<ObjectKey>(points.begin(), points.end());
    startSelectionMove(pressWorld);
}

void SlopeCanvas::emptyAreaPress(QPointF pressPosition) {
    // A repaint is requested only if there was a selection to clear.
    if (!selectedKeys.empty()) {
        selectedKeys.clear();
        update();
    }
    Q_EMIT emptyAreaClicked();
    if (view_.regionsMode && !editing_.objectDeleteMode)
        if (const auto region = regionAt(pressPosition))
            Q_EMIT regionClicked(*region);
    // A band of zero size starts on every such press. If the mouse hardly moves, the release finds
    // it below the minimum and selects nothing, so a plain click needs no case of its own.
    editing_.rubberBandStart = pressPosition;
    rubberBandEnd = pressPosition;
}

void SlopeCanvas::editingPress(QMouseEvent *e) {
    const QPointF pos = e->position();
    const QPointF world = screenToWorld(pos);
    const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
    // All three hits are taken up front, before a signal or selection change can alter the
    // answers. The order in which they are used below decides which object wins where several
    // overlap.
    const auto H = hitTestAnySelectable(pos);
    const auto L = hitTestLiveLoadBody(pos);
    const auto B = hitTestObjectBody(pos);
    auto startAdditiveBand = [&] {
        // Tells releaseRubberBand() to add to the selection instead of clearing it first.
        rubberBandAdditive = true;
        editing_.rubberBandStart = pos;
        rubberBandEnd = pos;
    };
    auto liveLoadPress = [&] {
        // A load is found by its body but addressed through an end point, so its number is packed
        // with end 0; objectPointsFor() then gives the points from that key.
        const ObjectKey key = keyOf(ObjectKind::LiveLoadEnd, packItemEnd(*L, 0));
        if (ctrl) {
            togglePoints(objectPointsFor(key.first, key.second));
            return;
        }
        // groupObjectPress() emits no objectPressed itself, unlike wholeObjectPress(), so it has
        // to be done here.
        Q_EMIT objectPressed(key.first, key.second);
        groupObjectPress(key, pos, world);
    };

    // In this mode a hit on a single point stands for its whole object, and no single-point drag
    // can start.
    if (editing_.objectSelectionMode) {
        if (H) {
            if (ctrl)
                togglePoints(objectPointsFor(H->first, H->second));
            else
                wholeObjectPress(*H, world);
        } else if (B) {
            if (ctrl)
                togglePoints(objectPointsFor(B->first, B->second));
            else
                wholeObjectPress(*B, world);
        } else if (L) {
            liveLoadPress();
        } else if (ctrl) {
            startAdditiveBand();
        } else {
            emptyAreaPress(pos);
        }
        return;
    }

    if (H) {
        if (ctrl) {
            togglePoints({*H});
            return;
        }
        Q_EMIT objectPressed(H->first, H->second);
        // Grid corners drag alone even inside a larger selection.
        if (objectKind(H->first) != ObjectKind::GridCorner && selectedKeys.count(*H) && selectedKeys.size() >= 2) {
            startSelectionMove(world);
            return;
        }
        if (!selectedKeys.empty()) {
            selectedKeys.clear();
            update();
        }
        // Two keys are kept because they can differ where handles overlap: pressedKey is what a
        // click will select on release, dragKey is what the mouse moves.
        pressedKey = *H;
        pressPos = pos;
        dragKey = hitTestDragChain(pos).value_or(*H);
        editing_.pointDragActive = true;
        if (objectKind(dragKey.first) == ObjectKind::DepthHandle)
            setCursor(Qt::SizeVerCursor);
        else if (objectKind(dragKey.first) == ObjectKind::LiveLoadEnd)
            setCursor(Qt::SizeHorCursor);
        else
            setCursor(Qt::ClosedHandCursor);
        update();
        return;
    }
    if (L) {
        liveLoadPress();
        return;
    }
    // A body that fails this test falls through, so without Ctrl a press inside an unselected
    // region can still begin a rubber band through emptyAreaPress().
    if (B && B->first >= 0 && (editing_.picking || regionWhollySelected(B->first))) {
        if (ctrl)
            togglePoints(objectPointsFor(B->first, B->second));
        else
            wholeObjectPress(*B, world);
        return;
    }
    if (const auto G = hitTestGridEdge(pos)) {
        if (ctrl)
            togglePoints(objectPointsFor(G->first, G->second));
        else
            wholeObjectPress(*G, world);
        return;
    }
    // Placed after the handle and edge tests, so Ctrl starts a band only where there is nothing to
    // toggle.
    if (ctrl) {
        if (B &&
            (objectKind(B->first) == ObjectKind::ReinforcementEnd || objectKind(B->first) == ObjectKind::ArrowStart))
            togglePoints(objectPointsFor(B->first, B->second));
        else
            startAdditiveBand();
        return;
    }
    if (B) {
        // The press on a body is reported in both cases, but only reinforcements and arrows can
        // start a move here; other bodies are then treated as empty area.
        Q_EMIT objectPressed(B->first, B->second);
        if (objectKind(B->first) == ObjectKind::ReinforcementEnd || objectKind(B->first) == ObjectKind::ArrowStart)
            groupObjectPress(*B, pos, world);
        else
            emptyAreaPress(pos);
        return;
    }
    emptyAreaPress(pos);
}

void SlopeCanvas::rightButtonChain(QMouseEvent *e) {
    const QPointF pos = e->position();
    if (editing_.pointDraggingEnabled) {
        if (view_.regionsMode)
            for (std::size_t i = 0; i < painted_.regionLabelBoxes.size() && i < painted_.regionLabelRegions.size(); ++i)
                if (painted_.regionLabelBoxes[i].contains(pos)) {
                    Q_EMIT regionLabelContextMenuRequested(painted_.regionLabelRegions[i], menuPosition(e));
                    return;
                }
        // The canvas deletes nothing itself; it reports kind and index and leaves the change to
        // whoever listens. Returning the call ends the chain, so the first hit wins.
        auto requestDelete = [this](int kind, int index) { Q_EMIT boundaryPointDeleteRequested(kind, index); };
        if (const auto i = hitTestStandalonePoint(pos))
            return requestDelete(kindValue(ObjectKind::LoosePoint), *i);
        if (const auto i = hitTestWaterTablePoint(pos))
            return requestDelete(kindValue(ObjectKind::WaterTablePoint), *i);
        if (const auto i = hitTestSlipPolylinePoint(pos))
            return requestDelete(kindValue(ObjectKind::SlipPolylinePoint), *i);
        if (hitTestSlipAxis(pos))
            return; // the moment axis cannot be deleted; the press must not fall through to a menu
        if (const auto i = hitTestGridPolygonPoint(pos))
            return requestDelete(kindValue(ObjectKind::SearchPolygonPoint), *i);
        if (const auto i = hitTestTextAnnotation(pos))
            return requestDelete(kindValue(ObjectKind::Text), *i);
        if (const auto i = hitTestArrowStart(pos))
            return requestDelete(kindValue(ObjectKind::ArrowStart), *i);
        if (const auto i = hitTestArrowEnd(pos))
            return requestDelete(kindValue(ObjectKind::ArrowEnd), *i);
        // Points must be tested before segments: a boundary point also lies on its adjoining
        // lines, and the segment test would insert a new point where a deletion was meant.
        if (const auto k = hitTestBoundaryPoint(pos))
            return requestDelete(k->first, k->second);
        if (const auto s = hitTestLineSegment(pos)) {
            Q_EMIT boundaryPointInserted(s->kind, s->index, s->world.x(), s->world.y());
            return;
        }
        if (view_.regionsMode)
            if (const auto region = regionAt(pos)) {
                Q_EMIT regionContextMenuRequested(*region, menuPosition(e));
                return;
            }
    }
    // Reached when no object was hit, and also when point dragging is off, in which case this menu
    // is the only one the chain offers.
    if (pointInGridSearchArea(pos)) {
        Q_EMIT gridAreaContextMenuRequested(menuPosition(e));
        return;
    }
    QWidget::mousePressEvent(e);
}

// ---- Event handlers ----

void SlopeCanvas::mousePressEvent(QMouseEvent *e) {
    // The order of the checks is the priority of the modes: label move, pan, background pick,
    // picking and drawing, right-button menus, circle exploring, deleting, and editing last. A new
    // mode has to be placed with care, since an earlier branch that returns hides the later ones.
    const QPointF pos = e->position();
    const Qt::MouseButton button = e->button();

    auto startPan = [&] {
        editing_.panning = true;
        panAnchor = pos;
        setCursor(Qt::ClosedHandCursor);
    };

    if (editing_.labelMoveRegion >= 0) {
        if (button == Qt::LeftButton || button == Qt::RightButton) {
            const int region = editing_.labelMoveRegion;
            // The move is ended before the signal is emitted, so a listener finds the canvas out
            // of this mode. The region number is saved first because the signal still needs it.
            editing_.labelMoveRegion = -1;
            unsetCursor();
            // The scene may have changed since the move began, so the index is checked again. An
            // outline of fewer than three points encloses no area to measure from; the mode then
            // ends without a signal.
            if (button == Qt::LeftButton && region < static_cast<int>(scene_.regionOutlines.size()) &&
                scene_.regionOutlines[static_cast<std::size_t>(region)].size() >= 3) {
                const QPointF centroid = polygonCentroid(scene_.regionOutlines[static_cast<std::size_t>(region)]);
                const QPointF w = screenToWorld(pos);
                // The offset is measured from the centroid: with the centroid at (10, 5), a drop
                // at (12, 8) reports (2, 3).
                Q_EMIT regionLabelMoved(region, w.x() - centroid.x(), w.y() - centroid.y());
            }
            update();
        } else if (button == Qt::MiddleButton) {
            // Panning leaves the label move active, so the user can bring the target into view and
            // then drop the label.
            startPan();
        } else {
            QWidget::mousePressEvent(e);
        }
        return;
    }
    if (button == Qt::MiddleButton) {
        startPan();
        return;
    }
    if (button == Qt::LeftButton && background_.pickMode) {
        // A nearby end of the background drawing takes precedence over the exact click. It is
        // already in image coordinates and is sent without conversion.
        if (const auto end = nearestBackgroundEnd(pos)) {
            Q_EMIT backgroundPointPicked(end->x(), end->y());
        } else if (!background_.image.isNull()) {
            bool invertible = false;
            const QTransform toImage = background_.transform.inverted(&invertible);
            // A transform that flattens the image, such as one with zero scale, has no inverse, so
            // the click gives no image point and is consumed silently.
            if (invertible) {
                const QPointF p = toImage.map(screenToWorld(pos));
                Q_EMIT backgroundPointPicked(p.x(), p.y());
            }
        }
        return;
    }
    if (editing_.picking) {
        if (button == Qt::RightButton) {
            Q_EMIT pickingFinished();
            return;
        }
        // Picking without drawing falls through to the code below, so that objects can be pressed
        // and selected while picking.
        if (editing_.drawingEnabled) {
            if (button == Qt::LeftButton) {
                const QPointF p = applyDraftingAids(pos);
                Q_EMIT pointClicked(p.x(), p.y());
            } else {
                QWidget::mousePressEvent(e);
            }
            return;
        }
    } else if (editing_.drawingEnabled) {
        if (button == Qt::RightButton) {
            Q_EMIT drawingFinishRequested();
        } else if (button == Qt::LeftButton) {
            const QPointF p = applyDraftingAids(pos);
            Q_EMIT pointClicked(p.x(), p.y());
        } else {
            QWidget::mousePressEvent(e);
        }
        return;
    }
    if (button == Qt::RightButton) {
        if (hitTestCircleCentre(pos)) {
            Q_EMIT circleExploreMenuRequested(menuPosition(e));
            return;
        }
        rightButtonChain(e);
        return;
    }
    if (button == Qt::LeftButton && results_.exploreMode != ExploreMode::Off && analysis_.circle) {
        // The centre is tested before the arc. A press that misses both falls through, so deleting
        // and editing keep working while exploring.
        if (hitTestCircleCentre(pos)) {
            editing_.exploreDragPart = 1;
            setCursor(Qt::ClosedHandCursor);
            return;
        }
        if (hitTestCircleArc(pos)) {
            editing_.exploreDragPart = 2;
            setCursor(Qt::SizeVerCursor);
            return;
        }
    }
    if (button == Qt::LeftButton && editing_.objectDeleteMode) {
        // Handles come first, and the body is tried only if no handle was hit. The canvas just
        // asks for the deletion; nothing is removed here.
        auto key = hitTestAnySelectable(pos);
        if (!key)
            key = hitTestObjectBody(pos);
        if (key)
            Q_EMIT objectDeleteRequested(key->first, key->second);
        return;
    }
    if (button == Qt::LeftButton && editing_.pointDraggingEnabled) {
        editingPress(e);
        return;
    }
    QWidget::mousePressEvent(e);
}

void SlopeCanvas::updateSnapMark(QPointF pos) {
    std::optional<QPointF> mark;
    if (editing_.drawingEnabled) {
        // While drawing, a snap target on the section wins over the background, so no background
        // mark is shown next to it.
        if (!nearestSnapTarget(pos))
            if (const auto end = nearestBackgroundEnd(pos))
                mark = background_.transform.map(*end);
    } else if (background_.pickMode) {
        if (const auto end = nearestBackgroundEnd(pos))
            mark = background_.transform.map(*end);
    }
    // Moves arrive often, so a repaint is requested only when the mark appears, disappears or
    // changes place.
    if (mark != backgroundHoverEnd) {
        backgroundHoverEnd = mark;
        update();
    }
}

void SlopeCanvas::updateHover(QPointF pos) {
    const auto hit = hitTestDragChain(pos);
    if (hit) {
        // The cursor is set only on reaching a different handle, not on each move over the same
        // one.
        if (hit != editing_.hoverKey) {
            editing_.hoverKey = hit;
            if (objectKind(hit->first) == ObjectKind::DepthHandle)
                setCursor(Qt::SizeVerCursor);
            else if (objectKind(hit->first) == ObjectKind::SlipLimit)
                setCursor(Qt::SizeHorCursor);
            else
                setCursor(Qt::OpenHandCursor);
            update();
        }
        // No cursor reset is needed here, as the handle's cursor has already replaced the one for
        // the edge.
        editing_.gridEdgeHovered = false;
        return;
    }
    if (editing_.hoverKey) {
        editing_.hoverKey.reset();
        setCursor(Qt::ArrowCursor);
        update();
    }
    // While the grid group is hidden the body test is skipped, so an invisible grid edge cannot
    // change the cursor.
    const auto body = viewGroupOn(GridAndRadius) ? hitTestObjectBody(pos) : std::nullopt;
    if (body && (objectKind(body->first) == ObjectKind::GridCorner ||
                 objectKind(body->first) == ObjectKind::SearchPolygonPoint)) {
        if (!editing_.gridEdgeHovered) {
            editing_.gridEdgeHovered = true;
            setCursor(Qt::SizeAllCursor);
        }
    } else if (editing_.gridEdgeHovered) {
        editing_.gridEdgeHovered = false;
        setCursor(Qt::ArrowCursor);
    }
}

void SlopeCanvas::mouseMoveEvent(QMouseEvent *e) {
    // The first part runs on every move: position, readout, snap mark and preview. After that at
    // most one gesture is served, and hover feedback comes only when none is active.
    const QPointF pos = e->position();
    const QPointF world = screenToWorld(pos);
    lastMouseWorld = world;
    if (editing_.labelMoveRegion >= 0) {
        editing_.labelMovePos = world;
        update();
    }
    const QPointF drafted = applyDraftingAids(pos);
    // Reports the position after the drafting aids, which is where a click would place a point,
    // not the raw mouse position.
    Q_EMIT mouseWorldPositionChanged(drafted.x(), drafted.y());
    updateSnapMark(pos);
    if (editing_.drawingEnabled && !editing_.drawingPreview.empty()) {
        editing_.previewCursor = drafted;
        // Also covers the move after drawing has ended, when the last preview point would
        // otherwise remain on screen.
        update();
    } else if (editing_.previewCursor) {
        editing_.previewCursor.reset();
        update();
    }

    if (editing_.exploreDragPart != 0 && analysis_.circle) {
        if (editing_.exploreDragPart == 1) {
            analysis_.circle->xc = world.x();
            analysis_.circle->yc = world.y();
        } else {
            // The radius follows the distance from the centre: centre (10, 20) and mouse (13, 24)
            // give 5. The lower limit keeps it above zero when the mouse is right on the centre.
            analysis_.circle->r =
                std::max(0.001, std::hypot(world.x() - analysis_.circle->xc, world.y() - analysis_.circle->yc));
        }
        results_.exploreCentreOutsideGrid =
            !pointInGridSearchArea(worldToScreen(analysis_.circle->xc, analysis_.circle->yc));
        Q_EMIT circleExploreDragged(analysis_.circle->xc, analysis_.circle->yc, analysis_.circle->r);
        update();
        return;
    }
    if (editing_.panning) {
        const double s = currentScale();
        if (s > 1e-9) {
            const double dx = pos.x() - panAnchor.x();
            const double dy = pos.y() - panAnchor.y();
            // The world window shifts against the mouse in x and with it in y, because screen y
            // grows downwards. At 10 pixels per unit, dragging 50 right and 20 down changes x by
            // -5 and y by +2, so the drawing follows the pointer.
            worldXMin -= dx / s;
            worldXMax -= dx / s;
            worldYMin += dy / s;
            worldYMax += dy / s;
        }
        // Each move pans by the distance since the last one, so the anchor must advance; otherwise
        // the same distance would be applied again.
        panAnchor = pos;
        endAutoFitByUser();
        update();
        return;
    }
    if (editing_.selectionMoveActive) {
        double dx = world.x() - selectionMoveStart.x();
        double dy = world.y() - selectionMoveStart.y();
        if (e->modifiers().testFlag(Qt::ShiftModifier)) {
            // Shift locks the move to the larger direction: (3, -2) becomes (3, 0). Equal
            // distances count as horizontal.
            if (std::abs(dy) <= std::abs(dx))
                dy = 0.0;
            else
                dx = 0.0;
        }
        // A copy: the window may answer each move by pushing the model back in.
        const std::map<ObjectKey, QPointF> starts = moveStartPositions;
        for (const auto &[key, start] : starts) {
            // The target is start plus total offset, rounded afterwards, so rounding in one move
            // is not carried into the next.
            const QPointF target = roundToSnapGrid(start + QPointF(dx, dy));
            setPointWorldPos(key.first, key.second, target.x(), target.y());
        }
        return;
    }
    if (editing_.rubberBandStart) {
        rubberBandEnd = pos;
        update();
        return;
    }
    if (editing_.pointDragActive) {
        const QPointF target = roundToSnapGrid(world);
        setPointWorldPos(dragKey.first, dragKey.second, target.x(), target.y());
        return;
    }
    if (editing_.pointDraggingEnabled && !editing_.drawingEnabled)
        updateHover(pos);
    QWidget::mouseMoveEvent(e);
}

void SlopeCanvas::emitDragEndSignals() {
    // Sent after any finished point drag or selection move while both limits exist, whichever
    // object was moved. boundaryDragFinished follows last, when the final limits have been
    // reported.
    if (analysis_.slipLimitLeft && analysis_.slipLimitRight)
        Q_EMIT slipLimitsDragged(*analysis_.slipLimitLeft, *analysis_.slipLimitRight);
    Q_EMIT boundaryDragFinished();
}

void SlopeCanvas::releaseRubberBand() {
    // Both corners must be set, which holds because every place that starts a band sets its end as
    // well. Normalising allows for bands drawn to the left or upwards.
    const QRectF band = QRectF(*editing_.rubberBandStart, *rubberBandEnd).normalized();
    if (!rubberBandAdditive)
        selectedKeys.clear();
    // One long side is enough: a band of 40 by 0 pixels selects, one of 2 by 2 does not.
    if (band.width() > kRubberBandMinimum || band.height() > kRubberBandMinimum) {
        std::set<ObjectKey> inside;
        for (const ObjectKey &k : allSelectablePoints()) {
            if (!isObjectKey(k.first))
                continue;
            const auto w = pointWorldPos(k.first, k.second);
            if (!w)
                continue;
            const QPointF p = worldToScreen(w->x(), w->y());
            // Compared by hand because QRectF::contains() rejects every point when width or height
            // is zero, and the check above lets such bands through.
            if (p.x() >= band.left() && p.x() <= band.right() && p.y() >= band.top() && p.y() <= band.bottom())
                inside.insert(k);
        }
        // Two-ended objects are taken only whole: a band over one end selects neither.
        for (const ObjectKey &k : inside) {
            if (const auto object = twoEndedObjectOf(k)) {
                // An arrow is addressed by its own index, while the other two-ended objects need
                // theirs packed with an end number.
                const int index = objectKind(object->first) == ObjectKind::ArrowStart ? object->second
                                                                                      : packItemEnd(object->second, 0);
                const std::vector<ObjectKey> ends = objectPointsFor(object->first, index);
                // This needs the complete set of points in the band, which is why they are
                // collected first and added to the selection in a second pass.
                if (!std::all_of(ends.begin(), ends.end(), [&](const ObjectKey &end) { return inside.count(end); }))
                    continue;
            }
            selectedKeys.insert(k);
        }
    }
    editing_.rubberBandStart.reset();
    rubberBandEnd.reset();
    rubberBandAdditive = false;
    update();
}

void SlopeCanvas::mouseReleaseEvent(QMouseEvent *e) {
    const Qt::MouseButton button = e->button();
    if (button == Qt::LeftButton && editing_.exploreDragPart != 0) {
        editing_.exploreDragPart = 0;
        setCursor(Qt::ArrowCursor);
        if (analysis_.circle)
            Q_EMIT circleExploreFinished(analysis_.circle->xc, analysis_.circle->yc, analysis_.circle->r);
        return;
    }
    if (button == Qt::MiddleButton && editing_.panning) {
        editing_.panning = false;
        // If the pointer was over a handle before the pan, its open hand comes back.
        setCursor(editing_.hoverKey ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    if (button == Qt::LeftButton && editing_.selectionMoveActive) {
        // The check is optional, and a result of true means the move is refused: every point goes
        // back to its recorded start. It must run before the start positions are cleared.
        if (moveCheck && moveCheck(moveStartPositions)) {
            const std::map<ObjectKey, QPointF> starts = moveStartPositions;
            for (const auto &[key, start] : starts)
                setPointWorldPos(key.first, key.second, start.x(), start.y());
        }
        editing_.selectionMoveActive = false;
        moveStartPositions.clear();
        setCursor(Qt::ArrowCursor);
        emitDragEndSignals();
        return;
    }
    // A release of another button leaves the band alone; only the left button ends it.
    if (editing_.rubberBandStart) {
        if (button == Qt::LeftButton)
            releaseRubberBand();
        else
            QWidget::mouseReleaseEvent(e);
        return;
    }
    if (button == Qt::LeftButton && editing_.pointDragActive) {
        editing_.pointDragActive = false;
        if (pressedKey) {
            const QPointF d = e->position() - pressPos;
            // A click selects the point, whereas a drag leaves the selection cleared at the press.
            // An offset of (2, 2) is about 2.8 pixels and counts as a click; (3, 0) already counts
            // as a drag.
            if (std::hypot(d.x(), d.y()) < kClickTolerance && isObjectKey(pressedKey->first)) {
                selectedKeys = {*pressedKey};
                update();
            }
            pressedKey.reset();
        }
        setCursor(editing_.hoverKey ? Qt::OpenHandCursor : Qt::ArrowCursor);
        emitDragEndSignals();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void SlopeCanvas::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(e);
        return;
    }
    const QPointF pos = e->position();
    if (editing_.drawingEnabled) {
        // Qt delivers the second press as a double-click rather than a press, so it finishes the
        // drawing without adding another point.
        Q_EMIT drawingCompleteRequested();
        return;
    }
    const bool onHandle = hitTestAnySelectable(pos).has_value();
    if (view_.regionsMode && !editing_.objectDeleteMode && !onHandle)
        if (const auto region = regionAt(pos)) {
            // Without a band, the release that follows does not run releaseRubberBand(), which
            // could clear a selection made in response to the double-click.
            editing_.rubberBandStart.reset();
            rubberBandEnd.reset();
            Q_EMIT regionDoubleClicked(*region);
            return;
        }
    if (!editing_.objectDeleteMode && !onHandle) {
        const std::vector<QRectF> bands = axisBands();
        // The sizes are checked because there may be fewer than two bands. Where they overlap, the
        // second one wins because it is tested first.
        if (bands.size() > 1 && bands[1].contains(pos)) {
            Q_EMIT axisDoubleClicked(true);
            return;
        }
        if (!bands.empty() && bands[0].contains(pos)) {
            Q_EMIT axisDoubleClicked(false);
            return;
        }
        if (contourAt(pos)) {
            Q_EMIT contourDoubleClicked();
            return;
        }
    }
    // Qt's default handler passes the event on to mousePressEvent(), so an unclaimed double-click
    // acts as another press and quick clicking loses nothing.
    QWidget::mouseDoubleClickEvent(e);
}

void SlopeCanvas::wheelEvent(QWheelEvent *e) {
    // The two factors are reciprocals, 0.9 and 1/0.9, so one step each way multiplies to 1 and
    // restores the scale.
    applyZoom(e->position(), e->angleDelta().y() > 0 ? 0.9 : 1.1111111111111112);
    e->accept();
}

void SlopeCanvas::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape && editing_.labelMoveRegion >= 0) {
        editing_.labelMoveRegion = -1;
        unsetCursor();
        update();
        return;
    }
    // Tested before the drawing check below, so Enter also ends picking while drawing is enabled.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && editing_.picking) {
        Q_EMIT pickingFinished();
        return;
    }
    // While drawing or deleting, Select All and Delete are not acted on here; the base class
    // ignores the key, so a parent may take it.
    if (editing_.drawingEnabled || editing_.objectDeleteMode) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        selectAllObjects();
        return;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        Q_EMIT deleteSelectionRequested();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SlopeCanvas::leaveEvent(QEvent *e) {
    // With the pointer outside there is no valid position, so it is forgotten, and the preview
    // loses the segment that ran to the mouse.
    lastMouseWorld.reset();
    if (editing_.previewCursor) {
        editing_.previewCursor.reset();
        update();
    }
    Q_EMIT mouseLeftWidget();
    QWidget::leaveEvent(e);
}
