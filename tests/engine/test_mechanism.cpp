// A factor of safety is reported only where the mechanism its method assumes exists. Every method, on every road,
// refuses a surface driven against the analysis direction, an F under the usable floor (Janbu's before its
// correction too), an F at which a slice that carries weight has m_alpha <= 0, and a mass that water drawn sloping
// over the ground pushes harder than the mass's own effective weight presses it; water standing level adds no normal
// force the Ordinary method could take for the soil's.
#include "engine/analysis_slices.h"
#include "engine/block_search.h"
#include "engine/core.h"
#include "engine/core_internal.h"
#include "engine/geometry_region.h"
#include "engine/optimize.h"
#include "engine/search.h"
#include "tests/engine/test_core_slope.h"
#include "tests/engine/test_geometry_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace slope_stability;
using XY = std::pair<double, double>;

// A user's section: one soil (gamma 16.85, c' 0, phi' 33.9 deg) with a 48 degree face 33 m high, and a water table
// that stands up to 13 m deep over the face and the toe while it falls 0.574 m in every metre there.
const std::vector<XY> kFallingWater = {
    {0, 19.554969807208927}, {54.9630256990597, 41.42767170180106}, {109.9260513981194, 9.868516187604682}};
// The circle of that project: it grazes the face, a centimetre deep at most.
constexpr double kXc = 98.48533749649577;
constexpr double kYc = 55.09471655239062;
constexpr double kR = 42.63107127341236;

RegionGeometry submerged_face(std::optional<std::vector<XY>> water) {
    return geometry_test::Section()
        .region({{0, 0},
                 {109.9260513981194, 0},
                 {109.9260513981194, 16.41626479019128},
                 {75.85485369867057, 16.41626479019128},
                 {46.57096720119226, 49.298704167645525},
                 {0, 49.298704167645525}},
                geometry_test::soil_of(16.847963369737904, 0.0, 33.863025513330896))
        .build(std::move(water));
}

// A level water table at y from x = 0 to right_x.
std::vector<XY> level_water(double y, double right_x = 109.9260513981194) {
    return {{0, y}, {right_x, y}};
}

// The test slope's circle (c' and phi' as given, dry, unloaded).
std::vector<Slice> test_circle(double c, double phi_deg) {
    test_slope::SlopeCase slope;
    slope.cohesion = c;
    slope.phi_deg = phi_deg;
    slope.water_left = -50.0;
    slope.water_right = -50.0;
    slope.load_q = 0.0;
    return test_slope::circle_slices(14.0, 26.0, 25.0, 30, slope);
}

// The test slope's circle with a fixed pull of 1000 kN/m toward -x on the slice under the centre, along a line through
// the centre: its moment sums still drive the mass down the slope, but the forces along its slice bases push it the
// other way.
std::vector<Slice> pushed_back_circle() {
    std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 30);
    Slice &under_centre = slices[19];
    under_centre.reinforcement_force = 1000.0;
    under_centre.reinforcement_angle = test_slope::kPi;
    under_centre.reinforcement_arm = 0.0;
    return slices;
}

// A polyline along the clay seam under the loaded sand, leaving it at 60 degrees through the sand: its
// Morgenstern-Price root, 0.524, leaves the last slice with m_alpha -0.45.
std::vector<Slice> steep_exit_through_sand() {
    const RegionGeometry clay =
        geometry_test::Section()
            .region({{0, 0}, {100, 0}, {100, 7.5}, {0, 7.5}}, geometry_test::soil_of(20, 20, 32))
            .region({{0, 7.5}, {100, 7.5}, {100, 8}, {0, 8}}, geometry_test::soil_of(18, 5, 0))
            .region({{0, 8}, {100, 8}, {100, 10}, {60, 10}, {40, 20}, {0, 20}}, geometry_test::soil_of(19, 0, 30))
            .build(std::nullopt, std::nullopt, {{10.0, 35.0, 60.0}});
    SlipSurfaceSpec spec;
    spec.circular = false;
    spec.polyline = {{22.93, 20.0}, {30, 7.75}, {67, 7.75}, {68.3, 10.0}};
    spec.axis_x = 45.6;
    spec.axis_y = 42.7;
    AnalysisSliceOptions options;
    options.n_slices = 30;
    return generate_analysis_slices(clay, spec, {}, options).slices;
}

// What a refusal came to: the engine's refusal code where it is a GLENoSolution (-1 otherwise) and its sentence.
struct Refused {
    bool refused = false;
    int code = -1;
    std::string sentence;
};

