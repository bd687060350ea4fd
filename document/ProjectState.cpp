/*
 * Finds free ids and case names for a project and empties a case of what its last run left. Ids
 * and names come from trying candidates in turn against those in use, so a number freed by a
 * removed item is handed out again.
 */
#include "document/ProjectState.h"

#include <QRegularExpression>

#include <set>

namespace tarvelo {

namespace {

template <typename Items, typename IdOf> int smallestFreeId(const Items &items, IdOf idOf) {
    std::set<int> used;
    for (const auto &item : items)
        used.insert(idOf(item));
    int id = 1;
    // The count starts at 1 and stops at the first gap: ids 1, 2 and 4 give 3, and an empty list
    // gives 1.
    while (used.count(id))
        ++id;
    return id;
}

} // namespace

int nextPointId(const ProjectState &state) {
    return smallestFreeId(state.points, [](const slope_stability::RegionPoint &p) { return p.id; });
}

int nextRegionId(const ProjectState &state) {
    return smallestFreeId(state.regions, [](const slope_stability::Region &r) { return r.id; });
}

bool isHexColour(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    // The size test is needed because $ also matches before a final line break, which would let an
    // eighth character through.
    return text.size() == 7 && pattern.match(text).hasMatch();
}

void AnalysisCase::clearResultDetails() {
    slidingMass.reset();
    deepestSlice.reset();
    surfaceEnds.reset();
    warnings.clear();
    fullLog.clear();
}

void AnalysisCase::clearResult() {
    criticalFs.reset();
    criticalFsMethod.clear();
    resultRows.clear();
    gleChoiceLine.clear();
    centreGridFs.clear();
    inputsPrint.clear();
    computedAt.clear();
    computedBuild.clear();
    fromFile = false;
    clearResultDetails();
}

QString uniqueCaseName(const std::vector<AnalysisCase> &cases, const QString &name, int index) {
    // The case at index does not compete with itself, so it can keep its own name.
    const auto taken = [&cases, index](const QString &candidate) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            if (int(k) != index && cases[k].name == candidate)
                return true;
        }
        return false;
    };
    if (!taken(name))
        return name;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace tarvelo
