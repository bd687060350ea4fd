// The section editor: its tools and their modes (routing of clicks, finishing, cancelling,
// Select and Escape, the draw bar), drawing new regions on the canvas, and the canvas kept in
// step with the document.
#include "inputs/SectionEditor.h"
#include "inputs/SectionScene.h"

#include "canvas/SlopeCanvas.h"
#include "engine/geometry_region.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"

#include <QDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace tarvelo {

namespace {

using Mode = SectionEditorServices::ObjectMode;

} // namespace

// Canvas signals carry all the input of the tools: one click signal serves every tool and is
// routed by the mode flags. A request to finish and a request to complete come in on separate
// connections because a placed DXF line answers only the second. The connections all have this
// editor as their context, so they end with it.
SectionEditor::SectionEditor(ProjectDocument *document, QUndoStack *undoStack, SlopeCanvas *canvas,
                             StatusLine *statusLine, SectionEditorServices *services, QObject *parent)
    : QObject(parent), document_(document), undoStack_(undoStack), canvas_(canvas), statusLine_(statusLine),
      services_(services) {
    connect(canvas_, &SlopeCanvas::boundaryPointMoved, this, &SectionEditor::onCanvasRegionPointMoved);
    connect(canvas_, &SlopeCanvas::objectDeleteRequested, this, &SectionEditor::onCanvasObjectDeleteRequested);
    connect(canvas_, &SlopeCanvas::deleteSelectionRequested, this, &SectionEditor::onDeleteSelection);
    connect(canvas_, &SlopeCanvas::pickingFinished, this, &SectionEditor::onMoveOffset);
    // Shared by a change of selection and a step of the undo stack, since either can change what
    // the dialog should show. The dialog comes and goes while the connections stay, so both its
    // existence and its visibility are tested at each call.
    const auto refreshMoveOffset = [this] {
        if (moveOffsetDialog_ && moveOffsetDialog_->isVisible())
            showMoveOffsetPosition(moveOffsetDialog_);
    };
    connect(canvas_, &SlopeCanvas::selectionChanged, this, refreshMoveOffset);
    connect(undoStack_, &QUndoStack::indexChanged, this, refreshMoveOffset);
    // The flag is lowered before the check runs, so a true left behind by an earlier move cannot
    // be taken for the result of this one.
    canvas_->setMoveCheck([this](const std::map<SlopeCanvas::ObjectKey, QPointF> &previous) {
        sceneShowsLastMove_ = false;
        return checkRegionMove(previous);
    });
    // A change of the records from elsewhere during a drag leaves the drop to build the scene again.
    for (const auto changed :
         {&ProjectDocument::sectionChanged, &ProjectDocument::materialsChanged, &ProjectDocument::annotationsChanged,
          &ProjectDocument::viewPrefsChanged, &ProjectDocument::waterChanged, &ProjectDocument::loadsChanged,
          &ProjectDocument::reinforcementChanged, &ProjectDocument::snapshotApplied})
        connect(document_, changed, this, [this] { sceneShowsLastMove_ = false; });
    connect(document_, &ProjectDocument::caseSwitched, this, [this] { sceneShowsLastMove_ = false; });
    connect(canvas_, &SlopeCanvas::drawingFinishRequested, this, &SectionEditor::onCanvasDrawingFinishRequested);
    connect(canvas_, &SlopeCanvas::drawingCompleteRequested, this, [this] { finishPolylineDrawing(); });
    connect(canvas_, &SlopeCanvas::boundaryDragFinished, this, &SectionEditor::onCanvasBoundaryDragFinished);
    connect(canvas_, &SlopeCanvas::boundaryPointInserted, this, &SectionEditor::onCanvasRegionPointInserted);
    connect(canvas_, &SlopeCanvas::boundaryPointDeleteRequested, this,
            &SectionEditor::onCanvasRegionPointDeleteRequested);
    connect(canvas_, &SlopeCanvas::pointClicked, this, &SectionEditor::onCanvasPointClickedForNewRegion);
    connect(canvas_, &SlopeCanvas::mouseWorldPositionChanged, this, &SectionEditor::onCanvasMouseMovedForDxfLine);
    // Queued, so the Select state is worked out only when control is back in the event loop. By
    // then the handler that switched drawing on or off has also finished setting its mode flags,
    // whichever of the two it did first.
    connect(
        canvas_, &SlopeCanvas::drawingEnabledChanged, this, [this] { refreshSelectAction(); }, Qt::QueuedConnection);
}

