// Geometry editing: the section tools and their modes (routing of clicks, finishing, cancelling,
// Select and Escape, the draw bar) and drawing new regions on the canvas.
#include "app/MainWindow.h"
#include "app/mainwindow_geometry_edit_shared.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryPage.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <map>

using geometry_edit::report;
namespace kind = geometry_edit;

// ---------------------------------------------------------------------------------------------
// Modes

bool MainWindow::anySectionToolActive() const {
    // Select counts as the active tool exactly when this is false, so a new mode needs its flag
    // added here to make the Select button follow it.
    return drawingNewRegion || drawingSplitLine || drawingCrackLine || drawingWaterTable || placingDxfLine ||
           moveOffsetPicking || annotationMode != 0 || (moveObjectAction && moveObjectAction->isChecked()) ||
           (deleteObjectAction && deleteObjectAction->isChecked());
}

void MainWindow::refreshSelectAction() {
    if (selectAction)
        selectAction->setChecked(!anySectionToolActive());
}

// Rebuilds the bar from the mode flags alone, so it has to be called after a flag or a point count
// changes, not before. The first matching mode wins, with DXF placing ahead of the rest.
void MainWindow::refreshDrawOverlay() {
    refreshSelectAction();
    if (!drawBar || !drawBarText || !drawBarFinish)
        return;
    const QString finishes = tr("double click or Enter finishes");
    QString text;
    QString finishText = tr("Finish");
    bool finishShown = true;
    bool finishEnabled = false;
    if (placingDxfLine) {
        // The DXF line placing keeps its own text in the bar.
        text = drawBarText->text();
        finishText = tr("Confirm split");
        // Confirming becomes possible once the line has stopped following the mouse.
        finishEnabled = !dxfLineFollowsMouse;
    } else if (drawingNewRegion) {
        text = tr("Region: %n point(s); ", nullptr, int(newRegionPointIds.size())) + finishes;
        // This counts clicked corners, repeats included; onFinishNewRegion makes the stricter test
        // for three distinct ones.
        finishEnabled = newRegionPointIds.size() >= 3;
    } else if (drawingSplitLine) {
        text = tr("Split line: %n point(s); ", nullptr, int(splitLinePoints.size())) + finishes;
        finishEnabled = splitLinePoints.size() >= 2;
    } else if (annotationMode == 1) {
        text = tr("Text: click where the label goes");
        finishShown = false;
    } else if (annotationMode == 2) {
        text = tr("Arrow: click its tail, then its head");
        finishShown = false;
    }
    // An empty text stands for no bar. The overlays are laid out again only if the bar was
    // showing, so repeated calls while idle cost little.
    if (text.isEmpty()) {
        if (!drawBar->isHidden()) {
            drawBar->hide();
            layoutCanvasOverlays();
        }
        return;
    }
    drawBarText->setText(text);
    drawBarFinish->setText(finishText);
    drawBarFinish->setVisible(finishShown);
    drawBarFinish->setEnabled(finishEnabled);
    if (drawBarDxfMove)
        drawBarDxfMove->setVisible(placingDxfLine);
    drawBar->show();
    layoutCanvasOverlays();
}

