#pragma once
// A region record for test sections: its id, its outline of point ids and a default soil.
#include "engine/geometry_region.h"

#include <utility>
#include <vector>

namespace fixture {

inline slope_stability::Region region(int id, std::vector<int> ids, double unitWeight = 18.0, double c = 10.0,
                                      double phi = 25.0) {
    slope_stability::Region r;
    r.id = id;
    r.point_ids = std::move(ids);
    r.unit_weight = unitWeight;
    r.c = c;
    r.phi_deg = phi;
    return r;
}

} // namespace fixture
