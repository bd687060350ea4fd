// The section editor: drawing the water table and the tension crack line on the section, their
// part of the canvas push, and moving, inserting and deleting their points there.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/StatusLine.h"

#include <algorithm>
#include <cmath>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace tarvelo {

namespace {

// A click this close to the one before (in metres) is the same click again.
constexpr double kRepeatClick = 1e-6;
// Two water-table points closer in x than this stand at the same x.
constexpr double kSameX = 1e-9;

// Only the last kept click is compared, so a line may come back to an earlier point. A click
// 0.0000005 m from the last one is dropped, one 0.001 m away is kept. With no clicks yet nothing
// can repeat, and back() is not touched.
bool repeatsLastClick(const std::vector<SectionEditor::XY> &clicks, double x, double y) {
    return !clicks.empty() && std::hypot(x - clicks.back().first, y - clicks.back().second) < kRepeatClick;
}

// Works on its own copy, so the clicks stay in the order they were made. Pairs compare by x first
// and by y at equal x: (4, 2), (1, 5), (4, 0) become (1, 5), (4, 0), (4, 2).
std::vector<SectionEditor::XY> sortedByXThenY(std::vector<SectionEditor::XY> points) {
    std::sort(points.begin(), points.end());
    return points;
}

// Equal x values count as in order: x = 3, 3, 5 gives false, while 3, 5, 4 gives true at the last
// pair. Empty and one-point lists are in order.
bool outOfXOrder(const std::vector<SectionEditor::XY> &points) {
    for (std::size_t k = 1; k < points.size(); ++k) {
        if (points[k - 1].first > points[k].first)
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Routing and the canvas push

bool SectionEditor::takeWaterToolClick(double x, double y) {
    // True means the click was used up by one of the two tools, even when the handler drops it as
    // a repeat. False leaves it for the caller to use otherwise.
    if (drawingCrackLine_) {
        onCanvasPointClickedForTensionCrack(x, y);
        return true;
    }
    if (drawingWaterTable_) {
        onCanvasPointClickedForWaterTable(x, y);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Drawing the water table

void SectionEditor::onDrawWaterTableClicked() {
    // Other modes are canceled before this one's flag is set, so the cancel cannot undo the mode
    // being started.
    cancelAllDrawingModes();
    drawingWaterTable_ = true;
    waterTableClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(true);
        canvas_->setDrawingPreview({}, false);
    }
    report(statusLine_, kind::kInfo,
           tr("Click the water table's points on the section; double click, Enter or right click ends it, Esc "
              "forgets it."));
    refreshDrawOverlay();
}

// Points are kept as clicked, not sorted, so the preview follows the user's own order; sorting
// waits for the finish.
void SectionEditor::onCanvasPointClickedForWaterTable(double x, double y) {
    if (!drawingWaterTable_ || repeatsLastClick(waterTableClicks_, x, y))
        return;
    waterTableClicks_.emplace_back(x, y);
    if (canvas_)
        canvas_->setDrawingPreview(waterTableClicks_, false);
    refreshDrawOverlay();
    report(statusLine_, kind::kInfo,
           tr("Water table: %n point(s); double click, Enter or right click ends it.", nullptr,
              int(waterTableClicks_.size())));
}

// Checks a sorted copy first and touches the document only when it passes. A refusal leaves the
// mode on and the clicks in place, so the user can add a missing point or press Esc.
void SectionEditor::onFinishDrawWaterTable() {
    if (!drawingWaterTable_)
        return;
    const std::vector<XY> sorted = sortedByXThenY(waterTableClicks_);
    if (sorted.size() < 2) {
        report(statusLine_, kind::kError, tr("A water table needs at least 2 points."));
        return;
    }
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        // After the sort, points at the same x stand next to each other, so comparing neighbours
        // is enough. Clicks at x = 2, 5 and 2 sort to 2, 2, 5, and the first gap of 0 refuses the
        // table.
        if (sorted[k].first - sorted[k - 1].first < kSameX) {
            report(statusLine_, kind::kError,
                   tr("Two water table points at the same x: a water table has one level at each x. Esc and "
                      "draw it again."));
            return;
        }
    }
    // Leaves the drawing mode and empties waterTableClicks_. The points live on in the sorted
    // copy, which therefore has to be taken before this call.
    onCancelDrawWaterTable();
    WaterInputs &water = document_->edit().water;
    water.waterTablePoints = sorted;
    // The mode changes in the same edit as the points, so the single commit below covers both.
    water.mode = PorePressureMode::WaterTable;
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Water, QStringLiteral("Draw Water Table"));
    report(statusLine_, kind::kDone, tr("Water table drawn: %n point(s). Ctrl+Z undoes.", nullptr, int(sorted.size())));
}

// Also the way out of a successful finish, so it reports nothing and does not touch the document.
void SectionEditor::onCancelDrawWaterTable() {
    drawingWaterTable_ = false;
    waterTableClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    }
    refreshDrawOverlay();
}

// ---------------------------------------------------------------------------------------------
// Drawing the tension crack line

void SectionEditor::setDrawingCrackLine(bool drawing) {
    // The one place where the crack tool goes on or off. The clicks are emptied in both
    // directions, so whoever needs them must copy them before switching off. The signal goes out
    // last, when the flag, the clicks and the canvas already agree.
    drawingCrackLine_ = drawing;
    crackLineClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(drawing);
        if (drawing)
            canvas_->setDrawingPreview({}, false);
        else
            canvas_->clearDrawingPreview();
    }
    Q_EMIT drawingCrackLineChanged(drawing);
}

