#pragma once
// What the Loads page asks of the window around it: drawing the inputs again, drawing a live load
// on the section (the section editor's tool), recording an undo step, the status line, the icons,
// the help links and the Delete button's rule.
#include "inputs/PageServices.h"

namespace tarvelo {

class LoadsPageServices : public PageServices {
public:
    // Starts drawing a live load by two clicks on the section.
    virtual void onDrawLiveLoadClicked() = 0;
};

} // namespace tarvelo