// The signal connections end with this object by themselves. The move check is a plain callback
// that captured this, so it has to be taken off the canvas by hand.
SectionEditor::~SectionEditor() {
    // The check reaches back into this editor.
    if (canvas_)
        canvas_->setMoveCheck(nullptr);
}

// Signals only a real change, so cancelling a drawing that is already off stays silent. The flag
// is stored before the signal goes out, and a listener that asks for the mode sees the new value.
void SectionEditor::setDrawingNewRegion(bool drawing) {
    if (drawingNewRegion_ == drawing)
        return;
    drawingNewRegion_ = drawing;
    Q_EMIT drawingNewRegionChanged(drawing);
}

QWidget *SectionEditor::dialogParent() const {
    return canvas_->window();
}

// ---------------------------------------------------------------------------------------------
// Modes

bool SectionEditor::anySectionToolActive() const {
    // This one expression decides whether Select appears checked and what onSelectMode reports.
    // The flag of a new tool has to be added here, or Select stays checked while that tool is
    // taking clicks.
    return drawingNewRegion_ || drawingSplitLine_ || dxfLinePending_ || moveOffsetPicking_ || annotationMode_ != 0 ||
           drawingReinforcement_ || services_->isObjectModeOn(Mode::Move) || services_->isObjectModeOn(Mode::Delete) ||
           drawingWaterTable_ || drawingCrackLine_ || drawingLiveLoad_ || blockGridDrawSide_ != 0;
}

void SectionEditor::refreshSelectAction() {
    services_->setSelectChecked(!anySectionToolActive());
}

// Builds the whole bar afresh from the mode flags at each call, so nothing of the previous tool
// lingers. Only the first active mode in this chain is described; with no tool active the state
// goes out as it was built, with just the finish text set. Call it after any change to a flag or
// to a count of points.
void SectionEditor::refreshDrawOverlay() {
    refreshSelectAction();
    DrawBarState bar;
    bar.finishText = tr("Finish");
    // A line tool: its count of points clicked, finished once it has the least it needs.
    const auto lineBar = [&bar](const QString &counted, std::size_t clicked, std::size_t least) {
        bar.text = counted + tr("double click or Enter finishes");
        // The least differs by tool: a region with 2 corners gives 2 >= 3, so Finish stays off
        // until the third click, while a split line with 2 points can be finished at once.
        bar.finishEnabled = clicked >= least;
    };
    if (dxfLinePending_) {
        bar.text = dxfLineStatus_;
        bar.finishText = tr("Confirm split");
        // Confirming needs both a line that has been placed, with no click still awaited, and a
        // split count above zero. A placed line that splits nothing leaves the button off.
        bar.finishEnabled = !dxfLineAwaitingClick_ && dxfLineSplitCount_ > 0;
        bar.dxfMoveShown = true;
        bar.dxfDx = dxfLineNudge_.first;
        bar.dxfDy = dxfLineNudge_.second;
        // The nudge buttons move by the snap spacing of the canvas, read at each refresh so that a
        // changed spacing is picked up here.
        bar.dxfStep = canvas_ ? canvas_->draftingAids().snapSpacing : 1.0;
    } else if (drawingNewRegion_) {
        lineBar(tr("Region: %n point(s); ", nullptr, int(newRegionPointIds_.size())), newRegionPointIds_.size(), 3);
    } else if (drawingSplitLine_) {
        lineBar(tr("Split line: %n point(s); ", nullptr, int(splitLinePoints_.size())), splitLinePoints_.size(), 2);
    } else if (drawingCrackLine_) {
        lineBar(tr("Tension crack line: %n point(s); ", nullptr, int(crackLineClicks_.size())), crackLineClicks_.size(),
                2);
    } else if (drawingWaterTable_) {
        lineBar(tr("Water table: %n point(s); ", nullptr, int(waterTableClicks_.size())), waterTableClicks_.size(), 2);
    } else if (drawingReinforcement_) {
        bar.text = tr("Reinforcement: click both ends");
        bar.finishShown = false;
    } else if (drawingLiveLoad_) {
        showLiveLoadDrawBar(bar);
    } else if (blockGridDrawSide_ != 0) {
        showBlockGridDrawBar(bar);
    } else if (annotationMode_ == 1) {
        bar.text = tr("Text: click where the label goes");
        bar.finishShown = false;
    } else if (annotationMode_ == 2) {
        bar.text = tr("Arrow: click its tail, then its head");
        bar.finishShown = false;
    }
    services_->showDrawBar(bar);
}

