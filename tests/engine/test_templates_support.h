#pragma once
// Lookups on generated sections shared by the template tests.
#include "engine/generated_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace template_test {

using namespace slope_stability;
using XY = std::pair<double, double>;

inline XY point_of(const GeneratedSection &s, int id) {
    for (const RegionPoint &p : s.points) {
        if (p.id == id)
            return {p.x, p.y};
    }
    ADD_FAILURE() << "no point " << id;
    return {0, 0};
}

inline int region_index(const GeneratedSection &s, const std::string &name) {
    const auto it = std::find(s.region_names.begin(), s.region_names.end(), name);
    return it == s.region_names.end() ? -1 : static_cast<int>(it - s.region_names.begin());
}

// The corners of the named region, in outline order; empty when there is no such region.
inline std::vector<XY> outline_of(const GeneratedSection &s, const std::string &name) {
    std::vector<XY> corners;
    const int i = region_index(s, name);
    if (i < 0)
        return corners;
    for (const int id : s.regions[static_cast<std::size_t>(i)].point_ids)
        corners.push_back(point_of(s, id));
    return corners;
}

inline bool has_corner(const std::vector<XY> &corners, XY p, double tol = 1e-9) {
    return std::any_of(corners.begin(), corners.end(), [&](const XY &c) {
        return std::abs(c.first - p.first) <= tol && std::abs(c.second - p.second) <= tol;
    });
}

inline long corner_count(const std::vector<XY> &corners, XY p, double tol = 1e-9) {
    return std::count_if(corners.begin(), corners.end(), [&](const XY &c) {
        return std::abs(c.first - p.first) <= tol && std::abs(c.second - p.second) <= tol;
    });
}

// The message a call refuses with; empty when it does not refuse.
template <class F> std::string refusal_of(F &&make) {
    try {
        make();
    } catch (const std::invalid_argument &e) {
        return e.what();
    }
    return {};
}

} // namespace template_test