Refused refusal_of(const std::function<void()> &act) {
    Refused r;
    try {
        act();
    } catch (const GLENoSolution &e) {
        r = {true, static_cast<int>(e.refusal), e.what()};
    } catch (const EngineFailure &e) {
        r = {true, -1, e.what()};
    }
    return r;
}

struct Trig {
    std::vector<double> sin_a, cos_a, tan_phi;
    explicit Trig(const std::vector<Slice> &slices) {
        for (const Slice &s : slices) {
            sin_a.push_back(std::sin(s.alpha));
            cos_a.push_back(std::cos(s.alpha));
            tan_phi.push_back(std::tan(s.phi));
        }
    }
};

TEST(MechanismMembers, EachIsRefusedWithTheSentenceOfItsCause) {
    struct Member {
        const char *name;
        std::function<void()> act;
        int code; // -1: a refusal of the input, not of a method
        const char *words;
    };
    const std::vector<Member> members = {
        {"a face grazed 1 cm deep under water drawn falling 0.574 m per metre",
         [] { submerged_face(kFallingWater).generate_slices(kXc, kYc, kR, 35); }, -1,
         "water standing on the ground lies level"},
        {"Janbu's correction over the floor from an F under it",
         [] { analyze_slope(test_circle(0.002, 0.01), Method::janbu, AnalyzeOptions()); },
         static_cast<int>(GLERefusal::Resistance),
         "negligible resistance: Janbu's simplified method gives a factor of safety of 0.00094"},
        {"the Ordinary method on a surface pushed the other way",
         [] { analyze_slope(pushed_back_circle(), Method::fellenius, AnalyzeOptions()); },
         static_cast<int>(GLERefusal::NetDriving), "the Ordinary (Fellenius) method finds no factor of safety for it"},
        {"the searches' Bishop screen on that surface",
         [] {
             const std::vector<Slice> slices = pushed_back_circle();
             const Trig trig(slices);
             bishop_screen_FS(slices, trig.sin_a.data(), trig.cos_a.data(), trig.tan_phi.data(), 0, 0, 1.5, 1e-6, 200);
         },
         static_cast<int>(GLERefusal::NetDriving), "Bishop's simplified method finds no factor of safety for it"},
        {"the general limit equilibrium root behind the optimisation and the lambda graph",
         [] {
             find_GLE_solution(steep_exit_through_sand(), f_half_sine, 0, 0, -0.3, 0.3, 1e-5, 60, true,
                               IntersliceScheme::SolvedFarShear, 0.0, nullptr);
         },
         static_cast<int>(GLERefusal::NoVerifiedRoot), "m_alpha <= 0: at the factor of safety of 0.524"},
        {"the block search's judge on that root",
         [] {
             const SurfaceVerdict verdict =
                 judge_with_gle(steep_exit_through_sand(), Method::morgenstern_price, 0, 0, 1e-5);
             if (!verdict.solved && verdict.refusal)
                 throw GLENoSolution(*verdict.refusal, "m_alpha <= 0: the judge refused it");
         },
         static_cast<int>(GLERefusal::NoVerifiedRoot), "m_alpha <= 0"},
    };
    for (const Member &m : members) {
        const Refused r = refusal_of(m.act);
        EXPECT_TRUE(r.refused) << m.name;
        EXPECT_EQ(r.code, m.code) << m.name << ": " << r.sentence;
        EXPECT_NE(r.sentence.find(m.words), std::string::npos) << m.name << ": " << r.sentence;
    }
}

// The surfaces of the members are what their names say: the cause is the one refused, not an accident of the fixture.
TEST(MechanismMembers, TheFixturesShowTheirCause) {
    // Janbu's uncorrected F lies under the floor and its correction lifts it over.
    const std::vector<Slice> weak = test_circle(0.002, 0.01);
    AnalyzeOptions uncorrected;
    uncorrected.janbu_corrected = false;
    const Refused janbu = refusal_of([&] { analyze_slope(weak, Method::janbu, uncorrected); });
    ASSERT_TRUE(janbu.refused);
    const double F = std::stod(janbu.sentence.substr(janbu.sentence.find("safety of ") + 10));
    EXPECT_LT(F, smallest_usable_fs);
    EXPECT_GE(F * janbu_correction_factor(weak, JanbuSoilType::CohesionAndFriction), smallest_usable_fs);

    // The pushed-back surface's moment sums are those of a mass sliding down the slope.
    const Sides ordinary = fellenius_sides(pushed_back_circle(), 0, 0);
    EXPECT_GT(ordinary.driving, 0.0);
    EXPECT_GT(ordinary.resisting, 0.0);
    EXPECT_TRUE(reversed_driving_force(pushed_back_circle(), 0, 0));

    // The lambda search reaches the steep exit's root; a slice has m_alpha < 0 there.
    const std::vector<Slice> steep = steep_exit_through_sand();
    const GLEOutcome reached = search_GLE_outcome(steep, f_half_sine, 0, 0, -0.3, 0.3, 1e-5, 60, true,
                                                  IntersliceScheme::SolvedFarShear, 0.0, nullptr);
    ASSERT_TRUE(reached.solution);
    EXPECT_TRUE(non_positive_m_alpha(steep, reached.solution->fs));
}