// Hands the click to the tool in progress and returns, so one click never serves two tools. The
// tests run in a fixed order, and only a click that no other tool has taken reaches the region
// code at the end. With no tool active the click is dropped there. A region corner either reuses a
// point of the document or adds one straight away, before the region itself exists.
void SectionEditor::onCanvasPointClickedForNewRegion(double x, double y) {
    ProjectState &project = document_->edit();
    // A DXF line being placed takes every click.
    if (dxfLinePending_) {
        onCanvasPointClickedForDxfLine(x, y);
        return;
    }
    if (blockGridDrawSide_ != 0) {
        onCanvasPointClickedForBlockGrid(x, y);
        return;
    }
    if (drawingSplitLine_) {
        onCanvasPointClickedForSplitLine(x, y);
        return;
    }
    if (drawingReinforcement_)
        return onCanvasPointClickedForReinforcement(x, y);
    if (drawingLiveLoad_) {
        onCanvasPointClickedForLiveLoad(x);
        return;
    }
    if (annotationMode_ != 0) {
        onCanvasPointClickedForAnnotation(x, y);
        return;
    }
    if (takeWaterToolClick(x, y))
        return;
    if (!drawingNewRegion_)
        return;

    // The corner click of a new region.
    const double radius = canvas_ && canvas_->draftingAids().objectSnap ? services_->snapDistance() : 1e-6;
    int corner = 0;
    bool found = false;
    double best = 0.0;
    for (const slope_stability::RegionPoint &p : project.points) {
        const double distance = std::hypot(p.x - x, p.y - y);
        // The nearest point wins, and because the comparison allows equality, the later of two
        // equally near points is taken. If points 4 and 9 lie at the same spot and 9 comes later
        // in the list, the corner becomes 9.
        if (distance <= radius && (!found || distance <= best)) {
            found = true;
            best = distance;
            corner = p.id;
        }
    }
    if (!found) {
        if (canvas_) {
            // A new corner is moved onto a region edge when the canvas offers one. This matters at
            // the end of the drawing: shareVerticesWithNewRegion joins a corner to a neighbour
            // only within 1e-6 of its edge, which a free click would hardly ever meet.
            if (const std::optional<QPointF> onEdge = canvas_->nearestRegionEdgePoint(x, y)) {
                x = onEdge->x();
                y = onEdge->y();
            }
        }
        corner = nextPointId();
        project.points.push_back({corner, x, y});
        // Remembered apart from the outline, because the outline also holds reused points.
        // Cancelling may erase only the points this drawing added, never those that other regions
        // already use.
        newRegionCreatedPointIds_.push_back(corner);
    }
    if (!newRegionPointIds_.empty()) {
        // A repeated click on the last corner adds nothing, which keeps edges of zero length out
        // of the outline.
        if (corner == newRegionPointIds_.back())
            return;
        // Clicking the first corner again closes the region: after 1, 2, 3 a click on 1 finishes
        // it, and the closing 1 is not stored. With fewer than three corners the same click does
        // not close anything.
        if (newRegionPointIds_.size() >= 3 && corner == newRegionPointIds_.front()) {
            onFinishNewRegion();
            return;
        }
    }
    newRegionPointIds_.push_back(corner);
    services_->refreshPointsTable();
    if (canvas_) {
        // The preview is looked up again by id rather than kept as coordinates, so it shows the
        // points where the document has them now. An id whose point no longer exists is left out.
        SlopeCanvas::PointList preview;
        for (int id : newRegionPointIds_) {
            const auto point = std::find_if(project.points.begin(), project.points.end(),
                                            [id](const slope_stability::RegionPoint &p) { return p.id == id; });
            if (point != project.points.end())
                preview.emplace_back(point->x, point->y);
        }
        canvas_->setDrawingPreview(preview, true);
    }
    Q_EMIT newRegionPointsChanged(int(newRegionPointIds_.size()));
    refreshDrawOverlay();
}

void SectionEditor::onCanvasDrawingFinishRequested() {
    // A right click finishes a line being drawn; a placed DXF line waits for Finish, Enter or a double click.
    if (drawingNewRegion_ || drawingSplitLine_ || drawingCrackLine_ || drawingWaterTable_)
        finishPolylineDrawing();
    else if (drawingReinforcement_)
        onCancelDrawReinforcement();
    else if (drawingLiveLoad_)
        onCancelDrawLiveLoad(); // a load is made only by its second click
    else if (blockGridDrawSide_ != 0)
        onCancelDrawBlockGrid(); // so is a block grid
}

