#pragma once
// What the Slip surface page asks of the window around it: icons, help topics, the Delete button
// that waits for a selected row, drawing the section again and recording an undo step, and what
// only the analysis runs and the other pages can answer (the automatic moment axis, the direction
// line, the pages that follow the shape, the results of the surface that was shown).
#include "inputs/PageServices.h"

#include <optional>
#include <utility>

namespace tarvelo {

class SlipSurfacePageServices : public PageServices {
public:
    // The moment axis SLOPE/W's rule gives the polyline on screen, in window coordinates; none
    // when the polyline cannot be sliced (or is no polyline the analysis takes).
    virtual std::optional<std::pair<double, double>> autoMomentAxis() const = 0;
    // The analysis direction's texts: a drawn surface keeps the direction set, the rule may not.
    virtual void refreshDirectionLine() = 0;
    // The rest of the window that follows the slip surface's shape: the segmented controls, the
    // search page's groups and warnings, and the features that work only on a circle.
    virtual void refreshSlipShapeUi() = 0;
    // The results of the surface shown until now: the slice diagram, the critical F.S. label, the
    // contours and the grid F.S. values on the section, and the rows of the results table.
    virtual void clearShownResults() = 0;
};

} // namespace tarvelo
