#pragma once
// What the Results page asks of the window around it: icons, help topics and hint labels, and
// recording an undo step.
#include "inputs/PageServices.h"

class QLabel;

namespace tarvelo {

class ResultsPageServices : public PageServices {
public:
    // The label shows or hides with the window's help-text setting.
    virtual void registerHint(QLabel *label) = 0;
};

} // namespace tarvelo