// Every drawing click on the section arrives here, whatever the mode, and goes to the first mode
// that is on. In region mode it reuses a nearby point or creates one, then adds that corner to the
// outline. With no mode on, the click does nothing.
void MainWindow::onCanvasPointClickedForNewRegion(double x, double y) {
    tarvelo::ProjectState &project = document_->edit();
    // Once the line no longer follows the mouse, clicks are swallowed here instead of reaching
    // another mode.
    if (placingDxfLine) {
        if (dxfLineFollowsMouse)
            followDxfLineTo(x, y);
        return;
    }
    if (drawingSplitLine) {
        onCanvasPointClickedForSplitLine(x, y);
        return;
    }
    if (annotationMode != 0) {
        onCanvasPointClickedForAnnotation(x, y);
        return;
    }
    if (!drawingNewRegion)
        return;

    // The corner click of a new region.
    const double radius = canvas && canvas->objectSnapEnabled ? snapSize : 1e-6;
    int corner = 0;
    bool found = false;
    double best = 0.0;
    // Picks the nearest point within the radius, not the first: with a radius of 0.5 and points
    // 0.4 and 0.2 away, the second is taken. At equal distances the later point in the list wins.
    // With object snap off, the 1e-6 radius still recognises a click on the very same spot.
    for (const slope_stability::RegionPoint &p : project.points) {
        const double distance = std::hypot(p.x - x, p.y - y);
        if (distance <= radius && (!found || distance <= best)) {
            found = true;
            best = distance;
            corner = p.id;
        }
    }
    if (!found) {
        if (canvas) {
            // Moving the click onto a region's edge is what later lets shareVerticesWithNewRegion
            // recognise the point as lying on that edge and add it to the neighbour's outline.
            if (const std::optional<QPointF> onEdge = canvas->nearestRegionEdgePoint(x, y)) {
                x = onEdge->x();
                y = onEdge->y();
            }
        }
        corner = nextPointId();
        project.points.push_back({corner, x, y});
        // Only points made by this drawing are remembered here, so that cancelling removes them
        // and leaves reused points alone.
        newRegionCreatedPointIds.push_back(corner);
    }
    if (!newRegionPointIds.empty()) {
        // The second press of a double click lands on the corner just added and is dropped, so the
        // outline gets no zero-length edge.
        if (corner == newRegionPointIds.back())
            return;
        // Clicking the first corner again closes the region without storing it twice: after 4, 5,
        // 6 a click on 4 finishes with 4, 5, 6. With only two corners the click is added like any
        // other.
        if (newRegionPointIds.size() >= 3 && corner == newRegionPointIds.front()) {
            onFinishNewRegion();
            return;
        }
    }
    newRegionPointIds.push_back(corner);
    refreshPointsTable();
    if (canvas) {
        SlopeCanvas::PointList preview;
        // Ids are looked up afresh, so the preview follows the points' current coordinates; an id
        // with no point is left out.
        for (int id : newRegionPointIds) {
            const auto point = std::find_if(project.points.begin(), project.points.end(),
                                            [id](const slope_stability::RegionPoint &p) { return p.id == id; });
            if (point != project.points.end())
                preview.emplace_back(point->x, point->y);
        }
        canvas->setDrawingPreview(preview, true);
    }
    geometryPage_->showNewRegionPointCount(int(newRegionPointIds.size()));
    refreshDrawOverlay();
}

void MainWindow::onCanvasDrawingFinishRequested() {
    // A right click finishes a line being drawn; a placed DXF line waits for Finish, Enter or a double click.
    if (drawingNewRegion || drawingSplitLine || drawingCrackLine || drawingWaterTable)
        finishPolylineDrawing();
}

// True means a line mode was on and has been told to finish, not that it succeeded: a region with
// too few corners reports an error, stays in drawing mode and still gives true here.
bool MainWindow::finishPolylineDrawing() {
    if (drawingNewRegion)
        onFinishNewRegion();
    else if (drawingSplitLine)
        onFinishSplitLine();
    else if (drawingCrackLine)
        onFinishTensionCrack();
    else if (drawingWaterTable)
        onFinishDrawWaterTable();
    else if (placingDxfLine)
        onConfirmDxfLine();
    else
        return false;
    return true;
}

void MainWindow::cancelMoveOffsetPick() {
    if (moveOffsetDialog) {
        // The member is cleared before reject(), so whatever the rejection sets off already finds
        // no open dialog and cannot come back here to close it again.
        QDialog *dialog = moveOffsetDialog;
        moveOffsetDialog.clear();
        dialog->reject();
    }
    if (moveOffsetPicking) {
        moveOffsetPicking = false;
        if (canvas)
            canvas->pickingMode = false;
        refreshSelectAction();
    }
}

// Cancelling goes through each mode's own cancel method where it has one, because that is what
// takes the half-drawn points back out. Annotation mode is not touched; cancelAnyDrawing ends
// that.
void MainWindow::cancelAllDrawingModes() {
    cancelMoveOffsetPick();
    if (drawingNewRegion)
        onCancelNewRegion();
    if (drawingSplitLine)
        onCancelSplitLine();
    if (drawingWaterTable) {
        drawingWaterTable = false;
        if (canvas) {
            canvas->setDrawingEnabled(false);
            canvas->clearDrawingPreview();
        }
    }
    refreshDrawOverlay();
}

// Ends one mode per call, annotation before the others, unlike cancelAllDrawingModes, which goes
// through its modes one after another.
void MainWindow::cancelAnyDrawing() {
    const auto drawingOff = [this] {
        if (canvas) {
            canvas->setDrawingEnabled(false);
            canvas->clearDrawingPreview();
        }
    };
    if (annotationMode != 0) {
        annotationMode = 0;
        annotationClicks.clear();
        drawingOff();
        if (statusLine)
            statusLine->clear();
    } else if (drawingNewRegion) {
        onCancelNewRegion();
    } else if (drawingSplitLine) {
        onCancelSplitLine();
    } else if (drawingWaterTable) {
        drawingWaterTable = false;
        drawingOff();
    }
    refreshDrawOverlay();
}