// Water standing level over a whole section presses every point of a mass's boundary alike: raising it changes no
// effective stress and no moment, so no method's factor of safety; and with c' 0 a mass fully under it stands as it
// stands dry. The Ordinary method took the pond's thrust on the face for a normal force of the soil, and a face
// grazed under 11 m of water came out at 4756 where dry it is 0.598; the direction check summed the pond's load on the
// face against the soil's weight, and the other methods refused the face as driven the other way.
TEST(MechanismMembers, WaterStandingLevelOverTheSectionChangesNoMethodsFactor) {
    for (const double radius : {kR, kR + 0.5}) {
        const std::vector<Slice> dry = submerged_face(std::nullopt).generate_slices(kXc, kYc, radius, 35);
        const auto dry_rows = analyze_all_methods(dry, AnalyzeOptions());
        for (const double level : {50.0, 60.0}) {
            const std::vector<Slice> wet = submerged_face(level_water(level)).generate_slices(kXc, kYc, radius, 35);
            const auto wet_rows = analyze_all_methods(wet, AnalyzeOptions());
            for (std::size_t k = 0; k < dry_rows.size(); ++k) {
                ASSERT_TRUE(std::isfinite(dry_rows[k].second.fs)) << dry_rows[k].second.name;
                EXPECT_NEAR(wet_rows[k].second.fs, dry_rows[k].second.fs, 1e-3 * dry_rows[k].second.fs)
                    << wet_rows[k].second.name << " under water at y = " << level << ", R = " << radius;
            }
        }
    }
}

// The falling water over the grazed face is refused on every road that would analyse a mass under it, with the
// one sentence.
TEST(MechanismRoads, TheGrazedFaceUnderFallingWaterIsRefusedOnEveryRoad) {
    const RegionGeometry section = submerged_face(kFallingWater);
    const std::vector<XY> chord = {{66.1288, section.ground_elevation(66.1288)},
                                   {66.65, kYc - std::sqrt(kR * kR - (66.65 - kXc) * (66.65 - kXc))},
                                   {67.18, section.ground_elevation(67.18)}};
    const char *const words = "water standing on the ground lies level";

    SlipSurfaceSpec circle;
    circle.circular = true;
    circle.xc = kXc;
    circle.yc = kYc;
    circle.R = kR;
    AnalysisSliceOptions options;
    options.n_slices = 35;
    const Refused fixed = refusal_of([&] { generate_analysis_slices(section, circle, {}, options); });
    EXPECT_NE(fixed.sentence.find(words), std::string::npos) << fixed.sentence;

    SlipSurfaceSpec polyline;
    polyline.polyline = chord;
    polyline.axis_x = kXc;
    polyline.axis_y = kYc;
    const Refused drawn = refusal_of([&] { generate_analysis_slices(section, polyline, {}, options); });
    EXPECT_NE(drawn.sentence.find(words), std::string::npos) << drawn.sentence;

    // A grid search of the one circle, and an entry-exit search of shallow circles on the face under the water, accept
    // nothing and say why.
    GridSearchParams grid;
    grid.xc_range = {kXc, kXc};
    grid.yc_range = {kYc, kYc};
    grid.min_depth_y = kYc - kR;
    grid.max_depth_y = kYc - kR;
    grid.nx = 1;
    grid.ny = 1;
    grid.n_radii = 1;
    grid.extra_passes = 0;
    grid.auto_search = false;
    grid.limits.min_area = 0.0;
    grid.limits.min_depth = 0.0;
    const Refused gridded =
        refusal_of([&] { find_critical_surface_and_verify_grid(section, grid, 35, AnalyzeOptions(), {}, {}); });
    EXPECT_NE(gridded.sentence.find(words), std::string::npos) << gridded.sentence;

    EntryExitSearchParams ends;
    ends.entry_range = {62, 62};
    ends.exit_range = {70, 70};
    ends.n_entry = 1;
    ends.n_exit = 1;
    ends.n_depths = 1;
    ends.min_depth = 0.3;
    ends.max_depth = 0.3;
    ends.limits.min_area = 0.0;
    ends.limits.min_depth = 0.0;
    const Refused entry_exit =
        refusal_of([&] { find_critical_surface_and_verify_entry_exit(section, ends, 35, AnalyzeOptions(), {}, {}); });
    EXPECT_NE(entry_exit.sentence.find(words), std::string::npos) << entry_exit.sentence;

    // The optimisation finds no factor of safety to start from, and says why.
    OptimizeParams optimise;
    optimise.axis_x = kXc;
    optimise.axis_y = kYc;
    optimise.m_alpha_floor = 0.0;
    const OptimizeResult walked =
        optimize_surface(section, chord, optimise,
                         [](const std::vector<Slice> &slices) -> std::optional<double> {
                             return analyze_slope(slices, Method::morgenstern_price, AnalyzeOptions()).fs;
                         },
                         {}, {});
    EXPECT_FALSE(walked.found);
    EXPECT_NE(walked.reason.find(words), std::string::npos) << walked.reason;
}

