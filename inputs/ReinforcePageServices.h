#pragma once
// What the Reinforce page asks of the window around it: the canvas drawn again, the section
// editor's tool that picks an element's two ends, recording an undo step, the status line, the
// icons, the help links and the buttons that wait for a picked row.
#include "inputs/PageServices.h"

namespace tarvelo {

class ReinforcePageServices : public PageServices {
public:
    // Starts picking an element's two ends on the section: target is the element whose ends they
    // replace, -1 for a new element.
    virtual void startReinforcementDrawing(int target) = 0;
    virtual void cancelReinforcementDrawing() = 0;
};

} // namespace tarvelo