// The result tells the caller whether a tool took the request, not whether the line was completed.
// A region with two corners still gives true: onFinishNewRegion reports that it needs more points
// and the drawing goes on.
bool SectionEditor::finishPolylineDrawing() {
    if (drawingNewRegion_)
        onFinishNewRegion();
    else if (drawingSplitLine_)
        onFinishSplitLine();
    else if (drawingCrackLine_)
        onFinishTensionCrack();
    else if (drawingWaterTable_)
        onFinishDrawWaterTable();
    else if (dxfLinePending_)
        onConfirmDxfLine();
    else
        return false;
    return true;
}

void SectionEditor::cancelMoveOffsetPick() {
    if (moveOffsetDialog_) {
        QDialog *dialog = moveOffsetDialog_;
        // The member is emptied before reject(), which runs the dialog's handlers at once. A
        // handler that comes back to this method then finds no dialog to reject a second time.
        moveOffsetDialog_.clear();
        dialog->reject();
    }
    if (moveOffsetPicking_) {
        moveOffsetPicking_ = false;
        if (canvas_)
            canvas_->setPicking(false);
        refreshSelectAction();
    }
}

// Ends every tool listed here, whichever are on. Each flag is tested first because a cancel does
// real work even when idle: that of a new region redraws the canvas and writes to the status line.
// Text and arrow drawing and the Move and Delete object modes are not covered, so callers that
// must end those do it themselves.
void SectionEditor::cancelAllDrawingModes() {
    if (dxfLinePending_)
        onCancelDxfLine();
    cancelMoveOffsetPick();
    if (drawingNewRegion_)
        onCancelNewRegion();
    if (drawingSplitLine_)
        onCancelSplitLine();
    if (drawingCrackLine_)
        onCancelDrawTensionCrack();
    if (drawingWaterTable_)
        onCancelDrawWaterTable();
    if (drawingReinforcement_)
        onCancelDrawReinforcement();
    if (drawingLiveLoad_)
        onCancelDrawLiveLoad();
    if (blockGridDrawSide_ != 0)
        onCancelDrawBlockGrid();
    refreshDrawOverlay();
}

// Ends at most one drawing per call, the first found in this order, and is the method that also
// ends text and arrow drawing. A pending DXF line is dealt with alone and returns early, before
// any other mode is looked at.
void SectionEditor::cancelAnyDrawing() {
    const auto drawingOff = [this] {
        if (canvas_) {
            canvas_->setDrawingEnabled(false);
            canvas_->clearDrawingPreview();
        }
    };
    if (dxfLinePending_) {
        onCancelDxfLine();
        return;
    }
    if (annotationMode_ != 0) {
        annotationMode_ = 0;
        annotationClicks_.clear();
        drawingOff();
        if (statusLine_)
            statusLine_->clear();
    } else if (drawingNewRegion_) {
        onCancelNewRegion();
    } else if (drawingSplitLine_) {
        onCancelSplitLine();
    } else if (drawingWaterTable_) {
        onCancelDrawWaterTable();
    } else if (drawingCrackLine_) {
        onCancelDrawTensionCrack();
    } else if (drawingReinforcement_) {
        onCancelDrawReinforcement();
    } else if (drawingLiveLoad_) {
        onCancelDrawLiveLoad();
    } else if (blockGridDrawSide_ != 0) {
        onCancelDrawBlockGrid();
    }
    refreshDrawOverlay();
}

bool SectionEditor::clearAllPicks() {
    bool any = false;
    if (canvas_) {
        // The count is read before the selection is cleared, as afterwards it would tell nothing.
        // The tables are cleared in a step of their own, so a selection on the canvas cannot cut
        // that call short.
        any = canvas_->selectedObjectCount() > 0;
        canvas_->clearSelection();
    }
    if (services_->clearTableSelections())
        any = true;
    return any;
}

void SectionEditor::onSelectMode() {
    // Taken before anything is cancelled, since the cancels below lower the very flags it reads.
    // The closing message depends on it.
    const bool toolWasActive = anySectionToolActive();
    while (annotationMode_ != 0) {
        // If a pass leaves the mode as it was, the comparison ends the loop, so it cannot run
        // forever.
        const int before = annotationMode_;
        cancelAnyDrawing();
        if (annotationMode_ == before)
            break;
    }
    cancelAllDrawingModes();
    services_->setObjectModeOn(Mode::Move, false);
    services_->setObjectModeOn(Mode::Delete, false);
    refreshSelectAction();
    // Select does everything in one go: it ends the tools, drops the selection and hides the
    // results. Only one message follows, with hidden results coming before the return to editing,
    // and that before the cleared selection.
    const bool anythingSelected = clearAllPicks();
    if (hideResultsOnSection())
        return; // it has said so
    if (toolWasActive)
        report(statusLine_, kind::kNeutral, tr("Back to normal editing."));
    else if (anythingSelected)
        report(statusLine_, kind::kNeutral, tr("Selection cleared."));
}