// ---- Random sections ----

// Uniform numbers from the generator's raw output, the same on every standard library.
struct Draw {
    std::mt19937 rng{20261217u};
    double operator()(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(rng()) / 4294967296.0); }
    bool chance(double p) { return (*this)(0.0, 1.0) < p; }
};

struct RandomSection {
    geometry_test::Section section;
    std::optional<std::vector<XY>> water;
    std::optional<double> ru;
    double kh = 0.0;
    double crest_y = 0.0;
    double toe_x = 0.0;
    double right_x = 0.0;
};

// A slope 3 to 50 m high at 10 to 75 degrees, one soil from floating (gamma 5) to dense, dry, under ru or under a
// water table of three random points (over the ground in places), sometimes shaken by kh.
RandomSection random_section(Draw &draw) {
    RandomSection r;
    const double height = draw(3, 50);
    const double face = draw(10, 75) * 3.14159265358979323846 / 180.0;
    const double toe_x = draw(20, 50);
    const double toe_y = draw(5, 20);
    const double crest_x = std::max(5.0, toe_x - height / std::tan(face));
    r.crest_y = toe_y + height;
    r.toe_x = toe_x;
    r.right_x = toe_x + 100;
    geometry_test::Soil soil;
    soil.unit_weight = draw(5, 25);
    soil.c = draw.chance(0.3) ? 0.0 : draw(0, 50);
    soil.phi_deg = draw.chance(0.15) ? 0.0 : draw(5, 45);
    r.section.region({{0, 0}, {r.right_x, 0}, {r.right_x, toe_y}, {toe_x, toe_y}, {crest_x, r.crest_y}, {0, r.crest_y}},
                     soil);
    const double water = draw(0, 1);
    if (water < 0.5)
        r.water = std::vector<XY>{
            {0, draw(0, r.crest_y + 10)}, {draw(10, 100), draw(0, r.crest_y + 10)}, {r.right_x, draw(0, toe_y + 15)}};
    else if (water < 0.65)
        r.ru = draw(0, 0.6);
    if (draw.chance(0.3))
        r.kh = draw(0, 0.4);
    return r;
}

// The circle through a random entry on the crest or face and a random exit beyond it, bulging by a random amount.
std::optional<std::vector<Slice>> random_circle(const RegionGeometry &g, const RandomSection &r, Draw &draw, double &xc,
                                                double &yc, double &R) {
    const double entry = draw(0, r.toe_x);
    const double exit = draw(5, r.right_x);
    const int n = static_cast<int>(draw(5, 60));
    const double bulge = draw(0.2, 5);
    if (exit <= entry + 0.5)
        return std::nullopt;
    const double ye = g.ground_elevation(entry);
    const double yx = g.ground_elevation(exit);
    const double dx = exit - entry, dy = yx - ye, length = std::hypot(dx, dy);
    double nx = -dy / length, ny = dx / length;
    if (ny < 0) {
        nx = -nx;
        ny = -ny;
    }
    xc = (entry + exit) / 2 + nx * bulge * length;
    yc = (ye + yx) / 2 + ny * bulge * length;
    R = std::hypot(entry - xc, ye - yc);
    try {
        return g.generate_slices(xc, yc, R, n);
    } catch (const EngineFailure &) {
        return std::nullopt;
    }
}

