// The section editor: a line taken from a DXF drawing, placed on the section before it splits.
//
// The line is held with where it goes (an offset from the placement and a nudge from the draw
// bar and the arrow keys), previewed with the outlines it would cut, and handed to the split
// tool only when it cuts at least one region through. Nothing in the section changes meanwhile.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "engine/polygon.h"
#include "inputs/GeometryEditShared.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <map>

using geometry_edit::report;

namespace tarvelo {

namespace {

using XY = SectionEditor::XY;

// Each region's outline as coordinates, in region order; an id with no point is left out.
std::vector<std::vector<XY>> regionOutlines(const ProjectState &state) {
    std::map<int, XY> positions;
    for (const auto &point : state.points)
        positions[point.id] = {point.x, point.y};
    std::vector<std::vector<XY>> outlines;
    outlines.reserve(state.regions.size());
    for (const auto &region : state.regions) {
        std::vector<XY> outline;
        for (int id : region.point_ids) {
            const auto found = positions.find(id);
            if (found != positions.end())
                outline.push_back(found->second);
        }
        outlines.push_back(std::move(outline));
    }
    return outlines;
}

} // namespace

std::vector<SectionEditor::XY> SectionEditor::placedDxfLine() const {
    std::vector<XY> line;
    line.reserve(dxfLinePoints_.size());
    for (const XY &p : dxfLinePoints_)
        line.emplace_back(p.first + dxfLineOffset_.first + dxfLineNudge_.first,
                          p.second + dxfLineOffset_.second + dxfLineNudge_.second);
    return line;
}

void SectionEditor::startDxfLinePlacement(const std::vector<XY> &line, const QString &layer, int placement,
                                          int referenceIndex, XY target) {
    dxfLinePoints_ = line;
    dxfLineLayer_ = layer.isEmpty() ? tr("(no layer)") : layer;
    dxfLineAwaitingClick_ = false;
    dxfLineOffset_ = {0.0, 0.0};
    dxfLineNudge_ = {0.0, 0.0};
    dxfLineReference_ = 0;
    if ((placement == 1 || placement == 2) && !line.empty()) {
        dxfLineReference_ = std::clamp(referenceIndex, 0, static_cast<int>(line.size()) - 1);
        if (placement == 2) {
            const XY &reference = line[static_cast<std::size_t>(dxfLineReference_)];
            dxfLineOffset_ = {target.first - reference.first, target.second - reference.second};
        } else {
            dxfLineAwaitingClick_ = true;
        }
    }
    dxfLinePending_ = true;
    canvas_->setDrawingEnabled(dxfLineAwaitingClick_);
    canvas_->setFocus();
    refreshDxfLinePlacement();
}

void SectionEditor::refreshDxfLinePlacement() {
    if (!dxfLinePending_ || dxfLinePoints_.empty())
        return;
    const std::vector<XY> line = placedDxfLine();
    const std::vector<std::vector<XY>> outlines = regionOutlines(document_->state());

    std::vector<int> pieceCount(outlines.size(), 0);
    if (line.size() >= 2) {
        try {
            for (const SplitPiece &piece : splitRegionsByLine(outlines, line)) {
                if (piece.polygon.size() > 2 && piece.regionIndex < pieceCount.size())
                    ++pieceCount[piece.regionIndex];
            }
        } catch (const std::exception &) {
            // A cut that cannot be worked out counts as no region cut.
            std::fill(pieceCount.begin(), pieceCount.end(), 0);
        }
    }

    std::vector<SlopeCanvas::PointList> cutOutlines;
    QStringList entered;
    const auto &regions = document_->state().regions;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        if (outlines[i].size() <= 2)
            continue;
        if (pieceCount[i] >= 2) {
            cutOutlines.push_back(outlines[i]);
            continue;
        }
        // Only the line's own points are tested: a line that merely passes through a corner of
        // the region is no entry.
        const bool inside = std::any_of(line.begin(), line.end(),
                                        [&](const XY &p) { return slope_stability::point_in_polygon(p, outlines[i]); });
        if (inside)
            entered << QString::number(regions[i].id);
    }
    dxfLineSplitCount_ = static_cast<int>(cutOutlines.size());

    const int last = static_cast<int>(line.size()) - 1;
    const int reference = std::clamp(dxfLineReference_, 0, last);
    QString referenceLabel;
    if (reference == 0)
        referenceLabel = tr("left end");
    else if (reference == last)
        referenceLabel = tr("right end");
    else
        referenceLabel = tr("point %1").arg(reference + 1);
    const XY &at = line[static_cast<std::size_t>(reference)];