// Each press undoes one layer, the innermost first: a point pick, a placed DXF line, a text or
// arrow, the other drawings, the object modes, and last the selection together with the results.
// With a region half drawn and an object selected, the first press cancels the drawing and a
// second one clears the selection.
void SectionEditor::onEscapePressed() {
    if (moveOffsetPicking_) {
        cancelMoveOffsetPick();
        report(statusLine_, kind::kNeutral, tr("Move / Offset cancelled."));
        return;
    }
    if (dxfLinePending_) {
        onCancelDxfLine(); // it says so itself
        return;
    }
    if (annotationMode_ != 0) {
        cancelAnyDrawing();
        report(statusLine_, kind::kNeutral, tr("Drawing cancelled."));
        return;
    }
    if (drawingNewRegion_ || drawingSplitLine_ || drawingReinforcement_ || drawingWaterTable_ || drawingCrackLine_ ||
        drawingLiveLoad_ || blockGridDrawSide_ != 0) {
        cancelAllDrawingModes();
        report(statusLine_, kind::kNeutral, tr("Drawing cancelled."));
        return;
    }
    if (services_->isObjectModeOn(Mode::Move) || services_->isObjectModeOn(Mode::Delete)) {
        services_->setObjectModeOn(Mode::Move, false);
        services_->setObjectModeOn(Mode::Delete, false);
        report(statusLine_, kind::kNeutral, tr("Back to normal editing."));
        return;
    }
    const bool anythingSelected = clearAllPicks();
    if (hideResultsOnSection())
        return; // it has said so
    if (anythingSelected)
        report(statusLine_, kind::kNeutral, tr("Selection cleared."));
}

// Returns true only when it has hidden something and reported it, so callers can leave out their
// own message. Results already hidden, or a canvas without a critical factor of safety, give false
// and change nothing.
bool SectionEditor::hideResultsOnSection() {
    if (!canvas_ || canvas_->resultsAreHidden() || !canvas_->hasCriticalFs())
        return false;
    // The result layers stay in the canvas, undrawn, until they are shown again or replaced.
    canvas_->setResultsHidden(true);
    report(statusLine_, kind::kNeutral, tr("Results hidden; click a case to show them again."));
    return true;
}

void SectionEditor::showResultsOnSection() {
    if (!canvas_ || !canvas_->resultsAreHidden())
        return;
    canvas_->setResultsHidden(false);
    report(statusLine_, kind::kInfo, tr("Results shown again."));
}

// Move and Delete exclude each other. Only switching a mode on touches the other one, so the
// switch-off this causes cannot come back and turn off the mode just chosen.
void SectionEditor::onMoveObjectModeToggled(bool on) {
    if (on)
        onCancelDrawBlockGrid();
    if (on && services_->isObjectModeOn(Mode::Delete))
        services_->setObjectModeOn(Mode::Delete, false);
    if (canvas_)
        canvas_->setObjectSelectionMode(on);
    report(statusLine_, kind::kInfo,
           on ? QStringLiteral("Move Object mode ON: click an object to select and drag all of it.")
              : QStringLiteral("Move Object mode off: back to moving individual points."));
    refreshSelectAction();
}

void SectionEditor::onDeleteObjectModeToggled(bool on) {
    if (on)
        onCancelDrawBlockGrid();
    if (on && services_->isObjectModeOn(Mode::Move))
        services_->setObjectModeOn(Mode::Move, false);
    if (canvas_)
        canvas_->setObjectDeleteMode(on);
    // The error kind marks a mode in which a plain click removes an object; nothing has failed
    // here.
    if (on)
        report(statusLine_, kind::kError,
               QStringLiteral("Delete Object mode ON: click an object to remove it (Ctrl+Z undoes)."));
    else
        report(statusLine_, kind::kInfo, QStringLiteral("Delete Object mode off."));
    refreshSelectAction();
}

