// A drawn section sliced and solved: every method's F.S. of one circle on a homogeneous slope with a
// water table, against values worked out independently in this file.
//
// Source of the expected values: the slices are first checked against the section by hand (weight
// = unit weight x the area between the ground and the circle, less the slivers between the chord
// bases and the arc; pore pressure = gamma_w x the head of the water table above each base middle).
// The same slices are then solved by a spreadsheet-style computation written here from the textbook
// equations of each method, independent of the engine's solvers:
//   Ordinary:  F = sum (c l + N' tan phi) R / sum W x,  N' = W cos a - u l cos^2 a (the effective-weight form)
//   Bishop:    F = sum (c b + (W - u b) tan phi) R / m_a / sum W x,  m_a = cos a + sin a tan phi / F
//   Janbu:     horizontal force equilibrium with no interslice shear (lambda = 0)
//   Spencer and Morgenstern-Price: each slice's equilibrium along and across its base, marched from the
//   left end with X = lambda f(x) E; F and lambda are those at which the right end needs no force
//   and the whole mass is in moment equilibrium about the centre.
// With 30 slices the spreadsheet gives: Ordinary 1.73699, Bishop 1.85033, Janbu uncorrected 1.72306
// (corrected by the engine's f0), Spencer 1.85256 (|lambda| 0.2652), Morgenstern-Price half-sine
// 1.85241 (|lambda| 0.3277).
#include "engine/core.h"
#include "engine/geometry_region.h"
#include "test_geometry_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

using namespace slope_stability;
using geometry_test::Section;
using geometry_test::XY;

constexpr double kPi = 3.14159265358979323846;
constexpr double kGw = 9.807;
constexpr double kGamma = 19, kC = 10, kPhiDeg = 30;
constexpr double kXc = 25, kYc = 25, kR = 27;

// Crest at 10 m for x < 10, a 2H:1V face down to the toe (30, 0), toe flat to x = 60, base at -5.
// Water table from (0, 7) to (30, -1), level beyond: below the ground everywhere.
RegionGeometry homogeneous_slope() {
    Section s;
    geometry_test::Soil soil;
    soil.unit_weight = kGamma;
    soil.c = kC;
    soil.phi_deg = kPhiDeg;
    s.region({{0, -5}, {60, -5}, {60, 0}, {30, 0}, {10, 10}, {0, 10}}, soil);
    return s.build(std::vector<XY>{{0, 7}, {30, -1}, {60, -1}});
}

double ground_at(double x) {
    return x <= 10 ? 10 : (x <= 30 ? 10 - (x - 10) / 2 : 0);
}
double water_at(double x) {
    return x <= 30 ? 7 - 8 * x / 30 : -1;
}
double arc_at(double x) {
    return kYc - std::sqrt(kR * kR - (x - kXc) * (x - kXc));
}

struct BasePoint {
    double x_mid, y_base;
};

// The base middle from the moment arms (the inverse of the arm formulas about the centre).
BasePoint base_point(const Slice &s) {
    const double sa = std::sin(s.alpha), ca = std::cos(s.alpha);
    const double dx = -sa * s.shear_arm - ca * s.normal_arm;
    const double dy = -ca * s.shear_arm + sa * s.normal_arm;
    return {kXc + dx, kYc + dy};
}

// Root of fn between `from` and `to` (either order): the first sign change met walking from `from`
// in steps of `step`, bisected.
std::optional<double> first_root(const std::function<double(double)> &fn, double from, double to, double step) {
    const double dir = to > from ? 1.0 : -1.0;
    double a = from, fa = fn(a);
    for (int k = 1; dir * (from + k * dir * step - to) <= 1e-12; ++k) {
        double b = from + k * dir * step;
        const double fb = fn(b);
        if (std::isfinite(fa) && std::isfinite(fb) && (fa <= 0) != (fb <= 0)) {
            for (int i = 0; i < 100; ++i) {
                const double m = 0.5 * (a + b);
                const double fm = fn(m);
                if ((fm <= 0) == (fa <= 0)) {
                    a = m;
                    fa = fm;
                } else {
                    b = m;
                }
            }
            return 0.5 * (a + b);
        }
        a = b;
        fa = fb;
    }
    return std::nullopt;
}

struct March {
    double right_end_force; // E needed at the right end: 0 in force equilibrium
    double moment;          // unbalanced moment of the whole mass about the centre: 0 in moment equilibrium
};