    if (dxfLineAwaitingClick_) {
        dxfLineStatus_ = tr("DXF line, layer %1: click where its %2 goes").arg(dxfLineLayer_, referenceLabel);
    } else if (dxfLineSplitCount_ < 1) {
        dxfLineStatus_ =
            tr("DXF line, layer %1: cuts no region through; move it across the section").arg(dxfLineLayer_);
    } else {
        // One pass of arg(): a layer name holding "%3" stays as it is.
        dxfLineStatus_ = tr("DXF line, layer %1, %2 at (%3, %4): splits %n region(s)", nullptr, dxfLineSplitCount_)
                             .arg(dxfLineLayer_, referenceLabel, QString::number(at.first, 'f', 3),
                                  QString::number(at.second, 'f', 3));
    }
    if (!entered.isEmpty() && !dxfLineAwaitingClick_)
        dxfLineStatus_ +=
            tr("; region %1 only entered, not cut through: stays whole").arg(entered.join(QStringLiteral(", ")));

    canvas_->setSplitLinePreview(line, cutOutlines, at);
    report(statusLine_, dxfLineSplitCount_ > 0 || dxfLineAwaitingClick_ ? geometry_edit::kInfo : geometry_edit::kError,
           dxfLineStatus_);
    refreshDrawOverlay();
}

void SectionEditor::putDxfLineAt(double x, double y) {
    if (dxfLinePoints_.empty())
        return;
    const int reference = std::clamp(dxfLineReference_, 0, static_cast<int>(dxfLinePoints_.size()) - 1);
    const XY &p = dxfLinePoints_[static_cast<std::size_t>(reference)];
    dxfLineNudge_ = {0.0, 0.0};
    dxfLineOffset_ = {x - p.first, y - p.second};
    refreshDxfLinePlacement();
}

void SectionEditor::nudgeDxfLine(double dx, double dy) {
    if (!dxfLinePending_)
        return;
    dxfLineNudge_.first += dx;
    dxfLineNudge_.second += dy;
    refreshDxfLinePlacement();
}

void SectionEditor::onDxfLineDxChanged(double dx) {
    if (!dxfLinePending_ || dx == dxfLineNudge_.first)
        return;
    dxfLineNudge_.first = dx;
    refreshDxfLinePlacement();
}

void SectionEditor::onDxfLineDyChanged(double dy) {
    if (!dxfLinePending_ || dy == dxfLineNudge_.second)
        return;
    dxfLineNudge_.second = dy;
    refreshDxfLinePlacement();
}

void SectionEditor::onDxfLineFollowMouse() {
    if (!dxfLinePending_)
        return;
    dxfLineAwaitingClick_ = true;
    canvas_->setDrawingEnabled(true);
    refreshDxfLinePlacement();
}

void SectionEditor::onCanvasMouseMovedForDxfLine(double x, double y) {
    if (dxfLinePending_ && dxfLineAwaitingClick_)
        putDxfLineAt(x, y);
}

void SectionEditor::onCanvasPointClickedForDxfLine(double x, double y) {
    if (!dxfLineAwaitingClick_)
        return; // a placed line moves by the nudges, or by "Move with the mouse"
    dxfLineAwaitingClick_ = false;
    canvas_->setDrawingEnabled(false);
    if (dxfLinePoints_.empty())
        return;
    putDxfLineAt(x, y);
}

void SectionEditor::onConfirmDxfLine() {
    if (!dxfLinePending_ || dxfLineAwaitingClick_)
        return;
    // Counted again from the regions as they are now.
    refreshDxfLinePlacement();
    if (dxfLineSplitCount_ == 0)
        return;
    const std::vector<XY> line = placedDxfLine();
    dxfLinePending_ = false;
    canvas_->clearSplitLinePreview();
    finishSplitLine(line);
    refreshDrawOverlay();
}

void SectionEditor::onCancelDxfLine() {
    dxfLinePending_ = false;
    dxfLineAwaitingClick_ = false;
    dxfLinePoints_.clear();
    canvas_->setDrawingEnabled(false);
    canvas_->clearSplitLinePreview();
    report(statusLine_, geometry_edit::kNeutral, tr("Split by DXF line cancelled; nothing was changed."));
    refreshDrawOverlay();
}

} // namespace tarvelo