void SectionEditor::setSectionToolsEnabled(bool enabled) {
    // Both cancels are needed: the first ends all the line, load and grid tools and the point
    // pick, the second reaches text and arrow drawing. They run before the commands are disabled,
    // so no tool is left on without a command to end it. Enabling cancels nothing.
    if (!enabled) {
        cancelAllDrawingModes();
        cancelAnyDrawing();
    }
    services_->setSectionCommandsEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// Drawing new regions

void SectionEditor::onDrawNewRegionClicked() {
    // This must come before the lists are cleared. If a region is already being drawn, its cancel
    // needs the created ids to take its points out of the document; with the list emptied first,
    // those points would stay behind without a region.
    cancelAllDrawingModes();
    newRegionPointIds_.clear();
    newRegionCreatedPointIds_.clear();
    setDrawingNewRegion(true);
    if (canvas_) {
        canvas_->setDrawingEnabled(true);
        canvas_->setDrawingPreview({}, false);
    }
    report(statusLine_, kind::kInfo,
           tr("Click points on the section to draw a new region (clicking near an existing point reuses it). "
              "Need at least 3."));
    refreshDrawOverlay();
}

// Turns the clicked corners into a region. The corners are already in the document, but clicks
// commit nothing, so points, region and changed neighbours go in with the one commit below. When
// the outline is refused, the mode and the corners are kept and the user can go on clicking.
void SectionEditor::onFinishNewRegion() {
    ProjectState &project = document_->edit();
    // Drops closing corners that repeat the first: 1, 2, 3, 1 becomes 1, 2, 3. It stops at three
    // entries, so 1, 2, 1 passes through unchanged and is refused by the count of distinct
    // corners, which is 2.
    while (newRegionPointIds_.size() > 3 && newRegionPointIds_.back() == newRegionPointIds_.front())
        newRegionPointIds_.pop_back();
    // Three distinct corners: an outline such as 1, 2, 1 encloses nothing.
    std::vector<int> distinct = newRegionPointIds_;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() < 3) {
        report(statusLine_, kind::kError, tr("Need at least 3 points to finish a region."));
        return;
    }
    slope_stability::Region region;
    region.id = nextRegionId();
    region.point_ids = newRegionPointIds_;
    // Starting values only, so that the region has properties until the user sets them, as the
    // closing message asks.
    region.unit_weight = 18.0;
    region.c = 10.0;
    region.phi_deg = 25.0;
    region.pore_pressure_acts = true;
    // The material ids run parallel to the regions by index, so gaps are filled before the new
    // entry is added. With 3 regions and 1 entry, the list grows to 3 and the new -1 lands at
    // index 3, beside the new region. Without the fill it would land at index 1 and belong to
    // another region.
    project.regionMaterialIds.resize(project.regions.size(), -1);
    project.regions.push_back(region);
    project.regionMaterialIds.push_back(-1);
    // Runs while the new region is still the last one, and before the redraw and the commit,
    // because it may also change the outlines of its neighbours.
    const QStringList notes = shareVerticesWithNewRegion(int(project.regions.size()) - 1);

    // The created ids stay listed until the next drawing starts. Lowering the flag keeps the
    // cancel methods away from onCancelNewRegion, which would otherwise erase the points of the
    // finished region.
    setDrawingNewRegion(false);
    if (canvas_) {
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    }
    refreshDrawOverlay();
    services_->refreshPointsTable();
    services_->refreshRegionsTable();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Section, QStringLiteral("Draw New Region"));
    // The count comes from the stored outline, so it includes points taken over from neighbours:
    // four clicked corners with one existing point on an edge are reported as 5.
    QString message =
        QStringLiteral("Region %1 created with %2 points; set its material properties in the Regions table.")
            .arg(region.id)
            .arg(project.regions.back().point_ids.size());
    if (!notes.isEmpty())
        message += QLatin1Char(' ') + notes.join(QStringLiteral(", ")) + QLatin1Char('.');
    report(statusLine_, kind::kDone, message);
}

// Takes back what the clicks added to the document: the points made by this drawing are erased,
// reused ones stay. As the section is then as it was before, nothing is committed and the redraw
// keeps the results.
void SectionEditor::onCancelNewRegion() {
    ProjectState &project = document_->edit();
    if (!newRegionCreatedPointIds_.empty()) {
        const std::vector<int> created = newRegionCreatedPointIds_;
        project.points.erase(std::remove_if(project.points.begin(), project.points.end(),
                                            [&created](const slope_stability::RegionPoint &p) {
                                                return std::find(created.begin(), created.end(), p.id) != created.end();
                                            }),
                             project.points.end());
        newRegionCreatedPointIds_.clear();
    }
    newRegionPointIds_.clear();
    setDrawingNewRegion(false);
    if (canvas_) {
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    }
    refreshDrawOverlay();
    services_->refreshPointsTable();
    redrawKeepingResults();
    report(statusLine_, kind::kNeutral, tr("Region drawing canceled."));
}

