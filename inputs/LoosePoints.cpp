/*
 * Finds and erases loose points, those whose id appears in no region's outline. The quicker
 * functions first collect the outline ids in a UsedPointIds and search that; the plain ones scan
 * the outlines again for each point. Both forms give the same answers, so a change to the rule in
 * one belongs in the other too. A UsedPointIds is a copy taken when it is built and does not
 * follow later changes to the regions.
 */
#include "inputs/LoosePoints.h"

#include <algorithm>
#include <unordered_map>

namespace tarvelo {

namespace {

bool namedByARegion(const std::vector<slope_stability::Region> &regions, int id) {
    return std::any_of(regions.begin(), regions.end(), [id](const slope_stability::Region &region) {
        return std::find(region.point_ids.begin(), region.point_ids.end(), id) != region.point_ids.end();
    });
}

} // namespace

// Counts first so that the ids need one allocation. Sorting must come before unique, which only
// drops neighbouring repeats, and contains() relies on the order: outlines 3, 1, 2 and 2, 1, 4
// become 1, 2, 3, 4.
UsedPointIds::UsedPointIds(const std::vector<slope_stability::Region> &regions) {
    std::size_t count = 0;
    for (const slope_stability::Region &region : regions)
        count += region.point_ids.size();
    ids_.reserve(count);
    for (const slope_stability::Region &region : regions)
        ids_.insert(ids_.end(), region.point_ids.begin(), region.point_ids.end());
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
}

bool UsedPointIds::contains(int id) const {
    return std::binary_search(ids_.begin(), ids_.end(), id);
}

// Counts loose points until it reaches n. With point ids 5, 8, 6, 9 and regions using 5 and 6, the
// loose ones are 8 and 9, so n = 1 gives position 3 and n = 2 gives -1.
int loosePointPlace(const std::vector<slope_stability::RegionPoint> &points,
                    const std::vector<slope_stability::Region> &regions, int n) {
    if (n < 0)
        return -1;
    const UsedPointIds used(regions);
    int seen = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (used.contains(points[i].id))
            continue;
        if (seen == n)
            return static_cast<int>(i);
        ++seen;
    }
    return -1;
}

// Same count as loosePointPlace, but with a scan of the outlines for each point, so no list of ids
// is built.
int loosePointPlacePlain(const std::vector<slope_stability::RegionPoint> &points,
                         const std::vector<slope_stability::Region> &regions, int n) {
    if (n < 0)
        return -1;
    int seen = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (namedByARegion(regions, points[i].id))
            continue;
        if (seen == n)
            return static_cast<int>(i);
        ++seen;
    }
    return -1;
}

std::vector<int> loosePointPlaces(const std::vector<slope_stability::RegionPoint> &points,
                                  const std::vector<slope_stability::Region> &regions) {
    const UsedPointIds used(regions);
    std::vector<int> places;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!used.contains(points[i].id))
            places.push_back(static_cast<int>(i));
    }
    return places;
}

int eraseUnusedPoints(std::vector<slope_stability::RegionPoint> &points,
                      const std::vector<slope_stability::Region> &regions, const std::vector<int> &ids) {
    const UsedPointIds used(regions);
    // How many points of each id go: one for each time the id is named.
    std::unordered_map<int, int> toGo;
    // Ids in use are left out here, so the loop over the points needs only this map. Naming an id
    // twice gives it a count of two.
    for (int id : ids) {
        if (!used.contains(id))
            ++toGo[id];
    }
    // Nothing to erase, so the points are left untouched.
    if (toGo.empty())
        return 0;
    const std::size_t before = points.size();
    // The first points of an id go, the ones after stay: the points the plain form erases.
    std::size_t kept = 0;
    // Moves the kept points forward in one pass, in their order. With point ids 7, 3, 7, 7 and id
    // 7 named twice, the first two 7s go, 3 and the last 7 move to places 0 and 1, and the result
    // is 2.
    for (std::size_t i = 0; i < before; ++i) {
        const auto found = toGo.find(points[i].id);
        if (found != toGo.end() && found->second > 0) {
            --found->second;
            continue;
        }
        // Until the first point goes, both places are the same and a copy would be wasted.
        if (kept != i)
            points[kept] = points[i];
        ++kept;
    }
    points.resize(kept);
    return static_cast<int>(before - points.size());
}

// Erases one point per named id, searching from the start each time, so a repeated id takes the
// next point that has it. Ids in use or not found are passed over and not counted.
int eraseUnusedPointsPlain(std::vector<slope_stability::RegionPoint> &points,
                           const std::vector<slope_stability::Region> &regions, const std::vector<int> &ids) {
    int removed = 0;
    for (int id : ids) {
        if (namedByARegion(regions, id))
            continue;
        const auto found = std::find_if(points.begin(), points.end(),
                                        [id](const slope_stability::RegionPoint &p) { return p.id == id; });
        if (found == points.end())
            continue;
        points.erase(found);
        ++removed;
    }
    return removed;
}

} // namespace tarvelo