void SectionEditor::onDrawTensionCrackClicked() {
    cancelAllDrawingModes();
    setDrawingCrackLine(true);
    const QString start =
        tr("Click the crack line's points on the section (horizontal, inclined, or several segments), then Finish");
    report(statusLine_, kind::kInfo,
           document_->state().tensionCrack.enabled ? start + QLatin1Char('.')
                                                   : start + tr("; the tension crack is enabled when it is drawn."));
    refreshDrawOverlay();
}

// Same rules as for a water table click, but the new count goes out as a signal instead of a
// status line message.
void SectionEditor::onCanvasPointClickedForTensionCrack(double x, double y) {
    if (!drawingCrackLine_ || repeatsLastClick(crackLineClicks_, x, y))
        return;
    crackLineClicks_.emplace_back(x, y);
    if (canvas_)
        canvas_->setDrawingPreview(crackLineClicks_, false);
    refreshDrawOverlay();
    Q_EMIT crackLinePointsChanged(int(crackLineClicks_.size()));
}

// With fewer than 2 points the mode stays on and nothing is lost. Unlike the water table, two
// points at the same x are accepted here, so a vertical segment is possible.
void SectionEditor::onFinishTensionCrack() {
    if (!drawingCrackLine_)
        return;
    if (crackLineClicks_.size() < 2) {
        report(statusLine_, kind::kError, tr("A crack line needs at least 2 points."));
        return;
    }
    // Taken before setDrawingCrackLine(false), which empties the clicks.
    const std::vector<XY> line = sortedByXThenY(crackLineClicks_);
    setDrawingCrackLine(false);
    refreshDrawOverlay();
    TensionCrackInputs &crack = document_->edit().tensionCrack;
    crack.line = line;
    // The drawn line replaces the angle rule.
    const bool enabledNow = !crack.enabled;
    if (enabledNow) {
        crack.enabled = true;
        crack.angleEnabled = false;
    }
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Water, QStringLiteral("Draw Tension Crack Line"));
    report(statusLine_, kind::kDone,
           enabledNow ? tr("Tension crack line set (%1 points); Tension crack enabled.").arg(line.size())
                      : tr("Tension crack line set (%1 points).").arg(line.size()));
}

void SectionEditor::onCancelDrawTensionCrack() {
    setDrawingCrackLine(false);
    refreshDrawOverlay();
    report(statusLine_, kind::kNeutral, tr("Tension crack drawing canceled."));
}

// ---------------------------------------------------------------------------------------------
// Moving, inserting and deleting points on the section

bool SectionEditor::moveWaterPoint(int kindOfKey, int index, double x, double y) {
    // Picks the list that belongs to the kind of key. The caller gets false only for a kind that
    // is neither a water table nor a crack line point; an index outside the list still returns
    // true, with nothing moved. No commit is made here.
    ProjectState &project = document_->edit();
    std::vector<XY> *points = kindOfKey == kind::kWaterTablePoint  ? &project.water.waterTablePoints
                              : kindOfKey == kind::kCrackLinePoint ? &project.tensionCrack.line
                                                                   : nullptr;
    if (!points)
        return false;
    if (index >= 0 && index < int(points->size())) {
        (*points)[std::size_t(index)] = {x, y};
        // The crack line is drawn where the canvas has it; the water table reaches the analysis.
        if (kindOfKey == kind::kWaterTablePoint)
            updateCanvasFromInputs();
    }
    return true;
}

