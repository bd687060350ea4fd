// The section editor: live loads on the section, drawn by two clicks along the ground, their ends
// dragged, and deleted singly or with a selection; and the loads kept on the canvas.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"

#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <set>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace tarvelo {

namespace {

constexpr double kDrawnLoadQ = 10.0; // kPa, until the user types the load's own q
constexpr double kSameClick = 1e-6;  // m: a second click this near the first is the same click

} // namespace

// ---------------------------------------------------------------------------------------------
// Drawing

void SectionEditor::onDrawLiveLoadClicked() {
    // Other drawing modes end first and this one's flag is set after, with the click list emptied,
    // so a half-drawn load from an earlier start cannot lend its first click to the new one.
    cancelAllDrawingModes();
    drawingLiveLoad_ = true;
    liveLoadClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(true);
        canvas_->setDrawingPreview({}, false);
    }
    refreshDrawOverlay();
    report(statusLine_, kind::kInfo, tr("Click where the live load starts on the section, then where it ends."));
}

// Called once per click and only x is taken, since a live load stores no height. The size of
// liveLoadClicks_ tells which click this is: the first only sets up the guide and returns, the
// second writes the load and ends the mode.
void SectionEditor::onCanvasPointClickedForLiveLoad(double x) {
    if (!drawingLiveLoad_ || !std::isfinite(x))
        return;
    // With a first click at 12.0, a second at 12.0000005 is 5e-7 away and is ignored, so a double
    // click leaves the drawing waiting for its end instead of making a load of no width.
    if (!liveLoadClicks_.empty() && std::abs(x - liveLoadClicks_.back()) <= kSameClick)
        return;
    liveLoadClicks_.push_back(x);
    if (liveLoadClicks_.size() == 1) {
        // The guide follows the ground from the start to the pointer.
        if (canvas_) {
            canvas_->setDrawingPreviewAlongGround(true);
            canvas_->setDrawingPreview({{x, 0.0}}, false);
        }
        report(statusLine_, kind::kInfo, tr("Now click where it ends."));
        return;
    }

    // The clicks may come in either order: 18 then 12 still gives start 12 and end 18.
    const double start = std::min(liveLoadClicks_[0], liveLoadClicks_[1]);
    const double end = std::max(liveLoadClicks_[0], liveLoadClicks_[1]);
    document_->edit().liveLoads.push_back({start, end, kDrawnLoadQ});
    drawingLiveLoad_ = false;
    liveLoadClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    }
    Q_EMIT liveLoadsEdited();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Loads, QStringLiteral("Draw Live Load"));
    refreshDrawOverlay();
    report(statusLine_, kind::kDone,
           tr("Live load drawn: x %1 to %2 m, q 10 kPa; set q in the table; drag its ends or its band on the section.")
               .arg(start, 0, 'f', 2)
               .arg(end, 0, 'f', 2));
}

// Nothing reaches the document before the second click, so cancelling only drops the click and the
// preview and has no edit to commit.
void SectionEditor::onCancelDrawLiveLoad() {
    drawingLiveLoad_ = false;
    liveLoadClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    }
    refreshDrawOverlay();
    report(statusLine_, kind::kNeutral, tr("Live load drawing cancelled."));
}

void SectionEditor::showLiveLoadDrawBar(DrawBarState &bar) const {
    bar.text = tr("Live load: click where it starts and where it ends");
    // The second click completes the load by itself, so there is nothing for a finish button to
    // do.
    bar.finishShown = false;
}

// ---------------------------------------------------------------------------------------------
// The canvas, dragging and deleting

void SectionEditor::moveLiveLoadEnd(int index, double x) {
    // The index packs the load's place in the list together with which of its ends is held. This
    // only writes the new x; onCanvasBoundaryDragFinished announces and commits it when the drag
    // ends.
    LiveLoads &loads = document_->edit().liveLoads;
    const int item = packedItem(index);
    if (index < 0 || item >= int(loads.size()) || !std::isfinite(x))
        return;
    // Only x moves: an end sits on the ground wherever it goes.
    (packedEnd(index) == 0 ? loads[std::size_t(item)].x_start : loads[std::size_t(item)].x_end) = x;
}

// Either end's index removes the whole load. The returned label counts from 1, so item 0 gives
// "Live load 1", and an empty string means nothing was deleted. No commit is made here.
QString SectionEditor::deleteLiveLoad(int index) {
    LiveLoads &loads = document_->edit().liveLoads;
    const int item = packedItem(index);
    if (index < 0 || item >= int(loads.size()))
        return {};
    loads.erase(loads.begin() + item);
    Q_EMIT liveLoadsEdited();
    return QStringLiteral("Live load %1").arg(item + 1);
}

QString SectionEditor::eraseLiveLoads(const std::vector<int> &items) {
    if (items.empty())
        return {};
    LiveLoads &loads = document_->edit().liveLoads;
    // The set drops repeats, as when both ends of one load are picked, and sorts the items so they
    // can be erased from the back. For {1, 3, 1} load 3 goes first, then 1; the other way round,
    // erasing 1 would shift load 3 to place 2 and the wrong one would go.
    const std::set<int> distinct(items.begin(), items.end());
    for (auto it = distinct.rbegin(); it != distinct.rend(); ++it) {
        if (*it >= 0 && *it < int(loads.size()))
            loads.erase(loads.begin() + *it);
    }
    Q_EMIT liveLoadsEdited();
    return tr("%n live load(s)", nullptr, int(distinct.size()));
}

// ---------------------------------------------------------------------------------------------
// The live-load table's picks

void SectionEditor::setLiveLoadsTable(QTableWidget *table) {
    liveLoadsTable_ = table;
}

// Each selected row is picked by its start end alone; buildMoveOffsetDialog expands the picks to
// whole objects afterwards, so that call has to follow this one.
void SectionEditor::pickLiveLoadRows() {
    if (!liveLoadsTable_ || !liveLoadsTable_->isVisible() || !liveLoadsTable_->selectionModel())
        return;
    for (const QModelIndex &row : liveLoadsTable_->selectionModel()->selectedRows()) {
        if (row.row() < int(document_->state().liveLoads.size()))
            canvas_->addObjectToSelection(kind::kLiveLoadEnd, packItemEnd(row.row(), 0));
    }
}

} // namespace tarvelo
