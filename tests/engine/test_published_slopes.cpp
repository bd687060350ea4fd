// The engine against a published benchmark slope whose factor of safety is known.
#include "engine/geometry_region.h"
#include "engine/search.h"

#include "tests/engine/test_geometry_sections.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace slope_stability;

// ACADS (Australian Association for Computer Aided Design) slope stability referee study, problem 1(a):
// a 10 m high 2H:1V homogeneous slope, c' = 3 kPa, phi' = 19.6 deg, unit weight 20 kN/m3, no water.
// The referee answer is F = 1.00. The study's section rises to the right; here it is mirrored so that the
// mass slides toward +x, as the engine expects.
RegionGeometry acads_1a() {
    return geometry_test::Section()
        .region({{20, 20}, {70, 20}, {70, 25}, {60, 25}, {40, 35}, {20, 35}}, geometry_test::soil_of(20.0, 3.0, 19.6))
        .build();
}

void expect_near_referee(const CriticalSurfaceReport &report, double referee) {
    ASSERT_EQ(report.methods.size(), 5u);
    for (const auto &[method, result] : report.methods) {
        ASSERT_TRUE(std::isfinite(result.fs)) << result.name;
        // The Ordinary method is known to sit a few per cent below the rigorous answer.
        const double tolerance = method == Method::fellenius ? 0.07 : 0.025;
        EXPECT_NEAR(result.fs, referee, tolerance * referee) << result.name;
    }
    // The rigorous methods agree with one another far more closely than with the referee.
    EXPECT_NEAR(report.methods[3].second.fs, report.methods[4].second.fs, 0.005);
}

TEST(PublishedSlopes, Acads1aGridSearchFindsTheRefereeFactor) {
    GridSearchParams params;
    params.xc_range = {40, 70};
    params.yc_range = {36, 60};
    params.min_depth_y = 20.5;
    params.max_depth_y = 25.0;
    params.nx = 12;
    params.ny = 12;
    params.n_radii = 12;
    params.n_slices = 30;
    const CriticalSurfaceReport report = find_critical_surface_and_verify_grid(acads_1a(), params, 30, {}, {}, {});
    expect_near_referee(report, 1.00);
}

TEST(PublishedSlopes, Acads1aEntryExitSearchFindsTheRefereeFactor) {
    EntryExitSearchParams params;
    params.entry_range = {20, 39};
    params.exit_range = {59, 70};
    params.n_entry = 20;
    params.n_exit = 20;
    params.n_depths = 20;
    params.max_depth = 10;
    params.n_slices = 30;
    const CriticalSurfaceReport report =
        find_critical_surface_and_verify_entry_exit(acads_1a(), params, 30, {}, {}, {});
    expect_near_referee(report, 1.00);
}

} // namespace
