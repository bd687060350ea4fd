#pragma once
// What the Analysis page asks of the window around it: the help topics of its explanatory labels.
#include "inputs/PageServices.h"

namespace tarvelo {

class AnalysisPageServices : public PageServices {};

} // namespace tarvelo
