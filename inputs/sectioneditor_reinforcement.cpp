// The section editor: reinforcement elements on the section. Picking an element's two ends, the
// elements pushed to the canvas, an end dragged, and elements deleted there.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "document/Reinforcements.h"
#include "inputs/GeometryEditShared.h"

#include <algorithm>
#include <cmath>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace tarvelo {

namespace {

// How the canvas draws an element: a pile, a sheet (the bond-strip mode) or an anchor.
int canvasKindOf(const slope_stability::Reinforcement &e) {
    // A pile is tested first, so it is drawn as a pile whatever its capacity mode says. The canvas
    // numbers are 1 for a pile, 2 for a bond strip and 0 for the rest.
    if (e.type == slope_stability::reinforcement_pile)
        return 1;
    return e.capacity_mode == slope_stability::capacity_bond_strip ? 2 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Picking the two ends

void SectionEditor::onDrawReinforcementClicked() {
    // Ending the other tools drops an unfinished pick, not the element just chosen for this one.
    const int target = reinforcementDrawTarget_;
    cancelAllDrawingModes();
    reinforcementDrawTarget_ = target;
    // Raised before the push below: with a target set, canvasItemOfReinforcement then answers -1
    // for that element, which hides it while its new ends are picked.
    drawingReinforcement_ = true;
    reinforcementClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(true);
        canvas_->setDrawingPreview({}, false);
    }
    Q_EMIT drawingReinforcementChanged(true);
    pushReinforcementsToCanvas();
    refreshDrawOverlay();
    report(statusLine_, kind::kInfo, tr("Click the two ends of the reinforcement on the Cross Section tab."));
}

void SectionEditor::onCanvasPointClickedForReinforcement(double x, double y) {
    if (!drawingReinforcement_)
        return;
    if (!reinforcementClicks_.empty()) {
        // Only the click just before is compared. A repeat of it, such as the second press of a
        // double click, is dropped, so an element cannot end up with both ends on one spot.
        const XY &previous = reinforcementClicks_.back();
        if (std::hypot(x - previous.first, y - previous.second) < 1e-6)
            return;
    }
    reinforcementClicks_.emplace_back(x, y);
    if (canvas_) {
        SlopeCanvas::PointList preview(reinforcementClicks_.begin(), reinforcementClicks_.end());
        canvas_->setDrawingPreview(preview, false);
    }
    if (reinforcementClicks_.size() < 2) {
        refreshDrawOverlay();
        report(statusLine_, kind::kInfo, tr("Now click the other end."));
        return;
    }

    const XY first = reinforcementClicks_[0];
    const XY second = reinforcementClicks_[1];
    std::vector<slope_stability::Reinforcement> &list = document_->edit().reinforcements;
    // Copied because the member is reset to -1 before the closing message needs the number.
    const int target = reinforcementDrawTarget_;
    // A target that no longer names an element falls back to adding one: target 3 in a list of
    // three elements (0 to 2) appends instead of overwriting.
    const bool replacing = target >= 0 && target < int(list.size());
    // The whole element is copied and only its four coordinates are overwritten, so type, capacity
    // and the other values survive a new pick of the ends.
    slope_stability::Reinforcement placed = replacing ? list[std::size_t(target)] : newReinforcementElement();
    placed.x1 = first.first;
    placed.y1 = first.second;
    placed.x2 = second.first;
    placed.y2 = second.second;
    if (replacing)
        list[std::size_t(target)] = placed;
    else
        list.push_back(placed);

    // The pick state ends before the table and canvas are refreshed. While it stands, the item
    // mapping still leaves the target element out.
    reinforcementDrawTarget_ = -1;
    drawingReinforcement_ = false;
    reinforcementClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    }
    Q_EMIT drawingReinforcementChanged(false);
    services_->refreshReinforcementsTable();
    updateCanvasFromInputs();
    // The first click writes nothing to the document, so both ends arrive in one committed edit.
    services_->commitEdit(ProjectDocument::Reinforcement, QStringLiteral("Draw Reinforcement"));
    if (replacing)
        report(statusLine_, kind::kDone, tr("Ends of reinforcement %1 placed; its other values are kept.").arg(target + 1));
    else
        report(statusLine_, kind::kDone,
               tr("Reinforcement added (T = 50 kN/m, Anchor); edit its capacity and type in the table."));
}

void SectionEditor::onCancelDrawReinforcement() {
    // Remembered so that the signal goes out only when the tool was really on; the clean-up below
    // runs either way and does no harm when repeated.
    const bool wasDrawing = drawingReinforcement_;
    drawingReinforcement_ = false;
    reinforcementDrawTarget_ = -1;
    reinforcementClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    }
    if (wasDrawing)
        Q_EMIT drawingReinforcementChanged(false);
    // The element whose ends were being picked shows again.
    pushReinforcementsToCanvas();
    refreshDrawOverlay();
    report(statusLine_, kind::kNeutral, tr("Reinforcement drawing canceled."));
}

// ---------------------------------------------------------------------------------------------
// The canvas

