// The searches against an exhaustive scan: on a homogeneous slope the grid search and the
// entry-exit search must find the critical circle that a fine brute-force scan finds.
#include "test_search_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace slope_stability;
using search_test::simple_slope;
using search_test::simple_slope_grid;

struct Scanned {
    double fs = std::numeric_limits<double>::infinity();
    double xc = 0.0;
    double yc = 0.0;
    double radius = 0.0;
};

// Bishop's F of one circle, or infinity when it cannot be sliced or has too small a mass (the
// searches' default limits: 1 m2 and 0.1 m).
double bishop_of(const RegionGeometry &slope, double xc, double yc, double radius) {
    try {
        const std::vector<Slice> slices = slope.generate_slices(xc, yc, radius, 30);
        double area = 0.0;
        double depth = 0.0;
        for (const Slice &s : slices) {
            area += s.width * 2.0 * s.half_height;
            depth = std::max(depth, 2.0 * s.half_height);
        }
        if (slices.empty() || area < 1.0 || depth < 0.1)
            return std::numeric_limits<double>::infinity();
        const double fs = bishop_simplified_FS(slices, 0.0, 0.0, 1.5, 1e-6, 200);
        return fs > 0.0 && fs <= 20.0 ? fs : std::numeric_limits<double>::infinity();
    } catch (const std::exception &) {
        return std::numeric_limits<double>::infinity();
    }
}

// Centres every `step` over a box, lowest points every `depth_step` between two elevations.
Scanned scan(const RegionGeometry &slope, double x0, double x1, double y0, double y1, double step, double low,
             double high, double depth_step) {
    Scanned best;
    for (double xc = x0; xc <= x1 + 1e-9; xc += step) {
        for (double yc = y0; yc <= y1 + 1e-9; yc += step) {
            for (double y = high; y >= low - 1e-9; y -= depth_step) {
                const double fs = bishop_of(slope, xc, yc, yc - y);
                if (fs < best.fs)
                    best = {fs, xc, yc, yc - y};
            }
        }
    }
    return best;
}

TEST(CriticalCircle, GridAndEntryExitSearchesAgreeWithABruteForceScan) {
    const RegionGeometry slope = simple_slope();

    // Coarse over every plausible centre and depth, then fine around the coarse minimum.
    const Scanned coarse = scan(slope, 15, 50, 20, 50, 1.0, 0.0, 10.0, 0.5);
    ASSERT_TRUE(std::isfinite(coarse.fs));
    const double lowest = coarse.yc - coarse.radius;
    const Scanned fine = scan(slope, coarse.xc - 1.0, coarse.xc + 1.0, coarse.yc - 1.0, coarse.yc + 1.0, 0.1,
                              lowest - 0.5, lowest + 0.5, 0.05);
    const double reference = std::min(coarse.fs, fine.fs);

    const CriticalSurfaceReport grid =
        find_critical_surface_and_verify_grid(slope, simple_slope_grid(), 30, AnalyzeOptions(), {}, {});

    EntryExitSearchParams ee;
    ee.entry_range = {0.0, 22.0};
    ee.exit_range = {38.0, 50.0};
    ee.n_entry = 12;
    ee.n_exit = 13;
    ee.min_depth = 0.1;
    ee.max_depth = 9.5;
    ee.n_depths = 12;
    const CriticalSurfaceReport entry_exit =
        find_critical_surface_and_verify_entry_exit(slope, ee, 30, AnalyzeOptions(), {}, {});

    // No search can beat the scan by more than the scan's own resolution, nor miss it by 1 %.
    EXPECT_NEAR(grid.fs / reference, 1.0, 0.01) << grid.fs << " vs " << reference;
    EXPECT_NEAR(entry_exit.fs / reference, 1.0, 0.01) << entry_exit.fs << " vs " << reference;
    EXPECT_NEAR(grid.fs / entry_exit.fs, 1.0, 0.01);
    // A homogeneous c-phi slope of this size fails well above 1 and far below the screen's cap.
    EXPECT_GT(reference, 1.0);
    EXPECT_LT(reference, 3.0);
    RecordProperty("reference_fs", std::to_string(reference));
}

// Without the verification nothing but the screen stands between a circle and the report: a circle whose slices
// have next to no strength (F of a millionth) is refused there, and the critical circle is a real one.
TEST(CriticalCircle, ACircleWithAFactorOfSafetyOfAMillionthIsRefusedNotReported) {
    const RegionGeometry slope = simple_slope();
    // Every circle whose radius lies in an even metre has its slices replaced by a strengthless one.
    const SliceHook strengthless = [](std::vector<Slice> &slices, double, double, double radius) {
        if (std::fmod(radius, 2.0) < 1.0)
            slices = {search_test::cohesive_slice(1e-6)};
    };
    GridSearchParams grid = simple_slope_grid(4, 4);
    grid.extra_passes = 0;
    grid.verify_with_gle = false;
    EntryExitSearchParams ee;
    ee.entry_range = {0.0, 22.0};
    ee.exit_range = {38.0, 50.0};
    ee.n_entry = 4;
    ee.n_exit = 4;
    ee.min_depth = 0.5;
    ee.max_depth = 9.5;
    ee.n_depths = 4;
    ee.verify_with_gle = false;
    struct Case {
        const char *name;
        std::function<CriticalSurfaceReport(TrialTally &)> run;
    };
    const Case cases[] = {
        {"grid",
         [&](TrialTally &tally) {
             GridSearchParams p = grid;
             p.tally_out = &tally;
             return find_critical_surface_and_verify_grid(slope, p, 30, AnalyzeOptions(), strengthless, {});
         }},
        {"entry-exit",
         [&](TrialTally &tally) {
             EntryExitSearchParams p = ee;
             p.tally_out = &tally;
             return find_critical_surface_and_verify_entry_exit(slope, p, 30, AnalyzeOptions(), strengthless, {});
         }},
    };
    for (const Case &c : cases) {
        TrialTally tally;
        const CriticalSurfaceReport report = c.run(tally);
        EXPECT_GT(tally.by_refusal[static_cast<std::size_t>(TrialRefusal::BishopRefused)], 0) << c.name;
        EXPECT_GE(std::fmod(report.radius, 2.0), 1.0) << c.name;
        EXPECT_GT(report.fs, 1.0) << c.name;
    }
}

} // namespace
