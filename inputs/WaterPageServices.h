#pragma once
// What the Water page asks of the window around it: drawing the section again, the section
// editor's water-table and crack-line tools, dropping the shown results, the trial circle's slices,
// recording an undo step, the status line, the icons, the help links and the Delete button rule of
// the input tables.
#include "inputs/PageServices.h"

#include "engine/core.h"

#include <utility>
#include <vector>

namespace tarvelo {

class WaterPageServices : public PageServices {
public:
    // The section editor's tools for the water table and the crack line.
    virtual void onDrawWaterTableClicked() = 0;
    virtual void onDrawTensionCrackClicked() = 0;
    virtual void onFinishTensionCrack() = 0;
    virtual void onCancelDrawTensionCrack() = 0;
    virtual bool drawingCrackLine() const = 0;

    // Drops the shown results, leaving note on the status line in their place.
    virtual void invalidateCachedResults(const QString &note) = 0;
    virtual void updateSliceDiagram() = 0;
    // The open case's trial circle cut into slices as the analysis would cut it (mirrored for a
    // right-to-left analysis); empty when the circle misses the section. Throws std::exception with
    // the sentence to show when the section cannot be built.
    virtual std::vector<slope_stability::Slice> trialCircleSlices() const = 0;

    // The ground line the section canvas holds, left to right.
    virtual std::vector<std::pair<double, double>> groundProfile() const = 0;
    // A dashed line on the section while the water-line dialog is open; empty clears it.
    virtual void setWaterLinePreview(const std::vector<std::pair<double, double>> &line) = 0;
    // Finishes an edit still being typed and records it, before a command reads the records.
    virtual void commitPendingEdits() = 0;
};

} // namespace tarvelo
