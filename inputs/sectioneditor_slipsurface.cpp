// The section editor: the slip surface's part of the canvas push (the polyline with its moment
// axis, or the block search's axis), and moving, inserting and deleting the polyline's points and
// moving the axis there.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"

#include <algorithm>

namespace kind = geometry_edit;

namespace tarvelo {

namespace {

SlopeCanvas::PointList pointList(const std::vector<XYPoint> &points) {
    SlopeCanvas::PointList list;
    list.reserve(points.size());
    for (const XYPoint &p : points)
        list.emplace_back(p.x, p.y);
    return list;
}

} // namespace

void SectionEditor::pushSlipSurfaceToCanvas() {
    if (!canvas_)
        return;
    const AnalysisSettings &analysis = document_->state().analysis;
    const SlipSurfaceSettings &slip = analysis.slipSurface;
    // The axis is drawn where the fields put it, in the section's own coordinates: only the
    // engine's input is mirrored for a right-to-left analysis.
    if (slip.shape == SlipSurfaceSettings::Polyline) {
        // Circle and polyline exclude each other on the canvas, so each branch clears what the
        // other shape may have left.
        canvas_->clearCircle();
        if (slip.points.size() >= 2) {
            // A line needs two points. With fewer, the old line is removed, but the axis is still
            // shown so that it can be seen and dragged.
            canvas_->setSlipPolyline(pointList(slip.points), slip.axisX, slip.axisY);
        } else {
            canvas_->clearSlipPolyline();
            canvas_->setSlipAxis(slip.axisX, slip.axisY);
        }
        // The polyline's crack marker is the analysis runs' to place.
        canvas_->clearTensionCrack();
        return;
    }
    // For other shapes the axis is shown only under the block search.
    canvas_->clearSlipPolyline();
    if (analysis.search.method == SearchSettings::BlockSearch)
        canvas_->setSlipAxis(slip.axisX, slip.axisY);
    else
        canvas_->clearSlipAxis();
}

// True means the handle was of a kind dealt with here, even when its index was out of range and
// nothing moved; false leaves the handle to other code.
bool SectionEditor::moveSlipSurfaceHandle(int kindOfKey, int index, double x, double y) {
    SlipSurfaceSettings &slip = document_->edit().analysis.slipSurface;
    if (kindOfKey == kind::kSlipPolylinePoint) {
        if (index < 0 || index >= int(slip.points.size()))
            return true;
        // The points are not sorted at this stage, even if one passes its neighbour, so the index
        // keeps naming the same point until the drag ends.
        slip.points[std::size_t(index)] = {x, y};
    } else if (kindOfKey == kind::kMomentAxis) {
        if (index != 0)
            return true;
        slip.axisX = x;
        slip.axisY = y;
        // The axis fields follow the drag as it runs.
        Q_EMIT slipSurfaceEdited();
    } else {
        return false;
    }
    // The label on show belongs to the surface as it was before the move.
    if (canvas_)
        canvas_->clearCriticalFsLabel();
    return true;
}

void SectionEditor::sortSlipPolylineAfterDrag() {
    SlipSurfaceSettings &slip = document_->edit().analysis.slipSurface;
    if (slip.shape != SlipSurfaceSettings::Polyline)
        return;
    // Puts the points in order of x. The sort is stable, so points with equal x keep their order:
    // (5,2), (3,1), (5,0) becomes (3,1), (5,2), (5,0).
    std::stable_sort(slip.points.begin(), slip.points.end(),
                     [](const XYPoint &a, const XYPoint &b) { return a.x < b.x; });
    Q_EMIT slipSurfaceEdited();
}

bool SectionEditor::insertSlipPolylinePoint(int kindOfKey, int edge, double x, double y) {
    if (kindOfKey != kind::kSlipPolylinePoint)
        return false;
    std::vector<XYPoint> &points = document_->edit().analysis.slipSurface.points;
    if (edge < 0 || edge >= int(points.size()))
        return true;
    // Edge k starts at point k, so the new point takes position k + 1: on edge 0 of A, B the
    // result is A, new, B. The last point's index is accepted too and appends.
    points.insert(points.begin() + edge + 1, {x, y});
    Q_EMIT slipSurfaceEdited();
    if (canvas_)
        canvas_->clearCriticalFsLabel();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::AnalysisSettings, QStringLiteral("Insert Slip Surface Point"));
    return true;
}

void SectionEditor::deleteSlipPolylinePoint(int index) {
    std::vector<XYPoint> &points = document_->edit().analysis.slipSurface.points;
    if (index < 0 || index >= int(points.size()))
        return;
    points.erase(points.begin() + index);
    Q_EMIT slipSurfaceEdited();
    if (canvas_)
        canvas_->clearCriticalFsLabel();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::AnalysisSettings, QStringLiteral("Delete Slip Surface Point"));
}

// Empties the point list but leaves the shape and the axis as they are. The returned name is empty
// when there was nothing to erase; no commit is made here.
QString SectionEditor::eraseSlipPolyline() {
    std::vector<XYPoint> &points = document_->edit().analysis.slipSurface.points;
    if (points.empty())
        return {};
    points.clear();
    Q_EMIT slipSurfaceEdited();
    if (canvas_)
        canvas_->clearCriticalFsLabel();
    return QStringLiteral("Slip surface");
}

QString SectionEditor::eraseSlipPolylinePoints(const std::set<int> &indices) {
    std::vector<XYPoint> &points = document_->edit().analysis.slipSurface.points;
    if (indices.empty() || points.empty())
        return {};
    // As many indices as points means the whole line goes, and the result is named as such.
    if (indices.size() >= points.size())
        return eraseSlipPolyline();
    // A set runs in ascending order, so walking it backwards erases the highest index first and
    // the lower ones stay valid: for 0 and 2, point 2 goes before point 0.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        if (*it >= 0 && *it < int(points.size()))
            points.erase(points.begin() + *it);
    }
    Q_EMIT slipSurfaceEdited();
    if (canvas_)
        canvas_->clearCriticalFsLabel();
    return tr("%n slip surface point(s)", nullptr, int(indices.size()));
}

} // namespace tarvelo
