#pragma once
// The three soil values (unit weight, cohesion, friction angle) as every editor of them takes
// them: the Materials page, the Regions table and its form, the region soil dialog, the Ito-Matsui
// soil of a pile row, the layers of a typed-in section and the review of a model description.
#include "document/QuantityLimits.h"

#include <QString>

#include <optional>

namespace tarvelo {

enum SoilValue { SoilUnitWeight = 0, SoilCohesion = 1, SoilFrictionAngle = 2 };

// The limits of unit weight, c or phi (a SoilValue).
const limits::Range &soilLimits(int which);

// The number a typed soil value reads as: a finite number in the C locale within its limits.
// Otherwise nothing, and *refusal (when given) says why: "Cohesion must be a number." for a text
// that is none, "Cohesion must be a number of 0 or more." for one beyond the limits.
std::optional<double> typedSoilValue(int which, const QString &text, QString *refusal = nullptr);

} // namespace tarvelo
