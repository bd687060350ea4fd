/*
 * Builds the region's outline as it is and as typed from the same project points, and compares the
 * two. The first problem found is returned as a translated message: too few points, then a
 * crossing of itself, then an overlap with another region, in project order.
 */
#include "inputs/RegionOutlineCheck.h"

#include "document/ProjectState.h"
#include "engine/polygon.h"

#include <QCoreApplication>

#include <map>
#include <set>

namespace tarvelo {

namespace {

// The corners of an outline; ids that no point has are left out, and of repeated point ids the
// later point counts.
slope_stability::Polygon outlinePolygon(const std::map<int, slope_stability::XY> &where, const std::vector<int> &ids) {
    slope_stability::Polygon polygon;
    for (int id : ids) {
        // Corners keep the order of ids: 4, 9, 7 with no point 9 gives the corners 4 and 7.
        const auto found = where.find(id);
        if (found != where.end())
            polygon.push_back(found->second);
    }
    return polygon;
}

} // namespace

QString regionOutlineProblem(const ProjectState &project, int row, const std::vector<int> &ids) {
    // Must come before the row is used as an index; a row outside the project yields the same
    // empty answer as an accepted outline.
    if (ids.empty() || row < 0 || row >= int(project.regions.size()))
        return {};
    const int regionId = project.regions[std::size_t(row)].id;
    // The set drops repeats: 1, 2, 1, 2 names only two points and is refused.
    if (std::set<int>(ids.begin(), ids.end()).size() < 3)
        return QCoreApplication::translate("RegionOutlineCheck",
                                           "Region %1 needs at least 3 different points; it would enclose nothing.")
            .arg(regionId);
    std::map<int, slope_stability::XY> where;
    for (const slope_stability::RegionPoint &p : project.points)
        where[p.id] = {p.x, p.y};
    const slope_stability::Polygon after = outlinePolygon(where, ids);
    const slope_stability::Polygon before = outlinePolygon(where, project.regions[std::size_t(row)].point_ids);
    // The clearance is the one a move is checked with.
    if (slope_stability::crosses_itself(after, 1e-9) && !slope_stability::crosses_itself(before, 1e-9))
        return QCoreApplication::translate("RegionOutlineCheck", "Region %1 would cross itself.").arg(regionId);
    for (int k = 0; k < int(project.regions.size()); ++k) {
        if (k == row)
            continue;
        const slope_stability::Polygon other = outlinePolygon(where, project.regions[std::size_t(k)].point_ids);
        // Judged pair by pair: a region that already overlaps Region 2 may keep doing so, but a
        // new overlap with Region 3 is still refused.
        if (slope_stability::polygons_overlap(after, other) && !slope_stability::polygons_overlap(before, other))
            return QCoreApplication::translate("RegionOutlineCheck", "Region %1 would overlap Region %2.")
                .arg(regionId)
                .arg(project.regions[std::size_t(k)].id);
    }
    return {};
}

} // namespace tarvelo