void SectionEditor::pushReinforcementsToCanvas() {
    if (!canvas_)
        return;
    const std::vector<slope_stability::Reinforcement> &list = document_->state().reinforcements;
    if (list.empty()) {
        canvas_->clearReinforcements();
        return;
    }
    // The binary search below needs these rows in ascending order.
    const std::vector<int> picked = services_->selectedReinforcementRows();
    std::vector<SlopeCanvas::ReinforcementItem> items;
    for (int k = 0; k < int(list.size()); ++k) {
        // Leaves out the element being redrawn. The items after it move up by one, and the two
        // mapping methods below must follow the same rule, or a drag or delete would hit the wrong
        // element.
        if (canvasItemOfReinforcement(k) < 0)
            continue;
        const slope_stability::Reinforcement &e = list[std::size_t(k)];
        SlopeCanvas::ReinforcementItem item;
        item.x1 = e.x1;
        item.y1 = e.y1;
        item.x2 = e.x2;
        item.y2 = e.y2;
        item.kind = canvasKindOf(e);
        item.selected = std::binary_search(picked.begin(), picked.end(), k);
        items.push_back(item);
    }
    canvas_->setReinforcements(items);
}

// Turns a canvas item number into a position in the document's list, or -1. With element 1 of four
// being redrawn, the canvas holds three items: 0, 1 and 2 stand for elements 0, 2 and 3.
int SectionEditor::reinforcementOfCanvasItem(int item) const {
    if (item < 0)
        return -1;
    int element = item;
    if (drawingReinforcement_ && reinforcementDrawTarget_ >= 0 && item >= reinforcementDrawTarget_)
        ++element;
    // Checked after the shift: in that example item 3 becomes 4, which is past the end and gives
    // -1.
    return element < int(document_->state().reinforcements.size()) ? element : -1;
}

// The inverse of reinforcementOfCanvasItem. With element 1 being redrawn, element 0 stays item 0,
// element 1 gives -1 as it is not drawn, and element 2 becomes item 1.
int SectionEditor::canvasItemOfReinforcement(int element) const {
    if (element < 0 || element >= int(document_->state().reinforcements.size()))
        return -1;
    if (drawingReinforcement_ && reinforcementDrawTarget_ >= 0) {
        if (element == reinforcementDrawTarget_)
            return -1;
        if (element > reinforcementDrawTarget_)
            return element - 1;
    }
    return element;
}

void SectionEditor::pickSelectedReinforcements() {
    if (!canvas_ || !services_->reinforcementsTableShown())
        return;
    for (int row : services_->selectedReinforcementRows()) {
        // Table rows are element positions, so they go through the mapping; a row whose element is
        // hidden is passed over. End 0 is the one picked for the element.
        const int item = canvasItemOfReinforcement(row);
        if (item >= 0)
            canvas_->addObjectToSelection(kind::kReinforcementEnd, packItemEnd(item, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Moving and deleting

void SectionEditor::moveReinforcementEnd(int index, double x, double y) {
    // The handle index packs the item and which of its ends is held. It is resolved before edit()
    // is called, so a stale handle leaves the document alone.
    const int element = reinforcementOfCanvasItem(packedItem(index));
    if (element < 0)
        return;
    // Only the coordinates are written; nothing is refreshed or committed here.
    slope_stability::Reinforcement &e = document_->edit().reinforcements[std::size_t(element)];
    if (packedEnd(index) == 0) {
        e.x1 = x;
        e.y1 = y;
    } else {
        e.x2 = x;
        e.y2 = y;
    }
}

QString SectionEditor::eraseReinforcementOfCanvasItem(int item) {
    const int element = reinforcementOfCanvasItem(item);
    if (element < 0)
        return {};
    std::vector<slope_stability::Reinforcement> &list = document_->edit().reinforcements;
    list.erase(list.begin() + element);
    // Keeps the target on the same element: with target 3, erasing element 1 makes it 2. While
    // ends are being picked the target has no canvas item, so it is never the one erased.
    if (reinforcementDrawTarget_ > element)
        --reinforcementDrawTarget_;
    services_->refreshReinforcementsTable();
    // The number is the one the element had before it was erased, counted from 1.
    return QStringLiteral("Reinforcement %1").arg(element + 1);
}

QString SectionEditor::eraseReinforcementsOfCanvasItems(const std::set<int> &items) {
    std::set<int> elements;
    for (int item : items) {
        // Every item is translated before anything is erased, since the mapping depends on the
        // list's size and on the target.
        const int element = reinforcementOfCanvasItem(item);
        if (element >= 0)
            elements.insert(element);
    }
    if (elements.empty())
        return {};
    std::vector<slope_stability::Reinforcement> &list = document_->edit().reinforcements;
    // Highest position first, so the positions still to come stay valid: for 1 and 3, erasing 3
    // does not move 1. A target of 4 steps to 3 and then to 2.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        list.erase(list.begin() + *it);
        if (reinforcementDrawTarget_ > *it)
            --reinforcementDrawTarget_;
    }
    services_->refreshReinforcementsTable();
    return tr("%n reinforcement element(s)", nullptr, int(elements.size()));
}

} // namespace tarvelo
