#pragma once
// The other ticked cases drawn over the open one: each case's grid of centres, trial circle and
// tension-crack face, read from its stored state alone, in a colour fixed by its place in the list.
#include "canvas/SlopeCanvas.h"
#include "engine/tension_crack.h"

#include <QColor>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

struct AnalysisCase;

// What the overlays take from the section on screen, which all cases share.
struct OverlaySection {
    using XY = std::pair<double, double>;
    // The automatic box of centres (x range, y range); none when the section has no points.
    std::function<std::optional<std::pair<XY, XY>>()> autoGridRanges;
    // 0 flat, 1 faces right, 2 faces left, 3 both ways.
    int facing = 0;
    // The crack face of a circle: direction, centre, radius, slice count, crack line, crack on,
    // angle rule on, angle, crack water. May throw.
    std::function<std::optional<SlopeCanvas::CrackFace>(bool, double, double, double, int, std::vector<XY>, bool, bool,
                                                        double, const slope_stability::CrackWater &)>
        crackFace;
};

// The colour of the case at index of the list.
QColor caseOverlayColour(int index);

// One overlay per ticked case other than the open one whose stored state reads and shows a grid,
// a polygon or a circle.
std::vector<SlopeCanvas::CaseOverlay> caseOverlaysOf(const std::vector<AnalysisCase> &cases, int openIndex,
                                                     const OverlaySection &section);

} // namespace tarvelo
