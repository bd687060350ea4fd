// The setters of state that no set operation of the model covers; the read operations are the
// header's, handing back the groups the canvas keeps its state in.
#include "canvas/SlopeCanvas.h"

#include <utility>

void SlopeCanvas::setUseSlipStyle(bool on) {
    results_.useSlipStyle = on;
    update();
}

void SlopeCanvas::setSliceBoundaryProvider(std::function<std::vector<double>()> provider) {
    sliceBoundaryProvider = std::move(provider);
    sliceBoundaryCache.reset();
}

std::optional<std::vector<double>> SlopeCanvas::providedSliceBoundaries() const {
    if (!sliceBoundaryProvider)
        return std::nullopt;
    return sliceBoundaryProvider();
}

void SlopeCanvas::setFsLabelKeepOut(std::vector<QRectF> rectangles) {
    fsLabelKeepOut = std::move(rectangles);
}

void SlopeCanvas::setPicking(bool on) {
    editing_.picking = on;
}

void SlopeCanvas::setMoveCheck(std::function<bool(const std::map<ObjectKey, QPointF> &)> check) {
    moveCheck = std::move(check);
}

void SlopeCanvas::setSelectedObjects(const std::set<ObjectKey> &keys) {
    if (keys == selectedKeys)
        return;
    selectedKeys = keys;
    update();
}

void SlopeCanvas::setPaperSizing(bool on) {
    view_.paperSizing = on;
}
