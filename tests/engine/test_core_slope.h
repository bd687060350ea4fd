#pragma once
// Slices of a circle or a polyline through a simple slope, built by hand for the method tests: the methods are
// tested here on their own, without the geometry engine that slices real sections.
#include "engine/core.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace test_slope {

constexpr double kPi = 3.14159265358979323846;

// Crest at y = 10 up to x = 10, a 1:2 face down to the toe at x = 30, flat ground at y = 0 beyond.
inline double ground(double x) {
    if (x <= 10.0)
        return 10.0;
    if (x >= 30.0)
        return 0.0;
    return 10.0 - (x - 10.0) / 2.0;
}

struct SlopeCase {
    double gamma = 19.0;   // kN/m3
    double cohesion = 8.0; // kPa
    double phi_deg = 28.0;
    double water_left = 6.0;   // water table elevation at x = 0, falling linearly ...
    double water_right = -1.0; // ... to this at x = 40; none when both are very low
    double load_q = 15.0;      // kPa on the crest strip 0..8
    double gamma_w = 9.81;
};

// Slices between the points where the base leaves and rejoins the ground. base(x) gives the slip surface;
// circular sets use the exact radius as shear arm, polylines the arms about (xa, ya).
inline std::vector<slope_stability::Slice> slices_under(const std::function<double(double)> &base, double x_in,
                                                        double x_out, int n, double xa, double ya, bool circular,
                                                        double radius, const SlopeCase &c = {}) {
    std::vector<slope_stability::Slice> slices;
    const double width = (x_out - x_in) / n;
    const std::vector<slope_stability::LiveLoad> loads{{0.0, 8.0, c.load_q}};
    for (int i = 0; i < n; ++i) {
        const double xl = x_in + i * width;
        const double xr = xl + width;
        const double xm = (xl + xr) / 2.0;
        const double yl = base(xl);
        const double yr = base(xr);
        const double ym = (yl + yr) / 2.0;
        const double height = std::max(0.0, ground(xm) - ym);
        slope_stability::Slice s;
        s.alpha = std::atan2(yl - yr, width);
        s.base_length = std::hypot(width, yl - yr);
        s.width = width;
        s.weight = c.gamma * height * width;
        s.cohesion = c.cohesion;
        s.phi = c.phi_deg * kPi / 180.0;
        const double water = c.water_left + (c.water_right - c.water_left) * xm / 40.0;
        s.pore_pressure = c.gamma_w * std::max(0.0, water - ym);
        const double rx = xm - xa;
        const double ry = ym - ya;
        const double sa = std::sin(s.alpha);
        const double ca = std::cos(s.alpha);
        s.shear_arm = circular ? radius : -(rx * sa + ry * ca);
        s.normal_arm = circular ? 0.0 : ry * sa - rx * ca;
        s.weight_arm = xa - xm;
        s.half_height = height / 2.0;
        s.surface_load = slope_stability::live_load_force_for_slice(loads, xl, xr);
        s.load_angle = kPi / 2.0;
        s.load_arm = xa - xm;
        s.circular = circular;
        slices.push_back(s);
    }
    return slices;
}

// Where the circle's lower arc crosses the ground, found by bisection on each side of the centre.
inline std::vector<slope_stability::Slice> circle_slices(double xc, double yc, double R, int n,
                                                         const SlopeCase &c = {}) {
    const auto base = [=](double x) { return yc - std::sqrt(std::max(0.0, R * R - (x - xc) * (x - xc))); };
    const auto inside = [&](double x) { return base(x) < ground(x); };
    const auto crossing = [&](double outside, double in) {
        for (int i = 0; i < 200; ++i) {
            const double mid = (outside + in) / 2.0;
            (inside(mid) ? in : outside) = mid;
        }
        return (outside + in) / 2.0;
    };
    const double x_in = crossing(xc - R, xc);
    const double x_out = crossing(xc + R, xc);
    return slices_under(base, x_in, x_out, n, xc, yc, true, R, c);
}

// Slices under a polyline (vertices left to right, first and last on the ground), with moments about (xa, ya).
inline std::vector<slope_stability::Slice> polyline_slices(const std::vector<std::pair<double, double>> &vertices,
                                                           int n, double xa, double ya, const SlopeCase &c = {}) {
    const auto base = [vertices](double x) {
        for (std::size_t i = 1; i < vertices.size(); ++i) {
            if (x <= vertices[i].first || i + 1 == vertices.size()) {
                const auto &a = vertices[i - 1];
                const auto &b = vertices[i];
                return a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first);
            }
        }
        return vertices.back().second;
    };
    return slices_under(base, vertices.front().first, vertices.back().first, n, xa, ya, false, 0.0, c);
}

} // namespace test_slope
