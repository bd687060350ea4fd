// Which points the regions use, asked for many points in one edit (a drag of a loose point, deleting a
// selection of them, a region taken out with its points): the regions' ids are sorted once and searched,
// where the plain forms scan every region's outline for every point.
#pragma once

#include "engine/geometry_region.h"

#include <vector>

namespace tarvelo {

// The ids the regions' outlines name, to ask whether a point is in use.
class UsedPointIds {
public:
    explicit UsedPointIds(const std::vector<slope_stability::Region> &regions);
    bool contains(int id) const;

private:
    std::vector<int> ids_; // sorted, without repeats
};

// The position in points of loose point n (the nth point, from 0, whose id no region names); -1 when there is
// none such.
int loosePointPlace(const std::vector<slope_stability::RegionPoint> &points,
                    const std::vector<slope_stability::Region> &regions, int n);
int loosePointPlacePlain(const std::vector<slope_stability::RegionPoint> &points,
                         const std::vector<slope_stability::Region> &regions, int n);

// The positions in points of every loose point, in order: loose point n is at places[n].
std::vector<int> loosePointPlaces(const std::vector<slope_stability::RegionPoint> &points,
                                  const std::vector<slope_stability::Region> &regions);

// Takes out of points, for each id of ids no region names, the first point with that id still there (an id
// named twice takes two); returns how many went.
int eraseUnusedPoints(std::vector<slope_stability::RegionPoint> &points,
                      const std::vector<slope_stability::Region> &regions, const std::vector<int> &ids);
int eraseUnusedPointsPlain(std::vector<slope_stability::RegionPoint> &points,
                           const std::vector<slope_stability::Region> &regions, const std::vector<int> &ids);

} // namespace tarvelo
