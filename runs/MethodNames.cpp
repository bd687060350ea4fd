/*
 * Maps the engine's method values and refusal code names to the wording the user sees, and runs
 * all methods with that wording filled in for those that failed. The GLE overload of
 * refusalDisplayName goes through the engine's code name, so GLE and trial codes share one table.
 * The run log takes its method and refusal names from here, so a changed text changes the log as
 * well.
 */
#include "runs/MethodNames.h"

#include <QHash>

namespace tarvelo {

QString methodDisplayName(slope_stability::Method method) {
    switch (method) {
    case slope_stability::Method::fellenius:
        return QStringLiteral("Fellenius (Ordinary)");
    case slope_stability::Method::bishop:
        return QStringLiteral("Bishop Simplified");
    case slope_stability::Method::janbu:
        return QStringLiteral("Janbu Simplified");
    case slope_stability::Method::spencer:
        return QStringLiteral("Spencer");
    case slope_stability::Method::morgenstern_price:
        return QStringLiteral("Morgenstern-Price");
    }
    // Reached for a value outside the cases above. With no default label, a compiler can warn when
    // a new method is left out of the switch.
    return QStringLiteral("?");
}

QString refusalDisplayName(const QString &codeName) {
    // One table for the GLE refusal codes and the trial refusal codes; the engine's names are
    // the keys, compared exactly. Built once; safe to read from any thread afterwards.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> table;
        const auto add = [&table](const char *code, const char *text) {
            table.insert(QString::fromLatin1(code), QString::fromLatin1(text));
        };
        // Codes given the same text are counted together by the run log's gleChoiceLine, so these
        // texts also decide which counts are added up.
        add("NoBracket", "No convergence");
        add("NoEvaluation", "No convergence");
        add("NoVerifiedRoot", "No convergence");
        add("Inadmissible", "Inadmissible");
        add("NetDriving", "Net Driving");
        add("Resistance", "Resistance");
        add("NegligibleDriving", "Negligible Driving");
        add("StartDependent", "No convergence");
        add("NoGroundCrossing", "No Ground Crossing");
        add("LeavesModel", "Leaves Model");
        add("AboveGround", "Above Ground");
        add("SlicingFailed", "Slicing Failed");
        add("ModelGeometry", "Model Geometry");
        add("exit outside exit range", "exit outside exit range");
        add("SlipLimits", "Slip Limits");
        add("MinArea", "Min Area");
        add("MinDepth", "Min Depth");
        add("NoSlices", "No Slices");
        add("HookFailed", "Hook Failed");
        add("BishopRefused", "Bishop Refused");
        add("BishopNaN", "Bishop NaN");
        add("BishopNotPositive", "Bishop Not Positive");
        add("BishopAbove20", "Bishop Above 20");
        add("TensionCrack", "Tension Crack");
        add("AboveCrackLine", "Above Crack Line");
        return table;
    }();
    return names.value(codeName, codeName);
}

QString refusalDisplayName(slope_stability::GLERefusal refusal) {
    const char *name = slope_stability::gle_refusal_name(refusal);
    return refusalDisplayName(name ? QString::fromUtf8(name) : QString());
}

std::vector<std::pair<slope_stability::Method, slope_stability::MethodResult>>
analyzeAllMethodsExplained(const std::vector<slope_stability::Slice> &slices,
                           const slope_stability::AnalyzeOptions &options,
                           std::map<slope_stability::Method, MethodRefusal> *refusals) {
    auto results = slope_stability::analyze_all_methods(slices, options);
    for (auto &[method, result] : results) {
        // A note is what marks a method as failed here; a result without one keeps the engine's
        // name.
        if (!result.note)
            continue;
        // The engine marks a failed method "<name> (did not converge)"; the table says why itself.
        result.name = methodDisplayName(method).toStdString();
        // A failure without a refusal code is renamed but not collected. The map is not cleared
        // first, so entries from an earlier call stay unless the same method is refused again.
        if (refusals && result.refusal)
            (*refusals)[method] =
                MethodRefusal{refusalDisplayName(*result.refusal), QString::fromStdString(*result.note)};
    }
    return results;
}

} // namespace tarvelo
