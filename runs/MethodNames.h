#pragma once
// The words the window uses for the engine's methods and refusal codes, and the all-methods
// analysis that names a failed method's refusal.
#include "engine/core.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace tarvelo {

// Why one method gave no factor of safety.
struct MethodRefusal {
    QString refusal; // refusalDisplayName of the engine's GLE refusal code
    QString detail;  // the engine's failure note
};

QString methodDisplayName(slope_stability::Method method);
// The display text of an engine refusal code name (GLE or trial); a name not known is returned unchanged.
QString refusalDisplayName(const QString &codeName);
// The display text of a GLE refusal code.
QString refusalDisplayName(slope_stability::GLERefusal refusal);
// analyze_all_methods, with each failed method named by its display name and, when refusals is
// given, its refusal collected there.
std::vector<std::pair<slope_stability::Method, slope_stability::MethodResult>>
analyzeAllMethodsExplained(const std::vector<slope_stability::Slice> &slices,
                           const slope_stability::AnalyzeOptions &options,
                           std::map<slope_stability::Method, MethodRefusal> *refusals);

} // namespace tarvelo