// Returns true only when the order really changed. Point indices taken before the call may then
// name other points. The canvas refresh and the commit are left to the caller.
bool SectionEditor::sortWaterTableAfterDrag() {
    std::vector<XY> &points = document_->edit().water.waterTablePoints;
    if (points.size() < 2 || !outOfXOrder(points))
        return false;
    // Compares x alone and is stable, so points dragged to the same x keep their order along the
    // line: (4, 3) before (4, 1) stays so, where a sort by x and y would swap them.
    std::stable_sort(points.begin(), points.end(), [](const XY &a, const XY &b) { return a.first < b.first; });
    return true;
}

bool SectionEditor::insertWaterTablePoint(int kindOfKey, int edge, double x, double y) {
    if (kindOfKey != kind::kWaterTablePoint)
        return false;
    std::vector<XY> &points = document_->edit().water.waterTablePoints;
    // The kind was right, so the request counts as handled although nothing is inserted.
    if (edge < 0 || edge >= int(points.size()))
        return true;
    // Edge k starts at point k, so the new point takes index k + 1. With 4 points, edge 1 puts it
    // at index 2, between the old points 1 and 2; edge 3 appends it at the end.
    points.insert(points.begin() + edge + 1, {x, y});
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Water, QStringLiteral("Insert Water Table Point"));
    report(statusLine_, kind::kDone, tr("New water table point inserted."));
    return true;
}

// An index outside the list leaves everything as it was, with no commit and no message.
void SectionEditor::deleteWaterTablePoint(int index) {
    std::vector<XY> &points = document_->edit().water.waterTablePoints;
    if (index < 0 || index >= int(points.size()))
        return;
    points.erase(points.begin() + index);
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::Water, QStringLiteral("Delete Water Table Point"));
    report(statusLine_, kind::kDone, tr("Water table point deleted."));
}

// Empties the whole object that the key belongs to and returns its name. An empty string means
// there was nothing to erase. It neither commits nor redraws, so the caller has to do both.
QString SectionEditor::eraseWaterObject(int kindOfKey) {
    ProjectState &project = document_->edit();
    if (kindOfKey == kind::kWaterTablePoint && !project.water.waterTablePoints.empty()) {
        project.water.waterTablePoints.clear();
        return QStringLiteral("Water table");
    }
    if (kindOfKey == kind::kCrackLinePoint && !project.tensionCrack.line.empty()) {
        project.tensionCrack.line.clear();
        return QStringLiteral("Tension crack line");
    }
    return {};
}

// Returns one note for each kind of object erased, and an empty list when nothing changed. As in
// eraseWaterObject, the commit and the redraw are left to the caller.
QStringList SectionEditor::eraseSelectedWaterPoints(const std::set<int> &waterTableIndices, bool crackLine) {
    ProjectState &project = document_->edit();
    QStringList notes;
    std::vector<XY> &water = project.water.waterTablePoints;
    if (!waterTableIndices.empty() && !water.empty()) {
        // A selection as large as the table clears it in one go and is noted as the whole table
        // rather than as a number of points.
        if (waterTableIndices.size() < water.size()) {
            // Runs from the highest index down, because an erase shifts the points after it. For
            // {1, 3} out of 5 points, 3 goes and then 1; going upwards, erasing 1 first would make
            // index 3 name the old point 4.
            for (auto it = waterTableIndices.rbegin(); it != waterTableIndices.rend(); ++it) {
                if (*it >= 0 && *it < int(water.size()))
                    water.erase(water.begin() + *it);
            }
            notes << tr("%n water table point(s)", nullptr, int(waterTableIndices.size()));
        } else {
            water.clear();
            notes << tr("Water table");
        }
    }
    if (crackLine && !project.tensionCrack.line.empty()) {
        project.tensionCrack.line.clear();
        notes << tr("Tension crack line");
    }
    return notes;
}

} // namespace tarvelo
