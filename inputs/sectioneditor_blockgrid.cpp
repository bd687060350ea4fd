// The section editor: a block grid of the block search drawn on the section with two clicks at
// opposite corners, which make it the axis-parallel rectangle between them.
#include "inputs/SectionEditor.h"

#include "canvas/SlopeCanvas.h"
#include "inputs/GeometryEditShared.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace tarvelo {

void SectionEditor::onDrawBlockGridClicked(int side) {
    if (side != 1 && side != 2)
        return;
    // One tool at a time: whatever else was being drawn ends here.
    cancelAllDrawingModes();
    if (annotationMode_ != 0)
        cancelAnyDrawing();
    // The focus leaves the field being typed in, so that its edit counts, and Escape reaches the canvas.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    blockGridDrawSide_ = side;
    blockGridClicks_.clear();
    if (canvas_) {
        canvas_->setFocus(Qt::OtherFocusReason);
        canvas_->setDrawingEnabled(true);
        canvas_->clearDrawingPreview();
    }
    refreshDrawOverlay();
    report(
        statusLine_, kind::kInfo,
        tr("Click two opposite corners of the %1 block grid. Esc cancels.").arg(side == 1 ? tr("left") : tr("right")));
}

void SectionEditor::onCanvasPointClickedForBlockGrid(double x, double y) {
    if (blockGridDrawSide_ == 0)
        return;
    blockGridClicks_.emplace_back(x, y);
    if (canvas_)
        canvas_->setDrawingPreview(blockGridClicks_, false);
    if (blockGridClicks_.size() < 2) {
        refreshDrawOverlay();
        if (statusLine_)
            statusLine_->setText(tr("Now click the opposite corner."));
        return;
    }

    const auto [x1, y1] = blockGridClicks_[0];
    const auto [x2, y2] = blockGridClicks_[1];
    const double xmin = std::min(x1, x2);
    const double xmax = std::max(x1, x2);
    const double ymin = std::min(y1, y2);
    const double ymax = std::max(y1, y2);
    SearchSettings &search = document_->edit().analysis.search;
    slope_stability::BlockGrid &grid = blockGridDrawSide_ == 1 ? search.blockLeft : search.blockRight;
    // Increments and angles stay as they were: only the corners are drawn.
    grid.ul_x = xmin;
    grid.ul_y = ymax;
    grid.ll_x = xmin;
    grid.ll_y = ymin;
    grid.lr_x = xmax;
    grid.lr_y = ymin;

    endBlockGridDrawing();
    Q_EMIT blockGridsEdited();
    updateCanvasFromInputs();
    services_->commitEdit(ProjectDocument::AnalysisSettings, QStringLiteral("Draw Block Grid"));
    report(statusLine_, kind::kDone, tr("Block grid set. Drag its corner handles to adjust it."));
}

bool SectionEditor::onCancelDrawBlockGrid() {
    if (blockGridDrawSide_ == 0)
        return false;
    endBlockGridDrawing();
    return true;
}

void SectionEditor::endBlockGridDrawing() {
    blockGridDrawSide_ = 0;
    blockGridClicks_.clear();
    if (canvas_) {
        canvas_->setDrawingEnabled(false);
        canvas_->clearDrawingPreview();
    }
    refreshDrawOverlay();
}

void SectionEditor::showBlockGridDrawBar(DrawBarState &bar) const {
    const QString grid = blockGridDrawSide_ == 1 ? tr("Left block grid: ") : tr("Right block grid: ");
    bar.text = grid + (blockGridClicks_.empty() ? tr("click one corner") : tr("click the opposite corner"));
    bar.finishShown = false;
}

} // namespace tarvelo
