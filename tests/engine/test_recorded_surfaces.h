#pragma once
// The surfaces whose results every method must keep: circles and polylines through the test slope, dry and
// wet, with ru, loads, kh, a water-filled crack, anchors and piles, and a few the general solver refuses.
#include "engine/core.h"
#include "tests/engine/test_core_slope.h"

#include <string>
#include <vector>

namespace recorded {

using slope_stability::AnalyzeOptions;
using slope_stability::Slice;

struct Surface {
    std::string name;
    std::vector<Slice> slices;
    AnalyzeOptions options;
};

inline test_slope::SlopeCase dry() {
    test_slope::SlopeCase c;
    c.water_left = -50.0;
    c.water_right = -50.0;
    c.load_q = 0.0;
    return c;
}

inline test_slope::SlopeCase wet() {
    test_slope::SlopeCase c;
    c.load_q = 0.0;
    return c;
}

// ru: pore pressure as a fraction of the overburden at the base middle.
inline std::vector<Slice> with_ru(std::vector<Slice> slices, double ru) {
    for (Slice &s : slices)
        s.pore_pressure = ru * s.weight / s.width;
    return slices;
}

// A water-filled crack on the first slice's back face, pushing toward +x.
inline std::vector<Slice> with_crack(std::vector<Slice> slices, double depth) {
    Slice &s = slices.front();
    s.crack_water_force = 0.5 * 9.81 * depth * depth;
    s.crack_water_arm = s.shear_arm > 0.0 ? s.shear_arm * 0.6 : 4.0;
    return slices;
}

// An anchor row and a pile row: the anchor as an active force (theta below horizontal), the pile as a
// resisting force divided by F.
inline std::vector<Slice> with_anchor(std::vector<Slice> slices, double force, double angle_deg, bool divided) {
    Slice &s = slices[slices.size() / 3];
    const double angle = angle_deg * test_slope::kPi / 180.0;
    if (divided) {
        s.reinforcement_fos_force = force;
        s.reinforcement_fos_angle = angle;
        s.reinforcement_fos_arm = s.shear_arm > 0.0 ? s.shear_arm * 0.8 : 6.0;
    } else {
        s.reinforcement_force = force;
        s.reinforcement_angle = angle;
        s.reinforcement_arm = s.shear_arm > 0.0 ? s.shear_arm * 0.8 : 6.0;
    }
    return slices;
}

inline std::vector<Surface> surfaces() {
    using test_slope::circle_slices;
    using test_slope::polyline_slices;
    std::vector<Surface> out;
    const auto add = [&](std::string name, std::vector<Slice> slices, double kh = 0.0, double kv = 0.0) {
        Surface s{std::move(name), std::move(slices), {}};
        s.options.kh = kh;
        s.options.kv = kv;
        out.push_back(std::move(s));
    };
    const std::vector<std::pair<double, double>> wedge{{2.0, 10.0}, {14.0, 3.0}, {26.0, 0.5}, {34.0, 0.0}};
    const std::vector<std::pair<double, double>> deep{{0.0, 10.0}, {8.0, 1.0}, {30.0, -2.0}, {38.0, 0.0}};
    add("circle dry", circle_slices(14.0, 26.0, 25.0, 30, dry()));
    add("circle dry 10 slices", circle_slices(14.0, 26.0, 25.0, 10, dry()));
    add("circle deep dry", circle_slices(18.0, 24.0, 26.0, 40, dry()));
    add("circle shallow dry", circle_slices(22.0, 22.0, 17.0, 30, dry()));
    add("circle water table", circle_slices(14.0, 26.0, 25.0, 30, wet()));
    add("circle water and load", circle_slices(14.0, 26.0, 25.0, 30));
    add("circle ru 0.3", with_ru(circle_slices(14.0, 26.0, 25.0, 30, dry()), 0.3));
    add("circle kh 0.1", circle_slices(14.0, 26.0, 25.0, 30), 0.1);
    add("circle kh 0.15 kv 0.05", circle_slices(14.0, 26.0, 25.0, 30, dry()), 0.15, 0.05);
    add("circle crack", with_crack(circle_slices(14.0, 26.0, 25.0, 30, wet()), 3.0));
    add("circle anchor", with_anchor(circle_slices(14.0, 26.0, 25.0, 30, wet()), 150.0, 15.0, false));
    add("circle pile", with_anchor(circle_slices(14.0, 26.0, 25.0, 30, wet()), 120.0, 0.0, true));
    add("polyline dry", polyline_slices(wedge, 30, 16.0, 24.0, dry()));
    add("polyline water table", polyline_slices(wedge, 30, 16.0, 24.0, wet()));
    add("polyline load kh", polyline_slices(wedge, 30, 16.0, 24.0), 0.1);
    add("polyline ru 0.25", with_ru(polyline_slices(deep, 30, 18.0, 26.0, dry()), 0.25));
    add("polyline deep water", polyline_slices(deep, 40, 18.0, 26.0, wet()));
    add("polyline crack", with_crack(polyline_slices(wedge, 30, 16.0, 24.0, wet()), 2.5));
    add("polyline anchor", with_anchor(polyline_slices(deep, 30, 18.0, 26.0, wet()), 200.0, 20.0, false));
    add("polyline pile", with_anchor(polyline_slices(wedge, 30, 16.0, 24.0, dry()), 90.0, 0.0, true));
    // Refused or strained: heavy shaking, pore pressure above the overburden, no strength at all.
    add("circle kh 0.6", circle_slices(14.0, 26.0, 25.0, 30), 0.6);
    add("polyline kh 0.8", polyline_slices(deep, 30, 18.0, 26.0), 0.8);
    add("circle ru 1.5", with_ru(circle_slices(14.0, 26.0, 25.0, 30, dry()), 1.5));
    test_slope::SlopeCase frictionless = dry();
    frictionless.phi_deg = 0.0;
    frictionless.cohesion = 0.0;
    add("circle no strength", circle_slices(14.0, 26.0, 25.0, 30, frictionless));
    add("polyline uphill kh", polyline_slices(wedge, 30, 16.0, 24.0, dry()), -1.2);
    return out;
}

} // namespace recorded
