#pragma once
// What the Analysis page asks of the window around it: the help topics of its explanatory labels,
// drawing the section again and recording an undo step, and the analysis runs' reaction to a
// change of the direction.
#include "inputs/PageServices.h"

namespace tarvelo {

class AnalysisPageServices : public PageServices {
public:
    // The direction setting changed in the document: the results shown go, the section is drawn
    // again, the status line says so and the step is recorded.
    virtual void onAnalysisDirectionChanged() = 0;
};

} // namespace tarvelo
