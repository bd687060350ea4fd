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
    return text.size() == 7 && pattern.match(text).hasMatch();
}

} // namespace tarvelo
