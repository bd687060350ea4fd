#pragma once
// Small sections and stand-in engines shared by the search tests.
#include "engine/geometry.h"
#include "engine/geometry_region.h"
#include "engine/search_internal.h"
#include "tests/engine/test_geometry_sections.h"

#include <functional>
#include <utility>
#include <vector>

namespace search_test {

using namespace slope_stability;

// A homogeneous 2H:1V slope 10 m high: crest at y = 20 left of x = 20, toe at (40, 10), firm
// base at y = 0. gamma 20 kN/m3, c' 10 kPa, phi' 25 degrees, no water.
inline RegionGeometry simple_slope(double c = 10.0, double phi_deg = 25.0) {
    return geometry_test::Section()
        .region({{0, 0}, {70, 0}, {70, 10}, {40, 10}, {20, 20}, {0, 20}}, geometry_test::soil_of(20.0, c, phi_deg))
        .build();
}

// The grid settings that suit simple_slope: centres above the face, lowest points between the
// toe's level and the firm base.
inline GridSearchParams simple_slope_grid(int nx = 6, int ny = 6) {
    GridSearchParams p;
    p.xc_range = {22.0, 45.0};
    p.yc_range = {22.0, 45.0};
    p.min_depth_y = 10.0;
    p.max_depth_y = 1.0;
    p.nx = nx;
    p.ny = ny;
    p.n_radii = 10;
    p.n_slices = 30;
    return p;
}

// An engine whose slicing is whatever the test says: a fixed slice list, or a thrown exception.
class ScriptedEngine : public GeometryEngine {
public:
    using Slicer = std::function<std::vector<Slice>(double xc, double yc, double R, int n)>;

    explicit ScriptedEngine(Slicer slicer) : slicer_(std::move(slicer)) {}

    std::vector<Slice> generate_slices(double xc, double yc, double R, int n) const override {
        ++calls;
        return slicer_(xc, yc, R, n);
    }
    std::pair<double, double> ground_bounds() const override { return {0.0, 10.0}; }
    double ground_elevation(double) const override { return 0.0; }
    std::pair<double, double> entry_exit_x(double, double, double) const override { return {0.0, 1.0}; }

    mutable int calls = 0;

private:
    Slicer slicer_;
};

// One circular slice, frictionless, of base angle 0: Bishop's F is c b R / (W x) exactly.
inline Slice cohesive_slice(double c, double width = 1.0, double weight = 1.0, double arm = 1.0,
                            double half_height = 1.0) {
    Slice s;
    s.weight = weight;
    s.cohesion = c;
    s.width = width;
    s.base_length = width;
    s.shear_arm = 1.0;
    s.weight_arm = arm;
    s.half_height = half_height;
    s.circular = true;
    return s;
}

// Two slices whose weight moments cancel: every method refuses them as a negligible driving sum.
inline std::vector<Slice> balanced_slices() {
    return {cohesive_slice(10.0, 1.0, 1.0, 1.0), cohesive_slice(10.0, 1.0, 1.0, -1.0)};
}

} // namespace search_test
