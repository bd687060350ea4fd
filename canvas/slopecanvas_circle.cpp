// Where a circle enters and leaves the displayed ground. The engine decides it, with its own
// crossing and touch rules, so the sliding mass drawn on the section is the one the analysis
// slices; the canvas only supplies its ground and the side the analysis starts from.
#include "canvas/SlopeCanvas.h"

#include "engine/geometry.h"

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitXFor(double xc, double yc, double R,
                                                                           bool fromRight) const {
    if (!paintReuse_.on)
        return slope_stability::circle_entry_exit(xc, yc, R, ground(), fromRight);
    for (const PaintReuse::EntryExit &e : paintReuse_.entryExits)
        if (e.xc == xc && e.yc == yc && e.r == R && e.fromRight == fromRight)
            return e.ends;
    const auto ends = slope_stability::circle_entry_exit(xc, yc, R, ground(), fromRight);
    // A paint asks about a handful of circles (the trial circle, the overlaid cases' critical ones).
    if (paintReuse_.entryExits.size() < 16)
        paintReuse_.entryExits.push_back({xc, yc, R, fromRight, ends});
    return ends;
}

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitXFor(double xc, double yc, double R) const {
    return computeEntryExitXFor(xc, yc, R, scene_.analysisFromRight);
}

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitX() const {
    if (!analysis_.circle)
        return std::nullopt;
    return computeEntryExitXFor(analysis_.circle->xc, analysis_.circle->yc, analysis_.circle->r);
}
