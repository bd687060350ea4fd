#pragma once
// The one-line texts of a reinforcement element that the reinforcement table, the element dialog
// and the report show: what it is, how its capacity is given, and its structural limit.
#include "engine/reinforcement.h"

#include <QString>

namespace tarvelo {

QString reinforcementTypeText(const slope_stability::Reinforcement &element);
QString reinforcementCapacityText(const slope_stability::Reinforcement &element);
// The structural limit of a bond mode: area x fy, or the tendon capacity; empty without one.
QString reinforcementStructuralText(const slope_stability::Reinforcement &element);

} // namespace tarvelo
