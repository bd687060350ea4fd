#pragma once
// What the Slip surface page asks of the window around it: icons, help topics, the Delete button
// that waits for a selected row, drawing the section again and recording an undo step.
#include "inputs/PageServices.h"

namespace tarvelo {

class SlipSurfacePageServices : public PageServices {};

} // namespace tarvelo
