// Where a circle enters and leaves the displayed ground. The engine decides it, with its own
// crossing and touch rules, so the sliding mass drawn on the section is the one the analysis
// slices; the canvas only supplies its ground and the side the analysis starts from.
#include "canvas/SlopeCanvas.h"

#include "engine/geometry.h"

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitXFor(double xc, double yc, double R,
                                                                           bool fromRight) const {
    return slope_stability::circle_entry_exit(xc, yc, R, ground(), fromRight);
}

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitXFor(double xc, double yc, double R) const {
    return computeEntryExitXFor(xc, yc, R, scene_.analysisFromRight);
}

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitX() const {
    if (!analysis_.circle)
        return std::nullopt;
    return computeEntryExitXFor(analysis_.circle->xc, analysis_.circle->yc, analysis_.circle->r);
}