// Returns whether anything was selected before the call, so callers report a cleared selection
// only when there was one. The canvas is asked for its count before it is cleared for that reason.
bool MainWindow::clearAllPicks() {
    bool any = false;
    if (canvas) {
        any = canvas->selectedObjectCount() > 0;
        canvas->clearSelection();
    }
    for (QTableWidget *table : {geometryPage_->pointsTable(), geometryPage_->regionsTable(), reinforcementTable}) {
        if (table && table->selectionModel() && table->selectionModel()->hasSelection()) {
            any = true;
            table->clearSelection();
        }
    }
    return any;
}

void MainWindow::onSelectMode() {
    // Read before anything is cancelled, since the calls below clear the flags it is made from.
    const bool toolWasActive = anySectionToolActive();
    while (annotationMode != 0) {
        // The loop stops if a cancel leaves the mode unchanged, so it cannot spin for ever.
        const int before = annotationMode;
        cancelAnyDrawing();
        if (annotationMode == before)
            break;
    }
    cancelAllDrawingModes();
    for (QAction *action : {moveObjectAction, deleteObjectAction}) {
        if (action)
            action->setChecked(false);
    }
    refreshSelectAction();
    const bool anythingSelected = clearAllPicks();
    // Reported last, so this replaces any message the cancelled mode left, such as the one from
    // onCancelNewRegion.
    if (toolWasActive)
        report(statusLine, kind::kNeutral, tr("Back to normal editing."));
    else if (anythingSelected)
        report(statusLine, kind::kNeutral, tr("Selection cleared."));
}

// One press undoes one layer: the move/offset pick, then an annotation, a drawing, the Move or
// Delete Object mode, and only when none of these is on, the selection. Each branch returns, so a
// selection survives the press that ends a tool.
void MainWindow::onEscapePressed() {
    if (moveOffsetPicking) {
        cancelMoveOffsetPick();
        report(statusLine, kind::kNeutral, tr("Move / Offset cancelled."));
        return;
    }
    if (annotationMode != 0) {
        cancelAnyDrawing();
        report(statusLine, kind::kNeutral, tr("Drawing cancelled."));
        return;
    }
    if (drawingNewRegion || drawingSplitLine || drawingCrackLine || drawingWaterTable || placingDxfLine) {
        cancelAllDrawingModes();
        report(statusLine, kind::kNeutral, tr("Drawing cancelled."));
        return;
    }
    if ((moveObjectAction && moveObjectAction->isChecked()) ||
        (deleteObjectAction && deleteObjectAction->isChecked())) {
        for (QAction *action : {moveObjectAction, deleteObjectAction}) {
            if (action)
                action->setChecked(false);
        }
        report(statusLine, kind::kNeutral, tr("Back to normal editing."));
        return;
    }
    if (clearAllPicks())
        report(statusLine, kind::kNeutral, tr("Selection cleared."));
}

// Move Object and Delete Object exclude each other: switching one on unchecks the other before the
// canvas is told of the new mode.
void MainWindow::onMoveObjectModeToggled(bool on) {
    if (on && deleteObjectAction && deleteObjectAction->isChecked())
        deleteObjectAction->setChecked(false);
    if (canvas)
        canvas->setObjectSelectionMode(on);
    report(statusLine, kind::kInfo,
           on ? QStringLiteral("Move Object mode ON: click an object to select and drag all of it.")
              : QStringLiteral("Move Object mode off: back to moving individual points."));
    refreshSelectAction();
}

void MainWindow::onDeleteObjectModeToggled(bool on) {
    if (on && moveObjectAction && moveObjectAction->isChecked())
        moveObjectAction->setChecked(false);
    if (canvas)
        canvas->setObjectDeleteMode(on);
    if (on)
        report(statusLine, kind::kError,
               QStringLiteral("Delete Object mode ON: click an object to remove it (Ctrl+Z undoes)."));
    else
        report(statusLine, kind::kInfo, QStringLiteral("Delete Object mode off."));
    refreshSelectAction();
}