namespace {

using PointMap = std::map<int, std::pair<double, double>>;

// Inserts into an outline every candidate that lies inside one of its edges (more than 1e-6 m
// from both ends, within 1e-6 m of the edge); returns the inserted ids by edge, then along it.
std::vector<int> insertOnEdges(std::vector<int> &outline, const std::vector<int> &candidates, const PointMap &at) {
    // The edges are read from this copy while the new outline is built beside it, so a point just
    // inserted never creates a further edge to test.
    const std::vector<int> before = outline;
    const std::size_t n = before.size();
    if (n < 1)
        return {};
    // The candidates not already on the outline, found once rather than for every edge: an outline or a list of
    // candidates can be a surveyed ground of thousands of points.
    std::vector<int> sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::vector<int> outside;
    for (int id : candidates)
        if (!std::binary_search(sortedBefore.begin(), sortedBefore.end(), id))
            outside.push_back(id);
    std::vector<int> rebuilt;
    std::vector<int> inserted;
    for (std::size_t i = 0; i < n; ++i) {
        // The corner is copied before any of the tests below, so skipping an edge never loses a
        // corner.
        rebuilt.push_back(before[i]);
        const auto a = at.find(before[i]);
        const auto b = at.find(before[(i + 1) % n]);
        if (a == at.end() || b == at.end())
            continue; // an id without a point has no edge to test
        const double ax = a->second.first, ay = a->second.second;
        const double dx = b->second.first - ax, dy = b->second.second - ay;
        const double length2 = dx * dx + dy * dy;
        // A length under 1e-9 counts as no edge. This covers two corners at one spot and an
        // outline of a single point, and keeps the division by length2 away from zero.
        if (length2 < 1e-18)
            continue;
        const double length = std::sqrt(length2);
        std::vector<std::pair<double, int>> kept;
        for (int id : outside) {
            const auto p = at.find(id);
            if (p == at.end())
                continue;
            // t is the position along the edge, 0 at its start and 1 at its end. For the edge from
            // (0, 0) to (10, 0), the point (4, 0) gives 40 / 100 = 0.4, which is 4 from one end
            // and 6 from the other, and it is inserted. The point (4, 0.5) has the same t but lies
            // 0.5 off the edge and is left out.
            const double t = ((p->second.first - ax) * dx + (p->second.second - ay) * dy) / length2;
            // Written as a negated condition so that a coordinate that is not a number is skipped
            // too: every comparison with NaN is false.
            if (!(t * length > 1e-6 && (1.0 - t) * length > 1e-6))
                continue;
            const double distance = std::hypot(p->second.first - (ax + t * dx), p->second.second - (ay + t * dy));
            if (distance > 1e-6)
                continue;
            kept.emplace_back(t, id);
        }
        // Sorted by t so that several points on one edge follow it from start to end. Points found
        // at 0.7 and then 0.2 go in as 0.2, 0.7; in the order found, the outline would double back
        // on itself.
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

// Makes the new region and its neighbours name the same points along a common edge. It works in
// both directions: corners of the new region go into the edges of the others, then corners of the
// others go into the edges of the new one. Only outlines change; no point is added or moved. The
// notes name each insertion for the status line, and an index out of range gives none.
QStringList SectionEditor::shareVerticesWithNewRegion(int index) {
    ProjectState &project = document_->edit();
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
    // Collected after the first pass, so it may hold points just passed on from the new region.
    // Those do no harm: insertOnEdges leaves out ids that are already on the outline.
    std::vector<int> others; // each id once, in the order the regions first name it
    std::set<int> seen;
    for (int k = 0; k < int(project.regions.size()); ++k) {
        if (k == index)
            continue;
        for (int id : project.regions[std::size_t(k)].point_ids)
            if (seen.insert(id).second)
                others.push_back(id);
    }
    slope_stability::Region &added = project.regions[std::size_t(index)];
    for (int id : insertOnEdges(added.point_ids, others, at))
        notes << QStringLiteral("Point %1 added to Region %2").arg(id).arg(added.id);
    return notes;
}

// ---------------------------------------------------------------------------------------------
// Ids of new points and regions

int SectionEditor::nextPointId() const {
    // The namespace is spelled out because the bare name would find this member, which takes no
    // argument, instead of the free function.
    return tarvelo::nextPointId(document_->state());
}

int SectionEditor::nextRegionId() const {
    return tarvelo::nextRegionId(document_->state());
}

// ---------------------------------------------------------------------------------------------
// The canvas kept in step with the document

void SectionEditor::fitRegionRecords() {
    // The tables and the label drag write an entry per region: a region added or read without
    // one gets no offset and Custom.
    ProjectState &project = document_->edit();
    // Resizing also cuts: entries beyond the last region are dropped, so both lists match the
    // regions index by index.
    project.regionMaterialIds.resize(project.regions.size(), -1);
    project.labelOffsets.resize(project.regions.size());
}

DisplayPreferences SectionEditor::displayPreferences() const {
    DisplayPreferences preferences;
    preferences.regionLabelMode = services_->regionLabelMode();
    preferences.regionLabelsShown = services_->regionLabelsShown();
    preferences.analysisFromRight = services_->analysisFromRight();
    return preferences;
}

void SectionEditor::rebuildCanvasRegions() {
    if (!canvas_)
        return;
    // When the scene is being kept, only the layers and the signal below are renewed. Otherwise
    // the records are fitted first, since the scene is built from the same document state and
    // expects an entry for each region.
    if (!keepSceneOnRedraw_) {
        fitRegionRecords();
        scenePreferences_ = displayPreferences();
        canvas_->setScene(sceneOf(document_->state(), scenePreferences_));
    }
    // The scene draws every element; the one being redrawn and the table's picks are the editor's.
    pushReinforcementsToCanvas();
    services_->refreshTableHighlight();
    Q_EMIT sectionDrawn();
}

// Tells whether a later part of the same notification will redraw anyway, so that this one can be
// skipped. With Materials and Water both notified, Materials gives true because Water comes after
// it, while Water gives false and does the drawing. This relies on the table having the order in
// which the document notifies its parts. A part that is not in the table gives false.
bool SectionEditor::redrawFollows(ProjectDocument::Part part) const {
    static constexpr ProjectDocument::Part kRedrawing[] = {ProjectDocument::ViewPrefs, ProjectDocument::Annotations,
                                                           ProjectDocument::Materials, ProjectDocument::Section,
                                                           ProjectDocument::Water,     ProjectDocument::Loads};
    const ProjectDocument::Parts notified = document_->partsBeingNotified();
    const auto after = std::find(std::begin(kRedrawing), std::end(kRedrawing), part);
    // The first test also guards the second: for a part not found, after + 1 would point beyond
    // the end of the table.
    return after != std::end(kRedrawing) &&
           std::any_of(after + 1, std::end(kRedrawing), [notified](auto later) { return notified.testFlag(later); });
}

// Brings fields, draw bar, scene, slip surface and analysis up to date in that order, and drops
// results that no longer match the inputs unless they are to be kept. The order matters, since
// later steps draw from what the earlier ones have set.
void SectionEditor::updateCanvasFromInputs() {
    const ProjectState &project = document_->state();
    // The fields that follow the inputs first: the automatic moment axis is drawn below.
    services_->refreshInputFields();
    // The axis fields follow the canvas once the whole update has reached it.
    QTimer::singleShot(0, this, [this] { services_->refreshAxisRangeFields(); });
    refreshDrawOverlay();
    // Remembered for the end of the method: the view is fitted only when a section goes from empty
    // to not empty. Later edits leave the user's zoom alone.
    const bool wasEmpty = sectionWasEmpty_;
    sectionWasEmpty_ = project.points.empty() && project.regions.empty();
    rebuildCanvasRegions();
    if (!canvas_)
        return;
    pushSlipSurfaceToCanvas();
    services_->showAnalysisOnCanvas();
    // An action that has changed nothing (a dialog closed with OK as it opened) leaves the results.
    const bool keepResults = keepResultsOnRedraw_ || document_->unchangedInStepGroup();
    if (!keepResults) {
        canvas_->clearCriticalFsLabel();
        canvas_->setResultsHidden(false);
    }
    // While a case is being loaded, only the canvas is cleared above; the result rows and the
    // stored results of the case are left alone, as they are not made stale by an edit.
    if (!document_->loadingCase() && !keepResults) {
        services_->clearResultRows();
        document_->clearOpenCaseResults();
    }
    // The axis is set only when both coordinates are there; with one missing, the canvas keeps the
    // position it has.
    if (project.axisOriginX && project.axisOriginY)
        canvas_->setAxisPosition(*project.axisOriginX, *project.axisOriginY);
    services_->showSearchAreaOnCanvas();
    if (wasEmpty && !sectionWasEmpty_)
        canvas_->zoomToExtent();
}

void SectionEditor::redrawKeepingResults() {
    // The flag covers just this one call, including any redraw it sets off directly. It has to be
    // lowered again, or later edits would leave outdated results on the canvas.
    keepResultsOnRedraw_ = true;
    updateCanvasFromInputs();
    keepResultsOnRedraw_ = false;
}

} // namespace tarvelo