// Slice-by-slice equilibrium along and across each base for a trial F and lambda.
March march(const std::vector<Slice> &slices, double F, double lambda, const std::function<double(double)> &f) {
    double total_width = 0;
    for (const Slice &s : slices)
        total_width += s.width;
    double E = 0, X = 0, x_run = 0, moment = 0;
    for (const Slice &s : slices) {
        x_run += s.width;
        const double sa = std::sin(s.alpha), ca = std::cos(s.alpha), tp = std::tan(s.phi);
        const double l = s.base_length, W = s.weight, u = s.pore_pressure;
        const double tx = ca, ty = -sa; // along the base, toward +x
        const double nx = sa, ny = ca;  // across the base, into the mass
        const double gx = 1, gy = lambda * f(x_run / total_width);
        const double g0n = E * nx + X * ny, g0t = E * tx + X * ty;
        const double E_right = (W * sa - (s.cohesion * l + (W * ca - u * l - g0n) * tp) / F + g0t) /
                               (gx * tx + gy * ty + (gx * nx + gy * ny) * tp / F);
        const double N_eff = W * ca - u * l - (g0n - E_right * (gx * nx + gy * ny));
        const double S = (s.cohesion * l + N_eff * tp) / F;
        moment += W * s.weight_arm - (N_eff + u * l) * s.normal_arm - S * s.shear_arm;
        E = E_right;
        X = gy * E_right;
    }
    return {E, moment};
}

double spreadsheet_fellenius(const std::vector<Slice> &slices) {
    double resisting = 0, driving = 0;
    for (const Slice &s : slices) {
        const double ca = std::cos(s.alpha);
        const double N_eff = s.weight * ca - s.pore_pressure * s.base_length * ca * ca;
        resisting += (s.cohesion * s.base_length + N_eff * std::tan(s.phi)) * s.shear_arm;
        driving += s.weight * s.weight_arm;
    }
    return resisting / driving;
}

double spreadsheet_bishop(const std::vector<Slice> &slices) {
    double F = 1.5;
    for (int it = 0; it < 500; ++it) {
        double resisting = 0, driving = 0;
        for (const Slice &s : slices) {
            const double m = std::cos(s.alpha) + std::sin(s.alpha) * std::tan(s.phi) / F;
            resisting +=
                (s.cohesion * s.width + (s.weight - s.pore_pressure * s.width) * std::tan(s.phi)) * s.shear_arm / m;
            driving += s.weight * s.weight_arm;
        }
        F = resisting / driving;
    }
    return F;
}

struct GLEAnswer {
    double fs, lambda;
};

// The lambda sign follows this file's convention for the interslice shear; try the other side too.
std::optional<GLEAnswer> first_root_positive(const std::function<double(double)> &Fm,
                                             const std::function<double(double)> &Ff) {
    const auto lambda = first_root([&](double l) { return Fm(l) - Ff(l); }, 0, 0.8, 0.05);
    if (!lambda)
        return std::nullopt;
    return GLEAnswer{Fm(*lambda), *lambda};
}

std::optional<GLEAnswer> spreadsheet_gle(const std::vector<Slice> &slices, const std::function<double(double)> &f) {
    // F is sought from above: the march has poles at small F, where a slice's base denominator vanishes.
    auto Ff = [&](double lambda) {
        const auto r = first_root([&](double F) { return march(slices, F, lambda, f).right_end_force; }, 5, 0.3, 0.01);
        return r ? *r : std::nan("");
    };
    auto Fm = [&](double lambda) {
        const auto r = first_root([&](double F) { return march(slices, F, lambda, f).moment; }, 5, 0.3, 0.01);
        return r ? *r : std::nan("");
    };
    const auto lambda = first_root([&](double l) { return Fm(l) - Ff(l); }, 0, -0.8, 0.05);
    if (!lambda)
        return first_root_positive(Fm, Ff);
    if (!lambda)
        return std::nullopt;
    return GLEAnswer{Fm(*lambda), *lambda};
}