void MainWindow::setSectionToolsEnabled(bool enabled) {
    // Both are needed: the first call leaves annotation mode on, and the second ends it.
    if (!enabled) {
        cancelAllDrawingModes();
        cancelAnyDrawing();
    }
    for (QAction *action : drawToolActions) {
        if (action)
            action->setEnabled(enabled);
    }
    for (QAction *action : {moveObjectAction, deleteObjectAction}) {
        if (!action)
            continue;
        // Unchecked before it is disabled, as the user could not switch off a greyed-out mode.
        if (!enabled)
            action->setChecked(false);
        action->setEnabled(enabled);
    }
    if (showPage)
        showPage->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// Drawing new regions

void MainWindow::onDrawNewRegionClicked() {
    // Runs first so that a region still being drawn is cancelled and its new points removed before
    // the lists are emptied; emptied first, they would leave those points in the document.
    cancelAllDrawingModes();
    drawingNewRegion = true;
    // Finishing a region leaves both lists filled. Without this, cancelling the next drawing would
    // erase points the finished region uses.
    newRegionPointIds.clear();
    newRegionCreatedPointIds.clear();
    if (canvas) {
        canvas->setDrawingEnabled(true);
        canvas->setDrawingPreview({}, false);
    }
    geometryPage_->showNewRegionDrawing(true);
    report(statusLine, kind::kInfo,
           tr("Click points on the section to draw a new region (clicking near an existing point reuses it). "
              "Need at least 3."));
    refreshDrawOverlay();
}

void MainWindow::onFinishNewRegion() {
    tarvelo::ProjectState &project = document_->edit();
    // Outlines close implicitly from the last corner to the first, so a repeated closing corner is
    // dropped: 1, 2, 3, 1 becomes 1, 2, 3.
    while (newRegionPointIds.size() > 3 && newRegionPointIds.back() == newRegionPointIds.front())
        newRegionPointIds.pop_back();
    // Three distinct corners: an outline such as 1, 2, 1 encloses nothing.
    std::vector<int> distinct = newRegionPointIds;
    // unique only removes neighbours, hence the sort; it works on a copy because the order of the
    // corners is the outline's shape.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Returning here leaves the drawing mode on and the corners in place, so the user can go on
    // clicking.
    if (distinct.size() < 3) {
        report(statusLine, kind::kError, tr("Need at least 3 points to finish a region."));
        return;
    }
    slope_stability::Region region;
    region.id = nextRegionId();
    region.point_ids = newRegionPointIds;
    region.unit_weight = 18.0;
    region.c = 10.0;
    region.phi_deg = 25.0;
    region.pore_pressure_acts = true;
    // regionMaterialIds runs parallel to regions, with -1 for no material. A short list is filled
    // up first: with 3 regions and 1 entry it grows to 3, and the push below makes 4 for 4
    // regions. Otherwise the new entry would belong to an older region.
    project.regionMaterialIds.resize(project.regions.size(), -1);
    project.regions.push_back(region);
    project.regionMaterialIds.push_back(-1);
    // Needs the region already in the list, as it works by index and changes the stored outlines,
    // the neighbours' as well as the new one.
    const QStringList notes = shareVerticesWithNewRegion(int(project.regions.size()) - 1);

    // Cleared before the overlay refresh, which reads this flag to decide whether the bar is
    // shown.
    drawingNewRegion = false;
    if (canvas) {
        canvas->setDrawingEnabled(false);
        canvas->clearDrawingPreview();
    }
    geometryPage_->showNewRegionDrawing(false);
    refreshDrawOverlay();
    refreshPointsTable();
    refreshRegionsTable();
    updateCanvasFromInputs();
    // Committed after the corners have been shared, so the region, its points and the changes to
    // its neighbours belong to one step.
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Draw New Region"));
    QString message =
        QStringLiteral("Region %1 created with %2 points; set its material properties in the Regions table.")
            .arg(region.id)
            .arg(project.regions.back().point_ids.size());
    if (!notes.isEmpty())
        message += QLatin1Char(' ') + notes.join(QStringLiteral(", ")) + QLatin1Char('.');
    report(statusLine, kind::kDone, message);
}

void MainWindow::onCancelNewRegion() {
    tarvelo::ProjectState &project = document_->edit();
    if (!newRegionCreatedPointIds.empty()) {
        const std::vector<int> created = newRegionCreatedPointIds;
        // Removes exactly the points this drawing created. Existing points that were clicked as
        // corners stay, as other regions may use them.
        project.points.erase(std::remove_if(project.points.begin(), project.points.end(),
                                            [&created](const slope_stability::RegionPoint &p) {
                                                return std::find(created.begin(), created.end(), p.id) != created.end();
                                            }),
                             project.points.end());
        newRegionCreatedPointIds.clear();
    }
    drawingNewRegion = false;
    newRegionPointIds.clear();
    if (canvas) {
        canvas->setDrawingEnabled(false);
        canvas->clearDrawingPreview();
    }
    geometryPage_->showNewRegionDrawing(false);
    refreshDrawOverlay();
    refreshPointsTable();
    redrawKeepingResults();
    report(statusLine, kind::kNeutral, tr("Region drawing canceled."));
}

namespace {

using PointMap = std::map<int, std::pair<double, double>>;

// Inserts into an outline every candidate that lies inside one of its edges (more than 1e-6 m
// from both ends, within 1e-6 m of the edge); returns the inserted ids by edge, then along it.
std::vector<int> insertOnEdges(std::vector<int> &outline, const std::vector<int> &candidates, const PointMap &at) {
    // Edges are walked on this copy while the result is built separately, so a point inserted on
    // one edge does not create new edges to test.
    const std::vector<int> before = outline;
    const std::size_t n = before.size();
    if (n < 1)
        return {};
    std::vector<int> rebuilt;
    std::vector<int> inserted;
    for (std::size_t i = 0; i < n; ++i) {
        rebuilt.push_back(before[i]);
        const auto a = at.find(before[i]);
        // The modulo joins the last corner back to the first, so the closing edge is tested too.
        const auto b = at.find(before[(i + 1) % n]);
        if (a == at.end() || b == at.end())
            continue; // an id without a point has no edge to test
        const double ax = a->second.first, ay = a->second.second;
        const double dx = b->second.first - ax, dy = b->second.second - ay;
        const double length2 = dx * dx + dy * dy;
        // Corners less than 1e-9 m apart form no usable edge, and dividing by length2 below would
        // blow up.
        if (length2 < 1e-18)
            continue;
        const double length = std::sqrt(length2);
        std::vector<std::pair<double, int>> kept;
        for (int id : candidates) {
            if (std::find(before.begin(), before.end(), id) != before.end())
                continue;
            const auto p = at.find(id);
            if (p == at.end())
                continue;
            // t is the point's position along the edge, 0 at a and 1 at b. From (0, 0) to (10, 0),
            // the point (4, 0) gives 40 / 100 = 0.4, which is 4 m from one end and 6 m from the
            // other, so it is kept if it is also close enough sideways.
            const double t = ((p->second.first - ax) * dx + (p->second.second - ay) * dy) / length2;
            if (!(t * length > 1e-6 && (1.0 - t) * length > 1e-6))
                continue;
            const double distance = std::hypot(p->second.first - (ax + t * dx), p->second.second - (ay + t * dy));
            if (distance > 1e-6)
                continue;
            kept.emplace_back(t, id);
        }
        // Sorting by t keeps the outline running from a to b: on an edge 1 to 2, id 7 at 0.7 and
        // id 5 at 0.3 give 1, 5, 7, 2. Any other order would make the outline double back.
        std::sort(kept.begin(), kept.end());
        for (const auto &[t, id] : kept) {
            rebuilt.push_back(id);
            inserted.push_back(id);
        }
    }
    outline = rebuilt;
    return inserted;
}

} // namespace

// Makes touching regions share corners in both directions: first the others gain the new region's
// corners that lie on their edges, then the new region gains theirs. Only outlines change; no
// point is created or moved. An index out of range gives no notes and changes nothing.
QStringList MainWindow::shareVerticesWithNewRegion(int index) {
    tarvelo::ProjectState &project = document_->edit();
    QStringList notes;
    if (index < 0 || index >= int(project.regions.size()))
        return notes;
    PointMap at;
    for (const slope_stability::RegionPoint &p : project.points)
        at[p.id] = {p.x, p.y}; // a repeated id: the later point wins
    const std::vector<int> candidates = project.regions[std::size_t(index)].point_ids;
    for (int k = 0; k < int(project.regions.size()); ++k) {
        if (k == index)
            continue;
        for (int id : insertOnEdges(project.regions[std::size_t(k)].point_ids, candidates, at))
            notes << QStringLiteral("Point %1 added to Region %2").arg(id).arg(project.regions[std::size_t(k)].id);
    }
    // Gathered without repeats, because insertOnEdges would insert an id once for each time it is
    // listed. Corners the first pass copied from the new region do no harm, being already in its
    // outline and so skipped.
    std::vector<int> others;
    for (int k = 0; k < int(project.regions.size()); ++k) {
        if (k == index)
            continue;
        for (int id : project.regions[std::size_t(k)].point_ids) {
            if (std::find(others.begin(), others.end(), id) == others.end())
                others.push_back(id);
        }
    }
    slope_stability::Region &added = project.regions[std::size_t(index)];
    for (int id : insertOnEdges(added.point_ids, others, at))
        notes << QStringLiteral("Point %1 added to Region %2").arg(id).arg(added.id);
    return notes;
}
