// Slicing of circles and polylines: weights and pore pressures against hand calculation, slice
// stations at the section's breaks, the slicing refusals and concurrent slicing of one geometry.
#include "engine/analysis_slices.h"
#include "engine/core_internal.h"
#include "engine/geometry_region.h"
#include "test_geometry_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <type_traits>

namespace {

using namespace slope_stability;
using geometry_test::Section;
using geometry_test::slice_edges;
using geometry_test::Soil;
using geometry_test::total_weight;
using geometry_test::XY;

constexpr double kGw = 9.807;
constexpr double kPi = 3.14159265358979323846;

Soil soil(double unit_weight, double c = 10, double phi = 30) {
    Soil s;
    s.unit_weight = unit_weight;
    s.c = c;
    s.phi_deg = phi;
    return s;
}

// A block of one soil, 0..40 by 0..10.
Section block(Soil s = soil(20)) {
    Section sec;
    sec.region({{0, 0}, {40, 0}, {40, 10}, {0, 10}}, s);
    return sec;
}

std::vector<double> station_list(const std::vector<Slice> &slices, double axis_x) {
    std::vector<double> xs;
    for (const Slice &s : slices)
        xs.push_back(slice_edges(s, axis_x).first);
    if (!slices.empty())
        xs.push_back(slice_edges(slices.back(), axis_x).second);
    return xs;
}

bool has_station(const std::vector<double> &xs, double x, double tol = 1e-9) {
    for (double s : xs)
        if (std::fabs(s - x) <= tol)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Weights and pore pressures against hand calculation

TEST(SlicingHandCheck, CircleInABlockWeighsItsSegment) {
    const auto g = block().build();
    // Circle (20, 20, 15) under flat ground at 10: a circular segment at distance d = 10 from the
    // centre, area R^2 acos(d/R) - d sqrt(R^2 - d^2) = 77.4373 m2. The chord bases cut a little off
    // it: each slice loses the sliver R^2 (t - sin t) / 2 between its chord and the arc it subtends.
    const double R = 15, d = 10;
    const double segment = R * R * std::acos(d / R) - d * std::sqrt(R * R - d * d);
    const auto slices = g.generate_slices(20, 20, R, 30);
    ASSERT_GE(slices.size(), 30u);
    double cut_off = 0; // R^2 (t - sin t) / 2 per chord of subtended angle t
    for (const Slice &s : slices) {
        const double t = 2 * std::asin(s.base_length / (2 * R));
        cut_off += R * R * (t - std::sin(t)) / 2;
    }
    const double w = total_weight(slices);
    EXPECT_NEAR(w, 20 * (segment - cut_off), 1e-9 * w);
    EXPECT_LT(cut_off, 2e-3 * segment);
    // Symmetric circle, symmetric slices: the weight moments cancel.
    double moment = 0;
    for (const Slice &s : slices) {
        moment += s.weight * s.weight_arm;
        EXPECT_TRUE(s.circular);
        EXPECT_DOUBLE_EQ(s.cohesion, 10);
        EXPECT_DOUBLE_EQ(s.phi, 30 * kPi / 180);
        EXPECT_NEAR(s.shear_arm, std::sqrt(R * R - s.base_length * s.base_length / 4), 1e-9);
        EXPECT_NEAR(s.normal_arm, 0, 1e-9);
        EXPECT_NEAR(s.base_length * std::cos(s.alpha), s.width, 1e-9);
        EXPECT_DOUBLE_EQ(s.surface_load, 0);
        EXPECT_DOUBLE_EQ(s.pore_pressure, 0);
    }
    EXPECT_NEAR(moment, 0, 1e-6 * w);
    EXPECT_NEAR(slice_edges(slices.front(), 20).first, 20 - std::sqrt(R * R - d * d), 1e-9);
    EXPECT_NEAR(slice_edges(slices.back(), 20).second, 20 + std::sqrt(R * R - d * d), 1e-9);
}

TEST(SlicingHandCheck, TrapezoidCutFromTwoLayers) {
    Section sec; // 18 kN/m3 below y = 5, 20 kN/m3 above
    sec.region({{0, 0}, {40, 0}, {40, 5}, {0, 5}}, soil(18, 5, 25));
    sec.region({{0, 5}, {40, 5}, {40, 10}, {0, 10}}, soil(20, 10, 30));
    const auto g = sec.build(std::vector<XY>{{0, 7}, {40, 7}});
    // Polyline (5, 10) (10, 4) (30, 4) (35, 10): a trapezoid whose width at height y is
    // 20 + (y - 4) x 10/6: 20.8333 m2 of it lies in the lower soil (4..5), 129.1667 m2 in the upper.
    const std::vector<XY> surface{{5, 10}, {10, 4}, {30, 4}, {35, 10}};
    const auto slices = g.generate_slices_on_polyline(surface, 20, 20, 20);
    const double lower = 0.5 * (20 + (20 + 10.0 / 6)) * 1;
    const double upper = 0.5 * ((20 + 10.0 / 6) + 30) * 5;
    EXPECT_NEAR(total_weight(slices), 18 * lower + 20 * upper, 1e-9);
    const auto xs = station_list(slices, 20);
    for (double x : {5.0, 10.0, 30.0, 35.0})
        EXPECT_TRUE(has_station(xs, x)) << x;
    // The soil line y = 5 crosses the sloping sides at x = 5 + 5/6 x 5 and 35 - 5/6 x 5 (soft breaks);
    // the water table y = 7 crosses them at 7.5 and 32.5 (hard breaks for a polyline).
    for (double x : {7.5, 32.5})
        EXPECT_TRUE(has_station(xs, x, 1e-9)) << x;
    for (const Slice &s : slices) {
        const double mid = 20 - s.weight_arm;
        if (mid > 10 && mid < 30) {
            // Flat base at 4 in the lower soil: u = (7 - 4) gw; column 1 m x 18 + 5 m x 20.
            EXPECT_DOUBLE_EQ(s.alpha, 0);
            EXPECT_DOUBLE_EQ(s.cohesion, 5);
            EXPECT_NEAR(s.pore_pressure, 3 * kGw, 1e-12);
            EXPECT_NEAR(s.weight, s.width * (18 + 100), 1e-9);
            EXPECT_NEAR(s.half_height, 3, 1e-12);
            // Moment axis (20, 20), 16 m above the flat base.
            EXPECT_NEAR(s.shear_arm, 16, 1e-12);
            EXPECT_NEAR(s.normal_arm, -(mid - 20), 1e-12);
        }
        EXPECT_FALSE(s.circular);
    }
    EXPECT_NEAR(slices.front().alpha, std::atan2(6, 5), 1e-12);
    EXPECT_NEAR(slices.back().alpha, -std::atan2(6, 5), 1e-12);
}

TEST(SlicingHandCheck, PorePressureFromRu) {
    // Flat base at 4 under 6 m of 20 kN/m3: vertical stress 120 kPa; plus 10 kPa of live load.
    struct Case {
        const char *name;
        std::optional<double> global_ru;
        std::optional<double> region_ru;
        double q;
        double expected_u;
    } cases[] = {
        {"global ru", 0.1, std::nullopt, 0, 12},
        {"region ru replaces the global one", 0.1, 0.3, 0, 36},
        {"region ru alone has no effect", std::nullopt, 0.3, 0, 0},
        {"live load adds to the stress", 0.1, std::nullopt, 10, 13},
    };
    for (const Case &c : cases) {
        Soil s = soil(20);
        s.ru = c.region_ru;
        const auto g = block(s).build(std::nullopt, c.global_ru, {{0, 40, c.q}});
        const auto slices = g.generate_slices_on_polyline({{5, 10}, {10, 4}, {30, 4}, {35, 10}}, 20, 20, 10);
        for (const Slice &sl : slices) {
            const double mid = 20 - sl.weight_arm;
            if (mid > 10 && mid < 30) {
                EXPECT_NEAR(sl.pore_pressure, c.expected_u, 1e-9) << c.name;
            }
        }
    }
}

TEST(SlicingHandCheck, LiveLoadStripInEitherOrder) {
    const auto a = block().build(std::nullopt, std::nullopt, {{12, 17, 25}});
    const auto b = block().build(std::nullopt, std::nullopt, {{17, 12, 25}});
    const auto sa = a.generate_slices(20, 20, 15, 20);
    const auto sb = b.generate_slices(20, 20, 15, 20);
    ASSERT_EQ(sa.size(), sb.size());
    double total = 0;
    for (std::size_t i = 0; i < sa.size(); ++i) {
        EXPECT_DOUBLE_EQ(sa[i].surface_load, sb[i].surface_load);
        total += sa[i].surface_load;
        if (sa[i].surface_load > 0) {
            EXPECT_DOUBLE_EQ(sa[i].load_angle, kPi / 2);
            EXPECT_DOUBLE_EQ(sa[i].load_arm, sa[i].weight_arm);
        }
    }
    EXPECT_NEAR(total, 5 * 25, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Stations

TEST(SliceStations, BreaksOfTheSection) {
    // Bench at 10 (x < 10), face to the toe (20, 0), flat toe at 0, all over a base at -10.
    Section bench;
    bench.region({{0, -10}, {40, -10}, {40, 0}, {20, 0}, {10, 10}, {0, 10}});
    struct Case {
        const char *name;
        std::optional<std::vector<XY>> water;
        std::vector<double> load_breaks;
        double xc, yc, R;
        int n;
        std::vector<double> expected;
    } cases[] = {
        // Ground corners inside the mass are hard breaks: no slice straddles a kink of the ground.
        {"ground corners", std::nullopt, {}, 20, 20, 22, 8, {10, 20}},
        {"load breaks", std::nullopt, {14.25}, 20, 20, 22, 8, {10, 14.25, 20}},
        // Water-table points are hard breaks; where the table crosses the ground another break.
        {"water table points", std::vector<XY>{{0, 2}, {25, 2}, {40, 1}}, {}, 20, 20, 22, 8, {10, 18, 20, 25}},
    };
    for (const Case &c : cases) {
        auto g = bench.build(c.water);
        g.load_breaks = c.load_breaks;
        const auto xs = station_list(g.generate_slices(c.xc, c.yc, c.R, c.n), c.xc);
        for (double x : c.expected)
            EXPECT_TRUE(has_station(xs, x, 1e-7)) << c.name << " at " << x;
    }
}

TEST(SliceStations, CliffInsideTheMassSplitsTheSlices) {
    // Bench at 10 left of x = 20, vertical cliff, bench at 4 to the right.
    Section s;
    s.region({{0, -10}, {40, -10}, {40, 4}, {20, 4}, {20, 10}, {0, 10}});
    const auto g = s.build();
    const auto slices = g.generate_slices(25, 20, 18, 10);
    EXPECT_NEAR(slice_edges(slices.front(), 25).first, 25 - std::sqrt(224.0), 1e-9);
    EXPECT_NEAR(slice_edges(slices.back(), 25).second, 25 + std::sqrt(68.0), 1e-9);
    int at_cliff = 0;
    for (const Slice &sl : slices) {
        const auto [l, r] = slice_edges(sl, 25);
        const double mid = 0.5 * (l + r);
        const double chord_mid =
            0.5 * ((20 - std::sqrt(324 - (l - 25) * (l - 25))) + (20 - std::sqrt(324 - (r - 25) * (r - 25))));
        const double ground = mid < 20 ? 10 : 4;
        EXPECT_NEAR(sl.weight, (ground - chord_mid) * sl.width * 20, 1e-9) << mid;
        at_cliff += std::fabs(r - 20) < 1e-12;
    }
    EXPECT_EQ(at_cliff, 1);
}

TEST(SliceStations, GrazingCircleBreaksWhereItTouchesABoundary) {
    // The circle (20, 20, 15) touches the soil boundary y = 5 at its lowest point: with 3 slices aimed
    // at, x = 20 is a station only because of that touch.
    Section layered;
    layered.region({{0, 0}, {40, 0}, {40, 5}, {0, 5}}, soil(18));
    layered.region({{0, 5}, {40, 5}, {40, 10}, {0, 10}}, soil(20));
    EXPECT_TRUE(has_station(station_list(layered.build().generate_slices(20, 20, 15, 3), 20), 20, 1e-9));
    EXPECT_FALSE(has_station(station_list(block().build().generate_slices(20, 20, 15, 3), 20), 20, 1e-3));
}

// A block with an inner boundary: the lower 5 m split at x = 20.5 into two soils.
Section split_block() {
    Section s;
    s.region({{-10, 0}, {20.5, 0}, {20.5, 5}, {-10, 5}}, soil(18));
    s.region({{20.5, 0}, {50, 0}, {50, 5}, {20.5, 5}}, soil(19));
    s.region({{-10, 5}, {50, 5}, {50, 10}, {-10, 10}}, soil(20));
    return s;
}

TEST(SliceStations, SliverRuleOnSoftBreaks) {
    const std::vector<XY> surface{{0, 10}, {1, 3}, {39, 3}, {40, 10}};
    struct Case {
        const char *name;
        std::vector<double> load_breaks;
        int n;
        std::vector<double> present;
        std::vector<double> absent;
    } cases[] = {
        // The boundary at 20.5 is a soft break 0.5 m from the hard load break at 20 in a stretch of
        // target width 20 m: dropped.
        {"soft break next to a hard one", {20}, 2, {20}, {20.5}},
        // Without the load break the soft break stands alone and stays.
        {"soft break alone", {}, 2, {20.5}, {}},
        // Two breaks 1e-7 apart are one station.
        {"merged breaks", {12, 12 + 1e-7}, 2, {12}, {12 + 1e-7}},
        // n of 0 behaves as 1: slices only at the breaks.
        {"n of zero", {}, 0, {1, 20.5, 39}, {10}},
    };
    for (const Case &c : cases) {
        auto g = split_block().build();
        g.load_breaks = c.load_breaks;
        const auto xs = station_list(g.generate_slices_on_polyline(surface, 20, 20, c.n), 20);
        for (double x : c.present)
            EXPECT_TRUE(has_station(xs, x, 1e-9)) << c.name << " missing " << x;
        for (double x : c.absent)
            EXPECT_FALSE(has_station(xs, x, 1e-9)) << c.name << " has " << x;
        if (c.n == 0) {
            // Keys 0, 0.714, 1, 20.5, 39, 39.286, 40: one slice per stretch.
            EXPECT_EQ(xs.size(), 7u) << c.name;
        }
    }
}

TEST(SliceStations, SoftBreakCloseToTheEndOfTheMassStays) {
    // The soil line y = 5 crosses the first segment 0.25 m right of the entry: a soft break whose short
    // side is the entry stays, however narrow the slice.
    Section s;
    s.region({{-10, 0}, {50, 0}, {50, 5}, {-10, 5}}, soil(18));
    s.region({{-10, 5}, {50, 5}, {50, 10}, {-10, 10}}, soil(20));
    const auto g = s.build();
    const auto xs = station_list(g.generate_slices_on_polyline({{0, 10}, {0.5, 0}, {40, 0.5}}, 20, 20, 2), 20);
    EXPECT_TRUE(has_station(xs, 0.25, 1e-9));
}

TEST(SliceStations, WaterTableCrossingTheSurfaceIsHardOnPolylinesSoftOnCircles) {
    // Water at 6 m in the block; a hard load break 0.2 m beside each crossing of the surface.
    auto g = block().build(std::vector<XY>{{-5, 6}, {45, 6}});
    // The polyline side (8, 10)-(10, 5) meets the water at x = 9.6: a hard break, kept beside 9.8.
    g.load_breaks = {9.8};
    const auto poly = g.generate_slices_on_polyline({{8, 10}, {10, 5}, {30, 5}, {32, 10}}, 20, 20, 1);
    EXPECT_TRUE(has_station(station_list(poly, 20), 9.6, 1e-9));
    // The circle (20, 20, 15) meets the water at x = 20 - sqrt(29): a soft break, 5.8 m from the entry
    // and 0.2 m from the load break, dropped as a sliver.
    const double crossing = 20 - std::sqrt(29.0);
    g.load_breaks = {crossing + 0.2};
    const auto xs = station_list(g.generate_slices(20, 20, 15, 1), 20);
    EXPECT_TRUE(has_station(xs, crossing + 0.2, 1e-9));
    EXPECT_FALSE(has_station(xs, crossing, 1e-6));
    EXPECT_TRUE(has_station(xs, 20 + std::sqrt(29.0), 1e-9)); // the other crossing stands alone
    // Without the load break the crossing is a station.
    g.load_breaks.clear();
    EXPECT_TRUE(has_station(station_list(g.generate_slices(20, 20, 15, 1), 20), crossing, 1e-9));
}

// ---------------------------------------------------------------------------------------------
// Polylines entering above the ground

// The breaks sorted by merging an ascending run with the rest come out as std::sort gives them (hard flags kept
// with their x): runs in front, behind and between unsorted breaks, ties across the run and the rest, a run of
// only half the breaks, short and descending lists.
TEST(SliceStations, MergedBreaksAreSortedAsByAFullSort) {
    std::mt19937 rng(2102);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Shape {
        const char *name;
        std::size_t before, run, after; // unsorted breaks before and after an ascending run
        bool ties;                      // the unsorted breaks repeat x values of the run
    };
    const Shape shapes[] = {
        {"run alone", 0, 40, 0, false},       {"run then crossings", 0, 300, 7, false},
        {"loads then run", 3, 200, 0, false}, {"run between", 5, 120, 9, true},
        {"half a run", 20, 21, 20, false},    {"short list", 2, 10, 3, true},
        {"all ties", 0, 30, 30, true},        {"under half a run", 30, 20, 30, false},
    };
    std::vector<SliceScratch::Break> others;
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<double> run(shape.run);
        for (double &x : run)
            x = std::floor(100.0 * unit(rng)) / 4.0; // repeats within the run as well
        std::sort(run.begin(), run.end());
        const auto loose = [&] {
            return shape.ties && !run.empty() ? run[rng() % run.size()] : -10.0 + 40.0 * unit(rng);
        };
        std::vector<SliceScratch::Break> breaks;
        for (std::size_t i = 0; i < shape.before; ++i)
            breaks.emplace_back(loose(), rng() % 2 == 0);
        for (double x : run)
            breaks.emplace_back(x, rng() % 2 == 0);
        for (std::size_t i = 0; i < shape.after; ++i)
            breaks.emplace_back(loose(), rng() % 2 == 0);
        if (std::string(shape.name) == "all ties")
            for (auto &b : breaks)
                b.x = 1.5;

        std::vector<SliceScratch::Break> merged = breaks;
        detail::sort_station_breaks(merged, others);
        std::vector<SliceScratch::Break> reference = breaks;
        std::sort(reference.begin(), reference.end(),
                  [](const SliceScratch::Break &l, const SliceScratch::Break &r) { return l.x < r.x; });
        ASSERT_EQ(merged.size(), reference.size());
        // Equal x may come in either order: per x, the same count of hard and soft breaks.
        const auto key = [](const SliceScratch::Break &b) { return std::make_pair(b.x, b.hard); };
        std::vector<std::pair<double, bool>> got, want;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            ASSERT_EQ(merged[i].x, reference[i].x) << "at " << i;
            got.push_back(key(merged[i]));
            want.push_back(key(reference[i]));
        }
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST(PolylineTrim, SurfaceFromAboveTheGroundStartsWhereItEntersTheSoil) {
    const auto g = block().build();
    // (0, 12) to (10, 2) enters the ground y = 10 at x = 2; (30, 2) to (40, 12) leaves it at x = 38.
    const auto slices = g.generate_slices_on_polyline({{0, 12}, {10, 2}, {30, 2}, {40, 12}}, 20, 20, 12);
    EXPECT_NEAR(slice_edges(slices.front(), 20).first, 2, 1e-9);
    EXPECT_NEAR(slice_edges(slices.back(), 20).second, 38, 1e-9);
    // Trapezoid 36 m wide at the top, 20 m at the base, 8 m high.
    EXPECT_NEAR(total_weight(slices), 20 * 0.5 * (36 + 20) * 8, 1e-6);
}

TEST(PolylineTrim, SurfaceStartingInTheSoilKeepsItsVerticalFace) {
    const auto g = block().build();
    const auto slices = g.generate_slices_on_polyline({{5, 9.5}, {10, 4}, {30, 4}, {35, 10}}, 20, 20, 12);
    EXPECT_NEAR(slice_edges(slices.front(), 20).first, 5, 1e-12);
    // Left slice column starts 0.5 m below the ground.
    EXPECT_NEAR(total_weight(slices), 20 * (0.5 * (0.5 + 6) * 5 + 20 * 6 + 0.5 * 6 * 5), 1e-6);
}

TEST(PolylineTrim, RefusalsOfASurfaceWithoutMass) {
    const auto g = block().build();
    struct Case {
        const char *name;
        std::vector<XY> surface;
        const char *message;
    } cases[] = {
        {"above the ground everywhere",
         {{0, 12}, {20, 11}, {40, 12}},
         "The slip surface lies above the ground along its whole length: there is no soil between the two, so "
         "there is nothing to slice."},
        {"touching the ground at one vertex",
         {{0, 12}, {20, 10}, {40, 12}},
         "The slip surface meets the ground at a single point only: there is no mass between its two ends."},
    };
    for (const Case &c : cases) {
        try {
            g.generate_slices_on_polyline(c.surface, 20, 20, 10);
            ADD_FAILURE() << c.name;
        } catch (const SurfaceGeometryError &e) {
            EXPECT_EQ(e.kind, 2) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

TEST(PolylineTrim, InputRefusals) {
    const auto g = block().build();
    struct Case {
        const char *name;
        std::vector<XY> surface;
        const char *message;
    } cases[] = {
        {"one point", {{5, 5}}, "A slip surface needs at least two points."},
        {"vertical segment",
         {{5, 10}, {5, 4}, {30, 10}},
         "Slip surface points must run left to right with increasing x; a vertical or reversed segment cannot be "
         "sliced in x."},
        {"reversed",
         {{30, 10}, {5, 4}},
         "Slip surface points must run left to right with increasing x; a vertical or reversed segment cannot be "
         "sliced in x."},
    };
    for (const Case &c : cases) {
        try {
            g.generate_slices_on_polyline(c.surface, 20, 20, 10);
            ADD_FAILURE() << c.name;
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Slicing refusals of the section

std::string slicing_message(const RegionGeometry &g, const std::vector<XY> &surface, int n) {
    try {
        g.generate_slices_on_polyline(surface, 20, 20, n);
    } catch (const ModelGeometryError &e) {
        return std::string("model: ") + e.what();
    } catch (const std::invalid_argument &e) {
        return e.what();
    }
    return "sliced";
}

TEST(SlicingRefusals, GapInASoilColumn) {
    struct Case {
        const char *name;
        double gap;
        const char *message_start;
    } cases[] = {
        {"2 mm gap", 0.002,
         "model: Overhanging/undercut geometry at x=20.000000: the vertical slice there is not a continuous column "
         "of soil; it contains 0.002000 m of empty space between the ground surface and the slip surface. The "
         "method of slices assumes"},
        {"1e-7 m gap is ignored", 1e-7, "sliced"},
    };
    for (const Case &c : cases) {
        Section s;
        s.region({{0, 0}, {40, 0}, {40, 5}, {0, 5}}, soil(18));
        s.region({{0, 5 + c.gap}, {40, 5 + c.gap}, {40, 10}, {0, 10}}, soil(20));
        // One slice from 10 to 30 over a flat base at 2: the column at x = 20 crosses the gap.
        const auto g = s.build();
        const std::string message = slicing_message(g, {{10, 2}, {30, 2}}, 1);
        EXPECT_EQ(message.substr(0, std::string(c.message_start).size()), c.message_start) << c.name;
    }
}

TEST(SlicingRefusals, CliffOverhangAndBaseAboveGround) {
    Section over; // a ledge over empty space: the column under it is not continuous
    over.region({{0, 0}, {40, 0}, {40, 4}, {0, 4}});
    over.region({{0, 4}, {20, 4}, {20, 10}, {0, 10}});
    over.region({{20, 8}, {30, 8}, {30, 10}, {20, 10}});
    const auto g = over.build();
    EXPECT_EQ(slicing_message(g, {{22, 2}, {28, 2}}, 1).substr(0, 42), "model: Overhanging/undercut geometry at x=");
    // A vertical cliff is no overhang: slices on each side of it see their own column.
    const auto cliff = slicing_message(g, {{15, 2}, {19.5, 2}}, 3);
    EXPECT_EQ(cliff, "sliced");
    // Base of the middle slice at 12.5 m, above the ground at 10.
    EXPECT_EQ(slicing_message(block().build(), {{0, 10}, {10, 5}, {15, 20}, {20, 5}, {30, 10}}, 3),
              "Degenerate slice at x=12.500000 (base >= ground elevation).");
}

TEST(SlicingRefusals, CircleDeeperThanTheSection) {
    const auto g = block().build();
    try {
        g.generate_slices(20, 12, 14, 10);
        ADD_FAILURE() << "the circle runs 2 m under the section";
    } catch (const ModelGeometryError &e) {
        EXPECT_NE(std::string(e.what()).find("m of empty space"), std::string::npos);
    }
}

TEST(SlicingRefusals, CircleAcrossAGapBetweenTwoGroups) {
    Section s;
    s.region({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    s.region({{22, 0}, {50, 0}, {50, 10}, {22, 10}});
    const auto g = s.build();
    // The polyline ground spans the gap, so the circle enters and leaves; the slice over the gap has
    // no ground (or an empty column) and is refused.
    EXPECT_THROW(g.generate_slices(21, 25, 20, 40), std::invalid_argument);
}

TEST(SlicingRefusals, SurfacesThatAreNotFiniteAndCountsPastTheBound) {
    const auto g = block().build();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string past_bound =
        "The slip surface is to be cut into 10001 slices, more than the 10000 one surface may have.";
    struct Case {
        const char *name;
        std::function<void()> slice;
        std::string message;
    } cases[] = {
        {"polyline ending at x = +inf",
         [&] {
             g.generate_slices_on_polyline({{5, 10}, {20, 4}, {inf, 10}}, 20, 20, 10);
         },
         "Point 3 of the slip surface, (inf, 10), is not a pair of finite numbers: the surface cannot be sliced."},
        {"axis not a number",
         [&] {
             g.generate_slices_on_polyline({{5, 10}, {20, 4}, {35, 10}}, std::nan(""), 20, 10);
         },
         "The moment axis of the slip surface, (nan, 20), is not a pair of finite numbers."},
        {"polyline count past the bound",
         [&] {
             g.generate_slices_on_polyline({{5, 10}, {20, 4}, {35, 10}}, 20, 20, slice_and_walk_limit + 1);
         },
         past_bound},
        {"circle count past the bound", [&] { g.generate_slices(20, 20, 14, slice_and_walk_limit + 1); }, past_bound},
        {"circle count far past the bound", [&] { g.generate_slices(20, 20, 14, 2147483647); },
         "The slip surface is to be cut into 2147483647 slices, more than the 10000 one surface may have."},
    };
    for (const Case &c : cases) {
        try {
            c.slice();
            ADD_FAILURE() << c.name << ": sliced";
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
    // The bound itself is a count a user may ask for.
    EXPECT_GE(g.generate_slices(20, 20, 14, slice_and_walk_limit).size(), 9999u);
}

TEST(SlicingRefusals, WeightThatOverflowsIsRefusedNotSliced) {
    // A finite unit weight whose column weighs more than a double holds.
    const auto g = block(soil(1e308)).build();
    try {
        const auto slices = g.generate_slices(20, 20, 14, 10);
        ADD_FAILURE() << "sliced, first weight " << slices.front().weight;
    } catch (const std::invalid_argument &e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("The slice at x=", 0), 0u) << message;
        EXPECT_NE(message.find(" comes out with a weight of inf: the section's or the surface's numbers are too "
                               "large for the engine's arithmetic."),
                  std::string::npos)
            << message;
    }
}

TEST(SlicingRefusals, FiniteSlicesWhoseWeightsTogetherOverflowAreSliced) {
    // Each column's weight is finite, their sum is not: only a slice's own numbers are refused.
    const auto g = block(soil(2e307)).build();
    const auto slices = g.generate_slices(20, 20, 14, 10);
    double total = 0.0;
    for (const Slice &s : slices) {
        EXPECT_TRUE(std::isfinite(s.weight));
        total += s.weight;
    }
    EXPECT_TRUE(std::isinf(total));
}

// ---------------------------------------------------------------------------------------------
// Bases on a region's outline

// A 2:1 embankment face from the crest (40, 50) down to the toe (60, 40), on a foundation whose top is
// the ground beyond the toe.
constexpr double kFoundationC = 20.0;
Section toe_section() {
    Section s;
    s.region({{0, 20}, {100, 20}, {100, 40}, {60, 40}, {0, 40}}, soil(19, kFoundationC, 30));
    s.region({{0, 40}, {60, 40}, {40, 50}, {0, 50}}, soil(18, 5, 25));
    return s;
}

TEST(SlicingBaseOnAnOutline, BaseJustUnderTheGroundFindsItsRegion) {
    // Circles about (55, 65) through the toe or within a hair of it: the slice right of the toe is thinner
    // than the 1e-6 the base's region is looked up above its base, so that point lies out of the soil.
    const double through_toe = std::hypot(5.0, 25.0);
    struct Case {
        const char *name;
        std::vector<XY> polyline; // empty: the circle of radius R
        double R;
    } cases[] = {
        {"circle through the toe", {}, through_toe},
        {"circle 4e-7 under the toe", {}, 25.495098},
        {"circle 2e-8 over the toe", {}, 25.4950976},
        {"circle 2e-6 under the toe", {}, 25.4951},
        {"polyline laid 5e-7 under the ground beyond the toe",
         {{40, 50}, {50, 42}, {60, 40 - 5e-7}, {66, 40 - 5e-7}},
         0.0},
    };
    const Section section = toe_section();
    const RegionGeometry dry = section.build();
    const RegionGeometry wet = section.build(std::vector<XY>{{0, 47}, {40, 47}, {60, 40}, {100, 40}});
    for (const RegionGeometry *g : {&dry, &wet}) {
        const char *water = g == &dry ? "dry" : "wet";
        // The F.S. of a circle a little deeper, whose slices beyond the toe are thick enough.
        const double reference = bishop_simplified_FS(g->generate_slices(55, 65, 25.4952, 30), 0, 0, 1.5, 1e-9, 200);
        for (const Case &c : cases) {
            std::vector<Slice> slices;
            try {
                slices = c.polyline.empty() ? g->generate_slices(55, 65, c.R, 30)
                                            : g->generate_slices_on_polyline(c.polyline, 55, 65, 30);
            } catch (const std::invalid_argument &e) {
                ADD_FAILURE() << water << ", " << c.name << ": " << e.what();
                continue;
            }
            ASSERT_FALSE(slices.empty()) << water << ", " << c.name;
            // The last slice rests on the foundation, the soil under its base.
            EXPECT_EQ(slices.back().cohesion, kFoundationC) << water << ", " << c.name;
            if (c.polyline.empty()) {
                const double fs = bishop_simplified_FS(slices, 0, 0, 1.5, 1e-9, 200);
                EXPECT_NEAR(fs, reference, 2e-4) << water << ", " << c.name;
            }
        }
    }
    // A level base on the top edge of a layer, under a hair of empty space and a sliver of soil: the base lies
    // on that layer's outline, where the even-odd count leaves it out.
    Section hair;
    hair.region({{0, 0}, {40, 0}, {40, 5}, {0, 5}}, soil(20, kFoundationC));
    hair.region({{0, 5 + 3e-7}, {40, 5 + 3e-7}, {40, 5 + 8e-7}, {0, 5 + 8e-7}}, soil(18, 5));
    const auto slices = hair.build().generate_slices_on_polyline({{10, 5}, {30, 5}}, 20, 20, 4);
    ASSERT_EQ(slices.size(), 4u);
    EXPECT_EQ(slices.front().cohesion, kFoundationC);
}

// ---------------------------------------------------------------------------------------------
// Water

TEST(SlicingWater, PorePressureUnderAWaterTableThatCrossesTheSurface) {
    // Water table from (0, 12) to (40, 4): above the ground (y = 10) left of x = 10, below it beyond.
    const auto g = block().build(std::vector<XY>{{0, 12}, {40, 4}});
    const auto slices = g.generate_slices_on_polyline({{2, 10}, {4, 2}, {36, 2}, {38, 10}}, 20, 20, 16);
    const auto xs = station_list(slices, 20);
    EXPECT_TRUE(has_station(xs, 10, 1e-9)); // the table meets the ground
    for (const Slice &s : slices) {
        const auto [l, r] = slice_edges(s, 20);
        const double mid = 0.5 * (l + r);
        const double w = 12 - 0.2 * mid;
        const double y_base = mid < 4 ? 10 - 4 * (mid - 2) : (mid > 36 ? 2 + 4 * (mid - 36) : 2);
        EXPECT_NEAR(s.pore_pressure, std::max(0.0, w - y_base) * kGw, 1e-9) << mid;
        if (mid < 10) {
            // Water standing on the ground: its weight is a vertical surface load.
            EXPECT_NEAR(s.surface_load, (w - 10) * kGw * s.width, 1e-9) << mid;
            EXPECT_NEAR(s.ponded_load, s.pore_pressure * s.width, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(s.surface_load, 0) << mid;
            EXPECT_DOUBLE_EQ(s.ponded_load, 0);
            EXPECT_DOUBLE_EQ(s.ponded_thrust, 0);
        }
    }
}

TEST(SlicingWater, NoPondedPassWhenWaterStaysBelowTheGround) {
    const auto g = block().build(std::vector<XY>{{0, 8}, {40, 8}});
    for (const Slice &s : g.generate_slices_on_polyline({{5, 10}, {10, 4}, {30, 4}, {35, 10}}, 20, 20, 10)) {
        EXPECT_DOUBLE_EQ(s.ponded_thrust, 0);
        EXPECT_DOUBLE_EQ(s.ponded_moment, 0);
        EXPECT_DOUBLE_EQ(s.step_water_force, 0);
    }
}

TEST(SlicingWater, DrySoilKeepsItsPondedLoadButNoPorePressure) {
    Soil dry = soil(20);
    dry.pore_pressure_acts = false;
    const auto g = block(dry).build(std::vector<XY>{{0, 11}, {40, 11}});
    for (const Slice &s : g.generate_slices_on_polyline({{5, 10}, {10, 4}, {30, 4}, {35, 10}}, 20, 20, 10)) {
        EXPECT_DOUBLE_EQ(s.pore_pressure, 0);
        const double y_base = 20 - s.weight_arm > 10 && 20 - s.weight_arm < 30 ? 4 : std::nan("");
        if (!std::isnan(y_base)) {
            EXPECT_NEAR(s.ponded_load, (11 - 4) * kGw * s.width, 1e-9);
        }
        EXPECT_NEAR(s.surface_load, 1 * kGw * s.width, 1e-9);
    }
}

TEST(PondedWater, PondOverTheToePushesTheFaceBack) {
    // Face from (10, 10) to (20, 0), toe flat at 0; water at 2 m stands over the toe and the face's foot.
    Section s;
    s.region({{0, -10}, {50, -10}, {50, 0}, {20, 0}, {10, 10}, {0, 10}});
    const auto g = s.build(std::vector<XY>{{0, 2}, {50, 2}});
    const auto slices = g.generate_slices(20, 20, 22, 30);
    // The horizontal water force on the submerged face: gw h^2 / 2 toward -x, h = 2 m; on the level
    // toe the water pushes nothing sideways; the exit lies on the toe where the surface meets the ground.
    double thrust = 0, moment = 0, ponded = 0;
    for (const Slice &sl : slices) {
        thrust += sl.ponded_thrust;
        ponded += sl.surface_load;
        const auto [l, r] = slice_edges(sl, 20);
        if (l >= 20 - 1e-9) {
            EXPECT_NEAR(sl.ponded_thrust, 0, 1e-9) << l;
        }
        // Circle: the thrust acts at the mean ground level of the slice ends.
        const double uL = g.ground_elevation(l), uR = g.ground_elevation(r);
        EXPECT_NEAR(sl.ponded_moment, -((uL + uR) / 2 - 20) * sl.ponded_thrust, 1e-9);
        moment += sl.ponded_moment;
    }
    EXPECT_NEAR(thrust, -kGw * 2 * 2 / 2, 1e-6);
    // Weight of the ponded water over the mass: depth 2 over the toe up to the exit, the wedge on the face.
    const double exit = 20 + std::sqrt(22.0 * 22 - 400);
    EXPECT_NEAR(ponded, kGw * (2 * (exit - 20) + 0.5 * 2 * 2), 1e-9);
    // The thrust toward -x acts below the centre: it resists, a negative driving moment.
    EXPECT_LT(moment, 0);
}

TEST(PondedWater, StepUnderWaterPushesTheHigherSlice) {
    // Ground at 0 left of x = 20, at 1 to the right (a vertical step of 1 m); water level 3.
    Section s;
    s.region({{0, -10}, {20, -10}, {20, 0}, {0, 0}});
    s.region({{20, -10}, {40, -10}, {40, 1}, {20, 1}});
    const auto g = s.build(std::vector<XY>{{0, 3}, {40, 3}});
    // The polyline starts and ends on the ground, so the end faces carry no water force.
    const auto slices = g.generate_slices_on_polyline({{5, 0}, {10, -3}, {30, -3}, {35, 1}}, 20, 10, 10);
    // Force on the step face from 0 to 1 under water at 3: gw (3 - 0.5) = 2.5 gw toward +x; its moment
    // about the axis height 10: gw integral of (3 - y)(y - 10) dy over 0..1 = -23.8333 gw, stored negated.
    const double F = 2.5 * kGw;
    const double M = -(1.0 / 3 - 13.0 / 2 + 30) * kGw;
    int stepped = 0;
    for (const Slice &sl : slices) {
        const auto [l, r] = slice_edges(sl, 20);
        if (std::fabs(l - 20) < 1e-9) {
            ++stepped;
            EXPECT_NEAR(sl.ponded_thrust, F, 1e-9);
            EXPECT_NEAR(sl.ponded_moment, -M, 1e-9);
        } else {
            EXPECT_NEAR(sl.ponded_thrust, 0, 1e-9) << l;
        }
        // Side water on the right face between the base and the ground, up to the water level.
        const double ground = r < 20 ? 0 : 1;
        const double base = r <= 10 ? -0.6 * (r - 5) : (r <= 30 ? -3 : -3 + 0.8 * (r - 30));
        const auto T = [](double w, double a, double b) { return kGw * ((w * a - a * a / 2) - (w * b - b * b / 2)); };
        if (base < ground - 1e-12) {
            EXPECT_NEAR(sl.step_water_force, T(3, ground, base), 1e-9) << r;
        }
    }
    EXPECT_EQ(stepped, 1);
}

TEST(PondedWater, DryLowSideOfAStepAddsNothing) {
    // Step up of 1 m at x = 20; the water table falls from 0.5 at x = 0 to -1.5 at x = 40, so water
    // ponds on the low ground left of x = 10 but the low side of the step is dry.
    Section s;
    s.region({{0, -10}, {20, -10}, {20, 0}, {0, 0}});
    s.region({{20, -10}, {40, -10}, {40, 1}, {20, 1}});
    const auto g = s.build(std::vector<XY>{{0, 0.5}, {40, -1.5}});
    const auto slices = g.generate_slices_on_polyline({{2, 0}, {6, -3}, {34, -3}, {38, 1}}, 20, 10, 10);
    bool ponded = false;
    for (const Slice &sl : slices) {
        const auto [l, r] = slice_edges(sl, 20);
        ponded = ponded || sl.ponded_load > 0;
        if (l >= 10) {
            EXPECT_DOUBLE_EQ(sl.ponded_thrust, 0) << l;
            EXPECT_DOUBLE_EQ(sl.ponded_moment, 0) << l;
        }
    }
    EXPECT_TRUE(ponded);
}

// ---------------------------------------------------------------------------------------------
// Concurrency

TEST(SlicingConcurrency, ThreadsSlicingOneGeometryAgreeWithOneThread) {
    Section s;
    s.region({{0, -10}, {50, -10}, {50, 0}, {20, 0}, {10, 10}, {0, 10}}, soil(19));
    s.region({{0, -10}, {50, -10}, {50, -4}, {0, -4}}, soil(21, 20, 25));
    auto g = s.build(std::vector<XY>{{0, 6}, {20, 1}, {50, 1}}, std::nullopt, {{2, 6, 15}});
    g.load_breaks = {2, 6};
    std::vector<std::array<double, 3>> circles;
    for (int i = 0; i < 40; ++i)
        circles.push_back({18.0 + 0.25 * i, 18.0 + 0.1 * i, 18.0 + 0.15 * i});

    auto slice_all = [&](std::vector<std::vector<Slice>> &out) {
        out.clear();
        for (const auto &c : circles) {
            try {
                out.push_back(g.generate_slices(c[0], c[1], c[2], 30));
            } catch (const std::invalid_argument &) {
                out.emplace_back();
            }
        }
    };
    std::vector<std::vector<Slice>> serial;
    slice_all(serial);
    std::size_t sliced = 0;
    for (const auto &v : serial)
        sliced += !v.empty();
    ASSERT_GT(sliced, 20u);

    std::vector<std::vector<std::vector<Slice>>> results(6);
    std::vector<std::thread> threads;
    for (auto &r : results)
        threads.emplace_back([&] { slice_all(r); });
    for (auto &t : threads)
        t.join();
    for (const auto &r : results) {
        ASSERT_EQ(r.size(), serial.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            ASSERT_EQ(r[i].size(), serial[i].size());
            for (std::size_t k = 0; k < r[i].size(); ++k) {
                EXPECT_EQ(r[i][k].weight, serial[i][k].weight);
                EXPECT_EQ(r[i][k].pore_pressure, serial[i][k].pore_pressure);
                EXPECT_EQ(r[i][k].surface_load, serial[i][k].surface_load);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Slicing into reused buffers

// Every field equal to the last bit: reused buffers must not change a single number.
void expect_same_slices(const std::vector<Slice> &got, const std::vector<Slice> &want, const std::string &what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    using Field = double Slice::*;
    static const Field fields[] = {&Slice::weight,
                                   &Slice::alpha,
                                   &Slice::base_length,
                                   &Slice::cohesion,
                                   &Slice::phi,
                                   &Slice::pore_pressure,
                                   &Slice::shear_arm,
                                   &Slice::weight_arm,
                                   &Slice::normal_arm,
                                   &Slice::width,
                                   &Slice::half_height,
                                   &Slice::surface_load,
                                   &Slice::load_angle,
                                   &Slice::load_arm,
                                   &Slice::crack_water_force,
                                   &Slice::crack_water_arm,
                                   &Slice::ponded_load,
                                   &Slice::ponded_moment,
                                   &Slice::ponded_thrust,
                                   &Slice::step_water_force,
                                   &Slice::reinforcement_force};
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (Field f : fields)
            ASSERT_EQ(got[i].*f, want[i].*f) << what << ", slice " << i;
        ASSERT_EQ(got[i].circular, want[i].circular) << what << ", slice " << i;
    }
}

TEST(SlicingScratch, ReusedBuffersGiveTheSlicesOfFreshOnes) {
    // Two soils, a load and water ponding against the toe: every pass of the slicing has work to do.
    Section s;
    s.region({{0, -10}, {50, -10}, {50, 0}, {20, 0}, {10, 10}, {0, 10}}, soil(19));
    s.region({{0, -10}, {50, -10}, {50, -4}, {0, -4}}, soil(21, 20, 25));
    auto g = s.build(std::vector<XY>{{0, 6}, {20, 2}, {50, 2}}, std::nullopt, {{2, 6, 15}});
    g.load_breaks = {2, 6};

    struct Surface {
        bool circle;
        std::array<double, 3> c; // xc, yc, R
        std::vector<XY> line;    // polyline
        int n;
    };
    // Large before small, circles and polylines mixed, refusals in between: a refusal leaves the
    // buffers in any state, and the next surface must not see it.
    const std::vector<Surface> surfaces = {
        {true, {22, 20, 22}, {}, 60},
        {true, {18, 14, 9}, {}, 12},
        {false, {}, {{1, 12}, {8, -2}, {30, -3}, {45, 1}}, 40},
        {true, {22, 60, 2}, {}, 30}, // never meets the ground
        {false, {}, {{12, 6}, {16, 3}, {24, 0.5}}, 8},
        {false, {}, {{5, 20}, {10, 15}}, 10}, // above the ground
        {true, {20, 16, 14}, {}, 30},
        {true, {20, 16, 14}, {}, 3},
    };
    SliceScratch scratch;
    std::vector<Slice> out;
    int sliced = 0;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const Surface &f = surfaces[i];
        std::vector<Slice> fresh;
        std::string fresh_error;
        std::string reused_error;
        try {
            fresh = f.circle ? g.generate_slices(f.c[0], f.c[1], f.c[2], f.n)
                             : g.generate_slices_on_polyline(f.line, 20, 20, f.n);
        } catch (const std::exception &e) {
            fresh_error = e.what();
        }
        try {
            if (f.circle)
                g.slice_circle(f.c[0], f.c[1], f.c[2], f.n, scratch, out);
            else
                g.slice_polyline(f.line, 20, 20, f.n, scratch, out);
        } catch (const std::exception &e) {
            reused_error = e.what();
        }
        EXPECT_EQ(reused_error, fresh_error) << "surface " << i;
        if (fresh_error.empty()) {
            expect_same_slices(out, fresh, "surface " + std::to_string(i));
            sliced += !fresh.empty();
        }
    }
    EXPECT_EQ(sliced, 6);

    // The analysis road: a crack placed, then the same surfaces without it, into one result.
    AnalysisSliceOptions plain;
    plain.n_slices = 30;
    AnalysisSliceOptions cracked = plain;
    cracked.crack_line = {{0, 7}, {20, 7}};
    cracked.crack_water_fraction = 0.5;
    SlipSurfaceSpec circle;
    circle.circular = true;
    circle.xc = 22;
    circle.yc = 20;
    circle.R = 22;
    SlipSurfaceSpec line;
    line.polyline = {{1, 12}, {8, -2}, {30, -3}, {45, 1}};
    line.axis_x = 20;
    line.axis_y = 20;
    AnalysisSlices result;
    for (const SlipSurfaceSpec *spec : {&circle, &line, &circle, &line}) {
        for (const AnalysisSliceOptions *options : {&cracked, &plain}) {
            const AnalysisSlices want = generate_analysis_slices(g, *spec, {}, *options);
            generate_analysis_slices(g, *spec, {}, *options, scratch, result);
            expect_same_slices(result.slices, want.slices, "analysis slices");
            EXPECT_EQ(result.crack_placed, want.crack_placed);
            EXPECT_EQ(result.crack_x, want.crack_x);
            EXPECT_EQ(result.angle_dropped, want.angle_dropped);
        }
    }
    EXPECT_TRUE(generate_analysis_slices(g, circle, {}, cracked).crack_placed);
}

} // namespace

namespace {

// A trial circle without a sliding mass hands back the error slice_circle throws of it, kind and sentence, and
// a circle with one gives slice_circle's slices.
TEST(SlicingScratch, CircleWithoutAMassIsHandedBackAsSliceCircleThrowsIt) {
    const auto g = block().build();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double xc, yc, R;
        int kind; // -1: sliced
    } circles[] = {{20, 30, 5, 0}, {38, 12, 6, 1},        {20, nan, 5, 0},
                   {20, 12, 0, 0}, {20, 1e300, 1e300, 0}, {20, 15, 8, -1}};
    SliceScratch scratch;
    std::vector<Slice> thrown_out;
    std::vector<Slice> handed_out = {Slice()};
    for (const auto &c : circles) {
        const std::string what = "circle R " + std::to_string(c.R);
        std::optional<SurfaceGeometryError> thrown;
        try {
            g.slice_circle(c.xc, c.yc, c.R, 20, scratch, thrown_out);
        } catch (const SurfaceGeometryError &e) {
            thrown = e;
        }
        std::optional<SurfaceRefusal> handed;
        g.slice_circle_or_refusal(c.xc, c.yc, c.R, 20, scratch, handed_out, handed);
        ASSERT_EQ(handed.has_value(), c.kind >= 0) << what;
        ASSERT_EQ(thrown.has_value(), c.kind >= 0) << what;
        if (handed) {
            EXPECT_EQ(handed->kind(), c.kind) << what;
            EXPECT_EQ(thrown->kind, c.kind) << what;
            EXPECT_EQ(handed->sentence(), thrown->what()) << what;
            EXPECT_TRUE(handed_out.empty()) << what;
        } else {
            expect_same_slices(handed_out, thrown_out, what);
        }
    }
}

// The sines and cosines of the base angles and the tangents of phi' that slicing leaves in the scratch, for
// circles of every kind (polylines too), and the trial screen that reads them: the F and the refusals of
// Bishop's method.
TEST(SlicingScratch, BaseAngleSinesAndCosinesServeBishopsScreen) {
    Section s;
    s.region({{0, -10}, {50, -10}, {50, 0}, {20, 0}, {10, 10}, {0, 10}}, soil(19));
    s.region({{0, -10}, {50, -10}, {50, -4}, {0, -4}}, soil(21, 20, 25));
    const auto g = s.build(std::vector<XY>{{0, 6}, {20, 2}, {50, 2}}, std::nullopt, {{2, 6, 15}});
    const std::vector<XY> line = {{1, 12}, {8, -2}, {30, -3}, {45, 1}};
    const struct {
        double xc, yc, R;
        int n;
    } circles[] = {{22, 20, 22, 30}, {18, 14, 9, 12}, {20, 16, 14, 3}, {25, 30, 31, 60}, {22, 12, 13, 30}};
    SliceScratch scratch;
    std::vector<Slice> slices;
    const auto expect_trig_of_alpha = [&](const std::string &what) {
        ASSERT_EQ(scratch.base_sin.size(), slices.size()) << what;
        ASSERT_EQ(scratch.base_cos.size(), slices.size()) << what;
        ASSERT_EQ(scratch.base_tan_phi.size(), slices.size()) << what;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            EXPECT_NEAR(scratch.base_sin[i], std::sin(slices[i].alpha), 1e-15) << what << " slice " << i;
            EXPECT_NEAR(scratch.base_cos[i], std::cos(slices[i].alpha), 1e-15) << what << " slice " << i;
            EXPECT_EQ(scratch.base_tan_phi[i], std::tan(slices[i].phi)) << what << " slice " << i;
        }
    };
    for (const auto &c : circles) {
        const std::string what = "circle R " + std::to_string(c.R);
        g.slice_circle(c.xc, c.yc, c.R, c.n, scratch, slices);
        expect_trig_of_alpha(what);
        for (double kh : {0.0, 0.15}) {
            const double bishop = bishop_simplified_FS(slices, kh, 0.05, 1.5, 1e-6, 200);
            const double screen = bishop_screen_FS(slices, scratch.base_sin.data(), scratch.base_cos.data(),
                                                   scratch.base_tan_phi.data(), kh, 0.05, 1.5, 1e-6, 200);
            EXPECT_NEAR(screen, bishop, 1e-12 * bishop) << what << " kh " << kh;
        }
    }
    g.slice_polyline(line, 20, 20, 30, scratch, slices);
    expect_trig_of_alpha("polyline");

    // Refusals with the public method's sentences: a seismic coefficient that is not a number, a set that
    // is not circular, and a mass that does not drive.
    g.slice_circle(22, 20, 22, 30, scratch, slices);
    const auto refusal = [&](const std::vector<Slice> &set, double kh, bool screen) {
        try {
            if (screen)
                bishop_screen_FS(set, scratch.base_sin.data(), scratch.base_cos.data(), scratch.base_tan_phi.data(), kh,
                                 0.0, 1.5, 1e-6, 200);
            else
                bishop_simplified_FS(set, kh, 0.0, 1.5, 1e-6, 200);
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::string("no refusal");
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(refusal(slices, nan, true), refusal(slices, nan, false));
    EXPECT_NE(refusal(slices, nan, true), "no refusal");
    std::vector<Slice> straight = slices;
    straight[3].circular = false;
    EXPECT_EQ(refusal(straight, 0.0, true), refusal(straight, 0.0, false));
    EXPECT_NE(refusal(straight, 0.0, true), "no refusal");
    std::vector<Slice> held = slices;
    for (Slice &slice : held)
        slice.weight_arm = -std::fabs(slice.weight_arm); // every weight turns the mass back
    EXPECT_EQ(refusal(held, 0.0, true), refusal(held, 0.0, false));
    EXPECT_NE(refusal(held, 0.0, true).find("net driving <= 0"), std::string::npos);
}

} // namespace

namespace slope_stability {
// The same geometry without its band margins asks region_at for every point of every column.
struct RegionGeometryTestAccess {
    static RegionGeometry without_band_margins(const RegionGeometry &g) {
        RegionGeometry plain = g;
        plain.band_margin.clear();
        return plain;
    }
    static std::size_t bands_with_margin(const RegionGeometry &g) {
        return static_cast<std::size_t>(
            std::count_if(g.band_margin.begin(), g.band_margin.end(), [](double m) { return m > 0.0; }));
    }
    // The regions of band stretches worked out with the geometry, which the slicing takes in place of region_at.
    static std::size_t band_regions_known(const RegionGeometry &g) {
        return static_cast<std::size_t>(std::count_if(g.band_region.begin(), g.band_region.end(), [](std::int32_t r) {
            return r != RegionGeometry::kRegionNotKnown;
        }));
    }

    // The indexed lookups of a geometry set beside those of the plain builds, as one text per structure, every
    // number in full, so that a difference shows where it is.
    struct Lookups {
        std::string envelope, bands, columns, entry_candidates, band_regions;
    };
    static std::string bits(double v) {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        return std::to_string(u) + " ";
    }
    static Lookups lookups(const RegionGeometry &g) {
        Lookups out;
        for (const RegionGeometry::GroundEdge &e : g.ground_edges)
            out.envelope += bits(e.x1) + bits(e.y1) + bits(e.x2) + bits(e.y2);
        out.envelope += "| ";
        for (double x : g.envelope_x)
            out.envelope += bits(x);
        out.envelope += "| ";
        for (int e : g.envelope_edge)
            out.envelope += std::to_string(e) + " ";
        out.envelope += "| ";
        for (const RegionGeometry::EnvelopeSpan &span : g.envelope_span)
            out.envelope += bits(span.x1) + bits(span.y1) + bits(span.run) + bits(span.rise) +
                            std::to_string(span.present) + std::to_string(span.level) +
                            std::to_string(span.edge_before_reaches) + " ";
        for (const XY &p : g.ground_polyline)
            out.envelope += bits(p.first) + bits(p.second);
        for (double x : g.band_x)
            out.bands += bits(x);
        out.bands += "| ";
        for (std::size_t b : g.band_begin)
            out.bands += std::to_string(b) + " ";
        out.bands += "| ";
        for (std::uint32_t k : g.band_edges)
            out.bands += std::to_string(k) + " ";
        out.columns += "levels ";
        for (std::size_t b : g.band_level_begin)
            out.columns += std::to_string(b) + " ";
        out.columns += "| ";
        for (double y : g.band_level_y)
            out.columns += bits(y);
        out.columns += "| sloped ";
        for (std::size_t b : g.band_sloped_begin)
            out.columns += std::to_string(b) + " ";
        out.columns += "| ";
        for (const RegionGeometry::ColumnEdge &e : g.band_sloped)
            out.columns += bits(e.x0) + bits(e.y0) + bits(e.dx) + bits(e.dy) + std::to_string(e.level) + " ";
        for (double x : g.entry_candidates)
            out.entry_candidates += bits(x);
        for (std::size_t b : g.band_region_begin)
            out.band_regions += std::to_string(b) + " ";
        out.band_regions += "| ";
        for (std::int32_t r : g.band_region)
            out.band_regions += std::to_string(r) + " ";
        return out;
    }
    static Lookups plain_lookups(const RegionGeometry &g) {
        RegionGeometry plain = g;
        plain.build_ground_envelope_plain();
        plain.build_ground_polyline();
        plain.build_bands_plain();
        plain.build_band_columns_plain();
        plain.build_band_regions_plain();
        // The corners' x and the ground line's, sorted together.
        plain.entry_candidates = plain.corner_x;
        for (const XY &vertex : plain.ground_polyline)
            plain.entry_candidates.push_back(vertex.first);
        std::sort(plain.entry_candidates.begin(), plain.entry_candidates.end());
        return lookups(plain);
    }
    // The water table's crossings with the region edges and with the ground line, every number in full, and the
    // same from the builds that ask every segment.
    static std::string water_crossings(const RegionGeometry &g) {
        std::string out;
        for (std::size_t b : g.edge_water_begin)
            out += std::to_string(b) + " ";
        out += "| ";
        for (const XY &c : g.edge_water)
            out += bits(c.first) + bits(c.second);
        out += "| ";
        for (double x : g.water_ground_x)
            out += bits(x);
        return out;
    }
    static std::string plain_water_crossings(const RegionGeometry &g) {
        RegionGeometry plain = g;
        plain.build_water_crossings_plain();
        plain.build_water_ground_crossings_plain();
        return water_crossings(plain);
    }
    // The water table's breaks of a circle over (lo, hi), through the run of the table over it and through every
    // point and segment.
    static std::string circle_water_breaks(const RegionGeometry &g, double xc, double yc, double R, double lo,
                                           double hi, bool plain) {
        std::vector<SliceScratch::Break> breaks;
        if (plain)
            g.add_circle_water_breaks_plain(xc, yc, R, lo, hi, breaks);
        else
            g.add_circle_water_breaks(xc, yc, R, lo, hi, breaks);
        std::string out;
        for (const SliceScratch::Break &b : breaks)
            out += bits(b.x) + (b.hard ? "h " : "s ");
        return out;
    }
    static std::size_t water_crossing_count(const RegionGeometry &g) {
        return g.edge_water.size() + g.water_ground_x.size();
    }
    static const Region *region_at(const RegionGeometry &g, double x, double y) { return g.region_at(x, y); }
    static const Region *region_at_plain(const RegionGeometry &g, double x, double y) {
        return g.region_at_plain(x, y);
    }
    // The band regions worked out from the parity of the edges below, whichever way the geometry took.
    static std::string band_regions_by_parity(const RegionGeometry &g) {
        RegionGeometry copy = g;
        copy.build_band_regions_by_parity();
        return lookups(copy).band_regions;
    }
    static bool region_crossings_built(const RegionGeometry &g) { return !g.crossing_y_begin.empty(); }
    // The slicing edges a surface over (lo, hi) visits through the index, and those a pass over every edge
    // keeps, both ascending.
    static std::vector<std::size_t> edges_reaching(const RegionGeometry &g, double lo, double hi) {
        std::vector<std::size_t> out;
        g.for_each_edge_reaching(lo, hi, [&](std::size_t e) { out.push_back(e); });
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::size_t> edges_reaching_plain(const RegionGeometry &g, double lo, double hi) {
        std::vector<std::size_t> out;
        for (std::size_t e = 0; e < g.slicing_edges.size(); ++e)
            if (!(g.slicing_edges[e].x_reach_hi <= lo || g.slicing_edges[e].x_reach_lo >= hi))
                out.push_back(e);
        return out;
    }
};
} // namespace slope_stability

namespace {

// ---------------------------------------------------------------------------------------------
// Remembered column regions give region_at's slices bit for bit

std::array<double, kSliceFieldCount + 1> slice_numbers(const Slice &s) {
    std::array<double, kSliceFieldCount + 1> numbers{};
    std::size_t k = 0;
    for (const auto &field : slice_fields())
        numbers[k++] = s.*field.member;
    numbers[k] = s.circular ? 1.0 : 0.0;
    return numbers;
}

// Slices, or the sentence of the refusal, as one record for comparing.
struct Sliced {
    std::vector<std::array<double, kSliceFieldCount + 1>> numbers;
    std::string refusal;
};

template <class Slicing> Sliced sliced(Slicing &&slicing) {
    Sliced result;
    try {
        for (const Slice &s : slicing())
            result.numbers.push_back(slice_numbers(s));
    } catch (const std::exception &e) {
        result.refusal = e.what();
    }
    return result;
}

bool same_bits(const Sliced &a, const Sliced &b) {
    if (a.refusal != b.refusal || a.numbers.size() != b.numbers.size())
        return false;
    for (std::size_t i = 0; i < a.numbers.size(); ++i)
        if (std::memcmp(a.numbers[i].data(), b.numbers[i].data(), sizeof(a.numbers[i])) != 0)
            return false;
    return true;
}

// Random sections: layers with slanted, pinching boundaries shared by neighbours (valid), and some with
// loose quadrilaterals laid over them that overlap the layers, cross them and themselves, or touch them
// (not valid, but still sliced as they are).
RegionGeometry random_section(std::mt19937 &rng, bool loose) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> xs = {0.0, 100.0};
    const int inner = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < inner; ++i)
        xs.push_back(rng() % 3 == 0 ? std::round(100.0 * unit(rng)) : 100.0 * unit(rng));
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    const int layers = 1 + static_cast<int>(rng() % 4);
    // boundary[j][i]: the height of boundary j at xs[i], rising with j (equal where a layer pinches out).
    std::vector<std::vector<double>> boundary(layers + 1, std::vector<double>(xs.size()));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        double y = -10.0 * unit(rng);
        for (int j = 0; j <= layers; ++j) {
            boundary[j][i] = y;
            y += rng() % 4 == 0 ? 0.0 : (rng() % 2 ? std::round(8.0 * unit(rng)) : 8.0 * unit(rng));
        }
    }
    std::vector<RegionPoint> points;
    std::vector<Region> regions;
    const auto point = [&](double x, double y) {
        points.push_back({static_cast<int>(points.size()) + 1, x, y});
        return points.back().id;
    };
    std::vector<std::vector<int>> ids(layers + 1);
    for (int j = 0; j <= layers; ++j)
        for (std::size_t i = 0; i < xs.size(); ++i)
            ids[j].push_back(point(xs[i], boundary[j][i]));
    for (int j = 0; j < layers; ++j) {
        Region r;
        r.id = j + 1;
        r.unit_weight = 15.0 + 10.0 * unit(rng);
        r.c = 20.0 * unit(rng);
        r.phi_deg = 40.0 * unit(rng);
        r.pore_pressure_acts = rng() % 5 != 0;
        for (std::size_t i = 0; i < xs.size(); ++i)
            if (boundary[j][i] != boundary[j + 1][i] || i == 0 || i + 1 == xs.size())
                r.point_ids.push_back(ids[j][i]);
        for (std::size_t i = xs.size(); i-- > 0;)
            if (boundary[j][i] != boundary[j + 1][i])
                r.point_ids.push_back(ids[j + 1][i]);
        if (r.point_ids.size() >= 3)
            regions.push_back(r);
    }
    const int extra = loose ? 1 + static_cast<int>(rng() % 3) : 0;
    for (int k = 0; k < extra; ++k) {
        Region r;
        r.id = 100 + k;
        r.unit_weight = 15.0 + 10.0 * unit(rng);
        r.c = 5.0;
        r.phi_deg = 25.0;
        for (int c = 0; c < 4; ++c) // a corner of the layers now and then, so edges touch
            r.point_ids.push_back(rng() % 4 == 0 ? static_cast<int>(1 + rng() % points.size())
                                                 : point(100.0 * unit(rng), -10.0 + 40.0 * unit(rng)));
        regions.push_back(r);
    }
    if (regions.empty()) {
        Region r;
        r.id = 1;
        r.unit_weight = 18.0;
        r.point_ids = {point(0, 0), point(100, 0), point(100, 10), point(0, 10)};
        regions.push_back(r);
    }
    std::optional<std::vector<XY>> water;
    std::optional<double> ru;
    if (rng() % 3 != 0) {
        water.emplace();
        const int n = 2 + static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i)
            water->push_back({-10.0 + 120.0 * unit(rng), -5.0 + 30.0 * unit(rng)});
    } else if (rng() % 2) {
        ru = 0.3 * unit(rng);
    }
    return RegionGeometry(std::move(points), std::move(regions), water, ru);
}

TEST(SlicingColumnRegions, SameSlicesAndRefusalsAsAskingEveryPoint) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int sliced_surfaces = 0;
    std::size_t bands_with_margin = 0;
    std::size_t band_regions_known = 0;
    for (int section = 0; section < 300; ++section) {
        RegionGeometry fast = [&] {
            for (;;) { // a loose quadrilateral may be refused as a polygon: draw again
                try {
                    return random_section(rng, section % 3 == 2);
                } catch (const ModelGeometryError &) {
                }
            }
        }();
        const RegionGeometry plain = RegionGeometryTestAccess::without_band_margins(fast);
        bands_with_margin += RegionGeometryTestAccess::bands_with_margin(fast);
        band_regions_known += RegionGeometryTestAccess::band_regions_known(fast);
        SliceScratch scratch_fast, scratch_plain;
        for (int k = 0; k < 40; ++k) {
            const double xc = -20.0 + 140.0 * unit(rng);
            const double yc = 10.0 + 80.0 * unit(rng);
            const double R = (yc + 15.0) * (0.2 + 0.85 * unit(rng));
            const int n = 5 + static_cast<int>(rng() % 40);
            const auto by = [&](const RegionGeometry &g, SliceScratch &scratch) {
                return sliced([&] {
                    std::vector<Slice> out;
                    g.slice_circle(xc, yc, R, n, scratch, out);
                    return out;
                });
            };
            const Sliced a = by(fast, scratch_fast);
            const Sliced b = by(plain, scratch_plain);
            ASSERT_TRUE(same_bits(a, b)) << "section " << section << " circle " << xc << ", " << yc << ", " << R << ": "
                                         << a.refusal << " | " << b.refusal;
            sliced_surfaces += a.refusal.empty() ? 1 : 0;
        }
        for (int k = 0; k < 10; ++k) {
            std::vector<XY> line;
            double x = -5.0 + 40.0 * unit(rng);
            for (int c = 0; c < 4; ++c, x += 5.0 + 25.0 * unit(rng))
                line.push_back({x, -12.0 + 35.0 * unit(rng)});
            const auto a = sliced([&] { return fast.generate_slices_on_polyline(line, 50, 60, 25); });
            const auto b = sliced([&] { return plain.generate_slices_on_polyline(line, 50, 60, 25); });
            ASSERT_TRUE(same_bits(a, b)) << "section " << section << " polyline " << k;
        }
    }
    // The comparison met many sliced circles, not only refusals, and the remembered regions served them.
    EXPECT_GT(sliced_surfaces, 500);
    EXPECT_GT(bands_with_margin, 600u);
    EXPECT_GT(band_regions_known, 2 * bands_with_margin);
}

// ---------------------------------------------------------------------------------------------
// The indexed envelope, bands, column lists and region lookup give the plain builds' answers exactly

// A 2:1 slope of one soil whose ground line is cut into `per_stretch` collinear pieces on the crest, the face and
// the toe plain.
RegionGeometry dense_ground(int per_stretch) {
    Section section;
    std::vector<XY> corners = {{0, 0}, {60, 0}};
    const XY ground[] = {{60, 10}, {40, 10}, {20, 20}, {0, 20}};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < per_stretch + (s == 2 ? 1 : 0); ++i) {
            const double t = static_cast<double>(i) / per_stretch;
            corners.push_back({ground[s].first + t * (ground[s + 1].first - ground[s].first),
                               ground[s].second + t * (ground[s + 1].second - ground[s].second)});
        }
    return section.region(corners, geometry_test::soil_of(19.0)).build();
}

// Layers 0.1 m thick under a 2:1 face, their corners on the face shared with the layer above.
RegionGeometry many_layers(int layers) {
    Section section;
    const double thickness = 20.0 / layers;
    const auto face_x = [](double y) { return 20.0 + (20.0 - y) * 2.0; };
    for (int k = 0; k < layers; ++k) {
        const double y0 = thickness * k, y1 = k + 1 == layers ? 20.0 : thickness * (k + 1);
        if (y1 <= 10.0 + 1e-9)
            section.region({{0, y0}, {60, y0}, {60, y1}, {0, y1}}, geometry_test::soil_of(18.0 + 0.01 * k));
        else
            section.region({{0, y0}, {face_x(y0), y0}, {face_x(y1), y1}, {0, y1}},
                           geometry_test::soil_of(18.0 + 0.01 * k));
    }
    return section.build({{{0, 16}, {40, 10}, {60, 10}}});
}

// The slope of dense_ground as a survey gives it: `count` stations uneven by up to 5 cm (seeded), both numbers to
// the millimetre, so that the ground's edges straddle thousands of distinct heights. Layered: a sloped boundary
// under the upper soil, and a lens laid over both that takes the ground's points as its top.
RegionGeometry survey_ground(int count, bool layered) {
    std::mt19937 rng(5 + static_cast<unsigned>(count));
    std::uniform_real_distribution<double> rough(-0.05, 0.05);
    std::vector<RegionPoint> points = {{1, 0.0, 0.0}, {2, 60.0, 0.0}, {3, 60.0, 4.0}, {4, 0.0, 12.0}};
    std::vector<int> ground;
    for (int i = 0; i < count; ++i) {
        const double x = std::round(60000.0 - 60000.0 * i / (count - 1)) / 1000.0;
        const double line = x <= 20.0 ? 20.0 : x >= 40.0 ? 10.0 : 20.0 - (x - 20.0) / 2.0;
        points.push_back({static_cast<int>(points.size()) + 1, x, std::round((line + rough(rng)) * 1000.0) / 1000.0});
        ground.push_back(points.back().id);
    }
    Region base{1, {1, 2, 3, 4}, 20.0, 15.0, 32.0, true, std::nullopt};
    if (!layered) {
        base.point_ids = {1, 2};
        base.point_ids.insert(base.point_ids.end(), ground.begin(), ground.end());
        return RegionGeometry(std::move(points), {base});
    }
    Region upper{2, {4, 3}, 19.0, 10.0, 28.0, true, std::nullopt};
    upper.point_ids.insert(upper.point_ids.end(), ground.begin(), ground.end());
    // The lens: from the ground at about x = 30 down to (25, 3) and up to the ground at about x = 15.
    Region lens{3, {}, 18.0, 5.0, 22.0, true, std::nullopt};
    points.push_back({static_cast<int>(points.size()) + 1, 25.0, 3.0});
    lens.point_ids.push_back(points.back().id);
    for (std::size_t i = 0; i < ground.size(); ++i) {
        const double x = points[static_cast<std::size_t>(ground[i]) - 1].x;
        if (x <= 30.0 && x >= 15.0)
            lens.point_ids.push_back(ground[i]);
    }
    return RegionGeometry(std::move(points), {base, upper, lens}, std::vector<XY>{{0, 16}, {40, 10}, {60, 10}});
}

// An overhanging block over a vertical cliff, a second group of regions past a gap in x, and crossing loose
// regions laid over the layers.
RegionGeometry overhang_and_gap() {
    return Section()
        .region({{0, 0}, {30, 0}, {30, 10}, {0, 10}}, geometry_test::soil_of(18.0))
        .region({{0, 10}, {30, 10}, {30, 20}, {0, 20}}, geometry_test::soil_of(19.0))
        .region({{20, 20}, {40, 20}, {40, 25}, {10, 25}}, geometry_test::soil_of(20.0)) // overhangs the cliff at x=30
        .region({{5, 5}, {25, 15}, {15, 22}, {8, 3}}, geometry_test::soil_of(17.0))     // crosses itself
        .region({{50, 0}, {80, 0}, {80, 6}, {50, 12}}, geometry_test::soil_of(18.5))
        .region({{50, 6}, {80, 6}, {80, 6}, {50, 6}}, geometry_test::soil_of(18.5)) // no area
        .build();
}

// Heights at which to ask for the region at x: every corner height and the middles between them, a hair
// above and below each, and beyond the section.
std::vector<double> probe_heights(const RegionGeometry &g) {
    std::vector<double> ys = {-1e9, 1e9};
    for (const RegionPoint &p : g.points)
        ys.push_back(p.y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const std::size_t n = ys.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        ys.push_back(0.5 * (ys[i] + ys[i + 1]));
    for (std::size_t i = 0; i < n; ++i) {
        ys.push_back(std::nextafter(ys[i], -1e300));
        ys.push_back(std::nextafter(ys[i], 1e300));
    }
    return ys;
}

// The outward search from a hint finds std::lower_bound's and std::upper_bound's place from every hint, on
// runs of equal values, off both ends, at NaN, and in an empty list.
TEST(GeometryIndex, SearchFromAHintFindsTheBinarySearchesPlace) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> lists = {
        {},
        {4.0},
        {1.0, 2.0, 2.0, 2.0, 3.0, 7.5, 7.5, 9.0},
        {0.0, 0.0, 0.0},
        {-3.0, -1.0, 0.0, 1e-300, 5.0, 6.0, 8.0, 13.0, 21.0, 34.0, 55.0, 89.0, 144.0, 233.0, 377.0, 610.0, 987.0}};
    std::size_t checked = 0;
    for (const std::vector<double> &v : lists) {
        std::vector<double> xs = {nan, -1e300, 1e300, -0.0, 2.5};
        for (double x : v)
            xs.insert(xs.end(), {x, std::nextafter(x, -1e300), std::nextafter(x, 1e300)});
        for (double x : xs)
            for (std::size_t hint = 0; hint <= v.size() + 2; ++hint) {
                const auto lower = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), x) - v.begin());
                const auto upper = static_cast<std::size_t>(std::upper_bound(v.begin(), v.end(), x) - v.begin());
                EXPECT_EQ(detail::lower_bound_from(v, x, hint), lower) << "x " << x << " hint " << hint;
                EXPECT_EQ(detail::upper_bound_from(v, x, hint), upper) << "x " << x << " hint " << hint;
                ++checked;
            }
    }
    EXPECT_GT(checked, 500u);
}

// Sorting by runs gives std::sort's list bit for bit: runs up, down and level, many runs, a single value, none,
// and zeros of both signs.
TEST(GeometryIndex, SortingByRunsGivesTheSortedList) {
    std::mt19937 rng(75);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> lists = {
        {}, {3.5}, {2.0, 1.0}, {1.0, 1.0, 1.0}, {0.0, -0.0, 1.0, -0.0, 0.0}, {1.0, 0.0, -0.0}};
    // An outline's corners: a base, a ground line right to left with repeated x, a few loose crossings.
    std::vector<double> outline = {0.0, 80.0, 80.0};
    for (int i = 0; i < 3000; ++i)
        outline.insert(outline.end(), 2, std::round(80000.0 - 80000.0 * i / 2999.0) / 1000.0);
    outline.insert(outline.end(), {12.5, 40.0, 0.001});
    lists.push_back(outline);
    std::vector<double> zeros = outline;
    zeros.push_back(-0.0);
    lists.push_back(zeros);
    for (int runs : {2, 5, 16, 17, 40}) {
        std::vector<double> v;
        for (int r = 0; r < runs; ++r) {
            const double start = std::round(100.0 * unit(rng));
            const double step = r % 3 == 0 ? -0.5 : r % 3 == 1 ? 0.25 : 0.0;
            for (int i = 0; i < 50; ++i)
                v.push_back(start + step * i);
        }
        lists.push_back(v);
    }
    std::vector<double> heights;
    for (int i = 0; i < 5000; ++i)
        heights.push_back(std::round(20000.0 * unit(rng)) / 1000.0);
    lists.push_back(heights);
    for (const std::vector<double> &list : lists) {
        std::vector<double> by_runs = list, sorted = list;
        detail::sort_values(by_runs);
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(by_runs.size(), sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(RegionGeometryTestAccess::bits(by_runs[i]), RegionGeometryTestAccess::bits(sorted[i]))
                << "place " << i << " of a list of " << list.size();
        // The places of the values by value, of equal values the earlier place first, as the corners, edges and
        // reaches of a geometry are ordered: std::sort's order by both.
        std::vector<std::uint32_t> places(list.size());
        std::iota(places.begin(), places.end(), 0u);
        std::vector<std::uint32_t> expected = places;
        const auto key = [&](std::uint32_t i) { return std::make_pair(list[i], i); };
        detail::sort_places_by(places, key);
        std::sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
        ASSERT_EQ(places, expected) << "a list of " << list.size();
    }
}

TEST(GeometryIndex, SameLookupsAsThePlainBuilds) {
    std::mt19937 rng(61);
    std::vector<std::pair<std::string, RegionGeometry>> sections;
    sections.emplace_back("dense ground", dense_ground(400));
    sections.emplace_back("many layers", many_layers(120));
    sections.emplace_back("overhang and gap", overhang_and_gap());
    sections.emplace_back("simple slope", geometry_test::simple_slope());
    sections.emplace_back("survey ground", survey_ground(2000, false));
    sections.emplace_back("survey layers", survey_ground(1500, true));
    for (int k = 0; k < 200; ++k) {
        for (;;) { // a loose quadrilateral may be refused as a polygon: draw again
            try {
                sections.emplace_back("random " + std::to_string(k), random_section(rng, k % 2 == 1));
                break;
            } catch (const ModelGeometryError &) {
            }
        }
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int indexed = 0;
    std::size_t band_regions_known = 0;
    for (const auto &[name, g] : sections) {
        SCOPED_TRACE(name);
        const auto fast = RegionGeometryTestAccess::lookups(g);
        const auto plain = RegionGeometryTestAccess::plain_lookups(g);
        EXPECT_FALSE(fast.envelope.empty());
        EXPECT_EQ(fast.envelope, plain.envelope);
        EXPECT_EQ(fast.bands, plain.bands);
        EXPECT_EQ(fast.columns, plain.columns);
        EXPECT_EQ(fast.entry_candidates, plain.entry_candidates);
        EXPECT_EQ(fast.band_regions, plain.band_regions);
        EXPECT_EQ(RegionGeometryTestAccess::band_regions_by_parity(g), plain.band_regions);
        band_regions_known += RegionGeometryTestAccess::band_regions_known(g);
        if (name.rfind("survey", 0) == 0) {
            EXPECT_GT(RegionGeometryTestAccess::band_regions_known(g), 1000u);
        }
        indexed += RegionGeometryTestAccess::region_crossings_built(g) ? 1 : 0;
        // Survey ground, whose edges straddle thousands of heights, is served by the crossing index too.
        if (name.rfind("survey", 0) == 0) {
            EXPECT_TRUE(RegionGeometryTestAccess::region_crossings_built(g));
        }

        std::vector<double> xs;
        for (const RegionPoint &p : g.points) {
            xs.push_back(p.x);
            xs.push_back(std::nextafter(p.x, 1e300));
        }
        for (int i = 0; i < 40; ++i)
            xs.push_back(-10.0 + 100.0 * unit(rng));
        std::shuffle(xs.begin(), xs.end(), rng);
        xs.resize(std::min<std::size_t>(xs.size(), 120));
        std::vector<double> ys = probe_heights(g);
        if (ys.size() > 600) { // survey ground: a sample of its many heights, the extremes kept
            std::shuffle(ys.begin() + 2, ys.end(), rng);
            ys.resize(600);
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        xs.insert(xs.end(), {nan, inf, -inf});
        ys.push_back(nan);
        int mismatches = 0;
        int hits = 0;
        for (double x : xs)
            for (double y : ys) {
                const Region *b = RegionGeometryTestAccess::region_at_plain(g, x, y);
                const Region *a = RegionGeometryTestAccess::region_at(g, x, y);
                mismatches += a != b ? 1 : 0;
                hits += a ? 1 : 0;
                if (a != b && mismatches <= 3)
                    ADD_FAILURE() << "region at (" << x << ", " << y << "): " << (a ? a->id : 0) << " against "
                                  << (b ? b->id : 0);
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(hits, 0);
    }
    EXPECT_GT(indexed, 150); // the index served, rather than the plain count it falls back to
    EXPECT_GT(band_regions_known, 10000u);
}

// surveyed_ground over `layers` soils that follow it 1.5 m apart, on a level base; the water table from `water` at each
// surveyed x.
RegionGeometry surveyed_layers(int count, int layers,
                               const std::function<std::vector<XY>(const std::vector<XY> &)> &water) {
    const std::vector<XY> ground = geometry_test::surveyed_ground(count, static_cast<unsigned>(count + layers));
    std::vector<RegionPoint> points;
    std::vector<std::vector<int>> boundary(static_cast<std::size_t>(layers));
    for (int k = 0; k < layers; ++k)
        for (const XY &p : ground) {
            points.push_back({static_cast<int>(points.size()) + 1, p.first, p.second - 1.5 * k});
            boundary[static_cast<std::size_t>(k)].push_back(points.back().id);
        }
    points.push_back({static_cast<int>(points.size()) + 1, ground.front().first, -10.0});
    points.push_back({static_cast<int>(points.size()) + 1, ground.back().first, -10.0});
    const std::vector<int> base = {static_cast<int>(points.size()) - 1, static_cast<int>(points.size())};
    std::vector<Region> regions;
    for (int k = 0; k < layers; ++k) {
        Region r{k + 1, {}, 18.0 + k, 5.0 + k, 25.0 + k, true, std::nullopt};
        const std::vector<int> &top = boundary[static_cast<std::size_t>(k)];
        r.point_ids.assign(top.rbegin(), top.rend());
        const std::vector<int> &under = k + 1 < layers ? boundary[static_cast<std::size_t>(k) + 1] : base;
        r.point_ids.insert(r.point_ids.end(), under.begin(), under.end());
        regions.push_back(r);
    }
    return RegionGeometry(std::move(points), std::move(regions), water(ground));
}

TEST(GeometryIndex, WaterCrossingsAreThoseOfEverySegment) {
    using Table = std::function<std::vector<XY>(const std::vector<XY> &)>;
    const Table crossing = [](const std::vector<XY> &g) { // in and out of the ground and every layer boundary
        std::vector<XY> wt;
        for (const XY &p : g)
            wt.push_back({p.first, std::round((p.second - 2.0 + 3.5 * std::sin(p.first / 3.0)) * 1000.0) / 1000.0});
        return wt;
    };
    const Table above = [](const std::vector<XY> &g) { // a pond over everything
        std::vector<XY> wt;
        for (const XY &p : g)
            wt.push_back({p.first, 25.0 + 0.01 * (p.first - std::floor(p.first))});
        return wt;
    };
    const Table below = [](const std::vector<XY> &g) {
        std::vector<XY> wt;
        for (const XY &p : g)
            wt.push_back({p.first, -12.0});
        return wt;
    };
    const Table on_a_boundary = [](const std::vector<XY> &g) { // on the second boundary's corners for a stretch
        std::vector<XY> wt;
        for (const XY &p : g)
            wt.push_back({p.first, p.first > 15.0 && p.first < 35.0 ? p.second - 1.5 : 14.0});
        return wt;
    };
    const Table steps = [](const std::vector<XY> &g) { // vertical steps, repeated points, beyond both ends
        std::vector<XY> wt = {{g.front().first - 5.0, 18.0}};
        for (std::size_t i = 0; i < g.size(); i += 7) {
            wt.push_back({g[i].first, g[i].second - 1.0});
            wt.push_back({g[i].first, g[i].second + 0.5});
            wt.push_back({g[i].first, g[i].second + 0.5});
        }
        wt.push_back({g.back().first + 5.0, 9.0});
        return wt;
    };
    const Table shuffled = [&crossing](const std::vector<XY> &g) { // given in no order: the geometry sorts it
        std::vector<XY> wt = crossing(g);
        std::shuffle(wt.begin(), wt.end(), std::mt19937(3));
        return wt;
    };
    std::vector<std::pair<std::string, RegionGeometry>> sections;
    sections.emplace_back("crossing, 2 layers", surveyed_layers(600, 2, crossing));
    sections.emplace_back("crossing, 5 layers", surveyed_layers(300, 5, crossing));
    sections.emplace_back("above", surveyed_layers(300, 3, above));
    sections.emplace_back("below", surveyed_layers(300, 3, below));
    sections.emplace_back("on a boundary", surveyed_layers(300, 3, on_a_boundary));
    sections.emplace_back("steps", surveyed_layers(300, 2, steps));
    sections.emplace_back("shuffled", surveyed_layers(300, 2, shuffled));
    sections.emplace_back("survey layers", survey_ground(1500, true));
    std::mt19937 rng(11);
    for (int k = 0; k < 150; ++k) {
        for (;;) { // a loose quadrilateral may be refused as a polygon: draw again
            try {
                sections.emplace_back("random " + std::to_string(k), random_section(rng, k % 2 == 1));
                break;
            } catch (const ModelGeometryError &) {
            }
        }
    }
    std::size_t crossings = 0;
    std::size_t circle_breaks = 0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const auto &[name, g] : sections) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RegionGeometryTestAccess::water_crossings(g), RegionGeometryTestAccess::plain_water_crossings(g));
        // A surface over part of the section asks only the table over its mass, with the same breaks.
        if (g.water_table) {
            const auto [left, right] = g.ground_bounds();
            for (int k = 0; k < 12; ++k) {
                const double xc = left + (right - left) * unit(rng);
                const double R = 2.0 + 0.5 * (right - left) * unit(rng);
                const double yc = 5.0 + R * unit(rng);
                const double lo = xc - R * unit(rng), hi = xc + R * unit(rng);
                const std::string fast = RegionGeometryTestAccess::circle_water_breaks(g, xc, yc, R, lo, hi, false);
                EXPECT_EQ(fast, RegionGeometryTestAccess::circle_water_breaks(g, xc, yc, R, lo, hi, true));
                circle_breaks += fast.size();
            }
        }
        crossings += RegionGeometryTestAccess::water_crossing_count(g);
        if (name.rfind("crossing", 0) == 0) {
            EXPECT_GT(RegionGeometryTestAccess::water_crossing_count(g), 40u);
        }
    }
    EXPECT_GT(crossings, 1000u);
    EXPECT_GT(circle_breaks, 1000u);
}

// The ground alone offers nothing to slice, and gives the full build's ground bit for bit: its stations, its line
// and its heights at every corner, a hair either side of each and between, beyond the section and at NaN, asked
// alone and walked left to right; on survey ground, layers, overhangs over a gap, random sections, with loose
// points, each facing both ways and with its points out of the order of their ids; built anew and rebuilt in the
// room of the section before. It refuses what the full build refuses, in the same words.
TEST(GroundSurface, SameGroundAsTheFullBuild) {
    static_assert(!std::is_convertible_v<GroundSurface *, GeometryEngine *>, "the ground alone is not sliceable");
    static_assert(!std::is_convertible_v<GroundSurface *, RegionGeometry *>, "the ground alone is not sliceable");
    std::mt19937 rng(75);
    std::vector<std::pair<std::string, RegionGeometry>> built;
    built.emplace_back("dense ground", dense_ground(300));
    built.emplace_back("many layers", many_layers(60));
    built.emplace_back("overhang and gap", overhang_and_gap());
    built.emplace_back("survey ground", survey_ground(3000, false));
    built.emplace_back("survey layers", survey_ground(1500, true));
    for (int k = 0; k < 60; ++k) {
        for (;;) { // a loose quadrilateral may be refused as a polygon: draw again
            try {
                built.emplace_back("random " + std::to_string(k), random_section(rng, k % 2 == 1));
                break;
            } catch (const ModelGeometryError &) {
            }
        }
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto same = [](double a, double b) {
        return RegionGeometryTestAccess::bits(a) == RegionGeometryTestAccess::bits(b);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::size_t compared = 0;
    // One surface rebuilt for every section in turn, larger and smaller, must give what a new one gives.
    GroundSurface kept({{1, 0, 0}, {2, 1, 0}, {3, 0, 1}}, {Region{1, {1, 2, 3}, 18.0, 0.0, 0.0}});
    for (const auto &[name, source] : built) {
        for (const int variant : {0, 1, 2}) {
            SCOPED_TRACE(name + (variant == 1 ? ", mirrored" : variant == 2 ? ", points shuffled" : ""));
            std::vector<RegionPoint> points = source.points;
            if (variant == 1)
                for (RegionPoint &p : points)
                    p.x = -p.x;
            // Points not in the order of their ids are looked up through a sorted list of their own.
            if (variant == 2)
                std::shuffle(points.begin(), points.end(), rng);
            // Loose points, which shape no ground but widen the bounds.
            points.push_back({900001, -250.5, 7.0});
            points.push_back({900002, 260.25, -3.0});
            const RegionGeometry full(points, source.regions);
            const GroundSurface ground(points, source.regions);
            kept.rebuild(points, source.regions);
            if (variant == 2) {
                ASSERT_EQ(full.ground_polyline.size(), source.ground_polyline.size());
                for (std::size_t i = 0; i < source.ground_polyline.size(); ++i)
                    ASSERT_TRUE(same(full.ground_polyline[i].first, source.ground_polyline[i].first) &&
                                same(full.ground_polyline[i].second, source.ground_polyline[i].second))
                        << "vertex " << i;
            }
            ASSERT_EQ(ground.envelope_x().size(), full.envelope_x.size());
            for (std::size_t i = 0; i < full.envelope_x.size(); ++i)
                ASSERT_TRUE(same(ground.envelope_x()[i], full.envelope_x[i])) << "station " << i;
            const std::vector<GroundSurface::XY> line = ground.ground_polyline();
            ASSERT_EQ(line.size(), full.ground_polyline.size());
            for (std::size_t i = 0; i < full.ground_polyline.size(); ++i)
                ASSERT_TRUE(same(line[i].first, full.ground_polyline[i].first) &&
                            same(line[i].second, full.ground_polyline[i].second))
                    << "vertex " << i;
            EXPECT_EQ(ground.ground_bounds(), full.ground_bounds());
            EXPECT_EQ(ground.ground_bounds(), std::make_pair(-250.5, 260.25));
            EXPECT_EQ(kept.ground_bounds(), full.ground_bounds());
            EXPECT_EQ(kept.ground_polyline(), line);

            std::vector<double> xs = {nan, -1e9, 1e9};
            for (const RegionPoint &p : points)
                xs.insert(xs.end(), {p.x, std::nextafter(p.x, -1e300), std::nextafter(p.x, 1e300)});
            for (std::size_t i = 0; i + 1 < full.envelope_x.size(); ++i)
                xs.push_back(0.5 * (full.envelope_x[i] + full.envelope_x[i + 1]));
            for (int i = 0; i < 200; ++i)
                xs.push_back(-120.0 + 240.0 * unit(rng));
            for (double x : xs) {
                const std::optional<double> a = ground.ground_elevation_opt(x);
                const std::optional<double> b = full.ground_elevation_opt(x);
                const std::optional<double> c = kept.ground_elevation_opt(x);
                ASSERT_EQ(a.has_value(), b.has_value()) << "x " << x;
                ASSERT_EQ(c.has_value(), b.has_value()) << "x " << x;
                if (b)
                    ASSERT_TRUE(same(*a, *b) && same(*c, *b))
                        << "x " << x << ": " << *a << ", " << *c << " against " << *b;
            }
            std::sort(xs.begin() + 1, xs.end());
            std::size_t ground_place = 0, full_place = 0, kept_place = 0;
            for (std::size_t i = 1; i < xs.size(); ++i) {
                const std::optional<double> a = ground.ground_elevation_from(xs[i], ground_place);
                const std::optional<double> b = full.ground_elevation_from(xs[i], full_place);
                const std::optional<double> c = kept.ground_elevation_from(xs[i], kept_place);
                ASSERT_EQ(a.has_value(), b.has_value()) << "x " << xs[i];
                ASSERT_EQ(c.has_value(), b.has_value()) << "x " << xs[i];
                if (b)
                    ASSERT_TRUE(same(*a, *b) && same(*c, *b)) << "walked to x " << xs[i];
            }
            compared += xs.size();
        }
    }
    EXPECT_GT(compared, 50000u);

    // Sections the full build refuses.
    const std::vector<RegionPoint> square = {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}};
    const auto soil = [](std::vector<int> ids, int id = 1) { return Region{id, std::move(ids), 18.0, 5.0, 30.0}; };
    struct Refused {
        const char *name;
        std::vector<RegionPoint> points;
        std::vector<Region> regions;
    };
    std::vector<RegionPoint> far = square;
    far[2].y = std::numeric_limits<double>::infinity();
    Region wet = soil({1, 2, 3, 4});
    wet.phi_deg = 90.0;
    const std::vector<Refused> refused = {
        {"no region", square, {}},
        {"two corners", square, {soil({1, 2})}},
        {"an unknown point", square, {soil({1, 2, 7})}},
        {"a repeated region id", square, {soil({1, 2, 3}), soil({1, 3, 4})}},
        {"a point at infinity", far, {soil({1, 2, 3, 4})}},
        {"soil outside any soil", square, {wet}},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        std::string full_says, ground_says;
        try {
            const RegionGeometry full(r.points, r.regions);
        } catch (const ModelGeometryError &e) {
            full_says = e.what();
        }
        try {
            const GroundSurface ground(r.points, r.regions);
        } catch (const ModelGeometryError &e) {
            ground_says = e.what();
        }
        EXPECT_FALSE(full_says.empty());
        EXPECT_EQ(ground_says, full_says);
        // A kept surface refuses alike, and then answers no ground rather than the last section's.
        std::string kept_says;
        kept.rebuild(square, {soil({1, 2, 3, 4})});
        ASSERT_TRUE(kept.ground_elevation_opt(5.0));
        try {
            kept.rebuild(r.points, r.regions);
        } catch (const ModelGeometryError &e) {
            kept_says = e.what();
        }
        EXPECT_EQ(kept_says, full_says);
        std::size_t place = 0;
        EXPECT_FALSE(kept.ground_elevation_opt(5.0));
        EXPECT_FALSE(kept.ground_elevation_from(5.0, place));
    }

    // Of points sharing an id the last one given shapes the ground, whether the ids ascend (looked up among the
    // points themselves) or not (through a sorted list).
    const std::vector<std::vector<RegionPoint>> repeated = {
        {{1, 0, 0}, {2, 10, 0}, {3, 10, 10}, {3, 10, 20}, {4, 0, 10}},
        {{4, 0, 10}, {1, 0, 0}, {3, 10, 10}, {2, 10, 0}, {3, 10, 20}},
    };
    for (const std::vector<RegionPoint> &points : repeated) {
        const RegionGeometry full(points, {soil({1, 2, 3, 4})});
        const GroundSurface ground(points, {soil({1, 2, 3, 4})});
        EXPECT_EQ(full.ground_elevation_opt(5.0), 15.0);
        EXPECT_EQ(ground.ground_elevation_opt(5.0), 15.0);
    }
}

// A geometry copied, moved or assigned keeps lookups of its own: with the one it came from gone and its memory
// taken by other sections, it slices as the original did.
TEST(GeometryIndex, CopiedMovedAndAssignedGeometriesOutliveTheirSource) {
    const auto slices_of = [](const RegionGeometry &g) {
        return sliced([&] { return g.generate_slices(30.0, 32.0, 22.5, 30); });
    };
    const Sliced expected = slices_of(many_layers(60));
    ASSERT_TRUE(expected.refusal.empty());
    ASSERT_GT(expected.numbers.size(), 20u);
    const auto source = [] { return std::make_unique<RegionGeometry>(many_layers(60)); };
    const auto take_the_memory = [&] {
        for (int layers : {61, 59, 60}) {
            const RegionGeometry other = many_layers(layers);
            EXPECT_FALSE(other.ground_polyline.empty());
        }
    };
    struct Case {
        const char *name;
        std::function<RegionGeometry(std::unique_ptr<RegionGeometry> &)> take;
    };
    const Case cases[] = {
        {"copied", [](std::unique_ptr<RegionGeometry> &from) { return RegionGeometry(*from); }},
        {"moved", [](std::unique_ptr<RegionGeometry> &from) { return RegionGeometry(std::move(*from)); }},
        {"copy assigned",
         [](std::unique_ptr<RegionGeometry> &from) {
             RegionGeometry to = dense_ground(30);
             to = *from;
             return to;
         }},
        {"move assigned",
         [](std::unique_ptr<RegionGeometry> &from) {
             RegionGeometry to = dense_ground(30);
             to = std::move(*from);
             return to;
         }},
    };
    for (const Case &c : cases) {
        std::unique_ptr<RegionGeometry> from = source();
        const RegionGeometry taken = c.take(from);
        from.reset();
        take_the_memory();
        EXPECT_TRUE(same_bits(slices_of(taken), expected)) << c.name;
    }
    // The one moved from may be given a section again once the one it was moved to is gone.
    RegionGeometry from = many_layers(61);
    { const RegionGeometry to(std::move(from)); }
    from = many_layers(60);
    take_the_memory();
    EXPECT_TRUE(same_bits(slices_of(from), expected)) << "moved from, then assigned";
}

// The edges a surface's mass visits through their reach are those a pass over every edge keeps: ranges
// anywhere over the sections, ending at edge ends and a hair beside them. An empty or reversed range holds no
// x, so it needs no edge.
TEST(GeometryIndex, EdgesOverAMassAreThoseOfEveryEdge) {
    std::mt19937 rng(1125);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const RegionGeometry sections[] = {dense_ground(400), many_layers(120), overhang_and_gap(),
                                       geometry_test::simple_slope()};
    std::size_t visited = 0;
    for (const RegionGeometry &g : sections) {
        std::vector<double> xs = {-1e9, 1e9};
        for (const RegionPoint &p : g.points)
            for (double x : {p.x, std::nextafter(p.x, -1e300), std::nextafter(p.x, 1e300)})
                xs.push_back(x);
        for (int i = 0; i < 200; ++i) {
            const double lo = unit(rng) < 0.5 ? xs[rng() % xs.size()] : -10.0 + 100.0 * unit(rng);
            const double hi = unit(rng) < 0.5 ? xs[rng() % xs.size()] : lo + 30.0 * unit(rng);
            if (!(lo < hi)) {
                EXPECT_TRUE(RegionGeometryTestAccess::edges_reaching(g, lo, hi).empty());
                continue;
            }
            const auto fast = RegionGeometryTestAccess::edges_reaching(g, lo, hi);
            ASSERT_EQ(fast, RegionGeometryTestAccess::edges_reaching_plain(g, lo, hi)) << lo << " to " << hi;
            visited += fast.size();
        }
    }
    EXPECT_GT(visited, 10000u);
}

// The ground line's boxes give a circle the crossings of every segment, bit for bit: circles at random, through
// ground points, tangent to segments (where the roots' rounding is widest), tiny against the section, and too
// large for the boxes' margin (whose squares overflow into the NaN crossings a search refuses).
TEST(GeometryIndex, GroundBoxesGiveEveryCrossing) {
    std::mt19937 rng(1201);
    std::vector<std::vector<XY>> grounds = {dense_ground(400).ground_polyline, many_layers(120).ground_polyline,
                                            overhang_and_gap().ground_polyline,
                                            geometry_test::simple_slope().ground_polyline};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<XY> jagged; // steps, cliffs and a point repeated
    for (int i = 0; i < 300; ++i) {
        const double x = i * 0.25 - (i % 7 == 3 ? 0.25 : 0.0);
        jagged.push_back({x, 10.0 + 4.0 * unit(rng)});
    }
    jagged.push_back(jagged.back());
    grounds.push_back(jagged);
    const auto bits = [](const std::vector<double> &xs) {
        std::string out;
        for (double x : xs)
            out += RegionGeometryTestAccess::bits(x);
        return out;
    };
    int crossings = 0;
    for (std::size_t k = 0; k < grounds.size(); ++k) {
        SCOPED_TRACE("ground " + std::to_string(k));
        const std::vector<XY> &ground = grounds[k];
        const detail::PolylineBoxes boxes = detail::polyline_boxes(ground);
        ASSERT_FALSE(boxes.nodes.empty());
        std::vector<std::array<double, 3>> circles;
        for (int i = 0; i < 300; ++i) {
            const double xc = -10.0 + 90.0 * unit(rng), yc = -5.0 + 50.0 * unit(rng);
            circles.push_back({xc, yc, 0.5 + 40.0 * unit(rng)});
            const auto segment = static_cast<std::size_t>(unit(rng) * static_cast<double>(ground.size() - 1));
            const XY &v = ground[segment];
            const XY &w = ground[segment + 1];
            circles.push_back({xc, yc, std::hypot(v.first - xc, v.second - yc)});
            const double dx = w.first - v.first, dy = w.second - v.second;
            const double len = std::hypot(dx, dy);
            if (len > 0.0)
                circles.push_back({xc, yc, std::fabs((xc - v.first) * dy - (yc - v.second) * dx) / len});
            circles.push_back({v.first + 1e-9, v.second + 3e-9, 1e-8});
        }
        circles.push_back({1e61, 1e61, 1.5e61});
        circles.push_back({20.0, 1e200, 1e200});
        circles.push_back({20.0, 30.0, 1e-300});
        for (const auto &[xc, yc, R] : circles) {
            const auto plain = detail::circle_ground_crossings(xc, yc, R, ground);
            const auto boxed = detail::circle_ground_crossings(xc, yc, R, ground, boxes);
            ASSERT_EQ(bits(boxed), bits(plain)) << "circle " << xc << ", " << yc << ", " << R;
            crossings += static_cast<int>(plain.size());
        }
    }
    EXPECT_GT(crossings, 3000); // the circles met the ground, not only empty air
}

} // namespace