// Whether fs is a factor of safety of a mechanism on these slices: the mass driven in the analysis direction, F not
// under the floor, and (for a method that divides by it) m_alpha positive on every slice that carries weight at F.
::testing::AssertionResult has_mechanism(const std::vector<Slice> &slices, double fs, double kh, bool m_alpha) {
    if (!(std::isfinite(fs) && fs >= smallest_usable_fs))
        return ::testing::AssertionFailure() << "F " << fs << " under the floor";
    if (const auto driving = reversed_driving_force(slices, kh, 0))
        return ::testing::AssertionFailure()
               << "F " << fs << " on a surface driven the other way (" << driving->driving << ")";
    if (m_alpha)
        if (const auto found = non_positive_m_alpha(slices, fs))
            return ::testing::AssertionFailure()
                   << "F " << fs << " with m_alpha " << found->second << " on slice " << found->first;
    return ::testing::AssertionSuccess();
}

// Every factor of safety any method, the searches' screen, the block search's judge or the public lambda search
// reports on a random section's circle comes with its mechanism; and raising water that stands level over the whole
// section changes none of them.
TEST(MechanismRandomSections, EveryReportedFactorComesWithItsMechanism) {
    Draw draw;
    int analysed = 0, answered = 0, raised = 0;
    for (int i = 0; i < 700; ++i) {
        const RandomSection r = random_section(draw);
        std::optional<RegionGeometry> g;
        try {
            g.emplace(r.section.build(r.water, r.ru));
        } catch (const EngineFailure &) {
            continue;
        }
        double xc = 0, yc = 0, R = 0;
        const std::optional<std::vector<Slice>> slices = random_circle(*g, r, draw, xc, yc, R);
        const double raise = draw(1, 10);
        if (!slices || slices->size() < 2)
            continue;
        ++analysed;
        AnalyzeOptions options;
        options.kh = r.kh;
        const auto rows = analyze_all_methods(*slices, options);
        for (const auto &[method, result] : rows) {
            if (!std::isfinite(result.fs))
                continue;
            ++answered;
            const bool divides = method != Method::fellenius;
            EXPECT_TRUE(has_mechanism(*slices, result.fs, r.kh, divides)) << result.name << " in section " << i;
            if (result.uncorrected_fs) {
                EXPECT_TRUE(has_mechanism(*slices, *result.uncorrected_fs, r.kh, true))
                    << "uncorrected Janbu in section " << i;
            }
        }
        const Trig trig(*slices);
        BishopRefusal screened;
        const double screen = bishop_screen_FS_or_refusal(*slices, trig.sin_a.data(), trig.cos_a.data(),
                                                          trig.tan_phi.data(), r.kh, 0, 1.5, 1e-6, 200, screened);
        if (screened.reason == BishopRefusal::Reason::none) {
            EXPECT_TRUE(has_mechanism(*slices, screen, r.kh, true)) << "the screen in section " << i;
        }
        const SurfaceVerdict judged = judge_with_gle(*slices, Method::morgenstern_price, r.kh, 0, 1e-5);
        if (judged.solved) {
            EXPECT_TRUE(has_mechanism(*slices, judged.fs, r.kh, true)) << "the judge in section " << i;
        }

        // The same circle with water standing level over all of the section, and standing higher.
        const double level = r.crest_y + 1.0;
        std::vector<Slice> under, deeper;
        try {
            under = r.section.build(level_water(level, r.right_x))
                        .generate_slices(xc, yc, R, static_cast<int>(slices->size()));
            deeper = r.section.build(level_water(level + raise, r.right_x))
                         .generate_slices(xc, yc, R, static_cast<int>(slices->size()));
        } catch (const EngineFailure &) {
            continue;
        }
        if (under.size() != deeper.size())
            continue;
        ++raised;
        const auto low = analyze_all_methods(under, options);
        const auto high = analyze_all_methods(deeper, options);
        // The methods without interslice shear. Spencer and Morgenstern-Price take the shear in proportion to the
        // total interslice force, which the water's pressure on the slice sides raises: their answer moves with the
        // level by their own assumption.
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(std::isfinite(low[k].second.fs), std::isfinite(high[k].second.fs))
                << low[k].second.name << " in section " << i;
            if (std::isfinite(low[k].second.fs) && std::isfinite(high[k].second.fs)) {
                EXPECT_NEAR(high[k].second.fs, low[k].second.fs, 1e-6 * low[k].second.fs + 1e-9)
                    << low[k].second.name << " in section " << i << " raised " << raise << " m";
            }
        }
    }
    // The sections reach every case: most circles are analysed, most analyses answer, and water is raised on many.
    std::printf("[ random   ] %d circles analysed, %d factors reported, %d raised under standing water\n", analysed,
                answered, raised);
    EXPECT_GT(analysed, 400);
    EXPECT_GT(answered, 1000);
    EXPECT_GT(raised, 150);
}

} // namespace