TEST(DrawnSectionEndToEnd, SlicesOfTheHomogeneousSlopeMatchTheSection) {
    const auto g = homogeneous_slope();
    const auto slices = g.generate_slices(kXc, kYc, kR, 30);
    ASSERT_GE(slices.size(), 30u);
    const double entry = kXc - std::sqrt(kR * kR - 15 * 15); // the crest at 10 m, 15 m under the centre
    const double exit = kXc + std::sqrt(kR * kR - 25 * 25);  // the toe flat, 25 m under the centre
    EXPECT_NEAR(geometry_test::slice_edges(slices.front(), kXc).first, entry, 1e-9);
    EXPECT_NEAR(geometry_test::slice_edges(slices.back(), kXc).second, exit, 1e-9);

    // Area between the ground and the arc by Simpson's rule over the three pieces of the ground.
    auto simpson = [](double a, double b) {
        const int n = 20000;
        const double h = (b - a) / n;
        double sum = 0;
        for (int i = 0; i <= n; ++i) {
            const double x = a + i * h;
            const double y = ground_at(x) - arc_at(x);
            sum += (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2)) * y;
        }
        return sum * h / 3;
    };
    const double area = simpson(entry, 10) + simpson(10, 30) + simpson(30, exit);
    double slivers = 0, weight = 0;
    for (const Slice &s : slices) {
        const double t = 2 * std::asin(s.base_length / (2 * kR));
        slivers += kR * kR * (t - std::sin(t)) / 2;
        weight += s.weight;
        const BasePoint p = base_point(s);
        EXPECT_NEAR(p.x_mid, kXc - s.weight_arm, 1e-9);
        EXPECT_NEAR(s.pore_pressure, std::max(0.0, water_at(p.x_mid) - p.y_base) * kGw, 1e-9) << p.x_mid;
    }
    EXPECT_NEAR(weight, kGamma * (area - slivers), 1e-7 * weight);
}

TEST(DrawnSectionEndToEnd, EveryMethodOfOneCircleAgreesWithTheSpreadsheet) {
    const auto g = homogeneous_slope();
    const auto slices = g.generate_slices(kXc, kYc, kR, 30);
    const auto results = analyze_all_methods(slices, AnalyzeOptions{});
    ASSERT_EQ(results.size(), 5u);
    auto fs_of = [&](Method m) -> const MethodResult & {
        for (const auto &r : results)
            if (r.first == m)
                return r.second;
        throw std::logic_error("method missing");
    };
    for (const auto &r : results)
        ASSERT_TRUE(std::isfinite(r.second.fs)) << r.second.name << ": " << r.second.note.value_or("");

    EXPECT_NEAR(fs_of(Method::fellenius).fs, spreadsheet_fellenius(slices), 1e-9);
    EXPECT_NEAR(fs_of(Method::bishop).fs, spreadsheet_bishop(slices), 1e-5);

    const auto janbu0 =
        first_root([&](double F) { return march(slices, F, 0, f_constant).right_end_force; }, 5, 0.3, 0.01);
    ASSERT_TRUE(janbu0);
    const MethodResult &janbu = fs_of(Method::janbu);
    ASSERT_TRUE(janbu.uncorrected_fs && janbu.janbu_f0);
    EXPECT_NEAR(*janbu.uncorrected_fs, *janbu0, 1e-4);
    EXPECT_NEAR(janbu.fs, *janbu.janbu_f0 * *janbu.uncorrected_fs, 1e-12);

    // The engine accepts a lambda where |Fm - Ff| < 1e-5; this file's lambda has the opposite sign.
    const auto spencer = spreadsheet_gle(slices, f_constant);
    ASSERT_TRUE(spencer);
    EXPECT_NEAR(fs_of(Method::spencer).fs, spencer->fs, 2e-5);
    EXPECT_NEAR(std::fabs(*fs_of(Method::spencer).lambda), std::fabs(spencer->lambda), 1e-4);
    const auto mp = spreadsheet_gle(slices, [](double x) { return std::sin(kPi * x); });
    ASSERT_TRUE(mp);
    EXPECT_NEAR(fs_of(Method::morgenstern_price).fs, mp->fs, 2e-5);
    EXPECT_NEAR(std::fabs(*fs_of(Method::morgenstern_price).lambda), std::fabs(mp->lambda), 1e-4);

    // The methods that satisfy moment equilibrium land close together on a circle, above the Ordinary one.
    EXPECT_NEAR(spencer->fs, spreadsheet_bishop(slices), 0.02 * spencer->fs);
    EXPECT_LT(spreadsheet_fellenius(slices), spreadsheet_bishop(slices));
}

} // namespace
